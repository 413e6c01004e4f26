// The racer AI and its race action: the walks along the speed plan, the drive
// target's look-ahead, the base skill, the start messages and countdown, the
// police-play values and the switch to simple physics.
#include "ai/drivers/ai_action_race.h"
#include "ai/drivers/ai_racecar.h"

#include "ai/ai_test_car.h"
#include "ai/ai_vehicle.h"
#include "ai/tactics/avoidable.h"
#include "gameplay/objects/runtime_instance.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/racer_info.h"
#include "gameplay/race/race_status.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/explodeable.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/collision_event.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vault_writer.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/gameplay/gameplay_writer.h"
#include "sim/sim/sim_task.h"
#include "world/roads/road_nav.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A straight road along +z, a gate every 3 m from z = 3, the line on the centre.
driveline::gate_vector<78> Straight(const std::vector<float>& rireds, float height = 0.0f) {
    driveline::gate_vector<78> gates;
    for (size_t i = 0; i < rireds.size(); ++i) {
        driveline::road_gate g{};
        g.pos = driveline::vec2{0.0f, 3.0f * float(i + 1)};
        g.dir = driveline::vec2{1.0f, 0.0f};
        g.left = g.road_left = -5.0f;
        g.right = g.road_right = 5.0f;
        g.height = height;
        g.rired = rireds[i];
        gates.push_back(g);
    }
    return gates;
}

TEST(AIRaceWalk, DesiredSpeedOfAStandingCarGrowsWithItsSpeedAndAFallingPlanBrakes) {
    const driveline::gate_vector<78> flat = Straight(std::vector<float>(20, 20.0f));
    const UMath::Vector3 car{0.0f, 0.0f, 0.0f};
    bool brake = true;
    float last = 0.0f;
    for (float speed : {0.0f, 2.0f, 4.0f, 6.0f}) {
        const float v = AIRace::ProfileRired(flat, car, speed, brake);
        EXPECT_GT(v, 1e-6f) << speed;
        EXPECT_LE(v, 20.0f) << speed;
        EXPECT_GT(v, last) << speed;
        EXPECT_FALSE(brake) << "an even plan forces no brake lights, at " << speed;
        last = v;
    }
    // The plan falls from 30 m/s to 5 m/s: 0.7 s ahead is slower than 0.2 s ahead.
    std::vector<float> falling;
    for (int i = 0; i < 20; ++i) falling.push_back(std::max(5.0f, 30.0f - 5.0f * float(i)));
    AIRace::ProfileRired(Straight(falling), car, 30.0f, brake);
    EXPECT_TRUE(brake);
}

TEST(AIRaceWalk, AnEmptyRingGivesTheCarsOwnSpeedAndNoBrakeLights) {
    const driveline::gate_vector<78> none{};
    bool brake = true;
    EXPECT_FLOAT_EQ(AIRace::ProfileRired(none, UMath::Vector3{1.0f, 2.0f, 3.0f}, 7.0f, brake), 7.0f);
    EXPECT_FALSE(brake);
    UMath::Vector3 at;
    EXPECT_FALSE(AIRace::PointAlongLine(none, UMath::Vector3{1.0f, 2.0f, 3.0f}, 2.0f, at));
}

TEST(AIRaceTarget, LookAheadByTheSpeedAndThePointAlongTheLine) {
    struct Case {
        float speed;
        bool simple;
        float metres;
    };
    for (const Case& c : {Case{1.0f, false, 2.0f}, Case{1.0f, true, 20.0f}, Case{10.0f, false, 4.5f},
                          Case{100.0f, false, 45.0f}, Case{100.0f, true, 45.0f}, Case{200.0f, false, 70.0f}})
        EXPECT_FLOAT_EQ(AIRace::LookAheadDistance(c.speed, c.simple), c.metres) << c.speed << " " << c.simple;

    // The line climbs to 3 m: 4.5 m ahead lies half way between the first two gates.
    driveline::gate_vector<78> gates = Straight({10.0f, 10.0f, 10.0f}, 3.0f);
    gates[0].height = 2.0f;
    gates[1].line = 1.0f;  // the second gate's line point is 1 m to the right
    UMath::Vector3 at;
    ASSERT_TRUE(AIRace::PointAlongLine(gates, UMath::Vector3{0.0f, 0.0f, 0.0f}, 1.5f, at));
    EXPECT_FLOAT_EQ(at.z, 1.5f);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    const float piece = std::hypot(1.0f, 3.0f);
    ASSERT_TRUE(AIRace::PointAlongLine(gates, UMath::Vector3{0.0f, 0.0f, 0.0f}, 3.0f + 0.5f * piece, at));
    EXPECT_NEAR(at.x, 0.5f, 1e-5f);
    EXPECT_NEAR(at.z, 4.5f, 1e-5f);
    EXPECT_NEAR(at.y, 2.5f, 1e-5f);
    EXPECT_FALSE(AIRace::PointAlongLine(gates, UMath::Vector3{0.0f, 0.0f, 0.0f}, 50.0f, at));
}

