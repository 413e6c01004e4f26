// The headless display's frame end: display copy, flip and virtual retrace,
// without screenshots and with a PNG written every frame (Mesa's software
// renderer; the EFB holds one cleared frame, as the game draws nothing yet).
// Each iteration also times the frame end with no back end (the calls made,
// the stream dropped at the flush, the retrace still virtual), so the
// counters give the display's cost against the frame's without drawing, in
// the same run.
#include "platform/gx/gx_display.h"
#include "platform/gx/gx_backend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Present(benchmark::State& state, u32 every) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string dir = (std::filesystem::temp_directory_path() / "kl_display_bench").string();
    GxDisplayOptions options;
    options.mScreenshotEvery = every;
    options.mScreenshotDir = dir;
    char error[512];
    if (!GxDisplayOpen(options, error, sizeof(error))) {
        state.SkipWithError(error);
        return;
    }
    GxBackend* backend = GxGetBackend();
    double drawn = 0.0, undrawn = 0.0;
    for (auto _ : state) {
        const double start = WallSeconds();
        GxDisplayAdvanceFrame();
        drawn += WallSeconds() - start;
        state.PauseTiming();
        GxSetBackend(nullptr);
        const double bare = WallSeconds();
        GxDisplayAdvanceFrame();
        undrawn += WallSeconds() - bare;
        GxSetBackend(backend);
        state.ResumeTiming();
    }
    GxDisplayClose();
    const double n = double(state.iterations());
    state.counters["drawn_ms"] = drawn / n * 1e3;
    state.counters["undrawn_ms"] = undrawn / n * 1e3;
    state.counters["drawn_vs_undrawn"] = undrawn > 0.0 ? drawn / undrawn : 0.0;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void BM_PresentHeadless(benchmark::State& state) { Present(state, 0); }
void BM_PresentHeadlessWithPngEachFrame(benchmark::State& state) { Present(state, 1); }
BENCHMARK(BM_PresentHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresentHeadlessWithPngEachFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
