// One body's part of the step: integration (semi-implicit Euler about the
// centre of gravity), gravity, air drag and falling asleep.
#include "foundation/math/bmath.h"
#include "physics/dynamics/rigid_body_internal.h"
#include "sim/iface/simable.h"
#include "world/world_collider.h"

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;
using RigidBodyMath::operator+;
using RigidBodyMath::operator-;
using RigidBodyMath::operator*;
using RigidBodyMath::Cross;
using RigidBodyMath::Dot;
using RigidBodyMath::InverseComponent;
using RigidBodyMath::Length;
using RigidBodyMath::Mul;
using RigidBodyMath::Rotate;

namespace {

// Limits each component, not the vector's length: a body at the limit on three axes moves at about
// 520 m/s.
constexpr float kMaxLinearSpeed = 300.0f;  // m/s per axis
constexpr float kMaxAngularSpeed = 30.0f;  // rad/s per axis
constexpr float kAirDensity = 1.225f;      // kg/m^3

Vector3 ClampEach(const Vector3& v, float limit) {
    return Vector3{UMath::Clamp(v.x, -limit, limit), UMath::Clamp(v.y, -limit, limit), UMath::Clamp(v.z, -limit, limit)};
}

} // namespace

// Runs from OnBeginFrame after the primitives' Prepare, on the forces and torques gathered since
// the last step. A body that isn't awake only loses its velocities; its forces are dropped by the
// caller.
void RigidBody::DoIntegration(float dt) {
    State& s = *mState;
    if (s.mModelState != kAwake) {
        s.mLinearVelocity = s.mAngularVelocity = Vector3{0.0f, 0.0f, 0.0f};
        return;
    }
    // Taken before the matrix changes, because the last line needs the old offset of the centre of
    // gravity to undo the swing of the body's origin.
    const Vector3 cogBefore = Rotate(mCOG, s.mMatrix);
    s.mLinearVelocity = s.mLinearVelocity + s.mForce * (dt * s.mOOMass);
    // mTorque serves as scratch from here on: first the angular impulse, then, through the inverse
    // world tensor, the change in angular velocity. OnBeginFrame clears it afterwards.
    s.mTorque = s.mTorque * dt;
    // The advance uses the velocity before it is clamped.
    s.mPosition = s.mPosition + s.mLinearVelocity * dt;
    s.mTorque = Rotate(s.mTorque, mInvWorldTensor);
    s.mAngularVelocity = s.mAngularVelocity + s.mTorque;
    s.mLinearVelocity = ClampEach(s.mLinearVelocity, kMaxLinearSpeed);
    s.mAngularVelocity = ClampEach(s.mAngularVelocity, kMaxAngularSpeed);

    const Vector3& w = s.mAngularVelocity;
    if (UMath::fpu::LengthSquare(w) != 0.0f) {
        // q += 0.5 (w dt, 0) q, the angular term on the left.
        const Vector4& q = s.mOrientation;
        // With q the identity, w.y = 2 and dt = 0.01, ay is 0.02 and next is (0, 0.01, 0, 1),
        // which normalised is a turn of about 0.02 rad. The sum is longer than 1, hence the
        // normalising.
        const float ax = w.x * dt, ay = w.y * dt, az = w.z * dt;
        const Vector4 dq{ax * q.w + ay * q.z - az * q.y, ay * q.w + az * q.x - ax * q.z,
                         az * q.w + ax * q.y - ay * q.x, -(ax * q.x + ay * q.y + az * q.z)};
        Vector4 next{q.x + 0.5f * dq.x, q.y + 0.5f * dq.y, q.z + 0.5f * dq.z, q.w + 0.5f * dq.w};
        const float square = UMath::fpu::LengthSquare(next);
        const float inverse = UMath::fpu::InvSqrt(square);
        // A quaternion too short to normalise keeps the previous orientation.
        if (inverse != 0.0f) {
            s.mOrientation = Vector4{next.x * inverse, next.y * inverse, next.z * inverse, next.w * inverse};
            UMath::fpu::QuaternionToMatrix4(s.mOrientation, s.mMatrix);
        }
    }
    RebuildInverseInertia();
    // mPosition is the body's origin, but the turn is about the centre of gravity. With mCOG (0,
    // 1, 0) and a half turn about z, the origin moves by (0, 2, 0) and the centre of gravity stays
    // put.
    s.mPosition = s.mPosition + (cogBefore - Rotate(mCOG, s.mMatrix));
}

