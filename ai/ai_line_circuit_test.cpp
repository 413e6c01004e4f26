// The racing-line upkeep once round the sample circuit: a car whose
// navigator runs ahead on the circuit's roads, with the sample race line's
// band in its gates, plans lower speeds in the tightest bend than on the main
// straight, and its optimised line passes inside the centre line at every apex.
#include "ai/ai_test_car.h"
#include "ai/ai_vehicle.h"
#include "foundation/math/coord_sys.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/sample_race_line.h"
#include "tools/track/track_builder.h"
#include "tools/track/track_collision.h"
#include "world/roads/race_line.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

class AILineCircuit : public roadtest::RoadFixture {
protected:
    void SetUp() override {
        AttribTest::DestroyDatabase();
        mPreviousAlloc = AttribAlloc::OverrideAllocator(&mAlloc);
        if (Sim::Exists()) Sim::Shutdown();
        SimTest::StartEvents();
        mCalls = SimTest::InstalledCalls::Take();
        Sim::Init(UCrc32(SimTest::kTopActivityName), false);
    }
    void TearDown() override {
        if (mCar != nullptr) mCar->Kill();
        Sim::QueueEvents(Sim::kTickStep);  // one frame, so the car's death is handled
        EventSys::Flush(1);
        EventSys::Flush(0);
        WRaceLine::Shutdown();
        Sim::Shutdown();
        EventSys::ClearQueues(-1);
        mCalls.Restore();
        mPack.reset();
        AttribTest::DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPreviousAlloc);
        RoadFixture::TearDown();
    }
    SimTest::InstalledCalls mCalls;
    // The sample disc's attributes, for the sample car's handling.
    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPreviousAlloc = nullptr;
    std::unique_ptr<AttribTest::LoadedPack> mPack;
    AITest::Car* mCar = nullptr;
};

// One bend of the centreline: where it turns tightest, and which way is inside.
struct Apex {
    float mX, mZ;
    float mRadius;        // m
    float mInX, mInZ;     // unit, towards the bend's centre
};

// Circle through three points: radius and unit direction from b towards the centre; false when straight.
bool Circle(float ax, float az, float bx, float bz, float cx, float cz, float& r, float& ix, float& iz) {
    const float d = 2.0f * (ax * (bz - cz) + bx * (cz - az) + cx * (az - bz));
    if (std::fabs(d) < 1e-6f) return false;
    const float a2 = ax * ax + az * az, b2 = bx * bx + bz * bz, c2 = cx * cx + cz * cz;
    const float ux = (a2 * (bz - cz) + b2 * (cz - az) + c2 * (az - bz)) / d;
    const float uz = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    r = std::hypot(ux - bx, uz - bz);
    ix = (ux - bx) / r;
    iz = (uz - bz) / r;
    return true;
}

