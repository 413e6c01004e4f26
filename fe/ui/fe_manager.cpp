// The front-end manager: start-up, the front end on and off, the frame's
// work and drawing, the first flow by entry point, and the players' ports.
#include "fe/ui/fe_manager.h"

#include "data/dal_manager.h"
#include "data/dal_pause_states.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_services.h"
#include "fe/career/hub_root.h"
#include "fe/garage/garage_main.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/loading_screen.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/main_menu_flow.h"
#include "fe/ui/fe_bundle_flow.h"
#include "fe/ui/fe_chyron.h"
#include "fe/ui/fe_music_chyron.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/screen_factory.h"
#include "messages/message_kinds.h"
#include "render/engine/display.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"

#include <cstring>

// Runs the root flow of the front end. Init builds the manager and its services and must come
// first, since the other calls reach them through mInstance and the engine. StartFE pushes the
// gradient package, whose screen calls Start once it is built; Start picks the boot flow or the
// main menu by mEntryPoint, and each child flow's end comes back to HandleChildFlowDone, which
// chooses the next step by mCurrentState. Update and Render do the frame's work, and StopFE takes
// everything down. The pad-port tables are file statics shared by all the port methods, and hooks
// into higher layers are tested for null before use.
int DrawFEng = 1;
int BootupCarDebug = 0;

namespace {
bool sFEManagerICEInitialized = false;
constexpr int kFEManagerPlayers = 4;
// Not a single pad: Start gives this value to player 0 so that every pad can work the menus, and
// SetWheelControllerConfigValidity asks about port 0 in its place.
constexpr int kFEManagerEveryPort = 4;
// The players' pad ports and the ports that last sent the front end a
// message; kept beside the instance, since the race starter sets ports
// before any front end has been made.
signed char sPlayerPorts[kFEManagerPlayers] = {-1, -1, -1, -1};
// Written by SetLastUsedFeJoyport. StopFE takes entry 0 as player 0's port when the front end
// goes.
signed char sLastUsedPorts[kFEManagerPlayers] = {-1, -1, -1, -1};
constexpr u32 kFEManagerMusicState = 1, kFEManagerPauseState = 11;
constexpr const char* kGarageMainPackage = "FeGarageMain.fng";
constexpr int kGarageMainPriority = 100;

// Init calls this ahead of each step, so the last name recorded is the step under way if start-up
// stops halfway.
void FEManagerInitStep(const char* name) {
    if (gFEInitRecorder) gFEInitRecorder(name);
}
} // namespace

FEManager* FEManager::mInstance = nullptr;

FEManager::FEManager() : FEStateManager(nullptr) {
    // The conditional binds last, so a missing hook counts as false and gives 1. Start turns 1
    // into the boot flow and 3 into the main menu directly.
    mEntryPoint = gFEManagerCalls.mSkipFE && gFEManagerCalls.mSkipFE() ? 3 : 1;
    // The pad input keeps the unplugged player in the manager, where the
    // controller-unplugged screen reads it.
    gFEngJoyInputCalls.mGetUnpluggedPlayer = [] { return mInstance ? mInstance->mUnpluggedPlayer : -1; };
    // Both hooks capture nothing and look mInstance up at each call, so they stay callable after
    // the manager they were set by is gone: the getter then answers -1 and the setter does
    // nothing.
    gFEngJoyInputCalls.mSetUnpluggedPlayer = [](int player) {
        if (mInstance) mInstance->mUnpluggedPlayer = player;
    };
}

FEManager::~FEManager() {
    // The constructor is public, so another manager may exist; destroying that one must not clear
    // the registered instance.
    if (mInstance == this) mInstance = nullptr;
}

// The fallback 0 is neither kGameFlowInFrontEnd (3) nor kGameFlowRacing (6), so without the hook
// each state test in the manager's flow code fails.
int FEManager::GameFlowState() { return gFEManagerCalls.mGameFlowState ? gFEManagerCalls.mGameFlowState() : 0; }

// ---- Start-up -----------------------------------------------------------------

