/*
 * Exercises the pool through its public calls and through the heap functions that are routed to it
 * by pool number. Most tests build a small pool, allocate and free in whole units, and compare the
 * resulting addresses and byte counts with values worked out by hand. A shared checker walks the
 * block list and confirms that it still adds up to the pool. The pools all register under the same
 * number, so each must be destroyed before the next is built, which scoping takes care of.
 */
#include "world/track/ts_memory_pool.h"

#include "foundation/base/bstring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The pool never touches the memory it manages, so tests hand it a range that is not mapped.
constexpr u32 kBase = 0x20000000;
constexpr int kUnit = TSMemoryPool::kGranularity;

struct Block {
    u32 address;
    int size;
    bool allocated;
};

// Copies the list from the lowest address upward, so an index into the result is a position in the
// pool.
std::vector<Block> Blocks(TSMemoryPool& pool) {
    std::vector<Block> out;
    for (TSMemoryNode* n = pool.GetNextNode(true, nullptr); n; n = pool.GetNextNode(true, n))
        out.push_back({n->mAddress, n->mSize, n->mAllocated});
    return out;
}

// The list covers the pool without gaps, never holds two free neighbours, and
// the free count matches.
void ExpectConsistent(TSMemoryPool& pool) {
    // The address where the next block must start; a gap or an overlap shows up as a mismatch at
    // the following block.
    u32 at = pool.GetBase();
    int freeBytes = 0;
    bool prevFree = false;
    for (const Block& b : Blocks(pool)) {
        EXPECT_EQ(b.address, at);
        EXPECT_EQ(b.size % kUnit, 0);
        EXPECT_FALSE(prevFree && !b.allocated) << "free neighbours at " << std::hex << b.address;
        prevFree = !b.allocated;
        if (!b.allocated) freeBytes += b.size;
        at += u32(b.size);
    }
    EXPECT_EQ(at, pool.GetBase() + u32(pool.GetSize()));
    EXPECT_EQ(freeBytes, pool.GetAmountFree());
}

TEST(TSMemoryPool, RequestsRoundUpToWholeUnits) {
    struct Case {
        int request, taken;
    } cases[] = {{1, 128}, {128, 128}, {129, 256}, {0, 128}};
    for (const Case& c : cases) {
        // A fresh pool for each case, so the block lands at the base every time.
        TSMemoryPool pool(kBase, 16 * kUnit, "test", kTrackStreamingPoolNumber);
        u32 a = pool.Malloc(c.request, nullptr, "x", false, true);
        ASSERT_EQ(a, kBase);
        EXPECT_EQ(pool.FindNode(a)->mSize, c.taken) << c.request;
        EXPECT_EQ(pool.FindNode(a)->mParams.mRequestedSize, c.request);
        EXPECT_EQ(pool.GetAmountFree(), 16 * kUnit - c.taken);
        ExpectConsistent(pool);
    }
}

TEST(TSMemoryPool, FreeMergesWithFreeNeighbours) {
    TSMemoryPool pool(kBase, 8 * kUnit, "test", kTrackStreamingPoolNumber);
    u32 a = pool.Malloc(kUnit, nullptr, "a", false, true);
    u32 b = pool.Malloc(kUnit, nullptr, "b", false, true);
    u32 c = pool.Malloc(kUnit, nullptr, "c", false, true);
    pool.Free(a);
    pool.Free(c);
    // Freeing c merged it with the five units above, while b still keeps a apart from them.
    EXPECT_EQ(Blocks(pool).size(), 3u); // free (a), b, free (c and the rest)
    pool.Free(b);
    auto blocks = Blocks(pool);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_FALSE(blocks[0].allocated);
    // Both merges gave their records back: one record describes the whole pool and the other 191
    // are spare.
    EXPECT_EQ(pool.GetNumSpareNodes(), TSMemoryPool::kNumNodes - 1);
    EXPECT_EQ(pool.GetLargestFreeBlock(), 8 * kUnit);
    ExpectConsistent(pool);
}

TEST(TSMemoryPool, FreeIgnoresAddressesThatStartNoAllocatedBlock) {
    TSMemoryPool pool(kBase, 8 * kUnit, "test", kTrackStreamingPoolNumber);
    u32 a = pool.Malloc(2 * kUnit, nullptr, "a", false, true);
    // Inside the block but not at its start, so FindNode finds nothing.
    pool.Free(a + 4);
    pool.Free(kBase + 2 * kUnit); // the free block above
    pool.Free(kBase + 100 * kUnit);
    EXPECT_EQ(pool.GetAmountFree(), 6 * kUnit);
    pool.Free(a);
    pool.Free(a); // twice: counted once
    EXPECT_EQ(pool.GetAmountFree(), 8 * kUnit);
    ExpectConsistent(pool);
}

