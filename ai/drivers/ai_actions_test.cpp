// The action catalogue: what each goal holds, when each action may start and
// what it does to the car: the stuck watch, a destroyed car, stopping short,
// the air time, the stun count-down, the road block and the steering sweep.
#include "ai/drivers/ai_actions.h"
#include "ai/drivers/ai_traffic.h"

#include "ai/ai_test_car.h"
#include "ai/ai_vehicle.h"
#include "sim/iface/engine.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_system.h"
#include "sim/sim/sim_test_support.h"
#include "world/roads/road_nav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A body that keeps what it is given; the car faces +z, its right is +x.
class ActionBody : public SimTest::RigidBodyStub {
public:
    using RigidBodyStub::RigidBodyStub;
    // The getters read plain members, so a test can move the car or change its speed between two
    // ticks without any physics running.
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    float GetRired() const override { return std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z); }
    // Leaves out the vertical part, unlike GetRired(); the destroyed car's brake test uses this
    // one.
    float GetRiredXZ() const override { return std::hypot(mVelocity.x, mVelocity.z); }
    void GetForwardVector(UMath::Vector3& out) const override { out = mForward; }
    void GetRightVector(UMath::Vector3& out) const override { out = mRight; }
    void SetPosition(const UMath::Vector3& p) override { mPosition = p; }
    void SetLinearVelocity(const UMath::Vector3& v) override { mVelocity = v; }
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward{0.0f, 0.0f, 1.0f};
    UMath::Vector3 mRight{1.0f, 0.0f, 0.0f};
};

// Four wheels down unless the test says otherwise; 0 puts the car in the air for the airborne
// action.
class ActionChassis : public SimTest::ChassisStub {
public:
    using ChassisStub::ChassisStub;
    unsigned GetNumWheelsOnGround() const override { return mOnGround; }
    unsigned mOnGround = 4;
};

// The airborne action declines for a collision body that is not modelling, so this one always says
// it is.
class Modelled : public SimTest::CollisionBodyStub {
public:
    using CollisionBodyStub::CollisionBodyStub;
    bool IsModeling() const override { return true; }
};

