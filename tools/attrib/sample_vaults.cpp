// Sample attribute vaults.
#include "tools/attrib/frontend_sfx_writer.h"
#include "tools/attrib/car_catalogue_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/speech_attrib_writer.h"

#include "ai/aivehicle_format.h"
#include "foundation/base/name_hash.h"
#include "gameplay/gameplay_format.h"
#include "physics/dynamics/rigidbodyspecs_format.h"
#include "physics/damage/physicsdamage_format.h"
#include "physics/damage/damage_format.h"
#include "physics/vehicle/collisionreactions_format.h"
#include "tools/attrib/ai_writer.h"
#include "tools/attrib/aggression_writer.h"
#include "tools/attrib/ai_control_writer.h"
#include "render/effects/emitter_data.h"
#include "tools/attrib/effect_writer.h"
#include "tools/attrib/preset_ride_writer.h"
#include "tools/attrib/sunandsky_writer.h"
#include "tools/attrib/audiosystem_writer.h"
#include "audio/sfx/engine_audio_keys.h"
#include "tools/attrib/visual_look_writer.h"
#include "tools/attrib/lensflare_writer.h"
#include "tools/attrib/light_flare_attrib_writer.h"
#include "tools/attrib/engine_writer.h"
#include "tools/attrib/camera_shot_writer.h"
#include "tools/attrib/camera_writer.h"
#include "sim/sim/sim_settings.h"
#include "sim/sim/sim_surface.h"
#include "world/dynamic_surface.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/attrib/performance_writer.h"
#include "tools/attrib/race_tuning_writer.h"
#include "tools/attrib/event_tuning_writer.h"
#include "tools/attrib/nis_candidate_writer.h"
#include "tools/attrib/fe_global_writer.h"
#include "tools/attrib/fe_tuning_writer.h"
#include "tools/attrib/fe_cameras_writer.h"
#include "cars/data/auto_sculpt.h"
#include "fe/garage/package_format.h"
#include "fe/garage/part_camera_format.h"
#include "save/fe_global_format.h"
#include "tools/common/byte_writer.h"

#include <cstring>
#include <iterator>

