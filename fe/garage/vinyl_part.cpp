// The vinyl layer part: its data, its group's editing rights, placement
// steps, regions, the offered list and the writes to a record and a ride.
#include "fe/garage/vinyl_part.h"

#include "cars/data/ride_info.h"
#include "cars/data/ride_layers.h"
#include "cars/skins/skin_region_db.h"
#include "cars/skins/vinyl_data.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/car_customize.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "platform/os_report.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/car_records.h"

#include <memory>

namespace {

// What a vinyl group lets the player do; any group not listed moves and
// deforms freely and takes colours when it has areas.
struct VinylGroupRights {
    // Matched against the part's GROUPLANGUAGEHASH attribute, not against the group number that
    // the offered list filters by.
    u32 mGroup;
    bool mTransformable, mNonDeformable, mColourable;
};
// Flags run transformable, non-deformable, colourable. A non-deformable group may still be moved,
// turned and scaled; it only refuses shear and unequal scaling.
constexpr VinylGroupRights kVinylGroupRights[] = {
    {VinylSelectablePart::kGroupColourOnly, false, false, true},
    {VinylSelectablePart::kGroupFixed, false, false, false},
    {0xB231A087u, true, true, false},
    {0xBDF0E6D0u, true, true, true},
    {0x7DD18AB4u, true, true, false},
    {0x7DD91A41u, true, true, true},
    {0x5163684Du, true, true, false},
};
// The zero group is not matched against anything. A part without a group attribute reads group 0,
// finds no row and lands here, so even an empty part answers that it is transformable.
constexpr VinylGroupRights kOtherVinylGroup = {0, true, false, true};

// The reference points into constant tables, so callers may keep it. Groups must stay unique in
// the table, because the first match wins.
const VinylGroupRights& VinylRightsOf(u32 group) {
    for (const VinylGroupRights& r : kVinylGroupRights)
        if (r.mGroup == group) return r;
    return kOtherVinylGroup;
}

// The skin region layout a car's vinyls are fitted into: "default_<car type>".
bool VinylCarRegionLayout(u32& skin, u32& layout) {
    // A negative type means there is no car to fit to. On every false return skin and layout keep
    // the caller's values, so they must not be used then.
    const int type = gCarCustomizeManager.GetCarType();
    if (type < 0) return false;
    const char* name = GetCarTypeName(type);
    if (name == nullptr) return false;
    char text[128];
    bSNPrintf(text, int(sizeof text), "default_%s", name);
    skin = bStringHash(name); // the skin is keyed as skin composition keys it: by the type's name
    // The two keys use different hash functions: the skin takes the plain hash of the type's name,
    // the layout the upper-case hash of the prefixed text. Swapping them would miss the database
    // entry.
    layout = bStringHashUpper(text);
    return true;
}

bool VinylCarRegion(int region, u32& nameHash, VinylSystem::Quad& quad) {
    // The hook replaces the database entirely, so regions can be supplied without a car that has a
    // skin layout.
    if (gVinylScreenCalls.mRegion) return gVinylScreenCalls.mRegion(region, nameHash, quad);
    u32 skin = 0, layout = 0;
    // The short circuit keeps the database from being asked with zero keys when the car has no
    // layout.
    return VinylCarRegionLayout(skin, layout) && TheSkinRegionDatabase.GetRegion(skin, layout, region, nameHash, quad);
}

} // namespace

// ---- The package side of the vinyl screens ----

void VinylScreens::Queue(const char* package, u32 message) {
    // An installed hook takes the message instead of the front end, not in addition to it; the
    // text and number functions below follow the same pattern.
    if (gVinylScreenCalls.mQueueMessage) {
        gVinylScreenCalls.mQueueMessage(package, message);
        return;
    }
    cFEng::Get().QueuePackageMessage(message, package, nullptr);
}

void VinylScreens::SetText(const char* package, u32 stringHash, u32 text) {
    if (gVinylScreenCalls.mSetText) {
        gVinylScreenCalls.mSetText(package, stringHash, text);
        return;
    }
    FE::String::SetLanguageHash(package, stringHash, text);
}

