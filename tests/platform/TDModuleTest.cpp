/*
 * Tests for TDModule, the database connection. Without a database they cover opening and creating
 * SQLite files and splitting server names. On both engines they cover case-insensitive schema
 * lookup and nested Transaction scopes. They also cover actions queued by runAfterCommit, reuse of
 * one named parameter with returning, and the refusal of several statements or of a NUL.
 */
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vek;
using vek::test::EngineTest;

// Opening a path that does not exist throws, creates no file, and leaves the connection closed.
TEST(TDModule, OpeningAMissingFileCreatesNothing)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("none.vek");
    TDModule db;
    EXPECT_THROW(db.openSqliteFile(path), DbError);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(db.isOpen());
}

// 4096 bytes of 'x' are no database, so opening throws and the connection stays closed.
TEST(TDModule, OpeningAFileThatIsNoDatabaseFails)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("text.vek");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    TDModule db;
    EXPECT_THROW(db.openSqliteFile(path), DbError);
    EXPECT_FALSE(db.isOpen());
}

// createSqliteFile throws on an existing path and leaves the file's bytes as they were.
TEST(TDModule, CreateRefusesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("a.vek");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    TDModule db;
    EXPECT_THROW(db.createSqliteFile(path), DbError);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
}

// A name without a port gets 5432, and host:port is split. An empty name means localhost. A port
// that is not a number leaves the whole text as the host.
TEST(TDModule, ServerParamsFromServerName)
{
    const struct {
        const char *text, *host;
        int port;
    } cases[] = {{"db.school", "db.school", 5432}, {"10.0.0.5:6543", "10.0.0.5", 6543}, {"", "localhost", 5432},
                 {"host:notaport", "host:notaport", 5432}};
    for (const auto &c : cases) {
        const ServerParams p = ServerParams::fromServerName(c.text);
        EXPECT_EQ(p.host, c.host) << c.text;
        EXPECT_EQ(p.port, c.port) << c.text;
    }
}

class TDModuleOnEngine : public EngineTest {};

TEST_P(TDModuleOnEngine, SchemaMatchesTableNamesIgnoringCaseAndReportsColumnKinds)
{
    const SqlDialect &d = db().dialect();
    Query::run(db(), "CREATE TABLE " + d.quoteIdent("Class_List") + " (id " + d.identityPrimaryKey()
                         + ", name varchar(30) NOT NULL, born " + d.dateType() + ", seen " + d.dateTimeType()
                         + ", score " + d.floatType() + ", flag " + d.bitType() + ", memo " + d.textType() + ")");
    // The lookup ignores case, and "class" is only a prefix of the table name, so it does not
    // match.
    EXPECT_TRUE(db().tableExists("class_list"));
    EXPECT_TRUE(db().tableExists("CLASS_LIST"));
    EXPECT_FALSE(db().tableExists("class"));
    EXPECT_TRUE(db().tableNames().contains("class_list", Qt::CaseInsensitive));

    const ColumnList cols = db().columns("CLASS_list");
    ASSERT_EQ(cols.size(), 7);
    using K = ColumnInfo::Kind;
    // The server's text is its ordinary string type; SQLite's is the library file's memo.
    const K kinds[] = {K::Integer, K::Text, K::Date, K::DateTime, K::Float, K::Boolean,
                       GetParam() == Engine::Postgres ? K::Text : K::Memo};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(cols[i].kind, kinds[i]) << cols[i].name.toStdString() << " " << cols[i].declaredType.toStdString();
    // identityPrimaryKey reports as primary key and auto-increment; varchar(30) reports size 30
    // and NOT NULL reports notNull.
    EXPECT_TRUE(cols[0].primaryKey);
    EXPECT_TRUE(cols[0].autoIncrement);
    EXPECT_EQ(cols[1].size, 30);
    EXPECT_TRUE(cols[1].notNull);
    EXPECT_FALSE(cols[2].primaryKey);
    EXPECT_THROW(db().columns("nosuch"), DbError);
}

TEST_P(TDModuleOnEngine, TransactionsAreAllOrNothing)
{
    Query::run(db(), "CREATE TABLE t (v integer)");
    // The failing insert throws before commit, so leaving the scope rolls back the first insert as
    // well.
    try {
        Transaction tx(db());
        Query::run(db(), "INSERT INTO t VALUES (1)");
        Query::run(db(), "INSERT INTO nosuch VALUES (2)");
        tx.commit();
        FAIL() << "the second insert should fail";
    } catch (const DbError &) {
    }
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM t").toInt(), 0);

    // An inner scope that fails dooms the outer one: its commit rolls everything back.
    {
        Transaction outer(db());
        Query::run(db(), "INSERT INTO t VALUES (1)");
        {
            Transaction inner(db());
            Query::run(db(), "INSERT INTO t VALUES (2)");
        }
        // The inner scope ended without a commit, so the outer commit throws and rolls back the
        // insert of 1.
        EXPECT_THROW(outer.commit(), DbError);
    }
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM t").toInt(), 0);

    {
        Transaction tx(db());
        Query::run(db(), "INSERT INTO t VALUES (3)");
        tx.commit();
    }
    // Reopening shows that the committed 3 was kept.
    testDb().reopen();
    EXPECT_EQ(Query::scalar(db(), "SELECT sum(v) FROM t").toInt(), 3);
}

