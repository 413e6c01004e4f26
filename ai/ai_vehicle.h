// The AI behaviours of cars (mechanic AI). Every car carries one, the local
// player's included: it runs "AI Think" in simulation slot 3, where the car's
// goal states its wishes as drive flags and requests, hands those to the
// car's controller at the start of its slot-4 pass (priority -10, before the
// chassis and engine), and keeps the driving input (IInput) they read.
// AIVehicleHuman (ai/drivers/ai_human.h) is the local player's driver.
#pragma once
#include "ai/ai_goal.h"
#include "ai/ai_input.h"
#include "ai/ai_reactions.h"
#include "ai/ai_target.h"
#include "ai/driveline/ai_heap.h"
#include "ai/driveline/collision_gates.h"
#include "ai/driveline/road_gate.h"
#include "ai/aivehicle_format.h"
#include "ai/aggression_format.h"
#include "ai/tactics/avoidable.h"
#include "ai/driveline/rired_solve.h"
#include "physics/behavior.h"
#include "sim/attrib/attrib.h"
#include "sim/iface/input.h"
#include "sim/iface/vehicle_ai.h"
#include "sim/sim/sim_collision.h"
#include "foundation/utl/fast_vector.h"

#include <memory>

class ActionQueue;
class AIVehicleController;
class AIStrategy;
class AIMistakeContainer;
class ICollisionBody;
class IChassis;
class IEngine;
class ITransmission;
class WRoadNav;