namespace kltools {

namespace {

Attrib::Definition Field(const char* name, const char* type, uint16_t offset, uint16_t size, uint8_t flags,
                         uint16_t maxCount = 0) {
    return DefinitionOf(stringhash32(name), stringhash32(type), offset, size, flags, maxCount);
}

// A table_data layout block: up to 100 floats in place, then the input range.
std::vector<uint8_t> TableLayout(const std::vector<float>& values, float lo, float hi) {
    ByteWriter w;
    w.Raw(ArrayBytes(0, 4, 100, FloatBytes(values)));
    w.F32(lo);
    w.F32(hi);
    return w.Take();
}

// A rigidbodyspecs layout block: the layout record written as it is read, its
// friction pairs as in-place arrays of two.
std::vector<uint8_t> SpecsLayout(const Attrib::Gen::RigidBodySpecsLayout& specs, float wall[2], float object[2],
                                 float ground[2]) {
    std::vector<uint8_t> block(sizeof specs);
    std::memcpy(block.data(), &specs, sizeof specs);
    auto pair = [&](size_t offset, const float values[2]) {
        const std::vector<uint8_t> bytes = ArrayBytes(0, 4, 2, FloatBytes({values[0], values[1]}));
        std::memcpy(block.data() + offset, bytes.data(), bytes.size());
    };
    pair(offsetof(Attrib::Gen::RigidBodySpecsLayout, WALL_FRICTION), wall);
    pair(offsetof(Attrib::Gen::RigidBodySpecsLayout, OBJ_FRICTION), object);
    pair(offsetof(Attrib::Gen::RigidBodySpecsLayout, GROUND_FRICTION), ground);
    return block;
}

void AddRigidBodySpecs(VaultWriter& v) {
    using Attrib::Gen::RigidBodySpecsLayout;
    AttribClassSpec specs;
    specs.mKey = Attrib::Gen::kRigidBodySpecsClass;
    for (const Attrib::Gen::RigidBodySpecsField& f : Attrib::Gen::kRigidBodySpecsFields) {
        const uint8_t flags = Attrib::kDefInLayout | (f.mArrayCapacity ? Attrib::kDefArray : 0);
        specs.mDefinitions.push_back(Field(f.mName, f.mType, f.mOffset, f.mSize, flags, f.mArrayCapacity));
    }
    specs.mLayoutSize = sizeof(RigidBodySpecsLayout);
    v.AddClass(specs);

    // The layout record holds in-place arrays, which only the attribute
    // system constructs: the blocks are filled as zeroed bytes.
    alignas(RigidBodySpecsLayout) uint8_t baseBytes[sizeof(RigidBodySpecsLayout)] = {};
    alignas(RigidBodySpecsLayout) uint8_t carBytes[sizeof(RigidBodySpecsLayout)] = {};
    RigidBodySpecsLayout& base = *reinterpret_cast<RigidBodySpecsLayout*>(baseBytes);
    RigidBodySpecsLayout& car = *reinterpret_cast<RigidBodySpecsLayout*>(carBytes);

    // Any body without a collection of its own: unit scales, no drag, a box.
    base.WORLD_MOMENT_SCALE = base.OBJ_MOMENT_SCALE = base.GROUND_MOMENT_SCALE = UMath::Vector3{1.0f, 1.0f, 1.0f};
    base.GRAVITY = -9.81f;
    base.SLEEP_SPEED = 0.1f;
    float wall[2] = {0.5f, 0.4f}, object[2] = {0.5f, 0.4f}, ground[2] = {1.0f, 0.8f};
    AttribCollectionSpec fallback;
    fallback.mKey = stringhash32("default");
    fallback.mClass = specs.mKey;
    fallback.mLayout = SpecsLayout(base, wall, object, ground);
    v.AddCollection(fallback);

    // A 1,300-kg road car: the centre of gravity low and a little forward,
    // little bounce. No linear drag: the chassis's aerodynamics gives the car
    // its air drag, and the body's drag, taken over each full extent squared
    // (19.7 m^2 along the car), made nine times as much again at 0.3.
    std::memcpy(carBytes, baseBytes, sizeof carBytes);
    car.ANGULAR_DRAG = UMath::Vector3{0.6f, 0.6f, 0.6f};
    car.WORLD_RESTITUTION = UMath::Vector3{0.1f, 0.05f, 0.1f};
    car.OBJ_RESTITUTION = UMath::Vector3{0.2f, 0.1f, 0.2f};
    car.GROUND_MOMENT_SCALE = UMath::Vector3{1.5f, 1.0f, 1.5f};
    car.OBJ_COLLISION_MASS_SCALE = 1.0f;
    car.BOX_MARGIN = UMath::Vector3{0.02f, 0.02f, 0.02f};
    car.CG = UMath::Vector3{0.0f, -0.15f, 0.1f};
    car.SLEEP_SPEED = 0.25f;
    float carWall[2] = {0.6f, 0.45f}, carObject[2] = {0.5f, 0.35f}, carGround[2] = {1.1f, 0.9f};
    AttribCollectionSpec sample;
    sample.mKey = stringhash32(kSampleCarSpecsName);
    sample.mClass = specs.mKey;
    sample.mParent = fallback.mKey;
    sample.mLayout = SpecsLayout(car, carWall, carObject, carGround);
    v.AddCollection(sample);

    // A 50-kg street bin (its mass comes with the body, not the specs): free
    // to be knocked about, a livelier bounce than a car's, a light moment so
    // hits spin it, and quick to settle once it stops.
    alignas(RigidBodySpecsLayout) uint8_t binBytes[sizeof(RigidBodySpecsLayout)] = {};
    std::memcpy(binBytes, baseBytes, sizeof binBytes);
    RigidBodySpecsLayout& bin = *reinterpret_cast<RigidBodySpecsLayout*>(binBytes);
    bin.WORLD_RESTITUTION = UMath::Vector3{0.2f, 0.2f, 0.2f};
    bin.OBJ_RESTITUTION = UMath::Vector3{0.4f, 0.3f, 0.4f};
    bin.GROUND_RESTITUTION = UMath::Vector3{0.1f, 0.1f, 0.1f};
    bin.OBJ_MOMENT_SCALE = UMath::Vector3{0.8f, 0.8f, 0.8f};
    bin.LINEAR_DRAG = UMath::Vector3{0.8f, 0.8f, 0.8f};
    bin.ANGULAR_DRAG = UMath::Vector3{0.4f, 0.4f, 0.4f};
    bin.SLEEP_SPEED = 0.2f;
    float binWall[2] = {0.4f, 0.3f}, binObject[2] = {0.4f, 0.3f}, binGround[2] = {0.7f, 0.5f};
    AttribCollectionSpec prop;
    prop.mKey = stringhash32(kSampleBinSpecsName);
    prop.mClass = specs.mKey;
    prop.mParent = fallback.mKey;
    prop.mLayout = SpecsLayout(bin, binWall, binObject, binGround);
    v.AddCollection(prop);

    // The track's knockable props, named as their smackable collections: a
    // light cone that bounces off a bumper and tumbles, a road sign that
    // mostly swings over, a heavy barrel that rolls; all quick to settle.
    struct PropSpecs {
        const char* mName;
        float mBounce, mDrag, mSpinDrag;
    } const props[] = {{kSampleConePropName, 0.35f, 0.6f, 0.5f},
                       {kSampleSignPropName, 0.2f, 1.0f, 0.8f},
                       {kSampleBarrelPropName, 0.15f, 0.5f, 0.3f}};
    for (const PropSpecs& p : props) {
        alignas(RigidBodySpecsLayout) uint8_t bytes[sizeof(RigidBodySpecsLayout)] = {};
        std::memcpy(bytes, binBytes, sizeof bytes);
        RigidBodySpecsLayout& l = *reinterpret_cast<RigidBodySpecsLayout*>(bytes);
        l.OBJ_RESTITUTION = UMath::Vector3{p.mBounce, p.mBounce, p.mBounce};
        l.LINEAR_DRAG = UMath::Vector3{p.mDrag, p.mDrag, p.mDrag};
        l.ANGULAR_DRAG = UMath::Vector3{p.mSpinDrag, p.mSpinDrag, p.mSpinDrag};
        AttribCollectionSpec c;
        c.mKey = stringhash32(p.mName);
        c.mClass = specs.mKey;
        c.mParent = fallback.mKey;
        c.mLayout = SpecsLayout(l, binWall, binObject, binGround);
        v.AddCollection(c);
    }
}

// The reactions of the sample car, and a test collection whose records each
// differ, so that a test can tell which one a contact chose.
void AddCollisionReactions(VaultWriter& v) {
    using Attrib::Gen::CollisionReaction;
    using Attrib::Gen::CollisionReactionsLayout;
    AttribClassSpec reactions;
    reactions.mKey = Attrib::Gen::kCollisionReactionsClass;
    for (const Attrib::Gen::CollisionReactionsField& f : Attrib::Gen::kCollisionReactionsFields)
        reactions.mDefinitions.push_back(
            Field(f.mName, "CollisionReaction", f.mOffset, sizeof(CollisionReaction), Attrib::kDefInLayout));
    reactions.mLayoutSize = sizeof(CollisionReactionsLayout);
    v.AddClass(reactions);

    // Every record is a whole layout under "default", the one parentless.
    const auto add = [&](u32 key, u32 parent, const CollisionReactionsLayout& layout) {
        AttribCollectionSpec c;
        c.mKey = key;
        c.mClass = reactions.mKey;
        c.mParent = parent;
        c.mLayout.resize(sizeof layout);
        std::memcpy(c.mLayout.data(), &layout, sizeof layout);
        v.AddCollection(c);
    };
    const u32 fallback = stringhash32("default");
    add(fallback, 0, CollisionReactionsLayout{});

    // Sample cars are alike: a reaction that weighs or bounces one car by
    // where it is struck weighs its partner differently, so the pair's
    // momentum and energy grow (a car struck on its nose at twice its mass
    // pushed the car ahead faster than they closed). Every record is neutral.
    add(stringhash32(kSampleReactionsName), fallback, CollisionReactionsLayout{});

    CollisionReactionsLayout marked{};
    marked.RearSide = CollisionReaction{0.1f, 0.05f, -0.1f, 1.0f, {}};
    marked.Rear = CollisionReaction{0.2f, 0.0f, -0.2f, 1.5f, {}};
    marked.FrontSide = CollisionReaction{0.3f, 0.1f, 0.1f, 0.0f, {}};
    marked.Front = CollisionReaction{0.4f, 0.2f, 0.2f, 2.0f, {}};
    add(stringhash32(kTestReactionsName), fallback, marked);
}

// The handling penalty of the two damage levels: more drag, less downforce.
void AddPhysicsDamage(VaultWriter& v) {
    using Attrib::Gen::PhysicsDamageLayout;
    AttribClassSpec damage;
    damage.mKey = Attrib::Gen::kPhysicsDamageClass;
    for (const Attrib::Gen::PhysicsDamageField& f : Attrib::Gen::kPhysicsDamageFields)
        damage.mDefinitions.push_back(Field(f.mName, "float", f.mOffset, 4, Attrib::kDefInLayout));
    damage.mLayoutSize = sizeof(PhysicsDamageLayout);
    v.AddClass(damage);
    auto add = [&](uint32_t key, float drag, float downforce) {
        const PhysicsDamageLayout level{0.0f, drag, downforce};
        AttribCollectionSpec c;
        c.mKey = key;
        c.mClass = damage.mKey;
        c.mLayout.resize(sizeof level);
        std::memcpy(c.mLayout.data(), &level, sizeof level);
        v.AddCollection(c);
    };
    add(Attrib::Gen::kDamageLevel1, 1.1f, 0.9f);
    add(Attrib::Gen::kDamageLevel2, 1.25f, 0.75f);
}

// Car damage: the damagespecs of any car and of the sample car, the minimum
// damaging speed and the weights of hits from the front, the rear and the side.
void AddCarDamage(VaultWriter& v) {
    using Attrib::Gen::DamageSpecsLayout;
    AttribClassSpec specs;
    specs.mKey = Attrib::Gen::kDamageSpecsClass;
    for (const Attrib::Gen::DamageField& f : Attrib::Gen::kDamageSpecsFields)
        specs.mDefinitions.push_back(
            Field(f.mName, f.mSize == 4 ? "float" : "DamageZoneSpec", f.mOffset, f.mSize, Attrib::kDefInLayout));
    specs.mLayoutSize = sizeof(DamageSpecsLayout);
    v.AddClass(specs);
    auto addSpecs = [&](const char* name, const DamageSpecsLayout& layout, uint32_t parent) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(name);
        c.mClass = specs.mKey;
        c.mParent = parent;
        c.mLayout.resize(sizeof layout);
        std::memcpy(c.mLayout.data(), &layout, sizeof layout);
        v.AddCollection(c);
    };
    // Any car: every zone alike, a 10,000 N s hit-point unit, shock gone in 2 s.
    DamageSpecsLayout base{};
    for (Attrib::Gen::DamageZoneSpec& z : base.Zones) z.Sensitivity = 1.0f;
    base.ShockRecoveryTime = 2.0f;
    base.ShockReferenceDV = 10.0f;
    base.HitPointScale = 10.0f;
    addSpecs("default", base, 0);
    // The sample car (keyed like its pvehicle collection): softer corners and
    // nose, a tougher underside, a 5,000 N s unit.
    DamageSpecsLayout car = base;
    for (unsigned z : {4u, 5u, 6u, 7u}) car.Zones[z].Sensitivity = 1.5f;
    car.Zones[0].Sensitivity = 1.25f;
    car.Zones[9].Sensitivity = 0.5f;
    car.ShockReferenceDV = 8.0f;
    car.HitPointScale = 5.0f;
    addSpecs(kSampleCarName, car, stringhash32("default"));

