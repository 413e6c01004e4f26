// The animation layers of a drawn car against scripted service packets: the
// anti-strobe step, the spoke step limit, roll and pitch dead bands, road
// wheels of a flat tyre, the arch clearance, the engine rate at dt 0 and the
// cinematic overrides.
#include "cars/rendering/car_animation.h"

#include "sim/sim/car_render_packets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace CarAnim;

// Calls the animation functions directly with hand-filled packets and parameters, and compares the
// resulting state and matrices with numbers worked out by hand. Params left at zero switch off the
// layers a test is not about. Where wheel matrices matter, UpdateTires fills the pose before
// UpdateRenderMatrix consumes it.
constexpr float kPi = 3.14159265f;

TEST(CarAnimation, AntiStrobeStepClampsFastWheelsAndNudgesSlowWheelsOffWholeSpokeSteps) {
    // Five spokes give 1.2566 rad, so the clamp expected above 4 m/s is 0.3505.
    const float L = kTwoPi / 5.0f;
    const struct {
        float mStep, mSpeed, mLimit, mWant;
    } cases[] = {
        {1.0f, 4.5f, L, (L - 0.03f) / 3.5f},   // fast: clamped
        {-1.0f, 20.0f, L, -(L - 0.03f) / 3.5f},
        {0.1f, 20.0f, L, 0.1f},                // fast but small: kept
        {2.0f * L + 0.01f, 3.0f, L, 2.0f * L + 0.01f - 0.03f}, // whole spoke steps would freeze it
        {2.0f * L + 0.5f, 3.0f, L, 2.0f * L + 0.5f},          // not near a whole step
        {0.5f * L, 3.0f, L, 0.5f * L},                        // below one spoke step
        {5.0f, 30.0f, 0.0f, 5.0f},                            // no limit: untouched
    };
    for (const auto& c : cases) EXPECT_NEAR(AntiStrobeStep(c.mStep, c.mSpeed, c.mLimit), c.mWant, 1e-5f) << c.mStep;
}

