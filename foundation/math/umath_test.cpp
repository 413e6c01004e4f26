// Simulation maths and the axis conversion: rotation builders in turns and
// degrees, the zero-vector rules, quaternions, Euler angles and CoordSys.
#include "foundation/math/coord_sys.h"
#include "foundation/math/umath.h"
#include "foundation/math/vector_expect_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using UMath::Matrix4;
using UMath::Vector2;
using UMath::Vector3;
using UMath::Vector4;

using MathTest::ExpectVec;

// Compares all sixteen elements and reports each mismatch with its row and column. A tolerance of
// 0 still passes when the values are equal, so callers use it to demand the same floats, not
// merely close ones.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float tol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.Rows()[r][c], b.Rows()[r][c], tol) << r << "," << c;
}

TEST(UMathRotation, SetYRotQuarterTurn) {
    // Since points are row vectors, row i of a rotation is the image of axis i. A positive quarter
    // turn about y therefore sends x to -z and z to x, which fixes the sign convention the later
    // tests build on.
    Matrix4 m;
    UMath::fpu::SetYRot(m, 0.25f);
    Vector3 out;
    UMath::fpu::Rotate(Vector3{1, 0, 0}, m, out);
    ExpectVec(out, 0, 0, -1);
    UMath::fpu::Rotate(Vector3{0, 0, 1}, m, out);
    ExpectVec(out, 1, 0, 0);
}

TEST(UMathRotation, MultRotEqualsSetRotOnIdentity) {
    for (float t : {0.0f, 0.1f, 0.25f, -0.4f}) {
        Matrix4 a, b;
        UMath::fpu::MultYRot(Matrix4::kIdentity, t, a);
        UMath::fpu::SetYRot(b, t);
        // Zero tolerance: multiplying the identity by the rotation must give exactly what the
        // direct builder writes, for negative turns too.
        ExpectMatrixNear(a, b, 0.0f);
    }
    Matrix4 m;
    Vector3 out;
    // Together with the y case above, these two fix the direction of a positive turn: about x it
    // takes y to z, about z it takes x to y.
    UMath::fpu::MultXRot(Matrix4::kIdentity, 0.25f, m);
    UMath::fpu::Rotate(Vector3{0, 1, 0}, m, out);
    ExpectVec(out, 0, 0, 1);
    UMath::fpu::MultZRot(Matrix4::kIdentity, 0.25f, m);
    UMath::fpu::Rotate(Vector3{1, 0, 0}, m, out);
    ExpectVec(out, 0, 1, 0);
    // The fourth row and column of M pass through.
    Matrix4 t = Matrix4::kIdentity;
    t.v3 = Vector4{1, 2, 3, 1};
    // The product m x R turns the translation row as well: a half turn about z takes (1, 2) to
    // (-1, -2). Its z and w lie outside the plane of rotation, so they are compared exactly, while
    // x and y get a small tolerance for rounding in the sine and cosine.
    UMath::fpu::MultZRot(t, 0.5f, m);
    EXPECT_NEAR(m.v3.x, -1.0f, 1e-6f);
    EXPECT_NEAR(m.v3.y, -2.0f, 1e-6f);
    EXPECT_EQ(m.v3.z, 3.0f);
    EXPECT_EQ(m.v3.w, 1.0f);
}

TEST(UMathRotation, BuildRotateByDegrees) {
    Matrix4 m;
    BuildRotate(m, 90.0f, 0, 0, 1);
    Vector3 out;
    UMath::fpu::Rotate(Vector3{1, 0, 0}, m, out);
    ExpectVec(out, 0, 1, 0);
    BuildRotate(m, 90.0f, 0, 0, 7); // the axis is normalised first
    UMath::fpu::Rotate(Vector3{1, 0, 0}, m, out);
    ExpectVec(out, 0, 1, 0);
    // With a zero angle the axis must drop out completely, leaving the exact identity.
    BuildRotate(m, 0.0f, 1, 1, 1);
    ExpectMatrixNear(m, Matrix4::kIdentity, 0.0f);
}

