// The headless display's frame end: display copy, flip and virtual retrace,
// without screenshots and with a PNG written every frame (Mesa's software
// renderer; the EFB holds one cleared frame, as the game draws nothing yet).
#include "platform/gx/gx_display.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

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
    for (auto _ : state) GxDisplayAdvanceFrame();
    GxDisplayClose();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void BM_PresentHeadless(benchmark::State& state) { Present(state, 0); }
void BM_PresentHeadlessWithPngEachFrame(benchmark::State& state) { Present(state, 1); }
BENCHMARK(BM_PresentHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentHeadlessWithPngEachFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
