// Performance ratings of cars. From a vehicle record: 36 absolute figures
// (times, distances, speeds, grip, set-up values, power, weight), a level per
// figure through per-blueprint ranges, eleven weighted composites, tiers, and
// a car's figures corrected by the measured figures of its stock and high-end
// vehicles. Computed on demand; only the range and tier tables are kept.
// Types 16 and 38 share the name "DRAG": code keys on type numbers.
#pragma once
#include "physics/performance/performance_format.h"
#include "physics/vehicle/vehicle_format.h"
#include "platform/os_types.h"

#include <map>

namespace Physics {

const char* GetNameForPerformanceType(u32 type);
// 1 where lower is better.
extern const u32 DirectionOfPerformance[NUM_PERFORMANCE_TYPES];

struct PerformanceRange {
    float mMin = 0.0f;
    float mMax = 0.0f;
};

} // namespace Physics

namespace Physics::Info {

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
