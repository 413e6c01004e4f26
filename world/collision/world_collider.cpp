// Colliders in a fixed registry, shared through the world-id map, and the
// ground face cache. The lists come from the world queries over the grid;
// while a stand-in source is installed they come from it instead.
#include "world/collision/world_collider.h"

#include "sim/attrib/attrib.h"
#include "world/collision/world_grid.h"

#include <cmath>
#include <map>

using UMath::Vector3;
using UMath::Vector4;

namespace {
// Never destroyed: bodies and cameras that outlive main (statics of other
// files) still drop their colliders at exit, after this file's statics would
// be gone.
WCollider* const sColliders = new WCollider[WCollider::kMaxColliders];
bool sLive[WCollider::kMaxColliders];
std::map<u32, WCollider*>& sWuidMap = *new std::map<u32, WCollider*>;

float DistSq(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

bool WorldLoaded() { return WGridMaker::Grid() != nullptr && WGridMaker::fgGridMaker->GetMapGroup() != nullptr; }

const bool sHooks = [] {
    WCollisionAssets::gInvalidateColliders = &WCollider::InvalidateAllCachedData;
    WGridManagedDynamicElem::gOnMoved = &WCollider::InvalidateIntersectingColliders;
    return true;
}();
} // namespace

WCollider* WCollider::Create(u32 worldId, u32 shape, u32 kinds, u32 mask) {
    if (worldId != 0) {
        auto it = sWuidMap.find(worldId);
        if (it != sWuidMap.end()) {
            ++it->second->mRefs;
            return it->second;
        }
    }
    for (unsigned i = 0; i < kMaxColliders; ++i) {
        if (sLive[i]) continue;
        WCollider& c = sColliders[i];
        c = WCollider();
        c.mWorldId = worldId;
        c.mShape = shape;
        c.mKinds = kinds;
        c.mMask = mask;
        c.mRefs = 1;
        if (kinds & kListInstances) {
            c.mInstances.reserve(100);
            c.mTris.ReserveBlocks(8);
        }
        if (kinds & kListBarriers) c.mBarriers.reserve(25);
        if (kinds & kListObjects) c.mObjects.reserve(25);
        sLive[i] = true;
        if (worldId != 0) sWuidMap[worldId] = &c;
        return &c;
    }
    return nullptr;
}

WCollider* WCollider::Get(u32 worldId) {
    if (worldId == 0) return nullptr;
    auto it = sWuidMap.find(worldId);
    return it != sWuidMap.end() ? it->second : nullptr;
}

void WCollider::Destroy(WCollider* collider) {
    if (collider == nullptr || collider->mRefs == 0) return;
    if (--collider->mRefs != 0) return;
    if (collider->mWorldId != 0) sWuidMap.erase(collider->mWorldId);
    sLive[collider - sColliders] = false;
    *collider = WCollider();
}

unsigned WCollider::LiveCount() {
    unsigned n = 0;
    for (bool live : sLive) n += live ? 1u : 0u;
    return n;
}

void WCollider::EmptyLists(u32 kinds) {
    if (kinds & kListInstances) {
        mInstances.clear();
        mTris.clear_all();
        mInstanceList.mCount = 0;
    }
    if (kinds & kListBarriers) {
        mBarriers.clear();
        mBarrierList.mCount = 0;
    }
    if (kinds & kListObjects) {
        mObjects.clear();
        mObjectList.mCount = 0;
    }
}

void WCollider::Clear(WCollider* collider) {
    if (collider == nullptr) return;
    collider->EmptyLists(kListAll);
    collider->mValid = false;
}

bool WCollider::IsEmpty(const WCollider* collider) {
    return collider == nullptr || (collider->mInstanceList.mCount == 0 && collider->mBarrierList.mCount == 0);
}

void WCollider::InvalidateAllCachedData() {
    for (unsigned i = 0; i < kMaxColliders; ++i)
        if (sLive[i]) Clear(&sColliders[i]);
}

void WCollider::InvalidateIntersectingColliders(const Vector4& sphere) {
    for (unsigned i = 0; i < kMaxColliders; ++i) {
        if (!sLive[i]) continue;
        WCollider& c = sColliders[i];
        const float reach = sphere.w + c.mRegion.w;
        if (DistSq(Vector3{sphere.x, sphere.y, sphere.z}, Vector3{c.mRegion.x, c.mRegion.y, c.mRegion.z}) < reach * reach)
            Clear(&c);
    }
}

bool WCollider::InRegion(const Vector3& point, float radius) const {
    const float slack = mRegion.w - radius;
    if (slack < 0.0f) return false;
    return DistSq(point, Vector3{mRegion.x, mRegion.y, mRegion.z}) < slack * slack;
}

u32 WCollider::GetUpdateMask(const Vector3& point, float radius) const {
    if (mValid && InRegion(point, radius)) return mKinds & kListObjects;
    return mKinds & kListAll;
}

void WCollider::CalcNewRegionSizeFromRequested(bool valid, const Vector3& position, float radius,
                                               const Vector3& previousPosition, float, const Vector3& lastPosition,
                                               Vector3& centre, float& regionRadius) {
    const float d = std::sqrt(DistSq(position, lastPosition));
    if (!valid || d > 5.0f) {
        centre = position;
        regionRadius = 1.1f * radius;
        return;
    }
    regionRadius = 1.1f * radius + 3.0f * d;
    centre = Vector3{position.x + 3.0f * (position.x - previousPosition.x),
                     position.y + 3.0f * (position.y - previousPosition.y),
                     position.z + 3.0f * (position.z - previousPosition.z)};
    if (regionRadius > 20.0f) regionRadius = radius;
}

void WCollider::PrepareRegion(u32 kinds) {
    const WCollisionMgr query(mMask, 3);
    const Vector3 centre{mRegion.x, mRegion.y, mRegion.z};
    if (kinds & (kListInstances | kListBarriers)) query.GetInstanceList(mInstances, centre, mRegion.w);
    if (kinds & kListInstances) query.GetTriList(mInstances, centre, mRegion.w, mTris);
    if (kinds & kListBarriers) query.GetBarrierList(mBarriers, mInstances, centre, mRegion.w);
    if (kinds & kListObjects) query.GetObjectList(mObjects, centre, mRegion.w);
    mValid = true;
    MakeViews(kinds);
}

void WCollider::MakeViews(u32 kinds) {
    if (kinds & (kListInstances | kListBarriers)) {
        mInstanceList.mCount = 0;
        for (const WCollisionInstanceRecord* inst : mInstances) {
            if (mInstanceList.mCount >= WCollisionInstanceList::kMax) break;
            WCollisionInstance& v = mInstanceViews[mInstanceList.mCount];
            const Vector3 c = WCollisionRecords::CalcPosition(*inst);
            v = WCollisionInstance{Vector4{c.x, c.y, c.z, WCollisionRecords::CalcSphericalRadius(*inst)}, 0, inst};
            mInstanceList.Add(&v);
        }
    }
    if (kinds & kListBarriers) {
        mBarrierList.mCount = 0;
        for (const WCollisionBarrierListEntry& e : mBarriers) {
            if (mBarrierList.mCount >= WCollisionBarrierList::kMax) break;
            WCollisionBarrier& v = mBarrierViews[mBarrierList.mCount];
            const float bottom = std::fmin(e.fB.mP0[1], e.fB.mP1[1]), top = std::fmax(e.fB.mP0[1], e.fB.mP1[1]);
            v = WCollisionBarrier{{Vector4{e.fB.mP0[0], bottom, e.fB.mP0[2], top}, Vector4{e.fB.mP1[0], bottom, e.fB.mP1[2], top}},
                                  e.fSurface ? e.fSurface->GetKey() : 0u, e.fB.mFlags, e.fDistSq};
            mBarrierList.Add(&v);
        }
    }
    if (kinds & kListObjects) {
        mObjectList.mCount = 0;
        for (const WCollisionObjectRecord* o : mObjects) {
            if (mObjectList.mCount >= WCollisionObjectList::kMax) break;
            WCollisionObject& v = mObjectViews[mObjectList.mCount];
            UMath::Matrix4 m;
            WCollisionRecords::MakeMatrix(*o, m, true);
            // The box's centre: its base raised by the half height along its up axis.
            const float h = o->mHalfExtents[1];
            m.v3 = Vector4{m.v3.x + m.v1.x * h, m.v3.y + m.v1.y * h, m.v3.z + m.v1.z * h, 1.0f};
            const Attrib::Collection* surface = static_cast<const Attrib::Collection*>(o->mSurface.Get());
            v = WCollisionObject{m, Vector3{o->mHalfExtents[0], o->mHalfExtents[1], o->mHalfExtents[2]},
                                 surface ? surface->GetKey() : 0u, Vector3{0.0f, 0.0f, 0.0f}, o->mFlags, o};
            mObjectList.Add(&v);
        }
    }
}

void WCollider::Refresh(const Vector3& position, float radius, bool predict) {
    if (WCollisionSource* source = WCollisionSource::Get()) {
        // A stand-in world: its lists are taken whole on leaving the cached region.
        const float slack = mRegion.w - radius;
        if (mValid && slack >= 0.0f &&
            DistSq(position, Vector3{mRegion.x, mRegion.y, mRegion.z}) <= slack * slack)
            return;
        mRegion = Vector4{position.x, position.y, position.z, radius * 2.0f};
        EmptyLists(kListAll);
        source->Gather(position, mRegion.w, mMask, mObjectList, mBarrierList, mInstanceList);
        mValid = true;
        return;
    }
    if (!WorldLoaded()) {
        EmptyLists(kListAll);
        return;
    }
    const u32 kinds = GetUpdateMask(position, radius);
    if (kinds != 0) {
        EmptyLists(kinds);
        if (kinds == mKinds) {
            mRequested = Vector4{position.x, position.y, position.z, radius};
            Vector3 centre = position;
            float regionRadius = 1.1f * radius;
            if (predict)
                CalcNewRegionSizeFromRequested(mValid, position, radius, Vector3{mPrevious.x, mPrevious.y, mPrevious.z},
                                               mPrevious.w, mLastPosition, centre, regionRadius);
            mRegion = Vector4{centre.x, centre.y, centre.z, regionRadius};
            ++mRebuilds;
        }
        PrepareRegion(kinds);
    }
    if (predict) {
        mLastPosition = position;
        mPrevious = Vector4{position.x, position.y, position.z, radius};
    }
}

// ---- ground face cache ----------------------------------------------------------

namespace {
float PlaneY(const Vector3& n, const Vector3& p0, const Vector3& p) {
    if (n.y == 0.0f) return p0.y;
    return p0.y - (n.x * (p.x - p0.x) + n.z * (p.z - p0.z)) / n.y;
}
} // namespace

void WWorldPos::UNormal(Vector3* normal) const {
    if (mFound) mFace.GetNormal(normal);
    else *normal = Vector3{0.0f, 1.0f, 0.0f};
}

float WWorldPos::HeightAtPoint(const Vector3& point) const {
    if (!mFound) return -1e6f;
    Vector3 n;
    mFace.GetNormal(&n);
    return PlaneY(n, mFace.fPt0, point);
}

bool WWorldPos::Search(const Vector3& point, bool reuse, const WCollider* collider) {
    const Vector3 raised{point.x, point.y + mTolerance, point.z};
    if (reuse && mFound && InTri(raised, mFace) && HeightAtPoint(raised) <= raised.y) return true;
    const WCollisionMgr query(collider ? collider->GetWorldCollisionMask() : 0u, 3);
    WCollisionTri face;
    const bool found = collider != nullptr
                           ? query.FindClosestFace(&collider->GetInstanceCache(), raised, face, mTolerance)
                           : query.FindClosestFace(nullptr, raised, face, mTolerance);
    if (!found) return false;
    mFace = face;
    return true;
}

bool WWorldPos::FindClosestFace(const Vector3& point, bool reuse) {
    mFound = Search(point, reuse, nullptr);
    return mFound;
}

void WWorldPos::Update(const Vector3& point, Vector4& plane, bool useCache, const WCollider* collider, bool keepSurface) {
    if (WCollisionSource* source = WCollisionSource::Get()) {
        u32 surface = 0;
        mFound = source->FindGround(point, mTolerance, plane, surface);
        if (mFound && !keepSurface) mSurface = surface;
        return;
    }
    const bool had = mFound;
    if (!Search(point, useCache, collider)) {
        mSurface = 0;
        if (keepSurface && had) return; // the old face stays valid
        mFound = false;
        plane.w = -1.0f;
        return;
    }
    mFound = true;
    mSurface = mFace.fSurface ? mFace.fSurface->GetKey() : 0u;
    Vector3 n;
    mFace.GetNormal(&n);
    plane = Vector4{n.x, n.y, n.z, (mFace.fPt0.x - point.x) * n.x + (mFace.fPt0.y - point.y) * n.y +
                                       (mFace.fPt0.z - point.z) * n.z};
}
