/*
 * Drives the real main window over the demo library to check what the shell shows and allows. It
 * covers the caption, status panes and action states before and after login, and closing with or
 * without a pending edit. It also covers record commands routed to the active grid, the rights of
 * ordinary and guest users, and the exit question. Last come the message timer and the usys_log
 * and usys_online rows that logins, relogins and leaving write. Tests act through the shell or
 * menu actions and read results from prompts, status panes or SQL counts.
 */
#include "app/ui/MainMenus.h"
#include "app/ui/ResourcePanel.h"
#include "app/ui/ResourceShell.h"
#include "app/ui/ResourceViews.h"
#include "app/ui/TfrmMain.h"
#include "catalog/Catalog.h"
#include "catalog/ResourceTree.h"
#include "grid/ui/TfrmDBGrid.h"
#include "platform/Query.h"
#include "MainWindowFixture.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QTimer>

using namespace vek;

namespace {

class MainWindow : public test::MainWindowTest {
protected:
    // Opens the grid application 学生档案 from the tree; null when no window came up.
    TfrmDBGrid *openStudents()
    {
        main->shell().openResource(idOf(QStringLiteral("学生档案")), QStringLiteral("学生档案"), Picture::Grid);
        const QList<QMdiSubWindow *> windows = main->mdiArea()->subWindowList();
        // Exactly one subwindow is expected; none or several give null, so a stray window fails
        // the caller's ASSERT.
        return windows.size() == 1 ? qobject_cast<TfrmDBGrid *>(windows.first()->widget()) : nullptr;
    }
};

} // namespace

TEST_F(MainWindow, StartsWithoutALibrary)
{
    EXPECT_EQ(main->windowTitle(), DefaultAppTitle());
    // Status panes as read here: 1 is the message, 2 the user, 4 the date and time, 5 the weekday.
    EXPECT_EQ(main->statusText(2), "        用户未登录");
    EXPECT_EQ(main->statusText(1), "请选择要打开的资源库!");
    // Date and time come from the fixture's fixed clock.
    EXPECT_EQ(main->statusText(4), "2026年12月11日 09:30:00");
    EXPECT_EQ(main->statusText(5), " 星期五");
    EXPECT_TRUE(enabled("actOpen"));
    EXPECT_TRUE(enabled("actNewLibrary"));
    EXPECT_FALSE(enabled("actCloseLibrary"));
    EXPECT_FALSE(enabled("actLock"));
    EXPECT_FALSE(enabled("actSysSet"));
    EXPECT_TRUE(main->resourcePanel()->isCollapsed());
}

TEST_F(MainWindow, OpeningTheLibraryLogsInAndClosingResetsTheShell)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    EXPECT_EQ(main->windowTitle(), "育英学校信息管理");
    EXPECT_EQ(main->statusText(2), "        admin");
    EXPECT_EQ(main->statusText(1), "欢迎使用本系统!");
    EXPECT_FALSE(enabled("actOpen"));
    EXPECT_FALSE(enabled("actNewLibrary"));
    EXPECT_TRUE(enabled("actCloseLibrary"));
    EXPECT_TRUE(enabled("actSysSet"));
    EXPECT_TRUE(enabled("actNewMainDir"));
    EXPECT_FALSE(main->resourcePanel()->isCollapsed());
    // One login leaves one 进入 row and one 重新登录 row, and a login count of 1 for this computer.
    EXPECT_EQ(count("SELECT count(*) FROM usys_log WHERE 类型 = '进入' AND 用户 = 'admin'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM usys_log WHERE 类型 = '重新登录'"), 1);
    EXPECT_EQ(count("SELECT 登录次数 FROM usys_online WHERE 用户 = 'admin' AND 计算机名称 = 'office-pc'"), 1);

    // No keeps the library open.
    f.prompter.answerNext(Prompter::Answer::No);
    // closeLibrary(true) asks first, and the scripted No makes it return false.
    EXPECT_FALSE(main->shell().closeLibrary(true));
    EXPECT_TRUE(f.db.isOpen());

    f.prompter.answerNext(Prompter::Answer::Yes);
    // The online row is read before the connection goes.
    EXPECT_TRUE(main->shell().closeLibrary(true));
    // The last prompt shown is the close question.
    EXPECT_EQ(f.prompter.shown().last().text, "是否关闭当前资源库?");
    EXPECT_EQ(main->windowTitle(), DefaultAppTitle());
    EXPECT_EQ(main->statusText(2), "        用户未登录");
    EXPECT_FALSE(f.db.isOpen());
    EXPECT_TRUE(enabled("actOpen"));
    EXPECT_FALSE(enabled("actCloseLibrary"));
    EXPECT_FALSE(enabled("actLock"));
    EXPECT_FALSE(enabled("actRelogin"));

    // The shell closed the connection, so it is reopened directly to read what closing wrote.
    f.db.openSqliteFile(f.libraryPath());
    EXPECT_EQ(count("SELECT count(*) FROM usys_online WHERE 用户 = 'admin' AND 在线情况 = 0"), 1) << "marked offline";
}

