// Start-up and the frames: the order of every call against the published
// order, what a reduced frame leaves out, the outer loop's pacing, the
// simulation step under the development locks, skipped drawing, code reclaim,
// no allocation per frame, and the input log through whole frames (capture,
// save, replay; loss of step by checksum; the recorded settings).
#include "main/main_loop.h"

#include "audio/game_audio.h"
#include "audio/vibelist.h"
#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_font.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_keyboard_input.h"
#include "fe/engine/fe_services.h"
#include "fe/ingame/photo_mode.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/wii_home_menu.h"
#include "fe/ui/wii_strap_screen.h"
#include "foundation/base/setting_registry.h"
#include "foundation/base/ticker.h"
#include "foundation/joylog/joylog.h"
#include "foundation/math/bmath.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/lazy_static_buffers.h"
#include "foundation/syslib/timer.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/joylog/joylog_services.h"
#include "main/main_step.h"
#include "main/real_time.h"
#include "platform/host_io.h"
#include "platform/os_arena.h"
#include "platform/os_report.h"
#include "platform/os_time.h"
#include "render/render_startup.h"
#include "render/assets/texture_pack_format.h"
#include "render/engine/display.h"
#include "movie/movie_display.h"
#include "movie/movie_player.h"
#include "movie/shape.h"
#include "save/memcard_file.h"
#include "save/memcard_thread.h"
#include "save/save_startup.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/unplug_error_allowable.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace main_loop_test {

// The front end's and the platform's statics as the first start-up step finds them.
struct Statics {
    bool mTaken = false;
    unsigned mUnplugListed = 0;
    bool mKeyboardCapturing = true;
    u32 mNormal = 0, mTint = 0, mRapsheet = 0;
    u32 mPhotoWide = 0, mPhotoStandard = 0, mPhotoStart = 0;
    bool mBuffersAllocated = true;
    int mFonts = -1;
    std::vector<u32> mProfileRecords, mCareerRecords; // name hashes
    int mMovieVolume = 0;
    bool mMovieNamed = true, mMovieLooping = true;
    std::string mMemcardAllocatorName;
    int mMemcardAllocatorPool = -1;
    int mMemcardPlainFlags = -1, mMemcardHighFlags = -1; // of a plain request and one hinted to the high end
    int mMessengerTicks = -1;
    bool mMovieTextureClear = false;
    std::string mShapeAllocatorName;
    int mShapePlainFlags = -1;
};
Statics sAtFirstStep;
u32 Packed(const FEColor& c) { return u32(c.a) << 24 | u32(c.r) << 16 | u32(c.g) << 8 | u32(c.b); }

std::vector<std::string> sSteps;
void Record(const char* step) {
    if (!sAtFirstStep.mTaken) {
        Statics& s = sAtFirstStep;
        s.mTaken = true;
        s.mUnplugListed = IUnplugErrorAllowable::Count();
        s.mKeyboardCapturing = FEKeyboardInput::GetInterface()->IsCapturing();
        s.mNormal = Packed(cFEngGameInterface::gNormal);
        s.mTint = Packed(cFEngGameInterface::gTint);
        s.mRapsheet = Packed(cFEngGameInterface::gRapsheet);
        s.mPhotoWide = kPhotoModeWideScreen;
        s.mPhotoStandard = kPhotoModeStandardScreen;
        s.mPhotoStart = kPhotoModeStartMessage;
        s.mBuffersAllocated = sLazyStaticBuffers.IsAllocated();
        s.mFonts = CountFonts();
        for (const Uq::Memcard::IMemcardSavable* r : Uq::Memcard::MemcardProfile::GetSavables()) s.mProfileRecords.push_back(r->GetNameHash());
        for (const Uq::Memcard::IMemcardSavable* r : Uq::Memcard::MemcardCareer::GetSavables()) s.mCareerRecords.push_back(r->GetNameHash());
        const MoviePlayer::Settings& movie = MoviePlayer::GetSettings();
        s.mMovieVolume = movie.mVolume;
        s.mMovieNamed = movie.mFilename[0] != '\0';
        s.mMovieLooping = movie.mLooping != 0;
        s.mMemcardAllocatorName = MemcardAlloc::gMemcardMemoryAllocator.GetName();
        s.mMemcardAllocatorPool = MemcardAlloc::gMemcardMemoryAllocator.GetPool();
        const Uq::TagValuePair plain{Uq::kTagEnd, 0, nullptr}, high{Uq::kTagHighEnd, 1, nullptr};
        s.mMemcardPlainFlags = MemcardAlloc::gMemcardMemoryAllocator.FlagsFor(plain);
        s.mMemcardHighFlags = MemcardAlloc::gMemcardMemoryAllocator.FlagsFor(high);
        s.mMessengerTicks = MessengerCreationTimer.GetPackedTime();
        static const TextureInfo kClear{};
        s.mMovieTextureClear = std::memcmp(&MovieTextureInfo, &kClear, sizeof kClear) == 0;
        s.mShapeAllocatorName = gShapeMemoryAllocator.GetName();
        s.mShapePlainFlags = gShapeMemoryAllocator.FlagsFor(plain);
    }
    sSteps.emplace_back(step);
}

std::vector<std::string> sStartupSteps;
std::vector<std::string> sFirstFrameSteps;
bool sRunOnceCodeListedAfterStartup = false;
bool sRunOnceCodeListedAfterFirstFrame = true;
int sVideoModeAfterStartup = -1;

std::string sReport;
void CaptureReport(const char* text) { sReport += text; }

class MainEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(PlatformArenaInit());
        SetMainStepListener(Record);
        InitializeEverything(0, nullptr);
        sStartupSteps = sSteps;
        sVideoModeAfterStartup = GetVideoMode();
        sRunOnceCodeListedAfterStartup = gCodeSpaceToRecycle != nullptr;
        sSteps.clear();
        MainLoop(16 << 16);
        sFirstFrameSteps = sSteps;
        sRunOnceCodeListedAfterFirstFrame = gCodeSpaceToRecycle != nullptr;
        SetMainStepListener(nullptr);
    }
    // As the program does before it returns: reads may still be in flight, and
    // the file-device workers must stop before the statics they use are gone.
    void TearDown() override { SYSTEM_runexits(); }
};
const auto* const sEnvironment = ::testing::AddGlobalTestEnvironment(new MainEnvironment);

// Steps of one call, with the listener on.
template <class F>
std::vector<std::string> StepsOf(F run) {
    sSteps.clear();
    MainStepListener old = SetMainStepListener(Record);
    run();
    SetMainStepListener(old);
    return sSteps;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Settings, time and the input log back to a normal run after each test.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOldSink = PlatformSetReportSink(CaptureReport);
        sReport.clear();
        SetFramePacing(FramePacing::kVideoField);
        CurrentVideoMode = 0; // as start-up left it
    }
    void TearDown() override {
        Joylog::StopCapturing();
        Joylog::StopReplaying();
        PlatformHostIOUseMemory(false);
        Tweak_LockSimStep = 0;
        LOCK_TO_30 = false;
        Tweak_FullRiredMode = false;
        Tweak_DisplayFrameInFullRiredMode = false;
        gFramesToSkip = 0;
        TheGameFlowManager.SetState(GAMEFLOW_STATE_NONE);
        SetFramePacing(FramePacing::kWallClock);
        PlatformSetReportSink(mOldSink);
        if (Sim::Exists()) Sim::Shutdown();
    }
    PlatformReportSink mOldSink = nullptr;
};

const std::vector<std::string> kStartupSteps = {
    // memory
    "bReserveMemoryPool(7)", "bReserveMemoryPool(8)", "bMemoryCreateTempHeapPool(24576)", "bInitTicker(60000.0f)",
    "bInitSharedStringPool(40960)", "AttribAlloc::Init()",
    // platform: configuration, base library, OS, disc, video and pad, the arena
    // and heap, threads and the 100 Hz timer, the disc id, the file system, the
    // whole-file loader, the disc-error task, auto-fatal off, the quantisation
    // registers, static buffers, the power callback
    "InitPlatform()", "SCInit()", "bBaseLibraryInit()", "OSInit()", "DVDInit()", "VIInit()", "PADInit()",
    "arenaLo = OSGetArenaLo()", "bMemoryInit()", "THREAD_init()", "TIMER_init(100)",
    "g_GC_Disk_GameName = FirstWord(DVDGetCurrentDiskID()->mGameName)", "FILE_getopts(&opts)", "FILE_setopts(&opts)",
    "FILE_init(nullptr, 0)", "ASYNCFILE_init(16, 0)", "InstallDVDErrorTask()", "DVDSetAutoFatalMessaging(false)",
    "SetQuantisationRegisters()", "sLazyStaticBuffers.Allocate()", "OSSetPowerCallback(PowerCallback)",
    "FirstBreakpoint()",
    // sound data, action names, renderer
    "InitAEMSMgr()", "ActionInit()", "ClearXenonEmitters()", "Render::Init()",
    // the wrist-strap screen
    "WiiStrapScreen::mObj = &sStrapScreen",
    // damage, tracing, controllers, data access, pointer lists
    "DamagePublic::Init()", "bMemoryTracing = true", "WiiLowLevelControllerInit()", "gTheDALManager.Init()",
    "bMathTimingTest()", "bPListInit(6144)",
    // advertising, input log, seed, queued files ... front-end packages
    "DynamicAds::Create()", "InitJoylog()", "SeedRandomNumber()", "InitQueuedFiles()", "emEventManagerInit()",
    "eMathInit()", "CarPartDB.Init()", "EmitterSystem::Init()", "DynamicSurface::Init()", "InitResourceLoader()",
    "InitializeSoundDriver()", "FEPackageManager::Init()",
    // the built-in bundle, the front-end manager (no ZQF\ZDIR.BIN on this disc: no pack-file driver)
    "LoadGlobalAChunks()", "FEManager::InitEngine()", "MakeFrontEndSavedRecords()",
    "LoadUniqueBootTextures()", "LoadingMonitor::Initialize()", "Localize::InitLocalization()",
    // the event system between quarter-size frame buffers
    "eAllocateFrameMallocBuffers(eGetDesiredFrameMallocBufferSize(false) / 4, 0x40)", "InitEventSystem()",
    "eFreeFrameMallocBuffers()",
    "LoadGlobalChunks()",
    // input
    "IOModule::GetIOModule()->Initialize()", "cFEngJoyInput::mInstance = &sJoyInput",
    "IOModule::GetIOModule()->EnableUpdating(true)",
    // the Home-button menu
    "WiiHomeMenu::mObj = &sHomeMenu", "WiiHomeMenu::mObj->Lockout(1)",
    "WiiHomeMenu::mObj->SetWallpaper(\"WII_WALLPAPER\", 3.0f)", "BootLoadingScreen(0)",
    "CarInfo_InitResourceCost()", "UserProfile::Init()", "FE::Career::FECareer::CreateInstance()", "BootLoadingScreen(0)",
    "UnlockSystem::Init()", "WWorld::Init()", "UnloadFrontEndVault()", "GManager::Init(\"GLOBAL\\\\GAMEPLAY.BIN\")",
    "BootLoadingScreen(0)",
    "GRaceDatabase::Init()", "DetectMacroPause(before, \"GRaceDatabase::Init()\")", "BootLoadingScreen(0)",
    "GManagerBase::mObj->InitializeVaultStreaming()", "GKerblineGame::Init()", "BootLoadingScreen(0)",
    "GInfractionManager::Init()", "GCareer::Init()", "WRaceLineManager::Init()", "Props::Init()", "InitCarRender()",
    "InitStandardModels()", "InitCarLoader()", "InitVehicleDamage()", "DebugVehicleSelection::Init()",
    "DebugWorld::Init()", "InitAnimCtrls()", "InitWorldModels()", "InitWorldAnims()", "InitSpaceNodes()",
    "TheICEManager.Init()", "ICE::User::Init()", "FEManager::InitICE()", "Physics::Info::Init()",
    "BootLoadingScreen(0)",
    "ReclaimCodeSpaceForFastMem(gGlobalConstructors, 32)", "BootLoadingScreen(0)",
    "TweakerServiceProfiler(true, 0)",
};

