// The nitrous, braking, gear-change, impact and dodge behaviours of the driving camera.
#include "camera/movers/driving_behaviors.h"

#include "camera/movers/driving_camera_mover.h"
#include "ai/tactics/avoidable.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "physics/chassis/curve.h"
#include "sim/iface/rigid_body.h"

#include <cmath>

namespace {

// The behaviour's class bound to the collection the camera refers to, else its default.
template <class Gen>
Gen Bind(const Attrib::Gen::camera* camera, Attrib::Key refKey) {
    // Falls back to the default collection in three cases: no camera, a camera without this
    // reference, or a reference to a collection that cannot be found. The default itself is not
    // looked up first.
    const Attrib::RefSpec* ref = camera ? camera->Ref(refKey) : nullptr;
    const Attrib::Key key = ref ? ref->GetCollectionKey() : Attrib::kDefaultCollectionKey;
    if (!Attrib::FindCollection(Gen::ClassKey(), key)) return Gen(Attrib::kDefaultCollectionKey, 0);
    return Gen(key, 0);
}

} // namespace

// Pulls the eye back and widens the view by a weight t that climbs from 0 to 1 over RampIn and
// falls back to 0 over RampOut. mTimer holds the time left in the current ramp, and mActive tells
// which ramp it is.
void DCNos::Update(float dt, bool, bool, const Attrib::Gen::camera* camera, const CameraAnchor* anchor, const bVector3*,
                   unsigned short* fov, bVector3*, bVector3* eye, bVector3*, float*) {
    const Attrib::Gen::cameranos nos = Bind<Attrib::Gen::cameranos>(camera, Attrib::Gen::CameraKeys::NOS);
    const Attrib::Gen::CameraNosLayout& l = nos.GetLayout();
    if (!l.Enable) return;
    // MinSpeed is in mph, mVelMag in m/s: 20 mph is about 8.94 m/s. Dropping below it counts as a
    // release, even with the nitrous still engaged.
    const bool engaged = anchor->mNosEngaged && anchor->mVelMag > l.MinSpeed * kBehaviorMphToMps;
    if (engaged && !mActive) {
        // Set only on the change to engaged; setting it each frame would hold the weight at 0.
        mTimer = l.RampIn;
        mActive = true;
    } else if (!engaged && mActive) {
        mTimer = l.RampOut; // from full weight, whatever the ramp-in had reached
        mActive = false;
    }
    float t;
    if (mTimer > 0.0f) {
        // Read before the timer is reduced, so a ramp's first frame gives exactly 0 going in or 1
        // going out. With RampIn 0.5 and steps of 0.05 the fifth frame gives 1 - 0.3 / 0.5 = 0.4.
        // A ramp length of 0 leaves mTimer at 0 and takes the other branch, so it is never divided
        // by.
        t = mActive ? 1.0f - mTimer / l.RampIn : mTimer / l.RampOut;
        mTimer -= dt;
    } else {
        t = mActive ? 1.0f : 0.0f;
    }
    if (!(t > 0.0f)) return;
    *fov = static_cast<unsigned short>(*fov + bDegToAng(t * l.FovAdd));
    eye->x -= t * l.PullBack;
}

// A latch: starting needs every condition at once, but once active the offsets stay through
// looking back or a weaker deceleration. Only releasing the brake, nearly stopping or hitting the
// world ends it.
void DCBraking::Update(float, bool, bool lookBack, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                       const bVector3* accelAverage, unsigned short*, bVector3*, bVector3* eye, bVector3* look, float*) {
    const Attrib::Gen::camerabraking braking = Bind<Attrib::Gen::camerabraking>(camera, Attrib::Gen::CameraKeys::BRAKING);
    const Attrib::Gen::CameraBrakingLayout& l = braking.GetLayout();
    if (!l.Enable) return;
    // Threshold is in hundredths: 10 asks for an average below -0.1, so -0.5 starts it and -0.05
    // does not.
    if (!mActive && !lookBack && anchor->mBraking && anchor->mWorldImpact < 0.01f && anchor->mDriftBlend < 0.2f &&
        anchor->mVelMag > l.MinSpeed * kBehaviorMphToMps && accelAverage->x + 0.01f * l.Threshold < 0.0f)
        mActive = true;
    if (!mActive) return;
    eye->z += l.EyeRise;
    look->z -= l.LookDrop;
    // Tested after the offsets are applied, so the frame that ends the effect still shows them in
    // full.
    if (!anchor->mBraking || anchor->mVelMag <= 0.1f || anchor->mWorldImpact >= 0.01f) mActive = false;
}

