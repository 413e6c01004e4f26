// Rigid-body ticks on a full heap: the 6 sample cars and 58 bins (the whole
// pool of 64 complex bodies) with 42 simple props, on flat ground with one
// barrier. Each iteration builds the heap and times 600 ticks of 1/60 s;
// the counter gives the time per tick.
#include "tests/scenes/body_heap_scene.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kTicks = 600;

void BM_BodyHeap600Ticks(benchmark::State& state) {
    Scenes::BodyHeapOptions options;
    options.mBins = RigidBody::kMaxBodies - options.mCars;
    options.mSimple = 42;
    for (auto _ : state) {
        // Timed by hand: building and tearing down the heap is not a tick.
        Scenes::BodyHeapScene scene(options);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTicks; ++i) scene.Step();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene.Hash());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["tick"] = benchmark::Counter(double(kTicks), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_BodyHeap600Ticks)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
