// A bounds collection handing its nodes to a body: children before the node
// itself, children flagged to be skipped left out, a node added itself as the
// body's own frame, the primitive flags, surfaces that exist or fall back,
// probe meshes from point clouds of any size; and the hitch of two bodies
// from their joint nodes.
#include "physics/collision_bounds.h"

#include "foundation/memory/heap.h"
#include "physics/dynamics/articulation.h"
#include "physics/rigid_body.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

namespace CollisionBoundsTests {

namespace {

using CollisionGeometry::Bounds;
using CollisionGeometry::Collection;
using CollisionGeometry::PCloud;
using UMath::Vector3;
using UMath::Vector4;

constexpr u16 kSolid = CollisionGeometry::kBoundBox | CollisionGeometry::kBoundWorld;

class Recorder : public UCOM::Object, public CollisionGeometry::IBoundable {
public:
    struct Added {
        UCrc32 mName;
        UCrc32 mSurface;
        bool mMesh;
        Vector3 mHalf, mOffset;
        Vector4 mOrientation;
        float mRadius;
        std::vector<Vector4> mPoints;
        bool mShared;
    };
    Recorder() : UCOM::Object(1), IBoundable(this) {}
    const Bounds* GetGeometryNode() const override { return nullptr; }
    bool AddCollisionPrimitive(UCrc32 name, const Vector3& half, float radius, const Vector3& offset, UCrc32 surface,
                               const Vector4& orientation, u16) override {
        mAdded.push_back({name, surface, false, half, offset, orientation, radius, {}, false});
        return true;
    }
    bool AddCollisionMesh(UCrc32 name, const Vector4* points, unsigned count, UCrc32 surface, u16,
                          bool shared) override {
        mAdded.push_back({name, surface, true, {}, {}, {}, 0.0f, std::vector<Vector4>(points, points + count), shared});
        return true;
    }
    std::vector<Added> mAdded;
};

Bounds Node(const char* name, s16 firstChild, u8 children, u16 flags = kSolid, s8 cloud = -1,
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

class CollisionBounds : public AttribTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
    }
    void TearDown() override {
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(CollisionBounds, AddToPrefersChildrenThenTheNodeAsTheBodysOwnFrame) {
    using namespace CollisionGeometry;
    std::vector<Vector4> small = {{1.0f, 2.0f, 3.0f, 0.0f}, {4.0f, 5.0f, 6.0f, 0.0f}};
    std::vector<Vector4> large(40);
    for (unsigned i = 0; i < large.size(); ++i) large[i] = Vector4{float(i), 1.0f, -float(i), 0.0f};
    const PCloud clouds[2] = {{small.data(), unsigned(small.size())}, {large.data(), unsigned(large.size())}};
    const UCrc32 given("given"), known(kltools::kSampleSurfaceNames[0]);
    const Bounds nodes[] = {
        Node("root", 1, 3),
        Node("left", -1, 0, kSolid | kBoundPointCloud, 0, known), // a known surface and a cloud
        Node("right", -1, 0, kSolid, -1, UCrc32("nosuchsurface")),
        Node("skipped", -1, 0, kSolid | kBoundSkipAsChild),
        Node("lone", -1, 0, kSolid | kBoundPointCloud, 5), // its cloud index lies past the clouds
        Node("hidden", 6, 2),                            // every child skipped: the node itself
        Node("skip1", -1, 0, kSolid | kBoundSkipAsChild),
        Node("skip2", -1, 0, kSolid | kBoundSkipAsChild),
        Node("cloudy", -1, 0, kBoundPointCloud, 1), // a cloud of 40 points, no primitive
        Node("shapeless", -1, 0, kBoundBox),       // no primitive flag, no cloud
        Node("overrun", 8, 4), // children 8..11: the cloud, the shapeless node, itself, one past the end
    };
    const Collection collection(nodes, 11, clouds, 2);
    struct Case {
        unsigned node;
        bool recurse;
        bool added;
        std::vector<const char*> names; // in order; a mesh is marked by a leading '#'
    };
    const Case cases[] = {
        {0, true, true, {"left", "#left", "right"}},
        {0, false, true, {"root"}},
        {4, true, true, {"lone"}},
        {5, true, true, {"hidden"}},
        {8, true, true, {"#cloudy"}},
        {9, true, false, {}},
        {10, true, true, {"#cloudy", "overrun"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Recorder body;
        EXPECT_EQ(collection.AddTo(&body, &nodes[c.node], given, c.recurse), c.added);
        ASSERT_EQ(body.mAdded.size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            const bool mesh = c.names[i][0] == '#';
            EXPECT_EQ(body.mAdded[i].mName, UCrc32(c.names[i] + (mesh ? 1 : 0)));
            EXPECT_EQ(body.mAdded[i].mMesh, mesh);
        }
    }

    // Children keep their place and their stored points; millimetres become
    // metres; the radius is the largest half dimension; a surface that exists
    // is the node's own, an unknown one the body's.
    Recorder body;
    ASSERT_TRUE(collection.AddTo(&body, &nodes[0], given, true));
    EXPECT_EQ(body.mAdded[0].mSurface, known);
    EXPECT_EQ(body.mAdded[1].mSurface, known);
    EXPECT_TRUE(body.mAdded[1].mShared);
    EXPECT_EQ(body.mAdded[1].mPoints[1].y, 5.0f);
    EXPECT_EQ(body.mAdded[2].mSurface, given);
    EXPECT_FLOAT_EQ(body.mAdded[2].mHalf.z, 2.0f);
    EXPECT_FLOAT_EQ(body.mAdded[2].mRadius, 2.0f);
    EXPECT_FLOAT_EQ(body.mAdded[2].mOffset.y, -0.25f);

    // A node added itself: its primitive at the origin, unturned; its cloud,
    // however large, copied into its own frame.
    Recorder own;
    ASSERT_TRUE(collection.AddTo(&own, &nodes[5], given, true));
    EXPECT_EQ(own.mAdded[0].mOffset.y, 0.0f);
    EXPECT_EQ(own.mAdded[0].mOrientation.w, 1.0f);
    Recorder cloud;
    ASSERT_TRUE(collection.AddTo(&cloud, &nodes[8], given, false));
    ASSERT_EQ(cloud.mAdded[0].mPoints.size(), 40u);
    EXPECT_FALSE(cloud.mAdded[0].mShared);
    const Vector4& last = cloud.mAdded[0].mPoints[39];
    EXPECT_FLOAT_EQ(last.x, 39.0f - 0.1f);
    EXPECT_FLOAT_EQ(last.y, 1.0f + 0.25f);
    EXPECT_FLOAT_EQ(last.z, -39.0f - 1.5f);

    EXPECT_FALSE(collection.AddTo(nullptr, &nodes[0], given, true));
    EXPECT_FALSE(collection.AddTo(&body, nullptr, given, true));
}

// A body with a bounds tree and a dynamics entity, at rest at the origin.
class Hitched : public UCOM::Object, public CollisionGeometry::IBoundable, public IDynamicsEntity {
public:
    explicit Hitched(const Bounds* root) : UCOM::Object(2), IBoundable(this), IDynamicsEntity(this), mRoot(root) {}
    const Bounds* GetGeometryNode() const override { return mRoot; }
    bool AddCollisionPrimitive(UCrc32, const Vector3&, float, const Vector3&, UCrc32, const Vector4&, u16) override {
        return false;
    }
    bool AddCollisionMesh(UCrc32, const Vector4*, unsigned, UCrc32, u16, bool) override { return false; }
    const Vector3& GetPosition() const override { return mZero; }
    void SetPosition(const Vector3&) override {}
    const Vector3& GetAngularVelocity() const override { return mZero; }
    void SetAngularVelocity(const Vector3&) override {}
    const Vector3& GetLinearVelocity() const override { return mZero; }
    void SetLinearVelocity(const Vector3&) override {}
    const UMath::Matrix4& GetRotation() const override { return UMath::Matrix4::kIdentity; }
    void SetRotation(const UMath::Matrix4&) override {}
    const Vector4& GetOrientation() const override { return Vector4::kIdentity; }
    void SetOrientation(const Vector4&) override {}
    const Vector3& GetPrincipalInertia() const override { return mZero; }
    float GetMass() const override { return 1.0f; }
    const Vector3& GetCenterOfGravity() const override { return mZero; }
    bool IsImmobile() const override { return false; }

private:
    const Bounds* mRoot;
    Vector3 mZero{};
};

// A body with a bounds tree and nothing the joints could move.
class Entityless : public UCOM::Object, public CollisionGeometry::IBoundable {
public:
    explicit Entityless(const Bounds* root) : UCOM::Object(1), IBoundable(this), mRoot(root) {}
    const Bounds* GetGeometryNode() const override { return mRoot; }
    bool AddCollisionPrimitive(UCrc32, const Vector3&, float, const Vector3&, UCrc32, const Vector4&, u16) override {
        return false;
    }
    bool AddCollisionMesh(UCrc32, const Vector4*, unsigned, UCrc32, u16, bool) override { return false; }

private:
    const Bounds* mRoot;
};

// The nodes' owner slots hold 32-bit addresses: the collection lives in the low heap.
struct LowCollection {
    LowCollection(const Bounds* nodes, unsigned count)
        : mCollection(new (bMalloc(int(sizeof(Collection)), 0)) Collection(nodes, count, nullptr, 0)) {}
    ~LowCollection() { bFree(mCollection); }
    Collection* mCollection;
};

TEST_F(CollisionBounds, CreateJointGivesTheHitchsFramesAndConstraints) {
    using namespace CollisionGeometry;
    // Tractor: HITCH (a first-body joint node) with a turning child and a
    // planar one; trailer: its HITCH with the turning child's partner only.
    Bounds tractor[] = {Node("tractor", 1, 2), Node("HITCH", 3, 2, kBoundJointFirst), Node("HITCH", -1, 0, kSolid),
                        Node("swing", -1, 0, kBoundJointTurn), Node("tilt", -1, 0, kBoundJointPlanar)};
    tractor[1].mPosition = {0, 500, -2500};
    tractor[3].mHalfDimensions = {1000, 0, 500}; // 45 degrees: atan2(1.0, 2 x 0.5)
    Bounds trailer[] = {Node("trailer", 1, 2), Node("HITCH", -1, 0, kSolid), Node("HITCH", 3, 1, kBoundJointSecond),
                        Node("swing", -1, 0, kBoundJointPartner)};
    trailer[2].mPosition = {0, 600, 4000};
    trailer[3].mHalfDimensions = {0, 1500, 0}; // an axis 3 m long
    const LowCollection a(tractor, 5), b(trailer, 4);
    for (Bounds& n : tractor) n.mCollection.Set(a.mCollection);
    for (Bounds& n : trailer) n.mCollection.Set(b.mCollection);

    Hitched first(&tractor[0]), second(&trailer[0]);
    Vector3 atA, atB;
    ASSERT_TRUE(CreateJoint(&first, UCrc32("HITCH"), &second, UCrc32("HITCH"), &atA, &atB, 0));
    EXPECT_FLOAT_EQ(atA.z, -2.5f) << "the node flagged as the first body's, not its unflagged namesake";
    EXPECT_FLOAT_EQ(atB.z, 4.0f);
    IDynamicsEntity* entity = UCOM::QueryInterface<IDynamicsEntity>(static_cast<IBoundable*>(&first));
    ASSERT_TRUE(Dynamics::Articulation::IsJoined(entity));
    const Dynamics::Articulation::Joint* joint = nullptr;
    for (Dynamics::HJOINT h = 1; h < Dynamics::Articulation::Joint::mNextHandle && joint == nullptr; ++h)
        if (const auto* j = Dynamics::Articulation::Find(h); j != nullptr && j->Owns(entity)) joint = j;
    ASSERT_NE(joint, nullptr);
    ASSERT_EQ(joint->NumConstraints, 1u) << "tilt has no partner";
    const Dynamics::Articulation::Constraint& c = *joint->Constraints[0];
    EXPECT_EQ(c.Type, Dynamics::Articulation::kFollowXZ);
    EXPECT_NEAR(c.LimitA, 45.0f / 360.0f, 1e-5f);
    // The fixed basis turns the unrotated frame's third row (0, 0, 1) into (0, 1, 0).
    EXPECT_NEAR(c.ArmOffset.y, 3.0f, 1e-5f);
    EXPECT_NEAR(c.ArmOffset.z, 0.0f, 1e-5f);
    Dynamics::Articulation::Release(entity);

    // Each missing piece refuses, making nothing.
    Hitched rootless(nullptr);
    Entityless entityless(&trailer[0]);
    EXPECT_FALSE(CreateJoint(&first, UCrc32("HITCH"), &rootless, UCrc32("HITCH"), nullptr, nullptr, 0));
    EXPECT_FALSE(CreateJoint(&first, UCrc32("HITCH"), &entityless, UCrc32("HITCH"), nullptr, nullptr, 0));
    EXPECT_FALSE(CreateJoint(&first, UCrc32("TOW"), &second, UCrc32("HITCH"), nullptr, nullptr, 0));
    EXPECT_FALSE(CreateJoint(&second, UCrc32("HITCH"), &first, UCrc32("HITCH"), nullptr, nullptr, 0))
        << "the joint nodes' flags name which body is which";
    EXPECT_FALSE(Dynamics::Articulation::IsJoined(entity));
}

} // namespace

} // namespace CollisionBoundsTests
