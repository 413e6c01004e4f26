// Tagged data groups: location resolution over memory pieces (checked against
// the pieces and bounded in depth and records visited), lookups, sorting and
// the processor walk.
#include "foundation/files/ugroup.h"

#include "platform/os_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxDepth = 64; // real trees are a few levels deep; deeper is a loop in the offsets

// Walks a tree in place, turning each record's location into a checked 32-bit address. PositionOf
// and AddressOf convert between real addresses and virtual positions, which count bytes as if the
// pieces lay end to end; Location uses them for one record and Group drives the recursion.
struct Resolver {
    const UGroupResolverData& mR;
    uint64_t mBudget; // records that may still be visited: a tree has at most image / 16
    DataFault mFault;

    bool Fail(uint64_t position, const char* what) { return mFault.SetFirst(position, "%s", what); }
    // The virtual position of an address inside one of the pieces.
    bool PositionOf(const void* p, uint64_t* position) const {
        uintptr_t a = reinterpret_cast<uintptr_t>(p);
        // With pieces of 0x100 and 0x40 bytes, an address 8 bytes into the second has position
        // 0x108. The address just past a piece does not belong to it.
        uint64_t before = 0;
        for (unsigned i = 0; i < mR.mCount; ++i) {
            uintptr_t base = reinterpret_cast<uintptr_t>(mR.mBases[i]);
            if (a >= base && a - base < mR.mSizes[i]) {
                *position = before + (a - base);
                return true;
            }
            before += mR.mSizes[i];
        }
        return false;
    }
    // The address of a virtual position whose `extent` bytes must lie in one piece.
    bool AddressOf(int64_t position, uint64_t extent, uint64_t from, const void** out) {
        if (position < 0) return Fail(from, "location lies before the start of the tree");
        uint64_t p = static_cast<uint64_t>(position);
        // A position equal to a piece's size moves on to the start of the next piece. The last
        // piece is never skipped, so a position too large for the whole image is left in p for the
        // check below.
        unsigned i = 0;
        while (i + 1 < mR.mCount && p >= mR.mSizes[i]) p -= mR.mSizes[i++];
        // Comparing against the remaining size avoids an overflowing sum. With p = 8 in a
        // 0x40-byte piece, an extent of 0x38 fits and 0x39 fails; p = 0x40 passes only with extent
        // 0, which allows an empty array at the very end.
        if (p > mR.mSizes[i] || extent > mR.mSizes[i] - p) return Fail(from, "location runs past the end of the tree");
        *out = static_cast<const unsigned char*>(mR.mBases[i]) + p;
        return true;
    }
    // Checks that an already resolved address and its extent lie inside a piece.
    bool CheckAddress(const void* p, uint64_t extent, uint64_t from) {
        uint64_t position;
        // PositionOf finds nothing for an address one past the last piece, yet an empty array may
        // lie there, so a nonnull address with zero extent is accepted.
        if (!PositionOf(p, &position) && !(extent == 0 && p)) return Fail(from, "location lies outside the tree");
        if (extent == 0) return true;
        const unsigned char* last = static_cast<const unsigned char*>(p) + extent - 1;
        uint64_t lastPosition;
        // Finding both end bytes is not enough: they could lie in different pieces with foreign
        // memory between them. The virtual distance must equal the address distance.
        if (!PositionOf(last, &lastPosition) || lastPosition - position != extent - 1)
            return Fail(from, "location runs past the end of the tree");
        return true;
    }

    // Resolves one location slot: `unit` is 16 for groups, 1 for data.
    bool Location(const void* record, uint32_t& flags, uint32_t raw, int unit, uint64_t extent, const void** out) {
        uint64_t at = 0;
        PositionOf(record, &at);
        if (mR.mDelta == 0 && (flags & UGroupFormat::kLocationIsOffset)) {
            // Offsets count from the record itself, not from the tree's start, and are signed. A
            // group at position 0x20 with raw 3 has its array at 0x20 + 3 * 16 = 0x50; raw
            // 0xFFFFFFFF means one record back. The sum is done in 64 bits so it can't wrap.
            int64_t target = static_cast<int64_t>(at) + static_cast<int64_t>(static_cast<int32_t>(raw)) * unit;
            if (!AddressOf(target, extent, at, out)) return false;
        } else {
            uint32_t address = raw;
            // The addition wraps modulo 2^32, so a move to lower memory works too: with delta
            // 0xFFFFF000, 0x80002040 becomes 0x80001040. Null stays null, since it marks an absent
            // array and not a place in the tree.
            if (mR.mDelta != 0 && address != 0) address += mR.mDelta;
            *out = reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
            if (address != 0 && !CheckAddress(*out, extent, at)) return false;
            if (address == 0 && extent != 0) return Fail(at, "null location of a non-empty array");
        }
        if (reinterpret_cast<uintptr_t>(*out) > 0xFFFFFFFFu) return Fail(at, "tree lies above the 32-bit address range");
        // From here on the accessors read the word as an address; with the bit left set they would
        // add it to the record's own address.
        flags &= ~UGroupFormat::kLocationIsOffset;
        return true;
    }

