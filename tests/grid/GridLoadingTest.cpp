/*
 * Exercises GridSession's background loading on both engines against a table of kRows marks.
 * Opening a session reads a first screen of rows directly. A GridLoader worker, on its own
 * database connection, reads the full key list, the class tree and the footer totals, and posts
 * each result back to this thread. Setting hold keeps queued work from running, so a test can look
 * at the state in between. The cases cover results arriving in order, a sort that keeps the known
 * count, filters that make results in flight stale, closing mid-load, failed page reads, and
 * cancelling a statement that would never end.
 */
#include "dictionary/DictionaryFixture.h"

#include "grid/GridSession.h"
#include "platform/Clock.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QThread>
#include <memory>

using namespace vek;
using vek::test::DictionaryTest;
using Part = GridLoader::Part;

namespace {
constexpr int kRows = 1000;   // well past the first screen
constexpr int kClasses = 5;
} // namespace

// A grid session over a table of kRows marks in kClasses classes, its footers flagged in
// the dictionary, on both engines.
class GridLoading : public DictionaryTest {
protected:
    void SetUp() override
    {
        DictionaryTest::SetUp();
        if (IsSkipped())
            return;
        // Table and column names go through the dialect's quoting so the Chinese identifiers work
        // on both engines.
        Query::run(db(), "CREATE TABLE " + q("成绩单") + " (id integer PRIMARY KEY, " + q("姓名") + " varchar(20), "
                             + q("班级") + " varchar(20), " + q("分数") + " integer)");
        // All kRows inserts run inside one transaction and land together at the commit.
        Transaction tx(db());
        Query ins(db());
        ins.prepare("INSERT INTO " + q("成绩单") + " VALUES (:HostId, :HostName, :HostClass, :HostScore)");
        for (int i = 1; i <= kRows; ++i) {
            ins.bind(":HostId", i);
            ins.bind(":HostName", QString("学生%1").arg(i));
            // The class is i % kClasses + 1, so row 1 goes to 2班 and row 5 to 1班, giving 200 rows
            // in each of the five classes.
            ins.bind(":HostClass", QString("%1班").arg(i % kClasses + 1));
            // (i * 37) % 101 scatters scores over 0 to 100, so a sort by score really reorders
            // rows. Row 1 scores 37 and row 3 scores 111 % 101 = 10.
            ins.bind(":HostScore", (i * 37) % 101);
            ins.exec();
        }
        // finish releases the prepared statement's active result before the commit.
        ins.raw().finish();
        tx.commit();
        // Flags 分数 in the dictionary for a sum footer and a count footer; these two are what
        // expectTotals checks.
        row("成绩单", "分数", {{"fvtSum", true}, {"fvtCount", true}});
        ini = std::make_unique<IniFile>(testDb().dir() + "/vek2000.Ini");
        ctx = std::make_unique<AppContext>(AppContext{db(), *ini, prompter, clock});
        ctx->user.name = "admin";
        ctx->user.level = 0;
    }

    QString q(const QString &name) { return db().dialect().quoteIdent(name); }

    // A session opened with its columns planned; the worker held first when asked.
    std::unique_ptr<GridSession> open(bool held)
    {
        GridResource r;
        r.title = r.table = "成绩单";
        auto s = std::make_unique<GridSession>(*ctx, r);
        // The hold is set before open, so a held worker cannot start on anything that open queues.
        s->loader().hold(held);
        s->open();
        s->buildColumns();
        return s;
    }

    QVariant scalar(const QString &sql) { return Query::scalar(db(), sql); }

    // Expects the footers and the tree of the rows where the condition holds.
    void expectTotals(GridSession &s, const QString &where)
    {
        // An empty condition means the totals are compared against the whole table.
        const QString w = where.isEmpty() ? QString() : " WHERE " + where;
        const FooterResult &f = s.footerValues();
        // Each footer is compared with the same aggregate computed directly in SQL over the same
        // rows.
        EXPECT_EQ(f.sum.value("分数").toLongLong(), scalar("SELECT sum(" + q("分数") + ") FROM " + q("成绩单") + w).toLongLong());
        EXPECT_EQ(f.count.value("分数").toLongLong(), scalar("SELECT count(*) FROM " + q("成绩单") + w).toLongLong());
    }

