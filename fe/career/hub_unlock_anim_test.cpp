// The unlock celebration's order and timing against a map that records what
// is done to it: the completed hub first, then the ordinary unlocks, the
// showdown hub, the king-tier hubs, each pan cut short once the view rests.
#include "fe/career/hub_unlock_anim.h"

#include "foundation/memory/heap_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Look = FEHubAnimTarget::HubLook;

// A map whose view takes a set time to come to rest after each selection.
class RecordingMap : public FEHubAnimTarget {
public:
    float AnimNow() const override { return mNow; }
    void AnimSelect(FEMapHub* hub) override {
        mSelected = hub;
        mSettlesAt = mNow + mPanSeconds;
        mLog.push_back("select " + Name(hub) + At());
    }
    FEMapHub* AnimSelected() const override { return mSelected; }
    void AnimSetZoomMode(int mode) override { mZoomMode = mode; }
    bool AnimViewSettled() const override { return mNow >= mSettlesAt; }
    void AnimHubLook(FEMapHub& hub, Look look) override {
        static const char* const kNames[] = {"reset", "win", "dominate", "unlock"};
        mLog.push_back(std::string(kNames[int(look)]) + " " + Name(&hub) + (look == Look::kReset ? "" : At()));
    }
    void AnimHideNavigation() override { mLog.push_back("hide navigation"); }
    void AnimRestoreHubs() override { mLog.push_back("restore hubs"); }
    void AnimHandOver() override {
        mSelected = nullptr;
        mZoomMode = 0;
        mLog.push_back("hand over" + At());
    }
    static std::string Name(const FEMapHub* hub) { return hub ? hub->mData.mId : "none"; }
    // Frames of 1/64 s since the start: times stay exact in floating point.
    std::string At() const { return " @" + std::to_string(int((mNow - 100.0f) * 64.0f + 0.5f)); }

    float mNow = 100.0f;
    float mPanSeconds = 10.0f; // never settles unless a test says so
    float mSettlesAt = 0.0f;
    FEMapHub* mSelected = nullptr;
    int mZoomMode = 0;
    std::vector<std::string> mLog;
};

class UnlockAnimTest : public HeapFixture {
protected:
    void TearDown() override {
        for (FEMapHub* hub : mHubs) FEMapHub::Kill(hub);
        HeapFixture::TearDown();
    }
    FEMapHub* Hub(const char* id, u32 flags = FEMapHub::kUnlocked) {
        FEMapHub* hub = FEMapHub::Create("Map.fng", flags, FEMapHubData(id, u32(mHubs.size() + 1), 0x100u + u32(mHubs.size()), 0));
        mHubs.push_back(hub);
        return hub;
    }
    // Runs frames of 1/64 s until the sequence is done (or a minute has gone).
    void RunToEnd(FEHubAnimController& anim) {
        for (int frame = 0; frame < 64 * 60 && !anim.IsDone(); ++frame) {
            mMap.mNow = 100.0f + float(frame) / 64.0f;
            anim.Update();
        }
    }
    std::vector<FEMapHub*> mHubs;
    RecordingMap mMap;
};

TEST_F(UnlockAnimTest, AWonDayThatUnlocksNothingPansToItPlaysItsWinThenHandsOver) {
    FEHubUnlocks unlocks;
    unlocks.mCompleted = Hub("won", FEMapHub::kUnlocked | FEMapHub::kWon);
    FEHubAnimController anim(&mMap, unlocks);
    ASSERT_TRUE(anim.HubsToAnimate());
    anim.Start();
    RunToEnd(anim);
    // The pan is cut at 0.45 s (frame 29); the win runs 1.25 s (80 frames).
    EXPECT_EQ(mMap.mLog, (std::vector<std::string>{"hide navigation", "restore hubs", "reset won", "select won @0",
                                                    "win won @29", "hand over @109"}));
    EXPECT_EQ(mMap.mZoomMode, 0);
    EXPECT_EQ(anim.GetState(), FEHubAnimController::kDone);
}

