// The world collision queries: ground height and normal under a point,
// segments against road faces and barriers, the instances, barriers, objects
// and faces near a point, found through the grid in the streamed packs. The
// bodies read their cached contacts as the small views below (world-space
// copies their collider keeps); a test may install a stand-in source in
// place of the loaded world.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "world/collision/collision_assets.h"

#include <memory>
#include <vector>

namespace Dynamics::Collision {
class Geometry; // the body's narrow-phase shape; the world only passes it on
}

// The bodies' views of what their collider holds.
struct WCollisionObject {
    UMath::Matrix4 mMatrix;      // rows 0-2 the box axes, row 3 its centre (w 1)
    UMath::Vector3 mHalfExtents; // metres
    u32 mSurface;                // simsurface collection key
    UMath::Vector3 mVelocity;    // m/s; zero for a box at rest
    u32 mFlags;
    const WCollisionObjectRecord* mRecord = nullptr; // the registry's object; null in a stand-in world
};

struct WCollisionBarrier {
    UMath::Vector4 mPoints[2]; // ends: x, bottom y, z, top w
    u32 mSurface;
    u8 mFlags = 0;          // the stored barrier flags
    float mDistSq = 0.0f;   // squared x-z distance to the point the list was made for
};

struct WCollisionInstance {
    UMath::Vector4 mSphere; // bounding sphere: centre and radius
    u32 mKey;               // instance id
    const WCollisionInstanceRecord* mRecord = nullptr; // the pack's instance; null in a stand-in world
};

// A road face decoded from a strip (world or instance space as the query says).
struct WCollisionTri {
    UMath::Vector3 fPt0;
    u32 fPad0 = 0;
    UMath::Vector3 fPt1;
    const Attrib::Collection* fSurface = nullptr; // resolved surface of the face
    UMath::Vector3 fPt2;
    u8 fSurfaceIndex = 0;
    u8 fFaceFlags = 0;
    static constexpr u8 kKeepSearching = 0x04; // a closer face may lie under this one
    static constexpr u8 kSkipInPointSearch = 0x08;

    float MinY() const;
    void GetNormal(UMath::Vector3* normal) const;
};

// The road faces a collider keeps, in blocks of 21. Emptying keeps the
// blocks for the next fill, so a body refilling its list each time it leaves
// its region allocates only when it needs more blocks than ever before.
class WCollisionTriList {
public:
    static constexpr unsigned kBlockFaces = 21;
    using WCollisionTriBlock = std::vector<WCollisionTri>;

    void add_tri(const WCollisionTri& face);
    void clear_all();
    void ReserveBlocks(unsigned blocks);
    unsigned NumBlocks() const { return mUsed; }
    const WCollisionTriBlock& Block(unsigned i) const { return *mBlocks[i]; }
    unsigned Count() const;

private:
    std::vector<std::unique_ptr<WCollisionTriBlock>> mBlocks; // [0, mUsed) hold faces; the rest are spare
    unsigned mUsed = 0;
};

using WCollisionInstanceCacheList = std::vector<const WCollisionInstanceRecord*>;
using WCollisionObjectRecordList = std::vector<const WCollisionObjectRecord*>;
// A barrier in world space with its surface and its squared x-z distance to the query point.
struct WCollisionBarrierListEntry {
    WCollisionBarrierRecord fB;
    const Attrib::Collection* fSurface = nullptr;
    float fDistSq = 0.0f;
};
// Kept nearest first; equal distances keep their discovery order.
using WCollisionBarrierEntryList = std::vector<WCollisionBarrierListEntry>;

// Point in face (x-z): edges (v0, v1), (v1, v2), (v2, v0); points on an edge are inside.
float PtDir(const UMath::Vector3& a, const UMath::Vector3& b, const UMath::Vector3& p);
bool InTriL(const UMath::Vector3& p, const WCollisionTri& f);
bool InTriR(const UMath::Vector3& p, const WCollisionTri& f);
bool InTri(const UMath::Vector3& p, const WCollisionTri& f);
// (v1 - v0) x (v0 - v2) made unit and upward, its y at most 0.9999; (0, 1, 0) for a degenerate face.
void CalcCollisionFaceNormal(const WCollisionTri& f, UMath::Vector3& normal);
// t of the nearest point of segment a + t d to p, clamped to 0..1; 0 for a zero-length segment.
float NearPtLineT(const UMath::Vector3& p, const UMath::Vector3& a, const UMath::Vector3& d);
float NearPtLineXZT(const UMath::Vector3& p, const UMath::Vector3& a, const UMath::Vector3& d);
// Face i (vertices i, i + 1, i + 2) of a strip, decoded about origin.
void MakeStripFace(const WCollisionStripVertex* strip, unsigned i, const UMath::Vector3& origin, WCollisionTri& face);
// The frame of the segment a-b: row 3 is a, the segment runs along its -y
// axis. False when the ends coincide (within 0.0001 on every axis).
bool MakeSegSpaceMatrix(const UMath::Vector3& a, const UMath::Vector3& b, UMath::Matrix4& m);

