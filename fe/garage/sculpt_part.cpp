// The sculptable part: its regions, its amounts from the cart, the record or
// the preview car, the listing of a slot's variants and of the car's kits.
#include "fe/garage/sculpt_part.h"

#include "cars/data/car_attrib_format.h"
#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/selectable_part_internal.h"
#include "foundation/base/name_hash.h"
#include "save/cardb/car_customization_record.h"
#include "sim/attrib/attrib.h"

#include <memory>

namespace {

// The kit record's part list: (reference, slot name) elements.
constexpr u32 kSculptKitPartList = stringhash32("part");
// Element 0 belongs to the sculpted kits and element 1 to the widebody kits. HandleBodyKits uses
// only the lengths of these arrays, as kit counts.
constexpr u32 kSculptArtToKit[2] = {stringhash32("autosculpt_art_to_kit"), stringhash32("widebody_art_to_kit")};

bool SculptValidRegion(int r) { return r >= 0 && r < FeCust::kNumSelectableRegions; }

const Attrib::Collection* SculptCarRecord(int carType) {
    // A car type without a name has no record, and the null result carries through
    // SculptReferenced to an empty kit list.
    const char* name = GetCarTypeName(carType);
    return name ? Attrib::FindCollection(CarAttrib::kCarClass, Attrib::StringToLowerCaseKey(name)) : nullptr;
}

// Follows a reference attribute to the collection it names, looked up in the class the caller
// gives and not in the one the reference carries. A null record, a missing attribute or a zero key
// all give null.
const Attrib::Collection* SculptReferenced(const Attrib::Collection* record, u32 attribute, u32 classKey) {
    if (record == nullptr) return nullptr;
    const Attrib::Instance in(record);
    const auto* ref = static_cast<const Attrib::RefSpec*>(in.GetAttributePointer(attribute, 0));
    if (ref == nullptr || ref->GetCollectionKey() == 0) return nullptr;
    return Attrib::FindCollection(classKey, ref->GetCollectionKey());
}

std::unique_ptr<RideInfo> SculptPreviewRide() {
    auto ride = std::make_unique<RideInfo>();
    ride->Init(gCarCustomizeManager.GetCarType(), 0, 0, 0, 0, nullptr);
    gCarCustomizeManager.CreatePreviewRideInfo(ride.get());
    return ride;
}

} // namespace

// A body kit gets kNoRegion in mRegion because it spans several regions;
// MapSelectableRegionToRegion works them out from the slot instead.
AutosculptSelectablePart::AutosculptSelectablePart(const DBCarPart* part, int slot)
    : StandardSelectablePart(part, slot), mRegion(ConvertSlotToRegion(slot)) {}

// Copies the own-value flags for every region, but amounts only for the regions the source part
// has. The source is not const because GetSculptZoneAmount is not a const method.
AutosculptSelectablePart::AutosculptSelectablePart(AutosculptSelectablePart& o)
    : StandardSelectablePart(o), mRegion(o.mRegion) {
    for (int r = 0; r < FeCust::kNumSelectableRegions; ++r) mOwnValues[r] = o.mOwnValues[r];
    for (int r = 0; r < o.GetNumRegionsForThisPart(); ++r)
        for (int z = 0; z < kNumZones; ++z) mAmounts[r][z] = o.GetSculptZoneAmount(z, r);
}

// ---- Regions ----

int AutosculptSelectablePart::ConvertSlotToRegion(int slot) {
    switch (slot) {
    case CARSLOTID_BUMPER_FRONT: return AutoSculpt::REGION_BUMPER_FRONT;
    case CARSLOTID_BUMPER_REAR: return AutoSculpt::REGION_BUMPER_REAR;
    case CARSLOTID_SKIRT_LEFT: return AutoSculpt::REGION_SKIRT_LEFT;
    case CARSLOTID_WHEEL_FRONT: return AutoSculpt::REGION_WHEEL_FRONT;
    case CARSLOTID_WHEEL_REAR: return AutoSculpt::REGION_WHEEL_REAR;
    case CARSLOTID_HOOD: return AutoSculpt::REGION_HOOD;
    case CARSLOTID_SPOILER: return AutoSculpt::REGION_SPOILER;
    case CARSLOTID_ROOFSCOOP: return AutoSculpt::REGION_ROOFSCOOP;
    case CARSLOTID_ROOF: return 15;
    case CARSLOTID_EXHAUST: return AutoSculpt::REGION_EXHAUST;
    default: return kNoRegion;
    }
}

