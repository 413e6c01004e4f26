// The platform layer after start-up (the main tests' environment ran it): what
// start-up leaves behind, the build region and languages, the disc-error
// screen through scripted drive states, and the reset, power and menu exits
// (watched through the leave hook, which keeps the test running).
#include "main/platform/platform_startup.h"

#include "audio/game_audio.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_package_manager.h"
#include "foundation/base/name_hash.h"
#include "fe/ui/fe_manager.h"
#include "foundation/memory/lazy_static_buffers.h"
#include "fe/ui/wii_home_menu.h"
#include "fe/engine/fe_chunk_loaders.h"
#include "fe/ingame/hud/fe_hud.h"
#include "foundation/codec/compressed_block.h"
#include "foundation/files/disc_error.h"
#include "foundation/joylog/joylog.h"
#include "foundation/syslib/file_system.h"
#include "foundation/syslib/synctask.h"
#include "input/kpad_status_queue.h"
#include "main/platform/disc_error_task.h"
#include "movie/movie_player.h"
#include "platform/dvd.h"
#include "platform/host_disc.h"
#include "platform/gx/vi.h"
#include "platform/os_fastcast.h"
#include "platform/os_power.h"
#include "platform/pad/kpad.h"
#include "platform/pad/pad_host.h"
#include "save/memcard_manager.h"
#include "save/flows/fe_memcard_state_manager.h"
#include "save/flows/mc_state_manager.h"
#include "save/save_startup.h"
#include "sim/iface/build_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <iterator>
#include <string>
#include <vector>

namespace platform_startup_test {

// Reads the error text the engine holds at this moment. The hooks call it during a pass, because
// the text of a single pass can't be asked for once the task has returned.
std::u16string Text() { return cFEng::mInstance->GetErrorText(); }
// The language here is the game's number as GC_GetOSLanguage returns it, not a console SC_LANG
// code: a French console gives 1 and an English one gives 2, so most expectations below use German
// texts.
std::u16string Message(int language, int message) { return DiscErrorMessage(language, message); }

// Kept outside the fixture because the hooks are plain functions or lambdas without captures,
// which can't reach a test's members or locals. SetUp empties it, so its size counts the exits one
// test asked for.
std::vector<PlatformLeave> sLeaves;
// Returning false refuses the exit, so the call that would have left the game comes back to its
// caller and the test can look at what was done on the way out.
bool KeepRunning(PlatformLeave how) {
    sLeaves.push_back(how);
    return false;
}

// What each pass that shows an error shows.
std::vector<std::u16string> sShown;
// Adds one entry per pass whatever the pass number, so the size of sShown is also the number of
// passes that showed the error.
void RecordPass(int) { sShown.push_back(Text()); }
// Stands in for the wait between passes, so that a test can run hundreds of them without spending
// real time.
void NoWait() {}

// Puts the drive under script and watches the task through hooks. One DVDErrorTask call runs the
// whole error screen, pass after pass, until the drive state ends it, so a test scripts the states
// first and reads the recordings after the call. SetUp installs both pass hooks afresh, so a test
// may replace them without putting them back.
class DiscErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformDvdSetTestMode(true);
        DiscErrorResetForTests();
        cFEng::mInstance->ResetForTests();
        sShown.clear();
        sLeaves.clear();
        gDiscErrorPassHook = RecordPass;
        gDiscErrorFieldWait = NoWait;
        // The hook from before the test is kept here once. Tests that install a further leave hook
        // don't save anything, since TearDown goes straight back to this one.
        mOldLeave = PlatformSetLeaveHook(KeepRunning);
        ScSetLanguage(SC_LANG_ENGLISH);
        PlatformSetResetButton(false);
        // The menu object may not exist, hence the check. Both choices are cleared because one
        // left set would make the task ask for an exit in a test that expects none.
        if (WiiHomeMenu::mObj) WiiHomeMenu::mObj->mReturnToMenu = WiiHomeMenu::mObj->mReset = false;
    }
    void TearDown() override {
        PlatformDvdSetTestMode(false);
        gDiscErrorPassHook = nullptr;
        PlatformSetLeaveHook(mOldLeave);
        ScSetLanguage(-1);
        PlatformSetResetButton(false);
        // Withdraws the answers a test served for these ids. A 19012 still answering 1 would read
        // as a busy memory card, and later tests would then see no screen and no exit.
        gTheDALManager.StopServing(19012);
        gTheDALManager.StopServing(19014);
        gTheDALManager.StopServing(19015);
        FEMemcardStateManager::sInstance = nullptr;
        if (WiiHomeMenu::mObj) WiiHomeMenu::mObj->mReturnToMenu = WiiHomeMenu::mObj->mReset = false;
        DiscErrorResetForTests();
        KPADStatusQueue::Init(); // an exit path shut it down
    }
    PlatformLeaveHook mOldLeave = nullptr;
};