const std::vector<std::string> kFrameHead = {
    "MainLoopBreakpoint()", "PrepareRealTimestep(seconds)", "TellDriveOfHostDisc()", "bSyncTaskRun()",
    "Tovimc::REVInterface::RunFramePasses(RealTimeElapsed * 1000.0f)", "IOModule::GetIOModule()->Update()",
    "WiiHomeMenu::mObj->Update()",
};
const std::vector<std::string> kNoSimUpdates = {
    "QueueUpdate<EAnimUpdate>(RealTimeElapsed)", "QueueUpdate<ERenderUpdate>(RealTimeElapsed)",
    "QueueUpdate<ECameraUpdate>(RealTimeElapsed)",
};
const std::vector<std::string> kFrameServices = {
    "EventSys::Flush(1)", "Attrib::Database::CollectGarbage()", "ServicePlatform()", "ServiceJoylog()",
    "TheGameFlowManager.Service()", "TheGameFlowManager.CheckForDemoDiscTimeout()", "emProcessAllEvents()",
};
const std::vector<std::string> kFrameTail = {
    "FEManager::mInstance->Update()", "EventSys::Flush(0)", "g_pUqXSound->Update(RealTimeElapsed)",
    "ServiceResourceLoading()", "RenderConn::UpdateLoading()", "TheTrackStreamer.ServiceNonGameState()",
    "HandleTrackStreamerLoadingBar()", "TickOverTimeOfday()",
};
const std::vector<std::string> kDisplay = {"Main_DisplayFrame()"};
const std::vector<std::string> kFrameEnd = {
    "DamagePublic::Update()", "Sim::CaptureProfile()", "VerifyJoylogChecksum()", "AdvanceWorldTime()",
    "MaybePrintUnusedTextures()", "WiiHomeMenu::mObj->MaybeEnterModalLoop()", "AdvanceRealTime()",
    "ReclaimCodeSpaceForFastMem(gCodeSpaceToRecycle, 32)",
};

std::vector<std::string> FullFrame(bool sim, bool world, bool display, bool pause) {
    std::vector<std::string> s = Concat(kFrameHead, sim ? std::vector<std::string>{"Sim::QueueEvents(step)"} : kNoSimUpdates);
    s = Concat(s, kFrameServices);
    if (world) s.push_back("World_Service()");
    s = Concat(s, kFrameTail);
    if (display) s = Concat(s, kDisplay);
    s.push_back("DamagePublic::Update()");
    if (pause) s.push_back("DALPauseStates::PauseOnEndOfRender()");
    s.insert(s.end(), kFrameEnd.begin() + 1, kFrameEnd.end());
    return s;
}

TEST(Startup, RunsItsStepsInTheGivenOrder) {
    EXPECT_EQ(sStartupSteps, kStartupSteps);
    // What the steps leave behind.
    ASSERT_NE(WiiHomeMenu::mObj, nullptr);
    EXPECT_EQ(WiiHomeMenu::mObj->GetLockout() & 1u, 1u);
    EXPECT_STREQ(WiiHomeMenu::mObj->GetWallpaper(), "WII_WALLPAPER");
    EXPECT_FLOAT_EQ(WiiHomeMenu::mObj->GetWallpaperValue(), 3.0f);
    EXPECT_NE(WiiStrapScreen::mObj, nullptr); // without SkipFE the front end's loading shows it
    EXPECT_NE(g_pUqXSound, nullptr);
    EXPECT_NE(FEManager::mInstance, nullptr);
    EXPECT_NE(cFEngJoyInput::mInstance, nullptr);
    EXPECT_EQ(sVideoModeAfterStartup, 0); // the renderer's start-up set the display to the build region's 50 Hz
    EXPECT_EQ(eGetDisplaySystem(), 0);
    // The quarter-size buffers were freed again; the global loading made the full ones in the streaming pool.
    EXPECT_EQ(eGetCurrentFrameMallocBufferSize(), eGetDesiredFrameMallocBufferSize(false));
    EXPECT_NE(UserProfile::Get(), nullptr);
}

