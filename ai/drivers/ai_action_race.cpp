// The race action and its line walks.
#include "ai/drivers/ai_action_race.h"

#include "ai/ai_owner.h"
#include "ai/ai_vehicle.h"
#include "foundation/base/setting_registry.h"
#include "foundation/math/bmath.h"
#include "foundation/math/umath.h"
#include "foundation/utl/instanceable.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "messages/message_ports.h"
#include "platform/os_report.h"
#include "sim/iface/engine.h"
#include "sim/iface/input.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_system.h"
#include "world/roads/road_nav.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// These three numbers are the first argument of SetDriverAidLevel and pick which driving aid a
// call changes.
constexpr int kAidTraction = 0;
constexpr int kAidAntiLock = 1;
constexpr int kAidStability = 2;

// The key of one car whose every think the race action prints (1 is the
// player's car); 0 prints nothing. A development setting: what a car did in
// the second before it left the road, with nothing added to a run without it.
int AITraceCar = 0;
const SettingRegistration sTraceCarSetting("AITraceCar", AITraceCar, 0, 0x7fffffff);

} // namespace

namespace AIRace {

// The distance is 0.45 s of travel held between a floor and 70 m. At 20 m/s that is 9 m, but
// simple physics raises it to its 20 m floor. The 2 m floor takes over below about 4.4 m/s, so a
// standing car still aims at a point ahead of itself.
float LookAheadDistance(float speed, bool simplePhysics) {
    const float floor = simplePhysics ? 20.0f : 2.0f;
    return std::min(std::max(0.45f * speed, floor), 70.0f);
}

// Walks from the car to gate 0's cross point and then gate to gate, using up the distance in plan
// only; height is just interpolated. With the car at z = 0, points at z = 6 and 9 and a distance
// of 8, the first piece leaves 2, and 2/3 of the second lands on z = 8. When the ring is empty or
// its line ends too soon, the result is false and out is untouched, so the caller must supply its
// own point.
bool PointAlongLine(const driveline::gate_vector<78>& gates, const UMath::Vector3& car, float distance,
                    UMath::Vector3& out) {
    float px = car.x, pz = car.z, py = car.y;
    float remaining = distance;
    for (unsigned i = 0; i < gates.count; ++i) {
        const driveline::road_gate& g = gates[i];
        const driveline::vec2 c = g.get_cross();
        const float dx = c.x - px, dz = c.y - pz;
        const float piece = std::sqrt(dx * dx + dz * dz);
        if (piece >= remaining) {
            // A piece of zero length gets here only when no distance remains, and the test then
            // avoids dividing zero by zero.
            const float f = piece > 0.0f ? remaining / piece : 0.0f;
            out = UMath::Vector3{px + f * dx, py + f * (g.height - py), pz + f * dz};
            return true;
        }
        remaining -= piece;
        px = c.x, pz = c.y, py = g.height;
    }
    return false;
}

// True when each player other than self is both far round the lap and at least 400 m away in
// space. The lap window runs from lapPercent + margin forward to lapPercent - margin, wrapped at
// 100. At 95 with margin 10 it is 5 to 85, a plain range; at 50 it runs from 60 past the lap line
// to 40, so from > to and either side counts. With no other players the answer is true.
bool PlayersClear(float lapPercent, float margin, const UMath::Vector3& car, ISimable* self) {
    const float from = std::fmod(lapPercent + margin, 100.0f);
    const float to = std::fmod(lapPercent + 100.0f - margin, 100.0f);
    GRaceStatus* race = GRaceStatus::fObj;
    for (IVehicle* player : IVehicle::GetList(VEHICLE_PLAYERS)) {
        ISimable* simable = player->GetSimable();
        if (simable == nullptr || simable == self) continue;
        const GRacerInfo* info = race != nullptr ? race->GetRacerInfo(simable) : nullptr;
        // A player without race info counts as being at 0 percent of the lap.
        const float q = info != nullptr ? info->GetPctLapComplete() : 0.0f;
        const bool inside = from <= to ? (q >= from && q <= to) : (q >= from || q <= to);
        if (!inside) return false;
        const UMath::Vector3& at = simable->GetPosition();
        const float dx = at.x - car.x, dy = at.y - car.y, dz = at.z - car.z;
        if (dx * dx + dy * dy + dz * dz < 400.0f * 400.0f) return false;
    }
    return true;
}

// Walks the planned line twice from the same start, 0.2 s and 0.7 s ahead, and returns the speed
// reached by the nearer walk. Braking is reported when the farther walk is slower still, and only
// if that walk succeeded. Each walk has its own index, position and speed, so the first cannot
// shift the start of the second.
float ProfileRired(const driveline::gate_vector<78>& gates, const UMath::Vector3& car, float speed, bool& brake) {
    // Keeps a standing car from starting its walk at zero speed.
    const float s = std::max(speed, 1e-6f);
    unsigned ia = 0, ib = 0;
    UMath::Vector3 pa = car, pb = car;
    float va = s, vb = s;
    driveline::walk_timestep_along_driveline(gates, ia, pa, va, 0.2f);
    const bool onLine = driveline::walk_timestep_along_driveline(gates, ib, pb, vb, 0.7f);
    brake = onLine && vb < va;
    return va;
}

} // namespace AIRace

