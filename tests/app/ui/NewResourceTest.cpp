/*
 * Drives the new-resource wizards and the table designer from the main window's actions, then
 * checks the catalog rows, log entries and tree items they leave. Each dialog is modal, so an
 * action's trigger blocks until the dialog closes. A test therefore arms whenModal before
 * triggering, and its callback fills in the dialog and clicks through it. A callback may arm a
 * further watcher for the dialog that the first one opens. The watchers' timers share
 * watchGeneration: TearDown increments it, so watchers left by a finished test stop without
 * touching later dialogs. child, click and pick find widgets by object name and act through mouse
 * clicks.
 */
#include "app/ui/MainWindowFixture.h"

#include "app/ui/ResourceViews.h"
#include "app/ui/MainBars.h"
#include "app/ui/ResourcePanel.h"
#include "catalog/ui/ResourceTreeView.h"
#include "catalog/ui/ResourceTreeWidget.h"
#include "catalog/ui/TfrmTableDesign.h"
#include "form/ui/TfrmMdiChildNew.h"
#include "form/ui/TfrmNewModal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace vek;

namespace {

// Runs f on the first modal dialog named name that shows within five seconds: the wizard
// closes before the window it creates opens, so one dialog follows another. Watchers of
// an ended test lapse (see stopWatching).
int watchGeneration = 0;

void stopWatching()
{
    // Every armed timer compares the generation it captured with this counter on each tick, so one
    // increment retires all of them on their next tick.
    ++watchGeneration;
}

void whenModal(const QString &name, std::function<void(QDialog *)> f)
{
    // The timer has no parent and deletes itself once it stops. Its 20 ms ticks are still
    // processed inside the nested event loop of a blocking dialog, which is why the callback runs
    // while trigger is still waiting.
    auto *timer = new QTimer;
    // The lambda is not mutable, so its copied captures are const; the counter lives behind a
    // shared_ptr so that each tick can increment it.
    auto tries = std::make_shared<int>(0);
    const int generation = watchGeneration;
    QObject::connect(timer, &QTimer::timeout, [timer, tries, name, f, generation] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // 250 tries at 20 ms gives the five-second limit. A watcher that runs out of tries, or
        // whose generation is stale, stops without calling f.
        const bool lapsed = generation != watchGeneration || ++*tries > 250;
        // Until then, any tick on which the active modal widget is not a QDialog with this object
        // name is skipped. For example, a watcher for TfrmMdiChildNew waits while the wizard is
        // still the active modal.
        if (!lapsed && !(dlg && dlg->objectName() == name))
            return;
        // Stopping before f is called makes f run once only, even when f opens further dialogs
        // whose event loops keep delivering timer events.
        timer->stop();
        timer->deleteLater();
        if (lapsed)
            return;
        // f gets the dialog still open. If f returns while the dialog is still the active modal,
        // the check below rejects it.
        f(dlg);
        // A failed check left it open: close it, so that no test blocks on it.
        if (QApplication::activeModalWidget() == dlg)
            dlg->reject();
    });
    timer->start(20);
}

