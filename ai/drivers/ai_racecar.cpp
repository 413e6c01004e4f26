// Opponent racers: their skill, heat and causality.
#include "ai/drivers/ai_racecar.h"

#include "ai/ai_input.h"
#include "foundation/math/bmath.h"
#include "gameplay/manager/gmanager.h"
#include "gameplay/objects/runtime_instance.h"
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_parameters.h"
#include "gameplay/race/race_status.h"
#include "gameplay/race/racer_info.h"
#include "platform/os_report.h"
#include "sim/iface/engine.h"
#include "sim/iface/explodeable.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_collision.h"
#include "sim/sim/sim_system.h"
#include "world/roads/road_nav.h"
#include "world/roads/road_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// By race difficulty 0..3.
constexpr float Tweak_QuickRaceSkills[4] = {0.0f, 0.25f, 0.6f, 0.0f};
// Used when the race has catch-up switched off. It differs from the table above only at difficulty
// 2, with 0.65 in place of 0.6.
constexpr float Tweak_QuickRaceSkillsNoGlue[4] = {0.0f, 0.25f, 0.65f, 0.0f};
constexpr int kQuickRaceContext = 0;
// What a simable is (ISimable::GetSimableType).
constexpr u32 kVehicleSimable = 1;
constexpr u32 kPropSimable = 2;

// The racer's levels among its gameplay instance's attributes.
constexpr Attrib::Key kAggressionLevelKey = stringhash32("AI_AggressionLevel");
constexpr Attrib::Key kMistakeLevelKey = stringhash32("AI_MistakeLevel");

// Driver classes 0 and 6 count as the player. A null vehicle gives -1, which is neither, so the
// callers need no null check of their own.
bool IsPlayerCar(const IVehicle* vehicle) {
    const int c = vehicle != nullptr ? vehicle->GetDriverClass() : -1;
    return c == 0 || c == 6;
}

} // namespace

float AIPerpVehicle::sStagger = 0.0f;

// Hands out 0, 0.5, 1 and then 0 again. The counter is shared by the cars built without an
// explicit phase, so racers created one after another do not all think at the same moment.
float AIPerpVehicle::NextPhase() {
    const float phase = sStagger;
    sStagger += 0.5f;
    if (sStagger > 1.0f) sStagger = 0.0f;
    return phase;
}

// The 4 makes room for the three interfaces added here and for one more, which AIVehicleRacecar
// takes for IRacer. A subclass that adds further interfaces must use the other constructor and
// pass their number.
AIPerpVehicle::AIPerpVehicle(const BehaviorParams& params)
    : AIVehicle(params, kThinkRate, NextPhase(), Sim::kTaskOnceAFrame, 4), IPerpetrator(params.mOwner->GetCOMObject()),
      ICause(params.mOwner->GetCOMObject()), ICheater(params.mOwner->GetCOMObject()), mShortcutOffset(bRandom(1.0f)) {
    SetHeat(1.0f);
    CarryOwnCause();
}

// The caller counts only its own interfaces, and the three added here go on top. AIVehicleRacecar
// adds one for IRacer, so an extra count of 2 there reaches AIVehicle as 6.
AIPerpVehicle::AIPerpVehicle(const BehaviorParams& params, float rate, float phase, unsigned extraInterfaces)
    : AIVehicle(params, rate, phase, Sim::kTaskOnceAFrame, extraInterfaces + 3),
      IPerpetrator(params.mOwner->GetCOMObject()), ICause(params.mOwner->GetCOMObject()),
      ICheater(params.mOwner->GetCOMObject()), mShortcutOffset(bRandom(1.0f)) {
    SetHeat(1.0f);
    CarryOwnCause();
}

