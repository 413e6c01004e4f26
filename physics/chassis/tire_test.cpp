// The tyre: the torque-to-slip curve, grip without load, brake control, the
// patch without reference load and the slow-slide limit.
#include "physics/chassis/tire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace TireTests {

namespace {

using Physics::Core::Tire;
using Physics::Core::TirePatch;

// Plausible per-axle constants of a road tyre.
TirePatch::State RoadPatch() {
    TirePatch::State p;
    TirePatch::InitState(p);
    p.mMass = 1300.0f;
    p.mReferenceLoad = 3.0f; // a patch some 15 cm long
    p.mPatchWidth = 0.225f;
    p.mPressure = 2.0f;
    p.mRelaxation = 0.1f;
    p.mCorneringBase = 8.0f;
    p.mCorneringSlope = 1.0f;
    p.mCorneringLoad = 10.0f;
    p.mLongStiffness = 3.0f;
    p.mCurveCubic = 0.1f;
    p.mCurveQuad = 0.3f;
    p.mCurveQuadDen = 0.5f;
    p.mCurveLinearDen = 0.2f;
    p.mGripLoss = 0.1f;
    return p;
}

Tire::State Rolling(float speed) {
    Tire::State s;
    Tire::InitState(s);
    s.mGroundNormal = {0.0f, 1.0f, 0.0f};
    s.mHeading = {0.0f, 0.0f, 1.0f};
    s.mLateral = {1.0f, 0.0f, 0.0f};
    s.mVelocity = {0.0f, 0.0f, speed};
    s.mRadius = 0.32f;
    s.mAngularVelocity = speed / s.mRadius;
    s.mLoad = 3200.0f;
    s.mSurfaceGrip = 1.0f;
    s.mGrip = 1.1f;
    s.mSlipCurveShape = 0.3f;
    s.mDT = 1.0f / 60.0f;
    s.mMass = 1300.0f;
    s.mSpeed = speed;
    s.mBrakeTorque = 6000.0f;
    s.mClutchEngaged = true;
    s.mGear = 4;
    return s;
}

TEST(TirePatch, SlipRatioFromTorqueRatio) {
    for (float p : {-1.0f, 0.0f, 0.3f, 0.5f, 2.0f}) {
        EXPECT_EQ(TirePatch::GetSlipRatioFromTorqueRatio(1.0f, p, 0.15f, 1.0f), 0.15f) << "p " << p;
        EXPECT_EQ(TirePatch::GetSlipRatioFromTorqueRatio(-1.0f, p, 0.15f, 1.0f), -0.15f) << "p " << p;
        EXPECT_EQ(TirePatch::GetSlipRatioFromTorqueRatio(0.0f, p, 0.15f, 1.0f), 0.0f) << "p " << p;
    }
    // Beyond the knee the slip climbs towards, and stays below, 1.
    float last = 0.15f;
    for (float r : {1.5f, 2.0f, 3.0f, 10.0f}) {
        const float y = TirePatch::GetSlipRatioFromTorqueRatio(r, 0.3f, 0.15f, 1.0f);
        EXPECT_GT(y, last) << r;
        EXPECT_LE(y, 0.999999f) << r;
        last = y;
    }
    EXPECT_EQ(Tire::ComputeTorqueRatio(-10.0f, 1.0f), -3.0f);
    EXPECT_EQ(Tire::ComputeTorqueRatio(2.0f, 4.0f), 0.5f);
}

TEST(TirePatch, NoReferenceLoadNoForce) {
    TirePatch::State p = RoadPatch();
    p.mSlipAngle = 0.1f;
    p.mSlipRatio = 0.1f;
    p.mLoad = 3000.0f;
    p.mGrip = 1.0f;
    p.mSurfaceGrip = 1.0f;
    p.mCarried = 0.5f;
    TirePatch::Result r;
    TirePatch::Compute(p, r);
    EXPECT_NE(r.mLongForce, 0.0f);
    EXPECT_NE(r.mLatForce, 0.0f);
    p.mReferenceLoad = 0.0f;
    TirePatch::Compute(p, r);
    EXPECT_EQ(r.mLongForce, 0.0f);
    EXPECT_EQ(r.mLatForce, 0.0f);
    EXPECT_EQ(r.mCarried, 0.0f);
}

TEST(TirePatch, ASlowSlideStopsAtAQuarterOfTheCarPerTick) {
    TirePatch::State p = RoadPatch();
    p.mSlipAngle = 0.6f;
    p.mLoad = 5000.0f;
    p.mGrip = 1.2f;
    p.mSurfaceGrip = 1.0f;
    p.mLateralSpeed = 0.2f;
    TirePatch::Result free;
    TirePatch::Compute(p, free); // dT 0: no limit
    const float limit = 0.25f * 1300.0f * 0.2f * 60.0f;
    ASSERT_GT(-free.mLatForce, limit) << "the fixture must slide harder than the limit";
    for (float v : {0.2f, -0.2f}) {
        p.mLateralSpeed = v;
        p.mDT = 1.0f / 60.0f;
        TirePatch::Result r;
        TirePatch::Compute(p, r);
        EXPECT_FLOAT_EQ(r.mLatForce, -limit) << "v " << v; // the force keeps its direction
    }
    p.mLateralSpeed = 0.6f; // fast enough to slide freely
    TirePatch::Result fast;
    TirePatch::Compute(p, fast);
    EXPECT_EQ(fast.mLatForce, free.mLatForce);
}

TEST(Tire, WithoutLoadTheTyreTransmitsNothing) {
    Tire::State s = Rolling(15.0f);
    s.mLoad = 0.0f;
    s.mDriveTorque = 800.0f;
    s.mGas = 1.0f;
    Tire::Result r;
    Tire::Compute(s, RoadPatch(), r, nullptr);
    EXPECT_EQ(r.mMaxTorque, 1e-6f);
    EXPECT_EQ(r.mLongForce, 0.0f);
    EXPECT_EQ(r.mLatForce, 0.0f);

    s.mLoad = -1.0f; // in the air: the drive spins the wheel up
    s.mBrakeInput = 0.5f;
    TirePatch::State used;
    Tire::Compute(s, RoadPatch(), r, &used);
    EXPECT_FLOAT_EQ(r.mAngularVelocity, s.mAngularVelocity + 80.0f * s.mDT);
    EXPECT_EQ(r.mBrakeTorque, -3000.0f);
    EXPECT_EQ(r.mLongForce, 0.0f);
}

TEST(Tire, BrakeControlLimitsLightBraking) {
    struct Case {
        float input;
        float lowest; // of the brake torque ratio; below -3 means no limit
    } cases[] = {
        {0.35f, -0.35f},
        {0.5f, -(0.35f + 0.65f * (0.15f / 0.64f))},
        {0.99f, -10.0f},
        {1.0f, -10.0f},
    };
    for (const Case& c : cases) {
        Tire::State s = Rolling(25.0f);
        s.mBrakeInput = c.input;
        s.mBrake = c.input;
        Tire::Result r;
        Tire::Compute(s, RoadPatch(), r, nullptr);
        if (c.lowest > -3.0f) {
            EXPECT_GE(r.mTorqueRatio, c.lowest - 1e-5f) << c.input;
            EXPECT_LE(r.mTorqueRatio, c.lowest + 0.02f) << c.input << ": the limit is reached, not undercut";
        } else {
            EXPECT_LT(r.mTorqueRatio, -1.0f) << c.input << ": full braking passes";
        }
        EXPECT_LT(r.mBrakeTorque, 0.0f);
    }
}

// The anti-lock system holds a driven wheel's whole braking, the engine's
// braking with the brake's, at its limit (level 3: 0.70 of what the tyre
// carries) from every pedal that takes it past the threshold, so a firmer
// pedal never slips the wheel more than a harder one. Without the pedal it
// adds no brake, whatever the engine brakes.
TEST(Tire, AntiLockHoldsBrakeAndEngineBrakingTogetherAtItsLimit) {
    Tire::State s = Rolling(25.0f);
    Tire::Result r;
    Tire::Compute(s, RoadPatch(), r, nullptr);
    const float tmax = r.mMaxTorque;
    ASSERT_GT(tmax, 0.0f);
    s.mAntiLockLevel = 3;
    struct Case {
        float input, engine; // engine braking as a share of the tyre's torque
        float ratio;         // the wheel's whole torque ratio
        bool active;
    } const cases[] = {
        {0.8f, 0.0f, -0.70f, true},
        {0.8f, 0.3f, -0.70f, true}, // the brake alone, 0.56, is under the threshold
        {1.0f, 0.3f, -0.70f, true},
        {0.5f, 0.3f, -(0.35f + 0.65f * (0.15f / 0.64f)) * 0.7f - 0.3f, false}, // under it as a whole
        {0.0f, 0.75f, -0.75f, false},
    };
    for (const Case& c : cases) {
        s.mBrakeInput = s.mBrake = c.input;
        s.mDriveTorque = s.mEngineBrakingTorque = -c.engine * tmax; // no gas: the drive is the engine's braking
        Tire::Compute(s, RoadPatch(), r, nullptr);
        EXPECT_NEAR(r.mTorqueRatio, c.ratio, 1e-3f) << c.input << " with engine braking " << c.engine;
        EXPECT_EQ(r.mAntiLock != 0.0f, c.active) << c.input << " with engine braking " << c.engine;
    }
}

// A car on four held tyres, a quarter of its weight on each, integrated tick
// by tick from a slow roll: the holding brake slows it to rest without ever
// throwing it back past standstill, and keeps it there. Without the limit the
// patch's stiffness at this load reverses the car every tick and it never
// settles under the chassis hold's 0.05 m/s.
TEST(Tire, AHeldBrakeBringsTheCarToRestAndKeepsItThere) {
    struct Case {
        float speed; // m/s forward, negative backwards
        float input; // brake pedal (1: the standstill hold's full brake)
    } cases[] = {{0.9f, 1.0f}, {0.3f, 1.0f}, {-0.6f, 1.0f}, {0.4f, 0.35f}};
    for (const Case& c : cases) {
        TirePatch::State patch = RoadPatch();
        Tire::State s = Rolling(c.speed);
        s.mLoad = 0.25f * s.mMass * 9.81f;
        s.mBrakeInput = s.mBrake = c.input;
        float v = c.speed;
        for (int tick = 0; tick < 60; ++tick) {
            s.mVelocity = {0.0f, 0.0f, v};
            s.mSpeed = std::fabs(v);
            Tire::Result r;
            Tire::Compute(s, patch, r, &patch);
            ASSERT_LE(r.mLongForce * v, 0.0f) << c.speed << " tick " << tick << ": the brake pushes the car along";
            const float next = v + 4.0f * r.mLongForce / s.mMass * s.mDT;
            ASSERT_GE(next * v, 0.0f) << c.speed << " tick " << tick << ": from " << v << " past rest to " << next;
            ASSERT_LE(std::fabs(next), std::fabs(v)) << c.speed << " tick " << tick;
            v = next;
            s.mAngularVelocity = r.mAngularVelocity;
            s.mCarried = r.mCarried;
        }
        EXPECT_LT(std::fabs(v), 0.05f) << c.speed << " input " << c.input << ": the car did not come to rest";
    }
}

// The limit is the holding brake's alone: a tyre pulling away from rest, its
// drive stronger than a light brake, gives the patch's full force.
TEST(Tire, APullingTyreIsNotLimitedAtRest) {
    for (float input : {0.0f, 0.05f}) {
        Tire::State s = Rolling(0.02f);
        s.mAngularVelocity = 0.0f;
        s.mDriveTorque = 1500.0f;
        s.mGas = 1.0f;
        s.mThrottleSpinCap = 10.0f; // uncapped, as a record without its spin curve
        s.mGear = 2;
        s.mBrakeInput = s.mBrake = input;
        Tire::Result r;
        Tire::Compute(s, RoadPatch(), r, nullptr);
        EXPECT_GT(r.mLongForce, 4.0f * 0.25f * s.mMass * 0.02f / s.mDT) << "brake " << input;
    }
}

TEST(Tire, RollingFreelyKeepsItsSpinAndRepeatsExactly) {
    Tire::State s = Rolling(20.0f);
    Tire::Result a, b;
    Tire::Compute(s, RoadPatch(), a, nullptr);
    Tire::Compute(s, RoadPatch(), b, nullptr);
    EXPECT_FLOAT_EQ(a.mAngularVelocity, s.mAngularVelocity);
    EXPECT_NEAR(a.mSlipRatio, 0.0f, 1e-4f);
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
    Tire::State fresh;
    Tire::InitState(fresh);
    EXPECT_EQ(fresh.mGear, 1);
}

} // namespace

} // namespace TireTests
