// The front-end data of a car part as the disc holds it: one 56-byte element
// per variant in the array of the collection a part's record references.
// Shared by the garage and the disc writer.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"
#include "save/cardb/car_price_format.h"

#include <cstddef>

// One element of a part's front-end data array (56 bytes as it lies on the disc).
struct FEPartData {
    u32 mNameHash;
    u32 mCarbonNameHash;
    s32 mPrice;
    u8 mTier;
    u8 mOfferedMode1;
    u8 mOfferedMode2;
    u8 mOfferedMode0;
    u8 mOfferedMode3;
    u8 mPad[3];
    u32 mBrandNameHash;
    u32 mLogoHash;
    u8 mNumCameraKeys[3];
    u8 mPad2;
    Ptr32<const u32> mCameraKeys[3]; // into the loaded data
    u32 mDetailHash;
    u32 mPartDetails;
    u32 mUnused;
};
// The car value commands read the price and tier of the same elements.
static_assert(sizeof(FEPartData) == DALVehicleCommands::kFEPartDataEntrySize &&
              offsetof(FEPartData, mPrice) == DALVehicleCommands::kFEPartDataPriceAt &&
              offsetof(FEPartData, mTier) == DALVehicleCommands::kFEPartDataTierAt);
static_assert(sizeof(FEPartData) == 56 && offsetof(FEPartData, mTier) == 12 &&
              offsetof(FEPartData, mBrandNameHash) == 20 && offsetof(FEPartData, mCameraKeys) == 32 &&
              offsetof(FEPartData, mDetailHash) == 44);

namespace GarageKeys {
// The front-end data array of a part's data collection, and its element type.
inline constexpr u32 kFEPartDataArray = 0x3EF64943u;
inline constexpr const char* kFEPartDataTypeName = DALVehicleCommands::kFEPartDataEntryTypeName;
// The geometry reference of a variant, and the class of streamed geometry.
inline constexpr u32 kGeometryRef = 0x91DA5086u;
inline constexpr u32 kStreamedGeometryClass = 0x5726A0B8u;
// The wind-tunnel reference of a sculptable part's record: a part that has
// one shows the sculpt screen's wind-tunnel panel.
inline constexpr u32 kWindTunnelRef = 0x623426DFu;
// Text hashes.
inline constexpr u32 kNoText = 0x881F8EFAu;
inline constexpr u32 kUnnamedPart = 0x6F1C7FA4u;
inline constexpr u32 kPartAction = 0xCF2CF131u;
inline constexpr int kNoSlot = 165;
inline constexpr int kNumPaintableSlots = 19;
} // namespace GarageKeys

