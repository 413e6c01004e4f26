// The race flow as scripts drive it: starting, lapping, finishing, knocking
// out and abandoning a race, the move to the results, and the questions about
// the game the flow asks. "Game" racer indexes are 1-based; every record a
// call needs is looked up again, so an index or car that races in no slot
// makes the call do nothing.
#include "script/api/race_flow.h"

#include "data/dal_career_commands.h"
#include "data/dal_manager.h"
#include "fe/ingame/hud.h"
#include "foundation/math/bmath.h"
#include "gameplay/career/career.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/career/message_adapters.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/opponents/car_calls.h"
#include "gameplay/opponents/race_records.h"
#include "gameplay/opponents/unlock_system.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_over_event.h"
#include "gameplay/race/race_status.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "script/api/api_functions.h"
#include "script/api/presentation.h"
#include "script/api/race_lookup.h"
#include "script/api/script_api.h"
#include "script/runtime/script_gameplay_calls.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/player.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/pursuit_ai.h"
#include "sim/iface/racer.h"
#include "sim/iface/reset_calls.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_system.h"
#include "world/track/time_of_day.h"

#include <algorithm>
#include <cstring>

namespace {

inline constexpr int kRaceContextRestart = 1;
inline constexpr int kFinishReasonTimeExpired = 10;
inline constexpr int kFinishReasonRacing = 6;
inline constexpr int kFinishReasonOther = 1034;
// The AI goal of a computer that stops short of the finish line.
inline constexpr const char* kGoalStopShort = "AIGoalStopShort";
inline constexpr u32 kActivityHeatKey = 0xE4211F4Fu;
// The race an engage trigger leads to (a collection key), and a hub's flag
// that it ends the career's stay once dominated (the king's).
inline constexpr u32 kTriggerRaceKey = 0x277566F3u;
inline constexpr u32 kHubKingDominationCheck = 0x97D64B08u;
// Where the front end opens when a script leaves the world for it.
inline constexpr int kEntryCarLot = 6;
inline constexpr int kEntrySafeHouse = 8;

using ScriptRace::RecordOf;

// 1-based, as the "Game" table counts racers.
using ScriptRace::RecordAt;

bool PlayerWon() { return GRaceStatus::fObj && GRaceStatus::fObj->GetPlayerWon(); }

bool IsDDayRace() {
    GRaceParameters* race = GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
    return race && race->GetIsDDayRace();
}

void ShowResults(int screen) { Sim::Call(ScriptApi::gRaceFlowCalls.mShowResults, screen); }

const ScriptApi::FlowHub* CurrentHub() {
    return Sim::CallOr<const ScriptApi::FlowHub*>(nullptr, ScriptApi::gRaceFlowCalls.mCurrentHub);
}

} // namespace

int Game_GetRacerIndex(ISimable* simable) {
    if (!GRaceStatus::fObj || !simable) return -1;
    const int index = GRaceStatus::fObj->GetRacerIndex(simable);
    return index < 0 ? -1 : index + 1;
}

ISimable* Game_GetRacerElement(int racer) {
    GRacerInfo* r = RecordAt(racer);
    return r ? r->GetSimable() : nullptr;
}

// A human drives the car: its driver class is 0.
bool Game_RacerIsHuman(int racer) {
    GRacerInfo* r = RecordAt(racer);
    IVehicle* v = r && r->GetSimable() ? UCOM::QueryInterface<IVehicle>(r->GetSimable()) : nullptr;
    return v && v->GetDriverClass() == 0;
}

float Game_GetRacerPctComplete(int racer) {
    GRacerInfo* r = RecordAt(racer);
    return r ? r->GetHudPctRaceComplete() : 0.0f;
}

void Racer_ForceCoast(int racer) {
    if (GRacerInfo* r = GRaceStatus::fObj ? GRaceStatus::fObj->GetRacerInfo(racer) : nullptr) r->ForceCoast();
}

void Racer_EndForceStop(int racer) {
    if (GRacerInfo* r = GRaceStatus::fObj ? GRaceStatus::fObj->GetRacerInfo(racer) : nullptr) r->EndForceStop();
}

namespace {
// The driver style a race's mode gives its racers: speed races 3, drag
// races 1, drift races 2 (the AI stops short of the line), any other 0.
int DriverStyleForRaceMode(int mode) {
    switch (mode) {
    case GRace::kRaceMode_Speed: return 3;
    case GRace::kRaceMode_Drag: return 1;
    case GRace::kRaceMode_Drift: return 2;
    default: return 0;
    }
}
} // namespace

