// The sample reward collections.
#include "tools/gameplay/reward_writer.h"

namespace kltools {

namespace {

// Builds one collection per award for the core vault: this helper sets the key, name and award
// text, and AddSampleRewards declares the attributes, then adds the values an award needs. A key
// of 0 leaves the collection keyed by the stringhash32 of its name.
GameplayCollectionSpec Reward(uint32_t key, const char* name, const char* award) {
    GameplayCollectionSpec c;
    c.mKey = key;
    c.mName = name;
    c.mTexts = {{"RewardMarkerType", award}};
    return c;
}

} // namespace

std::vector<GameplayAttributeDef> GameplayRewardDefinitions() {
    using K = GameplayAttributeDef::Kind;
    // Each kind decides which list of a collection holds the value: Text goes in mTexts, Float in
    // mFloats, Int in mInts.
    return {{"RewardMarkerType", K::Text}, {"CashReward", K::Float}, {"PartID", K::Int},
            {"UpgradePartID", K::Text},    {"UpgradeLevel", K::Int}, {"UpgradeTier", K::Int},
            {"0xE35E05B7", K::Int},        // the unlocked car's or item's key
            {"0x40890958", K::Int}};       // a part reward's car
}

void AddSampleRewards(GameplayVaultSpec& core) {
    for (const GameplayAttributeDef& d : GameplayRewardDefinitions()) core.mExtraDefinitions.push_back(d);
    core.mCollections.push_back(Reward(kRewardRepairKey, "reward_repair", "freerepair"));
    core.mCollections.push_back(Reward(kRewardTotalRepairKey, "reward_total_repair", "freetotalrepair"));
    core.mCollections.push_back(Reward(kRewardFreeCarKey, "reward_free_car", "freecar"));
    GameplayCollectionSpec part = Reward(kRewardPerformancePartKey, "reward_performance_part", "performancepart");
    part.mInts = {{"PartID", 0}, {"0x40890958", -1}}; // the award event gives the part and its car
    core.mCollections.push_back(part);
    // Pairs names and amounts by index: i = 0 gives reward_cash_small 1500, i = 1 gives
    // reward_cash_large 4000.
    for (int i = 0; i < 2; ++i) {
        GameplayCollectionSpec cash = Reward(0, kRewardCashNames[i], "cash");
        cash.mFloats = {{"CashReward", kRewardCashAmounts[i]}};
        core.mCollections.push_back(cash);
    }
    GameplayCollectionSpec paint = Reward(0, kRewardPaintName, "paint");
    // Appended, since assigning mTexts would drop the RewardMarkerType that Reward put there;
    // mInts is still empty, so it can be assigned.
    paint.mTexts.push_back({"UpgradePartID", "paint_gloss"});
    paint.mInts = {{"UpgradeLevel", 0}, {"UpgradeTier", 0}, {"0xE35E05B7", 0}};
    core.mCollections.push_back(paint);
}

} // namespace kltools
