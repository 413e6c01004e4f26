// Performance upgrades and tuning, least forms: no part of a car as built
// counts as an upgrade yet, so nothing is blended or tuned.
#include "physics/chassis/upgrades.h"

float Tweak_ExtraUpgradeBias = 1.08f;

namespace Refactor::Physics::Upgrades {

UpgradeParts GetUpgradePartsFromRideInfo(const RideInfo&) { return {}; }

UpgradeMap GetUpgradeMapFromUpgradeParts(const UpgradeParts&, float bias) { return {bias}; }

::Physics::Upgrades::TuningMap GetTuningMapFromUpgradeParts(const UpgradeParts&) { return {}; }

void GetBlendingExtrema(int, int& low, int& high) {
    low = 1;
    high = 2;
}

Attrib::RefSpec Upgrade(const Attrib::Gen::vehicle& low, const Attrib::Gen::vehicle&, const UpgradeMap&) {
    return Attrib::RefSpec(Attrib::Gen::kVehicleClass, low.GetCollection());
}

void UpdateReferences(Attrib::Gen::vehicle&, const RideInfo&) {}

void ModifyValues(Attrib::Gen::vehicle&, const RideInfo&) {}

Attrib::RefSpec Tune(const Attrib::Gen::vehicle& vehicle, const ::Physics::Upgrades::TuningMap&) {
    return Attrib::RefSpec(Attrib::Gen::kVehicleClass, vehicle.GetCollection());
}

void CompareWithHighEnd(const Attrib::Gen::vehicle&, const Attrib::Gen::vehicle&) {}

} // namespace Refactor::Physics::Upgrades