// Gives a slot's index within a part that covers several slots, which is also its row in mAmounts.
// In a wheel pair the front is 0 and the rear 1; in a kit the rear bumper is 1 and either skirt 2.
int AutosculptSelectablePart::MapSlotToSelectableRegion(int slot) {
    switch (slot) {
    case CARSLOTID_BUMPER_REAR:
    case CARSLOTID_WHEEL_REAR: return FeCust::SELECTABLE_REGION_1;
    case CARSLOTID_SKIRT_LEFT:
    case CARSLOTID_SKIRT_RIGHT: return FeCust::SELECTABLE_REGION_2;
    default: return FeCust::SELECTABLE_REGION_0;
    }
}

int AutosculptSelectablePart::GetDefaultSelectableRegion() const {
    return mSlot == CARSLOTID_WHEEL_REAR || mSlot == CARSLOTID_TIRE_REAR ? FeCust::SELECTABLE_REGION_1
                                                                         : FeCust::SELECTABLE_REGION_0;
}

// HandleBodyKits stores the kit type in mPaintBits and the kit number in mKit, and these two
// getters read them back. For other slots mKit holds the variant number, so both return 0 there.
int AutosculptSelectablePart::GetKitType() const { return mSlot == CARSLOTID_BODY && mPart ? mPart->mPaintBits : 0; }
int AutosculptSelectablePart::GetKitNum() const { return mSlot == CARSLOTID_BODY && mPart ? mPart->mKit : 0; }

int AutosculptSelectablePart::GetNumRegionsForThisPart() const {
    switch (mSlot) {
    // A widebody kit is sculpted as one region, other kits as front bumper, rear bumper and skirt.
    case CARSLOTID_BODY: return IsWidebodyKit() ? 1 : 3;
    case CARSLOTID_WHEEL_FRONT:
    case CARSLOTID_WHEEL_REAR:
    case CARSLOTID_TIRE_FRONT: return 2;
    default: return 1;
    }
}

int AutosculptSelectablePart::MapSelectableRegionToRegion(int r) const {
    // Tested against this part's own region count, so region 1 is valid for a wheel but gives
    // kNoRegion for a hood or a widebody kit.
    if (!SculptValidRegion(r) || r >= GetNumRegionsForThisPart()) return kNoRegion;
    switch (mSlot) {
    case CARSLOTID_BODY: return r; // front bumper, rear bumper, left skirt
    case CARSLOTID_WHEEL_FRONT:
    case CARSLOTID_WHEEL_REAR: return r == 0 ? AutoSculpt::REGION_WHEEL_FRONT : AutoSculpt::REGION_WHEEL_REAR;
    default: return mRegion;
    }
}

int AutosculptSelectablePart::MapSelectableRegionToSlot(int r) const {
    // The same test keeps r within the three elements of kBodySlots below.
    if (!SculptValidRegion(r) || r >= GetNumRegionsForThisPart()) return GarageKeys::kNoSlot;
    switch (mSlot) {
    case CARSLOTID_BODY: {
        static constexpr int kBodySlots[3] = {CARSLOTID_BUMPER_FRONT, CARSLOTID_BUMPER_REAR, CARSLOTID_SKIRT_LEFT};
        return kBodySlots[r];
    }
    case CARSLOTID_WHEEL_FRONT:
    case CARSLOTID_WHEEL_REAR: return r == 0 ? CARSLOTID_WHEEL_FRONT : CARSLOTID_WHEEL_REAR;
    case CARSLOTID_TIRE_FRONT: return r == 0 ? CARSLOTID_TIRE_FRONT : CARSLOTID_TIRE_REAR;
    default: return mSlot;
    }
}

// ---- Amounts ----

float AutosculptSelectablePart::GetSculptZoneAmount(int zone, int region) {
    // An index out of range reads as 0 and is ignored on writing. The test covers the array
    // bounds, not the number of regions this part has.
    if (!SculptValidRegion(region) || zone < 0 || zone >= kNumZones) return 0.0f;
    return mAmounts[region][zone];
}

void AutosculptSelectablePart::SetSculptZoneAmount(int zone, float amount, int region) {
    if (!SculptValidRegion(region) || zone < 0 || zone >= kNumZones) return;
    mAmounts[region][zone] = amount;
}