TEST_P(TDModuleOnEngine, ActionsAfterCommitWaitForTheOutermostCommitAndDieWithARollback)
{
    Query::run(db(), "CREATE TABLE t (v integer)");
    // A second connection sees only committed rows.
    TDModule other;
    if (GetParam() == Engine::Sqlite)
        other.openSqliteFile(testDb().file());
    else
        other.openServer(vek::test::serverParams(testDb().serverDatabase()));
    QStringList ran;
    auto note = [&](const QString &what) {
        return [&ran, &other, what] { ran << what + "@" + Query::scalar(other, "SELECT count(*) FROM t").toString(); };
    };

    // With no transaction open the action runs at once, and the other connection sees 0 rows.
    db().runAfterCommit(note("alone"));
    EXPECT_EQ(ran, QStringList{"alone@0"}) << "no transaction: at once";
    ran.clear();

    {
        Transaction outer(db());
        {
            Transaction inner(db());
            Query::run(db(), "INSERT INTO t VALUES (1)");
            db().runAfterCommit(note("first"));
            inner.commit();
        }
        EXPECT_TRUE(ran.isEmpty()) << "an inner commit commits nothing";
        db().runAfterCommit(note("second"));
        outer.commit();
    }
    // Both actions run after the outermost commit, in the order they were queued, and each sees
    // the single committed row.
    EXPECT_EQ(ran, (QStringList{"first@1", "second@1"}));
    ran.clear();

    // Dropped by a rollback, by an inner rollback that dooms the outer commit, and by a
    // close: none of them turns up at the next commit.
    int next = 1;
    auto commitNext = [&] {
        Transaction tx(db());
        Query::run(db(), "INSERT INTO t VALUES (:HostV)", {{":HostV", ++next}});
        tx.commit();
    };
    {
        Transaction tx(db());
        db().runAfterCommit(note("rolled back"));
    }
    commitNext();
    {
        Transaction outer(db());
        db().runAfterCommit(note("doomed"));
        {
            Transaction inner(db());
        }
        EXPECT_THROW(outer.commit(), DbError);
    }
    commitNext();
    // begin is called without a Transaction; the reopen ends it uncommitted, and the queued action
    // goes with it.
    db().begin();
    db().runAfterCommit(note("closed"));
    testDb().reopen();
    commitNext();
    EXPECT_TRUE(ran.isEmpty()) << ran.join(", ").toStdString();

    // One that throws: the data stays committed, the others still run, the error is passed on.
    {
        Transaction tx(db());
        Query::run(db(), "INSERT INTO t VALUES (0)");
        // The first action throws, yet the second still runs. commit then rethrows, and the depth
        // returns to 0.
        db().runAfterCommit([] { throw DbError("shown too late"); });
        db().runAfterCommit(note("after the failure"));
        EXPECT_THROW(tx.commit(), DbError);
    }
    EXPECT_EQ(ran, QStringList{"after the failure@5"});
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_P(TDModuleOnEngine, RepeatedNamedParameterAndReturning)
{
    const SqlDialect &d = db().dialect();
    Query::run(db(), "CREATE TABLE t (id " + d.identityPrimaryKey() + ", a varchar(10), b varchar(10))");
    // The repeated :HostV fills both columns with "x"; returning yields the generated ids 1 and 2.
    const QVariant id1 = Query::scalar(db(), "INSERT INTO t (a, b) VALUES (:HostV, :HostV)" + d.returning("id"),
                                       {{":HostV", "x"}});
    const QVariant id2 = Query::scalar(db(), "INSERT INTO t (a, b) VALUES (:HostV, :HostW)" + d.returning("id"),
                                       {{":HostV", "y"}, {":HostW", "z"}});
    EXPECT_EQ(id1.toInt(), 1);
    EXPECT_EQ(id2.toInt(), 2);
    EXPECT_EQ(Query::scalar(db(), "SELECT b FROM t WHERE id = 1").toString(), "x");
}



TEST_P(TDModuleOnEngine, OneStatementATime)
{
    Query::run(db(), "CREATE TABLE t (v varchar(20))");
    Query::run(db(), "INSERT INTO t VALUES ('a;b')"); // a ';' inside a literal is text
    // Several statements are refused, with or without binds, and the table survives; a ';' inside
    // a literal or at the very end is allowed.
    EXPECT_THROW(Query::run(db(), "DELETE FROM t; DROP TABLE t"), DbError);
    EXPECT_THROW(Query::scalar(db(), "SELECT v FROM t WHERE v = :HostV; DELETE FROM t", {{":HostV", "x"}}), DbError);
    EXPECT_EQ(Query::scalar(db(), "SELECT v FROM t;").toString(), "a;b") << "a final ';' is dropped";
    EXPECT_TRUE(db().tableExists("t"));
}

TEST_P(TDModuleOnEngine, UnknownQuotedNamesAndNulsAreRefused)
{
    Query::run(db(), "CREATE TABLE t (v varchar(20))");
    Query::run(db(), "INSERT INTO t VALUES ('a')");
    // Not a text constant on either engine: a name the table lacks is an error.
    EXPECT_THROW(Query::scalar(db(), "SELECT count(*) FROM t WHERE \"nosuch\" = 'x'"), DbError);
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // On the server a NUL in a bound text throws with a fixed message, and no row is added; the
    // SQLite run checks only the quoted name.
    if (GetParam() == Engine::Postgres) {
        try {
            Query::run(db(), "INSERT INTO t VALUES (:HostV)", {{":HostV", withNul}});
            ADD_FAILURE() << "a NUL reached the server";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), "文本中不能含有空字符。");
        }
        EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM t").toInt(), 1);
    }
}
VEK_BOTH_ENGINES(TDModuleOnEngine);
