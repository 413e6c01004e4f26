// Point queries of the in-place bounding-box tree.
#include "foundation/math/aabb_tree.h"

#include "foundation/math/bmath.h"


bool vAABB::Contains(float x, float y, float z) const {
    return bAbs(x - mCentre[0]) < mHalfSize[0] && bAbs(y - mCentre[1]) < mHalfSize[1] &&
           bAbs(z - mCentre[2]) < mHalfSize[2];
}

int vAABB::GetNumItems() const {
    if (mCount > 0) return 0;
    const int n = -mCount;
    return n > kMaxIndices ? kMaxIndices : n;
}

vAABB* vAABBTree::QueryLeaf(float x, float y, float z) {
    vAABB* root = mNodes.Get();
    if (!root || mNumNodes <= 0) return nullptr;
    if (!root->Contains(x, y, z)) return nullptr;
    if (root->IsLeaf()) return root;
    int visits = mNumNodes;
    return QueryLeafHelper(root, x, y, z, 1, &visits);
}

vAABB* vAABBTree::QueryLeafHelper(vAABB* node, float x, float y, float z, int depth, int* visits) {
    // Loaded data is not trusted: a child link must name a node of the array,
    // a node has at most ten links, and a cycle of links ends at the depth limit.
    // Depth alone is not enough: ten links back to one node would be visited
    // ten to the 32nd times. A sound tree reaches each node once per query, so
    // more visits than there are nodes means the links are corrupt.
    if (depth > kMaxDepth) return nullptr;
    int fallback = mNumNodes;
    if (!visits) visits = &fallback;
    if (--*visits < 0) return nullptr;
    vAABB* nodes = mNodes.Get();
    const int count = node->mCount < vAABB::kMaxIndices ? node->mCount : vAABB::kMaxIndices;
    for (int i = 0; i < count; ++i) {
        const int index = node->mIndices[i];
        if (index < 0 || index >= mNumNodes) continue;
        vAABB* child = &nodes[index];
        if (!child->Contains(x, y, z)) continue;
        if (child->IsLeaf()) return child;
        if (vAABB* leaf = QueryLeafHelper(child, x, y, z, depth + 1, visits)) return leaf;
    }
    return nullptr;
}

void vAABBTree::SwapEndian() {}
