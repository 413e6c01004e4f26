// Base vectors, matrices, quaternions, boxes and plane geometry: the product
// order of bMulMatrix, the normalise fallbacks, box boundaries and the
// half-open vertex rule of the polygon test.
#include "foundation/math/bvector.h"

#include <gtest/gtest.h>

namespace {

bMatrix4 Translation(float x, float y, float z) {
    bMatrix4 m;
    bIdentity(&m);
    m.v3 = bVector4(x, y, z, 1);
    return m;
}

bMatrix4 RotZ90() { // x axis -> y axis
    bMatrix4 m;
    bIdentity(&m);
    m.v0 = bVector4(0, 1, 0, 0);
    m.v1 = bVector4(-1, 0, 0, 0);
    return m;
}

void ExpectBVec(const bVector3& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(bMulMatrix, ChildFirstThenParent) {
    const bMatrix4 parentToWorld = Translation(10, 0, 0);
    const bMatrix4 childToParent = RotZ90();
    bMatrix4 childToWorld;
    bMulMatrix(&childToWorld, &parentToWorld, &childToParent);
    const bVector3 p(1, 0, 0);
    bVector3 viaProduct, step, viaSteps;
    bMulMatrix(&viaProduct, &childToWorld, &p);
    bMulMatrix(&step, &childToParent, &p);
    bMulMatrix(&viaSteps, &parentToWorld, &step);
    ExpectBVec(viaProduct, 10, 1, 0);
    ExpectBVec(viaSteps, 10, 1, 0);
    // The output may be an input.
    bMatrix4 m = parentToWorld;
    bMulMatrix(&m, &m, &childToParent);
    bMulMatrix(&viaProduct, &m, &p);
    ExpectBVec(viaProduct, 10, 1, 0);
}

TEST(bMatrix, RotateTransposeInvert) {
    const bMatrix4 r = RotZ90();
    bMatrix4 m;
    const bVector3 pos(5, 6, 7);
    bCopy(&m, &r, &pos);
    bVector3 v(1, 0, 0), out;
    bRotateVector(&out, &m, &v);
    ExpectBVec(out, 0, 1, 0);
    bMatrix4 inv;
    bInvertMatrix(&inv, &m);
    bMulMatrix(&out, &m, &v);
    bMulMatrix(&out, &inv, &out);
    ExpectBVec(out, 1, 0, 0);
    bMatrix4 t;
    bTransposeMatrix(&t, &r);
    EXPECT_EQ(t.v0.y, -1.0f);
    EXPECT_EQ(t.v1.x, 1.0f);
    const bVector4 v4(1, 2, 3, 1);
    bVector4 o4;
    bMulMatrix(&o4, &m, &v4);
    EXPECT_FLOAT_EQ(o4.x, 5 - 2);
    EXPECT_FLOAT_EQ(o4.y, 6 + 1);
    EXPECT_FLOAT_EQ(o4.z, 7 + 3);
    EXPECT_FLOAT_EQ(o4.w, 1);
}

TEST(bezier_basis, RowsAreThePolynomialCoefficients) {
    bMatrix4 points;
    points.v0 = bVector4(0, 0, 0, 0);
    points.v1 = bVector4(1, 2, 0, 0);
    points.v2 = bVector4(2, 2, 0, 0);
    points.v3 = bVector4(3, 0, 0, 0);
    bMatrix4 c;
    bezier_basis(&c, &points);
    // p(t) = c0 t^3 + c1 t^2 + c2 t + c3; at t = 0.5 the Bernstein weights are 1/8, 3/8, 3/8, 1/8.
    const float t = 0.5f;
    const float x = ((c.v0.x * t + c.v1.x) * t + c.v2.x) * t + c.v3.x;
    const float y = ((c.v0.y * t + c.v1.y) * t + c.v2.y) * t + c.v3.y;
    EXPECT_FLOAT_EQ(x, (0 + 3 * 1 + 3 * 2 + 3) / 8.0f);
    EXPECT_FLOAT_EQ(y, (3 * 2 + 3 * 2) / 8.0f);
    EXPECT_FLOAT_EQ(c.v3.x, 0); // p(0) is the first point
}

TEST(bNormalize, ZeroVectorsAndLengths) {
    bVector3 v3;
    const bVector3 zero3(0, 0, 0);
    bNormalize(&v3, &zero3);
    ExpectBVec(v3, 1, 0, 0);
    bNormalize(&v3, &zero3, 5.0f);
    ExpectBVec(v3, 5, 0, 0);
    const bVector3 tiny(1e-6f, 0, 0); // squared length below the square root's cut-off
    bNormalize(&v3, &tiny);
    ExpectBVec(v3, 1, 0, 0);
    const bVector3 a(0, 3, 4);
    bNormalize(&v3, &a, 10.0f);
    ExpectBVec(v3, 0, 6, 8, 1e-5f);

    bVector2 v2;
    const bVector2 zero2(0, 0);
    bNormalize(&v2, &zero2);
    EXPECT_EQ(v2.x, 1.0f);
    EXPECT_EQ(v2.y, 0.0f);

    bVector4 v4(9, 9, 9, 9);
    const bVector4 in(3, 0, 0, 4); // length 5 counts w, but w is not written
    bNormalize(&v4, &in);
    EXPECT_FLOAT_EQ(v4.x, 0.6f);
    EXPECT_EQ(v4.y, 0.0f);
    EXPECT_EQ(v4.z, 0.0f);
    EXPECT_EQ(v4.w, 9.0f);
}

TEST(bVectorMisc, DistancesAndEquality) {
    const bVector2 a(0, 0), b(3, -4);
    EXPECT_FLOAT_EQ(bDistBetween(&a, &b), 5.0f);
    EXPECT_FLOAT_EQ(bFastDistBetween(&a, &b), 7.0f);
    EXPECT_FLOAT_EQ(bCross(&a, &b), 0.0f);
    const bVector3 p(1, 2, 3), q(1.05f, 2, 3);
    EXPECT_TRUE(bEqual(&p, &q, 0.06f));
    EXPECT_FALSE(bEqual(&p, &q, 0.04f));
    bVector3 c;
    const bVector3 x(1, 0, 0), y(0, 1, 0);
    bCross(&c, &x, &y);
    ExpectBVec(c, 0, 0, 1);
    bScaleAdd(&c, &p, &x, 2.0f);
    ExpectBVec(c, 3, 2, 3);
}

TEST(bBoundingBox, EmptyExpandInsideOverlap) {
    bVector3 min, max;
    bInitializeBoundingBox(&min, &max);
    const bVector3 p(1, -2, 3);
    bExpandBoundingBox(&min, &max, &p);
    ExpectBVec(min, 1, -2, 3);
    ExpectBVec(max, 1, -2, 3);
    bExpandBoundingBox(&min, &max, &p, 1.0f);
    ExpectBVec(min, 0, -3, 2);
    ExpectBVec(max, 2, -1, 4);
    const bBoundBox3D empty;
    EXPECT_GT(empty.mMin.x, empty.mMax.x);

    const bVector3 corner(2, -1, 4);
    EXPECT_TRUE(bBoundingBoxIsInside(&min, &max, &corner, 0.0f)); // the boundary is inside
    const bVector3 outside(2.01f, -1, 4);
    EXPECT_FALSE(bBoundingBoxIsInside(&min, &max, &outside, 0.0f));
    EXPECT_TRUE(bBoundingBoxIsInside(&min, &max, &outside, 0.02f));

    struct Case {
        float minB, maxB;
        bool overlap;
    } cases[] = {{1, 2, false}, {0.99f, 2, true}, {-1, 0, false}, {-1, 0.01f, true}, {0.2f, 0.8f, true}};
    const bVector2 minA(0, 0), maxA(1, 1);
    for (const Case& c : cases) {
        const bVector2 lo(c.minB, 0.5f), hi(c.maxB, 0.6f);
        EXPECT_EQ(bBoundingBoxOverlapping(&minA, &maxA, &lo, &hi), c.overlap) << c.minB << ".." << c.maxB;
        const bVector3 lo3(c.minB, 0, 0), hi3(c.maxB, 1, 1), minA3(0, 0, 0), maxA3(1, 1, 1);
        EXPECT_EQ(bBoundingBoxOverlapping(&minA3, &maxA3, &lo3, &hi3), c.overlap) << c.minB << ".." << c.maxB;
    }
}

TEST(bDistToLine, SegmentInTwoDimensionsLineInThree) {
    const bVector2 a(0, 0), b(4, 0);
    struct Case {
        float px, py, expect;
    } cases[] = {{2, 3, 3}, {-3, 4, 5}, {7, 4, 5}, {4, -1, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        const bVector2 p(c.px, c.py);
        EXPECT_NEAR(bDistToLine(&p, &a, &b), c.expect, 1e-5f) << c.px << "," << c.py;
    }
    // Beyond b: the segment measures to b, the infinite line only to the line.
    const bVector3 a3(0, 0, 0), b3(4, 0, 0), p3(7, 4, 0);
    EXPECT_NEAR(bDistToLine(&p3, &a3, &b3), 4.0f, 1e-5f);
    const bVector2 zeroA(1, 1), zeroB(1, 1), p(4, 5); // a zero segment measures to its point
    EXPECT_NEAR(bDistToLine(&p, &zeroA, &zeroB), 5.0f, 1e-5f);
}

TEST(bIsPointInPoly, EvenOddWithHalfOpenVertices) {
    const bVector2 square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {2, 2, true}, {5, 2, false}, {-1, 2, false},
        {2, 0, true},  // on the bottom edge: the vertices at y = 0 are the lower ends of the sides
        {2, 4, false}, // on the top edge: the vertices at y = 4 are upper ends only
    };
    for (const Case& c : cases) {
        const bVector2 p(c.x, c.y);
        EXPECT_EQ(bIsPointInPoly(&p, square, 4), c.inside) << c.x << "," << c.y;
    }
    // A vertex exactly at p.y on the left: counted once, for the edge it is the lower end of.
    const bVector2 diamond[] = {{0, 2}, {2, 0}, {4, 2}, {2, 4}};
    const bVector2 level(1, 2);
    EXPECT_TRUE(bIsPointInPoly(&level, diamond, 4));
    const bVector3 square3[] = {{0, 0, 9}, {4, 0, 9}, {4, 4, 9}, {0, 4, 9}};
    const bVector2 in(1, 1);
    EXPECT_TRUE(bIsPointInPoly(&in, square3, 4));
    EXPECT_FALSE(bIsPointInPoly(&in, square, 0));
}

TEST(bQuaternion, MatrixRoundTrips) {
    bMatrix4 m;
    bQuaternion(0, 0, 0, 1).GetMatrix(m);
    bMatrix4 identity;
    bIdentity(&identity);
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(bEqual(&m[r], &identity[r], 0.0f)) << r;
    bQuaternion q(9, 9, 9, 9);
    bMatrixToQuaternion(q, identity);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_FLOAT_EQ(q.w, 1.0f);
    // Both branches: a small rotation (positive trace) and half turns (trace -1) about each axis.
    const float h = 0.70710678f;
    const bQuaternion cases[] = {{0, 0, h, h}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 0.5f}};
    for (const bQuaternion& c : cases) {
        c.GetMatrix(m);
        bMatrixToQuaternion(q, m);
        EXPECT_NEAR(q.x, c.x, 1e-5f);
        EXPECT_NEAR(q.y, c.y, 1e-5f);
        EXPECT_NEAR(q.z, c.z, 1e-5f);
        EXPECT_NEAR(q.w, c.w, 1e-5f);
    }
}

} // namespace
