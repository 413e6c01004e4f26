// Zone classification and the stimuli one impact sends.
#include "physics/damage/damage_zone.h"

#include <gtest/gtest.h>

#include <vector>

namespace DamageZoneTests {

namespace {

using namespace DamageZone;
using UMath::Vector3;

TEST(DamageZones, ClassifyByPointAndNormal) {
    const Vector3 d{0.9f, 0.7f, 2.3f};
    struct Case {
        Vector3 p, n;
        ID want;
    };
    // Rows three and four share the point (0.8, 0, 2.0), so the normal alone moves the result from
    // DZ_FRONT to DZ_RFRONT. The last row has the same roof point as the DZ_TOP row, but its
    // normal is only half vertical.
    const Case cases[] = {
        {{0.9f, 0.0f, 0.0f}, {-1, 0, 0}, DZ_RIGHT},          // the right door's middle
        {{-0.9f, 0.0f, 0.3f}, {1, 0, 0}, DZ_LEFT},
        {{0.8f, 0.0f, 2.0f}, {-0.8f, 0, -0.6f}, DZ_FRONT},   // front quarter, |n.x| not above 0.8
        {{0.8f, 0.0f, 2.0f}, {-0.9f, 0, -0.43f}, DZ_RFRONT},
        {{-0.8f, 0.0f, 2.0f}, {0.9f, 0, -0.43f}, DZ_LFRONT},
        {{0.0f, 0.0f, 2.3f}, {0, 0, -1}, DZ_FRONT},
        {{0.8f, 0.0f, -2.0f}, {-0.9f, 0, 0.43f}, DZ_RREAR},
        {{-0.8f, 0.0f, -2.0f}, {0.9f, 0, 0.43f}, DZ_LREAR},
        {{0.0f, 0.0f, -2.3f}, {0, 0, 1}, DZ_REAR},
        {{0.2f, 0.7f, 0.0f}, {0, -1, 0}, DZ_TOP},
        {{0.2f, -0.7f, 0.0f}, {0, 1, 0}, DZ_BOTTOM},
        {{0.2f, 0.7f, 0.0f}, {0, -0.5f, 0.86f}, DZ_RIGHT},   // a glancing roof contact counts as a side
    };
    for (const Case& c : cases) EXPECT_EQ(Classify(c.p, c.n, d), c.want) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_STREQ(GetSystemName(DZ_RIGHT), "DZ_RIGHT");
    EXPECT_EQ(GetSystemName(DZ_MAX), nullptr);
}

TEST(DamageZones, StimulusSequences) {
    const u32 C = kStimulusCollision, V = kStimulusCollisionVehicle, P = kStimulusCollisionPlayer,
              K = kStimulusCollisionCop;
    auto I = [](unsigned n) { return GetImpactStimulus(n - 1); };
    auto D = [](unsigned n) { return GetDamageStimulus(n - 1); };
    struct Case {
        float severity;
        Other other;
        unsigned current;
        std::vector<u32> want;
        unsigned newLevel;
    };
    // Severity 1.9 yields one impact key and 5.0 yields five, while 9.0 stops at six. The level
    // reached stops earlier, at 2.
    const Case cases[] = {
        {0.5f, {}, 0, {C}, 0},
        {1.9f, {}, 0, {C, I(1), D(1)}, 1},
        {1.9f, {true, false, true}, 0, {C, V, P, I(1), D(1)}, 1},
        {5.0f, {true, true, false}, 0, {C, V, K, I(1), I(2), I(3), I(4), I(5), D(1), D(2)}, 2},
        {9.0f, {}, 0, {C, I(1), I(2), I(3), I(4), I(5), I(6), D(1), D(2)}, 2},
        {5.0f, {}, 1, {C, I(1), I(2), I(3), I(4), I(5), D(2)}, 2}, // from level 1: only the next
        {9.0f, {}, 2, {C, I(1), I(2), I(3), I(4), I(5), I(6)}, 2}, // levels never go down
        {9.0f, {}, 6, {C, I(1), I(2), I(3), I(4), I(5), I(6)}, 6}, // destroyed stays
    };
    for (const Case& c : cases) {
        const Plan plan = PlanImpact(c.other, Grade(c.severity), c.current, true);
        // Only the first mCount entries are compared, and comparing whole vectors checks both
        // order and count.
        EXPECT_EQ(std::vector<u32>(plan.mKeys, plan.mKeys + plan.mCount), c.want) << c.severity;
        EXPECT_EQ(plan.mNewLevel, c.newLevel) << c.severity;
    }
    // Without visual damage the impact stimuli still go, the level stays.
    const Plan quiet = PlanImpact({}, Grade(5.0f), 0, false);
    // The six keys are "COLLISION" and five impact stimuli; no damage key follows.
    EXPECT_EQ(quiet.mCount, 6u);
    EXPECT_EQ(quiet.mNewLevel, 0u);
    EXPECT_EQ(Grade(-3.0f).mImpacts, 0u);
}

} // namespace

} // namespace DamageZoneTests
