// The upper-case name hash: case folded, bytes above 0x7F added signed, null the start value.
#include "fe/engine/fe_font.h"

#include "foundation/base/name_hash.h"

#include <gtest/gtest.h>

TEST(FEHashUpper, FoldsCaseAndGivesTheStartValueForNull) {
    EXPECT_EQ(FEHashUpper("VoViViVoZoZi"), bStringHash("VOVIVIVOZOZI"));
    EXPECT_EQ(FEHashUpper(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(FEHashUpper(""), 0xFFFFFFFFu);
    EXPECT_EQ(FEHashUpper("A"), 0xFFFFFFFFu * 33u + 'A');
    EXPECT_EQ(FEHashUpper("\xE9"), 0xFFFFFFFFu * 33u + unsigned(-23)); // signed: 0xE9 adds -23
    EXPECT_EQ(FindFont(bStringHash("FONT_DEFAULT")), nullptr);
}
