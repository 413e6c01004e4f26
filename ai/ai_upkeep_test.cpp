// The AI car's racing-line upkeep: new gates filled from the trail, a trail
// restart keeping the line, the dynamic gate count, the line's drift beyond
// the optimised gates, the line's start held into gate 0's limits, the
// finished car's caps, the aggression collections and the corner speeds.
#include "ai/ai_vehicle.h"
#include "ai/ai_test_car.h"
#include "ai/ai_tuning.h"
#include "ai/driveline/gate_upkeep.h"
#include "ai/driveline/rired_solve.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "world/roads/road_nav.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// A cookie on a straight road along +z: band [-5, 5], forward +z.
NavCookie Cookie(float z) {
    NavCookie c{};
    c.fLeft = {-5.0f, z};
    c.fRight = {5.0f, z};
    c.fForward = {0.0f, 1.0f};
    c.fLeftOffset = -5.0f;
    c.fRightOffset = 5.0f;
    c.fCentre = {0.0f, 0.0f, z};
    return c;
}

class AIUpkeep : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        StartSim();
        mCar = new AITest::Car();
        mAI = static_cast<AIVehicle*>(mCar->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
        ASSERT_NE(mAI, nullptr);
        mNav = mAI->GetDriveToNav();
        mNav->SetCookieTrail(true);
    }
    void TearDown() override {
        mCar->Kill();
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
    }
    // Cookies every 3 m from z = 3 from; the navigator at the newest.
    void AddCookies(int from, int count) {
        auto* trail = const_cast<NavCookieTrail*>(mNav->GetCookieTrail());
        for (int i = from; i < from + count; ++i) trail->AddNew(Cookie(3.0f * float(i)));
        mNav->fPosition = UMath::Vector3{0.0f, 0.0f, 3.0f * float(from + count - 1)};
    }
    // The car standing at (x, z), facing along the road; the navigator asked for no more room ahead.
    void Update(float x, float z) {
        const UMath::Vector3 forward{0.0f, 0.0f, 1.0f};
        mAI->UpdateNavPosAt(UMath::Vector3{x, 0.0f, z}, UMath::Vector3{0.0f, 0.0f, 0.0f}, forward, 0.0f, forward);
    }

    AITest::Car* mCar = nullptr;
    AIVehicle* mAI = nullptr;
    WRoadNav* mNav = nullptr;
};

TEST_F(AIUpkeep, OnlyTheNewGatesGetBandAndLine) {
    AddCookies(0, 20);
    Update(0.0f, 7.0f);  // the trail starts: a rebuild, three cookies behind the car
    driveline::gate_vector<78>& gates = mAI->GetGates();
    ASSERT_EQ(gates.count, 17u);
    EXPECT_FALSE(mNav->fTrailRestarted);
    // Mark the ring: a narrower band and the line at 0.6 of it.
    for (unsigned k = 0; k < gates.count; ++k) {
        gates[k].line_a = -4.5f;
        gates[k].line_b = 4.5f;
        gates[k].line = 0.9f;
    }
    mAI->SetDynamicGateCount(2);
    ASSERT_EQ(mAI->GetDynamicGateCount(), 12);
    AddCookies(20, 3);
    Update(0.9f, 10.0f);  // one more cookie behind the car: one dropped, three appended
    ASSERT_EQ(gates.count, 19u);
    for (unsigned k = 0; k < 16; ++k) {
        EXPECT_EQ(gates[k].line_a, -4.5f) << k;
        EXPECT_NEAR(gates[k].line, 0.9f, 1e-5f) << k;
    }
    for (unsigned k = 16; k < 19; ++k) {
        EXPECT_EQ(gates[k].line_a, -5.0f) << k;
        EXPECT_EQ(gates[k].line_b, 5.0f) << k;
        EXPECT_NEAR(gates[k].line, 1.0f, 1e-5f) << k;  // the same fraction of its own band
    }
    EXPECT_EQ(mAI->GetDynamicGateCount(), 11);  // one fewer, above the minimum of 5
    EXPECT_EQ(mAI->GetLineStart().z, 10.0f);
}

