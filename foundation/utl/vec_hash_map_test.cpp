// VecHashMap: homes and search lengths, chain repair on removal, growth of a
// full table, and agreement with std::map over a long random run.
#include "foundation/utl/vec_hash_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

namespace {

struct Item {
    int mId;
};

// Counts the bytes outstanding, so a test can see every table given back.
struct CountingPolicy {
    static inline long sBytes = 0;
    static void* Alloc(unsigned bytes) {
        sBytes += bytes;
        return std::malloc(bytes);
    }
    static void Free(void* p, unsigned bytes) {
        sBytes -= bytes;
        std::free(p);
    }
};

typedef VecHashMap<unsigned long long, Item, CountingPolicy, 0, 150> Map;

Item sItems[64];

} // namespace

TEST(VecHashMap, KeysSharingAHomeProbeOnward) {
    Map m(8);
    ASSERT_TRUE(m.Add(3, &sItems[0]));
    ASSERT_TRUE(m.Add(11, &sItems[1])); // low 32 bits differ by the capacity
    EXPECT_EQ(m.FindIndex(3), 3u);
    EXPECT_EQ(m.FindIndex(11), 4u);
    EXPECT_EQ(m.GetNode(3).mSearchLength, 1u);
    EXPECT_EQ(m.GetNode(4).mSearchLength, 0u);
    EXPECT_EQ(m.Find(11), &sItems[1]);
    EXPECT_EQ(m.Find(19), nullptr);
    EXPECT_FALSE(m.Add(11, &sItems[2])); // held already: unchanged
    EXPECT_EQ(m.Find(11), &sItems[1]);
    EXPECT_EQ(m.size(), 2u);
    // The high word does not pick the home.
    ASSERT_TRUE(m.Add(0x100000003ull, &sItems[3]));
    EXPECT_EQ(m.FindIndex(0x100000003ull), 5u);
}

TEST(VecHashMap, IterationAndClear) {
    Map m(8);
    m.Add(2, &sItems[0]);
    m.Add(6, &sItems[1]);
    EXPECT_EQ(m.GetNextValidIndex(0), 2u);
    EXPECT_EQ(m.GetNextValidIndex(2), 6u);
    EXPECT_EQ(m.GetNextValidIndex(6), 8u); // after the last taken slot: the capacity
    m.Clear();
    EXPECT_FALSE(m.ValidIndex(0));
    EXPECT_EQ(m.Capacity(), 0u);
    EXPECT_EQ(m.GetNextValidIndex(0), 0u);
    EXPECT_EQ(CountingPolicy::sBytes, 0);
}

TEST(VecHashMap, KeyZeroIsNeverStored) {
    Map m(4);
    EXPECT_FALSE(m.Add(0, &sItems[0]));
    EXPECT_EQ(m.FindIndex(0), 4u);
    EXPECT_EQ(m.size(), 0u);
}

TEST(VecHashMap, RemovingTheHeadOfAChainPullsTheTailHome) {
    Map m(4);
    m.Add(1, &sItems[1]);
    m.Add(5, &sItems[5]);
    m.Add(9, &sItems[9]);
    EXPECT_EQ(m.GetNode(1).mSearchLength, 2u);
    EXPECT_EQ(m.Remove(1), &sItems[1]);
    EXPECT_EQ(m.FindIndex(9), 1u); // the chain's tail moved into the hole
    EXPECT_EQ(m.FindIndex(5), 2u);
    EXPECT_FALSE(m.ValidIndex(3));
    EXPECT_EQ(m.GetNode(1).mSearchLength, 1u);
    EXPECT_EQ(m.Remove(9), &sItems[9]);
    EXPECT_EQ(m.FindIndex(5), 1u);
    EXPECT_EQ(m.GetNode(1).mSearchLength, 0u);
    EXPECT_EQ(m.LongestSearch(), 0u);
    EXPECT_EQ(m.Remove(9), nullptr);
    EXPECT_EQ(m.RemoveIndex(99), nullptr);
}