TEST_F(UnlockAnimTest, ADominatedHubPlaysItsDominationAndASettledViewEndsThePanAtOnce) {
    FEHubUnlocks unlocks;
    unlocks.mCompleted = Hub("beaten", FEMapHub::kUnlocked | FEMapHub::kWon | FEMapHub::kDominated);
    mMap.mPanSeconds = 0.1f; // at rest from frame 7
    FEHubAnimController anim(&mMap, unlocks);
    anim.Start();
    anim.Update();
    EXPECT_EQ(mMap.mZoomMode, FEHubAnimController::kZoomModeAnimating) << "while the sequence pans";
    RunToEnd(anim);
    EXPECT_EQ(mMap.mLog, (std::vector<std::string>{"hide navigation", "restore hubs", "reset beaten",
                                                    "select beaten @0", "dominate beaten @7", "hand over @87"}));
}

TEST_F(UnlockAnimTest, NewHubsAreRevealedInListOrderThenTheShowdownThenTheKingTier) {
    FEHubUnlocks unlocks;
    unlocks.mUnlocked = {Hub("a"), Hub("b"), Hub("c")};
    unlocks.mShowdown = Hub("showdown", FEMapHub::kUnlocked | FEMapHub::kShowdown);
    unlocks.mKingTier = {Hub("king")};
    FEHubAnimController anim(&mMap, unlocks);
    anim.Start();
    RunToEnd(anim);
    // Each ordinary hub: pan at most 0.45 s (29 frames), unlock 1.25 s (80);
    // the pause before the showdown at most 1 s (64); the showdown's reveal
    // waits for its pan (29); the king tier's pans are cut at 0.55 s (36).
    EXPECT_EQ(mMap.mLog,
              (std::vector<std::string>{"hide navigation", "restore hubs", "reset a", "reset b", "reset c", "reset king",
                                        "reset showdown", "select a @0", "unlock a @29", "select b @109",
                                        "unlock b @138", "select c @218", "unlock c @247", "select showdown @391",
                                        "unlock showdown @392", "select king @421", "unlock king @457",
                                        "hand over @537"}));
}

TEST_F(UnlockAnimTest, WithTheViewAtRestThePauseBeforeTheShowdownEndsAtOnceWithOrWithoutOne) {
    for (bool showdown : {false, true}) {
        mMap.mLog.clear();
        mMap.mPanSeconds = 0.0f; // the view never moves
        FEHubUnlocks unlocks;
        unlocks.mUnlocked = {Hub("a")};
        if (showdown) unlocks.mShowdown = Hub("showdown", FEMapHub::kUnlocked | FEMapHub::kShowdown);
        FEHubAnimController anim(&mMap, unlocks);
        anim.Start();
        RunToEnd(anim);
        const std::vector<std::string> expected =
            showdown ? std::vector<std::string>{"hide navigation", "restore hubs", "reset a", "reset showdown",
                                                "select a @0", "unlock a @1", "select showdown @82",
                                                "unlock showdown @83", "hand over @84"}
                     : std::vector<std::string>{"hide navigation", "restore hubs", "reset a", "select a @0",
                                                "unlock a @1", "hand over @83"};
        EXPECT_EQ(mMap.mLog, expected) << (showdown ? "with" : "without") << " a showdown hub";
    }
}

TEST_F(UnlockAnimTest, NothingNewMeansNothingToAnimateAndTheMapIsLeftAlone) {
    FEHubUnlocks unlocks;
    // A showdown hub alone is not a reason to celebrate.
    unlocks.mShowdown = Hub("showdown", FEMapHub::kUnlocked | FEMapHub::kShowdown);
    FEHubAnimController anim(&mMap, unlocks);
    EXPECT_FALSE(anim.HubsToAnimate());
    EXPECT_TRUE(mMap.mLog.empty());
    // The race-day map has no tiers to look through.
    FEHubAnimController* none = FEHubAnimController::Create(&mMap, nullptr);
    EXPECT_FALSE(none->HubsToAnimate());
    delete none;
    EXPECT_TRUE(mMap.mLog.empty());
}

} // namespace

// ---- The career map flow around the celebration ------------------------------------------

#include "data/dal_test_game.h"
#include "fe/career/career_map_test_support.h"
#include "fe/career/map_hub_objects.h"
#include "save/fe_stats.h"

