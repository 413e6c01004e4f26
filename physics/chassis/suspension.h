// The player chassis's stateless suspension and drivetrain calculators:
// spring, damper and anti-roll forces with the tyre loads (Suspension), the
// split of drive and engine-braking torque over the wheels (Transmission) and
// the split rule it applies per axle and between the axles (Differential).
// Wheels 0 front left, 1 front right, 2 rear left, 3 rear right; per-axle
// values front then rear.
#pragma once
#include "foundation/math/umath.h"

namespace Physics::Core {

class Suspension {
public:
    struct State {
        UMath::Vector3 mBodyUp;
        UMath::Vector3 mBodyForward;
        UMath::Vector3 mGroundNormal[4];
        UMath::Vector3 mHeading[4];
        UMath::Vector3 mLateral[4];
        float mRideHeight[2];        // m
        float mTravel[2];            // m
        float mSpringRate[2];        // N/m
        float mProgression[2];
        float mSwayRate[2];          // N/m
        float mCompressionDamping[2];
        float mReboundDamping[2];
        float mKneeSpeed[2];         // m/s
        float mDigression[2];        // exponent above the knee; 1 = none
        float mPrevCompression[4];   // m, last tick's result
        float mGroundTerm[4];        // m
        float mForceLimit;           // damper force limit, in g times the mass
        float mDT;                   // s
        bool mHold;
        float mMass;                 // kg
    };
    // The tyre loads are also an input: a wheel without contact keeps the
    // value the record holds from the last tick.
    struct Result {
        float mForce[4];             // N
        float mCompression[4];       // m
        float mTireLoad[4];          // N
        float mAntiRoll[4];          // N
        float mDigressedSpeed[4];    // m/s, 0 below the knee
        float mExtension;            // m
        float mExtensionRatio;       // front / rear
        int mWheelsOnGround;
        float mBottoming;            // m past the travel
    };

    static void Compute(const State& s, Result& r);
};

class Differential {
public:
    struct State {
        float mAngularVelocity[2];
        float mSlip[2];
        float mForwardSpeed[2];
        bool mOnGround[2];
        float mDefaultSplit;   // share of output 0
        float mCoefficient;    // 0 open .. 1
    };
    struct Result {
        float mShare[2];
    };

    // The output that slips less gets more, by the coefficient.
    static void Compute(const State& s, Result& r);
};

class Transmission {
public:
    struct State {
        UMath::Vector3 mBodyForward;
        UMath::Vector3 mBodyUp;
        float mDiffCoefficient[3];   // front, rear, centre
        float mAngularVelocity[4];
        bool mOnGround[4];
        float mSlip[4];
        float mForwardSpeed[4];
        float mLateralSpeed[4];
        float mSlipRatio[4];
        float mIdealTorque[4];       // the tyre's maximum torque
        float mStabilitySplit[4];    // from stability management; 0 none
        float mSlipCurveShape;       // p
        float mFrontShare;           // of the drive
        bool mSpinAssist;
        float mDriveTorque;          // N m
        float mEngineBrakingTorque;  // N m
    };
    struct Result {
        float mDriveTorque[4];
        float mEngineBrakingTorque[4];
    };

    static void Compute(const State& s, Result& r);
};

} // namespace Physics::Core
