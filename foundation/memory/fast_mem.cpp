// FastMem: class lists, carving of slots out of the current block with their
// alignment pieces, growth by chained blocks, and the backing allocator.
#include "foundation/memory/fast_mem.h"
#include "foundation/memory/allocator.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/heap_internal.h"
#include "platform/os_report.h"

#include <cstring>

// Small requests are served from free lists by size class, and a list is refilled only when a
// request finds it empty. Alloc then has CreateBlock carve one slot from the current block, with
// smaller pieces ahead of it where the slot needs aligning; AssignToFree moves on to a new block
// when the current one is full. Carved, freed and donated memory all enter the lists through Free,
// which files it by size. Alloc stops the program when no memory can be had.
constinit FastMem gFastMem;

void FastMemEmergencyInitialization(unsigned& blockSize, const char*& name, unsigned& growthSize, unsigned& count) {
    blockSize = 0xE1000; // 921,600 bytes at once, so that early allocations never grow
    name = "gFastMem";
    growthSize = 0x2000;
    count = 412;
}

FastMem::FastMem(Uq::Allocator::IAllocator* backing, unsigned blockSize, const char* name, unsigned growthSize,
                 unsigned count)
    : mName(name), mFirstBlockSize(blockSize), mGrowthSize(growthSize), mCount(count), mBacking(backing) {
    // A refused first block is not reported here: mInitialized stays false, and the first small
    // Alloc tries again through CreateBlock.
    CoreSetup();
}

FastMem::~FastMem() {
    if (mInitialized && this != &gFastMem) Deinit();
}

void FastMem::Init() {
    FastMemEmergencyInitialization(mFirstBlockSize, mName, mGrowthSize, mCount);
    CoreSetup();
}

bool FastMem::CoreSetup() {
    for (FreeSlot*& list : mFreeLists) list = nullptr;
    mBlock = static_cast<u8*>(CoreAlloc(mFirstBlockSize, mName));
    if (!mBlock) return false;
    mBlockSize = mFirstBlockSize;
    mCarved = 0;
    // Only growing instances carry a link, so their carving starts at offset 16 and that of the
    // others at 0.
    if (mGrowthSize != 0) {
        BlockLink* link = reinterpret_cast<BlockLink*>(mBlock);
        link->mPrevious = nullptr;
        link->mSize = mBlockSize;
        link->mUnused = 0;
        mCarved = kBlockLinkSize;
    }
    mInitialized = true;
    return true;
}

void* FastMem::CoreAlloc(unsigned size, const char* name) {
    if (!mBacking) return bMalloc(static_cast<int>(size), 0);
    const Uq::TagValuePair end = {Uq::kTagEnd, 0, nullptr};
    const Uq::TagValuePair named = {Uq::kTagName, reinterpret_cast<uintptr_t>(name), &end};
    const Uq::TagValuePair high = {Uq::kTagHighEnd, 1, &named};
    return mBacking->Alloc(size, high);
}

void FastMem::CoreFree(void* p) {
    if (mBacking) mBacking->Free(p, 0);
    else bFree(p);
}

void* FastMem::Alloc(unsigned size, const char* name) {
    void* p = nullptr;
    if (size > kMaxSmallSize) {
        p = CoreAlloc(size, name);
    } else {
        const int sizeClass = ClassOf(size);
        if (mFreeLists[sizeClass] || CreateBlock(sizeClass)) {
            FreeSlot* slot = mFreeLists[sizeClass];
            mFreeLists[sizeClass] = slot->mNext;
            p = slot;
        }
    }
    if (!p) {
        DumpRecord();
        HeapPrint("Out of Fastmem memory\n");
        OSPanic(__FILE__, __LINE__, "Out of Fastmem memory (%s, %u bytes)", mName ? mName : "", size);
    }
    // Also wipes the free-list link in the slot's first bytes. Only size bytes are cleared: a
    // 24-byte request gets a 32-byte slot whose last 8 bytes keep their old contents.
    std::memset(p, 0, size);
    return p;
}

void FastMem::Free(void* p, unsigned size, const char* name) {
    (void)name;
    if (!p) return;
    if (size > kMaxSmallSize) {
        CoreFree(p);
        return;
    }
    FreeSlot* slot = static_cast<FreeSlot*>(p);
    // No header records the size, so a wrong one files the slot under another class, and a later
    // request could run past its end.
    const int sizeClass = ClassOf(size);
    slot->mNext = mFreeLists[sizeClass];
    mFreeLists[sizeClass] = slot;
}

