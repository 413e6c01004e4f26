/*
 * Checks that a RacingLine gives its points back in the order added and, once cleared, starts
 * again at index 0.
 */
#include "physics/dynamics/racing_line.h"

#include <gtest/gtest.h>

namespace RacingLineTests {

namespace {

TEST(RacingLine, ClearThenAddKeepsOnePointAndPointsKeepTheirOrder) {
    RacingLine line;
    // Small whole numbers and halves are exact in a float, so the checks below can use EXPECT_EQ
    // without a tolerance.
    for (int i = 0; i < 5; ++i) line.AddPoint(UMath::Vector3{float(i), 0.0f, -float(i)}, 0.5f * float(i));
    ASSERT_EQ(line.NumPoints(), 5u);
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(line.GetPoint(i).mPosition.x, float(i));
        EXPECT_EQ(line.GetPoint(i).mPosition.z, -float(i));
        EXPECT_EQ(line.GetPoint(i).mValue, 0.5f * float(i));
    }
    line.Clear();
    EXPECT_EQ(line.NumPoints(), 0u);
    line.AddPoint(UMath::Vector3{7.0f, 8.0f, 9.0f}, 3.0f);
    ASSERT_EQ(line.NumPoints(), 1u);
    EXPECT_EQ(line.GetPoint(0).mPosition.y, 8.0f);
    EXPECT_EQ(line.GetPoint(0).mValue, 3.0f);
}

} // namespace

} // namespace RacingLineTests
