// Start-up in its fixed order, the outer loop, the full and the reduced frame.
#include "main/main_loop.h"

#include "anim/anim_startup.h"
#include "audio/engine_voices.h"
#include "audio/game_audio.h"
#include "camera/camera_startup.h"
#include "cars/car_startup.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_services.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/wii_home_menu.h"
#include "fe/ui/wii_strap_screen.h"
#include "foundation/base/bmutex.h"
#include "foundation/base/plist.h"
#include "foundation/base/shared_string_pool.h"
#include "foundation/base/ticker.h"
#include "foundation/files/bfile.h"
#include "foundation/files/loading_monitor.h"
#include "foundation/files/queued_file.h"
#include "foundation/joylog/joylog.h"
#include "foundation/math/bmath.h"
#include "foundation/math/noise.h"
#include "foundation/memory/fast_mem.h"
#include "foundation/memory/heap.h"
#include "foundation/syslib/pack_device.h"
#include "gameplay/career/career.h"
#include "gameplay/gameplay_startup.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/global_loading.h"
#include "main/flow/race_starter.h"
#include "script/api/race_flow.h"
#include "main/flow/resource_file.h"
#include "main/flow/vault_loading.h"
#include "input/controllers.h"
#include "input/input_calls.h"
#include "input/io_module.h"
#include "main/joylog/joylog_services.h"
#include "main/main_step.h"
#include "main/platform/disc_error_task.h"
#include "main/platform/platform_startup.h"
#include "main/real_time.h"
#include "main/screenshot_notes.h"
#include "main/race_frame_trace.h"
#include "main/sound_event_trace.h"
#include "main/speech_trace.h"
#include "physics/physics_startup.h"
#include "platform/ax/audio_device.h"
#include "platform/dvd.h"
#include "platform/gx/vi.h"
#include "platform/os_thread.h"
#include "platform/os_time.h"
#include "render/effects/emitter_system.h"
#include "render/render_startup.h"
#include "save/memcard/rev/rev_interface.h"
#include "save/save_startup.h"
#include "sim/attrib/attrib_alloc.h"
#include "sim/attrib/database.h"
#include "sim/events/event.h"
#include "sim/events/event_allocator.h"
#include "sim/sim/sim_events.h"
#include "sim/sim/sim_system.h"
#include "world/track/time_of_day.h"
#include "world/track/track_streamer.h"
#include "world/world_object.h"
#include "world/debug_world.h"
#include "world/props/prop_spawner.h"
#include "world/world_startup.h"

#include <cstdio>
#include <cstdlib>
#include <new>

// RunGame calls InitializeEverything, starts the front end or a race, then repeats OuterLoopPass
// until ExitTheGameFlag is set. OuterLoopPass takes a step from the ticker, or one video field of
// the virtual clock, and hands it to MainLoop in 1/65536 ms. There PrepareRealTimestep comes
// before the input, simulation, loading, sound and drawing that work from RealTimeElapsed, and
// AdvanceRealTime comes near the frame's end. MiniMainLoop is a shorter frame with the simulation
// suspended, used while the strap screen shows. The statics below hold the pacing, the frame count
// and the final checksum, which main reads for its summary.
MainStepListener gMainStepListener = nullptr;

namespace {
// Action queues stamp actions and activations with the wall-clock time.
const bool sInputClockInstalled = [] {
    Input::gCalls.mRealTime = [] { return RealTimer.GetPackedTime(); };
    return true;
}();

// The game-mode root asks the game flow for its state, the track reload and
// the global race parameters' track; the race scripts ask the root for its
// current hub.
const ScriptApi::FlowHub* CurrentHubForScripts() {
    // One static object serves every call: the returned pointer stays valid, but the next call
    // overwrites what it points to. Null means no game or no current hub.
    static ScriptApi::FlowHub sHub;
    const GHub* hub = GKerblineGame::mObj ? GKerblineGame::mObj->GetCurrentHub() : nullptr;
    if (!hub) return nullptr;
    sHub.mHubType = hub->GetHubType();
    sHub.mDifficultyLevel = hub->GetDifficultyLevel();
    sHub.mPracticeMode = hub->GetPracticeMode();
    return &sHub;
}
const bool sGameModeCallsInstalled = [] {
    gKerblineGameCalls.mGameFlowState = [] { return int(TheGameFlowManager.GetState()); };
    gKerblineGameCalls.mReloadTrack = [] { TheGameFlowManager.ReloadTrack(); };
    gKerblineGameCalls.mGetTrackNumber = [] { return TheRaceParameters.mTrackNumber; };
    gKerblineGameCalls.mSetTrackNumber = [](int track) { TheRaceParameters.mTrackNumber = track; };
    // Installed only when nobody has set the call yet, so a hub source put in earlier stays in
    // place.
    if (!ScriptApi::gRaceFlowCalls.mCurrentHub) ScriptApi::gRaceFlowCalls.mCurrentHub = &CurrentHubForScripts;
    return true;
}();
// The camera-track ground fix-up probes the world only while racing.
const bool sIceFlowInstalled = [] {
    ICE::User::gGameFlowState = [] { return static_cast<int>(TheGameFlowManager.GetState()); };
    return true;
}();
} // namespace

