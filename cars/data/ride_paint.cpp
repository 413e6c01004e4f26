// The paint side of RideInfo: which paint slot paints which part, custom
// paints, and the light material each painted part is drawn with.
#include "cars/data/ride_info.h"

#include "cars/data/car_attrib_internal.h"
#include "foundation/base/name_hash.h"
#include "render/shading/light_material.h"
#include "sim/attrib/attrib.h"

#include <cctype>

namespace {

// Maps car part slots to paint slots through two fixed tables, and picks the light material for
// each paint slot. A custom paint lives in three places that have to agree: the group and swatch
// parts installed in the ride, the built paint in mPaints with its mCustomPaint flag, and the bits
// in mPaintBits of the parts it covers. SetStockPaint and SetUpCustomPaint write these.
// ProcessLightMaterialForSlot then turns them into an entry of mPaintMaterials, and
// FindCustomLightMatAndStringHashForPartSlot reads that entry back with the material names it
// replaces, so the processing has to come first.
constexpr u32 kCarSkin = bStringHash("CARSKIN"); // the car's own paint material in its models

// One paint slot: the two car slots that hold its group and swatch parts, and the model material
// names its paint replaces. With no names it replaces the car skin material.
struct PaintSlotRow {
    int mGroup;
    int mSwatch;
    const char* mReplace[3];
};

// The row number is the paint slot number used by kPairs, mPaints and mPaintMaterials, so rows
// cannot be reordered on their own. Row 10 has to stay the window tint because kWindowTint names
// it by number.
const PaintSlotRow kPaintSlots[RideInfo::kNumPaintSlots] = {
    {CARSLOTID_BODY_PAINT_GROUP, CARSLOTID_BODY_PAINT_SWATCH, {}},
    {CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_GROUP, CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH, {"MAGSILVER", "MAGCHROME", "MAGGUNMETAL"}},
    {CARSLOTID_WHEEL_SPOKE_REAR_PAINT_GROUP, CARSLOTID_WHEEL_SPOKE_REAR_PAINT_SWATCH, {"MAGSILVER"}},
    {CARSLOTID_ROLLCAGE_PAINT_GROUP, CARSLOTID_ROLLCAGE_PAINT_SWATCH, {}},
    {CARSLOTID_BUMPER_FRONT_PAINT_GROUP, CARSLOTID_BUMPER_FRONT_PAINT_SWATCH, {}},
    {CARSLOTID_BUMPER_REAR_PAINT_GROUP, CARSLOTID_BUMPER_REAR_PAINT_SWATCH, {}},
    {CARSLOTID_SKIRT_PAINT_GROUP, CARSLOTID_SKIRT_PAINT_SWATCH, {}},
    {CARSLOTID_HOOD_PAINT_GROUP, CARSLOTID_HOOD_PAINT_SWATCH, {}},
    {CARSLOTID_SIDE_MIRROR_PAINT_GROUP, CARSLOTID_SIDE_MIRROR_PAINT_SWATCH, {}},
    {CARSLOTID_SPOILER_PAINT_GROUP, CARSLOTID_SPOILER_PAINT_SWATCH, {}},
    {CARSLOTID_WINDOW_TINT_GROUP, CARSLOTID_WINDOW_TINT_SWATCH, {"WINDSHIELD"}},
    {CARSLOTID_ROOF_SCOOP_PAINT_GROUP, CARSLOTID_ROOF_SCOOP_PAINT_SWATCH, {}},
};

struct PartPaintPair {
    int mSlot;
    unsigned mPaint;
};

// Several part slots may share a paint slot: both skirts use 6, both mirrors 8 and the six windows
// 10. The order of the pairs matters, since GetPaintableSlotID exposes it and the k-th match for a
// part slot is counted from the top.
const PartPaintPair kPairs[] = {
    {CARSLOTID_BODY, 0},          {CARSLOTID_WHEEL_FRONT, 1},        {CARSLOTID_WHEEL_REAR, 2},
    {CARSLOTID_ROLL_CAGE, 3},     {CARSLOTID_BUMPER_FRONT, 4},       {CARSLOTID_BUMPER_REAR, 5},
    {CARSLOTID_SKIRT_LEFT, 6},    {CARSLOTID_SKIRT_RIGHT, 6},        {CARSLOTID_HOOD, 7},
    {CARSLOTID_SPOILER, 9},       {CARSLOTID_SIDE_MIRROR_LEFT, 8},   {CARSLOTID_SIDE_MIRROR_RIGHT, 8},
    {CARSLOTID_WINDOW_FRONT, 10}, {CARSLOTID_WINDOW_FRONT_LEFT, 10}, {CARSLOTID_WINDOW_FRONT_RIGHT, 10},
    {CARSLOTID_WINDOW_REAR, 10},  {CARSLOTID_WINDOW_REAR_LEFT, 10},  {CARSLOTID_WINDOW_REAR_RIGHT, 10},
    {CARSLOTID_ROOFSCOOP, 11},
};
constexpr unsigned kNumPairs = sizeof kPairs / sizeof kPairs[0];
static_assert(kNumPairs == 19);

constexpr unsigned kWindowTint = 10;

const eLightMaterialRecord* Named(const char* name) { return elGetLightMaterial(bStringHash(name), 0); }

// The light material the car record's defaultPaint text names, upper-cased;
// null without a record, a text or a material of that name.
const eLightMaterialRecord* DefaultPaintOf(int type) {
    const Attrib::Collection* car = CarAttrib::CarRecordOf(type);
    if (car == nullptr) return nullptr;
    const Attrib::Instance in(car);
    const auto* text = static_cast<const Ptr32<const char>*>(in.GetAttributePointer(CarAttrib::kDefaultPaint, 0));
    const char* name = text ? text->Get() : nullptr;
    if (name == nullptr || name[0] == '\0') return nullptr;
    // Keeps at most 63 characters plus the terminator; the hash of a longer name is taken over the
    // cut text.
    char upper[64];
    unsigned n = 0;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char above 127 can become.
    for (; name[n] != '\0' && n + 1 < sizeof upper; ++n) upper[n] = char(std::toupper(static_cast<unsigned char>(name[n])));
    upper[n] = '\0';
    return elGetLightMaterial(bStringHash(upper), 0);
}

// mPaintBits holds a three-bit mode per paint entry k from bit 0 up, and a custom flag per entry
// from bit 12 up. For example 0x1002 means mode 2 with the custom flag set for entry 0. Four
// entries fill the 16 bits.
unsigned PaintMode(const DBCarPart* part, unsigned k) { return (part->mPaintBits >> (3 * k)) & 7u; }
bool CustomBit(const DBCarPart* part, unsigned k) { return (part->mPaintBits >> (12 + k)) & 1u; }

} // namespace

