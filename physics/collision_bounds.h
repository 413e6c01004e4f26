// What a body offers the collision bounds of its model: the bounds node it was
// built with, and the entry points through which the bounds add primitives
// and ground-probe meshes to it; and the hitch between two bodies built from
// their named joint nodes.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "platform/os_types.h"
#include "sim/iface/collision_bounds_format.h"

namespace CollisionGeometry {

struct Bounds;

// Flags of a bounds entry.
enum BoundFlags : u16 {
    kBoundDisabled = 0x01,
    kBoundWorld = 0x02,
    kBoundObjects = 0x04,
    kBoundGroundProbes = 0x08,
    kBoundPrimitive = kBoundWorld | kBoundObjects | kBoundGroundProbes,
    kBoundPointCloud = 0x10,
    kBoundSkipAsChild = 0x20, // left out when added as another node's child
    kBoundBox = 0x40,
    kBoundSphere = 0x80,
    kBoundJointTurn = 0x100,   // a joint child constraining kind 2
    kBoundJointPlanar = 0x200, // a joint child constraining kind 0
    kBoundJointFirst = 0x400,  // the joint node on the first body
    kBoundJointSecond = 0x800, // the joint node on the second body
    kBoundJointPartner = 0x1000,
};

class IBoundable : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IBoundable"; }
    explicit IBoundable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IBoundable() override {}

    virtual const Bounds* GetGeometryNode() const = 0; // may be null
    // False when the flags use no pass or name no kind.
    virtual bool AddCollisionPrimitive(UCrc32 name, const UMath::Vector3& halfExtents, float radius,
                                       const UMath::Vector3& offset, UCrc32 surface,
                                       const UMath::Vector4& orientation, u16 boundFlags) = 0;
    // vertices: count points in body coordinates; shared ones must outlive the body.
    virtual bool AddCollisionMesh(UCrc32 name, const UMath::Vector4* vertices, unsigned count, UCrc32 surface,
                                  u16 boundFlags, bool shareVertices) = 0;
};

// A point cloud of a bounds pack: ground-probe vertices in body coordinates.
struct PCloud {
    const UMath::Vector4* mVertices;
    unsigned mCount;
};

// The nodes of one model part's bounds, in place: node 0 is the root; a
// node's children are mNumChildren nodes from its first-child index.
class Collection {
public:
    Collection(const Bounds* nodes, unsigned count, const PCloud* clouds, unsigned cloudCount)
        : mNodes(nodes), mCount(count), mClouds(clouds), mCloudCount(cloudCount) {}

    // Adds the primitives of the node's children (when recurse) or, when none
    // of them adds anything, of the node itself as the body's own frame (its
    // primitive at the origin, its cloud brought into its frame); surface is
    // for nodes that name none or a surface that does not exist. Whether
    // anything was added. Child indices outside the collection are skipped.
    bool AddTo(IBoundable* boundable, const Bounds* bounds, UCrc32 surface, bool recurse) const;
    const Bounds* GetChild(const Bounds* bounds, UCrc32 name) const; // null when none is named so
    // Node 0; null for an empty collection.
    const Bounds* GetRoot() const { return mCount > 0 ? &mNodes[0] : nullptr; }
    // The i-th child; null past the child count, for a node without children
    // or past the collection.
    const Bounds* GetChild(const Bounds* bounds, unsigned i) const;
    // The first node named so; null for the null name or when none is.
    const Bounds* GetBounds(UCrc32 name) const;
    // The node's cloud; null without clouds, for a negative index or one past them.
    const PCloud* GetPointCloud(const Bounds* bounds) const;
    unsigned NumBounds() const { return mCount; }
    unsigned NumClouds() const { return mCloudCount; }

private:
    bool AddNode(IBoundable* boundable, const Bounds& node, UCrc32 surface, bool asChild) const;

    const Bounds* mNodes; // not owned
    unsigned mCount;
    const PCloud* mClouds; // not owned
    unsigned mCloudCount;
};

// Joins body a's joint node nameA (a child of its root carrying
// kBoundJointFirst) to body b's nameB (kBoundJointSecond) and constrains the
// joint by the first node's joint children and their partners on the second.
// outA and outB (either may be null) take the two joint positions. False,
// with nothing made, when a body has no root node or no dynamics entity, a
// joint node is missing or the joint cannot be made.
bool CreateJoint(IBoundable* a, UCrc32 nameA, IBoundable* b, UCrc32 nameB, UMath::Vector3* outA,
                 UMath::Vector3* outB, unsigned jointFlags);

} // namespace CollisionGeometry
