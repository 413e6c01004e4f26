// The career and race-day maps over a fake game: which hubs each tier lists
// (the king hubs, the garage, the special-edition hubs), their state bits and
// events, the custom slots, the newly unlocked hubs and the preview texts.
#include "data/dal_hub.h"
#include "data/dal_hub_commands.h"
#include "data/dal_manager.h"
#include "data/dal_test_game.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

using namespace DALHubCommands;

constexpr uint32_t kTier1 = 0x446F3129, kTier2 = 0xC48E4F03, kTier11 = 0xF76227D9;

// Event ids by event hash: laps = hash & 0xF, heats = hash >> 4 & 0xF, type 30 for hash 0x300.
bool MapEventInt(int id, int& value, int a, int, int) {
    // Hash 0x35 answers 5 laps and 3 heats, and hash 0x300 answers 0 for both. An id not listed
    // returns false and leaves value alone.
    switch (id) {
    case 3006: value = a & 0xF; return true;
    case 3007: value = a >> 4 & 0xF; return true;
    case 3013: value = a == 0x300 ? 30 : 11; return true;
    // The event tests rely on this plus one: hash 0x35 has to come back as name 0x36.
    case 3047: value = a + 1; return true;
    case 3058: value = 0x58; return true;
    default: return false;
    }
}
const DALManager::Interface kMapEvents{&MapEventInt, nullptr};
// Location 13 stands for a hub whose object is missing. Every other location gets the same
// non-null address.
const void* FoundObject(const char*, uint32_t location) { return location == 13 ? nullptr : &kMapEvents; }

// Each test adds its hubs, hands them to tiers by index with Place, builds the map with Run and
// then reads mTiers. The manager and the hub hook are globals, so SetUp installs them and TearDown
// takes them back.
class MapHubs : public ::testing::Test {
public:
    void SetUp() override {
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        gTheDALManager.RegisterInterface(3, &kMapEvents);
        gFEMapHubCalls.mFindHubObject = &FoundObject;
        // These entries are the tiers the fake game has. A career map therefore holds three tiers,
        // even when a test places no hubs in one of them.
        for (uint32_t key : {kTier1, kTier2, kTier11}) g().mTierInfo[key] = {};
    }
    void TearDown() override {
        // mTiers holds raw pointers, so the tiers of the last Run have to be released here.
        KillFEMapTiers(mTiers);
        gTheDALManager.RegisterInterface(3, nullptr);
        gFEMapHubCalls.mFindHubObject = nullptr;
    }
    FakeGame& g() { return mScope.mGame; }
    // The returned reference points into the fake's vector, so finish with it before the next
    // call. The order of the calls gives the indices that Place, mCurrent and mCustomHubs use,
    // starting at 0.
    FakeHub& Hub(uint32_t key, uint32_t tier, int location) {
        FakeHub& h = g().AddHub(key);
        h.mLocation = location;
        h.mTierKey = tier;
        return h;
    }
    // Tier hubs are set once every hub is added (the fake's vector moves).
    void Place(uint32_t tier, std::vector<int> hubs) { g().mTierHubs[tier] = std::move(hubs); }
    const FEMapTier* Tier(uint32_t key) const {
        for (const FEMapTier* t : mTiers)
            if (t->mTierKey == key) return t;
        return nullptr;
    }
    // A tier that was not built and a tier without hubs both give an empty list. The garage
    // appears in the list as key 0.
    std::vector<uint32_t> Keys(uint32_t tier) const {
        std::vector<uint32_t> keys;
        if (const FEMapTier* t = Tier(tier))
            for (const FEMapHub* h : t->mHubs) keys.push_back(h->mData.mKey);
        return keys;
    }
    // Builds the map anew each time. Pointers taken from Tier or mSelected before a Run belong to
    // the old tiers and must not be used after it.
    void Run(bool careerMap, bool showAll = false, const char* package = "FEHubMap.fng") {
        KillFEMapTiers(mTiers);
        GetMapHubs c(package, &mTiers, careerMap, showAll);
        c.Execute();
        mSelected = c.mHubToSelect;
    }
    ScopedGame mScope;
    std::vector<FEMapTier*> mTiers;
    FEMapHub* mSelected = nullptr;
};

