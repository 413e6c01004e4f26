// Shock thresholds, the running maximum and the linear recovery.
#include "physics/damage/damage_shock.h"

#include <gtest/gtest.h>

namespace DamageShockTests {

namespace {

TEST(DamageShock, RisesAboveTheThresholdAndRecovers) {
    DamageShock shock(2.0f, 10.0f);
    shock.SetInShock(0.2f);
    EXPECT_EQ(shock.InShock(), 0.0f);
    shock.SetInShock(0.5f);
    shock.SetInShock(0.3f);
    EXPECT_EQ(shock.InShock(), 0.5f);
    shock.SetShockForce(30000.0f, 1500.0f); // 20 m/s against 10: capped at 1
    EXPECT_EQ(shock.InShock(), 1.0f);
    shock.SetShockForce(30000.0f, 0.0f);   // no mass: ignored, not infinite
    EXPECT_EQ(shock.InShock(), 1.0f);
    for (int i = 0; i < 60; ++i) shock.Update(1.0f / 60.0f);
    EXPECT_NEAR(shock.InShock(), 0.5f, 1e-4f);
    for (int i = 0; i < 61; ++i) shock.Update(1.0f / 60.0f);
    EXPECT_EQ(shock.InShock(), 0.0f);

    DamageShock off(0.0f, 10.0f); // no recovery time: no shock at all
    off.SetInShock(0.9f);
    EXPECT_EQ(off.InShock(), 0.0f);
}

} // namespace

} // namespace DamageShockTests