TEST(Startup, MakesTheProfileAndCareerRecordsAndTheOptionsAnswerFromThem) {
    ASSERT_NE(UserProfile::Get(), nullptr);
    ASSERT_NE(FE::Career::FECareer::sInstance, nullptr);
    // Each file's whole record list, in the order start-up made the records:
    // the static ones, the front end's, the profile's, the career's, the unlocks.
    auto names = [](const std::vector<Uq::Memcard::IMemcardSavable*>& records) {
        std::vector<u32> hashes;
        for (const Uq::Memcard::IMemcardSavable* r : records) hashes.push_back(r->GetNameHash());
        return hashes;
    };
    auto hashes = [](std::initializer_list<const char*> list) {
        std::vector<u32> out;
        for (const char* n : list) out.push_back(bStringHash(n));
        return out;
    };
    // The statistics register twice and keep the second name in both files.
    EXPECT_EQ(names(Uq::Memcard::MemcardProfile::GetSavables()),
              hashes({"GStatsImpl::SavableStats", "ProfileStats", "Jukebox", "VideoSettings", "ForceFeedbackSettings",
                      "GameplaySettings", "AudioSettings", "PlayerSettings0", "PlayerSettings1", "PlayerSettings2",
                      "PlayerSettings3", "UserProfile"}));
    EXPECT_EQ(names(Uq::Memcard::MemcardCareer::GetSavables()),
              hashes({"SPEECH DATA", "ProfileStats", "GameplayData", "RaceData", "FEPlayerCarDB", "MarkerSystem",
                      "FECareer", "CustomRaceDayMemcard", "UnlockSystem"}));
    // The options answer from the records, defaulted through them.
    int v = -1;
    ASSERT_EQ(gTheDALManager.GetInt(5065, v), 1);
    EXPECT_EQ(v, eIsWidescreen() ? 1 : 0);
    ASSERT_EQ(gTheDALManager.GetInt(5066, v), 1);
    EXPECT_EQ(v, int(UqXSND8Wrapper::GetDefaultPlatformAudioMode()));
    float f = 0.0f;
    ASSERT_EQ(gTheDALManager.GetFloat(5020, f), 1);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(UserProfile::Get()->GetPlayerSettings(3)->GetPlayerIndex(), 3);
    // The profile's playlist set-up started the jukebox afresh in mode 0.
    EXPECT_GE(GetVibelistState().mStarts, 1);
    EXPECT_TRUE(GetVibelistState().mReset);
    EXPECT_EQ(GetVibelistState().mMode, 0);
    // The scripts' camera override reaches the first player's record: outside
    // a race its camera is the close one.
    ASSERT_NE(Sim::gPresentationCalls.mGetPlayerCamera, nullptr);
    EXPECT_EQ(Sim::gPresentationCalls.mGetPlayerCamera(), int(PSC_CLOSE));
    EXPECT_EQ(Sim::gPresentationCalls.mIsPlayerCameraSelectable, &IsPlayerCameraSelectable);
    // The career ids read and change the saved career record.
    ASSERT_NE(DALGame::GetSource(), nullptr);
    EXPECT_EQ(DALGame::GetSource()->CareerRecord(), static_cast<DALCareerRecord*>(FE::Career::FECareer::sInstance));
}

TEST(Startup, TheFrontEndsStaticsHaveTheirFirstValuesBeforeTheFirstStep) {
    const Statics& s = sAtFirstStep;
    ASSERT_TRUE(s.mTaken);
    EXPECT_EQ(s.mUnplugListed, 0u) << "the unplug registry starts empty";
    EXPECT_FALSE(s.mKeyboardCapturing);
    EXPECT_EQ(s.mNormal, 0xFFE6E6C8u);
    EXPECT_EQ(s.mTint, 0xFFFFAF41u);
    EXPECT_EQ(s.mRapsheet, 0xFFAAE646u);
    EXPECT_EQ(s.mPhotoWide, FEHashUpper("SET_WIDESCREEN"));
    EXPECT_EQ(s.mPhotoStandard, FEHashUpper("SET_STANDARD"));
    EXPECT_EQ(s.mPhotoStart, FEHashUpper("START"));
    EXPECT_FALSE(s.mBuffersAllocated) << "the static buffers wait for the platform's start-up";
    EXPECT_TRUE(sLazyStaticBuffers.IsAllocated());
    for (int i = 0; i < LazyStaticBuffers::kCount; ++i) EXPECT_NE(sLazyStaticBuffers.Get(i), nullptr) << i;
    EXPECT_EQ(s.mFonts, 0) << "no font before the front end loads its own";
    // The save files' record lists hold only the records that are statics
    // themselves (the statistics, the speech's memory); the rest come with start-up.
    EXPECT_EQ(s.mProfileRecords, (std::vector<u32>{Uq::Memcard::MemcardChunk::StringHash("GStatsImpl::SavableStats")}));
    EXPECT_EQ(s.mCareerRecords, (std::vector<u32>{Uq::Memcard::MemcardChunk::StringHash("SPEECH DATA")}));
    EXPECT_EQ(s.mMovieVolume, 127) << "the movie player's settings are the defaults";
    EXPECT_FALSE(s.mMovieNamed);
    EXPECT_FALSE(s.mMovieLooping);
    EXPECT_EQ(s.mMemcardAllocatorName, "gMemcardMemoryAllocator");
    EXPECT_EQ(s.mMemcardAllocatorPool, 0);
    // The card's allocator has its ends swapped; the frame images' one has not.
    EXPECT_EQ(s.mMemcardPlainFlags & BMALLOC_LOW_END, 0) << "plain card requests take the top end";
    EXPECT_EQ(s.mMemcardHighFlags & BMALLOC_LOW_END, BMALLOC_LOW_END);
    EXPECT_EQ(s.mShapeAllocatorName, "shape_mem");
    EXPECT_EQ(s.mShapePlainFlags, BMALLOC_LOW_END);
    EXPECT_EQ(s.mMessengerTicks, 0) << "the messenger clock starts unset";
    EXPECT_TRUE(s.mMovieTextureClear) << "the movie's texture record starts all zero";
}

