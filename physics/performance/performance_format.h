// The stored records of performance upgrades, tuning and ratings, as laid out
// in the vaults, and the class and attribute keys they are found under. The
// upgrade and rating code reads them; the tools/ writers build them.
#pragma once
#include "physics/vehicle/vehicle_format.h"
#include "platform/os_types.h"

namespace Physics {

enum ePerformanceType : u32 {
    PERFORMANCE_TIME_0_TO_100_MPH = 0,
    PERFORMANCE_TIME_0_TO_60_MPH = 1,
    PERFORMANCE_TIME_70_TO_150_MPH = 2,
    PERFORMANCE_TIME_100_TO_0_MPH = 3,
    PERFORMANCE_TIME_60_TO_0_MPH = 4,
    PERFORMANCE_DISTANCE_60_TO_0_MPH = 5,
    PERFORMANCE_DISTANCE_100_TO_0_MPH = 6,
    PERFORMANCE_TIME_QUARTER_MILE = 7,
    PERFORMANCE_RIRED_QUARTER_MILE_MPH = 8,
    PERFORMANCE_TIME_60_FEET = 9,
    PERFORMANCE_TOPSPEED = 10,
    PERFORMANCE_MAX_GS_30_MPH = 11,
    PERFORMANCE_MAX_GS_60_MPH = 12,
    PERFORMANCE_MAX_GS_100_MPH = 13,
    PERFORMANCE_MIN_TIME_CORNER = 14,
    PERFORMANCE_DOWNFORCE = 15,
    PERFORMANCE_DRAG_COEFFICIENT = 16,
    PERFORMANCE_WEIGHT = 34,
    PERFORMANCE_WEIGHT_TO_POWER_RATIO = 35,
    PERFORMANCE_GRIP = 36,
    PERFORMANCE_DRIFT = 37,
    PERFORMANCE_DRAG = 38,
    PERFORMANCE_WHEELIE = 39,
    PERFORMANCE_RIRED_CHALLENGE = 40,
    PERFORMANCE_STABILITY = 46,
    NUM_PERFORMANCE_TYPES = 47,
};

inline constexpr unsigned kNumAbsoluteTypes = 36; // 0 to 35 are measured; 36 to 46 are composites

} // namespace Physics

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

} // namespace Refactor::Physics::Upgrades

namespace Physics::Info {

inline constexpr Attrib::Key kPerformanceStatsClass = 0x86D6FB9Au;
inline constexpr Attrib::Key kPerformanceTiersClass = 0xB13FA677u;
inline constexpr Attrib::Key kMeritFunctionsClass = 0xE8FA3E25u;
namespace PerformanceKeys {
inline constexpr Attrib::Key performanceRanges = 0x788090EFu;
inline constexpr Attrib::Key TierBoundaries = 0x399AE613u;
inline constexpr Attrib::Key PerformanceWeights = 0xFFF6BC4Eu;
inline constexpr Attrib::Key MeasuredPerformance = 0x843425E0u;
inline constexpr Attrib::Key PerformanceBias = 0x50E0D2D4u;
} // namespace PerformanceKeys
// The tier and merit collections of the composites, by blueprint or type.
inline constexpr Attrib::Key kTierCollections[4] = {0xCEBD5AEFu, 0x29076EF4u, 0x489DACC5u, 0xD9085ACAu};
inline constexpr Attrib::Key kMeritCollections[11] = {0xCEBD5AEFu, 0x29076EF4u, 0x489DACC5u, 0x37CC4F93u,
                                                      0xD9085ACAu, 0x12FA51B9u, 0x6F8AA607u, 0x79F3A417u,
                                                      0x2F828852u, 0x66BFA97Cu, 0x1B7DD906u};

// Stored records.
struct PerformanceRangeRecord {
    u32 mType;
    float mMin;
    float mMax;
};
struct PerformanceWeight {
    u32 mType;
    u8 mInvert;
    u8 mPad[3];
    float mWeight;
};
struct PerformanceValue {
    u32 mType;
    float mValue;
};
static_assert(sizeof(PerformanceRangeRecord) == 12 && sizeof(PerformanceWeight) == 12 && sizeof(PerformanceValue) == 8);

} // namespace Physics::Info
