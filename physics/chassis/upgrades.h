// Performance upgrades and tuning of a car: the parts a car as built counts as
// upgrades, the maps made from them, and the blend between a car's "vehicle"
// records they drive. For now the least forms: a car counts no upgrade parts,
// so every map is empty and an upgraded record is the low end unchanged.
#pragma once
#include "physics/vehicle/vehicle_format.h"
#include "platform/os_types.h"

#include <map>

class RideInfo; // the car as built; only the real upgrade reading looks inside

namespace Physics::Upgrades {

// One tuning slider's record; mValue is the slider value.
struct Tuning {
    float mMin = 0.0f;
    float mMax = 0.0f;
    float mValue = 0.0f;
};
static_assert(sizeof(Tuning) == 12);

// Tuning records by slider collection key. Built when a car's physics record
// is made, never per frame.
using TuningMap = std::map<u32, Tuning>;

} // namespace Physics::Upgrades

namespace Refactor::Physics::Upgrades {

// The parts of a car as built that count as upgrades, and the upgrade levels they give.
struct UpgradeParts {
    int mNumParts = 0;
};
struct UpgradeMap {
    float mBias = 0.0f;
};

UpgradeParts GetUpgradePartsFromRideInfo(const RideInfo& ride);
UpgradeMap GetUpgradeMapFromUpgradeParts(const UpgradeParts& parts, float bias);
::Physics::Upgrades::TuningMap GetTuningMapFromUpgradeParts(const UpgradeParts& parts);
// The two "vehicle" entries of a pvehicle record to blend between for a blueprint type.
void GetBlendingExtrema(int blueprintType, int& low, int& high);
// The upgraded "vehicle" record between low and high.
Attrib::RefSpec Upgrade(const Attrib::Gen::vehicle& low, const Attrib::Gen::vehicle& high, const UpgradeMap& upgrades);
void UpdateReferences(Attrib::Gen::vehicle& vehicle, const RideInfo& ride);
void ModifyValues(Attrib::Gen::vehicle& vehicle, const RideInfo& ride);
// The tuned "vehicle" record.
Attrib::RefSpec Tune(const Attrib::Gen::vehicle& vehicle, const ::Physics::Upgrades::TuningMap& tuning);
// Debug printout of a constructed record against the high end; prints nothing yet.
void CompareWithHighEnd(const Attrib::Gen::vehicle& built, const Attrib::Gen::vehicle& high);

} // namespace Refactor::Physics::Upgrades

// The extra upgrade bias of blueprint type 2 (1.08). The construction printout
// switch is the performance figures' one (vehicle_figures.h).
extern float Tweak_ExtraUpgradeBias;
extern bool Tweak_PrintVehicleConstruction;
