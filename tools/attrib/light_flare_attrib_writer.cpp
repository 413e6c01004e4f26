/*
 * Builds the light-flare class from a table of looks with colours on a 0 to 255 scale. The adding
 * function walks every type index, asks the layout function for that entry's values and copies the
 * finished struct whole into the collection. The key array and the table are read by the same
 * index, so their orders have to agree.
 */
#include "tools/attrib/light_flare_attrib_writer.h"

#include <cstring>

namespace kltools {

namespace {
// min size, max size, red, green, blue, alpha (0..255), facing power, camera offset, min and max depth scale, texture
struct Entry {
    // The table rows fill these fields by position, so moving a field means reordering every row.
    float mMin, mMax, mR, mG, mB, mA, mFacing, mOffset, mMinDepth, mMaxDepth;
    uint32_t mTexture;
};
constexpr Entry kEntries[LightFlareData::kNumTypes] = {
    {0, 64, 100, 120, 170, 80, 1.45f, 0.8f, 0.01f, 0.048f, 0}, {28, 28, 100, 120, 140, 20, 3, 0.8f, 0.01f, 0.015f, 1},
    {20, 30, 128, 25, 25, 120, 0.45f, 0.2f, 0.01f, 0.03f, 2},  {20, 30, 128, 25, 25, 120, 0.45f, 0.2f, 0.01f, 0.03f, 2},
    {20, 20, 255, 255, 255, 128, 1.2f, 0.2f, 0.005f, 0.01f, 2}, {20, 20, 128, 128, 128, 128, 1, 0.2f, 0.005f, 0.01f, 2},
    {40, 50, 128, 0, 0, 150, 1, 1, 0.01f, 0.02f, 0},           {40, 50, 0, 0, 128, 150, 1, 1, 0.01f, 0.02f, 0},
    {30, 40, 128, 128, 128, 128, 1, 1, 0.01f, 0.02f, 0},       {40, 50, 128, 0, 0, 150, 1, 1, 0.01f, 0.02f, 0},
    {40, 50, 0, 0, 128, 150, 1, 1, 0.01f, 0.02f, 0},           {34, 44, 140, 120, 90, 140, 1, 1, 0.01f, 0.02f, 0},
    {30, 30, 110, 100, 75, 110, 1, 4, 0.001f, 0.1f, 2},        {1, 4, 100, 120, 140, 16, 1, 0, 0, 0.1f, 1},
    {10, 10, 110, 75, 0, 150, 1, 2.7f, 0.001f, 0.1f, 2},       {10, 10, 110, 0, 0, 150, 1, 4, 0.001f, 0.1f, 2},
    {10, 10, 0, 0, 120, 150, 1, 4, 0.001f, 0.1f, 2},           {30, 30, 110, 75, 0, 150, 1, 4, 0.001f, 0.1f, 2},
    {30, 30, 110, 10, 0, 150, 1, 4, 0.001f, 0.1f, 2},          {1, 10, 0, 100.5f, 20, 70, 1, 1, 0.07f, 0.07f, 2},
    {1, 10, 105, 26.5f, 0, 70, 1, 1, 0.07f, 0.07f, 2},         {1, 20, 255, 255, 255, 255, 1, 5, 0.8f, 1, 1},
};
} // namespace

// Only the upper end is redirected, so entry must not be negative. Entry 25, for instance, reads
// row 12: size 30 and red 110 / 255, about 0.43.
LightFlareAttribLayout SampleLightFlareLayout(int entry) {
    // Entries 22 to 31 look like entry 12 (the street lamps).
    const Entry& e = kEntries[entry >= 22 ? 12 : entry];
    LightFlareAttribLayout l;
    // The struct is later copied byte for byte, so clearing it first keeps unassigned bytes at
    // zero and the output repeatable.
    std::memset(&l, 0, sizeof l);
    l.mColour[0] = e.mR / 255.0f, l.mColour[1] = e.mG / 255.0f, l.mColour[2] = e.mB / 255.0f, l.mColour[3] = e.mA / 255.0f;
    l.mCameraOffset = e.mOffset;
    l.mFacingPower = e.mFacing;
    l.mMinSize = e.mMin;
    l.mMinDepthScale = e.mMinDepth;
    l.mMaxSize = e.mMax;
    l.mMaxDepthScale = e.mMaxDepth;
    l.mTexture = e.mTexture;
    return l;
}

void AddSampleLightFlares(VaultWriter& v) {
    AttribClassSpec flares;
    flares.mKey = LightFlareData::kAttribClass;
    flares.mLayoutSize = sizeof(LightFlareAttribLayout);
    v.AddClass(flares);
    for (int i = 0; i < LightFlareData::kNumTypes; ++i) {
        AttribCollectionSpec c;
        c.mKey = LightFlareData::kAttribKeys[i];
        c.mClass = flares.mKey;
        const LightFlareAttribLayout l = SampleLightFlareLayout(i);
        // The vector needs its full size before the copy, since memcpy does not grow it.
        c.mLayout.resize(sizeof l);
        std::memcpy(c.mLayout.data(), &l, sizeof l);
        v.AddCollection(c);
    }
}

} // namespace kltools
