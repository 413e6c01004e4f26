// The renderer's maths: the sine and its range reduction, the rotation and
// look-at builders, the inversions and the screen projection.
#include "render/shading/render_maths.h"

#include <cmath>

#include "data/dal_manager.h"
#include "platform/mtx.h"

#include <gtest/gtest.h>

namespace render_maths_test {

constexpr float kPi = 3.14159265f;

void ExpectRow(const bVector4& r, float x, float y, float z, float w, float eps = 1e-5f) {
    EXPECT_NEAR(r.x, x, eps);
    EXPECT_NEAR(r.y, y, eps);
    EXPECT_NEAR(r.z, z, eps);
    EXPECT_NEAR(r.w, w, eps);
}

TEST(RenderMaths, SineFollowsItsBranchesAndReducesAnyArgument) {
    EXPECT_EQ(eSin(kPi), 0.0f); // the x >= pi branch: -sin(0)
    EXPECT_NEAR(eSin(-kPi / 2.0f), -1.0f, 1e-5f);
    struct Case {
        float x;
    } cases[] = {{0.0f}, {0.3f}, {1.2f}, {2.0f}, {3.0f}, {4.0f}, {5.5f}, {-0.7f}, {-7.0f}, {20.0f}, {1000.0f}};
    for (const Case& c : cases) EXPECT_NEAR(eSin(c.x), std::sin(double(c.x)), 2e-4) << c.x;
    // Arguments a step of 2 pi no longer changes still end, in range.
    for (float x : {1e20f, -3e38f, 1e30f}) {
        const float s = eSin(x);
        EXPECT_TRUE(s >= -1.001f && s <= 1.001f) << x;
    }
}

TEST(RenderMaths, RotationsAreRightHandedInSixteenBitAngles) {
    bMatrix4 m;
    eCreateRotationZ(&m, 16384);
    ExpectRow(m.v0, 0, 1, 0, 0, 1e-4f);
    ExpectRow(m.v1, -1, 0, 0, 0, 1e-4f);
    ExpectRow(m.v2, 0, 0, 1, 0);
    ExpectRow(m.v3, 0, 0, 0, 1);
    // The same quarter turn about a given z axis, and X and Y applied after a translation.
    bMatrix4 axis;
    eCreateAxisRotationMatrix(&axis, bVector3(0, 0, 1), 16384);
    bVector3 v;
    const bVector3 x(1, 0, 0);
    eMulVector(&v, &m, &x);
    EXPECT_NEAR(v.y, 1.0f, 1e-4f);
    bMatrix4 t, r;
    eCreateTranslationMatrix(&t, bVector3(1, 2, 3));
    eRotateX(&r, &t, 16384);
    ExpectRow(r.v3, 1, -3, 2, 1, 1e-4f); // translated first, then turned about x
    eRotateY(&r, &t, 16384);
    ExpectRow(r.v3, 3, 2, -1, 1, 1e-4f);
}

TEST(RenderMaths, LookAtLooksAlongTheThirdAxisAndSurvivesADegenerateUp) {
    bMatrix4 m;
    eCreateLookAtMatrix(&m, bVector3(0, 0, 0), bVector3(10, 0, 0), bVector3(0, 0, 1));
    ExpectRow(m.v0, 0, 0, 1, 0); // world x is the view direction
    ExpectRow(m.v1, -1, 0, 0, 0); // world y (left) is camera -x
    ExpectRow(m.v2, 0, -1, 0, 0); // world up is camera -y
    // Up parallel to the view direction, or zero: side and up fall back to (1, 0, 0).
    for (const bVector3 up : {bVector3(5, 0, 0), bVector3(0, 0, 0)}) {
        eCreateLookAtMatrix(&m, bVector3(0, 0, 0), bVector3(10, 0, 0), up);
        ExpectRow(m.v0, 1, 1, 1, 0);
        ExpectRow(m.v1, 0, 0, 0, 0);
        ExpectRow(m.v2, 0, 0, 0, 0);
    }
    // Translation: the eye maps to the origin.
    eCreateLookAtMatrix(&m, bVector3(1, 2, 3), bVector3(1, 12, 3), bVector3(0, 0, 1));
    bVector3 eye(1, 2, 3), out;
    eMulVector(&out, &m, &eye);
    EXPECT_NEAR(out.x, 0, 1e-5f);
    EXPECT_NEAR(out.y, 0, 1e-5f);
    EXPECT_NEAR(out.z, 0, 1e-5f);
}

TEST(RenderMaths, InversionsOfTransformsAndRotations) {
    bMatrix4 r, t, m, inv, id;
    eCreateRotationZ(&r, 5000);
    eCreateTranslationMatrix(&t, bVector3(4, -2, 7));
    eMulMatrix(&m, &r, &t);
    eInvertTransformationMatrix(&inv, &m);
    eMulMatrix(&id, &m, &inv);
    ExpectRow(id.v0, 1, 0, 0, 0, 1e-5f);
    ExpectRow(id.v3, 0, 0, 0, 1, 1e-5f);
    eInvertMatrix(&inv, &m);
    eMulMatrix(&id, &inv, &m);
    ExpectRow(id.v1, 0, 1, 0, 0, 1e-5f);
    eInvertRotationMatrix(&inv, &m);
    EXPECT_EQ(inv.v3.w, 0.0f);
    EXPECT_EQ(inv.v3.x, 0.0f);
    EXPECT_EQ(inv.v0.w, 0.0f);
    EXPECT_FLOAT_EQ(inv.v0.y, m.v1.x);
    float gx[3][4];
    eConvertToGX34(gx, m);
    EXPECT_EQ(gx[0][3], m.v3.x);
    EXPECT_EQ(gx[1][0], m.v0.y);
}

TEST(RenderMaths, ProjectionAndWorldToScreen) {
    const float view[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const float p[7] = {0, 1, 0, 1, 0, -1, -1};
    const float viewport[6] = {0, 0, 640, 480, 0, 1};
    float sx, sy, sz;
    eProject(5, 5, 0, view, p, viewport, &sx, &sy, &sz); // in the camera plane
    EXPECT_EQ(sx, 0.0f);
    EXPECT_EQ(sy, 0.0f);
    EXPECT_EQ(sz, -2.0f);
    eProject(1, 0, -2, view, p, viewport, &sx, &sy, &sz);
    EXPECT_FLOAT_EQ(sx, 320.0f + 320.0f * 0.5f);
    EXPECT_FLOAT_EQ(sy, 240.0f);

    // Widescreen: the viewport's centre stays, x = 0 moves to -0.1625 vw.
    // The options interface lies above this binary: the test answers 5065.
    gTheDALManager.Init();
    gTheDALManager.ServeInt(5065, 1);
    bMatrix4 ident, proj;
    PSMTX44Identity(ident.Rows());
    C_MTXPerspective(proj.Rows(), 90.0f, 640.0f / 480.0f, 1.0f, 100.0f);
    // A point straight ahead lands at the centre; one at the left frustum edge at x = 0.
    bVector3 centre(0, 0, -10), edge(-10 * 640.0f / 480.0f, 0, -10), out;
    eRotTransPers(&out, &centre, &ident, &proj, 0, 0, 640, 480, 0, 1);
    EXPECT_NEAR(out.x, 320.0f, 1e-3f);
    EXPECT_NEAR(out.y, 240.0f, 1e-3f);
    eRotTransPers(&out, &edge, &ident, &proj, 0, 0, 640, 480, 0, 1);
    EXPECT_NEAR(out.x, -0.1625f * 640.0f, 1e-2f);
    gTheDALManager.SetInt(5065, 0);
    eRotTransPers(&out, &edge, &ident, &proj, 0, 0, 640, 480, 0, 1);
    EXPECT_NEAR(out.x, 0.0f, 1e-2f);
    gTheDALManager.Unserve(5065);
}

TEST(RenderMaths, LoadPosMtxImmReturnsTheTransposedMatrix) {
    bMatrix4 m;
    eCreateTranslationMatrix(&m, bVector3(1, 2, 3));
    float(*gx)[4] = eLoadPosMtxImm(m, GX_PNMTX0);
    EXPECT_EQ(gx[0][3], 1.0f);
    EXPECT_EQ(gx[2][3], 3.0f);
    EXPECT_EQ(ePowf(2.0f, 10.0f), 1024.0f);
}

} // namespace render_maths_test
