// SplineMap: a 2D Bezier curve sampled into 64 points for fast y-from-x
// lookups (the renderer's colour curves).
#pragma once
#include "foundation/math/bvector.h"

class SplineMap {
public:
    static constexpr int kNumSamples = 64;

    SplineMap();

    // Resamples when any control point moved by more than 0.01 in a component;
    // returns 1 then, 0 (nothing changed) otherwise. Only x and y of the rows are used.
    int Update(const bMatrix4& m);
    // y at x: clamped to the end samples, linear between. A forward-moving x keeps the cursor.
    float GetMapValue(float x) const;

    const bVector2* GetSamples() const { return mSamples; }
    int GetCursor() const { return mCursor; }

private:
    bMatrix4 mMatrix; // rows 0-3: the control points
    bVector2 mSamples[kNumSamples];
    mutable int mCursor; // the segment the last lookup ended in
};
