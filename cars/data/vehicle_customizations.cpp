// Packing a car as built into its 1,920-byte customisation record and
// rebuilding it: stock parts and the applied kit first, then the stored
// overrides, paints, layers, sculpt, tuning and livery.
#include "cars/data/vehicle_customizations.h"

#include "cars/data/car_attrib_internal.h"
#include "cars/data/ride_info.h"
#include "cars/data/vinyl_index_bridge.h"
#include "foundation/base/bprintf.h"
#include "foundation/base/name_hash.h"
#include "save/customization_record.h"
#include "sim/attrib/attrib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// Converts between a RideInfo and a flat record of fixed size. Parts are held as 16-bit packed
// database indexes, vinyls and decals as name indexes, and sculpt amounts as whole percentages.
// ReadFrom stores just the parts that the base or applied kit does not supply; WriteTo rebuilds
// stock and kit first and lays the stored values over them, so its order matters. Saved bytes
// enter through FromSaved, which runs Check before anything reaches a ride. Packed indexes mean
// something only together with the car type they were made for.
bool FECarPartRecord::CompressIndexValues(u16& out, unsigned entry, unsigned part, unsigned kit) {
    if (entry > 255 || part > 15 || kit > 15) return false;
    // Entry takes the high byte, part and kit four bits each: entry 18, part 3, kit 2 gives
    // 0x1232. The range test above keeps one field from spilling into the next.
    out = u16((entry << 8) | (part << 4) | kit);
    return true;
}

// The exact reverse: 0x1232 gives 18, 3 and 2. Callers have to test for the "none" value first,
// since it would decode into ordinary-looking numbers.
void FECarPartRecord::DecompressIndexValues(u16 packed, unsigned& entry, unsigned& part, unsigned& kit) {
    entry = packed >> 8;
    part = (packed >> 4) & 0xF;
    kit = packed & 0xF;
}