TEST(PlatformStartup, LeavesTheServicesSetUpAsListed) {
    FILESYSOPTS opts;
    opts.mSize = kFileSysOptsSize;
    FILE_getopts(&opts);
    EXPECT_EQ(opts.mNumHandles, 32u);
    EXPECT_EQ(opts.mNumOperations, 64u);
    // The task may sit in any slot, so the loop gathers a match over the whole table. The function
    // and the period of 2 must be found in the same slot.
    bool task = false;
    for (const SYNCTASKslot& s : systemtasksubs) task |= s.mFunction == &DVDErrorTask && s.mPeriod == 2;
    EXPECT_TRUE(task);
    EXPECT_EQ(gDiscErrorTask, &RunDVDErrorTask);
    EXPECT_FALSE(DVDGetAutoFatalMessaging());
    EXPECT_TRUE(sLazyStaticBuffers.IsAllocated());
    EXPECT_EQ(g_GC_Disk_GameName, 0x50424B52u); // "RKBP" as a little-endian word
    // Setting a callback returns the one it replaces. Installing PowerCallback over itself
    // therefore reads what start-up installed and leaves the setting unchanged.
    const OSPowerCallback cb = OSSetPowerCallback(PowerCallback);
    EXPECT_EQ(cb, &PowerCallback);
}

TEST(PlatformStartup, QuantisationRegistersAndTheirDequantisation) {
    EXPECT_EQ(OSGetGQR(2), 0x00040004u);
    EXPECT_EQ(OSGetGQR(3), 0x00050005u);
    EXPECT_EQ(OSGetGQR(4), 0x00060006u);
    // Each half of a register holds a scale in its upper byte and a type in its lower one. 0x0B07
    // is scale 11 with signed 16-bit values, so 2048 becomes 2048 / 2^11 = 1.0. Registers 2 to 4
    // have scale 0 and convert without scaling.
    EXPECT_EQ(OSGetGQR(5), 0x0B070B07u);
    EXPECT_EQ(OSGetGQR(6), 0x07040704u);
    EXPECT_EQ(OSGetGQR(7), 0x06060606u);
    EXPECT_EQ(PSQDequantizeS16(2048, 5), 1.0f);
    // Register 6 holds scale 7 with unsigned bytes, so 255 / 128 = 1.9921875. Register 7 holds
    // scale 6 with signed bytes, so -64 / 64 = -1.0 below.
    EXPECT_EQ(PSQDequantizeU8(255, 6), 1.9921875f);
    EXPECT_EQ(PSQDequantizeS8(-64, 7), -1.0f);
    // A negative value, a fraction and the largest s16, all through register 5: -4096 / 2048 = -2,
    // 1024 / 2048 = 0.5, and 32767 / 2048 stays just under 16.
    const s16 packed[3] = {-4096, 1024, 32767};
    f32 out[3];
    PSQDequantizeN(packed, 3, 5, out);
    EXPECT_EQ(out[0], -2.0f);
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_EQ(out[2], 32767.0f / 2048.0f);
}

TEST(BuildRegionTest, FrenchConsolePlaysFrenchEveryOtherGerman) {
    struct Case {
        u8 console;
        int game;
    } cases[] = {{SC_LANG_FRENCH, 1}, {SC_LANG_ENGLISH, 2}, {SC_LANG_GERMAN, 2}, {SC_LANG_ITALIAN, 2},
                 {SC_LANG_DUTCH, 2},  {SC_LANG_JAPANESE, 2}};
    for (const Case& c : cases) {
        ScSetLanguage(c.console);
        EXPECT_EQ(GC_GetOSLanguage(), c.game) << "console language " << int(c.console);
    }
    // This test runs without the fixture, so it has to drop its own language setting, with the
    // same -1 that TearDown uses.
    ScSetLanguage(-1);
    // An English console plays German, and German shows no subtitles.
    EXPECT_FALSE(BuildRegion::ShouldShowSubtitlesFor(BuildRegion::GameLanguageFor(SC_LANG_ENGLISH)));
    EXPECT_TRUE(BuildRegion::ShouldShowSubtitlesFor(BuildRegion::kEnglish));
    // The valid numbers 1 and 2 are the two results the table above can give. 0, whose ISO code is
    // "en", is refused, which is why an English console has to be mapped to another language.
    EXPECT_FALSE(BuildRegion::IsLanguageValid(0));
    EXPECT_TRUE(BuildRegion::IsLanguageValid(1));
    EXPECT_TRUE(BuildRegion::IsLanguageValid(2));
    EXPECT_STREQ(BuildRegion::GetAbbreviation(), "EU");
    EXPECT_TRUE(BuildRegion::IsPal());
}

TEST(BuildRegionTest, IsoCodesExistOnlyForTheListedLanguages) {
    EXPECT_STREQ(BuildRegion::LanguageISOCodeOf(0), "en");
    EXPECT_STREQ(BuildRegion::CountryISOCodeOf(0), "GB");
    EXPECT_STREQ(BuildRegion::LanguageISOCodeOf(6), "sv");
    EXPECT_STREQ(BuildRegion::CountryISOCodeOf(6), "SE");
    EXPECT_STREQ(BuildRegion::CountryISOCodeOf(18), "FI");
    // Gaps between listed languages and a negative number must both give null, not an empty
    // string, so callers have to test the pointer before using it.
    for (int language : {8, 9, 14, 16, 19, -1}) {
        EXPECT_EQ(BuildRegion::LanguageISOCodeOf(language), nullptr) << language;
        EXPECT_EQ(BuildRegion::CountryISOCodeOf(language), nullptr) << language;
    }
}

