// Colliders in a fixed registry, shared through the world-id map, and the
// ground face cache. The lists come from the world queries over the grid;
// while a stand-in source is installed they come from it instead.
#include "world/collision/world_collider.h"

#include "sim/attrib/attrib.h"
#include "world/collision/world_grid.h"
#include "world/collision/world_math.h"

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

float ColliderDistSq(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

bool WorldLoaded() { return WGridMaker::Grid() != nullptr && WGridMaker::fgGridMaker->GetMapGroup() != nullptr; }

// The lambda runs while this file's statics are initialised and installs the callbacks through
// which the world code drops stale lists; the bool exists to give it a place to run.
const bool sHooks = [] {
    WCollisionAssets::gInvalidateColliders = &WCollider::InvalidateAllCachedData;
    WGridManagedDynamicElem::gOnMoved = &WCollider::InvalidateIntersectingColliders;
    return true;
}();
} // namespace

// Nonzero ids are shared: a second Create with the same id adds a reference and returns the
// existing collider with its first shape, kinds and mask, ignoring the new ones. Otherwise the
// first free slot is taken, or null returned when none is left. Each successful Create needs one
// Destroy.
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

// Frees the slot at the last reference: after two Creates of one id, the first Destroy only lowers
// mRefs from 2 to 1. The pointer must come from Create, because the slot number is its distance
// from sColliders.
void WCollider::Destroy(WCollider* collider) {
    if (collider == nullptr || collider->mRefs == 0) return;
    if (--collider->mRefs != 0) return;
    // Has to come before the reset below, which overwrites mWorldId; otherwise the map would keep
    // handing out a freed slot.
    if (collider->mWorldId != 0) sWuidMap.erase(collider->mWorldId);
    sLive[collider - sColliders] = false;
    *collider = WCollider();
}

unsigned WCollider::LiveCount() {
    unsigned n = 0;
    for (bool live : sLive) n += live ? 1u : 0u;
    return n;
}

// Clears the query results and the view counts together, so no listed view outlives the record it
// was made from. mValid is left alone, as Refresh also uses this to empty the objects while the
// rest stays cached.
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

// The instance and object lists hold pointers to loaded records, so this has to run before such
// records go away.
void WCollider::InvalidateAllCachedData() {
    for (unsigned i = 0; i < kMaxColliders; ++i)
        if (sLive[i]) Clear(&sColliders[i]);
}

void WCollider::InvalidateIntersectingColliders(const Vector4& sphere) {
    for (unsigned i = 0; i < kMaxColliders; ++i) {
        if (!sLive[i]) continue;
        WCollider& c = sColliders[i];
        const float reach = sphere.w + c.mRegion.w;
        if (ColliderDistSq(Vector3{sphere.x, sphere.y, sphere.z}, Vector3{c.mRegion.x, c.mRegion.y, c.mRegion.z}) < reach * reach)
            Clear(&c);
    }
}

// True when the whole requested sphere lies inside the region, not just its centre. With a region
// of 11 and a radius of 10 the slack is 1, so a point 0.9 from the region's centre passes and one
// at exactly 1 fails.
bool WCollider::InRegion(const Vector3& point, float radius) const {
    const float slack = mRegion.w - radius;
    if (slack < 0.0f) return false;
    return ColliderDistSq(point, Vector3{mRegion.x, mRegion.y, mRegion.z}) < slack * slack;
}

// Inside a valid region only the objects are asked for again. The result is 0 for a collider that
// keeps no objects, and Refresh then leaves its lists as they are.
u32 WCollider::GetUpdateMask(const Vector3& point, float radius) const {
    if (mValid && InRegion(point, radius)) return mKinds & kListObjects;
    return mKinds & kListAll;
}

void WCollider::CalcNewRegionSizeFromRequested(bool valid, const Vector3& position, float radius,
                                               const Vector3& previousPosition, float, const Vector3& lastPosition,
                                               Vector3& centre, float& regionRadius) {
    const float d = std::sqrt(ColliderDistSq(position, lastPosition));
    // With no valid region, or after a jump of more than 5 m, the last step is no guide to the
    // next, so the region is centred on the request with a 10 percent margin.
    if (!valid || d > 5.0f) {
        centre = position;
        regionRadius = 1.1f * radius;
        return;
    }
    // Shifts the region three steps ahead and widens it by the same distance. For radius 6 and a
    // step of 1 m the centre lies 3 m ahead with radius 9.6; the slack of 3.6 still covers the
    // current position.
    regionRadius = 1.1f * radius + 3.0f * d;
    centre = Vector3{position.x + 3.0f * (position.x - previousPosition.x),
                     position.y + 3.0f * (position.y - previousPosition.y),
                     position.z + 3.0f * (position.z - previousPosition.z)};
    if (regionRadius > 20.0f) regionRadius = radius;
}

// Order matters: the triangles and barriers are picked from mInstances, so the instance query runs
// first, and it runs for barriers alone too.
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