// Accepts every shift at once and remembers the gear, so a test can see that the reverse override
// really put the car in reverse.
class ActionGearbox : public ITransmission {
public:
    explicit ActionGearbox(UCOM::Object* owner) : ITransmission(owner) {}
    GearID GetGear() const override { return mGear; }
    bool Shift(GearID g) override {
        mGear = g;
        return true;
    }
    bool IsClutchEngaged() const override { return true; }
    bool IsReversing() const override { return mGear == G_REVERSE; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetPerfectLaunchError() const override { return 0.0f; }
    GearID mGear = G_FIRST;
};

// A car with a body, chassis, collision body and gearbox, whose state the test sets.
class ActionCar : public AITest::Car {
public:
    // Each part is built with the car as its owner, which is how the actions' interface lookups on
    // the car come to find it.
    explicit ActionCar(int driverClass = 3) : AITest::Car(driverClass, 0), mBody(this), mChassis(this), mCollision(this), mGearbox(this) {}
    IRigidBody* GetRigidBody() override { return &mBody; }
    const IRigidBody* GetRigidBody() const override { return &mBody; }
    const UMath::Vector3& GetPosition() const override { return mBody.mPosition; }
    bool IsDestroyed() const override { return mDestroyed; }
    float GetRired() const override { return mBody.GetRired(); }
    float GetOffscreenTime() const override { return mOffscreen; }
    // Asks the car for the interface on each call, so it follows whatever AI behaviour NewCar()
    // loads. The const_cast is there because the query needs a non-const object.
    IVehicleAI* GetAIVehiclePtr() const override {
        return UCOM::QueryInterface<IVehicleAI>(static_cast<ISimable*>(const_cast<ActionCar*>(this)));
    }
    // Takes over the position only and counts the calls, which shows how often the steering sweep
    // began a run.
    bool SetVehicleOnGround(const UMath::Vector3& at, const UMath::Vector3&, bool) override {
        mBody.mPosition = at;
        ++mPlacements;
        return true;
    }
    ActionBody mBody;
    ActionChassis mChassis;
    Modelled mCollision;
    ActionGearbox mGearbox;
    bool mDestroyed = false;
    float mOffscreen = 0.0f;
    int mPlacements = 0;
};

// Owns the actions and keeps track of the cars. Each test makes a car first and its action second,
// because an action looks up its interfaces when it is constructed.
class AIActions : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        StartSim();
    }
    void TearDown() override {
        // Actions go before their cars: the destructor of the unstuck action still uses its owner
        // to remove its collision listener. The cars are then killed and given one frame before
        // the simulation is torn down.
        mActions.clear();
        for (AITest::Car* car : mCars) car->Kill();
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
    }
    // A car carrying the plain AI behaviour (or the kind named).
    ActionCar* NewCar(const char* kind = "AIVehicle", int driverClass = 3) {
        auto* car = new ActionCar(driverClass);
        mCars.push_back(car);
        // mAI always belongs to the newest car, so a test that makes several must finish with one
        // before making the next. It is null if the behaviour is not an AIVehicle.
        mAI = dynamic_cast<AIVehicle*>(car->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32(kind), Sim::Param()));
        return car;
    }
    template <class A>
    A* Make(ActionCar* car) {
        AIActionParams params{car};
        // Made by name through the factory, so a missing or wrong catalogue entry shows up here as
        // well.
        AIAction* a = AIActionFactory::CreateInstance(UCrc32(NameOf<A>()), &params);
        mActions.emplace_back(a);
        // Null when the name leads to another class. The fixture keeps ownership, so tests must
        // not delete the result.
        return dynamic_cast<A*>(a);
    }
    template <class A>
    static const char* NameOf();
    std::vector<AITest::Car*> mCars;
    std::vector<std::unique_ptr<AIAction>> mActions;
    AIVehicle* mAI = nullptr;
};
// One specialisation per action type used with Make(); a type without one does not link.
template <> const char* AIActions::NameOf<AIActionGetUnstuck>() { return "AIActionGetUnstuck"; }
template <> const char* AIActions::NameOf<AIActionTooDamaged>() { return "AIActionTooDamaged"; }
template <> const char* AIActions::NameOf<AIActionStopShort>() { return "AIActionStopShort"; }
template <> const char* AIActions::NameOf<AIActionAirborne>() { return "AIActionAirborne"; }
template <> const char* AIActions::NameOf<AIActionStunned>() { return "AIActionStunned"; }
template <> const char* AIActions::NameOf<AIActionStaticRoadBlock>() { return "AIActionStaticRoadBlock"; }
template <> const char* AIActions::NameOf<AIActionSteeringTest>() { return "AIActionSteeringTest"; }

TEST(AIActionCatalogue, EveryGoalHoldsAllItsActionsAndEachHasItsPriority) {
    const struct {
        const char* goal;
        unsigned actions;
    } goals[] = {{"AIGoalNone", 1}, {"AIGoalStopShort", 4}, {"AIGoalRacer", 3}, {"AIGoalDragRaceStage", 2},
                 {"AIGoalSteeringTest", 1}};
    for (const auto& c : goals) {
        std::unique_ptr<AIGoal> g(AIGoalFactory::CreateInstance(UCrc32(c.goal), nullptr));
        ASSERT_NE(g, nullptr) << c.goal;
        EXPECT_EQ(g->GetNumActions(), c.actions) << c.goal;
        // One think without a car, which must pass quietly.
        g->Update(0.1f);
    }
    // Without a car every action but the unconditional ones declines to start.
    const struct {
        const char* name;
        float priority;
        bool attemptable;
        bool finished;
    } actions[] = {
        {"AIActionNone", 0.0f, true, false},           {"AIActionStunned", 1.0f, false, true},
        {"AIActionTooDamaged", 1.0f, false, false},    {"AIActionGetUnstuck", 1.0f, false, true},
        {"AIActionStopShort", 0.0f, true, false},      {"AIActionAirborne", 0.0f, false, true},
        {"AIActionStaticRoadBlock", 1.0f, false, false}, {"AIActionRace", 0.0f, false, false},
        {"AIActionDragRaceStage", 0.0f, false, false}, {"AIActionSteeringTest", 0.0f, true, false},
    };
    for (const auto& c : actions) {
        // With no owner every interface lookup comes back empty, so this checks the null handling
        // of each action.
        AIActionParams params{nullptr};
        std::unique_ptr<AIAction> a(AIActionFactory::CreateInstance(UCrc32(c.name), &params));
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->GetPriority(), c.priority) << c.name;
        EXPECT_EQ(a->CanBeAttempted(0.1f), c.attemptable) << c.name;
        // Three count as finished without a car: the stun because it cannot be attempted, getting
        // unstuck because it has no AI vehicle, and airborne because its flag starts false.
        EXPECT_EQ(a->IsFinished(), c.finished) << c.name;
        // The calls run whatever CanBeAttempted() said, so each action has to check its own
        // pointers in all three.
        a->BeginAction(0.1f);
        a->Update(0.1f); // nothing to drive: nothing happens
        a->FinishAction(0.1f);
    }
}

