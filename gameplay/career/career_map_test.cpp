// The career map over a small pack: the root's hub and tier lists with the six
// custom hubs made from their template, the custom-hub keys, the current hub
// and tier, track records and the root's save block; hub scores, events and
// saved visits; tier counts and unlocks.
#include "data/dal_career_commands.h"
#include "data/dal_rewards.h"
#include "data/dal_custom_hub.h"
#include "data/dal_game_source.h"
#include "data/dal_race_day_commands.h"
#include "data/dal_race_source.h"
#include "data/dal_manager.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/race/race_status.h"
#include "fe/ui/fe_chyron.h"
#include "gameplay/career/career_bytes.h"
#include "gameplay/career/career_calls.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/career/message_adapters.h"
#include "gameplay/gameplay_test_support.h"
#include "gameplay/objects/activities.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_database.h"
#include "save/save_game_calls.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace GameplayTest;
using K_ = kltools::GameplayAttributeDef::Kind;


// The career call table holds plain function pointers, so the lambdas SetUp installs cannot
// capture the fixture; what they record lives in statics instead. Statics outlast a test, so SetUp
// puts each one back to its starting value, and a new member needs a reset there too.
struct FlowRecorder {
    static inline int sState = 6; // racing
    static inline int sReloads = 0;
    static inline int sTrack = 0;
    static inline std::vector<GTier*> sUnlockedTiers;
    static inline std::vector<GHub*> sUnlockedHubs;
    static inline int sTierUpdates = 0;
};

