// Predicted collisions between AI cars, the part that is gate maths: a car's
// state carried along its own gates at their planned speeds, its footprint on
// a gate, the contact test between two predicted cars, and what a resolution
// does to the own gates (cut limits, speed caps behind a car, ramps between
// and after cuts). Horizontal maths: a vec2's y is world z.
#pragma once
#include "ai/driveline/road_gate.h"
#include "foundation/math/umath.h"

class IVehicleAI;

// One car's predicted state moving along its own gates.
struct AIVehicleFutureInfo {
    IVehicleAI* ai = nullptr;
    driveline::vec2 position{0.0f, 0.0f};
    float height = 0.0f;
    driveline::vec2 heading{0.0f, 0.0f}; // unit when it could be normalised
    driveline::gate_vector<78>* gates = nullptr;
    unsigned gate_index = 0;             // the next gate the prediction moves towards, 0 = oldest
    float rired = 0.0f;                  // m/s
    float half_width = 0.0f;
    float half_length = 0.0f;
};

namespace AI {

// What one AI car keeps about another it is predicted to run into.
struct CollisionInfo {
    enum Resolution : int { kIgnore = 0, kBrakeBehind = 1, kPassLeft = 2, kPassRight = 3 };

    AIVehicleFutureInfo own;   // at start_time
    AIVehicleFutureInfo other; // at start_time; its ai names the record
    float start_time = 0.0f;   // s, first predicted contact of the latest detection
    float end_time = 0.0f;     // s, last one
    int resolution = kIgnore;  // written by the tactics and mistakes
    float strength = 1.0f;     // 0..1: how far a pass cut moves from the road edge
    float room_left = 1.2f;    // 0.2 when the other car fills the own gate's left side
    float room_right = 1.2f;
    float clear_left = 0.0f;   // m, the other car's widened extent relative to the own offset
    float clear_right = 0.0f;
    float gap = 0.0f;          // m along the own forward axis, positive ahead
    float hit_time = 0.0f;     // s, from the current velocities, never before start_time
    float contact_timer = 0.0f; // s since last detected
    float follow_rired = 0.0f; // m/s, written by the mistakes
};

namespace Math {
// The time at which n·(pos_a − pos_b) reaches offset at constant velocities;
// false (t untouched) when they do not close along n.
bool GetTimeOfHit(const UMath::Vector3& pos_a, const UMath::Vector3& pos_b, const UMath::Vector3& vel_a,
                  const UMath::Vector3& vel_b, const UMath::Vector3& n, float offset, float& t);
} // namespace Math

} // namespace AI

namespace driveline {
// Every record's time since it was last detected grows by the tick time.
inline void AgeCollisionRecords(AI::CollisionInfo* const* records, unsigned n, float dt) {
    for (unsigned i = 0; i < n; ++i) records[i]->contact_timer += dt;
}
// Keeps the records detected in the pass (timer 0) at the front in their
// order and hands the others to release; answers how many are kept.
template <class Release> unsigned KeepDetectedRecords(AI::CollisionInfo** records, unsigned n, Release&& release) {
    unsigned kept = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (records[i]->contact_timer > 0.0f) release(records[i]);
        else records[kept++] = records[i];
    }
    return kept;
}
} // namespace driveline

// One nearby car during a detection or handling pass.
struct CollisionHandlingData {
    AI::CollisionInfo* info = nullptr;
    bool marked = false;  // dealt with in this pass (first contact; brake-behind applied)
    AIVehicleFutureInfo future;
};

