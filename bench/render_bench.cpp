// CPU time of one display frame of a one-player race and of the front end
// (three anti-aliasing passes), with no graphics back end: what the frame's
// own bookkeeping costs before any pass draws.
#include <benchmark/benchmark.h>

#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/view.h"

namespace {

int sState = 6;

void Start() {
    static bool sStarted = [] {
        gRenderHooks.mGameFlowState = [] { return sState; };
        Render::Init();
        static CameraMover sMover(EVIEW_PLAYER1, CM_NONE_TYPE); // enables itself
        return true;
    }();
    (void)sStarted;
}

void DisplayFrame(benchmark::State& state) {
    Start();
    sState = static_cast<int>(state.range(0));
    for (auto _ : state) eDisplayFrame();
}
BENCHMARK(DisplayFrame)->Arg(6)->Arg(3)->ArgNames({"gameflow"});

} // namespace

BENCHMARK_MAIN();
