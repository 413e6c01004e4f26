// Paints, part groups and packages: how each is named, priced, listed and
// installed into a blueprint's record or onto a built car.
#include "fe/garage/paint_part.h"

#include "cars/data/car_attrib_format.h"
#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/car_customize.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "save/cardb/car_customization_record.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"

#include <cstring>

namespace {

// Each base part of the car type's list for the slot, in list order, with its
// layout, until f says stop. A list naming a record twice is walked once.
template <class F>
void ForEachPaintBasePart(int type, int slot, const char* label, F&& f) {
    // The search resumes after the key in previous, so each round feeds back the key it has just
    // found; 0 starts at the head of the list.
    u32 previous = 0, unused = 0;
    // The key test below ends a search that returns the same record twice running; the guard
    // bounds a longer cycle such as A, B, A, B at 4096 rounds.
    for (int guard = 0; guard < 4096; ++guard) {
        const Attrib::Collection* c = CarPartDB.FindPartAttributes(unused, type, slot, previous);
        if (c == nullptr) return;
        const u32 key = Attrib::GetCollectionKey(c);
        if (key == previous) return;
        // Moved on before the checks below, so a record skipped by one of them is not found again
        // in the next round.
        previous = key;
        DBCarPart base;
        CarPartDB.GetCarPart(base, label, type, key, -1, slot);
        if (!base.IsValid()) continue;
        const Attrib::Class* cls = Attrib::GetCollectionClass(c);
        // The cast below reads a whole CarPartLayout, so a class with a smaller layout has to be
        // passed over.
        if (cls == nullptr || cls->GetLayoutSize() < sizeof(CarPartLayout)) continue;
        const Attrib::Instance in(c);
        const auto* layout = static_cast<const CarPartLayout*>(in.GetLayoutPointer());
        if (layout != nullptr && f(base, *layout)) return;
    }
}

const char* PaintBaseName(const CarPartLayout& layout) {
    // A part without a base name yields an empty string, because the callers hand the result
    // straight to strcmp.
    const char* name = layout.mBaseName.Get();
    return name ? name : "";
}

// The record's blueprint takes a part by handle (an invalid one clears nothing and is refused).
void PaintSetInstalled(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint, int slot, const DBCarPart& part) {
    VehicleCustomizations* bp = record->GetBlueprint(blueprint);
    if (bp != nullptr && part.IsValid()) bp->SetInstalledPart(record->GetCarType(), slot, &part);
}

} // namespace

namespace FeCust {

void ColourPartData::ConvertFromFEToRendering(u8 s, u8 v, u8& outS, u8& outV) {
    // Saturation steps run from 0 to 13 and brightness steps from 0 to 8, and both scales are
    // inverted: step 0 gives 255 and the top step gives 0. Saturation 5 gives 255 - 98 = 157, and
    // brightness 3 gives 255 - 95 = 160. A step above its range would go below zero and wrap in
    // the u8.
    outS = u8(255 - int(255.0 * double(s) / 13.0));
    outV = u8(255 - int(255.0 * double(v) * 0.125));
}

void ColourPartData::ConvertFromRenderingToFE(u8 a, u8 b, u8& s, u8& v) {
    // Undoes the conversion above. 157 gives 13 - 8 = 5 and 160 gives 8 - 5 = 3; since both
    // directions truncate before subtracting, each step from 0 to 13 and 0 to 8 comes back
    // unchanged.
    s = u8(13 - int(13.0 * double(a) / 255.0));
    v = u8(8 - int(8.0 * double(b) / 255.0));
}

// Scales bytes to fractions from 0 to 1 for the global function of the same name. The leading ::
// matters: without it the call would resolve to this function and recurse.
void RGB2HSV(u8 r, u8 g, u8 b, float& h, float& s, float& v) {
    ::RGB2HSV(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, h, s, v);
}

void HSV2RGB(float h, float s, float v, u8& r, u8& g, u8& b) {
    float fr = 0, fg = 0, fb = 0;
    ::HSV2RGB(h, s, v, fr, fg, fb);
    // Expects fractions from 0 to 1 and truncates, so 0.5 becomes 127 and 1.0 becomes 255.
    r = u8(255.0f * fr), g = u8(255.0f * fg), b = u8(255.0f * fb);
}

} // namespace FeCust

// ---- Paint ----

