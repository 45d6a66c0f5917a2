/*
 * Checks ReadRowsByKey and ReadRowKeys on each engine the fixture runs with, over a table t
 * holding nulls, empty text and blobs, big and negative numbers, a huge float and text outside the
 * basic plane, with key 5 absent. Pages read by key are compared with what a plain Query gives for
 * the same row, type and null state included, and key queries are checked for order and filtering
 * under bound values.
 */
#include "platform/DbError.h"
#include "platform/KeyQuery.h"
#include "platform/Query.h"
#include "platform/RowKeys.h"
#include "platform/RowPages.h"
#include "platform/TDModule.h"
#include "support/TestSupport.h"

#include <QSqlQuery>

using namespace vek;
using vek::test::EngineTest;

namespace {

class RowPagesOnEngine : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        const SqlDialect &d = db().dialect();
        // The blob column type is named differently on the two engines.
        const QString blob = db().engine() == Engine::Sqlite ? "blob" : "bytea";
        Query::run(db(), "CREATE TABLE t (k integer PRIMARY KEY, n bigint, f " + d.floatType() + ", s varchar(20), b "
                             + blob + ")");
        // Row 2 is all null, row 3 holds empty text and an empty blob distinct from null, row 4 a
        // 300-byte blob; key 5 is never inserted.
        struct Row {
            int k;
            QVariant n, f, s, b;
        } rows[] = {
            {1, qlonglong(-7), 2.5, QStringLiteral("王芳"), QByteArray("\x00\x01", 2)},
            {2, QVariant(), QVariant(), QVariant(), QVariant()},
            {3, qlonglong(1) << 40, -0.125, QString(""), QByteArray("")},
            {4, qlonglong(0), 1e300, QStringLiteral("Ünïcode 𠀀"), QByteArray(300, 'x')},
            {6, qlonglong(6), 6.0, QStringLiteral("six"), QVariant()},
        };
        for (const Row &r : rows)
            Query::run(db(), "INSERT INTO t VALUES (:HostK, :HostN, :HostF, :HostS, :HostB)",
                       {{":HostK", r.k}, {":HostN", r.n}, {":HostF", r.f}, {":HostS", r.s}, {":HostB", r.b}});
    }
    // Reads the given keys as one page of the columns n, f, s, b.
    RowBlock read(const QList<qint64> &wanted)
    {
        RowKeys keys;
        for (qint64 k : wanted)
            keys.appendInt(k);
        return ReadRowsByKey(db(), "t", "n, f, s, b", "k", keys, 0, int(wanted.size()), 4);
    }
    // What the driver itself gives for row k.
    QVariantList driverRow(qint64 k)
    {
        Query q(db(), "SELECT n, f, s, b FROM t WHERE k = :HostK", {{":HostK", k}});
        EXPECT_TRUE(q.next());
        return {q.value(0), q.value(1), q.value(2), q.value(3)};
    }
};

// Pages come with the values the driver would give, type and all, each row in the place
// of its key: in a range of keys, in any order, and with a key deleted meanwhile.
TEST_P(RowPagesOnEngine, RowsByKeyMatchTheDriverAndKeepTheirPlaces)
{
    // A contiguous range, a shuffled list that includes 6, and a list with the missing key 5.
    const QList<QList<qint64>> orders = {{1, 2, 3, 4}, {4, 1, 6, 3, 2}, {3, 5, 1}};
    for (const QList<qint64> &wanted : orders) {
        const RowBlock page = read(wanted);
        ASSERT_EQ(page.rows(), wanted.size());
        for (int i = 0; i < wanted.size(); ++i) {
            const QVariant *got = page.row(i);
            // A key with no row still gets its place, filled with nulls.
            if (wanted[i] == 5) {
                for (int c = 0; c < 4; ++c)
                    EXPECT_TRUE(got[c].isNull()) << "a deleted key shows an empty row";
                continue;
            }
            const QVariantList want = driverRow(wanted[i]);
            for (int c = 0; c < 4; ++c) {
                // The meta type must match too, so a bigint read through a page has the same type
                // the driver gives.
                EXPECT_EQ(got[c].metaType(), want[c].metaType()) << "key " << wanted[i] << " column " << c;
                EXPECT_EQ(got[c].isNull(), want[c].isNull()) << "key " << wanted[i] << " column " << c;
                EXPECT_EQ(got[c], want[c]) << "key " << wanted[i] << " column " << c;
            }
        }
    }
}

// Keys come in the query's order under conditions with every kind of bound value, a name
// used twice and a placeholder-like text inside quotes; text keys too; a bad query fails
// with the engine's reason.
TEST_P(RowPagesOnEngine, KeysFollowTheQueryWithItsBoundValues)
{
    auto keysOf = [&](const QString &sql, const QVariantMap &binds) {
        QList<QVariant> out;
        // Collects each key as a QVariant so integer and text keys compare the same way.
        const RowKeys keys = ReadRowKeys(db(), KeyQuery{sql, binds, false});
        for (qsizetype i = 0; i < keys.size(); ++i)
            out << keys.value(i);
        return out;
    };
    using L = QList<QVariant>;
    EXPECT_EQ(keysOf("SELECT k FROM t ORDER BY k DESC", {}), (L{6, 4, 3, 2, 1}));
    // n >= -7 keeps 1, 3, 4, 6; only 6 has s = 'six'. ':HostN' inside quotes is literal text, not
    // a placeholder, and :HostN is bound in two places.
    EXPECT_EQ(keysOf("SELECT k FROM t WHERE n >= :HostN AND (s = :HostS OR s = ':HostN' OR k = :HostN) ORDER BY k",
                     {{":HostN", qlonglong(-7)}, {":HostS", QStringLiteral("six")}}),
              (L{6}));
    // f > 2.25 keeps 2.5, 1e300 and 6.0, so keys 1, 4, 6; the apostrophe in the bound text must
    // not break the statement.
    EXPECT_EQ(keysOf("SELECT k FROM t WHERE f > :HostF AND s <> :HostS ORDER BY k",
                     {{":HostF", 2.25}, {":HostS", QStringLiteral("it's")}}),
              (L{1, 4, 6}));
    // Comparing with a bound null is never true, so only the IS NULL branch matches, giving key 2.
    EXPECT_EQ(keysOf("SELECT k FROM t WHERE n IS NULL OR n = :HostNone ORDER BY k", {{":HostNone", QVariant()}}), (L{2}));

    Query::run(db(), "CREATE TABLE named (code varchar(10) PRIMARY KEY, born date)");
    Query::run(db(), "INSERT INTO named VALUES ('b2', :HostD)", {{":HostD", QDate(2010, 1, 2)}});
    Query::run(db(), "INSERT INTO named VALUES ('a1', :HostD)", {{":HostD", QDate(2011, 3, 4)}});
    // Text keys are ordered by code, a1 before b2, regardless of insertion order.
    EXPECT_EQ(keysOf("SELECT code FROM named WHERE born >= :HostD ORDER BY code", {{":HostD", QDate(2010, 1, 1)}}),
              (L{"a1", "b2"}));
    EXPECT_EQ(keysOf("SELECT code FROM named WHERE born > :HostD ORDER BY code", {{":HostD", QDate(2011, 1, 1)}}),
              (L{"a1"}));
    // A query on an unknown table fails with DbError.
    EXPECT_THROW(keysOf("SELECT k FROM nosuch", {}), DbError);
}

VEK_BOTH_ENGINES(RowPagesOnEngine);

} // namespace
