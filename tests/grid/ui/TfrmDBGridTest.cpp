/*
 * Opens the 学生档案 grid window through the shared GridWindowTest fixture and checks what a user sees
 * and does in it. The areas covered are dictionary titles and footer sums, the record hint,
 * alternating colours, calculated columns, the classification pane, the find bar and its value
 * box, Enter navigation, sorting by title and the pane's remembered width. Settings go into f.ini
 * or the resource table before openGrid(). Choices the window keeps are read back from f.ini after
 * close(). Expected row counts come from count(), which queries the database directly, so each
 * check compares the window with SQL over the same data. The GridWindowOnEngine test is
 * parameterised, so it runs once for each database engine.
 */
#include "GridWindowFixture.h"

#include "grid/ui/ClassificationPane.h"
#include "grid/ui/FindBarWidget.h"
#include "grid/ui/FooterView.h"
#include "grid/ui/TfrmDBGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vek;

namespace {

using GridWindow = test::GridWindowTest;
using test::GridWindowOnEngine;

} // namespace

TEST_F(GridWindow, OpensWithDictionaryTitlesCountsAndFooters)
{
    // A dictionary title with '|' is shown unchanged as header data but takes two header levels.
    setDict("入学成绩", "GridTitleCaption", QStringLiteral("成绩|入学"));
    auto grid = openGrid("学生档案");
    GridViewModel &m = grid->session().model();
    const int students = count();
    ASSERT_GT(students, 10);
    EXPECT_EQ(m.rowCount(), students);
    EXPECT_EQ(grid->recordLabelText(), "学生数:" + QString::number(students));
    // 编号 gets the caption 学号 from the demo's dictionary, not its field name.
    EXPECT_EQ(m.headerData(column(*grid, "编号"), Qt::Horizontal).toString(), "学号") << "the dictionary's caption";
    EXPECT_EQ(m.headerData(column(*grid, "入学成绩"), Qt::Horizontal).toString(), "成绩|入学");
    // A two-level title makes the header taller than two lines of text.
    EXPECT_GT(grid->table()->horizontalHeader()->sizeHint().height(), 2 * grid->fontMetrics().height())
        << "a title with | takes two header levels";

    const FooterView *footer = grid->footer();
    // Three footer rows carry sum, average and count. Each is compared with the same SQL aggregate
    // passed through FooterText, so number formatting cannot cause a false mismatch.
    ASSERT_EQ(footer->rows(), 3);
    const int score = column(*grid, "入学成绩");
    const QString sql = "SELECT %1(" + q("入学成绩") + ") FROM " + q("学生档案");
    EXPECT_EQ(footer->cell(0, score), FooterText(Query::scalar(f.db, sql.arg("sum"))));
    EXPECT_EQ(footer->cell(1, score), FooterText(Query::scalar(f.db, sql.arg("avg"))));
    EXPECT_EQ(footer->cell(2, score), FooterText(Query::scalar(f.db, sql.arg("count"))));
    const int first = column(*grid, "编号");
    // The row labels sit in the first shown column, which here is 编号.
    EXPECT_EQ(footer->cell(0, first), "合计");
    EXPECT_EQ(footer->cell(1, first), "平均");
    EXPECT_EQ(footer->cell(2, first), "记数");

    // The hint puts each field on its own line as 【caption】∶value, with lines ending in \r\n,
    // starting with the current record. A '|' in a caption becomes a space there.
    const QString hint = grid->recordHint();
    EXPECT_TRUE(hint.startsWith("【学号】\u2236" + m.records().valueAt(0, "编号").toString() + "\r\n")) << hint.toStdString();
    EXPECT_TRUE(hint.contains("【成绩 入学】\u2236")) << hint.toStdString();
}

