// Event-sequence chunks: finding each block behind its header, registering
// its engines by name when it loads (after preparing, resolving and checking
// it once) and unregistering them when it unloads.
#include "sim/events/event_sequencer.h"

#include "foundation/files/chunk_loader.h"
#include "foundation/files/ugroup.h"
#include "foundation/files/ugroup_format.h"
#include "platform/os_report.h"
#include "sim/events/event_data.h"
#include "sim/events/event_seq_internal.h"
#include "sim/events/sequencer_internal.h"

#include <algorithm>
#include <cstring>

namespace EventSequencer {
namespace {

using EventSys::Data::kTypeEngine;
using EventSys::Pipe::Data;
using EventSys::Pipe::Group;
using Internal::gSequencer;

// Turns event-sequence chunks into registered engines and takes them out again. The chunk
// callbacks walk the blocks with ForEachBlock; LoadBlock and UnloadBlock find the header behind
// the alignment padding, and its flags choose the path. A first load prepares, resolves and checks
// the block in place, a later one goes straight to registration, and a refused block is skipped.
// Registration stores pointers into the block under the hash of the engine's name, in a map that
// this binary search needs sorted by key. The block must stay in memory until UnregisterEngines
// has run.
Internal::EngineDataNode* Lower(u32 key) {
    Internal::DataMap& map = *gSequencer.mEngineData;
    return std::lower_bound(map.begin(), map.end(), key,
                            [](const Internal::EngineDataNode& n, u32 k) { return n.mKey < k; });
}

void Store(u32 key, const Data* entry) {
    Internal::EngineDataNode* at = Lower(key);
    Internal::DataMap& map = *gSequencer.mEngineData;
    if (at != map.end() && at->mKey == key) {
        at->mEntry = entry; // the block registered last wins
        return;
    }
    // Kept as an index so that nothing after the push_back relies on `at`. With keys 10, 20, 40
    // and a new 30 the index is 2: the map grows by one node, 40 moves from slot 2 to slot 3, and
    // 30 is written to slot 2.
    const u32 index = u32(at - map.begin());
    map.push_back(Internal::EngineDataNode{});
    std::copy_backward(map.begin() + index, map.end() - 1, map.end());
    map[index] = Internal::EngineDataNode{key, entry};
}

void Remove(u32 key) {
    Internal::EngineDataNode* at = Lower(key);
    if (at != gSequencer.mEngineData->end() && at->mKey == key) gSequencer.mEngineData->erase(at);
}

// Engine entry i of the root group, or null (an index nobody carries, or a
// plain tag that only looks like one).
const Data* EngineEntry(const Group* group, u32 i) {
    const Data* entry = group->DataLocateTag(EventSys::Pipe::PipeIndexedTag(kTypeEngine, i));
    if (entry == nullptr || entry == group->DataEnd() || !entry->IsIndexed() || entry->GetType() != kTypeEngine)
        return nullptr;
    return entry;
}

u32 NameKey(const Data* entry) {
    return Hash32(static_cast<const EventSys::Data::EventSeqEngine*>(entry->GetPayload())->GetName()).GetValue();
}

u32 NumEngines(const Group* group) { return std::min<u32>(group->DataCountType(kTypeEngine), 0x10000u); }

// Looks up the indices 0 to n - 1. The result is the number of engine records counted, not of
// names stored: an index without an entry is passed over, and a repeated name replaces the earlier
// entry.
u32 RegisterFromGroup(const Group* group) {
    const u32 n = NumEngines(group);
    for (u32 i = 0; i < n; ++i)
        if (const Data* entry = EngineEntry(group, i)) Store(NameKey(entry), entry);
    return n;
}

// Prepares, resolves and checks the block, then registers its engines.
// False (nothing registered) when the block is refused.
bool RegisterBlock(void* data, u32 size, u32* count, DataFault* fault) {
    *count = 0;
    if (gSequencer.mEngineData == nullptr) {
        SetDataFault(fault, 0, "the event sequencer is not started");
        return false;
    }
    Group* group = Group::Deserialize(data, size, true, 0, fault);
    if (group == nullptr) return false;
    {
        // Both steps below report through this scope, so Failed() is asked once after them.
        // References are resolved only when the regions have passed, and the fault is copied out
        // before the scope closes.
        EventSys::Data::SeqCheck::Scope check(data, size);
        if (EventSys::Data::SeqCheck::CheckRegions(group)) EventSys::Data::ResolveTagReferences(group, 0);
        if (check.Failed()) {
            if (fault != nullptr) *fault = check.Fault();
            return false;
        }
    }
    *count = RegisterFromGroup(group);
    return true;
}

constexpr u32 kHeaderRefused = 1u << 1; // ours: the block was refused once and is never used

struct Where {
    u32 mChunkId;
    u32 mChild; // index in its container, or kNoIndex
};

void Report(const Where& where, u32 offset, const char* text) {
    if (where.mChild == kNoIndex)
        OSReport("event sequence chunk 0x%08X @0x%X: %s\n", where.mChunkId, offset, text);
    else
        OSReport("event sequence chunk 0x%08X, block %u @0x%X: %s\n", where.mChunkId, where.mChild, offset, text);
}

// The block header at the first 16-byte boundary of the payload, or null.
bChunkCarpHeader* FindHeader(u8* payload, u32 size, const Where& where, u8*& block, u32& blockSize) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(payload);
    // Rounds up to a multiple of 16: a payload at 0x1008 gives 0x1010 and a skip of 8, one at
    // 0x1010 gives a skip of 0.
    const uintptr_t at = (start + 15) & ~uintptr_t(15);
    const u64 skip = at - start;
    // The sum is 64 bits wide and cannot wrap, and passing this test keeps the subtraction for
    // blockSize from going below zero.
    if (skip + UGroupFormat::kHeaderSize > size) {
        Report(where, 0, "no room for the block header");
        return nullptr;
    }
    block = payload + skip + UGroupFormat::kHeaderSize;
    blockSize = u32(size - skip - UGroupFormat::kHeaderSize);
    return reinterpret_cast<bChunkCarpHeader*>(at);
}

void LoadBlock(u8* payload, u32 size, const Where& where) {
    // Tested before the header is touched. RegisterBlock would also refuse, but the block would
    // then be marked refused for good although its data was not the cause.
    if (gSequencer.mEngineData == nullptr) {
        Report(where, 0, "the event sequencer is not started");
        return;
    }
    u8* block = nullptr;
    u32 blockSize = 0;
    bChunkCarpHeader* header = FindHeader(payload, size, where, block, blockSize);
    if (header == nullptr || (header->mFlags & kHeaderRefused) != 0) return;
    if ((header->mFlags & UGroupFormat::kHeaderResolved) != 0) {
        RegisterPreparedEngines(block); // prepared when first loaded
        return;
    }
    // Reached once per block: both outcomes below set a flag that ends later loads before this
    // point, so the header is not swapped twice and the block is not resolved twice.
    header->PlatformEndianSwap();
    DataFault fault;
    u32 count = 0;
    if (!RegisterBlock(block, blockSize, &count, &fault)) {
        header->mFlags |= kHeaderRefused;
        Report(where, u32(block - payload) + fault.mOffset, fault.mText);
        return;
    }
    header->mFlags |= UGroupFormat::kHeaderResolved;
}

void UnloadBlock(u8* payload, u32 size, const Where& where) {
    u8* block = nullptr;
    u32 blockSize = 0;
    bChunkCarpHeader* header = FindHeader(payload, size, where, block, blockSize);
    // The resolved flag stays set after unloading, which sends the next load down the short path.
    if (header == nullptr || (header->mFlags & UGroupFormat::kHeaderResolved) == 0) return; // never registered
    UnregisterEngines(block);
}

int ForEachBlock(bChunk* chunk, void (*visit)(u8*, u32, const Where&)) {
    const u32 id = chunk->GetID();
    if (id == EventSys::Data::kChunkEventSequenceBlock) {
        visit(chunk->GetData(), chunk->GetSize(), Where{id, kNoIndex});
        return 1;
    }
    if (id != EventSys::Data::kChunkEventSequenceContainer) return 0;
    u8* at = chunk->GetData();
    u8* const end = at + chunk->GetSize();
    // A child is 8 bytes of header, with its size at offset 4, and then its payload. In a 40-byte
    // container a first child of size 12 puts the second at 20, where a size above 12 is reported
    // and ends the walk. Children before it have been visited by then, and fewer than 8 bytes at
    // the end are ignored.
    for (u32 child = 0; end - at >= 8; ++child) {
        u32 childSize;
        std::memcpy(&childSize, at + 4, sizeof childSize); // children keep no alignment
        if (childSize > u64(end - at - 8)) {
            Report(Where{id, child}, u32(at - chunk->GetData()), "child chunk runs past its container");
            break;
        }
        visit(at + 8, childSize, Where{id, child});
        at += 8 + u64(childSize);
    }
    return 1;
}

bChunkLoader bChunkLoaderEventSequence(EventSys::Data::kChunkEventSequenceContainer, &LoaderEventSequence,
                                       &UnloaderEventSequence);
bChunkLoader bChunkLoaderEventSequenceTemp(EventSys::Data::kChunkEventSequenceBlock, &LoaderEventSequence,
                                           &UnloaderEventSequence);

} // namespace

