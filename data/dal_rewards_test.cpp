// The rewards interface and the reward rolls over a fake game with scripted
// draws: the ids, the push that waits for the front-end vault, the part
// tier, the cash top-up, challenge hubs and the whole award sequence.
#include "data/dal_manager.h"
#include "data/dal_rewards.h"
#include "foundation/base/name_hash.h"
#include "data/dal_test_game.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using namespace DALRewardsCommands;
using Award = FakeGame::Award;

constexpr uint32_t kTier = 0x7E7, kHub = 0x4B, kCash1 = 0xC1, kCash2 = 0xC3, kRepairChild = 0xC2;

std::deque<int> sDraws;   // scripted draws; 0 once they run out
std::vector<int> sRanges; // the n of every draw
// Stands in for RewardRandom's generator. It returns the draw, counted from 0, so a test that
// wants a roll of 45 scripts 44. Each range is noted even after the script has run out, which lets
// a test check how many draws were made and in what order.
int Scripted(int n) {
    sRanges.push_back(n);
    if (sDraws.empty()) return 0;
    const int v = sDraws.front();
    sDraws.pop_front();
    // Fails when the script has fallen out of step with the code, for example when a value meant
    // for a roll of 100 reaches a pick between two children.
    EXPECT_LT(v, n) << "a scripted draw outside its range";
    return v;
}

// Car 9 offers three parts in slot 147 (tiers 1, 2, 2) up to the asked tier; other cars nothing.
std::vector<int> sAskedTiers;
int MarkerParts(uint32_t car, int slot, int tier, uint32_t* hashes, int* tiers, int max) {
    // Noted before the car and slot are checked, so the tier can be read even for a car that
    // offers nothing.
    sAskedTiers.push_back(tier);
    if (car != 9 || slot != 147) return 0;
    const uint32_t all[3] = {0xA1, 0xA2, 0xA3};
    const int allTiers[3] = {1, 2, 2};
    int n = 0;
    for (int i = 0; i < 3 && n < max; ++i)
        if (allTiers[i] <= tier) hashes[n] = all[i], tiers[n++] = allTiers[i];
    return n;
}

// Fixture with one hub, its tier, two reward groups and two cars in a fake game. It replaces two
// globals, the draw hook and the part list call, and puts them back afterwards.
class Rewards : public ::testing::Test {
public:
    void SetUp() override {
        sDraws.clear(), sRanges.clear(), sAskedTiers.clear();
        gRandomHookForTests = &Scripted;
        sSaved = gDALVehicleCalls;
        gDALVehicleCalls.mMarkerPartList = &MarkerParts;
        mWaitingForVEVaule = WaitFEVaultLoad();
        constexpr int kChances[4] = {100, 60, 30, 0};
        FakeHub& hub = g().AddHub(kHub);
        hub.mTierKey = kTier;
        // The hub sets just the chances that groups other than the win group use.
        for (int i = 0; i < 4; ++i) hub.mAttribs[kOtherPartChances[i]] = kChances[i];
        g().mCurrent = 0;
        g().mTierAttribs[kTier] = {{kTierAwardChance, 50}, {kTierRepairChance, 30}};
        // The repair child sits between the cash children, so a cash index that counted all
        // children would pick the wrong one.
        for (uint32_t group : {kWinGroup, kDominateGroup}) g().mChildren[group] = {kCash1, kRepairChild, kCash2};
        g().mAwardNames = {{kCash1, "cash"}, {kRepairChild, "freerepair"}, {kCash2, "cash"}};
        // Slots 0 and 2 are filled and slot 1 is not, so PushRewards has to close the gap.
        g().mSlots[0][0] = 7;
        g().mSlots[0][2] = 9;
    }
    void TearDown() override {
        gRandomHookForTests = nullptr;
        gDALVehicleCalls = sSaved;
        gSetFEVaultLoadCallback = nullptr;
        mWaitingForVEVaule = WaitFEVaultLoad();
    }
    FakeGame& g() { return mScope.mGame; }
    ScopedGame mScope;
    DALVehicleCalls sSaved;
};

