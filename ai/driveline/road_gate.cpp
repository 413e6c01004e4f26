// The gate record and the race-line crossing search.
#include "ai/driveline/road_gate.h"

namespace driveline {
namespace {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
vec2 V(const bVector2& p) { return {p.x, p.y}; }

} // namespace

road_gate::road_gate(const NavCookie& c) {
    pos = {c.fCentre.x, c.fCentre.z};
    height = c.fCentre.y;
    // Edges that coincide leave a near-zero vector here, because normalize returns such input
    // unchanged; dir is a unit vector only when the edges are apart.
    dir = math::normalize(vec2{c.fRight.x - c.fLeft.x, c.fRight.y - c.fLeft.y});
    left = road_left = line_a = c.fLeftOffset;
    right = road_right = line_b = c.fRightOffset;
    line = line_ref = 0.5f * (c.fLeftOffset + c.fRightOffset);
    line_mid = 0.0f;  // set when the race line is copied in
    weight = 1.0f;
    stiffness = 0.0f;
    rired = 0.0f;
    rired_limit = FLT_MAX;
    slant = 0.0f;
}

void project_gate_onto_gate(const road_gate& src, road_gate& dst) {
    // The source's world point is projected onto this gate's axis, so the offset stays right when
    // the two gates differ in centre or direction; the clamp then fits it to this gate's own
    // limits.
    dst.line = Clamp((src.get_cross() - dst.pos) * dst.dir, dst.left, dst.right);
    dst.line_ref = Clamp((src.pos + src.line_ref * src.dir - dst.pos) * dst.dir, dst.left, dst.right);
    dst.weight = src.weight;
    dst.stiffness = src.stiffness;
    dst.rired = src.rired;
    dst.rired_limit = src.rired_limit;
}

void interpolate_gates_onto_gate(const road_gate& a, const road_gate& b, road_gate& dst) {
    // Solves for where the line through dst cuts the segment a to b. With centres at y 0 and 3 and
    // dst at y 1, dir (1, 0), this gives -1 / -3, so t = 1/3. A parallel gate takes a's values.
    const float den = math::cross(b.pos - a.pos, dst.dir);
    const float t = den != 0.0f ? Clamp(math::cross(dst.pos - a.pos, dst.dir) / den, 0.0f, 1.0f) : 0.0f;
    const float s = 1.0f - t;
    const vec2 x = s * a.get_cross() + t * b.get_cross();
    const vec2 r = s * (a.pos + a.line_ref * a.dir) + t * (b.pos + b.line_ref * b.dir);
    dst.line = Clamp((x - dst.pos) * dst.dir, dst.left, dst.right);
    dst.line_ref = Clamp((r - dst.pos) * dst.dir, dst.left, dst.right);
    dst.weight = s * a.weight + t * b.weight;
    dst.stiffness = s * a.stiffness + t * b.stiffness;
    dst.rired = s * a.rired + t * b.rired;
    dst.rired_limit = s * a.rired_limit + t * b.rired_limit;
}

bool intersect_drive_line_with_gate(float& out, const road_gate& gate, const std::vector<bVector2>& line, int& index,
                                    bool looping) {
    out = 0.0f;
    const int m = int(line.size());
    if (m < 2) return false;
    const vec2 a = gate.pos + gate.left * gate.dir;
    const vec2 e = (gate.pos + gate.right * gate.dir) - a;
    // Brings any cached index, even a negative one, into 0..m-1: -1 with 10 points becomes 9.
    index = ((index % m) + m) % m;
    const int start = index;
    bool have = false;
    float bestErr = 0.0f, bestOffset = 0.0f;
    int bestIndex = start;
    for (;;) {
        const int next = (index + 1) % m;
        bool tested = false;
        if (next != 0 || looping) {
            const vec2 p = V(line[size_t(index)]);
            const vec2 d = V(line[size_t(next)]) - p;
            const float num = math::cross(a - p, e);
            const float den = math::cross(d, e);
            // Parallel and zero-length segments fail this relative test and are stepped over one
            // at a time below.
            if (std::fabs(den) > FLT_EPSILON * std::fabs(num)) {
                tested = true;
                const float t = num / den;
                const vec2 x = p + Clamp(t, 0.0f, 1.0f) * d;
                const float o = (x - gate.pos) * gate.dir;
                // The small slack keeps rounding from losing a crossing that falls on the joint of
                // two segments.
                if (t > -0.001f && t < 1.001f) {
                    // Negative inside the limits, otherwise the metres beyond the nearer one:
                    // limits -5 and 5 with o = 6 give 1, which is accepted, and out stays
                    // unclamped at 6.
                    const float err = std::fmax(gate.left - o, o - gate.right);
                    if (err < 1.5f) {
                        out = o;
                        return true;
                    }
                    if (!have || err < bestErr) {
                        have = true;
                        bestErr = err;
                        bestIndex = index;
                        bestOffset = o;
                    }
                }
                // Skip ahead by the distance from the crossing to the gate, 5 m a segment.
                const vec2 g = gate.pos + Clamp(o, gate.left, gate.right) * gate.dir;
                // 23 m away skips 4 segments. The skip cannot pass the crossing as long as no
                // segment is longer than 5 m.
                int steps = int(math::length(g - x) / 5.0f);
                if (steps < 1) steps = 1;
                if (!looping && steps > m - index - 1) steps = m - index - 1;
                if (steps < 1) steps = 1;
                // Segments not yet passed before the search is back at start; stopping here ends
                // the loop after one lap.
                const int remaining = (start + m - index - 1) % m;
                if (remaining < steps) break;
                index = (index + steps) % m;
            }
        }
        if (!tested) {
            index = next;
            if (index == start) break;
        }
    }
    if (have) {
        index = bestIndex;
        out = bestOffset;
        return true;
    }
    // A failed search gives the caller back its starting segment, wrapped into range.
    index = start;
    return false;
}

} // namespace driveline

namespace driveline {

void drift_line_point(const road_gate& g, float blend, float amount, float out[3]) {
    blend = Clamp(blend, -1.0f, 1.0f);
    const float c = 0.5f * (g.left + g.right);
    const float r = 0.5f * (g.road_left + g.road_right);
    float x = c;
    if (std::fabs(c - r) < 0.5f) {
        const float e = g.line_mid - c;
        const float w = std::fabs(g.left - g.right);
        // The pull grows with line_mid's distance from the centre. For limits -5 and 5, line_mid
        // 2.5 and amount 4, k is 0.5 and q is 0.5; blend -1 then gives -0.5. A zero-width band
        // gets no pull.
        const float k = w > 0.0f ? 2.0f * std::fabs(e) / w : 0.0f;
        const float q = e > 0.0f ? g.line_mid - k * amount : g.line_mid + k * amount;
        x = c + blend * (q - c);
    }
    out[0] = g.pos.x + x * g.dir.x;
    out[1] = g.height;
    out[2] = g.pos.y + x * g.dir.y;
}

} // namespace driveline
