// The 64-bit keyed map: homes, search lengths, removal with repair, rebuilds
// and a full table.
#include "sim/events/vechashmap64.h"

#include "sim/events/event.h"
#include "sim/events/events_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <vector>

using EventSys::Internal::vechashmap64;
using EventSys::Internal::vechashmap_policy;

namespace {

// Tests the 64-bit keyed map against slots worked out by hand and against a std::map that serves
// as the model. ExpectSound recomputes homes and search lengths from the stored keys and compares
// them with what the map recorded, so it can follow any mix of adds and removals. The policies
// decide where the memory comes from and whether a full table may grow. The maps store only
// pointers, so each test keeps its Value objects alive itself.
struct Value {
    int mId;
};

// Counts the bytes it hands out and takes back.
struct CountingPolicy : vechashmap_policy {
    // One counter is shared by every map that uses this policy or GrowingPolicy, so it reads 0
    // only when all of those maps are destroyed.
    static inline long sLive;
    static void* Alloc(size_t bytes) {
        sLive += long(bytes);
        return std::malloc(bytes);
    }
    static void Free(void* p, size_t bytes) {
        // The total returns to 0 only if the map frees each table with the same byte count it
        // asked for.
        sLive -= long(bytes);
        std::free(p);
    }
};

struct GrowingPolicy : CountingPolicy {
    // The result is above n even for 0, so a table without slots could grow too.
    static u32 GrowRequest(u32 n, bool) { return n * 2 + 1; }
};

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function, and
// the calling test carries on.
template <class Map>
void ExpectSound(const Map& map, const std::map<u64, Value*>& model) {
    ASSERT_EQ(map.Count(), model.size());
    for (const auto& [key, value] : model) {
        u32 slot = map.FindIndex(key);
        // An absent key yields the capacity, which would index past the table in GetNode, so this
        // has to stop the check.
        ASSERT_LT(slot, map.Capacity()) << std::hex << key;
        EXPECT_EQ(map.GetNode(slot).Get(), value);
    }
    // Search lengths are exact, and no chain runs over an empty slot (an add
    // would stop there and miss a stored key further on).
    const u32 cap = map.Capacity();
    std::vector<u32> longest(cap, 0);
    std::vector<bool> isHome(cap, false);
    u32 valid = 0;
    for (u32 s = 0; s < cap; ++s) {
        if (!map.GetNode(s).IsValid()) continue;
        ++valid;
        u32 home = u32(map.GetNode(s).Key()) % cap;
        // Adding cap before subtracting keeps the unsigned value from wrapping: with cap 8, slot 1
        // and home 7 the distance is (1 + 8 - 7) % 8 = 2.
        u32 distance = (s + cap - home) % cap;
        isHome[home] = true;
        if (distance > longest[home]) longest[home] = distance;
    }
    EXPECT_EQ(valid, model.size());
    u32 maxLength = 0;
    for (u32 h = 0; h < cap; ++h) {
        // A slot that is home to no stored key must record 0, so lengths left behind by a removal
        // show up here.
        EXPECT_EQ(map.GetNode(h).GetSearchLength(), longest[h]) << "slot " << h;
        // Without isHome, a slot that no key calls home would still be required to hold a key,
        // because its longest distance is 0.
        for (u32 k = 0; isHome[h] && k <= longest[h]; ++k) EXPECT_TRUE(map.GetNode((h + k) % cap).IsValid()) << h << "+" << k;
        if (longest[h] > maxLength) maxLength = longest[h];
    }
    EXPECT_EQ(map.LongestSearch(), maxLength);
}

} // namespace

TEST(VecHashMap64, KeysSharingAHomeAndTheirRemoval) {
    Value a{1}, b{2};
    vechashmap64<Value, CountingPolicy, 32> map(8);
    ASSERT_TRUE(map.InternalAdd(3, &a));
    // 11 % 8 is 3, which is taken, so the key goes to slot 4 and slot 3 records a search length of
    // 1.
    ASSERT_TRUE(map.InternalAdd(3 + 8, &b)); // same home
    EXPECT_EQ(map.FindIndex(3), 3u);
    EXPECT_EQ(map.FindIndex(11), 4u);
    EXPECT_EQ(map.GetNode(3).GetSearchLength(), 1u);
    EXPECT_FALSE(map.InternalAdd(11, &a)); // already stored

    // Removing the first moves the second into the home.
    EXPECT_EQ(map.RemoveIndex(3), &a);
    EXPECT_EQ(map.FindIndex(11), 3u);
    EXPECT_EQ(map.GetNode(3).GetSearchLength(), 0u);
    EXPECT_FALSE(map.GetNode(4).IsValid());
    EXPECT_EQ(map.FindIndex(3), map.Capacity());
    EXPECT_EQ(map.LongestSearch(), 0u);

    EXPECT_EQ(map.RemoveIndex(4), nullptr); // empty
    EXPECT_EQ(map.RemoveIndex(8), nullptr); // out of range
}