// A part count wins even when negative: -8 beats the record's 3 and counts as 8. The record is
// used only when the part has 0.
TEST(CarAnimation, SpokeCountChoosesTheStepLimit) {
    const struct {
        int mPart, mRecord;
        float mWant;
    } cases[] = {{0, 0, kTwoPi / 5.0f}, {-8, 3, kTwoPi / 8.0f}, {0, 7, kTwoPi / 7.0f}, {0, -6, kTwoPi / 6.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(WheelStepLimit(c.mPart, c.mRecord), c.mWant) << c.mPart;
}

TEST(CarAnimation, DriverNameFadesBetween24And55m) {
    EXPECT_EQ(DriverNameAlpha(0.0f), 255);
    EXPECT_EQ(DriverNameAlpha(23.9f), 255);
    EXPECT_EQ(DriverNameAlpha(24.0f), 255);
    EXPECT_EQ(DriverNameAlpha(34.0f), 175);
    // 55.875 m is where 255 - 8 * (d - 24) reaches exactly 0.
    EXPECT_EQ(DriverNameAlpha(55.875f), 0);
    EXPECT_EQ(DriverNameAlpha(500.0f), 0);
}

bMatrix4 Identity() {
    bMatrix4 m;
    bIdentity(&m);
    return m;
}

// A rate of 1000 degrees per second over 0.1 s allows 100 degrees, so one call reaches the target
// and the tests see targets, not easing. Full pitch sits at 0.01 because the pitch input is
// divided by g twice: 0.5 g arrives as 0.051 and saturates.
Params RollPitchParams() {
    Params p;
    p.mRoll[0] = 4.0f, p.mRoll[1] = 1.0f, p.mRoll[2] = 1000.0f;
    p.mAccelPitch[0] = 3.0f, p.mAccelPitch[1] = 0.01f, p.mAccelPitch[2] = 1000.0f;
    p.mBrakePitch[0] = 3.0f, p.mBrakePitch[1] = 0.01f, p.mBrakePitch[2] = 1000.0f;
    return p;
}

TEST(CarAnimation, BodyRollsAndPitchesOnlyAboveOneMetrePerSecondAndTwoTenthsG) {
    const Params p = RollPitchParams();
    RenderConn::Pkt_Car_Service packet(true, 0.0f);
    // These scale the roll and pitch limits; at 0 the body would not lean at all.
    packet.mRenderMotion[0] = packet.mRenderMotion[1] = 1.0f;
    const struct {
        float mSpeed, mLateralG, mLongG;
        bool mRolls, mPitches;
    } cases[] = {
        {20.0f, 0.5f, 0.5f, true, true},
        {0.5f, 0.5f, 0.5f, false, false},  // below 1 m/s
        {20.0f, 0.19f, 0.19f, false, false}, // inside the dead band
        {20.0f, 0.5f, 0.1f, true, false},
    };
    for (const auto& c : cases) {
        // A fresh state per case, so no lean carries over from the one before.
        State s;
        Frame f;
        f.mDt = 0.1f;
        f.mSpeed = c.mSpeed;
        // With an identity body, world x is longitudinal and world y lateral. The factor kG undoes
        // the division inside the function.
        f.mAcceleration = bVector3(c.mLongG * kG, c.mLateralG * kG, 0.0f);
        UpdateBodyAnimation(s, p, f, Identity(), packet);
        EXPECT_EQ(s.mBodyRoll != 0.0f, c.mRolls) << c.mSpeed << " " << c.mLateralG;
        EXPECT_EQ(s.mBodyPitch != 0.0f, c.mPitches) << c.mSpeed << " " << c.mLongG;
    }
}

// Wheels in the order the code expects: front left, front right, rear right, rear left, with left
// at positive y. Radius equals half diameter, so the tyre size adds nothing to the wheel height.
struct Car {
    bVector4 mOffsets[4] = {{1.3f, 0.8f, 0.0f, 0.0f}, {1.3f, -0.8f, 0.0f, 0.0f}, {-1.3f, -0.8f, 0.0f, 0.0f}, {-1.3f, 0.8f, 0.0f, 0.0f}};
    float mRadii[4] = {0.33f, 0.33f, 0.33f, 0.33f};
    float mHalf[4] = {0.33f, 0.33f, 0.33f, 0.33f};
};

TEST(CarAnimation, ABlownTyreLowersItsWheelAndTheBody) {
    Car car;
    // A zero hop scale keeps wheel hop out, so the flat alone moves the heights.
    Params p;
    Frame f;
    f.mDt = 1.0f / 60.0f;
    RenderConn::Pkt_Car_Service packet(true, 0.0f);
    State s;
    Pose pose;
    UpdateTires(s, pose, p, f, packet, car.mOffsets, car.mRadii, car.mHalf);
    const float intact = pose.mWheel[2].v3.z;
    // Bit 2 is the rear right wheel, matching mWheel[2] below.
    packet.mBlownTires = 1u << 2;
    UpdateTires(s, pose, p, f, packet, car.mOffsets, car.mRadii, car.mHalf);
    EXPECT_NEAR(pose.mWheel[2].v3.z, intact - 0.045f, 1e-6f);
    EXPECT_NEAR(pose.mWheel[0].v3.z, intact, 1e-6f);
    // The state is reused between calls, so this also shows one flat's share of lift and no
    // build-up.
    EXPECT_NEAR(s.mTireSag[2], -0.01125f, 1e-7f);
    // Out of the 30 m range no sag is shown.
    f.mNear = false;
    // The blown bit is still set; distance alone removes the sag.
    UpdateTires(s, pose, p, f, packet, car.mOffsets, car.mRadii, car.mHalf);
    EXPECT_NEAR(pose.mWheel[2].v3.z, intact, 1e-6f);
    EXPECT_EQ(s.mTireSag[2], 0.0f);
}

TEST(CarAnimation, RoadNoisePitchSignFollowsTheAxles) {
    // Front or rear axle alone on a surface pitch the body one way only.
    Params p;
    State s;
    p.mRoadNoise = 1.0f;
    int nonZero = 0;
    // Twenty times by three masks make 60 samples.
    for (float t = 0.01f; t < 1.0f; t += 0.05f) {
        s.mAnimTime = t;
        // Wheel bits: 0 front left, 1 front right, 2 rear right, 3 rear left.
        const struct {
            unsigned mMask;
            int mSign; // 0: either
        } cases[] = {{0x3u, -1}, {0xCu, +1}, {0xFu, 0}};
        for (const auto& c : cases) {
            // AddRoadNoise adds to the sum, so each mask has to start from 0.
            s.mRoadNoise[1] = 0.0f;
            // 10 m/s is the record's top speed, which gives the full 4 Hz and a pitch of up to
            // half a degree.
            AddRoadNoise(s, p, 10.0f, c.mMask, kBlowOutNoise);
            if (c.mSign < 0) { EXPECT_LE(s.mRoadNoise[1], 0.0f) << t; }
            if (c.mSign > 0) { EXPECT_GE(s.mRoadNoise[1], 0.0f) << t; }
            nonZero += s.mRoadNoise[1] != 0.0f;
        }
    }
    // The sign checks accept 0, so without this count a function that did nothing would pass.
    EXPECT_GT(nonZero, 20);
}

TEST(CarAnimation, ZeroClearanceNeverRaisesTheBody) {
    Car car;
    Params p;
    Frame f;
    f.mDt = 1.0f / 60.0f;
    RenderConn::Pkt_Car_Service packet(true, 0.0f);
    // The tyre tops reach 0.5 + 0.33 = 0.83 m in body space. A clearance of 10 inches is 0.254 m,
    // so the body must rise by 0.576 m.
    for (float& h : packet.mWheelHeight) h = 0.5f; // wheels pushed high into the arches
    for (const float clearance : {0.0f, 10.0f}) {
        p.mClearance = clearance;
        State s;
        Pose pose;
        UpdateTires(s, pose, p, f, packet, car.mOffsets, car.mRadii, car.mHalf);
        UpdateRenderMatrix(s, pose, p, f, 1.0f, 1.0f, 0.5f, car.mRadii);
        const float top = pose.mWheel[0].v3.z + car.mRadii[0];
        if (clearance == 0.0f) {
            // With zero parameters there is no lean, lift or ride height, so only the arch rule
            // could move the body.
            EXPECT_FLOAT_EQ(pose.mBody.v3.z, 0.0f);
        } else {
            // The wheels were lowered in body space by the amount raised, which leaves the tyre
            // top exactly at the clearance.
            EXPECT_NEAR(top, 0.0254f * clearance, 1e-5f);
            EXPECT_GT(pose.mBody.v3.z, 0.0f);
        }
    }
}

TEST(CarAnimation, EngineRateAtZeroDtKeepsTheBodyMatrixFinite) {
    Car car;
    Params p;
    p.mTorqueTwistMax = 5.0f;
    p.mEngineRev = 1.0f;
    p.mEngineRevRate = 100.0f;
    RenderConn::Pkt_Car_Service packet(true, 0.0f);
    packet.mPowerFraction = 0.002f; // inside the dead band: no change over no time
    packet.mRPMFraction = 0.9f;
    State s;
    Pose pose;
    Frame f;
    // With the load change cut to 0, a plain division by this would be 0 / 0 and the NaN would
    // spread through the twist into the body's roll.
    f.mDt = 0.0f;
    UpdateEngineAnimation(s, p, f, pose.mBody, packet);
    UpdateRenderMatrix(s, pose, p, f, 1.0f, 1.0f, 0.5f, car.mRadii);
    EXPECT_TRUE(std::isfinite(s.mTorqueTwist));
    // Looks at every row, since a NaN angle would spoil the rotation rows as well as the position.
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(pose.mBody[r].x) && std::isfinite(pose.mBody[r].z)) << r;
}

TEST(CarAnimation, CinematicVibrationAndTwistAreFollowedExactly) {
    Params p;
    p.mTorqueTwistMax = 5.0f;
    p.mEngineVibrationMax = 1.0f;
    p.mVibrationFrequency = 30.0f;
    RenderConn::Pkt_Car_Service packet(true, 0.0f);
    packet.mAnimRoll = 0.0123f;
    packet.mAnimShake = -0.0456f;
    packet.mAnimPitch = 0.01f;
    packet.mRPMFraction = 1.0f;
    State s;
    // 0.3 s at 30 Hz is nine whole cycles, where the computed vibration is about 0, so the
    // expected shake can only come from the packet.
    s.mAnimTime = 0.3f;
    Frame f;
    f.mDt = 1.0f / 60.0f;
    UpdateEngineAnimation(s, p, f, Pose().mBody, packet);
    // Exact equality is right here because cinematic values are assigned, not eased or scaled.
    EXPECT_EQ(s.mTorqueTwist, 0.0123f);
    EXPECT_EQ(s.mEngineVibration, -0.0456f);
    EXPECT_EQ(s.mNisPitchAngle, 0.01f);
}

TEST(CarAnimation, SteeringMovesByItsRateAndStopsAtTheLock) {
    Params p;
    p.mMaxTireSteer = 30.0f;
    p.mSteerRate = 60.0f;
    RenderConn::Pkt_Car_Service packet(true, 0.0f);
    // Half a turn as the target makes the rate decide the first call and the lock the later ones.
    packet.mSteering[0] = packet.mSteering[1] = kPi; // far past the lock
    State s;
    Frame f;
    f.mDt = 0.1f;
    UpdateSteering(s, p, f, packet);
    // 60 degrees per second for 0.1 s is 6 degrees.
    EXPECT_NEAR(s.mDisplayedSteering[0], 6.0f * kPi / 180.0f, 1e-5f);
    // Five calls in all would reach 30 degrees; the extra ones show that the angle holds there.
    for (int i = 0; i < 20; ++i) UpdateSteering(s, p, f, packet);
    EXPECT_NEAR(s.mDisplayedSteering[1], 30.0f * kPi / 180.0f, 1e-5f);
    f.mSteer = false;
    UpdateSteering(s, p, f, packet);
    // Out of steering range the angle drops to 0 in one call, not at the steer rate.
    EXPECT_EQ(s.mDisplayedSteering[0], 0.0f);
}

} // namespace
