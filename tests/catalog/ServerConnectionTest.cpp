/*
 * Checks how start-up reads server parameters from the ini file, connects, establishes the catalog
 * and reports failures, and how catalog access is judged for a role. StartupServerParams reads the
 * DATABASE section and falls back to defaults. The ServerTest fixture skips without a PostgreSQL
 * cluster. Otherwise it creates a database and remembers its parameters in a fresh ini file, so
 * ConnectServerAtStartup reaches it. InspectCatalogAccess is checked both as the owner and as a
 * role without grants, through its state, its create and table flags, and its per-table list of
 * missing rights.
 */
#include "catalog/Catalog.h"
#include "catalog/CatalogAccess.h"
#include "catalog/ServerConnection.h"
#include "platform/IniFile.h"
#include "platform/Query.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

using namespace vek;

TEST(ServerConnection, StartupParametersAndTheirDefaults)
{
    QTemporaryDir dir;
    IniFile ini(QDir(dir.path()).filePath("vek2000.Ini"));
    ServerParams p = StartupServerParams(ini);
    // These defaults come back when the ini file has none of the keys.
    EXPECT_EQ(p.host, "localhost");
    EXPECT_EQ(p.user, "sa");
    EXPECT_EQ(p.password, "908172");
    EXPECT_EQ(p.database, "yey");

    // The section and key are written in lower case yet still read back, and "host:port" is split
    // into host and port.
    ASSERT_TRUE(ini.setValue("database", "servername", "db.school:6543"));
    ASSERT_TRUE(ini.setValue("DATABASE", "USERNAME", "office"));
    // The password is written in its stored form, and reading it back gives the plain value.
    ASSERT_TRUE(ini.writeStoredPassword("DATABASE", "PASSWORD", "s3cret"));
    ASSERT_TRUE(ini.setValue("DATABASE", "DATABASENAME", "school"));
    // A fresh IniFile over the same path shows that the values reached the file, not only memory.
    IniFile reread(ini.path());
    p = StartupServerParams(reread);
    EXPECT_EQ(p.host, "db.school");
    EXPECT_EQ(p.port, 6543);
    EXPECT_EQ(p.user, "office");
    EXPECT_EQ(p.password, "s3cret");
    EXPECT_EQ(p.database, "school");
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::serverAvailable())
            GTEST_SKIP() << "*** no PostgreSQL test cluster (run ./test.sh): server-mode test skipped ***";
        m_db = std::make_unique<test::TestDatabase>(Engine::Postgres);
        m_ini = std::make_unique<IniFile>(QDir(m_dir.path()).filePath("vek2000.Ini"));
        const ServerParams p = test::serverParams(m_db->serverDatabase());
        // Keys match without regard to case: what the dialog remembers, start-up reads.
        ASSERT_TRUE(RememberConnection(*m_ini, p, 0, true));
    }
    QTemporaryDir m_dir;
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<IniFile> m_ini;
};

TEST_F(ServerTest, StartupConnectsAndEstablishesTheApplicationOnce)
{
    TDModule db;
    QString error;
    ASSERT_TRUE(ConnectServerAtStartup(db, *m_ini, &error)) << error.toStdString();
    EXPECT_EQ(db.engine(), Engine::Postgres);
    EXPECT_TRUE(CatalogAbsent(db));
    // The first call creates the catalog; the second finds it and adds nothing, so exactly one
    // user row exists.
    EXPECT_EQ(EstablishServerApplication(db), EstablishResult::Created);
    EXPECT_FALSE(CatalogAbsent(db));
    EXPECT_EQ(EstablishServerApplication(db), EstablishResult::AlreadyPresent);
    EXPECT_EQ(Query::scalar(db, "SELECT count(*) FROM usys_users").toInt(), 1);
}

TEST_F(ServerTest, StartupFailureReportsTheServersText)
{
    // A database name the server lacks makes the connection fail with the server's own text.
    m_ini->setValue("DATABASE", "DATABASENAME", "no_such_database_here");
    TDModule db;
    QString error;
    EXPECT_FALSE(ConnectServerAtStartup(db, *m_ini, &error));
    EXPECT_TRUE(error.contains("no_such_database_here")) << error.toStdString();
    EXPECT_FALSE(db.isOpen());
}

