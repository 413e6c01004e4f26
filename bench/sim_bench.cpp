// Simulation ticks per second with 1,000 trivial tasks spread over the 18
// slots (the system's own four included), frames of one tick and of eight.
#include "sim/events/event.h"
#include "sim/events/event_allocator.h"
#include "sim/sim/activity.h"
#include "sim/sim/sim_system.h"

#include <benchmark/benchmark.h>

namespace {

// Always running, at full speed.
class BenchActivity : public Sim::Activity, public Sim::IStateManager {
public:
    BenchActivity() : Sim::Activity(1), Sim::IStateManager(this) {}
    Sim::State OnManageState(Sim::State) override { return Sim::kStateRunning; }
    bool ShouldPauseInput() override { return false; }
    static Sim::IActivity* Construct(Sim::Param) { return new BenchActivity; }
};
// Constructing this static registers the factory under the name whose hash StartSimulation passes
// to Sim::Init. The two strings must stay the same.
const Sim::ActivityFactory::Prototype sPrototype(UCrc32("SimBenchActivity"), &BenchActivity::Construct);

// One instance owns all the added tasks. The running sum gives each call a result that BM_SimTicks
// later keeps alive.
struct Trivial : Sim::ITaskable {
    bool OnTask(HSIMTASK, float time) override {
        mSum += time;
        return true;
    }
    float mSum = 0.0f;
};
Trivial sOwner;

// Runs at each entry to the benchmark function and pairs with the Sim::Shutdown at its end. The
// event queues are started once and stay up between runs.
void StartSimulation() {
    static bool queues = false;
    if (!queues) {
        EventSys::Start(EventSys::DefaultParameters());
        queues = true;
    }
    Sim::Init(UCrc32("SimBenchActivity"), false);
    // Bounded by the live count, not by i, so tasks that Init has already added take up part of
    // kMaxTasks.
    for (int i = 0; SimTask::Count() < Sim::kMaxTasks; ++i)
        Sim::AddTask(i % Sim::kTaskSlots, 1.0f, &sOwner, 0.0f, Sim::kTaskEveryTick);
}

void BM_SimTicks(benchmark::State& state) {
    const int ticksPerFrame = int(state.range(0));
    StartSimulation();
    // The small excess keeps float rounding from leaving the step just short of its last tick.
    const float step = float(ticksPerFrame) * Sim::kTickStep + 0.001f;
    for (auto _ : state) {
        Sim::QueueEvents(step);
        EventSys::Flush(1);
        EventSys::Flush(0);
    }
    benchmark::DoNotOptimize(sOwner.mSum);
    // Counting ticks, not frames, makes the rates for 1 and 8 ticks a frame comparable.
    state.SetItemsProcessed(state.iterations() * ticksPerFrame);
    state.counters["tasks"] = double(SimTask::Count());
    Sim::Shutdown();
}
BENCHMARK(BM_SimTicks)->Arg(1)->Arg(8);

} // namespace

BENCHMARK_MAIN();
