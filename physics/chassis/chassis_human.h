// The player's full chassis, its set-up side: four wheels placed from the
// vehicle record, their tyres and contact patches, the suspension,
// transmission, aerodynamics and stability states prepared from it, the
// damping tables, the driver aids' levels and the steering model the driver
// style picks. Each tick (chassis_human_tick.cpp) it turns the driver's input
// and the powertrain into tyre, suspension and aerodynamic forces on the body.
#pragma once
#include "physics/chassis/aerodynamics.h"
#include "physics/chassis/chassis.h"
#include "physics/chassis/chassis_human_setup.h"
#include "physics/chassis/driver_aids.h"
#include "physics/chassis/steering.h"
#include "physics/chassis/suspension.h"
#include "physics/chassis/tire.h"
#include "physics/chassis/wheel.h"
#include "sim/sim/sim_collision.h"

#include <memory>

class IDamagePhysics;
class IHumanAI;
class IVehicleAI;

class ChassisHuman : public Chassis, public Sim::Collision::IListener {
public:
    static constexpr unsigned kNumberOfWheels = 4;

    // The factory's entry ("ChassisHuman"). The suspension record that comes
    // with the parameters carries nothing this chassis reads; an owner is needed.
    static Behavior* Construct(const BehaviorParams& params);
    explicit ChassisHuman(const BehaviorParams& params);
    ~ChassisHuman() override;

    void Reset() override;
    // One tick of forces on the body; nothing without a collision body or
    // rigid body, or while the body is not modelled.
    void OnTaskSimulate(float dT) override;
    // Each wheel's brake and hand-brake input for the tick (forward speed in
    // mph; the stability aid's brake per wheel, 0 none).
    void BrakeInputs(const State& state, float forwardMph, const float stabilityBrake[4], float brake[4],
                     float handBrake[4]) const;
    bool IsReversing() const { return mReversing; }
    bool IsHolding() const { return mSuspensionState.mHold; }
    void SetForceRollover(bool on) { mForceRollover = on; }
    float GetTripTimer() const { return mTripTimer; }
    // Percent: the mean rollover chance of the surfaces under the loaded wheels, last tick.
    float GetRolloverChance() const { return mRolloverChance; }
    void OnBehaviorChange(const UCrc32& mechanic) override;
    void SetAttributes(const Attrib::Gen::pvehicle& attributes) override;
    // Replaces the steering model when the style's differs (0..3; others keep it).
    void VerifySteeringType(int driverStyle);
    // Object and world hits reach the steering model; ground contacts do not.
    void OnCollision(const Sim::Collision::Info& info) override;

    // The driver's side of one tick's steering: whether a player steers (else
    // the AI's range applies), and the controller's type mask (0 unknown).
    struct SteeringSource {
        bool mPlayerSteering = false;
        u32 mControllerMask = 0;
    };
    // The front wheels' headings (w: angle, rad) for the tick's state; keeps
    // the steer angles, the steering type and the wheelie bias.
    void DoSteering(const State& state, const SteeringSource& source, UMath::Vector4& leftHeading,
                    UMath::Vector4& rightHeading, float dT);
    // The car's own source: its human AI, no cinematic running, its player's port.
    SteeringSource GetSteeringSource() const;
    // Without a steering player: 45 degrees (drag) or the AI steering range
    // of the speed band; the angle in turns.
    float DoAISteering(const State& state);

