// The Home-button menu's label file: the writer's file reads back in every
// language (an unknown one in English), quoted fields and carriage returns
// included; each kind of damage is refused naming the file, the offset and
// the fault; no cut short of the last row reads. The layout file likewise:
// the writer's rectangles read back, and each kind of damage is refused.
// The sound file's tones read back as the writer made them, and a file not
// laid out exactly so is refused where it goes wrong.
#include "platform/hbm/hbm_text.h"

#include "tools/homemenu/home_menu_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the reader on text and hands back its verdict and message, for the label tests below.
bool ReadLabels(const std::string& text, Hbm::Messages& m, std::string& fault) {
    // At the very end of its own buffer, so that a read past it trips the sanitizer.
    std::vector<char> store(text.begin(), text.end());
    // Starts empty because a successful read leaves it alone; fault then comes back empty as well.
    char buffer[160] = "";
    const bool ok = Hbm::ReadMessages(store.data(), store.size(), "HOMEMENU\\home.csv", &m, buffer, sizeof buffer);
    fault = buffer;
    return ok;
}

// Writes one set of labels and reads it in three forms: as written, with carriage returns, and
// with blank lines at the end. Each must give the same labels.
TEST(HbmTextTest, TheWritersLabelsReadBackInEveryLanguage) {
    kltools::HomeMenuLabels labels = kltools::SampleHomeMenuLabels();
    // Index 5 is the NED column, which console language 6 reads; the later check on language 6
    // depends on this label.
    labels.mText[Hbm::kMessageReset][5] = "Reset, \"hard\""; // a comma and quotes: quoted, quotes doubled
    std::string text = kltools::WriteHomeMessages(labels);
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& file : {text, crlf, text + "\n\n"}) {
        Hbm::Messages m;
        std::string fault;
        ASSERT_TRUE(ReadLabels(file, m, fault)) << fault;
        // Console languages count from 1 and the writer's columns from 0, hence language - 1.
        for (int language = 1; language <= 6; ++language)
            for (int id = 0; id < Hbm::kMessageCount; ++id)
                EXPECT_EQ(m.Get(Hbm::MessageId(id), language), labels.mText[id][language - 1]) << language << " " << id;
        // The two escaped bytes are one character, so this shows that a multi-byte label comes
        // through whole.
        EXPECT_STREQ(m.Get(Hbm::kMessageQuit, 2), "Zum Systemmen\xC3\xBC");
        EXPECT_STREQ(m.Get(Hbm::kMessageReset, 6), "Reset, \"hard\"");
        // 0 and 7 lie just outside the range 1 to 6, and the other two far outside on either side;
        // all fall back to the first column.
        for (int other : {0, 7, -1, 40}) EXPECT_STREQ(m.Get(Hbm::kMessageResume, other), "Resume") << other;
    }
}

