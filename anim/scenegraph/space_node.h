// Scene-graph nodes of animated things: a local matrix under an optional
// parent, a world matrix rebuilt lazily along dirty paths, and a lock count
// (creator plus one per child) whose release defers deletion to the next service.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

class SlotPool;

class SpaceNode : public bTNode<SpaceNode> {
public:
    explicit SpaceNode(SpaceNode* parent);
    virtual ~SpaceNode(); // detaches every child and leaves the parent

    static void* operator new(size_t, void* slot) { return slot; }
    static void operator delete(void* p); // back to the node pool

    void SetParent(SpaceNode* parent);
    void AddChild(SpaceNode* child);
    void RemoveChild(SpaceNode* child);
    void RemoveFromParent();
    void RemoveAllChildren();

    void Lock() { ++mLockCount; }
    void Unlock(); // at zero: leaves the parent and waits on the trash list

    void SetDirty();       // nothing when dirty already: its subtree is then dirty too
    void ReallySetDirty(); // unconditional, recursing into clean children

    bMatrix4* GetWorldMatrix();
    bVector3* GetWorldVelocity();
    bVector3* GetWorldAngularVelocity();
    void Update();
    void SetWorldMatrix(const bMatrix4* m);
    void SetLocalMatrix(const bMatrix4* m);

    SpaceNode* GetParent() const { return mParent; }
    bTList<SpaceNode>& Children() { return mChildren; }
    int GetLockCount() const { return mLockCount; }
    bool IsDirty() const { return mDirty != 0; }

    bTList<SpaceNode> mChildren;
    bMatrix4 mWorldMatrix;           // render space
    bMatrix4 mLocalMatrix;           // relative to the parent; identity at creation
    bVector3 mWorldVelocity;
    bVector3 mLocalVelocity;         // 0 at creation
    bVector3 mWorldAngularVelocity;  // 0; nothing changes it
    bVector3 mLocalAngularVelocity;  // 0
    u32 mNameHash = 0;               // set by the owner (an entity's instance hash, say)
    [[maybe_unused]] u32 mReserved0 = 0;
    int mLockCount = 0;
    [[maybe_unused]] u32 mReserved1 = 0;
    SpaceNode* mParent = nullptr;    // null for a root
    int mDirty = 1;                  // 1: the world matrix must be recomputed
    const bMatrix4* mPose = nullptr; // the skinning controller's bone matrices, read by the renderer; null for none
    int mPoseCount = 0;              // matrices at mPose: a skinned model's bone indices are bounded by it
};

constexpr int kSpaceNodeSlots = 90;

void InitSpaceNodes();
// Null when the pool is full (reported once, naming the pool): the caller's entity is then not made.
SpaceNode* CreateSpaceNode(SpaceNode* parent);
void DeleteSpaceNode(SpaceNode* node); // releases the creator's lock; null is ignored
// Deletes every trashed node. Called from the world service and at track unload.
void ServiceSpaceNodes();

// For tests and diagnostics.
bool SpaceNodesReady(); // the pool exists
int CountSpaceNodes();
int CountTrashedSpaceNodes();
// Tests only: forgets the pool and the trashed nodes before the heap they
// live in is reset.
void SpaceNodesResetForTests();
