// Every name the script interface binds, in one table: each must exist in
// its table as a function, no table may hold more, and a call with nothing
// (no state, no arguments) must answer the result its signature converts
// to: nothing, false, 0 or nil.
#include "script/api/script_api.h"

#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_status.h"
#include "script/runtime/script_test_support.h"

#include <map>
#include <string>

namespace {

// The answer without a game: nothing, false, 0, nil; and the few that answer
// otherwise: true (no racer is still racing), -1 (no racer slot), 1 (the
// lowest random number).
enum Result { kNone, kBool, kNumber, kNil, kTrue, kMinusOne, kOne };

// Ties one bound name to the answer a call with no arguments must give. Both table tests walk
// these rows: one tallies them per table, the other calls them. A newly bound name therefore needs
// a row here and its table's number raised in kKeyCounts.
struct Row {
    const char* mTable;
    const char* mKey;
    // Stricter than a type: kBool demands false and kNumber demands 0, which is why true, -1 and 1
    // have values of their own. kNone means the call leaves nothing on the stack, while kNil means
    // it leaves one nil; the two are told apart by counting results.
    Result mResult;
};

// clang-format off
const Row kTableRows[] = {
    {"Table", "Randomize", kNone},
    {"LuaDebug", "ExecuteLine", kNone},
    {"Lua", "ResetHeap", kNone},
    {"Debug", "Print", kNone},
    {"Debug", "PrintInstance", kNone},
    {"Debug", "Assert", kNone},
    {"Platform", "IsNextGen", kBool},
    {"Game", "SetTimer", kNone},
    {"Game", "KillTimer", kNone},
    {"Debug", "ExecuteDebugScript", kNone},
    {"Activity", "Run", kNone},
    {"Activity", "Suspend", kNone},
    {"Audio", "SetFlag", kNone},
    {"Audio", "IsCopSpeechPlaying", kBool},
    {"MiniMap", "AddEngagedRace", kNone},
    {"Bin", "GetNumChallengesPassed", kNumber},
    {"Bin", "GetNumRacesWon", kNumber},
    {"Math", "RandomInt", kOne},
    {"Camera", "SetGenericCamera", kNone},
    {"Camera", "SetSmoothExit", kNone},
    {"NIS", "End", kNone},
    {"NIS", "Play", kNone},
    {"NIS", "IsNISReplacedByMovie", kBool},
    {"NIS", "FreezeCamera", kNone},
    {"NIS", "WaitForPIP", kBool},
    {"NIS", "LaunchPIP", kNone},
    {"NIS", "DisablePIP", kNone},
    {"NIS", "IsPIPLoaded", kTrue},
    {"Debug", "ShowScreenMessage", kNone},
    {"Debug", "ScreenPrint", kNone},
    {"HUD", "ShowMessage", kNone},
    {"HUD", "ShowTimeExtension", kNone},
    {"HUD", "ShowLoopingMessage", kNone},
    {"HUD", "HideLoopingMessage", kNone},
    {"Game", "SabotageEngine", kNone},
    {"Game", "BlowEngine", kNone},
    {"Game", "DetachCameraFromRacer", kNone},
    {"Game", "ChallengeComplete", kNone},
    {"Game", "ClearAIControl", kNone},
    {"Game", "ForceAIControl", kNone},
    {"Game", "ResetPlayerTriggerEntered", kNone},
    {"Game", "WarpPlayerToTrigger", kNone},
    {"Game", "WarpPlayerAndWingmanToMarker", kNone},
    {"Game", "ResetTrigger", kNone},
    {"Game", "SetPlayerStartPosition", kNone},
    {"Game", "SetRacerLapsLeft", kNone},
    {"Game", "KnockoutRacer", kNone},
    {"Game", "TotalRacer", kNone},
    {"Game", "NotifyRacerFinished", kNone},
    {"Game", "NotifyRiredTrapTriggered", kNone},
    {"Game", "StoreCheckpointRired", kNone},
    {"Game", "NotifySectorTriggerEnter", kNone},
    {"Game", "CalculateSectorPoints", kNumber},
    {"Game", "NotifyFailedToPostSectorRecord", kNone},
    {"Game", "NotifySectorRecordPosted", kNone},
    {"Game", "NotifySectorRecordBroken", kNone},
    {"Game", "NotifySectorDomination", kNone},
    {"Game", "NotifySectorOwnershipChanged", kNone},
    {"Game", "NotifySectorCompleted", kNone},
    {"Game", "NotifyLapFinished", kNone},
    {"Game", "NotifyRaceFinished", kNone},
    {"Game", "SetRaceActivity", kNone},
    {"Game", "StartRace", kNone},
    {"Game", "SaveStartPositions", kNone},
    {"Game", "RestoreStartPositions", kNone},
    {"Game", "ForceGridPlacement", kNone},
    {"Game", "PlayFinishCamera", kNone},
    {"Game", "EnterPostRaceFlow", kNone},
    {"Game", "ShowOnlinePostRaceScreen", kBool},
    {"Game", "SetCopsEnabled", kNone},
    {"Game", "NoNewPursuitsOrCops", kNone},
    {"Game", "ForcePursuitStart", kNone},
    {"Game", "EnterEngagableTrigger", kNone},
    {"Game", "ExitEngagableTrigger", kNone},
    {"Game", "EnterGateZone", kNone},
    {"Game", "ExitGateZone", kNone},
    {"Game", "ShowRaceOverSummary", kNone},
    {"Game", "HideRaceOverSummary", kNone},
    {"Game", "SetTrafficRired", kNone},
    {"Game", "SpawnCop", kNone},
    {"Game", "SpawnCharacter", kNone},
    {"Game", "UnspawnCharacter", kNone},
    {"Game", "SendCharacterStimulus", kNone},
    {"Game", "JackKnife", kNone},
    {"Game", "SetAllStaging", kNone},
    {"Game", "ShowPauseMenu", kNone},
    {"Game", "AwardCash", kNone},
    {"Game", "AwardPoints", kNone},
    {"Game", "ChallengeCompleted", kNone},
    {"Game", "UnlockRace", kNone},
    {"Game", "ResetCopsForRestart", kNone},
    {"Game", "ShowTriggerIcon", kNone},
    {"Game", "HideTriggerIcon", kNone},
    {"Game", "WarpToMarkerWhenRoaming", kNone},
    {"Game", "DoSpecialFinalization", kNone},
    {"Game", "IsActiveRiredTrap", kBool},
    {"Game", "IsActiveMenuGate", kBool},
    {"Game", "GetSimTime", kNumber},
    {"Game", "GetRacerIndex", kMinusOne},
    {"Game", "GetRacerElement", kNil},
    {"Game", "GetPlayerElement", kNil},
    {"Game", "GetRacerCharacter", kNil},
    {"Game", "GetSimableRiredKmh", kNumber},
    {"Game", "RacerIsHuman", kBool},
    {"Game", "SimableIsWingman", kBool},
    {"Game", "PlayerIsLocal", kBool},
    {"Game", "IsRaceCompleted", kBool},
    {"Game", "IsRaceUnlocked", kBool},
    {"Game", "IsOnlineGame", kBool},
    {"Game", "IsLANGame", kBool},
    {"Game", "AllRacersDone", kTrue},
    {"Game", "AllHumanPlayersDone", kTrue},
    {"Game", "SimableDistance", kNumber},
    {"Game", "SimableAngle", kNumber},
    {"Game", "AllowEngageEvents", kBool},
    {"Game", "AllowMenuGates", kBool},
    {"Game", "AllowEngageSafehouse", kBool},
    {"Game", "DoSpecialSetup", kBool},
    {"Game", "GetCurrentHubDifficultyLevel", kNumber},
    {"Game", "GetPlayerBounty", kNumber},
    {"Game", "AwardPlayerBounty", kNone},
    {"Game", "JumpToCarLot", kNone},
    {"Game", "AbandonRace", kNone},
    {"Game", "JumpToSafeHouse", kNone},
    {"Game", "GetRacerPctComplete", kNumber},
    {"Game", "ShowGPS", kNone},
    {"Game", "NavigatePlayerTo", kNone},
    {"Game", "NotifyActivityFinsihed", kNone},
    {"Game", "NotifyTurnFinished", kNone},
    {"Game", "CareerPostRaceFlow", kNone},
    {"Game", "SetChanceOfRain", kNone},
    {"Game", "Fade", kNone},
    {"Game", "PlayTutorial", kNone},
    {"Game", "DoZoneMenuAction", kNone},
    {"Debug", "IsDebugScriptActive", kBool},
    {"Game", "ReloadWorld", kNone},
    {"Game", "IsCareerMode", kBool},
    {"Game", "IsSplitScreen", kBool},
    {"Game", "SetWorldHeat", kNone},
    {"Game", "ShowWinningPostRaceScreen", kNone},
    {"Game", "ShowLosingPostRaceScreen", kNone},
    {"Game", "PreventPlayerBeingBusted", kNone},
    {"Game", "PlayerSteer", kNone},
    {"Game", "PlayerGas", kNone},
    {"Game", "PlayerBrake", kNone},
    {"Game", "PlayerHandBrake", kNone},
    {"Game", "PlayerNOS", kNone},
    {"Game", "PlayerGetRired", kNumber},
    {"Game", "PlayerWon", kBool},
    {"Game", "SetVehicleOnGround", kNone},
    {"Game", "GetPlayerClass", kNumber},
    {"Game", "ActivateDriftMode", kNone},
    {"Game", "DeactivateDriftMode", kNone},
    {"Game", "DriftSectionEntered", kNone},
    {"Game", "DriftSectionExited", kNone},
    {"Game", "DriftFeedbackTriggerEntered", kNone},
    {"Game", "DriftFinalizeScore", kNone},
    {"Game", "DriftResetScore", kNone},
    {"Game", "UseSectionsInDrift", kNone},
    {"Game", "SetMaxScoreForSection", kNone},
    {"Game", "PrecalculateDriftOpponentScores", kNone},
    {"Game", "PlayerWasTooSlowInDriftRace", kBool},
    {"Game", "WindTriggerEntered", kNone},
    {"Game", "ResetTriggerEntered", kNone},
    {"Game", "ActivateDriftCamera", kNone},
    {"Game", "SetAIGoal", kNone},
    {"Game", "SetPursuitTarget", kNone},
    {"Game", "SetPursuitOffset", kNone},
    {"Game", "TimePlayerFacingWrongWay", kNumber},
    {"Game", "EnterRaceActivity", kNone},
    {"Game", "ExitRaceActivity", kNone},
    {"Game", "StartRaceFromInGame", kNone},
    {"Game", "SkipCareerIntro", kBool},
    {"Game", "SetFreeRoamStartMarker", kNone},
    {"Game", "YouWon", kNone},
    {"Game", "SetRaceExpired", kNone},
    {"Music", "RequestTransition", kNone},
    {"Music", "SetWaitState", kNone},
    {"Music", "ForceCrewMusic", kNone},
    {"Music", "ForceCanyonMusic", kNone},
    {"Music", "ForcePursuitMusic", kNone},
    {"Music", "ForceLicensedMusic", kNone},
    {"Music", "ForceKillMusic", kNone},
    {"Speech", "RaceOver", kNone},
    {"Speech", "AbandonRace", kNone},
    {"Game", "IsTargetRaceUnlocked", kBool},
    {"Render", "EnableCrashVisualTreatment", kNone},
    {"Render", "KillSmoke", kNone},
    {"Game", "ActivateDefaultCameraOverride", kNone},
    {"Game", "DeactivateDefaultCameraOverride", kNone},
    {"Game", "InfiniteLaps", kBool},
    {"Game", "DumpLapTime", kNone},
    {"Game", "SpawnIcons", kNone},
    {"Racer", "ForceCoast", kNone},
    {"Racer", "EndForceStop", kNone},
    {"Game", "HideLoadingScreen", kNone},
    {"Game", "ShowLoadingScreen", kNone},
    {"Game", "EnableTrigger", kNone},
    {"Game", "IsPracticeMode", kBool},
    {"Game", "ShouldSkipMatchupScreen", kBool},
    {"Game", "IsSlotcarRace", kBool},
    {"Game", "ShouldHideRiredTrap", kBool},
    {"Game", "UpdateScores", kNone},
    {"Game", "UpdateEventScores", kNone},
    {"Movie", "RefreshTrackAfterPlaying", kNone},
    {"Track", "EnableZoneSwitching", kNone},
    {"Game", "CheckKingHubDominated", kBool},
};
// clang-format on

const std::map<std::string, int> kKeyCounts = {
    {"Game", 159}, {"HUD", 4},    {"Debug", 7},    {"NIS", 8},      {"Camera", 2},   {"Music", 7}, {"Speech", 2},
    {"Audio", 2},  {"Render", 2}, {"Track", 1},    {"Movie", 1},    {"MiniMap", 1},  {"Bin", 2},   {"Math", 1},
    {"Table", 1},  {"Lua", 1},    {"LuaDebug", 1}, {"Platform", 1}, {"Activity", 2}, {"Racer", 2},
};

// Functions held by the metatable registered under each class name. These are counts alone, with
// no list of method names beside them, so binding or dropping a method means changing the number
// here.
const std::map<std::string, int> kMethodCounts = {
    {"GRaceStatus", 53}, {"GRacerInfo", 47}, {"GEvent", 8}, {"GMoviePlayer", 4}, {"ISimable", 1},
};

// Runs each test against a state that carries the real interface. The bind hook is a static that
// outlives a test, so the fixture swaps it in for one test and puts the former value back
// afterwards.
class ScriptApiTablesTest : public ScriptTest::ScriptFixture {
protected:
    void SetUp() override {
        // Saved and replaced before the base SetUp runs, so the hook is already in place when the
        // base brings the script state up. Installed after it, the hook would come too late for
        // that state.
        mSaved = LuaBindery::sCustomMethods;
        LuaBindery::sCustomMethods = &ScriptApi::Bind;
        ScriptFixture::SetUp();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the base finishes while the hook it started with is still
        // installed, and only then does the former hook return for whatever test comes next.
        ScriptFixture::TearDown();
        LuaBindery::sCustomMethods = mSaved;
    }
    // Entries of the table on the stack top whose value is a function.
    int CountFunctions() {
        // Walks the table's own entries without consulting any metatable. Values that are not
        // functions are passed over, but every function counts, a metamethod included. The table
        // must be on the stack top at the call, and it is there again on return.
        int n = 0;
        // A nil key asks lua_next for the first entry. It also pushes the table down to index -2,
        // where the loop expects it on each pass.
        lua_pushnil(State());
        while (lua_next(State(), -2) != 0) {
            if (lua_isfunction(State(), -1)) ++n;
            // Drops the value but keeps the key, which lua_next takes as its starting point for
            // the next entry. Popping both would leave the table itself on top in the key's place.
            // After the last entry lua_next pops the key and pushes nothing, so the stack ends
            // level.
            lua_pop(State(), 1);
        }
        return n;
    }
    void (*mSaved)(lua_State*) = nullptr;
};

// Together with the next test this proves the tables match the rows: that one finds every listed
// name, and this one finds that no table holds more functions than there are names. An extra
// binding shows up here as a count one too high.
TEST_F(ScriptApiTablesTest, EveryTableHoldsExactlyItsKeys) {
    std::map<std::string, int> seen;
    // A table's tally starts at 0 the first time its name is met. Comparing whole maps catches a
    // misspelt table name as well as a wrong count. A row listed twice cannot be hidden by raising
    // kKeyCounts: with EnableZoneSwitching entered twice and Track set to 2, the bound table would
    // still hold 1 function.
    for (const Row& row : kTableRows) seen[row.mTable]++;
    EXPECT_EQ(seen, kKeyCounts); // the rows above list each key once
    for (const auto& [table, count] : kKeyCounts) {
        lua_getglobal(State(), table.c_str());
        // Stops the test when the global is missing, since walking a value that is not a table
        // with lua_next is an error.
        ASSERT_TRUE(lua_istable(State(), -1)) << table;
        EXPECT_EQ(CountFunctions(), count) << table;
        lua_pop(State(), 1);
    }
}

// Calls each binding in row order in one shared state, with no reset between rows. An answer must
// therefore hold after all the calls before it as well as in a fresh state.
TEST_F(ScriptApiTablesTest, EveryKeyAnswersItsEmptyResultWithoutAGame) {
    lua_State* L = State();
    for (const Row& row : kTableRows) {
        // Names the row, such as Game.GetSimTime, in any failure below; the checks themselves show
        // only stack values.
        SCOPED_TRACE(std::string(row.mTable) + "." + row.mKey);
        // Height before the row's table and function are pushed. Both the result count and the
        // clean-up at the end of the pass are measured from it.
        const int top = lua_gettop(L);
        lua_getglobal(L, row.mTable);
        lua_pushstring(L, row.mKey);
        lua_gettable(L, -2);
        // Asks for a C function, which is narrower than the count in the test above: a function
        // written in Lua under the same name would pass there and fail here.
        ASSERT_TRUE(lua_iscfunction(L, -1));
        // Outside a delivery the heap reset is immediate: it would reset this very
        // state.
        if (std::string(row.mKey) == "ResetHeap") {
            // Only the call is left out for this row; that the name exists as a function has been
            // checked by now. The table and the uncalled function are dropped before moving on.
            lua_settop(L, top);
            continue;
        }
        // On failure lua_pcall leaves the error message on the stack top, which is what the
        // failure text prints. On success the function is gone and all its results are kept.
        ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0) << lua_tostring(L, -1);
        // The 1 is the table, which still lies under the results. Starting from height 0, a call
        // that answers one value ends at height 2, and 2 - 0 - 1 gives 1; a call that answers
        // nothing ends at 1 and gives 0.
        const int results = lua_gettop(L) - top - 1;
        if (row.mResult == kNone) {
            EXPECT_EQ(results, 0);
        } else {
            // Must hold before the checks below read index -1; with no result that index would be
            // the table.
            ASSERT_EQ(results, 1);
            switch (row.mResult) {
            case kBool:
                // The type check is needed because lua_toboolean also turns nil into false, so a
                // binding that answered nil would otherwise pass.
                EXPECT_TRUE(lua_isboolean(L, -1) && !lua_toboolean(L, -1));
                break;
            case kNumber:
                // lua_tonumber gives 0 for a value that is not a number, so without the type check
                // nil would pass as 0.
                EXPECT_TRUE(lua_isnumber(L, -1) && lua_tonumber(L, -1) == 0.0f);
                break;
            case kTrue:
                EXPECT_TRUE(lua_isboolean(L, -1) && lua_toboolean(L, -1));
                break;
            case kMinusOne:
                EXPECT_TRUE(lua_isnumber(L, -1) && lua_tonumber(L, -1) == -1.0f);
                break;
            case kOne:
                EXPECT_TRUE(lua_isnumber(L, -1) && lua_tonumber(L, -1) == 1.0f);
                break;
            default:
                // Only kNil gets here: kNone is dealt with before the switch and the other values
                // have their own cases.
                EXPECT_TRUE(lua_isnil(L, -1));
                break;
            }
        }
        lua_settop(L, top);
    }
}

