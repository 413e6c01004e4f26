// The sample disc's gameplay pack: the resident vault with the class, the
// templates and the parents the race database derives from, and one vault of
// each slot class for the sample track.
#include "tools/gameplay/gameplay_writer.h"
#include "tools/gameplay/reward_writer.h"
#include "tools/codec/lz_writer.h"
#include "tools/luac50/luac50.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <utility>

namespace kltools {

namespace {

GameplayCollectionSpec Parent(const char* name) {
    GameplayCollectionSpec c;
    c.mName = name;
    c.mIsTemplate = true;
    return c;
}

GameplayCollectionSpec Child(const char* name, uint32_t parent, Gameplay::TemplateBinding binding) {
    GameplayCollectionSpec c;
    c.mName = name;
    c.mParent = parent;
    c.mBinding = binding;
    return c;
}

// A trigger or marker of the sample circuit (tools/track/dev_circuit.txt) at a
// simulation-space point (x right, z forward, y up), stored in render axes;
// facing the way the road runs there.
GameplayCollectionSpec OnCircuit(const char* name, uint32_t parent, Gameplay::TemplateBinding binding, float x, float y,
                                 float z, float rotation) {
    GameplayCollectionSpec c = Child(name, parent, binding);
    c.mPosition[0] = z;
    c.mPosition[1] = -x;
    c.mPosition[2] = y;
    c.mRotation = rotation;
    return c;
}

} // namespace

std::string SampleWorldHandlerSource() {
    char function[16];
    std::snprintf(function, sizeof function, "h_%08X", stringhash32("freeroam_entering"));
    return std::string("function ") + function +
           "(activity, message, vars) vars.deliveries = (vars.deliveries or 0) + 1; "
           "Debug.Print(\"world script: entering gameplay (\" .. vars.deliveries .. \")\") end";
}

std::vector<SampleWorldHandler> SampleWorldHandlers() {
    const auto function = [](const char* handler) {
        char name[16];
        std::snprintf(name, sizeof name, "h_%08X", stringhash32(handler));
        return std::string("function ") + name + "(activity, message, vars) ";
    };
    // Only the player's car on the activity's own start line counts.
    const std::string mine = "if message.Sender == activity.StartLine and Game.PlayerIsLocal(message.Element) then ";
    return {
        {"freeroam_startline_enter", "MTriggerEnter",
         function("freeroam_startline_enter") + mine +
             "vars.crossings = (vars.crossings or 0) + 1; vars.inside = 0; "
             "Debug.Print(\"world script: the player's car entered the start line (\" .. vars.crossings .. \")\") end end"},
        {"freeroam_startline_inside", "MTriggerInside",
         function("freeroam_startline_inside") + mine + "vars.inside = (vars.inside or 0) + 1 end end"},
        {"freeroam_startline_exit", "MTriggerExit",
         function("freeroam_startline_exit") + mine +
             "Debug.Print(\"world script: the player's car left the start line after \" .. (vars.inside or 0) .. "
             "\" inside reports\") end end"},
        // The roaming world has no race start to give the music its racing
        // state; the match-up screen's channel, which only scripts reach,
        // gives it: the in-game music plays while the player roams.
        {"freeroam_roaming", "MNotifyRoamStarted",
         function("freeroam_roaming") + "Debug.Print(\"world script: the race status roams\"); "
                                        "MControlWayscore(\"MatchupScreen\", false, 0, 0, 0) end"},
    };
}

namespace {
// The grip race's script, one state after another: "initial" prints the
// race's event id (a run shows that the race and not the world was started)
// and plays the race's intro cinematic, waiting for its end; "countdown"
// starts the race and counts 3, 2, 1 on a gameplay timer and says go;
// "racing" starts the master timer, counts every racer's laps at the race's line and
// finishes each after its laps, the player's finish (or its car put out of
// the race) ending the race; "finished" enters the post-race flow, and
// "postrace" is where the race rests, its event told ready.
struct RaceHandler {
    const char* mName;
    const char* mState;
    const char* mMessage;
    const char* mBody;
};

// The race starts as the countdown begins, before the start signal: the
// field is on the grid and the intro has shown it, and the race's and hub's
// scenery goes up, its props put back, still behind the loading screen. The
// start lights' sequence, a prop's, starts over with it, dark, and steps to
// the go from the count's "2"; the master timer waits for the go.
constexpr const char* kRaceStart = "Game.StartRace(activity); ";

// The results page holds the world, the cars' sounds at their last speed:
// the post-race screen's sound state, switched on as the results are asked
// for, quiets the player car's running noises (the mix map's game-state
// channel). The next count lifts it, so a later heat is heard again.
constexpr const char* kResultsQuietLifted = "Audio.SetFlag(\"eFE_PostRaceScreen\", false); ";

// The drift's computer drivers race it: the game would have them stop short
// of the line (a drift's own style), its points made up for them. They drive
// the racer's goal instead, round its laps with the player, and have their
// made-up points at their own finish, computer drivers scoring no slides.
constexpr const char* kDriftFieldRaces =
    "for i = 0, RaceStatus:GetNumRacers() - 1 do local r = RaceStatus:GetRacerInfoByIndex(i); "
    "if r and not Game.PlayerIsLocal(r:GetSimable()) then Game.SetAIGoal(r:GetSimable(), \"AIGoalRacer\") end end; ";

// Every racer's laps are timed; the player's are told.
constexpr const char* kLapLine =
    "if Game.PlayerIsLocal(message.Racer) then "
    "Debug.Print(\"race script: lap \" .. message.Lap .. \" in \" .. message.LapTime .. \" s\"); "
    "HUD.ShowMessage(\"LAP \" .. message.Lap) end";

// Once, whichever of the intro's messages comes first.
constexpr const char* kIntroOver =
    "if not vars.intro_over then vars.intro_over = true; Game.KillTimer(\"race_intro_wait\"); "
    "Debug.Print(\"race script: intro over\"); ChangeState(\"countdown\") end";

// The game ends a racer's race by itself (a wrecked car once it rests, a
// knock-out, a blown engine) and leaves the script to finish it. A local
// player out of the race ends the race as a finish would, every racer still
// driving given a made-up result. A finish told again through the message
// adapter finds the racer finished and does nothing.
constexpr const char* kOutOfTheRace =
    "local r = RaceStatus:GetRacerInfo(message.Racer); "
    "if r and not r:IsFinishedRacing() and message.Reason ~= 0 and Game.PlayerIsLocal(message.Racer) then "
    "Debug.Print(\"race script: out of the race in \" .. r:GetRaceTime() .. \" s\"); "
    "r:FinishRace(message.Reason); "
    "for i = 0, RaceStatus:GetNumRacers() - 1 do local o = RaceStatus:GetRacerInfoByIndex(i); "
    "if o and not o:IsFinishedRacing() then o:ExtrapolateFinish() end end; "
    "Game.NotifyRaceFinished(message.Racer); ChangeState(\"finished\") end";

// The disciplines' countdown: 3, 2, 1 on a gameplay timer and go, the
// player's racer ready at "2" (the start lights step through their three
// lights to the go; no racer may start sooner for it: an AI ready to start
// waits 3 s, past the go). The HUD is made with the race's first frame, after
// this state is entered: its "3" waits for a short timer of its own.
// The loading screen the race was prepared behind goes as the count begins.
constexpr const char* kTimedCountdownEnter =
    "Game.HideLoadingScreen(0); "
    "vars.count = 3; Debug.Print(\"race script: 3\"); Game.SetTimer(\"race_countdown_3\", 0.05); "
    "Game.SetTimer(\"race_countdown\", 1.0)";
constexpr const char* kTimedCountdownTick =
    "if message.Name == \"race_countdown_3\" then Game.KillTimer(\"race_countdown_3\"); HUD.ShowMessage(\"3\") end; "
    "if message.Name == \"race_countdown\" then vars.count = vars.count - 1; "
    "if vars.count == 2 then for i = 0, RaceStatus:GetNumRacers() - 1 do local r = RaceStatus:GetRacerInfoByIndex(i); "
    "if r and Game.PlayerIsLocal(r:GetSimable()) then MNotifyRacerReady(\"Gameplay\", r:GetSimable()) end end end; "
    "if vars.count > 0 then Debug.Print(\"race script: \" .. vars.count); HUD.ShowMessage(\"\" .. vars.count) else "
    "Game.KillTimer(\"race_countdown\"); Debug.Print(\"race script: go\"); HUD.ShowMessage(\"LANGUAGE_GO\"); "
    "ChangeState(\"racing\") end end";

const RaceHandler kRaceHandlers[] = {
    {"race_sample_entering", "race_sample_initial", "MEnteringGameplay",
     "Debug.Print(\"race script: event 1_1_1 enters initial\"); "
     "Debug.Print(\"race script: hub difficulty \" .. Game.GetCurrentHubDifficultyLevel()); "
     // The field is built and put on the start grid before the intro shows it.
     "RaceStatus:Prepare(); RaceStatus:PlaceGrid(activity.GridMarker); "
     "Game.SetTimer(\"race_intro_wait\", 20.0); NIS.Play(activity, \"(Automatic)\", \"Intro\", 0, \"\", \"\")"},
    // The intro's end hands over to the countdown (the flag girl's start), a
    // cinematic that cannot play says it is complete, and a cinematic that
    // never answers is waited for no longer than the timer.
    {"race_sample_intro_over", "race_sample_initial", "MNISFlagGirlStart", kIntroOver},
    {"race_sample_intro_complete", "race_sample_initial", "MNISComplete", kIntroOver},
    {"race_sample_intro_wait", "race_sample_initial", "MNotifyTimer",
     "if message.Name == \"race_intro_wait\" and not vars.intro_over then vars.intro_over = true; "
     "Game.KillTimer(\"race_intro_wait\"); Debug.Print(\"race script: no intro\"); ChangeState(\"countdown\") end"},
    // The HUD counts the race in: the player's racer starts its countdown
    // (the race-start shot ends for it), and the HUD's MCountdownDone is the
    // go. A field without a local player (a hub's event of computer drivers)
    // goes after 3 s on a timer, and a countdown that never ends after 10 s.
    // About where the HUD shows "2" the player's racer is ready: the start
    // lights step through their three lights to the go. No racer may start
    // sooner for it (an AI ready to start waits 3 s, past the go).
    {"race_sample_countdown_enter", "race_sample_countdown", "MStateEnter",
     // The countdown's event starts it on the local HUDs and takes down the
     // loading screen the race was prepared behind; a field without a local
     // player takes the screen down alone.
     "Debug.Print(\"race script: countdown\"); Game.SetTimer(\"race_ready\", 1.0); local counted = false; "
     "for i = 0, RaceStatus:GetNumRacers() - 1 do local r = RaceStatus:GetRacerInfoByIndex(i); "
     "if r and Game.PlayerIsLocal(r:GetSimable()) then counted = true end end; "
     "if counted then EShowRaceCountdown(0) else Game.HideLoadingScreen(0) end; "
     "Game.SetTimer(\"race_countdown\", counted and 10.0 or 3.0)"},
    {"race_sample_countdown_tick", "race_sample_countdown", "MNotifyTimer",
     "if message.Name == \"race_ready\" then Game.KillTimer(\"race_ready\"); "
     "for i = 0, RaceStatus:GetNumRacers() - 1 do local r = RaceStatus:GetRacerInfoByIndex(i); "
     "if r and Game.PlayerIsLocal(r:GetSimable()) then MNotifyRacerReady(\"Gameplay\", r:GetSimable()) end end; "
     // The cars are ready: the count down to the start begins.
     "MNotifyRaceStarted(\"Gameplay\") end; "
     "if message.Name == \"race_countdown\" then "
     "Game.KillTimer(\"race_ready\"); Game.KillTimer(\"race_countdown\"); Debug.Print(\"race script: go\"); "
     "for i = 0, RaceStatus:GetNumRacers() - 1 do local r = RaceStatus:GetRacerInfoByIndex(i); "
     "if r then r:Launch() end end; ChangeState(\"racing\") end"},
    {"race_sample_countdown_done", "race_sample_countdown", "MCountdownDone",
     "Game.KillTimer(\"race_ready\"); Game.KillTimer(\"race_countdown\"); Debug.Print(\"race script: go\"); "
     "for i = 0, RaceStatus:GetNumRacers() - 1 do local r = RaceStatus:GetRacerInfoByIndex(i); "
     "if r then r:Launch() end end; ChangeState(\"racing\")"},
    {"race_sample_racing_enter", "race_sample_racing", "MStateEnter",
     "RaceStatus:StartMasterTimer(); Music.RequestTransition(); "
     "for i = 0, RaceStatus:GetNumRacers() - 1 do local r = RaceStatus:GetRacerInfoByIndex(i); "
     // Every racer races from the go (state 8); the AI at the wheel of a
     // racer starts when told so.
     "if r then r:StartRace(); r:SetState(8); r:SetNextGoal(activity.Goals[1]); "
     "MNotifyRacerStarted(\"Gameplay\", r:GetSimable()) end end; "
     "Debug.Print(\"race script: racing, \" .. (activity.NumLaps or 1) .. \" lap(s)\")"},
    {"race_sample_racing_line", "race_sample_racing", "MTriggerEnter",
     // A racer at one of its goals has reached that checkpoint (the last goal
     // is the line) and drives on to the next, the line's next being the first.
     "local r = RaceStatus:GetRacerInfo(message.Element); local s = message.Element; "
     "if r and not r:IsFinishedRacing() then local i = r:GetIndex(); local goals = activity.Goals; local n = 0; "
     "while goals[n + 1] do n = n + 1 end; "
     "for k = 1, n do if message.Sender == goals[k] then "
     "if k < n then r:CheckpointReached(k) end; if k == n - 1 then vars[\"c\" .. i] = true end; "
     "r:SetNextGoal(goals[k < n and k + 1 or 1]) end end; "
     // Every racer's laps count, so that its race completion, and the result
     // made up for it when the player's race ends first, see them. An entry
     // of the line ends a lap only after the lap's last checkpoint: leaving
     // the grid ends none, nor does a car jostled back over the line.
     "if message.Sender == activity.StartLine and vars[\"c\" .. i] then vars[\"c\" .. i] = false; "
     "local laps = (vars[\"l\" .. i] or 0) + 1; vars[\"l\" .. i] = laps; Game.NotifyLapFinished(s, laps); "
     "if laps >= (activity.NumLaps or 1) then r:FinishRace(6); "
     "if Game.PlayerIsLocal(s) then Debug.Print(\"race script: finished in \" .. r:GetRaceTime() .. \" s\"); "
     // Every racer still driving gets a made-up result.
     "for j = 0, RaceStatus:GetNumRacers() - 1 do local o = RaceStatus:GetRacerInfoByIndex(j); "
     "if o and not o:IsFinishedRacing() then o:ExtrapolateFinish() end end; "
     "Game.NotifyRaceFinished(s); ChangeState(\"finished\") "
     "else Debug.Print(\"race script: racer \" .. (i + 1) .. \" finished\") end end end end"},
    {"race_sample_racing_lap", "race_sample_racing", "MNotifyLapFinished", kLapLine},
    // The last lap's message comes after the change to "finished".
    {"race_sample_finished_lap", "race_sample_finished", "MNotifyLapFinished", kLapLine},
    {"race_sample_finished_enter", "race_sample_finished", "MStateEnter",
     // Every racer's result, made up or driven, is kept for the event's
     // heat, from which the event ranks the field; the player's result goes
     // into the race's record (career races only), and a career race into
     // the career's statistics. The HUD tells the player the verdict and
     // the time, read for 3 s before the post-race flow takes the screen.
     "RaceStatus:StoreStatistics(); Game.UpdateScores(); RaceStatus:UpdatePostRaceStats(); "
     "Audio.SetFlag(\"eNIS_EndofRace\", true); Game.ShowRaceOverSummary(); Game.SetTimer(\"race_over\", 3.0)"},
    {"race_sample_finished_over", "race_sample_finished", "MNotifyTimer",
     "if message.Name == \"race_over\" then Game.KillTimer(\"race_over\"); "
     "Audio.SetFlag(\"eFE_PostRaceScreen\", true); Game.EnterPostRaceFlow(); ChangeState(\"postrace\") end"},
    // The race is over: the message adapter decides whether the event's next
    // heat loads or the event ends.
    // A heat before an event's last is merged into the event's totals here,
    // while it is still the event's current heat; the last is merged by the
    // hub that ran the event.
    {"race_sample_postrace_enter", "race_sample_postrace", "MStateEnter",
     "Debug.Print(\"race script: post-race\"); "
     "if GEvent and GEvent:IsMultiHeat() and not GEvent:IsLastHeat() then GEvent:Tally(); "
     "Debug.Print(\"race script: the heat is tallied\") end; "
     "MNotifyEventReady(\"Gameplay\", false)"},
    {"race_sample_racing_out", "race_sample_racing", "MNotifyRacerFinished", kOutOfTheRace},
    // Started by its hub during gameplay (the hub's script starts the event):
    // the event takes the racers the hub entered in it (the player's among
    // them) and is ready for its first heat, which the message adapter
    // makes current (this race is that heat: the results stored at its
    // finish are the heat's), then the race begins as it does when gameplay
    // is entered with it, the player's car, staged while it stood in the
    // hub, released.
    {"race_sample_hub_start", "race_sample_initial", "MHubEventStarted",
     "Debug.Print(\"race script: event 1_1_1 started by its hub\"); "
     "GEvent:Prepare(); MNotifyEventReady(\"Gameplay\", false); RaceStatus:Prepare(); RaceStatus:PlaceGrid(activity.GridMarker); Game.SetAllStaging(false); "
     "Game.SetTimer(\"race_intro_wait\", 20.0); NIS.Play(activity, \"(Automatic)\", \"Intro\", 0, \"\", \"\")"},
    // A later heat of the hub's event of heats: the hub has started the race
    // again and names the heat. The field is the event's, kept from its
    // first heat, and goes back on the grid; the event's heat is the
    // adapter's already (the first heat's word comes while the hub's start
    // above is being handled, and is not this).
    {"race_sample_heat_start", "race_sample_initial", "MNotifyLoadHeat",
     "if message.HeatIndex > 0 then Debug.Print(\"race script: event 1_1_1 heat \" .. (message.HeatIndex + 1) .. \" starts\"); "
     "RaceStatus:Prepare(); RaceStatus:PlaceGrid(activity.GridMarker); Game.SetAllStaging(false); "
     "Game.SetTimer(\"race_intro_wait\", 20.0); NIS.Play(activity, \"(Automatic)\", \"Intro\", 0, \"\", \"\") end"},
};

// The grip race's handler of that name: the other disciplines share its
// bodies. A name missing from the table is a fault of this writer.
const char* GripHandlerBody(const char* name) {
    for (const RaceHandler& h : kRaceHandlers)
        if (std::strcmp(h.mName, name) == 0) return h.mBody;
    std::fprintf(stderr, "sample pack: no grip race handler %s\n", name);
    std::abort();
}

std::string EventIdOf(const GameplayCollectionSpec& race) {
    for (const auto& [name, text] : race.mTexts)
        if (name == "EventID") return text;
    return "";
}

// The grip race's script bound to `race`. A copy of the grip race gets the
// handlers again under its own names (prefix, not empty) and no states of its
// own (states belong to every race); preMovie, when not null, is the movie
// its intro plays first.
void AddSampleRaceScript(GameplayVaultSpec& bin, GameplayCollectionSpec& race, const char* prefix = "",
                         const char* preMovie = nullptr) {
    using Gameplay::TemplateBinding;
    // A lap ends at each entry of the start-finish line after the first.
    race.mReferences.push_back({"StartLine", {stringhash32("region_l6r_finish")}, false});
    // The grid runs back along the road from the start marker, two lanes of
    // cars 3 m either side of its centre: the fixed grid's 6 m would put the
    // right-hand cars' bodies past the edge of the 14 m road.
    race.mReferences.push_back({"GridMarker", {stringhash32("region_l6r_start")}, false});
    // Where a racer drives next, in the order of the lap.
    race.mReferences.push_back({"Goals",
                                {stringhash32("region_l6r_cp1"), stringhash32("region_l6r_cp2"),
                                 stringhash32("region_l6r_cp3"), stringhash32("region_l6r_cp4"),
                                 stringhash32("region_l6r_finish")},
                                true});
    for (const char* state : {"initial", "countdown", "racing", "finished", "postrace"}) {
        if (*prefix) break;
        GameplayCollectionSpec c = Child((std::string("race_sample_") + state).c_str(), Gameplay::kStateTemplateKey,
                                         TemplateBinding::State);
        c.mShortName = state;
        // States of races only: other activities (the hub's) have "initial" states of their own.
        c.mInts = {{"0xA0697302", int32_t(stringhash32("race"))}};
        bin.mCollections.push_back(c);
    }
    for (const RaceHandler& h : kRaceHandlers) {
        const std::string name = std::string(prefix) + h.mName;
        std::string body = h.mBody;
        if (std::strcmp(h.mName, "race_sample_countdown_enter") == 0) body = std::string(kResultsQuietLifted) + kRaceStart + body;
        // The intro's pre-movie is NIS.Play's fifth argument.
        if (preMovie) {
            const std::string none = "\"Intro\", 0, \"\"", named = "\"Intro\", 0, \"" + std::string(preMovie) + "\"";
            for (size_t at = body.find(none); at != std::string::npos; at = body.find(none, at + named.size()))
                body.replace(at, none.size(), named);
        }
        // Its trace names the copy's event.
        if (*prefix)
            for (size_t at = body.find("event 1_1_1 "); at != std::string::npos; at = body.find("event 1_1_1 ", at))
                body.replace(at, 12, "event " + EventIdOf(race) + " ");
        GameplayCollectionSpec handler = Child(name.c_str(), Gameplay::kHandlerTemplateKey, TemplateBinding::Handler);
        handler.mInts = {{"0x918C796E", int32_t(stringhash32(h.mState))},
                         {"0x857FE432", int32_t(race.Key())},
                         {"0x9E8910EF", int32_t(stringhash32(h.mMessage))}};
        char function[16];
        std::snprintf(function, sizeof function, "h_%08X", stringhash32(name.c_str()));
        const std::string source = std::string("function ") + function + "(activity, message, vars) " + body + " end";
        std::vector<uint8_t> code;
        std::string error;
        if (!Luac50Compile(source, "=" + race.mName, code, error)) {
            std::fprintf(stderr, "sample pack: %s: %s\n", name.c_str(), error.c_str());
            code.clear();
        }
        handler.mBlobs = {{"bytecode", LZCompressBytes(code)}};
        bin.mCollections.push_back(handler);
    }
}
// The other disciplines of the sample disc. Each race has handlers of its own
// over the grip race's five states (states belong to every race; handlers to
// the race they were written for), so the flow from the intro to the
// post-race state is the grip race's and only the racing differs.
enum class Discipline { Circuit, Sectors, SpeedTraps, Drift, Run };

struct SampleRace {
    const char* mName;    // the race's collection; its handlers are named after it
    const char* mEventId; // what a run names it by (--set SkipFERaceID=...)
    int mVariant;         // picks the race type, hence the ranking rule
    Discipline mDiscipline;
    bool mDDay = false;   // a race-day race: its finish shows the race-day results
    bool mStaged = false; // a drag race: its cars stage before the count
    uint32_t mKey = 0;    // the collection's key when not its name's hash
    bool mCheckpointsShown = false; // a marker stands over the player's next checkpoint
    bool mInSampleHub = false;      // one of the sample hub's events: its hub may start it
    int mHeats = 0;                 // 0: one race; 2 or more: the race is run that many times
    int mHandicap = 0;              // "HandicapMode": 1 and 3 move the race type one and two past its variant's first
    // Raced only in the race days the player makes: left out of quick race and of every career hub.
    bool mRaceDayOnly = false;
    // Laid out on the circuit whose first bend has a shortcut (track kSampleSideRouteTrack).
    bool mBendShortcut = false;
};

uint32_t SampleRaceKey(const SampleRace& r) { return r.mKey ? r.mKey : stringhash32(r.mName); }

const SampleRace kSampleRaces[] = {
    {"race_sample_sectors", "1_2_1", 4, Discipline::Sectors},
    // Against the clock the player is shown the way: a marker over the next checkpoint.
    // It runs on the track whose first bend has a shortcut across its inside,
    // the bend its side route: the one race that lays a side route.
    {.mName = "race_sample_timeattack", .mEventId = "1_3_1", .mVariant = 5, .mDiscipline = Discipline::Circuit,
     .mCheckpointsShown = true, .mBendShortcut = true},
    // The speed race and the drift are raced from the second tier's race day.
    {.mName = "race_sample_speed", .mEventId = "1_4_1", .mVariant = 1, .mDiscipline = Discipline::Circuit,
     .mInSampleHub = true},
    {"race_sample_topspeed", "1_5_1", 2, Discipline::SpeedTraps},
    // The drift runs two heats of its own against one field, its points
    // the better heat's (a drift's higher score wins).
    {.mName = "race_sample_drift", .mEventId = "1_6_1", .mVariant = 8, .mDiscipline = Discipline::Drift,
     .mInSampleHub = true, .mHeats = 2},
    {"race_sample_drag", "1_7_1", 6, Discipline::Run, false, true, 0, false, true},
    {"race_sample_wheelie", "1_8_1", 7, Discipline::Run, false, false, 0, false, true},
    // The grip race as the career's first race day: its finish asks for the
    // winning post-race screen, which after a race-day race is the race-day
    // rewards page and then the front end. It holds the key a new career
    // opens with, so the main menu's new career leads into it.
    {"race_sample_dday", "1_9_1", 3, Discipline::Circuit, true, false, 0x8B1671F4u},
    // The race-day editor's own: a drift race of two heats and a grip circuit
    // of type 8, which the editor offers in play mode 0 only, so a race day
    // can hold an event of each count kind and the play-mode filter has a
    // type to drop.
    {.mName = "race_sample_drift_heats", .mEventId = "1_11_1", .mVariant = 8, .mDiscipline = Discipline::Drift,
     .mHeats = 2, .mRaceDayOnly = true},
    {.mName = "race_sample_handicap", .mEventId = "1_12_1", .mVariant = 3, .mDiscipline = Discipline::Circuit,
     .mHandicap = 3, .mRaceDayOnly = true},
};

// The race-day race's finish: its scores, then the winning screen. The
// finish also ends the new career's opening flow, so the main menu offers the
// career to continue into its map instead of starting it over. It shows its
// screen itself, won or lost, where the other races go through the post-race
// flow; the flow's word that the race is over is still sent, as the
// announcer's post-race lines and the music wait for it.
constexpr const char* kDDayFinishedEnter =
    "RaceStatus:StoreStatistics(); Game.UpdateScores(); EDDayFlowDone(); Audio.SetFlag(\"eNIS_EndofRace\", true); "
    "MEnterPostRaceFlow(\"Gameplay\"); "
    "Debug.Print(\"race script: race-day results\"); Audio.SetFlag(\"eFE_PostRaceScreen\", true); "
    "Game.ShowWinningPostRaceScreen(); ChangeState(\"postrace\")";

// A drag race's cars stage before the count, held on their marks from the
// first wait to the go: a short wait under the staging camera with the input
// locked and the HUD hidden (the caption before staging), then the staging
// itself, every racer revving in its lane for the "staging" timer with the
// HUD's staging meter up, then a second wait (the caption with the launch's
// rating) and the count to the go, the staging camera off.
constexpr const char* kStagedCountdownEnter =
    "Debug.Print(\"race script: staging\"); Game.SetAllStaging(true); "
    "for i = 0, RaceStatus:GetNumRacers() - 1 do local r = RaceStatus:GetRacerInfoByIndex(i); "
    "if r then r:EnterStaging(); "
    "if Game.PlayerIsLocal(r:GetSimable()) then MNotifyStagingEntered(\"Gameplay\", r:GetSimable(), 1.0) end end end; "
    "EEnterStagingWait(0); Game.SetTimer(\"staging_wait\", 0.5)";
std::string StagedCountdownTick() {
    return std::string("if message.Name == \"staging_wait\" then Game.KillTimer(\"staging_wait\"); EExitStagingWait(0); "
                       "Game.SetTimer(\"staging\", 3.0); Debug.Print(\"race script: the cars stage\") end; "
                       "if message.Name == \"staging\" then Game.KillTimer(\"staging\"); MNotifyExitStaging(\"Gameplay\"); "
                       "for i = 0, RaceStatus:GetNumRacers() - 1 do local r = RaceStatus:GetRacerInfoByIndex(i); "
                       "if r then r:ExitStaging() end end; "
                       "EEnterStagingWait(1); Game.SetTimer(\"staging_over\", 0.5); Debug.Print(\"race script: staged\") end; "
                       "if message.Name == \"staging_over\" then Game.KillTimer(\"staging_over\"); EExitStagingWait(1); ") +
           kTimedCountdownEnter + " end; " +
           // The cars stay staged on their marks until the go releases them.
           "if message.Name == \"race_countdown\" and vars.count == 1 then Game.SetAllStaging(false) end; " +
           kTimedCountdownTick;
}

// What the racing state does at a racer's goal k (of n, the last one the
// line), in the discipline's terms; s is the racer's simable, i its index.
std::string AtGoal(Discipline d) {
    switch (d) {
    case Discipline::Sectors:
        // Sector k ends at checkpoint k. The first racer through it in a lap
        // takes the most points: the stake shrinks with each racer before.
        return "if k < n then local lap = (vars[\"l\" .. i] or 0) + 1; local key = \"s\" .. lap .. \"_\" .. k; "
               "local place = (vars[key] or 0) + 1; vars[key] = place; "
               "local pts = Game.CalculateSectorPoints(s, 2.5, 7 - place); "
               "vars[\"p\" .. i] = (vars[\"p\" .. i] or 0) + pts; r:SetSectorPoints(vars[\"p\" .. i]); r:SetForBestSector(pts); "
               // The sector belongs to whoever scored the most in it so far.
               "if pts > (vars[\"b\" .. k] or 0) then vars[\"b\" .. k] = pts; RaceStatus:SetSectorOwner(k, i + 1); "
               "RaceStatus:SetSectorBestPoints(k, pts) end; "
               "Game.NotifySectorCompleted(s, k); "
               "if Game.PlayerIsLocal(s) then Debug.Print(\"race script: sector \" .. k .. \", place \" .. place .. \", \" "
               ".. pts .. \" point(s)\") end end; ";
    case Discipline::SpeedTraps:
        // A top-speed race scores the speeds at its checkpoints as well as at its traps.
        return "if k < n then Game.StoreCheckpointRired(message.Sender, s) end; ";
    case Discipline::Drift:
        // Section k runs from goal k to goal k + 1; the line closes the last.
        return "if k > 1 then Game.DriftSectionExited(s, k - 1) end; "
               "if k < n then Game.DriftSectionEntered(s, k, 1.0) else Game.DriftSectionExited(s, n - 1) end; ";
    default: return "";
    }
}

void AddSampleDisciplineRace(GameplayVaultSpec& bin, GameplayCollectionSpec& race, const SampleRace& desc) {
    using Gameplay::TemplateBinding;
    const bool run = desc.mDiscipline == Discipline::Run;
    race.mReferences.push_back({"StartLine", {stringhash32("region_l6r_finish")}, false});
    race.mReferences.push_back({"GridMarker", {stringhash32("region_l6r_start")}, false});
    if (run) {
        // One run: from the race's start 201 m up the straight.
        race.mReferences.push_back({"FinishLine", {stringhash32("region_l6r_strip_end")}, false});
        race.mReferences.push_back({"Goals", {stringhash32("region_l6r_strip_end")}, true});
    } else {
        race.mReferences.push_back({"Goals",
                                    {stringhash32("region_l6r_cp1"), stringhash32("region_l6r_cp2"),
                                     stringhash32("region_l6r_cp3"), stringhash32("region_l6r_cp4"),
                                     stringhash32("region_l6r_finish")},
                                    true});
    }
    if (desc.mDiscipline == Discipline::Sectors)
        race.mReferences.push_back({"SectorTriggers",
                                    {stringhash32("region_l6r_cp1"), stringhash32("region_l6r_cp2"),
                                     stringhash32("region_l6r_cp3"), stringhash32("region_l6r_cp4")},
                                    true});
    if (desc.mDiscipline == Discipline::SpeedTraps) {
        const std::vector<uint32_t> traps = {stringhash32("region_l6r_trap1"), stringhash32("region_l6r_trap2")};
        race.mReferences.push_back({"SpeedTraps", traps, true});
        // The list the game scores the traps by.
        race.mReferences.push_back({"0x822179D1", traps, true});
    }

    const std::string event = desc.mEventId;
    std::string setup;
    if (desc.mDiscipline == Discipline::Sectors) setup = "RaceStatus:SetNumSectors(4); RaceStatus:SetSectorDistances(); ";
    if (desc.mDiscipline == Discipline::Drift)
        setup = "Game.DriftResetScore(); Game.UseSectionsInDrift(true); "
                "for k = 1, 4 do Game.SetMaxScoreForSection(k, " + std::to_string(kSampleDriftSectionMaxScore) +
                ") end; Game.ActivateDriftCamera(); ";
    // A racer done with its laps or its run finishes; the player's finish ends
    // the race, every racer still driving given a made-up result. In the
    // drift the player's slides are its score, and a computer driver's points
    // are made up as it crosses the line.
    const std::string finishRace = desc.mDiscipline == Discipline::Drift
                                       ? "if Game.PlayerIsLocal(s) then r:FinishRace(6); Game.DriftFinalizeScore(s) "
                                         "else r:ExtrapolateFinish() end; "
                                       : "r:FinishRace(6); ";
    const std::string finish =
        "local function finish(r, s) " + finishRace +
        "if Game.PlayerIsLocal(s) then Debug.Print(\"race script: finished in \" .. r:GetRaceTime() .. \" s\"); " +
        (desc.mCheckpointsShown ? "RaceStatus:SetNextCheckpointPos(nil); " : "") +
        "for j = 0, RaceStatus:GetNumRacers() - 1 do local o = RaceStatus:GetRacerInfoByIndex(j); "
        "if o and not o:IsFinishedRacing() then o:ExtrapolateFinish() end end; "
        "Game.NotifyRaceFinished(s); ChangeState(\"finished\") "
        "else Debug.Print(\"race script: racer \" .. (r:GetIndex() + 1) .. \" finished\") end end; ";
    std::string line =
        finish +
        "local r = RaceStatus:GetRacerInfo(message.Element); local s = message.Element; "
        "if r and not r:IsFinishedRacing() then local i = r:GetIndex(); local goals = activity.Goals; local n = 0; "
        "while goals[n + 1] do n = n + 1 end; "
        "for k = 1, n do if message.Sender == goals[k] then "
        "if k < n then r:CheckpointReached(k) end; if k == n - 1 then vars[\"c\" .. i] = true end; " +
        AtGoal(desc.mDiscipline) + "r:SetNextGoal(goals[k < n and k + 1 or 1]); " +
        // The checkpoints on the straights stand before the bends and carry
        // the turn ahead; the ones at the apexes take its arrow down.
        (desc.mCheckpointsShown ? "if Game.PlayerIsLocal(s) then RaceStatus:SetNextCheckpointPos(goals[k < n and k + 1 or 1]); "
                                  "Debug.Print(\"race script: next checkpoint \" .. (k < n and k + 1 or 1)); "
                                  "if k == 1 or k == 3 then RaceStatus:ShowTurnIndicator(i, goals[k]) "
                                  "elseif k == 2 or k == 4 then RaceStatus:HideTurnIndicator(i) end end; "
                                : "") +
        "end end; ";
    if (desc.mDiscipline == Discipline::SpeedTraps)
        line += "local traps = activity.SpeedTraps; local t = 1; while traps and traps[t] do "
                "if message.Sender == traps[t] then local kmh = Game.GetSimableRiredKmh(s); "
                "Game.NotifyRiredTrapTriggered(message.Sender, message.Sender, s, kmh); "
                "if Game.PlayerIsLocal(s) then Debug.Print(\"race script: speed trap \" .. t) end end; t = t + 1 end; ";
    if (run)
        line += "if message.Sender == activity.FinishLine then "
                "Game.NotifyLapFinished(s, 1); finish(r, s) end; ";
    else
        // An entry of the line ends a lap only after the lap's last checkpoint:
        // leaving the grid ends none, nor does a car jostled back over the line.
        line += "if message.Sender == activity.StartLine and vars[\"c\" .. i] then vars[\"c\" .. i] = false; "
                "local laps = (vars[\"l\" .. i] or 0) + 1; vars[\"l\" .. i] = laps; "
                "Game.NotifyLapFinished(s, laps); "
                "if laps >= (activity.NumLaps or 1) then finish(r, s) end end; ";
    line += "end";

    const RaceHandler handlers[] = {
        {"initial", "race_sample_initial", "MEnteringGameplay",
         nullptr},
        {"intro_over", "race_sample_initial", "MNISFlagGirlStart", kIntroOver},
        {"intro_complete", "race_sample_initial", "MNISComplete", kIntroOver},
        {"intro_wait", "race_sample_initial", "MNotifyTimer", GripHandlerBody("race_sample_intro_wait")},
        {"countdown_enter", "race_sample_countdown", "MStateEnter", kTimedCountdownEnter},
        {"countdown_tick", "race_sample_countdown", "MNotifyTimer", kTimedCountdownTick},
        {"countdown_done", "race_sample_countdown", "MCountdownDone", GripHandlerBody("race_sample_countdown_done")},
        {"racing_enter", "race_sample_racing", "MStateEnter", nullptr},
        {"racing_line", "race_sample_racing", "MTriggerEnter", nullptr},
        {"racing_lap", "race_sample_racing", "MNotifyLapFinished", kLapLine},
        {"finished_lap", "race_sample_finished", "MNotifyLapFinished", kLapLine},
        {"finished_enter", "race_sample_finished", "MStateEnter", GripHandlerBody("race_sample_finished_enter")},
        {"finished_over", "race_sample_finished", "MNotifyTimer", GripHandlerBody("race_sample_finished_over")},
        {"postrace_enter", "race_sample_postrace", "MStateEnter", GripHandlerBody("race_sample_postrace_enter")},
        {"racing_out", "race_sample_racing", "MNotifyRacerFinished", kOutOfTheRace},
        {"hub_start", "race_sample_initial", "MHubEventStarted", nullptr},
        {"heat_start", "race_sample_initial", "MNotifyLoadHeat", nullptr},
    };
    const std::string initial =
        "Debug.Print(\"race script: event " + event + " enters initial\"); "
        "RaceStatus:Prepare(); RaceStatus:PlaceGrid(activity.GridMarker); "
        "Game.SetTimer(\"race_intro_wait\", 20.0); NIS.Play(activity, \"(Automatic)\", \"Intro\", 0, \"\", \"\")";
    const std::string racing =
        "vars.off_grid = false; RaceStatus:StartMasterTimer(); Music.RequestTransition(); " +
        setup +
        // Every racer races (state 8), as in the grip race.
        "for i = 0, RaceStatus:GetNumRacers() - 1 do local r = RaceStatus:GetRacerInfoByIndex(i); "
        "if r then r:StartRace(); r:SetState(8); r:SetNextGoal(activity.Goals[1]); "
        "MNotifyRacerStarted(\"Gameplay\", r:GetSimable()) end end; "
        "Debug.Print(\"race script: racing, \" .. (activity.NumLaps or 1) .. \" lap(s)\")" +
        std::string(desc.mCheckpointsShown ? "; RaceStatus:SetNextCheckpointPos(activity.Goals[1])" : "");
    for (const RaceHandler& h : handlers) {
        const std::string name = std::string(desc.mName) + "_" + h.mName;
        std::string body = h.mBody ? h.mBody : "";
        if (std::string(h.mName) == "initial") body = initial;
        if (std::string(h.mName) == "racing_enter") body = racing;
        if (std::string(h.mName) == "racing_line") body = line;
        // Started by the sample hub as the grip race is: the event's field
        // and first heat, then the race as when gameplay is entered with it.
        // A later heat of a race with heats of its own that its hub has
        // started again, as the grip race's heats: the event's field back on
        // the grid, the drift's scores cleared by the racing state's setup.
        if (std::string(h.mName) == "heat_start") {
            if (!desc.mInSampleHub || desc.mHeats < 2) continue;
            body = "if message.HeatIndex > 0 then Debug.Print(\"race script: event " + event +
                   " heat \" .. (message.HeatIndex + 1) .. \" starts\"); "
                   "RaceStatus:Prepare(); RaceStatus:PlaceGrid(activity.GridMarker); Game.SetAllStaging(false); "
                   "Game.SetTimer(\"race_intro_wait\", 20.0); NIS.Play(activity, \"(Automatic)\", \"Intro\", 0, \"\", \"\") end";
        }
        if (std::string(h.mName) == "hub_start") {
            if (!desc.mInSampleHub) continue;
            body = "Debug.Print(\"race script: event " + event + " started by its hub\"); "
                   "GEvent:Prepare(); MNotifyEventReady(\"Gameplay\", false); RaceStatus:Prepare(); "
                   "RaceStatus:PlaceGrid(activity.GridMarker); Game.SetAllStaging(false); "
                   "Game.SetTimer(\"race_intro_wait\", 20.0); NIS.Play(activity, \"(Automatic)\", \"Intro\", 0, \"\", \"\")";
        }
        if (desc.mDDay && std::string(h.mName) == "finished_enter") body = kDDayFinishedEnter;
        // The career's opening race counts on the HUD, as the grip race it
        // copies does: the plain messages of the timed count are not drawn
        // before the go, so a new career's first race would start unannounced.
        const bool hudCount = desc.mDDay;
        if (std::string(h.mName) == "countdown_done" && !hudCount) continue;
        if (hudCount && std::string(h.mName) == "countdown_enter") body = GripHandlerBody("race_sample_countdown_enter");
        if (hudCount && std::string(h.mName) == "countdown_tick") body = GripHandlerBody("race_sample_countdown_tick");
        if (desc.mStaged && std::string(h.mName) == "countdown_enter") body = kStagedCountdownEnter;
        if (desc.mStaged && std::string(h.mName) == "countdown_tick") body = StagedCountdownTick();
        // A staged race starts before its cars stage.
        if (std::string(h.mName) == "countdown_enter")
            body = std::string(kResultsQuietLifted) + kRaceStart +
                   (desc.mDiscipline == Discipline::Drift ? kDriftFieldRaces : "") + body;
        GameplayCollectionSpec handler = Child(name.c_str(), Gameplay::kHandlerTemplateKey, TemplateBinding::Handler);
        handler.mInts = {{"0x918C796E", int32_t(stringhash32(h.mState))},
                         {"0x857FE432", int32_t(race.Key())},
                         {"0x9E8910EF", int32_t(stringhash32(h.mMessage))}};
        char function[16];
        std::snprintf(function, sizeof function, "h_%08X", stringhash32(name.c_str()));
        const std::string source = std::string("function ") + function + "(activity, message, vars) " + body + " end";
        std::vector<uint8_t> code;
        std::string error;
        if (!Luac50Compile(source, "=" + std::string(desc.mName), code, error)) {
            std::fprintf(stderr, "sample pack: %s: %s\n", name.c_str(), error.c_str());
            code.clear();
        }
        handler.mBlobs = {{"bytecode", LZCompressBytes(code)}};
        bin.mCollections.push_back(handler);
    }
}
// The challenge hub is the career's first challenge hub: a new career's hub
// cars are set up from it.
constexpr uint32_t kSampleChallengeHubKey = 0x055DB9CAu;
// The template the custom race days' hubs are made from.
constexpr uint32_t kSampleCustomHubTemplateKey = 0xF73E31D7u;

// The race-day map's ready-made race day: the featured hub of its first tier
// of them, the map's second.
constexpr uint32_t kSampleRaceDayHubKey = 0x8FEB3CC6u, kSampleRaceDayTierKey = 0x4A65E953u;
// The career map's second tier's race day.
constexpr uint32_t kSampleSecondHubKey = 0x25ACC392u;
// The sample hub's script: one state whose handlers of the front end's
// choices (passed on by the message adapter) start that event of the hub's
// races through the current hub, and put the chosen car in the hub's world.
void AddSampleHubScript(GameplayVaultSpec& core) {
    using Gameplay::TemplateBinding;
    GameplayCollectionSpec initial = Child("hub_sample_initial", Gameplay::kStateTemplateKey, TemplateBinding::State);
    initial.mShortName = "initial";
    // A state of hubs only.
    initial.mInts = {{"0xA0697302", int32_t(stringhash32("hub"))}};
    auto world = core.mCollections.begin();
    while (world != core.mCollections.end() && world->mName != "freeroam") ++world;
    core.mCollections.insert(world, initial);
    struct HubHandler {
        const char* mName;
        const char* mMessage;
        const char* mBody;
    } handlers[] = {
        // The hub's world entered from the map's car choice: hub selection
        // is entered and the race day's front end shown, as after a race.
        {"hub_sample_entered", "MStateEnter",
         "if GHub:IsArriving() then Debug.Print(\"hub script: the race day opens\"); "
         "EEnterHubSelect(); EShowHubScreen() end"},
        // The front end counts the hub's races first, then its events of
        // heats. An event of heats runs no race of its own: the hub starts
        // its first heat's race, and each later one once the heat before it
        // is over and its results have been seen. The first heat's race is
        // started before the event is told started: a race enters its first
        // state only after the messages queued before its start, and would
        // not hear that one. A race with heats of its own is its first heat
        // and is started again for each later one in the same way.
        {"hub_sample_event_start", "MHubEventStart",
         "local i = message.EventIndex; local races = activity.Races; local n = 0; "
         "while races and races[n + 1] do n = n + 1 end; "
         "local event = races and races[i + 1]; local heats = false; "
         "if not event and activity.Events then event = activity.Events[i - n + 1]; heats = event ~= nil end; "
         "Debug.Print(\"hub script: event \" .. i .. (event and \" starts\" or \" is not loaded\")); "
         "if event then vars.hub_event = true; vars.next_heat = nil; "
         "GHub:StartEventFromKey(event); vars.heats = heats or (GEvent ~= nil and GEvent:IsMultiHeat()); "
         "if heats then Debug.Print(\"hub script: heat 1 starts\"); GHub:StartRace(0) end; "
         "GHub:StartCurrentEvent() end"},
        // The message adapter names the heat to load next; it waits for the
        // post-race pages of the heat before it, and is named again to the
        // race once the hub has started it.
        {"hub_sample_load_heat", "MNotifyLoadHeat",
         "if vars.hub_event then vars.next_heat = message.HeatIndex end"},
        // The car the player chose stands in the hub's world at its respawn marker.
        {"hub_sample_car_changed", "MHubCarChanged",
         "Debug.Print(\"hub script: player \" .. message.PlayerIndex .. \" changes car\"); "
         "GHub:SetupPlayerCar(message.CarHandle, message.PlayerIndex)"},
        // The last heat of an event the hub started is over (the message
        // adapter's word): its results are totted up and its score and
        // ranking go into the hub, which counts the event as raced. The hub
        // then weighs its score: a first win opens the hubs it unlocks and
        // pushes its rewards, which the race day's post-race sequence shows
        // (a challenge is never won, only dominated).
        // A race started without the hub (a development start) is not the hub's.
        {"hub_sample_event_over", "MNotifyExitEvent",
         "if vars.hub_event then vars.hub_event = false; vars.heats = false; vars.next_heat = nil; vars.event_over = true; "
         "GEvent:Tally(); GEvent:BestowRewards(); GHub:IncrementEventCount(); GHub:Unlock(true); "
         "Debug.Print(\"hub script: event over\"); "
         "if GHub:IsWon() then Debug.Print(\"hub script: the race day is won\") end; "
         "if GHub:IsDominated() then Debug.Print(\"hub script: the race day is dominated\") end end"},
        // Once the post-race screens are done the player is back in the hub:
        // hub selection is entered again and the race day's front end shown.
        {"hub_sample_back_to_hub", "MFlowReadyForOutro",
         "if vars.event_over then vars.event_over = false; Debug.Print(\"hub script: back to the hub\"); "
         "EEnterHubSelect(); EShowHubScreen() "
         "elseif vars.heats and vars.next_heat and vars.next_heat > 0 then local h = vars.next_heat; vars.next_heat = nil; "
         "Debug.Print(\"hub script: heat \" .. (h + 1) .. \" starts\"); GHub:StartRace(h); "
         "MNotifyLoadHeat(\"Gameplay\", h, 0.0) end"},
    };
    // The challenge beside the sample hub runs its race day by the same
    // handlers, so a run can race it from the map and dominate it; so does
    // the race-day map's ready-made day.
    struct ScriptedHub {
        const char* mPrefix;
        uint32_t mKey;
    } const scripted[] = {{"", stringhash32("hub_sample")},
                          {"second_", kSampleSecondHubKey},
                          {"challenge_", kSampleChallengeHubKey},
                          {"raceday_", kSampleRaceDayHubKey}};
    auto add = [&core](const std::string& prefix, uint32_t hubKey, const HubHandler& h) {
        const std::string name = prefix + h.mName;
        GameplayCollectionSpec handler =
            Child(name.c_str(), Gameplay::kHandlerTemplateKey, TemplateBinding::Handler);
        handler.mInts = {{"0x918C796E", int32_t(stringhash32("hub_sample_initial"))},
                         {"0x857FE432", int32_t(hubKey)},
                         {"0x9E8910EF", int32_t(stringhash32(h.mMessage))}};
        char function[16];
        std::snprintf(function, sizeof function, "h_%08X", stringhash32(name.c_str()));
        const std::string source =
            std::string("function ") + function + "(activity, message, vars) " + h.mBody + " end";
        std::vector<uint8_t> code;
        std::string error;
        if (!Luac50Compile(source, "=hub_sample", code, error)) {
            std::fprintf(stderr, "sample pack: %s: %s\n", name.c_str(), error.c_str());
            code.clear();
        }
        handler.mBlobs = {{"bytecode", LZCompressBytes(code)}};
        core.mCollections.push_back(handler);
    };
    for (const ScriptedHub& hub : scripted)
        for (const HubHandler& h : handlers) add(hub.mPrefix, hub.mKey, h);
    // The custom race days' hubs, made from the custom hub's template, open
    // their race day's front end on arrival as the sample hub does, so a race
    // day made in the editor reaches its hub.
    add("custom_", kSampleCustomHubTemplateKey, handlers[0]);
}

// Where the sample career sits on the career map: its tier at tier 3, the
// king hub as the king-introduction hub of tier 11.
constexpr uint32_t kSampleTierKey = 0xDE21C019u, kSampleKingTierKey = 0xF76227D9u, kSampleKingHubKey = 0xD8243C7Cu;

// A challenge race day: the grip race in the sample car's grip preset. A
// place on the podium (a third is 750 points) dominates it, so the
// race-weekend tutorial the first challenge holds back can be reached in one
// race, whoever of the field wins it. The preset is both the challenge's own
// car and its grip car (0xADC9658F): the hub's grip slot holds it, so the
// reward-car choice its domination brings has a car of the challenge's type
// to offer there and then. Without it the choice found no car, kept its
// marker, and came up on arriving at the next race day with that day's car.
GameplayCollectionSpec SampleChallengeHub(GameplayVaultSpec& core, uint32_t track, uint32_t race) {
    using K = GameplayAttributeDef::Kind;
    for (const GameplayAttributeDef& d :
         std::vector<GameplayAttributeDef>{{"0x6762B873", K::Text}, {"0xE9467937", K::Int}, {"0xADC9658F", K::Text}})
        core.mExtraDefinitions.push_back(d);
    GameplayCollectionSpec c = Child("hub_sample_challenge", stringhash32("hub"), Gameplay::TemplateBinding::Activity);
    c.mKey = kSampleChallengeHubKey;
    c.mTexts = {{"hub_id", "hub_sample_challenge"}, {"DebugName", "sample challenge hub"}, {"0x6762B873", "samplecar_grip"},
                {"0xADC9658F", "samplecar_grip"}};
    c.mInts = {{"HubType", 6}, {"DifficultyLevel", 1}, {"LocalizationTag", 3}, {"0xE9467937", 1},
               {"WinThreshold", 700}, {"DominateThreshold", 700}, {"0x66F40B55", 2}};
    c.mBools = {{"ChallengeHub", true}};
    c.mReferences = {{"Track", {track}, false}, {"Races", {race}, true}};
    return c;
}

// The reward rolls' chances (percent): the tier's award and repair chances,
// and the hub's part-tier chances for the win group and for the others. The
// award is sure, so every dominated basket deals a free-car card (the won
// basket never does) in place of one of its cash cards.
void AddSampleRewardChances(GameplayVaultSpec& core, GameplayCollectionSpec& hub, GameplayCollectionSpec& tier) {
    using K = GameplayAttributeDef::Kind;
    const char* const hubChances[8] = {"0xBC3BBD22", "0x5E7B4CCB", "0xFE43A8A3", "0xCF226FD0",
                                       "0x3C0C67DB", "0xD6DCC662", "0xAEC58E39", "0xCFF31925"};
    const int32_t values[8] = {100, 50, 20, 0, 100, 80, 40, 10};
    for (int i = 0; i < 8; ++i) {
        core.mExtraDefinitions.push_back({hubChances[i], K::Int});
        hub.mInts.push_back({hubChances[i], values[i]});
    }
    for (const char* name : {"0xBAFADF61", "0xD40E01C0"}) core.mExtraDefinitions.push_back({name, K::Int});
    tier.mInts.insert(tier.mInts.end(), {{"0xBAFADF61", 100}, {"0xD40E01C0", 25}});
}

// The three reward groups the rolls draw from (the win group, the domination
// group, the showdown group), each with cash, repair and part children: a
// child names its award ("RewardMarkerType") and its cash or part.
void AddSampleRewardGroups(GameplayVaultSpec& core) {
    using K = GameplayAttributeDef::Kind;
    for (const GameplayAttributeDef& d : std::vector<GameplayAttributeDef>{
             {"0x06A077D5", K::Text}, {"0xAB0179F4", K::Float}, {"0xBA470BF3", K::Int}, {"0x40890958", K::Int}})
        core.mExtraDefinitions.push_back(d);
    core.mCollections.push_back(Parent("reward"));
    struct Group {
        const char* mName;
        uint32_t mKey;
        float mCash[2];
    } groups[] = {{"rewards_win", 0x090ED3E0u, {1000.0f, 1500.0f}},
                  {"rewards_dominate", 0x91AA8510u, {2500.0f, 4000.0f}},
                  {"rewards_showdown", 0xDFBF952Fu, {5000.0f, 7500.0f}}};
    for (const Group& g : groups) {
        GameplayCollectionSpec group = Child(g.mName, stringhash32("reward"), Gameplay::TemplateBinding::None);
        group.mKey = g.mKey;
        for (int i = 0; i < 2; ++i) {
            const std::string name = std::string(g.mName) + "_cash_" + char('a' + i);
            GameplayCollectionSpec cash = Child(name.c_str(), stringhash32("reward"), Gameplay::TemplateBinding::None);
            cash.mTexts = {{"0x06A077D5", "cash"}};
            cash.mFloats = {{"0xAB0179F4", g.mCash[i]}};
            group.mChildren.push_back(cash.Key());
            core.mCollections.push_back(cash);
        }
        const std::string repairName = std::string(g.mName) + "_repair";
        GameplayCollectionSpec repair = Child(repairName.c_str(), stringhash32("reward"), Gameplay::TemplateBinding::None);
        repair.mTexts = {{"0x06A077D5", "freerepair"}};
        const std::string partName = std::string(g.mName) + "_part";
        GameplayCollectionSpec part = Child(partName.c_str(), stringhash32("reward"), Gameplay::TemplateBinding::None);
        part.mTexts = {{"0x06A077D5", "performancepart"}};
        part.mInts = {{"0xBA470BF3", 0}, {"0x40890958", 0}};
        for (const GameplayCollectionSpec& c : {repair, part}) {
            group.mChildren.push_back(c.Key());
            core.mCollections.push_back(c);
        }
        core.mCollections.push_back(group);
    }
}

// The career map of the sample track: a tier of two hubs (a career one whose
// events are the grip race, a drag race, a wheelie run and three heats of the
// grip race, and a challenge), the king
// tier with its king hub, the template the six custom hubs are made from and
// the tier they share, the hub of the races only race days hold, and the
// reward groups with their chances.
void AddSampleCareerMap(GameplayVaultSpec& core) {
    using Gameplay::TemplateBinding;
    for (const GameplayAttributeDef& d : GameplayCareerDefinitions()) core.mExtraDefinitions.push_back(d);
    // Hubs run as activities: the hub's script hears the front end's event choice.
    GameplayCollectionSpec hubParent = Parent("hub");
    hubParent.mParent = Gameplay::kActivityTemplateKey;
    core.mCollections.push_back(hubParent);
    core.mCollections.push_back(Parent("tier"));
    const uint32_t gripRace = stringhash32("race_sample"), track = stringhash32("track_l6r");
    constexpr int32_t kCareerHub = 6, kCustomHub = 8, kFreestyleHub = 2;
    const uint32_t quickRace = stringhash32("race_sample_raceday");
    GameplayCollectionSpec hub = Child("hub_sample", stringhash32("hub"), TemplateBinding::Activity);
    hub.mTexts = {{"hub_id", "hub_sample"}, {"DebugName", "sample hub"}};
    // A second place in the grip race (950 points with the AI at the wheel)
    // wins the race day; a third (750) does not. A win with its undamaged
    // bonus (1250) dominates it as well, so one race can bring both baskets.
    hub.mInts = {{"HubType", kCareerHub}, {"WinThreshold", 900}, {"DominateThreshold", 1200},
                 {"RecordThreshold", 3000}, {"DifficultyLevel", 2}, {"LocalizationTag", 1}};
    // After the grip race a drag race and a wheelie run: the car choice gets
    // a drag step beside the grip one, and the wheelie run has it warn about
    // the drag car.
    hub.mReferences = {{"Track", {track}, false},
                       {"Races", {gripRace, stringhash32("race_sample_drag"), stringhash32("race_sample_wheelie")}, true},
                       {"RespawnMarker", {stringhash32("track_l6r_grid")}, false}};
    hub.mBools = {{"InitiallyUnlocked", true}};
    // A career race day that counts towards the career's progress (none of
    // the three flags that keep a day out of it), handing out two repair
    // markers and one totalled-repair marker when the player enters it.
    using K = GameplayAttributeDef::Kind;
    for (const GameplayAttributeDef& d : std::vector<GameplayAttributeDef>{
             {"0x73A5392A", K::Bool}, {"0xCFBB1A59", K::Bool}, {"0xA38CE91E", K::Bool}, {"0x810D614B", K::Int},
             {"0xEEDBA1DB", K::Int}})
        core.mExtraDefinitions.push_back(d);
    hub.mBools.insert(hub.mBools.end(), {{"0x73A5392A", false}, {"0xCFBB1A59", false}, {"0xA38CE91E", false}});
    hub.mInts.insert(hub.mInts.end(), {{"0x810D614B", 2}, {"0xEEDBA1DB", 1}});
    // The hubs' spots on the career map (its package's HUB_01 to HUB_03).
    core.mExtraDefinitions.push_back({"0x66F40B55", K::Int});
    hub.mInts.push_back({"0x66F40B55", 1});
    // The hub's second event: three heats of the grip circuit against the
    // same opponents, each heat a race of the event's own whose id is the
    // event's, so that the event's rewards score it, and its row of the hub
    // menu reads it, apart from the hub's grip race. It runs as an activity
    // so the hub can start it.
    const uint32_t heatsRace = stringhash32("race_sample_heats");
    GameplayCollectionSpec heats = Child("event_sample_heats", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
    heats.mTexts = {{"EventID", "1_1_2"}};
    heats.mReferences = {{"races", {heatsRace, heatsRace, heatsRace}, true}};
    hub.mReferences.push_back({"Events", {heats.Key()}, true});
    // The king hub is the career's king-introduction hub, alone in the king tier.
    GameplayCollectionSpec king = Child("hub_sample_king", stringhash32("hub"), TemplateBinding::None);
    king.mKey = kSampleKingHubKey;
    king.mTexts = {{"hub_id", "hub_sample_king"}, {"DebugName", "sample king hub"}};
    king.mInts = {{"HubType", kCareerHub}, {"DifficultyLevel", 1}, {"LocalizationTag", 2}, {"0x66F40B55", 3}};
    king.mReferences = {{"Track", {track}, false}, {"Races", {gripRace}, true}};
    king.mBools = {{"0x97D64B08", true}};
    GameplayCollectionSpec custom = Child("custom_hub", stringhash32("hub"), TemplateBinding::None);
    custom.mKey = kSampleCustomHubTemplateKey;
    custom.mIsTemplate = true;
    custom.mInts = {{"HubType", kCustomHub}, {"DifficultyLevel", 1}};
    custom.mTexts = {{"hub_id", "custom_hub"}};
    custom.mReferences = {{"Track", {track}, false}};
    // The sample tier stands at the career map's third tier.
    GameplayCollectionSpec tier = Child("tier_sample", stringhash32("tier"), TemplateBinding::None);
    tier.mKey = kSampleTierKey;
    tier.mReferences = {{"Hubs", {stringhash32("hub_sample"), kSampleChallengeHubKey}, true}};
    tier.mBools = {{"InitiallyUnlocked", true}};
    GameplayCollectionSpec kingTier = Child("tier_sample_king", stringhash32("tier"), TemplateBinding::None);
    kingTier.mKey = kSampleKingTierKey;
    kingTier.mReferences = {{"Hubs", {kSampleKingHubKey}, true}};
    GameplayCollectionSpec customTier = Child("custom_tier", stringhash32("tier"), TemplateBinding::None);
    customTier.mKey = 0xCDC737D6u;
    GameplayCollectionSpec challenge = SampleChallengeHub(core, track, gripRace);
    // A new career opens in its start hub, alone in its start tier, with the
    // race-day race; neither stands on the career map.
    GameplayCollectionSpec start = Child("hub_career_start", stringhash32("hub"), TemplateBinding::None);
    start.mKey = 0x605EDDD2u;
    start.mTexts = {{"hub_id", "hub_career_start"}, {"DebugName", "career start hub"}};
    start.mInts = {{"HubType", kCareerHub}, {"DifficultyLevel", 1}, {"LocalizationTag", 1}};
    start.mReferences = {{"Track", {track}, false}, {"Races", {0x8B1671F4u}, true}};
    GameplayCollectionSpec startTier = Child("tier_career_start", stringhash32("tier"), TemplateBinding::None);
    startTier.mKey = 0x7ACAB1AFu;
    startTier.mReferences = {{"Hubs", {start.mKey}, true}};
    // A second career tier, the career map's fifth, open from the start with
    // one race day (its key hub, so the map's tier stepping lands on it),
    // beside the sample hub on the map.
    GameplayCollectionSpec second = Child("hub_sample_second", stringhash32("hub"), TemplateBinding::None);
    second.mKey = kSampleSecondHubKey;
    second.mTexts = {{"hub_id", "hub_sample_second"}, {"DebugName", "second sample hub"}};
    second.mInts = {{"HubType", kCareerHub}, {"DifficultyLevel", 1}, {"LocalizationTag", 1}, {"0x66F40B55", 4}};
    // A race day of each career discipline: the grip race, the speed race,
    // the drag race and the drift.
    second.mReferences = {{"Track", {track}, false},
                          {"Races",
                           {gripRace, stringhash32("race_sample_speed"), stringhash32("race_sample_drag"),
                            stringhash32("race_sample_drift")},
                           true}};
    second.mBools = {{"InitiallyUnlocked", true}};
    // A challenge race day, so a new career, whose only cars are grip cars
    // (its opening car and the first challenge's), races each event in the
    // race day's own preset of the sample car for that discipline.
    second.mBools.push_back({"ChallengeHub", true});
    for (const GameplayAttributeDef& d : std::vector<GameplayAttributeDef>{
             {"0xB2F598CD", K::Text}, {"0x790E34E3", K::Text}, {"0x61739EA2", K::Text}})
        core.mExtraDefinitions.push_back(d);
    second.mTexts.insert(second.mTexts.end(), {{"0xADC9658F", "samplecar_grip"}, {"0xB2F598CD", "samplecar_drift"},
                                               {"0x790E34E3", "samplecar_drag"}, {"0x61739EA2", "samplecar_speed"}});
    // Its thresholds and why: gameplay_writer.h.
    second.mInts.insert(second.mInts.end(), {{"WinThreshold", kSampleFourDisciplineWinThreshold},
                                             {"DominateThreshold", kSampleFourDisciplineDominateThreshold}});
    GameplayCollectionSpec secondTier = Child("tier_sample_second", stringhash32("tier"), TemplateBinding::None);
    secondTier.mKey = 0xF4BBD847u;
    secondTier.mReferences = {{"Hubs", {second.mKey}, true}};
    secondTier.mBools = {{"InitiallyUnlocked", true}};
    // The race-day map's first tier of ready-made race days: one freestyle
    // day on the sample track, raced from the main menu's race-day row.
    GameplayCollectionSpec raceDay = Child("hub_sample_raceday", stringhash32("hub"), TemplateBinding::Activity);
    raceDay.mKey = kSampleRaceDayHubKey;
    raceDay.mTexts = {{"hub_id", "hub_sample_raceday"}, {"DebugName", "sample race day"}};
    raceDay.mInts = {{"HubType", kFreestyleHub}, {"DifficultyLevel", 1}, {"LocalizationTag", 1}, {"0x66F40B55", 1}};
    raceDay.mReferences = {{"Track", {track}, false},
                           {"Races", {quickRace}, true},
                           {"RespawnMarker", {stringhash32("track_l6r_grid")}, false}};
    raceDay.mBools = {{"InitiallyUnlocked", true}};
    GameplayCollectionSpec raceDayTier = Child("tier_sample_raceday", stringhash32("tier"), TemplateBinding::None);
    raceDayTier.mKey = kSampleRaceDayTierKey;
    raceDayTier.mReferences = {{"Hubs", {raceDay.mKey}, true}};
    raceDayTier.mBools = {{"InitiallyUnlocked", true}};
    // Winning the sample hub opens the challenge beside it: the map then
    // celebrates the win and reveals the challenge.
    static_assert(stringhash32("UnlockHubs") == 0x4F21C83Cu);
    hub.mReferences.push_back({"UnlockHubs", {kSampleChallengeHubKey}, true});
    AddSampleRewardChances(core, hub, tier);
    // The races only the race-day editor offers stand in a hub of no kind
    // (type 0: no career, freestyle or custom race day) on no tier, so no
    // career map shows it and the career neither counts nor locks it, while
    // the editor, which offers the races of every hub but the custom ones,
    // finds them.
    GameplayCollectionSpec raceDayRaces = Child("hub_sample_race_day_races", stringhash32("hub"), TemplateBinding::None);
    raceDayRaces.mTexts = {{"hub_id", "hub_sample_race_day_races"}, {"DebugName", "race-day races"}};
    raceDayRaces.mInts = {{"HubType", 0}, {"DifficultyLevel", 1}};
    std::vector<uint32_t> raceDayOnly;
    for (const SampleRace& r : kSampleRaces)
        if (r.mRaceDayOnly) raceDayOnly.push_back(SampleRaceKey(r));
    raceDayRaces.mReferences = {{"Track", {track}, false}, {"Races", raceDayOnly, true}};
    // The game's track list, by which a race's layout names its track (the
    // race-day editor offers the tracks of the career's races).
    GameplayCollectionSpec tracks = Child("tracks", 0, TemplateBinding::None);
    tracks.mChildren = {track};
    for (const GameplayCollectionSpec& c :
         {hub, heats, king, challenge, custom, tier, kingTier, customTier, tracks, second, secondTier, start, startTier,
          raceDay, raceDayTier, raceDayRaces})
        core.mCollections.push_back(c);
    AddSampleRewardGroups(core);
    AddSampleHubScript(core);
}
// The sample disc's racers: five computer drivers and a chance driver in the
// character pool, every one in the sample car with a preset ride for each
// blueprint type, and the sample hub naming the first two.
void AddSampleOpponents(GameplayVaultSpec& core) {
    using Gameplay::TemplateBinding;
    using K = GameplayAttributeDef::Kind;
    for (const GameplayAttributeDef& d :
         std::vector<GameplayAttributeDef>{{"OpponentType", K::Int}, {"0xE70A6E27", K::Bool}, {"0x97C268E1", K::Int},
                                           {"0x681B145E", K::Int}, {"PresetRide", K::TextArray},
                                           {"0x617018EF", K::Int}, {"0xF833C06F", K::Text}, {"0xBEAB64C5", K::Text}})
        core.mExtraDefinitions.push_back(d);
    const std::vector<std::string> rides = {"samplecar_grip", "samplecar_drift", "samplecar_drag", "samplecar_speed"};
    const struct {
        const char* mName;
        const char* mDisplay;
        int mType;
    } drivers[] = {{"character_ace", "Ace", 0},     {"character_blaze", "Blaze", 0}, {"character_cobra", "Cobra", 0},
                   {"character_dart", "Dart", 0},   {"character_echo", "Echo", 0},   {"character_fluke", "Fluke", 2}};
    // The announcer speaks of each racer's team and gender (by their printed keys).
    for (const GameplayAttributeDef& d : std::vector<GameplayAttributeDef>{{"0xE0861FD4", K::Int}, {"0x8297E2DC", K::Int}})
        core.mExtraDefinitions.push_back(d);
    const int teams[] = {1, 2, 3, 4, 5, 6}, genders[] = {0, 1, 0, 1, 0, 1};
    GameplayCollectionSpec pool;
    pool.mName = "character_pool";
    pool.mKey = 0xED12C9AFu;
    for (const auto& d : drivers) {
        GameplayCollectionSpec c = Child(d.mName, Gameplay::kCharacterTemplateKey, TemplateBinding::Character);
        c.mInts = {{"OpponentType", d.mType}, {"0x97C268E1", 0}, {"0x681B145E", 5}};
        c.mTexts = {{"0xF833C06F", "samplecar"}, {"0xBEAB64C5", d.mDisplay}};
        c.mTextArrays = {{"PresetRide", rides}};
        const size_t i = size_t(&d - drivers);
        c.mInts.insert(c.mInts.end(), {{"0xE0861FD4", teams[i]}, {"0x8297E2DC", genders[i]}});
        core.mCollections.push_back(c);
        pool.mChildren.push_back(c.Key());
    }
    core.mCollections.push_back(pool);
    // Dart holds the sample hub's record: the race day's popup names the
    // holder beside the record threshold until the player beats it.
    core.mExtraDefinitions.push_back({"0xA71FBA02", K::Reference});
    for (GameplayCollectionSpec& c : core.mCollections)
        if (c.mName == "hub_sample") {
            c.mReferences.push_back({"0xA71FBA02", {stringhash32("character_dart")}, false});
            c.mReferences.push_back({"Opponents", {stringhash32("character_ace"), stringhash32("character_blaze")}, true});
            c.mInts.push_back({"0x617018EF", 25});
        }
    // The organisation that runs the sample hub: the announcer's voice follows
    // it. Its "Organization" text is its number.
    core.mExtraDefinitions.push_back({"0xB9CB167E", K::Reference});
    core.mExtraDefinitions.push_back({"0x439456C3", K::Text});
    GameplayCollectionSpec org = Child("org_sample", 0, TemplateBinding::None);
    org.mTexts = {{"0x439456C3", std::to_string(kSampleHubOrgBody)}};
    core.mCollections.push_back(org);
    // Every career race day a new career races has it too: a hub without an
    // organisation gives the announcer no voice, and every line it schedules
    // is refused for its zero speaker.
    for (GameplayCollectionSpec& c : core.mCollections)
        if (c.mName == "hub_sample" || c.mName == "hub_career_start" || c.mName == "hub_sample_challenge" ||
            c.mName == "hub_sample_second")
            c.mReferences.push_back({"0xB9CB167E", {org.Key()}, false});
    // The track records a career needs in each mode (grip, drag, drift,
    // speed) before the announcer speaks of the elite race days.
    for (const char* key : {"0xFB710DC9", "0xC8B937AE", "0xD1C96FCA", "0x8FB8B5F2"})
        core.mExtraDefinitions.push_back({key, K::Int});
    GameplayCollectionSpec records = Child("record_thresholds", 0, TemplateBinding::None);
    records.mKey = 0x824DF548u;
    records.mInts = {{"0xFB710DC9", 3}, {"0xC8B937AE", 2}, {"0xD1C96FCA", 2}, {"0x8FB8B5F2", 1}};
    core.mCollections.push_back(records);
}
} // namespace

std::vector<uint8_t> BuildSampleGameplayPack() {
    using Gameplay::TemplateBinding;
    GameplayVaultSpec core;
    core.mName = "gpcore";
    core.mWithClass = true; // the database comes from the attribute pack
    core.mExtraDefinitions = GameplayRaceDefinitions();
    // What the race lays on the roads: its shortcut markers and their chances (percent).
    core.mExtraDefinitions.push_back({"Shortcuts", GameplayAttributeDef::Kind::ReferenceArray});
    core.mExtraDefinitions.push_back({"ShortcutMinChance", GameplayAttributeDef::Kind::Float});
    core.mExtraDefinitions.push_back({"ShortcutMaxChance", GameplayAttributeDef::Kind::Float});
    core.mExtraDefinitions.push_back({"Width", GameplayAttributeDef::Kind::Float}); // a line trigger's, across the road
    core.mCollections = GameplayTemplateSpecs();
    for (const char* parent : {"race", "race_bin", "race_track"}) core.mCollections.push_back(Parent(parent));
    core.mCollections[core.mCollections.size() - 3].mParent = Gameplay::kActivityTemplateKey; // races run as activities
    // The trigger kinds of a circuit: its checkpoints and its start-finish line.
    constexpr uint32_t kCheckpointTemplate = 0x76720F56u, kRaceLineTemplate = 0x45E28759u;
    for (const auto& [name, key] : {std::pair{"checkpoint", kCheckpointTemplate}, std::pair{"raceline", kRaceLineTemplate}}) {
        GameplayCollectionSpec t = Parent(name);
        t.mKey = key;
        t.mParent = Gameplay::kTriggerTemplateKey;
        core.mCollections.push_back(t);
    }
    core.mExtraDefinitions.push_back({"StartLine", GameplayAttributeDef::Kind::Reference});
    core.mExtraDefinitions.push_back({"GridMarker", GameplayAttributeDef::Kind::Reference});
    core.mExtraDefinitions.push_back({"Goals", GameplayAttributeDef::Kind::ReferenceArray});
    // The world activity has a template of its own, which owns its states: a
    // state owned by the activity template would be every activity's (the
    // hub's and the races'), and which "initial" one an activity then took
    // would depend on where the states lie in memory.
    GameplayCollectionSpec worldParent = Parent("world");
    worldParent.mParent = Gameplay::kActivityTemplateKey;
    core.mCollections.push_back(worldParent);
    GameplayCollectionSpec freeRoam = Child("freeroam", stringhash32("world"), TemplateBinding::Activity);
    // It runs in free roam and in career races (not only in free roam): the
    // career carries its persistent variables from session to session.
    // Outside the career a race starts no world activity at all.
    freeRoam.mBools = {{"AutoStart", true}};
    // The world activity watches the circuit's start-finish line.
    freeRoam.mReferences = {{"StartLine", {stringhash32("region_l6r_finish")}, false}};
    // Its script: one state and a handler of MEnteringGameplay that counts
    // the deliveries in a persistent variable and prints the count, so a
    // career saved and loaded again shows the sessions it has seen.
    freeRoam.mBytes = {{"0xE4542E9B", 1}};
    core.mCollections.push_back(freeRoam);
    using K = GameplayAttributeDef::Kind;
    for (const char* def : {"0xA0697302", "0x918C796E", "0x857FE432", "0x9E8910EF"})
        core.mExtraDefinitions.push_back({def, K::Int});
    core.mExtraDefinitions.push_back({"0xE4542E9B", K::Byte});
    core.mExtraDefinitions.push_back({"0x0D038CFA", K::Byte});
    core.mExtraDefinitions.push_back({"0xB2AC32C7", K::Byte}); // a trigger that tells its exits
    core.mExtraDefinitions.push_back({"FilterBlocks", K::BlobArray});
    core.mExtraDefinitions.push_back({"bytecode", K::Blob});
    GameplayCollectionSpec initial = Child("freeroam_initial", Gameplay::kStateTemplateKey, TemplateBinding::State);
    initial.mShortName = "initial";
    initial.mInts = {{"0xA0697302", int32_t(stringhash32("world"))}};
    core.mCollections.push_back(initial);
    GameplayCollectionSpec handler = Child("freeroam_entering", Gameplay::kHandlerTemplateKey, TemplateBinding::Handler);
    handler.mInts = {{"0x918C796E", int32_t(stringhash32("freeroam_initial"))},
                     {"0x857FE432", int32_t(stringhash32("freeroam"))},
                     {"0x9E8910EF", int32_t(stringhash32("MEnteringGameplay"))}};
    std::vector<uint8_t> chunk;
    std::string error;
    if (!Luac50Compile(SampleWorldHandlerSource(), "=freeroam", chunk, error)) chunk.clear();
    handler.mBlobs = {{"bytecode", LZCompressBytes(chunk)}};
    core.mCollections.push_back(handler);
    // The same state answers the start line's reports and the race status's roaming.
    for (const SampleWorldHandler& h : SampleWorldHandlers()) {
        GameplayCollectionSpec c = Child(h.mName, Gameplay::kHandlerTemplateKey, TemplateBinding::Handler);
        c.mInts = {{"0x918C796E", int32_t(stringhash32("freeroam_initial"))},
                   {"0x857FE432", int32_t(stringhash32("freeroam"))},
                   {"0x9E8910EF", int32_t(stringhash32(h.mMessage))}};
        std::vector<uint8_t> code;
        if (!Luac50Compile(h.mSource, "=freeroam", code, error)) code.clear();
        c.mBlobs = {{"bytecode", LZCompressBytes(code)}};
        core.mCollections.push_back(c);
    }
    // What the event of a session stands on: one heat, no race, until an event starts.
    GameplayCollectionSpec event = Child("event", Gameplay::kActivityTemplateKey, TemplateBinding::None);
    event.mKey = Gameplay::kEventActivityKey;
    event.mReferences = {{"races", {0}, true}};
    core.mCollections.push_back(event);
    core.mExtraDefinitions.push_back({"races", K::ReferenceArray});
    AddSampleCareerMap(core);
    AddSampleOpponents(core);
    AddSampleRewards(core);

    // The bin holds its races; each race names its own vault and its layout.
    GameplayVaultSpec bin;
    bin.mName = "bin_sample";
    GameplayCollectionSpec binRoot = Child("bin_sample", stringhash32("race_bin"), TemplateBinding::None);
    binRoot.mTexts = {{"gameplayvault", "bin_sample"}};
    binRoot.mInts = {{"BinIndex", 1}};
    binRoot.mChildren = {stringhash32("race_sample")};
    for (const SampleRace& r : kSampleRaces) binRoot.mChildren.push_back(SampleRaceKey(r));
    GameplayCollectionSpec grip = Child("race_sample", stringhash32("race"), TemplateBinding::Activity);
    grip.mInts = {{"Variant", 3}, {"NumLaps", 2}};
    // Open from the start for quick race and the career.
    grip.mBools = {{"IsLoopingRace", true}, {"AvailableQR", true}};
    // Its id is what a run names it by (--set SkipFERaceID=1_1_1).
    grip.mTexts = {{"gameplayvault", "race_sample"}, {"EventID", "1_1_1"}};
    grip.mReferences = {{"TrackLayout", {stringhash32("track_l6r_layout")}, false}};
    AddSampleRaceScript(bin, grip);
    // The race-day map's ready-made day races a copy of the grip race whose
    // intro names the sample movie to play first.
    GameplayCollectionSpec quick = Child("race_sample_raceday", stringhash32("race"), TemplateBinding::Activity);
    quick.mInts = grip.mInts;
    quick.mBools = grip.mBools;
    quick.mTexts = {{"gameplayvault", "race_sample"}, {"EventID", "1_10_1"}};
    quick.mReferences = {{"TrackLayout", {stringhash32("track_l6r_layout")}, false}};
    AddSampleRaceScript(bin, quick, "raceday_", "Uq_Bumper");
    binRoot.mChildren.push_back(quick.Key());
    // The heats of the sample hub's event of heats: the grip race under the
    // event's id, raced only in that event (not offered to quick race).
    GameplayCollectionSpec heatsRace = Child("race_sample_heats", stringhash32("race"), TemplateBinding::Activity);
    heatsRace.mInts = grip.mInts;
    heatsRace.mBools = {{"IsLoopingRace", true}, {"AvailableQR", false}};
    heatsRace.mTexts = {{"gameplayvault", "race_sample"}, {"EventID", "1_1_2"}};
    heatsRace.mReferences = {{"TrackLayout", {stringhash32("track_l6r_layout")}, false}};
    AddSampleRaceScript(bin, heatsRace, "heats_");
    binRoot.mChildren.push_back(heatsRace.Key());
    bin.mCollections.insert(bin.mCollections.begin(), {binRoot, grip});
    // The other disciplines: two laps of the circuit, or one run up the strip.
    for (const char* def : {"FinishLine", "SectorTriggers", "SpeedTraps", "0x822179D1"})
        core.mExtraDefinitions.push_back(
            {def, std::string(def) == "FinishLine" ? GameplayAttributeDef::Kind::Reference : GameplayAttributeDef::Kind::ReferenceArray});
    core.mExtraDefinitions.push_back({"DDayRace", GameplayAttributeDef::Kind::Bool}); // the race-day race's flag
    core.mExtraDefinitions.push_back({"CheckpointsVisible", GameplayAttributeDef::Kind::Bool});
    size_t at = 2;
    for (const SampleRace& desc : kSampleRaces) {
        const bool run = desc.mDiscipline == Discipline::Run;
        GameplayCollectionSpec c = Child(desc.mName, stringhash32("race"), TemplateBinding::Activity);
        c.mKey = desc.mKey;
        c.mInts = {{"Variant", desc.mVariant}, {"NumLaps", run ? 1 : 2}};
        c.mBools = {{"IsLoopingRace", !run}, {"AvailableQR", !desc.mRaceDayOnly}};
        if (desc.mHeats > 0) c.mInts.push_back({"NumHeats", desc.mHeats});
        if (desc.mHandicap > 0) c.mInts.push_back({"HandicapMode", desc.mHandicap});
        if (desc.mDDay) c.mBools.push_back({"DDayRace", true});
        if (desc.mCheckpointsShown) c.mBools.push_back({"CheckpointsVisible", true});
        c.mTexts = {{"gameplayvault", "race_sample"}, {"EventID", desc.mEventId}};
        const char* layout = run ? "track_l6r_strip" : desc.mBendShortcut ? kSampleSideRouteLayout : "track_l6r_layout";
        c.mReferences = {{"TrackLayout", {stringhash32(layout)}, false}};
        AddSampleDisciplineRace(bin, c, desc);
        bin.mCollections.insert(bin.mCollections.begin() + at++, c);
    }
    // After the others (its key above the grip race's too): the race-day
    // editor's lists and its default race keep the grip race first.
    bin.mCollections.insert(bin.mCollections.begin() + at, quick);
    bin.mCollections.insert(bin.mCollections.begin() + at + 1, heatsRace);

    GameplayVaultSpec race;
    race.mName = "race_sample";
    race.mCollections = {Child("race_sample_activity", Gameplay::kActivityTemplateKey, TemplateBinding::Activity)};

    GameplayVaultSpec track;
    track.mName = "track_l6r";
    GameplayCollectionSpec trackRoot = Child("track_l6r", stringhash32("race_track"), TemplateBinding::None);
    trackRoot.mTexts = {{"gameplayvault", "track_l6r"}};
    // Its hubs' worlds load the development track (track number 1000 + region).
    trackRoot.mInts = {{"TrackRegion", 5000}};
    // Its layouts: the circuit and the drag strip, so a race on either is a
    // race on this track.
    trackRoot.mChildren = {stringhash32("track_l6r_layout"), stringhash32("track_l6r_strip")};
    track.mCollections = {trackRoot, OnCircuit("track_l6r_grid", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker,
                                               0.0f, 0.0f, 10.0f, 0.0f)};

    // The circuit: a 2,000 m loop; the start-finish line 50 m up the first
    // straight, a checkpoint on each straight and at each half circle's apex.
    GameplayVaultSpec region;
    region.mName = "region_l6r";
    const uint32_t checkpoint = kCheckpointTemplate;
    GameplayCollectionSpec layout = Child("track_l6r_layout", Gameplay::kTrackLayoutTemplateKey, TemplateBinding::TrackLayout);
    layout.mFloats = {{"TrackLength", 2000.0f}};
    layout.mTexts = {{"gameplayvault", "track_l6r"}};
    layout.mReferences = {{"racestart", {stringhash32("region_l6r_start")}, false},
                          {"racefinish", {stringhash32("region_l6r_finish")}, false},
                          {"Checkpoint",
                           {stringhash32("region_l6r_cp1"), stringhash32("region_l6r_cp2"), stringhash32("region_l6r_cp3"),
                            stringhash32("region_l6r_cp4")},
                           true}};
    layout.mShortArrays = {{"Barriers", {1, -2}}};
    // The track's own barrier group the race closes: the spur.
    layout.mTextArrays = {{"BarriersExtra", {"BARRIER_SPUR"}}};
    layout.mReferences.push_back({"Shortcuts", {stringhash32("region_l6r_shortcut")}, true});
    // The start-finish line is the line whose flare waits: off while the
    // field is in its first tenth of a lap, so the grid does not see it.
    region.mExtraDefinitions.push_back({"0xB0A24ADC", GameplayAttributeDef::Kind::Int});
    // A turn's arrow kind and side (1 a left turn), read where a race shows the turn ahead.
    region.mExtraDefinitions.push_back({"0x192E0068", GameplayAttributeDef::Kind::Int});
    region.mExtraDefinitions.push_back({"0xFC205AEB", GameplayAttributeDef::Kind::Int});
    layout.mInts = {{"0xB0A24ADC", int32_t(stringhash32("region_l6r_finish"))}};
    // On the infield road, 190 m across from the first straight, facing the back straight.
    GameplayCollectionSpec shortcut =
        OnCircuit("region_l6r_shortcut", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker, 190.0f, 0.0f, 300.0f, 270.0f);
    shortcut.mFloats = {{"ShortcutMinChance", 20.0f}, {"ShortcutMaxChance", 80.0f}};
    // The lines lie across the whole road: 20 m wide.
    const auto across = [](GameplayCollectionSpec c) {
        c.mFloats.push_back({"Width", 20.0f});
        return c;
    };
    // The loop is driven clockwise seen from above: both half circles are
    // long right-handers, an easy turn (kind 1).
    const auto turnAhead = [](GameplayCollectionSpec c) {
        c.mInts.push_back({"0x192E0068", 1});
        c.mInts.push_back({"0xFC205AEB", 0});
        return c;
    };
    // The start-finish line also tells when a car leaves it.
    GameplayCollectionSpec finish =
        across(OnCircuit("region_l6r_finish", kRaceLineTemplate, TemplateBinding::Trigger, 0.0f, 0.0f, 50.0f, 0.0f));
    finish.mBytes = {{"0xB2AC32C7", 1}};
    region.mCollections = {
        layout,
        OnCircuit("region_l6r_start", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker, 0.0f, 0.0f, 20.0f, 0.0f),
        finish,
        turnAhead(across(OnCircuit("region_l6r_cp1", checkpoint, TemplateBinding::Trigger, 0.0f, 0.0f, 300.0f, 0.0f))),
        across(OnCircuit("region_l6r_cp2", checkpoint, TemplateBinding::Trigger, 190.99f, 0.0f, 590.99f, 270.0f)),
        turnAhead(across(OnCircuit("region_l6r_cp3", checkpoint, TemplateBinding::Trigger, 381.97f, 8.0f, 200.0f, 180.0f))),
        across(OnCircuit("region_l6r_cp4", checkpoint, TemplateBinding::Trigger, 190.99f, 0.0f, -190.99f, 90.0f)),
        shortcut,
    };
    {
        // On the chord across the first bend's inside, half way, facing along it.
        GameplayCollectionSpec bend = OnCircuit("region_l6r_bend_shortcut", Gameplay::kMarkerTemplateKey,
                                                TemplateBinding::Marker, 31.225f, 0.0f, 492.24f, 330.0f);
        bend.mFloats = {{"ShortcutMinChance", 20.0f}, {"ShortcutMaxChance", 80.0f}};
        region.mCollections.push_back(bend);
        // The circuit as the track with the bend's shortcut lays it: both
        // shortcuts, the infield's first, and the same closed barriers.
        GameplayCollectionSpec bendLayout = layout;
        bendLayout.mName = kSampleSideRouteLayout;
        for (GameplayCollectionSpec::Reference& ref : bendLayout.mReferences)
            if (ref.mAttribute == "Shortcuts")
                ref.mTargets.push_back(stringhash32("region_l6r_bend_shortcut"));
        region.mCollections.push_back(bendLayout);
    }
    // The drag strip: an eighth of a mile (201 m) of the 400 m first straight
    // from the race's start, which leaves room to stop before the bend.
    GameplayCollectionSpec strip = Child("track_l6r_strip", Gameplay::kTrackLayoutTemplateKey, TemplateBinding::TrackLayout);
    strip.mFloats = {{"TrackLength", 201.0f}};
    strip.mTexts = {{"gameplayvault", "track_l6r"}};
    strip.mReferences = {{"racestart", {stringhash32("region_l6r_start")}, false},
                         {"racefinish", {stringhash32("region_l6r_strip_end")}, false}};
    strip.mShortArrays = {{"Barriers", {1, -2}}};
    strip.mTextArrays = {{"BarriersExtra", {"BARRIER_SPUR"}}};
    region.mCollections.push_back(strip);
    region.mCollections.push_back(
        across(OnCircuit("region_l6r_strip_end", kRaceLineTemplate, TemplateBinding::Trigger, 0.0f, 0.0f, 221.0f, 0.0f)));
    // The top-speed race's traps: at the ends of the two straights.
    region.mCollections.push_back(
        across(OnCircuit("region_l6r_trap1", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger, 0.0f, 0.0f, 380.0f, 0.0f)));
    region.mCollections.push_back(
        across(OnCircuit("region_l6r_trap2", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger, 381.97f, 1.17f, 50.0f, 180.0f)));

    return BuildGameplayPack({BuildGameplayVault(core), BuildGameplayVault(bin), BuildGameplayVault(race),
                              BuildGameplayVault(track), BuildGameplayVault(region)});
}

} // namespace kltools
