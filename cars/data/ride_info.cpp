// A car as built: installing parts slot by slot (foreign types refused, the
// zero-damage pieces following their bumpers, skirts and body), kits from the
// car's kit lists, LOD ranges by use, and the tuning slider records.
#include "cars/data/ride_info.h"

#include "cars/data/car_attrib_internal.h"
#include "cars/data/preset_skins.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "sim/attrib/attrib.h"
#include "sim/attrib/database.h"

#include <cstring>
#include <initializer_list>

namespace {

// The count is narrowed to a signed byte wherever it is read below, so a stored 200 becomes -56
// and does not count as having morph targets.
constexpr u32 kMorphTargets = bStringHash("MORPHTARGET_NUM");
constexpr u32 kKitNumber = 0x796C0CB0u; // KITNUMBER
constexpr u32 kRideBrandName = 0xEBB03E66u;
constexpr u32 kRideCarKitClass = stringhash32("car_kit");
constexpr u32 kRideKitPart = stringhash32("part");
using CarAttrib::kSliderListClass;
using CarAttrib::kSliders;
// Ordered like the kit types from KIT_TYPE_AUTOSCULPT on: GetArtIndexForKit subtracts that value
// from the kind to index this table, so a new kit type in between would need an entry here.
constexpr u32 kArtToKit[2] = {stringhash32("autosculpt_art_to_kit"), stringhash32("widebody_art_to_kit")};

bool HasMorphTargets(const DBCarPart* p) {
    return p != nullptr && p->IsValid() && s8(p->GetAppliedAttributeIParam(kMorphTargets, 0)) >= 1;
}
// Null gives 0, the same as a part without the attribute. IsPartValidForSlot relies on this to
// compare a missing piece with a plain one.
int MorphTargets(const DBCarPart* p) { return p ? s8(p->GetAppliedAttributeIParam(kMorphTargets, 0)) : 0; }
int KitNumber(const DBCarPart* p) { return p ? p->GetAppliedAttributeIParam(kKitNumber, 0) : 0; }

// The car type record whose name hashes to a pack's car type name hash.
const CarTypeInfo* TypeByNameHash(u32 hash) {
    // Hashes each type name in turn and stops at the first match, so the cost grows with the
    // number of car types. Null means the hash belongs to no known type, which SetPart does not
    // treat as foreign.
    for (int i = 0; i < GetNumCarTypes(); ++i)
        if (const CarTypeInfo* t = GetCarTypeInfo(i); t && bStringHash(t->mCarTypeName) == hash) return t;
    return nullptr;
}

bool IsValidSlot(int slot) { return slot >= 0 && slot < CarInfo::kNumSlots; }

// The four pieces are installed as a group. Their slot names double as the piece part of the part
// name, through GetCarSlotNameFromID.
constexpr int kSidePieces[4] = {CARSLOTID_DAMAGE0_FRONTLEFT, CARSLOTID_DAMAGE0_FRONTRIGHT, CARSLOTID_DAMAGE0_REARLEFT,
                                CARSLOTID_DAMAGE0_REARRIGHT};

} // namespace

int GetArrayIndexForSlider(const Attrib::RefSpec& slider) {
    const Attrib::Collection* list = Attrib::FindCollection(kSliderListClass, kTuningSliderListKey);
    if (list == nullptr) return -1;
    const Attrib::Instance in(list);
    const Attrib::Attribute a = in.Get(kSliders);
    for (unsigned i = 0; i < a.GetLength(); ++i) {
        const auto* ref = static_cast<const Attrib::RefSpec*>(a.GetElementPointer(i));
        // Entries match on the collection key alone. A null entry is skipped but still takes up a
        // position, so in a list of A, null, B the slider B is at 2; with duplicates the first
        // position wins.
        if (ref && ref->GetCollectionKey() == slider.GetCollectionKey()) return int(i);
    }
    return -1;
}

namespace {
// The key of slider i of the slider list; 0 when there is none.
u32 SliderKeyAtImpl(unsigned i) {
    const Attrib::Collection* list = Attrib::FindCollection(kSliderListClass, kTuningSliderListKey);
    if (list == nullptr) return 0;
    const Attrib::Instance in(list);
    const Attrib::Attribute a = in.Get(kSliders);
    // The index is checked before the element is fetched, so a position past the end gives the key
    // 0. GetTuningSliders takes that 0 as the end of the list.
    const auto* ref = i < a.GetLength() ? static_cast<const Attrib::RefSpec*>(a.GetElementPointer(i)) : nullptr;
    return ref ? ref->GetCollectionKey() : 0;
}
} // namespace

