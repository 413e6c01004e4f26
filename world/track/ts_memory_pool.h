// The track streamer's memory pool: one contiguous range managed by a fixed
// table of block records kept outside the range, so that blocks can be freed
// and taken again at chosen addresses without touching their contents (what
// lets loaded sections be moved while they stay in use). Registered as a heap
// pool number, so bMalloc and its family on that number land here.
#pragma once
#include "foundation/base/list.h"
#include "foundation/memory/heap.h"
#include "platform/os_types.h"

struct TrackStreamingSection;

// One free or allocated block. Addresses are 32-bit (the arenas lie below
// 4 GB) and are kept unsigned so that a high address is never sign-extended.
struct TSMemoryNode : public bNode {
    struct DefragParams {
        bool mLoading;                                  // contents still arriving (user memory being read)
        bool mMovable;
        void (*mMoveFunction)(void* newAddress, void* oldAddress, int size); // null: the chunk mover moves it
        int mRequestedSize;                             // bytes asked for, before rounding to 128
        TrackStreamingSection* mSection;                // owner; null for user memory
    };

    u32 mAddress;
    int mSize; // a multiple of 128
    bool mAllocated;
    DefragParams mParams;
    char mDebugName[32]; // empty for free blocks

    bool CanDefragment() const { return mParams.mSection || (mParams.mMovable && !mParams.mLoading); }
    bool Contains(u32 address) const { return address >= mAddress && address - mAddress < u32(mSize); }
    u32 GetAddress(bool bottom, int size) const { return bottom ? mAddress : mAddress + u32(mSize) - u32(size); }
};

class TSMemoryPool {
public:
    static constexpr int kNumNodes = 192;
    static constexpr int kGranularity = 128;

    // Registers itself as pool poolNumber; base and size are 128-byte multiples.
    // name is not copied.
    TSMemoryPool(u32 base, int size, const char* name, int poolNumber);
    ~TSMemoryPool(); // hands the pool number back
    TSMemoryPool(const TSMemoryPool&) = delete;
    TSMemoryPool& operator=(const TSMemoryPool&) = delete;

    // -> block address, 0 when nothing fits or the block table is full. address
    // (non-zero) fixes the placement: the caller guarantees that the free block
    // holding it reaches from there to the block's end.
    u32 Malloc(int size, const TSMemoryNode::DefragParams* params, const char* name, bool bestFit, bool bottom,
               u32 address = 0);
    void Free(u32 address); // an address that starts no block is ignored

    int GetAmountFree() const { return mFreeBytes; }
    int GetLargestFreeBlock();

    // Walks from `from` (null: from the lowest block upward or the highest downward); null past the end.
    TSMemoryNode* GetNextNode(bool upward, TSMemoryNode* from);
    TSMemoryNode* GetNextFreeNode(bool upward, TSMemoryNode* from);
    TSMemoryNode* GetNextAllocatedNode(bool upward, TSMemoryNode* from);
    TSMemoryNode* FindNode(u32 address);           // the block starting exactly there, or null
    TSMemoryNode* FindNodeContaining(u32 address); // the block holding address, or null
    bool AreUserAllocationsLoading();
    void DebugPrint() const {}

    int GetPoolNumber() const { return mPoolNumber; }
    const char* GetName() const { return mName; }
    u32 GetBase() const { return mBase; }
    int GetSize() const { return mSize; }
    int GetNumSpareNodes() const { return mNumSpare; }
    int GetAllocationCount() const { return mAllocationCount; }
    // Set by every allocation and free; the reader clears it.
    bool TakeChanged() {
        bool changed = mChanged;
        mChanged = false;
        return changed;
    }
    void SetTracing(bool on) { mTracing = on; }

    // "%s %s" of prefix and name, dropping an earlier "[..] " prefix; cut to size.
    static void PrefixDebugName(char* name, int size, const char* prefix);

private:
    TSMemoryNode* TakeSpare();
    void ReturnSpare(TSMemoryNode* node);
    TSMemoryNode* Node(bNode* n) { return n == &mBlocks ? nullptr : static_cast<TSMemoryNode*>(n); }

    static void* OverrideMalloc(void* pool, int size, const char* name, int line, int flags);
    static void OverrideFree(void* pool, void* p);
    static int OverrideGetAmountFree(void* pool);
    static int OverrideGetLargestFreeBlock(void* pool);

    int mPoolNumber;
    const char* mName;
    u32 mBase;
    int mSize;
    bool mTracing = true;
    bool mChanged = false;
    int mAllocationCount = 0;
    int mFreeBytes = 0;
    int mLargestFree = 0;
    bool mLargestDirty = false;
    int mNumSpare = 0;
    bList mSpare;
    bList mBlocks; // address order, covering [base, base + size) without gaps
    TSMemoryNode mNodes[kNumNodes];
    MemoryPoolOverrideInfo mOverride;
};

// The pool number the streamer's pool registers as.
constexpr int kTrackStreamingPoolNumber = 7;
