// Event data blocks used where they were loaded: a tree of 16-byte group and
// entry records, prepared once in place (offsets become addresses, checked
// against the block), then searched by tag and walked with a processor.
#pragma once
#include "foundation/base/data_fault.h"
#include "sim/events/pipe_format.h"

namespace EventSys::Pipe {

// Where a block lies for preparation. Positions in the block run through the
// segments one after another.
struct GroupResolverData {
    u32 mCount;          // number of memory segments, at least 1
    const u32* mSizes;   // size in bytes of each segment
    void* const* mBases; // base address of each segment; the root group is at mBases[0]
    u32 mDelta;          // 0: locations are relative (a stored block); else added to addresses
};


// Sequence blocks are a root group with its entries, rarely a level or two of
// children; the limit keeps the recursive walks bounded on hostile data.
inline constexpr u32 kMaxGroupDepth = 64;

// Bisection over count 16-byte records starting at pos, sorted by tag word
// (unsigned). On a match pos moves to the first equal record and the result is
// its tag; otherwise pos moves to the first greater record and the result is
// its tag, or 0 when pos is past the last record. Count 0 gives 0, pos unchanged.
u32 SearchTagArray(const TagStruct*& pos, u32 count, u32 tag);

class Data : public DataRecord {
public:
    bool IsIndexed() const { return (mInfo & kDataIndexed) != 0; }
    u32 GetTag() const { return mTag; }
    // Indexed: the two characters followed by 0x2020; plain: the tag itself.
    u32 GetType() const { return IsIndexed() ? PipeTypeOfIndexed(mTag) : mTag; }
    u32 GetIndex() const { return mTag & 0xFFFFu; } // indexed tags only
    u32 GetPayloadSize() const { return mInfo & kDataSizeMask; }
    // Prepared blocks only: the payload, GetPayloadSize() bytes inside the block.
    void* GetPayload() const { return mPayload.Get(); }

    // Prepares this entry; false (with the fault filled in) when its payload
    // does not lie inside the block.
    bool ResolveOffsets(const GroupResolverData& where, DataFault* fault = nullptr);
};
static_assert(sizeof(Data) == kRecordSize);

class Group : public GroupRecord {
public:
    // The visitor of a walk. The walk reads and clears each skip flag.
    class Processor {
    public:
        virtual ~Processor() = default;
        virtual bool StartGroup(const Group* group); // whether to go on with this group; base: true
        virtual bool ProcessData(const Group* group, const Data* entry); // whether to go on; base: true
        virtual u32 EndGroup(const Group* group); // the walk's result for the group; base: 1
        bool mSkipEntries = false;  // skip the rest of this group's entries
        bool mSkipChildren = false; // skip the rest of this group's children
    };

    // Prepares the block of `size` bytes that starts with this group (when
    // resolve is set) and returns the root group; null when the block is
    // refused: a count or location reaching outside the block, a record met
    // twice (a shared array or a block prepared again), groups nested deeper
    // than kMaxGroupDepth, an address above 4 GB. A refused block is left
    // partly prepared and must not be used. Without resolve it only returns
    // the group of a block prepared earlier.
    static Group* Deserialize(void* data, u32 size, bool resolve, u32 delta, DataFault* fault = nullptr);
    // The same over a block made of several segments.
    static Group* Deserialize(u32 count, const u32* sizes, void* const* bases, u32 delta,
                              DataFault* fault = nullptr);
    // Prepares this group, its children and its entries.
    bool ResolveOffsets(const GroupResolverData& where, DataFault* fault = nullptr);

    u32 GetTag() const { return mTag; }
    u32 GetChildCount() const { return mInfo & kGroupChildMask; }
    u32 GetDataCount() const { return mDataCount; }
    bool IsSorted() const { return (mInfo & kGroupSorted) != 0; }

    // Prepared blocks only. Null when the group has no array.
    void* GetArray() const { return mArray.Get(); }
    Group* GetChild(u32 i) const { return static_cast<Group*>(GetArray()) + i; }
    const Data* DataBegin() const;
    const Data* DataEnd() const; // just past the last entry; null without an array
    const Data* GetData(u32 i) const { return DataBegin() + i; }

    // Number of entries of the type (see Data::GetType).
    u32 DataCountType(u32 type) const;
    // The first entry whose tag word is tag (bisection when sorted, else a
    // scan), or DataEnd(); null when the group has no array.
    const Data* DataLocateTag(u32 tag) const;
    // Sorted groups only. With first = 0xFFFFFFFF the entry whose tag word is
    // type (a plain tag); otherwise the lowest-indexed entry of the indexed
    // type with an index in [first, last]. DataEnd() when none; the entries of
    // one type are adjacent, so callers walk on while the type stays the same.
    const Data* DataLocateFirst(u32 type, u32 first, u32 last) const;

    // StartGroup, the entries in order, then (unless stopped) each child the
    // same way, then EndGroup, whose result is returned.
    u32 ProcessBreadthFirst(Processor& processor) const;
};
static_assert(sizeof(Group) == kRecordSize);

} // namespace EventSys::Pipe
