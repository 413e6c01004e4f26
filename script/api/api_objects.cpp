// The global objects and method tables, in binding order. The method
// functions call the class's own method; the few left empty are those the
// game itself leaves without effect (the shadow car's recording, the start
// line and route triggers) or that act only online (extrapolation).
#include "script/api/api_objects.h"

#include "fe/ingame/hud.h"
#include "gameplay/career/career.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/career/message_adapters.h"
#include "gameplay/career/race_stats.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/objects/movie_queue.h"
#include "gameplay/opponents.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_status.h"
#include "sim/iface/player.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"

#include <cstdio>
#include <cstring>

namespace {

// The race status's racer states answer for the state alone: the racer-kind
// argument of the two-argument forms is never reached from scripts, since the
// one-argument forms are bound over them.
bool RaceStatus_StateCheckAny2(GRaceStatus* o, int state, int kind) {
    // A null status answers false, the same as when the check itself fails, so a script cannot
    // tell a missing status from a state that does not hold.
    return o ? o->StateCheckAny(state, kind) : false;
}
bool RaceStatus_StateCheckFirst2(GRaceStatus* o, int state, int kind) {
    return o ? o->StateCheckFirst(state, kind) : false;
}
// This passes the state alone, so the choice of which racers count is left to the class. Its
// script name is the one RaceStatus_StateCheckAny2 is also bound under.
bool RaceStatus_StateCheckAny(GRaceStatus* o, int state) { return o ? o->StateCheckAny(state) : false; }
bool RaceStatus_StateCheckFirst(GRaceStatus* o, int state) { return o ? o->StateCheckFirst(state) : false; }
GRacerInfo* RaceStatus_GetRacerInfo(GRaceStatus* o, ISimable* simable) {
    // Both pointers are tested, so a car that is null gives null without the status being asked.
    // The cast makes the argument a pointer to const, and the overload of GetRacerInfo is chosen
    // from that type; keep it if the class gains or changes overloads.
    return o && simable ? o->GetRacerInfo(static_cast<const ISimable*>(simable)) : nullptr;
}
// A null status gives a null racer. The RacerInfo functions below that use their racer test it
// first, so a null handed on to one of them has no effect or gives that function's default.
GRacerInfo* RaceStatus_GetRacerInfoByOpponentId(GRaceStatus* o, unsigned id) {
    return o ? o->GetRacerInfoByOpponentId(id) : nullptr;
}
void RaceStatus_Prepare(GRaceStatus* o) {
    if (o) o->Prepare();
}

bool RacerInfo_GetIsKnockedOut(GRacerInfo* o) { return o ? o->IsKnockedOut() : false; }
bool RacerInfo_HasFinishReason(GRacerInfo* o) { return o ? o->HasFinishReason() : false; }
// The reason is handed over as a plain int. A null racer gives 0, which looks the same as a reason
// whose value is 0; HasFinishReason answers false for a null racer and so is the clearer question
// to ask first.
int RacerInfo_GetFinishReason(GRacerInfo* o) { return o ? int(o->GetFinishReason()) : 0; }
bool RacerInfo_IsFinishedRacing(GRacerInfo* o) { return o ? o->IsFinished() : false; }

// clang-format off
void RaceStatus_ClearRacers(GRaceStatus* o) {
    // The test is needed because the bound global may box a null status. The call then passes
    // silently, with no error raised to the script. The other one-line wrappers with this shape
    // rely on the same rule.
    if (o) o->ClearRacers();
}
void RaceStatus_ClearCheckpoints(GRaceStatus* o) {
    if (o) o->ClearCheckpoints();
}
void RaceStatus_SetRoaming(GRaceStatus* o) {
    if (o) o->SetRoaming();
}
void RaceStatus_EnterSuddenDeath(GRaceStatus* o) {
    if (o) o->EnterSuddenDeath();
}
void RaceStatus_NotifyScriptWhenLoaded(GRaceStatus* o) {
    if (o) o->NotifyScriptWhenLoaded();
}
void RaceStatus_EndStopAll(GRaceStatus* o) {
    if (o) o->EndStopAll();
}
void RaceStatus_ResetRaceData(GRaceStatus* o) {
    if (o) o->ResetRaceData();
}
void RaceStatus_SetWaitForMusicTransition(GRaceStatus* o) {
    if (o) o->SetWaitForMusicTransition();
}
void RaceStatus_StartMasterTimer(GRaceStatus* o) {
    if (o) o->StartMasterTimer();
}
void RaceStatus_StopMasterTimer(GRaceStatus* o) {
    if (o) o->StopMasterTimer();
}
void RaceStatus_FinalizeStatistics(GRaceStatus* o) {
    if (o) o->FinalizeStatistics();
}
void RaceStatus_CalculateStatistics(GRaceStatus* o) {
    if (o) o->CalculateStatistics();
}
void RaceStatus_SetupAIRaceLine(GRaceStatus* o) {
    if (o) o->SetupAIRaceLine();
}
void RaceStatus_SetSectorDistances(GRaceStatus* o) {
    if (o) o->SetSectorDistances();
}
// The script name and the class name differ here: scripts call Cleanup, and what runs is
// CleanupOpponents. Search for both names before changing either.
void RaceStatus_Cleanup(GRaceStatus* o) {
    if (o) o->CleanupOpponents();
}
void RaceStatus_FinishDisconnected(GRaceStatus* o) {
    if (o) o->FinishDisconnected();
}
void RaceStatus_CalculateRankings(GRaceStatus* o) {
    if (o) o->CalculateRankings();
}
void RaceStatus_StoreStatistics(GRaceStatus* o) {
    if (o) o->StoreStatistics();
}
void RaceStatus_ChangeToPlayerView(GRaceStatus* o) {
    if (o) o->ChangeToPlayerView();
}
void RaceStatus_ChangeToCinematicView(GRaceStatus* o) {
    if (o) o->ChangeToCinematicView();
}
// The object is ignored because the work is done by a static helper. Unlike its neighbours, this
// one therefore runs even when the script's global boxes a null status.
void RaceStatus_UpdatePostRaceStats(GRaceStatus*) { GStatsHelpers::UpdatePostRaceStats(); }
// The short script name stands for DoDDayRaceResetDamageCleanup on the class.
void RaceStatus_DoDDayReset(GRaceStatus* o) {
    if (o) o->DoDDayRaceResetDamageCleanup();
}
// The empty body still has to be bound. In Lua, calling a name that is missing from the object is
// an error that stops the script, while calling this one simply returns.
void RaceStatus_PickBestShadowCarRecording(GRaceStatus*) {}
void RaceStatus_SetIsLoading(GRaceStatus* o, bool a0) {
    if (o) o->SetIsLoading(a0);
}
void RaceStatus_SetActivelyRacing(GRaceStatus* o, bool a0) {
    if (o) o->SetActivelyRacing(a0);
}
void RaceStatus_SetHasBeenWon(GRaceStatus* o, bool a0) {
    if (o) o->SetHasBeenWon(a0);
}
void RaceStatus_SetIsRestartAllowed(GRaceStatus* o, bool a0) {
    if (o) o->SetIsRestartAllowed(a0);
}
void RaceStatus_EnableDamage(GRaceStatus* o, bool on) {
    if (o) o->EnableDamage(on);
}
void RaceStatus_AwardBonusTime(GRaceStatus* o, float a0) {
    if (o) o->AwardBonusTime(a0);
}
void RaceStatus_SetTaskTime(GRaceStatus* o, float a0) {
    if (o) o->SetTaskTime(a0);
}
void RaceStatus_SetHandicap(GRaceStatus* o, float a0) {
    if (o) o->SetHandicap(a0);
}
// Only the status is tested. The trigger is passed on as it came, null included, so what a null
// trigger means is up to AddCheckpoint. The same holds for the instance arguments of
// SetNextCheckpointPos, PlaceGrid and ShowTurnIndicator.
void RaceStatus_AddCheckpoint(GRaceStatus* o, GRuntimeInstance* trigger) {
    if (o) o->AddCheckpoint(trigger);
}
void RaceStatus_SetNextCheckpointPos(GRaceStatus* o, GRuntimeInstance* next) {
    if (o) o->SetNextCheckpointPos(next);
}
void RaceStatus_PlaceGrid(GRaceStatus* o, GRuntimeInstance* grid) {
    if (o) o->PlaceGrid(grid);
}
void RaceStatus_Finish(GRaceStatus* o, int mode) {
    if (o) o->Finish(mode);
}
void RaceStatus_StateOverrideAll(GRaceStatus* o, int a0) {
    if (o) o->StateOverrideAll(a0);
}
void RaceStatus_HideTurnIndicator(GRaceStatus* o, int racer) {
    if (o) o->HideTurnIndicator(racer);
}
void RaceStatus_SetNumSectors(GRaceStatus* o, unsigned a0) {
    if (o) o->SetNumSectors(a0);
}
// The sector number goes through unchanged, as it does for the sector owner and the best points.
// Only RacerInfo_GetSectorDynamicTargetTimeBaseOne shifts its number by one, so the two ways of
// counting must not be mixed.
void RaceStatus_SetSectorTime(GRaceStatus* o, unsigned a0, float a1) {
    if (o) o->SetSectorTime(a0, a1);
}
void RaceStatus_SetSectorOwner(GRaceStatus* o, unsigned a0, unsigned a1) {
    if (o) o->SetSectorOwner(a0, a1);
}
void RaceStatus_SetSectorBestPoints(GRaceStatus* o, unsigned a0, float a1) {
    if (o) o->SetSectorBestPoints(a0, a1);
}
void RaceStatus_StateCatchupAll(GRaceStatus* o, int a0, int a1) {
    if (o) o->StateCatchupAll(a0, a1);
}
void RaceStatus_ShowTurnIndicator(GRaceStatus* o, int racer, GRuntimeInstance* turn) {
    if (o) o->ShowTurnIndicator(racer, turn);
}
// With no status the count is 0, so a script that loops over the racers makes no passes.
int RaceStatus_GetNumRacers(GRaceStatus* o) { return o ? o->GetNumRacers() : 0; }
int RaceStatus_GetRaceBehaviour(GRaceStatus* o) { return o ? o->GetRaceBehaviour() : 0; }
bool RaceStatus_StateCheckAll(GRaceStatus* o, int a0) { return o ? o->StateCheckAll(a0) : false; }
bool RaceStatus_StateCheck(GRaceStatus* o, int a0, int a1) { return o ? o->StateCheck(a0, a1) : false; }
// The index is not checked or shifted here; whatever the script gives reaches the class, which
// decides how to answer one that is out of range.
GRacerInfo* RaceStatus_GetRacerInfoByIndex(GRaceStatus* o, int a0) { return o ? o->GetRacerInfoByIndex(a0) : nullptr; }
void RacerInfo_ResetRaceTimer(GRacerInfo* o) {
    if (o) o->ResetRaceTimer();
}
void RacerInfo_EnterStaging(GRacerInfo* o) {
    if (o) o->EnterStaging();
}
void RacerInfo_ExitStaging(GRacerInfo* o) {
    if (o) o->ExitStaging();
}
void RacerInfo_StartRace(GRacerInfo* o) {
    if (o) o->StartRace();
}
// Bound for the same reason as the empty shadow car function: scripts can call it and carry on.
void RacerInfo_StartingLineCrossed(GRacerInfo*) {}
void RacerInfo_ExtrapolateFinish(GRacerInfo* o) {
    if (o) o->ExtrapolateFinish();
}
void RacerInfo_PrePassStatistics(GRacerInfo* o) {
    if (o) o->PrePassStatistics();
}
void RacerInfo_EnableCollisions(GRacerInfo* o) {
    if (o) o->EnableCollisions();
}
void RacerInfo_DisableCollisions(GRacerInfo* o) {
    if (o) o->DisableCollisions();
}
void RacerInfo_RaceOver(GRacerInfo* o) {
    if (o) o->RaceOver();
}
// The local player's HUD of the racer's car, null without one.
FEngHud* LocalHudOf(GRacerInfo* o) {
    // The walk goes from racer to car to player, and a null at any link becomes a null at the
    // next. A null racer therefore needs no test of its own in a caller that only wants the HUD.
    ISimable* car = o ? o->GetSimable() : nullptr;
    IPlayer* player = car ? car->GetPlayer() : nullptr;
    // The && binds tighter than the ?:, so this reads as "a player who is local, then the HUD,
    // otherwise null". A local player's GetHud may itself give null, which is why the callers test
    // the result as well.
    return player && player->IsLocal() ? player->GetHud() : nullptr;
}
// The go sign on the player's HUD, then the car is let go.
void RacerInfo_Launch(GRacerInfo* o) {
    // The racer is tested up front because Launch is called on it below, outside the HUD test.
    if (!o) return;
    // The HUD is optional. A car without a local player shows no sign but is still launched by the
    // next statement, so that call must stay outside this if.
    if (FEngHud* hud = LocalHudOf(o)) hud->ShowGO();
    o->Launch();
}
// A drag race counts in (silently) only on a hub of this track type.
constexpr int kDragCountdownTrackType = 2;
bool CurrentHubCountsDragStarts() {
    // Either a missing game or a game with no current hub ends in a null hub, which makes the
    // answer false and leaves the drag race without a countdown.
    const GKerblineGame* game = GKerblineGame::Get();
    const GHub* hub = game ? game->GetCurrentHub() : nullptr;
    // The hub is tested before its attribute is read, so Value is not called through null. The
    // attribute is looked up by the hash of its name, so the spelling and case of the string
    // matter: a changed letter gives a different key and no compile error.
    return hub && hub->Value<s32>(Attrib::StringHash32("TrackType")) == kDragCountdownTrackType;
}
// The HUD counts in races of type codes 0 to 8 (or online); a drag race
// counts only on a hub of track type 2, whose attribute no sample hub has.
void RacerInfo_StartCountdown(GRacerInfo* o) {
    // The racer is not tested here because LocalHudOf takes a null one and gives back null, which
    // the next line turns into a return.
    FEngHud* hud = LocalHudOf(o);
    // The order of the tests matters: the HUD must exist before it is asked anything, and it must
    // be initialised before its countdown is queried. Since LocalHudOf gives null for cars without
    // a local player, a script may call this for computer-driven racers too and nothing is shown
    // for them.
    if (!hud || !hud->WasInitialized() || !hud->QueryCountdown()) return;
    GRaceStatus* status = GRaceStatus::fObj;
    GRaceParameters* race = status ? status->GetRaceParameters() : nullptr;
    // With no status or no race parameters the type falls back to 0. That lies inside the range 0
    // to 8 tested next, so a missing race still starts the ordinary countdown instead of being
    // skipped.
    const int type = race ? int(race->GetRaceType()) : 0;
    // Offline, type 5 calls BeginCountdown(0), type 18 calls BeginCountdown(1) if the hub test
    // passes, and type 12 calls neither, as do the rest of 9 to 15 and types above 22. Online is
    // part of the first test, so type 18 online takes BeginCountdown(0) and the hub is not
    // consulted. Swapping the two branches would change that case.
    if ((type >= 0 && type <= 8) || GIMessageAdapter::IsOnlineIntended())
        hud->QueryCountdown()->BeginCountdown(0);
    else if (type >= 16 && type <= 22 && CurrentHubCountsDragStarts())
        hud->QueryCountdown()->BeginCountdown(1);
}
void RacerInfo_SaveStartPosition(GRacerInfo* o) {
    if (o) o->SaveStartPosition();
}
void RacerInfo_ForceStop(GRacerInfo* o) {
    if (o) o->ForceStop();
}
// This and the stop below do nothing, whether or not the racer is null.
// RacerInfo_ExtrapolateFinish is a separate matter and does reach the class.
void RacerInfo_StartExtrapolation(GRacerInfo*) {}
void RacerInfo_StopExtrapolation(GRacerInfo*) {}
void RacerInfo_SetStaging(GRacerInfo* o, bool a0) {
    if (o) o->SetStaging(a0);
}
void RacerInfo_EnableDamage(GRacerInfo* o, bool a0) {
    if (o) o->EnableDamage(a0);
}
void RacerInfo_EnableAiControl(GRacerInfo* o, bool a0) {
    if (o) o->EnableAiControl(a0);
}
// RacerInfo_StartCountdown does not test this setting itself. Scripts can read it back through
// IsCountdownDisabled.
void RacerInfo_SetCountdownDisabled(GRacerInfo* o, bool on) {
    if (o) o->SetCountdownDisabled(on);
}
void RacerInfo_SetSectorPoints(GRacerInfo* o, float a0) {
    if (o) o->SetSectorPoints(a0);
}
void RacerInfo_SetForBestSector(GRacerInfo* o, float x) {
    if (o) o->SetForBestSector(x);
}
void RacerInfo_SetDistDriven(GRacerInfo* o, float a0) {
    if (o) o->SetDistDriven(a0);
}
void RacerInfo_SetHandicap(GRacerInfo* o, float a0) {
    if (o) o->SetHandicap(a0);
}
// The class takes an unsigned value while scripts pass an int, hence the conversion. It keeps
// values from 0 up as they are, but a negative one wraps: -1 arrives as 4294967295.
void RacerInfo_FinishRace(GRacerInfo* o, int a0) {
    if (o) o->FinishRace(unsigned(a0));
}
void RacerInfo_CheckpointReached(GRacerInfo* o, int a0) {
    if (o) o->CheckpointReached(a0);
}
void RacerInfo_SetState(GRacerInfo* o, int a0) {
    if (o) o->SetState(a0);
}
void RacerInfo_SetNextGoal(GRacerInfo* o, GRuntimeInstance* a0) {
    if (o) o->SetNextGoal(a0);
}
// The two ints are unused but remain part of the signature that is bound, so the script call keeps
// its form.
void RacerInfo_HitRouteTrigger(GRacerInfo*, int, int) {}
// The result is the class's own answer, and false also stands for a null racer. A timer is known
// by its name, and RacerInfo_KillTimer takes the same kind of name to end it.
bool RacerInfo_SetTimer(GRacerInfo* o, const char* a0, float a1) { return o ? o->SetTimer(a0, a1) : false; }
void RacerInfo_KillTimer(GRacerInfo* o, const char* a0) {
    if (o) o->KillTimer(a0);
}
bool RacerInfo_GetDidDisconnect(GRacerInfo* o) { return o && o->GetDidDisconnect(); }
float RacerInfo_GetRaceTime(GRacerInfo* o) { return o ? o->GetRaceTime() : 0.0f; }
bool RacerInfo_GetIsLocalPlayer(GRacerInfo* o) { return o ? o->GetIsLocalPlayer() : false; }
bool RacerInfo_GetIsLocalRacer(GRacerInfo* o) { return o ? o->GetIsLocalRacer() : false; }
float RacerInfo_GetSectorDynamicTargetTimeBaseOne(GRacerInfo* o, int sector) {
    // Scripts count sectors from 1 here and the class counts from 0, so sector 1 asks for 0 and
    // sector 3 asks for 2. A null racer gives a time of 0.
    return o ? o->GetSectorDynamicTargetTime(sector - 1) : 0.0f;
}
int RacerInfo_GetLapsCompleted(GRacerInfo* o) { return o ? o->GetLapsCompleted() : 0; }
int RacerInfo_GetIndex(GRacerInfo* o) { return o ? o->GetIndex() : 0; }
const char* RacerInfo_GetName(GRacerInfo* o) { return o ? o->GetName() : nullptr; }
// The car returned here can be given back to RaceStatus.GetRacerInfo or asked IsPlayer. Both
// accept null, answering null and false.
ISimable* RacerInfo_GetSimable(GRacerInfo* o) { return o ? o->GetSimable() : nullptr; }
float RacerInfo_GetHandicap(GRacerInfo* o) { return o ? o->GetHandicap() : 0.0f; }
bool RacerInfo_IsCountdownDisabled(GRacerInfo* o) { return o && o->IsCountdownDisabled(); }
// A null racer reports state 0, which cannot be told from a real state of that value.
int RacerInfo_GetState(GRacerInfo* o) { return o ? o->GetState() : 0; }
void Event_Prepare(GEvent* o) {
    if (o) o->Prepare();
}
void Event_Tally(GEvent* o) {
    if (o) o->Tally();
}
void Event_Cleanup(GEvent* o) {
    if (o) o->Cleanup();
}
void Event_BestowRewards(GEvent* o) {
    if (o) o->BestowRewards();
}
void Event_Reset(GEvent* o) {
    if (o) o->Reset();
}
// With no event this and the next two answer false together, so a script sees an event that is
// neither first nor last nor one of several heats. Testing "not last" is therefore not proof that
// another heat follows.
bool Event_IsLastHeat(GEvent* o) { return o && o->IsLastHeat(); }
bool Event_IsFirstHeat(GEvent* o) { return o && o->IsFirstHeat(); }
bool Event_IsMultiHeat(GEvent* o) { return o && o->IsMultiHeat(); }
void MoviePlayer_Play(GMoviePlayer* o, const char* name) {
    // The name is tested as well as the player, so a null name is dropped here and does not reach
    // Play. Queue keeps the same rule.
    if (o && name) o->Play(name);
}
void MoviePlayer_Queue(GMoviePlayer* o, const char* name) {
    if (o && name) o->Queue(name);
}
void MoviePlayer_PlayAll(GMoviePlayer* o) {
    if (o) o->PlayAll();
}
// The question is answered by a static method, yet the object is still required: with a null
// player the answer is false and the static method is not called.
bool MoviePlayer_ShouldPlayCareerMovie(GMoviePlayer* o) { return o && GMoviePlayer::ShouldPlayCareerMovie(); }
// clang-format on

bool Simable_IsPlayer(ISimable* o) { return o ? o->IsPlayer() : false; }

// Publishes one object as a Lua global: its pointer is boxed under the named metatable and stored
// by name. The box takes the pointer's value at this moment, so an object that is created or
// replaced later is not seen by scripts until the binding runs again. The Lua stack ends at the
// height it had on entry.
template <class C>
void BindGlobalObject(lua_State* L, const char* global, C* object, const char* metatable) {
    // The call is made to have the metatable in place before the box below refers to it by name.
    // The table it leaves on the stack is not needed, so the next line drops it; without that pop
    // each binding would leave one value behind.
    LuaBindery::LoadMetatable(L, metatable);
    lua_pop(L, 1);
    // A missing object is held as a box of 0, whose methods do nothing.
    Ptr32<C> p;
    p.Set(object); // always set: a Ptr32 starts uninitialised, and null must box 0
    // The key must be pushed before the value, because lua_settable expects the value on top and
    // the key just under it.
    lua_pushstring(L, global);
    // The name passed here must be the one loaded above and the one the methods are bound under,
    // since that is how a script's call on the global finds them.
    Script::PushWordBox(L, p.Raw(), metatable);
    // This pops both key and value. LUA_GLOBALSINDEX is a pseudo-index, so it names the globals
    // table however many values are on the stack.
    lua_settable(L, LUA_GLOBALSINDEX);
}

} // namespace