template <typename T>
T *child(QWidget *w, const char *name)
{
    // EXPECT is used here because gtest's ASSERT macros only work in functions returning void. A
    // missing child is reported, and nullptr is returned.
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void click(QWidget *w, const char *button)
{
    // Sends a left-button press and release to the named button, as a user's click would.
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

void pick(QListWidget *list, const QString &text)
{
    // Exactly one exact match is required, or the ASSERT returns without clicking. The click lands
    // at the centre of the item's rectangle in viewport coordinates, so the item is selected as a
    // user would select it.
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

QStringList itemsOf(QListWidget *l)
{
    // Item texts, in row order.
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

class NewResources : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        // An earlier test's safety net would close these tests' dialogs: it lapses now.
        test::onModal([](QDialog *) {});
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        // Runs before the base TearDown, so no watcher from this test acts on dialogs raised
        // during teardown or in the next test.
        stopWatching();
        MainWindowTest::TearDown();
    }
    QString column(const QString &title, const char *name)
    {
        // Reads one column of the catalog row whose AppTitle matches the title. The title is bound
        // as :HostT, but the column name is pasted into the SQL, so only the literal names written
        // in these tests go there.
        return Query::scalar(f.db, "SELECT " + QString::fromLatin1(name) + " FROM usys_system WHERE AppTitle = :HostT",
                             {{":HostT", title}})
            .toString();
    }
};

} // namespace

TEST_F(NewResources, DataFormWithPagesAndCompanionGridOpensLaidOutWithTheWizardsMargins)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    ASSERT_TRUE(enabled("actNewForm"));
    bool wizardSeen = false, formSeen = false;
    // The whole wizard is walked inside the callback, because the trigger further down blocks
    // until the wizard closes.
    whenModal("TfrmNewModal", [&](QDialog *dlg) {
        wizardSeen = true;
        auto *wizard = static_cast<TfrmNewModal *>(dlg);
        EXPECT_EQ(wizard->windowTitle(), "新建数据窗体");
        QListWidget *tables = child<QListWidget>(wizard, "tableList");
        // MatchFixedString makes this lookup case-insensitive, so no spelling of the catalog table
        // may appear.
        EXPECT_TRUE(tables->findItems("usys_system", Qt::MatchFixedString).isEmpty()) << "no catalog tables";
        pick(tables, "学生档案");
        EXPECT_EQ(child<QLineEdit>(wizard, "nameBox")->text(), "学生档案") << "an empty name takes the table's";
        child<QLineEdit>(wizard, "nameBox")->setText("学生登记");
        QListWidget *available = child<QListWidget>(wizard, "availableFields");
        EXPECT_EQ(child<QLabel>(wizard, "countStatus")->text(), "输出数据表中的全部字段");
        // Each field is selected and then moved by addOne, so the chosen list keeps the order of
        // the clicks.
        for (const char *field : {"姓名", "班级", "出生日期"}) {
            pick(available, QString::fromUtf8(field));
            click(wizard, "addOne");
        }
        EXPECT_EQ(itemsOf(child<QListWidget>(wizard, "chosenFields")), (QStringList{"姓名", "班级", "出生日期"}));
        EXPECT_EQ(child<QLabel>(wizard, "countStatus")->text(), "输出字段数为:3");
        EXPECT_EQ(child<QLabel>(wizard, "titleStatus")->text(), "学生登记");

        click(wizard, "okButton");
        // For a data form, okButton on the first page leads to the Settings page. If a refusal
        // stopped it instead, the prompter's texts are printed.
        ASSERT_EQ(wizard->page(), TfrmNewModal::Settings) << f.prompter.texts().join('|').toStdString();
        // The defaults are 160 and 90. The new values, 190 and 150, must reappear later as the
        // position of the form's first control.
        EXPECT_EQ(child<QSpinBox>(wizard, "leftMargin")->value(), 160);
        EXPECT_EQ(child<QSpinBox>(wizard, "topMargin")->value(), 90);
        child<QSpinBox>(wizard, "leftMargin")->setValue(190);
        child<QSpinBox>(wizard, "topMargin")->setValue(150);
        child<QCheckBox>(wizard, "multiPage")->setChecked(true);
        child<QCheckBox>(wizard, "companionGrid")->setChecked(true);
        click(wizard, "nextButton");
        ASSERT_EQ(wizard->page(), TfrmNewModal::PageFields);
        EXPECT_EQ(wizard->windowTitle(), "设置分页字段");
        QListWidget *source = child<QListWidget>(wizard, "pageSource");
        EXPECT_EQ(itemsOf(source), (QStringList{"姓名", "班级", "出生日期"})) << "the chosen fields only";
        QSpinBox *count = child<QSpinBox>(wizard, "pageCount");
        // The page count follows the page fields plus one: two fields give 3, removing one gives
        // 2, and adding it back gives 3 again. 2 is the lowest value the spin box allows.
        for (const char *field : {"班级", "出生日期"}) {
            pick(source, QString::fromUtf8(field));
            click(wizard, "addPageField");
        }
        EXPECT_EQ(count->value(), 3);
        EXPECT_EQ(count->minimum(), 2);
        pick(child<QListWidget>(wizard, "pageFields"), "出生日期");
        click(wizard, "removePageField");
        EXPECT_EQ(count->value(), 2);
        pick(source, "出生日期");
        click(wizard, "addPageField");
        click(wizard, "nextFromPageFields");
        ASSERT_EQ(wizard->page(), TfrmNewModal::Finish);
        EXPECT_EQ(wizard->windowTitle(), "设置多页窗体标题");
        // Page titles are the form name with "(&n)" appended. A blank title shows "第n页" as a
        // placeholder, and with three pages the fourth title box stays hidden.
        EXPECT_EQ(child<QLineEdit>(wizard, "pageTitle1")->text(), "学生登记(&1)");
        EXPECT_EQ(child<QLineEdit>(wizard, "pageTitle3")->placeholderText(), "第3页");
        EXPECT_EQ(child<QLineEdit>(wizard, "pageTitle3")->geometry(), QRect(104, 62, 217, 21));
        EXPECT_TRUE(child<QLineEdit>(wizard, "pageTitle3")->isVisible());
        EXPECT_FALSE(child<QLineEdit>(wizard, "pageTitle4")->isVisible());
        child<QLineEdit>(wizard, "pageTitle2")->setText("家庭");

        // Armed from inside the wizard's callback. finishButton closes the wizard before the form
        // opens, so this watcher picks the form up once it becomes the active modal.
        whenModal("TfrmMdiChildNew", [&](QDialog *form) {
            formSeen = true;
            EXPECT_EQ(form->windowTitle(), "学生登记");
            auto *bar = form->findChild<QToolBar *>("designBar");
            ASSERT_NE(bar, nullptr) << "a fresh form shows the design tool bar";
            EXPECT_TRUE(bar->isVisible());
            for (QAction *a : bar->actions())
                EXPECT_FALSE(a->isEnabled()) << a->toolTip().toStdString();
            // The first control of a page starts at the wizard's margins.
            auto *mdiForm = static_cast<TfrmMdiChildNew *>(form);
            QWidget *name = mdiForm->control("姓名");
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->geometry().left(), 190);
            EXPECT_EQ(name->geometry().top(), 150);
            EXPECT_EQ(mdiForm->pages()->count(), 3);
            // Rejecting the form lets the finishButton click, and in turn the action's trigger,
            // return.
            form->reject();
        });
        click(wizard, "finishButton");
    });
    main->action("actNewForm")->trigger();
    // If wizardSeen is false, the watcher ran out of its five seconds without finding the wizard.
    ASSERT_TRUE(wizardSeen);
    EXPECT_TRUE(formSeen);
    // The whole walk raises no prompt at all.
    EXPECT_TRUE(f.prompter.shown().isEmpty()) << f.prompter.texts().join("\n").toStdString();

    EXPECT_EQ(column("学生登记", "Flag"), "0");
    EXPECT_EQ(column("学生登记", "FirstFieldList"), "姓名,班级,出生日期");
    EXPECT_EQ(column("学生登记", "PageCount").toInt(), 3);
    EXPECT_EQ(column("学生登记", "PageField"), "班级,出生日期");
    // Each page title is followed by CRLF. The blank third title is stored as the form name with
    // "(&3)", not as the placeholder text.
    EXPECT_EQ(column("学生登记", "PageCaption"), "学生登记(&1)\r\n家庭\r\n学生登记(&3)\r\n");
    EXPECT_EQ(column("学生登记", "Description"), "学生档案数据表");
    // The companion grid is stored under the same title with a trailing space, and has Flag 1.
    EXPECT_EQ(column("学生登记 ", "Flag"), "1") << "the companion grid";
    EXPECT_EQ(count("SELECT count(*) FROM usys_log WHERE 类型 = '新建' AND 应用名称 = '学生登记'"), 1);
    // Both are in the tree at once, the form selected.
    ResourceTreeWidget *tree = main->shell().treeView()->tree();
    // Tree items are looked up by each row's child code; after the wizard the form's item is the
    // current one.
    QTreeWidgetItem *formItem = tree->itemForCode(column("学生登记", "child"));
    ASSERT_NE(formItem, nullptr);
    EXPECT_EQ(tree->currentItem(), formItem);
    EXPECT_NE(tree->itemForCode(column("学生登记 ", "child")), nullptr);
}