// A player's car, or a car outside a race, gets 0. In a quick race at difficulty 2 without
// catch-up the result is (0.65 + 0.2) x 0.5 = 0.425; with catch-up it is 0.4. In other contexts
// the table is not used, and a race with parameters gives (0 + 0.2) x 0.5 = 0.1.
float AIPerpVehicle::BaseSkill(const SkillInputs& in) {
    if (in.mPlayerCar || !in.mHasRace) return 0.0f;
    float skill = 0.0f;
    if (in.mRaceContext == kQuickRaceContext) {
        // The clamp keeps a difficulty outside 0..3 from reading past the four entries. Without
        // parameters the first entry is used.
        const int d = in.mHasParameters ? std::clamp(in.mDifficulty, 0, 3) : 0;
        skill = in.mHasParameters && !in.mCatchUp ? Tweak_QuickRaceSkillsNoGlue[d] : Tweak_QuickRaceSkills[d];
    }
    if (in.mHasParameters) {
        skill = std::clamp(skill + 0.2f, 0.0f, 1.0f) * 0.5f;
        // Replaces the scaled value instead of being scaled itself, so a tutorial race gives the
        // full 1, while other races with parameters stop at 0.5.
        if (in.mTutorial) skill = 1.0f;
    }
    return skill;
}

// Collects the inputs so that BaseSkill can work on plain values alone. Race and parameters may
// each be null; the defaults are then difficulty 0, catch-up on and no tutorial.
float AIPerpVehicle::ComputeBaseSkill(bool playerCar, GRaceStatus* race) {
    GRaceParameters* parameters = race != nullptr ? race->GetRaceParameters() : nullptr;
    SkillInputs in{playerCar, race != nullptr, race != nullptr ? race->GetRaceContext() : 0, parameters != nullptr,
                   0, true, false};
    if (parameters != nullptr) {
        in.mDifficulty = int(parameters->GetDifficulty());
        in.mCatchUp = parameters->GetCatchUp();
        in.mTutorial = parameters->GetIsTutorialRace();
    }
    return BaseSkill(in);
}

// The base skill is set for each car, even with a null record. Aggression and mistake levels are
// touched only for a non-player in a race whose record has a valid instance, and each only when
// its attribute can be read; otherwise the earlier level stays.
void AIPerpVehicle::ComputeSkill(const GRacerInfo* record) {
    const bool player = IsPlayerCar(GetVehicle());
    mBaseSkill = ComputeBaseSkill(player, GRaceStatus::fObj);
    if (player || GRaceStatus::fObj == nullptr || record == nullptr) return;
    // The racer's own levels: its gameplay instance, when it has a collection.
    const GRuntimeInstance* racer = record->GetInstance();
    if (racer == nullptr || !racer->IsValid()) return;
    int level = 0;
    if (racer->Read(kAggressionLevelKey, level)) SetAggressionLevel(level);
    if (racer->Read(kMistakeLevelKey, level)) SetMistakeLevel(level);
}

// The offset is drawn at random when the car is built, so racers of equal base skill differ in how
// readily they take shortcuts. The sum is clamped: 0.4 with an offset of 0.7 gives 1, not 1.1.
float AIPerpVehicle::GetShortcutSkill() const { return std::clamp(mBaseSkill + mShortcutOffset, 0.0f, 1.0f); }

// Uses the record at once and does not keep the pointer. A null record is allowed: the base skill
// is still computed and the hidden check is skipped.
void AIPerpVehicle::SetRacerInfo(GRacerInfo* info) {
    ComputeSkill(info);
    // A hidden opponent races out of everyone's way: it steers round nothing
    // and nobody steers round it.
    const GOpponent* opponent = info != nullptr ? info->GetOpponent() : nullptr;
    if (opponent != nullptr && opponent->IsHidden()) {
        DisableObstacleAvoidance();
        MakeAIAvoidable(false);
    }
}

// Asked of the race status each time rather than kept: the records live in
// the race status, which may be torn down or hand the slot to another car
// while this car lives on.
GRacerInfo* AIPerpVehicle::GetRacerInfo() const {
    GRaceStatus* race = GRaceStatus::fObj;
    return race != nullptr ? race->GetRacerInfo(GetOwner()) : nullptr;
}

float AIPerpVehicle::GetPercentRaceComplete() const {
    const GRacerInfo* info = GetRacerInfo();
    return info != nullptr ? info->GetHudPctRaceComplete() : 0.0f;
}

// Needs a record, a race under way and a valid target, so a car whose target was cleared no longer
// counts as racing. The const_cast is there because GetTarget has no const form to call from here.
bool AIPerpVehicle::IsRacing() const {
    const GRaceStatus* race = GRaceStatus::fObj;
    return GetRacerInfo() != nullptr && race != nullptr && race->IsRacing() &&
           const_cast<AIPerpVehicle*>(this)->GetTarget().IsValid();
}

