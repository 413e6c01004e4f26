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