// A collider's cached list of one kind; entries are the source's, not owned.
template <class T>
struct WCollisionList {
    static constexpr unsigned kMax = 32;
    const T* mItems[kMax];
    unsigned mCount = 0;

    bool Add(const T* item) {
        if (mCount >= kMax) return false;
        mItems[mCount++] = item;
        return true;
    }
};
using WCollisionObjectList = WCollisionList<WCollisionObject>;
using WCollisionBarrierList = WCollisionList<WCollisionBarrier>;
using WCollisionInstanceList = WCollisionList<WCollisionInstance>;

// The box of a world collision object as the bodies test it.
struct WObbGeometry {
    UMath::Matrix4 mRotation;    // rows: axes
    UMath::Vector3 mCentre;
    UMath::Vector3 mHalfExtents;
    UMath::Vector3 mMotion;      // centre now minus centre a step ago
};

class WCollisionMgr {
public:
    // One contact of a body's geometry with the world, or a query's hit.
    struct WorldCollisionInfo {
        UMath::Vector3 mNormal{0.0f, 1.0f, 0.0f}; // unit, out of the world surface
        float mDist = 0.0f;                       // metres the geometry lies inside; > 0 when penetrating
        u32 mSurface = 0;                         // simsurface key of the hit
        // The body's geometry and the world's, when the hit was a geometry test; null otherwise.
        const Dynamics::Collision::Geometry* mGeometries[2] = {nullptr, nullptr};
        bool HasGeometries() const { return mGeometries[0] != nullptr && mGeometries[1] != nullptr; }

        UMath::Vector4 fCollidePt{0.0f, 0.0f, 0.0f, 1.0f};
        UMath::Vector4 fNormal{0.0f, 0.0f, 0.0f, 1.0f};
        WCollisionBarrierListEntry fBarrier{};
        u8 fInstanceFlag = 0; // 1 when the hit barrier's instance has flag bit 1
        u8 fType = 0;         // kNone, kFace, kBarrier
        const WCollisionInstanceRecord* fCInst = nullptr;
        static constexpr u8 kNone = 0, kFace = 1, kBarrier = 2;
        bool HitSomething() const { return fType != kNone; }
    };

    class ICollisionHandler {
    public:
        // userData: what the caller passed to Collide. True to go on.
        virtual bool OnWCollide(const WorldCollisionInfo& info, const UMath::Vector3& point, void* userData) = 0;

    protected:
        ~ICollisionHandler() = default;
    };

    WCollisionMgr(u32 mask, u32 mode) : mMask(mask), mMode(mode) {}

    // Calls the handler for each contact; without a handler only reports
    // whether anything is hit. sphere: the geometry is a sphere.
    bool Collide(const Dynamics::Collision::Geometry* geometry, const WCollisionBarrierList* barriers,
                 ICollisionHandler* handler, void* userData, bool sphere) const;
    bool Collide(const Dynamics::Collision::Geometry* geometry, const WCollisionInstanceList* instances,
                 ICollisionHandler* handler, void* userData) const;
    static void BuildGeomFromWorldObb(const WCollisionObject& object, float dt, WObbGeometry& geometry,
                                      UMath::Vector3& velocity);
    bool GetWorldHeightAtPoint(const UMath::Vector3& point, float& height, UMath::Vector3* normal) const;
    bool GetWorldHeightAtPointRigorous(const UMath::Vector3& point, float& height, UMath::Vector3* normal) const;
    // kinds: 1 road faces, 2 barriers.
    bool CheckHitWorld(const UMath::Vector4* segment, WorldCollisionInfo& info, unsigned kinds) const;
    bool GetWorldNormal(const WCollisionInstanceCacheList* instances, const WCollisionBarrierEntryList* barriers,
                        const UMath::Vector4* segment, WorldCollisionInfo& info) const;
    static void ClosestCollisionInfo(const UMath::Vector4& start, const WorldCollisionInfo& a,
                                     const WorldCollisionInfo& b, WorldCollisionInfo& out);

    void GetInstanceList(WCollisionInstanceCacheList& out, const UMath::Vector3& point, float radius) const;
    void GetInstanceList(WCollisionInstanceCacheList& out, const UMath::Vector4* segment) const;
    void GetObjectList(WCollisionObjectRecordList& out, const UMath::Vector3& point, float radius) const;
    void GetBarrierList(WCollisionBarrierEntryList& out, const WCollisionInstanceCacheList& instances,
                        const UMath::Vector3& point, float radius) const;
    bool GetClosestIntersectingBarrier(const WCollisionBarrierEntryList& barriers, const UMath::Vector4* segment,
                                       WorldCollisionInfo& info) const;
    bool GetBarrierNormal(const WCollisionBarrierEntryList& barriers, const UMath::Vector4* segment,
                          WorldCollisionInfo& info) const;
    bool GetBarrierNormal(const WCollisionInstanceCacheList& instances, const UMath::Vector4* segment,
                          WorldCollisionInfo& info) const;