// Every cookie up to the last one the car has passed lies behind it and is
// left out, in the rebuild and in the sync alike: gate 0 is the first cookie
// ahead, so the line runs from the car forward (its start point lies behind
// gate 0), never back to a cookie the car has left. A car standing on a cookie
// has passed it.
TEST_F(AIUpkeep, GateZeroIsTheFirstCookieAheadOfTheCar) {
    AddCookies(0, 20);
    driveline::gate_vector<78>& gates = mAI->GetGates();
    struct Case { float z, gate0; };
    const Case cases[] = {{0.5f, 3.0f}, {7.0f, 9.0f}, {9.0f, 12.0f}, {11.9f, 12.0f}, {30.0f, 33.0f}};
    for (const Case& c : cases) {
        Update(0.0f, c.z);
        ASSERT_GT(gates.count, 0u) << c.z;
        EXPECT_EQ(gates[0].pos.y, c.gate0) << c.z;
        EXPECT_EQ(gates[gates.count - 1].pos.y, 57.0f) << c.z;
        EXPECT_LT(mAI->GetLineStart().z, gates[0].pos.y) << c.z;
    }
    // The same after a restart of the trail.
    mNav->fTrailRestarted = true;
    Update(0.0f, 31.0f);
    EXPECT_EQ(gates[0].pos.y, 33.0f);
}

TEST_F(AIUpkeep, ARestartedTrailKeepsTheLineByProjection) {
    AddCookies(0, 20);
    Update(2.0f, 7.0f);
    driveline::gate_vector<78>& gates = mAI->GetGates();
    for (unsigned k = 0; k < gates.count; ++k) gates[k].line = 2.0f;
    mNav->fTrailRestarted = true;
    Update(2.0f, 7.0f);
    ASSERT_EQ(gates.count, 17u);
    for (unsigned k = 0; k < gates.count; ++k) EXPECT_NEAR(gates[k].line, 2.0f, 1e-4f) << k;  // not the band's middle
}

TEST_F(AIUpkeep, ACarOffItsLineOptimisesMoreGates) {
    AddCookies(0, 30);
    struct Case { float beside; int gates; };
    const Case cases[] = {{0.0f, 5}, {0.5f, 7}, {2.0f, 15}, {3.0f, 15}, {0.0f, 15}};  // the count falls only with dropped gates
    Update(0.0f, 7.0f);
    driveline::gate_vector<78>& gates = mAI->GetGates();
    for (const Case& c : cases) {
        for (unsigned k = 0; k < gates.count; ++k) gates[k].line = 0.0f;  // the line down the middle
        Update(c.beside, 7.0f);
        EXPECT_EQ(mAI->GetDynamicGateCount(), c.gates) << c.beside;
    }
}

TEST_F(AIUpkeep, DynamicGateCountRisesByTenWithinTheRing) {
    driveline::gate_vector<78>& gates = mAI->GetGates();
    gates.count = 78;
    mAI->SetDynamicGateCount(3);
    EXPECT_EQ(mAI->GetDynamicGateCount(), 13);
    mAI->SetDynamicGateCount(1);  // never lowers
    EXPECT_EQ(mAI->GetDynamicGateCount(), 13);
    gates.count = 8;
    mAI->SetDynamicGateCount(3);
    EXPECT_EQ(mAI->GetDynamicGateCount(), 7);
}

TEST_F(AIUpkeep, TheGateCurvatureIsPositiveWhereTheRoadBendsTowardsTheGatesRight) {
    // Gates 3 m apart on a circle of radius 40 m, across the road along its
    // radius (dir towards the right edge); bending towards dir, away from it,
    // or straight on.
    struct Case { float bend; float curvature; };
    const Case cases[] = {{1.0f, 1.0f / 40.0f}, {-1.0f, -1.0f / 40.0f}, {0.0f, 0.0f}};
    driveline::gate_vector<78>& gates = mAI->GetGates();
    for (const Case& c : cases) {
        gates.first = gates.count = 0;
        for (unsigned k = 0; k < 20; ++k) {
            driveline::road_gate g{};
            const float a = 3.0f * float(k) / 40.0f;  // rad along the circle
            const driveline::vec2 forward = c.bend == 0.0f ? driveline::vec2{0.0f, 1.0f}
                                                           : driveline::vec2{c.bend * std::sin(a), std::cos(a)};
            g.pos = c.bend == 0.0f ? driveline::vec2{0.0f, 3.0f * float(k)}
                                   : driveline::vec2{c.bend * 40.0f * (1.0f - std::cos(a)), 40.0f * std::sin(a)};
            g.dir = {forward.y, -forward.x};  // its forward is (-dir.y, dir.x)
            g.left = g.road_left = -5.0f;
            g.right = g.road_right = 5.0f;
            gates.push_back(g);
        }
        EXPECT_NEAR(mAI->GetGateCurvature(8, 200.0f), c.curvature, 1e-4f) << c.bend;
    }
}

