// The race tick of six full-physics cars on the sample circuit's grid (the
// quick race as --skip-fe starts it, the same scripted pedals for all six)
// with 100 traffic cones loose behind the grid (ten full bodies standing on
// the road, ninety simplified ones falling from high above it), against the
// same tick with none. Each iteration times 600
// frames of 1/60 s without props and 600 with them, in thread CPU time; the
// counters give both times per frame and their ratio, from one run, and
// whether the heap's counters moved over the frames with props.
#include "bench/six_cars_scene.h"
#include "cars/data/car_part_db.h"
#include "cars/data/ride_info.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "physics/dynamics/bounds_pack.h"
#include "physics/dynamics/smackable.h"
#include "physics/smackable_format.h"
#include "physics/vehicle/pvehicle.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/input.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_model.h"
#include "tools/attrib/vehicle_writer.h"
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


// A loose cone's model: no trigger box, since the bench knocks it loose itself.
class LooseCone : public Sim::Model {
public:
    LooseCone(const CollisionGeometry::Bounds* bounds, const UMath::Matrix4& at)
        : Sim::Model(nullptr, bounds, UCrc32(kltools::kSampleConePropName), 2),
          mAttributes(Attrib::FindCollection(Attrib::Gen::kSmackableClass, stringhash32(kltools::kSampleConePropName))),
          mTransform(at) {}
    void OnProcessFrame(float) override {}
    void GetTransform(UMath::Matrix4& out) const override { out = mTransform; }
    const Attrib::Instance& GetAttributes() const override { return mAttributes; }
    bool IsHidden() const override { return false; }
    bool OnDraw(Sim::Packet*) override { return false; }

    Attrib::Instance mAttributes;
    UMath::Matrix4 mTransform;
};

// 100 cones behind the grid, each made a persistent smackable (so that the
// full ones never die by rest); from the eleventh on, each new one simplifies
// an earlier one. Simple bodies take no ground contact, so the ninety made
// first hang 600 m above the road (they fall about 500 m over the timed
// frames, with the road still under them, so none leaves the world); the
// last ten stand on the road, full bodies, 10 across. Returns the number loose.
unsigned LoosenProps() {
    const CollisionGeometry::Collection* bounds = CollisionGeometry::Lookup(UCrc32(kltools::kSampleConePropName));
    if (bounds == nullptr) return 0;
    const WCollisionMgr ground(0, 3);
    unsigned made = 0;
    for (int i = 0; i < 100; ++i) {
        const bool standing = i >= 90;
        const int row = standing ? 0 : 1 + i / 10, column = i % 10;
        UMath::Vector3 p{-4.5f + float(column), 0.0f, -10.0f - 4.0f * float(row)};
        float h = 0.0f;
        if (!ground.GetWorldHeightAtPointRigorous(p, h, nullptr)) continue;
        p.y = h + kltools::kSampleConeHalfExtents[1] + (standing ? 0.05f : 600.0f);
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
        LooseCone* cone = new LooseCone(bounds->GetRoot(), m);
        SmackableParams params(m, false, cone, false, true);
        if (UCOM::Factory<Sim::Param, ISimable, UCrc32>::CreateInstance(UCrc32(SmackableParams::kClassName),
                                                                         params.mHeader) != nullptr)
            ++made;
        else
            cone->ReleaseModel();
    }
    for (int i = 0; i < 30; ++i) MainLoop(kFrameStep); // the standing ones settle
    return made;
}

// Every loose prop goes, with its model.
void ClearProps() {
    const std::vector<Smackable*> all(UTL::Listable<Smackable, 160>::GetList().begin(),
                                      UTL::Listable<Smackable, 160>::GetList().end());
    for (Smackable* s : all) s->Kill();
    for (int i = 0; i < 4; ++i) MainLoop(kFrameStep);
}

// 600 frames of the script, thread seconds.
double TimeFrames(SixCars& scene) {
    const double start = ThreadSeconds();
    for (int f = 0; f < kFrames; ++f) {
        scene.Script(f);
        MainLoop(kFrameStep);
    }
    return ThreadSeconds() - start;
}

void BM_SixCarsWithAHundredPropsLoose(benchmark::State& state) {
    SixCars& scene = Scene();
    if (!scene.mReady) {
        state.SkipWithError("the six cars were not built");
        return;
    }
    double without = 0.0, with = 0.0;
    unsigned loose = 0, full = 0, simple = 0, left = 1000;
    bool flat = true;
    for (auto _ : state) {
        state.PauseTiming();
        ClearProps();
        scene.Regrid();
        state.ResumeTiming();
        without += TimeFrames(scene);
        state.PauseTiming();
        scene.Regrid();
        loose = LoosenProps();
        full = Smackable_RigidCount;
        simple = 0;
        for (const Smackable* s : UTL::Listable<Smackable, 160>::GetList()) simple += s->IsRigidBodySimple() ? 1u : 0u;
        const AllocationCounters before = TakeAllocationCounters();
        state.ResumeTiming();
        with += TimeFrames(scene);
        state.PauseTiming();
        flat = flat && TakeAllocationCounters() == before;
        left = std::min(left, unsigned(UTL::Listable<Smackable, 160>::Count()));
        state.ResumeTiming();
    }
    ClearProps();
    const double frames = double(state.iterations() * kFrames);
    state.counters["props_loose"] = loose;
    state.counters["props_full"] = full;
    state.counters["props_simple"] = simple;
    state.counters["props_left_at_end"] = left; // none fell off the world
    state.counters["ms_per_frame_no_props"] = without / frames * 1e3;
    state.counters["ms_per_frame_props"] = with / frames * 1e3;
    state.counters["heap_flat_with_props"] = flat ? 1.0 : 0.0;
    state.counters["ratio_props_to_none"] = without > 0.0 ? with / without : 0.0;
}
BENCHMARK(BM_SixCarsWithAHundredPropsLoose)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