int RideInfo::GetPaintableSlotID(unsigned i) { return i < kNumPairs ? kPairs[i].mSlot : -1; }

int RideInfo::GetNumPaintEntriesForPartSlot(int slot) {
    // A slot without a pair still reports one entry, so a caller looping over entries runs once
    // and has to expect kNoPaintSlot from FindPaintSlotForPartSlot.
    int n = 0;
    for (const PartPaintPair& p : kPairs) n += p.mSlot == slot;
    return n == 0 ? 1 : n;
}

unsigned RideInfo::FindPaintSlotForPartSlot(int slot, unsigned k) {
    // The && lets k drop only on pairs of this slot, so k = 0 gives the first match and k = 1 the
    // second.
    for (const PartPaintPair& p : kPairs)
        if (p.mSlot == slot && k-- == 0) return p.mPaint;
    return kNoPaintSlot;
}

// Counts the earlier pairs with the same part slot, which gives the k of this pair, the reverse of
// FindPaintSlotForPartSlot. Both skirt pairs give 0, because they are different part slots even
// though they share a paint.
unsigned RideInfo::FindSubPartEntryPaintSlot(unsigned pair) {
    if (pair >= kNumPairs) return 0;
    unsigned n = 0;
    for (unsigned i = 0; i < pair; ++i) n += kPairs[i].mSlot == kPairs[pair].mSlot;
    return n;
}

// An unknown paint slot falls back to the body's slot here and in the swatch version below, so
// callers that must refuse it have to test the number themselves.
int RideInfo::CarPaintGroupSlotFromPaintSlot(unsigned e) {
    return e < unsigned(kNumPaintSlots) ? kPaintSlots[e].mGroup : CARSLOTID_BODY_PAINT_GROUP;
}

int RideInfo::CarPaintSwatchSlotFromPaintSlot(unsigned e) {
    return e < unsigned(kNumPaintSlots) ? kPaintSlots[e].mSwatch : CARSLOTID_BODY_PAINT_SWATCH;
}

