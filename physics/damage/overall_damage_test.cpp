// The overall damage rating: full-scale head-on hits, the mass ratio, weaker
// hits, the part-state cap and the roll-over.
#include "physics/damage/overall_damage.h"

#include <gtest/gtest.h>

namespace OverallDamageTests {

namespace {

// With the default axes the normal gives a forward dot product of -1 and a right one of 0, so the
// front weight counts in full and the side weight vanishes. mUpY keeps its default of 1, so no
// roll-over is triggered.
OverallDamage::Hit HeadOn(float speed, float ownMass, float otherMass) {
    OverallDamage::Hit hit;
    hit.mClosingVelocity = UMath::Vector3{0, 0, -speed};
    hit.mNormal = UMath::Vector3{0, 0, -1}; // straight along the car, from ahead
    hit.mOwnMass = ownMass;
    hit.mOtherMass = otherMass;
    hit.mVehicle = true;
    return hit;
}

const OverallDamage::Weights kFrontOnly{1.0f, 1.0f, 1.0f};

TEST(OverallDamage, HeadOnHitsAndMassRatio) {
    struct Case {
        float otherMass, want;
    };
    // The 3000 kg object has a ratio of 2, which is not applied, so the hit rates 1.0. The 750 kg
    // one halves the speed and rates 0.5. Each case needs a new OverallDamage, or the weaker
    // second hit would be dropped.
    for (const Case& c : {Case{3000.0f, 1.0f}, Case{750.0f, 0.5f}}) {
        OverallDamage damage;
        const OverallDamage::Result r = damage.OnHit(HeadOn(55.87875f, 1500.0f, c.otherMass), kFrontOnly, 5.0f);
        EXPECT_TRUE(r.mSend);
        EXPECT_NEAR(damage.GetValue(), c.want, 1e-5f) << c.otherMass;
        // A side product of exactly 0 counts as left.
        EXPECT_EQ(r.mSides, u32(OverallDamage::kLeft | OverallDamage::kFront));
    }
}

TEST(OverallDamage, WeakerHitsSlowHitsAndTheGround) {
    OverallDamage damage;
    // This rates 40 / 55.87875, about 0.716; the 20 m/s hit below reaches only about 0.358.
    ASSERT_TRUE(damage.OnHit(HeadOn(40.0f, 1500, 1500), kFrontOnly, 5.0f).mSend);
    const float value = damage.GetValue();
    EXPECT_FALSE(damage.OnHit(HeadOn(20.0f, 1500, 1500), kFrontOnly, 5.0f).mSend);
    EXPECT_FALSE(damage.OnHit(HeadOn(5.0f, 1500, 1500), kFrontOnly, 5.0f).mSend); // not above the minimum
    OverallDamage::Hit ground = HeadOn(50.0f, 1500, 1500);
    ground.mGround = true;
    EXPECT_FALSE(damage.OnHit(ground, kFrontOnly, 5.0f).mSend);
    EXPECT_EQ(damage.GetValue(), value);
    EXPECT_EQ(damage.GetPartCount(), 1u);
}

TEST(OverallDamage, PartCountStopsAt31AndRollOverWrecks) {
    OverallDamage damage;
    // The speed grows by 1 m/s per hit, so all 32 hits raise the value and are announced, but only
    // 31 parts are stored.
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(damage.OnHit(HeadOn(10.0f + i, 1500, 1500), kFrontOnly, 5.0f).mSend) << i;
    EXPECT_EQ(damage.GetPartCount(), 31u);
    EXPECT_EQ(damage.GetParts()[30], OverallDamage::kPartState);

    OverallDamage::Hit roll = HeadOn(0.0f, 1500, 1500);
    roll.mGround = true;
    roll.mUpY = -0.1f;
    const OverallDamage::Result r = damage.OnHit(roll, kFrontOnly, 5.0f);
    EXPECT_TRUE(r.mSend);
    EXPECT_TRUE(r.mRolled);
    // The roll-over returns before any side is worked out.
    EXPECT_EQ(r.mSides, 0u);
    EXPECT_EQ(damage.GetValue(), OverallDamage::kWrecked);
}

} // namespace

} // namespace OverallDamageTests
