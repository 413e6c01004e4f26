// The ghost car's driver on a car whose body, chassis and gearbox the test
// sets: made by name, its heading gains at low speed, reverse steering, the
// remote blend, the pedals it gives with and without a remote source, and
// the race plan it follows.
#include "ai/drivers/ghost/ai_ghost.h"

#include "ai/ai_goal.h"
#include "ai/ai_test_car.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

class Body : public SimTest::RigidBodyStub {
public:
    using RigidBodyStub::RigidBodyStub;
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    void GetForwardVector(UMath::Vector3& out) const override { out = mForward; }
    UMath::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward{0.0f, 0.0f, 1.0f};
};

class Chassis : public SimTest::ChassisStub {
public:
    using ChassisStub::ChassisStub;
    float GetMaxSteering() const override { return mLock; }
    float mLock = 0.125f; // fraction of a turn
};

class Gearbox : public ITransmission {
public:
    using ITransmission::ITransmission;
    GearID GetGear() const override { return mGear; }
    bool IsClutchEngaged() const override { return true; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetPerfectLaunchError() const override { return 0.0f; }
    GearID mGear = G_FIRST;
};

// A ghost-class car: driver class 8.
class GhostCar : public AITest::Car {
public:
    GhostCar() : AITest::Car(8, 0), mBody(this), mChassis(this), mGearbox(this) {}
    IRigidBody* GetRigidBody() override { return &mBody; }
    const IRigidBody* GetRigidBody() const override { return &mBody; }
    float GetRired() const override { return mBody.mVelocity.z * mBody.mForward.z; }
    // Moving along z at speed (m/s; negative backs up), the nose along +z.
    void Move(float speed) { mBody.mVelocity = UMath::Vector3{0.0f, 0.0f, speed}; }

    Body mBody;
    Chassis mChassis;
    Gearbox mGearbox;
};

UMath::Vector3 Heading(float degrees) {
    const float r = degrees / 57.29578f;
    return UMath::Vector3{std::sin(r), 0.0f, std::cos(r)};
}

class AIGhost : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        StartSim();
        NewGhost();
    }
    void TearDown() override {
        mCar->Kill();
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
    }
    // A fresh car and driver in place of the last.
    void NewGhost() {
        if (mCar != nullptr) {
            mCar->Kill();
            Frame(Sim::kTickStep);
        }
        mCar = new GhostCar;
        mGhost = static_cast<AIVehicleGhost*>(
            mCar->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicleGhost"), Sim::Param()));
        ASSERT_NE(mGhost, nullptr);
    }
    // The regulators alone, on a plan the test states.
    void Plan(const UMath::Vector3& direction, float rired) {
        mGhost->ClearGoal();
        mGhost->SetDriveDirection(direction);
        mGhost->SetDriveRired(rired);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Frame(Sim::kTickStep);
    }

    GhostCar* mCar = nullptr;
    AIVehicleGhost* mGhost = nullptr;
};

