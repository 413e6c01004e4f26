// The Home-button menu's behaviour short of its overlay's drawing: the
// lock-out icon's flash, the layout by console language, the files it needs,
// the wallpaper's fade and the modal run's answer.
#include "fe/ui/wii_home_menu.h"

#include "fe/ui/home_menu_overlay.h"
#include "platform/pad/kpad.h"
#include "tools/homemenu/home_menu_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The menu's calls are plain function pointers, so the lambdas installed below cannot capture
// anything. What they answer and what they record therefore lives at namespace scope, where a test
// can set it before a call and read it after.
std::string sMissing;
int sLanguage = 0;
std::vector<std::string> sSounds;
// Handed out front to back, one for each time the overlay is asked: {-1, -1, 0} keeps the menu
// open for two asks and resumes on the third.
std::vector<int> sAnswers;

// The table of calls is global, so it is filled before each test and reset after it. SetUp clears
// just the four variables above; the call log, modal frames, files and reports declared further
// down are cleared by the tests that use them.
class HomeMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        sMissing.clear();
        sLanguage = 0;
        sSounds.clear();
        sAnswers.clear();
        // This must be in place before a WiiHomeMenu is built, as its constructor already looks
        // for the files. mLoadFile stays empty here, so a size for each name is enough to
        // initialise the menu.
        WiiHomeMenuCalls& c = gWiiHomeMenuCalls;
        c.mFileSize = [](const char* name) { return sMissing == name ? -1 : 100; };
        c.mLanguage = [] { return sLanguage; };
        c.mSetSoundControlState = [](bool on, int state, const char* owner) {
            sSounds.push_back(std::to_string(state) + (on ? " on " : " off ") + owner);
        };
        c.mCalc = [] {
            // A used-up list resumes, so a modal run ends even when a test queues no answers.
            if (sAnswers.empty()) return 0;
            const int a = sAnswers.front();
            sAnswers.erase(sAnswers.begin());
            return a;
        };
    }
    void TearDown() override { gWiiHomeMenuCalls = WiiHomeMenuCalls{}; }
    // Reports HOME held on channel 0. The test must still call Update for the menu to act on it.
    static void Home(WiiHomeMenu& menu) {
        KPADStatus status{};
        status.mHold = WiiHomeMenu::kHomeButton;
        menu.ReportInput(0, &status);
    }
    // Steps of 10 ms; the time at which the icon reached each phase.
    static void Run(WiiHomeMenu& menu, float seconds, std::vector<std::pair<int, float>>& phases, float& t) {
        // Adding 0.01f repeatedly drifts by a few millionths, and without the 1e-4 margin a sum
        // just short of the end would take one step too many. As t is the caller's, a second Run
        // continues the same clock: 0.5 s, then 1.5 s more, ends at 2.0.
        for (float end = t + seconds; t < end - 1e-4f;) {
            menu.Update(0.01f);
            t += 0.01f;
            // Notes a phase when it changes, with the time after the step, so an entry can be up
            // to one 10 ms step late.
            if (phases.empty() || phases.back().first != menu.GetIconPhase()) phases.emplace_back(menu.GetIconPhase(), t);
        }
    }
};

