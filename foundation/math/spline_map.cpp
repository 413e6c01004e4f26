// Sampling and lookup of 2D Bezier curve maps.
#include "foundation/math/spline_map.h"

// Samples a four-point Bezier curve and answers y-for-x queries from the samples. Update refills
// the table when the control points move. GetMapValue interpolates inside one segment and
// remembers it in the cursor.
SplineMap::SplineMap() : mCursor(0) {
    mMatrix.v0 = mMatrix.v1 = mMatrix.v2 = mMatrix.v3 = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    for (bVector2& s : mSamples) s = bVector2(0.0f, 0.0f);
}

int SplineMap::Update(const bMatrix4& m) {
    // Compares with the matrix last sampled, so small moves add up until one exceeds the
    // tolerance.
    if (bEqual(&m.v0, &mMatrix.v0, 0.01f) && bEqual(&m.v1, &mMatrix.v1, 0.01f) && bEqual(&m.v2, &mMatrix.v2, 0.01f) &&
        bEqual(&m.v3, &mMatrix.v3, 0.01f)) {
        return 0;
    }
    mMatrix = m;
    mCursor = 0;
    for (int i = 0; i < kNumSamples; ++i) {
        const float t = static_cast<float>(i) / 63.0f;
        const float u = 1.0f - t;
        // Bernstein weights: t = 0 gives (1, 0, 0, 0), t = 1 gives (0, 0, 0, 1).
        const bVector4 w(u * u * u, 3.0f * t * u * u, 3.0f * t * t * u, t * t * t);
        bVector4 p;
        bMulMatrix(&p, &mMatrix, &w);
        mSamples[i] = bVector2(p.x, p.y);
    }
    return 1;
}

float SplineMap::GetMapValue(float x) const {
    if (x < mSamples[0].x) return mSamples[0].y;
    if (x > mSamples[kNumSamples - 1].x) return mSamples[kNumSamples - 1].y;
    // The scan only runs forward, so an earlier x must restart it.
    if (x < mSamples[mCursor].x) mCursor = 0;
    for (int i = mCursor; i < kNumSamples - 1; ++i) {
        const bVector2& a = mSamples[i];
        const bVector2& b = mSamples[i + 1];
        if (x >= a.x && x <= b.x) {
            mCursor = i;
            const float width = b.x - a.x;
            // A segment without width (control points on one x) has no slope: its start, not 0/0.
            if (width == 0.0f) return a.y;
            return a.y + (x - a.x) * (b.y - a.y) / width;
        }
    }
    // A NaN x fails every comparison above and ends here.
    return 0.0f;
}
