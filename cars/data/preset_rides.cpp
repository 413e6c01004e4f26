// Ready-made cars from presetride records: packed through the car
// customisation record, then rebuilt over the stock car and its kit.
#include "cars/data/car_attrib_internal.h"
#include "cars/data/preset_ride_format.h"
#include "cars/data/ride_info.h"
#include "cars/data/vehicle_customizations.h"
#include "physics/vehicle/pvehicle.h"
#include "physics/vehicle/vehicle_format.h"

#include <cmath>
#include <cstring>

namespace {

using Attrib::Gen::presetride;
using Attrib::Gen::PresetRidePaint;
constexpr u32 kModel = stringhash32("MODEL"); // the pvehicle's model name (a string key)

// The CarType record's model name; "" when it has none. False without the record.
bool ModelName(const presetride& preset, const char*& name) {
    const Attrib::Collection* car =
        Attrib::FindCollection(Attrib::Gen::kPVehicleClass, preset.GetLayout().CarType.mCollection);
    if (car == nullptr) return false;
    const Attrib::Instance in(car);
    const auto* key = static_cast<const Attrib::StringKey*>(in.GetAttributePointer(kModel, 0));
    name = key && key->GetString() ? key->GetString() : "";
    return true;
}

// The preset's car type: the one its model names by that hash, else (car
// types keyed by their vehicle record, as the game's own cars are) the one
// its CarType record keys. 0 when neither names one.
int PresetCarType(const presetride& preset, const char* model, bool upper) {
    const unsigned byModel = CarPartDB.GetCarType(upper ? bStringHashUpper(model) : bStringHash(model));
    return int(byModel != 0 ? byModel : CarPartDB.GetCarType(preset.GetLayout().CarType.mCollection));
}

} // namespace

bool VehicleCustomizations::SetCustomPaintFromPresetRide(int type, const PresetRidePaint& paint) {
    if (paint.mPaintSlot >= u32(kNumPaintSlots)) return false;
    const unsigned e = paint.mPaintSlot;
    mCustomPaint[e] = 0;
    const int groupSlot = RideInfo::CarPaintGroupSlotFromPaintSlot(e);
    const int swatchSlot = RideInfo::CarPaintSwatchSlotFromPaintSlot(e);
    DBCarPart group, swatch;
    if (!CarPartDB.GetCarPart(group, "CustomPaint - group", type, paint.mGroup.mCollection, 0, groupSlot) ||
        !CarPartDB.GetCarPart(swatch, "CustomPaint - swatch", type, paint.mSwatch.mCollection, int(paint.mSwatchKit),
                              swatchSlot))
        return false;
    unsigned entry, index, kit;
    u16 g = FECarPartRecord::kNone, s = FECarPartRecord::kNone;
    if (!CarPartDB.FindPartIndex(group, type, entry, index, kit) ||
        !FECarPartRecord::CompressIndexValues(g, entry, index, kit) ||
        !CarPartDB.FindPartIndex(swatch, type, entry, index, kit) ||
        !FECarPartRecord::CompressIndexValues(s, entry, index, kit))
        return false;
    mPaints[e].mGroup = g;
    mPaints[e].mSwatch = s;
    // The rebuilt ride sets its paint up from the parts in these two slots, so
    // they carry the paint's parts too (else a preset's paint never shows).
    mParts[groupSlot] = g;
    mParts[swatchSlot] = s;
    mPaints[e].mSaturation = std::isfinite(paint.mSaturation) ? paint.mSaturation : 0.0f;
    mPaints[e].mValue = std::isfinite(paint.mValue) ? paint.mValue : 0.0f;
    mCustomPaint[e] = 1;
    return true;
}

