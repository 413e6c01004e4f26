// The light pack container (0x80135000) a track section carries its scene
// lights in: a header, a bounding-volume tree over the lights and the light
// array. Shared by the loader, the tools/ writer and the fuzz target.
#pragma once
#include "foundation/base/ptr32.h"
#include "foundation/math/aabb_tree.h"
#include "render/shading/dynamic_light.h"
#include "render/shading/light_material_format.h"

#include <cstddef>
#include <cstdint>

namespace LightPackData {
constexpr u32 kChunkLightPack = LightMaterialData::kChunkLightPack; // the light materials' loader hands it on
constexpr u32 kChunkHeader = 0x135001;
constexpr u32 kChunkTree = 0x135002;
constexpr u32 kChunkLights = 0x135003;
constexpr s16 kVersion = 4;
// A sub-chunk's data starts at the next 16-byte boundary after its 8-byte
// chunk header; the bytes between are padding.
constexpr u32 kDataAlignment = 16;
} // namespace LightPackData

struct eLightPackHeader {
    u32 mLinks[2];        // list links, written at load (unused on this host: the registry keeps its own)
    s16 mVersion;         // must be 4
    u8 mSwapped;          // 0 in the file, 1 once byte-swapped
    u8 mPad;
    u32 mSectionNumber;
    Ptr32<vAABBTree> mTree; // written at load
    u32 mReserved14;
    Ptr32<eLight> mLights;  // written at load
    u32 mNumLights;
};
static_assert(sizeof(eLightPackHeader) == 32 && offsetof(eLightPackHeader, mVersion) == 0x08 &&
              offsetof(eLightPackHeader, mSwapped) == 0x0A && offsetof(eLightPackHeader, mSectionNumber) == 0x0C &&
              offsetof(eLightPackHeader, mTree) == 0x10 && offsetof(eLightPackHeader, mLights) == 0x18 &&
              offsetof(eLightPackHeader, mNumLights) == 0x1C);
