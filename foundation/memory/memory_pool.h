// One pool of the pooled heap: an address-sorted free list of merged ranges and
// the list of live blocks, each with its 20-byte header. The in-memory headers
// keep the console's layout, with 32-bit links: pool memory and the pool table
// both lie below 4 GB (arenas and static data), so a MemoryPool must live in
// static storage too (the heap keeps all 32 of them in one table).
#pragma once
#include "foundation/base/bmutex.h"
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>

constexpr u32 kFreeBlockMagic = 0x44443333;
constexpr u8 kAllocationMagic = 0x22;
constexpr u8 kFillAllocated = 0xAA;
constexpr u8 kFillFree = 0xEE;

// At the start of every free range.
struct FreeBlock {
    Ptr32<FreeBlock> mNext;
    Ptr32<FreeBlock> mPrev;
    u32 mSize; // bytes of the range, this header included
    u32 mMagic;
};
static_assert(sizeof(FreeBlock) == 16 && offsetof(FreeBlock, mSize) == 8 && offsetof(FreeBlock, mMagic) == 12);

// Immediately before the caller's pointer.
struct AllocationHeader {
    Ptr32<AllocationHeader> mNext; // the pool's allocation list
    Ptr32<AllocationHeader> mPrev;
    u8 mPool;
    u8 mMagic;        // kAllocationMagic while allocated, 0 once freed
    u16 mFrontSlack;  // bytes between the start of the taken range and this header
    u32 mTakenSize;   // bytes taken from the pool: header and all alignment slack included
    u32 mRequestedSize;
};
static_assert(sizeof(AllocationHeader) == 20 && offsetof(AllocationHeader, mPool) == 8 &&
              offsetof(AllocationHeader, mMagic) == 9 && offsetof(AllocationHeader, mFrontSlack) == 10 &&
              offsetof(AllocationHeader, mTakenSize) == 12 && offsetof(AllocationHeader, mRequestedSize) == 16);

// Bytes to add to addr so that addr + offset is a multiple of align.
inline u32 GetAlignmentAdjustTop(uintptr_t addr, u32 align, u32 offset) {
    return (align - ((align - 1) & (addr + offset))) % align;
}
// Bytes to subtract from addr so that addr + offset is a multiple of align.
inline u32 GetAlignmentAdjustBottom(uintptr_t addr, u32 align, u32 offset) {
    return ((align - 1) & (addr + offset)) % align;
}

class MemoryPool {
public:
    // Empty lists, zero statistics, fill and trace on, then the range as free memory.
    void Init(void* base, int size, const char* name);
    // Lists the allocations and stops when any remain.
    void Close();
    void AddMemory(void* p, int size);

    // The range start of a block of at least size bytes (raised to a multiple of 4,
    // at least 16), placed so that range start + the front slack + alignOffset is a
    // multiple of alignment; null when nothing fits. *takenSize gets the bytes taken.
    void* AllocateMemory(int size, int alignment, int alignOffset, bool lowEnd, bool bestFit, int* takenSize);
    // Returns a taken range to the free list (merging) and updates the statistics.
    void FreeMemory(void* range, int size, const char* name);
    // Adds a range to the free list, merging it with its neighbours; 0 bytes does nothing.
    void AddFreeMemory(void* range, int size, const char* name);

    int GetAmountFree();
    int GetLargestFreeBlock();
    int CountFreeRanges();
    // Walks both lists; stops the program with a message on damage.
    void VerifyPoolIntegrity(bool checkFill);
    void PrintAllocationsByAddress(int first, int last);
    int GetAllocations(void** out, int max);

    // The header list; bMallocNamed and bFree keep it.
    void LinkAllocation(AllocationHeader* header);
    void UnlinkAllocation(AllocationHeader* header);

    void Lock() { mMutex.Lock(); }
    void Unlock() { mMutex.Unlock(); }
    u8 FillByte(u8 pattern) const;

    const char* GetName() const { return mName; }
    bool Contains(const void* p) const;
    int GetNumAllocations() const { return mNumAllocations; }
    int GetTotalAllocations() const { return mTotalAllocations; }
    int GetTotalSize() const { return mTotalSize; }
    int GetAllocatedSize() const { return mAllocatedSize; }
    int GetPeakAllocatedSize() const { return mPeakAllocatedSize; }
    int GetFreeSize() const { return mFreeSize; }
    int GetLeastFreeSize() const { return mLeastFreeSize; }
    void* GetBase() const { return mBase; }
    int GetInitialSize() const { return mInitialSize; }

    u8 mDebugFill;
    u8 mDebugTrace;

private:
    void SortAllocationsByAddress();

    const char* mName;
    FreeBlock mFreeList;          // sentinel; ranges by ascending address, never adjacent
    AllocationHeader mAllocList;  // sentinel; allocation order until a listing sorts it
    void* mBase;                  // the range given to Init
    int mInitialSize;
    int mNumAllocations;
    int mTotalAllocations;
    int mTotalSize;
    int mAllocatedSize;
    int mPeakAllocatedSize;
    int mFreeSize;
    int mLeastFreeSize;
    int mLastFreeRanges;          // for the defragmentation log
    bMutex mMutex;                // recursive: public entries and inner routines both take it

    friend void MaybePrintDefragLog(MemoryPool* pool, int poolNumber);
};

// The pool behind a number, null when the number has none.
MemoryPool* bGetMemoryPool(int pool);
