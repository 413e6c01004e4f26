// The message registry: lookups by kind, the key-tree layout, and static
// delivery from a data block.
#include "messages/message_registry.h"

#include "messages/hub_messages.h"
#include "messages/messages_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

using Verude::MessageDefinition;
using Verude::Registry::LookupMessage;

namespace {

TEST(MessageRegistry, FindsDefinitionsByKind) {
    const MessageDefinition* hub = LookupMessage(EventSys::Hash32(0xFE0718B6u));
    ASSERT_NE(hub, nullptr);
    EXPECT_STREQ(hub->mName, "MHubLeaderChanged");
    EXPECT_EQ(hub->mFlags, 3u);
    EXPECT_EQ(hub->mPublicFieldCount, 0u);
    EXPECT_EQ(hub->mPublicFields, nullptr);
    EXPECT_EQ(hub->mStaticSize, 8u);
    EXPECT_EQ(hub->mDeliver, &MHubLeaderChanged::Deliver);
    EXPECT_EQ(EventSys::Hash32("MHubLeaderChanged").GetValue(), 0xFE0718B6u);

    EXPECT_EQ(LookupMessage(EventSys::Hash32(0u)), nullptr);
    EXPECT_EQ(LookupMessage(EventSys::Hash32(MessagesTest::MTestPing::kKind)), nullptr);
    for (unsigned i = 0; i < Verude::Registry::gMessageCount; ++i) {
        EXPECT_EQ(LookupMessage(EventSys::Hash32(Verude::Registry::gMessageKeyOrderTable[i])),
                  Verude::Registry::gMessageDefs[i]);
    }
}

// 159 kinds, as the full catalogue has: the root holds the 96th smallest
// (95 kinds to its left, 63 to its right) and every kind is found.
TEST(MessageRegistry, KeyTreeOfTheCatalogueSize) {
    std::mt19937 random(159);
    std::set<u32> kinds;
    while (kinds.size() < 159) kinds.insert(u32(random()) | 1);
    std::vector<MessageDefinition> defs;
    for (u32 k : kinds) defs.push_back(MessageDefinition{k, "M", 3, nullptr, 0, nullptr, 8});
    std::shuffle(defs.begin(), defs.end(), random);
    std::array<const MessageDefinition*, 159> pointers;
    for (size_t i = 0; i < defs.size(); ++i) pointers[i] = &defs[i];

    const auto tree = Verude::Registry::BuildKeyTree(pointers);
    const std::vector<u32> sorted(kinds.begin(), kinds.end());
    EXPECT_EQ(tree.mKeys[0], sorted[95]);
    for (unsigned i = 0; i < 159; ++i) {
        EXPECT_EQ(tree.mDefs[i]->mKind, tree.mKeys[i]);
        if (2 * i + 1 < 159) {
            EXPECT_LT(tree.mKeys[2 * i + 1], tree.mKeys[i]);
        }
        if (2 * i + 2 < 159) {
            EXPECT_GT(tree.mKeys[2 * i + 2], tree.mKeys[i]);
        }
    }
    for (u32 k : sorted) {
        const unsigned at = EventSys::BTree::Search(159u, tree.mKeys.data(), k);
        ASSERT_LT(at, 159u);
        EXPECT_EQ(tree.mKeys[at], k);
    }
    EXPECT_GE(EventSys::BTree::Search(159u, tree.mKeys.data(), 2u), 159u); // even: no kind
}

class StaticDelivery : public MessagesTest::MessageSystemTest {};

std::vector<u32> sSizes;
void OnHub(const MHubLeaderChanged& m) { sSizes.push_back(m.GetSize()); }

TEST_F(StaticDelivery, SendsAtOnceOrAtTheNextFlush) {
    Verude::HHANDLER h = Verude::Handler::Create<MHubLeaderChanged>(&OnHub, Verude::kPortGameplay, 0);
    const Verude::StaticData block{0xDEADBEEF, Verude::kPortGameplay.GetValue()};
    sSizes.clear();
    MHubLeaderChanged::Deliver(&block, false);
    EXPECT_EQ(sSizes, std::vector<u32>{16});
    MHubLeaderChanged::Deliver(&block, true);
    EXPECT_EQ(sSizes.size(), 1u);
    EventSys::Flush(0);
    EXPECT_EQ(sSizes, (std::vector<u32>{16, 16}));
    Verude::Handler::Destroy(h);
}

} // namespace
