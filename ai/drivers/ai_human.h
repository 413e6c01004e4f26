// The local player's driver, AIVehicleHuman: once a tick (simulation slot
// 11) it reads the player's action queue, turns the actions into the car's
// driving input, shifts on request and passes steering and pedals through the
// driving assists; the chassis asks it for drift help in its own step. The
// rest of the time it keeps the car's racing-line data current like a racer,
// and under AI control it drives the car as one.
#pragma once
#include "ai/ai_input.h"
#include "ai/drivers/ai_racecar.h"
#include "sim/iface/engine.h"
#include "sim/iface/vehicle_ai.h"

#include <vector>

class ActionQueue;
class IPlayer;
struct PlayerSettings;

// Development setting: the AI drives the player's car (a new human driver starts under AI control).
extern bool AIControlPlayerCar;

class AIVehicleHuman : public AIVehicleRacecar, public IInputPlayer, public IHumanAI {
public:
    // Pedal values this close to either end count as that end.
    static constexpr float kPadDeadZone = 0.05f;
    static constexpr float kDragShiftCooldown = 0.6f; // seconds
    static constexpr float kHeadStartTime = 10.0f;    // seconds to the first pedal that give the head start
    static constexpr float kDriftHoldTime = 2.0f;     // seconds the drift help outlives a drift
    // Driver-aid types the assists read.
    static constexpr int kAidDriftGlueToRoad = 4, kAidDriftRiredControl = 6, kAidRaceline = 7, kAidBraking = 8;
    // Force-stop bits.
    static constexpr char kForceStopBrake = 0x1, kForceStopFreeze = 0x2, kForceStopHalfBrake = 0x4,
                          kForceStopFullBrake = 0x10;

    explicit AIVehicleHuman(const BehaviorParams& params);
    ~AIVehicleHuman() override;
    static Behavior* Construct(const BehaviorParams& params);

    // Behaviour and AI hooks.
    void Reset() override;
    void OnTaskSimulate(float dt) override;
    void Update(float dt) override;
    // The racer's start, then the head-start watch begins again.
    void StartRace(int driverStyle) override;
    bool GaveHeadStart() const override { return mGaveHeadStart; }
    float GetSkill() const override { return 1.0f; }
    float GetBaseSkill() const override { return 1.0f; }
    float GetCatchupCheat() const override { return 0.0f; }

    // IInputPlayer.
    void BlockInput(bool block) override;
    bool IsBlocked() const override { return mBlocked; }
    void FetchInput() override;
    // Zeroes the driving input and every stored action value, and drops what the queue holds.
    void ClearInput() override;
    ActionQueue* GetActionQueue() const { return mQueue; }

    // IHumanAI.
    bool IsPlayerSteering() const override { return !mAiControl; }
    bool GetAiControl() const override { return mAiControl; }
    void SetAiControl(bool on) override;
    void SetWorldMoment(const UMath::Vector3& position, float radius) override {
        mWorldMomentPosition = position;
        mWorldMomentRadius = radius;
    }
    const UMath::Vector3& GetWorldMomentPosition() const override { return mWorldMomentPosition; }
    float GetWorldMomentRadius() const override { return mWorldMomentRadius; }
    void ClearWorldMoment() override { mWorldMomentRadius = 0.0f; }
    bool IsFacingWrongWay() const override { return mFacingWrongWay; }
    // Until the next update; for tests and the debug views.
    void SetFacingWrongWay(bool on) { mFacingWrongWay = on; }
    void ResetVehicle() override;
    void CalculateBestLineSpeeds() override;
    const std::vector<float>& GetBestLineSpeeds() const override { return mBestLineSpeeds; }

    // IInput settings, from the player's options.
    bool IsAutomaticShift() const override;
    bool IsManualClutch() const override;
    int GetTractionControlSetting() const override;
    int GetStabilityManagmentSetting() const override;
    int GetABSSetting() const override;
    // The assist level: 0 without settings.
    int GetDifficultySetting() const override;

