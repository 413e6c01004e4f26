// World prop animation trees: the control at 15 frames a second, the
// procedural nodes, the tree pool and the per-frame update.
#include "anim/worldanim/world_anim.h"

#include "anim/scenegraph/space_node.h"
#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "render/assets/world_model.h"
#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"

#include <cmath>
#include <cstring>
#include <new>

// Turns tree records into live scene nodes and poses them once a frame. WorldAnim::Init takes one
// control from the pool, then gives each node a scene node, a model, an optional prop link and,
// for procedural types, a BaseProperty object. WorldAnim::Update moves the shared control on and
// writes a fresh local matrix for each node, from keyframes or from that object. AddAnimNode has
// to run before Init, which reads the record pointers it stores. g_WorldAnimTrees owns the
// finished trees, and deleting one gives back what Init made.
bool AnimCfg_DisableWorldAnimations = false;
WorldAnimTreePool g_WorldAnimTrees;

namespace {
SlotPool* sCtrlPool = nullptr; // "WorldAnimCtrl_SlootPol"
bool sFullReported = false;

// Both InitWorldAnimPools and WorldAnim::Init call this; the pool is made once and kept, so later
// calls return at once.
void MakeCtrlPool() {
    if (sCtrlPool) return;
    sCtrlPool = bNewSlotPool(sizeof(WorldAnimCtrl), kWorldAnimCtrlSlots, "WorldAnimCtrl_SlootPol", 0);
    sCtrlPool->ClearFlag(SLOTPOOL_DEFAULT_FLAGS);
}

float Length(const bVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// R x M for a rotation about one axis (row vectors: R applied first).
void RotateAxis(bMatrix4& r, int axis, unsigned short angle) {
    float s, c;
    bSinCos(&s, &c, angle);
    bMatrix4 a;
    bIdentity(&a);
    // The two axes after this one in cyclic order (X gives Y and Z, Y gives Z and X), so the sign
    // of the turn is the same about all three.
    int i = (axis + 1) % 3, j = (axis + 2) % 3;
    a.Rows()[i][i] = c, a.Rows()[i][j] = s, a.Rows()[j][i] = -s, a.Rows()[j][j] = c;
    bMatrix4 out;
    bMulMatrix(&out, &a, &r); // r first, then a
    r = out;
}

// A small generator per object, so two swings seeded alike move alike.
float Random(u32& state, float below) { return bRandom(below, &state); }
} // namespace

// Leaves mState at 0, so WorldAnim::Update skips the tree until Play is called.
void WorldAnimCtrl::Clear() { *this = WorldAnimCtrl(); }

// Time is counted in frames: dt 0.1 at speed 2 moves 15 * 0.1 * 2 = 3 frames. kReverse is tested
// before kPingPong, and kStopAtEnds switches looping off. Wrapping and reflecting are done once
// per call, which presumes a step shorter than mLength.
bool WorldAnimCtrl::AdvanceAnimTime(float dt) {
    const float end = mLength;
    float step = kWorldAnimFramesPerSecond * dt * mSpeed * mSpeedModifier;
    bool looped = (mFlags & kLooped) && !(mFlags & kStopAtEnds);
    if (mFlags & kReverse) {
        mCurrentTime -= step;
        if (mCurrentTime >= 0.0f) return false;
        if (looped) {
            // Adding the length keeps the overshoot: -0.5 in a 30-frame loop becomes 29.5, so the
            // speed stays even across the wrap.
            mCurrentTime += mLength;
            return false;
        }
        mCurrentTime = 0.0f;
        return true;
    }
    if (mFlags & kPingPong) {
        if (mDirection == 0) {
            mCurrentTime += step;
            if (mCurrentTime > end) {
                mDirection = 1;
                // Reflects the overshoot: 30.4 with an end of 30 becomes 29.6.
                mCurrentTime = 2.0f * end - mCurrentTime;
                // The direction is already flipped here, so a later Play carries on away from this
                // end.
                if (mFlags & kStopAtEnds) Pause();
            }
        } else {
            mCurrentTime -= step;
            if (mCurrentTime < 0.0f) {
                mDirection = 0;
                mCurrentTime = -mCurrentTime;
                if (mFlags & kStopAtEnds) Pause();
            }
        }
        return false;
    }
    mCurrentTime += step;
    if (mCurrentTime <= end) return false;
    if (looped) {
        mCurrentTime -= mLength;
        return false;
    }
    mCurrentTime = 2.0f * end - mCurrentTime;
    return true;
}

void BaseProperty::Rotate(bMatrix4* m) const {
    bMatrix4 r;
    bIdentity(&r);
    const float b[3] = {mB.x, mB.y, mB.z};
    for (int axis = 0; axis < 3; ++axis) {
        int angle = int(b[axis]);
        // The mask wraps a negative angle into one turn: -16384 becomes 49152, the same direction.
        // Axes at 0 are skipped to save a matrix product.
        if (angle != 0) RotateAxis(r, axis, static_cast<unsigned short>(angle & 0xFFFF));
    }
    bMatrix4 out;
    bMulMatrix(&out, m, &r); // R first, then M
    *m = out;
}

void ProcRotate::Init(const float v[3]) {
    // The rates become angle units a second, 65536 to the turn: 90 degrees a second is stored as
    // 16384.
    mA = bVector3(float(WorldAnimDegreesToAngle(v[0])), float(WorldAnimDegreesToAngle(v[1])), float(WorldAnimDegreesToAngle(v[2])));
    mB = bVector3(0, 0, 0);
}

void ProcRotate::Update(bMatrix4* m, float dt) {
    // Kept below a turn so the float never loses its integer part over a long race.
    auto advance = [dt](float b, float a) { return float(int(std::fmod(b + a * dt, 65536.0f))); };
    // mB holds the whole angle so far, while the caller passes the rest matrix each frame, so
    // rounding does not build up in the matrix. A rate of 16384 with dt 0.25 gives 4096 units, or
    // 22.5 degrees, on the first call.
    mB = bVector3(advance(mB.x, mA.x), advance(mB.y, mA.y), advance(mB.z, mA.z));
    Rotate(m);
}

void ProcSwing::Init(const float v[3], float amplitude, int, float pause, u32 seed) {
    mA = bVector3(float(WorldAnimDegreesToAngle(v[0])), float(WorldAnimDegreesToAngle(v[1])), float(WorldAnimDegreesToAngle(v[2])));
    // Twice the amplitude, in angle units: 45 degrees gives 2 * 8192 = 16384. The wider mask
    // leaves room for the doubling.
    int range = (2 * WorldAnimDegreesToAngle(std::fabs(amplitude))) & 0x1FFFF;
    float axis = Length(mA);
    // With a zero axis the ratio is 0, which leaves one sample of zero: the node stays at rest and
    // nothing is divided by zero.
    mRatio = axis > 0.0f ? float(range) / axis : 0.0f;
    bVector3 swing(mA.x * mRatio, mA.y * mRatio, mA.z * mRatio);
    // One sample for each fifteenth of a second: a ratio of 1 gives int(16.75) = 16 samples.
    int n = int(1.75f + 15.0f * mRatio);
    mSampleCount = n < 0 ? 0 : (n > kMaxSamples ? kMaxSamples : n);
    for (int i = 0; i < mSampleCount; ++i) {
        // Half a sine wave, from 0 up to the peak and back; 10430.378 is the number of angle units
        // in a radian. Dividing by n, not by the capped count, keeps the curve's shape when only
        // its first 64 samples fit.
        float s = bSin(static_cast<unsigned short>(int(3.14159265f * float(i) / float(n) * 10430.378f)));
        mSamples[i] = bVector3(swing.x * s, swing.y * s, swing.z * s);
    }
    // Both draws advance the same local seed, so changing their order would change how the swings
    // start.
    mPhase = mRatio * Random(seed, 0.5f);
    mDirection = Random(seed, 1.0f) < 0.5f ? -1 : 1;
    mPause = pause;
    mPauseTimer = 0.0f;
}

void ProcSwing::Update(bMatrix4* m, float dt) {
    if (mPauseTimer > 0.0f) {
        mPauseTimer -= dt;
        // The matrix starts from rest each frame, so the held angle must be applied again or the
        // node would snap back during a pause.
        Rotate(m);
        return;
    }
    if (mSampleCount <= 0) return;
    mPhase += dt;
    int index = int(15.0f * mPhase);
    if (index >= mSampleCount) {
        index %= mSampleCount;
        mPhase = 0.0f;
        // The samples cover one side only; negating them on alternate passes carries the swing to
        // the other side.
        mDirection = -mDirection;
    }
    // The middle sample is the peak of a swing that was not capped: with 16 samples, index 8.
    if (index == mSampleCount / 2) mPauseTimer = mPause;
    const bVector3& s = mSamples[index];
    mB = mDirection < 0 ? bVector3(-s.x, -s.y, -s.z) : s;
    Rotate(m);
}

void ProcBounce::Init(const float v[3], const bVector3& rest, float amplitude, int randomRange, float pause, u32 seed) {
    mA = bVector3(v[0], v[1], v[2]);
    mHome = mPosition = rest;
    mAmplitude = amplitude;
    mPause = pause;
    mSpeed = Length(mA);
    // randomRange is a percentage of the amplitude: 50 draws a start offset from the first half of
    // the path.
    mOffset = amplitude * Random(seed, 0.01f * float(randomRange));
    if (mSpeed > 0.0f) {
        // Turns a distance into seconds of travel: offset 1 at speed 2 gives 0.5, and mA * 0.5 is
        // one unit along the path. A zero direction skips this and leaves the node at its rest
        // position.
        float k = mOffset / mSpeed;
        mPosition = bVector3(mPosition.x + mA.x * k, mPosition.y + mA.y * k, mPosition.z + mA.z * k);
    }
    mDirection = Random(seed, 1.0f) < 0.5f ? -1 : 1;
    mPauseTimer = 0.0f;
}

void ProcBounce::Update(bMatrix4* m, float dt) {
    if (mPauseTimer > 0.0f) {
        mPauseTimer -= dt;
    } else {
        float sign = mDirection > 0 ? 1.0f : -1.0f;
        mOffset += sign * mSpeed * dt;
        // mOffset is the distance along the path and mPosition the point it stands for; both must
        // move by the same sign and dt, or the turning points would drift.
        mPosition = bVector3(mPosition.x + sign * mA.x * dt, mPosition.y + sign * mA.y * dt, mPosition.z + sign * mA.z * dt);
        if (mOffset >= mAmplitude) mDirection = -1, mPauseTimer = mPause;
        else if (mOffset <= 0.0f) mDirection = 1, mPauseTimer = mPause;
    }
    m->v3 = bVector4(mPosition.x, mPosition.y, mPosition.z, 1.0f);
}

WorldAnim::~WorldAnim() {
    // Backwards, because a parent has a lower index than its children. The prop is released first,
    // since it was given a pointer to an interface inside this object.
    for (int i = mNodeCount - 1; i >= 0; --i) {
        if (mTargets[i]) mTargets[i]->ReleaseAnimator();
        delete mProc[i];
        delete mModels[i]; // lets go of its node first
        DeleteSpaceNode(mSpaceNodes[i]);
    }
    if (mCtrl && sCtrlPool) bFree(sCtrlPool, mCtrl);
}

// Only pointers are copied, so the records and keyframe matrices must outlive the tree.
void WorldAnim::AddAnimNode(const SWorldAnimTree& tree) {
    for (int i = 0; i < mNodeCount && i < tree.mNodeCount; ++i) mRecords[i] = tree.mNodes[i], mKeyframes[i] = tree.mKeyframes[i];
}

// May return false with some nodes made; the caller then deletes the tree, and the destructor
// clears up whatever exists.
bool WorldAnim::Init() {
    MakeCtrlPool();
    void* slot = sCtrlPool->IsFull() ? nullptr : bMalloc(sCtrlPool);
    if (!slot) return false;
    mCtrl = new (slot) WorldAnimCtrl();
    for (int i = 0; i < mNodeCount; ++i) {
        const WorldAnimNodeRecord& r = *mRecords[i];
        // A parent must come earlier in the tree, so its scene node already exists. The no-parent
        // value 0xFF is never below i and gives a root.
        SpaceNode* parent = r.mParent < i ? mSpaceNodes[r.mParent] : nullptr;
        mSpaceNodes[i] = CreateSpaceNode(parent);
        if (!mSpaceNodes[i]) return false;
        mSpaceNodes[i]->mNameHash = r.mModelHash;
        mSpaceNodes[i]->SetLocalMatrix(&r.mLocal);
        const u32 hashes[4] = {r.mModelHash, 0, 0, 0};
        mModels[i] = new WorldModel(mSpaceNodes[i], hashes, false, false);
        if (!mModels[i]) return false;
        mModels[i]->SetDefaultLod(r.mDefaultLod);
        mModels[i]->mSceneryGuid = r.mModelWord;
        mModels[i]->RetrieveVertPcaIndicesFromInstance();
        mInterfaces[i].Bind(this, r.mNodeId, i);
        if (r.mPropId) mTargets[i] = Props::SetAnimator(r.mPropId, &mInterfaces[i]);
        const bVector3 rest(r.mLocal.v3.x, r.mLocal.v3.y, r.mLocal.v3.z);
        // The same node id and index give the same motion on every load, while the index keeps
        // nodes that share an id from moving in step.
        const u32 seed = r.mNodeId ^ (u32(i) * 2654435761u);
        switch (r.mAnimType) {
        case WorldAnimFormat::kKeyframed:
            mCtrl->mLength = float(r.mKeyCount);
            // One control serves the whole tree, so the last keyframed node sets its length and
            // speed, while the flags of all of them are combined. A speed byte of 0x18 means 1 +
            // 8/15, about 1.53.
            mCtrl->mSpeed = GetRired(i);
            mCtrl->mFlags |= 0x100 | 0x80 | (IsLooped(i) ? u32(WorldAnimCtrl::kLooped) : 0u) |
                             (IsPingPong(i) ? WorldAnimCtrl::kPingPong : WorldAnimCtrl::kForward);
            break;
        case WorldAnimFormat::kRotate: {
            auto* p = new ProcRotate();
            p->Init(r.mParams);
            mProc[i] = p;
            break;
        }
        case WorldAnimFormat::kSwing: {
            auto* p = new ProcSwing();
            p->Init(r.mParams, r.mAmplitude, r.mRandomRange, 0.001f * float(r.mPauseMs), seed);
            mProc[i] = p;
            break;
        }
        case WorldAnimFormat::kBounce: {
            auto* p = new ProcBounce();
            p->Init(r.mParams, rest, r.mAmplitude, r.mRandomRange, 0.001f * float(r.mPauseMs), seed);
            mProc[i] = p;
            break;
        }
        default: break;
        }
    }
    Show();
    Play();
    return true;
}

void WorldAnim::Show() {
    for (int i = 0; i < mNodeCount; ++i)
        if (mModels[i]) mModels[i]->SetEnabledFlag(true);
}

void WorldAnim::Play() {
    if (mCtrl) mCtrl->Play();
}

void WorldAnim::Update(float dt) {
    if (!mCtrl || mCtrl->mState != 1) return;
    mCtrl->ApplyRiredModifier(1.0f);
    int frame = 0;
    float frac = 0.0f;
    if (mKeyframes[0]) {
        mCtrl->AdvanceAnimTime(dt);
        // Time 7.25 gives key 7 and a quarter of the way to key 8.
        frame = int(mCtrl->mCurrentTime);
        frac = mCtrl->mCurrentTime - float(frame);
    }
    for (int i = 0; i < mNodeCount; ++i) {
        const WorldAnimNodeRecord& r = *mRecords[i];
        // Every frame starts from the rest matrix, so a node with neither usable keyframes nor a
        // procedural object simply keeps its rest pose.
        bMatrix4 m = r.mLocal;
        if (r.mAnimType == WorldAnimFormat::kKeyframed && mKeyframes[i] && r.mKeyCount > 0) {
            // One frame for the tree, reduced by each keyframed node in turn (equal counts: the same key).
            frame = int(unsigned(frame < 0 ? 0 : frame) % r.mKeyCount);
            m = mKeyframes[i][frame];
            if (unsigned(frame) + 1 < r.mKeyCount) {
                const bVector4& a = mKeyframes[i][frame].v3;
                const bVector4& b = mKeyframes[i][frame + 1].v3;
                // Only the position is blended; the rotation rows change from key to key. With
                // frac 0.25, x going from 4 to 8 gives 5.
                m.v3 = bVector4((1 - frac) * a.x + frac * b.x, (1 - frac) * a.y + frac * b.y, (1 - frac) * a.z + frac * b.z, 1.0f);
            }
        } else if (mProc[i]) {
            mProc[i]->Update(&m, dt);
        }
        mSpaceNodes[i]->mLocalMatrix = m;
        mSpaceNodes[i]->ReallySetDirty();
    }
}

bool WorldAnimNodeInterface::GetPropPose(UMath::Matrix4* matrix, UMath::Vector3* velocity, UMath::Vector3* angularVelocity) {
    SpaceNode* node = mAnim ? mAnim->Node(mIndex) : nullptr;
    if (!node) return false;
    bMatrix4 m;
    CoordSys::RenderToSim(m, *node->GetWorldMatrix());
    bVector3 v, w;
    CoordSys::RenderToSim(v, *node->GetWorldVelocity());
    CoordSys::RenderToSim(w, *node->GetWorldAngularVelocity());
    // Copied byte for byte, so both matrix types must have the same size and layout.
    if (matrix) std::memcpy(matrix, &m, sizeof m);
    if (velocity) *velocity = UMath::Vector3{v.x, v.y, v.z};
    if (angularVelocity) *angularVelocity = UMath::Vector3{w.x, w.y, w.z};
    return true;
}

// The control is shared, so pausing through one node's prop stops the whole tree, while visibility
// touches this node's model alone.
void WorldAnimNodeInterface::SetPropState(State state, bool on) {
    if (!mAnim || !mAnim->Ctrl()) return;
    if (state == kPaused) {
        if (on) {
            mAnim->Show();
            mAnim->Ctrl()->Pause();
        } else {
            mAnim->Play();
        }
    } else if (state == kVisible) {
        if (WorldModel* m = mAnim->Model(mIndex)) m->SetEnabledFlag(on);
    }
}

bool WorldAnimNodeInterface::GetPropState(State state) {
    if (!mAnim) return false;
    if (state == kPaused) return !mAnim->Ctrl() || mAnim->Ctrl()->mState != 1;
    if (state == kVisible) {
        const WorldModel* m = mAnim->Model(mIndex);
        return m && m->IsEnabled();
    }
    return false;
}

int WorldAnimTreePool::FindTreeSlot() const {
    if (mUsed >= kWorldAnimTrees) return -1;
    // Always the lowest free slot; the loader relies on this to know in advance which slot
    // AllocateTree will take.
    for (int i = 0; i < kWorldAnimTrees; ++i)
        if (!mTrees[i]) return i;
    return -1;
}

WorldAnim* WorldAnimTreePool::AllocateTree(int nodeCount) {
    int slot = FindTreeSlot();
    if (slot < 0) {
        if (!sFullReported) OSReport("WorldAnimTreePool: all %d trees are in use; the tree is not made\n", kWorldAnimTrees);
        sFullReported = true;
        return nullptr;
    }
    ++mUsed;
    return mTrees[slot] = new WorldAnim(nodeCount);
}

void WorldAnimTreePool::DeAllocTree(unsigned section) {
    for (WorldAnim*& t : mTrees) {
        // The section is read from the tree's first node, and every tree of that section goes, not
        // just the first found.
        if (!t || t->Section() != section) continue;
        delete t;
        t = nullptr;
        --mUsed;
    }
}

void WorldAnimTreePool::Reset() {
    for (WorldAnim*& t : mTrees) {
        delete t;
        t = nullptr;
    }
    mUsed = 0;
    sFullReported = false;
}

void WorldAnimTreePool::UpdateAllTrees(float dt) {
    for (WorldAnim* t : mTrees)
        if (t) t->Update(dt);
}

void InitWorldAnimPools() {
    // Deleting the trees hands their controls back to the pool, which is kept for reuse.
    g_WorldAnimTrees.Reset();
    ResetWorldAnimLoader();
    MakeCtrlPool();
}

int CountWorldAnimTrees() { return g_WorldAnimTrees.mUsed; }

void UpdateWorldAnimTrees(float dt) {
    // Done before the update so that a tree completed here is posed in the same frame.
    FinishPendingWorldAnimTree();
    g_WorldAnimTrees.UpdateAllTrees(dt);
}