void FEManager::Init() {
    // Taken before the instance is made, because mInstance is no longer null afterwards. A
    // repeated Init runs the storage, chyron and sound steps again, but not the statistics,
    // memory-card and marker hooks, which are tied to this flag.
    const bool first = mInstance == nullptr;
    if (first) {
        mInstance = new FEManager();
        SetRoot(mInstance);
    }
    FEManagerInitStep("InitFEngMemoryPool");
    InitFEngMemoryPool();
    FEManagerInitStep("LoadingScreen::InitLoadingScreen");
    LoadingScreen::InitLoadingScreen();
    FEManagerInitStep("LoadingTips::InitLoadingTipsScreen");
    LoadingTips::InitLoadingTipsScreen();
    FEManagerInitStep("LoadingControllerScreen::InitLoadingControllerScreen");
    LoadingControllerScreen::InitLoadingControllerScreen();
    FEManagerInitStep("FeChyron::Initialize");
    FeChyron::Initialize();
    FEManagerInitStep("FeMusicChyron::Initialize");
    FeMusicChyron::Initialize();
    // The game interface and the object renderer are the engine's static
    // instances; the steps keep their places.
    FEManagerInitStep("cFEngGameInterface");
    FEManagerInitStep("cFEng::Init");
    // A test running its own engine for the package manager keeps it.
    if (!FEPackageManager::GetEngine()) cFEng::Init();
    FEManagerInitStep("FESound::Init");
    FESound::Init(); // once: the base template pushed
    FEManagerInitStep("FEStats::CreateInstance");
    if (first && gFEManagerCalls.mCreateStats) gFEManagerCalls.mCreateStats();
    FEManagerInitStep("cFEngRender");
    FEManagerInitStep("MemcardManager::Init");
    if (first && gFEMemcardInit) gFEMemcardInit();
    FEManagerInitStep("FEMarkerManager::Init");
    if (first && gFEManagerCalls.mMarkerManagerInit) gFEManagerCalls.mMarkerManagerInit();
    FEManagerInitStep("SetGarageType(1)");
    mInstance->SetGarageType(1);
}

void FEManager::InitEngine() {
    InstallScreenFactory();
    Init();
}

void FEManager::InitICE() {
    if (gFEAddICEGroups) gFEAddICEGroups();
    // Set even when no hook is installed: the flag tells that InitICE has run, not that any group
    // was made.
    sFEManagerICEInitialized = true;
}
bool FEManager::IsICEInitialized() { return sFEManagerICEInitialized; }

// ---- The front end on and off ------------------------------------------------------

void FEManager::StartFE() {
    mRunning = true;
    // Start is not called from here. HandleScreenConstructed waits for a screen to report while
    // the state is kStateGradient, so a push under another state would leave the front end without
    // a first flow.
    Push(kGradientPackage, kStateGradient);
    cFEng& host = cFEng::Get();
    // The test keeps a second copy from being pushed when StartFE runs while the package is still
    // up.
    if (!host.IsPackagePushed(kVibelistPackage)) {
        if (sTrace) OSReport("fe: push %s %d\n", kVibelistPackage, kVibelistPriority);
        host.PushNoControlPackage(kVibelistPackage, kVibelistPriority, 0);
    }
}

void FEManager::StopFE() {
    mRunning = false;
    SetControllingPlayer(0);
    int splitHub = 0;
    gTheDALManager.GetInt(kDalSplitScreenHub, splitHub);
    // Start let every port (4) drive player 0; on leaving, that narrows to the pad that last sent
    // a message. If pad 2 did, player 0's entry goes from 4 to 2. The split-screen hub keeps the
    // ports it has set.
    if (splitHub == 0) SetPlayersJoystickPort(0, sLastUsedPorts[0]);
    if (cFEngJoyInput::mInstance) cFEngJoyInput::mInstance->DisableAllPorts(false);
    if (FEPackageManager::mInstance) FEPackageManager::mInstance->CloseAllPackages(true);
    // Comes after the closing, so that the packages just closed are among those forgotten. StartFE
    // and Start ask IsPackagePushed before they push theirs again.
    cFEng::Get().ForgetClosedNoControlPackages();
    FeMusicChyron::Dismiss();
    FeChyron::Dismiss();
    gTheDALManager.SetInt(kDalCurrentSong, 0);
    DeleteChildManagers(false);
    while (FEStateOption* o = mOptionHistory.RemoveHead()) delete o;
    // Must follow the port change above, since it finds each player's pad through the port table.
    SetWheelControllerConfigValidity();
}

