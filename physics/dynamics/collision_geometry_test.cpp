#include "physics/dynamics/collision_geometry.h"

#include <gtest/gtest.h>

namespace CollisionGeometryTests {

namespace {

using Dynamics::Collision::Geometry;
using UMath::Vector3;

Geometry Box(Vector3 centre, Vector3 half, Vector3 motion = {0, 0, 0}) {
    return Geometry(UMath::Matrix4::kIdentity, centre, half, Sim::Collision::kBox, motion);
}
// A box turned an eighth of a turn about x: one edge along x points down.
Geometry EdgeDown(Vector3 centre, Vector3 half) {
    const float c = 0.70710678f;
    UMath::Matrix4 turned = UMath::Matrix4::kIdentity;
    turned.v1 = UMath::Vector4{0, c, c, 0};
    turned.v2 = UMath::Vector4{0, -c, c, 0};
    return Geometry(turned, centre, half, Sim::Collision::kBox, Vector3{0, 0, 0});
}
Geometry Sphere(Vector3 centre, float radius, Vector3 motion = {0, 0, 0}) {
    return Geometry(UMath::Matrix4::kIdentity, centre, Vector3{radius, radius, radius}, Sim::Collision::kSphere,
                    motion);
}
Geometry NoShape() {
    return Geometry(UMath::Matrix4::kIdentity, Vector3{0, 0, 0}, Vector3{1, 1, 1}, Sim::Collision::kNone,
                    Vector3{0, 0, 0});
}

struct Case {
    const char* name;
    Geometry a, b;
    bool resultIsA;
    bool hit;
    Vector3 normal;
    float depth;
    int pointOnSelf;
};

TEST(CollisionGeometry, Intersections) {
    const Case cases[] = {
        // A gap on one face axis separates, whatever the others overlap.
        {"gap on x", Box({2.5f, 0, 0}, {1, 1, 1}), Box({0, 0, 0}, {1, 1, 1}), true, false, {}, 0, 0},
        {"gap on y", Box({0, 2.5f, 0.5f}, {1, 1, 1}), Box({0, 0, 0}, {1, 1, 1}), true, false, {}, 0, 0},
        {"gap on z", Box({0.5f, 0, -2.5f}, {1, 1, 1}), Box({0, 0, 0}, {1, 1, 1}), true, false, {}, 0, 0},
        {"box resting on box", Box({0, 0, 0}, {1, 1, 1}), Box({0, 1.5f, 0}, {1, 1, 1}), true, true, {0, -1, 0},
         -0.5f, 0},
        {"same contact, result on the other box", Box({0, 0, 0}, {1, 1, 1}), Box({0, 1.5f, 0}, {1, 1, 1}), false,
         true, {0, 1, 0}, -0.5f, 1},
        // The moving box came from above and is now mostly below the thin
        // slab: it leaves upwards, the way it came.
        {"tunnelled box keeps its start face", Box({0, 0, 0}, {5, 0.1f, 5}),
         Box({0, -0.5f, 0}, {1, 1, 1}, {0, -3.5f, 0}), false, true, {0, 1, 0}, -1.6f, 1},
        // Its lower edge 0.5 under the top face of the cube below and lying
        // in the plane of that cube's front face, overhanging its side from
        // x = 1 to 1.25: the two overlap by about 0.1 m^3, but only the face
        // axes are tried and the deepest corner falls outside the face
        // kept, with no edge from it crossing that face: no contact.
        {"edge across an edge", EdgeDown({0.75f, 1.2f, 1.0f}, {0.5f, 0.5f, 0.5f}), Box({0, 0, 0}, {1, 1, 1}), true,
         false, {}, 0, 0},
        {"concentric spheres", Sphere({1, 2, 3}, 2), Sphere({1, 2, 3}, 1), true, true, {0, -1, 0}, -2, 1},
        {"spheres touching exactly", Sphere({0, 0, 0}, 1), Sphere({3, 0, 0}, 2), true, false, {}, 0, 0},
        {"overlapping spheres, result on the second", Sphere({0, 0, 0}, 1), Sphere({2.5f, 0, 0}, 2), false, true,
         {1, 0, 0}, -0.5f, 0},
        {"sphere on a box face", Sphere({0, 2.5f, 0}, 1), Box({0, 0, 0}, {2, 2, 2}), true, true, {0, 1, 0}, -0.5f,
         0},
        {"box under a sphere", Box({0, 0, 0}, {2, 2, 2}), Sphere({0, 2.5f, 0}, 1), true, true, {0, -1, 0}, -0.5f,
         1},
        {"sphere apart from a box", Sphere({0, 3.5f, 0}, 1), Box({0, 0, 0}, {2, 2, 2}), true, false, {}, 0, 0},
        // Started 1.0 deep in y and 1.3 in x, now deeper in y: y still wins.
        {"sphere inside a box leaves along the smallest start penetration", Sphere({1.2f, 0.5f, 0}, 0.5f, {0, -2, 0}),
         Box({0, 0, 0}, {2, 3, 4}), true, true, {0, 1, 0}, -3.0f, 0},
        {"no shape against a box", NoShape(), Box({0, 0, 0}, {1, 1, 1}), true, false, {}, 0, 0},
        {"sphere against no shape", Sphere({0, 0, 0}, 1), NoShape(), true, false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Geometry a = c.a, b = c.b;
        Geometry* result = c.resultIsA ? &a : &b;
        ASSERT_EQ(Geometry::FindIntersection(&a, &b, result), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(result->ContactNormal.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(result->ContactNormal.y, c.normal.y, 1e-5f);
        EXPECT_NEAR(result->ContactNormal.z, c.normal.z, 1e-5f);
        EXPECT_EQ(result->ContactNormal.w, 0.0f);
        EXPECT_NEAR(result->Depth, c.depth, 1e-5f);
        EXPECT_EQ(result->PointOnSelf, c.pointOnSelf);
    }
}

TEST(CollisionGeometry, ContactPointsAndUntouchedResults) {
    Geometry a = Sphere({1, 2, 3}, 2), b = Sphere({1, 2, 3}, 1);
    ASSERT_TRUE(Geometry::FindIntersection(&a, &b, &a));
    EXPECT_EQ(a.ContactPoint.x, 1.0f);
    EXPECT_EQ(a.ContactPoint.y, 4.0f); // on top of the first sphere
    EXPECT_EQ(a.ContactPoint.z, 3.0f);

    Geometry none = NoShape(), box = Box({0, 0, 0}, {1, 1, 1});
    none.Depth = 5.0f;
    EXPECT_FALSE(Geometry::FindIntersection(&none, &box, &none));
    EXPECT_EQ(none.Depth, Geometry::kNoDepth);

    Geometry top = Box({0, 1.5f, 0}, {1, 1, 1});
    Geometry bottom = Box({0, 0, 0}, {1, 1, 1});
    ASSERT_TRUE(Geometry::FindIntersection(&bottom, &top, &bottom));
    EXPECT_EQ(bottom.ContactPoint.y, 0.5f); // the upper box's lowest face

    // Set keeps the largest dimension as a sphere's radius; Move carries the
    // motion along with the centre.
    Geometry s(UMath::Matrix4::kIdentity, Vector3{0, 0, 0}, Vector3{1, 2, 0.5f}, Sim::Collision::kSphere,
               Vector3{0, 0, 0});
    EXPECT_EQ(s.HalfExtents.x, 2.0f);
    EXPECT_EQ(s.Centre.w, 1.0f);
    s.Move(Vector3{0, 1, 0});
    EXPECT_EQ(s.Centre.y, 1.0f);
    EXPECT_EQ(s.Motion.y, 1.0f);
}

} // namespace

} // namespace CollisionGeometryTests
