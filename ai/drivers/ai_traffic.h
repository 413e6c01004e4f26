// The cars that are not racers: AIVehicleTraffic drives toward a drive target
// at a set speed on the simple controller; AIVehiclePursuit keeps a police
// car's pursuit state and moves it between patrol, road block, pursuit and
// flee by goal name; AIVehicleCopCar adds the switch to simple physics off
// the loaded world and the watch for perpetrators. The traffic, patrol,
// road-block, pursuit and flee goals have no factory entry, so selecting one
// leaves the car without a goal: it keeps the drive flags, target and speed
// it was given.
#pragma once
#include "ai/ai_vehicle.h"
#include "sim/iface/pursuit_ai.h"

class IVehicle;

class AIVehicleTraffic : public AIVehicle, public ITrafficAI {
public:
    static constexpr float kThinkRate = 0.1f;
    static constexpr int kSimpleDriverStyle = 4;
    static constexpr float kAheadDistance = 10.0f; // metres, without a target or a path

    explicit AIVehicleTraffic(const BehaviorParams& params);
    static Behavior* Construct(const BehaviorParams& params);
    // Successive cars think at phases 0, 0.1, ... 0.9, then 0 again.
    static float NextPhase();
    static void ResetStagger() { sStagger = 0.0f; }

    void Update(float dt) override;
    void StartDriving(float speed) override;

private:
    static float sStagger;
};

class AIVehiclePursuit : public AIVehicle, public IPursuitAI {
public:
    static constexpr float kThinkRate = 0.125f;
    static constexpr float kSightCheck = 0.25f;     // seconds between sight checks
    static constexpr float kUnseenTime = 99.0f;     // seconds, before anything was seen
    static constexpr unsigned kCopLights = 0x7000u; // the glare mask of the light bar

    explicit AIVehiclePursuit(const BehaviorParams& params);
    static float NextPhase();
    static void ResetStagger() { sStagger = 0.0f; }

    void Update(float dt) override;
    void ResetInternals() override;

    // IPursuitAI.
    void StartPatrol() override;
    void StartRoadBlock() override;
    void StartFlee() override;
    void SetInPursuit(bool on) override { mInPursuit = on; }
    bool GetInPursuit() const override { return mInPursuit; }
    void StartPursuit(AITarget* target, ISimable* simable) override;
    void DoInPositionGoal() override { SetGoal(mInPositionGoal); }
    void EndPursuit() override;
    AITarget* GetPursuitTarget() override;
    bool StartSupportGoal() override;
    AITarget* PursuitRequest() override;
    void SetInFormation(bool on) override { mInFormation = on; }
    bool GetInFormation() const override { return mInFormation; }
    void SetInPosition(bool on) override { mInPosition = on; }
    bool GetInPosition() const override { return mInPosition; }
    void SetInPositionGoal(const UCrc32& goal) override { mInPositionGoal = goal; }
    const UCrc32& GetInPositionGoal() const override { return mInPositionGoal; }
    void SetInPositionOffset(const UMath::Vector3& offset) override { mInPositionOffset = offset; }
    const UMath::Vector3& GetInPositionOffset() const override { return mInPositionOffset; }
    void SetBreaker(bool on) override { mBreaker = on; }
    bool GetBreaker() const override { return mBreaker; }
    void SetDamagedByPerp(bool on) override { mDamagedByPerp = on; }
    bool GetDamagedByPerp() const override { return mDamagedByPerp; }
    bool GetSirenState() const override { return false; }
    float GetTimeSinceTargetSeen() const override { return mTimeSinceTargetSeen; }
    void ZeroTimeSinceTargetSeen() override { mTimeSinceTargetSeen = 0.0f; }
    bool CanSeeTarget(AITarget*) override { return true; }
    UCrc32 GetSupportGoal() const override { return mSupportGoal; }
    void SetSupportGoal(UCrc32 goal) override { mSupportGoal = goal; }
    void SetWithinEngagementRadius() override { mWithinEngagementRadius = true; }
    bool WasWithinEngagementRadius() const override { return mWithinEngagementRadius; }

    // The pull toward the road the navigator of a pursuing car feels.
    struct NavInfluence {
        bool mEnabled = false;
        bool mPreviousEnabled = false;
        bool mActive = false;
        float mValues[3] = {0.0f, 0.0f, 0.0f};
    };
    const NavInfluence& GetNavInfluence() const { return mNavInfluence; }
    float GetSightCheckTimer() const { return mSightCheckTimer; }
    const UMath::Vector3& GetPursuitOffset() const { return mPursuitOffset; }
    void SetPursuitOffset(const UMath::Vector3& offset) { mPursuitOffset = offset; }

protected:
    bool IsChopper() const;
    void SelectGoal(const char* name);
    void SetLights(bool on);
    void DropNavInfluence();
    void UpdateSiren() {}

private:
    static float sStagger;

    bool mInPursuit = false;
    bool mInFormation = false;
    bool mInPosition = false;
    int mFormationIndex = -1;
    bool mFormationFlag = false;
    float mTimeStamps[3];
    bool mBreaker = false;
    bool mDamagedByPerp = false;
    bool mWithinEngagementRadius = false;
    UMath::Vector3 mInPositionOffset{0.0f, 0.0f, 0.0f};
    UCrc32 mInPositionGoal;
    float mTimeSinceTargetSeen = kUnseenTime;
    float mSightCheckTimer = 0.0f;
    UCrc32 mSupportGoal;
    UMath::Vector3 mPursuitOffset{0.0f, 0.0f, 0.0f};
    NavInfluence mNavInfluence;
};

class AIVehicleCopCar : public AIVehiclePursuit {
public:
    static constexpr float kTetherRired = 22.3515f; // m/s (50 mph)
    static constexpr float kTetherDistance = 50.0f; // metres
    static constexpr float kTetherBehind = -0.2f;   // dot with the forward axis
    static constexpr float kPlaceLift = 1.5f;       // metres, putting the car back on the world

    explicit AIVehicleCopCar(const BehaviorParams& params);
    static Behavior* Construct(const BehaviorParams& params);

    void Update(float dt) override;
    bool CanSeeTarget(AITarget* target) override;
    // Pursuing fast with the target within 50 m behind.
    bool IsTetheredToTarget(UCOM::IUnknown* object);
    // Never starts a pursuit: the perpetrators' sight test is made, and nothing follows from it.
    bool CheckForPursuit(IVehicle* vehicle);
    void WatchForPerps();
    void SetLostSight(bool on) { mLostSight = on; }
    bool GetLostSight() const { return mLostSight; }
    float GetTuning() const { return mTuning; }

private:
    void SwitchSimplePhysics();

    float mTuning = -0.3f; // kept with the kind; nothing reads it yet
    bool mLostSight = false;
};