TEST_F(MapHubs, TheKingIntroductionHubGivesWayToItsReplacementOnceBeaten) {
    Hub(kKingIntroHub, kTier11, 1).mAttribs[DALHub::kAttribKingHub] = 1;
    Hub(kKingReplacementHub, kTier11, 2).mAttribs[DALHub::kAttribKingHub] = 1;
    Hub(0x7777, kTier1, 3).mUnlocked = true;
    Place(kTier11, {0, 1});
    Place(kTier1, {2});
    Run(true);
    ASSERT_EQ(mTiers.size(), 3u) << "only the tiers the game has";
    EXPECT_EQ(Keys(kTier11), std::vector<uint32_t>{kKingIntroHub});
    EXPECT_EQ(Tier(kTier11)->mFeaturedHubKey, kKingIntroHub);
    EXPECT_EQ(Tier(kTier11)->mNumber, 11);
    EXPECT_TRUE(Tier(kTier2)->mFeatured && !Tier(kTier2)->mRecord);
    // Tier 1 ends with the garage.
    const FEMapTier* first = Tier(kTier1);
    ASSERT_EQ(first->mHubs.size(), 2u);
    const FEMapHub* garage = first->mHubs[1];
    EXPECT_STREQ(garage->mData.mId, "Garage");
    EXPECT_EQ(garage->mData.mLocation, 99u);
    EXPECT_EQ(garage->mData.mInfo, 0u);
    EXPECT_EQ(garage->mData.mNameHash, kGarageLabel);
    EXPECT_EQ(garage->mState, 0x1021u);
    EXPECT_EQ(first->mHubs[0]->mState, 0x001u | 0x080u | 0xE00u) << "an unlocked career hub";

    g().mHubs[0].mCareerWon = true;
    // Being the current hub does not keep the beaten introduction hub on the map: the next run
    // lists only its replacement.
    g().mCurrent = 0;
    Run(true);
    EXPECT_EQ(Keys(kTier11), std::vector<uint32_t>{kKingReplacementHub});
    EXPECT_EQ(Tier(kTier11)->mFeaturedHubKey, kKingReplacementHub);
    Run(true, true);
    EXPECT_EQ(Keys(kTier11), (std::vector<uint32_t>{kKingIntroHub, kKingReplacementHub})) << "show all";
    EXPECT_EQ(Tier(kTier11)->mHubs[0]->mState & 0x120u, 0x120u) << "a beaten king hub: once only, preview";
}

TEST_F(MapHubs, TheRaceDayMapHasFiveCustomSlotsAtSixteenToTwenty) {
    for (int i = 0; i < 5; ++i) {
        // All five hubs get location 0, so the locations 16 to 20 checked below can only come from
        // the slot order.
        FakeHub& h = Hub(0xC00 + uint32_t(i), 0, 0);
        h.mCustom = true;
    }
    // Taken after the loop, when no more hubs are added, so the reference stays valid for the rest
    // of the test.
    FakeHub& used = g().mHubs[2];
    used.mRecordInUse = true;
    used.mPlayMode = 1;
    used.mRecordChallenge = true;
    // The fake would answer 2 laps for hash 0x12, so the 4 expected below must come from the
    // record. The second event has 2 laps and 3 heats, and its heats are what is shown.
    used.mRecordEvents = {{0x12, 4, 1}, {0x34, 2, 3}};
    g().mCustomHubs = {0, 1, 2, 3, 4};
    Run(false);
    const FEMapTier* custom = Tier(kCustomTier);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->mNumber, 1);
    EXPECT_EQ(custom->mFeaturedHubKey, 0xC00u);
    ASSERT_EQ(custom->mHubs.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(custom->mHubs[i]->mData.mLocation, uint32_t(16 + i));
    const FEMapHub* empty = custom->mHubs[0];
    EXPECT_EQ(empty->mState & 0x061u, 0x061u) << "unlocked, custom, preview only";
    EXPECT_EQ(empty->mEventCount, 0);
    const FEMapHub* day = custom->mHubs[2];
    // The mask also takes in 0x020, 0x200 and 0x800, so the check fails if the slot is still
    // preview only or carries another bit of the 0xE00 group.
    EXPECT_EQ(day->mState & (0x020u | 0xE00u | 0x008u), 0x400u | 0x008u) << "play mode 1, a challenge, enterable";
    ASSERT_EQ(day->mEventCount, 2);
    EXPECT_EQ(day->mEvents[0]->mData.mCount, 4) << "the record's laps";
    EXPECT_EQ(day->mEvents[1]->mData.mCount, 3) << "the record's heats";
    EXPECT_EQ(day->mEvents[1]->mData.mFlags & EventDisplayData::kFlagHeats, EventDisplayData::kFlagHeats);

    // The command changes the hub in place, so day shows the result without another Run: no
    // events, the 0xE00 bits gone and the preview bit back.
    DeleteCustomMapHub(custom->mHubs[2]).Execute();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g().mHubs[size_t(i)].mCleared, i == 2 ? 1 : 0) << "slot 2's race day is deleted";
    EXPECT_EQ(day->mEventCount, 0);
    EXPECT_EQ(day->mState & 0xE20u, 0x020u);
}

