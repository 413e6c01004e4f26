// Drag, downforce and lift, side and wind forces, and airborne damping.
#include "physics/chassis/aerodynamics.h"

#include "physics/physics_math.h"

#include <cmath>

// Turns one tick's motion, ride height and controls into world-space forces and the world points
// where they act. Compute picks the grounded or airborne formulas by the wheels on the ground,
// builds one vertical coefficient, limits it, and only then scales it by speed squared.
// GroundedCoefficient supplies that coefficient on the ground. The one value carried between ticks
// is the lift timer, which the caller must copy from the last Result into the next State.
// Chassis::DoAerodynamics reads some of these tweaks too, so changing one can act in both places.
float OffThrottleDragCenterHeight = -0.1f;
float Tweak_DownForceStableHeightRangePercentage = 0.1f;
float Tweak_FrontToRearHeightRatioLiftMin = 1.2f;
float Tweak_FrontToRearHeightRatioLiftMax = 1.55f;
float Tweak_FrontTorRearHeifhtRatioLiftMinHeightRatio = 0.3f;
bool Tweak_UseFrontToRearHightRatioEffectOnLift = true;
float Tweak_FlyingCarAeroCoefficient = 3.0f;
float Tweak_AbsoluteMaxDownforceCoef = 20.0f;
float Tweak_AbsoluteMaxLiftCoef = -2.0f;
float Tweak_LiftAeroCenter = 60.0f;
float Tweak_WindAeroCoefficient = 10.0f;
float Tweak_WindAeroCenter = 65.0f;
float Tweak_PlaneDynamics = 0.0f;

