// Performance ratings. Each measurement runs the simplified dynometer; the
// levels are not clamped, so a figure beyond its range reads below 0 or above 1.
#include "physics/performance/performance_info.h"
#include "physics/physics_math.h"

#include "physics/performance/simplified_dynometer.h"
#include "physics/performance/upgrades.h"
#include "physics/performance/vehicle_info.h"
#include "sim/attrib/database.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Physics {

namespace {
// Rates vehicles in three steps: a simplified dynometer and the vehicle's fields give absolute
// figures, stored ranges turn these into levels, and weighted sums of levels give the composite
// ratings. Init must run first, since it fills the range and tier maps that the later steps read.
// Performance holds the figures and levels of one vehicle. CorrectedPerformance finds where a car
// lies between a stock and a high-end vehicle and blends their stored figures accordingly, and
// BiasedCorrectedPerformance then shifts the resulting levels. The free functions at the end wrap
// single dynometer runs.
const char* const kNames[NUM_PERFORMANCE_TYPES] = {
    "TIME_0_TO_100_MPH", "TIME_0_TO_60_MPH", "TIME_70_TO_150_MPH", "TIME_100_TO_0_MPH", "TIME_60_TO_0_MPH",
    "DISTANCE_60_TO_0_MPH", "DISTANCE_100_TO_0_MPH", "TIME_QUARTER_MILE", "RIRED_QUARTER_MILE_MPH", "TIME_60_FEET",
    "TOPSPEED", "MAX_GS_30_MPH", "MAX_GS_60_MPH", "MAX_GS_100_MPH", "MIN_TIME_CORNER_200M_40M_300M", "DOWNFORCE",
    "DRAG", "FRONT_TOE_30_MPH", "FRONT_TOE_60_MPH", "FRONT_TOE_100_MPH", "CASTER", "FRONT_WEIGHT_BIAS", "EBRAKE",
    "STEERING_ALIGNMENT_TORQUE", "AERO_CG", "ROLL_CENTER", "SPRING_STIFFNESS", "SWAYBAR_STIFFNESS",
    "SHOCK_DIGRESSION", "SHOCK_VALVING", "HORSEPOWER", "HORSEPOWERRPM", "PEAKTORQUE", "PEAKTORQUERPM", "WEIGHT",
    "WEIGHT_TO_POWER_RATIO", "GRIP", "DRIFT", "DRAG", "WHEELIE", "RIRED_CHALLENGE", "POWER", "TRACTION", "AERO",
    "HANDLING", "CONTROL", "STABILITY"};
} // namespace

// Indexed by performance type: 1 means a lower figure is better, as for times, distances and
// weight, and 0 means a higher one is. The composites, from 36 on, are all 0.
const u32 DirectionOfPerformance[NUM_PERFORMANCE_TYPES] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0,
                                                           1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Types 16 and 38 share the name DRAG, so a name does not identify a type.
const char* GetNameForPerformanceType(u32 type) { return type < NUM_PERFORMANCE_TYPES ? kNames[type] : "UNKNOWN"; }

} // namespace Physics

