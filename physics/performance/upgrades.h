// Performance upgrades and tuning of a car: the installed parts become
// physics values. The stock "vehicle" record of a blueprint is blended toward
// its high-end record by the summed blending power of the parts, the parts'
// references and value modifiers are applied, and the tuning sliders scale
// what they name. Every stage writes into a dynamic collection: the one it is
// handed when that is already dynamic, else a fresh copy. Nothing here keeps
// state between calls; all of it runs when a car is written or built.
#pragma once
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

inline constexpr Attrib::Key kCarPartClass = 0x201CBC7Eu;
inline constexpr Attrib::Key kCarKitClass = 0x837E2233u;
inline constexpr Attrib::Key kPartPhysicsClass = 0xC0EE4FD6u;
inline constexpr Attrib::Key kPhysicsUpgradeSetClass = stringhash32("physics_upgrade_set");
inline constexpr Attrib::Key kTuningSliderClass = 0xC36CD979u;
inline constexpr Attrib::Key kTuningSliderListClass = 0x417A6827u;
inline constexpr Attrib::Key kCurveSliderClass = 0x9F961BDCu;
inline constexpr Attrib::Key kForcedInductionClass = 0xFFA02101u;
inline constexpr Attrib::Key kNosClass = 0xB1669F64u;
inline constexpr Attrib::Key kCarAudioClass = 0xBD259E63u;
// The slider list the car record walks.
inline constexpr Attrib::Key kSliderListCollection = 0x20C0A1F4u;
// The physics-vehicle every build comparison is measured on.
inline constexpr Attrib::Key kComparisonPVehicle = 0x35138539u;
inline constexpr Attrib::Key kDefaultCollection = 0xEEC2271Au;

namespace Keys {
inline constexpr Attrib::Key physics = 0x6B868DDFu;
inline constexpr Attrib::Key audio = 0xDC74F6BDu;
inline constexpr Attrib::Key UpgradeDescriptions = 0xF52C7E7Eu;
inline constexpr Attrib::Key ValueModifiers = 0x0589D2ECu;
inline constexpr Attrib::Key TuningPresets = 0x8A0B91D0u;
inline constexpr Attrib::Key PhysicsTuningSliderUnlocks = 0x6060C41Bu;
inline constexpr Attrib::Key InfluenceOnFEPerformanceBars = 0xDE0DE826u;
inline constexpr Attrib::Key ForcedInduction = 0xEC088696u;
inline constexpr Attrib::Key Nos = 0x77790508u;
inline constexpr Attrib::Key PhysicsUpgrades = 0x80CD3F38u;
inline constexpr Attrib::Key tunings = 0x56F72414u;
inline constexpr Attrib::Key sliders = 0xC84AB41Bu;
inline constexpr Attrib::Key FORCED_INDUCTION = 0x3C0DBBB9u;
inline constexpr Attrib::Key NOS = 0x40DFADC5u;
inline constexpr Attrib::Key CARAUDIO = 0xCDBA5E11u;
inline constexpr Attrib::Key SingleElement = 0x39C8B0D9u; // tuning target: only one element is tuned
inline constexpr Attrib::Key ElementIndex = 0x6AFD09E4u;  // tuning target: that element
inline constexpr Attrib::Key CurveTarget = 0x5B24C6B1u;   // curve slider: its tuning target
inline constexpr Attrib::Key CurveSwitchOff = 0x3EB8017Du;
} // namespace Keys

// Attribute value types the blending, copying and scaling handle.
inline constexpr Attrib::Key kFloatType = stringhash32("float");
inline constexpr Attrib::Key kIntType = stringhash32("int");
inline constexpr Attrib::Key kAxlePairType = stringhash32("AxlePair");
inline constexpr Attrib::Key kCurveType = stringhash32("Curve");
inline constexpr Attrib::Key kRefSpecType = stringhash32("Attrib::RefSpec");

// The stored records, as laid out in the vaults.
struct UpgradeDescription {
    Attrib::Gen::RefWords mUpgradeSet;
    float mScale;
};
static_assert(sizeof(UpgradeDescription) == 16);

struct PhysicsUpgrade {
    u32 mTargetClass = 0;
    u32 mTargetAttribute = 0;
    u8 mElementFlag = 0;
    u8 mPad[3] = {};
    s32 mMember = -1; // -1 both axle members, 0 the first, other values the second
    float mPower = 0.0f;
    // The power is not part of the order.
    bool operator<(const PhysicsUpgrade& o) const;
};
static_assert(sizeof(PhysicsUpgrade) == 20);

struct PhysicsValueModifier {
    u32 mTargetClass;
    u32 mTargetAttribute;
    u8 mElementFlag;
    u8 mPad0[3];
    u32 mElement;
    u8 mMemberFlag;
    u8 mPad1[3];
    u32 mMember;
    s32 mOperation; // 0 set, 1 add, 2 multiply
    float mValue;
};
static_assert(sizeof(PhysicsValueModifier) == 32);

struct PhysicsTuningPreset {
    Attrib::Gen::RefWords mSlider;
    u8 mCentred;
    u8 mPad[3];
    float mPosition;
};
static_assert(sizeof(PhysicsTuningPreset) == 20);

struct PhysicsTuningSliderUnlock {
    Attrib::Gen::RefWords mSlider;
    float mAmount;
};
static_assert(sizeof(PhysicsTuningSliderUnlock) == 16);

struct PhysicsTuningDescription {
    Attrib::Gen::RefWords mTarget;
    u8 mPositive;
    u8 mPad[3];
};
static_assert(sizeof(PhysicsTuningDescription) == 16);

// The fixed layout of a tuning target collection.
struct TuningTargetLayout {
    u32 mMember;
    float mPercentLow;  // at -1
    u8 mPerMember;
    u8 mPad[3];
    float mPercentHigh; // at +1
    u32 mTargetClass;
    u32 mTargetAttribute;
};
static_assert(sizeof(TuningTargetLayout) == 24);

struct PerformanceBarInfluence {
    u32 mType;
    float mBonus;
};
static_assert(sizeof(PerformanceBarInfluence) == 8);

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
