// The engine behaviour (mechanic ENGINE): each tick it turns the driver's
// gas, clutch and nitrous into engine speed and the drive and braking
// torques the chassis applies, through the gearbox and clutch, the throttle
// model, the nitrous and the forced induction. Offered through
// ITransmission, IEngine, IInductable and IEngineDamage; what those
// interfaces do not carry yet is public here.
#pragma once
#include "physics/behavior.h"
#include "physics/chassis/driver_aids.h"
#include "physics/engine/engine_state.h"
#include "physics/engine/forced_induction.h"
#include "physics/engine/shifting.h"
#include "sim/iface/engine.h"

#include <memory>

class IInput;
class IChassis;
class IVehicle;

class Engine : public Behavior, public ITransmission, public IEngine, public IInductable, public IEngineDamage {
public:
    explicit Engine(const BehaviorParams& params);
    ~Engine() override;
    static Behavior* Construct(const BehaviorParams& params);

    // Behaviour.
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;

    // ITransmission.
    GearID GetGear() const override { return mShifting.GetGear(); }
    bool IsClutchEngaged() const override { return mShifting.GetClutch().mState == 0; }
    float GetDriveTorque() const override { return mDriveTorque; }
    float GetEngineBrakingTorque() const override { return mEngineBrakingTorque; }
    float GetTorqueSplit() const override { return mAttributes.GetLayout().FRONT_DRIVE_FRACTION; }
    float GetPerfectLaunchError() const override { return mPerfectLaunchError; }
    GearID GetTopGear() const { return mShifting.GetTopGear(); }
    bool Shift(GearID g);
    bool IsGearChanging() const { return mShifting.GetClutch().mTimer > 0.0f; }
    bool IsReversing() const { return GetGear() == G_REVERSE; }
    float GetDriveTorqueAtEngine() const { return mDriveTorqueAtEngine; }
    float GetShiftPoint(GearID from, GearID to) const { return mShifting.GetShiftPoint(from, to); }
    int GetShiftPotential() const { return mShifting.GetShiftPotential(); }
    bool DoClutchKick(float pedal);
    float GetClutchPosition() const { return mShifting.GetClutch().mPosition; }
    int GetClutchState() const { return mShifting.GetClutch().mState; }
    float GetClutchGrind() const { return mShifting.GetClutchGrind(); }
    bool SportShift(GearID g); // ITiptronic
    float GetSpeedometer() const;    // m/s
    float GetMaxSpeedometer() const; // m/s: top gear at the red line, within the limiter
    void SetTransmissionOverride(int o) { mTransmissionOverride = o; }
    int GetTransmissionOverride() const { return mTransmissionOverride; }
    float GetPerfectLaunchRange(float& width) const; // IRaceEngine

    // IEngine.
    float GetNOSBoost() const override { return mNitrous.GetBoost(); }
    float GetThrottle() const override { return mThrottle; }
    float GetRPM() const override { return mRPM; }
    float GetEngineBogRPM() const { return mBogRPM; }
    float GetRedline() const { return mAttributes.GetLayout().RED_LINE; }
    float GetMaxRPM() const { return mAttributes.GetLayout().MAX_RPM; }
    float GetMinRPM() const { return mAttributes.GetLayout().IDLE_RPM; }
    float GetPeakTorqueRPM() const { return mShifting.GetTable().mPeakTorqueRpm; }
    float GetTorqueRatio() const { return mTorqueRatio; }
    float GetMaxHorsePower() const { return mShifting.GetTable().mPeakPower; }
    float GetMinHorsePower() const;
    float GetHorsePower() const;
    // Gear and engine speed for a car placed at speed (m/s).
    void MatchRired(float speed);
    const Nitrous& GetNitrous() const { return mNitrous; }
    bool IsTractionControlOn() const { return mTractionControlActive; }
    int GetTractionControlLevel() const { return mTractionControlLevel; }
    void SetTractionControlLevel(int level);
    float GetEngineTemperature() const { return mTemperature.mTemperature; }
    float GetEngineAngularVelocity() const { return mAngularVelocity; } // rad/s
    float GetInertia() const { return mInertia; }
    bool UseRevLimiter() const;
    // A new vehicle record (tuning, parts): the vehicle collection, nitrous and
    // forced induction are read again; the shift timing, bottles and shift points stay.
    void SetAttributes(const Attrib::Gen::pvehicle& attributes);
    float GetClock(int i) const { return mClocks[i]; }