TEST(TSMemoryPool, PlacementChoices) {
    // A fixed address splits its free block in three.
    {
        TSMemoryPool pool(kBase, 8 * kUnit, "test", kTrackStreamingPoolNumber);
        u32 a = pool.Malloc(kUnit, nullptr, "fixed", false, true, kBase + 3 * kUnit);
        EXPECT_EQ(a, kBase + 3 * kUnit);
        auto blocks = Blocks(pool);
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_TRUE(!blocks[0].allocated && blocks[1].allocated && !blocks[2].allocated);
        EXPECT_EQ(blocks[0].size, 3 * kUnit);
        EXPECT_EQ(blocks[2].size, 4 * kUnit);
        // Not on a unit, or running past its free block: refused.
        EXPECT_EQ(pool.Malloc(kUnit, nullptr, "odd", false, true, kBase + 5 * kUnit + 8), 0u);
        // The free block covers units 0 to 2, so two units starting at unit 2 would end one unit
        // too far.
        EXPECT_EQ(pool.Malloc(2 * kUnit, nullptr, "long", false, true, kBase + 2 * kUnit), 0u);
        ExpectConsistent(pool);
    }
    // Top end: the free space stays below.
    {
        TSMemoryPool pool(kBase, 8 * kUnit, "test", kTrackStreamingPoolNumber);
        u32 a = pool.Malloc(2 * kUnit, nullptr, "top", false, false);
        EXPECT_EQ(a, kBase + 6 * kUnit);
        auto blocks = Blocks(pool);
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_FALSE(blocks[0].allocated);
        EXPECT_EQ(blocks[0].size, 6 * kUnit);
    }
    // Best fit: free holes of 3, 2, 2 and 4 units; a 2-unit request takes the
    // first 2-unit hole, not the first or the highest that fits.
    {
        TSMemoryPool pool(kBase, 16 * kUnit, "test", kTrackStreamingPoolNumber);
        u32 hole[4];
        const int sizes[4] = {3, 2, 2, 4};
        for (int i = 0; i < 4; ++i) {
            hole[i] = pool.Malloc(sizes[i] * kUnit, nullptr, "hole", false, true);
            // The walls stay allocated, so the freed holes cannot merge with each other. The holes
            // start at units 0, 4, 7 and 10, and unit 15 is free as well.
            pool.Malloc(kUnit, nullptr, "wall", false, true);
        }
        for (u32 h : hole) pool.Free(h);
        EXPECT_EQ(pool.Malloc(2 * kUnit, nullptr, "fit", true, true), hole[1]);
        // The first 2-unit hole is taken by now, and the second fits exactly, so asking for the
        // top end gives the same address as the bottom.
        EXPECT_EQ(pool.Malloc(2 * kUnit, nullptr, "fit", true, false), hole[2]);
        // Without best fit the lowest hole wins, although the single unit at the top would fit
        // exactly.
        EXPECT_EQ(pool.Malloc(kUnit, nullptr, "first", false, true), hole[0]);
        EXPECT_EQ(pool.Malloc(20 * kUnit, nullptr, "huge", true, true), 0u);
        ExpectConsistent(pool);
    }
}

TEST(TSMemoryPool, LargestFreeBlockFollowsAllocationsAndFrees) {
    TSMemoryPool pool(kBase, 8 * kUnit, "test", kTrackStreamingPoolNumber);
    u32 a = pool.Malloc(5 * kUnit, nullptr, "a", false, true);
    // The allocation cut into the largest block, so this call goes through the rescan.
    EXPECT_EQ(pool.GetLargestFreeBlock(), 3 * kUnit);
    EXPECT_TRUE(pool.TakeChanged());
    EXPECT_FALSE(pool.TakeChanged());
    pool.Free(a);
    EXPECT_EQ(pool.GetLargestFreeBlock(), 8 * kUnit);
    EXPECT_TRUE(pool.TakeChanged());
}