    // Builds an equality condition on 班级 through the dialect. The tests use it as the Query layer
    // of the session's filter.
    Condition classIs(const QString &c) { return Condition::compare(db().dialect(), "班级", Condition::Op::Eq, c); }

    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<AppContext> ctx;
};

TEST_P(GridLoading, FirstScreenShowsWhileTheWorkerHasReadNothing)
{
    // The worker is held from the start, and the tree and footers are requested before anything
    // could arrive, so each signal is counted from zero.
    auto s = open(true);
    int keys = 0, trees = 0, footers = 0;
    QObject::connect(s.get(), &GridSession::keysLoaded, [&] { ++keys; });
    QObject::connect(s.get(), &GridSession::footersReady, [&] { ++footers; });
    ClassNode tree;
    QObject::connect(s.get(), &GridSession::classTreeReady, [&](const ClassFields &, bool, const ClassNode &root) {
        ++trees;
        tree = root;
    });
    s->requestClassTree(ClassFields{"班级", {}, {}}, true);
    EXPECT_TRUE(s->requestFooters());

    GridViewModel &m = s->model();
    RecordSet &rs = s->records();
    const int name = m.columnOf("姓名");
    EXPECT_FALSE(rs.keysComplete());
    EXPECT_FALSE(rs.countKnown());
    // While the count is unknown, the model offers only the 128 rows read on this thread.
    EXPECT_EQ(m.rowCount(), 128) << "the first screen, not the table";
    EXPECT_EQ(m.data(m.index(0, name)).toString(), "学生1");
    EXPECT_EQ(m.data(m.index(127, name)).toString(), "学生128");
    // processEvents delivers anything already posted to this thread. Finding nothing shows that
    // the held worker produced nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(keys + trees + footers, 0) << "nothing arrives while the worker is held";
    EXPECT_TRUE(s->footerValues().sum.isEmpty());

    // Once the worker is released, waitLoaded returns after the queued parts are done, and each of
    // the three signals has fired exactly once.
    s->loader().hold(false);
    s->waitLoaded();
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(trees, 1);
    EXPECT_EQ(footers, 1);
    EXPECT_TRUE(rs.keysComplete());
    EXPECT_EQ(m.rowCount(), kRows);
    EXPECT_EQ(m.data(m.index(kRows - 1, name)).toString(), QString("学生%1").arg(kRows));
    // The tree's root counts every row and has one child per class.
    EXPECT_EQ(tree.count, kRows);
    EXPECT_EQ(tree.children.size(), kClasses);
    expectTotals(*s, {});
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(GridLoading, ASortShowsItsFirstScreenKeepsTheCountAndTheFooters)
{
    auto s = open(false);
    s->requestFooters();
    s->waitLoaded();
    GridViewModel &m = s->model();
    RecordSet &rs = s->records();
    const int name = m.columnOf("姓名");

    // The worker is held before the sort, so the sorted key list cannot arrive and the model must
    // find rows by itself.
    s->loader().hold(true);
    m.setOrder(q("分数") + " DESC");
    EXPECT_FALSE(rs.keysComplete());
    EXPECT_TRUE(rs.countKnown());
    EXPECT_EQ(m.rowCount(), kRows) << "a sort keeps the count";
    EXPECT_FALSE(s->requestFooters()) << "a sort does not recompute footers";
    // Rows far past the first screen are read by position, without the keys.
    const QString order = " ORDER BY " + q("分数") + " DESC, id";
    for (int row : {0, 127, 128, 500, kRows - 1}) {
        const QString expected = scalar("SELECT " + q("姓名") + " FROM " + q("成绩单") + order
                                        + " LIMIT 1 OFFSET " + QString::number(row)).toString();
        EXPECT_EQ(m.data(m.index(row, name)).toString(), expected) << "row " << row;
    }
    s->loader().hold(false);
    s->waitLoaded();
    EXPECT_TRUE(rs.keysComplete());
    EXPECT_EQ(m.rowCount(), kRows);
    const QVariant key500 = scalar("SELECT id FROM " + q("成绩单") + order + " LIMIT 1 OFFSET 500");
    // Once the keys are complete, keyAt gives the same key as the same offset in SQL.
    EXPECT_EQ(rs.keyAt(500).toLongLong(), key500.toLongLong());
    expectTotals(*s, {});
}

TEST_P(GridLoading, AFilterChangedWhileLoadingDropsTheStaleResults)
{
    auto s = open(false);
    int keys = 0, footers = 0;
    QObject::connect(s.get(), &GridSession::keysLoaded, [&] { ++keys; });
    QObject::connect(s.get(), &GridSession::footersReady, [&] { ++footers; });
    s->requestFooters();
    // The worker is through with the whole table's keys and footers, not yet taken here.
    while (!s->loader().workerDone(Part::Keys) || !s->loader().workerDone(Part::Footers))
        QThread::msleep(2);
    s->setFilter(GridSession::FilterLayer::Query, classIs("2班"));
    s->requestFooters();
    s->waitLoaded();
    EXPECT_EQ(keys, 1) << "the whole table's keys were stale";
    EXPECT_EQ(footers, 1) << "and so were its footers";
    const int inClass = scalar("SELECT count(*) FROM " + q("成绩单") + " WHERE " + q("班级") + " = '2班'").toInt();
    // More than 128 matching rows means the filtered count cannot be met by the first screen
    // alone.
    ASSERT_GT(inClass, 128);
    GridViewModel &m = s->model();
    EXPECT_EQ(m.rowCount(), inClass);
    const int cls = m.columnOf("班级");
    // Samples every 37th row to check the filter holds across the whole result.
    for (int row = 0; row < m.rowCount(); row += 37)
        EXPECT_EQ(m.data(m.index(row, cls)).toString(), "2班") << "row " << row;
    expectTotals(*s, q("班级") + " = '2班'");

    // Held: the new filter's work is queued when the next one replaces it.
    s->loader().hold(true);
    s->setFilter(GridSession::FilterLayer::Query, classIs("3班"));
    s->requestFooters();
    s->setFilter(GridSession::FilterLayer::Query, classIs("4班"));
    s->requestFooters();
    s->loader().hold(false);
    s->waitLoaded();
    // The 3班 work was replaced before it ran and never delivers. Each counter rises by one, for
    // the 4班 result only.
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(footers, 2);
    EXPECT_EQ(m.data(m.index(m.rowCount() - 1, cls)).toString(), "4班");
    expectTotals(*s, q("班级") + " = '4班'");
}

TEST_P(GridLoading, ClosingWhileLoadingCancelsAndClosesTheWorkersConnection)
{
    // Held leaves the work queued at the close, while unheld lets it run. Either way the worker's
    // connection must be gone once the session is destroyed.
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "work queued" : "work running");
        auto s = open(false);
        s->waitLoaded();
        // The worker's connection is registered in Qt's list of named connections while the
        // session lives.
        const QString worker = s->loader().connectionName();
        ASSERT_FALSE(worker.isEmpty());
        EXPECT_TRUE(QSqlDatabase::connectionNames().contains(worker));
        s->loader().hold(held);
        s->setFilter(GridSession::FilterLayer::Query, classIs("1班"));
        s->requestClassTree(ClassFields{"班级", "姓名", {}}, true);
        s->requestFooters();
        // Destroying the session mid-load must cancel the work and remove the worker's connection.
        s.reset();
        QCoreApplication::processEvents(); // results posted before the close find no session
        EXPECT_FALSE(QSqlDatabase::connectionNames().contains(worker));
        if (GetParam() == Engine::Postgres) {
            // The server ends the worker's backend a moment after the connection closed.
            int sessions = 0;
            // Polls up to 200 times, 10 ms apart, about two seconds in all, until the server
            // counts one session on this database.
            for (int i = 0; i < 200 && sessions != 1; ++i, QThread::msleep(10))
                sessions = scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()").toInt();
            EXPECT_EQ(sessions, 1) << "only this test's own connection is left";
        }
    }
}