TEST_F(DiscErrorTest, ScriptedDriveStatesShowTheirMessages) {
    const int language = GC_GetOSLanguage(); // an English console plays German
    ASSERT_EQ(language, 2);
    struct Case {
        s32 status;
        int message;
    } cases[] = {{kDvdDriveCoverOpen, 0}, {kDvdDriveNoDisc, 1}, {kDvdDriveWrongDisc, 2}, {kDvdDriveRetry, 3}};
    // The recordings are cleared for each case because the count is checked per case: a status
    // scripted for 3 polls must give exactly 3 passes, after which the drive is idle and the task
    // returns by itself.
    for (const Case& c : cases) {
        sShown.clear();
        PlatformDvdSetDriveStatus(c.status, 3);
        DVDErrorTask(nullptr, 0);
        ASSERT_EQ(sShown.size(), 3u) << c.status;
        EXPECT_EQ(sShown.front(), Message(language, c.message)) << c.status;
        EXPECT_EQ(g_discErrorFrames > 0, true);
        EXPECT_FALSE(g_discErrorOccured) << "cleared once the drive is idle";
        EXPECT_EQ(cFEng::mInstance->GetErrorPackage(), "") << "popped once the drive is idle";
    }
    EXPECT_EQ(Message(0, 0), u"Please insert the^Kerbline^Game Disc.");
    EXPECT_EQ(Message(0, 5), u"Loading...");
    // Every language has its six messages; "Loading..." forms end in the three dots that step.
    for (int l = 0; l < kDiscErrorLanguages; ++l) {
        for (int m = 0; m < kDiscErrorMessages; ++m) EXPECT_FALSE(Message(l, m).empty()) << l << " " << m;
        const std::u16string loading = Message(l, 5);
        // The dots step by blanking up to three characters at the end of the text, so a
        // translation that ended in anything else would lose letters.
        EXPECT_EQ(loading.substr(loading.size() - 3), u"...") << l;
    }
}

TEST_F(DiscErrorTest, CoverOpenPausesSoundThenLoadingDotsStepUntilIdle) {
    ScSetLanguage(SC_LANG_FRENCH);
    FEManager& fe = *FEManager::mInstance;
    const int pauses = fe.GetPauseRequests();
    // Cover open for 2 polls, then the disc spins up (busy) for 200, then idle.
    PlatformDvdSetDriveStatus(kDvdDriveCoverOpen, 2);
    PlatformDvdQueueDriveStatus(kDvdDriveBusy, 200);
    // Static so that the lambda without captures can write them. They are set again before the run
    // because statics keep their values if the test is repeated in one process.
    static bool sPausedWhileShown;
    static int sPort;
    sPausedWhileShown = false;
    sPort = -2;
    gDiscErrorPassHook = [](int pass) {
        sShown.push_back(Text());
        // Sampled during the first pass, while the screen is up. After the task returns the sound
        // state is already released, so a check made there could not tell whether it was ever set.
        if (pass == 0) sPausedWhileShown = IsSoundControlStateOn(16), sPort = cFEng::mInstance->GetErrorPort();
    };
    DVDErrorTask(nullptr, 0);
    // Every poll of the script is one pass: 2 with the cover open plus 200 busy makes 202, at
    // indices 0 to 201.
    ASSERT_EQ(sShown.size(), 202u);
    EXPECT_TRUE(sPausedWhileShown);
    EXPECT_EQ(sPort, FEManager::GetPlayersJoystickPort(0)) << "pushed for the first player's port";
    EXPECT_EQ(sShown[0], Message(1, 0)) << "in the console's language";
    EXPECT_EQ(sShown[1], Message(1, 0));
    // "Chargement..." with 3 dots hidden for passes 0..63, then 2, 1 and 0 for 64 each.
    const std::u16string loading = Message(1, 5);
    // Replaces the last n characters with spaces, so the text keeps its length while the dots
    // appear. For "Chargement..." hidden(2) is "Chargement." followed by two spaces.
    auto hidden = [&](int n) { return loading.substr(0, loading.size() - size_t(n)) + std::u16string(size_t(n), u' '); };
    // The step follows the pass number counted from the start of the screen, cover-open passes
    // included, so hidden dots = 3 - pass / 64. The first loading pass is 2 and hides 3, pass 64
    // hides 2, pass 128 hides 1, and passes 192 to 201 hide none.
    EXPECT_EQ(sShown[2], hidden(3));
    EXPECT_EQ(sShown[63], hidden(3));
    EXPECT_EQ(sShown[64], hidden(2));
    EXPECT_EQ(sShown[127], hidden(2));
    EXPECT_EQ(sShown[128], hidden(1));
    EXPECT_EQ(sShown[192], hidden(0));
    EXPECT_EQ(sShown[201], hidden(0));
    EXPECT_FALSE(IsSoundControlStateOn(16)) << "sound resumes";
    EXPECT_EQ(fe.GetPauseRequests(), pauses + 1) << "the race opens its pause menu";
    EXPECT_EQ(fe.GetLastPauseRequest().mReason, 0);
    EXPECT_FALSE(fe.GetLastPauseRequest().mFlag);
    EXPECT_EQ(fe.GetLastPauseRequest().mValue, 0);
    EXPECT_EQ(cFEng::mInstance->GetErrorPackage(), "");
}

