// Slot pools: taking and returning slots, growth by expansion blocks and the
// clean-up that gives emptied expansions back to the heap.
#include "foundation/memory/slot_pool.h"
#include "foundation/memory/heap.h"

#include <cstring>

// Hands out fixed-size slots from heap blocks and keeps the free ones in a singly linked list
// threaded through the slots themselves. The main block's header holds that one list and the
// counts for the whole pool, while expansion blocks hang off it and contribute only their slot
// areas. Taking pops the head and returning pushes it, so the last slot freed is the first reused.
// Growth puts new slots ahead of the list, and clean-up must filter an emptied expansion's slots
// out of it before the block goes back to the heap. The manager creates, lists and deletes pools.
SlotPoolManager TheSlotPoolManager;

namespace {

Ptr32<void>* LinkOf(void* slot) { return static_cast<Ptr32<void>*>(slot); }
void* NextFree(void* slot) { return LinkOf(slot)->Get(); }
void SetNextFree(void* slot, void* next) { LinkOf(slot)->Set(next); }

} // namespace

SlotPool* SlotPool::NewBlock(int slotSize, int count, const char* name, int heapFlags) {
    // Rounds up to whole words: 5 becomes 8 and 13 becomes 16. A size of 0 stays 0 here, so the
    // next line raises it to 4, the least that holds a free link.
    slotSize = (slotSize + 3) & ~3;
    if (slotSize < 4) slotSize = 4;
    if (count < 0) count = 0;
    void* block = bMalloc(static_cast<int>(sizeof(SlotPool)) + slotSize * count, heapFlags);
    if (!block) return nullptr;
    SlotPool* pool = static_cast<SlotPool*>(block);
    // DeleteSlotPool tests for this self-link to tell an unlisted pool from a listed one.
    pool->mNext = pool->mPrev = pool; // not on any list yet
    pool->mNextExpansion = nullptr;
    pool->mName = name;
    pool->mFreeSlots = nullptr;
    pool->mFlags = SLOTPOOL_DEFAULT_FLAGS;
    pool->mNumAllocatedSlots = 0;
    pool->mHeapFlags = heapFlags;
    pool->mNumSlots = count;
    pool->mSlotSize = slotSize;
    pool->mTotalNumSlots = count;
    // A local head lets ChainSlots write its first link like the others, because mFreeSlots is a
    // native pointer and not a 32-bit link.
    Ptr32<void> head;
    head.Set(nullptr);
    pool->ChainSlots(&head, nullptr);
    pool->mFreeSlots = head.Get();
    return pool;
}

// Walks the area in address order, writing each slot's address into the link before it. With three
// slots, *link gets slot 0, slot 0 gets slot 1, slot 1 gets slot 2 and slot 2 gets end. With no
// slots, *link gets end directly.
void SlotPool::ChainSlots(Ptr32<void>* link, void* end) {
    u8* slot = SlotArea();
    for (int i = 0; i < mNumSlots; ++i, slot += mSlotSize) {
        link->Set(slot);
        link = LinkOf(slot);
    }
    link->Set(end);
}

bool SlotPool::AreaContains(const void* p) const {
    const u8* area = SlotArea();
    return p >= area && p < area + static_cast<size_t>(mNumSlots) * mSlotSize;
}

void SlotPool::ClearSlot(void* slot, bool keepLink) const {
    // Whole 32-bit words only; a chain keeps its link word.
    size_t words = static_cast<size_t>(mSlotSize) / 4;
    // A 12-byte slot with its link kept has bytes 4 to 11 cleared; a 4-byte slot then has nothing
    // to clear.
    u8* from = static_cast<u8*>(slot) + (keepLink ? 4 : 0);
    if (keepLink) --words;
    std::memset(from, 0, words * 4);
}

void* SlotPool::FastMalloc() {
    void* slot = mFreeSlots;
    if (!slot) return nullptr;
    // The link must be read before the slot is handed out, since the caller may overwrite that
    // word.
    mFreeSlots = NextFree(slot);
    ++mNumAllocatedSlots;
    return slot;
}