// Up to 0.07 the car counts as fully in view. Above that the amount is given as a share of the
// threshold, at most 1. The output is written on both paths, so the caller may read it even after
// false.
bool AIPerpVehicle::IsPartiallyHidden(float& amount) const {
    if (mHiddenAmount > 0.07f) {
        amount = std::min(1.0f, mHiddenAmount / mHiddenThreshold);
        return true;
    }
    amount = 0.0f;
    return false;
}

// Outside a race points count. During one they count only in a challenge series race, and a race
// without parameters gives none.
bool AIPerpVehicle::RepPointsCount() {
    GRaceStatus* race = GRaceStatus::fObj;
    if (race == nullptr || !race->IsRacing()) return true;
    GRaceParameters* parameters = race->GetRaceParameters();
    return parameters != nullptr && parameters->GetIsChallengeSeriesRace();
}

void AIPerpVehicle::AddToPendingRepPointsNormal(int points) {
    if (RepPointsCount()) mRepNormal += points;
}

void AIPerpVehicle::AddToPendingRepPointsFromCopDestruction(int points) {
    if (RepPointsCount()) mRepCop += points;
}

void AIPerpVehicle::SetHeat(float heat) {
    GRaceStatus* race = GRaceStatus::fObj;
    GRaceParameters* parameters = race != nullptr ? race->GetRaceParameters() : nullptr;
    const bool racing = race != nullptr && race->IsRacing();
    // Worked out anew on each call, so setting heat outside a race clears it again. A pursuit race
    // does not count as a race for this flag.
    mHeatSetInRace = racing && !(parameters != nullptr && parameters->GetIsPursuitRace());
    // Compares with the old heat, so it must stay ahead of the assignment at the end. Setting the
    // same heat again outside a race does not mark a change by this test.
    if (!racing && heat != mHeat) mHeatChangedInCareer = true;
    // In a career race with parameters, other than a D-Day race, the mark is set even when the
    // heat stays the same or the race is running. Nothing in this method clears it.
    if (race != nullptr && race->GetRaceContext() == GRace::kRaceContext_Career && parameters != nullptr &&
        !parameters->GetIsDDayRace())
        mHeatChangedInCareer = true;
    mHeat = heat;
}

// ---- Causality --------------------------------------------------------------------

void AIPerpVehicle::CarryOwnCause() {
    const HCAUSE own = GetCauseHandle();
    ISimable* owner = GetOwner();
    // Sets the cause only when the car carries a different one. Setting it on each tick would keep
    // moving its causality time up to now.
    if (own != nullptr && owner->GetCausality() != own) owner->SetCausality(own, Sim::GetTime());
}

bool AIPerpVehicle::OnTask(HSIMTASK task, float dt) {
    // The null check matters: if the think task were null too, a null task would compare equal to
    // it. The base class gets the task in either case.
    if (task != nullptr && task == GetThinkTask()) CarryOwnCause();
    return AIVehicle::OnTask(task, dt);
}

// A car with a cause handle of its own refuses to be cleared, and the base class is not even
// asked. Only without a handle does the base decide.
bool AIPerpVehicle::OnClearCausality(float causeTime) {
    return GetCauseHandle() == nullptr && AIVehicle::OnClearCausality(causeTime);
}

