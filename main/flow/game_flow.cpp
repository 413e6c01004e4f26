// The game-flow manager's step chain, memory reconfiguration, the front end's
// loading and unloading chains and the streaming loading bar.
#include "main/flow/game_flow.h"

#include "audio/sound_banks.h"
#include "cars/loading/car_loader.h"
#include "data/dal_event.h"
#include "data/dal_manager.h"
#include "fe/engine/localize.h"
#include "fe/garage/garage_main.h"
#include "fe/ingame/loading_screen.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/wii_home_menu.h"
#include "foundation/base/bmutex.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/ticker.h"
#include "foundation/files/bfile.h"
#include "foundation/files/queued_file.h"
#include "foundation/memory/slot_pool.h"
#include "main/flow/global_loading.h"
#include "main/flow/race_starter.h"
#include "main/flow/resource_file.h"
#include "main/flow/vault_loading.h"
#include "main/main_loop.h"
#include "platform/os_report.h"
#include "render/engine/capture.h"
#include "render/engine/display.h"
#include "render/render_startup.h"
#include "sim/sim/sim_system.h"
#include "world/conn/world_conn.h"
#include "world/region_services.h"
#include "world/track/track_streamer.h"
#include "world/world_object.h"
#include "world/props/prop_spawner.h"
#include "world/world_startup.h"

// Carries the program into and out of the front end and holds the scheduler that runs the steps.
// Loading starts as a scheduled step, passes through resource callbacks from Part1 to Part4, and
// returns to scheduled steps that wait for the simulation, the cars and the loading screen before
// the state becomes GAMEFLOW_STATE_IN_FRONTEND. Unloading is one long step that releases what
// loading set up and then schedules the region load. Both directions work on the same globals,
// chiefly the track streamer, the car loader and the race parameters, so their order matters. The
// streaming loading bar stands apart from the chain and keeps its own flags between frames.
GameFlowManager TheGameFlowManager;
DemoDiscManager TheDemoDiscManager;
bool TrackStreamerLoadingBarUp = false;

namespace {
bool sLoadingBarPaused = false; // the bar's pause request was granted
// Shared by every GameFlowManager instance, not kept per object.
GameFlowManager::StateListener sStateListener = nullptr;
constexpr int kFrontEndTrack = 6500;
constexpr int kFrontEndAllocFlags = 0x2007; // pool 7, 128-byte alignment
} // namespace

void GameFlowManager::Service() {
    while (mStep) {
        // The pending fields are copied and cleared before the call, so whatever the step
        // schedules is still there afterwards. If it schedules nothing, mStep stays null and the
        // loop ends.
        Step step = mStep;
        int parameter = mParameter;
        const char* name = mStepName;
        mStep = nullptr;
        mParameter = 0;
        mStepName = nullptr;
        // Names are compared by pointer, not by text, which is why callers must pass constant
        // strings that outlive the step.
        if (name && name != mLastReported) OSReport("game flow: %s\n", mLastReported = name);
        step(parameter);
        if (mStep == step) break; // a step that reschedules itself polls once per frame
    }
    CheckForDemoDiscTimeout();
}

void GameFlowManager::SetSingleFunction(Step step, int parameter, const char* name) {
    mStep = step;
    mParameter = parameter;
    mStepName = name;
    mWaiting = false;
}

void GameFlowManager::SetWaitingForCallback(const char* name, int subStep) {
    // Drops any pending step, so Service has nothing to run until the callback schedules more. The
    // flag goes up only after the awaited name and sub-step are stored.
    mStep = nullptr;
    mWaiting = false;
    mAwaitedName = name;
    mAwaitedStep = subStep;
    mWaiting = true;
}

void GameFlowManager::SetState(GameFlowState state) {
    mState = state;
    // The listener runs on every call, even when the state is unchanged, and already sees the new
    // value through GetState.
    if (sStateListener) sStateListener(state);
}

GameFlowManager::StateListener GameFlowManager::SetStateListener(StateListener listener) {
    StateListener previous = sStateListener;
    sStateListener = listener;
    return previous;
}