void RideInfo::SetCustomPaintInfo(unsigned char e, const CarPaintPart* paint) {
    if (e >= kNumPaintSlots) return;
    const int group = kPaintSlots[e].mGroup, swatch = kPaintSlots[e].mSwatch;
    // A null or invalid paint means removal: the flag and both installed parts go together.
    if (paint == nullptr || !paint->IsValid()) {
        mCustomPaint[e] = 0;
        SetPart(group, nullptr, false);
        SetPart(swatch, nullptr, false);
        return;
    }
    const CarPaintPartRecord record = paint->GetRecord();
    mCustomPaint[e] = 1;
    SetPart(swatch, record.mSwatch, false);
    SetPart(group, record.mGroup, false);
    // Built from the parts now installed in the ride, not from the record's pointers, which may
    // refer to the caller's locals. That is why both SetPart calls come first.
    mPaints[e].SetUpCarPartColor(GetPart(group), GetPart(swatch), record.mSaturation, record.mValue);
}

CarPaintPart* RideInfo::GetCustomPaintInfo(unsigned char e) {
    return e < kNumPaintSlots && mCustomPaint[e] ? &mPaints[e] : nullptr;
}

const CarPaintPart* RideInfo::GetCustomPaintInfo(unsigned char e) const {
    return e < kNumPaintSlots && mCustomPaint[e] ? &mPaints[e] : nullptr;
}

bool RideInfo::IsCustomPaintValid(unsigned char e) const {
    return e < kNumPaintSlots && mCustomPaint[e] && mPaints[e].IsValid();
}

const eLightMaterialRecord* RideInfo::GetCustomPaintLightMat(unsigned char e) const {
    if (e >= kNumPaintSlots) return nullptr;
    if (mPaints[e].IsValid() && mPaints[e].GetLightMaterial()) return mPaints[e].GetLightMaterial();
    return e == kWindowTint ? Named("WINDSHIELD") : nullptr;
}

bool RideInfo::GetCustomPaint(unsigned char e, float& saturation, float& value) const {
    if (e >= kNumPaintSlots) return false;
    for (const PartPaintPair& p : kPairs) {
        // The first pair of this paint slot decides. For the skirts that is the left one, so a
        // missing left skirt gives false even with the right one fitted.
        if (p.mPaint != e) continue;
        if (GetPart(p.mSlot) == nullptr || GetCustomPaintInfo(e) == nullptr) return false;
        // The null arguments skip the group and swatch; just the two numbers are wanted. On a
        // false return neither output is written.
        mPaints[e].GetCarPartColor(static_cast<const DBCarPart**>(nullptr), nullptr, &saturation, &value);
        return true;
    }
    return false;
}

void RideInfo::SetUpCustomPaint(unsigned char e, float saturation, float value) {
    if (e >= kNumPaintSlots) return;
    DBCarPart* group = GetPart(kPaintSlots[e].mGroup);
    DBCarPart* swatch = GetPart(kPaintSlots[e].mSwatch);
    // Both parts are needed for a paint. With either one absent the custom flag is cleared on the
    // covered parts instead of set.
    const bool filled = group && swatch;
    if (filled) {
        CarPaintPart paint;
        // A colour that cannot be built leaves before the stored paint or any part's bits change.
        if (!paint.SetUpCarPartColor(group, swatch, saturation, value)) return;
        SetCustomPaintInfo(e, &paint);
    }
    // The parts this paint slot paints follow it.
    for (unsigned i = 0; i < kNumPairs; ++i) {
        if (kPairs[i].mPaint != e) continue;
        DBCarPart* part = GetPart(kPairs[i].mSlot);
        if (part == nullptr) continue;
        // For paint slot 6 both skirts give entry 0, so bit 12 is set or cleared on each; the mode
        // bits below stay as they are.
        const u16 bit = u16(1u << (12 + FindSubPartEntryPaintSlot(i)));
        part->mPaintBits = filled ? u16(part->mPaintBits | bit) : u16(part->mPaintBits & ~bit);
    }
}

void RideInfo::SetStockPaint() {
    const Attrib::Collection* car = CarAttrib::CarRecordOf(mType);
    if (car == nullptr) return;
    const Attrib::Instance in(car); // outlives the attribute, which refers to it
    const Attrib::Attribute paints = in.Get(CarAttrib::kStockPaint);
    // Stops at the first entry that is null or cannot be resolved; paints applied by earlier
    // entries stay on the ride.
    for (unsigned i = 0; i < paints.GetLength(); ++i) {
        const auto* e = static_cast<const CarStockPaint*>(paints.GetElementPointer(i));
        if (e == nullptr) return;
        const int groupSlot = CarPaintGroupSlotFromPaintSlot(e->mPaintSlot);
        const int swatchSlot = CarPaintSwatchSlotFromPaintSlot(e->mPaintSlot);
        DBCarPart group, swatch;
        if (!CarPartDB.GetCarPart(group, "CustomPaint - group", mType, e->mGroupKey, 0, groupSlot) || !group.IsValid())
            return;
        if (!CarPartDB.GetCarPart(swatch, "CustomPaint - swatch", mType, e->mSwatchKey, int(e->mSwatchKit), swatchSlot) ||
            !swatch.IsValid())
            return;
        CarPaintPart paint;
        if (!paint.SetUpCarPartColor(&group, &swatch, e->mSaturation, e->mValue)) return;
        // A slot number past the table must not wrap onto a real one.
        const u8 slot = e->mPaintSlot < unsigned(kNumPaintSlots) ? u8(e->mPaintSlot) : u8(kNumPaintSlots);
        // The record points at these local handles only until the ride installs copies of them.
        SetCustomPaintInfo(slot, &paint);
        // Has to follow the install, because it reads the group and swatch back from the ride. It
        // is also the step that sets the custom flag on the covered parts.
        SetUpCustomPaint(slot, e->mSaturation, e->mValue);
    }
}

