/*
 * Runs the program's server start-up against a PostgreSQL database of a test cluster, and skips
 * when no cluster answers. SetUp creates a fresh test database and remembers its connection in the
 * fixture's ini file. It then switches the context to server mode and builds a TfrmMain with
 * sqlServer on, autoStart off and an unattended admin login. Each test adjusts the ini file or the
 * database, calls startServer itself, and reads the prompts, the status bar text and the session
 * state. TearDown drops the window, then the connection, then the database.
 */
#include "app/ShellSession.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ResourceShell.h"
#include "app/ui/TfrmMain.h"
#include "catalog/Catalog.h"
#include "catalog/ServerConnection.h"
#include "platform/Query.h"
#include "support/DemoFixture.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMenuBar>
#include <QTimer>

using namespace vek;

namespace {

// The program started with "sqlserver" on a database of the test cluster.
class ServerStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::serverAvailable())
            GTEST_SKIP() << "*** no PostgreSQL test cluster (run ./test.sh): server-mode test skipped ***";
        target = std::make_unique<test::TestDatabase>(Engine::Postgres);
        // Stores the test database's parameters in the ini file, where start-up reads them.
        ASSERT_TRUE(RememberConnection(*f.ini, test::serverParams(target->serverDatabase()), 0, true));
        f.ctx->sqlServerSwitch = true;
        TfrmMain::Options o;
        o.sqlServer = true;
        o.autoStart = false;
        main = std::make_unique<TfrmMain>(*f.ctx, o);
        // Admin logs in with an empty password once the catalog is reachable.
        main->shell().setUnattendedLogin("admin", "");
    }
    void TearDown() override
    {
        // The window and the shared connection go before the database they point at.
        main.reset();
        f.db.close();
        target.reset();
    }
    // Whatever dialog comes up modally is cancelled.
    static void cancelTheDialog()
    {
        // singleShot with 0 defers the rejection to the event loop, so it runs once the modal
        // dialog's own loop is spinning. If no modal widget is active by then, nothing is
        // rejected.
        QTimer::singleShot(0, [] {
            if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dlg->reject();
        });
    }
    // Uses isHidden rather than isVisible, because the main window is never shown and isVisible is
    // false for any child of a hidden window.
    bool systemMenuShown() { return !main->menus().systemMenuBar()->isHidden(); }
    QString database() const { return target->serverDatabase(); }

    test::DemoFixture f;
    std::unique_ptr<test::TestDatabase> target;
    std::unique_ptr<TfrmMain> main;
};

} // namespace

TEST_F(ServerStartup, AFailedConnectionSaysWhyAndLeavesAWayOn)
{
    // A database name the server does not have forces the connection to fail.
    ASSERT_TRUE(f.ini->setValue("DATABASE", "DATABASENAME", "no_such_library_db"));
    // The password is written as plain text through setValue rather than writeStoredPassword,
    // which the failure text is expected to point out.
    ASSERT_TRUE(f.ini->setValue("DATABASE", "PASSWORD", "secret"));
    cancelTheDialog();
    main->shell().startServer();

    // Exactly one prompt: the failure message, with no further prompt stacked on it.
    ASSERT_EQ(f.prompter.shown().size(), 1);
    const QString text = f.prompter.shown()[0].text;
    EXPECT_TRUE(text.startsWith("连接数据库服务器失败!\n\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("no_such_library_db")) << "the server's reason";
    EXPECT_TRUE(text.contains("PASSWORD 应是密码的存储形式")) << "a password typed in plain text";
    EXPECT_EQ(f.prompter.shown()[0].icon, Prompter::Icon::Error);

    // The dialog was cancelled: no library, but the menu to try again.
    EXPECT_EQ(main->statusText(1), "没有连接数据库服务器。");
    EXPECT_TRUE(systemMenuShown());
    EXPECT_TRUE(main->action("actNetworkApp")->isEnabled());
    EXPECT_FALSE(main->shell().session().libraryOpen());
}

TEST_F(ServerStartup, AnEmptyDatabaseOffersToEstablishTheApplication)
{
    // No declines the offer to create the catalog, so the library stays closed and the system menu
    // remains.
    f.prompter.answerNext(Prompter::Answer::No);
    main->shell().startServer();
    ASSERT_EQ(f.prompter.shown().size(), 1);
    EXPECT_EQ(f.prompter.shown()[0].text,
              QStringLiteral("数据库“%1”中没有资源库系统表。是否建立数据库应用?").arg(database()));
    EXPECT_EQ(main->statusText(1), "没有建立数据库应用。");
    EXPECT_TRUE(systemMenuShown());
    EXPECT_FALSE(main->shell().session().libraryOpen());

    f.prompter.answerNext(Prompter::Answer::Yes);
    // Yes now creates the catalog and completes the unattended admin login.
    main->shell().startServer();
    EXPECT_TRUE(main->shell().session().loggedIn());
    EXPECT_EQ(f.ctx->user.name, "admin");
    EXPECT_EQ(main->statusText(1), "欢迎使用本系统!");
    EXPECT_FALSE(CatalogAbsent(f.db));
}

TEST_F(ServerStartup, ARoleThatMayNotUseTheCatalogIsToldWhichRightsItLacks)
{
    test::ServerRole role;
    // Start-up connects as the test role rather than as the database's owner.
    ASSERT_TRUE(f.ini->setValue("DATABASE", "USERNAME", role.name()));
    // An empty database the role may not create tables in.
    main->shell().startServer();
    ASSERT_EQ(f.prompter.shown().size(), 1);
    // The first prompt names the missing CREATE right.
    EXPECT_TRUE(f.prompter.shown()[0].text.contains("(CREATE)")) << f.prompter.shown()[0].text.toStdString();
    EXPECT_EQ(main->statusText(1), "资源库不能使用。");
    EXPECT_TRUE(systemMenuShown());

    // A catalog the role may not read.
    CreateFullCatalog(target->db());
    main->shell().startServer();
    ASSERT_EQ(f.prompter.shown().size(), 2);
    // The second prompt names the SELECT right the role lacks on usys_system.
    EXPECT_TRUE(f.prompter.shown()[1].text.contains("usys_system (SELECT)")) << f.prompter.shown()[1].text.toStdString();
    // Start-up must not fall back to browsing plain tables when the catalog is present but
    // unreadable.
    EXPECT_FALSE(main->shell().session().browsing()) << "not an empty list of plain tables";
    EXPECT_FALSE(main->shell().session().libraryOpen());
    EXPECT_EQ(main->statusText(1), "资源库不能使用。");
    // The window, the connection and the database are released here, before role goes out of scope
    // at the end of the body. TearDown then finds them already reset.
    main.reset();
    f.db.close();
    target.reset();
}