void Game_StartRace(GRuntimeInstance* activity) {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return;
    rs->SetRacing();
    // The world's own drivers leave the roads to the race, the front end's
    // sound gives way to the race's, and the race's scenery goes up: its
    // selection sets and the hub's race sets, the barriers and props after them.
    if (GManager* manager = GManager::mObj) manager->UnspawnAllCharacters();
    Sim::Call(Sim::gPresentationCalls.mFESoundControl, false, "Game_StartRace");
    if (GPresentationController* presentation = GPresentationController::mObj) presentation->UpdateSelectionSets(true);
    // The field is in place: the race is measured, the catch-up data made, and
    // every racer's laps are estimated for the target times. The multi-class
    // teleport of the AI comes between; it never acts, no race giving out a
    // third class, so it is not made.
    rs->DetermineRaceLength();
    rs->MakeCatchUpData();
    rs->EstimateLapTimesForAllRacers();
    rs->SetTargetTimesForAllRacers();
    GRaceParameters* race = rs->GetRaceParameters();
    const int style = DriverStyleForRaceMode(race ? int(race->GetRaceMode()) : 0);
    // The activity may ask for a least heat (a signed 32-bit count).
    int32_t heat = 0;
    const void* heatValue = activity ? activity->GetAttributePointer(kActivityHeatKey, 0) : nullptr;
    if (heatValue) std::memcpy(&heat, heatValue, sizeof heat);
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        ISimable* car = rs->GetRacerInfo(i)->GetSimable();
        if (!car) continue;
        if (IRacer* racer = UCOM::QueryInterface<IRacer>(car)) racer->StartRace(style);
        if (IPerpetrator* perp = UCOM::QueryInterface<IPerpetrator>(car))
            perp->SetHeat(std::max(perp->GetHeat(), float(heat)));
    }
}

void Game_AbandonRace() {
    if (GRaceStatus* rs = GRaceStatus::fObj) {
        rs->StopMasterTimer();
        // The next checkpoint's marker comes down with the race it marked.
        rs->SetNextCheckpointPos(nullptr);
        rs->ClearCheckpoints();
        // A career race left for the world hands the roads back empty: its
        // characters and the stock cars lent them are gone.
        if (GManager* manager = GManager::mObj; manager && rs->GetRaceContext() == GRace::kRaceContext_Career) {
            manager->UnspawnAllCharacters();
            manager->ClearStockCars();
        }
        for (int i = 0; i < rs->GetRacerCount(); ++i) {
            GRacerInfo* r = rs->GetRacerInfo(i);
            // The camera follows every racer again, and every car leaves the race.
            r->ClearFlags(GRacerInfo::kFlag_CameraDetached);
            if (IRacer* racer = UCOM::QueryInterface<IRacer>(r->GetSimable())) racer->QuitRace();
        }
    }
    MNotifyMusicFlow(0, 0).Send(Verude::kPortTransition);
}

void FE_ShowWinningPostRaceScreen() {
    ShowResults(IsDDayRace() ? ScriptApi::kResultsScreenDDay : ScriptApi::kResultsScreenRace);
}

// The losing screen is the winning one: the results screen tells them apart.
void FE_ShowLosingPostRaceScreen() { FE_ShowWinningPostRaceScreen(); }

void Game_EnterPostRaceFlow() {
    MEnterPostRaceFlow().Send(Verude::kPortGameplay);
    GRaceStatus* rs = GRaceStatus::fObj;
    if (rs && Sim::GetNumUsers() > 1 && rs->GetRaceType() >= 3 && rs->GetRaceType() <= 5 && rs->GetPlayerWon())
        rs->SetHasBeenWon(true);
    Game_AbandonRace();
    if (const ScriptApi::FlowHub* hub = CurrentHub(); hub && hub->mPracticeMode) {
        ShowResults(ScriptApi::kResultsScreenRace);
        return;
    }
    const bool won = PlayerWon();
    const int context = rs ? rs->GetRaceContext() : 0;
    if (context == GRace::kRaceContext_Career) {
        GRaceParameters* race = rs->GetRaceParameters();
        const bool noPostRaceScreen = race && race->GetNoPostRaceScreen();
        const bool pinkSlip = race && race->GetIsPinkSlipRace();
        if ((won && IsDDayRace()) || noPostRaceScreen) {
            MFlowReadyForOutro().Enqueue(Verude::kPortGameplay, 0);
        } else {
            if (pinkSlip) MNotifyPinkSlipOutcome(won).Enqueue(Verude::kPortGameplay, 0);
            if (won)
                FE_ShowWinningPostRaceScreen();
            else
                FE_ShowLosingPostRaceScreen();
        }
    } else if (context == kRaceContextRestart) {
        MRestartRace().Enqueue(Verude::kPortGameplay, 0);
    } else {
        FE_ShowWinningPostRaceScreen();
    }
}

