// The racing-line optimiser's steps. P_k is gate k's line point; the line
// arrives at gate 0 from the start point along the heading and leaves the
// ring's last gate along its forward. Derivatives hold each residual's
// normalising factor fixed (Gauss-Newton).
#include "ai/driveline/optimize_gates.h"

#include <cmath>

namespace driveline {

namespace {

vec2 point(const gate_ring& g, int k) { return g[unsigned(k)].get_cross(); }

// u_k: the segment arriving at gate k.
vec2 segment_in(const gate_ring& g, const vec2& start, int k) {
    // Read from the gates' current lines on each call, so a gate that has already moved in a sweep
    // shows up in the next segment asked for.
    return k == 0 ? point(g, 0) - start : point(g, k) - point(g, k - 1);
}
// e_k: the segment leaving gate k.
vec2 segment_out(const gate_ring& g, const vec2& start, int k) {
    return k + 1 >= int(g.count) ? g[unsigned(k)].get_forward() : segment_in(g, start, k + 1);
}

// The bend at the start point: weight * (H x u0) / (|u0|^2 |H|).
float start_residual(float weight, const vec2& heading, const vec2& u0, float& factor) {
    const float l0 = math::length(u0), lh = math::length(heading);
    const float d = l0 * l0 * lh;
    // A start lying on gate 0's line point, or a zero heading, gives factor 0. The residual and
    // the derivatives scaled by it then vanish instead of dividing by zero.
    factor = d > 0.0f ? weight / d : 0.0f;
    return factor * math::cross(heading, u0);
}

// One residual that depends on a gate's line: value and derivative.
struct term {
    float r, dr;
};

} // namespace

float bend_residual(float weight, const vec2& u, const vec2& e, float& factor) {
    // For weight 1 the residual is half the curvature of the circle through the three points. Two
    // 3 m segments in a straight line give d = 3 * 3 * 6 = 54.
    const float d = math::length(u) * math::length(e) * math::length(u + e);
    factor = d > 0.0f ? weight / d : 0.0f;
    return factor * math::cross(u, e);
}

void mixed_stepper(gate_ring& gates, const vec2& start, const vec2& heading, int from, int to) {
    const int last = int(gates.count) - 1;
    for (int a = from; a < to; ++a) {
        road_gate& g = gates[unsigned(a)];
        // Moving one gate changes at most three bends: the one before it, its own and the one
        // after. The ring's last gate has no bend after it.
        term t[3];
        int nt = 0;
        float c;
        const vec2 u = segment_in(gates, start, a), e = segment_out(gates, start, a);
        if (a == 0) {
            const float r = start_residual(g.weight, heading, u, c);
            t[nt++] = {r, c * math::cross(heading, g.dir)};
        } else {
            const vec2 in = segment_in(gates, start, a - 1);
            const float r = bend_residual(gates[unsigned(a - 1)].weight, in, u, c);
            t[nt++] = {r, c * math::cross(in, g.dir)};
        }
        {
            const float r = bend_residual(g.weight, u, e, c);
            // Moving this gate along dir lengthens u by dir and shortens e by it, so the two
            // cross-product changes combine into dir x (u + e).
            t[nt++] = {r, c * math::cross(g.dir, u + e)};
        }
        if (a != last) {
            const vec2 e1 = segment_out(gates, start, a + 1);
            const float r = bend_residual(gates[unsigned(a + 1)].weight, e, e1, c);
            t[nt++] = {r, c * math::cross(e1, g.dir)};
        }
        // num is half the gradient of the squared residuals plus the stiffness pull, den the
        // matching curvature. On a straight with 3 m spacing, stiffness 1 and a reference 1 m
        // away, num = -1 and den = 1 + 1/54, a step of 54/55 m.
        float num = -g.stiffness * (g.line_ref - g.line), den = g.stiffness;
        for (int k = 0; k < nt; ++k) {
            num += t[k].r * t[k].dr;
            den += t[k].dr * t[k].dr;
        }
        float delta = den > 0.0f ? -num / den : 0.0f;
        if (a != last) {
            const float lo = g.left - g.line, hi = g.right - g.line;
            delta = delta < lo ? lo : (delta > hi ? hi : delta);
        }
        const float moved = g.line + delta;
        // This clamp holds the last gate, which skips the one above, and catches rounding in line
        // + delta. A line past a limit lands on exactly that value, which pinned() tests for.
        g.line = moved < g.left ? g.left : (moved > g.right ? g.right : moved);
        if (a == last) return;
    }
}

// Builds and solves the normal equations for the run, with every gate outside it held still. No
// gate is moved and no limit is applied here; optimize_gates scales the step and applies it.
float* mixed_solver(gate_ring& gates, const vec2& start, const vec2& heading, float start_weight, int from, int to,
                    scratch_heap& heap) {
    const int m = to - from;
    if (m <= 0) return nullptr;
    // A bend ties together three neighbouring gates, so a row reaches two columns to either side:
    // five diagonals.
    math::band_matrix a(heap, m, 5, 2), l(heap, m, 2, 1);
    float* g = static_cast<float*>(heap.alloc(static_cast<unsigned long>(m) * sizeof(float)));
    if (!a.ok() || !l.ok() || g == nullptr) {
        heap.free(g);
        return nullptr;
    }
    for (int k = 0; k < m; ++k) g[k] = 0.0f;
    float c;
    // The bend at the point before the run.
    {
        const road_gate& first = gates[unsigned(from)];
        const vec2 u = segment_in(gates, start, from);
        float r, dr;
        if (from == 0) {
            r = start_residual(start_weight, heading, u, c);
            dr = c * math::cross(heading, first.dir);
        } else {
            const vec2 in = segment_in(gates, start, from - 1);
            r = bend_residual(gates[unsigned(from - 1)].weight, in, u, c);
            dr = c * math::cross(in, first.dir);
        }
        // g gathers the right-hand side, minus derivative times residual, so its signs are
        // opposite to num in mixed_stepper. The back-substitution then overwrites it with the
        // step.
        g[0] -= r * dr;
        a(0, 0) += dr * dr;
    }
    for (int k = 0; k < m; ++k) {
        const int i = from + k;
        const road_gate& gate = gates[unsigned(i)];
        const vec2 u = segment_in(gates, start, i), e = segment_out(gates, start, i);
        const float r = bend_residual(gate.weight, u, e, c);
        // A neighbour outside the run is not an unknown: its derivative is left out, though its
        // position still shapes the bend.
        const bool prev = k > 0, next = k < m - 1;
        const float dp = prev ? c * math::cross(e, gates[unsigned(i - 1)].dir) : 0.0f;
        const float dc = c * math::cross(gate.dir, u + e);
        const float dn = next ? c * math::cross(u, gates[unsigned(i + 1)].dir) : 0.0f;
        g[k] += -r * dc + gate.stiffness * (gate.line_ref - gate.line);
        a(k, k) += dc * dc + gate.stiffness;
        if (prev) {
            g[k - 1] -= r * dp;
            a(k - 1, k - 1) += dp * dp;
            a(k - 1, k) += dp * dc;
            a(k, k - 1) += dc * dp;
        }
        if (next) {
            g[k + 1] -= r * dn;
            a(k + 1, k + 1) += dn * dn;
            a(k, k + 1) += dc * dn;
            a(k + 1, k) += dn * dc;
        }
        if (prev && next) {
            a(k - 1, k + 1) += dp * dn;
            a(k + 1, k - 1) += dn * dp;
        }
    }
    // The bend at the first gate after the run, unless the run ends the ring.
    if (to < int(gates.count)) {
        // Gate to stays put, but its bend still turns with the run's last gate. Without this term
        // the run could smooth itself by pushing a kink onto that gate.
        const vec2 u = segment_in(gates, start, to), e = segment_out(gates, start, to);
        const float r = bend_residual(gates[unsigned(to)].weight, u, e, c);
        const float dr = c * math::cross(e, gates[unsigned(to - 1)].dir);
        g[m - 1] -= r * dr;
        a(m - 1, m - 1) += dr * dr;
    }
    math::band_decompose(a, l);
    math::band_backsub(a, l, g);
    return g;
}

namespace {
bool pinned(const road_gate& g) { return g.line == g.left || g.line == g.right; }
} // namespace

// Splits 0..n-1 into consecutive runs, visiting each gate once. With ten gates and only gate 5
// pinned, the solver gets 0..4, the stepper gate 5 and the solver 6..9. n must not exceed the
// ring's count.
void optimize_gates(gate_ring& gates, int n, const vec2& start, const vec2& heading, float start_weight,
                    stepper_fn stepper, solver_fn solver, scratch_heap& heap) {
    const int last = int(gates.count) - 1;
    int j = 0;
    while (j < n) {
        if (!pinned(gates[unsigned(j)]) && j + 1 < n && !pinned(gates[unsigned(j + 1)])) {
            int i = j + 1;
            while (i < n && !pinned(gates[unsigned(i)])) ++i;
            float* x = solver(gates, start, heading, start_weight, j, i, heap);
            if (x != nullptr) {
                // One factor scales the whole run, keeping the step's shape, and each gate can
                // only lower it. Steps of 0.5, 1 and -0.25 m take s from 0.5 to 0.4 to 0.2, giving
                // moves of 0.1, 0.2 and -0.05 m.
                float s = 0.5f;
                for (int k = 0; k < i - j; ++k) {
                    const road_gate& g = gates[unsigned(j + k)];
                    if (x[k] > (g.right - g.line) / s) s = (g.right - g.line) / x[k];
                    else if (x[k] < (g.left - g.line) / s) s = (g.left - g.line) / x[k];
                    if (std::fabs(x[k]) > 0.2f / s) s = 0.2f / std::fabs(x[k]);
                }
                for (int k = 0; k < i - j; ++k) {
                    road_gate& g = gates[unsigned(j + k)];
                    g.line += s * x[k];
                    // Snapping makes the gate pinned, so later passes leave it to the stepper.
                    // From 4.85 with a limit of 5, a move of 0.1495 leaves 0.0005 and the line
                    // becomes 5.
                    if (g.line - g.left < 0.001f) g.line = g.left;
                    else if (g.right - g.line < 0.001f) g.line = g.right;
                }
                heap.free(x);
            }
            // The run is passed over even when the solver returned null; its lines then stay as
            // they were.
            j = i;
        } else {
            // A free gate followed by a pinned one joins the stepped run, since the solver wants
            // two free gates in a row. The test for the last gate must come before the look at i +
            // 1, which would read past the ring.
            int i = j + 1;
            while (i != n && (pinned(gates[unsigned(i)]) || i == last || pinned(gates[unsigned(i + 1)]))) ++i;
            stepper(gates, start, heading, j, i);
            j = i;
        }
    }
}

void zqf_optimize_gates(gate_ring& gates, int n, const vec2& start, const vec2& heading, float start_weight) {
    if (gates.count == 0) return;
    AIHeapRef heap;
    if (!heap) return;
    if (n > int(gates.count)) n = int(gates.count);
    // The sweep comes first because it can move gates onto or off their limits, and that decides
    // how optimize_gates splits the runs.
    mixed_stepper(gates, start, heading, 0, n);
    optimize_gates(gates, n, start, heading, start_weight, &mixed_stepper, &mixed_solver, heap->heap);
}

} // namespace driveline