void VinylScreens::TraceRide(const RideInfo* ride) {
    // The null test sits in the loop condition, so a missing ride traces nothing, just like a ride
    // without layers.
    for (int i = 0; ride != nullptr && i < ride->GetNumVinylLayers(); ++i) {
        const DBCarPart* part = ride->GetVinylPart(i);
        const DBCarPart* hue = ride->GetVinylColorHuePart(i, 0);
        const VinylSystem::VinylTransformPacked& t = ride->GetVinylTransform(i);
        OSReport("fe: garage car: vinyl layer %d %08x, area 0 hue %08x at saturation %d brightness %d, placed at %d %d\n",
                 i, part ? unsigned(part->GetPartNameHash()) : 0u, hue ? unsigned(hue->GetPartNameHash()) : 0u,
                 int(ride->GetVinylColorSaturation(i, 0)), int(ride->GetVinylColorBrightness(i, 0)),
                 int(t.mTranslationX), int(t.mTranslationY));
    }
}

void VinylScreens::SetNumber(const char* package, u32 stringHash, int value) {
    if (gVinylScreenCalls.mSetNumber) {
        gVinylScreenCalls.mSetNumber(package, stringHash, value);
        return;
    }
    FE::String::Printf(package, stringHash, "{0:d}", {FE::String::LocArg::Int(value)});
}

// ---- Life ----

VinylSelectablePart::VinylSelectablePart(int layer, const DBCarPart* part) : mLayer(layer) {
    // Marked invalid before any early return, so a null or invalid source leaves a part that every
    // later method recognises as empty.
    mPart.mValid = 0;
    if (part == nullptr || !part->IsValid()) return;
    mPart = *part;
    // Has to follow the copy above, since both the full-body test and the fit read mPart. If the
    // car has no region 0 the transform keeps its default value.
    if (!IsFullBody()) SetVinylQuad(0);
    mDecal = AttribI("ISDECAL") != 0;
}

VinylSelectablePart::VinylSelectablePart(int layer, RideInfo* ride, bool decal) : mLayer(layer) {
    mPart.mValid = 0;
    if (ride == nullptr || layer < 0) return;
    const DBCarPart* part = decal ? ride->GetDecalPart(layer) : ride->GetVinylPart(layer);
    if (part == nullptr || !part->IsValid()) return;
    mPart = *part;
    mDecal = decal;
    // The car keeps the renderer's 0-255 steps; the part keeps the colour grid's.
    auto colour = [](const DBCarPart* hue, u8 s, u8 v, FeCust::ColourPartData& out) {
        // A missing hue leaves the area's colour data at its default with an invalid part, which
        // the install methods read as no colour chosen.
        if (hue == nullptr || !hue->IsValid()) return;
        out.mPart = *hue;
        FeCust::ColourPartData::ConvertFromRenderingToFE(s, v, out.mSaturation, out.mBrightness);
    };
    if (decal) {
        // Only area 0 is filled for a decal, because the ride keeps a single colour per decal
        // layer. Areas 1 to 3 stay empty.
        mMirror = ride->GetDecalMirror(layer);
        mTransform = ride->GetDecalTransform(layer);
        colour(ride->GetDecalColorHuePart(layer), ride->GetDecalColorSaturation(layer),
               ride->GetDecalColorBrightness(layer), mColours[0]);
        return;
    }
    mMirror = ride->GetVinylMirror(layer);
    mTransform = ride->GetVinylTransform(layer);
    for (int a = 0; a < kMaxNumberOfVinylColourAreas; ++a)
        colour(ride->GetVinylColorHuePart(layer, a), ride->GetVinylColorSaturation(layer, a),
               ride->GetVinylColorBrightness(layer, a), mColours[a]);
}

// Layer, placement, mirror and colours all travel with the copy, because Preview puts such a copy
// on the stack and the car is then built from it.
VinylSelectablePart::VinylSelectablePart(const VinylSelectablePart& o)
    : ISelectablePart(o), mLayer(o.mLayer), mPart(o.mPart), mTransform(o.mTransform), mMirror(o.mMirror),
      mDecal(o.mDecal) {
    for (int a = 0; a < kMaxNumberOfVinylColourAreas; ++a) mColours[a] = o.mColours[a];
}