// A host disc directory that goes away for a stretch of passes and comes
// back: the capture's screen passes, and the pause request that ends them,
// come back in its replay on a disc that never went away, and the log is
// used up in step (the replay reads the next frame's telling where the
// capture wrote it, not the passes' input).
TEST_F(DiscErrorTest, ADiscAwayForSomePassesComesBackAtTheSamePassInTheReplay) {
    namespace fs = std::filesystem;
    const std::string oldRoot = PlatformDiscGetRoot();
    // The random part of the name keeps two test processes running at once from moving each
    // other's directories.
    const fs::path dir = fs::temp_directory_path() / ("kl_disc_away_" + std::to_string(std::random_device()()));
    fs::remove_all(dir);
    fs::create_directories(dir / "disc");
    char err[256];
    ASSERT_TRUE(PlatformDiscSetRoot((dir / "disc").c_str(), err, sizeof(err))) << err;
    // Leaves the scripted drive, since here the status has to come from whether the host directory
    // is there, as TellDriveOfHostDisc reports it.
    PlatformDvdSetTestMode(false);
    FEManager& fe = *FEManager::mInstance;
    static fs::path sDisc, sAway;
    static int sFields;
    sDisc = dir / "disc";
    sAway = dir / "away";
    // Counts the waits between passes and brings the directory back in the fifth, which gives the
    // five passes expected below. In the replay nothing was moved away, so the exists check keeps
    // the rename from failing on a missing source.
    gDiscErrorFieldWait = [] {
        if (++sFields == 5 && fs::exists(sAway)) fs::rename(sAway, sDisc); // the player puts the disc back
    };
    struct Run {
        size_t mPasses;
        int mPauses;
        bool mPresentAfter;
    };
    // One frame's worth of work, the same for capture and replay except for moving the directory.
    // The counters start from zero each time and the pauses are taken as a difference, so the two
    // results can be compared directly.
    const auto run = [&](bool takeAway) {
        sShown.clear();
        sFields = 0;
        const int pauses = fe.GetPauseRequests();
        if (takeAway) fs::rename(sDisc, sAway);
        // The drive has to be told before the task runs, because the task acts on the status set
        // here. Without this the first pass would not see that the directory has gone.
        TellDriveOfHostDisc(); // the frame's telling
        DVDErrorTask(nullptr, 0);
        TellDriveOfHostDisc(); // the next frame's
        return Run{sShown.size(), fe.GetPauseRequests() - pauses, DVDGetDriveStatus() != kDvdDriveNoDisc};
    };
    ASSERT_TRUE(Joylog::StartCapturing("disc_away.jlg", "disc_away_saved.jlg"));
    const Run captured = run(true);
    Joylog::StopCapturing();
    EXPECT_EQ(captured.mPasses, 5u) << "shown until the disc came back";
    EXPECT_EQ(captured.mPauses, 1);
    EXPECT_TRUE(captured.mPresentAfter);

    ASSERT_TRUE(Joylog::StartReplaying("disc_away.jlg"));
    // The directory stays in place this time, so the five passes and the pause request can come
    // only from the log.
    const Run replayed = run(false);
    EXPECT_EQ(replayed.mPasses, captured.mPasses);
    EXPECT_EQ(replayed.mPauses, captured.mPauses);
    EXPECT_TRUE(replayed.mPresentAfter);
    EXPECT_TRUE(Joylog::ReplayRanToEnd()) << Joylog::GetReplayEndReason();
    Joylog::StopReplaying();

    PlatformDvdSetTestMode(true);
    // An empty old root means there was none to go back to. Otherwise it is restored before the
    // temporary directory is deleted, so the disc root doesn't name a directory that has gone.
    if (!oldRoot.empty()) {
        EXPECT_TRUE(PlatformDiscSetRoot(oldRoot.c_str(), err, sizeof(err))) << err;
    }
    fs::remove_all(dir);
}

// The game's own pause wiring: the error package pauses the data layer and
// sound once, and taking it down resumes them and tells the front end.
TEST_F(DiscErrorTest, ADiscTakenAwayPausesTheGameUntilItReturns) {
    FEManager& fe = *FEManager::mInstance;
    // Other tests share these counters, so their values before the run are the base and the checks
    // below look at the change.
    const int dataPauses = DALPauseStates::GetPauseRequests(), events = fe.GetEvents();
    PlatformDvdSetDriveStatus(kDvdDriveNoDisc, 3);
    struct Seen {
        bool mPaused;
        int mErrors, mDataPauses;
        std::string mPackage;
    };
    static std::vector<Seen> sSeen;
    sSeen.clear();
    // Copies the state out in every pass, because the package, the pause and the error count are
    // all taken back before the task returns.
    gDiscErrorPassHook = [](int) {
        const cFEng& e = *cFEng::mInstance;
        sSeen.push_back(
            Seen{e.IsPausedForError(), e.GetNumErrorScreenPackages(), DALPauseStates::GetPauseRequests(), e.GetErrorPackage()});
    };
    DVDErrorTask(nullptr, 0);
    ASSERT_FALSE(sSeen.empty());
    for (const Seen& seen : sSeen) {
        EXPECT_TRUE(seen.mPaused);
        EXPECT_EQ(seen.mErrors, 1) << "pushed once however many passes show it";
        EXPECT_EQ(seen.mDataPauses, dataPauses + 1);
        EXPECT_EQ(seen.mPackage, kDiscErrorPackage);
    }
    EXPECT_FALSE(cFEng::mInstance->IsErrorState());
    EXPECT_FALSE(cFEng::mInstance->IsPausedForError());
    EXPECT_EQ(DALPauseStates::GetPauseRequests(), dataPauses);
    EXPECT_FALSE(IsSoundControlStateOn(16));
    EXPECT_EQ(fe.GetEvents(), events + 1);
    EXPECT_EQ(fe.GetLastEvent(), 4);
}