// Builds a gameplay pack in memory, loads it through a real GManager and brings up GKerblineGame
// over it. No GCareer is made: the few career calls the tests watch go to FlowRecorder. Expected
// numbers in the tests (hub counts, track numbers, thresholds, laps) come from the collections
// SetUp writes, so a change to the pack moves them.
class CareerMap : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        for (const auto& d : kltools::GameplayCareerDefinitions()) core.mExtraDefinitions.push_back(d);
        // The lower-case list is the one event_1 fills with its heats; the hubs name theirs
        // "Races" and "Events". It is added by hand beside the race and career definitions so that
        // event_1's reference has a field to land in.
        core.mExtraDefinitions.push_back({"races", K_::ReferenceArray});
        core.mCollections = kltools::GameplayTemplateSpecs();
        for (const char* t : {"race", "race_bin", "race_track"}) {
            GameplayCollectionSpec c;
            c.mName = t;
            c.mIsTemplate = true;
            if (std::strcmp(t, "race") == 0) c.mParent = Gameplay::kActivityTemplateKey;
            core.mCollections.push_back(c);
        }
        // The parents of the hubs and tiers made below. They are marked as templates and are not
        // themselves counted: the first test expects 11 hubs and 4 tiers without them.
        GameplayCollectionSpec hubParent = Instance("hub", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        hubParent.mIsTemplate = true;
        GameplayCollectionSpec tierParent = Instance("tier", Gameplay::kActivityTemplateKey, TemplateBinding::None);
        tierParent.mIsTemplate = true;
        core.mCollections.push_back(hubParent);
        core.mCollections.push_back(tierParent);

        for (const char* t : {"track_a", "track_b"}) {
            GameplayCollectionSpec track = Instance(t, 0, TemplateBinding::None);
            // t[6] is the letter after "track_": track_a gets region 5 and track_b region 6. The
            // tests see these again as track numbers 1005 and 1006.
            track.mInts = {{"TrackRegion", t[6] == 'a' ? 5 : 6}};
            // Just track_a owns a layout, so looking up layout_a has one right answer. In the
            // track list below track_b comes first, so a lookup that took the first track would
            // give the wrong one.
            if (t[6] == 'a') track.mChildren = {K("layout_a")};
            core.mCollections.push_back(track);
        }
        GameplayCollectionSpec tracks = Instance("tracks", 0, TemplateBinding::None);
        tracks.mChildren = {K("track_b"), K("track_a")};
        core.mCollections.push_back(tracks);
        core.mCollections.push_back(Instance("layout_a", Gameplay::kTrackLayoutTemplateKey, TemplateBinding::TrackLayout));

        // These three name no heat count, which the hub has to read as one heat. The EventID
        // follows the number, so race_2 answers "ev2".
        for (int i = 1; i <= 3; ++i) {
            GameplayCollectionSpec r = Instance(("race_" + std::to_string(i)).c_str(), K("race"), TemplateBinding::Activity);
            r.mTexts = {{"EventID", "ev" + std::to_string(i)}};
            r.mInts = {{"NumLaps", 2}, {"Variant", 3}};
            core.mCollections.push_back(r);
        }
        // Races of the hub records: two heats, a one-heat loop and a point-to-point drag race.
        GameplayCollectionSpec heats = Instance("race_heats", K("race"), TemplateBinding::Activity);
        heats.mInts = {{"NumLaps", 4}, {"NumHeats", 2}, {"Variant", 3}};
        heats.mBools = {{"IsLoopingRace", true}};
        GameplayCollectionSpec loop = Instance("race_loop", K("race"), TemplateBinding::Activity);
        loop.mInts = {{"NumLaps", 3}, {"NumHeats", 1}, {"Variant", 3}};
        loop.mBools = {{"IsLoopingRace", true}};
        GameplayCollectionSpec drag = Instance("race_drag", K("race"), TemplateBinding::Activity);
        // Not marked as looping, unlike the two races above. That is what makes a hub record keep
        // this race's own single lap whatever lap count it is given.
        drag.mInts = {{"NumLaps", 1}, {"NumHeats", 1}, {"Variant", 6}};
        for (const auto& r : {heats, loop, drag}) core.mCollections.push_back(r);
        // The new career's start tier and hub, and its opening race.
        GameplayCollectionSpec opening = Instance("race_opening", K("race"), TemplateBinding::Activity);
        // Replaces the key Instance derived from the name with the fixed key a new career asks
        // for. The start hub and start tier below are rekeyed the same way; with the derived keys
        // StartNewCareer would not find them.
        opening.mKey = GameModeKeys::kDDayRace;
        opening.mTexts = {{"EventID", "dday"}};
        core.mCollections.push_back(opening);
        GameplayCollectionSpec startHub = Hub("hub_start", "track_b");
        startHub.mKey = GameModeKeys::kCareerStartHub;
        core.mCollections.push_back(startHub);
        GameplayCollectionSpec startTier = Instance("tier_start", K("tier"), TemplateBinding::Activity);
        startTier.mKey = GameModeKeys::kCareerStartTier;
        // The last member of a reference is true for a list (Hubs, Races, Events, races) and false
        // for a single target (Track, UnlocksTier).
        startTier.mReferences = {{"Hubs", {GameModeKeys::kCareerStartHub}, true}};
        core.mCollections.push_back(startTier);
        GameplayCollectionSpec event = Instance("event_1", Gameplay::kActivityTemplateKey, TemplateBinding::Activity);
        // The second key names no collection. The event still counts two heats, but heat 1 cannot
        // find a race, which is how the tests reach StartRace's refusal.
        event.mReferences = {{"races", {K("race_1"), 0xBADBADu}, true}};
        core.mCollections.push_back(event);

        GameplayCollectionSpec hubA = Hub("hub_a", "track_a");
        // Appended rather than assigned, because Hub has already filled the type and thresholds
        // here and the track in the references. With two races and one event, hub_a lists three
        // entries: race_1, race_2, then event_1 at index 2.
        hubA.mInts.push_back({"LocalizationTag", 7});
        hubA.mReferences.push_back({"Races", {K("race_1"), K("race_2")}, true});
        hubA.mReferences.push_back({"Events", {K("event_1")}, true});
        core.mCollections.push_back(hubA);
        GameplayCollectionSpec king = Hub("hub_king", "track_a");
        king.mReferences.push_back({"Races", {K("race_1"), K("race_2"), K("race_3")}, true});
        king.mBools = {{"0x97D64B08", true}};
        core.mCollections.push_back(king);
        GameplayCollectionSpec hubB = Hub("hub_b", "track_b");
        // The one hub in the pack that starts unlocked. Unlocking tier_2 is expected to unlock it,
        // so the tests that count unlocked hubs find exactly one.
        hubB.mBools = {{"InitiallyUnlocked", true}};
        core.mCollections.push_back(hubB);

        GameplayCollectionSpec custom = Hub("custom_hub_template", "track_a");
        custom.mKey = GameModeKeys::kCustomHubTemplate;
        // Assigned on purpose: it drops the career type and the three thresholds Hub wrote. A
        // custom hub's record threshold therefore cannot come from the pack; the tests expect it
        // to follow from the loaded record.
        custom.mInts = {{"HubType", HubKeys::kHubTypeCustomBit}, {"DifficultyLevel", 3}};
        custom.mTexts = {{"hub_id", "template"}};
        core.mCollections.push_back(custom);

        GameplayCollectionSpec tier1 = Instance("tier_1", K("tier"), TemplateBinding::Activity);
        // The third hub key has no hub behind it, so tier_1 links two hubs and must pass over the
        // last. UnlocksTier leads to tier_2, while tier_2 names no successor, giving the tests one
        // tier of each sort.
        tier1.mReferences = {{"Hubs", {K("hub_a"), K("hub_king"), 0xDEADu}, true}, {"UnlocksTier", {K("tier_2")}, false}};
        core.mCollections.push_back(tier1);
        GameplayCollectionSpec tier2 = Instance("tier_2", K("tier"), TemplateBinding::Activity);
        tier2.mReferences = {{"Hubs", {K("hub_b")}, true}};
        core.mCollections.push_back(tier2);
        GameplayCollectionSpec customTier = Instance("custom_tier", K("tier"), TemplateBinding::Activity);
        // Lists no hubs of its own, yet the custom hubs made from the template must answer with
        // this tier.
        customTier.mKey = GameModeKeys::kCustomHubTier;
        core.mCollections.push_back(customTier);

        mImage.Assign(kltools::BuildGameplayPack({kltools::BuildGameplayVault(core)}));
        mManager = std::make_unique<GManager>();
        // Both the base and the derived pointer have to name the same manager, since code may
        // reach it through either. TearDown clears the two together.
        GManagerBase::mObj = GManager::mObj = mManager.get();
        mManager->InitializeInternalData();
        // A failed load leaves SetUp at this line. GoogleTest then skips the test body but still
        // runs TearDown, with the database and mGame still null.
        ASSERT_TRUE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        mManager->SetPackImage(mImage.Data());
        mManager->CreateInstanceMap(64, 64);
        mDatabase = std::make_unique<GRaceDatabase>();
        GRaceDatabase::mObj = mDatabase.get();
        FlowRecorder::sState = 6;
        FlowRecorder::sReloads = 0;
        FlowRecorder::sTrack = 0;
        FlowRecorder::sUnlockedTiers.clear();
        FlowRecorder::sUnlockedHubs.clear();
        FlowRecorder::sTierUpdates = 0;
        // The hooks go in before GKerblineGame::Init, so whatever the start-up asks of the flow is
        // already answered by the recorder. The track number is read back from what was last set,
        // which lets a second visit find its track in place.
        gKerblineGameCalls.mGameFlowState = [] { return FlowRecorder::sState; };
        gKerblineGameCalls.mReloadTrack = [] { ++FlowRecorder::sReloads; };
        gKerblineGameCalls.mGetTrackNumber = [] { return FlowRecorder::sTrack; };
        gKerblineGameCalls.mSetTrackNumber = [](int t) { FlowRecorder::sTrack = t; };
        // Just these three career calls are recorded. The rest of the table stays empty, which
        // counts as "nothing changed" or is skipped; a test that needs another entry, such as
        // mUpdateHub, installs it itself.
        gCareerCalls.mUnlockTier = [](GTier* t) { FlowRecorder::sUnlockedTiers.push_back(t); };
        gCareerCalls.mUnlockHub = [](GHub* h) { FlowRecorder::sUnlockedHubs.push_back(h); };
        gCareerCalls.mUpdateTier = [](GTier*) { ++FlowRecorder::sTierUpdates; };
        GKerblineGame::Init();
        mGame = GKerblineGame::Get();
    }
    // Takes things down roughly in the reverse of SetUp: activities before the instance map, the
    // root while its manager and hooks still exist, and the objects made from the vaults before
    // the vaults themselves. Changing the order would let a destructor reach for something already
    // gone.
    void TearDown() override {
        for (GActivity* a : mActivities) {
            // The activities were built by placement new in bMalloc memory, so the destructor is
            // called by hand and the memory returned with bFree; a plain delete would not match
            // the allocation.
            a->~GActivity();
            bFree(a);
        }
        if (mManager) mManager->ReleaseInstanceMap();
        GKerblineGame::Shutdown();
        // Assigning an empty table puts the default entries back, so lambdas from this fixture do
        // not carry over to later tests. gMessageAdapterCalls is not reset here; the test that
        // fills it does so itself.
        gKerblineGameCalls = {};
        gCareerCalls = {};
        mDatabase.reset();
        GRaceDatabase::mObj = nullptr;
        if (mManager) {
            for (unsigned i = 0; i < mManager->GetNumVaults(); ++i) mManager->GetVault(i)->DestroyGameplayObjects();
            mManager->DestroyVaults();
            mManager.reset();
        }
        GManagerBase::mObj = nullptr;
        GManager::mObj = nullptr;
        AttribTest::Fixture::TearDown();
    }
    // A career hub whose hub_id is its own name and whose thresholds are 1000, 2000 and 3000. The
    // tests expect a score to pass a threshold, not just reach it: 1000 does not win, 1001 does.
    // Callers that want to keep these values must append to mInts and mReferences.
    static GameplayCollectionSpec Hub(const char* name, const char* track) {
        GameplayCollectionSpec h = Instance(name, K("hub"), TemplateBinding::Activity);
        h.mTexts = {{"hub_id", name}};
        h.mInts = {{"HubType", HubKeys::kHubTypeCareer}, {"WinThreshold", 1000}, {"DominateThreshold", 2000},
                   {"RecordThreshold", 3000}};
        h.mReferences = {{"Track", {K(track)}, false}};
        return h;
    }
    // Gives the manager's map a live activity for the key. Hubs can only run an event whose
    // activity exists, so a test calls this for what it means to start and leaves it out to see
    // the other case. The fixture owns the result.
    GActivity* MakeActivity(u32 key) {
        GActivity* a = new (bMalloc(int(sizeof(GActivity)), 0)) GActivity(key);
        mActivities.push_back(a);
        return a;
    }

    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
    std::unique_ptr<GRaceDatabase> mDatabase;
    // Borrowed from GKerblineGame: valid from Init to Shutdown, so it is never deleted here.
    GKerblineGame* mGame = nullptr;
    // Owns the activities made by MakeActivity; TearDown destroys and frees each of them.
    std::vector<GActivity*> mActivities;
};

