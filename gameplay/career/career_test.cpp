// The career over a small map: initial unlocks, first wins and dominations
// per visit, tier domination, the counts, UnlockAllThings, and the saved
// section (round trip, and refusal of a wrong marker, cut or overcounted data).
#include "gameplay/career/career.h"

#include "foundation/base/data_fault.h"
#include "gameplay/career/career_bytes.h"
#include "gameplay/career/career_calls.h"
#include "gameplay/career/kerbline_game.h"
#include "gameplay/career/message_adapters.h"
#include "gameplay/gameplay_test_support.h"
#include "gameplay/race/race_database.h"
#include "save/save_startup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace GameplayTest;
using K_ = kltools::GameplayAttributeDef::Kind;

// Fixture that builds a small gameplay pack in memory, starts the manager, race database, game and
// career on it, and gives each test the resulting mGame and mCareer. The tests change process-wide
// singletons and hooks, so whatever SetUp installs has to be undone in TearDown.
class Career : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::GameplayVaultSpec core;
        core.mName = "gpcore";
        core.mWithDatabase = core.mWithClass = true;
        core.mExtraDefinitions = kltools::GameplayRaceDefinitions();
        for (const auto& d : kltools::GameplayCareerDefinitions()) core.mExtraDefinitions.push_back(d);
        // Extra bool attributes, named by their hash strings. They have to be in the definitions
        // before a collection can set them: hub_d3 sets the first and hub_loose the third.
        for (const char* b : {"0xCFBB1A59", "0xA38CE91E", "0x73A5392A"}) core.mExtraDefinitions.push_back({b, K_::Bool});
        core.mCollections = kltools::GameplayTemplateSpecs();
        // Parents for the test hubs and tiers. Hub() and the tier specs below refer to them
        // through K("hub") and K("tier"), and mIsTemplate marks them as templates rather than
        // playable entries.
        for (const char* parent : {"hub", "tier"}) {
            GameplayCollectionSpec p = Instance(parent, Gameplay::kActivityTemplateKey, TemplateBinding::None);
            p.mIsTemplate = true;
            core.mCollections.push_back(p);
        }
        GameplayCollectionSpec race;
        race.mName = "race";
        race.mIsTemplate = true;
        race.mParent = Gameplay::kActivityTemplateKey;
        core.mCollections.push_back(race);
        // The only race instance on the map. It is the single entry in hub_king's Races, so
        // winning it is enough to beat the king.
        GameplayCollectionSpec r1 = Instance("race_1", K("race"), TemplateBinding::Activity);
        r1.mTexts = {{"EventID", "ev1"}};
        r1.mInts = {{"Variant", 3}};
        core.mCollections.push_back(r1);

        // Nine hubs follow. Unlocking depends on both levels: hub_a has InitiallyUnlocked and so
        // does its tier, hub_b has it inside a tier that does not, and hub_d1 lacks it inside a
        // tier that does. Of these three only hub_a starts open. hub_loose is listed by no tier.
        core.mCollections.push_back(Hub("hub_a", {{"InitiallyUnlocked", true}}));
        core.mCollections.push_back(Hub("hub_chal", {{"ChallengeHub", true}}));
        GameplayCollectionSpec king = Hub("hub_king", {{"0x97D64B08", true}});
        king.mReferences = {{"Races", {K("race_1")}, true}};
        core.mCollections.push_back(king);
        core.mCollections.push_back(Hub("hub_b", {{"InitiallyUnlocked", true}}));
        core.mCollections.push_back(Hub("hub_d1", {}));
        core.mCollections.push_back(Hub("hub_d2", {}));
        core.mCollections.push_back(Hub("hub_d3", {{"0xCFBB1A59", true}}));
        core.mCollections.push_back(Hub("hub_loose", {{"0x73A5392A", true}}));
        GameplayCollectionSpec markers = Hub("hub_markers", {});
        // The key is replaced by the constant that the career compares against for marker grants,
        // so this hub is looked up by kMarkerHubBig and not by K("hub_markers"). tier_markers gets
        // its key from kMarkerTiers[1] in the same way.
        markers.mKey = CareerKeys::kMarkerHubBig;
        core.mCollections.push_back(markers);
        GameplayCollectionSpec open = Instance("tier_open", K("tier"), TemplateBinding::None);
        open.mReferences = {{"Hubs", {K("hub_a"), K("hub_chal"), K("hub_king"), CareerKeys::kMarkerHubBig}, true}};
        open.mBools = {{"InitiallyUnlocked", true}};
        GameplayCollectionSpec locked = Instance("tier_locked", K("tier"), TemplateBinding::None);
        locked.mReferences = {{"Hubs", {K("hub_b")}, true}};
        GameplayCollectionSpec dom = Instance("tier_dom", K("tier"), TemplateBinding::None);
        dom.mReferences = {{"Hubs", {K("hub_d1"), K("hub_d2"), K("hub_d3")}, true}};
        dom.mBools = {{"InitiallyUnlocked", true}};
        GameplayCollectionSpec granting = Instance("tier_markers", K("tier"), TemplateBinding::None);
        granting.mKey = CareerKeys::kMarkerTiers[1];
        for (const auto& t : {open, locked, dom, granting}) core.mCollections.push_back(t);

        // The manager is given pointers into this image, so the bytes are kept in a fixture member
        // that outlasts it.
        mImage.Assign(kltools::BuildGameplayPack({kltools::BuildGameplayVault(core)}));
        mManager = std::make_unique<GManager>();
        // Both singleton pointers name the same manager and are set before its initialisation
        // starts. TearDown clears both.
        GManagerBase::mObj = GManager::mObj = mManager.get();
        mManager->InitializeInternalData();
        // A failed assertion leaves SetUp at once. GoogleTest then skips the test body but still
        // runs TearDown, with mGame and mCareer still null.
        ASSERT_TRUE(mManager->InitializeVaultsFromImage(mImage.Data(), mImage.Size(), "GLOBAL\\GAMEPLAY.BIN"));
        mManager->SetPackImage(mImage.Data());
        mManager->CreateInstanceMap(64, 64);
        mDatabase = std::make_unique<GRaceDatabase>();
        GRaceDatabase::mObj = mDatabase.get();
        gKerblineGameCalls.mGameFlowState = [] { return 6; }; // racing, not the front end
        // The game comes up after the flow-state hook is in place and after the database is
        // published. The career follows the game, because it is expected to hold one entry for
        // each of the game's hubs.
        GKerblineGame::Init();
        mGame = GKerblineGame::Get();
        GCareer::Init();
        mCareer = GCareer::mObj;
    }
    // Takes things down roughly in reverse: career, then game, then database, then the vaults'
    // gameplay objects, the vaults and the manager. UnlockAllThings is a global, so leaving it set
    // would open hubs in whichever test runs next.
    void TearDown() override {
        UnlockAllThings = false;
        // Resuming chose the hub as the front end does, which registers the
        // offline adapter; the session that would end it is not run here.
        GIMessageAdapter::Clear();
        GCareer::Shutdown();
        if (mManager) mManager->ReleaseInstanceMap();
        GKerblineGame::Shutdown();
        gKerblineGameCalls = {};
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
    // Makes a career hub whose hub_id equals its collection name, which is what lets
    // ForceHubForSkipFE find "hub_a" by text. The thresholds are shared by the whole map: 1200 or
    // 1500 points win a hub, 2500 dominate it, and no test reaches the record at 3000.
    static GameplayCollectionSpec Hub(const char* name, std::vector<std::pair<std::string, bool>> bools) {
        GameplayCollectionSpec h = Instance(name, K("hub"), TemplateBinding::None);
        h.mTexts = {{"hub_id", name}};
        h.mInts = {{"HubType", HubKeys::kHubTypeCareer}, {"WinThreshold", 1000}, {"DominateThreshold", 2000},
                   {"RecordThreshold", 3000}};
        for (auto& [k, v] : bools) h.mBools.push_back({k, v});
        return h;
    }
    GHub* HubOf(const char* name) const { return mGame->GetHub(K(name)); }
    GTier* TierOf(const char* name) const { return mGame->GetTier(K(name)); }
    // 2500 points lie above the domination threshold of 2000 and below the record threshold of
    // 3000. The score alone changes nothing in the career; UpdateData is what carries the hub's
    // result over.
    void Dominate(const char* name) {
        GHub* h = HubOf(name);
        h->AppendScore(0, 2500);
        mCareer->UpdateData(h);
    }
    // Serializes into a buffer of exactly GetCareerDataSize bytes and expects it to be filled, so
    // the size estimate and the writer are checked against each other on each call.
    std::vector<u8> Save() {
        std::vector<u8> buffer(mCareer->GetCareerDataSize());
        unsigned char* cursor = buffer.data();
        unsigned written = 0;
        EXPECT_TRUE(mCareer->SerializeCareerData(cursor, buffer.data(), unsigned(buffer.size()), written));
        EXPECT_EQ(written, buffer.size());
        return buffer;
    }

    // Declared before mManager on purpose: members are destroyed in reverse order, so the image
    // would outlive the manager even if TearDown had not reset it.
    AttribTest::LowBytes mImage;
    std::unique_ptr<GManager> mManager;
    std::unique_ptr<GRaceDatabase> mDatabase;
    // Borrowed pointers. The Init and Shutdown calls of the two singletons control their lifetime,
    // so mCareer must be fetched again after a restart of the career.
    GKerblineGame* mGame = nullptr;
    GCareer* mCareer = nullptr;
};

