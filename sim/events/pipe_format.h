// The 16-byte records of an event data block: groups and data entries, their
// flag bits, and the packing of plain and indexed tags. The block reader
// (pipe.h) and the block writer of tools/ both use these definitions.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>
#include <type_traits>

namespace EventSys::Pipe {

inline constexpr u32 kRecordSize = 16;

// Second word of a group.
inline constexpr u32 kGroupRelative = 1u << 30;    // the array location is still a count of 16-byte units
inline constexpr u32 kGroupSorted = 1u << 28;      // entries sorted by tag word (unsigned): bisection allowed
inline constexpr u32 kGroupChildMask = 0x07FFFFFFu; // bits 0-26: number of child groups; 27, 29, 31 unread

// Second word of a data entry.
inline constexpr u32 kDataIndexed = 1u << 31;     // two characters and a 16-bit index
inline constexpr u32 kDataRelative = 1u << 30;    // the payload location is still a byte count
inline constexpr u32 kDataSizeMask = 0x00FFFFFFu; // payload size in bytes

// A plain tag: four characters, the first in the top byte ("Strs" = 0x53747273).
constexpr u32 PipeTag(const char (&s)[5]) {
    return u32(u8(s[0])) << 24 | u32(u8(s[1])) << 16 | u32(u8(s[2])) << 8 | u32(u8(s[3]));
}
static_assert(PipeTag("Strs") == 0x53747273u && PipeTag("Sect") == 0x53656374u);

// The type of an indexed tag: its two characters followed by two spaces.
constexpr u32 PipeIndexedType(const char (&s)[3]) { return u32(u8(s[0])) << 24 | u32(u8(s[1])) << 16 | 0x2020u; }
static_assert(PipeIndexedType("eE") == 0x65452020u);

// An indexed tag word: the type's two characters and an index 0-65535.
constexpr u32 PipeIndexedTag(u32 type, u32 index) { return (type & 0xFFFF0000u) | (index & 0xFFFFu); }
// The type an indexed tag word belongs to.
constexpr u32 PipeTypeOfIndexed(u32 tag) { return (tag & 0xFFFF0000u) | 0x2020u; }

// The tag word both records begin with.
struct TagStruct {
    u32 mTag;
};

// A group: its array holds the child groups (16 bytes each) followed by the
// data entries (16 bytes each).
struct GroupRecord {
    u32 mTag;
    u32 mInfo;      // kGroupRelative | kGroupSorted | child count
    u32 mDataCount; // number of data entries
    // While kGroupRelative is set: count of 16-byte units from the start of
    // this record (Raw()). After preparation: the array's address, 0 = none.
    Ptr32<void> mArray;
};

// A data entry and the location of its payload.
struct DataRecord {
    u32 mTag;
    u32 mInfo;   // kDataIndexed | kDataRelative | payload size
    u32 mFormat; // belongs to the payload's own format; this layer does not read it
    // While kDataRelative is set: byte count from the start of this record
    // (Raw()). After preparation: the payload's address.
    Ptr32<void> mPayload;
};

static_assert(sizeof(GroupRecord) == kRecordSize && offsetof(GroupRecord, mDataCount) == 8 &&
              offsetof(GroupRecord, mArray) == 12);
static_assert(sizeof(DataRecord) == kRecordSize && offsetof(DataRecord, mFormat) == 8 &&
              offsetof(DataRecord, mPayload) == 12);
static_assert(std::is_standard_layout_v<GroupRecord> && std::is_trivially_copyable_v<GroupRecord>);
static_assert(std::is_standard_layout_v<DataRecord> && std::is_trivially_copyable_v<DataRecord>);

template <class V>
void Fields(V& v, GroupRecord& g) {
    v(g.mTag);
    v(g.mInfo);
    v(g.mDataCount);
    v(g.mArray);
}

template <class V>
void Fields(V& v, DataRecord& d) {
    v(d.mTag);
    v(d.mInfo);
    v(d.mFormat);
    v(d.mPayload);
}

} // namespace EventSys::Pipe
