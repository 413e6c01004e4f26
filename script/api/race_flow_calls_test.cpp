// The race-flow calls and the global objects' methods driven by a script
// against a live race and hub: a small career map (two races, an engage
// trigger leading to each, a hub whose domination ends the career's stay),
// the race status with two racers, the race records, the event and the
// movie player. Each case sets the game up, runs its script and checks what
// the game then holds, not only what the script was told.
#include "script/api/race_flow.h"
#include "script/api/script_api.h"

#include "data/dal_manager.h"
#include "fe/ingame/hud.h"
#include "fe/ui/fe_bundle_flow.h"
#include "gameplay/career/career.h"
#include "gameplay/career/hub.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/career/message_adapters.h"
#include "gameplay/career/race_stats.h"
#include "gameplay/career/tier.h"
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/characters.h"
#include "gameplay/objects/movie_queue.h"
#include "gameplay/objects/presentation_test_support.h"
#include "gameplay/objects/stat_values.h"
#include "gameplay/objects/triggers.h"
#include "gameplay/opponents.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/opponents/race_records.h"
#include "gameplay/opponents/unlock_system.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_status.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "script/runtime/script_gameplay_calls.h"
#include "script/runtime/script_test_support.h"
#include "sim/iface/hud_event_calls.h"
#include "sim/iface/main_calls.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_system.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace GameplayTest;
using K_ = kltools::GameplayAttributeDef::Kind;

// The shared record the cases are judged by. Hooks, message handlers and StatsRecorder append a
// line each as they are called, and RunCases compares the whole list with a case's mLog, so a
// missing line, an extra one or a changed order fails the case. It is a namespace variable because
// the hooks are plain function pointers and cannot capture the fixture.
std::vector<std::string> sFlowCallsLog;

// A HUD that only counts the minimap refreshes it is asked for; without a
// bundle loader it stays uninitialised. The countdowns it is asked to begin
// are kept (1 for a silent one).
class MiniMapHud : public FEngHud {
public:
    // The HUD is tied to the player given here. Built through LoadedHud it comes out initialised,
    // since the loader hook reports the bundle as done; built directly, as the minimap case does,
    // it stays uninitialised and can still count refreshes.
    explicit MiniMapHud(IPlayer* player) : FEngHud(ePlayerHudType(4), "HUD_TEST", player, 0) {}
    // The override replaces the refresh itself, so the count says how often the game asked and
    // nothing is drawn. The unlock case relies on this: three UnlockRace calls, of which one names
    // a race, must leave the count at 1.
    void RefreshMiniMapItems() override { ++mRefreshes; }
    // The argument is kept per call and in order, so a case can tell a countdown in aloud ({0}), a
    // silent one ({1}) and none at all (an empty list).
    void BeginCountdown(int silent) override { mCountdowns.push_back(silent); }
    int mRefreshes = 0;
    std::vector<int> mCountdowns;
};

// The fixture's cars: a chassis whose drag boost a case sets, and a ground
// placement that puts the car where it is asked.
class RaceCar : public PresentationSupport::DamageCar, public SimTest::ChassisStub {
public:
    RaceCar() : SimTest::ChassisStub(this) {}
    // Answers the boost the case stored, whatever the car does. The staged launch case sets 0.96,
    // 0.95 and 1.0 here to probe which launches are counted.
    float GetDragBoost() const override { return mDragBoost; }
    // Takes the position as given, ignores the direction and the flag, and reports success. The
    // grid case can therefore read the place the race status worked out straight from mPosition,
    // with no ground height mixed in.
    bool SetVehicleOnGround(const UMath::Vector3& at, const UMath::Vector3&, bool) override {
        mPosition = at;
        return true;
    }
    // The car lives as long as the fixture, so a boost set by one case is still there in the next.
    // The case that uses it puts both cars back to 0.
    float mDragBoost = 0.0f;
};

// A car a computer can drive: its human AI keeps whether the computer has
// it, its vehicle AI the target it was given and whether it may start.
class DrivenCar : public PresentationSupport::DamageCar, public IHumanAI, public IVehicleAI {
public:
    DrivenCar() : IHumanAI(this), IVehicleAI(this) {}
    // Derived from mAiControl instead of being stored, so the car cannot claim that the player and
    // the computer both steer it.
    bool IsPlayerSteering() const override { return !mAiControl; }
    void SetAiControl(bool on) override { mAiControl = on; }
    float GetRoadCurvature() const override { return 0.0f; }
    float GetRoadOffset() const override { return 0.0f; }
    void SetDriverStyle(int) override {}
    bool GetForceBrakeLightsOn() const override { return false; }
    void SetReadyToStart(bool on) override { mReady = on; }
    void SetCanStart(bool on) override { mCanStart = on; }
    // The target itself is dropped and the calls are counted. That is enough to show that taking
    // the car aims it once and that handing it back does not aim it again.
    void AquireTarget(const UMath::Vector3&, const UMath::Vector3&, bool) override { ++mTargets; }
    // Both start flags begin false and change through the setters or by a case's own hand. The
    // hand-over case clears them between its two calls to see whether the second one writes them.
    bool mAiControl = false, mReady = false, mCanStart = false;
    int mTargets = 0;
};

// A statistics recorder that only notes the moments it is told of.
class StatsRecorder : public UCOM::Object, public IGameplayStats {
public:
    StatsRecorder() : UCOM::Object(1), IGameplayStats(this) {}
    // The moment is logged as its number, so the post-race and post-event updates read "stats 1"
    // and "stats 2". The recorder has to exist while the script runs and is destroyed by its case
    // afterwards, so later cases log no such lines.
    void UpdateStats(StatsUpdateType type) override { sFlowCallsLog.push_back("stats " + std::to_string(int(type))); }
};

// Declared ahead because the functions in Case take the fixture by reference before its class is
// defined.
class RaceFlowCalls;

// One case of a table: its set-up, its script and what the game then holds.
struct Case {
    // Goes into the failure trace, so a failed check in the shared loop names the case it belongs
    // to.
    const char* mWhat;
    // Runs after RunCases has cleared the racers, the race and the log, and before the script. A
    // null entry is skipped. What it changes outside that cleared state has to be undone in
    // mAfter, or the following cases inherit it.
    std::function<void(RaceFlowCalls&)> mSetUp;
    const char* mScript; // sets ok
    // Runs once the script's messages are delivered. Returning false fails the case, and a null
    // entry is skipped. It often runs further script lines, and what those log still counts,
    // because the log is compared afterwards.
    std::function<bool(RaceFlowCalls&)> mAfter;
    // The complete expected log, in order, from the set-up through mAfter. An empty list is a
    // check as well: it demands that no hook or handler was called.
    std::vector<std::string> mLog;
};

