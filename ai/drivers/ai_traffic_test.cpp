// Traffic, pursuit and cop cars: their think rates and staggers, the traffic
// car's drive to its fixed target, the pursuit states and the cop car's
// sight and tether tests.
#include "ai/drivers/ai_traffic.h"

#include "ai/ai_controller.h"
#include "ai/ai_test_car.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_system.h"
#include "sim/sim/sim_task.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Keeps position, velocity and forward axis as plain fields, so a test can place and turn a car
// without running any physics.
class TrafficBody : public SimTest::RigidBodyStub {
public:
    using RigidBodyStub::RigidBodyStub;
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    // The speed is worked out from the velocity, so a test sets mVelocity to make the car fast; a
    // vertical part adds nothing.
    float GetRiredXZ() const override { return std::hypot(mVelocity.x, mVelocity.z); }
    void GetForwardVector(UMath::Vector3& out) const override { out = mForward; }
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward{0.0f, 0.0f, 1.0f};
};

// A car whose place, heading, class and lights the test sets and reads.
class Car : public AITest::Car {
public:
    // The body gets a pointer to the car that contains it, so both live and die together.
    explicit Car(int driverClass) : AITest::Car(driverClass, 0), mBody(this) {}
    IRigidBody* GetRigidBody() override { return &mBody; }
    const IRigidBody* GetRigidBody() const override { return &mBody; }
    // The place comes from the body, so moving mBody moves the car for the driver code as well.
    const UMath::Vector3& GetPosition() const override { return mBody.mPosition; }
    const UCrc32& GetVehicleClass() const override { return mClass; }
    void SetRired(float speed) override { mRired = speed; }
    void GlareOn(unsigned lights) override { mGlare |= lights; }
    // Clears only the bits passed in, so a test can tell the light bar's bits from others.
    void GlareOff(unsigned lights) override { mGlare &= ~lights; }
    bool IsOffWorld() const override { return mOffWorld; }
    bool SetVehicleOnGround(const UMath::Vector3& at, const UMath::Vector3&, bool) override {
        // The spot is recorded before the result is worked out, so failed tries are in the list
        // too.
        mPlacedAt.push_back(at);
        return mPlacements++ > 0; // the first try fails
    }
    TrafficBody mBody;
    UCrc32 mClass;
    float mRired = 0.0f;
    unsigned mGlare = 0;
    bool mOffWorld = false;
    int mPlacements = 0;
    std::vector<UMath::Vector3> mPlacedAt;
};

// A goal the fleeing car can hold in these tests, to show that it is kept.
class FleeGoal : public AIGoal {
public:
    // Adds no behavior of its own; the tests need only a goal object whose address can be
    // compared.
    explicit FleeGoal(ISimable* owner) : AIGoal(owner) {}
};
// Registered at namespace scope, so the factory knows this name before a test runs. That makes the
// flee goal a real object here, while the traffic goal stays null.
const AIGoalFactory::Prototype sFlee(UCrc32("AIGoalFleePursuit"),
                                     [](ISimable* owner) -> AIGoal* { return new FleeGoal(owner); });

class AITraffic : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        StartSim();
        // The staggers are static and outlive a test, so without these resets the first car's
        // phase would depend on which tests ran before.
        AIVehicleTraffic::ResetStagger();
        AIVehiclePursuit::ResetStagger();
    }
    void TearDown() override {
        // The cars are killed and one more tick is run while the simulation is still up, before
        // the base fixture tears it down. The list holds bare pointers and deletes nothing.
        for (AITest::Car* car : mCars) car->Kill();
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
    }
    template <class K>
    K* New(const char* kind, int driverClass, Car** out = nullptr) {
        // The behavior is made by name, as the factory does it, instead of calling a constructor.
        // The cast gives null when loading fails or the kind does not match, so each caller checks
        // the result first. The car is handed out even then.
        auto* car = new Car(driverClass);
        mCars.push_back(car);
        if (out != nullptr) *out = car;
        return dynamic_cast<K*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32(kind), Sim::Param()));
    }
    // The think task must exist, because the result of Find is used without a null test.
    static float RateOf(AIVehicle* ai) { return SimTask::Find(ai->GetThinkTask())->GetRate(); }
    std::vector<AITest::Car*> mCars;
};

