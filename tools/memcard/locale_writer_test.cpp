// The message file from the writer through the runtime's reader: lookups
// with and without the id table and across languages, and every damaged
// offset, count and entry refused with the file's name and the offset.
#include "save/memcard/locale_file.h"
#include "foundation/syslib/stream.h"
#include "save/memcard/locale_format.h"
#include "save/memcard/task_manager.h"
#include "tools/memcard/banner_images.h"
#include "tools/memcard/locale_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Uq::Core::Locale;
using F = Uq::Core::LocaleFormat;

namespace {

// Turns a failed lookup into a readable mismatch, as a string can't be built from a null pointer.
std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : u"(null)"; }

// Overwrites four bytes, lowest first as the writer stores them; at + 3 must lie inside the
// buffer.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

TEST(LocaleFile, IdsResolveThroughTheTableOrByPosition) {
    // The ids are out of order on purpose: id 10 is string 1, so a lookup by position can't pass
    // for one through the table.
    const std::vector<kltools::LocaleText> en = {{32, u"block"}, {10, u"ten"}, {50, u"Back"}};
    const std::vector<kltools::LocaleText> de = {{32, u"Block"}, {10, u"zehn"}, {50, u"Zur\u00fcck"}};
    std::vector<uint8_t> file = kltools::WriteLocaleFile({en, de}, true);
    Locale table(file.data(), uint32_t(file.size()), "LOCALE_TEST.loc", 0);
    ASSERT_TRUE(table.IsValid()) << table.GetError();
    EXPECT_EQ(table.GetState(Uq::Core::kLocaleLanguages), 2);
    // Strings are counted per language: 3, not 6.
    EXPECT_EQ(table.GetState(Uq::Core::kLocaleStrings), 3);
    EXPECT_EQ(table.GetState(Uq::Core::kLocaleUsesIdTable), 1);
    EXPECT_EQ(Text(table.GetString(10)), u"ten");
    EXPECT_EQ(Text(table.GetString(50)), u"Back");
    EXPECT_EQ(table.GetString(1), nullptr) << "an id missing from the table";
    // Takes an id and gives its string index, or -1 when the table lacks the id.
    EXPECT_EQ(table.GetStringIDByIndex(32), 0);
    EXPECT_EQ(table.GetStringIDByIndex(33), -1);
    table.SetLanguage(1);
    EXPECT_EQ(Text(table.GetString(50)), u"Zur\u00fcck");
    // A language out of range leaves the current one in place.
    table.SetLanguage(7);
    EXPECT_EQ(table.GetState(Uq::Core::kLocaleLanguage), 1);

    std::vector<uint8_t> plainFile = kltools::WriteLocaleFile({en}, false);
    Locale plain(plainFile.data(), uint32_t(plainFile.size()), "LOCALE_PLAIN.loc", 1);
    ASSERT_TRUE(plain.IsValid()) << plain.GetError();
    EXPECT_EQ(plain.GetState(Uq::Core::kLocaleUsesIdTable), 0);
    // The id 10 given to this text plays no part here; its position does.
    EXPECT_EQ(Text(plain.GetString(1)), u"ten") << "without the table id n is string n";
    EXPECT_EQ(plain.GetString(3), nullptr);
    EXPECT_EQ(plain.GetString(-1), nullptr);
}

