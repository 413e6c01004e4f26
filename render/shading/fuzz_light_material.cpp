// Fuzz target: a light material chunk (0x135200) with arbitrary payload is
// loaded, looked up, blended with the default, rebuilt and unloaded again.
#include "render/shading/light_material.h"

#include "foundation/files/chunk_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool sStarted = (elInit(), true);
    (void)sStarted;
    alignas(16) static u8 sChunk[4096]; // static data lies below 4 GB
    if (size > sizeof sChunk - sizeof(bChunk)) return 0;
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk);
    chunk->mID = LightMaterialData::kChunkLightMaterial;
    chunk->mSize = u32(size);
    std::memcpy(chunk->GetData(), data, size);
    LoaderLightMaterial(chunk);
    if (size >= sizeof(eLightMaterialRecord)) {
        const eLightMaterialRecord* m = reinterpret_cast<const eLightMaterialRecord*>(chunk->GetData());
        eLightMaterialRecord* found = elGetLightMaterial(m->mNameHash, 1);
        static eLightMaterialRecord sOut;
        elInterpolateLightMaterial(&sOut, found, elGetDefaultLightMaterial(), 0.5f);
        eRebuildLightMaterials(false);
    }
    UnloaderLightMaterial(chunk);
    return 0;
}
