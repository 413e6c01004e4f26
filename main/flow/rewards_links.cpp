// The reward push waits for the front-end vault, whose loading is the game
// flow's: the data layer installs its callback through this.
#include "data/dal_rewards.h"
#include "main/flow/vault_loading.h"

namespace {
const bool sRewardsVaultHookInstalled = [] {
    DALRewardsCommands::gSetFEVaultLoadCallback = &SetFEVaultLoadCallback;
    return true;
}();
} // namespace