TEST_F(AITraffic, ThinkRatesAndStaggersStepAndWrapAtOne) {
    const struct {
        const char* kind;
        int driverClass;
        float rate;
        // A pointer to the static phase function lets one loop drive both kinds, each with its own
        // counter.
        float (*next)();
        int steps; // phases before the stagger is back at 0
    } kinds[] = {{"AIVehicleTraffic", 1, 0.1f, &AIVehicleTraffic::NextPhase, 10},
                 {"AIVehicleCopCar", 2, 0.125f, &AIVehiclePursuit::NextPhase, 8}};
    for (const auto& k : kinds) {
        auto* ai = New<AIVehicle>(k.kind, k.driverClass);
        ASSERT_NE(ai, nullptr) << k.kind;
        // The rate is read from the scheduled task itself, not from the class constant, so it
        // shows what the constructor passed on.
        EXPECT_FLOAT_EQ(RateOf(ai), k.rate) << k.kind;
        // The car above took phase 0; the next ones step on and wrap.
        for (int i = 1; i <= k.steps + 1; ++i) {
            // For traffic, call 9 expects 0.9, call 10 expects 0 and call 11 expects 0.1, so the
            // loop goes one step past the wrap. For the cop car, the wrap comes at call 8.
            const float expected = i == k.steps ? 0.0f : k.rate * float(i % k.steps);
            // The tolerance covers the rounding that builds up when 0.1 is added again and again.
            EXPECT_NEAR(k.next(), expected, 1e-5f) << k.kind << " car " << i;
        }
    }
}

TEST_F(AITraffic, ATrafficCarWithNoTargetNorPathDrivesTenMetresAheadOnTheSimpleController) {
    Car* car = nullptr;
    auto* ai = New<AIVehicleTraffic>("AIVehicleTraffic", 1, &car);
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalNone")));
    ASSERT_NE(ai->GetController(), nullptr);
    EXPECT_EQ(ai->GetController()->GetHash(), UCrc32("AIVehicleControllerSimple"));
    car->mBody.mPosition = UMath::Vector3{3.0f, 1.0f, -2.0f};
    // A forward axis of length 1 that is not along z shows that both x and z are scaled by the ten
    // metres.
    car->mBody.mForward = UMath::Vector3{0.6f, 0.0f, 0.8f};
    // Gas is applied beforehand so that the later reading of 0 proves StartDriving cleared it.
    ai->SetControlGas(1.0f);
    ITrafficAI* traffic = UCOM::QueryInterface<ITrafficAI>(static_cast<ISimable*>(car));
    // Both sides are ITrafficAI pointers, so equal addresses mean the lookup through the car found
    // this very behavior.
    ASSERT_EQ(traffic, static_cast<ITrafficAI*>(ai));
    traffic->StartDriving(14.0f);
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalTraffic")));
    EXPECT_EQ(ai->GetGoal(), nullptr) << "the traffic goal has no factory entry";
    EXPECT_EQ(ai->GetControlGas(), 0.0f);
    EXPECT_FLOAT_EQ(car->mRired, 14.0f);
    EXPECT_FLOAT_EQ(ai->GetDriveRired(), 14.0f);
    // Steering and gas with brake are both on, which together read as 3.
    EXPECT_EQ(ai->GetDriveFlags(), 3u);
    // From (3, 1, -2), ten metres along (0.6, 0, 0.8) lands at (9, 1, 6).
    EXPECT_FLOAT_EQ(ai->GetDriveTarget().x, 9.0f);
    EXPECT_FLOAT_EQ(ai->GetDriveTarget().y, 1.0f);
    EXPECT_FLOAT_EQ(ai->GetDriveTarget().z, 6.0f);

    // With a target the car drives at it.
    ai->GetTarget().Aquire(UMath::Vector3{50.0f, 0.0f, 50.0f});
    // The second start must replace the earlier point ahead, since a valid target comes first in
    // the choice.
    traffic->StartDriving(5.0f);
    EXPECT_FLOAT_EQ(ai->GetDriveTarget().x, 50.0f);
    EXPECT_FLOAT_EQ(ai->GetDriveTarget().z, 50.0f);
}

