// The two attribute-system tables: probe lengths, lookups bounded by them,
// removal with repair, growth sizes and rebuilds, supplied storage.
#include "sim/attrib/attrib_test_support.h"
#include "sim/attrib/hash_map.h"
#include "sim/attrib/key_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace hash_map_test {

using namespace Attrib;
using AttribTest::Fixture;

// Checks both tables with small keys whose slots can be worked out by hand, then with long chains
// and random edits. ExpectConsistent recomputes the probe lengths from the slots in use and
// compares them with the recorded ones, so it needs no knowledge of the order of insertions. The
// Obj values serve as distinct addresses: the key table stores pointers to them, and they must
// outlive its use.
struct Obj {
    int mId;
};
// The last argument is the longest chain allowed before a rebuild. With 96, tables of up to 33
// slots never reach it, so the random test can demand a constant slot count.
typedef VecHashMap<Key, Obj, TablePolicy, 96> KeyTable;
// The low bound of 16 lets 20 colliding keys force a rebuild.
typedef VecHashMap<Key, Obj, TablePolicy, 16> ClassKeyTable;

class HashTables : public Fixture {};

// Every entry can be found, and each slot's probe length is exactly the
// farthest placement of the entries whose home it is.
template <class T>
void ExpectConsistent(const T& t, const std::set<Key>& keys) {
    std::vector<unsigned> farthest(t.Slots(), 0);
    unsigned inUse = 0, longest = 0;
    for (unsigned i = 0; i < t.Slots(); ++i) {
        if (!t.InUse(i)) continue;
        ++inUse;
        const unsigned home = t.Home(t.SlotKey(i));
        // A chain may run past the last slot and go on at slot 0. With 4 slots, home 3 and an
        // entry in slot 1, the distance is 1 + 4 - 3 = 2.
        const unsigned d = i >= home ? i - home : i + t.Slots() - home;
        farthest[home] = std::max(farthest[home], d);
    }
    EXPECT_EQ(inUse, unsigned(keys.size()));
    for (unsigned i = 0; i < t.Slots(); ++i) {
        // Tests for equality, because a length that is too large would still find every key and
        // only cost extra steps.
        EXPECT_EQ(t.Probe(i), farthest[i]) << "slot " << i;
        longest = std::max(longest, farthest[i]);
    }
    EXPECT_EQ(t.MaxProbe(), longest);
    for (Key k : keys) EXPECT_TRUE(t.ValidIndex(t.FindIndex(k))) << "key " << k;
}

TEST(ProbeGrowth, StatedSizes) {
    // Each pair is a current slot count and the next one.
    const unsigned cases[][2] = {{0, 1}, {1, 4}, {4, 8}, {8, 12}, {12, 16}, {16, 20}, {20, 28}, {28, 36}};
    for (auto& c : cases) EXPECT_EQ(Probe::GrowthSize(c[0]), c[1]) << c[0];
}

TEST_F(HashTables, KeyTableChainAndRepairExample) {
    Obj a{1}, b{5}, c{9};
    // With 4 slots the keys 1, 5 and 9 all have home 1 and fill slots 1, 2 and 3 in that order.
    KeyTable t(4);
    ASSERT_TRUE(t.Add(1, &a));
    EXPECT_EQ(t.Probe(1), 0u);
    ASSERT_TRUE(t.Add(5, &b));
    EXPECT_EQ(t.Probe(1), 1u);
    ASSERT_TRUE(t.Add(9, &c));
    EXPECT_EQ(t.Probe(1), 2u);
    // Finding 9 examines slots 1, 2 and 3: the home's probe length bounds it.
    EXPECT_EQ(t.FindIndex(9), 3u);
    EXPECT_EQ(t.Find(9), &c);
    // 13 has home 1 as well, so this miss has to walk the whole chain.
    EXPECT_EQ(t.Find(13), nullptr);

    // 5 leaves slot 2, and the repair pulls 9 back from slot 3, which shortens the chain from 2
    // steps to 1.
    EXPECT_EQ(t.Remove(5), &b);
    EXPECT_EQ(t.GetNode(2).mKey, 9u);
    EXPECT_EQ(t.GetNode(2).mValue, &c);
    EXPECT_FALSE(t.ValidIndex(3));
    EXPECT_EQ(t.Probe(1), 1u);
    EXPECT_EQ(t.MaxProbe(), 1u);
    EXPECT_EQ(t.Find(9), &c);
    EXPECT_EQ(t.Find(1), &a);
}

