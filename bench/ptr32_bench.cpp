// Cost of reading through a 4-byte pointer slot against a native pointer.
#include "foundation/base/ptr32.h"

#include <benchmark/benchmark.h>

static void BM_Ptr32Deref(benchmark::State& state) {
    static int values[64];
    Ptr32<int> slots[64];
    for (int i = 0; i < 64; ++i) slots[i].Set(&values[i]);
    for (auto _ : state) {
        int sum = 0;
        for (auto& s : slots) sum += *s;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Ptr32Deref);

BENCHMARK_MAIN();
