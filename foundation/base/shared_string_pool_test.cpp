// The shared string pool: one copy per name, unit sizes, merging of free
// neighbours, a full pool, and names whose index slots collide.
#include "foundation/base/shared_string_pool.h"
#include "foundation/base/name_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// count distinct names that all fall in the index slot of "seed".
std::vector<std::string> CollidingNames(const char* seed, int count) {
    const unsigned slot = bStringHash(seed) & 0x7FF;
    std::vector<std::string> names;
    for (int n = 0; int(names.size()) < count; ++n) {
        std::string s = "TRACKS\\L" + std::to_string(n) + ".BUN";
        if ((bStringHash(s.c_str()) & 0x7FF) == slot) names.push_back(s);
    }
    return names;
}

class SharedStringPoolTest : public ::testing::Test {
protected:
    void TearDown() override { mPool.Close(); }
    bSharedStringPool mPool;
};

TEST_F(SharedStringPoolTest, ARepeatedNameSharesOneCopy) {
    mPool.Init(256);
    const char* a = mPool.Allocate("GLOBAL\\GLOBALA.BUN");
    std::string copy = "GLOBAL\\GLOBALA.BUN"; // equal text at another address
    const char* b = mPool.Allocate(copy.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a, "GLOBAL\\GLOBALA.BUN");
    EXPECT_EQ(mPool.GetNumStrings(), 1u);
    mPool.Free(a);
    EXPECT_EQ(mPool.GetNumStrings(), 1u); // one reference is left
    EXPECT_EQ(mPool.CheckEntries(), 1);
    mPool.Free(b);
    EXPECT_EQ(mPool.GetNumStrings(), 0u);
    EXPECT_EQ(mPool.GetBytesUsed(), 0u);
    EXPECT_EQ(mPool.CheckEntries(), 1); // all one free entry again
}

TEST_F(SharedStringPoolTest, EntriesTakeWholeUnits) {
    struct Case { int length; int units; } cases[] = {{0, 1}, {1, 1}, {2, 2}, {9, 2}, {10, 3}, {57, 8}};
    for (const Case& c : cases) EXPECT_EQ(bSharedStringPool::UnitsFor(c.length), c.units) << c.length;
    mPool.Init(256);
    const char* one = mPool.Allocate("a");
    const char* two = mPool.Allocate("bb");
    const char* next = mPool.Allocate("c");
    EXPECT_EQ(two - one, 8);   // "a" took one unit
    EXPECT_EQ(next - two, 16); // "bb" took two
    EXPECT_EQ(mPool.GetBytesUsed(), 32u);
}

TEST_F(SharedStringPoolTest, FreedNeighboursMergeInEitherOrder) {
    for (bool firstFirst : {true, false}) {
        mPool.Init(64);
        const char* a = mPool.Allocate("AAAAAAAAA"); // 2 units
        const char* b = mPool.Allocate("BBBBBBBBB"); // 2 units
        const char* c = mPool.Allocate("CC");        // 2 units, holds the rest apart
        ASSERT_NE(c, nullptr);
        mPool.Free(firstFirst ? a : b);
        mPool.Free(firstFirst ? b : a);
        EXPECT_EQ(mPool.CheckEntries(), 2); // [a+b] [c] [rest]
        // A 4-unit name fits exactly where a and b were.
        const char* big = mPool.Allocate("DDDDDDDDDDDDDDDDD");
        EXPECT_EQ(big, a) << firstFirst;
        mPool.Close();
    }
}

TEST_F(SharedStringPoolTest, AFullPoolRefusesNewNamesButFindsOldOnes) {
    mPool.Init(32); // 4 units
    const char* a = mPool.Allocate("ABCDEFGHI"); // 2 units
    const char* b = mPool.Allocate("JKLMNOPQR"); // 2 units
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(mPool.Allocate("x"), nullptr);
    EXPECT_EQ(mPool.Allocate("ABCDEFGHI"), a);
    EXPECT_EQ(mPool.CheckEntries(), 0);
    mPool.Free(b);
    EXPECT_NE(mPool.Allocate("x"), nullptr);
    // A name longer than the whole block.
    EXPECT_EQ(mPool.Allocate(std::string(40, 'L').c_str()), nullptr);
}