TEST_F(AILineCircuit, PlansSlowerInTheTightestBendAndCutsInsideAtEveryApex) {
    kltools::ChunkWriter bundle;
    kltools::BuiltTrack built;
    std::string error;
    ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &built, &error)) << error;
    const kltools::TrackCollision collision = kltools::BuildTrackCollision(built);
    kltools::GridMapSpec map = collision.mMap;
    map.mGroups.clear();
    Open(kltools::CircuitRoadNetwork(built.mPoints), map);
    ASSERT_TRUE(WRoadNetwork::fValid);
    mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    kltools::RaceLinePolylines sample;
    ASSERT_TRUE(kltools::DevelopmentRaceLine(&sample, &error)) << error;
    WRaceLine::Init();
    WRaceLine::s_instance->mLineA = sample.mLineA;
    WRaceLine::s_instance->mLineB = sample.mLineB;

    // The centreline's bends: points turning on a radius under 300 m, the tightest of each run.
    const std::vector<kltools::CircuitPoint>& pts = built.mPoints;
    const size_t n = pts.size();
    std::vector<Apex> apexes;
    float lap = 0.0f;
    {
        std::vector<Apex> run;
        auto close = [&] {
            if (run.empty()) return;
            apexes.push_back(*std::min_element(run.begin(), run.end(),
                                               [](const Apex& a, const Apex& b) { return a.mRadius < b.mRadius; }));
            run.clear();
        };
        for (size_t i = 0; i < n; ++i) {
            const kltools::CircuitPoint &a = pts[(i + n - 1) % n], &b = pts[i], &c = pts[(i + 1) % n];
            lap += std::hypot(c.mX - b.mX, c.mZ - b.mZ);
            Apex x{b.mX, b.mZ, 0, 0, 0};
            if (Circle(a.mX, a.mZ, b.mX, b.mZ, c.mX, c.mZ, x.mRadius, x.mInX, x.mInZ) && x.mRadius < 300.0f) run.push_back(x);
            else close();
        }
        close();
    }
    ASSERT_GE(apexes.size(), 2u);
    const size_t tightest = size_t(std::min_element(apexes.begin(), apexes.end(),
                                                    [](const Apex& a, const Apex& b) { return a.mRadius < b.mRadius; }) -
                                   apexes.begin());

    // The car on the first grid slot, its navigator on the circuit ahead.
    mCar = new AITest::Car(3, 0, Attrib::Gen::pvehicle(stringhash32(kltools::kSampleCarName), 0));
    auto* ai = static_cast<AIVehicle*>(mCar->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    ASSERT_NE(ai, nullptr);
    const kltools::MarkerSpec* grid = nullptr;
    for (const kltools::MarkerSpec& m : built.mMarkers)
        if (m.mName == kltools::kGridMarkerName && grid == nullptr) grid = &m;
    ASSERT_NE(grid, nullptr);
    bVector3 at, forward;
    CoordSys::RenderToSim(at, grid->mPosition);
    const float heading = float(grid->mHeading) * (6.2831853f / 65536.0f);
    CoordSys::RenderToSim(forward, bVector3(std::cos(heading), std::sin(heading), 0.0f));
    WRoadNav* nav = ai->GetDriveToNav();
    nav->fNavType = WRoadNav::kTypeDirection;
    nav->SetCookieTrail(true);
    nav->InitAtPoint(UMath::Vector3{at.x, at.y, at.z}, UMath::Vector3{forward.x, forward.y, forward.z}, false, 1.0f);
    ASSERT_TRUE(nav->fValid);

    // Once round: the car steps along its own line, a gate at a time, at the speed it planned.
    UMath::Vector3 p{at.x, at.y, at.z};
    UMath::Vector3 velocity{0.0f, 0.0f, 0.0f}, facing{forward.x, forward.y, forward.z};
    float travelled = 0.0f;
    std::vector<float> apexInside(apexes.size(), -1e9f);
    float slowestInTightest = 1e9f, fastest = 0.0f;
    int steps = 0;
    while (travelled < lap && steps < 2000) {
        ai->UpdateNavPosAt(p, velocity, facing, 90.0f, UMath::Vector3{0.0f, 0.0f, 0.0f});
        const driveline::gate_vector<78>& gates = ai->GetGates();
        ASSERT_GE(gates.count, 25u) << steps;
        ASSERT_GE(ai->GetDynamicGateCount(), 5) << steps;
        const driveline::road_gate& g = gates[2];
        for (size_t k = 0; k < apexes.size(); ++k) {
            const Apex& x = apexes[k];
            if (std::hypot(g.pos.x - x.mX, g.pos.y - x.mZ) > 4.0f) continue;
            // How far the line lies from the centre line towards the bend's centre.
            const driveline::vec2 at = g.get_cross();
            const float inside = (at.x - x.mX) * x.mInX + (at.y - x.mZ) * x.mInZ;
            apexInside[k] = std::max(apexInside[k], inside);
            if (k == tightest) slowestInTightest = std::min(slowestInTightest, g.rired);
        }
        fastest = std::max(fastest, g.rired);
        // Just past gate 1, so the car has surely passed its cookie.
        const driveline::vec2 next = gates[1].get_cross() + 0.05f * gates[1].get_forward();
        const float step = std::hypot(next.x - p.x, next.y - p.z);
        travelled += step;
        const float v = gates[1].rired;
        facing = UMath::Vector3{(next.x - p.x) / step, 0.0f, (next.y - p.z) / step};
        velocity = UMath::Vector3{v * facing.x, 0.0f, v * facing.z};
        p = UMath::Vector3{next.x, gates[1].height, next.y};
        ++steps;
    }
    EXPECT_GE(travelled, lap) << "the upkeep did not keep the car going round";
    ASSERT_LT(slowestInTightest, 1e9f) << "the car never reached the tightest bend";
    EXPECT_LT(slowestInTightest, 0.8f * fastest) << "the tightest bend is planned as fast as the straights";
    // The car lies on its line, so each update optimises the fewest gates
    // (15 m): on the circuit's 191 m half circles that bends the line a
    // little way inside, never outside.
    for (size_t k = 0; k < apexes.size(); ++k)
        std::printf("apex %zu: r %.0f m, line %.2f m inside\n", k, apexes[k].mRadius, apexInside[k]);
    for (size_t k = 0; k < apexes.size(); ++k)
        EXPECT_GT(apexInside[k], 0.05f) << "bend " << k << " of radius " << apexes[k].mRadius << " at (" << apexes[k].mX
                                       << ", " << apexes[k].mZ << ") is not cut on the inside";
    const ai_handling_stats& h = ai->GetHandlingStats();
    std::printf("handling: power %.1f W/kg, grip %.3f lateral %.3f longitudinal, drag %.6f\n", h.power, h.grip_lateral,
                h.grip_longitudinal, h.drag);
    std::printf("lap %.0f m in %d steps; tightest bend r %.0f m at %.1f m/s, fastest %.1f m/s\n", lap, steps,
                apexes[tightest].mRadius, slowestInTightest, fastest);
}

} // namespace
