// The vinyl system's allocator over the pooled heap.
#include "cars/skins/vinyl_allocator.h"

#include "foundation/memory/heap.h"

void VinylSystemAllocator::AddAllocation(void** slot, u32 size, u32 flags) {
    if (mCount == kMaxAllocations) {
        mOverflow = true;
        return;
    }
    mInfo[mCount++] = {slot, nullptr, size, flags};
}

bool VinylSystemAllocator::AllocateAll() {
    if (mOverflow) return false;
    bMemoryInit(); // the pools exist before their free blocks are asked about
    for (int i = 0; i < mCount; ++i) {
        AllocInfo& a = mInfo[i];
        if (a.mBlock != nullptr) continue;
        if (a.mSize > 0x7FFFFFFFu) return false;
        // The pool bits of the flags name the pool: first the default pool, then pool 7.
        const int flags = int(a.mFlags) & ~BMALLOC_POOL_MASK;
        int pool = -1;
        if (bLargestMalloc(flags) >= int(a.mSize)) pool = 0;
        else if (bLargestMalloc(flags | kFallbackPool) >= int(a.mSize)) pool = kFallbackPool;
        if (pool < 0) return false;
        a.mBlock = bMalloc(int(a.mSize), flags | pool);
        *a.mSlot = a.mBlock;
    }
    return true;
}

void VinylSystemAllocator::DeAllocateAll() {
    for (int i = 0; i < mCount; ++i) {
        if (mInfo[i].mBlock != nullptr) bFree(mInfo[i].mBlock);
        if (mInfo[i].mSlot != nullptr) *mInfo[i].mSlot = nullptr;
    }
    mCount = 0;
    mOverflow = false;
}