    // Resolves a group's own array first, because the children can only be read once the whole
    // array is known to lie in one piece. Then it recurses into the child groups and finally
    // resolves the data entries.
    bool Group(UGroup* g, int depth) {
        uint64_t at = 0;
        PositionOf(g, &at);
        // The root is depth 1, so level 64 still passes. This bounds the recursion, and so the
        // stack used.
        if (depth > kMaxDepth) return Fail(at, "groups nest deeper than 64 levels");
        // Widened before adding, as the 32-bit counts could wrap to a small sum.
        uint64_t records = uint64_t(g->GroupCount()) + g->mDataCount;
        if (records > mBudget) return Fail(at, "more records than the tree can hold");
        // Records are charged per visit, before their array is touched. An array reached from two
        // groups is charged twice, so offsets that loop or share run out of budget even when the
        // nesting stays shallow.
        mBudget -= records;
        const void* array = nullptr;
        if (!Location(g, g->mFlags, g->mLocation.Raw(), UGroupFormat::kRecordSize, records * UGroupFormat::kRecordSize, &array)) return false;
        if (reinterpret_cast<uintptr_t>(array) % 4) return Fail(at, "child array is not aligned");
        g->mLocation.SetRaw(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(array)));
        UGroup* children = const_cast<UGroup*>(static_cast<const UGroup*>(array));
        for (uint32_t i = 0; i < g->GroupCount(); ++i)
            if (!Group(children + i, depth + 1)) return false;
        // Both record types are 16 bytes, so the data entries start right where the child groups
        // end.
        UData* data = reinterpret_cast<UData*>(children + g->GroupCount());
        for (uint32_t i = 0; i < g->mDataCount; ++i) {
            const void* where = nullptr;
            // The data's byte length is its owner's business; at least its start must lie in the tree.
            uint64_t extent = data[i].mCount ? 1 : 0;
            if (!Location(&data[i], data[i].mFlags, data[i].mLocation.Raw(), 1, extent, &where)) return false;
            data[i].mLocation.SetRaw(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(where)));
        }
        return true;
    }
};

// For tags 10, 20, 20, 40: searching 20 probes index 2 and steps back to index 1; searching 30
// ends on index 3 and returns 40; searching 50 returns 0 with the cursor at the end.
template <class Record>
unsigned Search(const Record*& cursor, unsigned count, unsigned tag) {
    if (count == 0) return 0;
    const Record* lo = cursor;
    const Record* hi = cursor + count;
    while (lo < hi) {
        const Record* probe = lo + (hi - lo) / 2;
        if (probe->mTag > tag) {
            hi = probe;
        } else if (probe->mTag < tag) {
            lo = probe + 1;
        } else {
            while (probe > cursor && (probe - 1)->mTag == tag) --probe;
            cursor = probe;
            return tag;
        }
    }
    // Here lo is the first record whose tag is greater than the one sought, or the end.
    const Record* end = cursor + count;
    cursor = lo;
    return lo < end ? lo->mTag : 0;
}

} // namespace

const void* UData::GetDataConst() const {
    if (mFlags & UGroupFormat::kLocationIsOffset)
        return reinterpret_cast<const unsigned char*>(this) + static_cast<int32_t>(mLocation.Raw());
    return mLocation.Get();
}

const UGroup* UGroup::GetArray() const {
    if (mFlags & UGroupFormat::kLocationIsOffset)
        return reinterpret_cast<const UGroup*>(reinterpret_cast<const unsigned char*>(this) +
                                               static_cast<int64_t>(static_cast<int32_t>(mLocation.Raw())) * UGroupFormat::kRecordSize);
    return mLocation.Get();
}

UGroup* UGroup::ConstCast() const { return (mFlags & UGroupFormat::kChangeable) ? const_cast<UGroup*>(this) : nullptr; }

unsigned UGroup::GroupCountType(unsigned typeTag) const {
    unsigned n = 0;
    for (const UGroup* g = GroupBegin(); g != GroupEnd(); ++g) n += g->TypeTag() == typeTag;
    return n;
}

