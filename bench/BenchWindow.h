#pragma once

// Pieces every benchmark file shares: what a window needs around its work, the timing,
// and the pairs of ours and the floor that the summary lines compare.

#include "platform/AppContext.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vek::bench {

// What a window needs around its session, on a library's connection.
struct Window {
    Window(TDModule &db, const QString &iniPath) : ini(iniPath), ctx{db, ini, prompter, clock} {}
    IniFile ini;
    ScriptedPrompter prompter;
    SystemClock clock;
    AppContext ctx;
};

inline double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// name/vek and name/floor, timed by hand, the given number of rounds each.
inline void registerPair(const char *name, void (*vek)(benchmark::State &), void (*floor)(benchmark::State &),
                         int iterations)
{
    for (auto [side, fn] : {std::pair{"/vek", vek}, std::pair{"/floor", floor}}) {
        benchmark::RegisterBenchmark((std::string(name) + side).c_str(), fn)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(iterations);
    }
}

// Windows are drawn off screen where there is no display.
inline void UseOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Keeps the mean time of every run for the summary lines.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> meanMs;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                meanMs[r.run_name.function_name] = r.real_accumulated_time * 1000.0 / double(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// One line "name: X ms floor: Y ms ratio: Z" for each pair registered under a name.
inline void PrintSummary(const SummaryReporter &reporter, const std::vector<const char *> &names)
{
    for (const char *name : names) {
        const auto x = reporter.meanMs.find(std::string(name) + "/vek");
        const auto y = reporter.meanMs.find(std::string(name) + "/floor");
        if (x == reporter.meanMs.end() || y == reporter.meanMs.end())
            continue;
        std::printf("%s: %.2f ms floor: %.2f ms ratio: %.2f\n", name, x->second, y->second, x->second / y->second);
    }
}

// The duplicate check, the query builder, the cross table and replace-all on "big" of
// the library file; their names are added to names for the summary.
void RegisterAnalysisBenchmarks(Window &window, const QString &library, std::vector<const char *> &names);
// Every row of "big" to CSV through the grid's export, against the sqlite3 shell;
// CloseExportBenchmarks drops the grid it kept open before the library closes.
void RegisterExportBenchmarks(Window &window, const QString &library, std::vector<const char *> &names);
void CloseExportBenchmarks();

} // namespace vek::bench