bool GameFlowManager::IsPaused() const { return Sim::GetState() == 4; }

void GameFlowManager::LoadFrontend() {
    if (FEManager::mInstance && FEManager::mInstance->mStartMode == 1) MiniMainLoop();
    ShowStrapScreenUntilDone();
    PopBootLoadingScreen("LoadFrontend");
    SetLeakDetector();
    CheckForHolesInMemory();
    SetSingleFunction(&BeginGameFlowLoadingFrontEnd, 0, "LoadingFrontEnd");
}

void GameFlowManager::UnloadFrontend() { SetSingleFunction(&BeginGameFlowUnloadingFrontEnd, 0, "UnloadingFrontEnd"); }
void GameFlowManager::LoadTrack() { SetSingleFunction(&BeginGameFlowLoadRegion, 0, "LoadingRegion"); }
// Runs the unloading at once inside the caller, unlike LoadTrack and UnloadFrontend, which only
// schedule a step for the next Service.
void GameFlowManager::UnloadTrack() { BeginGameFlowUnloadTrack(0); }
void GameFlowManager::ReloadTrack() { BeginGameFlowUnloadTrack(1); }

void DemoDiscManager::SuspendPlayTimer() {
    if (!mPlayStart) return;
    // 4000 ticks count as one second: a span of 8000 ticks adds 2.0. Clearing the start afterwards
    // makes a second suspend do nothing.
    mPlaySeconds += float(bGetTicker() - mPlayStart) * 0.00025f;
    mPlayStart = 0;
}

void DemoDiscManager::ResumePlayTimer() {
    // A timer that is already running keeps its start. The low bit is forced on because 0 means
    // unset: a ticker reading of 0 is stored as 1.
    if (!mPlayStart) mPlayStart = bGetTicker() | 1;
}

bool IsRaceSplitScreen() {
    // Starts at 0, so the answer is false if GetInt leaves the value untouched.
    int split = 0;
    gTheDALManager.GetInt(DALEvent::kSplitScreen, split);
    return split != 0;
}

void ReconfigureMemory(bool splitScreen) {
    // Both sizes must match for the early return. If only one differs, both blocks are still
    // released and taken again, the frame buffers first and the car pool after them.
    const int carPool = CalculateCarLoaderPoolSize(splitScreen);
    const unsigned frameBuffers = eGetDesiredFrameMallocBufferSize(splitScreen);
    if (carPool == TheCarLoader.GetMemoryPoolSize() && frameBuffers == eGetCurrentFrameMallocBufferSize()) return;
    // Freeing both first lets them come back in the streaming pool without fragmenting it.
    TheCarLoader.SetMemoryPoolSize(0);
    eFreeFrameMallocBuffers();
    eAllocateFrameMallocBuffers(frameBuffers, 7);
    TheCarLoader.SetMemoryPoolSize(carPool);
}

namespace {
ResourceFile* LoadFrontEndBundle(const char* name, ResourceFileCallback callback) {
    // The 2 is the type that BeginGameFlowUnloadingFrontEnd searches for, so callers need not keep
    // the returned pointer. The allocation parameters must be set before loading begins.
    ResourceFile* f = CreateResourceFile(name, 2, 1);
    f->SetAllocationParams(kFrontEndAllocFlags, name);
    f->BeginLoading(callback, nullptr);
    return f;
}

void MiniMainLoopUntilLoaded() {
    while (!IsResourceLoadingComplete()) MiniMainLoop();
}
} // namespace

// Loading the front end.

void BeginGameFlowLoadingFrontEnd(int) {
    TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_FRONTEND);
    LoadFrontEndVault(false, false, false);
    TheRaceParameters.InitWithDefaults();
    TheDemoDiscManager.SuspendPlayTimer();
    TheCarLoader.SetLoadingMode(0, false);
    ReconfigureMemory(false);
    Localize::LoadLanguageResources(1, 1, 0, 0);
    // The wait is recorded before the load is started. Set afterwards, it could overwrite the
    // clearing done by a callback that had already run.
    TheGameFlowManager.SetWaitingForCallback("GameFlowLoadingFrontEndPart1", 0);
    // Asks for the largest signed 32-bit size, in effect as much room as possible, before the
    // bundles are allocated from pool 7, which the frame buffers also use.
    TheTrackStreamer.MakeSpaceInPool(0x7FFFFFFF, true, TrackStreamer::DEFRAG_COMPACT_UP);
    LoadFrontEndBundle("FRONTEND\\FRONTB1.BUN", &GameFlowLoadingFrontEndPart1);
}