TEST(LocaleFile, LittleGetReadsOneToFourBytes) {
    const uint8_t b[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(Uq::Endian::little_get(b, 3), 0x030201u);
    EXPECT_EQ(Uq::Endian::little_get(b, 4), 0x04030201u);
    // A count of 0 or above 4 gives 0, even though the fifth byte is there to read.
    EXPECT_EQ(Uq::Endian::little_get(b, 0), 0u);
    EXPECT_EQ(Uq::Endian::little_get(b, 5), 0u);
}

TEST(LocaleFile, EveryDamagedOffsetCountAndEntryIsRefusedNamingTheOffset) {
    const std::vector<kltools::LocaleText> en = {{10, u"ten"}, {20, u"twenty"}};
    const std::vector<uint8_t> good = kltools::WriteLocaleFile({en}, true);
    // The low two bytes of each offset are enough, as this file is far smaller than 64 KB.
    const uint32_t block = uint32_t(good[16] | good[17] << 8), table = uint32_t(good[4] | good[5] << 8);
    const struct {
        const char* mName;
        uint32_t mAt, mValue;
        // Where the reader must place the fault, which isn't always where the bytes were changed.
        // The bad entry index sits 2 bytes into its entry, after the id, and names string 2 where
        // only 0 and 1 exist. The unsorted case changes the first id to 30, but the fault shows at
        // the second entry, whose id 20 is lower.
        uint32_t mFaultAt;
        const char* mFault;
    } cases[] = {
        {"language count", F::kLanguageCountAt, 0x4000, F::kLanguageCountAt, "language offsets"},
        {"block offset", F::kLanguagesAt, 0xFFFFFFF0u, F::kLanguagesAt, "language block outside"},
        {"string count", block + F::kBlockCountAt, 0x40000000u, block + F::kBlockCountAt, "string count"},
        {"string offset", block + F::kBlockOffsetsAt, 0x7FFFFFFFu, block + F::kBlockOffsetsAt, "string offset"},
        {"odd string offset", block + F::kBlockOffsetsAt, 25, block + F::kBlockOffsetsAt, "2-aligned"},
        {"table offset", F::kIdTableAt, uint32_t(good.size()), F::kIdTableAt, "id table outside"},
        {"table count", table + F::kTableCountAt, 1000, table + F::kTableCountAt, "id-table count"},
        {"entry index", table + F::kTableEntriesAt, 10 | 2u << 16, table + F::kTableEntriesAt + 2, "string index"},
        {"unsorted", table + F::kTableEntriesAt, 30 | 0u << 16, table + F::kTableEntriesAt + 4, "not sorted"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one fault at a time is in the file.
        std::vector<uint8_t> bad = good;
        Put32(bad, c.mAt, c.mValue);
        Locale l(bad.data(), uint32_t(bad.size()), "LOCALE_BAD.loc", 0);
        EXPECT_FALSE(l.IsValid()) << c.mName;
        char at[32];
        // The colon after the offset keeps 0x1 from matching a message about 0x10. The longest
        // text, with eight hex digits, takes 29 bytes with its terminator.
        std::snprintf(at, sizeof at, "LOCALE_BAD.loc @0x%X: ", c.mFaultAt);
        EXPECT_NE(l.GetError().find(at), std::string::npos) << c.mName << ": " << l.GetError();
        EXPECT_NE(l.GetError().find(c.mFault), std::string::npos) << c.mName << ": " << l.GetError();
        // The undamaged file has id 10, so null here means that a refused file answers no lookups.
        EXPECT_EQ(l.GetString(10), nullptr) << c.mName;
    }
    // Every cut length, the file placed at its buffer's end so any read past it shows.
    for (size_t n = 0; n < good.size(); ++n) {
        // At length 0 the data pointer may be null, so the size has to be checked before any read.
        // At the other end, a single lost byte already cuts the last table entry.
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        cut.shrink_to_fit();
        Locale l(cut.data(), uint32_t(n), "LOCALE_CUT.loc", 0);
        EXPECT_FALSE(l.IsValid()) << n;
    }
    // An unterminated last string.
    std::vector<uint8_t> open = good;
    // The cut below also takes away the id table. Clearing the flags keeps the file from claiming
    // one, so the open string is the fault left to find.
    Put32(open, F::kFlagsAt, 0);
    // The second string's offset is 4 bytes after the first one's and counts from the block, hence
    // the added block.
    const size_t second = block + (open[block + F::kBlockOffsetsAt + 4] | open[block + F::kBlockOffsetsAt + 5] << 8);
    open.resize(second + 4); // "tw", no terminator
    Locale l(open.data(), uint32_t(open.size()), "LOCALE_OPEN.loc", 0);
    EXPECT_FALSE(l.IsValid());
    EXPECT_NE(l.GetError().find("unterminated"), std::string::npos) << l.GetError();
}

TEST(LocaleFile, TheEnglishTextsCoverEveryIdOnce) {
    const auto& en = kltools::EnglishMemcardTexts();
    // Compares each pair once. A repeated id would put two entries for it in the table.
    for (size_t i = 0; i < en.size(); ++i)
        for (size_t j = i + 1; j < en.size(); ++j) EXPECT_NE(en[i].mId, en[j].mId);
}

} // namespace

TEST(BannerImages, TheBannerAndTheIconFillTheBannerFilesImagesInOpaqueTiles) {
    const std::vector<uint8_t> banner = kltools::WriteBannerImage();
    const std::vector<uint8_t> icon = kltools::WriteIconImage();
    // The sizes are the runtime's own, and the disc part refuses to build when they differ: 192 x
    // 64 x 2 = 24576 bytes and 48 x 48 x 2 = 4608.
    EXPECT_EQ(banner.size(), TovimcIface::REVSaveBanner::kBannerBytes);
    EXPECT_EQ(icon.size(), TovimcIface::REVSaveBanner::kIconBytes);
    // The high byte of each pixel comes first, so the opaque bit is 0x80 of the even bytes.
    for (size_t i = 0; i < banner.size(); i += 2) ASSERT_TRUE(banner[i] & 0x80) << i;
    // The first tile holds the top-left 4 x 4 pixels: the fifth pixel is (0, 1).
    const std::vector<uint8_t> tiles = kltools::TileImage(8, 4, [](unsigned x, unsigned y) { return uint16_t(y * 8 + x); });
    // Each index picks a pixel's low byte. Pixel 4 is (0, 1) with value 8, and pixel 16 opens the
    // second tile at (4, 0) with value 4; plain row order would give 4 and 16 instead.
    EXPECT_EQ(tiles[2 * 4 + 1], 8);
    EXPECT_EQ(tiles[2 * 16 + 1], 4);
}
