// The base formatter against the C library's on one mixed format: each run
// times both over the same arguments and reports their ratio as a counter.
#include "foundation/base/bprintf.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

// Both sides pass seven arguments in this order, so a change here needs a change in both calls.
// With i = 1, snprintf gives 001 for the %03d, 3.142 padded to eight places, 0xbef0 and B.
constexpr const char* kFormat = "%s_%03d %8.3f %#x %c %-6s|%u";
// The clock is read twice per batch of 64 calls, which spreads the cost of reading it thinly.
constexpr int kCallsPerSide = 64;

template <class Fn>
double TimeCalls(Fn fn) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCallsPerSide; ++i) fn(i);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void BM_bSNPrintfVsSnprintf(benchmark::State& state) {
    char buf[128];
    double ours = 0.0;
    double theirs = 0.0;
    for (auto _ : state) {
        // Both sides run within one iteration, so a slow spell of the host tends to fall on both
        // and disturbs the ratio less.
        ours += TimeCalls([&](int i) {
            bSNPrintf(buf, sizeof(buf), kFormat, "CAR", i, 3.14159 * i, 0xBEEF + i, 'A' + i % 26, "body", 4000000000u);
            benchmark::DoNotOptimize(buf);
        });
        theirs += TimeCalls([&](int i) {
            snprintf(buf, sizeof(buf), kFormat, "CAR", i, 3.14159 * i, 0xBEEF + i, 'A' + i % 26, "body", 4000000000u);
            benchmark::DoNotOptimize(buf);
        });
    }
    const double calls = static_cast<double>(state.iterations()) * kCallsPerSide;
    state.counters["bSNPrintf_ns"] = ours / calls;
    state.counters["snprintf_ns"] = theirs / calls;
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0; // above 1: ours is slower
}
BENCHMARK(BM_bSNPrintfVsSnprintf);

void BM_bSNPrintfNames(benchmark::State& state) {
    char buf[64];
    int i = 0;
    for (auto _ : state) {
        // The mask keeps the number within 0 to 63, so %02d needs just two digits; the 65th call
        // starts again at 00.
        bSNPrintf(buf, sizeof(buf), "TRACKS\\STREAML%d_%02d.BUN", 5, i++ & 63);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_bSNPrintfNames);

} // namespace

BENCHMARK_MAIN();
