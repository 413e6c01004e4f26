// The racing-line optimiser: a straight centred line stays, pinned gates are
// left to the one-gate steps, solver steps are damped, capped and snapped to
// the limits, the stiffness pull, and the band LU against a dense solve.
#include "ai/driveline/optimize_gates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using driveline::gate_ring;
using driveline::road_gate;
using driveline::vec2;

// n gates 3 m apart along +z from z = 0, across the road along +x, band [-5, 5].
gate_ring BandStraight(unsigned n) {
    gate_ring ring;
    ring.first = 70;  // the ring wraps
    for (unsigned k = 0; k < n; ++k) {
        road_gate g{};
        g.pos = {0.0f, 3.0f * float(k)};
        g.dir = {1.0f, 0.0f};
        g.left = g.road_left = -5.0f;
        g.right = g.road_right = 5.0f;
        g.weight = 1.0f;
        ring.push_back(g);
    }
    return ring;
}
const vec2 kBandStart{0.0f, -3.0f};
const vec2 kBandHeading{0.0f, 1.0f};

struct ScratchHeap {
    AIHeapRef ref;
    driveline::scratch_heap& get() { return ref->heap; }
};

TEST(RacingLine, AStraightCentredLineDoesNotMove) {
    gate_ring ring = BandStraight(30);
    driveline::zqf_optimize_gates(ring, 15, kBandStart, kBandHeading, 1.0f);
    for (unsigned k = 0; k < ring.count; ++k) EXPECT_EQ(ring[k].line, 0.0f) << k;
    // An empty ring is left alone and makes no heap.
    gate_ring empty;
    driveline::zqf_optimize_gates(empty, 5, kBandStart, kBandHeading, 1.0f);
    EXPECT_EQ(AIHeapRef::refcount, 0);
}

TEST(RacingLine, AStepperVisitPullsByStiffnessWhenNothingBends) {
    // On the straight every bend is zero; the three residuals on gate 5 have
    // derivatives -3c, 6c, -3c with c = 1 / (3 * 3 * 6), so their squares sum to 1/54.
    struct Case { float stiffness, ref, line; };
    const Case cases[] = {
        {1.0f, 1.0f, 54.0f / 55.0f},
        {0.0f, 1.0f, 0.0f},
        {100.0f, 10.0f, 5.0f},  // stays within the limit
        {2.0f, -1.0f, -2.0f * 54.0f / 109.0f},
    };
    for (const Case& c : cases) {
        gate_ring ring = BandStraight(12);
        ring[5].stiffness = c.stiffness;
        ring[5].line_ref = c.ref;
        driveline::mixed_stepper(ring, kBandStart, kBandHeading, 5, 6);
        EXPECT_NEAR(ring[5].line, c.line, 1e-5f) << c.stiffness;
        for (unsigned k = 0; k < ring.count; ++k)
            if (k != 5) { EXPECT_EQ(ring[k].line, 0.0f); }
    }
}

std::vector<std::pair<int, int>> gSolved, gStepped;
std::vector<float> gStep;  // what the fake solver answers

void RecordingStepper(gate_ring& g, const vec2& s, const vec2& h, int from, int to) {
    gStepped.push_back({from, to});
    driveline::mixed_stepper(g, s, h, from, to);
}
float* RecordingSolver(gate_ring& g, const vec2& s, const vec2& h, float w, int from, int to,
                       driveline::scratch_heap& heap) {
    gSolved.push_back({from, to});
    return driveline::mixed_solver(g, s, h, w, from, to, heap);
}
float* FakeSolver(gate_ring&, const vec2&, const vec2&, float, int from, int to, driveline::scratch_heap& heap) {
    float* x = static_cast<float*>(heap.alloc((to - from) * sizeof(float)));
    for (int k = from; k < to; ++k) x[k - from] = gStep[k];
    return x;
}

