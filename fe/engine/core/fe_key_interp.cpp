// Key lookup on a track and track evaluation: step and linear (clamped,
// looping, ping-pong), the per-type arithmetic of key values and the
// quaternion slerp.
#include "fe/engine/core/fe_object.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

constexpr float kMinSpan = 0.00001f;
constexpr float kSlerpCosine = 0.999f;

enum class ValueClass { Ints, Floats, Quaternion };

ValueClass ClassOf(u8 type) {
    switch (type) {
    case FEParam_Float:
    case FEParam_Vector2:
    case FEParam_Vector3:
        return ValueClass::Floats;
    case FEParam_Quaternion:
        return ValueClass::Quaternion;
    default:
        // Words, integers and colours add channel by channel; an unknown type
        // from a file is treated as a plain word.
        return ValueClass::Ints;
    }
}

u32 ChannelsOf(u8 type) {
    switch (type) {
    case FEParam_Vector2:
        return 2;
    case FEParam_Vector3:
        return 3;
    case FEParam_Color:
    case FEParam_Quaternion:
        return 4;
    default:
        return 1;
    }
}

FEQuaternion AsQuaternion(const FEGenericVal& v) {
    FEQuaternion q;
    std::memcpy(&q, v.mWords, sizeof q);
    return q;
}

void Store(FEGenericVal& out, const FEQuaternion& q) { std::memcpy(out.mWords, &q, sizeof q); }

float FloatAt(const FEGenericVal& v, u32 i) {
    float f;
    std::memcpy(&f, &v.mWords[i], sizeof f);
    return f;
}

void StoreFloat(FEGenericVal& out, u32 i, float f) { std::memcpy(&out.mWords[i], &f, sizeof f); }

s32 IntAt(const FEGenericVal& v, u32 i) { return s32(v.mWords[i]); }

// base (+) key: channel sums, or key x base for rotations.
void Combine(u8 type, const FEGenericVal& base, const FEGenericVal& key, FEGenericVal& out) {
    const u32 n = ChannelsOf(type);
    switch (ClassOf(type)) {
    case ValueClass::Quaternion:
        Store(out, AsQuaternion(key) * AsQuaternion(base));
        return;
    case ValueClass::Floats:
        out = FEGenericVal();
        for (u32 i = 0; i < n; ++i) StoreFloat(out, i, FloatAt(base, i) + FloatAt(key, i));
        return;
    case ValueClass::Ints:
        out = FEGenericVal();
        // Summed as the console's registers did, wrapping: a package's keys
        // are data, and two large ones must not overflow the arithmetic.
        for (u32 i = 0; i < n; ++i) out.mWords[i] = base.mWords[i] + key.mWords[i];
        return;
    }
}

// base + (from + f x (to - from)) in the type's own arithmetic.
void Lerp(u8 type, const FEGenericVal& base, const FEGenericVal& from, const FEGenericVal& to, float f,
          FEGenericVal& out) {
    const u32 n = ChannelsOf(type);
    switch (ClassOf(type)) {
    case ValueClass::Quaternion:
        Store(out, FELerpQuaternion(AsQuaternion(from), AsQuaternion(to), f) * AsQuaternion(base));
        return;
    case ValueClass::Floats:
        out = FEGenericVal();
        for (u32 i = 0; i < n; ++i) {
            float a = FloatAt(from, i);
            StoreFloat(out, i, (FloatAt(base, i) + a) + f * (FloatAt(to, i) - a));
        }
        return;
    case ValueClass::Ints:
        out = FEGenericVal();
        for (u32 i = 0; i < n; ++i) {
            const s32 a = IntAt(from, i);
            // Rounds half up by truncating after adding a half (towards zero
            // for negative steps, as the console did). The span and the step
            // are held to what they can be for keys from data: the span in
            // 64 bits, the step clamped to 32, and the sum wrapping.
            const float span = float(int64_t(IntAt(to, i)) - int64_t(a));
            const float raw = f * span + 0.5f;
            s32 step = 0;
            if (raw >= 2147483647.0f) step = INT32_MAX;
            else if (raw <= -2147483648.0f) step = INT32_MIN;
            else if (raw == raw) step = s32(raw);
            out.mWords[i] = base.mWords[i] + u32(a) + u32(step);
        }
        return;
    }
}

FEKeyNode* Prev(FEKeyNode* key) { return static_cast<FEKeyNode*>(key->mPrev); }

float Fraction(s32 num, float span) { return span <= kMinSpan ? 0.0f : float(num) / span; }

} // namespace

FEKeyNode* FEKeyTrack::GetDeltaKeyAt(s32 t) const {
    FEMinNode* node = mDeltaKeys.GetHead();
    if (!node) return nullptr;
    for (; node->mNext; node = node->mNext)
        if (static_cast<FEKeyNode*>(node)->mTime >= t) break;
    return static_cast<FEKeyNode*>(node);
}

FEKeyNode* FEKeyTrack::GetKeyAt(s32 t) {
    FEKeyNode* key = t < 0 ? nullptr : GetDeltaKeyAt(t);
    return key ? key : &mBaseKey;
}

FEKeyNode* FEKeyTrack::CreateKeyAt(s32 t) {
    for (FEMinNode* node = mDeltaKeys.GetHead(); node; node = node->mNext)
        if (static_cast<FEKeyNode*>(node)->mTime == t) return static_cast<FEKeyNode*>(node);
    // The keys of a referring track belong to a library object: a new key
    // could not be linked in, so there is none to hand out.
    if (mDeltaKeys.IsReference()) return nullptr;
    FEKeyNode* key = new FEKeyNode();
    key->mTime = t;
    InsertKey(key);
    return key;
}