void Game_NotifyLapFinished(ISimable* simable, int lap) {
    GRaceStatus* rs = GRaceStatus::fObj;
    const int index = Game_GetRacerIndex(simable) - 1;
    GRacerInfo* r = rs ? rs->GetRacerInfo(index) : nullptr;
    if (!r) return;
    const float t = r->GetLapTimer().GetTime();
    MNotifyLapFinished(simable->GetInstanceHandle(), lap, t).Enqueue(Verude::kPortGameplay, 0);
    rs->SetLapTime(r->GetLapsCompleted(), index, t);
    r->StartLap(lap + 1);
    rs->CalculateRankings();
}

namespace {
using ScriptRace::AIOf;
} // namespace

// The difficulty is judged last, on the field as the finish left it.
void Game_NotifyRaceFinished(ISimable* simable) {
    if (!simable) simable = GameHooks::Game::GetPlayerElement(0);
    GRacerInfo* r = RecordOf(simable);
    if (!r) return;
    GRaceStatus* rs = GRaceStatus::fObj;
    if (r->GetIsLocalRacer()) {
        // Every local racer's drift is scored to its end, the computers' too.
        const int type = rs->GetRaceType();
        if (type >= 23 && type <= 31) r->GetDriftScoring().Finalize();
        r->SetHudPctRaceComplete(100.0f);
        rs->CalculateRankings();
        // The player's car is driven no further by the pad.
        if (r->GetIsLocalPlayer()) Sim::Call(Sim::gResetCalls.mBlockPlayerInput, simable, true);
    } else if (!r->GetIsHuman()) {
        // A computer driven from elsewhere pulls up short of the line and
        // aims at nothing more.
        if (IVehicleAI* ai = AIOf(simable)) {
            ai->SetDriverStyle(0);
            ai->SetDriveRired(0.0f);
            ai->SetGoal(UCrc32(kGoalStopShort));
        }
        Sim::Call(gCarCalls.mClearAITarget, simable);
    }
    rs->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_Finished, simable);
}

void Game_NotifyRacerFinished(ISimable* simable) {
    GRacerInfo* r = RecordOf(simable);
    if (!r || !r->GetIsLocalRacer() || r->IsFinishReason(GRacerFinish::kFinished) ||
        (r->GetFlags() & GRacerInfo::kFlag_Totalled) != 0)
        return;
    const int reason = r->GetState() == GRacerInfo::kStateRacing ? kFinishReasonRacing : kFinishReasonOther;
    MNotifyRacerFinished(r->GetSimableHandle(), reason).Enqueue(Verude::kPortGameplay, 0);
}

void Game_SetRaceExpired() {
    if (GRaceStatus* rs = GRaceStatus::fObj) {
        for (int i = 0; i < rs->GetRacerCount(); ++i) {
            GRacerInfo* r = rs->GetRacerInfo(i);
            if (!r->GetIsHuman() || r->IsFinishReason(GRacerFinish::kFinished)) continue;
            r->ForceStop();
            MNotifyRacerFinished(r->GetSimableHandle(), kFinishReasonTimeExpired).Enqueue(Verude::kPortGameplay, 0);
        }
    }
    MNotifyRaceTimeExpired().Enqueue(Verude::kPortGameplay, 0);
}

// Game.TotalRacer is bound to this same function.
void Game_KnockoutRacer(ISimable* simable) {
    GRacerInfo* r = RecordOf(simable);
    if (!r || r->IsFinishReason(GRacerFinish::kKnockedOut)) return;
    r->KnockOut();
    if (ISimable* car = r->GetSimable()) {
        MNotifyKnockedOut(car->GetInstanceHandle()).Enqueue(Verude::kPortGameplay, 0);
        if (!car->IsPlayer()) {
            if (IVehicle* vehicle = UCOM::QueryInterface<IVehicle>(car)) vehicle->Deactivate();
        }
        if (car == GameHooks::Game::GetPlayerElement(0))
            ScriptApi::HUD_ShowFlasher("HUD_PURSUIT_KNOCKOUT_KNOCKED_OUT", nullptr);
        else
            ScriptApi::HUD_ShowFlasher("HUD_PURSUIT_KNOCKOUT_OUT", r->GetName());
    }
    // The difficulty is judged last, with the racer already out.
    GRaceStatus::fObj->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_KnockedOut, simable);
}

