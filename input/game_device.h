// The Wii remote device: one per port, reading the remote (alone or with a
// nunchuk) from the sampling queue and turning each sample into 60 named
// scalars: buttons, the nunchuk stick, tilt angles of both accelerometers,
// timed tilt gestures, a shake detector and two constants. It also tracks the
// connection and the battery, and renders feedback reports as rumble.
#pragma once
#include "input/feedback.h"
#include "input/input_device.h"
#include "platform/os_time.h"
#include "platform/pad/kpad.h"

class GameDevice : public InputDevice, public IFeedback {
public:
    static constexpr int kMaxScalars = 61;

    explicit GameDevice(int port);
    ~GameDevice() override;
    static InputDevice* Construct(int port); // ports 0 to 3, else null

    // InputDevice
    bool IsConnected() const override { return mConnected != 0; }
    bool IsWheel() const override { return false; }
    void Initialize() override;
    void PollDevice() override;
    int GetNumDeviceScalar() const override { return mNumScalars; }
    void StartVibration() override { StartVibration(1.0f, 500.0f, true); }
    void StopVibration() override;
    IFeedback* GetInterfaces() override { return this; }
    bool GetBatteryLife(float* level) const override;
    bool IsBatteryLow() const override { return mInfoValid && mInfo.mLowBattery; }
    unsigned GetControllerTypeMask() const override;

    // IFeedback
    void PauseEffects() override;
    void ResumeEffects() override { mEffectsEnabled = 1; }
    void ResetEffects() override;
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void UpdateRoadNoise(bool, const SimSurface&, float) override {}
    void UpdateTireSkid(const SimSurface&, float, float, float, float) override {}
    void UpdateTireSlip(const SimSurface& surface, float slip, float threshold) override;
    void UpdateRPM(float, float, float) override {}
    void UpdateShiftPotential(ShiftPotential) override {}
    void UpdateNOS(bool on, float) override;
    void UpdateEngineBlown(bool) override {}
    void UpdateShifting(bool) override {}
    void UpdateDrafting(const IDrafter&) override {}
    void UpdateDrifSlip(const SimSurface&, float, float) override {}
    void UpdateDrifSkid(const SimSurface& surface, float angle, float b, float c) override;
    void UpdateSteering(float) override {}
    void UpdateShockDigression(int, float shock, const SimSurface& surface) override;
    void ReportCollision(const Sim::Collision::Info& info, bool, const UMath::Vector3& impulse) override;

    virtual void StartVibration(float intensity, float duration) { StartVibration(intensity, duration, true); }
    virtual void StartVibration(float intensity, float duration, bool force);
    virtual void StartPulsing(float, float duration, bool force, float period);
    virtual void UpdateDrifting(float) {}

    void SetConnected(bool connected);
    // One sample into the scalars; dt in milliseconds.
    void FetchValues(const KPADStatus& sample, float dt);
    const KPADStatus& GetStatus() const { return mStatus; }
    float GetScalar(int index) const { return mCurrent[index]; }
    bool IsVibrating() const { return mVibrationTimeLeft > 0.0f; }
    float GetVibrationTimeLeft() const { return mVibrationTimeLeft; }
    float GetVibrationOnPeriod() const { return mVibrationOn; }
    bool IsPulsing() const { return mPulsing != 0; }
    float GetPulseTimeLeft() const { return mPulseTimeLeft; }
    float GetPulsePeriod() const { return mPulseOnTime; }
    bool AreEffectsEnabled() const { return mEffectsEnabled != 0; }

    // Names of the scalars in index order (the device's table).
    static const char* ScalarName(int index);

private:
    bool FeedbackAllowed() const { return mConnected && !IsWheel() && mEffectsEnabled; }
    void ScheduleMotor(float dt);
    void Motor(bool on);
    void UpdateInfo();
    static void WPadInfoCB(s32 chan, s32 result);

    KPADStatus mStatus = {};
    u8 mConnected = 0;
    OSTime mLastPollTime = 0; // 0 before the first poll
    float mRemoteAcc[3] = {};  // g, the latest raw sample
    float mNunchukTilt[4] = {}; // ms: x, y, z timers and a spare
    float mRemoteTilt[4] = {};

    // Rumble (ms).
    float mVibrationTimeLeft = 0.0f;
    float mVibrationOn = 0.0f;
    float mVibrationOff = 0.0f;
    float mPhaseTimer = 0.0f;
    u8 mPhaseOn = 0;
    u8 mPulsing = 0;
    u8 mPulseOn = 0;
    float mPulseTimer = 0.0f;
    float mPulseOnTime = 0.0f;
    float mPulseOffTime = 0.0f;
    float mPulseTimeLeft = 0.0f;
    u8 mMotorOn = 0;
    u8 mEffectsEnabled = 0;

    u8 mInfoRequested = 0;
    u8 mInfoValid = 0;
    WPADInfo mInfo = {};
    DeviceScalar mScalarSlots[kMaxScalars];
    float mPreviousValues[kMaxScalars] = {};
    float mCurrentValues[kMaxScalars] = {};
    int mNumScalars = 0;
    OSTime mNextInfoTime = 0;
    float mProbeTimer = 0.0f;
    int mShake[3] = {};
};
