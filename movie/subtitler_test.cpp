// Subtitles on a test disc and the virtual clock: the first record after
// the first frame, one record a tick, pauses left out of the clock, "NULL"
// hiding the box, the language's file first, the region's answer, files
// without their end record, and names that are not movie names.
#include "movie/subtitler.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/file_layer_test_support.h"
#include "platform/os_thread.h"
#include "platform/os_time.h"
#include "sim/iface/build_region.h"
#include "tools/movie/subtitle_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs a real subtitler against a package made of lambdas that note what it does to the text and
// the backing. The lambdas stand in for plain function pointers and cannot capture, so what they
// read and record lives in file-level variables, which SetUp resets for each test. A test writes a
// subtitle file with Sub, begins a movie, signals the first frame, then moves the clock with
// Advance and delivers ticks with Tick, or does both with Run. The order matters, since ticks
// before the first frame do nothing.
struct Seen {
    std::vector<std::string> mEvents;
    float mBackingTop = 0;
    bool mTextVisible = false;
};
Seen sSeen;
int sSubtitleLanguage = 0;
bool sShow = true;
// Only the addresses matter: they tell the text from the backing in the calls below.
int sString = 1, sBacking = 2;

// Turns a hash back into its label by trying the few used here; any other hash becomes "?", for
// which the fixture has no text.
std::string Label(u32 hash) {
    for (const char* l : {"SUB_ONE", "SUB_TWO", "SUB_THREE", "SUB_PLAIN", "NULL"})
        if (bStringHash(l) == hash) return l;
    return "?";
}

class Subtitles : public kltest::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        PlatformClockUseVirtual(true, OSSecondsToTicks(1));
        PlatformClockSetDriver(OSGetCurrentThread());
        sSeen = Seen{};
        sSubtitleLanguage = 0;
        sShow = true;
        BuildRegion::gCurrentLanguage = [] { return sSubtitleLanguage; };
        SubtitlePackageCalls& p = gSubtitlePackage;
        p = SubtitlePackageCalls{};
        p.mShouldShowSubtitles = [] { return sShow; }; // this build's own languages show none
        p.mFindString = [](const char*, u32) -> void* { return &sString; };
        p.mFindObject = [](const char*, u32) -> void* { return &sBacking; };
        // Called only when a line is shown, so a hiding record leaves no event behind.
        p.mSetLanguageHash = [](void*, u32 hash) { sSeen.mEvents.push_back(Label(hash)); };
        p.mSetVisible = [](void* o, bool v) {
            if (o == &sString) sSeen.mTextVisible = v;
        };
        p.mSetTop = [](void* o, float top) {
            if (o == &sBacking) sSeen.mBackingTop = top;
        };
        p.mTop = [](void*) { return 400.0f; };
        // "NULL" has a text here as well, so the hiding test passes through the label comparison
        // and not through the empty-text case.
        p.mLocalizedText = [](u32 hash) { return Label(hash) == "?" ? "" : "a line"; };
        mSub.reset(SubTitler::CreateSubTitler());
    }
    void TearDown() override {
        // The subtitler goes first, so its file is freed before the base fixture is torn down.
        mSub.reset();
        gSubtitlePackage = SubtitlePackageCalls{};
        BuildRegion::gCurrentLanguage = nullptr;
        PlatformClockUseVirtual(false);
        FileLayerFixture::TearDown();
    }
    void Sub(const std::string& file, const std::vector<kltools::SubtitleLine>& lines, bool withEnd = true) {
        const std::vector<u8> b = kltools::WriteSubtitleFile(lines, withEnd);
        DiscFile("SUBTITLES/" + file, std::string(b.begin(), b.end()));
    }
    static void Advance(double seconds) { PlatformClockAdvance(OSTime(seconds * OS_TIMER_CLOCK)); }
    void Tick() { mSub->Update(kSubtitleTickMessage); }
    // Ticks every 20 ms for the given seconds.
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest tick, so a product just under a whole number does not
        // lose one: 0.48 s is 24 ticks.
        for (int i = 0; i < int(seconds * 50 + 0.5); ++i) {
            Advance(0.02);
            Tick();
        }
    }

    std::unique_ptr<SubTitler> mSub;
};