TEST_F(GridWindow, FooterLabelsFollowTheColumnShownFirstAndNeverCoverAValue)
{
    auto grid = openGrid("学生档案");
    QHeaderView *header = grid->table()->horizontalHeader();
    const FooterView *footer = grid->footer();
    const int score = column(*grid, "入学成绩");
    const int name = column(*grid, "姓名");
    const QString sum = footer->cell(0, score);
    ASSERT_FALSE(sum.isEmpty());

    // After 入学成绩 is dragged to the front, its sum stays and the labels leave 编号. A label must
    // never replace an aggregate value.
    header->moveSection(header->visualIndex(score), 0); // a user drags the scores to the front
    EXPECT_EQ(footer->cell(0, score), sum);
    EXPECT_EQ(footer->cell(0, column(*grid, "编号")), "") << "the label left with its column";
    // With 姓名 in front, which has no aggregate of its own, the labels settle there while the
    // scores keep their sum.
    header->moveSection(header->visualIndex(name), 0);
    EXPECT_EQ(footer->cell(0, name), "合计");
    EXPECT_EQ(footer->cell(2, name), "记数");
    EXPECT_EQ(footer->cell(0, score), sum);

    // A refresh keeps them where they are.
    grid->refreshDisplay();
    // The refresh reloads asynchronously, so the footer is read only after waitLoaded().
    grid->session().waitLoaded();
    EXPECT_EQ(footer->cell(0, name), "合计");
    EXPECT_EQ(footer->cell(0, score), sum);
}

TEST_F(GridWindow, PictureCellsAreNamedInTheRecordHint)
{
    // Puts a short byte value into the first record's photo, so that cell holds picture data.
    Query::run(f.db, "UPDATE " + q("学生档案") + " SET " + q("照片") + " = :HostP WHERE rowid = (SELECT min(rowid) FROM " + q("学生档案") + ")",
               {{":HostP", QByteArray("\xff\xd8\xff\xe0 picture", 14)}});
    // The field list ends with 照片, so the photo line is the last one in the hint.
    setResource("学生档案", "FirstFieldlist", "编号,姓名,照片");
    auto grid = openGrid("学生档案");
    grid->show();
    grid->table()->setCurrentIndex(grid->session().model().index(0, 0));
    // A filled picture cell is named (包含图片) in the hint, and an empty one (无图片).
    EXPECT_TRUE(grid->recordHint().endsWith("【照片】\u2236(包含图片)")) << grid->recordHint().toStdString();
    // The demo's fifth student has no photo.
    grid->table()->setCurrentIndex(grid->session().model().index(4, 0));
    EXPECT_TRUE(grid->recordHint().endsWith("【照片】\u2236(无图片)")) << grid->recordHint().toStdString();
}

TEST_F(GridWindow, EveryOddRecordIsColouredWhileAskedAndTheChoiceIsKept)
{
    // GridColor is set before opening, so the popAlternate action starts checked.
    f.ini->setBool("学生档案", "GridColor", true);
    auto grid = openGrid("学生档案");
    grid->show();
    QApplication::processEvents();
    ASSERT_TRUE(grid->action("popAlternate")->isChecked());
    QTableView *table = grid->table();
    auto background = [&](int row) {
        // The right end of a name cell: past the text, inside the cell.
        const QRect cell = table->visualRect(grid->session().model().index(row, column(*grid, "姓名")));
        // The pixel is read 3 px inside the cell's right edge, past the name text, so it shows the
        // background and not a glyph.
        return table->viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.center().y());
    };
    const QColor coloured(0xC4, 0xC4, 0xFF);
    // Rows count from 0, so row 2 is record 3 and gets the colour, while row 3 (record 4) does
    // not.
    EXPECT_EQ(background(2), coloured) << "record 3";
    EXPECT_NE(background(3), coloured) << "record 4";
    grid->action("popAlternate")->setChecked(false);
    EXPECT_NE(background(2), coloured);
    grid->close();
    // Closing writes the unchecked choice back; the default of true passed here would otherwise
    // come back.
    EXPECT_FALSE(f.ini->boolValue("学生档案", "GridColor", true));
}

