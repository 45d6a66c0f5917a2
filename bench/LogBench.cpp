// The log window over a million entries to its first screen, against the same window over
// a thousand: a lazy log costs the same whatever its length.

#include "BenchWindow.h"

#include "catalog/Catalog.h"
#include "grid/GridTableModel.h"
#include "messaging/ui/TfrmLog.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTableView>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

using namespace vek;
using namespace vek::bench;

namespace {

struct LogLibrary {
    TDModule db;
    std::unique_ptr<Window> window;
};

QTemporaryDir *dir = nullptr;
LogLibrary *big = nullptr;
LogLibrary *small = nullptr;

// A library whose log holds rows entries over a few titles, users and days.
LogLibrary *makeLibrary(const QString &name, int rows)
{
    auto *lib = new LogLibrary;
    const QString path = dir->filePath(name);
    lib->db.createSqliteFile(path);
    CreateFullCatalog(lib->db);
    Transaction t(lib->db);
    Query insert(lib->db);
    insert.prepare(QStringLiteral("INSERT INTO usys_log (应用名称, 类型, 用户, 日期, 时间) "
                                  "VALUES (:HostTitle, :HostKind, :HostUser, :HostDate, :HostTime)"));
    const char *titles[] = {"学生档案", "教师档案", "成绩", "数据字典"};
    const char *kinds[] = {"进入", "退出", "删除", "定义"};
    const QDate first(2020, 1, 1);
    for (int i = 0; i < rows; ++i) {
        insert.bind(QStringLiteral(":HostTitle"), QString::fromUtf8(titles[i % 4]));
        insert.bind(QStringLiteral(":HostKind"), QString::fromUtf8(kinds[(i / 4) % 4]));
        insert.bind(QStringLiteral(":HostUser"), QStringLiteral("user%1").arg(i % 37));
        insert.bind(QStringLiteral(":HostDate"), first.addDays(i / 500));
        insert.bind(QStringLiteral(":HostTime"), QStringLiteral("%1:%2:00").arg(i % 24).arg(i % 60));
        insert.exec();
    }
    t.commit();
    lib->window = std::make_unique<Window>(lib->db, dir->filePath(name + QStringLiteral(".Ini")));
    lib->window->ctx.user = CurrentUser{QStringLiteral("admin"), 0};
    return lib;
}

// Opens the log as a system user (every entry) and paints its first screen.
void openLog(benchmark::State &state, LogLibrary *lib)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<TfrmLog>(lib->window->ctx);
        if (!w->load()) {
            state.SkipWithError("the log did not open");
            return;
        }
        // The window drawn as it first shows: the grid paints the cells of its first screen.
        w->resize(1000, 700);
        QPixmap screen = w->grab();
        benchmark::DoNotOptimize(screen);
        state.SetIterationTime(ms(t) / 1000.0);
        if (w->model().rowCount() < 40)
            state.SkipWithError("the first screen is not full");
        w.reset(); // the worker reading the rest is cancelled: not part of the first screen
    }
}
void LogOpen1m(benchmark::State &state) { openLog(state, big); }
void LogOpen1k(benchmark::State &state) { openLog(state, small); }

} // namespace

int main(int argc, char **argv)
{
    UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    dir = &folder;
    try {
        big = makeLibrary(QStringLiteral("log1m.vek"), 1000000);
        small = makeLibrary(QStringLiteral("log1k.vek"), 1000);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot make the libraries: %s\n", e.what());
        return 1;
    }
    registerPair("log_open_1m", LogOpen1m, LogOpen1k, 30);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary(reporter, {"log_open_1m"});
    delete big;
    delete small;
    return 0;
}
