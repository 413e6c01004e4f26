// A bounding-volume tree loaded with its owner's data and used in place to
// find the leaf box containing a point; the leaf lists the owner's item indices.
#pragma once
#include "foundation/base/ptr32.h"

#include <cstddef>
#include <cstdint>

// One node, 48 bytes in the file (little-endian = platform order here).
struct vAABB {
    static constexpr int kMaxIndices = 10;

    float mCentre[3];
    int16_t mUnused;
    int16_t mCount; // above 0: number of children; 0 or below: a leaf of -count items
    float mHalfSize[3];
    int16_t mIndices[kMaxIndices]; // child node indices, or the leaf's item indices

    // Strictly inside on every axis: points on a face are outside.
    bool Contains(float x, float y, float z) const;
    bool IsLeaf() const { return mCount <= 0; }
    // Items of a leaf, limited to the ten index slots a node has.
    int GetNumItems() const;
};
static_assert(sizeof(vAABB) == 48 && offsetof(vAABB, mCount) == 14 && offsetof(vAABB, mHalfSize) == 16 &&
              offsetof(vAABB, mIndices) == 28);

// The tree header, 12 bytes.
struct vAABBTree {
    // Deeper trees are refused by the query (a corrupt child link could loop).
    static constexpr int kMaxDepth = 32;

    Ptr32<vAABB> mNodes; // node 0 is the root; set by the owner after loading
    uint16_t mUnused4;
    uint16_t mUnused6;
    int16_t mNumNodes;
    uint16_t mUnused10;

    // The leaf containing the point, or null. Child links outside the node
    // array and child counts above ten are skipped.
    vAABB* QueryLeaf(float x, float y, float z);
    // `visits` counts down the nodes a query may still enter (null: as many as the tree has).
    vAABB* QueryLeafHelper(vAABB* node, float x, float y, float z, int depth = 1, int* visits = nullptr);
    // Byte-order reversal of loaded little-endian data into platform order: on
    // this platform both are the same, so there is nothing to reverse.
    void SwapEndian();
};
static_assert(sizeof(vAABBTree) == 12 && offsetof(vAABBTree, mNumNodes) == 8);