TEST_F(MapHubs, EventsShowHeatsOrLapsAndTheSpecialTypeFlag) {
    FakeHub& h = Hub(0x900, kTier1, 5);
    h.mEventModes = {0, 0, 0, 0};
    // Traced through MapEventInt, 0x35 has 3 heats and shows them with the heats flag. 0x12 has a
    // single heat, so its 2 laps are shown without a flag. 0x300 has type 30 and gets the special
    // flag with count 0.
    h.mEventHashes = {0x35, 0x12, 0x300, 0};
    Place(kTier1, {0});
    Run(true);
    const FEMapHub* hub = Tier(kTier1)->mHubs[0];
    ASSERT_EQ(hub->mEventCount, 4);
    struct Want {
        int mCount;
        uint8_t mFlags;
        uint32_t mName;
    } want[4] = {{3, EventDisplayData::kFlagHeats, 0x36}, {2, 0, 0x13}, {0, EventDisplayData::kFlagSpecialType, 0x301},
                 {0, 0, 0xFFFFFFFFu}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hub->mEvents[i]->mData.mCount, want[i].mCount) << i;
        EXPECT_EQ(hub->mEvents[i]->mData.mFlags, want[i].mFlags) << i;
        EXPECT_EQ(hub->mEvents[i]->mData.mNameHash, want[i].mName) << i;
        // The keys run from 0xA00 to 0xA03, and the event without a race has one too.
        EXPECT_EQ(hub->mEvents[i]->mKey, 0x900u + 0x100u + uint32_t(i));
    }
    EXPECT_EQ(hub->mEvents[3]->mData.mEventHash, 0xFFFFFFFFu) << "no race: the initial values";
}

TEST_F(MapHubs, SpecialEditionHubsAreNeverListedWithoutTheEdition) {
    Hub(0xA1, kTier1, 1);
    Hub(0xA2, kTier1, 2).mAttribs[kAttribNotRequired] = 1;
    Place(kTier1, {0, 1});
    // Show all is on, so only the edition can be what keeps 0xA2 off the list. The 0 at the end is
    // the garage.
    Run(true, true);
    EXPECT_EQ(Keys(kTier1), (std::vector<uint32_t>{0xA1, 0}));
    g().mSpecialEdition = true;
    Run(true, true);
    EXPECT_EQ(Keys(kTier1), (std::vector<uint32_t>{0xA1, 0xA2, 0}));
}

TEST_F(MapHubs, TheCurrentHubIsSelectedWhenItHasAnObjectAndMaySelect) {
    Hub(0xB1, kTier1, 12).mUnlocked = true;
    Hub(0xB2, kTier1, 13).mUnlocked = true; // its object is missing
    Hub(0xB3, kTier1, 14);                  // locked
    Place(kTier1, {0, 1, 2});
    for (int current : {0, 1, 2}) {
        g().mCurrent = current;
        Run(true);
        // Nothing else is chosen in place of a current hub that fails: the selection stays null
        // although hub 0 would qualify.
        EXPECT_EQ(mSelected != nullptr, current == 0) << current;
    }
}

TEST_F(MapHubs, AFeaturedShowdownIsShownAsPreviewOnceAndNotPastALockedTier) {
    // Tier 2 (featured): its showdown, untouched, is a preview.
    FakeHub& showdown = Hub(0xEAF49F10, kTier2, 4);
    showdown.mShowdown = true;
    showdown.mAttribs[DALHub::kAttribHubStyle] = 6;
    g().mTierUnlocked[kTier2] = true;
    Place(kTier2, {0});
    Run(true);
    // The whole state is compared, which also proves that the unlocked bit 0x001 is not set on
    // this preview.
    EXPECT_EQ(Tier(kTier2)->mHubs[0]->mState, 0x020u | 0x010u | 0x200u);
    // Behind a locked tier it is not.
    g().mTierUnlocked[kTier2] = false;
    // Adding this hub may move the fake's vector, so showdown must not be used from here on. The
    // new hub is placed first, which puts the showdown at index 1.
    Hub(0x1234, kTier2, 1).mAttribs[DALHub::kAttribHubStyle] = 6;
    Place(kTier2, {1, 0});
    Run(true);
    EXPECT_EQ(Tier(kTier2)->mHubs[1]->mState & 0x020u, 0u);
}

