// Fuzz target: a light pack container (0x80135000) with arbitrary children is
// loaded, queried at a few points and unloaded again.
#include "render/shading/scene_lights.h"

#include "foundation/files/chunk_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(16) static u8 sChunk[8192]; // static data lies below 4 GB
    if (size > sizeof sChunk - sizeof(bChunk)) return 0;
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk);
    chunk->mID = LightPackData::kChunkLightPack;
    chunk->mSize = u32(size);
    std::memcpy(chunk->GetData(), data, size);
    LoaderLights(chunk);
    eLightQuery query;
    for (float x : {-10.0f, 0.0f, 10.0f}) {
        const bVector3 p(x, x / 2, 1.0f);
        elQueryLightDatabase(&query, &p);
    }
    UnloaderLights(chunk);
    return 0;
}
