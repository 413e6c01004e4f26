// Fuzz target: an emitter library chunk (0x3BC00) with arbitrary payload is
// loaded, its triggers tested and the frame run, then unloaded again.
#include "render/effects/emitter_system.h"

#include "foundation/files/chunk_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool sStarted = (EmitterSystem::Init(), true);
    (void)sStarted;
    // Static data lies below 4 GB; the payload starts at a 16-byte boundary as the writer places it.
    alignas(16) static u8 sChunk[1 << 16];
    if (size > sizeof sChunk - 16) return 0;
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk + 8);
    chunk->mID = kChunkEmitterLibrary;
    chunk->mSize = u32(size);
    std::memcpy(chunk->GetData(), data, size);
    if (EmitterSystem::Loader(chunk)) {
        const bVector3 origin(0, 0, 0);
        EmitterLibrary* fired[EmitterSystem::kMaxCollected];
        gEmitterSystem.GetZorbEffectsToTrigger(origin, fired);
        gEmitterSystem.Update(1.0f / 60);
        EmitterSystem::Unloader(chunk);
    }
    return 0;
}
