// The engine behaviour (mechanic ENGINE), made by the behaviour factory as
// "Engine" for every driven car: each tick it turns the driver's gas, clutch
// and nitrous into engine speed and the drive and braking torques the chassis
// applies, through the gearbox and clutch, the throttle model, the nitrous and
// the forced induction. Offered on its owner through ITransmission, IEngine,
// IInductable, ITiptronic, IRaceEngine and IEngineDamage.
#pragma once
#include "physics/behavior.h"
#include "physics/chassis/driver_aids.h"
#include "physics/engine/engine_state.h"
#include "physics/engine/forced_induction.h"
#include "physics/engine/shifting.h"
#include "sim/iface/attributeable.h"
#include "sim/iface/engine.h"

#include <memory>

class IInput;
class IChassis;
class ICheater;

class Engine : public VehicleBehavior,
               public ITransmission,
               public IEngine,
               public IAttributeable,
               public IInductable,
               public ITiptronic,
               public IRaceEngine,
               public IEngineDamage {
public:
    explicit Engine(const BehaviorParams& params);
    ~Engine() override;
    // The factory's entry; null without an owner.
    static Behavior* Construct(const BehaviorParams& params);

    // Behaviour.
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;

    // ITransmission.
    GearID GetGear() const override { return mShifting.GetGear(); }
    GearID GetTopGear() const override { return mShifting.GetTopGear(); }
    bool Shift(GearID g) override;
    bool IsClutchEngaged() const override { return mShifting.GetClutch().mState == 0; }
    bool IsGearChanging() const override { return mShifting.GetClutch().mTimer > 0.0f; }
    bool IsReversing() const override { return GetGear() == G_REVERSE; }
    float GetSpeedometer() const override;    // m/s
    float GetMaxSpeedometer() const override; // m/s: top gear at the red line, within the limiter
    float GetDriveTorqueAtEngine() const override { return mDriveTorqueAtEngine; }
    float GetDriveTorque() const override { return mDriveTorque; }
    float GetEngineBrakingTorque() const override { return mEngineBrakingTorque; }
    float GetShiftPoint(GearID from, GearID to) const override { return mShifting.GetShiftPoint(from, to); }
    ShiftStatus GetShiftStatus() const override { return ShiftStatus(mShifting.GetShiftStatus()); }
    int GetShiftPotential() const override { return mShifting.GetShiftPotential(); }
    bool DoClutchKick(float pedal) override;
    float GetTorqueSplit() const override { return mAttributes.GetLayout().FRONT_DRIVE_FRACTION; }
    float GetTotalShiftTime() const override;
    int GetClutchState() const override { return mShifting.GetClutch().mState; }
    float GetTimeUntilTransition() const override { return mShifting.GetClutch().mTimer; }
    float GetClutchPosition() const override { return mShifting.GetClutch().mPosition; }
    float GetClutchGrind() const override { return mShifting.GetClutchGrind(); }
    void SetTransmissionOverride(eTransmissionOverride o) override { mTransmissionOverride = o; }
    eTransmissionOverride GetTransmissionOverride() const override { return mTransmissionOverride; }
    float GetPerfectLaunchError() const override { return mPerfectLaunchError; }

    // ITiptronic.
    bool SportShift(GearID g) override;

    // IRaceEngine.
    float GetPerfectLaunchRange(float& width) const override;

    // IEngine.
    float GetRPM() const override { return mRPM; }
    float GetEngineBogRPM() const override { return mBogRPM; }
    float GetRedline() const override { return mAttributes.GetLayout().RED_LINE; }
    float GetMaxRPM() const override { return mAttributes.GetLayout().MAX_RPM; }
    float GetMinRPM() const override { return mAttributes.GetLayout().IDLE_RPM; }
    float GetPeakTorqueRPM() const override { return mShifting.GetTable().mPeakTorqueRpm; }
    float GetPerfectShiftMinRPM(GearID g) const override { return mShifting.GetPerfectShiftMinRPM(g); }
    float GetPerfectShiftMaxRPM(GearID g) const override { return mShifting.GetPerfectShiftMaxRPM(g); }
    float GetTorqueRatio() const override { return mTorqueRatio; }
    void MatchRired(float speed) override;
    float GetNOSCapacity() const override { return mNitrous.GetCapacity(); }
    bool IsNOSEngaged() const override { return mNitrous.IsEngaged(); }
    float GetNOSPressure() const override { return mNitrous.GetPressure(); }
    float GetNOSFlowRate() const override { return mNitrous.GetFlowRate(); }
    float GetNOSBoost() const override { return mNitrous.GetBoost(); }
    bool HasNOS() const override { return mNitrous.HasNOS(); }
    void ChargeNOS() override { mNitrous.Charge(); }
    int GetNOSNumStages() const override { return mNitrous.GetNumStages(); }
    // The vehicle collection, nitrous and forced induction are read again;
    // the shift timing, bottles and shift points stay.
    void SetAttributes(const Attrib::Gen::pvehicle& attributes) override;
    float GetMaxHorsePower() const override { return mShifting.GetTable().mPeakPower; }
    float GetMinHorsePower() const override;
    float GetHorsePower() const override;
    float GetThrottle() const override { return mThrottle; }
    bool IsTractionControlOn() const override { return mTractionControlActive; }
    int GetTractionControlLevel() const override { return mTractionControlLevel; }
    void SetTractionControlLevel(int level) override;
    float GetEngineTemperature() const override { return mTemperature.mTemperature; }

    // IAttributeable: the engine reads its collections when told to (SetAttributes).
    void OnAttributeChange(const Attrib::Collection*, unsigned long) override {}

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
    // Fires EEngineBlown on the blow.
    bool Blow() override;
    void Sabotage(float seconds) override;
    bool IsSabotaged() const override { return mDamage.IsSabotaged(); }
    void Repair() override { mDamage.Repair(); }

    // The engine's own.
    bool IsEngineBraking() const { return mEngineBraking; }
    bool IsShiftingGear() const { return mShifting.IsShiftingGear(); }
    bool UseRevLimiter() const;
    float GetEngineAngularVelocity() const { return mAngularVelocity; } // rad/s
    float GetInertia() const { return mInertia; }
    float GetClock(int i) const { return mClocks[i]; }
    const Nitrous& GetNitrous() const { return mNitrous; }
    const Shifting& GetShifting() const { return mShifting; }
    const Attrib::Gen::vehicle& GetAttributes() const { return mAttributes; }

private:
    // The blow's event, whatever blew it.
    void OnBlown();
    // Every gear change that went through: a player's is announced.
    static void OnPlayerShift(void* self, const GearChange& change);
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
    ICheater* mCheater = nullptr;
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
    eTransmissionOverride mTransmissionOverride = TRANSMISSION_OVERRIDE_NONE;
    bool mAidsSuspended = false; // the driver aids were switched off in the air
};
