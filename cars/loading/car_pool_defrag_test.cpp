// Compacting a pool laid out by hand: holes closed through scratch storage,
// ranges recorded for the repair of stale pointers, blocks that cannot move,
// and pools that must not lend their memory.
#include "cars/loading/car_pool_defrag.h"

#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "render/assets/defrag_fixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kAlign = bMallocAlignFlags(128);

// A block of the pool filled with a pattern of its own, and what its owner saw when it moved.
struct Block {
    u8* mData;
    int mSize;
    u8 mPattern;
    bool mRefuse = false;
    int mMovedBy = 0;          // ChunkMovementOffset while it moved
    bool mScratchOnly = true;  // every piece of scratch storage came from the allowed pool
};

// An owner that knows its blocks by address and moves them as the car
// loader's owners do; refused blocks are nobody's.
struct Owner {
    std::vector<Block> mBlocks;
    int mAllowedScratchPool = -1; // -1: any
    static bool Move(void* block, int size, void* param) {
        Owner* self = static_cast<Owner*>(param);
        for (Block& b : self->mBlocks) {
            if (b.mData != block || b.mRefuse) continue;
            EXPECT_EQ(size, b.mSize);
            b.mMovedBy = ChunkMovementOffset;
            for (int i = 0; i < gDefragmentParams.mNumStorage && self->mAllowedScratchPool >= 0; ++i)
                b.mScratchOnly &= bIsInMemoryPool(self->mAllowedScratchPool, gDefragmentParams.mStorage[i]);
            b.mData = static_cast<u8*>(MoveDefragmentAllocation(gDefragmentParams.mDestination, block, size));
            return true;
        }
        return false;
    }
};

class CarPoolDefrag : public ::testing::Test {
protected:
    static constexpr int kPoolBytes = 256 << 10;
    void SetUp() override {
        mMemory = bMalloc(kPoolBytes, kAlign);
        mPool = bGetFreeMemoryPoolNum();
        ASSERT_GE(mPool, 0);
        bInitMemoryPool(mPool, mMemory, kPoolBytes, "Cars");
        bSetMemoryPoolTopDirection(mPool, true); // ordinary blocks from the low end, as the car pool
        bSetMemoryPoolDebugFill(mPool, false);
    }
    void TearDown() override {
        for (const Block& b : mOwner.mBlocks) bFree(b.mData);
        bCloseMemoryPool(mPool);
        bFree(mMemory);
        if (mLender >= 0) {
            bCloseMemoryPool(mLender);
            bFree(mLenderMemory);
        }
        bSetMemoryPoolSharedWithThreads(0, false);
        gDefragFixer.Init();
    }
    // A block of the pool; kept (owned by the test's owner) or a gap to free later.
    u8* Allocate(int size, bool keep = true) {
        u8* p = static_cast<u8*>(bMalloc(size, mPool | kAlign));
        if (!keep) return p;
        const u8 pattern = u8(mOwner.mBlocks.size() * 37 + 11);
        std::memset(p, pattern, size_t(size));
        mOwner.mBlocks.push_back({p, size, pattern});
        return p;
    }
    void Run() { DefragmentPoolBlocks(mPool, Owner::Move, &mOwner, &mSummary); }
    void ExpectContentsIntact() {
        for (const Block& b : mOwner.mBlocks)
            for (int i = 0; i < b.mSize; ++i)
                if (b.mData[i] != b.mPattern) {
                    ADD_FAILURE() << "block of " << b.mSize << " bytes changed at " << i;
                    break;
                }
        bVerifyPoolIntegrity(mPool);
    }
    // Scratch storage only from a small pool of the lending names: the main pool counts as shared.
    void LendOnly(int bytes) {
        bSetMemoryPoolSharedWithThreads(0, true);
        mLenderMemory = bMalloc(bytes, kAlign);
        mLender = bGetFreeMemoryPoolNum();
        bInitMemoryPool(mLender, mLenderMemory, bytes, "FEngMemoryPool");
        mOwner.mAllowedScratchPool = mLender;
    }
    void* mMemory = nullptr;
    int mPool = -1;
    int mLender = -1;
    void* mLenderMemory = nullptr;
    Owner mOwner;
    DefragmentSummary mSummary;
};