template <class V>
bool FEKeyTrack::SetValueAt(s32 t, const V& value) {
    mInterpAction &= u8(~kFinished);
    if (t == -1) {
        mBaseKey.mValue = FEGenericVal();
        std::memcpy(mBaseKey.mValue.mWords, &value, sizeof value);
        return false;
    }
    const u32 before = mDeltaKeys.GetNumElements();
    FEKeyNode* key = CreateKeyAt(t);
    if (!key) return false;
    V base;
    std::memcpy(&base, mBaseKey.mValue.mWords, sizeof base);
    V delta;
    if constexpr (std::is_same_v<V, FEQuaternion>) {
        base.Conjugate();
        delta = value * base;
    } else {
        delta = value - base;
    }
    key->mValue = FEGenericVal();
    std::memcpy(key->mValue.mWords, &delta, sizeof delta);
    return mDeltaKeys.GetNumElements() != before;
}

bool FEKeyTrack::SetKeyValueAt(s32 t, s32 value) { return SetValueAt(t, value); }
bool FEKeyTrack::SetKeyValueAt(s32 t, const FEVector2& value) { return SetValueAt(t, value); }
bool FEKeyTrack::SetKeyValueAt(s32 t, const FEVector3& value) { return SetValueAt(t, value); }
bool FEKeyTrack::SetKeyValueAt(s32 t, const FEColor& value) { return SetValueAt(t, value); }
bool FEKeyTrack::SetKeyValueAt(s32 t, const FEQuaternion& value) { return SetValueAt(t, value); }

FEQuaternion FELerpQuaternion(const FEQuaternion& a, const FEQuaternion& b, float f) {
    FEQuaternion to = b;
    float cosine = QuaternionDot(a, b);
    if (cosine < 0.0f) {
        to = b * -1.0f;
        cosine = -cosine;
    }
    if (cosine < kSlerpCosine) {
        float theta = FEngACos(cosine);
        float s = FEngSin(theta);
        return (a * FEngSin((1.0f - f) * theta) + to * FEngSin(f * theta)) * (1.0f / s);
    }
    FEQuaternion q = a + (to - a) * f;
    NormalizeQuaternion(q);
    return q;
}

void FEInterpNone(FEKeyTrack* track, s32 t, FEGenericVal& out) {
    if (t > s32(track->GetLength())) {
        out = track->mBaseKey.mValue;
        return;
    }
    FEKeyNode* key = track->GetKeyAt(t);
    // Before a key the value of the key before it holds; before the first
    // delta key, the first one's.
    if (key != &track->mBaseKey && Prev(key) && t < key->mTime) key = Prev(key);
    out = key->mValue;
}

void FEInterpLinear(FEKeyTrack* track, s32 t, FEGenericVal& out) {
    const FEGenericVal& base = track->mBaseKey.mValue;
    const u8 type = track->mParamType;
    FEKeyNode* to = track->GetDeltaKeyAt(t);
    if (!to) {
        out = base;
        return;
    }
    const s32 length = s32(track->GetLength());
    FEKeyNode* from = nullptr;
    float f = 1.0f;
    switch (track->mInterpAction & ~FEKeyTrack::kFinished) {
    case 2: {
        // Reflected past the end, and shown without blending.
        s32 reflected = t > length ? 2 * length - t : t;
        Combine(type, base, track->GetDeltaKeyAt(reflected)->mValue, out);
        return;
    }
    case 1:
        if (!to->mNext && to->mTime < t) {
            // Past the last key: towards the first one across the track's end.
            from = to;
            to = track->GetFirstDeltaKey();
            f = Fraction(t - from->mTime, float(length - from->mTime + to->mTime));
        } else if (t == to->mTime) {
            from = to;
            f = 0.0f;
        } else if (Prev(to)) {
            from = Prev(to);
            f = Fraction(t - from->mTime, float(to->mTime - from->mTime));
        } else {
            // Before the first key: coming from the last one.
            from = track->GetKeyAt(length);
            f = Fraction(t + length - from->mTime, float(length - from->mTime + to->mTime));
        }
        break;
    default:
        if (Prev(to) && t < to->mTime) {
            from = Prev(to);
            f = Fraction(t - from->mTime, float(to->mTime - from->mTime));
        }
        break;
    }
    if (!from || f == 1.0f)
        Combine(type, base, to->mValue, out);
    else if (f == 0.0f)
        Combine(type, base, from->mValue, out);
    else
        Lerp(type, base, from->mValue, to->mValue, f, out);
}

bool FEKeyInterp(FEKeyTrack* track, s32 t, FEGenericVal& out) {
    switch (track->mInterpType) {
    case 0:
        FEInterpNone(track, t, out);
        return true;
    case 1:
    case 3:
        FEInterpLinear(track, t, out);
        return true;
    default:
        return false;
    }
}

bool FEKeyInterpFast(FEKeyTrack* track, s32 t, FEGenericVal& out) {
    if (track->mInterpAction & FEKeyTrack::kFinished) return false;
    if (!FEKeyInterp(track, t, out)) return false;
    if (!track->GetFirstDeltaKey()) track->mInterpAction |= FEKeyTrack::kFinished;
    return true;
}

void FEKeyInterp(FEScript* script, u32 trackIndex, s32 t, FEObject* object) {
    if (!script || trackIndex >= script->mTrackCount || !object) return;
    FEKeyTrack* track = &script->mTracks[trackIndex];
    FEGenericVal value;
    if (!FEKeyInterp(track, t, value)) return;
    u32 at = track->GetOffset() * 4;
    u32 size = track->mParamSize > sizeof value ? u32(sizeof value) : track->mParamSize;
    if (!object->mData || at + size > object->mDataSize) return;
    std::memcpy(reinterpret_cast<u8*>(object->mData) + at, value.mWords, size);
}
