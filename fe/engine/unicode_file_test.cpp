// 16-bit text files: byte orders, line ends, short files, line wrapping.
#include "fe/engine/unicode_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Splits each character into bytes by hand, so the data has the requested order on any machine.
std::vector<uint8_t> Bytes(const std::u16string& text, bool bigEndian) {
    std::vector<uint8_t> out;
    for (char16_t c : text) {
        const uint8_t lo = uint8_t(c & 0xFF), hi = uint8_t(c >> 8);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

// Copies each line up to its zero. The file is taken by non-const reference because First and Next
// move its cursor.
std::vector<std::u16string> Lines(UnicodeFile& f) {
    std::vector<std::u16string> lines;
    for (const char16_t* l = f.First(); l; l = f.Next()) lines.emplace_back(l);
    return lines;
}

} // namespace

TEST(UnicodeFile, BothByteOrdersReadAlikeAndCrLfIsOneSkippedLine) {
    // Each CR LF pair becomes two zeros, which Next steps over together, so no empty line appears
    // between the expected ones.
    const std::u16string text = u"\uFEFFFirst line\r\nZweite Zeile \u00FC\r\nlast";
    const std::vector<std::u16string> expected = {u"First line", u"Zweite Zeile \u00FC", u"last"};
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        UnicodeFile f;
        const std::vector<uint8_t> bytes = Bytes(text, big);
        ASSERT_TRUE(f.LoadFromBytes(bytes.data(), bytes.size()));
        EXPECT_EQ(Lines(f), expected); // the last character is kept
    }
    UnicodeFile f;
    const uint8_t one = 'a';
    EXPECT_FALSE(f.LoadFromBytes(&one, 1));
    EXPECT_EQ(f.First(), nullptr);
    // Without a byte-order mark the characters are taken as they stand, and First has nothing to
    // skip.
    const std::vector<uint8_t> x = Bytes(u"x", false);
    ASSERT_TRUE(f.LoadFromBytes(x.data(), x.size()));
    EXPECT_EQ(Lines(f), std::vector<std::u16string>{u"x"});
    EXPECT_FALSE(f.Load("NO\\SUCH\\FILE.TXT"));
}

TEST(UnicodeFile, LineWrapSplitsAtSpacesOnly) {
    const std::u16string spaced = u"The quick brown fox jumps over the lazy dog!!"; // 45 characters
    const std::u16string solid(45, u'x');
    ASSERT_EQ(spaced.size(), 45u);
    UnicodeFile f;
    const std::vector<uint8_t> bytes = Bytes(spaced + u"\n" + solid, false);
    ASSERT_TRUE(f.LoadFromBytes(bytes.data(), bytes.size()));
    f.LineWrap(20);
    // The 20th character is the space after "fox", so the first cut leaves 19 characters. The
    // second line is cut the same way, and the 45 x's offer no space to cut at.
    const std::vector<std::u16string> expected = {u"The quick brown fox", u"jumps over the lazy", u"dog!!", solid};
    EXPECT_EQ(Lines(f), expected);
}
