// The speed solve. Figures follow the point-mass model: lateral demand from
// the effective curvature, normal load from gravity over the slope, the bank
// and downforce, and the longitudinal grip the friction ellipse leaves.
#include "ai/driveline/rired_solve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

void ai_handling_stats::setup(float mass, float down_coefficient, float drag_coefficient, float torque, float rpm,
                              float nos_boost, float tyre_grip) {
    constexpr float kRpmToRadPerSecond = 0.104719758f;  // pi / 30
    curve_factor = 2.25f;
    const float per_mass = mass > 0.0f ? 1.0f / mass : 0.0f;
    power = 0.8f * torque * rpm * kRpmToRadPerSecond * per_mass;
    power_nos = power * (1.0f + nos_boost);
    grip_lateral = 0.51f * tyre_grip;
    grip_longitudinal = 0.76f * tyre_grip;
    downforce = down_coefficient * per_mass;
    drag = drag_coefficient * per_mass;
}

zqf_acceleration_model::zqf_acceleration_model(const ai_handling_stats& s, float brake_aggression,
                                               float corner_aggression, float rired_level)
    : curve_factor(s.curve_factor), power_nos(s.power_nos * rired_level * rired_level * rired_level),
      power(s.power * rired_level * rired_level * rired_level), grip_lateral(s.grip_lateral * corner_aggression),
      grip_longitudinal(s.grip_longitudinal * brake_aggression), downforce(s.downforce), drag(s.drag) {}

