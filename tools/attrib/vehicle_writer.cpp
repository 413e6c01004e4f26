// The car writer: pvehicle and vehicle collections.
#include "tools/attrib/vehicle_writer.h"

#include "audio/system/audiosystem_format.h"

#include "ai/aivehicle_format.h"
#include "save/cardb/car_catalogue_format.h"
#include "cars/rendering/car_render_attrib.h"
#include "gameplay/race/race_tuning_format.h"
#include "physics/dynamics/rigidbodyspecs_format.h"
#include "physics/smackable_format.h"
#include "sim/sim/sim_surface.h"
#include "tools/attrib/attrib_type_keys.h"
#include "tools/attrib/camera_writer.h"
#include "tools/attrib/performance_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/common/byte_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kltools {

namespace {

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

} // namespace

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

namespace {

AttribEntrySpec FloatArray(uint32_t key, const std::vector<float>& values) {
    return AttribEntrySpec::ArrayOf(key, stringhash32("float"), 4, uint16_t(values.size()), FloatBytes(values));
}

// Second derivatives of the natural cubic spline through (x, y) (zero at both
// ends), what a loaded curve carries beside its keys.
std::vector<float> NaturalSplineY2(const std::vector<float>& x, const std::vector<float>& y) {
    const size_t n = x.size();
    std::vector<float> y2(n, 0.0f), u(n, 0.0f);
    for (size_t i = 1; i + 1 < n; ++i) {
        const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const float p = sig * y2[i - 1] + 2.0f;
        y2[i] = (sig - 1.0f) / p;
        const float d = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0f * d / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    if (n > 1) y2[n - 1] = 0.0f;
    for (size_t k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
    if (n > 0) y2[0] = 0.0f;
    return y2;
}

} // namespace

void AddVehicleClasses(VaultWriter& v, const std::vector<Attrib::Definition>& vehicleFields) {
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
    // So are the trailer and the event sequencer a copy may be given.
    Attrib::Definition trailer{};
    trailer.mKey = Attrib::Gen::PVehicleKeys::Trailer;
    trailer.mType = stringhash32("Attrib::RefSpec");
    trailer.mSize = 12;
    p.mDefinitions.push_back(trailer);
    Attrib::Definition sequencer{};
    sequencer.mKey = Attrib::Gen::PVehicleKeys::EventSequencer;
    sequencer.mType = stringhash32("Attrib::StringKey");
    sequencer.mSize = 8;
    p.mDefinitions.push_back(sequencer);
    Attrib::Definition ai{};
    ai.mKey = Attrib::Gen::kPVehicleAIVehicleKey;
    ai.mType = stringhash32("Attrib::RefSpec");
    ai.mSize = 12;
    ai.mFlags = Attrib::kDefArray;
    p.mDefinitions.push_back(ai);
    Attrib::Definition racingClass{};
    racingClass.mKey = Attrib::Gen::kPVehicleRacingClassKey;
    racingClass.mType = stringhash32("GRace::RaceCarClass");
    racingClass.mSize = 4;
    p.mDefinitions.push_back(racingClass);
    // The effects behaviours' contact lists.
    for (Attrib::Key key : EffectKeys::kAll) {
        Attrib::Definition list{};
        list.mKey = key;
        list.mType = stringhash32(kEffectLinkageTypeName);
        list.mSize = sizeof(EffectLinkageRecord);
        list.mFlags = Attrib::kDefArray;
        p.mDefinitions.push_back(list);
    }
    v.AddClass(p);
    AttribClassSpec c;
    c.mKey = Attrib::Gen::kVehicleClass;
    c.mLayoutSize = sizeof(Attrib::Gen::VehicleLayout);
    c.mDefinitions = vehicleFields;
    c.mTableSlots = vehicleFields.empty() ? 1 : 0;
    v.AddClass(c);
}

std::vector<Attrib::Definition> SampleVehicleFields() {
    std::vector<Attrib::Definition> out;
    auto add = [&](uint32_t key, const char* type, uint16_t size, uint8_t flags, uint16_t offset = 0) {
        for (const Attrib::Definition& d : out)
            if (d.mKey == key) return;
        Attrib::Definition d{};
        d.mKey = key, d.mType = stringhash32(type), d.mOffset = offset, d.mSize = size, d.mFlags = flags;
        out.push_back(d);
    };
    // Every keyed array either sample car holds.
    for (VehicleSpec s : {SampleVehicleSpec(), SampleTrafficVehicleSpec()}) {
        AddSampleAxlePairArrays(s);
        namespace K = Attrib::Gen::VehicleKeys;
        for (uint32_t k : {K::GEAR_RATIO, K::GEAR_EFFICIENCY, K::RIRED_LIMITER}) add(k, "float", 4, Attrib::kDefArray);
        for (const auto& f : s.mFloats) add(f.first, "float", 4, Attrib::kDefArray);
        for (const auto& f : s.mFloatArrays) add(f.first, "float", 4, Attrib::kDefArray);
        for (const auto& f : s.mPairArrays) add(f.first, "AxlePair", 8, Attrib::kDefArray);
        for (const auto& f : s.mRefs) add(f.first, "Attrib::RefSpec", 12, Attrib::kDefArray);
        for (const auto& f : s.mKeyedCurves) add(f.first, "Curve", sizeof(Curve), 0);
    }
    // The block's fields that parts upgrade, modify or tune, and the
    // forced-induction reference a part may replace.
    using L = Attrib::Gen::VehicleLayout;
    const struct {
        const char* mName;
        const char* mType;
        uint16_t mSize, mOffset;
    } block[] = {
        {"TORQUE_CURVE", "Curve", uint16_t(sizeof(Curve)), uint16_t(offsetof(L, TORQUE_CURVE))},
        {"SPRING_RATE", "AxlePair", 8, uint16_t(offsetof(L, SPRING_RATE))},
        {"BRAKE_TORQUE", "AxlePair", 8, uint16_t(offsetof(L, BRAKE_TORQUE))},
        {"RIDE_HEIGHT", "AxlePair", 8, uint16_t(offsetof(L, RIDE_HEIGHT))},
        {"INDUCTION_GAIN_LOW", "float", 4, uint16_t(offsetof(L, INDUCTION_GAIN_LOW))},
        {"INDUCTION_GAIN_REDLINE", "float", 4, uint16_t(offsetof(L, INDUCTION_GAIN_REDLINE))},
        {"MASS", "float", 4, uint16_t(offsetof(L, MASS))},
        {"DRAG_COEFFICIENT", "float", 4, uint16_t(offsetof(L, DRAG_COEFFICIENT))},
    };
    for (const auto& f : block) add(stringhash32(f.mName), f.mType, f.mSize, Attrib::kDefInLayout, f.mOffset);
    add(0x3C0DBBB9u, "Attrib::RefSpec", 12, Attrib::kDefInLayout, uint16_t(offsetof(L, FORCED_INDUCTION)));
    return out;
}

// A contact list: each record at the runtime's offsets; a reference is (class, collection, 0).
AttribEntrySpec EffectListEntry(uint32_t key, const std::vector<EffectLinkSpec>& records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(EffectLinkageRecord), 0);
    for (size_t i = 0; i < records.size(); ++i) {
        uint8_t* r = bytes.data() + i * sizeof(EffectLinkageRecord);
        const EffectLinkSpec& e = records[i];
        std::memcpy(r + offsetof(EffectLinkageRecord, mSurface), &e.mSurfaceClass, 4);
        std::memcpy(r + offsetof(EffectLinkageRecord, mSurface) + 4, &e.mSurface, 4);
        std::memcpy(r + offsetof(EffectLinkageRecord, mEffect), &e.mEffectClass, 4);
        std::memcpy(r + offsetof(EffectLinkageRecord, mEffect) + 4, &e.mEffect, 4);
        std::memcpy(r + offsetof(EffectLinkageRecord, mMinimum), &e.mMinimum, 4);
        std::memcpy(r + offsetof(EffectLinkageRecord, mMaximum), &e.mMaximum, 4);
    }
    return AttribEntrySpec::ArrayOf(key, stringhash32(kEffectLinkageTypeName), sizeof(EffectLinkageRecord),
                                    uint16_t(records.size()), std::move(bytes));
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
    for (const auto& [key, records] : desc.mEffectLists) c.mEntries.push_back(EffectListEntry(key, records));
    if (desc.mDebugSelectable)
        c.mEntries.push_back(AttribEntrySpec::Inline(0xF099B6ACu, stringhash32("bool"), 1));
    if (!desc.mModel.empty()) c.mEntries.push_back(StringKeyEntry(stringhash32("MODEL"), desc.mModel));
    if (!desc.mEventSequencer.empty())
        c.mEntries.push_back(StringKeyEntry(Attrib::Gen::PVehicleKeys::EventSequencer, desc.mEventSequencer));
    if (desc.mShowInFE) c.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kShowInFE, stringhash32("char"), 1));
    if (!desc.mVehicle.empty()) {
        std::vector<std::string> names = {desc.mVehicle};
        names.insert(names.end(), desc.mBlueprintVehicles.begin(), desc.mBlueprintVehicles.end());
        ByteWriter w;
        for (const std::string& name : names) {
            w.U32(Attrib::Gen::kVehicleClass);
            w.U32(stringhash32(name.c_str()));
            w.U32(0);
        }
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(Attrib::Gen::PVehicleKeys::vehicle, kRefType,
                                                      sizeof(Attrib::RefSpec),
                                                      uint16_t(names.size()), w.Take()));
    }
    // The references listed under one key are that key's array, in order.
    std::vector<uint32_t> keys;
    for (const auto& ref : desc.mRefs)
        if (std::find(keys.begin(), keys.end(), ref.first) == keys.end()) keys.push_back(ref.first);
    for (uint32_t key : keys) {
        ByteWriter w;
        uint16_t count = 0;
        for (const auto& [refKey, target] : desc.mRefs) {
            if (refKey != key) continue;
            w.U32(target.first);
            w.U32(stringhash32(target.second.c_str()));
            w.U32(0);
            ++count;
        }
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(key, kRefType, sizeof(Attrib::RefSpec), count, w.Take()));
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
    if (!desc.mRiredLimiter.empty())
        c.mEntries.push_back(FloatArray(Attrib::Gen::VehicleKeys::RIRED_LIMITER, desc.mRiredLimiter));
    for (const auto& [key, value] : desc.mFloats) c.mEntries.push_back(FloatArray(key, {value}));
    for (const auto& [key, values] : desc.mFloatArrays) c.mEntries.push_back(FloatArray(key, values));
    for (const auto& [key, pairs] : desc.mPairArrays) {
        ByteWriter w;
        for (const Attrib::Gen::AxlePair& p : pairs) w.F32(p.Front), w.F32(p.Rear);
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(key, stringhash32("AxlePair"), sizeof(Attrib::Gen::AxlePair),
                                                      uint16_t(pairs.size()), w.Take()));
    }
    for (const auto& [key, target] : desc.mRefs) {
        ByteWriter w;
        w.U32(target.first);
        w.U32(stringhash32(target.second.c_str()));
        w.U32(0);
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(key, kRefType, sizeof(Attrib::RefSpec), 1, w.Take()));
    }
    if (!desc.mForcedInduction.empty()) {
        Attrib::Gen::RefWords ref{0xFFA02101u, stringhash32(desc.mForcedInduction.c_str()), 0};
        std::memcpy(c.mLayout.data() + offsetof(Attrib::Gen::VehicleLayout, FORCED_INDUCTION), &ref, sizeof ref);
    }
    return c;
}