u32 CarAttrib::SliderKeyAt(unsigned i) { return SliderKeyAtImpl(i); }

int CarGuysForceLODS = 0;
int CarGuysSeeAllLODS = 0;
int ForceCarLOD = -1;

namespace {
// Both switches must be set: CarGuysForceLODS at 1 with ForceCarLOD still at -1 forces nothing.
bool ForcingCarLod() { return CarGuysForceLODS != 0 && ForceCarLOD != -1; }
// A debug value: kept inside the LOD range so the ranges stay valid.
CARPART_LOD ForcedCarLod() { return CARPART_LOD(ForceCarLOD < 0 ? 0 : ForceCarLOD > 4 ? 4 : ForceCarLOD); }
} // namespace

void RideInfo::Init(int type, CarRenderUsage usage, int, int, int skinClass, IAttachmentSystem* attach) {
    EmptyTuning();
    mLayers.Clear();
    mSculpt.Clear();
    mFastVinyl = 0;
    mBeingSculpted = 0;
    for (int e = 0; e < kNumPaintSlots; ++e) {
        mPaints[e].Clear();
        mCustomPaint[e] = 0;
        mPaintMaterials[e] = nullptr;
    }
    // The override survives a later Init of the same ride and is reset on the first one alone, so
    // mInitialised has to be tested before it is set.
    if (!mInitialised) mZeroDamageOverride = 0;
    mInitialised = true;
    mPartsChanged = 1;
    mAttach = attach;
    // The type must be in place before the body paint is looked up and installed further down,
    // because both the part lookup and the foreign-type check in SetPart use it.
    mType = type;
    mReserved = 0;
    mCompositeSkinHash = 0;
    mCompositeWheelHash[0] = mCompositeWheelHash[1] = 0;
    mUsage = usage;
    mSkinClass = u8(skinClass);
    mLodMode = 0;
    mBlueprintType = 0;
    // The range is settled in layers, later ones winning. Usage 0 or 1 gives A..A, usage 2 gives
    // A..D and other usages B..D; the debug switches change the range for usages 0 and 1; then the
    // car type's own usage class and finally usage 6 adjust it.
    CARPART_LOD lo = CARPART_LOD_B, hi = CARPART_LOD_D;
    if (usage == 0 || usage == 1) {
        lo = hi = CARPART_LOD_A;
        if (ForcingCarLod()) {
            lo = hi = ForcedCarLod();
        } else if (CarGuysSeeAllLODS) {
            hi = CARPART_LOD_D;
            mLodMode = 1;
        }
    } else if (usage == 2) {
        lo = CARPART_LOD_A;
    }
    mMinLod = mMinAltLod = lo;
    mMaxLod = mMaxAltLod = hi;
    const CarTypeInfo* info = GetCarTypeInfo(type);
    // This class replaces both ranges with C..E whatever the usage chose, a forced LOD included.
    if (info && info->mUsageType == 2) {
        mMinLod = mMinAltLod = CARPART_LOD_C;
        mMaxLod = mMaxAltLod = CARPART_LOD_E;
    }
    // Raises or lowers the upper end and leaves the lower one: a usage 0 ride that had A..A ends
    // with A..D.
    if (info && info->mUsageType == 1) mMaxLod = mMaxAltLod = CARPART_LOD_D;
    // The alternate range is left alone on purpose of the split between the two pairs: a usage 6
    // ride of a class 2 type has A..A as its main range and C..E as its alternate one.
    if (usage == 6) mMinLod = mMaxLod = CARPART_LOD_A;
    for (int s = 0; s < CarInfo::kNumSlots; ++s) {
        mParts[s] = DBCarPart();
        mPartsEnabled[s] = 1;
    }
    // Cleared before the SetPart call below, which runs UpdatePartsEnabled. A preview part left
    // from an earlier use of the ride could otherwise switch the front wheel slot off again.
    mPreviewPart = nullptr;
    mRideHeight = 0.5f;
    // The layers are cleared after it: only the preset skin's paint survives.
    if (info) FillWithPreset(FindFEPresetSkin(info->mTypeKey));
    mLayers.Clear();
    SetPart(CARSLOTID_BODY_PAINT,
            CarPartDB.GetFirstCarPart("paint hack", mType, CARSLOTID_BODY_PAINT, bStringHash("GLOSS_L1_COLOR01"), -1),
            true);
    EmptyTuning();
}