PaintSelectablePart::PaintSelectablePart(const DBCarPart* part, int slot) : StandardSelectablePart(part, slot) {
    // Until SetGroup supplies a finish the group handle is invalid, which makes GetUniquePartID
    // return 0 and the RideInfo install refuse.
    mGroupPart.mValid = 0;
    mGroupPart.mPaintBits = 0;
}

// mGroupData is not copied: GetGroupFEPartData fills it afresh on each successful call.
PaintSelectablePart::PaintSelectablePart(PaintSelectablePart& o)
    : StandardSelectablePart(o), mSaturation(o.mSaturation), mBrightness(o.mBrightness), mGroupPart(o.mGroupPart),
      mGroupSlot(o.mGroupSlot), mSecondaryGroupSlot(o.mSecondaryGroupSlot) {}

u32 PaintSelectablePart::GetUniquePartID() {
    // A handle names its collection by key; a handle without one has no collection.
    if (!mGroupPart.IsValid() || mGroupPart.mCollection == 0 || mPart == nullptr || mPart->mCollection == 0) return 0;
    // Finish, swatch, saturation and brightness all go into the id, so one swatch at saturation 5
    // and at 6 counts as two parts.
    return FE::String::HashString("PAINT_%d_%d_%d_%d", int(mGroupPart.mCollection), int(mPart->mCollection),
                                  int(mSaturation), int(mBrightness));
}

bool PaintSelectablePart::GetColourPartData(FeCust::ColourPartData* out) {
    if (out == nullptr) return false;
    // Without a swatch the caller's old handle is overwritten by a default one, so no earlier
    // colour shows through.
    if (mPart != nullptr) out->mPart = *mPart;
    else out->mPart = DBCarPart{};
    out->mSecondaryPart = mGroupPart;
    out->mSaturation = mSaturation, out->mBrightness = mBrightness;
    return true;
}

bool PaintSelectablePart::GetSecondaryColourPartData(FeCust::ColourPartData* out) {
    if (out == nullptr) return false;
    // GetEquivalentPart writes on success alone, so a slot with no matching part leaves the
    // caller's handle as it was, and the result is still true.
    GetEquivalentPart(mSecondaryGroupSlot, mGroupPart, out->mSecondaryPart);
    if (mPart != nullptr) GetEquivalentPart(mSecondarySlot, *mPart, out->mPart);
    out->mSaturation = mSaturation, out->mBrightness = mBrightness;
    return true;
}

// Gives the index under which a slot's saturation and brightness are kept. Slots without one give
// -1, which both Install methods test for before they use it.
int PaintSelectablePart::MapCarSlotToPaintSlot(int slot) {
    switch (slot) {
    case CARSLOTID_BODY_PAINT_SWATCH: return 0;
    case CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH: return 1;
    case CARSLOTID_WHEEL_SPOKE_REAR_PAINT_SWATCH: return 2;
    case CARSLOTID_ROLLCAGE_PAINT_SWATCH: return 3;
    case CARSLOTID_BUMPER_FRONT_PAINT_SWATCH: return 4;
    case CARSLOTID_BUMPER_REAR_PAINT_SWATCH: return 5;
    case CARSLOTID_SKIRT_PAINT_SWATCH: return 6;
    case CARSLOTID_HOOD_PAINT_SWATCH: return 7;
    case CARSLOTID_SIDE_MIRROR_PAINT_SWATCH: return 8;
    case CARSLOTID_SPOILER_PAINT_SWATCH: return 9;
    case CARSLOTID_WINDOW_TINT_SWATCH: return 10;
    default: return -1;
    }
}

bool PaintSelectablePart::Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    const int paintSlot = MapCarSlotToPaintSlot(mSlot);
    // Checked before the first write, so a slot that takes no paint leaves the record untouched.
    if (record == nullptr || paintSlot < 0) return false;
    // With no swatch the installed one stays, while the finish, saturation and brightness are
    // still updated.
    if (mPart != nullptr) PaintSetInstalled(record, blueprint, mSlot, *mPart);
    PaintSetInstalled(record, blueprint, mGroupSlot, mGroupPart);
    record->SetPaintSV(blueprint, paintSlot, mSaturation, mBrightness);
    // Paint for one slot can carry a second one along, as front spokes do for the rear; kNoSlot
    // means there is none.
    if (mSecondarySlot == GarageKeys::kNoSlot || mPart == nullptr) return true;
    DBCarPart swatch, group;
    // The second slot has its own list, so swatch and finish are looked up there by name. The
    // results are not tested here because PaintSetInstalled writes valid handles only.
    GetEquivalentPart(mSecondarySlot, *mPart, swatch);
    GetEquivalentPart(mSecondaryGroupSlot, mGroupPart, group);
    PaintSetInstalled(record, blueprint, mSecondarySlot, swatch);
    PaintSetInstalled(record, blueprint, mSecondaryGroupSlot, group);
    if (const int second = MapCarSlotToPaintSlot(mSecondarySlot); second >= 0)
        record->SetPaintSV(blueprint, second, mSaturation, mBrightness);
    return true; // paints never go into the inventory
}

