// Slot pools: slot layout, growth by a quarter plus one, chains, numbering
// across expansions, flushing and the clean-up of emptied expansions.
#include "foundation/memory/slot_pool.h"
#include "foundation/memory/heap_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using SlotPoolTest = HeapFixture;

// Exercises slot pools on the heap fixture, mostly through the inline wrappers, and checks slot
// addresses, counts and numbers against the layout of header followed by slots. TakeAll drains a
// pool through the fast path, which neither grows nor clears, so a test can reach an exact fill
// level before it triggers growth with bOMalloc. Expected values follow from the growth step of a
// quarter of the main block plus one and from the last-freed, first-reused order of the free list.
std::vector<void*> TakeAll(SlotPool* pool, int n) {
    std::vector<void*> slots;
    for (int i = 0; i < n; ++i) slots.push_back(bMalloc(pool));
    return slots;
}

TEST_F(SlotPoolTest, SlotsAreRaisedToWholeWordsAndChainedInAddressOrder) {
    struct Case {
        int asked;
        int slotSize;
    };
    // Covers sizes below one word, sizes that need rounding and sizes that are already whole
    // words.
    const Case cases[] = {{1, 4}, {5, 8}, {8, 8}, {13, 16}, {136, 136}};
    for (const Case& c : cases) {
        SlotPool* pool = bNewSlotPool(c.asked, 10, "Layout", BMALLOC_LOW_END);
        EXPECT_EQ(pool->GetSlotSize(), c.slotSize);
        EXPECT_EQ(pool->GetFlags(), 15u);
        // The heap reports the requested size, so this also checks that a pool is a single block
        // of header plus ten slots.
        EXPECT_EQ(bGetMallocSize(pool), static_cast<int>(sizeof(SlotPool)) + c.slotSize * 10);
        u8* first = static_cast<u8*>(bMalloc(pool));
        EXPECT_EQ(first, reinterpret_cast<u8*>(pool) + sizeof(SlotPool));
        u8* second = static_cast<u8*>(bMalloc(pool));
        EXPECT_EQ(second - first, c.slotSize);
        EXPECT_EQ(pool->GetSlot(9), first + 9 * c.slotSize);
        EXPECT_EQ(pool->GetSlot(10), nullptr);
        // The last byte of slot 1 still divides down to number 1.
        EXPECT_EQ(bGetSlotNumber(pool, second + c.slotSize - 1), 1) << "any address inside the slot";
        // One slot size past slot 9 is the end of the area, which is already outside.
        EXPECT_EQ(bGetSlotNumber(pool, first + 10 * c.slotSize), -1);
        bDeleteSlotPool(pool);
    }
    bDeleteSlotPool(nullptr);
}

TEST_F(SlotPoolTest, ExpandablePoolGrowsByAQuarterPlusOne) {
    SlotPool* pool = bNewSlotPool(16, 256, "Grow", 0);
    std::vector<void*> slots = TakeAll(pool, 256);
    EXPECT_TRUE(bIsSlotPoolFull(pool));
    // The failed fast take must leave the pool as it was, so that the next call is the one that
    // grows it.
    EXPECT_EQ(bMalloc(pool), nullptr) << "the fast path never grows";
    void* grown = bOMalloc(pool);
    ASSERT_NE(grown, nullptr);
    // 256 / 4 + 1 gives 65 new slots; one of them is handed out at once, which leaves 64.
    EXPECT_EQ(bCountTotalSlots(pool), 256 + 65);
    EXPECT_EQ(bCountFreeSlots(pool), 64);
    EXPECT_EQ(bGetSlotNumber(pool, grown), 256) << "the new slots are handed out first";
    ASSERT_NE(pool->GetNextExpansion(), nullptr);
    // Compares pointers, not text: the expansion is given the same name pointer as the main block.
    EXPECT_EQ(pool->GetNextExpansion()->GetName(), pool->GetName());

    pool->ClearFlag(SLOTPOOL_EXPANDABLE);
    // Uses up the rest of the expansion, so that the next request could only be met by growing.
    TakeAll(pool, 64);
    EXPECT_EQ(bOMalloc(pool), nullptr) << "not expandable any more";
    bDeleteSlotPool(pool);
}

