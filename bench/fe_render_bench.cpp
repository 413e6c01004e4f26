// One front-end frame's command stream: 200 images of a screen handed to the
// object renderer, one in ten changed each frame (rebuilt) and the rest
// resubmitted from their cached quads, recorded into the graphics FIFO; CPU
// time per frame, and the heap's allocations over 600 steady frames (none).
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_render_object.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/os_arena.h"
#include "render/assets/texture_plat.h"
#include "render/engine/render_state.h"
#include "render/engine/submission.h"
#include "render/shading/shading_setups.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr u32 kFifoSize = 1024 * 1024;
alignas(32) u8 gFifo[kFifoSize];

int PoolAllocations() {
    int n = 0;
    for (int v : TakeAllocationCounters().mPoolAllocations) n += v > 0 ? v : 0;
    return n;
}

double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void BM_FrontEndFrame200Objects(benchmark::State& state) {
    static bool arena = PlatformArenaInit();
    (void)arena;
    InitFEngMemoryPool();
    GXInit(gFifo, kFifoSize); // no back end: the stream is recorded and dropped at each flush
    eResetRenderStateCache();
    eResetShadingState();
    eClearCachedTextureState();
    eInvalidateMeshSetupCache();
    std::vector<FEImage*> images;
    for (int i = 0; i < 200; ++i) {
        FEImage* o = new FEImage();
        o->SetDataSize(sizeof(FEImageData));
        std::memset(static_cast<void*>(o->mData), 0, sizeof(FEImageData));
        FEImageData& d = *static_cast<FEImageData*>(o->mData);
        d.Rot = FEQuaternion();
        d.Pos = FEVector3(float(i % 20) * 30.0f - 300.0f, float(i / 20) * 40.0f - 200.0f, float(1 + i / 50));
        d.Size = FEVector3(24, 24, 1);
        d.Col = FEColor(0xFFFFFFFFu);
        d.LowerRight = FEVector2(1, 1);
        images.push_back(o);
    }
    cFEngRender& r = *cFEngRender::mInstance;
    int frameNumber = 0;
    auto frame = [&] {
        r.Clear();
        r.PrepForPackage(nullptr);
        for (size_t i = 0; i < images.size(); ++i) {
            if (int(i % 10) == frameNumber % 10) images[i]->mFlags |= FEObject::kNeedsRedraw;
            r.AddToRenderList(images[i]);
            images[i]->mFlags &= ~FEObject::kAllDirty; // as the engine's update clears them
        }
        r.PackageFinished(nullptr);
        GXFlush();
        ++frameNumber;
    };
    for (int i = 0; i < 60; ++i) frame(); // caches and pools reach their size
    const int before = PoolAllocations();
    for (int i = 0; i < 600; ++i) frame();
    const int steady = PoolAllocations() - before;
    double seconds = 0.0;
    for (auto _ : state) {
        const double t0 = CpuSeconds();
        frame();
        seconds += CpuSeconds() - t0;
    }
    state.counters["cpu_us_per_frame"] = 1e6 * seconds / double(state.iterations());
    state.counters["rebuilt_per_frame"] = double(r.GetRebuilt());
    state.counters["heap_allocs_over_600_frames"] = double(steady);
    for (FEImage* o : images) delete o;
}
BENCHMARK(BM_FrontEndFrame200Objects);

} // namespace

BENCHMARK_MAIN();