namespace {
// A curve into the block at offset: its 44 bytes, its arrays in the data part.
void WriteCurve(VaultWriter& v, AttribCollectionSpec& c, uint32_t at, const CurveSpec& curve) {
    const size_t n = std::min(curve.mX.size(), curve.mY.size());
    if (n == 0 || at + sizeof(Curve) > c.mLayout.size()) return;
    const float minX = curve.mX.front(), maxX = curve.mX.back();
    const float minY = 0.0f, maxY = *std::max_element(curve.mY.begin(), curve.mY.begin() + long(n));
    std::vector<float> x(n), y(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = maxX > minX ? (curve.mX[i] - minX) / (maxX - minX) : 0.0f;
        y[i] = maxY > minY ? (curve.mY[i] - minY) / (maxY - minY) : 0.0f;
    }
    const std::vector<float> y2 = NaturalSplineY2(x, y);
    // The ranges, three (slot, count) tables, owns 0.
    ByteWriter w;
    for (float f : {minX, maxX, minY, maxY}) w.F32(f);
    for (int t = 0; t < 3; ++t) w.U32(0), w.U32(uint32_t(n));
    w.U32(0);
    const std::vector<uint8_t> head = w.Take();
    static_assert(sizeof(Curve) == 44);
    std::memcpy(c.mLayout.data() + at, head.data(), head.size());
    const uint32_t arrays[3] = {v.AddData(x.data(), n * 4), v.AddData(y.data(), n * 4), v.AddData(y2.data(), n * 4)};
    c.mLayoutPointers.push_back({at + uint32_t(offsetof(Curve, X)), arrays[0]});
    c.mLayoutPointers.push_back({at + uint32_t(offsetof(Curve, Y)), arrays[1]});
    c.mLayoutPointers.push_back({at + uint32_t(offsetof(Curve, Y2)), arrays[2]});
}
} // namespace

