// Decoding of the five quantised delta codecs: key selection, the running sum
// over a bin's deltas, interpolation towards the next key, constant channels.
#include "anim/lib/delta_codecs.h"

#include "anim/lib/anim_pool.h"
#include "anim/lib/delta_codec_format.h"

#include <cmath>
#include <cstring>

namespace UqGL4Anim {

using namespace DeltaFormat;

namespace {
// Turns a time into bone rotations or float channels by rebuilding a quantised key from the full
// key at the head of its bin plus the deltas after it. SetAnimMemoryMap must come first: it takes
// counts and pointers from the map and drops the cached key. Each evaluation then calls PickKey,
// decides whether the running sum can continue or must restart from the bin's full key, adds
// deltas, blends towards the next key and writes the constant channels. The accumulator and
// mCachedKey belong together, since the sum means nothing without the key it stands at. Map
// contents are used here without range checks, so a map has to pass CheckDeltaCodecMap beforehand.
float Unit16(u16 u) { return float(u) * 2.0f / 65535.0f - 1.0f; }
// The width form of Unit16: 0..65535 becomes 0..2 without the shift to -1, as a range must not
// carry an offset.
float Span16(u16 u) { return float(u) * 2.0f / 65535.0f; }
constexpr float kPi = 3.14159265358979323846f;
} // namespace

// Finds the key at or before time, and how far time lies towards the next one. Without a table,
// keys sit on whole frames: time 3.25 of 10 keys gives key 3 and mT 0.25. cachedKey just tells the
// table search where to begin.
KeyPick PickKey(float time, int keyCount, const u8* keyTimes, int cachedKey) {
    KeyPick pick{0, 0.0f, false};
    // The negated comparison is also true for NaN, which a plain "less than" would let through.
    if (!(time > -1.0e9f)) time = std::isnan(time) ? 0.0f : -1.0e9f; // keeps the truncation defined
    if (time > 1.0e9f) time = 1.0e9f;
    const int frame = static_cast<int>(time);
    if (!keyTimes || keyCount < 2) {
        pick.mKey = frame < 0 ? 0 : (frame > keyCount - 1 ? keyCount - 1 : frame);
        // With a key count of 0 the clamp above yields -1; callers divide the key as unsigned, so
        // it is raised to 0.
        if (pick.mKey < 0) pick.mKey = 0;
        pick.mT = time - float(frame);
        pick.mInterpolate = time != float(frame);
    } else {
        // Entry j is the time of key j + 1; key 0 has no entry and lies at time 0.
        auto at = [&](int j) { return int(BE16(keyTimes + 2 * j)); };
        if (frame < at(0)) {
            pick.mKey = 0;
            pick.mT = time / float(at(0));
            pick.mInterpolate = time != 0.0f;
        } else {
            // Starts at the cached key's own entry, so steady playback moves by few steps. A
            // cached key of -1 starts at entry 0, and a stale one beyond the table is pulled back
            // to its last entry.
            int j = cachedKey - 1 > 0 ? cachedKey - 1 : 0;
            if (j > keyCount - 2) j = keyCount - 2;
            while (at(j) > frame && j > 0) --j;
            while (j < keyCount - 2 && at(j + 1) <= frame) ++j;
            pick.mKey = j + 1;
            if (pick.mKey < keyCount - 1) {
                // With the table 4, 10, 12 and time 7.5, the search ends at entry 0, so the key is
                // 1 and mT is (7.5 - 4) / (10 - 4) = 0.583.
                const float from = float(at(pick.mKey - 1));
                pick.mT = (time - from) / (float(at(pick.mKey)) - from);
                pick.mInterpolate = time != from;
            }
        }
    }
    // The last key has no successor. The decoders rely on this when they read key + 1 without a
    // test of their own.
    if (pick.mKey >= keyCount - 1) pick.mInterpolate = false;
    return pick;
}

// Linear blend followed by normalising. The sign of b is not adjusted to a, so neighbours are
// blended as stored. A sum of zero length is passed on undivided, and the local q lets out be the
// same array as a or b.
void FastPolarizedQuatBlend(float t, const float* a, const float* b, float* out) {
    float q[4];
    float length = 0.0f;
    for (int i = 0; i < 4; ++i) {
        q[i] = a[i] + t * (b[i] - a[i]);
        length += q[i] * q[i];
    }
    length = std::sqrt(length);
    for (int i = 0; i < 4; ++i) out[i] = length > 0.0f ? q[i] / length : q[i];
}

// The cross term is b x a, so this is the Hamilton product b * a: rotation a acts first, then b.
// Argument order therefore matters to callers. The results are held in locals until the end, so
// out may overlap an input.
void QuatMult(const float* a, const float* b, float* out) {
    const float x = a[3] * b[0] + b[3] * a[0] + b[1] * a[2] - b[2] * a[1];
    const float y = a[3] * b[1] + b[3] * a[1] + b[2] * a[0] - b[0] * a[2];
    const float z = a[3] * b[2] + b[3] * a[2] + b[0] * a[1] - b[1] * a[0];
    const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// Angles are in radians. The x rotation acts first, then y, then z, which matches chaining the
// three single rotations through QuatMult in that order.
void EulToQuat(float x, float y, float z, float* out) {
    const float cx = std::cos(x / 2), sx = std::sin(x / 2);
    const float cy = std::cos(y / 2), sy = std::sin(y / 2);
    const float cz = std::cos(z / 2), sz = std::sin(z / 2);
    out[0] = sx * cy * cz - cx * sy * sz;
    out[1] = cx * sy * cz + sx * cy * sz;
    out[2] = cx * cy * sz - sx * sy * cz;
    out[3] = cx * cy * cz + sx * sy * sz;
}

void DeltaQRecoverW(bool negative, float* q) {
    const float s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
    if (s > 1.0f) {
        const float r = std::sqrt(s);
        for (int i = 0; i < 3; ++i) q[i] /= r;
        q[3] = 0.0f;
        return;
    }
    q[3] = std::sqrt(1.0f - s);
    if (negative) q[3] = -q[3];
}

// ---- shared ----

bool FnDeltaCodec::GetLength(float& length) const {
    if (!mMap) return false;
    // The last table entry is the last key's time, and that key lasts one more frame: 4 keys with
    // times 4, 10, 12 give 13. Without a table the length is the key count.
    length = mKeyTimes && mKeyCount >= 2 ? float(BE16(mKeyTimes + 2 * (mKeyCount - 2))) + 1.0f : float(mKeyCount);
    return true;
}

// The negative test has to come first, as the later lines treat the cached key as unsigned. A key
// at the head of a bin is stored in full, so loading it beats summing back to it. Staying on the
// same key elsewhere needs no restart and adds no deltas.
bool FnDeltaCodec::MustRestart(int key, bool reverseAllowed) const {
    if (mCachedKey < 0) return true;
    if (unsigned(mCachedKey) / mBinKeys != unsigned(key) / mBinKeys) return true;
    if (unsigned(key) % mBinKeys == 0) return true;
    return key < mCachedKey && !reverseAllowed;
}

// A block already in the slot is returned as it is, so repeated calls allocate once. Null comes
// back when nothing is held and the size is zero or there is no memory manager.
void* FnDeltaCodec::TakeBlock(unsigned bytes, void*& slot) {
    if (!slot && bytes && MemoryPoolManager::gMemoryManager) slot = MemoryPoolManager::gMemoryManager->NewBlockAux(bytes);
    return slot;
}

// Clears the slot, which makes a second call do nothing.
void FnDeltaCodec::GiveBlock(void*& slot) {
    if (slot && MemoryPoolManager::gMemoryManager) MemoryPoolManager::gMemoryManager->DeleteBlockAux(slot);
    slot = nullptr;
}

namespace {

// Bins, then the constant arrays, of the rotation maps.
void QGeometry(const u8* m, unsigned minRangeSize, unsigned& binSize, const u8*& bins, const u8*& constIndices,
               const u8*& constValues) {
    // Must agree with the layout in CheckDeltaCodecMap. For DeltaQ with 2 animated bones, 5 keys,
    // k = 4 and 1 constant bone: bins start at 42, one full bin takes 30 and the last 12, so the
    // constant indices lie at 84 and their values at RoundEven(85) = 86.
    const unsigned keys = BE16(m + kQKeyCount), animated = m[kQAnimated], constant = m[kQConstant];
    const unsigned k = BinKeys(m[kQShift]);
    binSize = BinSize(animated, kQPhysicalSize, kQDeltaSize, k);
    bins = m + kQMinRanges + minRangeSize * animated;
    const unsigned rest = keys % k;
    const unsigned total = (keys / k) * binSize + (rest ? LastQBinSize(animated, rest) : 0);
    constIndices = bins + total;
    const unsigned off = RoundEven(static_cast<unsigned>(constIndices - m) + constant);
    constValues = m + off;
}

} // namespace

// ---- DeltaQ ----

FnDeltaQ::~FnDeltaQ() { GiveBlock(mAccumulator); }

// The map is read at once and must not be null. The members keep pointers into its bytes, so it
// has to stay loaded while this object evaluates.
void FnDeltaQ::SetAnimMemoryMap(AnimMemoryMap* map) {
    FnAnimMemoryMap::SetAnimMemoryMap(map);
    const u8* m = map->Bytes();
    mKeyCount = BE16(m + kQKeyCount);
    mAnimated = m[kQAnimated];
    mConstant = m[kQConstant];
    mBinKeys = BinKeys(m[kQShift]);
    mKeyTimes = Slot(m + kQKeyTimes);
    mIndices = Slot(m + kQBones);
    mMinRanges = m + kQMinRanges;
    QGeometry(m, kQMinRangeSize, mBinSize, mBins, mConstIndices, mConstValues);
    // The running sum belongs to the previous map; -1 makes the next evaluation load a full key.
    mCachedKey = -1;
}

// The first word holds x in its upper 15 bits and the sign of w in bit 0, hence the divisor 32767.
// 0xFFFF there means x = 1 with a negative w.
void FnDeltaQ::Physical(unsigned bin, unsigned bone, float* q) const {
    const u8* p = Bin(bin) + bone * kQPhysicalSize;
    const u16 u0 = BE16(p);
    q[0] = float(u0 >> 1) * 2.0f / 32767.0f - 1.0f;
    q[1] = Unit16(BE16(p + 2));
    q[2] = Unit16(BE16(p + 4));
    DeltaQRecoverW(u0 & 1, q);
}

// Applies the step from key pos to pos + 1 of the bin, or takes it back with sign -1. Steps follow
// the bin's full keys, grouped by step and then bone: with 2 bones, step 1 of bone 0 lies at 12 +
// 2 * 3 = 18. Each byte scales between the bone's minimum and minimum plus range; x has just 7
// bits because bit 0 is a sign. w is left stale for the caller to recover.
void FnDeltaQ::AddDelta(unsigned bin, unsigned pos, unsigned bone, float sign, float* q) const {
    const u8* d = Bin(bin) + mAnimated * kQPhysicalSize + (pos * mAnimated + bone) * kQDeltaSize;
    const u8* r = mMinRanges + bone * kQMinRangeSize;
    q[0] += sign * (float(d[0] >> 1) * Span16(BE16(r + 6)) / 127.0f + Unit16(BE16(r)));
    q[1] += sign * (float(d[1]) * Span16(BE16(r + 8)) / 255.0f + Unit16(BE16(r + 2)));
    q[2] += sign * (float(d[2]) * Span16(BE16(r + 10)) / 255.0f + Unit16(BE16(r + 4)));
}

// The bit gives the sign of w at key pos + 1, the key this step arrives at.
bool FnDeltaQ::DeltaSign(unsigned bin, unsigned pos, unsigned bone) const {
    return (Bin(bin)[mAnimated * kQPhysicalSize + (pos * mAnimated + bone) * kQDeltaSize] & 1) != 0;
}

bool FnDeltaQ::EvalSQT(float time, float* sqt, const BoneMask* mask) { return EvalSQTMasked(time, mask, sqt); }

bool FnDeltaQ::EvalSQTMasked(float time, const BoneMask* mask, float* sqt) {
    if (!mMap) return false;
    if (mAnimated && !TakeBlock(mAnimated * 16, mAccumulator)) return false;
    float* acc = static_cast<float*>(mAccumulator);
    if (mAnimated) {
        const KeyPick pick = PickKey(time, int(mKeyCount), mKeyTimes, mCachedKey);
        const unsigned k = unsigned(pick.mKey), bin = k / mBinKeys, p = k % mBinKeys;
        const bool restart = MustRestart(pick.mKey, FnAnim::gReverseDeltaSumEnabled);
        // Position within the bin that the accumulator stands at, counted in steps already added.
        const unsigned start = restart ? 0 : unsigned(mCachedKey) % mBinKeys;
        for (unsigned i = 0; i < mAnimated; ++i) {
            if (mask && !mask->GetBone(mIndices[i])) continue;
            float* q = acc + 4 * i;
            if (restart) Physical(bin, i, q);
            // In bins of 4, going from key 5 to key 7 has start 1 and p 3, so steps 1 and 2 are
            // added. Going back from 7 to 5 subtracts steps 2 and 1 in the loop below.
            for (unsigned pos = start; pos < p; ++pos) AddDelta(bin, pos, i, 1.0f, q);
            for (unsigned pos = start; pos > p; --pos) AddDelta(bin, pos - 1, i, -1.0f, q);
            // p - 1 cannot wrap: p = 0 forces a restart, which makes start 0 as well. Without any
            // step, q already has its w.
            if (start != p) DeltaQRecoverW(DeltaSign(bin, p - 1, i), q);

            float* out = sqt + mIndices[i] * kSQTFloatsPerBone + kSQTRotation;
            if (!pick.mInterpolate) {
                std::memcpy(out, q, 16);
                continue;
            }
            float next[4];
            // The next key opens a new bin, where it is stored in full. Otherwise it is one step
            // on, added to a copy so that the accumulator stays at the current key.
            if ((k + 1) / mBinKeys != bin) {
                Physical(bin + 1, i, next);
            } else {
                std::memcpy(next, q, 16);
                AddDelta(bin, p, i, 1.0f, next);
                DeltaQRecoverW(DeltaSign(bin, p, i), next);
            }
            FastPolarizedQuatBlend(pick.mT, q, next, out);
        }
        mCachedKey = pick.mKey;
    }
    // Constant bones do not depend on time and use the same packing as Physical. They are written
    // on each call because nothing here assumes the output kept them.
    for (unsigned j = 0; j < mConstant; ++j) {
        const unsigned bone = mConstIndices[j];
        if (mask && !mask->GetBone(bone)) continue;
        const u8* p = mConstValues + j * kQPhysicalSize;
        float* out = sqt + bone * kSQTFloatsPerBone + kSQTRotation;
        const u16 u0 = BE16(p);
        out[0] = float(u0 >> 1) * 2.0f / 32767.0f - 1.0f;
        out[1] = Unit16(BE16(p + 2));
        out[2] = Unit16(BE16(p + 4));
        DeltaQRecoverW(u0 & 1, out);
    }
    return true;
}

// ---- DeltaQFast ----

FnDeltaQFast::~FnDeltaQFast() { GiveBlock(mBlock); }

void FnDeltaQFast::SetAnimMemoryMap(AnimMemoryMap* map) {
    FnAnimMemoryMap::SetAnimMemoryMap(map);
    const u8* m = map->Bytes();
    mKeyCount = BE16(m + kQKeyCount);
    mAnimated = m[kQAnimated];
    mConstant = m[kQConstant];
    mBinKeys = BinKeys(m[kQShift]);
    mKeyTimes = Slot(m + kQKeyTimes);
    mIndices = Slot(m + kQBones);
    mMinRanges = m + kQMinRanges;
    QGeometry(m, kQFastMinRangeSize, mBinSize, mBins, mConstIndices, mConstValues);
    mCachedKey = mNextKey = -1;
    mCacheMask = nullptr;
    // The block's size depends on the animated count, and TakeBlock would keep the old one, so it
    // is released first.
    GiveBlock(mBlock);
    mDecoded = mAccumulator = mNext = nullptr;
    // 64 bytes per bone are 16 floats: 8 for decoded minima and ranges, 4 for the current key and
    // 4 for the next. If this fails the three pointers stay null and EvalSQT returns false.
    if (!mAnimated || !TakeBlock(mAnimated * 64, mBlock)) return;
    mDecoded = static_cast<float*>(mBlock);
    mAccumulator = mDecoded + 8 * mAnimated;
    mNext = mAccumulator + 4 * mAnimated;
    for (unsigned i = 0; i < mAnimated; ++i) {
        const u8* r = mMinRanges + i * kQFastMinRangeSize;
        for (int c = 0; c < 4; ++c) {
            mDecoded[8 * i + c] = Unit16(BE16(r + 2 * c));
            mDecoded[8 * i + 4 + c] = Span16(BE16(r + 8 + 2 * c));
        }
    }
}

// Each word gives 12 bits to x, y or z, and the three low nibbles join into w, first word highest.
// Words 0x800F, 0x8000, 0x8001 give w = 0xF01 = 3841, or about 0.876. As w is stored, no recovery
// from unit length is needed.
void FnDeltaQFast::Physical(unsigned bin, unsigned bone, float* q) const {
    const u8* p = Bin(bin) + bone * kQPhysicalSize;
    const u16 u0 = BE16(p), u1 = BE16(p + 2), u2 = BE16(p + 4);
    const unsigned v[4] = {unsigned(u0 >> 4), unsigned(u1 >> 4), unsigned(u2 >> 4),
                           unsigned((u0 & 15) << 8 | (u1 & 15) << 4 | (u2 & 15))};
    for (int c = 0; c < 4; ++c) q[c] = float(v[c]) * 2.0f / 4095.0f - 1.0f;
}

// Same idea with 6 bits per component: the low bit pairs of the three bytes form w. The minima and
// ranges come already decoded from mDecoded, so SetAnimMemoryMap must have filled it.
void FnDeltaQFast::AddDelta(unsigned bin, unsigned pos, unsigned bone, float sign, float* q) const {
    const u8* d = Bin(bin) + mAnimated * kQPhysicalSize + (pos * mAnimated + bone) * kQDeltaSize;
    const unsigned v[4] = {unsigned(d[0] >> 2), unsigned(d[1] >> 2), unsigned(d[2] >> 2),
                           unsigned((d[0] & 3) << 4 | (d[1] & 3) << 2 | (d[2] & 3))};
    const float* r = mDecoded + 8 * bone;
    for (int c = 0; c < 4; ++c) q[c] += sign * (float(v[c]) * r[4 + c] / 63.0f + r[c]);
}

bool FnDeltaQFast::EvalSQT(float time, float* sqt, const BoneMask* mask) {
    if (!mMap) return false;
    if (mAnimated && !mBlock) return false;
    // The buffers hold current values just for the bones the last mask selected, so another mask
    // needs a fresh start. Masks are compared by address.
    if (mask != mCacheMask) {
        mCachedKey = mNextKey = -1;
        mCacheMask = mask;
    }
    if (mAnimated) {
        const KeyPick pick = PickKey(time, int(mKeyCount), mKeyTimes, mCachedKey);
        const unsigned k = unsigned(pick.mKey), bin = k / mBinKeys, p = k % mBinKeys;
        const unsigned bytes = 16 * mAnimated;
        // The wanted key is the one already decoded as next, so the buffers trade places instead
        // of summing again. The former current key stays available as mNext under its own number.
        if (pick.mKey == mNextKey) {
            float* t = mAccumulator;
            mAccumulator = mNext;
            mNext = t;
            mNextKey = mCachedKey;
            mCachedKey = pick.mKey;
        } else if (pick.mKey + 1 == mCachedKey) {
            std::memcpy(mNext, mAccumulator, bytes);
            mNextKey = mCachedKey;
        }
        const bool restart = MustRestart(pick.mKey, FnAnim::gReverseDeltaSumEnabled);
        const unsigned start = restart ? 0 : unsigned(mCachedKey) % mBinKeys;
        for (unsigned i = 0; i < mAnimated; ++i) {
            if (mask && !mask->GetBone(mIndices[i])) continue;
            float* q = mAccumulator + 4 * i;
            if (restart) Physical(bin, i, q);
            for (unsigned pos = start; pos < p; ++pos) AddDelta(bin, pos, i, 1.0f, q);
            for (unsigned pos = start; pos > p; --pos) AddDelta(bin, pos - 1, i, -1.0f, q);
        }
        mCachedKey = pick.mKey;
        // While time moves between the same two keys, mNext is still right and this decoding is
        // skipped.
        if (pick.mInterpolate && mNextKey != pick.mKey + 1) {
            for (unsigned i = 0; i < mAnimated; ++i) {
                if (mask && !mask->GetBone(mIndices[i])) continue;
                float* n = mNext + 4 * i;
                if ((k + 1) / mBinKeys != bin) {
                    Physical(bin + 1, i, n);
                } else {
                    std::memcpy(n, mAccumulator + 4 * i, 16);
                    AddDelta(bin, p, i, 1.0f, n);
                }
            }
            mNextKey = pick.mKey + 1;
        }
        for (unsigned i = 0; i < mAnimated; ++i) {
            if (mask && !mask->GetBone(mIndices[i])) continue;
            float* out = sqt + mIndices[i] * kSQTFloatsPerBone + kSQTRotation;
            // The blend normalises its result; the plain copy passes the summed components on as
            // they are.
            if (pick.mInterpolate) FastPolarizedQuatBlend(pick.mT, mAccumulator + 4 * i, mNext + 4 * i, out);
            else std::memcpy(out, mAccumulator + 4 * i, 16);
        }
    }
    for (unsigned j = 0; j < mConstant; ++j) {
        const unsigned bone = mConstIndices[j];
        if (mask && !mask->GetBone(bone)) continue;
        const u8* p = mConstValues + j * kQPhysicalSize;
        const u16 u0 = BE16(p), u1 = BE16(p + 2), u2 = BE16(p + 4);
        const unsigned v[4] = {unsigned(u0 >> 4), unsigned(u1 >> 4), unsigned(u2 >> 4),
                               unsigned((u0 & 15) << 8 | (u1 & 15) << 4 | (u2 & 15))};
        float* out = sqt + bone * kSQTFloatsPerBone + kSQTRotation;
        for (int c = 0; c < 4; ++c) out[c] = float(v[c]) * 2.0f / 4095.0f - 1.0f;
    }
    return true;
}

// ---- DeltaSingleQ ----

FnDeltaSingleQ::~FnDeltaSingleQ() {
    GiveBlock(mAccumulator);
    GiveBlock(mPre);
    GiveBlock(mPost);
}

void FnDeltaSingleQ::SetAnimMemoryMap(AnimMemoryMap* map) {
    FnAnimMemoryMap::SetAnimMemoryMap(map);
    const u8* m = map->Bytes();
    mKeyCount = BE16(m + kSKeyCount);
    mAnimated = m[kSAnimated];
    mBinKeys = BinKeys(m[kSShift]);
    mKeyTimes = Slot(m + kSKeyTimes);
    mIndices = Slot(m + kSBones);
    mMinRanges = m + kSMinRanges;
    mBinSize = BinSize(mAnimated, kSPhysicalSize, kSDeltaSize, mBinKeys);
    mBins = mMinRanges + kSMinRangeSize * mAnimated;
    mCachedKey = -1;
}

bool FnDeltaSingleQ::SetUp() {
    // mPost is the last block taken, so having it means the other two were obtained as well. After
    // a failed attempt, the next call tries again and keeps whatever it already holds.
    if (mPost) return true;
    if (!TakeBlock(mAnimated * 16, mAccumulator) || !TakeBlock(mAnimated * 16, mPre) || !TakeBlock(mAnimated * 16, mPost)) return false;
    float* pre = static_cast<float*>(mPre);
    float* post = static_cast<float*>(mPost);
    for (unsigned i = 0; i < mAnimated; ++i) {
        const u8* r = mMinRanges + i * kSMinRangeSize;
        // Two fixed angles, with 0..65535 spread over -pi..pi. They belong to the two axes that
        // this bone does not animate.
        const float a0 = float(BE16(r)) * 2.0f * kPi / 65535.0f - kPi;
        const float a1 = float(BE16(r + 2)) * 2.0f * kPi / 65535.0f - kPi;
        float* b = pre + 4 * i;
        float* a = post + 4 * i;
        const float identity[4] = {0, 0, 0, 1};
        // Splits the fixed angles around the animated axis, keeping the order x, y, z of
        // EulToQuat. For axis 1, x goes before and z after; for axis 0 both go after, for axis 2
        // both before.
        switch (BE16(r + 12)) {
        case 0:
            std::memcpy(b, identity, 16);
            EulToQuat(0, a0, a1, a);
            break;
        case 1:
            EulToQuat(a0, 0, 0, b);
            EulToQuat(0, 0, a1, a);
            break;
        default:
            EulToQuat(a0, a1, 0, b);
            std::memcpy(a, identity, 16);
            break;
        }
    }
    return true;
}

// Just the animated axis and w are stored, one byte each, and the other two components are zero.
// The axis must be 0 to 2, as the map check ensures.
void FnDeltaSingleQ::Physical(unsigned bin, unsigned bone, float* q) const {
    const u8* p = Bin(bin) + bone * kSPhysicalSize;
    const unsigned axis = BE16(mMinRanges + bone * kSMinRangeSize + 12);
    q[0] = q[1] = q[2] = 0.0f;
    q[axis] = float(p[0]) * 2.0f / 255.0f - 1.0f;
    q[3] = float(p[1]) * 2.0f / 255.0f - 1.0f;
}

// One byte per step: the high nibble moves the axis component and the low nibble moves w, each
// between its own minimum and minimum plus range.
void FnDeltaSingleQ::AddDelta(unsigned bin, unsigned pos, unsigned bone, float* q) const {
    const u8 d = Bin(bin)[mAnimated * kSPhysicalSize + pos * mAnimated + bone];
    const u8* r = mMinRanges + bone * kSMinRangeSize;
    const unsigned axis = BE16(r + 12);
    q[axis] += float(d >> 4) * Span16(BE16(r + 8)) / 15.0f + Unit16(BE16(r + 4));
    q[3] += float(d & 15) * Span16(BE16(r + 10)) / 15.0f + Unit16(BE16(r + 6));
}

bool FnDeltaSingleQ::EvalSQT(float time, float* sqt, const BoneMask* mask) { return EvalSQTMasked(time, mask, sqt); }

bool FnDeltaSingleQ::EvalSQTMasked(float time, const BoneMask* mask, float* sqt) {
    if (!mMap) return false;
    // There are no constant bones in this map, so with nothing animated the output is left
    // untouched and the call succeeds.
    if (!mAnimated) return true;
    if (!SetUp()) return false;
    float* acc = static_cast<float*>(mAccumulator);
    const KeyPick pick = PickKey(time, int(mKeyCount), mKeyTimes, mCachedKey);
    const unsigned k = unsigned(pick.mKey), bin = k / mBinKeys, p = k % mBinKeys;
    // Deltas are never subtracted here: going back starts again from the key.
    const bool restart = mCachedKey < 0 || unsigned(mCachedKey) / mBinKeys != bin || pick.mKey < mCachedKey;
    const unsigned start = restart ? 0 : unsigned(mCachedKey) % mBinKeys;
    for (unsigned i = 0; i < mAnimated; ++i) {
        if (mask && !mask->GetBone(mIndices[i])) continue;
        float* a = acc + 4 * i;
        if (restart) Physical(bin, i, a);
        for (unsigned pos = start; pos < p; ++pos) AddDelta(bin, pos, i, a);
        // Blending goes into a separate q, because the accumulator must keep the unblended key for
        // the next call.
        float q[4];
        std::memcpy(q, a, 16);
        if (pick.mInterpolate) {
            float next[4];
            if ((k + 1) / mBinKeys != bin) {
                Physical(bin + 1, i, next);
            } else {
                std::memcpy(next, a, 16);
                AddDelta(bin, p, i, next);
            }
            FastPolarizedQuatBlend(pick.mT, a, next, q);
        }
        const float* pre = static_cast<float*>(mPre) + 4 * i;
        const float* post = static_cast<float*>(mPost) + 4 * i;
        float* out = sqt + mIndices[i] * kSQTFloatsPerBone + kSQTRotation;
        float t[4];
        // The cases must match those in SetUp: where it stored an identity, that product is left
        // out. QuatMult applies its first argument first, so pre, q, post run in x, y, z order.
        switch (BE16(mMinRanges + i * kSMinRangeSize + 12)) {
        case 0: QuatMult(q, post, out); break;
        case 1:
            QuatMult(pre, q, t);
            QuatMult(t, post, out);
            break;
        default: QuatMult(pre, q, out); break;
        }
    }
    mCachedKey = pick.mKey;
    return true;
}

// ---- DeltaF3, DeltaF1 ----

template <unsigned C>
FnDeltaF<C>::~FnDeltaF() {
    GiveBlock(mAccumulator);
    GiveBlock(mNext);
    GiveBlock(mDecoded);
}

template <unsigned C>
void FnDeltaF<C>::SetAnimMemoryMap(AnimMemoryMap* map) {
    FnAnimMemoryMap::SetAnimMemoryMap(map);
    const u8* m = map->Bytes();
    mIndices = Slot(m + kFOutputs);
    mKeyTimes = Slot(m + kFKeyTimes);
    mKeyCount = BE16(m + kFKeyCount);
    mAnimated = BE16(m + kFAnimated);
    mBinKeys = BinKeys(m[kFShift]);
    mConstant = m[kFConstant];
    mMinRanges = m + kFMinRanges;
    mBins = mMinRanges + FMinRangeSize(C) * mAnimated;
    mBinSize = BinSize(mAnimated, FPhysicalSize(C), FDeltaSize(C), mBinKeys);
    const unsigned rest = mKeyCount % mBinKeys;
    mConstIndices = mBins + (mKeyCount / mBinKeys) * mBinSize + (rest ? BinSize(mAnimated, FPhysicalSize(C), FDeltaSize(C), rest) : 0);
    const unsigned after = static_cast<unsigned>(mConstIndices - m) + 2 * mConstant;
    // Rounded up to a multiple of four from the map's start, as the constant values are 4-byte
    // floats behind 2-byte indices.
    mConstValues = m + ((after + 3) & ~3u);
    mCachedKey = mNextKey = -1;
    mCacheMask = nullptr;
}

template <unsigned C>
bool FnDeltaF<C>::SetUp() {
    // mDecoded is taken last, so its presence stands for all three blocks.
    if (mDecoded) return true;
    if (!TakeBlock(mAnimated * kStride * 4, mAccumulator) || !TakeBlock(mAnimated * kStride * 4, mNext) ||
        !TakeBlock(mAnimated * C * 16, mDecoded))
        return false;
    float* d = static_cast<float*>(mDecoded);
    for (unsigned i = 0; i < mAnimated; ++i) {
        const u8* r = mMinRanges + i * FMinRangeSize(C);
        for (unsigned c = 0; c < C; ++c) {
            // For C components the record holds C base floats, C range floats, C delta minima and
            // C delta ranges, 12 * C bytes together.
            const float base = BEFloat(r + 4 * c), range = BEFloat(r + 4 * (C + c));
            const u16 dmin = BE16(r + 8 * C + 2 * c), step = BE16(r + 10 * C + 2 * c);
            float* o = d + 4 * (i * C + c);
            // Decoding is reduced to one multiply and add: base, value per key unit, smallest
            // delta, delta per byte unit. With range 10, dmin 0 and step 65535, a delta byte of 0
            // means -10 and 255 means +10.
            o[0] = base;
            o[1] = range / 65535.0f;
            o[2] = range * (2.0f * float(dmin) / 65535.0f - 1.0f);
            o[3] = range * (2.0f * float(step) / 65535.0f) / 255.0f;
        }
    }
    return true;
}

template <unsigned C>
void FnDeltaF<C>::Physical(unsigned bin, unsigned channel, float* v) const {
    const u8* p = Bin(bin) + channel * FPhysicalSize(C);
    const float* d = static_cast<const float*>(mDecoded) + 4 * channel * C;
    for (unsigned c = 0; c < C; ++c) v[c] = d[4 * c] + float(BE16(p + 2 * c)) * d[4 * c + 1];
}

template <unsigned C>
void FnDeltaF<C>::AddDelta(unsigned bin, unsigned pos, unsigned channel, float sign, float* v) const {
    const u8* b = Bin(bin) + mAnimated * FPhysicalSize(C) + (pos * mAnimated + channel) * FDeltaSize(C);
    const float* d = static_cast<const float*>(mDecoded) + 4 * channel * C;
    for (unsigned c = 0; c < C; ++c) v[c] += sign * (d[4 * c + 2] + float(b[c]) * d[4 * c + 3]);
}

template <unsigned C>
unsigned FnDeltaF<C>::Output(unsigned channel) const { return BE16(mIndices + 2 * channel); }

// The mask is by bone while outputs are float indices, so the index is divided by the floats per
// bone.
template <unsigned C>
bool FnDeltaF<C>::Selected(unsigned channel, const BoneMask* mask) const {
    return !mask || mask->GetBone(Output(channel) / kSQTFloatsPerBone);
}

template <unsigned C>
bool FnDeltaF<C>::EvalSQT(float time, float* out, const BoneMask* mask) {
    if (!mMap) return false;
    // As the sums of bones left out by a mask are not kept up to date, a change of mask discards
    // both cached keys.
    if (mask != mCacheMask) {
        mCachedKey = mNextKey = -1;
        mCacheMask = mask;
    }
    if (mAnimated) {
        if (!SetUp()) return false;
        float* acc = static_cast<float*>(mAccumulator);
        float* next = static_cast<float*>(mNext);
        const KeyPick pick = PickKey(time, int(mKeyCount), mKeyTimes, mCachedKey);
        const unsigned k = unsigned(pick.mKey), bin = k / mBinKeys, p = k % mBinKeys;
        if (pick.mKey == mNextKey) {
            // The next key becomes the current one. The local pointers were taken before the swap
            // and must be read again, and the old buffer is marked as holding no key.
            std::swap(mAccumulator, mNext);
            acc = static_cast<float*>(mAccumulator);
            next = static_cast<float*>(mNext);
            mNextKey = -1;
            mCachedKey = pick.mKey;
        }
        const bool restart = MustRestart(pick.mKey, FnAnim::gReverseDeltaSumEnabled);
        const unsigned start = restart ? 0 : unsigned(mCachedKey) % mBinKeys;
        for (unsigned i = 0; i < mAnimated; ++i) {
            if (!Selected(i, mask)) continue;
            float* a = acc + kStride * i;
            if (restart) Physical(bin, i, a);
            for (unsigned pos = start; pos < p; ++pos) AddDelta(bin, pos, i, 1.0f, a);
            for (unsigned pos = start; pos > p; --pos) AddDelta(bin, pos - 1, i, -1.0f, a);
        }
        mCachedKey = pick.mKey;
        // Decodes the next key once per key pair; later times within the pair just blend.
        if (pick.mInterpolate && mNextKey != pick.mKey + 1) {
            for (unsigned i = 0; i < mAnimated; ++i) {
                if (!Selected(i, mask)) continue;
                float* n = next + kStride * i;
                if ((k + 1) / mBinKeys != bin) {
                    Physical(bin + 1, i, n);
                } else {
                    std::memcpy(n, acc + kStride * i, C * 4);
                    AddDelta(bin, p, i, 1.0f, n);
                }
            }
            mNextKey = pick.mKey + 1;
        }
        for (unsigned i = 0; i < mAnimated; ++i) {
            if (!Selected(i, mask)) continue;
            float* o = out + Output(i);
            const float* a = acc + kStride * i;
            const float* n = next + kStride * i;
            // These are independent numbers, so a plain linear blend is enough and nothing is
            // normalised.
            for (unsigned c = 0; c < C; ++c) o[c] = pick.mInterpolate ? a[c] + pick.mT * (n[c] - a[c]) : a[c];
        }
    }
    for (unsigned j = 0; j < mConstant; ++j) {
        // The stored index is a position in the output floats, not a bone number; the division
        // serves the mask alone.
        const unsigned index = BE16(mConstIndices + 2 * j);
        if (mask && !mask->GetBone(index / kSQTFloatsPerBone)) continue;
        for (unsigned c = 0; c < C; ++c) out[index + c] = BEFloat(mConstValues + 4 * (j * C + c));
    }
    return true;
}

// The member templates are defined in this source file, so the two used widths are instantiated
// here for callers elsewhere to link against.
template class FnDeltaF<3>;
template class FnDeltaF<1>;

} // namespace UqGL4Anim
