#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/ServerStatement.h"
#include "support/TestSupport.h"

#include <QDate>
#include <cmath>
#include <limits>

using namespace vek;
using vek::test::EngineTest;

// EXECUTE's literals read the same whether the server takes backslashes in '...' or not.
TEST(ServerStatementLiteral, TextIsAnEscapeStringWithEveryQuoteAndBackslashDoubled)
{
    EXPECT_EQ(ServerStatement::literal(QString("O'Brien \\' x")), "E'O''Brien \\\\'' x'");
    EXPECT_EQ(ServerStatement::literal(QVariant()), "NULL");
    EXPECT_EQ(ServerStatement::literal(QVariant(QMetaType(QMetaType::QString))), "NULL");
    EXPECT_EQ(ServerStatement::literal(true), "TRUE");
    EXPECT_EQ(ServerStatement::literal(-3), "-3");
    EXPECT_EQ(ServerStatement::literal(-0.1), "(-0.1)");
    EXPECT_EQ(ServerStatement::literal(std::nan("")), "'NaN'");
    EXPECT_EQ(ServerStatement::literal(QDate(2026, 3, 4)), "E'2026-03-04'");
    EXPECT_EQ(ServerStatement::literal(QByteArray("\x01'", 2)), "E'\\\\x0127'::bytea");
}

class ValuesOnEngine : public EngineTest {};

// Values come back as they were bound, on either engine, whatever they hold.
TEST_P(ValuesOnEngine, BoundValuesComeBackUnchanged)
{
    Query::run(db(), "CREATE TABLE v (t varchar(40), n integer, f " + db().dialect().floatType() + ", d "
                         + db().dialect().dateType() + ", b " + db().dialect().bitType() + ")");
    const QString tricky = QStringLiteral("O'Brien \\' ; drop table v; -- 张");
    Query::run(db(), "INSERT INTO v VALUES (:HostT, :HostN, :HostF, :HostD, :HostB)",
               {{":HostT", tricky}, {":HostN", -7}, {":HostF", 0.1}, {":HostD", QDate(2026, 3, 4)}, {":HostB", true}});
    // A name used twice takes its value twice; one never bound is NULL.
    Query q(db());
    q.prepare("SELECT t, n, f, d, b, :HostT = t, CAST(:HostMissing AS varchar(5)) IS NULL FROM v WHERE t = :HostT AND n < :HostZero");
    q.bind(":HostT", tricky).bind(":HostZero", 0).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), tricky);
    EXPECT_EQ(q.value(1).toInt(), -7);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 0.1);
    EXPECT_EQ(q.value(3).toDate(), QDate(2026, 3, 4));
    EXPECT_TRUE(q.value(4).toBool());
    EXPECT_TRUE(q.value(5).toBool());
    EXPECT_TRUE(q.value(6).toBool());
    EXPECT_FALSE(q.next());
}

VEK_BOTH_ENGINES(ValuesOnEngine);

class ServerOnly : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (!IsSkipped() && GetParam() != Engine::Postgres)
            GTEST_SKIP() << "server only";
    }
};

// The server's own parser takes one statement: a second one never runs, even when our
// reading of the text is fooled, as it is when the server takes backslashes in '...'.
TEST_P(ServerOnly, ASecondStatementIsRefusedByTheServer)
{
    Query::run(db(), "CREATE TABLE victim (name varchar(10))");
    EXPECT_THROW(ServerStatement(db(), "SELECT 1; DROP TABLE victim"), DbError);
    Query::run(db(), "SET standard_conforming_strings = off");
    const QString fooled = "SELECT count(*) FROM victim WHERE name = '\\'' ; DROP TABLE victim; -- '";
    EXPECT_THROW(Query(db(), fooled), DbError);
    EXPECT_THROW(Query(db(), fooled, {{":HostUnused", 1}}), DbError);
    EXPECT_TRUE(db().tableExists("victim"));
    // The connection goes on, and a value with a backslash is still one value.
    Query::run(db(), "INSERT INTO victim VALUES (:HostName)", {{":HostName", "a\\'b"}});
    EXPECT_EQ(Query::scalar(db(), "SELECT name FROM victim").toString(), "a\\'b");
}

// Statements of queries that are gone are dropped, in a transaction that failed too.
TEST_P(ServerOnly, StatementsOfFinishedQueriesAreDropped)
{
    auto prepared = [&] { return Query::scalar(db(), "SELECT count(*) FROM pg_prepared_statements").toInt(); };
    const int before = prepared();
    for (int i = 0; i < 20; ++i)
        Query::scalar(db(), "SELECT :HostI", {{":HostI", i}});
    EXPECT_LE(prepared(), before + 2);
    {
        Transaction tx(db());
        EXPECT_THROW(Query::run(db(), "SELECT 1/0"), DbError);
    }
    Query::scalar(db(), "SELECT 1");
    EXPECT_LE(prepared(), before + 2);
}

VEK_BOTH_ENGINES(ServerOnly);
