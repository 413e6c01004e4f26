// Fuzz target: a light-flare pack container (0x80135100) with arbitrary
// children is loaded, its flares walked and unloaded again.
#include "render/shading/light_flare.h"

#include "foundation/files/chunk_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(16) static u8 sChunk[8192]; // static data lies below 4 GB
    if (size > sizeof sChunk - sizeof(bChunk)) return 0;
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk);
    chunk->mID = LightFlareData::kChunkPack;
    chunk->mSize = u32(size);
    std::memcpy(chunk->GetData(), data, size);
    LoaderLightFlares(chunk);
    volatile float sum = 0.0f;
    for (int p = 0; p < GetNumLightFlarePacks(); ++p) {
        const eLightFlarePackHeader* h = GetLightFlarePack(p);
        const eLightFlare* f = h->mFlares.Get();
        for (u32 i = 0; f && i < h->mNumFlares; ++i) {
            int entries[2];
            sum = sum + f[i].mPosition[0] + float(GetLightFlareParameterEntries(f[i].mType, entries));
        }
    }
    UnloaderLightFlares(chunk);
    return 0;
}
