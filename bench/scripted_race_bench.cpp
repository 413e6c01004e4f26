// A scripted race of the sample disc as kerbline --skip-fe --set
// SkipFERaceID=<race> --set SkipFENumAICars=5 --set AIControlPlayerCar=1
// starts it: six cars driven by their AI with full physics, chassis and
// engine, the race status ranking them, and the race's script answering its
// triggers and timers. Each iteration times 600 frames of 1/60 s of the race
// once every racer's clock runs, in thread CPU time; the counters give the
// time per frame, its multiple of real time and whether the heap's counters
// moved over the 600 frames. KL_BENCH_RACE=<id> picks the race (the grip
// race by default; 1_6_1 the drift race, 1_2_1 the sector shootout, ...).
#include "foundation/memory/allocation_counters_test_support.h"
#include "gameplay/race/race_status.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/vehicle.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kFrames = 600;
constexpr int kFrameStep = 16 << 16; // one video field, as the headless run steps

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Past the intro and the countdown: the script has started every racer.
bool EveryRacerRacing() {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs || rs->GetRacerCount() < 6) return false;
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        const GRacerInfo* r = rs->GetRacerInfo(i);
        if (!r || r->GetRaceTime() < 2.0f) return false;
    }
    return true;
}

struct ScriptedRace {
    bool mReady = false;
    int mCars = 0;

    ScriptedRace() {
        char err[512];
        if (!PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err)) || !PlatformArenaInit()) {
            std::fprintf(stderr, "scripted race bench: %s\n", err);
            return;
        }
        const char* race = std::getenv("KL_BENCH_RACE");
        std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", race && race[0] ? race : "1_1_1");
        SkipFE = 1;
        SkipFENumAICars = 5;
        AIControlPlayerCar = true;
        InitializeEverything(0, nullptr);
        RaceStarter::StartSkipFERace();
        for (int frame = 0; frame < 6000 && !(TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING && EveryRacerRacing());
             ++frame)
            MainLoop(kFrameStep);
        mCars = int(IVehicle::GetList(VEHICLE_ALL).size());
        mReady = EveryRacerRacing();
    }
};

ScriptedRace& Scene() {
    static ScriptedRace scene;
    return scene;
}

void BM_ScriptedRaceSixCarsFrames(benchmark::State& state) {
    ScriptedRace& scene = Scene();
    if (!scene.mReady) {
        state.SkipWithError("the race's script did not start its six racers");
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
BENCHMARK(BM_ScriptedRaceSixCarsFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
