#pragma once

#include <QString>
#include <benchmark/benchmark.h>

namespace vek {
struct AppContext;
}

namespace vek::bench {

// Moving the master to its next record with a million-row detail table (an indexed link
// column, 25,000 detail rows a master) until the detail page holds its keys and first
// screen; the floor runs the same keyed statements through the bare C API. The tables
// are added to the library on first use.
void SetUpDetailBench(AppContext &ctx, const QString &libraryPath);
void VekDetailFollow(benchmark::State &state);
void FloorDetailFollow(benchmark::State &state);

} // namespace vek::bench