// The autosave's pause in a race is of a kind with no flow of its own: the
// front end takes it back at once, and the autosave's own release as it
// leaves finds nothing left to take, so the game is never left paused.
TEST(AutosavePause, TheAutosavesPauseAndItsReleaseLeaveNoPauseBehind) {
    ASSERT_NE(FEManager::mInstance, nullptr);
    // The checks below compare with 0 and not with a starting value, so they mean something only
    // if no pause is outstanding here.
    ASSERT_EQ(DALPauseStates::GetPauseRequests(), 0);
    Uq::Memcard::MCFlowServices& services = Uq::Memcard::MCFlowServices::Get();
    services.RequestPause();
    EXPECT_EQ(FEManager::mInstance->GetLastPauseRequest().mReason, Uq::Memcard::kPauseForMemcard) << "the front end heard it";
    EXPECT_EQ(DALPauseStates::GetPauseRequests(), 0);
    // The request was already taken back, so this release finds a count of 0 and must leave it
    // there. Going to -1 would swallow the next real pause.
    services.RequestUnPause();
    EXPECT_EQ(DALPauseStates::GetPauseRequests(), 0);
    DALPauseStates::PauseOnEndOfRender();
    EXPECT_FALSE(DALPauseStates::IsPaused());
    FEngHud::sShouldCreateHUD = true; // as the race's end would
}