// Hands back the listener it replaces, so a caller can put that one back when done.
MainStepListener SetMainStepListener(MainStepListener listener) {
    MainStepListener previous = gMainStepListener;
    gMainStepListener = listener;
    return previous;
}

// Grows by a fixed 0.01666 for each frame Main_DisplayFrame draws, whatever the frame's real step;
// skipped frames leave it alone.
float HackTime = 0.0f;
// Head of a linked list of ranges; ReusableLocalScope::Close pushes new ones at the front.
InstructionRange* gCodeSpaceToRecycle = nullptr;
int gLastCountedFrame = 0;

namespace {

FramePacing sPacing = FramePacing::kWallClock;
// Ticker reading at the start of the last mini frame; MiniMainLoop measures its next step from it.
unsigned sMiniMark = 0;
long sFramesRun = 0;
unsigned sFinalStateChecksum = 0;
// Set once the checksum has been taken, so that a later request keeps the first value; RunGame
// clears it for its run.
bool sFinalStateTaken = false;
void (*sGameLoadedHook)() = nullptr;
// The pacing measure's start (once the game has loaded) and end marks.
struct PacingMark {
    // The tick and cap figures are running totals, so a mark means something only when subtracted
    // from another.
    long mFrame = 0;
    OSTime mTime = 0;
    u64 mTicks = 0;
    RealTimestepCapped mCapped = {};
};
bool sPacingStarted = false;
PacingMark sPacingFrom, sPacingTo;
PacingMark TakePacingMark() { return PacingMark{sFramesRun, OSGetTime(), Sim::GetTicksRun(), gRealTimestepCapped}; }
unsigned sStartupEndTicks = 0;
unsigned sFrameStartMark = 0;
unsigned sFrameEndMark = 0;
unsigned sRenderStartMark = 0;
unsigned sRenderEndMark = 0;
bool sDumpProfileMarks = false; // the one-frame request for a dump of the profiling marks

constexpr int kEventSequencerCapacity = 442;

// A scope that records the code from where it opens to where it closes as one
// range of run-once code (its own storage holds the range).
class ReusableLocalScope {
public:
    // Keeps a reference to the list's head pointer, not a copy, because Close must change the head
    // itself.
    ReusableLocalScope(InstructionRange*& list, void* start) : mList(list) { mRange.mStart = start; }
    ~ReusableLocalScope() { Close(); }
    void Close() {
        // Close can be called by hand and again by the destructor. Without this test the second
        // call would set mNext to the range itself, and a walk of the list would never end.
        if (mClosed) return;
        mClosed = true;
        mRange.mEnd = reinterpret_cast<void*>(&ReusableLocalScopeEnd);
        mRange.mNext = mList;
        mList = &mRange;
    }
    static void ReusableLocalScopeEnd() {}

private:
    InstructionRange*& mList;
    InstructionRange mRange = {};
    bool mClosed = false;
};


template <class E>
void QueueUpdate(float time) {
    // The event is built in place in the queue's own memory, so nothing here deletes it. When the
    // queue gives no room, the update is dropped for this frame.
    void* at = EventSys::Event::Allocate(sizeof(E), EventSys::kQueueGeneral);
    if (at) new (at) E(time);
}

} // namespace

