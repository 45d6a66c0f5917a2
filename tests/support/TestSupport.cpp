/*
 * Provides the per-test databases and server helpers that the engine-parameterised tests use. The
 * server is configured through VEK_PG_* environment variables and counts as available only when a
 * port is set. Administrative statements run on the postgres database over a fresh connection each
 * time. TestDatabase gives each test either a SQLite file in its own temporary folder or a server
 * database named from the process id and a shared counter, dropped on destruction. ServerRole
 * makes a login role the same way, and EngineTest::SetUp skips server runs without a cluster and
 * otherwise creates the TestDatabase.
 */
#include "TestSupport.h"

#include "platform/DbError.h"
#include "platform/Query.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace vek::test {

namespace {

// Shared by databases and roles, so their names never repeat within a process.
QAtomicInt g_dbCounter;

// CREATE and DROP DATABASE run only as a plain query, never as a prepared statement.
void adminExec(const QString &sql)
{
    TDModule admin;
    admin.openServer(serverParams(QStringLiteral("postgres")));
    QSqlQuery q(admin.database());
    if (!q.exec(sql))
        throw DbError::fromSql(q.lastError(), sql);
}

} // namespace

bool serverAvailable()
{
    // Only the port decides availability, because host and user have defaults.
    return !qEnvironmentVariable("VEK_PG_PORT").isEmpty();
}

ServerParams serverParams(const QString &database)
{
    ServerParams p;
    p.host = qEnvironmentVariable("VEK_PG_HOST", "127.0.0.1");
    p.port = qEnvironmentVariableIntValue("VEK_PG_PORT");
    p.user = qEnvironmentVariable("VEK_PG_USER", "postgres");
    p.database = database;
    return p;
}

TestDatabase::TestDatabase(Engine engine) : m_engine(engine)
{
    if (engine == Engine::Sqlite) {
        m_file = QDir(m_dir.path()).filePath(QStringLiteral("test.vek"));
        m_db.createSqliteFile(m_file);
    } else {
        // Example: process 4242 makes vek_t_4242_0, then vek_t_4242_1.
        m_serverDb = QStringLiteral("vek_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(g_dbCounter.fetchAndAddRelaxed(1));
        // Clears a database left by an earlier program with the same process id.
        adminExec("DROP DATABASE IF EXISTS " + m_serverDb);
        adminExec("CREATE DATABASE " + m_serverDb + " ENCODING 'UTF8' TEMPLATE template0");
        m_db.openServer(serverParams(m_serverDb));
    }
}

TestDatabase::~TestDatabase()
{
    // Closed before the drop. FORCE also ends any other sessions still on the database, and
    // failures are ignored so the destructor never throws.
    m_db.close();
    if (!m_serverDb.isEmpty()) {
        try {
            adminExec("DROP DATABASE IF EXISTS " + m_serverDb + " WITH (FORCE)");
        } catch (const DbError &) {
        }
    }
}

void TestDatabase::reopen()
{
    // Reconnects to the same file or server database that the constructor made.
    if (m_engine == Engine::Sqlite)
        m_db.openSqliteFile(m_file);
    else
        m_db.openServer(serverParams(m_serverDb));
}

ServerRole::ServerRole()
    : m_name(QStringLiteral("vek_role_%1_%2").arg(QCoreApplication::applicationPid()).arg(g_dbCounter.fetchAndAddRelaxed(1)))
{
    // Roles are cluster-wide, so a leftover of the same name is dropped first.
    adminExec("DROP ROLE IF EXISTS " + m_name);
    adminExec("CREATE ROLE " + m_name + " LOGIN");
}

ServerRole::~ServerRole()
{
    try {
        adminExec("DROP ROLE IF EXISTS " + m_name);
    } catch (const DbError &) {
    }
}

ServerParams ServerRole::params(const QString &database) const
{
    ServerParams p = serverParams(database);
    // Uses the same server and database, logging in as this role.
    p.user = m_name;
    return p;
}

void EngineTest::SetUp()
{
    // Skips only PostgreSQL runs, so SQLite always gets a database. GTEST_SKIP returns before the
    // database is made.
    if (GetParam() == Engine::Postgres && !serverAvailable())
        GTEST_SKIP() << "*** no PostgreSQL test cluster (run ./test.sh): server-mode test skipped ***";
    m_test = std::make_unique<TestDatabase>(GetParam());
}

std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    // Names the parameter instances Sqlite and Postgres in the test names.
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

} // namespace vek::test
