// Fuzz target: a texture pack chunk (0xB3300000) with arbitrary payload is
// loaded, its textures looked up and the chunk unloaded again.
#include "render/assets/texture_pack.h"

#include "foundation/base/name_hash.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(128) static u8 sChunk[1 << 16]; // static data lies below 4 GB
    if (size > sizeof sChunk - sizeof(bChunk)) return 0;
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk);
    chunk->mID = TexturePackData::kChunkPack;
    chunk->mSize = u32(size);
    std::memcpy(chunk->GetData(), data, size);
    LoaderTexturePack(chunk);
    for (const char* name : {"ROAD", "KERB", "GRASS", "WHITE"}) {
        if (TextureInfo* t = GetTextureInfo(bStringHash(name), true, false))
            if (t->mImageData) {
                volatile u8 sink = 0;
                for (u32 i = 0; i < t->mImageSize; ++i) sink = sink + t->mImageData.Get()[i];
            }
    }
    UnloaderTexturePack(chunk);
    return 0;
}