TEST_F(Career, InitialUnlocksAndAWrongMarker) {
    ASSERT_EQ(mCareer->GetNumHubEntries(), mGame->GetHubCount());
    // These unlocks give the failed load something to discard. The two hubs make the newly
    // unlocked count 2; hub_a, open from the start, is not part of it.
    mCareer->UnlockTier(TierOf("tier_locked"));
    mCareer->UnlockHub(HubOf("hub_b"));
    mCareer->UnlockHub(HubOf("hub_chal"));
    EXPECT_TRUE(mCareer->IsHubUnlocked(HubOf("hub_b")));
    EXPECT_EQ(mCareer->GetNumNewlyUnlockedHubs(), 2u);

    std::vector<u8> bytes = Save();
    bytes[0] = 0xCD;
    unsigned char* cursor = bytes.data();
    DataFault fault;
    EXPECT_FALSE(mCareer->DeserializeCareerData(cursor, unsigned(bytes.size()), &fault));
    // A refused load leaves the caller's cursor where it was. The career itself does not keep its
    // earlier state: it falls back to the initial unlocks, as the table below checks.
    EXPECT_EQ(cursor, bytes.data());
    EXPECT_STREQ(fault.mText, "marker 0xCD where a career section starts with 0xCE");
    // Only the InitiallyUnlocked hubs of InitiallyUnlocked tiers are left.
    const struct {
        const char* mHub;
        bool mUnlocked;
    } cases[] = {{"hub_a", true},  {"hub_chal", false}, {"hub_king", false}, {"hub_b", false},
                 {"hub_d1", false}, {"hub_d3", false},  {"hub_loose", false}};
    for (const auto& c : cases) EXPECT_EQ(mCareer->IsHubUnlocked(HubOf(c.mHub)), c.mUnlocked) << c.mHub;
    EXPECT_FALSE(mCareer->IsTierUnlocked(TierOf("tier_locked")));
    EXPECT_EQ(mCareer->GetNumNewlyUnlockedHubs(), 0u);
}

