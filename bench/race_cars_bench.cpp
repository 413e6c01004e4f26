// Six full-physics cars on the sample circuit's grid, the quick race
// running as the headless program runs it (--skip-fe --no-display): rigid
// bodies, world collision, chassis and engine, with the rest of the frame,
// the virtual clock's alarms and the sound. All six get the same scripted
// pedals (a launch, a run along the straight, a stop); each iteration puts
// them back on the grid and times 600 frames by the wall clock, so the
// threads that take turns with the main thread (the timer thread on each
// 100 Hz tick, the sound driver on each audio frame) count too. The counters
// give the wall time per frame and its multiple of real time; the CPU time
// of every thread per frame and its multiple of real time (what one core
// does, however busy the host is); the main thread's share of the wall time;
// the host wake-ups between threads a frame (each a futex wake and a wait);
// and whether the heap's counters moved over the 600 frames.
#include "bench/six_cars_scene.h"
#include "cars/data/car_part_db.h"
#include "cars/data/ride_info.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "physics/vehicle/pvehicle.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "platform/os_thread.h"
#include "sim/iface/input.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "world/collision/collision_mgr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace klbench;


void BM_SixCarsRaceFrames(benchmark::State& state) {
    SixCars& scene = HeadlessScene();
    if (!scene.mReady) {
        state.SkipWithError("the six cars were not built");
        return;
    }
    double seconds = 0.0;
    double mainSeconds = 0.0;
    double cpuSeconds = 0.0;
    u64 wakeUps = 0;
    bool flat = true;
    float slowest = 1e9f; // km/h, the slowest car at the end of the full gas
    for (auto _ : state) {
        state.PauseTiming();
        scene.Regrid();
        const AllocationCounters before = TakeAllocationCounters();
        state.ResumeTiming();
        const double start = WallSeconds();
        const double mainStart = ThreadSeconds();
        const double cpuStart = ProcessSeconds();
        const u64 wakeUpsStart = PlatformThreadWakeUps();
        for (int f = 0; f < kFrames; ++f) {
            scene.Script(f);
            scene.Frame();
            if (f == 239) {
                state.PauseTiming();
                for (ISimable* car : scene.mCars)
                    if (const IRigidBody* body = car->GetRigidBody()) slowest = std::min(slowest, 3.6f * body->GetRired());
                state.ResumeTiming();
            }
        }
        seconds += WallSeconds() - start;
        mainSeconds += ThreadSeconds() - mainStart;
        cpuSeconds += ProcessSeconds() - cpuStart;
        wakeUps += PlatformThreadWakeUps() - wakeUpsStart;
        state.PauseTiming();
        flat = flat && TakeAllocationCounters() == before;
        state.ResumeTiming();
    }
    const double frames = double(state.iterations() * kFrames);
    const double perFrame = seconds / frames;
    state.counters["cars"] = double(scene.mCars.size());
    state.counters["ms_per_frame"] = perFrame * 1e3;
    state.counters["x_real_time"] = scene.FrameSeconds() / perFrame;
    state.counters["cpu_ms_per_frame"] = cpuSeconds / frames * 1e3;
    state.counters["cpu_x_real_time"] = scene.FrameSeconds() / (cpuSeconds / frames);
    state.counters["main_thread_share"] = mainSeconds / seconds;
    state.counters["wakeups_per_frame"] = double(wakeUps) / frames;
    state.counters["heap_flat"] = flat ? 1.0 : 0.0;
    state.counters["slowest_kmh_at_4s"] = slowest; // every car drove
}
BENCHMARK(BM_SixCarsRaceFrames)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