// Destroying any vinyl part, copies and temporaries included, switches the tuning record's fast
// drawing off, so it cannot stay on after the part being edited is gone.
VinylSelectablePart::~VinylSelectablePart() { SetFastVinyl(false); }

// ---- Attributes ----

int VinylSelectablePart::AttribI(const char* name) const {
    // A missing attribute and an empty part both read as 0, so callers cannot tell them apart
    // here.
    return mPart.IsValid() ? mPart.GetAppliedAttributeIParam(bStringHash(name), 0) : 0;
}
u32 VinylSelectablePart::AttribU(const char* name) const {
    return mPart.IsValid() ? mPart.GetAppliedAttributeUParam(bStringHash(name), 0) : 0;
}

// Only an empty part gets the unnamed text; a valid part whose data has no label gives 0.
u32 VinylSelectablePart::GetLabelNameHash() {
    return mPart.IsValid() ? AttribU("VINYLLANGUAGEHASH") : GarageKeys::kUnnamedPart;
}
u32 VinylSelectablePart::GetGroupNameHash() { return AttribU("GROUPLANGUAGEHASH"); }
bool VinylSelectablePart::GetDefaultMirror() const { return AttribI("MIRROR") != 0; }
bool VinylSelectablePart::IsFullBody() const { return mPart.IsValid() && AttribI("FULLBODY") != 0; }

u32 VinylSelectablePart::GetColourHash(int area) const {
    if (area < 0 || area > kMaxNumberOfVinylColourAreas) return 0;
    char name[32];
    // The area number is part of the attribute's name: area 2 reads COLOR2LANGUAGEHASH.
    bSNPrintf(name, int(sizeof name), "COLOR%dLANGUAGEHASH", area);
    return AttribU(name);
}

int VinylSelectablePart::GetNumberOfColourAreas() const {
    int n = 0;
    while (n < kMaxNumberOfVinylColourAreas) {
        const u32 h = GetColourHash(n);
        // Zero and all ones both mean no name. Counting stops at the first gap, so areas must be
        // named without holes from 0: names for 0, 1 and 3 count as 2.
        if (h == 0 || h == 0xFFFFFFFFu) break;
        ++n;
    }
    return n;
}

bool VinylSelectablePart::IsTransformable() const { return VinylRightsOf(AttribU("GROUPLANGUAGEHASH")).mTransformable; }
bool VinylSelectablePart::IsNonDeformable() const { return VinylRightsOf(AttribU("GROUPLANGUAGEHASH")).mNonDeformable; }
bool VinylSelectablePart::IsVinylColourable() const {
    // Both conditions are needed: a colourable group gives nothing to colour without areas, and
    // areas do not help in a group that forbids colouring.
    return VinylRightsOf(AttribU("GROUPLANGUAGEHASH")).mColourable && GetNumberOfColourAreas() > 0;
}

// ---- Colours and placement ----

void VinylSelectablePart::SetColorData(int area, const FeCust::ColourPartData& colour) {
    if (area >= 0 && area < kMaxNumberOfVinylColourAreas) mColours[area] = colour;
}

void VinylSelectablePart::GetColorData(int area, FeCust::ColourPartData* out) const {
    // Outside the areas the output is left as it was, so the caller should start from a known
    // value.
    if (out && area >= 0 && area < kMaxNumberOfVinylColourAreas) *out = mColours[area];
}

void VinylSelectablePart::GetDefaultColour(int area, float& h, float& s, float& v) const {
    char name[128];
    bSNPrintf(name, int(sizeof name), "COLOR%dID", area);
    const int id = AttribI(name);
    // An id of 0 means the vinyl names no colour of its own; returning here keeps the caller's h,
    // s and v.
    if (id == 0) return;
    const u32 c = VinylSystem::GetColorFromID(id);
    // The colour is packed with red in bits 16-23, green in 8-15 and blue in 0-7. For example
    // 0xFF8000 enters the conversion as 1.0, about 0.502 and 0.0.
    RGB2HSV(float((c >> 16) & 0xFFu) / 255.0f, float((c >> 8) & 0xFFu) / 255.0f, float(c & 0xFFu) / 255.0f, h, s, v);
}

