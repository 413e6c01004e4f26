// Texts from the string tables used as formats: only a text whose
// conversions are exactly the caller's arguments is formatted; every other
// text is shown as it stands.
#include "foundation/base/checked_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CheckedFormatCase {
    const char* format;
    bFormatArgs args;
    bool formatted;
    const char* shown;
};

std::string CheckedShown(const CheckedFormatCase& c, bool* used) {
    char out[64];
    *used = bCheckedFormat(out, sizeof out, c.format, c.args, "ARG", 7, -3);
    return out;
}

} // namespace

TEST(CheckedFormat, FormatsOnlyTheConversionsTheCallerPasses) {
    using A = bFormatArgs;
    const CheckedFormatCase cases[] = {
        {"LAP %s DONE", A::kOneString, true, "LAP ARG DONE"},
        {"%-5s|", A::kOneString, true, "ARG  |"},
        {"100%% %s", A::kOneString, true, "100% ARG"},
        {"%d POINTS", A::kOneInt, true, "7 POINTS"},
        {"%03i", A::kOneInt, true, "007"},
        {"%d OF %d", A::kTwoInts, true, "7 OF -3"},
        // Counts that differ from the arguments.
        {"%s AND %s", A::kOneString, false, "%s AND %s"},
        {"NO CONVERSION", A::kOneString, false, "NO CONVERSION"},
        {"%d", A::kTwoInts, false, "%d"},
        {"%d %d %d", A::kTwoInts, false, "%d %d %d"},
        // Kinds that differ: a string where an integer is passed and back.
        {"%s", A::kOneInt, false, "%s"},
        {"%d", A::kOneString, false, "%d"},
        // What could read or write past the arguments.
        {"%s%n", A::kOneString, false, "%s%n"},
        {"%*d", A::kOneInt, false, "%*d"},
        {"%.*s", A::kOneString, false, "%.*s"},
        {"%i64d", A::kOneInt, false, "%i64d"},
        {"%ld", A::kOneInt, false, "%ld"},
        {"%1$s", A::kOneString, false, "%1$s"},
        {"%x", A::kOneInt, false, "%x"},
        {"%999999999999d", A::kOneInt, false, "%999999999999d"},
        {"TRAILING %", A::kOneString, false, "TRAILING %"},
    };
    for (const CheckedFormatCase& c : cases) {
        bool used = false;
        EXPECT_EQ(CheckedShown(c, &used), c.shown) << c.format;
        EXPECT_EQ(used, c.formatted) << c.format;
        EXPECT_EQ(bFormatMatches(c.format, c.args), c.formatted) << c.format;
    }
}

TEST(CheckedFormat, StaysWithinTheBufferAndTakesNullTexts) {
    char out[8];
    EXPECT_TRUE(bCheckedFormat(out, sizeof out, "%s!", bFormatArgs::kOneString, "ABCDEFGHIJ"));
    EXPECT_STREQ(out, "ABCDEFG");
    EXPECT_FALSE(bCheckedFormat(out, sizeof out, "0123456789", bFormatArgs::kOneInt, nullptr, 1));
    EXPECT_STREQ(out, "0123456");
    EXPECT_FALSE(bCheckedFormat(out, sizeof out, nullptr, bFormatArgs::kOneString, "X"));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(bCheckedFormat(out, sizeof out, "[%s]", bFormatArgs::kOneString, nullptr));
    EXPECT_STREQ(out, "[]");
}
