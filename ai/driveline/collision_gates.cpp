// Gate maths of the collision prediction and handling.
#include "ai/driveline/collision_gates.h"

#include <algorithm>
#include <cmath>

namespace driveline {

namespace {

// Predicts how cars move along their gates, finds where they would meet, and narrows or slows the
// gates in response. DetectAlongGates steps the own car and the others through time and writes a
// record with a time window for each contact; HandleAlongGates repeats the motion and, inside
// those windows, brakes or cuts limits according to each record's resolution. Both passes work on
// a copy of the own car but advance the other cars' futures in place, so these must be back at
// their start, with the marks cleared, before handling. Lateral values are offsets from a gate's
// pos along its dir, with left below right.
vec2 Corner(const AIVehicleFutureInfo& f, float a, float b) {
    const vec2 A = f.half_length * f.heading;
    const vec2 B = f.half_width * vec2{f.heading.y, -f.heading.x};
    return f.position + a * A + b * B;
}
constexpr float kCorners[4][2] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}};

// A cut limit never crosses the other limit nor widens the road.
void LimitRight(road_gate& g, float want) { g.right = std::min(std::max(want, g.left), g.right); }
// With limits -4 and 4, a wanted left of 2 is taken, -6 leaves -4, and 7 stops at 4, which closes
// the gate to zero width without reversing it.
void LimitLeft(road_gate& g, float want) { g.left = std::min(std::max(want, g.left), g.right); }

// Blending a cut uses s as its strength: 0 gives the road edge a, 1 the full cut b. s is not
// clamped here.
float Lerp(float a, float b, float s) { return a + s * (b - a); }

} // namespace

// Moves a point from gate to gate for the given time, with speed changing evenly from its present
// value to each gate's rired. Returns true when the time runs out on the way, and false when the
// gates run out, leaving the point at the last gate reached.
bool walk_timestep_along_driveline(const gate_vector<78>& gates, unsigned& index, UMath::Vector3& position,
                                   float& speed, float time) {
    const unsigned start = index;
    while (index < gates.count && speed >= 0.0f) {
        const road_gate& g = gates[index];
        const UMath::Vector3 P = line_point(g);
        const float w = g.rired;
        const float dx = P.x - position.x, dy = P.y - position.y, dz = P.z - position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // On the point already: no time passes (and no 0/0 when standing).
        const float t = d > 0.0f ? 2.0f * d / (speed + w) : 0.0f;
        if (t >= time) {
            // Fraction f of the segment's time is not the same fraction of its length, because the
            // speed changes. From 10 to 20 over 30 m takes 2 s; with 1 s left, f is 0.5 and s is
            // 0.5 * (20 + 5) / 30, about 0.417, or 12.5 m, at speed 15. When both speeds are zero,
            // t is infinite, f is 0 and the point stays put; the 1e-6 then keeps the division
            // finite.
            const float f = time / t;
            const float s = f * (2.0f * speed + f * (w - speed)) / (speed + w + 1e-6f);
            position = UMath::Vector3{position.x + s * dx, position.y + s * dy, position.z + s * dz};
            speed += f * (w - speed);
            return true;
        }
        // Only a t below time gets here, so the time left stays above zero.
        time -= t;
        position = P;
        speed = w;
        ++index;
    }
    // The loop leaves index one past the last gate reached. Stepping back keeps it a usable gate
    // number for callers, and it is left alone when no gate was passed.
    if (index != start) --index;
    return false;
}

void MoveAIVehicleFutureInfo(AIVehicleFutureInfo& f, float dt) {
    if (f.gates == nullptr) return;
    const unsigned before = f.gate_index;
    // The 2D position holds world x and z, with the height kept apart as world y, so the three are
    // joined for the walk and split again afterwards.
    UMath::Vector3 p{f.position.x, f.height, f.position.y};
    walk_timestep_along_driveline(*f.gates, f.gate_index, p, f.rired, dt);
    f.position = vec2{p.x, p.z};
    f.height = p.y;
    // The heading follows the segment from the previous gate to the current one, so it changes
    // only when a gate was passed, and gate 0 has no previous gate. An empty gate list leaves the
    // index unchanged and is never indexed here.
    if (f.gate_index != before && f.gate_index != 0) {
        const UMath::Vector3 a = line_point((*f.gates)[f.gate_index - 1]), b = line_point((*f.gates)[f.gate_index]);
        f.heading = math::normalize(vec2{b.x - a.x, b.z - a.z});
    }
}