AttribEntrySpec CurveEntry(uint32_t key, const CurveSpec& curve) {
    const size_t n = std::min(curve.mX.size(), curve.mY.size());
    const float minX = n ? curve.mX.front() : 0.0f, maxX = n ? curve.mX.back() : 0.0f;
    const float minY = 0.0f, maxY = n ? *std::max_element(curve.mY.begin(), curve.mY.begin() + long(n)) : 0.0f;
    std::vector<float> x(n), y(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = maxX > minX ? (curve.mX[i] - minX) / (maxX - minX) : 0.0f;
        y[i] = maxY > minY ? (curve.mY[i] - minY) / (maxY - minY) : 0.0f;
    }
    const std::vector<float> y2 = NaturalSplineY2(x, y);
    // The curve, then its three arrays in the same value; the slots become links.
    ByteWriter w;
    for (float f : {minX, maxX, minY, maxY}) w.F32(f);
    for (int t = 0; t < 3; ++t) w.U32(0), w.U32(uint32_t(n));
    w.U32(0);
    for (float f : x) w.F32(f);
    for (float f : y) w.F32(f);
    for (float f : y2) w.F32(f);
    AttribEntrySpec e = AttribEntrySpec::Value(key, stringhash32("Curve"), w.Take());
    const uint32_t bytes = uint32_t(n * 4);
    e.mPointers = {{uint32_t(offsetof(Curve, X)), uint32_t(sizeof(Curve))},
                   {uint32_t(offsetof(Curve, Y)), uint32_t(sizeof(Curve)) + bytes},
                   {uint32_t(offsetof(Curve, Y2)), uint32_t(sizeof(Curve)) + 2 * bytes}};
    return e;
}

void AddVehicleCollection(VaultWriter& v, const VehicleSpec& desc) {
    AttribCollectionSpec c = VehicleCollectionSpec(desc);
    WriteCurve(v, c, offsetof(Attrib::Gen::VehicleLayout, TORQUE_CURVE), desc.mTorqueCurve);
    for (const auto& [at, curve] : desc.mCurves) WriteCurve(v, c, at, curve);
    for (const auto& [key, curve] : desc.mKeyedCurves) c.mEntries.push_back(CurveEntry(key, curve));
    v.AddCollection(c);
}