// Each case is a file with one thing wrong and the exact message it must give. The wording and
// offsets in hbm_text.cpp are therefore fixed by this table and must change together with it.
TEST(HbmTextTest, EachKindOfDamageIsRefusedNamingTheFileTheOffsetAndTheFault) {
    const std::string header = "key,ENG,GER,FRA,SPA,ITA,NED\n"; // 28 bytes
    // These rows are 18, 19 and 17 bytes, 54 in all, so a row added after them starts at 28 + 54 =
    // 82, or 0x52. Changing a byte here moves most offsets below.
    const std::string rows = "title,a,b,c,d,e,f\nresume,a,b,c,d,e,f\nquit,a,b,c,d,e,f\n";
    const std::string reset = "reset,a,b,c,d,e,f\n"; // after header + rows: at 0x52
    // The offset depends on the fault: the row's start for a wrong count, the field's start for a
    // bad or overlong label, the byte itself for a bad character, the file's size for a missing
    // row. In "reset,a,b,,d,e,f" the row is at 0x52, a at 0x58, b at 0x5A and the empty label at
    // 0x5C.
    const struct {
        const char* mWhat;
        std::string mText;
        const char* mFault;
    } cases[] = {
        {"empty", "", "@0x0: empty file"},
        {"too big", std::string(20000, 'a'), "@0x0: file of 20000 bytes exceeds 16384"},
        {"no key column", "name,ENG\n", "@0x0: header starts with \"name\", not \"key\""},
        {"too few columns", "key,ENG,GER\n", "@0x0: header has 3 columns, not 7"},
        {"too many columns", "key,ENG,GER,FRA,SPA,ITA,NED,JPN\n", "@0x1C: row has more than 7 fields"},
        {"columns out of order", "key,ENG,FRA,GER,SPA,ITA,NED\n", "@0x8: column 3 is \"FRA\", not \"GER\""},
        {"an unknown label", header + "exit,a,b,c,d,e,f\n", "@0x1C: unknown label \"exit\""},
        {"a second row", header + rows + "quit,a,b,c,d,e,f\n", "@0x52: second row for \"quit\""},
        {"a short row", header + rows + "reset,a,b,c\n", "@0x52: row \"reset\" has 4 fields, the header 7"},
        {"an empty label", header + rows + "reset,a,b,,d,e,f\n", "@0x5C: label \"reset\" is empty in FRA"},
        {"a missing row", header + rows, "@0x52: no row for \"reset\""},
        {"an open quote", header + rows + "reset,a,b,c,d,e,\"f\n", "@0x62: quoted field has no closing quote"},
        {"text after a quote", header + rows + "reset,\"a\"b,b,c,d,e,f\n", "@0x5B: text after a closing quote"},
        {"a stray quote", header + rows + "reset,a\"b,b,c,d,e,f\n", "@0x59: quote inside an unquoted field"},
        {"a control byte", header + rows + "reset,a\tb,b,c,d,e,f\n", "@0x59: control byte 0x09 in a field"},
        {"a lone carriage return", header + rows + "reset,a,b,c,d,e,f\rx", "@0x63: carriage return without a line feed"},
        {"a cut character", header + rows + "reset,\xC3,b,c,d,e,f\n", "@0x58: byte 0xC3 does not start a UTF-8 character"},
        {"an overlong form", header + rows + "reset,\xC0\xAF,b,c,d,e,f\n",
         "@0x58: byte 0xC0 does not start a UTF-8 character"},
        {"a surrogate", header + rows + "reset,\xED\xA0\x80,b,c,d,e,f\n",
         "@0x58: byte 0xED does not start a UTF-8 character"},
        {"a label too long", header + rows + "reset," + std::string(64, 'x') + ",b,c,d,e,f\n",
         "@0x58: field longer than 63 bytes"},
        {"doubled quotes too long", header + rows + "reset,\"" + std::string(62, 'x') + "\"\"\"\",b,c,d,e,f\n",
         "@0x58: field longer than 63 bytes"},
    };
    for (const auto& c : cases) {
        Hbm::Messages m;
        std::string fault;
        EXPECT_FALSE(ReadLabels(c.mText, m, fault)) << c.mWhat;
        EXPECT_EQ(fault, std::string("HOMEMENU\\home.csv ") + c.mFault) << c.mWhat;
        // Many of these files have a good title row that was copied before the fault was met, so
        // this holds only because ReadMessages clears its output on refusal.
        EXPECT_STREQ(m.Get(Hbm::kMessageTitle, 1), "") << c.mWhat << ": nothing of a refused file is kept";
    }
    Hbm::Messages m;
    std::string fault;
    // Without this, a mistake in header or rows could be what gets a case refused.
    EXPECT_TRUE(ReadLabels(header + rows + reset, m, fault)) << "the cases' own base reads: " << fault;
    // Exactly 63 bytes is the longest label that reads, the other side of the 64-byte case above.
    EXPECT_TRUE(ReadLabels(header + rows + "reset,a,b,c,d,e," + std::string(63, 'x') + "\n", m, fault)) << fault;
}

TEST(HbmTextTest, NoCutShortOfTheLastRowsLastLabelReads) {
    const std::string text = kltools::WriteHomeMessages(kltools::SampleHomeMenuLabels());
    // A cut inside the last label leaves a shorter label, which reads.
    const size_t lastLabel = text.rfind(',') + 1;
    // The bound is included: that cut keeps the last comma, so the row has all seven fields but an
    // empty last one, which is refused. Cut 0 is the empty file.
    for (size_t cut = 0; cut <= lastLabel; ++cut) {
        Hbm::Messages m;
        std::string fault;
        EXPECT_FALSE(ReadLabels(text.substr(0, cut), m, fault)) << cut;
        // Which fault is met varies with the cut, so only the start of the message, the name and
        // the offset's prefix, is compared.
        EXPECT_EQ(fault.rfind("HOMEMENU\\home.csv @0x", 0), 0u) << cut << ": " << fault;
    }
}

