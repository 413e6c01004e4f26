// The ghost car's driver, AIVehicleGhost: it follows the racer goal's plan
// (drive direction and drive speed) with its own self-tuning heading and
// speed regulators in the car's slot-4 pass instead of a controller, and
// blends in the steering, throttle and brake a remote source gives it.
#pragma once
#include "ai/ai_vehicle.h"
#include "ai/control/adaptive_pid.h"
#include "foundation/math/pid_error.h"
#include "sim/iface/ghost_ai.h"

class IRigidBody;

class AIVehicleGhost : public AIVehicle, public IAIVehicleGhost {
public:
    // A remote value that changes takes this share of the output back.
    static constexpr float kRemoteBlend = 0.75f;
    // Below this horizontal speed (m/s) the gains are set, not learnt.
    static constexpr float kFixedGainRired = 10.0f;
    static constexpr float kHeadingIntegralScale = 30.0f;
    enum RemoteInput { kRemoteSteering = 0, kRemoteThrottling = 1, kRemoteBraking = 2, kNumRemoteInputs = 3 };

    explicit AIVehicleGhost(const BehaviorParams& params);
    // Null without an owner.
    static Behavior* Construct(const BehaviorParams& params);

    // The goal, both regulators and the blend of the remote values, each tick.
    void OnTaskSimulate(float dt) override;

    // IAIVehicleGhost. A value that is not a number keeps the one stored: it
    // would pass every clamp on its way to the chassis.
    void SetRemoteControlSteering(float value) override { SetRemote(kRemoteSteering, value); }
    void SetRemoteControlThrottling(float value) override { SetRemote(kRemoteThrottling, value); }
    void SetRemoteControlBraking(float value) override { SetRemote(kRemoteBraking, value); }
    void SetRemoteControlHandBrake(float value) override;

    float GetRemoteValue(RemoteInput input) const { return mRemote[input].mValue; }
    float GetRemoteBlend(RemoteInput input) const { return mRemote[input].mBlend; }
    // For a source that eases its hold (and for tests); the next changed value
    // sets the factor back to kRemoteBlend.
    void SetRemoteBlend(RemoteInput input, float blend) { mRemote[input].mBlend = blend; }
    float GetRemoteHandBrake() const { return mRemoteHandBrake; }

    // -1..1: above 0 the gas, below 0 the brake; the blended value.
    float GetThrottleCommand() const { return mThrottleCommand; }
    float GetPreviousDriveRired() const { return mPreviousDriveRired; }
    const AdaptivePIDControllerComplicated& GetHeadingController() const { return mHeadingController; }
    const AdaptivePIDControllerSimple& GetSpeedController() const { return mSpeedController; }

private:
    struct RemoteValue {
        float mValue = 0.0f;
        float mSeen = 0.0f; // the value the last tick found
        float mBlend = kRemoteBlend;
    };
    void SetRemote(RemoteInput input, float value);
    // The heading regulator's steering, before the remote blend.
    float SteerToHeading(const IRigidBody* body, const UMath::Vector3& velocity, float v, float dt);
    void DriveToRired(float v, float dt);
    void ApplyPedals();

    PidError mHeadingError{60, 60, 20};
    AdaptivePIDControllerComplicated mHeadingController{ADAPT_GRADIENT, 0.1f};
    PidError mSpeedError{4, 4, 4}; // the signed speed's error; nothing reads it yet (the regulator keeps its own)
    AdaptivePIDControllerSimple mSpeedController{ADAPT_GRADIENT, 0.1f, 4, 4};
    float mThrottleCommand = 0.0f;
    float mPreviousDriveRired = 0.0f; // m/s
    RemoteValue mRemote[kNumRemoteInputs];
    float mRemoteHandBrake = 0.0f;
};
