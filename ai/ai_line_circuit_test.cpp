// The racing-line upkeep once round the sample circuit: a car whose
// navigator runs ahead on the circuit's roads, with the sample race line's
// band in its gates, plans lower speeds in the tightest bend than on the main
// straight, and its optimised line passes inside the centre line at every apex.
#include "ai/ai_test_car.h"
#include "ai/ai_vehicle.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/math/coord_sys.h"
#include "foundation/memory/heap.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/track/dev_track.h"
#include "tools/track/sample_race_line.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/track_builder.h"
#include "tools/track/track_collision.h"
#include "world/collision/collision_assets.h"
#include "world/roads/race_line.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
        const driveline::road_gate& g = gates[1];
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
        // Just past gate 0 (the first cookie ahead), so the car has surely passed its cookie.
        const driveline::vec2 next = gates[0].get_cross() + 0.05f * gates[0].get_forward();
        const float step = std::hypot(next.x - p.x, next.y - p.z);
        travelled += step;
        const float v = gates[0].rired;
        facing = UMath::Vector3{(next.x - p.x) / step, 0.0f, (next.y - p.z) / step};
        velocity = UMath::Vector3{v * facing.x, 0.0f, v * facing.z};
        p = UMath::Vector3{next.x, gates[0].height, next.y};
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