TEST_F(GridWindow, CalculatedColumnShowsExactAge)
{
    f.ini->setInt("学生档案", "CalcFieldCount", 1);
    // The setting's format is caption, then a colon, then an expression over now and a date field.
    // The caption before the colon becomes the header.
    f.ini->setValue("学生档案", "CalcField0", "年龄:now-出生日期");
    auto grid = openGrid("学生档案");
    GridViewModel &m = grid->session().model();
    const int calc = m.calcColumn(0);
    EXPECT_EQ(m.headerData(calc, Qt::Horizontal).toString(), "年龄");
    // Only the first 10 characters are parsed as an ISO date, which drops any time part of the
    // stored value.
    const QDate birth = QDate::fromString(m.records().valueAt(0, "出生日期").toString().left(10), Qt::ISODate);
    ASSERT_TRUE(birth.isValid());
    // The fixture's clock supplies today, so the expected age does not depend on the machine's
    // date.
    EXPECT_EQ(m.data(m.index(0, calc)).toString(), QString::number(AgeOn(birth, f.clock.today())));
}

TEST_F(GridWindow, ClassificationNodeFiltersAndNewRecordsTakeItsValue)
{
    f.ini->setValue("学生档案", "ClassField", "班级");
    f.ini->setBool("学生档案", "ClassDisplay", true);
    auto grid = openGrid("学生档案");
    ClassificationPane *pane = grid->classification();
    ASSERT_FALSE(pane->rootNode().children.isEmpty());
    const ClassNode &first = pane->rootNode().children.first();
    const QString value = first.value.toString();
    // Choosing the first class node filters the grid to that class. The node's own count must
    // match that filter.
    ASSERT_TRUE(pane->selectValue({first.value}));
    const int expected = count(f.db.dialect().quoteIdent("班级") + " = :HostV", {{":HostV", value}});
    EXPECT_EQ(grid->session().model().rowCount(), expected);
    EXPECT_EQ(first.count, expected) << "the demo counts the records of each class";

    // A new record in a chosen node starts with the node's value in 班级; cancel() drops it before
    // the next step.
    grid->addRecord();
    RecordSet &rs = grid->session().records();
    ASSERT_EQ(rs.state(), RecordSet::State::Insert);
    EXPECT_EQ(rs.value("班级").toString(), value);
    rs.cancel();

    // The find bar narrows within the node, which stays chosen: new records still take its value.
    FindBarWidget *bar = grid->findBar();
    // The find bar's 性别 = 女 filter is added on top of the node, and new records still take the
    // node's value.
    bar->findChild<QComboBox *>("findField")->setCurrentIndex(bar->findChild<QComboBox *>("findField")->findData("性别"));
    bar->findChild<QLineEdit *>("findValue")->setText(QStringLiteral("女"));
    bar->filter();
    const QString girls = q("性别") + " = '女'";
    EXPECT_EQ(grid->session().model().rowCount(),
              count(girls + " AND " + q("班级") + " = :HostV", {{":HostV", value}}));
    grid->addRecord();
    ASSERT_EQ(rs.state(), RecordSet::State::Insert);
    EXPECT_EQ(rs.value("班级").toString(), value);
    rs.cancel();

    // The root lifts the node's filter and its values; the bar's filter stays.
    ASSERT_TRUE(pane->selectValue({}));
    EXPECT_EQ(grid->session().model().rowCount(), count(girls));
    grid->addRecord();
    ASSERT_EQ(rs.state(), RecordSet::State::Insert);
    EXPECT_TRUE(rs.value("班级").isNull()) << rs.value("班级").toString().toStdString();
    rs.cancel();
}

