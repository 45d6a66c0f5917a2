/*
 * Checks leaving an open library. After closing, the caption goes back to the built-in default
 * rather than the title set in the settings. Both connect commands first ask whether to close the
 * project. A No, or an edit kept in an open grid, leaves the library and its window in place. Each
 * test answers the prompts in order through the scripted prompter.
 */
#include "MainWindowFixture.h"

#include "catalog/Catalog.h"
#include "catalog/ResourceTree.h"
#include "grid/ui/TfrmDBGrid.h"
#include "platform/IniFile.h"

#include <QMdiArea>
#include <QMdiSubWindow>

using namespace vek;

namespace {

// Leaving the open library: for nothing ("关闭") or for another source.
class LibrarySwitch : public test::MainWindowTest {};

} // namespace

TEST_F(LibrarySwitch, AfterClosingTheCaptionIsTheFixedDefaultTitle)
{
    f.ini->setValue("vek2000", "AppTitle", QStringLiteral("本校平台"));
    // A new window is built after AppTitle is written, so the setting is read when the window is
    // made.
    main = makeMain();
    EXPECT_EQ(main->windowTitle(), "本校平台");
    ASSERT_TRUE(openAs("admin", "admin"));
    f.prompter.answerNext(Prompter::Answer::Yes);
    main->action("actCloseLibrary")->trigger();
    ASSERT_FALSE(f.db.isOpen());
    // The settings title is not restored on closing; the default title is shown.
    EXPECT_EQ(main->windowTitle(), DefaultAppTitle());
}

TEST_F(LibrarySwitch, ConnectingAnotherSourceAsksToCloseTheProject)
{
    ASSERT_TRUE(openAs("admin", "admin"));
    for (const char *name : {"actConnectDatabase", "actNetworkApp"}) {
        // No to the close question must leave the connection open for each command.
        f.prompter.answerNext(Prompter::Answer::No);
        main->action(name)->trigger();
        EXPECT_EQ(f.prompter.lastText(), "确认要关闭当前项目吗?") << name;
        EXPECT_TRUE(f.db.isOpen()) << name;
    }
}

TEST_F(LibrarySwitch, AWindowKeepingItsEditStopsTheSwitch)
{
    main->show();
    ASSERT_TRUE(openAs("admin", "admin"));
    main->shell().openResource(idOf(QStringLiteral("学生档案")), QStringLiteral("学生档案"), Picture::Grid);
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    auto *grid = qobject_cast<TfrmDBGrid *>(main->mdiArea()->subWindowList().first()->widget());
    ASSERT_NE(grid, nullptr);
    // A number another record has: the save is refused, and the user keeps the edit.
    GridViewModel &m = grid->session().model();
    ASSERT_TRUE(grid->setEditMode(true));
    // Row 1 takes the 编号 of row 0.
    ASSERT_TRUE(m.setData(m.index(1, m.columnOf("编号")), grid->session().records().valueAt(0, "编号")));

    for (const char *name : {"actConnectDatabase", "actNetworkApp"}) {
        bool connectionAsked = false;
        // Any modal dialog would mean the switch reached the connection dialog. It is rejected so
        // that trigger returns, and the flag records that it came up.
        test::onModal([&](QDialog *dlg) {
            connectionAsked = true;
            dlg->reject();
        });
        f.prompter.answerNext(Prompter::Answer::Yes); // close the project
        f.prompter.answerNext(Prompter::Answer::No);  // do not give the edit up
        main->action(name)->trigger();
        // Events queued by the trigger are run before the checks.
        QApplication::processEvents();
        EXPECT_FALSE(connectionAsked) << name << ": the switch goes on past the open window";
        EXPECT_TRUE(f.db.isOpen()) << name;
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1) << name;
        // Both scripted answers must be used: the close question and the keep-edit question each
        // came up.
        EXPECT_TRUE(f.prompter.allAnswersUsed()) << name;
    }
}
