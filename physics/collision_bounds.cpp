// Bounds nodes handed to a body: each node flagged as a primitive becomes a
// box or sphere (millimetres to metres) and, when it carries a point cloud, a
// probe mesh; and the hitch of two bodies from their joint nodes.
#include "physics/collision_bounds.h"

#include "physics/dynamics/articulation.h"
#include "physics/rigid_body.h"
#include "sim/sim/sim_surface.h"

#include <cmath>
#include <vector>

namespace CollisionGeometry {

namespace {

using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;

// Clouds up to this size are brought into a node's frame on the stack.
constexpr unsigned kLocalCloudPoints = 16;

// The node's own surface when it names one that exists, else the body's.
UCrc32 SurfaceOf(const Bounds& node, UCrc32 fallback) {
    if (node.mSurface == UCrc32::kNull) return fallback;
    // The lookup tests existence; the hash itself is handed on, so a name matching no surface ends
    // up with the same fallback as no name at all.
    const Attrib::Collection* found = Attrib::FindCollection(SimSurface::kClassKey, node.mSurface.GetValue());
    return found != nullptr ? node.mSurface : fallback;
}

// The node's frame in its parent's: orientation as rows 0-2, position as row 3.
Matrix4 FrameOf(const Bounds& node) {
    Vector4 q;
    Vector3 p;
    node.mOrientation.Decompress(q);
    node.mPosition.Decompress(p);
    Matrix4 m;
    UMath::fpu::QuaternionToMatrix4(q, m);
    // Set after the conversion has filled m, so the conversion cannot overwrite the position row.
    m.v3 = Vector4{p.x, p.y, p.z, 1.0f};
    return m;
}

} // namespace

bool Collection::AddNode(IBoundable* boundable, const Bounds& node, UCrc32 surface, bool asChild) const {
    Vector3 half, offset;
    Vector4 orientation;
    node.mHalfDimensions.Decompress(half);
    node.mPosition.Decompress(offset);
    node.mOrientation.Decompress(orientation);
    const UCrc32 own = SurfaceOf(node, surface);
    // The flag counts for children alone: the same node is still accepted when AddTo falls back to
    // adding it as the body's own frame.
    if (asChild && (node.mFlags & kBoundSkipAsChild) != 0) return false;

    // A node added itself is the body's own frame: its primitive sits at the
    // origin and its cloud is brought into that frame.
    Matrix4 inverse = Matrix4::kIdentity;
    // The inverse has to be taken from the node's stored position and orientation; the offset and
    // orientation reset below affect just the primitive. With no rotation and a position of (0.1,
    // -0.25, 1.5), a cloud point (39, 1, -39) becomes (38.9, 1.25, -40.5).
    if (!asChild) {
        inverse = FrameOf(node);
        UMath::fpu::OrthoInverse(inverse);
        offset = Vector3{0.0f, 0.0f, 0.0f};
        orientation = Vector4::kIdentity;
    }
    bool added = false;
    if ((node.mFlags & kBoundPrimitive) != 0) {
        // The largest half dimension serves as radius for boxes and spheres alike: halves of (0.5,
        // 0.25, 2.0) give 2.0.
        const float radius = UMath::fpu::Max(half.x, UMath::fpu::Max(half.y, half.z));
        added = boundable->AddCollisionPrimitive(node.mNameHash, half, radius, offset, own, orientation, node.mFlags);
    }
    // A node flagged for a cloud may still get null here, when its index lies outside the clouds;
    // the primitive's result then stands alone.
    const PCloud* cloud = (node.mFlags & kBoundPointCloud) != 0 ? GetPointCloud(&node) : nullptr;
    if (cloud == nullptr || cloud->mCount == 0) return added;
    // A child's points are already in body coordinates, so they go out untransformed and shared:
    // the body may keep the pointer, and the cloud's vertices must outlive it.
    if (asChild) {
        boundable->AddCollisionMesh(node.mNameHash, cloud->mVertices, cloud->mCount, own, node.mFlags, true);
        return true;
    }
    // The body copies an unshared cloud, so the buffer only lives for the call;
    // a larger cloud than the stack's takes a heap buffer rather than overrunning it.
    Vector4 local[kLocalCloudPoints];
    // Declared outside the branch so that its storage is still alive when AddCollisionMesh reads
    // points.
    std::vector<Vector4> large;
    Vector4* points = local;
    // Exactly 16 points still fit the stack buffer; 17 take the heap.
    if (cloud->mCount > kLocalCloudPoints) {
        large.resize(cloud->mCount);
        points = large.data();
    }
    for (unsigned i = 0; i < cloud->mCount; ++i) {
        const Vector4& v = cloud->mVertices[i];
        // The stored w is replaced by 1 so that the inverse's translation applies; clouds may
        // carry 0 there.
        UMath::fpu::RotateTranslate(Vector4{v.x, v.y, v.z, 1.0f}, inverse, points[i]);
    }
    boundable->AddCollisionMesh(node.mNameHash, points, cloud->mCount, own, node.mFlags, false);
    return true;
}

bool Collection::AddTo(IBoundable* boundable, const Bounds* bounds, UCrc32 surface, bool recurse) const {
    if (boundable == nullptr || bounds == nullptr) return false;
    bool added = false;
    // A negative first-child index means no children, so it is tested before the cast to unsigned.
    // The descent is one level deep: AddNode never visits a child's own children.
    if (recurse && bounds->mChildIndex >= 0) {
        for (unsigned i = 0; i < bounds->mNumChildren; ++i) {
            const unsigned index = unsigned(bounds->mChildIndex) + i;
            // Indices ascend, so the first one past the end finishes the loop. Four children from
            // index 8 in a collection of 11 give 8, 9 and 10.
            if (index >= mCount) break;
            // The |= calls AddNode for each child; a short-circuiting || would stop handing
            // children over after the first success.
            added |= AddNode(boundable, mNodes[index], surface, true);
        }
    }
    // Also reached when children exist but are all skipped or add nothing, so such a node still
    // gets its own shape.
    if (!added) added = AddNode(boundable, *bounds, surface, false);
    return added;
}

const Bounds* Collection::GetChild(const Bounds* bounds, UCrc32 name) const {
    if (bounds == nullptr || bounds->mChildIndex < 0) return nullptr;
    for (unsigned i = 0; i < bounds->mNumChildren; ++i) {
        const unsigned index = unsigned(bounds->mChildIndex) + i;
        if (index >= mCount) break;
        // The first namesake wins, whatever its flags. Unlike GetBounds, a null name is not
        // refused here.
        if (mNodes[index].mNameHash == name) return &mNodes[index];
    }
    return nullptr;
}

const Bounds* Collection::GetChild(const Bounds* bounds, unsigned i) const {
    // The null past the last child is what ends the index loops in JointNode and CreateJoint.
    if (bounds == nullptr || bounds->mChildIndex < 0 || i >= bounds->mNumChildren) return nullptr;
    const unsigned index = unsigned(bounds->mChildIndex) + i;
    return index < mCount ? &mNodes[index] : nullptr;
}

const Bounds* Collection::GetBounds(UCrc32 name) const {
    if (name == UCrc32::kNull) return nullptr;
    // Searches in storage order over the whole collection, regardless of parentage.
    for (unsigned i = 0; i < mCount; ++i)
        if (mNodes[i].mNameHash == name) return &mNodes[i];
    return nullptr;
}

const PCloud* Collection::GetPointCloud(const Bounds* bounds) const {
    if (bounds == nullptr || mCloudCount == 0 || bounds->mPCloudIndex < 0) return nullptr;
    const unsigned index = unsigned(bounds->mPCloudIndex);
    return index < mCloudCount ? &mClouds[index] : nullptr;
}

namespace {

// The first child of the root named name and carrying flag.
const Bounds* JointNode(const Bounds& root, UCrc32 name, u16 flag) {
    const Collection* c = root.mCollection.Get();
    if (c == nullptr) return nullptr;
    // Name and flag are tested together because siblings may share a name; GetChild by name would
    // stop at the first, even an unflagged one.
    for (unsigned i = 0; const Bounds* child = c->GetChild(&root, i); ++i)
        if (child->mNameHash == name && (child->mFlags & flag) != 0) return child;
    return nullptr;
}

// Quaternion product a times b, with w as the scalar part. Order matters: (1,0,0,0) times
// (0,1,0,0) gives (0,0,1,0), and swapping them gives (0,0,-1,0).
Vector4 Hamilton(const Vector4& a, const Vector4& b) {
    return Vector4{a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
                   a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z)};
}

// F x matrix(node (x) child): the stored frames turned into a joint's.
Matrix4 JointFrame(const Bounds& node, const Bounds& child) {
    static const Matrix4 kBasis{Vector4{1.0f, 0.0f, 0.0f, 0.0f}, Vector4{0.0f, 0.0f, -1.0f, 0.0f},
                                Vector4{0.0f, 1.0f, 0.0f, 0.0f}, Vector4{0.0f, 0.0f, 0.0f, 1.0f}};
    Vector4 a, b;
    node.mOrientation.Decompress(a);
    child.mOrientation.Decompress(b);
    Matrix4 m, out;
    UMath::fpu::QuaternionToMatrix4(Hamilton(a, b), m);
    UMath::fpu::Mult(kBasis, m, out);
    return out;
}

} // namespace