TEST_F(GridWindow, FindBarFiltersByEachRelationUnderTheStandingFilter)
{
    // A standing filter written in bracket syntax, which every later count has to respect.
    setResource("学生档案", "sFilter", QStringLiteral("[性别]='女'"));
    auto grid = openGrid("学生档案");
    FindBarWidget *bar = grid->findBar();
    auto *field = bar->findChild<QComboBox *>("findField");
    auto *relation = bar->findChild<QComboBox *>("findRelation");
    auto *value = bar->findChild<QLineEdit *>("findValue");
    ASSERT_TRUE(field && relation && value);
    const QString girls = q("性别") + " = '女'";
    const int standing = count(girls);
    ASSERT_LT(standing, count());
    EXPECT_EQ(grid->session().model().rowCount(), standing);

    field->setCurrentIndex(field->findData(QStringLiteral("入学成绩")));
    // The operators are listed in the order of the relation box's first six entries, so index r
    // picks ops[r].
    const char *ops[] = {"=", ">", ">=", "<", "<=", "<>"};
    const QString score = q("入学成绩");
    for (int r = 0; r < 6; ++r) {
        relation->setCurrentIndex(r);
        value->setText("500");
        // Each filter() call toggles: the first applies the relation under the standing filter,
        // and the second removes it and leaves the standing filter alone.
        bar->filter();
        ASSERT_TRUE(bar->filterOn());
        EXPECT_EQ(grid->session().model().rowCount(), count(girls + " AND " + score + " " + ops[r] + " 500")) << ops[r];
        bar->filter(); // off again: the standing filter alone
        EXPECT_EQ(grid->session().model().rowCount(), standing);
    }
    // "模糊" keeps the values that contain the text.
    field->setCurrentIndex(field->findData(QStringLiteral("姓名")));
    // Index 6 is the fuzzy relation, which must match a LIKE '%…%' count, and that count must be
    // non-zero.
    relation->setCurrentIndex(6);
    value->setText(QStringLiteral("秀"));
    bar->filter();
    const int like = count(girls + " AND " + q("姓名") + " LIKE '%秀%'");
    ASSERT_GT(like, 0);
    EXPECT_EQ(grid->session().model().rowCount(), like);
    bar->filter();

    field->setCurrentIndex(field->findData(QStringLiteral("入学成绩")));
    value->setText("abc");
    // The prompter is cleared first, so lastText() can only come from this filter. Text that is
    // not a number on a numeric field gives an error and leaves the filter off.
    f.prompter.clear();
    bar->filter();
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("筛选的内容错误!"));
    EXPECT_FALSE(bar->filterOn());
}

