// The standard selectable part: one car part database entry, priced and
// named by its front-end data, installed into a record or onto a ride.
#include "fe/garage/selectable_part.h"

#include "cars/data/car_attrib_format.h"
#include "cars/data/ride_info.h"
#include "fe/engine/fe_object_api.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/selectable_part_internal.h"
#include "foundation/base/name_hash.h"
#include "render/assets/stream_pack.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/car_price_format.h"
#include "save/cardb/easter_eggs.h"
#include "save/cardb/vehicle_commands.h"
#include "save/unlock_system.h"
#include "sim/attrib/attrib.h"

#include <cstring>

namespace {

// What a part without a front-end data element reads: zeros.
const FEPartData kGarageNoPartData{};

// The body kit's record: a car_kit layout whose first word pair references
// the data collection (20 bytes).
constexpr unsigned kGarageKitLayoutSize = 20;

// For the body slot a part stands for a whole kit: its mPaintBits hold the kit type and its mKit
// the kit number. The methods below branch on this test before they read either field.
bool IsBodySlot(int slot) { return slot == CARSLOTID_BODY; }

} // namespace

// Whether a variant's geometry is streamed and so only listed when the pack holds it.
bool GarageInternal::ListedForStreaming(const DBCarPart& variant) {
    // A variant is hidden only once it is shown to be streamed and absent from the pack. A missing
    // record, an empty geometry list, a reference of another class or one that does not resolve
    // all count as not streamed, so the variant is listed.
    const Attrib::Collection* record = Attrib::FindCollection(CarAttrib::kCarPartClass, variant.mCollection);
    if (record == nullptr) return true;
    const Attrib::Instance in(record);
    const Attrib::Attribute geometry = in.Get(GarageKeys::kGeometryRef);
    if (!geometry.IsValid() || geometry.GetLength() == 0) return true;
    const auto* ref = static_cast<const Attrib::RefSpec*>(geometry.GetElementPointer(0));
    if (ref == nullptr || ref->GetClassKey() != GarageKeys::kStreamedGeometryClass ||
        Attrib::FindCollection(ref->GetClassKey(), ref->GetCollectionKey()) == nullptr)
        return true;
    // Only a resolved streamed reference gets this far. A model hash of 0 names nothing to look
    // up, so such a variant is left out just like one the pack does not hold.
    const u32 model = variant.GetModelNameHash(0, 0, 0);
    return model != 0 && StreamingSolidPackLoader.GetStreamingEntry(model) != nullptr;
}

// Equality covers slot, display hash, kit and tier, not the part's data collection. Two objects
// that both lack a part are unequal, since each side must have one before its kit is read.
bool ISelectablePart::IsEqualTo(ISelectablePart* other) {
    if (other == nullptr) return false;
    DBCarPart* mine = GetPart();
    DBCarPart* theirs = other->GetPart();
    return mine != nullptr && theirs != nullptr && GetSlotId() == other->GetSlotId() &&
           GetHALIDHash() == other->GetHALIDHash() && mine->mKit == theirs->mKit && GetTier() == other->GetTier();
}

// A vinyl whose language hash is in the table is allowed only while its easter egg item is
// unlocked. One that is not in the table is allowed at once, and a null vinyl is refused.
bool ISelectablePart::CheckOnlineParts(DBCarPart* vinyl) {
    if (vinyl == nullptr) return false;
    static constexpr struct {
        u32 mHash;
        int mItem;
    } kCodeEntryVinyls[] = {{0x1C813B75u, 3}, {0x3A2AA062u, 2}, {0x6A135BC3u, 6}, {0xA179842Cu, 11}, {0xB7E12003u, 5}};
    // A hash of 0 matches no table entry, so a vinyl that reads 0 here passes.
    const u32 hash = vinyl->GetAppliedAttributeUParam(bStringHash("VINYLLANGUAGEHASH"), 0);
    for (const auto& v : kCodeEntryVinyls)
        if (v.mHash == hash) return gEasterEggs.IsEasterEggUnlocked(EasterEggsItem(v.mItem));
    return true;
}

// The part is copied to the heap, so the caller's one may be a local that goes away, as in
// GetPartsList. The secondary part starts out invalid, which makes both Install methods skip it
// until SetSecondarySlot finds a pair.
StandardSelectablePart::StandardSelectablePart(const DBCarPart* part, int slot)
    : mPart(part ? new DBCarPart(*part) : nullptr), mSlot(slot) {
    mSecondaryPart.mValid = 0;
}