namespace driveline {

namespace {

constexpr float kMinPowerSpeed = 13.8888893f;  // m/s (50 km/h): the power term is taken at no less
constexpr float kMinJumpSpeed = 0.277777791f;  // m/s (1 km/h): the jump time step is taken at no less
constexpr float kNoLimit = 10000.0f;           // m/s
constexpr float kJumpRired = 35.7621803f;      // m/s (80 mph) just above 5 m of air
constexpr float kHeadingLeg = 3.0f;            // m: the heading's leg into the start, a cookie's spacing

float sqrt0(float x) { return x > 0.0f ? std::sqrt(x) : 0.0f; }
float effective(const zqf_acceleration_model& m, float k) { return std::fabs(k) + m.curve_factor * k * k; }
// The bank helps when slant and curvature have opposite signs.
float signed_bank(float curvature, float slant) { return curvature * slant > 0.0f ? -std::fabs(slant) : std::fabs(slant); }

struct traction {
    float grip_left;  // longitudinal acceleration the ellipse leaves, m/s^2
    float slope_acc;  // m/s^2 against the car uphill
};

traction traction_at(const zqf_acceleration_model& m, float v, float k, float slant, float p, float grip) {
    const float s = signed_bank(k, slant);
    const float lateral = effective(m, k) * v * v;
    const float normal = (s * lateral + grip * m.gravity / std::sqrt(1.0f + p * p)) / std::sqrt(1.0f + s * s) +
                         m.downforce * v * v;
    const float capacity = m.grip_lateral * normal;
    traction t{0.0f, m.gravity * p / std::sqrt(1.0f + p * p)};
    if (!(capacity > 0.0f)) return t;  // no load or no grip: nothing left to drive or brake with
    const float u = lateral / capacity;
    if (u < 1.0f) t.grip_left = m.grip_longitudinal * normal * std::sqrt(1.0f - u * u);
    return t;
}

float reach(const zqf_acceleration_model& m, float v, float k, float slant, float p, float d, float power) {
    const traction t = traction_at(m, v, k, slant, p, 1.0f);
    const float drive = std::fmin(t.grip_left, power / std::fmax(v, kMinPowerSpeed));
    const float a = drive - m.drag * v * v - t.slope_acc;
    return sqrt0(v * v + 2.0f * a * d);
}

float braking(const zqf_acceleration_model& m, float v, float k, float slant, float p, float grip) {
    const traction t = traction_at(m, v, k, slant, p, grip);
    return t.grip_left + m.drag * v * v + t.slope_acc;
}

} // namespace

float curvature_value(const vec2& a, const vec2& b) {
    const float d = math::length(a) * math::length(b) * math::length(a + b);
    return d > 0.0f ? math::cross(a, b) / d : 0.0f;
}

float corner_limit(const zqf_acceleration_model& m, float k, float slant, float p, float grip) {
    const float s = signed_bank(k, slant);
    const float q = grip * m.gravity * (m.grip_lateral + s) / std::sqrt(1.0f + p * p);
    const float d = effective(m, k) * (1.0f - m.grip_lateral * s) - m.grip_lateral * m.downforce * std::sqrt(1.0f + s * s);
    if (d < 1e-8f * q) return kNoLimit;
    return sqrt0(q / d);
}

jump_step_result jump_step(air_state& air, float d, float v_prev, float dh) {
    const float t = d / std::fmax(v_prev, kMinJumpSpeed);
    const float h = air.h - dh + air.w * t - 4.9f * t * t;
    // A segment of no length takes no time: the vertical speed stays.
    if (t > 0.0f) air.w = std::fmax(air.w - 9.8f * t, dh / t);
    jump_step_result r{1.0f - std::fmin(0.8f, std::fmax(0.0f, 5.0f * (h - 0.05f))), FLT_MAX};
    if (h > 5.0f) r.limit = kJumpRired * (1.0f - std::fmin(0.8f, std::fmax(0.0f, (h - 5.0f) / 5.0f)));
    air.h = std::fmax(0.0f, h);
    return r;
}

float calculate_circle_center(const vec2& a, const vec2& b, const vec2& c, vec2& centre) {
    const vec2 ab = b - a, bc = c - b;
    const vec2 ma = a + 0.5f * ab, mb = b + 0.5f * bc;
    // The bisectors: the chords turned a quarter turn, unit length.
    const vec2 da = math::normalize(vec2{-ab.y, ab.x}), db = math::normalize(vec2{-bc.y, bc.x});
    const float k = math::cross(da, db);
    if (std::fabs(k) <= 1e-4f) return 0.0f;
    const float t = math::cross(mb - ma, db) / k;  // ma + t da lies on the second bisector
    if (std::fabs(t) >= 600.0f) return 0.0f;
    centre = ma + t * da;
    const float r = math::length(centre - a);
    return math::cross(ab, centre - a) > 0.0f ? r : -r;
}

bool look_ahead_for_curve(const gate_ring& gates, int count, vec2& centre, float& radius, int& first, int& last,
                          int start, RoadInfo* info) {
    int m = std::min(count, int(gates.count) - start);
    if (start + m >= 78) m = 78 - start;
    if (m < 10) return false;
    for (int j = 0; j < m; ++j) {
        const road_gate& g = gates[unsigned(start + j)];
        info[j] = RoadInfo{g.pos + g.line_mid * g.dir, 0.0f, g.pos, g.dir, 0.5f * std::fabs(g.left - g.right)};
    }
    first = 4;
    last = 8;
    constexpr float kNone = 100000.0f;
    float best = kNone;
    int b = -1, c = 0;
    for (int j = 4; j <= m - 5; ++j) {
        RoadInfo& r = info[j];
        r.radius = calculate_circle_center(info[j - 4].point, r.point, info[j + 4].point, r.centre);
        const float rj = r.radius;
        const bool other_way = best != kNone && ((rj < 0.0f) != (best < 0.0f));
        if (rj == 0.0f || std::fabs(rj) > 2.0f * std::fabs(best) || other_way) {
            if (c > 4) {
                c = rj == 0.0f ? j : j - 1;
                break;
            }
            best = kNone;
            b = -1;
            c = 0;
            continue;
        }
        if (std::fabs(rj) < std::fabs(best)) {
            best = rj;
            b = j;
        }
        ++c;
    }
    if (b == -1 || c < 4) return false;
    const float extent = 12.0f + std::fabs(best);  // m: gates bending tighter than this belong to the bend
    auto belongs = [&](int j, int neighbour) {
        const RoadInfo& r = info[j];
        if (r.radius == 0.0f) return false;
        const vec2 to_centre = (1.0f / r.radius) * (r.centre - r.point);
        if (!(std::fabs(to_centre * r.dir) > 0.97f)) return false;
        const float rn = info[neighbour].radius;
        return std::fabs(r.radius) < extent ||
               (rn != 0.0f && std::fabs(r.radius - rn) / std::fabs(rn) < 0.05f && r.radius < 2.0f * extent);
    };
    first = last = b;
    for (int j = b - 1; j >= 4 && belongs(j, j + 1); --j) first = j;
    for (int j = b + 1; j < c - 4 && belongs(j, j - 1); ++j) last = j;
    first -= 4;
    last += 4;
    radius = calculate_circle_center(info[first].point, info[(first + last) / 2].point, info[last].point, centre);
    first += start;
    last += start;
    return true;
}

int turn_indicator_level(int level, float demand) {
    static constexpr float kLevelAcceleration[2] = {0.0f, 60.0f};
    while (level < 2 && demand > kLevelAcceleration[level] + 10.0f) ++level;
    while (level > 0 && demand < kLevelAcceleration[level - 1] - 10.0f) --level;
    return level;
}

void calc_dist_curv_slope(const gate_ring& gates, const vec2& start, const vec2& heading, float* dist, float* curv,
                          float* slope) {
    const int n = int(gates.count);
    if (n == 0) return;
    float k[78 + 2], s[78 + 2];
    vec2 prev = gates[0].get_cross();
    vec2 in = prev - start;
    dist[0] = math::length(in);
    // The bends at the start and at gate 0 read the start leg as no shorter
    // than the heading leg, stretched back along the heading. A car about to
    // pass gate 0 is centimetres short of it, and the leg's direction is then
    // the car's small sideways offset from the line point, not the way the
    // line runs: 5 cm short and 5 cm aside read as a bend of a few metres'
    // radius, and the plan fell by up to a third until the gate was passed.
    const float short_by = kHeadingLeg - dist[0];
    if (short_by > 0.0f) in = in + short_by * heading;
    k[0] = 0.0f;
    k[1] = 0.25f * curvature_value(kHeadingLeg * heading, in);
    for (int i = 0; i + 1 < n; ++i) {
        const vec2 next = gates[unsigned(i + 1)].get_cross();
        const vec2 out = next - prev;
        dist[i + 1] = math::length(out);
        k[i + 2] = curvature_value(in, out);
        const float dh = gates[unsigned(i + 1)].height - gates[unsigned(i)].height;
        s[i + 2] = dist[i + 1] > 0.0f ? dh / dist[i + 1] : 0.0f;
        in = out;
        prev = next;
    }
    if (n >= 2) k[2] *= 0.5f;
    k[n + 1] = 0.0f;
    s[0] = s[1] = 0.0f;
    s[n + 1] = 0.0f;
    for (int i = 0; i < n; ++i) {
        curv[i] = (k[i] + k[i + 1] + k[i + 2]) / 3.0f;
        slope[i] = (s[i] + s[i + 1] + s[i + 2]) / 3.0f;
    }
}

void solve_rired(gate_ring& gates, const vec2& start, const vec2& heading, float v_c, float nitrous_seconds,
                 bool speed_race, const zqf_acceleration_model& m) {
    const int n = int(gates.count);
    if (n < 2) return;
    float dist[78], curv[78], slope[78], grip[78];
    calc_dist_curv_slope(gates, start, heading, dist, curv, slope);

    float power = nitrous_seconds > 0.0f ? m.power_nos : m.power;
    float next_reach = reach(m, v_c, curv[0], gates[0].slant, slope[0], dist[0], power);
    air_state air;
    air.w = dist[1] > 0.0f ? (gates[1].height - gates[0].height) * v_c / dist[1] : 0.0f;
    float v_prev = v_c, time = 0.0f;
    for (int i = 0; i + 1 < n; ++i) {
        road_gate& g = gates[unsigned(i)];
        float jump = FLT_MAX;
        grip[i] = 1.0f;
        if (speed_race) {
            const jump_step_result r = jump_step(air, dist[i + 1], v_prev, gates[unsigned(i + 1)].height - g.height);
            grip[i] = r.grip;
            jump = r.limit;
        }
        float v = std::fmin(next_reach, jump);
        v = std::fmin(v, corner_limit(m, curv[i + 1], g.slant, slope[i], grip[i]));
        v = std::fmin(v, g.rired_limit);
        g.rired = v;
        const float closing = v_prev + v;
        time = closing > 0.0f ? time + 2.0f * dist[i] / closing : FLT_MAX;
        power = time < nitrous_seconds ? m.power_nos : m.power;
        next_reach = reach(m, v, curv[i + 1], g.slant, slope[i], dist[i + 1], power);
        v_prev = v;
    }
    gates[unsigned(n - 1)].rired = next_reach;

    for (int i = n - 2; i >= 0; --i) {
        road_gate& g = gates[unsigned(i)];
        const float target = gates[unsigned(i + 1)].rired;
        if (!(g.rired > target)) continue;
        const float d = dist[i + 1];
        float v = target;
        for (int it = 0; it < 3; ++it) {
            const float b = braking(m, v, curv[i + 1], g.slant, slope[i], grip[i]);
            const float v1 = sqrt0(target * target + 2.0f * d * b);
            const float b1 = braking(m, v1, curv[i + 1], g.slant, slope[i], grip[i]);
            v = sqrt0(target * target + 2.0f * d * 0.5f * (b + b1));
        }
        if (v < g.rired) g.rired = v;
    }
}

} // namespace driveline
