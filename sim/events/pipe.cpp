// Preparation, tag searches and the walk of event data blocks. Preparation is
// where untrusted counts and locations are met, so every one is checked there
// and the searches and walks afterwards rely on the prepared tree.
#include "sim/events/pipe.h"

#include <cstdarg>
#include <cstdint>

namespace EventSys::Pipe {
namespace {

// Turns the stored locations in a block of nested groups and entries into real 32-bit addresses,
// then answers queries on the result. ResolveOffsets and Deserialize set up a Preparer, which
// checks the memory segments first and then descends from a group to its child groups and entries,
// rewriting locations in place and stopping at the first fault. The searches and the walk follow
// those addresses without range checks, so preparation has to succeed before they are used.
// Searches by halving also need the entries ordered by tag.
uintptr_t PipeAddress(const void* p) { return reinterpret_cast<uintptr_t>(p); }

class Preparer {
public:
    Preparer(const GroupResolverData& where, DataFault* fault) : mWhere(where), mFault(fault) {}

    bool CheckSegments() {
        if (mWhere.mCount == 0 || mWhere.mSizes == nullptr || mWhere.mBases == nullptr)
            return Fail(nullptr, "no memory segments");
        for (u32 k = 0; k < mWhere.mCount; ++k)
            if (mWhere.mBases[k] == nullptr) return Fail(nullptr, "segment %u has no memory", k);
        if (PipeAddress(mWhere.mBases[0]) % 4 != 0) return Fail(nullptr, "block start is not 4-byte aligned");
        // The root's counts are read before any array is checked, so the first segment must hold
        // at least one whole record.
        if (mWhere.mSizes[0] < kRecordSize)
            return Fail(nullptr, "block of %u bytes is too small for its root group", mWhere.mSizes[0]);
        return true;
    }

    // Converts the group's own array location, then its children, then its entries. With mDelta 0
    // the stored location counts records from the group itself; otherwise it is an old address to
    // be shifted by mDelta. The first fault ends the work, and records converted before it stay
    // converted.
    bool PrepareGroup(Group& group, u32 depth) {
        // The root has depth 0. The limit also bounds the recursion, however the data nests.
        if (depth > kMaxGroupDepth) return Fail(&group, "groups nest deeper than %u levels", kMaxGroupDepth);
        // Counted in 64 bits, so that large counts cannot wrap into a small extent that passes the
        // range check.
        const u64 records = u64(group.GetChildCount()) + group.GetDataCount();
        const u64 extent = records * kRecordSize;
        u8* array = nullptr;
        if (mWhere.mDelta == 0) {
            // The flag doubles as a mark for "not yet visited": it is cleared on conversion, so a
            // group reached a second time is refused instead of being offset twice.
            if ((group.mInfo & kGroupRelative) == 0)
                return Fail(&group, "group met twice (shared array or block already prepared)");
            s64 at = RecordOffset(&group);
            if (at < 0) return Fail(&group, "group lies before the block");
            u64 position = u64(at) + u64(group.mArray.Raw()) * kRecordSize;
            if (!Place(position, extent, array))
                return Fail(&group, "array of %llu records at block offset 0x%llX lies outside the block",
                            static_cast<unsigned long long>(records), static_cast<unsigned long long>(position));
            if (!group.mArray.TrySet(array)) return Fail(&group, "block lies above 4 GB");
        } else if (group.mArray.Raw() != 0) {
            // The sum wraps at 32 bits, so a delta can move a block down too: 0x5000 + 0xFFFFF000
            // gives 0x4000.
            u32 moved = group.mArray.Raw() + mWhere.mDelta;
            array = reinterpret_cast<u8*>(uintptr_t(moved));
            if (!Contains(array, extent))
                return Fail(&group, "array of %llu records at 0x%X lies outside the block",
                            static_cast<unsigned long long>(records), moved);
            group.mArray.SetRaw(moved);
        } else if (records != 0) {
            return Fail(&group, "group of %llu records has no array", static_cast<unsigned long long>(records));
        }
        if (PipeAddress(array) % 4 != 0) return Fail(&group, "array is not 4-byte aligned");
        // Cleared before the descent, so that with mDelta 0 a group found again among its own
        // descendants is refused.
        group.mInfo &= ~kGroupRelative;

        for (u32 i = 0; i < group.GetChildCount(); ++i)
            if (!PrepareGroup(*group.GetChild(i), depth + 1)) return false;
        // Entries start right behind the child groups in the same array; the range check above
        // covered both.
        Data* entries = reinterpret_cast<Data*>(array + u64(group.GetChildCount()) * kRecordSize);
        for (u32 i = 0; i < group.GetDataCount(); ++i)
            if (!PrepareData(entries[i])) return false;
        return true;
    }

