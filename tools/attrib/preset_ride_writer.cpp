// presetride records for tests and the sample disc.
#include "tools/attrib/preset_ride_writer.h"

#include "cars/data/car_attrib_format.h"
#include "cars/data/car_slots.h"
#include "data/dal_hub_commands.h"
#include "physics/vehicle/vehicle_format.h"
#include "tools/attrib/attrib_type_keys.h"
#include "tools/attrib/sample_vaults.h"
#include "save/cardb/car_catalogue_format.h"
#include "tools/attrib/vehicle_writer.h"

#include <cstring>

namespace kltools {

namespace {

using namespace Attrib::Gen;
constexpr uint32_t kPartType = stringhash32(kPresetRidePartTypeName);
constexpr uint32_t kPaintType = stringhash32(kPresetRidePaintTypeName);
constexpr uint32_t kSculptType = stringhash32(kPresetRideAutosculptTypeName);

PresetRef RefTo(uint32_t classKey, const std::string& name) { return {classKey, stringhash32(name.c_str()), 0}; }

template <class T>
void Append(std::vector<uint8_t>& out, const T& value) {
    const auto* b = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), b, b + sizeof value);
}

} // namespace

std::vector<AttribTypeSpec> PresetRideTypes() {
    return {{kPresetRidePartTypeName, uint32_t(sizeof(PresetRidePart))},
            {kPresetRidePaintTypeName, uint32_t(sizeof(PresetRidePaint))},
            {kPresetRideAutosculptTypeName, uint32_t(sizeof(PresetRideAutosculpt))}};
}

void AddPresetRideRecords(VaultWriter& v, const std::vector<PresetRideSpec>& rides) {
    AttribClassSpec c;
    c.mKey = kPresetRideClass;
    c.mLayoutSize = sizeof(PresetRideLayout);
    c.mDefinitions = {
        DefinitionOf(kPresetRideCarType, kRefType, 0, 12, Attrib::kDefLayoutUnkeyed),
        DefinitionOf(kPresetRideLivery, kIntType, uint16_t(offsetof(PresetRideLayout, LiveryID)), 4, Attrib::kDefInLayout),
        DefinitionOf(kPresetRideParts, kPartType, 0, uint16_t(sizeof(PresetRidePart)), Attrib::kDefArray),
        DefinitionOf(kPresetRidePaints, kPaintType, 0, uint16_t(sizeof(PresetRidePaint)), Attrib::kDefArray),
        DefinitionOf(kPresetRideRemovedParts, kIntType, 0, 4, Attrib::kDefArray),
        DefinitionOf(kPresetRideAutosculpt, kSculptType, 0, uint16_t(sizeof(PresetRideAutosculpt)), Attrib::kDefArray),
    };
    c.mTableSlots = 4;
    v.AddClass(c);
    for (const PresetRideSpec& r : rides) {
        AttribCollectionSpec rec;
        rec.mKey = r.mKey != 0 ? r.mKey : stringhash32(r.mName.c_str());
        rec.mClass = kPresetRideClass;
        rec.mParent = r.mParent;
        PresetRideLayout l{};
        l.CarType = RefTo(kPVehicleClass, r.mCarType);
        l.RideHeight = r.mRideHeight;
        l.LiveryID = r.mLivery;
        l.KitType = r.mKitType;
        l.KitIndex = r.mKitIndex;
        l.BlueprintType = r.mBlueprintType;
        rec.mLayout.resize(sizeof l);
        std::memcpy(rec.mLayout.data(), &l, sizeof l);
        if (r.mHasLivery)
            rec.mEntries.push_back(AttribEntrySpec::InLayout(kPresetRideLivery, kIntType,
                                                             uint32_t(offsetof(PresetRideLayout, LiveryID)), false));
        std::vector<uint8_t> parts, paints, removed, sculpt;
        for (const PresetRidePartSpec& p : r.mParts)
            Append(parts, PresetRidePart{uint32_t(p.mSlot), RefTo(CarAttrib::kCarPartClass, p.mPart), p.mPartIndex, p.mKit});
        for (const PresetRidePaintSpec& p : r.mPaints)
            Append(paints, PresetRidePaint{p.mPaintSlot, RefTo(CarAttrib::kCarPartClass, p.mGroup), RefTo(CarAttrib::kCarPartClass, p.mSwatch),
                                           p.mSwatchKit, p.mSaturation, p.mValue});
        for (int s : r.mRemovedParts) Append(removed, uint32_t(s));
        for (const auto& [region, zones] : r.mAutosculpt) {
            PresetRideAutosculpt a{};
            a.mRegion = region;
            for (size_t z = 0; z < zones.size() && z < 10; ++z) a.mZones[z] = zones[z];
            Append(sculpt, a);
        }
        if (!r.mParts.empty())
            rec.mEntries.push_back(AttribEntrySpec::ArrayOf(kPresetRideParts, kPartType, uint16_t(sizeof(PresetRidePart)),
                                                            uint16_t(r.mParts.size()), parts));
        if (!r.mPaints.empty())
            rec.mEntries.push_back(AttribEntrySpec::ArrayOf(kPresetRidePaints, kPaintType, uint16_t(sizeof(PresetRidePaint)),
                                                            uint16_t(r.mPaints.size()), paints));
        if (!r.mRemovedParts.empty())
            rec.mEntries.push_back(AttribEntrySpec::ArrayOf(kPresetRideRemovedParts, kIntType, 4,
                                                            uint16_t(r.mRemovedParts.size()), removed));
        if (!r.mAutosculpt.empty())
            rec.mEntries.push_back(AttribEntrySpec::ArrayOf(kPresetRideAutosculpt, kSculptType,
                                                            uint16_t(sizeof(PresetRideAutosculpt)),
                                                            uint16_t(r.mAutosculpt.size()), sculpt));
        if (r.mPresetCategory >= 0)
            rec.mEntries.push_back(AttribEntrySpec::Inline(CarCatalogue::kPresetCategory, kIntType,
                                                           uint32_t(r.mPresetCategory)));
        v.AddCollection(rec);
    }
}

