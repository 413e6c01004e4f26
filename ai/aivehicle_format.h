// Attribute class "aivehicle", a car's AI attributes: the collisionreactions
// collection its body uses against other cars, by the goal it holds (a keyed
// table of records) or by default (the first field of the fixed block). The
// behaviour reads it in place; the disc writer builds it from these records.
#pragma once
#include "foundation/base/name_hash.h"
#include "physics/vehicle/vehicle_format.h"
#include "platform/os_types.h"

#include <cstddef>

namespace Attrib::Gen {

inline constexpr Key kAIVehicleClass = stringhash32("aivehicle");
// The pvehicle attribute that names a car's aivehicle collection (a reference).
inline constexpr Key kPVehicleAIVehicleKey = stringhash32("aivehicle");
// The pvehicle attribute holding the car's race class (a 32-bit GRace::RaceCarClass).
inline constexpr Key kPVehicleRacingClassKey = stringhash32("RacingClass");
// The collisionreactions collection of player cars.
inline constexpr Key kPlayerCollisionReactions = stringhash32("player");

// One entry of the per-goal table: the goal's name key, then the reference.
struct AICollisionReactionRecord {
    u32 mGoal;
    RefWords mReactions;
};
static_assert(sizeof(AICollisionReactionRecord) == 16 && offsetof(AICollisionReactionRecord, mReactions) == 4);
inline constexpr const char kAICollisionReactionRecordType[] = "AICollisionReactionRecord";

struct AIVehicleLayout {
    RefWords DefaultCollisionReactions; // class collisionreactions
};
static_assert(sizeof(AIVehicleLayout) == 12);
inline constexpr const char kAIVehicleDefaultReactionsField[] = "DefaultCollisionReactions";

// The vehicle attribute (class "vehicle", an array of floats) the player's
// drift help pushes a drifting car along its line with while the drift costs
// it speed: m/s², one element per 20 mph band, the last for every speed above.
inline constexpr Key kVehicleDriftAccelerationKey = stringhash32("DRIFT_ACCELERATION");

namespace AIVehicleKeys {
// Array of AICollisionReactionRecord, searched in order.
inline constexpr Key GoalCollisionReactions = stringhash32("GoalCollisionReactions");
} // namespace AIVehicleKeys

class aivehicle : public Accessor<kAIVehicleClass, AIVehicleLayout> {
public:
    using Accessor::Accessor;
    aivehicle() : Accessor(static_cast<const Collection*>(nullptr), 0) {}

    unsigned Num_GoalCollisionReactions() const { return NumOf(AIVehicleKeys::GoalCollisionReactions); }
    const AICollisionReactionRecord& GoalCollisionReactions(unsigned i) const {
        return Ref<AICollisionReactionRecord>(AIVehicleKeys::GoalCollisionReactions, i);
    }
};

} // namespace Attrib::Gen
