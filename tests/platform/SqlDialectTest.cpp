/*
 * Tests for SqlDialect, the pieces of SQL that must read the same on SQLite and on the server.
 * Quoting, LIKE escaping and text literals are checked as plain strings. The DialectOnEngine
 * fixture builds table t with six rows on each engine. Each piece then runs inside a real query,
 * and the test checks which names come back in id order.
 */
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/SqlDialect.h"
#include "support/TestSupport.h"

#include <QDate>

using namespace vek;
using vek::test::EngineTest;

// Both dialects refuse these names with a DbError rather than quote them: empty, blank, holding a
// double quote, holding a line break, or holding a NUL.
TEST(SqlDialect, QuoteIdentRefusesNamesItCannotQuoteSafely)
{
    const auto sqlite = SqlDialect::create(Engine::Sqlite);
    const auto pg = SqlDialect::create(Engine::Postgres);
    EXPECT_EQ(sqlite->quoteIdent("学生档案"), "\"学生档案\"");
    EXPECT_EQ(sqlite->quoteIdent("AppTitle"), "\"AppTitle\"");
    // Names the system creates fold to lower case on the server, as unquoted names do.
    EXPECT_EQ(pg->quoteIdent("AppTitle"), "\"apptitle\"");
    // quoteExactIdent keeps the case on the server, so it can reach a name that was created quoted
    // in mixed case.
    EXPECT_EQ(pg->quoteExactIdent("AppTitle"), "\"AppTitle\"");
    for (const QString &bad : {QString(), QString("  "), QString("a\"b"), QString("x\ny"), QString("a") + QChar(0)}) {
        EXPECT_THROW(sqlite->quoteIdent(bad), DbError) << bad.toStdString();
        EXPECT_THROW(pg->quoteIdent(bad), DbError) << bad.toStdString();
    }
    EXPECT_THROW(pg->quoteIdent(QString(64, 'a')), DbError) << "would be cut silently by the server";
}

TEST(SqlDialect, LikeEscapeAndStringLiteral)
{
    // likeEscape puts a backslash before each %, _ and backslash, so "50%_a\b" becomes
    // "50\%\_a\\b". stringLiteral doubles each quote and wraps the text in single quotes.
    EXPECT_EQ(SqlDialect::likeEscape("50%_a\\b"), "50\\%\\_a\\\\b");
    EXPECT_EQ(SqlDialect::stringLiteral("O'Brien"), "'O''Brien'");
}