// The sample disc's global bundle holds "DiscError.fng": made resident, the
// engine runs it as an error package while the disc is away, shows the
// message in its text object, and the active-screens checksum the input log
// folds covers it.
TEST_F(DiscErrorTest, TheEngineRunsTheSampleDiscsDiscErrorScreenWhileTheDiscIsAway) {
    FEngine* engine = cFEng::mInstance->GetEngine();
    ASSERT_NE(engine, nullptr) << "start-up made the engine";
    std::ifstream file(std::string(KL_SAMPLE_DISC) + "/GLOBAL/GLOBALB.LZC", std::ios::binary);
    // The extra parentheses round the first iterator are needed: without them the line would
    // declare a function and not a vector.
    std::vector<u8> block((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that can't be opened leaves the block empty, so this one check covers a missing file
    // and a short one before the header is copied out.
    ASSERT_GE(block.size(), sizeof(LZHeader)) << "the sample disc is built";
    LZHeader header;
    std::memcpy(&header, block.data(), sizeof header);
    // Static because the loader is handed a chunk inside this buffer. A failed ASSERT returns from
    // the test before the unload, and a local buffer would be freed while the chunk is still
    // loaded.
    static std::vector<u8> sBundle;
    sBundle.assign(header.mUncompressedSize, 0);
    ASSERT_TRUE(LZDecompressChecked(block.data(), u32(block.size()), sBundle.data(), u32(sBundle.size())).Ok());
    // Only its own package chunk: the rest of the bundle (the start-up's
    // loading packages among it) is another subsystem's.
    std::vector<bChunk*> packages;
    // Walks the top level only: GetSize leaves out the chunk's own header, so a chunk at 0 with
    // size 100 puts the next at sizeof(bChunk) + 100, and nested chunks are stepped over with
    // their parent. The condition stops when no whole header is left.
    for (size_t at = 0; at + sizeof(bChunk) <= sBundle.size();) {
        bChunk* c = reinterpret_cast<bChunk*>(sBundle.data() + at);
        if ((c->GetID() == ChunkIds::kFEngPackage || c->GetID() == ChunkIds::kFEngPackageB) &&
            FEPackageChunk::GetNameHash(c) == FEHashUpper(kDiscErrorPackage))
            packages.push_back(c);
        at += sizeof(bChunk) + c->GetSize();
    }
    ASSERT_EQ(packages.size(), 1u);
    ASSERT_EQ(LoaderFEngPackage(packages[0]), 1);
    ASSERT_NE(FEPackageManager::mInstance->FindFEPackageData(kDiscErrorPackage), nullptr);
    // Taken after the package is loaded but before it is shown, so the difference seen during the
    // passes comes from the active screen and not from the loading.
    const unsigned before = FEngGetActiveScreensChecksum();
    PlatformDvdSetDriveStatus(kDvdDriveNoDisc, 3);
    struct Seen {
        bool mActive, mErrorPackage, mDrawnAlone;
        u32 mErrors;
        unsigned mChecksum;
        std::u16string mText;
    };
    static std::vector<Seen> sSeen;
    sSeen.clear();
    gDiscErrorPassHook = [](int) {
        // The lookup can give null, so every later use tests p first. A missing package is then
        // recorded as inactive and reported by the checks after the run, with no crash inside the
        // hook.
        FEPackage* p = FEPackageManager::mInstance->FindPackage(kDiscErrorPackage);
        Seen seen{p != nullptr, p && p->mIsErrorPackage, g_discErrorOccured, cFEng::mInstance->GetEngine()->mNumErrorPackages,
                  FEngGetActiveScreensChecksum(), u""};
        // The cast below relies on this hash naming a string object. If the object isn't found the
        // text stays empty, and the comparison with the no-disc message fails.
        if (FEObject* text = p ? p->FindObjectByHash(kDiscErrorTextHash) : nullptr)
            seen.mText = static_cast<FEString*>(text)->mString.GetString();
        sSeen.push_back(seen);
    };
    DVDErrorTask(nullptr, 0);
    ASSERT_FALSE(sSeen.empty());
    for (const Seen& seen : sSeen) {
        EXPECT_TRUE(seen.mActive);
        EXPECT_TRUE(seen.mErrorPackage);
        EXPECT_TRUE(seen.mDrawnAlone) << "only it is drawn while the flag is up";
        EXPECT_EQ(seen.mErrors, 1u);
        // The checksum is a plain sum with one name hash per active screen, so taking the screen
        // down must bring back exactly the earlier value. It uses bStringHash, whereas the chunk
        // above was found by FEHashUpper.
        EXPECT_EQ(seen.mChecksum, before + bStringHash(kDiscErrorPackage));
    }
    EXPECT_EQ(sSeen.front().mText, Message(GC_GetOSLanguage(), 1));
    cFEng::mInstance->ServiceFengOnly(); // the queued pop is carried out by the next service
    EXPECT_EQ(FEPackageManager::mInstance->FindPackage(kDiscErrorPackage), nullptr) << "taken down when the disc returns";
    EXPECT_EQ(engine->mNumErrorPackages, 0u);
    EXPECT_EQ(FEngGetActiveScreensChecksum(), before);
    // Unloaded only after the running package has been taken down, so no active screen is left
    // using the chunk's data.
    UnloaderFEngPackage(packages[0]);
    EXPECT_EQ(FEPackageManager::mInstance->FindFEPackageData(kDiscErrorPackage), nullptr);
}

// The name hashes of the front-end packages at a sample-disc bundle's top
// level; a compressed block is opened first. Empty when the file is missing.
std::vector<u32> SampleDiscPackagesIn(const char* file, bool compressed) {
    std::ifstream in(std::string(KL_SAMPLE_DISC) + "/" + file, std::ios::binary);
    std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (compressed) {
        // Checked before the copy, since a missing or cut-off file has no whole header to read.
        // The caller then gets an empty list, which it sees as a count of 0.
        if (bytes.size() < sizeof(LZHeader)) return {};
        LZHeader header;
        std::memcpy(&header, bytes.data(), sizeof header);
        std::vector<u8> open(header.mUncompressedSize, 0);
        if (!LZDecompressChecked(bytes.data(), u32(bytes.size()), open.data(), u32(open.size())).Ok()) return {};
        // From here on the opened data takes the place of the file's bytes, so one loop serves
        // both kinds of bundle.
        bytes.swap(open);
    }
    std::vector<u32> names;
    // Written as a sum on purpose: with an empty file, size minus header would wrap round to a
    // huge unsigned number and the loop would read past the end.
    for (size_t at = 0; at + sizeof(bChunk) <= bytes.size();) {
        const bChunk* c = reinterpret_cast<const bChunk*>(bytes.data() + at);
        if (c->GetID() == ChunkIds::kFEngPackage || c->GetID() == ChunkIds::kFEngPackageB)
            names.push_back(FEPackageChunk::GetNameHash(c));
        at += sizeof(bChunk) + c->GetSize();
    }
    return names;
}

// The unplugged message can come up anywhere, so it rides in the global
// bundle; the movie and subtitle screens come with the front end and with
// the in-race movies' bundle.
TEST(SampleDiscPackages, TheUnpluggedMessageIsGlobalAndTheMovieScreensInTheFrontEndAndMovieBundles) {
    const struct {
        const char* mFile;
        bool mCompressed;
        const char* mPackage;
    } rows[] = {
        {"GLOBAL/GLOBALB.LZC", true, "ControllerUnplugged.fng"},
        {"FRONTEND/FRONTB1.BUN", false, "FEAnyMovie.fng"},
        {"FRONTEND/FRONTB1.BUN", false, "FESubtitler.fng"},
        {"GLOBAL/InGameMovie.bun", false, "FEAnyMovie.fng"},
        {"GLOBAL/InGameMovie.bun", false, "FESubtitler.fng"},
    };
    for (const auto& r : rows) {
        const std::vector<u32> names = SampleDiscPackagesIn(r.mFile, r.mCompressed);
        // Exactly one is asked for, so a missing file or package fails with 0 and a package
        // bundled twice fails with 2.
        EXPECT_EQ(std::count(names.begin(), names.end(), FEHashUpper(r.mPackage)), 1) << r.mPackage << " in " << r.mFile;
    }
}

TEST_F(DiscErrorTest, AMovieIsShutDownWhenTheDiscCanBeReadAgain) {
    // Only marks a movie as playing; the shutdown and completion counts are read next, so that the
    // checks see the change made when the two no-disc polls are over.
    MoviePlayer::PlatformSetMoviePlaying(true);
    const int shutdowns = MoviePlayer::GetShutdowns(), completed = FEStateManager::sMoviesCompleted;
    PlatformDvdSetDriveStatus(kDvdDriveNoDisc, 2);
    DVDErrorTask(nullptr, 0);
    EXPECT_FALSE(MoviePlayer::IsMoviePlaying());
    EXPECT_EQ(MoviePlayer::GetShutdowns(), shutdowns + 1);
    EXPECT_EQ(FEStateManager::sMoviesCompleted, completed + 1);
}

TEST_F(DiscErrorTest, NoScreenOverMemoryCardWork) {
    {
        // The inner scope matters: the flow counts as the current memory-card flow while it lives,
        // and its end clears sInstance. Without that, the busy-card half below would be testing
        // the flow a second time.
        WiiMemcardStateManager flow(nullptr, FEMemcardStateManager::kEntryStartupCheck);
        flow.ChangeState(3);
        PlatformDvdSetDriveStatus(kDvdDriveCoverOpen, 5);
        for (int i = 0; i < 5; ++i) DVDErrorTask(nullptr, 0);
        EXPECT_TRUE(sShown.empty());
        EXPECT_EQ(cFEng::mInstance->GetPushes(), 0);
    }
    // Busy card (data-access id 19012): the task only tells the card layer (19015 = 16).
    EXPECT_EQ(FEMemcardStateManager::sInstance, nullptr);
    gTheDALManager.ServeInt(19012, 1);
    // Starts at 0 so that the 16 read back afterwards must have been written by the task.
    gTheDALManager.ServeInt(19015, 0);
    PlatformDvdSetDriveStatus(kDvdDriveCoverOpen, 5);
    DVDErrorTask(nullptr, 0);
    EXPECT_TRUE(sShown.empty());
    int shown = 0;
    EXPECT_TRUE(gTheDALManager.GetInt(19015, shown));
    EXPECT_EQ(shown, 16);
}

TEST_F(DiscErrorTest, FatalShowsMessageFourAndOnlyThePowerButtonEndsIt) {
    // A count of -1 holds the status until something sets another, so nothing in the script ends
    // this loop by itself.
    PlatformDvdSetDriveStatus(kDvdDriveFatal, -1);
    gDiscErrorPassHook = [](int pass) {
        sShown.push_back(Text());
        // Pressed late to show that the message stays up by itself for a long time. The press made
        // in pass 300 still leaves pass 301 showing the message, hence at least 302 entries.
        if (pass == 300) PlatformPressPowerButton();
    };
    // The test's way out of the loop once the leave was asked for (the console never comes back).
    PlatformSetLeaveHook([](PlatformLeave how) {
        sLeaves.push_back(how);
        PlatformDvdSetDriveStatus(kDvdDriveReady, -1);
        PowerButtonPressed = false;
        return false;
    });
    DVDErrorTask(nullptr, 0);
    ASSERT_EQ(sLeaves.size(), 1u);
    EXPECT_EQ(sLeaves[0], PlatformLeave::kShutdown);
    ASSERT_GE(sShown.size(), 302u);
    for (size_t i = 0; i < 302; ++i) ASSERT_EQ(sShown[i], Message(2, 4)) << "pass " << i;
}

TEST_F(DiscErrorTest, ResetActsOnReleaseAndWaitsForASave) {
    PlatformSetResetButton(true);
    DVDErrorTask(nullptr, 0);
    EXPECT_TRUE(sLeaves.empty()) << "held: nothing yet";
    PlatformSetResetButton(false);
    DVDErrorTask(nullptr, 0);
    ASSERT_EQ(sLeaves.size(), 1u);
    EXPECT_EQ(sLeaves[0], PlatformLeave::kRestart);

    // Pressed and released while the card is busy: remembered, then carried out.
    sLeaves.clear();
    gTheDALManager.ServeInt(19012, 1);
    PlatformSetResetButton(true);
    DVDErrorTask(nullptr, 0);
    PlatformSetResetButton(false);
    // Several calls with the button already up show that the remembered reset is neither carried
    // out early nor lost while the card stays busy.
    for (int i = 0; i < 3; ++i) DVDErrorTask(nullptr, 0);
    EXPECT_TRUE(sLeaves.empty()) << "the save is still running";
    gTheDALManager.ServeInt(19012, 0);
    DVDErrorTask(nullptr, 0);
    ASSERT_EQ(sLeaves.size(), 1u);
    EXPECT_EQ(sLeaves[0], PlatformLeave::kRestart);
}

TEST_F(DiscErrorTest, ResetAfterTheDiscWentMissingReturnsToTheMenu) {
    PlatformDvdSetDriveStatus(kDvdDriveNoDisc, -1);
    // The button is down in one pass and up in the next because the reset acts on release. Both
    // happen inside the loop, as the task doesn't return while the disc is missing.
    gDiscErrorPassHook = [](int pass) {
        if (pass == 2) PlatformSetResetButton(true);
        if (pass == 3) PlatformSetResetButton(false);
    };
    PlatformSetLeaveHook([](PlatformLeave how) {
        sLeaves.push_back(how);
        PlatformDvdSetDriveStatus(kDvdDriveReady, -1);
        return false;
    });
    DVDErrorTask(nullptr, 0);
    ASSERT_EQ(sLeaves.size(), 1u);
    // The same button gives kRestart when the disc is present; with the disc gone the exit is to
    // the menu.
    EXPECT_EQ(sLeaves[0], PlatformLeave::kReturnToMenu);
}

TEST_F(DiscErrorTest, HomeMenuChoicesAndTheirExitsPrepareForShutdown) {
    ASSERT_NE(WiiHomeMenu::mObj, nullptr);
    ASSERT_NE(g_pUqXSound, nullptr);
    const PadBackEnd backEnd = PlatformPadGetBackEnd();
    PlatformPadUseScript(PadScript()); // the back end that logs motor commands
    struct Case {
        bool toMenu, reset, power;
        PlatformLeave leave;
    } cases[] = {{true, false, false, PlatformLeave::kReturnToMenu},
                 {false, true, false, PlatformLeave::kRestart},
                 {false, false, true, PlatformLeave::kShutdown}};
    for (const Case& c : cases) {
        sLeaves.clear();
        PlatformPadClearMotorLog();
        // Starts all four motors so that there is something to stop. These commands fill log
        // entries 0 to 3, so the stops made on the way out are entries 4 to 7 and the total is 8;
        // channel 2, for instance, is stopped by entry 6.
        for (s32 ch = 0; ch < 4; ++ch) WPADControlMotor(ch, WPAD_MOTOR_RUMBLE);
        const int closes = g_pUqXSound->GetCloses();
        WiiHomeMenu::mObj->mReturnToMenu = c.toMenu;
        WiiHomeMenu::mObj->mReset = c.reset;
        if (c.power) PlatformPressPowerButton();
        DVDErrorTask(nullptr, 0);
        ASSERT_EQ(sLeaves.size(), 1u);
        EXPECT_EQ(sLeaves[0], c.leave);
        EXPECT_EQ(g_pUqXSound->GetCloses(), closes + 1) << "sound closed";
        const PadMotorCommand* log = nullptr;
        const int n = PlatformPadMotorLog(&log);
        ASSERT_EQ(n, 8);
        for (s32 ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(log[4 + ch].mChannel, ch);
            EXPECT_EQ(log[4 + ch].mCommand, WPAD_MOTOR_STOP);
        }
        EXPECT_TRUE(AbortBootRetraceCallback);
        // Undoes what the exit left behind before the next case: a choice or power press still set
        // would ask for another exit, and the pad queue was shut down by this one.
        WiiHomeMenu::mObj->mReturnToMenu = WiiHomeMenu::mObj->mReset = false;
        PowerButtonPressed = false;
        KPADStatusQueue::Init();
    }
    if (backEnd == PadBackEnd::kNone) PlatformPadUseNone();
}

TEST(PlatformLanguage, HostLocaleGivesTheConsoleLanguage) {
    struct Case {
        const char* locale;
        // The language is the part before the territory, encoding or modifier, so "nl_BE@euro" is
        // Dutch. Chinese also needs the territory: TW is traditional and CN simplified. Unlisted
        // languages, "C", "POSIX" and null give English, and "french" shows that the first two
        // letters alone are not enough.
        u8 language;
    } cases[] = {{"fr_FR.UTF-8", SC_LANG_FRENCH}, {"de_DE", SC_LANG_GERMAN},  {"en_GB.UTF-8", SC_LANG_ENGLISH},
                 {"it", SC_LANG_ITALIAN},         {"nl_BE@euro", SC_LANG_DUTCH}, {"es_ES", SC_LANG_SPANISH},
                 {"ja_JP.eucJP", SC_LANG_JAPANESE}, {"ko_KR", SC_LANG_KOREAN}, {"zh_TW", SC_LANG_TRAD_CHINESE},
                 {"zh_CN.UTF-8", SC_LANG_SIMP_CHINESE}, {"C", SC_LANG_ENGLISH}, {"POSIX", SC_LANG_ENGLISH},
                 {"sv_SE", SC_LANG_ENGLISH}, {"french", SC_LANG_ENGLISH}, {nullptr, SC_LANG_ENGLISH}};
    for (const Case& c : cases) EXPECT_EQ(ScLanguageFromLocale(c.locale), c.language) << (c.locale ? c.locale : "null");
}

TEST_F(DiscErrorTest, TheFrontEndStartsTheMemcardManagerAndPumpsItEveryFrame) {
    FEManager::Init();
    // Asserted before the reference below is bound, since a null instance would otherwise be
    // dereferenced.
    ASSERT_NE(Uq::Memcard::MemcardManager::spInstance, nullptr) << "made with the front end";
    Uq::Memcard::MemcardManager& m = *Uq::Memcard::MemcardManager::spInstance;
    ASSERT_NE(m.GetLibrary(), nullptr);
    // Counted as a difference because the manager may have been updated before this test: three
    // front-end updates must add exactly three.
    const int before = m.GetUpdates();
    for (int i = 0; i < 3; ++i) FEManager::mInstance->Update();
    EXPECT_EQ(m.GetUpdates(), before + 3);
}

} // namespace platform_startup_test
