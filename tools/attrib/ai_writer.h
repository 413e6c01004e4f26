// Writes the AI attributes of the sample disc: the aivehicle class with its
// "default" collection and the sample car's (per-goal collision reactions and
// a default reactions reference), and the collisionreactions of player cars.
// Several AI keys exist only as hashes, so fields and entries take raw keys.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <utility>
#include <vector>

namespace kltools {

// The goal whose reactions the sample car's table names (beside its default).
inline constexpr const char kSampleAIReactionGoal[] = "AIGoalRacer";

struct AIVehicleSpec {
    uint32_t mKey = 0;              // collection key
    uint32_t mParent = 0;
    uint32_t mDefaultReactions = 0; // collisionreactions collection key; 0: none
    std::vector<std::pair<uint32_t, uint32_t>> mGoalReactions; // goal key -> collisionreactions key
};

AttribClassSpec AIVehicleClassSpec();
AttribCollectionSpec AIVehicleCollectionSpec(const AIVehicleSpec& desc);
// The class, "default" and the sample car's collection, and the "player"
// collisionreactions collection (after AddCollisionReactions made the class).
void AddSampleAIVehicles(VaultWriter& v);

} // namespace kltools