TEST_P(GridWindowOnEngine, ValueBoxFiltersByInitialsAndTakesTheCellValue)
{
    auto grid = openGrid("学生档案");
    grid->show();
    // The value box filters as the user types, so the bar is shown and real key clicks are sent.
    grid->toggleFindBar();
    FindBarWidget *bar = grid->findBar();
    auto *field = bar->findChild<QComboBox *>("findField");
    auto *value = bar->findChild<QLineEdit *>("findValue");
    field->setCurrentIndex(field->findData(QStringLiteral("姓名")));
    GridViewModel &m = grid->session().model();
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.records().valueAt(r, "姓名").toString();
        return out;
    };
    // Typed Latin letters match names by their initials; in the demo only one name fits "wlx".
    QTest::keyClicks(value, "wlx"); // 王玲雪: wang ling xue
    EXPECT_EQ(names(), QStringList{QStringLiteral("王玲雪")});
    value->clear();
    // '?' stands for any single character, so every match is a three-character name starting with
    // 王.
    QTest::keyClicks(value, "w?x"); // any second character
    const QStringList wx = names();
    EXPECT_TRUE(wx.contains(QStringLiteral("王玲雪")));
    for (const QString &n : wx)
        EXPECT_TRUE(n.size() == 3 && n.startsWith(QStringLiteral("王"))) << n.toStdString();
    // Selecting all and deleting empties the box, which brings every record back.
    QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(value, Qt::Key_Backspace);
    EXPECT_EQ(m.rowCount(), count()) << "an empty box shows every record again";

    // 筛选 keeps what the typed initials show; pressed again, every record.
    auto *filter = bar->findChild<QPushButton *>("filterButton");
    QTest::keyClicks(value, "wl");
    const QStringList wl = names();
    ASSERT_EQ(wl.size(), 2) << "王玲雪, 王磊";
    // The filter button applies the typed initials with the same result as typing. A second press
    // turns it off, and a full name typed out matches itself literally.
    QTest::mouseClick(filter, Qt::LeftButton);
    EXPECT_TRUE(bar->filterOn());
    EXPECT_EQ(names(), wl) << "等于 takes the initials as typing them did";
    QTest::mouseClick(filter, Qt::LeftButton);
    EXPECT_FALSE(bar->filterOn());
    EXPECT_EQ(m.rowCount(), count());
    value->setText(QStringLiteral("王磊")); // a name typed out matches as it is
    QTest::mouseClick(filter, Qt::LeftButton);
    EXPECT_EQ(names(), QStringList{QStringLiteral("王磊")});
    QTest::mouseClick(filter, Qt::LeftButton);

    // "取表格值": a double-click on a cell chooses its field and copies its text.
    bar->findChild<QCheckBox *>("takeCellValue")->setChecked(true);
    const QModelIndex cell = m.index(3, column(*grid, "班级"));
    const QPoint at = grid->table()->visualRect(cell).center();
    QTest::mouseClick(grid->table()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->table()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(field->currentData().toString(), "班级");
    EXPECT_EQ(value->text(), m.records().valueAt(3, "班级").toString());
}

TEST_F(GridWindow, EnterMovesAcrossTheRecordOrDownAsTheEnterModeSays)
{
    auto grid = openGrid("学生档案");
    grid->show();
    QTableView *table = grid->table();
    QHeaderView *header = table->horizontalHeader();
    GridViewModel &m = grid->session().model();
    // The header may reorder columns, so cells are addressed by visual position and mapped to
    // logical columns.
    auto at = [&](int row, int visual) { return m.index(row, header->logicalIndex(visual)); };
    // The last column that is not hidden is the one Enter wraps from.
    int lastVisual = header->count() - 1;
    while (table->isColumnHidden(header->logicalIndex(lastVisual)))
        --lastVisual;

    // Enter mode starts checked, which moves the current cell across the record. From the last
    // shown column it goes to the next record's first.
    ASSERT_TRUE(grid->action("popEnterMode")->isChecked()) << "across first, as the window starts";
    table->setCurrentIndex(at(2, 0));
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(table->currentIndex(), at(2, 1));
    table->setCurrentIndex(at(2, lastVisual));
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(table->currentIndex(), at(3, 0)) << "from the last column to the next record's first";

    // Unchecked, Enter moves down one record in the same column, and the record set's current row
    // follows the cell.
    grid->action("popEnterMode")->setChecked(false);
    table->setCurrentIndex(at(3, 2));
    QTest::keyClick(table, Qt::Key_Enter);
    EXPECT_EQ(table->currentIndex(), at(4, 2));
    EXPECT_EQ(grid->session().records().currentRow(), 4);
}

TEST_F(GridWindow, FindMovesToTheNextMatchAndSaysWhenThereIsNone)
{
    auto grid = openGrid("学生档案");
    FindBarWidget *bar = grid->findBar();
    auto *field = bar->findChild<QComboBox *>("findField");
    auto *value = bar->findChild<QLineEdit *>("findValue");
    field->setCurrentIndex(field->findData(QStringLiteral("姓名")));
    value->setText(QStringLiteral("不存在的名字"));
    // With no match, find() shows the not-found message.
    bar->find();
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("对不起，没找到你指定的记录!"));
    // The last row's name is searched so the match lies past the current record; find() must make
    // that record current.
    const QString last = grid->session().records().valueAt(grid->session().model().rowCount() - 1, "姓名").toString();
    value->setText(last);
    bar->find();
    EXPECT_EQ(grid->session().records().value("姓名").toString(), last);
}

