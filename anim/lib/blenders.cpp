// The pose, event, run and turn blenders.
#include "anim/lib/blenders.h"

#include "anim/lib/anim_lib_internal.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/channels.h"
#include "anim/lib/delta_codec_format.h"
#include "anim/lib/delta_codecs.h"
#include "anim/lib/skeleton_pose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace UqGL4Anim {

namespace {
// Float offsets into one bone's entry: where its rotation and its translation start, and the
// stride from one bone to the next.
constexpr int R = kSQTRotation, T = kSQTTranslation, B = kSQTFloatsPerBone;

void Lerp3(const float* a, const float* b, float w, float* out) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] + w * (b[k] - a[k]);
}

// Rotation and translation of a row-vector matrix whose axis rows may carry a scale.
void ExtractQuatTrans(const UqGL4::Transform& t, float q[4], float p[3]) {
    float m[3][3];
    for (int i = 0; i < 3; ++i) {
        const float len = std::sqrt(t.m[i][0] * t.m[i][0] + t.m[i][1] * t.m[i][1] + t.m[i][2] * t.m[i][2]);
        // A zero-length axis row becomes all zeros here instead of dividing by zero.
        const float inv = len > 0.0f ? 1.0f / len : 0.0f;
        for (int j = 0; j < 3; ++j) m[i][j] = t.m[i][j] * inv;
    }
    // The four branches divide by the largest quaternion component, so s stays well away from
    // zero. The identity has trace 3, s = 4 and q[3] = 1; a half turn about Y has trace -1, takes
    // the m[1][1] branch and gives q[1] = 1.
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        const float s = 2.0f * std::sqrt(1.0f + trace);
        q[3] = 0.25f * s, q[0] = (m[1][2] - m[2][1]) / s, q[1] = (m[2][0] - m[0][2]) / s, q[2] = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = 2.0f * std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
        q[0] = 0.25f * s, q[3] = (m[1][2] - m[2][1]) / s, q[1] = (m[0][1] + m[1][0]) / s, q[2] = (m[2][0] + m[0][2]) / s;
    } else if (m[1][1] > m[2][2]) {
        const float s = 2.0f * std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);
        q[1] = 0.25f * s, q[3] = (m[2][0] - m[0][2]) / s, q[0] = (m[0][1] + m[1][0]) / s, q[2] = (m[1][2] + m[2][1]) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);
        q[2] = 0.25f * s, q[3] = (m[0][1] - m[1][0]) / s, q[0] = (m[2][0] + m[0][2]) / s, q[1] = (m[1][2] + m[2][1]) / s;
    }
    p[0] = t.m[3][0], p[1] = t.m[3][1], p[2] = t.m[3][2];
}

void StillPose(const Skeleton* skeleton, float* sqt, const BoneMask* mask) {
    if (skeleton && sqt) skeleton->GetStillPose(sqt, mask);
}

float Length2(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1]); }
// Evaluates `second` at `time` over the still pose in scratch buffer
// `scratchIndex` and blends it into `out` by `fraction`. False when the
// buffer or the pose is missing or the pose fails: `out` is then not blended.
bool BlendSecondPose(int scratchIndex, const Skeleton* skeleton, FnAnim* second, float time, float fraction, float* out) {
    ScratchBuffer* scratch = ScratchBuffer::GetScratchBuffer(scratchIndex);
    const int bones = skeleton ? skeleton->Count() : 0;
    if (!scratch || bones <= 0 || !second) return false;
    float* buffer = static_cast<float*>(scratch->UseBuffer(unsigned(bones * B) * sizeof(float)));
    if (!buffer) return false;
    // Bones that the second animation does not write then hold the still pose, not what the
    // scratch buffer held before.
    StillPose(skeleton, buffer, nullptr);
    const bool ok = second->EvalSQT(time, buffer, nullptr);
    if (ok) FnPoseBlender::Blend(bones, out, buffer, out, nullptr, fraction);
    // The buffer is given back on failure too. Between UseBuffer and here, nothing that `second`
    // calls may use the same scratch index.
    scratch->FreeBuffer();
    return ok;
}

} // namespace

// --- pose blender ---