    // Gears: false without a transmission or when the shift is refused.
    bool GoToGear(GearID gear);
    bool DoShifting(int step);
    bool SetClutchKick(float value);

    // The assists, in the order the fetch applies them.
    float Steering_AddTorqueSteer(float s) const;
    float SteeringAIAssisted_RaceLine(float s);
    void DoAutoBraking(float gas, float brake, float clutch);
    void DoAutoReverse(float gas, float brake);
    float SteeringAIAssisted_TrackBoundaries(float s) const;
    float SteeringAIAssisted_DampenOversteer(float s);
    // Fractions of a turn; 0 when the ring holds n gates or fewer.
    float CalcualteAngle_CarHeadingVsBestRaceline(int n) const;
    float CalcualteAngle_CarHeadingVsRoadForward(int n) const;
    // Called by the chassis once a physics step.
    void DriftHelp(const Attrib::Instance& attributes, bool counterTorque, float previousRired, float dt) override;
    float GetDriftTimer() const { return mDriftTimer; }
    // The car's drift accelerations (m/s², one per 20 mph band) for a car whose
    // attributes carry none; empty means the drift costs no help.
    void SetDriftAccelerations(const float* values, int count);
    // Update's routing step while the player steers: with a race status not
    // racing, a drive-to navigator that is valid, neither on a found path
    // nor searching, and a valid target, a route search to the target.
    void RouteToTarget();

    // Stored pad values (tests and the HUD read them).
    float GetPadGas() const { return mGas; }
    float GetOverSteerAmount() const { return mOverSteerAmount; }
    bool IsLookBackButtonPressed() const override { return mLookBack > 0.0f; }
    bool IsPullBackButtonPressed() const override { return mPullBack > 0.0f; }
    float GetCameraRotInput() const override { return mCameraRotation; }
    float GetDragShiftCooldown() const { return mDragShiftTimer; }
    float GetTimeToFirstPedal() const { return mTimeToFirstPedal; }

private:
    IPlayer* GetPlayer() const;
    PlayerSettings* GetSettings() const;
    ITransmission* Transmission() const;
    float Rired() const; // signed forward speed, m/s
    bool IsDragStyle() const;
    bool CameraAllows() const;
    void FirstPedal(float value);
    int ShiftRequest(bool up) const;
    void UpdateWrongWay();
    int ReadInt(int id, int fallback) const;

    ActionQueue* mQueue = nullptr; // owned, made with the behaviour
    bool mAiControl;               // from AIControlPlayerCar when made
    UMath::Vector3 mWorldMomentPosition{0.0f, 0.0f, 0.0f};
    float mWorldMomentRadius = 0.0f;
    bool mFacingWrongWay = false;
    float mSteerRight = 0.0f, mSteerLeft = 0.0f;
    float mOverSteerAmount = 0.0f;
    bool mOverSteerButton = false;
    float mOverSteerRight = 0.0f, mOverSteerLeft = 0.0f;
    float mGas = 0.0f, mBrake = 0.0f, mClutchValue = 0.0f, mClutchKick = 0.0f;
    float mLookBack = 0.0f, mPullBack = 0.0f, mCameraRotation = 0.0f;
    float mTimeToFirstPedal = 0.0f;
    float mDragShiftTimer = 0.0f;
    bool mPedalPressed = false;
    bool mGaveHeadStart = false;
    bool mBlocked = false;
    std::vector<float> mBestLineSpeeds;
    u32 mBestLineKey = 0;       // the race line the speeds were planned on
    unsigned mBestLineCount = 0;
    // Assists.
    float mDragReferenceOffset = 0.0f;
    bool mDampingArmed = false;
    float mLastLateralSlip = 0.0f;
    float mDriftTimer = 0.0f;
    static constexpr int kMaxDriftAccelerations = 16;
    float mDriftAccelerations[kMaxDriftAccelerations] = {};
    int mNumDriftAccelerations = 0;
    // The vehicle collection the table was last read from: read again only
    // when the car's attributes change.
    const void* mDriftAccelerationsFrom = nullptr;
    void ReadDriftAccelerations(const Attrib::Instance& attributes);
};