TEST_F(Subtitles, ARecordAtZeroShowsOnTheFirstTickAfterTheFirstFrame) {
    Sub("Boot_ENGLISH.sub", {{0, "SUB_ONE"}, {2, "SUB_TWO"}});
    mSub->BeginningMovie("Boot", "Boot.fng");
    ASSERT_TRUE(mSub->IsLoaded());
    EXPECT_EQ(SubTitler::s_pCurrentSubtitler, mSub.get());
    Advance(0.5);
    Tick(); // before the first frame: the clock has not started
    // Any message but the tick is ignored.
    mSub->Update(0x12345678);
    EXPECT_TRUE(sSeen.mEvents.empty());
    SubTitler::NotifyFirstFrame();
    Tick();
    EXPECT_EQ(sSeen.mEvents, std::vector<std::string>{"SUB_ONE"});
    EXPECT_TRUE(sSeen.mTextVisible);
    EXPECT_EQ(sSeen.mBackingTop, 396.0f); // the text's top edge less 4
    // At 1.9 s the clock reads at most 19 tenths, short of the second record's 20; the next 0.2 s
    // takes it past.
    Run(1.9);
    EXPECT_EQ(sSeen.mEvents.size(), 1u);
    Run(0.2);
    EXPECT_EQ(sSeen.mEvents, (std::vector<std::string>{"SUB_ONE", "SUB_TWO"}));
}

TEST_F(Subtitles, TwoRecordsOfOneTimeShowOnTwoConsecutiveTicks) {
    Sub("Boot_ENGLISH.sub", {{0.5, "SUB_ONE"}, {0.5, "SUB_TWO"}, {9, "SUB_THREE"}});
    mSub->BeginningMovie("Boot", "Boot.fng");
    SubTitler::NotifyFirstFrame();
    // Both records are overdue by now, yet each needs its own tick. The third tick finds only the
    // record at 9 s and shows nothing.
    Advance(0.6);
    Tick();
    EXPECT_EQ(sSeen.mEvents, std::vector<std::string>{"SUB_ONE"});
    Tick();
    EXPECT_EQ(sSeen.mEvents, (std::vector<std::string>{"SUB_ONE", "SUB_TWO"}));
    Tick();
    EXPECT_EQ(sSeen.mEvents.size(), 2u);
}

TEST_F(Subtitles, ATenSecondPauseDelaysEveryLaterRecordByTheExactPause) {
    Sub("Boot_ENGLISH.sub", {{1, "SUB_ONE"}, {3, "SUB_TWO"}});
    mSub->BeginningMovie("Boot", "Boot.fng");
    SubTitler::NotifyFirstFrame();
    Run(0.5);
    SubTitler::NotifyPaused(true);
    // Ticks keep coming during the pause, 500 of them, so this also covers the clock being read
    // while paused.
    Run(10);
    EXPECT_TRUE(sSeen.mEvents.empty());
    SubTitler::NotifyPaused(false);
    // 0.5 + 0.48 = 0.98 s reads as 9 tenths, one short of the first record's 10. The next 0.04 s
    // makes 1.02 s and shows it.
    Run(0.48); // 10.98 s since the first frame: 0.98 s of movie
    EXPECT_TRUE(sSeen.mEvents.empty());
    Run(0.04);
    EXPECT_EQ(sSeen.mEvents, std::vector<std::string>{"SUB_ONE"});
    // 1.02 + 1.94 = 2.96 s is 29 tenths, one short of 30; another 0.06 s gives 3.02 s and the
    // second record.
    Run(1.94); // 12.96 s
    EXPECT_EQ(sSeen.mEvents.size(), 1u);
    Run(0.06);
    EXPECT_EQ(sSeen.mEvents.size(), 2u);
}

TEST_F(Subtitles, NullHidesTheBoxOffScreen) {
    Sub("Boot_ENGLISH.sub", {{0, "SUB_ONE"}, {1, "NULL"}});
    mSub->BeginningMovie("Boot", "Boot.fng");
    SubTitler::NotifyFirstFrame();
    Tick();
    EXPECT_TRUE(sSeen.mTextVisible);
    // 51 ticks end at 1.02 s, just past the record at 1 s.
    Run(1.02);
    EXPECT_FALSE(sSeen.mTextVisible);
    EXPECT_EQ(sSeen.mBackingTop, kSubtitleHiddenTop);
}

