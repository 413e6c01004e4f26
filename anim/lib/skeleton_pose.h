// What the library does with a whole pose: the skeleton's still pose, SQT poses
// to one global matrix per bone, mirroring left for right, the wrappers that
// run other function objects (mirror, graft, cycle), the pose-palette
// animation and the shared scratch pose buffers.
#pragma once
#include "anim/lib/fn_anim.h"
#include "foundation/base/data_fault.h"
#include "foundation/base/ptr32.h"

namespace UqGL4 {

// Rows 0-2 the axis rows, row 3 the translation with 1 in its last column (row vectors).
struct Transform {
    float m[4][4];
    static void BuildSQT(float sx, float sy, float sz, float qx, float qy, float qz, float qw, float tx, float ty, float tz,
                         Transform& out);
};

// dest = b x a (b applied first); dest may be an operand.
using MatrixMultiplyFn = void (*)(Transform* dest, const Transform* a, const Transform* b);
void MtxMult(Transform* dest, const Transform* a, const Transform* b);
extern MatrixMultiplyFn MatrixMultiply;

} // namespace UqGL4

namespace UqGL4Anim {

// One bone record of a loaded skeleton chunk (platform order).
struct SkeletonBone {
    float mScale[3];
    s32 mParent; // negative for a root; always before the bone
    float mRotation[4];
    float mTranslation[3];
    s32 mMirror; // the bone that takes this bone's pose when mirrored
    u8 mNotRead[64];
};
static_assert(sizeof(SkeletonBone) == 112);

struct Skeleton {
    u32 mNotRead[2];
    s32 mBoneCount;
    Ptr32<float> mXFactors; // one per bone, or null
    // Bone records follow.

    // Checks a skeleton of size bytes: bone count (a byte names any bone), records,
    // parents before children, mirror bones and the factor array inside [this, this + size).
    static bool Check(const Skeleton* skeleton, unsigned size, DataFault& fault);

    int Count() const { return mBoneCount; }
    const SkeletonBone& Bone(int i) const { return reinterpret_cast<const SkeletonBone*>(this + 1)[i]; }
    float XFactor(int i) const { return mXFactors ? mXFactors.Get()[i] : 1.0f; }

    void GetStillPose(float* sqt, const BoneMask* mask) const;
    void PoseSQTToGlobal(float* sqt, UqGL4::Transform* out, BoneMask* mask) const;
    // in and out may be the same buffer.
    void MirrorPose(float* in, float* out, bool rootFlag, const BoneMask* mask) const;
};
static_assert(sizeof(Skeleton) == 16);

// Pose palettes handed to EvalPose by the client (platform order).
struct PosePalette {
    Ptr32<float> mPoses;     // (R + V) x 4 floats per pose
    Ptr32<u16> mOutputs;     // R + V float indices into the output buffer
    u8 mNotRead;
    u8 mRotations;           // R
    u8 mVectors;             // V
    u8 mNotRead2;
};
struct PosePaletteBank {
    u8 mNotRead[8];
    Ptr32<PosePalette> mPalettes[1]; // as many as the bank holds
};

// The eased weight of a pose-palette blend a fraction u of the way.
inline float PoseEase(float u) { return u * u * (3.0f - 2.0f * u); }

class FnPoseAnim : public FnAnimMemoryMap {
public:
    FnPoseAnim() : FnAnimMemoryMap(AnimTypeId::PoseAnim) {}
    bool EvalPose(float time, const PosePaletteBank* palettes, float* out) override;
    bool GetLength(float& length) const override {
        length = 0.0f;
        return true;
    }
    void SetAnimMemoryMap(AnimMemoryMap* map) override {
        FnAnimMemoryMap::SetAnimMemoryMap(map);
        mCachedKey = 0;
    }

private:
    u16 mCachedKey = 0; // kept here, not in the bank: the map stays unchanged
};

class FnPoseMirror : public FnAnim {
public:
    FnPoseMirror() : FnAnim(AnimTypeId::PoseMirror) {}
    void Set(FnAnim* child, const Skeleton* skeleton, float* temporary, bool rootFlag) {
        mChild = child, mSkeleton = skeleton, mTemporary = temporary, mRootFlag = rootFlag;
    }
    void Enable(bool on) { mEnabled = on; }
    void Eval(float prevTime, float time, float* out) override;
    bool EvalSQT(float time, float* sqt, const BoneMask* mask) override;

private:
    FnAnim* mChild = nullptr;
    const Skeleton* mSkeleton = nullptr;
    float* mTemporary = nullptr;
    u8 mRootFlag = 0;
    u8 mEnabled = 1;
};

class FnGraft : public FnAnim {
public:
    FnGraft() : FnAnim(AnimTypeId::Graft) {}
    void Set(FnAnim** children, int count) { mChildren = children, mCount = count; }
    void Eval(float prevTime, float time, float* out) override;

private:
    FnAnim** mChildren = nullptr;
    int mCount = 0;
};

class FnCycle : public FnAnim {
public:
    FnCycle() : FnAnim(AnimTypeId::Cycle) {}
    void Set(FnAnim* child, float start, float end, float period) { mChild = child, mStart = start, mEnd = end, mPeriod = period; }
    float MapTime(float x) const;
    void Eval(float prevTime, float time, float* out) override;
    bool EvalSQT(float time, float* sqt, const BoneMask* mask) override;
    bool EvalPhase(float time, PhaseValue& out) override;
    bool EvalEvent(float prevTime, float time, EventHandler** handlers, void* context) override;

private:
    float mStart = 0, mEnd = 0, mPeriod = 0;
    FnAnim* mChild = nullptr;
};

struct ScratchBuffer {
    void* mData = nullptr;
    unsigned mSize = 0;
    int mUsers = 0;
    // One more use of the buffer, which holds at least size bytes afterwards (null when it cannot).
    void* UseBuffer(unsigned size);
    void FreeBuffer();
    static ScratchBuffer* GetScratchBuffer(int i); // 0 to 2, else null
};
struct ScratchBufferHelper {
    static ScratchBuffer mScratchBuffers[3];
};

} // namespace UqGL4Anim
