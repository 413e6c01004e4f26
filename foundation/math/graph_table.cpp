// Graph and table lookups.
#include "foundation/math/graph_table.h"

#include "foundation/math/bmath.h"

float Graph::GetValue(float x) const {
    // Without a point there is nothing to read: 0 rather than the slot before the array.
    if (mNumPoints <= 0 || !mPoints) return 0.0f;
    const bVector2* p = mPoints;
    if (mNumPoints == 1) return p[0].y;
    if (x <= p[0].x) return p[0].y;
    const int last = mNumPoints - 1;
    if (x >= p[last].x) return p[last].y;
    for (int i = 0; i < last; ++i) {
        if (x >= p[i].x && x < p[i + 1].x) {
            const float width = p[i + 1].x - p[i].x;
            if (width < 1.0e-6f) return (p[i].y + p[i + 1].y) * 0.5f;
            return p[i].y + (x - p[i].x) * (p[i + 1].y - p[i].y) / width;
        }
    }
    return p[last].y; // x is NaN or the points are not ascending
}

float Table::GetValue(float x) const {
    // No entries would read before the array, equal ends give no finite index
    // multiplier: both give 0.
    if (mNumEntries <= 0 || !mTable || mMinArg == mMaxArg) return 0.0f;
    const float u = (x - mMinArg) * mIndexMultiplier;
    const int i = bFloatToIntTrunc(u);
    if (i < 0 || u < 0.0f) return mTable[0];
    if (i >= mNumEntries - 1) return mTable[mNumEntries - 1];
    const float f = u - bFloor(u);
    return (1.0f - f) * mTable[i] + f * mTable[i + 1];
}
