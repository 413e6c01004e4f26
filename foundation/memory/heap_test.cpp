// The pooled heap: start-up, block layout and placement, merging, the stops,
// pool administration and the largest-allocation promise.
#include "foundation/memory/heap.h"
#include "foundation/memory/heap_test_support.h"
#include "foundation/memory/memory_pool.h"
#include "foundation/base/bprintf.h"
#include "platform/os_arena.h"
#include "platform/os_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives the pooled heap through its public calls and checks the outcome in block headers,
// free-range counts and byte totals. Most layout tests work in a small pool of known size, so that
// the place and the taken bytes of a block can be worked out exactly. They usually end by freeing
// their blocks and expecting one free range, which shows that slack and split remainders came
// back. Expected stops run in the child process of a death test, so damage done there does not
// reach the parent's pools. The last test captures the release-print channel and compares the
// listing text.
constexpr int kAlign4 = 1 << BMALLOC_ALIGN_SHIFT; // 4-byte alignment: no slack, sizes exact

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

using HeapStartUp = HeapFixture;

TEST_F(HeapStartUp, FirstAllocationMakesMainAndSecondArenaPoolsAndTempPoolIsTwo) {
    // Start-up moves the low bound of the main arena, so the bounds are noted before the first
    // allocation.
    u8* mem1Lo = static_cast<u8*>(OSGetArenaLo());
    u8* mem1Hi = static_cast<u8*>(OSGetArenaHi());
    void* mem2Lo = OSGetMEM2ArenaLo();
    void* mem2Hi = OSGetMEM2ArenaHi();
    EXPECT_EQ(bGetMemoryPool(0), nullptr);

    // Reservations made ahead of start-up must survive it: bMemoryInit fills in entries of the
    // table but does not clear it.
    bReserveMemoryPool(7);
    bReserveMemoryPool(8);
    // The block for the temporary pool is the first allocation, so this one call also creates
    // pools 0 and 1. The temporary pool then gets the next free number, 2.
    bMemoryCreateTempHeapPool(0x6000);

    EXPECT_EQ(bGetMemoryPoolNum("Main Pool"), 0);
    EXPECT_EQ(bGetMemoryPoolNum("revolution mem2"), 1);
    EXPECT_EQ(bMemoryGetPoolRevMEM2(), 1);
    EXPECT_EQ(bMemoryTempHeapPoolNumber, 2);
    EXPECT_EQ(bGetMemoryPoolNum("TempHeap Pool"), 2);
    EXPECT_EQ(bGetMemoryPool(2)->GetTotalSize(), 0x6000);

    // One OS heap over the arena (after the allocator's descriptor), all but 256 KB to pool 0.
    const int heapSize = static_cast<int>(mem1Hi - (mem1Lo + 32));
    EXPECT_EQ(bGetMemoryPool(0)->GetTotalSize(), heapSize - 0x40000);
    // The 256 KB held back from pool 0 must still be free in the OS heap; up to 64 bytes less is
    // accepted.
    EXPECT_GE(OSCheckHeap(0), 0x40000u - 64u);
    EXPECT_EQ(OSGetArenaLo(), OSGetArenaHi()) << "the main arena is marked used";
    EXPECT_EQ(bGetMemoryPool(1)->GetTotalSize(), static_cast<int>(kTestMem2Size));
    // Unlike the main arena, the second one keeps its bounds, since its pool only uses the range.
    EXPECT_EQ(OSGetMEM2ArenaLo(), mem2Lo);
    EXPECT_EQ(OSGetMEM2ArenaHi(), mem2Hi);
    // Numbers 7 and 8 stay reserved.
    for (int n = 3; n < 7; ++n) bInitMemoryPool(n, bMalloc(64, 0), 64, "filler");
    // Numbers 0 to 6 now have pools and 7 and 8 are reserved, so the search passes over both kinds
    // and stops at 9.
    EXPECT_EQ(bGetFreeMemoryPoolNum(), 9);

    bMemoryInit(); // idempotent
    EXPECT_EQ(bGetMemoryPool(0)->GetTotalSize(), heapSize - 0x40000);
    EXPECT_EQ(bMemoryGetPoolRevMEM2(), 1);
}