void VinylSelectablePart::SetTransformData(int type, int step) {
    // Read once from the group's rights and used by every case that could distort the shape.
    const bool fixedShape = IsNonDeformable();
    VinylSystem::VinylTransformPacked& t = mTransform;
    switch (type) {
    case 0: t.StepTranslationX(step); break;
    case 1: t.StepTranslationY(step); break;
    case 2: t.StepRotation(step); break;
    case 3:
        if (!fixedShape) t.StepShear(step);
        break;
    case 4:
        // The combined step is all or nothing: a fixed shape skips the turn as well as the shear,
        // although case 2 would turn it.
        if (!fixedShape) {
            t.StepRotation(step);
            t.StepShear(step);
        }
        break;
    case 5:
        // On a fixed shape both scale directions lead to the same proportional step, so width and
        // height keep their ratio whichever one the player uses.
        if (fixedShape) t.StepScaleProportional(step);
        else t.StepScaleX(step);
        break;
    case 6:
        if (fixedShape) t.StepScaleProportional(step);
        else t.StepScaleY(step);
        break;
    default: break;
    }
    // Runs for refused steps and unknown types too, so each request refreshes the car exactly
    // once.
    Preview(false);
}

void VinylSelectablePart::SetFastVinyl(bool on) {
    // The destructor comes through here as well, possibly when no customisation is running, so the
    // manager is checked before its record is asked for.
    if (!CarCustomizeManager::IsCustomizeManagerActive()) return;
    if (FECarCustomizationRecord* record = gCarCustomizeManager.GetTuningCarRecord()) record->SetFastVinyl(on);
}

bool VinylSelectablePart::SetVinylQuad(int region) {
    // Without a car or layout the region count is 0, so this test turns down every region and the
    // placement is left alone.
    if (region < 0 || region >= GetTotalNumRegions()) return false;
    u32 name = 0;
    VinylSystem::Quad quad;
    if (!VinylCarRegion(region, name, quad)) return false;
    const float aspect = gVinylManager.GetVinylAspectRatio(mPart.IsValid() ? mPart.GetPartNameHash() : 0);
    // Replaces the whole placement, so earlier moves, turns and scaling are lost. The mirror flag
    // is separate and stays.
    mTransform = VinylSystem::VinylTransformPacked(quad.FitVinylToQuad(aspect));
    return true;
}

int VinylSelectablePart::GetTotalNumRegions() {
    // The count must come from the same source as VinylCarRegion, since callers check a region
    // against it before asking for that region.
    if (gVinylScreenCalls.mNumRegions) return gVinylScreenCalls.mNumRegions();
    u32 skin = 0, layout = 0;
    return VinylCarRegionLayout(skin, layout) ? TheSkinRegionDatabase.GetNumRegions(skin, layout) : 0;
}

u32 VinylSelectablePart::GetRegionNameHash(int region) {
    if (region < 0 || region >= GetTotalNumRegions()) return 0;
    u32 name = 0;
    VinylSystem::Quad quad;
    return VinylCarRegion(region, name, quad) ? name : 0;
}

// ---- Preview and install ----

void VinylSelectablePart::Preview(bool delayed) {
    // The stack gets its own copy, so the caller still owns this part. When this part is already
    // the top one its edits are in place, and keeping it leaves pointers to it usable.
    if (gCarCustomizeManager.GetTopPart(0) != this) gCarCustomizeManager.ReplaceTopPart(CopyPart(), 0);
    gCarCustomizeManager.ResetPreview(delayed);
}

bool VinylSelectablePart::GetIsInstalled(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    const VehicleCustomizations* bp = record ? record->GetBlueprint(blueprint) : nullptr;
    if (bp == nullptr || !mPart.IsValid()) return false;
    // Every layer of the matching kind is searched, not just mLayer, and only the vinyl's name
    // hash is compared; placement, mirror and colours do not matter.
    const int n = mDecal ? bp->GetNumDecals() : bp->GetNumVinyls();
    for (int i = 0; i < n; ++i) {
        DBCarPart out;
        const bool got = mDecal ? bp->GetDecalPart(record->GetCarType(), i, out)
                                : bp->GetVinylPart(record->GetCarType(), i, out);
        if (got && out.IsValid() && out.GetPartNameHash() == mPart.GetPartNameHash()) return true;
    }
    return false;
}

