// The AI behaviours of cars (mechanic AI): every car has one, it runs before
// the car's other behaviours and holds the car's driving controls (IInput),
// which the chassis and the engine read. The driving itself comes with the AI
// drivers; so far the controls are what a driver, a test or the local player's
// pad sets. AIVehicleHuman is the local player's driver: it copies the pad's
// driving actions into the controls once a tick.
#pragma once
#include "ai/ai_input.h"
#include "physics/behavior.h"
#include "sim/iface/input.h"
#include "sim/iface/vehicle_ai.h"

class ActionQueue;

class AIVehicle : public VehicleBehavior, public IInput, public IVehicleAI {
public:
    static constexpr int kPriority = -10;

    AIVehicle(const BehaviorParams& params, unsigned extraInterfaces);
    ~AIVehicle() override;
    static Behavior* Construct(const BehaviorParams& params);

    // Behaviour.
    int GetPriority() const override { return kPriority; }
    void Reset() override { ClearInput(); }

    // IInput: each control keeps what was last set.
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
    void SetControlNOS(bool on) override { mNOS = on; }
    void SetControlHandBrake(float value) override { mHandBrake = value; }
    void SetControlClutch(float value) override { mClutch = value; }

    // IVehicleAI: no road is known yet.
    float GetRoadCurvature() const override { return 0.0f; }
    float GetRoadOffset() const override { return 0.0f; }
    void SetDriverStyle(int style) override { mDriverStyle = style; }
    bool GetForceBrakeLightsOn() const override { return false; }
    int GetDriverStyle() const { return mDriverStyle; }

private:
    float mGas = 0.0f;
    float mBrake = 0.0f;
    float mHandBrake = 0.0f;
    float mSteering = 0.0f;
    float mOverSteer = 0.0f;
    float mClutch = 0.0f;
    bool mNOS = false;
    int mDriverStyle = 0;
};

// An AI racer: it may get catch-up help (none yet).
class AIVehicleRacecar : public AIVehicle, public ICheater {
public:
    explicit AIVehicleRacecar(const BehaviorParams& params);
    static Behavior* Construct(const BehaviorParams& params);
    float GetCatchupCheat() const override { return 0.0f; }
};

class AIVehicleHuman : public AIVehicle, public IInputPlayer, public IHumanAI {
public:
    explicit AIVehicleHuman(const BehaviorParams& params);
    static Behavior* Construct(const BehaviorParams& params);

    // The queue whose driving actions become the car's controls; null takes none.
    void SetActionQueue(ActionQueue* queue) { mQueue = queue; }
    // IInputPlayer: drains the queue's actions, keeping the driving ones.
    void FetchInput() override;
    // Blocked, the pad's actions are dropped and the controls stay as they are.
    void BlockInput(bool block) { mBlocked = block; }
    bool IsInputBlocked() const { return mBlocked; }
    // IHumanAI.
    bool IsPlayerSteering() const override { return !mBlocked; }

private:
    ActionQueue* mQueue = nullptr; // not owned
    bool mBlocked = false;
    float mSteerLeft = 0.0f;
    float mSteerRight = 0.0f;
};