// The in-game advertising: always the null object.
class DynamicAds {
public:
    // The base methods do nothing and IsRunning answers false, so the null object needs no
    // overrides and callers need no check for whether advertising exists.
    virtual ~DynamicAds() = default;
    virtual void Startup(int, const char*) {}
    virtual void Shutdown() {}
    virtual bool IsRunning() { return false; }
    virtual void Tick() {}
    virtual void EnterZone(const char*) {}
    static DynamicAds* mInstance;
    static void Create();
};
class NullObjectAds : public DynamicAds {};
DynamicAds* DynamicAds::mInstance = nullptr;
// mInstance is null until this runs in start-up; afterwards it points to a static that lasts until
// the process exits.
void DynamicAds::Create() {
    static NullObjectAds sAds;
    mInstance = &sAds;
}

void FirstBreakpoint() {}
void MainLoopBreakpoint() {}
// InitializeEverything installs this as the foundation's assert message handler; it discards the
// text and returns to the caller.
void Main_MyAssert(const char*, ...) {}

// A frame paced by the video field lasts one field of the virtual clock (a
// headless run), so the disc's modelled reads finish by frames, not host time.
void AdvanceVirtualClock(float ms) { PlatformClockAdvance(OSMicrosecondsToTicks(static_cast<s64>(ms * 1000.0f + 0.5f))); }

// Runs one full frame of exactly the given length, past OuterLoopPass and so without its minimum
// step or its cap. The clock moves first, so the frame already sees the new time. 20 ms becomes 20
// * 65536 = 1310720.
void StepFrame(float ms) {
    AdvanceVirtualClock(ms);
    MainLoop(static_cast<int>(ms * 65536.0f));
}

// Call it from the thread that will run the frames, as main does before RunGame: the calling
// thread is registered as the clock's driver. The pacing, the clock, the disc timing and the
// memory-card passes are switched together, since a single one left on host time would make runs
// differ.
void UseVirtualFrames() {
    SetFramePacing(FramePacing::kVideoField);
    PlatformClockUseVirtual(true, 0);
    PlatformClockSetDriver(OSGetCurrentThread());
    PlatformDvdModelTiming(true);
    Tovimc::REVInterface::SetSteppedPasses(true);
}

void SetFramePacing(FramePacing pacing) { sPacing = pacing; }
FramePacing GetFramePacing() { return sPacing; }
// Video mode 0 has 50 fields a second, 20 ms each; the other modes count 60, about 16.67 ms each.
float GetVideoFieldMs() { return GetVideoMode() == 0 ? 20.0f : 1000.0f / 60.0f; }
long GetFramesRun() { return sFramesRun; }
unsigned GetFinalStateChecksum() { return sFinalStateChecksum; }
// RunGame calls this before the exit's unloading, while the resources are still held. The call in
// FinishRun then changes nothing, unless the run left from inside a frame and no value was taken
// yet.
void TakeFinalStateChecksum() {
    if (sFinalStateTaken) return;
    sFinalStateChecksum = ComputeStateChecksum();
    sFinalStateTaken = true;
}
void SetGameLoadedHook(void (*hook)()) { sGameLoadedHook = hook; }

RunPacing GetRunPacing() {
    RunPacing p;
    // Without a start mark, or with no frame after it, the result goes back as constructed, which
    // also keeps callers from dividing by an empty span.
    if (!sPacingStarted || sPacingTo.mFrame <= sPacingFrom.mFrame) return p;
    p.mMeasured = true;
    p.mFromFrame = sPacingFrom.mFrame;
    p.mFrames = sPacingTo.mFrame - sPacingFrom.mFrame;
    // Both operands become double before the division, so that fractions of a second survive.
    p.mWallSeconds = double(sPacingTo.mTime - sPacingFrom.mTime) / double(OS_TIMER_CLOCK);
    p.mTicks = sPacingTo.mTicks - sPacingFrom.mTicks;
    p.mCappedFrames = sPacingTo.mCapped.mFrames - sPacingFrom.mCapped.mFrames;
    p.mDroppedSeconds = sPacingTo.mCapped.mSeconds - sPacingFrom.mCapped.mSeconds;
    return p;
}

void InitEventSystem() {
    EventSys::InitParameters p = EventSys::DefaultParameters();
    p.mSequencerCapacity = kEventSequencerCapacity;
    p.mStartMessages = true;
    // Event strings are switched off unless the debug setting asks for them.
    p.mSequencerStringsOff = gDebugEventStrings == 0;
    EventSys::Start(p);
}