void* SlotPool::Malloc() {
    // The step is based on the main block's own slot count, not the total, so growth is constant:
    // a pool of 8 gains 3 slots each time.
    if (!mFreeSlots && (mFlags & SLOTPOOL_EXPANDABLE)) ExpandSlotPool(mNumSlots / 4 + 1);
    void* slot = FastMalloc();
    if (slot && (mFlags & SLOTPOOL_ZERO_FILL)) ClearSlot(slot, false);
    return slot;
}

// Cuts the first n slots off the free list in one piece, so the chain keeps the list's order.
void* SlotPool::Malloc(int n, void** last) {
    if (n <= 0) return nullptr;
    if (CountFreeSlots() < n) {
        if (!(mFlags & SLOTPOOL_EXPANDABLE)) return nullptr;
        int grow = mNumSlots / 4 + 1;
        // Growing by at least n means the new block alone can meet the request, whatever was free
        // before.
        ExpandSlotPool(grow > n ? grow : n);
    }
    void* first = mFreeSlots;
    void* slot = first;
    // Walks n - 1 links to the last slot of the chain; the count check and growth above ensure
    // that the list is long enough.
    for (int i = 1; i < n; ++i) slot = NextFree(slot);
    mFreeSlots = NextFree(slot);
    // Ends the caller's chain. Without this, its last slot would still lead into the pool's free
    // list.
    SetNextFree(slot, nullptr);
    mNumAllocatedSlots += n;
    // The loop follows the same links it must preserve, so only the words after the link are
    // cleared.
    if (mFlags & SLOTPOOL_ZERO_FILL)
        for (void* s = first; s; s = NextFree(s)) ClearSlot(s, true);
    if (last) *last = slot;
    return first;
}

void SlotPool::Free(void* slot) {
    SetNextFree(slot, mFreeSlots);
    mFreeSlots = slot;
    --mNumAllocatedSlots;
}

void SlotPool::Flush() {
    Ptr32<void> head;
    head.Set(nullptr);
    Ptr32<void>* link = &head;
    for (SlotPool* block = this; block; block = block->mNextExpansion) {
        block->ChainSlots(link, nullptr);
        // Moves on to the last slot of this block, so the next block's chain is joined there. An
        // empty block leaves the link where it was.
        if (block->mNumSlots > 0) link = LinkOf(block->SlotArea() + (block->mNumSlots - 1) * block->mSlotSize);
    }
    mFreeSlots = head.Get();
    mNumAllocatedSlots = 0;
}

int SlotPool::GetSlotNumber(const void* p) const {
    int base = 0;
    for (const SlotPool* block = this; block; block = block->mNextExpansion) {
        if (block->AreaContains(p))
            return base + static_cast<int>((static_cast<const u8*>(p) - block->SlotArea()) / block->mSlotSize);
        // Numbers continue from block to block: with 8 main slots and expansions of 3, the second
        // expansion starts at 11.
        base += block->mNumSlots;
    }
    return -1;
}

void* SlotPool::GetSlot(int n) const {
    if (n < 0) return nullptr;
    for (const SlotPool* block = this; block; block = block->mNextExpansion) {
        if (n < block->mNumSlots) return block->SlotArea() + static_cast<size_t>(n) * block->mSlotSize;
        n -= block->mNumSlots;
    }
    return nullptr;
}

// Marks the free slots by number in a temporary byte table, then counts through the unmarked ones.
// The cost grows with the pool, and the table comes from the heap.
void* SlotPool::GetAllocatedSlot(int n) {
    if (n < 0 || mTotalNumSlots == 0) return nullptr;
    u8* isFree = static_cast<u8*>(bMalloc(mTotalNumSlots, 0));
    std::memset(isFree, 0, mTotalNumSlots);
    for (void* s = mFreeSlots; s; s = NextFree(s)) {
        int k = GetSlotNumber(s);
        if (k >= 0) isFree[k] = 1;
    }
    void* found = nullptr;
    // n drops only when a slot in use is passed. With slots 0 and 3 free, n = 2 skips slots 1 and
    // 2 and finds slot 4.
    for (int k = 0; k < mTotalNumSlots && !found; ++k)
        if (!isFree[k] && n-- == 0) found = GetSlot(k);
    bFree(isFree);
    return found;
}