TEST_P(GridLoading, AFailedPageReadShowsEmptyCellsAndIsToldOnce)
{
    auto s = open(false);
    s->waitLoaded();
    GridViewModel &m = s->model();
    QStringList told;
    QObject::connect(&m, &GridTableModel::readFailed, [&](const QString &text) { told << text; });
    // Another connection drops the table under the open grid.
    {
        TDModule other;
        if (GetParam() == Engine::Postgres)
            other.openServer(test::serverParams(testDb().serverDatabase()));
        else
            other.openSqliteFile(testDb().file());
        Query::run(other, "DROP TABLE " + q("成绩单"));
    }
    // forgetRows drops the cached rows, so every data() call below must read from the table that
    // is now gone.
    s->records().forgetRows();
    // Several pages are read, row 0 twice, and all of them fail. The assertion below still allows
    // only one report for all of these reads.
    for (int row : {0, 1, 200, 700, 0}) {
        for (int c = 0; c < m.columnCount(); ++c) {
            EXPECT_TRUE(m.data(m.index(row, c)).toString().isEmpty());
            // For every cell the display role gives empty text and the edit role an invalid value.
            EXPECT_FALSE(m.data(m.index(row, c), Qt::EditRole).isValid());
        }
    }
    m.sort(1, Qt::AscendingOrder); // Qt's own entry point: told, never thrown
    // Two reports in all: one for the failed reads and one for the failed sort.
    ASSERT_EQ(told.size(), 2) << told.join(" | ").toStdString();
    EXPECT_TRUE(told[0].startsWith("数据读取失败：")) << told[0].toStdString();
    EXPECT_GT(told[0].size(), QString("数据读取失败：").size()) << "the engine's reason follows";
}