// The flash takes 0.25 s in at 4 per second, 1.0 s held and 0.25 s out, so the changes fall at
// 0.25, 1.25 and 1.50. The second press comes at 0.5, inside the hold; if it restarted the hold,
// the fade out would begin at 1.5 instead of 1.25.
TEST_F(HomeMenuTest, HomeDuringAMovieFlashesTheIconAndASecondPressDoesNotRestartIt) {
    WiiHomeMenu menu;
    ASSERT_TRUE(menu.IsInitialized());
    menu.Lockout(WiiHomeMenu::kLockoutMovie);
    std::vector<std::pair<int, float>> phases;
    float t = 0.0f;
    Home(menu);
    Run(menu, 0.5f, phases, t);
    Home(menu); // while the icon holds
    Run(menu, 1.5f, phases, t);
    // The clock runs on to 2.0, half a second past the end of the flash, so a second flash would
    // show up as a fifth entry. The indexing below also relies on this count.
    ASSERT_EQ(phases.size(), 4u);
    EXPECT_EQ(phases[0].first, 1);
    EXPECT_EQ(phases[1].first, 2);
    // The tolerance is one 10 ms step plus 1 ms for rounding.
    EXPECT_NEAR(phases[1].second, 0.25f, 0.011f) << "0.25 s in";
    EXPECT_EQ(phases[2].first, 3);
    EXPECT_NEAR(phases[2].second, 1.25f, 0.011f) << "1.0 s held";
    EXPECT_EQ(phases[3].first, 0);
    EXPECT_NEAR(phases[3].second, 1.50f, 0.011f) << "0.25 s out";
    EXPECT_FLOAT_EQ(menu.GetWallpaperFade(), 0.0f) << "nothing opens";
    EXPECT_TRUE(sSounds.empty());
}

TEST_F(HomeMenuTest, TheLayoutFollowsTheConsoleLanguageAndAMissingFileLeavesTheMenuInert) {
    // The last two rows lie just outside the known languages, on either side, and fall back to the
    // English layout.
    const struct {
        int mLanguage;
        const char* mLayout;
    } rows[] = {{0, "HOMEMENU\\homeBtn.arc"},     {1, "HOMEMENU\\homeBtn_ENG.arc"}, {2, "HOMEMENU\\homeBtn_GER.arc"},
                {6, "HOMEMENU\\homeBtn_NED.arc"}, {7, "HOMEMENU\\homeBtn_ENG.arc"}, {-1, "HOMEMENU\\homeBtn_ENG.arc"}};
    for (const auto& r : rows) {
        // Set before the menu is built, because the layout is chosen during construction.
        sLanguage = r.mLanguage;
        WiiHomeMenu menu;
        EXPECT_STREQ(menu.GetLayoutArchive(), r.mLayout) << "language " << r.mLanguage;
    }
    sMissing = WiiHomeMenu::kMessageFile;
    WiiHomeMenu menu;
    EXPECT_FALSE(menu.IsInitialized());
    Home(menu);
    // Twice the 0.25 s the fade in needs: an initialised menu would now open in the next call, and
    // mCalc would make the selection 0 instead of -1.
    menu.Update(0.5f);
    menu.MaybeEnterModalLoop();
    EXPECT_EQ(menu.GetIconPhase(), 0);
    EXPECT_FLOAT_EQ(menu.GetWallpaperFade(), 0.0f);
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_EQ(menu.GetLastSelection(), -1) << "never opened";
}

TEST_F(HomeMenuTest, HomeFadesTheWallpaperInThenTheMenuRunsAndItsAnswerIsKept) {
    // The last answer of each list ends the run and becomes the selection; 0 raises neither flag,
    // 1 raises mReturnToMenu and 2 raises mReset.
    const struct {
        std::vector<int> mAnswers;
        int mSelection;
        bool mToMenu, mReset;
    } rows[] = {{{-1, -1, 0}, 0, false, false}, {{1}, 1, true, false}, {{-1, 2}, 2, false, true}};
    for (const auto& r : rows) {
        sSounds.clear();
        sAnswers = r.mAnswers;
        WiiHomeMenu menu;
        Home(menu);
        // A step of no length takes the press and starts the fade without advancing it, so the
        // steps below count from zero: 24 x 0.01 s x 4 per second = 0.96, and the 25th reaches 1.
        menu.Update(0.0f);
        EXPECT_EQ(sSounds, (std::vector<std::string>{"17 on Home menu fade"}));
        for (int i = 0; i < 24; ++i) {
            menu.Update(0.01f);
            menu.MaybeEnterModalLoop();
        }
        EXPECT_EQ(menu.GetLastSelection(), -1) << "0.24 s: still fading in";
        menu.Update(0.01f);
        // The whole modal run happens inside this one call, which returns once an answer other
        // than -1 arrives.
        menu.MaybeEnterModalLoop();
        EXPECT_EQ(menu.GetLastSelection(), r.mSelection) << "at 0.25 s the menu ran";
        EXPECT_EQ(menu.mReturnToMenu, r.mToMenu);
        EXPECT_EQ(menu.mReset, r.mReset);
        EXPECT_FLOAT_EQ(menu.GetWallpaperFadeRate(), WiiHomeMenu::kWallpaperFadeOut);
        // From 1, the fade reaches 0 in 1/6 s at -6 per second. The extra millisecond would carry
        // it to about -0.006, so an exact 0 also shows that it stops there.
        menu.Update(1.0f / 6.0f + 0.001f);
        EXPECT_FLOAT_EQ(menu.GetWallpaperFade(), 0.0f) << "faded out at -6 per second";
    }
}

