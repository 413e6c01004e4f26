// The speed plan: pure acceleration on a flat straight, braking in time for a
// cap, nitrous for its seconds, jumps in speed races, bank in the bend, the
// curve look-ahead and the braking-demand hysteresis.
#include "ai/driveline/rired_solve.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using driveline::gate_ring;
using driveline::road_gate;
using driveline::vec2;

constexpr float kSpacing = 3.0f;

gate_ring PlanStraight(unsigned n) {
    gate_ring ring;
    ring.first = 60;
    for (unsigned k = 0; k < n; ++k) {
        road_gate g{};
        g.pos = {0.0f, kSpacing * float(k)};
        g.dir = {1.0f, 0.0f};
        g.left = -5.0f;
        g.right = 5.0f;
        g.rired_limit = FLT_MAX;
        ring.push_back(g);
    }
    return ring;
}
const vec2 kPlanStart{0.0f, -kSpacing};
const vec2 kPlanHeading{0.0f, 1.0f};

ai_handling_stats Stats() {
    ai_handling_stats s;
    s.power = 100.0f;
    s.power_nos = 160.0f;
    s.grip_lateral = 1.0f;
    s.grip_longitudinal = 1.0f;
    s.downforce = 0.0f;
    s.drag = 0.0004f;
    return s;
}
const zqf_acceleration_model kModel(Stats(), 1.0f, 1.0f, 1.0f);

// v^2 gained over one segment on the flat, pulling with power P.
float Gain(float v, float power) {
    const float drive = std::fmin(1.0f * 9.8f, power / std::fmax(v, 13.8888893f));
    return 2.0f * kSpacing * (drive - kModel.drag * v * v);
}

TEST(RiredPlan, AFlatStraightIsPureAcceleration) {
    gate_ring ring = PlanStraight(40);
    driveline::solve_rired(ring, kPlanStart, kPlanHeading, 20.0f, 0.0f, false, kModel);
    float v = 20.0f;
    for (unsigned k = 0; k < ring.count; ++k) {
        v = std::sqrt(v * v + Gain(v, kModel.power));
        EXPECT_NEAR(ring[k].rired, v, 1e-3f * v) << k;
        v = ring[k].rired;
    }
    // Fewer than two gates: nothing is written.
    gate_ring one = PlanStraight(1);
    one[0].rired = -1.0f;
    driveline::solve_rired(one, kPlanStart, kPlanHeading, 20.0f, 0.0f, false, kModel);
    EXPECT_EQ(one[0].rired, -1.0f);
}

TEST(RiredPlan, ACapSlowsTheGatesBeforeItNoFasterThanBrakingAllows) {
    gate_ring ring = PlanStraight(40);
    gate_ring free = PlanStraight(40);
    ring[25].rired_limit = 10.0f;
    driveline::solve_rired(ring, kPlanStart, kPlanHeading, 20.0f, 0.0f, false, kModel);
    driveline::solve_rired(free, kPlanStart, kPlanHeading, 20.0f, 0.0f, false, kModel);
    EXPECT_EQ(ring[25].rired, 10.0f);
    EXPECT_LT(ring[24].rired, free[24].rired);
    EXPECT_EQ(ring[0].rired, free[0].rired);  // far enough back to be untouched
    for (unsigned k = 0; k < 25; ++k) {
        const float v = ring[k].rired, next = ring[k + 1].rired;
        const float most = next * next + 2.0f * kSpacing * (9.8f + kModel.drag * v * v);
        EXPECT_LE(v * v, most * 1.0001f) << k;
        EXPECT_LE(v, free[k].rired) << k;
    }
}