TEST_F(HeapStartUp, SecondArenaPoolIsCappedAndAlignedTo32) {
    PlatformArenaConfig config = TestArenaConfig();
    // 64 MB is 0x4000000 bytes, more than the limit of 0x33DF800, so the limit decides the pool's
    // size and not the arena.
    config.mMem2Size = 64u << 20;
    // The arenas have to be mapped before bMemoryInit, which maps the standard ones only if it
    // finds none.
    ASSERT_TRUE(PlatformArenaInit(config));
    OSSetMEM2ArenaLo(static_cast<u8*>(OSGetMEM2ArenaLo()) + 8); // raised to the next 32
    bMemoryInit();
    MemoryPool* mem2 = bGetMemoryPool(bMemoryGetPoolRevMEM2());
    ASSERT_NE(mem2, nullptr);
    EXPECT_EQ(mem2->GetTotalSize(), 0x33DF800);
    EXPECT_EQ(Addr(mem2->GetBase()), config.mMem2Base + 32u);
}

using HeapLayout = HeapFixture;

TEST_F(HeapLayout, HeaderAndSlackOfSmallHighEndBlocks) {
    struct Case {
        int size;
        u32 taken;
        int endToPointer; // bytes from the pool's 16-aligned end back to the pointer
    };
    const Case cases[] = {
        {0, 20, 0},   // the header alone; the pointer is the boundary itself
        {1, 36, 16},  // 21 raised to 24, plus 12 bytes of slack after the block
        {12, 36, 16}, // 32, plus 4 of slack
        {13, 36, 16}, // 36: no slack needed
        {28, 52, 32},
        {32, 52, 32},
        {44, 68, 48},
    };
    // Size 28 traced: 28 + 20 = 48 bytes would put the pointer 28 below the end, which is no
    // multiple of 16. The block moves down by 4, so the pointer is 32 below the end and 52 bytes
    // are taken.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // A fresh pool for each size makes the block the first one at the high end, so its
        // distance can be measured from the pool's end.
        TestPool pool = MakeTestPool(1024);
        u8* p = static_cast<u8*>(bMalloc(c.size, pool.mNumber));
        EXPECT_EQ(Addr(p) % 16, 0u);
        EXPECT_EQ(pool.End() - p, c.endToPointer);
        const AllocationHeader* h = HeaderOf(p);
        EXPECT_EQ(h->mTakenSize, c.taken);
        EXPECT_EQ(h->mRequestedSize, static_cast<u32>(c.size));
        EXPECT_EQ(h->mMagic, kAllocationMagic);
        EXPECT_EQ(h->mPool, pool.mNumber);
        // At the high end the slack lies behind the block, inside the taken size, and the header
        // stays at the start of the range.
        EXPECT_EQ(h->mFrontSlack, 0);
        EXPECT_EQ(pool.mPool->GetAmountFree(), 1024 - static_cast<int>(c.taken));
        EXPECT_EQ(bGetMallocSize(p), c.size);
        EXPECT_EQ(bGetMallocPool(p), pool.mNumber);
        EXPECT_STREQ(bGetMallocName(p), "");
        bFree(p);
        // The slack has to come back together with the block, or the amount would fall short of
        // 1024.
        EXPECT_EQ(pool.mPool->GetAmountFree(), 1024);
        bCloseMemoryPool(pool.mNumber);
    }
    EXPECT_EQ(bGetMallocSize(nullptr), 0);
    EXPECT_EQ(bGetMallocPool(nullptr), 0);
    EXPECT_EQ(bGetMallocName(nullptr), nullptr);
}