// Pinned, on the gas, hitting the wall every tick: found stuck 1.5 s after the
// watch starts; then 1.5 s of reverse steering toward the side of the line.
TEST_F(AIActions, TheStuckWatchReversesAPinnedCarOnTheGasTowardItsLine) {
    const struct {
        const char* what;
        float gas;
        float lineX;           // gate 0's line point, across the car
        bool stuck;
        float targetX;         // the drive target's x once stuck
    } cases[] = {
        {"line to the right: the left vector", 1.0f, 4.0f, true, -1.0f},
        {"line to the left: the right vector", 1.0f, -4.0f, true, 1.0f},
        {"gas at 0.4: never watched", 0.4f, 4.0f, false, 0.0f},
    };
    for (const auto& c : cases) {
        ActionCar* car = NewCar();
        ASSERT_NE(mAI, nullptr);
        driveline::road_gate g{};
        // The car stands at the origin facing +z, so the sign of lineX alone decides on which side
        // the line lies.
        g.pos = driveline::vec2{c.lineX, 3.0f};
        g.dir = driveline::vec2{1.0f, 0.0f};
        g.left = -5.0f, g.right = 5.0f;
        mAI->GetGates().push_back(g);
        auto* action = Make<AIActionGetUnstuck>(car);
        ASSERT_NE(action, nullptr);
        mAI->SetControlGas(c.gas);
        bool found = false;
        float foundAt = -1.0f;
        const float start = Sim::GetTime();
        // The bound only stops the case that must never be found stuck; the others leave the loop
        // at about 1.5 s.
        for (int tick = 0; tick < 200 && !found; ++tick) {
            // A hit before every frame keeps the last collision inside the 0.2 s the watch looks
            // back.
            action->OnCollision(Sim::Collision::Info{});
            Frame(Sim::kTickStep);
            found = action->CanBeAttempted(Sim::kTickStep);
            if (found) foundAt = Sim::GetTime() - start;
        }
        EXPECT_EQ(found, c.stuck) << c.what;
        if (!c.stuck) continue;
        // The first call sets the clocks to one tick, so call n stands at n ticks and the verdict
        // falls close to 1.5 s. The tolerance of one and a half ticks covers rounding in the sum.
        EXPECT_NEAR(foundAt, 1.5f + Sim::kTickStep, 1.5f * Sim::kTickStep) << c.what;
        EXPECT_TRUE(mAI->GetReverseOverride()) << c.what;
        // The gear changes as soon as the car is found stuck, before the action's first update.
        EXPECT_EQ(car->mGearbox.mGear, G_REVERSE) << c.what;
        EXPECT_FALSE(action->CanBeAttempted(Sim::kTickStep)) << "not chosen anew while reversing: " << c.what;
        action->Update(Sim::kTickStep);
        EXPECT_FLOAT_EQ(mAI->GetDriveRired(), 3.0f);
        // The target points away from the line: x = -1 for a line on the right, 1 for one on the
        // left.
        EXPECT_FLOAT_EQ(mAI->GetDriveTarget().x, c.targetX) << c.what;
        EXPECT_FLOAT_EQ(mAI->GetDriveTarget().y, 0.0f);
        // Steering, gas and brake, and reverse, all three flags together.
        EXPECT_EQ(mAI->GetDriveFlags(), 7u);
        EXPECT_FALSE(action->IsFinished());
        // Leaves 0.1 s of the 1.5 s; the 0.11 s further down passes the end with a little to spare
        // for rounding.
        mAI->UpdateReverseOverride(1.4f);
        EXPECT_FALSE(action->IsFinished()) << c.what;
        mAI->UpdateReverseOverride(0.11f);
        EXPECT_TRUE(action->IsFinished()) << "the 1.5 s of reverse are over: " << c.what;
    }
}

