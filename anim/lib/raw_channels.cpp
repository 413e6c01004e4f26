// Raw pose, raw event, sound event, phase and raw state channels.
#include "anim/lib/raw_channels.h"

#include "anim/lib/anim_lib_internal.h"
#include "anim/lib/delta_codec_format.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/delta_codecs.h"
#include "platform/os_report.h"

#include <cstdint>
#include <cstring>

namespace UqGL4Anim {

using DeltaFormat::BE16;
using DeltaFormat::BE32;
using DeltaFormat::BEFloat;

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Offset of the map from the start of its bank, which is how the fault messages below identify a
// map.
unsigned long long Off(const u8* p, const u8* begin) { return static_cast<unsigned long long>(p - begin); }

// Frame f and fraction u of the raw channels for x over n frames.
void RawFrame(float x, unsigned n, unsigned& f, float& u) {
    // Converting a NaN or an out-of-range float to int is undefined, so those inputs are replaced
    // before the cast. The callers need n >= 1, because n - 1 is unsigned.
    int whole = !(x == x) ? 0 : x > 1.0e9f ? 1000000000 : x < -1.0e9f ? -1000000000 : static_cast<int>(x);
    u = 0.0f;
    // Outside the frames u stays 0, so a nonzero u implies that frame f + 1 exists and callers may
    // read it. With n = 10, x = 3.25 gives f = 3 and u = 0.25, while x = 9.7 gives f = 9 and u =
    // 0.
    if (whole < 0) f = 0;
    else if (unsigned(whole) >= n - 1) f = n - 1;
    else {
        f = unsigned(whole);
        u = x - float(whole);
    }
}

void ReadQuat(const u8* p, float* q) {
    for (int k = 0; k < 4; ++k) q[k] = BEFloat(p + 4 * k);
}
void ReadEuler(const u8* p, float* q) { EulToQuat(BEFloat(p) * kDegToRad, BEFloat(p + 4) * kDegToRad, BEFloat(p + 8) * kDegToRad, q); }
// Code 0 is a quaternion of four floats; codes 1 and 2, Euler angles and translation, take three
// floats.
unsigned OpBytes(u32 code) { return code == 0 ? 16 : 12; }

// Raw pose map: W, floats per frame, N, op table, interpolating op table, frames.
constexpr unsigned kRawW = 4, kRawFloats = 8, kRawFrames = 12, kRawTables = 16;

} // namespace

// ---------------------------------------------------------------- raw pose

bool CheckRawPoseMap(const u8* m, const u8* begin, const u8* end, unsigned outputFloats, DataFault& fault) {
    // The head has to be inside the bank before its counts can be read, and the counts have to be
    // known before the tables and frames can be measured.
    if (!Inside(m, kRawTables, begin, end)) return fault.Set(Off(m, begin), "anim map @0x%llx: raw pose head outside its bank", Off(m, begin));
    u64 w = BE32(m + kRawW), floats = BE32(m + kRawFloats), n = BE32(m + kRawFrames);
    if (n == 0) return fault.Set(Off(m, begin), "anim map @0x%llx: raw pose with no frames", Off(m, begin));
    if (!Inside(m, kRawTables + 8 * w + 4 * n * floats, begin, end))
        return fault.Set(Off(m, begin), "anim map @0x%llx: raw pose tables or frames outside its bank", Off(m, begin));
    // Both op tables are walked, since EvalSQT picks the second one when it blends between frames
    // and the first otherwise.
    for (int t = 0; t < 2; ++t) {
        const u8* table = m + kRawTables + 4 * w * u64(t);
        u64 bytes = 0, bone = 0;
        for (u64 i = 0; i < w; ++bone) {
            // A table is a run of groups, one per bone in order: a count, then that many op codes.
            // With w = 4 the words 2, 0, 2, 0 give bone 0 a quaternion and a translation, 28 bytes
            // of frame data, and give bone 1 nothing.
            u64 count = BE32(table + 4 * i++);
            // i has already moved past the count word, so w - i is the number of words left for
            // codes.
            if (count > w - i) return fault.Set(Off(m, begin), "anim map @0x%llx: raw pose op count past its table", Off(m, begin));
            for (u64 k = 0; k < count; ++k, ++i) {
                u32 code = BE32(table + 4 * i);
                if (code > 2) {
                    OSReport("Bad signature channel type\n");
                    return fault.Set(Off(m, begin), "anim map @0x%llx: raw pose op code %u", Off(m, begin), code);
                }
                bytes += OpBytes(code);
            }
            // Bones without ops are never written by EvalSQT, so a count of 0 is accepted even for
            // a bone beyond the buffer.
            if (count && (bone + 1) * kSQTFloatsPerBone > outputFloats)
                return fault.Set(Off(m, begin), "anim map @0x%llx: raw pose bone %llu outside the pose buffer", Off(m, begin),
                                 static_cast<unsigned long long>(bone));
        }
        // A frame may be longer than its ops need, because EvalSQT steps between frames by the
        // stored float count and not by the bytes consumed.
        if (bytes > 4 * floats)
            return fault.Set(Off(m, begin), "anim map @0x%llx: raw pose ops read past a frame", Off(m, begin));
    }
    return true;
}