VEK_BOTH_ENGINES(GridLoading);

// A statement that never ends on its own: cancelling the work stops it on the worker, and
// the worker's connection serves the next work.
TEST_P(GridLoading, CancellingStopsAStatementThatWouldNeverEnd)
{
    // On SQLite a recursive CTE with no end counts forever and stands in for the sleep.
    const QString endless = GetParam() == Engine::Postgres
                                ? QStringLiteral("SELECT pg_sleep(3600)")
                                : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                                 "SELECT count(*) FROM c");
    // A bare GridLoader on the test database's connection target, with no session around it.
    GridLoader loader(db().connectionTarget());
    std::atomic<bool> started{false};
    QStringList failures;
    bool delivered = false;
    // start takes the part, the work to run on the worker's connection, and a failure handler. The
    // work returns a callback to be delivered on this side.
    loader.start(
        Part::Footers,
        [&](TDModule &worker, const GridLoader::Cancelled &) {
            started = true;
            Query::run(worker, endless);
            return std::function<void()>([&] { delivered = true; });
        },
        [&](const QString &reason) { failures << reason; });
    // Waits until the work has begun, then pauses briefly so that the cancel arrives while the
    // statement is executing.
    while (!started)
        QThread::msleep(2);
    QThread::msleep(50); // into the statement
    loader.cancel(Part::Footers);

    qlonglong rows = 0;
    // The second work on the same part queries through the worker's connection after the
    // interrupted statement.
    loader.start(
        Part::Footers,
        [&](TDModule &worker, const GridLoader::Cancelled &) {
            const qlonglong n = Query::scalar(worker, "SELECT count(*) FROM " + q("成绩单")).toLongLong();
            return std::function<void()>([&rows, n] { rows = n; });
        },
        [&](const QString &reason) { failures << reason; });
    loader.wait(Part::Footers);
    // The cancelled work's delivery callback never runs, and the interruption is not reported as a
    // failure.
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(" | ").toStdString() << ": the stopped work is not told";
    EXPECT_EQ(rows, kRows);
}