TEST(AIRacerSkill, BaseSkillByCarRaceContextDifficultyCatchUpAndTutorial) {
    using S = AIPerpVehicle::SkillInputs;
    struct Case {
        const char* what;
        S in;
        float skill;
    };
    const Case cases[] = {
        {"a player's car", S{true, true, 0, true, 2, true, false}, 0.0f},
        {"no race", S{false, false, 0, false, 0, true, false}, 0.0f},
        {"a career race", S{false, true, 3, true, 2, true, false}, 0.1f},
        {"a quick race at difficulty 2", S{false, true, 0, true, 2, true, false}, 0.4f},
        {"the same without catch-up", S{false, true, 0, true, 2, false, false}, 0.425f},
        {"a tutorial", S{false, true, 3, true, 0, true, true}, 1.0f},
        {"a race without parameters", S{false, true, 0, false, 0, true, false}, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(AIPerpVehicle::BaseSkill(c.in), c.skill) << c.what;
}

// The longest stretch past the road's edge runs from the first tick found
// past it to the first back on it, ticks skipped in between (the car on
// simple physics, the trail rebuilt) included; one still running counts to
// the latest tick.
TEST(AIRacerRoadKeeping, LongestStretchPastTheRoadsEdge) {
    struct Tick {
        float now, off;
    };
    struct Case {
        const char* what;
        std::vector<Tick> ticks;
        float longest, most;
    };
    const float w = 0.9f, edge = w + AIVehicleRacecar::kBandInset;
    const Case cases[] = {
        {"on the band's edge is on the road", {{1.0f, edge}, {2.0f, edge}, {3.0f, 0.0f}}, 0.0f, edge},
        {"two stretches, the longer counts",
         {{1.0f, edge + 0.5f}, {1.5f, 0.0f}, {2.0f, edge + 2.0f}, {4.0f, edge + 0.1f}, {5.0f, 0.0f}, {6.0f, edge + 1.0f},
          {6.5f, edge}},
         3.0f, edge + 2.0f},
        {"ticks not measured in between", {{1.0f, edge + 1.0f}, {9.0f, 0.5f}}, 8.0f, edge + 1.0f},
        {"still off at the end", {{1.0f, 0.0f}, {2.0f, edge + 1.0f}, {4.5f, edge + 1.0f}}, 2.5f, edge + 1.0f},
    };
    for (const Case& c : cases) {
        AIVehicleRacecar::RoadKeeping r;
        for (const Tick& t : c.ticks) AIVehicleRacecar::AddRoadKeepingTick(r, t.now, 0.5f, t.off, w, -1.0f);
        EXPECT_FLOAT_EQ(r.mLongestOffRoad, c.longest) << c.what;
        EXPECT_FLOAT_EQ(r.mMostOffRoad, c.most) << c.what;
        EXPECT_FLOAT_EQ(r.mDrivenTime, 0.5f * float(c.ticks.size())) << c.what;
    }
}

// The report names when the car was worst off and how long after its last
// contact: the first tick of the worst distance counts, and a contact after
// it (or none) is no cause.
TEST(AIRacerRoadKeeping, WorstTickTellsTheTimeSinceTheLastContact) {
    struct Tick {
        float now, off, contact;
    };
    struct Case {
        const char* what;
        std::vector<Tick> ticks;
        const char* tail;
    };
    const Case cases[] = {
        {"no tick measured", {}, ""},
        {"never touched", {{1.0f, 0.5f, -1.0f}, {2.0f, 3.0f, -1.0f}, {3.0f, 1.0f, -1.0f}},
         ", worst at 2.0 s, with no contact before it"},
        {"pushed off 1.5 s after a contact", {{10.0f, 0.5f, -1.0f}, {12.0f, 4.0f, 10.5f}, {13.0f, 4.0f, 12.5f}},
         ", worst at 12.0 s, 1.5 s after its last contact"},
        {"a contact stamped after the tick is no cause", {{5.0f, 2.0f, 6.0f}},
         ", worst at 5.0 s, with no contact before it"},
    };
    for (const Case& c : cases) {
        AIVehicleRacecar::RoadKeeping r;
        for (const Tick& t : c.ticks) AIVehicleRacecar::AddRoadKeepingTick(r, t.now, 0.5f, t.off, 0.9f, t.contact);
        char tail[96];
        AIVehicleRacecar::FormatWorstOffRoad(r, tail, sizeof(tail));
        EXPECT_STREQ(tail, c.tail) << c.what;
    }
}

// Each stretch past the road's edge is told when it ends: from its first tick
// past the edge, how long, the most off in it and how long after the last
// contact it began; a tick on the band's edge ends it, one just past does not;
// one still open when the car goes runs to that moment.
TEST(AIRacerRoadKeeping, EachStretchPastTheEdgeIsToldWhenItEnds) {
    const float w = 0.9f, edge = w + AIVehicleRacecar::kBandInset;
    struct Tick {
        float now, off, contact;
        bool ends;
    };
    const Tick ticks[] = {
        {1.0f, edge, -1.0f, false},         {2.0f, edge + 0.01f, -1.0f, false}, {3.0f, edge + 2.0f, -1.0f, false},
        {4.0f, edge, -1.0f, true},          {5.0f, 0.0f, 4.5f, false},          {6.0f, edge + 0.5f, 4.5f, false},
        {7.0f, edge - 0.1f, 4.5f, true},
    };
    const char* told[] = {
        "past the road's edge from 2.0 s for 2.00 s, most off 3.30 m with a half width of 0.90 m, with no contact "
        "before it",
        "past the road's edge from 6.0 s for 1.00 s, most off 1.80 m with a half width of 0.90 m, 1.5 s after its "
        "last contact",
    };
    AIVehicleRacecar::RoadKeeping r;
    char text[192];
    AIVehicleRacecar::FormatOffRoadStretch(r, 0.0f, text, sizeof(text));
    EXPECT_STREQ(text, "");
    unsigned n = 0;
    for (const Tick& t : ticks) {
        const bool ends = AIVehicleRacecar::AddRoadKeepingTick(r, t.now, 0.5f, t.off, w, t.contact);
        EXPECT_EQ(ends, t.ends) << "at " << t.now;
        if (!ends) continue;
        AIVehicleRacecar::FormatOffRoadStretch(r, t.now, text, sizeof(text));
        ASSERT_LT(n, 2u);
        EXPECT_STREQ(text, told[n++]);
    }
    EXPECT_EQ(n, 2u);
    EXPECT_FLOAT_EQ(r.mLongestOffRoad, 2.0f);
    // On the road when the run ends: nothing to end.
    EXPECT_FALSE(AIVehicleRacecar::EndOffRoadStretch(r, 20.0f));
    EXPECT_FLOAT_EQ(r.mLongestOffRoad, 2.0f);
    // Past the edge at its last measured tick and never measured again (the
    // car went on simple physics): the stretch runs to the end and is the longest.
    AIVehicleRacecar::AddRoadKeepingTick(r, 21.0f, 0.5f, edge + 1.0f, w, -1.0f);
    AIVehicleRacecar::AddRoadKeepingTick(r, 22.0f, 0.5f, edge + 1.0f, w, -1.0f);
    EXPECT_TRUE(AIVehicleRacecar::EndOffRoadStretch(r, 98.0f));
    EXPECT_FLOAT_EQ(r.mLongestOffRoad, 77.0f);
    AIVehicleRacecar::FormatOffRoadStretch(r, 98.0f, text, sizeof(text));
    EXPECT_STREQ(text, "past the road's edge from 21.0 s for 77.00 s, most off 2.30 m with a half width of 0.90 m, "
                       "with no contact before it");
    EXPECT_FALSE(AIVehicleRacecar::EndOffRoadStretch(r, 99.0f));
}

// A body that keeps what it is given, and a car that may or may not find the ground.
class Body : public SimTest::RigidBodyStub {
public:
    using RigidBodyStub::RigidBodyStub;
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    const UMath::Vector3& GetAngularVelocity() const override { return mSpin; }
    void GetForwardVector(UMath::Vector3& out) const override { out = UMath::Vector3{0.0f, 0.0f, 1.0f}; }
    void SetPosition(const UMath::Vector3& p) override { mPosition = p; }
    void SetLinearVelocity(const UMath::Vector3& v) override { mVelocity = v; }
    void SetAngularVelocity(const UMath::Vector3& w) override { mSpin = w; }
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mSpin{0.0f, 0.0f, 0.0f};
};

class PlacedCar : public AITest::Car {
public:
    explicit PlacedCar(const Attrib::Instance& attributes = Attrib::Instance())
        : AITest::Car(3, 0, attributes), mBody(this) {}
    IRigidBody* GetRigidBody() override { return &mBody; }
    const IRigidBody* GetRigidBody() const override { return &mBody; }
    bool SetVehicleOnGround(const UMath::Vector3& at, const UMath::Vector3& facing, bool) override {
        mPlacedAt = at;
        mPlacedFacing = facing;
        return mCanPlace;
    }
    void SetRired(float speed) override { mSetRired = speed; }
    void SetDriverStyle(int style) override {
        mDriverStyle = style;
        ++mStyleSets;
    }
    void ForceStopOff(char bits) override { mForceStop = char(mForceStop & ~bits); }
    char GetForceStop() override { return mForceStop; }
    void SetPhysicsMode(int mode) override {
        mMode = mode;
        ++mModeCalls;
    }
    int GetPhysicsMode() const override { return mMode; }
    // As a vehicle's: the speed its body moves at.
    float GetRired() const override {
        const UMath::Vector3& v = mBody.mVelocity;
        return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }
    Body mBody;
    bool mCanPlace = true;
    int mMode = 1;
    int mModeCalls = 0;
    UMath::Vector3 mPlacedAt{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mPlacedFacing{0.0f, 0.0f, 0.0f};
    float mSetRired = -1.0f;
    char mForceStop = 0;
    int mStyleSets = 0;
};

class AIRacers : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        Verude::Init();  // the start messages are delivered at once
        StartSim();
        AIPerpVehicle::ResetStagger();
    }
    void TearDown() override {
        if (GRaceStatus::fObj != nullptr) GRaceStatus::Shutdown();
        for (AITest::Car* car : mCars) car->Kill();
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
    }
    AIVehicleRacecar* NewRacer(AITest::Car* car = nullptr) {
        mCars.push_back(car != nullptr ? car : new AITest::Car(3, 0));
        return dynamic_cast<AIVehicleRacecar*>(
            mCars.back()->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicleRacecar"), Sim::Param()));
    }
    std::vector<AITest::Car*> mCars;
};

TEST_F(AIRacers, StartsWithTheRacerGoalAndThinksEveryOtherTickInStaggeredPhases) {
    AIVehicleRacecar* ai = NewRacer();
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalRacer")));
    ASSERT_NE(SimTask::Find(ai->GetThinkTask()), nullptr);
    EXPECT_FLOAT_EQ(SimTask::Find(ai->GetThinkTask())->GetRate(), 0.5f);
    // The racer above took phase 0.
    std::vector<float> phases;
    for (int i = 0; i < 5; ++i) phases.push_back(AIPerpVehicle::NextPhase());
    EXPECT_EQ(phases, (std::vector<float>{0.5f, 1.0f, 0.0f, 0.5f, 1.0f}));
}

TEST_F(AIRacers, StartMessagesForThisRacerOnlyAndTheThreeSecondCountdown) {
    AIVehicleRacecar* ai = NewRacer();
    ASSERT_NE(ai, nullptr);
    AITest::Car* other = new AITest::Car(3, 0);
    mCars.push_back(other);
    AIActionParams params{mCars[0]};
    AIActionRace action(&params);
    action.BeginAction(0.0f);
    ASSERT_NE(action.GetTask(), nullptr);

    MNotifyRacerReady(other->GetInstanceHandle()).Send(Verude::kPortGameplay);
    EXPECT_FALSE(ai->ReadyToStart());
    EXPECT_FALSE(ai->CanStart());

    MNotifyRacerReady(mCars[0]->GetInstanceHandle()).Send(Verude::kPortGameplay);
    EXPECT_TRUE(ai->ReadyToStart());
    EXPECT_FALSE(ai->CanStart());
    EXPECT_FLOAT_EQ(action.GetStartCountdown(), -3.0f);
    action.OnTask(action.GetTask(), 1.0f);
    action.OnTask(action.GetTask(), 1.0f);
    EXPECT_FALSE(ai->CanStart()) << "2 s into a 3 s countdown";
    action.OnTask(action.GetTask(), 1.0f);
    EXPECT_TRUE(ai->CanStart());

    MNotifyRacerReady(mCars[0]->GetInstanceHandle()).Send(Verude::kPortGameplay);
    EXPECT_FALSE(ai->CanStart());
    MNotifyRacerStarted(other->GetInstanceHandle()).Send(Verude::kPortGameplay);
    EXPECT_FALSE(ai->CanStart());
    MNotifyRacerStarted(mCars[0]->GetInstanceHandle()).Send(Verude::kPortGameplay);
    EXPECT_TRUE(ai->CanStart());
    EXPECT_FLOAT_EQ(action.GetStartCountdown(), 0.0f);
    action.FinishAction(0.0f);
    EXPECT_EQ(action.GetTask(), nullptr);
}

TEST_F(AIRacers, CallTimeNeverGoesBackAndRepPointsAreDroppedWhileRacingSaveInAChallengeRace) {
    AIVehicleRacecar* ai = NewRacer();
    ASSERT_NE(ai, nullptr);
    ai->Set911CallTime(5.0f);
    ai->Set911CallTime(3.0f);
    EXPECT_FLOAT_EQ(ai->Get911CallTime(), 5.0f);
    ai->Set911CallTime(8.0f);
    EXPECT_FLOAT_EQ(ai->Get911CallTime(), 8.0f);

    ai->AddToPendingRepPointsNormal(10); // no race: kept
    EXPECT_EQ(ai->GetPendingRepPointsNormal(), 10);
    GRaceStatus::Init();
    GRaceStatus::fObj->SetRacing();
    ai->AddToPendingRepPointsNormal(5);
    ai->AddToPendingRepPointsFromCopDestruction(5);
    EXPECT_EQ(ai->GetPendingRepPointsNormal(), 10);
    EXPECT_EQ(ai->GetPendingRepPointsFromCopDestruction(), 0);

    // A challenge race keeps them.
    GRaceIndexData index{};
    GRaceParameters challenge(0, &index); // fills the index from its (absent) collection
    index.mFlags = kRaceFlag_ChallengeSeriesRace;
    GRaceStatus::fObj->SetRaceParameters(&challenge);
    ai->AddToPendingRepPointsNormal(5);
    ai->AddToPendingRepPointsFromCopDestruction(5);
    EXPECT_EQ(ai->GetPendingRepPointsNormal(), 15);
    EXPECT_EQ(ai->GetPendingRepPointsFromCopDestruction(), 5);
    GRaceStatus::fObj->SetRaceParameters(nullptr);
}

// The police's view of a racer, all through its perpetrator interface: what
// it cost the state adds up, nothing hides it or chases it, its points and
// call time are the car's own, and it has no record or traffic hit yet.
TEST_F(AIRacers, ThePerpetratorInterfaceAnswersForTheRacer) {
    auto* car = new PlacedCar;
    AIVehicleRacecar* ai = NewRacer(car);
    ASSERT_NE(ai, nullptr);
    IPerpetrator* perp = UCOM::QueryInterface<IPerpetrator>(static_cast<const ISimable*>(car));
    ASSERT_NE(perp, nullptr);
    EXPECT_FLOAT_EQ(perp->GetHeat(), 1.0f);
    perp->AddCostToState(300);
    perp->AddCostToState(200);
    EXPECT_EQ(perp->GetCostToState(), 500);
    perp->SetCostToState(50);
    EXPECT_EQ(perp->GetCostToState(), 50);
    float hidden = -1.0f;
    EXPECT_FALSE(perp->IsPartiallyHidden(hidden));
    EXPECT_EQ(hidden, 0.0f);
    EXPECT_FALSE(perp->IsHiddenFromCars());
    EXPECT_FALSE(perp->IsHiddenFromHelicopters());
    EXPECT_FALSE(perp->IsBeingPursued());
    EXPECT_FALSE(perp->IsRacing()) << "no racer record bound";
    EXPECT_EQ(perp->GetRacerInfo(), nullptr);
    EXPECT_FLOAT_EQ(perp->GetLastTrafficHitTime(), -1.0f);
    perp->AddToPendingRepPointsNormal(7);
    perp->AddToPendingRepPointsFromCopDestruction(3);
    EXPECT_EQ(perp->GetPendingRepPointsNormal(), 7);
    EXPECT_EQ(perp->GetPendingRepPointsFromCopDestruction(), 3);
    perp->ClearPendingRepPoints();
    EXPECT_EQ(perp->GetPendingRepPointsNormal() + perp->GetPendingRepPointsFromCopDestruction(), 0);
    perp->Set911CallTime(4.0f);
    perp->Set911CallTime(2.0f);
    EXPECT_FLOAT_EQ(perp->Get911CallTime(), 4.0f);
}

// A perpetrator races only with its record bound, the race status racing and
// an acquired target; short of any one of them it is not racing.
TEST_F(AIRacers, APerpetratorRacesWithItsRecordARacingStatusAndAnAcquiredTarget) {
    const struct {
        bool record, racing, target, isRacing;
    } cases[] = {
        {true, true, true, true},   {false, true, true, false}, {true, false, true, false},
        {true, true, false, false}, {false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.record << ", racing " << c.racing << ", target " << c.target);
        GRaceStatus::Init();
        auto* car = new PlacedCar;
        AIVehicleRacecar* ai = NewRacer(car);
        ASSERT_NE(ai, nullptr);
        if (c.racing) GRaceStatus::fObj->SetRacing();
        else GRaceStatus::fObj->SetRoaming();
        GRacerInfo* record = c.record ? GRaceStatus::fObj->AddSimablePlayer(car) : nullptr;
        IPerpetrator* perp = UCOM::QueryInterface<IPerpetrator>(static_cast<const ISimable*>(car));
        ASSERT_NE(perp, nullptr);
        perp->SetRacerInfo(record);
        if (c.target) ai->GetTarget().Aquire(UMath::Vector3{0.0f, 0.0f, 50.0f});
        EXPECT_EQ(perp->GetRacerInfo(), record);
        EXPECT_EQ(perp->IsRacing(), c.isRacing);
        EXPECT_FALSE(perp->IsBeingPursued()) << "no pursuit chases a racer";
        GRaceStatus::Shutdown();
        EXPECT_FALSE(perp->IsRacing()) << "no race status";
    }
}

// A drag racer past the line slows by 3 % of its speed each race tick and
// stays where it is on the road: only grip racers are put aside.
TEST_F(AIRacers, AFinishedDragRacerLosesThreePercentATickAndIsNeverPutAside) {
    auto* car = new PlacedCar;
    AIVehicleRacecar* ai = NewRacer(car);
    ASSERT_NE(ai, nullptr);
    ai->GetGates() = Straight(std::vector<float>(20, 20.0f));
    GRaceStatus::Init();
    GRaceIndexData index{};
    GRaceParameters drag(0, &index);
    index.mRaceType = 16; // a drag race
    GRaceStatus::fObj->SetRaceParameters(&drag);
    GRacerInfo* racer = GRaceStatus::fObj->AddSimablePlayer(car);
    ASSERT_NE(racer, nullptr);
    racer->SetFinishReason(GRacerFinish::kFinished | GRacerFinish::kForced); // as a grip racer put aside would be
    AIActionParams params{car};
    AIActionRace action(&params);
    action.BeginAction(0.0f);
    car->mBody.mPosition = UMath::Vector3{0.0f, 0.0f, 3.0f};
    car->mBody.mVelocity = UMath::Vector3{0.0f, 0.0f, 20.0f};
    action.Update(0.25f);
    EXPECT_NEAR(car->mBody.mVelocity.z, 19.4f, 1e-4f);
    action.Update(0.25f);
    EXPECT_NEAR(car->mBody.mVelocity.z, 19.4f * 0.97f, 1e-4f);
    EXPECT_FLOAT_EQ(car->mBody.mPosition.x, 0.0f) << "put aside";
    EXPECT_FLOAT_EQ(car->mBody.mPosition.z, 3.0f) << "put aside";
    action.FinishAction(0.0f);
    GRaceStatus::fObj->SetRaceParameters(nullptr);
}

TEST_F(AIRacers, OffTheWorldSwitchesToSimplePhysicsAtOnceAndBackASecondAfterReturning) {
    AIVehicleRacecar* ai = NewRacer(new PlacedCar);
    ASSERT_NE(ai, nullptr);
    EXPECT_FALSE(ai->IsSimplePhysicsActive());
    ai->StepSimplePhysicsSwitch(true, 10.0f);
    EXPECT_TRUE(ai->IsSimplePhysicsActive());
    ai->StepSimplePhysicsSwitch(true, 12.0f); // still off the world: the hold moves on
    ai->StepSimplePhysicsSwitch(false, 12.5f);
    EXPECT_TRUE(ai->IsSimplePhysicsActive());
    ai->StepSimplePhysicsSwitch(false, 12.99f);
    EXPECT_TRUE(ai->IsSimplePhysicsActive());
    ai->StepSimplePhysicsSwitch(false, 13.0f);
    EXPECT_FALSE(ai->IsSimplePhysicsActive());
}

TEST_F(AIRacers, SimplePhysicsMovesAStandingCarAtThePlansSpeedWithinTheRoad) {
    auto* car = new PlacedCar;
    AIVehicleRacecar* ai = NewRacer(car);
    ASSERT_NE(ai, nullptr);
    ai->GetGates() = Straight(std::vector<float>(20, 20.0f));
    ai->UpdateSimplePhysics(0.5f);  // not active: nothing moves
    EXPECT_EQ(car->mBody.mPosition.z, 0.0f);
    ai->EnableSimplePhysics();
    ai->EnableSimplePhysics();
    EXPECT_EQ(car->mModeCalls, 1) << "enabling twice changes nothing";
    EXPECT_EQ(car->mMode, 2);
    // The car stands (its speed 0, walked from 1e-6): it moves off at the plan's speed.
    ai->UpdateSimplePhysics(0.5f);
    EXPECT_GT(car->mBody.mPosition.z, 0.5f);
    EXPECT_GT(car->mBody.mVelocity.z, 1.0f);
    EXPECT_LE(car->mBody.mVelocity.z, 20.0f);

    // The line runs 10 m right of the road's centre: the step is pulled back onto the right limit.
    WRoadNav* nav = ai->GetDriveToNav();
    nav->fCookieTrailOn = true;
    nav->fOccludedCookie.fCentre = UMath::Vector3{0.0f, 0.0f, 0.0f};
    nav->fOccludedCookie.fForward = UMath::Vector2{0.0f, 1.0f};
    nav->fOccludedCookie.fLeftOffset = -0.5f;
    nav->fOccludedCookie.fRightOffset = 0.5f;
    for (unsigned i = 0; i < ai->GetGates().count; ++i) ai->GetGates()[i].line = 10.0f;
    car->mBody.mPosition = UMath::Vector3{0.0f, 0.0f, 0.0f};
    ai->UpdateSimplePhysics(0.5f);
    EXPECT_FLOAT_EQ(car->mBody.mPosition.x, 0.5f);

    // A forced hand-back returns to full physics where the car cannot be placed; an unforced one waits.
    car->mCanPlace = false;
    ai->DisableSimplePhysics(false);
    EXPECT_TRUE(ai->IsSimplePhysicsActive());
    ai->DisableSimplePhysics(true);
    EXPECT_FALSE(ai->IsSimplePhysicsActive());
    EXPECT_EQ(car->mMode, 1);
}

TEST_F(AIRacers, AFinishedRacerIsPutAsideOnlyWithEveryPlayerFarAlongTheLapAndInALine) {
    AIVehicleRacecar* ai = NewRacer();
    ASSERT_NE(ai, nullptr);
    struct PlayerCar : AITest::Car {
        PlayerCar() : AITest::Car(0, 0) {}
        const UMath::Vector3& GetPosition() const override { return mAt; }
        UMath::Vector3 mAt{0.0f, 0.0f, 0.0f};
    };
    auto* player = new PlayerCar;
    mCars.push_back(player);
    player->AddToList(VEHICLE_PLAYERS);
    const UMath::Vector3 car{0.0f, 0.0f, 0.0f};
    // The player has no racer record: its lap completion reads 0.
    struct Case {
        float lapPercent, margin, metres;
        bool clear;
    };
    const Case cases[] = {
        {50.0f, 25.0f, 500.0f, true},   // half a lap away and 500 m off
        {50.0f, 25.0f, 350.0f, false},  // half a lap away but 350 m off in a line
        {10.0f, 25.0f, 500.0f, false},  // within a quarter lap behind
        {90.0f, 25.0f, 500.0f, false},  // within a quarter lap ahead, across the line
        {30.0f, 25.0f, 500.0f, true},
    };
    for (const Case& c : cases) {
        player->mAt = UMath::Vector3{c.metres, 0.0f, 0.0f};
        EXPECT_EQ(AIRace::PlayersClear(c.lapPercent, c.margin, car, mCars[0]), c.clear)
            << c.lapPercent << "% of the lap, " << c.metres << " m";
    }
    player->UnList();
}

// The line lies on the road, the car's centre a metre above it. A slow car
// standing over its first gate (the gate upkeep keeps that one at the car)
// still follows the line instead of heading for the ground under it: it used
// to stand there for good.
TEST_F(AIRacers, SimplePhysicsMovesASlowCarAlongTheLineFromAboveIt) {
    auto* car = new PlacedCar;
    AIVehicleRacecar* ai = NewRacer(car);
    ASSERT_NE(ai, nullptr);
    ai->GetGates() = Straight(std::vector<float>(20, 0.8f));
    car->mBody.mPosition = UMath::Vector3{0.0f, 1.0f, 3.0f};
    car->mBody.mVelocity = UMath::Vector3{0.0f, 0.0f, 0.8f};
    ai->EnableSimplePhysics();
    ai->UpdateSimplePhysics(0.1f);
    EXPECT_NEAR(car->mBody.mPosition.z, 3.08f, 1e-4f) << "0.1 s at the plan's 0.8 m/s";
    EXPECT_NEAR(car->mBody.mPosition.y, 1.0f, 1e-4f);
    EXPECT_NEAR(car->mBody.mVelocity.z, 0.8f, 1e-4f);
    EXPECT_NEAR(car->mBody.mVelocity.y, 0.0f, 1e-4f);
}

TEST_F(AIRacers, SimplePhysicsKeepsWithinTheSpeedLimiter) {
    AttribTest::DestroyDatabase();
    AttribTest::CountingAllocator alloc;
    IAttribAllocator* previous = AttribAlloc::OverrideAllocator(&alloc);
    {
        AttribTest::LoadedPack pack(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
        // The sample car's limiter closes the throttle at 155 mph.
        auto* car = new PlacedCar(Attrib::Gen::pvehicle(stringhash32(kltools::kSampleCarName), 0));
        AIVehicleRacecar* ai = NewRacer(car);
        ASSERT_NE(ai, nullptr);
        ai->GetGates() = Straight(std::vector<float>(70, 200.0f));
        ai->EnableSimplePhysics();
        for (int i = 0; i < 3; ++i) {
            car->mBody.mPosition = UMath::Vector3{0.0f, 0.0f, 0.0f};
            car->mBody.mVelocity = UMath::Vector3{0.0f, 0.0f, 150.0f};
            ai->UpdateSimplePhysics(0.1f);
            EXPECT_NEAR(car->mBody.mVelocity.z, 155.0f * 0.97f * 0.44703f, 1e-3f);
        }
        for (AITest::Car* c : mCars) c->Kill();
        mCars.clear();
        Frame(Sim::kTickStep);
    }
    AttribTest::DestroyDatabase();
    AttribAlloc::OverrideAllocator(previous);
}

// The race flow's handles on the car: its racer puts it on the grid, starts
// it with the race's driver style and takes it out of the race; its cheater
// offers no catch-up help, whatever the race imposes.
TEST_F(AIRacers, TheRacerPreparesStartsAndQuitsTheCarAndTheCheaterHelpsNone) {
    auto* car = new PlacedCar;
    AIVehicleRacecar* ai = NewRacer(car);
    ASSERT_NE(ai, nullptr);
    const ISimable* owner = car;
    IRacer* racer = UCOM::QueryInterface<IRacer>(owner);
    ICheater* cheater = UCOM::QueryInterface<ICheater>(owner);
    ASSERT_NE(racer, nullptr);
    ASSERT_NE(cheater, nullptr);
    EXPECT_NE(UCOM::QueryInterface<IPerpetrator>(owner), nullptr);
    EXPECT_FALSE(racer->GaveHeadStart());

    cheater->SetCatchupCheatOverride(0.7f);
    EXPECT_FLOAT_EQ(cheater->GetCatchupCheat(), 0.0f);
    EXPECT_FLOAT_EQ(ai->GetCatchupCheatOverride(), 0.7f);
    {
        AIActionParams params{car};
        AIActionRace action(&params);
        action.BeginAction(0.0f);
        action.FinishAction(0.0f);
    }
    EXPECT_FLOAT_EQ(ai->GetCatchupCheatOverride(), -1.0f) << "the race's override ends with its action";

    // On the grid from simple physics: placed, at its speed, the brakes off, the goal gone.
    ai->EnableSimplePhysics();
    car->mForceStop = 0x5;
    const RacePreparationInfo grid{{10.0f, 0.0f, 20.0f}, 12.0f, {1.0f, 0.0f, 0.0f}, 0.5f, 1u};
    EXPECT_TRUE(racer->PrepareForRace(grid));
    EXPECT_FALSE(ai->IsSimplePhysicsActive());
    EXPECT_EQ(car->mMode, 1);
    EXPECT_FLOAT_EQ(car->mPlacedAt.z, 20.0f);
    EXPECT_FLOAT_EQ(car->mPlacedFacing.x, 1.0f);
    EXPECT_FLOAT_EQ(car->mSetRired, 12.0f);
    EXPECT_EQ(car->mForceStop, 0);
    EXPECT_FLOAT_EQ(ai->GetHeat(), 1.0f) << "heat is at least 1";
    EXPECT_EQ(ai->GetGoalName(), UCrc32::kNull);
    car->mCanPlace = false;
    EXPECT_FALSE(racer->PrepareForRace(RacePreparationInfo{{0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 1.0f}, 3.0f, 1u}));
    EXPECT_FLOAT_EQ(ai->GetHeat(), 3.0f);

    // A car already on the race's style is not restyled (restyling resets
    // its behaviours and matches its gear to its speed).
    struct Case {
        int style;
        const char* goal;
        int restyled;
    };
    for (const Case& c : {Case{0, "AIGoalRacer", 0}, Case{2, "AIGoalStopShort", 1}, Case{2, "AIGoalStopShort", 0},
                          Case{3, "AIGoalRacer", 1}, Case{1, "AIGoalRacer", 1}}) {
        ai->SetStunTime(4.0f);
        const int sets = car->mStyleSets;
        racer->StartRace(c.style);
        EXPECT_EQ(car->mDriverStyle, c.style);
        EXPECT_EQ(car->mStyleSets - sets, c.restyled) << c.style;
        EXPECT_TRUE(ai->IsCurrentGoal(UCrc32(c.goal))) << c.style;
        EXPECT_FLOAT_EQ(ai->GetStunTime(), 0.0f) << c.style;
    }

    // Out of the race: roaming on style 0, no target, the racer goal back.
    ai->AquireTarget(UMath::Vector3{0.0f, 0.0f, 100.0f}, UMath::Vector3{0.0f, 0.0f, 1.0f}, false);
    ASSERT_TRUE(ai->GetTarget().IsValid());
    racer->QuitRace();
    EXPECT_EQ(car->mDriverStyle, 0);
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalRacer")));
    EXPECT_FALSE(ai->GetTarget().IsValid());
    EXPECT_FALSE(ai->GetDriveToNav()->fRaceFilter);
}

// A 2 m by 4 m car at a place and speed the test sets, found by the others' avoidance.
class SizedCar : public AITest::Car {
public:
    SizedCar(float z, float speed) : AITest::Car(3, 0), mBody(this) {
        mBody.mPosition = UMath::Vector3{0.0f, 0.0f, z};
        mBody.mVelocity = UMath::Vector3{0.0f, 0.0f, speed};
    }
    class SizedBody : public Body {
    public:
        using Body::Body;
        const UMath::Vector3& GetDimension() const override { return mHalf; }
        UMath::Vector3 mHalf{1.0f, 0.7f, 2.0f};
    };
    IRigidBody* GetRigidBody() override { return &mBody; }
    const IRigidBody* GetRigidBody() const override { return &mBody; }
    const UMath::Vector3& GetPosition() const override { return mBody.mPosition; }
    float GetRired() const override { return mBody.mVelocity.z; }
    IVehicleAI* GetAIVehiclePtr() const override {
        return UCOM::QueryInterface<IVehicleAI>(static_cast<ISimable*>(const_cast<SizedCar*>(this)));
    }
    SizedBody mBody;
};

// Collisions are foreseen only while the racer's record says it races (states
// 8 to 10): before the go, or once out of the race, the car keeps no records
// and leaving the racing states drops those it had.
TEST_F(AIRacers, OnlyARacerInARacingStateForeseesCollisions) {
    GRaceStatus::Init();
    auto* behind = new SizedCar(0.0f, 10.0f);
    auto* ahead = new SizedCar(4.0f, 5.0f);  // 4 m on along the same line, slower
    AIVehicleRacecar* ai = NewRacer(behind);
    AIVehicleRacecar* other = NewRacer(ahead);
    ASSERT_NE(ai, nullptr);
    ASSERT_NE(other, nullptr);
    GRacerInfo* record = GRaceStatus::fObj->AddSimablePlayer(behind);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(GRaceStatus::fObj->AddSimablePlayer(ahead), nullptr);
    std::vector<float> plan(20, 10.0f);
    for (AIVehicleRacecar* car : {ai, other}) {
        car->GetGates() = Straight(plan);
        for (unsigned k = 0; k < car->GetGates().count; ++k) car->GetGates()[k].pos.y -= 3.0f;  // gate 0 at z = 0
    }
    AIAvoidable::UpdateAllAvoidables(0.0f);  // the first refresh only inserts
    AIAvoidable::UpdateAllAvoidables(0.0f);
    const struct {
        int state;
        bool foresees;
    } cases[] = {{8, true}, {0, false}, {9, true}, {7, false}, {10, true}, {11, false}, {8, true}};
    for (const auto& c : cases) {
        record->SetState(c.state);
        ai->DetectPossibleCollisions(0.25f, 0.1f);
        unsigned n = 99;
        AI::CollisionInfo* const* records = static_cast<IVehicleAI*>(ai)->GetCollisionInfos(n);
        ASSERT_EQ(n, c.foresees ? 1u : 0u) << "state " << c.state;
        if (n == 1) {
            EXPECT_EQ(records[0]->other.ai, static_cast<IVehicleAI*>(other)) << "state " << c.state;
        }
    }
}

// A hidden opponent's car neither steers round others nor is steered round.
TEST_F(AIRacers, AHiddenOpponentsCarAvoidsNothingAndIsNotAvoided) {
    GRaceStatus::Init();
    for (bool hidden : {false, true}) {
        auto* car = new PlacedCar;
        AIVehicleRacecar* ai = NewRacer(car);
        ASSERT_NE(ai, nullptr);
        struct Opponent : GOpponent {
            Opponent(unsigned id) : GOpponent(0, id, 1) {}
            u32 GetVehicleKey() const override { return 0; }
            void Prepare(Flags) override {}
            void Cleanup() override {}
        } opponent(hidden ? 2u : 1u);
        opponent.SetHidden(hidden);
        GRacerInfo* record = GRaceStatus::fObj->AddSimablePlayer(car);
        ASSERT_NE(record, nullptr);
        record->SetOpponent(&opponent);
        UCOM::QueryInterface<IPerpetrator>(static_cast<const ISimable*>(car))->SetRacerInfo(record);
        EXPECT_EQ(ai->IsObstacleAvoidanceEnabled(), !hidden) << hidden;
        EXPECT_EQ(ai->IsAIAvoidable(), !hidden) << hidden;
        EXPECT_EQ(ai->GetRacerInfo(), record);
        record->SetOpponent(nullptr);
    }
}

// SetHeat notes whether it came in a race that is no pursuit, and marks the
// heat changed in the career at a change while roaming (a setting to the
// same heat is none) or at any setting in a career race but a D-Day race.
TEST_F(AIRacers, SetHeatNotesTheRaceAndMarksTheCareerChange) {
    enum Race { kNone, kRoaming, kRacing };
    struct Case {
        const char* what;
        Race race;
        int context;
        bool parameters;
        u32 flags;
        float heat;    // set on a car at heat 1
        bool inRace, career;
    };
    const Case cases[] = {
        {"no race, heat changed", kNone, 0, false, 0, 2.0f, false, true},
        {"no race, the same heat", kNone, 0, false, 0, 1.0f, false, false},
        {"roaming, heat changed", kRoaming, 0, false, 0, 3.0f, false, true},
        {"a quick race", kRacing, 0, true, 0, 2.0f, true, false},
        {"a pursuit race", kRacing, 0, true, kRaceFlag_PursuitRace, 2.0f, false, false},
        {"a career race, the same heat", kRacing, GRace::kRaceContext_Career, true, 0, 1.0f, true, true},
        {"a career D-Day race", kRacing, GRace::kRaceContext_Career, true, kRaceFlag_DDayRace, 2.0f, true, false},
        {"a career race without parameters", kRacing, GRace::kRaceContext_Career, false, 0, 2.0f, true, false},
        {"roaming in the career, the same heat", kRoaming, GRace::kRaceContext_Career, true, 0, 1.0f, false, true},
    };
    for (const Case& c : cases) {
        AIVehicleRacecar* ai = NewRacer(); // made with no race: heat 1, nothing marked
        ASSERT_NE(ai, nullptr);
        EXPECT_FLOAT_EQ(ai->GetHeat(), 1.0f);
        EXPECT_FALSE(ai->GetHeatChangedInCareer());
        GRaceIndexData index{};
        GRaceParameters parameters(0, &index);
        index.mFlags = c.flags;
        if (c.race != kNone) {
            GRaceStatus::Init();
            if (c.race == kRacing) GRaceStatus::fObj->SetRacing();
            else GRaceStatus::fObj->SetRoaming(); // drops the race's parameters and context
            GRaceStatus::fObj->SetRaceContext(c.context);
            if (c.parameters) GRaceStatus::fObj->SetRaceParameters(&parameters);
        }
        ai->SetHeat(c.heat);
        EXPECT_FLOAT_EQ(ai->GetHeat(), c.heat) << c.what;
        EXPECT_EQ(ai->GetHeatSetInRace(), c.inRace) << c.what;
        EXPECT_EQ(ai->GetHeatChangedInCareer(), c.career) << c.what;
        if (GRaceStatus::fObj != nullptr) {
            GRaceStatus::fObj->SetRaceParameters(nullptr);
            GRaceStatus::Shutdown();
        }
        // Once marked it stays, also where a setting would not mark it.
        ai->SetHeat(c.heat);
        EXPECT_EQ(ai->GetHeatChangedInCareer(), c.career) << c.what;
    }
}

// The racer record's racer (its gameplay instance) names the car's
// aggression and mistake levels, read when the car is bound to the record
// and when it is prepared; a level it does not name is kept, a player's car
// takes none.
TEST_F(AIRacers, TheRacersGameplayInstanceSetsTheAggressionAndMistakeLevels) {
    AttribTest::DestroyDatabase();
    AttribTest::CountingAllocator alloc;
    IAttribAllocator* previous = AttribAlloc::OverrideAllocator(&alloc);
    {
        using Kind = kltools::GameplayAttributeDef::Kind;
        kltools::GameplayVaultSpec vault;
        vault.mName = "gpcore";
        vault.mWithDatabase = vault.mWithClass = true;
        vault.mExtraDefinitions = {{"AI_AggressionLevel", Kind::Int}, {"AI_MistakeLevel", Kind::Int}};
        kltools::GameplayCollectionSpec bold, careless, plain;
        bold.mName = "racer_bold";
        bold.mInts = {{"AI_AggressionLevel", 2}, {"AI_MistakeLevel", 0}};
        careless.mName = "racer_careless";
        careless.mInts = {{"AI_MistakeLevel", 2}};
        plain.mName = "racer_plain";
        vault.mCollections = {bold, careless, plain};
        AttribTest::LoadedPack pack(kltools::WriteVaultPack({kltools::BuildGameplayVault(vault)}), "gpcore");
        ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
        struct Racer : GRuntimeInstance {
            explicit Racer(const char* name) : GRuntimeInstance(stringhash32(name), kGameplayObjType_Character) {}
            GameplayObjType GetType() const override { return kGameplayObjType_Character; }
        };
        struct Case {
            const char* what;
            const char* racer; // null: a record without one
            int driverClass;
            int aggression, mistakes;
        };
        const Case cases[] = {
            {"a bold racer", "racer_bold", 3, 2, 0},
            {"a careless one: its aggression is kept", "racer_careless", 3, 1, 2},
            {"a racer naming no level", "racer_plain", 3, 1, 1},
            {"a racer missing from the vault", "racer_gone", 3, 1, 1},
            {"no racer", nullptr, 3, 1, 1},
            {"a player's car", "racer_bold", 0, 1, 1},
        };
        for (const Case& c : cases) {
            GRaceStatus::Init();
            auto* car = new PlacedCar;
            car->mDriverClass = c.driverClass;
            AIVehicleRacecar* ai = NewRacer(car);
            ASSERT_NE(ai, nullptr);
            std::unique_ptr<Racer> racer(c.racer != nullptr ? new Racer(c.racer) : nullptr);
            GRacerInfo* record = GRaceStatus::fObj->AddSimablePlayer(car);
            ASSERT_NE(record, nullptr);
            record->SetInstance(racer.get());
            ai->SetRacerInfo(record);
            EXPECT_EQ(ai->GetAggressionLevel(), c.aggression) << c.what;
            EXPECT_EQ(ai->GetMistakeLevel(), c.mistakes) << c.what;
            // Put back to level 1, the race's preparation reads them again.
            ai->SetAggressionLevel(1);
            ai->SetMistakeLevel(1);
            ai->PrepareForRace(RacePreparationInfo{{0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 1.0f}, 1.0f, 1u});
            EXPECT_EQ(ai->GetAggressionLevel(), c.aggression) << c.what << ", prepared";
            EXPECT_EQ(ai->GetMistakeLevel(), c.mistakes) << c.what << ", prepared";
            record->SetInstance(nullptr);
            GRaceStatus::Shutdown();
        }
        for (AITest::Car* c : mCars) c->Kill();
        mCars.clear();
        Frame(Sim::kTickStep);
    }
    AttribTest::DestroyDatabase();
    AttribAlloc::OverrideAllocator(previous);
}

// An explosion as a victim sees it: only its cause and the cause's time matter here.
class Blast : public UCOM::Object, public IExplosion {
public:
    Blast(HCAUSE cause, float time) : UCOM::Object(1), IExplosion(this), mCause(cause), mTime(time) {}
    const UMath::Vector3& GetOrigin() const override { return UMath::Vector3::kZero; }
    float GetExpansionRired() const override { return 0.0f; }
    float GetMaximumRadius() const override { return 0.0f; }
    float GetRadius() const override { return 0.0f; }
    HCAUSE GetCausality() const override { return mCause; }
    float GetCausalityTime() const override { return mTime; }
    bool HasDamage() const override { return false; }
    unsigned GetTargets() const override { return 0; }
    HMODEL GetSource() const override { return nullptr; }
    HCAUSE mCause;
    float mTime;
};

// The racer is its own car's cause; a collision of that car, or of what it
// set in motion, with an object without a cause hands the cause on: with the
// time of the hit when it was the racer's own fault (the pair not moving off
// along the normal at 10 km/h), time 0 when not, the time it was set in
// motion for a thing it set moving long ago. A hard hit on a traffic car at
// fault counts against its racer; a prop that stayed put is not set moving.
TEST_F(AIRacers, ARacerHandsItsCauseOnToWhatItHitsAndCountsTrafficHitAtFault) {
    auto* car = new AITest::Car(3, 0);
    AIVehicleRacecar* ai = NewRacer(car);
    ASSERT_NE(ai, nullptr);
    const HCAUSE cause = ai->GetCauseHandle();
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(car->GetCausality(), cause);
    EXPECT_EQ(ICause::FindInstance(cause), UCOM::QueryInterface<ICause>(static_cast<ISimable*>(car)));
    auto* traffic = new AITest::Car(1, 4);
    mCars.push_back(traffic);
    ASSERT_NE(traffic->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicleTraffic"), Sim::Param()), nullptr);
    auto* plain = new AITest::Car(1, 4);
    auto* prop = new AITest::Car(1, 4, Attrib::Instance(), 2);
    mCars.push_back(plain);
    mCars.push_back(prop);
    GRaceStatus::Init();
    GRacerInfo* record = GRaceStatus::fObj->AddSimablePlayer(car);
    ASSERT_NE(record, nullptr);
    for (int i = 0; i < 240; ++i) Frame(Sim::kTickStep); // time enough for "long ago"
    const float now = Sim::GetTime();
    ASSERT_GT(now, 3.0f);

    using Info = Sim::Collision::Info;
    const UMath::Vector3 still{0.0f, 0.0f, 0.0f}, back{0.0f, 0.0f, -10.0f}, on{0.0f, 0.0f, 6.0f};
    constexpr float kNow = -1.0f; // the expected time: the time of the hit
    struct Case {
        const char* what;
        AITest::Car* caused;
        float causedAge;          // s since the caused thing was set moving (not the racer's car)
        AITest::Car* other;
        bool causedFirst;
        UMath::Vector3 vFirst, vSecond;
        float closing;            // m/s
        u32 flags;
        bool told;
        float time;
        int claims;
    };
    const Case cases[] = {
        {"rams a traffic car", car, 0.0f, traffic, true, back, still, 8.0f, 0, true, kNow, 1},
        {"rams it, listed second", car, 0.0f, traffic, false, still, UMath::Vector3{0.0f, 0.0f, 10.0f}, 8.0f, 0, true,
         kNow, 1},
        {"touches a traffic car", car, 0.0f, traffic, true, back, still, 3.0f, 0, true, kNow, 0},
        {"is run into: the pair moves off along the normal", car, 0.0f, traffic, true, on, on, 8.0f, 0, true, 0.0f, 0},
        {"rams a car that is no traffic", car, 0.0f, plain, true, back, still, 8.0f, 0, true, kNow, 0},
        {"a prop that stays put", car, 0.0f, prop, true, back, still, 8.0f, Info::kObjBImmobile, false, 0.0f, 0},
        {"a prop held on the racer's side moves", car, 0.0f, prop, true, back, still, 8.0f, Info::kObjAImmobile, true,
         kNow, 0},
        {"a prop it set moving hits a traffic car", prop, 1.0f, traffic, true, back, still, 8.0f, 0, true, 0.0f, 0},
        {"a prop it set moving long ago", prop, 2.5f, traffic, true, back, still, 8.0f, 0, true, now - 2.5f, 0},
    };
    int claims = 0;
    for (const Case& c : cases) {
        for (AITest::Car* o : {traffic, plain, prop}) o->SetCausality(nullptr, 0.0f);
        if (c.caused != car) c.caused->SetCausality(cause, now - c.causedAge);
        Info info;
        info.SetType(Info::kObject);
        info.mType |= c.flags;
        info.mObjA = (c.causedFirst ? c.caused : c.other)->GetInstanceHandle();
        info.mObjB = (c.causedFirst ? c.other : c.caused)->GetInstanceHandle();
        info.mObjAVel = c.vFirst;
        info.mObjBVel = c.vSecond;
        info.mNormal = UMath::Vector3{0.0f, 0.0f, 1.0f};
        info.mClosingVelocity = UMath::Vector3{0.0f, 0.0f, c.closing};
        { ECollision run(info); } // an event acts when it is run
        EXPECT_EQ(c.other->GetCausality(), c.told ? cause : nullptr) << c.what;
        if (c.told) {
            EXPECT_FLOAT_EQ(c.other->GetCausalityTime(), c.time == kNow ? now : c.time) << c.what;
        }
        claims += c.claims;
        EXPECT_EQ(record->GetTrafficCollisions(), claims) << c.what;
    }
    EXPECT_FLOAT_EQ(ai->GetLastTrafficHitTime(), now);
    EXPECT_EQ(car->GetCausality(), cause) << "the racer's own car keeps its cause";

    // What its explosion reaches carries its cause from the explosion's time.
    plain->SetCausality(nullptr, 0.0f);
    Blast blast(cause, 1.25f);
    ICause::FindInstance(cause)->OnCausedExplosion(&blast, plain);
    EXPECT_EQ(plain->GetCausality(), cause);
    EXPECT_FLOAT_EQ(plain->GetCausalityTime(), 1.25f);
    record->Reset();
    EXPECT_EQ(record->GetTrafficCollisions(), 0);
}

// The racer's car gets its cause back on its next think when its model
// forgot it or another's was put on it, and keeps it however old. Only six
// causes are registered: a racer beyond them has none, tells nothing and
// lets another's cause on its car age out as any car does.
TEST_F(AIRacers, ARacersCauseLastsAndARacerBeyondTheSixCausesHasNone) {
    auto* car = new AITest::Car(3, 0);
    AIVehicleRacecar* ai = NewRacer(car);
    ASSERT_NE(ai, nullptr);
    const HCAUSE cause = ai->GetCauseHandle();
    for (HCAUSE put : {HCAUSE(nullptr), reinterpret_cast<HCAUSE>(uintptr_t(0x7777))}) {
        car->SetCausality(put, 0.0f);
        ai->OnTask(ai->GetThinkTask(), Sim::kTickStep);
        EXPECT_EQ(car->GetCausality(), cause);
    }
    EXPECT_FALSE(ai->OnClearCausality(Sim::GetTime() - 100.0f));

    std::vector<AIVehicleRacecar*> field{ai};
    while (ICause::Count() < 6) {
        field.push_back(NewRacer());
        ASSERT_NE(field.back(), nullptr);
    }
    for (AIVehicleRacecar* r : field) EXPECT_NE(r->GetCauseHandle(), nullptr);
    auto* seventh = new AITest::Car(3, 0);
    AIVehicleRacecar* extra = NewRacer(seventh);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->GetCauseHandle(), nullptr);
    EXPECT_EQ(seventh->GetCausality(), nullptr);
    EXPECT_EQ(ICause::Count(), 6u);
    EXPECT_TRUE(extra->OnClearCausality(Sim::GetTime() - 100.0f));
    EXPECT_FALSE(extra->OnClearCausality(Sim::GetTime()));
}

} // namespace