const eLightMaterialRecord* RideInfo::GetMaterialForCustomPaintSlot(unsigned e) const {
    return e < unsigned(kNumPaintSlots) ? mPaintMaterials[e] : nullptr;
}

// The caller's array needs room for three hashes: the front wheel spokes return three, the other
// slots one. Count is set to 0 first, so a bad slot or a null array gives an empty list.
void RideInfo::GetMaterialReplaceStringHashForCustomPaintSlot(unsigned e, unsigned* hashes, unsigned& count) const {
    count = 0;
    if (e >= unsigned(kNumPaintSlots) || hashes == nullptr) return;
    const PaintSlotRow& row = kPaintSlots[e];
    if (row.mReplace[0] == nullptr) {
        hashes[count++] = kCarSkin;
        return;
    }
    for (const char* name : row.mReplace)
        if (name) hashes[count++] = bStringHash(name);
}

// Chooses in order: the slot's own custom paint, the body's paint for mode 1, a fixed material for
// modes 2, 3 and 5, then the defaults. With bits 0x1002 the custom paint wins over MAGCHROME, but
// with 0x1001 mode 1 wins and the body's paint is used.
bool RideInfo::ProcessLightMaterialForSlot(int slot, unsigned k) {
    const DBCarPart* part = GetPart(slot);
    const unsigned e = FindPaintSlotForPartSlot(slot, k);
    if (part == nullptr || e == kNoPaintSlot) return false;
    const unsigned mode = PaintMode(part, k);
    const eLightMaterialRecord* m = nullptr;
    if (CustomBit(part, k) && mode != 1) {
        m = IsCustomPaintValid(u8(e)) ? mPaints[e].GetLightMaterial() : nullptr;
    } else if (mode == 1) {
        m = GetCustomPaintLightMat(0);
    } else if (mode == 2) {
        m = Named("MAGCHROME");
    } else if (mode == 3) {
        m = Named("MAGSILVER");
    } else if (mode == 5) {
        m = Named("MAGGUNMETAL");
    } else {
        // Remaining modes try the body's custom paint, then the car's default paint, then
        // METPAINTSILVER. Window tint skips these and takes WINDSHIELD, so glass never gets body
        // colour here.
        if (e != kWindowTint) m = GetCustomPaintLightMat(0);
        if (m == nullptr && e != kWindowTint) m = DefaultPaintOf(mType);
        if (e == kWindowTint) m = Named("WINDSHIELD");
        else if (m == nullptr) m = Named("METPAINTSILVER");
    }
    // Stored even when null, which drops a material left from an earlier pass. Parts that share a
    // paint slot write the same entry, so the last one processed decides.
    mPaintMaterials[e] = m;
    return m != nullptr;
}

bool RideInfo::FindCustomLightMatAndStringHashForPartSlot(int slot, const eLightMaterialRecord** material,
                                                          unsigned* hashes, unsigned& count, unsigned& flags,
                                                          unsigned k) const {
    const DBCarPart* part = GetPart(slot);
    if (part == nullptr) return false;
    unsigned e = 0;
    const unsigned paired = FindPaintSlotForPartSlot(slot, k);
    // A part with no paint bits is drawn as body, slot 0, even if it has a paint slot of its own.
    if (part->mPaintBits != 0 && paired != kNoPaintSlot) e = paired;
    if (material) *material = mPaintMaterials[e];
    GetMaterialReplaceStringHashForCustomPaintSlot(e, hashes, count);
    // True only for mode 1 on entry 0 with every other bit clear; a set custom flag makes the
    // value 0x1001 and the test fails. Flags are added to, so the caller has to initialise them.
    if (part->mPaintBits == 1) flags |= 0x4000000u;
    return true;
}