// The length is the frame count, although the last frame sits at time N - 1. Without a map it is 0
// and the call still succeeds.
bool FnRawPoseChannel::GetLength(float& length) const {
    length = mMap ? float(BE32(mMap->Bytes() + kRawFrames)) : 0.0f;
    return true;
}

// Walks the op table and the frame data side by side, writing only the parts of a bone that have
// an op. Everything else in the pose buffer keeps what the caller put there. The loops rely on
// CheckRawPoseMap having accepted the map and do no bounds tests of their own.
bool FnRawPoseChannel::EvalSQT(float time, float* sqt, const BoneMask* mask) {
    if (!mMap) return false;
    const u8* m = mMap->Bytes();
    const unsigned w = BE32(m + kRawW), floats = BE32(m + kRawFloats), n = BE32(m + kRawFrames);
    unsigned f;
    float u;
    RawFrame(time, n, f, u);
    // With interpolation off, frame f is held until the next whole frame.
    const bool blend = u != 0.0f && mInterpolate;
    const u8* table = m + kRawTables + (blend ? 4 * w : 0);
    const u8* a = m + kRawTables + 8 * w + 4 * f * floats;
    // RawFrame gives a nonzero u only when a next frame exists, so b stays within the frames.
    // Without blending b equals a, which keeps the unconditional read of vb below in range.
    const u8* b = blend ? a + 4 * floats : a;
    unsigned i = 0;
    for (unsigned bone = 0; i < w; ++bone) {
        unsigned count = BE32(table + 4 * i++);
        const bool selected = !mask || mask->GetBone(bone);
        float* e = sqt + bone * kSQTFloatsPerBone;
        for (unsigned k = 0; k < count; ++k, ++i) {
            const u32 code = BE32(table + 4 * i);
            if (selected) {
                float qa[4], qb[4];
                switch (code) {
                case 0: // quaternion
                case 1: // Euler angles in degrees
                    (code == 0 ? ReadQuat : ReadEuler)(a, qa);
                    if (blend) {
                        (code == 0 ? ReadQuat : ReadEuler)(b, qb);
                        FastQuatBlendF4(qa, qb, u, e + kSQTRotation);
                    } else {
                        std::memcpy(e + kSQTRotation, qa, 16);
                    }
                    break;
                case 2: // translation
                    for (int c = 0; c < 3; ++c) {
                        float va = BEFloat(a + 4 * c), vb = BEFloat(b + 4 * c);
                        e[kSQTTranslation + c] = blend ? va + u * (vb - va) : va;
                    }
                    break;
                default: return false; // refused with the bank; never dispatched
                }
            }
            // The data pointers move on for masked-out bones too; otherwise the next selected bone
            // would read this bone's values.
            a += OpBytes(code);
            b += OpBytes(code);
        }
    }
    return true;
}

// ---------------------------------------------------------------- raw linear

namespace {
constexpr unsigned kLinCount = 4, kLinFrames = 6, kLinOutputs = 8;
// The u16 output list is padded so that the float frames start on a multiple of 4: three outputs
// end at 8 + 6 = 14 and the frames start at 16.
unsigned LinFramesOffset(unsigned m) { return (kLinOutputs + 2 * m + 3) & ~3u; }
} // namespace

bool CheckRawLinearMap(const u8* m, const u8* begin, const u8* end, unsigned outputFloats, DataFault& fault) {
    auto off = Off(m, begin);
    if (!Inside(m, kLinOutputs, begin, end)) return fault.Set(off, "anim map @0x%llx: linear head outside its bank", off);
    const unsigned count = BE16(m + kLinCount), frames = BE16(m + kLinFrames);
    if (frames == 0) return fault.Set(off, "anim map @0x%llx: linear channel with no frames", off);
    // Count and frames are both up to 65535, so the frame data can exceed 32 bits and its size is
    // computed in 64.
    if (!Inside(m, LinFramesOffset(count) + 4 * u64(count) * frames, begin, end))
        return fault.Set(off, "anim map @0x%llx: linear frames outside its bank", off);
    // Eval stores through these indices without a test, so each one has to fit the buffer here.
    for (unsigned i = 0; i < count; ++i)
        if (BE16(m + kLinOutputs + 2 * i) >= outputFloats)
            return fault.Set(off, "anim map @0x%llx: linear output %u outside the buffer", off, BE16(m + kLinOutputs + 2 * i));
    return true;
}