namespace ScriptApi {

// Fills two method tables: the race status, which also gets a global, and the racer info, which
// does not. The global comes first, so the status metatable is loaded before methods are added to
// it.
void BindRaceStatus(lua_State* L) {
    // The status pointer is read here, once. If it is null at this point the global still exists
    // and its methods can be called, as they test for it.
    BindGlobalObject(L, "RaceStatus", GRaceStatus::fObj, kRaceStatusMetatable);
    BindObjectMethod(L, kRaceStatusMetatable, "ClearRacers", &RaceStatus_ClearRacers);
    BindObjectMethod(L, kRaceStatusMetatable, "ClearCheckpoints", &RaceStatus_ClearCheckpoints);
    BindObjectMethod(L, kRaceStatusMetatable, "SetRoaming", &RaceStatus_SetRoaming);
    BindObjectMethod(L, kRaceStatusMetatable, "EnterSuddenDeath", &RaceStatus_EnterSuddenDeath);
    BindObjectMethod(L, kRaceStatusMetatable, "NotifyScriptWhenLoaded", &RaceStatus_NotifyScriptWhenLoaded);
    BindObjectMethod(L, kRaceStatusMetatable, "EndStopAll", &RaceStatus_EndStopAll);
    BindObjectMethod(L, kRaceStatusMetatable, "ResetRaceData", &RaceStatus_ResetRaceData);
    BindObjectMethod(L, kRaceStatusMetatable, "SetWaitForMusicTransition", &RaceStatus_SetWaitForMusicTransition);
    BindObjectMethod(L, kRaceStatusMetatable, "StartMasterTimer", &RaceStatus_StartMasterTimer);
    BindObjectMethod(L, kRaceStatusMetatable, "StopMasterTimer", &RaceStatus_StopMasterTimer);
    BindObjectMethod(L, kRaceStatusMetatable, "FinalizeStatistics", &RaceStatus_FinalizeStatistics);
    BindObjectMethod(L, kRaceStatusMetatable, "CalculateStatistics", &RaceStatus_CalculateStatistics);
    BindObjectMethod(L, kRaceStatusMetatable, "SetupAIRaceLine", &RaceStatus_SetupAIRaceLine);
    BindObjectMethod(L, kRaceStatusMetatable, "SetSectorDistances", &RaceStatus_SetSectorDistances);
    BindObjectMethod(L, kRaceStatusMetatable, "Prepare", &RaceStatus_Prepare);
    BindObjectMethod(L, kRaceStatusMetatable, "Cleanup", &RaceStatus_Cleanup);
    BindObjectMethod(L, kRaceStatusMetatable, "FinishDisconnected", &RaceStatus_FinishDisconnected);
    BindObjectMethod(L, kRaceStatusMetatable, "CalculateRankings", &RaceStatus_CalculateRankings);
    BindObjectMethod(L, kRaceStatusMetatable, "StoreStatistics", &RaceStatus_StoreStatistics);
    BindObjectMethod(L, kRaceStatusMetatable, "ChangeToPlayerView", &RaceStatus_ChangeToPlayerView);
    BindObjectMethod(L, kRaceStatusMetatable, "ChangeToCinematicView", &RaceStatus_ChangeToCinematicView);
    BindObjectMethod(L, kRaceStatusMetatable, "UpdatePostRaceStats", &RaceStatus_UpdatePostRaceStats);
    BindObjectMethod(L, kRaceStatusMetatable, "DoDDayReset", &RaceStatus_DoDDayReset);
    BindObjectMethod(L, kRaceStatusMetatable, "PickBestShadowCarRecording", &RaceStatus_PickBestShadowCarRecording);
    BindObjectMethod(L, kRaceStatusMetatable, "SetIsLoading", &RaceStatus_SetIsLoading);
    BindObjectMethod(L, kRaceStatusMetatable, "SetActivelyRacing", &RaceStatus_SetActivelyRacing);
    BindObjectMethod(L, kRaceStatusMetatable, "SetHasBeenWon", &RaceStatus_SetHasBeenWon);
    BindObjectMethod(L, kRaceStatusMetatable, "SetIsRestartAllowed", &RaceStatus_SetIsRestartAllowed);
    BindObjectMethod(L, kRaceStatusMetatable, "EnableDamage", &RaceStatus_EnableDamage);
    BindObjectMethod(L, kRaceStatusMetatable, "AwardBonusTime", &RaceStatus_AwardBonusTime);
    BindObjectMethod(L, kRaceStatusMetatable, "SetTaskTime", &RaceStatus_SetTaskTime);
    BindObjectMethod(L, kRaceStatusMetatable, "SetHandicap", &RaceStatus_SetHandicap);
    BindObjectMethod(L, kRaceStatusMetatable, "AddCheckpoint", &RaceStatus_AddCheckpoint);
    BindObjectMethod(L, kRaceStatusMetatable, "SetNextCheckpointPos", &RaceStatus_SetNextCheckpointPos);
    BindObjectMethod(L, kRaceStatusMetatable, "PlaceGrid", &RaceStatus_PlaceGrid);
    BindObjectMethod(L, kRaceStatusMetatable, "Finish", &RaceStatus_Finish);
    BindObjectMethod(L, kRaceStatusMetatable, "StateOverrideAll", &RaceStatus_StateOverrideAll);
    BindObjectMethod(L, kRaceStatusMetatable, "HideTurnIndicator", &RaceStatus_HideTurnIndicator);
    BindObjectMethod(L, kRaceStatusMetatable, "SetNumSectors", &RaceStatus_SetNumSectors);
    BindObjectMethod(L, kRaceStatusMetatable, "SetSectorTime", &RaceStatus_SetSectorTime);
    BindObjectMethod(L, kRaceStatusMetatable, "SetSectorOwner", &RaceStatus_SetSectorOwner);
    BindObjectMethod(L, kRaceStatusMetatable, "SetSectorBestPoints", &RaceStatus_SetSectorBestPoints);
    BindObjectMethod(L, kRaceStatusMetatable, "StateCatchupAll", &RaceStatus_StateCatchupAll);
    BindObjectMethod(L, kRaceStatusMetatable, "ShowTurnIndicator", &RaceStatus_ShowTurnIndicator);
    BindObjectMethod(L, kRaceStatusMetatable, "GetNumRacers", &RaceStatus_GetNumRacers);
    BindObjectMethod(L, kRaceStatusMetatable, "GetRaceBehaviour", &RaceStatus_GetRaceBehaviour);
    BindObjectMethod(L, kRaceStatusMetatable, "StateCheckAll", &RaceStatus_StateCheckAll);
    BindObjectMethod(L, kRaceStatusMetatable, "StateCheck", &RaceStatus_StateCheck);
    // The two-argument forms must stay ahead of the one-argument forms below, which take the same
    // names. The last binding of a name is the one scripts get, so reversing the order would
    // change which function answers them.
    BindObjectMethod(L, kRaceStatusMetatable, "StateCheckAny", &RaceStatus_StateCheckAny2);
    BindObjectMethod(L, kRaceStatusMetatable, "StateCheckFirst", &RaceStatus_StateCheckFirst2);
    BindObjectMethod(L, kRaceStatusMetatable, "StateCheckAny", &RaceStatus_StateCheckAny);
    BindObjectMethod(L, kRaceStatusMetatable, "StateCheckFirst", &RaceStatus_StateCheckFirst);
    // Scripts get from the status to a racer by car, by index or by opponent id. These three are
    // the only functions here that return a racer info.
    BindObjectMethod(L, kRaceStatusMetatable, "GetRacerInfo", &RaceStatus_GetRacerInfo);
    BindObjectMethod(L, kRaceStatusMetatable, "GetRacerInfoByIndex", &RaceStatus_GetRacerInfoByIndex);
    BindObjectMethod(L, kRaceStatusMetatable, "GetRacerInfoByOpponentId", &RaceStatus_GetRacerInfoByOpponentId);
    // From here on the methods go to the racer info table. There is no global to go with it
    // because there are many racers: a script first obtains one from the status and then calls
    // these on it.
    BindObjectMethod(L, Script::kRacerInfoMetatable, "ResetRaceTimer", &RacerInfo_ResetRaceTimer);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "EnterStaging", &RacerInfo_EnterStaging);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "ExitStaging", &RacerInfo_ExitStaging);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "StartRace", &RacerInfo_StartRace);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "StartingLineCrossed", &RacerInfo_StartingLineCrossed);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "ExtrapolateFinish", &RacerInfo_ExtrapolateFinish);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "PrePassStatistics", &RacerInfo_PrePassStatistics);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "EnableCollisions", &RacerInfo_EnableCollisions);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "DisableCollisions", &RacerInfo_DisableCollisions);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "RaceOver", &RacerInfo_RaceOver);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "Launch", &RacerInfo_Launch);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "StartCountdown", &RacerInfo_StartCountdown);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "SaveStartPosition", &RacerInfo_SaveStartPosition);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "ForceStop", &RacerInfo_ForceStop);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "StartExtrapolation", &RacerInfo_StartExtrapolation);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "StopExtrapolation", &RacerInfo_StopExtrapolation);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "SetStaging", &RacerInfo_SetStaging);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "EnableDamage", &RacerInfo_EnableDamage);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "EnableAiControl", &RacerInfo_EnableAiControl);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "SetCountdownDisabled", &RacerInfo_SetCountdownDisabled);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "SetSectorPoints", &RacerInfo_SetSectorPoints);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "SetForBestSector", &RacerInfo_SetForBestSector);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "SetDistDriven", &RacerInfo_SetDistDriven);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "SetHandicap", &RacerInfo_SetHandicap);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "FinishRace", &RacerInfo_FinishRace);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "CheckpointReached", &RacerInfo_CheckpointReached);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "SetState", &RacerInfo_SetState);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "SetNextGoal", &RacerInfo_SetNextGoal);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "HitRouteTrigger", &RacerInfo_HitRouteTrigger);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "SetTimer", &RacerInfo_SetTimer);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "KillTimer", &RacerInfo_KillTimer);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetIsKnockedOut", &RacerInfo_GetIsKnockedOut);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetDidDisconnect", &RacerInfo_GetDidDisconnect);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetRaceTime", &RacerInfo_GetRaceTime);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetIsLocalPlayer", &RacerInfo_GetIsLocalPlayer);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetIsLocalRacer", &RacerInfo_GetIsLocalRacer);
    // The script name carries the base-one rule: callers pass sector 1 for the first sector, and
    // the wrapper does the shift.
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetSectorDynamicTargetTimeBaseOne",
                     &RacerInfo_GetSectorDynamicTargetTimeBaseOne);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetLapsCompleted", &RacerInfo_GetLapsCompleted);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetIndex", &RacerInfo_GetIndex);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetName", &RacerInfo_GetName);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetSimable", &RacerInfo_GetSimable);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetHandicap", &RacerInfo_GetHandicap);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "HasFinishReason", &RacerInfo_HasFinishReason);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "IsCountdownDisabled", &RacerInfo_IsCountdownDisabled);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetFinishReason", &RacerInfo_GetFinishReason);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "IsFinishedRacing", &RacerInfo_IsFinishedRacing);
    BindObjectMethod(L, Script::kRacerInfoMetatable, "GetState", &RacerInfo_GetState);
}

