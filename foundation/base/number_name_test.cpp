// The number-name table: the same answers from a scanned and a bisected table.
#include "foundation/base/number_name.h"
#include "foundation/memory/heap_test_support.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

TEST(StringToNumberTest, LinearAndBisectedSearchesAgree) {
    bMemoryResetForTests();
    // The 31-entry table takes its sorted copies from gFastMem, so memory must be set up before
    // the first map is built.
    ASSERT_TRUE(PlatformArenaInit(TestArenaConfig()));
    static const char* const kNames[] = {"n00", "n01", "n02", "n03", "n04", "n05", "n06", "n07", "n08", "n09", "n10",
                                         "n11", "n12", "n13", "n14", "n15", "n16", "n17", "n18", "n19", "n20", "n21",
                                         "n22", "n23", "n24", "n25", "n26", "n27", "n28", "n29", "n30"};
    // One entry below kSortedFrom and exactly at it, so the two search paths run on nearly the
    // same table.
    for (int count : {30, 31}) {
        // Numbers out of order, with a repeat: the first entry of the table wins.
        std::vector<StringToNumberEntry> table;
        // The first 29 entries give each number from -10 to 18 once; entry 29 repeats -10 and
        // entry 30 repeats -3.
        for (int i = 0; i < count; ++i) table.push_back({(i * 7) % 29 - 10, kNames[count - 1 - i]});
        table.push_back({0, nullptr});
        StringToNumber map(table.data());
        EXPECT_EQ(map.GetNumEntries(), count);
        EXPECT_EQ(map.IsSorted(), count == 31);
        // Goes two past either end of -10..18, so misses below and above the table are tried too.
        for (int number = -12; number < 21; ++number) {
            const char* expected = nullptr;
            for (int i = 0; i < count && !expected; ++i)
                if (table[i].mNumber == number) expected = table[i].mName;
            EXPECT_EQ(map.ConvertNumberToString(number), expected) << count << " " << number;
        }
        if (map.IsSorted()) {
            const StringToNumberEntry* byName = map.GetSortedByName();
            for (int i = 1; i < count; ++i) EXPECT_LT(std::strcmp(byName[i - 1].mName, byName[i].mName), 0);
        }
    }
    StringToNumberEntry empty[] = {{0, nullptr}};
    // The number of the end entry is 0 as well, yet it must not be found.
    EXPECT_EQ(StringToNumber(empty).ConvertNumberToString(0), nullptr);
    bMemoryResetForTests();
}