// A car about to pass gate 0 plans as it did a cookie back. Its start leg,
// centimetres long, otherwise points along its small sideways offset from the
// line point: the plan read a bend of a few metres' radius at gate 0 and fell
// by up to a third until the gate was passed.
TEST(RiredPlan, NearingGateZeroBesideTheLineKeepsThePlan) {
    gate_ring reference = PlanStraight(40);
    driveline::solve_rired(reference, kPlanStart, kPlanHeading, 30.0f, 0.0f, false, kModel);
    struct Case { float aside, shortOfGate0; };
    const Case cases[] = {{0.05f, 2.9f}, {0.05f, 1.0f}, {0.05f, 0.2f}, {0.05f, 0.05f}, {-0.03f, 0.02f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        gate_ring ring = PlanStraight(40);
        driveline::solve_rired(ring, vec2{c.aside, -c.shortOfGate0}, kPlanHeading, 30.0f, 0.0f, false, kModel);
        for (unsigned k = 0; k < 10; ++k) {
            EXPECT_NEAR(ring[k].rired, reference[k].rired, 0.5f) << c.aside << " " << c.shortOfGate0 << " gate " << k;
        }
    }
    // A real bend into the first gates still slows the plan: the stretched leg
    // runs along the heading, so a car heading 45 degrees across its line reads the turn.
    gate_ring across = PlanStraight(40);
    driveline::solve_rired(across, vec2{0.0f, -0.05f}, vec2{std::sin(0.8f), std::cos(0.8f)}, 30.0f, 0.0f, false,
                           kModel);
    EXPECT_LT(across[0].rired, 0.9f * reference[0].rired);
}

TEST(RiredPlan, NitrousPowersTheGatesReachedWithinItsSeconds) {
    ai_handling_stats plainStats = Stats();
    plainStats.power_nos = plainStats.power;
    const zqf_acceleration_model plain(plainStats, 1.0f, 1.0f, 1.0f);
    gate_ring none = PlanStraight(60), two = PlanStraight(60), all = PlanStraight(60), reference = PlanStraight(60);
    driveline::solve_rired(none, kPlanStart, kPlanHeading, 14.0f, 0.0f, false, kModel);
    driveline::solve_rired(two, kPlanStart, kPlanHeading, 14.0f, 2.0f, false, kModel);
    driveline::solve_rired(all, kPlanStart, kPlanHeading, 14.0f, 1000.0f, false, kModel);
    driveline::solve_rired(reference, kPlanStart, kPlanHeading, 14.0f, 1000.0f, false, plain);
    float time = 0.0f, v = 14.0f;
    for (unsigned k = 0; k < 60; ++k) {
        EXPECT_EQ(none[k].rired, reference[k].rired) << k;  // 0 s: plain power from the first gate
        // The gate reached on nitrous is the one after each gate passed within 2 s.
        if (time < 2.0f) EXPECT_EQ(two[k].rired, all[k].rired) << k;
        else EXPECT_LT(two[k].rired, all[k].rired) << k;
        EXPECT_GT(two[k].rired, none[k].rired) << k;
        const float d = k == 0 ? kSpacing : kSpacing;
        time += 2.0f * d / (v + two[k].rired);
        v = two[k].rired;
    }
}

TEST(RiredPlan, AirborneGripAndTheJumpLimit) {
    struct Case { float air, grip, limit; };
    const Case cases[] = {
        {0.0f, 1.0f, FLT_MAX}, {0.05f, 1.0f, FLT_MAX}, {0.13f, 0.6f, FLT_MAX}, {0.21f, 0.2f, FLT_MAX},
        {5.0f, 0.2f, FLT_MAX}, {7.0f, 0.2f, 35.7621803f * 0.6f}, {9.0f, 0.2f, 35.7621803f * 0.2f},
        {12.0f, 0.2f, 35.7621803f * 0.2f},
    };
    for (const Case& c : cases) {
        driveline::air_state air;
        air.h = c.air;
        // So fast that the segment takes no time worth falling in.
        const driveline::jump_step_result r = driveline::jump_step(air, 3.0f, 3e6f, 0.0f);
        EXPECT_NEAR(r.grip, c.grip, 1e-4f) << c.air;
        if (c.limit == FLT_MAX) EXPECT_EQ(r.limit, FLT_MAX) << c.air;
        else EXPECT_NEAR(r.limit, c.limit, 1e-3f) << c.air;
    }
    // A 10 m drop after gate 20: a speed race caps that gate at a fifth of 35.76 m/s and brakes for it; other races don't.
    for (bool speedRace : {true, false}) {
        gate_ring ring = PlanStraight(40);
        for (unsigned k = 21; k < 40; ++k) ring[k].height = -10.0f;
        driveline::solve_rired(ring, kPlanStart, kPlanHeading, 30.0f, 0.0f, speedRace, kModel);
        if (speedRace) {
            EXPECT_NEAR(ring[20].rired, 35.7621803f * 0.2f, 1e-3f);
            EXPECT_LT(ring[19].rired, 11.0f);  // braked for it over 3 m
        } else {
            EXPECT_GT(ring[20].rired, 30.0f);
        }
    }
}

TEST(RiredPlan, ABankIntoTheBendRaisesTheCornerLimit) {
    for (float k : {0.02f, -0.02f}) {
        const float flat = driveline::corner_limit(kModel, k, 0.0f, 0.0f, 1.0f);
        const float into = driveline::corner_limit(kModel, k, k > 0 ? -0.1f : 0.1f, 0.0f, 1.0f);
        const float away = driveline::corner_limit(kModel, k, k > 0 ? 0.1f : -0.1f, 0.0f, 1.0f);
        EXPECT_GT(into, flat) << k;
        EXPECT_LT(away, flat) << k;
    }
    // No bend, or downforce enough to hold any speed: no limit.
    EXPECT_EQ(driveline::corner_limit(kModel, 0.0f, 0.0f, 0.0f, 1.0f), 10000.0f);
    // Less grip in the air lowers the limit by its square root.
    EXPECT_NEAR(driveline::corner_limit(kModel, 0.02f, 0.0f, 0.0f, 0.25f),
                0.5f * driveline::corner_limit(kModel, 0.02f, 0.0f, 0.0f, 1.0f), 1e-4f);
}

// Gates along an arc of radius r (m) turning right, 3 m apart, after a straight lead of `lead` gates.
gate_ring Bend(float r, unsigned lead, unsigned n) {
    gate_ring ring = PlanStraight(lead);
    const float step = kSpacing / r;
    const vec2 origin{0.0f, kSpacing * float(lead)};
    for (unsigned k = 0; ring.count < n; ++k) {
        const float a = step * float(k);
        road_gate g{};
        g.pos = {origin.x + r - r * std::cos(a), origin.y + r * std::sin(a)};
        g.dir = {std::cos(a), -std::sin(a)};
        g.left = -5.0f;
        g.right = 5.0f;
        g.rired_limit = FLT_MAX;
        ring.push_back(g);
    }
    return ring;
}

TEST(RiredPlan, TheLookAheadFindsTheBendAndNeedsTenGates) {
    driveline::RoadInfo info[78];
    vec2 centre{};
    float radius = 0.0f;
    int first = 0, last = 0;
    const gate_ring bend = Bend(40.0f, 10, 60);
    ASSERT_TRUE(driveline::look_ahead_for_curve(bend, 78, centre, radius, first, last, 0, info));
    EXPECT_NEAR(std::fabs(radius), 40.0f, 2.0f);
    EXPECT_GE(first, 4);
    EXPECT_LT(first, 14);
    EXPECT_GT(last, first);
    EXPECT_FALSE(driveline::look_ahead_for_curve(PlanStraight(40), 78, centre, radius, first, last, 0, info));
    EXPECT_FALSE(driveline::look_ahead_for_curve(Bend(40.0f, 0, 9), 78, centre, radius, first, last, 0, info));
    // Inside the bend the plan holds the corner limit of its curvature value
    // (half the circle's curvature) while the same stretch of straight is faster.
    gate_ring planned = Bend(40.0f, 10, 60), straight = PlanStraight(60);
    driveline::solve_rired(planned, kPlanStart, kPlanHeading, 25.0f, 0.0f, false, kModel);
    driveline::solve_rired(straight, kPlanStart, kPlanHeading, 25.0f, 0.0f, false, kModel);
    const float k = 1.0f / 80.0f;
    EXPECT_NEAR(planned[40].rired, std::sqrt(9.8f / (k + 2.25f * k * k)), 0.2f);
    EXPECT_LT(planned[40].rired, straight[40].rired);
}

TEST(RiredPlan, BrakingDemandChangesLevelOnlyPastTen) {
    struct Case { int level; float demand; int next; };
    const Case cases[] = {
        {0, 10.0f, 0}, {0, 10.5f, 1}, {1, -9.5f, 1}, {1, -10.5f, 0}, {1, 70.5f, 2},
        {2, 50.5f, 2}, {2, 49.5f, 1}, {2, 10.0f, 1}, {0, 100.0f, 2}, {2, -20.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(driveline::turn_indicator_level(c.level, c.demand), c.next) << c.level << " " << c.demand;
}

TEST(RiredPlan, HandlingFiguresPerMassAndScaled) {
    ai_handling_stats s;
    s.setup(1000.0f, 2.0f, 0.3f, 400.0f, 5000.0f, 0.5f, 1.2f);
    EXPECT_NEAR(s.power, 0.8f * 400.0f * 5000.0f * 0.104719758f / 1000.0f, 1e-3f);
    EXPECT_NEAR(s.power_nos, 1.5f * s.power, 1e-3f);
    EXPECT_NEAR(s.grip_lateral, 0.612f, 1e-6f);
    EXPECT_NEAR(s.grip_longitudinal, 0.912f, 1e-6f);
    EXPECT_FLOAT_EQ(s.downforce, 0.002f);
    const zqf_acceleration_model m(s, 0.5f, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(m.power, s.power * 0.125f);
    EXPECT_FLOAT_EQ(m.grip_longitudinal, s.grip_longitudinal * 0.5f);
    EXPECT_FLOAT_EQ(m.grip_lateral, s.grip_lateral * 2.0f);
    EXPECT_EQ(m.gravity, 9.8f);
    // No mass: per-mass figures are 0, not infinite.
    s.setup(0.0f, 2.0f, 0.3f, 400.0f, 5000.0f, 0.5f, 1.2f);
    EXPECT_EQ(s.power, 0.0f);
    EXPECT_EQ(s.downforce, 0.0f);
    EXPECT_EQ(s.drag, 0.0f);
}

} // namespace

namespace {

TEST(RiredPlan, CoincidentGatesPlanFiniteSpeeds) {
    for (bool speedRace : {false, true}) {
        gate_ring ring = PlanStraight(20);
        ring[5].pos = ring[4].pos;  // a zero-length segment
        ring[5].height = 1.0f;      // and a step on it
        driveline::solve_rired(ring, ring[0].pos, kPlanHeading, 0.0f, 0.0f, speedRace, kModel);  // standing on gate 0
        for (unsigned k = 0; k < ring.count; ++k) {
            EXPECT_TRUE(std::isfinite(ring[k].rired)) << k << " " << speedRace;
            EXPECT_GE(ring[k].rired, 0.0f);
        }
    }
}

} // namespace