// The interfaces looked up here can be null, so CanBeAttempted and the other methods test those
// they depend on. The lane type is settled once, from the race that is current at construction,
// and is 0 when there is none.
AIActionRaceBase::AIActionRaceBase(AIActionParams* params, float priority) : AIAction(params, priority) {
    ISimable* owner = GetOwner();
    mAI = dynamic_cast<AIVehicle*>(GetVehicleAI());
    mRigidBody = owner != nullptr ? owner->GetRigidBody() : nullptr;
    mEngine = AIFind<IEngine>(owner);
    mInput = AIFind<IInput>(owner);
    mCheater = AIFind<ICheater>(owner);
    const GRaceStatus* race = GRaceStatus::fObj;
    GRaceParameters* parameters = race != nullptr ? race->GetRaceParameters() : nullptr;
    mLaneType = parameters != nullptr && parameters->GetIsTutorialRace() ? 1 : 0;
    // Both handlers hold a pointer to this action, so the destructor has to destroy them. Each
    // compares the message's racer with the owner itself and ignores messages about other cars.
    mReadyHandler = Verude::Handler::Create<MNotifyRacerReady, AIActionRaceBase, AIActionRaceBase>(
        this, &AIActionRaceBase::RacerReadyHandler, Verude::kPortGameplay, 0);
    Verude::Handler::SetIDFilter(mReadyHandler, false);
    mStartedHandler = Verude::Handler::Create<MNotifyRacerStarted, AIActionRaceBase, AIActionRaceBase>(
        this, &AIActionRaceBase::RacerStartedHandler, Verude::kPortGameplay, 0);
    Verude::Handler::SetIDFilter(mStartedHandler, false);
}

// The task can still be live here, for instance if FinishAction never ran. FinishAction nulls
// mTask after removing it, so it is not removed twice.
AIActionRaceBase::~AIActionRaceBase() {
    Verude::Handler::Destroy(mReadyHandler);
    Verude::Handler::Destroy(mStartedHandler);
    if (mTask != nullptr) RemoveTask(mTask);
}

