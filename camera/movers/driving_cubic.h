// The driving camera's smoothing: a value blended towards a desired value
// (and slope) along a cubic Hermite curve over a duration, one float or three.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

namespace DC {

class Cubic1D {
public:
    enum : s16 { kIdle = 0, kRunning = 1, kReplan = 2 };

    // continuous: re-plan from the current value on every update.
    Cubic1D(s16 continuous, float duration) : mDuration(duration), mContinuous(continuous) {}

    // Each setter re-plans when the value differs from the stored one.
    void SetVal(float v) { Set(mValue, v); }
    void SetdVal(float v) { Set(mSlope, v); }
    void SetValDesired(float v) { Set(mDesired, v); }
    void SetdValDesired(float v) { Set(mDesiredSlope, v); }
    void SetDuration(float seconds) { mDuration = seconds; }
    // Jumps to the desired value and slope.
    void Snap() {
        mValue = mDesired;
        mSlope = mDesiredSlope;
        mState = kIdle;
    }
    void Update(float dt);

    float GetVal() const { return mValue; }
    float GetdVal() const { return mSlope; }
    float GetValDesired() const { return mDesired; }
    float GetDuration() const { return mDuration; }
    float GetTime() const { return mT; }
    s16 GetState() const { return mState; }

private:
    void Set(float& field, float v) {
        if (field == v) return;
        field = v;
        mState = kReplan;
    }

    float mValue = 0.0f;
    float mSlope = 0.0f; // per unit of the blend's time (0..1)
    float mDesired = 0.0f;
    float mDesiredSlope = 0.0f;
    float mA = 0.0f, mB = 0.0f, mC = 0.0f, mD = 0.0f;
    float mT = 0.0f;        // 0..1 along the blend
    float mDuration = 0.0f; // seconds; at most 0.001 snaps on the next update
    s16 mState = kIdle;
    s16 mContinuous = 0;
};

class Cubic3D {
public:
    Cubic3D(s16 continuous, float duration) : mX(continuous, duration), mY(continuous, duration), mZ(continuous, duration) {}

    void SetVal(const bVector3& v) { mX.SetVal(v.x), mY.SetVal(v.y), mZ.SetVal(v.z); }
    void SetdVal(const bVector3& v) { mX.SetdVal(v.x), mY.SetdVal(v.y), mZ.SetdVal(v.z); }
    void SetValDesired(const bVector3& v) { mX.SetValDesired(v.x), mY.SetValDesired(v.y), mZ.SetValDesired(v.z); }
    void SetValDesired(float x, float y, float z) { SetValDesired(bVector3(x, y, z)); }
    void SetdValDesired(const bVector3& v) { mX.SetdValDesired(v.x), mY.SetdValDesired(v.y), mZ.SetdValDesired(v.z); }
    void SetDuration(float seconds) { mX.SetDuration(seconds), mY.SetDuration(seconds), mZ.SetDuration(seconds); }
    void Snap() { mX.Snap(), mY.Snap(), mZ.Snap(); }
    void Update(float dt) { mX.Update(dt), mY.Update(dt), mZ.Update(dt); }

    bVector3 GetVal() const { return bVector3(mX.GetVal(), mY.GetVal(), mZ.GetVal()); }
    bVector3 GetdVal() const { return bVector3(mX.GetdVal(), mY.GetdVal(), mZ.GetdVal()); }
    bVector3 GetValDesired() const { return bVector3(mX.GetValDesired(), mY.GetValDesired(), mZ.GetValDesired()); }
    const Cubic1D& X() const { return mX; }

private:
    Cubic1D mX, mY, mZ;
};

} // namespace DC