TEST_F(MainWindow, ClosingTheLibraryWithAPendingEditPostsItOrKeepsTheLibrary)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    TfrmDBGrid *grid = openStudents();
    ASSERT_NE(grid, nullptr);
    RecordSet &rs = grid->session().records();
    // The row's key is kept so the saved value can be found after the library is reopened.
    const QVariant key = rs.keyAt(1);
    const QString other = rs.valueAt(0, "编号").toString();

    // A refused edit the user keeps keeps the window and the library.
    GridViewModel &m = grid->session().model();
    ASSERT_TRUE(grid->setEditMode(true));
    // The 编号 of row 0 is put on row 1, a value the save refuses.
    ASSERT_TRUE(m.setData(m.index(1, m.columnOf("编号")), other));
    f.prompter.answerNext(Prompter::Answer::Yes); // close the library
    f.prompter.answerNext(Prompter::Answer::No);  // do not give the edit up
    // Two answers are used here: Yes to closing, then No to giving up the refused edit, so closing
    // fails.
    EXPECT_FALSE(main->shell().closeLibrary(true));
    EXPECT_TRUE(f.db.isOpen());
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    // The refused value is still in the record, so the user's edit is not lost.
    EXPECT_EQ(rs.value("编号").toString(), other);

    // A good edit is saved on the way out.
    ASSERT_TRUE(m.setData(m.index(1, m.columnOf("编号")), "G-0001"));
    ASSERT_TRUE(m.setData(m.index(1, m.columnOf("姓名")), QStringLiteral("离开前改的")));
    f.prompter.answerNext(Prompter::Answer::Yes);
    // A single Yes is enough: the good edit is posted, so the question about giving it up never
    // comes.
    EXPECT_TRUE(main->shell().closeLibrary(true));
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    f.db.openSqliteFile(f.libraryPath());
    // Looked up by the kept key, since row positions are not stable across reopening.
    EXPECT_EQ(Query::scalar(f.db, "SELECT 姓名 FROM 学生档案 WHERE rowid = :HostK", {{":HostK", key}}).toString(),
              QStringLiteral("离开前改的"));
}

