// The controllers and their step lists, the simple steering, throttle and
// reverse controls, the racing-line look-ahead the PID steering aims by, and
// the factory entries of every controller and control.
#include "ai/control/ai_controls.h"

#include "ai/ai_vehicle.h"
#include "ai/control/control_internal.h"
#include "ai/driveline/gate_upkeep.h"
#include "ai/driveline/rired_solve.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "sim/iface/chassis.h"
#include "sim/iface/engine.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"

#include <cmath>

namespace AIControl {

// Supplies the race queries, the point and direction to aim for along the racing line, the simple
// per-tick controls and the tables that create controllers and controls by name hash. A controller
// is built from a list of control names, and each control reads the drive target, wanted speed and
// flags from the AIVehicle and writes steering, pedals or gear back. Controls share state through
// that vehicle: steering sets the turn-around flag that the throttle obeys, and reads the
// handbrake that the throttle sets. CanProcess tests the pointers that Update then uses unchecked,
// so it has to pass first.
int RaceType() {
    const GRaceStatus* race = GRaceStatus::fObj;
    return race != nullptr && race->HasCurrentRace() ? race->GetRaceType() : -1;
}

// No current race gives type -1, which must not reach GetRaceMode as an enum value, so the mode is
// then 0.
int RaceMode() {
    const int type = RaceType();
    return type >= 0 ? int(GRaceParameters::GetRaceMode(static_cast<GRace::Type>(type))) : 0;
}

GRacerInfo* RacerOf(const AIVehicle* ai) {
    GRaceStatus* race = GRaceStatus::fObj;
    return race != nullptr && ai != nullptr ? race->GetRacerInfo(ai->GetSimable()) : nullptr;
}

} // namespace AIControl

using namespace AIControl;
namespace N = AIControlNames;

// ---------------------------------------------------------------------------
// The racing-line look-ahead.

