// The arithmetic of racecraft, kept apart from the cars it reads.
#include "ai/tactics/racecraft/racecraft.h"

#include "sim/sim/sim_random.h"

#include <algorithm>
#include <cmath>

namespace racecraft {

using driveline::vec2;

// Decides from plain numbers how a car deals with its collision records and where across the road
// it should run. ResolveCollision settles one record at a time, with PassWorth turning poor passes
// into braking and Strength setting the final weight; MergePassRecords comes after all are
// resolved. Nudge and WeaveStep take their random figure as an argument. Draw scales the
// generator's number by 1/65536, so a result below 1 relies on numbers below 65536.
float Draw() { return float(Sim::GetRandom()->Generate()) * (1.0f / 65536.0f); }

float LaneFraction(const driveline::road_gate& g, vec2 p, bool* degenerate) {
    const float w = g.line_b - g.line_a;
    const bool flat = std::fabs(w) < 1e-5f;
    if (degenerate != nullptr) *degenerate = flat;
    if (flat) return 0.5f;
    const float f = ((p - g.pos) * g.dir - g.line_a) / w;
    return std::clamp(f, 0.0f, 1.0f);
}

namespace {

int SideByScore(const AI::CollisionInfo& r, const ResolveContext& c, bool leftClear, bool rightClear, int old) {
    // The balance shifts with time: a collision 0.75 or more ahead is judged three quarters by
    // free room, an imminent one almost wholly by how much the opposite side lacks and where the
    // other car sits. A car to the right gives a positive cs and favours left.
    const float k = std::min(r.start_time, 0.75f);
    const float rooms = r.room_left + r.room_right;
    const float pL = rooms != 0.0f ? r.room_left / rooms : 0.0f;
    const float pR = rooms != 0.0f ? r.room_right / rooms : 0.0f;
    const float nL = leftClear ? 0.0f : std::fabs(r.clear_left);
    const float nR = rightClear ? 0.0f : std::fabs(r.clear_right);
    const float needs = nL + nR;
    const float qL = needs != 0.0f ? nL / needs : 0.0f;
    const float qR = needs != 0.0f ? nR / needs : 0.0f;
    const vec2 to = driveline::math::normalize(c.other_pos - c.own_pos);
    const float cs = to * c.own_x;
    float scoreL = k * pL + (1.0f - k) * (qR + cs);
    float scoreR = k * pR + (1.0f - k) * (qL - cs);
    if (old == AI::CollisionInfo::kPassLeft) scoreL *= 1.2f;
    if (old == AI::CollisionInfo::kPassRight) scoreR *= 1.2f;
    return scoreL > scoreR ? AI::CollisionInfo::kPassLeft : AI::CollisionInfo::kPassRight;
}

float Strength(const AI::CollisionInfo& r, const ResolveContext& c, float L) {
    if (r.resolution == AI::CollisionInfo::kBrakeBehind) return 1.0f;
    const float d = (c.other_pos - c.own_pos) * c.own_forward;
    float z = c.own_speed - c.other_speed;
    if (std::fabs(z) < 0.01f) z = z < 0.0f ? -0.01f : 0.01f;
    if (d < -(1.0f + L)) return 0.0f;
    if (std::fabs(d) < 0.5f + L) return z > 0.0f ? 0.0f : 1.0f;
    // Weighs the time to reach the other car against 10 seconds: 20 ahead and closing at 5 is 4
    // seconds, so 0.6.
    return 1.0f - std::clamp(d / z / 10.0f, 0.0f, 1.0f);
}

} // namespace

float PassWorth(const AI::CollisionInfo& r, const ResolveContext& c, int resolution) {
    const bool left = resolution == AI::CollisionInfo::kPassLeft;
    float x = 0.0f;
    if (left && r.clear_left > 0.0f) x = std::fabs(r.clear_left);
    if (!left && r.clear_right < 0.0f) x = std::fabs(r.clear_right);
    const float clearance = 1.0f - std::min(1.0f, x / (1.0f + 0.25f * std::min(r.end_time, r.hit_time)));

    const bool planned = c.own_plan_rired >= 0.0f && c.other_plan_rired >= 0.0f;
    const float own = planned ? c.own_plan_rired : r.own.rired;
    const float other = (planned ? c.other_plan_rired : r.other.rired) * c.other_gas;
    // 50 against 45 gives 10 * 5 / 50 = 1, worth 2.5 in the sum; a difference of a fifth of the
    // own figure reaches the cap of 2. The guard avoids dividing by zero for a standing car.
    const float speed = own > 1e-6f ? std::clamp(10.0f * (own - other) / own, 0.0f, 2.0f) : 0.0f;

    const float stop = std::clamp((5.0f - r.other.rired) / 5.0f, 0.0f, 1.0f);
    const float turn = r.own.rired * c.curvature;
    const float bend = std::fabs(turn);
    const float sideBend = (left ? turn < 0.0f : turn > 0.0f) ? bend : 0.0f;
    const float band = std::clamp(c.band / 5.0f, 0.0f, 1.0f);
    const float aggression = c.passing_aggression - 1.0f;
    return clearance + 2.5f * speed + 3.0f * stop + 2.0f * bend + sideBend + band + aggression;
}

void ResolveCollision(AI::CollisionInfo& r, const ResolveContext& c) {
    const float L = r.own.half_length + r.other.half_length;
    const int old = r.resolution;
    // Beside a stationary car no margin is asked for, so any room that is not negative counts as
    // enough.
    const float margin = r.other.rired <= 1e-6f ? 0.0f : c.margin;
    const bool leftClear = r.clear_left > 0.0f;
    const bool rightClear = r.clear_right < 0.0f;
    bool testWorth = false;

    if (r.gap >= -0.5f * L && r.gap <= L) {
        // Level: away from the other car, and briefly.
        r.resolution = (c.other_pos - c.own_pos) * c.own_x >= 0.0f ? AI::CollisionInfo::kPassLeft
                                                                   : AI::CollisionInfo::kPassRight;
        r.end_time = std::min(r.end_time, r.start_time + 0.4f);
    } else if (r.gap < -0.5f * L) {
        r.resolution = AI::CollisionInfo::kIgnore;
    } else if ((r.other.rired - r.own.rired) / (r.own.rired + 1e-6f) > 0.05f) {
        r.resolution = AI::CollisionInfo::kIgnore;
    } else {
        // A side that is already clear and has a fifth more room than the margin is taken without
        // the worth test, left first. The cases after it must earn their pass below.
        const float roomy = 1.2f * margin;
        if (r.room_left < margin && r.room_right < margin) {
            r.resolution = AI::CollisionInfo::kBrakeBehind;
        } else if (r.room_left >= roomy && leftClear) {
            r.resolution = AI::CollisionInfo::kPassLeft;
        } else if (r.room_right >= roomy && rightClear) {
            r.resolution = AI::CollisionInfo::kPassRight;
        } else if (r.room_left < margin) {
            r.resolution = AI::CollisionInfo::kPassRight;
            testWorth = true;
        } else if (r.room_right < margin) {
            r.resolution = AI::CollisionInfo::kPassLeft;
            testWorth = true;
        } else {
            r.resolution = SideByScore(r, c, leftClear, rightClear, old);
            testWorth = true;
        }
    }
    if (testWorth) {
        // Starting a pass out of braking takes more than keeping one, which stops the car from
        // wavering: a worth of 3.0 holds a pass but leaves a braking car behind.
        const float needed = old == AI::CollisionInfo::kBrakeBehind ? 3.25f : 2.75f;
        if (PassWorth(r, c, r.resolution) < needed) r.resolution = AI::CollisionInfo::kBrakeBehind;
    }
    r.strength = Strength(r, c, L);
}

void MergePassRecords(AI::CollisionInfo** records, unsigned n) {
    // Sorted by start so that b never starts before a, and the single test of b's start against
    // a's end tells whether the windows overlap. Equal starts keep their order.
    for (unsigned i = 1; i < n; ++i) {
        AI::CollisionInfo* r = records[i];
        unsigned j = i;
        for (; j > 0 && records[j - 1]->start_time > r->start_time; --j) records[j] = records[j - 1];
        records[j] = r;
    }
    auto passes = [](const AI::CollisionInfo* r) {
        return r->resolution == AI::CollisionInfo::kPassLeft || r->resolution == AI::CollisionInfo::kPassRight;
    };
    for (unsigned i = 0; i < n; ++i) {
        const AI::CollisionInfo& a = *records[i];
        if (!passes(&a)) continue;
        for (unsigned j = i + 1; j < n; ++j) {
            AI::CollisionInfo& b = *records[j];
            if (!passes(&b) || b.start_time > a.end_time) continue;
            // Compares centres and half widths: extents -1 to 1 and 1.2 to 3 have centres 2.1
            // apart, less than 1 + 0.9 + 0.3, so b grows to -1 to 3.
            const float ca = 0.5f * (a.clear_left + a.clear_right), ha = 0.5f * (a.clear_right - a.clear_left);
            const float cb = 0.5f * (b.clear_left + b.clear_right), hb = 0.5f * (b.clear_right - b.clear_left);
            if (!(std::fabs(ca - cb) < ha + hb + 0.3f)) continue;
            b.room_left = std::min(a.room_left, b.room_left);
            b.room_right = std::min(a.room_right, b.room_right);
            b.clear_left = std::min(a.clear_left, b.clear_left);
            b.clear_right = std::max(a.clear_right, b.clear_right);
        }
    }
}

float Nudge(float offset, float width, float u) {
    // On a width of 10, a draw of 0.75 moves by 0.1: 0.95 becomes 1.05, which folds back to 0.95.
    // With the step held to 1 either way, one fold is enough for an offset in 0 to 1.
    const float d = std::clamp(2.0f * (2.0f * u - 1.0f) / std::max(1.0f, width), -1.0f, 1.0f);
    offset += d;
    if (offset < 0.0f) offset = -offset;
    else if (offset > 1.0f) offset = 2.0f - offset;
    return offset;
}

float WeaveStep(float weaveOffset, float lane, float direction, float rateLow, float rateHigh, float r) {
    const float low = 0.5f * (1.0f - rateLow) / 30.0f;
    const float high = 0.5f * (1.0f - rateHigh) / 30.0f;
    const float step = (low + r * (high - low)) * direction;
    // Rates of 0.4 and 0.7 with r at 0.5 step by 0.0075. The lane limits come last and win: at
    // lane 0.95 the offset stops at 0.05.
    float w = std::clamp(weaveOffset + step, -0.15f, 0.15f);
    if (lane + w > 1.0f) w = 1.0f - lane;
    if (lane + w < 0.0f) w = -lane;
    return w;
}

bool DragLaneStep(float& lane, float& driftTimer, float speed, bool frontInAir, float measured, float dT) {
    if (speed > 5.0f && !frontInAir) {
        driftTimer += dT;
        const float f = std::clamp(driftTimer / 100.0f, 0.0f, 1.0f);
        const float target = lane > 0.5f ? 0.78f : 0.22f;
        // Blends from the lane already drifted, with a share that grows with the timer: at lane
        // 0.6 and 10 seconds it gives 0.9 * 0.6 + 0.1 * 0.78 = 0.618.
        lane = (1.0f - f) * lane + f * target;
        return false;
    }
    driftTimer = 0.0f;
    lane = measured;
    return true;
}

} // namespace racecraft