// A back-out that freed nothing (found stuck again less than 2 m from where it
// backed out) is followed by one round the other way; from farther on the side
// is the line's again.
TEST_F(AIActions, StuckAgainWhereItBackedOutTheCarBacksRoundTheOtherWay) {
    ActionCar* car = NewCar();
    ASSERT_NE(mAI, nullptr);
    driveline::road_gate g{};
    g.pos = driveline::vec2{4.0f, 0.0f}; // the line on the car's right
    g.dir = driveline::vec2{1.0f, 0.0f};
    g.left = -5.0f, g.right = 5.0f;
    mAI->GetGates().push_back(g);
    auto* action = Make<AIActionGetUnstuck>(car);
    ASSERT_NE(action, nullptr);
    mAI->SetControlGas(1.0f);
    const struct {
        const char* what;
        float moved; // metres along the car since the last back-out
        float targetX;
    } cases[] = {
        {"first back-out: toward the line", 0.0f, -1.0f},
        {"stuck again on the spot: the other way", 0.5f, 1.0f},
        {"and again: back toward the line", 0.0f, -1.0f},
        {"stuck 3 m on: the line's side", 3.0f, -1.0f},
    };
    for (const auto& c : cases) {
        // The car stands at z = 0, 0.5, 0.5 and 3.5 in turn. The first two repeats lie within 2 m
        // of the last back-out and change sides; the final one is 3 m away, so the line decides
        // again.
        car->mBody.mPosition.z += c.moved;
        // The gate moves along with the car, so the line stays 4 m to its right in every case and
        // only the memory of the last back-out can change the side.
        g.pos.y = car->mBody.mPosition.z;
        mAI->GetGates()[0] = g;
        bool found = false;
        for (int tick = 0; tick < 200 && !found; ++tick) {
            action->OnCollision(Sim::Collision::Info{});
            Frame(Sim::kTickStep);
            found = action->CanBeAttempted(Sim::kTickStep);
        }
        ASSERT_TRUE(found) << c.what;
        action->Update(Sim::kTickStep);
        EXPECT_FLOAT_EQ(mAI->GetDriveTarget().x, c.targetX) << c.what;
        // Runs the 1.5 s of reverse out; while it lasted, the next round's watch would decline.
        mAI->UpdateReverseOverride(1.6f);
        ASSERT_TRUE(action->IsFinished()) << c.what;
    }
}

TEST_F(AIActions, ACarMovingOnOrRollingBackSlowlyIsNotStuckButRollingBackFastIs) {
    const struct {
        const char* what;
        UMath::Vector3 velocity;
        bool collide;
        bool stuck;
    } cases[] = {
        {"rolling backward at 6 m/s, no collision", {0.0f, 0.0f, -6.0f}, false, true},
        {"rolling backward at 4 m/s, gas off", {0.0f, 0.0f, -4.0f}, false, false},
        {"on the gas, driving on at 6 m/s past the wall", {0.0f, 0.0f, 6.0f}, true, false},
    };
    for (const auto& c : cases) {
        // A new car and action for each case, so no clock or anchor carries over. There are no
        // gates, which makes the side random, so only the verdict is checked.
        ActionCar* car = NewCar();
        auto* action = Make<AIActionGetUnstuck>(car);
        car->mBody.mVelocity = c.velocity;
        // Gas only for the car driving forward. The two rolling back are left to the speed limit
        // of 5 m/s, which 6 passes and 4 does not.
        mAI->SetControlGas(c.velocity.z > 0.0f ? 1.0f : 0.0f);
        bool found = false;
        for (int tick = 0; tick < 200 && !found; ++tick) {
            if (c.collide) action->OnCollision(Sim::Collision::Info{});
            Frame(Sim::kTickStep);
            // The body does not move by itself, so the test carries it along. At 6 m/s it gets
            // about 9 m from the anchor in one 1.5 s window, well past the 2 m that count as
            // stuck.
            car->mBody.mPosition.z += c.velocity.z * Sim::kTickStep;
            found = action->CanBeAttempted(Sim::kTickStep);
        }
        EXPECT_EQ(found, c.stuck) << c.what;
    }
}