void GameFlowLoadingFrontEndPart1(void*) {
    TheGameFlowManager.ClearWaitingForCallback();
    TheGameFlowManager.SetWaitingForCallback("GameFlowLoadingFrontEndPart2", 0);
    LoadFrontEndBundle("FRONTEND\\FRONTB2.BUN", &GameFlowLoadingFrontEndPart2);
}

void GameFlowLoadingFrontEndPart2(void*) {
    TheGameFlowManager.ClearWaitingForCallback();
    TheGameFlowManager.SetWaitingForCallback("GameFlowLoadingFrontEndPart3", 0);
    LoadAemsFrontEnd(&GameFlowLoadingFrontEndPart3, nullptr);
}

// The wait under Part3's name stays set while the delayed callback is outstanding; Part4 clears
// it.
void GameFlowLoadingFrontEndPart3(void*) { SetDelayedResourceCallback(&GameFlowLoadingFrontEndPart4, nullptr, false); }

void GameFlowLoadingFrontEndPart4(void*) {
    TheGameFlowManager.ClearWaitingForCallback();
    LoadFrontEndRegion();
}

void LoadFrontEndRegion() {
    // Loaded with type 2 like the front-end bundles, so the same unloading loop removes it. With
    // no callback given, the function blocks here until loading is complete.
    LoadResourceFile("TRACKS\\L6R_FE.BUN", 2, 1, nullptr, nullptr);
    MiniMainLoopUntilLoaded();
    TrackInfo::LoadedTrackInfo = TrackInfo::GetTrackInfo(kFrontEndTrack);
    TheTrackStreamer.InitRegion("TRACKS\\STREAML6R_FE.BUN", false);
    MiniMainLoopUntilLoaded();
    InitTopologyAndSceneryGroups();
    WorldConn::InitServices();
    Props::RemoveExclusions(0xFFFF);
    // The pointer is not kept here; unloading deletes the world through pCurrentWorld.
    new World();
    Sim::Init(UCrc32(stringhash32("FESimActivity")), false);
    TheGameFlowManager.SetSingleFunction(&WaitForFESimulation, 0, "WaitForFESimulation");
}

void WaitForFESimulation(int) {
    // States 0 and 1 poll again next frame. From 2 upwards the next step runs within the same
    // Service.
    if (Sim::GetState() <= 1) {
        TheGameFlowManager.SetSingleFunction(&WaitForFESimulation, 0, "WaitForSimulation");
        return;
    }
    TheGameFlowManager.SetSingleFunction(&GameFlowLoadingFrontEndPart5, 0, "FinishedGameLoading");
}

void GameFlowLoadingFrontEndPart5(int) {
    TheGameFlowManager.ClearWaitingForCallback();
    if (!FEManager::mInstance || FEManager::mInstance->mStartMode != 1) {
        TheTrackStreamer.ServiceGameState();
        TheTrackStreamer.ServiceNonGameState();
    }
    // Holds this step until the cars are in, yielding and servicing resource loading so that the
    // loader can make progress. Only then is the loading screen told that loading is done.
    while (TheCarLoader.IsLoadingInProgress()) {
        bThreadYield(8);
        ServiceResourceLoading();
    }
    LoadingScreenBase::mDoneLoading = true;
    TheGameFlowManager.SetSingleFunction(&DelayWaitForLoadingScreen, 0, "DelayWaitForLoadingScreen");
}

