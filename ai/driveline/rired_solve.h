// The speed plan along the racing line: a forward pass from the car's speed
// limited by engine reach, grip in the bend (a friction ellipse with bank,
// slope and downforce), jumps and each gate's cap, then a backward pass that
// brakes in time for every slower gate ahead. Point-mass model, 32-bit floats.
#pragma once
#include "ai/driveline/road_gate.h"

namespace driveline {

using gate_ring = gate_vector<78>;

} // namespace driveline

// A car's handling figures, per unit mass where they carry one.
struct ai_handling_stats {
    float curve_factor = 2.25f;    // weight of the squared curvature in the effective curvature
    float power_nos = 0.0f;        // W/kg with nitrous
    float power = 0.0f;            // W/kg
    float grip_lateral = 0.0f;     // friction coefficient
    float grip_longitudinal = 0.0f;
    float downforce = 0.0f;        // per kg: times v^2 an acceleration
    float drag = 0.0f;             // per kg: times v^2 a deceleration

    // From the car's figures: torque N m at rpm, mass kg, the nitrous boost
    // (its collection's first value) and the tyre grip. A mass of 0 gives
    // per-mass figures of 0, not infinities.
    void setup(float mass, float down_coefficient, float drag_coefficient, float torque, float rpm, float nos_boost,
               float tyre_grip);
};

// What the speed solve reads: the figures scaled by the AI's aggression and speed level.
struct zqf_acceleration_model {
    zqf_acceleration_model(const ai_handling_stats& stats, float brake_aggression, float corner_aggression,
                           float rired_level);
    float curve_factor, power_nos, power, grip_lateral, grip_longitudinal, downforce, drag;
    float gravity = 9.8f;
};

namespace driveline {

// Over S, P_0..P_{n-1}: segment lengths, smoothed curvature (curv[i + 1]
// belongs to gate i, curv[0] to S) and smoothed slope. n = the ring's count.
// The bends at S and gate 0 take the leg S -> P_0 as at least 3 m long,
// stretched back along the unit heading; dist[0] stays its true length.
void calc_dist_curv_slope(const gate_ring& gates, const vec2& start, const vec2& heading, float* dist, float* curv,
                          float* slope);

// Writes every gate's rired; nothing with fewer than 2 gates. v_c m/s; speed_race
// turns on the jump model.
void solve_rired(gate_ring& gates, const vec2& start, const vec2& heading, float v_c, float nitrous_seconds,
                 bool speed_race, const zqf_acceleration_model& model);

// Half the curvature of the circle through three points, signed by the turn
// (a x b) / (|a| |b| |a + b|); 0 where a length is 0.
float curvature_value(const vec2& a, const vec2& b);

// The corner speed limit (m/s; 10000 with no limit) for a curvature value,
// slant, slope and grip factor.
float corner_limit(const zqf_acceleration_model& m, float curvature, float slant, float slope, float grip);

// The car's flight over one segment of a speed race: height above the road h
// (m) and vertical speed w (m/s), carried from gate to gate.
struct air_state {
    float h = 0.0f;
    float w = 0.0f;
};
struct jump_step_result {
    float grip;   // 1 on the road, down to 0.2 from 0.21 m up
    float limit;  // m/s; the largest float below 5 m of air
};
// Over a segment of length d (m) entered at v_prev (m/s) whose road rises by dh (m).
jump_step_result jump_step(air_state& air, float d, float v_prev, float dh);

// The signed radius of the circle through a, b, c (the centre's side of the
// chord a->b gives the sign) and its centre; 0 when straight (bisectors within
// 1e-4 of parallel, or the centre 600 m or more along the first).
float calculate_circle_center(const vec2& a, const vec2& b, const vec2& c, vec2& centre);

// One gate of the curve look-ahead.
struct RoadInfo {
    vec2 point;   // middle of the race-line band
    float radius; // signed, 0 straight
    vec2 centre;
    vec2 dir;
    float half_width;
};
// The next bend among gates start.. (at most count of them, within the ring's
// slots): its signed radius, centre and first and last gates. False with fewer
// than 10 gates or no bend of 4 consistent gates. info: 78 records of scratch.
bool look_ahead_for_curve(const gate_ring& gates, int count, vec2& centre, float& radius, int& first, int& last,
                          int start, RoadInfo* info);

// The braking-demand level 0..2 after demand D (m/s^2): a level changes only
// 10 past the acceleration between the levels.
int turn_indicator_level(int level, float demand);

} // namespace driveline