TEST_F(MainWindow, RecordCommandsOfTheMenusActOnTheCurrentGrid)
{
    main->show();
    ASSERT_TRUE(openAs("admin", "admin"));
    EXPECT_FALSE(enabled("actEdit")) << "no grid window yet";
    EXPECT_FALSE(enabled("actFirst"));
    TfrmDBGrid *grid = openStudents();
    ASSERT_NE(grid, nullptr);
    RecordSet &rs = grid->session().records();
    EXPECT_FALSE(main->menus().gridToolBar()->isHidden()) << "the grid tool bar comes with a grid window";

    // Read-only until "编辑": record maintenance waits for it.
    EXPECT_TRUE(enabled("actEdit"));
    EXPECT_FALSE(main->action("actEdit")->isChecked());
    EXPECT_FALSE(enabled("actAddRecord"));
    // Navigation commands act on the active grid's record set: last, then first and next, lands on
    // row 1.
    main->action("actLast")->trigger();
    EXPECT_EQ(rs.currentRow(), rs.rowCount() - 1);
    main->action("actFirst")->trigger();
    main->action("actNext")->trigger();
    EXPECT_EQ(rs.currentRow(), 1);

    main->action("actEdit")->trigger();
    EXPECT_TRUE(grid->editMode());
    EXPECT_TRUE(main->action("actEdit")->isChecked());
    EXPECT_TRUE(enabled("actAddRecord"));
    main->action("actAddRecord")->trigger();
    EXPECT_EQ(rs.state(), RecordSet::State::Insert);
    // Cancel leaves insert state before anything is posted.
    main->action("actCancelEdit")->trigger();
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
    const int before = rs.rowCount();
    main->action("actEdit")->trigger();
    EXPECT_FALSE(grid->editMode());
    EXPECT_FALSE(enabled("actAddRecord"));
    EXPECT_EQ(rs.rowCount(), before) << "the cancelled record was not saved";

    // "携带" is the window's own switch.
    main->action("actEdit")->trigger();
    // The carry switch is kept in step both ways: the main action sets the grid's popCarry, and
    // clearing popCarry clears the main action.
    main->action("actCarry")->trigger();
    EXPECT_TRUE(grid->action("popCarry")->isChecked());
    grid->action("popCarry")->setChecked(false);
    EXPECT_FALSE(main->action("actCarry")->isChecked());

    main->mdiArea()->subWindowList().first()->close();
    // close only schedules deletion; sending DeferredDelete destroys the window so that the action
    // states and tool bar follow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(enabled("actFirst"));
    EXPECT_TRUE(main->menus().gridToolBar()->isHidden());
}

