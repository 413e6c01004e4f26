// The sample disc's reward collections: gameplay collections that name an
// award ("RewardMarkerType") and carry its values ("CashReward", "PartID",
// "UpgradePartID" with its key, level and tier), which the marker manager
// turns into markers. Reward groups list them as children.
#pragma once
#include "tools/gameplay/gameplay_writer.h"

namespace kltools {

// The awards the reward commands name by key: a repair, a totalled-car
// repair, a free car and a performance package.
inline constexpr uint32_t kRewardRepairKey = 0x35C5F78Fu;
inline constexpr uint32_t kRewardTotalRepairKey = 0xC056B6F6u;
inline constexpr uint32_t kRewardFreeCarKey = 0xBD02F558u;
inline constexpr uint32_t kRewardPerformancePartKey = 0xD0C994E5u;
// Cash awards (their key is the name's stringhash32) and their amounts.
inline constexpr const char* kRewardCashNames[2] = {"reward_cash_small", "reward_cash_large"};
inline constexpr float kRewardCashAmounts[2] = {1500.0f, 4000.0f};
// An unlock award: the gloss paint.
inline constexpr const char kRewardPaintName[] = "reward_paint_gloss";

// The reward attributes, for the class's extra definitions.
std::vector<GameplayAttributeDef> GameplayRewardDefinitions();
// The reward collections and their definitions, added to a vault description that
// carries the class.
void AddSampleRewards(GameplayVaultSpec& core);

} // namespace kltools
