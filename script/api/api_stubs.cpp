// The bound names that take their arguments and do nothing, answering 0,
// false or nil: the race-flow calls the game leaves without effect (laps left,
// special set-up and finalisation, turns, the career's post-race flow, the
// LAN game, the player class, infinite laps), the minimap's engaged races and
// the bin counts, which are always 0.
#include "script/api/api_functions.h"

// clang-format off
void MiniMap_AddEngagedRace(GRuntimeInstance*) {}
int Bin_GetNumChallengesPassed(int) { return {}; }
int Bin_GetNumRacesWon(int) { return {}; }
void Game_SetRacerLapsLeft(int, int) {}
void Game_HideRaceOverSummary() {}
void Game_DoSpecialFinalization(GRuntimeInstance*) {}
bool Game_IsLANGame() { return {}; }
bool Game_DoSpecialSetup(GRuntimeInstance*) { return {}; }
void Game_NotifyTurnFinished() {}
void Game_CareerPostRaceFlow() {}
int Game_GetPlayerClass() { return {}; }
void Game_EnterRaceActivity() {}
void Game_ExitRaceActivity() {}
void Game_YouWon() {}
bool Game_InfiniteLaps() { return {}; }
void Game_DumpLapTime() {}
// clang-format on
