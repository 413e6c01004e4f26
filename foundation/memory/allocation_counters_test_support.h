// Tests only: what the heap's pools and the small-block allocator have handed
// out, taken before and after N frames or steps, so that "nothing allocated"
// is one comparison.
#pragma once
#include "foundation/memory/fast_mem.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/memory_pool.h"

#include <vector>

struct AllocationCounters {
    std::vector<int> mPoolAllocations; // per pool, -1 for a pool not made
    std::vector<int> mFree;            // free blocks per FastMem class
    unsigned mCarved = 0;
    const u8* mBlock = nullptr;
    bool operator==(const AllocationCounters&) const = default;
};

inline AllocationCounters TakeAllocationCounters() {
    AllocationCounters c;
    for (int i = 0; i < BMALLOC_MAX_POOLS; ++i) {
        MemoryPool* pool = bGetMemoryPool(i);
        c.mPoolAllocations.push_back(pool ? pool->GetNumAllocations() : -1);
    }
    for (int k = 0; k < FastMem::kNumClasses; ++k) c.mFree.push_back(gFastMem.CountFree(k));
    c.mCarved = gFastMem.GetCarved();
    c.mBlock = gFastMem.GetCurrentBlock();
    return c;
}

// Whether the steps between the two took memory: a pool holding more
// allocations, a small-block class with fewer free slots, or a block carved
// further or replaced. Memory handed back is no allocation (a world section
// streaming out behind the field releases its props): the slots it returns
// are the first the next allocations of their class take.
inline bool TookMemory(const AllocationCounters& before, const AllocationCounters& after) {
    for (size_t i = 0; i < before.mPoolAllocations.size() && i < after.mPoolAllocations.size(); ++i)
        if (after.mPoolAllocations[i] > before.mPoolAllocations[i]) return true;
    for (size_t k = 0; k < before.mFree.size() && k < after.mFree.size(); ++k)
        if (after.mFree[k] < before.mFree[k]) return true;
    return after.mCarved != before.mCarved || after.mBlock != before.mBlock;
}