namespace driveline {

// What the passes ask of the car that runs them.
class CollisionPassHost {
public:
    virtual ~CollisionPassHost() = default;
    // The car's record for the other car, or null.
    virtual AI::CollisionInfo* FindRecord(const IVehicleAI* other) = 0;
    // A new record appended to the car's list, or null when none can be had.
    virtual AI::CollisionInfo* NewRecord() = 0;
    // Gap and hit time of a first contact at prediction time t, from the bodies as they are now.
    virtual void MeasureGap(AI::CollisionInfo& r, const AIVehicleFutureInfo& other, float t) = 0;
    virtual void RaiseRiredLevel() = 0;
    // The dynamic gate count becomes at least gate + 10.
    virtual void KeepGatesOptimised(unsigned gate) = 0;
    virtual void BrakeBehind(const AIVehicleFutureInfo& own, const AIVehicleFutureInfo& other, float time, float gap,
                             float strength, float followRired) = 0;
    // Horizontal positions of the bodies now: the own car, and another car's.
    virtual vec2 OwnPosition() = 0;
    virtual vec2 CurrentPosition(const IVehicleAI* other) = 0;
};

struct CollisionPassSettings {
    float step = 0.5f;      // s per prediction step
    float horizon = 2.0f;   // s
    float margin = 0.5f;    // m, the obstacle avoidance safety margin
    bool speed_race = false; // both room values stay 1.2
};

// The detection steps over the horizon: records made or refreshed at each
// car's first contact of the pass, widened room values at later ones.
void DetectAlongGates(AIVehicleFutureInfo own, CollisionHandlingData* cars, unsigned n,
                      const CollisionPassSettings& s, CollisionPassHost& host);
// The handling steps: each record's resolution inside its contact window.
// Answers the gate of the last cut, or the gate count when nothing was cut.
unsigned HandleAlongGates(AIVehicleFutureInfo own, CollisionHandlingData* cars, unsigned n,
                          const CollisionPassSettings& s, CollisionPassHost& host);

inline constexpr float kCollisionHorizon = 2.0f;  // s, the longest look ahead
inline constexpr float kContactRange = 15.0f;     // m: cars further apart are not tested
inline constexpr float kNoRoom = 0.2f;
inline constexpr float kRoom = 1.2f;
inline constexpr unsigned kRampGates = 10;        // a cut's limit returns to the road edge over these

// The gate's line point: x and z of pos + line·dir, y its height.
inline UMath::Vector3 line_point(const road_gate& g) {
    const vec2 p = g.pos + g.line * g.dir;
    return UMath::Vector3{p.x, g.height, p.y};
}

// Moves a point at a speed along the gates' line points for a time, the speed
// changing linearly in time from gate to gate. False when the line ran out
// (index then names the last gate if it moved).
bool walk_timestep_along_driveline(const gate_vector<78>& gates, unsigned& index, UMath::Vector3& position,
                                   float& speed, float time);

void MoveAIVehicleFutureInfo(AIVehicleFutureInfo& f, float dt);
void GetVehicleProjectionOnGate(const road_gate& g, const AIVehicleFutureInfo& f, float& lo, float& hi);
float GetProjectedHalfWidthOnGate(const road_gate& g, const AIVehicleFutureInfo& f);
// Widened by margin on both sides, within the road's edges.
void GetAvoidableProjectionOnGate(const road_gate& g, const AIVehicleFutureInfo& f, float margin, float& lo, float& hi);
// Narrows the right limit (cut_right: the line passes left of the other car) or the left one.
bool GatesCutter(road_gate& g, const AIVehicleFutureInfo& other, float margin, bool cut_right, float blend);
bool RayRayIntersection(const vec2& o1, const vec2& d1, const vec2& o2, const vec2& d2, float& t);
float RayGateIntersection(const road_gate& g, const vec2& from, const vec2& through, float fallback);
// As GatesCutter with the other car's outline seen from eye and cast onto the gate.
bool FirstGatesCutter(road_gate& g, const AIVehicleFutureInfo& own, const AIVehicleFutureInfo& other, const vec2& eye,
                      float margin, bool cut_right, float blend);
// Whether a runs into b within the step, along a's road only: cars side by side count.
bool DetectCarCollision(const AIVehicleFutureInfo& a, const AIVehicleFutureInfo& b, float step, float margin, float);
// Caps the speed of the own gate one gate per 3 m of gap back from its predicted gate, and of the two after it.
void BrakeBehindGates(gate_vector<78>& gates, const AIVehicleFutureInfo& own, const AIVehicleFutureInfo& other,
                      float gap);
// Straight ramps between cuts less than 11 gates apart and back to the road
// edge over the 10 gates after a run's last cut.
void SmoothCutGates(gate_vector<78>& gates);
// The race-line fraction that carries the side of gate i's cut onto the gates
// after it; false when nothing is to be carried.
bool LineOffsetFraction(const gate_vector<78>& gates, unsigned i, float& fraction);

} // namespace driveline
