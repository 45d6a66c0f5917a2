/*
 * Checks ResourceTreeView on the five-row library that TreeViewTest loads, once per engine. The
 * first test shows that one rebuild fills the tree, the outlook bar and the resource menu, and
 * that closing the library empties all three. The other tests drive the tree's commands: delete,
 * new directory, rename and drop. Each command asks through the scripted prompter and changes the
 * library only on Yes, and only for a user allowed to edit. Each change is checked on screen and
 * in the stored row, and view->treeChanged() records whether anything changed since the last
 * build.
 */
#include "catalog/ui/TreeViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace vek;
using namespace vek::test;

// An empty subclass that gives the parameterised tests their suite name for VEK_BOTH_ENGINES at
// the end.
class TreeView : public TreeViewTest {};

TEST_P(TreeView, RendersTreeOutlookAndMenuFromOneWalk)
{
    EXPECT_EQ(tree()->headerItem()->text(0), "资源列表");
    // Only rows with parent 0 are top level: 教务 (id 1), 课表 (id 4) and 其他 (id 5); 成绩 and 学生档案 sit
    // under 教务.
    EXPECT_EQ(topLevelTexts(tree()), (QStringList{"教务", "课表", "其他"}));
    // The data form is not a leaf: its item holds two children, and the second, 学生档案列表, is the
    // entry that opens the form as a list.
    QTreeWidgetItem *f = item(form);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->childCount(), 2);
    EXPECT_EQ(f->child(1)->text(0), "学生档案列表");
    EXPECT_FALSE(f->icon(0).isNull());
    // Only resources are reported, not directories, so 教务 and 其他 are absent from the list.
    EXPECT_EQ(ctx->shownResourceTitles, (QStringList{"成绩", "学生档案", "课表"}));

    OutlookBar *bar = view->outlookBar();
    // Two groups come from the directories, and 系统管理 comes third.
    ASSERT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->itemText(0), "教务");
    EXPECT_EQ(bar->itemText(1), "其他");
    EXPECT_EQ(bar->itemText(2), "系统管理");
    QStringList firstGroup;
    for (QToolButton *b : bar->widget(0)->findChildren<QToolButton *>("outlookButton"))
        firstGroup << b->text();
    // 课表 is a top-level leaf walked after 教务 and before 其他, so it joins 教务, the group created last
    // at that point, giving the first group three buttons.
    EXPECT_EQ(firstGroup, (QStringList{"成绩", "学生档案", "课表"})) << "课表 lands in the group created last";
    // SetUp put the tree in front with chooseStyle(-1, 0); a rebuild brings the outlook bar back
    // in front.
    view->rebuild();
    EXPECT_FALSE(view->treeViewShown()) << "the outlook bar is in front after a build";

    // Fixed leading items, one item per top-level entry with its accelerator, 帮助 last.
    QMenu *menu = view->resourceMenu();
    EXPECT_EQ(actionTexts(menu), (QStringList{"文件(&F)", "编辑(&E)", "教务(&T)", "课表(&U)", "其他(&V)", "帮助(&H)"}));
    // Fixed submenus are found by object name with the suffix 1, as the copied template actions
    // are.
    QMenu *file = menu->findChild<QMenu *>("mnuFile1");
    ASSERT_TRUE(file);
    EXPECT_EQ(actionTexts(file).mid(0, 5), (QStringList{"打开", "关闭", "—", "管理模式", "树型窗口"}));
    QMenu *style = file->findChild<QMenu *>("mnuStyle1");
    ASSERT_TRUE(style);
    EXPECT_EQ(actionTexts(style), (QStringList{"Outlook风格", "2000风格", "XP风格", "—", "显示背景图片", "设置背景图片"}));
    QMenu *help = menu->findChild<QMenu *>("mnuHelp1");
    ASSERT_TRUE(help);
    EXPECT_EQ(actionTexts(help), (QStringList{"帮助", "技术支持(&T)", "浏览器", "—", "关于(&A)"}));

    // A data form's item is a submenu whose items open it.
    QMenu *formMenu = menu->findChild<QMenu *>("Menu3");
    ASSERT_TRUE(formMenu);
    EXPECT_EQ(actionTexts(formMenu), (QStringList{"学生档案", "学生档案", "学生档案列表"}));
    formMenu->actions().at(2)->trigger();
    QAction *gridItem = menu->findChild<QAction *>("Menu2");
    ASSERT_TRUE(gridItem);
    gridItem->trigger();
    // openRequested fires in trigger order, so the list entry comes first, with the form's id and
    // Picture::List.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].id, form);
    EXPECT_EQ(opened[0].title, "学生档案列表");
    EXPECT_EQ(opened[0].picture, Picture::List);
    EXPECT_EQ(opened[1].id, grid);
    EXPECT_EQ(opened[1].picture, Picture::Grid);

    // A rebuild does not leave the old submenus behind.
    view->rebuild();
    // A second rebuild leaves exactly one Menu3 under the menu.
    EXPECT_EQ(menu->findChildren<QMenu *>("Menu3").size(), 1);

    // With the library closed the views are empty, and nothing is reported.
    db().close();
    view->rebuild();
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_EQ(bar->count(), 0);
    EXPECT_TRUE(menu->actions().isEmpty());
    EXPECT_TRUE(ctx->shownResourceTitles.isEmpty());
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(TreeView, FixedItemsFollowTheActionsTheyCopy)
{
    QAction open("打开");
    open.setObjectName("actOpenNode");
    int opens = 0;
    QObject::connect(&open, &QAction::triggered, [&] { ++opens; });
    // Template actions are copied into the resource menu with the suffix 1 (actOpenNode becomes
    // actOpenNode1). The copy keeps following the original's enabled state after the build and
    // forwards its trigger.
    view->setTemplateActions({&open});
    open.setEnabled(false);
    view->rebuild();

    QAction *copy = view->resourceMenu()->findChild<QAction *>("actOpenNode1");
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isEnabled()) << "offered only when its action is";
    open.setEnabled(true);
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(opens, 1);
    // A fixed item with no template action, such as actExit1, is still built with its text but
    // stays disabled.
    QAction *exit = view->resourceMenu()->findChild<QAction *>("actExit1");
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->text(), "退出");
    EXPECT_FALSE(exit->isEnabled()) << "no action to copy";
}

