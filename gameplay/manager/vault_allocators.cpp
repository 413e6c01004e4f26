// Measuring and block-placing attribute allocators.
#include "gameplay/manager/vault_allocators.h"

#include "foundation/memory/heap.h"

// Hands out attribute memory in 16-byte steps and counts each request; one allocator draws on a
// heap pool, the other advances through a fixed block and turns to the heap when it runs out.
void* PreloadingAttribAllocator::Allocate(unsigned size, const char*) {
    const unsigned bytes = Round16(size);
    CountAllocation(bytes);
    return bMalloc(int(bytes ? bytes : 16), mPool);
}

void PreloadingAttribAllocator::Free(void* block, unsigned size, const char*) {
    CountFree(Round16(size));
    bFree(block);
}

unsigned PreloadingAttribAllocator::AmountFree() { return unsigned(bCountFreeMemory(mPool)); }

void* BlockLoadingAttribAllocator::Allocate(unsigned size, const char*) {
    const unsigned bytes = Round16(size);
    CountAllocation(bytes);
    // mUsed never exceeds mSize, so the subtraction cannot wrap. With 48 of 64 bytes used, a
    // request for 20 rounds to 32 and overflows.
    if (bytes > mSize - mUsed) {
        mOverflowed = true;
        return bMalloc(int(bytes ? bytes : 16), 0);
    }
    void* p = mBlock + mUsed;
    mUsed += bytes;
    mFree -= bytes;
    return p;
}

void BlockLoadingAttribAllocator::Free(void* block, unsigned size, const char*) {
    const unsigned bytes = Round16(size);
    CountFree(bytes);
    const u8* p = static_cast<const u8*>(block);
    if (p >= mBlock && p < mBlock + mSize) {
        // mUsed stays put, so AmountFree can report more than Allocate can still place.
        mFree += bytes;
        return;
    }
    bFree(block); // served from the heap when the block ran out
}