bool PaintSelectablePart::Install(RideInfo* ride) {
    // Stricter than the record's version: a built car gets swatch and finish together or nothing,
    // whereas the record skips whichever is missing.
    if (ride == nullptr || mPart == nullptr || !mGroupPart.IsValid()) return false;
    ride->SetPart(mSlot, mPart, true);
    ride->SetPart(mGroupSlot, &mGroupPart, true);
    if (const int paintSlot = MapCarSlotToPaintSlot(mSlot); paintSlot >= 0)
        ride->SetUpCustomPaint(u8(paintSlot), SaturationFactor(), BrightnessFactor());
    if (mSecondarySlot == GarageKeys::kNoSlot) return true;
    DBCarPart swatch, group;
    GetEquivalentPart(mSecondarySlot, *mPart, swatch);
    GetEquivalentPart(mSecondaryGroupSlot, mGroupPart, group);
    ride->SetPart(mSecondarySlot, &swatch, true);
    ride->SetPart(mSecondaryGroupSlot, &group, true);
    if (const int second = MapCarSlotToPaintSlot(mSecondarySlot); second >= 0)
        ride->SetUpCustomPaint(u8(second), SaturationFactor(), BrightnessFactor());
    return true;
}

float PaintSelectablePart::GetHue() const {
    if (mPart == nullptr) return 0.0f;
    // A missing attribute reads as 0. The saturation and value computed below are dropped, because
    // the part keeps its own indices for them.
    const u8 r = u8(mPart->GetAppliedAttributeIParam(bStringHash("RED"), 0));
    const u8 g = u8(mPart->GetAppliedAttributeIParam(bStringHash("GREEN"), 0));
    const u8 b = u8(mPart->GetAppliedAttributeIParam(bStringHash("BLUE"), 0));
    float h = 0, s = 0, v = 0;
    FeCust::RGB2HSV(r, g, b, h, s, v);
    return h;
}

const FEPartData* PaintSelectablePart::GetGroupFEPartData() {
    if (!mGroupPart.IsValid()) return nullptr;
    // The standard lookup, run on a part standing for the finish.
    StandardSelectablePart finish(&mGroupPart, mGroupSlot);
    const FEPartData* data = finish.GetFEPartData();
    if (data == nullptr) return nullptr;
    // Copied into a member so the result does not depend on the temporary part; the next
    // successful call overwrites it.
    mGroupData = *data;
    return &mGroupData;
}

// Builds a new part that the caller must delete, and returns one even when a lookup finds nothing.
// Saturation and brightness come along; this part's secondary slots do not.
PaintSelectablePart* PaintSelectablePart::GetEquivalentPart(int slot, int groupSlot) {
    DBCarPart swatch, group;
    if (mPart != nullptr) GetEquivalentPart(slot, *mPart, swatch);
    GetEquivalentPart(groupSlot, mGroupPart, group);
    auto* moved = new PaintSelectablePart(&swatch, slot);
    moved->SetGroup(groupSlot, group);
    moved->SetIndices(mSaturation, mBrightness);
    return moved;
}