namespace {

constexpr u16 kNoCustomization = FECarPartRecord::kNone;
constexpr u32 kCarKitClass = stringhash32("car_kit");
constexpr u32 kKitPart = stringhash32("part");
constexpr u32 kGenericLivery = stringhash32("generic_livery");

// Tests the array bound, not the number of layers in use, so the setters can also write to a layer
// beyond the current count.
bool ValidLayer(int i) { return i >= 0 && i < VehicleCustomizations::kMaxLayers; }

// The paint slot a part slot carries (its first pair), 13 for none.
unsigned PaintSlotOf(int slot) { return RideInfo::FindPaintSlotForPartSlot(slot, 0); }

// The car_kit record of the car's kit of that kind at that index; null when none.
const Attrib::Collection* KitRecord(int type, int kind, unsigned index) {
    // Also protects the index into kKitArrays below.
    if (kind < KIT_TYPE_BASE || kind > KIT_TYPE_WIDEBODY) return nullptr;
    const Attrib::Collection* kits =
        CarAttrib::ReferencedBy(CarAttrib::CarRecordOf(type), CarAttrib::kCarKits, CarAttrib::kCarKitsClass);
    if (kits == nullptr) return nullptr;
    const Attrib::Instance in(kits);
    const Attrib::Attribute list = in.Get(CarAttrib::kKitArrays[kind]);
    const auto* ref = static_cast<const Attrib::RefSpec*>(list.GetElementPointer(index));
    return ref ? Attrib::FindCollection(kCarKitClass, ref->GetCollectionKey()) : nullptr;
}

// Matches the part key alone. The kit number of the part is for the caller to compare.
bool KitLists(const Attrib::Collection* kit, u32 partKey) {
    if (kit == nullptr) return false;
    const Attrib::Instance in(kit);
    const Attrib::Attribute parts = in.Get(kKitPart);
    for (unsigned i = 0; i < parts.GetLength(); ++i) {
        const auto* e = static_cast<const CCarKitSlotEntry*>(parts.GetElementPointer(i));
        if (e && e->mPartKey == partKey) return true;
    }
    return false;
}

// Packed index of a ride's part, kNoCustomization when it cannot be located or packed.
u16 PackPart(int type, const DBCarPart* part) {
    unsigned entry = 0, index = 0, kit = 0;
    u16 packed = kNoCustomization;
    if (part == nullptr || !CarPartDB.FindPartIndex(*part, type, entry, index, kit) ||
        !FECarPartRecord::CompressIndexValues(packed, entry, index, kit))
        return kNoCustomization;
    return packed;
}

// Vinyls and decals are stored by the vinyl manager's index of their name.
s16 VinylIndexOf(const DBCarPart* part) {
    return part ? VinylIndex::FromNameHash(part->GetPartNameHash()) : s16(-1);
}

bool VinylFromIndex(int type, s16 index, DBCarPart& out) {
    // Reset first, so a failed lookup cannot leave the caller's previous part in place.
    out = DBCarPart();
    // A negative index means no vinyl and is turned into hash 0, which is refused without asking
    // the database.
    const u32 hash = index < 0 ? 0u : VinylIndex::NameHashOf(index);
    if (hash == 0) return false;
    const DBCarPart* p = CarPartDB.GetFirstCarPart("VehicleCustomizations", type, CARSLOTID_VECTORVINYL, hash, -1);
    if (p == nullptr) return false;
    out = *p;
    out.mKit = 0;
    return out.IsValid();
}

bool HueFromIndex(int type, u16 packed, DBCarPart& out) {
    out = DBCarPart();
    if (packed == kNoCustomization) return false;
    unsigned entry, part, kit;
    FECarPartRecord::DecompressIndexValues(packed, entry, part, kit);
    return CarPartDB.GetPartByIndex(out, type, entry, part, kit, CARSLOTID_BODY_PAINT_SWATCH);
}

// Opens a zeroed layer at i and moves the layers from i upwards by one, together with their mirror
// bits. An index past the end appends. With 3 layers, i = 1 and mirror bits 011, layers 1 and 2
// move to 2 and 3 and the bits become 101. A full list or a negative index changes nothing.
template <class Layer>
bool InsertCustomLayer(Layer* layers, u32& count, u32& mirror, int i) {
    if (count >= u32(VehicleCustomizations::kMaxLayers) || i < 0) return false;
    i = std::min<int>(i, int(count));
    // Runs from the top down; going upwards would overwrite each layer before it had been copied.
    for (int j = int(count); j > i; --j) {
        layers[j] = layers[j - 1];
        const u32 below = (mirror >> (j - 1)) & 1u;
        mirror = (mirror & ~(1u << j)) | (below << j);
    }
    std::memset(static_cast<void*>(&layers[i]), 0, sizeof(Layer));
    mirror &= ~(1u << i);
    ++count;
    return true;
}

// Closes the gap at i by moving the higher layers and their mirror bits down. With 3 layers and
// mirror bits 101, deleting layer 0 gives 010. The layer after the new end keeps its old bytes;
// just its mirror bit is cleared.
template <class Layer>
bool DeleteCustomLayer(Layer* layers, u32& count, u32& mirror, int i) {
    // Brings an oversized count back to the array size before it is used as a loop limit.
    if (count > u32(VehicleCustomizations::kMaxLayers)) count = VehicleCustomizations::kMaxLayers;
    if (i < 0 || u32(i) >= count) return false;
    for (int j = i; u32(j + 1) < count; ++j) {
        layers[j] = layers[j + 1];
        const u32 above = (mirror >> (j + 1)) & 1u;
        mirror = (mirror & ~(1u << j)) | (above << j);
    }
    mirror &= ~(1u << (count - 1));
    --count;
    return true;
}

// Swaps a layer with its neighbour, where down means the next higher index. The mirror bits swap
// too: bits 01 with layer 0 moved down become 10. At either end of the list there is no neighbour
// and the result is false.
template <class Layer>
bool MoveCustomLayer(Layer* layers, u32 count, u32& mirror, bool down, int i) {
    const int j = down ? i + 1 : i - 1;
    const int n = int(std::min<u32>(count, VehicleCustomizations::kMaxLayers));
    if (i < 0 || i >= n || j < 0 || j >= n) return false;
    std::swap(layers[i], layers[j]);
    const u32 bi = (mirror >> i) & 1u, bj = (mirror >> j) & 1u;
    mirror = (mirror & ~((1u << i) | (1u << j))) | (bi << j) | (bj << i);
    return true;
}

// A saved record is checked whole before any of it reaches the ride.
bool WriteSavedRecordIntoRide(const u8* bytes, size_t size, u16 fastVinyl, RideInfo* ride) {
    VehicleCustomizations record;
    if (!VehicleCustomizations::FromSaved(bytes, size, record)) return false;
    // Changing the car has to come before WriteTo, which resolves the packed indexes against the
    // ride's own type. A record with type 0 is applied to whatever car the ride already is.
    if (record.GetCarType() != 0 && record.GetCarType() != ride->Type())
        ride->Init(record.GetCarType(), ride->GetUsage(), 0, 0, ride->GetSkinClass(), nullptr);
    record.WriteTo(ride);
    ride->SetFastVinyl(fastVinyl);
    return true;
}

// The constructor of the static object below puts the function into the save side's call table
// during static initialisation, so save code can reach it without including this code.
struct InstallRecordCalls {
    InstallRecordCalls() { SaveCalls::gRecordCalls.mWriteRecordIntoRide = &WriteSavedRecordIntoRide; }
} sInstallRecordCalls;

// Does nothing without a buffer, so the checks can report faults whether or not the caller wants
// the text.
void Fault(char* fault, int size, const char* text, int offset) {
    if (fault && size > 0) bSNPrintf(fault, size, "customisation record @0x%X: %s", unsigned(offset), text);
}

} // namespace

