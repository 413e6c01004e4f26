// The chassis of a car a scripted scene moves along a path. The scene hands
// it a target placement every tick: the car takes its horizontal position,
// velocity, heading and yaw rate from the targets, while a four-wheel
// suspension that only turns the body gives height, pitch and roll, kept
// within a constraint angle of the target's tilt. It plays scripted pitch,
// roll and shake effects, imitates burnouts and locked brakes in the wheels'
// spin, and answers every chassis query as if the car were driven.
#pragma once
#include "physics/chassis/chassis.h"
#include "physics/chassis/wheel.h"
#include "sim/iface/nis_car_control.h"

// Above 0 the spline chassis applies the base aerodynamics.
extern float gNIS_AeroDynamics;

class ChassisSpline : public Chassis, public INISCarControl {
public:
    static constexpr unsigned kNumberOfWheels = 4;

    class Tire : public Wheel {
    public:
        explicit Tire(float radius) : Wheel(0), mRadius(radius > 0.1f ? radius : 0.1f) {}
        void BeginFrame();
        void EndFrame(float) {}
        void UpdateFree(float dT);
        void UpdateLoaded(float lateralRired, float forwardRired, float load, float dT);

        bool mLocked = false;
        float mBurnout = 0.0f; // m/s
        float mRadius;
        float mAngularVelocity = 0.0f;
        float mSlip = 0.0f;
        float mForwardRired = 0.0f;
        float mSlipAngle = 0.0f; // turns
        float mLateralRired = 0.0f;
        float mLoad = 0.0f;
    };

    // The factory's entry ("ChassisSpline"); null without an owner.
    static Behavior* Construct(const BehaviorParams& params);
    explicit ChassisSpline(const BehaviorParams& params);
    ~ChassisSpline() override;

    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32& mechanic) override;

    void NISCarTweaks(float dT);
    void DoSteering(State& state, UMath::Vector3& rightHeading, UMath::Vector3& leftHeading);
    void DoWheelForces(State& state);
    void GetWheelBase(float* width, float* length) const;
    // The share of the load a tyre grips with: 1 while its heading lies in
    // the ground plane, down to 0.3 as it climbs out of it.
    static float SlopeFactor(const UMath::Vector3& heading, const UMath::Vector3& normal);

    // INISCarControl.
    float GetBurnout() const override { return mBurnout; }
    void SetBurnout(float speed) override { mBurnout = speed; }
    void SetBrakeLock(bool front, bool rear) override { mFrontLock = front, mRearLock = rear; }
    bool IsFrontLocked() const { return mFrontLock; }
    bool IsRearLocked() const { return mRearLock; }
    void SetConstraintAngle(float degrees) override;
    void SetSteering(float turns, float blend) override;
    bool SetNISPosition(const UMath::Matrix4& target, bool reset, float dT) override;
    void RestoreState() override;
    void FullAnimationControl(int mode) override { mAnimationMode = mode; }
    bool IsUnderFullAnimationControl() const override { return mAnimationMode == 1; }
    void SetAnimPitch(float height, float duration) override;
    void SetAnimRoll(float height, float duration) override;
    void SetAnimShake(float height, float period, float fadeTime, float duration) override;
    float GetAnimPitch() const override { return mPitch.mValue; }
    float GetAnimRoll() const override { return mRoll.mValue; }
    float GetAnimShake() const override { return mShakeValue; }

    // IChassis.
    unsigned GetNumWheels() const override { return kNumberOfWheels; }
    unsigned GetNumWheelsOnGround() const override { return unsigned(mWheelsOnGround); }
    unsigned GetNumWheelsOnBand() const override { return kNumberOfWheels; }
    const UMath::Vector3& GetWheelPos(unsigned i) const override { return mTires[i]->GetPosition(); }
    const UMath::Vector3& GetWheelLocalPos(unsigned i) const override { return mTires[i]->GetLocalArm(); }
    const UMath::Vector3& GetWheelVelocity(unsigned i) const override { return mTires[i]->GetVelocity(); }
    const UMath::Vector4& GetWheelRoadNormal(unsigned i) const override { return mTires[i]->GetNormal(); }
    const SimSurface& GetWheelRoadSurface(unsigned i) const override { return mTires[i]->GetSurface(); }
    float GetWheelRoadHeight(unsigned i) const override { return mTires[i]->GetNormal().w; }
    float GetCompression(unsigned i) const override { return mTires[i]->GetCompression(); }
    bool IsWheelOnGround(unsigned i) const override { return mTires[i]->GetCompression() > 0.0f; }
    UMath::Vector3 GetWheelCenterPos(unsigned i) const override;
    float GetWheelRadius(unsigned i) const override { return mTires[i]->mRadius; }
    float GetWheelLoad(unsigned i) const override { return mTires[i]->mLoad; }
    float GetWheelSlip(unsigned i) const override { return mTires[i]->mSlip; }
    float GetWheelSlipAngle(unsigned i) const override { return mTires[i]->mSlipAngle; }
    float GetWheelAngularVelocity(int i) const override { return mTires[i]->mAngularVelocity; }
    float GetWheelSkid(unsigned i) const override { return mTires[i]->mLateralRired; }
    float GetWheelTraction(unsigned i) const override { return mTires[i]->mLocked ? 0.0f : 1.0f; }
    float GetToleratedSlip(unsigned) const override { return 0.5f; }
    float GetWheelSlipRatio(unsigned i) const override;
    float GetWheelSteer(unsigned i) const override { return i < 2 ? mSteerAngle : 0.0f; }
    float GetMaxSteering() const override { return mMaxSteering; }
    float GetWheelLateralForce(unsigned) const override { return 0.0f; }
    float GetSuspensionDigression(unsigned) const override { return 0.0f; }
    float GetDragBoost() const override { return 0.0f; }
    bool CalculateFFBSteeringState(FFBSteeringState&) override { return false; }
    void SetWheelAngularVelocity(int, float) override {}
    void MatchRired(float v) override;

    const Tire& GetTire(unsigned i) const { return *mTires[i]; }
    float GetConstraintAngle() const { return mConstraintAngle; }
    float GetScriptedSteering() const { return mScriptedSteering; }
    float GetSteeringBlend() const { return mSteeringBlend; }
    float GetPitchDuration() const { return mPitch.mDuration; }
    int GetAnimationMode() const { return mAnimationMode; }
    const UMath::Matrix4& GetTarget() const { return mTarget; }

private:
    struct Effect {
        float mDuration = 0.0f;
        float mValue = 0.0f;
        float mAmplitude = 0.0f;
        float mElapsed = 0.0f;
    };
    void StartEffect(Effect& e, float height, float lever, float duration);
    static void RunEffect(Effect& e, float dT);

    int mWheelsOnGround = 0;
    float mMaxSteering = 0.125f; // turns
    float mSteerAngle = 0.0f;    // turns
    float mScriptedSteering = 0.0f;
    float mSteeringBlend = 0.0f;
    float mAirTime = 0.0f;
    float mBurnout = 0.0f;
    bool mFrontLock = false;
    bool mRearLock = false;
    float mConstraintAngle = 60.0f; // degrees
    UMath::Matrix4 mTarget = UMath::Matrix4::kIdentity;
    Effect mPitch, mRoll;
    float mShakeDuration = 0.0f, mShakePeriod = 0.0f, mShakeFadeTime = 0.0f, mShakeValue = 0.0f,
          mShakeAmplitude = 0.0f, mShakeElapsed = 0.0f;
    int mAnimationMode = 0;
    Tire* mTires[kNumberOfWheels] = {};
};