TEST_F(CareerMap, TheRootCountsTheSixCustomHubsAmongItsHubsAndMapsTheirKeys) {
    // hub_a, hub_king, hub_b, hub_start, the template (a child of hub too) and the six made from it.
    ASSERT_EQ(mGame->GetHubCount(), 11u);
    // Index -1 is the sixth custom hub, "crnr"; 0 to 4 are "ctm0" to "ctm4". An index outside that
    // range, such as 7 or -5, falls back to crnr as well, so a key got from an index does not
    // prove that the index was good.
    const u32 crnr = mGame->GetCustomHubKeyFromIndex(-1);
    ASSERT_NE(crnr, 0u);
    GHub* crnrHub = mGame->GetHub(crnr);
    ASSERT_NE(crnrHub, nullptr);
    EXPECT_STREQ(crnrHub->GetHubID(), "crnr");
    EXPECT_TRUE(crnrHub->IsCustomHub()) << "attributes cloned from the template";
    EXPECT_EQ(crnrHub->GetTier(), mGame->GetTier(GameModeKeys::kCustomHubTier));
    for (int i = 0; i < 5; ++i) {
        GHub* hub = mGame->GetCustomHubFromIndex(i);
        ASSERT_NE(hub, nullptr) << i;
        EXPECT_EQ(std::string(hub->GetHubID()), "ctm" + std::to_string(i));
        EXPECT_EQ(mGame->GetCustomHubIndexFromKey(hub->GetCollection()), i);
        EXPECT_NE(hub->GetWriter(), nullptr);
    }
    EXPECT_EQ(mGame->GetCustomHubKeyFromIndex(7), crnr);
    EXPECT_EQ(mGame->GetCustomHubKeyFromIndex(-5), crnr);
    EXPECT_EQ(mGame->GetCustomHubIndexFromKey(crnr), -1);
    // The answer is signed because crnr's index is -1, while the "no such hub" constant is
    // compared as an unsigned word, hence the cast. Key 0 and an ordinary career hub both get that
    // constant.
    EXPECT_EQ(u32(mGame->GetCustomHubIndexFromKey(0)), GKerblineGame::kNoCustomIndex);
    EXPECT_EQ(u32(mGame->GetCustomHubIndexFromKey(K("hub_a"))), GKerblineGame::kNoCustomIndex);
    // Tiers link their hubs; a listed key without a hub is skipped.
    EXPECT_EQ(mGame->GetTierCount(), 4u);
    EXPECT_EQ(mGame->GetHub(K("hub_a"))->GetTier(), mGame->GetTier(K("tier_1")));
    EXPECT_EQ(mGame->GetHub(K("hub_b"))->GetTier(), mGame->GetTier(K("tier_2")));
    EXPECT_EQ(mGame->GetHub(0xDEADu), nullptr);
    EXPECT_EQ(mGame->GetTier(0xDEADu), nullptr);
    EXPECT_EQ(mGame->GetTrackFromTrackLayout(K("layout_a")), K("track_a"));
    // A key that is in the pack but is no layout gives 0, not some track.
    EXPECT_EQ(mGame->GetTrackFromTrackLayout(K("race_1")), 0u);
}

// SetCurrentHub's result tells whether the track has to change. While racing, a new track queues
// the hub and its tier for restart and reloads; the same track runs the hub's activity at once; in
// the front end the hub is just queued.
TEST_F(CareerMap, MakingAHubCurrentRunsQueuesOrReloads) {
    GHub* a = mGame->GetHub(K("hub_a"));
    GHub* king = mGame->GetHub(K("hub_king"));
    GHub* b = mGame->GetHub(K("hub_b"));
    GActivity* aActivity = MakeActivity(K("hub_a"));
    // The dismiss count is shared by the whole process and may not start at 0, so the test
    // compares against its value here.
    const int dismissed = FeChyron::GetDismissCount();

    // First visit of track_a (region 5): another track than 0.
    EXPECT_TRUE(mGame->SetCurrentHub(a));
    // The number is 1000 plus the track's region: region 5 gives 1005, and region 6 of track_b
    // gives 1006 further down.
    EXPECT_EQ(FlowRecorder::sTrack, 1005);
    EXPECT_TRUE(mManager->HasRestartActivity(K("hub_a")));
    EXPECT_TRUE(mManager->HasRestartActivity(K("tier_1")));
    EXPECT_EQ(mGame->GetCurrentTier(), mGame->GetTier(K("tier_1")));
    EXPECT_EQ(FlowRecorder::sReloads, 1);
    EXPECT_EQ(FeChyron::GetDismissCount(), dismissed + 1);

    // Again on the same track: its activity runs, no reload, its queued entry removed.
    EXPECT_FALSE(mGame->SetCurrentHub(a));
    EXPECT_EQ(aActivity->GetRunCount(), 1u);
    EXPECT_FALSE(mManager->HasRestartActivity(K("hub_a")));
    EXPECT_EQ(FlowRecorder::sReloads, 1);

    // A hub on another track: true, queued, chyron dismissed, track reloaded.
    EXPECT_TRUE(mGame->SetCurrentHub(b));
    EXPECT_EQ(FlowRecorder::sTrack, 1006);
    EXPECT_TRUE(mManager->HasRestartActivity(K("hub_b")));
    EXPECT_FALSE(mManager->HasRestartActivity(K("tier_1"))) << "the old tier left the list";
    EXPECT_EQ(FlowRecorder::sReloads, 2);
    EXPECT_EQ(FeChyron::GetDismissCount(), dismissed + 2);

    // In the front end a hub only queues, whatever its track.
    FlowRecorder::sState = GKerblineGame::kGameFlowFrontEnd;
    // hub_king lies on track_a while the recorder still holds 1006, so the tracks do differ. The
    // result is false because of the front-end state alone.
    EXPECT_FALSE(mGame->SetCurrentHub(king));
    EXPECT_TRUE(mManager->HasRestartActivity(K("hub_king")));
    EXPECT_EQ(FlowRecorder::sReloads, 2);
    EXPECT_EQ(FeChyron::GetDismissCount(), dismissed + 2);

    // No hub: the free-roam marker is cleared.
    mManager->SetFreeRoamStartMarker(0x1234u);
    EXPECT_FALSE(mGame->SetCurrentHub(nullptr));
    EXPECT_EQ(mManager->GetFreeRoamStartMarker(), 0u);
    EXPECT_EQ(mGame->GetCurrentHub(), nullptr);
}

// Making a tier current puts it in the restart list but does not run it, so the test runs the
// activity by hand. Choosing the same tier again must neither suspend that activity nor list it
// twice; choosing tier_2 must suspend it and swap the entries.
TEST_F(CareerMap, TheCurrentTierMadeCurrentAgainIsNotSuspended) {
    GTier* t1 = mGame->GetTier(K("tier_1"));
    GTier* t2 = mGame->GetTier(K("tier_2"));
    GActivity* activity = MakeActivity(K("tier_1"));
    mGame->SetCurrentTier(t1);
    activity->Run();
    ASSERT_TRUE(activity->IsRunning());
    mGame->SetCurrentTier(t1);
    EXPECT_TRUE(activity->IsRunning());
    EXPECT_EQ(mManager->GetNumRestartActivities(), 1u) << "listed once";
    mGame->SetCurrentTier(t2);
    EXPECT_FALSE(activity->IsRunning()) << "leaving a tier suspends its activity";
    EXPECT_FALSE(mManager->HasRestartActivity(K("tier_1")));
    EXPECT_TRUE(mManager->HasRestartActivity(K("tier_2")));
}

TEST_F(CareerMap, TrackRecordsCountOnlyInAHubAndTheSaveBlockRoundTrips) {
    mGame->IncTrackRecordsBroken(GRace::kRaceMode_Grip);
    EXPECT_EQ(mGame->GetTrackRecordCount(GRace::kRaceMode_Grip), 0) << "no current hub";
    FlowRecorder::sState = GKerblineGame::kGameFlowFrontEnd;
    mGame->SetCurrentHub(mGame->GetHub(K("hub_a")));
    // Modes 1 to 4 are counted separately: two of 1, one each of 2 and 3, three of 4. Mode 0 keeps
    // a count of 0, and 7 is a mode without a counter that must not disturb the others.
    const int modes[] = {1, 1, 3, 4, 4, 4, 2, 0, 7};
    for (int m : modes) mGame->IncTrackRecordsBroken(m);
    EXPECT_EQ(mGame->GetTrackRecordCount(1), 2);
    EXPECT_EQ(mGame->GetTrackRecordCount(3), 1);
    EXPECT_EQ(mGame->GetTrackRecordCount(4), 3);
    EXPECT_EQ(mGame->GetTrackRecordCount(2), 1);
    EXPECT_EQ(mGame->GetTrackRecordCount(0), 0);
    mGame->SetEliteMovieFlags(0x5);

    // Twice the 32 bytes Save uses. The cursor is passed by reference and must end exactly 32
    // bytes on, for Load as for Save, because the next section of a save starts where this one
    // stops.
    alignas(16) unsigned char block[64] = {};
    unsigned char* cursor = block;
    mGame->Save(cursor);
    EXPECT_EQ(cursor, block + 32);
    EXPECT_EQ(CareerBytes::GetU32(block + 8), 3u) << "big-endian, drift third";
    EXPECT_EQ(CareerBytes::GetU32(block + 16), 5u);

    // Clears the counts and movie flags first, so the values checked after Load can only have come
    // from the block.
    mGame->StartNewCareer();
    EXPECT_EQ(mGame->GetTrackRecordCount(4), 0);
    EXPECT_EQ(mGame->GetEliteMovieFlags(), 0);
    cursor = block;
    mGame->Load(cursor);
    EXPECT_EQ(cursor, block + 32);
    EXPECT_EQ(mGame->GetTrackRecordCount(1), 2);
    EXPECT_EQ(mGame->GetTrackRecordCount(4), 3);
    EXPECT_EQ(mGame->GetTrackRecordCount(2), 1);
    EXPECT_EQ(mGame->GetEliteMovieFlags(), 5);
}