void FEManager::OnQuitToFE(int entryPoint) {
    // 0 means no new choice: the entry point already stored stays.
    if (entryPoint != 0) mEntryPoint = entryPoint;
    // The entry point is kept in any game state, but only a quit from a race has chyrons, flows
    // and a track to take down. The track goes last, after the flows that ran over it.
    if (GameFlowState() != kGameFlowRacing) return;
    FeChyron::Dismiss();
    FeMusicChyron::Dismiss();
    DeleteChildManagers(false);
    if (gFEManagerCalls.mUnloadTrack) gFEManagerCalls.mUnloadTrack();
}

// ---- The frame ---------------------------------------------------------------

void FEManager::Update() {
    ++mUpdates;
    const double elapsed = gFEngSystems.mFrameElapsed ? gFEngSystems.mFrameElapsed() : 0.0;
    // Seconds become whole milliseconds with the fraction dropped: a frame of 1/60 s is written as
    // 16. Without a frame timer the value is 0.
    gTheDALManager.SetInt(kDalMemcardPump, int(elapsed * 1000.0));
    // Pads are read before the host's service and the package tick, so both work on this frame's
    // input.
    if (cFEngJoyInput::mInstance) cFEngJoyInput::mInstance->HandleJoy();
    UpdateVisualEffects();
    cFEng::Get().Service(elapsed);
    if (cFEngJoyInput::mInstance) {
        // The hook replaces the pad input's own check; the two never run in the same update.
        if (gFEManagerCalls.mCheckUnplugged) gFEManagerCalls.mCheckUnplugged();
        else cFEngJoyInput::mInstance->CheckUnplugged();
    }
    if (FeGarageMain::spInstance) FeGarageMain::spInstance->Update();
    // In the error state only the error tick follows. The normal tick, the boot flow, the movie
    // and the wait for the hub stand still, while the input and the garage above have already had
    // their turn.
    if (cFEng::Get().IsErrorState()) {
        if (FEPackageManager::mInstance) FEPackageManager::mInstance->ErrorTick();
        return;
    }
    if (FEPackageManager::mInstance) FEPackageManager::mInstance->Tick();
    // The boot flow's least form takes one node an update.
    FEBootFlowStateManager::Update();
    if (gFEMovieUpdate) gFEMovieUpdate();
    // The hub waits until the loading screen's package has gone. GotoHub pushes its flow under
    // kStateHub, which ends the waiting, so this starts it once.
    if (mCurrentState == kStateWaitForHub && !cFEng::Get().FindPackage(GetLoadingScreenPackageName())) GotoHub();
}

void FEManager::Render() {
    // Counted before the switch is tested, so the count goes on while drawing is off.
    ++mRenders;
    if (!DrawFEng) return;
    if (FEngine* engine = cFEng::Get().GetEngine()) {
        // The movie test at the end of Render reads this same record, so it has to be cleared
        // before the engine draws; otherwise an earlier frame's movie object could still count.
        cFEngRender::mInstance->Clear(); // a frame's record at a time
        // The packages draw in screen space: the 2-D set-up goes over what
        // the frame's passes left (with nothing up, the frame is untouched).
        if (engine->mPackages.GetHead()) {
            eSetOrthographicMatrixToHW();
            vsVtxAttrFmt(0);
            eInitGXlite();
        }
        engine->Render();
    }
    if (gFEManagerCalls.mCrowdDebugGraph) gFEManagerCalls.mCrowdDebugGraph();
    // A movie without a package (the boot's) draws over the front end; a
    // package's movie object had the renderer draw it in its place.
    if (gFEMovieDraw && cFEngRender::mInstance->GetMovies() == 0) gFEMovieDraw();
}