TEST(VecHashMap, RemovingInsideAnotherChainKeepsEveryKey) {
    Map m(8);
    // 2 homes at 2; 10 and 18 (home 2) pass slot 3, which 3 would own.
    m.Add(2, &sItems[0]);
    m.Add(3, &sItems[1]);   // slot 3
    m.Add(10, &sItems[2]);  // slot 4
    m.Add(11, &sItems[3]);  // home 3, slot 5
    m.Add(18, &sItems[4]);  // home 2, slot 6
    EXPECT_EQ(m.Remove(3), &sItems[1]);
    for (unsigned long long k : {2ull, 10ull, 11ull, 18ull}) EXPECT_NE(m.Find(k), nullptr) << k;
    EXPECT_EQ(m.size(), 4u);
}

TEST(VecHashMap, AFullTableGrowsInsteadOfProbingForEver) {
    {
        Map m(4);
        for (unsigned long long k = 1; k <= 4; ++k) ASSERT_TRUE(m.Add(k, &sItems[k]));
        EXPECT_FALSE(m.Add(3, &sItems[0])); // a held key is refused without growing
        EXPECT_EQ(m.Capacity(), 4u);
        ASSERT_TRUE(m.Add(5, &sItems[5]));
        EXPECT_GT(m.Capacity(), 4u);
        for (unsigned long long k = 1; k <= 5; ++k) EXPECT_EQ(m.Find(k), &sItems[k]) << k;
    }
    {
        Map empty(0); // no storage until the first add
        EXPECT_EQ(empty.Capacity(), 0u);
        ASSERT_TRUE(empty.Add(7, &sItems[7]));
        EXPECT_EQ(empty.Find(7), &sItems[7]);
    }
    EXPECT_EQ(CountingPolicy::sBytes, 0);
}

TEST(VecHashMap, ALongSearchRebuildsOneSlotLarger) {
    VecHashMap<unsigned long long, Item, CountingPolicy, 0, 1> m(4);
    m.Add(1, &sItems[1]);
    m.Add(5, &sItems[5]);
    m.Add(9, &sItems[9]); // needs 2 steps in 4 slots; in 5 slots all sit at home
    EXPECT_EQ(m.Capacity(), 5u);
    EXPECT_EQ(m.LongestSearch(), 0u);
    for (unsigned long long k : {1ull, 5ull, 9ull}) EXPECT_EQ(m.Find(k), &sItems[k]);
}

TEST(VecHashMap, AgreesWithStdMapOverARandomRun) {
    VecHashMap<unsigned long long, Item, CountingPolicy, 0, 6> m(5);
    std::map<unsigned long long, Item*> ref;
    std::mt19937_64 rng(0x5EED1234u);
    for (int step = 0; step < 6000; ++step) {
        // Small keys crowd the table; the high word rides along (it never picks the home).
        const unsigned long long low = rng() % 200;
        const unsigned long long key = low == 0 ? 0 : (low * 0x9E3779B1ull) << 32 | low;
        Item* value = &sItems[key % 64];
        if (rng() % 3 != 0) {
            const bool fresh = ref.find(key) == ref.end() && key != 0;
            ASSERT_EQ(m.Add(key, value), fresh) << step;
            if (fresh) ref[key] = value;
        } else {
            auto it = ref.find(key);
            ASSERT_EQ(m.Remove(key), it == ref.end() ? nullptr : it->second) << step;
            if (it != ref.end()) ref.erase(it);
        }
        ASSERT_EQ(m.size(), ref.size());
        for (const auto& [k, v] : ref) ASSERT_EQ(m.Find(k), v) << "step " << step << " key " << k;
        unsigned seen = 0;
        for (unsigned i = m.GetNextValidIndex(unsigned(-1)); i < m.Capacity(); i = m.GetNextValidIndex(i)) ++seen;
        ASSERT_EQ(seen, ref.size());
        ASSERT_LE(m.LongestSearch(), 6u);
    }
}
