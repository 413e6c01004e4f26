// The component-wise check of a vector the maths tests share.
#pragma once
#include "foundation/math/umath.h"

#include <gtest/gtest.h>

namespace MathTest {

inline void ExpectVec(const UMath::Vector3& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

} // namespace MathTest
