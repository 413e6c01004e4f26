// Dynamic surfaces: the patch list kept in order of remaining time, the four
// sorted bound lists that narrow a query to a few binary searches, ageing
// along the size and colour curves, and the query the wheels make.
#include "world/dynamic_surface.h"

#include "foundation/math/bmath.h"
#include "foundation/math/coord_sys.h"
#include "foundation/memory/slot_pool.h"
#include "render/assets/texture_pack.h"
#include "render/engine/render_hooks.h"
#include "sim/sim/sim_surface.h"
#include "world/conn/world_conn.h"

#include <cmath>
#include <new>

namespace DynamicSurface {

using Internal::Node;

namespace {

constexpr float kSizeEpsilon = 0.000001f;
constexpr float kTwoPi = 6.28318530718f;

// Entries {key, node} in ascending key order, room for every patch in place.
// A descending list stores its bounds negated, so all four search alike.
class BoundList {
public:
    void Clear() { mCount = 0; }
    // At its sorted place, after equal keys.
    void Insert(float key, Node* node) {
        int at = UpperBound(key);
        for (int i = mCount; i > at; --i) mEntries[i] = mEntries[i - 1];
        mEntries[at] = {key, node};
        ++mCount;
    }
    void Remove(const Node* node) {
        int at = 0;
        while (at < mCount && mEntries[at].mNode != node) ++at;
        if (at == mCount) return;
        for (int i = at + 1; i < mCount; ++i) mEntries[i - 1] = mEntries[i];
        --mCount;
    }
    // The number of entries whose key is at most key: they form the list's front.
    int UpperBound(float key) const {
        int lo = 0, hi = mCount;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (mEntries[mid].mKey <= key) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }
    // Counts one match on each of the first n entries' nodes.
    void Mark(int n) const {
        for (int i = 0; i < n; ++i) ++mEntries[i].mNode->mMatchCount;
    }

private:
    struct Entry {
        float mKey;
        Node* mNode;
    };
    Entry mEntries[kMaxPatches];
    int mCount = 0;
};

SlotPool* sPool = nullptr; // "DynamicSurface", kMaxPatches slots; made by Init
bList sNodes;              // Internal::Nodes: shortest remaining time first
int sCount = 0;
unsigned sQueries = 0;

// left: x - reach ascending; right: x + reach descending; below: z - reach
// ascending; above: z + reach descending (x and z span the ground).
BoundList sLeft, sRight, sBelow, sAbove;

Node* Head() { return bNodeAs<Node>(sNodes.GetHead()); }
Node* End() { return bNodeAs<Node>(sNodes.EndOfList()); }

float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

float Bezier(const float (&p)[4], float t) {
    return UMath::EvaluateSpline1D(t, UMath::Vector4{p[0], p[1], p[2], p[3]});
}

u32 LerpColour(u32 from, u32 to, float f) {
    u32 out = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const float a = float((from >> shift) & 0xFFu), b = float((to >> shift) & 0xFFu);
        out |= u32(a + (b - a) * f) << shift;
    }
    return out;
}

// Size and colour at age t (0 at birth, 1 at expiry); all: whether the
// unchanging ones are set too, as they are once, at birth.
void SetAge(Node& n, float t, bool all) {
    const Attrib::Gen::DynamicSurfaceLayout& a = n.mAttributes.GetLayout();
    if (all || (n.mFlags & Node::kSizeChanges))
        n.mSize = a.mStartSize + (a.mEndSize - a.mStartSize) * Clamp01(Bezier(a.mSizeCurve, t));
    if (all || (n.mFlags & Node::kColourChanges))
        n.mColour = LerpColour(a.mStartColour, a.mEndColour, Clamp01(Bezier(a.mColourCurve, t)));
}

void Delete(Node* n) {
    if (n->mFlags & Node::kQueryable) {
        sLeft.Remove(n);
        sRight.Remove(n);
        sBelow.Remove(n);
        sAbove.Remove(n);
    }
    sNodes.Remove(n);
    n->~Node();
    bFree(sPool, n);
    --sCount;
}

// A random turn about render up, then the turn from render up to the normal.
UMath::Vector4 Orientation(const UMath::Vector3& simNormal) {
    const float angle = bRandom(kTwoPi);
    const UMath::Vector4 spin{0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
    bVector3 render;
    CoordSys::SimToRender(render, bVector3(simNormal.x, simNormal.y, simNormal.z));
    UMath::Vector4 tilt;
    WorldConn::BuildDeltaAxis(tilt, UMath::Vector3{0.0f, 0.0f, 1.0f}, UMath::Vector3{render.x, render.y, render.z});
    UMath::Vector4 q;
    UMath::fpu::Mult(spin, tilt, q);
    return q;
}

// Links a new patch at its place by remaining time, after the patches with as
// much left. Ageing takes the same step off every patch, which keeps the
// order, so the list's head is always the patch nearest to expiry.
void LinkInOrder(Node* node) {
    bNode* before = sNodes.EndOfList();
    while (before->GetPrev() != sNodes.EndOfList() && bNodeAs<Node>(before->GetPrev())->mRemaining > node->mRemaining)
        before = before->GetPrev();
    node->AddBefore(before);
}

const bool sInstalled = (gRenderHooks.mDynamicSurfaceUpdate = &Update, true);
const Attrib::Gen::LayoutRequirement sLayout(Attrib::Gen::dynamicsurface::ClassKey(),
                                             unsigned(sizeof(Attrib::Gen::DynamicSurfaceLayout)));

} // namespace

void Init() {
    if (sPool != nullptr) {
        Reset();
        return;
    }
    sNodes.InitList();
    sPool = bNewSlotPool(int(sizeof(Node)), kMaxPatches, "DynamicSurface", 0);
}

void Create(const UMath::Vector3& position, const UMath::Vector3& normal,
            const Attrib::Gen::dynamicsurface& attributes) {
    if (sPool == nullptr) return; // before start-up
    if (sCount >= kMaxPatches) Delete(Head());
    if (!attributes.IsValid()) return;
    // The pool holds a slot for every patch that may live, so one is free here;
    // the check only keeps a broken pool from being written through null.
    void* slot = bMalloc(sPool);
    if (slot == nullptr) return;
    Node* n = new (slot) Node(attributes);
    const Attrib::Gen::DynamicSurfaceLayout& a = n->mAttributes.GetLayout();
    n->mPosition = position;
    n->mTexture = GetTextureInfo(a.mTextureHash, false, false);
    n->mLifetime = a.mMinLifetime + (a.mMaxLifetime - a.mMinLifetime) * bRandom(1.0f);
    n->mReach = UMath::fpu::Max(a.mStartSize, a.mEndSize);
    n->mRemaining = n->mLifetime;
    if (std::fabs(a.mStartSize - a.mEndSize) > kSizeEpsilon) n->mFlags |= Node::kSizeChanges;
    if (a.mStartColour != a.mEndColour) n->mFlags |= Node::kColourChanges;
    if (a.mSurface.GetCollectionKey() != 0) n->mFlags |= Node::kQueryable;
    n->mOrientation = Orientation(normal);
    SetAge(*n, 0.0f, true);
    if (n->mFlags & Node::kQueryable) {
        sLeft.Insert(position.x - n->mReach, n);
        sRight.Insert(-(position.x + n->mReach), n);
        sBelow.Insert(position.z - n->mReach, n);
        sAbove.Insert(-(position.z + n->mReach), n);
    }
    LinkInOrder(n);
    ++sCount;
}

void Update(float dt) {
    if (sPool == nullptr) return;
    for (Node* n = Head(); n != End();) {
        Node* next = n->GetNext();
        n->mRemaining -= dt;
        if (n->mRemaining <= 0.0f || n->mLifetime <= 0.0f) Delete(n);
        else SetAge(*n, 1.0f - n->mRemaining / n->mLifetime, false);
        n = next;
    }
}

void Reset() {
    if (sPool == nullptr) return;
    while (sCount > 0) Delete(Head());
    sLeft.Clear(), sRight.Clear(), sBelow.Clear(), sAbove.Clear();
}

const Node* FindFirst(const UMath::Vector3& position) {
    if (sPool == nullptr) return nullptr;
    const int left = sLeft.UpperBound(position.x), right = sRight.UpperBound(-position.x);
    const int below = sBelow.UpperBound(position.z), above = sAbove.UpperBound(-position.z);
    if (left == 0 || right == 0 || below == 0 || above == 0) return nullptr;
    sLeft.Mark(left), sRight.Mark(right), sBelow.Mark(below), sAbove.Mark(above);
    const Node* found = nullptr;
    for (Node* n = Head(); n != End(); n = n->GetNext()) {
        const bool inBox = n->mMatchCount == 4;
        n->mMatchCount = 0;
        if (!inBox) continue;
        if (!(position.y > n->mPosition.y - kCoverBelow && position.y < n->mPosition.y + kCoverAbove)) continue;
        const float dx = position.x - n->mPosition.x, dz = position.z - n->mPosition.z;
        if (n->mSize > 0.0f && dx * dx + dz * dz < n->mSize * n->mSize) found = n; // the later, the longer it lasts
    }
    return found;
}

// A winner whose surface the database does not hold leaves the wheel's
// surface as it is: an unbound surface has no layout for the wheel to read.
bool Query(const UMath::Vector3& position, SimSurface& surface) {
    ++sQueries;
    const Node* n = FindFirst(position);
    if (n == nullptr) return false;
    const Attrib::Collection* collection = n->mAttributes.GetLayout().mSurface.GetCollection();
    if (collection == nullptr) return false;
    surface.Change(collection);
    surface.SetDefaultLayout(SimSurface::kLayoutSize);
    return true;
}

int GetCount() { return sCount; }
const Node* GetFirst() { return Head(); }
const Node* EndOfList() { return End(); }
unsigned GetQueryCount() { return sQueries; }

void ShutdownForTests() {
    if (sPool == nullptr) return;
    Reset();
    bDeleteSlotPool(sPool);
    sPool = nullptr;
}

} // namespace DynamicSurface