TEST_F(SlotPoolTest, ZeroFillClearsHandedOutSlots) {
    SlotPool* pool = bNewSlotPool(12, 4, "Zero", 0);
    u32* a = static_cast<u32*>(bOMalloc(pool));
    a[0] = a[1] = a[2] = 0xDEADBEEF;
    bFree(pool, a);
    u32* b = static_cast<u32*>(bOMalloc(pool));
    // The slot just freed is at the front of the list, so the same address comes back. The checks
    // on old contents below depend on this.
    ASSERT_EQ(b, a);
    EXPECT_EQ(b[0] | b[1] | b[2], 0u) << "first word included";
    // Word 1 is used because freeing overwrites word 0 with the free link, so only later words can
    // show that nothing was cleared.
    b[1] = 7;
    bFree(pool, b);
    pool->ClearFlag(SLOTPOOL_ZERO_FILL);
    u32* c = static_cast<u32*>(bOMalloc(pool));
    EXPECT_EQ(c[1], 7u);
    bDeleteSlotPool(pool);
}

TEST_F(SlotPoolTest, ChainsTakeTheFirstFreeSlotsOrNothing) {
    SlotPool* pool = bNewSlotPool(8, 6, "Chain", 0);
    pool->ClearFlag(SLOTPOOL_EXPANDABLE);
    // Takes slot 0, so the free list starts at slot 1 and holds five slots.
    void* taken = bMalloc(pool);
    // Writes into a slot that is still free. Only its second word may be touched, as the first
    // links it to slot 3.
    static_cast<u32*>(pool->GetSlot(2))[1] = 0x1234; // will be cleared, link word aside
    void* last = nullptr;
    EXPECT_EQ(pool->Malloc(0, &last), nullptr);
    EXPECT_EQ(pool->Malloc(6, &last), nullptr) << "5 free, non-expandable";
    EXPECT_EQ(bCountFreeSlots(pool), 5) << "untouched";

    void* first = pool->Malloc(3, &last);
    ASSERT_EQ(first, pool->GetSlot(1));
    std::vector<void*> chain;
    for (void* s = first; s; s = SlotPool::NextInChain(s)) chain.push_back(s);
    EXPECT_EQ(chain, (std::vector<void*>{pool->GetSlot(1), pool->GetSlot(2), pool->GetSlot(3)}));
    EXPECT_EQ(last, pool->GetSlot(3));
    EXPECT_EQ(static_cast<u32*>(pool->GetSlot(2))[1], 0u);
    // One single slot plus the chain of three.
    EXPECT_EQ(pool->CountAllocatedSlots(), 4);

    pool->SetFlag(SLOTPOOL_EXPANDABLE);
    first = pool->Malloc(9, &last); // 2 free: grows by max(6 / 4 + 1, 9)
    ASSERT_NE(first, nullptr);
    // The step of 6 / 4 + 1 = 2 is too small for the request, so 9 is used. The new slots lead the
    // list, so the chain takes exactly those and leaves the two older ones free.
    EXPECT_EQ(bCountTotalSlots(pool), 6 + 9);
    int n = 0;
    for (void* s = first; s; s = SlotPool::NextInChain(s)) ++n;
    EXPECT_EQ(n, 9);
    (void)taken;
    bDeleteSlotPool(pool);
}

TEST_F(SlotPoolTest, NumbersFlushAndAllocatedSlotsSpanExpansions) {
    SlotPool* pool = bNewSlotPool(16, 8, "Span", 0); // grows by 3, then 3
    std::vector<void*> slots = TakeAll(pool, 8);
    void* inFirst = bOMalloc(pool);
    // Takes slots 9 and 10, the rest of the first expansion, so the next bOMalloc has to add the
    // second.
    TakeAll(pool, 2);
    void* inSecond = bOMalloc(pool);
    SlotPool* second = pool->GetNextExpansion()->GetNextExpansion();
    ASSERT_NE(second, nullptr);
    u8* secondArea = reinterpret_cast<u8*>(second) + sizeof(SlotPool);
    // Byte 37 of the second expansion's area lies in its slot 2, which is number 13 in the whole
    // pool.
    EXPECT_EQ(bGetSlotNumber(pool, secondArea + 2 * 16 + 5), 8 + 3 + 2);
    EXPECT_EQ(pool->GetSlot(8 + 3 + 2), secondArea + 2 * 16);
    EXPECT_EQ(bGetSlotNumber(pool, inFirst), 8);
    EXPECT_EQ(bGetSlotNumber(pool, inSecond), 11);

    // The slots in use are now 1, 2, 4 to 7 and 8 to 11, ten in all, so index 2 is slot 4, index 6
    // is slot 8 and index 10 has no slot.
    bFree(pool, slots[3]);
    bFree(pool, slots[0]);
    EXPECT_EQ(pool->GetAllocatedSlot(0), slots[1]);
    EXPECT_EQ(pool->GetAllocatedSlot(2), slots[4]);
    EXPECT_EQ(pool->GetAllocatedSlot(6), inFirst);
    EXPECT_EQ(pool->GetAllocatedSlot(9), inSecond);
    EXPECT_EQ(pool->GetAllocatedSlot(10), nullptr);

    bFlushSlotPool(pool);
    // 8 + 3 + 3 slots are free after the flush, including the twelve that had been taken, less the
    // two already returned.
    EXPECT_EQ(bCountFreeSlots(pool), 14);
    std::vector<void*> all = TakeAll(pool, 14);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(all[i], pool->GetSlot(i)) << "address order, main block first";
    EXPECT_EQ(bMalloc(pool), nullptr);
    bDeleteSlotPool(pool);
}