void RigidBody::OnBeginFrame(float dt) {
    State& s = *mState;
    s.mFlags |= kInStep;
    // Contacts found during a step set mRestsOnSupport, while ResolveObjectCollision reads last
    // step's answer, so the flag is handed over before it is cleared.
    mRestedOnSupport = mRestsOnSupport;
    mRestsOnSupport = false;
    if (s.mModelState != kNotModelled) {
        // Must precede the integration: it stores where each primitive starts the step.
        for (unsigned i = 0; i < mPrimitives.mCount; ++i) mPrimitives.mItems[i]->Prepare(s);
        if (IsIntegrating()) DoIntegration(dt);
    }
    s.mForce = s.mTorque = Vector3{0.0f, 0.0f, 0.0f};
    if (s.mModelState != kAwake) return;
    s.mStartFlags = s.mFlags;
    // Consumed by the next step's integration, with every force applied meanwhile.
    if (!IsAttachedToWorld() && IsIntegrating()) s.mForce.y += s.mMass * mSpecs.GetLayout().GRAVITY;
}

void RigidBody::OnEndFrame(float dt) {
    State& s = *mState;
    if (s.mModelState == kAwake) {
        ++mCountAwake;
        UpdateCollider();
        s.mFlags &= ~u32(kWorldCollision);
        if (!WCollider::IsEmpty(mCollider)) DoWorldCollisions(dt);
        if (IsIntegrating()) {
            ++mCountIntegrating;
            DoDrag();
            // Only the state changes here; the velocities are zeroed when DoIntegration next runs
            // for the sleeping body.
            if (ShouldSleep()) s.mModelState = kAsleep;
        }
    } else {
        RefreshWorldPosition();
    }
    s.mFlags &= ~u32(kInStep);
}

// Works in body axes, where the drag coefficients are given, then turns the result back to world
// axes. Each component is scaled by the whole speed, so doubling the velocity quadruples the drag.
void RigidBody::DoDrag() {
    if (IsAttachedToWorld()) return;
    const State& s = *mState;
    const Attrib::Gen::RigidBodySpecsLayout& specs = mSpecs.GetLayout();
    const float dx = mDimension.x, dy = mDimension.y, dz = mDimension.z;
    if (s.mFlags & kAngularDrag) {
        Vector3 local = s.mAngularVelocity;
        ConvertWorldToLocal(local, false);
        const Vector3 lever{4.0f * dx * bSqrt(dy * dy + dz * dz), 4.0f * dy * bSqrt(dx * dx + dz * dz),
                            4.0f * dz * bSqrt(dx * dx + dy * dy)};
        Vector3 torque = Mul(Mul(local, lever), specs.ANGULAR_DRAG) * (-0.5f * kAirDensity * Length(s.mAngularVelocity));
        ConvertLocalToWorld(torque, false);
        ResolveTorque(torque);
    }
    if (s.mFlags & kLinearDrag) {
        Vector3 local = s.mLinearVelocity;
        ConvertWorldToLocal(local, false);
        const Vector3 area{4.0f * dx * dx, 4.0f * dy * dy, 4.0f * dz * dz};
        Vector3 force = Mul(Mul(local, area), specs.LINEAR_DRAG) * (-0.5f * kAirDensity * Length(s.mLinearVelocity));
        ConvertLocalToWorld(force, false);
        ResolveForce(force);
    }
}

bool RigidBody::ShouldSleep() const {
    const State& s = *mState;
    // An upper bound on the speed of a point within mRadius: radius 2, spin 0.1 and speed 0.2 give
    // 0.4. The comparison is strict, so a SLEEP_SPEED of 0 keeps the body awake, and at least
    // three contact points are needed.
    const float fastest = s.mRadius * Length(s.mAngularVelocity) + Length(s.mLinearVelocity);
    return fastest < mSpecs.GetLayout().SLEEP_SPEED && GetNumContactPoints() > 2;
}
