// The engine's value types: colour packing, quaternion algebra and the
// matrix product's order.
#include "fe/engine/core/fe_types.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the maths of the value types against results worked out by hand, so a changed sign,
// operand order or clamp shows as a failed expectation. The tests keep their operands local and
// can run in any order. Those for the matrix product and the quad build their rotations with
// FEQuaternion::GetMatrix, so a change there fails them along with its own test.
TEST(FEColor, PacksClampedAndUnpacksByChannel) {
    // -5 clamps to 0 and 300 to 255; alpha fills the top byte and blue the lowest, which gives the
    // bytes FF, FF, 00, 0C.
    FEColor c(12, -5, 300, 255);
    u32 packed = c;
    EXPECT_EQ(packed, 0xFFFF000Cu);
    FEColor back(packed);
    EXPECT_EQ(back.b, 12);
    EXPECT_EQ(back.g, 0);
    EXPECT_EQ(back.r, 255);
    EXPECT_EQ(back.a, 255);
    // Masking instead of clamping would turn alpha -1 into 0xFF and the result into 0xFF000000.
    EXPECT_EQ(u32(FEColor(0, 0, 0, -1)), 0u);
}

TEST(FEQuaternion, ProductTakesTheCrossProductBTimesA) {
    // x * y with the cross taken b x a gives -z (the usual product gives +z).
    FEQuaternion x(1, 0, 0, 0);
    FEQuaternion y(0, 1, 0, 0);
    FEQuaternion p = x * y;
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.z, -1.0f);
    EXPECT_FLOAT_EQ(p.w, 0.0f);
    // Scalar and vector parts of a general pair.
    FEQuaternion a(1, 2, 3, 4);
    FEQuaternion b(5, 6, 7, 8);
    FEQuaternion q = a * b;
    EXPECT_FLOAT_EQ(q.w, 4 * 8 - (5 + 12 + 21));
    // Gives 20 + 8 + 4 = 32; with the usual a x b the last term changes sign and x would be 24.
    EXPECT_FLOAT_EQ(q.x, 4 * 5 + 8 * 1 + (6 * 3 - 7 * 2));
    EXPECT_FLOAT_EQ(q.y, 4 * 6 + 8 * 2 + (7 * 1 - 5 * 3));
    EXPECT_FLOAT_EQ(q.z, 4 * 7 + 8 * 3 + (5 * 2 - 6 * 1));
    FEQuaternion identity;
    FEQuaternion same = a * identity;
    EXPECT_FLOAT_EQ(same.x, 1.0f);
    EXPECT_FLOAT_EQ(same.w, 4.0f);
}

TEST(FEQuaternion, GetMatrixOfAQuarterTurnAboutZ) {
    float h = std::sqrt(0.5f);
    FEMatrix4 m;
    FEQuaternion(0, 0, h, h).GetMatrix(m);
    const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-6f) << "element " << i;
}

TEST(NormalizeQuaternion, ScalesByTheReciprocalUnlessItIsTiny) {
    struct Case {
        FEQuaternion in;
        FEQuaternion out;
    } cases[] = {
        {{0, 0, 0, 2}, {0, 0, 0, 1}},       // norm 4: scaled by 1/2
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}}, // norm 25
        {{0, 0, 0, 200000}, {0, 0, 0, 1}},  // reciprocal 5e-6: replaced by the identity
        {{0, 0, 200000, 0}, {0, 0, 0, 1}},
    };
    // The last case tells replacement from scaling: scaling (0, 0, 200000, 0) would give (0, 0, 1,
    // 0), whereas the case before it ends at the identity either way.
    for (const Case& c : cases) {
        FEQuaternion q = c.in;
        NormalizeQuaternion(q);
        EXPECT_NEAR(q.x, c.out.x, 1e-6f);
        EXPECT_NEAR(q.y, c.out.y, 1e-6f);
        EXPECT_NEAR(q.z, c.out.z, 1e-6f);
        EXPECT_NEAR(q.w, c.out.w, 1e-6f);
    }
}

