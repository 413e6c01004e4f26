// A bounds collection handing its nodes to a body: children before the node
// itself, the given surface for nodes naming none, probe meshes from point
// clouds, and indices outside the collection skipped.
#include "physics/collision_bounds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using CollisionGeometry::Bounds;
using CollisionGeometry::Collection;
using CollisionGeometry::PCloud;

class Recorder : public UCOM::Object, public CollisionGeometry::IBoundable {
public:
    struct Added {
        UCrc32 mName;
        UCrc32 mSurface;
        bool mMesh;
        UMath::Vector3 mHalf, mOffset;
        unsigned mCount;
    };
    Recorder() : UCOM::Object(1), IBoundable(this) {}
    const Bounds* GetGeometryNode() const override { return nullptr; }
    bool AddCollisionPrimitive(UCrc32 name, const UMath::Vector3& half, float, const UMath::Vector3& offset,
                               UCrc32 surface, const UMath::Vector4&, u16 flags) override {
        if (flags & CollisionGeometry::kBoundDisabled) return false; // stands in for a refusal
        mAdded.push_back({name, surface, false, half, offset, 0});
        return true;
    }
    bool AddCollisionMesh(UCrc32 name, const UMath::Vector4*, unsigned count, UCrc32 surface, u16,
                          bool shared) override {
        EXPECT_TRUE(shared); // the pack's vertices outlive the body
        mAdded.push_back({name, surface, true, {}, {}, count});
        return true;
    }
    std::vector<Added> mAdded;
};

Bounds Node(const char* name, s16 firstChild, u8 children, u16 flags = CollisionGeometry::kBoundBox, s8 cloud = -1,
            UCrc32 surface = UCrc32::kNull) {
    Bounds b{};
    b.mOrientation = {0, 0, 0, 32767};
    b.mPosition = {100, -250, 1500}; // millimetres
    b.mHalfDimensions = {500, 250, 2000};
    b.mFlags = flags;
    b.mNumChildren = children;
    b.mChildIndex = firstChild;
    b.mPCloudIndex = cloud;
    b.mSurface = surface;
    b.mNameHash = UCrc32(name);
    return b;
}

TEST(CollisionBounds, AddToPrefersChildrenThenTheNode) {
    const UMath::Vector4 vertices[3] = {};
    const PCloud clouds[1] = {{vertices, 3}};
    const UCrc32 given("asphalt"), own("metal");
    const Bounds nodes[] = {
        Node("root", 1, 2),
        Node("left", -1, 0, CollisionGeometry::kBoundBox, 0, own), // names its own surface and a cloud
        Node("right", -1, 0),
        Node("lone", -1, 0, CollisionGeometry::kBoundBox, 5), // cloud index past the clouds
        Node("refusing", 5, 1),                                // its only child is the node refusing
        Node("refused", -1, 0, CollisionGeometry::kBoundDisabled),
        Node("overrun", 5, 3), // children 5..7: 5 refuses, 6 is itself, 7 lies past the end
    };
    const Collection collection(nodes, 7, clouds, 1);
    struct Case {
        unsigned node;
        bool recurse;
        std::vector<const char*> names; // in order; a mesh is marked by a leading '#'
    };
    const Case cases[] = {
        {0, true, {"left", "#left", "right"}},
        {0, false, {"root"}},
        {3, true, {"lone"}},
        {4, true, {"refusing"}},
        {6, true, {"overrun"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Recorder body;
        EXPECT_TRUE(collection.AddTo(&body, &nodes[c.node], given, c.recurse));
        ASSERT_EQ(body.mAdded.size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            const bool mesh = c.names[i][0] == '#';
            EXPECT_EQ(body.mAdded[i].mName, UCrc32(c.names[i] + (mesh ? 1 : 0)));
            EXPECT_EQ(body.mAdded[i].mMesh, mesh);
        }
    }
    // Millimetres become metres; a node naming no surface takes the given one.
    Recorder body;
    ASSERT_TRUE(collection.AddTo(&body, &nodes[0], given, true));
    EXPECT_EQ(body.mAdded[0].mSurface, own);
    EXPECT_EQ(body.mAdded[1].mSurface, own);
    EXPECT_EQ(body.mAdded[1].mCount, 3u);
    EXPECT_EQ(body.mAdded[2].mSurface, given);
    EXPECT_FLOAT_EQ(body.mAdded[2].mHalf.z, 2.0f);
    EXPECT_FLOAT_EQ(body.mAdded[2].mOffset.y, -0.25f);

    // Nothing to add to, or nothing added.
    EXPECT_FALSE(collection.AddTo(nullptr, &nodes[0], given, true));
    EXPECT_FALSE(collection.AddTo(&body, nullptr, given, true));
    EXPECT_FALSE(collection.AddTo(&body, &nodes[5], given, true));
}

} // namespace