    AttribClassSpec global;
    global.mKey = Attrib::Gen::kDamageGlobalClass;
    for (const Attrib::Gen::DamageField& f : Attrib::Gen::kDamageGlobalFields)
        global.mDefinitions.push_back(Field(f.mName, "float", f.mOffset, f.mSize, Attrib::kDefInLayout));
    global.mLayoutSize = sizeof(Attrib::Gen::DamageGlobalLayout);
    v.AddClass(global);
    const Attrib::Gen::DamageGlobalLayout minimum{kSampleMinDamageSpeed};
    AttribCollectionSpec g;
    g.mKey = stringhash32("default");
    g.mClass = global.mKey;
    g.mLayout.resize(sizeof minimum);
    std::memcpy(g.mLayout.data(), &minimum, sizeof minimum);
    v.AddCollection(g);

    AttribClassSpec weights;
    weights.mKey = Attrib::Gen::kDamageWeightsClass;
    weights.mDefinitions.push_back(Field("Weights", Attrib::Gen::kDamageWeightType, 0, sizeof(Attrib::Gen::DamageWeight),
                                         Attrib::kDefArray, Attrib::Gen::kDamageWeightRecords));
    v.AddClass(weights);
    std::vector<Attrib::Gen::DamageWeight> records(Attrib::Gen::kDamageWeightRecords);
    records[Attrib::Gen::kDamageWeightFront].Weight = kSampleDamageWeights[0];
    records[Attrib::Gen::kDamageWeightRear].Weight = kSampleDamageWeights[1];
    records[Attrib::Gen::kDamageWeightSide].Weight = kSampleDamageWeights[2];
    std::vector<uint8_t> bytes(records.size() * sizeof(Attrib::Gen::DamageWeight));
    std::memcpy(bytes.data(), records.data(), bytes.size());
    AttribCollectionSpec w;
    w.mKey = stringhash32("default");
    w.mClass = weights.mKey;
    w.mEntries.push_back(AttribEntrySpec::ArrayOf(stringhash32("Weights"), stringhash32(Attrib::Gen::kDamageWeightType),
                                                  sizeof(Attrib::Gen::DamageWeight),
                                                  Attrib::Gen::kDamageWeightRecords, bytes));
    v.AddCollection(w);
}

// The part lists and kits of the sample car types. Every part has art: its
// car-info record (the global bundle's part pack) is named from the car
// type, the kit and the suffix.
// The garage's data of one sample part or kit: its price and tier, offered
// in every race mode. A priced part of tier 0 is stock: the car's value does
// not count it.
FEPartData SampleGarageData(int32_t price, uint8_t tier) {
    FEPartData d{};
    d.mPrice = price;
    d.mTier = tier;
    d.mOfferedMode0 = d.mOfferedMode1 = d.mOfferedMode2 = d.mOfferedMode3 = 1;
    return d;
}

void AddSampleCars(VaultWriter& v) {
    const auto garage = [](std::vector<FEPartData> data) {
        CarPartAttribSpec p;
        p.mFEPartData = std::move(data);
        return p;
    };
    auto part = [&](const char* key, const char* suffix, uint32_t first, uint32_t last, std::vector<FEPartData> data) {
        CarPartAttribSpec p = garage(std::move(data));
        p.mKey = key, p.mSuffix = suffix, p.mFirstKit = first, p.mLastKit = last, p.mArt = true;
        return p;
    };
    // A part's variants by price and tier, each named plain and in carbon fibre.
    auto named = [](std::vector<std::pair<int32_t, uint8_t>> priced, const char* const (*names)[2]) {
        std::vector<FEPartData> data;
        for (size_t i = 0; i < priced.size(); ++i) {
            FEPartData d = SampleGarageData(priced[i].first, priced[i].second);
            d.mNameHash = bStringHash(names[i][0]), d.mCarbonNameHash = bStringHash(names[i][1]);
            data.push_back(d);
        }
        return data;
    };
    // The sculpt screen's framing of each zone of up to three regions, zone by zone.
    auto zoneCameras = [](std::vector<const char*> regions) {
        ZoneCameraSpec z;
        for (size_t r = 0; r < regions.size() && r < 3; ++r) z.mKeys[r].assign(AutoSculpt::kNumZones, stringhash32(regions[r]));
        return z;
    };
    const std::vector<CarPartAttribSpec> parts = {
        {"samplecar_body", "", "BODY", 0, 0, 0, true},
        {"samplecar_widebody_body", "", "BODY", 0, 1, 1, true},
        // Two bumpers a side, the second a tier up; the front ones take the wind tunnel.
        [&] {
            CarPartAttribSpec p = part("samplecar_bumper_front", "BUMPER_FRONT", 0, 1,
                                       named({{600, 1}, {900, 2}}, kSampleFrontBumperNames));
            p.mWindTunnel = kSampleWindTunnel;
            return p;
        }(),
        part("samplecar_bumper_rear", "BUMPER_REAR", 0, 1, named({{500, 1}, {800, 2}}, kSampleRearBumperNames)),
        part("samplecar_wheel", "WHEEL", 0, 0, {SampleGarageData(1200, 1)}),
        {"samplecar_wheel_rear", "", "WHEEL_REAR", 0, 0, 0, true},
        // The brakes are stock: a price that the car's value does not count.
        [&] {
            CarPartAttribSpec p = part("samplecar_brake", "BRAKE", 0, 0, {SampleGarageData(800, 0)});
            p.mPhysics = kSampleStockBrakePhysics; // the tuning ranges
            return p;
        }(),
        {"samplecar_headlight_left", "", "HEADLIGHT_LEFT", 0, 0, 0, true},
        {"samplecar_headlight_right", "", "HEADLIGHT_RIGHT", 0, 0, 0, true},
        {"samplecar_brakelight_left", "", "BRAKELIGHT_LEFT", 0, 0, 0, true},
        {"samplecar_brakelight_right", "", "BRAKELIGHT_RIGHT", 0, 0, 0, true},
        part("samplecar_seat", "SEAT", 0, 0, {SampleGarageData(350, 1)}),
        // The one performance part: an engine upgrade a tier up.
        part("samplecar_engine", "ENGINE", 0, 0, {SampleGarageData(2500, 1)}),
        // The staged engine: each kit a stage, its physics and its sounds.
        [&] {
            CarPartAttribSpec p = part(kSampleEngineStagesPart, kSampleEngineStagesSuffix, 0, kSampleEngineStages - 1, {});
            p.mPhysicsByKit = {kSampleEngineStage0Physics, kSampleEngineStagePart, kSampleEngineStage2Physics};
            p.mAudioByKit = {kSampleCarName, kSampleStage1CarAudio, kSampleStage2CarAudio};
            return p;
        }(),
        // The window tints, named for the tint list.
        [&] {
            FEPartData light = SampleGarageData(kSampleTintPrices[0], 1), dark = SampleGarageData(kSampleTintPrices[1], 2);
            light.mNameHash = bStringHash(kSampleTintNames[0]), dark.mNameHash = bStringHash(kSampleTintNames[1]);
            return part("samplecar_window_tint", "WINDOW_TINT", 0, 1, {light, dark});
        }(),
        // The sculptable hood no kit fits, plain or carbon (the list's own choice).
        [&] {
            FEPartData hood = SampleGarageData(kSampleHoodPrice, 1);
            hood.mNameHash = bStringHash(kSampleHoodNames[0]), hood.mCarbonNameHash = bStringHash(kSampleHoodNames[1]);
            CarPartAttribSpec p = part("samplecar_hood", "HOOD", 0, 0, {hood});
            p.mZoneCameras = {zoneCameras({kSampleFrontZones})};
            p.mWindTunnel = kSampleWindTunnel;
            return p;
        }(),
        // The sculptable left skirt, which only the sculptable kit fits.
        part("samplecar_skirt", "SKIRT_LEFT", 0, 0, named({{400, 1}}, &kSampleSkirtNames)),
        // The sculptable roof scoops no kit fits, the second a tier up. Tier
        // 1 at least: a scoop of tier 0 is not sculpted.
        [&] {
            CarPartAttribSpec p = part("samplecar_roof_scoop", "ROOFSCOOP", 0, 1,
                                       named({{kSampleRoofScoopPrices[0], 1}, {kSampleRoofScoopPrices[1], 2}},
                                             kSampleRoofScoopNames));
            p.mZoneCameras = {zoneCameras({kSampleFrontZones}), zoneCameras({kSampleFrontZones})};
            return p;
        }(),
        {"samplecar_base", "", "BASE", 0, 0, 0, true},
        {"samplecar_paint_group", "", "PAINT_GROUP", 0, 0, 0, true},
        {"samplecar_paint_swatch", "", "PAINT_SWATCH", 0, 0, uint32_t(std::size(kSampleBodyHues) - 1), true},
        {"samplecar_rim_paint_group", "", "RIM_PAINT_GROUP", 0, 0, 0, true},
        {"samplecar_rim_paint_swatch", "", "RIM_PAINT_SWATCH", 0, 0, uint32_t(std::size(kSampleRimHues) - 1), true},
        {"othercar_body", "", "BODY", 0, 0, 0, true},
    };
    // Slots beyond the body's that kit 0 fills and the wide body keeps.
    const std::vector<std::pair<std::string, std::string>> fittings = {
        {"WHEEL_FRONT", "samplecar_wheel"},
        {"WHEEL_REAR", "samplecar_wheel_rear"},
        {"BRAKE_CALIPER_FRONT", "samplecar_brake"},
        {"BRAKE_CALIPER_REAR", "samplecar_brake"},
        {"HEADLIGHT_LEFT", "samplecar_headlight_left"},
        {"HEADLIGHT_RIGHT", "samplecar_headlight_right"},
        {"BRAKELIGHT_LEFT", "samplecar_brakelight_left"},
        {"BRAKELIGHT_RIGHT", "samplecar_brakelight_right"},
        {"SEAT_LEFT", "samplecar_seat"},
        {"BASE", "samplecar_base"}};
    const std::vector<std::pair<std::string, std::string>> bumpers = {{"BUMPER_FRONT", "samplecar_bumper_front"},
                                                                      {"BUMPER_REAR", "samplecar_bumper_rear"}};
    // Kits are priced by their type: the stock kit, the wide body, the other car's base kit.
    // The zones of a kit's bumpers are framed from the front and the rear, its skirt's from the side.
    CarKitSpec kit0{kSampleCarKit0, {{"BODY", "samplecar_body"}}, 1 /* stock */, {}, {SampleGarageData(3000, 0)}};
    kit0.mParts.insert(kit0.mParts.end(), bumpers.begin(), bumpers.end());
    kit0.mParts.insert(kit0.mParts.end(), fittings.begin(), fittings.end());
    kit0.mSculptable = true; // the garage sculpts its bumpers and skirt
    kit0.mZoneCameras = {zoneCameras({kSampleFrontZones, kSampleRearZones, kSampleSideZones})};
    // The sculptable kit: kit 0's art and the left skirt, which the stock kit leaves off.
    FEPartData sculptData = SampleGarageData(kSampleSculptKitPrice, 1);
    sculptData.mNameHash = bStringHash(kSampleSculptKitName);
    CarKitSpec sculpt{kSampleCarSculptKit, {{"BODY", "samplecar_body"}}, 2 /* autosculpt */, {}, {sculptData}};
    sculpt.mParts.insert(sculpt.mParts.end(), bumpers.begin(), bumpers.end());
    sculpt.mParts.push_back({"SKIRT_LEFT", "samplecar_skirt"});
    sculpt.mParts.insert(sculpt.mParts.end(), fittings.begin(), fittings.end());
    sculpt.mSculptable = true;
    sculpt.mZoneCameras = kit0.mZoneCameras;
    // The wide body brings its own bumpers (its art, kit 1) and keeps the wheels and the rest.
    CarKitSpec wide{kSampleCarWideBodyKit, {{"BODY", "samplecar_widebody_body"}}, 3 /* wide body */, {}, {SampleGarageData(4500, 2)}};
    wide.mParts.insert(wide.mParts.end(), bumpers.begin(), bumpers.end());
    wide.mSculptable = true; // its front bumper takes the sculpt
    wide.mZoneCameras = {zoneCameras({kSampleFrontZones})};
    const std::vector<CarKitSpec> kits = {kit0, wide, {kSecondCarKit0, {{"BODY", "othercar_body"}}, 0 /* base */, {2000}},
                                          sculpt};
    CarAttribSpec sample;
    sample.mCarTypeName = kSampleCarTypeName;
    sample.mSlots = {{"BODY", {"samplecar_body", "samplecar_widebody_body"}},
                     {"BUMPER_FRONT", {"samplecar_bumper_front"}},
                     {"BUMPER_REAR", {"samplecar_bumper_rear"}}};
    for (const auto& [slot, part] : fittings) sample.mSlots.push_back({slot, {part}});
    sample.mSlots.push_back({"ENGINE_PACKAGE", {"samplecar_engine", kSampleEngineStagesPart}});
    sample.mSlots.push_back({"WINDOW_TINT", {"samplecar_window_tint"}});
    // The body paint's parts are listed too, so a saved car or a preset can name its paint.
    sample.mSlots.push_back({"BODY_PAINT_GROUP", {"samplecar_paint_group"}});
    sample.mSlots.push_back({"BODY_PAINT_SWATCH", {"samplecar_paint_swatch"}});
    // The rims' paint: the screen's hues and finishes, and the front and rear
    // spokes each area writes (the same parts, so front and rear match).
    for (const char* slot : {"WHEEL_PAINT_GROUP", "WHEEL_SPOKE_FRONT_PAINT_GROUP", "WHEEL_SPOKE_REAR_PAINT_GROUP"})
        sample.mSlots.push_back({slot, {"samplecar_rim_paint_group"}});
    for (const char* slot : {"WHEEL_PAINT_SWATCH", "WHEEL_SPOKE_FRONT_PAINT_SWATCH", "WHEEL_SPOKE_REAR_PAINT_SWATCH"})
        sample.mSlots.push_back({slot, {"samplecar_rim_paint_swatch"}});
    // The sculptable hood's, skirt's and roof scoops' lists come last: a
    // fitted part is saved by its list's place among the car's, so the lists
    // before them keep theirs.
    sample.mSlots.push_back({"HOOD", {"samplecar_hood"}});
    sample.mSlots.push_back({"SKIRT_LEFT", {"samplecar_skirt"}});
    sample.mSlots.push_back({"ROOFSCOOP", {"samplecar_roof_scoop"}});
    sample.mKits[0] = {kSampleCarKit0}; // base
    sample.mKits[1] = {kSampleCarKit0}; // stock
    sample.mKits[2] = {kSampleCarSculptKit};
    sample.mKits[3] = {kSampleCarWideBodyKit};
    sample.mAutosculptArt = {0}; // the sculptable kit wears kit 0's models
    sample.mWidebodyArt = {1};
    // A new ride wears the gloss swatch over the body at 0.8 saturation and 0.9 value.
    sample.mStockPaint = {{0, "samplecar_paint_group", "samplecar_paint_swatch", 0, 0.8f, 0.9f}};
    sample.mDefaultPaint = kSampleCarDefaultPaint;
    sample.mModelName = kSampleCarTypeName; // the sample pvehicle's MODEL
    CarAttribSpec second;
    second.mCarTypeName = kSecondCarTypeName;
    second.mSlots = {{"BODY", {"othercar_body"}}};
    second.mKits[0] = {kSecondCarKit0};
    second.mKits[1] = {kSecondCarKit0};
    // The tuning sliders, in the order rides keep their values; the fourth is
    // the one the body sculpt drives, the fifth the torque curve's.
    const std::vector<uint32_t> sliders = {stringhash32(kSampleSliderHandling), stringhash32(kSampleSliderBrakes),
                                           stringhash32(kSampleSliderRideHeight), kSculptSliderKey,
                                           stringhash32(kSampleSliderTorque)};
    AddCarAttribRecords(v, parts, kits, {sample, second}, sliders);
    // The quick upgrades: a power package of both tier-2 bumpers, and a
    // handling package of the wheels, each for the sample car alone.
    FEPartData power = SampleGarageData(1400, 2), handling = SampleGarageData(1000, 1);
    power.mNameHash = kSamplePowerPackageText, handling.mNameHash = kSampleHandlingPackageText;
    AddPackageRecords(v, {{"samplecar_power_package", 0, {{"samplecar_bumper_front", 1}, {"samplecar_bumper_rear", 1}},
                           {kSampleCarTypeName}, power},
                          {"samplecar_handling_package", 1, {{"samplecar_wheel", 0}}, {kSampleCarTypeName}, handling}});
}

// What the tyres read of a sample surface: asphalt grips fully, rolls
// freely and is smooth; the kerb grips a little less and bumps; the grass
// grips least, drags, bumps most and trips a sliding car over most readily.
void AddSampleSurfaceTyreValues(AttribCollectionSpec& c, int surface) {
    const struct {
        float grip, lateral, rolling, bump, frequency, rollover;
    } values[] = {{1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
                  {0.95f, 0.95f, 2.0f, 0.01f, 2.0f, 5.0f},
                  {0.7f, 0.6f, 30.0f, 0.02f, 0.5f, 20.0f}};
    const auto& v = values[surface];
    const struct {
        Attrib::Key key;
        float value;
    } keyed[] = {{SimSurface::kGripFactorKey, v.grip},       {SimSurface::kLateralGripFactorKey, v.lateral},
                 {SimSurface::kRollingResistanceKey, v.rolling}, {SimSurface::kBumpAmplitudeKey, v.bump},
                 {SimSurface::kBumpFrequencyKey, v.frequency},  {SimSurface::kRolloverChanceKey, v.rollover}};
    for (const auto& k : keyed)
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(k.key, stringhash32("float"), 4, 1, FloatBytes({k.value})));
}

// The tyre effects of a sample surface (asphalt and grass; the kerb has
// none): records by condition (0 dry, 1 rain, 2 blown tyre) naming the
// sample emitter groups, with their ramps; and the skid decal index in the
// layout (asphalt and kerb leave marks, grass none).
void AddSampleSurfaceTireEffects(AttribCollectionSpec& c, int surface) {
    const int32_t decal[3] = {0, 1, -1};
    std::memcpy(c.mLayout.data() + SimSurface::kSkidDecalIndexOffset, &decal[surface], 4);
    if (surface == 1) return;
    struct Record {
        uint32_t condition;
        const char* group;
        float lo, hi;
    };
    constexpr uint32_t group = stringhash32("emittergroup");
    auto bytes = [](const std::vector<Record>& records) {
        std::vector<uint8_t> out;
        for (const Record& r : records) {
            const uint32_t w[9] = {r.condition, group, stringhash32(r.group), 0, 0, 0, 0, 0, 0};
            uint8_t b[36];
            std::memcpy(b, w, 36);
            std::memcpy(b + 28, &r.lo, 4);
            std::memcpy(b + 32, &r.hi, 4);
            out.insert(out.end(), b, b + 36);
        }
        return out;
    };
    const bool grass = surface == 2;
    // Dry asphalt throws nothing up from slip itself: its smoke comes from the smoke timer.
    const std::vector<Record> slip = {{0, grass ? kSampleDustEffect : "default", 1.0f, 5.0f},
                                      {1, kSampleDustEffect, 1.0f, 5.0f}};
    const std::vector<Record> slide = {{0, kSampleDustEffect, 0.2f, 1.0f}, {2, kSampleSparkEffect, 0.1f, 1.0f}};
    const std::vector<Record> drive = {{0, grass ? kSampleDustEffect : "default", 5.0f, 30.0f}};
    // Dry asphalt smokes only once a slide has gone on for most of a second.
    const std::vector<Record> smoke = {{0, grass ? kSampleDustEffect : kSampleSmokeEffect, grass ? 1.0f : 6.0f, 10.0f},
                                       {1, kSampleDustEffect, 2.0f, 10.0f},
                                       {2, kSampleSparkEffect, 0.5f, 10.0f}};
    const struct {
        const char* name;
        const std::vector<Record>& records;
    } lists[] = {{"TireSlipEffects", slip}, {"TireSlideEffects", slide}, {"TireDriveEffects", drive}, {"TireSmokeEffects", smoke}};
    for (const auto& l : lists)
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(stringhash32(l.name), stringhash32("TireEffectRecord"), 36,
                                                      uint16_t(l.records.size()), bytes(l.records)));
}