TEST_F(AIActions, ADestroyedCarLetsGoAndBrakesLightlyOnlyWhileRolling) {
    // One speed on each side of the 2.5 m/s below which the brake is released.
    for (float speed : {3.0f, 2.0f}) {
        ActionCar* car = NewCar();
        auto* action = Make<AIActionTooDamaged>(car);
        EXPECT_FALSE(action->CanBeAttempted(0.1f));
        car->mDestroyed = true;
        EXPECT_TRUE(action->CanBeAttempted(0.1f));
        car->mBody.mVelocity = UMath::Vector3{0.0f, 0.0f, speed};
        // The controls start away from zero, so the zeros checked below must come from the action.
        mAI->SetControlGas(1.0f);
        mAI->SetControlSteering(0.5f);
        mAI->SetControlHandBrake(1.0f);
        action->Update(0.1f);
        EXPECT_EQ(mAI->GetControlGas(), 0.0f);
        EXPECT_EQ(mAI->GetControlSteering(), 0.0f);
        EXPECT_EQ(mAI->GetControlHandBrake(), 0.0f);
        EXPECT_FLOAT_EQ(mAI->GetControlBrake(), speed >= 2.5f ? 0.25f : 0.0f) << speed;
    }
}

TEST_F(AIActions, AStoppingCarWithoutPursuitRollsOnTwentyMetresThenAsksForNothing) {
    ActionCar* car = NewCar();
    // Set before the action is made, since its constructor takes this position as the start of the
    // roll.
    car->mBody.mPosition = UMath::Vector3{5.0f, 0.0f, 5.0f};
    auto* action = Make<AIActionStopShort>(car);
    // The constructor alone sets this, and only on a car without a pursuit interface.
    EXPECT_EQ(mAI->GetDriveToNav()->fNavType, WRoadNav::kTypeDirection);
    EXPECT_TRUE(action->CanBeAttempted(0.1f));
    car->mBody.mVelocity = UMath::Vector3{0.0f, 0.0f, 12.0f};
    // Distances of 0, 10 and 19.9 m from the start: all below 20 m, so the car is asked for the 12
    // m/s it already has.
    for (float z : {5.0f, 15.0f, 24.9f}) {
        car->mBody.mPosition.z = z;
        action->Update(0.1f);
        EXPECT_FLOAT_EQ(mAI->GetDriveRired(), 12.0f) << z;
        EXPECT_EQ(mAI->GetDriveFlags(), 7u);
    }
    // 20.1 m from the start, just past the roll distance.
    car->mBody.mPosition.z = 25.1f;
    action->Update(0.1f);
    EXPECT_EQ(mAI->GetDriveRired(), 0.0f);
    EXPECT_FALSE(action->IsFinished()) << "never finishes without a pursuit";
    // Standing still, nothing is asked.
    mAI->ClearDriveFlags();
    // A marker value: if it is still 4 after the update and the flags are still 0, the action
    // returned before asking for anything.
    mAI->SetDriveRired(4.0f);
    car->mBody.mVelocity = UMath::Vector3{0.0f, 0.0f, 0.0f};
    action->Update(0.1f);
    EXPECT_EQ(mAI->GetDriveFlags(), 0u);
    EXPECT_EQ(mAI->GetDriveRired(), 4.0f);
}