// Translates a handle into another slot's list by base name and variant. A front swatch named A
// with index 4 becomes variant 4 of the first part named A in the rear list; if that variant
// cannot be fetched the search fails without trying a later part.
bool PaintSelectablePart::GetEquivalentPart(int slot, const DBCarPart& source, DBCarPart& out) {
    if (!source.IsValid() || slot == GarageKeys::kNoSlot) return false;
    const int type = gCarCustomizeManager.GetCarType();
    const Attrib::Collection* own = Attrib::FindCollection(CarAttrib::kCarPartClass, source.mCollection);
    const Attrib::Class* cls = own ? Attrib::GetCollectionClass(own) : nullptr;
    // Type 0 or below means there is no car to search. The size test ensures that the source's
    // layout really holds the name read below.
    if (type <= 0 || cls == nullptr || cls->GetLayoutSize() < sizeof(CarPartLayout)) return false;
    const Attrib::Instance ownIn(own);
    const auto* ownLayout = static_cast<const CarPartLayout*>(ownIn.GetLayoutPointer());
    if (ownLayout == nullptr) return false;
    const char* name = PaintBaseName(*ownLayout);
    bool found = false;
    ForEachPaintBasePart(type, slot, "GetEquivalentPart", [&](const DBCarPart& base, const CarPartLayout& layout) {
        if (std::strcmp(PaintBaseName(layout), name) != 0) return false;
        unsigned entry = 0, partIndex = 0, kit = 0;
        DBCarPart fetched;
        // Variants are fetched by position, so the base handle is first turned into entry and
        // partIndex. The kit found here goes unused, since source.mKit picks the variant.
        found = CarPartDB.FindPartIndex(base, type, entry, partIndex, kit) &&
                CarPartDB.GetPartByIndex(fetched, type, entry, partIndex, source.mKit, slot) && fetched.IsValid();
        // The caller's handle is written at this point alone, so a failed search leaves it as it
        // was.
        if (found) out = fetched;
        return true; // only the first part of that name counts
    });
    return found;
}

void PaintSelectablePart::GetPartsList(int slot, bTList<ISelectablePart>& list) {
    const int type = gCarCustomizeManager.GetCarType();
    if (type <= 0) return;
    ForEachPaintBasePart(type, slot, "GetPartsList", [&](const DBCarPart& base, const CarPartLayout& layout) {
        unsigned entry = 0, partIndex = 0, kit = 0;
        // Returning false skips this base part and lets the walk go on to the next.
        if (!CarPartDB.FindPartIndex(base, type, entry, partIndex, kit)) return false;
        // A handle's index is 16 bits, so no range from data reaches further.
        const u32 last = layout.mLastKit < 0xFFFFu ? layout.mLastKit : 0xFFFFu;
        // Both ends are included: first 0 and last 9 list ten parts, and a first above last lists
        // none. The cap on last also lets the loop end, because a u32 counter could not pass
        // 0xFFFFFFFF.
        for (u32 i = layout.mFirstKit; i <= last; ++i) {
            DBCarPart variant;
            CarPartDB.GetPartByIndex(variant, type, entry, partIndex, i, slot);
            list.AddTail(new PaintSelectablePart(&variant, slot));
        }
        return false;
    });
}

bool PaintSelectablePart::GetGroupPart(DBCarPart& out, u32 languageHash, int groupSlot) {
    const int type = gCarCustomizeManager.GetCarType();
    // A hash of 0 has to be refused: a part without the attribute reads as 0 below and would match
    // it.
    if (languageHash == 0 || groupSlot == 0 || type <= 0) return false;
    bool found = false;
    ForEachPaintBasePart(type, groupSlot, "GetGroupPart", [&](const DBCarPart& base, const CarPartLayout&) {
        if (base.GetAppliedAttributeUParam(bStringHash("LANGUAGEHASH"), 0) != languageHash) return false;
        // The first finish with that hash wins and ends the walk; with no match the caller's
        // handle is not written.
        out = base;
        found = true;
        return true;
    });
    return found;
}

// ---- Group ----

GroupSelectablePart::GroupSelectablePart(GroupSelectablePart& o) : ISelectablePart(o), mKey(o.mKey) {
    // Each group deletes its own parts, so a copy needs its own as well; sharing pointers would
    // delete them twice.
    for (ISelectablePart* p : o.mParts) mParts.push_back(p->CopyPart());
}

void GroupSelectablePart::ClearParts() {
    while (!mParts.empty()) {
        delete mParts.back();
        mParts.pop_back();
    }
}

// Keeps at most one part for each comparison value and returns whether one was replaced. Adding a
// new A to a group of A and B leaves B and the new A, in that order, so PopPart then returns the
// new one.
bool GroupSelectablePart::AddPart(ISelectablePart* part) {
    if (part == nullptr) return false;
    bool replaced = false;
    const u32 kind = part->CartComparisonValue();
    for (size_t i = 0; i < mParts.size(); ++i) {
        if (mParts[i]->CartComparisonValue() != kind) continue;
        // The old part goes before the new one is copied, so the argument must not be a part this
        // group already holds.
        delete mParts[i];
        mParts.erase(mParts.begin() + std::ptrdiff_t(i));
        replaced = true;
        break;
    }
    mParts.push_back(part->CopyPart());
    return replaced;
}