void GetTangentAhead(const driveline::gate_vector<78>& gates, const UMath::Vector3& position, float distance,
                     UMath::Vector3& tangent, UMath::Vector3& point, float& curvature) {
    using driveline::vec2;
    // One gate has no direction to follow. Only the tangent is written here, and curvature is
    // written only on the circle path below, so callers must give point and curvature a value
    // beforehand.
    if (gates.count < 2) {
        tangent = {0.0f, 0.0f, 1.0f};
        return;
    }
    const vec2 start{position.x, position.z};
    const unsigned last = gates.count - 1;
    // Beside its road (farther from gate 0's line point than the road is
    // wide) the circle through the car and gates 0 and 1 would first run back
    // along the line and swing out by half the way to gate 0: the way runs
    // straight to gate 0. From farther than that from the road itself (at a
    // side road's end) it first runs straight to the line's start, the car
    // held into gate 0's limits: the slant to gate 0, a cookie ahead, would cut
    // through whatever lines the side road.
    const bool beside = driveline::beside_road(gates[0], start);
    vec2 from = start;
    vec2 segment{0.0f, 0.0f};
    float length = 0.0f, remaining = distance, accumulated = 0.0f;
    if (driveline::far_from_road(gates[0], start)) {
        const vec2 held = driveline::held_line_start(gates[0], start);
        const vec2 lead = held - start;
        const float stretch = driveline::math::length(lead);
        // The way to the held point counts as part of the distance. With a stretch of 10, a
        // distance of 4 ends on this lead, while 25 leaves 15 to walk along the gates from the
        // held point.
        if (stretch > 0.0f && distance < stretch) {
            const vec2 d{lead.x / stretch, lead.y / stretch};
            tangent = {d.x, 0.0f, d.y};
            point = {start.x + d.x * distance, position.y, start.y + d.y * distance};
            return;
        }
        from = held;
        accumulated = stretch;
    }
    unsigned i = 0;
    // Finds the segment that holds the distance. With segments of 10 each, a distance of 25 stops
    // at i = 2 with 5 remaining, so t is 0.5. The last gate always stops the walk before from
    // moves on, which keeps the last segment's direction and keeps gates[i + 1] below in range.
    for (;; ++i) {
        const vec2 to = gates[i].get_cross();
        segment = to - from;
        length = driveline::math::length(segment);
        remaining = distance - accumulated;
        if (remaining < length || i == last) break;
        accumulated += length;
        from = to;
    }
    // Two gates on the same spot give a zero length; t and d then stay zero instead of dividing by
    // it.
    const float t = length > 0.0f ? Clamp(remaining / length, 0.0f, 1.0f) : 0.0f;
    const vec2 d = length > 0.0f ? vec2{segment.x / length, segment.y / length} : vec2{0.0f, 0.0f};
    vec2 outPoint, outTangent;
    // There is no following segment to blend towards, so the point is the last gate itself and the
    // tangent its segment's direction.
    if (i == last) {
        outTangent = d;
        outPoint = gates[i].get_cross();
    } else if (i == 0 && beside) {
        // Straight on to gate 0, from the car or from the line's start.
        outTangent = d;
        outPoint = {from.x + t * segment.x, from.y + t * segment.y};
    } else if (i == 0) {
        const vec2 g0 = gates[0].get_cross(), g1 = gates[1].get_cross();
        vec2 centre{0.0f, 0.0f};
        // The magnitude decides: a bend either way is no straight line.
        const float radius = std::fabs(driveline::calculate_circle_center(start, g0, g1, centre));
        // A radius of practically zero stands for no usable circle, so the way runs straight
        // towards gate 0.
        if (radius <= 0.000001f) {
            outTangent = d;
            outPoint = {start.x + d.x * distance, start.y + d.y * distance};
        } else {
            const vec2 u = driveline::math::normalize(start - centre);
            const vec2 v = g0 - centre;
            // The cross product of the directions from the centre to the car and to gate 0 picks
            // the sense of rotation, so the arc runs from the car towards the gate. With the
            // centre at the origin, the car at (0, 10) and gate 0 on the +x side, a distance of
            // 15.7 turns a quarter circle and lands at about (10, 0).
            const float theta = u.y * v.x - u.x * v.y > 0.0f ? distance / radius : -distance / radius;
            const float c = std::cos(theta), s = std::sin(theta);
            outPoint = {centre.x + radius * (u.x * c + u.y * s), centre.y + radius * (u.y * c - u.x * s)};
            // Perpendicular to the radius at the new point, but its sign does not follow the sense
            // of rotation; the test below settles that.
            outTangent = driveline::math::normalize(vec2{u.x * s - u.y * c, u.x * c + u.y * s});
            const vec2 ahead = g0 - start;
            const float along = outTangent * ahead;
            const float half = 1.57079633f;
            // Travel along the arc heads towards gate 0 during the first quarter turn and is taken
            // to head away from it after that. A tangent that disagrees is turned round.
            if ((along < 0.0f && std::fabs(theta) < half) || (along > 0.0f && std::fabs(theta) > half))
                outTangent = {-outTangent.x, -outTangent.y};
            // The radius was made positive above, so curvature tells how sharp the bend is and not
            // which way it goes: a radius of 50 gives 0.02.
            curvature = 1.0f / radius;
        }
    } else {
        const vec2 next = gates[i + 1].get_cross() - gates[i].get_cross();
        const vec2 n = driveline::math::normalize(next);
        // Turns the direction gradually from this segment's to the next one's, so it does not jump
        // at a gate: halfway between (0, 1) and (1, 0) it is (0.707, 0.707). The point itself
        // stays on the straight segment.
        outTangent = driveline::math::normalize(vec2{d.x * (1.0f - t) + n.x * t, d.y * (1.0f - t) + n.y * t});
        outPoint = {from.x + t * segment.x, from.y + t * segment.y};
    }
    tangent = {outTangent.x, 0.0f, outTangent.y};
    point = {outPoint.x, position.y, outPoint.y};
}

// ---------------------------------------------------------------------------
// Controls.