TEST_F(AIActions, APursuingCarStopsHardUntilItsBreakerIsOff) {
    // This behaviour brings the pursuit interface, which sends the action down its hard-braking
    // branch.
    ActionCar* car = NewCar("AIVehicleCopCar", 2);
    auto* cop = dynamic_cast<AIVehiclePursuit*>(mAI);
    ASSERT_NE(cop, nullptr);
    cop->SetBreaker(true);
    auto* action = Make<AIActionStopShort>(car);
    EXPECT_FALSE(action->IsFinished());
    mAI->SetControlGas(1.0f);
    mAI->SetControlNOS(true);
    action->Update(0.1f);
    EXPECT_EQ(mAI->GetControlGas(), 0.0f);
    EXPECT_EQ(mAI->GetControlBrake(), 1.0f);
    EXPECT_EQ(mAI->GetControlHandBrake(), 1.0f);
    EXPECT_FALSE(mAI->GetControlNOS());
    // IsFinished() reads the breaker directly, so the action ends without another update.
    cop->SetBreaker(false);
    EXPECT_TRUE(action->IsFinished());
}

// The air time adds up: a 1 s jump and a 0.6 s one make the second start the action.
TEST_F(AIActions, AirTimeAddsUpOverJumps) {
    ActionCar* car = NewCar();
    auto* action = Make<AIActionAirborne>(car);
    const float dt = 0.1f;
    auto fly = [&](float seconds) {
        bool started = false;
        car->mChassis.mOnGround = 0;
        // Stops at the first true, as a goal would. Rounding the tick count keeps 0.6 / 0.1 from
        // being cut down to 5.
        for (int i = 0; i < int(std::lround(seconds / dt)) && !started; ++i) started = action->CanBeAttempted(dt);
        return started;
    };
    // Ten calls add only 0.9 s, because the first merely notes that the wheels are off the ground.
    EXPECT_FALSE(fly(1.0f));
    car->mChassis.mOnGround = 4;
    // The landing call adds its 0.1 s as well, which brings the total to 1.0 s, and then clears
    // the flag.
    EXPECT_FALSE(action->CanBeAttempted(dt)); // landed
    EXPECT_TRUE(action->IsFinished());
    // The first of the six calls sets the flag again and five more add 0.1 s each; the float sum
    // ends just above 1.5, so the sixth call starts the action.
    EXPECT_TRUE(fly(0.6f));
    EXPECT_GT(action->GetAirborneTime(), 1.5f);
    mAI->SetControlGas(1.0f);
    action->Update(dt);
    EXPECT_EQ(mAI->GetControlGas(), 0.0f);
    EXPECT_FALSE(action->IsFinished());
    // Two wheels are enough: any number but zero ends the action.
    car->mChassis.mOnGround = 2;
    action->Update(dt);
    EXPECT_TRUE(action->IsFinished());
}

TEST_F(AIActions, ALongStunOffScreenTakesTheCarAway) {
    // One time on each side of the 5 s limit; the stun of 700 s is above its 600 s limit both
    // times.
    for (float offscreen : {6.0f, 4.0f}) {
        ActionCar* car = NewCar();
        auto* action = Make<AIActionStunned>(car);
        EXPECT_FALSE(action->CanBeAttempted(0.0f));
        EXPECT_TRUE(action->IsFinished());
        mAI->SetStunTime(700.0f);
        car->mOffscreen = offscreen;
        EXPECT_TRUE(action->CanBeAttempted(0.0f));
        mAI->SetControlGas(1.0f);
        action->Update(0.5f);
        EXPECT_FLOAT_EQ(mAI->GetStunTime(), 699.5f);
        EXPECT_EQ(mAI->GetControlGas(), 0.0f);
        // Only the car 6 s off screen is taken away. Its stun has been counted down and its gas
        // released all the same.
        EXPECT_EQ(car->IsActive(), offscreen <= 5.0f) << offscreen;
    }
    // A short stun counts down to its end; under simple physics the car brakes.
    ActionCar* car = NewCar();
    auto* action = Make<AIActionStunned>(car);
    mAI->SetStunTime(0.3f);
    mAI->EnableSimplePhysics();
    // A speed other than zero, to show that simple physics makes the action clear it.
    mAI->SetDriveRired(10.0f);
    action->Update(0.2f);
    EXPECT_EQ(mAI->GetDriveRired(), 0.0f);
    EXPECT_EQ(mAI->GetControlBrake(), 1.0f);
    EXPECT_FALSE(action->IsFinished());
    // 0.3 s less twice 0.2 s goes below zero, which finishes the action; the car stays, since the
    // stun was far below 600 s.
    action->Update(0.2f);
    EXPECT_TRUE(action->IsFinished());
    EXPECT_TRUE(car->IsActive());
}