void VehicleCustomizations::ReadFrom(const presetride& preset) {
    const char* model = nullptr;
    if (!preset.IsValid() || !ModelName(preset, model)) return;
    const int type = PresetCarType(preset, model, false);
    const Attrib::Gen::PresetRideLayout& l = preset.GetLayout();
    mCarType = type;
    mBlueprintType = l.BlueprintType;
    mKitKind = l.KitType;
    mKitIndex = u32(l.KitIndex);
    mRideHeight = std::isfinite(l.RideHeight) ? l.RideHeight : 0.5f;
    for (unsigned i = 0; i < preset.Num_Parts(); ++i) {
        const Attrib::Gen::PresetRidePart* p = preset.Parts(i);
        if (p == nullptr || Attrib::FindCollection(CarAttrib::kCarPartClass, p->mPart.mCollection) == nullptr) continue;
        const int entry = CarPartDB.GetSlotIndex(type, int(p->mSlot));
        if (entry < 0) continue;
        unsigned part = p->mPartIndex, kit = p->mKit;
        if (p->mSlot == u32(CARSLOTID_HOOD) && kit == 2) part = 0, kit = 0;
        SetInstalledPart(type, unsigned(entry), part, kit, int(p->mSlot));
    }
    for (unsigned i = 0; i < preset.Num_Paints() && i < unsigned(kNumPaintSlots); ++i) {
        if (const PresetRidePaint* paint = preset.Paints(i)) SetCustomPaintFromPresetRide(type, *paint);
        mPaintModes[i] = 0;
    }
    for (unsigned i = 0; i < preset.Num_RemovedParts(); ++i)
        if (const u32* slot = preset.RemovedParts(i); slot && *slot < u32(kNumSlots)) mParts[*slot] = FECarPartRecord::kNone;
    std::memset(mSculpt, 0, sizeof mSculpt);
    for (unsigned i = 0; i < preset.Num_Autosculpt(); ++i) {
        const Attrib::Gen::PresetRideAutosculpt* a = preset.Autosculpt(i);
        if (a == nullptr || a->mRegion >= u32(kNumSculptRegions)) continue;
        for (int z = 0; z < 10; ++z) SetSculptZoneAmount(int(a->mRegion), z, a->mZones[z]);
    }
    mLivery = preset.HasLivery() ? l.LiveryID : -1;
    mNumVinyls = mNumDecals = 0;
}

void RideInfo::Init(const presetride& preset, CarRenderUsage usage, int a, int b, int skinClass,
                    IAttachmentSystem* attach) {
    EmptyTuning();
    const char* model = nullptr;
    if (!preset.IsValid() || !ModelName(preset, model)) return;
    Init(PresetCarType(preset, model, true), usage, a, b, skinClass, attach);
    SetBlueprintType(preset.GetLayout().BlueprintType);
    VehicleCustomizations packed;
    packed.ReadFrom(preset);
    packed.WriteTo(this);
}

void RideInfo::FillWithPreset(unsigned presetKey) {
    const presetride preset(Attrib::Key(presetKey), 0);
    if (preset.IsValid()) FillWithPreset(preset);
}

void RideInfo::FillWithPreset(const presetride& preset) { Init(preset, mUsage, 0, 0, mSkinClass, nullptr); }

// ---- The customisation calls the physics cars are built through ----

namespace {

VehicleCustomizations* CreateCustomizations(const VehicleCustomizations* from) {
    return from != nullptr ? new VehicleCustomizations(*from) : new VehicleCustomizations();
}

void ReleaseCustomizations(VehicleCustomizations* c) { delete c; }

bool ReadPreset(u32 key, VehicleCustomizations& c) {
    c.Default();
    const presetride preset(Attrib::Key(key), 0);
    if (!preset.IsValid()) return false;
    c.ReadFrom(preset);
    return true;
}

void ReadRide(const RideInfo& ride, VehicleCustomizations& c) {
    c.Default();
    c.ReadFrom(&ride);
}

// The scratch ride is rebuilt over the record's car type, then written with its tuning.
bool WriteCustomizations(const VehicleCustomizations& c, Attrib::Gen::pvehicle& attributes) {
    RideInfo ride(c.GetCarType(), 0, 0, 0, nullptr);
    c.WriteTo(&ride);
    return ride.WriteTo(attributes, true);
}

int BlueprintTypeOf(const VehicleCustomizations& c) { return c.GetBlueprintType(); }

const bool sCustomizationCallsInstalled = [] {
    VehicleCustomizationCalls& calls = gVehicleCustomizationCalls;
    calls.mCreate = &CreateCustomizations;
    calls.mRelease = &ReleaseCustomizations;
    calls.mReadPreset = &ReadPreset;
    calls.mReadRide = &ReadRide;
    calls.mWrite = &WriteCustomizations;
    calls.mBlueprintType = &BlueprintTypeOf;
    return true;
}();

} // namespace
