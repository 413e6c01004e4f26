// The data fault record: the first fault stays where asked, texts are cut to fit.
#include "foundation/base/data_fault.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(DataFault, RecordsOffsetAndTextKeepingTheFirstWhereAsked) {
    DataFault fault;
    EXPECT_FALSE(fault.Failed());
    EXPECT_FALSE(fault.SetFirst(0x40, "count %u exceeds %u", 9u, 2u));
    EXPECT_FALSE(fault.SetFirst(0x80, "later"));
    EXPECT_EQ(fault.mOffset, 0x40u);
    EXPECT_STREQ(fault.mText, "count 9 exceeds 2");
    fault.Set(0x10, "replaced");
    EXPECT_EQ(fault.mOffset, 0x10u);
    EXPECT_STREQ(fault.mText, "replaced");

    const std::string longText(300, 'x');
    fault.Set(0, "%s", longText.c_str());
    EXPECT_EQ(std::strlen(fault.mText), DataFault::kTextSize - 1);

    EXPECT_FALSE(SetDataFault(nullptr, 1, "nowhere")); // an optional record left out
}

} // namespace