void VehicleCustomizations::Default() {
    // Has to come first, because the fills and assignments below replace part of the zeroed
    // record.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    std::memset(mParts, 0xFF, sizeof mParts);
    // Bytes of 0xFF make the signed vinyl index -1, which VinylFromIndex treats as no vinyl.
    std::memset(static_cast<void*>(mVinyls), 0xFF, sizeof mVinyls);
    std::memset(static_cast<void*>(mDecals), 0xFF, sizeof mDecals);
    mRideHeight = 0.5f;
    mKitKind = KIT_TYPE_STOCK;
    mKitIndex = 0;
    // None is -1 here, so it has to be set explicitly after the zero fill.
    mLivery = -1;
}

// Stops at the first fault and reports its byte offset. Packed part indexes are not tested here;
// GetInstalledPart resolves them one by one and skips those the database does not know.
bool VehicleCustomizations::Check(char* fault, int faultSize) const {
    if (fault && faultSize > 0) fault[0] = 0;
    if (mNumVinyls > u32(kMaxLayers))
        return Fault(fault, faultSize, "vinyl layer count above 20", offsetof(VehicleCustomizations, mNumVinyls)), false;
    if (mNumDecals > u32(kMaxLayers))
        return Fault(fault, faultSize, "decal layer count above 20", offsetof(VehicleCustomizations, mNumDecals)), false;
    if (mKitKind < KIT_TYPE_BASE || mKitKind > KIT_TYPE_WIDEBODY)
        return Fault(fault, faultSize, "kit kind not 0 to 3", offsetof(VehicleCustomizations, mKitKind)), false;
    if (mKitIndex > 255)
        return Fault(fault, faultSize, "kit index above 255", offsetof(VehicleCustomizations, mKitIndex)), false;
    // Type 0 passes as "no car set"; other values have to be a known type.
    if (mCarType < 0 || (mCarType != 0 && !ValidCarType(mCarType)))
        return Fault(fault, faultSize, "car type id unknown", offsetof(VehicleCustomizations, mCarType)), false;
    if (mLivery != -1 && VinylIndex::LiveryNameHash(mLivery) == 0)
        return Fault(fault, faultSize, "livery id unknown", offsetof(VehicleCustomizations, mLivery)), false;
    for (int r = 0; r < kNumSculptRegions; ++r)
        for (int z = 0; z < kNumSculptZones; ++z)
            if (mSculpt[r][z] > 100)
                return Fault(fault, faultSize, "sculpt amount above 100",
                             int(offsetof(VehicleCustomizations, mSculpt)) + r * kNumSculptZones + z),
                       false;
    // The finite test comes first so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!std::isfinite(mRideHeight) || mRideHeight < 0.0f || mRideHeight > 1.0f)
        return Fault(fault, faultSize, "ride height not 0 to 1", offsetof(VehicleCustomizations, mRideHeight)), false;
    for (int i = 0; i < kNumTuning; ++i)
        if (!std::isfinite(mTuning[i]))
            return Fault(fault, faultSize, "tuning value not finite",
                         int(offsetof(VehicleCustomizations, mTuning)) + 4 * i),
                   false;
    // The offset names the paint's byte 4 for either number: for paint 2 it is 28 bytes into
    // mPaints.
    for (int e = 0; e < kNumPaintSlots; ++e)
        if (!std::isfinite(mPaints[e].mSaturation) || !std::isfinite(mPaints[e].mValue))
            return Fault(fault, faultSize, "paint value not finite",
                         int(offsetof(VehicleCustomizations, mPaints)) + 12 * e + 4),
                   false;
    return true;
}

bool VehicleCustomizations::FromSaved(const void* bytes, size_t size, VehicleCustomizations& out, char* fault,
                                      int faultSize) {
    // The output is valid defaults on every failure path, since the saved data reaches it only
    // after Check has passed.
    out.Default();
    if (bytes == nullptr || size != sizeof(VehicleCustomizations)) {
        // For a wrong size the reported offset is the size received: 1900 bytes shows as 0x76C.
        Fault(fault, faultSize, "record is not 1920 bytes", int(size));
        return false;
    }
    VehicleCustomizations read;
    // Copied to a local record first, so the source may have any alignment and is not read again
    // after the check.
    std::memcpy(static_cast<void*>(&read), bytes, sizeof read);
    if (!read.Check(fault, faultSize)) return false;
    out = read;
    return true;
}