void Game_ChallengeComplete(ISimable* simable) {
    if (GRacerInfo* r = RecordOf(simable)) r->ChallengeComplete();
}

void Game_ChallengeCompleted() { MNotifyChallengePassed("").Enqueue(Verude::kPortGameplay, 0); }

void Game_NotifyFinished(GRuntimeInstance* instance) {
    const u32 key = Sim::CallOr<u32>(0, Script::gGameplayCalls.mInstanceKey, instance);
    MNotifyFinished(key).Enqueue(Verude::kPortGameplay, 0);
}

// Race records are kept for career races only; the database tells them apart.
void Game_UpdateRaceDatabase() {
    if (GRaceDatabase* db = GRaceDatabase::mObj) db->UpdateRaceScore(true);
}

void Game_UpdateEventDatabase() {
    if (const ScriptApi::FlowHub* hub = CurrentHub(); hub && hub->mHubType == ScriptApi::kHubTypeCareer)
        Sim::Call(ScriptApi::gRaceFlowCalls.mCareerRaceFinished);
    Sim::Call(ScriptApi::gRaceFlowCalls.mUpdateEventScore);
}

bool Game_IsCareerMode() {
    return GRaceStatus::fObj && GRaceStatus::fObj->GetRaceContext() == GRace::kRaceContext_Career;
}
bool Game_IsSplitScreen() { return Sim::GetNumUsers() > 1; }
bool Game_PlayerWon() { return PlayerWon(); }
float Game_GetSimTime() { return Sim::GetTime(); }
int Math_RandomInt(int n) { return bRandom(n) + 1; }

bool Game_AllRacersDone() {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return true;
    for (int i = 0; i < rs->GetRacerCount(); ++i)
        if (!rs->GetRacerInfo(i)->IsFinished()) return false;
    return true;
}

int Game_GetCurrentHubDifficultyLevel() {
    const ScriptApi::FlowHub* hub = CurrentHub();
    return hub ? hub->mDifficultyLevel : 0;
}

namespace {
GActivity* AsActivity(GRuntimeInstance* instance) {
    return instance && instance->GetType() == GActivity::kType ? static_cast<GActivity*>(instance) : nullptr;
}
GRaceParameters* RaceOfActivity(const GRuntimeInstance* activity) {
    GRaceDatabase* db = GRaceDatabase::mObj;
    return db && activity ? db->GetRaceFromActivity(activity) : nullptr;
}
} // namespace

// A race activity runs on its race's data: the vaults it streams from are in
// before its script starts.
void Activity_Run(GRuntimeInstance* instance) {
    GActivity* activity = AsActivity(instance);
    if (!activity) return;
    if (GRaceParameters* race = RaceOfActivity(activity)) race->BlockUntilLoaded();
    activity->Reset();
    activity->Run();
}

void Activity_Suspend(GRuntimeInstance* instance) {
    if (GActivity* activity = AsActivity(instance)) activity->Suspend();
}

// The race-over summary of the one local player of a single-player game.
void Game_ShowRaceOverSummary() {
    if (Sim::GetNumUsers() != 1) return;
    if (IPlayer* player = IPlayer::First(PLAYER_LOCAL)) EShowRaceOverMessage::Fire(player, false);
}

// ---- The race of an activity, unlocks and completion ----

void Game_SetRaceActivity(GRuntimeInstance* activity) {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return;
    rs->SetRaceActivity(activity);
    // A startup race the script did not choose is done with.
    GRaceDatabase* db = GRaceDatabase::mObj;
    if (db && db->GetStartupRace() && static_cast<GRaceParameters*>(db->GetStartupRace()) != rs->GetRaceParameters())
        db->ClearStartupRace();
}

void Game_UnlockRace(GRuntimeInstance* activity) {
    if (!activity) return;
    if (GRaceParameters* race = RaceOfActivity(activity)) {
        GUnlockRace::Unlock(race);
        // The first local player's HUD is asked to redraw its minimap items.
        if (IPlayer* player = IPlayer::First(PLAYER_LOCAL))
            if (IHud* hud = player->GetHud()) hud->RefreshMiniMapItems();
    }
    if (GManager* gm = GManager::mObj) gm->RefreshEngageTriggerIcons();
}

bool Game_IsRaceUnlocked(GRuntimeInstance* activity) {
    GRaceParameters* race = RaceOfActivity(activity);
    return race && GUnlockRace::IsUnlocked(race->GetEventHash(), GRace::kRaceContext_Career);
}

