// The vinyl and decal layers of a car as built: the stored layer records,
// the garage's editing state, and the colours and rasterization layers that
// skin composition is handed.
#pragma once
#include "cars/data/car_part_db.h"
#include "cars/skins/vinyl_format.h"
#include "cars/skins/vinyl_transform.h"

namespace VinylSystem {

// A colour id holds red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
ColorPlat GetColorFromID(int id);

} // namespace VinylSystem

// Layer records are compared and checksummed as stored bytes: they are
// cleared whole before use, so no stale byte takes part.
struct VinylColorPartInfo {
    DBCarPart mHue;
    u8 mSaturation;
    u8 mBrightness;
    u8 mPad[2];
};
static_assert(sizeof(VinylColorPartInfo) == 20);

struct VinylLayerPartInfo {
    DBCarPart mPart;
    VinylColorPartInfo mColours[4];
    VinylSystem::VinylTransformPacked mTransform;
};
static_assert(sizeof(VinylLayerPartInfo) == 104);

struct DecalLayerPartInfo {
    DBCarPart mPart;
    VinylSystem::VinylTransformPacked mTransform;
    VinylColorPartInfo mColour;
};
static_assert(sizeof(DecalLayerPartInfo) == 44);

struct RasterizationLayer {
    u32 mPartNameHash = 0;
    u8 mMirror = 0;
    VinylSystem::VinylTransform mTransform;
    VinylSystem::Quad mQuad;
    u8 mWholeSkin = 0;
    VinylSystem::ColorPlat mSourceColours[4];
    VinylSystem::ColorPlat mTargetColours[4];
    int mNumColours = 0;
    VinylSystem::ColorPlat mContrastColour;
    const char* mName = nullptr;
};

// The layer side of a ride: plain bytes, copied as they stand.
struct RideLayerState {
    static constexpr int kMaxLayers = 20;
    static constexpr int kMaxColours = 4;
    VinylLayerPartInfo mVinyls[kMaxLayers];
    DecalLayerPartInfo mDecals[kMaxLayers];
    u16 mNumVinyls;
    u16 mNumDecals;
    u32 mVinylMirror; // bit i: vinyl layer i
    u64 mDecalMirror; // bit i: decal layer i
    u8 mVinylOpen;
    u8 mDecalOpen;
    u16 mOpenVinyl;
    u16 mOpenDecal;
    u16 mLayerSerial;

    void Clear();
};

// The paint colour a hue part gives at a saturation and brightness (0..255):
// opaque, black without colour attributes.
VinylSystem::ColorPlat BuildColor(const DBCarPart* hue, unsigned char saturation, unsigned char brightness);
// The contrasting colour a layer is previewed in (alpha kept).
u32 GetOppositeColor(VinylSystem::ColorPlat c);