void FnPoseBlender::Blend(int boneCount, const float* a, const float* b, float* out, const BoneMask* mask, float weight) {
    for (int i = 0; i < boneCount; ++i) {
        // A bone outside the mask is skipped, not copied, so its entry in out keeps what it held.
        if (!Selected(mask, i)) continue;
        FastQuatBlendF4(a + i * B + R, b + i * B + R, weight, out + i * B + R);
        Lerp3(a + i * B + T, b + i * B + T, weight, out + i * B + T);
    }
}

// The bone's scale goes into the matrix, but ExtractQuatTrans divides it out row by row. Only
// rotation and translation are written back, and e[0] to e[2] stay as they were.
void FnPoseBlender::AlignBone(float* e, const float matrix[4][4]) {
    UqGL4::Transform bone, align, result;
    UqGL4::Transform::BuildSQT(e[0], e[1], e[2], e[R], e[R + 1], e[R + 2], e[R + 3], e[T], e[T + 1], e[T + 2], bone);
    std::memcpy(align.m, matrix, sizeof align.m);
    UqGL4::MtxMult(&result, &align, &bone); // the bone first, then the alignment
    ExtractQuatTrans(result, e + R, e + T);
}

int FnPoseBlender::Bones() const { return mSkeleton ? mSkeleton->Count() : 0; }

// Blends the rotation of each selected bone but the translation of just one: the alignment bone if
// set, otherwise bone 0. Other translations, and all scales, stay as out holds them, so the caller
// must have filled these beforehand.
void FnPoseBlender::Mix(float weight, const BoneMask* mask, float* out) {
    const int n = Bones();
    if (mAlignBone >= 0) {
        for (int i = n - 1; i >= 0; --i) {
            if (!Selected(mask, i)) continue;
            if (i == mAlignBone) {
                // The second pose is re-based before either blend reads it. This changes mBufferB
                // in place, so the buffer must be refilled before another Mix or the matrix would
                // be applied twice.
                AlignBone(mBufferB + i * B, mAlignMatrix);
                Lerp3(mBufferA + i * B + T, mBufferB + i * B + T, weight, out + i * B + T);
            }
            FastQuatBlendF4(mBufferA + i * B + R, mBufferB + i * B + R, weight, out + i * B + R);
        }
        return;
    }
    for (int i = n - 1; i >= 0; --i)
        if (Selected(mask, i)) FastQuatBlendF4(mBufferA + i * B + R, mBufferB + i * B + R, weight, out + i * B + R);
    if (n > 0 && Selected(mask, 0)) Lerp3(mBufferA + T, mBufferB + T, weight, out + T);
}

// Outside the window one child writes straight into out; inside it both fill their buffers and Mix
// joins them. With start 10, duration 4 and end 14, time 11 gives weight 0.25. The end is a field
// of its own, so the client must keep it at start + duration for the weight to run up to 1.
bool FnPoseBlender::EvalSQT(float time, float* out, const BoneMask* mask) {
    if (time <= mBlendStart) return mChildA && mChildA->EvalSQT(time - mTimeOffsetA, out, mask);
    if (time >= mBlendEnd) {
        if (!mChildB || !mChildB->EvalSQT(time - mTimeOffsetB, out, mask)) return false;
        // With the bone masked off, out need not hold the second child's value for it, and the
        // matrix would re-base something unrelated.
        if (mAlignBone >= 0 && mAlignBone < Bones() && Selected(mask, mAlignBone)) AlignBone(out + mAlignBone * B, mAlignMatrix);
        return true;
    }
    if (!mChildA || !mChildB || !mBufferA || !mBufferB || mBlendDuration == 0.0f) return false;
    const float weight = (time - mBlendStart) / mBlendDuration;
    if (mStillPoseA) StillPose(mSkeleton, mBufferA, mask);
    if (mStillPoseB) StillPose(mSkeleton, mBufferB, mask);
    // Both children write to buffers only, so when either fails out has not been touched.
    if (!mChildA->EvalSQT(time - mTimeOffsetA, mBufferA, mask) || !mChildB->EvalSQT(time - mTimeOffsetB, mBufferB, mask))
        return false;
    Mix(weight, mask, out);
    return true;
}