namespace Physics::Info {

namespace {

using Attrib::Gen::pvehicle;
using Attrib::Gen::vehicle;

using PhysicsMath::kQuarterMile;
using PhysicsMath::kSixtyFeet;

// Both maps are read with operator[], which inserts a default entry for a missing key, so even a
// lookup can change them.
std::map<BluePrintType, std::map<u32, PerformanceRange>> ThePerformanceRangeMap;
std::map<BluePrintType, std::map<unsigned, float>> global_GroupDefinitionPerMode;
bool Physics_Info_initialized = false;

// Copies the stored bytes into T, whose size and layout must match the record. On a missing record
// it returns false and leaves out untouched, so the caller's initial value serves as the fallback.
template <class T> bool ReadInfoRecord(const Attrib::Instance& in, Attrib::Key key, unsigned i, T& out) {
    const void* p = in.GetAttributePointer(key, i);
    if (p == nullptr) return false;
    std::memcpy(&out, p, sizeof(T));
    return true;
}

// Reads a float by byte offset from the start of the layout; nothing checks the offset, so it must
// lie at least four bytes before the layout's end.
float LayoutFloat(const vehicle& v, unsigned offset) {
    float f = 0.0f;
    std::memcpy(&f, static_cast<const u8*>(v.GetLayoutPointer()) + offset, sizeof f);
    return f;
}

// A band past the end uses the last entry: with three entries, band 5 reads index 2. The empty
// case returns first because n - 1 would wrap round in unsigned arithmetic.
float FrontToe(const vehicle& v, unsigned band) {
    const unsigned n = v.Num_TOE();
    if (n == 0) return 0.0f;
    return v.TOE(std::min(band, n - 1)).Front;
}

// The vehicle fields of types 15 to 29 (17 to 19 the toe by band).
float FieldFigure(const vehicle& v, u32 type) {
    // Types 26 to 29 add the front and rear values into one figure; a type outside 15 to 29 gives
    // 0.
    const Attrib::Gen::VehicleLayout& l = v.GetLayout();
    switch (type) {
    case 15: return l.DOWNFORCE_COEFFICIENT;
    case 16: return l.DRAG_COEFFICIENT;
    case 17: return FrontToe(v, 1);
    case 18: return FrontToe(v, 3);
    case 19: return FrontToe(v, 5);
    case 20: return l.CASTER;
    case 21: return LayoutFloat(v, 0x248);
    case 22: return l.HANDBRAKE_TORQUE;
    case 23: return LayoutFloat(v, 0x200);
    case 24: return l.SIDE_FORCE_CENTER;
    case 25: return LayoutFloat(v, 0x214);
    case 26: return l.SPRING_RATE.Front + l.SPRING_RATE.Rear;
    case 27: return l.SWAY_BAR_RATE.Front + l.SWAY_BAR_RATE.Rear;
    case 28: return l.DAMPER_DIGRESSION.Front + l.DAMPER_DIGRESSION.Rear;
    case 29: return l.DAMPER_KNEE_RIRED.Front + l.DAMPER_KNEE_RIRED.Rear;
    default: return 0.0f;
    }
}

// The map's key is the request and the dynometer fills in its value. The result is looked up with
// the very same float, so the key matches exactly. distance may be null.
float AccelerationTime(const Core::SimplifiedDynometer& dyno, float fromMph, float toMph, float* distance) {
    std::map<float, Core::RiredResult> speeds{{toMph, {}}};
    std::map<float, Core::DistanceResult> distances;
    dyno.ComputeTimeToReachSpeedsAndDistances(fromMph, speeds, distances, false, false);
    if (distance) *distance = speeds[toMph].mDistance;
    return speeds[toMph].mTime;
}

// The mirror of AccelerationTime: the key is a distance in metres, and the result carries the time
// and speed at that point.
Core::DistanceResult DistanceRun(const Core::SimplifiedDynometer& dyno, float fromMph, float metres) {
    std::map<float, Core::RiredResult> speeds;
    std::map<float, Core::DistanceResult> distances{{metres, {}}};
    dyno.ComputeTimeToReachSpeedsAndDistances(fromMph, speeds, distances, false, false);
    return distances[metres];
}

// Brakes from fromMph to a standstill, the 0 mph key, and returns both time and distance.
Core::RiredResult BrakingRun(const Core::SimplifiedDynometer& dyno, float fromMph) {
    std::map<float, Core::RiredResult> targets{{0.0f, {}}};
    dyno.ComputeTimeToBrakeToSpeeds(fromMph, targets);
    return targets[0.0f];
}

float LateralGs(const Core::SimplifiedDynometer& dyno, float speed) {
    std::map<float, float> speeds{{speed, 0.0f}};
    dyno.ComputeMaxLateralGs(0.0f, speeds);
    return speeds[speed];
}

// The path arguments are fixed, so the times of two vehicles can be compared with each other.
float CornerTime(const Core::SimplifiedDynometer& dyno) {
    return dyno.ComputeMinimumTimeToRaceAcrossPath(0.005f, 0.025f, 0.0033333334f, 200.0f, 500.0f);
}

// The measured figures of a vehicle's MeasuredPerformance, in order.
unsigned NumMeasured(const Attrib::Instance& v) { return v.Get(PerformanceKeys::MeasuredPerformance).GetLength(); }
// An index without a record gives type 0 and value 0, not an error.
PerformanceValue Measured(const Attrib::Instance& v, unsigned i) {
    PerformanceValue r{};
    ReadInfoRecord(v, PerformanceKeys::MeasuredPerformance, i, r);
    return r;
}


// The stock and high-end vehicles of a blueprint; invalid when the list is short.
void Extrema(const pvehicle& pv, BluePrintType bp, vehicle& stock, vehicle& high) {
    Refactor::Physics::Upgrades::CarBlendingExtremum lo = 0, hi = 0;
    Refactor::Physics::Upgrades::GetBlendingExtrema(bp, lo, hi);
    // The vehicles are assigned only if the list reaches index hi; with hi at 2, a list of two
    // leaves both arguments as they were. Callers therefore pass in invalid vehicles and can test
    // IsValid afterwards.
    if (hi < pv.Num_vehicle()) {
        stock = vehicle(pv.vehicle(lo), 0);
        high = vehicle(pv.vehicle(hi), 0);
    }
}

} // namespace

// Clearing first lets Init run again without keeping old entries.
void Init() {
    ThePerformanceRangeMap.clear();
    global_GroupDefinitionPerMode.clear();
    const Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* stats = db ? db->GetClass(kPerformanceStatsClass) : nullptr;
    if (stats != nullptr) {
        // Key 0 marks the end of the collections.
        for (Attrib::Key k = stats->GetFirstCollection(); k != 0; k = stats->GetNextCollection(k)) {
            const Attrib::Instance c(stats->GetCollection(k));
            u32 bp = 0;
            // The blueprint number is the first four bytes of the collection's layout; a
            // collection without a layout files its ranges under blueprint 0.
            if (c.GetLayoutPointer() != nullptr && stats->GetLayoutSize() >= 4) std::memcpy(&bp, c.GetLayoutPointer(), 4);
            const unsigned n = c.Get(PerformanceKeys::performanceRanges).GetLength();
            for (unsigned i = 0; i < n; ++i) {
                // A later record for the same blueprint and type replaces the earlier one.
                PerformanceRangeRecord r{};
                if (ReadInfoRecord(c, PerformanceKeys::performanceRanges, i, r))
                    ThePerformanceRangeMap[BluePrintType(bp)][r.mType] = {r.mMin, r.mMax};
            }
        }
    }
    // Runs even without a statistics class. A boundary that cannot be read stays 0.
    for (BluePrintType bp = 0; bp < 4; ++bp) {
        const Attrib::Instance tiers(Attrib::FindCollection(kPerformanceTiersClass, kTierCollections[bp]));
        float t0 = 0.0f, t1 = 0.0f;
        ReadInfoRecord(tiers, PerformanceKeys::TierBoundaries, 0, t0);
        ReadInfoRecord(tiers, PerformanceKeys::TierBoundaries, 1, t1);
        global_GroupDefinitionPerMode[bp][0] = t0;
        global_GroupDefinitionPerMode[bp][1] = t1;
    }
    Physics_Info_initialized = true;
}

bool IsInitialized() { return Physics_Info_initialized; }

// Returns a reference into the map, so a caller that writes through it changes the range for all
// later ratings.
PerformanceRange& RangeFor(BluePrintType bp, u32 type) { return ThePerformanceRangeMap[bp][type]; }

// Ask only for tiers 0 and 1: another index adds an entry to the map that TierOfLevel walks.
float TierThreshold(BluePrintType bp, unsigned tier) { return global_GroupDefinitionPerMode[bp][tier]; }

// Blueprint 0, like any number other than 1 to 3, is rated by grip.
u32 GetPerformanceTypeAssociatedWithBluePrintType(BluePrintType bp) {
    switch (bp) {
    case 1: return PERFORMANCE_DRIFT;
    case 2: return PERFORMANCE_DRAG;
    case 3: return PERFORMANCE_RIRED_CHALLENGE;
    default: return PERFORMANCE_GRIP;
    }
}

float GetPerformanceLevelFromAbsolute(float value, u32 type, BluePrintType bp) {
    const PerformanceRange r = RangeFor(bp, type);
    // A type without a range rates 0 rather than dividing by zero.
    if (r.mMax == r.mMin) return 0.0f;
    // The bound check protects the table read. With a range of 4 to 14 and lower better, a value
    // of 9 gives (14 - 9) / 10 = 0.5 and a value of 3 gives 1.1.
    const bool lowerBetter = type < NUM_PERFORMANCE_TYPES && DirectionOfPerformance[type] == 1;
    return lowerBetter ? (r.mMax - value) / (r.mMax - r.mMin) : (value - r.mMin) / (r.mMax - r.mMin);
}

// A weighted mean of levels, in which an inverted entry counts as 1 minus its level. Weights 3 and
// 1 with levels 0.8 and 0.4, the second inverted, give (2.4 + 0.6) / 4 = 0.75.
float ComputeComplexPerformance(u32 type, const PerformanceLevels& levels) {
    if (type < PERFORMANCE_GRIP || type > PERFORMANCE_STABILITY) return 0.0f;
    // The merit table has one entry for each type from 36 to 46, so the check above also keeps
    // this index in bounds.
    const Attrib::Instance merit(Attrib::FindCollection(kMeritFunctionsClass, kMeritCollections[type - PERFORMANCE_GRIP]));
    const unsigned n = merit.Get(PerformanceKeys::PerformanceWeights).GetLength();
    float sum = 0.0f, weights = 0.0f;
    for (unsigned i = 0; i < n; ++i) {
        PerformanceWeight w{};
        // A skipped entry adds neither value nor weight, so the mean is taken over the remaining
        // ones.
        if (!ReadInfoRecord(merit, PerformanceKeys::PerformanceWeights, i, w) || w.mType >= NUM_PERFORMANCE_TYPES)
            continue;
        const float x = w.mInvert ? 1.0f - levels.mLevels[w.mType] : levels.mLevels[w.mType];
        sum += w.mWeight * x;
        weights += w.mWeight;
    }
    // Weights summing to zero make no composite (0, not a division by zero).
    return weights != 0.0f ? sum / weights : 0.0f;
}

// Measures just the one figure asked for. Composite types have no figure here and read 0; they
// come from ComputeComplexPerformance.
float ComputeSinglePerformance(const vehicle& v, u32 type, bool asLevel, BluePrintType bp) {
    const Core::SimplifiedDynometer dyno(v);
    float figure = 0.0f, rpm = 0.0f;
    switch (type) {
    case 0: figure = AccelerationTime(dyno, 0.0f, 100.0f, nullptr); break;
    case 1: figure = AccelerationTime(dyno, 0.0f, 60.0f, nullptr); break;
    case 2: figure = AccelerationTime(dyno, 70.0f, 150.0f, nullptr); break;
    case 3: figure = BrakingRun(dyno, 100.0f).mTime; break;
    case 4: figure = BrakingRun(dyno, 60.0f).mTime; break;
    case 5: figure = BrakingRun(dyno, 60.0f).mDistance; break;
    case 6: figure = BrakingRun(dyno, 100.0f).mDistance; break;
    case 7: figure = DistanceRun(dyno, 0.0f, kQuarterMile).mTime; break;
    case 8: figure = DistanceRun(dyno, 0.0f, kQuarterMile).mRired; break;
    case 9: figure = DistanceRun(dyno, 0.0f, kSixtyFeet).mTime; break;
    case 10: figure = ComputeTopRired(v); break;
    case 11: figure = LateralGs(dyno, 30.0f); break;
    case 12: figure = LateralGs(dyno, 60.0f); break;
    case 13: figure = LateralGs(dyno, 100.0f); break;
    case 14: figure = CornerTime(dyno); break;
    case 30: figure = MaxInductedPower(v, rpm); break;
    // Called only for the rpm it writes to its second argument; the returned power is dropped.
    case 31: MaxInductedPower(v, rpm), figure = rpm; break;
    case 32: figure = MaxInductedTorque(v, rpm); break;
    case 33: MaxInductedTorque(v, rpm), figure = rpm; break;
    case 34: figure = v.GetLayout().MASS; break;
    case 35: {
        const float power = MaxInductedPower(v, rpm);
        figure = power != 0.0f ? v.GetLayout().MASS / power : 0.0f;
        break;
    }
    default: figure = type >= 15 && type <= 29 ? FieldFigure(v, type) : 0.0f; break;
    }
    return asLevel ? GetPerformanceLevelFromAbsolute(figure, type, bp) : figure;
}

bool AbsolutePerformanceStats::Fetch(const vehicle& v) {
    const Core::SimplifiedDynometer dyno(v);
    float* f = mFigures;
    {
        // One standing-start run serves five figures, since speed and distance targets can be
        // requested together.
        std::map<float, Core::RiredResult> speeds{{60.0f, {}}, {100.0f, {}}};
        std::map<float, Core::DistanceResult> distances{{kQuarterMile, {}}, {kSixtyFeet, {}}};
        dyno.ComputeTimeToReachSpeedsAndDistances(0.0f, speeds, distances, false, false);
        f[1] = speeds[60.0f].mTime;
        f[0] = speeds[100.0f].mTime;
        f[7] = distances[kQuarterMile].mTime;
        f[8] = distances[kQuarterMile].mRired;
        f[9] = distances[kSixtyFeet].mTime;
    }
    {
        std::map<float, Core::RiredResult> speeds{{150.0f, {}}};
        std::map<float, Core::DistanceResult> distances;
        // With the first flag set, the return value is taken as the top speed, so this run yields
        // both that and the 70 to 150 time.
        f[10] = dyno.ComputeTimeToReachSpeedsAndDistances(70.0f, speeds, distances, true, false);
        f[2] = speeds[150.0f].mTime;
        // This time is a lower-is-better figure, so a 0 would rate as an excellent car. With a
        // range of 5 to 25, 0 would give 1.25, while 50 gives -1.25.
        if (f[2] < 0.000001f) f[2] = 50.0f; // 150 never reached
    }
    const Core::RiredResult from100 = BrakingRun(dyno, 100.0f), from60 = BrakingRun(dyno, 60.0f);
    f[3] = from100.mTime, f[6] = from100.mDistance;
    f[4] = from60.mTime, f[5] = from60.mDistance;
    f[11] = LateralGs(dyno, 30.0f), f[12] = LateralGs(dyno, 60.0f), f[13] = LateralGs(dyno, 100.0f);
    float rpm = 0.0f;
    f[30] = MaxInductedPower(v, rpm);
    // rpm is reused by the torque call below, so it has to be stored before that call overwrites
    // it.
    f[31] = rpm;
    f[34] = v.GetLayout().MASS;
    f[35] = f[30] != 0.0f ? f[34] / f[30] : 0.0f;
    f[32] = MaxInductedTorque(v, rpm);
    f[33] = rpm;
    f[14] = CornerTime(dyno);
    for (u32 t = 15; t <= 29; ++t) f[t] = FieldFigure(v, t);
    // True only if both the top speed and the 0 to 100 time came out positive; the figures are
    // filled in either case.
    return f[10] > 0.0f && f[0] > 0.0f;
}

// Clears figures and levels but keeps the blueprint.
void Performance::Default() {
    mStats = {};
    mLevels = {};
}

// An invalid vehicle leaves the earlier figures and levels in place. For a valid one the result is
// true whatever the figures' own Fetch returned.
bool Performance::Fetch(const vehicle& v) {
    if (!v.IsValid()) return false;
    mStats.Fetch(v);
    RemapAndComputeComplex();
    return true;
}

// The figures do not depend on the blueprint, so only the levels are worked out again and nothing
// is measured.
void Performance::SetBluePrintType(BluePrintType bp) {
    mBluePrint = bp;
    RemapAndComputeComplex();
}

// The absolute levels must all be set before the composites, which are computed from them.
void Performance::RemapAndComputeComplex() {
    for (u32 t = 0; t < kNumAbsoluteTypes; ++t)
        mLevels.mLevels[t] = GetPerformanceLevelFromAbsolute(mStats.mFigures[t], t, mBluePrint);
    ComputeComplexPerformances();
}

void Performance::ComputeComplexPerformances() {
    // Each composite is stored before the next is computed. A merit entry naming a lower-numbered
    // composite thus sees this pass's level, and one naming a higher number sees the level from
    // before. The raw mean then passes through the composite's own range.
    for (u32 t = PERFORMANCE_GRIP; t <= PERFORMANCE_STABILITY; ++t)
        mLevels.mLevels[t] = GetPerformanceLevelFromAbsolute(ComputeComplexPerformance(t, mLevels), t, mBluePrint);
}

CorrectedPerformance::CorrectedPerformance(const pvehicle& pv, const BluePrintType& bp) {
    Prepare(pv, bp);
    PlainRecompute(pv);
}

// Sets up two pairs of ends. The measured pair comes from the dynometer and serves to place the
// car; the reference pair starts as a copy of it and takes over the stored figures where there are
// any.
void CorrectedPerformance::Prepare(const pvehicle& pv, BluePrintType bp) {
    mBluePrint = bp;
    mStockReference = Performance(bp);
    mHighReference = Performance(bp);
    mStockMeasured = Performance(bp);
    mHighMeasured = Performance(bp);
    // Starting from null collections lets the IsValid test below tell whether Extrema found the
    // vehicles.
    vehicle stock(static_cast<const Attrib::Collection*>(nullptr), 0), high(static_cast<const Attrib::Collection*>(nullptr), 0);
    Extrema(pv, bp, stock, high);
    if (stock.IsValid() && high.IsValid()) {
        mStockMeasured.Fetch(stock);
        mHighMeasured.Fetch(high);
    } else {
        // Without a full list the car stands for both ends, so the span in PlainRecompute is 0 and
        // the car is placed at the stock end.
        const vehicle car(pv.vehicle(0), 0);
        mStockMeasured.Fetch(car);
        mHighMeasured.Fetch(car);
    }
    mStockReference.mStats = mStockMeasured.mStats;
    mHighReference.mStats = mHighMeasured.mStats;
    const unsigned n = NumMeasured(stock);
    for (unsigned i = 0; i < n; ++i) {
        const PerformanceValue s = Measured(stock, i);
        if (s.mType >= NUM_PERFORMANCE_TYPES) continue;
        mStockReference.mStats.mFigures[s.mType] = s.mValue;
        // The type is taken from the stock list alone, so both lists must hold their types in the
        // same order.
        mHighReference.mStats.mFigures[s.mType] = Measured(high, i).mValue; // parallel lists; missing reads 0
    }
    // The levels still rest on no figures at this point and must be derived after the stored ones
    // are in.
    mStockReference.RemapAndComputeComplex();
    mHighReference.RemapAndComputeComplex();
}

// Needs the ends made by Prepare. The car's level for the blueprint's composite is placed between
// the measured ends: stock 0.2, high 0.8 and car 0.5 give x = 0.5. A listed figure of 150 at stock
// and 210 at the high end then becomes 180.
void CorrectedPerformance::PlainRecompute(const pvehicle& pv) {
    Performance p(mBluePrint);
    p.Fetch(vehicle(pv.vehicle(0), 0));
    const u32 k = GetPerformanceTypeAssociatedWithBluePrintType(mBluePrint);
    const float span = mHighMeasured.mLevels.mLevels[k] - mStockMeasured.mLevels.mLevels[k];
    // Equal stock and high-end levels place the car at the stock end.
    const float x =
        span != 0.0f
            ? PhysicsMath::ClampRange((p.mLevels.mLevels[k] - mStockMeasured.mLevels.mLevels[k]) / span, 0.0f, 1.0f)
            : 0.0f;
    // Start from the car's own figures, so that types missing from the measured list keep them.
    mStats = p.mStats;
    vehicle stock(static_cast<const Attrib::Collection*>(nullptr), 0), high(static_cast<const Attrib::Collection*>(nullptr), 0);
    Extrema(pv, mBluePrint, stock, high);
    const unsigned n = NumMeasured(stock);
    for (unsigned i = 0; i < n; ++i) {
        const u32 t = Measured(stock, i).mType;
        if (t >= NUM_PERFORMANCE_TYPES) continue;
        mStats.mFigures[t] =
            mStockReference.mStats.mFigures[t] * (1.0f - x) + mHighReference.mStats.mFigures[t] * x;
    }
    // The levels in p belong to the figures before blending, so they are derived afresh from the
    // blended ones.
    Performance own(mBluePrint);
    own.mStats = mStats;
    own.RemapAndComputeComplex();
    mLevels = own.mLevels;
}

void CorrectedPerformance::Compute(const pvehicle& pv, BluePrintType bp) {
    Prepare(pv, bp);
    PlainRecompute(pv);
}

// Keeps the ends of the last Prepare, so it suits a car whose blueprint and end vehicles have not
// changed; otherwise use Compute.
void CorrectedPerformance::Recompute(const pvehicle& pv) { PlainRecompute(pv); }

BiasedCorrectedPerformance::BiasedCorrectedPerformance(const pvehicle& pv, const BluePrintType& bp)
    : CorrectedPerformance(pv, bp) {
    ApplyBias(pv);
}

// base must not carry the bias yet, because ApplyBias adds to whatever levels it is given.
BiasedCorrectedPerformance::BiasedCorrectedPerformance(const CorrectedPerformance& base, const pvehicle& pv)
    : CorrectedPerformance(base) {
    ApplyBias(pv);
}

void BiasedCorrectedPerformance::Compute(const pvehicle& pv, BluePrintType bp) {
    CorrectedPerformance::Compute(pv, bp);
    ApplyBias(pv);
}

void BiasedCorrectedPerformance::Recompute(const pvehicle& pv) {
    PlainRecompute(pv);
    ApplyBias(pv);
}

void BiasedCorrectedPerformance::ApplyBias(const pvehicle& pv) {
    vehicle stock(static_cast<const Attrib::Collection*>(nullptr), 0), high(static_cast<const Attrib::Collection*>(nullptr), 0);
    Extrema(pv, mBluePrint, stock, high);
    const unsigned n = stock.Get(PerformanceKeys::PerformanceBias).GetLength();
    const unsigned nh = high.Get(PerformanceKeys::PerformanceBias).GetLength();
    for (unsigned i = 0; i < n; ++i) {
        PerformanceValue b{};
        if (!ReadInfoRecord(stock, PerformanceKeys::PerformanceBias, i, b) || b.mType >= NUM_PERFORMANCE_TYPES)
            continue;
        // The stock bias stands in when the high-end list has no entry for this type.
        float c = b.mValue;
        for (unsigned j = 0; j < nh; ++j) {
            PerformanceValue h{};
            if (ReadInfoRecord(high, PerformanceKeys::PerformanceBias, j, h) && h.mType == b.mType) c = h.mValue;
        }
        float& s = mStockReference.mLevels.mLevels[b.mType];
        float& hi = mHighReference.mLevels.mLevels[b.mType];
        float& own = mLevels.mLevels[b.mType];
        // x must be taken before the ends move. With ends 0.2 and 0.8, a level of 0.5 and biases
        // 0.1 and 0.3, x is 0.5 and the level becomes 0.7, still halfway between the new ends 0.3
        // and 1.1. It is not clamped, so a level outside the ends extrapolates.
        const float x = hi != s ? (own - s) / (hi - s) : 0.0f;
        s += b.mValue;
        hi += c;
        own += b.mValue * (1.0f - x) + c * x;
    }
}

// For the blueprint's own composite the map is walked in tier order and the first threshold above
// the level wins. Thresholds 0.3 and 0.6 put 0.3 itself in tier 1 and 0.7 in tier 2.
int TierOfLevel(float level, u32 type, BluePrintType bp) {
    if (type == GetPerformanceTypeAssociatedWithBluePrintType(bp)) {
        for (const auto& [tier, threshold] : global_GroupDefinitionPerMode[bp])
            if (threshold > level) return int(tier);
        return 2;
    }
    // Other types are cut into equal thirds: 0.5 gives tier 1. The cap at 0.99 keeps a level of 1
    // or more in tier 2, since 3 * 0.99 truncates to 2.
    return int(3.0f * PhysicsMath::ClampRange(level, 0.0f, 0.99f));
}

// Builds the full corrected performance on each call, dynometer runs included. A type out of range
// is treated as level 0.
int GetTier(const pvehicle& pv, u32 type, BluePrintType bp) {
    const CorrectedPerformance cp(pv, bp);
    return TierOfLevel(type < NUM_PERFORMANCE_TYPES ? cp.mLevels.mLevels[type] : 0.0f, type, bp);
}

float GetPerformanceBlendingToMatch(const pvehicle& pv, const PerformanceMatching& request, BluePrintType bp) {
    if (request.mType >= NUM_PERFORMANCE_TYPES) return 0.0f;
    const CorrectedPerformance cp(pv, bp);
    const float a = cp.mStockReference.mLevels.mLevels[request.mType];
    const float b = cp.mHighReference.mLevels.mLevels[request.mType];
    // Equal ends leave nothing to blend and would divide by zero.
    if (a == b) return 0.0f;
    // An absolute request is turned into a level with the same range as the ends, so the two can
    // be compared.
    const float target = request.mIsLevel ? request.mValue : GetPerformanceLevelFromAbsolute(request.mValue, request.mType, bp);
    return DirectionOfPerformance[request.mType] == 1 ? (b - target) / (b - a) : (target - a) / (b - a);
}

// No targets are requested; the run from 100 mph is made for its returned top speed alone.
float ComputeTopRired(const vehicle& v) {
    const Core::SimplifiedDynometer dyno(v);
    std::map<float, Core::RiredResult> speeds;
    std::map<float, Core::DistanceResult> distances;
    return dyno.ComputeTimeToReachSpeedsAndDistances(100.0f, speeds, distances, true, false);
}

void ComputeTimeToReachRired(const vehicle& v, float fromMph, float toMph, float& time, float& distance) {
    const Core::SimplifiedDynometer dyno(v);
    time = AccelerationTime(dyno, fromMph, toMph, &distance);
}

// The distance is in metres, while both the starting and the resulting speed are in mph.
void ComputeTimeToReachDistance(const vehicle& v, float fromMph, float metres, float& time, float& riredMph) {
    const Core::SimplifiedDynometer dyno(v);
    const Core::DistanceResult r = DistanceRun(dyno, fromMph, metres);
    time = r.mTime, riredMph = r.mRired;
}

void ComputeBrakingTimeAndDistance(const vehicle& v, float fromMph, float& time, float& distance) {
    const Core::SimplifiedDynometer dyno(v);
    const Core::RiredResult r = BrakingRun(dyno, fromMph);
    time = r.mTime, distance = r.mDistance;
}

// Builds a dynometer for the one call; for several speeds of one vehicle,
// AbsolutePerformanceStats::Fetch shares a single one.
float ComputeMaxLateralGs(const vehicle& v, float speed) {
    const Core::SimplifiedDynometer dyno(v);
    return LateralGs(dyno, speed);
}

} // namespace Physics::Info