TEST(UMathMatrix, MultOrderInverseTranspose) {
    Matrix4 rot, move = Matrix4::kIdentity, both;
    UMath::fpu::SetYRot(rot, 0.25f);
    move.v3 = Vector4{10, 0, 0, 1};
    // The order matters: (1, 0, 0) turns to (0, 0, -1) and then moves to (10, 0, -1). With the
    // operands swapped it would move to (11, 0, 0) first and end at (0, 0, -11).
    UMath::fpu::Mult(rot, move, both); // rotate first, then move
    Vector3 out;
    UMath::fpu::RotateTranslate(Vector3{1, 0, 0}, both, out);
    ExpectVec(out, 10, 0, -1);
    UMath::fpu::Mult(rot, move, rot); // may be in place
    ExpectMatrixNear(rot, both, 0.0f);

    // OrthoInverse works in place, so a copy is inverted and the forward transform stays available
    // for the product.
    Matrix4 inv = both;
    UMath::fpu::OrthoInverse(inv);
    Matrix4 product;
    UMath::fpu::Mult(both, inv, product);
    ExpectMatrixNear(product, Matrix4::kIdentity, 1e-6f);

    Matrix4 t;
    UMath::fpu::Transpose(both, t);
    // Input and output are the same matrix here, so an element must not be overwritten before its
    // mirror has been read. Transposing twice has to restore every value exactly.
    UMath::fpu::Transpose(t, t);
    ExpectMatrixNear(t, both, 0.0f);

    Matrix4 s;
    UMath::fpu::Init(s, 2, 3, 4);
    UMath::fpu::Rotate(Vector3{1, 1, 1}, s, out);
    ExpectVec(out, 2, 3, 4);
    // The array form uses each vector's own w. The first has w = 1: its x axis turns into -z, so
    // the resulting x is just the translation, 10.
    Vector4 v4[2] = {{1, 0, 0, 1}, {0, 0, 0, 0}}, o4[2];
    UMath::fpu::RotateTranslate(v4, both, o4, 2);
    EXPECT_NEAR(o4[0].x, 10.0f, 1e-6f);
    EXPECT_EQ(o4[1].x, 0.0f); // w = 0: no translation
    // Here w is only carried along: 7 comes out unchanged and does not scale the translation.
    UMath::fpu::Rotate(Vector4{1, 0, 0, 7}, both, o4[0]);
    EXPECT_EQ(o4[0].w, 7.0f);
}