bool AutosculptSelectablePart::ResetAutosculptValues() {
    for (int r = 0; r < FeCust::kNumSelectableRegions; ++r) {
        // Regions that GetWheelAutosculptValues filled from the car's own wheels keep their
        // amounts; the others go back to the defaults.
        if (mOwnValues[r]) continue;
        const int region = MapSelectableRegionToRegion(r);
        for (int z = 0; z < kNumZones; ++z) mAmounts[r][z] = AutoSculpt::GetDefaultSculptAmount(region, z);
    }
    return true;
}

// ---- Fitting ----

bool AutosculptSelectablePart::Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    // The base part's result is returned as it is. The amounts are written whatever that result
    // was, provided there is a record.
    const bool result = StandardSelectablePart::Install(record, blueprint);
    if (record == nullptr) return result;
    for (int r = 0; r < GetNumRegionsForThisPart(); ++r)
        for (int z = 0; z < kNumZones; ++z)
            record->SetSculptZoneAmount(blueprint, MapSelectableRegionToRegion(r), z, mAmounts[r][z]);
    return result;
}

bool AutosculptSelectablePart::Install(RideInfo* ride) {
    if (ride == nullptr) return false;
    const bool result = StandardSelectablePart::Install(ride);
    AutoSculpt& sculpt = ride->GetAutoSculpt();
    for (int r = 0; r < GetNumRegionsForThisPart(); ++r)
        for (int z = 0; z < kNumZones; ++z) sculpt.SetSculptZoneAmount(MapSelectableRegionToRegion(r), z, mAmounts[r][z]);
    // A second pass, so that no pose is propagated until the amounts of all the part's regions are
    // in place.
    for (int r = 0; r < GetNumRegionsForThisPart(); ++r) sculpt.PropagatePose(ride, MapSelectableRegionToRegion(r));
    return result;
}

void AutosculptSelectablePart::Preview(bool delayed) {
    // The manager is given what CopyPart returns, so the caller keeps its own object.
    // ResetWindTunnelScreen depends on this: it previews a local part, and a listed kit that it
    // deletes right after.
    gCarCustomizeManager.ReplaceTopPart(CopyPart(), 0);
    gCarCustomizeManager.ResetPreview(delayed);
}

// ---- The garage car ----

void AutosculptSelectablePart::HighlightZone(int zone, int region) const {
    gCarCustomizeManager.EnableAutosculptHighlighting(true);
    // Highlighting is switched on in any case, but a zone is selected only while the garage exists
    // and has its sculpt object.
    if (FeGarageMain* garage = FeGarageMain::spInstance; garage && garage->GetAutosculpt())
        AutoSculpt::SetHighlightSelection(MapSelectableRegionToRegion(region), zone);
}

int AutosculptSelectablePart::GetValidZones(int region) const {
    if (!SculptValidRegion(region)) return 0;
    return AutoSculpt::GetActiveZoneNum(MapSelectableRegionToRegion(region));
}

u32 AutosculptSelectablePart::GetCameraKey(int region, int index) {
    if (!SculptValidRegion(region) || index < 0) return 0;
    const FEPartData* data = GetFEPartData();
    // The index is checked against the key count of this region, as each region has its own list.
    // A result of 0 means there is no key.
    if (data == nullptr || index >= data->mNumCameraKeys[region]) return 0;
    const u32* keys = data->mCameraKeys[region].Get();
    return keys ? keys[index] : 0;
}

// ---- Data ----

bool AutosculptSelectablePart::IsReallyAutosculptable() {
    if (mPart == nullptr) return false;
    if (mSlot == CARSLOTID_BODY) {
        // For a kit, mCollection is the key of a kit record, so the answer is a flag in that
        // record. For other slots the part's morph target count decides.
        const Attrib::Collection* kit = Attrib::FindCollection(DALVehicleCommands::kCarKitClass, mPart->mCollection);
        if (kit == nullptr) return false;
        const Attrib::Instance in(kit);
        const auto* layout = static_cast<const DALVehicleCommands::CarKitPriceLayout*>(
            GarageInternal::LayoutOf(in, kit, sizeof(DALVehicleCommands::CarKitPriceLayout)));
        return layout != nullptr && layout->mSculptable != 0;
    }
    // A tier 0 roof scoop is refused before its morph targets are looked at.
    if (mSlot == CARSLOTID_ROOFSCOOP && GetTier() == 0) return false;
    // The count is read as a signed byte, so a value of 200 becomes -56 and counts as no morph
    // targets.
    return s8(mPart->GetAppliedAttributeIParam(bStringHash("MORPHTARGET_NUM"), 0)) > 0;
}