// Adds to the up vector, for each avoidable in range and ahead, the unit vector towards it, scaled
// by nearness times the sum of closing speed and alignment. Several cars add up, and the result is
// not normalised here.
void DCDodgeCars::Update(float, bool, bool, const Attrib::Gen::camera*, const CameraAnchor* anchor, const bVector3*,
                         unsigned short*, bVector3* up, bVector3*, bVector3*, float*) {
    const Attrib::Gen::cameradodge dodge(Attrib::kDefaultCollectionKey, 0);
    const Attrib::Gen::CameraDodgeLayout& l = dodge.GetLayout();
    if (!l.Enable || !(anchor->mVelMag > 5.0f)) return;
    // The speed check above keeps this from normalising a velocity close to zero.
    const bVector3 heading = bNormalize(anchor->mVelocity);
    const float min2 = l.MinDistance * l.MinDistance, max2 = l.MaxDistance * l.MaxDistance;
    for (const AIAvoidable* a : TheAvoidables()) {
        const IRigidBody* body = UCOM::QueryInterface<IRigidBody>(a->GetAvoidableOwner());
        if (body == nullptr) continue;
        const UMath::Vector3& sp = body->GetPosition();
        const UMath::Vector3& sv = body->GetLinearVelocity();
        bVector3 p, v;
        CoordSys::SimToRender(p, bVector3(sp.x, sp.y, sp.z));
        CoordSys::SimToRender(v, bVector3(sv.x, sv.y, sv.z));
        const bVector3 d = bSub(p, anchor->mGeomPos);
        const float d2 = bDot(d, d);
        // The strict lower bound also drops anything at the anchor's own position, where d2 is 0
        // and the division below would fail.
        if (!(d2 > min2 && d2 < max2)) continue; // strict bounds
        const bVector3 n = bScale(d, 1.0f / std::sqrt(d2));
        // A cosine above 0.5 keeps cars within 60 degrees of the heading.
        if (!(bDot(n, heading) > 0.5f)) continue;
        // Full weight up to FullDistance, then falling with the square of the distance: a quarter
        // at twice that distance.
        const float w = bClamp(l.FullDistance * l.FullDistance / d2, 0.0f, 1.0f);
        const bVector3 closing = bSub(anchor->mVelocity, v);
        const float mph = bLength(&closing) * 2.2369363f;
        const float range = l.ClosingFull - l.ClosingStart;
        // Rises from 0 at ClosingStart to 1 at ClosingFull. When the two leave no range between
        // them it becomes a step at ClosingFull, which avoids dividing by zero.
        const float s = range > 0.0f ? bClamp((mph - l.ClosingStart) / range, 0.0f, 1.0f) : (mph >= l.ClosingFull ? 1.0f : 0.0f);
        // 1 for a car moving along the heading in either direction, 0 for one crossing it. A
        // standing car has no direction to normalise and also gives 0.
        const float c = bLength(&v) > 0.0f ? std::fabs(bDot(heading, bNormalize(v))) : 0.0f;
        *up = bAdd(*up, bScale(n, w * (s + c)));
    }
}