TEST_F(Career, FirstWinsPerVisit) {
    GHub* a = HubOf("hub_a");
    // 1500 lies between the win threshold of 1000 and the domination threshold of 2000, so only
    // the win flags come back.
    a->AppendScore(0, 1500);
    EXPECT_EQ(mCareer->UpdateData(a), unsigned(GHub::kWonThisVisit | GHub::kWonFirstTime));
    EXPECT_EQ(mCareer->UpdateData(a), 0u); // twice in one visit: once
    EXPECT_EQ(TierOf("tier_open")->GetHubsWon(), 1);
    EXPECT_EQ(mCareer->GetHubSaveFromKey(K("hub_a"))->mBestScore, 1500u);
    // Reset ends the visit but not the career record. The next win therefore reports kWonThisVisit
    // without kWonFirstTime, the tier's count stays at 1, and the lower 1200 does not replace the
    // best score of 1500.
    a->Reset(); // a later visit
    a->AppendScore(0, 1200);
    EXPECT_EQ(mCareer->UpdateData(a), unsigned(GHub::kWonThisVisit));
    EXPECT_EQ(TierOf("tier_open")->GetHubsWon(), 1);
    EXPECT_EQ(mCareer->GetHubSaveFromKey(K("hub_a"))->mBestScore, 1500u);
    EXPECT_EQ(mCareer->GetTierSaveInfoFromKey(K("tier_open"))->mHubsWon, 1u);

    // A challenge hub is never won by score: dominating it first counts both.
    GHub* chal = HubOf("hub_chal");
    chal->AppendScore(0, 2500);
    // No win flag is returned here, although the tier's won count rises from 1 to 2 together with
    // its first domination.
    EXPECT_EQ(mCareer->UpdateData(chal), unsigned(GHub::kDominatedThisVisit | GHub::kDominatedFirstTime));
    EXPECT_EQ(TierOf("tier_open")->GetHubsWon(), 2);
    EXPECT_EQ(TierOf("tier_open")->GetHubsDominated(), 1);
    EXPECT_TRUE(mCareer->IsHubDominated(chal));
}