void RideInfo::Copy(const RideInfo& other, bool copyCustomPaint) {
    mType = other.mType;
    mReserved = other.mReserved;
    mSkinClass = other.mSkinClass;
    // Copied along with setting mInitialised, so a later Init on this ride keeps the copied
    // override instead of resetting it.
    mZeroDamageOverride = other.mZeroDamageOverride;
    mInitialised = true;
    mMinLod = other.mMinLod, mMaxLod = other.mMaxLod, mMinAltLod = other.mMinAltLod, mMaxAltLod = other.mMaxAltLod;
    mCompositeSkinHash = other.mCompositeSkinHash;
    mCompositeWheelHash[0] = other.mCompositeWheelHash[0];
    mCompositeWheelHash[1] = other.mCompositeWheelHash[1];
    // Uses the plain install, since the source already holds a finished set. Through SetPart,
    // installing the body or a bumper would look up the zero-damage pieces afresh and could
    // replace what the source carries.
    for (int s = 0; s < CarInfo::kNumSlots; ++s) SetCarPart(s, other.GetPart(s));
    std::memcpy(mPartsEnabled, other.mPartsEnabled, sizeof mPartsEnabled);
    // The pointer is shared, not the part: both rides then refer to the same preview part, and it
    // must outlive them both.
    mPreviewPart = other.mPreviewPart;
    mUsage = other.mUsage;
    mLodMode = other.mLodMode;
    mRideHeight = other.mRideHeight;
    mAttach = other.mAttach;
    mPartsChanged = other.mPartsChanged;
    mLastKitType = other.mLastKitType;
    mLastKitIndex = other.mLastKitIndex;
    mBlueprintType = other.mBlueprintType;
    std::memcpy(mTuning, other.mTuning, sizeof mTuning);
    std::memcpy(static_cast<void*>(&mLayers), &other.mLayers, sizeof mLayers);
    mSculpt = other.mSculpt;
    mFastVinyl = other.mFastVinyl;
    mBeingSculpted = other.mBeingSculpted;
    // Paints are rebuilt over this ride's own group and swatch handles.
    for (int e = 0; e < kNumPaintSlots; ++e) {
        // The source's material pointer is not taken over; the slot starts from null before its
        // paint is set again.
        mPaintMaterials[e] = nullptr;
        // Without copyCustomPaint, or when the source has no custom paint in this slot, the flag
        // is dropped, so a custom paint this ride had before does not stay active.
        if (copyCustomPaint && other.mCustomPaint[e]) SetCustomPaintInfo(u8(e), &other.mPaints[e]);
        else mCustomPaint[e] = 0;
    }
}

// The result points into mParts, so it is no snapshot: the next install into that slot changes the
// part behind it, and emptying the slot leaves an invalid part there.
DBCarPart* RideInfo::GetPart(int slot) {
    return IsValidSlot(slot) && mParts[slot].IsValid() ? &mParts[slot] : nullptr;
}
const DBCarPart* RideInfo::GetPart(int slot) const {
    return IsValidSlot(slot) && mParts[slot].IsValid() ? &mParts[slot] : nullptr;
}

void RideInfo::SetCarPart(int slot, const DBCarPart* part) {
    if (!IsValidSlot(slot)) return;
    if (part == nullptr || !part->IsValid()) {
        mParts[slot] = DBCarPart();
        return;
    }
    // The handle is copied by value, so callers may pass a local one, as CreateRideForKit does.
    mParts[slot] = *part;
    mParts[slot].mValid = 1;
}

// Narrower than the test in SetPart: kCarPartUniversalNoArt does not count here, so keepUniversal
// in CreateRideForKit does not protect such a part. A null part or an unreadable record gives
// false.
bool RideInfo::IsPartUniversal(const DBCarPart* part) {
    CarPartLayout rec;
    return part && CarAttrib::ReadCarPart(part->mCollection, rec) && rec.mKind == kCarPartUniversal;
}

