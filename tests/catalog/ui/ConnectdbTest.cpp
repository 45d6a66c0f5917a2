/*
 * Drives the TfrmConnectdb login dialog through its child widgets, found by object name. It uses a
 * temporary ini file and a ScriptedPrompter that records what is shown. One test connects to a
 * PostgreSQL test database with establish checked, expects the catalog to be created and the
 * settings saved for the next dialog. Another points at a missing database file and expects an
 * error, no connection, no new file and nothing saved. The third copies a library file into a
 * server database without connecting, then sees a second copy refused. The server tests are
 * skipped when no test cluster is available.
 */
#include "catalog/Catalog.h"
#include "catalog/ui/TfrmConnectdb.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace vek;

TEST(Connectdb, ServerWithEstablishGetsTheCatalogAndIsRemembered)
{
    if (!test::serverAvailable())
        GTEST_SKIP() << "*** no PostgreSQL test cluster (run ./test.sh): server-mode test skipped ***";
    test::TestDatabase target(Engine::Postgres);
    // The target database is closed so that the dialog opens its own connection to it.
    target.db().close();
    QTemporaryDir dir;
    IniFile ini(QDir(dir.path()).filePath("vek2000.Ini"));
    TDModule db;
    ScriptedPrompter prompter;
    TfrmConnectdb dlg(db, ini, prompter, {false, true});
    EXPECT_EQ(dlg.windowTitle(), "用户登录");
    auto *driver = dlg.findChild<QComboBox *>("connectDriver");
    // With these options the driver choice is disabled, so only the server fields can be filled
    // in.
    EXPECT_FALSE(driver->isEnabled()) << "outside browse mode the server is fixed";
    const ServerParams p = test::serverParams(target.serverDatabase());
    // The server box takes host and port together, joined by a colon.
    dlg.findChild<QLineEdit *>("connectServer")->setText(QString("%1:%2").arg(p.host).arg(p.port));
    dlg.findChild<QLineEdit *>("connectDatabase")->setText(p.database);
    dlg.findChild<QLineEdit *>("connectUser")->setText(p.user);
    // With establish checked, a successful connect must also build the catalog in the empty
    // database, including the admin user checked below.
    dlg.findChild<QCheckBox *>("connectEstablish")->setChecked(true);
    ASSERT_TRUE(dlg.tryConnect()) << prompter.lastText().toStdString();
    EXPECT_EQ(db.engine(), Engine::Postgres);
    EXPECT_FALSE(CatalogAbsent(db));
    EXPECT_EQ(Query::scalar(db, "SELECT uid FROM usys_users").toString(), "admin");

    // The ini is read again from its file to prove the settings were written to disk and not only
    // held in memory.
    IniFile reread(ini.path());
    EXPECT_EQ(reread.value("DATABASE", "DATABASENAME"), p.database);
    EXPECT_EQ(reread.value("DATABASE", "ServerId"), "0");
    // The next dialog starts from what was remembered, the password field empty.
    TfrmConnectdb again(db, reread, prompter, {false, true});
    EXPECT_EQ(again.findChild<QLineEdit *>("connectDatabase")->text(), p.database);
    EXPECT_TRUE(again.findChild<QLineEdit *>("connectPassword")->text().isEmpty());
    db.close();
}

TEST(Connectdb, AFailureIsShownAndTheDialogStays)
{
    QTemporaryDir dir;
    IniFile ini(QDir(dir.path()).filePath("vek2000.Ini"));
    TDModule db;
    ScriptedPrompter prompter;
    TfrmConnectdb dlg(db, ini, prompter, {true, false});
    auto *driver = dlg.findChild<QComboBox *>("connectDriver");
    EXPECT_TRUE(driver->isEnabled());
    driver->setCurrentIndex(1); // a database file
    dlg.findChild<QLineEdit *>("connectDatabase")->setText(QDir(dir.path()).filePath("missing.vek"));
    // tryConnect returns false and the dialog stays open, showing exactly one error through the
    // prompter.
    EXPECT_FALSE(dlg.tryConnect());
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].icon, Prompter::Icon::Error);
    EXPECT_FALSE(db.isOpen());
    // A failed connect to a missing file does not create that file as a side effect.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("missing.vek")));
    EXPECT_FALSE(ini.contains("DATABASE", "DATABASENAME")) << "only what succeeded is remembered";
}

TEST(Connectdb, CopyToServerPutsALibraryFileIntoTheDatabaseNamed)
{
    if (!test::serverAvailable())
        GTEST_SKIP() << "*** no PostgreSQL test cluster (run ./test.sh): server-mode test skipped ***";
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("lib.vek");
    {
        TDModule lib;
        lib.createSqliteFile(file);
        CreateFullCatalog(lib);
        // A fractional value and a NULL check that the copied data keeps its values.
        Query::run(lib, "CREATE TABLE 成绩 (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 varchar(10), 分数 numeric(5,1))");
        Query::run(lib, "INSERT INTO 成绩 (姓名, 分数) VALUES ('甲', 90.5), ('乙', NULL)");
    }
    test::TestDatabase target(Engine::Postgres);
    IniFile ini(QDir(dir.path()).filePath("vek2000.Ini"));
    TDModule db;
    ScriptedPrompter prompter;
    TfrmConnectdb::Options options{false, true};
    // chooseLibrary replaces the interactive file choice, so clicking the button copies this file.
    options.chooseLibrary = [&] { return file; };
    TfrmConnectdb dlg(db, ini, prompter, options);
    const ServerParams p = test::serverParams(target.serverDatabase());
    dlg.findChild<QLineEdit *>("connectServer")->setText(QString("%1:%2").arg(p.host).arg(p.port));
    dlg.findChild<QLineEdit *>("connectDatabase")->setText(p.database);
    dlg.findChild<QLineEdit *>("connectUser")->setText(p.user);
    auto *copy = dlg.findChild<QPushButton *>("connectCopyToServer");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "复制到服务器…");
    copy->click();
    EXPECT_TRUE(prompter.lastText().startsWith("资源库复制完成")) << prompter.lastText().toStdString();
    EXPECT_EQ(Query::scalar(target.db(), "SELECT 分数 FROM 成绩 WHERE 姓名 = '甲'").toString(), "90.5");
    EXPECT_EQ(Query::scalar(target.db(), "SELECT uid FROM usys_users").toString(), "admin");
    // Copying writes into the named database but leaves the dialog's own connection closed.
    EXPECT_FALSE(db.isOpen()) << "copying connects nothing";

    // A second copy finds the tables there and leaves them.
    prompter.clear();
    // A second copy finds the tables already present, returns false and leaves the two rows as
    // they were.
    EXPECT_FALSE(dlg.copyToServer());
    EXPECT_TRUE(prompter.lastText().contains("目标数据库已有数据表")) << prompter.lastText().toStdString();
    EXPECT_EQ(Query::scalar(target.db(), "SELECT count(*) FROM 成绩").toInt(), 2);
}