// Chooses by the same window as EvalSQT, but without a mask or a result: a missing child or buffer
// leaves out as it was. Both times are shifted by the child's offset, so the interval from
// prevTime to time keeps its length.
void FnPoseBlender::Eval(float prevTime, float time, float* out) {
    if (time <= mBlendStart) {
        if (mChildA) mChildA->Eval(prevTime - mTimeOffsetA, time - mTimeOffsetA, out);
        return;
    }
    if (time >= mBlendEnd) {
        if (!mChildB) return;
        mChildB->Eval(prevTime - mTimeOffsetB, time - mTimeOffsetB, out);
        if (mAlignBone >= 0 && mAlignBone < Bones()) AlignBone(out + mAlignBone * B, mAlignMatrix);
        return;
    }
    if (!mChildA || !mChildB || !mBufferA || !mBufferB || mBlendDuration == 0.0f) return;
    if (mStillPoseA) StillPose(mSkeleton, mBufferA, nullptr);
    if (mStillPoseB) StillPose(mSkeleton, mBufferB, nullptr);
    mChildA->Eval(prevTime - mTimeOffsetA, time - mTimeOffsetA, mBufferA);
    mChildB->Eval(prevTime - mTimeOffsetB, time - mTimeOffsetB, mBufferB);
    Mix((time - mBlendStart) / mBlendDuration, nullptr, out);
}

// --- event blender ---

void FnEventBlender::Eval(float prevTime, float time, float* out) {
    auto a = [&] {
        if (mChildA) mChildA->Eval(prevTime - mTimeOffsetA, time - mTimeOffsetA, out);
    };
    auto b = [&] {
        if (mChildB) mChildB->Eval(prevTime - mTimeOffsetB, time - mTimeOffsetB, out);
    };
    // The mode counts only strictly inside the window. Up to mBlendStart the first child fires
    // even under kChildBOnly, and from mBlendEnd on the second fires even under kChildAOnly.
    if (time <= mBlendStart) return a();
    if (time >= mBlendEnd || mEventMode == kChildBOnly) return b();
    a();
    if (mEventMode != kChildAOnly) b();
}

// --- cycles ---

float CycleTime(float x, float begin, float end) {
    const float p = end - begin;
    // Written as a negated comparison so that a NaN period is caught together with an empty or
    // reversed one.
    if (!(p > 0.0f)) return begin;
    // For the range 0 to 10, 23 lies 13 past the end and folds to 3, while -3 folds to 10 - 3 = 7.
    auto mod = [p](float a) { return a - p * std::trunc(a / p); };
    if (x < begin) return end - mod(begin - x);
    if (x >= end) return begin + mod(x - end);
    return x;
}

int ComputeCycleIdx(float x, float begin, float end) {
    const float p = end - begin;
    if (!(p > 0.0f)) return 0;
    // Converting a float beyond the range of int is undefined, so large values, and NaN, which
    // fails the comparison, become 2,000,000,000. That leaves room for the + 1 below: 23 in 0 to
    // 10 gives 1 + 1 = 2.
    auto idx = [](float v) { return v < 2.0e9f ? int(std::trunc(v)) : 2000000000; };
    if (x < begin) return idx((begin - x) / p);
    if (x >= end) return idx((x - end) / p) + 1;
    return 0;
}

void ComputeAlignQ(const float a[2], const float b[2], float q[4]) {
    const float la = Length2(a), lb = Length2(b);
    // A facing of zero length counts as no turn. The clamp below keeps rounding from pushing a
    // square root's argument under zero.
    float c = la > 0.0f && lb > 0.0f ? (a[0] * b[0] + a[1] * b[1]) / (la * lb) : 1.0f;
    c = c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c;
    // By the half-angle formulas h is the squared cosine of half the angle and 1 - h the squared
    // sine, so no trigonometric call is needed. Facings (1, 0) and (0, 1) give c = 0, h = 0.5 and
    // components of about 0.707.
    const float h = (1.0f + c) / 2.0f;
    q[0] = 0.0f, q[1] = std::sqrt(1.0f - h), q[2] = 0.0f, q[3] = std::sqrt(h);
    // The cosine loses the direction of the turn; the sign of the cross product restores it.
    if (a[0] * b[1] - a[1] * b[0] > 0.0f) q[1] = -q[1];
}