TEST(FEMultMatrix, IdentityAKeepsBAndARotatesBsTranslation) {
    FEMatrix4 a;
    a.Identify();
    FEMatrix4 b;
    // Sixteen different values, so a transposed or misplaced element cannot pass.
    for (int i = 0; i < 16; ++i) b.m[i] = float(i + 1);
    FEMatrix4 out;
    FEMultMatrix(&out, &a, &b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], b.m[i]);

    // A: a quarter turn about z; B: a translation by (3, 4, 5).
    float h = std::sqrt(0.5f);
    FEQuaternion(0, 0, h, h).GetMatrix(a);
    b.Identify();
    b.m[12] = 3;
    b.m[13] = 4;
    b.m[14] = 5;
    // B's translation (3, 4, 5) goes through A's rotation and becomes (-4, 3, 5); with the
    // operands swapped the row would stay (3, 4, 5).
    FEMultMatrix(&out, &a, &b);
    FEVector3 rotated;
    FEVector3 translation(3, 4, 5);
    FEMatrix4 rotation = a;
    FEMultMatrix(&rotated, &rotation, &translation);
    EXPECT_NEAR(out.m[12], rotated.x, 1e-6f);
    EXPECT_NEAR(out.m[13], rotated.y, 1e-6f);
    EXPECT_NEAR(out.m[14], rotated.z, 1e-6f);
    EXPECT_NEAR(out.m[12], -4.0f, 1e-6f);
    EXPECT_NEAR(out.m[13], 3.0f, 1e-6f);
    // The product may be written over one of its operands.
    FEMultMatrix(&b, &a, &b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b.m[i], out.m[i]);
}

TEST(FEngMaths, ShimsOverTheFoundation) {
    // One step of the 16-bit angle is 2 pi / 65536, about 9.6e-5 radians, so 2e-4 allows about two
    // steps.
    EXPECT_NEAR(FEngACos(0.0f), 1.5707963f, 2e-4f);
    EXPECT_NEAR(FEngACos(1.0f), 0.0f, 2e-4f);
    EXPECT_NEAR(FEngACos(-1.0f), 3.1415927f, 2e-4f);
    EXPECT_EQ(FEngSqrt(-4.0f), 0.0f);
    EXPECT_FLOAT_EQ(FEngSqrt(16.0f), 4.0f);
    EXPECT_TRUE(Close(1.0f, 1.0000005f, 0.000001f));
    EXPECT_FALSE(Close(1.0f, 1.00001f, 0.000001f));
}

TEST(FEQuad, MultMatrixMovesTheCornersAndTheBoundsFollow) {
    FEQuad quad;
    quad.mCorners[0] = FEVector3(-1, -2, 0);
    quad.mCorners[1] = FEVector3(1, -2, 0);
    quad.mCorners[2] = FEVector3(1, 2, 0);
    quad.mCorners[3] = FEVector3(-1, 2, 0);
    float h = std::sqrt(0.5f);
    FEMatrix4 m;
    FEQuaternion(0, 0, h, h).GetMatrix(m); // a quarter turn: (x, y) -> (-y, x)
    m.m[12] = 320;
    m.m[13] = 240;
    quad.MultMatrix(m);
    // Corner (-1, -2) turns to (2, -1) and moves by (320, 240) to (322, 239); the box, 2 wide and
    // 4 high, becomes 4 wide and 2 high.
    EXPECT_NEAR(quad.mCorners[0].x, 322.0f, 1e-4f);
    EXPECT_NEAR(quad.mCorners[0].y, 239.0f, 1e-4f);
    EXPECT_NEAR(quad.GetMinX(), 318.0f, 1e-4f);
    EXPECT_NEAR(quad.GetMaxX(), 322.0f, 1e-4f);
    EXPECT_NEAR(quad.GetMinY(), 239.0f, 1e-4f);
    EXPECT_NEAR(quad.GetMaxY(), 241.0f, 1e-4f);
}