    // Works like PrepareGroup for a payload, except that the relative location counts bytes, not
    // records. In the shifted case a location of 0 is accepted if the payload is empty.
    bool PrepareData(Data& entry) {
        const u32 size = entry.GetPayloadSize();
        u8* payload = nullptr;
        if (mWhere.mDelta == 0) {
            if ((entry.mInfo & kDataRelative) == 0)
                return Fail(&entry, "entry met twice (shared array or block already prepared)");
            s64 at = RecordOffset(&entry);
            if (at < 0) return Fail(&entry, "entry lies before the block");
            u64 position = u64(at) + entry.mPayload.Raw();
            if (!Place(position, size, payload))
                return Fail(&entry, "payload of %u bytes at block offset 0x%llX lies outside the block", size,
                            static_cast<unsigned long long>(position));
            if (!entry.mPayload.TrySet(payload)) return Fail(&entry, "block lies above 4 GB");
        } else if (entry.mPayload.Raw() != 0) {
            u32 moved = entry.mPayload.Raw() + mWhere.mDelta;
            if (!Contains(reinterpret_cast<u8*>(uintptr_t(moved)), size))
                return Fail(&entry, "payload of %u bytes at 0x%X lies outside the block", size, moved);
            entry.mPayload.SetRaw(moved);
        } else if (size != 0) {
            return Fail(&entry, "entry of %u payload bytes has no payload", size);
        }
        entry.mInfo &= ~kDataRelative;
        return true;
    }

private:
    // Signed, so that a record below the first segment gives a negative offset the callers can
    // refuse.
    s64 RecordOffset(const void* record) const {
        return static_cast<s64>(PipeAddress(record)) - static_cast<s64>(PipeAddress(mWhere.mBases[0]));
    }

    // Walks a position in the block's address space through the segments; the
    // extent must end inside the segment the position lands in.
    bool Place(u64 position, u64 extent, u8*& address) const {
        // With segments of 100 and 50 bytes, position 120 lands at 20 in the second; an extent of
        // 30 fits and 31 does not. Position 100 is the start of the second segment, not the end of
        // the first.
        u32 k = 0;
        while (k + 1 < mWhere.mCount && position >= mWhere.mSizes[k]) {
            position -= mWhere.mSizes[k];
            ++k;
        }
        const u64 size = mWhere.mSizes[k];
        if (position > size || extent > size - position) return false;
        address = static_cast<u8*>(mWhere.mBases[k]) + position;
        return true;
    }

    // Checks an address without reading through it. The extent is compared with the room left,
    // which avoids an addition that could overflow.
    bool Contains(const u8* address, u64 extent) const {
        for (u32 k = 0; k < mWhere.mCount; ++k) {
            uintptr_t base = PipeAddress(mWhere.mBases[k]);
            if (PipeAddress(address) < base) continue;
            u64 position = PipeAddress(address) - base;
            if (position <= mWhere.mSizes[k] && extent <= mWhere.mSizes[k] - position) return true;
        }
        return false;
    }

    // Returns false in each case, so callers can report and return in one statement. The format is
    // argument 3 in the attribute because the object itself counts as argument 1.
    __attribute__((format(printf, 3, 4))) bool Fail(const void* record, const char* format, ...) {
        if (mFault == nullptr) return false;
        const s64 at = record ? RecordOffset(record) : 0;
        va_list args;
        va_start(args, format);
        mFault->SetV(static_cast<u32>(at), format, args);
        va_end(args);
        return false;
    }