ISelectablePart* GroupSelectablePart::PopPart() {
    if (mParts.empty()) return nullptr;
    // The part leaves the group without being deleted, so the caller now owns it.
    ISelectablePart* last = mParts.back();
    mParts.pop_back();
    return last;
}

// The group still owns the part returned; the pointer is good until that part is replaced or
// cleared.
ISelectablePart* GroupSelectablePart::GetPart(int slot) {
    for (ISelectablePart* p : mParts)
        if (p->GetSlotId() == slot) return p;
    return nullptr;
}

bool GroupSelectablePart::Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    // Stops at the first refusal, and parts fitted before it stay fitted. An empty group succeeds.
    for (ISelectablePart* p : mParts)
        if (!p->Install(record, blueprint)) return false;
    return true;
}

bool GroupSelectablePart::Install(RideInfo* ride) {
    for (ISelectablePart* p : mParts)
        if (!p->Install(ride)) return false;
    return true;
}

void GroupSelectablePart::Preview(bool delayed) {
    // The manager gets a copy, so this group stays with whoever holds it. Replacing the top keeps
    // the stack from growing as choices are browsed.
    gCarCustomizeManager.ReplaceTopPart(CopyPart(), 0);
    gCarCustomizeManager.ResetPreview(delayed);
}

// ---- Package ----

namespace {

const PackageFormat::Layout* PackageLayout(const Attrib::Collection* c) {
    const Attrib::Class* cls = c ? Attrib::GetCollectionClass(c) : nullptr;
    // Guards the cast below: a class with fewer than the layout's 16 bytes is treated like a
    // missing one.
    if (cls == nullptr || cls->GetLayoutSize() < sizeof(PackageFormat::Layout)) return nullptr;
    const Attrib::Instance in(c);
    return static_cast<const PackageFormat::Layout*>(in.GetLayoutPointer());
}

// Whether a car collection stands for the car type: by the name its full
// layout holds, else (a shorter layout) by its key, the name lower-cased.
bool PackageCarIs(u32 carClass, u32 carKey, const char* vehicle) {
    // A class of 0 in the reference stands for the ordinary car class.
    const Attrib::Collection* car = Attrib::FindCollection(carClass ? carClass : CarAttrib::kCarClass, carKey);
    const Attrib::Class* cls = car ? Attrib::GetCollectionClass(car) : nullptr;
    if (cls == nullptr) return false;
    if (cls->GetLayoutSize() < PackageFormat::kCarLayoutSize) return carKey == Attrib::StringToLowerCaseKey(vehicle);
    const Attrib::Instance in(car);
    const auto* bytes = static_cast<const u8*>(in.GetLayoutPointer());
    if (bytes == nullptr) return false;
    Attrib::StringKey name;
    // Copied out byte by byte, because offset 52 of a raw layout need not be aligned for a
    // StringKey.
    std::memcpy(static_cast<void*>(&name), bytes + PackageFormat::kCarTypeNameOffset, sizeof(name));
    return std::strcmp(name.GetString(), vehicle) == 0;
}

// Returned when a package's data collection exists but its array is missing, empty or of another
// type. A missing package or data collection gives null instead, so callers have to handle both.
const FEPartData kPackageNoData{};

} // namespace

PackageSelectablePart::PackageSelectablePart(u32 key) : mKey(key) {
    // An unknown key leaves mType at its default, and the part can still be constructed.
    if (const PackageFormat::Layout* l = PackageLayout(Attrib::FindCollection(kClass, key))) mType = l->mType;
}

// Parts are taken over once they have been looked up; otherwise the copy starts empty and looks
// them up on first use.
PackageSelectablePart::PackageSelectablePart(PackageSelectablePart& o)
    : ISelectablePart(o), mKey(o.mKey), mType(o.mType), mCached(o.mCached), mParts(o.mCached ? o.mParts : std::vector<CarPart>{}) {}