void AddSampleDriverAssists(VaultWriter& v) {
    constexpr uint32_t kDriverAssistClass = 0x4B5CF5C4u;
    AttribClassSpec assist;
    assist.mKey = kDriverAssistClass;
    assist.mLayoutSize = 9;
    assist.mTableSlots = 1;
    v.AddClass(assist);
    // By difficulty (easy first), then driver style: racing, drag, drift, speed.
    constexpr uint32_t kKeys[3][4] = {{0xE4422FEAu, 0x2A153FD6u, 0xB733C373u, 0x4D6AAE96u},
                                      {0x256E86BBu, 0x13DBE647u, 0x7FEFC9CFu, 0x73D98378u},
                                      {0x8892B515u, 0x4BE3D6D8u, 0x4221E309u, 0xC9F3E440u}};
    for (int d = 0; d < 3; ++d) {
        for (int style = 0; style < 4; ++style) {
            // Bytes: traction control, racing line, stability, drift assist,
            // drift speed control, glue to road, dynamic brake, braking assist,
            // anti-lock brakes. Less help at each higher difficulty.
            const int8_t help = int8_t(2 - d);
            const bool drift = style == 2;
            const int8_t levels[9] = {int8_t(help + 1), int8_t(help * 5), int8_t(help + 1),
                                      int8_t(drift ? help * 3 + 1 : 0), int8_t(drift ? help : 0),
                                      int8_t(drift ? help * 5 : 0), int8_t(drift ? help * 4 : 0),
                                      int8_t(help * 5), int8_t(help + 1)};
            AttribCollectionSpec c;
            c.mKey = kKeys[d][style];
            c.mClass = kDriverAssistClass;
            c.mLayout.assign(reinterpret_cast<const uint8_t*>(levels), reinterpret_cast<const uint8_t*>(levels) + 9);
            v.AddCollection(c);
        }
    }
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
    // The tyre's force law: the friction curve peaks at 1.0 of the grip near
    // 12 % slip or 7 degrees and falls towards 0.84 in a full slide; the
    // stiffnesses are per unit load (12 per unit slip, about 17 per radian:
    // the cornering base over the reference load).
    l.TyreCombinedGripLoss = AxlePair{0.1f, 0.1f};
    l.TyreCarriedRelaxation = AxlePair{0.1f, 0.1f};
    l.TyreReferenceLoad = AxlePair{3200.0f, 3200.0f};
    l.TyreLongitudinalStiffness = AxlePair{12.0f, 12.0f};
    l.TyreCurveLinearDenominator = AxlePair{0.0f, 0.0f};
    l.TyreCurveQuadraticDenominator = AxlePair{2.3f, 2.3f};
    l.TyreCurveQuadratic = AxlePair{1.9f, 1.9f};
    l.TyreCurveCubic = AxlePair{0.0f, 0.0f};
    l.BRAKE_TORQUE = AxlePair{1100.0f, 700.0f};        // ft·lbf
    l.TyreCorneringLoad = AxlePair{3500.0f, 3500.0f};
    l.TyreCorneringSlope = AxlePair{-0.1f, -0.1f};
    l.TyreCorneringBase = AxlePair{52000.0f, 56000.0f}; // the rear a little stiffer: a stable car
    l.WHEELBASE = 2.6f;
    l.FRONT_DRIVE_FRACTION = 0.0f;                     // rear drive
    // The slip a torque asks for, y = A x^2 + (0.15 - A) x with A = (0.5 - shape) / 2
    // for x of the tyre's ideal torque: only a shape from 0.2 to 0.8 gives a
    // slip that is never negative and rises with the torque (1.0 peaked at
    // 0.8 of the ideal torque, and asked for near-peak slip at half of it:
    // the tyre pushed with 2 to 5.6 times the torque that drove it and kept
    // 60 % of its side force at half throttle). The patch above reaches 70 %
    // of its peak force at a third of its peak slip; 0.3 keeps what the tyre
    // pushes nearest the torque over the whole range (0.8 to 1.4 times it
    // from a tenth of the ideal torque on) and 91 % of its side force at
    // half throttle.
    l.SLIP_CURVE_SHAPE = 0.3f;
    l.TANK_SLAPPER_WINDOW = 0.5f;                      // s
    l.SteeringAlignmentTorque = 1.0f;
    l.DAMPER_FORCE_LIMIT = 3.0f;
    l.RollCenter = 0.1f;
    l.RED_LINE = 7000.0f;
    l.MAX_RPM = 7500.0f;
    l.UPSHIFT_GRIP_FIRST = 0.6f;                       // traction every wheel needs to shift up automatically
    l.UPSHIFT_GRIP = 0.7f;
    l.LAUNCH_RELIEF = 0.5f;
    l.MASS = 1300.0f;
    l.INDUCTION_GAIN_LOW = 0.0f;
    l.HIGH_HEIGHT_EDGE = 120.0f;
    l.IDLE_RPM = 900.0f;
    l.INDUCTION_GAIN_REDLINE = 0.0f;
    l.LOW_HEIGHT_EDGE = 80.0f;
    l.FrontWeightBias = 53.0f;                        // percent on the front axle
    l.FRONT_AXLE_POSITION = 1.22f;                     // metres ahead of the centre
    l.ENGINE_INERTIA = 0.2f;
    l.FINAL_DRIVE = 3.4f;
    l.HANDBRAKE_TORQUE = 600.0f;
    l.DRAG_COEFFICIENT = 0.4f;                     // N per (m/s)^2
    l.COUNTERSTEER_LIMIT = 15.0f;                  // degrees
    l.CASTER = 6.0f;
    l.LIFT_COEFFICIENT = -0.1f;
    l.LOW_HEIGHT_COEFFICIENT = 0.3f;
    l.SLIP_DOWNFORCE_COEFFICIENT = 0.05f;
    l.DOWNFORCE_COEFFICIENT = 0.15f;
    l.SIDE_FORCE_CENTER = 45.0f;
    VehicleSpec s;
    s.mName = kSampleCarName;
    s.mLayout.assign(bytes, bytes + sizeof bytes);
    // About 250 N m (184 ft lbf) at 4,500 rpm.
    s.mTorqueCurve.mX = {1000.0f, 2000.0f, 3000.0f, 4000.0f, 4500.0f, 5000.0f, 6000.0f, 7000.0f, 7500.0f};
    s.mTorqueCurve.mY = {105.0f, 135.0f, 160.0f, 178.0f, 184.0f, 182.0f, 170.0f, 150.0f, 135.0f};
    // The reverse ratio is a magnitude like the others: the drivetrain turns it round in reverse gear.
    s.mGearRatios = {3.3f, 0.0f, 2.6f, 1.75f, 1.3f, 1.05f, 0.9f, 0.8f}; // reverse, neutral, six forward
    s.mGearEfficiencies = {0.9f, 1.0f, 0.92f, 0.93f, 0.94f, 0.95f, 0.95f, 0.94f};
    s.mRiredLimiter = {150.0f, 155.0f};
    // The clutch comes in over 0.3 s after an upshift, 0.25 s after a downshift,
    // the throttle with it.
    s.mCurves = {{offsetof(VehicleLayout, UPSHIFT_THROTTLE_CURVE), {{0.0f, 0.15f, 0.3f}, {0.0f, 0.5f, 1.0f}}},
                 {offsetof(VehicleLayout, UPSHIFT_CLUTCH_CURVE), {{0.0f, 0.3f}, {1.0f, 0.0f}}},
                 {offsetof(VehicleLayout, DOWNSHIFT_THROTTLE_CURVE), {{0.0f, 0.25f}, {0.6f, 1.0f}}},
                 {offsetof(VehicleLayout, DOWNSHIFT_CLUTCH_CURVE), {{0.0f, 0.25f}, {1.0f, 0.0f}}}};
    s.mFloats = {{Attrib::Gen::VehicleKeys::COG_HEIGHT, 20.0f},
                 {Attrib::Gen::VehicleKeys::RENDER_MOTION, 1.0f},
                 {Attrib::Gen::VehicleKeys::NEUTRAL_ENGINE_BRAKING, 0.05f}};
    // The engine's turbo, nitrous and drag shift timing (tools/attrib/engine_writer).
    s.mRefs = {{Attrib::Gen::VehicleKeys::NOS, {0xB1669F64u, kSampleCarName}},
               {Attrib::Gen::VehicleKeys::SHIFT_TIMING, {0x615FF3DEu, kSampleCarName}},
               // Its sounds (tools/attrib/audiosystem_writer).
               {CarAudioKeys::kVehicleCarAudio, {CarAudioKeys::kCarAudioClass, kSampleCarName}}};
    s.mForcedInduction = kSampleCarName;
    // Engine braking by engine speed, idle to the maximum.
    s.mFloatArrays = {{Attrib::Gen::VehicleKeys::ENGINE_BRAKING, {0.1f, 0.15f, 0.2f, 0.25f}}};
    // Steering: the full 45 degree lock standing, narrowing to 35 % of it at
    // 110 m/s; counter-steering up to 1.3 times the slide.
    namespace K = Attrib::Gen::VehicleKeys;
    s.mFloatArrays.push_back({K::STEERING_RANGE, {1.0f, 0.85f, 0.65f, 0.5f, 0.4f, 0.35f}});
    s.mFloatArrays.push_back({K::AI_STEERING_RANGE, {1.0f, 0.8f, 0.6f, 0.5f, 0.4f}});
    s.mFloatArrays.push_back({K::COUNTERSTEER_MIN_STRENGTH, {0.6f}});
    s.mFloatArrays.push_back({K::COUNTERSTEER_MED_STRENGTH, {1.0f}});
    s.mFloatArrays.push_back({K::COUNTERSTEER_MAX_STRENGTH, {1.3f}});
    s.mFloatArrays.push_back({K::COUNTERSTEER_OFF_GAS, {0.2f}});
    s.mFloatArrays.push_back({K::STEERING_RIRED_SCALE, {1.0f, 0.9f, 0.8f, 0.7f}});
    // What the player's drift help gives back along the line while a drift
    // costs speed, by 20 mph band: nothing at a crawl, most in the middle bands.
    s.mFloatArrays.push_back({Attrib::Gen::kVehicleDriftAccelerationKey, {0.0f, 2.0f, 3.0f, 3.5f, 3.5f, 3.0f, 2.5f}});
    s.mFloatArrays.push_back({K::YAW_RIRED, {1.0f, 0.95f, 0.9f, 0.85f}});
    s.mFloatArrays.push_back({K::DIFFERENTIAL_LOCK, {0.0f, 0.3f, 0.0f}});
    // The spin the throttle allows (as a torque ratio) by gas; the drag
    // launch's fishtail kick; a slide straightened once it has swung 20
    // degrees and come back within 8, for half a second.
    s.mKeyedCurves.push_back({0xEAA9FC5Bu, {{0.0f, 0.5f, 1.0f}, {0.6f, 0.9f, 1.2f}}}); // THROTTLE_SPIN_CURVE
    s.mFloats.push_back({0xD065A04Fu, 1500.0f});  // FISHTAIL_STRENGTH, N m
    s.mFloats.push_back({0x6233A5D6u, 20.0f});    // STRAIGHTEN_ARM_ANGLE, degrees
    s.mFloats.push_back({0x2E5D5D6Bu, 8.0f});     // STRAIGHTEN_TRIGGER_ANGLE, degrees
    s.mFloats.push_back({0x5793C2B8u, 0.5f});     // STRAIGHTEN_DURATION, s
    s.mFloats.push_back({0x366AA9B8u, 0.02f});    // STRAIGHTEN_TORQUE
    // The AI's steering gains, the derivative fading a little above 60 mph.
    // At 0.12 the front wheels turned about as far as the far point's bearing,
    // less than this tyre's slip in a bend needs, and a car that had drifted
    // wide came back late: in 16 of 18 development races of three to six
    // cars some body left the road, up to eleven times a race. Turning in
    // harder, with a derivative that damps the swing back, 30 of 33 such
    // races keep every body on the road (0.4 and 0.08: 28 of 33).
    s.mFloats.push_back({stringhash32("AI_STEER_KP"), 0.3f});
    s.mFloats.push_back({stringhash32("AI_STEER_KI"), 0.02f});
    s.mFloats.push_back({stringhash32("AI_STEER_KD"), 0.08f});
    s.mFloats.push_back({stringhash32("AI_STEER_FADE_RATING"), 80.0f});
    // Its class rating, which a computer driver's made-up drift score reads
    // between this stock car and its high-end build.
    s.mFloats.push_back({RaceTuningKeys::kVehicleClassRating, kSampleStockClassRating});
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
                    {"BEHAVIOR_MECHANIC_DAMAGE", "DamageRacer"},
                    {"BEHAVIOR_MECHANIC_DAMAGEPHYSICS", "DamagePhysics"},
                    {"BEHAVIOR_MECHANIC_RESET", "ResetCar"},
                    {"BEHAVIOR_MECHANIC_DRAW", "DrawRaceCar"},
                    {"BEHAVIOR_MECHANIC_AUDIO", "SoundRacer"}};
    p.mVehicle = kSampleCarName;
    // Its AI attributes (the AI writer's collection of the same name), its
    // render attributes, the same for each blueprint type (grip, drift, drag,
    // speed): a car is drawn by its blueprint type's entry; and its body's
    // specs: a car written from a ride is a private copy under a key of its
    // own, which names no specs.
    p.mRefs = {{Attrib::Gen::kPVehicleAIVehicleKey, {Attrib::Gen::kAIVehicleClass, kSampleCarName}}};
    for (int type = 0; type < 4; ++type)
        p.mRefs.push_back({CarRenderAttrib::kPVehicleECar, {CarRenderAttrib::kECarClass, kSampleECarName}});
    p.mRefs.push_back({Attrib::Gen::kRigidBodySpecsClass, {Attrib::Gen::kRigidBodySpecsClass, kSampleCarSpecsName}});
    return p;
}

