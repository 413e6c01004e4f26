// A stored list of events to fire in order, as found in event-sequence blocks.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

namespace EventSys::Data {

// One event of a list: its record lies mRecordOffset bytes from this entry.
struct EventListEntry {
    u32 mEventKey;
    u32 mUnused0;
    u32 mRecordOffset;
    u32 mUnused1;
};

// u32 count, 12 unread bytes, then mCount entries.
struct EventList {
    u32 mCount;
    u32 mUnused[3];
    const EventListEntry* GetEntries() const { return reinterpret_cast<const EventListEntry*>(this + 1); }
};

static_assert(sizeof(EventListEntry) == 16 && offsetof(EventListEntry, mRecordOffset) == 8);
static_assert(sizeof(EventList) == 16);

template <class V>
void Fields(V& v, EventListEntry& e) {
    v(e.mEventKey);
    v(e.mUnused0);
    v(e.mRecordOffset);
    v(e.mUnused1);
}

} // namespace EventSys::Data