TEST(ServerConnection, AFailedStartupSaysWhyAndSpotsAPlainPassword)
{
    QTemporaryDir dir;
    IniFile ini(QDir(dir.path()).filePath("vek2000.Ini"));
    const QString reason = "password authentication failed for user \"office\"";
    // With no password key, the text is just the prefix and the server's reason.
    EXPECT_EQ(StartupFailureText(ini, reason), "连接数据库服务器失败!\n\n" + reason);
    ASSERT_TRUE(ini.writeStoredPassword("DATABASE", "PASSWORD", "s3cret"));
    EXPECT_EQ(StartupFailureText(ini, reason), "连接数据库服务器失败!\n\n" + reason) << "the stored form is no plain text";
    // A plain value under PASSWORD adds the hint that a stored form was expected.
    ASSERT_TRUE(ini.setValue("DATABASE", "PASSWORD", "s3cret"));
    EXPECT_TRUE(StartupFailureText(ini, reason).contains("PASSWORD 应是密码的存储形式"));
}

TEST_F(ServerTest, TheCatalogIsFoundThroughTheEnginesOwnSchema)
{
    const QString database = m_db->serverDatabase();
    TDModule &owner = m_db->db();
    test::ServerRole role;
    TDModule other;
    // Each call opens the role's connection afresh, so every inspection sees the grants given so
    // far.
    auto asRole = [&] {
        other.openServer(role.params(database));
        return InspectCatalogAccess(other);
    };
    using State = CatalogAccess::State;

    // The owner in an empty database finds no catalog and no tables, but may create tables.
    CatalogAccess a = InspectCatalogAccess(owner);
    EXPECT_EQ(a.state, State::Absent);
    EXPECT_TRUE(a.mayCreate);
    EXPECT_FALSE(a.hasTables);
    a = asRole();
    EXPECT_EQ(a.state, State::Absent);
    EXPECT_FALSE(a.mayCreate) << "the public schema takes no tables from other roles";
    EXPECT_EQ(a.problemText(database),
              QStringLiteral("数据库“%1”中没有资源库系统表，数据库用户“%2”也没有在模式“public”中建表的权限(CREATE)，"
                             "不能建立数据库应用。\n\n请数据库管理员授予该权限，或以有权限的用户建立数据库应用。")
                  .arg(database, role.name()));

    // Any user table, even one outside the catalog, sets hasTables.
    Query::run(owner, "CREATE TABLE plain_table (a integer)");
    EXPECT_TRUE(InspectCatalogAccess(owner).hasTables);

    // A catalog the role may not read is no missing catalog.
    CreateFullCatalog(owner);
    EXPECT_EQ(InspectCatalogAccess(owner).state, State::Usable);
    a = asRole();
    EXPECT_EQ(a.state, State::NotPermitted);
    EXPECT_TRUE(CatalogAbsent(other)) << "the information schema hides it";
    // Missing rights are listed per table in the form "table (RIGHT, ...)".
    EXPECT_TRUE(a.missingRights.contains("usys_system (SELECT)"));
    EXPECT_TRUE(a.missingRights.contains("usys_log (SELECT, INSERT)"));
    EXPECT_TRUE(a.missingRights.contains("usys_online (SELECT, INSERT, UPDATE, DELETE)"));
    EXPECT_TRUE(a.problemText(database).contains("usys_users (SELECT)"));

    // After SELECT on every table and INSERT on usys_log, only the write rights on usys_online are
    // still missing.
    Query::run(owner, "GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + role.name());
    Query::run(owner, "GRANT INSERT ON usys_log TO " + role.name());
    a = asRole();
    EXPECT_EQ(a.missingRights, QStringList{"usys_online (INSERT, UPDATE, DELETE)"});
    Query::run(owner, "GRANT INSERT, UPDATE, DELETE ON usys_online TO " + role.name());
    // Once those are granted as well, the role sees the catalog as usable.
    EXPECT_EQ(asRole().state, State::Usable);
    other.close();
    // Granted rights tie the role to the database, which goes first.
    m_db.reset();
}