// A car moving at a set speed.
class MovingBody : public SimTest::RigidBodyStub {
public:
    using RigidBodyStub::RigidBodyStub;
    float GetRired() const override { return mSpeed; }
    float mSpeed = 0.0f;
};
class MovingCar : public AITest::Car {
public:
    MovingCar() : AITest::Car(3, 0), mBody(this) {}
    IRigidBody* GetRigidBody() override { return &mBody; }
    const IRigidBody* GetRigidBody() const override { return &mBody; }
    MovingBody mBody;
};

TEST_F(AIUpkeep, AFinishedCarSlowsAlongItsGatesToItsRacesCap) {
    struct Case {
        int type;
        bool finished;
        float cap;  // m/s; negative: no cap at all
    };
    const Case cases[] = {
        {0, true, 0.0f},                     // variant 1: to a stop
        {23, true, 0.0f},                    // variant 8
        {6, true, Twk_FinishRaceRiredLimit}, // a grip race: down to 80 km/h
        {6, false, -1.0f},                   // still racing
    };
    for (const Case& c : cases) {
        auto* car = new MovingCar;
        car->mBody.mSpeed = 30.0f;
        auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
        ASSERT_NE(ai, nullptr);
        GRaceStatus::Init();
        GRaceFigures figures;
        figures.mType = c.type;
        GRaceStatus::fObj->SetRaceFigures(figures);
        GRacerInfo* racer = GRaceStatus::fObj->AddSimablePlayer(car);
        ASSERT_NE(racer, nullptr);
        if (c.finished) racer->SetFinishReason(GRacerFinish::kFinished);
        driveline::gate_vector<78>& gates = ai->GetGates();
        for (int k = 0; k < 40; ++k) gates.push_back(driveline::road_gate(Cookie(3.0f * float(k))));
        ai->CleanUpGateVector();
        for (unsigned k = 0; k < gates.count; ++k) {
            if (c.cap < 0.0f) {
                EXPECT_EQ(gates[k].rired_limit, FLT_MAX) << c.type << " " << k;
                continue;
            }
            const float left = 900.0f - 8.0f * 3.0f * float(k);  // 4 m/s^2 over 3 m a gate
            EXPECT_NEAR(gates[k].rired_limit, std::fmax(c.cap, left > 0.0f ? std::sqrt(left) : 0.0f), 1e-3f)
                << c.type << " " << k;
        }
        EXPECT_EQ(ai->GetCornerAggression(), c.finished ? 0.5f : 1.0f) << c.type;
        EXPECT_EQ(ai->GetBrakeAggression(), c.finished ? 0.5f : 1.0f) << c.type;
        GRaceStatus::Shutdown();
        car->Kill();
        Frame(Sim::kTickStep);
    }
}

TEST(AIUpkeepPieces, TheLineDriftsOnlyAtSpeedAndByTheBandsWidth) {
    struct Case { float f, target, speedKmh, width, result; };
    const Case cases[] = {
        {0.5f, 1.0f, 25.0f, 10.0f, 0.5f},     // below 30 km/h: no drift
        {0.5f, 1.0f, 100.0f, 10.0f, 0.504f},  // full speed, a band of 5 m or more
        {0.5f, 1.0f, 100.0f, 0.5f, 0.52f},    // a band under 1 m counts as 1 m
        {0.5f, 0.0f, 55.0f, 2.0f, 0.495f},    // half speed, towards 0
        {0.5f, 0.501f, 100.0f, 1.0f, 0.501f}, // never past the target
    };
    for (const Case& c : cases)
        EXPECT_NEAR(driveline::drift_line_fraction(c.f, c.target, 0.02f, c.speedKmh / 3.6f, c.width), c.result, 1e-5f)
            << c.speedKmh << " " << c.width;
}