    // IChassis.
    unsigned GetNumWheels() const override { return kNumberOfWheels; }
    unsigned GetNumWheelsOnGround() const override;
    // Wheels on the drift band's surfaces, last tick; 0 outside a drift.
    unsigned GetNumWheelsOnBand() const override { return mWheelsOnBand; }
    const UMath::Vector3& GetWheelPos(unsigned i) const override { return mWheels[i].GetPosition(); }
    const UMath::Vector3& GetWheelLocalPos(unsigned i) const override { return mWheels[i].GetLocalArm(); }
    const UMath::Vector3& GetWheelVelocity(unsigned i) const override { return mWheels[i].GetVelocity(); }
    const UMath::Vector4& GetWheelRoadNormal(unsigned i) const override { return mWheels[i].GetNormal(); }
    const SimSurface& GetWheelRoadSurface(unsigned i) const override { return mWheels[i].GetSurface(); }
    float GetWheelRoadHeight(unsigned i) const override { return mWheels[i].GetNormal().w; }
    UMath::Vector3 GetWheelCenterPos(unsigned i) const override;
    float GetCompression(unsigned i) const override { return mWheels[i].GetCompression(); }
    bool IsWheelOnGround(unsigned i) const override { return mWheels[i].GetCompression() > 0.0f; }
    void ForceCompression(unsigned i, float c) override;
    float GetWheelRadius(unsigned i) const override { return mTireStates[i].mRadius; }
    float GetWheelLoad(unsigned i) const override { return mTireStates[i].mLoad; }
    float GetWheelAngularVelocity(int i) const override { return mTireResults[i].mAngularVelocity; }
    void SetWheelAngularVelocity(int i, float w) override { mTireStates[i].mAngularVelocity = mTireResults[i].mAngularVelocity = w; }
    void SetWheelMaxAngularVelocity(int i, float w) override { mTireStates[i].mMaxAngularVelocity = w; }
    float GetWheelTorque(unsigned i) const override { return mTireResults[i].mLongForce * mTireStates[i].mRadius; }
    float GetWheelBrakeTorque(unsigned i) const override { return mTireResults[i].mBrakeTorque; }
    float GetWheelLateralForce(unsigned i) const override { return mTireResults[i].mLatForce; }
    float GetWheelTorqueRatio(unsigned i) const override { return mTireResults[i].mTorqueRatio; }
    float GetWheelIdealTorque(unsigned i) const override { return mTireResults[i].mMaxTorque; }
    float GetWheelSlipRatio(unsigned i) const override { return mTireResults[i].mSlipRatio; }
    float GetWheelSlip(unsigned i) const override { return mTireResults[i].mSlip; }
    float GetWheelSkid(unsigned i) const override { return mTireResults[i].mSlip; }
    float GetWheelSlipAngle(unsigned i) const override { return mTireResults[i].mSlipAngle / 6.2831855f; }
    float GetWheelDynamicSlipAngle(unsigned i) const override { return mDynamicSlipAngle[i]; }
    float GetWheelTraction(unsigned i) const override { return mTraction[i]; }
    float GetWheelSteer(unsigned i) const override;
    float GetToleratedSlip(unsigned) const override { return 0.5f; }
    float GetWheelPeakLongForceSlipRatio(int) const override { return 0.15f; }
    float GetWheelToleratedSlipRatio(int) const override { return 0.13f; }
    float GetWheelEdgeOfControlSlipAngleHigh(int) const override { return 0.261795f; }
    float GetWheelEdgeOfControlSlipAngleLow(int) const override { return 0.17453f; }
    void SetWheelMaximumTorqueRatio(unsigned i, float r) override { mTireStates[i].mMaxTorqueRatio = r; }
    void SetWheelRemoved(unsigned i, bool b) override { mWheelRemoved[i] = b; }
    void SetClutchKickExtraTireSpin(float x) override;
    float GetSuspensionDigression(unsigned i) const override { return mSuspensionResult.mDigressedSpeed[i]; }
    int GetSteeringType() const override { return mSteeringType; }
    float GetMaxSteering() const override { return mSteering ? mSteering->GetMaxSteering() / 360.0f : 0.0f; }
    bool CalculateFFBSteeringState(FFBSteeringState& out) override;
    float GetStaticGripForRired(float v) const override;
    bool IsStaticResetCondition() const override;
    void MatchRired(float v) override;
    float GetDragBoost() const override { return 0.0f; }
    bool IsAntiBrakeLockOn() const override;
    void SetStabilityManagementLevel(int l) override {
        mStabilityState.mLevel = ChassisHumanSetup::ClampStabilityLevel(l, mStabilityCap);
    }
    int GetStabilityManagementLevel() const override { return mStabilityState.mLevel; }
    bool IsStabilityManagementOn() const override { return mStabilityResult.mActive; }
    float GetDragCoefficient() const override;
    float GetDownCoefficient() const override;
    void SetDriftAssistLevel(int l) override { mDriftAssistLevel = l; }
    int GetDriftAssistLevel() const override { return mDriftAssistLevel; }
    bool IsDriftAsssistOn() const override { return mDriftAssistLevel > 0; }
    void SetDriftGlueToRoadLevel(int l) override { mDriftGlueLevel = l; }
    int GetDriftGlueToRoadLevel() const override { return mDriftGlueLevel; }
    bool IsDriftGlueToRoadOn() const override { return mDriftGlueLevel > 0; }
    void SetDriftDynamicBrakeLevel(int l) override { mDriftBrakeLevel = l; }
    int GetDriftDynamicBrakeLevel() const override { return mDriftBrakeLevel; }
    bool IsDriftDynamicBrakeOn() const override { return mDriftBrakeLevel > 0; }
    void SetDriftRiredControlLevel(int l) override { mDriftRiredLevel = l; }
    int GetDriftRiredControlLevel() const override { return mDriftRiredLevel; }
    bool IsDriftRiredControlOn() const override { return mDriftRiredLevel > 0; }
    void SetRacelineAssistLevel(int l) override { mRacelineAssistLevel = l; }
    int GetRacelineAssistLevel() const override { return mRacelineAssistLevel; }
    bool IsRacelineAssistOn() const override { return mRacelineAssistLevel > 0; }
    void SetBrakingAssistLevel(int l) override { mBrakingAssistLevel = l; }
    int GetBrakingAssistLevel() const override { return mBrakingAssistLevel; }
    bool IsBrakingAssistOn() const override { return mBrakingAssistLevel > 0; }

