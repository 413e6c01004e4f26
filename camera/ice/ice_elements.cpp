// The 87 element descriptions and the 18 channel records, the type-3
// quantisation and the bit streams of the element data blocks.
#include "camera/ice/ice_elements.h"

#include "camera/ice/ice_math.h"

#include <cstring>
#include <new>

// Its constructor fills the descriptions during static initialisation, although the table and
// storage it uses stand further down. This works because the table holds only constants and is
// ready before constructors run; a row computed at run time would still read as zero here.
ICEElementManager TheICEElementManager;
// InitICEDescriptions fills in the names and the element lists; until then a channel lists no
// elements.
ICEChannelDescription ICEChannelDescriptions[ICE::kNumChannels];

namespace {

constexpr unsigned short kNo = ICE::kNoElement;

const char* const kNoYes[] = {"No", "Yes"};
// The order matches ICECameraMover::Space, as the stored number indexes this table.
const char* const kSpaceNames[] = {"Player", "World", "Hybrid", "Scene"};
// The name count in the row, not the maximum, bounds a lookup: SHAKE_TYPE goes up to 5, but names
// exist for 0 to 4 only.
const char* const kShakeTypeNames[] = {"Default", "Jog", "Still", "WalkFast", "WalkSlow"};
const char* const kFadeColourNames[] = {"Black", "White", "Red", "Green", "Blue"};

struct ElementRow {
    const char* mName;
    // The channel is an index into kChannelNames. A per-interval element has one value for each
    // interval, the others one for each key.
    int mChannel, mPerInterval, mType, mBits;
    // Doubles hold float and integer limits alike; EVENT_TAG's 268435455 would be rounded in a
    // float.
    double mDefault, mMin, mMax;
    // These are row numbers in the table below, or kNo. EYE_X names 53 and 7, the rows of
    // CUBIC_EYE and TANGENT_EYE, so inserting or moving a row means renumbering these references.
    unsigned short mSmoothing, mTangent;
    const char* const* mValueNames;
    int mValueNameCount;
};

// By element index.
const ElementRow kElementRows[ICE::kNumElements] = {
    {"EYE_X", 0, 0, 4, 32, -4.7, -100000, 100000, 53, 7, nullptr, 0},
    {"EYE_Y", 0, 0, 4, 32, 0, -100000, 100000, 53, 7, nullptr, 0},
    {"EYE_Z", 0, 0, 4, 32, 1.6, -100000, 100000, 53, 7, nullptr, 0},
    {"LOOK_X", 0, 0, 4, 32, 0, -100000, 100000, 54, 8, nullptr, 0},
    {"LOOK_Y", 0, 0, 4, 32, 0, -100000, 100000, 54, 8, nullptr, 0},
    {"LOOK_Z", 0, 0, 4, 32, 0, -100000, 100000, 54, 8, nullptr, 0},
    {"DUTCH", 0, 0, 3, 10, 0, -0.25, 0.25, 53, 7, nullptr, 0},
    {"TANGENT_EYE", 0, 0, 3, 6, 1, 0, 8, kNo, kNo, nullptr, 0},
    {"TANGENT_LOOK", 0, 0, 3, 6, 1, 0, 8, kNo, kNo, nullptr, 0},
    {"LENS_LENGTH", 0, 0, 3, 9, 24, 10, 500, 53, 7, nullptr, 0},
    {"LENS_LENGTH_AUX", 1, 0, 3, 9, 24, 10, 500, 65, 12, nullptr, 0},
    {"NEAR_CLIP", 1, 0, 3, 12, 0.5, 0.05, 100, kNo, kNo, nullptr, 0},
    {"TANGENT_LENS", 1, 0, 3, 6, 1, 0, 8, kNo, kNo, nullptr, 0},
    {"FOCAL_DISTANCE", 2, 0, 3, 16, 0, 0, 10000, 67, 15, nullptr, 0},
    {"APERTURE", 2, 0, 1, 6, 37, 0, 37, 67, 15, nullptr, 0},
    {"TANGENT_FOCUS", 2, 0, 3, 6, 1, 0, 8, kNo, kNo, nullptr, 0},
    {"NEAR_FOCUS", 3, 0, 3, 16, 0, 0, 10000, 68, 20, nullptr, 0},
    {"FAR_FOCUS", 3, 0, 3, 16, 0, 0, 10000, 68, 20, nullptr, 0},
    {"BLUR_FALLOFF", 3, 0, 3, 7, 0, 0, 1, 68, 20, nullptr, 0},
    {"BLUR_INTENSITY", 3, 0, 3, 7, 0, 0, 1, 68, 20, nullptr, 0},
    {"TANGENT_RAWFOCUS", 3, 0, 3, 6, 1, 0, 8, kNo, kNo, nullptr, 0},
    {"SHAKE_AMPLITUDE", 4, 0, 3, 7, 0, 0, 1, kNo, kNo, nullptr, 0},
    {"SHAKE_FREQUENCY", 4, 0, 3, 7, 0, 0, 1, kNo, kNo, nullptr, 0},
    {"TIME_SCALE", 5, 0, 1, 7, 100, 0, 100, kNo, kNo, nullptr, 0},
    {"LETTERBOX", 8, 0, 1, 7, 0, 0, 100, kNo, kNo, nullptr, 0},
    {"FADE", 9, 0, 1, 7, 0, 0, 100, kNo, kNo, nullptr, 0},
    {"LENSFLARE_SCALE", 11, 0, 3, 7, 0, 0, 1, kNo, kNo, nullptr, 0},
    {"LENSFLARE_BLEND", 11, 0, 3, 7, 1, 0, 1, kNo, kNo, nullptr, 0},
    {"LENSFLARE_SUNV", 11, 0, 3, 16, 0, 0, 360, kNo, kNo, nullptr, 0},
    {"LENSFLARE_FLAREV", 11, 0, 3, 16, 0, 0, 360, kNo, kNo, nullptr, 0},
    {"LENSFLARE_LAT", 11, 0, 3, 16, 0, 0, 360, kNo, kNo, nullptr, 0},
    {"COLOUR_TINT_CX", 12, 0, 3, 7, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"COLOUR_TINT_CY", 12, 0, 3, 7, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"COLOUR_TINT_CZ", 12, 0, 3, 7, 1, 0, 1, kNo, kNo, nullptr, 0},
    {"COLOUR_SATURATION", 12, 0, 3, 7, 0, 0, 1, kNo, kNo, nullptr, 0},
    {"GRAD_POS_X", 13, 0, 3, 10, 0, -5, 5, kNo, kNo, nullptr, 0},
    {"GRAD_POS_Y", 13, 0, 3, 10, 0, -5, 5, kNo, kNo, nullptr, 0},
    {"GRAD_START_CX", 13, 0, 3, 7, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"GRAD_START_CY", 13, 0, 3, 7, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"GRAD_START_CZ", 13, 0, 3, 7, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"GRAD_END_CX", 13, 0, 3, 7, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"GRAD_END_CY", 13, 0, 3, 7, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"GRAD_END_CZ", 13, 0, 3, 7, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"GRAD_RADIUS_X", 13, 0, 3, 7, 5, 0, 10, kNo, kNo, nullptr, 0},
    {"GRAD_RADIUS_Y", 13, 0, 3, 7, 5, 0, 10, kNo, kNo, nullptr, 0},
    {"GRAD_INTENSITY", 13, 0, 3, 7, 1, 0, 2, kNo, kNo, nullptr, 0},
    {"SMOKE_LIMIT", 15, 0, 3, 8, 10, 0, 20, kNo, kNo, nullptr, 0},
    {"SHAKE_QUAT_X", 17, 0, 3, 16, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"SHAKE_QUAT_Y", 17, 0, 3, 16, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"SHAKE_QUAT_Z", 17, 0, 3, 16, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"SHAKE_POS_X", 17, 0, 3, 16, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"SHAKE_POS_Y", 17, 0, 3, 16, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"SHAKE_POS_Z", 17, 0, 3, 16, 0, -1, 1, kNo, kNo, nullptr, 0},
    {"CUBIC_EYE", 0, 1, 1, 1, 1, 0, 1, kNo, kNo, kNoYes, 2},
    {"CUBIC_LOOK", 0, 1, 1, 1, 1, 0, 1, kNo, kNo, kNoYes, 2},
    {"SPACE_EYE", 0, 1, 1, 3, 0, 0, 4, kNo, kNo, kSpaceNames, 4},
    {"SPACE_LOOK", 0, 1, 1, 3, 0, 0, 4, kNo, kNo, kSpaceNames, 4},
    {"AVATAR_EYE", 0, 1, 1, 5, 0, 0, 31, kNo, kNo, nullptr, 0},
    {"AVATAR_LOOK", 0, 1, 1, 5, 0, 0, 31, kNo, kNo, nullptr, 0},
    {"AVOID_DYNAMIC_OBJECTS", 0, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"AVOID_STATIC_OBJECTS", 0, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"PLAYER_SPACE_LOCK_TO_RENDER_OBJECT", 0, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"PLAYER_SPACE_NOROLL", 0, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"PLAYER_SPACE_LAG", 0, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"PLAYER_SPACE_BUNGEE", 0, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"CUBIC_LENS", 1, 1, 1, 1, 1, 0, 1, kNo, kNo, kNoYes, 2},
    {"LENS_OVERRIDE", 1, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"CUBIC_FOCUS", 2, 1, 1, 1, 1, 0, 1, kNo, kNo, kNoYes, 2},
    {"CUBIC_RAWFOCUS", 3, 1, 1, 1, 1, 0, 1, kNo, kNo, kNoYes, 2},
    {"RAWFOCUS_OVERRIDE", 3, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"SHAKE_TYPE", 4, 1, 1, 5, 0, 0, 5, kNo, kNo, kShakeTypeNames, 5},
    {"EVENT_TAG", 6, 1, 2, 32, 0, 0, 268435455, kNo, kNo, nullptr, 0},
    {"OVERLAY", 7, 1, 1, 4, 0, 0, 15, kNo, kNo, nullptr, 0},
    {"FADE_TO_COLOR", 9, 1, 1, 3, 0, 0, 5, kNo, kNo, kFadeColourNames, 5},
    {"FREEZE_ACTIVE", 10, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"FREEZE_FRAME", 10, 1, 1, 32, 0, 0, 10000, kNo, kNo, nullptr, 0},
    {"LENSFLARE_OVERRIDE", 11, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"COLOUR_OVERRIDE", 12, 1, 1, 1, 0, 0, 0, kNo, kNo, nullptr, 0},
    {"GRAD_OVERRIDE", 13, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"ANCHOR_FREEZE_ACTIVE", 14, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"SMOKE_ACTIVE", 15, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"SMOKE_EMITTER", 15, 1, 1, 1, 1, 0, 1, kNo, kNo, kNoYes, 2},
    {"SMOKE_HEAT", 15, 1, 1, 1, 1, 0, 1, kNo, kNo, kNoYes, 2},
    {"SMOKE_KILL", 15, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
    {"TAKE_START", 16, 1, 3, 16, 0, 0, 1, kNo, kNo, nullptr, 0},
    {"TAKE_NUMBER", 16, 1, 1, 6, 0, 0, 63, kNo, kNo, nullptr, 0},
    {"CONTAINS_SUBTAKE", 16, 1, 1, 1, 0, 0, 1, kNo, kNo, kNoYes, 2},
};

// The order is the channel number used in the rows: 0 is MAIN, 4 SHAKE and 17 SHAKE_DATA.
const char* const kChannelNames[ICE::kNumChannels] = {
    "MAIN", "LENS", "FOCUS", "RAWFOCUS", "SHAKE", "TIME", "TAG", "OVERLAY", "LETTERBOX",
    "FADE", "FREEZE", "LENSFLARE", "COLOUR", "GRAD_FILTER", "ANCHOR_FREEZE", "SMOKE", "ASSEMBLY", "SHAKE_DATA",
};

// The descriptions live here for the whole run; the manager's slots point at them.
alignas(ICEElementDesc) unsigned char sDescStorage[ICE::kNumElements][sizeof(ICEElementDesc)];

// Lets a constructor's initialiser list choose which member of the value is set.
ICEValue FloatValue(float f) {
    ICEValue v;
    v.f = f;
    return v;
}
ICEValue IntValue(int i) {
    ICEValue v;
    v.i = i;
    return v;
}

} // namespace

// The default and the limits must all be floats here and all ints in the other constructor. A
// mixture, or plain doubles, would make the call ambiguous, which is why RegisterElements casts
// them.
ICEElementDesc::ICEElementDesc(const char* name, int channel, int perInterval, int type, int bits, float def, float lo,
                               float hi, unsigned short smoothing, unsigned short tangent,
                               const char* const* valueNames, int valueNameCount)
    : mName(name), mChannel(channel), mPerInterval(perInterval), mType(type), mBits(bits), mDefault(FloatValue(def)),
      mMin(FloatValue(lo)), mMax(FloatValue(hi)), mSmoothingElement(smoothing), mTangentElement(tangent),
      mValueNames(valueNames), mValueNameCount(valueNameCount) {}

ICEElementDesc::ICEElementDesc(const char* name, int channel, int perInterval, int type, int bits, int def, int lo,
                               int hi, unsigned short smoothing, unsigned short tangent,
                               const char* const* valueNames, int valueNameCount)
    : mName(name), mChannel(channel), mPerInterval(perInterval), mType(type), mBits(bits), mDefault(IntValue(def)),
      mMin(IntValue(lo)), mMax(IntValue(hi)), mSmoothingElement(smoothing), mTangentElement(tangent),
      mValueNames(valueNames), mValueNameCount(valueNameCount) {}

// Splits the codes of a quantised element so that the default has a code of its own and decodes
// exactly. On a plain linear scale DUTCH's default 0 would fall at 511.5 of 1023, between two
// codes. The results depend only on the bits, limits and default, so calling this again is
// harmless, and it is needed after any of them changes.
void ICEElementDesc::Init() {
    mCodesAbove = 0;
    mAboveRange = 0.0f;
    mZeroCode = 0;
    mBelowRange = 0.0f;
    if (mType == kQuantised) {
        float maxCode = static_cast<float>((1u << mBits) - 1u);
        float range = mMax.f - mMin.f;
        mAboveRange = mMax.f - mDefault.f;
        mBelowRange = mDefault.f - mMin.f;
        // LENS_LENGTH has 511 as its top code, a range of 490 and 476 of it above the default: 511
        // * 476 / 490 = 496.4, so 496 codes lie above 24 and the default gets code 15. An empty
        // range would divide by zero, so it puts all codes at the default.
        mCodesAbove = range > 0.0f ? static_cast<int>(ICE::Round(maxCode * mAboveRange / range)) : 0;
        mZeroCode = static_cast<int>(maxCode) - mCodesAbove;
    } else if (mType == kFloat) {
        mBits = 32;
    }
}

float ICEElementDesc::Decode(unsigned code) const {
    float d = static_cast<float>(static_cast<int>(code) - mZeroCode);
    if (d < 0.0f && mZeroCode > 0) return mDefault.f + d * mBelowRange / static_cast<float>(mZeroCode);
    if (d > 0.0f && mCodesAbove > 0) return mDefault.f + d * mAboveRange / static_cast<float>(mCodesAbove);
    return mDefault.f;
}

// Clamping first keeps the code within the element's bits: a lens of 600 becomes 500 and gets 15 +
// 496 = 511. Other values go to a nearby code, so 12 gives 15 - 12 * 15 / 14 = 2.14, stored as 2
// and read back as about 11.87.
unsigned ICEElementDesc::Encode(float v) const {
    float d = ICE::Clamp(v, mMin.f, mMax.f) - mDefault.f;
    float code = static_cast<float>(mZeroCode);
    if (d < 0.0f && mBelowRange > 0.0f) code = mZeroCode + d * mZeroCode / mBelowRange;
    else if (d > 0.0f && mAboveRange > 0.0f) code = mZeroCode + d * mCodesAbove / mAboveRange;
    return static_cast<unsigned>(ICE::RoundFloatToInt(code));
}

// Value j starts at bit j * mBits, with the most significant bit first, and may straddle bytes.
// For 10 bits and j = 1 the value covers bits 10 to 19, so bytes 1 and 2 are read and the 4 bits
// after it are shifted out. There is no bounds check; the caller must know that j lies within the
// block.
unsigned ICEElementDesc::GetRawInt(const unsigned char* data, int j) const {
    unsigned w = static_cast<unsigned>(mBits);
    unsigned p = static_cast<unsigned>(j) * w;
    unsigned first = p / 8, last = (p + w + 7) / 8; // one past
    // An unaligned value of up to 32 bits can touch five bytes, more than a 32-bit accumulator
    // holds.
    unsigned long long acc = 0;
    for (unsigned b = first; b < last; ++b) acc = (acc << 8) | data[b];
    unsigned pad = ((p + w + 7) & ~7u) - (p + w);
    unsigned long long mask = (w >= 32) ? 0xFFFFFFFFull : ((1ull << w) - 1ull);
    return static_cast<unsigned>((acc >> pad) & mask);
}

// Uses the same layout as GetRawInt. The bytes are read first and only this value's bits replaced,
// because neighbouring values share them. Bits of v beyond the width are dropped.
void ICEElementDesc::SetRawInt(unsigned char* data, int j, unsigned v) const {
    unsigned w = static_cast<unsigned>(mBits);
    unsigned p = static_cast<unsigned>(j) * w;
    unsigned first = p / 8, last = (p + w + 7) / 8;
    unsigned pad = ((p + w + 7) & ~7u) - (p + w);
    unsigned long long mask = (w >= 32) ? 0xFFFFFFFFull : ((1ull << w) - 1ull);
    unsigned long long acc = 0;
    for (unsigned b = first; b < last; ++b) acc = (acc << 8) | data[b];
    acc = (acc & ~(mask << pad)) | ((static_cast<unsigned long long>(v) & mask) << pad);
    // The lowest byte of acc belongs to the last byte touched, so writing runs backwards. The test
    // comes before the decrement, which lets the unsigned index stop correctly even when first is
    // 0.
    for (unsigned b = last; b-- > first;) {
        data[b] = static_cast<unsigned char>(acc & 0xFF);
        acc >>= 8;
    }
}

ICEValue ICEElementDesc::GetValue(const unsigned char* data, int j) const {
    ICEValue v;
    switch (mType) {
    case kSigned: {
        unsigned raw = GetRawInt(data, j);
        // Extends the sign bit: with 4 bits, raw 13 (1101) becomes -3. A full 32-bit value needs
        // no extension, and shifting by 32 would be undefined.
        if (mBits < 32 && (raw >> (mBits - 1)) & 1u) raw |= ~0u << mBits;
        v.u = raw;
        return v;
    }
    case kUnsigned:
    case kTag: v.u = GetRawInt(data, j); return v;
    case kQuantised: v.f = Decode(GetRawInt(data, j)); return v;
    // Floats are not part of the bit stream: they take four bytes each in the machine's own byte
    // order, and memcpy asks for no alignment.
    case kFloat: std::memcpy(&v, data + 4 * j, 4); return v;
    default: return mDefault;
    }
}

// Only quantised values are clamped to their limits. Integers are just cut to their width, so 9 in
// the 3-bit SPACE_EYE would be stored as 1; the caller must pass a value in range.
void ICEElementDesc::SetValue(unsigned char* data, int j, const ICEValue& v) const {
    switch (mType) {
    case kSigned:
    case kUnsigned:
    case kTag: SetRawInt(data, j, v.u); return;
    case kQuantised: SetRawInt(data, j, Encode(v.f)); return;
    case kFloat: std::memcpy(data + 4 * j, &v, 4); return;
    default: return;
    }
}

// The pointers are writable. After changing a quantised element through one, call Init, or its
// codes still follow the old limits.
ICEValue* ICEElementDesc::GetValueVariable(int which) {
    switch (which) {
    case 0: return &mMin;
    case 1: return &mMax;
    case 2: return &mDefault;
    default: return nullptr;
    }
}

// An unknown selector gives 0, which looks the same as a stored 0.
float ICEElementDesc::GetValueFloat(int which) {
    ICEValue* v = GetValueVariable(which);
    if (!v) return 0.0f;
    return IsFloat() ? v->f : static_cast<float>(v->i);
}

// Returns the stored bits without converting them: a float 1.0 comes back as 0x3F800000.
unsigned ICEElementDesc::GetValueUnsignedInt(int which) {
    ICEValue* v = GetValueVariable(which);
    return v ? v->u : 0u;
}

ICEElementManager::ICEElementManager() { ICE::RegisterElements(); }

// Keeps the pointer, so the description must stay alive as long as the manager uses it. Only the
// first registration of an index is counted; a later one replaces the pointer and leaves the
// counts alone.
void ICEElementManager::RegisterElementDesc(int index, ICEElementDesc* desc) {
    if (!desc || index < 0 || index >= ICE::kNumElements) return;
    if (!mDescs[index]) {
        ++mNumElements;
        ++(desc->mPerInterval ? mNumIntervalElements : mNumKeyElements);
    }
    mDescs[index] = desc;
}

// Adds room for 200 values of each key element and 199 of each interval element to base. Each
// block is rounded up to whole bytes and the running total to four: from an aligned total, DUTCH
// takes 2000 bits, so 250 bytes and then 252, and CUBIC_EYE takes 199 bits, so 25 bytes and then
// 28.
unsigned ICEElementManager::AddDataSize(unsigned base) const {
    unsigned total = base;
    for (const ICEElementDesc* d : mDescs) {
        if (!d) continue;
        unsigned n = d->mPerInterval ? 199u : 200u;
        unsigned bits = d->mType == ICEElementDesc::kFloat ? 32u : static_cast<unsigned>(d->mBits);
        total += (bits * n + 7u) / 8u;
        total = (total + 3u) & ~3u;
    }
    return total;
}

// Builds the descriptions in static storage, so no heap is needed during static initialisation. A
// second call rebuilds them at the same addresses and leaves the manager's counts unchanged.
void ICE::RegisterElements() {
    for (int i = 0; i < ICE::kNumElements; ++i) {
        const ElementRow& r = kElementRows[i];
        ICEElementDesc* d;
        // Quantised elements store codes, but their limits and default are floats, so they share
        // the float constructor.
        if (r.mType == ICEElementDesc::kQuantised || r.mType == ICEElementDesc::kFloat) {
            d = new (sDescStorage[i]) ICEElementDesc(r.mName, r.mChannel, r.mPerInterval, r.mType, r.mBits,
                                                    float(r.mDefault), float(r.mMin), float(r.mMax), r.mSmoothing,
                                                    r.mTangent, r.mValueNames, r.mValueNameCount);
        } else {
            d = new (sDescStorage[i]) ICEElementDesc(r.mName, r.mChannel, r.mPerInterval, r.mType, r.mBits,
                                                    int(r.mDefault), int(r.mMin), int(r.mMax), r.mSmoothing,
                                                    r.mTangent, r.mValueNames, r.mValueNameCount);
        }
        d->Init(); // the layouts are usable before the manager completes them
        // Names the global manager, which is still inside its own constructor on the first call;
        // its members are already initialised by then.
        TheICEElementManager.RegisterElementDesc(i, d);
    }
}

// Sorts the elements into their channels' key and interval lists. All elements must be registered
// beforehand, as the descriptions are used without a null check.
void InitICEDescriptions() {
    for (int c = 0; c < ICE::kNumChannels; ++c) {
        ICEChannelDescriptions[c].mName = kChannelNames[c];
        // Starting from zero keeps a second call from appending every element again.
        ICEChannelDescriptions[c].mNumKeyElements = 0;
        ICEChannelDescriptions[c].mNumIntervalElements = 0;
    }
    for (int i = 0; i < ICE::kNumElements; ++i) {
        ICEElementDesc* d = TheICEElementManager.GetElementDescByIndex(i);
        d->Init();
        ICEChannelDescription& ch = ICEChannelDescriptions[d->mChannel];
        // Going through the elements by index keeps each list in table order; MAIN ends up with 10
        // key elements, 0 to 9, and 12 interval elements, 53 to 64.
        if (d->mPerInterval) ch.mIntervalElements[ch.mNumIntervalElements++] = static_cast<unsigned short>(i);
        else ch.mKeyElements[ch.mNumKeyElements++] = static_cast<unsigned short>(i);
    }
}
