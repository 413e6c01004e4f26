// Light flares as the track sections carry them: the flare record (the same
// 48 bytes in the packs, the pool and a car's lights) and the pack container
// (0x80135100) with its header and flare array. Shared by the loader, the
// tools/ writer and the fuzz target.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

namespace LightFlareData {
constexpr u32 kChunkPack = 0x80135100;
constexpr u32 kChunkHeader = 0x135101;
constexpr u32 kChunkFlares = 0x135102;
constexpr u32 kVersion = 3;
constexpr u32 kDataAlignment = 16; // a sub-chunk's data starts at the next 16-byte boundary after its header
constexpr int kNumTypes = 32;
} // namespace LightFlareData

struct eLightFlare {
    u32 mLinks[2];
    u32 mNameHash;
    u32 mColour;              // platform order after the first load; not read by the drawing
    float mPosition[3];       // in the space of the matrix it is drawn with (world space in packs and the pool)
    float mReflectionHeight;  // 999.0: not computed yet; 9999.0: no reflection
    float mDirection[3];      // unit
    s8 mType;                 // 0 to 31
    s8 mFlags;                // 1 facing counts both ways, 2 plain, 4 directional
    u16 mWord46;

    static constexpr float kReflectionUnknown = 999.0f;
    static constexpr float kNoReflection = 9999.0f;
    static constexpr s8 kTwoSided = 1, kDirectional = 4;
};
static_assert(sizeof(eLightFlare) == 48 && offsetof(eLightFlare, mPosition) == 16 && offsetof(eLightFlare, mReflectionHeight) == 28 &&
              offsetof(eLightFlare, mDirection) == 32 && offsetof(eLightFlare, mType) == 44 && offsetof(eLightFlare, mFlags) == 45);

struct eLightFlarePackHeader {
    u32 mLinks[2];        // list links (the loader keeps its own registry)
    u32 mVersion;         // must be 3
    u32 mWord0C;
    u8 mUnread10[32];
    float mBBoxMin[3];
    u32 mPad3C;
    float mBBoxMax[3];
    u32 mPad4C;
    u16 mNumFlares;
    u8 mSwapped;          // 0 in the file, 1 once loaded
    u8 mPad53;
    u32 mSectionNumber;
    Ptr32<eLightFlare> mFlares; // written at load: the pack's flare array, mNumFlares long
    u32 mPad5C;
};
static_assert(sizeof(eLightFlarePackHeader) == 96 && offsetof(eLightFlarePackHeader, mVersion) == 0x08 &&
              offsetof(eLightFlarePackHeader, mBBoxMin) == 0x30 && offsetof(eLightFlarePackHeader, mBBoxMax) == 0x40 &&
              offsetof(eLightFlarePackHeader, mNumFlares) == 0x50 && offsetof(eLightFlarePackHeader, mSwapped) == 0x52 &&
              offsetof(eLightFlarePackHeader, mSectionNumber) == 0x54 && offsetof(eLightFlarePackHeader, mFlares) == 0x58);

// The look of one parameter entry; the attribute collections of the light-flare
// class hold the same fields in their 44-byte layout, in another order.
struct LightFlareParams {
    float mMinSize, mMaxSize;    // half-size at intensity 0 and 1
    float mRed, mGreen, mBlue;   // 0 to 255
    float mAlpha;                // 0 to 255
    float mFacingPower;
    float mCameraOffset;
    float mMinDepthScale, mMaxDepthScale;
    u32 mTexture;                // 0 to 4
};
static_assert(sizeof(LightFlareParams) == 44);

// The attribute layout of a light-flare collection.
struct LightFlareAttribLayout {
    float mColour[4]; // 0 to 1
    float mCameraOffset, mFacingPower, mMinSize, mMinDepthScale, mMaxSize, mMaxDepthScale;
    u32 mTexture;
};
static_assert(sizeof(LightFlareAttribLayout) == 44);

namespace LightFlareData {
constexpr u32 kAttribClass = 0xC7C5806Du;
// The collection of each parameter entry.
constexpr u32 kAttribKeys[kNumTypes] = {
    0x356F692A, 0xA95AB5AD, 0xB60DAC69, 0xD364E8AC, 0x30EA58B4, 0x35CE359C, 0xF51BF17F, 0xDDE4B816,
    0x44C51B58, 0x93007A08, 0x0299E454, 0x47CB2AD7, 0xB740451C, 0x4FF2B81C, 0x85D7B2BA, 0x1A58D63A,
    0x91E89CE5, 0x950BBF97, 0xE61B9443, 0x98E7607C, 0xBF79F943, 0x55EAA808, 0x8D397462, 0x21B44AAE,
    0x0215CA40, 0x2A9BE304, 0x4B810536, 0x4118B9E2, 0x238FB6BF, 0x550B245A, 0x1F6E6550, 0x908A4AD4};
constexpr int kNumTextures = 5;
constexpr u32 kTextureHashes[kNumTextures] = {0x8868656F, 0x88D8E8A2, 0x3394FE62, 0xB959C377, 0x3055B5B9};
constexpr u32 kReflectionTextureHash = 0x3394FE62;
} // namespace LightFlareData
