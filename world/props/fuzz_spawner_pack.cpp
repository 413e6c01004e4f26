// Fuzz target: a spawner pack chunk's payload from arbitrary bytes, loaded
// and unloaded as a streamed section's pack without a simulation, and its
// spawners walked as the exclusions walk them.
#include "foundation/files/chunk_format.h"
#include "world/props/prop_spawner.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    alignas(16) static unsigned char sChunk[8 + 65536];
    if (size > sizeof sChunk - 8) return 0;
    const uint32_t id = Props::kSpawnerPackChunk, length = uint32_t(size);
    std::memcpy(sChunk, &id, 4);
    std::memcpy(sChunk + 4, &length, 4);
    std::memcpy(sChunk + 8, data, size);
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk);
    Props::SpawnerPack::Loader(chunk);
    Props::AddExclusions(0xFFFFFFFFu);
    Props::RemoveExclusions(0xFFFFFFFFu);
    Props::SyncSceneryGroupOverrides();
    Props::SpawnerPack::Unloader(chunk);
    return 0;
}