// The line's start is the car held across gate 0 into its limits: along the
// road it stays where the car is, across it moves onto the nearer limit.
TEST(AIUpkeepPieces, TheLineStartIsTheCarHeldIntoGateZerosLimits) {
    driveline::road_gate g0(Cookie(9.0f));
    g0.left = -2.0f;  // cut on its left
    struct Case { float x, z, heldX; };
    const Case cases[] = {{0.5f, 7.0f, 0.5f}, {-2.0f, 8.9f, -2.0f}, {-3.5f, 8.9f, -2.0f}, {6.0f, 6.5f, 5.0f}};
    for (const Case& c : cases) {
        const driveline::vec2 s = driveline::held_line_start(g0, driveline::vec2{c.x, c.z});
        EXPECT_FLOAT_EQ(s.x, c.heldX) << c.x;
        EXPECT_FLOAT_EQ(s.y, c.z) << c.x;
    }
}

// A car outside gate 0's limits plans the same speeds wherever it is between
// two cookies. Started at the car itself, the sideways step to gate 0 read
// as a bend that tightened as the car neared the gate, and gate 0's planned
// speed fell well below the straight's; the plan now reads the start leg no
// shorter than a cookie's spacing, so even that start no longer falls so far.
TEST(AIUpkeepPieces, OutsideItsBandTheCarsPlanDoesNotFallAsItNearsGateZero) {
    ai_handling_stats stats{};
    stats.curve_factor = 2.25f;
    stats.power = stats.power_nos = 100.0f;
    stats.grip_lateral = stats.grip_longitudinal = 1.0f;
    const zqf_acceleration_model model(stats, 1.0f, 1.0f, 1.0f);
    driveline::gate_vector<78> gates;
    for (int k = 0; k < 30; ++k) {
        gates.push_back(driveline::road_gate(Cookie(3.0f * float(k + 3))));
        gates[unsigned(k)].line = gates[unsigned(k)].left = -1.0f;  // the line on the band's left edge
    }
    const driveline::vec2 heading{0.0f, 1.0f};
    auto plan = [&](const driveline::vec2& start) {
        driveline::solve_rired(gates, start, heading, 20.0f, 0.0f, false, model);
        return gates[0].rired;
    };
    const float onTheEdge = plan(driveline::vec2{-1.0f, 8.0f});
    for (const float shortOfGate0 : {2.9f, 1.0f, 0.05f}) {
        const driveline::vec2 car{-1.6f, 9.0f - shortOfGate0};  // 0.6 m past the edge
        const float held = plan(driveline::held_line_start(gates[0], car));
        EXPECT_NEAR(held, onTheEdge, 0.5f) << shortOfGate0;
        if (shortOfGate0 < 0.1f) {
            EXPECT_GT(plan(car), 0.8f * onTheEdge);  // the sideways step, started at the car
        }
    }
}

TEST(AIUpkeepPieces, AFinishedCarsCapsFallAtFourMetresPerSecondSquared) {
    driveline::gate_vector<78> gates;
    for (int k = 0; k < 30; ++k) {
        NavCookie c = Cookie(3.0f * float(k));
        gates.push_back(driveline::road_gate(c));
        gates[unsigned(k)].left = -1.0f;  // narrowed last tick
        gates[unsigned(k)].stiffness = 2.0f;
    }
    driveline::reset_gate_changes(gates, driveline::vec2{0.0f, -3.0f}, 20.0f, -4.0f, 0.0f);
    for (unsigned k = 0; k < gates.count; ++k) {
        const float left = 400.0f - 8.0f * 3.0f * float(k + 1);
        EXPECT_NEAR(gates[k].rired_limit, left > 0.0f ? std::sqrt(left) : 0.0f, 1e-3f) << k;
        EXPECT_EQ(gates[k].left, -5.0f);
        EXPECT_EQ(gates[k].stiffness, 0.0f);
    }
    // Racing on: no cap at all.
    driveline::reset_gate_changes(gates, driveline::vec2{0.0f, -3.0f}, 20.0f, 0.0f, FLT_MAX);
    for (unsigned k = 0; k < gates.count; ++k) EXPECT_EQ(gates[k].rired_limit, FLT_MAX);
}

