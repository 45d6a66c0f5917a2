// Speed of the grid on a million-row library. Each figure is measured twice: through the
// grid window's own path (GridSession: dictionary, settings, column plan, first screen,
// the worker's keys, classification and footers) and, as the floor, with the bare SQLite
// C API running the same statements on the same file.

#include "BenchLibrary.h"
#include "BenchServer.h"
#include "BenchWindow.h"
#include "DetailBench.h"
#include "FormBench.h"

#include "grid/GridSession.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vek;
using namespace vek::bench;

namespace {

Library *lib = nullptr;

Window *window = nullptr;

// Opens a grid on table as the window does: records, columns, tree and footers asked for.
std::unique_ptr<GridSession> openGrid(const char *table, Window *on = window)
{
    GridResource r;
    r.title = r.table = QString::fromLatin1(table);
    auto s = std::make_unique<GridSession>(on->ctx, r);
    s->open();
    s->buildColumns();
    s->requestClassTree(ClassFields{QStringLiteral("class"), {}, {}}, true);
    s->requestFooters();
    return s;
}

// What a view paints: the text of every cell of a screen.
void showScreen(GridViewModel &m, int first)
{
    const int columns = m.columnCount();
    for (int r = first; r < first + kScreen; ++r) {
        for (int c = 0; c < columns; ++c) {
            QVariant v = m.data(m.index(r, c));
            benchmark::DoNotOptimize(v);
        }
    }
}

void firstScreen(benchmark::State &state, const char *table)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto s = openGrid(table);
        showScreen(s->model(), 0);
        state.SetIterationTime(ms(t) / 1000.0);
        s.reset(); // the worker is cancelled: not part of the first screen
    }
}
void VekFirstScreen1m(benchmark::State &state) { firstScreen(state, kBig); }
void VekFirstScreen1k(benchmark::State &state) { firstScreen(state, kSmall); }

void openComplete(benchmark::State &state, Window *on)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto s = openGrid(kBig, on);
        showScreen(s->model(), 0);
        s->waitLoaded();
        state.SetIterationTime(ms(t) / 1000.0);
        if (s->model().rowCount() != kRows || s->footerValues().count.value("score").toLongLong() != kRows)
            state.SkipWithError("keys or footers are wrong");
    }
}
void VekOpenComplete(benchmark::State &state) { openComplete(state, window); }

void FloorOpenComplete(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        FloorFirstRows(FirstRowsSql(QString()), kFirstRows);
        if (FloorKeys(KeysSql(QString())).size() != size_t(kRows))
            state.SkipWithError("floor read the wrong keys");
        FloorTree();
        FloorFooters();
        state.SetIterationTime(ms(t) / 1000.0);
    }
}

// A grid with every key in, for the sorts and the scrolling.
std::unique_ptr<GridSession> loadedGrid(Window *on = window)
{
    auto s = openGrid(kBig, on);
    s->waitLoaded();
    return s;
}

// What a title click on the text column "name" sorts by: pinyin order.
const QString kByName = QStringLiteral("\"name\" COLLATE PINYIN ASC");
QString byName(Window *on)
{
    return on->ctx.db.dialect().pinyinOrder(QStringLiteral("\"name\"")) + QStringLiteral(" ASC");
}

void VekSortFirstScreen(benchmark::State &state)
{
    auto s = loadedGrid();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        s->model().setOrder(kByName);
        showScreen(s->model(), 0);
        state.SetIterationTime(ms(t) / 1000.0);
        s->waitLoaded();
        s->model().setOrder(QString());
        s->waitLoaded();
    }
}

void FloorSortFirstScreen(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        FloorFirstRows(FirstRowsSql(kByName), kFirstRows);
        state.SetIterationTime(ms(t) / 1000.0);
    }
}

void sortComplete(benchmark::State &state, Window *on)
{
    auto s = loadedGrid(on);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        s->model().setOrder(byName(on));
        s->waitLoaded();
        state.SetIterationTime(ms(t) / 1000.0);
        if (!s->records().keysComplete() || s->model().rowCount() != kRows)
            state.SkipWithError("keys are not all in");
        s->model().setOrder(QString());
        s->waitLoaded();
    }
}
void VekSortComplete(benchmark::State &state) { sortComplete(state, window); }