    // First face under a point (instance space) in one strip.
    bool FindFaceInTriStrip(const UMath::Vector3& point, const WCollisionStripSphere& sphere,
                            const WCollisionStripVertex* strip, WCollisionTri& face) const;
    // The ground face of an instance under a world point, in world space, and the point's height above it.
    bool FindFaceInCInst(const UMath::Vector3& point, const WCollisionInstanceRecord& inst, WCollisionTri& face,
                         float& height) const;
    // Along a frame (instance space to the frame's, in relative): the face
    // whose plane lies nearest below point along the frame's y axis (up to 1 m
    // above it counts), its distance; the face is given in instance space.
    bool FindFaceInTriStrip(const UMath::Matrix4& relative, const UMath::Vector3& point,
                            const WCollisionStripSphere& sphere, const WCollisionStripVertex* strip, float& distance,
                            WCollisionTri& face) const;
    // Along the frame reference (a segment frame: its origin the start, -y
    // towards secondPoint): the instance's face nearest ahead of the start, in
    // world space, and its distance from the start.
    bool FindFaceInCInst(const UMath::Matrix4& reference, const UMath::Vector3& secondPoint,
                         const WCollisionInstanceRecord& inst, WCollisionTri& face, float& distance) const;
    // The road faces of the instances near the point (in world space, surfaces
    // resolved), appended to list. The mask is not consulted.
    void GetTriList(const WCollisionInstanceCacheList& instances, const UMath::Vector3& point, float radius,
                    WCollisionTriList& list) const;
    // The closest face below point (the nearest one it lies above) among the
    // instances, or the whole world around the point when instances is null.
    // A tilted instance is probed down a segment from raise above the point.
    bool FindClosestFace(const WCollisionInstanceCacheList* instances, const UMath::Vector3& point,
                         WCollisionTri& face, float raise = 0.0f) const;
    // The face the segment a-b crosses nearest to a, its hit point and normal.
    bool FindClosestFace(const WCollisionInstanceCacheList& instances, const UMath::Vector3& a, const UMath::Vector3& b,
                         WCollisionTri& face, UMath::Vector3& hit) const;

    static u16 fIterCount; // the instance-listing stamp
    // Advances the stamp; on wrapping to 0 every loaded instance's stamp is cleared.
    static u16 NextStamp();

    u32 GetMask() const { return mMask; }
    u32 GetMode() const { return mMode; }

private:
    u32 mMask;
    u32 mMode;
};

// How a body's geometry meets a world box. The geometry is the physics'
// (a layer above this one), which installs these at start-up; without them
// the pushes against the loaded world find nothing.
struct WGeometryOps {
    static constexpr unsigned kStorage = 512; // bytes (16-aligned) a geometry is built in
    // Builds a motionless box geometry: rows 0-2 its axes, its centre, its half extents.
    void (*mMakeBox)(void* storage, const UMath::Matrix4& rows, const UMath::Vector3& centre,
                     const UMath::Vector3& half) = nullptr;
    // Intersects body with box into result (a copy of body); on contact: the unit normal towards the body,
    // the contact point, the penetration depth (> 0) and whether the point moves with the body.
    bool (*mIntersect)(const Dynamics::Collision::Geometry& body, const Dynamics::Collision::Geometry& box,
                       void* result, UMath::Vector3& normal, UMath::Vector3& point, float& depth,
                       bool& pointOnBody) = nullptr;
    // A box geometry's axes, centre and half extents.
    void (*mBoxOf)(const Dynamics::Collision::Geometry& geometry, UMath::Matrix4& rows, UMath::Vector3& centre,
                   UMath::Vector3& half) = nullptr;
};
extern WGeometryOps gWGeometryOps;

// A stand-in world for tests: while one is installed the bodies' lists,
// ground and pushes come from it instead of the loaded packs.
class WCollisionSource {
public:
    static void Install(WCollisionSource* source) { sSource = source; }
    static WCollisionSource* Get() { return sSource; }

    // Fills the lists with what lies within radius of centre for the mask.
    virtual void Gather(const UMath::Vector3& centre, float radius, u32 mask, WCollisionObjectList& objects,
                        WCollisionBarrierList& barriers, WCollisionInstanceList& instances) = 0;
    // The ground face within tolerance above or below point: its upward
    // normal and, as w, how far point lies below it; its surface.
    virtual bool FindGround(const UMath::Vector3& point, float tolerance, UMath::Vector4& plane, u32& surface) = 0;
    virtual bool Collide(const Dynamics::Collision::Geometry& geometry, const WCollisionBarrierList& barriers,
                         WCollisionMgr::ICollisionHandler* handler, void* userData, bool sphere) = 0;
    virtual bool Collide(const Dynamics::Collision::Geometry& geometry, const WCollisionInstanceList& instances,
                         WCollisionMgr::ICollisionHandler* handler, void* userData) = 0;
    // A segment query (2 points; kinds as WCollisionMgr::CheckHitWorld): the
    // hit's fCollidePt, fNormal and fType. A source without segment tests hits nothing.
    virtual bool CheckHitWorld(const UMath::Vector4* /*segment*/, u32 /*mask*/, u32 /*kinds*/,
                               WCollisionMgr::WorldCollisionInfo&) {
        return false;
    }

protected:
    ~WCollisionSource() = default;

private:
    static inline WCollisionSource* sSource = nullptr;
};