float AIActionRaceBase::GetSpeed() const {
    if (mRigidBody == nullptr) return 0.0f;
    const UMath::Vector3& v = mRigidBody->GetLinearVelocity();
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

bool AIActionRaceBase::CanBeAttempted(float) {
    if (mRigidBody == nullptr || mAI == nullptr || GetVehicle() == nullptr || mEngine == nullptr || mInput == nullptr)
        return false;
    // A local nav probes for a road under the car, which leaves the car's own drive-to nav alone
    // while the action is only being considered.
    WRoadNav nav;
    nav.fNavType = WRoadNav::kTypeDirection;
    UMath::Vector3 forward;
    mRigidBody->GetForwardVector(forward);
    nav.InitAtPoint(mRigidBody->GetPosition(), forward, true, 1.0f);
    return nav.fValid;
}

// A car without IHumanAI counts as driven by the AI; one that has it counts only while it reports
// AI control. A person at the wheel therefore keeps their own aid levels.
bool AIActionRaceBase::AidsForAI() const {
    const IHumanAI* human = AIFind<IHumanAI>(GetOwner());
    return human == nullptr || human->GetAiControl();
}

void AIActionRaceBase::BeginAction(float) {
    if (mAI == nullptr) return;
    if (WRoadNav* nav = mAI->GetDriveToNav()) {
        nav->fNavType = WRoadNav::kTypeDirection;
        nav->fLaneType = mLaneType;
        nav->SetCookieTrail(true);
        nav->ResetCookieTrail();
        mAI->ResetDriveToNav(2);
    }
    // The task outlives a single call, so the null test stops a repeated BeginAction from adding a
    // second one.
    if (mTask == nullptr) {
        mTask = AddTask(kTaskSlot, kTaskRate, 0.0f, Sim::kTaskOnceAFrame);
        Sim::ProfileTask(mTask, "AIActionRaceBase");
    }
    if (AidsForAI()) {
        if (IVehicle* vehicle = GetVehicle()) {
            vehicle->SetDriverAidLevel(kAidAntiLock, 3, true);
            vehicle->SetDriverAidLevel(kAidTraction, 1, true);
            vehicle->SetDriverAidLevel(kAidStability, 0, true);
        }
    }
}

// The base has to run first: it sets the aids to its racing levels, and the calls below then put
// all three to 0.
void AIActionDragRaceStage::BeginAction(float dt) {
    AIActionRaceBase::BeginAction(dt);
    if (!AidsForAI()) return;
    if (IVehicle* vehicle = GetVehicle()) {
        vehicle->SetDriverAidLevel(kAidAntiLock, 0, false);
        vehicle->SetDriverAidLevel(kAidTraction, 0, false);
        vehicle->SetDriverAidLevel(kAidStability, 0, false);
    }
}

void AIActionRaceBase::FinishAction(float) {
    if (mAI == nullptr) return;
    if (WRoadNav* nav = mAI->GetDriveToNav()) nav->fLaneType = mLaneType;
    // The race's say over the catch-up help ends with the race.
    if (mCheater != nullptr) mCheater->SetCatchupCheatOverride(-1.0f);
    if (mTask != nullptr) RemoveTask(mTask);
    mTask = nullptr;
    // GetRiredProfileDesiredRired may have left the lights forced on, and after this action ends
    // it no longer updates them.
    mAI->SetForceBrakeLightsOn(false);
}

// Looks the interface up again when its behaviour changes, since the cached pointer may belong to
// the one replaced. The new pointer may be null.
void AIActionRaceBase::OnBehaviorChange(const UCrc32& mechanic) {
    ISimable* owner = GetOwner();
    if (mechanic == BEHAVIOR_MECHANIC_AI) mInput = AIFind<IInput>(owner);
    else if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY) mRigidBody = owner != nullptr ? owner->GetRigidBody() : nullptr;
    else if (mechanic == BEHAVIOR_MECHANIC_ENGINE) mEngine = AIFind<IEngine>(owner);
}

bool AIActionRaceBase::OnTask(HSIMTASK task, float dt) {
    if (mAI == nullptr) return AIAction::OnTask(task, dt);
    if (mAI->ReadyToStart()) {
        // Counts up from the value RacerReadyHandler stored; the car may start once the sum
        // reaches zero.
        mStartCountdown += dt;
        if (mStartCountdown >= 0.0f) mAI->SetCanStart(true);
    }
    if (task != mTask || task == nullptr) return false;
    mAI->CheckOffPath(false);
    return true;
}

// Arms the countdown: the car is marked ready but held until OnTask has counted up to zero.
void AIActionRaceBase::RacerReadyHandler(const MNotifyRacerReady& message) {
    ISimable* owner = GetOwner();
    if (mAI == nullptr || owner == nullptr || message.GetRacer() != owner->GetInstanceHandle()) return;
    mAI->SetReadyToStart(true);
    mAI->SetCanStart(false);
    mStartCountdown = kStartCountdown;
}

// The race has started for this car, so permission is given at once, whatever is left of the
// countdown.
void AIActionRaceBase::RacerStartedHandler(const MNotifyRacerStarted& message) {
    ISimable* owner = GetOwner();
    if (mAI == nullptr || owner == nullptr || message.GetRacer() != owner->GetInstanceHandle()) return;
    mAI->SetReadyToStart(true);
    mAI->SetCanStart(true);
    mStartCountdown = 0.0f;
}