// Turns query records into views kept in fixed arrays inside the collider. Records past kMax get
// no view but remain in the vectors.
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
            // Either end may hold the lower height, so both corners get the same pair: bottom in y
            // and top in w. Heights of 1 at P0 and 0 at P1 give y = 0, w = 1 twice.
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
            ColliderDistSq(position, Vector3{mRegion.x, mRegion.y, mRegion.z}) <= slack * slack)
            return;
        mRegion = Vector4{position.x, position.y, position.z, radius * 2.0f};
        EmptyLists(kListAll);
        // Fills the view lists directly, so the record vectors and the triangle list are empty
        // after it.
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
        // Equal for a full rebuild, and also for a collider that keeps objects alone, whose region
        // therefore follows each Refresh. When only the objects of a fuller collider are renewed,
        // the old region is kept, so that all its lists describe the same area.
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
    // Recorded even when the region was kept, so the next prediction uses the latest step and not
    // the whole way since the last rebuild.
    if (predict) {
        mLastPosition = position;
        mPrevious = Vector4{position.x, position.y, position.z, radius};
    }
}

// ---- ground face cache ----------------------------------------------------------

void WWorldPos::UNormal(Vector3* normal) const {
    if (mFound) mFace.GetNormal(normal);
    else *normal = Vector3{0.0f, 1.0f, 0.0f};
}

float WWorldPos::HeightAtPoint(const Vector3& point) const {
    if (!mFound) return 0.0f;
    Vector3 n;
    mFace.GetNormal(&n);
    return WWorldMath::GetPlaneY(n, mFace.fPt0, point);
}

// Leaves mFound to the callers and writes mFace only on success; the old corners stay for
// UpdateOnFaces to fall back on. `stood` tells a held face that was kept from one newly found.
bool WWorldPos::Search(const Vector3& point, bool reuse, const WCollider* collider, bool* stood) {
    ++mSearches;
    if (stood != nullptr) *stood = false;
    const Vector3 raised{point.x, point.y + mTolerance, point.z};
    // The whole-world search also wants the held face below the probe: a
    // bridge deck above the point is not the ground it stands on.
    if (reuse && mFound && InTri(raised, mFace) && HeightAtPoint(raised) <= raised.y) {
        if (stood != nullptr) *stood = true;
        return true;
    }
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
    mFound = Search(point, reuse, nullptr, nullptr);
    return mFound;
}

// Returns whether the list was searched, not whether a face was found: false means the held face
// was kept, and true can go with mFound false.
bool WWorldPos::FindClosestFace(const WCollisionTriList& list, const Vector3& point, bool reuse) {
    ++mSearches;
    if (reuse && mFound && InTri(point, mFace)) return false; // the held face stands
    mFound = false;
    const Vector3 probe{point.x, point.y + mTolerance, point.z};
    float best = 1.0e38f;
    for (unsigned b = 0; b < list.NumBlocks(); ++b) {
        // Once a face is found, a later block is looked at only when that face
        // says a closer one may lie under it.
        if (mFound && (mFace.fFaceFlags & WCollisionTri::kKeepSearching) == 0) break;
        for (const WCollisionTri& t : list.Block(b)) {
            if (!InTri(probe, t)) continue;
            Vector3 n;
            t.GetNormal(&n);
            // Signed depth below the probe, and the smallest wins: after a face at 2.0, one at 0.5
            // or at -0.5 replaces it, while -1.2 is out of range.
            const float d = probe.y - WWorldMath::GetPlaneY(n, t.fPt0, probe);
            // Faces up to a metre above the probe still count.
            if (!(d < best && d > -1.0f)) continue;
            mFace = t;
            mFound = true;
            best = d;
            if ((t.fFaceFlags & WCollisionTri::kKeepSearching) == 0) break;
        }
    }
    return true;
}

bool WWorldPos::Update(const Vector3& point, Vector4& plane, bool useCache, const WCollider* collider, bool keepLast) {
    return UpdateOnFaces(point, plane, useCache, collider != nullptr ? &collider->GetTriList() : nullptr, keepLast);
}

// On the grid path `plane` is input as well as output: while the held face stands, its normal is
// taken from the previous call, so pass the same vector each time. A failed search sets w to -1,
// which a real plane can also give, so go by the result.
bool WWorldPos::UpdateOnFaces(const Vector3& point, Vector4& plane, bool useCache, const WCollisionTriList* faces,
                              bool keepLast) {
    if (WCollisionSource* source = WCollisionSource::Get()) {
        u32 surface = 0;
        mFound = source->FindGround(point, mTolerance, plane, surface);
        if (mFound) mSurface = surface; // the last face is kept only when none is found
        return mFound;
    }
    // Read before the searches below overwrite mFound, as keepLast depends on it.
    const bool had = mFound;
    // With a collider only the faces it cached are searched.
    bool searched;
    if (faces != nullptr) {
        searched = FindClosestFace(*faces, point, useCache);
    } else {
        bool stood = false;
        mFound = Search(point, useCache, nullptr, &stood);
        searched = !stood;
    }
    if (!mFound) {
        mSurface = 0; // the null surface
        if (!(keepLast && had)) {
            plane.w = -1.0f;
            return false;
        }
        mFound = true; // the last face's corners are still in place
    } else if (searched) {
        mSurface = mFace.fSurface ? mFace.fSurface->GetKey() : 0u;
    }
    if (searched) {
        Vector3 n;
        UNormal(&n);
        plane.x = n.x, plane.y = n.y, plane.z = n.z;
    }
    // Distance along the normal from the point to the face's plane, negative when the point is
    // above: level ground at y = 2 and a point at y = 5 give 1 * (2 - 5) = -3.
    plane.w = plane.x * (mFace.fPt0.x - point.x) + plane.y * (mFace.fPt0.y - point.y) + plane.z * (mFace.fPt0.z - point.z);
    return true;
}