TEST(Startup, RunOnceCodeIsHandedOverAtTheEndOfTheFirstFrame) {
    EXPECT_TRUE(sRunOnceCodeListedAfterStartup);
    EXPECT_FALSE(sRunOnceCodeListedAfterFirstFrame);
    EXPECT_EQ(sFirstFrameSteps, FullFrame(false, false, true, false));
}

TEST_F(FrameTest, AFullFrameCallsEverythingInOrder) {
    struct Case {
        const char* what;
        GameFlowState state;
        bool fullRired, displayInFullRired, pause;
        bool world, display;
    } cases[] = {
        {"plain frame", GAMEFLOW_STATE_NONE, false, false, false, false, true},
        {"front end running: the world is serviced", GAMEFLOW_STATE_IN_FRONTEND, false, false, false, true, true},
        {"full-rired: no drawing", GAMEFLOW_STATE_NONE, true, false, false, false, false},
        {"full-rired with drawing", GAMEFLOW_STATE_NONE, true, true, false, false, true},
        {"a pause request waits for the end of the frame", GAMEFLOW_STATE_LOADING_FRONTEND, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        TheGameFlowManager.SetState(c.state);
        Tweak_FullRiredMode = c.fullRired;
        Tweak_DisplayFrameInFullRiredMode = c.displayInFullRired;
        // Forced: outside a race no pause is possible otherwise.
        if (c.pause) DALPauseStates::RequestPause(true);
        EXPECT_EQ(StepsOf([] { MainLoop(16 << 16); }), FullFrame(false, c.world, c.display, c.pause)) << c.what;
        if (c.pause) {
            EXPECT_TRUE(DALPauseStates::IsPaused());
            DALPauseStates::RequestUnPause();
            MainLoop(16 << 16);
        }
    }
}

TEST_F(FrameTest, AReducedFrameLeavesOutTheSimulationQueuesChecksumAndWorld) {
    const std::vector<std::string> expected = {
        "PrepareRealTimestep(d / 1000.0f)", "TellDriveOfHostDisc()", "Sim::Suspend()", "ServiceResourceLoading()",
        "IOModule::GetIOModule()->Update()", "FEManager::mInstance->Update()", "WiiHomeMenu::mObj->Update()",
        "TheTrackStreamer.ServiceGameState()", "TheTrackStreamer.ServiceNonGameState()",
        "g_pUqXSound->Update(RealTimeElapsed)", "eDisplayFrame()", "AdvanceRealTime()",
    };
    gFramesToSkip = 3; // reduced frames draw every time
    int drawn = eGetFrameCounter();
    EXPECT_EQ(StepsOf([] { MiniMainLoop(); }), expected);
    EXPECT_EQ(eGetFrameCounter(), drawn + 1);
    EXPECT_EQ(gFramesToSkip, 3);

    // Paced by the wall clock, reduced frames start at least 8 ms apart (the
    // wait counts from the last frame's start, so its own work is inside).
    // The start is read a step after the wait ends, so a busy host that
    // holds the thread off between the two makes one pair look closer: a
    // frame that does not wait at all comes out close every time.
    SetFramePacing(FramePacing::kWallClock);
    static unsigned starts[2];
    static int frame;
    float apart = 0.0f;
    for (int attempt = 0; attempt < 3 && apart < 7.5f; ++attempt) {
        frame = 0;
        MainStepListener previous = SetMainStepListener([](const char* step) {
            if (std::string(step) == "PrepareRealTimestep(d / 1000.0f)" && frame < 2) starts[frame++] = bGetTicker();
        });
        MiniMainLoop();
        MiniMainLoop();
        SetMainStepListener(previous);
        ASSERT_EQ(frame, 2);
        apart = std::max(apart, bGetTickerDifference(starts[0], starts[1]));
        EXPECT_GE(RealTimeElapsedQuantized, 28); // 8 ms at 1/3600 s, less the carried remainder
    }
    EXPECT_GE(apart, 7.5f);
}

TEST_F(FrameTest, TheStrapScreenRunsReducedFramesUntilItIsDismissed) {
    static WiiStrapScreen screen;
    screen = WiiStrapScreen();
    screen.mShowing = true;
    WiiStrapScreen* old = WiiStrapScreen::mObj;
    WiiStrapScreen::mObj = &screen;
    static int frames;
    frames = 0;
    MainStepListener previous = SetMainStepListener([](const char* step) {
        if (std::string(step) == "EventSys::Flush(1)") ADD_FAILURE() << "a reduced frame flushed an event queue";
        if (std::string(step) == "eDisplayFrame()" && ++frames == 3) WiiStrapScreen::mObj->ReportInput();
    });
    ShowStrapScreenUntilDone();
    SetMainStepListener(previous);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(WiiStrapScreen::mObj, nullptr);
    EXPECT_TRUE(screen.mFinished);
    WiiStrapScreen::mObj = old;
}

TEST_F(FrameTest, SkipFEStartsTheRaceInsteadOfTheFrontEnd) {
    SkipFE = 1;
    StartFirstGameFlowStep();
    SkipFE = 0;
    ASSERT_TRUE(TheGameFlowManager.IsPending());
    EXPECT_STREQ(TheGameFlowManager.GetPendingName(), "LoadingRegion"); // from no region: straight to the race

    StartFirstGameFlowStep();
    ASSERT_TRUE(TheGameFlowManager.IsPending());
    EXPECT_STREQ(TheGameFlowManager.GetPendingName(), "LoadingFrontEnd");
    TheGameFlowManager.SetSingleFunction(nullptr, 0, nullptr); // the loading chains are the game flow's tests
    EXPECT_FALSE(TheGameFlowManager.IsPending());
}

TEST_F(FrameTest, DrawingSkipsCountedFramesAndCountsDrawnTime) {
    gFramesToSkip = 2;
    int drawn = eGetFrameCounter();
    float hack = HackTime;
    Main_DisplayFrame();
    Main_DisplayFrame();
    EXPECT_EQ(eGetFrameCounter(), drawn);
    EXPECT_EQ(gFramesToSkip, 0);
    Main_DisplayFrame();
    EXPECT_EQ(eGetFrameCounter(), drawn + 1);
    EXPECT_FLOAT_EQ(HackTime, hack + 0.01666f);
}

TEST_F(FrameTest, TheOuterLoopIgnoresShortStepsAndClampsLongOnes) {
    SetFramePacing(FramePacing::kWallClock);
    PlatformClockUseVirtual(true, OSSecondsToTicks(1000));
    unsigned mark = bGetTicker();
    PlatformClockAdvance(OSMicrosecondsToTicks(100));
    EXPECT_EQ(OuterLoopPass(mark), 0); // 0.1 ms: no frame, the mark stays
    PlatformClockAdvance(OSMicrosecondsToTicks(150));
    EXPECT_EQ(OuterLoopPass(mark), 0); // 0.25 ms: still none
    PlatformClockAdvance(OSMicrosecondsToTicks(50));
    int elapsed = OuterLoopPass(mark); // 0.3 ms measured from the same mark
    EXPECT_NEAR(elapsed / 65536.0f, 0.3f, 0.001f);
    EXPECT_EQ(mark, bGetTicker());
    PlatformClockAdvance(OSSecondsToTicks(33));
    EXPECT_EQ(OuterLoopPass(mark), static_cast<int>(32000.0f * 65536.0f));
    EXPECT_EQ(RealTimeElapsedQuantized, 288); // the step cap of 50 Hz limits what the frame sees
    PlatformClockUseVirtual(false);

    // With no display each frame is one video field.
    SetFramePacing(FramePacing::kVideoField);
    EXPECT_EQ(OuterLoopPass(mark), 20 << 16);
    EXPECT_EQ(RealTimeElapsedQuantized, 72);
}

TEST_F(FrameTest, TheSimulationStepFollowsTheLocksWhileSoundKeepsTheWallClock) {
    SimTest::gTop = SimTest::TopControl();
    Sim::Init(UCrc32(SimTest::kTopActivityName), false);
    ASSERT_TRUE(Sim::Exists());
    struct Case {
        int lock;
        bool lockTo30, fullRired;
        float simSeconds;
    } cases[] = {
        {2, false, false, 2.0f / 60.0f},
        {2, true, false, 1.0f / 60.0f},
        {0, false, true, 8.0f / 60.0f}, // 1/6 s, at most 8 ticks of a frame
    };
    for (const Case& c : cases) {
        Tweak_LockSimStep = c.lock;
        LOCK_TO_30 = c.lockTo30;
        Tweak_FullRiredMode = c.fullRired;
        float before = Sim::GetTime();
        std::vector<std::string> steps = StepsOf([] { MainLoop(1 << 16); }); // 1 ms of wall-clock time
        EXPECT_NEAR(Sim::GetTime() - before, c.simSeconds, 1e-5f) << c.lock;
        EXPECT_FLOAT_EQ(g_pUqXSound->GetLastStep(), RealTimeElapsed);
        EXPECT_LT(RealTimeElapsed, 0.002f);
        EXPECT_EQ(steps[kFrameHead.size()], "Sim::QueueEvents(step)");
        EXPECT_NE(std::find(steps.begin(), steps.end(), "World_Service()"), steps.end()); // a simulation exists
    }
}

TEST_F(FrameTest, FramesAllocateNothing) {
    MainLoop(16 << 16);
    int before = bMemoryGetAllocationNumber();
    for (int i = 0; i < 100; ++i) MainLoop(16 << 16);
    EXPECT_EQ(bMemoryGetAllocationNumber(), before);
}

struct FrameRecord {
    int q;
    int timer;
    int loop;
    bool operator==(const FrameRecord&) const = default;
};

std::vector<FrameRecord> RunFrames(int count, int seed) {
    std::vector<FrameRecord> out;
    for (int i = 0; i < count; ++i) {
        int ms = 3 + (i * seed) % 41; // uneven steps, some above the 60 Hz cap
        MainLoop(ms << 16);
        out.push_back({RealTimeElapsedQuantized, RealTimer.GetPackedTime(), RealLoopCounter});
    }
    return out;
}

TEST_F(FrameTest, ACapturedRunReplaysItsStepsAndValues) {
    PlatformHostIOUseMemory(true);
    ResetTimeForTests();
    CurrentVideoMode = 1;
    ASSERT_TRUE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
    WriteJoylogFileHeader();
    SeedRandomNumber();
    std::vector<FrameRecord> captured = RunFrames(100, 7);
    unsigned seed = bDefaultSeed;
    ASSERT_TRUE(Joylog::Save());
    Joylog::StopCapturing();

    ResetTimeForTests();
    CurrentVideoMode = 1;
    bDefaultSeed = 1;
    ASSERT_TRUE(Joylog::StartReplaying("rep.jlg"));
    InitJoylog();
    SeedRandomNumber();
    std::vector<FrameRecord> replayed = RunFrames(100, 13); // other measurements: the log decides
    EXPECT_EQ(replayed, captured);
    EXPECT_EQ(bDefaultSeed, seed);
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_TRUE(Joylog::ReplayRanToEnd()) << Joylog::GetReplayEndReason();
    EXPECT_EQ(sReport.find("differs"), std::string::npos) << sReport;
}

// The summary's seed is the one the run started from, however far the
// generator has moved; and a replay names the clock its capture's steps came
// from, whatever clock paces the replay itself.
TEST_F(FrameTest, TheRunsSeedAndClockComeFromItsCaptureInAReplay) {
    PlatformHostIOUseMemory(true);
    for (FramePacing captured : {FramePacing::kVideoField, FramePacing::kWallClock}) {
        const bool virtualClock = captured == FramePacing::kVideoField;
        SetFramePacing(captured);
        UseFixedRandomSeed(true, 42);
        ASSERT_TRUE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
        WriteJoylogFileHeader();
        SeedRandomNumber();
        bRandom(100);
        EXPECT_EQ(GetRunSeed(), 42u);
        EXPECT_EQ(GetRunClockIsVirtual(), virtualClock);
        Joylog::StopCapturing();

        SetFramePacing(virtualClock ? FramePacing::kWallClock : FramePacing::kVideoField);
        UseFixedRandomSeed(true, 7);
        ASSERT_TRUE(Joylog::StartReplaying("cap.jlg"));
        InitJoylog();
        SeedRandomNumber();
        EXPECT_EQ(GetRunSeed(), 42u) << virtualClock;
        EXPECT_EQ(GetRunClockIsVirtual(), virtualClock);
        EXPECT_TRUE(Joylog::ReplayRanToEnd()) << Joylog::GetReplayEndReason();
    }
    UseFixedRandomSeed(false);
}

TEST_F(FrameTest, AChecksumDifferenceEndsTheReplayWithAMessage) {
    PlatformHostIOUseMemory(true);
    ResetTimeForTests();
    ASSERT_TRUE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
    WriteJoylogFileHeader();
    SeedRandomNumber();
    RunFrames(10, 3);
    Joylog::Save();
    Joylog::StopCapturing();

    ResetTimeForTests();
    ASSERT_TRUE(Joylog::StartReplaying("rep.jlg"));
    InitJoylog();
    SeedRandomNumber();
    RunFrames(4, 3);
    ASSERT_TRUE(Joylog::IsReplaying());
    RealLoopCounter += 1; // the run has drifted from the capture
    MainLoop(16 << 16);
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_FALSE(Joylog::ReplayRanToEnd());
    EXPECT_NE(sReport.find("checksum differs at frame 5: loop counter recorded 0x0004, now 0x0005"), std::string::npos)
        << sReport;
    // Play goes on live.
    MainLoop(16 << 16);
}

// An input log of these entries, ended by its checksum as a capture ends.
void WriteLog(const char* name, const u8* bytes, size_t size) {
    PlatformHostIOTruncate(name);
    PlatformHostIOAppend(name, bytes, static_cast<u32>(size));
    u8 trailer[kJoylogTrailerSize];
    JoylogEncodeTrailer(trailer, JoylogCrcUpdate(kJoylogCrcStart, bytes, static_cast<int>(size)));
    PlatformHostIOAppend(name, trailer, kJoylogTrailerSize);
}

TEST_F(FrameTest, NeitherCaptureNorReplayTakesNoChecksumButStillSeeds) {
    PlatformHostIOUseMemory(true);
    bDefaultSeed = 77;
    VerifyJoylogChecksum();
    EXPECT_EQ(bDefaultSeed, 77u);
    SeedRandomNumber();
    EXPECT_NE(bDefaultSeed, 77u);
}

TEST_F(FrameTest, AReplaySetsTheRecordedSettingsAndNoOthers) {
    PlatformHostIOUseMemory(true);
    SkipFENumLaps = 5;
    SkipFETrafficOncoming = 0.25f;
    UnlockAllThings = true;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "1_2_1");
    std::snprintf(SkipFEPlayer3Car, sizeof SkipFEPlayer3Car, "gt");
    SkipFEAssistLevel = 2;
    char error[160];
    ASSERT_TRUE(SetSettingByAssignment("SkipFENumPlayerScreens=2", error, sizeof error)) << error;
    ASSERT_TRUE(SetSettingByAssignment("RaceIntroPreMovie=Uq_Bumper", error, sizeof error)) << error;
    ASSERT_TRUE(Joylog::StartCapturing("cap.jlg", "rep.jlg"));
    WriteJoylogFileHeader();
    Joylog::StopCapturing();
    // The build string, the disc (its fingerprint and, no root being set here, an
    // empty path), the number settings, the race id's text, the players' cars and the checksum.
    constexpr int kRaceIdText = 2 + 2 * 5; // its length, then "1_2_1" in two 4-byte groups
    constexpr int kCarTexts = (2 + 3 * 5) + 2 + (2 + 5) + 2; // "SAMPLECAR", "", "gt", ""
    constexpr int kTurboText = 2;                            // the turbo sound's empty text
    constexpr int kScreensText = 2 + 5;                      // "2"
    constexpr int kNandStopText = 2 + 5;                     // "0"
    constexpr int kIntroMovieText = 2 + 3 * 5;               // "Uq_Bumper"
    EXPECT_EQ(PlatformHostIOSize("cap.jlg"), 2 + 6 * 5 + 5 + 2 + kJoylogConfigItems * 5 + kRaceIdText + kCarTexts +
                                                 kTurboText + kScreensText + kNandStopText + kIntroMovieText +
                                                 kJoylogTrailerSize);

    SkipFENumLaps = 2;
    SkipFETrafficOncoming = 0.5f;
    UnlockAllThings = false;
    SkipFERaceID[0] = '\0';
    SkipFEPlayer3Car[0] = '\0';
    SkipFEAssistLevel = -1;
    ASSERT_TRUE(SetSettingByAssignment("SkipFENumPlayerScreens=0", error, sizeof error)) << error;
    ASSERT_TRUE(SetSettingByAssignment("RaceIntroPreMovie=", error, sizeof error)) << error;
    Tweak_LockSimStep = 3; // not recorded: a replay leaves it
    ASSERT_TRUE(Joylog::StartReplaying("cap.jlg"));
    WriteJoylogFileHeader();
    EXPECT_STREQ(SkipFERaceID, "1_2_1") << "the race a start-up race ran";
    SkipFERaceID[0] = '\0';
    EXPECT_STREQ(SkipFEPlayer3Car, "gt") << "the car player 3 drove";
    SkipFEPlayer3Car[0] = '\0';
    EXPECT_EQ(SkipFEAssistLevel, 2);
    SkipFEAssistLevel = -1;
    char screens[8] = "";
    FindSetting("SkipFENumPlayerScreens")->Format(screens, sizeof screens);
    EXPECT_STREQ(screens, "2") << "the development start's split-screen count";
    ASSERT_TRUE(SetSettingByAssignment("SkipFENumPlayerScreens=0", error, sizeof error)) << error;
    char movie[32] = "";
    FindSetting("RaceIntroPreMovie")->Format(movie, sizeof movie);
    EXPECT_STREQ(movie, "Uq_Bumper") << "the movie the capture's race intros played first";
    ASSERT_TRUE(SetSettingByAssignment("RaceIntroPreMovie=", error, sizeof error)) << error;
    EXPECT_EQ(SkipFENumLaps, 5);
    EXPECT_FLOAT_EQ(SkipFETrafficOncoming, 0.25f);
    EXPECT_TRUE(UnlockAllThings);
    EXPECT_EQ(Tweak_LockSimStep, 3);
    EXPECT_NE(sReport.find("Joylog Build Version: REVOLUTION ReleaseOpt"), std::string::npos) << sReport;

    // A setting past the recorded ones is no setting: the replay loses step at it.
    std::vector<u8> bytes(static_cast<size_t>(PlatformHostIOSize("cap.jlg")) - kJoylogTrailerSize);
    PlatformHostIORead("cap.jlg", 0, bytes.data(), static_cast<u32>(bytes.size()));
    const u8 extra[] = {0x41, 9, 0, 0, 0, 0x4A, 1, 2, 3, 4};
    bytes.insert(bytes.end(), extra, extra + sizeof extra);
    WriteLog("bad.jlg", bytes.data(), bytes.size());
    sReport.clear();
    ASSERT_TRUE(Joylog::StartReplaying("bad.jlg"));
    WriteJoylogFileHeader();
    SeedRandomNumber();
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_NE(sReport.find("expected JOYLOG_CHANNEL_RANDOM, found JOYLOG_CHANNEL_CONFIG"), std::string::npos) << sReport;
    Tweak_LockSimStep = 0;
}