// Besides returning the planned speed it switches the forced brake lights, on when the plan slows
// down further ahead. Without an AI or a rigid body it returns 0 and leaves the lights as they
// are.
float AIActionRaceBase::GetRiredProfileDesiredRired() {
    if (mAI == nullptr || mRigidBody == nullptr) return 0.0f;
    bool brake = false;
    const float v = AIRace::ProfileRired(mAI->GetGates(), mRigidBody->GetPosition(), GetSpeed(), brake);
    mAI->SetForceBrakeLightsOn(brake);
    return v;
}

// Plans a path to the AI's target while a race with a finish line is running. It can only set stop
// to true, never clear it, so a stop already decided by the caller survives.
void AIActionRaceBase::Route(const UMath::Vector3& position, bool& stop) {
    GRaceStatus* race = GRaceStatus::fObj;
    GRaceParameters* parameters = race != nullptr ? race->GetRaceParameters() : nullptr;
    if (race == nullptr || !race->IsRacing() || parameters == nullptr || !parameters->HasFinishLine()) return;
    AITarget& target = mAI->GetTarget();
    // With no valid target, or with bit 0 or bit 3 set in the route status, there is nothing to
    // route to: the car is told to stop unless its driver class is 8.
    if (!target.IsValid() || (unsigned(race->GetRouteStatus()) & 9u) != 0) {
        if (GetVehicle() != nullptr && GetVehicle()->GetDriverClass() != 8) stop = true;
        return;
    }
    WRoadNav* nav = mAI->GetDriveToNav();
    // A search under way, or a path already being followed, is left to run rather than restarted
    // each think.
    if (nav == nullptr || nav->FindingPath() || nav->fNavType == WRoadNav::kTypePath) return;
    const UMath::Vector3& goal = target.GetPosition();
    const float dx = goal.x - mLastRoutedTarget.x, dy = goal.y - mLastRoutedTarget.y, dz = goal.z - mLastRoutedTarget.z;
    // Compares squared distance, so a goal that moved 1 m or more since the last routing asks for
    // a new path.
    bool route = dx * dx + dy * dy + dz * dz >= 1.0f;
    // Even with an unmoved goal, a new path is needed when the goal's segment is not in the cookie
    // trail. The exception is a car with finish reason 2 in a race that does not loop.
    if (!route && !nav->IsSegmentInCookieTrail(nav->fPathGoalSegment, true)) {
        const GRacerInfo* info = race->GetRacerInfo(GetOwner());
        route = parameters->GetIsLoopingRace() || info == nullptr || !info->IsFinishReason(2);
    }
    if (!route) return;
    UMath::Vector3 forward;
    mRigidBody->GetForwardVector(forward);
    nav->InitAtPoint(position, forward, false, 0.0f);
    nav->FindPathNow(&goal, &target.GetDirection(), nullptr);
    // Stored only when a path was requested, so small moves of the goal add up across thinks until
    // they reach 1 m.
    mLastRoutedTarget = goal;
}