void AIPerpVehicle::OnCausedCollision(const Sim::Collision::Info& info, ISimable* caused, ISimable* other) {
    const HCAUSE own = GetCauseHandle();
    if (caused == nullptr || other == nullptr || own == nullptr) return;
    const float now = Sim::GetTime();
    const bool byThisCar = caused == GetOwner();
    // For this car itself the time is now. For something it set in motion earlier, the time is
    // when that object got its cause, so a chain of hits keeps its original time.
    float t = byThisCar ? now : caused->GetCausalityTime();
    // The collision lists its two objects as A and B in either order. This tells which side the
    // caused object is on, and with it which immobile flag and which sign of the normal apply.
    const bool causedFirst = info.mObjA == caused->GetInstanceHandle();
    // A prop that stayed where it was was not set in motion.
    const u32 otherHeld = causedFirst ? Sim::Collision::Info::kObjBImmobile : Sim::Collision::Info::kObjAImmobile;
    if (other->GetSimableType() == kPropSimable && (info.mType & otherHeld) != 0) return;
    // Fault is judged only for a vehicle hit within the blame window. Props, and vehicles reached
    // later than that, skip the block and take the cause with the time as it stands.
    if (now - t <= kBlameWindow && other->GetSimableType() == kVehicleSimable) {
        const UMath::Vector3& c = info.mClosingVelocity;
        const float impact = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
        const UMath::Vector3& va = info.mObjAVel;
        const UMath::Vector3& vb = info.mObjBVel;
        const UMath::Vector3& n = info.mNormal;
        // The sum of both velocities along the contact normal. The sign is turned when the caused
        // object is B, so the comparison reads the same from either side. Only a direct hit by
        // this car can be its fault, not one passed on by something it pushed.
        const float along = (va.x + vb.x) * n.x + (va.y + vb.y) * n.y + (va.z + vb.z) * n.z;
        const bool fault = byThisCar && (causedFirst ? along : -along) < kFaultRired;
        // A claim needs three things: this car at fault, an impact above the limit and a traffic
        // driver in the other car. The race record is looked up for the caused object, which is
        // this car, since fault requires it.
        if (fault && impact > kClaimImpact && UCOM::QueryInterface<ITrafficAI>(other) != nullptr) {
            mLastTrafficHit = now;
            if (GManager::mObj != nullptr) GManager::mObj->IncValue("insurance_claims");
            if (GRacerInfo* racer = GRaceStatus::fObj != nullptr ? GRaceStatus::fObj->GetRacerInfo(caused) : nullptr)
                racer->AddTrafficCollision();
        }
        // The other car still takes this car as its cause, but with time 0 in place of the time of
        // the hit. A collision it goes on to cause is then judged from that early time.
        if (!fault) t = 0.0f;
    }
    other->SetCausality(own, t);
}

void AIPerpVehicle::OnCausedExplosion(IExplosion* explosion, ISimable* victim) {
    const HCAUSE own = GetCauseHandle();
    if (explosion == nullptr || victim == nullptr || own == nullptr) return;
    // Takes the explosion's own causality time and not the present one, so the victim is dated to
    // what set off the explosion.
    victim->SetCausality(own, explosion->GetCausalityTime());
}

AIVehicleRacecar::AIVehicleRacecar(const BehaviorParams& params)
    : AIPerpVehicle(params), IRacer(params.mOwner->GetCOMObject()) {
    SetGoal(UCrc32("AIGoalRacer"));
}

AIVehicleRacecar::AIVehicleRacecar(const BehaviorParams& params, float rate, float phase, unsigned extraInterfaces)
    : AIPerpVehicle(params, rate, phase, extraInterfaces + 1), IRacer(params.mOwner->GetCOMObject()) {
    SetGoal(UCrc32("AIGoalRacer"));
}

// Returns null without an owner, because the constructors read the owner at once to reach its COM
// object.
Behavior* AIVehicleRacecar::Construct(const BehaviorParams& params) {
    return params.mOwner != nullptr ? new AIVehicleRacecar(params) : nullptr;
}

bool AIVehicleRacecar::PrepareForRace(const RacePreparationInfo& info) {
    ClearGoal();
    ComputeSkill(GetRacerInfo());
    // Placed on the ground just below, so the hand-back need not find it.
    DisableSimplePhysics(true);
    IVehicle* vehicle = GetVehicle();
    bool placed = false;
    if (vehicle != nullptr) {
        vehicle->Activate();
        // The result is kept and returned, but the steps after it run whether or not the ground
        // was found. A false return therefore still leaves heat, nitrous and the game breaker set
        // for the race.
        placed = vehicle->SetVehicleOnGround(info.mPosition, info.mDirection, true);
        ClearReverseOverride();
        vehicle->SetRired(info.mRired);
        // Passes back the very bits that are set at the moment, so each hold on the car is
        // released whatever set it.
        vehicle->ForceStopOff(vehicle->GetForceStop());
    }
    // Heat does not start below 1: a prepared value of 0 becomes 1, while 3 stays 3.
    SetHeat(std::max(1.0f, info.mHeat));
    ISimable* owner = GetOwner();
    if (IEngine* engine = UCOM::QueryInterface<IEngine>(owner)) engine->ChargeNOS();
    if (IPlayer* player = owner->GetPlayer()) player->ResetGameBreaker(true);
    return placed;
}

