// Builds light material chunks (0x135200) through the runtime's record layout.
#pragma once
#include "render/shading/light_material_format.h"
#include "tools/chunks/chunk_writer.h"

#include <cstdint>
#include <string>

namespace kltools {

struct LightMaterialDesc {
    std::string mName;
    uint32_t mNameHash = 0; // 0: bStringHash of the name
    uint32_t mVersion = LightMaterialData::kVersion;
    float mParameters[LightMaterialData::kNumParameters] = {};
    LightMaterialDesc& Set(uint32_t offset, float v) {
        mParameters[(offset - LightMaterialData::kFirstParameter) / 4] = v;
        return *this;
    }
};

// One chunk, its payload 4-byte aligned from the bundle's start.
void WriteLightMaterial(ChunkWriter& w, const LightMaterialDesc& m);

} // namespace kltools
