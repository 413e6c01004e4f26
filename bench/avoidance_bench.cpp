// The AI's view of the cars around it: the neighbour-list refresh of 100
// moving bodies by sweep and prune beside the pairwise overlap check of the
// same scene, and one car's collision prediction and handling against five
// others bunched on its road, per car and tick.
#include "ai/driveline/collision_gates.h"
#include "ai/tactics/avoidable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times neighbour finding and collision handling on scenes made in memory. Both neighbour
// benchmarks build the same seeded Scene, so they work on the same bodies and drift; Body hands
// its position and radius to the avoidable update when asked. The collision benchmark puts six
// cars on copies of one straight road and runs detection, handling and smoothing in that order,
// with Host keeping the records and answering the passes' questions.
struct Body : AIAvoidable {
    Body() : AIAvoidable(nullptr) {}
    bool OnUpdateAvoidable(UMath::Vector3& position, float& radius) override {
        position = mAt;
        radius = mRadius;
        return true;
    }
    UMath::Vector3 mAt{0.0f, 0.0f, 0.0f};
    float mRadius = 3.0f;
};

// 100 bodies on a 400 m square, drifting a little each refresh as cars do.
struct Scene {
    // The fixed seed gives every Scene the same bodies and the same drift, which makes the two
    // refresh timings comparable.
    Scene() : rng(5) {
        std::uniform_real_distribution<float> place(0.0f, 400.0f), radius(2.0f, 20.0f);
        for (int i = 0; i < 100; ++i) {
            bodies.push_back(std::make_unique<Body>());
            // Values in braces are evaluated left to right, so x is drawn before z and the layout
            // does not depend on the compiler.
            bodies.back()->mAt = UMath::Vector3{place(rng), 0.0f, place(rng)};
            bodies.back()->mRadius = radius(rng);
        }
    }
    // A step of at most 1 m per axis hardly changes the bodies' order along an axis, the case that
    // sweep and prune is good at.
    void Drift() {
        std::uniform_real_distribution<float> step(-1.0f, 1.0f);
        for (auto& b : bodies) b->mAt.x += step(rng), b->mAt.z += step(rng);
    }
    std::mt19937 rng;
    std::vector<std::unique_ptr<Body>> bodies;
};

void BM_NeighbourRefreshSweepAndPrune(benchmark::State& state) {
    Scene scene;
    // One update runs before the loop, so what the first one costs for new bodies is not timed.
    AIAvoidable::UpdateAllAvoidables(0.0f);
    for (auto _ : state) {
        scene.Drift();
        AIAvoidable::UpdateAllAvoidables(0.125f);
        benchmark::DoNotOptimize(scene.bodies[0]->GetAvoidableNeighbors().size());
    }
}
BENCHMARK(BM_NeighbourRefreshSweepAndPrune);

// The same refresh answered pair by pair.
void BM_NeighbourRefreshPairwise(benchmark::State& state) {
    Scene scene;
    std::vector<std::vector<const Body*>> lists(scene.bodies.size());
    // A body has at most 99 neighbours, so this room is enough and the timed loop never allocates;
    // clear() keeps the capacity.
    for (auto& l : lists) l.reserve(scene.bodies.size());
    for (auto _ : state) {
        scene.Drift();
        for (auto& l : lists) l.clear();
        const size_t n = scene.bodies.size();
        for (size_t i = 0; i < n; ++i) {
            const Body& a = *scene.bodies[i];
            // Starting at i + 1 visits each pair once, 4950 pairs for 100 bodies, and an overlap
            // is entered in both lists.
            for (size_t j = i + 1; j < n; ++j) {
                const Body& b = *scene.bodies[j];
                const float r = a.mRadius + b.mRadius;
                const float dx = a.mAt.x - b.mAt.x, dz = a.mAt.z - b.mAt.z;
                // This compares |dx| and |dz| with r, a square and not a circle: with r = 7,
                // offsets of 6 and -6 count although the bodies are about 8.5 m apart.
                if (dx <= r && -dx <= r && dz <= r && -dz <= r) {
                    lists[i].push_back(&b);
                    lists[j].push_back(&a);
                }
            }
        }
        benchmark::DoNotOptimize(lists[0].size());
    }
}
BENCHMARK(BM_NeighbourRefreshPairwise);

