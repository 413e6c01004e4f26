// Fuzz target: the scenery and event chunks from arbitrary bytes. The first
// byte picks the kind (a section, override infos, groups, hierarchies, a
// trigger pack, weather regions, or a preculler script's text); the rest is
// the payload. What the loader accepted is queried, then unloaded again.
#include "world/scenery/scenery.h"
#include "world/scenery/section_events.h"

#include "foundation/files/chunk_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr u32 kIds[] = {SceneryChunks::kSection, SceneryChunks::kOverrideInfos, SceneryChunks::kGroups, SceneryChunks::kHierarchies,
                        EventChunks::kPack, EventChunks::kWeatherRegions};
constexpr int kNumKinds = int(sizeof kIds / sizeof kIds[0]) + 1;

int Load(bChunk* c) {
    switch (c->GetID()) {
    case SceneryChunks::kGroups: return LoaderSceneryGroup(c);
    case EventChunks::kPack: return LoaderEventManager(c);
    case EventChunks::kWeatherRegions: return LoaderWeatherMan(c);
    default: return LoaderScenery(c);
    }
}
int Unload(bChunk* c) {
    switch (c->GetID()) {
    case SceneryChunks::kGroups: return UnloaderSceneryGroup(c);
    case EventChunks::kPack: return UnloaderEventManager(c);
    case EventChunks::kWeatherRegions: return UnloaderWeatherMan(c);
    default: return UnloaderScenery(c);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static data lies below 4 GB. The payload starts at a 16-byte boundary,
    // as a bundle's aligned chunk does, so that the writers' seeds load.
    alignas(16) static u8 sChunk[1 << 16];
    if (size < 1 || size - 1 > sizeof sChunk - 2 * sizeof(bChunk)) return 0;
    const int kind = data[0] % kNumKinds;
    if (kind == kNumKinds - 1) {
        ApplyPrecullerBooBooScript(reinterpret_cast<const char*>(data + 1), int(size - 1), "L6R", true);
        return 0;
    }
    bChunk* chunk = reinterpret_cast<bChunk*>(sChunk + sizeof(bChunk));
    chunk->mID = kIds[kind];
    chunk->mSize = u32(size - 1);
    std::memcpy(chunk->GetData(), data + 1, size - 1);
    Load(chunk);
    for (int i = 0; i < GetNumScenerySectionHeaders(); ++i) {
        ScenerySectionHeader* h = GetScenerySectionHeaderAt(i);
        for (int k = 0; k < h->mNumInstances; ++k) (void)FindSceneryInstance(h->mSectionNumber, k);
    }
    (void)FindSceneryInstance(0x1234u);
    (void)FindSceneryInstanceGUID(7);
    EnableSceneryGroup(0, true);
    UpdateAllSceneryGroups(nullptr);
    const bVector3 p(1, 2, 3);
    for (int s = 0; s < 2800; s += 97) (void)emTriggerEventsInSection(&p, s);
    emProcessAllEvents();
    Unload(chunk);
    return 0;
}
