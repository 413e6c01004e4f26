// Pieces of the per-tick gate upkeep that hold no car state: undoing a tick's
// temporary gate changes with the speed caps of a slowing car, and the drift
// of the line beyond the optimised gates towards a target band fraction, the
// line's start held into gate 0's limits, and the way a car takes to its line.
#pragma once
#include "ai/driveline/road_gate.h"

namespace driveline {

// Limits back to the road's, the reference onto the line, no stiffness; and
// from `from` at speed v (m/s) slowing at `deceleration` (m/s^2, <= 0) along
// the line points, each gate's cap = max(cap, the speed left there).
template <int N>
void reset_gate_changes(gate_vector<N>& gates, const vec2& from, float v, float deceleration, float cap) {
    vec2 previous = from;
    for (unsigned k = 0; k < gates.count; ++k) {
        road_gate& g = gates[k];
        g.left = g.road_left;
        g.right = g.road_right;
        g.line_ref = g.line;
        g.stiffness = 0.0f;
        const vec2 here = g.get_cross();
        const float v2 = v * v + 2.0f * deceleration * math::length(here - previous);
        previous = here;
        v = v2 > 0.0f ? std::sqrt(v2) : 0.0f;
        g.rired_limit = cap > v ? cap : v;
    }
}

// The band fraction f moved towards target by at most force * q / clamp(width, 1, 5),
// q rising from 0 at 30 km/h to 1 at 80 km/h of speed (m/s).
inline float drift_line_fraction(float f, float target, float force, float speed, float width) {
    const float q = std::fmin(1.0f, std::fmax(0.0f, (speed - 8.33333397f) / 13.8888893f));
    const float limit = force * q / std::fmin(5.0f, std::fmax(1.0f, width));
    return f + std::fmin(limit, std::fmax(-limit, target - f));
}

// Where the line starts for the optimiser and the speed plan: the car's place
// s, held across gate 0 into its limits. The line cannot leave gate 0's
// limits, so a car outside them would start with a sideways step to gate 0
// whose bend grows without bound as the car nears the gate (a few
// centimetres short of it, a step of a few decimetres reads as a turn of a
// few metres' radius and the plan falls to walking pace). Held in, the start
// lies behind gate 0 on its edge and the line runs along the road from it; a
// car within the limits starts where it is.
inline vec2 held_line_start(const road_gate& gate0, const vec2& s) {
    const float across = (s - gate0.pos) * gate0.dir;
    const float held = across < gate0.left ? gate0.left : (across > gate0.right ? gate0.right : across);
    return s + (held - across) * gate0.dir;
}

// A car farther from gate 0's line point than the road is wide (gate 0's band
// as built) lies beside its road.
inline bool beside_road(const road_gate& gate0, const vec2& s) {
    return math::length(gate0.get_cross() - s) > gate0.road_right - gate0.road_left;
}
// Farther than that from its line's start too, it lies off the road by more
// than the road's width (at a side road's end, say), and gate 0, the first
// cookie ahead of it, lies off to one side: the straight way there cuts
// through whatever lines the side road.
inline bool far_from_road(const road_gate& gate0, const vec2& s) {
    return math::length(held_line_start(gate0, s) - s) > gate0.road_right - gate0.road_left;
}
// Where a car at s heads for its line: the line's start (where the optimiser
// and the speed plan start the line) when it is far from its road, else gate
// 0's line point.
inline vec2 way_to_line(const road_gate& gate0, const vec2& s) {
    return far_from_road(gate0, s) ? held_line_start(gate0, s) : gate0.get_cross();
}

} // namespace driveline