    const SteeringHuman* GetSteeringModel() const { return mSteering.get(); }
    const Physics::Core::Suspension::State& GetSuspensionState() const { return mSuspensionState; }
    const Physics::Core::Transmission::State& GetTransmissionState() const { return mTransmissionState; }
    const Physics::Core::Aerodynamics::State& GetAerodynamicsState() const { return mAeroState; }
    const Physics::Core::StabilityManagement::State& GetStabilityState() const { return mStabilityState; }
    const Attrib::Gen::pvehicle& GetPVehicleAttributes() const { return mPVehicleAttributes; }
    const Curve& GetThrottleSpinCurve() const { return mThrottleSpinCurve; }
    const ChassisHumanSetup::DampingTables& GetDampingTables() const { return mDamping; }
    const Physics::Core::TirePatch::State& GetPatchState(unsigned i) const { return mPatchStates[i]; }
    const Wheel& GetWheel(unsigned i) const { return mWheels[i]; }
    const Physics::Core::Tire::State& GetTireState(unsigned i) const { return mTireStates[i]; }
    void SetFrontSteerAngles(float left, float right) { mFrontSteer[0] = left, mFrontSteer[1] = right; }
    // The slide straightening's step (the player's car only, while a wheel
    // touches): arms past the arm angle, then steers back for its duration
    // once the slide has come back within the trigger angle.
    void StraightenSlide(const State& state, float dT, UMath::Vector3& torque);
    float GetStraighteningTimer() const { return mStraightening.mTimer; } // s left, 0 when not steering back
    bool IsStraighteningArmed() const { return mStraightening.mArmed; }

private:
    void CreateTires();
    void PrepareSuspension();
    void PrepareTransmission();
    void PrepareAerodynamics(float weight);
    void PrepareStabilityManagement();
    void FindInterfaces();
    void WireSteering();
    float Weight() const; // gravity x mass, signed as the body's gravity
    void RolloverTrip(const State& state, float dT);
    // The wheels' points in body axes: on the body box's floor.
    void PlaceWheelArms();
    // Under the drag ride-height override: the body's height follows the
    // ground under its rear axle; nothing moves where no ground is found.
    void SnapDragCarToGround(const State& state);
    // With the centre of gravity lifted (drag, the dyno): the body pitches at
    // most 10 degrees (4.5 reversing) off the ground line under it.
    void LimitPitch(const State& state);
    // The drag-staging pose: captured as staging begins, turned by the
    // burnout's yaw while a rear-drive car stages, laid along the route when
    // staging ends.
    void CaptureStagingPose();
    void PlaceStagingPose();
    void ReleaseStagingPose();
    void DoChassisAerodynamics(const State& state, float dT);

