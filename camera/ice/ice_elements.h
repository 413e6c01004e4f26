// The camera-track element descriptions: the 87 values a take carries, their
// 18 channels, value types, widths and ranges, the type-3 quantisation and
// the MSB-first bit streams the values are stored in.
#pragma once

namespace ICE {
constexpr int kNumChannels = 18;
constexpr int kNumElements = 87;
constexpr int kNumKeyElements = 53; // indices 0-52 are per key, 53-86 per interval
constexpr unsigned short kNoElement = 0xFFFF;

enum Channel : int {
    CHANNEL_MAIN, CHANNEL_LENS, CHANNEL_FOCUS, CHANNEL_RAWFOCUS, CHANNEL_SHAKE, CHANNEL_TIME,
    CHANNEL_TAG, CHANNEL_OVERLAY, CHANNEL_LETTERBOX, CHANNEL_FADE, CHANNEL_FREEZE, CHANNEL_LENSFLARE,
    CHANNEL_COLOUR, CHANNEL_GRAD_FILTER, CHANNEL_ANCHOR_FREEZE, CHANNEL_SMOKE, CHANNEL_ASSEMBLY, CHANNEL_SHAKE_DATA,
};

// Element indices; the one list of names, channels and value layouts is the
// table in ice_elements.cpp.
enum Element : int {
    EYE_X, EYE_Y, EYE_Z, LOOK_X, LOOK_Y, LOOK_Z, DUTCH, TANGENT_EYE, TANGENT_LOOK, LENS_LENGTH,
    LENS_LENGTH_AUX, NEAR_CLIP, TANGENT_LENS, FOCAL_DISTANCE, APERTURE, TANGENT_FOCUS, NEAR_FOCUS,
    FAR_FOCUS, BLUR_FALLOFF, BLUR_INTENSITY, TANGENT_RAWFOCUS, SHAKE_AMPLITUDE, SHAKE_FREQUENCY,
    TIME_SCALE, LETTERBOX, FADE, LENSFLARE_SCALE, LENSFLARE_BLEND, LENSFLARE_SUNV, LENSFLARE_FLAREV,
    LENSFLARE_LAT, COLOUR_TINT_CX, COLOUR_TINT_CY, COLOUR_TINT_CZ, COLOUR_SATURATION, GRAD_POS_X,
    GRAD_POS_Y, GRAD_START_CX, GRAD_START_CY, GRAD_START_CZ, GRAD_END_CX, GRAD_END_CY, GRAD_END_CZ,
    GRAD_RADIUS_X, GRAD_RADIUS_Y, GRAD_INTENSITY, SMOKE_LIMIT, SHAKE_QUAT_X, SHAKE_QUAT_Y,
    SHAKE_QUAT_Z, SHAKE_POS_X, SHAKE_POS_Y, SHAKE_POS_Z,
    CUBIC_EYE, CUBIC_LOOK, SPACE_EYE, SPACE_LOOK, AVATAR_EYE, AVATAR_LOOK, AVOID_DYNAMIC_OBJECTS,
    AVOID_STATIC_OBJECTS, PLAYER_SPACE_LOCK_TO_RENDER_OBJECT, PLAYER_SPACE_NOROLL, PLAYER_SPACE_LAG,
    PLAYER_SPACE_BUNGEE, CUBIC_LENS, LENS_OVERRIDE, CUBIC_FOCUS, CUBIC_RAWFOCUS, RAWFOCUS_OVERRIDE,
    SHAKE_TYPE, EVENT_TAG, OVERLAY, FADE_TO_COLOR, FREEZE_ACTIVE, FREEZE_FRAME, LENSFLARE_OVERRIDE,
    COLOUR_OVERRIDE, GRAD_OVERRIDE, ANCHOR_FREEZE_ACTIVE, SMOKE_ACTIVE, SMOKE_EMITTER, SMOKE_HEAT,
    SMOKE_KILL, TAKE_START, TAKE_NUMBER, CONTAINS_SUBTAKE,
};
static_assert(CONTAINS_SUBTAKE == kNumElements - 1 && CUBIC_EYE == kNumKeyElements);

void RegisterElements();
} // namespace ICE

// One 32-bit word: a float for the float types, an integer otherwise.
union ICEValue {
    float f;
    int i;
    unsigned u;
};
static_assert(sizeof(ICEValue) == 4);

class ICEElementDesc {
public:
    enum Type : int { kSigned = 0, kUnsigned = 1, kTag = 2, kQuantised = 3, kFloat = 4 };

    ICEElementDesc(const char* name, int channel, int perInterval, int type, int bits, float def, float lo, float hi,
                   unsigned short smoothing, unsigned short tangent, const char* const* valueNames, int valueNameCount);
    ICEElementDesc(const char* name, int channel, int perInterval, int type, int bits, int def, int lo, int hi,
                   unsigned short smoothing, unsigned short tangent, const char* const* valueNames, int valueNameCount);

    void Init();
    bool IsFloat() const { return mType == kQuantised || mType == kFloat; }

    // Value index j of the element's data block; the block must hold it.
    ICEValue GetValue(const unsigned char* data, int j) const;
    void SetValue(unsigned char* data, int j, const ICEValue& v) const;
    float Decode(unsigned code) const;
    unsigned Encode(float v) const;
    unsigned GetRawInt(const unsigned char* data, int j) const;
    void SetRawInt(unsigned char* data, int j, unsigned v) const;

    ICEValue* GetValueVariable(int which); // 0 minimum, 1 maximum, 2 default; else null
    float GetValueFloat(int which);
    unsigned GetValueUnsignedInt(int which);

    const char* mName;
    int mChannel;     // 0-17
    int mPerInterval; // 0: one value per key (V), 1: one per interval (K)
    int mType;
    int mBits;
    ICEValue mDefault, mMin, mMax;
    int mCodesAbove = 0; // type 3: codes above the default
    float mAboveRange = 0.0f; // maximum − default
    int mZeroCode = 0;   // type 3: the code of the default
    float mBelowRange = 0.0f; // default − minimum
    unsigned short mSmoothingElement; // per-interval element switching smooth tangents; kNoElement: none
    unsigned short mTangentElement;   // per-key element scaling the tangent; kNoElement: none
    const char* const* mValueNames; // meanings of enumeration values; null: none
    int mValueNameCount;
};

class ICEElementManager {
public:
    ICEElementManager();
    void RegisterElementDesc(int index, ICEElementDesc* desc);
    ICEElementDesc* GetElementDescByIndex(int index) const {
        return index >= 0 && index < ICE::kNumElements ? mDescs[index] : nullptr;
    }
    ICEElementDesc* GetElementDescByID(int id) const { return GetElementDescByIndex(id); }
    unsigned AddDataSize(unsigned base) const;

    int mNumElements = 0;
    int mNumIntervalElements = 0;
    int mNumKeyElements = 0;
    ICEElementDesc* mDescs[ICE::kNumElements] = {}; // not owned: the descriptions are static
};

extern ICEElementManager TheICEElementManager;

struct ICEChannelDescription {
    const char* mName;
    int mNumKeyElements;
    unsigned short mKeyElements[ICE::kNumKeyElements];
    int mNumIntervalElements;
    unsigned short mIntervalElements[ICE::kNumElements - ICE::kNumKeyElements];
};

extern ICEChannelDescription ICEChannelDescriptions[ICE::kNumChannels];

// Completes the descriptions (quantisation) and fills the channel records; idempotent.
void InitICEDescriptions();