// The layout counterpart of ReadLabels, with the same empty message after a successful read.
bool ReadLayoutText(const std::string& text, Hbm::Layout& l, std::string& fault) {
    std::vector<char> store(text.begin(), text.end()); // at its buffer's end, as above
    char buffer[160] = "";
    const bool ok = Hbm::ReadLayout(store.data(), store.size(), "HOMEMENU\\homeBtn_ENG.arc", &l, buffer, sizeof buffer);
    fault = buffer;
    return ok;
}

TEST(HbmLayoutTest, TheWritersRectanglesReadBackAndEachDamageIsRefusedNamingTheFileAndOffset) {
    const std::string good = kltools::WriteHomeMenuLayout();
    // Shared by the cases below and filled by the good file first, so the check after each refusal
    // also shows that older contents are cleared.
    Hbm::Layout l;
    std::string fault;
    ASSERT_TRUE(ReadLayoutText(good, l, fault)) << fault;
    EXPECT_EQ(std::vector<int>(l.mRect[Hbm::kLayoutQuit], l.mRect[Hbm::kLayoutQuit] + 4), (std::vector<int>{152, 220, 304, 65}));
    const std::string header = "item,x,y,width,height\n";
    const std::string rows = "title,32,24,544,40\nresume,152,122,304,65\nquit,152,220,304,65\nreset,152,318,304,65\n"
                             "lockout,544,392,32,32\n";
    // The offsets in the table are counted from exactly this text. If the writer's layout changes,
    // the test stops here and header, rows and the offsets need changing together.
    ASSERT_EQ(good, header + rows) << "the cases below are edits of this file";
    // The header is 22 bytes, so the first row is at 0x16. In the title row x starts 6 bytes in, y
    // 9 and width 12, giving 0x1F for a bad y and 0x22 for a bad width. All five rows take 104
    // bytes, so a row after them is at 126, or 0x7E.
    const struct {
        const char* mWhat;
        std::string mText;
        const char* mFault;
    } cases[] = {
        {"empty", "", "@0x0: empty file"},
        {"a column renamed", "item,x,y,wide,height\n" + rows, "@0x9: column 4 is \"wide\", not \"width\""},
        {"a column short", "item,x,y,width\n" + rows, "@0x0: header has 4 columns, not 5"},
        {"an unknown item", header + "banner,1,1,1,1\n" + rows, "@0x16: unknown item \"banner\""},
        {"an item twice", header + rows + "quit,1,1,1,1\n", "@0x7E: second row for \"quit\""},
        {"a row short", header + "title,32,24,544\n", "@0x16: row \"title\" has 4 fields, the header 5"},
        {"a number that is not one", header + "title,32,-4,544,40\n", "@0x1F: y of \"title\" is \"-4\", not a whole number"},
        {"five digits", header + "title,32,24,54400,40\n", "@0x22: width of \"title\" is \"54400\", not a whole number"},
        {"off the screen", header + "title,32,24,600,40\n", "@0x16: \"title\" (32, 24, 600 x 40) is not on the 608 x 456 screen"},
        {"no height", header + "title,32,24,544,0\n", "@0x16: \"title\" (32, 24, 544 x 0) is not on the 608 x 456 screen"},
        {"an item missing", header + "title,32,24,544,40\n", "@0x29: no row for \"resume\""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ReadLayoutText(c.mText, l, fault)) << c.mWhat;
        EXPECT_EQ(fault, std::string("HOMEMENU\\homeBtn_ENG.arc ") + c.mFault) << c.mWhat;
        // The title's width, 544 in the good file. An accepted rectangle is at least 1 wide, so 0
        // can only mean a cleared layout.
        EXPECT_EQ(l.mRect[0][2], 0) << c.mWhat << ": nothing of a refused file is kept";
    }
    // A cut inside the last number leaves a smaller one, which reads.
    for (size_t cut = 0; cut <= good.rfind(','); ++cut)
        EXPECT_FALSE(ReadLayoutText(good.substr(0, cut), l, fault)) << "cut at " << cut;
}

