// Road gates: the ring kept slot for slot with the cookie trail, line data
// carried onto a rebuilt ring, and the race-line crossing search.
#include "ai/driveline/road_gate.h"
#include "tools/track/sample_race_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using driveline::gate_vector;
using driveline::road_gate;

// A cookie on a straight road along +z (so the gates' dir is +x), at z, band [left, right].
NavCookie Cookie(float z, float left = -5.0f, float right = 5.0f) {
    NavCookie c{};
    c.fLeft = {left, z};
    c.fRight = {right, z};
    c.fForward = {0.0f, 1.0f};
    c.fLeftOffset = left;
    c.fRightOffset = right;
    c.fCentre = {0.0f, 0.25f, z};
    return c;
}

// Cookies every 3 m; the i-th added sits at z = 3 i.
void Add(NavCookieTrail& trail, int from, int count) {
    for (int i = from; i < from + count; ++i) trail.AddNew(Cookie(3.0f * float(i)));
}

TEST(RoadGates, GateFromACookie) {
    const road_gate g(Cookie(6.0f, -2.0f, 4.0f));
    EXPECT_EQ(g.pos.x, 0.0f);
    EXPECT_EQ(g.pos.y, 6.0f);
    EXPECT_EQ(g.height, 0.25f);
    EXPECT_EQ(g.dir.x, 1.0f);
    EXPECT_EQ(g.left, -2.0f);
    EXPECT_EQ(g.road_right, 4.0f);
    EXPECT_EQ(g.line, 1.0f);
    EXPECT_EQ(g.line_ref, 1.0f);
    EXPECT_EQ(g.get_forward().y, 1.0f);  // along the road
    EXPECT_EQ(g.rired_limit, FLT_MAX);
    EXPECT_TRUE(g.is_ahead(road_gate(Cookie(9.0f))));
    EXPECT_FALSE(g.is_ahead(road_gate(Cookie(3.0f))));
}

TEST(RoadGates, FillFromTheTrailKeepsCookieSlots) {
    struct Case { int added; unsigned skip; unsigned count; };
    const Case cases[] = {{10, 0, 10}, {10, 4, 6}, {10, 10, 0}, {100, 0, 78}, {100, 5, 73}, {100, 78, 0}};
    for (const Case& c : cases) {
        NavCookieTrail trail;
        Add(trail, 0, c.added);
        gate_vector<78> gates;
        driveline::copy_cookies_to_gates(gates, trail, c.skip);
        EXPECT_EQ(gates.count, c.count) << c.added << "/" << c.skip;
        // The oldest kept gate is in the slot of the oldest kept cookie; skip = n starts after the newest.
        const unsigned oldestKeptSlot = unsigned((trail.NewestSlot() + 1 - trail.Count() + int(c.skip) + 78) % 78);
        EXPECT_EQ(gates.first, oldestKeptSlot) << c.added << "/" << c.skip;
        for (unsigned k = 0; k < gates.count; ++k)
            EXPECT_EQ(gates[k].pos.y, trail.AtSlot(int(gates.first + k)).fCentre.z) << k;
        if (gates.count > 0) { EXPECT_EQ(gates[gates.count - 1].pos.y, trail.Newest().fCentre.z); }
    }
}

TEST(RoadGates, SyncDropsStaleGatesAndKeepsSurvivors) {
    NavCookieTrail trail;
    Add(trail, 0, 78);
    gate_vector<78> gates;
    driveline::copy_cookies_to_gates(gates, trail, 0);
    for (unsigned k = 0; k < gates.count; ++k) gates[k].line = gates[k].rired = float(k);

    Add(trail, 78, 1);  // one new cookie, the oldest falls off
    EXPECT_EQ(driveline::sync_gates_to_cookies(gates, trail, 0), 1u);
    EXPECT_EQ(gates.count, 78u);
    EXPECT_EQ(gates[0].pos.y, 3.0f);
    EXPECT_EQ(gates[0].line, 1.0f);
    EXPECT_EQ(gates[76].rired, 77.0f);
    EXPECT_EQ(gates[77].pos.y, 3.0f * 78);
    EXPECT_EQ(gates[77].rired, 0.0f);

    // The start would move back one slot (d = 77): nothing dropped, one more old cookie skipped.
    gate_vector<78> ring;
    driveline::copy_cookies_to_gates(ring, trail, 3);
    const unsigned first = ring.first;
    EXPECT_EQ(driveline::sync_gates_to_cookies(ring, trail, 2), 0u);
    EXPECT_EQ(ring.first, first);
    EXPECT_EQ(ring.count, 75u);

    // Further than the ring holds: every gate is stale.
    gate_vector<78> few;
    driveline::copy_cookies_to_gates(few, trail, 70);
    few[0].line = 42.0f;
    Add(trail, 79, 20);
    EXPECT_EQ(driveline::sync_gates_to_cookies(few, trail, 70), 8u);
    EXPECT_EQ(few[0].line, 0.0f);
    EXPECT_EQ(few[7].pos.y, 3.0f * 98);
}

