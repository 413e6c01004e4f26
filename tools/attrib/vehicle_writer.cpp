// The car writer: pvehicle and vehicle collections.
#include "tools/attrib/vehicle_writer.h"

#include "tools/common/byte_writer.h"

#include <cstring>

namespace kltools {

namespace {

constexpr uint32_t kRefType = stringhash32("Attrib::RefSpec");
constexpr uint32_t kStringKeyType = stringhash32("Attrib::StringKey");

// Appends text (NUL-terminated, 4-aligned) to an entry's bytes; returns its offset.
uint32_t AppendText(AttribEntrySpec& e, const std::string& text) {
    const uint32_t at = uint32_t(e.mBytes.size());
    e.mBytes.insert(e.mBytes.end(), text.begin(), text.end());
    e.mBytes.push_back(0);
    while (e.mBytes.size() % 4) e.mBytes.push_back(0);
    return at;
}

// One StringKey: the hash, then the text's slot fixed up to the text behind it.
AttribEntrySpec StringKeyEntry(uint32_t key, const std::string& text) {
    ByteWriter w;
    w.U32(stringhash32(text.c_str()));
    w.U32(0);
    AttribEntrySpec e = AttribEntrySpec::Value(key, kStringKeyType, w.Take());
    e.mPointers.push_back({4, AppendText(e, text)});
    return e;
}

AttribEntrySpec StringKeyArray(uint32_t key, const std::vector<std::string>& texts) {
    constexpr uint32_t kHeader = 8, kSize = sizeof(Attrib::StringKey);
    ByteWriter w;
    for (const std::string& t : texts) {
        w.U32(stringhash32(t.c_str()));
        w.U32(0);
    }
    AttribEntrySpec e = AttribEntrySpec::ArrayOf(key, kStringKeyType, kSize, uint16_t(texts.size()), w.Take());
    for (size_t i = 0; i < texts.size(); ++i) e.mPointers.push_back({kHeader + uint32_t(i) * kSize + 4, AppendText(e, texts[i])});
    return e;
}

AttribEntrySpec FloatArray(uint32_t key, const std::vector<float>& values) {
    return AttribEntrySpec::ArrayOf(key, stringhash32("float"), 4, uint16_t(values.size()), FloatBytes(values));
}

} // namespace

void AddVehicleClasses(VaultWriter& v) {
    AttribClassSpec p;
    p.mKey = Attrib::Gen::kPVehicleClass;
    p.mTableSlots = 1;
    // The vehicle references are defined so that a private copy can take its own
    // (the physics record built from a car as built replaces entry 0).
    Attrib::Definition vehicles{};
    vehicles.mKey = Attrib::Gen::PVehicleKeys::vehicle;
    vehicles.mType = stringhash32("Attrib::RefSpec");
    vehicles.mSize = 12;
    vehicles.mFlags = Attrib::kDefArray;
    p.mDefinitions.push_back(vehicles);
    v.AddClass(p);
    AttribClassSpec c;
    c.mKey = Attrib::Gen::kVehicleClass;
    c.mLayoutSize = sizeof(Attrib::Gen::VehicleLayout);
    c.mTableSlots = 1;
    v.AddClass(c);
}

AttribCollectionSpec PVehicleCollectionSpec(const PVehicleSpec& desc) {
    AttribCollectionSpec c;
    c.mKey = stringhash32(desc.mName.c_str());
    c.mClass = Attrib::Gen::kPVehicleClass;
    c.mEntries.push_back(AttribEntrySpec::Inline(Attrib::Gen::PVehicleKeys::CLASS, stringhash32("UCrc32"),
                                                 stringhash32(desc.mClass.c_str())));
    if (!desc.mBehaviorOrder.empty())
        c.mEntries.push_back(StringKeyArray(Attrib::Gen::PVehicleKeys::BEHAVIOR_ORDER, desc.mBehaviorOrder));
    for (const auto& [mechanic, signature] : desc.mMechanics)
        c.mEntries.push_back(StringKeyEntry(stringhash32(mechanic.c_str()), signature));
    if (!desc.mVehicle.empty()) {
        ByteWriter w;
        w.U32(Attrib::Gen::kVehicleClass);
        w.U32(stringhash32(desc.mVehicle.c_str()));
        w.U32(0);
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(Attrib::Gen::PVehicleKeys::vehicle, kRefType,
                                                      sizeof(Attrib::RefSpec), 1, w.Take()));
    }
    return c;
}

AttribCollectionSpec VehicleCollectionSpec(const VehicleSpec& desc) {
    AttribCollectionSpec c;
    c.mKey = stringhash32(desc.mName.c_str());
    c.mClass = Attrib::Gen::kVehicleClass;
    c.mLayout = desc.mLayout;
    c.mLayout.resize(sizeof(Attrib::Gen::VehicleLayout));
    if (!desc.mGearRatios.empty())
        c.mEntries.push_back(FloatArray(Attrib::Gen::VehicleKeys::GEAR_RATIO, desc.mGearRatios));
    if (!desc.mGearEfficiencies.empty())
        c.mEntries.push_back(FloatArray(Attrib::Gen::VehicleKeys::GEAR_EFFICIENCY, desc.mGearEfficiencies));
    return c;
}