    // IInductable.
    int GetInductionType() const override { return mInduction.GetInductionType(); }
    float GetSpool() const override { return mInduction.GetSpool(); }
    float GetCurrentPSI() const override { return mInduction.GetCurrentPSI(); }
    float GetMaxPSI() const override { return mInduction.GetMaxPSI(); }
    bool HasBlowoffValve() const override { return mInduction.HasBlowoffValve(); }
    bool HasBypassValve() const override { return mInduction.HasBypassValve(); }
    float GetRelativeTorqueGain() const override { return mInduction.GetRelativeTorqueGain(); }
    float GetBypassPosition() const override { return mInduction.GetBypassPosition(); }
    bool IsBlowoffOpened() const override { return mInduction.IsBlowoffOpened(); }
    bool IsWastegateOpened() const override { return mInduction.IsWastegateOpened(); }

    // IEngineDamage.
    bool IsBlown() const override { return mDamage.mBlown; }
    bool Blow() { return mDamage.Blow(); }
    void Sabotage(float seconds);
    bool IsSabotaged() const { return mDamage.IsSabotaged(); }
    void Repair() { mDamage.Repair(); }

    const Shifting& GetShifting() const { return mShifting; }
    const Attrib::Gen::vehicle& GetAttributes() const { return mAttributes; }

private:
    void ReadCollections();
    void ReadBoost();
    // What a change of gear from `from` restarts: a clock, and in drag the launch error.
    void AfterGearChange(GearID from);
    ShiftContext Context() const;
    float DoThrottle(float dT);
    float VehicleRired() const;    // signed, m/s
    float AbsoluteRired() const;   // m/s
    bool IsDragStaging() const;
    float GearRatio(GearID g) const;
    float Efficiency(GearID g) const;
    float GetDifferentialAngularVelocity(bool useExtreme) const;
    void SetDifferentialAngularVelocity(float w);
    float GetDriveWheelSlippage() const;
    float TransmissionAVFromGroundRired(float ratio) const;
    void LimitFreeWheels(float limit);
    void LimitWheelsAV(float w);
    float ComputeIdealDriveTorque(float ratio, GearID gear, float k) const;
    float ComputeBrakingTorque(float throttle, float rpm, float full) const;

    IVehicle* mVehicle = nullptr;
    IInput* mInput = nullptr;
    IChassis* mChassis = nullptr;
    Attrib::Gen::vehicle mAttributes;

    ForcedInduction mInduction;
    Nitrous mNitrous;
    Shifting mShifting;
    ClutchKick mKick;
    EngineDamageState mDamage;
    EngineTemperature mTemperature;
    TractionBypass mBypass;
    EngineRules::SpeedLimiter mLimiter;
    std::unique_ptr<Physics::Core::Throttle> mThrottleModel;
    int mThrottleStyle = -1;

    float mDriveTorque = 0.0f, mDriveTorqueAtEngine = 0.0f, mEngineBrakingTorque = 0.0f;
    float mThrottle = 0.0f;
    float mAngularVelocity = 0.0f;  // rad/s
    float mAngularAcceleration = 0.0f;
    float mWheelAV = 0.0f, mPrevWheelAV = 0.0f; // wheel-driven engine speed, rad/s
    float mRPM = 0.0f, mBogRPM = 0.0f;
    float mClutchSpeedDifference = 0.0f;
    bool mEngineBraking = false;
    float mClocks[2] = {0.0f, 0.0f};
    int mTractionControlLevel = 2;
    bool mTractionControlActive = false;
    float mTorqueRatio = 0.0f;
    float mPerfectLaunchError = 0.0f;
    float mInertia = 0.0f;
    int mTransmissionOverride = 0; // 1 suspends the automatic box
};