// ---- parts ----

bool VehicleCustomizations::SetInstalledPart(int type, int slot, const DBCarPart* part) {
    // A null part is refused and leaves the stored override alone. A part the database cannot
    // locate instead stores "none".
    if (part == nullptr || slot < 0 || slot >= kNumSlots) return false;
    unsigned entry = 0, index = 0, kit = 0;
    if (!CarPartDB.FindPartIndex(*part, type, entry, index, kit)) {
        mParts[slot] = kNoCustomization;
        return false;
    }
    // Keeps the mode of the part's first paint entry. Part slots that share a paint slot share
    // this value, so the last part set decides it.
    if (const unsigned e = PaintSlotOf(slot); e < unsigned(kNumPaintSlots)) mPaintModes[e] = u8(part->mPaintBits & 7u);
    return SetInstalledPart(type, entry, index, kit, slot);
}

// The index is looked up for this type and slot before it is stored, so a successful call means
// the part could be resolved at that time.
bool VehicleCustomizations::SetInstalledPart(int type, unsigned entry, unsigned part, unsigned kit, int slot) {
    if (slot < 0 || slot >= kNumSlots) return false;
    u16 packed = kNoCustomization;
    DBCarPart check;
    // A refused value stores "none": an older override in the slot must not come back.
    if (!FECarPartRecord::CompressIndexValues(packed, entry, part, kit) ||
        !CarPartDB.GetPartByIndex(check, type, entry, part, kit, slot)) {
        mParts[slot] = kNoCustomization;
        return false;
    }
    mParts[slot] = packed;
    return true;
}

// Stores the value as given, without a lookup. A bad one shows up later, when GetInstalledPart
// fails to resolve it.
bool VehicleCustomizations::SetInstalledPart(int slot, u16 packed) {
    if (slot < 0 || slot >= kNumSlots) return false;
    mParts[slot] = packed;
    return true;
}

bool VehicleCustomizations::GetInstalledPart(int slot, int type, DBCarPart& out) const {
    out.mValid = 0;
    if (slot < 0 || slot >= kNumSlots || mParts[slot] == kNoCustomization) return false;
    unsigned entry, part, kit;
    FECarPartRecord::DecompressIndexValues(mParts[slot], entry, part, kit);
    if (!CarPartDB.GetPartByIndex(out, type, entry, part, kit, slot)) {
        // Cleared again because the failed lookup was given the same object to fill.
        out.mValid = 0;
        return false;
    }
    // The database part does not carry the player's paint mode, so the low three bits are replaced
    // and the rest kept: bits 0x1005 with stored mode 2 become 0x1002.
    if (const unsigned e = PaintSlotOf(slot); e < unsigned(kNumPaintSlots))
        out.mPaintBits = u16((out.mPaintBits & ~7u) | (mPaintModes[e] & 7u));
    return true;
}

bool VehicleCustomizations::SetPaintSV(int paintSlot, float saturation, float value) {
    if (paintSlot < 0 || paintSlot >= kNumPaintSlots) return false;
    mPaints[paintSlot].mSaturation = saturation;
    mPaints[paintSlot].mValue = value;
    return true;
}

// ---- layers ----

bool VehicleCustomizations::InsertVinylLayer(int i, const DBCarPart* part) {
    if (!InsertCustomLayer(mVinyls, mNumVinyls, mVinylMirror, i)) return false;
    // Repeats the clamp of InsertCustomLayer with the count already raised: inserting at 9 into 3
    // layers lands at 3, and min(9, 4 - 1) finds it again.
    if (part) SetVinylPart(std::min<int>(i, int(mNumVinyls) - 1), part);
    return true;
}
bool VehicleCustomizations::DeleteVinylLayer(int i) { return DeleteCustomLayer(mVinyls, mNumVinyls, mVinylMirror, i); }
bool VehicleCustomizations::MoveVinylLayer(bool down, int i) { return MoveCustomLayer(mVinyls, mNumVinyls, mVinylMirror, down, i); }