TEST_F(NewResources, RefusalsKeepTheWizardOpenAndCancelWritesNothing)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    const int before = count("SELECT count(*) FROM usys_system");
    bool seen = false;
    whenModal("TfrmNewModal", [&](QDialog *dlg) {
        seen = true;
        auto *wizard = static_cast<TfrmNewModal *>(dlg);
        EXPECT_EQ(wizard->windowTitle(), "新建数据浏览表格");
        // Three refusals in turn. The first comes with no table chosen. The second comes after the
        // table's name is taken as the default, which already exists as a grid's title. The third
        // comes with the name cleared. Each refusal leaves the wizard open.
        click(wizard, "okButton");
        EXPECT_EQ(f.prompter.lastText(), "请选择数据表!");
        pick(child<QListWidget>(wizard, "tableList"), "学生档案");
        click(wizard, "okButton");
        EXPECT_EQ(f.prompter.lastText(), "新建数据浏览表格已经存在，请检查!");
        child<QLineEdit>(wizard, "nameBox")->clear();
        // The title status follows the name box as it changes.
        EXPECT_EQ(child<QLabel>(wizard, "titleStatus")->text(), "没有输入窗体名称");
        click(wizard, "okButton");
        EXPECT_EQ(f.prompter.lastText(), "新建数据浏览表格名称不能为空!");
        EXPECT_TRUE(wizard->isVisible()) << "the wizard stays with its entries";
        EXPECT_EQ(f.prompter.shown().last().icon, Prompter::Icon::Warning);
        click(wizard, "cancelButton");
    });
    main->action("actNewGridApp")->trigger();
    ASSERT_TRUE(seen);
    // Only those three prompts appear, and the catalog row count is unchanged after Cancel.
    EXPECT_EQ(f.prompter.shown().size(), 3);
    EXPECT_EQ(count("SELECT count(*) FROM usys_system"), before);
}