TEST_F(Subtitles, TheLanguageFileIsPreferredOverThePlainOne) {
    Sub("Boot_ENGLISH.sub", {{0, "SUB_ONE"}});
    Sub("Boot.sub", {{0, "SUB_PLAIN"}});
    Sub("Intro.sub", {{0, "SUB_PLAIN"}});
    // One subtitler plays both movies, so the second load also has to replace the first file and
    // restart the records and the clock. Only "Boot" has a file for the language; "Intro" falls
    // back to the plain one.
    for (const auto& [movie, want] : {std::pair{"Boot", "SUB_ONE"}, std::pair{"Intro", "SUB_PLAIN"}}) {
        sSeen = Seen{};
        mSub->BeginningMovie(movie, "Movie.fng");
        SubTitler::NotifyFirstFrame();
        Tick();
        EXPECT_EQ(sSeen.mEvents, std::vector<std::string>{want}) << movie;
    }
    // The failed load has to drop the records of "Intro" too, or the subtitler would still count
    // as loaded.
    mSub->BeginningMovie("Missing", "Movie.fng");
    EXPECT_FALSE(mSub->IsLoaded());
}

TEST_F(Subtitles, ThisBuildsLanguagesShowNone) {
    gSubtitlePackage.mShouldShowSubtitles = nullptr; // the region's own answer
    Sub("Boot_FRENCH.sub", {{0, "SUB_ONE"}});
    // The plain file serves any language, so a subtitler left unloaded below was stopped by the
    // region's answer and not by a missing file. English has no file of its own here and loads
    // this one.
    Sub("Boot.sub", {{0, "SUB_PLAIN"}});
    for (int language : {BuildRegion::kFrench, BuildRegion::kGerman}) {
        sSubtitleLanguage = language;
        mSub->BeginningMovie("Boot", "Boot.fng");
        EXPECT_FALSE(mSub->IsLoaded()) << language;
    }
    sSubtitleLanguage = BuildRegion::kEnglish;
    mSub->BeginningMovie("Boot", "Boot.fng");
    EXPECT_TRUE(mSub->IsLoaded());
}

TEST_F(Subtitles, AFileWithoutItsEndRecordStopsAtItsLastWholeRecord) {
    Sub("Boot_ENGLISH.sub", {{0, "SUB_ONE"}, {0, "SUB_TWO"}, {0, "SUB_THREE"}}, false);
    mSub->BeginningMovie("Boot", "Boot.fng");
    EXPECT_EQ(mSub->RecordCount(), 3);
    SubTitler::NotifyFirstFrame();
    // The clock stands still at zero, where all three records are due. Ten ticks for three records
    // show that nothing is read past the last.
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(sSeen.mEvents, (std::vector<std::string>{"SUB_ONE", "SUB_TWO", "SUB_THREE"}));
    // A partial record at the end is no record.
    std::vector<u8> b = kltools::WriteSubtitleFile({{0, "SUB_ONE"}}, false);
    // 8 + 4 = 12 bytes hold one whole record; 7 bytes hold none.
    b.insert(b.end(), {0, 0, 0, 0});
    EXPECT_EQ(PrepareSubtitleRecords(b.data(), int(b.size())), 1);
    EXPECT_EQ(PrepareSubtitleRecords(b.data(), 7), 0);
}

TEST_F(Subtitles, OnlyMovieNamesBecomeFileNames) {
    char name[64];
    EXPECT_TRUE(SubtitleFileName(name, sizeof name, "Uq_Bumper", "ENGLISH"));
    EXPECT_STREQ(name, "SUBTITLES\\Uq_Bumper_ENGLISH.sub");
    EXPECT_TRUE(SubtitleFileName(name, sizeof name, "Uq_Bumper", nullptr));
    EXPECT_STREQ(name, "SUBTITLES\\Uq_Bumper.sub");
    // One character over the longest movie name.
    const std::string tooLong(64, 'a');
    // Separators, dots, a colon, an empty name and an overlong one are all refused, and the
    // language part is held to letters in the same way below.
    for (const char* bad : {"..\\..\\save", "../x", "a.b", "", "C:x", tooLong.c_str()})
        EXPECT_FALSE(SubtitleFileName(name, sizeof name, bad, nullptr)) << bad;
    EXPECT_FALSE(SubtitleFileName(name, sizeof name, "Boot", "..\\X"));
    // Puts a file where the name would lead if it were followed, so a load that ignored the name
    // check would have something to find.
    DiscFile("evil.sub", std::string(kltools::WriteSubtitleFile({{0, "SUB_ONE"}}).size(), '\0'));
    mSub->BeginningMovie("..\\evil", "Boot.fng");
    EXPECT_FALSE(mSub->IsLoaded());
}

} // namespace