TEST(TSMemoryPool, FullBlockTableFailsTheSplit) {
    TSMemoryPool pool(kBase, 400 * kUnit, "test", kTrackStreamingPoolNumber);
    // Each allocation from the bottom splits the free block and uses one record. After 191 of them
    // the table's 192 are all in use, and the next split is refused with 209 units still free.
    int made = 0;
    while (pool.Malloc(kUnit, nullptr, "n", false, true) != 0) ++made;
    // One record stays with the free remainder.
    EXPECT_EQ(made, TSMemoryPool::kNumNodes - 1);
    EXPECT_EQ(pool.GetNumSpareNodes(), 0);
    EXPECT_EQ(pool.GetAmountFree(), (400 - made) * kUnit);
    // Taking the whole remainder needs no record and still works.
    EXPECT_NE(pool.Malloc((400 - made) * kUnit, nullptr, "rest", false, true), 0u);
    EXPECT_EQ(pool.GetAmountFree(), 0);
    ExpectConsistent(pool);
}

TEST(TSMemoryPool, LoadingUserBlocksAreReported) {
    TSMemoryPool pool(kBase, 8 * kUnit, "test", kTrackStreamingPoolNumber);
    TSMemoryNode::DefragParams loading{};
    loading.mLoading = true;
    u32 a = pool.Malloc(kUnit, &loading, "user", false, true);
    EXPECT_TRUE(pool.AreUserAllocationsLoading());
    // The block has no owning section and is not marked movable, and its contents are still
    // loading.
    EXPECT_FALSE(pool.FindNode(a)->CanDefragment());
    pool.Free(a);
    EXPECT_FALSE(pool.AreUserAllocationsLoading());
}

TEST(TSMemoryPool, HeapCallsOnItsPoolNumberLandHere) {
    TSMemoryPool pool(kBase, 64 * kUnit, "Track Streaming", kTrackStreamingPoolNumber);
    const int pool7 = kTrackStreamingPoolNumber;
    // The line number 12 is appended to the name before the prefix goes on, which gives the string
    // checked below.
    void* low = bMallocNamed(1, "low", 12, pool7 | BMALLOC_LOW_END);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(low), kBase);
    EXPECT_STREQ(pool.FindNode(kBase)->mDebugName, "[U] low 12");
    void* high = bMalloc(kUnit, pool7);
    // Without the low-end flag the block goes to the top, here the last of 64 units.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(high), kBase + 63u * kUnit);
    EXPECT_EQ(bCountFreeMemory(pool7), 62 * kUnit);
    EXPECT_EQ(bLargestMalloc(pool7), 62 * kUnit);
    bFree(high);
    bFree(low);
    EXPECT_EQ(bCountFreeMemory(pool7), 64 * kUnit);

    // An alignment offset o: pointer + o is a unit multiple, and the pointer lies
    // inside its own block, for offsets past one unit too.
    for (int offset : {4, 100, 128, 200, 1000, 8188}) {
        // With the extra unit the request is 428 bytes and takes a 512-byte block. Offset 4 puts
        // the pointer 124 bytes in and 1000 puts it 24 in, so 300 bytes still fit behind it.
        const int size = 300;
        void* p = bMalloc(size, pool7 | BMALLOC_LOW_END | bMallocAlignOffsetFlags(offset));
        ASSERT_NE(p, nullptr) << offset;
        const u32 at = u32(reinterpret_cast<uintptr_t>(p));
        EXPECT_EQ((at + u32(offset)) % kUnit, 0u) << offset;
        TSMemoryNode* n = pool.FindNodeContaining(at);
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(n->mAllocated);
        EXPECT_LE(u64(at) + size, u64(n->mAddress) + u64(n->mSize)) << offset;
        // The pointer is usually not the block's start, so this also covers freeing by an inner
        // address.
        bFree(p);
        EXPECT_EQ(bCountFreeMemory(pool7), 64 * kUnit) << offset;
    }
    // Larger than the whole pool, so it is refused before any block is looked at.
    EXPECT_EQ(bMalloc(65 * kUnit, pool7 | BMALLOC_BEST_FIT), nullptr);
}

TEST(TSMemoryPool, PrefixDebugNameReplacesAnEarlierPrefix) {
    struct Case {
        const char *in, *out;
    } cases[] = {{"name", "[U] name"}, {"[S] name", "[U] name"}, {"[nospace", "[U] [nospace"},
                 {"a very long name that will be cut", "[U] a very long name that will "}};
    for (const Case& c : cases) {
        char buf[32];
        bSafeStrCpy(buf, c.in, 32);
        TSMemoryPool::PrefixDebugName(buf, 32, "[U]");
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

} // namespace