// The test leaves a score and a current hub behind, then starts over. The score must go, hub_a
// must leave the restart list, and the start hub, its tier and the opening race must take their
// place. The front-end state keeps this to queuing; track 1006 is the start hub's track_b.
TEST_F(CareerMap, ANewCareerStartsInTheStartHubWithTheOpeningRace) {
    GHub* a = mGame->GetHub(K("hub_a"));
    a->AppendScore(0, 50);
    mGame->IncTrackRecordsBroken(1);
    FlowRecorder::sState = GKerblineGame::kGameFlowFrontEnd;
    mGame->SetCurrentHub(a);
    mGame->StartNewCareer();
    EXPECT_EQ(a->GetScore(0), 0u);
    ASSERT_NE(mGame->GetCurrentHub(), nullptr);
    EXPECT_EQ(mGame->GetCurrentHub()->GetCollection(), GameModeKeys::kCareerStartHub);
    EXPECT_EQ(mGame->GetCurrentTier(), mGame->GetTier(GameModeKeys::kCareerStartTier));
    EXPECT_FALSE(mManager->HasRestartActivity(K("hub_a")));
    EXPECT_EQ(mManager->GetNumRestartCallbacks(), 1u) << "the opening race's car is made as its gameplay begins";
    EXPECT_EQ(FlowRecorder::sTrack, 1006);
    ASSERT_NE(mDatabase->GetStartupRace(), nullptr);
    EXPECT_EQ(mDatabase->GetStartupRace()->GetCollectionKey(), GameModeKeys::kDDayRace);
    EXPECT_EQ(mDatabase->GetStartupRaceContext(), GRace::kRaceContext_Career);
    EXPECT_EQ(mGame->GetCurrentHub()->GetSelectedEventKey(), GameModeKeys::kDDayRace);
    mDatabase->ClearStartupRace();
}

TEST_F(CareerMap, TheFrontEndChoosesAHubByItsDataAccessId) {
    int key = -1;
    ASSERT_TRUE(gTheDALManager.GetInt(DALIds::kCurrentHub, key));
    EXPECT_EQ(key, 0) << "no hub yet";
    FlowRecorder::sState = GKerblineGame::kGameFlowFrontEnd;
    // Hub keys are 32-bit hashes carried through the data layer as int, so a key may turn negative
    // on the way. Casting back to u32, as the checks below do, restores it.
    ASSERT_TRUE(gTheDALManager.SetInt(DALIds::kCurrentHub, int(K("hub_b"))));
    EXPECT_EQ(mGame->GetCurrentHub(), mGame->GetHub(K("hub_b")));
    EXPECT_EQ(GIMessageAdapter::Get(), 1) << "offline";
    ASSERT_TRUE(gTheDALManager.GetInt(DALIds::kCurrentHub, key));
    EXPECT_EQ(u32(key), K("hub_b"));
    // The adapter chosen through the data layer is global; it is cleared here so the next test
    // does not find it.
    GIMessageAdapter::Clear();
}

TEST_F(CareerMap, QuittingTheHubLeavesForTheFrontEndAtTheQuitsEntryPoint) {
    static std::vector<int> quits;
    quits.clear();
    // Packs entry point and location into one number: entry 3 at location 0 would be stored as
    // 300. Comparing the whole vector with a single entry then proves one call, the right entry
    // point and location 0 together. The vector is static because the hook captures nothing, so it
    // is emptied first.
    gMessageAdapterCalls.mQuitToFE = [](int entry, int location) { quits.push_back(entry * 100 + location); };
    FlowRecorder::sState = GKerblineGame::kGameFlowFrontEnd;
    ASSERT_TRUE(gTheDALManager.SetInt(DALIds::kCurrentHub, int(K("hub_b"))));
    DALCareerCommands::CareerHubQuitToFE quit;
    quit.Execute();
    EXPECT_EQ(quits, std::vector<int>{quit.mEntryPoint * 100}) << "once, at the entry point the quit chose";
    EXPECT_NE(quit.mEntryPoint, 0);
    // This table is not among those TearDown resets, and its lambda belongs to this test.
    gMessageAdapterCalls = GMessageAdapterCalls();
    GIMessageAdapter::Clear();
}

// Walks the conditions one by one: no race status, a status outside the career, then a career
// race. Only the last may unlock. The mode's movie flag is what remembers the unlock, so a second
// call for mode 4 adds nothing.
TEST_F(CareerMap, EliteTiersUnlockOncePerModeAndOnlyInACareerRace) {
    GActivity* tierInstance = MakeActivity(K("tier_2"));
    mGame->UnlockEliteOrgTier(1, tierInstance); // no race status
    EXPECT_TRUE(FlowRecorder::sUnlockedTiers.empty());
    EXPECT_EQ(mGame->GetEliteMovieFlags(), 0);
    GRaceStatus::Init();
    GRaceStatus::fObj->SetRaceContext(0);
    mGame->UnlockEliteOrgTier(1, tierInstance);
    EXPECT_TRUE(FlowRecorder::sUnlockedTiers.empty()) << "outside the career";
    GRaceStatus::fObj->SetRaceContext(GRace::kRaceContext_Career);
    mGame->UnlockEliteOrgTier(4, tierInstance);
    EXPECT_EQ(mGame->GetEliteMovieFlags(), 4) << "drift";
    ASSERT_EQ(FlowRecorder::sUnlockedTiers.size(), 1u);
    EXPECT_EQ(FlowRecorder::sUnlockedHubs.size(), 1u) << "hub_b starts unlocked";
    mGame->UnlockEliteOrgTier(4, tierInstance);
    EXPECT_EQ(FlowRecorder::sUnlockedTiers.size(), 1u) << "once per mode";
    EXPECT_STREQ(GKerblineGame::EliteMovieName(3), "FMV06_DragElite");
    EXPECT_EQ(GKerblineGame::EliteMovieName(0), nullptr);
    GRaceStatus::Shutdown();
}

TEST_F(CareerMap, UnlockingAHubUnlocksItsSuccessorsAndPushesItsRewards) {
    static unsigned sChanges = 0;
    // Stands in for the career's update: it reports sChanges and also sets the same bits on the
    // hub, so the hub sees them both in the result and in its own status flags. It is static
    // because the hook cannot capture.
    gCareerCalls.mUpdateHub = [](GHub* hub) {
        hub->SetStatusFlags(hub->GetStatusFlags() | sChanges);
        return sChanges;
    };
    GHub* a = mGame->GetHub(K("hub_a"));
    // The push waits for the front-end vault: its flags are what was asked.
    auto TakePushedRewards = [] {
        auto& wait = DALRewardsCommands::mWaitingForVEVaule;
        const unsigned flags = wait.mWaiting ? wait.mFlags : 0u;
        wait = DALRewardsCommands::WaitFEVaultLoad();
        return flags;
    };
    TakePushedRewards();
    sChanges = GHub::kWonThisVisit | GHub::kWonFirstTime;
    EXPECT_FALSE(a->Unlock(true));
    EXPECT_EQ(TakePushedRewards(), 1u);
    EXPECT_TRUE(FlowRecorder::sUnlockedHubs.empty()) << "hub_a unlocks nothing";
    sChanges = GHub::kDominatedThisVisit | GHub::kDominatedFirstTime;
    // Unlock returns true for a first domination but false for the first win above. Its argument
    // decides only whether rewards are pushed, so with false the result is still true and the
    // pushed flags stay 0.
    EXPECT_TRUE(a->Unlock(false));
    EXPECT_EQ(TakePushedRewards(), 0u) << "no rewards asked";
    GHub* king = mGame->GetHub(K("hub_king"));
    sChanges = GHub::kWonThisVisit | GHub::kDominatedThisVisit;
    king->Unlock(true);
    EXPECT_EQ(TakePushedRewards(), 0u) << "a king hub gives none";
}