unsigned UGroup::DataCountType(unsigned typeTag) const {
    unsigned n = 0;
    for (const UData* d = DataBegin(); d != DataEnd(); ++d) n += d->TypeTag() == typeTag;
    return n;
}

unsigned SearchTagArray(const UGroup*& cursor, unsigned count, unsigned tag) { return Search(cursor, count, tag); }
unsigned SearchTagArray(const UData*& cursor, unsigned count, unsigned tag) { return Search(cursor, count, tag); }

const UGroup* UGroup::GroupLocateTag(unsigned tag) const {
    const UGroup* cursor = GroupBegin();
    if (mFlags & UGroupFormat::kGroupsSorted) {
        // The cursor test matters for tag 0: an empty array also returns 0, which would look like
        // a match.
        return SearchTagArray(cursor, GroupCount(), tag) == tag && cursor != GroupEnd() ? cursor : GroupEnd();
    }
    for (; cursor != GroupEnd(); ++cursor)
        if (cursor->mTag == tag) return cursor;
    return GroupEnd();
}

const UData* UGroup::DataLocateTag(unsigned tag) const {
    const UData* cursor = DataBegin();
    if (mFlags & UGroupFormat::kDataSorted) {
        return SearchTagArray(cursor, mDataCount, tag) == tag && cursor != DataEnd() ? cursor : DataEnd();
    }
    for (; cursor != DataEnd(); ++cursor)
        if (cursor->mTag == tag) return cursor;
    return DataEnd();
}

const UGroup* UGroup::GroupLocateFirst(unsigned typeTag, unsigned low, unsigned high) const {
    if (low == 0xFFFFFFFFu) return GroupLocateTag(typeTag);
    const UGroup* cursor = GroupBegin();
    // The result is ignored because landing on the next greater tag is useful here. With 0x4142 in
    // the upper half, low 5 and high 9, the key is 0x41420005; if the indices present are 3 and 7,
    // the cursor stops on 7, which is in range. With high 6 the same search gives GroupEnd().
    SearchTagArray(cursor, GroupCount(), (typeTag & 0xFFFF0000u) | (low & 0xFFFFu));
    if (cursor != GroupEnd() && cursor->TypeTag() == typeTag && (cursor->mTag & 0xFFFFu) <= high) return cursor;
    return GroupEnd();
}

// Only the child-group part of the array moves; the data entries behind it stay put. Records with
// equal tags may change order, as std::sort is not stable.
void UGroup::GroupSort() {
    if (mFlags & UGroupFormat::kGroupsSorted) return;
    UGroup* begin = const_cast<UGroup*>(GroupBegin());
    if (GroupCount() >= 2)
        std::sort(begin, begin + GroupCount(), [](const UGroup& a, const UGroup& b) { return a.mTag < b.mTag; });
    // Set for empty and single-entry arrays too, which lets GroupLocateTag use the binary search
    // from then on.
    mFlags |= UGroupFormat::kGroupsSorted;
}

void UGroup::DataSort() {
    if (mFlags & UGroupFormat::kDataSorted) return;
    UData* begin = const_cast<UData*>(DataBegin());
    if (mDataCount >= 2) std::sort(begin, begin + mDataCount, [](const UData& a, const UData& b) { return a.mTag < b.mTag; });
    mFlags |= UGroupFormat::kDataSorted;
}

// Despite the name, the walk goes depth first: a group's data entries, then each child's whole
// subtree before the next sibling. EndGroup is called even when StartGroup returned 0.
void UGroup::ProcessBreadthFirst(Processor& processor) const {
    int result = processor.StartGroup(this);
    for (const UData* d = DataBegin(); result && d != DataEnd(); ++d) {
        if (processor.mStopData) {
            processor.mStopData = false;
            break;
        }
        // A zero here ends the data loop and also skips the child groups, whereas mStopData ends
        // only the data loop.
        result = processor.ProcessData(this, d);
    }
    if (result) {
        for (const UGroup* g = GroupBegin(); g != GroupEnd(); ++g) {
            if (processor.mStopChildren) {
                processor.mStopChildren = false;
                break;
            }
            // Nothing comes back from the child, so a zero returned inside its subtree does not
            // stop its siblings.
            g->ProcessBreadthFirst(processor);
        }
    }
    processor.EndGroup(this);
}

