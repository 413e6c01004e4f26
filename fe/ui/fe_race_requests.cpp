// The front-end manager's answers to gameplay during a race: the pause
// menu, the post-race flows, the race's movie, the matchup, the crash and
// spectator views and the hub, each pushed as a child flow in its root
// state (most inside a bundle flow that loads its resources first), and the
// way back to racing.
#include "fe/ui/fe_manager.h"

#include "data/dal_manager.h"
#include "data/dal_pause_states.h"
#include "fe/engine/fe_engine.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/pre_race_matchup.h"
#include "fe/ingame/race_request_flows.h"
#include "fe/ui/fe_bundle_flow.h"
#include "fe/ui/fe_chyron.h"
#include "foundation/memory/heap.h"
#include "sim/iface/nis.h"

namespace {
constexpr int kCinematicTypeBlockingOnlinePause = 1;

bool OnlineEvent() {
    int online = 0;
    gTheDALManager.GetInt(FEManager::kDalOnlineEvent, online);
    return online != 0;
}
} // namespace

void FEManager::OnPauseRequest(int kind, bool force, int player) {
    ++mPauseRequests;
    mLastPauseRequest = PauseRequest{kind, force, player};
    const bool online = OnlineEvent();
    if (kind == kPauseMenu && IsGameMode(kGameModeBlocksPauseMenu)) return;
    FEngHud::sShouldCreateHUD = false;
    if (kind == kPauseMenu && online && CanOnlinePause()) {
        if (gFEManagerCalls.mTogglePlayerCarInput) gFEManagerCalls.mTogglePlayerCarInput(true);
        DALPauseStates::mbOnlinePause = true;
        CreatePauseMenuFlow(kind, force, player);
        return;
    }
    if (!DALPauseStates::RequestPause(force)) return;
    // A kind with no flow of its own has no flow to end the pause: it is
    // undone at once, or the game would stay paused.
    if (!CreatePauseMenuFlow(kind, force, player)) UnpauseOnce();
}

bool FEManager::CanOnlinePause() const {
    const INIS* nis = INIS::Get();
    return !(nis && nis->IsPlaying() && nis->GetType() == kCinematicTypeBlockingOnlinePause);
}

bool FEManager::CreatePauseMenuFlow(int kind, bool, int player) {
    SetControllingPlayer(player);
    FireSetShouldDeleteHuds(true);
    const char* bundleName = nullptr;
    int state = 0;
    FEBundleStateManager* bundle = nullptr;
    switch (kind) {
    case kPauseMenu:
        bundleName = GetPauseBundleName();
        state = kStatePause;
        bundle = new FEBundleStateManager(this, bundleName, 0);
        bundle->SetWrappedFlow(FEPauseStateManager::CreateInstance(bundle));
        break;
    case kPausePostRace:
    case kPausePostRaceSplit:
    case kPausePostRaceByInfo: {
        if (IsGameMode(kGameModePostRace)) return false;
        int type = kPausePostRace;
        if (kind == kPausePostRaceSplit) type = kPostRaceSplitType;
        else if (kind == kPausePostRaceByInfo) type = gFEManagerCalls.mPostRaceInfoType ? gFEManagerCalls.mPostRaceInfoType() : kPausePostRace;
        state = kind == kPausePostRaceSplit ? kStatePostRaceSplit : kStatePostRace;
        bundle = new FEBundleStateManager(this, kPostRaceBundle, 0);
        FEStateManager* flow = SimplePostRaceFactory::CreatePostRaceFlow(type, bundle);
        if (flow == nullptr) { // a type with no flow: nothing to load, nothing to end the pause
            delete bundle;
            return false;
        }
        bundle->SetWrappedFlow(flow);
        break;
    }
    case kPauseMovies:
        state = kStateMovies;
        bundle = new FEBundleStateManager(this, kMovieBundle, 0);
        bundle->SetWrappedFlow(new FEMoviesStateManager(bundle, nullptr, false));
        break;
    default:
        return false;
    }
    PushChildManager(bundle, state);
    return true;
}

void FEManager::UnpauseOnce() {
    if (DALPauseStates::GetPauseRequests() > 0) DALPauseStates::RequestUnPause();
}

void FEManager::OnUnpauseRequest() {
    DALPauseStates::mbOnlinePause = false;
    NotifyMusicFlow();
    UnpauseOnce();
    CleanupPauseMenu();
}

void FEManager::CleanupPauseMenu() {
    FeChyron::Dismiss();
    cFEng::Get().QueuePackagePop(0); // every package below priority 100
    SetWheelControllerConfigValidity();
    SetControllingPlayer(0);
}

void FEManager::OnPreRaceMatchupRequest() {
    auto* bundle = new FEBundleStateManager(this, kMatchupBundle, 0);
    bundle->SetWrappedFlow(new FEPreRaceMatchupStateManager(bundle, 0));
    PushChildManager(bundle, kStateMatchup);
}

void FEManager::OnHubScreenRequest() {
    bVerifyPoolIntegrity(0);
    if (mCurrentState != kStateHub) GotoHub();
}

void FEManager::OnCrashFlowRequest(int kind, bool force, int player) {
    mLastViewRequest = PauseRequest{kind, force, player};
    if (gFEManagerCalls.mRequestCrashMode && gFEManagerCalls.mRequestCrashMode())
        PushChildManager(CrashFlowStateManager::CreateInstance(this), kStateCrash);
}

void FEManager::OnSpectatorModeRequest(int kind, bool force, int player) {
    mLastViewRequest = PauseRequest{kind, force, player};
    if (gFEManagerCalls.mRequestSpectatorView && gFEManagerCalls.mRequestSpectatorView())
        PushChildManager(SpectatorViewStateManager::CreateInstance(this), kStateSpectator);
}

void FEManager::TeardownPostRace() {
    if (mCurrentState == kStatePostRaceSplit) return;
    OnUnpauseRequest();
}