// Projects the four corners on the gate's axis, so a turned car covers more of it. With half
// length 2 and half width 1, a car square to the gate spans 2, one lying along it 4, and one at 45
// degrees about 4.24.
void GetVehicleProjectionOnGate(const road_gate& g, const AIVehicleFutureInfo& f, float& lo, float& hi) {
    lo = FLT_MAX;
    hi = -FLT_MAX;
    for (const auto& c : kCorners) {
        const float o = (Corner(f, c[0], c[1]) - g.pos) * g.dir;
        lo = std::min(lo, o);
        hi = std::max(hi, o);
    }
}

float GetProjectedHalfWidthOnGate(const road_gate& g, const AIVehicleFutureInfo& f) {
    float lo, hi;
    GetVehicleProjectionOnGate(g, f, lo, hi);
    return 0.5f * (hi - lo);
}

void GetAvoidableProjectionOnGate(const road_gate& g, const AIVehicleFutureInfo& f, float margin, float& lo, float& hi) {
    GetVehicleProjectionOnGate(g, f, lo, hi);
    // std::clamp needs ordered bounds, hence the max for a gate whose edges are reversed. A car
    // entirely off one side collapses to a single value at that edge.
    lo = std::clamp(lo - margin, g.road_left, std::max(g.road_left, g.road_right));
    hi = std::clamp(hi + margin, g.road_left, std::max(g.road_left, g.road_right));
}

// Narrows one side so that the gate keeps margin clear of the other car. The blend starts from the
// road edge, not the current limit, so repeated cuts do not add up and the tightest one stays.
// With road_right 5, lo 1 and margin 1.5, strength 1 asks for -0.5 and strength 0.5 for 2.25.
bool GatesCutter(road_gate& g, const AIVehicleFutureInfo& other, float margin, bool cut_right, float blend) {
    float lo, hi;
    GetVehicleProjectionOnGate(g, other, lo, hi);
    if (cut_right) LimitRight(g, Lerp(g.road_right, lo - margin, blend));
    else LimitLeft(g, Lerp(g.road_left, hi + margin, blend));
    return true;
}

// Finds t where o1 + t * d1 meets the line through o2 along d2. Both are treated as full lines, so
// t may be negative. From the origin along x, a vertical line at x = 3 gives t = 3. Nearly
// parallel directions return false and leave t untouched.
bool RayRayIntersection(const vec2& o1, const vec2& d1, const vec2& o2, const vec2& d2, float& t) {
    const float c = d2.x * d1.y - d2.y * d1.x;
    if (std::fabs(c) < 1e-6f) return false;
    t = (d2.y * (o1.x - o2.x) - d2.x * (o1.y - o2.y)) / c;
    return true;
}

float RayGateIntersection(const road_gate& g, const vec2& from, const vec2& through, float fallback) {
    const vec2 d = through - from, f = g.get_forward();
    // The fallback is used when the view does not point forwards through the gate, or when the
    // corner already lies on or past the gate line, since the corner could then cast nothing onto
    // it.
    if (d * f <= 0.0f || (through - g.pos) * f >= 0.0f) return fallback;
    float t = fallback;
    RayRayIntersection(g.pos, g.dir, from, d, t);
    return t;
}

// Cuts the gate by the other car's outline as seen from eye, not by its plain projection. With the
// gate 10 m ahead and a corner 5 m ahead at offset 1, the sight line reaches the gate at offset 2,
// so a near car blocks more than its own width.
bool FirstGatesCutter(road_gate& g, const AIVehicleFutureInfo&, const AIVehicleFutureInfo& other, const vec2& eye,
                      float margin, bool cut_right, float blend) {
    const float centre = (other.position - g.pos) * g.dir;
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (const auto& c : kCorners) {
        const float l = RayGateIntersection(g, eye, Corner(other, c[0], c[1]), centre);
        lo = std::min(lo, l);
        hi = std::max(hi, l);
    }
    if (cut_right) LimitRight(g, Lerp(g.road_right, lo - margin, blend));
    else LimitLeft(g, Lerp(g.road_left, hi + margin, blend));
    return true;
}

