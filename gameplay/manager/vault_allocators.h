// The attribute allocators of gameplay vault loading: a preloading allocator
// over a heap pool that measures what adding a vault takes, and a block
// allocator that places the same vault, loaded again, in the part of its slot
// buffer that measurement sized. Both round every request up to 16 bytes.
#pragma once
#include "sim/attrib/attrib_alloc.h"

class LoggingAttribAllocator : public IAttribAllocator {
public:
    unsigned GetAllocationCount() const { return mAllocations; }
    unsigned GetAllocatedBytes() const { return mAllocatedBytes; }
    unsigned GetFreeCount() const { return mFrees; }
    unsigned GetFreedBytes() const { return mFreedBytes; }
    void Dump() override {}

protected:
    static unsigned Round16(unsigned size) { return (size + 15u) & ~15u; }
    void CountAllocation(unsigned bytes) { ++mAllocations, mAllocatedBytes += bytes; }
    void CountFree(unsigned bytes) { ++mFrees, mFreedBytes += bytes; }

private:
    unsigned mAllocations = 0;
    unsigned mAllocatedBytes = 0;
    unsigned mFrees = 0;
    unsigned mFreedBytes = 0;
};

class PreloadingAttribAllocator : public LoggingAttribAllocator {
public:
    explicit PreloadingAttribAllocator(int pool) : mPool(pool) {}
    void* Allocate(unsigned size, const char* name) override;
    void Free(void* block, unsigned size, const char* name) override;
    unsigned AmountFree() override;

private:
    int mPool; // the pooled heap's pool number
};

// A bump allocator over a block; freed bytes are counted back, never reused.
// A vault that asks for more than the block holds (its data changed since it
// was measured) is served from the pooled heap instead, so nothing is
// overrun, and Overflowed() tells the loader to refuse the vault.
class BlockLoadingAttribAllocator : public LoggingAttribAllocator {
public:
    BlockLoadingAttribAllocator(void* block, unsigned size)
        : mBlock(static_cast<u8*>(block)), mSize(size), mUsed(0), mFree(size) {}
    void* Allocate(unsigned size, const char* name) override;
    void Free(void* block, unsigned size, const char* name) override;
    unsigned AmountFree() override { return mFree; }
    bool Overflowed() const { return mOverflowed; }

private:
    u8* mBlock;
    unsigned mSize;
    unsigned mUsed; // bump position
    unsigned mFree;
    bool mOverflowed = false;
};