class RaceFlowCalls : public ScriptTest::ScriptFixture {
public:
    // Builds the game from the data up: a gameplay pack, the manager and race database over it,
    // the game singletons, the hooks, then the script state, and last the listeners. A failed
    // assertion here skips the test body but TearDown still runs, which is why TearDown checks the
    // manager before using it.
    void SetUp() override {
        // The database goes before the allocator is swapped, and TearDown likewise destroys it
        // before swapping back. Each database is thus taken down while the allocator it was built
        // under is in force.
        AttribTest::DestroyDatabase();
        mPreviousAlloc = AttribAlloc::OverrideAllocator(&mAlloc);
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        // The helpers supply the common race and career attributes. Those pushed below are the
        // further ones the collections here give values to, each declared with its kind; a new
        // attribute in a collection needs its definition as well.
        core.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        for (const auto& d : kltools::GameplayCareerDefinitions()) core.mExtraDefinitions.push_back(d);
        // The engage trigger's race key and the hub's domination check (printed keys).
        core.mExtraDefinitions.push_back({"0x277566F3", K_::Int});
        core.mExtraDefinitions.push_back({"0x97D64B08", K_::Bool});
        core.mExtraDefinitions.push_back({"RaceBehaviour", K_::Int});
        core.mExtraDefinitions.push_back({"NeverInQuickRace", K_::Bool});
        core.mExtraDefinitions.push_back({"KnockoutsPerLap", K_::Int});
        core.mExtraDefinitions.push_back({"DDayRace", K_::Bool});
        core.mExtraDefinitions.push_back({"CheckpointsVisible", K_::Bool});
        core.mCollections = kltools::GameplayTemplateSpecs();
        // These three hang below the activity template and act as parents themselves: the later
        // collections name K("race"), K("hub") or K("tier") as their parent. They are pushed ahead
        // of those children.
        for (const char* parent : {"hub", "tier", "race"}) {
            GameplayCollectionSpec p = Instance(parent, Gameplay::kActivityTemplateKey, TemplateBinding::None);
            p.mIsTemplate = true;
            core.mCollections.push_back(p);
        }
        // Race a's layout names its scenery and its fireworks; the hub its own and its hub-only sets.
        core.mExtraDefinitions.push_back({"FireworksSelectionSet", K_::TextArray});
        GameplayCollectionSpec layout = Instance("layout_a", Gameplay::kTrackLayoutTemplateKey, TemplateBinding::TrackLayout);
        // The set names come back in the presentation tests. RACE_A must be kept while racing and
        // dropped outside a race, and FIREWORKS is the group the fireworks call switches on, with
        // "NONE" in the same list standing for no group.
        layout.mTextArrays = {{"EnableSelectionSet", {"RACE_A"}}, {"FireworksSelectionSet", {"FIREWORKS", "NONE"}}};
        core.mCollections.push_back(layout);
        GameplayCollectionSpec a = Instance("race_a", K("race"), TemplateBinding::Activity);
        a.mTexts = {{"EventID", "E_a"}};
        a.mReferences = {{"TrackLayout", {K("layout_a")}, false}};
        // Read back through the scripts: behaviour 4 after SetRaceActivity(race_a), against 1 when
        // no race is current, and 2 knock-outs per lap from GRaceParameters.
        a.mInts = {{"RaceBehaviour", 4}, {"KnockoutsPerLap", 2}};
        // Not in the career until unlocked.
        a.mBools = {{"NeverInQuickRace", true}};
        GameplayCollectionSpec b = Instance("race_b", K("race"), TemplateBinding::Activity);
        b.mTexts = {{"EventID", "E_b"}};
        // race_b is the practice race of the cases: it skips the match-up screen, keeps damage to
        // restore and is prepared with the player alone. It has no NeverInQuickRace, so unlike
        // race_a it counts as unlocked without an UnlockRace call.
        b.mBools = {{"IsPracticeMode", true}};
        // A race from a start 50 m straight to its finish (no roads to follow).
        GameplayCollectionSpec lenStart = Instance("len_start", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
        GameplayCollectionSpec lenFinish = Instance("len_finish", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger);
        // The start keeps the default position at the origin, so the straight distance is the root
        // of 30 x 30 + 40 x 40 = 2500, which is 50. The race length case expects that figure
        // within a thousandth.
        lenFinish.mPosition[0] = 30.0f, lenFinish.mPosition[1] = 40.0f;
        GameplayCollectionSpec lenLayout = Instance("layout_len", Gameplay::kTrackLayoutTemplateKey, TemplateBinding::TrackLayout);
        lenLayout.mReferences = {{"racestart", {K("len_start")}, false}, {"racefinish", {K("len_finish")}, false}};
        GameplayCollectionSpec len = Instance("race_len", K("race"), TemplateBinding::Activity);
        len.mTexts = {{"EventID", "E_len"}};
        len.mReferences = {{"TrackLayout", {K("layout_len")}, false}};
        // The marker case needs a race that shows its checkpoints, and this is the one. race_a
        // leaves the attribute out, and the same case uses it to take the marker down again.
        len.mBools = {{"CheckpointsVisible", true}};
        for (const auto& c : {lenStart, lenFinish, lenLayout, len}) core.mCollections.push_back(c);
        // A grip race and a drag race by their variants (type codes 0 and 16).
        for (const auto& [name, variant] : {std::pair{"race_grip", 1}, std::pair{"race_drag", 6}}) {
            GameplayCollectionSpec r = Instance(name, K("race"), TemplateBinding::Activity);
            r.mTexts = {{"EventID", std::string("E_") + name}};
            r.mInts = {{"Variant", variant}};
            core.mCollections.push_back(r);
        }
        GameplayCollectionSpec dday = Instance("race_dday", K("race"), TemplateBinding::Activity);
        dday.mTexts = {{"EventID", "E_dday"}};
        // The flag DoDDayReset goes by: the same call leaves the opponents alone while race_a is
        // current and repairs them while this race is.
        dday.mBools = {{"DDayRace", true}};
        core.mCollections.push_back(dday);
        // A race whose own vault is out until the race is run.
        GameplayCollectionSpec v = Instance("race_v", K("race"), TemplateBinding::Activity);
        // The text has to match the name of the second vault in the pack below. The case on race_v
        // first asserts that this vault is not loaded, then finds it loaded after Activity.Run.
        v.mTexts = {{"EventID", "E_v"}, {"gameplayvault", "race_v"}};
        core.mCollections.push_back(a);
        core.mCollections.push_back(b);
        core.mCollections.push_back(v);
        // A turn of the route: its arrow (an eTURN_INDICATORS value) and flag, by their printed keys.
        core.mExtraDefinitions.push_back({"0x192E0068", K_::Int});
        core.mExtraDefinitions.push_back({"0xFC205AEB", K_::Int});
        GameplayCollectionSpec turn = Instance("turn_left", Gameplay::kTriggerTemplateKey, TemplateBinding::Trigger);
        // The values reach the HUD hook unchanged and are logged as "arrow 0 3 flagged": player 0,
        // indicator 3, and the flag because the second value is not zero.
        turn.mInts = {{"0x192E0068", 3}, {"0xFC205AEB", 1}};
        core.mCollections.push_back(turn);
        for (const char* race : {"race_a", "race_b"}) {
            GameplayCollectionSpec t = Instance((std::string("engage_") + race).c_str(), Gameplay::kTriggerTemplateKey,
                                                TemplateBinding::Trigger);
            // The attribute is a signed integer while keys are unsigned, so the key is cast; its
            // bits are kept, and a key above the signed range is merely stored as a negative
            // number. Each trigger is named "engage_" plus the race it leads to.
            t.mInts = {{"0x277566F3", int32_t(K(race))}};
            core.mCollections.push_back(t);
        }
        GameplayCollectionSpec hub = Instance("hub_end", K("hub"), TemplateBinding::Activity);
        hub.mTexts = {{"hub_id", "hub_end"}};
        // Domination takes 10 points here. The king hub case gives 20 and sees the career leave
        // for the map, which also needs the domination check set on the next line.
        hub.mInts = {{"HubType", 6}, {"DominateThreshold", 10}};
        hub.mBools = {{"0x97D64B08", true}};
        hub.mTextArrays = {{"EnableSelectionSet", {"HUB_A"}}, {"HubOnlySelectionSet", {"HUB_ONLY"}}};
        core.mCollections.push_back(hub);
        GameplayCollectionSpec plain = Instance("hub_plain", K("hub"), TemplateBinding::Activity);
        plain.mTexts = {{"hub_id", "hub_plain"}};
        // The same type and threshold as hub_end but no domination check, so the two hubs differ
        // in just the attribute under test. Drag starts do not count in here either, which the
        // countdown case uses.
        plain.mInts = {{"HubType", 6}, {"DominateThreshold", 10}};
        core.mCollections.push_back(plain);
        // A race day of two races outside the tier, whose drag starts count in
        // and whose named opponent is the world's driver.
        core.mExtraDefinitions.push_back({"TrackType", K_::Int});
        GameplayCollectionSpec day = Instance("hub_day", K("hub"), TemplateBinding::Activity);
        day.mTexts = {{"hub_id", "hub_day"}};
        // The two thresholds lie apart so that a hub can be won without being dominated: the
        // first-win case gives 7 points, which is over 5 and under 10.
        day.mInts = {{"HubType", 6}, {"WinThreshold", 5}, {"DominateThreshold", 10}, {"TrackType", 2}};
        // The order of the races is what event indexes count by: index 0 starts race_a and index 1
        // starts race_b. The named opponent is what the case on GHub:Reset expects at the front of
        // the hub's opponent list.
        day.mReferences = {{"Races", {K("race_a"), K("race_b")}, true}, {"Opponents", {K("char_world")}, true}};
        core.mCollections.push_back(day);
        // A driver of the world's own, for the race's start to clear off the roads.
        core.mCollections.push_back(Instance("char_world", K("character"), TemplateBinding::Character));
        GameplayCollectionSpec tier = Instance("tier_one", K("tier"), TemplateBinding::Activity);
        // hub_end and hub_plain make this tier the current one, while hub_day belongs to no tier.
        // UnlocksTier is followed by GTier:Unlock, which must open tier_two in the career.
        tier.mReferences = {{"Hubs", {K("hub_end"), K("hub_plain")}, true}, {"UnlocksTier", {K("tier_two")}, false}};
        core.mCollections.push_back(tier);
        core.mCollections.push_back(Instance("tier_two", K("tier"), TemplateBinding::Activity));
        kltools::GameplayVaultSpec raceVault;
        raceVault.mName = "race_v";
        // One marker is all this vault holds. It is kept out of the core vault so that loading it
        // can be observed on its own.
        raceVault.mCollections = {Instance("race_v_cop", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker)};
        // The pack holds the core vault and then race_v's. mImage has to stay as it is for the
        // whole test: the manager is handed its address a few lines below, and race_v's vault
        // comes in only when its race is run.
        mImage.Assign(
            kltools::BuildGameplayPack({kltools::BuildGameplayVault(core), kltools::BuildGameplayVault(raceVault)}));
        mManager = std::make_unique<GManager>();
        // Both pointers are set because both are used: the timer hooks below go through
        // GManagerBase::mObj, while other code goes through GManager::mObj. TearDown clears them
        // together.
        GManagerBase::mObj = GManager::mObj = mManager.get();
        mManager->InitializeInternalData();
        ASSERT_TRUE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        mManager->SetPackImage(mImage.Data());
        // The race database is in place, and registered as the current one, before vault streaming
        // is initialised and gameplay begins.
        mDatabase = std::make_unique<GRaceDatabase>();
        GRaceDatabase::mObj = mDatabase.get();
        mManager->InitializeVaultStreaming();
        mManager->BeginGameplay();
        // These four are shut down in the opposite order in TearDown: movie player, career, game,
        // statistics. Keep the two lists mirrored when adding another.
        GRaceStatistics::Init();
        GKerblineGame::Init();
        GCareer::Init();
        GMoviePlayer::Initialize();
        mGame = GKerblineGame::Get();
        ASSERT_NE(mGame, nullptr);
        ScriptApi::gRaceFlowCalls.mShowResults = [](int screen) { sFlowCallsLog.push_back("results " + std::to_string(screen)); };
        // Leaving for the front end is logged and not carried out, so the script state and the
        // game outlive the call. The cases tell the exits apart by the entry number: 6 and 8 for
        // the car lot and the safehouse, 25 for the map after a dominated hub.
        gMessageAdapterCalls.mQuitToFE = [](int entry, int location) {
            sFlowCallsLog.push_back("quit " + std::to_string(entry) + " " + std::to_string(location));
        };
        // The hooks are copied before anything below or a case changes them. Cases restore from
        // these copies as soon as they are done, and TearDown restores again for a case that ended
        // early.
        mSavedBind = LuaBindery::sCustomMethods;
        mSavedPrepare = gRacePrepareCalls, mSavedAI = gRaceAICalls, mSavedHudEvents = Sim::gHudEventCalls;
        mSavedMain = Sim::gMainCalls, mSavedBundles = gFEBundleLoader;
        // Has to be set before ScriptFixture::SetUp, which brings up the script state the methods
        // are bound into. TearDown puts the old binding back once that state is gone.
        LuaBindery::sCustomMethods = &ScriptApi::Bind;
        ScriptFixture::SetUp();
        // Turns a key held by a script into the live instance. Without it race_a and the other
        // globals would be mere keys to the calls, and RunCases asserts that such lookups succeed
        // before it trusts any case.
        Script::gGameplayCalls.mFindInstance = [](u32 key) { return GCollectionKey(key).GetInstance(); };
        // As the gameplay activity wires them: keys of instances, timers on the gameplay manager.
        Script::gGameplayCalls.mInstanceKey = [](const GRuntimeInstance* i) { return i ? i->GetCollection() : 0u; };
        // Uses the manager that is current at the time of the call, so the hook holds no pointer
        // of its own. The timer case then reads the timer back from mManager, the same object.
        Script::gGameplayCalls.mSetTimer = [](const char* name, float seconds) { GManagerBase::mObj->SetTimer(name, seconds); };
        Script::gGameplayCalls.mKillTimer = [](const char* name) { GManagerBase::mObj->KillTimer(name); };
        // Gives the scripts a global for each of these instances, named as its collection. Races
        // and triggers not listed here, such as race_grip or turn_left, are added by their cases
        // through SetKeyGlobal.
        for (const char* name : {"race_a", "race_b", "race_v", "race_len", "engage_race_a", "engage_race_b", "hub_end"}) {
            // The metatable is loaded and popped straight away so that it is there by the time the
            // box below refers to it. After lua_settable has taken the name and the box, the Lua
            // stack is as high as before.
            LuaBindery::LoadMetatable(State(), Script::kRuntimeInstanceMetatable);
            lua_pop(State(), 1);
            lua_pushstring(State(), name);
            Script::PushWordBox(State(), K(name), Script::kRuntimeInstanceMetatable);
            lua_settable(State(), LUA_GLOBALSINDEX);
        }
        using Verude::Handler;
        // One listener per message the cases look for, each writing a line to the log. The plus
        // sign turns a lambda into a plain function pointer, so none may capture. All listen on
        // the gameplay port but the hub car one, which is a front-end message. Delivery happens
        // when the event queue is flushed.
        mHandlers = {Handler::Create<MLoadingComplete>(+[](const MLoadingComplete&) { sFlowCallsLog.push_back("loaded"); },
                                                       Verude::kPortGameplay, 0),
                     Handler::Create<MNotifyAudioTransitionDone>(
                         +[](const MNotifyAudioTransitionDone&) { sFlowCallsLog.push_back("music done"); }, Verude::kPortGameplay, 0),
                     Handler::Create<MNotifyRacerFinished>(
                         +[](const MNotifyRacerFinished& m) { sFlowCallsLog.push_back("finished " + std::to_string(m.GetReason())); },
                         Verude::kPortGameplay, 0),
                     Handler::Create<MNotifyMovieFinished>(
                         +[](const MNotifyMovieFinished&) { sFlowCallsLog.push_back("movie finished"); }, Verude::kPortGameplay, 0),
                     Handler::Create<MNotifyRoamStarted>(+[](const MNotifyRoamStarted&) { sFlowCallsLog.push_back("roaming"); },
                                                         Verude::kPortGameplay, 0),
                     Handler::Create<MNotifyPlayerRanking>(
                         +[](const MNotifyPlayerRanking& m) {
                             // Logged as player index, then placement: "ranking 0 1" is the first
                             // player in first place.
                             sFlowCallsLog.push_back("ranking " + std::to_string(m.GetPlayerIndex()) + " " +
                                            std::to_string(m.GetPlacement()));
                         },
                         Verude::kPortGameplay, 0),
                     Handler::Create<MNotifyChallengePassed>(
                         +[](const MNotifyChallengePassed& m) {
                             // The quotes make an empty name visible: Game.ChallengeCompleted()
                             // posts the message without one and shows up as "challenge passed
                             // ''".
                             sFlowCallsLog.push_back(std::string("challenge passed '") + m.GetChallengeName() + "'");
                         },
                         Verude::kPortGameplay, 0),
                     Handler::Create<MNotifyFinished>(
                         +[](const MNotifyFinished& m) {
                             // The sender is a key. race_a's is written by name to keep the
                             // expected line readable, and another sender appears as a number so
                             // that a wrong one shows up in the failure.
                             sFlowCallsLog.push_back(m.GetSender() == K("race_a") ? "activity finished race_a"
                                                                         : "activity finished " + std::to_string(m.GetSender()));
                         },
                         Verude::kPortGameplay, 0),
                     Handler::Create<MHubEventStarted>(
                         +[](const MHubEventStarted&) { sFlowCallsLog.push_back("hub event started"); }, Verude::kPortGameplay, 0),
                     Handler::Create<MHubCarChanged>(
                         +[](const MHubCarChanged& m) {
                             sFlowCallsLog.push_back("hub car " + std::to_string(int(m.GetCarHandle())) + " " +
                                            std::to_string(m.GetPlayerIndex()));
                         },
                         Verude::kPortFrontend, 0)};
        // Last of all, so lines logged while the game was being set up do not count against the
        // first case or test.
        sFlowCallsLog.clear();
    }
    // Takes the game down roughly in the reverse of SetUp: listeners, HUD and script state first,
    // then the singletons, the vaults and the manager, and finally the hooks, the served values
    // and the allocator.
    void TearDown() override {
        // The listeners go first, so messages posted during the rest of the take-down no longer
        // reach the log.
        for (auto h : mHandlers) Verude::Handler::Destroy(h);
        // The player holds a plain pointer to the HUD that mHud owns. It is cleared before the HUD
        // is destroyed so that it does not dangle in between.
        mPlayer.mHud = nullptr;
        mHud.reset();
        mSecond.reset();
        // The script state ends while the manager and the singletons its calls lead to still
        // exist.
        ScriptFixture::TearDown();
        LuaBindery::sCustomMethods = mSavedBind;
        GMoviePlayer::Shutdown();
        GCareer::Shutdown();
        GKerblineGame::Shutdown();
        GRaceStatistics::Shutdown();
        mDatabase.reset();
        GRaceDatabase::mObj = nullptr;
        // Gameplay is ended only if it was begun: when SetUp stopped at loading the vaults, the
        // manager exists but BeginGameplay was not reached.
        if (mManager && mManager->GetInGameplay()) mManager->EndGameplay();
        if (mManager) {
            // From the inside out: the streaming buffers, then the game objects of each vault,
            // then the vaults that hold their data, and the manager last. Objects destroyed after
            // their vault would be left with data that is gone.
            mManager->ReleaseStreamingBuffers();
            for (unsigned i = 0; i < mManager->GetNumVaults(); ++i) mManager->GetVault(i)->DestroyGameplayObjects();
            mManager->DestroyVaults();
            mManager.reset();
        }
        // The two pointers go on naming the manager while it takes its objects and vaults down,
        // and are cleared only when that is finished.
        GManagerBase::mObj = nullptr;
        GManager::mObj = nullptr;
        // These two sets of calls are reset to empty, whereas the ones below return to the copies
        // SetUp made.
        Script::gGameplayCalls = {};
        ScriptApi::gRaceFlowCalls = {};
        gRacePrepareCalls = mSavedPrepare;
        gRaceAICalls = mSavedAI;
        Sim::gHudEventCalls = mSavedHudEvents;
        Sim::gMainCalls = mSavedMain;
        gFEBundleLoader = mSavedBundles;
        // Covers a case that served a value and stopped before its own Unserve, so that the served
        // data does not reach the next test in the program.
        gTheDALManager.Unserve(DALIds::kCareerCar);
        gTheDALManager.Unserve(3035);
        gMessageAdapterCalls = {};
        // The online case serves this value and does not take it back itself, so the cases after
        // it in the first table run with it served until here. A case that depends on being
        // offline has to remove it first, as the countdown case does.
        gTheDALManager.Unserve(DALIds::kEventIsOnline);
        AttribTest::DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPreviousAlloc);
    }
    // The race status and the event listen on "Gameplay" from before the
    // scripts register until after they go, as in the game.
    void StartBeforeScripts() override {
        GRaceStatus::Init();
        GEvent::Init();
    }
    // The reverse of the start order: the event goes before the race status.
    void StopAfterScripts() override {
        GEvent::Shutdown();
        GRaceStatus::Shutdown();
    }
    // Runs each case over the same race status and hub, their racers and
    // race cleared between cases.
    void RunCases(const Case* first, const Case* last) {
        // Checks the ground the cases stand on. Many calls ignore nil and unknown instances, so if
        // the names did not resolve, a case expecting nothing to happen would pass for the wrong
        // reason.
        ASSERT_NE(GCollectionKey(K("race_a")).GetInstance(), nullptr);
        ASSERT_NE(GCollectionKey(K("engage_race_a")).GetInstance(), nullptr);
        ASSERT_NE(Race("race_a"), nullptr);
        ASSERT_EQ(Run("ok = race_a ~= nil"), "");
        ASSERT_TRUE(Ok());
        for (const Case* it = first; it != last; ++it) {
            const Case& c = *it;
            SCOPED_TRACE(c.mWhat);
            // Resets what the cases share: racers, race, log, player lists, HUDs and the second
            // player. The current hub, opponents, race context, movie queue and hooks are left as
            // they are, so a case that changes those has to restore them or set them itself.
            GRaceStatus::fObj->ClearRacers();
            GRaceStatus::fObj->SetRaceParameters(nullptr);
            // Cleared after the racers and the race, so that whatever their removal logs is not
            // counted for the coming case.
            sFlowCallsLog.clear();
            // A case may have put the player into PLAYER_ALL. Taking it out of its lists and
            // adding it to the local one gives each case the same start.
            mPlayer.UnList();
            mPlayer.AddToList(PLAYER_LOCAL);
            mPlayer.mHud = nullptr;
            mHud.reset();
            mSecond.reset();
            if (c.mSetUp) c.mSetUp(*this);
            // A script error ends the whole table here, while a failed check further down is
            // recorded and the loop goes on to the next case.
            ASSERT_EQ(Run(c.mScript), "");
            // Delivers the messages the script posted. Until then they wait in the queue, so both
            // mAfter and the log comparison depend on this call.
            EventSys::Flush(0);
            EXPECT_TRUE(Ok());
            if (c.mAfter) {
                EXPECT_TRUE(c.mAfter(*this));
            }
            // Compared after mAfter, so messages that mAfter causes and flushes belong in mLog as
            // well.
            EXPECT_EQ(sFlowCallsLog, c.mLog);
        }
    }
    // A script run from a case's check, after its own script.
    std::string RunMore(const std::string& script) { return Run(script); }
    // Reads the global the script set last. RunCases does not clear it between cases, so each
    // script has to assign it. A missing or nil value reads as false, and the pop leaves the stack
    // as it was.
    bool Ok() {
        lua_getglobal(State(), "ok");
        const bool b = lua_toboolean(State(), -1) != 0;
        lua_pop(State(), 1);
        return b;
    }
    // Hands out the database's own entry, not a copy. The heat case depends on that: it compares
    // this pointer with the current race to show that the heat runs on a copy.
    GRaceParameters* Race(const char* name) const { return mDatabase->GetRaceFromKey(K(name)); }
    // Two racers on the grid: the player's car (driver class 0) and a computer's.
    void Field() {
        mPlayerCar.SetDriverClass(0);
        mComputerCar.SetDriverClass(1);
        // The order of adding gives the record indexes the scripts use: 0 for the player's car, 1
        // for the computer's. Neither record has an opponent behind it; cases that need opponents
        // or a local racer use LocalField.
        GRaceStatus::fObj->AddSimablePlayer(&mPlayerCar);
        GRaceStatus::fObj->AddSimablePlayer(&mComputerCar);
    }

    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPreviousAlloc = nullptr;
    // Declared before the manager, so it outlives it: members are destroyed in the reverse of
    // their order here, and the manager keeps the address of these bytes.
    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
    std::unique_ptr<GRaceDatabase> mDatabase;
    GKerblineGame* mGame = nullptr;
    // The same two cars serve every case of a test. RunCases does not reset them, so a case that
    // stops, stages, moves or damages one has to put its fields back.
    RaceCar mPlayerCar, mComputerCar;
    std::unique_ptr<DrivenCar> mDriven; // a case's car a computer can drive
    // A key as the scripts hold one (a word box), under a global name, set by
    // the case that needs it: a delivery's heap reset takes the script heap
    // back to its snapshot, and globals set since may go with it.
    void SetKeyGlobal(const char* name, u32 key) {
        LuaBindery::LoadMetatable(State(), Script::kRuntimeInstanceMetatable);
        lua_pop(State(), 1);
        lua_pushstring(State(), name);
        Script::PushWordBox(State(), key, Script::kRuntimeInstanceMetatable);
        lua_settable(State(), LUA_GLOBALSINDEX);
    }
    // The player's HUD, initialised as a loaded bundle leaves it.
    void LoadedHud() {
        // Answers the load at once: the callback runs inside the HUD's constructor and no bundle
        // is returned. The HUD thus finds itself loaded without a file being read.
        gFEBundleLoader.mLoad = [](const char*, int, void (*done)(void*)) -> void* {
            done(nullptr);
            return nullptr;
        };
        mHud = std::make_unique<MiniMapHud>(&mPlayer);
        // The hook is needed only while the HUD is being built. Putting the old one back here
        // keeps a HUD made later in the same test from loading this way.
        gFEBundleLoader = mSavedBundles;
        mPlayer.mHud = mHud.get();
    }
    PresentationSupport::TestPlayer mPlayer{0};
    std::unique_ptr<MiniMapHud> mHud; // the player's, when a case gives it one
    std::unique_ptr<PresentationSupport::TestPlayer> mSecond; // a second local player, when a case asks for one
    // The player's opponent on the first grid place, and a computer's
    // opponent on the second; both are local racers.
    GOpponent* LocalField() {
        // Car and player point at each other: the player finds its car, and the car answers that
        // it is a player's. EndLocalField undoes the car's side.
        mPlayer.mCar = &mPlayerCar;
        mPlayerCar.mPlayer = &mPlayer;
        GOpponentManager& opponents = GOpponentManager::Get();
        // The ids 41 and 42 are how the cases find these opponents again, through
        // GOpponentManager::Find or GetRacerInfoByOpponentId.
        GOpponent* me = opponents.CreateLocalHumanOpponent("me", 41);
        UCOM::QueryInterface<GILocalHumanOpponent>(static_cast<GIOpponent*>(me))->SetPlayer(&mPlayer);
        // This is what puts the player's car on the record list. It has to come before the
        // computer's car is added, since the cases count on index 0 for the player and index 1 for
        // the rival.
        me->Prepare(GIOpponent::Flags{});
        GOpponent* rival = opponents.CreateAIOpponent("rival", 42);
        // The computer's record is made from the car and joined to its opponent by hand, without
        // preparing that opponent. The opponent itself therefore has no car, which is why repairs
        // asked of it leave GetPendingRepairs at 0.
        GRaceStatus::fObj->AddSimablePlayer(&mComputerCar)->SetOpponent(rival);
        return me;
    }
    // Has to be called by each case that called LocalField, since RunCases does not remove
    // opponents. If the case also gave them to the race status with AddOpponent, ClearOpponents
    // goes first, while they still exist.
    void EndLocalField() {
        GOpponentManager::Get().RemoveAllOpponents();
        mPlayerCar.mPlayer = nullptr;
    }
    std::vector<Verude::HHANDLER> mHandlers;
    void (*mSavedBind)(lua_State*) = nullptr;
    // The hooks cases change, as the program's statics left them.
    GRacePrepareCalls mSavedPrepare;
    GRaceAICalls mSavedAI;
    Sim::HudEventCalls mSavedHudEvents;
    Sim::MainCalls mSavedMain;
    FEBundleLoaderCalls mSavedBundles;
    // Unlike the hooks above, this and mSavedMovies are not filled by SetUp. The case that changes
    // the calls saves them here first and restores them itself.
    Sim::RenderCalls mSavedRender;
    GMovieCalls mSavedMovies;
    std::unique_ptr<StatsRecorder> mRecorder; // a case's recorder of the statistics moments
};