std::vector<std::pair<uint32_t, std::vector<EffectLinkSpec>>> SampleEffectLists() {
    // Hits and scrapes by surface, every list ending at "default"; the
    // ranges are m/s of speed change (hits) or sliding speed (scrapes).
    const auto link = [](const char* surface, const char* effect, float lo, float hi) {
        return EffectLinkSpec{SimSurface::kClassKey, stringhash32(surface), stringhash32(kSampleEffectClassName),
                              stringhash32(effect), lo, hi};
    };
    namespace E = EffectKeys;
    return {
        {E::kOnHitWorld, {link("default", "fx_hit", 2.0f, 20.0f), link("grass", "fx_thud", 2.0f, 20.0f)}},
        {E::kOnScrapeWorld, {link("default", "fx_scrape", 1.0f, 15.0f)}},
        {E::kOnHitObject, {link("default", "fx_hit", 2.0f, 30.0f)}},
        {E::kOnScrapeObject, {link("default", "fx_scrape", 1.0f, 15.0f)}},
        {E::kOnHitGround, {link("default", "fx_thud", 3.0f, 15.0f)}},
        {E::kOnScrapeGround, {link("default", "fx_scrape", 2.0f, 20.0f), link("asphalt", "fx_sparks", 2.0f, 20.0f)}},
        {E::kOnBottomOut, {link("default", "fx_thud", 1.0f, 8.0f)}},
        {E::kOnBottomScrape, {link("default", "fx_sparks", 1.0f, 10.0f)}},
    };
}

