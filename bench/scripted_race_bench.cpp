// A scripted race of the sample disc as kerbline --skip-fe --set
// SkipFERaceID=<race> --set SkipFENumAICars=5 --set AIControlPlayerCar=1
// starts it: six cars driven by their AI with full physics, chassis and
// engine, the race status ranking them, and the race's script answering its
// triggers and timers. Each iteration times 600 frames of 1/60 s of the race's
// second lap in thread CPU time; the counters give the time per frame, its
// multiple of real time and the share of iterations whose 600 frames left the
// heap's counters as they were. KL_BENCH_RACE=<id> picks the race: the grip
// race by default, 1_2_1 the sector shootout, 1_6_1 the drift race, ...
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
constexpr float kFrameMs = 16.0f; // one video field, as the headless run steps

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
        UseVirtualFrames(); // sections stream in by frames, never late because the host is busy
        SkipFE = 1;
        SkipFENumAICars = 5;
        AIControlPlayerCar = true;
        InitializeEverything(0, nullptr);
        RaceStarter::StartSkipFERace();
        for (int frame = 0; frame < 6000 && !(TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING && EveryRacerRacing());
             ++frame)
            StepFrame(kFrameMs);
        // The first lap warms the pools: the whole field's first crossing of
        // each trigger sets how many messages are ever in flight at once. (A
        // drag or wheelie run is over by then: its frames time the post-race.)
        if (GRaceStatus* rs = GRaceStatus::fObj; rs && EveryRacerRacing()) {
            GRacerInfo* first = rs->GetRacerInfo(0);
            for (int frame = 0; frame < 30000 && first->GetLapsCompleted() < 1 && !first->IsFinished(); ++frame)
                StepFrame(kFrameMs);
            mReady = true;
        }
        mCars = int(IVehicle::GetList(VEHICLE_ALL).size());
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
    int flat = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const AllocationCounters before = TakeAllocationCounters();
        state.ResumeTiming();
        const double start = ThreadSeconds();
        for (int f = 0; f < kFrames; ++f) StepFrame(kFrameMs);
        seconds += ThreadSeconds() - start;
        state.PauseTiming();
        if (TakeAllocationCounters() == before) ++flat;
        state.ResumeTiming();
    }
    const double perFrame = seconds / double(state.iterations() * kFrames);
    state.counters["cars"] = double(scene.mCars);
    state.counters["ms_per_frame"] = perFrame * 1e3;
    state.counters["x_real_time"] = (1.0 / 60.0) / perFrame;
    // Of the iterations, how many left the heap's counters as they were.
    state.counters["heap_flat"] = double(flat) / double(state.iterations());
}
BENCHMARK(BM_ScriptedRaceSixCarsFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