TEST_P(TreeView, OpensByDoubleClickAndModulesBySingleClick)
{
    // Items under a collapsed directory have an empty visual rect, so the tree is expanded before
    // the grid's centre is taken.
    tree()->expandAll();
    QWidget *vp = tree()->viewport();
    const QPoint g = centre(item(grid));
    sendMouse(vp, QEvent::MouseButtonPress, g);
    sendMouse(vp, QEvent::MouseButtonRelease, g);
    EXPECT_TRUE(opened.isEmpty()) << "a grid opens at a double click";
    // A press followed by a double-click event, as a real double click delivers them, opens the
    // grid once.
    sendMouse(vp, QEvent::MouseButtonDblClick, g);
    sendMouse(vp, QEvent::MouseButtonRelease, g);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].id, grid);

    // Top-level item 1 is 课表, a module: a single press and release opens it, with Picture::Module.
    QTreeWidgetItem *module = tree()->topLevelItem(1);
    const QPoint m = centre(module);
    sendMouse(vp, QEvent::MouseButtonPress, m);
    sendMouse(vp, QEvent::MouseButtonRelease, m);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].title, "课表");
    EXPECT_EQ(opened[1].picture, Picture::Module);
}

TEST_P(TreeView, DeleteAsksAndNoLeavesRowAndNode)
{
    select(grid);
    // The scripted prompter answers the next question No, so the row and the item both stay, and
    // treeChanged stays false.
    prompter.answerNext(Prompter::Answer::No);
    action("actDelete")->trigger();
    EXPECT_EQ(prompter.lastText(), "是否确定要删除数据表格:[成绩]?");
    EXPECT_TRUE(item(grid));
    EXPECT_EQ(titleOf(grid), "成绩");
    EXPECT_FALSE(view->treeChanged());

    prompter.answerNext(Prompter::Answer::Yes);
    action("actDelete")->trigger();
    EXPECT_FALSE(item(grid));
    EXPECT_EQ(titleOf(grid), "");
    // The log writer records kind:title, so one deletion of 成绩 gives 删除:成绩.
    EXPECT_EQ(logged, QStringList{"删除:成绩"});
    EXPECT_TRUE(view->treeChanged());

    select(dir);
    // clear() empties the prompt record, so lastText below can only come from this delete. 教务
    // still holds 学生档案 after 成绩 is gone, so it is refused.
    prompter.clear();
    action("actDelete")->trigger();
    EXPECT_EQ(prompter.lastText(), "该结点包含子结点，请先删除其子结点后，再对其进行删除！");
    EXPECT_TRUE(item(dir));
}