// What a body scraping a surface sounds like: the scrape sound (FX_SCRAPE's
// surface, 0 none) and the description keys of the scrape. The fallback
// surface, which the barriers have, is a wall; the track's own surfaces
// scrape as the ground.
void AddSampleSurfaceScrape(AttribCollectionSpec& c, int surface) {
    constexpr uint32_t kScrapeSound = stringhash32("SCRAPE_SOUND"), kWall = 0x3E275E32u;
    const int32_t figure = surface < 0 ? 1 : surface == 2 ? 3 : 2;
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &figure, 4);
    c.mEntries.push_back(AttribEntrySpec::Value(kScrapeSound, stringhash32("int"), b));
    if (surface >= 0) return;
    std::vector<uint8_t> wall(4);
    std::memcpy(wall.data(), &kWall, 4);
    c.mEntries.push_back(AttribEntrySpec::ArrayOf(stringhash32("DESCRIPTION"), stringhash32("UCrc32"), 4, 1, wall));
}

// What the tyres sound like on a surface: its type and rumble-strip value.
void AddSampleSurfaceSounds(AttribCollectionSpec& c, int32_t type, int32_t rumble) {
    for (const auto& [key, value] : {std::pair{TyreSurfaceKeys::kSurfaceType, type}, std::pair{TyreSurfaceKeys::kRumbleStrip, rumble}}) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &value, 4);
        c.mEntries.push_back(AttribEntrySpec::Value(key, stringhash32("int"), b));
    }
}

