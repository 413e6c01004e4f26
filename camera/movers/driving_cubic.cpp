// The Hermite blend of the driving camera's values.
#include "camera/movers/driving_cubic.h"

void DC::Cubic1D::Update(float dt) {
    if (mState == kIdle) return;
    if (mState == kReplan) {
        mT = 0.0f;
        if (!mContinuous) mState = kRunning;
        // Hermite over t in 0..1 from (value, slope) to (desired, desired slope).
        const float p0 = mValue, p1 = mDesired, m0 = mSlope, m1 = mDesiredSlope;
        mA = m0 + m1 - 2.0f * (p1 - p0);
        mB = 3.0f * (p1 - p0) - m1 - 2.0f * m0;
        mC = m0;
        mD = p0;
    }
    mT = mDuration > 0.001f ? mT + dt / mDuration : 1.0f;
    if (mT >= 1.0f) {
        Snap();
        return;
    }
    mValue = ((mA * mT + mB) * mT + mC) * mT + mD;
    mSlope = (3.0f * mA * mT + 2.0f * mB) * mT + mC;
}