TEST_F(Rewards, TheIdsAnswerMarkersAndIcons) {
    DALRewards r(16);
    int v = -1;
    EXPECT_EQ(r.GetInt(DALRewards::kHasPlayerMarker, v, kRepairCar, -1, -1), 1);
    EXPECT_EQ(v, 0) << "no repair marker";
    g().mMarkers[kRepairCar] = 2;
    EXPECT_EQ(r.GetInt(DALRewards::kHasPlayerMarker, v, kRepairCar, -1, -1), 1);
    EXPECT_EQ(v, 1);
    v = -1;
    EXPECT_EQ(r.GetInt(DALRewards::kRewardIcon, v, 13, -1, -1), 0);
    // Kind 13 has no icon, and the -1 shows that an unanswered read does not write to the
    // variable.
    EXPECT_EQ(v, -1) << "left untouched";
    EXPECT_EQ(r.GetInt(DALRewards::kRewardIcon, v, kFreePackage, -1, -1), 1);
    EXPECT_EQ(uint32_t(v), bStringHashUpper("MARKER_FREE_PACKAGE"));
    EXPECT_EQ(r.GetInt(16001, v, 0, -1, -1), 0);

    // The challenge car goes in before the cash, and the list below must keep that order.
    DL_RW_AwardChallengeCar(2).Execute();
    g().AddMarkerForLaterSelection(2, kCash, 500, 0);
    EXPECT_EQ(r.GetInt(DALRewards::kNumRewardsForLaterSelection, v, 2, -1, -1), 1);
    EXPECT_EQ(v, 2);
    DL_RW_GetListOfRewards list(2);
    list.Execute();
    ASSERT_EQ(list.mCount, 2);
    EXPECT_EQ(list.mList[0].mKind, kChallengeCar);
    EXPECT_EQ(list.mList[1].mKind, kCash);
    EXPECT_EQ(list.mList[1].mValue1, 500u);
    DL_RW_UtilizePlayerMarker(kRepairCar).Execute();
    EXPECT_EQ(g().mMarkers[kRepairCar], 1);
}

FEVaultLoadedFn sInstalled = nullptr;
void Earlier(int) {}
// Keeps the contract PushRewards relies on: it installs the new callback and returns the one it
// replaced.
FEVaultLoadedFn Install(FEVaultLoadedFn f) {
    const FEVaultLoadedFn previous = sInstalled;
    sInstalled = f;
    return previous;
}

TEST_F(Rewards, OnePushWaitsForTheVaultAndAFailedLoadPushesNothing) {
    gSetFEVaultLoadCallback = &Install;
    sInstalled = &Earlier;
    DL_RW_PushRewards(1).Execute();
    // Asks for the domination group while the first push waits. The flags staying at 1 show that
    // it was dropped and not queued.
    DL_RW_PushRewards(2).Execute();
    EXPECT_TRUE(mWaitingForVEVaule.mWaiting);
    EXPECT_EQ(mWaitingForVEVaule.mFlags, 1u) << "the second push is ignored";
    EXPECT_EQ(sInstalled, &PushRewardsFEVaultLoadCallBack);
    // Reports a failed load. The wait must end, with Earlier installed again, and with no award
    // and no draw made.
    sInstalled(0);
    EXPECT_FALSE(mWaitingForVEVaule.mWaiting);
    EXPECT_EQ(mWaitingForVEVaule.mFlags, 0u);
    EXPECT_EQ(sInstalled, &Earlier) << "the earlier callback is back";
    EXPECT_TRUE(g().mAwards.empty());
    EXPECT_TRUE(sRanges.empty()) << "nothing rolled";

    // A loaded vault pushes basket 1's group, then the domination group (not the showdown's).
    g().mChildren[kShowdownGroup] = {kCash1};
    // 7 sets all three flag bits. The win group goes to basket 1 first and basket 2 follows, as
    // the first and last awards show.
    DL_RW_PushRewards(7).Execute();
    sInstalled(1);
    ASSERT_FALSE(g().mAwards.empty());
    EXPECT_EQ(g().mAwards.front().mBasket, 1);
    EXPECT_EQ(g().mAwards.back().mBasket, 2);
    EXPECT_EQ(g().mPackageLog.front(), "clear 1");
    EXPECT_FALSE(mWaitingForVEVaule.mWaiting);
}

// A draw of 44 is a roll of 45, which 100 and 60 reach and 30 does not: tier 2. In the last row
// the roll is 51 and tier 4 wins although tier 3 has a chance of 0, so the tiers are not cut off
// at the first miss.
TEST_F(Rewards, ThePartTierIsTheHighestChanceTheRollReaches) {
    struct Case {
        int mChances[4];
        int mDraw;
        int mTier;
    } cases[] = {{{100, 60, 30, 0}, 44, 2}, {{100, 60, 30, 0}, 99, 1}, {{100, 60, 30, 0}, 0, 3},
                 {{0, 0, 0, 0}, 0, 0},      {{5, 100, 0, 100}, 50, 4}};
    for (const Case& k : cases) {
        sDraws = {k.mDraw};
        sAskedTiers.clear();
        // Car 7 offers no parts, so the search runs through all the slots. They are all asked for
        // the same tier, and the first entry is enough to check.
        AwardPartForCar(1, 7, k.mChances[0], k.mChances[1], k.mChances[2], k.mChances[3]);
        ASSERT_FALSE(sAskedTiers.empty());
        EXPECT_EQ(sAskedTiers.front(), k.mTier) << "draw " << k.mDraw;
    }
}