TEST_F(AIGhost, IsMadeByNameAsARacerThatNothingAvoidsAndTakesRemoteValues) {
    EXPECT_EQ(mGhost->GetPriority(), AIVehicle::kPriority);
    EXPECT_TRUE(mGhost->IsCurrentGoal(UCrc32("AIGoalRacer")));
    EXPECT_FALSE(mGhost->IsAIAvoidable());
    IVehicleAI* vehicleAI = nullptr;
    IInput* input = nullptr;
    EXPECT_TRUE(mCar->QueryBehavior(BEHAVIOR_MECHANIC_AI, &vehicleAI));
    EXPECT_TRUE(mCar->QueryBehavior(BEHAVIOR_MECHANIC_AI, &input));
    IAIVehicleGhost* remote = UCOM::QueryInterface<IAIVehicleGhost>(static_cast<ISimable*>(mCar));
    ASSERT_EQ(remote, static_cast<IAIVehicleGhost*>(mGhost));

    for (int i = 0; i < AIVehicleGhost::kNumRemoteInputs; ++i)
        EXPECT_EQ(mGhost->GetRemoteBlend(AIVehicleGhost::RemoteInput(i)), AIVehicleGhost::kRemoteBlend);
    remote->SetRemoteControlSteering(-0.3f);
    remote->SetRemoteControlThrottling(0.6f);
    remote->SetRemoteControlBraking(0.2f);
    remote->SetRemoteControlHandBrake(1.0f);
    // A value that is not a number keeps the one before.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    remote->SetRemoteControlSteering(nan);
    remote->SetRemoteControlHandBrake(nan);
    EXPECT_EQ(mGhost->GetRemoteValue(AIVehicleGhost::kRemoteSteering), -0.3f);
    EXPECT_EQ(mGhost->GetRemoteValue(AIVehicleGhost::kRemoteThrottling), 0.6f);
    EXPECT_EQ(mGhost->GetRemoteValue(AIVehicleGhost::kRemoteBraking), 0.2f);
    EXPECT_EQ(mGhost->GetRemoteHandBrake(), 1.0f);
    // The hand brake is kept, not applied.
    Ticks(2);
    EXPECT_EQ(mGhost->GetControlHandBrake(), 0.0f);
}

TEST_F(AIGhost, BelowTenMetresASecondTheHeadingGainsFollowTheSpeedTables) {
    const struct {
        float rired;
        float p, i, d;
    } cases[] = {
        {0.0f, 0.328f, 0.21f, 0.0f},
        {80.0f / 9.0f, 0.274f, 0.227f, 0.0379145f}, // halfway between the first two entries
    };
    for (const auto& c : cases) {
        // Thirty degrees off its heading, the gains would otherwise be learning.
        mCar->Move(c.rired);
        Plan(Heading(30.0f), c.rired);
        Ticks(40);
        const AdaptivePIDControllerComplicated& pid = mGhost->GetHeadingController();
        EXPECT_NEAR(pid.GetCoefficient(PID_P), c.p, 1e-6f) << c.rired;
        EXPECT_NEAR(pid.GetCoefficient(PID_I), c.i, 1e-6f) << c.rired;
        EXPECT_NEAR(pid.GetCoefficient(PID_D), c.d, 1e-6f) << c.rired;
    }
    // From 10 m/s the gains learn within their bounds.
    mCar->Move(12.0f);
    Ticks(40);
    const AdaptivePIDControllerComplicated& pid = mGhost->GetHeadingController();
    EXPECT_GE(pid.GetCoefficient(PID_P), 0.4f);
    EXPECT_LE(pid.GetCoefficient(PID_P), 1.0f);
}

