// The registry keeps the definitions sorted as they register and lays them out
// in implicit-tree order for EventSys::BTree::Search when first looked up.
#include "sim/events/event_registry.h"

#include "platform/os_report.h"

#include <cstring>

namespace EventSys::Registry {
namespace {

// Constant-initialised: definitions register from static constructors.
const EventDefinition* sSorted[kMaxEvents];
u32 sCount;
bool sTreeBuilt;

u32 gEventKeyOrderTable[kMaxEvents];
const EventDefinition* gEventDefs[kMaxEvents];

void FillTree(u32 node, u32& next) {
    if (node >= sCount) return;
    FillTree(2 * node + 1, next);
    gEventKeyOrderTable[node] = sSorted[next]->mKey;
    gEventDefs[node] = sSorted[next];
    ++next;
    FillTree(2 * node + 2, next);
}

} // namespace

void Register(const EventDefinition* definition) {
    u32 i = 0;
    while (i < sCount && sSorted[i]->mKey < definition->mKey) ++i;
    if (i < sCount && sSorted[i]->mKey == definition->mKey)
        OSPanic(__FILE__, __LINE__, "event registry: %s and %s share the key 0x%08X", sSorted[i]->mName,
                definition->mName, definition->mKey);
    if (sCount == kMaxEvents) OSPanic(__FILE__, __LINE__, "event registry: more than %u events", kMaxEvents);
    // Stored records are checked and walked with these sizes: they must agree.
    u64 size = 4;
    for (u32 f = 0; f < definition->mFieldCount; ++f) size += definition->mFields[f].mSize;
    // Stored records are padded to whole words: a record of byte fields may
    // be stated either way.
    const u64 padded = (size + 3) & ~u64(3);
    if (definition->mRecordSize != size && definition->mRecordSize != padded)
        OSPanic(__FILE__, __LINE__, "event registry: %s records %u bytes, its fields make %llu", definition->mName,
                definition->mRecordSize, static_cast<unsigned long long>(size));
    for (u32 j = sCount; j > i; --j) sSorted[j] = sSorted[j - 1];
    sSorted[i] = definition;
    ++sCount;
    sTreeBuilt = false;
}

const EventDefinition* LookupEvent(Hash32 key) {
    if (!sTreeBuilt) {
        u32 next = 0;
        FillTree(0, next);
        sTreeBuilt = true;
    }
    u32 i = BTree::Search(sCount, gEventKeyOrderTable, key.GetValue());
    return i < sCount ? gEventDefs[i] : nullptr;
}

u32 GetCount() { return sCount; }

const EventDefinition* GetDefinition(u32 i) { return i < sCount ? sSorted[i] : nullptr; }

} // namespace EventSys::Registry

u32 GetEmbeddedObjectSize(const char* text) { return text == nullptr ? 0 : u32(std::strlen(text) + 1); }
