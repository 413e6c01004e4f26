// The size-class pool of object data blocks.
#include "fe/engine/core/fe_pool.h"

FEMultiPool ObjDataPool;

// Data blocks are 32-bit words: the rule's alignment (4 or 16) suits them.
FESlotNode::FESlotNode(u32 slotSize)
    : mSlotSize(slotSize), mStorage(static_cast<u8*>(FEngMalloc(int(kSlots * slotSize)))) {}

FESlotNode::~FESlotNode() { FEngFree(mStorage); }

void* FESlotNode::AllocBlock() {
    for (u32 byte = 0; byte < 4; ++byte) {
        if (mBitmap[byte] == 0xFF) continue;
        for (u32 bit = 0; bit < 8; ++bit) {
            if (mBitmap[byte] & (1u << bit)) continue;
            mBitmap[byte] |= u8(1u << bit);
            ++mUsedCount;
            return mStorage + (byte * 8 + bit) * mSlotSize;
        }
    }
    return nullptr;
}

void FESlotNode::FreeBlock(void* p) {
    u32 index = u32((static_cast<u8*>(p) - mStorage) / mSlotSize);
    u8 mask = u8(1u << (index % 8));
    // A slot freed twice must not lower the count twice.
    if (!(mBitmap[index / 8] & mask)) return;
    mBitmap[index / 8] &= u8(~mask);
    --mUsedCount;
}

void* FESlotPool::Alloc() {
    for (FEMinNode* node = mNodes.mHead; node; node = node->mNext) {
        FESlotNode* slots = static_cast<FESlotNode*>(node);
        if (slots->mUsedCount < FESlotNode::kSlots) return slots->AllocBlock();
    }
    FESlotNode* slots = new FESlotNode(mSlotSize);
    mNodes.AddNode(nullptr, slots);
    return slots->AllocBlock();
}

bool FESlotPool::Free(void* p) {
    for (FEMinNode* node = mNodes.mHead; node; node = node->mNext) {
        FESlotNode* slots = static_cast<FESlotNode*>(node);
        if (!slots->Contains(p)) continue;
        slots->FreeBlock(p);
        if (slots->mUsedCount == 0) delete mNodes.RemNode(slots);
        return true;
    }
    return false;
}

FESlotPool* FEMultiPool::FindPool(u32 size) const {
    for (FEMinNode* node = mHead; node; node = node->mNext)
        if (static_cast<FESlotPool*>(node)->mSlotSize == size) return static_cast<FESlotPool*>(node);
    return nullptr;
}

void* FEMultiPool::Alloc(u32 size) {
    if (size == 0) return nullptr;
    // Slots are kept word-aligned: data blocks are read as 32-bit words and
    // floats, and a file may state a size that is no multiple of 4.
    if (size > 0xFFFFFFFCu) return nullptr;
    size = (size + 3u) & ~3u;
    FESlotPool* pool = FindPool(size);
    if (!pool) {
        pool = new FESlotPool(size);
        AddNode(nullptr, pool);
    }
    return pool->Alloc();
}

void FEMultiPool::Free(void* p) {
    if (!p) return;
    for (FEMinNode* node = mHead; node; node = node->mNext) {
        FESlotPool* pool = static_cast<FESlotPool*>(node);
        if (!pool->Free(p)) continue;
        if (!pool->mNodes.mHead) delete RemNode(pool);
        return;
    }
}
