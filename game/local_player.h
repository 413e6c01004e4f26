// LocalPlayer: the simulation entity of a human player on this console (one
// per split-screen player). It ties a controller port (and its rumble), a
// render port, a settings record and the player's HUD to the car it drives,
// keeps the game breaker's charge, and turns hard hits with the world into rumble.
#pragma once
#include "foundation/math/umath.h"
#include "game/feedback_trace.h"
#include "sim/iface/player.h"
#include "sim/sim/activity.h"
#include "sim/sim/entity.h"
#include "sim/sim/sim_collision.h"

class IVehicle;

extern float Tweak_HudUpdateRate;              // fraction of ticks the player's task runs at
extern bool Tweak_InfiniteRaceBreaker;         // the charge never drains
extern float Tweak_GameBreakerRechargeRired;   // mph above which the charge grows
extern float Tweak_GameBreakerRechargeTime;    // seconds for a full charge at modifier 1
extern bool bForceRumbleOn;                    // rumble whatever the settings say
extern bool bRumbleEnabled;

class LocalPlayer : public Sim::Entity, public IPlayer, public Sim::Collision::IListener {
public:
    explicit LocalPlayer(const Sim::Param& param);
    ~LocalPlayer() override;
    static Sim::IEntity* Construct(Sim::Param param);

    bool OnTask(HSIMTASK task, float dt) override;
    void OnAttached(IAttachable* other) override;
    void OnDetached(IAttachable* other) override;
    void OnCollision(const Sim::Collision::Info& info) override;

    // IPlayer
    ISimable* GetSimable() const override { return Sim::Entity::GetSimable(); }
    bool IsLocal() const override { return true; }
    const UMath::Vector3& GetPosition() const override { return Sim::Entity::GetPosition(); }
    using Sim::Entity::SetPosition;
    void SetPosition(const UMath::Vector3& position) override {
        const Sim::Entity& entity = *this;
        entity.SetPosition(position);
    }
    PlayerSettings* GetSettings() const override;
    void SetSettings(int index) override { mSettingsIndex = index; }
    int GetSettingsIndex() const override { return mSettingsIndex; }
    FEngHud* GetHud() const override { return mHud; }
    void ResetHudType() override;
    void ReleaseHud() override;
    void SetRenderPort(int port) override { mRenderPort = port; }
    int GetRenderPort() const override { return mRenderPort; }
    void SetControllerPort(int port) override;
    int GetControllerPort() const override { return mControllerPort; }
    IFeedback* GetFFB() override { return mFeedback; }
    ISteeringWheel* GetSteeringDevice() override { return mSteeringDevice; }
    bool InGameBreaker() const override { return mInGameBreaker; }
    bool CanRechargeNOS() const override { return !mInGameBreaker; }
    void ResetGameBreaker(bool full) override;
    void ChargeGameBreaker(float amount) override;
    float GetGameBreakerCharge() const override { return mGameBreakerCharge; }
    bool ToggleGameBreaker() override;
    float GetNOSModifier() const override { return mNOSModifier; }
    void SetNOSModifier(float modifier) override { mNOSModifier = modifier; }
    void SetGameBreakerModifier(float modifier) override { mGameBreakerModifier = modifier; }
    void SetEncounterMessage(int message) override { mEncounterMessage = message; }

    bool CanDoGameBreaker() const;
    bool CanDoFFB() const;
    void DoGameBreaker(float dt, float unscaledDt);
    void DoFFB();
    // The driving reports of a feedback update: steering, each wheel's shock,
    // slip and skid, rpm, shift advice, nitrous, engine or shifting.
    void ReportDriving(ISimable& car, IVehicle& vehicle);
    void UpdateHud(float dt);
    HSIMTASK GetTask() const { return mTask; }

private:
    IVehicle* GetVehicle() const;
    void SetGameBreaker(bool on);
    bool RumbleAllowedBySettings() const;
    // The controller's feedback, through the rumble trace while it is on; only with a feedback interface.
    IFeedback& Out();

    IFeedback* mFeedback = nullptr;           // the controller's, not owned; null without one
    ISteeringWheel* mSteeringDevice = nullptr; // no device of this system offers one
    int mRenderPort = -1;
    int mControllerPort = -1;
    int mSettingsIndex = -1;
    [[maybe_unused]] const char* mMessageText = ""; // shown by DisplayMessage once flashers exist
    [[maybe_unused]] u32 mLastNeighbourhood = 0; // key of the last neighbourhood zone shown
    FEngHud* mHud = nullptr; // owned
    HSIMTASK mTask = nullptr;
    Sim::IActivity* mSoundAI = nullptr; // attached; null while no "SoundAI" activity exists
    bool mInGameBreaker = false;
    float mGameBreakerCharge = 1.0f; // 0..1
    float mGameBreakerModifier = 1.0f;
    float mNOSModifier = 1.0f;
    [[maybe_unused]] bool mOnHighway = false;
    int mEncounterMessage = -1;
    UMath::Vector3 mLastVelocity{0.0f, 0.0f, 0.0f}; // m/s, at the last feedback update
    FeedbackTrace mTrace;
};