bool DetectCarCollision(const AIVehicleFutureInfo& a, const AIVehicleFutureInfo& b, float step, float margin, float) {
    if (math::length(b.position - a.position) > kContactRange) return false;
    // Empty lists must be refused before the lookups below, because count - 1 on an unsigned zero
    // would wrap.
    if (a.gates == nullptr || b.gates == nullptr || a.gates->count == 0 || b.gates->count == 0) return false;
    const vec2 fa = (*a.gates)[std::min(a.gate_index, a.gates->count - 1)].get_forward();
    const vec2 fb = (*b.gates)[std::min(b.gate_index, b.gates->count - 1)].get_forward();
    const vec2 a_front = a.position + (a.half_length + margin) * fa;
    const vec2 a_back = a.position - (a.half_length + margin) * fa;
    const vec2 b_back = b.position - (b.half_length + margin) * fb;
    const vec2 b_front = b.position + (b.half_length + margin + b.rired * step) * fb;
    // Compares only distances along a's forward direction; sideways separation plays no part. The
    // last test also requires a's rear to be at least margin behind b's. With half lengths of 2,
    // margin 0.5 and the same direction, b 4 m ahead counts (2.5 > 1.5), 6 m ahead does not (2.5 <
    // 3.5), and level cars do not.
    return fa * a_front > fa * b_back && fa * a_back < fa * b_front && fa * a_back <= fa * b_back - margin;
}

void BrakeBehindGates(gate_vector<78>& gates, const AIVehicleFutureInfo& own, const AIVehicleFutureInfo& other,
                      float gap) {
    if (gates.count == 0) return;
    const int n = int(gap / 3.0f);  // one gate for every 3 m, truncated towards zero
    // A gap of 10 m gives n = 3, so a car at gate 8 is held from gate 5. A count reaching back
    // past the start, or a negative one, selects gate 0; n is tested for sign before the unsigned
    // cast.
    const unsigned g = n >= 0 && unsigned(n) < own.gate_index ? own.gate_index - unsigned(n) : 0u;
    if (g >= gates.count) return;
    road_gate& G = gates[g];
    // The min means this gate's limit can only be lowered, and the max keeps it from going below
    // zero.
    G.rired_limit = std::max(0.0f, std::min(G.rired_limit, other.rired));
    if (g + 2 < gates.count) gates[g + 1].rired_limit = gates[g + 2].rired_limit = G.rired_limit;
}

namespace {
// Ramps one limit from each cut gate to the next cut gate within kRampGates, or else to the gate
// just beyond that reach. The ramp runs forwards only, so gates before the first cut keep their
// limits. The callers' cut and limit functions choose the side.
template <class Cut, class Limit> void SmoothSide(gate_vector<78>& gates, Cut cut, Limit limit) {
    const unsigned count = gates.count;
    unsigned i = 0;
    while (i + 1 < count) {
        if (!cut(gates[i])) {
            ++i;
            continue;
        }
        unsigned k = i + 1;
        while (k <= i + kRampGates && !(k < count && cut(gates[k]))) ++k;
        if (k > i + kRampGates) k = i + kRampGates + 1;
        if (k >= count) {
            ++i;  // the ring ends before the ramp would
            continue;
        }
        const float a = limit(gates[i]), b = limit(gates[k]);
        for (unsigned j = i + 1; j < k; ++j) {
            // Only gates strictly between the ends are written. A cut of -1 at gate 4 and 2 at
            // gate 7, if within reach, gives 0 and 1 at gates 5 and 6.
            const float s = float(j - i) / float(k - i);
            limit(gates[j]) = (1.0f - s) * a + s * b;
        }
        // Continues from the far end, so gates just written by the ramp are not taken for new
        // cuts.
        i = k;
    }
}
} // namespace

void SmoothCutGates(gate_vector<78>& gates) {
    if (gates.count == 0) return;
    // A gate counts as cut when its limit differs at all from the road edge, so uncut gates must
    // hold exactly that edge value.
    SmoothSide(gates, [](const road_gate& g) { return g.left != g.road_left; },
               [](road_gate& g) -> float& { return g.left; });
    SmoothSide(gates, [](const road_gate& g) { return g.right != g.road_right; },
               [](road_gate& g) -> float& { return g.right; });
}

