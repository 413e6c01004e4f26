// Rating one collision into the car's overall damage.
#include "physics/damage/overall_damage.h"
#include "physics/physics_math.h"

#include <cmath>

namespace {

// Magnitude of v, limited to 1, so a direction can reduce a weight but not enlarge it.
float Capped(float v) {
    const float a = std::fabs(v);
    return a < 1.0f ? a : 1.0f;
}

} // namespace

OverallDamage::Result OverallDamage::OnHit(const Hit& hit, const Weights& weights, float minimumSpeed) {
    Result result;
    // Tested before the ground check, so a car lying on its roof is wrecked by a mere ground
    // contact.
    if (hit.mUpY < 0.0f) {
        // Upside down, whatever touched: wrecked.
        mValue = kWrecked;
        result.mSend = true;
        result.mRolled = true;
        return result;
    }
    if (hit.mGround) return result;
    const float square = PhysicsMath::Dot(hit.mClosingVelocity, hit.mClosingVelocity);
    float speed = square > 0.00000000005f ? std::sqrt(square) : 0.0f;
    if (hit.mOwnMass > 0.0f && hit.mOtherMass > 0.0f) {
        const float ratio = hit.mOtherMass / hit.mOwnMass;
        if (ratio < 1.0f) speed *= ratio; // a lighter object does proportionally less
    }
    if (!(speed > minimumSpeed)) return result;
    // Full-scale speed becomes 3.0 here and is divided by kWrecked again below, so a full-scale
    // hit with a total weight of 1 rates 1.0.
    speed *= kWrecked / kFullScaleSpeed;

    Weights w = weights;
    float s = 0.0f, g = 0.0f;
    if (hit.mVehicle) {
        s = PhysicsMath::Dot(hit.mRight, hit.mNormal);
        g = PhysicsMath::Dot(hit.mForward, hit.mNormal);
        w.mSide *= Capped(s);
        // A normal against the forward axis means a frontal hit: the rear weight drops out, and
        // the other way round.
        if (g < 0.0f) {
            w.mFront *= Capped(g);
            w.mRear = 0.0f;
        } else {
            w.mRear *= Capped(g);
            w.mFront = 0.0f;
        }
    }
    const float value = (w.mSide + w.mFront + w.mRear) * speed / kWrecked;
    // Only a lower rating is dropped; an equal one is still announced and adds a part.
    if (value < mValue) return result;
    mValue = value;
    if (mPartCount < kMaxParts) mParts[mPartCount++] = kPartState;
    result.mSend = true;
    result.mSides = (s < 0.0f ? kRight : kLeft) | (g < 0.0f ? kFront : kRear);
    return result;
}