int CyclePairBlend::ChoosePair(float weight, int count) {
    int r = int(std::trunc(weight));
    // With four cycles, weight 3 is clamped to pair 2 with fraction 1, so the last cycle is
    // reached as the second of its pair. The fraction stays within 0 to 1 only for weights from 0
    // to count - 1.
    if (r > count - 2) r = count - 2;
    if (r < 0) r = 0;
    mFraction = weight - float(r);
    if (r == mPair) return 0;
    const int move = mPair == -100 ? 2 : r == mPair + 1 ? 1 : r == mPair - 1 ? -1 : 2;
    mPair = r;
    return move;
}

void CyclePairBlend::Rephase(float lengthA, float lengthB) {
    const float rate = (1.0f - mFraction) / lengthA + mFraction / lengthB;
    if (!std::isfinite(rate) || rate == 0.0f) return; // a zero-length cycle keeps the old rate
    // Solves (last + new offset) x new rate = (last + old offset) x old rate. At last time 10,
    // offset 0 and rate 0.5 the phase is 5; for rate 0.25 the offset becomes 5 / 0.25 - 10 = 10.
    // mRate must still hold the old rate here.
    mTimeOffset = (mLastTime + mTimeOffset) * mRate / rate - mLastTime;
    mRate = rate;
}

void CyclePairBlend::AlignCycles(int cycleIdx, const float begin[2], const float end[2]) {
    float q[4];
    ComputeAlignQ(begin, end, q);
    // Stepping back by one cycle undoes the turn. The rotation is about Y alone, so negating q[1]
    // inverts it.
    if (mLastCycleIdx == cycleIdx + 1) q[1] = -q[1];
    float out[4];
    QuatMult(mAlign, q, out);
    std::memcpy(mAlign, out, sizeof out);
    mLastCycleIdx = cycleIdx;
}

void CyclePairBlend::AlignRootQ(float* sqt) const {
    float out[4];
    QuatMult(sqt + R, mAlign, out);
    std::memcpy(sqt + R, out, sizeof out);
}

// --- run blender ---

void FnRunBlender::CycleFrames(const AnimMemoryMap* phase, float* start, float* length, float* frames) {
    // Bytes 4 and 5 hold the frame count and 6 and 7 a start, to which byte 10 is added unless the
    // low bit of byte 8 is set. The length is the mean of bytes 10 and 11: with 14 and 16, a start
    // of 3 and the bit clear, the start is 17 and the length 15.
    const u8* m = phase->Bytes();
    *start = float(DeltaFormat::BE16(m + 6)) + ((m[8] & 1) ? 0.0f : float(m[10]));
    *length = (float(m[10]) + float(m[11])) / 2.0f;
    *frames = float(DeltaFormat::BE16(m + 4));
}

FnRunBlender::~FnRunBlender() {
    MemoryPoolManager* pool = MemoryPoolManager::gMemoryManager;
    // Once the manager is gone there is no pool to return the objects to, so they are simply
    // dropped.
    if (!pool) return;
    for (FnAnim* f : {mPoseA, mPoseB, mVelA, mVelB})
        if (f) pool->DeleteFnAnimAux(f);
}

void FnRunBlender::SetWeight(float weight) {
    if (mCycleCount < 2 || !mPoseMaps || !mPhaseMaps) return;
    const int move = mBlend.ChoosePair(weight, mCycleCount);
    const int r = mBlend.mPair;
    if (move != 0) {
        MemoryPoolManager* pool = MemoryPoolManager::gMemoryManager;
        // Moves one pair of function objects along with the chosen cycles and keeps the shared
        // one. Going from weight 1.2 to 2.1, the old second object becomes the first and only
        // cycle 3 is made anew. The deletes come first so that the pool can reuse those blocks.
        auto follow = [&](FnAnim*& a, FnAnim*& b, AnimMemoryMap** maps) {
            auto del = [&](FnAnim*& f) {
                if (f && pool) pool->DeleteFnAnimAux(f);
                f = nullptr;
            };
            auto make = [&](int i) { return pool ? pool->NewFnAnimAux(maps[i]) : nullptr; };
            if (move == 1) {
                del(a), a = b, b = make(r + 1);
            } else if (move == -1) {
                del(b), b = a, a = make(r);
            } else {
                del(a), del(b), a = make(r), b = make(r + 1);
            }
        };
        follow(mPoseA, mPoseB, mPoseMaps);
        if (mVelMaps) follow(mVelA, mVelB, mVelMaps);
        CycleFrames(mPhaseMaps[r], &mStartA, &mLengthA, &mFramesA);
        CycleFrames(mPhaseMaps[r + 1], &mStartB, &mLengthB, &mFramesB);
    }
    // This runs even when the pair stayed, because a new fraction alone changes the blended rate.
    mBlend.Rephase(mLengthA, mLengthB);
}

