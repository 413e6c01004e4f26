// The world-collision side a moving body keeps: its collider (the collision
// instances, barriers, road faces and objects within a region sphere, rebuilt
// only when the body leaves the region; objects every refresh; shared per
// world id) and its cached ground face. The bodies read world-space views of
// the lists; a stand-in source, when installed, fills them instead.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "world/collision/collision_mgr.h"

#include <vector>

class WCollider {
public:
    enum eColliderShape : u32 { kColliderShapeCamera = 0, kColliderShapeBody = 1 };
    static constexpr u32 kListBarriers = 0x04, kListInstances = 0x08, kListObjects = 0x10, kListAll = 0x1C;

    // The collider of a world id, shared by reference count; id 0 always
    // makes a new one. Null when every collider is taken.
    static WCollider* Create(u32 worldId, u32 shape, u32 kinds, u32 mask);
    static WCollider* Get(u32 worldId);
    // Drops one reference; the last one frees the collider.
    static void Destroy(WCollider* collider);
    static void Clear(WCollider* collider);
    // True when neither instances nor barriers are held.
    static bool IsEmpty(const WCollider* collider);
    static void InvalidateAllCachedData();
    static void InvalidateIntersectingColliders(const UMath::Vector4& sphere);
    static unsigned LiveCount();

    // Brings the lists up to date for the sphere; with predict the region is led along the motion.
    void Refresh(const UMath::Vector3& position, float radius, bool predict);
    bool Validate() const { return mValid; }
    bool InRegion(const UMath::Vector3& point, float radius) const;
    u32 GetUpdateMask(const UMath::Vector3& point, float radius) const;
    static void CalcNewRegionSizeFromRequested(bool valid, const UMath::Vector3& position, float radius,
                                               const UMath::Vector3& previousPosition, float previousRadius,
                                               const UMath::Vector3& lastPosition, UMath::Vector3& centre,
                                               float& regionRadius);
    const UMath::Vector4& GetRegion() const { return mRegion; }
    unsigned GetRebuilds() const { return mRebuilds; } // full rebuilds so far

    void SetWorldCollisionMask(u32 mask) { mMask = mask; }
    u32 GetWorldCollisionMask() const { return mMask; }
    u32 GetWorldId() const { return mWorldId; }
    unsigned NumObjects() const { return mInstanceList.mCount + mObjectList.mCount + mBarrierList.mCount; }
    const WCollisionObjectList& GetObjects() const { return mObjectList; }
    const WCollisionBarrierList& GetBarriers() const { return mBarrierList; }
    const WCollisionInstanceList& GetInstances() const { return mInstanceList; }
    // The lists as the queries made them.
    const WCollisionInstanceCacheList& GetInstanceCache() const { return mInstances; }
    const WCollisionBarrierEntryList& GetBarrierEntries() const { return mBarriers; }
    const WCollisionObjectRecordList& GetObjectRecords() const { return mObjects; }
    const WCollisionTriList& GetTriList() const { return mTris; }

    static constexpr unsigned kMaxColliders = 256;

private:
    void EmptyLists(u32 kinds);
    void PrepareRegion(u32 kinds);
    void MakeViews(u32 kinds);

    UMath::Vector4 mRequested{0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 mPrevious{0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 mRegion{0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector3 mLastPosition{0.0f, 0.0f, 0.0f};
    WCollisionInstanceCacheList mInstances;
    WCollisionBarrierEntryList mBarriers;
    WCollisionTriList mTris;
    WCollisionObjectRecordList mObjects;
    bool mValid = false;
    u32 mShape = 0;
    u32 mKinds = 0;
    unsigned mRefs = 0;
    u32 mWorldId = 0;
    u32 mMask = 0;
    unsigned mRebuilds = 0;
    // The bodies' views: world-space copies the lists below point into.
    WCollisionObjectList mObjectList;
    WCollisionBarrierList mBarrierList;
    WCollisionInstanceList mInstanceList;
    WCollisionObject mObjectViews[WCollisionObjectList::kMax];
    WCollisionBarrier mBarrierViews[WCollisionBarrierList::kMax];
    WCollisionInstance mInstanceViews[WCollisionInstanceList::kMax];
};

// A cached ground face for one point.
class WWorldPos {
public:
    // tolerance: the height added to the query point before probing.
    explicit WWorldPos(float tolerance = 1.0f) : mTolerance(tolerance) {}

    // Refreshes the held face for the point (among the faces the collider
    // cached when one is given, else the whole world; with reuse a held face
    // the point still lies over is kept without a search) and the caller's
    // plane: the face's upward normal and, as w, the distance from the point
    // up to the face along it. Without a face: false, w = -1 and the null
    // surface, unless keepLast brings the last face back (still true).
    bool Update(const UMath::Vector3& point, UMath::Vector4& plane, bool useCache, const WCollider* collider,
                bool keepLast);
    // The same over a given face list (null: the whole world).
    bool UpdateOnFaces(const UMath::Vector3& point, UMath::Vector4& plane, bool useCache, const WCollisionTriList* faces,
                       bool keepLast);
    bool FindClosestFace(const UMath::Vector3& point, bool reuse);
    // Over a collider's triangle list: true when it searched (whether or not it
    // found a face), false when the held face stood.
    bool FindClosestFace(const WCollisionTriList& list, const UMath::Vector3& point, bool reuse);
    float HeightAtPoint(const UMath::Vector3& point) const; // 0 without a face
    void UNormal(UMath::Vector3* normal) const;
    bool OnValidFace() const { return mFound; }
    u32 GetSurface() const { return mSurface; } // the face's surface collection key; 0 is the null surface
    const WCollisionTri& GetFace() const { return mFace; }
    float GetTolerance() const { return mTolerance; }
    void SetTolerance(float tolerance) { mTolerance = tolerance; }
    u32 GetSearchCount() const { return mSearches & 0xFFFFu; } // every find call counts, wrapping at 16 bits

private:
    // stood (may be null): set when the held face was kept without a search.
    bool Search(const UMath::Vector3& point, bool reuse, const WCollider* collider, bool* stood);

    WCollisionTri mFace{};
    float mTolerance; // metres above the point the search starts
    bool mFound = false;
    u32 mSurface = 0;
    u32 mSearches = 0;
};