// ---- Flows -------------------------------------------------------------------

bool FEManager::IsEntryPointWithoutLoadingScreenOff(int entryPoint) {
    // For these entry points Start leaves out its early loading-screen request. The range includes
    // both ends: 28 and 34 leave it out, 27 does not.
    return entryPoint == 1 || entryPoint == 3 || entryPoint == 25 || entryPoint == 26 ||
           (entryPoint >= 28 && entryPoint <= 34);
}

void FEManager::Start() {
    // Any flow from an earlier stay is deleted first, so the one pushed below does not land on top
    // of it.
    DeleteChildManagers(false);
    if (!IsEntryPointWithoutLoadingScreenOff(mEntryPoint) && gFEManagerCalls.mLoadingScreenOff)
        gFEManagerCalls.mLoadingScreenOff(10);
    SetControllingPlayer(0);
    gTheDALManager.SetInt(kDalSplitScreenEvent, 0);
    // Player 0 listens to every pad and player 1 has none, so GetJoystickPortsPlayer answers 0 for
    // each real port while the menus run.
    SetPlayersJoystickPort(0, kFEManagerEveryPort);
    SetPlayersJoystickPort(1, -1);
    // The garage scene stands behind every menu from here on, on the first
    // start as on a return from a race: its package goes up once, without
    // control, and shows a car at once. A car the loader kept from the race
    // draws with what its textures fell back to as the race's packs left.
    cFEng& host = cFEng::Get();
    if (!host.IsPackagePushed(kGarageMainPackage)) {
        if (sTrace) OSReport("fe: push %s %d\n", kGarageMainPackage, kGarageMainPriority);
        host.PushNoControlPackage(kGarageMainPackage, kGarageMainPriority, 0);
    }
    if (FeGarageMain::spInstance) FeGarageMain::spInstance->ShowRandomCar();
    // Works once: the switch is cleared before use. The entry point is left as it was, so a 1
    // still brings the boot flow at the next Start. The loading-screen request is made here
    // because entry points 1 and 3 passed over it above.
    if (BootupCarDebug) {
        BootupCarDebug = 0;
        SetPlayersJoystickPort(0, 0);
        if (gFEManagerCalls.mLoadingScreenOff) gFEManagerCalls.mLoadingScreenOff(10);
        GotoMainMenu(3);
        return;
    }
    if (mEntryPoint == 1) {
        if (gFESkipBootFlow && gFESkipBootFlow())
            GotoMainMenu(3);
        else
            PushChildManager(FEBootFlowStateManager::CreateInstance(this, 0), kStateBoot);
        // Uses the boot entry up, so a later Start does not boot again. Unless OnQuitToFE or
        // SetEntryPoint stores another value, that Start opens the main menu with 0.
        mEntryPoint = 0;
        return;
    }
    GotoMainMenu(mEntryPoint);
    if (GameFlowState() == kGameFlowInFrontEnd) MControlWayscore(true, 0, 0, 0).Send(Verude::kPortWayscore5);
}

// The flow comes from a virtual maker, so a derived manager can supply its own main menu and keep
// this state handling.
void FEManager::GotoMainMenu(int entryPoint) { PushChildManager(CreateMainMenuStateManager(entryPoint), kStateMainMenu); }

FEStateManager* FEManager::CreateMainMenuStateManager(int entryPoint) {
    return FEMainStateManager::CreateMainStateManager(this, entryPoint);
}

void FEManager::GotoHub() {
    // The bundle flow is made first because the hub flow takes it as parent. The hub therefore
    // reports its end to the bundle, and the manager sees only the bundle as its child.
    auto* bundle = new FEBundleStateManager(this, "GLOBAL\\InGameHub.bun", kHubBundlePoolSpace);
    bundle->SetWrappedFlow(FEHubRootStateManager::CreateHubRootStateManager(bundle));
    PushChildManager(bundle, kStateHub);
}