TEST_F(Rewards, TheAwardSequenceFollowsTheDraws) {
    // In order: the repair roll, the free car roll, the cash pick, two shuffle draws, then car 9's
    // tier roll, slot and part, and car 7's tier roll. The shuffle swaps 7 and 9 and then leaves 9
    // in front. Slot draw 2 is kPackageSlots[2], which is 147.
    sDraws = {10, 79, 1, 1, 1, 44, 2, 1, 0};
    PushRewards(2, kDominateGroup);
    const std::vector<Award> want = {
        {2, kTotalRepairAward, 0, 0}, // draw 10: roll 11 within the repair chance of 30
        {2, kCash2, 0, 0},            // roll 80 past the award chance of 50: the second cash child
        {2, kPartAward, 0xA3, 9},     // car 9 first; tier 2 (roll 45); slot 147; the second tier-2 part
        {2, kCash1, 0, 0},            // car 7 offers nothing: cash tops up
        {2, kCash1, 0, 0},
    };
    EXPECT_EQ(g().mAwards, want);
    EXPECT_EQ(g().mPackageLog, (std::vector<std::string>{"clear 2", "set 2 car 9 tier 2 slot 147 part 163"}));
    // The ranges pin down the order of the draws, which the list of awards alone would not show.
    std::vector<int> ranges = {100, 100, 2, 2, 2, 100, 7, 2, 100};
    ranges.insert(ranges.end(), 16, 7); // car 7: sixteen random slots, then the ordered pass draws nothing
    ranges.insert(ranges.end(), {2, 2});
    EXPECT_EQ(sRanges, ranges);
}

TEST_F(Rewards, WithoutPartsCashFillsTheRewardsAndAChallengeGetsCashOnly) {
    struct Case {
        // The kind already selected: 0 for none of the marker kinds, or kFreePackage, which lowers
        // the parts wanted from three to two.
        int mSelected;
        bool mChallenge;
        size_t mCash; // top-up cash awards
        bool mPartsAsked;
    } cases[] = {{0, false, 3, true}, {kFreePackage, false, 2, true}, {0, true, 3, false}};
    for (const Case& k : cases) {
        g().mAwards.clear();
        sAskedTiers.clear();
        g().mSlots[0][2] = 8; // neither car offers a part
        // Set again for each case because a push on a challenge hub clears the selected marker.
        g().mWinSelected = k.mSelected;
        g().mHubs[0].mChallenge = k.mChallenge;
        sDraws = {99, 99}; // roll 100: no totalled repair, no free car
        PushRewards(2, kDominateGroup); // the win group would clear the win screen's marker
        ASSERT_GE(g().mAwards.size(), 2u);
        EXPECT_EQ(g().mAwards[0].mReward, kRepairAward);
        size_t cash = 0;
        // The first two awards are the repair and the cash given in place of a free car, so the
        // top-up starts at index 2. With the script used up, each cash pick draws 0 and gives
        // kCash1.
        for (size_t i = 2; i < g().mAwards.size(); ++i) cash += g().mAwards[i].mReward == kCash1;
        EXPECT_EQ(g().mAwards.size() - 2, k.mCash) << k.mSelected << " " << k.mChallenge;
        EXPECT_EQ(cash, k.mCash);
        EXPECT_EQ(!sAskedTiers.empty(), k.mPartsAsked);
    }
}

TEST_F(Rewards, AGroupWithoutCashSkipsTheCashPick) {
    g().mChildren[kWinGroup] = {kRepairChild};
    // With no cars there are no shuffle or part draws, and the top-up finds no cash. The two
    // ranges of 100 left are the repair roll and the free car roll.
    g().mSlots[0][0] = g().mSlots[0][2] = 0xFFFFFFFFu;
    sDraws = {99, 99};
    PushRewards(1, kWinGroup);
    EXPECT_EQ(g().mAwards, (std::vector<Award>{{1, kRepairAward, 0, 0}}));
    EXPECT_EQ(sRanges, (std::vector<int>{100, 100})) << "no draw of a range of 0";

    // -1 leaves the game without a current hub, so PushRewards returns before its first roll.
    g().mCurrent = -1;
    g().mAwards.clear();
    PushRewards(1, kWinGroup);
    EXPECT_TRUE(g().mAwards.empty()) << "no current hub";
}

} // namespace
