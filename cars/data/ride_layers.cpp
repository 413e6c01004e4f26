// The layer side of RideInfo: layer editing, the rasterization layer list
// skin composition walks, and the checksums composed skins are cached under.
#include "cars/data/ride_info.h"

#include "foundation/base/name_hash.h"
#include "foundation/base/bprintf.h"
#include "foundation/math/bmath.h"
#include "render/shading/light_material.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kLightMaterialName = 0x6BA02C05u; // LIGHT_MATERIAL_NAME
constexpr u32 kMirror = bStringHash("MIRROR");
constexpr u32 kRed = bStringHash("RED");
constexpr u32 kGreen = bStringHash("GREEN");
constexpr u32 kBlue = bStringHash("BLUE");
// Colour c of a layer is matched to the key at index c here, so the order must follow the layer's
// colour order.
constexpr u32 kColourIds[4] = {bStringHash("COLOR0ID"), bStringHash("COLOR1ID"), bStringHash("COLOR2ID"),
                               bStringHash("COLOR3ID")};

// Returned by reference from the transform getters when the layer number is out of range, so it
// has to outlive the call; a local could not serve.
const VinylSystem::VinylTransformPacked kZeroTransform = [] {
    VinylSystem::VinylTransformPacked t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    return t;
}();

// Clears the record byte by byte, padding included. That suits the checksums below, which read
// layer records as raw bytes.
template <typename T> void Zero(T& record) { std::memset(static_cast<void*>(&record), 0, sizeof record); }

// A part copied into a layer: a valid one whole, else the layer's part is emptied.
void Install(DBCarPart& slot, const DBCarPart* part) {
    if (part == nullptr) return;
    if (part->IsValid()) {
        slot = *part;
        slot.mValid = 1;
    } else {
        slot.mValid = 0;
    }
}

// Gives null for an emptied part. Otherwise the pointer leads into the layer array itself, so
// inserting, deleting or moving layers changes what it points at.
const DBCarPart* Held(const DBCarPart& p) { return p.IsValid() ? &p : nullptr; }

bool InRange(int i, int count) { return i >= 0 && i < count; }

// Layer arrays and their mirror bits move together.
template <typename Layer, typename Bits>
void InsertLayer(Layer* layers, u16& count, Bits& mirror, int i) {
    // A full list ignores the insert without telling the caller. A position past the last layer is
    // accepted and pulled back to count, so the new layer is appended and no gap arises.
    if (i < 0 || i >= RideLayerState::kMaxLayers || count >= RideLayerState::kMaxLayers) return;
    i = std::min<int>(i, count);
    // Runs from the top down so that no layer is overwritten before it has been moved. With three
    // layers and mirror bits 101, an insert at 1 gives 1001: old layer 2 is now layer 3 and takes
    // its bit along.
    for (int j = count; j > i; --j) {
        layers[j] = layers[j - 1];
        const Bits below = (mirror >> (j - 1)) & 1;
        mirror = (mirror & ~(Bits(1) << j)) | (below << j);
    }
    // After the shift this slot still holds the old layer, so both the record and its mirror bit
    // are cleared.
    Zero(layers[i]);
    mirror &= ~(Bits(1) << i);
    ++count;
}

template <typename Layer, typename Bits>
void DeleteLayer(Layer* layers, u16& count, Bits& mirror, int i) {
    if (i < 0 || i >= count) return;
    // Closes the gap from the bottom up. With four layers and mirror bits 1001, deleting layer 1
    // leaves 101 once the top bit has been cleared.
    for (int j = i; j + 1 < count; ++j) {
        layers[j] = layers[j + 1];
        const Bits above = (mirror >> (j + 1)) & 1;
        mirror = (mirror & ~(Bits(1) << j)) | (above << j);
    }
    // Clears the bit of the vacated last place before count drops, so a layer appended there later
    // does not inherit a mirror.
    mirror &= ~(Bits(1) << (count - 1));
    --count;
}

// Swaps a layer with its neighbour, where down means towards the higher index. At either end of
// the list nothing changes and the result is false. The two mirror bits swap as well: bits 01
// become 10 when layer 0 moves down.
template <typename Layer, typename Bits>
bool MoveLayer(Layer* layers, u16 count, Bits& mirror, bool down, int i) {
    const int j = down ? i + 1 : i - 1;
    if (i < 0 || i >= count || j < 0 || j >= count) return false;
    std::swap(layers[i], layers[j]);
    const Bits bi = (mirror >> i) & 1, bj = (mirror >> j) & 1;
    mirror = (mirror & ~((Bits(1) << i) | (Bits(1) << j))) | (bi << j) | (bj << i);
    return true;
}

