// Oriented boxes and spheres: the face-axis fast test, the contact data of the
// box, sphere-box and sphere tests, and the documented boundary cases.
#include "foundation/math/obb.h"
#include "foundation/math/vector_expect_test_support.h"

#include <gtest/gtest.h>

namespace {

using UMath::Matrix4;
using UMath::Vector3;

OBB Box(Vector3 p, Vector3 h, const Matrix4& m = Matrix4::kIdentity) {
    OBB b;
    b.mCollisionPoint = Vector3{0, 0, 0};
    b.mCollisionNormal = Vector3{0, 0, 0};
    b.Reset(m, p, h);
    return b;
}

OBB Sphere(Vector3 p, float r) {
    OBB s;
    s.ResetSphere(p, r);
    return s;
}

using MathTest::ExpectVec;

TEST(OBB, ResetCopiesAndScalesTheAxes) {
    Matrix4 m = Matrix4::kIdentity;
    m.v0 = UMath::Vector4{0, 2, 0, 9}; // not normalised; w is not copied
    OBB b = Box(Vector3{1, 2, 3}, Vector3{4, 5, 6}, m);
    ExpectVec(b.mAxes[0], 0, 2, 0);
    ExpectVec(b.mScaledAxes[0], 0, 8, 0);
    ExpectVec(b.mScaledAxes[2], 0, 0, 6);
    EXPECT_EQ(b.mSeparation, OBB::kNoSeparation);
    EXPECT_EQ(b.mShape, OBB::kBox);
}

TEST(OBB, FaceAxisFastTest) {
    struct Case {
        float dx;
        bool overlap;
    } cases[] = {{1.0f, true}, {2.0f, true} /* touching face to face */, {2.001f, false}, {-1.99f, true}};
    for (const Case& c : cases) {
        OBB a = Box(Vector3{0, 0, 0}, Vector3{1, 1, 1});
        OBB b = Box(Vector3{c.dx, 0, 0}, Vector3{1, 1, 1});
        b.mCollisionPoint = Vector3{7, 7, 7};
        a.mCollisionPoint = Vector3{7, 7, 7};
        EXPECT_EQ(a.CheckOBBOverlap(&b), c.overlap) << c.dx;
        ExpectVec(a.mCollisionPoint, 7, 7, 7); // two boxes: nothing written
        EXPECT_EQ(a.mSeparation, OBB::kNoSeparation);
    }
}

// Two boxes apart only along an edge-edge direction still count as overlapping.
TEST(OBB, EdgeEdgeSeparationIsNotTried) {
    Matrix4 turned;
    BuildRotate(turned, 45.0f, 0, 1, 0);
    Matrix4 tilted;
    BuildRotate(tilted, 45.0f, 1, 0, 0);
    // Both reach sqrt(2) along z, so 3.75 apart they are separated along z, the
    // cross product of a's y edge and b's x edge; every face axis still overlaps
    // (the closest by 0.055, along a's axis 2).
    OBB a = Box(Vector3{0, 0, 0}, Vector3{1, 1, 1}, turned);
    OBB b = Box(Vector3{0, 0, 3.75f}, Vector3{1, 1, 1}, tilted);
    EXPECT_TRUE(a.CheckOBBOverlap(&b));
    EXPECT_TRUE(OBB::BoxVsBox(&a, &b, &a));
    OBB c = Box(Vector3{0, 0, 3.9f}, Vector3{1, 1, 1}, tilted);
    EXPECT_FALSE(a.CheckOBBOverlap(&c)); // a face axis separates a little further out
}

TEST(OBB, BoxVsBoxContact) {
    OBB a = Box(Vector3{0, 0, 0}, Vector3{1, 1, 1});
    OBB b = Box(Vector3{1.5f, 0.2f, 0}, Vector3{1, 1, 1});
    ASSERT_TRUE(a.CheckOBBOverlapAndFindIntersection(&b));
    EXPECT_FLOAT_EQ(a.mSeparation, -0.5f); // the axis of least penetration: x
    ExpectVec(a.mCollisionNormal, 1, 0, 0); // from a towards b
    // b's support point towards a: moved along b's x only, as its other axes are
    // square to the normal (t = 0 leaves the point where it is).
    ExpectVec(a.mCollisionPoint, 0.5f, 0.2f, 0);
    // The same pair with b receiving the result: the normal points from b to a.
    b.mSeparation = OBB::kNoSeparation;
    ASSERT_TRUE(OBB::BoxVsBox(&a, &b, &b));
    ExpectVec(b.mCollisionNormal, -1, 0, 0);
}

TEST(OBB, BoxVsBoxEarlierAxesStayWrittenOnFailure) {
    OBB a = Box(Vector3{0, 0, 0}, Vector3{1, 1, 1});
    OBB b = Box(Vector3{0.5f, 3.0f, 0}, Vector3{1, 1, 1}); // apart on y, which is tried third
    EXPECT_FALSE(a.CheckOBBOverlapAndFindIntersection(&b));
    EXPECT_FLOAT_EQ(a.mSeparation, -1.5f); // from axis 0 (x)
}

TEST(OBB, CoincidentCentresNegateTheAxis) {
    OBB a = Box(Vector3{0, 0, 0}, Vector3{1, 2, 3});
    OBB b = Box(Vector3{0, 0, 0}, Vector3{1, 2, 3});
    ASSERT_TRUE(a.CheckOBBOverlapAndFindIntersection(&b));
    ExpectVec(a.mCollisionNormal, -1, 0, 0); // p = 0: -axis for the receiving A
    EXPECT_FLOAT_EQ(a.mSeparation, -2.0f);
}

TEST(OBB, SphereVsSphere) {
    OBB a = Sphere(Vector3{0, 0, 0}, 1);
    OBB b = Sphere(Vector3{2, 0, 0}, 1);
    EXPECT_FALSE(a.CheckOBBOverlap(&b)); // exactly ra + rb apart

    OBB c = Sphere(Vector3{1.5f, 0, 0}, 1);
    ASSERT_TRUE(a.CheckOBBOverlap(&c));
    EXPECT_FLOAT_EQ(a.mSeparation, -0.5f);
    ExpectVec(a.mCollisionNormal, 1, 0, 0); // towards the other
    ExpectVec(a.mCollisionPoint, 1.0f, 0, 0); // a's surface point nearest c's centre

    OBB d = Sphere(Vector3{0, 0, 0}, 0.5f);
    ASSERT_TRUE(a.CheckOBBOverlap(&d));
    ExpectVec(a.mCollisionNormal, 0, 1, 0);
    ExpectVec(a.mCollisionPoint, 0, 1, 0);
    EXPECT_EQ(a.mSeparation, -1.0f);
}

TEST(OBB, SphereVsBox) {
    OBB box = Box(Vector3{0, 0, 0}, Vector3{1, 1, 1});
    // Outside near a face.
    OBB s = Sphere(Vector3{1.5f, 0.2f, 0}, 1);
    ASSERT_TRUE(s.CheckOBBOverlap(&box));
    EXPECT_FLOAT_EQ(s.mSeparation, -0.5f);
    ExpectVec(s.mCollisionNormal, -1, 0, 0); // from the sphere towards the box
    ExpectVec(s.mCollisionPoint, 1, 0.2f, 0);
    // The box receiving: the normal is negated.
    ASSERT_TRUE(box.CheckOBBOverlapAndFindIntersection(&s));
    ExpectVec(box.mCollisionNormal, 1, 0, 0);

    // Corner region.
    OBB corner = Sphere(Vector3{1.3f, 1.4f, 0}, 1);
    ASSERT_TRUE(corner.CheckOBBOverlap(&box));
    EXPECT_NEAR(corner.mSeparation, 0.5f - 1, 1e-6f);
    ExpectVec(corner.mCollisionPoint, 1, 1, 0, 1e-6f);

    OBB far = Sphere(Vector3{3, 0, 0}, 1);
    EXPECT_FALSE(far.CheckOBBOverlap(&box));
}

TEST(OBB, SphereOnTheSurfaceDoesNotOverlap) {
    OBB box = Box(Vector3{0, 0, 0}, Vector3{1, 1, 1});
    for (float x : {1.0f, 1.0f + 5e-6f}) {
        OBB s = Sphere(Vector3{x, 0.3f, 0}, 0.5f);
        EXPECT_FALSE(s.CheckOBBOverlap(&box)) << x;
    }
}

TEST(OBB, SphereAtTheBoxCentreTakesTheThinnestAxis) {
    OBB box = Box(Vector3{0, 0, 0}, Vector3{3, 1, 1});
    OBB s = Sphere(Vector3{0, 0, 0}, 0.5f);
    ASSERT_TRUE(OBB::SphereVsBox(&s, &box, &s));
    ExpectVec(s.mCollisionNormal, 0, 1, 0); // axis 1, the lower index of the two thinnest, sigma +1
    ExpectVec(s.mCollisionPoint, 0, -1, 0); // on that axis's negative face
    EXPECT_FLOAT_EQ(s.mSeparation, -1.5f);
}

TEST(OBB, UnknownShapesNeverOverlap) {
    OBB a = Box(Vector3{0, 0, 0}, Vector3{1, 1, 1});
    OBB b = Box(Vector3{0, 0, 0}, Vector3{1, 1, 1});
    b.mShape = 3;
    EXPECT_FALSE(a.CheckOBBOverlap(&b));
    EXPECT_FALSE(b.CheckOBBOverlap(&a));
    OBB* heap = new OBB(a);
    EXPECT_TRUE(heap->CheckOBBOverlap(&a));
    delete heap;
}

} // namespace
