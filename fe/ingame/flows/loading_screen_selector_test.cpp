// The loading screen's tip choice over a game of the test's own: the first
// boot, the race day's hint and hubs, the event variants' first-time and
// later answers, the drag layout, and what the random pick may return.
#include "fe/ingame/flows/loading_screen_selector.h"

#include "foundation/math/bmath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

class FakeGame : public FELoadingTipSource {
public:
    int LoadingHint() override { return mHint; }
    void ClearLoadingHint() override { mHint = 0; }
    bool IsFirstBoot() override { return mFirstBoot; }
    bool SkipFE() override { return mSkipFE; }
    bool CurrentHubId(char* buffer, int size) override {
        if (mHubId.empty()) return false;
        std::snprintf(buffer, size_t(size), "%s", mHubId.c_str());
        return true;
    }
    int HubRaceModes(int* modes, int max) override {
        int n = 0;
        for (int m : mModes)
            if (n < max) modes[n++] = m;
        return n;
    }
    bool SelectedEventRace(int& variant, int& raceType) override {
        if (mVariant < 0) return false;
        variant = mVariant;
        raceType = mEventType;
        return true;
    }
    int CurrentRaceType() override { return mRaceType; }
    int Language() override { return mLanguage; }

    int mHint = 0;
    bool mFirstBoot = false, mSkipFE = false;
    std::string mHubId;
    std::vector<int> mModes;
    int mVariant = -1, mEventType = -1, mRaceType = -1, mLanguage = 0;
};

class SelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        FELoadingScreenSelector::ResetForTests();
        FELoadingScreenSelector::SetSource(&mGame);
        mSavedSeed = bDefaultSeed;
        bDefaultSeed = 0x12345678u;
    }
    void TearDown() override {
        FELoadingScreenSelector::ResetForTests();
        bDefaultSeed = mSavedSeed;
    }
    static int Choose(int direction) { return FELoadingScreenSelector::WhatLoadingScreenShouldIUseToday(direction); }
    // Whether a random pick could have given the tip.
    static bool RandomPickable(int tip) {
        const GameTipInfo* t = FELoadingScreenSelector::GetGameTip(tip);
        return t && t->mTypeMask == 0xFFFF && !(t->mFlags & GameTipInfo::kExcludedFlags) &&
               FELoadingScreenSelector::PassesRegion(*t);
    }
    FakeGame mGame;
    unsigned mSavedSeed = 0;
};

TEST_F(SelectorTest, FirstBootAndSkipFEShowThePlainScreen) {
    for (int direction : {2, 3, 4, 5, 8}) {
        mGame.mFirstBoot = true;
        EXPECT_EQ(Choose(direction), kTipNone) << "first boot, direction " << direction;
        mGame.mFirstBoot = false;
        mGame.mSkipFE = true;
        EXPECT_EQ(Choose(direction), kTipNone) << "SkipFE, direction " << direction;
        mGame.mSkipFE = false;
    }
}

TEST_F(SelectorTest, RaceDayAfterTheIntroShowsTheControllerOnceAndClearsTheHint) {
    mGame.mHint = 5;
    mGame.mHubId = "ws.1.2";
    EXPECT_EQ(Choose(kLoadingToRaceDay), kTipControllerScreen);
    EXPECT_EQ(mGame.mHint, 0);
    EXPECT_EQ(Choose(kLoadingToRaceDay), kTipLoad012) << "the hint is spent: the hub's own tip";
}

TEST_F(SelectorTest, HubTips) {
    struct Case {
        const char* mHub;
        std::vector<int> mModes;
        bool mRandom; // else tip 12 ("LOAD_TIP_012") whatever the modes
    };
    const Case cases[] = {
        {"ws.1.2", {0, 1}, false}, {"pd.1.2", {}, false}, {"ca.1.2", {2}, false}, {"na.1.1", {3}, false},
        {"ws.1.3", {0}, true},     {"na.1.2", {2, 3}, true},
    };
    for (const Case& c : cases) {
        mGame.mHubId = c.mHub;
        mGame.mModes = c.mModes;
        const int tip = Choose(kLoadingToRaceDay);
        if (!c.mRandom) EXPECT_EQ(tip, kTipLoad012) << c.mHub;
        else EXPECT_TRUE(RandomPickable(tip)) << c.mHub << " gave " << tip;
    }
}