StandardSelectablePart::StandardSelectablePart(StandardSelectablePart& o)
    : ISelectablePart(o), mSlot(o.GetSlotId()), mSecondarySlot(o.mSecondarySlot), mSecondaryPart(o.mSecondaryPart) {
    // The destructor deletes mPart, so the copy needs its own allocation; sharing the pointer
    // would free it twice.
    if (DBCarPart* src = o.GetPart()) mPart = new DBCarPart(*src);
}

StandardSelectablePart::~StandardSelectablePart() { delete mPart; }

// Null means that no data could be reached: no part, record, layout or data collection. A data
// collection without a usable element gives the shared zero record instead. The result may point
// to mPriceOnly, which a later call on this object overwrites, so read it at once and do not free
// it.
const FEPartData* StandardSelectablePart::GetFEPartData() {
    if (mPart == nullptr) return nullptr;
    // A body part is looked up as a kit first. If no kit record has its collection key, it falls
    // through to the ordinary part class and is read with the part layout.
    const Attrib::Collection* kitRecord =
        IsBodySlot(mSlot) ? Attrib::FindCollection(DALVehicleCommands::kCarKitClass, mPart->mCollection) : nullptr;
    const bool kit = kitRecord != nullptr;
    const Attrib::Collection* record =
        kit ? kitRecord : Attrib::FindCollection(CarAttrib::kCarPartClass, mPart->mCollection);
    if (record == nullptr) return nullptr;
    const Attrib::Instance in(record);
    // The data reference lies where the price reference does: a kit's first
    // words, a part's after its kit range.
    const void* layout = GarageInternal::LayoutOf(in, record, kit ? kGarageKitLayoutSize : sizeof(CarPartLayout));
    if (layout == nullptr) return nullptr;
    u32 dataClass = 0, dataKey = 0;
    if (kit) {
        const auto* l = static_cast<const DALVehicleCommands::CarKitPriceLayout*>(layout);
        dataClass = l->mPriceClass, dataKey = l->mPriceKey;
    } else {
        const auto* l = static_cast<const CarPartLayout*>(layout);
        dataClass = l->mPriceClass, dataKey = l->mPriceKey;
    }
    const Attrib::Collection* data = Attrib::FindCollection(dataClass, dataKey);
    if (data == nullptr) return nullptr;
    const Attrib::Instance dataIn(data);
    const Attrib::Attribute array = dataIn.Get(GarageKeys::kFEPartDataArray);
    // The kit number is the index into the data array. With three elements, kit 2 reads the last
    // one and kit 3 gets the zero record.
    const unsigned index = mPart->mKit;
    if (!array.IsValid() || index >= array.GetLength()) return &kGarageNoPartData;
    if (array.GetType() == Attrib::StringHash32(GarageKeys::kFEPartDataTypeName))
        return static_cast<const FEPartData*>(array.GetElementPointer(index));
    // A price-only array (the car value commands' older form): its price when
    // it counts, and a counted part is one for sale, never the free stock part
    // (tier 0), so it reads as tier 1; nothing else.
    if (array.GetType() == Attrib::StringHash32(DALVehicleCommands::kPriceEntryTypeName)) {
        const auto* entry = static_cast<const DALVehicleCommands::PriceEntry*>(array.GetElementPointer(index));
        // Clearing the record first keeps a price or tier from an earlier call out of this result.
        // For an entry priced 500, a flagged part reads price 500 and tier 1, an unflagged part
        // reads 0 and 0, and a kit reads 500 and tier 0 whatever its flag.
        mPriceOnly = FEPartData{};
        if (entry != nullptr && (entry->mFlag != 0 || kit)) mPriceOnly.mPrice = entry->mPrice;
        if (entry != nullptr && entry->mFlag != 0 && !kit) mPriceOnly.mTier = 1;
        return &mPriceOnly;
    }
    // Elements of any other type may be shorter than the record: never read.
    return &kGarageNoPartData;
}

u32 StandardSelectablePart::GetHALIDHash() {
    const FEPartData* data = GetFEPartData();
    const u32 hash = data == nullptr ? 0 : IsCarbon() ? data->mCarbonNameHash : data->mNameHash;
    // Both 0 and all ones count as no name. Parts without a name therefore share one hash, and
    // IsEqualTo can tell them apart only by slot, kit and tier.
    return hash == 0 || hash == 0xFFFFFFFFu ? GarageKeys::kUnnamedPart : hash;
}

u32 StandardSelectablePart::GetCategoryHash() {
    const char* name = GetCarSlotNameFromID(mSlot);
    // A slot without a name formats as an empty suffix, because passing null to %s is undefined.
    return FE::String::HashString("CART_ITEM_DESC_%s", name ? name : "");
}