namespace {

using namespace CareerMapTest;
constexpr u32 kUnlockAnimTier1 = 0x446F3129;

class CareerUnlockFlowTest : public CareerMapFlowTest {
protected:
    void SetUp() override {
        CareerMapFlowTest::SetUp();
        gFEMapHubCalls.mFindHubObject = &FEMapHubs::FindHubObject;
        FakeGame& g = mGame.mGame;
        for (int i = 0; i < 2; ++i) {
            FakeHub& h = g.AddHub(0xD1u + u32(i));
            h.mLocation = i + 1; // the package's spots 01 and 02
            h.mTierKey = kUnlockAnimTier1;
        }
        g.mTierHubs[kUnlockAnimTier1] = {0, 1};
        g.mTierInfo[kUnlockAnimTier1] = {};
        mStats = FE::Stats::FEStats::sInstance ? FE::Stats::FEStats::sInstance : &mOwnStats;
        mStatsBefore = FE::Stats::FEStats::sInstance;
        FE::Stats::FEStats::sInstance = mStats;
        mStats->SetStat(Flow::kStatUnlockSaved, 0.0f);
    }
    void TearDown() override {
        mStats->SetStat(Flow::kStatUnlockSaved, 0.0f);
        FE::Stats::FEStats::sInstance = mStatsBefore;
        gFEMapHubCalls = FEMapHubCalls{};
        CareerMapFlowTest::TearDown();
    }
    // The first hub just won (its tier's count rose), the second newly unlocked.
    void WinTheFirstHub() {
        FakeGame& g = mGame.mGame;
        g.mHubs[0].mUnlocked = g.mHubs[0].mCareerWon = true;
        g.mHubs[1].mUnlocked = true;
        g.mCurrent = 0;
        DALGameSource::TierInfo& t = g.mTierInfo[kUnlockAnimTier1];
        t.mPrevWon = t.mWon;
        ++t.mWon;
        g.mNewlyUnlocked = {0xD2};
    }
    // Frames until the flow leaves the celebration's state (at most ten seconds).
    void PumpWhileCelebrating() {
        for (int i = 0; i < 600 && State() == Flow::kStateUnlockAnim; ++i) Pump(1);
    }
    ScopedGame mGame;
    FE::Stats::FEStats mOwnStats;
    FE::Stats::FEStats* mStats = nullptr;
    FE::Stats::FEStats* mStatsBefore = nullptr;
};

TEST_F(CareerUnlockFlowTest, TheFirstCelebrationIsSavedOnceAndItsNoticeShownOnceAndASecondReturnPlaysNothing) {
    ASSERT_TRUE(gTheDALManager.ServeInt(Flow::kDalCareerMapSeen, 0));
    WinTheFirstHub();
    Start(0);
    ASSERT_EQ(State(), Flow::kStateUnlockAnim) << "something new: the map, celebrating";
    EXPECT_STREQ(mFlow->GetPackageName(), "FEHubMap.fng");
    FEMapScreen* screen = FEMapScreen::sInstance;
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->GetAnimation(), nullptr);
    EXPECT_EQ(screen->SelectedHub()->mData.mKey, 0xD1u) << "the won hub first";
    PumpWhileCelebrating();
    EXPECT_TRUE(screen->GetAnimation()->IsDone());
    EXPECT_EQ(sMemcardEntries, std::vector<int>{2}) << "one autosave";
    EXPECT_EQ(mStats->GetStat(Flow::kStatUnlockSaved), 1.0f);
    EXPECT_EQ(State(), Flow::kStateCareerFirstVisit);
    int seen = 0;
    gTheDALManager.GetInt(Flow::kDalCareerMapSeen, seen);
    EXPECT_EQ(seen, 1);
    mFlow->HandlePadAccept();
    Pump();
    EXPECT_EQ(State(), Flow::kStateMap);
    ASSERT_NE(screen->SelectedHub(), nullptr) << "handed over with a hub selected";

    // The map again: the news was cleared, so nothing plays.
    mFlow->HandlePadBack();
    Pump();
    mFlow->HandleOptionSelected(Flow::kNodeMap, FEStateManager::kGenericButton);
    Pump();
    EXPECT_EQ(State(), Flow::kStateMap);
    ASSERT_NE(FEMapScreen::sInstance, nullptr);
    EXPECT_FALSE(FEMapScreen::sInstance->HubsToAnimate());

    // Another win later in the career celebrates, but neither saves nor shows the notice again.
    mGame.mGame.mNewlyUnlocked = {0xD2};
    mFlow->HandlePadBack();
    Pump();
    mFlow->HandlePadBack();
    Pump();
    Start(0);
    ASSERT_EQ(State(), Flow::kStateUnlockAnim);
    PumpWhileCelebrating();
    EXPECT_EQ(State(), Flow::kStateMap);
    EXPECT_EQ(sMemcardEntries, std::vector<int>{2});
}

} // namespace