class DialectOnEngine : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        const SqlDialect &d = db().dialect();
        Query::run(db(), "CREATE TABLE t (id integer PRIMARY KEY, name varchar(20), born " + d.dateType() + ", at "
                             + d.dateTimeType() + ", ok " + d.bitType() + ")");
        // Each name has a near twin. A pattern character read as a wildcard would also match "500
        // off" or "axb", and a case-sensitive compare would drop one of the two Zhang rows.
        const QStringList names = {"50% off", "500 off", "a_b", "axb", "Zhang", "ZHANG"};
        int id = 0;
        for (const QString &n : names)
            Query::run(db(), "INSERT INTO t (id, name, born, at, ok) VALUES (:HostId, :HostName, :HostBorn, :HostAt, :HostOk)",
                       {{":HostId", ++id},
                        {":HostName", n},
                        {":HostBorn", QDate(2012, 2, 29)},
                        {":HostAt", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))},
                        {":HostOk", id % 2 == 0}});
    }

    // Pastes the condition into the WHERE clause, runs it with the given binds, and returns the
    // names in id order, or an empty list when nothing matches.
    QStringList namesWhere(const QString &where, Binds binds)
    {
        QStringList out;
        Query q(db(), "SELECT name FROM t WHERE " + where + " ORDER BY id", binds);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

TEST_P(DialectOnEngine, LikeMatchesWildcardCharactersLiterally)
{
    const SqlDialect &d = db().dialect();
    const QString like = d.likeClause("name", ":HostPattern");
    // The bound pattern is "%50\%%", which matches "50% off" only; "500 off" has no literal %
    // after the 50.
    EXPECT_EQ(namesWhere(like, {{":HostPattern", "%" + SqlDialect::likeEscape("50%") + "%"}}), QStringList{"50% off"});
    EXPECT_EQ(namesWhere(like, {{":HostPattern", SqlDialect::likeEscape("a_b")}}), QStringList{"a_b"});
    EXPECT_EQ(namesWhere(like, {{":HostPattern", "zh%"}}), (QStringList{"Zhang", "ZHANG"})) << "ignores case";
}

TEST_P(DialectOnEngine, CaseInsensitiveEquality)
{
    EXPECT_EQ(namesWhere(db().dialect().ciEquals("name", ":HostName"), {{":HostName", "zhang"}}),
              (QStringList{"Zhang", "ZHANG"}));
}

TEST_P(DialectOnEngine, DatesBooleansAndDateFunctions)
{
    const SqlDialect &d = db().dialect();
    // daysBetween counts from the second date to the first: 2012-02-29 to 2013-03-01 is 1 + 365 =
    // 366 days.
    Query q(db(),
            "SELECT born, at, ok, " + d.yearOf("born") + ", " + d.monthOf("born") + ", " + d.dayOf("born") + ", "
                + d.daysBetween(d.dateLiteral(QDate(2013, 3, 1)), "born") + " FROM t WHERE ok = " + d.boolLiteral(true)
                + " ORDER BY id");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDate(), QDate(2012, 2, 29));
    EXPECT_EQ(q.value(1).toDateTime(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
    EXPECT_TRUE(q.value(2).toBool());
    EXPECT_EQ(q.value(3).toInt(), 2012);
    EXPECT_EQ(q.value(4).toInt(), 2);
    EXPECT_EQ(q.value(5).toInt(), 29);
    EXPECT_EQ(q.value(6).toInt(), 366);
    // The count starts at 1 because the first row was already read; ids 2, 4 and 6 give 3 rows.
    int rows = 1;
    while (q.next())
        ++rows;
    EXPECT_EQ(rows, 3);
    // The same date bound as a value compares equal to the stored one.
    EXPECT_EQ(namesWhere("born = :HostBorn", {{":HostBorn", QDate(2012, 2, 29)}}).size(), 6);
}

VEK_BOTH_ENGINES(DialectOnEngine);

TEST_P(DialectOnEngine, ConditionPiecesReadValuesAlikeOnBothEngines)
{
    const SqlDialect &d = db().dialect();
    using T = SqlDialect::ValueType;
    // A fraction against an integer column, typed values where nothing else tells.
    EXPECT_EQ(namesWhere("id < " + d.typedParam(":HostN", T::Number), {{":HostN", 2.5}}),
              (QStringList{"50% off", "500 off"}));
    // A typed true compared with the bit column: among ids 1 and 2, only id 2 has ok set.
    EXPECT_EQ(namesWhere(d.typedParam(":HostOk", T::Bool) + " = ok AND id < 3", {{":HostOk", true}}),
              QStringList{"500 off"});
    EXPECT_EQ(namesWhere(d.typedParam(":HostD", T::Date) + " = born AND id = 1", {{":HostD", QDate(2012, 2, 29)}}),
              QStringList{"50% off"});
    EXPECT_EQ(namesWhere(d.typedParam(":HostT", T::Text) + " = name", {{":HostT", "axb"}}), QStringList{"axb"});

    // A set of texts in one parameter; any column compared as text, '' included.
    EXPECT_EQ(namesWhere(d.asText("id") + " IN " + d.textSet(":HostSet"), {{":HostSet", "[\"1\",\"3\",\"x\"]"}}),
              (QStringList{"50% off", "a_b"}));
    // No stored date reads as an empty text, so comparing with '' returns no rows rather than
    // failing.
    EXPECT_TRUE(namesWhere(d.asText("born") + " = :HostEmpty", {{":HostEmpty", ""}}).isEmpty());

    // Dates from a date, a date-time or a text column alike; an empty text is no date.
    EXPECT_EQ(namesWhere(d.monthOf(d.asDate("born")) + " = 2 AND " + d.dayOf(d.asDate("at")) + " = 31", {}).size(), 6);
    // An empty text through asDate yields a NULL month, so the IS NULL test holds, and id 1
    // narrows the result to one row.
    EXPECT_EQ(namesWhere(d.monthOf(d.asDate(":HostDay")) + " IS NULL AND id = 1", {{":HostDay", ""}}),
              QStringList{"50% off"});

    // Character code order: every capital before every small letter.
    EXPECT_EQ(Query::scalar(db(), "SELECT max(" + d.byCharacterCode("name") + ") FROM t").toString(), "axb");
    // Ids 3 to 6 sort by character code: "ZHANG" comes before "Zhang" because 'H' precedes 'h',
    // and both capitals come before a_b and axb.
    QStringList ordered;
    Query q(db(), "SELECT name FROM t WHERE id > 2 ORDER BY " + d.byCharacterCode("name"));
    while (q.next())
        ordered << q.value(0).toString();
    EXPECT_EQ(ordered, (QStringList{"ZHANG", "Zhang", "a_b", "axb"}));
}

TEST_P(DialectOnEngine, NumericValuesCountAnEmptyTextAsEmpty)
{
    const SqlDialect &d = db().dialect();
    Query::run(db(), "CREATE TABLE n (v integer)");
    Query::run(db(), "INSERT INTO n VALUES (5)");
    Query::run(db(), "INSERT INTO n VALUES (NULL)");
    // Only SQLite can hold '' in an integer column, so only there does the test cover that case.
    if (GetParam() == Engine::Sqlite)
        Query::run(db(), "INSERT INTO n VALUES ('')"); // as imports leave them; the server refuses it
    // numericValue leaves out the '' row as well as the NULL. Read as 0, the '' row would give
    // COUNT 2 and AVG 2.5 instead of 1 and 5.0.
    Query q(db(), "SELECT COUNT(" + d.numericValue("v") + "), SUM(" + d.numericValue("v") + "), AVG("
                      + d.numericValue("v") + ") FROM n");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), 5);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 5.0);
}
