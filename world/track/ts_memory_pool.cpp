// The track streamer's memory pool: block list upkeep, placement choices and
// the override functions that route heap calls on its pool number here.
#include "world/track/ts_memory_pool.h"

#include "foundation/base/bprintf.h"
#include "foundation/base/bstring.h"

#include <cstdint>
#include <cstring>

namespace {

// Adding 127 and clearing the low seven bits works because the unit is a power of two: 128 stays
// 128, and 129 becomes 256.
constexpr int RoundUp(int size) { return (size + TSMemoryPool::kGranularity - 1) & ~(TSMemoryPool::kGranularity - 1); }
u32 ToAddress(const void* p) { return static_cast<u32>(reinterpret_cast<uintptr_t>(p)); }
void* ToPointer(u32 a) { return reinterpret_cast<void*>(static_cast<uintptr_t>(a)); }

} // namespace

TSMemoryPool::TSMemoryPool(u32 base, int size, const char* name, int poolNumber)
    : mPoolNumber(poolNumber), mName(name), mBase(base), mSize(size) {
    // All records start as spares; one is then taken to describe the whole range as a single free
    // block, so the block list covers the range from the start.
    for (TSMemoryNode& n : mNodes) ReturnSpare(&n);
    TSMemoryNode* all = TakeSpare();
    all->mAddress = base;
    all->mSize = size;
    mBlocks.AddTail(all);
    mFreeBytes = size;
    mLargestFree = size;
    // The table carries `this`, so the static override functions can find their pool again from
    // the pointer they are given.
    mOverride = {name, this, ToPointer(base), size, &OverrideMalloc, &OverrideFree, &OverrideGetAmountFree,
                 &OverrideGetLargestFreeBlock};
    bSetMemoryPoolOverrideInfo(poolNumber, &mOverride);
    // The remote memory-trace tool does not exist on this host: creation,
    // allocations and frees are reported to nobody.
}

TSMemoryPool::~TSMemoryPool() { bSetMemoryPoolOverrideInfo(mPoolNumber, nullptr); }

// Hands out a record with its old contents cleared, so a caller that fills in only address and
// size gets a valid free block. Null when the table is used up.
TSMemoryNode* TSMemoryPool::TakeSpare() {
    bNode* n = mSpare.RemoveHead();
    if (!n) return nullptr;
    --mNumSpare;
    TSMemoryNode* node = static_cast<TSMemoryNode*>(n);
    node->mAddress = 0;
    node->mSize = 0;
    node->mAllocated = false;
    node->mParams = {};
    node->mDebugName[0] = 0;
    return node;
}

void TSMemoryPool::ReturnSpare(TSMemoryNode* node) {
    mSpare.AddTail(node);
    ++mNumSpare;
}

