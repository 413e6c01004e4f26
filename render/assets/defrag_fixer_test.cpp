// Translating stale pointers after a move: range ends, merged equal deltas, a full record.
#include "render/assets/defrag_fixer.h"

#include <gtest/gtest.h>

namespace defrag_fixer_test {

TEST(DefragFixer, TranslatesInsideRangesOnlyAndMergesEqualDeltas) {
    static char mem[4096];
    DefragFixer f;
    f.Init();
    EXPECT_EQ(f.Fix(mem + 10), mem + 10); // empty: nothing moves
    ASSERT_TRUE(f.Add(mem + 100, 100, -50));
    ASSERT_TRUE(f.Add(mem + 300, 100, -50)); // same delta: one range, the gap included
    ASSERT_TRUE(f.Add(mem + 500, 100, 1000));
    EXPECT_EQ(f.GetNumRanges(), 2);
    struct Case {
        int at, want;
    } cases[] = {
        {99, 99},    {100, 50},  {199, 149}, {250, 200}, // the merged gap moves too
        {399, 349},  {400, 400}, {499, 499}, {500, 1500}, {599, 1599},
        {600, 600},  // a range's end is not inside it
        {4000, 4000},
    };
    for (const Case& c : cases) EXPECT_EQ(f.Fix(mem + c.at), mem + c.want) << c.at;
    int* typed = reinterpret_cast<int*>(mem + 104);
    EXPECT_EQ(f.Fix(typed), reinterpret_cast<int*>(mem + 54));
    f.Init();
    EXPECT_EQ(f.Fix(mem + 100), mem + 100);
}

TEST(DefragFixer, AFullRecordRefusesANewDeltaButStillExtendsTheLast) {
    static char mem[8192];
    DefragFixer f;
    f.Init();
    for (int i = 0; i < DefragFixer::kMaxRanges; ++i) ASSERT_TRUE(f.Add(mem + 10 * i, 10, i + 1));
    EXPECT_TRUE(f.IsFull());
    EXPECT_FALSE(f.CanAdd(7777));
    EXPECT_TRUE(f.CanAdd(DefragFixer::kMaxRanges));
    EXPECT_FALSE(f.Add(mem + 4000, 10, 7777));
    EXPECT_TRUE(f.Add(mem + 4000, 10, DefragFixer::kMaxRanges)); // the last delta: extends
    EXPECT_EQ(f.Fix(mem + 4005), mem + 4005 + DefragFixer::kMaxRanges);
    EXPECT_EQ(f.Fix(mem + 15), mem + 17);
}

} // namespace defrag_fixer_test