TEST_F(HashTables, AttributeTableChainAndRepairExample) {
    HashMap t(4, 0, true);
    // The value word is ten times the key, so the 90 checked below shows that the word moved
    // together with key 9.
    for (Key k : {1u, 5u, 9u}) ASSERT_TRUE(t.Add(k, 0, k * 10, kEntryInline, false));
    EXPECT_EQ(t.Probe(1), 2u);
    EXPECT_EQ(t.FindIndex(9), 3u);
    t.Remove(t.Find(5), nullptr, nullptr, true);
    EXPECT_EQ(t.GetNode(2)->mKey, 9u);
    EXPECT_EQ(t.GetNode(2)->GetValueWord(), 90u);
    EXPECT_FALSE(t.ValidIndex(3));
    EXPECT_EQ(t.Probe(1), 1u);
    // An empty slot points at itself.
    EXPECT_EQ(t.GetNode(3)->mPtr.Get(), static_cast<void*>(t.GetNode(3)));
}

TEST_F(HashTables, AttributeTableGrowsFromNoStorage) {
    HashMap t(0, 0, false);
    EXPECT_EQ(t.Slots(), 0u);
    // A lookup without slots has to end before Home, which would divide by 0.
    EXPECT_EQ(t.Find(7), nullptr);
    ASSERT_TRUE(t.Add(7, 0, 0, kEntryInline, false));
    EXPECT_EQ(t.Slots(), 1u);
    // The single slot is taken by 7, so this insertion grows the table from 1 slot to 4.
    ASSERT_TRUE(t.Add(8, 0, 0, kEntryInline, false));
    EXPECT_EQ(t.Slots(), 4u);
    // The differing value word does not matter: a present key is refused and keeps its value.
    EXPECT_FALSE(t.Add(8, 0, 1, kEntryInline, false));
    EXPECT_EQ(t.Size(), 2u);
    // Not exact: 5 slots asked give the growth size of 4.
    HashMap u(5, 0, false);
    EXPECT_EQ(u.Slots(), 8u);
}

TEST_F(HashTables, KeyRotationChoosesTheHome) {
    HashMap plain(4, 0, true), rotated(4, 1, true);
    EXPECT_EQ(plain.Home(0x80000001u), 1u);
    // Rotated left by one bit, 0x80000001 becomes 3, and 3 modulo 4 is 3. Unrotated it leaves 1.
    EXPECT_EQ(rotated.Home(0x80000001u), 3u);
}

TEST_F(HashTables, LongChainsRebuildRunTimeTablesOnly) {
    // 18 keys with one home: the last lands 17 steps away.
    HashMap runtime(64, 0, true), loaded(64, 0, true);
    std::set<Key> keys;
    for (Key i = 0; i < 18; ++i) {
        // Multiples of 64 plus 1 all have home 1 in 64 slots.
        keys.insert(i * 64 + 1);
        ASSERT_TRUE(runtime.Add(i * 64 + 1, 0, i, kEntryInline, false));
        ASSERT_TRUE(loaded.Add(i * 64 + 1, 0, i, kEntryInline, true));
    }
    // 17 steps exceed the limit of 16, so the table grows from 64 to 80 slots. There the keys
    // spread over five homes: 1, 17, 33, 49 and 65.
    EXPECT_EQ(runtime.Slots(), 80u);
    EXPECT_EQ(loaded.Slots(), 64u);
    EXPECT_EQ(loaded.MaxProbe(), 17u);
    ExpectConsistent(runtime, keys);
    ExpectConsistent(loaded, keys);
}

TEST_F(HashTables, KeyTableRebuildKeepsChainsWithinTheBound) {
    ClassKeyTable t(32);
    std::vector<Obj> objs(20);
    std::set<Key> keys;
    for (Key i = 0; i < 20; ++i) {
        // All of these have home 3 in 32 slots, so the 18th key lands 17 steps away and triggers
        // the rebuild.
        keys.insert(i * 32 + 3);
        ASSERT_TRUE(t.Add(i * 32 + 3, &objs[i]));
    }
    EXPECT_GT(t.Slots(), 32u);
    EXPECT_LE(t.MaxProbe(), 16u);
    ExpectConsistent(t, keys);
    for (Key i = 0; i < 20; ++i) EXPECT_EQ(t.Find(i * 32 + 3), &objs[i]);
}