TEST_F(SlotPoolTest, CleanupFreesOnlyEmptiedExpansions) {
    bMemoryInit();
    // Measured before the pool exists, so the last check can show that every block went back to
    // the heap.
    const int freeBefore = bCountFreeMemory(0);
    SlotPool* pool = bNewSlotPool(32, 4, "Cleanup", 0); // expansions of 2 slots
    std::vector<void*> main = TakeAll(pool, 4);
    void* e1a = bOMalloc(pool);
    void* e1b = bOMalloc(pool);
    void* e2a = bOMalloc(pool);
    void* e2b = bOMalloc(pool);
    EXPECT_EQ(bCountTotalSlots(pool), 8);
    // A free slot in the main block must survive the clean-up, since only expansions are given up.
    bFree(pool, main[1]);
    bFree(pool, e1a);
    bFree(pool, e1b); // first expansion all free
    bFree(pool, e2a); // second keeps one slot in use
    TheSlotPoolManager.CleanupExpandedSlotPools();
    // The first expansion's two slots are gone from the total, and its two entries are gone from
    // the free list.
    EXPECT_EQ(bCountTotalSlots(pool), 6);
    EXPECT_EQ(bCountFreeSlots(pool), 2);
    EXPECT_EQ(bGetSlotNumber(pool, e2b), 4 + 1) << "the survivor is now the first expansion";
    // Draining the pool shows that the list holds just these two slots and no address from the
    // freed block. A set is used because their order is not under test.
    std::set<void*> freeSlots{bMalloc(pool), bMalloc(pool)};
    EXPECT_EQ(freeSlots, (std::set<void*>{main[1], e2a}));
    EXPECT_EQ(bMalloc(pool), nullptr);
    // With both of its slots back, the surviving expansion can go too, while the main block stays
    // full.
    bFree(pool, e2a);
    bFree(pool, e2b);
    pool->CleanupExpandedSlotPools();
    EXPECT_EQ(bCountTotalSlots(pool), 4);
    EXPECT_EQ(pool->GetNextExpansion(), nullptr);
    pool->CleanupExpandedSlotPools(); // nothing to do
    bDeleteSlotPool(pool);
    EXPECT_EQ(bCountFreeMemory(0), freeBefore);
}

TEST_F(SlotPoolTest, TheManagerListsEveryPool) {
    SlotPool* a = bNewSlotPool(8, 2, "A", 0);
    SlotPool* b = bNewSlotPool(8, 2, "B", 0);
    bList& pools = TheSlotPoolManager.GetPools();
    // The result is the position counted from 1, so this also checks that new pools join at the
    // tail.
    EXPECT_EQ(pools.TraversebList(a), 1);
    EXPECT_EQ(pools.TraversebList(b), 2);
    TheSlotPoolManager.mEnterNewPools = false;
    SlotPool* c = bNewSlotPool(8, 2, "C", 0);
    // The manager is global, so the switch is put back at once for the pools made later.
    TheSlotPoolManager.mEnterNewPools = true;
    // 0 means that the pool is not on the list.
    EXPECT_EQ(pools.TraversebList(c), 0);
    bDeleteSlotPool(a);
    // Null matches no pool, so the result is the number of entries: only b is left.
    EXPECT_EQ(pools.TraversebList(nullptr), 1);
    // Deleting an unlisted pool must leave the list alone, as b is still on it.
    bDeleteSlotPool(c);
    bDeleteSlotPool(b);
    EXPECT_TRUE(pools.IsEmpty());
}

} // namespace