void SlotPool::ExpandSlotPool(int k) {
    SlotPool* expansion = NewBlock(mSlotSize, k, mName, mHeapFlags);
    expansion->mFlags = mFlags;
    SlotPool** tail = &mNextExpansion;
    while (*tail) tail = &(*tail)->mNextExpansion;
    *tail = expansion;
    // The new slots go first, ahead of whatever was free.
    if (k > 0) {
        // Joins the last new slot to the old list before the head is replaced, or the slots that
        // were free would be lost.
        SetNextFree(expansion->SlotArea() + (k - 1) * mSlotSize, mFreeSlots);
        mFreeSlots = expansion->SlotArea();
    }
    // Only the main block owns a free list; the expansion's slots are now part of it.
    expansion->mFreeSlots = nullptr;
    mTotalNumSlots += k;
}

void SlotPool::CleanupExpandedSlotPools() {
    if (!mNextExpansion) return;
    // Starts each expansion as fully used, then the walk over the free list takes one off per free
    // slot. A count of 0 marks a block that can go.
    for (SlotPool* e = mNextExpansion; e; e = e->mNextExpansion) e->mNumAllocatedSlots = e->mNumSlots;
    for (void* s = mFreeSlots; s; s = NextFree(s)) {
        for (SlotPool* e = mNextExpansion; e; e = e->mNextExpansion) {
            if (!e->AreaContains(s)) continue;
            --e->mNumAllocatedSlots;
            break;
        }
    }
    SlotPool** link = &mNextExpansion;
    while (SlotPool* e = *link) {
        if (e->mNumAllocatedSlots != 0) {
            link = &e->mNextExpansion;
            continue;
        }
        // Drop its slots from the free list, keeping the order of the others.
        Ptr32<void> head;
        head.Set(mFreeSlots);
        Ptr32<void>* prev = &head;
        // Unlinks matching slots by rewriting the previous link, and prev stays put after a
        // removal so that runs of them are handled too.
        while (void* s = prev->Get()) {
            if (e->AreaContains(s)) prev->Set(NextFree(s));
            else prev = LinkOf(s);
        }
        mFreeSlots = head.Get();
        mTotalNumSlots -= e->mNumSlots;
        *link = e->mNextExpansion;
        bFree(e);
    }
}

SlotPool* SlotPoolManager::NewSlotPool(int slotSize, int count, const char* name, int heapFlags) {
    SlotPool* pool = SlotPool::NewBlock(slotSize, count, name, heapFlags);
    if (pool && mEnterNewPools) mPools.AddTail(pool);
    return pool;
}

void SlotPoolManager::DeleteSlotPool(SlotPool* pool) {
    if (!pool) return;
    // Pools created while mEnterNewPools was off still link to themselves and have no list to
    // leave.
    if (pool->mNext != pool) pool->Remove();
    SlotPool* block = pool;
    while (block) {
        // The link lies inside the block, so it is read before the block is freed.
        SlotPool* next = block->mNextExpansion;
        bFree(block);
        block = next;
    }
}

void SlotPoolManager::CleanupExpandedSlotPools() {
    for (bNode* n = mPools.GetHead(); n != mPools.EndOfList(); n = n->GetNext()) static_cast<SlotPool*>(n)->CleanupExpandedSlotPools();
}

SlotPool* bNewSlotPool(int slotSize, int count, const char* name, int heapFlags) {
    return TheSlotPoolManager.NewSlotPool(slotSize, count, name, heapFlags);
}

void bDeleteSlotPool(SlotPool* pool) { TheSlotPoolManager.DeleteSlotPool(pool); }