TEST_F(HeapLayout, AlignedBlocksRecordTheirSlackAndGiveItBack) {
    struct Case {
        int flags;
        u32 align;
        u32 offset;
    };
    const Case cases[] = {
        {0x800, 32, 0},
        {0x1040, 64, 0}, // low end: the slack lies in front of the header
        {0x2000, 128, 0},
        {0x2040, 128, 0},
        {0x1000 | bMallocAlignOffsetFlags(8), 64, 8},
        {0x1040 | bMallocAlignOffsetFlags(12), 64, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TestPool pool = MakeTestPool(4096);
        // Takes 5 + 20 = 25 bytes, rounded up to 28. In the low-end cases the next range therefore
        // starts 28 bytes in; with a base on a multiple of 64, the pointer of a 64-aligned block
        // would fall at 48, and 16 bytes of front slack move it to 64.
        void* first = bMalloc(5, pool.mNumber | (c.flags & BMALLOC_LOW_END) | kAlign4); // shifts the next start
        u8* p = static_cast<u8*>(bMalloc(100, pool.mNumber | c.flags));
        // With an offset it is not the pointer that is aligned but the byte that lies the offset
        // behind it.
        EXPECT_EQ((Addr(p) + c.offset) % c.align, 0u);
        const AllocationHeader* h = HeaderOf(p);
        const u8* start = reinterpret_cast<const u8*>(h) - h->mFrontSlack;
        if (c.flags & BMALLOC_LOW_END) {
            EXPECT_EQ(start, static_cast<u8*>(first) - 20 + HeaderOf(first)->mTakenSize) << "starts where the last block ended";
            // Slack of a whole alignment step or more would waste memory, as a smaller shift
            // reaches a boundary too.
            EXPECT_LT(h->mFrontSlack, c.align);
        } else {
            EXPECT_EQ(h->mFrontSlack, 0);
        }
        EXPECT_EQ(h->mTakenSize % 4, 0u);
        bFree(p);
        bFree(first);
        // If bFree started at the header instead of the slack, the front padding would stay behind
        // as a gap and the ranges could not join.
        EXPECT_EQ(pool.mPool->CountFreeRanges(), 1);
        EXPECT_EQ(pool.mPool->GetAmountFree(), 4096);
        bVerifyPoolIntegrity(pool.mNumber);
        bCloseMemoryPool(pool.mNumber);
    }
}

// The flags convention: 0 descending, 0x40 ascending, 0x80 least remainder.
TEST_F(HeapLayout, PlacementFollowsTheFlags) {
    TestPool pool = MakeTestPool(8192);
    u8* a = static_cast<u8*>(bMalloc(32, pool.mNumber));
    u8* b = static_cast<u8*>(bMalloc(32, pool.mNumber));
    EXPECT_LT(b, a) << "flags 0: high end, descending";
    u8* c = static_cast<u8*>(bMalloc(32, pool.mNumber | BMALLOC_LOW_END));
    u8* d = static_cast<u8*>(bMalloc(32, pool.mNumber | BMALLOC_LOW_END));
    EXPECT_GT(d, c) << "0x40: low end, ascending";
    EXPECT_LT(c, b);
    // The first low-end block has only its 20-byte header and less than 16 bytes of slack in front
    // of the pointer, so it must lie within 35 bytes of the base.
    EXPECT_LT(c - pool.mBase, 64);

    // The setting changes later requests only; a to d stay where they are. The next request
    // without bit 6 is therefore expected right of d, among the low-end blocks.
    bSetMemoryPoolTopDirection(pool.mNumber, true); // inverts bit 6
    u8* e = static_cast<u8*>(bMalloc(32, pool.mNumber));
    EXPECT_GT(e, d);
    EXPECT_LT(e, b);
    u8* f = static_cast<u8*>(bMalloc(32, pool.mNumber | BMALLOC_LOW_END));
    EXPECT_LT(f, b);
    EXPECT_GT(f, e) << "0x40 inverted: high end";
    bSetMemoryPoolTopDirection(pool.mNumber, false);
    // Freeing does not depend on the direction in force, because each header records its own slack
    // and taken size.
    for (void* p : {a, b, c, d, e, f}) bFree(p);
    EXPECT_EQ(pool.mPool->CountFreeRanges(), 1);
}

TEST_F(HeapLayout, BestFitTakesTheLeastRemainder) {
    // Free ranges, low to high: 256 bytes, 64 bytes, then the big rest.
    TestPool pool = MakeTestPool(4096);
    // With 4-byte alignment a request of n - 20 bytes takes exactly n, for sizes that are
    // multiples of 4, so the holes below have the sizes written there.
    const int low = pool.mNumber | BMALLOC_LOW_END | kAlign4;
    void* big = bMalloc(256 - 20, low);
    // A block of size 0 takes 20 bytes for its header. Kept alive, it stops the free ranges on its
    // two sides from merging.
    void* sep1 = bMalloc(0, low);
    void* small = bMalloc(64 - 20, low);
    void* sep2 = bMalloc(0, low);
    bFree(big);
    bFree(small);
    ASSERT_EQ(pool.mPool->CountFreeRanges(), 3);

    struct Case {
        int flags;
        void* expect; // block start; null: in the big rest at the top
    };
    const Case cases[] = {
        {low, big},                      // first fit from the low end
        {low | BMALLOC_BEST_FIT, small}, // exact fit wins although a larger range comes first
        {pool.mNumber | kAlign4 | BMALLOC_BEST_FIT, small},
        {pool.mNumber | kAlign4, nullptr}, // first fit from the high end: the rest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Needs 44 + 20 = 64 bytes: an exact fit for the small hole, while the big one would keep
        // a remainder of 192.
        u8* p = static_cast<u8*>(bMalloc(64 - 20, c.flags));
        if (c.expect) {
            EXPECT_EQ(p, c.expect);
        } else {
            // 44 bytes after the pointer is the end of the block, which must be the end of the
            // pool when the high end is used.
            EXPECT_EQ(p + 44, pool.End());
        }
        // Restores the same three free ranges for the next case.
        bFree(p);
    }
    bFree(sep1);
    bFree(sep2);
}

TEST_F(HeapLayout, ARangeFitsExactlyOrWithRoomForAFreeBlock) {
    struct Case {
        int extra; // bytes the hole is larger than the request needs
        bool fits;
    };
    // A remainder must be empty or large enough for a 16-byte free header. A hole of 76 bytes
    // would leave 12 after a request for 64, so it is passed over; one of 80 leaves 16 and is
    // split.
    const Case cases[] = {{0, true}, {4, false}, {8, false}, {12, false}, {16, true}, {20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        TestPool pool = MakeTestPool(1024);
        const int low = pool.mNumber | BMALLOC_LOW_END | kAlign4;
        void* hole = bMalloc(64 + c.extra - 20, low);
        void* sep = bMalloc(0, low);
        bFree(hole);
        u8* p = static_cast<u8*>(bMalloc(64 - 20, low));
        // When the hole is passed over, the block is placed behind the separator, so the pointer
        // shows which range was chosen.
        EXPECT_EQ(p == hole, c.fits);
        if (c.fits && c.extra == 0) {
            EXPECT_EQ(pool.mPool->CountFreeRanges(), 1) << "consumed whole";
        }
        bFree(p);
        bFree(sep);
        EXPECT_EQ(pool.mPool->CountFreeRanges(), 1);
        bCloseMemoryPool(pool.mNumber);
    }
}

TEST_F(HeapLayout, ThreeAdjacentFreesMergeInAnyOrder) {
    // Must start in ascending order, because std::next_permutation then runs through all six
    // orders before it returns false. Among them are those that free the middle block last, where
    // it has to join both neighbours at once.
    int order[] = {0, 1, 2};
    do {
        TestPool pool = MakeTestPool(3 * 64);
        void* blocks[3];
        for (void*& b : blocks) b = bMalloc(64 - 20, pool.mNumber | BMALLOC_LOW_END | kAlign4);
        // No free range is left in a full pool, so the first free below has to start the list from
        // nothing.
        ASSERT_EQ(pool.mPool->CountFreeRanges(), 0) << "the three fill the pool";
        for (int i : order) bFree(blocks[i]);
        EXPECT_EQ(pool.mPool->CountFreeRanges(), 1) << order[0] << order[1] << order[2];
        EXPECT_EQ(pool.mPool->GetLargestFreeBlock(), 3 * 64);
        bVerifyPoolIntegrity(pool.mNumber); // merged headers were filled as free memory
        bCloseMemoryPool(pool.mNumber);
    } while (std::next_permutation(order, order + 3));
}

TEST_F(HeapLayout, DebugFillMarksTakenAndFreedBytes) {
    TestPool pool = MakeTestPool(1024);
    u8* p = static_cast<u8*>(bMalloc(40, pool.mNumber | BMALLOC_LOW_END | kAlign4));
    for (int i = 0; i < 40; ++i) ASSERT_EQ(p[i], kFillAllocated);
    // Overwrites the allocation pattern, so that the bytes checked after the free can only come
    // from the free fill.
    std::memset(p, 0x11, 40);
    bFree(p);
    for (int i = 16 - 20; i < 40; ++i) ASSERT_EQ(p[i], kFillFree) << i; // all but the surviving free header
    EXPECT_TRUE(bSetMemoryPoolDebugFill(pool.mNumber, false));
    // The same request at the low end gets the same place again, so the old free pattern shows
    // through if allocation leaves the bytes alone.
    u8* q = static_cast<u8*>(bMalloc(40, pool.mNumber | BMALLOC_LOW_END | kAlign4));
    EXPECT_EQ(q[0], kFillFree) << "no fill when off";
    EXPECT_FALSE(bSetMemoryPoolDebugFill(pool.mNumber, true));
    bFree(q);
    EXPECT_TRUE(bSetMemoryPoolDebugTracing(pool.mNumber, false));
}

TEST_F(HeapLayout, StatisticsFollowAllocationAndFree) {
    TestPool pool = MakeTestPool(1024);
    // The number is shared by all pools and may already have moved, so the test compares
    // differences.
    const int before = bMemoryGetAllocationNumber();
    // With the header these take 44 + 20 = 64 and 108 + 20 = 128 bytes, 192 together.
    void* a = bMalloc(44, pool.mNumber | kAlign4);
    void* b = bMalloc(108, pool.mNumber | kAlign4);
    MemoryPool* mp = pool.mPool;
    EXPECT_EQ(bMemoryGetAllocationNumber(), before + 2);
    EXPECT_EQ(mp->GetNumAllocations(), 2);
    EXPECT_EQ(mp->GetAllocatedSize(), 64 + 128);
    EXPECT_EQ(mp->GetFreeSize(), 1024 - 192);
    bFree(b);
    EXPECT_EQ(mp->GetNumAllocations(), 1);
    // Total, peak and least-free figures keep their values after a free, unlike the current count.
    EXPECT_EQ(mp->GetTotalAllocations(), 2);
    EXPECT_EQ(mp->GetPeakAllocatedSize(), 192);
    EXPECT_EQ(mp->GetLeastFreeSize(), 1024 - 192);
    EXPECT_EQ(bCountFreeMemory(pool.mNumber), 1024 - 64);
    bFree(a);
    bFree(nullptr); // ignored
    EXPECT_EQ(mp->GetNumAllocations(), 0);
}

TEST_F(HeapLayout, AllocationsAreListedInAddressOrder) {
    TestPool pool = MakeTestPool(2048);
    std::vector<void*> made;
    // Sizes run from 0 to 80 and the ends alternate, so the order of creation differs from the
    // order of addresses and a list in creation order would fail.
    for (int i = 0; i < 6; ++i) made.push_back(bMalloc(16 * i, pool.mNumber | (i % 2 ? BMALLOC_LOW_END : 0)));
    void* listed[8] = {};
    ASSERT_EQ(bMemoryGetAllocations(pool.mNumber, listed, 8), 6);
    std::vector<void*> sorted = made;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), listed));
    // The caller's maximum limits both what is written and what is returned, although six blocks
    // are live.
    EXPECT_EQ(bMemoryGetAllocations(pool.mNumber, listed, 2), 2);
    bMemoryPrintAllocationsByAddress(pool.mNumber, 0, 0x7FFFFFFF); // silent channel; must not disturb the lists
    for (void* p : made) bFree(p);
    EXPECT_EQ(pool.mPool->CountFreeRanges(), 1);
}

