// The tuning part: its slider groups from the attribute data, its values
// from and into a blueprint, and its ranges from the ride's parts.
#include "fe/garage/tuning_part.h"

#include "cars/data/ride_info.h"
#include "cars/data/vehicle_customizations.h"
#include "fe/garage/car_customize.h"
#include "foundation/base/name_hash.h"
#include "physics/vehicle/vehicle_format.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/player_car_db.h"
#include "sim/attrib/attrib.h"

#include <cstring>

// Carries slider values between a blueprint, an editable part and a ride. The slider records in
// the attribute data drive both loading and installing: ForEachSlider walks them, and a record's
// mSliderKey is the shared key into the value and range maps. A part is filled from its blueprint
// on construction, gets its ranges from SetRanges, is edited, and is then written out by one of
// the Install overloads. Without a record it simply starts empty.
TuningSelectablePart::Calls TuningSelectablePart::sCalls;

namespace {

const Attrib::Collection* TuningGroupCollection(TuningSelectablePart::SliderType group) {
    // A group outside 0..3 must stop here, before it indexes kGroupNames; callers then see no
    // collection and report no sliders.
    if (group < 0 || group >= TuningSelectablePart::kNumSliderTypes) return nullptr;
    return Attrib::FindCollection(TuningKeys::kSlidersClass, Attrib::StringToKey(TuningKeys::kGroupNames[group]));
}

int TuningGearsDefault(const RideInfo& ride, u32 vehicleKey) {
    Attrib::Gen::pvehicle vehicle(vehicleKey, 0);
    if (!vehicle.IsValid()) return 6;
    // The ride is written into the vehicle through a copy, so whatever WriteTo does to its ride
    // never reaches the caller's const one.
    RideInfo copy(ride);
    copy.WriteTo(vehicle, true);
    const Attrib::Gen::vehicle v(vehicle.vehicle(0).GetCollectionKey(), 0);
    // A vehicle with seven ratios gives 7 - 2 = 5 forward gears.
    return int(v.Num_GEAR_RATIO()) - 2; // reverse and neutral come first
}

} // namespace

bool ReadTuningSliderRecord(TuningSelectablePart::SliderType group, int index, FETuningSliderRecord& out) {
    // Cleared before the checks, so a failed read leaves key 0 and title 0 rather than the
    // previous record. ForEachSlider and GetTuningSlider ignore the result and depend on this.
    out = FETuningSliderRecord{};
    const Attrib::Collection* c = TuningGroupCollection(group);
    if (c == nullptr || index < 0) return false;
    const Attrib::Instance in(c);
    const void* p = in.GetAttributePointer(TuningKeys::kSliderArray, unsigned(index));
    if (p == nullptr) return false;
    std::memcpy(&out, p, sizeof out);
    return true;
}

TuningSelectablePart::TuningSelectablePart(FECarRecord* car, BLUEPRINT_NUMBER blueprint)
    : mCarRecord(car), mRecord(car ? CarDB::ActiveDatabase().GetCustomizationRec(*car) : nullptr), mBlueprint(blueprint) {
    ResetTuningValues();
}

// mCarRecord stays null here, so GetNumGears asks for vehicle key 0.
TuningSelectablePart::TuningSelectablePart(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint)
    : mRecord(record), mBlueprint(blueprint) {
    ResetTuningValues();
}

// Values and ranges are copied and then independent, while both record pointers are shared.
// ResetTuningValues is not called, so edits not yet saved survive the copy.
TuningSelectablePart::TuningSelectablePart(TuningSelectablePart* o)
    : ISelectablePart(*o), mRanges(o->mRanges), mValues(o->mValues), mRideHeight(o->mRideHeight),
      mCarRecord(o->mCarRecord), mRecord(o->mRecord), mBlueprint(o->mBlueprint) {}

u32 TuningSelectablePart::GetUniquePartID() { return bStringHash("TuningSelectablePart"); }

int TuningSelectablePart::GetNumTuningSliders(SliderType group) {
    const Attrib::Collection* c = TuningGroupCollection(group);
    if (c == nullptr) return 0;
    const Attrib::Instance in(c);
    return int(u16(in.Get(TuningKeys::kSliderArray).GetLength()));
}

void TuningSelectablePart::EmptyTuningValues() {
    mValues.clear();
    mRideHeight = kUnsetRideHeight;
}

// Emptying comes first, so a missing record or blueprint leaves a valid part with no values and
// ride height 0.5.
void TuningSelectablePart::ResetTuningValues() {
    EmptyTuningValues();
    const VehicleCustomizations* bp = mRecord ? mRecord->GetBlueprint(mBlueprint) : nullptr;
    if (bp == nullptr) return;
    mRideHeight = bp->GetRideHeight();
    ForEachSlider([&](const FETuningSliderRecord& r) {
        const float v = bp->GetTuningValue(Attrib::RefSpec(r.mSliderClass, r.mSliderKey));
        if (v != 0.0f) mValues[r.mSliderKey] = v;
    });
}

float TuningSelectablePart::GetTuningValue(u32 slider) const {
    const auto it = mValues.find(slider);
    return it == mValues.end() ? 0.0f : it->second;
}

void TuningSelectablePart::SetRanges(RideInfo* ride) {
    mRanges.clear();
    if (ride == nullptr) return;
    ride->GetTuningSliders(mRanges);
    // The ride's height replaces the one loaded from the blueprint or set earlier, so a height
    // that must survive has to be set after this call.
    mRideHeight = ride->RideHeight();
}

FETuningSliderRecord TuningSelectablePart::GetTuningSlider(float& value, float& lower, float& upper, SliderType group,
                                                           int index) const {
    FETuningSliderRecord r;
    ReadTuningSliderRecord(group, index, r);
    value = GetTuningValue(r.mSliderKey);
    const auto it = mRanges.find(r.mSliderKey);
    // A slider without a range gets 0..0, which its row shows as locked.
    lower = it == mRanges.end() ? 0.0f : it->second.mMin;
    upper = it == mRanges.end() ? 0.0f : it->second.mMax;
    return r;
}

int TuningSelectablePart::GetNumGears(const RideInfo& ride) const {
    const u32 key = mCarRecord ? mCarRecord->mVehicleKey : 0;
    return sCalls.mNumGears ? sCalls.mNumGears(ride, key) : TuningGearsDefault(ride, key);
}

bool TuningSelectablePart::Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    VehicleCustomizations* bp = record ? record->GetBlueprint(blueprint) : nullptr;
    if (bp == nullptr) return true; // blueprint 3 (none) is never written
    ForEachSlider([&](const FETuningSliderRecord& r) {
        // Zeros are written too. Skipping sliders without an entry would leave an old saved value,
        // say 0.4, in the blueprint after a reset.
        bp->SetTuningValue(Attrib::RefSpec(r.mSliderClass, r.mSliderKey), GetTuningValue(r.mSliderKey));
    });
    bp->mRideHeight = mRideHeight;
    return true;
}

bool TuningSelectablePart::Install(RideInfo* ride) {
    if (ride == nullptr) return true;
    ForEachSlider([&](const FETuningSliderRecord& r) {
        ride->SetTuning(Attrib::RefSpec(r.mSliderClass, r.mSliderKey), GetTuningValue(r.mSliderKey));
    });
    ride->SetRideHeight(mRideHeight);
    return true;
}

void TuningSelectablePart::Preview(bool delayed) {
    // The manager is handed a new copy, so later edits of this part don't change the one being
    // previewed until Preview runs again.
    gCarCustomizeManager.ReplaceTopPart(new TuningSelectablePart(this), 0);
    gCarCustomizeManager.ResetPreview(delayed);
}
