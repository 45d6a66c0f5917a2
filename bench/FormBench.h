#pragma once

#include <benchmark/benchmark.h>

namespace vek {
struct AppContext;
}

namespace vek::bench {

// Opening a two-page data form over "big" to its first record, and over "small" (the
// same form over a thousand rows) as the floor. The form's catalog rows are made on
// first use.
void SetUpFormBench(AppContext &ctx);
void VekFormOpen1m(benchmark::State &state);
void VekFormOpen1k(benchmark::State &state);

} // namespace vek::bench