TEST(RacingLine, APinnedGateIsOnlyStepped) {
    ScratchHeap heap;
    gate_ring ring = BandStraight(12);
    ring[5].line = ring[5].right;  // pinned
    ring[2].line = 1.0f;           // a kink for the solver to smooth
    gSolved.clear();
    gStepped.clear();
    driveline::optimize_gates(ring, 10, kBandStart, kBandHeading, 1.0f, &RecordingStepper, &RecordingSolver,
                              heap.get());
    EXPECT_EQ(gSolved, (std::vector<std::pair<int, int>>{{0, 5}, {6, 10}}));
    EXPECT_EQ(gStepped, (std::vector<std::pair<int, int>>{{5, 6}}));
    // The kink eased: gate 2 now lies closer to the line through its neighbours.
    EXPECT_LT(std::fabs(ring[1].line - 2.0f * ring[2].line + ring[3].line), 2.0f);
}

TEST(RacingLine, SolverStepsAreHalvedCappedAndSnapped) {
    struct Case {
        const char* what;
        std::vector<float> lines, step, moved;
    };
    const Case cases[] = {
        // Half of 1 m would be 0.5: the largest move is held to 0.2 m, the others by the same fraction.
        {"capped", {0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, -0.25f}, {0.1f, 0.2f, -0.05f}},
        {"halved", {0.0f, 0.0f}, {0.2f, -0.3f}, {0.1f, -0.15f}},
        // 0.1495 of 0.15 to the right limit leaves 0.0005: snapped onto it.
        {"snapped", {0.0f, 4.85f}, {0.0f, 0.299f}, {0.0f, 0.15f}},
        {"not snapped", {0.0f, 4.85f}, {0.0f, 0.29f}, {0.0f, 0.145f}},
        // Would cross the left limit at half a step: the whole run shortens to reach it exactly.
        {"limited", {-4.9f, 0.0f}, {-0.4f, 0.4f}, {-0.1f, 0.1f}},
    };
    for (const Case& c : cases) {
        ScratchHeap heap;
        gate_ring ring = BandStraight(unsigned(c.lines.size()) + 2);
        for (unsigned k = 0; k < c.lines.size(); ++k) ring[k].line = c.lines[k];
        gStep = c.step;
        driveline::optimize_gates(ring, int(c.lines.size()), kBandStart, kBandHeading, 1.0f, &RecordingStepper,
                                  &FakeSolver, heap.get());
        for (unsigned k = 0; k < c.lines.size(); ++k)
            EXPECT_NEAR(ring[k].line - c.lines[k], c.moved[k], 1e-6f) << c.what << " gate " << k;
        if (std::string(c.what) == "snapped") { EXPECT_EQ(ring[1].line, 5.0f); }
        if (std::string(c.what) == "limited") { EXPECT_EQ(ring[0].line, -5.0f); }
    }
}

TEST(RacingLine, ABendIsCutTowardsItsInsideWithinTheLimits) {
    // A 90-degree bend to the right (x grows): gates on a quarter circle of radius 20 m about (20, 0).
    gate_ring ring;
    for (int k = 0; k < 30; ++k) {
        const float a = 0.05f * float(k);  // radians round the bend
        road_gate g{};
        g.pos = {20.0f - 20.0f * std::cos(a), 20.0f * std::sin(a)};
        g.dir = {std::cos(a), -std::sin(a)};  // left edge towards right edge: towards the centre
        g.left = g.road_left = -4.0f;
        g.right = g.road_right = 4.0f;
        g.weight = 1.0f;
        ring.push_back(g);
    }
    for (int pass = 0; pass < 40; ++pass) driveline::zqf_optimize_gates(ring, 30, kBandStart, kBandHeading, 1.0f);
    float innermost = 0.0f;
    for (unsigned k = 0; k < ring.count; ++k) {
        EXPECT_GE(ring[k].line, ring[k].left);
        EXPECT_LE(ring[k].line, ring[k].right);
        innermost = std::fmax(innermost, ring[k].line);
    }
    EXPECT_GT(innermost, 1.0f);  // the apex is taken on the inside
    EXPECT_EQ(AIHeapRef::refcount, 0);
}

