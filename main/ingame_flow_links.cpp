// The in-race flows wired to the game: the loading-screen events push and
// take down the chosen loading screen, the loading screens reach the
// resource loader, the pause menu's restart and quit are the race-flow
// events (whose steps reach the skid marks, the visual treatment, the
// cameras and the animations from here), the demonstration setting reaches
// the development settings, and the pause menu's photo mode is the real one.
#include "anim/anim_player.h"
#include "camera/camera_mover.h"
#include "camera/camera_shakers.h"
#include "cars/rendering/tire_effects.h"
#include "data/dal_career_commands.h"
#include "fe/ingame/flows/car_repair.h"
#include "fe/ingame/hud/fe_hud.h"
#include "fe/ingame/flows/loading_screens.h"
#include "fe/ingame/flows/pause_flow.h"
#include "fe/ingame/photo_mode.h"
#include "fe/engine/fe_engine.h"
#include "fe/ui/fe_manager.h"
#include "platform/os_report.h"
#include "foundation/files/bfile.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/global_loading.h"
#include "main/flow/resource_file.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "save/cardb/easter_eggs.h"
#include "gameplay/race/race_status.h"
#include "render/effects/visual_treatment.h"
#include "script/api/presentation_events.h"
#include "script/api/race_flow_events.h"
#include "sim/iface/player.h"
#include "sim/events/hud_events.h"
#include "save/cardb/vehicle_commands.h"

namespace {

const bool sIngameFlowCallsInstalled = [] {
    LoadingScreenCalls& l = gLoadingScreenCalls;
    l.mBundleSize = [](const char* name) { return bFileSize(name); };
    l.mIsLoadingInProgress = [] { return !IsResourceLoadingComplete(); };
    l.mServiceResourceLoading = [] { ServiceResourceLoading(); };

    FEPauseFlowCalls& p = gFEPauseFlowCalls;
    p.mSkipFEDemo = [] { return SkipFEDemo; };
    p.mIsCustomizableCar = [](unsigned car) {
        DALVehicleCommands::IsCustomizableCar command{car};
        command.Execute();
        return command.mCustomizable;
    };
    p.mRestartRace = [] { ScriptApi::FireEvent<ScriptApi::ERestartRace>(); };
    p.mQuitToFE = [](int entryPoint, int location) {
        ScriptApi::FireEvent<ScriptApi::EQuitToFE>(entryPoint, location);
    };

    ScriptApi::RaceFlowEventCalls& r = ScriptApi::gRaceFlowEventCalls;
    r.mKillSkids = &CarEffects::KillSkidsOnRaceRestart;
    r.mResetVisualTreatment = [] {
        if (IVisualTreatment* treatment = IVisualTreatment::Get()) treatment->Reset();
    };
    r.mResetGlobalAnims = &CAnimPlayer::ResetGlobalAnims;
    r.mResetCameraShakers = &ResetCameraShakers;
    r.mRestartCameraMovers = &CameraMoverRestartRace;
    // The demo disc's restart and the marketing screen reach the game flow.
    r.mLoadFrontend = [] { TheGameFlowManager.LoadFrontend(); };
    r.mSetDemoEndReason = [](int reason) { TheDemoDiscManager.SetEndReason(reason); };
    r.mPopBootLoadingScreen = &PopBootLoadingScreen;
    // A race's preparation raises the race-start screen, which its countdown
    // takes down (EShowRaceCountdown); a start without the front end that
    // roams takes every request down.
    gRacePrepareCalls.mLoadingScreenOn = [] { ELoadingScreenOn::Fire(kLoadingRequestRaceStart, kLoadingDirectionRaceStart); };
    gRacePrepareCalls.mLoadingScreenReset = [] { ELoadingScreenOff::Fire(kLoadingResetAll); };
    // The restarted race's countdown takes down the screen the restart was asked behind.
    // The screen's push waits for the front end's next service: until then it is asked again.
    gRacePrepareCalls.mLoadingScreenOff = [] {
        cFEng& fe = cFEng::Get();
        if (fe.FindPackage(GetLoadingScreenPackageName())) {
            OSReport("race status: the restart's loading screen goes\n");
            ScriptApi::FireEvent<ScriptApi::ELoadingScreenOff>(3);
            return true;
        }
        return fe.GetNumScreensCounted() <= fe.CountScreens(); // no push still queued
    };
    // The restarted race counts in on HUDs that can show the count.
    gRacePrepareCalls.mLocalHudsLoaded = [] {
        for (IPlayer* player : IPlayer::GetList(PLAYER_LOCAL)) {
            const FEngHud* hud = player ? player->GetHud() : nullptr;
            if (player && (!hud || !hud->WasInitialized())) return false;
        }
        return true;
    };
    // The restart's repair offer is the post-race pages' own repair flow.
    p.mCreateRepairFlow = [](FEStateManager* parent, DALCareerCommands::CarDamageInfoFromRace* damage) -> FEStateManager* {
        if (damage && damage->mDamageLevel == 3) return new FixTotaledCarStateManager(parent, damage);
        return new FixDamagedCarStateManager(parent, damage);
    };
    p.mCreatePhotoModeFlow = &FEPhotoModeStateManager::Create;
    gPhotoModeRightStickInFrontend = [] { return bEnableRightStickInFrontend; };
    return true;
}();

} // namespace