// The sample circuit's surfaces: the class's fixed layout with the friction
// factors the bodies scale by and the hold time a wheel keeps a surface for
// (asphalt longest, the kerb briefly); the rest of the layout zero. Each has
// the parent "default", where the effects' lookups by surface end.
void AddSampleSurfaces(VaultWriter& v) {
    AttribClassSpec surfaces;
    surfaces.mKey = SimSurface::kClassKey;
    surfaces.mLayoutSize = SimSurface::kLayoutSize;
    v.AddClass(surfaces);
    const struct {
        const char* name;
        float hold, ground;
    } made[] = {{kSampleSurfaceNames[0], 0.5f, 1.0f}, {kSampleSurfaceNames[1], 0.25f, 0.95f},
                {kSampleSurfaceNames[2], 0.3f, 0.7f}};
    const float wall = 1.0f;
    AttribCollectionSpec fallback;
    fallback.mKey = stringhash32("default");
    fallback.mClass = surfaces.mKey;
    fallback.mLayout.assign(SimSurface::kLayoutSize, 0);
    AddSampleSurfaceScrape(fallback, -1);
    v.AddCollection(fallback);
    for (const auto& m : made) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(m.name);
        c.mClass = surfaces.mKey;
        c.mParent = fallback.mKey;
        c.mLayout.assign(SimSurface::kLayoutSize, 0);
        std::memcpy(c.mLayout.data() + SimSurface::kSurfaceHoldTimeOffset, &m.hold, sizeof m.hold);
        std::memcpy(c.mLayout.data() + SimSurface::kGroundFrictionOffset, &m.ground, sizeof m.ground);
        std::memcpy(c.mLayout.data() + SimSurface::kWallFrictionOffset, &wall, sizeof wall);
        const float* shake = kSampleSurfaceVibration[&m - made];
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(Attrib::Gen::kSurfaceVibrationKey, stringhash32("float"), 4, 2,
                                                      FloatBytes({shake[0], shake[1]})));
        AddSampleSurfaceTyreValues(c, int(&m - made));
        AddSampleSurfaceTireEffects(c, int(&m - made));
        AddSampleSurfaceScrape(c, int(&m - made));
        AddSampleSurfaceSounds(c, kSampleTyreSurfaceTypes[&m - made], 0);
        v.AddCollection(c);
        if (&m - made != 1) continue;
        AttribCollectionSpec strip;
        strip.mKey = stringhash32(kSampleRumbleSurfaceName);
        strip.mClass = surfaces.mKey;
        strip.mParent = c.mKey;
        strip.mLayout = c.mLayout;
        AddSampleSurfaceSounds(strip, kSampleTyreSurfaceTypes[1], 1);
        v.AddCollection(strip);
    }
}