TEST_F(CareerMap, HubWinsDominationAndTheKingHubsOneRaceAtATime) {
    GHub* a = mGame->GetHub(K("hub_a"));
    a->AppendScore(0, 1000);
    EXPECT_FALSE(a->IsWon()) << "equal to the threshold";
    a->AppendScore(0, 1);
    EXPECT_TRUE(a->IsWon());
    EXPECT_FALSE(a->IsDominated());
    // Two races and one event make three entries, indexed 0 to 2; index 3 gives key 0.
    EXPECT_EQ(a->GetNumEvents(false), 3u);
    EXPECT_EQ(a->GetEventKey(2, false), K("event_1"));
    EXPECT_EQ(a->GetEventKey(3, false), 0u);
    EXPECT_EQ(a->GetEventIndex(K("event_1")), 2u);
    // race_3 is not in hub_a. A missing key gives index 0, the same as the first entry, so a
    // caller cannot tell the two apart by the index.
    EXPECT_EQ(a->GetEventIndex(K("race_3")), 0u);
    EXPECT_STREQ(a->GetEventIDFromKey(K("race_2")), "ev2");

    GHub* king = mGame->GetHub(K("hub_king"));
    king->SetRaceWon(K("race_1"));
    king->SetRaceWon(K("race_2"));
    EXPECT_EQ(king->GetNumEvents(false), 1u);
    // A king hub offers one race at a time, so the index is ignored: with race_1 and race_2 won,
    // index 5 still gives race_3. Passing true to GetNumEvents counts the full list instead, which
    // stays 3.
    EXPECT_EQ(king->GetEventKey(5, false), K("race_3"));
    EXPECT_EQ(king->GetNumEvents(true), 3u);
    EXPECT_FALSE(king->IsWon());
    king->SetRaceWon(K("race_3"));
    EXPECT_EQ(king->GetNumEvents(false), 0u);
    EXPECT_EQ(king->GetEventKey(5, false), 0u);
    // The king hub is won and dominated by winning its three races; its score is still 0, which is
    // why the record is not beaten.
    EXPECT_TRUE(king->IsWon());
    EXPECT_TRUE(king->IsDominated());
    EXPECT_FALSE(king->IsRecordBeat());
}

TEST_F(CareerMap, EventDataKeepsTheBestScoreAndSaveKeepsTheLowestEightKeys) {
    GHub* a = mGame->GetHub(K("hub_a"));
    a->SetEventData(7, 500, 2);
    a->SetEventData(7, 400, 1);
    EXPECT_EQ(a->GetEventScore(7), 500u);
    EXPECT_EQ(a->GetEventRanking(7), 2u) << "a lower score keeps the ranking";
    a->SetEventData(7, 500, 3);
    EXPECT_EQ(a->GetEventRanking(7), 3u) << "an equal score replaces it";
    EXPECT_FALSE(a->IsEventRaced(8));

    // Added from 100 down to 91, so the order in the save cannot be the order of adding. Key 97
    // gets score 970 and ranking 97 % 4 = 1. With key 7 that makes eleven events for eight places.
    for (u32 key = 100; key > 90; --key) a->SetEventData(key, key * 10, key % 4); // 10 more events
    a->AppendScore(1, 77);
    a->SetRaceWon(K("race_2"));
    a->SetPracticeMode(true);
    a->IncrementEventCount();
    GActiveHubSaveData data;
    // Filled with a non-zero pattern, so a byte Save fails to write shows up as 0xEE; the zero
    // checked at byte 16 must have been written.
    std::memset(data.mBytes, 0xEE, sizeof data.mBytes);
    a->Save(data);
    EXPECT_EQ(data.mBytes[16], 0);
    // Keys 7, 91..97: the eight lowest, in order.
    EXPECT_EQ(CareerBytes::GetU32(data.mBytes + 108), 7u);
    for (unsigned i = 1; i < 8; ++i) EXPECT_EQ(CareerBytes::GetU32(data.mBytes + 108 + 4 * i), 90u + i);

    a->Reset();
    EXPECT_EQ(a->GetScore(1), 0u);
    EXPECT_FALSE(a->HasRaceBeenWon(K("race_2")));
    a->Load(data);
    EXPECT_EQ(a->GetScore(1), 77u);
    EXPECT_TRUE(a->GetPracticeMode());
    EXPECT_EQ(a->GetEventCount(), 1u);
    EXPECT_EQ(a->GetEventScore(97), 970u);
    EXPECT_EQ(a->GetEventRanking(97), 1u);
    // Loading brings back keys 7 and 91 to 97. Keys 98, 99 and 100 did not fit and are lost, so an
    // event can be forgotten across a save.
    EXPECT_FALSE(a->IsEventRaced(98)) << "beyond the eight";
    EXPECT_TRUE(a->HasRaceBeenWon(K("race_2")));
}

TEST_F(CareerMap, CustomRecordThresholdAndTheLocalizedName) {
    GHub* custom = mGame->GetCustomHubFromIndex(0);
    ASSERT_NE(custom, nullptr);
    Gameplay::GHubRecord record;
    record.SetTrack(K("track_a"));
    record.SetDifficulty(4); // difficulty level 3
    // i % 3 + 1 picks race_2, race_3, race_1 and race_2 again: a record may hold the same race
    // twice, and all four count as events.
    for (int i = 1; i <= 4; ++i) record.AddEvent(K(("race_" + std::to_string(i % 3 + 1)).c_str()), 2, 1);
    custom->LoadCustomizationData(record);
    EXPECT_EQ(custom->GetDifficultyLevel(), 3);
    EXPECT_EQ(custom->GetTrack(), K("track_a"));
    // The figure expected for four events at difficulty level 3. Like the win threshold it has to
    // be passed: 22000 is not a record and 22001 is. A career hub such as hub_a reads its
    // threshold from the pack.
    EXPECT_EQ(custom->GetRecordThreshold(), 22000u);
    custom->AppendScore(0, 22000);
    EXPECT_FALSE(custom->IsRecordBeat());
    custom->AppendScore(0, 1);
    EXPECT_TRUE(custom->IsRecordBeat());
    EXPECT_EQ(mGame->GetHub(K("hub_a"))->GetRecordThreshold(), 3000u);

    // hub_a's tag 7 is padded to three digits before the name is hashed.
    EXPECT_EQ(mGame->GetHub(K("hub_a"))->GetLocalizationNameHash(), bStringHash("HUB_NAME_007"));
}

// Goes through StartRace's refusals before its success: no running event, a heat whose key has no
// race, and a heat past the list's two entries. None of them may leave a custom race behind, so
// the count is still 0 until heat 0 makes the copy of race_1.
TEST_F(CareerMap, StartRaceStopsWithoutTheHeatsRaceAndStartsItsCopy) {
    GHub* a = mGame->GetHub(K("hub_a"));
    EXPECT_FALSE(a->StartRace(0)) << "no running event";
    MakeActivity(K("event_1"));
    GActivity* race = MakeActivity(K("race_1"));
    u32 key = K("event_1");
    a->StartEventFromKey(key);
    EXPECT_EQ(a->GetSelectedEventKey(), K("event_1"));
    EXPECT_EQ(a->GetRunningEventKey(), K("event_1"));
    EXPECT_FALSE(a->StartRace(1)) << "the second heat names no race";
    EXPECT_FALSE(a->StartRace(2)) << "past the list";
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 0u);
    EXPECT_TRUE(a->StartRace(0));
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 1u);
    EXPECT_EQ(race->GetRunCount(), 1u) << "the race's activity started by its event id";
}