bool VehicleCustomizations::SetVinylPart(int i, const DBCarPart* part) {
    if (!ValidLayer(i)) return false;
    // An unknown or null part is still written, as -1, so a false return means the layer has lost
    // its earlier vinyl.
    mVinyls[i].mVinyl = VinylIndexOf(part);
    return mVinyls[i].mVinyl >= 0;
}
bool VehicleCustomizations::GetVinylPart(int type, int i, DBCarPart& out) const {
    if (!ValidLayer(i)) return out.mValid = 0, false;
    return VinylFromIndex(type, mVinyls[i].mVinyl, out);
}
bool VehicleCustomizations::SetVinylTransform(int i, const VinylSystem::VinylTransformPacked* t) {
    if (!ValidLayer(i) || t == nullptr) return false;
    mVinyls[i].mTransform = *t;
    return true;
}
bool VehicleCustomizations::GetVinylTransform(int i, VinylSystem::VinylTransformPacked& out) const {
    if (!ValidLayer(i)) return false;
    out = mVinyls[i].mTransform;
    return true;
}
// A hue that is null or cannot be packed stores "none" with zero saturation and brightness, and
// returns false. The earlier colour is not kept.
bool VehicleCustomizations::SetVinylColor(int type, int i, int colour, const DBCarPart* hue, u8 saturation, u8 brightness) {
    if (!ValidLayer(i) || colour < 0 || colour > 3) return false;
    PackedVinylColor& c = mVinyls[i].mColours[colour];
    const u16 packed = hue ? PackPart(type, hue) : kNoCustomization;
    if (packed == kNoCustomization) {
        c = {kNoCustomization, 0, 0};
        return false;
    }
    c = {packed, saturation, brightness};
    return true;
}
bool VehicleCustomizations::GetVinylColor(int type, int i, int colour, DBCarPart& hue, u8& saturation,
                                          u8& brightness) const {
    if (!ValidLayer(i) || colour < 0 || colour > 3) return hue.mValid = 0, false;
    const PackedVinylColor& c = mVinyls[i].mColours[colour];
    // Both numbers are handed out before the hue is resolved, so they are set even when the
    // function returns false for a missing hue. WriteTo relies on this.
    saturation = c.mSaturation, brightness = c.mBrightness;
    return HueFromIndex(type, c.mHue, hue);
}
// One bit per layer, kept outside the layer array; this is why the insert, delete and move helpers
// have to shift it as well.
bool VehicleCustomizations::SetVinylMirror(int i, bool on) {
    if (!ValidLayer(i)) return false;
    mVinylMirror = on ? (mVinylMirror | (1u << i)) : (mVinylMirror & ~(1u << i));
    return true;
}
bool VehicleCustomizations::GetVinylMirror(int i) const { return ValidLayer(i) && ((mVinylMirror >> i) & 1u); }

bool VehicleCustomizations::InsertDecalLayer(int i, const DBCarPart* part) {
    if (!InsertCustomLayer(mDecals, mNumDecals, mDecalMirror, i)) return false;
    // The index is clamped the same way as for vinyls, so the part goes to the layer that was
    // really opened.
    if (part) SetDecalPart(std::min<int>(i, int(mNumDecals) - 1), part);
    return true;
}
bool VehicleCustomizations::DeleteDecalLayer(int i) { return DeleteCustomLayer(mDecals, mNumDecals, mDecalMirror, i); }
bool VehicleCustomizations::MoveDecalLayer(bool down, int i) { return MoveCustomLayer(mDecals, mNumDecals, mDecalMirror, down, i); }

bool VehicleCustomizations::SetDecalPart(int i, const DBCarPart* part) {
    if (!ValidLayer(i)) return false;
    mDecals[i].mDecal = VinylIndexOf(part);
    return mDecals[i].mDecal >= 0;
}
bool VehicleCustomizations::GetDecalPart(int type, int i, DBCarPart& out) const {
    if (!ValidLayer(i)) return out.mValid = 0, false;
    return VinylFromIndex(type, mDecals[i].mDecal, out);
}
bool VehicleCustomizations::SetDecalTransform(int i, const VinylSystem::VinylTransformPacked* t) {
    if (!ValidLayer(i) || t == nullptr) return false;
    mDecals[i].mTransform = *t;
    return true;
}
bool VehicleCustomizations::GetDecalTransform(int i, VinylSystem::VinylTransformPacked& out) const {
    if (!ValidLayer(i)) return false;
    out = mDecals[i].mTransform;
    return true;
}
bool VehicleCustomizations::SetDecalColor(int type, int i, int colour, const DBCarPart* hue, u8 saturation, u8 brightness) {
    // A decal layer has a single colour, so any colour index other than 0 is refused, where vinyls
    // take 0 to 3.
    if (!ValidLayer(i) || colour != 0) return false;
    PackedVinylColor& c = mDecals[i].mColour;
    const u16 packed = hue ? PackPart(type, hue) : kNoCustomization;
    if (packed == kNoCustomization) {
        c = {kNoCustomization, 0, 0};
        return false;
    }
    c = {packed, saturation, brightness};
    return true;
}
bool VehicleCustomizations::GetDecalColor(int type, int i, int colour, DBCarPart& hue, u8& saturation,
                                          u8& brightness) const {
    if (!ValidLayer(i) || colour != 0) return hue.mValid = 0, false;
    const PackedVinylColor& c = mDecals[i].mColour;
    saturation = c.mSaturation, brightness = c.mBrightness;
    return HueFromIndex(type, c.mHue, hue);
}
bool VehicleCustomizations::SetDecalMirror(int i, bool on) {
    if (!ValidLayer(i)) return false;
    mDecalMirror = on ? (mDecalMirror | (1u << i)) : (mDecalMirror & ~(1u << i));
    return true;
}
bool VehicleCustomizations::GetDecalMirror(int i) const { return ValidLayer(i) && ((mDecalMirror >> i) & 1u); }