void FnRunBlender::Times(float time, int* cycleIdx, float* timeA, float* timeB) const {
    // u x rate is the phase in cycles, shared by both; each length turns it into that cycle's own
    // frames. Phase 0.5 with starts 0 and 4 and lengths 30 and 20 gives frames 15 and 14. Folding
    // at frames - 1 makes 31 frames repeat every 30.
    const float u = time + mBlend.mTimeOffset;
    const float frameA = mStartA + u * mBlend.mRate * mLengthA;
    const float frameB = mStartB + u * mBlend.mRate * mLengthB;
    *cycleIdx = ComputeCycleIdx(frameA, 0.0f, mFramesA - 1.0f);
    *timeA = CycleTime(frameA, 0.0f, mFramesA - 1.0f);
    *timeB = CycleTime(frameB, 0.0f, mFramesB - 1.0f);
}

// Evaluates whole poses in scratch 0 just to read bone 0, so no caller may be holding that buffer.
bool FnRunBlender::ComputeRootQ(float timeA, float timeB, float q[4]) {
    ScratchBuffer* scratch = ScratchBuffer::GetScratchBuffer(0);
    const int bones = mSkeleton ? mSkeleton->Count() : 0;
    float* buffer = scratch && bones > 0 ? static_cast<float*>(scratch->UseBuffer(unsigned(bones * B) * sizeof(float))) : nullptr;
    if (!buffer || !mPoseA) {
        if (buffer) scratch->FreeBuffer();
        return false;
    }
    StillPose(mSkeleton, buffer, nullptr);
    bool ok = mPoseA->EvalSQT(timeA, buffer, nullptr);
    float a[4];
    // The first rotation is copied out because the second pose is evaluated into the same buffer.
    std::memcpy(a, buffer + R, sizeof a);
    if (ok && mBlend.mFraction != 0.0f && mPoseB) {
        StillPose(mSkeleton, buffer, nullptr);
        ok = mPoseB->EvalSQT(timeB, buffer, nullptr);
        FastQuatBlendF4(a, buffer + R, mBlend.mFraction, a);
    }
    std::memcpy(q, a, sizeof a);
    scratch->FreeBuffer();
    return ok;
}

bool FnRunBlender::ComputeEndRootQ(float q[4]) { return ComputeRootQ(mFramesA, mFramesB, q); }

bool FnRunBlender::BlendFacing(float timeA, float timeB, float facing[2]) {
    // An early failure in ComputeRootQ leaves q unwritten, so it starts as the identity.
    float q[4] = {0, 0, 0, 1};
    const bool ok = ComputeRootQ(timeA, timeB, q);
    const float up[3] = {0, 1, 0};
    float p[4]; // the point comes back with w
    QuatTransformPoint(q, up, p);
    // Only x and z of the rotated Y axis are kept, so the facing may be shorter than 1;
    // ComputeAlignQ divides the lengths out.
    facing[0] = p[0], facing[1] = p[2];
    return ok;
}

void FnRunBlender::AlignCycleBeginEnd(int cycleIdx) {
    if (!mBlend.mAlignStarted) {
        mBlend.mAlign[0] = mBlend.mAlign[1] = mBlend.mAlign[2] = 0.0f, mBlend.mAlign[3] = 1.0f;
        mBlend.mLastCycleIdx = -1;
        mBlend.mAlignStarted = true;
        return;
    }
    // The alignment changes only when the cycle does, which spares the pose evaluations below in
    // all other frames.
    if (cycleIdx == mBlend.mLastCycleIdx) return;
    float begin[2], end[2];
    BlendFacing(0.0f, 0.0f, begin);
    BlendFacing(mFramesA, mFramesB, end);
    mBlend.AlignCycles(cycleIdx, begin, end);
}

