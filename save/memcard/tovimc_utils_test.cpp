// The library's pattern matcher, escaped texts and message-text formatter.
#include "save/memcard/tovimc_utils.h"

#include <gtest/gtest.h>

#include <string>

using namespace TovimcUtils;

namespace {

std::u16string Text(const char16_t* t) { return t ? std::u16string(t) : std::u16string(u"<null>"); }

// "ABCB" against "A*B" makes the star go past the first B, since the whole name must be used up.
// "C1" against "C*^?1" fails because both halves match; "C2" matches only the left one and passes.
TEST(MemcardWildcard, PatternsOfTheGameAndTheOperators) {
    struct Case {
        const char* mName;
        const char* mPattern;
        bool mMatch;
    } cases[] = {
        {"C02", "C*", true},     {"PAB", "C*", false},   {"X12", "X##", true},  {"X1A", "X##", false},
        {"AB", "?", false},      {"A", "?", true},       {"", "*", true},       {"PABC", "*", true},
        {"C01", "C01", true},    {"c01", "C01", false},  {"C012", "C01", false}, {"C0", "C01", false},
        {"PX", "C*|P*", true},   {"PX", "C*&P*", false}, {"C1", "C*^?1", false}, {"C2", "C*^?1", true},
        {"ABCB", "A*B", true},   {"ABC", "A*B", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Wildcard(c.mName, c.mPattern), c.mMatch) << c.mName << " ~ " << c.mPattern;
}

TEST(MemcardText, EscapesBecomeOneCharacterAndABrokenEscapeIsCopied) {
    char16_t out[32];
    Ascii2Unicode(out, "A\\x00e9B");
    EXPECT_EQ(std::u16string(out), u"A\u00e9B");
    // G is no hex digit, so all six characters come out as they went in; in the next text the
    // terminator cuts the escape short.
    Ascii2Unicode(out, "\\x12G4");
    EXPECT_EQ(std::u16string(out), u"\\x12G4");
    Ascii2Unicode(out, "end\\x1");
    EXPECT_EQ(std::u16string(out), u"end\\x1");
}

const char16_t* Messages(int id) {
    switch (id) {
    case 1: return u"Needs \"%1\" blocks";
    case 2: return u"%2 of %1, %3.";
    case 3: return u"same";
    default: return nullptr;
    }
}

TEST(MemcardLocale, PlaceholdersTakeTheirArgumentsAndQuotesAreDropped) {
    Tovimc::Locale::SetLocaleGetStrCallback(&Messages);
    EXPECT_EQ(Text(Tovimc::Locale::GetString(1, "d", 12)), u"Needs 12 blocks");
    // The text names its arguments out of order: %2 is the number -305, %1 the name, and %3, a c
    // argument, puts nothing before the full stop.
    EXPECT_EQ(Text(Tovimc::Locale::GetString(2, "sdc", u"C01", -305, 'x')), u"-305 of C01, .");
    EXPECT_EQ(Text(Tovimc::Locale::GetString(9, "")), u"<null>");
    EXPECT_EQ(Tovimc::Locale::GetWstrLength(u"abc"), 3);
}

TEST(MemcardLocale, FiveBuffersRotateAndALongTextIsCutAt1023) {
    Tovimc::Locale::SetLocaleGetStrCallback(&Messages);
    const char16_t* first = Tovimc::Locale::GetString(3, "");
    // With five buffers, the four calls after the first each land elsewhere, and the next one
    // returns to the first.
    for (int i = 0; i < 4; ++i) EXPECT_NE(Tovimc::Locale::GetString(3, ""), first);
    EXPECT_EQ(Tovimc::Locale::GetString(3, ""), first);

    static std::u16string sLong(3000, u'w');
    Tovimc::Locale::SetLocaleGetStrCallback([](int) -> const char16_t* { return sLong.c_str(); });
    EXPECT_EQ(Tovimc::Locale::GetWstrLength(Tovimc::Locale::GetString(1, "")), 1023);
    static std::u16string sPlaceholder = std::u16string(1020, u'w') + u"%1";
    Tovimc::Locale::SetLocaleGetStrCallback([](int) -> const char16_t* { return sPlaceholder.c_str(); });
    // 1,020 characters leave room for three of the six digits before the terminator: 1020 + 3 =
    // 1023.
    EXPECT_EQ(Tovimc::Locale::GetWstrLength(Tovimc::Locale::GetString(1, "d", 123456)), 1023);
    // Takes the lambda out again, so no later test formats through it by accident.
    Tovimc::Locale::SetLocaleGetStrCallback(nullptr);
}

} // namespace
