// FastMem: the small-block allocator for the many small, short-lived objects.
// No per-block header: the caller gives the size back when it frees. Sizes 1 to
// 1,024 map onto 64 free lists of 16-byte classes (class k: 16k+1 .. 16k+16);
// larger ones go straight to the backing allocator. Memory comes in large blocks
// and is carved one slot at a time, on demand; it never returns to the backing
// allocator while the instance lives.
#pragma once
#include "platform/os_types.h"

namespace Uq::Allocator {
class IAllocator;
}

class FastMem {
public:
    static constexpr int kNumClasses = 64;
    static constexpr unsigned kClassSize = 16;
    static constexpr unsigned kMaxSmallSize = kNumClasses * kClassSize; // 1,024
    static constexpr unsigned kBlockLinkSize = 16; // {previous block, block size, 8 bytes} at the start of a grown block

    // Sets itself up on its first allocation (FastMemEmergencyInitialization's parameters, pooled heap).
    constexpr FastMem() = default;
    // Sets up at once: a first block of blockSize bytes from backing (null: the
    // pooled heap, pool 0); growthSize 0 means the instance never grows. count is
    // stored and otherwise unused.
    FastMem(Uq::Allocator::IAllocator* backing, unsigned blockSize, const char* name, unsigned growthSize,
            unsigned count);
    ~FastMem();
    FastMem(const FastMem&) = delete;
    FastMem& operator=(const FastMem&) = delete;

    // Cleared to zero over size bytes. An exhausted instance prints and stops.
    void* Alloc(unsigned size, const char* name);
    // size must be the size given to Alloc.
    void Free(void* p, unsigned size, const char* name);
    // Adds memory that was never allocated (size up to 1,024) to the list of its size class.
    void DonateExtra(void* p, unsigned size);
    void Init();   // takes the parameters from FastMemEmergencyInitialization, then sets up
    void Deinit(); // frees every block and empties all lists
    void DumpRecord();

    bool IsInitialized() const { return mInitialized; }
    unsigned GetDonated() const { return mDonated; }
    unsigned GetCarved() const { return mCarved; }         // bytes of the current block already carved
    const u8* GetCurrentBlock() const { return mBlock; }
    unsigned GetCurrentBlockSize() const { return mBlockSize; }
    int CountFree(int sizeClass) const;                    // slots on one class list
    static int ClassOf(unsigned size) { return size == 0 ? 0 : static_cast<int>((size - 1) / kClassSize); }

    // Tests only: forget everything (the blocks are abandoned with the heap).
    void ResetForTests();

private:
    struct FreeSlot {
        FreeSlot* mNext;
    };
    // At the start of every block of a growing instance. The previous-block link
    // is native here; the console's was 32-bit and the link is still 16 bytes.
    struct BlockLink {
        u8* mPrevious;
        u32 mSize;
        u32 mUnused;
    };
    static_assert(sizeof(BlockLink) == kBlockLinkSize);

    bool CoreSetup();
    void* CoreAlloc(unsigned size, const char* name);
    void CoreFree(void* p);
    bool CreateBlock(int sizeClass);
    bool AssignToFree(unsigned n);
    bool SplitOrExpand();
    void Carve(unsigned n); // the next n bytes of the current block onto their class list

    FreeSlot* mFreeLists[kNumClasses] = {};
    const char* mName = nullptr;
    unsigned mFirstBlockSize = 0;
    unsigned mGrowthSize = 0;
    unsigned mCount = 0;
    bool mInitialized = false;
    u8* mBlock = nullptr;     // current block
    unsigned mBlockSize = 0;
    unsigned mCarved = 0;
    unsigned mDonated = 0;
    Uq::Allocator::IAllocator* mBacking = nullptr; // null: the pooled heap
};

// The parameters of an instance that sets itself up on first use.
void FastMemEmergencyInitialization(unsigned& blockSize, const char*& name, unsigned& growthSize, unsigned& count);

// Built before main, set up by its first allocation, never deinitialised.
extern FastMem gFastMem;
