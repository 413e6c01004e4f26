// The cinematic and staging captions: the launch's rating, the drag matchup's
// pairing, the outro each finish gives, and which set-ups fill nothing.
#include "fe/ingame/nis_flasher.h"

#include "data/dal_hud_test_source.h"
#include "data/dal_manager.h"
#include "fe/engine/fe_engine.h"
#include "fe/ingame/hud/hud_calls.h"
#include "sim/iface/player_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Flasher = FENISFlasher;

// Each bound is tried exactly and then 0.001 above it, which pins the comparisons as inclusive:
// 0.66 stays on rating 1 and 0.661 moves to rating 2.
TEST(NISFlasher, TheLaunchRatingStepsJustPastEachBound) {
    const struct {
        float mBoost;
        int mRating;
    } cases[] = {{0.0f, 0}, {0.33f, 0}, {0.331f, 1}, {0.66f, 1}, {0.661f, 2}, {0.95f, 2}, {0.951f, 3}, {2.0f, 3}};
    for (const auto& c : cases) EXPECT_EQ(Flasher::LaunchRating(c.mBoost), Flasher::kRatings[c.mRating]) << c.mBoost;
}

// Grids 0 to 3 show that the pairing works from either side. The last row changes only the hub
// value: grid 2 with hub 2 moves the player to the second slot, while the rival stays 3.
TEST(NISFlasher, DragRacersMeetInPairsOfTheGridAndTheOddOneTakesTheSecondSlot) {
    const struct {
        int mGrid, mHub, mRival;
        bool mSecond;
    } cases[] = {{0, 0, 1, false}, {1, 0, 0, true}, {2, 0, 3, false}, {3, 0, 2, true}, {2, 2, 3, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(Flasher::MatchupGrid(c.mGrid), c.mRival) << c.mGrid;
        EXPECT_EQ(Flasher::PlayerTakesSecondSlot(c.mGrid, c.mHub), c.mSecond) << c.mGrid << " hub " << c.mHub;
    }
}

// Covers the overlap of the masks as well as the variants. Reason 42 contains every bit of 10, yet
// variant 6 must give a crash for 42 and nothing for 10, so swapping those tests in OutroFor fails
// here.
TEST(NISFlasher, TheOutroFollowsTheVariantTheFinishReasonAndTheRanking) {
    const struct {
        int mVariant;
        uint32_t mReason;
        int mRanking;
        Flasher::eShown mShown;
    } cases[] = {
        {3, 42, 1, Flasher::kShownCrash},        {3, 2, 1, Flasher::kShownWinner},
        {1, 2, 3, Flasher::kShownRanking},        {5, 0x2B, 2, Flasher::kShownCrash}, // every bit of 42, and more
        {6, 1034, 1, Flasher::kShownDragMessage}, {7, 74, 2, Flasher::kShownDragMessage},
        {6, 42, 1, Flasher::kShownCrash},         {6, 10, 1, Flasher::kShownNothing},
        {7, 2, 1, Flasher::kShownDragResult},     {8, 42, 1, Flasher::kShownCrash},
        {10, 2, 1, Flasher::kShownDriftScore},    {9, 2, 1, Flasher::kShownNothing},
        {4, 8, 1, Flasher::kShownWinner},         {0, 2, 1, Flasher::kShownNothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Flasher::OutroFor(c.mVariant, c.mReason, c.mRanking), c.mShown) << c.mVariant << " " << c.mReason;
}

// Any setting other than 1 means feet, so 100 metres becomes 100 * 3.2808 = 328.08; setting 1
// returns the metres untouched.
TEST(NISFlasher, DragDistancesReadInFeetUnlessTheMetricOptionIsSet) {
    EXPECT_NEAR(Flasher::DragDistance(100.0f, 0), 328.08f, 0.01f);
    EXPECT_FLOAT_EQ(Flasher::DragDistance(100.0f, 1), 100.0f);
}

// The screen over a race of the data fakes: the player racer 0, its rival 1.
class NISFlasherScreen : public ::testing::Test {
protected:
    // The player is racer 0 with opponent id 10 on grid 3, and the rival is racer 1 with id 11 on
    // grid 2. Those two grid numbers form a pair, which the drag intro test relies on.
    void SetUp() override {
        for (const char* n : {"Player", "Rival"}) mRace.Add(n);
        mRace.mRaceType = 6; // grip
        mRace.mOpponentOf = {{0, 10}, {1, 11}};
        mRace.mGrid = {{10, 3}, {11, 2}};
        mSpy.mRacerOf[&mPlayer] = 0;
        DALRace::SetSource(&mRace);
        DALHud::SetSource(&mSpy);
        // Clears values served by earlier tests, so practice, split screen and units start from
        // their fallbacks.
        gTheDALManager.UnserveAll();
    }
    // The flashers' state, the hooks and the data sources are global. The sources point at members
    // of this fixture, so they must be detached before it is destroyed.
    void TearDown() override {
        Flasher::mCurrentState = 0;
        gHudCalls = HudCalls{};
        gNISFlasherCalls = NISFlasherCalls{};
        gTheDALManager.UnserveAll();
        DALHud::SetSource(nullptr);
        DALRace::SetSource(nullptr);
    }
    // The state is set before the screen is built because the constructor already runs Init. The
    // screen lives only inside this call, so the caption is copied into a string that outlives it.
    Flasher::eShown Show(int state) {
        Flasher::mCurrentState = state;
        ScreenConstructorData data;
        data.mPackageName = Flasher::kPackageName;
        Flasher screen(&data);
        EXPECT_EQ(Flasher::sInstance, &screen);
        mCaption = screen.GetCaption();
        return screen.GetShown();
    }
    PlayerTest::LocalPlayer mPlayer{nullptr};
    ::HudFakes::HudSpy mSpy;
    ::HudFakes::HudRace mRace;
    std::string mCaption;
};

// Finish reason 42 makes the outro state end in the crash caption. The second loop repeats all
// five states with the development-race hook on, where Init returns before any set-up runs.
TEST_F(NISFlasherScreen, EachStateFillsItsFlasherAndTheDevelopmentRaceNone) {
    mRace.mRacers[0].mFinishReason = 42;
    const struct {
        int mState;
        Flasher::eShown mShown;
    } cases[] = {{Flasher::kPreStaging, Flasher::kShownPreStaging}, {Flasher::kPostStaging, Flasher::kShownPostStaging},
                 {Flasher::kIntro, Flasher::kShownIntro}, {Flasher::kOutro, Flasher::kShownCrash},
                 {Flasher::kCrash, Flasher::kShownCrash}};
    for (const auto& c : cases) EXPECT_EQ(Show(c.mState), c.mShown) << c.mState;
    EXPECT_EQ(Flasher::sInstance, nullptr) << "the screen is gone";
    gHudCalls.mSkipFE = [] { return true; };
    for (const auto& c : cases) EXPECT_EQ(Show(c.mState), Flasher::kShownNothing) << c.mState;
}

// First proves that the intro does appear, then applies one blocking condition at a time and
// clears it again, so each failure points at a single condition.
TEST_F(NISFlasherScreen, NoIntroInPracticeSplitScreenWithAKingOrInADDayRace) {
    ASSERT_EQ(Show(Flasher::kIntro), Flasher::kShownIntro);
    EXPECT_EQ(mCaption, "Player");
    // 3050 is the practice value and 3035 the split-screen value that FlasherDal reads.
    for (int id : {3050, 3035}) {
        ASSERT_TRUE(gTheDALManager.ServeInt(id, 1));
        EXPECT_EQ(Show(Flasher::kIntro), Flasher::kShownNothing) << id;
        gTheDALManager.UnserveAll();
    }
    gNISFlasherCalls.mKingPresent = [] { return true; };
    EXPECT_EQ(Show(Flasher::kIntro), Flasher::kShownNothing);
    gNISFlasherCalls = NISFlasherCalls{};
    gNISFlasherCalls.mDDayRace = [] { return true; };
    EXPECT_EQ(Show(Flasher::kIntro), Flasher::kShownNothing);
    gNISFlasherCalls = NISFlasherCalls{};
    mRace.mParameters = false;
    EXPECT_EQ(Show(Flasher::kIntro), Flasher::kShownNothing) << "no race parameters";
}

// The player's grid 3 maps to grid 2, which racer 1 holds, so the matchup search finds the rival.
// An odd grid puts the player in slot 2.
TEST_F(NISFlasherScreen, TheDragIntroPairsGridThreeWithGridTwoAndShowsTheDistanceInTheChosenUnits) {
    mRace.mRaceType = 19; // drag by distance
    ASSERT_EQ(Show(Flasher::kIntro), Flasher::kShownMatchup);
    EXPECT_EQ(mCaption, "Player") << "grid 3 takes the second slot, printed last";
    mRace.mRacers[0].mFinishReason = 2;
    mRace.mRacers[0].mWheelieDistance = 10.0f;
    ASSERT_EQ(Show(Flasher::kOutro), Flasher::kShownDragResult);
    // 10 metres times 3.2808 is 32.808, printed with one decimal.
    EXPECT_EQ(mCaption, "32.8 ft");
    ASSERT_TRUE(gTheDALManager.ServeInt(5052, 1));
    ASSERT_EQ(Show(Flasher::kOutro), Flasher::kShownDragResult);
    EXPECT_EQ(mCaption, "10.0 m");
}

} // namespace

namespace {
// Kept at namespace scope because the hook that counts is a lambda without captures.
int sFlasherPushes = 0;
} // namespace

// Each push of the flasher package asks the racing engine to hide the HUDs
// first, so the pushes are counted there.
TEST(NISFlasherRequest, RequestsBeforeThePackageLoadsPushItOnceAndTheLastStateStands) {
    // The engine and the flashers' statics survive from test to test, so both are put into a known
    // state before the first request and again at the end.
    cFEng::Get().ResetForTests();
    // The whole set of hooks is copied and put back at the end, so later tests do not run with the
    // two replaced here.
    const cFEngSystems saved = gFEngSystems;
    sFlasherPushes = 0;
    gFEngSystems.mInRaceState = [] { return true; };
    gFEngSystems.mHideEverySingleHud = [] { ++sFlasherPushes; };
    Flasher::sInstance = nullptr;
    Flasher::mPackageIsLoading = false;
    // The first call sets mPackageIsLoading and pushes. The second finds the flag set and only
    // replaces the state, which is why the count stays at 1 while the state becomes kCrash.
    Flasher::Request(Flasher::kIntro);
    Flasher::Request(Flasher::kCrash);
    EXPECT_EQ(sFlasherPushes, 1);
    EXPECT_TRUE(Flasher::mPackageIsLoading);
    EXPECT_EQ(Flasher::mCurrentState, Flasher::kCrash) << "the screen, once made, sets up the last request";
    Flasher::mPackageIsLoading = false;
    Flasher::mCurrentState = 0;
    gFEngSystems = saved;
    cFEng::Get().ResetForTests();
}

// A cinematic's end takes its flashers down with one pop: a push still
// queued is undone with it, a package that is up goes when it is the top
// screen, and nothing else is taken — no flashers up, or another screen on
// top of them (its own pop is its owner's).
TEST(NISFlasherRequest, TheCinematicsEndPopsTheFlashersOnceAndNoOtherScreen) {
    // The flags choose how far the flashers get before the dismissal: requested, serviced by the
    // engine, or covered by another screen. mLeft lists the screens expected afterwards, from the
    // bottom up.
    struct Case {
        const char* mWhat;
        bool mPushed, mServiced, mOtherOnTop;
        std::vector<std::string> mLeft;
    } cases[] = {
        {"push still queued", true, false, false, {"Below.fng"}},
        {"package up", true, true, false, {"Below.fng"}},
        {"no flashers", false, true, false, {"Below.fng"}},
        {"another screen on top", true, true, true, {"Below.fng", Flasher::kPackageName, "Above.fng"}},
    };
    for (const Case& c : cases) {
        cFEng::Get().ResetForTests();
        Flasher::sInstance = nullptr;
        Flasher::mPackageIsLoading = false;
        // A screen that does not belong to the flashers lies beneath in every case, so a pop too
        // many would show up as its absence.
        cFEng::Get().QueuePackagePush("Below.fng");
        cFEng::Get().Service(0.0);
        // Without a service call after this, the push is still queued when Dismiss runs. Dismiss
        // then relies on the loading flag, because the top screen is still "Below.fng".
        if (c.mPushed) Flasher::Request(Flasher::kIntro);
        if (c.mServiced) {
            cFEng::Get().Service(0.0);
            Flasher::mPackageIsLoading = false; // the screen's Init, which this test has no screen for
        }
        if (c.mOtherOnTop) {
            cFEng::Get().QueuePackagePush("Above.fng");
            cFEng::Get().Service(0.0);
        }
        Flasher::Dismiss();
        Flasher::Dismiss(); // the same frame again: the pop is queued once the flag is gone
        // Carries out the queued pushes and pops together, in the order they were queued, before
        // the remaining screens are listed.
        cFEng::Get().Service(0.0);
        std::vector<std::string> left;
        for (int i = 0; i < cFEng::Get().CountScreens(); ++i) left.push_back(cFEng::Get().GetScreen(i));
        EXPECT_EQ(left, c.mLeft) << c.mWhat;
        EXPECT_FALSE(Flasher::mPackageIsLoading) << c.mWhat << ": the next flasher event pushes again";
    }
    Flasher::mCurrentState = 0;
    cFEng::Get().ResetForTests();
}