bool VinylSelectablePart::Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    // A part with no vinyl has nothing to put in the layer: saying it did would
    // let checkout believe the layer was written.
    if (!mPart.IsValid()) return false;
    VehicleCustomizations* bp = record ? record->GetBlueprint(blueprint) : nullptr;
    // Having no place to write counts as success here, unlike in the ride version below, which
    // returns false for a layer out of range.
    if (bp == nullptr || mLayer < 0 || mLayer >= kMaxLayers) return true;
    const int type = record->GetCarType();
    if (mDecal) {
        // Empty layers are appended until mLayer exists: with one layer present and mLayer 3,
        // three are added. The loop also ends when the blueprint refuses another, so a full one
        // cannot hang it.
        while (mLayer >= bp->GetNumDecals() && bp->InsertDecalLayer(bp->GetNumDecals(), nullptr)) {}
        bp->SetDecalPart(mLayer, &mPart);
        bp->SetDecalTransform(mLayer, &mTransform);
        bp->SetDecalMirror(mLayer, mMirror);
    } else {
        while (mLayer >= bp->GetNumVinyls() && bp->InsertVinylLayer(bp->GetNumVinyls(), nullptr)) {}
        bp->SetVinylPart(mLayer, &mPart);
        bp->SetVinylTransform(mLayer, &mTransform);
        bp->SetVinylMirror(mLayer, mMirror);
    }
    for (int a = 0; a < kMaxNumberOfVinylColourAreas; ++a) {
        const FeCust::ColourPartData& c = mColours[a];
        // An area without a colour is still written, with a null hue; the ride version skips such
        // areas instead.
        const DBCarPart* hue = c.mPart.IsValid() ? &c.mPart : nullptr;
        if (sSetRecordColour) {
            // The hook receives the colour grid's own indices, before any conversion, and its
            // result is not used.
            sSetRecordColour(record, blueprint, mLayer, a, c, mDecal);
            continue;
        }
        // The record keeps what a built car is given: the rendering values, not the swatch's indices.
        u8 saturation = 0, brightness = 0;
        FeCust::ColourPartData::ConvertFromFEToRendering(c.mSaturation, c.mBrightness, saturation, brightness);
        if (mDecal) bp->SetDecalColor(type, mLayer, a, hue, saturation, brightness);
        else bp->SetVinylColor(type, mLayer, a, hue, saturation, brightness);
    }
    return true;
}

bool VinylSelectablePart::Install(RideInfo* ride) {
    // Checked before any layer is added, so a refused install leaves the ride with the layers it
    // had.
    if (ride == nullptr || !mPart.IsValid() || mLayer < 0 || mLayer >= kMaxLayers) return false;
    if (mDecal) {
        while (mLayer >= ride->GetNumDecalLayers()) ride->InsertDecalLayer(mLayer);
        // The setters address a layer by index, so they must come after the loop that makes the
        // layer exist.
        ride->SetDecalPart(mLayer, &mPart);
        ride->SetDecalTransform(mLayer, mTransform);
        ride->SetDecalMirror(mLayer, mMirror);
        // A decal takes one colour.
        const FeCust::ColourPartData& c = mColours[0];
        // Without a chosen hue the layer's colour on the ride is not touched.
        if (c.mPart.IsValid()) {
            u8 saturation = 0, brightness = 0;
            FeCust::ColourPartData::ConvertFromFEToRendering(c.mSaturation, c.mBrightness, saturation, brightness);
            ride->SetDecalColorHuePart(mLayer, &c.mPart);
            ride->SetDecalColorSaturation(mLayer, saturation);
            ride->SetDecalColorBrightness(mLayer, brightness);
        }
        return true;
    }
    while (mLayer >= ride->GetNumVinylLayers()) ride->InsertVinylLayer(mLayer);
    ride->SetVinylPart(mLayer, &mPart);
    ride->SetVinylTransform(mLayer, mTransform);
    ride->SetVinylMirror(mLayer, mMirror);
    for (int a = 0; a < kMaxNumberOfVinylColourAreas; ++a) {
        const FeCust::ColourPartData& c = mColours[a];
        // Each area is decided on its own, so a vinyl with only area 2 coloured changes only that
        // area.
        if (!c.mPart.IsValid()) continue;
        u8 saturation = 0, brightness = 0;
        FeCust::ColourPartData::ConvertFromFEToRendering(c.mSaturation, c.mBrightness, saturation, brightness);
        ride->SetVinylColorHuePart(mLayer, a, &c.mPart);
        ride->SetVinylColorSaturation(mLayer, a, saturation);
        ride->SetVinylColorBrightness(mLayer, a, brightness);
    }
    return true;
}

