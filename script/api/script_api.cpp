// Installs the script interface proper in the bindery: linking this library
// into the game is what gives its scripts the tables and global objects. The
// order is the game's own; a name bound twice keeps its last binding.
#include "script/api/script_api.h"

#include "script/api/api_functions.h"
#include "script/api/api_objects.h"
#include "script/runtime/lua_bindery.h"
#include "script/runtime/lua_builtin_bindings.h"

namespace ScriptApi {

namespace {
// Binds a function already written to Lua's own C signature, which reads its arguments from the
// stack itself. The closing call is given only the table's name, so it has to find the key and the
// function on the stack: the key must be pushed before the function, and nothing may be left
// between them.
void BindPlain(lua_State* L, const char* table, const char* key, lua_CFunction fn) {
    LuaBindery::GetGlobalTable(L, table);
    lua_pushstring(L, key);
    // The 0 means the closure captures no values. Any other count would make Lua pop that many
    // entries as upvalues, beginning with the key just pushed.
    lua_pushcclosure(L, fn, 0);
    LuaBindery::SetInGlobalTable(L, table);
}
} // namespace

// Runs the whole list against one Lua state. Where two lines give the same table and key, the
// later one stands, so moving a line is safe only if no other binding shares its name. The key
// strings are what scripts spell, so a C++ function can be renamed freely while a changed key
// breaks the scripts that use it.
void Bind(lua_State* L) {
    // BindPlain takes the table before the key, while the other binders take the key first and the
    // table last. Both are plain strings, so a swapped pair still compiles and files the function
    // under the wrong table. Lua names are case-sensitive, so Table and Debug here are separate
    // from Lua's own table and debug libraries.
    BindPlain(L, "Table", "Randomize", Table_Randomize);
    BindPlain(L, "Debug", "ExecuteDebugScript", Debug_ExecuteDebugScript);
    BindPlain(L, "LuaDebug", "ExecuteLine", DebuggerExecuteLine);
    // From here on the functions have ordinary C++ parameter lists and the binders do the work
    // between them and the Lua stack. BindVoidFunction is for those with nothing to hand back,
    // BindFunction for those whose result the script receives.
    BindVoidFunction(L, "Run", &Activity_Run, "Activity");
    BindVoidFunction(L, "Suspend", &Activity_Suspend, "Activity");
    BindVoidFunction(L, "SetFlag", &Audio_SetFlag, "Audio");
    BindFunction(L, "IsCopSpeechPlaying", &Audio_IsCopSpeechPlaying, "Audio");
    BindVoidFunction(L, "AddEngagedRace", &MiniMap_AddEngagedRace, "MiniMap");
    BindFunction(L, "GetNumChallengesPassed", &Bin_GetNumChallengesPassed, "Bin");
    BindFunction(L, "GetNumRacesWon", &Bin_GetNumRacesWon, "Bin");
    // Goes in Math with a capital, so Lua's own math library keeps its functions untouched.
    BindFunction(L, "RandomInt", &Math_RandomInt, "Math");
    BindVoidFunction(L, "SetGenericCamera", &Camera_SetGenericCamera, "Camera");
    BindVoidFunction(L, "SetSmoothExit", &Camera_SetSmoothExit, "Camera");
    // NIS.End is a legal call in a script because Lua's reserved word is the lower-case end.
    BindVoidFunction(L, "End", &NIS_End, "NIS");
    BindVoidFunction(L, "Play", &NIS_Play, "NIS");
    BindFunction(L, "IsNISReplacedByMovie", &NIS_IsNISReplacedByMovie, "NIS");
    BindVoidFunction(L, "FreezeCamera", &NIS_FreezeCamera, "NIS");
    // Bound with a result although the name reads like an action, unlike LaunchPIP and DisablePIP
    // beside it; a script can test what it returns.
    BindFunction(L, "WaitForPIP", &NIS_WaitForPIP, "NIS");
    BindVoidFunction(L, "LaunchPIP", &NIS_LaunchPIP, "NIS");
    BindVoidFunction(L, "DisablePIP", &NIS_DisablePIP, "NIS");
    BindFunction(L, "IsPIPLoaded", &NIS_IsPIPLoaded, "NIS");
    // Adds to the same Debug table that received ExecuteDebugScript above. A table may be filled
    // from several places, and IsDebugScriptActive joins it much further down.
    BindVoidFunction(L, "ShowScreenMessage", &Debug_ShowScreenMessage, "Debug");
    BindVoidFunction(L, "ScreenPrint", &Debug_ScreenPrint, "Debug");
    BindVoidFunction(L, "ShowMessage", &HUD_ShowMessage, "HUD");
    BindVoidFunction(L, "ShowTimeExtension", &HUD_ShowTimeExtension, "HUD");
    BindVoidFunction(L, "ShowLoopingMessage", &HUD_ShowLoopingMessage, "HUD");
    BindVoidFunction(L, "HideLoopingMessage", &HUD_HideLoopingMessage, "HUD");
    BindVoidFunction(L, "SabotageEngine", &Game_SabotageEngine, "Game");
    BindVoidFunction(L, "BlowEngine", &Game_BlowEngine, "Game");
    BindVoidFunction(L, "DetachCameraFromRacer", &Game_DetachCameraFromRacer, "Game");
    BindVoidFunction(L, "ChallengeComplete", &Game_ChallengeComplete, "Game");
    BindVoidFunction(L, "ClearAIControl", &Game_ClearAIControl, "Game");
    BindVoidFunction(L, "ForceAIControl", &Game_ForceAIControl, "Game");
    BindVoidFunction(L, "ResetPlayerTriggerEntered", &Game_ResetPlayerTriggerEntered, "Game");
    BindVoidFunction(L, "WarpPlayerToTrigger", &Game_WarpPlayerToTrigger, "Game");
    BindVoidFunction(L, "WarpPlayerAndWingmanToMarker", &Game_WarpPlayerAndWingmanToMarker, "Game");
    BindVoidFunction(L, "ResetTrigger", &Game_ResetTrigger, "Game");
    BindVoidFunction(L, "SetPlayerStartPosition", &Game_SetPlayerStartPosition, "Game");
    BindVoidFunction(L, "SetRacerLapsLeft", &Game_SetRacerLapsLeft, "Game");
    BindVoidFunction(L, "KnockoutRacer", &Game_KnockoutRacer, "Game");
    // A second script name for the function bound as KnockoutRacer on the line above. Scripts
    // calling Game.TotalRacer and Game.KnockoutRacer run the same code, so a change to
    // Game_KnockoutRacer reaches both.
    BindVoidFunction(L, "TotalRacer", &Game_KnockoutRacer, "Game");
    BindVoidFunction(L, "NotifyRacerFinished", &Game_NotifyRacerFinished, "Game");
    BindVoidFunction(L, "NotifyRiredTrapTriggered", &Game_NotifyRiredTrapTriggered, "Game");
    BindVoidFunction(L, "StoreCheckpointRired", &Game_StoreCheckpointRired, "Game");
    BindVoidFunction(L, "NotifySectorTriggerEnter", &Game_NotifySectorTriggerEnter, "Game");
    BindFunction(L, "CalculateSectorPoints", &Game_CalculateSectorPoints, "Game");
    BindVoidFunction(L, "NotifyFailedToPostSectorRecord", &Game_NotifyFailedToPostSectorRecord, "Game");
    BindVoidFunction(L, "NotifySectorRecordPosted", &Game_NotifySectorRecordPosted, "Game");
    BindVoidFunction(L, "NotifySectorRecordBroken", &Game_NotifySectorRecordBroken, "Game");
    BindVoidFunction(L, "NotifySectorDomination", &Game_NotifySectorDomination, "Game");
    BindVoidFunction(L, "NotifySectorOwnershipChanged", &Game_NotifySectorOwnershipChanged, "Game");
    BindVoidFunction(L, "NotifySectorCompleted", &Game_NotifySectorCompleted, "Game");
    BindVoidFunction(L, "NotifyLapFinished", &Game_NotifyLapFinished, "Game");
    BindVoidFunction(L, "NotifyRaceFinished", &Game_NotifyRaceFinished, "Game");
    BindVoidFunction(L, "SetRaceActivity", &Game_SetRaceActivity, "Game");
    BindVoidFunction(L, "StartRace", &Game_StartRace, "Game");
    BindVoidFunction(L, "SaveStartPositions", &Game_SaveStartPositions, "Game");
    BindVoidFunction(L, "RestoreStartPositions", &Game_RestoreStartPositions, "Game");
    BindVoidFunction(L, "ForceGridPlacement", &Game_ForceGridPlacement, "Game");
    BindVoidFunction(L, "PlayFinishCamera", &Game_PlayFinishCamera, "Game");
    BindVoidFunction(L, "EnterPostRaceFlow", &Game_EnterPostRaceFlow, "Game");
    // The FE_ prefix does not decide the table: scripts call this as
    // Game.ShowOnlinePostRaceScreen. It also returns a value, while the winning and losing screens
    // bound later do not.
    BindFunction(L, "ShowOnlinePostRaceScreen", &FE_ShowOnlinePostRaceScreen, "Game");
    BindVoidFunction(L, "SetCopsEnabled", &Game_SetCopsEnabled, "Game");
    BindVoidFunction(L, "NoNewPursuitsOrCops", &Game_NoNewPursuitsOrCops, "Game");
    BindVoidFunction(L, "ForcePursuitStart", &Game_ForcePursuitStart, "Game");
    BindVoidFunction(L, "EnterEngagableTrigger", &Game_EnterEngagableTrigger, "Game");
    BindVoidFunction(L, "ExitEngagableTrigger", &Game_ExitEngagableTrigger, "Game");
    BindVoidFunction(L, "EnterGateZone", &Game_EnterGateZone, "Game");
    BindVoidFunction(L, "ExitGateZone", &Game_ExitGateZone, "Game");
    BindVoidFunction(L, "ShowRaceOverSummary", &Game_ShowRaceOverSummary, "Game");
    BindVoidFunction(L, "HideRaceOverSummary", &Game_HideRaceOverSummary, "Game");
    BindVoidFunction(L, "SetTrafficRired", &Game_SetTrafficRired, "Game");
    BindVoidFunction(L, "SpawnCop", &Game_SpawnCop, "Game");
    BindVoidFunction(L, "SpawnCharacter", &Game_SpawnCharacter, "Game");
    BindVoidFunction(L, "UnspawnCharacter", &Game_UnspawnCharacter, "Game");
    BindVoidFunction(L, "SendCharacterStimulus", &Game_SendCharacterStimulus, "Game");
    BindVoidFunction(L, "JackKnife", &Game_JackKnife, "Game");
    BindVoidFunction(L, "SetAllStaging", &Game_SetAllStaging, "Game");
    BindVoidFunction(L, "ShowPauseMenu", &Game_ShowPauseMenu, "Game");
    BindVoidFunction(L, "AwardCash", &Game_AwardCash, "Game");
    BindVoidFunction(L, "AwardPoints", &Game_AwardPoints, "Game");
    // Not the same as ChallengeComplete, bound earlier to Game_ChallengeComplete. The two keys
    // differ by one letter and reach two functions, so check which one a script uses before
    // changing either.
    BindVoidFunction(L, "ChallengeCompleted", &Game_ChallengeCompleted, "Game");
    BindVoidFunction(L, "UnlockRace", &Game_UnlockRace, "Game");
    BindVoidFunction(L, "ResetCopsForRestart", &Game_ResetCopsForRestart, "Game");
    BindVoidFunction(L, "ShowTriggerIcon", &Game_ShowTriggerIcon, "Game");
    BindVoidFunction(L, "HideTriggerIcon", &Game_HideTriggerIcon, "Game");
    BindVoidFunction(L, "WarpToMarkerWhenRoaming", &Game_WarpToMarkerWhenRoaming, "Game");
    BindVoidFunction(L, "DoSpecialFinalization", &Game_DoSpecialFinalization, "Game");
    BindFunction(L, "IsActiveRiredTrap", &Game_IsActiveRiredTrap, "Game");
    BindFunction(L, "IsActiveMenuGate", &Game_IsActiveMenuGate, "Game");
    BindFunction(L, "GetSimTime", &Game_GetSimTime, "Game");
    BindFunction(L, "GetRacerIndex", &Game_GetRacerIndex, "Game");
    BindFunction(L, "GetRacerElement", &Game_GetRacerElement, "Game");
    // This one and PlayerIsLocal come from GameHooks::Game rather than from a function with the
    // Game_ prefix, but scripts see no difference: both sit in the Game table with their
    // neighbours.
    BindFunction(L, "GetPlayerElement", &GameHooks::Game::GetPlayerElement, "Game");
    BindFunction(L, "GetRacerCharacter", &Game_GetRacerCharacter, "Game");
    BindFunction(L, "GetSimableRiredKmh", &Game_GetSimableRiredKmh, "Game");
    BindFunction(L, "RacerIsHuman", &Game_RacerIsHuman, "Game");
    BindFunction(L, "SimableIsWingman", &Game_SimableIsWingman, "Game");
    BindFunction(L, "PlayerIsLocal", &GameHooks::Game::PlayerIsLocal, "Game");
    BindFunction(L, "IsRaceCompleted", &Game_IsRaceCompleted, "Game");
    BindFunction(L, "IsRaceUnlocked", &Game_IsRaceUnlocked, "Game");
    BindFunction(L, "IsOnlineGame", &Game_IsOnlineGame, "Game");
    BindFunction(L, "IsLANGame", &Game_IsLANGame, "Game");
    BindFunction(L, "AllRacersDone", &Game_AllRacersDone, "Game");
    BindFunction(L, "AllHumanPlayersDone", &Game_AllHumanPlayersDone, "Game");
    BindFunction(L, "SimableDistance", &Game_SimableDistance, "Game");
    BindFunction(L, "SimableAngle", &Game_SimableAngle, "Game");
    BindFunction(L, "AllowEngageEvents", &Game_AllowEngageEvents, "Game");
    BindFunction(L, "AllowMenuGates", &Game_AllowMenuGates, "Game");
    BindFunction(L, "AllowEngageSafehouse", &Game_AllowEngageSafehouse, "Game");
    // The setup half returns a value to the script, while DoSpecialFinalization above returns
    // none.
    BindFunction(L, "DoSpecialSetup", &Game_DoSpecialSetup, "Game");
    BindFunction(L, "GetCurrentHubDifficultyLevel", &Game_GetCurrentHubDifficultyLevel, "Game");
    // These three helpers add their own bindings at this point in the order. Should one of them
    // use a table and key that also appear in this list, it replaces the lines above and is
    // replaced by the lines below, so their position matters as much as that of a single binding.
    BindRaceStatus(L);
    BindEvent(L);
    BindCareer(L);
    BindFunction(L, "GetPlayerBounty", &Game_GetPlayerBounty, "Game");
    BindVoidFunction(L, "AwardPlayerBounty", &Game_AwardPlayerBounty, "Game");
    BindVoidFunction(L, "JumpToCarLot", &Game_JumpToCarLot, "Game");
    // Speech has an AbandonRace as well. The tables keep the two apart: Game.AbandonRace calls
    // Game_AbandonRace and Speech.AbandonRace calls Speech_AbandonRace, and neither overrides the
    // other.
    BindVoidFunction(L, "AbandonRace", &Game_AbandonRace, "Game");
    BindVoidFunction(L, "JumpToSafeHouse", &Game_JumpToSafeHouse, "Game");
    BindFunction(L, "GetRacerPctComplete", &Game_GetRacerPctComplete, "Game");
    // Placed mid-list under the same rule as the helpers above: on a shared name it wins over
    // earlier lines and loses to later ones.
    BindSimable(L);
    BindVoidFunction(L, "ShowGPS", &Game_ShowGPS, "Game");
    BindVoidFunction(L, "NavigatePlayerTo", &Game_NavigatePlayerTo, "Game");
    // Key and function name differ here, and the lookup goes by the exact string, so scripts must
    // spell the key just as it is written. Searching the scripts for Game_NotifyFinished will not
    // find its callers.
    BindVoidFunction(L, "NotifyActivityFinsihed", &Game_NotifyFinished, "Game");
    BindVoidFunction(L, "NotifyTurnFinished", &Game_NotifyTurnFinished, "Game");
    BindVoidFunction(L, "CareerPostRaceFlow", &Game_CareerPostRaceFlow, "Game");
    BindVoidFunction(L, "SetChanceOfRain", &Game_SetChanceOfRain, "Game");
    // Scripts know this as Game.Fade; the Do belongs to the C++ name alone.
    BindVoidFunction(L, "Fade", &Game_DoFade, "Game");
    BindVoidFunction(L, "PlayTutorial", &Game_PlayTutorial, "Game");
    BindVoidFunction(L, "DoZoneMenuAction", &Game_DoZoneMenuAction, "Game");
    BindFunction(L, "IsDebugScriptActive", &Debug_IsDebugScriptActive, "Debug");
    BindVoidFunction(L, "ReloadWorld", &Game_ReloadWorld, "Game");
    BindFunction(L, "IsCareerMode", &Game_IsCareerMode, "Game");
    BindFunction(L, "IsSplitScreen", &Game_IsSplitScreen, "Game");
    BindVoidFunction(L, "SetWorldHeat", &Game_SetWorldHeat, "Game");
    // As with the online screen, these two front-end functions are filed under Game, where the
    // race scripts call them.
    BindVoidFunction(L, "ShowWinningPostRaceScreen", &FE_ShowWinningPostRaceScreen, "Game");
    BindVoidFunction(L, "ShowLosingPostRaceScreen", &FE_ShowLosingPostRaceScreen, "Game");
    BindVoidFunction(L, "PreventPlayerBeingBusted", &Game_PreventPlayerBeingBusted, "Game");
    BindVoidFunction(L, "PlayerSteer", &Game_PlayerSteer, "Game");
    BindVoidFunction(L, "PlayerGas", &Game_PlayerGas, "Game");
    BindVoidFunction(L, "PlayerBrake", &Game_PlayerBrake, "Game");
    BindVoidFunction(L, "PlayerHandBrake", &Game_PlayerHandBrake, "Game");
    BindVoidFunction(L, "PlayerNOS", &Game_PlayerNOS, "Game");
    BindFunction(L, "PlayerGetRired", &Game_PlayerGetRired, "Game");
    // A question with an answer for the script, unlike YouWon further down, which is bound without
    // a result.
    BindFunction(L, "PlayerWon", &Game_PlayerWon, "Game");
    BindVoidFunction(L, "SetVehicleOnGround", &Game_SetVehicleOnGround, "Game");
    BindFunction(L, "GetPlayerClass", &Game_GetPlayerClass, "Game");
    // The drift calls are bound one by one, and nothing here ties them together. Switching the
    // mode on and off, entering and leaving sections, and resetting or finalising the score are
    // separate calls, so their order is up to the script.
    BindVoidFunction(L, "ActivateDriftMode", &Game_ActivateDriftMode, "Game");
    BindVoidFunction(L, "DeactivateDriftMode", &Game_DeactivateDriftMode, "Game");
    BindVoidFunction(L, "DriftSectionEntered", &Game_DriftSectionEntered, "Game");
    BindVoidFunction(L, "DriftSectionExited", &Game_DriftSectionExited, "Game");
    BindVoidFunction(L, "DriftFeedbackTriggerEntered", &Game_DriftFeedbackTriggerEntered, "Game");
    BindVoidFunction(L, "DriftFinalizeScore", &Game_DriftFinalizeScore, "Game");
    BindVoidFunction(L, "DriftResetScore", &Game_DriftResetScore, "Game");
    BindVoidFunction(L, "UseSectionsInDrift", &Game_UseSectionsInDrift, "Game");
    BindVoidFunction(L, "SetMaxScoreForSection", &Game_SetMaxScoreForSection, "Game");
    BindVoidFunction(L, "PrecalculateDriftOpponentScores", &Game_PrecalculateDriftOpponentScores, "Game");
    BindFunction(L, "PlayerWasTooSlowInDriftRace", &Game_PlayerWasTooSlowInDriftRace, "Game");
    BindVoidFunction(L, "WindTriggerEntered", &Game_WindTriggerEntered, "Game");
    // One of three similar keys with a function each: ResetTrigger, ResetPlayerTriggerEntered and
    // this one.
    BindVoidFunction(L, "ResetTriggerEntered", &Game_ResetTriggerEntered, "Game");
    BindVoidFunction(L, "ActivateDriftCamera", &Game_ActivateDriftCamera, "Game");
    BindVoidFunction(L, "SetAIGoal", &Game_SetAIGoal, "Game");
    BindVoidFunction(L, "SetPursuitTarget", &Game_SetPursuitTarget, "Game");
    BindVoidFunction(L, "SetPursuitOffset", &Game_SetPursuitOffset, "Game");
    BindFunction(L, "TimePlayerFacingWrongWay", &Game_TimePlayerFacingWrongWay, "Game");
    BindVoidFunction(L, "EnterRaceActivity", &Game_EnterRaceActivity, "Game");
    BindVoidFunction(L, "ExitRaceActivity", &Game_ExitRaceActivity, "Game");
    BindVoidFunction(L, "StartRaceFromInGame", &Game_StartRaceFromInGame, "Game");
    BindFunction(L, "SkipCareerIntro", &Game_SkipCareerIntro, "Game");
    BindVoidFunction(L, "SetFreeRoamStartMarker", &Game_SetFreeRoamStartMarker, "Game");
    BindVoidFunction(L, "YouWon", &Game_YouWon, "Game");
    BindVoidFunction(L, "SetRaceExpired", &Game_SetRaceExpired, "Game");
    BindVoidFunction(L, "RequestTransition", &Music_RequestTransition, "Music");
    BindVoidFunction(L, "SetWaitState", &Music_SetWaitState, "Music");
    BindVoidFunction(L, "ForceCrewMusic", &Music_ForceCrewMusic, "Music");
    BindVoidFunction(L, "ForceCanyonMusic", &Music_ForceCanyonMusic, "Music");
    BindVoidFunction(L, "ForcePursuitMusic", &Music_ForcePursuitMusic, "Music");
    BindVoidFunction(L, "ForceLicensedMusic", &Music_ForceLicensedMusic, "Music");
    BindVoidFunction(L, "ForceKillMusic", &Music_ForceKillMusic, "Music");
    BindVoidFunction(L, "RaceOver", &Speech_RaceOver, "Speech");
    BindVoidFunction(L, "AbandonRace", &Speech_AbandonRace, "Speech");
    // Kept apart from IsRaceUnlocked, which is bound to a function of its own.
    BindFunction(L, "IsTargetRaceUnlocked", &Game_IsTargetRaceUnlocked, "Game");
    BindVoidFunction(L, "EnableCrashVisualTreatment", &Render_EnableCrashVisualTreatment, "Render");
    BindVoidFunction(L, "KillSmoke", &Render_KillSmoke, "Render");
    // Camera calls are split between two tables. The Camera table gets SetGenericCamera and
    // SetSmoothExit, while this override, the drift and finish cameras and DetachCameraFromRacer
    // are reached through Game.
    BindVoidFunction(L, "ActivateDefaultCameraOverride", &Game_ActivateDefaultCameraOverride, "Game");
    BindVoidFunction(L, "DeactivateDefaultCameraOverride", &Game_DeactivateDefaultCameraOverride, "Game");
    BindFunction(L, "InfiniteLaps", &Game_InfiniteLaps, "Game");
    BindVoidFunction(L, "DumpLapTime", &Game_DumpLapTime, "Game");
    BindVoidFunction(L, "SpawnIcons", &Game_SpawnIcons, "Game");
    // In this list the Racer table gets only this entry and EndForceStop; calls such as
    // KnockoutRacer and GetRacerIndex are in Game.
    BindVoidFunction(L, "ForceCoast", &Racer_ForceCoast, "Racer");
    BindVoidFunction(L, "EndForceStop", &Racer_EndForceStop, "Racer");
    BindVoidFunction(L, "HideLoadingScreen", &Game_HideLoadingScreen, "Game");
    BindVoidFunction(L, "ShowLoadingScreen", &Game_ShowLoadingScreen, "Game");
    BindVoidFunction(L, "EnableTrigger", &Game_EnableTrigger, "Game");
    BindFunction(L, "IsPracticeMode", &Game_IsPracticeMode, "Game");
    BindFunction(L, "ShouldSkipMatchupScreen", &Game_ShouldSkipMatchupScreen, "Game");
    BindFunction(L, "IsSlotcarRace", &Game_IsSlotcarRace, "Game");
    BindFunction(L, "ShouldHideRiredTrap", &Game_ShouldHideRiredTrap, "Game");
    // For this line and the next the script names speak of scores and the C++ names of databases:
    // Game.UpdateScores runs Game_UpdateRaceDatabase, and Game.UpdateEventScores runs
    // Game_UpdateEventDatabase.
    BindVoidFunction(L, "UpdateScores", &Game_UpdateRaceDatabase, "Game");
    BindVoidFunction(L, "UpdateEventScores", &Game_UpdateEventDatabase, "Game");
    // Lets each object on the bindable list add its own static methods. An object has to be on the
    // list by now to be bound in this pass, and an empty list adds nothing. Coming this late,
    // these methods replace any binding above that has the same table and key; only the few lines
    // below can still replace them.
    for (ILuaBindable* b : ILuaBindable::GetList()) b->BindStaticMethods(L);
    BindMoviePlayer(L);
    // The table is Movie, although the function carries the MoviePlayer_ prefix.
    BindVoidFunction(L, "RefreshTrackAfterPlaying", &MoviePlayer_RefreshTrackAfterPlaying, "Movie");
    BindVoidFunction(L, "EnableZoneSwitching", &Track_EnableZoneSwitching, "Track");
    // Being last, this binding stands even if a listed object has put the same key in Game.
    BindFunction(L, "CheckKingHubDominated", &Game_CheckKingHubDominated, "Game");
}

} // namespace ScriptApi

namespace {
// The flag exists so that its initialiser runs during static initialisation. No Lua state is
// needed then, since only the address of Bind is stored, for the bindery to call once it has a
// state. sCustomMethods holds a single function, so another assignment to it would replace this
// whole list rather than add to it.
const bool sInstalled = [] {
    LuaBindery::sCustomMethods = &ScriptApi::Bind;
    return true;
}();
} // namespace
