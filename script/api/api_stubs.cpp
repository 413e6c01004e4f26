// The bound names whose behaviour comes with later stages: each takes its
// arguments and does nothing, answering 0, false or nil.
#include "script/api/api_functions.h"

// clang-format off
void MiniMap_AddEngagedRace(GRuntimeInstance*) {}
int Bin_GetNumChallengesPassed(int) { return {}; }
int Bin_GetNumRacesWon(int) { return {}; }
void Game_SetRacerLapsLeft(int, int) {}
void Game_SetRaceActivity(GRuntimeInstance*) {}
bool FE_ShowOnlinePostRaceScreen() { return {}; }
void Game_HideRaceOverSummary() {}
void Game_UnlockRace(GRuntimeInstance*) {}
void Game_DoSpecialFinalization(GRuntimeInstance*) {}
bool Game_IsRaceCompleted(GRuntimeInstance*) { return {}; }
bool Game_IsRaceUnlocked(GRuntimeInstance*) { return {}; }
bool Game_IsOnlineGame() { return {}; }
bool Game_IsLANGame() { return {}; }
bool Game_AllHumanPlayersDone() { return {}; }
bool Game_AllowEngageEvents() { return {}; }
bool Game_AllowMenuGates() { return {}; }
bool Game_AllowEngageSafehouse() { return {}; }
bool Game_DoSpecialSetup(GRuntimeInstance*) { return {}; }
void Game_JumpToCarLot() {}
void Game_JumpToSafeHouse() {}
void Game_NotifyTurnFinished() {}
void Game_CareerPostRaceFlow() {}
int Game_GetPlayerClass() { return {}; }
void Game_EnterRaceActivity() {}
void Game_ExitRaceActivity() {}
void Game_StartRaceFromInGame(const char*) {}
bool Game_SkipCareerIntro() { return {}; }
void Game_YouWon() {}
bool Game_IsTargetRaceUnlocked(GRuntimeInstance*) { return {}; }
bool Game_InfiniteLaps() { return {}; }
void Game_DumpLapTime() {}
bool Game_IsPracticeMode() { return {}; }
bool Game_ShouldSkipMatchupScreen() { return {}; }
bool Game_IsSlotcarRace() { return {}; }
bool Game_CheckKingHubDominated() { return {}; }
// clang-format on