// Here `data` is the group itself, without a chunk header, and is modified in place. A result of 0
// can mean a refused block or one without engines; `fault` tells them apart.
u32 RegisterEngines(void* data, u32 size, DataFault* fault) {
    u32 count = 0;
    RegisterBlock(data, size, &count, fault);
    return count;
}

// Checks nothing, so the block must have passed RegisterBlock before.
u32 RegisterPreparedEngines(const void* data) {
    if (gSequencer.mEngineData == nullptr) return 0;
    return RegisterFromGroup(static_cast<const Group*>(data));
}

u32 UnregisterEngines(const void* data) {
    if (gSequencer.mEngineData == nullptr) return 0;
    const Group* group = static_cast<const Group*>(data);
    const u32 n = NumEngines(group);
    for (u32 i = 0; i < n; ++i) {
        const Data* entry = EngineEntry(group, i);
        if (entry == nullptr) continue;
        // Live engines are matched by the address of their record. They are unloaded while the
        // block is still readable, because Unload fires an event list stored in it.
        const void* payload = entry->GetPayload();
        if (gSequencer.mInstanceMap != nullptr)
            for (Internal::InstanceNode& node : *gSequencer.mInstanceMap)
                if (node.mEngine->GetData() == payload) node.mEngine->Unload();
        Remove(NameKey(entry));
    }
    return n;
}

const Data* FindEngineData(Hash32 name) {
    if (gSequencer.mEngineData == nullptr) return nullptr;
    Internal::EngineDataNode* at = Lower(name.GetValue());
    return (at != gSequencer.mEngineData->end() && at->mKey == name.GetValue()) ? at->mEntry : nullptr;
}

} // namespace EventSequencer

int LoaderEventSequence(bChunk* chunk) {
    return EventSequencer::ForEachBlock(chunk, &EventSequencer::LoadBlock);
}

int UnloaderEventSequence(bChunk* chunk) {
    return EventSequencer::ForEachBlock(chunk, &EventSequencer::UnloadBlock);
}