// The functions of the Game and Activity tables, with a few of the race status and the movie
// player. The cases run in order over one game, so what the game remembers carries over: race_a,
// unlocked by the third case, stays unlocked for the rest.
TEST_F(RaceFlowCalls, EachCallDoesWhatTheGameAsks) {
    const Case cases[] = {
        {"a race activity becomes the current race; a startup race not chosen is cleared",
         [](RaceFlowCalls& f) {
             // Chooses a copy of race_b as the startup race. When the script then makes race_a
             // current, the choice no longer matches and must be gone, which the check below reads
             // as a null startup race.
             GRaceDatabase* db = f.mDatabase.get();
             db->SetStartupRace(db->AllocCustomRace(f.Race("race_b")), GRace::kRaceContext_Career);
         },
         "Game.SetRaceActivity(race_a)\n"
         "ok = RaceStatus:GetRaceBehaviour() == 4 and GRaceParameters ~= nil and not Game.IsPracticeMode()\n"
         "  and not Game.ShouldSkipMatchupScreen() and not Game.IsSlotcarRace()",
         [](RaceFlowCalls& f) {
             return GRaceStatus::fObj->GetRaceParameters() == f.Race("race_a") && !f.mDatabase->GetStartupRace();
         },
         {}},
        {"a practice race skips the match-up screen; an instance that is no race leaves none",
         nullptr,
         "Game.SetRaceActivity(race_b)\n"
         "ok = Game.IsPracticeMode() and Game.ShouldSkipMatchupScreen()\n"
         "Game.SetRaceActivity(hub_end)\n"
         "ok = ok and not Game.IsPracticeMode() and RaceStatus:GetRaceBehaviour() == 1",
         [](RaceFlowCalls&) { return GRaceStatus::fObj->GetRaceParameters() == nullptr; },
         {}},
        {"a locked race unlocks in the career; its engage trigger then leads to an unlocked race, shown on the "
         "player's minimap",
         [](RaceFlowCalls& f) {
             // Built without a loader hook, so this HUD is not initialised; counting refresh
             // requests does not need more.
             f.mHud = std::make_unique<MiniMapHud>(&f.mPlayer);
             f.mPlayer.mHud = f.mHud.get();
         },
         "before = Game.IsRaceUnlocked(race_a) or Game.IsTargetRaceUnlocked(engage_race_a)\n"
         "Game.UnlockRace(race_a) Game.UnlockRace(nil) Game.UnlockRace(hub_end)\n"
         "ok = not before and Game.IsRaceUnlocked(race_a) and Game.IsTargetRaceUnlocked(engage_race_a)\n"
         "  and Game.IsRaceUnlocked(race_b) and Game.IsTargetRaceUnlocked(engage_race_b)\n"
         "  and not Game.IsRaceUnlocked(nil) and not Game.IsTargetRaceUnlocked(race_a)",
         [](RaceFlowCalls& f) {
             // Only the call that found a race refreshed the minimap.
             return GUnlockRace::IsUnlocked(f.Race("race_a")->GetEventHash(), GRace::kRaceContext_Career) &&
                    f.mHud->mRefreshes == 1;
         },
         {}},
        {"a race counts as completed once its finished career race stored its scores",
         [](RaceFlowCalls& f) {
             f.Field();
             f.mPlayer.mCar = &f.mPlayerCar;
             f.mPlayer.AddToList(PLAYER_ALL);
         },
         "Game.SetRaceActivity(race_a)\n"
         "before = Game.IsRaceCompleted(race_a)\n"
         "Game.UpdateScores()\n"
         "ok = not before and Game.IsRaceCompleted(race_a) and not Game.IsRaceCompleted(race_b)\n"
         "  and not Game.IsRaceCompleted(nil)",
         nullptr,
         {}},
        {"human players are done when the player's car finished, whatever the computers do",
         [](RaceFlowCalls& f) { f.Field(); },
         "before = Game.AllHumanPlayersDone()\n"
         "RaceStatus:GetRacerInfoByIndex(0):FinishRace(2)\n"
         "ok = not before and Game.AllHumanPlayersDone() and not Game.AllRacersDone()",
         nullptr,
         {}},
        {"the world's availability flags are the gameplay manager's",
         [](RaceFlowCalls& f) {
             // Two of the icon classes are switched on and the safehouse one is left alone, so the
             // script can tell that each call asks for its own flag.
             f.mManager->SetIconClassVisible(GManager::kIconClass_AllowEngageEvents, true);
             f.mManager->SetIconClassVisible(GManager::kIconClass_AllowMenuGates, true);
         },
         "ok = Game.AllowEngageEvents() and Game.AllowMenuGates() and not Game.AllowEngageSafehouse()",
         nullptr,
         {}},
        {"offline: no online game and no online results screen",
         nullptr,
         "ok = not Game.IsOnlineGame() and not Game.ShowOnlinePostRaceScreen()",
         nullptr,
         {}},
        {"online: the online results screen shows",
         [](RaceFlowCalls&) { ASSERT_TRUE(gTheDALManager.ServeInt(DALIds::kEventIsOnline, 1)); },
         "ok = Game.IsOnlineGame() and Game.ShowOnlinePostRaceScreen()",
         nullptr,
         {"results 3"}},
        {"the car lot and the safehouse leave for the front end at their entry points",
         nullptr,
         "Game.JumpToCarLot() Game.JumpToSafeHouse() ok = true",
         nullptr,
         {"quit 6 0", "quit 8 0"}},
        {"a race started from the world runs its activity",
         nullptr,
         "Game.StartRaceFromInGame('E_b') Game.StartRaceFromInGame('none') ok = true",
         [](RaceFlowCalls&) { return GRuntimeInstance::FindObject<GActivity>(K("race_b"))->IsRunning(); },
         {}},
        {"a race started from the world while its activity runs starts over, its variables gone",
         [](RaceFlowCalls& f) {
             // The activity is already running and has a block of stored state. Running alone
             // would look the same before and after, so the missing block in the check is what
             // shows that it was started afresh and not just left running.
             GRuntimeInstance::FindObject<GActivity>(K("race_b"))->Run();
             ASSERT_NE(f.mManager->AllocObjectStateBlock(K("race_b"), 8, false), nullptr);
         },
         "Game.StartRaceFromInGame('E_b') ok = true",
         [](RaceFlowCalls& f) {
             return GRuntimeInstance::FindObject<GActivity>(K("race_b"))->IsRunning() &&
                    f.mManager->GetObjectStateBlock(K("race_b")) == nullptr;
         },
         {}},
        {"an undominated hub, or a dominated one without the check, stays",
         [](RaceFlowCalls& f) {
             ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_end"));
             f.mGame->GetCurrentHub()->AppendScore(0, 5);
             // hub_plain becomes the current hub with 20 points against a threshold of 10. It has
             // no domination check among its attributes, so the score by itself must not end the
             // career's stay.
             ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_plain"));
             f.mGame->GetCurrentHub()->AppendScore(0, 20);
         },
         "ok = not Game.CheckKingHubDominated()",
         nullptr,
         {}},
        {"a dominated king hub ends the career's stay, forgets the saved hub and goes to the map",
         [](RaceFlowCalls& f) {
             // The hub with the domination check, given 20 points against its threshold of 10. The
             // answer must be true, and the exit to the front end is logged once.
             ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_end"));
             f.mGame->GetCurrentHub()->AppendScore(0, 20);
         },
         "ok = Game.CheckKingHubDominated()",
         nullptr,
         {"quit 25 0"}},
        {"racer records answer their state, countdown and disconnection",
         [](RaceFlowCalls& f) { f.Field(); },
         "local r = RaceStatus:GetRacerInfoByIndex(1)\n"
         "r:SetState(5) r:SetCountdownDisabled(true)\n"
         "ok = r:GetState() == 5 and r:IsCountdownDisabled() and not r:GetDidDisconnect()\n"
         "r:SetCountdownDisabled(false)\n"
         "ok = ok and not r:IsCountdownDisabled() and RaceStatus:GetRacerInfoByOpponentId(7) == nil",
         nullptr,
         {}},
        {"the race status keeps its checkpoint triggers, triggers only",
         nullptr,
         "RaceStatus:AddCheckpoint(engage_race_a) RaceStatus:AddCheckpoint(race_a) RaceStatus:AddCheckpoint(engage_race_b)"
         " ok = true",
         [](RaceFlowCalls& f) {
             GRaceStatus* rs = GRaceStatus::fObj;
             // Three instances were offered and two are kept: race_a is not a trigger, so
             // engage_race_b follows engage_race_a directly and stands at index 1. The result is
             // stored before the next line clears the list.
             const bool two = rs->GetCheckpointCount() == 2 && rs->GetCheckpoint(1)->GetCollection() == K("engage_race_b");
             EXPECT_EQ(f.RunMore("RaceStatus:ClearCheckpoints()"), "");
             return two && rs->GetCheckpointCount() == 0;
         },
         {}},
        {"the script hears that loading and the music transition are done on the next tick",
         nullptr,
         "RaceStatus:NotifyScriptWhenLoaded() RaceStatus:SetWaitForMusicTransition() ok = true",
         [](RaceFlowCalls&) {
             // Two ticks, each with its messages delivered. The log expects "loaded" and "music
             // done" once each, so the second tick shows that a request answered on the first is
             // not answered again.
             GRaceStatus::fObj->Update(0.0f);
             EventSys::Flush(0);
             GRaceStatus::fObj->Update(0.0f);
             EventSys::Flush(0);
             return !GRaceStatus::fObj->GetNotifyScriptWhenLoaded() && !GRaceStatus::fObj->GetWaitForMusicTransition();
         },
         {"loaded", "music done"}},
        {"a started race is measured from its start to its finish",
         nullptr,
         "Game.SetRaceActivity(race_len) Game.StartRace(race_len) ok = true",
         [](RaceFlowCalls&) { return std::fabs(GRaceStatus::fObj->GetRaceLength() - 50.0f) < 1e-3f; },
         {}},
        {"a race activity runs on its race's data: the race's own vault is in before its script starts",
         [](RaceFlowCalls& f) { ASSERT_FALSE(f.mManager->FindVault("race_v")->IsLoaded()); },
         "Activity.Run(race_v) Activity.Run(nil) ok = true",
         [](RaceFlowCalls& f) {
             return f.mManager->FindVault("race_v")->IsLoaded() &&
                    GRuntimeInstance::FindObject<GActivity>(K("race_v"))->IsRunning();
         },
         {}},
        {"the movie player queues what a script asks",
         nullptr,
         "GMoviePlayer:Queue('intro01') GMoviePlayer:Queue('../x') ok = true",
         [](RaceFlowCalls&) { return GMoviePlayer::Get()->IsQueued("intro01") && !GMoviePlayer::Get()->IsQueued("../x"); },
         {}},
        {"a local racer's crossing is posted as a racing finish while it races, as another otherwise; a racer from "
         "elsewhere, nil and a racer already finished post nothing, and a local racer's finish completes its race",
         [](RaceFlowCalls& f) {
             // Makes three records: the player at 0, the rival at 1 and, below, a car without an
             // opponent at 2, the one the script expects not to be a local racer.
             f.LocalField();
             f.mDriven = std::make_unique<DrivenCar>();
             GRaceStatus::fObj->AddSimablePlayer(f.mDriven.get()); // no opponent: not this console's
         },
         "local c = RaceStatus:GetRacerInfoByIndex(1)\n"
         "c:SetState(8) Game.NotifyRacerFinished(c:GetSimable())\n"
         "c:SetState(5) Game.NotifyRacerFinished(c:GetSimable())\n"
         "Game.NotifyRacerFinished(RaceStatus:GetRacerInfoByIndex(2):GetSimable()) Game.NotifyRacerFinished(nil)\n"
         "Game.NotifyRaceFinished(c:GetSimable()) ok = not RaceStatus:GetRacerInfoByIndex(2):GetIsLocalRacer()",
         [](RaceFlowCalls& f) {
             GRacerInfo* c = GRaceStatus::fObj->GetRacerInfo(1);
             // Read before the finish reason is written, so it shows the work of
             // NotifyRaceFinished alone: the racer's share of the race stands at 100.
             const bool completed = c->GetHudPctRaceComplete() == 100.0f;
             // Marks the record finished and asks once more. The flush matters: if the call did
             // post a message, it would be delivered now and turn up as a third line in the log.
             c->SetFinishReason(GRacerFinish::kFinished);
             EXPECT_EQ(f.RunMore("Game.NotifyRacerFinished(RaceStatus:GetRacerInfoByIndex(1):GetSimable())"), "");
             EventSys::Flush(0);
             // The race status lets go of its records before the car behind the third one is
             // destroyed.
             GRaceStatus::fObj->ClearRacers();
             f.mDriven.reset();
             f.EndLocalField();
             return completed;
         },
         {"finished 6", "finished 1034"}},
        {"the calls without effect leave the running race as it was and answer their constants",
         [](RaceFlowCalls& f) { f.Field(); },
         "Game.SetRaceActivity(race_a) local r = RaceStatus:GetRacerInfoByIndex(1) r:SetState(5)\n"
         "Game.SetRacerLapsLeft(1, 3) Game.NotifyTurnFinished() Game.CareerPostRaceFlow() Game.YouWon()\n"
         "Game.EnterRaceActivity() Game.ExitRaceActivity() Game.DumpLapTime() Game.HideRaceOverSummary()\n"
         "Game.DoSpecialFinalization(race_a)\n"
         "ok = not Game.InfiniteLaps() and not Game.DoSpecialSetup(race_a) and not Game.IsLANGame()\n"
         "  and Game.GetPlayerClass() == 0 and r:GetState() == 5 and r:GetLapsCompleted() == 0\n"
         "  and not r:IsFinishedRacing() and RaceStatus:GetNumRacers() == 2",
         [](RaceFlowCalls& f) { return GRaceStatus::fObj->GetRaceParameters() == f.Race("race_a"); },
         {}},
        {"a local racer's challenge completes as its finish; the challenge passed and an activity's finish are posted",
         [](RaceFlowCalls& f) { f.LocalField(); },
         "Game.ChallengeComplete(RaceStatus:GetRacerInfoByIndex(1):GetSimable()) Game.ChallengeComplete(nil)\n"
         "Game.ChallengeCompleted() Game.NotifyActivityFinsihed(race_a) ok = true",
         [](RaceFlowCalls& f) {
             f.EndLocalField();
             return true;
         },
         {"finished 258", "challenge passed ''", "activity finished race_a"}},
        {"the race-over summary shows for the one local player of a one-player game only",
         [](RaceFlowCalls&) { Sim::gMainCalls.mCountLocalPlayers = [] { return 1; }; },
         "Game.ShowRaceOverSummary() ok = not Game.IsSplitScreen()",
         [](RaceFlowCalls& f) {
             // The summary is an event of the general queue, run by the flush after the script.
             const int alone = EventSys::Flush(EventSys::kQueueGeneral);
             // Flush returns how many events it ran. The script's own summary was already run by
             // the flush in RunCases, so the count above is 0; this second request leaves one
             // event waiting, and the count is 1.
             EXPECT_EQ(f.RunMore("Game.ShowRaceOverSummary()"), "");
             const int once = EventSys::Flush(EventSys::kQueueGeneral);
             // With two local players the script sees a split screen and the same call must queue
             // nothing, so the flush runs 0 events.
             Sim::gMainCalls.mCountLocalPlayers = [] { return 2; };
             EXPECT_EQ(f.RunMore("Game.ShowRaceOverSummary() ok = Game.IsSplitScreen()"), "");
             const bool split = f.Ok() && EventSys::Flush(EventSys::kQueueGeneral) == 0;
             Sim::gMainCalls.mCountLocalPlayers = [] { return 1; };
             // Back to a one-player game, but with no player in the local list. There is nobody to
             // show the summary to, so again nothing is queued.
             f.mPlayer.UnList();
             EXPECT_EQ(f.RunMore("Game.ShowRaceOverSummary()"), "");
             const bool nobody = EventSys::Flush(EventSys::kQueueGeneral) == 0;
             Sim::gMainCalls = f.mSavedMain;
             return alone == 0 && once == 1 && split && nobody;
         },
         {}},
        {"the player won once its car finished first; a computer's win is none",
         [](RaceFlowCalls& f) {
             // The player's car is ranked first before the script starts. The first question must
             // still answer no, since a ranking counts as a win only when the car has finished.
             f.Field();
             f.mPlayer.mCar = &f.mPlayerCar;
             f.mPlayerCar.mPlayer = &f.mPlayer;
             f.mPlayer.AddToList(PLAYER_ALL);
             GRaceStatus::fObj->GetRacerInfo(0)->SetRanking(1);
         },
         "local before = Game.PlayerWon()\n"
         "RaceStatus:GetRacerInfoByIndex(0):FinishRace(2)\n"
         "ok = not before and Game.PlayerWon()",
         [](RaceFlowCalls& f) {
             // Swaps the places and lets the computer finish. The player's record is still
             // finished from the script above, but now in second place, so PlayerWon must answer
             // no.
             GRaceStatus::fObj->GetRacerInfo(0)->SetRanking(2);
             GRaceStatus::fObj->GetRacerInfo(1)->SetRanking(1);
             EXPECT_EQ(f.RunMore("RaceStatus:GetRacerInfoByIndex(1):FinishRace(2) ok = not Game.PlayerWon()"), "");
             f.mPlayerCar.mPlayer = nullptr;
             return f.Ok();
         },
         {}},
        {"the development setting and the simulation clock are read as they stand",
         [](RaceFlowCalls&) {
             SkipCareerIntro = true;
             Sim::Internal::mTime = 12.5f;
         },
         "ok = Game.SkipCareerIntro() and Game.GetSimTime() == 12.5",
         [](RaceFlowCalls& f) {
             // Puts both globals back, as later cases share them, and asks again: answers that
             // follow the change show that the calls read the values each time and did not keep
             // the first ones.
             SkipCareerIntro = false;
             Sim::Internal::mTime = 0.0f;
             EXPECT_EQ(f.RunMore("ok = not Game.SkipCareerIntro() and Game.GetSimTime() == 0"), "");
             return f.Ok();
         },
         {}},
        {"a script's named timer runs on the gameplay manager until it is killed",
         nullptr,
         "Game.SetTimer('lap', 30) Game.SetTimer('gone', 5) Game.KillTimer('gone') ok = true",
         [](RaceFlowCalls& f) {
             // Starts at a value no running timer gives. No tick passes between setting and
             // reading, so the full 30 seconds must be left, exactly; a killed timer is not found
             // at all. ResetTimers then drops 'lap' for the cases that follow.
             float left = -1.0f;
             const bool lap = f.mManager->GetTimerTimeRemaining("lap", &left) && left == 30.0f;
             const bool gone = !f.mManager->GetTimerTimeRemaining("gone", &left);
             f.mManager->ResetTimers();
             return lap && gone;
         },
         {}},
        {"a running activity is suspended; nil and an instance that is no activity change nothing",
         [](RaceFlowCalls& f) {
             // The activity is run here so that the script has something to suspend. engage_race_a
             // is a trigger and no activity, and it is named afresh because earlier deliveries may
             // have taken the global away.
             GRuntimeInstance::FindObject<GActivity>(K("race_b"))->Run();
             ASSERT_TRUE(GRuntimeInstance::FindObject<GActivity>(K("race_b"))->IsRunning());
             f.SetKeyGlobal("engage_race_a", K("engage_race_a"));
         },
         "Activity.Suspend(engage_race_a) Activity.Suspend(nil) Activity.Suspend(race_b) ok = true",
         [](RaceFlowCalls&) { return !GRuntimeInstance::FindObject<GActivity>(K("race_b"))->IsRunning(); },
         {}},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// The global objects' and the bound classes' methods against the same game,
// in a fresh script state of their own.
TEST_F(RaceFlowCalls, EachMethodDoesWhatItsClassSays) {
    // Methods of RaceStatus, the racer records, GHub, GTier, GEvent, KerblineGame and the movie
    // player. It is a separate test, so it starts from a new game and nothing the first table left
    // reaches it; within the table, state carries over as described at RunCases.
    const Case cases[] = {
        {"racer states are set for all, caught up from one state, and checked for all, for each kind and for none",
         [](RaceFlowCalls& f) {
             // Trace of the script: both racers go to 4, the computer's to 6, and the catch-up
             // from 4 to 7 moves the player alone. Kind 1 then finds the human in 7, kind 2 finds
             // the computer's racer not in 7, and kind 3 holds for state 99, in which no racer is.
             f.Field();
             f.mPlayerCar.mPlayer = &f.mPlayer; // the human racer: its car is a player's
         },
         "RaceStatus:StateOverrideAll(4)\n"
         "local all4 = RaceStatus:StateCheckAll(4) and not RaceStatus:StateCheckAll(5)\n"
         "RaceStatus:GetRacerInfoByIndex(1):SetState(6)\n"
         "RaceStatus:StateCatchupAll(4, 7)\n"
         "ok = all4 and RaceStatus:GetRacerInfoByIndex(0):GetState() == 7 and RaceStatus:GetRacerInfoByIndex(1):GetState() == 6\n"
         "  and RaceStatus:StateCheck(7, 1) and not RaceStatus:StateCheck(7, 2) and RaceStatus:StateCheck(99, 3)\n"
         "  and RaceStatus:GetNumRacers() == 2",
         [](RaceFlowCalls& f) {
             // RunCases does not touch the car's link to its player, so the case removes it;
             // otherwise the next case's car 0 would still count as a player's.
             f.mPlayerCar.mPlayer = nullptr;
             return true;
         },
         {}},
        {"the race clock starts and stops; bonus and task time, flags and the handicap are kept",
         nullptr,
         "Game.SetRaceActivity(race_a)\n"
         "RaceStatus:StartMasterTimer() RaceStatus:AwardBonusTime(10) RaceStatus:AwardBonusTime(2.5) RaceStatus:SetTaskTime(5)\n"
         "RaceStatus:SetIsLoading(true) RaceStatus:SetActivelyRacing(true) RaceStatus:SetHasBeenWon(true)\n"
         "RaceStatus:SetIsRestartAllowed(false) RaceStatus:EnterSuddenDeath() RaceStatus:SetHandicap(1.5)\n"
         "ok = true",
         [](RaceFlowCalls& f) {
             GRaceStatus* rs = GRaceStatus::fObj;
             // Taken before the clock is stopped, so the two halves of the check see both sides.
             // The bonus awards add up, 10 + 2.5 = 12.5, while the task time is simply set.
             const bool running = rs->IsMasterTimerRunning();
             EXPECT_EQ(f.RunMore("RaceStatus:StopMasterTimer()"), "");
             const bool kept = running && !rs->IsMasterTimerRunning() && rs->GetBonusTime() == 12.5f &&
                               rs->GetTaskTime() == 5.0f && rs->GetIsLoading() && rs->GetActivelyRacing() &&
                               rs->GetHasBeenWon() && !rs->GetIsRestartAllowed() && rs->IsSuddenDeath() &&
                               rs->GetHandicap() == 1.5f;
             // One race status serves the whole table, so the flags, the handicap and the task
             // time are put back for the following cases.
             rs->SetIsLoading(false), rs->SetActivelyRacing(false), rs->SetHasBeenWon(false);
             rs->SetIsRestartAllowed(true), rs->SetHandicap(0.0f), rs->SetTaskTime(0.0f);
             return kept;
         },
         {}},
        {"the race status keeps its sector figures by sector",
         nullptr,
         "RaceStatus:SetNumSectors(3) RaceStatus:SetSectorOwner(2, 2) RaceStatus:SetSectorBestPoints(3, 40)\n"
         "RaceStatus:SetSectorTime(1, 12.5) ok = true",
         [](RaceFlowCalls&) {
             // Sectors and racers count from 1 here, from 0 in the race status.
             GRaceStatus* rs = GRaceStatus::fObj;
             // The script's SetSectorOwner(2, 2) lands in sector 1 with owner 1,
             // SetSectorBestPoints(3, 40) in sector 2 and SetSectorTime(1, 12.5) in sector 0.
             // Points and times are amounts and are not shifted.
             const bool kept = rs->GetNumSectors() == 3u && rs->GetSectorOwner(1) == 1 && rs->GetSectorBestPoints(2) == 40.0f &&
                               rs->GetSectorTime(0) == 12.5f;
             rs->SetNumSectors(0);
             return kept;
         },
         {}},
        {"damage and the force stops reach the racers' cars; every car is let go again",
         [](RaceFlowCalls& f) { f.Field(); },
         "local p, c = RaceStatus:GetRacerInfoByIndex(0), RaceStatus:GetRacerInfoByIndex(1)\n"
         "RaceStatus:EnableDamage(false) p:EnableDamage(true)\n"
         "p:ForceStop() c:ForceStop() ok = true",
         [](RaceFlowCalls& f) {
             // Both cars were stopped once. Damage was switched off for the whole field and then
             // on again for the player's car, so the two cars must differ.
             const bool stopped = f.mPlayerCar.mForceStop == 1 && f.mComputerCar.mForceStop == 1;
             const bool damage = !f.mPlayerCar.mDamageDisabled && f.mComputerCar.mDamageDisabled;
             // The two calls work on different things: RaceOver takes the player's car out of
             // damage, and EndStopAll lets both cars go, bringing their stop counts back to 0.
             EXPECT_EQ(f.RunMore("RaceStatus:GetRacerInfoByIndex(0):RaceOver() RaceStatus:EndStopAll()"), "");
             EXPECT_TRUE(f.mPlayerCar.mDamageDisabled) << "a racer whose race is over takes no more damage";
             f.mComputerCar.mDamageDisabled = f.mPlayerCar.mDamageDisabled = false;
             return stopped && damage && f.mPlayerCar.mForceStop == 0 && f.mComputerCar.mForceStop == 0;
         },
         {}},
        {"a racer's car stages for the drag start, leaves it, stages on the grid and is launched",
         [](RaceFlowCalls& f) { f.Field(); },
         "local c = RaceStatus:GetRacerInfoByIndex(1)\n"
         "c:EnterStaging() local staged = c:GetSimable() ~= nil\n"
         "c:ExitStaging() c:SetStaging(true) c:Launch() ok = staged",
         [](RaceFlowCalls& f) {
             // After the four calls the drag staging is over, the grid staging is on and the car
             // was launched once. The fields are cleared below because the car is used again by
             // later cases.
             const bool done = !f.mComputerCar.mDragStaging && f.mComputerCar.mStaging && f.mComputerCar.mLaunches == 1;
             f.mComputerCar.mStaging = false;
             f.mComputerCar.mLaunches = 0;
             return done;
         },
         {}},
        {"a racer keeps one callback timer: a second name waits until the first is killed",
         [](RaceFlowCalls& f) { f.Field(); },
         "local r = RaceStatus:GetRacerInfoByIndex(1)\n"
         "local a, again, b = r:SetTimer('a', 2), r:SetTimer('a', 3), r:SetTimer('b', 1)\n"
         "r:KillTimer('b') local stillBusy = not r:SetTimer('b', 1)\n"
         "r:KillTimer('a')\n"
         "ok = a and again and not b and stillBusy and r:SetTimer('b', 1)",
         nullptr,
         {}},
        {"a started racer counts its race time from the race's start; laps and checkpoints count on; the timer resets",
         [](RaceFlowCalls& f) { f.Field(); },
         "Game.SetRaceActivity(race_a)\n"
         "local r = RaceStatus:GetRacerInfoByIndex(1)\n"
         "r:StartRace() r:CheckpointReached(1)\n"
         "ok = r:GetLapsCompleted() == 0 and r:GetRaceTime() == 0",
         [](RaceFlowCalls& f) {
             GRacerInfo* r = GRaceStatus::fObj->GetRacerInfo(1);
             const bool on = r->GetRaceTimer().IsRunning() && r->GetCheckpointIndex() == 1;
             // Gives the timer a time other than zero. A racer that has just started reads 0
             // anyway, and the reset would have nothing to prove.
             r->GetRaceTimer().SetTime(4.0f);
             EXPECT_EQ(f.RunMore("RaceStatus:GetRacerInfoByIndex(1):ResetRaceTimer()"), "");
             return on && r->GetRaceTime() == 0.0f;
         },
         {}},
        {"scores: sector points are set, the best sector is the larger, the distance is set and the handicap adds up",
         [](RaceFlowCalls& f) { f.Field(); },
         "local r = RaceStatus:GetRacerInfoByIndex(1)\n"
         "r:SetSectorPoints(5) r:SetForBestSector(3) r:SetForBestSector(2) r:SetDistDriven(100)\n"
         "r:SetHandicap(1.5) r:SetHandicap(1)\n"
         "ok = r:GetHandicap() == 2.5",
         [](RaceFlowCalls&) {
             // The best sector was offered 3 and then 2 and keeps 3. Points and distance hold the
             // last value set. The handicap, checked in the script, adds up: 1.5 + 1 = 2.5.
             GRacerInfo* r = GRaceStatus::fObj->GetRacerInfo(1);
             return r->GetPoints() == 5.0f && r->GetBestSector() == 3.0f && r->GetDistDriven() == 100.0f;
         },
         {}},
        {"a racer's car answers for itself whether it is a player's",
         [](RaceFlowCalls& f) {
             f.Field();
             f.mPlayerCar.mPlayer = &f.mPlayer;
         },
         "ok = RaceStatus:GetRacerInfoByIndex(0):GetSimable():IsPlayer()\n"
         "  and not RaceStatus:GetRacerInfoByIndex(1):GetSimable():IsPlayer()",
         [](RaceFlowCalls& f) {
             f.mPlayerCar.mPlayer = nullptr;
             return true;
         },
         {}},
        {"the player's opponent races as the local player, the computer's as a local racer",
         [](RaceFlowCalls& f) { f.LocalField(); },
         "local me, c = RaceStatus:GetRacerInfoByOpponentId(41), RaceStatus:GetRacerInfoByIndex(1)\n"
         "ok = me ~= nil and me:GetIndex() == 0 and me:GetIsLocalRacer() and me:GetIsLocalPlayer()\n"
         "  and c:GetIsLocalRacer() and not c:GetIsLocalPlayer() and me:GetName() == 'me'\n"
         "  and RaceStatus:GetRacerInfoByOpponentId(42):GetIndex() == 1",
         [](RaceFlowCalls& f) {
             f.EndLocalField();
             return true;
         },
         {}},
        {"the finish ends the unfinished local racers, with no reason or as a forced end",
         [](RaceFlowCalls& f) { f.LocalField(); },
         "RaceStatus:Finish(0) RaceStatus:GetRacerInfoByIndex(1):FinishRace(6) RaceStatus:Finish(1) ok = true",
         [](RaceFlowCalls& f) {
             // Three lines are logged. Finish(0) posts for both racers, and as reason 0 has no
             // finished bit, neither counts as done. FinishRace(6) then finishes the computer's
             // racer without a message, so Finish(1) has only the player left and posts 10 for it.
             f.EndLocalField();
             return true;
         },
         {"finished 0", "finished 0", "finished 10"}},
        {"a disconnected opponent of the race is finished as disconnected; the clean-up takes the field off the grid",
         [](RaceFlowCalls& f) {
             // Both opponents are given to the race status, which LocalField does not do, because
             // the disconnected ones are looked for among the race's opponents. The logged 522 is
             // 0x20A, the value that a later test lists as finished and disconnected.
             GOpponent* me = f.LocalField();
             GRaceStatus::fObj->AddOpponent(me);
             GRaceStatus::fObj->AddOpponent(GOpponentManager::Get().Find(42));
             me->Disconnect();
         },
         "RaceStatus:FinishDisconnected() RaceStatus:Cleanup() ok = true",
         [](RaceFlowCalls& f) {
             GOpponentManager& opponents = GOpponentManager::Get();
             const bool off = opponents.Find(41)->GetGridNumber() == -1 && opponents.Find(42)->GetGridNumber() == -1 &&
                              GRaceStatus::fObj->GetRacerInfo(0)->GetOpponent() == nullptr;
             // The race status drops its opponents before EndLocalField removes them from the
             // manager that owns them.
             GRaceStatus::fObj->ClearOpponents();
             f.EndLocalField();
             return off;
         },
         {"finished 522"}},
        {"the race status's racers are cleared",
         [](RaceFlowCalls& f) { f.Field(); },
         "RaceStatus:ClearRacers() ok = RaceStatus:GetNumRacers() == 0 and RaceStatus:GetRacerInfo(nil) == nil",
         nullptr,
         {}},
        {"the movie player plays its queue; career movies play in a career hub",
         [](RaceFlowCalls& f) { ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_end")); },
         "GMoviePlayer:Queue('intro02') GMoviePlayer:PlayAll()\n"
         "ok = GMoviePlayer:ShouldPlayCareerMovie()",
         [](RaceFlowCalls&) { return !GMoviePlayer::Get()->IsQueued("intro02"); },
         {}},
        {"the cinematic view gives the first local player the screen, the player view each its own",
         [](RaceFlowCalls& f) { f.mSecond = std::make_unique<PresentationSupport::TestPlayer>(1); },
         "RaceStatus:ChangeToCinematicView() ok = true",
         [](RaceFlowCalls& f) {
             // In the cinematic view the first player has port 1 and the second none (-1). The
             // player view then gives them ports 1 and 2. The second player is destroyed by the
             // clean-up before the next case.
             const bool cinematic = f.mPlayer.mRenderPort == 1 && f.mSecond->mRenderPort == -1;
             EXPECT_EQ(f.RunMore("RaceStatus:ChangeToPlayerView()"), "");
             return cinematic && f.mPlayer.mRenderPort == 1 && f.mSecond->mRenderPort == 2;
         },
         {}},
        {"the finalised race time is the one the statistics' pre-pass worked out",
         [](RaceFlowCalls& f) {
             f.Field();
             // Gives the race timer 4 seconds, so the finalised time has something other than zero
             // to be compared with.
             GRaceStatus::fObj->GetRacerInfo(1)->GetRaceTimer().SetTime(4.0f);
         },
         "local r = RaceStatus:GetRacerInfoByIndex(1)\n"
         "r:PrePassStatistics() RaceStatus:FinalizeStatistics() ok = true",
         [](RaceFlowCalls&) {
             GRacerInfo* r = GRaceStatus::fObj->GetRacerInfo(1);
             return r->GetRaceTime() == r->GetPrePassRaceTime();
         },
         {}},
        {"offline, the start line, route triggers, extrapolation and the shadow car's recording change nothing",
         [](RaceFlowCalls& f) { f.Field(); },
         "local r = RaceStatus:GetRacerInfoByIndex(1)\n"
         "r:SetState(5)\n"
         "r:StartingLineCrossed() r:HitRouteTrigger(1, 2) r:StartExtrapolation() r:StopExtrapolation()\n"
         "RaceStatus:PickBestShadowCarRecording()\n"
         "ok = r:GetState() == 5 and r:GetFinishReason() == 0",
         nullptr,
         {}},
        {"a racer's next goal is the instance's collection",
         [](RaceFlowCalls& f) { f.Field(); },
         "RaceStatus:GetRacerInfoByIndex(1):SetNextGoal(engage_race_a) RaceStatus:GetRacerInfoByIndex(1):SetNextGoal(nil)"
         " ok = true",
         [](RaceFlowCalls&) { return GRaceStatus::fObj->GetRacerInfo(1)->GetNextGoal() == K("engage_race_a"); },
         {}},
        {"a racer's start is where its car stands once a race is current",
         [](RaceFlowCalls& f) {
             f.Field();
             f.mComputerCar.mPosition = {3.0f, 0.5f, -7.0f};
         },
         "Game.SetRaceActivity(race_a) RaceStatus:GetRacerInfoByIndex(1):SaveStartPosition() ok = true",
         [](RaceFlowCalls& f) {
             // The car is moved back to the origin before the comparison, so the values must come
             // from the racer's record. A start that merely followed the car would read 0, 0, 0
             // here.
             const UMath::Vector3& at = GRaceStatus::fObj->GetRacerInfo(1)->GetStartPosition();
             f.mComputerCar.mPosition = {0.0f, 0.0f, 0.0f};
             return at.x == 3.0f && at.y == 0.5f && at.z == -7.0f;
         },
         {}},
        {"a racer's sector target times count from one",
         [](RaceFlowCalls& f) {
             f.Field();
             // Here sectors count from 0, in the script from 1, so 21 is read back as sector 1 and
             // 34 as sector 2.
             GRaceStatus::fObj->GetRacerInfo(1)->SetSectorDynamicTargetTime(0, 21.0f);
             GRaceStatus::fObj->GetRacerInfo(1)->SetSectorDynamicTargetTime(1, 34.0f);
         },
         "local r = RaceStatus:GetRacerInfoByIndex(1)\n"
         "ok = r:GetSectorDynamicTargetTimeBaseOne(1) == 21 and r:GetSectorDynamicTargetTimeBaseOne(2) == 34",
         nullptr,
         {}},
        {"a hub over both its thresholds is won and dominated; its practice mode is kept; a tutorial it lacks is done at once",
         [](RaceFlowCalls& f) {
             ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_plain"));
             f.mGame->GetCurrentHub()->AppendScore(0, 20);
         },
         "ok = GHub:IsWon() and GHub:IsDominated()\n"
         "GHub:SetPracticeMode(true) GHub:OnExitHubSelect(true) GHub:DoTutorial()",
         [](RaceFlowCalls& f) {
             // Practice mode is stored on the hub, which may stay current for later cases, so it
             // is read and then switched off. The logged "movie finished" is the tutorial's
             // answer: with no tutorial to play, the waiting script is told at once.
             GHub* hub = f.mGame->GetCurrentHub();
             const bool practice = hub->GetPracticeMode();
             hub->SetPracticeMode(false);
             return practice;
         },
         {"movie finished"}},
        {"the race parameters answer the race's knock-outs per lap",
         nullptr,
         "Game.SetRaceActivity(race_a) ok = GRaceParameters:GetKnockoutsPerLap() == 2",
         nullptr,
         {}},
        {"the race status's racer records are made ready for the next race",
         [](RaceFlowCalls& f) { f.Field(); },
         "local r = RaceStatus:GetRacerInfoByIndex(1)\n"
         "r:SetState(8) r:FinishRace(6) RaceStatus:ResetRaceData()\n"
         "ok = r:GetState() == 1 and r:GetFinishReason() == 0 and RaceStatus:GetNumRacers() == 2",
         nullptr,
         {}},
        {"a practice race's next go starts undamaged, the damage kept to restore",
         [](RaceFlowCalls& f) { f.LocalField(); },
         "Game.SetRaceActivity(race_b) RaceStatus:ResetRaceData() ok = Game.IsPracticeMode()",
         [](RaceFlowCalls& f) {
             // The player's car answers the repair; the computer's opponent has no car to repair.
             const auto* me = static_cast<const GOpponent*>(GOpponentManager::Get().Find(41));
             const auto* rival = static_cast<const GOpponent*>(GOpponentManager::Get().Find(42));
             const bool asked = me->GetPendingRepairs() == 1 && rival->GetPendingRepairs() == 0;
             f.EndLocalField();
             return asked;
         },
         {}},
        {"the world is roamed again: no race is current and the script hears so",
         [](RaceFlowCalls&) { GRaceStatus::fObj->SetRaceContext(1); },
         "Game.SetRaceActivity(race_a) RaceStatus:SetRoaming()\n"
         "ok = GRaceParameters == nil and Game.IsCareerMode()",
         [](RaceFlowCalls&) {
             // The race status is set to racing again afterwards, as the cases that follow expect
             // it.
             const bool roaming = !GRaceStatus::fObj->IsRacing();
             GRaceStatus::fObj->SetRacing();
             return roaming;
         },
         {"roaming"}},
        {"a practice race is prepared with the player alone on its grid, behind the loading screen, its assets committed",
         [](RaceFlowCalls& f) {
             // The four hooks write to the log, so the expected list pins down their order: the
             // loading screen goes up before the first frame, and the assets are committed after
             // the last and before the new gameplay starts.
             gRacePrepareCalls.mLoadingScreenOn = [] { sFlowCallsLog.push_back("loading screen"); };
             gRacePrepareCalls.mMiniMainLoop = [] { sFlowCallsLog.push_back("frame"); };
             gRacePrepareCalls.mCommitAssets = [] { sFlowCallsLog.push_back("commit assets"); };
             gRacePrepareCalls.mStartNewGamePlay = [] { sFlowCallsLog.push_back("new gameplay"); };
             ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_end"));
             f.mPlayer.mCar = &f.mPlayerCar;
             f.mPlayerCar.mPlayer = &f.mPlayer;
             GOpponentManager& opponents = GOpponentManager::Get();
             // The opponent is built here and not by LocalField because it must not be prepared
             // yet. It only enters the race; GEvent:Prepare and RaceStatus:Prepare in the script
             // do the rest, and the check reads the grid place they gave it.
             GOpponent* me = opponents.CreateLocalHumanOpponent("me", 41);
             UCOM::QueryInterface<GILocalHumanOpponent>(static_cast<GIOpponent*>(me))->SetPlayer(&f.mPlayer);
             me->EnterRace();
         },
         "Game.SetRaceActivity(race_b) GHub:StartEventFromKey(race_b) GEvent:Prepare() RaceStatus:Prepare()\n"
         "local me = RaceStatus:GetRacerInfoByIndex(0)\n"
         "ok = RaceStatus:GetNumRacers() == 1 and me:GetIsLocalPlayer() and me:GetSimable():IsPlayer()",
         [](RaceFlowCalls& f) {
             const bool placed = GOpponentManager::Get().Find(41)->GetGridNumber() == 0;
             gRacePrepareCalls = f.mSavedPrepare;
             // The event and then the race status give up the opponent before EndLocalField
             // removes it.
             GEvent::Get()->Cleanup();
             GRaceStatus::fObj->ClearOpponents();
             f.EndLocalField();
             return placed;
         },
         // Three frames behind the screen, one after each opponent's preparation.
         {"loading screen", "frame", "frame", "frame", "frame", "commit assets", "new gameplay"}},
        {"the grid puts each racer's car at its place, wakes it and adds the race's handicap",
         [](RaceFlowCalls& f) {
             GOpponent* me = f.LocalField();
             GRaceStatus::fObj->AddOpponent(me);
             GRaceStatus::fObj->AddOpponent(GOpponentManager::Get().Find(42));
             // The car is put to sleep and both are set down away from the grid, so that being
             // awake and in place afterwards can only be the work of PlaceGrid.
             f.mComputerCar.mActive = false;
             f.mPlayerCar.mPosition = f.mComputerCar.mPosition = {50.0f, 0.0f, 50.0f};
         },
         "RaceStatus:SetHandicap(1.5) RaceStatus:PlaceGrid(engage_race_a)\n"
         "ok = RaceStatus:GetRacerInfoByIndex(0):GetHandicap() == 1.5 and RaceStatus:GetRacerInfoByIndex(1):GetHandicap() == 1.5",
         [](RaceFlowCalls& f) {
             // Places 0 and 1 stand either side of the grid's point (the trigger at the origin), one row.
             const UMath::Vector3 a = f.mPlayerCar.mPosition, b = f.mComputerCar.mPosition;
             // Heights are left out. The player's car must stand 6 from the origin and 12 from the
             // computer's, which fits two places 6 to either side of the point.
             const bool placed = f.mComputerCar.mActive && std::fabs(std::hypot(a.x, a.z) - 6.0f) < 1e-3f &&
                                 std::fabs(std::hypot(a.x - b.x, a.z - b.z) - 12.0f) < 1e-3f;
             GRaceStatus::fObj->SetHandicap(0.0f);
             GRaceStatus::fObj->ClearOpponents();
             f.mPlayerCar.mPosition = f.mComputerCar.mPosition = {0.0f, 0.0f, 0.0f};
             f.EndLocalField();
             return placed;
         },
         {}},
        {"a sector whose end trigger is off the route ends at 0 m; sectors past the count keep theirs",
         [](RaceFlowCalls&) {
             GRaceStatus* rs = GRaceStatus::fObj;
             rs->SetNumSectors(2);
             // The third distance lies past the count of 2. It has to survive the call, which the
             // check reads by raising the count to 3 again.
             rs->SetSectorDistance(0, 50.0f), rs->SetSectorDistance(1, 100.0f), rs->SetSectorDistance(2, 150.0f);
         },
         "RaceStatus:SetSectorDistances() ok = true",
         [](RaceFlowCalls&) {
             GRaceStatus* rs = GRaceStatus::fObj;
             // Both ends at 0 m: any distance run is past the last sector.
             const bool measured = rs->GetSectorDistancePercent(10.0f) == 100.0f;
             // With three sectors ending at 0, 0 and 150, a distance of 75 is past the first two
             // and halfway through the third: (2 + 0.5) / 3 of the race, about 83.3 per cent. Had
             // the third distance been rewritten, the figure would differ.
             rs->SetNumSectors(3);
             const bool kept = rs->GetSectorDistancePercent(75.0f) == 100.0f * (2.0f + 0.5f) / 3.0f;
             rs->ClearSectorShootoutData();
             return measured && kept;
         },
         {}},
        {"the rankings put the racer further round in front",
         [](RaceFlowCalls& f) {
             f.Field();
             // The car added second is further round, 60 against 20, so the ranking has to turn
             // the order of the records about: record 1 first, record 0 second.
             GRaceStatus::fObj->GetRacerInfo(0)->SetHudPctRaceComplete(20.0f);
             GRaceStatus::fObj->GetRacerInfo(1)->SetHudPctRaceComplete(60.0f);
             f.SetKeyGlobal("race_grip", K("race_grip"));
         },
         "Game.SetRaceActivity(race_grip) RaceStatus:CalculateRankings() ok = true",
         [](RaceFlowCalls&) {
             return GRaceStatus::fObj->GetRacerInfo(0)->GetRanking() == 2 && GRaceStatus::fObj->GetRacerInfo(1)->GetRanking() == 1;
         },
         {}},
        {"the statistics give the player its ranking and store each racer's heat in the running event",
         [](RaceFlowCalls& f) {
             GOpponent* me = f.LocalField();
             // Both opponents enter the race before the event is prepared in the check below,
             // since the event takes its field from those that have entered.
             me->EnterRace();
             GOpponentManager::Get().Find(42)->EnterRace();
             GRaceStatus::fObj->GetRacerInfo(0)->SetHudPctRaceComplete(90.0f);
             GRaceStatus::fObj->GetRacerInfo(1)->SetHudPctRaceComplete(50.0f);
             GRaceStatus::fObj->SetRaceParameters(f.Race("race_a"));
         },
         "RaceStatus:CalculateRankings() ok = RaceStatus:GetRacerInfoByIndex(0) ~= nil",
         [](RaceFlowCalls& f) {
             // The ranking message reaches the race's scripts, whose delivery
             // takes the heap back: the statistics are asked here.
             EXPECT_EQ(f.RunMore("RaceStatus:CalculateStatistics()"), "");
             // Delivers the player's ranking message, which the log expects as "ranking 0 1":
             // player 0, ahead with 90 against 50, in first place.
             EventSys::Flush(0);
             // The hub's event of the race, with its first heat under way, takes the heat.
             EXPECT_TRUE(f.mGame->ForceHubForSkipFE("hub_end"));
             u32 key = K("race_a");
             f.mGame->GetCurrentHub()->StartEventFromKey(key);
             GEvent* event = GEvent::Get();
             // Preparing the event gives it a valid current heat. StoreStatistics needs one to
             // write into, so this has to come before it.
             event->Prepare();
             EXPECT_TRUE(event->IsValidHeat());
             EXPECT_EQ(f.RunMore("RaceStatus:StoreStatistics()"), "");
             const GEvent::HeatStats* mine = event->GetStat(GOpponentManager::Get().Find(41), event->GetCurrentHeat());
             const bool stored = mine && mine->mRank == 1 && mine->mPlayerIndex == 0;
             // The results are read first: cleaning up ends the event that holds them. It also
             // comes before EndLocalField, while the opponents still exist.
             event->Cleanup();
             f.EndLocalField();
             return stored;
         },
         {"ranking 0 1"}},
        {"the D-Day reset repairs every opponent only in a D-Day race",
         [](RaceFlowCalls& f) { f.LocalField(); },
         "Game.SetRaceActivity(race_a) RaceStatus:DoDDayReset() ok = true",
         [](RaceFlowCalls& f) {
             const auto* me = static_cast<const GOpponent*>(GOpponentManager::Get().Find(41));
             const auto* rival = static_cast<const GOpponent*>(GOpponentManager::Get().Find(42));
             // Taken while race_a is current, before the second script switches to the D-Day race.
             // Without it, a reset that repaired in any race would pass.
             const bool untouched = me->GetPendingRepairs() == 0;
             f.SetKeyGlobal("race_dday", K("race_dday"));
             EXPECT_EQ(f.RunMore("Game.SetRaceActivity(race_dday) RaceStatus:DoDDayReset()"), "");
             // The player's car answers the repair; the computer's opponent has no car to repair.
             const bool repaired = me->GetPendingRepairs() == 1 && rival->GetPendingRepairs() == 0;
             f.EndLocalField();
             return untouched && repaired;
         },
         {}},
        {"the turn arrow goes up on the racer's player's HUD with the turn's indicator and flag, and comes down",
         [](RaceFlowCalls& f) {
             f.LocalField();
             // The hook logs the player's settings index, the indicator and the flag, so the line
             // shows both that the right HUD was asked and that the turn's two attributes arrived.
             // HideTurnIndicator(-1) names no racer and must log nothing.
             Sim::gHudEventCalls.mShowTurnIndicator = [](IPlayer* p, int indicator, bool flag) {
                 sFlowCallsLog.push_back("arrow " + std::to_string(p->GetSettingsIndex()) + " " + std::to_string(indicator) +
                                (flag ? " flagged" : ""));
             };
             f.SetKeyGlobal("turn_left", K("turn_left"));
             Sim::gHudEventCalls.mHideTurnIndicator = [](IPlayer* p) {
                 sFlowCallsLog.push_back("arrow off " + std::to_string(p->GetSettingsIndex()));
             };
         },
         "RaceStatus:ShowTurnIndicator(0, turn_left) RaceStatus:HideTurnIndicator(0)\n"
         "RaceStatus:HideTurnIndicator(-1) ok = true",
         [](RaceFlowCalls& f) {
             // Facing the wrong way, the arrow stays down.
             gRaceAICalls.mIsFacingWrongWay = [](ISimable*) { return true; };
             // The same call as in the script, now with each car reported as facing the wrong way.
             // The log still holds two lines, so no second arrow was put up.
             EXPECT_EQ(f.RunMore("RaceStatus:ShowTurnIndicator(0, turn_left)"), "");
             Sim::gHudEventCalls = f.mSavedHudEvents;
             gRaceAICalls = f.mSavedAI;
             f.EndLocalField();
             return true;
         },
         {"arrow 0 3 flagged", "arrow off 0"}},
        {"an unfinished local racer's finish is made up once; a finished one keeps its own",
         [](RaceFlowCalls& f) { f.LocalField(); },
         "local c = RaceStatus:GetRacerInfoByIndex(1)\n"
         "c:ExtrapolateFinish() local first = c:GetFinishReason() c:ExtrapolateFinish()\n"
         "ok = c:IsFinishedRacing() and c:GetFinishReason() == first",
         [](RaceFlowCalls& f) {
             f.EndLocalField();
             return true;
         },
         {"finished 6"}},
        {"the computer takes the car, aims at the racer's goal and may start; handing it back leaves the start alone",
         [](RaceFlowCalls& f) {
             f.mDriven = std::make_unique<DrivenCar>();
             GRaceStatus::fObj->AddSimablePlayer(f.mDriven.get())->SetNextGoal(
                 GCollectionKey(K("engage_race_a")).GetInstance());
             // The counter starts from zero after the set-up, so that the check counts only the
             // aiming EnableAiControl does.
             f.mDriven->mTargets = 0;
         },
         "local r = RaceStatus:GetRacerInfoByIndex(0)\n"
         "r:EnableAiControl(true) ok = true",
         [](RaceFlowCalls& f) {
             DrivenCar& car = *f.mDriven;
             const bool taken = car.mAiControl && car.mTargets == 1 && car.mReady && car.mCanStart;
             // Both start flags are cleared by hand before the car is handed back. If
             // EnableAiControl(false) wrote them, they would be set again; the check wants them
             // left alone.
             car.mReady = car.mCanStart = false;
             EXPECT_EQ(f.RunMore("RaceStatus:GetRacerInfoByIndex(0):EnableAiControl(false)"), "");
             const bool back = !car.mAiControl && car.mTargets == 1 && !car.mReady && !car.mCanStart;
             GRaceStatus::fObj->ClearRacers();
             f.mDriven.reset();
             return taken && back;
         },
         {}},
        {"the player's HUD counts a grip race in aloud and a drag race silently on a hub whose drag starts count",
         [](RaceFlowCalls& f) {
             f.LocalField();
             f.LoadedHud();
             ASSERT_TRUE(f.mHud->WasInitialized());
             // hub_day is the hub whose TrackType makes drag starts count in. It must be current
             // before the script asks for a countdown.
             ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_day"));
             // Not meant to be online: online every race counts in aloud.
             gTheDALManager.Unserve(DALIds::kEventIsOnline);
             f.SetKeyGlobal("race_grip", K("race_grip"));
             f.SetKeyGlobal("race_drag", K("race_drag"));
         },
         "Game.SetRaceActivity(race_grip) RaceStatus:GetRacerInfoByIndex(0):StartCountdown()\n"
         "RaceStatus:GetRacerInfoByIndex(1):StartCountdown() ok = true",
         [](RaceFlowCalls& f) {
             // The list holds one entry although two racers were asked to count: the computer's
             // racer added none. It is copied and cleared so that the drag race starts with an
             // empty list.
             const std::vector<int> grip = f.mHud->mCountdowns;
             f.mHud->mCountdowns.clear();
             EXPECT_EQ(f.RunMore("Game.SetRaceActivity(race_drag) RaceStatus:GetRacerInfoByIndex(0):StartCountdown()"), "");
             const std::vector<int> counted = f.mHud->mCountdowns;
             f.mHud->mCountdowns.clear();
             // The drag race stays current and just the hub changes. On hub_plain the same call
             // must leave the list empty, which shows that the hub decides and not the race alone.
             EXPECT_TRUE(f.mGame->ForceHubForSkipFE("hub_plain"));
             EXPECT_EQ(f.RunMore("RaceStatus:GetRacerInfoByIndex(0):StartCountdown()"), "");
             const bool elsewhere = f.mHud->mCountdowns.empty();
             f.EndLocalField();
             // The computer's car has no player and so no HUD to count.
             return grip == std::vector<int>{0} && counted == std::vector<int>{1} && elsewhere;
         },
         {}},
        {"the boosted staged launch of the player counts; a computer's, a softer one and a split-screen one do not",
         [](RaceFlowCalls& f) {
             f.LocalField();
             // Both cars get the same boost, so what keeps the computer's launch from being
             // counted is whose car it is, not how well it started.
             f.mPlayerCar.mDragBoost = f.mComputerCar.mDragBoost = 0.96f;
             GStats::GStatsImpl::SavableStats::mStats[29] = 0.0f;
         },
         "local me, c = RaceStatus:GetRacerInfoByIndex(0), RaceStatus:GetRacerInfoByIndex(1)\n"
         "me:EnterStaging() me:ExitStaging() c:ExitStaging() ok = true",
         [](RaceFlowCalls& f) {
             float* launches = &GStats::GStatsImpl::SavableStats::mStats[29];
             // One launch is counted although both cars left the staging. The 0.96 is enough and
             // the 0.95 tried below is not, so the bound lies between them or at 0.95 itself.
             const bool counted = *launches == 1.0f && !f.mPlayerCar.mDragStaging;
             f.mPlayerCar.mDragBoost = 0.95f;
             EXPECT_EQ(f.RunMore("RaceStatus:GetRacerInfoByIndex(0):ExitStaging()"), "");
             const bool softer = *launches == 1.0f;
             f.mPlayerCar.mDragBoost = 1.0f;
             // The boost of 1.0 is above one that was counted, so the value served here is what
             // holds the count at 1. It is taken back right after the call.
             EXPECT_TRUE(gTheDALManager.ServeInt(3035, 1));
             EXPECT_EQ(f.RunMore("RaceStatus:GetRacerInfoByIndex(0):ExitStaging()"), "");
             gTheDALManager.Unserve(3035);
             const bool split = *launches == 1.0f;
             *launches = 0.0f;
             f.mPlayerCar.mDragBoost = f.mComputerCar.mDragBoost = 0.0f;
             f.EndLocalField();
             return counted && softer && split;
         },
         {}},
        {"a practice race's clean-up takes the field off the grid, collects the cars' physics and restores the damage",
         [](RaceFlowCalls& f) {
             gRacePrepareCalls.mCollectPhysicsGarbage = [] { sFlowCallsLog.push_back("physics garbage"); };
             GOpponent* me = f.LocalField();
             GRaceStatus::fObj->AddOpponent(me);
             // The initial damage and the present one differ, 0.5 against 2.0, so that the check
             // can tell a restored level from one that was repaired to 0 or left alone.
             me->SetInitialDamageLevel(0.5f);
             me->SetDamageLevel(2.0f);
             f.SetKeyGlobal("race_b", K("race_b"));
         },
         "Game.SetRaceActivity(race_b) RaceStatus:Cleanup() ok = true",
         [](RaceFlowCalls& f) {
             GOpponent* me = static_cast<GOpponent*>(GOpponentManager::Get().Find(41));
             const bool restored = me->GetGridNumber() == -1 && me->GetDamageLevel() == 0.5f;
             gRacePrepareCalls = f.mSavedPrepare;
             GRaceStatus::fObj->ClearOpponents();
             f.EndLocalField();
             return restored;
         },
         {"physics garbage"}},
        {"the computers' cars are repaired, the player's is not",
         [](RaceFlowCalls& f) {
             f.LocalField();
             // Both opponents start with the same damage. Afterwards the computer's must be at 0
             // and the player's still at 2.0, the mirror image of the RepairAllLocalPlayers case.
             GOpponentManager::Get().Find(41)->SetDamageLevel(2.0f);
             GOpponentManager::Get().Find(42)->SetDamageLevel(2.0f);
         },
         "KerblineGame:RepairAllLocalAIs() ok = true",
         [](RaceFlowCalls& f) {
             const bool repaired = GOpponentManager::Get().Find(41)->GetDamageLevel() == 2.0f &&
                                   GOpponentManager::Get().Find(42)->GetDamageLevel() == 0.0f;
             f.EndLocalField();
             return repaired;
         },
         {}},
        {"an elite tier opens once in the career with its movie queued; outside the career nothing opens",
         [](RaceFlowCalls& f) {
             // Context 1 is not the career. The first call, made by the script, must therefore
             // open nothing and queue no movie; the check then switches to the career and calls
             // again.
             GRaceStatus::fObj->SetRaceContext(1);
             f.SetKeyGlobal("tier_one", K("tier_one"));
         },
         "KerblineGame:UnlockEliteOrgTier(1, tier_one) ok = true",
         [](RaceFlowCalls& f) {
             GMoviePlayer* movies = GMoviePlayer::Get();
             const bool outside = !movies->IsQueued("FMV07_GripElite");
             GRaceStatus::fObj->SetRaceContext(GRace::kRaceContext_Career);
             EXPECT_EQ(f.RunMore("KerblineGame:UnlockEliteOrgTier(1, tier_one)"), "");
             const bool queued = movies->IsQueued("FMV07_GripElite") &&
                                 GCareer::mObj->IsTierUnlocked(f.mGame->GetTier(K("tier_one")));
             // Empties the queue before the third call. The tier is open by then, so a movie found
             // in the queue again would mean that it was opened twice.
             movies->Clear();
             EXPECT_EQ(f.RunMore("KerblineGame:UnlockEliteOrgTier(1, tier_one)"), "");
             const bool once = !movies->IsQueued("FMV07_GripElite");
             return outside && queued && once;
         },
         {}},
        {"a race day's event is started by its index and run: the hub hears it started",
         [](RaceFlowCalls& f) { ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_day")); },
         "GHub:StartEventFromIndex(1) GHub:StartCurrentEvent() ok = true",
         [](RaceFlowCalls& f) {
             GHub* hub = f.mGame->GetCurrentHub();
             GActivity* race = GRuntimeInstance::FindObject<GActivity>(K("race_b"));
             // Index 1 is the second entry of the hub's Races. The event must be both selected and
             // running, and the race's own activity must run with it.
             const bool started = hub->GetSelectedEventKey() == K("race_b") && hub->GetRunningEventKey() == K("race_b") &&
                                  race && race->IsRunning();
             // Stops the activity, which belongs to the shared game; the heat case likewise resets
             // race_a's before it starts.
             if (race) race->Reset();
             return started;
         },
         {"hub event started"}},
        {"the hub keeps each user's career car in the world and tells the front end; a chosen car becomes the career's",
         [](RaceFlowCalls& f) {
             ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_day"));
             ASSERT_TRUE(gTheDALManager.ServeInt(DALIds::kCareerCar, 77));
             Sim::gMainCalls.mCountLocalPlayers = [] { return 1; };
             // Two boxed numbers for SetupPlayerCar: all bits set is taken as no car and leaves
             // the career's car alone, 12 is a car handle like any other.
             f.SetKeyGlobal("no_car", 0xFFFFFFFFu);
             f.SetKeyGlobal("car_12", 12u);
         },
         "GHub:UpdateCars() GHub:SetupPlayerCar(no_car, 0) ok = true",
         [](RaceFlowCalls& f) {
             // Starts at -1, so a read that fails cannot pass for 77. The career car is still 77
             // after the call without a car, and becomes 12 after the one with it.
             int car = -1;
             gTheDALManager.GetInt(DALIds::kCareerCar, car, 0);
             const bool kept = car == 77;
             EXPECT_EQ(f.RunMore("GHub:SetupPlayerCar(car_12, 0)"), "");
             gTheDALManager.GetInt(DALIds::kCareerCar, car, 0);
             Sim::gMainCalls = f.mSavedMain;
             gTheDALManager.Unserve(DALIds::kCareerCar);
             return kept && car == 12;
         },
         {"hub car 77 0"}},
        {"a race day won for the first time is recorded so by the career; a reset starts its visit over with the hub's opponents",
         [](RaceFlowCalls& f) {
             ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_day"));
             // 7 points are over the win threshold of 5 and under the 10 for domination, so Unlock
             // answers false and only the first win is noted for this visit.
             f.mGame->GetCurrentHub()->AppendScore(0, 7);
             f.mGame->GetCurrentHub()->IncrementEventCount();
             // Empties the pickers first, so the opponent found at the front of the list
             // afterwards must have been put there by the hub calls under test.
             GOpponentManager::Get().ClearOpponentPickers();
         },
         "local dominated = GHub:Unlock(true)\n"
         "ok = not dominated and GHub:IsWon() and not GHub:IsDominated()",
         [](RaceFlowCalls& f) {
             GHub* hub = f.mGame->GetCurrentHub();
             const bool firstWin = hub->IsWonFirstTime_ThisVisit() && !hub->IsDominatedFirstTime_ThisVisit();
             EXPECT_EQ(f.RunMore("GHub:UpdatePostEventStats() GHub:Reset()"), "");
             // The reset clears the score, the event count and the first-win note together;
             // leaving one of them would carry the old visit into the new one.
             const bool over = !hub->IsWon() && hub->GetEventCount() == 0u && !hub->IsWonFirstTime_ThisVisit();
             const std::vector<unsigned> named = GOpponentManager::Get().GetHubOpponents();
             return firstWin && over && !named.empty() && named.front() == K("char_world");
         },
         {}},
        {"the next checkpoint's marker stands at the trigger while the race shows checkpoints, and comes down",
         [](RaceFlowCalls& f) {
             // Its address is returned as the marker's model. The hooks below log and do not look
             // into the model, so all that is asked of the pointer is that it is not null.
             static char slot;
             f.mSavedRender = Sim::gRenderCalls;
             Sim::gRenderCalls.mCreateWorldModel = [](u32) {
                 sFlowCallsLog.push_back("marker made");
                 return reinterpret_cast<WorldModel*>(&slot);
             };
             // Trace of the log: engage_race_a makes and places the marker, engage_race_b only
             // moves it, nil takes it down, and engage_race_b makes a new one. The last line comes
             // from the check, when race_a hides its checkpoints.
             Sim::gRenderCalls.mPlaceWorldModel = [](WorldModel*, const bMatrix4&) { sFlowCallsLog.push_back("marker placed"); };
             Sim::gRenderCalls.mDeleteWorldModel = [](WorldModel*) { sFlowCallsLog.push_back("marker down"); };
             for (const char* name : {"race_len", "engage_race_a", "engage_race_b"}) f.SetKeyGlobal(name, K(name));
         },
         "Game.SetRaceActivity(race_len) RaceStatus:SetNextCheckpointPos(engage_race_a)\n"
         "RaceStatus:SetNextCheckpointPos(engage_race_b) RaceStatus:SetNextCheckpointPos(nil)\n"
         "RaceStatus:SetNextCheckpointPos(engage_race_b) ok = true",
         [](RaceFlowCalls& f) {
             const bool up = GRaceStatus::fObj->GetCheckpointMarker() != nullptr;
             // A race that hides its checkpoints takes the marker down.
             for (const char* name : {"race_a", "engage_race_a"}) f.SetKeyGlobal(name, K(name));
             EXPECT_EQ(f.RunMore("Game.SetRaceActivity(race_a) RaceStatus:SetNextCheckpointPos(engage_race_a)"), "");
             // The hooks go back after the marker was taken down, so the model made by these hooks
             // is also deleted through them.
             Sim::gRenderCalls = f.mSavedRender;
             return up && GRaceStatus::fObj->GetCheckpointMarker() == nullptr;
         },
         {"marker made", "marker placed", "marker placed", "marker down", "marker made", "marker placed", "marker down"}},
        {"the post-race and the post-event moments reach every statistics recorder",
         [](RaceFlowCalls& f) {
             ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_end"));
             f.mRecorder = std::make_unique<StatsRecorder>();
         },
         "RaceStatus:UpdatePostRaceStats() GHub:UpdatePostEventStats() ok = true",
         [](RaceFlowCalls& f) {
             // The recorder is destroyed once it has its two lines. Left alive, it would add
             // "stats" lines to later cases that update statistics.
             f.mRecorder.reset();
             return true;
         },
         {"stats 1", "stats 2"}},
        {"the movie player plays a movie once; asked again, the waiting script hears it is over",
         [](RaceFlowCalls& f) {
             f.mSavedMovies = gMovieCalls;
             // Logs the name and plays nothing. The second Play of the same name must not come
             // here; the waiting script gets "movie finished" instead, so that it does not wait
             // for a movie that is not shown.
             gMovieCalls.mPlayRaceMovie = [](const char* name) { sFlowCallsLog.push_back(std::string("play ") + name); };
         },
         "GMoviePlayer:Play('intro03') GMoviePlayer:Play('intro03') ok = true",
         [](RaceFlowCalls& f) {
             gMovieCalls = f.mSavedMovies;
             return GMoviePlayer::Get()->HasPlayed(bStringHashUpper("intro03"));
         },
         {"play intro03", "movie finished"}},
        {"a heat of the running event starts as a fresh copy of its race; a heat past the event starts nothing",
         [](RaceFlowCalls& f) {
             ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_day"));
             // race_a's activity may have been run earlier in this table. Resetting it makes sure
             // that the running activity found in the check was started by GHub:StartRace.
             GRuntimeInstance::FindObject<GActivity>(K("race_a"))->Reset();
         },
         "GHub:StartEventFromIndex(0) GHub:StartRace(5) local none = GRaceParameters == nil\n"
         "GHub:StartRace(0) ok = none and GRaceParameters ~= nil",
         [](RaceFlowCalls& f) {
             GRaceParameters* race = GRaceStatus::fObj->GetRaceParameters();
             GActivity* activity = GRuntimeInstance::FindObject<GActivity>(K("race_a"));
             // The current race must be another object than the database's entry and still carry
             // the same event ID: a copy. StartRace(5), past the event's heats, has to leave no
             // race at all, which the script notes before it starts heat 0.
             const bool started = race && race != f.Race("race_a") && std::string(race->GetEventID()) == "E_a" &&
                                  activity && activity->IsRunning();
             if (activity) activity->Reset();
             return started;
         },
         {}},
        {"the hub's tier opens the tier it names in the career; the career is held, with no methods",
         [](RaceFlowCalls& f) { ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_end")); },
         "GTier:Initialize() GTier:Unlock() ok = Career ~= nil and GTier:GetHubWonCount() == 0",
         [](RaceFlowCalls& f) { return GCareer::mObj->IsTierUnlocked(f.mGame->GetTier(K("tier_two"))); },
         {}},
        {"the players' cars are repaired, the computers' are not; the records broken are counted by mode",
         [](RaceFlowCalls& f) {
             f.LocalField();
             GOpponentManager::Get().Find(41)->SetDamageLevel(2.0f);
             GOpponentManager::Get().Find(42)->SetDamageLevel(2.0f);
             ASSERT_TRUE(f.mGame->ForceHubForSkipFE("hub_end"));
             // Counted twice under the drag mode, which the script reads as mode 3. Mode 1 was not
             // counted, and 7 must answer 0 as well.
             f.mGame->IncTrackRecordsBroken(GRace::kRaceMode_Drag);
             f.mGame->IncTrackRecordsBroken(GRace::kRaceMode_Drag);
         },
         "KerblineGame:RepairAllLocalPlayers()\n"
         "ok = KerblineGame:GetTrackRecordCount(3) == 2 and KerblineGame:GetTrackRecordCount(1) == 0\n"
         "  and KerblineGame:GetTrackRecordCount(7) == 0",
         [](RaceFlowCalls& f) {
             const bool repaired = GOpponentManager::Get().Find(41)->GetDamageLevel() == 0.0f &&
                                   GOpponentManager::Get().Find(42)->GetDamageLevel() == 2.0f;
             f.EndLocalField();
             return repaired;
         },
         {}},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// A record has a finish reason once its finished bit is set: a forced or a
// knocked-out bit alone, as a script's FinishRace can leave it, is none yet.
TEST_F(RaceFlowCalls, ARacerHasAFinishReasonOnlyWithItsFinishedBit) {
    struct Row {
        // The reason is a set of bits, and the three flags are what the record's methods must
        // answer for it. mHas serves for both HasFinishReason and IsFinishedRacing.
        unsigned mReason;
        bool mHas, mKnockedOut, mDisconnected;
    };
    // Bit 0x002 decides: 0x008, 0x010 and 0x018 lack it and count as nothing, not even as knocked
    // out. With it, 0x010 means knocked out (0x01A) and 0x200 disconnected (0x20A), while 0x102 is
    // finished and neither.
    const Row rows[] = {
        {0x000, false, false, false}, {0x008, false, false, false}, {0x010, false, false, false},
        {0x018, false, false, false}, {0x002, true, false, false},  {0x00A, true, false, false},
        {0x01A, true, true, false},   {0x20A, true, false, true},   {0x102, true, false, false},
    };
    Field();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mReason);
        GRacerInfo* r = GRaceStatus::fObj->GetRacerInfo(1);
        // Clears what the previous row left in the record, so each row stands on its own.
        r->Reset();
        r->SetFinishReason(row.mReason);
        ASSERT_EQ(Run("local r = RaceStatus:GetRacerInfoByIndex(1)\n"
                      "reason, has, finished, out, gone = r:GetFinishReason(), r:HasFinishReason(), r:IsFinishedRacing(),\n"
                      "  r:GetIsKnockedOut(), r:GetDidDisconnect()"),
                  "");
        lua_State* L = State();
        // Pushes the five results in this order, so the first is at -5 and the last at -1. The pop
        // at the end of the loop takes all five off again.
        for (const char* g : {"reason", "has", "finished", "out", "gone"}) lua_getglobal(L, g);
        EXPECT_EQ(unsigned(lua_tonumber(L, -5)), row.mReason);
        EXPECT_EQ(lua_toboolean(L, -4) != 0, row.mHas);
        EXPECT_EQ(lua_toboolean(L, -3) != 0, row.mHas);
        EXPECT_EQ(lua_toboolean(L, -2) != 0, row.mKnockedOut);
        EXPECT_EQ(lua_toboolean(L, -1) != 0, row.mDisconnected);
        lua_pop(L, 5);
    }
}

// The event's methods over a hub's running event: the field that entered the
// race is taken, a heat folded into the totals and the result bestowed on
// the hub; a reset starts the heats over, the clean-up lets the computer's
// opponent go and keeps the player's.
TEST_F(RaceFlowCalls, TheEventTakesItsFieldTalliesAHeatAndBestowsItOnTheHub) {
    ASSERT_TRUE(mGame->ForceHubForSkipFE("hub_end"));
    GHub* hub = mGame->GetCurrentHub();
    GOpponentManager& opponents = GOpponentManager::Get();
    GOpponent* me = opponents.CreateLocalHumanOpponent("me", opponents.GetNextOfflineID());
    GOpponent* rival = opponents.CreateAIOpponent("rival", opponents.GetNextOfflineID());
    // Created but not entered. The manager thus knows three opponents while the event must count
    // two.
    opponents.CreateAIOpponent("watching", opponents.GetNextOfflineID());
    me->EnterRace();
    rival->EnterRace();
    // The ids are noted now because the clean-up at the end removes the rival: after that its
    // pointer must not be used, and the id is what can still be looked up.
    const int meId = int(me->Id()), rivalId = int(rival->Id());
    ASSERT_EQ(Run("GHub:StartEventFromKey(race_a) GEvent:Prepare()"), "");
    GEvent* event = GEvent::Get();
    EXPECT_EQ(event->GetOpponentCount(), 2) << "only the opponents in the race";
    ASSERT_TRUE(event->IsValidHeat());
    const GEvent::HeatStats first{1, 0, 0, 60.0f, 0.0f, 60.0f, GRacerFinish::kCourseCompleted};
    const GEvent::HeatStats second{2, -1, 0, 61.0f, 0.0f, 61.0f, GRacerFinish::kCourseCompleted};
    // The results are stored by hand, one per opponent, in the current heat. No race is driven:
    // the player is first with 60, the rival second with 61.
    event->Store(me, &first);
    event->Store(rival, &second);
    // Tally comes first because the totals checked below, and the ranking the hub receives, are
    // made from the stored heat.
    ASSERT_EQ(Run("GEvent:Tally() GEvent:BestowRewards()"), "");
    EXPECT_EQ(event->GetStat(me, GEvent::kTotal)->mRank, 1);
    EXPECT_EQ(event->GetStat(rival, GEvent::kTotal)->mRank, 2);
    // The hub keeps events by their hash and races by their key, so the result is looked up both
    // ways.
    const u32 hash = Race("race_a")->GetEventHash();
    EXPECT_TRUE(hub->IsEventRaced(hash));
    EXPECT_EQ(hub->GetEventRanking(hash), 1u);
    EXPECT_TRUE(hub->HasRaceBeenWon(K("race_a")));

    ASSERT_EQ(Run("GEvent:Reset()"), "");
    // -1 means that no heat is under way; the totals exist still, with rank 0.
    EXPECT_EQ(event->GetCurrentHeat(), -1);
    EXPECT_EQ(event->GetStat(me, GEvent::kTotal)->mRank, 0) << "the results zeroed";
    ASSERT_EQ(Run("GEvent:Cleanup()"), "");
    EXPECT_EQ(event->GetOpponentCount(), 0);
    EXPECT_EQ(event->GetNumHeats(), 0);
    EXPECT_NE(opponents.Find(u32(meId)), nullptr);
    EXPECT_EQ(opponents.Find(u32(rivalId)), nullptr);
    // The player's opponent outlives the event's clean-up, so the test removes it itself.
    opponents.RemoveAllOpponents();
}

// The tier's counts as the hub scripts raise them, over the running hub's tier.
TEST_F(RaceFlowCalls, TheTierCountsWhatTheHubsScriptsRaise) {
    // hub_end is listed in tier_one, which makes that tier the one the GTier calls of the scripts
    // work on.
    ASSERT_TRUE(mGame->ForceHubForSkipFE("hub_end"));
    ASSERT_EQ(Run("GTier:IncrementHubWon() GTier:IncrementHubWon() GTier:IncrementHubDominated()\n"
                  "GTier:IncrementHubRecordReached() GTier:IncrementConsecutiveRacesWon()\n"
                  "ok = GTier:GetHubWonCount() == 2 and GTier:GetHubDominatedCount() == 1\n"
                  "  and GTier:GetHubRecordCount() == 1"),
              "");
    EXPECT_TRUE(Ok());
    // Looks the tier up by its key and compares it with the current one, so the counts read back
    // are known to be those of the hub's tier.
    GTier* tier = mGame->GetTier(K("tier_one"));
    ASSERT_NE(tier, nullptr);
    EXPECT_EQ(mGame->GetCurrentTier(), tier) << "the hub's tier";
    EXPECT_EQ(tier->GetConsecutiveRacesWon(), 1);
    ASSERT_EQ(Run("GTier:IncrementConsecutiveRacesLost()"), "");
    EXPECT_EQ(tier->GetConsecutiveRacesLost(), 1);
    EXPECT_EQ(tier->GetConsecutiveRacesWon(), 0) << "a loss ends the winning streak";
}

// A player's car whose AI counts the speed plans it made along the race line
// and whose body keeps its switch for collisions with other cars.
class PlanningCar : public PresentationSupport::DamageCar, public IHumanAI, public IRBVehicle {
public:
    // Enters itself in the list of players' vehicles. The race line test adds no racer, so this
    // list is how the car can be found.
    PlanningCar() : IHumanAI(this), IRBVehicle(this) { IVehicle::AddToList(VEHICLE_PLAYERS); }
    // Leaves the list on destruction, so it holds no pointer to a car that went out of scope at
    // the end of a test.
    ~PlanningCar() override { IVehicle::UnList(); }
    bool IsPlayerSteering() const override { return true; }
    // Counts the request and plans nothing; the race line test reads the count.
    void CalculateBestLineSpeeds() override { ++mPlans; }
    void SetTargetPosition(const UMath::Vector3&) override {}
    void SetCollisionMass(float) override {}
    void SetCollisionCOG(const UMath::Vector3&) override {}
    // The switch that the collision test reads. The other body methods here are empty because the
    // interface demands them.
    void EnableObjectCollisions(bool on) override { mCollisions = on; }
    bool AreObjectCollisionsEnabled() const override { return mCollisions; }
    void SetInvulnerability(eInvulnerablitiy, float) override {}
    eInvulnerablitiy GetInvulnerability() const override { return eInvulnerablitiy{}; }
    void SetReactions(int, const Attrib::Collection*) override {}
    const Attrib::Collection* GetReactions(int) const override { return nullptr; }
    int mPlans = 0;
    bool mCollisions = true;
};

// The same script call is made twice, without and with a current race. The car must plan 0 times
// and then once, so the count also shows that the line is not planned on twice.
TEST_F(RaceFlowCalls, TheRaceLineIsSetUpAgainAndThePlayersAIPlansOnItAtOnce) {
    PlanningCar car;
    ASSERT_EQ(Run("RaceStatus:SetupAIRaceLine()"), "");
    EXPECT_EQ(car.mPlans, 0) << "no race, no line to plan on";
    ASSERT_EQ(Run("Game.SetRaceActivity(race_a) RaceStatus:SetupAIRaceLine()"), "");
    EXPECT_EQ(car.mPlans, 1) << "the layout has no stored line: the generated one is planned on";
}

// A computer racer's car leaves the other cars' collisions and comes back
// into them; the player's car, with no opponent behind its record, stays out.
TEST_F(RaceFlowCalls, ARacersCarLeavesAndRejoinsTheOtherCarsCollisions) {
    PlanningCar computer, player;
    GRaceStatus* rs = GRaceStatus::fObj;
    GRacerInfo* c = rs->AddSimablePlayer(&computer);
    rs->AddSimablePlayer(&player);
    // The one difference between the two records: the computer's has an opponent, the player's has
    // none. Enabling collisions goes by it, disabling does not.
    c->SetOpponent(GOpponentManager::Get().CreateAIOpponent("rival", GOpponentManager::Get().GetNextOfflineID()));
    ASSERT_EQ(Run("c = RaceStatus:GetRacerInfoByIndex(0) p = RaceStatus:GetRacerInfoByIndex(1)\n"
                  "c:DisableCollisions() p:DisableCollisions()"),
              "");
    EXPECT_FALSE(computer.mCollisions);
    EXPECT_FALSE(player.mCollisions);
    // The same call for both racers has different results here: the first car's switch goes back
    // on, the second's stays off.
    ASSERT_EQ(Run("c:EnableCollisions() p:EnableCollisions()"), "");
    EXPECT_TRUE(computer.mCollisions);
    EXPECT_FALSE(player.mCollisions);
    // The cars are local to the test, so the race status has to drop its records before they go
    // out of scope.
    rs->ClearRacers();
    GOpponentManager::Get().RemoveAllOpponents();
}

// Race presentation asks the race and the game mode for their selection
// sets: racing, the race's and the hub's race sets; outside, the hub's with
// its hub-only ones. The fireworks switch on the race layout's own groups.
std::vector<std::string> sGroups;

TEST_F(RaceFlowCalls, TheRaceAndTheHubGivePresentationTheirSelectionSets) {
    GPresentationController::Init();
    // Offers the filter every group the world is pretended to have and notes those it keeps, in
    // this order. The expected lists below follow it.
    gPresentationCalls.mUpdateAllSceneryGroups = [](bool (*keep)(unsigned)) {
        for (const char* name : {"RACE_A", "HUB_A", "HUB_ONLY", "FIREWORKS"})
            if (keep(GPresentationController::ResolveSelectionSet(name))) sGroups.push_back(name);
    };
    // The hook receives a hash, so the name is resolved the same way before comparing. Other
    // groups are ignored.
    gPresentationCalls.mEnableSceneryGroup = [](unsigned hash, bool) {
        if (hash == GPresentationController::ResolveSelectionSet("FIREWORKS")) sGroups.push_back("fireworks on");
    };
    ASSERT_TRUE(mGame->ForceHubForSkipFE("hub_end"));
    ASSERT_EQ(Run("Game.SetRaceActivity(race_a) KerblineGame:ShowFireworks()"), "");
    EXPECT_EQ(sGroups, std::vector<std::string>{"fireworks on"}) << "\"NONE\" switches nothing";
    sGroups.clear();
    // True asks for the racing sets: the race's own and the hub's, without HUB_ONLY. False,
    // further down, asks for the hub's and its hub-only sets, without RACE_A.
    GPresentationController::mObj->UpdateSelectionSets(true);
    EXPECT_EQ(sGroups, (std::vector<std::string>{"RACE_A", "HUB_A"}));
    sGroups.clear();
    GPresentationController::mObj->UpdateSelectionSets(false);
    EXPECT_EQ(sGroups, (std::vector<std::string>{"HUB_A", "HUB_ONLY"}));
    // The fixture does not save these calls, so the test empties them itself before the controller
    // is shut down.
    gPresentationCalls = {};
    GPresentationController::Shutdown();
}

// Starting a race clears the world's drivers off the roads, switches the
// front end's sound off and puts up the race's and the hub's race scenery,
// barriers and props after it; leaving a career race clears the drivers
// again, while a race of another context leaves them to the world.
TEST_F(RaceFlowCalls, AStartedRaceClearsTheWorldsDriversSilencesTheFrontEndAndPutsUpItsScenery) {
    GPresentationController::Init();
    // Writes to the shared log and not to sGroups, so the scenery's place among the sound, barrier
    // and prop calls can be checked in one list.
    gPresentationCalls.mUpdateAllSceneryGroups = [](bool (*keep)(unsigned)) {
        for (const char* name : {"RACE_A", "HUB_A", "HUB_ONLY"})
            if (keep(GPresentationController::ResolveSelectionSet(name))) sFlowCallsLog.push_back(name);
    };
    gPresentationCalls.mSetExclusionFlags = [] { sFlowCallsLog.push_back("exclusion"); };
    gPresentationCalls.mResolveBarriers = [] { sFlowCallsLog.push_back("barriers"); };
    gPresentationCalls.mResetProps = [] { sFlowCallsLog.push_back("props"); };
    // A second set of calls of the same name, in the Sim namespace, which carries the front end's
    // sound. It is not among the hooks SetUp saves, so it is copied here and restored at the end.
    const Sim::PresentationCalls savedSound = Sim::gPresentationCalls;
    Sim::gPresentationCalls.mFESoundControl = [](bool on, const char* reason) {
        sFlowCallsLog.push_back(std::string(on ? "fe sound on " : "fe sound off ") + reason);
    };
    GCharacter* driver = GRuntimeInstance::FindObject<GCharacter>(K("char_world"));
    ASSERT_NE(driver, nullptr);
    GRuntimeInstance* race = GCollectionKey(K("race_a")).GetInstance();
    ASSERT_NE(race, nullptr);
    // Puts the driver into the world and reports whether it is now the one character there. It is
    // used again before each abandon, so the driver must have been cleared in between.
    auto spawn = [&] {
        driver->Spawn({1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, *race, 20.0f);
        return mManager->GetNumCharacters() == 1u;
    };
    ASSERT_TRUE(mGame->ForceHubForSkipFE("hub_end"));
    ASSERT_TRUE(spawn());
    Field();
    ASSERT_EQ(Run("Game.SetRaceActivity(race_a) Game.StartRace(race_a)"), "");
    EXPECT_TRUE(GRaceStatus::fObj->IsRacing());
    // The order is part of the check: the sound goes off first, then the scenery is chosen, and
    // exclusion, barriers and props follow once the groups are settled.
    EXPECT_EQ(sFlowCallsLog, (std::vector<std::string>{"fe sound off Game_StartRace", "RACE_A", "HUB_A", "exclusion", "barriers",
                                              "props"}))
        << "racing: the hub's race sets without its hub-only ones";
    EXPECT_EQ(mManager->GetNumCharacters(), 0u);
    // An empty count could also come from a driver merely dropped from the manager's list, so its
    // own state and its attached flag are checked too.
    EXPECT_EQ(driver->GetState(), GCharacter::kState_NotSpawned);
    EXPECT_FALSE(driver->GetCharacterFlags() & GCharacter::kFlagAttached);

    struct AbandonCase {
        int mContext;
        unsigned mDriversLeft;
    };
    // The career clears the driver on leaving (0 left), the contexts 1 and 0 leave it standing (1
    // left).
    for (const AbandonCase& c : {AbandonCase{GRace::kRaceContext_Career, 0u}, AbandonCase{1, 1u}, AbandonCase{0, 1u}}) {
        ASSERT_TRUE(spawn());
        GRaceStatus::fObj->SetRaceContext(c.mContext);
        ASSERT_EQ(Run("Game.AbandonRace()"), "");
        EXPECT_EQ(mManager->GetNumCharacters(), c.mDriversLeft) << "race context " << c.mContext;
        // Where the driver was left alone it is removed here, since spawn expects to find exactly
        // one character afterwards.
        mManager->UnspawnAllCharacters();
    }
    GRaceStatus::fObj->SetRaceContext(GRace::kRaceContext_Career);
    Sim::gPresentationCalls = savedSound;
    gPresentationCalls = {};
    GPresentationController::Shutdown();
    // Field's records are dropped from the race status before the fixture takes the game down.
    GRaceStatus::fObj->ClearRacers();
}

} // namespace