// The memory-card flow's autosave entry; without one installed there is no
// card to save to and the autosave is done.
void FEManager::HandleAutosave() {
    PushChildManager(gFEFlowCalls.mCreateMemcardFlow ? gFEFlowCalls.mCreateMemcardFlow(this, 1)
                                                     : new FEExitAtOnceFlow(this, 1, "FEMemcardStateManager"),
                     kStateAutosave);
}

// -1 is neither 0 nor 1, the two exit codes on which the main menu's end unloads the front end.
void FEManager::HandleExitAll() { OnChildFlowDone(-1); }

bool FEManager::IsEntryPointCareer() const {
    // The career entry points are 5, 6, 8, 10 to 15, 21 and 22; values in the gaps, such as 7 and
    // 9, are not.
    const int e = mEntryPoint;
    return (e >= 5 && e <= 6) || e == 8 || (e >= 10 && e <= 15) || (e >= 21 && e <= 22);
}

void FEManager::HandleChildFlowDone(int exitCode) {
    // Copied first, because handling the end may change mCurrentState, and the trace must name the
    // state whose flow ended.
    const int state = mCurrentState;
    HandleChildFlowDoneInState(exitCode);
    // The race requests' flows: whether their end let the game run again.
    const bool raceRequest = (state >= kStatePause && state <= 15) || state == kStateCrash;
    if (sTrace && raceRequest)
        OSReport("fe: FEManager's flow of state %d ended with %d; pause requests %d\n", state, exitCode,
                 DALPauseStates::GetPauseRequests());
}

void FEManager::HandleChildFlowDoneInState(int exitCode) {
    switch (mCurrentState) {
    // The end of the boot flow (state 1) leads to the main menu with entry point 3, the same value
    // Start uses when the boot flow is skipped.
    case 1:
    case 2:
        if (GameFlowState() == kGameFlowInFrontEnd && FeGarageMain::spInstance) FeGarageMain::spInstance->ShowRandomCar();
        GotoMainMenu(3);
        break;
    case kStateMainMenu:
        // Only exit codes 0 and 1 unload the front end. Any other code changes nothing here, and
        // no new flow is pushed.
        if ((exitCode == 0 || exitCode == 1) && gFEManagerCalls.mUnloadFrontend) gFEManagerCalls.mUnloadFrontend();
        break;
    case kStateHub:
        // No case handles kStateHubDone, so a further flow end in that state falls to the default
        // and does nothing.
        ChangeState(kStateHubDone);
        break;
    case kStatePause: {
        int online = 0;
        gTheDALManager.GetInt(kDalOnlineEvent, online);
        // Offline, the ordinary unpause request does the whole job. An online event takes the
        // steps below instead: the car's input comes back on (false means not disabled), the
        // online pause flag is cleared, the music is told and the menu is cleaned up.
        if (online == 0) {
            OnUnpauseRequest();
            break;
        }
        if (gFEManagerCalls.mTogglePlayerCarInput) gFEManagerCalls.mTogglePlayerCarInput(false);
        DALPauseStates::mbOnlinePause = false;
        NotifyMusicFlow();
        CleanupPauseMenu();
        break;
    }
    case 7:
    case 8:
    case kStatePostRace:
    case 13:
    case 15:
        OnUnpauseRequest();
        break;
    case kStatePostRaceSplit:
        // The split-screen post-race screens stay: only the pause goes.
        DALPauseStates::mbOnlinePause = false;
        NotifyMusicFlow();
        UnpauseOnce();
        FeChyron::Dismiss();
        SetWheelControllerConfigValidity();
        break;
    case kStateMatchup:
        // Gameplay hears that the matchup is over, and the state from before it is taken up again
        // without an unpause request.
        MNotifyExitMatchup().Enqueue(Verude::kPortGameplay, 0);
        ChangeState(mPreviousState);
        break;
    case kStateMovies:
        // Queued before the unpause request, so the message is already waiting for gameplay when
        // the pause is taken back.
        MNotifyMovieFinished().Enqueue(Verude::kPortGameplay, 0);
        OnUnpauseRequest();
        // The movie's request took the HUDs away and held their making: the
        // race they belong to goes on (a pre-movie's intro and countdown).
        FEngHud::sShouldCreateHUD = true;
        break;
    case 18:
        // Only the state goes back to the main menu; no new main menu flow is pushed.
        ChangeState(kStateMainMenu);
        break;
    default:
        break;
    }
}