void RideInfo::SetPiece(int pieceSlot, const char* prefix, const char* piece) {
    // The prefix's hash is fed into the hash of the piece name, so the lookup depends on both
    // strings without joining them in a buffer.
    const u32 hash = bStringHash(piece, bStringHash(prefix));
    // Goes through SetCarPart, not SetPart, so installing a piece does not start the piece rules
    // again. When the lookup finds nothing and returns null, the slot is emptied.
    SetCarPart(pieceSlot, CarPartDB.GetFirstCarPart("DAMAGE0", mType, pieceSlot, hash, -1));
}

void RideInfo::InstallZeroDamagePieces(int slot, const DBCarPart* part) {
    const char* name = GetCarTypeName(mType);
    char prefix[40];
    // Builds the start of the piece name from the car type and the new part's kit number, padded
    // to two digits: type name CAR and kit 3 give CAR_KIT03_.
    auto kitPrefix = [&](const char* format) {
        bSNPrintf(prefix, int(sizeof prefix), format, name ? name : "", KitNumber(part));
    };
    // For bumpers and skirts the pieces change just when the new part has morph targets.
    // Installing one without them, or emptying the slot, leaves the present pieces where they are.
    const bool morphs = HasMorphTargets(part);
    if (slot == CARSLOTID_BUMPER_FRONT && morphs) {
        kitPrefix("%s_KIT%02d_");
        SetPiece(CARSLOTID_DAMAGE0_FRONT, prefix, "DAMAGE0_FRONT");
    } else if (slot == CARSLOTID_BUMPER_REAR && morphs) {
        kitPrefix("%s_KIT%02d_");
        SetPiece(CARSLOTID_DAMAGE0_REAR, prefix, "DAMAGE0_REAR");
    } else if ((slot == CARSLOTID_SKIRT_LEFT || slot == CARSLOTID_SKIRT_RIGHT) && morphs) {
        kitPrefix("%s_KIT%02d_");
        // Either skirt sets all four side pieces, so the skirt installed last decides them.
        for (int piece : kSidePieces) SetPiece(piece, prefix, GetCarSlotNameFromID(piece));
    } else if (slot == CARSLOTID_BODY) {
        const bool hasBody = part != nullptr && part->IsValid();
        // Body kits from 1 up use the KITW form, so kit 2 gives _KITW02_ while kit 0 gives
        // _KIT00_. Without a body the prefix stays unset, and the branch below that empties the
        // pieces does not read it.
        if (hasBody) kitPrefix(KitNumber(part) >= 1 ? "%s_KITW%02d_" : "%s_KIT%02d_");
        // Each group follows the body unless its owner carries its own morphing piece.
        auto follow = [&](int owner, std::initializer_list<int> pieces) {
            // Looks at the part now in the owner's slot. This makes the order of installing
            // harmless for a morphing bumper: put on after the body it overwrites the front or
            // rear piece, put on before it the body leaves that piece alone.
            if (HasMorphTargets(GetPart(owner))) return;
            for (int piece : pieces) {
                if (hasBody) SetPiece(piece, prefix, GetCarSlotNameFromID(piece));
                else SetCarPart(piece, nullptr);
            }
        };
        follow(CARSLOTID_BUMPER_FRONT, {CARSLOTID_DAMAGE0_FRONT});
        follow(CARSLOTID_BUMPER_REAR, {CARSLOTID_DAMAGE0_REAR});
        // The left skirt alone stands for the four side pieces here; the right one is not
        // consulted.
        follow(CARSLOTID_SKIRT_LEFT, {kSidePieces[0], kSidePieces[1], kSidePieces[2], kSidePieces[3]});
    }
}