TEST_F(NewResources, GridApplicationFinishesOnTheFirstPageAndOpensInTheMainWindow)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    whenModal("TfrmNewModal", [&](QDialog *dlg) {
        pick(child<QListWidget>(dlg, "tableList"), "学生档案");
        child<QLineEdit>(dlg, "nameBox")->setText("学生名册");
        // For a grid application, okButton on the first page already finishes the wizard.
        click(dlg, "okButton");
    });
    main->action("actNewGridApp")->trigger();
    EXPECT_EQ(column("学生名册", "Flag"), "1");
    EXPECT_EQ(column("学生名册", "FirstTable"), "学生档案");
    QStringList open;
    // The new grid opens as an MDI subwindow titled with its name.
    for (QMdiSubWindow *w : main->mdiArea()->subWindowList())
        open << w->windowTitle();
    EXPECT_TRUE(open.contains("学生名册")) << open.join(",").toStdString();
}

TEST_F(NewResources, OnlySystemUsersReachTheWizard)
{
    ASSERT_TRUE(openAs("teacher", "teacher"));
    // teacher is not a system user, so both wizard actions are disabled.
    EXPECT_FALSE(enabled("actNewForm"));
    EXPECT_FALSE(enabled("actNewGridApp"));
    // Even with the action forced on, the trigger must not open the wizard. The watcher left armed
    // here is retired by TearDown.
    main->action("actNewForm")->setEnabled(true);
    bool opened = false;
    whenModal("TfrmNewModal", [&](QDialog *dlg) {
        opened = true;
        dlg->reject();
    });
    main->action("actNewForm")->trigger();
    EXPECT_FALSE(opened);
}

