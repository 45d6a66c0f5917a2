/*
 * Checks the resource menu bar that mirrors the main window's menus, and the resource tree it is
 * built from. The fixed menus (file, edit, help) hold copies of main-window actions whose names
 * carry a trailing '1'. Each test triggers a copy or an original and then looks at open windows,
 * prompts, the tree view or the ini file. SetUp shows the window and logs in as admin. select()
 * makes a tree node current by its catalog id, so tree commands act on it. The directory menus
 * come from the tree, so every rebuild of the tree has to rebuild the bar.
 */
#include "MainWindowFixture.h"

#include "app/ui/MainBars.h"
#include "app/ui/MainMenus.h"
#include "catalog/ui/ResourceTreeView.h"
#include "catalog/ui/ResourceTreeWidget.h"
#include "grid/ui/TfrmDBGrid.h"
#include "platform/IniFile.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vek;

namespace {

// The resource menu and the tree it is built with, in the logged-in main window.
class ResourceMenu : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        main->show();
        ASSERT_TRUE(openAs("admin", "admin"));
    }
    QMenuBar *resourceBar() { return main->bars().resourceMenuBar(); }
    ResourceTreeView *treeView() { return main->shell().treeView(); }
    // Copies are found by objectName anywhere in the resource bar, nested submenus included.
    QAction *copy(const char *name) { return test::findInMenus(resourceBar(), QString::fromLatin1(name)); }
    void select(const QString &title)
    {
        ResourceTreeWidget *tree = treeView()->tree();
        // Nodes are matched by catalog id rather than by the text shown, using idOf from the base
        // fixture.
        tree->setCurrentItem(tree->itemById(idOf(title)));
    }
    int windows() { return int(main->mdiArea()->subWindowList().size()); }
    QAction *statusStyle(const char *name)
    {
        // The style choices hang off the status bar's style button and are found by objectName
        // within its menu.
        return main->findChild<QToolButton *>("statusStyleButton")->menu()->findChild<QAction *>(name);
    }
};

// Every leaf of a fixed menu, however deep.
void fixedItems(QMenu *menu, QList<QAction *> &out)
{
    // Recurses into submenus and keeps only leaves, skipping separators, so a submenu entry is
    // never itself counted as an item.
    for (QAction *a : menu->actions()) {
        if (a->menu())
            fixedItems(a->menu(), out);
        else if (!a->isSeparator())
            out << a;
    }
}

} // namespace

TEST_F(ResourceMenu, EveryFixedItemIsTheMainWindowsOwnAction)
{
    QList<QAction *> items;
    // Only the three fixed menus are walked; the directory menus between them are built from the
    // tree.
    for (const char *menu : {"mnuFile1", "mnuEdit1", "mnuHelp1"}) {
        QAction *top = copy(menu);
        ASSERT_NE(top, nullptr) << menu;
        fixedItems(top->menu(), items);
    }
    // A floor on the count catches a walk that found empty or missing menus and would otherwise
    // pass vacuously.
    ASSERT_GE(items.size(), 40);
    for (QAction *item : items) {
        const QString name = item->objectName();
        if (name.startsWith("actStyle"))
            continue; // the styles, below
        // A copy's name is its original's name plus '1'. chopped(1) drops that suffix, for example
        // actOpenNode1 becomes actOpenNode.
        ASSERT_TRUE(name.endsWith('1')) << name.toStdString();
        QAction *real = main->action(name.chopped(1));
        ASSERT_NE(real, nullptr) << name.toStdString() << " copies no action of the main window";
        // The copy's enabled state must follow the original, so the resource bar never offers what
        // the main window withholds.
        EXPECT_EQ(item->isEnabled(), real->isEnabled()) << name.toStdString();
    }
}

