// Punctures deflate for 0.15 s and blow out on the step that takes the time
// below zero; indexes of 4 or more are ignored.
#include "physics/damage/tire_damage.h"

#include <gtest/gtest.h>

namespace TireDamageTests {

namespace {

TEST(TireDamage, PunctureBlowsOutOnTheTenthStep) {
    TireDamage tires;
    EXPECT_TRUE(tires.Puncture(2, false));
    EXPECT_FALSE(tires.Puncture(2, false)); // already punctured
    EXPECT_FALSE(tires.Puncture(4, false));
    EXPECT_EQ(tires.GetTireDamage(2), TireDamage::kPunctured);
    unsigned step = 0, blown = 0;
    while (blown == 0 && step < 100) {
        blown = tires.Deflate(1.0f / 60.0f);
        ++step;
    }
    EXPECT_EQ(step, 10u);
    EXPECT_EQ(blown, 1u << 2);
    EXPECT_EQ(tires.GetTireDamage(2), TireDamage::kBlown);
    EXPECT_EQ(tires.GetNumBlowouts(), 1u);
    EXPECT_EQ(tires.Deflate(1.0f), 0u); // blown stays blown, fires once
    EXPECT_FALSE(tires.Puncture(2, false));

    // Run-flat tyres hold for 180 s.
    EXPECT_TRUE(tires.Puncture(0, true));
    EXPECT_EQ(tires.Deflate(179.0f), 0u);
    EXPECT_EQ(tires.Deflate(2.0f), 1u);
}

TEST(TireDamage, WheelsAndReset) {
    TireDamage tires;
    tires.DamageWheel(1);
    tires.DamageWheel(7);
    EXPECT_EQ(tires.GetWheelDamage(1), 1u);
    EXPECT_EQ(tires.GetWheelDamage(7), 0u);
    EXPECT_EQ(tires.GetNumDamagedWheels(), 1u);
    EXPECT_EQ(tires.GetTireDamage(9), TireDamage::kIntact);
    tires.Puncture(3, false);
    tires.Reset();
    EXPECT_EQ(tires.GetTireDamage(3), TireDamage::kIntact);
    EXPECT_EQ(tires.GetNumDamagedWheels(), 0u);
    EXPECT_EQ(tires.Deflate(1.0f), 0u);
}

} // namespace

} // namespace TireDamageTests