TEST_F(HeapLayout, PoolNumbersNamesAndClosing) {
    bMemoryInit();
    EXPECT_EQ(bGetFreeMemoryPoolNum(), 2);
    bReserveMemoryPool(2);
    // Null functions are enough here, as the test only searches for names and numbers and sends
    // this override no request.
    MemoryPoolOverrideInfo override = {"Streamer", nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
    bSetMemoryPoolOverrideInfo(3, &override);
    // Number 2 is skipped as reserved and 3 because of its override, although neither has a pool.
    EXPECT_EQ(bGetFreeMemoryPoolNum(), 4);
    EXPECT_EQ(bGetMemoryPoolNum("STREAMER"), 3);
    EXPECT_EQ(bGetMemoryPoolNum("no such pool"), -1);

    TestPool pool = MakeTestPool(256, "Car Loader");
    EXPECT_EQ(pool.mNumber, 4);
    // The range is half open: byte 255 is the last inside, and the end address is already outside.
    EXPECT_TRUE(bIsInMemoryPool(4, pool.mBase + 255));
    EXPECT_FALSE(bIsInMemoryPool(4, pool.End()));
    bCloseMemoryPool(4);
    EXPECT_EQ(bGetMemoryPoolNum("car loader"), -1);
    EXPECT_EQ(bGetFreeMemoryPoolNum(), 4) << "a closed number is free again";

    for (int n = 4; n < BMALLOC_MAX_POOLS; ++n) bReserveMemoryPool(n);
    EXPECT_EQ(bGetFreeMemoryPoolNum(), -1);
}

// The promise of bLargestMalloc over random heap states: a request of the
// promised size always succeeds (a failure would stop this test).
TEST_F(HeapLayout, LargestMallocIsAlwaysAvailable) {
    TestPool pool = MakeTestPool(64 * 1024);
    // The fixed seed makes each run repeat the same sequence, so a failure can be reproduced.
    std::mt19937 rng(20240611);
    std::vector<void*> live;
    const int alignments[] = {0, 4, 16, 32, 64, 128, 256, 1024};
    auto randomFlags = [&] {
        int flags = pool.mNumber;
        if (rng() % 2) flags |= BMALLOC_LOW_END;
        if (rng() % 3 == 0) flags |= BMALLOC_BEST_FIT;
        flags |= bMallocAlignFlags(alignments[rng() % 8]);
        // Offsets run from 0 to 60 bytes in steps of 4, the unit of the flags field.
        if (rng() % 4 == 0) flags |= bMallocAlignOffsetFlags(4 * static_cast<int>(rng() % 16));
        return flags;
    };
    int promised = 0;
    for (int step = 0; step < 3000; ++step) {
        if (live.empty() || rng() % 5 < 3) {
            int largest = bLargestMalloc(pool.mNumber);
            int size = static_cast<int>(rng() % 3000);
            // Sizes stay below 3000 and alignments go up to 1024, with 92 more as margin. Below
            // this limit the random request is skipped, because one that does not fit would stop
            // the whole program.
            if (largest > 3000 + 1024 + 92) live.push_back(bMalloc(size, randomFlags()));
        } else {
            size_t i = rng() % live.size();
            bFree(live[i]);
            // Moves the last pointer into the gap before shrinking the list, so the freed pointer
            // is gone and cannot be freed again later.
            live[i] = live.back();
            live.pop_back();
        }
        const int flags = randomFlags();
        const int largest = bLargestMalloc(flags);
        if (largest > 0) {
            ++promised;
            // Asks for the full promised size with the very flags the promise was made for, since
            // a different alignment changes the margin.
            void* p = bMalloc(largest, flags);
            ASSERT_NE(p, nullptr);
            bFree(p);
        }
    }
    // Keeps the test from passing emptily: if the promise were mostly 0, the loop would check
    // almost nothing.
    EXPECT_GT(promised, 2000);
    for (void* p : live) bFree(p);
    EXPECT_EQ(pool.mPool->CountFreeRanges(), 1);
    EXPECT_EQ(pool.mPool->GetAmountFree(), 64 * 1024);
    bVerifyPoolIntegrity(pool.mNumber);
    // The whole pool is one range: the promise is the range less the margin.
    EXPECT_EQ(bLargestMalloc(pool.mNumber), 64 * 1024 - 92 - 128);
    EXPECT_EQ(bLargestMalloc(pool.mNumber | bMallocAlignFlags(1024)), 64 * 1024 - 92 - 1024);
}

// Records what reaches the override. The functions below are lambdas without captures, as plain
// function pointers require, so they get at this object through the context pointer.
struct FakeOverride {
    int mallocs = 0;
    int frees = 0;
    int lastFlags = 0;
    void* lastFreed = nullptr;
    u8 buffer[256];
};

TEST_F(HeapLayout, AnOverrideServesItsNumber) {
    static FakeOverride fake;
    // A static keeps its counters if the test is repeated in the same process, so they are cleared
    // first.
    fake = FakeOverride();
    bMemoryInit();
    // A real pool inside the override's range keeps its own blocks.
    u8* range = static_cast<u8*>(bMalloc(4096, 0));
    int inner = bGetFreeMemoryPoolNum();
    bInitMemoryPool(inner, range + 1024, 1024, "Inner");
    MemoryPoolOverrideInfo info = {
        "Track Streamer",
        &fake,
        range,
        4096,
        [](void* c, int, const char*, int, int flags) -> void* {
            auto* f = static_cast<FakeOverride*>(c);
            ++f->mallocs;
            f->lastFlags = flags;
            return f->buffer;
        },
        [](void* c, void* p) {
            auto* f = static_cast<FakeOverride*>(c);
            ++f->frees;
            f->lastFreed = p;
        },
        [](void*) { return 1234; },
        [](void*) { return 999; },
    };
    const int number = 9;
    bSetMemoryPoolOverrideInfo(number, &info);
    bSetMemoryPoolTopDirection(number, true);
    EXPECT_EQ(bMalloc(10, number | BMALLOC_LOW_END), fake.buffer);
    EXPECT_EQ(fake.lastFlags, number) << "inverted before the override sees it";
    EXPECT_EQ(bCountFreeMemory(number), 1234);
    EXPECT_EQ(bLargestMalloc(number), 999);
    EXPECT_TRUE(bIsInMemoryPool(number, range + 10));

    // Lies in the override's range but outside the inner pool at 1024 to 2047. It is not the start
    // of a real block, so the call works only if the override gets the pointer before a header is
    // read.
    bFree(range + 100);
    EXPECT_EQ(fake.frees, 1);
    EXPECT_EQ(fake.lastFreed, range + 100);
    // This block lies in both ranges, and the inner pool must win.
    void* own = bMalloc(16, inner);
    bFree(own);
    EXPECT_EQ(fake.frees, 1) << "the inner pool's block went back to the inner pool";
    EXPECT_EQ(bGetMemoryPool(inner)->GetNumAllocations(), 0);
    // Number 9 has no pool of its own, so after the removal the queries have nobody to ask and
    // return 0.
    bSetMemoryPoolOverrideInfo(number, nullptr);
    EXPECT_EQ(bCountFreeMemory(number), 0);
    EXPECT_EQ(bLargestMalloc(number), 0);
}

TEST_F(HeapLayout, PoolsStayConsistentUnderThreads) {
    // Start-up runs on this thread first, because bMemoryInit works with a plain flag and takes no
    // lock.
    bMemoryInit();
    const int freeBefore = bCountFreeMemory(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // Each thread gets its own generator and seed, so the threads share only the heap and
            // issue different sequences.
            std::mt19937 rng(t + 1);
            std::vector<void*> mine;
            for (int i = 0; i < 2000; ++i) {
                if (mine.size() < 32 && rng() % 3) {
                    mine.push_back(bMalloc(static_cast<int>(rng() % 200), (rng() % 2) ? BMALLOC_LOW_END : 0));
                } else if (!mine.empty()) {
                    bFree(mine.back());
                    mine.pop_back();
                }
            }
            // Each thread frees what it still holds, so the free bytes must return to the exact
            // starting figure; a lost or doubled update would show as a difference.
            for (void* p : mine) bFree(p);
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(bCountFreeMemory(0), freeBefore);
    bVerifyPoolIntegrity(0);
}

class HeapDeathTest : public HeapFixture {
protected:
    void SetUp() override {
        // In this style the child runs the test program afresh up to the expected stop, instead of
        // going on from a bare fork. It has to be set before the first death statement.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        HeapFixture::SetUp();
    }
};

TEST_F(HeapDeathTest, FreeingABlockTwiceStops) {
    struct Case {
        int flags;
        bool fill;
    };
    const Case cases[] = {
        {0, true}, {0, false}, {BMALLOC_LOW_END, true}, {0x1040, true}, {0x1040, false}, {BMALLOC_LOW_END | kAlign4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TestPool pool = MakeTestPool(16384);
        bSetMemoryPoolDebugFill(pool.mNumber, c.fill);
        // Occupies the outermost place at the chosen end, so that p does not touch the pool's edge
        // there.
        void* keep = bMalloc(24, pool.mNumber | (c.flags & BMALLOC_LOW_END));
        void* p = bMalloc(0x2210, pool.mNumber | c.flags); // taken size 0x22xx: its free-range size word holds 0x22
        (void)keep;
        bFree(p);
        // With the fill off, what FreeMemory wrote over the old header remains, and one byte of it
        // equals the marker. The second free must then be caught by the other header checks in
        // bFree.
        if (!c.fill && c.flags == 0) {
            EXPECT_EQ(HeaderOf(p)->mMagic, kAllocationMagic) << "the marker byte alone does not show this free";
        }
        EXPECT_DEATH(bFree(p), "not allocated");
    }
}

TEST_F(HeapDeathTest, DamageStopsWithAMessage) {
    struct Case {
        const char* what;
        void (*damage)(TestPool& pool, u8* block);
        const char* message;
    };
    const Case cases[] = {
        {"free-list marker",
         [](TestPool& pool, u8*) { reinterpret_cast<FreeBlock*>(pool.mBase)->mMagic = 0; },
         "missing magic number"},
        {"stomp in free memory", [](TestPool& pool, u8*) { pool.mBase[40] = 0x55; }, "Memory stomp|memory stomp"},
        {"allocation marker", [](TestPool&, u8* block) { const_cast<AllocationHeader*>(HeaderOf(block))->mMagic = 0x21; },
         "Magic is clobbered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPool pool = MakeTestPool(1024);
        u8* block = static_cast<u8*>(bMalloc(100, pool.mNumber)); // at the high end; the low part stays free
        // Passes before the damage, so a stop below can only be the result of the damage.
        bVerifyPoolIntegrity(pool.mNumber);
        EXPECT_DEATH(
            {
                c.damage(pool, block);
                bVerifyPoolIntegrity(pool.mNumber);
            },
            c.message);
        // The first damage happened in a child, so the pool here is still intact and can be
        // damaged again. This time the stop must come from the check that bMalloc makes before it
        // allocates.
        EXPECT_DEATH(
            {
                c.damage(pool, block);
                bMemoryAutomaticVerifyPoolIntegrity = 1; // every allocation checks
                bMalloc(8, pool.mNumber);
            },
            c.message);
    }
}

TEST_F(HeapDeathTest, ForeignPointersAndMissingPoolsStop) {
    static u8 foreign[64];
    // Leaves 32 bytes of the array in front of the pointer, so the 20 header bytes that bFree
    // reads lie inside it.
    EXPECT_DEATH(bFree(foreign + 32), "not allocated");
    bMemoryInit();
    // Number 12 is within the table but has no pool, which is a different stop from running out of
    // memory.
    EXPECT_DEATH(bMalloc(16, 12), "pool 12 does not exist");
}

TEST_F(HeapDeathTest, ExhaustionStopsWithTheSizes) {
    TestPool pool = MakeTestPool(1024, "Small Pool");
    // The largest possible size is 1024 - 92 - 128 = 804. Two spaces follow "allocating" because
    // bMalloc passes no name.
    EXPECT_DEATH(bMalloc(2000, pool.mNumber), "Out of memory in pool Small Pool allocating  \\(size = 2000\\).  Largest possible = 804");
    // The path mixes both separators; only the part after the last one is shown.
    EXPECT_DEATH(bMallocNamed(5000, "src\\game/loader.cpp", 77, pool.mNumber),
                 "allocating loader.cpp\\(line 77\\) \\(size = 5000\\)");
    // Neither size reaches the pool: -1 is below the range, and 0x7FFFFFFF + 20 would overflow.
    EXPECT_DEATH(bMalloc(-1, pool.mNumber), "Out of memory");
    EXPECT_DEATH(bMalloc(0x7FFFFFFF, pool.mNumber), "Out of memory");
}

TEST_F(HeapDeathTest, ClosingAPoolWithLiveBlocksStops) {
    TestPool pool = MakeTestPool(1024, "Busy");
    bMalloc(10, pool.mNumber);
    EXPECT_DEATH(bCloseMemoryPool(pool.mNumber), "\"Busy\" with 1 allocations");
}

} // namespace

namespace {

std::string sReported;
// Appends, because one listing arrives in several calls.
void Capture(const char* text) { sReported += text; }

// With the release-print channel on, the listing and the defragmentation log.
TEST_F(HeapLayout, ListingShowsBlocksAndGapsInAddressOrder) {
    TestPool pool = MakeTestPool(1024, "List");
    const int low = pool.mNumber | BMALLOC_LOW_END | kAlign4;
    u8* a = static_cast<u8*>(bMalloc(16, low)); // 36 bytes each, back to back
    u8* b = static_cast<u8*>(bMalloc(16, low));
    u8* c = static_cast<u8*>(bMalloc(16, low));
    u8* top = static_cast<u8*>(bMalloc(100, pool.mNumber)); // listed first, then sorted away
    const bool oldEnable = EnableReleasePrintf;
    // HeapPrint returns at once while the channel is off, so without this the sink would receive
    // nothing.
    EnableReleasePrintf = true;
    PlatformReportSink oldSink = PlatformSetReportSink(Capture);
    sReported.clear();
    bMemoryPrintDefragLog = pool.mNumber;
    bFree(b); // two free ranges now: the log lists the pool

    char expect[1024];
    // The top block needs 100 + 20 = 120 bytes and 12 more for alignment, 132 in all. The gap
    // below it is 1024 - 3 * 36 - 132 = 784. Addresses are those of the headers, 20 bytes before
    // the pointers.
    snprintf(expect, sizeof(expect),
             "\nMemoryPool: \"List\"\n"
             "AllocationNumber Address      Size    Debug Text (& Line)\n"
             "=========================================================\n"
             "        0        0x%08x      36   \n"
             "     *************** FREE        36   **************\n"
             "        0        0x%08x      36   \n"
             "     *************** FREE       784   **************\n"
             "        0        0x%08x     132   \n",
             static_cast<u32>(Addr(a - 20)), static_cast<u32>(Addr(c - 20)), static_cast<u32>(Addr(top - 20)));
    EXPECT_EQ(sReported, expect);

    sReported.clear();
    bFree(bMalloc(40, pool.mNumber)); // the number of free ranges is as before: no listing
    EXPECT_EQ(sReported, "");
    // With this switch a free lists the pool even if the number of free ranges has not changed.
    bMemoryPrintDefragLogSuperVerbose = true;
    bFree(bMalloc(40, pool.mNumber));
    EXPECT_NE(sReported.find("MemoryPool: \"List\""), std::string::npos);

    // Sink and channel are global, so they are put back before the remaining frees and for the
    // tests that follow.
    PlatformSetReportSink(oldSink);
    EnableReleasePrintf = oldEnable;
    bFree(a);
    bFree(c);
    bFree(top);
}

} // namespace