// ---- Screens -----------------------------------------------------------------

void FEManager::OnScreenConstructed(MenuScreen* screen) {
    // The package in control is taken to be the new screen's, and the one before it in the list is
    // the screen now covered. A package with none before it has nobody to tell.
    cFEng& host = cFEng::Get();
    if (FEPackage* top = host.FindPackageWithControl())
        if (top->mPrev) host.QueueMessage(kMsgScreenAbove, static_cast<FEPackage*>(top->mPrev)->GetName(), FETarget_Package, 0xFFu);
    FEStateManager::OnScreenConstructed(screen);
}

void FEManager::OnScreenDestructed() {
    ++mScreensDestructed;
    cFEng& host = cFEng::Get();
    if (FEPackage* top = host.FindPackageWithControl()) host.QueueMessage(kMsgScreenGone, top->GetName(), FETarget_Package, 0xFFu);
    FEStateManager::OnScreenDestructed();
}

void FEManager::OnRefresh() {
    ++mRefreshes;
    FEStateManager::OnRefresh();
}

void FEManager::HandleScreenConstructed(MenuScreen*) {
    // Only the gradient's screen starts the first flow. Start pushes a child under another state,
    // so screens built later return here and cannot start the front end again.
    if (mCurrentState != kStateGradient) return;
    cFEng::Get().QueueMessage(FEHashUpper("SD_GRADIENT"), nullptr, FETarget_Package, 0xFFu);
    Start();
}

int FEManager::OnNotifySound(u32 message, int trigger) {
    // Answered with -1 without asking the base class. The same sound outside the front end takes
    // the normal way.
    if (message == kSoundDroppedInFrontEnd && GameFlowState() == kGameFlowInFrontEnd) return -1;
    return FEStateManager::OnNotifySound(message, trigger);
}

// ---- Players and ports -------------------------------------------------------

void FEManager::SetControllingPlayer(int player) {
    // The player is held both here and in cFEng, so changes must go through this setter to keep
    // the two equal.
    mControllingPlayer = player;
    cFEng::SetControllingPlayer(player);
}

void FEManager::SetPlayersJoystickPort(int player, int port) {
    if (player < 0 || player >= kFEManagerPlayers) return;
    // Read before the entry is overwritten, since the pad to release is the old one. Release
    // happens only when the player loses a port altogether: going from 2 to -1 releases port 2,
    // going from 0 to 2 releases nothing.
    const int old = sPlayerPorts[player];
    if (port == -1 && old != -1 && gFEManagerCalls.mSetRequiredJoy) gFEManagerCalls.mSetRequiredJoy(old, false);
    if (gFEManagerCalls.mClearControllerError) gFEManagerCalls.mClearControllerError(port);
    // The table is signed char on purpose: whether plain char is signed depends on the platform,
    // and -1 has to read back as -1.
    sPlayerPorts[player] = static_cast<signed char>(port);
}

int FEManager::GetPlayersJoystickPort(int player) { return player >= 0 && player < kFEManagerPlayers ? sPlayerPorts[player] : -1; }

// Only player 1's entry is compared, so a port nobody uses also answers 0. The result is no proof
// that player 0 has the port.
int FEManager::GetJoystickPortsPlayer(int port) { return sPlayerPorts[1] == port ? 1 : 0; }

// With every player in control (4 or more) the lookup is out of range and gives -1.
int FEManager::GetCurrControllingPlayerJoyPort() const { return GetPlayersJoystickPort(mControllingPlayer); }