const FEPartData* PackageSelectablePart::GetFEPartData() {
    if (mKey == 0) return nullptr;
    const PackageFormat::Layout* l = PackageLayout(Attrib::FindCollection(kClass, mKey));
    if (l == nullptr) return nullptr;
    // The package holds no front-end data itself: its layout names a second collection, and
    // element 0 of the array there is the record.
    const Attrib::Collection* data = Attrib::FindCollection(l->mDataClass, l->mDataKey);
    if (data == nullptr) return nullptr;
    const Attrib::Instance in(data);
    const Attrib::Attribute array = in.Get(kFEDataArray);
    // The type test guards the cast below, as an array of another type would be read as if it were
    // FEPartData.
    if (!array.IsValid() || array.GetLength() == 0 ||
        array.GetType() != Attrib::StringHash32(GarageKeys::kFEPartDataTypeName))
        return &kPackageNoData;
    return static_cast<const FEPartData*>(array.GetElementPointer(0));
}

u32 PackageSelectablePart::GetHALIDHash() {
    if (mNameTextOverride != GarageKeys::kNoText) return mNameTextOverride;
    const FEPartData* d = GetFEPartData();
    const u32 h = d ? d->mNameHash : 0;
    // Both 0 and 0xFFFFFFFF mean that no name was set, and either gives the text for an unnamed
    // part.
    return h == 0 || h == 0xFFFFFFFFu ? GarageKeys::kUnnamedPart : h;
}

int PackageSelectablePart::GetPrice() {
    // A package the manager reports as owned is free, whatever price its data holds.
    if (gCarCustomizeManager.IsPartInInventory(this)) return 0;
    const FEPartData* d = GetFEPartData();
    return d ? d->mPrice : 0;
}

int PackageSelectablePart::GetTier() {
    const FEPartData* d = GetFEPartData();
    return d ? d->mTier : 0;
}
u32 PackageSelectablePart::GetLogoHash() {
    const FEPartData* d = GetFEPartData();
    return d ? d->mLogoHash : 0;
}
u32 PackageSelectablePart::GetDetailHash() {
    const FEPartData* d = GetFEPartData();
    return d ? d->mDetailHash : 0;
}
u32 PackageSelectablePart::GetPartDetails() {
    const FEPartData* d = GetFEPartData();
    return d ? d->mPartDetails : 0;
}

bool PackageSelectablePart::IsValidForMode(int mode) {
    const FEPartData* d = GetFEPartData();
    // Without data a package is offered in no mode, and modes outside 0 to 3 are refused as well.
    if (d == nullptr) return false;
    switch (mode) {
    case 0: return d->mOfferedMode0 != 0;
    case 1: return d->mOfferedMode1 != 0;
    case 2: return d->mOfferedMode2 != 0;
    case 3: return d->mOfferedMode3 != 0;
    default: return false;
    }
}

bool PackageSelectablePart::GetIsInInventory(FECarCustomizationRecord* record) {
    if (record == nullptr) return false;
    BuildPartsCache();
    // One part not owned is enough to fail; a package whose parts list came out empty counts as
    // owned.
    for (const CarPart& p : mParts)
        if (!record->IsPartInInventory(&p.mPart)) return false;
    return true;
}

bool PackageSelectablePart::GetIsInstalled(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    if (record == nullptr) return false;
    BuildPartsCache();
    const VehicleCustomizations* bp = record->GetBlueprint(blueprint);
    for (const CarPart& p : mParts) {
        DBCarPart out;
        // The whole handle has to match, so another variant in the same slot counts as not
        // installed.
        if (bp == nullptr || !bp->GetInstalledPart(p.mSlot, record->GetCarType(), out) || !(out == p.mPart)) return false;
    }
    return true;
}

bool PackageSelectablePart::IsEqualTo(ISelectablePart* other) {
    if (other == nullptr || other->CartComparisonValue() != CartComparisonValue()) return false;
    auto* package = dynamic_cast<PackageSelectablePart*>(other);
    // The key alone decides, so two objects for one package are equal whether or not their parts
    // have been looked up.
    return package != nullptr && package->mKey == mKey;
}

bool PackageSelectablePart::IsPartInPackage(DBCarPart& part) {
    if (!part.IsValid()) return false;
    BuildPartsCache();
    for (const CarPart& p : mParts)
        if (p.mPart == part) return true;
    return false;
}

bool PackageSelectablePart::IsSlotInPackage(int slot) {
    BuildPartsCache();
    for (const CarPart& p : mParts)
        if (p.mSlot == slot) return true;
    return false;
}

