// Composite function objects that cross-fade between two children: the pose
// blender mixes their poses over a time window (optionally re-basing the
// second child's alignment bone), the event blender chooses whose events fire
// while they overlap. The locomotion blenders keep a family of looping cycles
// in step while a weight slides between them. Clients make them by type id and
// fill their fields; none owns its children or buffers.
#pragma once
#include "anim/lib/fn_anim.h"

namespace UqGL4Anim {

struct Skeleton;

class FnPoseBlender : public FnAnim {
public:
    FnPoseBlender() : FnAnim(AnimTypeId::PoseBlender) {}
    bool EvalSQT(float time, float* out, const BoneMask* mask) override;
    void Eval(float prevTime, float time, float* out) override;

    // Rotations by normalised hemisphere lerp, translations by lerp; scales
    // untouched. out may be a or b.
    static void Blend(int boneCount, const float* a, const float* b, float* out, const BoneMask* mask, float weight);
    // The entry's rotation and translation re-based by the matrix (its scale stays).
    static void AlignBone(float* entry, const float matrix[4][4]);

    const Skeleton* mSkeleton = nullptr;
    float* mBufferA = nullptr; // one pose each, the caller's
    float* mBufferB = nullptr;
    FnAnim* mChildA = nullptr;
    FnAnim* mChildB = nullptr;
    float mTimeOffsetA = 0.0f, mTimeOffsetB = 0.0f;
    int mAlignBone = -1; // none
    float mAlignMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float mBlendStart = 0.0f, mBlendDuration = 0.0f, mBlendEnd = 0.0f;
    bool mStillPoseA = false, mStillPoseB = false;

private:
    int Bones() const;
    void Mix(float weight, const BoneMask* mask, float* out);
};

class FnEventBlender : public FnAnim {
public:
    enum EventMode : int { kChildAOnly = 0, kChildBOnly = 1 }; // any other: both, A first
    FnEventBlender() : FnAnim(AnimTypeId::EventBlender) {}
    void Eval(float prevTime, float time, float* out) override;

    FnAnim* mChildA = nullptr;
    FnAnim* mChildB = nullptr;
    float mTimeOffsetA = 0.0f, mTimeOffsetB = 0.0f;
    float mBlendStart = 0.0f, mBlendEnd = 0.0f;
    [[maybe_unused]] float mUnread = 0.0f;
    int mEventMode = 0;
};

// Time x folded into [begin, end) by whole periods, and how many periods it lies away.
float CycleTime(float x, float begin, float end);
int ComputeCycleIdx(float x, float begin, float end);

// The pair of cycles on either side of a weight and the blended cycle rate,
// re-phased so that the phase (time + offset) x rate at the last evaluation
// stays where it was. Shared by the run and turn blenders.
struct CyclePairBlend {
    int mPair = -100; // none
    float mFraction = 0.0f;
    float mRate = 1.0f; // cycles per time unit
    float mLastTime = 0.0f;
    float mTimeOffset = 0.0f;
    int mLastCycleIdx = -100;
    float mAlign[4] = {0, 0, 0, 1};
    bool mAlignStarted = false;
    // Pair R = trunc(weight) clamped to 0 .. count - 2; fraction = weight - R.
    // Returns how the pair moved: 0 not at all, +1 or -1 by one, 2 otherwise.
    int ChoosePair(float weight, int count);
    void Rephase(float lengthA, float lengthB);
    // Identity on the first call; then, at each change of cycle, the turn from begin to end facing.
    void AlignCycles(int cycleIdx, const float begin[2], const float end[2]);
    void AlignRootQ(float* sqt) const; // bone 0's rotation followed by the alignment
};

// A rotation about Y by the angle between two facings (x, z pairs).
void ComputeAlignQ(const float a[2], const float b[2], float q[4]);

class FnRunBlender : public FnAnim {
public:
    FnRunBlender() : FnAnim(AnimTypeId::RunBlender) {}
    ~FnRunBlender() override;
    void SetWeight(float weight);
    bool EvalSQT(float time, float* out, const BoneMask* mask) override;
    void Eval(float, float time, float* out) override { EvalSQT(time, out, nullptr); }
    bool EvalVel2D(float time, float* out) override;
    // The time (in samples of one second) whose phase is the wanted one,
    // sampling EvalPhase over two blended cycle lengths; always true.
    bool FindMatchTime(const MatchPhaseInput& input, float& time) const override;
    static constexpr int kMaxPhaseSamples = 1 << 16; // a cycle length read from data never loops longer

    // The cycles' start frame, length (frames) and frame count from their phase maps.
    static void CycleFrames(const AnimMemoryMap* phase, float* start, float* length, float* frames);
    // The blended root rotation (bone 0) of the pair at their two times.
    bool ComputeRootQ(float timeA, float timeB, float q[4]);
    bool ComputeEndRootQ(float q[4]);
    bool BlendFacing(float timeA, float timeB, float facing[2]);
    float BlendedRate() const { return mBlend.mRate; }
    float TimeOffset() const { return mBlend.mTimeOffset; }

    // Filled by the client: one map per cycle.
    AnimMemoryMap** mPoseMaps = nullptr;
    const AnimMemoryMap** mPhaseMaps = nullptr;
    AnimMemoryMap** mVelMaps = nullptr; // or null
    int mCycleCount = 0;
    const Skeleton* mSkeleton = nullptr;

    FnAnim* mPoseA = nullptr; // the current pair's, owned
    FnAnim* mPoseB = nullptr;
    FnAnim* mVelA = nullptr;
    FnAnim* mVelB = nullptr;
    CyclePairBlend mBlend;
    float mStartA = 0, mStartB = 0, mLengthA = 1, mLengthB = 1, mFramesA = 1, mFramesB = 1;

private:
    void Times(float time, int* cycleIdx, float* timeA, float* timeB) const;
    void AlignCycleBeginEnd(int cycleIdx);
    bool BlendVel(float timeA, float timeB, float* out);
};

class FnTurnBlender : public FnAnim {
public:
    FnTurnBlender() : FnAnim(AnimTypeId::TurnBlender) {}
    void SetWeight(float weight);
    bool EvalSQT(float time, float* out, const BoneMask* mask) override;
    void Eval(float, float time, float* out) override { EvalSQT(time, out, nullptr); }

    FnRunBlender** mChildren = nullptr; // filled by the client
    int mChildCount = 0;
    const Skeleton* mSkeleton = nullptr;
    FnRunBlender* mChildA = nullptr;
    FnRunBlender* mChildB = nullptr;
    CyclePairBlend mBlend;
    float mLengthA = 1, mLengthB = 1, mOffsetA = 0, mOffsetB = 0;

private:
    void AlignCycleBeginEnd(int cycleIdx);
};

} // namespace UqGL4Anim