TEST_F(GridWindow, SortingByTitleKeepsTheStandingFilterAndCtrlClears)
{
    // The standing filter is written straight into the resource row before the window opens.
    Query::run(f.db, "UPDATE usys_system SET sFilter = :HostF WHERE AppTitle = :HostT",
               {{":HostF", QStringLiteral("[性别]='女'")}, {":HostT", QStringLiteral("学生档案")}});
    auto grid = openGrid("学生档案");
    grid->show();
    GridViewModel &m = grid->session().model();
    QHeaderView *header = grid->table()->horizontalHeader();
    const int score = m.columnOf("入学成绩");
    const int girls = count(f.db.dialect().quoteIdent("性别") + " = :HostS", {{":HostS", QStringLiteral("女")}});
    ASSERT_GT(girls, 2);
    ASSERT_LT(girls, count());
    auto clickTitle = [&](Qt::KeyboardModifiers modifiers) {
        // Clicks land in the middle of the score column's title, where its section is currently
        // drawn.
        const QPoint at(header->sectionViewportPosition(score) + header->sectionSize(score) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    };
    auto scores = [&] {
        QList<double> out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.records().valueAt(r, "入学成绩").toDouble();
        return out;
    };

    // The first click sorts ascending and the second descending. Both keep the standing filter's
    // row count.
    clickTitle(Qt::NoModifier);
    QList<double> ascending = scores();
    EXPECT_EQ(ascending.size(), girls) << "sorting keeps the standing filter";
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    clickTitle(Qt::NoModifier);
    QList<double> descending = scores();
    EXPECT_EQ(descending.size(), girls);
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
    EXPECT_NE(ascending, descending);

    // A Ctrl-click clears the sort order entirely but still keeps the filter.
    clickTitle(Qt::ControlModifier);
    EXPECT_TRUE(m.records().orderBy().isEmpty()) << m.records().orderBy().toStdString();
    EXPECT_EQ(m.rowCount(), girls);
}

TEST_F(GridWindow, ClassificationPaneCollapsesAndComesBackWithItsWidth)
{
    f.ini->setValue("学生档案", "ClassField", "班级");
    f.ini->setBool("学生档案", "ClassDisplay", true);
    // A saved width of 220 must be restored when the window opens with the pane shown.
    f.ini->setInt("学生档案", "TreeviewWidth", 220);
    auto grid = openGrid("学生档案");
    grid->show();
    QApplication::processEvents();
    EXPECT_EQ(grid->paneWidth(), 220);
    auto *show = grid->findChild<QToolButton *>("showClassPane");
    ASSERT_NE(show, nullptr);
    // The restore button is visible only while the pane is collapsed; collapsed, the pane's width
    // is at most 1.
    EXPECT_FALSE(show->isVisible());
    QTest::mouseClick(grid->classification()->findChild<QToolButton *>("classPaneClose"), Qt::LeftButton);
    EXPECT_LE(grid->paneWidth(), 1);
    EXPECT_TRUE(show->isVisible());
    // Restoring brings back the width the pane had before, not some default.
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_EQ(grid->paneWidth(), 220);
    EXPECT_FALSE(show->isVisible());

    // A width the user gives the pane is kept for the next opening.
    auto *splitter = grid->findChild<QSplitter *>("gridSplitter");
    // A width set by dragging the splitter is written to TreeviewWidth on close.
    splitter->setSizes({260, 700});
    grid->close();
    EXPECT_EQ(f.ini->intValue("学生档案", "TreeviewWidth", 0), 260);
}

VEK_BOTH_ENGINES(GridWindowOnEngine);