VehicleSpec SampleVehicleSpec() {
    using Attrib::Gen::AxlePair;
    using Attrib::Gen::VehicleLayout;
    // The layout holds a curve, which only the attribute system constructs:
    // the block is filled as zeroed bytes (the torque curve stays empty).
    alignas(VehicleLayout) uint8_t bytes[sizeof(VehicleLayout)] = {};
    VehicleLayout& l = *reinterpret_cast<VehicleLayout*>(bytes);
    l.mHead[1] = 0.5f;
    l.TyrePatchWidth = AxlePair{0.2f, 0.2f};
    l.SUSPENSION_TRAVEL = AxlePair{4.0f, 4.5f};       // inch
    l.TRACK_WIDTH = AxlePair{1.52f, 1.54f};
    l.TyrePressureTerm = AxlePair{1.0f, 1.0f};
    l.SWAY_BAR_RATE = AxlePair{120.0f, 80.0f};        // lbf/in
    l.SPRING_RATE = AxlePair{280.0f, 250.0f};         // lbf/in
    l.SPRING_PROGRESSION = AxlePair{2.0f, 2.0f};
    l.DAMPER_KNEE_RIRED = AxlePair{3.0f, 3.0f};       // inch/s
    l.DAMPER_DIGRESSION = AxlePair{0.3f, 0.3f};
    l.TYRE_WIDTH = AxlePair{225.0f, 225.0f};          // 225/45 R17
    l.RIM_DIAMETER = AxlePair{17.0f, 17.0f};
    l.TYRE_ASPECT_RATIO = AxlePair{45.0f, 45.0f};
    l.RIDE_HEIGHT = AxlePair{4.5f, 4.7f};             // inch
    l.TyreCombinedGripLoss = AxlePair{0.1f, 0.1f};
    l.TyreCarriedRelaxation = AxlePair{0.5f, 0.5f};
    l.TyreReferenceLoad = AxlePair{3200.0f, 3200.0f};
    l.TyreLongitudinalStiffness = AxlePair{18.0f, 18.0f};
    l.TyreCurveLinearDenominator = AxlePair{1.0f, 1.0f};
    l.TyreCurveQuadraticDenominator = AxlePair{0.5f, 0.5f};
    l.TyreCurveQuadratic = AxlePair{-0.2f, -0.2f};
    l.TyreCurveCubic = AxlePair{0.02f, 0.02f};
    l.BRAKE_TORQUE = AxlePair{1100.0f, 700.0f};        // ft·lbf
    l.TyreCorneringLoad = AxlePair{3500.0f, 3500.0f};
    l.TyreCorneringSlope = AxlePair{-0.1f, -0.1f};
    l.TyreCorneringBase = AxlePair{16.0f, 17.0f};
    l.WHEELBASE = 2.6f;
    l.FRONT_DRIVE_FRACTION = 0.0f;                     // rear drive
    l.SLIP_CURVE_SHAPE = 1.0f;
    l.SteeringAlignmentTorque = 1.0f;
    l.DAMPER_FORCE_LIMIT = 3.0f;
    l.RollCenter = 0.1f;
    l.RED_LINE = 7000.0f;
    l.MASS = 1300.0f;
    l.INDUCTION_GAIN_LOW = 0.0f;
    l.HIGH_HEIGHT_EDGE = 120.0f;
    l.IDLE_RPM = 900.0f;
    l.INDUCTION_GAIN_REDLINE = 0.0f;
    l.LOW_HEIGHT_EDGE = 80.0f;
    l.FrontWeightBias = 0.53f;
    l.FRONT_AXLE_POSITION = 1.22f;                     // metres ahead of the centre
    l.ENGINE_INERTIA = 0.2f;
    l.FINAL_DRIVE = 3.9f;
    l.HANDBRAKE_TORQUE = 600.0f;
    l.DRAG_COEFFICIENT = 0.32f;
    l.CASTER = 6.0f;
    l.LIFT_COEFFICIENT = -0.1f;
    l.LOW_HEIGHT_COEFFICIENT = 0.3f;
    l.SLIP_DOWNFORCE_COEFFICIENT = 0.05f;
    l.DOWNFORCE_COEFFICIENT = 0.15f;
    l.SIDE_FORCE_CENTER = 45.0f;
    VehicleSpec s;
    s.mName = kSampleCarName;
    s.mLayout.assign(bytes, bytes + sizeof bytes);
    s.mGearRatios = {-3.3f, 0.0f, 3.6f, 2.1f, 1.45f, 1.1f, 0.9f, 0.75f}; // reverse, neutral, six forward
    s.mGearEfficiencies = {0.9f, 1.0f, 0.92f, 0.93f, 0.94f, 0.95f, 0.95f, 0.94f};
    return s;
}

PVehicleSpec SamplePVehicleSpec() {
    PVehicleSpec p;
    p.mName = kSampleCarName;
    p.mClass = "CAR";
    p.mBehaviorOrder = {"BEHAVIOR_MECHANIC_INPUT", "BEHAVIOR_MECHANIC_SUSPENSION", "BEHAVIOR_MECHANIC_ENGINE",
                        "BEHAVIOR_MECHANIC_DAMAGE", "BEHAVIOR_MECHANIC_DAMAGEPHYSICS", "BEHAVIOR_MECHANIC_RIGIDBODY",
                        "BEHAVIOR_MECHANIC_EFFECTS"};
    p.mMechanics = {{"BEHAVIOR_MECHANIC_RIGIDBODY", "RBVehicle"},
                    {"BEHAVIOR_MECHANIC_SUSPENSION", "ChassisHuman"},
                    {"BEHAVIOR_MECHANIC_ENGINE", "Engine"},
                    {"BEHAVIOR_MECHANIC_DAMAGEPHYSICS", "DamagePhysics"}};
    p.mVehicle = kSampleCarName;
    return p;
}

void AddSampleVehicles(VaultWriter& v) {
    AddVehicleClasses(v);
    // What a car naming no vehicle collection drives on: zeros.
    VehicleSpec fallback;
    fallback.mName = "default";
    v.AddCollection(VehicleCollectionSpec(fallback));
    v.AddCollection(VehicleCollectionSpec(SampleVehicleSpec()));
    v.AddCollection(PVehicleCollectionSpec(SamplePVehicleSpec()));
}

} // namespace kltools
