// The port table: pair keys, homes, chains and their repair, rebuilds, and a
// fixed-seed run of adds and removes against std::map.
#include "messages/message_system.h"

#include "messages/messages_test_util.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using Verude::System;
using EventSys::Hash32;

namespace {

constexpr u32 kMNotifyLapFinished = 0x3E6F1C02; // "MNotifyLapFinished"

class PortTable : public MessagesTest::MessageSystemTest {};

// Fake list addresses: the table stores them and never looks behind them.
Verude::PortMessage* Fake(u64 n) { return reinterpret_cast<Verude::PortMessage*>(uintptr_t(0x1000 + 16 * n)); }

u32 Home(u64 key, u32 slots) { return u32(key) % slots; }

// Every stored key is found with its value and no other is; every key lies
// within its home's search length, and no search length exceeds the bound,
// so a lookup inspects at most 33 slots.
void ExpectAgrees(const System& system, const std::map<u64, Verude::PortMessage*>& model,
                  const std::vector<u64>& absent) {
    const System::PortTable& table = system.GetTable();
    ASSERT_EQ(table.Count(), model.size());
    for (const auto& [key, list] : model) ASSERT_EQ(system.FindPortMessage(key), list) << std::hex << key;
    for (u64 key : absent) {
        if (model.count(key)) continue;
        ASSERT_EQ(system.FindPortMessage(key), nullptr) << std::hex << key;
    }
    ASSERT_LE(table.LongestSearch(), System::kMaxSearch);
    const u32 slots = table.Capacity();
    for (u32 s = 0; s < slots; ++s) {
        const System::PortTable::Node& node = table.GetNode(s);
        ASSERT_LE(node.GetSearchLength(), table.LongestSearch());
        if (!node.IsValid()) continue;
        const u32 home = Home(node.Key(), slots);
        ASSERT_LE((s + slots - home) % slots, table.GetNode(home).GetSearchLength()) << "slot " << s;
    }
}

TEST(PairKey, InterleavesPortAndKindBits) {
    static_assert(System::CreateKey(Hash32(1u), Hash32(0u)) == 1);
    struct Case {
        u32 port, kind;
        u64 key;
    } cases[] = {
        {0x20D60DBF, kMNotifyLapFinished, 0x0EA879BE02F1455Dull},
        {0x4B505784, kMNotifyLapFinished, 0x1AED39AA13B54018ull},
        {1, 0, 1},
        {0, 1, 2},
        {0xFFFFFFFF, 0, 0x5555555555555555ull},
    };
    for (const Case& c : cases) EXPECT_EQ(System::CreateKey(Hash32(c.port), Hash32(c.kind)), c.key) << std::hex << c.port;
    EXPECT_EQ(Home(0x0EA879BE02F1455Dull, System::kTableSlots), 346u);
    // The printed port keys are the names' hashes.
    EXPECT_EQ(Verude::kPortGameplay, Hash32("Gameplay"));
    EXPECT_EQ(Verude::kPortFrontend, Hash32("Frontend"));
    EXPECT_EQ(Hash32("MNotifyLapFinished").GetValue(), kMNotifyLapFinished);
}

TEST_F(PortTable, FreshTableHasItsSlotsAndFindsNothing) {
    const System& system = *System::mObj;
    EXPECT_EQ(system.GetTable().Capacity(), 383u);
    EXPECT_EQ(system.GetTable().Count(), 0u);
    EXPECT_EQ(system.FindPortMessage(0), nullptr);
    EXPECT_EQ(system.FindPortMessage(0x0EA879BE02F1455Dull), nullptr);

    System local;
    EXPECT_FALSE(local.AddPortMessage(0, Fake(1)));
    EXPECT_TRUE(local.AddPortMessage(5, Fake(2)));
    EXPECT_EQ(local.FindPortMessage(0), nullptr); // whatever the table holds
    EXPECT_FALSE(local.AddPortMessage(5, Fake(3)));
    EXPECT_EQ(local.FindPortMessage(5), Fake(2));
}

TEST_F(PortTable, SharedHomeChainsAndMovesBackOnRemoval) {
    System table;
    const u64 a = 0x0EA879BE02F1455Dull;
    const u64 b = a + 383; // same home, 346
    ASSERT_TRUE(table.AddPortMessage(a, Fake(1)));
    ASSERT_TRUE(table.AddPortMessage(b, Fake(2)));
    EXPECT_EQ(table.GetTable().FindIndex(b), 347u);
    EXPECT_EQ(table.GetTable().GetNode(346).GetSearchLength(), 1u);
    EXPECT_EQ(table.FindPortMessage(a), Fake(1));
    EXPECT_EQ(table.FindPortMessage(b), Fake(2));

    table.RemovePortMessage(a);
    EXPECT_EQ(table.GetTable().FindIndex(b), 346u);
    EXPECT_EQ(table.GetTable().GetNode(346).GetSearchLength(), 0u);
    EXPECT_EQ(table.FindPortMessage(a), nullptr);
    table.RemovePortMessage(a); // absent: nothing
    EXPECT_EQ(table.GetTable().Count(), 1u);
}

TEST_F(PortTable, RemovingFromAHomeHoldingAnotherHomesEntryKeepsAllFindable) {
    System table;
    // Home 10 overflows into 11, which is then taken as home by c.
    const u64 a = 10, b = 10 + 383, c = 11, d = 11 + 383;
    for (u64 k : {a, b, c, d}) ASSERT_TRUE(table.AddPortMessage(k, Fake(k)));
    ASSERT_EQ(table.GetTable().FindIndex(b), 11u);
    std::map<u64, Verude::PortMessage*> model{{a, Fake(a)}, {c, Fake(c)}, {d, Fake(d)}};
    table.RemovePortMessage(b);
    ExpectAgrees(table, model, {b});
    model.erase(a);
    table.RemovePortMessage(a);
    ExpectAgrees(table, model, {a, b});
}

TEST_F(PortTable, ChainPastTheBoundRebuildsThenGrowsOneSlotAtATime) {
    struct Case {
        u64 stride; // keys sharing their home at every size that divides it
        u32 capacity;
    } cases[] = {
        {383, 384},       // rebuilt at 383, still 33 long, spread at 384
        {383 * 384, 385}, // shares homes at 383 and 384 too
    };
    for (const Case& c : cases) {
        System table;
        std::map<u64, Verude::PortMessage*> model;
        std::vector<u64> keys;
        for (u64 j = 0; j < 34; ++j) {
            const u64 key = 7 + c.stride * j;
            keys.push_back(key);
            model[key] = Fake(j);
            ASSERT_TRUE(table.AddPortMessage(key, Fake(j)));
            if (j < 33) {
                ASSERT_EQ(table.GetTable().Capacity(), 383u) << "no rebuild while chains fit";
            }
        }
        EXPECT_EQ(table.GetTable().Capacity(), c.capacity) << c.stride;
        ExpectAgrees(table, model, {});
    }
}

TEST_F(PortTable, RandomAddsAndRemovesAgreeWithAnOrderedMap) {
    std::mt19937_64 random(0x5EED1234);
    System table;
    std::map<u64, Verude::PortMessage*> model;
    std::vector<u64> seen;
    // Real pair keys of random kinds on a few ports, and clusters of keys
    // that share homes so chains form, overlap and get repaired.
    const u32 ports[] = {0x20D60DBF, 0x4B505784, 0x353D9A44, 1};
    auto nextKey = [&]() -> u64 {
        switch (random() % 3) {
        case 0: return System::CreateKey(Hash32(ports[random() % 4]), Hash32(u32(random())));
        case 1: return 100 + 383 * (random() % 40);
        default: return 101 + 383 * (random() % 40);
        }
    };
    for (int step = 0; step < 20000; ++step) {
        const bool add = model.size() < 50 || (model.size() < 250 && random() % 2 == 0);
        if (add) {
            const u64 key = nextKey();
            const bool fresh = !model.count(key);
            ASSERT_EQ(table.AddPortMessage(key, Fake(step)), fresh);
            if (fresh) model[key] = Fake(step);
            seen.push_back(key);
        } else {
            auto it = model.begin();
            std::advance(it, random() % model.size());
            table.RemovePortMessage(it->first);
            model.erase(it);
        }
        if (step % 16 == 0 || step > 19900) {
            ASSERT_NO_FATAL_FAILURE(ExpectAgrees(table, model, seen)) << "step " << step;
        }
    }
    EXPECT_GT(table.GetTable().Capacity(), 383u) << "the clusters should have forced growth";
}

} // namespace
