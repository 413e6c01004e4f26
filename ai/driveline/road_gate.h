// Road gates: one short segment across the road per navigation cookie, the
// ring of the last 78 kept slot for slot with the cookie trail, carrying line
// data from an old ring to a rebuilt one, and where the race-line polylines
// cross the gates. Horizontal maths only: x is world x, y is world z.
#pragma once
#include "foundation/math/bvector.h"
#include "world/roads/cookie_trail.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace driveline {
namespace math {

template <class T> struct vector_2 {
    T x, y;
    vector_2 operator+(const vector_2& o) const { return {x + o.x, y + o.y}; }
    vector_2 operator-(const vector_2& o) const { return {x - o.x, y - o.y}; }
    T operator*(const vector_2& o) const { return x * o.x + y * o.y; }  // dot
    friend vector_2 operator*(T s, const vector_2& v) { return {s * v.x, s * v.y}; }
};

// 0 at or below a squared length of 5e-11.
inline float length(const vector_2<float>& v) {
    const float sq = v * v;
    return sq <= 5e-11f ? 0.0f : std::sqrt(sq);
}
// Left unchanged when no longer than the single-precision epsilon.
inline vector_2<float> normalize(const vector_2<float>& v) {
    const float l = length(v);
    return l > FLT_EPSILON ? vector_2<float>{v.x / l, v.y / l} : v;
}
inline float cross(const vector_2<float>& a, const vector_2<float>& b) { return a.x * b.y - a.y * b.x; }

} // namespace math

using vec2 = math::vector_2<float>;

struct road_gate {
    road_gate() = default;
    explicit road_gate(const NavCookie& cookie);

    vec2 get_forward() const { return {-dir.y, dir.x}; }
    vec2 get_cross() const { return pos + line * dir; }
    // X lies on this gate's forward side.
    bool is_ahead(const road_gate& x) const { return math::cross(x.pos - pos, dir) < 0.0f; }

    vec2 pos;          // road centre of the cookie
    vec2 dir;          // unit, left edge towards right edge
    float height;      // world y of the centre
    float left;        // offset along dir, negative on the left; narrowed by obstacles
    float right;
    float line_a;      // first race-line polyline's crossing, within [left, right]
    float line_b;
    float line_mid;
    float road_left;   // as built, never narrowed
    float road_right;
    float line;        // the racing line's offset
    float line_ref;    // where the line is pulled to
    float weight;
    float stiffness;
    float rired;       // m/s planned
    float rired_limit; // m/s cap
    float slant;
};
static_assert(sizeof(road_gate) == 19 * 4);

// At most N gates, oldest first; gate k is in slot (first + k) mod N. No bounds checks.
template <int N> struct gate_vector {
    unsigned first = 0;
    unsigned count = 0;
    road_gate slots[N];

    road_gate& operator[](unsigned k) { return slots[(first + k) % N]; }
    const road_gate& operator[](unsigned k) const { return slots[(first + k) % N]; }
    void push_back(const road_gate& g) { slots[(first + count++) % N] = g; }
    void pop_front() {
        first = (first + 1) % N;
        --count;
    }
};

namespace detail {
// Gates from the trail while count < n - skip, in the slots of their cookies.
template <int N>
unsigned append_from_cookies(gate_vector<N>& gates, const CookieTrail<NavCookie, N>& trail, unsigned skip) {
    const unsigned n = unsigned(trail.Count());
    const int h = trail.NewestSlot();
    unsigned added = 0;
    while (skip <= n && gates.count < n - skip) {
        const unsigned k = gates.count;
        const int age = int(n - 1 - skip - k);  // places older than the newest
        gates.slots[(gates.first + k) % N] = road_gate(trail.AtSlot(h - age));
        ++gates.count;
        ++added;
    }
    return added;
}
template <int N> unsigned first_slot(const CookieTrail<NavCookie, N>& trail, unsigned skip) {
    return unsigned((int(skip) + trail.NewestSlot() + N + 1 - trail.Count()) % N);
}
} // namespace detail

template <int N> void copy_cookies_to_gates(gate_vector<N>& gates, const CookieTrail<NavCookie, N>& trail, unsigned skip) {
    gates.count = 0;
    gates.first = detail::first_slot(trail, skip);
    detail::append_from_cookies(gates, trail, skip);
}

