// Name keys of the event system and the implicit-tree search.
#include "sim/events/event_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using EventSys::Hash32;
using EventSys::Hash64;

TEST(EventKeys, Hash32IsTheStringhash32Key) {
    struct Case {
        const char* name;
        u32 key;
    } cases[] = {{nullptr, 0}, {"", 0}, {"MNotifyLapFinished", 0x3E6F1C02u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(Hash32(c.name).GetValue(), c.key);
        EXPECT_EQ(UCrc32(Hash32(c.name)).GetValue(), c.key);
    }
}

TEST(EventKeys, Hash64IsLookup8WithTheEventLevelStoredHighWordFirst) {
    EXPECT_EQ(Hash64(static_cast<const char*>(nullptr)).GetValue(), 0u);
    EXPECT_EQ(Hash64("").GetValue(), 0u);

    const char* name = "an event name longer than one 24-byte block";
    // The name is 43 bytes, one full 24-byte block and a tail of 19, so both parts of the hash are
    // run. The level is written out here, so a change of kHash64Level makes the test fail.
    const u64 expected = hash64(reinterpret_cast<const unsigned char*>(name), std::strlen(name), 0xABCDEF0011223344ull);
    Hash64 key(name);
    EXPECT_EQ(key.GetValue(), expected);
    // Looks at the bytes as stored: a plain u64 would put its low word first on a little-endian
    // machine, while records hold the high word first.
    u32 words[2];
    std::memcpy(words, &key, sizeof words);
    EXPECT_EQ(words[0], static_cast<u32>(expected >> 32));
    EXPECT_EQ(words[1], static_cast<u32>(expected));
    EXPECT_NE(Hash64("a").GetValue(), Hash64("b").GetValue());
}

TEST(EventKeys, BTreeSearchOverTheThreeKeyExample) {
    const u32 keys[] = {20, 10, 30}; // root 20
    struct Case {
        u32 key;
        unsigned index; // 3 = not found
    } cases[] = {{20, 0}, {10, 1}, {30, 2}, {25, 3}, {5, 3}, {35, 3}};
    for (const Case& c : cases) {
        unsigned found = EventSys::BTree::Search(3u, keys, c.key);
        // A miss ends at whatever index the walk leaves the tree with: 25 goes 0, 2, 5 and 35 goes
        // 0, 2, 6. So a miss is tested as 3 or more, not as exactly 3.
        if (c.index < 3)
            EXPECT_EQ(found, c.index) << c.key;
        else
            EXPECT_GE(found, 3u) << c.key;
    }
}

namespace {
// Implicit-tree order of the sorted keys, by an in-order walk.
void Fill(std::vector<u32>& tree, const std::vector<u32>& sorted, unsigned node, unsigned& next) {
    if (node >= tree.size()) return;
    Fill(tree, sorted, 2 * node + 1, next);
    // next is shared by the whole recursion, so the left subtree has used up the smaller keys by
    // now. With 10, 20, 30, node 1 takes 10, the root 20 and node 2 takes 30.
    tree[node] = sorted[next++];
    Fill(tree, sorted, 2 * node + 2, next);
}
} // namespace

TEST(EventKeys, BTreeSearchFindsEveryKeyOfALargerTreeAndKeysInsideRecords) {
    // Keys above 0x80000000 check the unsigned comparison.
    std::vector<u32> sorted;
    // The last key is 225 * 0x01230000 + 7 = 0xFFC30007; a 227th would wrap past 32 bits and break
    // the ascending order.
    for (u32 i = 0; i < 226; ++i) sorted.push_back(i * 0x01230000u + 7);
    std::vector<u32> tree(sorted.size());
    unsigned next = 0;
    Fill(tree, sorted, 0, next);

    struct Record { // filter variables keep their key in the second word of 20 bytes
        u32 mBefore;
        u32 mKey;
        u32 mRest[3];
    };
    std::vector<Record> records(tree.size());
    for (size_t i = 0; i < tree.size(); ++i) records[i] = Record{0xFFFFFFFFu, tree[i], {}};
    auto keyOf = [](const Record& r) { return r.mKey; };

    const unsigned n = static_cast<unsigned>(tree.size());
    for (u32 key : sorted) {
        unsigned i = EventSys::BTree::Search(n, tree.data(), key);
        ASSERT_LT(i, n);
        EXPECT_EQ(tree[i], key);
        EXPECT_EQ(EventSys::BTree::Search(n, records.data(), key, keyOf), i);
        EXPECT_GE(EventSys::BTree::Search(n, tree.data(), key + 1), n);
    }
    // Index 0 counts as a miss here, since it is not below n.
    EXPECT_EQ(EventSys::BTree::Search(0u, tree.data(), sorted[0]), 0u); // n = 0: nothing is found
}