bool CreateJoint(IBoundable* a, UCrc32 nameA, IBoundable* b, UCrc32 nameB, UMath::Vector3* outA,
                 UMath::Vector3* outB, unsigned jointFlags) {
    if (a == nullptr || b == nullptr) return false;
    const Bounds* rootA = a->GetGeometryNode();
    const Bounds* rootB = b->GetGeometryNode();
    IDynamicsEntity* entityA = UCOM::QueryInterface<IDynamicsEntity>(a);
    IDynamicsEntity* entityB = UCOM::QueryInterface<IDynamicsEntity>(b);
    if (rootA == nullptr || rootB == nullptr || entityA == nullptr || entityB == nullptr) return false;
    // The flags fix the roles: a must hold the first-body node and b the second, so swapping the
    // bodies fails unless their nodes carry both roles.
    const Bounds* jointB = JointNode(*rootB, nameB, kBoundJointSecond);
    const Bounds* jointA = JointNode(*rootA, nameA, kBoundJointFirst);
    if (jointA == nullptr || jointB == nullptr) return false;

    Vector3 positionA, positionB;
    jointA->mPosition.Decompress(positionA);
    jointB->mPosition.Decompress(positionB);
    // Written before the joint is made, so the outputs hold the positions even if Create then
    // returns 0.
    if (outA != nullptr) *outA = positionA;
    if (outB != nullptr) *outB = positionB;
    const Dynamics::HJOINT joint = Dynamics::Articulation::Create(entityA, positionA, entityB, positionB, jointFlags);
    if (joint == 0) return false;

    // Neither can be null here, since JointNode found its nodes through these same collections.
    // Child indices count within the collection, so each joint node must be searched in its own.
    const Collection* collectionA = rootA->mCollection.Get();
    const Collection* collectionB = rootB->mCollection.Get();
    for (unsigned i = 0; const Bounds* j = collectionA->GetChild(jointA, i); ++i) {
        if ((j->mFlags & (kBoundJointTurn | kBoundJointPlanar)) == 0) continue;
        const Bounds* partner = nullptr;
        for (unsigned k = 0; const Bounds* q = collectionB->GetChild(jointB, k); ++k)
            if ((q->mFlags & kBoundJointPartner) != 0 && q->mNameHash == j->mNameHash) {
                partner = q;
                break;
            }
        // A child without a partner adds no constraint, but the joint itself remains.
        if (partner == nullptr) continue;
        const Matrix4 frameA = JointFrame(*jointA, *j);
        const Matrix4 frameB = JointFrame(*jointB, *partner);
        Vector3 halfJ, halfQ;
        j->mHalfDimensions.Decompress(halfJ);
        partner->mHalfDimensions.Decompress(halfQ);
        // The partner's full y dimension sets the axis length: a half of 1.5 m gives 3 m along
        // frameB's third row.
        const float reach = 2.0f * halfQ.y;
        const Vector3 axis{frameB.v2.x * reach, frameB.v2.y * reach, frameB.v2.z * reach};
        // Degrees, used for both limits. Halves of x = 1.0 and z = 0.5 give atan2(1.0, 1.0), or
        // 45; atan2 also copes with a zero z.
        const float angle = std::atan2(halfJ.x, 2.0f * halfJ.z) * (360.0f / (2.0f * 3.14159265358979f));
        // Turn wins when a child carries both flags.
        const auto kind = (j->mFlags & kBoundJointTurn) != 0 ? Dynamics::Articulation::kFollowXZ
                                                             : Dynamics::Articulation::kPlanar;
        Dynamics::Articulation::Constrain(joint, entityA, frameA, angle, angle, axis, kind);
    }
    return true;
}

} // namespace CollisionGeometry