TEST_F(MapHubs, NewlyUnlockedHubsStayWithTheKeepFlagAndGoWithout) {
    Hub(0xD1, kTier1, 1).mUnlocked = true;
    Hub(0xD2, kTier2, 2).mUnlocked = true;
    Hub(0xD3, kTier1, 13).mUnlocked = true; // no object
    Place(kTier1, {0, 2});
    Place(kTier2, {1});
    g().mTierInfo[kTier1] = {1, 0, 0, 0, 0, 0, 1, 1, 1};
    g().mCurrent = 0;
    // A run with a package would take over the counts, and GetNewlyUnlockedHubs could then no
    // longer see them rise.
    Run(true, false, nullptr); // no package: the previous counts stay
    g().mNewlyUnlocked = {0xD1, 0xD2, 0xD3};
    g().mNewlyDominatedTier = kTier1;
    {
        // The keeping command has to come first, because the one without the flag empties the list
        // and clears the dominated tier.
        GetNewlyUnlockedHubs keep(&mTiers, true);
        keep.Execute();
        // Three keys give two entries, 0xD1 and 0xD3. The hub 0xD2 lies in the featured tier and
        // is reported through mFeaturedHub instead.
        ASSERT_EQ(keep.mUnlocked.size(), 2u) << "with the keep flag a hub without object counts";
        EXPECT_EQ(keep.mFeaturedHub->mData.mKey, 0xD2u);
        EXPECT_EQ(keep.mCountsRoseHub->mData.mKey, 0xD1u);
        EXPECT_EQ(keep.mCountsRoseTier, Tier(kTier1));
        EXPECT_EQ(keep.mTierDominated, Tier(kTier1));
        EXPECT_EQ(g().mNewlyUnlocked.size(), 3u);
    }
    GetNewlyUnlockedHubs first(&mTiers, false);
    first.Execute();
    // Without the flag 0xD3 drops out, as location 13 has no object, and only 0xD1 is left.
    ASSERT_EQ(first.mUnlocked.size(), 1u);
    EXPECT_EQ(first.mUnlocked[0]->mData.mKey, 0xD1u);
    EXPECT_TRUE(g().mNewlyUnlocked.empty());
    EXPECT_EQ(g().mNewlyDominatedTier, 0u);
    GetNewlyUnlockedHubs second(&mTiers, false);
    second.Execute();
    EXPECT_TRUE(second.mUnlocked.empty());
    EXPECT_EQ(second.mFeaturedHub, nullptr);
    // With a package the map takes the counts: they no longer rose.
    Run(true);
    EXPECT_EQ(g().mTierInfo[kTier1].mPrevWon, 1);
}

TEST_F(MapHubs, PreviewTextsNameTheHubOrItsSlot) {
    Hub(0xE1, kTier1, 1).mOrg = 2;
    Hub(0xE2, 0, 16).mCustom = true;
    // The fake keeps a hub's title under its key xor 0x1234, so 0xE1 is looked up as 0x12D5. Hub
    // 0xE2 gets no such string and has to fall back to the text for an empty slot.
    g().mStrings = {{0xE1 ^ 0x1234u, "Docks"}, {0xD6850041, "Org Two"}, {0x8FF8A8A7, "Empty slot"},
                    {0x136E857F, "Unknown"}};
    GetHubPreviewDisplay a(0xE1);
    a.Execute();
    EXPECT_STREQ(a.mTitle, "Docks");
    EXPECT_STREQ(a.mSubtitle, "Org Two");
    GetHubPreviewDisplay b(0xE2);
    b.Execute();
    EXPECT_STREQ(b.mTitle, "Empty slot");
    EXPECT_STREQ(b.mSubtitle, "");
    // No hub has this key, and the title must then be an empty string.
    GetHubPreviewDisplay none(0xE9);
    none.Execute();
    EXPECT_STREQ(none.mTitle, "");
    // No string is set for organisation 9, so the name falls back to the unknown text.
    g().mHubs[0].mOrg = 9;
    GetHubOrgName org(0xE1);
    org.Execute();
    EXPECT_STREQ(org.mText, "Unknown");
}

} // namespace