TEST_F(MainWindow, WithoutTheUpdateRightEditModeStaysOff)
{
    main->show();
    ASSERT_TRUE(openAs("guest", "guest"));
    TfrmDBGrid *grid = openStudents();
    ASSERT_NE(grid, nullptr) << f.prompter.texts().join(" | ").toStdString();
    EXPECT_FALSE(enabled("actEdit"));
    f.prompter.clear();
    // The guest lacks the update right, so the request is refused with a prompt and the cells stay
    // uneditable.
    EXPECT_FALSE(grid->setEditMode(true));
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("你没有编辑的权利！"));
    EXPECT_FALSE(grid->session().model().flags(grid->session().model().index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(MainWindow, AFailedLoginLeavesNoLibraryOpen)
{
    // A wrong password leaves neither a connection nor a logged-in status.
    EXPECT_FALSE(openAs("admin", "wrong"));
    EXPECT_FALSE(f.db.isOpen());
    EXPECT_EQ(main->statusText(2), "        用户未登录");
    EXPECT_EQ(main->windowTitle(), DefaultAppTitle());
}

TEST_F(MainWindow, AnOrdinaryUserGetsNoSystemCommandsByAnyRoute)
{
    ASSERT_TRUE(openAs("teacher", "teacher"));
    // Level 1 is an ordinary user, so system commands are off while the password change is
    // allowed.
    EXPECT_EQ(f.ctx->user.level, 1);
    EXPECT_FALSE(enabled("actSysSet"));
    EXPECT_FALSE(enabled("actNewMainDir"));
    EXPECT_FALSE(enabled("actDataTables"));
    EXPECT_TRUE(enabled("actChangePassword"));
    // The commands check for themselves, whatever calls them.
    main->shell().systemSettings();
    EXPECT_EQ(f.prompter.lastText(), "您没有权利使用本模块或打开发生错误,请与管理员联系！");
    f.prompter.clear();
    main->shell().views().toggleDataTables();
    EXPECT_EQ(f.prompter.lastText(), "您没有权利使用本模块或打开发生错误,请与管理员联系！");
}

TEST_F(MainWindow, TheExitQuestionCanKeepTheWindow)
{
    main->show();
    f.prompter.answerNext(Prompter::Answer::No);
    // No to the exit question makes close return false and keeps the window shown.
    EXPECT_FALSE(main->close());
    EXPECT_EQ(f.prompter.lastText(), "是否确定退出应用?");
    EXPECT_TRUE(main->isVisible());
    f.prompter.answerNext(Prompter::Answer::Yes);
    EXPECT_TRUE(main->close());
}

TEST_F(MainWindow, PanelAndInsertCommands)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    main->show();
    ResourcePanel *panel = main->resourcePanel();
    main->action("actFormList")->trigger();
    EXPECT_TRUE(panel->isCollapsed());
    main->action("actFormList")->trigger();
    EXPECT_FALSE(panel->isCollapsed());

    // The line edit is parented to the main window and focused so that the insert command has a
    // target.
    auto *edit = new QLineEdit(main.get());
    edit->show();
    edit->setFocus();
    QApplication::setActiveWindow(main.get());
    QApplication::processEvents();
    // Some offscreen platforms give no focus, so the test is skipped rather than failed.
    if (QApplication::focusWidget() != edit)
        GTEST_SKIP() << "offscreen platform gave no focus";
    main->action("actInsertDate")->trigger();
    // The date is inserted in year-month-day form from the fixed clock.
    EXPECT_EQ(edit->text(), "2026-12-11");
}

TEST_F(MainWindow, AHiddenResourceCannotBeOpenedByAnyRoute)
{
    main->show();
    ASSERT_TRUE(openAs("guest", "guest"));
    // The guest is level 2, and the shown titles hold only what the tree showed this user.
    EXPECT_EQ(f.ctx->user.level, 2);
    EXPECT_FALSE(f.ctx->shownResourceTitles.contains("学校网站"));
    EXPECT_TRUE(f.ctx->shownResourceTitles.contains("学生档案"));
    const int id = Query::scalar(f.db, "SELECT id FROM usys_system WHERE AppTitle = '学校网站'").toInt();
    // The same refusal must come by title, by id and for a module the tree never showed.
    main->shell().openByTitle("学校网站");
    EXPECT_EQ(f.prompter.lastText(), "您没有权利使用本模块或打开发生错误,请与管理员联系！");
    f.prompter.clear();
    main->shell().openResource(id, "学校网站", 3);
    EXPECT_EQ(f.prompter.lastText(), "您没有权利使用本模块或打开发生错误,请与管理员联系！");
    f.prompter.clear();
    main->shell().openByTitle("考试成绩");
    EXPECT_EQ(f.prompter.lastText(), "您没有权利使用本模块或打开发生错误,请与管理员联系！")
        << "a module the tree did not show";
}

TEST_F(MainWindow, BuiltInTitlesWithoutTheirWindowSaySo)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    // For admin, a title with no window of its own gives the not-available message rather than the
    // rights message.
    main->shell().openByTitle("考试成绩");
    EXPECT_EQ(f.prompter.lastText(), "模块“考试成绩”在本资源库中不可用。");
    const int id = Query::scalar(f.db, "SELECT id FROM usys_system WHERE AppTitle = '学生档案'").toInt();
    main->shell().openResource(id, "学生档案", 3);
    // Opening a resource logs one 进入 row under its name.
    EXPECT_EQ(count("SELECT count(*) FROM usys_log WHERE 类型 = '进入' AND 应用名称 = '学生档案'"), 1);
}