TEST_F(Career, TierDominatedWhenEveryRequiredHubIs) {
    Dominate("hub_d1");
    Dominate("hub_d3"); // not required: it cannot stand in for hub_d2
    // Two of the three hubs are dominated at this point, so a plain count would not show what is
    // missing. The tier waits for hub_d2, since hub_d1 and hub_d2 are the required ones.
    EXPECT_FALSE(mCareer->IsTierDominated(K("tier_dom")));
    EXPECT_EQ(mCareer->GetNewlyDominatedTier(), nullptr);
    Dominate("hub_d2");
    EXPECT_TRUE(mCareer->IsTierDominated(K("tier_dom")));
    EXPECT_EQ(mCareer->GetNewlyDominatedTier(), TierOf("tier_dom"));
    // A key that matches no tier gives false rather than a failure.
    EXPECT_FALSE(mCareer->IsTierDominated(0x1234u));
    // hub_d3 does not count for the career totals.
    EXPECT_EQ(mCareer->GetNumDominatedHubs(), 2u);
    // Nine hubs less hub_d3. hub_loose is counted even though no tier lists it.
    EXPECT_EQ(mCareer->GetNumCareerHubs(), 8u);
}

TEST_F(Career, FirstUnlocksGrantMarkersOnce) {
    // Static because the hook is a lambda without captures, which can still reach a static local.
    // It is cleared first since its contents would survive a repeated run in the same process.
    static std::vector<int> sKinds;
    sKinds.clear();
    gCareerServiceCalls.mAddPlayerMarker = [](int kind, int, int, int) { sKinds.push_back(kind); };
    GHub* hub = mGame->GetHub(CareerKeys::kMarkerHubBig);
    ASSERT_NE(hub, nullptr);
    mCareer->UnlockHub(hub);
    mCareer->UnlockHub(hub);
    // Five markers of each kind after two calls: the second unlock of the same hub grants nothing
    // and adds no second entry to the newly unlocked list.
    EXPECT_EQ(std::count(sKinds.begin(), sKinds.end(), 15), 5);
    EXPECT_EQ(std::count(sKinds.begin(), sKinds.end(), 16), 5);
    ASSERT_EQ(mCareer->GetNumNewlyUnlockedHubs(), 1u);
    EXPECT_EQ(mCareer->GetNewlyUnlockedHub(0), hub);
    sKinds.clear();
    mCareer->UnlockTier(mGame->GetTier(CareerKeys::kMarkerTiers[1]));
    mCareer->UnlockTier(mGame->GetTier(CareerKeys::kMarkerTiers[1]));
    // For the tier the order is checked as well: three of kind 15, then two of kind 16, again from
    // the first call only.
    EXPECT_EQ(sKinds, (std::vector<int>{15, 15, 15, 16, 16}));
    // TearDown resets gKerblineGameCalls but not this table, so the test puts it back itself.
    gCareerServiceCalls = {};
}