int StandardSelectablePart::GetPrice() {
    // Ownership is checked before the data, so an owned part costs 0 whatever its entry says. A
    // part without data also costs 0, so a zero price alone does not prove ownership.
    if (gCarCustomizeManager.IsPartInInventory(this)) return 0;
    const FEPartData* data = GetFEPartData();
    return data ? data->mPrice : 0;
}

int StandardSelectablePart::GetTier() {
    const FEPartData* data = GetFEPartData();
    // Tier 0 is also the answer when there is no data, and GetIsUnlocked counts that as unlocked.
    return data ? data->mTier : 0;
}
u32 StandardSelectablePart::GetBrandNameHash() {
    const FEPartData* data = GetFEPartData();
    return data ? data->mBrandNameHash : 0;
}
u32 StandardSelectablePart::GetLogoHash() {
    const FEPartData* data = GetFEPartData();
    return data ? data->mLogoHash : 0;
}
u32 StandardSelectablePart::GetDetailHash() {
    const FEPartData* data = GetFEPartData();
    return data ? data->mDetailHash : 0;
}
u32 StandardSelectablePart::GetPartDetails() {
    const FEPartData* data = GetFEPartData();
    return data ? data->mPartDetails : 0;
}

bool StandardSelectablePart::GetIsUnlocked() {
    // Tiers 0 to 3 are open to everyone. From tier 4 up the part must already be owned, unless
    // UnlockAllThings is set.
    return UnlockAllThings || GetTier() < 4 || gCarCustomizeManager.IsPartInInventory(this);
}

bool StandardSelectablePart::IsValidForMode(int mode) {
    const FEPartData* data = GetFEPartData();
    // A part without data is offered in no mode, even though its tier of 0 makes it unlocked. The
    // zero record and the price-only record have no mode flags set, so they are refused as well.
    if (data == nullptr) return false;
    switch (mode) {
    case 0: return data->mOfferedMode0 != 0;
    case 1: return data->mOfferedMode1 != 0;
    case 2: return data->mOfferedMode2 != 0;
    case 3: return data->mOfferedMode3 != 0;
    default: return false;
    }
}

bool StandardSelectablePart::GetIsInInventory(FECarCustomizationRecord* record) {
    if (record == nullptr || mPart == nullptr) return false;
    // Kits are looked up by type and number, other parts by the whole part.
    if (IsBodySlot(mSlot)) return record->IsBodykitInInventory(mPart->mPaintBits, mPart->mKit);
    return record->IsPartInInventory(mPart);
}

bool StandardSelectablePart::GetIsInstalled(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    if (record == nullptr || mPart == nullptr) return false;
    if (IsBodySlot(mSlot)) return record->IsBodykitInstalled(blueprint, mPart->mPaintBits, mPart->mKit);
    const VehicleCustomizations* bp = record->GetBlueprint(blueprint);
    DBCarPart out;
    // The slot must yield an installed part, and that part must equal this one. A missing
    // blueprint or an empty slot reads as not installed.
    return bp != nullptr && bp->GetInstalledPart(mSlot, record->GetCarType(), out) && out == *mPart;
}

bool StandardSelectablePart::SetCarbon(bool on) {
    if (mPart == nullptr) return false;
    // Only bit 0 changes and the other paint bits stay: 6 becomes 7 when switched on, and 7
    // becomes 6 when switched off.
    mPart->mPaintBits = u16(on ? (mPart->mPaintBits | 1u) : (mPart->mPaintBits & ~1u));
    return true;
}

// Installing also adds the part to the inventory. Each step is tried even if an earlier one
// failed, and nothing is rolled back, so false can mean that the record was partly changed.
bool StandardSelectablePart::Install(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) {
    if (record == nullptr || mPart == nullptr) return false;
    if (IsBodySlot(mSlot)) {
        const bool installed = record->SetBodykitInstalled(blueprint, mPart->mPaintBits, mPart->mKit);
        const bool owned = record->AddBodykitToInventory(mPart->mPaintBits, mPart->mKit);
        return installed && owned;
    }
    VehicleCustomizations* bp = record->GetBlueprint(blueprint);
    const int type = record->GetCarType();
    bool ok = bp != nullptr && bp->SetInstalledPart(type, mSlot, mPart);
    // The call stands before "&& ok" so that it still runs when the blueprint step failed. With
    // the operands swapped, a missing blueprint would also keep the part out of the inventory.
    ok = record->AddPartToInventory(mSlot, mPart) && ok;
    // The paired part follows the same two steps in its own slot, and a failure there makes the
    // whole result false.
    if (mSecondarySlot != GarageKeys::kNoSlot && mSecondaryPart.IsValid()) {
        ok = (bp != nullptr && bp->SetInstalledPart(type, mSecondarySlot, &mSecondaryPart)) && ok;
        ok = record->AddPartToInventory(mSecondarySlot, &mSecondaryPart) && ok;
    }
    return ok;
}

