// Fuzz target: a surface-effect trigger chunk from arbitrary bytes. The first
// byte places the payload that far past a 16-byte boundary (its low four
// bits), the rest is the payload; it is loaded, its records read, loaded again
// as a moved chunk and unloaded.
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_walk.h"
#include "world/track/surface_effect_triggers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(16) static unsigned char sBuffer[32 + 65536];
    if (size < 1 || size - 1 > sizeof sBuffer - 32) return 0;
    const size_t payloadAt = 16 + (data[0] & 15u);
    const uint32_t id = SurfaceEffectTriggerData::kChunkSurfaceEffectTriggers, length = uint32_t(size - 1);
    unsigned char* header = sBuffer + payloadAt - sizeof(bChunk);
    std::memcpy(header, &id, 4);
    std::memcpy(header + 4, &length, 4);
    std::memcpy(sBuffer + payloadAt, data + 1, size - 1);
    bChunk* chunk = reinterpret_cast<bChunk*>(header);
    LoaderSurfaceEffectTriggers(chunk);
    float sum = 0.0f;
    for (unsigned i = 0; i < gNumSETriggers; ++i) {
        const SurfaceEffectTrigger& t = gSETriggerTable[i];
        sum += float(t.mKey & 1u) + t.mMatrix.v3.x + t.mExtent.z;
    }
    ChunkMovementOffset = 16;
    UnloaderSurfaceEffectTriggers(chunk);
    LoaderSurfaceEffectTriggers(chunk);
    ChunkMovementOffset = 0;
    UnloaderSurfaceEffectTriggers(chunk);
    volatile float sink = sum; // keeps the reads
    (void)sink;
    return 0;
}