TEST_F(AITraffic, PursuitStatesSelectTheirGoalsLightsAndRequests) {
    Car* car = nullptr;
    auto* cop = New<AIVehicleCopCar>("AIVehicleCopCar", 2, &car);
    ASSERT_NE(cop, nullptr);
    IPursuitAI* pursuit = UCOM::QueryInterface<IPursuitAI>(static_cast<ISimable*>(car));
    ASSERT_EQ(pursuit, static_cast<IPursuitAI*>(cop));
    EXPECT_FALSE(pursuit->GetInPursuit());
    EXPECT_FLOAT_EQ(pursuit->GetTimeSinceTargetSeen(), 99.0f);
    EXPECT_EQ(pursuit->GetPursuitTarget(), nullptr);
    // No support goal has been set yet, so the call must refuse and leave the current goal alone.
    EXPECT_FALSE(pursuit->StartSupportGoal());

    // A target aimed at but no pursuit yet is on offer.
    cop->GetTarget().Aquire(UMath::Vector3{0.0f, 0.0f, 40.0f});
    EXPECT_EQ(pursuit->PursuitRequest(), &cop->GetTarget());
    // A target without an owner can stand for a bare place, which is enough to start a pursuit.
    AITarget place(nullptr);
    place.Aquire(UMath::Vector3{0.0f, 0.0f, 30.0f});
    pursuit->StartPursuit(&place, nullptr);
    EXPECT_TRUE(pursuit->GetInPursuit());
    EXPECT_EQ(pursuit->PursuitRequest(), nullptr) << "already in pursuit";
    // The car pursues through its own target, not through the one passed in.
    EXPECT_EQ(pursuit->GetPursuitTarget(), &cop->GetTarget());
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalPursuit")));
    EXPECT_EQ(car->mGlare & 0x7000u, 0x7000u);
    EXPECT_TRUE(cop->GetNavInfluence().mEnabled && cop->GetNavInfluence().mActive);
    // The first influence value is written when the pursuit starts, because the influence was off
    // until then.
    EXPECT_FLOAT_EQ(cop->GetNavInfluence().mValues[0], 70.0f);

    pursuit->EndPursuit();
    EXPECT_FALSE(pursuit->GetInPursuit());
    EXPECT_EQ(car->mGlare & 0x7000u, 0u);
    EXPECT_FALSE(cop->GetNavInfluence().mEnabled);
    // The flag from before the end is kept, which holds only if it is saved before the enabled
    // flag is cleared.
    EXPECT_TRUE(cop->GetNavInfluence().mPreviousEnabled);

    pursuit->StartRoadBlock();
    EXPECT_TRUE(pursuit->GetInPursuit());
    // The place acquired for the pursuit is dropped, yet the car still reports being in pursuit.
    EXPECT_FALSE(cop->GetTarget().IsValid());
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalStaticRoadBlock")));
    pursuit->StartPatrol();
    EXPECT_FALSE(pursuit->GetInPursuit());
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalPatrol")));

    // Fleeing again keeps the flight's goal.
    pursuit->StartFlee();
    AIGoal* flee = cop->GetGoal();
    ASSERT_NE(flee, nullptr);
    pursuit->StartFlee();
    // The same address shows that the second call returned early instead of building a new goal.
    EXPECT_EQ(cop->GetGoal(), flee);

    // A chopper takes the helicopter goals.
    car->mClass = UCrc32("CHOPPER");
    // The car is still fleeing, but the chopper class asks for another goal name, so the early
    // return does not apply.
    pursuit->StartFlee();
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalHeliExit")));
    pursuit->StartRoadBlock();
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalHeliRoadBlock")));

    pursuit->SetSupportGoal(UCrc32("AIGoalNone"));
    EXPECT_TRUE(pursuit->StartSupportGoal());
    // The goal is compared by name, so it counts as current whether or not an object was built for
    // it.
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalNone")));
    pursuit->SetInPositionGoal(UCrc32("AIGoalStopShort"));
    pursuit->DoInPositionGoal();
    EXPECT_TRUE(cop->IsCurrentGoal(UCrc32("AIGoalStopShort")));
}