// In the racer's goal a stun interrupts the race, and a stuck car takes over from the stun.
TEST_F(AIActions, TheRacersGoalTurnsToTheStunAndToGettingUnstuck) {
    ActionCar* car = NewCar("AIVehicleRacecar");
    // The goal comes with the racecar behaviour; the test makes no action of its own here.
    AIGoal* goal = mAI->GetGoal();
    ASSERT_NE(goal, nullptr);
    ASSERT_EQ(goal->GetNumActions(), 3u);
    mAI->SetStunTime(5.0f);
    goal->ChooseAction(0.1f);
    EXPECT_TRUE(mAI->IsCurrentAction(UCrc32("AIActionStunned")));
    // Going backward at 6 m/s needs neither gas nor a collision to be watched and found stuck.
    car->mBody.mVelocity = UMath::Vector3{0.0f, 0.0f, -6.0f};
    bool unstuck = false;
    // Up to 4 s of choosing, more than the 1.5 s window needs.
    for (int i = 0; i < 40 && !unstuck; ++i) {
        // Renewed each round so that the stun cannot run out: the change of action then comes from
        // the stuck watch and not from a stun that ended.
        mAI->SetStunTime(5.0f);
        goal->ChooseAction(0.1f);
        unstuck = mAI->IsCurrentAction(UCrc32("AIActionGetUnstuck"));
    }
    EXPECT_TRUE(unstuck);
}

TEST_F(AIActions, ARoadBlockHoldsTheBrake) {
    ActionCar* car = NewCar();
    auto* action = Make<AIActionStaticRoadBlock>(car);
    EXPECT_TRUE(action->CanBeAttempted(0.1f));
    // Gas, handbrake and NOS are all on beforehand, so the checks show that the action turns each
    // of them off.
    mAI->SetControlGas(1.0f);
    mAI->SetControlHandBrake(1.0f);
    mAI->SetControlNOS(true);
    action->Update(0.1f);
    EXPECT_EQ(mAI->GetControlBrake(), 1.0f);
    EXPECT_EQ(mAI->GetControlGas(), 0.0f);
    EXPECT_EQ(mAI->GetControlHandBrake(), 0.0f);
    EXPECT_FALSE(mAI->GetControlNOS());
}

// The first update ends a run at once: the sweep starts at 5 m/s and 0.025 of steering.
TEST_F(AIActions, TheSteeringSweepStartsAtFiveMetresASecondAndFindsItsLimit) {
    ActionCar* car = NewCar();
    auto* action = Make<AIActionSteeringTest>(car);
    ASSERT_NE(action, nullptr);
    action->Update(0.1f);
    // Steering starts at 0 and the end of the first run adds 0.025.
    EXPECT_FLOAT_EQ(action->GetSteering(), 0.025f);
    EXPECT_EQ(car->mPlacements, 1);
    EXPECT_FLOAT_EQ(car->mBody.mPosition.y, 2.0f);
    // The car is sent off at the target speed along +z, the way it faces.
    EXPECT_FLOAT_EQ(car->mBody.mVelocity.z, 5.0f);
    // Settling: straight ahead on the throttle toward the target speed.
    car->mBody.mVelocity.z = 3.0f;
    action->Update(0.1f);
    // 0.4 times the 2 m/s still missing from the target of 5.
    EXPECT_FLOAT_EQ(mAI->GetControlGas(), 0.8f);
    EXPECT_EQ(mAI->GetControlSteering(), 0.0f);
    // Past the settling, a car that cannot hold 80% of the speed sets the limit.
    for (int i = 0; i < 30; ++i) action->Update(0.1f);
    // Below 4 m/s, which is 80% of the target of 5, so the steering in use becomes the limit and
    // the sweep turns from searching to measuring.
    car->mBody.mVelocity.z = 3.5f;
    action->Update(0.1f);
    EXPECT_FLOAT_EQ(action->GetSteeringLimit(), 0.025f);
    EXPECT_TRUE(action->IsMeasuring());
}

} // namespace