TEST(RoadGates, LineDataCarriesOntoARebuiltRing) {
    // Old gates at z = 3, 6, ..., 30 with line = z / 10; new gates from z = 0 to 36 every 1.5 m,
    // the first of them behind the old ring and the last beyond it.
    gate_vector<78> old_gates, new_gates;
    for (int i = 1; i <= 10; ++i) {
        road_gate g(Cookie(3.0f * float(i)));
        g.line = g.line_ref = 0.05f * float(i);
        g.rired = float(i);
        old_gates.push_back(g);
    }
    for (int i = 0; i <= 24; ++i) new_gates.push_back(road_gate(Cookie(1.5f * float(i), -1.0f, 1.0f)));
    driveline::sync_old_to_new_gates(old_gates, new_gates);
    struct Case { unsigned k; float line, rired; };
    const Case cases[] = {
        {0, 0.05f, 1.0f},   // behind the old ring: projected from its oldest gate
        {2, 0.05f, 1.0f},   // level with the oldest
        {3, 0.075f, 1.5f},  // halfway between the first two
        {12, 0.3f, 6.0f},   // level with the old gate at z = 18
        {21, 0.5f, 10.0f},  // past the newest: projected from it
        {24, 0.5f, 10.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(new_gates[c.k].line, c.line, 1e-5f) << c.k;
        EXPECT_NEAR(new_gates[c.k].rired, c.rired, 1e-5f) << c.k;
    }

    // A narrower gate clamps the projected line and reference.
    road_gate wide(Cookie(0.0f, -6.0f, 6.0f)), narrow(Cookie(0.0f, -1.0f, 0.5f));
    wide.line = 4.0f;
    wide.line_ref = -3.0f;
    driveline::project_gate_onto_gate(wide, narrow);
    EXPECT_EQ(narrow.line, 0.5f);
    EXPECT_EQ(narrow.line_ref, -1.0f);
}

TEST(RoadGates, RaceLineCrossings) {
    const road_gate gate(Cookie(10.0f, -5.0f, 5.0f));
    // Straight lines along the road at x = c, crossing the gate line at offset c.
    auto along = [](float x) { return std::vector<bVector2>{{x, 0}, {x, 8}, {x, 16}, {x, 24}}; };
    struct Case { const char* what; std::vector<bVector2> line; bool looping; bool found; float offset; };
    const Case cases[] = {
        {"inside", along(2.0f), true, true, 2.0f},
        {"1.4 m past the right limit: taken", along(6.4f), true, true, 6.4f},
        {"1.6 m past: the only candidate", along(6.6f), true, true, 6.6f},
        {"a later crossing within the limits beats a 1.6 m candidate", {{6.6f, 0}, {6.6f, 12}, {1, 12}, {1, 8}}, false,
         true, 1.0f},
        {"only the closing segment crosses: looping", {{3, 12}, {3, 20}, {3, 30}, {3, 2}}, true, true, 3.0f},
        {"only the closing segment crosses: not looping", {{3, 12}, {3, 20}, {3, 30}, {3, 2}}, false, false, 0.0f},
        {"parallel to the gate", {{-3, 10}, {3, 10}, {6, 10}}, false, false, 0.0f},
        {"one point", {{0, 10}}, true, false, 0.0f},
    };
    for (const Case& c : cases) {
        float out = -99.0f;
        int index = 0;
        EXPECT_EQ(driveline::intersect_drive_line_with_gate(out, gate, c.line, index, c.looping), c.found) << c.what;
        EXPECT_NEAR(out, c.offset, 1e-4f) << c.what;
        if (!c.found && c.line.size() >= 2) { EXPECT_EQ(index, 0) << c.what; }  // back where it started
    }

    // Band limits: the crossings clamped into the gate, or the limits themselves in a drag race.
    for (bool useEdges : {false, true}) {
        gate_vector<78> gates;
        gates.push_back(gate);
        int ia = 0, ib = 0;
        driveline::copy_lines_to_gates(gates, 0, 1, along(-3.0f), along(6.4f), ia, ib, true, useEdges);
        EXPECT_EQ(gates[0].line_a, useEdges ? -5.0f : -3.0f);
        EXPECT_EQ(gates[0].line_b, 5.0f);
        EXPECT_EQ(gates[0].line_mid, useEdges ? 0.0f : 1.0f);
    }
}

TEST(RoadGates, LineBetweenTheBandAndTheDriftLine) {
    gate_vector<78> gates;
    road_gate g(Cookie(0.0f, -1.0f, 0.5f));
    g.line_a = -2.0f;
    g.line_b = 4.0f;
    gates.push_back(g);
    driveline::copy_line_fraction_to_gates(gates, 0.5f, 0, 1, true, false);
    EXPECT_EQ(gates[0].line, 0.5f);     // 1 between the polylines, held to the right limit
    EXPECT_EQ(gates[0].line_ref, -0.25f);  // untouched
    driveline::copy_line_fraction_to_gates(gates, 0.0f, 0, 1, false, true);
    EXPECT_EQ(gates[0].line_ref, -1.0f);

    // The car's place in the band: the first gate with a band decides; none gives 0.5.
    gate_vector<78> ring;
    for (float z : {0.0f, 3.0f}) {
        road_gate r(Cookie(z));
        r.line_a = -2.0f;
        r.line_b = z == 0.0f ? -2.0f : 2.0f;  // the oldest band is degenerate
        ring.push_back(r);
    }
    EXPECT_EQ(driveline::measure_line_offset(ring, {1.0f, 0.0f}), 0.75f);
    EXPECT_EQ(driveline::measure_line_offset(ring, {9.0f, 0.0f}), 1.0f);
    ring[1].line_b = -2.0f;
    EXPECT_EQ(driveline::measure_line_offset(ring, {1.0f, 0.0f}), 0.5f);

    // Drift line: line_mid 2 in a band [-4, 4] gives q = 2 - 0.5 amount; blend -1 mirrors it.
    struct Case { float blend, amount, left, x; };
    const Case cases[] = {{1.0f, 1.0f, -4.0f, 1.5f}, {0.0f, 1.0f, -4.0f, 0.0f}, {-1.0f, 1.0f, -4.0f, -1.5f},
                          {-3.0f, 1.0f, -4.0f, -1.5f}, {1.0f, 1.0f, -2.0f, 1.0f} /* narrowed off centre */};
    for (const Case& c : cases) {
        road_gate d(Cookie(6.0f, -4.0f, 4.0f));
        d.left = c.left;
        d.line_mid = 2.0f;
        float p[3];
        driveline::drift_line_point(d, c.blend, c.amount, p);
        EXPECT_FLOAT_EQ(p[0], c.x) << c.blend << " " << c.left;
        EXPECT_EQ(p[1], 0.25f);
        EXPECT_EQ(p[2], 6.0f);
    }
}

} // namespace

