// Bounding-box tree queries: faces are outside, the first child in index order
// that leads to a leaf wins, dead ends are skipped, and corrupt child links are
// refused instead of followed.
#include "foundation/math/aabb_tree.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

vAABB Node(float cx, float cy, float cz, float h, std::initializer_list<int> children) {
    vAABB n{};
    n.mCentre[0] = cx, n.mCentre[1] = cy, n.mCentre[2] = cz;
    n.mHalfSize[0] = n.mHalfSize[1] = n.mHalfSize[2] = h;
    n.mCount = static_cast<int16_t>(children.size());
    int i = 0;
    for (int c : children) n.mIndices[i++] = static_cast<int16_t>(c);
    return n;
}

vAABB Leaf(float cx, float cy, float cz, float h, std::initializer_list<int> items) {
    vAABB n = Node(cx, cy, cz, h, items);
    n.mCount = static_cast<int16_t>(-n.mCount);
    return n;
}

// Nodes live in static storage so that the tree's 32-bit node slot can hold their address.
vAABB sNodes[8];

vAABBTree MakeTree(int count) {
    vAABBTree tree{};
    tree.mNodes.Set(sNodes);
    tree.mNumNodes = static_cast<int16_t>(count);
    return tree;
}

TEST(vAABBTree, RootCases) {
    sNodes[0] = Leaf(0, 0, 0, 10, {7, 8});
    vAABBTree tree = MakeTree(1);
    EXPECT_EQ(tree.QueryLeaf(1, 2, 3), &sNodes[0]);
    EXPECT_EQ(tree.QueryLeaf(10, 0, 0), nullptr); // on the face: outside
    EXPECT_EQ(tree.QueryLeaf(0, -10, 0), nullptr);
    EXPECT_EQ(sNodes[0].GetNumItems(), 2);
    vAABBTree empty{};
    empty.mNodes.SetRaw(0);
    EXPECT_EQ(empty.QueryLeaf(0, 0, 0), nullptr);
}

TEST(vAABBTree, FirstChildInIndexOrderThatLeadsToALeaf) {
    sNodes[0] = Node(0, 0, 0, 100, {1, 2, 3});
    sNodes[1] = Node(0, 0, 0, 50, {4});  // contains the point, but its only leaf does not
    sNodes[2] = Leaf(0, 0, 0, 40, {1});  // the first leaf found
    sNodes[3] = Leaf(1, 1, 1, 2, {2});   // smaller, later: not chosen
    sNodes[4] = Leaf(30, 30, 30, 5, {3});
    vAABBTree tree = MakeTree(5);
    EXPECT_EQ(tree.QueryLeaf(1, 1, 1), &sNodes[2]);
    EXPECT_EQ(tree.QueryLeaf(30, 30, 30), &sNodes[4]); // through the inner child
    EXPECT_EQ(tree.QueryLeaf(90, 0, 0), nullptr);      // inside the root only
}

// Child links are loaded data: out-of-range indices, counts above the ten
// slots and cycles must neither read outside the node array nor recurse for ever.
TEST(vAABBTree, CorruptLinksAreRefused) {
    sNodes[0] = Node(0, 0, 0, 100, {5, -1, 1});
    sNodes[1] = Leaf(0, 0, 0, 10, {0});
    vAABBTree tree = MakeTree(2);
    EXPECT_EQ(tree.QueryLeaf(0, 0, 0), &sNodes[1]);

    sNodes[0] = Node(0, 0, 0, 100, {1});
    sNodes[0].mCount = 300; // only the ten index slots exist
    for (int16_t& i : sNodes[0].mIndices) i = 1;
    EXPECT_EQ(tree.QueryLeaf(0, 0, 0), &sNodes[1]);

    sNodes[0] = Node(0, 0, 0, 100, {1});
    sNodes[1] = Node(0, 0, 0, 90, {0, 1}); // a cycle back to the root and to itself
    EXPECT_EQ(tree.QueryLeaf(0, 0, 0), nullptr);

    // Every node links ten times to the next, the last back to the root: the
    // depth limit alone would allow ten to the 32nd visits.
    for (int n = 0; n < 8; ++n) {
        sNodes[n] = Node(0, 0, 0, 100, {});
        sNodes[n].mCount = vAABB::kMaxIndices;
        for (int16_t& i : sNodes[n].mIndices) i = static_cast<int16_t>((n + 1) % 8);
    }
    vAABBTree fan = MakeTree(8);
    EXPECT_EQ(fan.QueryLeaf(0, 0, 0), nullptr);

    sNodes[1] = Leaf(0, 0, 0, 10, {});
    sNodes[1].mCount = -20;
    EXPECT_EQ(sNodes[1].GetNumItems(), vAABB::kMaxIndices);
}

} // namespace