// Picks a free block, checks that it can be split, and only then changes anything, so each refusal
// leaves the pool as it was. The size test comes before rounding, which therefore cannot overflow.
u32 TSMemoryPool::Malloc(int size, const TSMemoryNode::DefragParams* params, const char* name, bool bestFit,
                         bool bottom, u32 address) {
    if (size < 0 || size > mSize) return 0;
    // An empty block would break the list's cover; the least block is one unit.
    const int aligned = size == 0 ? kGranularity : RoundUp(size);
    if (address != 0 && (address - mBase) % kGranularity != 0) return 0;

    TSMemoryNode* chosen = nullptr;
    // The walk goes from low to high addresses. First fit from the bottom can stop at the first
    // match, while first fit from the top must run on to the last.
    for (TSMemoryNode* n = GetNextFreeNode(true, nullptr); n; n = GetNextFreeNode(true, n)) {
        if (n->mSize < aligned) continue;
        if (address != 0) {
            if (!n->Contains(address)) continue;
            chosen = n;
            break;
        }
        if (bestFit) {
            if (!chosen || n->mSize < chosen->mSize) chosen = n; // ties keep the lower block
        } else {
            chosen = n;
            if (bottom) break; // else the last one seen is the highest
        }
    }
    if (!chosen) return 0;

    // With no fixed address the block sits at one end of the free one: 256 bytes from the top of a
    // 1024-byte block start 768 bytes in.
    const u32 at = address != 0 ? address : chosen->GetAddress(bottom, aligned);
    const u32 end = chosen->mAddress + u32(chosen->mSize);
    if (u64(at) + u64(aligned) > u64(end)) return 0; // a fixed address whose block ends too soon
    // For one unit placed at unit 3 of an 8-unit free block, 384 bytes remain below and 512 above,
    // so two more records are needed. An exact fit needs none.
    const int below = int(at - chosen->mAddress);
    const int above = int(end - (at + u32(aligned)));
    // Each remainder needs a record of its own: with the table used up the
    // allocation fails rather than run past it.
    if (mNumSpare < (below > 0) + (above > 0)) return 0;

    // Cutting into a block of the largest size may lower the maximum, but another block may be
    // just as large, so the rescan waits until somebody asks.
    if (chosen->mSize == mLargestFree) mLargestDirty = true;
    // If space is left below, the chosen record stays as that remainder and a new one takes the
    // allocation; otherwise the chosen record itself becomes the allocation. Either way the list
    // keeps its address order.
    TSMemoryNode* block = chosen;
    if (below > 0) {
        block = TakeSpare();
        chosen->mSize = below;
        block->AddAfter(chosen);
    }
    block->mAddress = at;
    block->mSize = aligned;
    block->mAllocated = true;
    block->mParams = params ? *params : TSMemoryNode::DefragParams{};
    // Set after the copy, so it replaces whatever the caller's params held.
    block->mParams.mRequestedSize = size;
    bSafeStrCpy(block->mDebugName, name ? name : "", int(sizeof block->mDebugName));
    if (above > 0) {
        TSMemoryNode* rest = TakeSpare();
        rest->mAddress = at + u32(aligned);
        rest->mSize = above;
        rest->AddAfter(block);
    }
    mFreeBytes -= aligned;
    mChanged = true;
    ++mAllocationCount;
    return at;
}

void TSMemoryPool::Free(u32 address) {
    TSMemoryNode* n = FindNode(address);
    // Freeing a free block again would count its bytes twice.
    if (!n || !n->mAllocated) return;
    // Taken before merging, because the neighbours' bytes are already in the free count.
    const int freed = n->mSize;
    n->mAllocated = false;
    n->mParams = {};
    n->mDebugName[0] = 0;
    // Merging on both sides keeps two free blocks from ever being adjacent. The lower record
    // survives, so the upper neighbour is then looked up from it.
    if (TSMemoryNode* prev = GetNextNode(false, n); prev && !prev->mAllocated) {
        prev->mSize += n->mSize;
        n->Remove();
        ReturnSpare(n);
        n = prev;
    }
    if (TSMemoryNode* next = GetNextNode(true, n); next && !next->mAllocated) {
        n->mSize += next->mSize;
        next->Remove();
        ReturnSpare(next);
    }
    mFreeBytes += freed;
    // A free can only raise the maximum. If a rescan is pending, its flag stays set and the value
    // is worked out afresh later.
    if (n->mSize > mLargestFree) mLargestFree = n->mSize;
    mChanged = true;
}

int TSMemoryPool::GetLargestFreeBlock() {
    if (mLargestDirty) {
        mLargestFree = 0;
        for (TSMemoryNode* n = GetNextFreeNode(true, nullptr); n; n = GetNextFreeNode(true, n))
            if (n->mSize > mLargestFree) mLargestFree = n->mSize;
        mLargestDirty = false;
    }
    return mLargestFree;
}

TSMemoryNode* TSMemoryPool::GetNextNode(bool upward, TSMemoryNode* from) {
    // The list head doubles as the position before the first block and after the last; Node()
    // turns it into null, which ends a walk in either direction.
    bNode* start = from ? static_cast<bNode*>(from) : &mBlocks;
    return Node(upward ? start->GetNext() : start->GetPrev());
}

