// Pointer lists: nodes from the shared pool, and the close of that pool waiting
// for the last node in use.
#include "foundation/base/plist.h"
#include "foundation/memory/heap_test_support.h"
#include "foundation/memory/slot_pool.h"

#include <gtest/gtest.h>

namespace {

using bPListTest = HeapFixture;

// The inner scope ends the list's life before the last checks, so they see what its destructor
// did.
TEST_F(bPListTest, NodesComeFromTheSharedPool) {
    int objects[3] = {10, 20, 30};
    {
        bPList<int> list;
        for (int& o : objects) list.AddTail(&o);
        ASSERT_NE(bPNodeSlotPool, nullptr);
        EXPECT_STREQ(bPNodeSlotPool->GetName(), "bPNode SlotPool");
        EXPECT_EQ(bCountTotalSlots(bPNodeSlotPool), 256) << "made on first use";
        EXPECT_EQ(bPNodeSlotPool->CountAllocatedSlots(), 3);
        EXPECT_GE(bGetSlotNumber(bPNodeSlotPool, list.GetHead()), 0);

        EXPECT_EQ(*bPList<int>::GetObject(list.GetHead()), 10);
        EXPECT_TRUE(list.Remove(&objects[1]));
        EXPECT_FALSE(list.Remove(&objects[1]));
        // With the 20 gone, the 30 is the last of the two nodes left.
        EXPECT_EQ(list.Find(&objects[2]), list.GetTail());
        EXPECT_EQ(list.RemoveHead(), &objects[0]);
        // Three nodes were added; Remove and RemoveHead each gave one back.
        EXPECT_EQ(bPNodeSlotPool->CountAllocatedSlots(), 1);
        // Leaves two nodes in the list, so the destructor has more than one to free.
        list.AddHead(&objects[0]);
    }
    EXPECT_EQ(bPNodeSlotPool->CountAllocatedSlots(), 0) << "the destructor freed the nodes, not the objects";
    EXPECT_EQ(objects[0], 10);
}

TEST_F(bPListTest, CloseIsDeferredWhileNodesAreInUse) {
    bPListInit(0x1800);
    ASSERT_NE(bPNodeSlotPool, nullptr);
    EXPECT_EQ(bCountTotalSlots(bPNodeSlotPool), 0x1800);
    bPListInit(16); // a pool exists: no second one
    EXPECT_EQ(bCountTotalSlots(bPNodeSlotPool), 0x1800);

    int a = 1, b = 2;
    // Made with new so that the test decides when the destructor returns the last node.
    auto* list = new bPList<int>;
    list->AddTail(&a);
    list->AddTail(&b);
    bPListClose();
    EXPECT_NE(bPNodeSlotPool, nullptr) << "two nodes still in use";
    EXPECT_TRUE(bPListWantToClose);
    // This free runs the close again, but one node is still out, so the pool stays and the request
    // stands.
    list->RemoveHead();
    EXPECT_NE(bPNodeSlotPool, nullptr);
    // The destructor frees the second node, the count reaches 0 and the waiting close deletes the
    // pool.
    delete list; // returns the last node
    EXPECT_EQ(bPNodeSlotPool, nullptr);
    EXPECT_FALSE(bPListWantToClose);

    bPListClose(); // nothing to close
    EXPECT_EQ(bPNodeSlotPool, nullptr);
    // No pool exists any more, so this time the count is used, unlike the 16 above.
    bPListInit(8);
    EXPECT_EQ(bCountTotalSlots(bPNodeSlotPool), 8);
    bPListClose();
    EXPECT_EQ(bPNodeSlotPool, nullptr) << "no node in use: deleted at once";
}

} // namespace