TEST(UMathVector, ZeroLengthRules) {
    // The outputs start at 9 so that a function returning early without writing its zero result
    // would fail.
    Vector3 out{9, 9, 9};
    UMath::fpu::Unit(Vector3{0, 0, 0}, out);
    ExpectVec(out, 0, 0, 0);
    Vector4 o4{9, 9, 9, 9};
    UMath::fpu::Unitxyz(Vector4{0, 0, 0, 5}, o4);
    EXPECT_EQ(o4.x, 0.0f);
    EXPECT_EQ(o4.w, 9.0f); // xyz forms leave w unwritten
    // The length covers all four components: sqrt(9 + 16) = 5, giving 3 / 5 and 4 / 5.
    UMath::fpu::Unit(Vector4{0, 0, 3, 4}, o4);
    EXPECT_FLOAT_EQ(o4.z, 0.6f);
    EXPECT_FLOAT_EQ(o4.w, 0.8f);

    Vector2 v2{0, 0};
    // The two-component overload returns its raised length, 1.0e-6, where the three-component one
    // below returns 0. A caller testing for a zero length cannot treat them alike.
    EXPECT_FLOAT_EQ(UMath::Normalize(v2), 1.0e-6f);
    EXPECT_EQ(v2.x, 0.0f);
    EXPECT_EQ(v2.y, 0.0f);
    Vector3 v3{0, 0, 0};
    EXPECT_EQ(UMath::Normalize(v3), 0.0f);
    Vector3 v{0, 3, 4};
    EXPECT_FLOAT_EQ(UMath::Normalize(v), 5.0f);
    ExpectVec(v, 0, 0.6f, 0.8f);

    UMath::fpu::UnitCross(Vector3{1, 0, 0}, Vector3{2, 0, 0}, out);
    ExpectVec(out, 0, 0, 0);
    // The raw cross product is (0, 0, 6), so this checks both the right-handed direction and the
    // scaling to unit length.
    UMath::fpu::UnitCross(Vector3{2, 0, 0}, Vector3{0, 3, 0}, out);
    ExpectVec(out, 0, 0, 1);
    EXPECT_EQ(UMath::fpu::InvSqrt(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(UMath::fpu::InvSqrt(4.0f), 0.5f);
}

TEST(UMathVector, ArithmeticForms) {
    Vector3 out;
    // (1 + 1) x 2 = 4; scaling only the second vector would give 3.
    UMath::fpu::AddScale(Vector3{1, 1, 1}, Vector3{1, 1, 1}, 2.0f, out); // the sum is scaled
    ExpectVec(out, 4, 4, 4);
    UMath::fpu::ScaleAdd(Vector3{1, 2, 3}, 2.0f, Vector3{1, 1, 1}, out);
    ExpectVec(out, 3, 5, 7);
    UMath::fpu::Lerp(Vector3{0, 0, 0}, Vector3{2, 4, 6}, 0.5f, out);
    ExpectVec(out, 1, 2, 3);
    // The heights differ by 105 but are ignored, leaving the 3-4-5 triangle in x and z.
    EXPECT_FLOAT_EQ(UMath::fpu::Distancexz(Vector3{0, 100, 0}, Vector3{3, -5, 4}), 5.0f);
    EXPECT_FLOAT_EQ(UMath::fpu::Cross(Vector2{1, 0}, Vector2{0, 1}), 1.0f);

    float a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {1, 1, 1, 1, 1, 1}, o[6] = {0, 0, 0, 0, 0, 0};
    // The count is in vectors, not floats: n = 2 covers all six, so the last element becomes 6 + 1
    // = 7.
    v3add(2, a, b, o);
    EXPECT_EQ(o[5], 7.0f);
    // The array still holds the sums from v3add; a subtraction that ran would have changed o[0]
    // from 2 to 0.
    v3sub(0, a, b, o); // n <= 0 does nothing
    EXPECT_EQ(o[0], 2.0f);
    const float zero[3] = {0, 0, 0};
    float u[3] = {9, 9, 9};
    v3unit(zero, u);
    EXPECT_EQ(u[0], 0.0f);
    EXPECT_FLOAT_EQ(rsqrt(9.0f), 3.0f); // the root itself
    float c[3];
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    v3crossprod(x, y, c);
    EXPECT_EQ(c[2], 1.0f);
}

TEST(UMathScalar, RampClampNaN) {
    // An empty range gives 0 even though x lies above it, which avoids dividing by zero.
    EXPECT_EQ(UMath::Ramp(5, 3, 3), 0.0f);
    EXPECT_EQ(UMath::Ramp(2, 0, 4), 0.5f);
    EXPECT_EQ(UMath::Ramp(9, 0, 4), 1.0f);
    EXPECT_EQ(UMath::Ramp(-9, 0, 4), 0.0f);
    EXPECT_EQ(UMath::Clamp<float>(5, 3, 1), 3.0f); // lo wins when lo > hi
    // The unsigned version tests x against lo first and then hi, so with crossed bounds 5 passes
    // the lo test and comes back as hi. The float version above returns lo for the same arguments.
    EXPECT_EQ(UMath::Clamp<unsigned int>(5, 3, 1), 1u);
    EXPECT_TRUE(UMath::IsNaN(INFINITY));
    EXPECT_TRUE(UMath::IsNaN(-INFINITY));
    EXPECT_TRUE(UMath::IsNaN(NAN));
    // Close to the largest finite float, so its exponent is still one step below all bits set.
    EXPECT_FALSE(UMath::IsNaN(3.4e38f));
    // The result wraps into the range from 0 up to the divisor, unlike std::fmod, which would keep
    // the sign and return -1.
    EXPECT_EQ(UMath::fpu::Mod(-1, 4), 3.0f);
    // At t = 0.5 the Bernstein weights are 1/8, 3/8, 3/8, 1/8, so the two middle coefficients give
    // 3/4.
    EXPECT_FLOAT_EQ(UMath::EvaluateSpline1D(0.5f, Vector4{0, 1, 1, 0}), 0.75f);
    EXPECT_FLOAT_EQ(UMath::Quadratic(2, 1, 1, 1, 1), 15.0f);
    EXPECT_FLOAT_EQ(UMath::Conversions::MPH2MPS(100), 44.703f);
}

TEST(UMathQuaternion, MatrixRotateCompose) {
    // A quaternion holds the sine and cosine of half the angle; for a quarter turn both are
    // sqrt(0.5).
    const float h = std::sqrt(0.5f);
    const Vector4 qy{0, h, 0, h}; // a quarter turn about y
    Matrix4 m;
    UMath::fpu::QuaternionToMatrix4(qy, m);
    Matrix4 expect;
    UMath::fpu::SetYRot(expect, 0.25f);
    ExpectMatrixNear(m, expect, 1e-6f);
    Vector3 axis;
    UMath::fpu::ExtractZAxis(qy, axis);
    // Compared with zero tolerance: the extracted axis must equal row 2 of the matrix built from
    // the same quaternion.
    ExpectVec(axis, m.v2.x, m.v2.y, m.v2.z, 0.0f);
    Vector4 q;
    UMath::fpu::Matrix4ToQuaternion(m, q);
    // Negating a quaternion leaves its rotation unchanged, so these checks also pin the sign that
    // the conversion picks.
    EXPECT_NEAR(q.y, h, 1e-6f);
    EXPECT_NEAR(q.w, h, 1e-6f);

    Vector3 out;
    UMath::fpu::Rotate(Vector3{1, 0, 0}, qy, out); // the same as the matrix
    ExpectVec(out, 0, 0, -1);
    // The vector is rotated to (0, 0, -1) before the offset (1, 1, 1) is added.
    UMath::fpu::RotateTranslate(qy, Vector3{1, 0, 0}, Vector3{1, 1, 1}, out);
    ExpectVec(out, 1, 1, 0);

    // a followed by b: two quarter turns make a half turn.
    Vector4 twice;
    UMath::fpu::Mult(qy, qy, twice);
    UMath::fpu::Rotate(Vector3{1, 0, 0}, twice, out);
    ExpectVec(out, -1, 0, 0, 1e-6f);
    const Vector4 qx{h, 0, 0, h};
    Vector4 xy;
    // The reverse order would leave y alone in the first turn and end at (0, 0, 1).
    UMath::fpu::Mult(qx, qy, xy); // x first, then y
    UMath::fpu::Rotate(Vector3{0, 1, 0}, xy, out);
    ExpectVec(out, 1, 0, 0, 1e-6f); // y -> z (about x) -> x (about y)
}

TEST(UMathEuler, IdentityAndSingleAxes) {
    Vector3 e{9, 9, 9};
    UMath::fpu::Matrix4ToEuler(Matrix4::kIdentity, e);
    ExpectVec(e, 0, 0, 0);
    Matrix4 m;
    // Each single-axis rotation must come back in its own component, in the same turns that built
    // it, with the other two at zero.
    UMath::fpu::MultXRot(Matrix4::kIdentity, 0.1f, m);
    UMath::fpu::Matrix4ToEuler(m, e);
    ExpectVec(e, 0.1f, 0, 0, 1e-6f);
    UMath::fpu::MultZRot(Matrix4::kIdentity, 0.1f, m);
    UMath::fpu::Matrix4ToEuler(m, e);
    ExpectVec(e, 0, 0, 0.1f, 1e-6f);
    UMath::fpu::SetYRot(m, 0.1f);
    UMath::fpu::Matrix4ToEuler(m, e);
    ExpectVec(e, 0, 0.1f, 0, 1e-6f);
    UMath::fpu::SetYRot(m, 0.25f); // c = 0: the degenerate branch
    // With y at a quarter turn, the x and z angles turn about the same line and cannot be told
    // apart. The conversion settles this by setting z to 0.
    UMath::fpu::Matrix4ToEuler(m, e);
    EXPECT_NEAR(e.y, 0.25f, 1e-4f);
    EXPECT_EQ(e.z, 0.0f);
}

TEST(CoordSys, VectorsRoundTrip) {
    bVector3 r, s;
    // The mapping is (x, y, z) to (z, -x, y), a reordering with one sign change, so the round trip
    // is exact.
    CoordSys::SimToRender(r, bVector3(1, 2, 3));
    EXPECT_EQ(r.x, 3.0f);
    EXPECT_EQ(r.y, -1.0f);
    EXPECT_EQ(r.z, 2.0f);
    CoordSys::RenderToSim(s, r);
    EXPECT_EQ(s.x, 1.0f);
    EXPECT_EQ(s.y, 2.0f);
    EXPECT_EQ(s.z, 3.0f);
    bVector4 r4;
    CoordSys::SimToRender(r4, bVector4(1, 2, 3, 7));
    EXPECT_EQ(r4.w, 7.0f);
}

// A sim transform converted to render space, applied to a converted point, gives
// the converted transformed point; the matrix conversions undo each other in place.
TEST(CoordSys, TransformsCommuteWithConversion) {
    Matrix4 sim;
    // A tilted axis and a translation with three different components keep a swapped row or a
    // wrong sign from going unnoticed.
    BuildRotate(sim, 30.0f, 1, 2, 3);
    sim.v3 = Vector4{4, -5, 6, 1};
    bMatrix4 simB;
    for (int i = 0; i < 4; ++i) simB[i] = bVector4(sim[i].x, sim[i].y, sim[i].z, sim[i].w);
    bMatrix4 render;
    CoordSys::SimToRender(render, simB);

    const bVector3 pSim(0.5f, -2, 7);
    bVector3 movedSim, movedRender, pRender, expect;
    // Two routes to one point: transform in simulation space and then convert, or convert both the
    // matrix and the point and then transform.
    bMulMatrix(&movedSim, &simB, &pSim);
    CoordSys::SimToRender(pRender, pSim);
    bMulMatrix(&movedRender, &render, &pRender);
    CoordSys::SimToRender(expect, movedSim);
    EXPECT_NEAR(movedRender.x, expect.x, 1e-5f);
    EXPECT_NEAR(movedRender.y, expect.y, 1e-5f);
    EXPECT_NEAR(movedRender.z, expect.z, 1e-5f);

    // Source and destination are the same matrix, and the tolerance of 0 requires the original
    // rows back.
    CoordSys::RenderToSim(render, render);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(bEqual(&render[i], &simB[i], 0.0f)) << i;
}

} // namespace