namespace Physics::Core {

namespace {

using PhysicsMath::kTwoPi;
constexpr float kLiftHold = 0.4f; // s a speed-challenge car keeps its lift after a jump's take-off

using UMath::Vector3;

// An index other than 0 or 1 selects z, here and in SetComponent.
float Component(const Vector3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
void SetComponent(Vector3& v, int k, float x) { (k == 0 ? v.x : (k == 1 ? v.y : v.z)) = x; }
// Body axes to world axes (rotation rows only).
Vector3 ToWorld(const Vector3& v, const UMath::Matrix4& m) {
    Vector3 out;
    UMath::fpu::Rotate(v, m, out);
    return out;
}
Vector3 PointToWorld(const Vector3& v, const UMath::Matrix4& m) {
    Vector3 out;
    UMath::fpu::RotateTranslate(v, m, out);
    return out;
}
// World axes to body axes: by the transposed rotation.
Vector3 ToBody(const Vector3& v, const UMath::Matrix4& m) {
    // Dotting with the rows undoes ToWorld only while the rows are orthonormal; a scaled matrix
    // would give wrong lengths.
    return Vector3{v.x * m.v0.x + v.y * m.v0.y + v.z * m.v0.z, v.x * m.v1.x + v.y * m.v1.y + v.z * m.v1.z,
                   v.x * m.v2.x + v.y * m.v2.y + v.z * m.v2.z};
}

// The vertical coefficient of a grounded car from its ride height.
float GroundedCoefficient(const Aerodynamics::State& s) {
    const float base = s.mDownforceCoefficient;
    const float H = s.mRestRideHeight;
    const float S = s.mStaticClearance;
    const float e = s.mExtension;
    // Half the width of the zone around the static clearance where the base coefficient holds. A
    // rest height of 0.12 and a percentage of 0.1 give 0.006, so a clearance of 0.1 is stable from
    // 0.094 to 0.106.
    const float band = 0.5f * H * Tweak_DownForceStableHeightRangePercentage;
    float C = base;
    if (e < S - band) {
        const float low = 0.01f * H * s.mLowHeightEdge;
        const float span = S - band - low;
        // Here k is 1 at the zone's edge and 0 at the low edge. With the zone ending at 0.094 and
        // the low edge at 0.06, an extension of 0.077 gives 0.5, halfway between the two
        // coefficients. The span test avoids dividing by zero or a negative span.
        const float k = span <= 1e-6f ? 0.0f : PhysicsMath::Clamp((e - low) / span, 0.0f, 1.0f);
        C = base + (1.0f - k) * (s.mLowHeightCoefficient - base);
    } else if (e > S + band) {
        const float high = 0.01f * H * s.mHighHeightEdge;
        const float span = high - (S + band);
        // Here k grows with height, from the base coefficient at 0 to the lift coefficient at 1.
        const float k = span <= 1e-6f ? 0.0f : PhysicsMath::Clamp((e - (S + band)) / span, 0.0f, 1.0f);
        C = base + k * (s.mLiftCoefficient - base);
    }
    // Nose high: the car lifts as its front rises over its rear.
    if (s.mExtensionRatio > Tweak_FrontToRearHeightRatioLiftMin &&
        e > Tweak_FrontTorRearHeifhtRatioLiftMinHeightRatio * H && C > s.mLiftCoefficient &&
        Tweak_UseFrontToRearHightRatioEffectOnLift) {
        // A ratio of 1.375 is halfway from 1.2 to 1.55 and moves C half of the remaining way to
        // the lift coefficient.
        const float k = PhysicsMath::Clamp((s.mExtensionRatio - Tweak_FrontToRearHeightRatioLiftMin) /
                                  (Tweak_FrontToRearHeightRatioLiftMax - Tweak_FrontToRearHeightRatioLiftMin),
                              0.0f, 1.0f);
        C = C + k * (s.mLiftCoefficient - C);
    }
    // Slip is in turns and saturates at a quarter turn. The cube keeps small angles weak: 0.125
    // turns gives 0.5, so only an eighth of the slip coefficient is added.
    const float slip = (std::fabs(s.mSlipAngle) < 0.25f ? std::fabs(s.mSlipAngle) : 0.25f) / 0.25f;
    C += s.mSlipDownforceCoefficient * (slip * slip * slip);
    return C;
}

} // namespace

void Aerodynamics::Compute(const State& s, Result& r) {
    const bool grounded = s.mWheelsOnGround > 1e-6f;
    const UMath::Matrix4& m = s.mBodyMatrix;
    const float speed = s.mSpeed;
    r.mLiftTimer = s.mLiftTimer;
    r.mAirborneTorque = Vector3{0.0f, 0.0f, 0.0f};

    // 1. Drag.
    if (grounded) {
        const float draft = s.mDrafting > s.mDrafted ? s.mDrafting : s.mDrafted;
        const float f = PhysicsMath::Clamp(1.0f - draft, 0.0f, 1.0f);
        // The velocity vector is multiplied by speed again, so drag grows with speed squared. The
        // last factor is 1 at full throttle and 2 with no gas.
        const float k = -(f * speed * s.mDragCoefficient * ((1.0f - s.mGas) + 1.0f));
        r.mDragForce = Vector3{s.mLinearVelocity.x * k, s.mLinearVelocity.y * k, s.mLinearVelocity.z * k};
    } else {
        const Vector3& v = s.mLocalVelocity;
        const Vector3& d = s.mDimension;
        float vLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Keeps the division below finite for a car hanging motionless.
        if (vLength < 1e-6f) vLength = 1e-6f;
        const float area[3] = {d.y * d.z, d.x * d.z, d.x * d.y};
        Vector3 local{0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 3; ++k) {
            const float vk = Component(v, k);
            const float a = std::fabs(vk);
            // Motion along a single axis reduces this to 0.33 times speed squared times area,
            // since one power of a cancels vLength.
            const float magnitude = 0.33f * (a * a * a) / vLength * area[k];
            SetComponent(local, k, vk > 0.0f ? -magnitude : magnitude);
        }
        r.mDragForce = ToWorld(local, m);

        const Vector3 w = ToBody(s.mAngularVelocity, m);
        Vector3 torque{0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 3; ++k) {
            const float wk = Component(w, k);
            // The lever is the half width for spin about the long axis and the half length for the
            // other two.
            const float L = k == 2 ? d.x : d.z;
            const float L2 = L * L;
            const float magnitude = 0.5f * 4.0f * Component(d, k) * (wk * wk) * (L2 * L2);
            SetComponent(torque, k, wk > 0.0f ? -magnitude : magnitude);
        }
        r.mAirborneTorque = ToWorld(torque, m);
    }

    // 2. Drag point: lowered off the throttle, so lifting off pitches the nose down.
    Vector3 dragPoint = s.mCenterOfGravity;
    if (grounded && s.mWheelsOnGround >= 0.5f) dragPoint.y += OffThrottleDragCenterHeight * (1.0f - s.mGas);
    r.mDragPoint = PointToWorld(dragPoint, m);

    // 3-5. Vertical coefficient.
    float C = Tweak_FlyingCarAeroCoefficient;
    if (grounded) {
        C = GroundedCoefficient(s);
        // Each grounded tick near full lift rearms the hold, so the timer is still running when
        // the wheels leave the ground.
        if (std::fabs(C - s.mLiftCoefficient) < 0.1f) r.mLiftTimer = kLiftHold;
    }
    if (s.mDriverStyle == 3.0f && r.mLiftTimer > 0.0f) {
        // The coefficient fades from lift to the one computed above. In the air with 0.2 s left
        // and a lift coefficient of -0.5, it is 3 * 0.5 - 0.5 * 0.5 = 1.25.
        const float k = PhysicsMath::Clamp(r.mLiftTimer / kLiftHold, 0.0f, 1.0f);
        C = C * (1.0f - k) + s.mLiftCoefficient * k;
        r.mLiftTimer = r.mLiftTimer - s.mDT;
    }
    // Must follow the blend, so that the limits also hold for the held lift.
    C = PhysicsMath::Clamp(C, Tweak_AbsoluteMaxLiftCoef, Tweak_AbsoluteMaxDownforceCoef);

    // 6. Magnitudes.
    const float speed2 = speed * speed;
    const float V = C * speed2;
    const float Q = -s.mDownforceCoefficient * speed2 * std::sin(kTwoPi * s.mSlipAngle);

    // 7. Points.
    const float axles = s.mFrontAxleZ - s.mRearAxleZ;
    Vector3 verticalPoint = s.mCenterOfGravity;
    Vector3 sidePoint = s.mCenterOfGravity;
    if (V > 1e-6f || std::fabs(Q) > 1e-6f) {
        if (grounded) {
            // Percent 0 is the rear axle and 100 the front: with axles at -1.3 and 1.3, a centre
            // of 50 lands at 0.
            sidePoint.z = s.mRearAxleZ + 0.01f * s.mSideForceCenter * axles;
            verticalPoint.z = V >= 0.0f ? sidePoint.z : s.mRearAxleZ + 0.01f * Tweak_LiftAeroCenter * axles;
        } else if (speed > 0.0f && Tweak_PlaneDynamics > 0.0f) {
            // The quotient is 1 when falling straight down and 0.5 at 45 degrees. A positive f
            // shifts the point towards the front axle, a negative one towards the rear.
            const float f = Tweak_PlaneDynamics * 4.0f *
                            std::atan2(-s.mLocalVelocity.y, std::fabs(s.mLocalVelocity.z)) / kTwoPi;
            const float cog = s.mCenterOfGravity.z;
            verticalPoint.z = cog + f * (f >= 0.0f ? s.mFrontAxleZ - cog : cog - s.mRearAxleZ);
            sidePoint.z = verticalPoint.z;
        }
    }

    // 8-9. Forces and points into the world.
    Vector3 windPoint = s.mCenterOfGravity;
    if (grounded) {
        r.mVerticalForce = ToWorld(Vector3{0.0f, -V, 0.0f}, m);
        r.mSideForce = ToWorld(Vector3{Q, 0.0f, 0.0f}, m);
        const Vector3& w = s.mWind;
        const float k = Tweak_WindAeroCoefficient * std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        r.mWindForce = Vector3{w.x * k, w.y * k, w.z * k};
        windPoint.z = s.mRearAxleZ + 0.01f * Tweak_WindAeroCenter * axles;
    } else {
        // Stays in world axes, unlike the grounded force, so a tumbling car is pushed towards the
        // ground and not along its own floor.
        r.mVerticalForce = Vector3{0.0f, -V, 0.0f};
        r.mSideForce = Vector3{0.0f, 0.0f, 0.0f};
        r.mWindForce = Vector3{0.0f, 0.0f, 0.0f};
    }
    r.mVerticalPoint = PointToWorld(verticalPoint, m);
    r.mSidePoint = PointToWorld(sidePoint, m);
    r.mWindPoint = PointToWorld(windPoint, m);
}

} // namespace Physics::Core