bool AutosculptSelectablePart::IsWindTunnelable(int region) const {
    if (mPart == nullptr || !SculptValidRegion(region)) return false;
    const Attrib::Collection* tested = nullptr;
    if (mSlot == CARSLOTID_BODY) {
        const Attrib::Collection* kit = Attrib::FindCollection(DALVehicleCommands::kCarKitClass, mPart->mCollection);
        if (kit == nullptr) return false;
        const Attrib::Instance in(kit);
        const Attrib::Attribute parts = in.Get(kSculptKitPartList);
        const int wanted = MapSelectableRegionToSlot(region);
        // A kit is judged by the part it supplies for the wanted slot: region 1 looks for the rear
        // bumper entry. The search goes on past entries with no slot name, another slot, or a part
        // key that has no record.
        for (unsigned i = 0; i < parts.GetLength() && tested == nullptr; ++i) {
            const auto* e = static_cast<const CCarKitSlotEntry*>(parts.GetElementPointer(i));
            if (e == nullptr || e->mSlotName.Get() == nullptr || GetCarSlotIDFromName(e->mSlotName.Get()) != wanted)
                continue;
            tested = Attrib::FindCollection(CarAttrib::kCarPartClass, e->mPartKey);
        }
    } else {
        tested = Attrib::FindCollection(CarAttrib::kCarPartClass, mPart->mCollection);
    }
    if (tested == nullptr) return false;
    const Attrib::Instance in(tested);
    const auto* ref = static_cast<const Attrib::RefSpec*>(in.GetAttributePointer(kWindTunnelRef, 0));
    // Having the reference is not enough, it must also lead to an existing record. Here the class
    // comes from the reference itself.
    return ref != nullptr && Attrib::FindCollection(ref->GetClassKey(), ref->GetCollectionKey()) != nullptr;
}

// ---- Amounts from the car ----

void AutosculptSelectablePart::GetAutosculptValues(AutosculptSelectablePart* part, bool listedForOtherCar) {
    // A part listed for another car keeps the amounts it was constructed with, since the cart and
    // the record belong to the car being customised.
    if (listedForOtherCar || part == nullptr) return;
    if (ShoppingCartItem* item = ShoppingCart::sCarts[0].IsPartTypeInCart(part->GetSlotId())) {
        // The cart decides: its own sculpt or none, never the saved one under it.
        ISelectablePart* carted = item->GetPart();
        // The carbon test matters because AppendVariants can list a variant twice, plain and
        // carbon, and only the copy matching the carted one may take its sculpt.
        if (carted && carted->GetHALIDHash() == part->GetHALIDHash() && carted->IsCarbon() == part->IsCarbon() &&
            carted->IsReallyAutosculptable())
            for (int r = 0; r < FeCust::kNumSelectableRegions; ++r)
                for (int z = 0; z < kNumZones; ++z) part->mAmounts[r][z] = carted->GetSculptZoneAmount(z, r);
        return;
    }
    FECarCustomizationRecord* record = gCarCustomizeManager.GetTuningCarRecord();
    for (int r = 0; r < part->GetNumRegionsForThisPart(); ++r) {
        bool installed = false;
        int region = kNoRegion;
        if (part->GetSlotId() == CARSLOTID_BODY) {
            int type = 0;
            u32 kit = 0;
            // The order of the tests matters: the call fills type and kit before they are
            // compared. Both must match, so an installed widebody kit 2 does not pass for sculpted
            // kit 2.
            installed = record && record->GetInstalledBodykit(gCarCustomizeManager.GetBlueprint(), type, kit) &&
                        type == part->GetKitType() && int(kit) == part->GetKitNum();
            region = part->MapSelectableRegionToRegion(r);
        } else {
            // Each region is tested against its own slot, so one can take the installed amounts
            // while another keeps what it had.
            const int slot = part->MapSelectableRegionToSlot(r);
            DBCarPart fitted;
            installed = gCarCustomizeManager.GetInstalledPart(slot, fitted) && part->GetPart() &&
                        fitted.GetPartNameHash() == part->GetPart()->GetPartNameHash();
            region = ConvertSlotToRegion(slot);
        }
        // A region whose part is not the installed one is left unchanged, not cleared.
        if (!installed) continue;
        for (int z = 0; z < kNumZones; ++z)
            part->mAmounts[r][z] = gCarCustomizeManager.GetInstalledRegionSculptValue(region, z);
    }
}