// An absent attribute reads as 0 and only the low byte of a value is used. The part must not be
// null.
u32 AttributeByte(const DBCarPart* part, u32 key) {
    const CarPartAttribute* a = part->GetAttribute(key);
    return a ? (a->mValue & 0xFF) : 0u;
}

// Clamps first and then cuts off the fraction, so 0.5 gives 127 and 1.2 gives 255.
u32 ToByte(float f) {
    const float v = std::clamp(f * 255.0f, 0.0f, 255.0f);
    return u32(v);
}

// Maps (x, y) to (1 - x, y): a decal's mirror copy on the other side.
const VinylSystem::VinylTransform kMirrorX({-1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f});

} // namespace

namespace VinylSystem {

// Swaps the lowest and third bytes and keeps the other two: 0x11223344 becomes 0x11443322.
// Applying it twice gives the input back.
ColorPlat GetColorFromID(int id) {
    const u32 v = u32(id);
    return (v & 0xFF000000u) | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

} // namespace VinylSystem

// Zeroes the whole state, so the layer counts, mirror bits, open flags and serial are reset along
// with the layers.
void RideLayerState::Clear() { Zero(*this); }

// Takes only the hue from the part; its own saturation and value are computed and then replaced by
// the two sliders. A green hue with saturation 0 and brightness 255 therefore gives white,
// 0xFFFFFFFF, and brightness 0 gives black.
VinylSystem::ColorPlat BuildColor(const DBCarPart* hue, unsigned char saturation, unsigned char brightness) {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    if (hue) {
        r = float(AttributeByte(hue, kRed)) / 255.0f;
        g = float(AttributeByte(hue, kGreen)) / 255.0f;
        b = float(AttributeByte(hue, kBlue)) / 255.0f;
    }
    float h, s, v;
    RGB2HSV(r, g, b, h, s, v);
    HSV2RGB(h, float(saturation) / 255.0f, float(brightness) / 255.0f, r, g, b);
    // A hue part without colour has no hue: black whatever the sliders say.
    if (hue == nullptr || (hue->GetAttribute(kRed) == nullptr && hue->GetAttribute(kGreen) == nullptr &&
                           hue->GetAttribute(kBlue) == nullptr))
        r = g = b = 0.0f;
    return 0xFF000000u | (u32(r * 255.0f) << 16) | (u32(g * 255.0f) << 8) | u32(b * 255.0f);
}

u32 GetOppositeColor(VinylSystem::ColorPlat c) {
    float h, s, v, r, g, b;
    RGB2HSV(VinylSystem::ColorR(c) / 255.0f, VinylSystem::ColorG(c) / 255.0f, VinylSystem::ColorB(c) / 255.0f, h, s, v);
    // Moves a component half way round the 0 to 1 range, so 0.25 becomes 0.75 and 1.0 becomes 0.5.
    // It is applied to saturation and value too, not just to hue, so a value of 0.5 turns to 0.
    auto turn = [](float x) { return x + 0.5f >= 1.0f ? x + 0.5f - 1.0f : x + 0.5f; };
    HSV2RGB(turn(h), turn(s), turn(v), r, g, b);
    return (c & 0xFF000000u) | (u32(255.0f * r) << 16) | (u32(255.0f * g) << 8) | u32(255.0f * b);
}

// ---- editing ----

void RideInfo::InsertVinylLayer(int i) { InsertLayer(mLayers.mVinyls, mLayers.mNumVinyls, mLayers.mVinylMirror, i); }
void RideInfo::DeleteVinylLayer(int i) { DeleteLayer(mLayers.mVinyls, mLayers.mNumVinyls, mLayers.mVinylMirror, i); }
bool RideInfo::MoveVinylLayer(bool down, int i) {
    return MoveLayer(mLayers.mVinyls, mLayers.mNumVinyls, mLayers.mVinylMirror, down, i);
}
void RideInfo::InsertDecalLayer(int i) { InsertLayer(mLayers.mDecals, mLayers.mNumDecals, mLayers.mDecalMirror, i); }
void RideInfo::DeleteDecalLayer(int i) { DeleteLayer(mLayers.mDecals, mLayers.mNumDecals, mLayers.mDecalMirror, i); }
bool RideInfo::MoveDecalLayer(bool down, int i) {
    return MoveLayer(mLayers.mDecals, mLayers.mNumDecals, mLayers.mDecalMirror, down, i);
}


// A valid part also sets the layer's mirror bit from its own MIRROR attribute. A caller that wants
// another mirror state has to call SetVinylMirror after this, not before.
void RideInfo::SetVinylPart(int i, const DBCarPart* part) {
    if (!InRange(i, mLayers.mNumVinyls)) return;
    if (part == nullptr) return;
    Install(mLayers.mVinyls[i].mPart, part);
    if (part->IsValid()) SetVinylMirror(i, part->GetAppliedAttributeIParam(kMirror, 0) == 1);
}
const DBCarPart* RideInfo::GetVinylPart(int i) const {
    if (!InRange(i, mLayers.mNumVinyls)) return nullptr;
    return Held(mLayers.mVinyls[i].mPart);
}
// Both the layer and the colour index are checked. A null hue changes nothing, and an invalid one
// empties the colour.
void RideInfo::SetVinylColorHuePart(int i, int c, const DBCarPart* hue) {
    if (!InRange(i, mLayers.mNumVinyls)) return;
    if (!InRange(c, RideLayerState::kMaxColours)) return;
    Install(mLayers.mVinyls[i].mColours[c].mHue, hue);
}
const DBCarPart* RideInfo::GetVinylColorHuePart(int i, int c) const {
    if (!InRange(i, mLayers.mNumVinyls)) return nullptr;
    if (!InRange(c, RideLayerState::kMaxColours)) return nullptr;
    return Held(mLayers.mVinyls[i].mColours[c].mHue);
}
void RideInfo::SetVinylColorSaturation(int i, int c, unsigned char v) {
    if (!InRange(i, mLayers.mNumVinyls)) return;
    if (!InRange(c, RideLayerState::kMaxColours)) return;
    mLayers.mVinyls[i].mColours[c].mSaturation = v;
}
// Out of range reads as 0, which cannot be told apart from a stored 0.
unsigned char RideInfo::GetVinylColorSaturation(int i, int c) const {
    if (!InRange(i, mLayers.mNumVinyls)) return 0;
    if (!InRange(c, RideLayerState::kMaxColours)) return 0;
    return mLayers.mVinyls[i].mColours[c].mSaturation;
}
void RideInfo::SetVinylColorBrightness(int i, int c, unsigned char v) {
    if (!InRange(i, mLayers.mNumVinyls)) return;
    if (!InRange(c, RideLayerState::kMaxColours)) return;
    mLayers.mVinyls[i].mColours[c].mBrightness = v;
}
unsigned char RideInfo::GetVinylColorBrightness(int i, int c) const {
    if (!InRange(i, mLayers.mNumVinyls)) return 0;
    if (!InRange(c, RideLayerState::kMaxColours)) return 0;
    return mLayers.mVinyls[i].mColours[c].mBrightness;
}
void RideInfo::SetVinylTransform(int i, const VinylSystem::VinylTransformPacked& t) {
    if (!InRange(i, mLayers.mNumVinyls)) return;
    mLayers.mVinyls[i].mTransform = t;
}
// The reference leads into the layer array, or to the shared zero transform for a layer that does
// not exist.
const VinylSystem::VinylTransformPacked& RideInfo::GetVinylTransform(int i) const {
    if (!InRange(i, mLayers.mNumVinyls)) return kZeroTransform;
    return mLayers.mVinyls[i].mTransform;
}
void RideInfo::SetVinylMirror(int i, bool on) {
    if (!InRange(i, mLayers.mNumVinyls)) return;
    // The range check above also keeps the shift count valid.
    mLayers.mVinylMirror = on ? (mLayers.mVinylMirror | (1u << i)) : (mLayers.mVinylMirror & ~(1u << i));
}
bool RideInfo::GetVinylMirror(int i) const {
    if (!InRange(i, mLayers.mNumVinyls)) return false;
    return (mLayers.mVinylMirror >> i) & 1;
}

// Unlike SetVinylPart this leaves the mirror bit alone, so a decal's mirror changes only through
// SetDecalMirror or when layers are inserted, deleted or moved.
void RideInfo::SetDecalPart(int i, const DBCarPart* part) {
    if (!InRange(i, mLayers.mNumDecals)) return;
    Install(mLayers.mDecals[i].mPart, part);
}
const DBCarPart* RideInfo::GetDecalPart(int i) const {
    if (!InRange(i, mLayers.mNumDecals)) return nullptr;
    return Held(mLayers.mDecals[i].mPart);
}
void RideInfo::SetDecalColorHuePart(int i, const DBCarPart* hue) {
    if (!InRange(i, mLayers.mNumDecals)) return;
    // An invalid hue is copied too, where the vinyl setter would only mark its slot empty. The
    // getter hides it behind null either way.
    if (hue) mLayers.mDecals[i].mColour.mHue = *hue; // copied as given
}
const DBCarPart* RideInfo::GetDecalColorHuePart(int i) const {
    if (!InRange(i, mLayers.mNumDecals)) return nullptr;
    return Held(mLayers.mDecals[i].mColour.mHue);
}
void RideInfo::SetDecalColorSaturation(int i, unsigned char v) {
    if (!InRange(i, mLayers.mNumDecals)) return;
    mLayers.mDecals[i].mColour.mSaturation = v;
}
unsigned char RideInfo::GetDecalColorSaturation(int i) const {
    if (!InRange(i, mLayers.mNumDecals)) return 0;
    return mLayers.mDecals[i].mColour.mSaturation;
}
void RideInfo::SetDecalColorBrightness(int i, unsigned char v) {
    if (!InRange(i, mLayers.mNumDecals)) return;
    mLayers.mDecals[i].mColour.mBrightness = v;
}
unsigned char RideInfo::GetDecalColorBrightness(int i) const {
    if (!InRange(i, mLayers.mNumDecals)) return 0;
    return mLayers.mDecals[i].mColour.mBrightness;
}
void RideInfo::SetDecalTransform(int i, const VinylSystem::VinylTransformPacked& t) {
    if (!InRange(i, mLayers.mNumDecals)) return;
    mLayers.mDecals[i].mTransform = t;
}
const VinylSystem::VinylTransformPacked& RideInfo::GetDecalTransform(int i) const {
    if (!InRange(i, mLayers.mNumDecals)) return kZeroTransform;
    return mLayers.mDecals[i].mTransform;
}
void RideInfo::SetDecalMirror(int i, bool on) {
    if (!InRange(i, mLayers.mNumDecals)) return;
    // The decal mask is 64 bits wide, so the one is widened before the shift.
    const u64 bit = u64(1) << i;
    mLayers.mDecalMirror = on ? (mLayers.mDecalMirror | bit) : (mLayers.mDecalMirror & ~bit);
}
bool RideInfo::GetDecalMirror(int i) const {
    if (!InRange(i, mLayers.mNumDecals)) return false;
    return (mLayers.mDecalMirror >> i) & 1;
}

// Vinyls and decals are not open together: the request is ignored while a decal is open. Opening
// another vinyl simply moves the index.
void RideInfo::OpenVinylLayer(int i) {
    if (mLayers.mDecalOpen) return;
    if (!InRange(i, mLayers.mNumVinyls)) return;
    mLayers.mVinylOpen = 1;
    mLayers.mOpenVinyl = u16(i);
}
void RideInfo::OpenDecalLayer(int i) {
    if (mLayers.mVinylOpen) return;
    if (!InRange(i, mLayers.mNumDecals)) return;
    mLayers.mDecalOpen = 1;
    mLayers.mOpenDecal = u16(i);
}


// ---- rasterization ----

bool RideInfo::HasVinyls() const {
    return GetPart(CARSLOTID_LIVERY) || GetPart(CARSLOTID_VECTORVINYL) || mLayers.mNumVinyls > 0 ||
           mLayers.mNumDecals > 0;
}

int RideInfo::GetNumRasterizationVinyls() const {
    if (HasPreRasterizedLivery()) return 0;
    if (GetPart(CARSLOTID_VECTORVINYL)) return 1;
    // While a vinyl is open, the list ends with it. With layer 2 of 5 open the count is 3, and the
    // layers above are left out.
    if (mLayers.mVinylOpen) return mLayers.mOpenVinyl + 1;
    return mLayers.mNumVinyls;
}

// One mask serves the whole list, and a ride with decals but no vinyls needs it too.
int RideInfo::GetNumRasterizationWindowMasks() const {
    if (HasPreRasterizedLivery() || GetPart(CARSLOTID_VECTORVINYL)) return 0;
    return mLayers.mNumVinyls > 0 || mLayers.mNumDecals > 0 ? 1 : 0;
}

int RideInfo::GetNumRasterizationDecals(bool countMirrorCopies) const {
    if (HasPreRasterizedLivery() || GetPart(CARSLOTID_VECTORVINYL)) return 0;
    int n;
    if (mLayers.mDecalOpen) n = mLayers.mOpenDecal + 1 + int((mLayers.mDecalMirror >> mLayers.mOpenDecal) & 1);
    else if (mLayers.mVinylOpen) n = 0;
    else n = mLayers.mNumDecals;
    n = std::min(n, RideLayerState::kMaxLayers);
    if (!countMirrorCopies) return n;
    int total = n;
    // Each mirrored decal is drawn twice. With no layer open, three decals and mirror bits 101
    // give 3 + 2 = 5 layers.
    for (int j = 0; j < n; ++j) total += int((mLayers.mDecalMirror >> j) & 1);
    return total;
}

int RideInfo::GetNumRasterizationLayers() const {
    return GetNumRasterizationVinyls() + GetNumRasterizationDecals(true) + GetNumRasterizationWindowMasks();
}

// The count goes with GetVectorArtPart. Mirror copies are left out of the decal count because a
// copy draws the same part again.
int RideInfo::GetNumVectorArtParts() const {
    return GetNumRasterizationVinyls() + GetNumRasterizationDecals(false) + GetNumRasterizationWindowMasks();
}

// Turns a place among the drawn decals into a layer index. A mirrored decal takes two places,
// itself and then its copy. With two decals and only the first mirrored, places 0, 1 and 2 give
// decal 0, the copy of decal 0 and decal 1; a place past the end or a negative one gives -1.
int RideInfo::GetDecalLayerFromDecalRasterizationLayer(int r, bool& mirrorCopy) const {
    mirrorCopy = false;
    int position = 0;
    for (int j = 0; j < mLayers.mNumDecals && r >= 0; ++j) {
        if (position == r) return j;
        ++position;
        if ((mLayers.mDecalMirror >> j) & 1) {
            if (position == r) {
                mirrorCopy = true;
                return j;
            }
            ++position;
        }
    }
    return -1;
}

// The mask is found by name, the car type followed by _WINDOW, among the car's vector vinyl parts.
// For a car type called SAMPLE that is SAMPLE_WINDOW. The search is repeated on each call.
const DBCarPart* RideInfo::GetWindowMaskPart() const {
    const char* type = GetCarTypeName(mType);
    if (type == nullptr) return nullptr;
    char name[64];
    bSNPrintf(name, int(sizeof name), "%s_WINDOW", type);
    return CarPartDB.GetFirstCarPart("RideInfo::GetVinylPart", mType, CARSLOTID_VECTORVINYL, bStringHash(name), -1);
}

// Parts are numbered vinyls first, then the window mask, then decals. With two vinyls, index 2 is
// the mask and index 3 is decal 0. A full vector vinyl replaces all of that and answers only to
// index 0.
const DBCarPart* RideInfo::GetVectorArtPart(int i) const {
    if (HasPreRasterizedLivery() || i < 0) return nullptr;
    if (const DBCarPart* full = GetPart(CARSLOTID_VECTORVINYL)) return i == 0 ? full : nullptr;
    const int nV = GetNumRasterizationVinyls(), nW = GetNumRasterizationWindowMasks();
    if (i < nV) return GetVinylPart(i);
    if (i < nV + nW) return GetWindowMaskPart();
    if (i < nV + nW + GetNumRasterizationDecals(false)) return GetDecalPart(i - nV - nW);
    return nullptr;
}

VinylSystem::ColorPlat RideInfo::GetRasterizationBasePaint() const {
    // The diffuse low colour is a paint material's own colour.
    auto colourOf = [](const eLightMaterialRecord* m) {
        return 0xFF000000u | (ToByte(m->P(0x68)) << 16) | (ToByte(m->P(0x6C)) << 8) | ToByte(m->P(0x70));
    };
    // A body painted from a group and a swatch has no BODY_PAINT part: its
    // colour is the material the custom paint blended.
    if (IsCustomPaintValid(0)) {
        const eLightMaterialRecord* custom = GetCustomPaintInfo(0)->GetLightMaterial();
        // A valid custom paint decides the result by itself: without a material it gives black and
        // does not fall back to the BODY_PAINT part.
        return custom ? colourOf(custom) : 0xFF000000u;
    }
    const DBCarPart* paint = GetPart(CARSLOTID_BODY_PAINT);
    if (paint == nullptr) return 0xFF000000u;
    const CarPartAttribute* name = paint->GetAttribute(kLightMaterialName);
    // If the part names no material, or that material is not loaded, the part's own RGB attributes
    // are used instead.
    if (const eLightMaterialRecord* m = name ? elGetLightMaterial(name->mValue, 0) : nullptr) return colourOf(m);
    return 0xFF000000u | (AttributeByte(paint, kRed) << 16) | (AttributeByte(paint, kGreen) << 8) |
           AttributeByte(paint, kBlue);
}

// Describes one drawn layer in the order vinyls, window mask, decals with copies. With two vinyls
// and one mirrored decal, 0 and 1 are vinyls, 2 is the mask, 3 the decal and 4 its copy. False
// means a pre-rasterized livery or a layer without a part; a number outside the list returns true
// and leaves out blank.
bool RideInfo::GetRasterizationLayer(int l, RasterizationLayer& out) const {
    if (HasPreRasterizedLivery()) return false;
    const VinylSystem::ColorPlat contrast{GetOppositeColor(GetRasterizationBasePaint())};
    const DBCarPart* part = nullptr;
    // Reset first, so that a record reused by the caller keeps no colours or transform from an
    // earlier layer.
    out = RasterizationLayer();
    const int nV = GetNumRasterizationVinyls(), nW = GetNumRasterizationWindowMasks();
    const int nD = GetNumRasterizationDecals(true);
    if (const DBCarPart* full = GetPart(CARSLOTID_VECTORVINYL)) {
        if (l != 0) return true;
        part = full;
        out.mContrastColour = contrast;
    } else if (l >= 0 && l < nV) {
        const VinylLayerPartInfo& layer = mLayers.mVinyls[l];
        part = Held(layer.mPart);
        if (part == nullptr) return false;
        out.mMirror = u8((mLayers.mVinylMirror >> l) & 1);
        out.mTransform = VinylSystem::VinylTransformPacked(layer.mTransform).GetTransform();
        for (int c = 0; c < RideLayerState::kMaxColours; ++c) {
            const u32 id = part->GetAppliedAttributeUParam(kColourIds[c], 0);
            const DBCarPart* hue = Held(layer.mColours[c].mHue);
            // Unused colours are skipped and the rest packed together. If only colours 0 and 2 are
            // usable they become entries 0 and 1, so an entry's position does not tell which
            // colour it was.
            if (id == 0 || hue == nullptr) continue;
            out.mSourceColours[out.mNumColours] = VinylSystem::GetColorFromID(int(id));
            out.mTargetColours[out.mNumColours] =
                BuildColor(hue, layer.mColours[c].mSaturation, layer.mColours[c].mBrightness);
            ++out.mNumColours;
        }
        out.mContrastColour = contrast;
    } else if (l >= nV && l < nV + nW) {
        // The mask gets no transform, colours or contrast colour, so those fields keep their blank
        // state.
        part = GetWindowMaskPart();
        if (part == nullptr) return false;
    } else if (l >= nV + nW && l < nV + nW + nD) {
        bool copy = false;
        const int j = GetDecalLayerFromDecalRasterizationLayer(l - nV - nW, copy);
        if (j < 0) return false;
        const DecalLayerPartInfo& layer = mLayers.mDecals[j];
        part = Held(layer.mPart);
        if (part == nullptr) return false;
        out.mTransform = VinylSystem::VinylTransformPacked(layer.mTransform).GetTransform();
        // Mirroring before and after the decal's own transform reflects the placement: a shift of
        // 0.1 in x turns into a shift of -0.1. A single mirror would not do this, and since the
        // mirror is its own inverse the same matrix serves on both sides.
        if (copy) out.mTransform = kMirrorX * out.mTransform * kMirrorX;
        const u32 id = part->GetAppliedAttributeUParam(kColourIds[0], 0);
        if (id != 0 && layer.mColour.mHue.IsValid()) {
            out.mSourceColours[0] = VinylSystem::GetColorFromID(int(id));
            out.mTargetColours[0] = BuildColor(&layer.mColour.mHue, layer.mColour.mSaturation, layer.mColour.mBrightness);
            out.mNumColours = 1;
        }
        out.mContrastColour = contrast;
    } else {
        return true;
    }
    out.mPartNameHash = part->GetPartNameHash();
    out.mName = part->GetName();
    out.mWholeSkin = 0;
    return true;
}

// Gives the open layer's number in GetRasterizationLayer's order, or -1 when none is open. With
// two vinyls, the mask, a mirrored decal 0 and decal 1 open, that is 2 + 1 + 1 + 1 = 5, because
// the copy of decal 0 takes a place of its own.
int RideInfo::GetOpenRasterizationLayer() const {
    if (mLayers.mDecalOpen) {
        int mirrored = 0;
        for (int j = 0; j < mLayers.mOpenDecal && j < RideLayerState::kMaxLayers; ++j)
            mirrored += int((mLayers.mDecalMirror >> j) & 1);
        return GetNumRasterizationVinyls() + GetNumRasterizationWindowMasks() + mLayers.mOpenDecal + mirrored;
    }
    return mLayers.mVinylOpen ? mLayers.mOpenVinyl : -1;
}

int RideInfo::GetNumOpenRasterizationLayers() const {
    // An open vinyl is followed by just the window mask, since decals are left out while it is
    // open, so those two layers count as open.
    if (mLayers.mVinylOpen) return 2;
    if (mLayers.mDecalOpen) return 1 + int((mLayers.mDecalMirror >> mLayers.mOpenDecal) & 1);
    return 0;
}

// Covers the raw bytes of the first n layer records. The mirror bits are kept outside the records,
// so the combined checksums add them separately. A full vector vinyl stands in for the layers, so
// its name hash is enough.
u32 RideInfo::GetVinylLayersChecksum(int n) const {
    if (const DBCarPart* full = GetPart(CARSLOTID_VECTORVINYL)) return full->GetPartNameHash();
    // Keeps the byte count within the fixed layer array.
    n = std::clamp(n, 0, RideLayerState::kMaxLayers);
    return bCalculateCrc32(mLayers.mVinyls, n * int(sizeof(VinylLayerPartInfo)), 0xFFFFFFFFu);
}

u32 RideInfo::GetDecalLayersChecksum(int n) const {
    if (const DBCarPart* livery = GetPart(CARSLOTID_LIVERY)) return livery->GetPartNameHash();
    n = std::clamp(n, 0, RideLayerState::kMaxLayers);
    return bCalculateCrc32(mLayers.mDecals, n * int(sizeof(DecalLayerPartInfo)), 0xFFFFFFFFu);
}

// Adds up what can change the finished skin, including the serial and the open state. The
// different multipliers keep opening vinyl 1 from adding the same amount as opening decal 1. The
// sum is unsigned and may wrap.
u32 RideInfo::GetRasterizationAllLayersChecksum() const {
    const RideLayerState& s = mLayers;
    return u32(mType) + GetVinylLayersChecksum(s.mNumVinyls) + GetDecalLayersChecksum(s.mNumDecals) + s.mVinylMirror +
           u32(s.mDecalMirror) + 7873u * s.mLayerSerial + 7877u * s.mVinylOpen + 7879u * s.mOpenVinyl +
           7883u * s.mDecalOpen + 7901u * s.mOpenDecal - 1u;
}

// Covers only what lies beneath the open layer, so the value stays the same while that layer is
// being edited. With a decal open, the vinyls count in full together with the decals below it.
// With nothing open the result is 0.
u32 RideInfo::GetRasterizationLowerLayersChecksum() const {
    const RideLayerState& s = mLayers;
    // Keeps the lowest n mirror bits: bits 1101 with n = 2 give 01. From 32 on the mask is
    // returned whole, because shifting a 32-bit one that far is undefined.
    auto below = [](u32 bits, int n) { return n >= 32 ? bits : bits & ((1u << n) - 1u); };
    if (s.mVinylOpen)
        return u32(mType) - 1u + GetVinylLayersChecksum(s.mOpenVinyl) + below(s.mVinylMirror, s.mOpenVinyl);
    if (s.mDecalOpen)
        return u32(mType) - 1u + GetVinylLayersChecksum(s.mNumVinyls) + GetDecalLayersChecksum(s.mOpenDecal) +
               s.mVinylMirror + below(u32(s.mDecalMirror), s.mOpenDecal);
    return 0;
}