// Dense Gaussian elimination in double, the reference for the band solve.
std::vector<double> DenseSolve(std::vector<std::vector<double>> a, std::vector<double> b) {
    const size_t n = b.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t r = i + 1; r < n; ++r) {
            const double f = a[r][i] / a[i][i];
            for (size_t c = i; c < n; ++c) a[r][c] -= f * a[i][c];
            b[r] -= f * b[i];
        }
    for (size_t i = n; i-- > 0;) {
        for (size_t c = i + 1; c < n; ++c) b[i] -= a[i][c] * b[c];
        b[i] /= a[i][i];
    }
    return b;
}

TEST(RacingLine, TheBandSolveAgreesWithADenseSolve) {
    ScratchHeap heap;
    std::mt19937 rng(5309);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int trial = 0; trial < 60; ++trial) {
        const int n = 1 + int(rng() % 40);
        driveline::math::band_matrix a(heap.get(), n, 5, 2), l(heap.get(), n, 2, 1);
        ASSERT_TRUE(a.ok() && l.ok());
        std::vector<std::vector<double>> dense(n, std::vector<double>(n, 0.0));
        std::vector<float> b(n);
        std::vector<double> bd(n);
        for (int i = 0; i < n; ++i) {
            float off = 0.0f;
            for (int j = i - 2; j <= i + 2; ++j) {
                if (j < 0 || j >= n || j == i) continue;
                const float v = value(rng);
                a(i, j) = v;
                dense[i][j] = v;
                off += std::fabs(v);
            }
            const float d = off + 0.5f + std::fabs(value(rng));
            a(i, i) = d;
            dense[i][i] = d;
            bd[i] = b[i] = value(rng) * 10.0f;
        }
        driveline::math::band_decompose(a, l);
        driveline::math::band_backsub(a, l, b.data());
        const std::vector<double> x = DenseSolve(dense, bd);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 1e-4 * (1.0 + std::fabs(x[i]))) << "n " << n << " row " << i;
    }
}

TEST(RacingLine, AFullHeapSkipsTheRun) {
    ScratchHeap heap;
    gate_ring ring = BandStraight(12);
    ring[2].line = 1.0f;
    std::vector<void*> taken;
    while (void* p = heap.get().alloc(64)) taken.push_back(p);
    EXPECT_EQ(driveline::mixed_solver(ring, kBandStart, kBandHeading, 1.0f, 0, 10, heap.get()), nullptr);
    gSolved.clear();
    driveline::optimize_gates(ring, 10, kBandStart, kBandHeading, 1.0f, &RecordingStepper, &RecordingSolver,
                              heap.get());
    EXPECT_EQ(ring[2].line, 1.0f);  // left for the next update
    for (void* p : taken) heap.get().free(p);
}

} // namespace

namespace {

TEST(RacingLine, CoincidentLinePointsGiveNeutralTerms) {
    // Two gates on one spot (a zero-length segment) and a start on gate 0:
    // their bends count as none, so nothing becomes NaN or moves wildly.
    gate_ring ring = BandStraight(20);
    ring[4].pos = ring[3].pos;
    ring[7].line = 1.0f;
    for (int pass = 0; pass < 5; ++pass) driveline::zqf_optimize_gates(ring, 15, ring[0].pos, kBandHeading, 1.0f);
    for (unsigned k = 0; k < ring.count; ++k) {
        EXPECT_TRUE(std::isfinite(ring[k].line)) << k;
        EXPECT_GE(ring[k].line, ring[k].left);
        EXPECT_LE(ring[k].line, ring[k].right);
    }
    float factor = -1.0f;
    EXPECT_EQ(driveline::bend_residual(1.0f, vec2{0.0f, 0.0f}, vec2{0.0f, 3.0f}, factor), 0.0f);
    EXPECT_EQ(factor, 0.0f);
    EXPECT_EQ(driveline::bend_residual(1.0f, vec2{0.0f, 3e-6f}, vec2{0.0f, 3.0f}, factor), 0.0f);  // under the 5e-11 rule
}

} // namespace