TEST_F(SharedStringPoolTest, NamesInTheSameIndexSlotAreAllFound) {
    mPool.Init(1024);
    const std::vector<std::string> names = CollidingNames("GLOBAL\\GLOBALB.BUN", 3);
    const char* first = mPool.Allocate(names[0].c_str());
    const char* second = mPool.Allocate(names[1].c_str()); // the slot now points here
    EXPECT_EQ(mPool.Allocate(names[0].c_str()), first);    // found by the full scan
    EXPECT_EQ(mPool.Allocate(names[1].c_str()), second);
    mPool.Free(first);
    mPool.Free(first); // both references of the first gone; the slot keeps one live string
    const char* third = mPool.Allocate(names[2].c_str());
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(mPool.Allocate(names[1].c_str()), second);
    EXPECT_EQ(mPool.GetNumStrings(), 2u);
}

TEST_F(SharedStringPoolTest, ManyNamesInOneSlotStayUnique) {
    // 200 names in one slot: an 8-bit count per slot would wrap negative,
    // claim the slot holds nothing, and hand out second copies.
    const std::vector<std::string> names = CollidingNames("X", 200);
    mPool.Init(200 * 40);
    std::vector<const char*> copies;
    for (const std::string& n : names) copies.push_back(mPool.Allocate(n.c_str()));
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_NE(copies[i], nullptr);
        EXPECT_EQ(mPool.Allocate(names[i].c_str()), copies[i]) << i;
    }
    EXPECT_EQ(mPool.GetNumStrings(), 200u);
}

TEST_F(SharedStringPoolTest, AnExtraFreeIsIgnored) {
    mPool.Init(64);
    const char* a = mPool.Allocate("ENGINE.BIN");
    mPool.Free(a);
    mPool.Free(a); // no reference left: ignored, so the entry is not pinned below 0
    EXPECT_EQ(mPool.GetNumStrings(), 0u);
    EXPECT_EQ(mPool.CheckEntries(), 1);
    // The whole block is one free entry again: a name of all 8 units fits.
    EXPECT_NE(mPool.Allocate(std::string(50, 'E').c_str()), nullptr);
}

TEST_F(SharedStringPoolTest, IgnoresWhatItDoesNotHold) {
    EXPECT_EQ(mPool.Allocate("early"), nullptr); // not initialised
    mPool.Free("early");
    mPool.Init(64);
    EXPECT_EQ(mPool.Allocate(nullptr), nullptr);
    const char* a = mPool.Allocate("kept");
    const char outside[] = "kept";
    mPool.Free(outside);
    mPool.Free(nullptr);
    EXPECT_EQ(mPool.Allocate("kept"), a);
    EXPECT_EQ(mPool.GetNumStrings(), 1u);
}

TEST_F(SharedStringPoolTest, RoverSurvivesMergesAcrossIt) {
    // Free entries around the rover in every order; the pool must stay a
    // valid tiling and keep serving names.
    mPool.Init(128); // 16 units
    const char* p[6];
    for (int i = 0; i < 6; ++i) p[i] = mPool.Allocate(std::string(9, char('A' + i)).c_str()); // 2 units each
    const int order[] = {3, 5, 1, 4, 0, 2};
    for (int i : order) {
        mPool.Free(p[i]);
        ASSERT_GE(mPool.CheckEntries(), 1) << i;
        const char* z = mPool.Allocate("z");
        ASSERT_NE(z, nullptr);
        mPool.Free(z);
    }
    EXPECT_EQ(mPool.GetNumStrings(), 0u);
    EXPECT_EQ(mPool.CheckEntries(), 1);
}

TEST(SharedStringPool, TheGlobalPool) {
    bInitSharedStringPool(kSharedStringPoolSize);
    EXPECT_EQ(gSharedStringPool.GetNumUnits(), 5120u);
    const char* s = bAllocateSharedString("FRONTEND\\FRONTA.BUN");
    EXPECT_EQ(bAllocateSharedString("FRONTEND\\FRONTA.BUN"), s);
    bFreeSharedString(s);
    bFreeSharedString(s);
    EXPECT_EQ(gSharedStringPool.GetNumStrings(), 0u);
    gSharedStringPool.Close();
}

} // namespace