TEST_F(MainWindow, ReloginLogsAndCountsTheLogins)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    // Relogin adds a second log row of each kind and raises the count to 2, yet leaves one online
    // row for the user.
    ASSERT_TRUE(main->shell().relogin());
    EXPECT_EQ(count("SELECT count(*) FROM usys_log WHERE 类型 = '重新登录'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM usys_log WHERE 类型 = '进入' AND (应用名称 IS NULL OR 应用名称 = '')"), 2);
    EXPECT_EQ(count("SELECT 登录次数 FROM usys_online WHERE 用户 = 'admin'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM usys_online WHERE 用户 = 'admin' AND 在线情况 = :HostOn", {{":HostOn", true}}), 1);
}

TEST_F(MainWindow, TheNameInTheSettingsIsNoLoginToEnd)
{
    // The same user runs the program on this computer already.
    f.db.openSqliteFile(f.libraryPath());
    // An online row for the same user and computer from another session is stored before the
    // window is built.
    Query::run(f.db, "INSERT INTO usys_online (用户, 在线情况, 登录时间, 登录次数, 计算机名称, 最后一次在线时间, 会话编号) "
                     "VALUES ('admin', :HostOn, '2026-12-11 09:29:00', 1, 'office-pc', '2026-12-11 09:29:50', 'other')",
               {{":HostOn", true}});
    f.db.close();
    // The settings name the same user as the last login.
    ASSERT_TRUE(f.ini->setValue("Login", "UserName", "admin"));
    TfrmMain::Options o;
    o.autoStart = false;
    main = std::make_unique<TfrmMain>(*f.ctx, o);
    ASSERT_TRUE(openAs("admin", "admin"));
    // The other session's row is left as it was, so the user ends up with two online rows.
    EXPECT_EQ(count("SELECT count(*) FROM usys_online WHERE 会话编号 = 'other' AND 在线情况 = :HostOn "
                    "AND 最后一次在线时间 = '2026-12-11 09:29:50'",
                    {{":HostOn", true}}),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM usys_online WHERE 用户 = 'admin' AND 在线情况 = :HostOn", {{":HostOn", true}}), 2);
}

TEST_F(MainWindow, MessageCheckRunsWhileLoggedInAndLeavingMarksOffline)
{
    // The message timer runs only while a user is logged in.
    EXPECT_FALSE(main->messageTimer()->isActive());
    ASSERT_TRUE(openAs("admin", "admin"));
    EXPECT_TRUE(main->messageTimer()->isActive());
    Query::run(f.db, "INSERT INTO usys_inform1 (ID, UserName, AlreadyRead) VALUES (1, 'ADMIN', :HostNo)", {{":HostNo", false}});
    main->checkMessages();
    EXPECT_EQ(main->statusText(1), "您有新的消息，请查看!");
    // The interval comes from Message/Time in seconds: the default 5 gives 5000 ms.
    EXPECT_EQ(main->messageTimer()->interval(), 5000) << "Message/Time seconds after the first tick";

    // The ticks keep this session seen in the online list, the check switched off too.
    auto lastSeen = [&] {
        return Query::scalar(f.db, "SELECT 最后一次在线时间 FROM usys_online WHERE 用户 = 'admin'").toString();
    };
    // A time of 0 turns the message check off.
    ASSERT_TRUE(f.ini->setValue("Message", "Time", "0"));
    // The clock moves 45 seconds so that the tick's update of the last-seen time can be seen.
    f.clock.advanceSeconds(45);
    main->checkMessages();
    EXPECT_TRUE(main->messageTimer()->isActive());
    EXPECT_EQ(main->messageTimer()->interval(), 60000) << "no message check, but a tick every minute";
    EXPECT_EQ(lastSeen(), "2026-12-11 09:30:45");

    // Destroying the window with the library still open must also mark the user offline.
    main.reset(); // the program ends with the library open
    EXPECT_EQ(count("SELECT count(*) FROM usys_online WHERE 用户 = 'admin' AND 在线情况 = :HostOff", {{":HostOff", false}}), 1);
}
