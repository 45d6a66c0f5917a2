// The questions users ask of a million rows, each against the same statement run bare:
// the duplicate check, a two-condition query until its keys and count are in, a cross
// table of two dimensions and one sum, and a replacement in one text column of every
// row (against one bare UPDATE).

#include "BenchLibrary.h"
#include "BenchWindow.h"

#include "analysis/CrossTab.h"
#include "analysis/DuplicateCheck.h"
#include "analysis/QueryBuilder.h"
#include "analysis/RecordReplace.h"
#include "grid/GridSession.h"

namespace vek::bench {

namespace {

Window *on = nullptr;
QString libraryPath;

// "年级" in every class becomes "年組" and back; only the first way is timed.
ReplaceOptions classReplace(const QString &from, const QString &to)
{
    ReplaceOptions o;
    o.field = QStringLiteral("class");
    o.search = from;
    o.replacement = to;
    o.fuzzy = true;
    return o;
}

// Each round times only the forward replacement, then restores the column untimed, so every round
// starts from the same text. The round is marked failed unless the count written equals kRows and
// the record replace reports a single statement.
void VekReplaceAll(benchmark::State &state)
{
    // Built once outside the loop on the whole table, since the Condition is empty.
    RecordReplace replace(on->ctx.db, on->prompter, QString::fromLatin1(kBig), Condition(), nullptr);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const int written = replace.replaceAll(classReplace(QStringLiteral("年级"), QStringLiteral("年組")));
        state.SetIterationTime(ms(t) / 1000.0);
        // Without this restoring run, later rounds would search a column that already holds only
        // the replacement text.
        replace.replaceAll(classReplace(QStringLiteral("年組"), QStringLiteral("年级")));
        // Every generated class name has "年级" in it (ForEachRow builds "%1年级%2班"), so all
        // 1,000,000 rows match and written must equal kRows exactly.
        if (written != kRows || !replace.lastRunWasOneStatement())
            state.SkipWithError("not every row replaced in one statement");
    }
}

// The same change as one bare UPDATE, on a read-write connection of its own, because the library's
// raw handle is read-only.
void FloorReplaceAll(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(libraryPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    auto run = [db](const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool ok = run("UPDATE \"big\" SET \"class\" = replace(\"class\", '年级', '年組')");
        state.SetIterationTime(ms(t) / 1000.0);
        // sqlite3_changes is read for the forward UPDATE before the restoring run, since ||
        // evaluates left to right. The restore runs only when the forward UPDATE succeeded and
        // touched every row.
        if (!ok || sqlite3_changes(db) != kRows || !run("UPDATE \"big\" SET \"class\" = replace(\"class\", '年組', '年级')"))
            state.SkipWithError(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
}

// A million rows spread over at most 9000 distinct birthdays must share dates, so an empty result
// can only mean the check failed.
void VekDuplicates(benchmark::State &state)
{
    const DuplicateCheck check(on->ctx.db, QString::fromLatin1(kBig), Condition(), DictionaryKey(kBig));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto groups = check.groups({QStringLiteral("birthday")});
        state.SetIterationTime(ms(t) / 1000.0);
        if (groups.isEmpty())
            state.SkipWithError("no duplicates found");
    }
}

void FloorDuplicates(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // FloorRows reads both columns of each group and returns the number of groups, which is
        // what the test below checks.
        const long groups = FloorRows(QStringLiteral("SELECT \"birthday\", count(*) FROM \"big\" GROUP BY \"birthday\" "
                                                     "HAVING count(*) > 1 ORDER BY count(*) DESC"));
        state.SetIterationTime(ms(t) / 1000.0);
        if (groups == 0)
            state.SkipWithError("no duplicates found");
    }
}

// score >= 60 and born in 2000 or later, as the builder makes it.
Condition twoConditions(const QueryBuilder &b)
{
    // Works on a copy, so the builder passed in keeps no terms.
    QueryBuilder q = b;
    // The first term has no join; the second is joined to it with And.
    QueryTerm score{QueryTerm::Join::None, *q.field(QStringLiteral("score")), QueryOp::Ge, QStringLiteral("60")};
    QueryTerm born{QueryTerm::Join::And, *q.field(QStringLiteral("birthday")), QueryOp::Ge, QStringLiteral("2000")};
    q.add(score);
    q.add(born);
    return q.condition(QDate(2026, 12, 13));
}

// The grid is opened and fully loaded before timing. Each round times setting the query filter
// until loading ends, then clears the filter untimed so the next round starts from the unfiltered
// grid.
void VekQuery(benchmark::State &state)
{
    GridResource r;
    r.title = r.table = QString::fromLatin1(kBig);
    GridSession s(on->ctx, r);
    s.open();
    s.waitLoaded();
    // The condition is built once, so its building is not part of the timed work.
    const Condition c = twoConditions(QueryBuilder(on->ctx.db, r.table, Condition(), DictionaryKey(kBig)));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        s.setFilter(GridSession::FilterLayer::Query, c);
        s.waitLoaded();
        state.SetIterationTime(ms(t) / 1000.0);
        if (!s.records().keysComplete() || s.records().rowCount() == 0)
            state.SkipWithError("keys are not all in");
        // Clearing the Query layer with an empty Condition puts the grid back to every row before
        // the next round.
        s.setFilter(GridSession::FilterLayer::Query, {});
        s.waitLoaded();
    }
}

void FloorQuery(benchmark::State &state)
{
    const QString where = QStringLiteral(" FROM \"big\" WHERE \"score\" >= 60 AND \"birthday\" >= '2000-01-01'");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // 128 is kFirstRows, the rows the record set reads before the worker's keys arrive; the
        // floor reads them in the same order.
        FloorRows("SELECT id" + where + " LIMIT 128");
        // The full, ordered list of matching keys; its length decides success.
        const long keys = FloorRows("SELECT id" + where + " ORDER BY id");
        state.SetIterationTime(ms(t) / 1000.0);
        if (keys == 0)
            state.SkipWithError("no rows found");
    }
}