class AIVehicle : public VehicleBehavior,
                  public IVehicleAI,
                  public IInput,
                  public Sim::Collision::IListener,
                  public AIAvoidable {
public:
    static constexpr int kPriority = -10;
    static constexpr int kThinkSlot = 3;
    static constexpr int kAccelerationEntries = 10;
    static constexpr float kCausalityHold = 2.0f; // seconds a recorded cause is kept
    static constexpr float kMinAvoidableRadius = 20.0f;

    // rate, phase and mode of the think task; extraInterfaces: those a car kind adds.
    AIVehicle(const BehaviorParams& params, float rate, float phase, Sim::TaskMode mode, unsigned extraInterfaces = 0);
    ~AIVehicle() override;
    // Rate 1, phase 0, once a frame. Null without an owner.
    static Behavior* Construct(const BehaviorParams& params);

    // Behaviour.
    bool OnTask(HSIMTASK task, float dt) override;
    void Reset() override;
    int GetPriority() const override { return kPriority; }
    void OnTaskSimulate(float dt) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;

    // Hooks for the car kinds.
    virtual void Update(float dt);
    virtual void ResetInternals();
    virtual bool OnClearCausality(float causeTime);
    virtual void OnDriving(float dt);
    virtual void OnDebugDraw() {}
    // Simple physics: the car is placed along its line each think instead of
    // simulated. Enabling twice changes nothing; a hand-back that cannot put
    // the car on the ground stays simple unless forced.
    void EnableSimplePhysics();
    void DisableSimplePhysics(bool force);
    bool IsSimplePhysicsActive() const { return mSimplePhysics; }
    void UpdateSimplePhysics(float dt);

    // IVehicleAI: drive requests.
    ISimable* GetSimable() const override { return GetOwner(); }
    IVehicle* GetVehicle() const override { return VehicleBehavior::GetVehicle(); }
    unsigned GetDriveFlags() const override { return mDriveFlags; }
    void ClearDriveFlags() override { mDriveFlags = 0; }
    void DoReverse() override { mDriveFlags |= kAIDriveReverse; }
    void DoSteering() override { mDriveFlags |= kAIDriveSteering; }
    void DoGasBrake() override { mDriveFlags |= kAIDriveGasBrake; }
    void DoDriving(unsigned flags) override { mDriveFlags = flags; }
    float GetDriveRired() const override { return mDriveRired; }
    void SetDriveRired(float speed) override { mDriveRired = speed; }
    float GetMaxThrottle() const override { return mMaxThrottle; }
    void SetMaxThrottle(float throttle) override { mMaxThrottle = throttle; }
    const UMath::Vector3& GetDriveTarget() const override { return mDriveTarget; }
    void SetDriveTarget(const UMath::Vector3& target) override { mDriveTarget = target; }
    const UMath::Vector3& GetDriveDirection() const override { return mDriveDirection; }
    const UMath::Vector3* GetDriveToRoadDirection() const override;
    void SetDriveDirection(const UMath::Vector3& direction) override { mDriveDirection = direction; }
    const UMath::Vector3& GetVectorToPath() const { return mVectorToPath; }
    void SetVectorToPath(const UMath::Vector3& v) { mVectorToPath = v; }

    // IVehicleAI: road tracking and world probes.
    float GetRoadCurvature() const override;  // signed radius of the coming bend; 0 straight
    float GetRoadOffset() const override;     // ±1 at the road's edges
    float GetCornerAngle() const;             // radians
    // Blocked way: points over 200 m apart always are; a hit within sqrt(tolerance) of the end is not.
    bool WorldCollision(const UMath::Vector3& from, const UMath::Vector3& to, float lift, float tolerance) const;
    bool HasWorldCollision(const UMath::Vector3& point) const;
    // Forced reversing for a while; without a gearbox nothing happens.
    void SetReverseOverride(float seconds);
    void UpdateReverseOverride(float dt);
    void ClearReverseOverride();
    bool GetReverseOverride() const { return mReverseOverrideTime > 0.0f; }
    // The straight way from the car's lead point to its navigator: refreshed on
    // demand at most every 0.2 s; an invalid navigator leaves it as it was.
    void UpdateRoadNavInfo();
    bool GetDrivableToDriveToNav();
    const UMath::Vector3& GetDirectionToNav() const { return mDirectionToNav; }
    float GetLookAhead() const;  // metres
    // Wall hits ahead of the car's front corners; false (outputs untouched) while reversing.
    bool GetWorldAvoidanceInfo(float, UMath::Vector3& left, UMath::Vector3& right) const;
    // Resets onto the road; each ends by refreshing the drivable-to-navigator test.
    // lane: 0 zero lane offset, 1 keep the offset, 2 keep it and snap to a selectable lane.
    void ResetDriveToNav(int lane);
    // Places the car on its navigator; the answer is the placement's.
    bool ResetVehicleToRoadNav(const WRoadNav* other);
    bool ResetVehicleToRoadNav(short segment, char lane, float position);
    bool ResetVehicleToRoadPos(const UMath::Vector3& position, const UMath::Vector3& direction);
    // The straight ways to the target and the pursuit target; an idle target keeps its flag.
    void UpdateTargeting();
    bool GetDrivableToTarget() const { return mDrivableToTarget[0]; }
    bool GetDrivableToPursuitTarget() const { return mDrivableToTarget[1]; }
    AITarget& GetTarget() { return mTarget; }
    AITarget& GetPursuitTarget() { return mPursuitTarget; }
    // Steering correction for slip; the argument has no effect. 0 without a chassis or when reversing.
    float GetOverSteerCorrection(float) const;
    // Metres to the navigator's goal, or along the target when the path is done.
    float GetPathDistanceRemaining() const;
    bool IsOnHighway() const;
    void SetDriverStyle(int style) override;
    bool GetForceBrakeLightsOn() const override { return mForceBrakeLightsOn; }
    bool GetDriveToPose(UMath::Vector3& position, UMath::Vector3& direction, UMath::Vector3& side) const override;
    bool GetRouteTrailHeading(UMath::Vector3& heading) const override;
    void SetForceBrakeLightsOn(bool on) override { mForceBrakeLightsOn = on; }
    void AquireTarget(const UMath::Vector3& position, const UMath::Vector3& direction, bool flag) override {
        mTarget.Aquire(position, direction, flag);
    }
    void CancelDriveToPathFinding() override;

    // IVehicleAI: performance, life cycle, attributes.
    float GetTopRired() const override { return mTopRired; }
    float GetAcceleration(float speed) const override;
    float GetLastSpawnTime() const override { return mTimeSinceSpawn; }
    void SetSpawned() override;
    void UnSpawn() override;
    bool CanRespawn(bool immediate) override;
    const Attrib::Instance* GetAttributes() const override { return &mAttributes; }
    float GetStunTime() const override { return mStunTime; }
    void SetStunTime(float t) override { mStunTime = t; }
    bool IsCrashed() const override { return mCrashed; }
    void SetCrashed(bool crashed) override { mCrashed = crashed; }
    bool IsCopVehicle() const override;
    float GetRiredLevel() const override { return mRiredLevel; }
    void SetRiredLevel(float level) override { mRiredLevel = level; }
    float GetBrakeAggression() const override { return mBrakeAggression; }
    float GetCornerAggression() const override { return mCornerAggression; }
    float GetPassingAggression() const override { return mPassingAggression; }
    void SetMinBrakeAggression(float a) { mBrakeAggression = a > mBrakeAggression ? a : mBrakeAggression; }
    void SetMinCornerAggression(float a) { mCornerAggression = a > mCornerAggression ? a : mCornerAggression; }
    void SetReadyToStart(bool ready) override { mReadyToStart = ready; }
    void SetCanStart(bool can) override { mCanStart = can; }
    bool ReadyToStart() const override { return mReadyToStart; }
    bool CanStart() const override { return mCanStart; }
    float GetThrottleModifier() const override { return mThrottleModifier; }
    void SetThrottleModifier(float m) override { mThrottleModifier = m; }

    // IVehicleAI: the goal slot.
    bool IsCurrentGoal(const UCrc32& name) const override { return mGoalName == name; }
    const UCrc32& GetGoalName() const override { return mGoalName; }
    // The same name keeps the goal; a name no factory knows leaves none.
    void SetGoal(const UCrc32& name) override;
    void ClearGoal();
    bool IsGoalAccomplished() const override { return mGoal != nullptr && mGoal->IsGoalAccomplished(); }
    void ResetVehicleCollisionReactions() override;
    bool IsCurrentAction(const UCrc32& name) const override;
    UCrc32 GetActionName() const override;
    AIGoal* GetGoal() const { return mGoal; }

    // IInput.
    void ClearInput() override;
    float GetControlBrake() const override { return mBrake; }
    float GetControlGas() const override { return mGas; }
    float GetControlSteering() const override { return mSteering; }
    float GetControlOverSteer() const override { return mOverSteer; }
    bool GetControlNOS() const override { return mNOS; }
    float GetControlHandBrake() const override { return mHandBrake; }
    float GetControlClutch() const override { return mClutch; }
    void SetControlSteering(float value) override { mSteering = value; }
    void SetControlOverSteer(float value) override { mOverSteer = value; }
    void SetControlGas(float value) override { mGas = value; }
    void SetControlBrake(float value) override { mBrake = value; }
    // Off while the car stages for a drag race.
    void SetControlNOS(bool on) override;
    void SetControlHandBrake(float value) override { mHandBrake = value; }
    void SetControlClutch(float value) override { mClutch = value; }
    bool IsAutomaticShift() const override { return mAutomaticShift; }
    void SetAutomaticShift(bool on) { mAutomaticShift = on; }
    bool GetCruiseControlFlag() const { return mCruiseControl; }
    // Drag racing: the throttle mode of the controls and the staging value
    // the drag mistakes change.
    bool UseDragThrottle() const { return mUseDragThrottle; }
    void SetUseDragThrottle(bool on) { mUseDragThrottle = on; }
    float GetDragStagingValue() const { return mDragStagingValue; }
    void SetDragStagingValue(float value) { mDragStagingValue = value; }
    // Set by the controls: the car chose reverse (slow enough, or in reverse
    // already); the target lies well behind and the wheel is on full lock.
    bool GetReverseMode() const { return mReverseControlFlags[0]; }
    void SetReverseMode(bool on) { mReverseControlFlags[0] = on; }
    bool GetTurnAround() const { return mReverseControlFlags[1]; }
    void SetTurnAround(bool on) { mReverseControlFlags[1] = on; }
    // Allows upshifts while the nose is up in wheelie races.
    bool GetFirstDragGear() const { return mDragGearFlags[0]; }
    void SetFirstDragGear(bool on) { mDragGearFlags[0] = on; }
    IEngine* GetEngine() const { return mEngine; } // null without an engine
    float GetMaxTorque() const { return mMaxTorque; } // N m, with the rpm of the peak
    float GetTorqueRired() const { return mTorqueRired; }

    // Avoidance: the car announces its place to the neighbour lists while it
    // is avoidable, reaching at least the avoidable radius and 2 s of travel.
    void MakeAIAvoidable(bool on) { mAIAvoidable = on; }
    bool IsAIAvoidable() const;
    bool OnUpdateAvoidable(UMath::Vector3& position, float& radius) override;
    void SetAvoidableRadius(float radius) { mAvoidableRadius = radius; }
    const AIAvoidable::Neighbours& GetAvoidableList() const { return GetAvoidableNeighbors(); }
    const AIAvoidable* GetAvoidable() const override { return this; }

    // Predicted collisions with the cars around (one record per car, from the
    // AI scratch heap) and the resolutions applied to the own gates.
    using CollisionInfoVector = UTL::FastVector<AI::CollisionInfo*>;
    using CollisionHandlingVector = UTL::FastVector<CollisionHandlingData>;
    static void SetAIVehicleFutureInfo(IVehicleAI* ai, AIVehicleFutureInfo& out);
    AI::CollisionInfo* GetCollisionInfo(const IVehicleAI* other) const;
    const CollisionInfoVector& GetCollisionInfoVector() const { return mCollisionInfos; }
    AI::CollisionInfo* const* GetCollisionInfos(unsigned& count) const override {
        count = mCollisionInfos.size();
        return mCollisionInfos.begin();
    }
    void GetCollisionHandlingVector(CollisionHandlingVector& out, bool knownOnly) const;
    void DetectPossibleCollisions(float step, float dt) override;
    void HandleCollisions(float step) override;
    void BrakeBehind(const AIVehicleFutureInfo& own, const AIVehicleFutureInfo& other, float time, float gap,
                     float strength, float followRired);
    void SetLineOffset(unsigned gate);
    void SmoothCutGates() override;
    void ClearCollisions() override;
    void EnableObstacleAvoidance() { mObstacleAvoidance = true; }
    void DisableObstacleAvoidance() { mObstacleAvoidance = false; }
    bool IsObstacleAvoidanceEnabled() const { return mObstacleAvoidance; }
    driveline::gate_vector<78>* GetGateVector() override { return &mGates; }

    // Sim::Collision::IListener: a crash may end the current mistake.
    void OnCollision(const Sim::Collision::Info& info) override;

    // Controllers, strategy and mistakes, made by name.
    void SetController(const char* name);
    AIVehicleController* GetController() const { return mController; }
    void SetStrategiesAndMistakes();
    AIStrategy* GetStrategy() const { return mStrategy; }
    // Deletes the current strategy; the car owns the new one (null: none).
    void SetStrategy(AIStrategy* strategy);
    // Run the strategy and the mistake container, each when present.
    void DoStrategy(float dt);
    void DoMistakes(float dt);
    void RecoverFromMistake();
    AIMistakeContainer* GetMistakeContainer() const { return mMistakes; }
    IDataRepositoryImpl& GetDataRepository() { return mDataRepository; }
    int GetAggressionLevel() const { return mAggressionLevel; }
    int GetMistakeLevel() const { return mMistakeLevel; }
    // Store the level (0..2) and open the collection of the race mode and level, "default" outside the table.
    void SetAggressionLevel(int level);
    void SetMistakeLevel(int level);
    const Attrib::Gen::aggression& GetAggression() const { return mAggression; }
    const Attrib::Gen::mistakes& GetMistakes() const { return mMistakeRecord; }

    // Read by the steering and throttle controls: 0..1 after a landing.
    float GetLandReactFactor() const { return mLanding.GetFactor(); }
    const AILandReaction& GetLandReaction() const { return mLanding; }
    float GetGlue() const { return mGlue; }
    const AISpringFilter& GetYawRateFilter() const { return mYawRate; }
    const AISpringFilter& GetHeadingFilter() const { return mHeading; }
    float GetOverSteerExponent() const { return mOverSteerExponent; }
    WRoadNav* GetDriveToNav() const { return mDriveToNav; }
    HSIMTASK GetThinkTask() const { return mThinkTask; }
    // The car kinds count the time since the last spawn in their Update.
    void AdvanceSpawnTime(float dt) { mTimeSinceSpawn += dt; }

    // Development trace: each tick, every AI-driven car whose driving input
    // is not at rest is printed (the player's own car only under AI control).
    static bool sTraceInput;

    // The current hub's DifficultyLevel; no hub answers 0 until the career
    // map offers one (tests set it).
    static int (*sHubDifficulty)();

    // The gate ring, kept slot for slot with the navigation's cookie trail.
    driveline::gate_vector<78>& GetGates() { return mGates; }
    const driveline::gate_vector<78>& GetGates() const { return mGates; }
    // The race line's band limits into gates from..to-1; drag races keep the road's edges.
    void UpdateGateLine(int from, int to);
    void CopyLineToGates(float fraction, int from, int to, bool setLine, bool setRef);
    // The car's place between the race line's two polylines, 0..1; 0.5 without a band.
    float MeasureLineOffset() const;
    bool GetDriftLinePoint(unsigned gate, float blend, float amount, UMath::Vector3& point) const;
    bool GetDriftLine(unsigned gate, float blend, float amount, UMath::Vector3& point, UMath::Vector3& direction) const;

    // Racing-line upkeep, once per think: keep the navigator ahead and the
    // ring in step with its trail, fill new gates, optimise and plan speeds.
    void UpdateNavPos(float distance, const UMath::Vector3& direction, float);
    // The same for the car at a position with a velocity (m/s) and forward axis, as its body gives them.
    void UpdateNavPosAt(const UMath::Vector3& position, const UMath::Vector3& velocity, const UMath::Vector3& forward,
                        float distance, const UMath::Vector3& direction);
    // Re-plans from the car when it has left its road.
    void CheckOffPath(bool keepPlacement);
    // Optimiser, handling figures and speed plan for the first n gates.
    void OptimizeGates(int n);
    void OptimizeGatesWith(int n, const UMath::Vector3& velocity, const UMath::Vector3& forward);
    // Side slopes of gates without one, at most 3 world queries a call.
    void UpdateRoadSlants();
    // min(max(n + 10, current), ring count - 1).
    void SetDynamicGateCount(int n);
    int GetDynamicGateCount() const { return mDynamicGateCount; }
    // Undoes last tick's narrowed limits, caps and pulls; aggression from the catch-up.
    void CleanUpGateVector();
    // Signed road-centre curvature (1/m) at a gate, positive bending towards the gates' dir (right);
    // 0 at the ends or straighter than the limit (m).
    float GetGateCurvature(unsigned gate, float radiusLimit) const;
    void SetBrakeAggression(float a) { mBrakeAggression = a; }
    void SetCornerAggression(float a) { mCornerAggression = a; }
    void SetPassingAggression(float a) { mPassingAggression = a; }
    void SetObstacleAvoidanceSafetyMargin(float m) { mObstacleMargin = m; }
    float GetObstacleAvoidanceSafetyMargin() const { return mObstacleMargin; }
    void SetTargetLineOffset(float fraction) { mTargetLineOffset = fraction; }
    float GetTargetLineOffset() const { return mTargetLineOffset; }
    float GetTargetLineOffsetForce() const { return mTargetLineOffsetForce; }
    void SetTargetLineOffsetForce(float force) { mTargetLineOffsetForce = force; }
    const UMath::Vector3& GetLineStart() const { return mLineStart; }
    const ai_handling_stats& GetHandlingStats() const { return mHandling; }
    // The handling figures from the car's data (the gates' speed plan refreshes them too).
    void SetupHandlingStats();
    // Speeds of the plan and the bends ahead.
    float GetMaxGs() const;                      // lateral, in g, at the car's speed
    float GetCornerRired(float radius) const;    // m/s
    float GetDriftCornerRired(float radius) const;
    float GetCornerRired();                      // of the bend ahead; 0 with none
    float GetDriftCornerRired();
    bool LookAheadForCurve(int count, driveline::vec2& centre, float& radius, int& first, int& last, int start);
    int GetTurnIndicatorLevel();                 // braking demand 0..2

protected:
    // The rubber-band factor against the human players.
    void UpdateGlue();
    void UpdateLanding(float dt);
    void UpdateFilters(float dt);

private:
    void LookUpInterfaces();
    void TraceInput() const;
    void BuildPerformance();
    void ConfigureNavigator();

    HSIMTASK mThinkTask = nullptr;
    // Drive requests.
    unsigned mDriveFlags = 0; // AIDriveFlags
    float mDriveRired = 0.0f;
    float mMaxThrottle = 1.0f;
    UMath::Vector3 mVectorToPath{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mDriveTarget{0.0f, 0.0f, 0.0f};
    UMath::Vector3 mDriveDirection{0.0f, 0.0f, 0.0f};
    float mThrottleModifier = 1.0f;
    bool mUseDragThrottle = false;
    bool mAutomaticShift = true;
    float mDragStagingValue = 1.0f;
    bool mDragGearFlags[2] = {true, true};
    bool mReadyToStart = false;
    bool mCanStart = false;
    float mReverseOverrideTime = 0.0f;
    bool mReverseControlFlags[2] = {false, false};
    bool mDrivableToNav = false;
    float mDrivableToNavTime = -1.0f;  // simulated seconds of the last test; < 0 before the first
    UMath::Vector3 mDirectionToNav{0.0f, 0.0f, 0.0f};  // unit, body to navigator
    bool mDrivableToTarget[2] = {false, false};
    AITarget mTarget{GetOwner()};  // the bases are built first, so the owner is known
    AITarget mPursuitTarget{GetOwner()};
    bool mNavInfluence[3] = {false, false, false};
    // Landing, filters, glue.
    AILandReaction mLanding;
    AISpringFilter mYawRate;
    AISpringFilter mHeading;
    float mGlue = 0.0f; // -1..1
    // Goal.
    AIGoal* mGoal = nullptr; // owned
    UCrc32 mGoalName;
    float mStunTime = 0.0f;
    // Spawn.
    float mTimeSinceSpawn = 0.0f;
    bool mRespawnRequested = false;
    bool mCrashed = false;
    // Cached interfaces of the owner; null when absent.
    ICollisionBody* mCollisionBody = nullptr;
    ITransmission* mTransmission = nullptr;
    IChassis* mChassis = nullptr;
    IEngine* mEngine = nullptr;
    // Driving input.
    float mGas = 0.0f;
    float mBrake = 0.0f;
    float mHandBrake = 0.0f;
    float mSteering = 0.0f;
    float mOverSteer = 0.0f;
    float mClutch = 0.0f;
    bool mNOS = false;
    bool mCruiseControl = false;
    // Attributes and levels.
    Attrib::Gen::aivehicle mAttributes; // the car's aivehicle collection (default data when it names none)
    int mAggressionLevel = 1;
    int mMistakeLevel = 1;
    float mBrakeAggression = 1.0f;
    float mCornerAggression = 1.0f;
    float mPassingAggression = 0.0f;
    float mRiredLevel = 1.0f;
    // Performance, from the physics data; all 0 for a car without it.
    float mAcceleration[kAccelerationEntries] = {};
    float mTopRired = 0.0f;          // m/s
    float mMaxTorque = 0.0f;         // N m
    float mTorqueRired = 0.0f;       // rpm of the peak
    float mOverSteerExponent = 0.9f;
    // Owned helpers, made by name or at construction.
    WRoadNav* mDriveToNav = nullptr;
    AIVehicleController* mController = nullptr;
    AIStrategy* mStrategy = nullptr;
    AIMistakeContainer* mMistakes = nullptr;
    IDataRepositoryImpl mDataRepository;
    bool mForceBrakeLightsOn = false;
    bool mSimplePhysics = false;
    // Keeps the shared AI scratch heap alive for the car's whole life.
    AIHeapRef mScratchHeap;
    driveline::gate_vector<78> mGates;
    // Avoidance and predicted collisions.
    bool mAIAvoidable = true;
    float mAvoidableRadius = kMinAvoidableRadius;
    bool mObstacleAvoidance = true;
    CollisionInfoVector mCollisionInfos;  // records owned, on the scratch heap
    // Racing-line upkeep.
    int mDynamicGateCount = 5;                 // gates optimised at the last update
    UMath::Vector3 mLineStart{0.0f, 0.0f, 0.0f};  // behind gate 0: the car, at the first cookie's height
    float mTargetLineOffset = 0.5f;            // band fraction the line beyond the optimised gates drifts to
    float mTargetLineOffsetForce = 0.02f;      // fraction per update at full speed
    float mObstacleMargin = 0.5f;              // m
    Attrib::Gen::aggression mAggression;
    Attrib::Gen::mistakes mMistakeRecord;
    ai_handling_stats mHandling;
    int mTurnIndicatorLevel = 0;
    std::unique_ptr<driveline::RoadInfo[]> mRoadInfo;  // 78 records, made on the first look-ahead
    int mRaceLineIndex[2] = {0, 0};  // cached segments of the race line's two polylines
};

// The plain behaviour, for cars that nothing drives.
class AIVehicleEmpty : public AIVehicle {
public:
    using AIVehicle::AIVehicle;
    static Behavior* Construct(const BehaviorParams& params);
};