bool FnRunBlender::EvalSQT(float time, float* out, const BoneMask*) {
    // Rephase holds the phase steady at this time, so it must be recorded before SetWeight can
    // run.
    mBlend.mLastTime = time;
    if (!mPoseA) SetWeight(0.0f);
    if (!mPoseA || !out) return false;
    int cycle;
    float timeA, timeB;
    Times(time, &cycle, &timeA, &timeB);
    StillPose(mSkeleton, out, nullptr);
    if (!mPoseA->EvalSQT(timeA, out, nullptr)) return false;
    // The run blender's second pose takes scratch 0; the turn blender above it takes 1.
    if (mBlend.mFraction != 0.0f && !BlendSecondPose(0, mSkeleton, mPoseB, timeB, mBlend.mFraction, out)) return false;
    // This may evaluate poses in scratch 0 again, so it must wait until BlendSecondPose has given
    // the buffer back.
    AlignCycleBeginEnd(cycle);
    mBlend.AlignRootQ(out);
    return true;
}

bool FnRunBlender::FindMatchTime(const MatchPhaseInput& input, float& time) const {
    const float length = mLengthA + mBlend.mFraction * (mLengthB - mLengthA);
    const float twice = 2.0f * length; // compared as a float: no length converts out of range, NaN gives none
    int samples = twice >= float(kMaxPhaseSamples) ? kMaxPhaseSamples : twice > 0.0f ? int(twice) : 0;
    // A blended length of 20 gives 40 samples; a limit of 12.5 cuts them to 13, frames 0 to 12.
    if (input.mLimit > 0.0f && input.mLimit < float(samples)) samples = int(input.mLimit) + 1;
    // Sampling the phase moves nothing the blender keeps; EvalPhase is not const only by the interface.
    auto* self = const_cast<FnRunBlender*>(this);
    auto phase = [self](int i) {
        PhaseValue p;
        self->EvalPhase(float(i), p);
        return p.mPhase;
    };
    const float wanted = input.mPhase;
    float previous = samples > 0 ? phase(0) : 0.0f;
    float best = 0.0f, bestGap = std::fabs(wanted - previous);
    for (int i = 1; i < samples; ++i) {
        const float p = phase(i);
        if (previous <= wanted && wanted <= p && (p - previous) * input.mDirection >= 0.0f) {
            // Interpolates between the two samples around the wanted phase: 0.4 at frame 6 and 0.6
            // at frame 7 put 0.45 at 6.25. Equal samples would divide by zero, so their midpoint
            // is taken.
            time = p == previous ? float(i) - 0.5f : float(i - 1) + (wanted - previous) / (p - previous);
            return true;
        }
        if (std::fabs(wanted - p) < bestGap) best = float(i), bestGap = std::fabs(wanted - p);
        previous = p;
    }
    // Without a crossing the nearest sample is the answer, or 0 when there were no samples.
    time = best;
    return true;
}

bool FnRunBlender::BlendVel(float timeA, float timeB, float* out) {
    float a[2] = {0, 0}, b[2] = {0, 0};
    if (!mVelA || !mVelA->EvalVel2D(timeA, a)) return false;
    if (mBlend.mFraction == 0.0f) {
        out[0] = a[0], out[1] = a[1];
        return true;
    }
    if (!mVelB || !mVelB->EvalVel2D(timeB, b)) return false;
    const float f = mBlend.mFraction;
    out[0] = (1 - f) * a[0] + f * b[0], out[1] = (1 - f) * a[1] + f * b[1];
    const float len = Length2(out);
    if (len > 0.0f) {
        // Averaging two directions shortens the vector, so it is stretched to the blended speed:
        // (1, 0) and (0, 1) at 0.5 give (0.5, 0.5), then about (0.707, 0.707). Opposite velocities
        // that cancel out stay zero.
        const float want = (1 - f) * Length2(a) + f * Length2(b);
        out[0] *= want / len, out[1] *= want / len;
    }
    return true;
}