bool StandardSelectablePart::Install(RideInfo* ride) {
    if (ride == nullptr || mPart == nullptr) return false;
    if (IsBodySlot(mSlot)) {
        // A kit rebuilds most slots; the paintable slots keep their paint flags across it.
        u16 flags[GarageKeys::kNumPaintableSlots] = {};
        // The flags must be read before CreateRideForKit replaces the parts that carry them. A
        // slot that is negative or empty is stored as 0.
        for (int n = 0; n < GarageKeys::kNumPaintableSlots; ++n) {
            const int slot = RideInfo::GetPaintableSlotID(unsigned(n));
            const DBCarPart* p = slot >= 0 ? ride->GetPart(slot) : nullptr;
            flags[n] = p ? p->mPaintBits : 0;
        }
        const KIT_TYPE kitType = KIT_TYPE(mPart->mPaintBits);
        // An autosculpt kit is built on top of stock kit 0, so the stock build has to come first.
        // Only the second build decides the return value.
        if (kitType == KIT_TYPE_AUTOSCULPT) ride->CreateRideForKit(KIT_TYPE_STOCK, 0, true);
        const bool result = ride->CreateRideForKit(kitType, mPart->mKit, true);
        for (int n = 0; n < GarageKeys::kNumPaintableSlots; ++n) {
            const int slot = RideInfo::GetPaintableSlotID(unsigned(n));
            const DBCarPart* p = slot >= 0 ? ride->GetPart(slot) : nullptr;
            if (p == nullptr) continue;
            // GetPart gives a const pointer, so the flags go onto a copy that is then set back.
            // The part is the one the new kit chose; only its paint bits come from before. A slot
            // that was empty before the rebuild gets flags of 0.
            DBCarPart painted(*p);
            painted.mPaintBits = flags[n];
            ride->SetPart(slot, &painted, true);
        }
        return result;
    }
    auto put = [ride](int slot, const DBCarPart& part) {
        DBCarPart fitted(part);
        const DBCarPart* old = ride->GetPart(slot);
        // Bit 0x1000 belongs to the slot and outlives a change of part: an old part with 0x1000
        // and a new one with 0x0001 give 0x1001. The bit is only ever added here, never cleared.
        if (old != nullptr && (old->mPaintBits & 0x1000u) != 0) fitted.mPaintBits = u16(fitted.mPaintBits | 0x1000u);
        ride->SetPart(slot, &fitted, true);
    };
    put(mSlot, *mPart);
    if (mSecondarySlot != GarageKeys::kNoSlot && mSecondaryPart.IsValid()) put(mSecondarySlot, mSecondaryPart);
    return true;
}

void StandardSelectablePart::Preview(bool delayed) {
    // The part goes in as the manager's top part before the reset, so that the preview is reset
    // with this part already in place.
    gCarCustomizeManager.ReplaceTopPart(CopyPart(), 0);
    gCarCustomizeManager.ResetPreview(delayed);
}

namespace {

const char* GarageBaseName(const CarPartLayout& layout) {
    // A null name becomes an empty string, so the strcmp in SetSecondarySlot never gets a null
    // pointer.
    const char* name = layout.mBaseName.Get();
    return name ? name : "";
}

} // namespace

// Looks in the given wheel slot for a base part with the same base name as this one and takes its
// variant with this part's kit number. The secondary fields are written only on success, so a
// failed call leaves an earlier pairing as it was.
bool StandardSelectablePart::SetSecondarySlot(int slot) {
    if ((slot != CARSLOTID_WHEEL_FRONT && slot != CARSLOTID_WHEEL_REAR) || mPart == nullptr) return false;
    // The car type comes from the customize manager, not from the part, so the manager must
    // already hold the car being fitted.
    const int type = gCarCustomizeManager.GetCarType();
    const Attrib::Collection* own = Attrib::FindCollection(CarAttrib::kCarPartClass, mPart->mCollection);
    const Attrib::Instance ownIn(own);
    const auto* ownLayout = static_cast<const CarPartLayout*>(GarageInternal::LayoutOf(ownIn, own, sizeof(CarPartLayout)));
    if (type <= 0 || ownLayout == nullptr) return false;
    const char* name = GarageBaseName(*ownLayout);
    bool paired = false;
    GarageInternal::ForEachBasePart(type, slot, "SetSecondarySlot", [&](const DBCarPart& base, const CarPartLayout& layout) {
        if (std::strcmp(GarageBaseName(layout), name) != 0) return false;
        unsigned entry = 0, partIndex = 0, kit = 0;
        DBCarPart found;
        // The base part gives the entry and part index, while the variant number comes from mPart,
        // not from the kit that FindPartIndex reports. A part with kit 4 pairs only with variant
        // 4; if that does not exist, this base part is passed over.
        if (!CarPartDB.FindPartIndex(base, type, entry, partIndex, kit) ||
            !CarPartDB.GetPartByIndex(found, type, entry, partIndex, mPart->mKit, slot) || !found.IsValid())
            return false;
        mSecondaryPart = found;
        mSecondarySlot = slot;
        paired = true;
        return true;
    });
    return paired;
}