// What the effects sound like: a hit or a thud names its impact by the side
// of the body it came from (the default for the rest), a scrape or sparks
// sound as their surface scrapes; each heard within 100 m, as loud as the
// contact is strong.
void AddSampleEffectAudio(AttribCollectionSpec& c, const char* name) {
    constexpr uint32_t kAudioQuadratic = 0x15E6552Fu, kSoundCull = 0x98DBA438u, kImpactClass = stringhash32("audioimpact");
    const bool hit = std::strcmp(name, "fx_hit") == 0, thud = std::strcmp(name, "fx_thud") == 0;
    const float straight[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    std::vector<uint8_t> quadratic(sizeof straight);
    std::memcpy(quadratic.data(), straight, sizeof straight);
    c.mEntries.push_back(AttribEntrySpec::Value(kAudioQuadratic, stringhash32("UMath::Vector4"), quadratic));
    c.mEntries.push_back(AttribEntrySpec::Float(kSoundCull, stringhash32("float"), 100.0f));
    if (!hit && !thud) return;
    const auto ref = [&](const char* side, const char* impact) {
        std::vector<uint8_t> b(12, 0);
        const uint32_t words[2] = {kImpactClass, stringhash32(impact)};
        std::memcpy(b.data(), words, 8);
        c.mEntries.push_back(AttribEntrySpec::Value(stringhash32(side), stringhash32("Attrib::RefSpec"), b));
    };
    if (hit) {
        ref("AudioFX_DEFAULT", "impact_car_wall");
        ref("AudioFX_FRONT", "impact_car_wall");
        ref("AudioFX_REAR", "impact_car_wall");
        ref("AudioFX_SIDE", "impact_car_car");
    } else {
        ref("AudioFX_DEFAULT", "impact_ground");
        ref("AudioFX_BOTTOM", "impact_bottomout");
    }
}

void AddSampleEffects(VaultWriter& v) {
    AttribClassSpec effects;
    effects.mKey = stringhash32(kSampleEffectClassName);
    v.AddClass(effects);
    for (const char* name : kSampleEffectNames) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(name);
        c.mClass = effects.mKey;
        AddSampleEffectAudio(c, name);
        v.AddCollection(c);
    }
}