// Takes the amounts from the given ride and not from the cart or the record. The unnamed flag has
// no effect.
void AutosculptSelectablePart::GetWheelAutosculptValues(AutosculptSelectablePart* part, bool, RideInfo* ride) {
    if (part == nullptr || ride == nullptr || part->GetPart() == nullptr) return;
    const int slot = part->GetSlotId();
    if (slot != CARSLOTID_WHEEL_FRONT && slot != CARSLOTID_WHEEL_REAR) return;
    const AutoSculpt& sculpt = ride->GetAutoSculpt();
    // Copies one wheel's amounts into its row and flags the row, which makes ResetAutosculptValues
    // leave it alone. A rear wheel fills row 1 even when the part itself is a front wheel.
    auto take = [&](int fromSlot) {
        const int r = MapSlotToSelectableRegion(fromSlot);
        for (int z = 0; z < kNumZones; ++z) part->mAmounts[r][z] = sculpt.GetSculptZoneAmount(ConvertSlotToRegion(fromSlot), z);
        part->mOwnValues[r] = true;
    };
    const DBCarPart* own = ride->GetPart(slot);
    // Only when the ride wears this very wheel in the part's own slot do its amounts apply.
    if (own && own->IsValid() && *own == *part->GetPart()) take(slot);
    const int other = slot == CARSLOTID_WHEEL_FRONT ? CARSLOTID_WHEEL_REAR : CARSLOTID_WHEEL_FRONT;
    const DBCarPart* theirs = ride->GetPart(other);
    if (theirs == nullptr || !theirs->IsValid()) return;
    // Without a secondary slot, the amounts of any valid wheel at the other end are taken. With
    // one, the secondary part must equal the wheel fitted there.
    const bool paired = part->GetSecondarySlot() == GarageKeys::kNoSlot ||
                        (part->GetSecondaryPart().IsValid() && part->GetSecondaryPart() == *theirs);
    if (paired) take(other);
}

// ---- Listing ----

void AutosculptSelectablePart::AppendVariants(int slot, unsigned first, unsigned last, bool carbon, int secondarySlot,
                                              bool listedForOtherCar, RideInfo* wheelRide, VariantSource source,
                                              void* context, bTList<ISelectablePart>& list) {
    const bool wheel = slot == CARSLOTID_WHEEL_FRONT || slot == CARSLOTID_WHEEL_REAR;
    // A handle's index is 16 bits: no range in data reaches further.
    if (last > 0xFFFFu) last = 0xFFFFu;
    // The range includes last. The clamp above also makes sure the loop ends: with last at
    // 0xFFFFFFFF, v would wrap to 0 and the test would hold for ever.
    for (unsigned v = first; v <= last; ++v) {
        if (slot == CARSLOTID_EXHAUST && v == 0) continue; // the stock pipe is not sculpted
        // The first copy is plain and the second carbon. Variant 0 of the roof scoop gets the
        // plain copy only.
        const int copies = carbon && !(slot == CARSLOTID_ROOFSCOOP && v == 0) ? 2 : 1;
        for (int c = 0; c < copies; ++c) {
            Variant variant;
            // A variant that cannot be fetched or has no model is skipped without ending the
            // range, so gaps in the numbering do no harm.
            if (!source(context, v, variant) || !variant.mHandle.IsValid() || variant.mModelHash == 0) continue;
            // Variant 0 is what the car wears without a choice: it is offered even unstreamed.
            if (!variant.mInPack && v != 0) continue;
            // This number is what later tells the variants apart in the handle; the cast loses
            // nothing because v is at most 0xFFFF.
            variant.mHandle.mKit = u16(v);
            auto* part = new AutosculptSelectablePart(&variant.mHandle, slot);
            // Carbon and the secondary slot have to be set before the amounts are loaded:
            // GetAutosculptValues compares the carbon flag and GetWheelAutosculptValues reads the
            // secondary slot.
            part->SetCarbon(c == 1);
            part->SetSecondarySlot(secondarySlot);
            if (wheel) GetWheelAutosculptValues(part, false, wheelRide);
            else GetAutosculptValues(part, listedForOtherCar);
            // The part was made with new and is not freed here, so whoever empties the list has to
            // delete it.
            list.AddTail(part);
        }
    }
}

