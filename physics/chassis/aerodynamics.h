// The aerodynamic forces of a full-physics car for one tick, with their
// application points, and the rotation damping of a car in the air. On the
// ground: drag (doubled off the throttle, reduced while drafting), downforce
// or lift by ride height, a slip side force and wind; in the air: body-axis
// drag, rotation damping and a constant push down. Stateless.
#pragma once
#include "foundation/math/umath.h"

extern float OffThrottleDragCenterHeight;                     // m
extern float Tweak_DownForceStableHeightRangePercentage;      // of the rest ride height
extern float Tweak_FrontToRearHeightRatioLiftMin;
extern float Tweak_FrontToRearHeightRatioLiftMax;
extern float Tweak_FrontTorRearHeifhtRatioLiftMinHeightRatio; // of the rest ride height
extern bool Tweak_UseFrontToRearHightRatioEffectOnLift;
extern float Tweak_FlyingCarAeroCoefficient;
extern float Tweak_AbsoluteMaxDownforceCoef;
extern float Tweak_AbsoluteMaxLiftCoef;
extern float Tweak_LiftAeroCenter;  // percent of the axle distance from the rear axle
extern float Tweak_WindAeroCoefficient;
extern float Tweak_WindAeroCenter;  // percent of the axle distance from the rear axle
extern float Tweak_PlaneDynamics;

namespace Physics::Core {

class Aerodynamics {
public:
    struct State {
        UMath::Matrix4 mBodyMatrix;
        UMath::Vector3 mLinearVelocity;  // world
        UMath::Vector3 mAngularVelocity; // world
        UMath::Vector3 mLocalVelocity;   // body axes
        UMath::Vector3 mCenterOfGravity; // body frame
        UMath::Vector3 mWind;            // world; zero when calm
        UMath::Vector3 mDimension;       // the body box's half extents
        float mDragCoefficient;
        float mDrafting;                 // this car drafting another, 0..1
        float mDrafted;                  // another drafting this car, 0..1
        float mSideForceCenter;          // percent of the axle distance from the rear axle
        float mDownforceCoefficient;
        float mHighHeightEdge;           // percent of the rest ride height
        float mStaticClearance;          // m
        float mExtensionRatio;           // front / rear suspension extension
        float mLowHeightCoefficient;
        float mLiftCoefficient;
        float mSlipDownforceCoefficient;
        float mGas;                      // 0..1
        float mSpeed;                    // m/s
        float mSlipAngle;                // turns
        float mRestRideHeight;           // m
        float mExtension;                // m
        float mWheelsOnGround;           // fraction, 0..1
        float mLowHeightEdge;            // percent of the rest ride height
        float mGroundEffectHeight;       // m
        float mFrontAxleZ;               // body frame
        float mRearAxleZ;
        float mLiftTimer;                // s, from the last result
        float mDT;                       // s
        float mDriverStyle;              // 0 racing .. 3 speed challenge
    };
    struct Result {
        UMath::Vector3 mDragForce, mDragPoint;
        UMath::Vector3 mWindForce, mWindPoint;
        UMath::Vector3 mVerticalForce, mVerticalPoint;
        UMath::Vector3 mSideForce, mSidePoint;
        float mLiftTimer;
        UMath::Vector3 mAirborneTorque;
    };

    static void Compute(const State& s, Result& r);
};

} // namespace Physics::Core