void RideInfo::SetPart(int slot, const DBCarPart* part, bool updateEnabled) {
    if (!IsValidSlot(slot)) return;
    // An empty part, or one without a collection, skips the type check and goes straight on to the
    // install.
    if (part != nullptr && part->IsValid() && part->mCollection != 0) {
        CarPartLayout rec;
        // A universal part must also have a non-empty base name to pass on any car. Without one it
        // is held to the car type check like an ordinary part.
        const bool universal = CarAttrib::ReadCarPart(part->mCollection, rec) &&
                               (rec.mKind == kCarPartUniversal || rec.mKind == kCarPartUniversalNoArt) &&
                               rec.mBaseName.Get() && rec.mBaseName.Get()[0] != '\0';
        const CarTypeInfo* own = GetCarTypeInfo(mType);
        const CarTypeInfo* theirs = TypeByNameHash(part->GetCarTypeNameHash());
        // Refusal needs both types to be known and different. The slot is then emptied rather than
        // left with its old part, and neither the zero-damage pieces nor the enabled flags are
        // touched.
        if (!universal && own && theirs && own != theirs) {
            SetCarPart(slot, nullptr);
            mPartsChanged = 1;
            return;
        }
    }
    // Parts for this range of slots are not installed here, and null does not empty them either;
    // SetCarPart still reaches them. The test comes after the type check, so a foreign part does
    // clear such a slot.
    if (slot >= CARSLOTID_DAMAGE_WIDEBODY_DOOR_REAR_LEFT && slot <= CARSLOTID_DAMAGE_WINDOW_FRONT) return;
    InstallZeroDamagePieces(slot, part);
    SetCarPart(slot, part);
    if (updateEnabled) UpdatePartsEnabled();
    mPartsChanged = 1;
}

void RideInfo::UpdatePartsEnabled() {
    // Starts from all slots enabled, so an earlier preview's effect is undone before the present
    // one is applied, also when there is no preview part any more.
    std::memset(mPartsEnabled, 1, sizeof mPartsEnabled);
    const DBCarPart* p = mPreviewPart;
    if (p == nullptr || !p->IsValid()) return;
    const int id = p->GetPartID();
    // Previewing a brake or a caliper paint switches off the front wheel slot; other previews
    // leave all slots enabled.
    if (id == CARPARTID_BRAKE ||
        (id == CARPARTID_PAINT && p->GetAppliedAttributeUParam(kRideBrandName, 0) == bStringHash("CALIPER")))
        mPartsEnabled[CARSLOTID_WHEEL_FRONT] = 0;
}

bool RideInfo::IsPartValidForSlot(int slot, const DBCarPart* part) const {
    int reference;
    switch (slot) {
    case CARSLOTID_DAMAGE0_FRONT: reference = CARSLOTID_BUMPER_FRONT; break;
    case CARSLOTID_DAMAGE0_REAR: reference = CARSLOTID_BUMPER_REAR; break;
    case CARSLOTID_DAMAGE0_FRONTLEFT:
    case CARSLOTID_DAMAGE0_FRONTRIGHT:
    case CARSLOTID_DAMAGE0_REARLEFT:
    case CARSLOTID_DAMAGE0_REARRIGHT: reference = CARSLOTID_BODY; break;
    default: return true;
    }
    // The override lets through the front and rear pieces. The four side pieces are still compared
    // with the body.
    if (mZeroDamageOverride && (slot == CARSLOTID_DAMAGE0_FRONT || slot == CARSLOTID_DAMAGE0_REAR)) return true;
    const DBCarPart* ref = GetPart(reference);
    // With nothing installed to compare with, a piece must be plain: kit 0 and no morph targets. A
    // null part passes too, as both its numbers read as 0.
    if (ref == nullptr) return KitNumber(part) == 0 && MorphTargets(part) == 0;
    // Both numbers must agree: with a kit 3 bumper of 2 morph targets, a kit 3 piece of 1 target
    // is refused.
    return KitNumber(part) == KitNumber(ref) && MorphTargets(part) == MorphTargets(ref);
}

bool RideInfo::GetSpecialLODRangeForCarSlot(int slot, CARPART_LOD* min, CARPART_LOD* max, bool preferLow, int,
                                            bool) const {
    // The switches are read at the time of the call, but the range handed back is the one Init
    // stored. Turning them on after Init therefore returns the old range until the ride is
    // initialised again.
    if (ForcingCarLod()) {
        if (min) *min = mMinLod;
        if (max) *max = mMaxLod;
        return true;
    }
    CARPART_LOD lo, hi;
    switch (slot) {
    case CARSLOTID_DAMAGE0_FRONT:
    case CARSLOTID_DAMAGE0_FRONTLEFT:
    case CARSLOTID_DAMAGE0_FRONTRIGHT:
    case CARSLOTID_DAMAGE0_REAR:
    case CARSLOTID_DAMAGE0_REARLEFT:
    case CARSLOTID_DAMAGE0_REARRIGHT:
    // A range of one LOD: these parts belong to LOD A and to no lower one.
    case CARSLOTID_SPOILER: lo = hi = CARPART_LOD_A; break;
    case CARSLOTID_BASE:
    case CARSLOTID_DRIVER:
    case CARSLOTID_SEAT_LEFT:
    case CARSLOTID_SEAT_RIGHT:
    case CARSLOTID_INTERIOR:
        // Mode 2 gives A..A and mode 1 gives A..B. In mode 0 preferLow decides between A..B and
        // B..B.
        lo = mLodMode == 2 || mLodMode == 1 || preferLow ? CARPART_LOD_A : CARPART_LOD_B;
        hi = mLodMode == 2 ? CARPART_LOD_A : CARPART_LOD_B;
        break;
    // False means the slot has no range of its own; min and max are then left unwritten.
    default: return false;
    }
    if (min) *min = lo;
    if (max) *max = hi;
    return true;
}

