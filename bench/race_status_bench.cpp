// GRaceStatus::Update for six racers over scripted cars on a 1,000 m route:
// time per tick as a share of the 1/60 s tick, and the heap's allocations over
// 600 ticks (flat: the tick allocates nothing).
#include "foundation/memory/allocation_counters_test_support.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "sim/iface/simable.h"
#include "sim/events/event.h"
#include "sim/events/event_allocator.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_object.h"
#include "sim/sim/sim_system.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Position and velocities are fixed: the bench moves a car along the route only by changing
// mRemaining, which the path distance hook hands out.
class BenchCar : public Sim::Object, public ISimable {
public:
    BenchCar() : Sim::Object(8), ISimable(this), mBody(this) {}
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    IRigidBody* GetRigidBody() override { return &mBody; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 40.0f}; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = {0.0f, 0.0f, 0.0f}; }
    bool IsRigidBodySimple() const override { return false; }
    void Kill() override {}
    SimTest::RigidBodyStub mBody;
    UMath::Vector3 mPosition = {0.0f, 0.0f, 0.0f};
    float mRemaining = 500.0f;
};

// Sums the positive pool counters only: 3, -1 and 2 would give 5.
int Allocations() {
    int n = 0;
    for (int v : TakeAllocationCounters().mPoolAllocations) n += v > 0 ? v : 0;
    return n;
}

void BM_RaceStatusUpdateSixRacers(benchmark::State& state) {
    // The benchmark library may call this function several times while it settles the iteration
    // count, so the event system is started on the first call alone.
    static bool queues = false;
    if (!queues) {
        EventSys::Start(EventSys::DefaultParameters());
        queues = true;
    }
    // The cast holds only because every car added to the status below is a BenchCar.
    gRaceAICalls.mPathDistanceRemaining = [](ISimable* car) { return static_cast<BenchCar*>(car)->mRemaining; };
    GRaceStatus status;
    GRaceFigures figures;
    figures.mType = 6;
    figures.mTimeLimit = 600.0f;
    status.SetRaceFigures(figures);
    GRaceRoute& route = status.GetRoute();
    route.mSegmentCount = 1;
    route.mSegmentLengths[0] = route.mRaceLength = route.mFirstLapLength = route.mLapLength = 1000.0f;
    BenchCar cars[6];
    for (int i = 0; i < 6; ++i) {
        status.AddSimablePlayer(&cars[i])->StartRace();
        cars[i].mRemaining = 900.0f - 100.0f * float(i);
    }
    status.StartMasterTimer();
    const float dt = Sim::kTickStep;
    auto tick = [&] {
        Sim::Internal::mTime += dt;
        // Half a metre a tick, and back to 900 m once 1 m or less is left. The last car starts at
        // 400 m and still has 100 m after the 600 counted ticks, so no car wraps while allocations
        // are counted.
        for (BenchCar& c : cars) c.mRemaining = c.mRemaining > 1.0f ? c.mRemaining - 0.5f : 900.0f;
        status.Update(dt);
        // Flushing belongs to the tick, so its time and allocations are measured with the
        // update's.
        EventSys::Flush(0);
    };
    const int before = Allocations();
    for (int i = 0; i < 600; ++i) tick();
    const int after = Allocations();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        tick();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // A mean of 16.7 microseconds against a step of 1/60 s gives 0.001.
    state.counters["share_of_tick"] = seconds / double(state.iterations()) / double(Sim::kTickStep);
    state.counters["allocs_over_600_ticks"] = double(after - before);
    // The hooks are global and outlive this function, so they go back to their defaults.
    gRaceAICalls = GRaceAICalls();
}
BENCHMARK(BM_RaceStatusUpdateSixRacers);

} // namespace

BENCHMARK_MAIN();
