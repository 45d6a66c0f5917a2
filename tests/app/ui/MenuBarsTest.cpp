/*
 * Checks which menu bar the main window shows in each state of the shell, and how the tool bar's
 * choices are kept. The tests drive the fixture's window by triggering its actions and by logging
 * in, either with openAs or through the login dialog. After each step they check whether the
 * system menu bar or the resource menu bar is visible to the window. expectWayToALibrary is the
 * shared check for every state without a library. The tool-bar test closes and rebuilds the window
 * to see its settings read back from the ini file.
 */
#include "MainWindowFixture.h"

#include "app/ui/MainBars.h"
#include "app/ui/MainMenus.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

using namespace vek;

namespace {

// The menus and tool bars of the main window: whatever the shell's state, a menu shows
// and offers a way on.
class MenuBars : public test::MainWindowTest {
protected:
    QMenuBar *systemBar() { return main->menus().systemMenuBar(); }
    QMenuBar *resourceBar() { return main->bars().resourceMenuBar(); }
    // A null widget counts as hidden. isVisibleTo asks about visibility relative to the main
    // window, so the check does not depend on the window being on screen.
    bool shown(QWidget *w) { return w && w->isVisibleTo(main.get()); }

    // The system menu bar shows, alone, and offers what leads to a library.
    void expectWayToALibrary(const char *state)
    {
        // Failures below are labelled with the state, because one test calls this helper from
        // several points.
        SCOPED_TRACE(state);
        EXPECT_TRUE(shown(systemBar()));
        EXPECT_FALSE(shown(resourceBar()));
        for (const char *name : {"actOpen", "actNewLibrary", "actConnectDatabase", "actExit"}) {
            QAction *a = test::findInMenus(systemBar(), QString::fromLatin1(name));
            // ASSERT ends the helper on a missing action, so a null action is never dereferenced
            // on the next line.
            ASSERT_NE(a, nullptr) << name;
            EXPECT_TRUE(a->isVisible() && a->isEnabled()) << name;
        }
    }

    // Logs in through the login dialog itself, as a user does.
    void loginThroughTheDialog(const QString &user)
    {
        // The handler is set before the dialog opens, because the modal login dialog blocks
        // openLibraryFile until it closes. The password typed is the user name, as in the
        // admin/admin pair that openAs uses.
        test::onModal([user](QDialog *dlg) {
            auto *list = dlg->findChild<QComboBox *>("userList");
            list->setCurrentIndex(list->findText(user));
            dlg->findChild<QLineEdit *>("password")->setText(user);
            dlg->findChild<QPushButton *>("okButton")->click();
        });
        // On failure, the prompter's texts are printed, joined by " | ", to show why the library
        // did not open.
        ASSERT_TRUE(main->shell().openLibraryFile(f.libraryPath())) << f.prompter.texts().join(" | ").toStdString();
    }
};

} // namespace

TEST_F(MenuBars, OneMenuShowsInEveryStateOfTheShell)
{
    main->show();
    expectWayToALibrary("no library");

    ASSERT_TRUE(openAs("admin", "admin"));
    EXPECT_TRUE(shown(systemBar())) << "after login";
    EXPECT_FALSE(shown(resourceBar()));
    for (const char *name : {"actSysSet", "actOpen", "actCloseLibrary", "actPrint", "actAbout", "actMenuManage"})
        EXPECT_NE(test::findInMenus(systemBar(), QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(enabled("actSysSet"));
    EXPECT_TRUE(enabled("actCloseLibrary"));

    // "菜单管理" switches to the resource menu and back.
    main->action("actMenuManage")->trigger();
    // actMenuManage toggles between the bars: the first trigger shows the resource bar, which must
    // carry at least three actions, and the second trigger brings the system bar back.
    EXPECT_TRUE(shown(resourceBar()));
    EXPECT_FALSE(shown(systemBar()));
    EXPECT_GE(resourceBar()->actions().size(), 3);
    main->action("actMenuManage")->trigger();
    EXPECT_TRUE(shown(systemBar()));
    EXPECT_FALSE(shown(resourceBar()));

    // Closed while the resource menu was attached.
    main->action("actMenuManage")->trigger();
    // Closing asks for confirmation, and the queued Yes answers it; the resource bar must not
    // outlive the library it belonged to.
    f.prompter.answerNext(Prompter::Answer::Yes);
    main->action("actCloseLibrary")->trigger();
    ASSERT_FALSE(f.db.isOpen());
    expectWayToALibrary("after 关闭");
    // Toggling 菜单管理 without a library must not bring up the resource bar.
    main->action("actMenuManage")->trigger();
    expectWayToALibrary("菜单管理 without a library");

    EXPECT_FALSE(openAs("admin", "wrong"));
    expectWayToALibrary("failed login");
}

TEST_F(MenuBars, ACancelledReloginLeavesTheSystemMenuBar)
{
    main->show();
    loginThroughTheDialog("admin");
    EXPECT_EQ(f.ctx->user.name, "admin");
    main->action("actMenuManage")->trigger();
    ASSERT_TRUE(shown(resourceBar()));

    // Armed before actRelogin, because the relogin dialog is modal and the trigger blocks until
    // Cancel closes it.
    test::onModal([](QDialog *dlg) { dlg->findChild<QPushButton *>("cancelButton")->click(); });
    main->action("actRelogin")->trigger();
    EXPECT_FALSE(f.db.isOpen()) << "a cancelled login leaves no library open";
    expectWayToALibrary("login cancelled");
}

TEST_F(MenuBars, TheToolBarShowsByDefaultAndKeepsItsStateAndEdge)
{
    main->show();
    QToolBar *bar = main->menus().toolBar();
    EXPECT_TRUE(shown(bar)) << "without a library";
    ASSERT_TRUE(openAs("admin", "admin"));
    EXPECT_TRUE(shown(bar)) << "after login";
    // With no saved choice, the tool bar sits on the top edge, and actShowToolBar stays hidden
    // while the bar is shown.
    EXPECT_EQ(main->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_TRUE(bar->actions().contains(main->action("actMenuManage"))) << "菜单管理 on the tool bar too";
    EXPECT_FALSE(main->action("actShowToolBar")->isVisible());

    // Docking left and then hiding the bar writes both choices to the ToolBar section of the ini
    // file at once, as "0" and "Left".
    main->action("actDockLeft")->trigger();
    main->action("actHideToolBar")->trigger();
    EXPECT_FALSE(shown(bar));
    EXPECT_TRUE(main->action("actShowToolBar")->isVisible());
    EXPECT_EQ(f.ini->value("ToolBar", "Visible"), "0");
    EXPECT_EQ(f.ini->value("ToolBar", "Dock"), "Left");

    // The next start takes both.
    f.prompter.answerNext(Prompter::Answer::Yes);
    // The close asks for confirmation, which the queued Yes answers; makeMain then builds a new
    // window over the same fixture, which reads those values back.
    ASSERT_TRUE(main->close());
    main = makeMain();
    main->show();
    bar = main->menus().toolBar();
    EXPECT_FALSE(shown(bar));
    EXPECT_EQ(main->toolBarArea(bar), Qt::LeftToolBarArea);
    main->action("actShowToolBar")->trigger();
    EXPECT_TRUE(shown(bar));
    // Showing the bar again writes "1" straight away.
    EXPECT_EQ(f.ini->value("ToolBar", "Visible"), "1");
}