void InitializeEverything(int, char**) {
    // The game's start-up claims its pools and singletons for the life of the
    // process; a second start would build on the first one's memory, so it
    // stops here with a message rather than faulting somewhere inside.
    static bool sStarted = false;
    if (sStarted) {
        std::fprintf(stderr, "kerbline: the game starts once per process; run each in-process game test on its own\n");
        std::abort();
    }
    sStarted = true;
    ReusableLocalScope scope(gCodeSpaceToRecycle, reinterpret_cast<void*>(&InitializeEverything));
    UFoundation_AssertMessage = &Main_MyAssert;

    KL_MAIN_STEP(bReserveMemoryPool(7));
    KL_MAIN_STEP(bReserveMemoryPool(8));
    KL_MAIN_STEP(bMemoryCreateTempHeapPool(24576));
    KL_MAIN_STEP(bInitTicker(60000.0f));
    KL_MAIN_STEP(bInitSharedStringPool(40960));
    KL_MAIN_STEP(AttribAlloc::Init());

    KL_MAIN_STEP(InitPlatform());
    KL_MAIN_STEP(FirstBreakpoint());

    KL_MAIN_STEP(InitAEMSMgr());
    KL_MAIN_STEP(ActionInit());
    KL_MAIN_STEP(ClearXenonEmitters());
    KL_MAIN_STEP(Render::Init());

    // Static because mObj keeps its address after start-up returns; the same holds for the joypad
    // input and the home menu below.
    static WiiStrapScreen sStrapScreen;
    KL_MAIN_STEP(WiiStrapScreen::mObj = &sStrapScreen);

    KL_MAIN_STEP(DamagePublic::Init());
    KL_MAIN_STEP(bMemoryTracing = true);
    KL_MAIN_STEP(WiiLowLevelControllerInit());
    KL_MAIN_STEP(gTheDALManager.Init());
    KL_MAIN_STEP(bMathTimingTest());
    KL_MAIN_STEP(bPListInit(6144));

    KL_MAIN_STEP(DynamicAds::Create());
    KL_MAIN_STEP(InitJoylog());
    // The notice starts once the input log is up: a replay takes the setting
    // from the log, and no frame runs in between.
    if (ShowStrapNotice) KL_MAIN_STEP(sStrapScreen.StartBootNotice(SCGetLanguage()));
    // Must follow InitJoylog: the seed is itself an entry of the log, read back in a replay, and
    // comes after the file header.
    KL_MAIN_STEP(SeedRandomNumber());
    KL_MAIN_STEP(InitQueuedFiles());
    KL_MAIN_STEP(emEventManagerInit());
    KL_MAIN_STEP(eMathInit());
    KL_MAIN_STEP(CarPartDB.Init());
    KL_MAIN_STEP(EmitterSystem::Init());
    KL_MAIN_STEP(DynamicSurface::Init());
    KL_MAIN_STEP(InitResourceLoader());
    KL_MAIN_STEP(InitializeSoundDriver());
    KL_MAIN_STEP(FEPackageManager::Init());

    KL_MAIN_STEP(LoadGlobalAChunks());
    KL_MAIN_STEP(FEManager::InitEngine());
    KL_MAIN_STEP(MakeFrontEndSavedRecords());

    // A disc without this directory file starts without the giant-file driver.
    if (bFileExists("ZQF\\ZDIR.BIN")) KL_MAIN_STEP(bInitGiantFileDriver("ZQF\\ZDIR.BIN", "ZQF\\"));

    KL_MAIN_STEP(LoadUniqueBootTextures());
    KL_MAIN_STEP(LoadingMonitor::Initialize());
    KL_MAIN_STEP(Localize::InitLocalization());

    // The frame buffers exist just for InitEventSystem and are freed right after it, so these
    // three steps belong together. A quarter of the desired size is enough here.
    KL_MAIN_STEP(eAllocateFrameMallocBuffers(eGetDesiredFrameMallocBufferSize(false) / 4, 0x40));
    KL_MAIN_STEP(InitEventSystem());
    KL_MAIN_STEP(eFreeFrameMallocBuffers());

    KL_MAIN_STEP(LoadGlobalChunks());

    KL_MAIN_STEP(IOModule::GetIOModule()->Initialize());
    static cFEngJoyInput sJoyInput;
    KL_MAIN_STEP(cFEngJoyInput::mInstance = &sJoyInput);
    KL_MAIN_STEP(IOModule::GetIOModule()->EnableUpdating(true));

    static WiiHomeMenu sHomeMenu;
    KL_MAIN_STEP(WiiHomeMenu::mObj = &sHomeMenu);
    KL_MAIN_STEP(WiiHomeMenu::mObj->Lockout(1));
    KL_MAIN_STEP(WiiHomeMenu::mObj->SetWallpaper("WII_WALLPAPER", 3.0f));
    KL_MAIN_STEP(BootLoadingScreen(0));

    KL_MAIN_STEP(CarInfo_InitResourceCost());
    KL_MAIN_STEP(UserProfile::Init());
    KL_MAIN_STEP(FE::Career::FECareer::CreateInstance());
    KL_MAIN_STEP(BootLoadingScreen(0));

    KL_MAIN_STEP(UnlockSystem::Init());
    KL_MAIN_STEP(WWorld::Init());
    KL_MAIN_STEP(UnloadFrontEndVault());
    KL_MAIN_STEP(GManager::Init("GLOBAL\\GAMEPLAY.BIN"));
    KL_MAIN_STEP(BootLoadingScreen(0));

    // Read directly before the race database's start, so that DetectMacroPause measures that step
    // alone; a step put in between would be counted too.
    unsigned before = bGetTicker();
    KL_MAIN_STEP(GRaceDatabase::Init());
    KL_MAIN_STEP(DetectMacroPause(before, "GRaceDatabase::Init()"));
    KL_MAIN_STEP(BootLoadingScreen(0));

    KL_MAIN_STEP(GManagerBase::mObj->InitializeVaultStreaming());
    KL_MAIN_STEP(GKerblineGame::Init());
    KL_MAIN_STEP(BootLoadingScreen(0));

    KL_MAIN_STEP(GInfractionManager::Init());
    KL_MAIN_STEP(GCareer::Init());
    KL_MAIN_STEP(WRaceLineManager::Init());
    KL_MAIN_STEP(Props::Init());
    KL_MAIN_STEP(InitCarRender());
    KL_MAIN_STEP(InitStandardModels());
    KL_MAIN_STEP(InitCarLoader());
    KL_MAIN_STEP(InitVehicleDamage());
    KL_MAIN_STEP(DebugVehicleSelection::Init());
    KL_MAIN_STEP(DebugWorld::Init());
    KL_MAIN_STEP(InitAnimCtrls());
    KL_MAIN_STEP(InitWorldModels());
    KL_MAIN_STEP(InitWorldAnims());
    KL_MAIN_STEP(InitSpaceNodes());
    KL_MAIN_STEP(TheICEManager.Init());
    KL_MAIN_STEP(ICE::User::Init());
    KL_MAIN_STEP(FEManager::InitICE());
    KL_MAIN_STEP(Physics::Info::Init());
    KL_MAIN_STEP(BootLoadingScreen(0));

    // The static initialisers' code becomes small blocks. (On the console the
    // small-block allocator then takes no further growth blocks; this one has
    // no growth lock, so it keeps growing on demand.)
    KL_MAIN_STEP(ReclaimCodeSpaceForFastMem(gGlobalConstructors, 32));
    KL_MAIN_STEP(BootLoadingScreen(0));

    KL_MAIN_STEP(TweakerServiceProfiler(true, 0));
    sStartupEndTicks = bGetTicker();

    // Without SkipFE the front end's loading shows the strap screen.
    if (SkipFE) ShowStrapScreenUntilDone();
    scope.Close();
}

