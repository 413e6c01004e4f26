// Sample performance parts, sliders and rating tables.
#include "tools/attrib/performance_writer.h"

#include "cars/data/car_attrib_format.h"
#include "gameplay/race/race_tuning_format.h"
#include "tools/attrib/sample_vaults.h"

#include <cstring>

namespace kltools {
namespace {

namespace Up = Refactor::Physics::Upgrades;
namespace Info = Physics::Info;
using Attrib::Gen::VehicleLayout;


// Copies the elements as raw memory, so T has to be a plain struct or number without pointers or
// owned data. An empty vector returns no bytes and skips the memcpy, as data() may then be null.
template <class T>
std::vector<uint8_t> PerformanceBytes(const std::vector<T>& values) {
    std::vector<uint8_t> b(values.size() * sizeof(T));
    if (!values.empty()) std::memcpy(b.data(), values.data(), b.size());
    return b;
}

// The element size comes from T, but the type is only a name that gets hashed, and the compiler
// cannot check that the two belong together. The count is cut to 16 bits.
template <class T>
AttribEntrySpec Records(uint32_t key, const char* type, const std::vector<T>& values) {
    return AttribEntrySpec::ArrayOf(key, stringhash32(type), sizeof(T), uint16_t(values.size()), PerformanceBytes(values));
}

// Each reference is the target's class key, the hash of its name and a zero word. Nothing checks
// that the target exists, so a misspelt name still builds.
AttribEntrySpec Refs(uint32_t key, uint32_t classKey, const std::vector<std::string>& names) {
    std::vector<Attrib::Gen::RefWords> refs;
    for (const std::string& n : names) refs.push_back({classKey, stringhash32(n.c_str()), 0});
    return Records(key, "Attrib::RefSpec", refs);
}

Attrib::Gen::RefWords PerformanceRefTo(uint32_t classKey, const char* name) { return {classKey, stringhash32(name), 0}; }

// The default layout size of 0 suits classes whose collections hold entries only. A class whose
// collections fill mLayout has to pass its size.
void AddClass(VaultWriter& v, uint32_t key, uint32_t layoutSize = 0) {
    AttribClassSpec c;
    c.mKey = key;
    c.mLayoutSize = layoutSize;
    c.mTableSlots = 4;
    v.AddClass(c);
}

// Sets only the key and class and does not touch the vault; callers fill in the entries or layout
// and then add the collection themselves.
AttribCollectionSpec PerformanceCollection(uint32_t classKey, const char* name) {
    AttribCollectionSpec c;
    c.mKey = stringhash32(name);
    c.mClass = classKey;
    return c;
}

// The attribute is found by the hash of its name, so the string must match the vehicle attribute's
// spelling and case exactly: "Mu0" and "MU0" give different keys.
Up::PhysicsUpgrade VehicleUpgrade(const char* attribute, float power) {
    Up::PhysicsUpgrade u{};
    u.mTargetClass = Attrib::Gen::kVehicleClass;
    u.mTargetAttribute = stringhash32(attribute);
    u.mMember = -1;
    u.mPower = power;
    return u;
}

// A part's physics: one upgrade set of one upgrade at scale 1, named after the part.
AttribCollectionSpec PartPhysics(VaultWriter& v, const char* name, const Up::PhysicsUpgrade& upgrade) {
    // The suffix gives the set a name derived from its part, so a part called "x" refers to the
    // set "x_set". The same string makes both the set's key and the reference below.
    const std::string set = std::string(name) + "_set";
    AttribCollectionSpec s = PerformanceCollection(Up::kPhysicsUpgradeSetClass, set.c_str());
    s.mEntries.push_back(Records(Up::Keys::PhysicsUpgrades, "PhysicsUpgrade", std::vector{upgrade}));
    v.AddCollection(s);
    AttribCollectionSpec p = PerformanceCollection(Up::kPartPhysicsClass, name);
    const Up::UpgradeDescription d{PerformanceRefTo(Up::kPhysicsUpgradeSetClass, set.c_str()), 1.0f};
    p.mEntries.push_back(Records(Up::Keys::UpgradeDescriptions, "UpgradeDescription", std::vector{d}));
    // The set is already in the vault, but the part is returned without being added. Callers can
    // thus append more entries first, and have to add it themselves or the set is left with no
    // part referring to it.
    return p;
}

// A car_part whose kit 0 has the part-physics collection of its own name.
void AddCarPart(VaultWriter& v, const char* name) {
    AttribCollectionSpec c = PerformanceCollection(CarAttrib::kCarPartClass, name);
    c.mLayout.assign(sizeof(CarPartLayout), 0);
    // The reference carries the part's own name under another class, so the part physics must be
    // added under exactly that name.
    c.mEntries.push_back(Refs(Up::Keys::physics, Up::kPartPhysicsClass, {name}));
    v.AddCollection(c);
}

// The target covers 80 to 120 percent of one vehicle attribute. The whole layout is one struct,
// which has to match the layout size given to the class in AddPerformanceClasses.
void AddTuningTarget(VaultWriter& v, const char* name, const char* attribute) {
    AttribCollectionSpec c = PerformanceCollection(kTuningTargetClass, name);
    Up::TuningTargetLayout t{};
    t.mPercentLow = 80.0f;
    t.mPercentHigh = 120.0f;
    t.mTargetClass = Attrib::Gen::kVehicleClass;
    t.mTargetAttribute = stringhash32(attribute);
    c.mLayout = PerformanceBytes(std::vector{t});
    v.AddCollection(c);
}

void AddParts(VaultWriter& v) {
    AttribCollectionSpec engine = PartPhysics(v, kSampleEngineStagePart, VehicleUpgrade("TORQUE_CURVE", kSampleEngineStagePower));
    // Adds to the entries PartPhysics has already made, giving this part an influence of 0.3 on
    // the 0 to 60 mph figure. It has to happen before the collection is added.
    engine.mEntries.push_back(Records(Up::Keys::InfluenceOnFEPerformanceBars, "PerformanceBarInfluence",
                                      std::vector<Up::PerformanceBarInfluence>{{Physics::PERFORMANCE_TIME_0_TO_60_MPH, 0.3f}}));
    v.AddCollection(engine);
    AddCarPart(v, kSampleEngineStagePart);
    // The staged engine part's other stages (tools/attrib/sample_vaults): stock, and the whole upgrade.
    v.AddCollection(PerformanceCollection(Up::kPartPhysicsClass, kSampleEngineStage0Physics));
    // The inner call runs first and adds the upgrade set, then the outer one adds the part that
    // refers to it.
    v.AddCollection(PartPhysics(v, kSampleEngineStage2Physics, VehicleUpgrade("TORQUE_CURVE", kSampleEngineStage2Power)));

    AttribCollectionSpec turbo = PartPhysics(v, kSampleTurboPart, VehicleUpgrade("INDUCTION_GAIN_REDLINE", kSampleTurboPower));
    // The car keeps its own turbo collection, named again here as a part would
    // that brings another.
    turbo.mEntries.push_back(Refs(Up::Keys::ForcedInduction, Up::kForcedInductionClass, {kSampleCarName}));
    // The braces zero every field, so whatever is not assigned below is written as 0.
    Up::PhysicsValueModifier heavier{};
    heavier.mTargetClass = Attrib::Gen::kVehicleClass;
    heavier.mTargetAttribute = stringhash32("MASS");
    heavier.mOperation = 1;
    heavier.mValue = kSampleTurboMass;
    turbo.mEntries.push_back(Records(Up::Keys::ValueModifiers, "PhysicsValueModifier", std::vector{heavier}));
    v.AddCollection(turbo);
    AddCarPart(v, kSampleTurboPart);

    AttribCollectionSpec tyres = PartPhysics(v, kSampleTyresPart, VehicleUpgrade("Mu0", kSampleTyresPower));
    // Sports tyres open the handling slider over its whole range.
    const Up::PhysicsTuningSliderUnlock unlock{PerformanceRefTo(Up::kTuningSliderClass, kSampleSliderHandling), 1.0f};
    tyres.mEntries.push_back(Records(Up::Keys::PhysicsTuningSliderUnlocks, "PhysicsTuningSliderUnlock", std::vector{unlock}));
    v.AddCollection(tyres);
    AddCarPart(v, kSampleTyresPart);

    // Stock brakes upgrade nothing; they open the ride height and brake sliders.
    AttribCollectionSpec brakes = PerformanceCollection(Up::kPartPhysicsClass, kSampleStockBrakePhysics);
    // With 1.0 as the whole range, the brake slider opens fully and the ride height slider only to
    // 0.5. Both unlocks sit in one entry, because they share one key.
    const std::vector<Up::PhysicsTuningSliderUnlock> stockRanges = {
        {PerformanceRefTo(Up::kTuningSliderClass, kSampleSliderRideHeight), 0.5f}, {PerformanceRefTo(Up::kTuningSliderClass, kSampleSliderBrakes), 1.0f}};
    brakes.mEntries.push_back(Records(Up::Keys::PhysicsTuningSliderUnlocks, "PhysicsTuningSliderUnlock", stockRanges));
    v.AddCollection(brakes);

    // The kit and its part physics share one name and so one key; the class alone tells them
    // apart. The kit refers to the part physics through the reference entry below.
    v.AddCollection(PartPhysics(v, kSampleSuspensionKit, VehicleUpgrade("SPRING_RATE", kSampleSuspensionPower)));
    AttribCollectionSpec kit = PerformanceCollection(Up::kCarKitClass, kSampleSuspensionKit);
    kit.mEntries.push_back(Refs(Up::Keys::physics, Up::kPartPhysicsClass, {kSampleSuspensionKit}));
    v.AddCollection(kit);
}

void AddSliders(VaultWriter& v) {
    // A slider works on a vehicle attribute in two steps: it refers to a tuning target, and the
    // target names the attribute. Each slider here has one target.
    AddTuningTarget(v, kSampleSpringTarget, "SPRING_RATE");
    AddTuningTarget(v, kSampleTorqueTarget, "TORQUE_CURVE");
    AttribCollectionSpec handling = PerformanceCollection(Up::kTuningSliderClass, kSampleSliderHandling);
    const Up::PhysicsTuningDescription springs{PerformanceRefTo(kTuningTargetClass, kSampleSpringTarget), 1, {}};
    handling.mEntries.push_back(Records(Up::Keys::tunings, "PhysicsTuningDescription", std::vector{springs}));
    v.AddCollection(handling);
    AddTuningTarget(v, kSampleRideHeightTarget, "RIDE_HEIGHT");
    AddTuningTarget(v, kSampleBrakeTarget, "BRAKE_TORQUE");
    const struct {
        const char* mSlider;
        const char* mTarget;
    } single[] = {{kSampleSliderRideHeight, kSampleRideHeightTarget}, {kSampleSliderBrakes, kSampleBrakeTarget}};
    // Ride height and brakes differ only in their names, so one loop builds both. A further slider
    // with a single target needs its AddTuningTarget call as well as a row in the table.
    for (const auto& s : single) {
        AttribCollectionSpec c = PerformanceCollection(Up::kTuningSliderClass, s.mSlider);
        const Up::PhysicsTuningDescription d{PerformanceRefTo(kTuningTargetClass, s.mTarget), 1, {}};
        c.mEntries.push_back(Records(Up::Keys::tunings, "PhysicsTuningDescription", std::vector{d}));
        v.AddCollection(c);
    }
    // Torque belongs to the curve slider class, which refers to its target directly instead of
    // through a tuning description. The switch-off value is a single 4-byte zero typed as "int".
    AttribCollectionSpec torque = PerformanceCollection(Up::kCurveSliderClass, kSampleSliderTorque);
    torque.mEntries.push_back(Refs(Up::Keys::CurveTarget, kTuningTargetClass, {kSampleTorqueTarget}));
    torque.mEntries.push_back(Records(Up::Keys::CurveSwitchOff, "int", std::vector<uint32_t>{0}));
    v.AddCollection(torque);
}

// Level 0 to 1 between a plain saloon and a track car, per blueprint.
void AddRatings(VaultWriter& v) {
    using namespace Physics;
    // Each row is a figure and its two bounds, the smaller number first even where less is better:
    // 0 to 60 mph runs from 3 to 9 seconds.
    std::vector<Info::PerformanceRangeRecord> ranges = {
        {PERFORMANCE_TIME_0_TO_100_MPH, 8.0f, 25.0f},      {PERFORMANCE_TIME_0_TO_60_MPH, 3.0f, 9.0f},
        {PERFORMANCE_TIME_70_TO_150_MPH, 10.0f, 40.0f},    {PERFORMANCE_TIME_100_TO_0_MPH, 3.0f, 6.0f},
        {PERFORMANCE_TIME_60_TO_0_MPH, 2.0f, 4.0f},        {PERFORMANCE_DISTANCE_60_TO_0_MPH, 25.0f, 40.0f},
        {PERFORMANCE_DISTANCE_100_TO_0_MPH, 80.0f, 160.0f}, {PERFORMANCE_TIME_QUARTER_MILE, 10.0f, 16.0f},
        {PERFORMANCE_RIRED_QUARTER_MILE_MPH, 90.0f, 150.0f}, {PERFORMANCE_TIME_60_FEET, 1.5f, 3.0f},
        {PERFORMANCE_TOPSPEED, 120.0f, 220.0f},            {PERFORMANCE_MAX_GS_30_MPH, 1.1f, 1.8f},
        {PERFORMANCE_MAX_GS_60_MPH, 1.1f, 1.8f},           {PERFORMANCE_MAX_GS_100_MPH, 1.1f, 1.8f},
        {PERFORMANCE_MIN_TIME_CORNER, 3.0f, 8.0f},         {PERFORMANCE_DOWNFORCE, 0.0f, 1.0f},
        {PERFORMANCE_DRAG_COEFFICIENT, 0.2f, 0.6f},        {PERFORMANCE_WEIGHT, 900.0f, 1800.0f},
        {PERFORMANCE_WEIGHT_TO_POWER_RATIO, 3.0f, 10.0f},
    };
    // The composites weigh levels already: they keep their value as their level.
    for (uint32_t t = PERFORMANCE_GRIP; t <= PERFORMANCE_STABILITY; ++t) ranges.push_back({t, 0.0f, 1.0f});
    // The order matters: the index is written as the blueprint number and also picks the tier
    // collection, so "performance_drag" is blueprint 2 and goes with tier collection 2.
    const char* names[4] = {"performance_grip", "performance_drift", "performance_drag", "performance_rired_challenge"};
    for (uint32_t bp = 0; bp < 4; ++bp) {
        AttribCollectionSpec c = PerformanceCollection(Info::kPerformanceStatsClass, names[bp]);
        // The layout is the blueprint number alone, one 4-byte word, matching the size of 4 the
        // class is added with. All four blueprints get the same ranges.
        c.mLayout = PerformanceBytes(std::vector<uint32_t>{bp});
        c.mEntries.push_back(Records(Info::PerformanceKeys::performanceRanges, "PerformanceRange", ranges));
        v.AddCollection(c);
        AttribCollectionSpec tiers;
        tiers.mKey = Info::kTierCollections[bp];
        tiers.mClass = Info::kPerformanceTiersClass;
        // Two boundaries divide the levels 0 to 1 into three tiers, at 0.4 and 0.7.
        tiers.mEntries.push_back(Records(Info::PerformanceKeys::TierBoundaries, "float", std::vector<float>{0.4f, 0.7f}));
        v.AddCollection(tiers);
    }
    // The composites GRIP to STABILITY: the figures each set-up lives by.
    using W = Info::PerformanceWeight;
    // The rows run in the order of the composites, and each record ends in its weight. Weights are
    // written as they stand and not scaled to a sum of one: the five for grip add up to 7.
    const std::vector<W> weights[11] = {
        {{PERFORMANCE_MAX_GS_60_MPH, 0, {}, 2.0f}, {PERFORMANCE_MAX_GS_100_MPH, 0, {}, 2.0f},
         {PERFORMANCE_TIME_0_TO_60_MPH, 0, {}, 1.0f}, {PERFORMANCE_DISTANCE_60_TO_0_MPH, 0, {}, 1.0f},
         {PERFORMANCE_TOPSPEED, 0, {}, 1.0f}},                                                      // grip
        {{PERFORMANCE_MAX_GS_30_MPH, 0, {}, 2.0f}, {PERFORMANCE_MAX_GS_60_MPH, 0, {}, 1.0f},
         {PERFORMANCE_TIME_0_TO_60_MPH, 0, {}, 1.0f}},                                              // drift
        {{PERFORMANCE_TIME_QUARTER_MILE, 0, {}, 2.0f}, {PERFORMANCE_TIME_0_TO_60_MPH, 0, {}, 1.0f},
         {PERFORMANCE_TIME_60_FEET, 0, {}, 1.0f}},                                                  // drag
        {{PERFORMANCE_TIME_60_FEET, 0, {}, 1.0f}, {PERFORMANCE_WEIGHT_TO_POWER_RATIO, 0, {}, 1.0f}}, // wheelie
        {{PERFORMANCE_TOPSPEED, 0, {}, 2.0f}, {PERFORMANCE_TIME_70_TO_150_MPH, 0, {}, 1.0f}},       // speed challenge
        {{PERFORMANCE_TIME_0_TO_100_MPH, 0, {}, 1.0f}},
        {{PERFORMANCE_TIME_100_TO_0_MPH, 0, {}, 1.0f}},
        {{PERFORMANCE_MAX_GS_60_MPH, 0, {}, 1.0f}},
        {{PERFORMANCE_TOPSPEED, 0, {}, 1.0f}},
        {{PERFORMANCE_WEIGHT, 0, {}, 1.0f}},
        {{PERFORMANCE_MAX_GS_100_MPH, 0, {}, 1.0f}, {PERFORMANCE_DOWNFORCE, 0, {}, 1.0f}},       // stability
    };
    // Row i goes under merit key i, so a row inserted in the middle would shift every later
    // composite to the wrong key. The limit of 11 has to follow the array size.
    for (unsigned i = 0; i < 11; ++i) {
        AttribCollectionSpec m;
        m.mKey = Info::kMeritCollections[i];
        m.mClass = Info::kMeritFunctionsClass;
        m.mEntries.push_back(Records(Info::PerformanceKeys::PerformanceWeights, "PerformanceWeight", weights[i]));
        v.AddCollection(m);
    }
}

} // namespace

// These are the names Records hashes for its entries, with sizes in bytes: a range holds an index
// and two floats, so 12. The types "int", "float" and "Attrib::RefSpec" are used as well but not
// listed, so the database needs them from elsewhere.
std::vector<AttribTypeSpec> PerformanceAttribTypes() {
    return {{"UpgradeDescription", 16},       {"PhysicsUpgrade", 20},         {"PhysicsValueModifier", 32},
            {"PhysicsTuningPreset", 20},      {"PhysicsTuningSliderUnlock", 16}, {"PhysicsTuningDescription", 16},
            {"PerformanceBarInfluence", 8},   {"PerformanceRange", 12},       {"PerformanceWeight", 12},
            {"PerformanceValue", 8},          {"Curve", uint32_t(sizeof(Curve))}};
}

// Six classes hold entries only, and the two below also have a layout. The car part and car kit
// classes, which AddParts fills too, are not among them.
void AddPerformanceClasses(VaultWriter& v) {
    for (uint32_t cls : {Up::kPartPhysicsClass, Up::kPhysicsUpgradeSetClass, Up::kTuningSliderClass, Up::kCurveSliderClass,
                         Info::kPerformanceTiersClass, Info::kMeritFunctionsClass})
        AddClass(v, cls);
    AddClass(v, kTuningTargetClass, sizeof(Up::TuningTargetLayout));
    AddClass(v, Info::kPerformanceStatsClass, 4); // the blueprint type the ranges are for
}

// Returns eight names, the sample car and the high-end car repeated for each blueprint. Blueprint
// bp has its pair at indexes 2 * bp and 2 * bp + 1.
std::vector<std::string> SampleBlueprintVehicles() {
    std::vector<std::string> out;
    for (int bp = 0; bp < 4; ++bp) out.insert(out.end(), {kSampleCarName, kSampleHighEndCarName});
    return out;
}

VehicleSpec SampleHighEndVehicleSpec() {
    VehicleSpec s = SampleVehicleSpec();
    // This comes before the Mu0 loop below, which scales only the arrays already present.
    AddSampleAxlePairArrays(s);
    s.mName = kSampleHighEndCarName;
    // Edits the copied layout bytes in place through the struct, so mLayout must already hold a
    // full VehicleLayout. The pointer is good only while the vector is not resized.
    VehicleLayout& l = *reinterpret_cast<VehicleLayout*>(s.mLayout.data());
    l.MASS -= 100.0f;
    l.SPRING_RATE = Attrib::Gen::AxlePair{l.SPRING_RATE.Front * 1.3f, l.SPRING_RATE.Rear * 1.3f};
    l.BRAKE_TORQUE = Attrib::Gen::AxlePair{l.BRAKE_TORQUE.Front * 1.2f, l.BRAKE_TORQUE.Rear * 1.2f};
    l.INDUCTION_GAIN_REDLINE = 0.15f;
    // Only the torque values grow, by 30 percent; the rest of the curve stays as in the sample
    // car.
    for (float& y : s.mTorqueCurve.mY) y *= 1.3f;
    for (auto& [key, pairs] : s.mPairArrays)
        if (key == Attrib::Gen::VehicleKeys::Mu0)
            for (Attrib::Gen::AxlePair& p : pairs) p = {p.Front * 1.15f, p.Rear * 1.15f};
    // Replaces a rating that is already in the list. If the sample spec had none, nothing would be
    // added and the car would go without one.
    for (auto& [key, value] : s.mFloats)
        if (key == RaceTuningKeys::kVehicleClassRating) value = kSampleHighEndClassRating;
    return s;
}

// The classes go in before the collections that belong to them. References hold only hashed names,
// which is why AddParts can refer to sliders that AddSliders adds afterwards.
void AddSamplePerformance(VaultWriter& v) {
    AddPerformanceClasses(v);
    AddVehicleCollection(v, SampleHighEndVehicleSpec());
    AddParts(v);
    AddSliders(v);
    AddRatings(v);
}

} // namespace kltools