TEST_F(FrameTest, ForeignOrOtherBuildsLogsAreRefused) {
    PlatformHostIOUseMemory(true);
    const u8 foreign[] = {'P', 'K', 3, 4, 0x14, 0, 0, 0};
    PlatformHostIOTruncate("zip.jlg");
    PlatformHostIOAppend("zip.jlg", foreign, sizeof foreign);
    EXPECT_FALSE(Joylog::StartReplaying("zip.jlg"));
    EXPECT_NE(sReport.find("zip.jlg: 8 bytes, too short for its checksum"), std::string::npos) << sReport;
    // With a checksum that matches, its entries are still refused.
    WriteLog("zip.jlg", foreign, sizeof foreign);
    ASSERT_TRUE(Joylog::StartReplaying("zip.jlg"));
    InitJoylog();
    EXPECT_FALSE(Joylog::IsReplaying());
    EXPECT_NE(sReport.find("zip.jlg @0x0: value wider than 4 bytes (not an input log)"), std::string::npos) << sReport;
}

void ReplayAnotherBuild() {
    PlatformHostIOUseMemory(true);
    // "XBOX": length 4, one group.
    const u8 log[] = {0x1E, 4, 0x4E, 'X', 'B', 'O', 'X'};
    WriteLog("x.jlg", log, sizeof log);
    Joylog::StartReplaying("x.jlg");
    WriteJoylogFileHeader();
}