TEST_F(ResourceMenu, TheFileAndRecordCopiesDoWhatTheirActionsDo)
{
    // actMenuManage swaps the system bar for the resource bar; the next assert relies on it having
    // attached the resource bar.
    main->action("actMenuManage")->trigger();
    ASSERT_TRUE(main->bars().resourceMenuAttached());

    // "打开": the selected node, as a double-click would.
    select(QStringLiteral("学生档案"));
    copy("actOpenNode1")->trigger();
    // The prompter's texts are printed on failure to show why no window opened.
    ASSERT_EQ(windows(), 1) << f.prompter.texts().join(" | ").toStdString();
    auto *grid = qobject_cast<TfrmDBGrid *>(main->mdiArea()->subWindowList().first()->widget());
    ASSERT_NE(grid, nullptr);

    // "删除选择行(&M)": offered once editing, and it asks with No as the default.
    EXPECT_FALSE(copy("actDeleteSelected1")->isEnabled());
    // Entering edit mode is what enables the delete copy.
    main->action("actEdit")->trigger();
    ASSERT_TRUE(copy("actDeleteSelected1")->isEnabled());
    grid->action("popSelectAll")->trigger();
    const int rows = grid->session().records().rowCount();
    f.prompter.answerNext(Prompter::Answer::No);
    // No is queued, so the deletion is refused and the row count must stay unchanged.
    copy("actDeleteSelected1")->trigger();
    // The prompt carries the number of selected rows, here every row after popSelectAll.
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("是否要删除当前选择的%1条数据记录?").arg(rows));
    EXPECT_EQ(f.prompter.shown().last().buttons, Prompter::Buttons::YesNoNoFirst);
    EXPECT_EQ(grid->session().records().rowCount(), rows);

    // "树型窗口": the tree switch.
    const bool tree = treeView()->treeViewShown();
    copy("actTreeSwitch1")->trigger();
    // Only a change from the previous state is checked, so the test holds whichever view was in
    // front.
    EXPECT_NE(treeView()->treeViewShown(), tree);

    // "关闭": the library's close, which asks.
    f.prompter.answerNext(Prompter::Answer::No);
    // No is queued, so the library stays open.
    copy("actCloseLibrary1")->trigger();
    EXPECT_EQ(f.prompter.lastText(), "是否关闭当前资源库?");
    EXPECT_TRUE(f.db.isOpen());

    // "管理模式": back to the system menu bar.
    copy("actMenuManage1")->trigger();
    EXPECT_FALSE(main->bars().resourceMenuAttached());
    EXPECT_TRUE(main->menus().systemMenuBar()->isVisibleTo(main.get()));
}

TEST_F(ResourceMenu, TheMenuBarShowsEveryMenusCaption)
{
    QStringList captions;
    for (QAction *a : resourceBar()->actions()) {
        captions << a->text();
        EXPECT_TRUE(a->icon().isNull()) << a->text().toStdString() << " would show as a picture alone";
    }
    // The directory menus between edit and help follow the tree's top-level order.
    EXPECT_EQ(captions.join(" "), "文件(&F) 编辑(&E) 学生管理(&T) 教务管理(&U) 成绩管理(&V) 帮助(&H)");
}

TEST_F(ResourceMenu, EveryRebuildOfTheTreeRebuildsTheMenu)
{
    const qsizetype menus = resourceBar()->actions().size();
    ASSERT_EQ(menus, 6); // 文件, 编辑, three directories, 帮助

    // Refresh rebuilds the tree from the catalog; the bar must come out with the same six menus.
    main->action("actRefreshTree")->trigger();
    EXPECT_EQ(resourceBar()->actions().size(), menus) << "刷新";

    select(QStringLiteral("学生管理"));
    // The ordering dialog is accepted unchanged, so the rebuild it causes must again give six
    // menus.
    test::onModal([](QDialog *dlg) { dlg->findChild<QPushButton *>("btnOk")->click(); });
    main->action("actOrderNodes")->trigger();
    EXPECT_EQ(resourceBar()->actions().size(), menus) << "调整顺序";

    // The tree switch rebuilds after a change: the new directory joins the menu.
    main->action("actNewMainDir")->trigger();
    // The new directory is added first, then the tree switch rebuilds, and the bar gains exactly
    // one menu.
    main->action("actTreeSwitch")->trigger();
    EXPECT_EQ(resourceBar()->actions().size(), menus + 1) << "tree switch";
    // Attaching the rebuilt bar again must still offer the fixed copies alongside the new
    // directory.
    main->action("actMenuManage")->trigger();
    EXPECT_TRUE(main->bars().resourceMenuAttached());
    EXPECT_NE(test::findInMenus(resourceBar(), "actOpenNode1"), nullptr);
}