TEST_F(SelectorTest, AHubWhoseModesAddNoTypesFindsNoTipAndShowsThePlainScreen) {
    mGame.mHubId = "ws.9.9";
    for (const std::vector<int>& modes : {std::vector<int>{4}, std::vector<int>{4, 7}, std::vector<int>{}}) {
        mGame.mModes = modes;
        EXPECT_EQ(Choose(kLoadingToRaceDay), kTipNone);
    }
}

TEST_F(SelectorTest, FixedDirectionsAndAnUnknownOneRepeatingTheLastAnswer) {
    EXPECT_EQ(Choose(99), kTipNone) << "nothing shown yet: the plain screen";
    EXPECT_EQ(Choose(kLoadingControllerLayout), kTipControllerScreen);
    EXPECT_EQ(Choose(0), kTipControllerScreen);
    EXPECT_EQ(Choose(-3), kTipControllerScreen);
    EXPECT_EQ(Choose(kLoadingPlain), kTipNone);
    EXPECT_EQ(Choose(1), kTipNone);
    const int random = Choose(2);
    EXPECT_EQ(Choose(42), random);
}

TEST_F(SelectorTest, EventVariants) {
    struct Case {
        int mVariant, mType;
        std::vector<int> mAnswers; // successive loads of the same event
    };
    const Case cases[] = {
        {1, 0, {66, 52, 52}}, {2, 0, {53, 53}}, {3, 8, {49}}, {3, 9, {48}}, {4, 0, {51}},
        {5, 0, {50}},         {8, 0, {66, 56}}, {9, 0, {56}}, {10, 0, {56}},
    };
    for (const Case& c : cases) {
        mGame.mVariant = c.mVariant;
        mGame.mEventType = c.mType;
        for (size_t i = 0; i < c.mAnswers.size(); ++i)
            EXPECT_EQ(Choose(kLoadingToEvent), c.mAnswers[i]) << "variant " << c.mVariant << ", load " << i;
    }
    mGame.mVariant = -1;
    EXPECT_EQ(Choose(kLoadingToEvent), kTipNone) << "no race for the selected event";
    for (int variant : {0, 11}) {
        mGame.mVariant = variant;
        EXPECT_TRUE(RandomPickable(Choose(kLoadingToEvent))) << "variant " << variant;
    }
}

TEST_F(SelectorTest, DragVariantsShowTheDragLayoutFirstThenMixInTheirTips) {
    struct Case {
        int mVariant;
        std::set<int> mPool;
    };
    const Case cases[] = {{6, {10, 44, 45, 54}}, {7, {10, 43, 44, 54, 55}}};
    for (const Case& c : cases) {
        FELoadingScreenSelector::ResetForTests();
        FELoadingScreenSelector::SetSource(&mGame);
        mGame.mVariant = c.mVariant;
        EXPECT_EQ(Choose(kLoadingToEvent), kTipControllerScreen);
        EXPECT_TRUE(FELoadingScreenSelector::sShowWiiDragControllerConfig);
        int layouts = 0, tips = 0;
        for (int i = 0; i < 200; ++i) {
            const int tip = Choose(kLoadingToEvent);
            if (tip == kTipControllerScreen) {
                ++layouts;
                continue;
            }
            ++tips;
            EXPECT_TRUE(c.mPool.count(tip)) << "variant " << c.mVariant << " gave " << tip;
            EXPECT_FALSE(FELoadingScreenSelector::sShowWiiDragControllerConfig) << "a tip is no layout";
        }
        EXPECT_GT(layouts, 50);
        EXPECT_GT(tips, 50);
    }
}