int RideInfo::GetArtIndexForKit(KIT_TYPE kind, unsigned kitIndex) const {
    if (mType == 0 || int(kind) < 0 || int(kind) > KIT_TYPE_WIDEBODY) return -1;
    if (GetCarTypeName(mType) == nullptr) return 0;
    const Attrib::Collection* art =
        CarAttrib::ReferencedBy(CarAttrib::CarRecordOf(mType), CarAttrib::kCarArt, CarAttrib::kCarArtClass);
    if (art == nullptr) return -1;
    // Tested after the art record has been found, so a car without one gives -1 even for the base
    // and stock kits.
    if (kind == KIT_TYPE_BASE || kind == KIT_TYPE_STOCK) return 0;
    const Attrib::Instance in(art); // outlives the attribute, which refers to it
    const Attrib::Attribute a = in.Get(kArtToKit[kind - KIT_TYPE_AUTOSCULPT]);
    const auto* element = static_cast<const s8*>(a.GetElementPointer(kitIndex));
    // The element is read just when the index lies inside the list. The value is a signed byte, so
    // the list itself can hold negative indexes as well.
    return kitIndex < a.GetLength() && element ? *element : -1;
}

bool RideInfo::CreateRideForKit(KIT_TYPE kind, unsigned kitIndex, bool keepUniversal) {
    // The kind must be in range because it indexes kKitArrays further down.
    if (mType == 0 || GetCarTypeName(mType) == nullptr || int(kind) < 0 || int(kind) > KIT_TYPE_WIDEBODY) return false;
    const Attrib::Collection* kits =
        CarAttrib::ReferencedBy(CarAttrib::CarRecordOf(mType), CarAttrib::kCarKits, CarAttrib::kCarKitsClass);
    if (kits == nullptr) return false;
    // The base kit starts from an emptied car. This happens before the kit itself is looked up, so
    // a false return from here on can leave the ride stripped.
    if (kind == KIT_TYPE_BASE)
        for (int s = 0; s < CarInfo::kNumSlots; ++s) SetPart(s, nullptr, true);
    const Attrib::Instance kitsIn(kits);
    const Attrib::Attribute list = kitsIn.Get(CarAttrib::kKitArrays[kind]);
    const auto* ref = static_cast<const Attrib::RefSpec*>(list.GetElementPointer(kitIndex));
    if (ref == nullptr) return false;
    const Attrib::Collection* kit = Attrib::FindCollection(kRideCarKitClass, ref->GetCollectionKey());
    if (kit == nullptr) return false;
    const Attrib::Instance kitIn(kit);
    const Attrib::Attribute parts = kitIn.Get(kRideKitPart);
    const int art = GetArtIndexForKit(kind, kitIndex);
    for (unsigned i = 0; i < parts.GetLength(); ++i) {
        const auto* e = static_cast<const CCarKitSlotEntry*>(parts.GetElementPointer(i));
        if (e == nullptr || e->mSlotName.Get() == nullptr) continue;
        const int slot = GetCarSlotIDFromName(e->mSlotName.Get());
        DBCarPart handle;
        // An entry with an unknown slot name or a part that cannot be found is passed over, and
        // the slot keeps what it had.
        if (slot < 0 || !CarPartDB.GetCarPart(handle, "Kit Installed Part", mType, e->mPartKey, art, slot)) continue;
        // With keepUniversal, a universal part already on the car outranks the kit's part. The
        // exception is the exhaust of a stock kit, which is replaced all the same.
        if (keepUniversal && IsPartUniversal(GetPart(slot)) &&
            !(kind == KIT_TYPE_STOCK && slot == CARSLOTID_EXHAUST))
            continue;
        // Each part is installed with the slot rules, so a kit's body and bumpers bring their
        // zero-damage pieces with them.
        SetPart(slot, &handle, true);
    }
    // Recorded on success alone; after a failed call these still name the kit applied before.
    mLastKitType = kind;
    mLastKitIndex = kitIndex;
    return true;
}

