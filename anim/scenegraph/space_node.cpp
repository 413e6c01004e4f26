// Scene-graph nodes: pool, lock counting with a trash list, and the lazy
// world-matrix and velocity propagation.
#include "anim/scenegraph/space_node.h"

#include "foundation/memory/slot_pool.h"
#include "platform/os_report.h"

#include "sim/iface/space_node_calls.h"

namespace {
// Keeps the scene graph's nodes in one fixed pool and works out their world matrices and
// velocities only when somebody reads them. Changing a matrix or a parent marks the node and its
// subtree dirty, and a later read refreshes the dirty ancestors first and then the node. The
// creator and each child hold a lock on a node. When the last lock goes, the node leaves its
// parent and waits on the trash list until ServiceSpaceNodes deletes it and its slot is free
// again.
SlotPool* sSpaceNodeSlotPool = nullptr;
bool sFullReported = false;

// Built on first use and never destroyed: destroying it would delete its nodes after the pool is gone.
bTList<SpaceNode>& Trash() {
    static bTList<SpaceNode>* list = new bTList<SpaceNode>();
    return *list;
}

// A node outside every list links to itself, so no stale neighbour can be reached through it.
void Unlinked(SpaceNode* n) { n->mNext = n->mPrev = n; }

void Identity(bMatrix4& m) { bIdentity(&m); }

// Fills the simulation's call table during static initialisation. The handles come back as void
// pointers and are cast straight to SpaceNode. The lock, unlock and set-matrix entries use the
// node at once, so those need a non-null one.
const bool sInstalled = [] {
    Sim::gSpaceNodeCalls.mGetWorldMatrix = [](void* node) -> const bMatrix4* {
        return node ? static_cast<SpaceNode*>(node)->GetWorldMatrix() : nullptr;
    };
    Sim::gSpaceNodeCalls.mGetPose = [](void* node, int& count) -> const bMatrix4* {
        const SpaceNode* n = static_cast<SpaceNode*>(node);
        count = n && n->mPose ? n->mPoseCount : 0;
        return n && count > 0 ? n->mPose : nullptr;
    };
    Sim::gSpaceNodeCalls.mLock = [](void* node) { static_cast<SpaceNode*>(node)->Lock(); };
    Sim::gSpaceNodeCalls.mUnlock = [](void* node) { static_cast<SpaceNode*>(node)->Unlock(); };
    Sim::gSpaceNodeCalls.mSetLocalMatrix = [](void* node, const bMatrix4* m) {
        static_cast<SpaceNode*>(node)->SetLocalMatrix(m);
    };
    return true;
}();
} // namespace

SpaceNode::SpaceNode(SpaceNode* parent)
    : mWorldVelocity(0, 0, 0), mLocalVelocity(0, 0, 0), mWorldAngularVelocity(0, 0, 0), mLocalAngularVelocity(0, 0, 0) {
    Identity(mWorldMatrix);
    Identity(mLocalMatrix);
    if (parent) parent->AddChild(this);
}

SpaceNode::~SpaceNode() {
    RemoveAllChildren();
    RemoveFromParent();
}

void SpaceNode::operator delete(void* p) {
    if (p && sSpaceNodeSlotPool) bFree(sSpaceNodeSlotPool, p);
}

void SpaceNode::SetParent(SpaceNode* parent) {
    if (parent == mParent) return;
    // The new parent's lock first: leaving the old one may trash a node that is also the new one's ancestor.
    if (parent) parent->Lock();
    RemoveFromParent();
    if (parent) {
        parent->AddChild(this);
        // AddChild has taken the child's own lock by now, so dropping the temporary one cannot
        // bring the count to zero.
        parent->Unlock();
    }
}

void SpaceNode::AddChild(SpaceNode* child) {
    if (!child || child == this) return;
    if (child->mParent) child->RemoveFromParent();
    mChildren.AddTail(child);
    child->mParent = this;
    Lock();
    child->SetDirty();
}

void SpaceNode::RemoveChild(SpaceNode* child) {
    if (!child || child->mParent != this) return;
    mChildren.Remove(child);
    Unlinked(child);
    child->mParent = nullptr;
    // Without a parent the world matrix equals the local one, so the old result no longer holds.
    child->SetDirty();
    Unlock();
}

void SpaceNode::RemoveFromParent() {
    if (mParent) mParent->RemoveChild(this);
}

// Each pass drops one lock and the last may put this node on the trash list. Deletion is deferred,
// so the loop can still read mChildren afterwards.
void SpaceNode::RemoveAllChildren() {
    while (!mChildren.IsEmpty()) RemoveChild(mChildren.GetHead());
}

void SpaceNode::Unlock() {
    if (--mLockCount > 0) return;
    // A node has one pair of links, shared by the sibling and trash lists, so it must leave the
    // first before joining the second. Leaving may release the parent's last lock too, and the
    // parent is then trashed ahead of this node.
    RemoveFromParent();
    Trash().AddTail(this);
}

