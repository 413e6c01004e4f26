// Gameplay sessions over a pack image: which activities start, the restart
// list and callbacks, and what the end of gameplay leaves.
#include "gameplay/gameplay_startup.h"
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/activities.h"
#include "gameplay/objects/characters.h"
#include "gameplay/objects/race_presentation.h"
#include "gameplay/opponents.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/race_status.h"

#include "foundation/base/setting_registry.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_system.h"
#include "sim/sim/sim_test_support.h"

namespace {

using namespace GameplayTest;

// Builds a one-vault pack in memory and runs a real GManager over it. Only GManagerBase::mObj is
// set; a test that needs GManager::mObj sets and restores it itself.
class GameplaySession : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mCollections = kltools::GameplayTemplateSpecs();
        // Each entry drives one branch of StartWorldActivities. "restart" has no flags and so runs
        // only through the restart list, while "debug_restart" shows that the list does not
        // override DebugActivity.
        const struct {
            const char* mName;
            std::vector<std::pair<std::string, bool>> mBools;
        } activities[] = {
            {"auto", {{"AutoStart", true}}},
            {"freeroam", {{"AutoStart", true}, {"FreeRoamOnly", true}}},
            {"debug", {{"AutoStart", true}, {"DebugActivity", true}}},
            {"debug_restart", {{"DebugActivity", true}}},
            {"restart", {}},
            {"idle", {{"AutoStart", false}}},
        };
        // The three coordinates differ, so the warp test can tell which axis ended up where.
        GameplayCollectionSpec gate = Instance("gate", Gameplay::kMarkerTemplateKey, TemplateBinding::Marker);
        gate.mPosition[0] = 5.0f, gate.mPosition[1] = 6.0f, gate.mPosition[2] = 7.0f;
        core.mCollections.push_back(gate);
        for (const auto& a : activities) {
            GameplayCollectionSpec c = Instance(a.mName, Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
            c.mBools = a.mBools;
            core.mCollections.push_back(c);
        }
        // What the event and the custom hubs stand on; no object is made for them.
        GameplayCollectionSpec event = Instance("event", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        // The event looks its activity up by this fixed key, so the key made from the name is
        // replaced. One child and one array element with key 0 give it room for two connections.
        event.mKey = GEvent::kEventActivityKey;
        event.mChildren = {K("auto")};
        event.mReferences = {{"races", {0}, true}};
        core.mCollections.push_back(event);
        core.mCollections.push_back(Instance("ctm0", Gameplay::kActivityTemplateKey, TemplateBinding::None));
        core.mCollections.push_back(Instance("driver", Gameplay::kCharacterTemplateKey, TemplateBinding::Character));
        // The class needs a definition for "races", or the event's array would have no attribute
        // to belong to.
        core.mExtraDefinitions = {{"races", kltools::GameplayAttributeDef::Kind::ReferenceArray}};
        mImage.Assign(kltools::BuildGameplayPack({kltools::BuildGameplayVault(core)}));
        mManager = std::make_unique<GManager>();
        GManagerBase::mObj = mManager.get();
        // The internal data comes first, then the vaults from the image, then streaming over those
        // vaults.
        mManager->InitializeInternalData();
        ASSERT_TRUE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        mManager->InitializeVaultStreaming();
    }
    void TearDown() override {
        if (mManager) {
            // A test may stop with its session still open. The session's objects must go before
            // the vaults they came from.
            if (mManager->GetInGameplay()) mManager->EndGameplay();
            mManager->DestroyVaults();
            mManager.reset();
        }
        AttribTest::Fixture::TearDown();
    }
    unsigned Runs(const char* name) const {
        // A missing activity gives the largest unsigned value, so it fails a check for 0 as well
        // as one for 1.
        GActivity* a = GRuntimeInstance::FindObject<GActivity>(K(name));
        return a ? a->GetRunCount() : ~0u;
    }

    // Declared before mManager and so destroyed after it: the image outlives the manager set up
    // from it.
    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
};

// Covers each branch of StartWorldActivities in free roam, then a second session, then a start
// outside free roam.
TEST_F(GameplaySession, FreeRoamStartsAutoStartActivitiesAndTheRestartListOnce) {
    ASSERT_TRUE(mManager->AddRestartActivity(K("restart")));
    // Accepted into the list, but the DebugActivity branch is taken before the list is searched,
    // so it does not run.
    ASSERT_TRUE(mManager->AddRestartActivity(K("debug_restart")));
    mManager->BeginGameplay();
    ASSERT_TRUE(mManager->GetInGameplay());
    EXPECT_EQ(Runs("auto"), 1u);
    EXPECT_EQ(Runs("freeroam"), 1u) << "no startup race: free roam";
    EXPECT_EQ(Runs("debug"), 0u);
    EXPECT_EQ(Runs("debug_restart"), 0u) << "a debug activity never starts, listed or not";
    EXPECT_EQ(Runs("restart"), 1u);
    EXPECT_EQ(Runs("idle"), 0u);
    EXPECT_EQ(mManager->GetNumRestartActivities(), 0u);

    mManager->EndGameplay();
    EXPECT_FALSE(mManager->GetInGameplay());
    EXPECT_EQ(GRuntimeInstance::FindObject<GActivity>(K("auto")), nullptr) << "objects go with the session";
    // The second session makes new objects, so the counts start again from 0 and "auto" shows 1,
    // not 2.
    mManager->BeginGameplay();
    EXPECT_EQ(Runs("restart"), 0u) << "the list was used up";
    EXPECT_EQ(Runs("auto"), 1u);

    // Outside free roam a free-roam activity stays.
    mManager->AddRestartActivity(K("restart"));
    // Called directly on the same objects, so runs add up: "auto" goes from 1 to 2, "restart" from
    // 0 to 1, and "freeroam" stays at 1.
    mManager->StartWorldActivities(false);
    EXPECT_EQ(Runs("freeroam"), 1u);
    EXPECT_EQ(Runs("auto"), 2u);
    EXPECT_EQ(Runs("restart"), 1u);
}

// The list accepts duplicates, and removal drops the first match only: two equal entries minus one
// leaves one.
TEST_F(GameplaySession, TheRestartListDropsOneEntryAndFillsUp) {
    mManager->AddRestartActivity(K("restart"));
    mManager->AddRestartActivity(K("restart"));
    mManager->RemoveRestartActivity(K("restart"));
    EXPECT_EQ(mManager->GetNumRestartActivities(), 1u);
    // Fills the remaining places; the next entry is refused with false rather than replacing an
    // older one.
    while (mManager->GetNumRestartActivities() < GManager::kMaxRestartActivities)
        ASSERT_TRUE(mManager->AddRestartActivity(K("idle")));
    EXPECT_FALSE(mManager->AddRestartActivity(K("auto")));
}

// Start-up registers SkipFE; this binary has no start-up, so the test does.
int sSkipFE = 0;
// SkipFESetting finds the value by this name, so the tests switch modes by changing sSkipFE.
SettingRegistration sSkipFERegistration("SkipFE", sSkipFE, 0, 1);

// DebugStartWorldActivities counts only while SkipFE is not 0; otherwise world activities start
// whatever it says.
TEST_F(GameplaySession, ARaceWithoutTheFrontEndStartsWorldActivitiesOnlyWhenTheSettingSaysSo) {
    sSkipFE = 1;
    DebugStartWorldActivities = false;
    mManager->BeginGameplay();
    EXPECT_EQ(Runs("auto"), 0u);
    mManager->EndGameplay();
    DebugStartWorldActivities = true;
    mManager->BeginGameplay();
    EXPECT_EQ(Runs("auto"), 1u) << "the default";
    // These settings are globals, so they are put back for the tests that follow.
    sSkipFE = 0;
}

int sEntered = 0;
// Holds -1 until the callback runs, so 0 means it ran before the message was delivered, not that
// it never ran.
int sEnteredAtCallback = -1;
void OnEntered(const MEnteringGameplay&) { ++sEntered; }
void NoteEntered() { sEnteredAtCallback = sEntered; }

// The base BeginGameplay queues the message, the restart callbacks run after that, and only the
// flush delivers it.
TEST_F(GameplaySession, EnteringGameplayIsQueuedOnceAndDeliveredAfterTheCallbacks) {
    SimTest::StartEvents();
    Verude::Init();
    Verude::HHANDLER h = Verude::Handler::Create<MEnteringGameplay>(&OnEntered, Verude::kPortGameplay, 0);
    sEntered = 0;
    sEnteredAtCallback = -1;
    mManager->AddRestartCallback(&NoteEntered);
    mManager->BeginGameplay();
    EXPECT_EQ(sEnteredAtCallback, 0) << "queued, not delivered re-entrantly";
    EventSys::Flush(0);
    EXPECT_EQ(sEntered, 1);
    Verude::Handler::Destroy(h);
    // Leaves no queued message behind for a later test.
    EventSys::ClearQueues(-1);
}

bool sSawGameplay = false;
std::vector<int> sCallbackOrder;
// Notes whether the session was already fully begun: the flag set and "auto" run once.
void First() {
    sSawGameplay = GManagerBase::mObj->GetInGameplay() &&
                   GRuntimeInstance::FindObject<GActivity>(K("auto"))->GetRunCount() == 1;
    sCallbackOrder.push_back(1);
}
// Adds a callback while the list is being run. BeginGameplay has already copied the list and set
// its count to 0, so the new entry lands in an empty list.
void Second() {
    sCallbackOrder.push_back(2);
    static_cast<GManager*>(GManagerBase::mObj)->AddRestartCallback(&First); // for the next session
}

// First and Second both run in this session. The First that Second adds does not, so the order is
// 1, 2 and one entry remains.
TEST_F(GameplaySession, RestartCallbacksRunAfterTheActivitiesInListOrderOnce) {
    sSawGameplay = false;
    sCallbackOrder.clear();
    mManager->AddRestartCallback(&First);
    mManager->AddRestartCallback(&Second);
    mManager->BeginGameplay();
    EXPECT_TRUE(sSawGameplay) << "after the activities started and the flag was set";
    EXPECT_EQ(sCallbackOrder, (std::vector<int>{1, 2}));
    EXPECT_EQ(mManager->GetNumRestartCallbacks(), 1u) << "one added by a callback waits for the next begin";
}

// StartDebugActivities looks only at DebugActivity, so "debug_restart" runs although it has no
// AutoStart, and "idle" does not.
TEST_F(GameplaySession, DebugActivitiesStartOnlyWhenAskedFor) {
    SkipFEEnableDebugActivity = true;
    mManager->BeginGameplay();
    // The setting is read during BeginGameplay, so it can be reset before the checks, and a
    // failing check cannot leave it on.
    SkipFEEnableDebugActivity = false;
    EXPECT_EQ(Runs("debug"), 1u);
    EXPECT_EQ(Runs("debug_restart"), 1u);
    EXPECT_EQ(Runs("idle"), 0u);
}

// The world and the player's car as a warp sees them.
struct WarpWorld {
    // The warp calls are plain function pointers and their lambdas capture nothing, so what they
    // record has to be static.
    static inline bool sLoading = false;
    static inline std::vector<std::string> sCalls;
    static inline UMath::Vector3 sPlaced{};
    static void Install(bool withCar) {
        sCalls.clear();
        sLoading = false;
        gWarpCalls.mEnableZoneSwitching = [] { sCalls.push_back("zones"); };
        gWarpCalls.mIsLoadingInProgress = [] { return sLoading; };
        // The plus turns the lambda into a function pointer, which gives both arms of the
        // conditional a common type with nullptr.
        gWarpCalls.mPlacePlayerCar = withCar ? +[](const UMath::Vector3& p, const UMath::Vector3&, bool activate) {
            sPlaced = p;
            sCalls.push_back(activate ? "place+activate" : "place+deactivate");
            return true;
        } : nullptr;
        gWarpCalls.mRestoreProps = [] { sCalls.push_back("props"); };
        gWarpCalls.mDisengageGPS = [] { sCalls.push_back("gps"); };
    }
    // Clears the global call table, so later tests do not reach these lambdas. That is why each
    // warp test holds a WarpWorld object.
    ~WarpWorld() { gWarpCalls = GWarpCalls(); }
};

// A warp has two halves: WarpToMarker places the car inactive and sets the pending flag, then
// NotifyWorldService places it active and clears the flag once loading is over.
TEST_F(GameplaySession, ASecondWarpWaitsForTheWorldToCompleteTheFirst) {
    WarpWorld world;
    WarpWorld::Install(true);
    mManager->BeginGameplay();
    EXPECT_FALSE(mManager->WarpToMarker(K("gate"), false)) << "no race status";
    // Making the status is enough for WarpToMarker to find it, and with no race set it counts as
    // free roaming.
    GRaceStatus status;
    // The unknown marker is refused before the first world call, so the log stays empty.
    EXPECT_FALSE(mManager->WarpToMarker(K("nowhere"), false));
    EXPECT_TRUE(WarpWorld::sCalls.empty()) << "a refused warp changes nothing";
    ASSERT_TRUE(mManager->WarpToMarker(K("gate"), false));
    EXPECT_TRUE(mManager->IsWarpPending());
    EXPECT_EQ(WarpWorld::sCalls, (std::vector<std::string>{"zones", "place+deactivate"}));
    // The gate stands at (5, 6, 7). Its second coordinate, negated, becomes the simulation's x,
    // hence -6.
    EXPECT_FLOAT_EQ(WarpWorld::sPlaced.x, -6.0f) << "render axes turned into the simulation's";
    EXPECT_FALSE(mManager->WarpToMarker(K("gate"), false)) << "one warp at a time";

    // While loading is reported, NotifyWorldService returns early and leaves the target and the
    // flag for a later call.
    WarpWorld::sLoading = true;
    mManager->NotifyWorldService();
    EXPECT_TRUE(mManager->IsWarpPending()) << "still streaming";
    WarpWorld::sLoading = false;
    mManager->NotifyWorldService();
    EXPECT_FALSE(mManager->IsWarpPending());
    EXPECT_EQ(WarpWorld::sCalls.back(), "place+activate");
    EXPECT_TRUE(mManager->WarpToMarker(K("gate"), false)) << "the next one may go";
    // Completes this warp, since the next WarpToMarker would be refused while it was pending.
    mManager->NotifyWorldService();

    // Restoring the props ends the warp too (else the pending flag would hold the game).
    WarpWorld::sCalls.clear();
    ASSERT_TRUE(mManager->WarpToMarker(K("gate"), true));
    mManager->NotifyWorldService();
    // The first two entries come from WarpToMarker, the other three from NotifyWorldService: the
    // props and the GPS follow only after the car is active.
    EXPECT_EQ(WarpWorld::sCalls, (std::vector<std::string>{"zones", "place+deactivate", "place+activate", "props", "gps"}));
    EXPECT_FALSE(mManager->IsWarpPending());

    // Without a car the warp still completes; while racing none starts.
    WarpWorld::Install(false);
    ASSERT_TRUE(mManager->WarpToMarker(K("gate"), false));
    mManager->NotifyWorldService();
    EXPECT_FALSE(mManager->IsWarpPending());
    GRaceIndexData index{};
    GRaceParameters race(0, &index);
    // Giving the status a race ends free roaming, which is what refuses the warp here; no other
    // warp is pending.
    status.SetRaceParameters(&race);
    EXPECT_FALSE(mManager->WarpToMarker(K("gate"), false));
}

// The marker kept in the race status starts a warp from its Update, but only once SetRoaming was
// called.
TEST_F(GameplaySession, ARoamingRaceStatusWarpsToItsMarkerOnceAndForgetsIt) {
    SimTest::StartEvents();
    Verude::Init();
    WarpWorld world;
    WarpWorld::Install(true);
    GManager* previous = GManager::mObj;
    // The fixture sets only GManagerBase::mObj, so the test lends GManager::mObj its manager and
    // puts the old one back at the end.
    GManager::mObj = mManager.get();
    mManager->BeginGameplay();
    GRaceStatus status;
    status.SetWarpMarker(K("gate"));
    status.Update(0.1f);
    EXPECT_TRUE(WarpWorld::sCalls.empty()) << "no warp while racing";
    status.SetRoaming();
    status.Update(0.1f);
    EXPECT_EQ(WarpWorld::sCalls, (std::vector<std::string>{"zones", "place+deactivate"}));
    EXPECT_EQ(status.GetWarpMarker(), 0u);
    // Completes the warp first. Were it still pending, a second one would be refused anyway and
    // the check below would prove nothing about the marker.
    mManager->NotifyWorldService();
    WarpWorld::sCalls.clear();
    status.Update(0.1f);
    EXPECT_TRUE(WarpWorld::sCalls.empty()) << "the marker is used once";
    GManager::mObj = previous;
    EventSys::ClearQueues(-1);
}

// The event's activity exists from GEvent::Init to GEvent::Shutdown, so it is there before the
// session's objects and still there after them.
TEST_F(GameplaySession, TheEventStandsOnItsActivityFromBeforeTheSessionToItsEnd) {
    GEvent::Init();
    ASSERT_TRUE(GEvent::Exists());
    GEvent* e = GEvent::Get();
    GActivity* a = e->GetActivity();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(e->GetEventKey(), GEvent::kEventActivityKey);
    EXPECT_EQ(mManager->FindInstance(GEvent::kEventActivityKey), a) << "known by its key like any activity";
    // One child plus one array element makes 2, as CalcNumConnections counts them. The race key is
    // 0 and names no instance, but it still takes up a place.
    EXPECT_EQ(a->GetConnectionCapacity(), 2u) << "its child and its one race";
    const Attrib::Attribute races = a->Get(stringhash32("races"));
    EXPECT_EQ(races.GetLength(), 1u);
    EXPECT_EQ(races.Get<u32>(0), 0u) << "no race until an event starts";
    EXPECT_EQ(e->GetNumHeats(), 0);
    EXPECT_EQ(e->GetCurrentHeat(), -1);
    EXPECT_TRUE(e->GetLowerScoreIsBetter());
    mManager->BeginGameplay();
    // The child "auto" gets its instance only when the session makes its objects, so this link
    // appears with BeginGameplay.
    EXPECT_GT(a->GetConnectionCount(), 0u) << "connected with the session's objects";
    mManager->EndGameplay();
    GEvent::Shutdown();
    EXPECT_FALSE(GEvent::Exists());
    EXPECT_EQ(mManager->FindInstance(GEvent::kEventActivityKey), nullptr);

    // A race without the front end enters its opponents at once, six at most.
    GOpponentManager& opponents = GOpponentManager::Get();
    // Seven opponents, one more than the event takes, so the limit is reached.
    for (int i = 1; i <= 7; ++i) ASSERT_NE(opponents.CreateLocalHumanOpponent("racer", i), nullptr);
    sSkipFE = 1;
    GEvent::Init();
    e = GEvent::Get();
    EXPECT_EQ(e->GetNumHeats(), 1);
    EXPECT_EQ(e->GetCurrentHeat(), 0);
    EXPECT_EQ(e->GetOpponentCount(), GEvent::kMaxOpponents);
    EXPECT_FALSE(e->AddOpponent(opponents.GetOpponent(0))) << "in already";
    // Index 5 is the sixth opponent and the last to get a slot; index 6 is the seventh and gets
    // neither stats nor points.
    EXPECT_NE(e->GetStat(opponents.GetOpponent(5), GEvent::kTotal), nullptr);
    EXPECT_EQ(e->GetStat(opponents.GetOpponent(6), 0), nullptr) << "the seventh has no slot";
    EXPECT_EQ(e->GetPoints(opponents.GetOpponent(6)), nullptr);
    // The event is shut down before the opponents it refers to are removed.
    GEvent::Shutdown();
    sSkipFE = 0;
    opponents.RemoveAllOpponents();
}

// The pack makes no object for "ctm0", so the activity found during the session is the one the
// game made for its hub.
TEST_F(GameplaySession, CustomHubActivitiesLiveFromBeginToEnd) {
    GKerblineGame::Init();
    GKerblineGame* game = GKerblineGame::Get();
    game->SetCustomHubKey(0, K("ctm0"));
    // The key names no collection, so this hub gets no activity, and the session must still begin.
    game->SetCustomHubKey(-1, K("no such hub")); // "crnr"
    mManager->BeginGameplay();
    GActivity* hub = game->GetCustomHubActivity(0);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(mManager->FindInstance(K("ctm0")), hub);
    EXPECT_EQ(game->GetCustomHubActivity(-1), nullptr) << "a hub without its collection has none";
    // Index 9 falls back to the same hub as -1, whose activity is null here; it does not reach hub
    // 0, which has one.
    EXPECT_EQ(game->GetCustomHubActivity(9), nullptr) << "out of range counts as crnr";
    mManager->EndGameplay();
    EXPECT_EQ(game->GetCustomHubActivity(0), nullptr);
    EXPECT_EQ(mManager->FindInstance(K("ctm0")), nullptr);
    GKerblineGame::Shutdown();
}

// Follows a character and two messages through three updates and the end of the session: the
// character list is emptied, the messages are kept.
TEST_F(GameplaySession, TicksKeepCharactersAndMessagesWaitingAndTheEndUnspawnsCharacters) {
    GManager* previous = GManager::mObj;
    GManager::mObj = mManager.get();
    mManager->BeginGameplay();
    GCharacter* driver = GRuntimeInstance::FindObject<GCharacter>(K("driver"));
    ASSERT_NE(driver, nullptr);
    mManager->AttachCharacter(driver);
    // AttachCharacter searches the list first, so the second call adds nothing.
    mManager->AttachCharacter(driver);
    EXPECT_EQ(mManager->GetNumCharacters(), 1u) << "in the list once";
    mManager->QueuePendingSMS(7);
    mManager->QueuePendingSMS(8);
    // The driver is in neither of the states that ServicePendingCharacters acts on, and CanPlaySMS
    // answers false, so the updates leave both lists as they are.
    for (int i = 0; i < 3; ++i) mManager->Update(0.1f);
    EXPECT_EQ(mManager->GetNumCharacters(), 1u) << "a character without a car is neither spawned nor useless";
    EXPECT_EQ(driver->GetState(), GCharacter::kState_NotSpawned);
    EXPECT_EQ(mManager->GetNumPendingSMS(), 2u) << "no message may be shown, so they wait";
    // The characters are unspawned before the vaults destroy their objects, so the list holds no
    // pointer to a destroyed character.
    mManager->EndGameplay();
    EXPECT_EQ(mManager->GetNumCharacters(), 0u);
    EXPECT_EQ(mManager->GetNumPendingSMS(), 2u) << "pending messages outlive the session";
    // Returns the first queued kind, 7, and clears the whole list. The 8 goes with it, so the next
    // call finds nothing and returns -1.
    EXPECT_EQ(mManager->PushSMSToInbox(), 7);
    EXPECT_EQ(mManager->PushSMSToInbox(), -1) << "all were dropped";
    GManager::mObj = previous;
}

int sSceneryUpdates = 0;
bool sKeepsProvided = false, sKeepsOther = false;
// Stands in for the world's scenery update. It asks about one group that the provider names and
// one that nobody names.
void CountSceneryUpdate(bool (*keep)(unsigned)) {
    ++sSceneryUpdates;
    sKeepsProvided = keep(0x1234u);
    sKeepsOther = keep(0x5678u);
}
// The test hands this object to no one: being alive is enough for the controller to ask it for its
// sets.
struct OneSetProvider : ISelectionSet {
    void GetEnabledSelectionSets(GPresentationController& controller, bool) override { controller.AddSelectionSet(0x1234u); }
};

// The update switches off every group no provider names: with none there
// (the development race), the scenery is left as the track loaded it.
TEST_F(GameplaySession, SelectionSetsSwitchTheSceneryOnlyOnceSomeoneProvidesThem) {
    GPresentationController::Init();
    gPresentationCalls.mUpdateAllSceneryGroups = &CountSceneryUpdate;
    sSceneryUpdates = 0;
    mManager->BeginGameplay();
    // BeginGameplay must leave the scenery update uncalled here, not call it with a test that
    // refuses each group.
    EXPECT_EQ(sSceneryUpdates, 0) << "no provider: nothing switched";
    mManager->EndGameplay();
    {
        // The inner block limits the provider's life: it exists before the session begins and is
        // gone before the controller shuts down.
        OneSetProvider provider;
        mManager->BeginGameplay();
        EXPECT_EQ(sSceneryUpdates, 1);
        EXPECT_TRUE(sKeepsProvided);
        EXPECT_FALSE(sKeepsOther);
        mManager->EndGameplay();
    }
    // Clears the global call table, so later sessions do not call CountSceneryUpdate.
    gPresentationCalls = GPresentationCalls();
    GPresentationController::Shutdown();
}

} // namespace