// Seen at every quarter-second check, the time since seen runs from -0.25 back to about 0.
TEST_F(AITraffic, TheSightCheckRunsEveryQuarterSecondInPursuit) {
    Car* car = nullptr;
    auto* cop = New<AIVehicleCopCar>("AIVehicleCopCar", 2, &car);
    ASSERT_NE(cop, nullptr);
    cop->Update(0.125f);
    // The value starts at 99, and one update outside a pursuit already brings it to 0.25.
    EXPECT_FLOAT_EQ(cop->GetTimeSinceTargetSeen(), 0.25f) << "not in pursuit";
    AITarget place(nullptr);
    place.Aquire(UMath::Vector3{0.0f, 0.0f, 30.0f});
    cop->StartPursuit(&place, nullptr);
    cop->Update(0.125f); // the timer was 0.25 from the last update: checked at once
    EXPECT_FLOAT_EQ(cop->GetTimeSinceTargetSeen(), -0.25f);
    // The timer goes from 0.25 to 0.375, and the check takes off 0.25, leaving 0.125.
    EXPECT_FLOAT_EQ(cop->GetSightCheckTimer(), 0.125f);
    cop->Update(0.125f);
    // The timer reaches exactly 0.25, as eighths are exact in binary, and that is enough for a
    // check. The time, at -0.125 by then, is set back to -0.25.
    EXPECT_FLOAT_EQ(cop->GetTimeSinceTargetSeen(), -0.25f);
    cop->Update(0.1f);
    // The timer stands at only 0.1, so no check runs and the time just grows from -0.25 by 0.1.
    EXPECT_FLOAT_EQ(cop->GetTimeSinceTargetSeen(), -0.15f);
    EXPECT_FALSE(cop->GetLostSight());
    EXPECT_FLOAT_EQ(cop->GetTuning(), -0.3f);
}

TEST_F(AITraffic, ACopCarIsTetheredOnlyWhenFastWithItsTargetCloseBehind) {
    Car* car = nullptr;
    auto* cop = New<AIVehicleCopCar>("AIVehicleCopCar", 2, &car);
    ASSERT_NE(cop, nullptr);
    AITarget place(nullptr);
    // The question needs some object other than the target, and this second car serves as one.
    Car* bystander = new Car(1);
    mCars.push_back(bystander);
    UCOM::IUnknown* other = static_cast<ISimable*>(bystander);
    const struct {
        const char* what;
        float speed;
        UMath::Vector3 target;
        bool tethered;
    } cases[] = {
        {"fast, 30 m behind", 25.0f, {0.0f, 0.0f, -30.0f}, true},
        {"slower than 50 mph", 20.0f, {0.0f, 0.0f, -30.0f}, false},
        {"60 m behind", 25.0f, {0.0f, 0.0f, -60.0f}, false},
        {"ahead", 25.0f, {0.0f, 0.0f, 30.0f}, false},
        {"beside", 25.0f, {30.0f, 0.0f, 0.0f}, false},
    };
    for (const auto& c : cases) {
        // The car stays at the origin facing along z, so each row's target coordinates are also
        // its offset: negative z is behind.
        car->mBody.mVelocity = UMath::Vector3{0.0f, 0.0f, c.speed};
        place.Aquire(c.target);
        // Each row starts the pursuit anew, which replaces the target of the row before.
        cop->StartPursuit(&place, nullptr);
        AITarget::TrackAll();
        EXPECT_EQ(cop->IsTetheredToTarget(other), c.tethered) << c.what;
    }
    EXPECT_FALSE(cop->IsTetheredToTarget(nullptr)) << "asked about its own target (a place, no object)";
    cop->EndPursuit();
    EXPECT_FALSE(cop->IsTetheredToTarget(other)) << "not in pursuit";
    // Nobody is chased by watching: no pursuit starts.
    cop->WatchForPerps();
    EXPECT_FALSE(cop->GetInPursuit());
}

TEST_F(AITraffic, ACopCarOffTheWorldGoesSimpleAndComesBackOnTheGroundAbove) {
    Car* car = nullptr;
    auto* cop = New<AIVehicleCopCar>("AIVehicleCopCar", 2, &car);
    ASSERT_NE(cop, nullptr);
    car->mBody.mPosition = UMath::Vector3{1.0f, 2.0f, 3.0f};
    car->mOffWorld = true;
    // While off the world the car only changes its physics mode; it is placed on the ground when
    // it returns.
    cop->Update(0.125f);
    EXPECT_TRUE(cop->IsSimplePhysicsActive());
    car->mOffWorld = false;
    cop->Update(0.125f);
    EXPECT_FALSE(cop->IsSimplePhysicsActive());
    ASSERT_GE(car->mPlacedAt.size(), 2u) << "a failed placement is tried again";
    // The car stands at height 2 and is lifted by 1.5, which gives 3.5.
    EXPECT_FLOAT_EQ(car->mPlacedAt[0].y, 3.5f);
    // The second try uses the same height, so the lift is not added twice.
    EXPECT_FLOAT_EQ(car->mPlacedAt[1].y, 3.5f);
}

} // namespace
