// The bound names whose behaviour comes with later stages: each takes its
// arguments and does nothing, answering 0, false or nil.
#include "script/api/api_functions.h"

// clang-format off
void MiniMap_AddEngagedRace(GRuntimeInstance*) {}
int Bin_GetNumChallengesPassed(int) { return {}; }
int Bin_GetNumRacesWon(int) { return {}; }
void Game_ResetTrigger(GRuntimeInstance*) {}
void Game_SetRacerLapsLeft(int, int) {}
void Game_NotifyRiredTrapTriggered(GRuntimeInstance*, GRuntimeInstance*, ISimable*, float) {}
void Game_StoreCheckpointRired(GRuntimeInstance*, ISimable*) {}
void Game_NotifySectorTriggerEnter(int, int, float, float) {}
unsigned Game_CalculateSectorPoints(ISimable*, float, int) { return {}; }
void Game_NotifyFailedToPostSectorRecord(ISimable*, int, float, float) {}
void Game_NotifySectorRecordPosted(int, int, int) {}
void Game_NotifySectorRecordBroken(int, int, int) {}
void Game_NotifySectorDomination(int) {}
void Game_NotifySectorOwnershipChanged(int, int, int) {}
void Game_NotifySectorCompleted(ISimable*, int) {}
void Game_SetRaceActivity(GRuntimeInstance*) {}
bool FE_ShowOnlinePostRaceScreen() { return {}; }
void Game_SetCopsEnabled(bool) {}
void Game_NoNewPursuitsOrCops() {}
void Game_ForcePursuitStart(int) {}
void Game_EnterEngagableTrigger(GRuntimeInstance*) {}
void Game_ExitEngagableTrigger(GRuntimeInstance*) {}
void Game_EnterGateZone(GRuntimeInstance*, const char*, const char*) {}
void Game_ExitGateZone(GRuntimeInstance*, const char*, const char*) {}
void Game_HideRaceOverSummary() {}
void Game_SetTrafficRired(GRuntimeInstance*, float, float) {}
void Game_SpawnCop(GRuntimeInstance*, const char*, bool, bool) {}
void Game_SpawnCharacter(GRuntimeInstance*, GRuntimeInstance*, GRuntimeInstance*, float) {}
void Game_UnspawnCharacter(GRuntimeInstance*) {}
void Game_SendCharacterStimulus(GRuntimeInstance*, const char*) {}
void Game_JackKnife(GRuntimeInstance*) {}
void Game_AwardCash(ISimable*, float) {}
void Game_AwardPoints(ISimable*, float) {}
void Game_UnlockRace(GRuntimeInstance*) {}
void Game_ResetCopsForRestart() {}
void Game_ShowTriggerIcon(GRuntimeInstance*) {}
void Game_HideTriggerIcon(GRuntimeInstance*) {}
void Game_DoSpecialFinalization(GRuntimeInstance*) {}
bool Game_IsActiveRiredTrap(GRuntimeInstance*) { return {}; }
bool Game_IsActiveMenuGate(GRuntimeInstance*) { return {}; }
bool Game_IsRaceCompleted(GRuntimeInstance*) { return {}; }
bool Game_IsRaceUnlocked(GRuntimeInstance*) { return {}; }
bool Game_IsOnlineGame() { return {}; }
bool Game_IsLANGame() { return {}; }
bool Game_AllHumanPlayersDone() { return {}; }
bool Game_AllowEngageEvents() { return {}; }
bool Game_AllowMenuGates() { return {}; }
bool Game_AllowEngageSafehouse() { return {}; }
bool Game_DoSpecialSetup(GRuntimeInstance*) { return {}; }
int Game_GetPlayerBounty() { return {}; }
void Game_AwardPlayerBounty(int) {}
void Game_JumpToCarLot() {}
void Game_JumpToSafeHouse() {}
void Game_ShowGPS(bool) {}
void Game_NavigatePlayerTo(GRuntimeInstance*, GRuntimeInstance*, float, bool) {}
void Game_NotifyTurnFinished() {}
void Game_CareerPostRaceFlow() {}
void Game_SetChanceOfRain(float) {}
void Game_DoZoneMenuAction(GRuntimeInstance*) {}
void Game_ReloadWorld(GRuntimeInstance*) {}
void Game_SetWorldHeat(float) {}
void Game_PreventPlayerBeingBusted() {}
int Game_GetPlayerClass() { return {}; }
void Game_ActivateDriftMode() {}
void Game_DeactivateDriftMode() {}
void Game_PrecalculateDriftOpponentScores() {}
bool Game_PlayerWasTooSlowInDriftRace() { return {}; }
void Game_WindTriggerEntered(int, ISimable*, float, float, float) {}
void Game_ActivateDriftCamera() {}
void Game_EnterRaceActivity() {}
void Game_ExitRaceActivity() {}
void Game_StartRaceFromInGame(const char*) {}
bool Game_SkipCareerIntro() { return {}; }
void Game_YouWon() {}
bool Game_IsTargetRaceUnlocked(GRuntimeInstance*) { return {}; }
bool Game_InfiniteLaps() { return {}; }
void Game_DumpLapTime() {}
void Game_SpawnIcons() {}
void Game_EnableTrigger(GRuntimeInstance*, bool) {}
bool Game_IsPracticeMode() { return {}; }
bool Game_ShouldSkipMatchupScreen() { return {}; }
bool Game_IsSlotcarRace() { return {}; }
bool Game_ShouldHideRiredTrap(GRuntimeInstance*) { return {}; }
bool Game_CheckKingHubDominated() { return {}; }
// clang-format on
