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

} // namespace
