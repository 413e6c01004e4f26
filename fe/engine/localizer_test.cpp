// String tables from the language writer: lookups, slots, damaged chunks, the
// character table; then the formatter and the language samples.
#include "fe/engine/localizer.h"
#include "tools/loc/loc_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Uq::Localizer::LocalizerManager;
using Uq::Localizer::LocArg;

namespace {

// Loaded data sits low (string addresses are 32-bit), so files are copied
// into static storage, one region per file.
alignas(16) uint8_t gDisc[8][8192];

// Points into a region of gDisc and owns nothing. A member stays null when the file has no chunk
// of that kind.
struct LoadedFile {
    bChunk* mHistogram = nullptr;
    bChunk* mStrings = nullptr;
};

// Copies a file into its region and walks the chunks one after another to the file's end. Chunks
// are used in place, so placing a new file in a region also changes what an earlier LoadedFile of
// that region points at.
LoadedFile Place(int region, const std::vector<uint8_t>& file) {
    EXPECT_LE(file.size(), sizeof(gDisc[region]));
    std::memcpy(gDisc[region], file.data(), file.size());
    LoadedFile f;
    for (bChunk* c = reinterpret_cast<bChunk*>(gDisc[region]);
         reinterpret_cast<uint8_t*>(c) < gDisc[region] + file.size(); c = c->GetNext()) {
        if (c->GetID() == LocFormat::kHistogramChunkId) f.mHistogram = c;
        if (c->GetID() == LocFormat::kStringChunkId) f.mStrings = c;
    }
    return f;
}

// Builds a language file from source text and places it without loading it, for tests that damage
// the chunk first or expect a refusal.
LoadedFile Write(int region, const std::string& source, const char* category) {
    std::vector<kltools::LocText> texts;
    std::string error;
    EXPECT_TRUE(kltools::ParseLocSource(source, texts, error)) << error;
    std::vector<uint8_t> file;
    EXPECT_TRUE(kltools::WriteLanguageFile(texts, category, file, error)) << error;
    return Place(region, file);
}

// Loads the string chunk and leaves the character table alone, so tests using it compare packed
// bytes.
LoadedFile LoadStrings(int region, const std::string& source, const char* category) {
    LoadedFile f = Write(region, source, category);
    EXPECT_TRUE(LocalizerManager::LoadLanguage(f.mStrings)) << LocalizerManager::LastError();
    return f;
}

class LocalizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager's state is static and outlives a test, so it is cleared here. The order
        // matters: the tables must be empty and the hashes set before SetCurrentLanguage reads the
        // samples, which then fall back to the built-in formats.
        LocalizerManager::Initialize(5);
        LocalizerManager::sDefaultStringHash = 0;
        LocalizerManager::sNumberHash = LocFormat::StringHash("ID_COMMON_NUMBER");
        LocalizerManager::sCurrencyHash = LocFormat::StringHash("ID_COMMON_CURRENCY");
        LocalizerManager::sDateHash = LocFormat::StringHash("ID_COMMON_DATE_FORMAT");
        LocalizerManager::sTimeHash = LocFormat::StringHash("ID_COMMON_TIME_FORMAT");
        LocalizerManager::SetCurrentLanguage(0);
    }
};

// Building a std::string from null is undefined; this way a missing string shows up as a readable
// mismatch.
std::string Str(const char* s) { return s ? s : "(null)"; }

TEST_F(LocalizerTest, TablesOfOneTwoAndThreeEntriesFindEachAndMissBetween) {
    // The labels are hashes written in hexadecimal: 0x64, 0xC8 and 0x12C are 100, 200 and 300, the
    // values looked up below. The misses fall below, between and above them, and 0 and 0xFFFFFFFF
    // try both ends of the range.
    const char* sources[] = {"0x00000064 = a\n", "0x00000064 = a\n0x000000C8 = b\n",
                             "0x00000064 = a\n0x000000C8 = b\n0x0000012C = c\n"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        LocalizerManager::Initialize(5);
        LoadStrings(0, sources[n - 1], "GLOBAL");
        for (int i = 0; i < n; ++i) EXPECT_EQ(Str(LocalizerManager::SearchForString(100u * (i + 1))), std::string(1, char('a' + i)));
        for (uint32_t miss : {0u, 50u, 150u, 250u, 350u, 0xFFFFFFFFu}) EXPECT_EQ(LocalizerManager::SearchForString(miss), nullptr);
    }
}

