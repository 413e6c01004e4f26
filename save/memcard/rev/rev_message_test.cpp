// The back end's text messages built from a locale file: buttons from the
// packed options, values and unit words inserted, and the timer; then the
// sample disc's English file, which must resolve every text and button of
// the catalogue.
#include "save/memcard/locale_file.h"
#include "save/memcard/rev/rev_message.h"
#include "save/memcard/rev/trc_script.h"
#include "save/memcard/tovimc_utils.h"
#include "tools/memcard/locale_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Tovimc;

namespace {

// The texts a fixture loads, through the same callback the card-task scripts read.
using TovimcTest::Lookup;
using TovimcTest::sLocale;
// Lets a failed lookup show as (null) in the test output, distinct from an empty string, instead
// of building a string from a null pointer.
std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : u"(null)"; }

// Feeds the library's text lookup from a locale file built in memory. sLocale is set before the
// callback is installed and cleared only after it is removed, so the callback is not in place
// without a locale behind it.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        mFile = kltools::WriteLocaleFile({kltools::EnglishMemcardTexts()}, true);
        mLocale = std::make_unique<Uq::Core::Locale>(mFile.data(), u32(mFile.size()), "LOCALE_ENGLISH.loc", 0);
        sLocale = mLocale.get();
        Locale::SetLocaleGetStrCallback(&Lookup);
    }
    void TearDown() override {
        Locale::SetLocaleGetStrCallback(nullptr);
        sLocale = nullptr;
    }
    std::vector<uint8_t> mFile;
    std::unique_ptr<Uq::Core::Locale> mLocale;
};

TEST_F(Messages, OptionsGiveTheButtonsLowestByteFirst) {
    REVMessage m;
    LC_msg(m, TextId::kIoError, 0x322C);
    EXPECT_EQ(m.mId, kMsgGuidelines);
    EXPECT_EQ(m.mTextId, 49u);
    EXPECT_EQ(Text(m.mText), u"The system memory could not be read or written.");
    ASSERT_EQ(m.mOptionCount, 2u);
    EXPECT_EQ(m.mOptionIds[0], 44u);
    EXPECT_EQ(m.mOptionIds[1], 50u);
    EXPECT_EQ(Text(m.mOptions[0]), u"Try again");
    EXPECT_EQ(Text(m.mOptions[1]), u"Back");
    // The same record is used again to show that the two earlier buttons are gone: the label
    // pointer itself has to be null, not just the count zero.
    LC_msg(m, TextId::kSaving, 0);
    EXPECT_EQ(m.mOptionCount, 0u);
    EXPECT_EQ(m.mOptions[0], nullptr);
}

TEST_F(Messages, ValuesAndTheUnitWordGoIntoTheText) {
    REVMessage m;
    LC_msg(m, TextId::kConsoleLacksBlocks, 0x2A32, u"Kerbline", 3, TextId::kBlocksWord);
    EXPECT_EQ(Text(m.mText), u"The system memory is full: Kerbline needs 3 more blocks.");
    EXPECT_EQ(m.mOptionIds[0], 50u);
    EXPECT_EQ(m.mOptionIds[1], 42u);
    // The caller picks the unit word, so a count of 1 needs kBlockWord passed with it to read as
    // one block.
    LC_msg(m, TextId::kSaveLacksTitleBlocks, 0x32, u"the career", u"C01", 1u, TextId::kBlockWord);
    EXPECT_EQ(Text(m.mText), u"There is no room to save the career C01: 1 block must be freed first.");
    LC_msg(m, TextId::kSaveExists, 0x2829, u"Kerbline", u"a", u"career");
    EXPECT_EQ(Text(m.mText), u"Kerbline has a career saved already. Replace it?");
}

// Without any Set the timer counts as expired, even with a default in place. Add(3000) reaches the
// duration without passing it, and the next millisecond does; the IsExpired call that notices this
// also stops the timer.
TEST(MessageTimer, SetZeroRunsTheDefaultAndExpiresOnlyPastIt) {
    MessageTimer t;
    t.mDefault = 3;
    EXPECT_TRUE(t.IsExpired()) << "a timer never set";
    t.Set(0);
    EXPECT_EQ(t.mDuration, 3000u);
    t.Add(3000);
    EXPECT_FALSE(t.IsExpired());
    t.Add(1);
    EXPECT_TRUE(t.IsExpired());
    EXPECT_FALSE(t.IsRunning());
    t.Set(2);
    EXPECT_EQ(t.mDuration, 2000u);
}

TEST(SampleDisc, TheEnglishFileResolvesEveryTextAndButtonOfTheCatalogue) {
    std::ifstream in(std::string(KL_SAMPLE_DISC_DIR) + "/MEMCARD/LOCALE_ENGLISH.loc", std::ios::binary);
    ASSERT_TRUE(in) << "the sample disc has no MEMCARD/LOCALE_ENGLISH.loc";
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // Rounded up so that an odd byte count still fits: 5 bytes need 3 words. The locale is given
    // the true byte count.
    std::vector<u16> words((bytes.size() + 1) / 2);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    Uq::Core::Locale locale(words.data(), u32(bytes.size()), "MEMCARD/LOCALE_ENGLISH.loc", 0);
    ASSERT_TRUE(locale.IsValid()) << locale.GetError();
    // A null string and an empty one both count as unresolved.
    for (int id : TextId::kTexts) {
        const char16_t* s = locale.GetString(id);
        EXPECT_TRUE(s && *s) << id;
    }
    for (int id : TextId::kButtons) {
        const char16_t* s = locale.GetString(id);
        EXPECT_TRUE(s && *s) << id;
    }
}

} // namespace