// Tells whether the line at gate i + 1 lies outside the limits of gate i, carried over to gate i +
// 1. If so, fraction is the limit's place between line_a and line_b, from 0 to 1, and the left
// limit is tested first.
bool LineOffsetFraction(const gate_vector<78>& gates, unsigned i, float& fraction) {
    // The last two gates carry nothing on.
    if (gates.count < 3 || i >= gates.count - 2) return false;
    const road_gate& A = gates[i];
    const road_gate& B = gates[i + 1];
    const float w = B.line_b - B.line_a;
    if (std::fabs(w) < 1e-5f) return false;
    // With line_a -4, line_b 4 and a left limit landing at -1, s is 0.375. A line at -2 is left of
    // that limit, so 0.375 is returned.
    float s = std::clamp(((A.pos + A.left * A.dir - B.pos) * B.dir - B.line_a) / w, 0.0f, 1.0f);
    if (B.line_a + s * w > B.line) {
        fraction = s;
        return true;
    }
    s = std::clamp(((A.pos + A.right * A.dir - B.pos) * B.dir - B.line_a) / w, 0.0f, 1.0f);
    if (B.line_a + s * w < B.line) {
        fraction = s;
        return true;
    }
    return false;
}

void DetectAlongGates(AIVehicleFutureInfo own, CollisionHandlingData* cars, unsigned n,
                      const CollisionPassSettings& s, CollisionPassHost& host) {
    if (own.gates == nullptr || !(s.step > 0.0f)) return;  // no step would never reach the horizon
    gate_vector<78>& gates = *own.gates;
    float step = s.step, t = 0.0f;
    while (own.gate_index < gates.count && t < s.horizon) {
        // Shortens the last step to end on the horizon: with step 0.3 and horizon 1.0, the final
        // step is about 0.1.
        if (t + step > s.horizon) step = s.horizon - t;
        const road_gate& G = gates[own.gate_index];
        for (unsigned i = 0; i < n; ++i) {
            CollisionHandlingData& e = cars[i];
            if (e.future.gates == nullptr || e.future.gates->count == 0) continue;
            if (DetectCarCollision(own, e.future, step, s.margin, 0.0f)) {
                const float w = GetProjectedHalfWidthOnGate(G, own);
                float lo, hi;
                // Adding the own half width widens the blocked range, so it describes offsets for
                // the own car's centre rather than its sides.
                GetAvoidableProjectionOnGate(G, e.future, s.margin + w, lo, hi);
                // Exact comparison works for an uncut gate because the clamp returns the edge
                // value itself. Touching the limit means no gap is left on that side, except in a
                // speed race, where both sides count as open.
                const float ra = !s.speed_race && lo == G.left ? kNoRoom : kRoom;
                const float rb = !s.speed_race && hi == G.right ? kNoRoom : kRoom;
                // The first contact fills the record; later ones only tighten its room and extend
                // its end. The mark is set even when no record can be had, so the request is not
                // repeated on later steps.
                if (!e.marked) {
                    e.marked = true;
                    AI::CollisionInfo* r = host.FindRecord(e.future.ai);
                    // A record found by the host keeps its strength and resolution; only a new one
                    // gets the defaults. The contact data below is rewritten in both cases.
                    if (r == nullptr && (r = host.NewRecord()) != nullptr) {
                        r->strength = 1.0f;
                        r->resolution = AI::CollisionInfo::kIgnore;
                    }
                    e.info = r;
                    if (r != nullptr) {  // without one the car is left out this tick
                        const float o = std::clamp((own.position - G.pos) * G.dir, G.left, std::max(G.left, G.right));
                        r->own = own;
                        r->other = e.future;
                        r->start_time = t;
                        r->room_left = ra;
                        r->room_right = rb;
                        // These are signed sideways moves from the own offset to the edges of the
                        // blocked range: with o 0.5, lo -1 and hi 2 they are -1.5 and 1.5.
                        r->clear_left = lo - o;
                        r->clear_right = hi - o;
                        r->follow_rired = 0.0f;
                        r->contact_timer = 0.0f;
                        host.MeasureGap(*r, e.future, t);
                    }
                } else if (e.info != nullptr) {
                    e.info->room_left = std::min(e.info->room_left, ra);
                    e.info->room_right = std::min(e.info->room_right, rb);
                }
                if (e.info != nullptr) e.info->end_time = t;
            }
            // Moved only after its test, so both cars are compared at the same time t.
            MoveAIVehicleFutureInfo(e.future, step);
        }
        MoveAIVehicleFutureInfo(own, step);
        t += step;
    }
}