template <int N>
unsigned sync_gates_to_cookies(gate_vector<N>& gates, const CookieTrail<NavCookie, N>& trail, unsigned skip) {
    const unsigned target = detail::first_slot(trail, skip);
    const unsigned d = (target + N - gates.first) % N;
    if (d > N - 3) {
        // The start would move back a slot or two: keep the ring, skip as many more cookies.
        skip += N - d;
    } else if (gates.count < d) {
        gates.first = target;
        gates.count = 0;
    } else {
        gates.count -= d;
        gates.first = (gates.first + d) % N;
    }
    return detail::append_from_cookies(gates, trail, skip);
}

void project_gate_onto_gate(const road_gate& src, road_gate& dst);
void interpolate_gates_onto_gate(const road_gate& a, const road_gate& b, road_gate& dst);

template <int N> void sync_old_to_new_gates(const gate_vector<N>& old_gates, gate_vector<N>& new_gates) {
    if (old_gates.count == 0) return;
    unsigned i = 0;
    while (i < new_gates.count && new_gates[i].is_ahead(old_gates[0])) {
        project_gate_onto_gate(old_gates[0], new_gates[i]);
        ++i;
    }
    unsigned j = 1;
    for (; i < new_gates.count; ++i) {
        while (j < old_gates.count && !new_gates[i].is_ahead(old_gates[j])) ++j;
        if (j >= old_gates.count) break;
        interpolate_gates_onto_gate(old_gates[j - 1], old_gates[j], new_gates[i]);
    }
    for (; i < new_gates.count; ++i) project_gate_onto_gate(old_gates[old_gates.count - 1], new_gates[i]);
}

// Where the polyline crosses the gate: index is the caller's cached segment,
// kept between calls. A crossing within 1.5 m of the limits is taken at once;
// otherwise the nearest one found, if any. A line that is not looping never
// uses its closing segment.
bool intersect_drive_line_with_gate(float& out, const road_gate& gate, const std::vector<bVector2>& line, int& index,
                                    bool looping);

// line_a, line_b and line_mid of gates from..to-1: the polylines' crossings,
// or the gate's limits where one has none or use_edges is set.
template <int N>
void copy_lines_to_gates(gate_vector<N>& gates, int from, int to, const std::vector<bVector2>& line_a,
                         const std::vector<bVector2>& line_b, int& index_a, int& index_b, bool looping, bool use_edges) {
    for (int k = from; k < to; ++k) {
        road_gate& g = gates[unsigned(k)];
        float a = g.left, b = g.right;
        if (!use_edges) {
            float o;
            if (intersect_drive_line_with_gate(o, g, line_a, index_a, looping)) a = o;
            if (intersect_drive_line_with_gate(o, g, line_b, index_b, looping)) b = o;
        }
        a = std::fmin(std::fmax(a, g.left), g.right);
        b = std::fmin(std::fmax(b, g.left), g.right);
        g.line_a = a;
        g.line_b = b;
        g.line_mid = 0.5f * (a + b);
    }
}

} // namespace driveline

namespace driveline {

// line and/or line_ref of gates from..to-1 at a fraction between line_a (0) and line_b (1), within the limits.
template <int N>
void copy_line_fraction_to_gates(gate_vector<N>& gates, float fraction, int from, int to, bool set_line, bool set_ref) {
    for (int k = from; k < to; ++k) {
        road_gate& g = gates[unsigned(k)];
        float v = g.line_a + fraction * (g.line_b - g.line_a);
        v = g.left > v ? g.left : std::fmin(g.right, v);
        if (set_line) g.line = v;
        if (set_ref) g.line_ref = v;
    }
}

// Where p (x, z) lies between line_a (0) and line_b (1) at the first of the
// ten oldest gates whose band is not degenerate; 0.5 when none is.
template <int N> float measure_line_offset(const gate_vector<N>& gates, const vec2& p) {
    const unsigned n = gates.count < 10 ? gates.count : 10;
    for (unsigned k = 0; k < n; ++k) {
        const road_gate& g = gates[k];
        const float width = g.line_b - g.line_a;
        if (std::fabs(width) < 1e-5f) continue;
        const float f = ((p - g.pos) * g.dir - g.line_a) / width;
        return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    }
    return 0.5f;
}

// The drift line's point at one gate (world x, y, z): blend 1 the drift offset,
// 0 the band's centre, -1 its mirror image; a band narrowed off centre gives its centre.
void drift_line_point(const road_gate& gate, float blend, float amount, float out[3]);

} // namespace driveline