void SpaceNode::SetDirty() {
    if (mDirty) return;
    ReallySetDirty();
}

void SpaceNode::ReallySetDirty() {
    mDirty = 1;
    for (SpaceNode* c = mChildren.GetHead(); c != mChildren.EndOfList(); c = c->GetNext())
        if (!c->mDirty) c->ReallySetDirty();
}

// Reading the parent cleans it first, so a clean node never sits under a dirty one. SetDirty
// relies on this when it stops at a dirty node. Writing mLocalVelocity marks nothing, so a new
// value shows only after the next update.
void SpaceNode::Update() {
    if (!mParent) {
        mWorldMatrix = mLocalMatrix;
        mWorldVelocity = mLocalVelocity;
    } else {
        const bMatrix4* parent = mParent->GetWorldMatrix();
        bMulMatrix(&mWorldMatrix, parent, &mLocalMatrix);
        bVector3 moved;
        bMulMatrix(&moved, parent, &mLocalVelocity);
        const bVector3* pv = mParent->GetWorldVelocity();
        // The product treats the velocity as a point, so the parent's translation is taken off
        // again. With a parent turned a quarter about Z at (1, 0, 0), local (1, 0, 0) becomes (1,
        // 1, 0), then (0, 1, 0), and a parent velocity of (0, 0, 3) makes it (0, 1, 3).
        mWorldVelocity = bVector3(moved.x - parent->v3.x + pv->x, moved.y - parent->v3.y + pv->y, moved.z - parent->v3.z + pv->z);
    }
    mDirty = 0;
}

bMatrix4* SpaceNode::GetWorldMatrix() {
    if (mDirty) Update();
    return &mWorldMatrix;
}
bVector3* SpaceNode::GetWorldVelocity() {
    if (mDirty) Update();
    return &mWorldVelocity;
}
bVector3* SpaceNode::GetWorldAngularVelocity() {
    if (mDirty) Update();
    return &mWorldAngularVelocity;
}

void SpaceNode::SetWorldMatrix(const bMatrix4* m) {
    if (!mParent) {
        mLocalMatrix = *m;
    } else {
        bMatrix4 inverse;
        Identity(inverse);
        bInvertMatrix(&inverse, mParent->GetWorldMatrix());
        // Solves parent * local = m for local. Under a parent moved by (-3, 7, 1), a target at (4,
        // 5, 6) gives a local position of (7, -2, 5).
        bMulMatrix(&mLocalMatrix, &inverse, m);
    }
    SetDirty();
}

void SpaceNode::SetLocalMatrix(const bMatrix4* m) {
    mLocalMatrix = *m;
    SetDirty();
}

void InitSpaceNodes() {
    if (sSpaceNodeSlotPool) return;
    sSpaceNodeSlotPool = bNewSlotPool(sizeof(SpaceNode), kSpaceNodeSlots, "SpaceNodeSlotPool", 0);
    sSpaceNodeSlotPool->ClearFlag(SLOTPOOL_DEFAULT_FLAGS);
    sFullReported = false;
}

SpaceNode* CreateSpaceNode(SpaceNode* parent) {
    if (!sSpaceNodeSlotPool) InitSpaceNodes();
    void* slot = sSpaceNodeSlotPool->IsFull() ? nullptr : bMalloc(sSpaceNodeSlotPool);
    if (!slot) {
        if (!sFullReported) OSReport("SpaceNodeSlotPool: all %d nodes are in use; the node is not made\n", kSpaceNodeSlots);
        sFullReported = true;
        return nullptr;
    }
    // The slot is secured before the constructor runs, so a failed creation never adds a lock to
    // the parent.
    SpaceNode* node = new (slot) SpaceNode(parent);
    node->Lock();
    return node;
}

void DeleteSpaceNode(SpaceNode* node) {
    if (node) node->Unlock();
}

void ServiceSpaceNodes() {
    bTList<SpaceNode>& trash = Trash();
    // A deleted node releases its children's hold on it only; a child reaching zero
    // joins the tail of this list and goes in the same pass.
    while (!trash.IsEmpty()) {
        SpaceNode* node = trash.RemoveHead();
        Unlinked(node);
        delete node;
    }
}

bool SpaceNodesReady() { return sSpaceNodeSlotPool != nullptr; }
// Trashed nodes still occupy their slots and are counted until the next service.
int CountSpaceNodes() { return sSpaceNodeSlotPool ? sSpaceNodeSlotPool->CountAllocatedSlots() : 0; }
int CountTrashedSpaceNodes() { return Trash().CountElements(); }

void SpaceNodesResetForTests() {
    Trash().InitList();
    sSpaceNodeSlotPool = nullptr;
    sFullReported = false;
}