// The puddles cars scatter on the back straight: a dark patch that spreads
// from 1 m to 1.5 m and fades over 8 to 12 s. It lays no surface of its own
// (collection key 0), so it changes no car's grip.
void AddSampleDynamicSurfaces(VaultWriter& v) {
    using Attrib::Gen::DynamicSurfaceLayout;
    AttribClassSpec patches;
    patches.mKey = stringhash32("dynamicsurface");
    patches.mDefinitions.push_back(Field("StartSize", "float", offsetof(DynamicSurfaceLayout, mStartSize), 4, Attrib::kDefInLayout));
    patches.mDefinitions.push_back(Field("EndSize", "float", offsetof(DynamicSurfaceLayout, mEndSize), 4, Attrib::kDefInLayout));
    patches.mDefinitions.push_back(Field("MinLifetime", "float", offsetof(DynamicSurfaceLayout, mMinLifetime), 4, Attrib::kDefInLayout));
    patches.mDefinitions.push_back(Field("MaxLifetime", "float", offsetof(DynamicSurfaceLayout, mMaxLifetime), 4, Attrib::kDefInLayout));
    patches.mLayoutSize = sizeof(DynamicSurfaceLayout);
    v.AddClass(patches);
    // Written field by field into the layout's bytes: the layout's reference
    // member has a destructor in the attribute library, which writers do not link.
    AttribCollectionSpec c;
    c.mKey = stringhash32(kSamplePuddleSurfaceName);
    c.mClass = patches.mKey;
    c.mLayout.assign(sizeof(DynamicSurfaceLayout), 0);
    const auto put = [&c](size_t offset, const void* value, size_t size) { std::memcpy(c.mLayout.data() + offset, value, size); };
    const float size[4] = {0.0f, 0.5f, 1.0f, 1.0f}, colour[4] = {0.0f, 0.0f, 0.5f, 1.0f};
    const float startSize = 1.0f, endSize = 1.5f, minLifetime = 8.0f, maxLifetime = 12.0f;
    const uint32_t startColour = 0x30303080u, endColour = 0x30303000u;
    put(offsetof(DynamicSurfaceLayout, mSizeCurve), size, sizeof size);
    put(offsetof(DynamicSurfaceLayout, mColourCurve), colour, sizeof colour);
    put(offsetof(DynamicSurfaceLayout, mStartSize), &startSize, 4);
    put(offsetof(DynamicSurfaceLayout, mEndSize), &endSize, 4);
    put(offsetof(DynamicSurfaceLayout, mMinLifetime), &minLifetime, 4);
    put(offsetof(DynamicSurfaceLayout, mMaxLifetime), &maxLifetime, 4);
    put(offsetof(DynamicSurfaceLayout, mStartColour), &startColour, 4);
    put(offsetof(DynamicSurfaceLayout, mEndColour), &endColour, 4);
    v.AddCollection(c);
}

// The effects stored events play: the sparks a struck cone gives off, and
// the smoke the intro scene puffs beside its cars, drawn by the sample
// emitters of the same name within 60 m of the view.
void AddSampleObjectEffects(VaultWriter& v) {
    constexpr uint32_t kEmitterGroupAttribute = 0xABA86E60u; // the effect's emitter group
    constexpr uint32_t kEmitterCullAttribute = 0x1A2F2B1Bu;  // metres within which its particles are made
    AttribClassSpec effects;
    effects.mKey = stringhash32("effects");
    v.AddClass(effects);
    for (const char* name : {kSampleSparkEffect, kSampleSmokeEffect}) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(name);
        c.mClass = effects.mKey;
        std::vector<uint8_t> ref(12, 0);
        const uint32_t group = kEmitterGroupClassKey, emitters = stringhash32(name);
        std::memcpy(ref.data(), &group, 4);
        std::memcpy(ref.data() + 4, &emitters, 4);
        c.mEntries.push_back(AttribEntrySpec::Value(kEmitterGroupAttribute, stringhash32("Attrib::RefSpec"), ref));
        c.mEntries.push_back(AttribEntrySpec::Float(kEmitterCullAttribute, stringhash32("float"), 60.0f));
        v.AddCollection(c);
    }
}

// The simulation settings: every subsystem the game registers starts with
// each simulation, in the order the system lists them.
void AddSimSettings(VaultWriter& v) {
    AttribClassSpec settings;
    settings.mKey = Sim::Internal::kSimSettingsClassKey;
    Attrib::Definition list{};
    list.mKey = Sim::Internal::kSubSystemsAttributeKey;
    list.mType = stringhash32("int");
    list.mSize = 4;
    list.mFlags = Attrib::kDefArray;
    settings.mDefinitions.push_back(list);
    v.AddClass(settings);
    AttribCollectionSpec c;
    c.mKey = Attrib::kDefaultCollectionKey;
    c.mClass = settings.mKey;
    const char* const names[] = {"CameraAI", "VehicleSystem", "World", "WRoadNetwork", "WRaceLine", "SceneryModel"};
    ByteWriter keys;
    for (const char* name : names) keys.U32(stringhash32(name));
    c.mEntries.push_back(AttribEntrySpec::ArrayOf(list.mKey, list.mType, 4, uint16_t(std::size(names)), keys.Take()));
    v.AddCollection(c);
}

} // namespace