TEST(FrameDeathTest, AReplayOfAnotherBuildStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ReplayAnotherBuild(), "Joylog captured with XBOX, you're running REVOLUTION ReleaseOpt");
}

// A log whose header gives a setting a value --set would refuse, under a valid checksum.
void ReplayAForgedHeader(int track, float oncoming) {
    PlatformHostIOUseMemory(true);
    const int oldTrack = SkipFETrackNumber;
    const float oldOncoming = SkipFETrafficOncoming;
    SkipFETrackNumber = track;
    SkipFETrafficOncoming = oncoming;
    Joylog::StartCapturing("forged.jlg", "rep.jlg");
    WriteJoylogFileHeader();
    Joylog::StopCapturing();
    SkipFETrackNumber = oldTrack;
    SkipFETrafficOncoming = oldOncoming;
    Joylog::StartReplaying("forged.jlg");
    WriteJoylogFileHeader();
}

TEST(FrameDeathTest, AReplayedHeaderOutsideASettingsRangeIsRefusedNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReplayAForgedHeader(16717680, 0.5f), testing::ExitedWithCode(1),
                "input log forged.jlg: its header sets SkipFETrackNumber=16717680: 16717680 is outside its range "
                "0..65535; refused");
    EXPECT_EXIT(ReplayAForgedHeader(6000, 7.0f), testing::ExitedWithCode(1),
                "its header sets SkipFETrafficOncoming=7: 7 is outside its range 0..1");
}

} // namespace main_loop_test