bool Game_IsRaceCompleted(GRuntimeInstance* activity) {
    GRaceParameters* race = RaceOfActivity(activity);
    const GRaceStatistics* records = GRaceStatistics::mObj;
    return race && records && records->CheckRaceScoreFlags(race->GetEventHash(), GRaceStatistics::kCompletedInCareer);
}

// The race an engage trigger leads to, by its race key.
bool Game_IsTargetRaceUnlocked(GRuntimeInstance* instance) {
    GTrigger* trigger = instance ? GRuntimeInstance::FindObject<GTrigger>(instance->GetCollection()) : nullptr;
    if (!trigger) return false;
    u32 key = 0;
    if (const void* value = trigger->GetAttributePointer(kTriggerRaceKey, 0)) std::memcpy(&key, value, sizeof key);
    GRaceParameters* race = GRaceDatabase::mObj && key ? GRaceDatabase::mObj->GetRaceFromKey(key) : nullptr;
    return race && GUnlockRace::IsUnlocked(race->GetEventHash(), GRace::kRaceContext_Career);
}

// ---- Online play (never on this platform's sample disc, but asked of the data layer) ----

namespace {
bool IsOnline() {
    int online = 0;
    return gTheDALManager.GetInt(DALIds::kEventIsOnline, online) && online != 0;
}
} // namespace

bool Game_IsOnlineGame() { return IsOnline(); }

bool FE_ShowOnlinePostRaceScreen() {
    if (!IsOnline()) return false;
    ShowResults(ScriptApi::kResultsScreenRace);
    return true;
}

// ---- Who is still racing, and what the world allows ----

// Humans drive with driver class 0; class 6 counts as a human player too.
bool Game_AllHumanPlayersDone() {
    GRaceStatus* rs = GRaceStatus::fObj;
    if (!rs) return true;
    for (int i = 0; i < rs->GetRacerCount(); ++i) {
        GRacerInfo* r = rs->GetRacerInfo(i);
        IVehicle* v = r->GetSimable() ? UCOM::QueryInterface<IVehicle>(r->GetSimable()) : nullptr;
        if (!v || (v->GetDriverClass() != 0 && v->GetDriverClass() != 6)) continue;
        if (!r->IsFinished()) return false;
    }
    return true;
}

namespace {
bool IconClassVisible(GManager::IconClass c) { return GManager::mObj && GManager::mObj->GetIconClassVisible(c); }
} // namespace

bool Game_AllowEngageEvents() { return IconClassVisible(GManager::kIconClass_AllowEngageEvents); }
bool Game_AllowEngageSafehouse() { return IconClassVisible(GManager::kIconClass_AllowEngageSafehouse); }
bool Game_AllowMenuGates() { return IconClassVisible(GManager::kIconClass_AllowMenuGates); }

bool Game_IsPracticeMode() { return GRaceStatus::fObj && GRaceStatus::fObj->IsPracticeMode(); }
bool Game_IsSlotcarRace() { return GRaceStatus::fObj && GRaceStatus::fObj->IsSlotcarRace(); }
bool Game_ShouldSkipMatchupScreen() { return GRaceStatus::fObj && GRaceStatus::fObj->ShouldSkipMatchupScreen(); }
bool Game_SkipCareerIntro() { return SkipCareerIntro; }

// ---- Leaving the world ----

void Game_StartRaceFromInGame(const char* race) {
    if (GManager* gm = GManager::mObj; gm && race) gm->StartRaceFromInGame(Attrib::StringHash32(race));
}

// The car lot opens in the morning.
void Game_JumpToCarLot() {
    SetCurrentTimeOfDay(0.0f);
    Sim::Call(gMessageAdapterCalls.mQuitToFE, kEntryCarLot, 0);
}

void Game_JumpToSafeHouse() { Sim::Call(gMessageAdapterCalls.mQuitToFE, kEntrySafeHouse, 0); }

// A dominated king hub ends the career's stay in it: the saved active hub is
// forgotten and the career leaves for the front end at once.
bool Game_CheckKingHubDominated() {
    GHub* hub = GKerblineGame::mObj ? GKerblineGame::mObj->GetCurrentHub() : nullptr;
    if (!hub) return false;
    bool king = false;
    if (const void* value = hub->GetAttributePointer(kHubKingDominationCheck, 0)) std::memcpy(&king, value, sizeof king);
    if (!king || !hub->IsDominated()) return false;
    if (GCareer::mObj) GCareer::mObj->ClearSavedActiveHubKey();
    DALCareerCommands::CareerHubQuitToFE quit;
    gTheDALManager.HandleCommand(&quit, -1);
    return true;
}
