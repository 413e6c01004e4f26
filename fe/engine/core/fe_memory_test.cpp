// The engine heap and pools: the flags word, the fallback to the default
// pool, object pools that grow by a block at the head and give empty blocks
// back, and the slot pools of data blocks.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fe_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using FEMemoryTest = FECoreTest;
} // namespace

TEST_F(FEMemoryTest, FlagsCarryTheAlignmentRuleAndTheEnginePool) {
    struct Case {
        int size;
        int alignment;
    } cases[] = {{48, 16}, {100, 16}, {20, 4}, {64, 16}, {63, 4}, {16, 16}, {0, 16}, {1, 4}};
    // Before start-up every block comes from pool 0.
    for (const Case& c : cases) EXPECT_EQ(FEngMallocFlags(c.size), (c.alignment / 4) << 8) << c.size;

    InitFEngMemoryPool();
    int pool = FEngMemoryPoolNumber;
    ASSERT_GT(pool, 0);
    EXPECT_EQ(bGetMallocSize(pFEngMemoryPoolMemory), 768000);
    for (const Case& c : cases) EXPECT_EQ(FEngMallocFlags(c.size), (c.alignment / 4) << 8 | pool) << c.size;
    void* p = FEngMalloc(20);
    EXPECT_EQ(bGetMallocPool(p), pool);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4, 0u);
    FEngFree(p);
    // Records holding pointers ask for their own alignment when the rule gives less.
    EXPECT_EQ(FEngMallocFlags(20, 8), 2 << 8 | pool);
    EXPECT_EQ(FEngMallocFlags(48, 8), 4 << 8 | pool);
    FEMinNode* node = new FEMinNode();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node) % alignof(FEMinNode), 0u);
    delete node;
    // A second start-up takes no second pool over the same memory.
    InitFEngMemoryPool();
    EXPECT_EQ(FEngMemoryPoolNumber, pool);
}

TEST_F(FEMemoryTest, ABlockWithoutSixtyFourBytesToSpareComesFromPoolZero) {
    InitFEngMemoryPool();
    int pool = FEngMemoryPoolNumber;
    int largest = bLargestMalloc(pool);
    ASSERT_GT(largest, 1000);
    void* fits = FEngMalloc(largest - 65);
    EXPECT_EQ(bGetMallocPool(fits), pool);
    FEngFree(fits);
    void* tight = FEngMalloc(largest - 64);
    EXPECT_EQ(bGetMallocPool(tight), 0);
    FEngFree(tight);
}

TEST_F(FEMemoryTest, KeyNodesGrowByABlockAtTheHeadAndGiveEmptyBlocksBack) {
    InitFEngMemoryPool();
    ObjectPool<FEKeyNode, 256>& pool = FEKeyNode::NodePool;
    std::vector<FEKeyNode*> keys;
    for (int i = 0; i < 256; ++i) keys.push_back(new FEKeyNode());
    ASSERT_EQ(pool.GetNumElements(), 1u);
    FEMinNode* firstBlock = pool.GetHead();
    keys.push_back(new FEKeyNode());
    ASSERT_EQ(pool.GetNumElements(), 2u);
    EXPECT_NE(pool.GetHead(), firstBlock); // the new block is at the head
    EXPECT_EQ(pool.GetTail(), firstBlock);
    EXPECT_TRUE((static_cast<ObjectPool<FEKeyNode, 256>::Block*>(pool.GetHead())->Contains(keys.back())));
    // The newest block is asked first, even with a slot free in an older one.
    delete keys[10];
    keys[10] = new FEKeyNode();
    EXPECT_TRUE((static_cast<ObjectPool<FEKeyNode, 256>::Block*>(pool.GetHead())->Contains(keys[10])));
    EXPECT_EQ(pool.GetNumElements(), 2u);
    // Objects are constructed in their slots: fresh values, poisoned links.
    EXPECT_EQ(keys[10]->mTime, 0);
    EXPECT_EQ(keys[10]->mNext, FEMinNode::kPoison);
    for (FEKeyNode* key : keys) delete key;
    EXPECT_EQ(pool.GetNumElements(), 0u);
    int stray = 0;
    pool.FreeSingle(&stray); // an address in no block changes nothing
    EXPECT_EQ(pool.GetNumElements(), 0u);
}

TEST_F(FEMemoryTest, MultiPoolKeepsOneSlotPoolPerSizeInNodesOfThirtyTwo) {
    InitFEngMemoryPool();
    FEMultiPool pool;
    EXPECT_EQ(pool.Alloc(0), nullptr);
    EXPECT_EQ(pool.GetNumElements(), 0u);
    std::vector<void*> blocks;
    for (int i = 0; i < 33; ++i) blocks.push_back(pool.Alloc(68));
    ASSERT_EQ(pool.GetNumElements(), 1u);
    FESlotPool* slots = pool.FindPool(68);
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->mNodes.GetNumElements(), 2u);
    // Slots of one node lie side by side, lowest first.
    EXPECT_EQ(static_cast<u8*>(blocks[1]) - static_cast<u8*>(blocks[0]), 68);
    void* other = pool.Alloc(148);
    EXPECT_EQ(pool.GetNumElements(), 2u);
    EXPECT_EQ(pool.GetHead(), pool.FindPool(148)); // a new size goes to the head
    // The newest slot node is asked first, even with a slot free in the older one.
    pool.Free(blocks[3]);
    blocks[3] = pool.Alloc(68);
    EXPECT_EQ(blocks[3], static_cast<u8*>(blocks[32]) + 68);
    int stray = 0;
    pool.Free(&stray);
    pool.Free(nullptr);
    for (void* block : blocks) pool.Free(block);
    EXPECT_EQ(pool.FindPool(68), nullptr);
    EXPECT_EQ(pool.GetNumElements(), 1u);
    pool.Free(other);
    EXPECT_EQ(pool.GetNumElements(), 0u);
    // A file's odd size still gets word-aligned slots (the block is read as words).
    void* odd[2] = {pool.Alloc(6), pool.Alloc(6)};
    EXPECT_EQ(static_cast<u8*>(odd[1]) - static_cast<u8*>(odd[0]), 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(odd[1]) % 4, 0u);
    for (void* block : odd) pool.Free(block);
    EXPECT_EQ(pool.GetNumElements(), 0u);
}

TEST_F(FEMemoryTest, SlotNodeTakesTheLowestClearBitAndRefusesWhenFull) {
    InitFEngMemoryPool();
    FESlotNode node(8);
    void* slots[32];
    for (int i = 0; i < 32; ++i) {
        slots[i] = node.AllocBlock();
        EXPECT_EQ(slots[i], node.mStorage + i * 8);
    }
    EXPECT_EQ(node.AllocBlock(), nullptr);
    node.FreeBlock(slots[17]);
    node.FreeBlock(slots[17]); // twice: counted once
    EXPECT_EQ(node.mUsedCount, 31);
    EXPECT_EQ(node.AllocBlock(), slots[17]);
}

TEST_F(FEMemoryTest, StartUpAfterAHeapResetSetsThePoolUpAgain) {
    InitFEngMemoryPool();
    int pool = FEngMemoryPoolNumber;
    bMemoryResetForTests();
    ASSERT_TRUE(PlatformArenaInit(TestArenaConfig()));
    InitFEngMemoryPool();
    EXPECT_EQ(FEngMemoryPoolNumber, pool);
    EXPECT_EQ(bGetMemoryPoolNum("FEngMemoryPool"), pool);
    void* p = FEngMalloc(32);
    EXPECT_EQ(bGetMallocPool(p), pool);
    FEngFree(p);
}