// ---- sculpt and tuning ----

bool VehicleCustomizations::SetSculptZoneAmount(int region, int zone, float amount) {
    if (region < 0 || region >= kNumSculptRegions || zone < 0 || zone >= kNumSculptZones) return false;
    // Written as a negated range test so that NaN fails too.
    if (!(amount >= 0.0f && amount <= 1.0f)) return false;
    // Stored as a whole percentage, cut rather than rounded: 0.755 becomes 75 and reads back as
    // 0.75.
    mSculpt[region][zone] = u8(amount * 100.0f);
    return true;
}

float VehicleCustomizations::GetSculptZoneAmount(int region, int zone) const {
    // The value -1 lies outside the 0 to 1 range, so a bad zone can be told from an unsculpted
    // one.
    if (region < 0 || region >= kNumSculptRegions || zone < 0 || zone >= kNumSculptZones) return -1.0f;
    return float(mSculpt[region][zone]) / 100.0f;
}

bool VehicleCustomizations::SetTuningValue(unsigned index, float value) {
    if (index >= unsigned(kNumTuning)) return false;
    mTuning[index] = value;
    return true;
}

bool VehicleCustomizations::SetTuningValue(const Attrib::RefSpec& slider, float value) {
    const int i = GetArrayIndexForSlider(slider);
    return i >= 0 && SetTuningValue(unsigned(i), value);
}

// An unknown slider gives 0, the same as a slider stored at 0; a caller that needs to tell them
// apart has to ask for the index.
float VehicleCustomizations::GetTuningValue(const Attrib::RefSpec& slider) const {
    const int i = GetArrayIndexForSlider(slider);
    return i < 0 ? 0.0f : GetTuningValue(unsigned(i));
}

// ---- packing a ride ----

