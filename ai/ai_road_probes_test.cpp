// The AI car's road and world probes: the 200 m limit and end tolerance of
// the world test, the offset across the road, and the bend from the gates.
#include "ai/ai_road_probes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AIProbes, WorldCollisionLimitAndEndTolerance) {
    // A wall across the way at hitZ on a segment along +z; none when hitZ < 0.
    struct Case { const char* what; float length, hitZ, tolerance; bool blocked; };
    const Case cases[] = {
        {"201 m: blocked untested", 201.0f, -1.0f, 0.5f, true},
        {"199 m, nothing between", 199.0f, -1.0f, 0.5f, false},
        {"hit 0.6 m before the end: within tolerance", 10.0f, 9.4f, 0.5f, false},
        {"hit 1 m before the end", 10.0f, 9.0f, 0.5f, true},
        {"hit at the start", 10.0f, 0.0f, 9.0f, true},
    };
    for (const Case& c : cases) {
        bool asked = false;
        float liftSeen = 0.0f;
        auto hit = [&](const UMath::Vector3& a, const UMath::Vector3&, UMath::Vector3& p) {
            asked = true;
            liftSeen = a.y;
            if (c.hitZ < 0.0f) return false;
            p = {0.0f, a.y, c.hitZ};
            return true;
        };
        EXPECT_EQ(AIProbe::WorldCollision({0, 2, 0}, {0, 2, c.length}, 0.5f, c.tolerance, hit), c.blocked) << c.what;
        EXPECT_EQ(asked, c.length < 200.0f) << c.what;
        if (asked) { EXPECT_EQ(liftSeen, 2.5f) << c.what; }
    }
}

TEST(AIProbes, RoadOffsetAcrossTheBand) {
    // Band from x = -4 to x = 4 at z = 10, forward +z.
    NavCookie c{};
    c.fLeft = {-4.0f, 10.0f};
    c.fRight = {4.0f, 10.0f};
    c.fForward = {0.0f, 1.0f};
    struct Case { float x, z, offset; };
    const Case cases[] = {{4.0f, 10.0f, 1.0f}, {-4.0f, 10.0f, -1.0f}, {0.0f, 10.0f, 0.0f}, {2.0f, 10.0f, 0.5f}};
    for (const Case& k : cases) EXPECT_FLOAT_EQ(AIProbe::RoadOffset(c, k.x, k.z), k.offset) << k.x;
    c.fRight = c.fLeft;  // a band of no width
    EXPECT_EQ(AIProbe::RoadOffset(c, 3.0f, 10.0f), 0.0f);
}

TEST(AIProbes, BendFromThreeBandCentres) {
    struct Case { bVector2 p[3]; float radius, angle; };
    const Case cases[] = {
        {{{0, 0}, {1, 1}, {2, 0}}, 1.0f, 0.9273f},
        {{{0, 0}, {1, -1}, {2, 0}}, -1.0f, 0.0f},
        {{{0, 0}, {1, 0}, {2, 0}}, 0.0f, 0.0f},        // collinear
        {{{0, 0}, {1, 0.001f}, {2, 0}}, 0.0f, 0.0f},   // nearly straight: centre too far
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AIProbe::CalculateCircleCenter(c.p[0], c.p[1], c.p[2]), c.radius, 1e-5f) << c.p[1].y;
        // The same points as band centres of gates 3, 6 and 9 of a ring, which counts from its first slot.
        for (unsigned count : {9u, 10u}) {
            driveline::gate_vector<78> gates;
            gates.first = 75;
            gates.count = count;
            for (int i = 0; i < 3; ++i) {
                driveline::road_gate& g = gates[AIProbe::kRoadCurvatureGateNumbers[i]];
                g.pos = {c.p[i].x - 1.0f, c.p[i].y};
                g.dir = {1.0f, 0.0f};
                g.left = -1.0f;
                g.right = 3.0f;
            }
            EXPECT_NEAR(AIProbe::RoadCurvature(gates), count > 9 ? c.radius : 0.0f, 1e-5f) << count;
            EXPECT_NEAR(AIProbe::CornerAngle(gates), count > 9 ? c.angle : 0.0f, 1e-4f) << count;
        }
    }
}

} // namespace