TEST_F(Career, ModeCountsAndUnlockAllThings) {
    mCareer->CountModeRace(GRace::kRaceMode_Grip, true);
    mCareer->CountModeRace(GRace::kRaceMode_Drift, false);
    // Modes 0 and 5 lie just outside the counted range of 1 to 4. Counting them must change
    // nothing, and asking for them must return 0.
    mCareer->CountModeRace(GRace::Mode(0), true);
    mCareer->CountModeRace(GRace::Mode(5), true);
    const struct {
        int mMode;
        unsigned mRaces, mWon;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}, {5, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(mCareer->GetNumModeRaces(GRace::Mode(c.mMode)), c.mRaces) << c.mMode;
        EXPECT_EQ(mCareer->GetNumModeRacesWon(GRace::Mode(c.mMode)), c.mWon) << c.mMode;
    }

    // A king, once beaten, cannot be raced again, except with every unlock.
    GHub* king = HubOf("hub_king");
    mCareer->UnlockHub(king);
    EXPECT_TRUE(mCareer->IsHubUnlocked(king));
    // A king is beaten through its races, not by points: no score is appended, and winning race_1
    // alone makes UpdateData report the first domination. The flag is masked out because others
    // may come with it.
    king->SetRaceWon(K("race_1"));
    EXPECT_NE(mCareer->UpdateData(king) & GHub::kDominatedFirstTime, 0u);
    EXPECT_FALSE(mCareer->IsHubUnlocked(king));
    EXPECT_FALSE(mCareer->IsHubUnlocked(HubOf("hub_loose"))); // no tier, locked by its bool
    UnlockAllThings = true;
    for (unsigned i = 0; i < mGame->GetHubCount(); ++i)
        EXPECT_TRUE(mCareer->IsHubUnlocked(mGame->GetHubFromIndex(i))) << mGame->GetHubFromIndex(i)->GetHubID();
    EXPECT_TRUE(mCareer->IsTierUnlocked(TierOf("tier_locked")));
}

