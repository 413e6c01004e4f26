// Driver aids: when stability management steps in and what it brakes, the
// anti-lock thresholds by level, and the drift throttle.
#include "physics/chassis/driver_aids.h"

#include <gtest/gtest.h>

namespace DriverAidsTests {

namespace {

using namespace Physics::Core;

// Runs the three driver aids through their public calls and compares the results with fixed
// expected values. Sliding supplies a car with 0.2 rad of slip, a yaw rate of 2 rad/s and a 60 Hz
// tick; fields it leaves alone are zero, so steering is centred and no drive goes to the front
// axle. The tests then change single fields to cross one threshold at a time. The stability tests
// reuse one Result between calls, so they pass only if Compute overwrites what the previous call
// left there.
StabilityManagement::State Sliding(float kmh, int level) {
    StabilityManagement::State s{};
    s.mSpeed = kmh / 3.6f;
    s.mAcceleration = 0.0f;
    s.mDT = 1.0f / 60.0f;
    s.mSlipAngle = 0.2f;
    s.mLevel = level;
    s.mYawRate = 2.0f;
    return s;
}

TEST(StabilityManagement, OversteerBrakesTheOutsideAboveFortyKmh) {
    StabilityManagement::Result r;
    StabilityManagement::Compute(Sliding(39.0f, 3), r);
    EXPECT_FALSE(r.mActive);
    for (float b : r.mBrake) EXPECT_EQ(b, 0.0f);

    struct Case {
        float yaw;
        int level;
        int front, rear;
        float frontBrake, rearBrake;
    } cases[] = {
        {2.0f, 3, 0, 2, 0.85f, 0.6f},
        {-2.0f, 3, 1, 3, 0.85f, 0.6f},
        {2.0f, 1, 0, 2, 0.4f, 0.75f},
        {2.0f, 9, 0, 2, 0.85f, 0.6f}, // a stored level past 3 reads level 3's tables
    };
    // A positive yaw rate brakes wheels 0 and 2, a negative one wheels 1 and 3.
    for (const Case& c : cases) {
        StabilityManagement::State s = Sliding(60.0f, c.level);
        s.mYawRate = c.yaw;
        StabilityManagement::Compute(s, r);
        EXPECT_TRUE(r.mActive) << c.yaw << " level " << c.level;
        EXPECT_EQ(r.mBrake[c.front], c.frontBrake);
        EXPECT_EQ(r.mBrake[c.rear], c.rearBrake);
        // Subtracting from 1 and 5 gives the other wheel of the same axle: front 0 pairs with 1,
        // rear 2 with 3.
        EXPECT_EQ(r.mBrake[1 - c.front] + r.mBrake[5 - c.rear], 0.0f);
    }
    StabilityManagement::State off = Sliding(60.0f, -2);
    StabilityManagement::Compute(off, r);
    EXPECT_FALSE(r.mActive) << "a negative level is off";
}

TEST(StabilityManagement, UndersteerHelpNeedsMoreThanSevenTenthsOfFullLock) {
    StabilityManagement::State s = Sliding(80.0f, 3);
    s.mYawRate = 0.1f;
    s.mSteering = 1.0f;
    s.mFullLockTime = 0.7f;
    StabilityManagement::Result r;
    StabilityManagement::Compute(s, r);
    EXPECT_FALSE(r.mActive);
    // The updated time is about 0.717 s, yet the aid stays off: the 0.7 s threshold applies to the
    // time passed in, not to the time returned.
    EXPECT_FLOAT_EQ(r.mFullLockTime, 0.7f + s.mDT);

    s.mFullLockTime = 0.71f;
    StabilityManagement::Compute(s, r); // rear drive: brake front right, all rear drive left
    EXPECT_TRUE(r.mActive);
    EXPECT_EQ(r.mBrake[1], 0.5f);
    EXPECT_EQ(r.mDriveSplit[2], 1.0f);
    EXPECT_EQ(r.mDriveSplit[3], 0.0f);

    // The result is not copied back into the state, so the incoming full-lock time is still 0.71 s
    // for the cases below.
    s.mFrontDrive = 1.0f;
    s.mSteering = -1.0f;
    StabilityManagement::Compute(s, r); // front drive, left lock: brake rear left, all front drive right
    EXPECT_EQ(r.mBrake[2], 0.85f);
    EXPECT_EQ(r.mDriveSplit[1], 1.0f);

    s.mLevel = 2;
    StabilityManagement::Compute(s, r);
    EXPECT_TRUE(r.mActive);
    EXPECT_EQ(r.mDriveSplit[1], 0.0f) << "drive moves only at level 3";

    // Steering of 0.9 does not count as full lock, so the timer restarts from zero instead of
    // pausing.
    s.mSteering = 0.9f;
    StabilityManagement::Compute(s, r);
    EXPECT_FALSE(r.mActive);
    EXPECT_EQ(r.mFullLockTime, 0.0f);
}

TEST(AntiBrakeLockSystem, EngagesPastTheLevelsThresholdAndCapsTheTorque) {
    struct Case {
        int level;
        float ratio, speed;
        bool active;
        float limited; // of a maximum torque of 1000
    } cases[] = {
        {3, -0.67f, 10.0f, false, 0.0f}, {3, -0.69f, 10.0f, true, 700.0f}, {2, -0.85f, 10.0f, true, 860.0f},
        {1, -0.99f, 10.0f, true, 1000.0f}, {1, -0.97f, 10.0f, false, 0.0f}, {0, -3.0f, 10.0f, false, 0.0f},
        {3, -0.9f, 0.2f, false, 0.0f},     {7, -0.69f, 10.0f, true, 700.0f},
    };
    // Paired rows bracket a threshold: level 3 engages between ratios 0.67 and 0.69, level 1
    // between 0.97 and 0.99. At 0.2 m/s even 0.9 leaves the brakes alone.
    for (const Case& c : cases) {
        AntiBrakeLockSystem::Result r{};
        AntiBrakeLockSystem::Compute(AntiBrakeLockSystem::State{1000.0f, c.ratio, c.level, c.speed}, r);
        EXPECT_EQ(r.mActive, c.active) << "level " << c.level << " ratio " << c.ratio;
        EXPECT_NEAR(r.mLimitedTorque, c.limited, 1e-3f) << "level " << c.level;
    }
}

TEST(Throttle, DriftPushesTheThrottleOnlyJustAfterShiftingAboveFirst) {
    ThrottleDrift drift;
    ThrottleRacing racing;
    ThrottleDrag drag;
    struct Case {
        short gear;
        float speed, timer, throttle, expected;
    } cases[] = {
        {2, 20.0f, 0.0f, 0.2f, 0.2f}, // first gear passes through
        {3, 5.0f, 0.0f, 0.2f, 0.6f},
        {3, 12.0f, 0.1f, 0.0f, 1.0f},
        {4, 12.0f, 0.2f, 0.3f, 0.3f}, // the shift is long past
        {3, 0.0f, 0.0f, 0.4f, 0.4f},
    };
    // At 5 m/s half the gap to full throttle is closed, 0.2 + 0.5 * 0.8 = 0.6; at 12 m/s all of it
    // is, and at rest none.
    for (const Case& c : cases) {
        const ThrottleInputs in{false, c.throttle, c.gear, c.speed, c.timer, 1.0f};
        EXPECT_FLOAT_EQ(drift.CalcThrottle(in, 1.0f / 60.0f, false), c.expected) << "gear " << c.gear;
        EXPECT_EQ(racing.CalcThrottle(in, 1.0f / 60.0f, false), c.throttle);
        EXPECT_EQ(drag.CalcThrottle(in, 1.0f / 60.0f, false), c.throttle);
    }
}

} // namespace

} // namespace DriverAidsTests
