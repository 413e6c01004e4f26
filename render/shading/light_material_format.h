// The light material chunk (0x135200): one 284-byte material used in place,
// its fifty shading parameters by byte offset. Shared by the loader and the
// tools/ writer.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

namespace LightMaterialData {
constexpr u32 kChunkLightMaterial = 0x135200;
constexpr u32 kChunkLightPack = 0x80135000; // scene lights' container: handled by the same loader
constexpr u32 kVersion = 3;
constexpr u32 kDefaultHash = 0x2C420D64;     // "DEFAULT"
constexpr u32 kCarbonFibreHash = 0x721AFDDC;
constexpr int kNumParameters = 50;
constexpr u32 kFirstParameter = 0x54;
} // namespace LightMaterialData

struct eLightMaterialPlatInfo;

struct eLightMaterialRecord {
    Ptr32<eLightMaterialPlatInfo> mPlatInfo; // 0 in the file
    u32 mLinks[2];                           // not used on this host: the list keeps its own slots
    u32 mNameHash;
    u32 mVersion;
    char mName[64];
    float mParameters[LightMaterialData::kNumParameters];

    // The parameter at a byte offset of the record (0x54..0x118).
    float& P(u32 offset) { return mParameters[(offset - LightMaterialData::kFirstParameter) / 4]; }
    float P(u32 offset) const { return mParameters[(offset - LightMaterialData::kFirstParameter) / 4]; }
};
static_assert(sizeof(eLightMaterialRecord) == 284 && offsetof(eLightMaterialRecord, mNameHash) == 0x0C &&
              offsetof(eLightMaterialRecord, mName) == 0x14 && offsetof(eLightMaterialRecord, mParameters) == 0x54);