// The race's result and target-time tuning: a computer racer's made-up
// result lands near its pace with a small spread; opponents' targets tighten
// with the hub's difficulty. A made-up wheelie is the distance scaled by the
// car's drag rating: the stock sample car rates about 0.21, so on an easy hub
// it lifts about as far as a driven one (36-50 m on the sample strip). A
// made-up drift score is the hub's share of 3000 (1200 to 2100) less up to
// 600 by the car's class rating: the stock sample car (rated 0.5) gives 300
// of it away, its high-end build none, twice the random spread of 150 each way.
void AddSampleRaceTuning(VaultWriter& v) {
    GResolveTuning r;
    r.mDragFalseStartChance = 5;
    const float wheelie[4] = {180.0f, 200.0f, 220.0f, 240.0f};
    const float drift[4] = {0.4f, 0.5f, 0.6f, 0.7f};
    for (int i = 0; i < 4; ++i) {
        r.mDragWheelieDistance[i] = wheelie[i];
        r.mDriftFactor[i] = drift[i];
    }
    r.mDragWheelieSpread = 0.1f;
    r.mDriftRatingSpreadPercent = 20;
    r.mDriftSpread = 0.05f;
    r.mMaxWheeliePoints = 1000.0f;
    GTargetTimeTuning t;
    for (int i = 0; i < 4; ++i) {
        t.mHubMin[i] = -4.0f + 2.0f * float(i);
        t.mHubMax[i] = 0.0f + 2.0f * float(i);
        t.mSSPlayerMin[i] = t.mHubMin[i];
        t.mSSPlayerMax[i] = t.mHubMax[i];
        t.mSSAIMin[i] = t.mHubMin[i] + 1.0f;
        t.mSSAIMax[i] = t.mHubMax[i] + 1.0f;
    }
    t.mTimeAttackShift = 1.0f;
    t.mDragShift = 0.5f;
    t.mDragNoNOSShift = -1.0f;
    t.mBaseTime = 60.0f;
    t.mBaseTimePerKm = 30.0f;
    t.mDragBaseTime = 12.0f;
    t.mSectorTighteningPercent = 50;
    t.mRandomSectorFactorPercent = 150.0f;
    t.mNumOverrides = 1;
    t.mOverrides[0] = {0, "1_1_1", 1.0f, 3.0f, 0.0f}; // the grip race, whatever the car
    AddRaceTuning(v, r, t);
}

// What a career repair costs, in percent of the car's value: from 2 to 4 %
// through damage level one, 6 to 8 % through level two, 25 % when totalled
// (apart from the built-in 1, 3, 5, 7 and 30 so a run shows it is read).
static void AddSampleDamageGlobal(VaultWriter& v) {
    constexpr uint32_t kClass = 0x6121627B, kCollection = 0x0089CC0B; // damage_global
    const uint32_t floatType = stringhash32("float");
    const std::pair<uint32_t, float> percents[] = {
        {0x377638AD, 2.0f}, {0x986C3918, 4.0f}, {0xA2D0EE3C, 6.0f}, {0xA1CF9000, 8.0f}, {0x5EF8E3C3, 25.0f}};
    AttribClassSpec c;
    c.mKey = kClass;
    AttribCollectionSpec collection;
    collection.mKey = kCollection;
    collection.mClass = kClass;
    for (const auto& [key, percent] : percents) {
        c.mDefinitions.push_back(DefinitionOf(key, floatType, 0, 4, 0));
        collection.mEntries.push_back(AttribEntrySpec::Float(key, floatType, percent));
    }
    v.AddClass(c);
    v.AddCollection(collection);
}

