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
