// Performance ratings of cars. From a vehicle record: 36 absolute figures
// (times, distances, speeds, grip, set-up values, power, weight), a level per
// figure through per-blueprint ranges, eleven weighted composites, tiers, and
// a car's figures corrected by the measured figures of its stock and high-end
// vehicles. Computed on demand; only the range and tier tables are kept.
// Types 16 and 38 share the name "DRAG": code keys on type numbers.
#pragma once
#include "physics/vehicle/vehicle_format.h"
#include "platform/os_types.h"

#include <map>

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

const char* GetNameForPerformanceType(u32 type);
// 1 where lower is better.
extern const u32 DirectionOfPerformance[NUM_PERFORMANCE_TYPES];

struct PerformanceRange {
    float mMin = 0.0f;
    float mMax = 0.0f;
};

} // namespace Physics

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

using BluePrintType = int;

struct PerformanceMatching {
    u32 mType = 0;
    bool mIsLevel = false; // the value already is a level
    float mValue = 0.0f;
};

struct AbsolutePerformanceStats {
    float mFigures[NUM_PERFORMANCE_TYPES] = {};
    bool Fetch(const Attrib::Gen::vehicle& v);
};

struct PerformanceLevels {
    float mLevels[NUM_PERFORMANCE_TYPES] = {};
};

struct Performance {
    AbsolutePerformanceStats mStats;
    PerformanceLevels mLevels;
    BluePrintType mBluePrint = 0;

    Performance() = default;
    explicit Performance(BluePrintType bp) : mBluePrint(bp) {}
    bool Fetch(const Attrib::Gen::vehicle& v);
    void SetBluePrintType(BluePrintType bp);
    void SetMinPerformance() { Default(); }
    void Default();
    void RemapAndComputeComplex();
    void ComputeComplexPerformances();
    void Print(bool) const {}
};

struct CorrectedPerformance {
    AbsolutePerformanceStats mStats;
    PerformanceLevels mLevels;
    Performance mStockReference;
    Performance mHighReference;
    BluePrintType mBluePrint = 0;
    Performance mStockMeasured;
    Performance mHighMeasured;

    CorrectedPerformance() = default;
    CorrectedPerformance(const Attrib::Gen::pvehicle& pvehicle, const BluePrintType& bp);
    virtual ~CorrectedPerformance() = default;
    CorrectedPerformance(const CorrectedPerformance&) = default;
    CorrectedPerformance& operator=(const CorrectedPerformance&) = default;

    virtual void Compute(const Attrib::Gen::pvehicle& pvehicle, BluePrintType bp);
    virtual void Recompute(const Attrib::Gen::pvehicle& pvehicle);
    void Prepare(const Attrib::Gen::pvehicle& pvehicle, BluePrintType bp);
    void Print(bool) const {}

protected:
    void PlainRecompute(const Attrib::Gen::pvehicle& pvehicle);
};

struct BiasedCorrectedPerformance : CorrectedPerformance {
    BiasedCorrectedPerformance(const Attrib::Gen::pvehicle& pvehicle, const BluePrintType& bp);
    BiasedCorrectedPerformance(const CorrectedPerformance& base, const Attrib::Gen::pvehicle& pvehicle);
    void Compute(const Attrib::Gen::pvehicle& pvehicle, BluePrintType bp) override;
    void Recompute(const Attrib::Gen::pvehicle& pvehicle) override;
    void ApplyBias(const Attrib::Gen::pvehicle& pvehicle);
};

// Start-up tables from the performance_stats and performance_tiers collections.
void Init();
bool IsInitialized();
PerformanceRange& RangeFor(BluePrintType bp, u32 type);
float TierThreshold(BluePrintType bp, unsigned tier);

u32 GetPerformanceTypeAssociatedWithBluePrintType(BluePrintType bp);
float GetPerformanceLevelFromAbsolute(float value, u32 type, BluePrintType bp);
float ComputeComplexPerformance(u32 type, const PerformanceLevels& levels);
float ComputeSinglePerformance(const Attrib::Gen::vehicle& v, u32 type, bool asLevel = false, BluePrintType bp = 0);
int GetTier(const Attrib::Gen::pvehicle& pvehicle, u32 type, BluePrintType bp);
// Tier of a level: the blueprint's own type walks its thresholds, others thirds.
int TierOfLevel(float level, u32 type, BluePrintType bp);
float GetPerformanceBlendingToMatch(const Attrib::Gen::pvehicle& pvehicle, const PerformanceMatching& request,
                                    BluePrintType bp);

float ComputeTopRired(const Attrib::Gen::vehicle& v);
void ComputeTimeToReachRired(const Attrib::Gen::vehicle& v, float fromMph, float toMph, float& time, float& distance);
void ComputeTimeToReachDistance(const Attrib::Gen::vehicle& v, float fromMph, float metres, float& time,
                                float& riredMph);
void ComputeBrakingTimeAndDistance(const Attrib::Gen::vehicle& v, float fromMph, float& time, float& distance);
float ComputeMaxLateralGs(const Attrib::Gen::vehicle& v, float speed);

} // namespace Physics::Info
