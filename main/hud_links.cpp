// The HUD's calls wired to the race status, the cinematic, the game flow, the
// world clock, the sound layer's cinematic stream, the debug start and the
// race starter's start shot; the front-end host hides every HUD through it,
// and drift scoring raises the drift panel's perfect-entry banner. The camera
// shake and the look-back view are not given (the HUD then scales by 1 and
// never looks back).
#include "audio/system/uqx_sound.h"
#include "camera/camera_shakers.h"
#include "fe/engine/fe_engine.h"
#include "fe/ingame/hud/drift_scores.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/hud/hud_calls.h"
#include "gameplay/objects/drift_scoring.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/real_time.h"
#include "render/engine/view.h"
#include "save/player_settings.h"
#include "script/api/presentation_events.h"
#include "script/api/race_flow.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/camera.h"
#include "sim/iface/nis.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"

namespace {

// The game camera mover of a player's view, null without a view or a mover.
const ICameraMover* MoverOf(const IPlayer* player) {
    const int port = player ? player->GetRenderPort() : -1;
    return port >= 0 && port < View::kNumViews ? View::sViews[port].GetGameCameraMover() : nullptr;
}

const Camera* CameraOf(int port) { return port >= 0 && port < View::kNumViews ? View::sViews[port].GetCamera() : nullptr; }

GRacerInfo* RacerOf(const IPlayer* player) {
    GRaceStatus* status = GRaceStatus::fObj;
    return status && player && player->GetSimable() ? status->GetRacerInfo(player->GetSimable()) : nullptr;
}

const bool sHudLinksInstalled = [] {
    HudCalls& c = gHudCalls;
    c.mRaceExists = [] { return GRaceStatus::fObj && GRaceStatus::fObj->GetRaceParameters(); };
    c.mActivelyRacing = [] { return GRaceStatus::fObj && GRaceStatus::fObj->GetActivelyRacing(); };
    c.mRaceVariant = [] {
        GRaceStatus* s = GRaceStatus::fObj;
        return s && s->GetRaceParameters() ? s->GetRaceParameters()->GetRaceVariant() : 0;
    };
    c.mHasRacerInfo = [](const IPlayer* p) { return RacerOf(p) != nullptr; };
    c.mRacerFinishReason = [](const IPlayer* p, int reason) {
        const GRacerInfo* r = RacerOf(p);
        return r && r->IsFinishReason(unsigned(reason));
    };
    c.mCinematicExists = [] { return UTL::Singleton<INIS>::Get() != nullptr; };
    c.mCinematicDrawHud = [] {
        const INIS* nis = UTL::Singleton<INIS>::Get();
        return nis && nis->GetDrawHud();
    };
    c.mLookingBack = [](const IPlayer* p) {
        const ICameraMover* mover = MoverOf(p);
        return mover && mover->IsLookBackPOV();
    };
    c.mHudShake = [](int port) {
        float amount = 0.0f;
        ApplyHudShake(port, amount);
        return amount;
    };
    c.mCameraNoise = [](int port) {
        const Camera* camera = CameraOf(port);
        return camera ? camera->GetNoiseMagnitude() : 0.0f;
    };
    c.mGameFlowState = [] { return int(TheGameFlowManager.GetState()); };
    c.mWorldTimer = [] { return unsigned(WorldTimer.GetPackedTime()); };
    c.mNISStreamQueued = [] { return g_pUqXSound == nullptr || g_pUqXSound->IsNISStreamQueued(); };
    c.mControllerConfig = [](bool) { return PlayerSettings::GetControllerAttribs(PlayerSettings::kControllerKindHud, 0); };
    c.mSkipFE = [] { return SkipFE != 0; };
    c.mSkipFERaceIDEmpty = [] { return SkipFERaceID[0] == '\0'; };
    c.mCountdownBegins = &RaceStarter::EndStartShot;
    c.mRacerIndexOfSimable = [](const void* handle) {
        GRaceStatus* status = GRaceStatus::fObj;
        const ISimable* simable = ISimable::FindInstance(static_cast<HSIMABLE>(const_cast<void*>(handle)));
        return status && simable ? status->GetRacerIndex(simable) : -1;
    };
    c.mFlasherGeneric = [](int settingsIndex, const char* text, unsigned icon, unsigned script, int mode, int placement,
                           int priority) {
        ScriptApi::FireEvent<ScriptApi::EFlasherGeneric>(settingsIndex, text, icon, script, mode, placement, priority);
    };
    c.mHideLoopingFlasher = [](int settingsIndex, int placement, int priority) {
        ScriptApi::FireEvent<ScriptApi::EHideLoopingFlasherGeneric>(settingsIndex, placement, priority);
    };
    c.mShowResults = [](int kind) { Sim::Call(ScriptApi::gRaceFlowCalls.mShowResults, kind); };
    c.mPrintTime = [](int ticks, int format, char* out) { Sim::Call(::gPresentationCalls.mPrintTime, ticks, format, out); };
    // A front-end screen over the race hides every HUD.
    gFEngSystems.mHideEverySingleHud = &HideEverySingleHud;
    // Drift scoring's perfect entry: the banner of the drift panel on the drifting player's HUD.
    gDriftScoringCalls.mPerfectEntry = [](const ISimable* car) {
        const IPlayer* player = car ? car->GetPlayer() : nullptr;
        FEngHud* hud = player ? player->GetHud() : nullptr;
        IDriftScores* drift = hud ? UCOM::QueryInterface<IDriftScores>(static_cast<IHud*>(hud)) : nullptr;
        if (drift) drift->ShowPerfectEntryFlasher();
    };
    return true;
}();

} // namespace