// Appends one new object for each variant that exists and may be listed. The caller owns these
// objects and must delete them. A negative car type means the garage's current car, and a type
// without a name adds nothing.
void StandardSelectablePart::GetPartsList(int slot, bTList<ISelectablePart>& list, unsigned, int carType) {
    if (carType < 0) carType = gCarCustomizeManager.GetCarType();
    const char* typeName = carType > 0 ? GetCarTypeName(carType) : nullptr;
    if (typeName == nullptr || typeName[0] == '\0') return;
    GarageInternal::ForEachBasePart(carType, slot, "GetPartsList", [&](const DBCarPart& base, const CarPartLayout& layout) {
        unsigned entry = 0, partIndex = 0, kit = 0;
        if (!CarPartDB.FindPartIndex(base, carType, entry, partIndex, kit)) return false;
        // The variant range comes from data: a handle's index is 16 bits, so no range reaches further.
        const u32 last = layout.mLastKit < 0xFFFFu ? layout.mLastKit : 0xFFFFu;
        // The range includes both ends: first kit 0 and last kit 3 try four variants. The clamp
        // also keeps the 32-bit counter from wrapping, which would make the loop endless if the
        // data held the largest value.
        for (u32 i = layout.mFirstKit; i <= last; ++i) {
            DBCarPart variant;
            // Gaps in the range are normal, so a variant that is missing or invalid is skipped and
            // the loop goes on.
            if (!CarPartDB.GetPartByIndex(variant, carType, entry, partIndex, i, slot) || !variant.IsValid()) continue;
            if (!GarageInternal::ListedForStreaming(variant)) continue;
            list.AddTail(new StandardSelectablePart(&variant, slot));
        }
        // Returning false moves the walk on to the next base part, so the list gathers variants
        // from all of them.
        return false;
    });
}

namespace {

// A performance-part reward offers the parts the garage would list for the
// slot, so the car database's marker-part commands see them through these.
class GarageMarkerPart final : public DALVehicleCommands::IMarkerPart {
public:
    // The wrapper only borrows the part, so it must not outlive it.
    explicit GarageMarkerPart(ISelectablePart& part) : mPart(part) {}
    u32 GetHALIDHash() override { return mPart.GetHALIDHash(); }
    int GetTier() override { return mPart.GetTier(); }
    bool IsValidForMode(int mode) override { return mPart.IsValidForMode(mode); }
    bool GetIsInInventory(FECarCustomizationRecord* record) override { return mPart.GetIsInInventory(record); }
    bool GetIsInstalled(FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint) override {
        return mPart.GetIsInstalled(record, blueprint);
    }
    const DBCarPart* GetPart() override { return mPart.GetPart(); }

private:
    ISelectablePart& mPart;
};

// The sculpted-part slots have no selectable parts of their own yet: their
// standard parts stand in.
const bool sGarageMarkerPartsInstalled = [] {
    // This lambda runs once during static initialization, and the bool exists only to trigger it.
    // It hooks the garage's part list into the marker-part commands.
    DALVehicleCommands::gMarkerPartCalls.mForEachSlotPart =
        [](int slot, int carType, void* context, void (*visit)(void*, DALVehicleCommands::IMarkerPart&)) {
            if (carType < 0) return; // a part list of -1 would be the garage's own car
            bTList<ISelectablePart> list;
            StandardSelectablePart::GetPartsList(slot, list, 0, carType);
            // Each part is taken off the list, shown to the visitor and then deleted. The visitor
            // must copy what it needs, because neither the wrapper nor the part behind it lasts
            // beyond the call.
            while (ISelectablePart* p = list.RemoveHead()) {
                GarageMarkerPart part(*p);
                visit(context, part);
                delete p;
            }
        };
    return true;
}();

} // namespace
