// 16-bit strings: growth, assignment, escape conversion and bounded copies.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_wide_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using FEWideStringTest = FECoreTest;

// The buffer starts full of '#', and returning c_str() cuts it at the terminator that
// ConvertFromSpecial wrote; without one, the leftover '#' characters would show in the comparison.
std::string Convert(const std::u16string& text, u32 outSize = 64) {
    FEWideString s(text.c_str());
    std::string out(outSize, '#');
    s.ConvertFromSpecial(out.data(), outSize);
    return out.c_str();
}
} // namespace

TEST_F(FEWideStringTest, ConvertFromSpecialWritesEscapesAndDropsUnknownCharacters) {
    struct Case {
        std::u16string in;
        const char* out;
    } cases[] = {
        {{u'A', char16_t(0xC201), u'B'}, "AB"}, // 0xC201 & 0xFF01 matches no code
        {{char16_t(0xC164)}, "\\cmod100\\"},
        {{char16_t(0x8400), u'x', char16_t(0x86FE)}, "\\a0\\x\\wa254\\"},
        {{char16_t(0xC3FF)}, ""},        // odd low byte: no code matches
        {{char16_t(0x0141)}, "A"},       // the low byte of a character below 0x8000
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Convert(c.in), c.out);
    // A small buffer holds a cut text, still terminated.
    EXPECT_EQ(Convert({char16_t(0xC164), u'Z'}, 5), "\\cmo");
    EXPECT_EQ(Convert({u'A', u'B', u'C'}, 3), "AB");
}

TEST_F(FEWideStringTest, AssignmentGrowsKeepsOnNullAndWidensBytes) {
    FEWideString s;
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_TRUE(s == u"");
    s = u"Race";
    EXPECT_EQ(s.GetCapacity(), 4u);
    // The cast picks the 16-bit overload; a bare nullptr would fit the 8-bit one equally well and
    // not compile.
    s = static_cast<const char16_t*>(nullptr);
    EXPECT_TRUE(s == u"Race");
    s = "\xE9t\xE9";
    EXPECT_EQ(s.GetString()[0], char16_t(0x00E9));
    EXPECT_TRUE(s == "\xE9t\xE9");
    FEWideString copy(s);
    EXPECT_TRUE(copy == u"\u00E9t\u00E9");
    s = u"A much longer text than before";
    EXPECT_EQ(s.Length(), 30u);
    EXPECT_GE(s.GetCapacity(), 30u);
    s = u"ok";
    EXPECT_EQ(s.GetCapacity(), 30u); // no shrink
    EXPECT_TRUE(s == u"ok");
    // 40 exceeds the capacity of 30, so the buffer is replaced, and "ok" with its terminator must
    // have been carried over.
    char16_t* buffer = s.AllocateString(40);
    EXPECT_EQ(s.GetCapacity(), 40u);
    EXPECT_TRUE(buffer[0] == u'o' && buffer[2] == 0);
    // The source lies inside the destination buffer, so the characters have to be moved in place
    // with overlap allowed.
    s = s.GetString() + 1; // a tail of its own text
    EXPECT_TRUE(s == u"k");
}

TEST(CopyString, TheCountedFormAlwaysTerminates) {
    struct Case {
        int count;
        std::u16string out;
    } cases[] = {{1, u""}, {3, u"ab"}, {6, u"abcde"}, {9, u"abcde"}};
    // Count 6 is the exact fit, five characters and the terminator; count 9 is more than dst
    // holds, but copying ends with the source, at index 5.
    for (const Case& c : cases) {
        char16_t dst[8];
        for (char16_t& ch : dst) ch = u'#';
        CopyString(dst, u"abcde", c.count);
        EXPECT_EQ(std::u16string(dst), c.out) << c.count;
    }
    char16_t untouched[2] = {u'#', u'#'};
    // Count 0 leaves no room even for a terminator, so dst must stay as it was.
    CopyString(untouched, u"abc", 0);
    EXPECT_EQ(untouched[0], u'#');
    char16_t whole[8];
    CopyString(whole, u"abcde");
    EXPECT_EQ(std::u16string(whole), u"abcde");
}
