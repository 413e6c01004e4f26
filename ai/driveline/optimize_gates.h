// The racing-line optimiser: moves each gate's line across its band so the
// line through the gates bends as little as possible (weighted per gate),
// pulled towards each gate's reference by its stiffness and kept inside the
// limits. Damped Gauss-Newton: a Gauss-Seidel sweep of one-gate steps, then
// runs of free gates solved together through a five-diagonal band system.
#pragma once
#include "ai/driveline/band_matrix.h"
#include "ai/driveline/road_gate.h"

namespace driveline {

using gate_ring = gate_vector<78>;

// One-gate steps over gates from..to-1, each seeing the moved points before it.
void mixed_stepper(gate_ring& gates, const vec2& start, const vec2& heading, int from, int to);
// The Gauss-Newton step of the run from..to-1, to-from floats from the heap
// (the caller frees them); null when the heap cannot give a vector.
float* mixed_solver(gate_ring& gates, const vec2& start, const vec2& heading, float start_weight, int from, int to,
                    scratch_heap& heap);

using stepper_fn = void (*)(gate_ring&, const vec2&, const vec2&, int, int);
using solver_fn = float* (*)(gate_ring&, const vec2&, const vec2&, float, int, int, scratch_heap&);

// One pass over gates 0..n-1: runs of free gates by the solver (at most half
// its step, no gate moved over 0.2 m or past a limit, lines within 1 mm of a
// limit snapped onto it), the rest one gate at a time by the stepper. A gate
// whose line is exactly on a limit is pinned.
void optimize_gates(gate_ring& gates, int n, const vec2& start, const vec2& heading, float start_weight,
                    stepper_fn stepper, solver_fn solver, scratch_heap& heap);

// The whole optimisation of gates 0..n-1 on the shared scratch heap; an empty
// ring, or no scratch heap, leaves everything untouched.
void zqf_optimize_gates(gate_ring& gates, int n, const vec2& start, const vec2& heading, float start_weight);

// The bend residual at a gate: weight * (u x e) / (|u| |e| |u + e|), its
// normalising factor returned in factor (0 where a length is 0). Exposed for tests.
float bend_residual(float weight, const vec2& u, const vec2& e, float& factor);

} // namespace driveline