TEST_F(ResourceMenu, AStyleChosenThereTicksTheStatusBarMenuAndOutlivesTheProgram)
{
    // The copy in the resource bar has to tick the matching status-bar choice and untick Outlook,
    // since both menus show one shared style.
    copy("actStyleXP1")->trigger();
    EXPECT_TRUE(statusStyle("styleXP")->isChecked());
    EXPECT_FALSE(statusStyle("styleOutlook")->isChecked());
    EXPECT_EQ(treeView()->outlookPreset(), 10);

    // Yes answers the close confirmation, and closing writes the chosen style to the ini file's
    // Outlook section.
    f.prompter.answerNext(Prompter::Answer::Yes);
    ASSERT_TRUE(main->close());
    EXPECT_EQ(f.ini->value("Outlook", "style"), "2");
    // makeMain builds a fresh window over the same ini file, which must restore the XP tick.
    main = makeMain();
    EXPECT_TRUE(statusStyle("styleXP")->isChecked()) << "ticked at the next start";

    // The tree view is no style: nothing is written for it.
    statusStyle("styleTree")->trigger();
    f.prompter.answerNext(Prompter::Answer::Yes);
    ASSERT_TRUE(main->close());
    // The stored value is still the one the XP choice wrote.
    EXPECT_EQ(f.ini->value("Outlook", "style"), "2");
}

TEST_F(ResourceMenu, DeletingANodeAsksWithNoAsTheDefault)
{
    select(QStringLiteral("班级代码"));
    // No keeps the node, so idOf still finds its catalog row.
    f.prompter.answerNext(Prompter::Answer::No);
    main->action("actDeleteNode")->trigger();
    EXPECT_EQ(f.prompter.lastText(), "是否确定要删除数据表格:[班级代码]?");
    EXPECT_EQ(f.prompter.shown().last().buttons, Prompter::Buttons::YesNoNoFirst);
    EXPECT_NE(idOf(QStringLiteral("班级代码")), 0);
}

TEST_F(ResourceMenu, EnterOnATreeNodeOpensIt)
{
    // Style index 3 puts the tree view in front, as the next test asserts after the same call.
    main->setStyleIndex(3);
    ResourceTreeWidget *tree = treeView()->tree();
    select(QStringLiteral("学生档案"));
    // Return on a table node opens its grid, just as a double-click would.
    QTest::keyClick(tree, Qt::Key_Return);
    ASSERT_EQ(windows(), 1) << f.prompter.texts().join(" | ").toStdString();
    EXPECT_NE(qobject_cast<TfrmDBGrid *>(main->mdiArea()->subWindowList().first()->widget()), nullptr);

    // A directory opens nothing.
    select(QStringLiteral("教务管理"));
    // The keypad Enter on a directory node opens nothing, so the window count stays 1.
    QTest::keyClick(tree, Qt::Key_Enter);
    EXPECT_EQ(windows(), 1);
}

TEST_F(ResourceMenu, PropertiesShowFactsAndLeaveTheViewAsItWas)
{
    main->setStyleIndex(3);
    ASSERT_TRUE(treeView()->treeViewShown());
    select(QStringLiteral("学生档案"));
    QStringList shown;
    QList<QLineEdit *> boxes;
    // The handler reads the title, table and owner labels on the general page, gathers any line
    // edits there, then accepts with OK.
    test::onModal([&](QDialog *dlg) {
        QWidget *page = dlg->findChild<QWidget *>("pageGeneral");
        boxes = page->findChildren<QLineEdit *>();
        for (const char *name : {"edtTitle", "edtTable", "edtOwner"}) {
            const auto *label = page->findChild<QLabel *>(name);
            // "?" stands in for a missing label, so the joined text shows which fact was absent.
            shown << (label ? label->text() : QStringLiteral("?"));
        }
        dlg->findChild<QPushButton *>("btnOk")->click();
    });
    main->action("actProperties")->trigger();
    EXPECT_EQ(shown.join("|"), "学生档案|学生档案|admin") << "the dialog came up with the node's facts";
    EXPECT_TRUE(boxes.isEmpty()) << "nothing on 常规 looks as if it took typing";
    EXPECT_TRUE(treeView()->treeViewShown()) << "确定 keeps the tree in front";
}
