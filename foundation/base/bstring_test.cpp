// String functions: null rules, signed comparison, a-z-only folding, number
// parsing and wildcard matching.
#include "foundation/base/bstring.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {
int Sign(int v) { return (v > 0) - (v < 0); }
} // namespace

TEST(BString, ComparisonsFollowTheNullAndSignRules) {
    struct Case {
        const char* mName;
        int mGot;
        int mSign;
    } cases[] = {
        {"null,a", bStrCmp(nullptr, "a"), -1},
        {"a,null", bStrCmp("a", nullptr), 1},
        {"null,null", bStrCmp(nullptr, nullptr), 0},
        {"equal", bStrCmp("abc", "abc"), 0},
        {"prefix", bStrCmp("ab", "abc"), -1},
        {"signed bytes", bStrCmp("\x80", "a"), -1}, // 0x80 is -128 as a signed character
        {"n stops", bStrNCmp("abx", "aby", 2), 0},
        {"n differs", bStrNCmp("ab", "cb", 2), -1},
        {"n null", bStrNCmp(nullptr, "a", 3), -1},
        {"n zero", bStrNCmp("a", "b", 0), 0},
        {"icase", bStrICmp("HeLLo", "hello"), 0},
        {"icase n", bStrNICmp("ABC", "abd", 3), -1},
        {"icase null", bStrICmp(nullptr, nullptr), 0},
        {"only a-z fold", bStrICmp("[", "{"), -1}, // 0x5B and 0x7B stay apart
        {"high bytes do not fold", bStrICmp("\xE0", "\xC0"), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Sign(c.mGot), c.mSign) << c.mName;
    EXPECT_EQ(bStrCmp("b", "a"), 1); // the difference of the characters itself
}

TEST(BString, CopiesTerminateAsStated) {
    char buf[8];
    std::memset(buf, 'x', sizeof(buf));
    bStrNCpy(buf, "abcdef", 3);
    EXPECT_EQ(std::memcmp(buf, "abcx", 4), 0); // not terminated when n comes first
    bStrNCpy(buf, "ab", 6);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(buf[3], 'x'); // stops after the terminator

    EXPECT_STREQ(bSafeStrCpy(buf, "abcdefghij", 4), "abc");
    EXPECT_STREQ(bSafeStrCpy(buf, nullptr, 4), "");
    EXPECT_EQ(bStrLen(static_cast<const char*>(nullptr)), 0);

    char cat[16] = "ab";
    EXPECT_STREQ(bStrCat(cat, cat, "cd"), "abcd");
    EXPECT_STREQ(bStrCat(cat, "x", "yz"), "xyz");
}

TEST(BString, SearchesAndFolding) {
    const char* s = "Car_Body";
    EXPECT_EQ(bStrChr(s, '_'), s + 3);
    EXPECT_EQ(bStrChr(s, 0), s + 8);
    EXPECT_EQ(bStrChr(static_cast<const char*>(nullptr), 'a'), nullptr);
    EXPECT_EQ(bStrChr(s, 'z'), nullptr);
    EXPECT_EQ(bStrStr(s, "Body"), s + 4);
    EXPECT_EQ(bStrStr(s, ""), nullptr);
    EXPECT_EQ(bStrStr(s, "body"), nullptr);
    EXPECT_EQ(bStrIStr(s, "BODY"), s + 4);
    EXPECT_EQ(bStrIStr(s, ""), s);
    EXPECT_EQ(bStrIStr("", ""), nullptr);

    char text[] = "Ab{z}\xE9";
    bToUpper(text);
    EXPECT_STREQ(text, "AB{Z}\xE9");
    bToLower(text);
    EXPECT_STREQ(text, "ab{z}\xE9");
}

TEST(BString, StrToLong) {
    struct Case {
        const char* mText;
        int mValue;
    } cases[] = {
        {"0x1F", 31}, {"0X1F", 0}, {"-12ab", -12}, {"+7", 7}, {"", 0}, {"abc", 0},
        {"0xffffffff", -1}, {"4294967297", 1}, // overflow wraps at 32 bits
        {"-0x10", 0},                          // a sign is not followed by hexadecimal
        {" 5", 0},                             // no leading blanks
    };
    for (const Case& c : cases) EXPECT_EQ(bStrToLong(c.mText), c.mValue) << c.mText;
}

TEST(BString, StrToFloat) {
    struct Case {
        const char* mText;
        float mValue;
        int mEnd; // offset *end receives
    } cases[] = {
        {"2.5e2", 250.0f, 4},  // end is just after the 'e'
        {"-1.5", -1.5f, 4},
        {"+3", 3.0f, 2},
        {"12.5x", 12.5f, 4},
        {"1E-2", 0.01f, 2},
        {"abc", 0.0f, 0},
        {"7.", 7.0f, 2},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_FLOAT_EQ(bStrToFloat(c.mText, &end), c.mValue) << c.mText;
        EXPECT_EQ(end - c.mText, c.mEnd) << c.mText;
    }
    EXPECT_FLOAT_EQ(bStrToFloat("0.1", nullptr), 0.1f);
    // A huge exponent from data ends at once instead of looping for each unit.
    EXPECT_TRUE(std::isinf(bStrToFloat("1e2000000000", nullptr)));
    EXPECT_EQ(bStrToFloat("1e-2000000000", nullptr), 0.0f);
    // A mantissa already infinite stays so under any number of negative steps.
    const std::string wide = "-1" + std::string(40, '0') + "e-2000000000";
    EXPECT_EQ(bStrToFloat(wide.c_str(), nullptr), -std::numeric_limits<float>::infinity());
}

TEST(BString, WildcardMatch) {
    struct Case {
        const char* mPattern;
        const char* mName;
        bool mMatch;
    } cases[] = {
        {"car*.bin", "CAR_01.BIN", true},
        {"c?r", "car", true},
        {"c?r", "cart", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*", "a", true},
        {"*b", "aab", true},
        {"*b", "aba", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*.*", "file.txt", true},
        {"a**", "abc", true},
        {"*ab", "aab", true}, // a failed try resumes one character later
    };
    for (const Case& c : cases)
        EXPECT_EQ(bMatchNameWithWildcard(c.mPattern, c.mName), c.mMatch) << c.mPattern << " / " << c.mName;
}

TEST(BString, WideStrings) {
    unsigned short wide[8];
    bStrCpy(wide, "a\xE9");
    EXPECT_EQ(wide[0], 'a');
    EXPECT_EQ(wide[1], 0xFFE9); // widened as a signed value
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(bStrLen(wide), 2);
    unsigned short copy[8];
    bStrCpy(copy, wide);
    EXPECT_EQ(copy[1], 0xFFE9);
    EXPECT_EQ(bStrLen(static_cast<const unsigned short*>(nullptr)), 0);
}
