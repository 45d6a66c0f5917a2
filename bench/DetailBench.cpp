/*
 * Measures how fast the detail page follows its master to another row, against the bare SQLite
 * reads that the same follow needs. SetUpDetailBench stores the context and path and creates a
 * 40-row master table and a million-row detail table once per library file. Each round of ours
 * moves the master to its next row, points the page at it, applies, and reads one screen of cells.
 * Each floor round reads the next master's detail keys, then one page of rows for the first of
 * those keys.
 */
#include "DetailBench.h"

#include "BenchLibrary.h"
#include "BenchWindow.h"

#include "detail/DetailPage.h"
#include "grid/GridViewModel.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"
#include "platform/RowPages.h"

#include <memory>
#include <stdexcept>

namespace vek::bench {

namespace {

constexpr int kMasters = 40; // 1,000,000 / 40 = 25,000 detail rows each
const char *const kMaster = "master40";
const char *const kDetail = "detail1m";

// Set by SetUpDetailBench, which must run before either benchmark.
AppContext *on = nullptr;
QString libraryPath;

void makeTables(TDModule &db)
{
    // Tables are made only once, so a kept library reuses them.
    if (db.tableExists(QString::fromLatin1(kDetail)))
        return;
    Transaction tx(db);
    Query::run(db, QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name text)").arg(QLatin1String(kMaster)));
    Query::run(db, QStringLiteral("INSERT INTO %1 (id, name) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                  "FROM n WHERE i < %2) SELECT i, 'master ' || i FROM n")
                       .arg(QLatin1String(kMaster))
                       .arg(kMasters));
    // A master's rows lie spread over the whole table, as rows entered over years do.
    Query::run(db, QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, master integer, subject text, "
                                  "score float, taken date)")
                       .arg(QLatin1String(kDetail)));
    // i % 40 + 1 cycles the masters along the ids: i = 1 gives master 2 and i = 40 gives master 1,
    // so each master gets 25,000 rows. The doubled % signs stay apart from the %N markers while
    // arg fills them, and become SQLite's modulo operator afterwards.
    Query::run(db, QStringLiteral("INSERT INTO %1 (id, master, subject, score, taken) WITH RECURSIVE n(i) AS "
                                  "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) SELECT i, i %% %3 + 1, "
                                  "'subject ' || (i %% 7), (i * 37 %% 10001) / 100.0, date('2020-01-01', "
                                  "'+' || (i %% 2000) || ' days') FROM n")
                       .arg(QLatin1String(kDetail))
                       .arg(kRows)
                       .arg(kMasters)
                       .replace(QLatin1String("%%"), QLatin1String("%")));
    // With this index a master's 25,000 rows are found without scanning the million.
    Query::run(db, QStringLiteral("CREATE INDEX detail1m_master ON %1 (master)").arg(QLatin1String(kDetail)));
    tx.commit();
}

DetailLink benchLink()
{
    DetailLink l;
    l.table = QString::fromLatin1(kDetail);
    l.title = l.table;
    l.masterField1 = QStringLiteral("id");
    l.detailField1 = QStringLiteral("master");
    return l;
}

} // namespace

void SetUpDetailBench(AppContext &ctx, const QString &path)
{
    on = &ctx;
    libraryPath = path;
    makeTables(ctx.db);
}

void VekDetailFollow(benchmark::State &state)
{
    RecordSet master(on->db);
    // Ordered by id and placed on the first master, so next() walks the masters in order.
    master.open(QString::fromLatin1(kMaster), {}, {}, {}, QStringLiteral("id"));
    master.first();
    DetailPage page(on->db, benchLink());
    page.open();
    page.setMaster(MasterView::of(master));
    // The first apply runs before timing, so the model exists when the rounds begin.
    page.apply();
    GridViewModel &m = *page.tableModel();
    for (auto _ : state) {
        // After the last master, next() fails and the walk starts again at the first.
        if (!master.next())
            master.first();
        QElapsedTimer t;
        t.start();
        page.setMaster(MasterView::of(master));
        page.apply();
        const int columns = m.columnCount();
        for (int r = 0; r < kScreen; ++r) {
            for (int c = 0; c < columns; ++c) {
                QVariant v = m.data(m.index(r, c));
                benchmark::DoNotOptimize(v);
            }
        }
        state.SetIterationTime(ms(t) / 1000.0);
        // The page must hold exactly 1,000,000 / 40 = 25,000 rows, and column 1 of its first row
        // must equal the master's id.
        if (m.rowCount() != kRows / kMasters || m.data(m.index(0, 1)).toInt() != master.value("id").toInt())
            state.SkipWithError("the detail page does not hold the master's rows");
    }
}

void FloorDetailFollow(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    // A read-only connection of its own, apart from the library's handles.
    sqlite3_open_v2(libraryPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *keys = nullptr;
    sqlite3_stmt *page = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM \"detail1m\" WHERE \"master\" = ?1 ORDER BY rowid", -1, &keys, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT rowid, \"id\", \"master\", \"subject\", \"score\", \"taken\" FROM \"detail1m\" WHERE "
                       "rowid IN (SELECT value FROM json_each(?1))",
                       -1, &page, nullptr);
    int masterId = 1;
    std::vector<sqlite3_int64> found;
    for (auto _ : state) {
        // masterId runs 2, 3, …, 40, 1: 40 % 40 + 1 gives 1.
        masterId = masterId % kMasters + 1;
        QElapsedTimer t;
        t.start();
        found.clear();
        sqlite3_bind_int(keys, 1, masterId);
        while (sqlite3_step(keys) == SQLITE_ROW)
            found.push_back(sqlite3_column_int64(keys, 0));
        sqlite3_reset(keys);
        std::string list = "[";
        // Only the first RowPages::kPageRows keys go into the JSON array. For master 2, whose keys
        // are i with i % 40 = 1, the array begins "[1,41,81".
        for (std::size_t i = 0; i < found.size() && i < std::size_t(RowPages::kPageRows); ++i)
            list += (i ? "," : "") + std::to_string(found[i]);
        list += "]";
        // SQLITE_TRANSIENT makes SQLite copy the text, since list is rebuilt each round.
        sqlite3_bind_text(page, 1, list.c_str(), int(list.size()), SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            for (int c = 0; c < 6; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(page, c));
            ++rows;
        }
        sqlite3_reset(page);
        state.SetIterationTime(ms(t) / 1000.0);
        // All 25,000 keys must be found and exactly one page of rows read.
        if (found.size() != std::size_t(kRows / kMasters) || rows != RowPages::kPageRows)
            state.SkipWithError("the floor read the wrong rows");
    }
    sqlite3_finalize(keys);
    sqlite3_finalize(page);
    sqlite3_close(db);
}

} // namespace vek::bench