bool FnRunBlender::EvalVel2D(float time, float* out) {
    mBlend.mLastTime = time;
    if (!mVelMaps) return false;
    if (!mVelA) SetWeight(0.0f);
    int cycle;
    float timeA, timeB;
    Times(time, &cycle, &timeA, &timeB);
    if (!BlendVel(timeA, timeB, out)) return false;
    // Shares the alignment state with EvalSQT, so the velocity turns with the root, and whichever
    // call meets a new cycle first advances it for both.
    AlignCycleBeginEnd(cycle);
    const float p[3] = {out[0], 0.0f, out[1]};
    float r[4];
    QuatTransformPoint(mBlend.mAlign, p, r);
    out[0] = r[0], out[1] = r[2];
    return true;
}

// --- turn blender ---

void FnTurnBlender::SetWeight(float weight) {
    if (mChildCount < 2 || !mChildren) return;
    if (mBlend.ChoosePair(weight, mChildCount) != 0) {
        mChildA = mChildren[mBlend.mPair];
        mChildB = mChildren[mBlend.mPair + 1];
    }
    if (!mChildA || !mChildB) return;
    // A child's length is the inverse of its blended rate. Lengths and offsets are copied only
    // here, so after a child's own SetWeight this one must run again to pick them up.
    mLengthA = 1.0f / mChildA->BlendedRate(), mOffsetA = mChildA->TimeOffset();
    mLengthB = 1.0f / mChildB->BlendedRate(), mOffsetB = mChildB->TimeOffset();
    mBlend.Rephase(mLengthA, mLengthB);
}

void FnTurnBlender::AlignCycleBeginEnd(int cycleIdx) {
    if (!mBlend.mAlignStarted) {
        mBlend.mAlign[0] = mBlend.mAlign[1] = mBlend.mAlign[2] = 0.0f, mBlend.mAlign[3] = 1.0f;
        mBlend.mLastCycleIdx = -1;
        mBlend.mAlignStarted = true;
        return;
    }
    if (cycleIdx == mBlend.mLastCycleIdx) return;
    auto facing = [&](bool end, float out[2]) {
        // A child whose root cannot be evaluated early on counts as the identity.
        float a[4] = {0, 0, 0, 1}, b[4] = {0, 0, 0, 1};
        if (end) mChildA->ComputeEndRootQ(a), mChildB->ComputeEndRootQ(b);
        else mChildA->ComputeRootQ(0, 0, a), mChildB->ComputeRootQ(0, 0, b);
        FastQuatBlendF4(a, b, mBlend.mFraction, a);
        const float up[3] = {0, 1, 0};
        float p[4]; // the point comes back with w
        QuatTransformPoint(a, up, p);
        out[0] = p[0], out[1] = p[2];
    };
    float begin[2], end[2];
    facing(false, begin);
    facing(true, end);
    mBlend.AlignCycles(cycleIdx, begin, end);
}

bool FnTurnBlender::EvalSQT(float time, float* out, const BoneMask*) {
    mBlend.mLastTime = time;
    if (!mChildA) SetWeight(0.0f);
    if (!mChildA || !mChildB || !out) return false;
    const float u = time + mBlend.mTimeOffset;
    const int cycle = ComputeCycleIdx(u, 0.0f, 2.0f / mBlend.mRate);
    // The shared phase is scaled to the child's time and folded over two of its cycles. The child
    // adds its own offset in Times, so it is taken off here: folded time 1 with offset 3 is passed
    // as -2 and becomes 1 again.
    const float timeA = CycleTime(u * mBlend.mRate * mLengthA, 0.0f, 2.0f * mLengthA) - mOffsetA;
    const float timeB = CycleTime(u * mBlend.mRate * mLengthB, 0.0f, 2.0f * mLengthB) - mOffsetB;
    StillPose(mSkeleton, out, nullptr);
    if (!mChildA->EvalSQT(timeA, out, nullptr)) return false;
    if (mBlend.mFraction != 0.0f && !BlendSecondPose(1, mSkeleton, mChildB, timeB, mBlend.mFraction, out)) return false;
    AlignCycleBeginEnd(cycle);
    mBlend.AlignRootQ(out);
    return true;
}

} // namespace UqGL4Anim