TEST(VecHashMap64, RemovalsInsideOtherChainsKeepEveryKeyFindable) {
    // Capacity 8. Keys written as home + 8k, added in order.
    struct Case {
        const char* what;
        // The order matters because it decides the slots: 1, 9, 2, 17 land in slots 1, 2, 3 and 4.
        std::vector<u64> keys;
        u64 removed;
    } cases[] = {
        {"a key of another home inside a chain", {1, 9, 2, 17}, 2},
        {"the chain's own key in the middle", {1, 9, 2, 17}, 9},
        {"a key at its home with chains over it", {1, 9, 17, 3, 25}, 3},
        {"a chain wrapping past the end", {7, 15, 23, 8}, 15},
        {"a chain wrapping, its home removed", {7, 15, 23, 8}, 7},
        {"a chain's last key", {1, 9, 17, 2}, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sized once up front, so the pointers given to the map and the model stay valid.
        std::vector<Value> values(c.keys.size());
        std::map<u64, Value*> model;
        vechashmap64<Value, CountingPolicy, 32> map(8);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            ASSERT_TRUE(map.InternalAdd(c.keys[i], &values[i]));
            model[c.keys[i]] = &values[i];
        }
        ExpectSound(map, model);
        EXPECT_EQ(map.Remove(c.removed), model[c.removed]);
        model.erase(c.removed);
        // In the first case, removing 2 empties slot 3. The chain from home 1 still runs to slot
        // 4, so 17 moves from slot 4 to slot 3 and that chain's length drops from 3 to 2.
        ExpectSound(map, model);
    }
}

TEST(VecHashMap64, KeyZeroAndACapacityOfOne) {
    Value a{1}, b{2};
    vechashmap64<Value, CountingPolicy, 32> map(1);
    EXPECT_FALSE(map.InternalAdd(0, &a)); // 0 means "no key"
    EXPECT_EQ(map.FindIndex(0), map.Capacity());
    ASSERT_TRUE(map.InternalAdd(0x123456789ull, &a));
    EXPECT_EQ(map.FindIndex(0x123456789ull), 0u);
    EXPECT_EQ(map.GetNode(0).GetSearchLength(), 0u);
    EXPECT_EQ(map.FindIndex(0), map.Capacity()); // still nothing, with a key stored

    // Full, and the policy grants no more slots: refused, no endless probing.
    EXPECT_FALSE(map.InternalAdd(0x987654321ull, &b));
    EXPECT_FALSE(map.Add(0x987654321ull, &b));
    EXPECT_EQ(map.Count(), 1u);

    vechashmap64<Value, CountingPolicy, 32> none;
    EXPECT_EQ(none.Capacity(), 0u);
    EXPECT_FALSE(none.InternalAdd(5, &a));
    // The 0 here is the capacity, meaning absent, and not slot 0.
    EXPECT_EQ(none.FindIndex(5), 0u);
}

TEST(VecHashMap64, AFullTableGrowsWhenThePolicyAllows) {
    std::vector<Value> values(20);
    std::map<u64, Value*> model;
    {
        // Capacity goes 4, 9, 19, 39: the 5th, 10th and 20th keys each find the table full.
        vechashmap64<Value, GrowingPolicy, 32> map(4);
        for (u64 i = 0; i < values.size(); ++i) {
            ASSERT_TRUE(map.InternalAdd(i * 4 + 1, &values[i]));
            model[i * 4 + 1] = &values[i];
        }
        EXPECT_GE(map.Capacity(), 20u);
        ExpectSound(map, model);
    }
    // Checked after the scope closes, so it covers the tables replaced while growing as well as
    // the last one.
    EXPECT_EQ(CountingPolicy::sLive, 0);
}