TEST_F(LocalizerTest, LowerSlotWinsAndUnloadingByNameFreesTheSlot) {
    LoadedFile a = LoadStrings(0, "ID_X = first\n", "GLOBAL");
    LoadStrings(1, "ID_X = second\nID_Y = y\n", "FRONTEND");
    EXPECT_EQ(Str(LocalizerManager::GetPackedString(LocFormat::StringHash("ID_X"), false)), "first");
    EXPECT_TRUE(LocalizerManager::UnloadLanguage(a.mStrings));
    EXPECT_EQ(LocalizerManager::GetCategoryCount(), 1);
    EXPECT_EQ(Str(LocalizerManager::GetPackedString(LocFormat::StringHash("ID_X"), false)), "second");
    // The freed slot 0 takes the next table, and slots, not loading order, decide.
    LoadStrings(2, "ID_X = third\n", "INGAME");
    EXPECT_EQ(Str(LocalizerManager::GetPackedString(LocFormat::StringHash("ID_X"), false)), "third");
    // The unloaded bytes can be loaded again.
    EXPECT_TRUE(LocalizerManager::LoadLanguage(a.mStrings)) << LocalizerManager::LastError();
    // Slots 0 and 1 are taken, so the reloaded table sits behind both and "third" still wins
    // although "first" was loaded last.
    EXPECT_EQ(Str(LocalizerManager::GetPackedString(LocFormat::StringHash("ID_X"), false)), "third");
    EXPECT_EQ(Str(LocalizerManager::GetPackedString(LocFormat::StringHash("ID_Y"), false)), "y");
}

TEST_F(LocalizerTest, SixthTableHasNoSlotAndMissingStringsUseTheDefault) {
    // Initialize(5) allows five tables. Each goes into its own region, because all of them stay
    // loaded together.
    for (int i = 0; i < 5; ++i) LoadStrings(i, "DEBUG_UNLOCALIZED = ??\n", ("PART" + std::to_string(i)).c_str());
    LoadedFile sixth = Write(5, "ID_Z = z\n", "PART5");
    EXPECT_FALSE(LocalizerManager::LoadLanguage(sixth.mStrings));
    EXPECT_EQ(LocalizerManager::LastError(), "no free string-table slot");
    // The default hash is still 0, which no loaded string has, so asking for the default also
    // gives null.
    EXPECT_EQ(LocalizerManager::GetPackedString(LocFormat::StringHash("ID_Z"), true), nullptr);
    LocalizerManager::sDefaultStringHash = LocFormat::StringHash("DEBUG_UNLOCALIZED");
    EXPECT_EQ(Str(LocalizerManager::GetPackedString(LocFormat::StringHash("ID_Z"), true)), "??");
    EXPECT_EQ(LocalizerManager::GetPackedString(LocFormat::StringHash("ID_Z"), false), nullptr);
    char small[2] = {'x', 'x'};
    EXPECT_TRUE(LocalizerManager::GetPackedString(small, 2, LocFormat::StringHash("ID_Z"), true));
    EXPECT_EQ(std::string(small), "?");
}

