// Slot pools: fixed-size objects from one heap block, free slots chained through
// their first 32-bit word, O(1) take and return. A pool may grow by chaining
// expansion blocks and gives them back once all their slots are free again.
#pragma once
#include "foundation/base/list.h"
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

enum SlotPoolFlags : u32 {
    SLOTPOOL_EXPANDABLE = 1, // grow when a request cannot be met
    SLOTPOOL_ZERO_FILL = 2,  // clear every slot handed out (bOMalloc: all of it; chains: all but the link)
    SLOTPOOL_FLAG_4 = 4,     // carries no behaviour
    SLOTPOOL_FLAG_8 = 8,     // carries no behaviour
    SLOTPOOL_DEFAULT_FLAGS = 15,
};

// One heap block: this header, then the slots (slot i at block + sizeof(SlotPool)
// + i * slot size). Expansion blocks have the same layout. The header holds
// native pointers, so it is 64 bytes here; slot areas stay 16-byte aligned.
// Slot memory comes from the pooled heap (below 4 GB): the free links inside
// slots are 32-bit addresses, so 4-byte slots work.
class SlotPool : public bTNode<SlotPool> {
public:
    // Takes a slot, growing an expandable pool when none is free; cleared with SLOTPOOL_ZERO_FILL.
    // Null when no slot is free and the pool cannot grow.
    void* Malloc();
    // Takes a slot without growing and without clearing; null when none is free.
    void* FastMalloc();
    // A chain of n slots linked through their first words (read with NextInChain),
    // the last one's link null; *last gets the last slot. Null for n = 0 or when
    // n slots cannot be had (the pool is then untouched).
    void* Malloc(int n, void** last);
    // Pushes the slot back on the front of the free list. No validation: each slot
    // must go back once, to its own pool.
    void Free(void* slot);
    // Every slot of every block becomes free (address order, main block first).
    void Flush();

    int GetSlotNumber(const void* p) const; // global slot number, -1 when outside every slot area
    void* GetSlot(int n) const;             // null when out of range
    void* GetAllocatedSlot(int n);          // the n-th slot in use (global order), null if fewer
    bool IsFull() const { return mNumAllocatedSlots == mTotalNumSlots; }
    int CountFreeSlots() const { return mTotalNumSlots - mNumAllocatedSlots; }
    int CountTotalSlots() const { return mTotalNumSlots; }
    int CountAllocatedSlots() const { return mNumAllocatedSlots; }
    int GetSlotSize() const { return mSlotSize; }
    const char* GetName() const { return mName; }
    u32 GetFlags() const { return mFlags; }
    void SetFlag(u32 flag) { mFlags |= flag; }
    void ClearFlag(u32 flag) { mFlags &= ~flag; }
    SlotPool* GetNextExpansion() const { return mNextExpansion; }

    // Frees every expansion whose slots are all free.
    void CleanupExpandedSlotPools();

    // The next slot of a chain from Malloc(n, last), null at its end.
    static void* NextInChain(void* slot) { return static_cast<Ptr32<void>*>(slot)->Get(); }

    // Builds the header and chains all slots of a new block (used by the manager).
    static SlotPool* NewBlock(int slotSize, int count, const char* name, int heapFlags);

private:
    u8* SlotArea() const { return reinterpret_cast<u8*>(const_cast<SlotPool*>(this + 1)); }
    bool AreaContains(const void* p) const;
    void ExpandSlotPool(int k);
    void ChainSlots(Ptr32<void>* link, void* end); // chains this block's slots after *link; returns at end
    void ClearSlot(void* slot, bool keepLink) const;

    SlotPool* mNextExpansion; // null at the end of the chain
    const char* mName;        // not copied
    void* mFreeSlots;         // first free slot (main block; null in expansions)
    u32 mFlags;
    int mNumAllocatedSlots;   // main block; scratch counter of expansions during a clean-up
    int mHeapFlags;
    int mNumSlots;            // in this block
    int mSlotSize;            // bytes, a multiple of 4
    int mTotalNumSlots;       // main block and all expansions (main block only)

    friend class SlotPoolManager;
};
static_assert(sizeof(SlotPool) == 64);

// Keeps the list of every pool (TheSlotPoolManager, built before main).
class SlotPoolManager {
public:
    constexpr SlotPoolManager() = default;
    SlotPool* NewSlotPool(int slotSize, int count, const char* name, int heapFlags);
    void DeleteSlotPool(SlotPool* pool);
    void CleanupExpandedSlotPools();
    bList& GetPools() { return mPools; }
    void ResetForTests() { mPools.InitList(); }

    bool mEnterNewPools = true;

private:
    bList mPools;
};
extern SlotPoolManager TheSlotPoolManager;

// slotSize is raised to a multiple of 4; heapFlags is the bMalloc flags word
// for the block and every expansion. The heap stops rather than return null.
SlotPool* bNewSlotPool(int slotSize, int count, const char* name, int heapFlags);
void bDeleteSlotPool(SlotPool* pool); // frees the main block and every expansion; null is ignored
inline void* bOMalloc(SlotPool* pool) { return pool->Malloc(); }
inline void* bMalloc(SlotPool* pool) { return pool->FastMalloc(); }
inline void bFree(SlotPool* pool, void* slot) { pool->Free(slot); }
inline void bFlushSlotPool(SlotPool* pool) { pool->Flush(); }
inline int bGetSlotNumber(SlotPool* pool, const void* p) { return pool->GetSlotNumber(p); }
inline bool bIsSlotPoolFull(SlotPool* pool) { return pool->IsFull(); }
inline int bCountFreeSlots(SlotPool* pool) { return pool->CountFreeSlots(); }
inline int bCountTotalSlots(SlotPool* pool) { return pool->CountTotalSlots(); }
