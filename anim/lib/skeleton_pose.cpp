// Still poses, global matrices, mirroring, pose wrappers, pose palettes and
// scratch buffers.
#include "anim/lib/skeleton_pose.h"

#include "anim/lib/anim_lib_internal.h"
#include "anim/lib/channels.h"
#include "anim/lib/delta_codec_format.h"
#include "anim/lib/uqgl4_memory.h"
#include "foundation/math/bvector.h"

#include <cstdint>
#include <cstring>

namespace UqGL4 {

// Converts bone poses, stored as twelve floats per bone (scale, X-axis factor, rotation,
// translation and a trailing 1), into matrices, mirrored poses and blends. A skeleton's still pose
// fills such a buffer, MirrorPose can swap its sides, and PoseSQTToGlobal turns it into one matrix
// per bone through BuildSQT and the MatrixMultiply pointer. The wrapper classes hold a child
// function object and change the time it gets or the pose it returns, while the pose-palette
// animation blends stored poses directly. Skeleton::Check establishes the ranges that the
// unchecked loops over bones depend on.
void Transform::BuildSQT(float sx, float sy, float sz, float x, float y, float z, float w, float tx, float ty, float tz,
                         Transform& out) {
    const float r[3][3] = {
        {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y)},
        {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x)},
        {2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y)},
    };
    const float s[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.m[i][j] = r[i][j] * s[i];
        out.m[i][3] = 0.0f;
    }
    out.m[3][0] = tx, out.m[3][1] = ty, out.m[3][2] = tz, out.m[3][3] = 1.0f;
}

void MtxMult(Transform* dest, const Transform* a, const Transform* b) {
    // bMatrix4 is 16-aligned; Transforms in caller buffers need not be.
    bMatrix4 ma, mb, t;
    // Copying through locals also lets dest be one of the operands, which PoseSQTToGlobal relies
    // on when it multiplies a bone's matrix in place.
    std::memcpy(&ma, a, sizeof(Transform));
    std::memcpy(&mb, b, sizeof(Transform));
    bMulMatrix(&t, &ma, &mb);
    std::memcpy(dest, &t, sizeof(Transform));
}
static_assert(sizeof(bMatrix4) == sizeof(Transform));

MatrixMultiplyFn MatrixMultiply = MtxMult;

} // namespace UqGL4