// Records are rewritten during the walk, so after a null return some may already hold resolved
// addresses.
UGroup* UGroup::Deserialize(unsigned count, const unsigned* sizes, const void** bases, unsigned delta, DataFault* fault) {
    DataFault local;
    if (!fault) fault = &local;
    *fault = DataFault();
    if (count == 0 || sizes[0] < UGroupFormat::kRecordSize || reinterpret_cast<uintptr_t>(bases[0]) % 4) {
        fault->Set(0, "no room for the root group");
        return nullptr;
    }
    UGroupResolverData data{count, sizes, bases, delta};
    uint64_t total = 0;
    for (unsigned i = 0; i < count; ++i) total += sizes[i];
    Resolver r{data, total / UGroupFormat::kRecordSize, DataFault()};
    UGroup* root = const_cast<UGroup*>(static_cast<const UGroup*>(bases[0]));
    if (!r.Group(root, 1)) {
        *fault = r.mFault;
        return nullptr;
    }
    return root;
}

// Runs before the walk fetches the group's arrays, so sorting cannot disturb an iteration in
// progress. Returning 1 for an unchangeable group too lets the walk reach changeable groups below
// it.
int UGroupRecursiveSort::StartGroup(const UGroup* group) {
    if (UGroup* g = group->ConstCast()) {
        g->GroupSort();
        g->DataSort();
    }
    return 1;
}

void UDataGroupEncodeTag(unsigned tag, bool indexed, char* buffer) {
    auto c = [](unsigned v) { return static_cast<char>(v & 0xFF); };
    if (indexed) {
        snprintf(buffer, 9, "{%c%c%04x}", c(tag >> 24), c(tag >> 16), tag & 0xFFFFu);
    } else {
        snprintf(buffer, 9, "{%c%c%c%c}", c(tag >> 24), c(tag >> 16), c(tag >> 8), c(tag));
    }
}

void bChunkCarpHeader::PlatformEndianSwap() {}

UGroup* UGroupResolveChunkTree(bChunk* chunk, DataFault& fault) {
    fault = DataFault();
    unsigned char* payload = chunk->GetData();
    unsigned char* end = payload + chunk->GetSize();
    // Rounds up to the next multiple of 16: a payload at 0x1008 puts the header at 0x1010, giving
    // a headerOffset of 8.
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(payload) + 15) & ~uintptr_t(15);
    unsigned char* at = reinterpret_cast<unsigned char*>(aligned);
    uint64_t headerOffset = static_cast<uint64_t>(at - payload);
    if (at + UGroupFormat::kHeaderSize > end) {
        fault.Set(0, "no room for the tree header");
        return nullptr;
    }
    bChunkCarpHeader* header = reinterpret_cast<bChunkCarpHeader*>(at);
    bool resolved = (header->mFlags & UGroupFormat::kHeaderResolved) != 0;
    if (!resolved) header->PlatformEndianSwap();
    unsigned char* rootAt = at + UGroupFormat::kHeaderSize;
    if (header->mSize > static_cast<uint64_t>(end - rootAt)) {
        fault.Set(headerOffset, "tree of %u bytes runs past the chunk's %u bytes", header->mSize, chunk->GetSize());
        return nullptr;
    }
    UGroup* root = reinterpret_cast<UGroup*>(rootAt);
    // The header's address stands for the whole tree when measuring a move: resolved at 0x80001000
    // and now at 0x80003000 gives a delta of 0x2000.
    uint32_t own = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(header));
    // A header that says "resolved here" is walked too, with no distance: the
    // walk then only checks the addresses (and resolves any offsets left), so a
    // file that claims to be resolved at its load address is not trusted blindly.
    unsigned delta = resolved ? own - header->mResolvedAddress.Raw() : 0;
    unsigned size = header->mSize;
    const void* base = rootAt;
    if (!UGroup::Deserialize(1, &size, &base, delta, &fault)) {
        // Deserialize counts from the root, while this function reports from the payload's start,
        // so the alignment gap and the header are added.
        fault.mOffset += headerOffset + UGroupFormat::kHeaderSize;
        return nullptr;
    }
    // Recorded only after success, as the base from which the next move's delta is measured.
    header->mResolvedAddress.SetRaw(own);
    header->mFlags |= UGroupFormat::kHeaderResolved;
    return root;
}

// Works through the overload above, so both apply the same checks; the name is used only in the
// report and may be null.
UGroup* UGroupResolveChunkTree(bChunk* chunk, const char* name) {
    DataFault fault;
    UGroup* root = UGroupResolveChunkTree(chunk, fault);
    if (!root)
        OSReport("%s: chunk 0x%08X tree @0x%llX: %s\n", name ? name : "(unnamed bundle)", chunk->GetID(),
                 static_cast<unsigned long long>(fault.mOffset), fault.mText);
    return root;
}