struct Host : driveline::CollisionPassHost {
    AI::CollisionInfo* FindRecord(const IVehicleAI* other) override {
        for (unsigned i = 0; i < used; ++i)
            if (records[i].other.ai == other) return &records[i];
        return nullptr;
    }
    // The slot is cleared as it is handed out; after eight records the answer is null.
    AI::CollisionInfo* NewRecord() override { return used < 8 ? &(records[used++] = AI::CollisionInfo{}) : nullptr; }
    void MeasureGap(AI::CollisionInfo& r, const AIVehicleFutureInfo&, float t) override { r.hit_time = t; }
    void RaiseRiredLevel() override { ++raised; }
    void KeepGatesOptimised(unsigned) override {}
    void BrakeBehind(const AIVehicleFutureInfo& own, const AIVehicleFutureInfo& other, float, float gap, float,
                     float) override {
        // The pass works on the own car's gates in place, so own.gates must be set.
        driveline::BrakeBehindGates(*own.gates, own, other, gap);
    }
    driveline::vec2 OwnPosition() override { return {0.0f, 0.0f}; }
    driveline::vec2 CurrentPosition(const IVehicleAI*) override { return {0.0f, 6.0f}; }
    AI::CollisionInfo records[8];
    unsigned used = 0;
    int raised = 0;
};

// The gates stand 3 m apart, the last at 231 m, and rired falls from 30 to 29.1 over ten gates
// before it starts again.
driveline::gate_vector<78> Road() {
    driveline::gate_vector<78> gates;
    for (unsigned k = 0; k < 78; ++k) {
        driveline::road_gate g{};
        g.pos = {0.0f, 3.0f * float(k)};
        g.dir = {1.0f, 0.0f};
        g.left = g.road_left = -6.0f;
        g.right = g.road_right = 6.0f;
        g.line_a = -5.0f;
        g.line_b = 5.0f;
        g.rired = 30.0f - 0.1f * float(k % 10);
        g.rired_limit = 100.0f;
        gates.push_back(g);
    }
    return gates;
}

// Six cars within 12 m, all on the same road: detection, then handling with
// every record resolved (brake behind, passes on both sides) and the smoothing.
void BM_PredictionAndHandlingSixBunched(benchmark::State& state) {
    const driveline::gate_vector<78> road = Road();
    driveline::gate_vector<78> rings[6];
    // Each car points at its own ring, so cutting the gates of car 0 leaves the others' road as it
    // was.
    for (auto& r : rings) r = road;
    const float lanes[6] = {0.0f, -3.0f, 3.0f, 0.0f, -3.0f, 3.0f};
    const float along[6] = {1.0f, 4.0f, 6.0f, 9.0f, 11.0f, 13.0f};
    auto car = [&](int i) {
        AIVehicleFutureInfo f;
        // The made-up addresses 16 to 96 only tell the cars apart; Host compares them and nothing
        // may follow them.
        f.ai = reinterpret_cast<IVehicleAI*>(std::uintptr_t(16 * (i + 1)));
        f.position = {lanes[i], along[i]};
        f.heading = {0.0f, 1.0f};
        f.gates = &rings[i];
        f.rired = 28.0f - float(i);
        f.half_width = 1.0f;
        f.half_length = 2.2f;
        return f;
    };
    driveline::CollisionPassSettings s;
    s.step = 2.85f / 28.0f;
    Host host;
    for (auto _ : state) {
        rings[0] = road;  // the upkeep's clean-up before every pass
        CollisionHandlingData cars[5];
        for (int i = 0; i < 5; ++i) cars[i] = CollisionHandlingData{nullptr, false, car(i + 1)};
        driveline::DetectAlongGates(car(0), cars, 5, s, host);
        // Five records get the resolutions 1, 2, 3, 1, 2, so each kind is handled in a pass.
        for (unsigned i = 0; i < host.used; ++i) host.records[i].resolution = 1 + int(i % 3);
        for (int i = 0; i < 5; ++i) {
            // Handling starts from unmarked cars and fresh futures, whatever detection did to
            // them.
            cars[i].marked = false;
            cars[i].future = car(i + 1);
        }
        driveline::HandleAlongGates(car(0), cars, 5, s, host);
        driveline::SmoothCutGates(rings[0]);
        benchmark::DoNotOptimize(rings[0][5].right);
    }
    state.counters["records"] = double(host.used);
}
BENCHMARK(BM_PredictionAndHandlingSixBunched);

} // namespace

BENCHMARK_MAIN();