bool PackageSelectablePart::Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    if (record == nullptr) return false;
    BuildPartsCache();
    VehicleCustomizations* bp = record->GetBlueprint(blueprint);
    const int type = record->GetCarType();
    // Half a package is never fitted: a part the record cannot hold stops it before anything is written.
    for (const CarPart& p : mParts) {
        unsigned entry = 0, index = 0, kit = 0;
        // A null blueprint is caught here for a package that has parts, so the writing loop below
        // can use bp without another test.
        if (bp == nullptr || !CarPartDB.FindPartIndex(p.mPart, type, entry, index, kit)) return false;
    }
    bool ok = true;
    for (const CarPart& p : mParts) {
        // The call stands to the left of && so that it runs even after an earlier failure; the
        // other way round, one failure would skip all later writes.
        ok = bp->SetInstalledPart(type, p.mSlot, &p.mPart) && ok;
        ok = record->AddPartToInventory(p.mSlot, &p.mPart) && ok;
    }
    return ok;
}

bool PackageSelectablePart::Install(RideInfo* ride) {
    if (ride == nullptr) return false;
    BuildPartsCache();
    // A built car has no inventory, so the parts are just set, without the check that the record's
    // version makes first.
    for (const CarPart& p : mParts) ride->SetPart(p.mSlot, &p.mPart, true);
    return true;
}

void PackageSelectablePart::Preview(bool delayed) {
    gCarCustomizeManager.ReplaceTopPart(CopyPart(), 0);
    gCarCustomizeManager.ResetPreview(delayed);
}

void PackageSelectablePart::BuildPartsCache() {
    if (mCached) return;
    // Set before the lookups, so a package that is not found is not searched for again. The parts
    // are those for the manager's car at first use; a later change of car does not rebuild them.
    mCached = true;
    const Attrib::Collection* c = Attrib::FindCollection(kClass, mKey);
    if (c == nullptr) return;
    const Attrib::Instance in(c);
    const Attrib::Attribute parts = in.Get(kPartsArray);
    if (!parts.IsValid()) return;
    for (unsigned i = 0; i < parts.GetLength(); ++i) {
        const auto* e = static_cast<const PackageFormat::PartEntry*>(parts.GetElementPointer(i));
        // An entry whose part does not exist is dropped, as is one that fits no slot of this car
        // below, so the cache can hold fewer parts than the package lists.
        if (e == nullptr || Attrib::FindCollection(CarAttrib::kCarPartClass, e->mKey) == nullptr) continue;
        CarPart part{DBCarPart{}, GarageKeys::kNoSlot};
        if (!BuildCarPart(e->mKey, e->mIndex, part.mPart, part.mSlot, -1)) continue;
        mParts.push_back(part);
    }
}

bool PackageSelectablePart::BuildCarPart(u32 partCollection, unsigned index, DBCarPart& out, int& slot, int carType) {
    // A negative type asks for the manager's current car, while 0 is refused as no car.
    if (carType < 0) carType = gCarCustomizeManager.GetCarType();
    if (carType <= 0) return false;
    // The slot is the first whose list holds the part's record.
    for (int s = 0; s < CARSLOTID_NUM; ++s) {
        DBCarPart found;
        if (!CarPartDB.GetCarPart(found, "BuildCarPart", carType, partCollection, int(index), s) || !found.IsValid())
            continue;
        // Handle and slot are written together on success, so a part that no slot lists leaves
        // both as they were.
        out = found;
        slot = s;
        return true;
    }
    return false;
}

void PackageSelectablePart::InsertByTier(bTList<ISelectablePart>& list, ISelectablePart* part) {
    const int tier = part->GetTier();
    for (ISelectablePart* p = list.GetHead(); p != list.EndOfList(); p = p->GetNext()) {
        // Passing over equal tiers keeps parts of one tier in the order they were added: a 2 put
        // into 1, 2, 2, 3 goes just before the 3. The list must already be sorted.
        if (p->GetTier() <= tier) continue;
        part->AddBefore(p);
        return;
    }
    list.AddTail(part);
}

void PackageSelectablePart::GetPartsList(bTList<ISelectablePart>& list, int type) {
    const int carType = gCarCustomizeManager.GetCarType();
    // With no car the name is null, and the call returns without touching the list.
    GetPartsListFor(list, type, carType > 0 ? GetCarTypeName(carType) : nullptr);
}