namespace {

struct SculptBaseSource {
    int mCarType;
    int mSlot;
    unsigned mEntry, mPartIndex;
};

bool SculptFetchVariant(void* context, unsigned v, AutosculptSelectablePart::Variant& out) {
    // The context is the SculptBaseSource that GetPartsList keeps on its stack. It is valid only
    // while AppendVariants runs and must not be stored.
    const auto* s = static_cast<const SculptBaseSource*>(context);
    if (!CarPartDB.GetPartByIndex(out.mHandle, s->mCarType, s->mEntry, s->mPartIndex, v, s->mSlot)) return false;
    out.mModelHash = out.mHandle.GetModelNameHash(0, 0, 0);
    out.mInPack = GarageInternal::ListedForStreaming(out.mHandle);
    return true;
}

} // namespace

void AutosculptSelectablePart::GetPartsList(int slot, bTList<ISelectablePart>& list, unsigned, int carType, bool carbon,
                                            int secondarySlot) {
    if (slot == CARSLOTID_BODY) {
        // Kits are not database variants, so the body slot has its own listing, and the carbon and
        // secondary slot arguments play no part in it.
        HandleBodyKits(list, 0, carType);
        return;
    }
    // Noted before the next line replaces a negative car type; afterwards the current car could
    // not be told from one asked for by number.
    const bool otherCar = carType >= 0;
    if (carType < 0) carType = gCarCustomizeManager.GetCarType();
    if (carType <= 0 || GetCarTypeName(carType) == nullptr) return;
    std::unique_ptr<RideInfo> ride;
    // Built once for the whole listing and only for wheels. For other slots the pointer stays
    // null, and AppendVariants does not use it there.
    if (slot == CARSLOTID_WHEEL_FRONT || slot == CARSLOTID_WHEEL_REAR) ride = SculptPreviewRide();
    GarageInternal::ForEachBasePart(carType, slot, "GetPartsList", [&](const DBCarPart& base, const CarPartLayout& layout) {
        SculptBaseSource source{carType, slot, 0, 0};
        unsigned kit = 0;
        // A base part that cannot be located in the database adds nothing to the list. Otherwise
        // its entry and part index go into source, and the layout's kit range gives the variants
        // to try.
        if (!CarPartDB.FindPartIndex(base, carType, source.mEntry, source.mPartIndex, kit)) return false;
        AppendVariants(slot, layout.mFirstKit, layout.mLastKit, carbon, secondarySlot, otherCar, ride.get(),
                       &SculptFetchVariant, &source, list);
        return false;
    });
}

void AutosculptSelectablePart::HandleBodyKits(bTList<ISelectablePart>& list, unsigned, int carType) {
    const bool otherCar = carType >= 0;
    if (carType < 0) carType = gCarCustomizeManager.GetCarType();
    const Attrib::Collection* car = SculptCarRecord(carType);
    const Attrib::Collection* art = SculptReferenced(car, CarAttrib::kCarArt, CarAttrib::kCarArtClass);
    const Attrib::Collection* kits = SculptReferenced(car, CarAttrib::kCarKits, CarAttrib::kCarKitsClass);
    // Both records are needed: the art record gives the number of kits and the kits record the
    // reference for each.
    if (art == nullptr || kits == nullptr) return;
    const Attrib::Instance artIn(art), kitsIn(kits);
    // Makes the handles by hand, with type and number in the fields that GetKitType and GetKitNum
    // read. Five art entries for a type give kits 0 to 4.
    auto add = [&](KIT_TYPE type, unsigned count) {
        const Attrib::Attribute refs = kitsIn.Get(CarAttrib::kKitArrays[type]);
        for (unsigned n = 0; n < count; ++n) {
            const auto* ref = static_cast<const Attrib::RefSpec*>(refs.GetElementPointer(n));
            DBCarPart handle;
            handle.mValid = 1;
            // A kit without a reference is still listed, with key 0, so the kit numbers stay in
            // step with the art entries.
            handle.mCollection = ref ? ref->GetCollectionKey() : 0;
            handle.mPaintBits = u16(type);
            handle.mKit = u16(n);
            auto* part = new AutosculptSelectablePart(&handle, CARSLOTID_BODY);
            // The handle's type and number must be filled in by now, because they are compared
            // with the installed kit here.
            GetAutosculptValues(part, otherCar);
            list.AddTail(part);
        }
    };
    // One stock kit always heads the list, followed by the sculpted kits and then the widebody
    // kits.
    add(KIT_TYPE_STOCK, 1);
    add(KIT_TYPE_AUTOSCULPT, artIn.Get(kSculptArtToKit[0]).GetLength());
    add(KIT_TYPE_WIDEBODY, artIn.Get(kSculptArtToKit[1]).GetLength());
}