// With the sample disc's attributes.
class AIUpkeepData : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mExpectNoLeaks = false;
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        if (Sim::Exists()) Sim::Shutdown();
        Sim::Init(UCrc32(SimTest::kTopActivityName), false);
    }
    void TearDown() override {
        Sim::Shutdown();
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(AIUpkeepData, WithoutARaceTheDefaultCollectionsTuneTheCar) {
    const Attrib::Gen::pvehicle sample(stringhash32(kltools::kSampleCarName), 0);
    auto* car = new AITest::Car(3, 0, sample);
    auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    ai->SetAggressionLevel(2);
    ai->SetMistakeLevel(0);
    ASSERT_TRUE(ai->GetAggression().IsValid());
    EXPECT_EQ(ai->GetAggression().GetCollection(), Attrib::kDefaultCollectionKey);
    EXPECT_EQ(ai->GetMistakes().GetCollection(), Attrib::kDefaultCollectionKey);
    EXPECT_GT(ai->GetMistakes().GetLayout().CollisionLookAhead, 0.0f);
    ai->CleanUpGateVector();
    const Attrib::Gen::AggressionLayout& a = ai->GetAggression().GetLayout();
    EXPECT_EQ(ai->GetPassingAggression(), a.PassingAggression);
    EXPECT_EQ(ai->GetObstacleAvoidanceSafetyMargin(), 0.5f * a.ObstacleMargin);
    EXPECT_EQ(ai->GetTargetLineOffsetForce(), 0.01f);
    EXPECT_EQ(ai->GetRiredLevel(), 1.0f);  // no race, no catch-up

    // Corner speeds from the car's lateral grip.
    ASSERT_GT(ai->GetMaxGs(), 0.0f);
    EXPECT_EQ(ai->GetCornerRired(0.0f), 0.0f);
    EXPECT_NEAR(ai->GetDriftCornerRired(30.0f), std::sqrt(0.65f) * ai->GetCornerRired(30.0f), 1e-4f);
    EXPECT_EQ(ai->GetCornerRired(-30.0f), ai->GetCornerRired(30.0f));
    EXPECT_EQ(ai->GetCornerRired(), 0.0f);  // no gates: no bend ahead
    car->Kill();
}

} // namespace

namespace {

TEST_F(AIUpkeepData, InARaceTheLevelOpensItsModesCollections) {
    const Attrib::Gen::pvehicle sample(stringhash32(kltools::kSampleCarName), 0);
    auto* car = new AITest::Car(3, 0, sample);
    auto* ai = static_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    ASSERT_NE(ai, nullptr);
    GRaceStatus::Init();
    struct Case {
        int type, level;
        Attrib::Key aggression, mistakes;
    };
    const Case cases[] = {
        {6, 2, 0x20226CD3u, 0xCD601090u},   // grip
        {0, 0, 0xD97E15B3u, 0x71DE7DF0u},   // speed
        {16, 1, 0xB2ECC5C8u, 0xB2ECC5C8u},  // drag
        {23, 2, 0xA0F22500u, 0x4B1450CEu},  // drift
        {34, 1, Attrib::kDefaultCollectionKey, Attrib::kDefaultCollectionKey},  // a race of no mode
    };
    for (const Case& c : cases) {
        GRaceFigures figures;
        figures.mType = c.type;
        GRaceStatus::fObj->SetRaceFigures(figures);
        ai->SetAggressionLevel(c.level);
        ai->SetMistakeLevel(c.level);
        EXPECT_EQ(ai->GetAggression().GetCollection(), c.aggression) << c.type;
        EXPECT_EQ(ai->GetMistakes().GetCollection(), c.mistakes) << c.type;
        EXPECT_EQ(ai->GetAggressionLevel(), c.level);
    }
    GRaceStatus::Shutdown();
    car->Kill();
}

} // namespace