void PackageSelectablePart::GetPartsListFor(bTList<ISelectablePart>& list, int type, const char* vehicle) {
    if (vehicle == nullptr || vehicle[0] == '\0') return;
    const Attrib::Database* db = Attrib::Database::Get();
    const Attrib::Class* cls = db != nullptr ? db->GetClass(kClass) : nullptr;
    if (cls == nullptr) return;
    // A key of 0 marks the end of the class's collections.
    for (Attrib::Key k = cls->GetFirstCollection(); k != 0; k = cls->GetNextCollection(k)) {
        const Attrib::Collection* c = Attrib::FindCollection(kClass, k);
        const PackageFormat::Layout* l = PackageLayout(c);
        if (l == nullptr || l->mType != type) continue;
        const Attrib::Instance in(c);
        const Attrib::Attribute cars = in.Get(kCarsArray);
        bool offered = false;
        // Ends at the first matching car, so a package naming the same car twice is still listed
        // once.
        for (unsigned i = 0; cars.IsValid() && i < cars.GetLength() && !offered; ++i) {
            const auto* e = static_cast<const PackageFormat::CarEntry*>(cars.GetElementPointer(i));
            offered = e != nullptr && PackageCarIs(e->mClass, e->mKey, vehicle);
        }
        // The caller's list receives a newly allocated part; nothing here deletes it.
        if (offered) InsertByTier(list, new PackageSelectablePart(k));
    }
}

// ---- The paint a slot shows ----

bool CarCustomizeManager::GetPreviewPaint(int slot, int secondarySlot, FeCust::ColourPartData* out, int player) {
    // Sources are tried in order: the slot's paint group, the top preview part, the player's cart,
    // then the blueprint's installed parts. The first to hold this slot supplies the answer, even
    // if its own lookup returns false.
    if (out == nullptr) return false;
    u32 key = 0;
    switch (slot) {
    case CARSLOTID_BODY_PAINT_SWATCH:
    case CARSLOTID_BUMPER_FRONT_PAINT_SWATCH:
    case CARSLOTID_BUMPER_REAR_PAINT_SWATCH:
    case CARSLOTID_HOOD_PAINT_SWATCH:
    case CARSLOTID_SIDE_MIRROR_PAINT_SWATCH:
    case CARSLOTID_SKIRT_PAINT_SWATCH:
    case CARSLOTID_SPOILER_PAINT_SWATCH: key = kBodyPaintGroup; break;
    case CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH:
    case CARSLOTID_WHEEL_SPOKE_REAR_PAINT_SWATCH: key = kRimPaintGroup; break;
    // Slots such as the window tint have no paint group, so key stays 0 and the search starts at
    // the preview stack.
    default: break;
    }
    if (auto* group = key ? dynamic_cast<GroupSelectablePart*>(GetGroupSelectablePart(key)) : nullptr) {
        if (ISelectablePart* own = group->GetPart(slot)) return own->GetColourPartData(out);
        if (slot == CARSLOTID_WHEEL_SPOKE_REAR_PAINT_SWATCH) {
            // Rear spokes may have no entry of their own when the front paint covers both; its
            // colour is then translated into the rear slot's parts.
            auto* front = dynamic_cast<PaintSelectablePart*>(group->GetPart(CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH));
            if (front != nullptr && front->GetSecondarySlot() == slot) return front->GetSecondaryColourPartData(out);
        }
    }
    ISelectablePart* top = GetTopPart(player);
    if (top != nullptr && top->GetSlotId() == slot) return top->GetColourPartData(out);
    if (player >= 0 && player < kNumPlayers) {
        ShoppingCartItem* item = ShoppingCart::sCarts[player].IsPartTypeInCart(slot);
        // The slot is compared again, so a cart item found for this type but belonging to another
        // slot does not supply the colour.
        if (item != nullptr && item->GetPart() != nullptr && item->GetPart()->GetSlotId() == slot)
            return item->GetPart()->GetColourPartData(out);
    }
    FECarCustomizationRecord* record = GetTuningCarRecord();
    if (record == nullptr) return false;
    record->GetPaintSV(mBlueprint, PaintSelectablePart::MapCarSlotToPaintSlot(slot), out->mSaturation,
                       out->mBrightness);
    GetInstalledPart(slot, out->mPart);
    // The result tells whether the finish was found; the swatch lookup before it is not reported.
    return GetInstalledPart(secondarySlot, out->mSecondaryPart);
}