TEST_F(LocalizerTest, DamagedStringTablesAreRefusedWhole) {
    // Each case breaks one value of a good table and expects a certain reason. The first words of
    // the data are the entry count, then the places of the entries and of the string data. The
    // count case also tries overflow: 0x40000000 entries of 8 bytes are 0x200000000 bytes, which
    // is 0 in 32 bits.
    struct Case {
        const char* name;
        void (*damage)(bChunk*);
        const char* fault;
    } cases[] = {
        {"short", [](bChunk* c) { c->mSize = 20; }, "string table shorter than its header"},
        {"count", [](bChunk* c) { reinterpret_cast<uint32_t*>(c->GetData())[0] = 0x40000000; },
         "string table's entries run past its end"},
        {"entries", [](bChunk* c) { reinterpret_cast<uint32_t*>(c->GetData())[1] = 0xFFFFFFF0; },
         "string table's entries run past its end"},
        {"strings", [](bChunk* c) { reinterpret_cast<uint32_t*>(c->GetData())[2] = c->mSize; },
         "string table's string data lies past its end"},
        {"overlap", [](bChunk* c) { reinterpret_cast<uint32_t*>(c->GetData())[2] = 30; },
         "string table's entries overlap its header or strings"},
        {"offset", [](bChunk* c) { reinterpret_cast<uint32_t*>(c->GetData())[8] = 0x1000; },
         "string entry's offset lies past the string data"},
        {"unsorted", [](bChunk* c) { reinterpret_cast<uint32_t*>(c->GetData())[9] = 0; },
         "string entries are not sorted by hash"},
        {"unterminated", [](bChunk* c) { c->GetData()[c->mSize - 1] = 'x'; }, "string table's last string is not terminated"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LocalizerManager::Initialize(5);
        // Written afresh for each case, since the damage is done in the placed bytes.
        LoadedFile f = Write(0, "0x00000010 = a\n0x00000020 = b\n", "GLOBAL");
        k.damage(f.mStrings);
        EXPECT_FALSE(LocalizerManager::LoadLanguage(f.mStrings));
        EXPECT_EQ(LocalizerManager::LastError(), k.fault);
        EXPECT_EQ(LocalizerManager::GetCategoryCount(), 0);
    }
}

TEST_F(LocalizerTest, UnpackingThroughTheCharacterTable) {
    // 0x80 is e-acute, 0x81 stands for itself, 0x82 leads page 2 (index 256 up).
    alignas(4) static uint8_t chunk[8 + 4 + 2 * 258];
    auto* c = reinterpret_cast<bChunk*>(chunk);
    c->mID = LocFormat::kHistogramChunkId;
    c->mSize = sizeof(chunk) - 8;
    const uint32_t count = 258;
    std::memcpy(c->GetData(), &count, 4);
    auto* table = reinterpret_cast<uint16_t*>(c->GetData() + 4);
    table[0x80] = 0xE9;
    // A small value here marks a lead byte and gives its page. Page 2 starts at 2 * 128 = 256 and
    // the trail byte adds its value less 0x80, so 0x82 0x81 reads entry 257, which is 0x417.
    table[0x82] = 2;
    table[256] = 0x416;
    table[257] = 0x417;
    ASSERT_TRUE(LocalizerManager::LoadHistogram(c));
    // The lead byte before 'A' is a literal of its own because A is a hex digit and would join the
    // escape. A failed code gives one '_': 'A' is below 0x80 and is then read as itself, while
    // 0xFF would need entry 256 + 127 = 383 of 258.
    struct Case {
        const char* packed;
        std::u16string wide;
        bool ok;
    } cases[] = {
        {"a\x80", u"a\u00E9", true},
        {"\x81", u"\u0081", true},
        {"\x82\x80\x82\x81", u"\u0416\u0417", true},
        {"\x82" "A", u"_A", false},     // not a trail byte
        {"\x82\xFF", u"_", false},      // past the table's end
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.packed);
        char16_t out[16];
        EXPECT_EQ(LocalizerManager::PackedToUCS2(out, 16, k.packed), k.ok);
        EXPECT_EQ(std::u16string(out), k.wide);
    }
    char16_t three[3];
    EXPECT_TRUE(LocalizerManager::PackedToUCS2(three, 3, "abcdef"));
    EXPECT_EQ(std::u16string(three), u"ab");
    // Packing back: one byte, two bytes, and a character the table lacks.
    char packed[16];
    EXPECT_TRUE(LocalizerManager::UCS2ToPacked(packed, 16, u"\u00E9\u0417"));
    EXPECT_EQ(std::string(packed), "\x80\x82\x81");
    // The unknown character is left out and the rest is still packed, but the call reports it.
    EXPECT_FALSE(LocalizerManager::UCS2ToPacked(packed, 16, u"x\u4E00y"));
    EXPECT_EQ(std::string(packed), "xy");
    EXPECT_TRUE(LocalizerManager::UnloadHistogram(c));
    // Without a table the size is respected too, and bytes widen as signed.
    EXPECT_TRUE(LocalizerManager::PackedToUCS2(three, 3, "\x80zz"));
    EXPECT_EQ(std::u16string(three), u"\uFF80z");
}