// mTimer counts down from the curve's length, so duration - mTimer is the time since the change.
// The frame that sees the change only sets the timer; the eye first moves on the next one. Another
// change while the curve runs is ignored.
void DCGearChange::Update(float dt, bool, bool, const Attrib::Gen::camera* camera, const CameraAnchor* anchor,
                          const bVector3*, unsigned short*, bVector3*, bVector3* eye, bVector3*, float*) {
    const Attrib::Gen::cameragearchange gear = Bind<Attrib::Gen::cameragearchange>(camera, Attrib::Gen::CameraKeys::GEAR_CHANGE);
    const Attrib::Gen::CameraGearChangeLayout& l = gear.GetLayout();
    if (!l.Enable) return;
    const Curve& curve = *reinterpret_cast<const Curve*>(l.OffsetCurve);
    const float duration = curve.mMaxX;
    if (mTimer > 0.0f) mTimer -= dt;
    if (anchor->mBraking) mTimer = 0.0f;
    if (mTimer > 0.0f) {
        float v = curve.GetValue(duration - mTimer);
        // Fades the push in proportion to speed, down to nothing at FadeOutSpeed: half of it is
        // left at half that speed. A FadeOutSpeed of 0 turns the fade off and keeps it out of the
        // division.
        if (l.FadeOutSpeed > 0.0f) v *= 1.0f - bClamp(anchor->mVelMag / (l.FadeOutSpeed * kBehaviorMphToMps), 0.0f, 1.0f);
        eye->x += v;
    } else if (anchor->mVelMag > 10.0f && anchor->mGearChanged) {
        mTimer = duration;
    }
}

namespace {

const Curve& CurveAt(const u8* bytes) { return *reinterpret_cast<const Curve*>(bytes); }

// One channel of an impact: the offset while it runs, then the timer's count down.
bool RunImpactChannel(const Curve& curve, float& strength, float& timer, float dt, float& offset) {
    if (!(strength > 0.0f && timer > 0.0f)) return false;
    offset += curve.GetValue(curve.mMaxX - timer) * strength;
    timer -= dt;
    // Clearing the strength as well lets a later, weaker hit start the curve again, since a new
    // hit must exceed the stored strength.
    if (timer <= 0.0f) timer = strength = 0.0f;
    return true;
}

} // namespace

void DCImpact::Update(float dt, bool, bool, const Attrib::Gen::camera* camera, const CameraAnchor* anchor, const bVector3*,
                      unsigned short*, bVector3*, bVector3* eye, bVector3*, float* extraDuration) {
    const Attrib::Gen::cameraimpact impact = Bind<Attrib::Gen::cameraimpact>(camera, Attrib::Gen::CameraKeys::IMPACT);
    const Attrib::Gen::CameraImpactLayout& l = impact.GetLayout();
    if (!l.Enable) return;
    const Curve& horizontal = CurveAt(l.HorizontalCurve);
    const Curve& vertical = CurveAt(l.VerticalCurve);
    const bool fast = anchor->mVelMag > l.MinSpeed * kBehaviorMphToMps;
    // The larger horizontal component, with 30 as full strength: 15 gives 0.5, and 30 or more
    // gives 1.
    const float h = bClamp(bMax(std::fabs(anchor->mAccel.x), std::fabs(anchor->mAccel.y)) / 30.0f, 0.0f, 1.0f);
    // Only a stronger hit restarts a running curve.
    if (h >= l.Threshold && fast && (anchor->mWorldImpact > 0.0f || anchor->mObjectImpact > 0.0f) && h > mHorizontalStrength) {
        mHorizontalStrength = h;
        mHorizontalTimer = horizontal.mMaxX;
    }
    // Only downward acceleration counts: -12 gives 0.4, while an upward one is clamped to 0.
    const float z = bClamp(-anchor->mAccel.z / 30.0f, 0.0f, 1.0f);
    if (z >= l.Threshold && fast && anchor->mGroundImpact > 0.0f && z > mVerticalStrength) {
        mVerticalStrength = z;
        mVerticalTimer = vertical.mMaxX;
    }
    // Both channels run before the results are combined; calling them inside the || would stall
    // the vertical one while the horizontal one runs.
    const bool sideways = RunImpactChannel(horizontal, mHorizontalStrength, mHorizontalTimer, dt, eye->x);
    const bool up = RunImpactChannel(vertical, mVerticalStrength, mVerticalTimer, dt, eye->z);
    if (sideways || up) {
        mActive = true;
    } else if (mActive) {
        // Starts on the first frame in which neither channel ran, not on the frame the last curve
        // ends.
        mCooldown = 0.5f;
        mActive = false;
    }
    // The added time begins at 0.25 s and shrinks with the cooldown, to 0.125 s when 0.25 s of it
    // is left. bMax keeps a longer time already set by another behaviour.
    if (mCooldown > 0.0f) {
        *extraDuration = bMax(*extraDuration, 0.25f * mCooldown / 0.5f);
        mCooldown -= dt;
    }
}
