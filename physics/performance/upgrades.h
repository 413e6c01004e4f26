// Performance upgrades and tuning of a car: the installed parts become
// physics values. The stock "vehicle" record of a blueprint is blended toward
// its high-end record by the summed blending power of the parts, the parts'
// references and value modifiers are applied, and the tuning sliders scale
// what they name. Every stage writes into a dynamic collection: the one it is
// handed when that is already dynamic, else a fresh copy. Nothing here keeps
// state between calls; all of it runs when a car is written or built.
#pragma once
#include "physics/performance/performance_format.h"
#include "physics/performance/vehicle_figures.h"
#include "physics/vehicle/vehicle_format.h"
#include "platform/os_types.h"

#include <map>

class RideInfo; // the car as built; read by the car record's side (cars/)

namespace Physics::Upgrades {

// One tuning slider's range and position, each in [-1, 1].
struct Tuning {
    float mMin = 0.0f;
    float mMax = 0.0f;
    float mValue = 0.0f;
};
static_assert(sizeof(Tuning) == 12);

// Tuning records by slider collection key.
using TuningMap = std::map<u32, Tuning>;

} // namespace Physics::Upgrades

namespace Physics::Info {
struct PerformanceMatching;
}

namespace Refactor {
// 1 - e^-(x + x^2 + x^3): 0 stays 0, sums grow smoothly toward 1.
float SmoothClamp(float x);
} // namespace Refactor

namespace Refactor::Physics::Upgrades {


using CarBlendingExtremum = u32;
using UpgradePartsMap = std::map<u32, u32>;      // car_part or car_kit collection key -> kit number
using UpgradePowerMap = std::map<PhysicsUpgrade, float>;
using SliderValues = std::map<u32, float>;       // slider collection key -> position
using PerformanceBars = std::map<u32, float>;    // performance type -> bonus

// The parts of a car as built that count as upgrades, and the powers they give.
struct UpgradeParts {
    UpgradePartsMap mParts;
};
struct UpgradeMap {
    UpgradePowerMap mPowers;
};

// The blueprint bias: the drag set-up leans its powers toward the high end.
float BlueprintBias(int blueprintType);

void AccumulatePartUpgrade(UpgradePowerMap& map, u32 partPhysics);
void GetUpgradeMapFromUpgradeParts(const UpgradePartsMap& parts, UpgradePowerMap& map, float bias);
UpgradeMap GetUpgradeMapFromUpgradeParts(const UpgradeParts& parts, float bias);
void AccumulatePartTuning(::Physics::Upgrades::TuningMap& map, u32 partPhysics);
void GetTuningMapFromUpgradeParts(const UpgradePartsMap& parts, ::Physics::Upgrades::TuningMap& map);
::Physics::Upgrades::TuningMap GetTuningMapFromUpgradeParts(const UpgradeParts& parts);

// The two "vehicle" entries of a pvehicle to blend between for a blueprint type.
void GetBlendingExtrema(int blueprintType, CarBlendingExtremum& low, CarBlendingExtremum& high);
void GetBlendingExtrema(int blueprintType, int& low, int& high);

// The upgraded record: a fresh dynamic copy of stock, every blendable value
// made local, each mapped attribute blended toward the high end.
Attrib::RefSpec Upgrade(const Attrib::Gen::vehicle& stock, const Attrib::Gen::vehicle& highEnd,
                        const UpgradeMap& upgrades);
// t exactly 0 or 1 hands back that instance itself.
Attrib::Instance Blend(const Attrib::Instance& low, const Attrib::Instance& high, float t);
// One element of two attributes into out (out may be low itself).
void Blend(const Attrib::Attribute& low, const Attrib::Attribute& high, unsigned element, int member, float t,
           Attrib::Attribute& out);
// The element count a blend at t gives.
unsigned BlendedLength(unsigned low, unsigned high, float t);

// The references one part-physics or car-audio collection brings.
void UpdateReferences(Attrib::Gen::vehicle& vehicle, u32 collection);
// One part's value modifiers.
void ModifyValues(Attrib::Gen::vehicle& vehicle, u32 partPhysics);
// The attribute a target names, local to a dynamic collection: the vehicle's
// own, or its forced induction's or nitrous's (made dynamic, held by holder).
Attrib::Attribute ResolvePhysicsAttribute(Attrib::Gen::vehicle& vehicle, u32 targetClass, u32 targetAttribute,
                                          Attrib::Instance& holder);
// The scale factor of a slider position between the two end percentages.
float TuningFactor(float position, float percentLow, float percentHigh);
Attrib::RefSpec Tune(const Attrib::Gen::vehicle& vehicle, const SliderValues& sliders);
Attrib::RefSpec Tune(const Attrib::Gen::vehicle& vehicle, const ::Physics::Upgrades::TuningMap& tuning);

// Blend of stock and high end at t carrying the current car's references.
Attrib::RefSpec DoPerformanceMatching(const Attrib::Gen::vehicle& current, const Attrib::Instance& stock,
                                      const Attrib::Instance& high, float t);
bool MatchPerformance(Attrib::Gen::pvehicle& pvehicle, const ::Physics::Info::PerformanceMatching& request,
                      int blueprintType);

// Debug printout of a built record against the high end; prints nothing.
void CompareWithHighEnd(const Attrib::Gen::vehicle& built, const Attrib::Gen::vehicle& high);

// Read from a car as built (defined with the car record, cars/data).
UpgradeParts GetUpgradePartsFromRideInfo(const RideInfo& ride);
void GetUpgradeMapFromRideInfo(const RideInfo& ride, UpgradePowerMap& map);
void UpdateReferences(Attrib::Gen::vehicle& vehicle, const RideInfo& ride);
void ModifyValues(Attrib::Gen::vehicle& vehicle, const RideInfo& ride);
void GetPerformanceBarsModifiers(const RideInfo& ride, PerformanceBars& bars);
// For each type already in bars: the rating of build a minus that of build b.
void CompareRideInfos(const RideInfo& a, const RideInfo& b, PerformanceBars& bars);

} // namespace Refactor::Physics::Upgrades

// The extra upgrade bias of the drag blueprint (1.08).
extern float Tweak_ExtraUpgradeBias;
