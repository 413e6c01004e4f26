// The hub screen's score bar on its own: the fill's steps, the win mark's
// rules, a bar past the dominate mark, a dominate mark of 0, the crowns.
#include "fe/career/hub_screen.h"

#include <gtest/gtest.h>

namespace {

// Notifications until the bar is done; the fills seen after each.
std::vector<int> HubBarFills(FEHubBarWidget& bar) {
    std::vector<int> fills;
    // The limit ends the loop for a bar that never finishes; the longest case below needs 21
    // notifications.
    for (int i = 0; i < 100 && !bar.IsDone(); ++i) {
        bar.Update();
        fills.push_back(bar.GetFill());
    }
    return fills;
}

// The last entry of each list is the notification that finds the target reached and ends the bar.
// It repeats the score when the fill stops there, as in 3 of 10, but steps on to 42 when the score
// lies beyond the dominate mark.
TEST(HubBar, FillsInStepsOfATwentiethOfTheDominateMark) {
    const struct {
        int mScore, mDominate;
        std::vector<int> mFills;
    } cases[] = {
        {100, 200, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}},
        {3, 10, {1, 2, 3, 3}},      // a twentieth below one point: steps of one
        {45, 40, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42}},
    };
    for (const auto& c : cases) {
        // Without a package there are no objects to draw on, yet the bar still counts and records
        // its fractions.
        FEHubBarWidget bar(nullptr);
        bar.Init(c.mScore, 0, c.mDominate, FEHubBarWidget::kNoCrown);
        EXPECT_EQ(HubBarFills(bar), c.mFills) << c.mScore << "/" << c.mDominate;
    }
}

// Steps of 5 reach 100 on the 20th notification; the 21st starts the crown and takes the fill to
// 105, which the fraction caps at 1.
TEST(HubBar, AScoreAboveTheDominateMarkFillsTheWholeBarAndShowsTheScore) {
    FEHubBarWidget bar(nullptr);
    bar.Init(150, 50, 100, FEHubBarWidget::kDominated);
    HubBarFills(bar);
    EXPECT_EQ(bar.GetFillFraction(), 1.0f);
    EXPECT_EQ(bar.GetScoreU(), 0.0f) << "U 0 is a full strip";
    EXPECT_EQ(bar.GetWinU(), FEHubBarWidget::kEmptyU * 0.5f) << "the win fill stops at the win mark";
    EXPECT_EQ(bar.GetEndValue(), 150);
    EXPECT_EQ(bar.GetCrownsStarted(), 1);
}

// The cases sit on both sides of each limit: 0 and 1 at the bottom, 99 and 100 at the top.
TEST(HubBar, AWinMarkOfNothingOrNotBelowTheDominateMarkIsHidden) {
    const struct {
        int mWin, mDominate;
        bool mShown;
    } cases[] = {{0, 100, false}, {-5, 100, false}, {100, 100, false}, {120, 100, false}, {1, 100, true}, {99, 100, true}};
    for (const auto& c : cases) {
        FEHubBarWidget bar(nullptr);
        bar.Init(10, c.mWin, c.mDominate, FEHubBarWidget::kNoCrown);
        EXPECT_EQ(bar.IsWinMarkShown(), c.mShown) << c.mWin;
        EXPECT_EQ(bar.GetWinMark(), c.mShown ? c.mWin : 0) << c.mWin;
    }
}

// The first notification already ends such a bar, before any fraction is worked out, so the values
// set by Init remain.
TEST(HubBar, ADominateMarkOfNothingGivesAnEmptyBarWithoutAWinMark) {
    for (int dominate : {0, -20}) {
        FEHubBarWidget bar(nullptr);
        bar.Init(30, 10, dominate, FEHubBarWidget::kNoCrown);
        EXPECT_FALSE(bar.IsWinMarkShown()) << dominate;
        HubBarFills(bar);
        EXPECT_TRUE(bar.IsDone()) << dominate;
        EXPECT_EQ(bar.GetFillFraction(), 0.0f) << dominate;
        EXPECT_EQ(bar.GetScoreU(), FEHubBarWidget::kEmptyU) << dominate;
    }
}

TEST(HubBar, NothingMovesBeforeInitOrWithoutACrown) {
    FEHubBarWidget bar(nullptr);
    bar.Update();
    EXPECT_EQ(bar.GetFill(), -1);
    // A score of 0 is reached at once, so the bar finishes on its first notification, and without
    // a crown the counter stays at 0.
    bar.Init(0, 0, 100, FEHubBarWidget::kNoCrown);
    HubBarFills(bar);
    EXPECT_TRUE(bar.IsDone());
    EXPECT_EQ(bar.GetCrownsStarted(), 0);
}

} // namespace
