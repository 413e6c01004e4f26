// Packages as records: the engine's priority order, the current button's
// highlight messages, library-reference and target-list resizing.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fe_recording_host.h"
#include "fe/engine/core/fengine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using FEPackageTest = FEEngineTest<FERecordingHost>;

// The list sorts by ascending mPriority and puts a package behind earlier ones of the same
// priority, so pushes of 5, 5, 3, 9 come out as 3, first 5, second 5, 9.
TEST_F(FEPackageTest, PackagesSitInPriorityOrderWithEqualOnesInPushOrder) {
    FEPackageList list;
    std::vector<FEPackage*> pushed;
    for (s32 priority : {5, 5, 3, 9}) {
        FEPackage* package = new FEPackage();
        package->mPriority = priority;
        list.AddPackage(package);
        pushed.push_back(package);
    }
    std::vector<FEPackage*> order;
    for (FEMinNode* n = list.GetHead(); n; n = n->mNext) order.push_back(static_cast<FEPackage*>(n));
    EXPECT_EQ(order, (std::vector<FEPackage*>{pushed[2], pushed[0], pushed[1], pushed[3]}));

    // Two children share one parent here, so a ReplaceParentLinks that stopped at the first match
    // would fail.
    pushed[1]->mParent = pushed[0];
    pushed[3]->mParent = pushed[0];
    list.ReplaceParentLinks(pushed[0], pushed[2]);
    EXPECT_EQ(pushed[1]->mParent, pushed[2]);
    EXPECT_EQ(pushed[3]->mParent, pushed[2]);

    // A package that was not added makes RemovePackage return false. A listed one is unlinked but
    // not freed, which is why the test deletes pushed[0] itself.
    FEPackage outside;
    EXPECT_FALSE(list.RemovePackage(&outside));
    EXPECT_TRUE(list.RemovePackage(pushed[0]));
    EXPECT_EQ(list.GetNumElements(), 3u);
    delete pushed[0];
}

// Each row gets its own package but shares mEngine's queue; the checks cover the new current
// button and the exact order of the queued nodes.
TEST_F(FEPackageTest, SetCurrentButtonSendsEachPairToTheButtonAndToSound) {
    struct Case {
        const char* name;
        bool fromButton; // a current button before
        bool toButton;
        bool sendMessages;
        bool highlight;
        std::vector<u32> messages; // in queue order, each a (button, sound) pair
    } cases[] = {
        {"to none", true, false, true, true, {FEPackage::kButtonUnhighlight}},
        {"move", true, true, true, true, {FEPackage::kButtonUnhighlight, FEPackage::kButtonHighlight}},
        {"first, unhighlighted", false, true, true, false, {FEPackage::kButtonUnhighlight}},
        {"silent", true, true, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FEPackage package;
        package.mEngine = mEngine;
        FEObject* a = new FEObject();
        FEObject* b = new FEObject();
        package.mObjects.AddTail(a);
        package.mObjects.AddTail(b);
        package.mCurrentButton = c.fromButton ? a : nullptr;
        package.SetCurrentButton(c.toButton ? b : nullptr, c.sendMessages, c.highlight);
        EXPECT_EQ(package.mCurrentButton, c.toButton ? b : nullptr);
        // Each expected message stands for two nodes, so "move" needs four. The ASSERT ends the
        // test on a mismatch, since the walk below could otherwise run into a null node.
        ASSERT_EQ(mEngine->mMessageQueue.GetNumElements(), 2 * c.messages.size());
        FEMessageNode* node = static_cast<FEMessageNode*>(mEngine->mMessageQueue.GetHead());
        for (size_t i = 0; i < c.messages.size(); ++i) {
            // With a previous button, the first pair belongs to a, which loses the highlight.
            // Without one, even the first pair goes to b, as in "first, unhighlighted".
            FEObject* button = (c.fromButton && i == 0) ? a : b;
            FEMessageNode* sound = static_cast<FEMessageNode*>(node->mNext);
            EXPECT_EQ(node->mMsgID, c.messages[i]);
            EXPECT_EQ(node->mTarget, FEMessageNode::ObjectTarget(button));
            EXPECT_EQ(sound->mMsgID, c.messages[i]);
            EXPECT_EQ(sound->mTarget, u32(FETarget_Sound));
            EXPECT_EQ(sound->mFrom, button);
            node = static_cast<FEMessageNode*>(sound->mNext);
        }
        // The queue outlives the package, so leftover nodes would upset the next row's count.
        mEngine->mMessageQueue.Purge();
    }
}

TEST_F(FEPackageTest, ResizedArraysKeepTheirFirstEntriesAndDefaultTheRest) {
    FEPackage package;
    package.SetNumLibraryRefs(1);
    package.mLibraryRefs[0] = FELibraryRef{5, 6, 7};
    package.SetNumLibraryRefs(3);
    // The entry written when the array had one slot must survive growth to three, and the added
    // slots must carry their defaults.
    EXPECT_EQ(package.FindLibraryReference(5)->ObjectGUID, 7u);
    EXPECT_EQ(package.mLibraryRefs[2].LibraryKey, 0xFFFFFFFFu);
    EXPECT_EQ(package.mLibraryRefs[2].RefID, 0u);
    EXPECT_EQ(package.FindLibraryReference(9), nullptr);

    FEMsgTargetList list;
    FEObject* objects[3] = {new FEObject(), new FEObject(), new FEObject()};
    for (FEObject* o : objects) list.AppendTarget(o); // grows one by one
    EXPECT_EQ(list.Count, 3u);
    EXPECT_EQ(list.Capacity, 3u);
    // Shrinking cuts Count from 3 to 2 and keeps the leading pointers; Allocate(0) then drops the
    // array. The list does not own its targets, so the test deletes the objects.
    list.Allocate(2);
    EXPECT_EQ(list.Count, 2u);
    EXPECT_EQ(list.Targets[1], objects[1]);
    list.Allocate(0);
    EXPECT_EQ(list.Targets, nullptr);
    for (FEObject* o : objects) delete o;

    package.SetFilename("A.fng");
    package.SetFilename(nullptr);
    // A null name clears the earlier one instead of leaving it in place.
    EXPECT_EQ(package.mFilename, nullptr);
}

} // namespace