namespace {

// A body that keeps where the test puts it, and a car standing there.
class StandBody : public SimTest::RigidBodyStub {
public:
    using RigidBodyStub::RigidBodyStub;
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    void GetForwardVector(UMath::Vector3& out) const override { out = mForward; }
    const UMath::Vector3& GetDimension() const override { return mDimension; }
    // Only a body that is told to keep what it is given moves (simple physics places it).
    void SetPosition(const UMath::Vector3& p) override {
        if (mKeeps) mPosition = p;
    }
    void SetOrientation(const UMath::Matrix4& m) override {
        if (mKeeps) mAxes = m;
    }
    void SetLinearVelocity(const UMath::Vector3& v) override {
        if (mKeeps) mVelocity = v;
    }
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward{0.0f, 0.0f, 1.0f};
    UMath::Vector3 mDimension{0.0f, 0.0f, 0.0f};
    UMath::Matrix4 mAxes = UMath::Matrix4::kIdentity;
    bool mKeeps = false;
};

class StandingCar : public AITest::Car {
public:
    explicit StandingCar(const Attrib::Instance& attributes) : AITest::Car(3, 0, attributes), mBody(this) {}
    IRigidBody* GetRigidBody() override { return &mBody; }
    const IRigidBody* GetRigidBody() const override { return &mBody; }
    const UMath::Vector3& GetPosition() const override { return mBody.mPosition; }
    void ComputeHeading(UMath::Vector3* heading) override { *heading = mBody.mForward; }
    bool IsOffWorld() const override { return mOffWorld; }
    bool mOffWorld = false;
    void Stand(const kltools::RoadSample& at, const kltools::RoadSample& ahead) {
        mBody.mPosition = UMath::Vector3{at.mX, at.mY, at.mZ};
        UMath::Vector3 f{ahead.mX - at.mX, 0.0f, ahead.mZ - at.mZ};
        UMath::Normalize(f);
        mBody.mForward = f;
    }
    StandBody mBody;
};

// The circuit with its roads and its road faces, loaded as a track loads.
class AIOnCircuit : public AILineCircuit {
protected:
    void SetUp() override {
        AILineCircuit::SetUp();
        kltools::ChunkWriter bundle;
        std::string error;
        ASSERT_TRUE(kltools::AppendDevelopmentTrack(bundle, &mBuilt, &error)) << error;
        const kltools::TrackCollision collision = kltools::BuildTrackCollision(mBuilt);
        kltools::ChunkWriter w;
        kltools::WriteWorldMapChunk(w, collision.mMap);
        kltools::WriteIslandChunk(w, collision.mIsland);
        for (const kltools::CollisionPackSpec& p : collision.mPacks) kltools::WriteCollisionPackChunk(w, p);
        const std::vector<uint8_t> bytes = w.Take();
        mImageSize = int(bytes.size());
        mImage = bMalloc(mImageSize, bMallocAlignFlags(16));
        std::memcpy(mImage, bytes.data(), bytes.size());
        sMap = nullptr;
        void (*previous)(const UGroup*) = WCollisionAssets::gOnWorldMap;
        WCollisionAssets::gOnWorldMap = [](const UGroup* map) { sMap = map; };
        LoadChunks(static_cast<bChunk*>(mImage), mImageSize, "TRACKS\\TEST.BUN");
        WCollisionAssets::gOnWorldMap = previous;
        ASSERT_NE(sMap, nullptr);
        DataFault fault;
        ASSERT_TRUE(WRoadNetwork::Init(sMap, fault)) << fault.mText;
        ASSERT_TRUE(WRoadNetwork::fValid);
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        mStanding = new StandingCar(Attrib::Gen::pvehicle(stringhash32(kltools::kSampleCarName), 0));
        mCar = mStanding;
        mAI = static_cast<AIVehicle*>(mCar->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
        ASSERT_NE(mAI, nullptr);
    }
    void TearDown() override {
        AILineCircuit::TearDown();
        if (mImage != nullptr) bFree(mImage);
    }
    // The centre of segment i at fraction u, s metres to the left.
    kltools::RoadSample Road(int i, float u, float s = 0.0f) const { return kltools::SampleRoad(mBuilt.mPoints, i, u, s); }
    // The car at the middle of segment i facing along it, its navigator on the road there.
    void StandAt(int i) {
        mStanding->Stand(Road(i, 0.5f), Road(i, 0.6f));
        WRoadNav* nav = mAI->GetDriveToNav();
        nav->fNavType = WRoadNav::kTypeDirection;
        nav->SetCookieTrail(true);
        nav->InitAtPoint(mStanding->mBody.mPosition, mStanding->mBody.mForward, false, 1.0f);
        ASSERT_TRUE(nav->fValid);
    }
    // The segment whose middle is banked the most.
    int MostBanked() const {
        int best = 0;
        for (size_t i = 0; i < mBuilt.mPoints.size(); ++i)
            if (std::fabs(Road(int(i), 0.5f).mNY) < std::fabs(Road(best, 0.5f).mNY)) best = int(i);
        return best;
    }

    static inline const UGroup* sMap = nullptr;
    kltools::BuiltTrack mBuilt;
    void* mImage = nullptr;
    int mImageSize = 0;
    StandingCar* mStanding = nullptr;
    AIVehicle* mAI = nullptr;
};

// A gate across the road at the middle of segment i, its band centred on the road's centre.
driveline::road_gate GateAcross(const kltools::RoadSample& at, const kltools::RoadSample& left) {
    driveline::road_gate g{};
    g.pos = {at.mX, at.mZ};
    g.dir = driveline::math::normalize(driveline::vec2{at.mX - left.mX, at.mZ - left.mZ});
    g.height = at.mY;
    g.left = g.road_left = g.line_a = -5.0f;
    g.right = g.road_right = g.line_b = 5.0f;
    g.weight = 1.0f;
    g.rired_limit = 3.40282347e+38f;
    return g;
}

TEST_F(AIOnCircuit, RoadSlantsComeFromTheFaceUnderTheBandThreeQueriesACall) {
    const int banked = MostBanked();
    const kltools::RoadSample at = Road(banked, 0.5f);
    ASSERT_LT(at.mNY, 0.999f) << "the circuit has no banked turn";
    const driveline::road_gate g = GateAcross(at, Road(banked, 0.5f, 1.0f));
    // The road's own fall across the gate: rise per metre from the left edge towards the right.
    const float expected = (at.mNX * g.dir.x + at.mNZ * g.dir.y) / at.mNY;
    ASSERT_GT(std::fabs(expected), 0.02f);

    driveline::gate_vector<78>& gates = mAI->GetGates();
    gates.count = 0;
    const driveline::road_gate other = GateAcross(Road(0, 0.5f), Road(0, 0.5f, 1.0f));
    driveline::road_gate done = g, off = g;
    done.slant = 0.25f;  // found before: not asked again
    off.pos = {off.pos.x + 5000.0f, off.pos.y + 5000.0f};  // beyond the world: no face
    for (const driveline::road_gate& x : {done, g, off, other, g, g}) gates.push_back(x);
    mAI->UpdateRoadSlants();
    EXPECT_EQ(gates[0].slant, 0.25f);
    EXPECT_NEAR(gates[1].slant, expected, 0.01f);
    EXPECT_EQ(gates[2].slant, 0.0f);  // kept 0, asked again later
    // Three queries were made before the last two.
    EXPECT_NE(gates[3].slant, 0.0f);
    EXPECT_EQ(gates[4].slant, 0.0f);
    EXPECT_EQ(gates[5].slant, 0.0f);
    mAI->UpdateRoadSlants();  // the gate without a face takes one of the three again
    EXPECT_EQ(gates[2].slant, 0.0f);
    EXPECT_NEAR(gates[4].slant, expected, 0.01f);
    EXPECT_NEAR(gates[5].slant, expected, 0.01f);
}

TEST_F(AIOnCircuit, NewGatesGetTheirSlantsAsTheyAreAppended) {
    StandAt(MostBanked());
    mAI->UpdateNavPos(60.0f, mStanding->mBody.mForward, 0.0f);
    driveline::gate_vector<78>& gates = mAI->GetGates();
    ASSERT_GE(gates.count, 10u);
    // A rebuild fills the ring at once, but only three gates are asked per tick.
    unsigned withSlant = 0;
    for (unsigned k = 0; k < gates.count; ++k) withSlant += gates[k].slant != 0.0f;
    EXPECT_EQ(withSlant, 3u);
    for (int tick = 0; tick < 40; ++tick) mAI->UpdateNavPos(60.0f, mStanding->mBody.mForward, 0.0f);
    for (unsigned k = 0; k < gates.count; ++k) EXPECT_NE(gates[k].slant, 0.0f) << k;
}

TEST_F(AIOnCircuit, OffPathTheCarReplansFromWhereItIs) {
    StandAt(3);
    WRoadNav* nav = mAI->GetDriveToNav();
    driveline::gate_vector<78>& gates = mAI->GetGates();
    const UMath::Vector3& p = mStanding->mBody.mPosition;
    // Re-planned: the ring starts at the car, the line starts there, five gates planned.
    auto replanned = [&](const char* what) {
        EXPECT_EQ(nav->fNavType, int(WRoadNav::kTypeDirection)) << what;
        EXPECT_FALSE(nav->fTrailRestarted) << what;
        ASSERT_GT(gates.count, 5u) << what;
        EXPECT_LT(std::hypot(gates[0].pos.x - p.x, gates[0].pos.y - p.z), 6.0f) << what;
        EXPECT_EQ(mAI->GetLineStart().x, p.x) << what;
        EXPECT_EQ(mAI->GetLineStart().z, p.z) << what;
        EXPECT_EQ(mAI->GetDynamicGateCount(), 5) << what;
        EXPECT_GT(gates[1].rired, 0.0f) << what;
        for (unsigned k = 0; k < gates.count; ++k) {
            EXPECT_GE(gates[k].line, gates[k].left) << what << " " << k;
            EXPECT_LE(gates[k].line, gates[k].right) << what << " " << k;
        }
    };

    // On its road with its navigator 200 m ahead, as a racer keeps it: nothing is planned anew.
    mAI->UpdateNavPos(200.0f, UMath::Vector3{0.0f, 0.0f, 0.0f}, 0.0f);
    ASSERT_GT(gates.count, 30u);
    const unsigned count = gates.count;
    gates[3].weight = 7.0f;  // a mark a re-plan would lose
    mAI->CheckOffPath(false);
    EXPECT_EQ(gates.count, count);
    EXPECT_EQ(gates[3].weight, 7.0f);

    // Pushed back 4 m behind its trail's start: still its road.
    const kltools::RoadSample at = Road(3, 0.5f), ahead = Road(3, 0.6f);
    const float fx = ahead.mX - at.mX, fz = ahead.mZ - at.mZ, fl = std::hypot(fx, fz);
    auto back = [&](float metres) {
        kltools::RoadSample moved = at;
        moved.mX -= metres * fx / fl;
        moved.mZ -= metres * fz / fl;
        mStanding->Stand(moved, ahead);
        mAI->UpdateNavPos(200.0f, UMath::Vector3{0.0f, 0.0f, 0.0f}, 0.0f);
        gates[3].weight = 7.0f;
        mAI->CheckOffPath(false);
    };
    back(3.5f);
    EXPECT_EQ(gates[3].weight, 7.0f);
    // 8 m behind it: a probe from the car fits better, so it is re-planned from there.
    back(8.0f);
    EXPECT_NE(gates[3].weight, 7.0f);
    replanned("behind");

    // Half a lap on, off every segment of its trail, with the navigator measured wide of its road.
    const int across = int(mBuilt.mPoints.size()) / 2;
    mStanding->Stand(Road(across, 0.5f), Road(across, 0.6f));
    nav->fOffRoadDistance = 6.0f;
    nav->fTrailRestarted = true;
    mAI->CheckOffPath(false);
    replanned("wide");

    // A navigator with no road mode is off at once.
    gates.count = 0;
    nav->fNavType = WRoadNav::kTypeNone;
    mAI->CheckOffPath(true);
    replanned("no road mode");
}

// Under simple physics a car on the loaded world rides on the face under it,
// its up the face's normal (the banked road's); off the world it rides on
// its cookie's height, upright.
TEST_F(AIOnCircuit, SimplePhysicsRidesOnTheGroundFaceAndUprightOffTheWorld) {
    const int banked = MostBanked();
    const kltools::RoadSample at = Road(banked, 0.5f);
    StandAt(banked);
    mAI->UpdateNavPos(60.0f, mStanding->mBody.mForward, 0.0f);
    ASSERT_GT(mAI->GetGates().count, 5u);
    StandBody& body = mStanding->mBody;
    body.mDimension = UMath::Vector3{0.9f, 0.6f, 2.2f};
    body.mKeeps = true;
    mAI->EnableSimplePhysics();
    struct Case {
        const char* what;
        bool offWorld;
    };
    for (const Case& c : {Case{"on the world", false}, Case{"off the world", true}}) {
        mStanding->Stand(at, Road(banked, 0.6f));
        mStanding->mOffWorld = c.offWorld;
        const float cookieY = mAI->GetDriveToNav()->fOccludedCookie.fCentre.y;
        mAI->UpdateSimplePhysics(0.1f);
        const UMath::Vector4& up = body.mAxes.v1;
        const UMath::Vector4& forward = body.mAxes.v2;
        if (!c.offWorld) {
            EXPECT_NEAR(body.mPosition.y, at.mY + 0.6f, 0.02f) << c.what;
            EXPECT_NEAR(up.x, at.mNX, 2e-3f) << c.what;
            EXPECT_NEAR(up.y, at.mNY, 2e-3f) << c.what;
            EXPECT_NEAR(up.z, at.mNZ, 2e-3f) << c.what;
        } else {
            EXPECT_NEAR(body.mPosition.y, cookieY + 1.0f + 0.6f, 1e-4f) << c.what;
            EXPECT_NEAR(body.mAxes.v0.y, 0.0f, 1e-4f) << c.what << ": not rolled with the bank";
        }
        EXPECT_NEAR(up.x * forward.x + up.y * forward.y + up.z * forward.z, 0.0f, 1e-4f) << c.what;
        EXPECT_GT(forward.x * body.mVelocity.x + forward.z * body.mVelocity.z, 0.0f) << c.what << ": faces its way";
    }
}

} // namespace