// The old goal is dropped before the style may change, and the new one is set after it. Input and
// damage are then restored before the navigator is looked at, so a car without a navigator can
// still be driven.
void AIVehicleRacecar::StartRace(int style) {
    ClearGoal();
    SetStunTime(0.0f);
    mSimplePhysicsHold = 0.0f;
    // A car already on the style is left as it is: restyling reloads and
    // resets its behaviours and matches its gear to its speed, and a car
    // settling on the grid at a hair below 0 m/s is put in reverse.
    if (IVehicle* vehicle = GetVehicle(); vehicle != nullptr && vehicle->GetDriverStyle() != style)
        vehicle->SetDriverStyle(style);
    SetGoal(UCrc32(style == kDriverStyleStopShort ? "AIGoalStopShort" : "AIGoalRacer"));
    ISimable* owner = GetOwner();
    if (IInputPlayer* input = UCOM::QueryInterface<IInputPlayer>(owner)) input->BlockInput(false);
    if (IRBVehicle* rb = UCOM::QueryInterface<IRBVehicle>(owner)) rb->SetInvulnerability(INVULNERABLE_NONE, 0.0f);
    WRoadNav* nav = GetDriveToNav();
    if (nav == nullptr) return;
    nav->fRaceFilter = WRoadNetwork::fValidRaceFilter;
    // The old search is cancelled before the path type changes and the navigator is reset;
    // otherwise its result could land on the fresh route. The new search starts last, and only
    // with a path finder and a valid target.
    nav->CancelPathFinding();
    nav->SetPathType(WRoadNav::kPathRacer);
    ResetDriveToNav(2);
    AITarget& target = GetTarget();
    if (WRoadNav::fPathFinder != nullptr && target.IsValid())
        nav->FindPath(&target.GetPosition(), &target.GetDirection(), nullptr);
    // The navigator starts down the road, ahead of the grid.
    UMath::Vector3 forward{0.0f, 0.0f, 1.0f};
    // Without a rigid body the heading stays at +z, so the step ahead still has a direction.
    if (const IRigidBody* body = owner->GetRigidBody()) body->GetForwardVector(forward);
    nav->IncNavPosition(60.0f, forward, 0.0f, false);
    nav->UpdateOccludedPosition(false, false);
}

void AIVehicleRacecar::QuitRace() {
    if (IVehicle* vehicle = GetVehicle()) vehicle->SetDriverStyle(0);
    SetGoal(UCrc32("AIGoalRacer"));
    ISimable* owner = GetOwner();
    if (IInputPlayer* input = UCOM::QueryInterface<IInputPlayer>(owner)) input->BlockInput(false);
    // Clearing the target makes IsRacing false, so the next Update leaves the race filter off too.
    // Without that it could switch the filter back on after it is cleared below.
    if (GetTarget().IsValid()) GetTarget().Clear();
    if (IRBVehicle* rb = UCOM::QueryInterface<IRBVehicle>(owner)) rb->SetInvulnerability(INVULNERABLE_NONE, 0.0f);
    WRoadNav* nav = GetDriveToNav();
    if (nav == nullptr) return;
    nav->SetPathType(WRoadNav::kPathRacer);
    nav->fRaceFilter = false;
    nav->CancelPathFinding();
    ResetDriveToNav(2);
}

// A car qualifies only while it is off the world. Player cars, staged or animating cars and racers
// with finish reason 10 keep full physics even there.
bool AIVehicleRacecar::ShouldUseSimplePhysics() const {
    const IVehicle* vehicle = GetVehicle();
    if (vehicle == nullptr || vehicle->IsAnimating() || vehicle->IsStaging() || IsPlayerCar(vehicle)) return false;
    const GRacerInfo* info = GetRacerInfo();
    if (info != nullptr && info->IsFinishReason(10)) return false;
    return vehicle->IsOffWorld();
}

// Switches on at once but off only after a second without need, so a car on the border does not
// flicker between the two. If the need was last seen at 12.0 s, the hold ends at 13.0 s; a call at
// 12.5 s changes nothing.
void AIVehicleRacecar::StepSimplePhysicsSwitch(bool should, float now) {
    if (should) {
        mSimplePhysicsHold = now + 1.0f;
        EnableSimplePhysics();
    } else if (IsSimplePhysicsActive() && now >= mSimplePhysicsHold) {
        DisableSimplePhysics(false);
    }
}