TEST_F(HashTables, KeyTableReserveZeroAndSuppliedStorage) {
    KeyTable t(8);
    // Frees the storage, which works only because the table owns it and holds no entries.
    t.Reserve(0);
    EXPECT_EQ(t.Slots(), 0u);
    Obj a{1};
    ASSERT_TRUE(t.Add(42, &a));
    EXPECT_EQ(t.Slots(), 1u);

    std::vector<Obj> objs(100);
    for (unsigned i = 0; i < 100; ++i) ASSERT_TRUE(t.Add(1000 + i, &objs[i]));
    // Sized with GetNodeSize because the slot holds a native pointer, whose size depends on the
    // platform.
    const unsigned bytes = KeyTable::GetNodeSize() * 16384;
    void* buffer = bMalloc(int(bytes), 0);
    ASSERT_TRUE(t.SetTableBuffer(buffer, bytes));
    EXPECT_EQ(t.Slots(), 16384u);
    EXPECT_TRUE(t.IsSupplied());
    for (unsigned i = 0; i < 100; ++i) EXPECT_EQ(t.Find(1000 + i), &objs[i]);
    // Back into 128 owned slots; the buffer stays its supplier's.
    ASSERT_TRUE(t.SetTableBuffer(nullptr, KeyTable::GetNodeSize() * 128));
    EXPECT_EQ(t.Slots(), 128u);
    EXPECT_FALSE(t.IsSupplied());
    for (unsigned i = 0; i < 100; ++i) EXPECT_EQ(t.Find(1000 + i), &objs[i]);
    EXPECT_EQ(t.Find(42), &a);
    // Too few slots for the entries: refused.
    EXPECT_FALSE(t.SetTableBuffer(nullptr, KeyTable::GetNodeSize() * 50));
    EXPECT_EQ(t.Slots(), 128u);
    // Freed only now that the entries live in owned slots again; before that the table still used
    // this memory.
    bFree(buffer);
}

// Random insertions and removals keep every chain findable and every probe
// length exact, in both tables, for table sizes that force wrap-around.
TEST_F(HashTables, RandomRemovalsKeepChainsExact) {
    const unsigned sizes[] = {4, 7, 16, 33};
    for (unsigned size : sizes) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            // The seed is fixed by the loop values, so a failure can be repeated.
            std::mt19937 rng(seed * 977 + size);
            HashMap attr(size, seed % 3, true);
            KeyTable keyed(size);
            std::vector<Obj> objs(size);
            std::set<Key> keys;
            for (unsigned step = 0; step < 400; ++step) {
                // Keys run from 1 to three times the slot count: enough to collide often, and
                // never 0, which the key table refuses.
                const Key k = 1 + rng() % (size * 3);
                // Keeps one slot free, at most 3 keys in 4 slots, so no insertion meets a full
                // table and grows it.
                const bool full = keys.size() + 1 >= size;
                if (keys.count(k) || full) {
                    if (keys.empty()) continue;
                    const Key victim = keys.count(k) ? k : *keys.begin();
                    attr.Remove(attr.Find(victim), nullptr, nullptr, true);
                    EXPECT_NE(keyed.Remove(victim), nullptr);
                    keys.erase(victim);
                } else {
                    // noRebuild is needed at 33 slots, where a chain could pass 16 steps and
                    // change the slot count.
                    ASSERT_TRUE(attr.Add(k, 0, k, kEntryInline, true));
                    ASSERT_TRUE(keyed.Add(k, &objs[k % size]));
                    keys.insert(k);
                }
                ASSERT_EQ(attr.Slots(), size);
                ASSERT_EQ(keyed.Slots(), size);
            }
            ExpectConsistent(attr, keys);
            ExpectConsistent(keyed, keys);
            if (HasFailure()) return;
        }
    }
}

TEST_F(HashTables, RemovalWithoutRepairClearsTheProbeLength) {
    HashMap t(4, 0, true);
    for (Key k : {1u, 5u}) ASSERT_TRUE(t.Add(k, 0, 0, kEntryInline, false));
    t.Remove(t.Find(1), nullptr, nullptr, false);
    EXPECT_EQ(t.Probe(1), 0u);
    EXPECT_EQ(t.Size(), 1u);
    // Key 5 still sits in slot 2, and the walk over slots finds it without using probe lengths.
    EXPECT_EQ(t.GetNextValidIndex(-1), 2u);
    EXPECT_EQ(t.GetNextValidIndex(2), 4u);
}

TEST_F(HashTables, ReferenceCountNeverGoesBelowZero) {
    HashMap t(0, 0, false);
    EXPECT_FALSE(t.Release());
    t.AddRef();
    t.AddRef();
    EXPECT_FALSE(t.Release());
    EXPECT_TRUE(t.Release());
    EXPECT_FALSE(t.Release());
    EXPECT_EQ(t.GetRefCount(), 0u);
}

} // namespace hash_map_test
