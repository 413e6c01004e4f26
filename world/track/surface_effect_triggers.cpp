// The surface-effect trigger chunk's loader pair: the table is used in place,
// swapped once when it loads and only re-pointed when the chunk is moved.
#include "world/track/surface_effect_triggers.h"

#include "foundation/base/endian.h"
#include "foundation/files/chunk_format.h"
#include "foundation/files/chunk_loader.h"
#include "foundation/files/chunk_walk.h"
#include "platform/os_report.h"

#include <cstdint>

using SurfaceEffectTriggerData::kChunkSurfaceEffectTriggers;

SurfaceEffectTrigger* gSETriggerTable = nullptr;
unsigned gNumSETriggers = 0;

namespace {

struct SwapTriggerField {
    template <class T>
    void operator()(T& field) { bPlatEndianSwap(field); }
};

const char* TriggerBundleName() {
    const char* name = bChunkLoadingBundleName();
    return name != nullptr && *name ? name : "(no bundle)";
}

// The records after the padding; null when the payload does not even hold
// the padding (reported when report is set).
SurfaceEffectTrigger* TriggerRecords(bChunk* chunk, unsigned* count, bool report) {
    u8* data = chunk->GetData();
    const u32 pad = u32(-reinterpret_cast<uintptr_t>(data)) & (SurfaceEffectTriggerData::kRecordAlignment - 1);
    *count = 0;
    if (chunk->GetSize() < pad) {
        if (!report) return nullptr;
        OSReport("%s @0x%X: surface-effect trigger chunk 0x%08X refused: payload of %u bytes is shorter than its %u bytes "
                 "of alignment padding\n",
                 TriggerBundleName(), bChunkLoadingBundleOffset(data), kChunkSurfaceEffectTriggers, chunk->GetSize(), pad);
        return nullptr;
    }
    // Bytes after the last whole record are not part of any record and are never read.
    *count = (chunk->GetSize() - pad) / u32(sizeof(SurfaceEffectTrigger));
    return reinterpret_cast<SurfaceEffectTrigger*>(data + pad);
}

const bChunkLoader sSurfaceEffectTriggerLoader(kChunkSurfaceEffectTriggers, &LoaderSurfaceEffectTriggers,
                                               &UnloaderSurfaceEffectTriggers);

} // namespace

int LoaderSurfaceEffectTriggers(bChunk* chunk) {
    if ((chunk->GetID() & 0x7FFFFFFFu) != kChunkSurfaceEffectTriggers) return 0;
    unsigned count = 0;
    SurfaceEffectTrigger* records = TriggerRecords(chunk, &count, true);
    if (records == nullptr) return 1;
    gSETriggerTable = records;
    gNumSETriggers = count;
    // A move hands over records already in platform order: swapping them
    // again would turn them back on a host of the other byte order.
    if (ChunkMovementOffset != 0) return 1;
    SwapTriggerField swap;
    for (unsigned i = 0; i < count; ++i) Fields(swap, records[i]);
    OSReport("surface effects: %u trigger area%s from %s\n", count, count == 1 ? "" : "s", TriggerBundleName());
    return 1;
}

int UnloaderSurfaceEffectTriggers(bChunk* chunk) {
    if ((chunk->GetID() & 0x7FFFFFFFu) != kChunkSurfaceEffectTriggers) return 0;
    unsigned count = 0;
    // Another bundle's table (or none, after a refusal) stays as it is.
    if (TriggerRecords(chunk, &count, false) != gSETriggerTable || gSETriggerTable == nullptr) return 1;
    gSETriggerTable = nullptr;
    gNumSETriggers = 0;
    return 1;
}