// One log for all the calls below, so their order relative to each other can be compared.
std::vector<std::string> sCalls;
bool sMoviePlaying = false;
int sDiscErrorAt = -1; // the modal frame from which a disc error is up; -1 none
int sDiscErrorAsks = 0;

TEST_F(HomeMenuTest, TheModalRunTurnsThePointersOnPausesAMovieAndFlushesTheInputAsItResumes) {
    const struct {
        const char* mWhat;
        bool mMovie;
        int mDiscErrorAt;
        std::vector<std::string> mCalls;
    } rows[] = {
        {"no movie", false, -1, {"pointers on", "pointers off", "flush"}},
        {"a movie", true, -1, {"movie paused", "pointers on", "pointers off", "movie resumed", "flush"}},
        {"a movie and a disc error meanwhile", true, 1,
         {"movie paused", "pointers on", "pointers off", "movie shut down", "flush"}},
    };
    WiiHomeMenuCalls& c = gWiiHomeMenuCalls;
    c.mPointers = [](bool on) { sCalls.push_back(on ? "pointers on" : "pointers off"); };
    c.mFlushInput = [] { sCalls.push_back("flush"); };
    c.mMoviePlaying = [] { return sMoviePlaying; };
    c.mPauseMovie = [](bool pause) { sCalls.push_back(pause ? "movie paused" : "movie resumed"); };
    c.mShutDownMovie = [] { sCalls.push_back("movie shut down"); };
    // With -1 the first condition fails and no ask is counted. With 1 the first ask says no and
    // each later one yes, so the error comes up while the run is under way.
    c.mDiscError = [] { return sDiscErrorAt >= 0 && sDiscErrorAsks++ >= sDiscErrorAt; };
    for (const auto& r : rows) {
        sCalls.clear();
        sMoviePlaying = r.mMovie;
        sDiscErrorAt = r.mDiscErrorAt;
        sDiscErrorAsks = 0;
        // mModalFrame is empty in this test; the fixture's mCalc is what keeps the menu from
        // resuming at once.
        sAnswers = {-1, -1, 0};
        WiiHomeMenu menu;
        EXPECT_FALSE(menu.ShowModal()) << r.mWhat;
        EXPECT_EQ(sCalls, r.mCalls) << r.mWhat;
    }
}

// What each modal frame finds: sound held by the menu's control state (the
// sound layer pauses the game's sound under it), and the overlay's button width.
struct ModalFrameSeen {
    bool mSoundHeld;
    f32 mButtonWidth;
};
std::vector<ModalFrameSeen> sModalFrames;