// Nothing but a hole too small for any block below the free space: a filler
// plugs it and goes again, nothing moves, and every block is recorded with offset 0.
TEST_F(CarPoolDefrag, APoolWithoutHolesOnlyPlacesAndRemovesFillers) {
    Allocate(3000);
    u8* tiny = Allocate(1, false);
    Allocate(500);
    Allocate(7000);
    bFree(tiny);
    const int free = bCountFreeMemory(mPool);
    std::vector<u8*> before;
    for (const Block& b : mOwner.mBlocks) before.push_back(b.mData);
    Run();
    EXPECT_EQ(mSummary.mNumBlocks, 3);
    EXPECT_EQ(mSummary.mNumFillers, 1);
    EXPECT_EQ(mSummary.mNumMoved, 0);
    EXPECT_EQ(bCountFreeMemory(mPool), free) << "the filler went again";
    EXPECT_EQ(bMalloc(1, mPool | kAlign), tiny) << "the small hole is open again";
    bFree(tiny);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(mOwner.mBlocks[i].mData, before[i]);
        EXPECT_EQ(mOwner.mBlocks[i].mMovedBy, 0);
        EXPECT_EQ(gDefragFixer.Fix(before[i] + 5), before[i] + 5);
    }
    EXPECT_EQ(gDefragFixer.GetNumRanges(), 1) << "all offset 0: one range";
    EXPECT_EQ(gDefragmentParams.mPool, -1) << "cleared after";
    EXPECT_EQ(gDefragmentParams.mNumStorage, 0);
    ExpectContentsIntact();
}

// A block right above a hole smaller than itself goes down through the
// scratch storage and ends right after the block below; the next one follows
// it by the same distance, and the two make one range.
TEST_F(CarPoolDefrag, BlocksAboveASmallerHoleMoveDownAndShareARange) {
    Allocate(4000);
    u8* gap = Allocate(1500, false);
    u8* b = Allocate(6000);
    u8* c = Allocate(300);
    bFree(gap);
    ASSERT_LT(b - gap, 6000 + kDefragmentOverlapSlack) << "the premise: source and destination overlap";
    Run();
    EXPECT_EQ(mSummary.mNumMoved, 2);
    const intptr_t offset = gap - b;
    EXPECT_EQ(mOwner.mBlocks[1].mData, gap) << "directly after the block below";
    EXPECT_EQ(mOwner.mBlocks[1].mMovedBy, offset);
    EXPECT_EQ(mOwner.mBlocks[2].mData, c + offset);
    EXPECT_EQ(mOwner.mBlocks[2].mMovedBy, offset);
    EXPECT_EQ(gDefragFixer.GetNumRanges(), 2) << "the first block's, then one for both moved";
    const struct {
        u8* mAt;
        u8* mWant;
    } cases[] = {{b, b + offset}, {b + 5999, b + 5999 + offset}, {c + 299, c + 299 + offset},
                 {mOwner.mBlocks[0].mData + 10, mOwner.mBlocks[0].mData + 10}};
    for (const auto& k : cases) EXPECT_EQ(gDefragFixer.Fix(k.mAt), k.mWant);
    // The free space is one block at the top now.
    EXPECT_GE(bLargestMalloc(mPool | kAlign), kPoolBytes - 4000 - 6000 - 300 - 2048);
    ExpectContentsIntact();
}

// With scratch storage smaller than a block, that block stays; later
// blocks go into holes below them that hold them; the scratch storage never
// comes from a pool another thread allocates from.
TEST_F(CarPoolDefrag, ABlockLargerThanTheScratchStaysWhileLaterOnesMove) {
    LendOnly(16 << 10);
    Allocate(4000);
    u8* low = Allocate(3000, false);
    u8* big = Allocate(40000);
    u8* high = Allocate(5000, false);
    u8* c = Allocate(2500);
    u8* d = Allocate(2500);
    bFree(low);
    bFree(high);
    Run();
    EXPECT_EQ(mOwner.mBlocks[1].mData, big);
    EXPECT_EQ(mOwner.mBlocks[1].mMovedBy, 0);
    EXPECT_EQ(gDefragFixer.Fix(big + 100), big + 100);
    EXPECT_EQ(mOwner.mBlocks[2].mData, low) << "the lowest hole that holds it";
    EXPECT_LT(mOwner.mBlocks[3].mData, d);
    EXPECT_GT(mOwner.mBlocks[3].mData, big) << "the hole below it, above the block that stayed";
    EXPECT_EQ(gDefragFixer.Fix(c + 1), low + 1);
    for (const Block& b : mOwner.mBlocks) EXPECT_TRUE(b.mScratchOnly);
    ExpectContentsIntact();
}