namespace UqGL4Anim {

namespace {

// The mirrored copy of one entry's rotation and translation (scale is the caller's).
void MirrorRT(const float* in, float* rot, float* trans) {
    // Reflects through the plane z = 0: rotation x and y and translation z change sign. Both
    // results are complete before anything is written, so the outputs may overlap the input.
    const float r[4] = {-in[kSQTRotation], -in[kSQTRotation + 1], in[kSQTRotation + 2], in[kSQTRotation + 3]};
    const float t[3] = {in[kSQTTranslation], in[kSQTTranslation + 1], -in[kSQTTranslation + 2]};
    std::memcpy(rot, r, sizeof r);
    std::memcpy(trans, t, sizeof t);
}
} // namespace

bool Skeleton::Check(const Skeleton* s, unsigned size, DataFault& fault) {
    if (size < sizeof(Skeleton)) return fault.Set(0, "skeleton of %u bytes is shorter than its head", size);
    // Rejecting a negative count here keeps the u64 cast below from turning it into a huge number.
    if (s->mBoneCount < 0 || s->mBoneCount > 256) return fault.Set(8, "skeleton bone count %d", s->mBoneCount);
    const u64 bonesEnd = sizeof(Skeleton) + u64(s->mBoneCount) * sizeof(SkeletonBone);
    if (bonesEnd > size) return fault.Set(8, "skeleton of %d bones needs %llu bytes, has %u", s->mBoneCount,
                                          static_cast<unsigned long long>(bonesEnd), size);
    for (int i = 0; i < s->Count(); ++i) {
        const SkeletonBone& b = s->Bone(i);
        u64 at = sizeof(Skeleton) + u64(i) * sizeof(SkeletonBone);
        // Parents must come first because PoseSQTToGlobal makes a single forward pass and reads
        // the parent's finished matrix. Bone 0 can therefore only be a root.
        if (b.mParent >= i) return fault.Set(at + 12, "skeleton bone %d: parent %d not before it", i, b.mParent);
        if (b.mMirror < 0 || b.mMirror >= s->Count()) return fault.Set(at + 44, "skeleton bone %d: mirror bone %d", i, b.mMirror);
    }
    if (s->mXFactors) {
        uintptr_t a = reinterpret_cast<uintptr_t>(s->mXFactors.Get()), base = reinterpret_cast<uintptr_t>(s);
        // The order of the tests matters: once the offset is known to lie within size, size - (a -
        // base) cannot wrap round. The last test requires four-byte alignment for the floats.
        if (a < base || a - base > size || 4u * u64(s->Count()) > size - (a - base) || (a & 3))
            return fault.Set(12, "skeleton X-axis factors outside the skeleton");
    }
    return true;
}

// Bones outside the mask keep whatever sqt already held for them.
void Skeleton::GetStillPose(float* sqt, const BoneMask* mask) const {
    for (int i = 0; i < Count(); ++i) {
        if (!Selected(mask, i)) continue;
        const SkeletonBone& b = Bone(i);
        float* e = sqt + i * kSQTFloatsPerBone;
        std::memcpy(e + kSQTScale, b.mScale, 12);
        e[3] = XFactor(i);
        std::memcpy(e + kSQTRotation, b.mRotation, 16);
        std::memcpy(e + kSQTTranslation, b.mTranslation, 12);
        e[11] = 1.0f;
    }
}

// Expects each parent's matrix in out before its children are reached. A parent left out by the
// mask is not built here, yet a selected child still multiplies by out[parent], so the caller must
// have filled it.
void Skeleton::PoseSQTToGlobal(float* sqt, UqGL4::Transform* out, BoneMask* mask) const {
    for (int i = 0; i < Count(); ++i) {
        if (!Selected(mask, i)) continue;
        const float* e = sqt + i * kSQTFloatsPerBone;
        UqGL4::Transform& m = out[i];
        UqGL4::Transform::BuildSQT(e[0], e[1], e[2], e[4], e[5], e[6], e[7], e[8], e[9], e[10], m);
        // Scales the x column of the axis rows before the parent is applied, so the factor acts
        // along the parent's x axis. The translation row is not touched. With a factor of -1 the
        // row (1, 0, 0) becomes (-1, 0, 0).
        for (int r = 0; r < 3; ++r) m.m[r][0] *= e[3];
        int parent = Bone(i).mParent;
        if (parent >= 0) UqGL4::MatrixMultiply(&m, &out[parent], &m);
    }
}

void Skeleton::MirrorPose(float* in, float* out, bool rootFlag, const BoneMask* mask) const {
    if (in != out) {
        for (int i = 0; i < Count(); ++i) {
            if (!Selected(mask, i)) continue;
            const float* src = in + i * kSQTFloatsPerBone;
            // Each bone is written to its partner's place. Floats 3 and 11 of the destination are
            // not written, so they keep their earlier values.
            float* dst = out + Bone(i).mMirror * kSQTFloatsPerBone;
            std::memcpy(dst + kSQTScale, src + kSQTScale, 12);
            MirrorRT(src, dst + kSQTRotation, dst + kSQTTranslation);
        }
    } else {
        for (int i = 0; i < Count(); ++i) {
            if (!Selected(mask, i)) continue;
            int j = Bone(i).mMirror;
            if (j < i) continue; // the pair is handled at its lower index
            float* a = out + i * kSQTFloatsPerBone;
            float* b = out + j * kSQTFloatsPerBone;
            float ar[4], at[3], br[4], bt[3];
            // Both mirrored copies are taken before either bone is overwritten, since each one is
            // the other's source. With mirror bones 0, 2, 1, bone 0 mirrors onto itself, bone 1
            // swaps with 2, and bone 2 is then skipped.
            MirrorRT(a, ar, at);
            MirrorRT(b, br, bt);
            std::memcpy(b + kSQTRotation, ar, 16);
            std::memcpy(b + kSQTTranslation, at, 12);
            if (j != i) {
                std::memcpy(a + kSQTRotation, br, 16);
                std::memcpy(a + kSQTTranslation, bt, 12);
            }
        }
    }
    if (!rootFlag && Count() > 0) {
        // Half a turn about Y for the root.
        float* r = out + kSQTRotation;
        float* t = out + kSQTTranslation;
        // This is the product of the half turn (0, 1, 0, 0) and the rotation, so the identity (0,
        // 0, 0, 1) becomes (0, 1, 0, 0). It is built aside because all four inputs are
        // overwritten.
        const float q[4] = {r[2], r[3], -r[0], -r[1]};
        std::memcpy(r, q, 16);
        t[0] = -t[0];
        t[2] = -t[2];
    }
}

// ---------------------------------------------------------------- pose palettes

bool FnPoseAnim::EvalPose(float time, const PosePaletteBank* palettes, float* out) {
    if (!mMap || !palettes) return false;
    const u8* m = mMap->Bytes();
    // The key count and the frame numbers are big-endian 16-bit values, put together byte by byte
    // so that host order and alignment do not matter. Zero keys must leave before T(n - 1) is
    // used.
    const unsigned n = unsigned(m[4] << 8 | m[5]);
    if (n == 0) return false;
    const u8* poseNumbers = DeltaFormat::Slot(m + 8);
    const u8* frames = DeltaFormat::Slot(m + 12);
    auto T = [&](unsigned k) { return float(unsigned(frames[2 * k] << 8 | frames[2 * k + 1])); };
    unsigned key = 0;
    bool blend = false;
    float u = 0.0f;
    // Written as a negation so that a NaN time also lands on the first key.
    if (!(time > T(0))) key = 0;
    else if (time >= T(n - 1)) key = n - 1;
    else {
        float frame = float(static_cast<int>(time));
        // The search starts at the key found last time, which makes steady playback cheap, and
        // walks either way to the last key at or before the frame.
        unsigned j = mCachedKey < n ? mCachedKey : 0;
        if (T(j) <= frame) {
            while (j < n - 1 && T(j + 1) <= frame) ++j;
        } else {
            while (j > 0 && T(j) > frame) --j;
        }
        key = j;
        if (time != T(j) && j + 1 < n) {
            blend = true;
            // The next key lies beyond the current frame here, so the divisor is positive. With
            // keys at 0, 10 and 30, time 15 gives key 1 and u = 5 / 20 = 0.25, which PoseEase
            // turns into a weight of 0.15625.
            u = (time - T(j)) / (T(j + 1) - T(j));
        }
    }
    mCachedKey = u16(key);
    const PosePalette* palette = palettes->mPalettes[m[6]].Get();
    if (!palette) return false;
    const unsigned r = palette->mRotations, v = palette->mVectors, stride = (r + v) * 4;
    const float* a = palette->mPoses.Get() + poseNumbers[key] * stride;
    const float* b = blend ? palette->mPoses.Get() + poseNumbers[key + 1] * stride : a;
    const u16* outputs = palette->mOutputs.Get();
    const float w = PoseEase(u);
    // A pose stores its rotations first and its vectors after them, four floats each. Only three
    // floats of a vector are written out, and the rotations follow, so they win where outputs
    // overlap.
    for (unsigned e = r + v; e-- > r;) { // vectors, last entry first
        const float* pa = a + 4 * e;
        const float* pb = b + 4 * e;
        float* o = out + outputs[e];
        for (int k = 0; k < 3; ++k) o[k] = blend ? pa[k] + w * (pb[k] - pa[k]) : pa[k];
    }
    for (unsigned e = r; e-- > 0;) { // rotations, last entry first
        float* o = out + outputs[e];
        if (blend) FastQuatBlendF4(a + 4 * e, b + 4 * e, w, o);
        else std::memcpy(o, a + 4 * e, 16);
    }
    return true;
}

// ---------------------------------------------------------------- wrappers

void FnPoseMirror::Eval(float prevTime, float time, float* out) {
    if (!mChild) return;
    if (!mEnabled || !mSkeleton || !mTemporary) return mChild->Eval(prevTime, time, out);
    // The child's pose goes to the temporary buffer first, so out receives only the mirrored
    // result.
    mChild->Eval(prevTime, time, mTemporary);
    mSkeleton->MirrorPose(mTemporary, out, mRootFlag, nullptr);
}

bool FnPoseMirror::EvalSQT(float time, float* sqt, const BoneMask* mask) {
    if (!mChild) return false;
    if (!mEnabled || !mSkeleton || !mTemporary) return mChild->EvalSQT(time, sqt, mask);
    bool ok = mChild->EvalSQT(time, mTemporary, mask);
    // A child that fails leaves the temporary buffer unmirrored and sqt unwritten by this step.
    if (ok) mSkeleton->MirrorPose(mTemporary, sqt, mRootFlag, mask);
    return ok;
}

void FnGraft::Eval(float prevTime, float time, float* out) {
    // Children share one buffer and run in array order, so a later child overwrites what an
    // earlier one wrote to the same floats.
    for (int i = 0; i < mCount; ++i)
        if (mChildren[i]) mChildren[i]->Eval(prevTime, time, out);
}

float FnCycle::MapTime(float x) const {
    // A period that is not positive leaves times alone rather than divide by it.
    if (!(mPeriod > 0.0f)) return x;
    auto mod = [&](float v) {
        float q = v / mPeriod;
        // Keeps the quotient within the range of the integer cast; huge or NaN quotients count as
        // no remainder.
        if (!(q < 1.0e9f)) return 0.0f;
        return v - mPeriod * float(static_cast<long long>(q));
    };
    // With start 10, end 30 and period 20, time 35 maps to 10 + 5 = 15, and -15 maps to 30 -
    // mod(25) = 25. Both ends map to themselves.
    if (x < mStart) return mEnd - mod(mStart - x);
    if (x > mEnd) return mStart + mod(x - mEnd);
    return x;
}

void FnCycle::Eval(float prevTime, float time, float* out) {
    // The two times are mapped separately, so a step across the end can reach the child with
    // prevTime above time: in a 10 to 30 cycle, 28 to 33 becomes 28 to 13.
    if (mChild) mChild->Eval(MapTime(prevTime), MapTime(time), out);
}
bool FnCycle::EvalSQT(float time, float* sqt, const BoneMask* mask) { return mChild && mChild->EvalSQT(MapTime(time), sqt, mask); }
bool FnCycle::EvalPhase(float time, PhaseValue& out) { return mChild && mChild->EvalPhase(MapTime(time), out); }
bool FnCycle::EvalEvent(float prevTime, float time, EventHandler** handlers, void* context) {
    return mChild && mChild->EvalEvent(MapTime(prevTime), MapTime(time), handlers, context);
}

// ---------------------------------------------------------------- scratch buffers

ScratchBuffer ScratchBufferHelper::mScratchBuffers[3];

ScratchBuffer* ScratchBuffer::GetScratchBuffer(int i) { return i >= 0 && i < 3 ? &ScratchBufferHelper::mScratchBuffers[i] : nullptr; }

void* ScratchBuffer::UseBuffer(unsigned size) {
    if (mSize < size) {
        // Growing would move memory that current users still point to. The refusal adds no use, so
        // it must not be paired with FreeBuffer.
        if (mUsers > 0 && mData) return nullptr; // in use at a smaller size
        // The old contents are dropped, not copied, when the buffer grows.
        if (mData) UqGL4Internal::UqGL4Free(mData, mSize);
        mData = UqGL4Internal::UqGL4Malloc(size, "UqGL4Anim scratch buffer");
        mSize = mData ? size : 0;
        if (!mData) return nullptr;
    }
    ++mUsers;
    return mData;
}

void ScratchBuffer::FreeBuffer() {
    --mUsers;
    // The memory goes with the last use, so pointers from UseBuffer are valid only until then.
    if (mUsers < 1 && mData) {
        UqGL4Internal::UqGL4Free(mData, mSize);
        mData = nullptr;
        mSize = 0;
    }
}

} // namespace UqGL4Anim