void RideInfo::SetStockParts() {
    // The order matters: the base kit empties the car first, then the stock kit is laid over it.
    // With keepUniversal false, universal parts are replaced too.
    CreateRideForKit(KIT_TYPE_BASE, 0, false);
    CreateRideForKit(KIT_TYPE_STOCK, 0, false);
    const CarTypeInfo* info = GetCarTypeInfo(mType);
    if (info != nullptr)
        SetPart(CARSLOTID_BODY_PAINT,
                CarPartDB.GetFirstCarPart("stock paint", mType, CARSLOTID_BODY_PAINT, info->mDefaultBasePaint, -1),
                true);
    SetStockPaint();
    // The old layers go before the stock vinyl is inserted, which makes it the one vinyl layer, at
    // index 0. A type without a name, or without such a vinyl, ends with none.
    DeleteAllVinylLayers();
    DeleteAllDecalLayers();
    const char* name = GetCarTypeName(mType);
    if (name == nullptr) return;
    char text[64];
    bSNPrintf(text, int(sizeof text), "ST_%s", name);
    if (const DBCarPart* vinyl = CarPartDB.GetFirstCarPart("STOCK_VINYL", mType, CARSLOTID_VECTORVINYL, bStringHash(text), -1)) {
        // The layer has to exist before its part is set, since indexes outside the layer count are
        // ignored.
        InsertVinylLayer(0);
        SetVinylPart(0, vinyl);
    }
}

void RideInfo::SetCompositeSkinNameHash(u32 hash) {
    const CarTypeInfo* info = GetCarTypeInfo(mType);
    // A type that takes no composite skin stores 0 whatever was passed in, so GetSkinNameHash
    // cannot return a skin the car does not use.
    mCompositeSkinHash = info && info->TakesCompositeSkin() ? hash : 0;
}

// Index 0 is the front wheel and 1 the rear: n = 1 hashes DUMMY_WHEEL_FRONT1 and
// DUMMY_WHEEL_REAR1.
void RideInfo::SetCompositeNameHash(int n, bool) {
    char name[40];
    bSNPrintf(name, int(sizeof name), "DUMMY_WHEEL_FRONT%d", n);
    mCompositeWheelHash[0] = bStringHash(name);
    bSNPrintf(name, int(sizeof name), "DUMMY_WHEEL_REAR%d", n);
    mCompositeWheelHash[1] = bStringHash(name);
}

u32 RideInfo::GetPreRasterizedLiveryNameHash() const {
    const DBCarPart* livery = GetPart(CARSLOTID_LIVERY);
    const char* type = GetCarTypeName(mType);
    const char* name = livery ? livery->GetName() : nullptr;
    // 0 stands for no livery texture, whether the livery part, its name or the type name is
    // missing.
    if (name == nullptr || type == nullptr) return 0;
    char text[128];
    bSNPrintf(text, int(sizeof text), "%s_%s", type, name);
    return bStringHash(text);
}

u32 RideInfo::GetSkinNameHash() const {
    // An installed livery decides alone: if its hash comes out as 0 there is no falling back to
    // the composite skin.
    if (HasPreRasterizedLivery()) return GetPreRasterizedLiveryNameHash();
    return GetNumRasterizationLayers() == 0 ? 0 : mCompositeSkinHash;
}

void RideInfo::EmptyTuning() {
    for (Physics::Upgrades::Tuning& t : mTuning) t = {};
}

void RideInfo::SetTuning(int index, float value) {
    if (index >= 0 && index < kNumTuningSliders) mTuning[index].mValue = value;
}

void RideInfo::SetTuning(const Attrib::RefSpec& slider, float value) {
    // The value of this slider is derived in GetTuning, so setting it from outside has no effect.
    if (slider.GetCollectionKey() == kSculptSliderKey) return;
    // A slider the list does not hold is ignored (not written over slider 0).
    SetTuning(GetArrayIndexForSlider(slider), value);
}