    // Steers a slide back straight once the car has turned out of it.
    struct SlideStraightening {
        float mTimer = 0.0f; // s
        bool mArmed = false;
        bool mStarted = false;
    };

    Attrib::Gen::pvehicle mPVehicleAttributes;
    IHumanAI* mHumanAI = nullptr;
    IVehicleAI* mVehicleAI = nullptr;
    IDamagePhysics* mDamagePhysics = nullptr;
    bool mListening = false; // registered as the body's collision listener
    Physics::Core::Transmission::State mTransmissionState{};
    Physics::Core::Suspension::State mSuspensionState{};
    Physics::Core::Suspension::Result mSuspensionResult{};
    Physics::Core::Aerodynamics::State mAeroState{};
    Physics::Core::StabilityManagement::State mStabilityState{};
    Physics::Core::StabilityManagement::Result mStabilityResult{};
    SteeringTuning mTuning; // read from the vehicle record; the steering model's attribute link
    std::unique_ptr<SteeringHuman> mSteering; // owned; racing at construction
    float mWheelieSteerBias = 0.0f;
    float mWheelieTouchDownTimer = 0.0f; // s
    UMath::Vector4 mFrontHeading[2] = {}; // world; w: steer angle, rad
    int mStabilityCap = ChassisHumanSetup::kStabilityLevelCap;
    int mDriftAssistLevel = 0;
    int mDriftGlueLevel = 0;
    int mDriftBrakeLevel = 0;
    int mDriftRiredLevel = 0;
    int mRacelineAssistLevel = 0;
    int mBrakingAssistLevel = 0;
    float mFrontSteer[2] = {};  // rad, front left and right
    int mSteeringType = 0;
    Wheel mWheels[kNumberOfWheels];
    Physics::Core::Tire::State mTireStates[kNumberOfWheels];
    Physics::Core::TirePatch::State mPatchStates[kNumberOfWheels];
    Physics::Core::Tire::Result mTireResults[kNumberOfWheels];
    bool mWheelRemoved[kNumberOfWheels] = {};
    float mTraction[kNumberOfWheels] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mDynamicSlipAngle[kNumberOfWheels] = {};
    Curve mThrottleSpinCurve;
    Curve mVehicleSpinCurve;        // the vehicle record's THROTTLE_SPIN_CURVE
    bool mHasVehicleSpinCurve = false;
    ChassisHumanSetup::DampingTables mDamping{};
    // Carried from tick to tick.
    bool mReversing = false;
    bool mRideHeightOverride = false;
    bool mRoadOffsetGrip = false; // steered back towards the road from well off it, last tick
    unsigned mWheelsOnBand = 0;
    bool mForceRollover = false;
    float mPrevRired = 0.0f;         // m/s
    float mLaunchHeat = 0.0f;        // drag burnout heat, 0..1
    ChassisHumanSetup::Burnout mBurnout; // the staging burnout, fresh at each staging
    bool mWasDragStaging = false;
    bool mStagingPoseValid = false;
    UMath::Matrix4 mStagingMatrix{};  // the body as staging began
    UMath::Vector3 mStagingDir[2] = {}; // along the road and to its side, over the ground
    UMath::Vector3 mStagingPivot{};   // the front-axle centre as staging began
    float mTripTimer = 0.0f;         // s sliding sideways fast
    float mRolloverChance = 0.0f;    // percent, from the surfaces
    UMath::Vector3 mSmoothedHeading[kNumberOfWheels] = {};
    SlideStraightening mStraightening;
    ChassisHumanSetup::FishTailEnhancer mFishTail;
};
