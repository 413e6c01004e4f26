// The spline chassis on a car of stand-ins: the scene's settings, following
// targets (position, velocity, yaw the short way, the tilt constraint), the
// scripted effects, burnouts and locks, the slope factor and a matched start.
#include "physics/chassis/chassis_spline.h"

#include "foundation/math/bmath.h"
#include "physics/chassis/chassis_test_car.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ChassisSplineTests {

namespace {

using UMath::Vector3;
constexpr float kTick = 1.0f / 60.0f;
// Placement works in turns while std::sin and std::cos take radians; this factor converts between
// the two.
constexpr float kTwoPi = 6.2831855f;

using ChassisTest::Car;
using ChassisTest::FlatGround;

// A level placement turned `turns` about the vertical, at p.
UMath::Matrix4 Placement(float turns, const Vector3& p) {
    UMath::Matrix4 m;
    // The rotation goes in first and row v3 last, so whatever SetYRot leaves in that row is
    // replaced by the position p.
    UMath::fpu::SetYRot(m, turns);
    m.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
    return m;
}

class SplineChassis : public ::testing::Test {
protected:
    // The order matters: the records are loaded before the car and the chassis that look them up,
    // and the ground is in place before Reset runs. A failed ASSERT here keeps the test body from
    // running on a missing vault.
    void SetUp() override {
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        WCollisionSource::Install(&mGround);
        mGround.mY = -0.65f - 0.05f;
        mCar = std::make_unique<Car>();
        mChassis = std::make_unique<ChassisSpline>(BehaviorParams{mCar.get(), 0x511ABD7Bu, 0, {0, nullptr}});
        mChassis->Reset();
    }
    // Takes things down in reverse: the chassis holds a plain pointer to the car, so it goes
    // first, and the installed ground is a member of this fixture, so it is withdrawn before the
    // fixture dies.
    void TearDown() override {
        mChassis.reset();
        mCar.reset();
        WCollisionSource::Install(nullptr);
    }
    // The test's own copy of the loaded record: the drive split is set in place.
    void SetFrontDriveFraction(float f) {
        // The layout is const to its users, so the write goes through a const_cast into the loaded
        // record itself. The change therefore outlives the chassis it was made through, but not
        // the test, as SetUp loads a fresh pack.
        const_cast<Attrib::Gen::VehicleLayout&>(mChassis->GetAttributes().GetLayout()).FRONT_DRIVE_FRACTION = f;
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    FlatGround mGround;
    std::unique_ptr<Car> mCar;
    std::unique_ptr<ChassisSpline> mChassis;
};

TEST_F(SplineChassis, TheCarOffersTheSceneControl) {
    INISCarControl* control = nullptr;
    // The car is asked, not the chassis: the chassis puts its interfaces on the owner named in its
    // BehaviorParams, and destroying it takes them off again, which the second query checks.
    EXPECT_TRUE(static_cast<ISimable*>(mCar.get())->QueryInterface(&control));
    EXPECT_EQ(control, static_cast<INISCarControl*>(mChassis.get()));
    mChassis.reset();
    EXPECT_FALSE(static_cast<ISimable*>(mCar.get())->QueryInterface(&control));
}

TEST_F(SplineChassis, SettingsAreClamped) {
    mChassis->SetConstraintAngle(100.0f);
    EXPECT_EQ(mChassis->GetConstraintAngle(), 80.0f);
    mChassis->SetConstraintAngle(-5.0f);
    EXPECT_EQ(mChassis->GetConstraintAngle(), 0.0f);
    mChassis->SetSteering(0.3f, 2.0f);
    EXPECT_EQ(mChassis->GetScriptedSteering(), 0.125f);
    EXPECT_EQ(mChassis->GetSteeringBlend(), 1.0f);
    // Restoring goes back to fixed starting values, 60 degrees and no steering blend, and not to
    // whatever was set before the last change.
    mChassis->RestoreState();
    EXPECT_EQ(mChassis->GetConstraintAngle(), 60.0f);
    EXPECT_EQ(mChassis->GetSteeringBlend(), 0.0f);
}

TEST_F(SplineChassis, AFollowWithoutTimePlacesTheCarWithoutMotion) {
    // The body starts with motion on several axes, so the zeros below prove that the follow
    // cleared them, while the kept height and the kept fall of -1 prove that the vertical was left
    // alone.
    mCar->mBody.mPosition = Vector3{0.0f, 0.3f, 0.0f};
    mCar->mBody.mVelocity = Vector3{5.0f, -1.0f, 5.0f};
    mCar->mBody.mAngular = Vector3{0.0f, 2.0f, 0.0f};
    EXPECT_TRUE(mChassis->SetNISPosition(Placement(0.1f, Vector3{4.0f, 9.0f, -3.0f}), false, 0.0f));
    const ChassisTest::Body& b = mCar->mBody;
    EXPECT_EQ(b.mPosition.x, 4.0f);
    EXPECT_EQ(b.mPosition.y, 0.3f); // height is the suspension's
    EXPECT_EQ(b.mPosition.z, -3.0f);
    EXPECT_EQ(b.mVelocity.x, 0.0f);
    EXPECT_EQ(b.mVelocity.y, -1.0f);
    EXPECT_EQ(b.mVelocity.z, 0.0f);
    EXPECT_EQ(b.mAngular.y, 0.0f);
    // The body takes the target's heading.
    EXPECT_NEAR(b.mMatrix.v2.x, std::sin(0.1f * kTwoPi), 1e-5f);
    EXPECT_NEAR(b.mMatrix.v2.z, std::cos(0.1f * kTwoPi), 1e-5f);
}

TEST_F(SplineChassis, TargetsAcrossTheHalfTurnYawTheShortWay) {
    // Headings just short of and just past +-pi.
    mChassis->SetNISPosition(Placement(0.25f - 0.05f / kTwoPi, Vector3{0.0f, 0.0f, 0.0f}), false, 0.0f);
    // The first call has no time step and so just sets the starting pose. This one moves by (1, 0,
    // 2) and turns by 0.1 radian in 0.1 s, which gives 10 and 20 m/s and a yaw rate of 1 radian a
    // second.
    mChassis->SetNISPosition(Placement(0.25f + 0.05f / kTwoPi, Vector3{1.0f, 0.0f, 2.0f}), false, 0.1f);
    EXPECT_NEAR(mCar->mBody.mAngular.y, 0.1f / 0.1f, 1e-3f);
    EXPECT_NEAR(mCar->mBody.mVelocity.x, 10.0f, 1e-4f);
    EXPECT_NEAR(mCar->mBody.mVelocity.z, 20.0f, 1e-4f);
}

TEST_F(SplineChassis, TheTiltConstraintLimitsTheBodysDeviation) {
    struct Row {
        float mConstraint; // degrees
        float mRoll;       // turns the body keeps
    };
    const float roll = 10.0f / 360.0f;
    // The rows agree with half the constraint being allowed to a side: 60 leaves the 10 degree
    // roll alone, 0 levels the body, and 10 cuts the roll to 5.
    for (const Row& r : {Row{60.0f, roll}, Row{0.0f, 0.0f}, Row{10.0f, 5.0f / 360.0f}}) {
        // The roll is put back for each row because the follow call rewrites the body's matrix.
        UMath::fpu::MultZRot(UMath::Matrix4::kIdentity, roll, mCar->mBody.mMatrix);
        mChassis->SetConstraintAngle(r.mConstraint);
        mChassis->SetNISPosition(Placement(0.0f, Vector3{0.0f, 0.0f, 0.0f}), false, kTick);
        // For a pure roll the x part of the up axis is the sine of the roll angle; fabs drops the
        // direction, and the division turns radians into turns.
        const float kept = std::asin(std::fabs(mCar->mBody.mMatrix.v1.x)) / kTwoPi;
        EXPECT_NEAR(kept, r.mRoll, 1e-4f) << r.mConstraint;
    }
}

TEST_F(SplineChassis, FullControlAndPlacement) {
    mCar->mBody.mVelocity = Vector3{5.0f, 0.0f, 5.0f};
    mChassis->FullAnimationControl(1);
    EXPECT_TRUE(mChassis->IsUnderFullAnimationControl());
    // With the flag set the target's height is taken too, so y becomes 2, where a plain follow
    // keeps the body's own height.
    EXPECT_TRUE(mChassis->SetNISPosition(Placement(0.0f, Vector3{1.0f, 2.0f, 3.0f}), true, kTick));
    EXPECT_EQ(mCar->mBody.mPosition.y, 2.0f);
    EXPECT_EQ(mCar->mBody.mVelocity.x, 0.0f);
    mChassis->FullAnimationControl(2);
    mChassis->SetBurnout(3.0f);
    mCar->mGroundOk = false;
    // A false result does not mean that nothing happened: the car is still moved to x = 7, and
    // both the animation mode and the burnout are back at 0.
    EXPECT_FALSE(mChassis->SetNISPosition(Placement(0.0f, Vector3{7.0f, 0.0f, 0.0f}), false, kTick));
    EXPECT_EQ(mChassis->GetAnimationMode(), 0);
    EXPECT_EQ(mChassis->GetBurnout(), 0.0f); // the state is reset all the same
    EXPECT_EQ(mCar->mBody.mPosition.x, 7.0f);
}

TEST_F(SplineChassis, ABurnoutSpinsTheDrivenTyres) {
    struct Row {
        float mFrontDrive;
        bool mFront, mRear;
    };
    for (const Row& r : {Row{1.0f, true, false}, Row{0.0f, false, true}, Row{0.5f, true, true}}) {
        // A new chassis for each row keeps the wheel spin of the previous row out of the slip
        // check. The drive split has to be set before the tick that reads it.
        mChassis = std::make_unique<ChassisSpline>(BehaviorParams{mCar.get(), 0x511ABD7Bu, 0, {0, nullptr}});
        mChassis->Reset();
        SetFrontDriveFraction(r.mFrontDrive);
        mChassis->SetBurnout(5.0f);
        mChassis->OnTaskSimulate(kTick);
        EXPECT_EQ(mCar->mGas, 1.0f);
        for (unsigned i = 0; i < 4; ++i) {
            const bool driven = i < 2 ? r.mFront : r.mRear;
            const ChassisSpline::Tire& t = mChassis->GetTire(i);
            // The body stands still, so the slip of a driven tyre is the whole burnout speed of 5,
            // and an undriven one shows none.
            EXPECT_NEAR(t.mSlip, driven ? 5.0f : 0.0f, 1e-4f) << r.mFrontDrive << " wheel " << i;
        }
    }
    SetFrontDriveFraction(0.0f);
    mChassis->SetBurnout(0.0f);
    mChassis->OnTaskSimulate(kTick);
    // Ending the burnout does not drop the gas to nothing: one tick later it stands at 0.5.
    EXPECT_EQ(mCar->mGas, 0.5f);
}

TEST_F(SplineChassis, LockedTyresSlideAndSetTheBrakeInputs) {
    ChassisSpline::Tire t(0.3f);
    t.mLocked = true;
    t.mAngularVelocity = 30.0f;
    // A lock stops the wheel at once: the rim speed of 30 x 0.3 = 9 m/s becomes 0, and the slip is
    // rim speed less road speed, 0 - 10 = -10.
    t.UpdateLoaded(0.0f, 10.0f, 3000.0f, kTick);
    EXPECT_EQ(t.mAngularVelocity, 0.0f);
    EXPECT_EQ(t.mSlip, -10.0f);

    struct Row {
        bool mFront, mRear;
        float mBrake, mHandBrake;
    };
    // Both axles locked read as the foot brake and the rear alone as the hand brake; the front
    // alone sets neither input, though its wheels still lose their traction.
    for (const Row& r : {Row{true, true, 1.0f, 0.0f}, Row{false, true, 0.0f, 1.0f}, Row{true, false, 0.0f, 0.0f}}) {
        mChassis->SetBrakeLock(r.mFront, r.mRear);
        mChassis->OnTaskSimulate(kTick);
        EXPECT_EQ(mCar->mBrake, r.mBrake);
        EXPECT_EQ(mCar->mHandBrake, r.mHandBrake);
        EXPECT_EQ(mChassis->GetWheelTraction(0), r.mFront ? 0.0f : 1.0f);
        EXPECT_EQ(mChassis->GetWheelTraction(3), r.mRear ? 0.0f : 1.0f);
    }
}

TEST_F(SplineChassis, EffectsRunOnlyWhileTheSceneCalls) {
    mChassis->SetAnimPitch(0.5f, 2.0f);
    const float amplitude = float(bATan(0.5f * 2.2f, 0.5f)) / 32768.0f;
    const UMath::Matrix4 here = Placement(0.0f, Vector3{0.0f, 0.0f, 0.0f});
    // One second of the two has passed, so half the amplitude is left; the next call reaches the
    // end and clears the duration along with the pitch.
    mChassis->SetNISPosition(here, false, 1.0f);
    EXPECT_FLOAT_EQ(mChassis->GetAnimPitch(), 0.5f * amplitude);
    mChassis->SetNISPosition(here, false, 1.0f);
    EXPECT_EQ(mChassis->GetAnimPitch(), 0.0f);
    EXPECT_EQ(mChassis->GetPitchDuration(), 0.0f);

    mChassis->SetAnimShake(0.5f, 0.0f, 0.0f, 2.0f);
    mChassis->NISCarTweaks(0.25f);
    EXPECT_EQ(mChassis->GetAnimShake(), 0.0f);
    // Without a fade the envelope stays 1: half a period is the trough.
    mChassis->SetAnimShake(0.5f, 0.5f, 0.0f, 2.0f);
    // At 2 cycles a second, 0.25 s is half a cycle, where the swing is at its full negative value.
    mChassis->NISCarTweaks(0.25f);
    EXPECT_NEAR(mChassis->GetAnimShake(), -float(bATan(0.5f * 0.9f, 0.5f)) / 32768.0f, 1e-4f);
}

TEST_F(SplineChassis, TheSlopeFactorFallsToItsFloor) {
    const Vector3 up{0.0f, 1.0f, 0.0f};
    const float a = 30.0f / 360.0f * kTwoPi;
    EXPECT_NEAR(ChassisSpline::SlopeFactor(Vector3{0.0f, 0.0f, 1.0f}, up), 1.0f, 1e-6f);
    EXPECT_NEAR(ChassisSpline::SlopeFactor(Vector3{0.0f, std::sin(a), std::cos(a)}, up), 0.3f, 1e-5f);
    const float b = 15.0f / 360.0f * kTwoPi, s = std::sin(b);
    // Between level and floor the factor is 1 - 4 sin², about 0.73 at 15 degrees. At 30 degrees
    // the same formula gives 0, so the floor of 0.3 shows instead.
    EXPECT_NEAR(ChassisSpline::SlopeFactor(Vector3{0.0f, s, std::cos(b)}, up), 1.0f - 4.0f * s * s, 1e-5f);
}

TEST_F(SplineChassis, AMatchedStartSeesOnlyTheSpeedChange) {
    // Matching sets the spin of the wheels from the speed, rim speed being spin times radius, and
    // leaves no slip behind even though the body has not moved yet.
    mChassis->MatchRired(12.0f);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(mChassis->GetWheelAngularVelocity(int(i)) * mChassis->GetWheelRadius(i), 12.0f);
        EXPECT_EQ(mChassis->GetWheelSlipRatio(i), 0.0f);
    }
    // The car moves at 10 m/s: the first tick's tyres take up the body's speed.
    mCar->mBody.mVelocity = Vector3{0.0f, 0.0f, 10.0f};
    mChassis->OnTaskSimulate(kTick);
    EXPECT_NEAR(mChassis->GetTire(2).mForwardRired, 10.0f, 1e-4f);
    EXPECT_NEAR(mChassis->GetWheelSlip(2), 0.0f, 1e-4f);
}

} // namespace

} // namespace ChassisSplineTests
