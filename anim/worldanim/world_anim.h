// World prop animations: trees of up to 8 scene nodes per track section,
// animated from keyframe matrices at 15 frames a second or procedurally
// (rotate, swing, bounce), advanced once a frame.
#pragma once
#include <cmath>
#include "anim/worldanim/world_anim_format.h"
#include "world/props/prop_anim.h"

class SpaceNode;
class WorldModel;
class WorldAnim;
struct bChunk;

extern bool AnimCfg_DisableWorldAnimations; // all world-anim chunks are ignored while set

constexpr float kWorldAnimFramesPerSecond = 15.0f;
constexpr int kWorldAnimTrees = 256;
constexpr int kWorldAnimCtrlSlots = 512;

// Degrees to 16-bit angle units, as the data's angles are converted.
// Data can hold any float: past an int's range the angle is first taken
// modulo whole turns, and a non-finite one is 0.
inline int WorldAnimDegreesToAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    if (!(std::fabs(65536.0f * degrees) < 2147483520.0f)) degrees = std::fmod(degrees, 360.0f);
    return (int(65536.0f * degrees) / 360) & 0xFFFF;
}

class WorldAnimCtrl {
public:
    enum Flags : u32 { kForward = 0x08, kPingPong = 0x10, kLooped = 0x20, kStopAtEnds = 0x800, kReverse = 0x1000 };
    void Play() { mState = 1; }
    void Pause() { mState = 2; }
    void Clear();
    void ApplyRiredModifier(float m) { mSpeedModifier = m; }
    // True when a forward animation that does not loop passes its end.
    bool AdvanceAnimTime(float dt);

    u32 mDirection = 0; // 0 forward, 1 backward
    u32 mState = 0;     // 1 playing, 2 paused, 0 cleared
    u32 mFlags = 0;
    float mSpeedModifier = 1.0f;
    float mSpeed = 1.0f;
    float mLength = 0.0f;      // frames
    float mCurrentTime = 0.0f; // frames
};

// A procedural node: vector A the parameters, vector B the rotation in angle units.
struct BaseProperty {
    bVector3 mA{0, 0, 0}, mB{0, 0, 0};
    virtual ~BaseProperty() = default;
    virtual void Update(bMatrix4* m, float dt) = 0;
    void Rotate(bMatrix4* m) const; // M = R x M, R about X, Y and Z by B's integer parts
};

struct ProcRotate : BaseProperty {
    void Init(const float degreesPerSecond[3]);
    void Update(bMatrix4* m, float dt) override;
};

struct ProcSwing : BaseProperty {
    static constexpr int kMaxSamples = 64;
    void Init(const float axisDegrees[3], float amplitude, int randomRange, float pause, u32 seed);
    void Update(bMatrix4* m, float dt) override;
    float mRatio = 0.0f;
    float mPause = 0.0f, mPauseTimer = 0.0f;
    int mDirection = 1;
    int mSampleCount = 0; // at most kMaxSamples (a wider swing keeps the first 64)
    bVector3 mSamples[kMaxSamples];
    float mPhase = 0.0f;
};

struct ProcBounce : BaseProperty {
    void Init(const float direction[3], const bVector3& rest, float amplitude, int randomRange, float pause, u32 seed);
    void Update(bMatrix4* m, float dt) override;
    float mAmplitude = 0.0f, mOffset = 0.0f, mPause = 0.0f, mPauseTimer = 0.0f, mSpeed = 0.0f;
    bVector3 mHome{0, 0, 0}, mPosition{0, 0, 0};
    int mDirection = 1;
};

struct SWorldAnimTree {
    virtual ~SWorldAnimTree() = default;
    int mNodeCount = 0;
    const WorldAnimNodeRecord* mNodes[WorldAnimFormat::kMaxTreeNodes] = {};
    const bMatrix4* mKeyframes[WorldAnimFormat::kMaxTreeNodes] = {};
};

