// The drawn benchmarks' GL set-up: Mesa's software rasteriser in a headless
// EGL context behind the GX executor, installed as the GX back end. A machine
// without one skips the benchmark with the reason rather than failing it.
#pragma once
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

struct BenchHeadlessGl {
    std::unique_ptr<GxEglHeadless> mContext;
    std::unique_ptr<GxGlExecutor> mExecutor;

    // False (the benchmark skipped with the reason) when no context opens.
    bool Open(benchmark::State& state, int width = 640, int height = 528) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        char error[256] = {};
        mContext = GxEglHeadless::Create(error, sizeof(error));
        if (!mContext) {
            state.SkipWithError(error);
            return false;
        }
        mExecutor = std::make_unique<GxGlExecutor>(*mContext);
        if (!mExecutor->Init(width, height, error, sizeof(error))) {
            state.SkipWithError(error);
            return false;
        }
        GxSetBackend(mExecutor.get());
        return true;
    }
    GxGlExecutor& Executor() { return *mExecutor; }
};
