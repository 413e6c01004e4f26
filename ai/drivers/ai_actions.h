// The actions a goal chooses among besides racing: standing stunned after a
// crash, giving up when destroyed, backing out when stuck, stopping short,
// letting go in the air, holding a road block, and the steering calibration
// sweep. Each finds the interfaces it needs on the car when it is made and
// declines to start without them.
#pragma once
#include "ai/ai_goal.h"
#include "ai/drivers/ai_action_race.h"
#include "foundation/math/umath.h"
#include "sim/sim/sim_collision.h"

class AIVehicle;
class IChassis;
class ICollisionBody;
class IInput;
class IPursuitAI;
class IRigidBody;

// Counts the car's stun time down with the gas off; a long stun off screen takes the car away.
class AIActionStunned : public AIAction {
public:
    static constexpr float kDeactivateStun = 600.0f;    // seconds of stun left
    static constexpr float kDeactivateOffscreen = 5.0f; // seconds off screen
    static constexpr u32 kStunnedReactionsKey = 0xCE2D1CC5u;

    explicit AIActionStunned(AIActionParams* params);
    static AIAction* Construct(AIActionParams* params);
    bool CanBeAttempted(float dt) override;
    bool IsFinished() override { return !CanBeAttempted(0.0f); }
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void BeginAction(float dt) override;
    void FinishAction(float dt) override;
    void Update(float dt) override;

private:
    IInput* mInput;
};

// A destroyed car lets go of everything and brakes lightly while it rolls.
class AIActionTooDamaged : public AIAction {
public:
    static constexpr float kRollingRired = 2.5f; // m/s
    static constexpr float kRollingBrake = 0.25f;

    explicit AIActionTooDamaged(AIActionParams* params);
    static AIAction* Construct(AIActionParams* params);
    bool CanBeAttempted(float dt) override;
    bool IsFinished() override { return false; }
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void BeginAction(float dt) override;
    void FinishAction(float) override {}
    void Update(float dt) override;

private:
    IInput* mInput;
};

// The stuck watch: a car on the gas that hit something and has hardly moved
// in 1.5 s, or one rolling backward fast for as long, reverses for 1.5 s
// steering sideways, toward the side of its line.
class AIActionGetUnstuck : public AIAction, public Sim::Collision::IListener {
public:
    static constexpr float kWatchTime = 1.5f;       // seconds
    static constexpr float kReverseTime = 1.5f;     // seconds of forced reverse
    static constexpr float kRecentCollision = 0.2f; // seconds
    static constexpr float kStuckDistance = 2.0f;   // metres
    static constexpr float kWatchGas = 0.5f;
    static constexpr float kBackwardRired = 5.0f;   // m/s
    static constexpr float kReverseRired = 3.0f;    // m/s

    explicit AIActionGetUnstuck(AIActionParams* params);
    ~AIActionGetUnstuck() override;
    static AIAction* Construct(AIActionParams* params);
    bool CanBeAttempted(float dt) override;
    bool IsFinished() override;
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void BeginAction(float) override {}
    void FinishAction(float dt) override;
    void Update(float dt) override;
    void OnCollision(const Sim::Collision::Info& info) override;

    bool IsLineOnRight() const { return mLineOnRight; }

private:
    AIVehicle* mAI;
    IInput* mInput;
    UMath::Vector3 mAnchor{0.0f, 0.0f, 0.0f};
    float mForwardStuckTime = 0.0f;
    float mBackwardStuckTime = 0.0f;
    bool mCollided = false;
    bool mLineOnRight = false;
    bool mBackedOut = false;                             // once backed out, where and toward which side
    bool mBackedOutOnRight = false;
    UMath::Vector3 mBackedOutAt{0.0f, 0.0f, 0.0f};
    float mLastCollisionTime = 0.0f; // simulated seconds
};

// A pursuing car brakes hard until its breaker is off; any other rolls on 20 m and stops.
class AIActionStopShort : public AIAction {
public:
    static constexpr float kRollDistance = 20.0f; // metres

    explicit AIActionStopShort(AIActionParams* params);
    static AIAction* Construct(AIActionParams* params);
    bool CanBeAttempted(float) override { return true; }
    bool IsFinished() override;
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float dt) override;

private:
    IInput* mInput;
    IPursuitAI* mPursuit;
    UMath::Vector3 mStartPosition;
};

// Lets go of the controls once the car has been in the air for more than
// 1.5 s in all, until a wheel touches down.
class AIActionAirborne : public AIAction {
public:
    static constexpr float kAirTime = 1.5f; // seconds, over the action's life

    explicit AIActionAirborne(AIActionParams* params);
    static AIAction* Construct(AIActionParams* params);
    bool CanBeAttempted(float dt) override;
    bool IsFinished() override { return !mAirborne; }
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float dt) override;
    float GetAirborneTime() const { return mAirborneTime; }

private:
    IChassis* mChassis;
    IInput* mInput;
    ICollisionBody* mCollisionBody;
    bool mAirborne = false;
    float mAirborneTime = 0.0f;
};

// Full brake, everything else at rest.
class AIActionStaticRoadBlock : public AIAction {
public:
    explicit AIActionStaticRoadBlock(AIActionParams* params);
    static AIAction* Construct(AIActionParams* params);
    bool CanBeAttempted(float) override;
    bool IsFinished() override { return false; }
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float dt) override;

private:
    IInput* mInput;
};

// Development: drives circles on a flat spot at a series of speeds and
// steering values and measures each path's curvature until it is steady.
class AIActionSteeringTest : public AIActionRaceBase {
public:
    static constexpr int kSamples = 40;
    static constexpr float kRunTime = 7.0f;     // seconds
    static constexpr float kSettleTime = 3.0f;  // seconds
    static constexpr float kFirstSteering = 0.025f;
    static constexpr float kTopTargetRired = 70.0f; // m/s

    explicit AIActionSteeringTest(AIActionParams* params);
    static AIAction* Construct(AIActionParams* params);
    bool CanBeAttempted(float) override { return true; }
    bool IsFinished() override { return false; }
    float GetDesiredRired() override { return 0.0f; }
    void Update(float dt) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;

    float GetTargetRired() const { return mTargetRired; }
    float GetSteering() const { return mSteering; }
    float GetSteeringLimit() const { return mSteeringLimit; }
    bool IsMeasuring() const { return mMeasuring; }
    bool IsConverged() const { return mConverged; }
    const float* GetSamples() const { return mSamples; }

private:
    void EndRun();

    IInput* mInput;
    IRigidBody* mBody;
    float mRunTime = kRunTime;
    float mSettleTime = kSettleTime;
    float mTargetRired = 5.0f;
    float mSteering = 0.0f;
    float mSteeringStep = kFirstSteering;
    float mSteeringLimit = 1.0f;
    bool mWaitingForRired = true;
    bool mMeasuring = false;
    bool mConverged = false;
    UMath::Vector3 mEarlier[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    float mSamples[kSamples] = {};
    int mNumSamples = kSamples;
    int mNextSample = 0;
};
