// A wheel's ground contact: where its point is and how fast it moves, the
// face under it, and the surface it holds on to.
#include "physics/chassis/wheel.h"

#include "sim/iface/rigid_body.h"
#include "world/dynamic_surface.h"

// Follows one wheel's point with its body and keeps the face and surface beneath it.
// UpdatePosition derives the point's place and velocity, sizes the ground search from them, runs
// the WWorldPos query and passes the surface found to UpdateSurface. Whether that surface is taken
// depends on mSurfaceStick, which UpdatePosition does not count down: the caller runs UpdateTime
// for that.
Wheel::Wheel(u32 flags)
    : WWorldPos(kTolerance), mNormal{0.0f, 0.0f, 0.0f, 0.0f}, mPosition{0.0f, 0.0f, 0.0f}, mFlags(flags),
      mForce{0.0f, 0.0f, 0.0f}, mAirTime(0.0f), mLocalArm{0.0f, 0.0f, 0.0f}, mCompression(0.0f),
      mWorldArm{0.0f, 0.0f, 0.0f}, mVelocity{0.0f, 0.0f, 0.0f}, mSurface(SimSurface::mNullSpec), mSurfaceStick(0.0f) {}

void Wheel::Reset() {
    mSurfaceStick = 0.0f;
    mAirTime = 0.0f;
    mVelocity = UMath::Vector3{0.0f, 0.0f, 0.0f};
    mCompression = 0.0f;
    mNormal = UMath::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    mForce = UMath::Vector3{0.0f, 0.0f, 0.0f};
    mSurface.Change(SimSurface::mNullSpec);
    mSurface.SetDefaultLayout(SimSurface::kLayoutSize);
    // Assigning through the base replaces just the cached query and its tolerance; the arms,
    // position and flags are left alone.
    static_cast<WWorldPos&>(*this) = WWorldPos(kTolerance);
}

void Wheel::UpdateTime(float dT) {
    // A step equal to the remaining hold takes the other branch and lands on exactly 0.
    if (mSurfaceStick > 0.0f && dT < mSurfaceStick) {
        mSurfaceStick -= dT;
    } else {
        mSurfaceStick = 0.0f;
    }
}

void Wheel::UpdateSurface(const SimSurface& ground) {
    if (mSurfaceStick <= 0.0f) {
        mSurface.Change(ground.GetConstCollection());
        mSurface.SetDefaultLayout(SimSurface::kLayoutSize);
        mSurfaceStick = ground.SurfaceHoldTime();
        if (mFlags & kDynamicSurface) DynamicSurface::Query(mPosition, mSurface);
        return;
    }
    if (ground.GetConstCollection() == mSurface.GetConstCollection()) mSurfaceStick = ground.SurfaceHoldTime();
}

bool Wheel::UpdatePosition(const UMath::Vector3& angularVelocity, const UMath::Vector3& linearVelocity,
                           const UMath::Matrix4& bodyMatrix, const UMath::Vector3& cogOffset, float dT,
                           float tyreRadius, bool keepFace, const WCollider* collider, float bodyHeight) {
    using namespace UMath::fpu;
    Rotate(mLocalArm, bodyMatrix, mWorldArm);
    const UMath::Vector4& t = bodyMatrix[3];
    mPosition = UMath::Vector3{mWorldArm.x + t.x, mWorldArm.y + t.y, mWorldArm.z + t.z};
    UMath::Vector3 lever;
    // cogOffset is subtracted from the rotated arm, so it must be in world axes too.
    Sub(mWorldArm, cogOffset, lever);
    UMath::Vector3 spin;
    Cross(angularVelocity, lever, spin);
    Add(spin, linearVelocity, mVelocity);

    // The search reaches as far as the wheel can travel this tick, and never
    // past half the body's height.
    const float fall = -mVelocity.y * dT;
    // With a 0.3 m tyre, falling straight down at 6 m/s for 1/60 s gives 0.3 + 0.1 = 0.4 m.
    const float reach = dT * Lengthxz(mVelocity) + tyreRadius + (fall > 0.0f ? fall : 0.0f);
    const float cap = 0.5f * bodyHeight;
    SetTolerance(reach < cap ? reach : cap);

    // A wheel without compression searches again even when keepFace is set.
    const bool reuse = keepFace && mCompression > 0.0f;
    WWorldPos::Update(mPosition, mNormal, reuse, collider, true);
    const bool onGround = OnValidFace();
    if (!onGround) mNormal.w = -1.0f;
    // Without a face the null surface goes through the same hold, so a wheel that briefly leaves
    // the ground keeps its old surface until the hold ends.
    const SimSurface ground = onGround ? SimSurface(static_cast<unsigned long>(WWorldPos::GetSurface()))
                                       : SimSurface(SimSurface::mNullSpec);
    UpdateSurface(ground);
    return onGround;
}

bool Wheel::InitPosition(const IRigidBody& body, float tyreRadius) {
    UMath::Matrix4 m;
    body.GetMatrix4(m);
    const UMath::Vector3& p = body.GetPosition();
    // UpdatePosition reads the translation from this row.
    m.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
    const float height = 2.0f * body.GetDimension().y;
    return UpdatePosition(body.GetAngularVelocity(), body.GetLinearVelocity(), m, UMath::Vector3{0.0f, 0.0f, 0.0f},
                          0.0f, tyreRadius, false, body.GetWCollider(), height);
}