// The step arrives in 1/65536 ms: a field of 16.667 ms comes in as 1092266 and gives about
// 0.016667 s.
void MainLoop(int elapsed) {
    float seconds = (static_cast<float>(elapsed) / 65536.0f) / 1000.0f;
    KL_MAIN_STEP(MainLoopBreakpoint());
    // Has to precede the steps below, which take their time from RealTimeElapsed rather than from
    // seconds.
    KL_MAIN_STEP(PrepareRealTimestep(seconds));
    KL_MAIN_STEP(TellDriveOfHostDisc());
    KL_MAIN_STEP(bSyncTaskRun());
    // On the virtual clock the memory-card back end's thread passes run here,
    // one per 5 ms of the frame, so a headless run repeats; else its thread runs them.
    KL_MAIN_STEP(Tovimc::REVInterface::RunFramePasses(RealTimeElapsed * 1000.0f));
    KL_MAIN_STEP(IOModule::GetIOModule()->Update());
    if (WiiHomeMenu::mObj) KL_MAIN_STEP(WiiHomeMenu::mObj->Update());

    // The overrides apply in order and the last one set wins: Tweak_LockSimStep counts sixtieths
    // (2 gives 0.033 s), LOCK_TO_30 gives one sixtieth, Tweak_FullRiredMode a sixth of a second.
    // They change only the simulation's step; sound and real time keep RealTimeElapsed.
    float step = RealTimeElapsed;
    if (Tweak_LockSimStep != 0) step = static_cast<float>(Tweak_LockSimStep) * (1.0f / 60.0f);
    if (LOCK_TO_30) step = 1.0f / 60.0f;
    if (Tweak_FullRiredMode) step = 1.0f / 6.0f;
    if (Sim::Exists()) {
        // Queued ahead of the flush below, so the simulation's events are waiting when it runs.
        KL_MAIN_STEP(Sim::QueueEvents(step));
    } else {
        // Without a simulation these updates get the wall-clock step, never a locked one.
        KL_MAIN_STEP(QueueUpdate<EAnimUpdate>(RealTimeElapsed));
        KL_MAIN_STEP(QueueUpdate<ERenderUpdate>(RealTimeElapsed));
        KL_MAIN_STEP(QueueUpdate<ECameraUpdate>(RealTimeElapsed));
    }
    KL_MAIN_STEP(EventSys::Flush(1));
    RaceStarter::UpdateCountdown();
    KL_MAIN_STEP(Attrib::Database::CollectGarbage());

    gLastCountedFrame = RealTimeFrames;
    KL_MAIN_STEP(ServicePlatform());
    KL_MAIN_STEP(ServiceJoylog());
    KL_MAIN_STEP(TheGameFlowManager.Service());
    KL_MAIN_STEP(TheGameFlowManager.CheckForDemoDiscTimeout());
    KL_MAIN_STEP(emProcessAllEvents());
    // Tested after the game flow's service, so a state change made in this frame already counts.
    if (Sim::Exists() || TheGameFlowManager.GetState() == GAMEFLOW_STATE_IN_FRONTEND) KL_MAIN_STEP(World_Service());
    if (FEManager::mInstance) KL_MAIN_STEP(FEManager::mInstance->Update());
    KL_MAIN_STEP(EventSys::Flush(0));
    if (g_pUqXSound) KL_MAIN_STEP(g_pUqXSound->Update(RealTimeElapsed));

    KL_MAIN_STEP(ServiceResourceLoading());
    KL_MAIN_STEP(RenderConn::UpdateLoading());
    KL_MAIN_STEP(TheTrackStreamer.ServiceNonGameState());
    KL_MAIN_STEP(HandleTrackStreamerLoadingBar());
    KL_MAIN_STEP(TickOverTimeOfday());

    // When Tweak_FullRiredMode suppresses drawing, Main_DisplayFrame is not entered at all, so
    // gFramesToSkip does not count down and there is no wait for the retrace.
    if (!Tweak_FullRiredMode || Tweak_DisplayFrameInFullRiredMode) KL_MAIN_STEP(Main_DisplayFrame());

    KL_MAIN_STEP(DamagePublic::Update());
    if (DALPauseStates::mPauseOnEndOfRender) KL_MAIN_STEP(DALPauseStates::PauseOnEndOfRender());

    KL_MAIN_STEP(Sim::CaptureProfile());
    // Its place in the frame matters to captures: a replay must take the sums at the same point as
    // the capture did, here after drawing and before the world's and the real clock advance.
    KL_MAIN_STEP(VerifyJoylogChecksum());
    KL_MAIN_STEP(AdvanceWorldTime());
    KL_MAIN_STEP(MaybePrintUnusedTextures());

    if (WiiHomeMenu::mObj) KL_MAIN_STEP(WiiHomeMenu::mObj->MaybeEnterModalLoop());
    KL_MAIN_STEP(AdvanceRealTime());
    KL_MAIN_STEP(ReclaimCodeSpaceForFastMem(gCodeSpaceToRecycle, 32));
}