void DelayWaitForLoadingScreen(int) {
    // Without a garage instance there is nothing to wait for, so only an existing garage that is
    // not ready delays the exit.
    const bool garageNotReady = FeGarageMain::spInstance && !FeGarageMain::spInstance->mReady;
    if (TheTrackStreamer.IsLoadingInProgress() || garageNotReady || !LoadingScreenBase::mAllowLoadingScreenToExit) {
        TheGameFlowManager.SetSingleFunction(&DelayWaitForLoadingScreen, 0, "DelayWaitForLoadingScreen");
        return;
    }
    TheGameFlowManager.SetSingleFunction(&EndGameFlowLoadingFrontEnd, 0, "EndGameFlowLoadingFrontEnd");
}

// The garage shows the car against its own environment; a race reflects the
// track's static one in split screen. Each is released when the other comes.
void EndGameFlowLoadingFrontEnd(int) {
    eInitFEEnvMapPlat();
    eUnLoadStaticEnvMap();
    eFixUpTables();
    if (FEManager::mInstance) FEManager::mInstance->StartFE();
    // Set last, so IsInFrontend() turns true only after StartFE has been called.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
}

// Unloading the front end.

void BeginGameFlowUnloadingFrontEnd(int) {
    TheGameFlowManager.SetState(GAMEFLOW_STATE_UNLOADING_FRONTEND);
    // Rendering must finish before the front end, its textures and the world are released below,
    // since a frame in progress may still use them.
    eWaitUntilRenderingDone();
    if (FEManager::mInstance) FEManager::mInstance->StopFE();
    eRemoveFEEnvMapPlat();
    // Loading the front end reset the race parameters to defaults, so the coming race's track
    // number must be stored before this step runs.
    eLoadStaticEnvMap(TheRaceParameters.mTrackNumber);
    GarageCarLoader::Destroy();
    TheCarLoader.UnloadEverything();
    // Queued reads are drained before the region closes, so that none is still outstanding when
    // its memory is given up.
    if (IsQueuedFileBusy()) BlockWhileQueuedFileBusy();
    TheTrackStreamer.CloseRegion();
    WWorld::Close();
    // The simulation shuts down before the world it ran in is deleted, the reverse of the order in
    // LoadFrontEndRegion.
    Sim::Shutdown();
    delete pCurrentWorld;
    WorldConn::RestoreServices();
    UnloadAemsFrontEnd();
    while (ResourceFile* f = FindResourceFile(2)) UnloadResourceFile(f);
    // No file of type 2 is left at this point. The second argument was 1 for the front end and is
    // 0 here; the front-end language pool is closed only after this call.
    Localize::LoadLanguageResources(1, 0, 0, 0);
    Localize::CloseFELanguageMemoryPool();
    TheSlotPoolManager.CleanupExpandedSlotPools();
    UnloadFrontEndVault();
    // Outstanding asynchronous work ends before the cached files are flushed and the region load
    // is scheduled.
    bWaitUntilAsyncDone(nullptr);
    bFileFlushCachedFiles();
    TheGameFlowManager.SetSingleFunction(&BeginGameFlowLoadRegion, 0, "LoadingRegion");
}

// The streaming loading bar.

// The bar's package ("trackStreamerLoading.fng", pushed without control) waits
// for the front-end engine's package stack; the pause requests go out now.
void HandleTrackStreamerLoadingBar() {
    // Acts only on changes, so a long wait makes one pause request, not one per frame. Lowering
    // the bar does not test the simulation state, because a granted pause may have taken it out of
    // running.
    if (!TrackStreamerLoadingBarUp) {
        if (Sim::GetState() == Sim::kStateRunning && !TheGameFlowManager.IsInFrontend() &&
            TheTrackStreamer.CheckLoadingBar()) {
            TrackStreamerLoadingBarUp = true;
            sLoadingBarPaused = DALPauseStates::RequestPause(false) != 0;
        }
    } else if (!TheTrackStreamer.CheckLoadingBar()) {
        TrackStreamerLoadingBarUp = false;
        // Only a pause that was granted is released: a refused one would take back another's.
        if (sLoadingBarPaused) DALPauseStates::RequestUnPause();
        sLoadingBarPaused = false;
    }
}

void EnterGameplay() {}
void ExitGameplay() {}
void EnterRaceActivity() {}
void ExitRaceActivity() {}