TEST_F(NewResources, TableDesignerRefusesAHostileNameThenCreatesTheTableAndOffersTheWizard)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    main->action("actDataTables")->trigger();
    // actDataTables brings up the resource panel's list of data tables, which owns the actNewTable
    // and actAddField actions.
    QTreeWidget *tables = main->resourcePanel()->dataTableList();
    QAction *newTable = tables->findChild<QAction *>("actNewTable");
    ASSERT_NE(newTable, nullptr);
    bool seen = false;
    whenModal("TfrmTableDesign", [&](QDialog *dlg) {
        seen = true;
        auto *designer = static_cast<TfrmTableDesign *>(dlg);
        QTableWidget *fields = child<QTableWidget>(designer, "fieldTable");
        // A name holding a quote, a semicolon and SQL text is refused with a "不能用作名称" prompt, and
        // the designer stays open with its entries.
        child<QLineEdit>(designer, "tableName")->setText("班级\"; DROP TABLE usys_users; --");
        fields->item(0, TfrmTableDesign::NameColumn)->setText("班级名称");
        click(designer, "addFieldButton");
        fields->item(1, TfrmTableDesign::NameColumn)->setText("照片");
        // The kind column holds a QComboBox cell widget. Choosing 附件 for 照片 gives the table a
        // second column, 照片kzm, as the later checks show.
        auto *kind = static_cast<QComboBox *>(fields->cellWidget(1, TfrmTableDesign::KindColumn));
        kind->setCurrentIndex(kind->findText("附件"));
        click(designer, "okButton");
        EXPECT_TRUE(f.prompter.lastText().contains("不能用作名称")) << f.prompter.lastText().toStdString();
        EXPECT_TRUE(designer->isVisible());
        child<QLineEdit>(designer, "tableName")->setText("班级信息");
        click(designer, "okButton");
    });
    // Yes: the wizard starts on the new table.
    f.prompter.answerNext(Prompter::Answer::Yes);
    // The queued Yes answers the offer to build a data form. The wizard watcher must already be
    // armed when newTable's trigger blocks through the designer, the prompt and the wizard.
    QStringList offered;
    QString wizardName;
    whenModal("TfrmNewModal", [&](QDialog *dlg) {
        offered = itemsOf(child<QListWidget>(dlg, "availableFields"));
        wizardName = child<QLineEdit>(dlg, "nameBox")->text();
        click(dlg, "cancelButton");
    });
    newTable->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(offered, (QStringList{"班级名称", "照片", "照片kzm"}));
    EXPECT_EQ(wizardName, "班级信息");
    // The table named inside the refused name still exists.
    EXPECT_TRUE(f.db.tableExists("usys_users"));
    ASSERT_TRUE(f.db.tableExists("班级信息"));
    QStringList names;
    for (const ColumnInfo &c : f.db.columns("班级信息"))
        names << c.name;
    // The table starts with an ID column, followed by the fields in the order they were entered.
    EXPECT_EQ(names, (QStringList{"ID", "班级名称", "照片", "照片kzm"}));
    EXPECT_EQ(f.prompter.lastText(), "数据表“班级信息”已经建立，要为它建立数据窗体吗?");
    // allAnswersUsed confirms that the queued Yes was taken by the offer prompt.
    EXPECT_TRUE(f.prompter.allAnswersUsed());
    // The panel lists the new table without a refresh.
    EXPECT_EQ(tables->findItems("班级信息", Qt::MatchExactly | Qt::MatchRecursive).size(), 1) << "listed at once";

    // One more field on the table just made.
    tables->setCurrentItem(tables->findItems("班级信息", Qt::MatchExactly | Qt::MatchRecursive).first());
    // With the new table current, actAddField opens the designer on it with the name filled in.
    // Row 0 holds only the new field, so the column count goes from 4 to 5.
    whenModal("TfrmTableDesign", [&](QDialog *dlg) {
        EXPECT_EQ(child<QLineEdit>(dlg, "tableName")->text(), "班级信息");
        child<QTableWidget>(dlg, "fieldTable")->item(0, TfrmTableDesign::NameColumn)->setText("班主任");
        click(dlg, "okButton");
    });
    tables->findChild<QAction *>("actAddField")->trigger();
    EXPECT_EQ(f.db.columns("班级信息").size(), 5);
}