namespace {

// Gives every control class a creation function of the same signature, so that the sControls table
// can hold its address. The class must be constructible from the params.
template <class T>
AIVehicleControl* MakeControl(AIVehicleControlParams& params) {
    return new T(params);
}

class ControlNone : public AIVehicleControl {
public:
    using AIVehicleControl::AIVehicleControl;
    const char* GetName() const override { return N::kControlNone; }
    UCrc32 GetHash() const override { return UCrc32(N::kControlNone); }
};

class ControlReverse : public AIVehicleControl {
public:
    using AIVehicleControl::AIVehicleControl;
    const char* GetName() const override { return N::kControlReverse; }
    UCrc32 GetHash() const override { return UCrc32(N::kControlReverse); }
    bool CanProcess() const override {
        const AIVehicle* ai = mParams.mVehicle;
        return mParams.mIVehicle != nullptr && mParams.mIVehicleAI != nullptr && mParams.mTransmission != nullptr &&
               (ai->GetDriveFlags() & kAIDriveReverse) != 0 && !ai->GetReverseOverride();
    }
    void Update(float) override {
        AIVehicle* ai = mParams.mVehicle;
        ITransmission* box = mParams.mTransmission;
        const bool inReverse = box->GetGear() == G_REVERSE;
        // A car already in reverse stays in this mode at any speed; one in another gear enters it
        // only below 15.
        const bool reverse = inReverse || mParams.mIVehicle->GetRired() < 15.0f;
        ai->SetReverseMode(reverse);
        if (!reverse) return;
        const IRigidBody* body = mParams.mSimable->GetRigidBody();
        if (body == nullptr) return;
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        const float facing = Dot(Unit(Sub(ai->GetDriveTarget(), body->GetPosition())), forward);
        // Facing is the cosine of the angle between nose and target. Reverse is taken beyond about
        // 135 degrees and left only below 90, so a target at 100 degrees changes no gear and the
        // box does not hunt between the two.
        if (inReverse && facing > 0.0f) box->Shift(G_FIRST);
        else if (!inReverse && facing < -0.707f) box->Shift(G_REVERSE);
    }
};

class ControlSteering : public AIVehicleControl {
public:
    using AIVehicleControl::AIVehicleControl;
    const char* GetName() const override { return N::kControlSteering; }
    UCrc32 GetHash() const override { return UCrc32(N::kControlSteering); }
    bool CanProcess() const override {
        return mParams.mIVehicle != nullptr && mParams.mIVehicleAI != nullptr &&
               (mParams.mVehicle->GetDriveFlags() & kAIDriveSteering) != 0;
    }
    void Update(float) override {
        AIVehicle* ai = mParams.mVehicle;
        // Cleared first so that each early return below leaves the wheel straight.
        ai->SetControlSteering(0.0f);
        const IRigidBody* body = mParams.mSimable->GetRigidBody();
        if (body == nullptr) return;
        // A car that is standing and not asked to move does not turn its wheels.
        if (ai->GetDriveRired() == 0.0f && body->GetRiredXZ() < 1.0f) return;
        const UMath::Vector3 toTarget = Unit(Flat(Sub(ai->GetDriveTarget(), body->GetPosition())));
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        forward = Unit(Flat(forward));
        // For flat unit vectors this is the sine of the angle to the target. The clamp keeps a
        // rounding excess over 1 from making asin return NaN.
        const float s = Clamp(Cross(forward, toTarget).y, -1.0f, 1.0f);
        // The lock is in full turns, hence the division by two pi: a sine of 0.5 is 0.0833 turns,
        // and with a lock of 0.125 the steer is 0.667.
        const float maxSteering = mParams.mChassis != nullptr ? mParams.mChassis->GetMaxSteering() : 0.0f;
        // No lock to steer with: the wheel stays straight rather than dividing by zero.
        float steer = maxSteering > 0.0f ? std::asin(s) / (kTwoPi * maxSteering) : 0.0f;
        const float overSteer = ai->GetOverSteerCorrection(steer);
        ai->SetTurnAround(false);
        const ITransmission* box = mParams.mTransmission;
        if (box != nullptr && box->GetGear() == G_REVERSE) {
            steer = -steer;
        } else if (Dot(toTarget, forward) < -0.2f) {
            // The sine alone cannot tell 30 degrees from 150, so a target more than about 101
            // degrees off the nose gets full lock towards its side. One exactly behind gives zero
            // and goes to +1.
            steer = steer < 0.0f ? -1.0f : 1.0f;
            ai->SetTurnAround(true);
        } else if (ai->GetControlHandBrake() == 0.0f) {
            steer *= overSteer;
        }
        ai->SetControlSteering(Clamp(steer, -1.0f, 1.0f));
    }
};

class ControlThrottle : public AIVehicleControl {
public:
    using AIVehicleControl::AIVehicleControl;
    const char* GetName() const override { return N::kControlThrottle; }
    UCrc32 GetHash() const override { return UCrc32(N::kControlThrottle); }
    bool CanProcess() const override {
        return mParams.mIVehicle != nullptr && mParams.mIVehicleAI != nullptr &&
               (mParams.mVehicle->GetDriveFlags() & kAIDriveGasBrake) != 0;
    }
    void Update(float) override {
        AIVehicle* ai = mParams.mVehicle;
        IVehicle* vehicle = mParams.mIVehicle;
        ITransmission* box = mParams.mTransmission;
        // All pedals are released first, so each branch below sets only what it needs and a branch
        // that sets nothing coasts.
        ai->SetControlBrake(0.0f);
        ai->SetControlGas(0.0f);
        ai->SetControlHandBrake(0.0f);
        const bool reversing = box != nullptr && box->GetGear() == G_REVERSE;
        if (box != nullptr && vehicle->GetDriverClass() == 1) {
            const bool shock = vehicle->InShock() != 0.0f;
            const GearID gear = box->GetGear();
            if (shock && gear != G_NEUTRAL) box->Shift(G_NEUTRAL);
            else if (!shock && gear == G_NEUTRAL) box->Shift(reversing ? G_REVERSE : G_FIRST);
            // During shock the car waits in neutral with the pedals released above.
            if (shock) return;
        }
        const float speed = vehicle->GetRired();
        const float wanted = ai->GetDriveRired();
        // Gas and handbrake together swing the car round when steering has flagged a target behind
        // it. Reverse mode takes precedence, as the car then backs up instead.
        if (!ai->GetReverseMode() && ai->GetTurnAround()) {
            ai->SetControlGas(1.0f);
            ai->SetControlHandBrake(1.0f);
            return;
        }
        // The order matters: a wish to stop wins over everything, and a car rolling against its
        // gear brakes before it gets gas.
        if (wanted < 0.5f) ai->SetControlBrake(1.0f);
        else if (reversing) (speed > 1.0f ? ai->SetControlBrake(1.0f) : ai->SetControlGas(1.0f));
        else if (speed < -1.0f) ai->SetControlBrake(1.0f);
        else if (wanted < speed) {
            // Small excesses coast. With 20 wanted, 21.5 touches no pedal and 23 brakes; below 5
            // wanted, any excess brakes.
            if (speed - wanted > 2.5f || wanted < 5.0f) ai->SetControlBrake(1.0f);
        } else ai->SetControlGas(1.0f);
    }
};

// ---------------------------------------------------------------------------
// Controllers: the step list is made with the controller.

template <const char* kName>
class Controller : public AIVehicleController {
public:
    // Controls are added in the order of the list.
    Controller(AIVehicle* vehicle, std::initializer_list<const char*> steps) : AIVehicleController(vehicle) {
        for (const char* step : steps) AddControl(step);
    }
    const char* GetName() const override { return kName; }
    UCrc32 GetHash() const override { return UCrc32(kName); }
};

AIVehicleController* MakeNone(AIVehicle* v) { return new Controller<N::kControllerNone>(v, {}); }
// Steering is listed ahead of throttle because it sets the turn-around flag that the throttle
// reads.
AIVehicleController* MakeSimple(AIVehicle* v) {
    return new Controller<N::kControllerSimple>(v, {N::kControlSteering, N::kControlThrottle});
}
AIVehicleController* MakePid(AIVehicle* v) {
    return new Controller<N::kControllerPid>(v, {N::kControlSteeringPid, N::kControlThrottlePid});
}
// Asks for a step no factory makes: the drift controller drives nothing.
AIVehicleController* MakeDrift(AIVehicle* v) { return new Controller<N::kControllerDrift>(v, {N::kControlDrift}); }

// Each key must be the hash of the name that the created controller reports, or lookup and GetHash
// would disagree.
const AIVehicleControllerFactory::Prototype sControllers[] = {
    {UCrc32(N::kControllerNone), &MakeNone},
    {UCrc32(N::kControllerSimple), &MakeSimple},
    {UCrc32(N::kControllerPid), &MakePid},
    {UCrc32(N::kControllerDrift), &MakeDrift},
};

// A control named in a controller's step list needs an entry here to be created, under the hash of
// that same name.
const AIVehicleControlFactory::Prototype sControls[] = {
    {UCrc32(N::kControlNone), &MakeControl<ControlNone>},
    {UCrc32(N::kControlReverse), &MakeControl<ControlReverse>},
    {UCrc32(N::kControlSteering), &MakeControl<ControlSteering>},
    {UCrc32(N::kControlThrottle), &MakeControl<ControlThrottle>},
    {UCrc32(N::kControlSteeringPid), &MakeControl<AIVehicleControlSteeringPid>},
    {UCrc32(N::kControlThrottlePid), &MakeControl<AIVehicleControlThrottlePid>},
};

} // namespace