// With no pool to borrow from (the only lender is shared with another
// thread), every block above the first hole counts as too large: nothing moves.
TEST_F(CarPoolDefrag, NoLenderMeansNothingMoves) {
    bSetMemoryPoolSharedWithThreads(0, true);
    Allocate(4000);
    u8* gap = Allocate(1500, false);
    u8* b = Allocate(6000);
    bFree(gap);
    Run();
    EXPECT_EQ(mSummary.mNumMoved, 0);
    EXPECT_EQ(mOwner.mBlocks[1].mData, b);
    ExpectContentsIntact();
}

// A block nobody owns stays; the blocks after it go where they fit whole.
TEST_F(CarPoolDefrag, ARefusedBlockStaysAndLaterOnesFitWhereTheyCan) {
    Allocate(4000);
    u8* gap = Allocate(2000, false);
    u8* orphan = Allocate(3000);
    mOwner.mBlocks.back().mRefuse = true;
    u8* small = Allocate(1000);
    bFree(gap);
    Run();
    EXPECT_EQ(mOwner.mBlocks[1].mData, orphan);
    EXPECT_EQ(mOwner.mBlocks[2].mData, gap) << "fits in the hole below the orphan";
    EXPECT_EQ(gDefragFixer.Fix(small), gap);
    EXPECT_EQ(gDefragFixer.Fix(orphan + 1), orphan + 1);
    ExpectContentsIntact();
}

// More small holes below the first hole than the filler table holds: 32
// fillers, the rest stay open, and the blocks above go only where they fit
// whole (never into one of the open small holes).
TEST_F(CarPoolDefrag, TheFillerTableStopsAt32) {
    std::vector<u8*> tiny;
    for (int i = 0; i < 40; ++i) {
        tiny.push_back(Allocate(1, false));
        Allocate(64);
    }
    u8* gap = Allocate(8192, false);
    Allocate(2048);
    for (u8* t : tiny) bFree(t);
    bFree(gap);
    static void* list[512];
    const int allocations = bMemoryGetAllocations(mPool, list, 512);
    Run();
    EXPECT_EQ(mSummary.mNumFillers, kMaxDefragmentFillers);
    EXPECT_EQ(mSummary.mNumMoved, 1);
    EXPECT_EQ(mOwner.mBlocks.back().mData, gap);
    EXPECT_EQ(bMemoryGetAllocations(mPool, list, 512), allocations) << "every filler went again";
    ExpectContentsIntact();
}

// More moves than the fixer has ranges for: once a block's range cannot be
// recorded nothing moves any more, and every pointer the fixer translates is right.
TEST_F(CarPoolDefrag, AFullFixerStopsTheMovesAndStaysTrue) {
    std::vector<u8*> gaps, old;
    for (int i = 0; i < DefragFixer::kMaxRanges + 20; ++i) {
        old.push_back(Allocate(200));
        gaps.push_back(Allocate(200, false));
    }
    for (u8* g : gaps) bFree(g);
    Run();
    EXPECT_GT(mSummary.mNumMoved, DefragFixer::kMaxRanges / 2);
    EXPECT_LT(mSummary.mNumMoved, int(old.size()) - 1);
    EXPECT_TRUE(gDefragFixer.IsFull());
    for (size_t i = 0; i < old.size(); ++i) EXPECT_EQ(gDefragFixer.Fix(old[i] + 7), mOwner.mBlocks[i].mData + 7) << i;
    ExpectContentsIntact();
}

} // namespace
