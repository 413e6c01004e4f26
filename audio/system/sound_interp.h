// The small interpolators the collision, woosh, wind and controller sounds
// share: a clamped linear run (Slope) and a timed ramp with a few curve
// shapes (cInterpLine), and the woosh level by speed.
#pragma once
#include "audio/mixer/mix_shape.h"
#include "platform/os_types.h"

#include <algorithm>
#include <cmath>

// A linear run from y0 at x0 to y1 at x1, held at the ends.
class Slope {
public:
    Slope(float y0, float y1, float x0, float x1) { Initialize(y0, y1, x0, x1); }
    void Initialize(float y0, float y1, float x0, float x1) {
        mY0 = y0, mY1 = y1, mX0 = x0, mX1 = x1;
        if (std::fabs(x1 - x0) < 1e-6f) mX1 = x1 + 1e-6f;
        mLastInput = 0.0f;
        mValue = y0;
    }
    float GetValue(float x) {
        mLastInput = x;
        Regenerate();
        return mValue;
    }

private:
    void Regenerate() {
        mValue = mY0 + (mY1 - mY0) * std::clamp((mLastInput - mX0) / (mX1 - mX0), 0.0f, 1.0f);
        mDirty = 0;
    }
    float mY0 = 0.0f, mY1 = 0.0f, mX0 = 0.0f, mX1 = 0.0f;
    float mLastInput = 0.0f;
    float mValue = 0.0f;
    u8 mDirty = 0;
};

// A value that runs from start to end over a time, in one of a few shapes.
enum eCURVETYPE : int { eCURVE_LINEAR = 0, eCURVE_SQUARE = 1, eCURVE_INV_SQUARE = 2, eCURVE_MIX_SHAPE = 5 };
class cInterpLine {
public:
    // durationMs of 0 or less runs over 0.01 s.
    void Initialize(float start, float end, float durationMs, eCURVETYPE type) {
        mDuration = durationMs > 0.0f ? durationMs / 1000.0f : 0.01f;
        mElapsed = 0.0f;
        mStart = start;
        mEnd = end;
        mValue = start;
        mType = type;
        mDone = false;
    }
    void Update(float dt) {
        if (mDone) return;
        mElapsed += dt;
        if (mElapsed > mDuration) {
            mValue = mEnd;
            mDone = true;
            return;
        }
        const float t = mElapsed / mDuration;
        float f = t;
        if (mType == eCURVE_SQUARE) f = t * t;
        else if (mType == eCURVE_INV_SQUARE) f = 1.0f - (t - 1.0f) * (t - 1.0f);
        else if (mType == eCURVE_MIX_SHAPE)
            f = float(ZqfMixShape::GetCurveOutput(eMIX_COS_SQ_RISE, std::clamp(int(32767.0f * t), 0, 32767), false)) / 32767.0f;
        mValue = mStart + (mEnd - mStart) * f;
    }
    float GetValue() const { return mValue; }
    bool IsFinished() const { return mDone; }

private:
    float mStart = 0.0f, mEnd = 0.0f, mDuration = 0.01f, mElapsed = 0.0f, mValue = 0.0f;
    eCURVETYPE mType = eCURVE_LINEAR;
    bool mDone = true;
};

// Woosh volume (0..1) by speed (m/s): 0 at 18 m/s, full at 45 m/s; the tunnels'
// mouths, the drive-by and the pre-collision wooshes share it.
inline Slope g_WooshVol_vs_Vel(0.0f, 1.0f, 18.0f, 45.0f);

// Rate limiters: current moved toward target by at most step (up and down
// steps of their own in the second form).
template <class T>
T smooth(T current, T target, T step) {
    if (target > current + step) return current + step;
    if (target < current - step) return current - step;
    return target;
}
template <class T>
T smooth(T current, T target, T up, T down) {
    if (target > current + up) return current + up;
    if (target < current - down) return current - down;
    return target;
}

