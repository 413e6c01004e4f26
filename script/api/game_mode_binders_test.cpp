// The game-mode root's binders over a small career map: "KerblineGame" and the
// methods of its classes in every state, the dynamic names answered with the
// object current at each lookup, the hub's career test and the tier's
// thresholds, and a binder made after binding reaching only the next state.
#include "script/api/game_mode_binders.h"
#include "script/api/presentation.h"
#include "script/api/script_api.h"

#include "gameplay/career/career_calls.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/gameplay_test_support.h"
#include "gameplay/race/race_database.h"
#include "gameplay/race/race_status.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "save/fe_career.h"
#include "script/runtime/script_test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace GameplayTest;
using K_ = kltools::GameplayAttributeDef::Kind;

// The name doubles as hub_id, the text MakeCurrent passes to select the hub. HubType is what the
// career test turns on.
GameplayCollectionSpec HubSpec(const char* name, int hubType) {
    GameplayCollectionSpec h = Instance(name, K("hub"), TemplateBinding::Activity);
    h.mTexts = {{"hub_id", name}};
    h.mInts = {{"HubType", hubType}};
    return h;
}

// Builds a small gameplay vault in memory and brings up manager, race database and game over it
// before the script state is created, so that each test runs scripts against real objects.
class GameModeBinders : public ScriptTest::ScriptFixture {
protected:
    void SetUp() override {
        // Whatever an earlier test left goes before the allocator is swapped. TearDown mirrors
        // this, destroying the database while the counting allocator is still in place.
        AttribTest::DestroyDatabase();
        mPreviousAlloc = AttribAlloc::OverrideAllocator(&mAlloc);
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        for (const auto& d : kltools::GameplayCareerDefinitions()) core.mExtraDefinitions.push_back(d);
        core.mCollections = kltools::GameplayTemplateSpecs();
        // The hub and tier instances below name these two templates as parents, so both have to be
        // in the vault.
        for (const char* parent : {"hub", "tier"}) {
            GameplayCollectionSpec p = Instance(parent, Gameplay::kActivityTemplateKey, TemplateBinding::None);
            p.mIsTemplate = true;
            core.mCollections.push_back(p);
        }
        // One hub on each side of the career test: type 6 answers true to IsCareer and type 5
        // answers false.
        core.mCollections.push_back(HubSpec("hub_career", 6));
        core.mCollections.push_back(HubSpec("hub_five", 5));
        GameplayCollectionSpec tier = Instance("tier_full", K("tier"), TemplateBinding::Activity);
        tier.mReferences = {{"Hubs", {K("hub_career"), K("hub_five")}, true}};
        // Three different values, so a getter that read the wrong key would show. The second key
        // is spelled "HubDominateThreshold", while the script method says Dominated.
        tier.mInts = {{"HubWonThreshold", 2}, {"HubDominateThreshold", 3}, {"HubRecordThreshold", 4}};
        core.mCollections.push_back(tier);
        // Sets no thresholds at all, for the case where each getter must answer 0.
        GameplayCollectionSpec bare = Instance("tier_bare", K("tier"), TemplateBinding::Activity);
        core.mCollections.push_back(bare);
        // Races with and without an intro cinematic ("IntroNIS", printed key).
        core.mExtraDefinitions.push_back({"0xDEC18D3E", K_::Text});
        GameplayCollectionSpec intro = Instance("race_intro", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        intro.mTexts = {{"0xDEC18D3E", "intro01"}};
        core.mCollections.push_back(intro);
        core.mCollections.push_back(Instance("race_plain", Gameplay::kActivityTemplateKey, TemplateBinding::None));
        // Races whose music transitions differ: pursuit, the escape, the licensed race, a tutorial.
        core.mExtraDefinitions.push_back({"PursuitRace", K_::Bool});
        core.mExtraDefinitions.push_back({"TutorialRace", K_::Bool});
        GameplayCollectionSpec pursuit = Instance("race_pursuit", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        pursuit.mBools = {{"PursuitRace", true}};
        GameplayCollectionSpec escape = Instance("race_escape", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        // The escape and the licensed race are told apart by their event ID text; the pursuit and
        // tutorial races carry a flag instead.
        escape.mTexts = {{"EventID", "1.escape"}};
        GameplayCollectionSpec licensed = Instance("race_sf", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        licensed.mTexts = {{"EventID", "sf.1.1"}};
        GameplayCollectionSpec tutorial = Instance("race_tutorial", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        tutorial.mBools = {{"TutorialRace", true}};
        for (const auto& r : {pursuit, escape, licensed, tutorial}) core.mCollections.push_back(r);
        mImage.Assign(kltools::BuildGameplayPack({kltools::BuildGameplayVault(core)}));
        mManager = std::make_unique<GManager>();
        // Both static pointers are set to the one manager, and TearDown has to clear both.
        GManagerBase::mObj = GManager::mObj = mManager.get();
        mManager->InitializeInternalData();
        ASSERT_TRUE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        // The manager is given the address of the image, which therefore has to stay in place
        // while the manager is in use.
        mManager->SetPackImage(mImage.Data());
        mDatabase = std::make_unique<GRaceDatabase>();
        GRaceDatabase::mObj = mDatabase.get();
        GKerblineGame::Init();
        mGame = GKerblineGame::Get();
        ASSERT_NE(mGame, nullptr);
        // The binding hook is static and outlives the test, so its old value is kept for TearDown.
        mSavedBind = LuaBindery::sCustomMethods;
        LuaBindery::sCustomMethods = &ScriptApi::Bind;
        // Has to come last: creating the state runs the hook set above, and the hub binder boxes
        // whatever root exists at that moment. Created before the game, the state would get a
        // "KerblineGame" whose box is 0.
        ScriptFixture::SetUp();
    }
    void TearDown() override {
        // The script state goes first because its boxes hold addresses of the game, its hubs and
        // its tiers. The rest follows in roughly the reverse order of SetUp.
        ScriptFixture::TearDown();
        LuaBindery::sCustomMethods = mSavedBind;
        GKerblineGame::Shutdown();
        mDatabase.reset();
        GRaceDatabase::mObj = nullptr;
        if (mManager) {
            // The objects made from each vault are destroyed while the vaults and their data still
            // exist.
            for (unsigned i = 0; i < mManager->GetNumVaults(); ++i) mManager->GetVault(i)->DestroyGameplayObjects();
            mManager->DestroyVaults();
            mManager.reset();
        }
        GManagerBase::mObj = nullptr;
        GManager::mObj = nullptr;
        AttribTest::DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPreviousAlloc);
    }
    // Reads a result a script left in a global. Lua counts nil as false, so a script that never
    // set the name reads as false; the pop keeps the stack level.
    bool Global(const char* name) {
        lua_getglobal(State(), name);
        const bool b = lua_toboolean(State(), -1) != 0;
        lua_pop(State(), 1);
        return b;
    }
    // The current hub without the track reload a current-hub change asks for.
    void MakeCurrent(const char* hubID) { ASSERT_TRUE(mGame->ForceHubForSkipFE(hubID)) << hubID; }

    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPreviousAlloc = nullptr;
    // Declared ahead of mManager so that it is destroyed after it.
    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
    std::unique_ptr<GRaceDatabase> mDatabase;
    GKerblineGame* mGame = nullptr;
    void (*mSavedBind)(lua_State*) = nullptr;
};

TEST_F(GameModeBinders, TheRootAndTheClassesAreBoundIntoEveryState) {
    // An empty string from Run means the script ran without an error; what it found out is then
    // read from "ok".
    ASSERT_EQ(Run("ok = KerblineGame ~= nil and KerblineGame:GetTrackRecordCount(1) == 0\n"
                  "KerblineGame:RepairAllLocalPlayers() KerblineGame:ShowFireworks()"),
              "");
    EXPECT_TRUE(Global("ok"));
    // The expected numbers are the BindObjectMethod calls for each class, 5, 25, 13 and 1, and
    // change with them.
    for (const auto& [metatable, count] :
         {std::pair{"GKerblineGame", 5}, std::pair{"GHub", 25}, std::pair{"GTier", 13}, std::pair{"GRaceParameters", 1}}) {
        luaL_getmetatable(State(), metatable);
        ASSERT_TRUE(lua_istable(State(), -1)) << metatable;
        int n = 0;
        // A nil key starts the walk. Each step leaves key and value; only the value is popped,
        // since lua_next needs the key to go on. The last call removes the key and pushes nothing,
        // leaving the metatable for the pop after the loop.
        lua_pushnil(State());
        while (lua_next(State(), -2) != 0) {
            n += lua_isfunction(State(), -1);
            lua_pop(State(), 1);
        }
        lua_pop(State(), 1);
        EXPECT_EQ(n, count) << metatable;
    }
}

TEST_F(GameModeBinders, TheDynamicNamesGiveTheObjectCurrentAtEachLookup) {
    // The root exists here but has no current hub or tier, and there is no race status, so all
    // three names take the nil path of PushCurrent.
    ASSERT_EQ(Run("ok = GHub == nil and GTier == nil and GRaceParameters == nil"), "");
    EXPECT_TRUE(Global("ok")) << "nothing current, no race";

    MakeCurrent("hub_career");
    // Only the hub was chosen, yet GTier answers too: a won threshold of 2 is that of tier_full,
    // which lists hub_career.
    ASSERT_EQ(Run("kept = GHub\n"
                  "ok = GHub ~= nil and GHub:IsCareer() and GTier ~= nil and GTier:GetHubWonThreshold() == 2"),
              "");
    EXPECT_TRUE(Global("ok"));
    MakeCurrent("hub_five");
    // "kept" still holds the box of hub_career, while the name GHub is looked up again and finds
    // hub_five.
    ASSERT_EQ(Run("ok = not GHub:IsCareer() and kept:IsCareer()"), "") << "a kept value keeps its hub";
    EXPECT_TRUE(Global("ok")) << "HubType 5 is no career hub; the new hub without rebinding";
    EXPECT_EQ(RawGlobalType("GHub"), LUA_TNIL) << "answered at each lookup, never stored";

    // With the root still there, a null current tier alone must be enough to give nil.
    mGame->SetCurrentTier(nullptr);
    ASSERT_EQ(Run("ok = GTier == nil"), "");
    EXPECT_TRUE(Global("ok"));
}

// At namespace scope so that the lambda below can return its address without capturing anything.
u32 sHubSaveFlags = 0;

TEST_F(GameModeBinders, HubMethodsKeepTheirCountsAndFlags) {
    // The flags live in the hub's saved career entry.
    sHubSaveFlags = 0;
    // Ignores its argument and gives the same word for each hub, which is enough while the test
    // uses a single one.
    gCareerCalls.mHubSaveFlags = [](u32) { return &sHubSaveFlags; };
    MakeCurrent("hub_career");
    // "before" is read ahead of the set call in the same script, so the flag is seen going from
    // clear to set. Two increments must give a count of 2.
    ASSERT_EQ(Run("GHub:IncrementEventCount() GHub:IncrementEventCount() GHub:SetSelectedEventIndex(3)\n"
                  "before = GHub:HasDoneIntroNIS() GHub:SetDoneIntroNIS()\n"
                  "ok = GHub:GetEventCount() == 2 and not before and GHub:HasDoneIntroNIS()\n"
                  "  and not GHub:HasDoneUnlockNIS() and not GHub:HasDoneDelayedNIS()"),
              "");
    EXPECT_TRUE(Global("ok"));
    EXPECT_EQ(mGame->GetCurrentHub()->GetSelectedEventIndex(), 3);
    // Compares the whole word, so a setter that touched another bit as well would fail.
    EXPECT_EQ(sHubSaveFlags, u32(GHub::kDoneIntroNIS));
    // Each cinematic has its own flag.
    ASSERT_EQ(Run("GHub:SetDoneDelayedNIS() local delayed = GHub:HasDoneDelayedNIS() and not GHub:HasDoneUnlockNIS()\n"
                  "GHub:SetDoneUnlockNIS() ok = delayed and GHub:HasDoneUnlockNIS()"),
              "");
    EXPECT_TRUE(Global("ok"));
    EXPECT_EQ(sHubSaveFlags, u32(GHub::kDoneIntroNIS | GHub::kDoneDelayedNIS | GHub::kDoneUnlockNIS));
    // The call table is global; left as it is, later tests would go on using this test's flag
    // word.
    gCareerCalls = {};
}

// A hub is arrived in only while the career says the front end sent the
// player into it; with no career, or no current hub, nobody is arriving.
TEST_F(GameModeBinders, AHubIsArrivingInWhileTheCareerSaysTheFrontEndSentThePlayerIn) {
    using FE::Career::FECareer;
    // The nil test comes first so that a missing hub gives false instead of a script error.
    const std::string arriving = "ok = GHub ~= nil and GHub:IsArriving()";
    MakeCurrent("hub_career");
    // The first check depends on there being no career at all, so that is asserted and not
    // assumed.
    ASSERT_EQ(FECareer::sInstance, nullptr);
    ASSERT_EQ(Run(arriving), "");
    EXPECT_FALSE(Global("ok")) << "no career";
    FECareer career;
    FECareer::sInstance = &career;
    const struct {
        bool mEntered;
        bool mArriving;
    } cases[] = {{false, false}, {true, true}};
    // The same state and hub run through false and then true, which shows that the flag is read at
    // each call.
    for (const auto& c : cases) {
        career.mHubEntered = c.mEntered;
        ASSERT_EQ(Run(arriving), "");
        EXPECT_EQ(Global("ok"), c.mArriving) << c.mEntered;
    }
    // The career is a local object, so the static pointer must let go of it before the test
    // returns.
    FECareer::sInstance = nullptr;
}

TEST_F(GameModeBinders, TierThresholdsReadTheirKeysAndZeroWhenMissing) {
    GTier* full = mGame->GetTier(K("tier_full"));
    GTier* bare = mGame->GetTier(K("tier_bare"));
    ASSERT_TRUE(full && bare);
    // Sets the tier directly, with no hub current; GTier does not depend on GHub.
    mGame->SetCurrentTier(full);
    // One win takes the count from 0 to 1 while the won threshold stays 2, so count and threshold
    // are shown to be separate values.
    ASSERT_EQ(Run("GTier:IncrementHubWon()\n"
                  "ok = GTier:GetHubWonThreshold() == 2 and GTier:GetHubDominatedThreshold() == 3\n"
                  "  and GTier:GetHubRecordThreshold() == 4 and GTier:GetHubWonCount() == 1"),
              "");
    EXPECT_TRUE(Global("ok"));
    mGame->SetCurrentTier(bare);
    ASSERT_EQ(Run("ok = GTier:GetHubWonThreshold() == 0 and GTier:GetHubDominatedThreshold() == 0\n"
                  "  and GTier:GetHubRecordThreshold() == 0"),
              "");
    EXPECT_TRUE(Global("ok"));
}

TEST_F(GameModeBinders, TheRaceParametersAreTheRaceStatussRace) {
    // Creates a status with no race set, which reaches the inner null of the lookup; the missing
    // status itself is covered by the dynamic names test.
    GRaceStatus::Init();
    ASSERT_EQ(Run("ok = GRaceParameters == nil"), "");
    EXPECT_TRUE(Global("ok")) << "a race status without a race";
    GRaceStatus::Shutdown();
}

TEST_F(GameModeBinders, ARaceWithAnIntroCinematicSaysSo) {
    // Built directly from the collection keys, without a race status. Only race_intro carries the
    // intro text, and a null race must count as having none.
    GRaceParameters intro(K("race_intro"), nullptr), plain(K("race_plain"), nullptr);
    EXPECT_TRUE(ScriptApi::IsGoingToPlayIntroNIS(&intro));
    EXPECT_FALSE(ScriptApi::IsGoingToPlayIntroNIS(&plain));
    EXPECT_FALSE(ScriptApi::IsGoingToPlayIntroNIS(nullptr));
}

// Collects what the handlers hear in order of arrival, since the cases compare the order as well
// as the contents.
std::vector<std::string> sMusic;

TEST_F(GameModeBinders, TheMusicTransitionFollowsTheRace) {
    sMusic.clear();
    using Verude::Handler;
    // The plus sign turns each lambda into a plain function pointer. MControlWayscore is listened
    // for on two ports: on the force port its path number is recorded, on the transition port just
    // the word "wayscore", so the cases can tell the two routes apart.
    const std::vector<Verude::HHANDLER> handlers = {
        Handler::Create<MNotifyAudioTransitionDone>(+[](const MNotifyAudioTransitionDone&) { sMusic.push_back("done"); },
                                                    Verude::kPortGameplay, 0),
        Handler::Create<MControlWayscore>(
            +[](const MControlWayscore& m) { sMusic.push_back("force " + std::to_string(m.GetPathControl())); },
            Verude::kPortForce, 0),
        Handler::Create<MControlWayscore>(+[](const MControlWayscore&) { sMusic.push_back("wayscore"); },
                                          Verude::kPortTransition, 0),
        Handler::Create<MNotifyMusicFlow>(+[](const MNotifyMusicFlow&) { sMusic.push_back("flow"); },
                                          Verude::kPortTransition, 0),
    };
    GRaceStatus::Init();
    struct Case {
        const char* mRace;
        std::vector<std::string> mHeard;
    };
    // Pursuit and escape both force path 4 and the licensed race path 1, each followed by one
    // "done". The tutorial sends no music control and is heard as done twice. Only the plain race
    // goes through the transition port, with wayscore before flow.
    const Case cases[] = {
        {"race_pursuit", {"force 4", "done"}},
        {"race_escape", {"force 4", "done"}},
        {"race_sf", {"force 1", "done"}},
        {"race_tutorial", {"done", "done"}},
        {"race_plain", {"wayscore", "flow", "done"}},
    };
    for (const Case& c : cases) {
        GRaceParameters race(K(c.mRace), nullptr);
        GRaceStatus::fObj->SetRaceParameters(&race);
        sMusic.clear();
        ASSERT_EQ(Run("Music.RequestTransition()"), "");
        // The handlers' record is compared only after the queued messages have been delivered.
        EventSys::Flush(0);
        EXPECT_EQ(sMusic, c.mHeard) << c.mRace;
        // The race lives for one pass of the loop, so the status must drop its pointer before the
        // pass ends.
        GRaceStatus::fObj->SetRaceParameters(nullptr);
    }
    GRaceStatus::Shutdown();
    // Handlers left alive would go on recording messages sent by later tests.
    for (auto h : handlers) Handler::Destroy(h);
}

// A minimal binder outside the factory: constructing it is all the test does to have it take part
// in binding.
class LateBinder : public UCOM::Object, public ILuaBindable {
public:
    LateBinder() : UCOM::Object(1), ILuaBindable(this) {}
    void BindStaticMethods(lua_State* L) override {
        lua_pushstring(L, "LateName");
        lua_pushnumber(L, 7.0f);
        lua_settable(L, LUA_GLOBALSINDEX);
    }
    // Answers no dynamic names, so "LateName" can only come from the value stored in the globals.
    int DoCustomLookup(lua_State*) override { return 0; }
};

TEST_F(GameModeBinders, ABinderMadeAfterBindingReachesOnlyTheNextState) {
    LateBinder late;
    EXPECT_EQ(RawGlobalType("LateName"), LUA_TNIL);
    // Only the base fixture's steps are run, replacing the script state while game, manager and
    // binding hook stay up. The full TearDown would destroy the game that the last check needs.
    ScriptFixture::TearDown();
    ScriptFixture::SetUp(); // the next script state
    EXPECT_EQ(GlobalNumber("LateName"), 7.0f);
    ASSERT_EQ(Run("ok = KerblineGame ~= nil"), "");
    EXPECT_TRUE(Global("ok")) << "the root's binders still bind";
}

} // namespace

namespace {

std::vector<unsigned> sGameplayEventStarts;
void OnGameplayEventStart(const MHubEventStart& m) { sGameplayEventStarts.push_back(m.GetEventIndex()); }

// The adapters' shared handler: the front end's event choice reaches "Gameplay"
// once per message, however often a mode is set, until the adapters are cleared.
TEST_F(GameModeBinders, TheOfflineAdapterPassesTheEventChoiceOnToGameplay) {
    sGameplayEventStarts.clear();
    const Verude::HHANDLER heard =
        Verude::Handler::Create<MHubEventStart>(&OnGameplayEventStart, Verude::kPortGameplay, 0);
    // Changed on the listening handler before the first message is sent, so the whole test runs
    // with the same setting.
    Verude::Handler::SetIDFilter(heard, false);
    // With no adapter registered, a choice sent to the front-end port must not reach the gameplay
    // port by itself.
    MHubEventStart(1).Enqueue(Verude::kPortFrontend, 0);
    EventSys::Flush(0);
    EXPECT_TRUE(sGameplayEventStarts.empty()) << "no adapter registered";

    // Taken after "heard" was created, so the differences below count adapter handlers only.
    const u32 before = Verude::Handler::Count();
    // Set twice on purpose: the total must rise by 18 and not 36. The number has to follow when
    // offline handlers are added or removed.
    GIMessageAdapter::Set(GIMessageAdapter::kOffline);
    GIMessageAdapter::Set(GIMessageAdapter::kOffline);
    EXPECT_EQ(Verude::Handler::Count(), before + 18) << "every offline handler once";
    GIMessageAdapter::Set(0);
    EXPECT_EQ(GIMessageAdapter::Get(), 0);
    // The mode is 0 by now but the handlers are still registered. The list must be exactly {4}:
    // event 4 passed on once, and nothing held over from event 1.
    MHubEventStart(4).Enqueue(Verude::kPortFrontend, 0);
    EventSys::Flush(0);
    EXPECT_EQ(sGameplayEventStarts, std::vector<unsigned>{4}) << "mode 0 leaves the registration";

    // Clear, unlike Set(0), removes the handlers. The count returns to its earlier value, and
    // event 2 leaves the list at its one entry.
    GIMessageAdapter::Clear();
    EXPECT_EQ(Verude::Handler::Count(), before);
    MHubEventStart(2).Enqueue(Verude::kPortFrontend, 0);
    EventSys::Flush(0);
    EXPECT_EQ(sGameplayEventStarts.size(), 1u);
    Verude::Handler::Destroy(heard);
}

} // namespace
