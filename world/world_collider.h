// The world-collision side a moving body keeps: its collider (cached lists of
// the collision instances, world objects and barriers around it, shared per
// world id) and its cached ground query. Until world collision data is loaded
// the lists stay empty and no ground is found, unless a stand-in source is
// installed (world_collision.h).
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "world/world_collision.h"

class WCollider {
public:
    // The collider of a world id, shared by reference count; made on first
    // use. Null when every collider is taken.
    static WCollider* Create(u32 worldId, u32 shape, u32 kind, u32 mask);
    // Drops one reference; the last one frees the collider.
    static void Destroy(WCollider* collider);
    static void Clear(WCollider* collider);
    static bool IsEmpty(const WCollider* collider);

    // Refreshes the cached lists around position when it left the cached region.
    void Refresh(const UMath::Vector3& position, float radius, bool force);
    void SetWorldCollisionMask(u32 mask) { mMask = mask; }
    u32 GetWorldCollisionMask() const { return mMask; }
    u32 GetWorldId() const { return mWorldId; }
    unsigned NumObjects() const { return mInstanceList.mCount + mObjectList.mCount + mBarrierList.mCount; }
    const WCollisionObjectList& GetObjects() const { return mObjectList; }
    const WCollisionBarrierList& GetBarriers() const { return mBarrierList; }
    const WCollisionInstanceList& GetInstances() const { return mInstanceList; }

    static constexpr unsigned kMaxColliders = 160;

private:
    u32 mWorldId = 0;
    u32 mShape = 0;
    u32 mKind = 0;
    u32 mMask = 0;
    unsigned mRefs = 0;
    WCollisionObjectList mObjectList;
    WCollisionBarrierList mBarrierList;
    WCollisionInstanceList mInstanceList;
    UMath::Vector4 mRegion{0.0f, 0.0f, 0.0f, -1.0f};     // centre and radius of the cached region
};

// A cached ground query for one point.
class WWorldPos {
public:
    explicit WWorldPos(float tolerance = 1.0f) : mTolerance(tolerance) {}

    // Looks for the ground face near point (against the collider's faces when
    // one is given); on a hit fills plane with the face's upward normal and, as
    // w, how far the point lies below the face.
    void Update(const UMath::Vector3& point, UMath::Vector4& plane, bool useCache, const WCollider* collider,
                bool keepSurface);
    bool OnValidFace() const { return mFound; }
    u32 GetSurface() const { return mSurface; }
    float GetTolerance() const { return mTolerance; }
    void SetTolerance(float tolerance) { mTolerance = tolerance; }

private:
    float mTolerance; // metres above and below the point
    bool mFound = false;
    u32 mSurface = 0;
};
