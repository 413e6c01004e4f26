// What a moving body collides with in the world: world collision objects
// (placed boxes), barriers (walls over 2D segments) and collision instances
// (placed pieces of track collision, the ground among them); the query object
// that tests a body's geometry against them; and the source they come from.
// Until track collision packs are read no source is installed and every query
// finds nothing; tests install a stand-in world.
#pragma once
#include "foundation/math/umath.h"
#include "platform/os_types.h"

namespace Dynamics::Collision {
class Geometry; // the body's narrow-phase shape; the world only passes it on
}

struct WCollisionObject {
    UMath::Matrix4 mMatrix;      // rows 0-2 the box axes, row 3 its centre (w 1)
    UMath::Vector3 mHalfExtents; // metres
    u32 mSurface;                // simsurface collection key
    UMath::Vector3 mVelocity;    // m/s; zero for a box at rest
    u32 mFlags;
};

struct WCollisionBarrier {
    UMath::Vector4 mPoints[2]; // ends: x, bottom y, z, top w
    u32 mSurface;
};

struct WCollisionInstance {
    UMath::Vector4 mSphere; // bounding sphere: centre and radius
    u32 mKey;
};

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
    // One contact of a body's geometry with the world.
    struct WorldCollisionInfo {
        UMath::Vector3 mNormal{0.0f, 1.0f, 0.0f}; // unit, out of the world surface
        float mDist = 0.0f;                       // metres the geometry lies inside; > 0 when penetrating
        u32 mSurface = 0;                         // simsurface key of the hit
        UMath::Vector3 mPoint{0.0f, 0.0f, 0.0f};  // where a segment query hit
        // The body's geometry and the world's, when the hit was a geometry test; null otherwise.
        const Dynamics::Collision::Geometry* mGeometries[2] = {nullptr, nullptr};
        bool HasGeometries() const { return mGeometries[0] != nullptr && mGeometries[1] != nullptr; }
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
    bool GetWorldHeightAtPointRigorous(const UMath::Vector3& point, float& height, UMath::Vector3* normal) const;
    // The first hit along the segment (its w unused) of the kinds asked for
    // (1 faces, 2 barriers): point and normal (facing the segment's start) in info.
    bool CheckHitWorld(const UMath::Vector4 segment[2], WorldCollisionInfo& info, u32 kinds) const;

    u32 GetMask() const { return mMask; }
    u32 GetMode() const { return mMode; }

private:
    u32 mMask;
    u32 mMode;
};

// Where world collision comes from. One source at a time; none by default.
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
    // A segment query; a source without segment tests hits nothing.
    virtual bool CheckHitWorld(const UMath::Vector4* /*segment: 2 points*/, u32 /*mask*/, u32 /*kinds*/,
                               WCollisionMgr::WorldCollisionInfo&) {
        return false;
    }

protected:
    ~WCollisionSource() = default;

private:
    static inline WCollisionSource* sSource = nullptr;
};
