// The quick race as --skip-fe --set AIControlPlayerCar=1 --set
// SkipFENumAICars=5 starts it: six cars on the sample circuit, each driven by
// its AI (the player's through its own driver under AI control) with full
// physics, chassis and engine and the rest of the frame. Each iteration times
// 600 frames of 1/60 s of the running race in thread CPU time; the counters
// give the time per frame, its multiple of real time and whether the heap's
// counters moved over the 600 frames.
#include "foundation/memory/allocation_counters_test_support.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kFrames = 600;
constexpr int kFrameStep = 16 << 16; // one video field, as the headless run steps

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct AIRace {
    bool mReady = false;
    int mCars = 0;

    AIRace() {
        char err[512];
        if (!PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err)) || !PlatformArenaInit()) {
            std::fprintf(stderr, "race AI bench: %s\n", err);
            return;
        }
        SkipFE = 1;
        SkipFENumAICars = 5;
        AIControlPlayerCar = true;
        InitializeEverything(0, nullptr);
        RaceStarter::StartSkipFERace();
        for (int frame = 0; frame < 5000 && TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING; ++frame)
            MainLoop(kFrameStep);
        // Past the countdown and off the grid: every car is on the move.
        for (int i = 0; i < 600; ++i) MainLoop(kFrameStep);
        mCars = int(IVehicle::GetList(VEHICLE_ALL).size());
        mReady = TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING;
    }
};

AIRace& Scene() {
    static AIRace scene;
    return scene;
}

void BM_SixAICarsRaceFrames(benchmark::State& state) {
    AIRace& scene = Scene();
    if (!scene.mReady) {
        state.SkipWithError("the race did not start");
        return;
    }
    double seconds = 0.0;
    bool flat = true;
    for (auto _ : state) {
        state.PauseTiming();
        const AllocationCounters before = TakeAllocationCounters();
        state.ResumeTiming();
        const double start = ThreadSeconds();
        for (int f = 0; f < kFrames; ++f) MainLoop(kFrameStep);
        seconds += ThreadSeconds() - start;
        state.PauseTiming();
        flat = flat && TakeAllocationCounters() == before;
        state.ResumeTiming();
    }
    const double perFrame = seconds / double(state.iterations() * kFrames);
    state.counters["cars"] = double(scene.mCars);
    state.counters["ms_per_frame"] = perFrame * 1e3;
    state.counters["x_real_time"] = (1.0 / 60.0) / perFrame;
    state.counters["heap_flat"] = flat ? 1.0 : 0.0;
}
BENCHMARK(BM_SixAICarsRaceFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