// What a prop sees of the node that animates it.
class WorldAnimNodeInterface final : public Props::IAnimator {
public:
    void Bind(WorldAnim* anim, u32 nodeId, int index) { mAnim = anim, mNodeId = nodeId, mIndex = index; }
    // The node's world matrix and velocities in simulation space; false without a node.
    bool GetPropPose(UMath::Matrix4* matrix, UMath::Vector3* velocity, UMath::Vector3* angularVelocity) override;
    // Paused: true shows every model and pauses the tree, false plays it. Visible: this node's model on or off.
    void SetPropState(State state, bool on) override;
    // Paused: the tree is not playing. Visible: this node's model exists and is enabled.
    bool GetPropState(State state) override;

private:
    WorldAnim* mAnim = nullptr;
    u32 mNodeId = 0;
    int mIndex = 0;
};

class WorldAnim {
public:
    explicit WorldAnim(int nodeCount) : mNodeCount(nodeCount) {}
    virtual ~WorldAnim();

    void AddAnimNode(const SWorldAnimTree& tree);
    // False (and the tree left out) when a scene node cannot be made.
    bool Init();
    void Play();
    void Show(); // every node's world model enabled
    void Update(float dt);
    bool IsLooped(int i) const { return (mRecords[i]->mLoopBits >> 31) & 1; }
    bool IsPingPong(int i) const { return (mRecords[i]->mLoopBits >> 30) & 1; }
    float GetRired(int i) const { return float(mRecords[i]->mSpeed >> 4) + float(mRecords[i]->mSpeed & 15) / 15.0f; }
    SpaceNode* Node(int i) const { return mSpaceNodes[i]; }
    WorldModel* Model(int i) const { return mModels[i]; }
    WorldAnimCtrl* Ctrl() const { return mCtrl; }
    WorldAnimNodeInterface* Interface(int i) { return &mInterfaces[i]; }
    int NodeCount() const { return mNodeCount; }
    u16 Section() const { return mNodeCount > 0 ? mRecords[0]->mSection : 0; }

private:
    int mNodeCount;
    WorldAnimCtrl* mCtrl = nullptr; // from the control pool, owned
    const WorldAnimNodeRecord* mRecords[WorldAnimFormat::kMaxTreeNodes] = {};
    const bMatrix4* mKeyframes[WorldAnimFormat::kMaxTreeNodes] = {};
    SpaceNode* mSpaceNodes[WorldAnimFormat::kMaxTreeNodes] = {};
    WorldModel* mModels[WorldAnimFormat::kMaxTreeNodes] = {};  // owned
    Props::IAnimationTarget* mTargets[WorldAnimFormat::kMaxTreeNodes] = {}; // released at the end
    WorldAnimNodeInterface mInterfaces[WorldAnimFormat::kMaxTreeNodes];
    BaseProperty* mProc[WorldAnimFormat::kMaxTreeNodes] = {}; // owned
};

struct WorldAnimTreePool {
    WorldAnim* mTrees[kWorldAnimTrees] = {};
    int mUsed = 0;
    int FindTreeSlot() const;
    WorldAnim* AllocateTree(int nodeCount); // null when full (reported once)
    void DeAllocTree(unsigned section);
    void Reset();
    void UpdateAllTrees(float dt);
};
extern WorldAnimTreePool g_WorldAnimTrees;

void InitWorldAnimPools();
void UpdateWorldAnimTrees(float dt); // makes a pending tree first
// The bChunkLoader pair for every world-anim id: 1 for those ids, 0 for others.
int WorldAnimLoader(bChunk* chunk);
int WorldAnimUnLoader(bChunk* chunk);
int CountWorldAnimTrees();
// Makes the tree whose nodes have all arrived but whose last keyframes may still follow.
void FinishPendingWorldAnimTree();
// Forgets a tree being collected and the library (start-up, tests).
void ResetWorldAnimLoader();