// A race that is its own event is each of its heats' race: the hub starts
// it again for every heat its count holds, and for none past it.
TEST_F(CareerMap, ARaceThatIsItsOwnEventStartsItselfForEachOfItsHeats) {
    GHub* a = mGame->GetHub(K("hub_a"));
    const struct {
        const char* mRace;
        unsigned mHeats; // a race that names no count runs once
    } cases[] = {{"race_heats", 2}, {"race_1", 1}};
    for (const auto& c : cases) {
        MakeActivity(K(c.mRace));
        u32 key = K(c.mRace);
        a->StartEventFromKey(key);
        ASSERT_EQ(a->GetRunningEventKey(), K(c.mRace));
        for (unsigned heat = 0; heat < c.mHeats; ++heat) EXPECT_TRUE(a->StartRace(heat)) << c.mRace << " heat " << heat;
        EXPECT_FALSE(a->StartRace(c.mHeats)) << c.mRace << ": past its heats";
        // Starting another heat replaces the copy instead of adding one, so the count stays 1
        // after two heats and also after moving on to the next race.
        EXPECT_EQ(mDatabase->GetCustomRaceCount(), 1u) << c.mRace << ": one copy, the heat's";
    }
}

// The event system keeps the results the hub ranks by, so it must hold the
// event too, with its race's heats.
TEST_F(CareerMap, TheEventAHubStartsIsTheEventSystemsWithItsRacesHeats) {
    GHub* a = mGame->GetHub(K("hub_a"));
    MakeActivity(K("race_heats"));
    // The event system may already exist. The test makes it only when it is missing and later
    // shuts down only what it made itself.
    const bool made = !GEvent::Exists();
    if (made) GEvent::Init();
    u32 key = K("race_heats");
    a->StartEventFromKey(key);
    EXPECT_EQ(key, K("race_heats")) << "the hub runs the race's own activity";
    EXPECT_EQ(a->GetRunningEventKey(), K("race_heats"));
    EXPECT_EQ(GEvent::Get()->GetNumHeats(), 2);
    a->SetPracticeMode(true);
    // The heat count is taken when the event starts, so the practice flag has to be set before
    // this call. race_heats drops from two heats to one.
    a->StartEventFromKey(key);
    EXPECT_EQ(GEvent::Get()->GetNumHeats(), 1) << "practice runs it once";
    a->SetPracticeMode(false);
    if (made) GEvent::Shutdown();
}

// Beside a race's own heats the event system counts an event collection's
// list; a key with no activity on the disc leaves the last running event.
TEST_F(CareerMap, AnEventsHeatsAreItsListAndAKeyWithoutAnActivityKeepsTheRunningEvent) {
    GHub* a = mGame->GetHub(K("hub_a"));
    MakeActivity(K("event_1"));
    MakeActivity(K("race_heats"));
    const bool made = !GEvent::Exists();
    if (made) GEvent::Init();
    const struct {
        const char* mKey;
        int mHeats;
        const char* mRunning;
    } cases[] = {{"race_heats", 2, "race_heats"}, {"race_loop", 1, "race_heats"}, {"event_1", 2, "event_1"}};
    for (const auto& c : cases) {
        u32 key = K(c.mKey);
        a->StartEventFromKey(key);
        EXPECT_EQ(GEvent::Get()->GetNumHeats(), c.mHeats) << c.mKey;
        EXPECT_EQ(GEvent::Get()->GetCurrentHeat(), -1) << c.mKey << ": the adapter makes the first heat current";
        EXPECT_EQ(a->GetSelectedEventKey(), K(c.mKey));
        EXPECT_EQ(a->GetRunningEventKey(), K(c.mRunning)) << c.mKey;
    }
    if (made) GEvent::Shutdown();
}

TEST_F(CareerMap, TheRaceAHubStartsBecomesTheRaceStatussRace) {
    GHub* a = mGame->GetHub(K("hub_a"));
    MakeActivity(K("event_1"));
    MakeActivity(K("race_1"));
    MakeActivity(K("race_2"));
    GRaceStatus::Init();
    const struct {
        const char* mEvent;
        bool mHeat; // started by its first heat, else as the current event
        const char* mRace;
        bool mCopy;
    } cases[] = {
        {"event_1", false, "race_1", false}, // an event: its first heat's race
        {"race_2", false, "race_2", false},  // a race that is its own event
        {"event_1", true, "race_1", true},   // a heat: the copy, which carries the hub's practice mode
    };
    for (const auto& c : cases) {
        // Cleared before each case, so the race found afterwards was set by this case and not left
        // from the one before.
        GRaceStatus::fObj->SetRaceParameters(nullptr);
        u32 key = K(c.mEvent);
        a->StartEventFromKey(key);
        if (c.mHeat) {
            ASSERT_TRUE(a->StartRace(0)) << c.mEvent;
        } else {
            a->StartCurrentEvent();
        }
        GRaceParameters* race = GRaceStatus::fObj->GetRaceParameters();
        ASSERT_NE(race, nullptr) << c.mEvent;
        EXPECT_EQ(race->GetCollectionKey(), K(c.mRace)) << c.mEvent;
        // The copy answers with the key of the race it was made from, so the key check above
        // cannot tell it apart. The custom-race flag in its index can; a race without an index
        // counts as no copy.
        const bool copy = race->GetIndex() != nullptr && (race->GetIndex()->mFlags & kRaceFlag_CustomRace) != 0;
        EXPECT_EQ(copy, c.mCopy) << c.mEvent;
        EXPECT_EQ(GRaceStatus::fObj->GetRaceType(), race->GetRaceType()) << c.mEvent << ": its figures taken";
    }
    GRaceStatus::Shutdown();
}

TEST_F(CareerMap, TierCountsStreaksAndUnlocks) {
    GTier* t1 = mGame->GetTier(K("tier_1"));
    GTier* t2 = mGame->GetTier(K("tier_2"));
    // A loss comes first so the test can see that a win resets the losing streak.
    t1->IncrementConsecutiveRacesLost();
    t1->IncrementConsecutiveRacesWon();
    t1->IncrementConsecutiveRacesWon();
    EXPECT_EQ(t1->GetConsecutiveRacesWon(), 2);
    EXPECT_EQ(t1->GetConsecutiveRacesLost(), 0);

    t1->SetCounts(3, 0, 0);
    // Keeps the old count as the previous one before adding: 3 becomes previous and 4 current. The
    // tier's update call is made once. ResetPrevHubData then brings the previous count level at 4.
    t1->IncrementHubWon();
    EXPECT_EQ(t1->GetPrevHubsWon(), 3);
    EXPECT_EQ(t1->GetHubsWon(), 4);
    EXPECT_EQ(FlowRecorder::sTierUpdates, 1);
    t1->ResetPrevHubData();
    EXPECT_EQ(t1->GetPrevHubsWon(), 4);

    std::map<u32, GHub*> hubs;
    t1->GetHubs(hubs);
    EXPECT_EQ(hubs.size(), 2u) << "the key without a hub is left out";

    t2->Unlock(); // names no tier
    EXPECT_TRUE(FlowRecorder::sUnlockedTiers.empty());
    EXPECT_TRUE(FlowRecorder::sUnlockedHubs.empty());
    // Unlocking a tier opens its successor, not itself: tier_1 passes on tier_2 and then tier_2's
    // hub_b.
    t1->Unlock();
    ASSERT_EQ(FlowRecorder::sUnlockedTiers.size(), 1u);
    EXPECT_EQ(FlowRecorder::sUnlockedTiers[0], t2);
    ASSERT_EQ(FlowRecorder::sUnlockedHubs.size(), 1u) << "hub_b starts unlocked";
    EXPECT_EQ(FlowRecorder::sUnlockedHubs[0], mGame->GetHub(K("hub_b")));
    t1->Reset();
    EXPECT_EQ(t1->GetHubsWon(), 0);
    EXPECT_EQ(t1->GetConsecutiveRacesWon(), 0);
}