// How far computer cars are tuned from the players' average, by race-day
// difficulty (harder days bring them closer and then past), and the points of
// an event: six ranks, a bonus for beating the target time and for an
// undamaged car.
static void AddSampleEventTuning(VaultWriter& v) {
    GPerformanceMatchTuning m;
    m.mMulticlassShift = 10;
    const int32_t type[4] = {0, 0, 5, 10}; // chance drivers and kings come stronger
    const int32_t shift[4][2] = {{-15, -5}, {-8, 2}, {-3, 6}, {0, 10}};
    const float clamp[4][2] = {{0.2f, 0.8f}, {0.3f, 0.9f}, {0.4f, 1.0f}, {0.5f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        m.mOpponentTypeShift[i] = type[i];
        for (int j = 0; j < 2; ++j) {
            m.mDifficultyShift[i][j] = shift[i][j];
            m.mDifficultyClamp[i][j] = clamp[i][j];
        }
    }
    GEventResultsTuning r;
    const float points[] = {1000.0f, 700.0f, 500.0f, 300.0f, 200.0f, 100.0f};
    for (float p : points) r.mRankingPoints[r.mNumRankingPoints++] = p;
    r.mMaxEventBonus = 500.0f;
    r.mMaxNoDamageBonus = 250.0f;
    AddEventTuning(v, m, r);
}

BuiltVault BuildSampleDatabaseVault() {
    VaultWriter v("db");
    std::vector<AttribTypeSpec> types = {{"float", 4}, {"int", 4}, {"bool", 1}, {"Attrib::RefSpec", 12}, {"Attrib::StringKey", 8},
                        {"ControllerDataRecord", 20}, {"UMath::Vector3", 12}, {"UCrc32", 4},
                        {"CollisionReaction", 24},
                        {Attrib::Gen::kDamageWeightType, 32}, {"DamageZoneSpec", 8}, // car damage's
                        // The types of the gameplay class, which the gameplay pack brings.
                        {"char*", 4}, {Gameplay::kByteTypeName, 1}, {Gameplay::kCollectionKeyTypeName, 4},
                        {Gameplay::kMapRegionTypeName, Gameplay::kMapRegionSize},
                        // The car part lists' own.
                        {CarAttrib::kSlotEntryTypeName, 12}, {"char", 1}, {"CCarKitSlotEntry", 16},
                        {CarAttrib::kStockPaintTypeName, 40}, {"UMath::Vector4", 16}, // the car's paint and render records
                        {DALVehicleCommands::kPriceEntryTypeName, sizeof(DALVehicleCommands::PriceEntry)}, // part and kit prices
                        {DALVehicleCommands::kFEPartDataEntryTypeName, DALVehicleCommands::kFEPartDataEntrySize}, // the garage's part data
                        {Gameplay::kShortTypeName, 2}, // the gameplay pack's numbered barriers
                        // The driving camera's reaction records.
                        {Attrib::Gen::kCameraReactionType, kCameraRecordTypeSizes[0]},
                        {Attrib::Gen::kCameraRiredReactionType, kCameraRecordTypeSizes[1]},
                        {Gameplay::kBlobTypeName, 8}, // the gameplay pack's handler chunks
                        {"AxlePair", 8}, // the car's front and rear values by speed band
                        {Attrib::Gen::kAICollisionReactionRecordType, 16}, // the AI's reactions by goal
                        {kEffectLinkageTypeName, sizeof(EffectLinkageRecord)}, // the cars' contact lists
                        {RaceTuningKeys::kOverrideRecordTypeName, sizeof(GTargetTimeOverrideRecord)},
                        {"TireEffectRecord", 36}, // the surfaces' tyre effects
                        {kMovieVolumeTypeName, 8}, // the front end's movie volumes
                        {kSoundMappingTypeName, 8}, {kSoundNameTypeName, 4}}; // and its menu sounds
    const std::vector<AttribTypeSpec> performance = PerformanceAttribTypes();
    types.insert(types.end(), performance.begin(), performance.end());
    const std::vector<AttribTypeSpec> presets = PresetRideTypes();
    types.insert(types.end(), presets.begin(), presets.end());
    types.push_back({FEGlobal::kDriverAidRecordTypeName, sizeof(FEGlobal::DriverAidRecord)}); // the front end's aid records
    types.push_back({"int16", 2}); // the speech class's priorities
    types.push_back({kFESliderTypeName, kFESliderRecordSize}); // the tuning screen's rows
    types.push_back({PartCameraKeys::kEntryTypeName, sizeof(PartCameraEntry)}); // the part lists' cameras
    types.push_back({VinylCustomizationKeys::kRegionEntryTypeName, sizeof(VinylRegionCameraEntry)}); // the vinyl regions' cameras
    types.push_back({PackageFormat::kPartEntryTypeName, sizeof(PackageFormat::PartEntry)}); // the packages' parts
    v.AddDatabase(kSpeechAttribClassCount + 19 + kPropAttribClassCount + kEffectAttribClassCount + kCarAttribClassCount + kCameraAttribClassCount +
                      kCameraShotAttribClassCount + kPerformanceClassCount + kSunAndSkyAttribClassCount + kLightFlareAttribClassCount +
                      kRaceTuningClassCount + kEventTuningClassCount + kPresetRideClassCount + kSampleNISCandidateClassCount + kVisualLookAttribClassCount + kLensFlareAttribClassCount +
                      kSampleGenericCameraClassCount + kSampleFEICECameraClassCount + kAudioSystemClassCount + kCarAudioClassCount + kAudioImpactClassCount +
                      kFrontendSfxClassCount + kCarCatalogueClassCount + kInfractionsClassCount +
                      kFEGlobalClassCount + kFETuningClassCount,
                  types);
    AttribClassSpec table;
    table.mKey = stringhash32("table_data");
    table.mDefinitions.push_back(Field("Values", "float", 0, 4, Attrib::kDefInLayout | Attrib::kDefArray, 100));
    table.mDefinitions.push_back(Field("MinValue", "float", 408, 4, Attrib::kDefInLayout));
    table.mDefinitions.push_back(Field("MaxValue", "float", 412, 4, Attrib::kDefInLayout));
    table.mLayoutSize = 416;
    table.mTableSlots = 4;
    v.AddClass(table);

    AttribCollectionSpec fallback;
    fallback.mKey = stringhash32("default");
    fallback.mClass = table.mKey;
    fallback.mLayout = TableLayout({}, 0.0f, 1.0f);
    v.AddCollection(fallback);

    AttribCollectionSpec sample;
    sample.mKey = stringhash32(kSampleTableName);
    sample.mClass = table.mKey;
    sample.mParent = fallback.mKey;
    sample.mLayout = TableLayout({0.0f, 0.5f, 1.0f}, 0.0f, 1.0f);
    v.AddCollection(sample);
    // The sample car's launch weight shift (percent of the weight moved onto
    // the front axle, by throttle in thirds: nothing below a third, the last
    // value from two thirds on). Its rear tyres push about 8.5 kN (grip near
    // 1.1) under a centre of gravity 0.58 m up, while carrying its 53 % front
    // share over the 2.6 m wheelbase takes some 29 kN, so no torque lifts
    // that nose (a 3 % shift gave 0.6 degrees). With 11 % left on the front
    // on two thirds of the throttle or more the launch lifts the front wheels
    // and holds them up in first gear; the drag driver's half throttle, as
    // the nose climbs too fast, leaves 29.5 % on the front and brings them
    // down. Only first gear in drag and wheelie runs feels it: the wheelie
    // run's car comes down at its shift to second, the drag run's (its
    // centre of gravity raised) hovers a few degrees up.
    AttribCollectionSpec launch;
    launch.mKey = kLaunchWeightShiftTable;
    launch.mClass = table.mKey;
    launch.mParent = fallback.mKey;
    launch.mLayout = TableLayout({0.0f, -5.0f, -42.0f}, 0.0f, 1.0f);
    v.AddCollection(launch);
    // The steering models' response tables (keys fixed by the runtime).
    const struct {
        uint32_t mKey;
        std::vector<float> mValues;
        float mLo, mHi;
    } steering[] = {
        {0x0986B59Fu, {0.0f, 0.35f, 0.7f, 1.0f}, 0.0f, 1.0f}, // racing and drag input response
        {0xBBDAC07Bu, {0.0f, 0.3f, 0.65f, 1.0f}, 0.0f, 1.0f}, // speed-challenge input response
        {0xFDA2CB68u, {0.0f, 0.5f, 1.0f}, 0.0f, 10.0f},       // by steering rate, per second
        {0x9E236477u, {1.0f, 0.8f, 0.6f}, 0.0f, 1.0f},        // by the averaged input
        {0x2C62FDCFu, {0.0f, 0.4f, 1.0f}, 0.0f, 1.0f},        // drift input response
    };
    for (const auto& t : steering) {
        AttribCollectionSpec c;
        c.mKey = t.mKey;
        c.mClass = table.mKey;
        c.mParent = fallback.mKey;
        c.mLayout = TableLayout(t.mValues, t.mLo, t.mHi);
        v.AddCollection(c);
    }
    // Two curves under attribute 0xCCF15C6F: the steering input response
    // (which the steering models also invert) and the drift throttle's cap on
    // the driven wheels' torque ratio, both by input 0..1.
    const struct {
        uint32_t mKey;
        CurveSpec mCurve;
    } curves[] = {
        {0x29FEDE88u, {{0.0f, 0.5f, 1.0f}, {0.0f, 0.4f, 1.0f}}},
        {0x9793F3D1u, {{0.0f, 0.5f, 1.0f}, {0.3f, 0.6f, 1.0f}}},
    };
    for (const auto& t : curves) {
        AttribCollectionSpec c;
        c.mKey = t.mKey;
        c.mClass = table.mKey;
        c.mParent = fallback.mKey;
        c.mLayout = TableLayout({}, 0.0f, 1.0f);
        c.mEntries.push_back(CurveEntry(0xCCF15C6Fu, t.mCurve));
        v.AddCollection(c);
    }
    AddSampleControllers(v);
    AddRigidBodySpecs(v);
    AddCollisionReactions(v);
    AddSampleAIVehicles(v);
    AddSampleAggression(v);
    AddSampleAIControl(v);
    AddPhysicsDamage(v);
    AddCarDamage(v);
    AddSampleVehicles(v);
    AddSampleProps(v);
    AddSampleEngine(v);
    AddSampleDriverAssists(v);
    AddSampleCars(v);
    AddSamplePerformance(v);
    AddSampleCameras(v);
    AddSampleCameraShots(v);
    AddSampleSurfaces(v);
    AddSampleDynamicSurfaces(v);
    AddSampleObjectEffects(v);
    AddSimSettings(v);
    AddSampleParticleEffects(v);
    AddSampleSunAndSky(v);
    AddSampleLightFlares(v);
    AddSampleRaceTuning(v);
    AddSampleEventTuning(v);
    AddSampleDamageGlobal(v);
    AddSamplePresetRides(v);
    AddSampleNISCandidates(v);
    AddSampleVisualLooks(v);
    AddSampleLensFlares(v);
    AddSampleGenericCameras(v);
    AddSampleFEICECameras(v);
    AddSampleAudioSystem(v, true);
    AddSampleCarAudio(v);
    AddSampleAudioImpacts(v);
    AddSampleFrontendSfx(v);
    AddSampleCarCatalogue(v);
    AddSampleDriverAidRecords(v);
    AddSampleFETuningSliders(v);
    AddSampleSpeechAttributes(v);
    return v.Build();
}

std::vector<uint8_t> BuildSampleAttributePack() { return WriteVaultPack({BuildSampleDatabaseVault()}); }

} // namespace kltools