// Leaves out the game flow's service, the event flushes and the log's checksum, and is not counted
// in sFramesRun.
void MiniMainLoop() {
    float d;
    if (sPacing == FramePacing::kVideoField) {
        d = GetVideoFieldMs(); // at least the 8 ms of a mini frame, without waiting
        AdvanceVirtualClock(d);
    } else {
        // On the wall clock a mini frame lasts at least 8 ms, counted from the last one's start.
        // If its work took 5 ms, the loop yields for 3 more; if it took 12, there is no wait and d
        // is 12.
        d = bGetTickerDifference(sMiniMark);
        while (d < 8.0f) {
            bThreadYield(1);
            d = bGetTickerDifference(sMiniMark);
        }
    }
    // Marked after the wait and before the work, so this frame's own work counts towards the next
    // step.
    sMiniMark = bGetTicker();

    KL_MAIN_STEP(PrepareRealTimestep(d / 1000.0f));
    KL_MAIN_STEP(TellDriveOfHostDisc());
    // Repeated in every mini frame, before loading is serviced, so that the simulation does not
    // advance meanwhile.
    KL_MAIN_STEP(Sim::Suspend());
    KL_MAIN_STEP(ServiceResourceLoading());
    KL_MAIN_STEP(IOModule::GetIOModule()->Update());
    if (FEManager::mInstance) KL_MAIN_STEP(FEManager::mInstance->Update());
    if (WiiHomeMenu::mObj) KL_MAIN_STEP(WiiHomeMenu::mObj->Update());
    KL_MAIN_STEP(TheTrackStreamer.ServiceGameState());
    KL_MAIN_STEP(TheTrackStreamer.ServiceNonGameState());
    if (g_pUqXSound) KL_MAIN_STEP(g_pUqXSound->Update(RealTimeElapsed));
    // Draws directly, so gFramesToSkip, the retrace wait and HackTime of Main_DisplayFrame play no
    // part.
    KL_MAIN_STEP(eDisplayFrame());
    KL_MAIN_STEP(AdvanceRealTime());
}