bool FnRawLinearChannel::GetLength(float& length) const {
    length = mMap ? float(BE16(mMap->Bytes() + kLinFrames)) : 0.0f;
    return true;
}

// The previous time is ignored, as the result depends on the current time alone. Channel i is
// written to the slot its output index names, so slots without a channel are left untouched.
void FnRawLinearChannel::Eval(float, float time, float* out) {
    if (!mMap) return;
    const u8* m = mMap->Bytes();
    const unsigned count = BE16(m + kLinCount), frames = BE16(m + kLinFrames);
    unsigned f;
    float u;
    RawFrame(time, frames, f, u);
    const bool blend = u != 0.0f && mInterpolate;
    const u8* a = m + LinFramesOffset(count) + 4 * f * count;
    for (unsigned i = 0; i < count; ++i) {
        float va = BEFloat(a + 4 * i);
        // Frames lie back to back with count floats each, so index count + i is the same channel
        // one frame later. It is read only when blending, when RawFrame has ensured that frame
        // exists.
        out[BE16(m + kLinOutputs + 2 * i)] = blend ? va + u * (BEFloat(a + 4 * (count + i)) - va) : va;
    }
}

// ---------------------------------------------------------------- stateless

namespace {
// Both stateless layouts share the attribute, key time and index slots at 4, 8 and 12. They part
// at 16, where the rotation map has its chain slot and the vector map already has its key count,
// so the type must be known before reading further.
constexpr unsigned kSlAttr = 4, kSlTimes = 8, kSlIndex = 12, kSlChain = 16, kSlQKeys = 20, kSlQA = 22, kSlQS = 23, kSlQData = 24;
constexpr unsigned kSlFKeys = 16, kSlFA = 18, kSlFS = 19, kSlFDof = 24, kSlDofSize = 32;
// Expands a 16-bit float with a sign, 7 exponent bits and 8 mantissa bits. The top exponent bit of
// the result is always 0, so magnitudes stay below 2 and no infinity or NaN can appear. For
// example 0x7F00 becomes 0x3F800000, which is 1.0, and 0xFF00 becomes -1.0.
float HalfQ(const u8* p) {
    u32 v = BE16(p), bits = (v & 0x8000u) << 16 | (v & 0x7FFFu) << 15;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
// Only keys - 1 times are stored, the first key having none. Starting prev at 0 makes the first
// stored time at least 1, and equal neighbours are refused: 5, 9, 12 passes but 5, 9, 9 does not.
bool TimesRise(const u8* times, unsigned keys) {
    unsigned prev = 0;
    for (unsigned k = 0; k + 1 < keys; ++k) {
        unsigned f = BE16(times + 2 * k);
        if (f <= prev) return false;
        prev = f;
    }
    return true;
}
} // namespace

bool CheckStatelessMap(const u8* m, const u8* begin, const u8* end, unsigned outputFloats, DataFault& fault, int depth) {
    auto off = Off(m, begin);
    const bool q = BE16(m) == AnimTypeId::StatelessQ;
    // kSlQData and kSlFDof are both 24, so this one test covers the fixed head of either layout.
    if (!Inside(m, kSlQData, begin, end)) return fault.Set(off, "anim map @0x%llx: stateless head outside its bank", off);
    const unsigned n = BE16(m + (q ? kSlQKeys : kSlFKeys)), a = m[q ? kSlQA : kSlFA], sc = m[q ? kSlQS : kSlFS];
    if (n == 0) return fault.Set(off, "anim map @0x%llx: stateless channel with no keys", off);
    const u8* times = DeltaFormat::Slot(m + kSlTimes);
    // A null time slot is allowed. The n == 0 test above must come first, or n - 1 would wrap.
    if (times && (!Inside(times, 2u * (n - 1), begin, end) || !TimesRise(times, n)))
        return fault.Set(off, "anim map @0x%llx: stateless key times outside its bank or not rising", off);
    if (const u8* attrs = DeltaFormat::Slot(m + kSlAttr)) {
        // The entry count is read only after its own 4 bytes are known to be inside, then the
        // 8-byte entries behind it are measured.
        if (!Inside(attrs, 4, begin, end) || !Inside(attrs, 4 + 8 * u64(BE32(attrs)), begin, end))
            return fault.Set(off, "anim map @0x%llx: attribute block outside its bank", off);
    }
    const u8* index = DeltaFormat::Slot(m + kSlIndex);
    if (q) {
        // Rotations take 8 bytes: a of them for each of n keys, then sc constant ones. The index
        // holds one bone byte for each animated rotation, then one for each constant, and may be
        // absent when there are none.
        if (!Inside(m, kSlQData + 8 * (u64(a) * n + sc), begin, end) || (a + sc && !Inside(index, a + sc, begin, end)))
            return fault.Set(off, "anim map @0x%llx: stateless rotations outside its bank", off);
        if (outputFloats < kMaxPoseFloats) {
            for (unsigned i = 0; i < a + sc; ++i)
                if ((index[i] + 1u) * kSQTFloatsPerBone > outputFloats)
                    return fault.Set(off, "anim map @0x%llx: bone %u outside the pose buffer", off, index[i]);
        }
        const u8* chain = DeltaFormat::Slot(m + kSlChain);
        if (!chain) return true;
        // Only a rotation map at depth 0 may chain, and only to a vector map, which has no chain
        // of its own, so the recursion ends after one step. The object slot in front of the
        // chained map must lie in the bank as well.
        if (depth > 0 || !Inside(chain, 2, begin, end) || BE16(chain) != AnimTypeId::StatelessF3 ||
            !Inside(chain - InPlaceSlotSize(AnimTypeId::StatelessF3), InPlaceSlotSize(AnimTypeId::StatelessF3), begin, end))
            return fault.Set(off, "anim map @0x%llx: chained map is not a stateless F3 map in its bank", off);
        return CheckStatelessMap(chain, begin, end, outputFloats, fault, depth + 1);
    }
    // The parts are 32-byte records, s16 triples for each key, padding to 4, then float triples.
    // With a = 1, n = 3 and sc = 1 the keys start at 56 and end at 74, and the constants run from
    // 76 to 88. EvalKey repeats this arithmetic and must stay in step.
    const u64 keysAt = kSlFDof + u64(kSlDofSize) * a, constAt = (keysAt + 6 * u64(a) * n + 3) & ~u64(3);
    if (!Inside(m, constAt + 12 * u64(sc), begin, end) || (a + sc && !Inside(index, 2u * (a + sc), begin, end)))
        return fault.Set(off, "anim map @0x%llx: stateless vectors outside its bank", off);
    // Here the index holds float positions in the buffer, not bone numbers, and three floats are
    // written from each, hence the + 3.
    for (unsigned i = 0; i < a + sc; ++i)
        if (BE16(index + 2 * i) + 3u > outputFloats)
            return fault.Set(off, "anim map @0x%llx: output %u outside the pose buffer", off, BE16(index + 2 * i));
    return true;
}

unsigned FnStatelessBase::Keys() const {
    return mMap ? BE16(mMap->Bytes() + (GetType() == AnimTypeId::StatelessQ ? kSlQKeys : kSlFKeys)) : 0;
}
const u8* FnStatelessBase::KeyTimes() const { return mMap ? DeltaFormat::Slot(mMap->Bytes() + kSlTimes) : nullptr; }
const AttributeBlock* FnStatelessBase::GetAttributes() const {
    return mMap ? reinterpret_cast<const AttributeBlock*>(DeltaFormat::Slot(mMap->Bytes() + kSlAttr)) : nullptr;
}

// With stored times the length is one more than the last key's time: four keys with times 5, 9, 12
// give 13. Without them, or with a single key, it is the key count, and without a map it is 0.
bool FnStatelessBase::GetLength(float& length) const {
    const unsigned n = Keys();
    const u8* times = KeyTimes();
    length = times && n >= 2 ? float(BE16(times + 2 * (n - 2)) + 1) : float(n);
    return true;
}

// The rate is looked up when first needed and kept in mFps, where 0 means not read yet. Switching
// the mode off only stops the scaling of time.
void FnStatelessBase::UseFPS(bool on) {
    mUseFps = on;
    unsigned char fps = 0;
    if (on && mFps == 0 && GetAttribute(kAttributeFrameRate, fps)) mFps = fps;
}

bool FnStatelessQ::EvalSQT(float time, float* sqt, const BoneMask* mask) {
    if (!mMap || Keys() == 0) return false;
    // Turns seconds into frames: at a rate of 30, time 0.5 becomes 15.
    if (mUseFps) time *= float(mFps);
    const u8* m = mMap->Bytes();
    const unsigned n = Keys(), a = m[kSlQA], sc = m[kSlQS];
    // The key picked last time is passed in and then replaced, so the object carries its position
    // from one call to the next.
    KeyPick pick = PickKey(time, int(n), KeyTimes(), mCachedKey);
    mCachedKey = u16(pick.mKey);
    mLastMask = mask;
    const u8* bones = DeltaFormat::Slot(m + kSlIndex);
    const u8* keys = m + kSlQData;
    for (unsigned i = 0; i < a; ++i) {
        if (mask && !mask->GetBone(bones[i])) continue;
        float* r = sqt + bones[i] * kSQTFloatsPerBone + kSQTRotation;
        // Keys are stored whole, one after another, so rotation i of the next key lies 8 * a bytes
        // further on.
        const u8* ka = keys + 8 * (unsigned(pick.mKey) * a + i);
        for (int c = 0; c < 4; ++c) {
            float va = HalfQ(ka + 2 * c);
            // Each component is blended on its own and the result is not normalised here.
            r[c] = pick.mInterpolate ? va + pick.mT * (HalfQ(ka + 8 * a + 2 * c) - va) : va;
        }
    }
    // Constant rotations follow all the animated keys in the data, and their bones follow the
    // animated bones in the index.
    for (unsigned i = 0; i < sc; ++i) {
        if (mask && !mask->GetBone(bones[a + i])) continue;
        float* r = sqt + bones[a + i] * kSQTFloatsPerBone + kSQTRotation;
        for (int c = 0; c < 4; ++c) r[c] = HalfQ(keys + 8 * (a * n + i) + 2 * c);
    }
    // The chained vector map is evaluated at the key and fraction already picked here, so its key
    // times are not consulted. The type is tested before the cast. If no object can be had, the
    // rotations stand and the call still succeeds.
    if (const u8* chain = DeltaFormat::Slot(m + kSlChain)) {
        auto* f3 = MemoryPoolManager::gMemoryManager
                       ? MemoryPoolManager::gMemoryManager->NewFnAnimAux(reinterpret_cast<AnimMemoryMap*>(const_cast<u8*>(chain)))
                       : nullptr;
        if (f3 && f3->GetType() == AnimTypeId::StatelessF3)
            static_cast<FnStatelessF3*>(f3)->EvalKey(unsigned(pick.mKey), pick.mT, pick.mInterpolate, sqt, mask);
    }
    return true;
}

bool FnStatelessF3::EvalSQT(float time, float* sqt, const BoneMask* mask) {
    if (!mMap || Keys() == 0) return false;
    if (mUseFps) time *= float(mFps);
    KeyPick pick = PickKey(time, int(Keys()), KeyTimes(), mCachedKey);
    EvalKey(unsigned(pick.mKey), pick.mT, pick.mInterpolate, sqt, mask);
    return true;
}

void FnStatelessF3::EvalKey(unsigned key, float t, bool interpolate, float* sqt, const BoneMask* mask) {
    const u8* m = mMap->Bytes();
    const unsigned n = Keys(), a = m[kSlFA], sc = m[kSlFS];
    // The key may come from a rotation map with more keys than this one, so it is clamped to the
    // last key. The last key has no successor and cannot be interpolated.
    if (key >= n) key = n - 1;
    if (key + 1 >= n) interpolate = false;
    mCachedKey = u16(key);
    mLastMask = mask;
    const u8* outputs = DeltaFormat::Slot(m + kSlIndex);
    const u8* keys = m + kSlFDof + kSlDofSize * a;
    const u8* consts = m + ((kSlFDof + kSlDofSize * a + 6 * a * n + 3) & ~3u);
    for (unsigned i = 0; i < a + sc; ++i) {
        unsigned o = BE16(outputs + 2 * i);
        // The mask works on bones, so the float position is divided by 12: output 20 is the
        // translation of bone 1, 12 + 8.
        if (mask && !mask->GetBone(u8(o / kSQTFloatsPerBone))) continue;
        for (int c = 0; c < 3; ++c) {
            // Entries from a onwards are constants, stored as full floats and needing no scale.
            if (i >= a) {
                sqt[o + c] = BEFloat(consts + 12 * (i - a) + 4 * c);
                continue;
            }
            // Keys are s16 steps of a scale held per component at byte 16 of the entry's record,
            // so a stored 200 with scale 0.01 yields 2.0.
            const float scale = BEFloat(m + kSlFDof + kSlDofSize * i + 16 + 4 * c);
            const float va = float(s16(BE16(keys + 6 * (key * a + i) + 2 * c))) * scale;
            const float vb = interpolate ? float(s16(BE16(keys + 6 * ((key + 1) * a + i) + 2 * c))) * scale : va;
            sqt[o + c] = va + t * (vb - va) * (interpolate ? 1.0f : 0.0f);
        }
    }
}

// ---------------------------------------------------------------- events

namespace {
constexpr unsigned kRawEventCount = 4, kRawEvents = 8, kRawEventSize = 16;
float RawEventTime(const u8* m, unsigned i) { return BEFloat(m + kRawEvents + i * kRawEventSize + 4); }
} // namespace

bool CheckRawEventMap(const u8* m, const u8* begin, const u8* end, DataFault& fault) {
    if (!Inside(m, kRawEvents, begin, end)) return fault.Set(Off(m, begin), "anim map @0x%llx: event head outside its bank", Off(m, begin));
    // The count is widened to 64 bits so that multiplying by 16 cannot wrap and let an oversized
    // count through.
    u64 n = BE32(m + kRawEventCount);
    if (!Inside(m, kRawEvents + n * kRawEventSize, begin, end))
        return fault.Set(Off(m, begin), "anim map @0x%llx: events outside its bank", Off(m, begin));
    for (u64 i = 0; i < n; ++i) {
        // The handler number indexes the caller's handler table, so its limit is that table's
        // size.
        u32 h = BE32(m + kRawEvents + i * kRawEventSize);
        if (h >= kEventHandlerTableSize) return fault.Set(Off(m, begin), "anim map @0x%llx: event handler %u", Off(m, begin), h);
    }
    return true;
}

// Fires the events after p and up to and including t, keeping mCursor near the place so that
// steady playback need not search. Event times must ascend. With events at 2, 6 and 9, a step from
// 1 to 6 fires 2 and 6, and a step from 7 to 3 is taken as a wrap and fires 9, then 2.
bool FnRawEventChannel::EvalEvent(float p, float t, EventHandler** handlers, void* context) {
    if (!mMap) return false;
    const u8* m = mMap->Bytes();
    const int n = int(BE32(m + kRawEventCount));
    auto fire = [&](int i) {
        const u8* e = m + kRawEvents + unsigned(i) * kRawEventSize;
        unsigned h = BE32(e);
        // Events whose handler is missing are passed over silently; the cursor moves past them all
        // the same.
        if (!handlers || h >= kEventHandlerTableSize || !handlers[h]) return;
        EventRecord record{h, BEFloat(e + 4), BEFloat(e + 8), BEFloat(e + 12)};
        handlers[h]->HandleEvent(record, t, context);
    };
    if (n == 0) { // nothing to fire, and no cursor to clamp to E - 1
        mLastTime = t;
        return true;
    }
    int& c = mCursor;
    if (c < 0) c = 0;
    if (c > n) c = n;
    // Playback jumped back since the last call, so the cursor is moved back to just after the last
    // event at or before p.
    if (p < mLastTime) {
        int i = c < n ? c : n - 1;
        while (i >= 0 && RawEventTime(m, unsigned(i)) > p) --i;
        c = i + 1;
    }
    while (c < n && RawEventTime(m, unsigned(c)) <= p) ++c;
    // An empty step has no events strictly after p, so the cursor backs up over those at exactly t
    // and the loop below fires them.
    if (p == t) {
        if (c > n - 1) c = n - 1;
        while (c > 0 && RawEventTime(m, unsigned(c - 1)) >= t) --c;
    } else if (t < p) {
        // Time ran backwards within the step, which means a loop: the rest of the list fires
        // first, then the cursor restarts for the events up to t.
        for (; c < n; ++c) fire(c);
        c = 0;
    }
    for (; c < n && RawEventTime(m, unsigned(c)) <= t; ++c) fire(c);
    // Keeps the cursor on a real event. The last event does not fire again on the next step,
    // because the skip loop passes events at or before p.
    if (c > n - 1) c = n - 1;
    mLastTime = t;
    return true;
}

bool FnCsisEventChannel::EvalEvent(float p, float t, EventHandler** handlers, void* context) {
    if (!mMap) return false;
    reinterpret_cast<const CsisEventChannel*>(mMap)->Eval(p, t, mCursor, mLastTime, handlers, kEventHandlerTableSize, context);
    return true;
}

// ---------------------------------------------------------------- phase

namespace {
constexpr unsigned kPhaseFrames = 4, kPhaseValue = 6, kPhaseFlags = 8, kPhaseHead = 9, kPhaseBlock = 10;
// Frames between stored samples. The lowest set bit among 8, 16, 32 and 64 wins, and with none set
// there is a sample for each frame.
unsigned Spacing(u8 flags) { return flags & 8 ? 1 : flags & 16 ? 2 : flags & 32 ? 4 : flags & 64 ? 8 : 1; }
// The byte at kPhaseHead gives the distance from offset 10 to the samples, with a minimum of 2, so
// they never start before offset 12.
const u8* Samples(const u8* m) { return m + kPhaseBlock + (m[kPhaseHead] > 2 ? m[kPhaseHead] : 2); }
// Samples up to and including the one on or after the last frame.
unsigned SampleCount(const u8* m) {
    // With 10 frames and a spacing of 4 this is 9 / 4 + 1 = 3 samples, at frames 0, 4 and 8. Eval
    // extrapolates to reach frame 9.
    unsigned n = BE16(m + kPhaseFrames), s = Spacing(m[kPhaseFlags]);
    return n ? (n - 1) / s + 1 : 0;
}
// Maps the byte range onto degrees: 0 is -180, 51 is -108 and 255 is 180.
float Angle(u8 b) { return float(b) * 360.0f / 255.0f - 180.0f; }
} // namespace

bool CheckPhaseMap(const u8* m, const u8* begin, const u8* end, DataFault& fault) {
    if (!Inside(m, kPhaseBlock, begin, end)) return fault.Set(Off(m, begin), "anim map @0x%llx: phase head outside its bank", Off(m, begin));
    // MapTime and Eval subtract 1 from the frame and sample counts, so both need at least one
    // frame.
    if (BE16(m + kPhaseFrames) == 0) return fault.Set(Off(m, begin), "anim map @0x%llx: phase channel with no frames", Off(m, begin));
    if (!Inside(Samples(m), SampleCount(m), begin, end))
        return fault.Set(Off(m, begin), "anim map @0x%llx: phase samples outside its bank", Off(m, begin));
    return true;
}

// Values derived from the map are cached here and must be refreshed whenever the map changes; Eval
// divides by mSpacing. mInverse is set when the lowest flag bit is clear.
void FnPhaseChan::SetAnimMemoryMap(AnimMemoryMap* map) {
    FnAnimMemoryMap::SetAnimMemoryMap(map);
    mCachedKey = 0;
    mValue = map ? BE16(map->Bytes() + kPhaseValue) : 0;
    mInverse = map ? !(map->Bytes()[kPhaseFlags] & 1) : 0;
    mSpacing = u8(map ? Spacing(map->Bytes()[kPhaseFlags]) : 1);
}

bool FnPhaseChan::GetLength(float& length) const {
    length = mMap ? float(BE16(mMap->Bytes() + kPhaseFrames)) : 0.0f;
    return true;
}

float FnPhaseChan::MapTime(float time) const {
    const u8* m = mMap->Bytes();
    const float last = float(BE16(m + kPhaseFrames) - 1);
    if (!(time == time) || last <= 0.0f) return 0.0f;
    auto mod = [&](float v) {
        float q = v / last;
        // Drops whole loops from v. Beyond 1e9 loops the quotient is not converted and the result
        // is simply 0.
        return q < 1.0e9f ? v - last * float(static_cast<long long>(q)) : 0.0f;
    };
    // With the loop flag and last = 10, time 23 maps to 3 and -3 maps to 7. A time of exactly last
    // stays there and does not become 0.
    if (m[kPhaseFlags] & 2) {
        if (time < 0.0f) return last - mod(-time);
        if (time > last) return mod(time - last);
        return time;
    }
    // Without the loop flag the time stays on the samples.
    return time < 0.0f ? 0.0f : time > last ? last : time;
}

void FnPhaseChan::Eval(float, float time, float* out) {
    if (!mMap) return;
    const u8* m = mMap->Bytes();
    const float t = MapTime(time);
    const unsigned s = mSpacing, count = SampleCount(m);
    unsigned i = unsigned(static_cast<int>(t)) / s;
    if (i > count - 1) i = count - 1;
    // h is the distance past sample i in units of the spacing: with spacing 4, t = 6 gives i = 1
    // and h = 0.5.
    const float h = (t - float(i * s)) / float(s);
    const u8* samples = Samples(m);
    const float a0 = Angle(samples[i]);
    // Past the final sample the line through the last two is continued. For 10 frames at spacing
    // 4, t = 9 gives i = 2 and h = 0.25, so the result is 1.25 times sample 2 less 0.25 times
    // sample 1.
    if (i + 1 < count) out[0] = (1.0f - h) * a0 + h * Angle(samples[i + 1]);
    else if (i > 0) out[0] = (1.0f + h) * a0 - h * Angle(samples[i - 1]);
    else out[0] = a0;
}

// ---------------------------------------------------------------- state

namespace {
constexpr unsigned kStateLength = 4, kStateKeys = 6, kStateFields = 8, kStateRecord = 9, kStateDescriptors = 10;
unsigned KeysOffset(unsigned fields) { return (kStateDescriptors + 2 * fields + 3) & ~3u; }
unsigned StoredBits(unsigned form) { return form == 0 ? 1 : form == 1 ? 2 : form == 2 ? 4 : form == 3 ? 8 : form == 4 ? 16 : 32; }
} // namespace

bool CheckRawStateMap(const u8* m, const u8* begin, const u8* end, DataFault& fault) {
    auto off = Off(m, begin);
    if (!Inside(m, kStateDescriptors, begin, end)) return fault.Set(off, "anim map @0x%llx: state head outside its bank", off);
    const unsigned keys = BE16(m + kStateKeys), fields = m[kStateFields], record = m[kStateRecord];
    if (!Inside(m, KeysOffset(fields) + u64(keys) * record, begin, end))
        return fault.Set(off, "anim map @0x%llx: state keys outside its bank", off);
    // A key record opens with its float time, so it cannot be shorter than 4 bytes.
    if (keys && record < 4) return fault.Set(off, "anim map @0x%llx: state record of %u bytes", off, record);
    // The bytes a key's fields take, the way Decode walks them.
    unsigned byte = 0, bit = 0;
    for (unsigned f = 0; f < fields; ++f) {
        // The descriptor packs the stored form in the top 3 bits, the destination size less one in
        // the next 2, and the destination offset in the low 8. For example 0x6805 is form 3, an
        // 8-bit value, written as 2 bytes at offset 5.
        unsigned d = BE16(m + kStateDescriptors + 2 * f), form = d >> 13, size = ((d >> 11) & 3) + 1, at = d & 0xFF;
        if (form > 5) return fault.Set(off, "anim map @0x%llx: state field %u of form %u", off, f, form);
        // Size 3 is exempt because Decode writes nothing for it.
        if (size != 3 && at + size > kMaxStateBytes)
            return fault.Set(off, "anim map @0x%llx: state field %u at %u + %u past the %u-byte state", off, f, at, size, kMaxStateBytes);
        unsigned bits = StoredBits(form);
        if (bits < 8) {
            // Decode takes a small field from a single byte, so fields of 4, 2 and 4 bits in a row
            // are refused: the third would end at bit 10.
            bit += bits;
            if (bit > 8) return fault.Set(off, "anim map @0x%llx: state field %u across a byte", off, f);
        } else {
            byte += bits / 8;
        }
        if (bit >= 8) ++byte, bit = 0;
    }
    // The 4 bytes of key time count towards the record, and a partly used last byte counts as a
    // whole one.
    if (keys && 4u + byte + (bit ? 1 : 0) > record) return fault.Set(off, "anim map @0x%llx: state fields past their record", off);
    return true;
}

void FnRawStateChan::Decode(unsigned key, State* state) const {
    const u8* m = mMap->Bytes();
    const unsigned fields = m[kStateFields], record = m[kStateRecord];
    // Field data starts after the key's 4-byte time.
    const u8* p = m + KeysOffset(fields) + key * record + 4;
    unsigned bit = 0;
    for (unsigned f = 0; f < fields; ++f) {
        unsigned d = BE16(m + kStateDescriptors + 2 * f), form = d >> 13, size = ((d >> 11) & 3) + 1, at = d & 0xFF;
        unsigned bits = StoredBits(form);
        u32 v;
        if (bits < 8) {
            // Small fields are taken from the high bit down. In byte 0xB4 a 1-bit, a 2-bit and a
            // 4-bit field read 1, 1 and 10.
            v = (unsigned(*p) >> (8 - bit - bits)) & ((1u << bits) - 1);
            bit += bits;
        } else {
            v = bits == 8 ? *p : bits == 16 ? BE16(p) : BE32(p);
            p += bits / 8;
        }
        if (bit >= 8) ++p, bit = 0;
        // Wider destinations are filled with zeros and narrower ones keep the low bits. Multi-byte
        // values are stored in the machine's own order, through memcpy because the offset need not
        // be aligned. State bytes that no field names are left alone.
        if (size == 1) state->mBytes[at] = u8(v);
        else if (size == 2) { u16 s = u16(v); std::memcpy(state->mBytes + at, &s, 2); }
        else if (size == 4) std::memcpy(state->mBytes + at, &v, 4);
        // size 3 decodes and stores nothing
    }
}

bool FnRawStateChan::GetLength(float& length) const {
    length = mMap ? float(BE16(mMap->Bytes() + kStateLength)) : 0.0f;
    return true;
}

// Holds the state of the last key at or before time, with no blending, searching from the key used
// last. Key times must ascend. A time before the first key gives key 0.
bool FnRawStateChan::EvalState(float time, State* state) {
    if (!mMap || !state) return false;
    const u8* m = mMap->Bytes();
    const unsigned keys = BE16(m + kStateKeys), record = m[kStateRecord];
    if (keys == 0) return false;
    auto T = [&](unsigned k) { return BEFloat(m + KeysOffset(m[kStateFields]) + k * record); };
    unsigned c = mCachedKey < keys ? mCachedKey : 0;
    // The backward search stops on the key after the wanted one, hence the final step down. With
    // keys at 0, 4 and 8 and c = 2, time 5 stops at once and steps to key 1.
    if (time >= T(c)) {
        while (c + 1 < keys && T(c + 1) <= time) ++c;
    } else {
        while (c > 0 && !(T(c - 1) <= time)) --c;
        c = c > 0 ? c - 1 : 0;
    }
    Decode(c, state);
    mCachedKey = c;
    return true;
}

// Reports the first key strictly later than time whose state passes the test. It does not wrap
// round to earlier keys, and found is left unchanged when nothing matches.
bool FnRawStateChan::FindTime(const StateTest& test, float time, float& found) {
    if (!mMap) return false;
    const u8* m = mMap->Bytes();
    const unsigned keys = BE16(m + kStateKeys), record = m[kStateRecord];
    for (unsigned k = 0; k < keys; ++k) {
        float t = BEFloat(m + KeysOffset(m[kStateFields]) + k * record);
        if (t <= time) continue;
        // Each key is decoded into a zeroed state, so bytes without a field compare as 0 and
        // nothing carries over from the key before.
        State s{};
        Decode(k, &s);
        if (test.Test(s)) {
            found = t;
            return true;
        }
    }
    return false;
}

} // namespace UqGL4Anim