AIVehicleRacecar::~AIVehicleRacecar() {
    // A development run tells how well each racer kept to the road.
    if (!mReportRoadKeeping || !(mRoadKeeping.mDrivenTime > 0.0f)) return;
    // Must come before the summary, since closing an open stretch can raise the longest time
    // printed there.
    EndOffRoadStretchAndReport(Sim::GetTime());
    char worst[96];
    FormatWorstOffRoad(mRoadKeeping, worst, sizeof(worst));
    OSReport("AI racer, car %08x: %.1f s driven, most off the road %.2f m with a half width of %.2f m, longest off "
             "the road %.2f s%s\n",
             mCarKey, double(mRoadKeeping.mDrivenTime), double(mRoadKeeping.mMostOffRoad),
             double(mRoadKeeping.mHalfWidth), double(mRoadKeeping.mLongestOffRoad), worst);
}

// Leaves an empty string when no worst moment was recorded, so the caller can append the text as
// it is. A negative time since contact means there was none to measure from.
void AIVehicleRacecar::FormatWorstOffRoad(const RoadKeeping& r, char* out, unsigned size) {
    if (size == 0) return;
    out[0] = '\0';
    if (r.mMostOffAt < 0.0f) return;
    if (r.mMostOffAfterContact < 0.0f)
        std::snprintf(out, size, ", worst at %.1f s, with no contact before it", double(r.mMostOffAt));
    else
        std::snprintf(out, size, ", worst at %.1f s, %.1f s after its last contact", double(r.mMostOffAt),
                      double(r.mMostOffAfterContact));
}

void AIVehicleRacecar::OnCollision(const Sim::Collision::Info& info) {
    AIPerpVehicle::OnCollision(info);
    // Another car or a prop; the world's walls and ground are not a push from the pack.
    if (info.Type() == Sim::Collision::Info::kObject) mLastContact = Sim::GetTime();
}

void AIVehicleRacecar::Update(float dt) {
    // Chosen before the base update, so the tick runs in the right physics mode. Road keeping is
    // measured at the end, after the base and the goal have had their turn, and is skipped in
    // simple physics.
    StepSimplePhysicsSwitch(ShouldUseSimplePhysics(), Sim::GetTime());
    AIVehicle::Update(dt);
    // A racer with its race target keeps to the race's roads and their direction.
    if (WRoadNav* nav = GetDriveToNav()) nav->fRaceFilter = IsRacing() && WRoadNetwork::fValidRaceFilter;
    AdvanceSpawnTime(dt);
    UpdateReverseOverride(dt);
    if (AIGoal* goal = GetGoal()) goal->Update(dt);
    MeasureRoadKeeping(dt);
}

void AIVehicleRacecar::MeasureRoadKeeping(float dt) {
    const WRoadNav* nav = GetDriveToNav();
    if (nav == nullptr || !nav->fValid || !nav->fCookieTrailOn || nav->GetCookieTrail() == nullptr ||
        IsSimplePhysicsActive())
        return;
    // A finished racer cruises where it likes; so does one that has driven
    // the race's laps where nothing finishes it (a start without a race
    // script lets the field lap on).
    if (const GRacerInfo* info = GetRacerInfo()) {
        const GRaceParameters* race = GRaceStatus::fObj ? GRaceStatus::fObj->GetRaceParameters() : nullptr;
        // A lap count of 0 or less means no lap limit, so only the finish flag ends the measuring.
        // With three laps, it stops once three are completed.
        if (info->IsFinished() ||
            (race != nullptr && race->GetNumLaps() > 0 && info->GetLapsCompleted() >= race->GetNumLaps())) {
            // A stretch the car is in ends with its race.
            EndOffRoadStretchAndReport(Sim::GetTime());
            return;
        }
    }
    // Kept in a field because the destructor prints it, at a time when the simable may no longer
    // be there to ask.
    if (const ISimable* simable = GetSimable()) mCarKey = UTL::HandleToKey(simable->GetInstanceHandle());
    const float now = Sim::GetTime();
    if (AddRoadKeepingTick(mRoadKeeping, now, dt, nav->fOffRoadDistance, nav->fVehicleHalfWidth, mLastContact))
        ReportOffRoadStretch(now);
}