TEST_F(LocalizerTest, EverySourceTextSurvivesPackAndUnpack) {
    // More distinct characters than single bytes hold, so two-byte codes are used.
    std::string source = "ID_PLAIN = Plain text\nID_ACCENTS = Éléphant à Köln, Straße\n";
    std::u16string wide;
    // These 200 characters end at 0x4D7, below 0x800, so two UTF-8 bytes hold each: 0x410 becomes
    // 0xD0 0x90.
    for (char16_t ch = 0x410; ch < 0x410 + 200; ++ch) wide.push_back(ch);
    std::string utf8;
    for (char16_t ch : wide) {
        utf8.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
    source += "ID_MANY = " + utf8 + "\n0xBE88E9C6 = true\nID_EMPTY =\n"; // nothing after the sign: an empty text
    std::vector<kltools::LocText> texts;
    std::string error;
    ASSERT_TRUE(kltools::ParseLocSource(source, texts, error)) << error;
    std::vector<uint8_t> file;
    ASSERT_TRUE(kltools::WriteLanguageFile(texts, "GLOBAL", file, error)) << error;
    LoadedFile f = Place(0, file);
    ASSERT_TRUE(LocalizerManager::LoadHistogram(f.mHistogram));
    ASSERT_TRUE(LocalizerManager::LoadLanguage(f.mStrings));
    // Checks both directions for each text: unpacking gives the source characters, and packing
    // those again gives the stored bytes, so the writer and UCS2ToPacked must choose the same code
    // for a character.
    for (const kltools::LocText& t : texts) {
        const char* packed = LocalizerManager::SearchForString(t.mHash);
        ASSERT_NE(packed, nullptr);
        char16_t out[512];
        EXPECT_TRUE(LocalizerManager::PackedToUCS2(out, 512, packed));
        EXPECT_EQ(std::u16string(out), t.mText);
        char again[1024];
        EXPECT_TRUE(LocalizerManager::UCS2ToPacked(again, sizeof(again), out));
        EXPECT_STREQ(again, packed);
    }
    EXPECT_FALSE(kltools::ParseLocSource("NO EQUALS SIGN\n", texts, error));
    EXPECT_EQ(error, "line 1: no \" = \" between label and text");
}

TEST_F(LocalizerTest, FormatStrings) {
    // The case with {0:h} and {1:~} finds its text here. The table has no samples, so the formats
    // stay at the built-in ones.
    LoadStrings(0, "ID_HELLO = Hello\n", "GLOBAL");
    // Some results to trace: 2.25 with one decimal leaves half a step and rounds up to 2.3, 9.5
    // with none carries into a new digit, and the eleven {0:s} print ten letters because the last
    // is over the limit.
    struct Case {
        const char* format;
        std::vector<LocArg> args;
        const char* expected;
    } cases[] = {
        {"Numbers: {0:d} {1:d}", {LocArg::Int(1234567), LocArg::Int(5)}, "Numbers: 1,234,567 5"},
        {"{0:d}", {LocArg::Int(0)}, "0"},
        {"Cash: {0:$}", {LocArg::Decimal(1500.0)}, "Cash: $1,500.00"},
        {"{0:f.1}", {LocArg::Decimal(2.25)}, "2.3"},
        {"{0:f}", {LocArg::Decimal(0.5)}, "0.500"},
        {"{0:f.0}", {LocArg::Decimal(9.5)}, "10"},
        {"{0:f.2}", {LocArg::Decimal(9999.999)}, "10,000.00"},
        {"{1:s} then {0:s}", {LocArg::Text("a"), LocArg::Text("b")}, "b then a"},
        {"{0:s}-{0:s}", {LocArg::Text("twice")}, "twice-twice"},
        {"{{0:d}} {0:d}", {LocArg::Int(3)}, "{{0:d}} 3"},
        {"{0:h}, {1:~}!", {LocArg::Int(int(LocFormat::StringHash("ID_HELLO"))), LocArg::Text("ID_HELLO")}, "Hello, Hello!"},
        // Types come from the argument list: a mismatch or a missing argument prints nothing.
        {"[{0:d}][{1:s}]", {LocArg::Text("x")}, "[][]"},
        {"{0:x}", {LocArg::Int(1)}, ""},
        {"{:d}{0d}", {LocArg::Int(1)}, ""},
        {"open {0:d", {LocArg::Int(1)}, "open {0:d"},
        {"{0:s}{0:s}{0:s}{0:s}{0:s}{0:s}{0:s}{0:s}{0:s}{0:s}{0:s}", {LocArg::Text("a")}, "aaaaaaaaaa"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        char out[128];
        const int n = LocalizerManager::FormatStringExplicit(out, sizeof(out), k.format, k.args.data(), int(k.args.size()));
        EXPECT_EQ(std::string(out), k.expected);
        EXPECT_EQ(n, int(std::strlen(k.expected)));
    }
    char tiny[6];
    // The result is the length written, 5 characters in 6 bytes, not the length the full text
    // would need.
    EXPECT_EQ(LocalizerManager::FormatStringExplicit(tiny, 6, "Numbers: {0:d}", {LocArg::Int(1)}), 5);
    EXPECT_EQ(std::string(tiny), "Numbe");
}

TEST_F(LocalizerTest, LanguageSamplesSetTheFormats) {
    // Missing samples: the defaults.
    const Uq::Localizer::LanguageDetails& d = LocalizerManager::sDetails;
    EXPECT_EQ(d.mThousands, ',');
    EXPECT_EQ(d.mDecimal, '.');
    EXPECT_EQ(d.mGroup, 3);
    EXPECT_STREQ(d.mCurrencySymbol, "$");
    EXPECT_TRUE(d.mCurrencySymbolBefore);
    // True although the member starts as false: the built-in sample ends in .XX.
    EXPECT_TRUE(d.mCurrencyHasDecimals);
    char out[64];
    LocalizerManager::FormatDate(out, sizeof(out), 5, 3, 2008);
    EXPECT_STREQ(out, "05/03/2008");
    // hs is in hundredths. A time starts at its first unit that is not zero, without the padding
    // zero, so 7 seconds and 5 hundredths give 7.05. The sign replaces that zero, kTimeForceHours
    // keeps the hours and their padding, and 149 hours widen the two-digit field.
    struct TimeCase {
        int h, m, s, hs, flags;
        const char* expected;
    } times[] = {
        {1, 2, 3, 45, 0, "1:02:03.45"},
        {0, 0, 7, 5, 0, "7.05"},
        {0, 5, 3, 0, 0, "5:03.00"},
        {0, 0, 0, 5, 0, "0.05"},
        {0, 5, 3, 0, Uq::Localizer::kTimeMinus, "-5:03.00"},
        {0, 12, 3, 0, Uq::Localizer::kTimePlus | Uq::Localizer::kTimeKeepLast, "+12:03.00"},
        {0, 12, 3, 0, Uq::Localizer::kTimeNoFraction, "12:03"},
        {0, 0, 7, 5, Uq::Localizer::kTimeForceHours, "00:00:07.05"},
        {149, 7, 50, 91, 0, "149:07:50.91"},
    };
    for (const TimeCase& t : times) {
        LocalizerManager::FormatTime(out, sizeof(out), t.h, t.m, t.s, t.hs, t.flags);
        EXPECT_STREQ(out, t.expected) << t.h << ":" << t.m << ":" << t.s << "." << t.hs << " flags " << t.flags;
    }

    // A French-style table: samples read as the table is loaded.
    LoadedFile f = LoadStrings(0,
                               "ID_COMMON_NUMBER = XXX XXX,XX\n"
                               "ID_COMMON_CURRENCY = XXX.XXX,XX\u00A0EUR\n"
                               "ID_COMMON_DATE_FORMAT = yyyy-mm-dd\n"
                               "ID_COMMON_TIME_FORMAT = hh:mm:ss,f\n",
                               "GLOBAL");
    (void)f;
    // Loading the table was enough to change the formats; no language call came in between.
    EXPECT_EQ(d.mThousands, ' ');
    EXPECT_EQ(d.mGroup, 3);
    EXPECT_EQ(d.mDecimal, ',');
    LocalizerManager::FormatNumber(out, sizeof(out), 1234567);
    EXPECT_STREQ(out, "1 234 567");
    LocalizerManager::FormatDate(out, sizeof(out), 5, 3, 2008);
    EXPECT_STREQ(out, "2008-03-05");
    LocalizerManager::FormatCurrency(out, sizeof(out), 1500.0);
    // The symbol includes the no-break space in front of EUR. The literal is split because E would
    // be read as part of the hex escape.
    EXPECT_STREQ(out, "1.500,00\xA0" "EUR");
    LocalizerManager::FormatTime(out, sizeof(out), 0, 1, 2, 34, 0);
    // One f in the sample leaves one fraction digit: 34 hundredths shorten to 3, since the dropped
    // 4 does not round up. The hours are zero, so the minutes lead and lose their padding.
    EXPECT_STREQ(out, "1:02,3");
}

} // namespace

// Languages: the files each game-flow state loads, through a recording host.
#include "fe/engine/fe_engine.h"
#include "foundation/base/bprintf.h"
#include "sim/iface/build_region.h"
#include "fe/engine/localize.h"

namespace {
// Global because the host's callbacks capture nothing; a test sets mState and reads the calls here
// while the host is installed. Loads, unloads and memory card requests share one list, so a
// comparison checks their order too.
struct Recorder {
    int mState = 0;
    std::vector<std::string> mCalls;
    int mOption = -1;
} gRec;

Localize::LanguageHost RecordingHost() {
    Localize::LanguageHost h;
    h.mGameFlowState = [] { return gRec.mState; };
    h.mOSLanguage = [] { return int(Localize::kGerman); };
    h.mFileExists = [](const char*) { return true; };
    // The handle is a heap copy of the path, which the unload callback logs and then deletes. That
    // tells the test which file was released.
    h.mLoadFile = [](const char* path, bool, bool) -> void* {
        gRec.mCalls.push_back(std::string("load ") + path);
        return new std::string(path);
    };
    h.mUnloadFile = [](void* f) {
        gRec.mCalls.push_back("unload " + *static_cast<std::string*>(f));
        delete static_cast<std::string*>(f);
    };
    h.mSetOption = [](int id, int v) {
        if (id == Localize::kSpeedometerUnitsOption) gRec.mOption = v;
    };
    h.mLoadMemcardLanguage = [](int language) { gRec.mCalls.push_back("memcard " + std::to_string(language)); };
    return h;
}

class LanguagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder is cleared and the host installed before the reset, so whatever the reset
        // calls reaches the recorder; those calls are then dropped from the list.
        gRec = Recorder{};
        Localize::SetLanguageHost(RecordingHost());
        Localize::ResetForTests();
        gRec.mCalls.clear();
    }
    void TearDown() override {
        // Reset while the recording host is still in place and detach it afterwards, since handles
        // made by its load callback need its unload callback.
        Localize::ResetForTests();
        Localize::SetLanguageHost({});
    }
};