TEST(VecHashMap64, LongSearchesMakeAddRebuildWithMoreSlots) {
    Value v[4];
    vechashmap64<Value, CountingPolicy, 2> map(8);
    // The policy's GrowRequest returns the size unchanged, so the rebuild starts again at 8 and
    // gains slots only through the one-at-a-time retries.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(map.Add(1 + 8 * i, &v[i])); // one home; the 4th probes 3 steps
    // Rebuilt at 8 (still 3), then at 9: homes 1, 0, 8, 7.
    EXPECT_EQ(map.Capacity(), 9u);
    EXPECT_EQ(map.LongestSearch(), 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(map.Find(1 + 8 * i), &v[i]);

    // Keys that share their low 32 bits share a home at every size: the
    // rebuild gives up after a bounded growth, stays at its size, and every
    // key stays findable.
    std::vector<Value> same(40);
    vechashmap64<Value, CountingPolicy, 32> stubborn(64);
    // All 40 keys have home 5, so the 40th sits 39 steps away. From the 34th key on, the search
    // exceeds 32 and each Add tries the larger sizes before returning to 64.
    for (u64 i = 0; i < same.size(); ++i) ASSERT_TRUE(stubborn.Add(((i + 1) << 32) | 5, &same[i]));
    EXPECT_EQ(stubborn.Capacity(), 64u);
    EXPECT_EQ(stubborn.LongestSearch(), 39u);
    for (u64 i = 0; i < same.size(); ++i) EXPECT_EQ(stubborn.Find(((i + 1) << 32) | 5), &same[i]);
}

TEST(VecHashMap64, RandomAddsAndRemovesAgreeWithAnOrderedMap) {
    // The fixed seed makes each run repeat the same sequence.
    std::mt19937_64 random(0x5EED);
    std::vector<Value> values(1000);
    std::map<u64, Value*> model;
    vechashmap64<Value, CountingPolicy, 1000> map(97);
    for (int step = 0; step < 20000; ++step) {
        // Few distinct keys, many sharing homes, so chains overlap and wrap.
        u64 key = 1 + random() % 300;
        // Changes only the high half, which gives a different key with the same home.
        if (random() % 3 == 0) key += u64(random() % 4) << 32;
        // A full map takes the removal branch instead, because the policy grants no growth and the
        // add would be refused while the model expects it to succeed.
        if (random() % 2 == 0 && map.Count() < map.Capacity()) {
            Value* value = &values[random() % values.size()];
            bool added = map.InternalAdd(key, value);
            EXPECT_EQ(added, model.count(key) == 0);
            if (added) model[key] = value;
        } else {
            Value* removed = map.Remove(key);
            auto it = model.find(key);
            EXPECT_EQ(removed, it == model.end() ? nullptr : it->second);
            if (it != model.end()) model.erase(it);
        }
        if (step % 97 == 0) ExpectSound(map, model);
        // Stops at the first failing step, since later steps would only repeat the mismatch.
        if (HasFailure()) return;
    }
    ExpectSound(map, model);
}

namespace {

struct EventMemoryPolicy : vechashmap_policy {
    static void* Alloc(size_t bytes) { return EventSys::Internal::Alloc(bytes, "TestTablePolicy"); }
    static void Free(void* p, size_t bytes) { EventSys::Internal::Free(p, bytes, "TestTablePolicy"); }
};

} // namespace

TEST(VecHashMap64, TablesThroughTheEventSystemAllocator) {
    // Static, so the allocator outlives this test after its address has been passed to Init.
    static EventsTest::RecordingAllocator allocator;
    EventSys::InitParameters p;
    p.mAllocator = &allocator;
    p.mBufferSizes[0] = p.mBufferSizes[1] = 1024;
    EventSys::Init(&p);
    // Drops whatever Init allocated, so that entries 0 and 1 below belong to the map.
    allocator.mCalls.clear();
    using Map = vechashmap64<Value, EventMemoryPolicy, 32>;
    {
        Map map(383);
        Value v{1};
        ASSERT_TRUE(map.InternalAdd(0x0EA879BE02F1455Dull, &v));
        EXPECT_EQ(map.FindIndex(0x0EA879BE02F1455Dull), 0x02F1455Du % 383);
    }
    // One allocation from the constructor and one free from the destructor; the add fits in the
    // existing table.
    ASSERT_EQ(allocator.mCalls.size(), 2u);
    EXPECT_TRUE(allocator.mCalls[0].mAlloc);
    EXPECT_EQ(allocator.mCalls[0].mSize, 383u * sizeof(Map::Node));
    EXPECT_EQ(allocator.mCalls[0].mName, "TestTablePolicy");
    EXPECT_FALSE(allocator.mCalls[1].mAlloc);
    EXPECT_EQ(allocator.mCalls[1].mSize, 383u * sizeof(Map::Node));
}
