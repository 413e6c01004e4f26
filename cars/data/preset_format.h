// The front-end preset chunks: preset skins (0x30250, 96-byte records) that
// give a car type a default body paint and one vinyl, and preset cars
// (0x30220, 1,984-byte records) kept for the front end's car database.
#pragma once
#include "cars/skins/vinyl_transform.h"
#include "foundation/base/ptr32.h"

#include <cstddef>

inline constexpr u32 kChunkFEPresetCars = 0x30220;
inline constexpr u32 kChunkFEPresetSkins = 0x30250;

struct CarPaintPartRecordPacked {
    u16 mGroupHash;  // part name hash (16-bit) of the BODY_PAINT_GROUP part
    u16 mSwatchHash; // of the BODY_PAINT_SWATCH part; 0 = no custom paint
    float mSaturation;
    float mValue;
    void EndianSwap();
};
static_assert(sizeof(CarPaintPartRecordPacked) == 12);

struct PresetVinylColour {
    u32 mHue; // part name hash of the VINYL_PAINT hue part, 0 = none
    u8 mSaturation;
    u8 mBrightness;
    u8 mPad[2];
};
static_assert(sizeof(PresetVinylColour) == 8);

struct VinylLayer {
    u32 mVinylHash; // part name hash of the VECTORVINYL part, 0 = none
    VinylSystem::VinylTransformPacked mTransform;
    PresetVinylColour mColours[4];
    void EndianSwap();
};
static_assert(sizeof(VinylLayer) == 44 && offsetof(VinylLayer, mTransform) == 4 && offsetof(VinylLayer, mColours) == 12);

struct PresetSkin {
    Ptr32<PresetSkin> mNext, mPrev; // the loaded list; filled at load
    char mName[32];                 // zero-terminated; keys the car type by its upper-case hash
    CarPaintPartRecordPacked mPaint;
    VinylLayer mVinyl;
};
static_assert(sizeof(PresetSkin) == 96 && offsetof(PresetSkin, mName) == 8 && offsetof(PresetSkin, mPaint) == 0x28 &&
              offsetof(PresetSkin, mVinyl) == 0x34);

// A front-end preset car: only its byte order is known here.
struct FEPresetCarLayout {
    static constexpr size_t kSize = 1984;
    static constexpr size_t kSlotWords = 96, kNumSlotWords = 165;
    static constexpr size_t kLongWords = 72, kNumLongWords = 2;
    static constexpr size_t kWords = 88, kNumWords = 2;
    static constexpr size_t kPaints = 768, kNumPaints = 12;
    static constexpr size_t kVinyls = 1100, kNumVinyls = 20;
    static_assert(kSlotWords + 4 * kNumSlotWords <= kPaints && kPaints + 12 * kNumPaints <= kVinyls &&
                  kVinyls + 44 * kNumVinyls <= kSize);
};
