// Suspension and drivetrain: landing past the travel, the damper force limit,
// the differential's split rule and the stability aid's split.
#include "physics/chassis/suspension.h"

#include <gtest/gtest.h>

namespace SuspensionTests {

namespace {

using namespace Physics::Core;

// Exercises the three static Compute calls with hand-worked numbers, some tests calling again on
// changed input to isolate one condition. The suspension tests start from this flat-ground state,
// in which each wheel sits at 0.12 m of its 0.15 m travel. Fields not set here are zero, so there
// is no sway, progression, knee or hold unless a test adds it.
Suspension::State Level() {
    Suspension::State s{};
    s.mBodyUp = {0.0f, 1.0f, 0.0f};
    s.mBodyForward = {0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        s.mGroundNormal[i] = {0.0f, 1.0f, 0.0f};
        s.mHeading[i] = {0.0f, 0.0f, 1.0f};
        s.mLateral[i] = {1.0f, 0.0f, 0.0f};
    }
    for (int a = 0; a < 2; ++a) {
        s.mRideHeight[a] = 0.12f;
        s.mTravel[a] = 0.15f;
        s.mSpringRate[a] = 40000.0f;
        s.mCompressionDamping[a] = 3000.0f;
        s.mReboundDamping[a] = 4000.0f;
        s.mDigression[a] = 1.0f;
    }
    // At zero this limit would drop any damping; ten g of 1,300 kg is about 127,500 N, well clear
    // of these tests' forces.
    s.mForceLimit = 10.0f;
    s.mDT = 1.0f / 60.0f;
    s.mMass = 1300.0f;
    return s;
}

TEST(Suspension, LandingBeyondTheTravelReportsTheBottoming) {
    Suspension::State s = Level();
    // Wheel 2 reaches 0.12 + 0.1 = 0.22 m; the others come to -0.08 m and are floored at 0.
    for (int i = 0; i < 4; ++i) s.mGroundTerm[i] = i == 2 ? 0.1f : -0.2f; // only wheel 2 lands, hard
    Suspension::Result r{};
    Suspension::Compute(s, r);
    EXPECT_FLOAT_EQ(r.mBottoming, 0.12f + 0.1f - 0.15f);
    // Exact comparison works because the stop assigns mTravel itself.
    EXPECT_EQ(r.mCompression[2], 0.15f);
    EXPECT_EQ(r.mWheelsOnGround, 1);
    EXPECT_EQ(r.mCompression[0], 0.0f);

    // Compressed last tick, the same wheel reports no landing, only the stop.
    s.mPrevCompression[2] = 0.15f;
    s.mGroundTerm[2] = 0.05f;
    // The record is reused, so this also shows that the earlier 0.07 m of bottoming is cleared on
    // each call.
    Suspension::Compute(s, r);
    EXPECT_FLOAT_EQ(r.mBottoming, 0.12f + 0.05f - 0.15f);
}

TEST(Suspension, DamperForceOverTheLimitGivesNoDamping) {
    Suspension::State s = Level();
    // An equal start for all four means each wheel's damper speed depends on its ground term
    // alone.
    for (int i = 0; i < 4; ++i) s.mPrevCompression[i] = 0.05f;
    s.mGroundTerm[0] = 0.1f - 0.12f;      // compresses 0.05 m in a tick: 3 m/s, 9,000 N of damping
    s.mGroundTerm[1] = 0.05f + 0.01f - 0.12f; // 0.6 m/s, 1,800 N
    s.mGroundTerm[2] = s.mGroundTerm[3] = 0.05f - 0.12f;
    s.mForceLimit = 0.5f;                     // 0.5 g x 1,300 kg = 6,376.5 N
    Suspension::Result r{};
    Suspension::Compute(s, r);
    // Spring only: the 9,000 N of damping is over the limit and is dropped, not cut to 6,376.5 N.
    EXPECT_NEAR(r.mForce[0], 0.1f * 40000.0f, 0.5f);
    // 2,400 N of spring plus 1,800 N of damping, which is under the limit and kept.
    EXPECT_NEAR(r.mForce[1], 0.06f * 40000.0f + 0.6f * 3000.0f, 0.5f);
    EXPECT_FLOAT_EQ(r.mTireLoad[1], r.mForce[1]) << "flat ground: the whole force loads the tyre";
}

TEST(Suspension, AWheelOffTheGroundKeepsItsLastTyreLoad) {
    Suspension::State s = Level();
    s.mGroundTerm[3] = -0.5f;
    Suspension::Result r{};
    // A marker no calculation here would produce, so an overwrite would show.
    r.mTireLoad[3] = 1234.0f;
    Suspension::Compute(s, r);
    EXPECT_EQ(r.mForce[3], 0.0f);
    EXPECT_EQ(r.mTireLoad[3], 1234.0f);
    EXPECT_EQ(r.mWheelsOnGround, 3);
}

TEST(Differential, SplitRule) {
    struct Case {
        float slip0, slip1, coefficient, share0, share1;
        const char* what;
    } cases[] = {
        {0.5f, 0.01f, 0.0f, 0.5f, 0.5f, "open: 50:50 whatever the slip"},
        // Each share takes its part of the slips' Euclidean length, so equal
        // slips under a locked differential give each wheel 0.707.
        {0.01f, 0.01f, 1.0f, 0.70710677f, 0.70710677f, "equal slips"},
        {0.0005f, 0.5f, 1.0f, 0.5f, 0.5f, "one slip too small to judge"},
    };
    for (const Case& c : cases) {
        // Filled by position: spins, slips, forward speeds, ground flags, split, coefficient.
        // Reordering the fields of State would silently change these cases.
        Differential::State s{{0.0f, 0.0f}, {c.slip0, c.slip1}, {10.0f, 10.0f}, {true, true}, 0.5f, c.coefficient};
        Differential::Result r;
        Differential::Compute(s, r);
        EXPECT_FLOAT_EQ(r.mShare[0], c.share0) << c.what;
        EXPECT_FLOAT_EQ(r.mShare[1], c.share1) << c.what;
    }
    // Works out at shares of about 0.17 and 0.99.
    Differential::State s{{0.0f, 0.0f}, {0.3f, 0.05f}, {10.0f, 10.0f}, {true, true}, 0.5f, 1.0f};
    Differential::Result r;
    Differential::Compute(s, r);
    EXPECT_GT(r.mShare[1], r.mShare[0]) << "the wheel that slips less gets more";
    s.mForwardSpeed[1] = -1.0f;
    Differential::Compute(s, r);
    EXPECT_EQ(r.mShare[0], 0.5f) << "wheels moving apart: the default split";
    // Put back first, or the opposite speeds alone would give the default split and hide the
    // ground test.
    s.mForwardSpeed[1] = 10.0f;
    s.mOnGround[0] = false;
    Differential::Compute(s, r);
    EXPECT_EQ(r.mShare[1], 0.5f) << "a wheel in the air: the default split";
}

TEST(Transmission, StabilitySplitSendsTheRearDriveToOneWheel) {
    Transmission::State s{};
    for (int i = 0; i < 4; ++i) {
        s.mOnGround[i] = true;
        s.mForwardSpeed[i] = 20.0f;
        s.mIdealTorque[i] = 1000.0f;
    }
    s.mSlipCurveShape = 0.3f;
    // No front share sends all drive to the rear; the zero differential coefficients then halve
    // it.
    s.mFrontShare = 0.0f;
    s.mDriveTorque = 1200.0f;
    s.mEngineBrakingTorque = 100.0f;
    Transmission::Result r;
    Transmission::Compute(s, r);
    EXPECT_EQ(r.mDriveTorque[0] + r.mDriveTorque[1], 0.0f);
    EXPECT_FLOAT_EQ(r.mDriveTorque[2], 600.0f);
    EXPECT_FLOAT_EQ(r.mDriveTorque[3], 600.0f);

    // Wheel 3's entry stays 0, which gives it a zero share once either entry is positive.
    s.mStabilitySplit[2] = 1.0f;
    Transmission::Compute(s, r);
    EXPECT_EQ(r.mDriveTorque[2], 1200.0f);
    EXPECT_EQ(r.mDriveTorque[3], 0.0f);
    EXPECT_EQ(r.mEngineBrakingTorque[2], 100.0f);
    EXPECT_EQ(r.mEngineBrakingTorque[0], 0.0f);

    // Off the throttle the engine braking still reaches the driven axle.
    s.mStabilitySplit[2] = 0.0f;
    // Without drive the axle skips the differential and stability steps, leaving 50 N m of engine
    // braking on each rear wheel.
    s.mDriveTorque = 0.0f;
    Transmission::Compute(s, r);
    EXPECT_FLOAT_EQ(r.mEngineBrakingTorque[2] + r.mEngineBrakingTorque[3], 100.0f);
}

} // namespace

} // namespace SuspensionTests