// The race-day editor's view: one career hub whose events are every race,
// all of them on track_a (so track_b has none); a profile whose preset car is
// 0x77; the root's own custom hubs.
struct EditorGame : DALGameSource {
    // The source that was in place before the swap; the custom-hub calls go on to it, so records
    // are read from the real hubs. It must be set before the first such call.
    DALGameSource* mGame = nullptr;
    // Never read: only its address is used, as a non-null handle for the single career hub.
    int mHub = 0;
    DALHub_t GetCustomHub(int i) override { return mGame->GetCustomHub(i); }
    bool HubRecord(DALHub_t h, DALHubRecord& r) override { return mGame->HubRecord(h, r); }
    int GetHubCount() override { return 1; }
    DALHub_t GetHubFromIndex(int i) override { return i == 0 ? &mHub : nullptr; }
    int HubNumEvents(DALHub_t) override { return 6; }
    uint32_t HubEventKey(DALHub_t, int i) override {
        static const char* const kRaces[] = {"race_1", "race_2", "race_3", "race_heats", "race_loop", "race_drag"};
        return i >= 0 && i < 6 ? K(kRaces[i]) : 0;
    }
    bool HasProfile() override { return true; }
    uint32_t PresetCarHandle(uint32_t key) override { return key == 0x77 ? 1u : 0xFFFFFFFFu; }
};
struct EditorRaces : DALRaceSource {
    // Accepts every key, even one that is in no pack, so this source alone never makes an event
    // invalid.
    bool RaceFromKey(uint32_t key, DALEventRace& race) override {
        race = DALEventRace();
        race.mKey = key;
        race.mTrack = K("track_a");
        race.mTrackLayout = key; // one race per layout
        return true;
    }
};

// Puts the editor's two sources in place of the ones present once CareerMap is up, and puts those
// back before CareerMap is taken down. As the sources are global and restored by pointer, a test
// may set them to null without harm to the next.
class HubRecordTest : public CareerMap {
protected:
    void SetUp() override {
        CareerMap::SetUp();
        mGameBefore = DALGame::GetSource();
        mRacesBefore = DALRace::GetSource();
        mEditorGame.mGame = mGameBefore;
        DALGame::SetSource(&mEditorGame);
        DALRace::SetSource(&mEditorRaces);
    }
    void TearDown() override {
        DALGame::SetSource(mGameBefore);
        DALRace::SetSource(mRacesBefore);
        CareerMap::TearDown();
    }
    EditorGame mEditorGame;
    EditorRaces mEditorRaces;
    DALGameSource* mGameBefore = nullptr;
    DALRaceSource* mRacesBefore = nullptr;
    // Sits on the edge of what is allowed, so one step breaks it: 6 repair markers pass and 7
    // fail, 5 laps pass and 6 fail, and 0x77 is the only preset car. race_drag is given 0 laps but
    // keeps its own one lap. Difficulty 2 is level 1 on the hub.
    static Gameplay::GHubRecord ValidRecord() {
        Gameplay::GHubRecord r;
        r.SetTrack(K("track_a"));
        r.SetDifficulty(2);
        r.SetRepairMarkerCount(6);
        r.AddEvent(K("race_loop"), 5, 1);
        r.AddEvent(K("race_drag"), 0, 1);
        r.SetCarForMode(1, 0x77);
        return r;
    }
};

TEST_F(HubRecordTest, EventsFillFromTheFrontAndMoveForwardWhenRemoved) {
    Gameplay::GHubRecord r;
    EXPECT_EQ(r.GetBackupCarMode(), 5);
    r.AddEvent(K("race_heats"), 9, 7);
    EXPECT_EQ(r.GetCustomRaceDayEvent(0).GetLaps(), 4u) << "a two-heat race keeps its own laps";
    EXPECT_EQ(r.GetCustomRaceDayEvent(0).GetHeats(), 2u);
    r.AddEvent(K("race_loop"), 5, 3);
    EXPECT_EQ(r.GetCustomRaceDayEvent(1).GetLaps(), 5u) << "a one-heat loop takes the laps given";
    EXPECT_EQ(r.GetCustomRaceDayEvent(1).GetHeats(), 1u);
    r.AddEvent(K("race_drag"), 5, 1);
    EXPECT_EQ(r.GetCustomRaceDayEvent(2).GetLaps(), 1u) << "point to point: its own laps";
    // An index outside the eight slots gives slot 0 rather than failing, so callers have to check
    // against the event count themselves.
    EXPECT_EQ(&r.GetCustomRaceDayEvent(8), &r.GetCustomRaceDayEvent(0));
    EXPECT_EQ(&r.GetCustomRaceDayEvent(-1), &r.GetCustomRaceDayEvent(0));

    // With loop at 1 and drag at 2, removing slot 0 moves them to 0 and 1 and lowers the count to
    // 2. Slot 2 is not wiped, so the count, not the slot's content, says which events are real.
    r.RemoveEventByIndex(0);
    EXPECT_EQ(r.GetEventCount(), 2u);
    EXPECT_EQ(r.GetCustomRaceDayEvent(0).GetRaceKey(), K("race_loop"));
    EXPECT_EQ(r.GetCustomRaceDayEvent(1).GetRaceKey(), K("race_drag"));
    EXPECT_EQ(r.GetCustomRaceDayEvent(2).GetRaceKey(), K("race_drag")) << "the old last slot keeps its event";
    r.RemoveEventByIndex(2); // at the count: ignored
    r.RemoveEventByIndex(99);
    EXPECT_EQ(r.GetEventCount(), 2u);

    Gameplay::GHubRecord full;
    for (int i = 0; i < 8; ++i) full.AddEvent(0xA000u + unsigned(i), 2, 1);
    // A ninth event is ignored: the count stays 8 and the slots keep their order.
    full.AddEvent(K("race_loop"), 2, 1);
    EXPECT_EQ(full.GetEventCount(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(full.GetCustomRaceDayEvent(i).GetRaceKey(), 0xA000u + unsigned(i));
    EXPECT_EQ(full.GetCustomRaceDayEvent(0).GetHeats(), 1u) << "an unknown race counts one heat";

    r.SetBackupCarMode(2);
    // Mode 4 is refused and the 2 set before stays. In the same way mode 5 below has no car slot,
    // so setting one does nothing and reading it gives 0.
    r.SetBackupCarMode(4);
    EXPECT_EQ(r.GetBackupCarMode(), 2);
    r.SetCarForMode(5, 0x99);
    EXPECT_EQ(r.GetCarForMode(5), 0u);
    r.SetSaveName("a name far longer than the thirty-one bytes of its field");
    EXPECT_EQ(std::strlen(r.GetSaveName()), 30u);
    r.SetGUID("0123456789012345678901234");
    // The 25 characters given are cut to 20.
    EXPECT_EQ(std::strlen(r.GetGUID()), 20u);
}

TEST_F(HubRecordTest, ARecordFromASaveIsKeptOnlyWhenValid) {
    Gameplay::GHubRecord good = ValidRecord();
    // AcceptLoaded changes the record it is given. A valid one is kept and marked as loaded; an
    // invalid one is emptied but still marked, so the slot counts as in use either way.
    EXPECT_TRUE(Gameplay::GHubRecord::AcceptLoaded(good));
    EXPECT_TRUE(good.GetLoaded());
    EXPECT_EQ(good.GetEventCount(), 2u);
    // A save whose event count says nine: the bytes as the profile gives them.
    Gameplay::GHubRecord bad = ValidRecord();
    unsigned char bytes[sizeof bad];
    std::memcpy(bytes, &bad, sizeof bad);
    const u32 nine = 9;
    // The event count lies 12 bytes into the record. Writing the bytes gets past AddEvent, which
    // stops at eight.
    std::memcpy(bytes + 12, &nine, 4);
    std::memcpy(&bad, bytes, sizeof bad);
    ASSERT_EQ(bad.GetEventCount(), 9u);
    // Index 8 is below the count of nine but there are only slots 0 to 7, so comparing with the
    // count alone would let it through.
    bad.RemoveEventByIndex(8); // a count past the slots shifts nothing
    EXPECT_FALSE(Gameplay::GHubRecord::AcceptLoaded(bad));
    EXPECT_TRUE(bad.GetLoaded());
    EXPECT_EQ(bad.GetEventCount(), 0u);
    EXPECT_EQ(bad.GetTrack(), 0u);
}

TEST_F(HubRecordTest, TheCareerFilesRaceDaysReachTheCustomHubs) {
    SavedRaceDay nine;
    nine.mTrack = int(K("track_a"));
    nine.mEventCount = 9;
    gSaveRaceDayCalls.mLoadRecord(1, &nine);
    const Gameplay::GHubRecord one = mGame->GetCustomHubFromIndex(1)->GetCustomizationData();
    EXPECT_EQ(one.GetTrack(), 0u) << "nine events clear the record";
    EXPECT_EQ(one.GetEventCount(), 0u);
    EXPECT_TRUE(one.GetLoaded()) << "and mark it in use";

    SavedRaceDay saved;
    ToSavedRaceDay(ValidRecord(), saved);
    std::strcpy(saved.mSaveName, "Sunday");
    gSaveRaceDayCalls.mLoadRecord(3, &saved);
    // One place for each of the five numbered custom hubs. Slot 1 is reported although its record
    // was cleared, because being loaded is what marks a slot as used.
    int slots[5] = {};
    DALRaceDayCommands::FindAllSavedSlots inUse(slots, 5);
    inUse.Execute();
    ASSERT_EQ(inUse.mCount, 2);
    EXPECT_EQ(slots[0], 1);
    EXPECT_EQ(slots[1], 3);
    SavedRaceDay back;
    ASSERT_TRUE(gSaveRaceDayCalls.mGetRecord(3, back));
    EXPECT_EQ(u32(back.mTrack), K("track_a"));
    EXPECT_EQ(back.mEventCount, 2);
    EXPECT_EQ(u32(back.mRaceKey[1]), K("race_drag"));
    EXPECT_STREQ(back.mSaveName, "Sunday");
    // A null record empties the slot and takes away its in-use mark, unlike the nine-event record,
    // which was cleared but stays in use.
    gSaveRaceDayCalls.mLoadRecord(3, nullptr);
    EXPECT_FALSE(mGame->GetCustomHubFromIndex(3)->GetCustomizationData().GetLoaded()) << "an empty record";
}

TEST_F(HubRecordTest, ACustomHubBuildsItsRacesFromItsRecord) {
    GHub* custom = mGame->GetCustomHubFromIndex(1);
    ASSERT_NE(custom, nullptr);
    custom->LoadCustomizationData(ValidRecord());
    EXPECT_EQ(custom->GetDifficultyLevel(), 1);
    EXPECT_EQ(custom->GetCustomizationData().GetEventCount(), 2u);
    // Loading the record only stores it; Prepare makes a custom copy in the race database for each
    // of its events. ClearCustomizations further down has to drop those copies as well as the
    // record.
    custom->Prepare();
    ASSERT_EQ(custom->GetNumEvents(true), 2u);
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 2u);
    // The loop's copy takes the record's laps; each entry is the copy's own collection.
    const Attrib::Gen::gameplay loop(custom->GetEventKey(0, true), 0);
    ASSERT_TRUE(loop.IsValid());
    EXPECT_NE(loop.GetCollection(), K("race_loop"));
    // The pack gives race_loop 3 laps and the record asks for 5. The copy holds the 5, so the
    // shared race collection stays as it was.
    EXPECT_EQ(loop.Value<s32>(RaceKeys::kNumLaps), 5);
    custom->ClearCustomizations();
    EXPECT_EQ(custom->GetNumEvents(true), 0u);
    EXPECT_EQ(custom->GetTrack(), 0u);
    EXPECT_EQ(mDatabase->GetCustomRaceCount(), 0u);
}

TEST_F(HubRecordTest, ValidityByType) {
    EXPECT_TRUE(ValidRecord().IsValid(Gameplay::GHubRecord::kValidate_Full));
    struct Case {
        const char* mWhat;
        void (*mBreak)(Gameplay::GHubRecord&);
        bool mBasic; // still valid for type 1
    };
    // Each case breaks one thing in a record that is otherwise valid. Difficulty, repair markers,
    // track and sharing are checked by both types; play mode, cars and events fail only the full
    // check. The lambdas use the record's own setters, which shows that those do not refuse such
    // values.
    const Case cases[] = {
        {"difficulty 0", [](Gameplay::GHubRecord& r) { r.SetDifficulty(0); }, false},
        {"7 repair markers", [](Gameplay::GHubRecord& r) { r.SetRepairMarkerCount(7); }, false},
        {"a locked track", [](Gameplay::GHubRecord& r) { r.SetTrack(K("track_b")); }, false},
        {"shared 2", [](Gameplay::GHubRecord& r) { r.SetIsShared(2); }, false},
        {"play mode 3", [](Gameplay::GHubRecord& r) { r.SetPlayMode(3); }, true},
        {"a car that is no preset", [](Gameplay::GHubRecord& r) { r.SetCarForMode(0, 0x78); }, true},
        {"a grip race of 6 laps", [](Gameplay::GHubRecord& r) { r.AddEvent(K("race_loop"), 6, 1); }, true},
        {"an unknown race", [](Gameplay::GHubRecord& r) { r.AddEvent(0xABCDu, 2, 1); }, true},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so that one fault cannot hide behind another.
        Gameplay::GHubRecord r = ValidRecord();
        c.mBreak(r);
        EXPECT_FALSE(r.IsValid(Gameplay::GHubRecord::kValidate_Full)) << c.mWhat;
        EXPECT_EQ(r.IsValid(Gameplay::GHubRecord::kValidate_Basic), c.mBasic) << c.mWhat;
    }
    // Without a game source no track can be found unlocked, so even the basic check fails for the
    // record that passed above.
    DALGame::SetSource(nullptr);
    EXPECT_FALSE(ValidRecord().IsValid(Gameplay::GHubRecord::kValidate_Basic)) << "no track is unlocked";
}

} // namespace