void VekCrossTab(benchmark::State &state)
{
    const CrossTab cross(on->ctx.db, QString::fromLatin1(kBig), Condition(), DictionaryKey(kBig));
    // The first list holds the two dimension fields and the second the single aggregate, a sum of
    // score.
    const CrossSetup setup{{QStringLiteral("class"), QStringLiteral("birthday")},
                           {{CrossAggregate::Kind::Sum, QStringLiteral("score")}}};
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const CrossResult r = cross.run(setup);
        state.SetIterationTime(ms(t) / 1000.0);
        if (r.keys.isEmpty())
            state.SkipWithError("no groups");
    }
}

void FloorCrossTab(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The same grouping as the cross table, read whole through FloorRows, which returns the
        // number of class and birthday pairs.
        const long rows = FloorRows(QStringLiteral("SELECT \"class\", \"birthday\", sum(\"score\") FROM \"big\" "
                                                   "GROUP BY \"class\", \"birthday\" ORDER BY \"class\", \"birthday\""));
        state.SetIterationTime(ms(t) / 1000.0);
        if (rows == 0)
            state.SkipWithError("no groups");
    }
}

} // namespace

// Stores the window and path in file-wide variables that the benchmark functions read, so it must
// run before any of them. The names feed PrintSummary. Replace-all gets 3 rounds against 5 for the
// others, because each of its rounds rewrites the table twice.
void RegisterAnalysisBenchmarks(Window &window, const QString &library, std::vector<const char *> &names)
{
    on = &window;
    libraryPath = library;
    for (const char *name : {"duplicates_1m", "query_1m", "crosstab_1m", "replace_all_1m"})
        names.push_back(name);
    registerPair("duplicates_1m", VekDuplicates, FloorDuplicates, 5);
    registerPair("query_1m", VekQuery, FloorQuery, 5);
    registerPair("crosstab_1m", VekCrossTab, FloorCrossTab, 5);
    registerPair("replace_all_1m", VekReplaceAll, FloorReplaceAll, 3);
}

} // namespace vek::bench