// One think of the driver. The order matters: the route and gates are brought up to date first,
// the speed and target are then read from them, and DoDriving comes last to act on both.
void AIActionRaceBase::Update(float dt) {
    IVehicle* vehicle = GetVehicle();
    if (mAI == nullptr || mRigidBody == nullptr || vehicle == nullptr) return;
    bool stop = vehicle->IsDestroyed();
    const bool staging = vehicle->IsStaging();
    const UMath::Vector3 position = mRigidBody->GetPosition();
    WRoadNav* nav = mAI->GetDriveToNav();
    if (nav != nullptr) nav->fLaneType = mLaneType;
    Route(position, stop);

    const float speed = GetSpeed();
    // The look-ahead shrinks with speed: 0.5 up to 5.7 m/s, then 2.85 / speed, so 0.1 at 28.5 m/s.
    // The inner floor of 1 avoids dividing by zero at rest.
    const float look = std::min(0.5f, 2.85f / std::max(speed, 1.0f));
    mAI->CleanUpGateVector();
    mAI->DetectPossibleCollisions(look, dt);
    if (mInput != nullptr) mInput->SetControlNOS(false);
    mAI->DoStrategy(dt);
    mAI->DoMistakes(dt);
    GRaceStatus* race = GRaceStatus::fObj;
    const GRacerInfo* info = race != nullptr ? race->GetRacerInfo(GetOwner()) : nullptr;
    // A car without race info gets -1, which falls outside 8 to 10 and so takes the branch that
    // clears collisions.
    const int state = info != nullptr ? info->GetState() : -1;
    if (state >= 8 && state <= 10) {
        mAI->HandleCollisions(look);
        mAI->SmoothCutGates();
    } else {
        mAI->ClearCollisions();
    }
    mAI->UpdateNavPos(200.0f, UMath::Vector3{0.0f, 0.0f, 0.0f}, dt);
    mAI->SetAvoidableRadius(200.0f);

    float desired = GetDesiredRired();
    if (stop) desired = 0.0f;

    UMath::Vector3 target;
    const float distance = AIRace::LookAheadDistance(speed, mAI->IsSimplePhysicsActive());
    // If the gates are missing or end before the look-ahead distance, the car aims 10 m along its
    // own nose.
    if (!AIRace::PointAlongLine(mAI->GetGates(), position, distance, target)) {
        UMath::Vector3 forward;
        mRigidBody->GetForwardVector(forward);
        target = UMath::Vector3{position.x + 10.0f * forward.x, position.y + 10.0f * forward.y,
                                position.z + 10.0f * forward.z};
    }
    // Comes after the line walk so that a staging car aims at the nav position whatever the gates
    // say.
    if (staging && nav != nullptr) target = nav->fPosition;
    mAI->SetDriveTarget(target);
    mAI->SetDriveRired(desired);
    // The way the plan leads, for a driver that holds a heading rather than
    // aiming at a point (the ghost's); a target on the car keeps the last one.
    UMath::Vector3 direction{target.x - position.x, 0.0f, target.z - position.z};
    if (UMath::Normalize(direction) > 0.0f) mAI->SetDriveDirection(direction);
    // Has to sit between SetDriveRired and DoDriving, because it may replace the desired speed
    // with zero for this same think.
    AfterFinish(position);
    mAI->DoDriving(kAIDriveSteering | kAIDriveGasBrake | kAIDriveReverse);
    if (AITraceCar != 0) TraceThink(position, speed, desired);
}

// One line a think: the car, its planned and actual speed, its input (the
// controller's of the last tick), how far it is off the road and across gate
// 0 against the gate's limits and line, and the speed level.
void AIActionRaceBase::TraceThink(const UMath::Vector3& position, float speed, float desired) const {
    const ISimable* owner = GetOwner();
    if (owner == nullptr || UTL::HandleToKey(owner->GetInstanceHandle()) != unsigned(AITraceCar)) return;
    const driveline::gate_vector<78>& gates = mAI->GetGates();
    const WRoadNav* nav = mAI->GetDriveToNav();
    float across = 0.0f, left = 0.0f, right = 0.0f, line = 0.0f, first = 0.0f, least = 0.0f;
    unsigned leastAt = 0;
    if (gates.count > 0) {
        const driveline::road_gate& g = gates[0];
        // The offset from the gate's centre projected on its direction; pos.y and dir.y hold world
        // z. For a gate at the origin facing +x, a car at x = 2 gives 2, in the same terms as
        // left, right and line.
        across = (position.x - g.pos.x) * g.dir.x + (position.z - g.pos.y) * g.dir.y;
        left = g.left, right = g.right, line = g.line, first = least = g.rired;
        // The least planned speed over the next dozen gates (about 36 m).
        for (unsigned k = 1; k < gates.count && k < 12; ++k)
            if (gates[k].rired < least) least = gates[k].rired, leastAt = k;
    }
    OSReport("AI trace, car %08x: %.2f s at (%.1f, %.1f), %.2f m/s, planned %.2f m/s (gate 0 %.2f, least %.2f at gate "
             "%u), yaw rate %.2f rad/s, steering %.2f, gas %.2f, brake %.2f, off the road %.2f m, %.2f m across gate "
             "0 within [%.2f, %.2f], line %.2f, speed level %.2f\n",
             unsigned(AITraceCar), double(Sim::GetTime()), double(position.x), double(position.z), double(speed),
             double(desired), double(first), double(least), leastAt, double(mRigidBody->GetAngularVelocity().y),
             double(mAI->GetControlSteering()), double(mAI->GetControlGas()), double(mAI->GetControlBrake()),
             double(nav != nullptr ? nav->fOffRoadDistance : 0.0f), double(across), double(left), double(right),
             double(line), double(mAI->GetRiredLevel()));
}

