// Engine lists and name hashes: poisoned links, named lookup ignoring case,
// and key lists that refer to another list's nodes.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_list.h"

#include <gtest/gtest.h>

namespace {

// Counts its destructions, so a test sees which nodes a list deleted.
class CountedNode : public FENode {
public:
    explicit CountedNode(int* deaths) : mDeaths(deaths) {}
    ~CountedNode() override { ++*mDeaths; }
    int* mDeaths;
};

using FEListTest = FECoreTest;

} // namespace

TEST(FEHash, UpperAndPlainDifferOnlyOnLowerCaseLetters) {
    EXPECT_EQ(FEHashUpper("Init"), 0x001744B3u);
    for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_EQ(FEHash(empty), 0xFFFFFFFFu);
        EXPECT_EQ(FEHashUpper(empty), 0xFFFFFFFFu);
    }
    struct Case {
        const char* text;
        bool same;
    } cases[] = {
        {"INIT", true}, {"Init", false}, {"A_1 /@[`{", true}, {"z", false}, {"\xE9\xFF", true}, {"\xE9x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FEHash(c.text) == FEHashUpper(c.text), c.same) << c.text;
    EXPECT_EQ(FEHashUpper("init"), FEHash("INIT"));
}

TEST(FEStricmp, ComparesUpperCasedBytes) {
    EXPECT_EQ(FEStricmp("Highlight", "HIGHLIGHT"), 0);
    EXPECT_LT(FEStricmp("ABC", "abd"), 0);
    EXPECT_GT(FEStricmp("abc", "AB"), 0);
    EXPECT_LT(FEStricmp("AB", "abc"), 0);
}

TEST_F(FEListTest, RemovingTheOnlyNodeEmptiesTheListAndPoisonsTheNode) {
    FEMinList list;
    FEMinNode* node = new FEMinNode();
    EXPECT_EQ(node->mNext, FEMinNode::kPoison);
    list.AddNode(nullptr, node);
    EXPECT_EQ(list.mHead, node);
    EXPECT_EQ(list.mTail, node);
    EXPECT_EQ(list.mCount, 1u);
    EXPECT_EQ(list.RemNode(node), node);
    EXPECT_EQ(list.mHead, nullptr);
    EXPECT_EQ(list.mTail, nullptr);
    EXPECT_EQ(list.mCount, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node->mNext), 0xABADCAFEu);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node->mPrev), 0xABADCAFEu);
    delete node;
    EXPECT_EQ(list.RemNode(nullptr), nullptr);
    list.AddNode(nullptr, nullptr);
    EXPECT_EQ(list.mCount, 0u);
}

TEST_F(FEListTest, AddNodeInsertsAfterItsAnchorAndPurgeDeletesEveryNode) {
    int deaths = 0;
    {
        FEMinList list;
        CountedNode* a = new CountedNode(&deaths);
        CountedNode* b = new CountedNode(&deaths);
        CountedNode* c = new CountedNode(&deaths);
        list.AddTail(b);         // b
        list.AddNode(nullptr, a); // a b
        list.AddNode(b, c);      // a b c: after the tail becomes the tail
        EXPECT_EQ(list.FindNode(0u), a);
        EXPECT_EQ(list.FindNode(2u), c);
        EXPECT_EQ(list.FindNode(3u), nullptr);
        EXPECT_EQ(list.mTail, c);
        EXPECT_EQ(c->mPrev, b);
        EXPECT_EQ(list.RemHead(), a);
        delete a;
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 3); // the list owned b and c
}

TEST_F(FEListTest, FindNodeByNameIgnoresCaseAndFindsTheUnnamed) {
    FEList list;
    const char* names[] = {"Title", nullptr, "Button_Ok", "BUTTON_OK"};
    for (const char* name : names) {
        FENode* node = new FENode();
        node->SetName(name);
        list.AddTail(node);
    }
    FENode* first = list.FindNode("button_ok");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "Button_Ok");
    FENode* second = list.FindNode("button_ok", static_cast<FENode*>(first->mNext));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "BUTTON_OK");
    FENode* unnamed = list.FindNode(nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetNameHash(), 0xFFFFFFFFu);
    EXPECT_EQ(unnamed, list.FindNode(1u));
    // "" hashes like no name but names no node.
    EXPECT_EQ(list.FindNode(""), nullptr);
    EXPECT_EQ(list.FindNode("Missing"), nullptr);
}

TEST_F(FEListTest, AReferringListReadsItsSourceAndFreesNothing) {
    int deaths = 0;
    FERefList source;
    for (int i = 0; i < 3; ++i) source.AddTail(new CountedNode(&deaths));
    {
        FERefList owning;
        owning.AddTail(new CountedNode(&deaths));
        FERefList referring;
        referring.ReferenceList(&owning); // an owning list's nodes are purged first
        EXPECT_EQ(deaths, 0);
        referring.ReferenceList(&source);
        EXPECT_EQ(referring.GetRefSource(), &source);
        EXPECT_EQ(referring.GetNumElements(), 3u);
        EXPECT_EQ(referring.GetHead(), source.GetHead());
        // A list referring to a referring list reaches the owner's nodes.
        FERefList second;
        second.ReferenceList(&referring);
        EXPECT_EQ(second.GetNumElements(), 3u);
        // A reference back to itself is refused (its head would never be found).
        source.ReferenceList(&second);
        EXPECT_EQ(source.GetRefSource(), nullptr);
        referring.Purge();
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(referring.GetNumElements(), 3u);
        FEMinNode* stray = new FEMinNode();
        referring.AddTail(stray); // ignored: a referring list owns nothing
        EXPECT_EQ(source.GetNumElements(), 3u);
        EXPECT_EQ(stray->mNext, FEMinNode::kPoison);
        delete stray;
    }
    EXPECT_EQ(deaths, 1); // only the owning list's own node
    EXPECT_EQ(source.GetNumElements(), 3u);
    FERefList becomesOwning;
    becomesOwning.ReferenceList(&source);
    becomesOwning.ReferenceList(nullptr);
    EXPECT_EQ(becomesOwning.GetRefSource(), nullptr);
    EXPECT_EQ(becomesOwning.GetNumElements(), 0u);
}