TSMemoryNode* TSMemoryPool::GetNextFreeNode(bool upward, TSMemoryNode* from) {
    TSMemoryNode* n = GetNextNode(upward, from);
    while (n && n->mAllocated) n = GetNextNode(upward, n);
    return n;
}

TSMemoryNode* TSMemoryPool::GetNextAllocatedNode(bool upward, TSMemoryNode* from) {
    TSMemoryNode* n = GetNextNode(upward, from);
    while (n && !n->mAllocated) n = GetNextNode(upward, n);
    return n;
}

TSMemoryNode* TSMemoryPool::FindNode(u32 address) {
    TSMemoryNode* n = FindNodeContaining(address);
    return n && n->mAddress == address ? n : nullptr;
}

TSMemoryNode* TSMemoryPool::FindNodeContaining(u32 address) {
    for (TSMemoryNode* n = GetNextNode(true, nullptr); n; n = GetNextNode(true, n))
        if (n->Contains(address)) return n;
    return nullptr;
}

bool TSMemoryPool::AreUserAllocationsLoading() {
    // Blocks owned by a section are passed over even if their loading flag is set.
    for (TSMemoryNode* n = GetNextAllocatedNode(true, nullptr); n; n = GetNextAllocatedNode(true, n))
        if (!n->mParams.mSection && n->mParams.mLoading) return true;
    return false;
}

void TSMemoryPool::PrefixDebugName(char* name, int size, const char* prefix) {
    char rest[64];
    const char* from = name;
    if (name[0] == '[') {
        if (const char* close = std::strstr(name, "] ")) from = close + 2;
    }
    // The remainder is copied out first because the result is written over the same buffer it came
    // from.
    bSafeStrCpy(rest, from, int(sizeof rest));
    bSNPrintf(name, size, "%s %s", prefix, rest);
}

void* TSMemoryPool::OverrideMalloc(void* pool, int size, const char* name, int line, int flags) {
    TSMemoryPool* self = static_cast<TSMemoryPool*>(pool);
    char debugName[32];
    if (line != 0)
        bSNPrintf(debugName, int(sizeof debugName), "%s %d", name ? name : "", line);
    else
        bSafeStrCpy(debugName, name ? name : "", int(sizeof debugName));
    PrefixDebugName(debugName, int(sizeof debugName), "[U]");
    const bool bestFit = (flags & BMALLOC_BEST_FIT) != 0;
    const bool bottom = (flags & BMALLOC_LOW_END) != 0;
    // The alignment offset travels in the flags as a multiple of 4, up to 8188.
    const int offset = (flags >> 17) & 0x1FFC;
    if (offset == 0) return ToPointer(self->Malloc(size, nullptr, debugName, bestFit, bottom));
    // The caller's pointer plus offset is what must be aligned: the pointer sits
    // (-offset mod 128) bytes into a block one unit larger, never before it.
    if (size > 0x7FFFFFFF - kGranularity) return nullptr;
    const u32 block = self->Malloc(size + kGranularity, nullptr, debugName, bestFit, bottom);
    // Block addresses are multiples of 128, so offset 200 puts the pointer 56 bytes in: 56 + 200 =
    // 256.
    return block ? ToPointer(block + (u32(-offset) & u32(kGranularity - 1))) : nullptr;
}

void TSMemoryPool::OverrideFree(void* pool, void* p) {
    TSMemoryPool* self = static_cast<TSMemoryPool*>(pool);
    // An offset allocation hands out a pointer inside its block, so the search is by containment
    // and Free gets the block's start.
    if (TSMemoryNode* n = self->FindNodeContaining(ToAddress(p)); n && n->mAllocated) self->Free(n->mAddress);
}

int TSMemoryPool::OverrideGetAmountFree(void* pool) { return static_cast<TSMemoryPool*>(pool)->GetAmountFree(); }
int TSMemoryPool::OverrideGetLargestFreeBlock(void* pool) {
    return static_cast<TSMemoryPool*>(pool)->GetLargestFreeBlock();
}
