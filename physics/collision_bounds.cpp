// Bounds nodes handed to a body: each entry becomes a box or sphere primitive
// (millimetres to metres) and, when it names a point cloud, a probe mesh.
#include "physics/collision_bounds.h"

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

} // namespace CollisionGeometry