void AddSampleProps(VaultWriter& v) {
    AttribClassSpec smackable;
    smackable.mKey = Attrib::Gen::kSmackableClass;
    smackable.mLayoutSize = sizeof(Attrib::Gen::SmackableLayout);
    namespace E = EffectKeys;
    const uint32_t lists[] = {E::kOnHitWorld, E::kOnScrapeWorld, E::kOnHitObject, E::kOnScrapeObject,
                              E::kOnHitGround, E::kOnScrapeGround, E::kOnDetached};
    for (uint32_t key : lists) {
        Attrib::Definition list{};
        list.mKey = key;
        list.mType = stringhash32(kEffectLinkageTypeName);
        list.mSize = sizeof(EffectLinkageRecord);
        list.mFlags = Attrib::kDefArray;
        smackable.mDefinitions.push_back(list);
    }
    v.AddClass(smackable);
    // The street bin: a thud for its hits, a scrape as it slides, a loud hit
    // when a car knocks it loose; sparks only where it scrapes the asphalt.
    const auto link = [](const char* surface, const char* effect, float lo, float hi) {
        return EffectLinkSpec{SimSurface::kClassKey, stringhash32(surface), stringhash32(kSampleEffectClassName),
                              stringhash32(effect), lo, hi};
    };
    AttribCollectionSpec bin;
    bin.mKey = stringhash32(kSampleBinPropName);
    bin.mClass = smackable.mKey;
    bin.mLayout.assign(sizeof(Attrib::Gen::SmackableLayout), 0);
    reinterpret_cast<Attrib::Gen::SmackableLayout*>(bin.mLayout.data())->MASS = 50.0f; // kg, as its body specs
    bin.mEntries.push_back(EffectListEntry(E::kOnHitWorld, {link("default", "fx_thud", 1.0f, 10.0f)}));
    bin.mEntries.push_back(EffectListEntry(E::kOnScrapeWorld, {link("default", "fx_scrape", 1.0f, 8.0f)}));
    bin.mEntries.push_back(EffectListEntry(E::kOnHitObject, {link("default", "fx_thud", 1.0f, 12.0f)}));
    bin.mEntries.push_back(EffectListEntry(E::kOnScrapeObject, {link("default", "fx_scrape", 1.0f, 8.0f)}));
    bin.mEntries.push_back(EffectListEntry(E::kOnHitGround, {link("default", "fx_thud", 2.0f, 10.0f)}));
    bin.mEntries.push_back(EffectListEntry(
        E::kOnScrapeGround, {link("default", "fx_scrape", 1.0f, 8.0f), link("asphalt", "fx_sparks", 1.0f, 8.0f)}));
    bin.mEntries.push_back(EffectListEntry(E::kOnDetached, {link("default", "fx_hit", 1.0f, 15.0f)}));
    v.AddCollection(bin);

    // The track's props. Far ones are simplified first (the bias), explosions
    // throw them at their expansion speed, and each makes its own thud. The
    // cone and the barrel hear their own collisions: their sequences answer
    // the impacts.
    constexpr uint32_t kFloatType = stringhash32("float"), kIntType = stringhash32("int");
    constexpr uint32_t kDropoutKey = 0x44F1273Bu, kSimplifyBiasKey = 0xD1D3909Au, kExplosionResponseKey = 0x360552DAu;
    struct PropDesc {
        const char* mName;
        float mMass, mAttachStrength;
        int32_t mBias;
        bool mDropout;
        bool mListens;
        int32_t mWooshType; // 0: no woosh
    } const props[] = {{kSampleConePropName, kSampleConeMass, 0.0f, 10, false, true, kSampleConeWooshType},
                       {kSampleSignPropName, kSampleSignMass, 4000.0f, 0, false, false, 0},
                       {kSampleBarrelPropName, kSampleBarrelMass, 0.0f, 5, true, true, 0}};
    // A passing car hears the cones: the woosh kind is the audio's drive-by kind.
    constexpr uint32_t kWooshTypeKey = 0x7E744600u;
    const auto IntBytes = [](int32_t v) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    for (const PropDesc& p : props) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(p.mName);
        c.mClass = smackable.mKey;
        c.mLayout.assign(sizeof(Attrib::Gen::SmackableLayout), 0);
        Attrib::Gen::SmackableLayout& l = *reinterpret_cast<Attrib::Gen::SmackableLayout*>(c.mLayout.data());
        l.MASS = p.mMass;
        l.WorldAttachStrength = p.mAttachStrength;
        if (p.mListens) l.CollisionListenKey = stringhash32(p.mName);
        if (p.mWooshType != 0) {
            l.WooshEnabled = 1;
            c.mEntries.push_back(AttribEntrySpec::Value(kWooshTypeKey, kIntType, IntBytes(p.mWooshType)));
        }
        std::vector<uint8_t> bias(4);
        std::memcpy(bias.data(), &p.mBias, 4);
        c.mEntries.push_back(AttribEntrySpec::Value(kSimplifyBiasKey, kIntType, bias));
        c.mEntries.push_back(AttribEntrySpec::Float(kExplosionResponseKey, kFloatType, 1.0f));
        if (p.mDropout) {
            std::vector<uint8_t> dropout(sizeof kSampleBarrelDropout);
            std::memcpy(dropout.data(), kSampleBarrelDropout, dropout.size());
            c.mEntries.push_back(AttribEntrySpec::ArrayOf(kDropoutKey, kFloatType, 4, 2, dropout));
        }
        c.mEntries.push_back(EffectListEntry(E::kOnHitObject, {link("default", "fx_thud", 1.0f, 12.0f)}));
        c.mEntries.push_back(EffectListEntry(E::kOnDetached, {link("default", "fx_hit", 1.0f, 15.0f)}));
        v.AddCollection(c);
    }
    // Two more cones for the prop models' tests: one never remembered as
    // gone, one that stands without a box and runs its sequencer at once.
    constexpr uint32_t kBoolType = stringhash32("bool");
    // The start-light gantry stands in its box like the other props and runs
    // its start-light sequence from the start.
    {
        AttribCollectionSpec c;
        c.mKey = stringhash32(kSampleGantryPropName);
        c.mClass = smackable.mKey;
        c.mLayout.assign(sizeof(Attrib::Gen::SmackableLayout), 0);
        reinterpret_cast<Attrib::Gen::SmackableLayout*>(c.mLayout.data())->MASS = 400.0f;
        c.mEntries.push_back(AttribEntrySpec::Inline(0x5739788Bu, kBoolType, 1));
        v.AddCollection(c);
    }
    for (const char* name : {kSamplePersistentConeName, kSampleUntriggeredConeName}) {
        AttribCollectionSpec c;
        c.mKey = stringhash32(name);
        c.mClass = smackable.mKey;
        c.mLayout.assign(sizeof(Attrib::Gen::SmackableLayout), 0);
        reinterpret_cast<Attrib::Gen::SmackableLayout*>(c.mLayout.data())->MASS = kSampleConeMass;
        const bool persistent = name == kSamplePersistentConeName;
        c.mEntries.push_back(AttribEntrySpec::Inline(persistent ? 0x92694AECu : 0x73C58CBFu, kBoolType, 1));
        v.AddCollection(c);
    }

    // Explosions read no values yet; their collection must exist.
    AttribClassSpec explosion;
    explosion.mKey = stringhash32(kSampleExplosionClassName);
    v.AddClass(explosion);
    AttribCollectionSpec blast;
    blast.mKey = stringhash32("default");
    blast.mClass = explosion.mKey;
    v.AddCollection(blast);
}