TEST_F(HomeMenuTest, TheModalRunHoldsSoundPausedForEachOfItsFramesAndTakesTheDisplaysShape) {
    const struct {
        bool mWide;
        f32 mButtonWidth; // 4:3 pixels: on 16:9 the wide screen stretches the narrower buttons back
    } rows[] = {{false, 320.0f}, {true, 240.0f}};
    // Static, so the lambda can read it without a capture and still convert to a function pointer.
    static bool sWide;
    WiiHomeMenuCalls& c = gWiiHomeMenuCalls;
    c.mWide = [] { return sWide; };
    c.mSetSoundControlState = [](bool on, int state, const char* owner) {
        sSounds.push_back(std::to_string(state) + (on ? " on " : " off ") + owner);
    };
    c.mModalFrame = [] {
        f32 x0, y0, x1, y1;
        HBMGetButtonRect(0, &x0, &y0, &x1, &y1);
        // The latest entry must be the hold, since an "off" after it would have released the
        // sound. The modal run's owner is "Home menu", distinct from the fade's "Home menu fade".
        const bool held = !sSounds.empty() && sSounds.back() == "17 on Home menu";
        sModalFrames.push_back({held, x1 - x0});
    };
    for (const auto& r : rows) {
        sWide = r.mWide;
        sSounds.clear();
        sModalFrames.clear();
        sAnswers = {-1, -1, 0};
        WiiHomeMenu menu;
        menu.ShowModal();
        // Three answers make three frames, the resuming one included. Without this count, a run
        // that drew no frame would pass the loop below unchecked.
        ASSERT_EQ(sModalFrames.size(), 3u) << "wide " << r.mWide;
        for (const ModalFrameSeen& f : sModalFrames) {
            EXPECT_TRUE(f.mSoundHeld) << "wide " << r.mWide;
            EXPECT_FLOAT_EQ(f.mButtonWidth, r.mButtonWidth) << "wide " << r.mWide;
        }
        EXPECT_EQ(sSounds, (std::vector<std::string>{"17 on Home menu", "17 off Home menu"})) << "released as it resumes";
    }
}

// The label file, the icon palette and the sound archive as the disc holds them, read through
// the menu's load call; the fault of a refused one reported once.
std::map<std::string, std::vector<uint8_t>> sFiles;
std::vector<std::string> sReports;

