// The script heap's allocator: exact-size free lists over a bump region, no
// per-block header, no splitting or merging. A full pool overflows into
// emergency blocks from the main heap until the next reset.
#include "foundation/memory/heap.h"
#include "script/runtime/lua_runtime.h"

#include <cstring>

namespace {

// A free block keeps the link to the next one in its own first bytes, so a list costs no extra
// memory, but writing to a freed block breaks its list.
void* NextOf(void* block) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}
void SetNext(void* block, void* next) { std::memcpy(block, &next, sizeof next); }

} // namespace

bool LuaRuntimeBase::InPool(const void* p) const {
    const u8* b = static_cast<const u8*>(p);
    return mPoolStart != nullptr && b >= mPoolStart && b < mPoolStart + mPoolSize;
}

// A nonzero newSize always moves the block, even when both sizes round to the same units. Going
// from 16 to 40 bytes copies 16 and puts the old block on list 2. oldSize must round to the units
// the block was allocated with, since Free picks the list from it.
void* LuaRuntimeBase::Resize(void* block, u32 oldSize, u32 newSize) {
    void* fresh = nullptr;
    if (newSize != 0) {
        // Taken before the old block is released, so it never serves its own copy.
        fresh = Alloc(newSize);
        if (block != nullptr) std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
    }
    if (block != nullptr) Free(block, oldSize);
    return fresh;
}

void* LuaRuntimeBase::Alloc(u32 size) {
    const u32 units = u32((u64(size) + kUnitBytes - 1) / kUnitBytes);
    if (units >= 1 && units < kSmallLists) {
        if (void* b = mSmallFreeLists[units]) {
            mSmallFreeLists[units] = NextOf(b);
            return b;
        }
    } else if (units >= kSmallLists) {
        if (void* b = mLargeFree.Pop(units)) return b;
    }
    // The test uses the exact size, the advance the rounded one: with 100 bytes left, a request
    // for 100 is refused, while 99 is served and brings mUsed to the pool's end.
    if (u64(mUsed) + size < mPoolSize) {
        void* b = mPoolStart + mUsed;
        mUsed = u32((u64(mUsed) + size + kUnitBytes - 1) & ~u64(kUnitBytes - 1));
        if (u64(mUsed) + mResetMargin > mPoolSize) mResetWanted = true;
        return b;
    }
    mResetWanted = true;
    return AllocEmergency(size);
}

void LuaRuntimeBase::Free(void* block, u32 size) {
    // Only a block outside the pool can be an emergency block, so the linear
    // search is skipped for the pool's own blocks.
    if (!InPool(block)) {
        FreeEmergency(block);
        return;
    }
    const u32 units = u32((u64(size) + kUnitBytes - 1) / kUnitBytes);
    // A zero-size block took no pool bytes, so its address may also belong to the next allocation;
    // listing it would hand out that memory twice.
    if (units == 0) return;
    if (units < kSmallLists) {
        SetNext(block, mSmallFreeLists[units]);
        mSmallFreeLists[units] = block;
        return;
    }
    mLargeFree.Push(block, units);
}

void* LuaRuntimeBase::AllocEmergency(u32 size) {
    auto* e = static_cast<EmergencyBlock*>(AllocateEmergencyMemory(size + u32(sizeof(EmergencyBlock))));
    e->mNext = nullptr;
    e->mSize = size;
    e->mPad = 0;
    if (mEmergency.mLast != nullptr)
        mEmergency.mLast->mNext = e;
    else
        mEmergency.mFirst = e;
    mEmergency.mLast = e;
    ++mEmergency.mCount;
    mEmergency.mBytes += size;
    return e + 1;
}

bool LuaRuntimeBase::FreeEmergency(void* block) {
    EmergencyBlock* prev = nullptr;
    for (EmergencyBlock* e = mEmergency.mFirst; e != nullptr; prev = e, e = e->mNext) {
        if (static_cast<void*>(e + 1) != block) continue;
        (prev != nullptr ? prev->mNext : mEmergency.mFirst) = e->mNext;
        if (mEmergency.mLast == e) mEmergency.mLast = prev;
        --mEmergency.mCount;
        mEmergency.mBytes -= e->mSize;
        bFree(e);
        return true;
    }
    return false;
}

void LuaRuntimeBase::FreeEmergencyAllocations() {
    for (EmergencyBlock* e = mEmergency.mFirst; e != nullptr;) {
        // Read before bFree, as the link lives in the block being released.
        EmergencyBlock* next = e->mNext;
        bFree(e);
        e = next;
    }
    mEmergency = EmergencyAllocList{};
}

// Returns the link, not the head, so callers can replace or append in place. Sizes of 16 and 272
// units can share a bucket, so the chain is searched by mUnits; a miss ends at the chain's null
// link.
LuaRuntimeBase::LargeFreeBlockMap::Head** LuaRuntimeBase::LargeFreeBlockMap::Find(u32 units) {
    Head** link = &mBuckets[units % kBuckets];
    while (*link != nullptr && (*link)->mUnits != units) link = &(*link)->mNextHead;
    return link;
}

void* LuaRuntimeBase::LargeFreeBlockMap::Pop(u32 units) {
    Head** link = Find(units);
    Head* head = *link;
    if (head == nullptr) return nullptr;
    auto* next = static_cast<Head*>(head->mNextInList);
    if (next != nullptr) {
        // The next block becomes the head, and its own mNextHead may be stale from when it was
        // pushed. If a 272-unit head has since joined the chain behind the popped 16-unit head,
        // only the popped head's link still reaches it.
        next->mNextHead = head->mNextHead;
        next->mUnits = units;
        *link = next;
    } else {
        *link = head->mNextHead;
    }
    return head;
}

void LuaRuntimeBase::LargeFreeBlockMap::Push(void* block, u32 units) {
    static_assert(sizeof(Head) <= kSmallLists * kUnitBytes, "a head fits in the smallest large block");
    Head** link = Find(units);
    auto* head = static_cast<Head*>(block);
    head->mNextInList = *link;
    head->mUnits = units;
    head->mNextHead = *link != nullptr ? (*link)->mNextHead : nullptr;
    *link = head;
}

void LuaRuntimeBase::LargeFreeBlockMap::Clear() {
    // Drops the heads only; the links inside the free blocks stay as they are and no memory is
    // released.
    for (Head*& b : mBuckets) b = nullptr;
}

// Counts distinct sizes, not blocks: two free blocks of 16 units are one entry.
u32 LuaRuntimeBase::LargeFreeBlockMap::CountEntries() const {
    u32 n = 0;
    for (const Head* b : mBuckets)
        for (const Head* h = b; h != nullptr; h = h->mNextHead) ++n;
    return n;
}
