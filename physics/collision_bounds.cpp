// Bounds nodes handed to a body: each entry becomes a box or sphere primitive
// (millimetres to metres) and, when it names a point cloud, a probe mesh.
#include "physics/collision_bounds.h"

#include "physics/dynamics/articulation.h"
#include "physics/rigid_body.h"

namespace CollisionGeometry {

bool Collection::AddNode(IBoundable* boundable, const Bounds& node, UCrc32 surface) const {
    UMath::Vector3 half, offset;
    UMath::Vector4 orientation;
    node.mHalfDimensions.Decompress(half);
    node.mPosition.Decompress(offset);
    node.mOrientation.Decompress(orientation);
    const UCrc32 own = node.mSurface == UCrc32::kNull ? surface : node.mSurface;
    bool added = boundable->AddCollisionPrimitive(node.mNameHash, half, half.x, offset, own, orientation, node.mFlags);
    if (node.mPCloudIndex >= 0 && unsigned(node.mPCloudIndex) < mCloudCount) {
        const PCloud& cloud = mClouds[node.mPCloudIndex];
        added |= boundable->AddCollisionMesh(node.mNameHash, cloud.mVertices, cloud.mCount, own, node.mFlags, true);
    }
    return added;
}

bool Collection::AddTo(IBoundable* boundable, const Bounds* bounds, UCrc32 surface, bool recurse) const {
    if (boundable == nullptr || bounds == nullptr) return false;
    bool added = false;
    if (recurse && bounds->mChildIndex >= 0) {
        for (unsigned i = 0; i < bounds->mNumChildren; ++i) {
            const unsigned index = unsigned(bounds->mChildIndex) + i;
            if (index >= mCount) break;
            added |= AddNode(boundable, mNodes[index], surface);
        }
    }
    if (!added) added = AddNode(boundable, *bounds, surface);
    return added;
}

const Bounds* Collection::GetChild(const Bounds* bounds, UCrc32 name) const {
    if (bounds == nullptr || bounds->mChildIndex < 0) return nullptr;
    for (unsigned i = 0; i < bounds->mNumChildren; ++i) {
        const unsigned index = unsigned(bounds->mChildIndex) + i;
        if (index >= mCount) break;
        if (mNodes[index].mNameHash == name) return &mNodes[index];
    }
    return nullptr;
}

const Bounds* Collection::GetChild(const Bounds* bounds, unsigned i) const {
    if (bounds == nullptr || bounds->mChildIndex < 0 || i >= bounds->mNumChildren) return nullptr;
    const unsigned index = unsigned(bounds->mChildIndex) + i;
    return index < mCount ? &mNodes[index] : nullptr;
}

const Bounds* Collection::GetBounds(UCrc32 name) const {
    if (name == UCrc32::kNull) return nullptr;
    for (unsigned i = 0; i < mCount; ++i)
        if (mNodes[i].mNameHash == name) return &mNodes[i];
    return nullptr;
}

const PCloud* Collection::GetPointCloud(const Bounds* bounds) const {
    if (bounds == nullptr || mCloudCount == 0 || bounds->mPCloudIndex < 0) return nullptr;
    const unsigned index = unsigned(bounds->mPCloudIndex);
    return index < mCloudCount ? &mClouds[index] : nullptr;
}

bool FindNodePosition(const IBoundable* boundable, UCrc32 name, UMath::Vector3& out) {
    const Bounds* root = boundable != nullptr ? boundable->GetGeometryNode() : nullptr;
    const Collection* nodes = root != nullptr ? root->mCollection.Get() : nullptr;
    const Bounds* node = nodes != nullptr ? nodes->GetBounds(name) : nullptr;
    if (node == nullptr) return false;
    node->mPosition.Decompress(out);
    if (node != root) {
        UMath::Vector3 base;
        root->mPosition.Decompress(base);
        out = UMath::Vector3{out.x + base.x, out.y + base.y, out.z + base.z};
    }
    return true;
}

bool CreateJoint(IBoundable* first, UCrc32 firstName, IBoundable* second, UCrc32 secondName,
                 UMath::Vector3* firstPoint, UMath::Vector3* secondPoint, u32 flags) {
    UMath::Vector3 a, b;
    if (!FindNodePosition(first, firstName, a) || !FindNodePosition(second, secondName, b)) return false;
    auto* ea = static_cast<IDynamicsEntity*>(first->GetCOMObject()->_FindInterface(&IDynamicsEntity::_IIDName));
    auto* eb = static_cast<IDynamicsEntity*>(second->GetCOMObject()->_FindInterface(&IDynamicsEntity::_IIDName));
    if (ea == nullptr || eb == nullptr || ea == eb) return false;
    if (Dynamics::Articulation::Create(ea, a, eb, b, flags) == 0) return false;
    if (firstPoint != nullptr) *firstPoint = a;
    if (secondPoint != nullptr) *secondPoint = b;
    return true;
}

} // namespace CollisionGeometry