    // Held by reference, so the resolver data must outlive the Preparer.
    const GroupResolverData& mWhere;
    DataFault* mFault;
};

} // namespace

// On a match pos moves to the first record with the tag; otherwise to the first higher one, whose
// tag is returned, or to one past the last with 0. For tags 2, 5, 5, 9: searching 5 stops at index
// 1, 6 gives index 3 and returns 9, 10 gives index 4 and returns 0.
u32 SearchTagArray(const TagStruct*& pos, u32 count, u32 tag) {
    if (count == 0) return 0;
    const u8* base = reinterpret_cast<const u8*>(pos);
    auto at = [base](u32 i) { return reinterpret_cast<const TagStruct*>(base + u64(i) * kRecordSize); };
    u32 lo = 0;
    u32 hi = count;
    while (lo < hi) {
        u32 mid = lo + (hi - lo) / 2;
        u32 here = at(mid)->mTag;
        // Halving may land on any of several equal tags, so it steps back to the first.
        if (here == tag) {
            while (mid > 0 && at(mid - 1)->mTag == tag) --mid;
            pos = at(mid);
            return tag;
        }
        if (here > tag)
            hi = mid;
        else
            lo = mid + 1;
    }
    pos = at(lo);
    return lo < count ? at(lo)->mTag : 0;
}

bool Data::ResolveOffsets(const GroupResolverData& where, DataFault* fault) {
    Preparer preparer(where, fault);
    return preparer.CheckSegments() && preparer.PrepareData(*this);
}

bool Group::ResolveOffsets(const GroupResolverData& where, DataFault* fault) {
    Preparer preparer(where, fault);
    return preparer.CheckSegments() && preparer.PrepareGroup(*this, 0);
}

// Without resolve the block is handed back unchecked, for data that is already prepared. Null
// comes back as null, with no fault recorded.
Group* Group::Deserialize(void* data, u32 size, bool resolve, u32 delta, DataFault* fault) {
    if (!resolve || data == nullptr) return static_cast<Group*>(data);
    void* const bases[1] = {data};
    return Deserialize(1, &size, bases, delta, fault);
}

Group* Group::Deserialize(u32 count, const u32* sizes, void* const* bases, u32 delta, DataFault* fault) {
    GroupResolverData where{count, sizes, bases, delta};
    Preparer preparer(where, fault);
    if (!preparer.CheckSegments()) return nullptr;
    Group* root = static_cast<Group*>(bases[0]);
    return preparer.PrepareGroup(*root, 0) ? root : nullptr;
}

// Null for a group without an array; DataEnd is null then too, so a loop from one to the other
// does nothing.
const Data* Group::DataBegin() const {
    if (GetArray() == nullptr) return nullptr;
    return reinterpret_cast<const Data*>(static_cast<const Group*>(GetArray()) + GetChildCount());
}

const Data* Group::DataEnd() const {
    const Data* begin = DataBegin();
    return begin ? begin + mDataCount : nullptr;
}

u32 Group::DataCountType(u32 type) const {
    u32 n = 0;
    for (const Data* d = DataBegin(); d != DataEnd(); ++d)
        if (d->GetType() == type) ++n;
    return n;
}

// A tag that is not found gives the same value as DataEnd, which is null without an array.
const Data* Group::DataLocateTag(u32 tag) const {
    const Data* begin = DataBegin();
    if (begin == nullptr) return nullptr;
    const Data* end = begin + mDataCount;
    if (IsSorted()) {
        const TagStruct* pos = reinterpret_cast<const TagStruct*>(begin);
        u32 found = SearchTagArray(pos, mDataCount, tag);
        const Data* at = reinterpret_cast<const Data*>(pos);
        // The test against end matters for tag 0, since a search that runs off the array also
        // returns 0.
        return (at != end && found == tag) ? at : end;
    }
    for (const Data* d = begin; d != end; ++d)
        if (d->mTag == tag) return d;
    return end;
}

// Searches by halving without asking IsSorted, so the entries must be in tag order. With first at
// 0xFFFFFFFF it looks for the plain type and ignores last. Otherwise it finds the lowest index
// from first to last, both included: with indices 2 and 4 stored, 3 to 5 gives 4 and 3 to 3 gives
// end.
const Data* Group::DataLocateFirst(u32 type, u32 first, u32 last) const {
    const Data* begin = DataBegin();
    if (begin == nullptr) return nullptr;
    const Data* end = begin + mDataCount;
    const TagStruct* pos = reinterpret_cast<const TagStruct*>(begin);
    if (first == 0xFFFFFFFFu) {
        u32 found = SearchTagArray(pos, mDataCount, type);
        const Data* at = reinterpret_cast<const Data*>(pos);
        return (at != end && found == type) ? at : end;
    }
    if (first > 0xFFFFu) return end; // indices are 16 bits
    SearchTagArray(pos, mDataCount, PipeIndexedTag(type, first));
    const Data* at = reinterpret_cast<const Data*>(pos);
    if (at == end) return end;
    if (PipeTypeOfIndexed(at->mTag) != type || (at->mTag & 0xFFFFu) > last) return end;
    return at;
}

bool Group::Processor::StartGroup(const Group*) { return true; }
bool Group::Processor::ProcessData(const Group*, const Data*) { return true; }
u32 Group::Processor::EndGroup(const Group*) { return 1; }

// Visits a group's entries, then its children one by one, each with its whole subtree before the
// next. A false from StartGroup or ProcessData skips the rest of the group, children included, but
// EndGroup is still called.
u32 Group::ProcessBreadthFirst(Processor& processor) const {
    bool go = processor.StartGroup(this);
    for (u32 i = 0; go; ++i) {
        // The flag is read and cleared before the end of the list is tested, so one set by the
        // last entry does not carry over. It ends the entries but still lets the children be
        // visited.
        bool skip = processor.mSkipEntries;
        processor.mSkipEntries = false;
        if (skip || i >= mDataCount) break;
        go = processor.ProcessData(this, GetData(i));
    }
    if (go) {
        for (u32 i = 0;; ++i) {
            bool skip = processor.mSkipChildren;
            processor.mSkipChildren = false;
            if (skip || i >= GetChildCount()) break;
            // The child's result is dropped, so a child cannot stop its siblings by it; setting
            // mSkipChildren in its EndGroup does.
            GetChild(i)->ProcessBreadthFirst(processor);
        }
    }
    return processor.EndGroup(this);
}

} // namespace EventSys::Pipe