TEST_F(Career, SectionRoundTrips) {
    Dominate("hub_d1");
    GHub* a = HubOf("hub_a");
    a->AppendScore(0, 1500);
    mCareer->UpdateData(a);
    a->SetCareerFlag(GHub::kDoneIntroNIS);
    mCareer->CountModeRace(GRace::kRaceMode_Speed, true);
    mCareer->SetStarted();
    mGame->SetEliteMovieFlags(5);
    ASSERT_TRUE(mGame->ForceHubForSkipFE("hub_a"));
    // The saved visit must read 1500, not 3000, the sum of this and the earlier append.
    a->AppendScore(0, 1500); // the visit the save keeps

    const std::vector<u8> bytes = Save();
    const unsigned tiers = mGame->GetTierCount(), hubs = mGame->GetHubCount();
    // The section is a 16-byte start, a 208-byte block, the tier list, the hub list, 336 bytes for
    // movies and a 32-byte root. Each list is a 4-byte count plus its entries, padded to 16. With
    // 4 tiers and 9 hubs: tiers at 224, 4 + 80 = 84 padded to 96, hubs at 320, 4 + 108 = 112,
    // movies at 432, root at 768, 800 bytes in total.
    const unsigned tierAt = 16 + 208, hubAt = tierAt + CareerBytes::AlignUp16(4 + 20 * tiers);
    const unsigned movieAt = hubAt + CareerBytes::AlignUp16(4 + 12 * hubs), rootAt = movieAt + 336;
    ASSERT_EQ(bytes.size(), rootAt + 32);
    EXPECT_EQ(bytes[0], 0xCE);
    EXPECT_EQ(CareerBytes::GetU32(&bytes[16 + 24]), 1u);           // speed races
    EXPECT_EQ(CareerBytes::GetU32(&bytes[16 + 28]), 1u);           // speed races won
    EXPECT_EQ(CareerBytes::GetU32(&bytes[16 + 32]), K("hub_a"));   // the active hub
    EXPECT_EQ(CareerBytes::GetU32(&bytes[16 + 32 + 8]), 1500u);    // its visit's score
    EXPECT_EQ(bytes[16 + 204], 1);                                  // started
    EXPECT_EQ(CareerBytes::GetU32(&bytes[tierAt]), tiers);
    EXPECT_EQ(CareerBytes::GetU32(&bytes[hubAt]), hubs);
    EXPECT_EQ(CareerBytes::GetU32(&bytes[movieAt]), 0u);
    EXPECT_EQ(CareerBytes::GetU32(&bytes[rootAt + 16]), 5u);        // the root's elite movie flags

    // A new career starts from the initial unlocks, so what is checked after the load has to come
    // from the bytes. The elite movie flags live in the game and the visit's score in the hub;
    // neither goes away with the career, so both are cleared by hand.
    GCareer::Shutdown();
    GCareer::Init();
    mCareer = GCareer::mObj;
    mGame->SetEliteMovieFlags(0);
    a->Reset();
    std::vector<u8> copy = bytes;
    unsigned char* cursor = copy.data();
    ASSERT_TRUE(mCareer->DeserializeCareerData(cursor, unsigned(copy.size())));
    EXPECT_EQ(cursor, copy.data() + copy.size());
    EXPECT_TRUE(mCareer->IsHubWon(K("hub_a")));
    EXPECT_TRUE(mCareer->IsHubDominated(K("hub_d1")));
    EXPECT_TRUE(a->IsCareerFlagSet(GHub::kDoneIntroNIS));
    EXPECT_EQ(mCareer->GetNumModeRacesWon(GRace::kRaceMode_Speed), 1u);
    EXPECT_TRUE(mCareer->CanResumeCareer());
    EXPECT_TRUE(mCareer->HasStartupHub());
    EXPECT_EQ(a->GetScore(0), 1500u);
    EXPECT_EQ(TierOf("tier_dom")->GetHubsDominated(), 1);
    EXPECT_EQ(mGame->GetEliteMovieFlags(), 5u);
    // Saving again must give identical bytes, padding included. This covers fields that have no
    // check of their own above.
    EXPECT_EQ(Save(), bytes);
    // Resuming makes the saved hub current through the data-access layer, keeping its visit.
    mGame->SetCurrentHub(nullptr);
    mCareer->ResumeCareer();
    EXPECT_EQ(mGame->GetCurrentHub(), a);
    EXPECT_TRUE(GHub::sDontResetScore);
    EXPECT_FALSE(mCareer->HasStartupHub());
    // A static flag that ResumeCareer leaves set, so it is put back for later tests.
    GHub::sDontResetScore = false;

    // Saving switched off writes nothing and says so.
    Tweak_DisableCareerDataSaving = 1.0f;
    unsigned char* at = copy.data();
    // Starts at a value other than 0 to prove that the call stores the count. Switched-off saving
    // counts as success, so a caller has to look at the written size to tell it apart.
    unsigned written = 99;
    EXPECT_TRUE(mCareer->SerializeCareerData(at, copy.data(), unsigned(copy.size()), written));
    EXPECT_EQ(written, 0u);
    Tweak_DisableCareerDataSaving = 0.0f;
    // A buffer too small takes nothing.
    EXPECT_FALSE(mCareer->SerializeCareerData(at, copy.data(), unsigned(copy.size()) - 1, written));
}