TEST_F(HomeMenuTest, ItsLabelsFollowTheConsoleLanguageAndADamagedFileLeavesItInertNamingTheFault) {
    const std::string csv = kltools::WriteHomeMessages(kltools::SampleHomeMenuLabels());
    WiiHomeMenuCalls& c = gWiiHomeMenuCalls;
    c.mLoadFile = [](const char* name, int* size) -> void* {
        const auto it = sFiles.find(name);
        if (it == sFiles.end()) return nullptr;
        *size = int(it->second.size());
        // The extra byte keeps the request above zero: malloc(0) may return null, which the menu
        // would take for a file that cannot be read.
        void* block = std::malloc(it->second.size() + 1);
        std::memcpy(block, it->second.data(), it->second.size());
        return block;
    };
    c.mFreeFile = &std::free;
    c.mReport = [](const char* text) { sReports.emplace_back(text); };
    const struct {
        const char* mWhat;
        // The damaged row keeps 40 bytes: the header line, 28 bytes (0x1C), and 12 bytes of the
        // "title" row, too few for its 7 fields.
        std::string mLabels;
        int mLanguage;
        const char* mQuit; // null: refused
        const char* mReport;
    } rows[] = {
        {"German", csv, 2, "Zum Systemmen\xC3\xBC", nullptr},
        {"language 7: English", csv, 7, "Quit to the system menu", nullptr},
        {"a damaged label file", csv.substr(0, 40), 1, nullptr, "HOMEMENU\\home.csv @0x1C: row \"title\" has 2 fields, the header 7"},
        {"no label file to read", "", 1, nullptr, "HOMEMENU\\home.csv: cannot be read"},
    };
    for (const auto& r : rows) {
        sFiles.clear();
        sReports.clear();
        // An empty text leaves the file out of sFiles while mFileSize still answers 100 for it.
        // The menu thus finds the file but gets null on loading it, which is reported as "cannot
        // be read", not "is missing".
        if (!r.mLabels.empty()) sFiles[WiiHomeMenu::kMessageFile] = std::vector<uint8_t>(r.mLabels.begin(), r.mLabels.end());
        sFiles[WiiHomeMenu::kIconPalette] = kltools::LockoutIconPalette();
        // The speaker archive gets no contents in sFiles, yet the good rows initialise: its
        // presence is enough.
        sFiles[WiiHomeMenu::kSoundArchive] = kltools::WriteHomeMenuSounds({523, 659, 784, 1047});
        const std::string layout = kltools::WriteHomeMenuLayout();
        sFiles[WiiHomeMenu::LayoutArchive(r.mLanguage)] = std::vector<uint8_t>(layout.begin(), layout.end());
        sLanguage = r.mLanguage;
        WiiHomeMenu menu;
        EXPECT_EQ(menu.IsInitialized(), r.mQuit != nullptr) << r.mWhat;
        EXPECT_STREQ(menu.GetLabel(Hbm::kMessageQuit), r.mQuit ? r.mQuit : "") << r.mWhat;
        EXPECT_EQ(menu.GetIconPalette().mNumImages, r.mQuit ? 1u : 0u) << r.mWhat;
        EXPECT_EQ(sReports, r.mReport ? std::vector<std::string>{r.mReport} : std::vector<std::string>{}) << r.mWhat;
    }
    // A damaged layout file: refused by name and offset, the menu inert.
    {
        std::string layout = kltools::WriteHomeMenuLayout();
        // The row still parses, but 152 + 9999 runs far past the 608 pixels of the screen, where
        // 152 + 304 = 456 fits.
        layout.replace(layout.find("304"), 3, "9999");
        // Language 7 falls back to the English file, the one sLanguage, still 1 from the last row,
        // selects too. That row also left the label file out, yet the layout's fault is the sole
        // report: the layout is checked before the labels, and the first fault ends the reading.
        sFiles[WiiHomeMenu::LayoutArchive(7)] = std::vector<uint8_t>(layout.begin(), layout.end());
        sReports.clear();
        WiiHomeMenu menu;
        EXPECT_FALSE(menu.IsInitialized());
        EXPECT_EQ(sReports, std::vector<std::string>{"HOMEMENU\\homeBtn_ENG.arc @0x29: \"resume\" (152, 122, 9999 x 65) is not on "
                                                     "the 608 x 456 screen"});
        layout = kltools::WriteHomeMenuLayout();
        sFiles[WiiHomeMenu::LayoutArchive(7)] = std::vector<uint8_t>(layout.begin(), layout.end());
    }
    // A damaged icon palette: refused by name and offset, the menu inert.
    sFiles[WiiHomeMenu::kMessageFile] = std::vector<uint8_t>(csv.begin(), csv.end());
    sFiles[WiiHomeMenu::kIconPalette][4] = 9;
    sReports.clear();
    WiiHomeMenu menu;
    EXPECT_FALSE(menu.IsInitialized());
    EXPECT_STREQ(menu.GetLabel(Hbm::kMessageResume), "") << "nothing of a refused set is kept";
    EXPECT_EQ(sReports, std::vector<std::string>{"HOMEMENU\\homeBtnIcon.tpl @0x4: version 9 is not 1"});
    // A sound archive cut short: refused by name and offset, the menu inert.
    sFiles[WiiHomeMenu::kIconPalette] = kltools::LockoutIconPalette();
    // The size written in the archive's header stays as it was, so it no longer matches the 1000
    // bytes left.
    sFiles[WiiHomeMenu::kSoundArchive].resize(1000);
    sReports.clear();
    WiiHomeMenu cut;
    EXPECT_FALSE(cut.IsInitialized());
    EXPECT_EQ(sReports, std::vector<std::string>{"HOMEMENU\\HomeButtonSe.brsar @0x4: RIFF size is not the file's"});
    // A file of the set gone: named, and nothing read.
    sMissing = WiiHomeMenu::kSoundArchive;
    sReports.clear();
    WiiHomeMenu without;
    EXPECT_FALSE(without.IsInitialized());
    EXPECT_EQ(sReports, std::vector<std::string>{"HOMEMENU\\HomeButtonSe.brsar is missing"});
}

} // namespace