// Returns at once if no screen is showing. Otherwise it ends when the screen stops showing or
// reports itself finished, in which case mObj is cleared; the object is a static, so nothing is
// freed.
void ShowStrapScreenUntilDone() {
    while (WiiStrapScreen::mObj && WiiStrapScreen::mObj->mShowing) {
        MiniMainLoop();
        if (WiiStrapScreen::mObj->mFinished) WiiStrapScreen::mObj = nullptr;
    }
}

// Keeps the sound going with the step already in RealTimeElapsed; it measures no time of its own.
void UpdateEssentials() {
    if (g_pUqXSound) g_pUqXSound->Update(RealTimeElapsed);
}

void Main_DisplayFrame() {
    // With gFramesToSkip at 2, the next two calls return here without drawing, waiting for the
    // retrace or moving HackTime.
    if (gFramesToSkip > 0) {
        --gFramesToSkip;
        return;
    }
    // A frame starts where the last one ended, so these two marks span everything between two
    // drawings, while the render marks cover only the drawing and its wait for the retrace.
    sFrameStartMark = sFrameEndMark;
    sFrameEndMark = bGetTicker();
    sRenderStartMark = bGetTicker();
    eDisplayFrame();
    // The frame's video field ends: the video shows what the frame flipped to.
    VIWaitForRetrace();
    NoteScreenshotFrame();
    sRenderEndMark = bGetTicker();
    HackTime += 0.01666f;
    EnableInterrupts();
}

// Returns the step it ran, or 0 when no frame was run; mark holds the ticker reading the next step
// is measured from.
int OuterLoopPass(unsigned& mark) {
    float ms = 0.0f;
    if (sPacing == FramePacing::kVideoField) {
        // Moved before the ticker is read, so that mark already includes this field.
        ms = GetVideoFieldMs();
        AdvanceVirtualClock(ms);
    }
    unsigned t = bGetTicker();
    if (sPacing != FramePacing::kVideoField) {
        ms = bGetTickerDifference(mark, t);
        // Measuring restarts from the new reading; otherwise the difference could stay negative
        // and hold frames back until the ticker caught up with the old mark.
        if (t != mark && ms <= 0.0f) { // the ticker went backwards
            mark = t;
            return 0;
        }
        // mark stays put, so short waits add up. With a minimum of 10 ms, a pass at 6 ms does
        // nothing and one at 12 ms runs a frame of 12.
        if (ms <= Tweak_MinimumRealTimeStep) return 0;
    }
    mark = t;
    // mark has already moved to t, so time above the cap is dropped and not made up in later
    // frames.
    if (ms > kMaxFrameMs) ms = kMaxFrameMs;
    int elapsed = static_cast<int>(ms * 65536.0f);
    MainLoop(elapsed);
    sDumpProfileMarks = false;
    return elapsed;
}

