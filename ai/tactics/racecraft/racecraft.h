// The decisions of the tactics and mistakes that are plain arithmetic over a
// car's collision records, gates and a few figures of the car: which tactic
// or mistake runs, how a predicted collision is resolved, how records that
// overlap are merged, lane nudges, the nitrous stage rule, the mistake
// lottery and the drag weaving step. The tactic classes gather the figures
// from the cars and hand them here, so each rule can be tried on crafted
// records.
#pragma once
#include "ai/driveline/collision_gates.h"

namespace racecraft {

// A draw of the simulation's generator as a fraction in [0, 1): every draw of
// the tactics and mistakes goes through it so a replay draws the same.
float Draw();
// x times a draw: in [0, x).
inline float DrawUpTo(float x) { return x * Draw(); }

// The strictly best score above 0 in list order (ties to the earlier one);
// -1 when none scores above 0.
template <class Item, class Score> int ChooseBest(Item* const* items, unsigned n, Score&& score) {
    int best = -1;
    float bestScore = 0.0f;
    for (unsigned i = 0; i < n; ++i) {
        const float s = score(items[i]);
        if (s > bestScore) {
            bestScore = s;
            best = int(i);
        }
    }
    return best;
}

// ((p - pos).dir - line_a) / (line_b - line_a) clamped to [0, 1]; 0.5 when the
// band is narrower than 1e-5 (degenerate reports it).
float LaneFraction(const driveline::road_gate& g, driveline::vec2 p, bool* degenerate = nullptr);

// What resolving one record needs besides the record: the cars' current
// places, speeds and axes, and the pass worth's terms that come from the car.
struct ResolveContext {
    driveline::vec2 own_pos{0.0f, 0.0f};
    driveline::vec2 own_x{1.0f, 0.0f};       // row 0 of the own matrix, towards the gates' right
    driveline::vec2 own_forward{0.0f, 1.0f}; // row 2
    driveline::vec2 other_pos{0.0f, 0.0f};
    float own_speed = 0.0f;   // current
    float other_speed = 0.0f; // current
    float margin = 0.0f;      // obstacle avoidance safety margin
    float own_plan_rired = -1.0f;   // planned rired ten gates on; below 0 when the rings do not reach
    float other_plan_rired = -1.0f;
    float other_gas = 1.0f;         // a local offline player's gas, else 1
    float curvature = 0.0f;         // at max(5, own gate) with look-ahead 200
    float band = 0.0f;              // line_b - line_a of the own gate at own.gate_index
    float passing_aggression = 1.0f;
};

// Sets the record's resolution and strength (and may shorten end_time).
void ResolveCollision(AI::CollisionInfo& r, const ResolveContext& c);
// Its worth as a pass on side resolution (2 or 3).
float PassWorth(const AI::CollisionInfo& r, const ResolveContext& c, int resolution);
// After each record is resolved: sorts by start_time and merges pass records
// whose extents lie within 0.3 m of each other and whose windows overlap
// into the later one. No allocation: an insertion sort in place.
void MergePassRecords(AI::CollisionInfo** records, unsigned n);

// The nudged offset: offset + clamp(2(2u - 1) / max(1, width), -1, 1),
// reflected back into [0, 1].
float Nudge(float offset, float width, float u);

// The stage rule of grip nitrous: used share of stages at most 10 + completion.
inline bool StageAllowed(int stages, int stagesLeft, float completionPct) {
    if (stages <= 0 || stagesLeft <= 0) return false;
    return 100.0f * float(stages - stagesLeft) / float(stages) <= 10.0f + completionPct;
}

// A lottery's verdict on one mistake: the current one stays, any other is
// enabled when the draw in [0, 1) is at most its probability.
inline bool LotteryEnables(bool current, float draw, float probability) { return current || draw <= probability; }

// One step of the drag weave: the new weave offset for the lane fraction.
float WeaveStep(float weaveOffset, float lane, float direction, float rateLow, float rateHigh, float r);

// Drag nitrous: rolled at each change into second gear or higher until it
// succeeds (draw() > threshold), then kept.
template <class DrawFn> bool RollDragNos(int gear, int lastGear, bool decided, float threshold, DrawFn&& draw) {
    if (decided || gear == lastGear || gear < 3) return decided;
    return draw() > threshold;
}

// The drag lane: drifting slowly towards 0.78 or 0.22 while running at speed
// with the front wheels down; otherwise re-read from the car (measured) with
// the drift restarted. Answers whether it was re-read.
bool DragLaneStep(float& lane, float& driftTimer, float speed, bool frontInAir, float measured, float dT);

// Race types that keep a drag racer straight (no weave).
inline bool DragWeaves(int raceType) { return raceType < 19 || raceType > 21; }

} // namespace racecraft