// Works like BindRaceStatus with a single table. GEvent::Get() is asked once, when this runs, so
// the global keeps the event that was current then, or null if there was none.
void BindEvent(lua_State* L) {
    BindGlobalObject(L, "GEvent", GEvent::Get(), kEventMetatable);
    BindObjectMethod(L, kEventMetatable, "Prepare", &Event_Prepare);
    BindObjectMethod(L, kEventMetatable, "Tally", &Event_Tally);
    BindObjectMethod(L, kEventMetatable, "Cleanup", &Event_Cleanup);
    BindObjectMethod(L, kEventMetatable, "BestowRewards", &Event_BestowRewards);
    BindObjectMethod(L, kEventMetatable, "Reset", &Event_Reset);
    BindObjectMethod(L, kEventMetatable, "IsLastHeat", &Event_IsLastHeat);
    BindObjectMethod(L, kEventMetatable, "IsFirstHeat", &Event_IsFirstHeat);
    BindObjectMethod(L, kEventMetatable, "IsMultiHeat", &Event_IsMultiHeat);
}

// Scripts only hold and pass the career: it has no methods.
void BindCareer(lua_State* L) { BindGlobalObject(L, "Career", GCareer::mObj, kCareerMetatable); }

// Only a method is added, with no global. Scripts meet cars as results of other calls, such as a
// racer's GetSimable, and a null car answers false.
void BindSimable(lua_State* L) { BindObjectMethod(L, Script::kSimableMetatable, "IsPlayer", &Simable_IsPlayer); }

// The movie player follows the same order as the event: the global and its metatable first, then
// the methods under the same metatable name. A method bound under another name would not be found
// on this global.
void BindMoviePlayer(lua_State* L) {
    BindGlobalObject(L, "GMoviePlayer", GMoviePlayer::Get(), kMoviePlayerMetatable);
    BindObjectMethod(L, kMoviePlayerMetatable, "Play", &MoviePlayer_Play);
    BindObjectMethod(L, kMoviePlayerMetatable, "Queue", &MoviePlayer_Queue);
    BindObjectMethod(L, kMoviePlayerMetatable, "PlayAll", &MoviePlayer_PlayAll);
    BindObjectMethod(L, kMoviePlayerMetatable, "ShouldPlayCareerMovie", &MoviePlayer_ShouldPlayCareerMovie);
}

} // namespace ScriptApi
