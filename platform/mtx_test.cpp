// The console matrix calls: array product order, inverse (and its refusal of
// singular input), transpose, each also with the output aliasing an input.
#include "platform/mtx.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void Fill(Mtx44 m, const float (&v)[16]) { std::memcpy(m, v, sizeof(v)); }

void ExpectNear(const Mtx44 a, const Mtx44 b, float tol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], tol) << "at " << r << "," << c;
}

TEST(Mtx44, ConcatIsTheArrayProductAndMayAlias) {
    Mtx44 a, b, ab, expect;
    Fill(a, {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
    Fill(b, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    // Row 0 of a x b = 1*(row 0 of b) + 2*(row 1 of b); row 3 = 3*b0 + 4*b1 + 5*b2 + b3.
    Fill(expect, {-2, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, -4, 3, 10, 1});
    PSMTX44Concat(a, b, ab);
    ExpectNear(ab, expect, 0.0f);
    PSMTX44Concat(a, b, a);
    ExpectNear(a, expect, 0.0f);
}

TEST(Mtx44, InverseTimesOriginalIsIdentity) {
    Mtx44 m, inv, product, identity;
    Fill(m, {2, 0, 0, 0, 0, 0, 3, 0, 0, -1, 0, 0, 7, -2, 5, 1});
    Fill(identity, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ASSERT_EQ(C_MTX44Inverse(m, inv), 1u);
    PSMTX44Concat(m, inv, product);
    ExpectNear(product, identity, 1e-6f);
    ASSERT_EQ(C_MTX44Inverse(m, m), 1u);
    ExpectNear(m, inv, 0.0f);
}

TEST(Mtx44, SingularInverseFailsAndLeavesOutput) {
    Mtx44 m, inv, before;
    Fill(m, {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1});
    Fill(inv, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    std::memcpy(before, inv, sizeof(inv));
    EXPECT_EQ(C_MTX44Inverse(m, inv), 0u);
    ExpectNear(inv, before, 0.0f);
}

TEST(Mtx44, TransposeInPlace) {
    Mtx44 m, expect;
    Fill(m, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    Fill(expect, {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15});
    PSMTX44Transpose(m, m);
    ExpectNear(m, expect, 0.0f);
}


// Projects a view-space point: clip = m x (v, 1), then divided by w.
void Project(const Mtx44 m, const float (&v)[3], float out[3]) {
    float c[4];
    for (int r = 0; r < 4; ++r) c[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2] + m[r][3];
    for (int i = 0; i < 3; ++i) out[i] = c[i] / c[3];
}

TEST(Mtx44, ProjectionsMapTheirBoxOntoTheClipRange) {
    Mtx44 persp, ortho;
    C_MTXPerspective(persp, 90.0f, 2.0f, 1.0f, 100.0f);
    C_MTXOrtho(ortho, 0.0f, 480.0f, 0.0f, 640.0f, 0.0f, 1.0f);
    struct Case {
        const Mtx44* m;
        float in[3];
        float out[3];
    } cases[] = {
        {&persp, {0, 0, -1}, {0, 0, -1}},      // near plane reaches clip depth -1
        {&persp, {0, 0, -100}, {0, 0, 0}},     // far plane reaches 0
        {&persp, {2, 1, -1}, {1, 1, -1}},      // 90 degrees: the corner at unit depth, aspect 2
        {&ortho, {0, 0, 0}, {-1, 1, -1}},      // top-left of the screen space
        {&ortho, {640, 480, -1}, {1, -1, 0}},  // bottom-right, far
        {&ortho, {320, 240, -0.5f}, {0, 0, -0.5f}},
    };
    for (const Case& c : cases) {
        float out[3];
        Project(*c.m, c.in, out);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.out[i], 1e-5f) << c.in[0] << "," << c.in[1] << "," << c.in[2];
    }
    Mtx44 copy;
    PSMTX44Identity(copy);
    PSMTX44Copy(persp, copy);
    ExpectNear(copy, persp, 0.0f);
}

TEST(Mtx, LookAtPutsTheTargetOnTheViewAxis) {
    const Vec eye{1, 2, 3}, up{0, 1, 0}, target{1, 2, -7};
    Mtx m;
    C_MTXLookAt(m, &eye, &up, &target);
    Vec p = target;
    PSMTXMultVec(m, &p, &p);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, -10.0f, 1e-5f);
    const Vec above{1, 3, 3};
    PSMTXMultVec(m, &above, &p);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
}

TEST(Mtx, LightProjectionsGiveScaledAndShiftedCoordinates) {
    Mtx persp, frustum;
    C_MTXLightPerspective(persp, 90.0f, 1.0f, 0.5f, -0.5f, 0.5f, 0.5f);
    C_MTXLightFrustum(frustum, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 0.5f, -0.5f, 0.5f, 0.5f);
    for (const MtxPtr m : {MtxPtr(persp), MtxPtr(frustum)}) {
        // The frustum edge (1, 1) at depth 2 projects to the texture corner (1, 0).
        const Vec v{2, 2, -2};
        Vec stq;
        PSMTXMultVec(m, &v, &stq);
        EXPECT_NEAR(stq.x / stq.z, 1.0f, 1e-5f);
        EXPECT_NEAR(stq.y / stq.z, 0.0f, 1e-5f);
    }
}

} // namespace
