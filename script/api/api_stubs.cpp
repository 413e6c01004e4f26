// The bound names whose behaviour comes with later stages: each takes its
// arguments and does nothing, answering 0, false or nil.
#include "script/api/api_functions.h"

// clang-format off
void MiniMap_AddEngagedRace(GRuntimeInstance*) {}
int Bin_GetNumChallengesPassed(int) { return {}; }
int Bin_GetNumRacesWon(int) { return {}; }
void Game_SabotageEngine(ISimable*, float) {}
void Game_BlowEngine(ISimable*) {}
void Game_DetachCameraFromRacer(ISimable*) {}
void Game_ClearAIControl(int) {}
void Game_ForceAIControl(int) {}
void Game_ResetPlayerTriggerEntered(GRuntimeInstance*, ISimable*) {}
void Game_WarpPlayerToTrigger(GRuntimeInstance*) {}
void Game_WarpPlayerAndWingmanToMarker(GRuntimeInstance*, bool) {}
void Game_SetPlayerStartPosition(GRuntimeInstance*) {}
void Game_SetRacerLapsLeft(int, int) {}
void Game_SetRaceActivity(GRuntimeInstance*) {}
void Game_SaveStartPositions() {}
void Game_RestoreStartPositions() {}
void Game_ForceGridPlacement() {}
bool FE_ShowOnlinePostRaceScreen() { return {}; }
void Game_HideRaceOverSummary() {}
void Game_SetAllStaging(bool) {}
void Game_UnlockRace(GRuntimeInstance*) {}
void Game_WarpToMarkerWhenRoaming(GRuntimeInstance*) {}
void Game_DoSpecialFinalization(GRuntimeInstance*) {}
GRuntimeInstance* Game_GetRacerCharacter(int) { return nullptr; }
float Game_GetSimableRiredKmh(ISimable*) { return {}; }
bool Game_SimableIsWingman(ISimable*) { return {}; }
bool Game_IsRaceCompleted(GRuntimeInstance*) { return {}; }
bool Game_IsRaceUnlocked(GRuntimeInstance*) { return {}; }
bool Game_IsOnlineGame() { return {}; }
bool Game_IsLANGame() { return {}; }
bool Game_AllHumanPlayersDone() { return {}; }
float Game_SimableDistance(ISimable*, GRuntimeInstance*) { return {}; }
float Game_SimableAngle(ISimable*, GRuntimeInstance*) { return {}; }
bool Game_AllowEngageEvents() { return {}; }
bool Game_AllowMenuGates() { return {}; }
bool Game_AllowEngageSafehouse() { return {}; }
bool Game_DoSpecialSetup(GRuntimeInstance*) { return {}; }
void Game_JumpToCarLot() {}
void Game_JumpToSafeHouse() {}
void Game_NotifyTurnFinished() {}
void Game_CareerPostRaceFlow() {}
void Game_PlayerSteer(float) {}
void Game_PlayerGas(float) {}
void Game_PlayerBrake(float) {}
void Game_PlayerHandBrake(float) {}
void Game_PlayerNOS(float) {}
float Game_PlayerGetRired() { return {}; }
void Game_SetVehicleOnGround(ISimable*, float, float, float, float, float, float) {}
int Game_GetPlayerClass() { return {}; }
void Game_ResetTriggerEntered(ISimable*) {}
void Game_SetAIGoal(ISimable*, const char*) {}
void Game_SetPursuitTarget(ISimable*, ISimable*) {}
void Game_SetPursuitOffset(ISimable*, float, float) {}
float Game_TimePlayerFacingWrongWay() { return {}; }
void Game_EnterRaceActivity() {}
void Game_ExitRaceActivity() {}
void Game_StartRaceFromInGame(const char*) {}
bool Game_SkipCareerIntro() { return {}; }
void Game_SetFreeRoamStartMarker(GRuntimeInstance*) {}
void Game_YouWon() {}
bool Game_IsTargetRaceUnlocked(GRuntimeInstance*) { return {}; }
bool Game_InfiniteLaps() { return {}; }
void Game_DumpLapTime() {}
bool Game_IsPracticeMode() { return {}; }
bool Game_ShouldSkipMatchupScreen() { return {}; }
bool Game_IsSlotcarRace() { return {}; }
bool Game_CheckKingHubDominated() { return {}; }
// clang-format on