TEST_F(Career, CutAndOvercountedSectionsAreRefused) {
    // The good section stores this tier as unlocked. A cut beyond the tier list has the unlocked
    // entry in its bytes, yet the refused load must still leave the tier locked.
    mCareer->UnlockTier(TierOf("tier_locked"));
    const std::vector<u8> good = Save();
    const unsigned tierAt = 16 + 208;
    const unsigned hubAt = tierAt + CareerBytes::AlignUp16(4 + 20 * mGame->GetTierCount());
    // Every cut length, the section at the end of its buffer.
    for (size_t n = 0; n < good.size() - 12; ++n) {
        // Each cut gets its own vector of n bytes, so a read past the end leaves the allocation
        // instead of landing in the rest of the good data. At n = 0 the data pointer may even be
        // null.
        std::vector<u8> cut(good.begin(), good.begin() + long(n));
        unsigned char* cursor = cut.data();
        DataFault fault;
        ASSERT_FALSE(mCareer->DeserializeCareerData(cursor, unsigned(n), &fault)) << n;
        // Cut inside a list, its count is more than the bytes left.
        EXPECT_TRUE(std::strstr(fault.mText, "runs past the end") || std::strstr(fault.mText, "exceeds the remaining"))
            << n << ": " << fault.mText;
        EXPECT_FALSE(mCareer->IsTierUnlocked(TierOf("tier_locked")));
    }
    // The first two counts are large enough to overflow 32-bit size arithmetic. For the hubs, 12 *
    // 0xFFFFFFFF + 4 wraps to 0xFFFFFFF8, which rounds up to 0 and would look as if it fitted. The
    // movie count of 100 does not wrap; it is simply too much for the bytes that remain.
    const struct {
        unsigned mAt;
        u32 mValue;
        const char* mFault;
    } cases[] = {
        {tierAt, 0x10000000u, "tier count 268435456 exceeds the remaining"},
        {hubAt, 0xFFFFFFFFu, "hub count 4294967295 exceeds the remaining"},
        {hubAt + unsigned(CareerBytes::AlignUp16(4 + 12 * mGame->GetHubCount())), 100u, "movie count 100 exceeds the remaining"},
    };
    for (const auto& c : cases) {
        std::vector<u8> bytes = good;
        CareerBytes::PutU32(&bytes[c.mAt], c.mValue);
        unsigned char* cursor = bytes.data();
        DataFault fault;
        EXPECT_FALSE(mCareer->DeserializeCareerData(cursor, unsigned(bytes.size()), &fault)) << c.mFault;
        EXPECT_NE(std::strstr(fault.mText, c.mFault), nullptr) << fault.mText;
        // The fault points at the count word itself, not at the place where the data would run
        // out.
        EXPECT_EQ(fault.mOffset, c.mAt) << c.mFault;
    }
    // Longer saved lists than the map has are read as far as it goes.
    GCareer small(nullptr, 0, nullptr, 0);
    std::vector<u8> bytes = good;
    unsigned char* cursor = bytes.data();
    EXPECT_TRUE(small.DeserializeCareerData(cursor, unsigned(bytes.size())));
}

} // namespace