void StartFirstGameFlowStep() {
    // The start-up's textures go before either path begins loading; if they are not held, nothing
    // is unloaded.
    if (ResourceFile* boot = FindResourceFile("GLOBAL\\UNIQUEBOOTTEXTURES.BIN")) UnloadResourceFile(boot);
    if (SkipFE) {
        KL_MAIN_STEP(RaceStarter::StartSkipFERace());
    } else {
        KL_MAIN_STEP(TheGameFlowManager.LoadFrontend());
    }
}

// A negative frames sets no limit, and 0 leaves after start-up without running a frame. With
// stopWhenReplayEnds the run also ends as soon as the log is no longer replaying.
int RunGame(int argc, char** argv, long frames, bool stopWhenReplayEnds) {
    KL_MAIN_STEP(InitializeEverything(argc, argv));
    StartFirstGameFlowStep();
    RealTimeFramesElapsed = 1;
    // Read after start-up, so the time spent loading there does not enter the first frame's step.
    unsigned mark = bGetTicker();
    sFramesRun = 0;
    sFinalStateTaken = false;
    sPacingStarted = false;
    // A local copy is cleared after its call, so the hook runs at most once in this run while the
    // installed one stays set.
    void (*loaded)() = sGameLoadedHook;
    // A replay can already have ended during start-up; then no frame may run live.
    if (frames == 0 || (stopWhenReplayEnds && !Joylog::IsReplaying())) ExitTheGameFlag = 1;
    while (!ExitTheGameFlag) {
        // A pass without a frame must not reach the lines below, or sound, traces and the frame
        // count would advance with no step behind them.
        if (OuterLoopPass(mark) == 0) continue;
        // The frame's step, as the input log has it, paces the sound (audio_device.h).
        PlatformAudioAdvance(RealTimeElapsedQuantized, 3600);
        ++sFramesRun;
        EngineVoices::Trace(sFramesRun, PlatformAudioFramesRendered());
        if (g_pUqXSound) g_pUqXSound->Trace(sFramesRun);
        RaceFrameTrace::Trace(sFramesRun);
        SpeechTrace::Trace(sFramesRun);
        SoundEventTrace::Trace(sFramesRun);
        const bool inGame = TheGameFlowManager.IsInFrontend() || TheGameFlowManager.IsInGame();
        if (loaded && inGame) {
            loaded();
            loaded = nullptr;
        }
        // Taken at the end of the first frame in the front end or in a race, which keeps loading
        // out of the measure. On that frame both marks are equal, so GetRunPacing reports nothing
        // until one more has run.
        if (inGame && !sPacingStarted) {
            sPacingStarted = true;
            sPacingFrom = TakePacingMark();
        }
        if (sPacingStarted) sPacingTo = TakePacingMark();
        // The count has already been raised: with frames at 3 the flag is set after the third
        // frame.
        if (frames >= 0 && sFramesRun >= frames) ExitTheGameFlag = 1;
        if (stopWhenReplayEnds && !Joylog::IsReplaying()) ExitTheGameFlag = 1;
    }
    // Must precede UnloadRegionsForExit, which would change the set of loaded resources that the
    // checksum covers.
    TakeFinalStateChecksum();
    // The log ends with the last frame: a replay stops there and unloads live,
    // so values the exit's unloading draws must not be recorded.
    Joylog::HoldCapture(true);
    KL_MAIN_STEP(UnloadRegionsForExit());
    if (g_pUqXSound) g_pUqXSound->Trace(sFramesRun); // the audio after the exit's unloading
    // The hold covers just the unloading; FinishRun saves the capture afterwards.
    Joylog::HoldCapture(false);
    return 0;
}
