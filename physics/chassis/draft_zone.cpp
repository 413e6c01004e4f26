// Cone tests and soft walls, the draft zone that trails a car, and the wind.
#include "physics/chassis/draft_zone.h"

#include "physics/physics_math.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_random.h"

#include <cmath>

namespace {

using UMath::Vector3;

float ZoneLength(const Vector3& v) { return std::sqrt(PhysicsMath::Dot(v, v)); }
using PhysicsMath::Scaled;
// A zero vector comes back unchanged, which avoids a division by zero. The result is therefore of
// unit length or zero, and callers have to cope with both.
Vector3 ZoneUnit(const Vector3& v) {
    const float l = ZoneLength(v);
    return l > 0.0f ? Scaled(v, 1.0f / l) : v;
}
Vector3 ZoneCross(const Vector3& a, const Vector3& b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

void Cone::GetCylindricalCoordinates(const Vector3& point, float& distance, float& angle) const {
    Vector3 v{point.x - mApex.x, point.y - mApex.y, point.z - mApex.z};
    distance = ZoneLength(v);
    // At the apex there is no direction to measure, and dividing by the distance would fail. The
    // angle counts as 0, so only the distance bounds decide there.
    if (distance <= 0.000001f) {
        angle = 0.0f;
        return;
    }
    v = Scaled(v, 1.0f / distance);
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN.
    // The clamp prevents that.
    angle = std::acos(PhysicsMath::Clamp(PhysicsMath::Dot(mDirection, v), -1.0f, 1.0f));
    // acos gives 0 to pi without a side, so the side vector supplies the sign. If mSide is zero,
    // every angle stays positive.
    if (PhysicsMath::Dot(mSide, v) < 0.0f) angle = -angle;
}

// mAngle is the full opening, so the limit on either side is half of it: 0.22 allows 0.11. A
// negative mMinDistance admits every distance down to the apex.
bool Cone::IsInside(float distance, float angle) const {
    return mMinDistance <= distance && distance <= mLength && std::fabs(angle) <= mAngle * 0.5f;
}

bool Cone::IsInside(const Vector3& point) const {
    float d, a;
    GetCylindricalCoordinates(point, d, a);
    return IsInside(d, a);
}

float Cone::GetNormalizedAlignmentAngle(const Vector3& point) const {
    float d, a;
    GetCylindricalCoordinates(point, d, a);
    if (!IsInside(d, a)) return 1.0f;
    return PhysicsMath::Clamp(std::fabs(a) / (mAngle * 0.5f), 0.0f, 1.0f);
}

// The measure runs from the apex and does not subtract mMinDistance. In a 35 m cone that starts at
// 10 m, points inside give values from about 0.29 to 1.
float Cone::GetNormalizedDistanceToCenter(const Vector3& point) const {
    float d, a;
    GetCylindricalCoordinates(point, d, a);
    if (!IsInside(d, a)) return 1.0f;
    return PhysicsMath::Clamp(std::fabs(d) / mLength, 0.0f, 1.0f);
}

float Cone::GetApproximatedDistance(const Vector3& point) const {
    float d, a;
    GetCylindricalCoordinates(point, d, a);
    const float h = mAngle * 0.5f;
    const float off = std::fabs(a);
    if (IsInside(d, a)) {
        // The way to the side is taken as an arc, distance times angle: 20 m out and 0.05 off the
        // axis with a half angle of 0.11 gives 20 x 0.06 = 1.2 m.
        const float toSide = d * (h - off);
        const float toEnd = mLength - d;
        return toSide < toEnd ? toSide : toEnd;
    }
    if (off >= 1.570796f) return d; // beside or behind the apex
    if (off < h) return d - mLength;
    if (d < mLength) return std::fabs(d * (off - h));
    // This is the law of cosines to the far corner of the cone. With length 35, distance 40 and
    // 0.1 rad beyond the edge it gives the root of about 39, or 6.2 m.
    return std::sqrt(mLength * mLength + d * d - 2.0f * mLength * d * std::cos(off - h));
}

void Cone::GetDirectionAndAngleFromSoftWalls(const Vector3& point, Vector3& direction, float& angle) const {
    direction = Vector3{0.0f, 0.0f, 0.0f};
    angle = 0.0f;
    float d, a;
    GetCylindricalCoordinates(point, d, a);
    if (!IsInside(d, a)) return;
    // The order of the branches is their priority: the far end wins over the side band, that over
    // the front band, and the rest is pulled back. Overlapping bands rely on this order.
    if (mLength - d < mEndMargin) {
        direction = mDirection;
        angle = mEndAngle;
    } else if (std::fabs(d * std::cos(std::fabs(a))) < mSideRange) {
        // The push goes to the side the point is already on. In the stable cone, at its default 10
        // m length, every point short of the last 0.5 m lands here.
        direction = a < 0.0f ? Scaled(mSide, -1.0f) : mSide;
        angle = mSideAngle;
    } else if (mMinDistance < d && d < mMinDistance + mFrontRange) {
        direction = mDirection;
        angle = mFrontAngle;
    } else {
        direction = Scaled(mDirection, -1.0f);
        angle = mBackAngle;
    }
}

DraftZone::DraftZone() {
    mDraftCone.mLength = Tweak_DraftingConeRadius;
    // UpdateCones never writes this length, so a value from SetStableConeRadius lasts, while one
    // from SetDraftConeRadius holds only until the next update.
    mStableCone.mLength = Tweak_DraftingStableConeRadius;
    mDraftCone.mAngle = mStableCone.mAngle = Tweak_DraftingConeAngle;
}

void DraftZone::UpdateCones(ISimable* simable) {
    if (simable == nullptr) return;
    IRigidBody* body = simable->GetRigidBody();
    if (body == nullptr) return;
    UMath::Matrix4 m;
    body->GetMatrix4(m);
    const Vector3& velocity = body->GetLinearVelocity();
    const float speed = ZoneLength(velocity);
    // Below 1 m/s the velocity gives no dependable direction and may be zero, so the body's
    // forward row stands in for it.
    const Vector3 heading = speed < 1.0f ? Vector3{m.v2.x, m.v2.y, m.v2.z} : Scaled(velocity, 1.0f / speed);
    const Vector3 up{m.v1.x, m.v1.y, m.v1.z};

    // The axis swings a fifth of the way to straight behind the car each tick.
    const Vector3& old = mDraftCone.mDirection;
    // old refers to the cone's own direction, so the axis must be complete before mDirection is
    // written below. From +x with heading +z it becomes (0.8, 0, -0.2).
    const Vector3 axis{old.x + (-heading.x - old.x) * 0.2f, old.y + (-heading.y - old.y) * 0.2f,
                       old.z + (-heading.z - old.z) * 0.2f};
    const Vector3 side = ZoneUnit(ZoneCross(up, axis));
    const Vector3 direction = ZoneUnit(axis);
    const Vector3& at = simable->GetPosition();

    mDraftCone.mMinDistance = mDraftOffset;
    mDraftCone.mDirection = direction;
    mDraftCone.mSide = side;
    // The offset uses the axis before normalisation, so the apex moves closer while the cone
    // swings: an axis of (0.8, 0, -0.2) has length 0.82 and puts it 8.2 m away, not 10. A positive
    // offset lies ahead of the car, a negative one behind.
    mDraftCone.mApex = Vector3{at.x - mDraftOffset * axis.x, at.y - mDraftOffset * axis.y, at.z - mDraftOffset * axis.z};
    // The length grows linearly from 1 to 70 m/s: 35.5 m/s gives k = 0.5 and 52.5 m.
    const float k = PhysicsMath::Clamp((speed - 1.0f) / (70.0f - 1.0f), 0.0f, 1.0f);
    mDraftCone.mLength = PhysicsMath::Clamp(Tweak_DraftingConeRadius * (1.0f + k), 35.0f, 70.0f);

    mStableCone.mMinDistance = mStableOffset;
    mStableCone.mDirection = direction;
    mStableCone.mSide = side;
    mStableCone.mApex =
        Vector3{at.x - mStableOffset * axis.x, at.y - mStableOffset * axis.y, at.z - mStableOffset * axis.z};
}

// The gust in progress and its timer are left alone, so a new condition shows at the next draw.
// Calm is the exception: Update zeroes the velocity at once.
void Wind::SetWindCondition(float lowest, float highest, float heading) {
    mLowest = lowest;
    mHighest = highest;
    if (highest < 0.000001f) {
        mDirection = Vector3{0.0f, 0.0f, 0.0f};
        return;
    }
    const float h = heading * 6.28318531f / 360.0f;
    mDirection = Vector3{-std::sin(h), 0.0f, std::cos(h)};
}

// The returned reference is to mVelocity, which later calls overwrite. A caller that needs the old
// value has to copy it.
const Vector3& Wind::Update(float dT, float carRired) {
    if (mHighest < 0.000001f) {
        mVelocity = Vector3{0.0f, 0.0f, 0.0f};
        return mVelocity;
    }
    // The timer starts at 0, so the first call with a positive dT draws a gust straight away.
    mGustTimer -= dT;
    if (mGustTimer < 0.0f) {
        mGustTimer = 2.0f;
        // The simulation's generator: a replay draws the same gusts.
        const float r = static_cast<float>(Sim::GetRandom()->Generate()) / 65536.0f;
        float magnitude = mLowest + r * (mHighest - mLowest);
        // The car's speed counts only at the moment of the draw: 20 m/s halves the gust, 40 and
        // above gives all of it, and a standing car gets none until the next one.
        magnitude *= PhysicsMath::Clamp(carRired / 40.0f, 0.0f, 1.0f);
        mVelocity = Scaled(mDirection, magnitude);
    }
    return mVelocity;
}