void FloorSortComplete(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto keys = FloorKeys(KeysSql(kByName));
        state.SetIterationTime(ms(t) / 1000.0);
        if (keys.size() != size_t(kRows))
            state.SkipWithError("floor read the wrong keys");
    }
}

constexpr int kScrollScreens = 1000;
constexpr int kScrollFrom = 500000;

void VekScroll(benchmark::State &state)
{
    auto s = loadedGrid();
    GridViewModel &m = s->model();
    for (auto _ : state) {
        s->records().forgetRows(); // every round reads the rows anew
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kScrollScreens; ++i)
            showScreen(m, kScrollFrom + i * kScreen);
        state.SetIterationTime(ms(t) / 1000.0);
    }
    if (m.data(m.index(kScrollFrom, 0)).toInt() != kScrollFrom + 1)
        state.SkipWithError("the rows are not the records");
}

void FloorScroll(benchmark::State &state)
{
    const auto keys = FloorKeys(KeysSql(QString()));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        FloorRowsByKey(keys, kScrollFrom, kScrollScreens * kScreen);
        state.SetIterationTime(ms(t) / 1000.0);
    }
}

ServerLibrary *server = nullptr;
Window *serverWindow = nullptr;

void PgVekOpenComplete(benchmark::State &state) { openComplete(state, serverWindow); }
void PgVekSortComplete(benchmark::State &state) { sortComplete(state, serverWindow); }

void PgFloorOpen(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        PgFloorOpenComplete(*server);
        state.SetIterationTime(ms(t) / 1000.0);
    }
}

void PgFloorSort(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const long keys = PgFloorSortedKeys(*server, byName(serverWindow).toUtf8().constData());
        state.SetIterationTime(ms(t) / 1000.0);
        if (keys != kRows)
            state.SkipWithError("floor read the wrong keys");
    }
}

} // namespace

int main(int argc, char **argv)
{
    UseOffscreenWithoutDisplay(); // the data form and the log are windows
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        lib = OpenLibrary();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot make the library: %s\n", e.what());
        return 1;
    }
    window = new Window(lib->db, lib->dir.filePath(QStringLiteral("vek2000.Ini")));
    // A few rounds of each: every round reads or sorts a million rows.
    std::vector<const char *> names = {"first_screen_1m_vs_1k", "open_complete_1m", "sort_first_screen_1m",
                                             "sort_complete_1m", "scroll_pages_1m"};
    registerPair(names[0], VekFirstScreen1m, VekFirstScreen1k, 30); // a few ms each: more rounds for a steady mean
    registerPair(names[1], VekOpenComplete, FloorOpenComplete, 5);
    registerPair(names[2], VekSortFirstScreen, FloorSortFirstScreen, 5);
    registerPair(names[3], VekSortComplete, FloorSortComplete, 5);
    // A round of the scroll is some 30 ms: more rounds, so one slow spell of the machine
    // does not make the figure.
    registerPair(names[4], VekScroll, FloorScroll, 20);
    RegisterAnalysisBenchmarks(*window, lib->path, names);
    RegisterExportBenchmarks(*window, lib->path, names);
    SetUpFormBench(window->ctx);
    names.push_back("form_open_1m");
    registerPair("form_open_1m", VekFormOpen1m, VekFormOpen1k, 30);
    SetUpDetailBench(window->ctx, lib->path);
    names.push_back("detail_follow_1m");
    registerPair("detail_follow_1m", VekDetailFollow, FloorDetailFollow, 20);
    // With a server named (as ./test.sh names its cluster), the same against libpq.
    try {
        server = OpenServerLibrary();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot make the server library: %s\n", e.what());
        return 1;
    }
    if (server) {
        serverWindow = new Window(server->db, lib->dir.filePath(QStringLiteral("vek2000.Ini")));
        names.push_back("pg_open_complete_1m");
        names.push_back("pg_sort_complete_1m");
        registerPair("pg_open_complete_1m", PgVekOpenComplete, PgFloorOpen, 3);
        registerPair("pg_sort_complete_1m", PgVekSortComplete, PgFloorSort, 3);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    PrintSummary(reporter, names);
    CloseExportBenchmarks();
    delete window;
    delete serverWindow;
    CloseServerLibrary(server);
    CloseLibrary(lib);
    return 0;
}