TEST_F(SelectorTest, TheControllerScreenOfADragRaceShowsTheDragLayout) {
    for (int type : {15, 16, 22, 23}) {
        mGame.mRaceType = type;
        EXPECT_EQ(Choose(kLoadingControllerLayout), kTipControllerScreen);
        EXPECT_EQ(FELoadingScreenSelector::sShowWiiDragControllerConfig, type >= 16 && type <= 22) << type;
    }
    mGame.mRaceType = 18;
    Choose(kLoadingPlain);
    EXPECT_FALSE(FELoadingScreenSelector::sShowWiiDragControllerConfig) << "cleared by every choice";
}

TEST_F(SelectorTest, RandomPicksOnlyFromAnyTypeTipsWithoutExcludedFlags) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int tip = FELoadingScreenSelector::GetARandomTip(0xFFFF);
        ASSERT_TRUE(RandomPickable(tip)) << tip;
        seen.insert(tip);
    }
    // Rows 10 to 59 that are any-type and carry no excluded flag: 50 less 14
    // narrow rows and 14 excluded ones (row 49 is both).
    EXPECT_EQ(seen.size(), 23u);
    for (int excluded : {22, 23, 25, 34, 39, 49, 60, 61, 9, 3}) EXPECT_FALSE(seen.count(excluded)) << excluded;
    EXPECT_TRUE(seen.count(26)) << "flag 0x800000 does not exclude";
    EXPECT_TRUE(seen.count(57)) << "flag 0x2000 does not exclude";
    EXPECT_EQ(FELoadingScreenSelector::GetARandomTip(0), kTipNone);
}

TEST_F(SelectorTest, RegionFlagsOfThisEuropeanBuild) {
    struct Case {
        u32 mFlags;
        int mLanguage;
        bool mPasses;
    };
    const Case cases[] = {
        {0x200, 2, true},
        {GameTipInfo::kFlagAmericaEnglish, 0, false}, // the American build only
        {GameTipInfo::kFlagEuropeEnglish, 0, true},   {GameTipInfo::kFlagEuropeEnglish, 1, false},
        {GameTipInfo::kFlagEuropeFrench, 1, true},    {GameTipInfo::kFlagEuropeFrench, 0, false},
        {GameTipInfo::kFlagEuropeItalian, 3, true},   {GameTipInfo::kFlagEuropeItalian, 2, false},
        {GameTipInfo::kFlagOtherRegions, 2, true},    {GameTipInfo::kFlagOtherRegions, 19, true},
        {GameTipInfo::kFlagOtherRegions, 0, false},   {GameTipInfo::kFlagOtherRegions, 3, false},
        {GameTipInfo::kFlagOtherRegions, 10, false},  {GameTipInfo::kFlagOtherRegions, 16, false},
    };
    for (const Case& c : cases) {
        mGame.mLanguage = c.mLanguage;
        const GameTipInfo tip{"T", -1, 0xFFFF, c.mFlags};
        EXPECT_EQ(FELoadingScreenSelector::PassesRegion(tip), c.mPasses) << std::hex << c.mFlags << " language " << c.mLanguage;
    }
}

TEST_F(SelectorTest, TheTableAndTheNumbersPastIt) {
    EXPECT_STREQ(FELoadingScreenSelector::GetGameTip(0)->mName, "TIP_STRIKEOUT");
    EXPECT_STREQ(FELoadingScreenSelector::GetGameTip(9)->mName, "TIP_NONE");
    EXPECT_STREQ(FELoadingScreenSelector::GetGameTip(10)->mName, "LOAD_TIP_001");
    EXPECT_STREQ(FELoadingScreenSelector::GetGameTip(59)->mName, "LOAD_TIP_050");
    EXPECT_STREQ(FELoadingScreenSelector::GetGameTip(61)->mName, "CONTROLLER_CONFIG");
    EXPECT_EQ(FELoadingScreenSelector::GetGameTip(10)->mId, -1);
    EXPECT_EQ(FELoadingScreenSelector::GetGameTip(5)->mId, 0);
    for (int outside : {-1, 62, int(kTipControllerScreen)}) EXPECT_EQ(FELoadingScreenSelector::GetGameTip(outside), nullptr);
}

} // namespace