// Returns the own gate index at the latest cut, the gate count when nothing was cut, or 0 without
// a gate list.
unsigned HandleAlongGates(AIVehicleFutureInfo own, CollisionHandlingData* cars, unsigned n,
                          const CollisionPassSettings& s, CollisionPassHost& host) {
    if (own.gates == nullptr) return 0;
    gate_vector<78>& gates = *own.gates;
    unsigned lastCut = gates.count;
    if (!(s.step > 0.0f)) return lastCut;
    float step = s.step, t = 0.0f;
    while (own.gate_index < gates.count && t < s.horizon) {
        if (t + step > s.horizon) step = s.horizon - t;
        for (unsigned i = 0; i < n; ++i) {
            CollisionHandlingData& e = cars[i];
            const AI::CollisionInfo* r = e.info;
            if (r == nullptr || r->resolution == AI::CollisionInfo::kIgnore) continue;
            // Both ends are included, so a contact seen at a single step, where start equals end,
            // is still handled if this pass uses the same step and horizon as detection. In this
            // function only braking sets the mark, so braking happens once per car while passing
            // cuts repeat at each step of the window.
            if (r->start_time <= t && t <= r->end_time && !e.marked) {
                if (r->resolution == AI::CollisionInfo::kBrakeBehind) {
                    host.BrakeBehind(own, e.future, t, r->gap, r->strength, r->follow_rired);
                    e.marked = true;
                } else if (r->resolution == AI::CollisionInfo::kPassLeft || r->resolution == AI::CollisionInfo::kPassRight) {
                    host.RaiseRiredLevel();
                    road_gate& G = gates[own.gate_index];
                    const float m = s.margin + GetProjectedHalfWidthOnGate(G, own);
                    // Passing on the left means giving up the right side, so it is the right limit
                    // that moves in.
                    const bool cutRight = r->resolution == AI::CollisionInfo::kPassLeft;
                    GatesCutter(G, e.future, m, cutRight, r->strength);
                    host.KeepGatesOptimised(own.gate_index);
                    lastCut = own.gate_index;
                    // The previous gate is cut as well, because the own car is still between it
                    // and the current one.
                    if (own.gate_index != 0) {
                        GatesCutter(gates[own.gate_index - 1], e.future, m, cutRight, r->strength);
                    } else {
                        road_gate& G0 = gates[0];
                        const vec2 eye = host.OwnPosition();
                        const vec2 d = host.CurrentPosition(e.future.ai) - eye;
                        const vec2 f0 = G0.get_forward();
                        // Gate 0 has no gate before it, so the view from the own car's present
                        // position is used instead. This needs the other car's predicted centre to
                        // be more than its half length short of the gate, and its present position
                        // to be clear ahead and sideways within its half width.
                        if ((e.future.position - G0.pos) * f0 < -e.future.half_length &&
                            d * f0 > own.half_length + e.future.half_length && std::fabs(d * G0.dir) < e.future.half_width)
                            FirstGatesCutter(G0, r->own, r->other, eye, m, cutRight, r->strength);
                    }
                }
            }
            MoveAIVehicleFutureInfo(e.future, step);
        }
        MoveAIVehicleFutureInfo(own, step);
        t += step;
    }
    return lastCut;
}

} // namespace driveline

// Solves for the time at which a's position relative to b, measured along n, equals offset. With a
// at 0 moving at 5, b at 10 moving at 3 and offset -4, t is (-4 + 10) / 2 = 3. A negative t means
// the moment has passed; with no relative speed along n it returns false and leaves t unchanged.
bool AI::Math::GetTimeOfHit(const UMath::Vector3& pos_a, const UMath::Vector3& pos_b, const UMath::Vector3& vel_a,
                            const UMath::Vector3& vel_b, const UMath::Vector3& n, float offset, float& t) {
    const float e = n.x * (vel_a.x - vel_b.x) + n.y * (vel_a.y - vel_b.y) + n.z * (vel_a.z - vel_b.z);
    if (e == 0.0f) return false;
    t = (offset - (n.x * (pos_a.x - pos_b.x) + n.y * (pos_a.y - pos_b.y) + n.z * (pos_a.z - pos_b.z))) / e;
    return true;
}