TEST_F(AIGhost, InReverseTheWheelIsStraightRollingForwardsAndOnFullLockBackingUp) {
    const struct {
        const char* what;
        GearID gear;
        float speed;   // m/s along the nose
        float heading; // degrees of the drive direction from +z
        float lock;
        float steering; // NAN: any value toward the drive direction
    } cases[] = {
        {"forward gear steers toward the plan", G_FIRST, 5.0f, 30.0f, 0.125f, NAN},
        {"reverse rolling forwards", G_REVERSE, 5.0f, 30.0f, 0.125f, 0.0f},
        // Moving along -z, drive directions at 210 and 150 degrees lie on either
        // side of the way the car moves; full lock, against the turn, is blended
        // with the remote steering of 0 to a quarter.
        {"reverse backing up, plan on one side", G_REVERSE, -5.0f, 210.0f, 0.125f, -0.25f},
        {"reverse backing up, plan on the other", G_REVERSE, -5.0f, 150.0f, 0.125f, 0.25f},
        {"no lock to steer with", G_FIRST, 5.0f, 30.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        NewGhost();
        mCar->mGearbox.mGear = c.gear;
        mCar->mChassis.mLock = c.lock;
        mCar->Move(c.speed);
        Plan(Heading(c.heading), std::fabs(c.speed));
        Ticks(1);
        const float steering = mGhost->GetControlSteering();
        if (std::isnan(c.steering)) {
            EXPECT_GT(steering, 0.0f) << c.what;
        } else {
            EXPECT_FLOAT_EQ(steering, c.steering) << c.what;
        }
        EXPECT_FALSE(mGhost->GetTurnAround()) << c.what;
    }
}

TEST_F(AIGhost, UnchangedRemoteValuesKeepTheirBlendFactors) {
    mCar->Move(5.0f);
    Plan(UMath::Vector3{0.0f, 0.0f, 0.0f}, 5.0f); // no heading to hold: the own steering is 0
    using Setter = void (IAIVehicleGhost::*)(float);
    const struct {
        AIVehicleGhost::RemoteInput input;
        Setter set;
    } inputs[] = {
        {AIVehicleGhost::kRemoteSteering, &IAIVehicleGhost::SetRemoteControlSteering},
        {AIVehicleGhost::kRemoteThrottling, &IAIVehicleGhost::SetRemoteControlThrottling},
        {AIVehicleGhost::kRemoteBraking, &IAIVehicleGhost::SetRemoteControlBraking},
    };
    IAIVehicleGhost* remote = mGhost;
    for (const auto& in : inputs) {
        (remote->*in.set)(0.4f);
        mGhost->SetRemoteBlend(in.input, 0.2f);
        Ticks(1);
        EXPECT_EQ(mGhost->GetRemoteBlend(in.input), AIVehicleGhost::kRemoteBlend) << in.input; // a new value
        mGhost->SetRemoteBlend(in.input, 0.2f);
        (remote->*in.set)(0.4f);
        Ticks(3);
        EXPECT_EQ(mGhost->GetRemoteBlend(in.input), 0.2f) << in.input; // the same value again
        if (in.input == AIVehicleGhost::kRemoteSteering) { EXPECT_FLOAT_EQ(mGhost->GetControlSteering(), 0.2f * 0.4f); }
        (remote->*in.set)(0.5f);
        Ticks(1);
        EXPECT_EQ(mGhost->GetRemoteBlend(in.input), AIVehicleGhost::kRemoteBlend) << in.input;
    }
    EXPECT_FLOAT_EQ(mGhost->GetControlSteering(), 0.75f * 0.5f);
}

TEST_F(AIGhost, WithoutARemoteSourceThePedalsAreAQuarterOfTheRegulators) {
    // Below 10 m/s the speed regulator is proportional only, at -1 per m/s of
    // error, so each case asks for a full pedal before the blend.
    const struct {
        const char* what;
        float speed, wanted;
        float remoteGas, remoteBrake; // < 0: not given
        float gas, brake;
    } cases[] = {
        {"too slow", 0.0f, 8.0f, -1.0f, -1.0f, 0.25f, 0.0f},
        {"too slow, remote gas", 0.0f, 8.0f, 1.0f, -1.0f, 1.0f, 0.0f},
        {"too fast", 8.0f, 0.0f, -1.0f, -1.0f, 0.0f, 0.25f},
        {"too fast, remote brake", 8.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f},
        {"too fast, remote gas is not braking", 8.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.25f},
    };
    for (const auto& c : cases) {
        NewGhost();
        mCar->Move(c.speed);
        Plan(UMath::Vector3{0.0f, 0.0f, 0.0f}, c.wanted);
        if (c.remoteGas >= 0.0f) mGhost->SetRemoteControlThrottling(c.remoteGas);
        if (c.remoteBrake >= 0.0f) mGhost->SetRemoteControlBraking(c.remoteBrake);
        Ticks(1);
        EXPECT_FLOAT_EQ(mGhost->GetControlGas(), c.gas) << c.what;
        EXPECT_FLOAT_EQ(mGhost->GetControlBrake(), c.brake) << c.what;
        // The blended pedal is what the next tick starts from.
        EXPECT_FLOAT_EQ(mGhost->GetThrottleCommand(), c.gas - c.brake) << c.what;
        EXPECT_EQ(mGhost->GetPreviousDriveRired(), c.wanted) << c.what;
    }
}

// The race action's plan is where the ghost heads: without a racing line
// the plan leads 10 m ahead of the nose, so a car whose nose points 30
// degrees right of the way it moves is steered right, toward the nose. With
// no remote source its steering is a quarter of the regulator's.
TEST_F(AIGhost, FollowsTheRaceActionsPlanAtAQuarterOfItsOwnSteering) {
    const UMath::Vector3 nose = Heading(30.0f);
    mCar->mBody.mForward = nose;
    mCar->Move(5.0f);
    AIActionParams params{mCar};
    std::unique_ptr<AIAction> race(AIActionFactory::CreateInstance(UCrc32("AIActionRace"), &params));
    ASSERT_NE(race, nullptr);
    for (int i = 0; i < 20; ++i) {
        race->Update(Sim::kTickStep); // as the racer goal runs it at each think
        Ticks(1);
    }
    const UMath::Vector3& d = mGhost->GetDriveDirection();
    EXPECT_NEAR(d.x, nose.x, 1e-5f);
    EXPECT_NEAR(d.y, 0.0f, 1e-6f);
    EXPECT_NEAR(d.z, nose.z, 1e-5f);
    const float own = mGhost->GetHeadingController().GetOutput() / (6.28318531f * mCar->mChassis.mLock);
    EXPECT_GT(own, 0.0f) << "toward the plan";
    EXPECT_FLOAT_EQ(mGhost->GetControlSteering(), 0.25f * own);

    // The plan turns with the nose: heading the way it moves, the error is gone.
    mCar->mBody.mForward = Heading(0.0f);
    race->Update(Sim::kTickStep);
    EXPECT_NEAR(mGhost->GetDriveDirection().x, 0.0f, 1e-6f);
    EXPECT_NEAR(mGhost->GetDriveDirection().z, 1.0f, 1e-6f);
    Ticks(1);
    EXPECT_NEAR(mGhost->GetHeadingController().GetTerm(PID_P), 0.0f, 1e-6f);
}

TEST_F(AIGhost, AStepOfNoLengthLeavesTheRegulatorsAndInputAsTheyWere) {
    mCar->Move(5.0f);
    Plan(Heading(30.0f), 8.0f);
    Ticks(5);
    const float steering = mGhost->GetControlSteering(), gas = mGhost->GetControlGas();
    const float derivative = mGhost->GetHeadingController().GetTerm(PID_D);
    mGhost->OnTaskSimulate(0.0f);
    EXPECT_EQ(mGhost->GetControlSteering(), steering);
    EXPECT_EQ(mGhost->GetControlGas(), gas);
    EXPECT_EQ(mGhost->GetHeadingController().GetTerm(PID_D), derivative);
    // Back on the plan's heading, the error's rate dies away again: the
    // histories took no sample of an endless rate.
    Plan(Heading(0.0f), 8.0f);
    Ticks(40);
    EXPECT_NEAR(mGhost->GetHeadingController().GetTerm(PID_D), 0.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(mGhost->GetControlSteering()));
    EXPECT_TRUE(std::isfinite(mGhost->GetSpeedController().GetOutput()));
}

TEST_F(AIGhost, ATickAllocatesNothing) {
    mCar->Move(15.0f);
    Plan(Heading(20.0f), 12.0f);
    Ticks(5);
    const AllocationCounters before = TakeAllocationCounters();
    for (int i = 0; i < 60; ++i) {
        mGhost->SetRemoteControlSteering(0.01f * float(i % 7));
        Ticks(1);
    }
    EXPECT_TRUE(TakeAllocationCounters() == before);
}

} // namespace
