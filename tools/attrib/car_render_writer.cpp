// The car renderer's ecar records, for tests and the sample disc.
#include "tools/attrib/car_render_writer.h"

#include "cars/rendering/car_render_attrib.h"
#include "render/effects/emitter_data.h"
#include "tools/attrib/effect_writer.h"
#include "sim/attrib/attrib_format.h"

#include <cstring>

namespace kltools {
namespace {

template <typename T> std::vector<uint8_t> Bytes(const std::vector<T>& v) {
    std::vector<uint8_t> out(v.size() * sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), v.data(), out.size());
    return out;
}

} // namespace

namespace {

struct RenderDef {
    uint32_t mKey;
    const char* mType;
    uint16_t mSize;
};
const RenderDef kDefs[] = {{CarRenderAttrib::kTireOffsets, "UMath::Vector4", 16},
                           {CarRenderAttrib::kKitWheelOffsetFront, "char", 1},
                           {CarRenderAttrib::kKitWheelOffsetRear, "char", 1},
                           {CarRenderAttrib::kWheelSize, "float", 4},
                           {CarRenderAttrib::kKitWheelSizes, "AxlePair", 8},
                           {CarRenderAttrib::kMaxTireSteer, "float", 4},
                           {CarRenderAttrib::kSteerRired, "float", 4}};

} // namespace

void AddECarRenderDefinitions(AttribClassSpec& ecar) {
    for (const RenderDef& d : kDefs) {
        Attrib::Definition def{};
        def.mKey = d.mKey;
        def.mType = stringhash32(d.mType);
        def.mSize = d.mSize;
        def.mFlags = Attrib::kDefArray;
        ecar.mDefinitions.push_back(def);
    }
}

void AddECarRenderEntries(AttribCollectionSpec& c, const ECarSpec& car) {
    auto add = [&](int def, size_t count, const std::vector<uint8_t>& bytes) {
        if (count == 0) return;
        c.mEntries.push_back(AttribEntrySpec::ArrayOf(kDefs[def].mKey, stringhash32(kDefs[def].mType), kDefs[def].mSize,
                                                      uint16_t(count), bytes));
    };
    add(0, car.mTireOffsets.size() / 4, Bytes(car.mTireOffsets));
    add(1, car.mKitWheelOffsetFront.size(), Bytes(car.mKitWheelOffsetFront));
    add(2, car.mKitWheelOffsetRear.size(), Bytes(car.mKitWheelOffsetRear));
    add(3, car.mWheelSizes.size(), Bytes(car.mWheelSizes));
    add(4, car.mKitWheelSizes.size() / 2, Bytes(car.mKitWheelSizes));
    if (car.mMaxTireSteer > 0.0f) add(5, 1, Bytes(std::vector<float>{car.mMaxTireSteer}));
    if (car.mSteerRired > 0.0f) add(6, 1, Bytes(std::vector<float>{car.mSteerRired}));
    if (car.mGlassEffect == 0) return;
    // One group for the rear window, both of a side window's bursts and the lamps.
    using namespace CarRenderAttrib;
    const std::vector<uint32_t> ref = {kEmitterGroupClassKey, car.mGlassEffect, 0};
    for (uint32_t key : {kRearWindowGlassEffect, kSideWindowGlassEffectB, kSideWindowGlassEffectC, kLightGlassEffect})
        c.mEntries.push_back(AttribEntrySpec::Value(key, stringhash32("Attrib::RefSpec"), Bytes(ref)));
}

ECarSpec SampleECarRender() {
    ECarSpec car;
    // Wheels 0 front left, 1 front right, 2 rear right, 3 rear left: a 2.6 m
    // wheelbase, a 1.5 m track, 0.32 m tyres at the front and 0.33 m at the rear.
    car.mTireOffsets = {1.3f, 0.75f, 0.0f, 0.32f, 1.3f, -0.75f, 0.0f, 0.32f,
                        -1.3f, -0.75f, 0.0f, 0.33f, -1.3f, 0.75f, 0.0f, 0.33f};
    // Kit art 0 is the stock body, 1 the wide body, which pushes the wheels out.
    car.mKitWheelOffsetFront = {0, 25};
    car.mKitWheelOffsetRear = {0, 30};
    car.mWheelSizes = {0.225f, 0.225f, 0.245f, 0.245f};
    car.mKitWheelSizes = {1.0f, 1.0f, 1.1f, 1.1f};
    // The drawn front wheels turn up to 35 degrees, 10 a frame at 60 Hz: as
    // fast as a driver's hands, so they show the steering as it is.
    car.mMaxTireSteer = 35.0f;
    car.mSteerRired = 600.0f;
    car.mGlassEffect = stringhash32(kSampleGlassEffect);
    return car;
}

} // namespace kltools
