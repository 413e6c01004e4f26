// Damage levels bind their penalty collections once; level 0 is no penalty.
#include "physics/damage/damage_physics_level.h"

#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <memory>

namespace DamagePhysicsLevelTests {

namespace {

class DamagePenalty : public AttribTest::Fixture {};

TEST_F(DamagePenalty, LevelsScaleDragAndDownforce) {
    AttribTest::LoadedPack pack(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(pack.mVault, nullptr);
    DamagePhysicsLevel level;
    // Level 0 returns its input without multiplying, so an exact comparison holds.
    EXPECT_EQ(level.CalcDamagedDragCoef(0.3f), 0.3f);
    level.SetDamageLevel(1);
    // The repeated level returns early, which keeps the load count at 1.
    level.SetDamageLevel(1);
    EXPECT_EQ(level.GetLoads(), 1u);
    EXPECT_FLOAT_EQ(level.CalcDamagedDragCoef(0.3f), 0.3f * 1.1f);
    EXPECT_FLOAT_EQ(level.CalcDamagedDownforceCoef(2.0f), 2.0f * 0.9f);
    level.SetDamageLevel(3); // 2 and above share the second level
    EXPECT_FLOAT_EQ(level.CalcDamagedDragCoef(0.3f), 0.3f * 1.25f);
    // Going back to 0 binds nothing, so the count ends at 2: one load for level 1 and one for
    // level 3.
    level.SetDamageLevel(0);
    EXPECT_EQ(level.CalcDamagedDragCoef(0.3f), 0.3f);
    EXPECT_EQ(level.CalcDamagedDownforceCoef(2.0f), 2.0f);
    EXPECT_EQ(level.GetLoads(), 2u);
}

TEST_F(DamagePenalty, MissingCollectionReadsZeros) {
    DamagePhysicsLevel level; // no vault loaded
    // Unlike level 0, level 2 does consult the record, and a factor of zero turns 0.3 into 0.
    level.SetDamageLevel(2);
    EXPECT_EQ(level.CalcDamagedDragCoef(0.3f), 0.0f);
}

} // namespace

} // namespace DamagePhysicsLevelTests