void VehicleCustomizations::ReadFrom(const RideInfo* ride) {
    if (ride == nullptr) return;
    const int type = ride->Type();
    mCarType = type;
    mBlueprintType = ride->GetBlueprintType();
    mKitKind = ride->LastKitType();
    mKitIndex = ride->LastKitIndex();
    // Also keeps a kit kind outside the known range from reaching KitRecord. On this return the
    // car, blueprint and kit fields have been written and the rest of the record keeps its earlier
    // content.
    if (GetCarTypeName(type) == nullptr || CarAttrib::CarRecordOf(type) == nullptr || mKitKind < KIT_TYPE_BASE ||
        mKitKind > KIT_TYPE_WIDEBODY)
        return;
    const Attrib::Collection* base = KitRecord(type, KIT_TYPE_BASE, 0);
    const Attrib::Collection* applied = KitRecord(type, mKitKind, mKitIndex);
    // A part counts as supplied by a kit only if both its key and its kit number match. With kit
    // index 2 applied, a listed part at kit 2 is left out, while the same part at kit 1 is stored
    // as an override.
    for (int s = 0; s < kNumSlots; ++s) {
        const DBCarPart* part = ride->GetPart(s);
        // Kit-served slots also store "none", so a rebuild takes them from the
        // kit rather than from an override an older record held.
        if (part == nullptr || (part->mKit == 0 && KitLists(base, part->mCollection)) ||
            (part->mKit == mKitIndex && KitLists(applied, part->mCollection))) {
            mParts[s] = kNoCustomization;
            continue;
        }
        unsigned entry = 0, index = 0, kit = 0;
        if (!CarPartDB.FindPartIndex(*part, type, entry, index, kit)) mParts[s] = kNoCustomization;
        else SetInstalledPart(type, entry, index, kit, s);
    }
    mRideHeight = ride->RideHeight();
    for (int e = 0; e < kNumPaintSlots; ++e) {
        PackedPaint& p = mPaints[e];
        if (!ride->IsCustomPaintValid(u8(e))) {
            mCustomPaint[e] = 0;
            continue;
        }
        // The pointer cannot be null here, because IsCustomPaintValid has already required the
        // flag that GetCustomPaintInfo tests.
        const CarPaintPartRecord record = ride->GetCustomPaintInfo(u8(e))->GetRecord();
        p.mSaturation = record.mSaturation;
        p.mValue = record.mValue;
        const u16 group = PackPart(type, ride->GetPart(RideInfo::CarPaintGroupSlotFromPaintSlot(unsigned(e))));
        const u16 swatch = PackPart(type, ride->GetPart(RideInfo::CarPaintSwatchSlotFromPaintSlot(unsigned(e))));
        // In the paint entries a part that could not be packed is written as 0, not as the "none"
        // value used for mParts.
        p.mGroup = group == kNoCustomization ? 0 : group;
        p.mSwatch = swatch == kNoCustomization ? 0 : swatch;
        mCustomPaint[e] = 1;
    }
    // A separate pass over all slots, because the first loop skips parts supplied by a kit and
    // those have paint modes too. Where slots share a paint, the highest slot number decides.
    std::memset(mPaintModes, 0, sizeof mPaintModes);
    for (int s = 0; s < kNumSlots; ++s)
        if (const DBCarPart* part = ride->GetPart(s); part && PaintSlotOf(s) < unsigned(kNumPaintSlots))
            mPaintModes[PaintSlotOf(s)] = u8(part->mPaintBits & 7u);

    // Starting from an empty list makes every insert below an append at i. The insert has to
    // precede the setters, since it zeroes the layer and clears its mirror bit.
    mNumVinyls = 0;
    mVinylMirror = 0;
    for (int i = 0; i < ride->GetNumVinylLayers() && i < kMaxLayers; ++i) {
        InsertVinylLayer(i, ride->GetVinylPart(i));
        SetVinylTransform(i, &ride->GetVinylTransform(i));
        for (int c = 0; c < 4; ++c)
            SetVinylColor(type, i, c, ride->GetVinylColorHuePart(i, c), ride->GetVinylColorSaturation(i, c),
                          ride->GetVinylColorBrightness(i, c));
        SetVinylMirror(i, ride->GetVinylMirror(i));
    }
    // Decals are refilled in the same way, with one colour each.
    mNumDecals = 0;
    mDecalMirror = 0;
    for (int i = 0; i < ride->GetNumDecalLayers() && i < kMaxLayers; ++i) {
        InsertDecalLayer(i, ride->GetDecalPart(i));
        SetDecalTransform(i, &ride->GetDecalTransform(i));
        SetDecalColor(type, i, 0, ride->GetDecalColorHuePart(i), ride->GetDecalColorSaturation(i),
                      ride->GetDecalColorBrightness(i));
        SetDecalMirror(i, ride->GetDecalMirror(i));
    }
    const AutoSculpt& sculpt = ride->GetAutoSculpt();
    for (int r = 0; r < kNumSculptRegions; ++r)
        for (int z = 0; z < kNumSculptZones; ++z) {
            // Clamped before the conversion, since a float outside the range of u8 has no defined
            // result when cast.
            const float a = std::clamp(sculpt.GetSculptZoneAmount(r, z), 0.0f, 1.0f);
            mSculpt[r][z] = u8(a * 100.0f);
        }
    RideInfo& mutableRide = const_cast<RideInfo&>(*ride); // GetTuning refreshes the sculpt slider only
    // The loop below ends at the first zero slider key, so clearing first keeps old values from
    // staying in the remaining entries.
    for (int i = 0; i < kNumTuning; ++i) mTuning[i] = 0.0f;
    for (int i = 0; i < kNumTuning; ++i) {
        const u32 key = CarAttrib::SliderKeyAt(unsigned(i));
        if (key == 0) break;
        mTuning[i] = mutableRide.GetTuning(Attrib::RefSpec(key)).mValue;
    }
    const DBCarPart* livery = ride->GetPart(CARSLOTID_LIVERY);
    mLivery = livery ? VinylIndex::LiveryFromNameHash(livery->GetPartNameHash()) : -1;
}