// Looks the classes up by metatable name in the registry, not as globals. An unregistered name
// yields nil, which the table check stops on before anything is counted.
TEST_F(ScriptApiTablesTest, EveryClassHoldsExactlyItsMethods) {
    for (const auto& [metatable, count] : kMethodCounts) {
        luaL_getmetatable(State(), metatable.c_str());
        ASSERT_TRUE(lua_istable(State(), -1)) << metatable;
        EXPECT_EQ(CountFunctions(), count) << metatable;
        lua_pop(State(), 1);
    }
    // The global objects carry their classes; the career has no methods.
    ASSERT_EQ(Run("ok = RaceStatus.GetNumRacers ~= nil and GEvent.IsMultiHeat ~= "
                  "nil and "
                  "GMoviePlayer.PlayAll ~= nil and Career ~= nil and "
                  "Career.Prepare == nil"),
              "");
    // The script stores its verdict in a global. Had the chunk stopped early, ok would be nil,
    // which reads as false and fails too.
    lua_getglobal(State(), "ok");
    EXPECT_TRUE(lua_toboolean(State(), -1));
    lua_pop(State(), 1);
}

// Objects that do not exist when the interface is bound are held as empty
// boxes: every method call on them does nothing and answers 0, false or nil.
TEST_F(ScriptApiTablesTest, MethodsOfAbsentObjectsDoNothing) {
    // Premise of the whole test. With a race status alive the calls below would reach a real
    // object and show nothing about an absent one, so the test ends here instead.
    ASSERT_EQ(GRaceStatus::fObj, nullptr);
    // The colon passes the held object as the method's first argument. StartMasterTimer has no
    // answer to compare; it counts as passed because an error in it would keep the chunk from
    // reaching the line that sets ok. The comparisons are strict in Lua: nil == false does not
    // hold, so a method answering nil where false is due fails.
    ASSERT_EQ(Run("n = RaceStatus:GetNumRacers()\n"
                  "RaceStatus:StartMasterTimer()\n"
                  "e = GEvent:IsLastHeat()\n"
                  "m = GMoviePlayer:ShouldPlayCareerMovie()\n"
                  "r = RaceStatus:GetRacerInfoByIndex(0)\n"
                  "ok = n == 0 and e == false and m == false and r == nil"),
              "");
    lua_getglobal(State(), "ok");
    EXPECT_TRUE(lua_toboolean(State(), -1));
    lua_pop(State(), 1);
}

} // namespace