TEST(HbmTonesTest, TheWritersTonesReadBackAndEachDamageIsRefusedNamingTheFileAndOffset) {
    // Five pitches, one more than the reader's table, so this also covers a file with a tone to
    // spare.
    const std::vector<uint8_t> good = kltools::WriteHomeMenuSounds({523, 659, 784, 1047, 2000});
    const char* const kName = "HOMEMENU\\HomeButtonSe.brsar";
    char fault[160] = {};
    Hbm::Tones tones;
    ASSERT_TRUE(Hbm::ReadTones(good.data(), good.size(), kName, &tones, fault, sizeof fault)) << fault;
    // Each tone is its pitch: a rising zero crossing every 1/pitch s over its 50 ms.
    const int pitches[Hbm::kToneCount] = {523, 659, 784, 1047};
    for (int t = 0; t < Hbm::kToneCount; ++t) {
        int rises = 0;
        // Counts the steps from below zero to zero or above, one for each full wave. It starts at
        // 1 as it looks back one sample.
        for (int i = 1; i < Hbm::kToneSamples; ++i) rises += tones.mSample[t][i - 1] < 0 && tones.mSample[t][i] >= 0;
        // 50 ms is a twentieth of a second, so 523 Hz gives about 26 rises and 1047 Hz about 52.
        // The tolerance of 1 covers the part waves at a tone's ends.
        EXPECT_NEAR(rises, pitches[t] / 20, 1) << "tone " << t;
        // Byte 46 is sample 1 of the first tone, after the 44-byte header and one 2-byte sample;
        // for tone 1 it is 46 + 3200 = 3246.
        EXPECT_EQ(tones.mSample[t][1], short(good[46 + 2 * t * Hbm::kToneSamples] | good[47 + 2 * t * Hbm::kToneSamples] << 8))
            << "little-endian samples, in turn";
    }
    // A copy of the good file with some bytes overwritten. Its length stays the same, so the size
    // fields still agree and only the field written to is wrong; the bytes must fit within the
    // file.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> d = good;
        std::copy(bytes.begin(), bytes.end(), d.begin() + long(at));
        return d;
    };
    // Whole tones with a correct header, so that only the count is at fault.
    const std::vector<uint8_t> three = kltools::WriteHomeMenuSounds({523, 659, 784});
    std::vector<uint8_t> ragged = good;
    ragged.resize(good.size() - 2);
    // Only the low byte of each size is changed, which works as long as it is at least 2. For five
    // tones the data size is 16000, or 0x3E80, and 0x80 becomes 0x7E. The 15998 bytes left are
    // then no multiple of 3200.
    ragged[4] -= 2, ragged[40] -= 2; // sizes that agree, of a tone cut short
    // Offsets are those of the header field at fault, in hexadecimal: 0x16 is byte 22, the channel
    // count. The last two cases have a header that agrees with itself and are reported at byte 40,
    // the data size.
    const struct {
        const char* mWhat;
        std::vector<uint8_t> mFile;
        const char* mFault;
    } cases[] = {
        {"empty", {}, "@0x0: shorter than its 44-byte header"},
        {"zero-filled", std::vector<uint8_t>(good.size(), 0), "@0x0: no RIFF tag"},
        {"cut to half", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),
         "@0x4: RIFF size is not the file's"},
        {"not WAVE", with(8, {'A', 'V', 'I', ' '}), "@0x8: no WAVE tag"},
        {"stereo", with(22, {2, 0}), "@0x16: not mono"},
        {"22050 Hz", with(24, {0x22, 0x56, 0, 0}), "@0x18: not 32000 Hz"},
        {"8 bits", with(34, {8, 0}), "@0x22: not 16 bits a sample"},
        {"a list chunk before the data", with(36, {'L', 'I', 'S', 'T'}), "@0x24: no \"data\" chunk"},
        {"data size past the file", with(40, {0xFF, 0xFF, 0, 0}), "@0x28: \"data\" size is not the rest of the file"},
        {"a tone cut short", ragged, "@0x28: \"data\" is not whole tones of 1600 samples"},
        {"three tones", three, "@0x28: fewer than 4 tones"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Hbm::ReadTones(c.mFile.data(), c.mFile.size(), kName, &tones, fault, sizeof fault)) << c.mWhat;
        EXPECT_EQ(std::string(fault), std::string(kName) + " " + c.mFault) << c.mWhat;
        // tones holds the good file's samples when the first case runs, so a zero here shows that
        // ReadTones clears its output before it judges the file.
        EXPECT_EQ(tones.mSample[1][1], 0) << c.mWhat << ": refused whole";
    }
}

} // namespace
