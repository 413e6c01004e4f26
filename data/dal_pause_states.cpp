// The pause count, its end-of-frame application and the rules that say when
// a pause may start.
#include "data/dal_pause_states.h"

#include "data/dal_event.h"
#include "data/dal_frontend_source.h"
#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"

int DALPauseStates::mPauseRequest = 0;
int DALPauseStates::mPauseOnEndOfRender = 0;
int DALPauseStates::mPauseState = DALPauseStates::kPhotoModeOff;
bool DALPauseStates::mbOnlinePause = false;

namespace {

constexpr int kPlayerControlling = 2022;
constexpr int kFlasherLoadingState = 4;

bool Controls(int player) {
    int v = 0;
    return gTheDALManager.GetInt(kPlayerControlling, v, player, -1, -1) && v != 0;
}

// The first local player's HUD is fading or counting the race in; without a
// HUD, only the pause menu's own state lets a pause through.
bool HudBlocks(DALFrontEndSource* fe) {
    const auto& players = IPlayer::GetList(PLAYER_LOCAL);
    if (players.empty() || players.front() == nullptr) return false;
    const IPlayer* p = players.front();
    if (fe != nullptr && fe->HasHud(p))
        return fe->HudIsFading(p) || (fe->HudWasInitialized(p) && fe->HudCountdownActive(p));
    return !(fe != nullptr && (fe->IsGameMode(DALPauseStates::kGameModePauseMenu) ||
                               fe->IsPackagePushed(DALPauseStates::kPausePackage)));
}

} // namespace

int DALPauseStates::PauseBlocker() {
    DALFrontEndSource* fe = DALFrontEnd::GetSource();
    DALGameSource* game = DALGame::GetSource();
    int online = 0;
    if (gTheDALManager.GetInt(DALIds::kEventIsOnline, online, -1, -1, -1) && online != 0) return 1;
    if ((game ? game->GameFlowState() : 0) != kGameFlowRacing) return 2;
    if (INIS* nis = INIS::Get(); nis != nullptr && nis->IsPlaying()) return 3;
    if (fe && fe->NISFlasherPackageIsLoading() && fe->NISFlasherState() == kFlasherLoadingState) return 4;
    if (HudBlocks(fe)) return 5;
    if (fe && fe->PreRaceMatchupExists()) return 6;
    if (fe && fe->MemcardFlowExists()) return 7;
    if (fe) {
        const char* loading = fe->LoadingScreenPackageName();
        if (loading != nullptr && fe->IsPackagePushed(loading)) return 8;
    }
    int type = 0;
    if (gTheDALManager.GetInt(DALEvent::kEventType, type, -1, -1, -1) && !Controls(0) && !Controls(1)) return 9;
    if (fe && fe->IsGameMode(kGameModeBlocksPause)) return 10;
    if (mPauseRequest != 0) return 11;
    return 0;
}

bool DALPauseStates::IsPausePossible() { return PauseBlocker() == 0; }

int DALPauseStates::RequestPause(bool force) {
    if (!force && !IsPausePossible()) return 0;
    if (mPauseRequest > 0) ++mPauseRequest;
    else ++mPauseOnEndOfRender;
    return 1;
}

// A release with no pause in force takes back one of the frame's pending
// requests rather than all of them: two callers that asked in one frame and
// one that let go keep the other's pause.
void DALPauseStates::RequestUnPause() {
    if (mPauseRequest > 0) --mPauseRequest;
    else if (mPauseOnEndOfRender > 0) --mPauseOnEndOfRender;
}

void DALPauseStates::PauseOnEndOfRender() {
    mPauseRequest += mPauseOnEndOfRender;
    mPauseOnEndOfRender = 0;
}

void DALPauseStates::Reset() {
    mPauseRequest = 0;
    mPauseOnEndOfRender = 0;
    mPauseState = kPhotoModeOff;
}
