/*
 * Turns a light material description into one zero-filled, fixed-size record and writes it as a
 * single chunk.
 */
#include "tools/render/light_material_writer.h"

#include "foundation/base/name_hash.h"

#include <cstring>

namespace kltools {

void WriteLightMaterial(ChunkWriter& w, const LightMaterialDesc& m) {
    eLightMaterialRecord r;
    std::memset(&r, 0, sizeof(r));
    r.mNameHash = m.mNameHash ? m.mNameHash : bStringHash(m.mName.c_str());
    r.mVersion = m.mVersion;
    // The zeroed last byte keeps the name terminated; a longer name is cut, while the hash covers
    // all of it.
    std::strncpy(r.mName, m.mName.c_str(), sizeof(r.mName) - 1);
    std::memcpy(r.mParameters, m.mParameters, sizeof(r.mParameters));
    w.AlignNextPayload(4);
    w.Chunk(LightMaterialData::kChunkLightMaterial, &r, sizeof(r));
}

} // namespace kltools
