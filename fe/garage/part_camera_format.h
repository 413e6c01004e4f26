// The part cameras of the customisation lists as the disc holds them: the
// array "part_camera" of the frontend collection "customization", one
// 16-byte element per car slot name, each naming the fecameras collection
// that frames that slot; and the same collection's vinyl figures (the price
// of a layer, the placement screen's hold time and camera angle limits, the
// cameras of the vinyl regions). Shared by the garage and the disc writer.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

struct PartCameraEntry {
    Ptr32<const char> mSlotName; // a car slot's name, or "WHEEL_ALL"; into the loaded data
    u32 mCameraClass;            // the fecameras class
    u32 mCameraKey;              // the fecameras collection
    u32 mSpare;
};
static_assert(sizeof(PartCameraEntry) == 16 && offsetof(PartCameraEntry, mCameraKey) == 8);

namespace PartCameraKeys {
inline constexpr u32 kFrontEndClass = stringhash32("frontend");
inline constexpr u32 kCustomization = stringhash32("customization");
inline constexpr u32 kPartCamera = stringhash32("part_camera");
inline constexpr const char* kAllWheels = "WHEEL_ALL";
// The paint screen's cameras, elements of the same shape; the all-spokes area's name.
inline constexpr u32 kPaintCamera = stringhash32("paint_camera");
inline constexpr const char* kAllSpokesPaint = "WHEEL_SPOKE_ALL_PAINT_SWATCH";
inline constexpr const char* kEntryTypeName = "FEPartCamera"; // the engine's 16-byte type
} // namespace PartCameraKeys

// One element of "vinylRegionData" (and of the full-body camera's array): a
// region's name hash and the fecameras collection that frames it.
struct VinylRegionCameraEntry {
    u32 mRegionNameHash;
    u32 mCameraClass;
    u32 mCameraKey;
    u32 mSpare;
};
static_assert(sizeof(VinylRegionCameraEntry) == 16 && offsetof(VinylRegionCameraEntry, mCameraKey) == 8);

namespace VinylCustomizationKeys {
inline constexpr u32 kLayerPrice = 0xA01FD81Au; // int; prices one layer
inline constexpr u32 kHoldTime = 0x5139BE4Cu;   // float, seconds
inline constexpr u32 kAngleKeys[4] = {0x4F7722A5u, 0x43F98C6Au, 0xB52F7055u, 0x2A333E0Du}; // floats, degrees
inline constexpr u32 kRegionCameras = stringhash32("vinylRegionData");
inline constexpr u32 kFullBodyCamera = 0xEE717EF4u;
inline constexpr const char* kIntTypeName = "int";
inline constexpr const char* kRegionEntryTypeName = "FEVinylRegionCamera"; // the 16-byte element
} // namespace VinylCustomizationKeys
