// Writes event data blocks: a tree of groups whose arrays hold their child
// groups and data entries, with relative locations as stored on disc.
#pragma once
#include "sim/events/pipe_format.h"

#include <cstdint>
#include <vector>

namespace kltools {

struct EventBlockEntry {
    uint32_t mTag = 0;
    bool mIndexed = false;   // sets the indexed-tag bit
    uint32_t mFormat = 0;    // third word, the payload format's own
    std::vector<uint8_t> mPayload;
};

struct EventBlockGroup {
    uint32_t mTag = 0;
    bool mSorted = false; // sets the sorted bit; the entries are written in the order given
    std::vector<EventBlockGroup> mChildren;
    std::vector<EventBlockEntry> mEntries;
};

// Where the writer put each record, for tests that damage a block: groups in
// pre-order (the root first), entries in the same walk.
struct EventBlockLayout {
    std::vector<uint32_t> mGroupOffsets;
    std::vector<uint32_t> mEntryOffsets;
    std::vector<uint32_t> mPayloadOffsets;
};

// Layout: the root group at 0; each group's array follows the arrays before it
// (16-byte records), groups in pre-order; payloads after all arrays, each on a
// 16-byte boundary. Every location is relative.
std::vector<uint8_t> WriteEventBlock(const EventBlockGroup& root, EventBlockLayout* layout = nullptr);

// A tag word for an entry of an indexed type ("eA", 3) or a plain one ("Strs").
inline uint32_t EventBlockIndexedTag(const char (&type)[3], uint32_t index) {
    return EventSys::Pipe::PipeIndexedTag(EventSys::Pipe::PipeIndexedType(type), index);
}

} // namespace kltools
