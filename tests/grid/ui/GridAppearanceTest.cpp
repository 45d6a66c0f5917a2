/*
 * Tests the grid window's appearance dialogs: the font dialog for cells and titles, and the
 * custom-view dialog that orders columns and adds calculated ones. Each test registers a handler
 * with test::onModal before triggering an action, because the dialog is modal and blocks; the
 * handler drives the widgets and closes the dialog. The checks then read the settings saved under
 * the resource's sections and the table's fonts, palette and header. shownTitles and child are the
 * helpers the tests share.
 */
#include "GridWindowFixture.h"
#include "grid/ui/TfrmFont.h"
#include "grid/ui/TfrmGridField.h"
#include "support/ModalDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

using namespace vek;

namespace {

class GridAppearance : public test::GridWindowTest {
protected:
    // The shown columns' titles, left to right.
    static QStringList shownTitles(TfrmDBGrid &g)
    {
        // Walks visual positions and maps each to its logical section, so the titles follow moved
        // columns; hidden sections are skipped.
        QStringList out;
        const QHeaderView *h = g.table()->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (!h->isSectionHidden(logical))
                out << g.table()->model()->headerData(logical, Qt::Horizontal).toString();
        }
        return out;
    }
    template <typename W>
    static W *child(QDialog *dlg, const char *name)
    {
        // Finds the widget by object name; a miss is reported with that name.
        W *w = dlg->findChild<W *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

} // namespace

TEST_F(GridAppearance, FontsComeFromTheSettingsAndTheDialogKeepsThem)
{
    auto grid = openGrid("学生档案");
    // With nothing saved yet the cells use MS Sans Serif at 8 points and the default text colour.
    EXPECT_EQ(grid->table()->font().family(), "MS Sans Serif");
    EXPECT_EQ(grid->table()->font().pointSize(), 8);
    EXPECT_EQ(grid->table()->palette().color(QPalette::Text), QPalette().color(QPalette::WindowText));

    bool shown = false;
    test::onModal([&](QDialog *dlg) {
        shown = true;
        EXPECT_EQ(dlg->windowTitle(), "字体设置");
        EXPECT_EQ(child<QLineEdit>(dlg, "styleEdit")->text(), "常规");
        // A click on a list item fills the box above it.
        auto *styles = child<QListWidget>(dlg, "styleList");
        // Emitting the signal directly acts as a click on the item.
        styles->itemClicked(styles->findItems("加粗 倾斜", Qt::MatchExactly).first());
        child<QLineEdit>(dlg, "sizeEdit")->setText("12");
        qobject_cast<TfrmFont *>(dlg)->setColor(255); // red, as a colour word
        child<QPushButton>(dlg, "okButton")->click();
    });
    grid->action("popCellFont")->trigger();
    ASSERT_TRUE(shown);
    // Cell font settings go to the resource's Grid section; the colour is stored as its number
    // text.
    EXPECT_EQ(f.ini->value("学生档案Grid", "FontStyle"), "加粗 倾斜");
    EXPECT_EQ(f.ini->value("学生档案Grid", "FontSize"), "12");
    EXPECT_EQ(f.ini->value("学生档案Grid", "Color"), "255");
    const QFont cells = grid->table()->font();
    EXPECT_TRUE(cells.bold() && cells.italic());
    EXPECT_EQ(cells.pointSize(), 12);
    EXPECT_EQ(grid->table()->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_FALSE(grid->table()->horizontalHeader()->font().bold()) << "the titles keep their own font";

    // Titles through their own item; a style text that is none of the four leaves the style.
    f.ini->setValue("学生档案Grid", "FontStyle", "粗体");
    test::onModal([&](QDialog *dlg) {
        // The title dialog shows 8, not the cells' 12, because title and cell fonts are stored
        // apart.
        EXPECT_EQ(child<QLineEdit>(dlg, "sizeEdit")->text(), "8");
        child<QLineEdit>(dlg, "sizeEdit")->setText("14");
        child<QPushButton>(dlg, "okButton")->click();
    });
    grid->action("popTitleFont")->trigger();
    EXPECT_EQ(f.ini->value("学生档案Grid", "TitleFontSize"), "14");
    EXPECT_EQ(grid->table()->horizontalHeader()->font().pointSize(), 14);
    EXPECT_TRUE(grid->table()->font().bold()) << "kept through an unknown style name";

    // A new window of the resource opens with them, and the dialog shows them again.
    auto again = openGrid("学生档案");
    // A new window reads both sizes back from the settings.
    EXPECT_EQ(again->table()->font().pointSize(), 12);
    EXPECT_EQ(again->table()->horizontalHeader()->font().pointSize(), 14);
    f.ini->setValue("学生档案Grid", "FontStyle", "加粗 倾斜");
    test::onModal([&](QDialog *dlg) {
        EXPECT_EQ(child<QLineEdit>(dlg, "styleEdit")->text(), "加粗 倾斜");
        dlg->reject();
    });
    // Rejecting the dialog makes chooseGridFont return false.
    EXPECT_FALSE(again->chooseGridFont(GridFonts::Part::Cells));
}

TEST_F(GridAppearance, TheFontDialogOffersTheSizesOfTheChosenFont)
{
    // Built directly with a default GridFont, so no modal handler is needed.
    TfrmFont dialog(GridFont{});
    auto *names = dialog.findChild<QListWidget *>("nameList");
    ASSERT_GT(names->count(), 0);
    names->itemClicked(names->item(0));
    EXPECT_EQ(dialog.findChild<QLineEdit *>("nameEdit")->text(), names->item(0)->text());
    ASSERT_GT(dialog.sizeList()->count(), 0);
    QList<int> sizes;
    for (int i = 0; i < dialog.sizeList()->count(); ++i)
        sizes << dialog.sizeList()->item(i)->text().toInt();
    // The sizes must be ascending with no size listed twice.
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    EXPECT_EQ(std::adjacent_find(sizes.begin(), sizes.end()), sizes.end());
}

TEST_F(GridAppearance, TheViewChooserOrdersTheColumnsAndAddsCalculatedOnes)
{
    // FieldList gives the order of the shown columns.
    f.ini->setValue("学生档案", "FieldList", "姓名,编号");
    auto grid = openGrid("学生档案");
    ASSERT_EQ(shownTitles(*grid).mid(0, 2), QStringList({"姓名", "学号"})); // 编号 is captioned 学号
    bool shown = false;
    test::onModal([&](QDialog *dlg) {
        shown = true;
        EXPECT_EQ(dlg->windowTitle(), "自定义视图");
        auto *list = child<QListWidget>(dlg, "fieldList");
        ASSERT_GE(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), "姓名");
        EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
        // Only fields named in FieldList start ticked; the third item is unticked.
        EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
        // ↓ on the first, then 性别 ticked.
        list->setCurrentRow(0);
        EXPECT_FALSE(child<QPushButton>(dlg, "upButton")->isEnabled());
        // Moving 姓名 down makes the order 编号, 姓名, which is what FieldList must save.
        child<QPushButton>(dlg, "downButton")->click();
        EXPECT_TRUE(child<QPushButton>(dlg, "upButton")->isEnabled());
        list->findItems("性别", Qt::MatchExactly).first()->setCheckState(Qt::Checked);

        // A calculated column, a name given twice, then the column kept.
        auto *name = child<QLineEdit>(dlg, "calcName");
        auto *expression = child<QLineEdit>(dlg, "calcExpression");
        auto *add = child<QPushButton>(dlg, "addButton");
        auto *confirm = child<QPushButton>(dlg, "confirmButton");
        auto *names = child<QListWidget>(dlg, "calcNames");
        // Counts calculated columns already present, so additions are measured from there.
        const int before = names->count();
        add->click();
        // Adding opens the calculation group and turns 添加 off until the column is confirmed.
        EXPECT_FALSE(child<QGroupBox>(dlg, "calcGroup")->isHidden());
        EXPECT_FALSE(add->isEnabled());
        name->setText("双倍");
        expression->setText("入学成绩*2");
        confirm->click();
        EXPECT_EQ(names->count(), before + 1);
        add->click();
        name->setText("双倍");
        expression->setText("入学成绩*3");
        confirm->click();
        // A repeated name is refused with a prompt and the list keeps its size.
        EXPECT_EQ(f.prompter.lastText(), "名字重复,请重新定义!");
        EXPECT_EQ(names->count(), before + 1);
        // Up to eleven; then "添加" is off.
        for (int i = names->count(); i < MaxCalcColumns; ++i) {
            add->click();
            name->setText(QString("列%1").arg(i));
            expression->setText("序号");
            confirm->click();
        }
        EXPECT_EQ(names->count(), MaxCalcColumns);
        EXPECT_FALSE(add->isEnabled());
        // Deleting the selected last column drops the count below MaxCalcColumns and turns 添加 back
        // on.
        names->itemClicked(names->item(names->count() - 1));
        child<QPushButton>(dlg, "deleteButton")->click();
        EXPECT_EQ(names->count(), MaxCalcColumns - 1);
        EXPECT_TRUE(add->isEnabled());
        child<QPushButton>(dlg, "okButton")->click();
    });
    grid->action("actView")->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(f.ini->value("学生档案", "FieldList"), "编号,姓名,性别");
    EXPECT_EQ(f.ini->value("学生档案", "CalcFieldCount"), QString::number(MaxCalcColumns - 1));
    const QStringList titles = shownTitles(*grid);
    EXPECT_EQ(titles.mid(0, 3), QStringList({"学号", "姓名", "性别"}));
    EXPECT_TRUE(titles.contains("双倍")) << titles.join(',').toStdString();
    const QAbstractItemModel *model = grid->table()->model();
    int doubled = -1;
    // Finds the calculated column by its header, since its position is not fixed.
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == "双倍")
            doubled = c;
    }
    ASSERT_GE(doubled, 0);
    const double score = model->index(0, column(*grid, "入学成绩")).data(Qt::EditRole).toDouble();
    // The displayed text of 双倍 in row 0 must be twice that row's 入学成绩.
    EXPECT_DOUBLE_EQ(model->index(0, doubled).data().toString().toDouble(), score * 2);

    // Everything unticked: an empty list, and every field shown again.
    test::onModal([&](QDialog *dlg) {
        // The tooltip names what the next click will do: 全清 while ticked, 全选 when not.
        auto *all = child<QCheckBox>(dlg, "allBox");
        all->setChecked(true);
        EXPECT_EQ(all->toolTip(), "全清");
        all->setChecked(false);
        EXPECT_EQ(all->toolTip(), "全选");
        child<QPushButton>(dlg, "okButton")->click();
    });
    grid->action("actView")->trigger();
    // Saving with nothing ticked stores an empty FieldList, and the grid then shows every field.
    EXPECT_EQ(f.ini->value("学生档案", "FieldList"), "");
    EXPECT_GE(shownTitles(*grid).size(), 9);
}
