// The tyre of one wheel for one tick: ground forces, new spin, slip and the
// brake torque applied (Tire), with its force law a brush contact patch with
// combined slip (TirePatch). Both are stateless: the chassis passes back in
// what carries over. Radians, m/s, N, N m.
#pragma once
#include "foundation/math/umath.h"

#include <cstddef>

// Brake input from which brake control stops limiting the brake torque ratio.
extern float Tweak_BrakeControlBrakeInputLinearMax; // 0.99

namespace Physics::Core {

class TirePatch {
public:
    // The first ten fields change every call; the last fourteen are per-axle
    // tyre constants (set when the car's tyre figures are prepared).
    struct State {
        float mSlipAngle;      // alpha, rad
        float mSlipRatio;      // kappa, signed
        float mCamber;         // rad
        float mLoad;           // Fz, N
        float mLateralSpeed;   // m/s
        float mDT;             // s
        float mMass;           // kg, the car's
        float mSpeed;          // m/s
        float mSurfaceGrip;
        float mGrip;           // mu
        float mReferenceLoad;  // a: patch scale, must be positive
        float mPatchWidth;     // w
        float mPressure;       // p
        float mRelaxation;     // r: how much the carried value shortens the patch
        float mCorneringBase;  // c0
        float mCorneringSlope; // c1
        float mCorneringLoad;  // c2
        float mLongStiffness;  // k
        float mCurveCubic;     // B
        float mCurveQuad;      // C
        float mCurveQuadDen;   // D
        float mCurveLinearDen; // E
        float mGripLoss;       // g: combined-slip grip loss
        float mCarried;        // last tick's carried output
    };
    static_assert(sizeof(State) == 96 && offsetof(State, mReferenceLoad) == 40 && offsetof(State, mCarried) == 92);

    struct Result {
        float mLongForce;
        float mLatForce;
        float mCarried;
    };

    static void InitState(State& s);
    static void Compute(const State& s, Result& r);
    // Longitudinal force / load; 0 without load.
    static float GetLongGripForSlipRatioAndSlipAngle(const State& s);
    // The slip ratio a torque ratio r produces: quadratic up to L, then an
    // exponential approach to 1; q at |r| = 1 (for L = 1) whatever p.
    static float GetSlipRatioFromTorqueRatio(float r, float p, float q, float L);
};

class Tire {
public:
    struct State {
        UMath::Vector3 mGroundNormal;
        UMath::Vector3 mHeading;
        UMath::Vector3 mLateral;
        UMath::Vector3 mVelocity;        // world velocity of the wheel
        float mAngularVelocity;          // rad/s at the start of the tick
        float mLoad;                     // N; negative: no contact
        float mCamber;                   // rad
        float mDriveTorque;              // N m
        float mEngineBrakingTorque;      // N m
        float mSurfaceGrip;              // multiplies the friction coefficient
        float mSurfaceRoll;              // rolling-resistance factor
        float mMaxAngularVelocity;       // rad/s drivetrain limit; 0 none
        float mDT;                       // s
        float mSlope;                    // rad along the heading; positive uphill
        float mGrip;                     // friction coefficient
        float mRadius;                   // m
        float mSlipCurveShape;           // p
        float mBrakeInput;               // 0..1 (the driver's, or the stability aid's)
        float mHandBrakeInput;           // 0..1
        int mAntiLockLevel;              // 0..3
        float mBrakeTorque;              // N m at full input
        float mHandBrakeTorque;          // N m at full input
        float mClutchKickSpin;           // extra spin allowance
        float mThrottleSpinCap;          // torque-ratio cap under throttle
        float mMaxTorqueRatio;           // 0: no cap
        float mGas;                      // 0..1 driver input
        float mBrake;                    // 0..1 driver input
        float mMass;                     // kg
        float mSpeed;                    // m/s body speed
        float mBodySlipAngle;            // rad
        bool mClutchEngaged;
        short mDriverStyle;              // 0 racing, 1 drag, 2 drift, 3 speed
        short mGear;                     // 0 reverse, 1 neutral, 2 first
        float mCarried;                  // patch carried value of the last tick
        float mLaunch;                   // launch boost
        bool mAnimating;                 // no clamp of the spin's acceleration
    };

    struct Result {
        float mAngularVelocity;  // rad/s, new
        float mLongForce;        // N
        float mLatForce;         // N
        float mTorqueRatio;
        float mSlipRatio;
        float mMaxTorque;        // N m the patch can transmit
        float mSlip;             // m/s: wheel surface speed minus ground speed
        float mAntiLock;         // 0 or 1
        float mSlipAngle;        // rad
        float mForwardSpeed;     // m/s
        float mLateralSpeed;     // m/s
        float mBrakeTorque;      // N m signed: hand brake + brake + rolling resistance
        float mCarried;
    };

    static void InitState(State& s);
    static void InitResultState(Result& r);
    // out, when given, receives the patch state of the final force evaluation.
    static void Compute(const State& s, const TirePatch::State& patch, Result& r, TirePatch::State* out);
    static float ComputeTorqueRatio(float torque, float maxTorque);
};

} // namespace Physics::Core
