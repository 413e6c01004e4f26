// The engine's pools on its heap: fixed-size object pools in blocks of N
// (key nodes, responses, scripts) and the size-class pool of 32-slot nodes
// from which object data blocks come. Pools never refuse: they grow by a
// block or a node when full, and give a block or node back to the heap as
// soon as it is empty, so a package that unloads returns its memory.
#pragma once
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_memory.h"

// One block of an ObjectPool: storage for N objects, the free ones threaded
// on mFreeList through a bare node built in their storage.
template <class T, u32 N>
class FEPoolNode : public FEMinNode {
public:
    static_assert(sizeof(T) >= sizeof(FEMinNode), "a free object holds a list node");
    FEPoolNode() {
        for (u32 i = 0; i < N; ++i) mFreeList.AddTail(new (Slot(i)) FEMinNode());
    }
    // Only empty blocks are deleted; the free list's nodes live in the storage.
    ~FEPoolNode() override {
        while (mFreeList.RemHead()) {
        }
    }

    void* Slot(u32 i) { return mObjects + i * sizeof(T); }
    bool Contains(const void* p) const { return p >= mObjects && p < mObjects + N * sizeof(T); }
    void* Take() {
        FEMinNode* node = mFreeList.RemHead();
        if (!node) return nullptr;
        node->~FEMinNode();
        ++mUsedCount;
        return node;
    }
    void Give(void* p) {
        mFreeList.AddTail(new (p) FEMinNode());
        --mUsedCount;
    }

    alignas(T) u8 mObjects[N * sizeof(T)];
    FEMinList mFreeList;
    u32 mUsedCount = 0;
};

template <class T, u32 N>
class ObjectPool : public FEMinList {
public:
    using Block = FEPoolNode<T, N>;

    // Raw storage for one T, from the first block (from the head) with a free
    // object; a new block at the head when none has one.
    void* AllocSingle() {
        for (FEMinNode* node = mHead; node; node = node->mNext) {
            Block* block = static_cast<Block*>(node);
            if (block->mFreeList.mCount) return block->Take();
        }
        Block* block = new Block();
        AddNode(nullptr, block);
        return block->Take();
    }
    // Storage of a destroyed T back to its block; an empty block goes back to
    // the heap. An address in no block is ignored.
    void FreeSingle(void* p) {
        for (FEMinNode* node = mHead; node; node = node->mNext) {
            Block* block = static_cast<Block*>(node);
            if (!block->Contains(p)) continue;
            block->Give(p);
            if (block->mUsedCount == 0) delete RemNode(block);
            return;
        }
    }
    // Tests only: the heap was reset under the pool.
    void ForgetForTests() {
        mHead = mTail = nullptr;
        mCount = 0;
    }
};

// 32 slots of SlotSize bytes with an occupancy bitmap (bit i of byte i / 8).
class FESlotNode : public FEMinNode {
public:
    static constexpr u32 kSlots = 32;
    explicit FESlotNode(u32 slotSize);
    ~FESlotNode() override;

    // The lowest free slot; null when all 32 are taken.
    void* AllocBlock();
    bool Contains(const void* p) const { return p >= mStorage && p < mStorage + kSlots * mSlotSize; }
    void FreeBlock(void* p);

    // The size is kept in 32 bits: a data block of more than 65,535 bytes
    // would otherwise alias a smaller class.
    u32 mSlotSize;
    u16 mUsedCount = 0;
    u8 mBitmap[4] = {0, 0, 0, 0};
    u8* mStorage; // owned, kSlots * mSlotSize bytes from FEngMalloc
};

// The slot nodes of one block size.
class FESlotPool : public FEMinNode {
public:
    explicit FESlotPool(u32 slotSize) : mSlotSize(slotSize) {}

    void* Alloc();
    // False when no node holds the address.
    bool Free(void* p);
    u32 GetSlotSize() const { return mSlotSize; }

    FEMinList mNodes; // of FESlotNode
    u32 mSlotSize;
};

// A slot pool per block size.
class FEMultiPool : public FEMinList {
public:
    // Null for size 0. Slots are sizes rounded up to a multiple of 4 (word-aligned).
    void* Alloc(u32 size);
    // Null or an address in no slot pool: nothing.
    void Free(void* p);
    FESlotPool* FindPool(u32 size) const;
    void ForgetForTests() {
        mHead = mTail = nullptr;
        mCount = 0;
    }
};

// Every object data block.
extern FEMultiPool ObjDataPool;