void FEManager::SetLastUsedFeJoyport(int port) {
    // Before Init there is no manager, and the port is booked to player 0.
    const int player = mInstance ? mInstance->mControllingPlayer : 0;
    if (player >= 0 && player < kFEManagerPlayers) {
        sLastUsedPorts[player] = static_cast<signed char>(port);
        return;
    }
    // With controlling player 4 and port 2, all four entries become 2, so StopFE's later read of
    // entry 0 still finds the pad used last.
    for (signed char& p : sLastUsedPorts) p = static_cast<signed char>(port);
}

int FEManager::GetLastUsedFeJoyport() {
    const int player = mInstance ? mInstance->mControllingPlayer : 0;
    return player >= 0 && player < kFEManagerPlayers ? sLastUsedPorts[player] : -1;
}

int FEManager::GetLastUsedFeJoyport(int player) { return player >= 0 && player < kFEManagerPlayers ? sLastUsedPorts[player] : -1; }

void FEManager::SetWheelControllerConfigValidity() {
    for (int player = 0; player <= kFEManagerPlayers; ++player) {
        int port = GetPlayersJoystickPort(player);
        // The wheel query needs one real port, so the every-port value is asked about as 0, and a
        // player without a port as 1.
        if (port == kFEManagerEveryPort) port = 0;
        else if (port == -1) port = 1;
        // Without the hook no pad counts as a wheel and the stored settings stay untouched.
        if (!gFEManagerCalls.mIsJoystickTypeWheel || !gFEManagerCalls.mIsJoystickTypeWheel(port)) continue;
        int config = 0, analog = 0;
        gTheDALManager.GetInt(kDalControllerConfig, config, player);
        gTheDALManager.GetInt(kDalDriveWithAnalog, analog, player);
        // Writes only when the pair is not yet right: configuration 2 with analog 1 becomes 0 and
        // 1, while 0 with 1 is left alone.
        if (config != 0 || analog == 0) {
            gTheDALManager.SetInt(kDalDriveWithAnalog, 1, player);
            gTheDALManager.SetInt(kDalControllerConfig, 0, player);
        }
    }
}

// ---- Garage and music --------------------------------------------------------

void FEManager::SetGarageType(int type) {
    // The old type must be saved before it is overwritten. Going from 1 to 3 leaves 1 as the
    // previous type; setting 3 again makes both 3, so a repeated call loses the 1.
    mPreviousGarageType = mGarageType;
    mGarageType = type;
}

// Types 3 and 4 share one prefix, so the type cannot be told back from it. An unlisted type, such
// as the 0 held before Init, still gets a valid pointer, not null.
const char* FEManager::GetGaragePrefixFromType(int type) {
    switch (type) {
    case 1: return "QRACE";
    case 2: return "CAREER";
    case 3:
    case 4: return "CSHOP";
    case 5: return "CARLOT";
    default: return "";
    }
}

void FEManager::NotifyMusicFlow() {
    // The hooks are optional one by one, and the message below is sent even with none installed.
    // HandleChildFlowDoneInState calls this itself for the online pause and the split-screen
    // post-race, whose ends do not go through OnUnpauseRequest.
    if (gFEManagerCalls.mClearMusicFlag) gFEManagerCalls.mClearMusicFlag();
    if (gFEManagerCalls.mSetSoundControlState) {
        gFEManagerCalls.mSetSoundControlState(false, kFEManagerMusicState, "FEManager::HandleUnpauseRequest()");
        gFEManagerCalls.mSetSoundControlState(false, kFEManagerPauseState, "FEManager::HandleUnpauseRequest()");
    }
    MNotifyMusicFlow(-1, -1).Send(Verude::kPortPostRaceFlow);
}

void FEManager::SetVibelistSecondButton() {
    if (gFEManagerCalls.mMoviePlayerExists && gFEManagerCalls.mMoviePlayerExists()) return;
    // The message goes out only inside the front end, with no movie player and the jukebox package
    // not up. It differs from the one Start sends in its second argument, all bits set in place of
    // 0.
    if (cFEng::Get().IsPackagePushed("Vibelist_Jukebox.fng") || GameFlowState() != kGameFlowInFrontEnd) return;
    MControlWayscore(true, 0xFFFFFFFFu, 0, 0).Send(Verude::kPortWayscore5);
}