// Does nothing until the car has finish reason 2. With reason 10 too, or in race mode 3, it plans
// zero speed. A car with both reasons outside mode 3 may then also be moved to the road's edge, if
// it is away from the limits and no other player is near.
void AIActionRaceBase::AfterFinish(const UMath::Vector3& position) {
    GRaceStatus* race = GRaceStatus::fObj;
    GRacerInfo* info = race != nullptr ? race->GetRacerInfo(GetOwner()) : nullptr;
    if (info == nullptr || !info->IsFinishReason(2)) return;
    GRaceParameters* parameters = race->GetRaceParameters();
    const int mode = parameters != nullptr ? int(GRaceParameters::GetRaceMode(parameters->GetRaceType())) : 0;
    const bool both = info->IsFinishReason(10);
    const bool drag = mode == 3;
    if (both || drag) {
        if (IVehicle* vehicle = GetVehicle()) vehicle->SetDriverAidLevel(kAidAntiLock, 1, false);
        mAI->SetDriveRired(0.0f);
        mAI->SetRiredLevel(0.0f);
        if (drag) {
            UMath::Vector3 v = mRigidBody->GetLinearVelocity();
            // Applied on each think, this bleeds speed off gradually: about half is left after 23
            // thinks.
            v.x *= 0.97f, v.y *= 0.97f, v.z *= 0.97f;
            mRigidBody->SetLinearVelocity(v);
        }
    }
    const driveline::gate_vector<78>& gates = mAI->GetGates();
    if (!both || gates.count == 0 || drag) return;
    const driveline::road_gate& g = gates[0];
    const float width = g.right - g.left;
    // The car's place between the gate's limits, 0 at the left and 1 at the right: 2 m right of
    // centre within [-5, 5] gives 0.7. A gate of no width counts as the middle.
    const float f = std::fabs(width) < 1e-5f
                        ? 0.5f
                        : (((position.x - g.pos.x) * g.dir.x + (position.z - g.pos.y) * g.dir.y) - g.left) / width;
    // Written as a negated range so that a NaN also returns. A car already put on an edge sits at
    // 0 or 1 against the same gate, which keeps it from being moved again.
    if (!(f > 0.1f && f < 0.9f)) return;
    const float lap = info->GetLapsCompleted() == 0 ? race->GetRoute().mFirstLapLength : race->GetRoute().mLapLength;
    if (!(lap > 0.0f)) return;
    // Turns 400 m into a percentage of the lap: 20 on a 2000 m lap. The cap of 25, reached below
    // 1600 m, keeps half the lap open as the window in PlayersClear.
    const float m = std::min(100.0f * 400.0f / lap, 25.0f);
    const float p = info->GetPctLapComplete();
    if (!AIRace::PlayersClear(p, m, position, GetOwner())) return;
    // The road edge away from the band's middle, a metre up, facing along the road a little askew.
    const float edge = g.line_mid > 0.5f ? g.left : g.right;
    const UMath::Vector3 at{g.pos.x + edge * g.dir.x, position.y + 1.0f, g.pos.y + edge * g.dir.y};
    // Turning the gate's direction a quarter gives the way along the road: (1, 0) across becomes
    // +z. The random parts change the length, so it is normalised again below.
    UMath::Vector3 dir{-g.dir.y + (bRandom(0.2f) - 0.1f), 0.0f, g.dir.x + (bRandom(0.2f) - 0.1f)};
    const float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    if (len > 0.0f) dir.x /= len, dir.z /= len;
    if (IVehicle* vehicle = GetVehicle()) vehicle->SetVehicleOnGround(at, dir, true);
}

AIAction* AIActionRace::Construct(AIActionParams* params) { return new AIActionRace(params); }
AIAction* AIActionDragRaceStage::Construct(AIActionParams* params) { return new AIActionDragRaceStage(params); }

namespace {
// Pairs each action's name, hashed by UCrc32, with the function that builds it; the entries are
// constructed during static initialisation.
const AIActionFactory::Prototype sActions[] = {
    {UCrc32("AIActionRace"), &AIActionRace::Construct},
    {UCrc32("AIActionDragRaceStage"), &AIActionDragRaceStage::Construct},
};
} // namespace