// ---- The offered list ----

u32 VinylSelectablePart::GenericManufacturerHash() { return FEHashUpper("GENERIC"); }

// Each entry is newly allocated and appended without clearing the list; the caller has to remove
// and delete them.
void VinylSelectablePart::GetPartsList(int layer, bTList<VinylSelectablePart>& list, u32 manufacturerHash,
                                       u32 carHash, bool decal, int group) {
    struct Ask {
        bTList<VinylSelectablePart>* mList;
        int mLayer;
        u32 mMaker, mCar;
        bool mDecal;
        int mGroup;
    } ask{&list, layer, manufacturerHash, carHash, decal, group};
    // The lambda captures nothing so that it can be passed as a plain function pointer to the
    // hook; the request therefore travels through the user pointer.
    auto consider = [](const DBCarPart* part, void* user) {
        const Ask& a = *static_cast<const Ask*>(user);
        if (part == nullptr || !part->IsValid()) return;
        const u32 maker = part->GetAppliedAttributeUParam(kManufacturerKey, 0);
        // A part passes with the generic maker, all ones or the asked maker. A missing attribute
        // reads 0 and passes only if 0 was asked for.
        if (maker != GenericManufacturerHash() && maker != 0xFFFFFFFFu && maker != a.mMaker) return;
        const u32 car = part->GetAppliedAttributeUParam(bStringHash("SPECIFICCARNAME"), 0);
        // Here 0 passes as well, so a vinyl that names no car is offered for every car.
        if (car != 0xFFFFFFFFu && car != 0 && car != a.mCar) return;
        const int g = part->GetGroupNumber();
        if (a.mGroup != -1 && g != a.mGroup) return;
        // Tested apart from the asked group, so asking for group 19 or 20 by number yields nothing
        // either.
        if (g == kHiddenGroupA || g == kHiddenGroupB) return;
        const bool isDecal = part->GetAppliedAttributeIParam(bStringHash("ISDECAL"), 0) != 0;
        if (isDecal != a.mDecal) return;
        if (!ISelectablePart::CheckOnlineParts(const_cast<DBCarPart*>(part))) return;
        // The new part reads its decal flag from the data, which the test above has already
        // matched to the request, and is fitted to region 0 unless it covers the body.
        a.mList->AddTail(new VinylSelectablePart(a.mLayer, part));
    };
    if (gVinylScreenCalls.mVinylParts) {
        gVinylScreenCalls.mVinylParts(consider, &ask);
        return;
    }
    const int type = gCarCustomizeManager.GetCarType();
    if (type < 0) return;
    // First and next must be given the same type, slot and filter values, or the walk would not
    // continue the same selection.
    for (DBCarPart* p = CarPartDB.GetFirstCarPart("GetCarPartList", type, kSlot, 0, -1); p != nullptr;
         p = CarPartDB.GetNextCarPart("GetCarPartList", p, type, kSlot, 0, -1))
        consider(p, &ask);
}

// ---- The layer of the car as shown ----

VinylSelectablePart* CarCustomizeManager::GetPreviewCarVinylPart(int layer, bool decal) const {
    // The ride is a scratch car for this call: the part copies what it needs from it, so the ride
    // can go when the function returns.
    auto ride = std::make_unique<RideInfo>();
    ride->Init(GetCarType(), 0, 0, 0, 0, nullptr);
    CreatePreviewRideInfo(ride.get());
    auto part = std::make_unique<VinylSelectablePart>(layer, ride.get(), decal);
    // The caller owns the returned part. An empty layer gives null, and the temporary part is
    // destroyed here.
    return part->GetVinyl().IsValid() ? part.release() : nullptr;
}