Physics::Upgrades::Tuning RideInfo::GetTuning(const Attrib::RefSpec& slider) {
    const int index = GetArrayIndexForSlider(slider);
    if (slider.GetCollectionKey() == kSculptSliderKey) {
        // The sculpt-driven value sums each sculpted part's zone ranges; with
        // no body sculpt held by this ride no zone is active, so the sum is 0.
        Physics::Upgrades::Tuning t{};
        // Writes the derived value back into the ride as well, which is why this getter is not
        // const. The slot is skipped when the list does not hold the slider.
        if (index >= 0 && index < kNumTuningSliders) {
            mTuning[index].mValue = 0.0f;
            t = mTuning[index];
        }
        return t;
    }
    if (index < 0 || index >= kNumTuningSliders) return {};
    return mTuning[index];
}

void RideInfo::GetTuningSliders(Physics::Upgrades::TuningMap& out) {
    namespace Up = Refactor::Physics::Upgrades;
    // The map from the upgrade parts comes first; the loop then replaces the value of each listed
    // slider and leaves the rest of its entry as it was.
    out = Up::GetTuningMapFromUpgradeParts(Up::GetUpgradePartsFromRideInfo(*this));
    for (unsigned i = 0; i < unsigned(kNumTuningSliders); ++i) {
        const u32 key = SliderKeyAtImpl(i);
        // The first key of 0 ends the loop, so a null entry in the middle of the list also cuts
        // off the sliders after it.
        if (key == 0) break;
        out[key].mValue = GetTuning(Attrib::RefSpec(key)).mValue;
    }
}

namespace {
// Sets "vehicle" entry 0 of a private pvehicle copy.
void SetVehicleEntry(Attrib::Gen::pvehicle& vehicle, const Attrib::RefSpec& record) {
    Attrib::TAttrib<Attrib::RefSpec> entries = vehicle.GetOrClone<Attrib::RefSpec>(Attrib::Gen::PVehicleKeys::vehicle);
    entries.Set(0, record);
}
} // namespace

bool RideInfo::WriteTo(Attrib::Gen::pvehicle& vehicle, bool tune) {
    namespace Up = Refactor::Physics::Upgrades;
    // Never write into the vault's own record.
    if (!vehicle.IsDynamic() && !vehicle.Modify(vehicle.GenerateUniqueKey("PhysicsFromRideInfo"), 0)) return false;
    const Up::UpgradeParts parts = Up::GetUpgradePartsFromRideInfo(*this);
    // The extra bias applies to blueprint type 2; other types pass 0.
    const Up::UpgradeMap upgrades = Up::GetUpgradeMapFromUpgradeParts(parts, mBlueprintType == 2 ? Tweak_ExtraUpgradeBias : 0.0f);
    Physics::Upgrades::TuningMap tuning;
    GetTuningSliders(tuning);
    int low = 1, high = 2;
    Up::GetBlendingExtrema(mBlueprintType, low, high);
    const unsigned entries = vehicle.Num_vehicle();
    // Both indexes must name existing entries. With low 1 and high 2 a record of three entries
    // passes, while one of two returns true here with no vehicle entry written.
    if (high < 0 || unsigned(high) >= entries || low < 0 || unsigned(low) >= entries) return entries > 0;
    // Both ends are opened before entry 0 is overwritten below, which matters if one of them is
    // entry 0 itself.
    const Attrib::Gen::vehicle lowEnd(vehicle.vehicle(unsigned(low)), 0), highEnd(vehicle.vehicle(unsigned(high)), 0);
    const Attrib::RefSpec built = Up::Upgrade(lowEnd, highEnd, upgrades);
    SetVehicleEntry(vehicle, built);
    Attrib::Gen::vehicle result(built, 0);
    Up::UpdateReferences(result, *this);
    Up::ModifyValues(result, *this);
    if (tune) {
        // Tuning works on the result after its references and values have been adjusted, and the
        // tuned record then takes the place of the built one in entry 0.
        const Attrib::RefSpec tuned = Up::Tune(result, tuning);
        if (Tweak_PrintVehicleConstruction) Up::CompareWithHighEnd(Attrib::Gen::vehicle(tuned, 0), highEnd);
        SetVehicleEntry(vehicle, tuned);
    }
    // Left to the end, when entry 0 already refers to the final record.
    Attrib::Database::CollectGarbage();
    return true;
}