std::vector<PresetRideSpec> SamplePresetRides() {
    std::vector<PresetRideSpec> rides;
    // The computer drivers' rides, one per race mode. A preset wears the paint
    // it names and one that names none is built at no saturation and no value
    // (a near black), so each names the car's stock paint.
    const char* names[] = {"samplecar_grip", "samplecar_drift", "samplecar_drag", "samplecar_speed"};
    for (int type = 0; type < 4; ++type) {
        PresetRideSpec r;
        r.mName = names[type];
        r.mCarType = "samplecar";
        r.mBlueprintType = type;
        r.mPaints = {{0, "samplecar_paint_group", "samplecar_paint_swatch", 0, 0.8f, 0.9f}};
        rides.push_back(r);
    }
    // The career's starter cars, one per race mode, under the keys the hub
    // commands make a career's first cars from (a career begun without its
    // introduction): the sample car in that mode's blueprint type.
    const char* starters[] = {"samplecar_starter_grip", "samplecar_starter_drift", "samplecar_starter_drag",
                              "samplecar_starter_speed"};
    for (int type = 0; type < 4; ++type) {
        PresetRideSpec r;
        r.mName = starters[type];
        r.mKey = DALHubCommands::CreateHubCars::kStarterPresets[type];
        r.mCarType = "samplecar";
        r.mBlueprintType = type;
        rides.push_back(r);
    }
    // The striped car a start without the front end may name: its front-end
    // preset skin of the same name gives it the stripe vinyl.
    PresetRideSpec striped;
    striped.mName = kSampleStripedPresetName;
    striped.mCarType = "samplecar";
    rides.push_back(striped);
    // A ready-made car that takes its front bumper back to the kit's.
    PresetRideSpec removed;
    removed.mName = "samplecar_kit_bumper";
    removed.mCarType = "samplecar";
    removed.mRemovedParts = {CARSLOTID_BUMPER_FRONT};
    rides.push_back(removed);
    // The ready-made car of the sample car's second pvehicle collection, named
    // as it: a drag car without its front bumper.
    PresetRideSpec own;
    own.mName = kSampleSecondCarName;
    own.mCarType = kSampleSecondCarName;
    own.mBlueprintType = 2;
    own.mRemovedParts = {CARSLOTID_BUMPER_FRONT};
    rides.push_back(own);
    // The garage's showroom ride: the sample car in the showroom group, the
    // ride the scene behind the menus stands on its turntable, in the stock
    // paint (a preset wears the paint it names; without one its body paint
    // is built at no saturation and no value, a near black).
    PresetRideSpec showroom;
    showroom.mName = kSampleShowroomPresetName;
    showroom.mCarType = "samplecar";
    showroom.mParent = kFrontEndShowroomPresets;
    showroom.mPaints = {{0, "samplecar_paint_group", "samplecar_paint_swatch", 0, 0.8f, 0.9f}};
    rides.push_back(showroom);
    // The staged engine at stage 2 (the second part of its slot's list, kit 2):
    // a car that sounds with that stage's caraudio.
    PresetRideSpec staged;
    staged.mName = kSampleStagedEnginePreset;
    staged.mCarType = "samplecar";
    staged.mParts = {{CARSLOTID_ENGINE_PACKAGE, kSampleEngineStagesPart, 1, 2}};
    staged.mPresetCategory = kPresetCategoryHidden;
    rides.push_back(staged);
    return rides;
}

void AddSamplePresetRides(VaultWriter& v) {
    // The showroom group goes first (a parent before its children); it holds no car.
    PresetRideSpec group;
    group.mName = "fe_showroom";
    group.mKey = kFrontEndShowroomPresets;
    std::vector<PresetRideSpec> rides = {group};
    for (PresetRideSpec& r : SamplePresetRides()) rides.push_back(std::move(r));
    AddPresetRideRecords(v, rides);
}

} // namespace kltools