namespace {

// The race-day commands' copy of a record goes out whole and comes back
// through the record's own rules.
TEST_F(HubRecordTest, TheCommandsCopyOfARecordComesBackThroughItsRules) {
    Gameplay::GHubRecord r = ValidRecord();
    r.SetSaveName("Sunday");
    r.SetGUID("G1");
    r.SetLoaded(true);
    r.SetPlayMode(2);
    DALHubRecord copy;
    r.ToDAL(copy);
    EXPECT_TRUE(copy.mInUse);
    EXPECT_EQ(copy.mEventCount, 2);
    EXPECT_EQ(copy.mEvents[0].mRace, K("race_loop"));
    EXPECT_EQ(copy.mEvents[0].mLaps, 5);
    EXPECT_STREQ(copy.mSaveName, "Sunday");
    const Gameplay::GHubRecord back = Gameplay::GHubRecord::FromDAL(copy);
    EXPECT_EQ(back.GetTrack(), r.GetTrack());
    EXPECT_EQ(back.GetDifficulty(), 2u);
    EXPECT_EQ(back.GetRepairMarkerCount(), 6u);
    EXPECT_EQ(back.GetEventCount(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back.GetCustomRaceDayEvent(i).GetRaceKey(), r.GetCustomRaceDayEvent(i).GetRaceKey()) << i;
        EXPECT_EQ(back.GetCustomRaceDayEvent(i).GetLaps(), r.GetCustomRaceDayEvent(i).GetLaps()) << i;
        EXPECT_EQ(back.GetCustomRaceDayEvent(i).GetHeats(), r.GetCustomRaceDayEvent(i).GetHeats()) << i;
    }
    EXPECT_EQ(back.GetCarForMode(1), 0x77u);
    EXPECT_EQ(back.GetPlayMode(), 2);
    EXPECT_TRUE(back.GetLoaded());
    EXPECT_STREQ(back.GetSaveName(), "Sunday");
    EXPECT_STREQ(back.GetGUID(), "G1");

    // Values the record's setters would not take are written straight into the copy. FromDAL has
    // to apply the same rules as the setters: the backup mode falls back to 5, race_heats gets its
    // own 4 laps and 2 heats instead of 9 and 7, and the name is cut to 30 characters.
    copy.mBackupCarMode = 4;
    copy.mEvents[1] = {K("race_heats"), 9, 7};
    std::memset(copy.mSaveName, 'x', sizeof copy.mSaveName - 1);
    const Gameplay::GHubRecord ruled = Gameplay::GHubRecord::FromDAL(copy);
    EXPECT_EQ(ruled.GetBackupCarMode(), 5) << "mode 4 is no backup";
    EXPECT_EQ(ruled.GetCustomRaceDayEvent(1).GetHeats(), 2u) << "the race's own heats";
    EXPECT_EQ(ruled.GetCustomRaceDayEvent(1).GetLaps(), 4u);
    EXPECT_EQ(std::strlen(ruled.GetSaveName()), 30u);
}

} // namespace