namespace {

// One ring laid round the whole sample circuit, a gate every few metres from
// the centreline between the road's edges: both band polylines of the sample
// race line cross every gate within its limits, searching on from the cached segments.
TEST(RoadGates, SampleRaceLineCrossesEveryGateRoundTheCircuit) {
    kltools::RaceLinePolylines line;
    std::string error;
    ASSERT_TRUE(kltools::DevelopmentRaceLine(&line, &error)) << error;
    ASSERT_GT(line.mLineA.size(), 78u);
    // Cookies from the band itself, offset along the loop so gates fall between the polylines' points.
    int ia = 0, ib = 0, best = 0, missed = 0, gatesLaid = 0;
    const size_t n = line.mLineA.size();
    for (size_t start = 0; start < n; start += 78) {
        gate_vector<78> gates;
        for (size_t k = start; k < std::min(n, start + 78); ++k) {
            const bVector2& a0 = line.mLineA[k];
            const bVector2& a1 = line.mLineA[(k + 1) % n];
            const bVector2& b0 = line.mLineB[k];
            const bVector2& b1 = line.mLineB[(k + 1) % n];
            NavCookie c{};
            c.fLeft = {0.5f * (a0.x + a1.x), 0.5f * (a0.y + a1.y)};
            c.fRight = {0.5f * (b0.x + b1.x), 0.5f * (b0.y + b1.y)};
            const float half = 0.5f * std::hypot(c.fRight.x - c.fLeft.x, c.fRight.y - c.fLeft.y) + 1.5f;
            c.fLeftOffset = -half;
            c.fRightOffset = half;
            c.fCentre = {0.5f * (c.fLeft.x + c.fRight.x), line.mHeightA[k], 0.5f * (c.fLeft.y + c.fRight.y)};
            gates.push_back(road_gate(c));
        }
        for (unsigned k = 0; k < gates.count; ++k, ++gatesLaid) {
            float oa, ob, ob2;
            const bool fa = driveline::intersect_drive_line_with_gate(oa, gates[k], line.mLineA, ia, true);
            const bool fb = driveline::intersect_drive_line_with_gate(ob, gates[k], line.mLineB, ib, true);
            const bool fc = driveline::intersect_drive_line_with_gate(ob2, gates[k], line.mBest, best, true);
            if (!fa || !fb || !fc || !(oa < ob) || ob2 < oa - 0.01f || ob2 > ob + 0.01f) ++missed;
        }
    }
    EXPECT_EQ(gatesLaid, int(n));
    EXPECT_EQ(missed, 0);
}

} // namespace