// Rebuilds in layers, each relying on the one before: stock parts, the kit, stored overrides,
// paints, then paint modes. The ride's own type is used for the lookups, so it has to match the
// record's car beforehand.
void VehicleCustomizations::WriteTo(RideInfo* ride) const {
    if (ride == nullptr) return;
    const int type = ride->Type();
    ride->SetBlueprintType(mBlueprintType);
    ride->SetStockParts();
    // A kit outside the car's lists leaves the stock car.
    if (mKitKind >= KIT_TYPE_BASE && mKitKind <= KIT_TYPE_WIDEBODY)
        ride->CreateRideForKit(KIT_TYPE(mKitKind), mKitIndex, false);
    // Slots without a stored part, or with one that no longer resolves, keep what stock or the kit
    // put there.
    for (int s = 0; s < kNumSlots; ++s) {
        DBCarPart part;
        if (GetInstalledPart(s, type, part)) ride->SetPart(s, &part, true);
    }
    // SetUpCustomPaint reads the group and swatch parts from the ride, so the overrides above have
    // to be installed first. Where either part is absent, it clears the custom flag on the parts
    // of that paint slot.
    for (int e = 0; e < kNumPaintSlots; ++e) {
        const float sat = mPaints[e].mSaturation, val = mPaints[e].mValue;
        if (std::isfinite(sat) && std::isfinite(val)) ride->SetUpCustomPaint(u8(e), sat, val);
    }
    // Covers parts supplied by a kit, which GetInstalledPart never saw. Only the low three bits
    // change, so the custom flag just set at bit 12 survives.
    for (int s = 0; s < kNumSlots; ++s)
        if (DBCarPart* part = ride->GetPart(s); part && PaintSlotOf(s) < unsigned(kNumPaintSlots))
            part->mPaintBits = u16((part->mPaintBits & ~7u) | (mPaintModes[PaintSlotOf(s)] & 7u));
    // A setting from a save that is not a number keeps the ride's own.
    if (std::isfinite(mRideHeight)) ride->SetRideHeight(std::clamp(mRideHeight, 0.0f, 1.0f));

    // The ride may still hold layers, and the inserts below count from 0.
    ride->DeleteAllVinylLayers();
    for (int i = 0; i < GetNumVinyls(); ++i) {
        ride->InsertVinylLayer(i);
        DBCarPart part;
        GetVinylPart(type, i, part);
        // A vinyl that cannot be resolved leaves an empty layer instead of being dropped, so later
        // layers keep their index and mirror bit.
        ride->SetVinylPart(i, part.IsValid() ? &part : nullptr);
        ride->SetVinylTransform(i, mVinyls[i].mTransform);
        for (int c = 0; c < 4; ++c) {
            DBCarPart hue;
            u8 sat = 0, bright = 0;
            const bool found = GetVinylColor(type, i, c, hue, sat, bright);
            ride->SetVinylColorHuePart(i, c, found ? &hue : nullptr);
            ride->SetVinylColorSaturation(i, c, sat);
            ride->SetVinylColorBrightness(i, c, bright);
        }
        ride->SetVinylMirror(i, GetVinylMirror(i));
    }
    // Decals follow the same steps, and an unresolved one likewise keeps its place in the order.
    ride->DeleteAllDecalLayers();
    for (int i = 0; i < GetNumDecals(); ++i) {
        ride->InsertDecalLayer(i);
        DBCarPart part;
        GetDecalPart(type, i, part);
        ride->SetDecalPart(i, part.IsValid() ? &part : nullptr);
        ride->SetDecalTransform(i, mDecals[i].mTransform);
        DBCarPart hue;
        u8 sat = 0, bright = 0;
        const bool found = GetDecalColor(type, i, 0, hue, sat, bright);
        ride->SetDecalColorHuePart(i, found ? &hue : nullptr);
        ride->SetDecalColorSaturation(i, sat);
        ride->SetDecalColorBrightness(i, bright);
        ride->SetDecalMirror(i, GetDecalMirror(i));
    }
    AutoSculpt& sculpt = ride->GetAutoSculpt();
    for (int r = 0; r < kNumSculptRegions; ++r)
        for (int z = 0; z < kNumSculptZones; ++z)
            sculpt.SetSculptZoneAmount(r, z, float(std::min<u8>(mSculpt[r][z], 100)) / 100.0f);
    // Emptied first, so a stored value that is not finite leaves its slider without the previous
    // car's setting.
    ride->EmptyTuning();
    for (int i = 0; i < kNumTuning; ++i)
        if (std::isfinite(mTuning[i])) ride->SetTuning(i, mTuning[i]);

    // The slot is cleared explicitly, because the steps above may already have put a part there;
    // the record's livery field has the last word.
    if (mLivery == -1 || VinylIndex::LiveryNameHash(mLivery) == 0) {
        ride->SetPart(CARSLOTID_LIVERY, nullptr, true);
        return;
    }
    DBCarPart livery;
    // The livery is found through one shared part key, with the name hash choosing which livery it
    // shows. If that fails, the slot is emptied.
    if (CarPartDB.GetCarPartByNameHash(livery, "VehicleCustomizations", type, kGenericLivery, CARSLOTID_LIVERY, 0,
                                       VinylIndex::LiveryNameHash(mLivery)) &&
        livery.IsValid())
        ride->SetPart(CARSLOTID_LIVERY, &livery, true);
    else
        ride->SetPart(CARSLOTID_LIVERY, nullptr, true);
}
