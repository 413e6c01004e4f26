// The object state store: keyed blocks bump-allocated in one fixed buffer,
// indexed by a persistent and a session map, compacted when the buffer runs
// full. Saved games carry the persistent blocks byte for byte behind
// big-endian headers.
#include "gameplay/career/career_bytes.h"
#include "gameplay/manager/gmanager.h"

#include "foundation/memory/heap.h"

#include <algorithm>
#include <cstring>

// ---- ObjectStateMap ------------------------------------------------------------

unsigned ObjectStateMap::LowerBound(u32 key) const {
    // Searches the half-open range lo to hi. The result is the first index whose key is not below
    // the wanted one, or mCount when no key reaches it, so it serves both as the hit and as the
    // place to insert. With keys 10, 20, 30 and key 20, mid goes 1, then 0, and the answer is 1.
    unsigned lo = 0, hi = mCount;
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (mEntries[mid].mKey < key) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

ObjectStateMap::Entry* ObjectStateMap::Find(u32 key) {
    const unsigned i = LowerBound(key);
    // The bound is tested first because LowerBound may answer mCount, where an entry left by Erase
    // or Clear, or the end of the array, lies.
    return i < mCount && mEntries[i].mKey == key ? &mEntries[i] : nullptr;
}

bool ObjectStateMap::Set(u32 key, u32 offset) {
    const unsigned i = LowerBound(key);
    if (i < mCount && mEntries[i].mKey == key) {
        mEntries[i].mOffset = offset;
        return true;
    }
    // Reached only for a new key, so changing the offset of a known key works even in a full map.
    if (mCount >= kCapacity) return false;
    std::memmove(&mEntries[i + 1], &mEntries[i], (mCount - i) * sizeof(Entry));
    mEntries[i] = Entry{key, offset};
    ++mCount;
    return true;
}

void ObjectStateMap::Erase(u32 key) {
    const unsigned i = LowerBound(key);
    if (i >= mCount || mEntries[i].mKey != key) return;
    std::memmove(&mEntries[i], &mEntries[i + 1], (mCount - i - 1) * sizeof(Entry));
    --mCount;
}

// ---- The store --------------------------------------------------------------------

void GManagerBase::AllocateObjectStateStorage() {
    if (mStateBase != nullptr) return;
    mStateBase = static_cast<u8*>(AllocateObjectStateBuffer(kObjectStateCapacity));
    mStateTop = mStateBase;
    mStateCapacity = kObjectStateCapacity;
}

void GManagerBase::ReleaseObjectStateStorage() {
    // The offsets mean nothing without the buffer, so both maps are emptied with it.
    mPersistent.Clear();
    mSession.Clear();
    if (mStateBase) bFree(mStateBase);
    mStateBase = mStateTop = nullptr;
    mStateCapacity = 0;
}

void* GManagerBase::AllocObjectStateBlock(u32 key, unsigned size, bool persistent) {
    if (mStateBase == nullptr) return nullptr;
    ObjectStateMap& map = persistent ? mPersistent : mSession;
    const u32 reduced = ReduceKey(key);
    // Only the map of the requested kind is searched for a block to reuse.
    if (ObjectStateMap::Entry* e = map.Find(reduced)) {
        ObjectStateBlockHeader* h = HeaderAt(e->mOffset);
        if (h->mSize >= size) {
            // A shrunk block stays in place, and the next compaction packs it by this smaller
            // size.
            h->mSize = size;
            return h + 1;
        }
        ClearObjectStateBlock(key);
    }
    // Compared in 64 bits before narrowing, so a size near 0xFFFFFFFF is refused instead of
    // wrapping to a small one.
    if (OccupiedSize(size) > mStateCapacity) return nullptr;
    const unsigned need = unsigned(OccupiedSize(size));
    if (GetObjectStateUsed() + need > mStateCapacity) {
        // Compaction moves blocks, so pointers handed out earlier may no longer point at their
        // data after this call.
        DefragObjectStateStorage();
        if (GetObjectStateUsed() + need > mStateCapacity) return nullptr;
    }
    ObjectStateBlockHeader* h = reinterpret_cast<ObjectStateBlockHeader*>(mStateTop);
    // Indexed before the top moves, so a full map takes no space.
    if (!map.Set(reduced, u32(mStateTop - mStateBase))) return nullptr;
    mStateTop += need;
    // Clears the padding too, since saves copy it: 20 bytes occupy 32 with the header, and 24 are
    // zeroed.
    if (persistent) std::memset(h + 1, 0, need - sizeof(ObjectStateBlockHeader));
    h->mKey = key;
    h->mSize = size;
    return h + 1;
}

void* GManagerBase::GetObjectStateBlock(u32 key) {
    const u32 reduced = ReduceKey(key);
    // A session block hides a persistent one of the same key.
    for (ObjectStateMap* map : {&mSession, &mPersistent})
        if (ObjectStateMap::Entry* e = map->Find(reduced)) return HeaderAt(e->mOffset) + 1;
    return nullptr;
}

unsigned GManagerBase::GetObjectStateBlockSize(u32 key) {
    const u32 reduced = ReduceKey(key);
    for (ObjectStateMap* map : {&mSession, &mPersistent})
        if (ObjectStateMap::Entry* e = map->Find(reduced)) return HeaderAt(e->mOffset)->mSize;
    return 0;
}

void GManagerBase::ClearObjectStateBlock(u32 key) {
    const u32 reduced = ReduceKey(key);
    // Only the index entries go; the bytes stay as garbage below the top until a compaction.
    mPersistent.Erase(reduced);
    mSession.Erase(reduced);
}

void GManagerBase::ClearAllSessionData() {
    mSession.Clear();
    DefragObjectStateStorage();
}

void GManagerBase::DefragObjectStateStorage() {
    if (mStateBase == nullptr) return;
    // Every entry of either map references its own block of at least 16 bytes
    // between base and top: together they hold at most capacity / 16 entries.
    struct Ref {
        u32 mOffset;
        ObjectStateMap::Entry* mEntry;
    };
    static_assert(ObjectStateMap::kCapacity * 16 == kObjectStateCapacity);
    Ref refs[ObjectStateMap::kCapacity];
    unsigned n = 0;
    for (ObjectStateMap* map : {&mPersistent, &mSession})
        for (unsigned i = 0; i < map->Size() && n < ObjectStateMap::kCapacity; ++i)
            refs[n++] = Ref{map->At(i).mOffset, &map->At(i)};
    // The maps are in key order, but blocks must slide down in address order so that none lands on
    // one not yet moved.
    std::sort(refs, refs + n, [](const Ref& a, const Ref& b) { return a.mOffset < b.mOffset; });
    u32 cursor = 0;
    for (unsigned i = 0; i < n; ++i) {
        // Read before the move, which may overwrite the old header.
        const unsigned occupied = unsigned(OccupiedSize(HeaderAt(refs[i].mOffset)->mSize));
        if (refs[i].mOffset != cursor) std::memmove(mStateBase + cursor, mStateBase + refs[i].mOffset, occupied);
        refs[i].mEntry->mOffset = cursor;
        cursor += occupied;
    }
    mStateTop = mStateBase + cursor;
}

bool GManagerBase::SavePersistentStateBlocks(u8*& cursor, const u8* start, unsigned size, unsigned& count) const {
    count = mPersistent.Size();
    const u8* end = start + size;
    for (unsigned i = 0; i < mPersistent.Size(); ++i) {
        const ObjectStateBlockHeader* h = HeaderAt(mPersistent.At(i).mOffset);
        const u64 occupied = OccupiedSize(h->mSize);
        // The first test keeps the unsigned difference from wrapping.
        if (cursor > end || u64(end - cursor) < occupied) return false;
        std::memcpy(cursor, h, occupied);
        // The copy brought the header in native byte order; only the saved one is rewritten.
        CareerBytes::PutU32(cursor, h->mKey);
        CareerBytes::PutU32(cursor + 4, h->mSize);
        cursor += occupied;
    }
    return true;
}

bool GManagerBase::LoadPersistentStateBlocks(const u8*& cursor, const u8* end, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (cursor > end || unsigned(end - cursor) < sizeof(ObjectStateBlockHeader)) return false;
        const ObjectStateBlockHeader h{CareerBytes::GetU32(cursor), CareerBytes::GetU32(cursor + 4)};
        const u64 occupied = OccupiedSize(h.mSize);
        if (occupied > u64(end - cursor)) return false;
        // A block the store can't take is passed over, and the blocks after it still load.
        if (void* data = AllocObjectStateBlock(h.mKey, h.mSize, true))
            std::memcpy(data, cursor + sizeof h, h.mSize);
        cursor += occupied;
    }
    return true;
}