bool AIVehicleRacecar::AddRoadKeepingTick(RoadKeeping& r, float now, float dt, float off, float halfWidth,
                                          float lastContact) {
    r.mDrivenTime += dt;
    // Gives -1 when there has been no contact, or when its time lies after now. A contact at 10.0
    // s seen at 12.5 s gives 2.5.
    const float sinceContact = lastContact >= 0.0f && lastContact <= now ? now - lastContact : -1.0f;
    // Strictly greater, so when the same distance comes up again the earlier moment is kept.
    if (off > r.mMostOffRoad) {
        r.mMostOffRoad = off;
        r.mMostOffAt = now;
        r.mMostOffAfterContact = sinceContact;
    }
    r.mHalfWidth = halfWidth;
    if (off > halfWidth + kBandInset) {
        // A negative start means no stretch is open. The start and the time since contact are
        // taken only on the first tick past the edge, so later contacts do not rewrite how it
        // began.
        if (r.mOffRoadSince < 0.0f) {
            r.mOffRoadSince = r.mStretchFrom = now;
            r.mStretchMost = off;
            r.mStretchAfterContact = sinceContact;
        }
        r.mStretchMost = std::max(r.mStretchMost, off);
        r.mLongestOffRoad = std::max(r.mLongestOffRoad, now - r.mOffRoadSince);
        return false;
    }
    if (r.mOffRoadSince < 0.0f) return false;
    // Counts up to the tick on which the car is back. Past the edge from 5.0 s and back at 6.2 s
    // makes 1.2 s, and true is returned on that tick alone. mStretchFrom keeps the start for the
    // report.
    r.mLongestOffRoad = std::max(r.mLongestOffRoad, now - r.mOffRoadSince);
    r.mOffRoadSince = -1.0f;
    return true;
}

// Closes an open stretch without a tick. A second call finds none open and returns false, so a
// stretch closed at the finish is not reported again by the destructor.
bool AIVehicleRacecar::EndOffRoadStretch(RoadKeeping& r, float until) {
    if (r.mOffRoadSince < 0.0f) return false;
    r.mLongestOffRoad = std::max(r.mLongestOffRoad, until - r.mOffRoadSince);
    r.mOffRoadSince = -1.0f;
    return true;
}

void AIVehicleRacecar::EndOffRoadStretchAndReport(float until) {
    // A stretch still open when the car goes counts to the end like the
    // unmeasured ticks inside one (simple physics, no navigator): a car lost
    // past the edge must not leave the report saying it came back.
    if (EndOffRoadStretch(mRoadKeeping, until)) ReportOffRoadStretch(until);
}

void AIVehicleRacecar::FormatOffRoadStretch(const RoadKeeping& r, float until, char* out, unsigned size) {
    if (size == 0) return;
    out[0] = '\0';
    if (r.mStretchFrom < 0.0f) return;
    const int n = std::snprintf(out, size, "past the road's edge from %.1f s for %.2f s, most off %.2f m with a half "
                                           "width of %.2f m, ",
                                double(r.mStretchFrom), double(until - r.mStretchFrom), double(r.mStretchMost),
                                double(r.mHalfWidth));
    // snprintf returns the length the full text would have had. If that reaches the buffer size,
    // the text was cut, and size minus n would wrap round to a huge unsigned number in the calls
    // below.
    if (n < 0 || unsigned(n) >= size) return;
    if (r.mStretchAfterContact < 0.0f)
        std::snprintf(out + n, size - unsigned(n), "with no contact before it");
    else
        std::snprintf(out + n, size - unsigned(n), "%.1f s after its last contact", double(r.mStretchAfterContact));
}

void AIVehicleRacecar::ReportOffRoadStretch(float until) const {
    char stretch[192];
    FormatOffRoadStretch(mRoadKeeping, until, stretch, sizeof(stretch));
    // The flag only chooses the label here: both branches print the stretch, but only the first
    // names the car by its key.
    if (mReportRoadKeeping) OSReport("AI racer, car %08x: %s\n", mCarKey, stretch);
    else OSReport("AI-driven player car: %s\n", stretch);
}

namespace {
// A static object, built at program start, that ties the name's hash to Construct so the behaviour
// can be asked for by name.
const BehaviorFactory::Prototype sRacecar(UCrc32("AIVehicleRacecar"), &AIVehicleRacecar::Construct);
} // namespace