void AddSampleAxlePairArrays(VehicleSpec& s) {
    namespace K = Attrib::Gen::VehicleKeys;
    // Grip falling off a little with speed, a touch of toe-in at the rear,
    // negative camber; the dampers firmer above 80 m/s.
    s.mPairArrays.push_back({K::Mu0, {{1.05f, 1.1f}, {1.0f, 1.05f}, {0.95f, 1.0f}, {0.9f, 0.95f}}});
    s.mPairArrays.push_back({K::TOE, {{0.1f, 0.2f}, {0.05f, 0.2f}}});
    s.mPairArrays.push_back({K::CAMBER_LEFT, {{-1.0f, -1.2f}}});
    s.mPairArrays.push_back({K::CAMBER_RIGHT, {{-1.0f, -1.2f}}});
    s.mPairArrays.push_back({K::DAMPING_COMPRESSION, {{12.0f, 11.0f}, {15.0f, 14.0f}}});
    s.mPairArrays.push_back({K::DAMPING_REBOUND, {{18.0f, 16.0f}, {21.0f, 19.0f}}});
}

VehicleSpec SampleTrafficVehicleSpec() {
    VehicleSpec s = SampleVehicleSpec();
    AddSampleAxlePairArrays(s);
    s.mName = kSampleTrafficCarName;
    Attrib::Gen::VehicleLayout& l = *reinterpret_cast<Attrib::Gen::VehicleLayout*>(s.mLayout.data());
    l.MASS = 1450.0f;
    l.SPRING_RATE = Attrib::Gen::AxlePair{200.0f, 180.0f}; // lbf/in
    // Soft springs want long travel: at 4 in the nose-heavy saloon's front
    // springs would stand at full travel at rest and carry less than its weight.
    l.SUSPENSION_TRAVEL = Attrib::Gen::AxlePair{6.5f, 6.5f}; // inch
    l.SWAY_BAR_RATE = Attrib::Gen::AxlePair{80.0f, 50.0f};
    l.FRONT_DRIVE_FRACTION = 1.0f;                         // front drive
    l.FrontWeightBias = 60.0f;
    l.WHEELBASE = 2.7f;
    l.FRONT_AXLE_POSITION = 1.3f;
    // A plain engine: no turbo, nitrous or drag shift timing of its own.
    s.mRefs.clear();
    s.mForcedInduction.clear();
    return s;
}

PVehicleSpec SampleTrafficPVehicleSpec() {
    PVehicleSpec p = SamplePVehicleSpec();
    p.mName = kSampleTrafficCarName;
    p.mMechanics = {{"BEHAVIOR_MECHANIC_RIGIDBODY", "RBVehicle"},
                    {"BEHAVIOR_MECHANIC_SUSPENSION", "ChassisSimple"},
                    {"BEHAVIOR_MECHANIC_ENGINE", "Engine"},
                    {"BEHAVIOR_MECHANIC_DAMAGE", "DamageVehicle"}};
    p.mVehicle = kSampleTrafficCarName;
    return p;
}

void AddSampleVehicles(VaultWriter& v) {
    AddVehicleClasses(v, SampleVehicleFields());
    // What a car naming no vehicle collection drives on: zeros.
    VehicleSpec fallback;
    fallback.mName = "default";
    AddVehicleCollection(v, fallback);
    VehicleSpec car = SampleVehicleSpec();
    AddSampleAxlePairArrays(car);
    AddVehicleCollection(v, car);
    VehicleSpec allDrive = car;
    allDrive.mName = kSampleAllDriveCarName;
    const float half = 0.5f;
    std::memcpy(allDrive.mLayout.data() + offsetof(Attrib::Gen::VehicleLayout, FRONT_DRIVE_FRACTION), &half, sizeof half);
    AddVehicleCollection(v, allDrive);
    PVehicleSpec sample = SamplePVehicleSpec();
    sample.mEffectLists = SampleEffectLists(); // the sample database knows their record type
    sample.mBlueprintVehicles = SampleBlueprintVehicles();
    sample.mDebugSelectable = true;
    // What the car database's catalogue knows the car by: its model (the
    // car record "SAMPLECAR" is valid here), its front-end entry, and that the
    // front end shows it.
    sample.mModel = "SAMPLECAR";
    sample.mShowInFE = true;
    // Its damage zones break its lamps.
    sample.mEventSequencer = kSampleCarDamageEngine;
    sample.mRefs.push_back({CarCatalogue::kFrontEndRef, {CarCatalogue::kFrontEndClass, kSampleCarName}});
    v.AddCollection(PVehicleCollectionSpec(sample));
    PVehicleSpec second = sample;
    second.mName = kSampleSecondCarName;
    second.mDebugSelectable = false;
    v.AddCollection(PVehicleCollectionSpec(second));
    for (const auto& [name, vehicle] : {std::pair{kSampleFrontDriveCarName, kSampleTrafficCarName},
                                        std::pair{kSampleAllDriveCarName, kSampleAllDriveCarName}}) {
        PVehicleSpec lot = sample;
        lot.mName = name;
        lot.mVehicle = vehicle;
        lot.mBlueprintVehicles.clear();
        lot.mDebugSelectable = false;
        lot.mRefs.back() = {CarCatalogue::kFrontEndRef, {CarCatalogue::kFrontEndClass, name}};
        v.AddCollection(PVehicleCollectionSpec(lot));
    }
    AddVehicleCollection(v, SampleTrafficVehicleSpec());
    PVehicleSpec traffic = SampleTrafficPVehicleSpec();
    traffic.mDebugSelectable = true;
    v.AddCollection(PVehicleCollectionSpec(traffic));
    AddSampleEffects(v);
}

} // namespace kltools
