// Fuzz target: a sun chunk (0x34202) with arbitrary payload is loaded, its
// records looked up by time of day and by name, and unloaded again.
#include "render/shading/sun_and_sky.h"

#include "foundation/files/chunk_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(16) static u8 sChunk[8192];
    if (size > sizeof sChunk - sizeof(bChunk)) return 0;
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk);
    chunk->mID = SunData::kChunkSun;
    chunk->mSize = u32(size);
    std::memcpy(chunk->GetData(), data, size);
    LoaderSun(chunk);
    for (int timeOfDay = 0; timeOfDay < 2; ++timeOfDay) {
        SunTrackLoader(timeOfDay);
        (void)GetCarShadowLightPosition();
    }
    if (size >= 16) {
        u32 hash;
        std::memcpy(&hash, data + 12, sizeof hash);
        SetCurrentSunInfo(hash);
        (void)GetCarShadowLightPosition();
    }
    UnloaderSun(chunk);
    return 0;
}
