// The track's sun chunk (0x34202): 272-byte sun records from the next 16-byte
// boundary after the chunk header, each with six 36-byte sun layers. Shared by
// the loader, the tools/ writer and the fuzz target.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

namespace SunData {
constexpr u32 kChunkSun = 0x34202;
constexpr u32 kDataAlignment = 16;
constexpr u32 kKindUsed = 2; // records of other kinds are never current
} // namespace SunData

struct SunLayer {
    u32 mKind;        // 0: the sweep uses at least the layer's size as margin
    u32 mTexture;
    float mIntensity;
    float mSize;      // pixels
    float mOffsetX, mOffsetY; // pixels
    u8 mColour[4];    // red, green, blue, unused
    u32 mStartAngle;  // low 16 bits, 65,536 per turn
    float mSweep;     // turns across the width of the screen
};
static_assert(sizeof(SunLayer) == 36 && offsetof(SunLayer, mColour) == 0x18 && offsetof(SunLayer, mSweep) == 0x20);

struct SunInfo {
    u32 mKind;
    u32 mNameHash; // bStringHash
    u8 mUnread08[24];
    float mSunPosition[3];    // not read by the drawing
    float mLightPosition[3];  // the car shadows' light
    SunLayer mLayers[6];      // not drawn from the records
};
static_assert(sizeof(SunInfo) == 272 && offsetof(SunInfo, mSunPosition) == 0x20 &&
              offsetof(SunInfo, mLightPosition) == 0x2C && offsetof(SunInfo, mLayers) == 0x38);