void FastMem::DonateExtra(void* p, unsigned size) {
    if (!p || size == 0 || size > kMaxSmallSize) return;
    // The memory is filed as a full slot of its class, so size must be a multiple of 16: 20 bytes
    // would be handed out as 32.
    Free(p, size, nullptr);
    mDonated += size;
}

void FastMem::Deinit() {
    if (mInitialized) {
        if (mGrowthSize != 0) {
            for (u8* block = mBlock; block;) {
                // Read before the block is freed, as the link lies inside it.
                u8* previous = reinterpret_cast<BlockLink*>(block)->mPrevious;
                CoreFree(block);
                block = previous;
            }
        } else if (mBlock) {
            CoreFree(mBlock); // the single block of an instance that never grows goes back too
        }
    }
    for (FreeSlot*& list : mFreeLists) list = nullptr;
    mBlock = nullptr;
    mBlockSize = 0;
    mCarved = 0;
    mInitialized = false;
}

void FastMem::DumpRecord() {}

int FastMem::CountFree(int sizeClass) const {
    if (sizeClass < 0 || sizeClass >= kNumClasses) return 0;
    int n = 0;
    for (FreeSlot* s = mFreeLists[sizeClass]; s; s = s->mNext) ++n;
    return n;
}

void FastMem::ResetForTests() {
    for (FreeSlot*& list : mFreeLists) list = nullptr;
    mName = nullptr;
    mFirstBlockSize = mGrowthSize = mCount = 0;
    mInitialized = false;
    mBlock = nullptr;
    mBlockSize = mCarved = mDonated = 0;
    mBacking = nullptr;
}

bool FastMem::CreateBlock(int sizeClass) {
    if (!mInitialized) {
        if (mFirstBlockSize == 0) Init();
        else CoreSetup();
        if (!mInitialized) return false;
    }
    const unsigned slot = static_cast<unsigned>(sizeClass + 1) * kClassSize;
    const bool powerOfTwo = (slot & (slot - 1)) == 0;
    // Alignment pieces, each onto its own class list. Should a piece start a new
    // block (which begins at offset 16), the alignment is redone in that block:
    // continuing the 64-byte pieces from offset 16 would never reach alignment.
    for (int pass = 0; powerOfTwo && pass < 2; ++pass) {
        const u8* block = mBlock;
        // Offsets are multiples of 16, so one piece reaches a multiple of 32. A 128-byte slot
        // wanted at offset 16 takes pieces of 16, 32 and 64 first and lands at 128. The alignment
        // is relative to the block's start.
        if (sizeClass > 0 && mCarved % 32 != 0 && !AssignToFree(16)) return false;
        for (int i = 0; sizeClass > 1 && i < 3 && mBlock == block && mCarved % 64 != 0; ++i)
            if (!AssignToFree(32)) return false;
        while (sizeClass > 3 && mBlock == block && (mCarved & (slot - 1) & 127) != 0)
            if (!AssignToFree(64)) return false;
        if (mBlock == block) break;
    }
    // May itself open a new block; the slot then lies at offset 16 there, with no alignment pieces
    // before it.
    return AssignToFree(slot);
}

bool FastMem::AssignToFree(unsigned n) {
    if (mCarved + n > mBlockSize) {
        // The rest of this block, down to 32 bytes or fewer, goes onto the lists.
        unsigned remain = mBlockSize - mCarved;
        if (remain > 16 && mCarved % 32 != 0) {
            Carve(16);
            remain -= 16;
        }
        while (remain > 32) {
            Carve(32);
            remain -= 32;
        }
        if (!SplitOrExpand()) return false;
        // With a growth size of 1,024, a 1,000-byte request needs a 1,008-byte slot, which just
        // fits after the 16-byte link; a 1,024-byte slot does not.
        if (mCarved + n > mBlockSize) return false; // a growth block too small for the piece
    }
    Carve(n);
    return true;
}

bool FastMem::SplitOrExpand() {
    if (mGrowthSize == 0) return false;
    u8* block = static_cast<u8*>(CoreAlloc(mGrowthSize, mName));
    if (!block) return false;
    BlockLink* link = reinterpret_cast<BlockLink*>(block);
    // The old block stays reachable through this link alone, which Deinit follows to free it.
    link->mPrevious = mBlock;
    link->mSize = mGrowthSize;
    link->mUnused = 0;
    mBlock = block;
    mBlockSize = mGrowthSize;
    mCarved = kBlockLinkSize;
    return true;
}

void FastMem::Carve(unsigned n) {
    u8* piece = mBlock + mCarved;
    mCarved += n;
    // Files the piece under the class of n, so a successful CreateBlock leaves a slot on the very
    // list Alloc found empty.
    Free(piece, n, mName);
}