TEST_P(TreeView, NewDirectoriesAppearWhereTheirRowIs)
{
    select(grid);
    // With a grid selected, the new subdirectory goes into the grid's directory rather than under
    // the grid, so its stored parent is 1, the id of 教务.
    action("actNewSubDir")->trigger();
    QTreeWidgetItem *created = tree()->currentItem();
    ASSERT_TRUE(created);
    EXPECT_EQ(created->text(0), "新目录");
    EXPECT_EQ(created->parent(), item(dir)) << "beside the selected grid, in its directory";
    const NodeRef n = tree()->nodeOf(created);
    EXPECT_EQ(Query::scalar(db(), "SELECT parent FROM usys_system WHERE id = :HostI", {{":HostI", n.id}}).toString(),
              "1");

    action("actNewMainDir")->trigger();
    // The new main directory brings the three top-level rows to four.
    EXPECT_EQ(tree()->topLevelItemCount(), 4);
    EXPECT_TRUE(view->treeChanged());

    // The tree switch rebuilds first when the tree changed, and shows the same rows.
    view->chooseStyle(0, 2);
    // Because the tree changed, the switch to the tree rebuilds first; this clears treeChanged and
    // sorts the new main directory first.
    view->toggleTreeView();
    EXPECT_TRUE(view->treeViewShown());
    EXPECT_FALSE(view->treeChanged());
    EXPECT_EQ(topLevelTexts(tree()).first(), "新目录") << "a new main directory has dispID 0";
    view->toggleTreeView();
    EXPECT_FALSE(view->treeViewShown());
}

TEST_P(TreeView, OrdinaryUserCanNeitherEditNorDrag)
{
    loginAs("zhang", 1);
    // Every row is updated to ShareFlag true before the rebuild, for the ordinary user logged in
    // on the line above.
    Query::run(db(), "UPDATE usys_system SET ShareFlag = :HostT", {{":HostT", true}});
    view->rebuild();
    select(grid);
    for (const char *name : {"actNewMainDir", "actNewSubDir", "actRename", "actDelete", "actOrder", "actAddExternal"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    // The row count taken here shows that the direct calls below store nothing.
    const int rows = rowCount();
    // The commands refuse even when called directly.
    view->newMainDirectory();
    view->newSubDirectory();
    view->deleteSelected();
    view->startRename();
    EXPECT_FALSE(tree()->findChild<QLineEdit *>());
    EXPECT_EQ(rowCount(), rows);
    EXPECT_EQ(tree()->dragDropMode(), QAbstractItemView::NoDragDrop);
    EXPECT_TRUE(view->outlookBar()->buttonIconMenu()->actions().isEmpty());
    EXPECT_TRUE(view->outlookBar()->groupIconMenu()->actions().isEmpty());
    // dropOn refuses, and the grid stays under 教务.
    EXPECT_FALSE(tree()->dropOn(item(grid), tree()->topLevelItem(2)));
    EXPECT_EQ(item(grid)->parent(), item(dir));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(TreeView, InlineRenameStoresOrRestores)
{
    // 教师 is added under 其他 (id 5) with id 6, only so its title already exists in the catalog.
    addRow(db(), {"5", "6", "教师", "1", "t"});
    view->rebuild();
    select(grid);
    action("actRename")->trigger();
    auto *editor = tree()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->setText("成绩单");
    pressReturn(editor);
    EXPECT_EQ(item(grid)->text(0), "成绩单");
    EXPECT_EQ(titleOf(grid), "成绩单");
    EXPECT_TRUE(view->treeChanged());
    // The grid item is editable only while renaming; the flag is cleared once the edit is stored.
    EXPECT_FALSE(item(grid)->flags() & Qt::ItemIsEditable) << "read-only again";

    action("actRename")->trigger();
    editor = tree()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->setText("教师");
    pressReturn(editor);
    // The rename to a title that already exists is refused with this message, and both the item
    // and the stored title keep 成绩单.
    EXPECT_EQ(prompter.lastText(), "应用已经存在,修改错误!");
    EXPECT_EQ(item(grid)->text(0), "成绩单") << "old text restored";
    EXPECT_EQ(titleOf(grid), "成绩单");
}

TEST_P(TreeView, DropMovesOnlyWhatTheCatalogTook)
{
    select(grid);
    // With an editing user the tree allows internal moves, unlike the ordinary user's NoDragDrop.
    EXPECT_EQ(tree()->dragDropMode(), QAbstractItemView::InternalMove);
    // Onto a data form: refused without a question.
    EXPECT_FALSE(tree()->dropAt(centre(item(form))));
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(item(grid)->parent(), item(dir));

    prompter.answerNext(Prompter::Answer::No);
    EXPECT_FALSE(tree()->dropAt(centre(item(other))));
    EXPECT_EQ(prompter.lastText(), "是否确认要移动该节点?");
    EXPECT_EQ(item(grid)->parent(), item(dir));
    EXPECT_FALSE(view->treeChanged());

    prompter.answerNext(Prompter::Answer::Yes);
    EXPECT_TRUE(tree()->dropAt(centre(item(other))));
    EXPECT_EQ(item(grid)->parent(), item(other));
    // After the confirmed drop the stored parent is 5, the id of 其他.
    EXPECT_EQ(Query::scalar(db(), "SELECT parent FROM usys_system WHERE id = :HostI", {{":HostI", grid}}).toString(),
              "5");
    EXPECT_TRUE(view->treeChanged());
}

// Instantiates the TreeView suite for both engines.
VEK_BOTH_ENGINES(TreeView);