TEST_F(LanguagesTest, EachGameFlowStateLoadsItsParts) {
    // The state picks the second file: front end, race, or none for state 0. Japanese loads the
    // English file, yet 14 is still what the memory card call receives and both language getters
    // report Japanese.
    struct Case {
        int state, language;
        std::vector<std::string> calls;
    } cases[] = {
        {Localize::kGameFlowInFrontEnd, Localize::kFrench,
         {"load LANGUAGES\\FRENCH_GLOBAL.BIN", "load LANGUAGES\\FRENCH_FRONTEND.BIN", "memcard 1"}},
        {Localize::kGameFlowRacing, Localize::kGerman,
         {"load LANGUAGES\\GERMAN_GLOBAL.BIN", "load LANGUAGES\\GERMAN_INGAME.BIN", "memcard 2"}},
        {0, Localize::kJapanese, {"load LANGUAGES\\ENGLISH_GLOBAL.BIN", "memcard 14"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.language);
        Localize::ResetForTests();
        gRec.mCalls.clear();
        gRec.mState = k.state;
        Localize::SetCurrentLanguage(k.language);
        EXPECT_EQ(gRec.mCalls, k.calls);
        EXPECT_EQ(Localize::GetCurrentLanguage(), k.language);
        EXPECT_EQ(BuildRegion::CurrentLanguage(), k.language);
    }
}

TEST_F(LanguagesTest, SettingTheCurrentLanguageAgainDoesNothingAndAChangeSwapsTheFiles) {
    gRec.mState = Localize::kGameFlowInFrontEnd;
    // Compared as a difference, because earlier tests may already have raised the count.
    const int dirtied = cFEng::mInstance->GetDirtied();
    Localize::SetCurrentLanguage(Localize::kGerman);
    EXPECT_EQ(gRec.mOption, 1);
    EXPECT_EQ(cFEng::mInstance->GetDirtied(), dirtied + 1);
    EXPECT_EQ(g_locale.mDecimalPoint, ',');
    EXPECT_EQ(g_locale.mGroupSeparator, '.');
    gRec.mCalls.clear();
    Localize::SetCurrentLanguage(Localize::kGerman);
    EXPECT_TRUE(gRec.mCalls.empty());
    Localize::SetCurrentLanguage(Localize::kEnglish);
    // Both old files are released before the first new one is loaded.
    EXPECT_EQ(gRec.mCalls, (std::vector<std::string>{"unload LANGUAGES\\GERMAN_GLOBAL.BIN",
                                                     "unload LANGUAGES\\GERMAN_FRONTEND.BIN",
                                                     "load LANGUAGES\\ENGLISH_GLOBAL.BIN",
                                                     "load LANGUAGES\\ENGLISH_FRONTEND.BIN", "memcard 0"}));
    EXPECT_EQ(gRec.mOption, 0);
    EXPECT_EQ(g_locale.mDecimalPoint, '.');
    // Going to a race swaps the local part only.
    gRec.mCalls.clear();
    Localize::LoadLanguageResources(1, 0, 1, 0);
    // The global file stays loaded: neither an unload nor a load of it appears.
    EXPECT_EQ(gRec.mCalls, (std::vector<std::string>{"unload LANGUAGES\\ENGLISH_FRONTEND.BIN",
                                                     "load LANGUAGES\\ENGLISH_INGAME.BIN"}));
    EXPECT_STREQ(Localize::LoadedLocalFile(), "LANGUAGES\\ENGLISH_INGAME.BIN");
    // A number without a row is refused and changes nothing.
    gRec.mCalls.clear();
    Localize::SetCurrentLanguage(11);
    EXPECT_TRUE(gRec.mCalls.empty());
    EXPECT_EQ(Localize::GetCurrentLanguage(), Localize::kEnglish);
    EXPECT_STREQ(Localize::GetLanguageName(11), "UNKNOWN");
    EXPECT_STREQ(Localize::GetLanguageStreamFilter(11), "EN");
    EXPECT_STREQ(Localize::GetLanguageStreamFilter(Localize::kJapanese), "JA");
}

} // namespace
