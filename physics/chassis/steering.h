// The player's steering models: the base every model shares (driving-state
// record, input averages, steering curves, post-collision lock reduction, force
// feedback) and the three race-type models (racing, drag, speed challenge).
// The drift model is in steering_drift.h.
#pragma once
#include "foundation/math/average.h"
#include "foundation/math/umath.h"
#include "physics/chassis/curve.h"
#include "platform/os_types.h"

namespace Sim::Collision {
struct Info;
}
class ICollisionBody;
class IVehicle;

// The driving state the chassis fills before every Update, in its printed order.
struct HumanSteeringInputs {
    int mMode = 0;            // 1 direct, 2 remapped, 3 wheel-like, anything else speed-limited
    int mGear = 0;            // GearID
    float mRired = 0.0f;      // m/s
    float mDeltaT = 0.0f;     // s
    float mSteering = 0.0f;   // -1..1, right positive
    float mGas = 0.0f;        // 0..1
    float mBrake = 0.0f;      // 0..1
    float mHandBrake = 0.0f;
    float mWheelsOnGround = 0.0f;
    float mSlipAngle = 0.0f;  // body slip, fraction of a turn
    float mAngularVelocityZ = 0.0f;
    float mLateralForceFL = 0.0f; // N
    float mLateralForceFR = 0.0f;
    float mSlipAngleRL = 0.0f;    // degrees
    float mSlipAngleRR = 0.0f;
    float mSlipAngleFL = 0.0f;
    float mSlipAngleFR = 0.0f;
    UMath::Vector3 mLocalVelocity{}; // body axes; z forward
    UMath::Vector3 mWorldVelocity{};
    float mSteeringOffset = 0.0f;    // added by the speed-limited racing mode
    int mDriftAssistLevel = 0;
    int mRacelineAssistLevel = 0;
    int mBrakingAssistLevel = 0;
    UMath::Vector3 mForwardVector{}; // body forward axis, world space
};

// The steering wheel's force-feedback summary.
struct FFBSteeringState {
    u8 mCounterSteering = 0;
    float mOutput = 0.0f;        // fraction of a turn
    float mSteeringRange = 0.0f; // fraction of a turn
    float mFullLock = 0.0f;      // 45 degrees (75 for drift counter-steering) as a fraction of a turn
};

// The car's steering tuning, read once from its vehicle record when the
// chassis wires the model. Arrays hold at most kMaxBands entries; a missing
// attribute has count 0 and reads 0 at every band.
struct SteeringTuning {
    static constexpr int kMaxBands = 16;
    struct Band {
        float mValues[kMaxBands] = {};
        int mCount = 0;
        float At(float rired) const; // by 20 mph speed band; 0 when empty
    };
    Band mSteeringRange;   // over forward speed 0..SteeringRangeMaxRired (not banded)
    Band mAISteeringRange;
    Band mRearToe;         // degrees, rear element of TOE
    Band mCounterSteerMin;
    Band mCounterSteerMed;
    Band mCounterSteerMax;
    Band mCounterSteerOffGas;
    Band mSteeringRiredScale;
    float mCounterSteerLimit = 0.0f;   // degrees
    float mTankSlapperWindow = 0.0f;   // s
    float mSteeringRiredForceGain = 0.0f;
    float mFirstTuning = 0.0f;         // speed challenge: the car's first tuning value
    bool mHasTunings = false;
};

namespace Attrib::Gen {
class vehicle;
}
// Fills the tuning from a vehicle record (keyed attributes and fixed block).
void ReadSteeringTuning(const Attrib::Gen::vehicle& vehicle, SteeringTuning& out);

// 20 mph bands: min(n - 1, trunc(|v| * 2.23699 / 20)).
int SteeringRiredBand(float rired, int count);

// Development settings the models read, with their built-in values.
namespace SteeringSettings {
extern bool SteeringLimitRired;
extern bool SteeringRiredLimitAngle;
extern bool SteeringAdvancedLimitAngle;
extern float SteeringRangeMaxRired;
extern bool Tweak_UseNewDynamicSteerRange;
extern float Tweak_DynamicSteeringRangeMinRiredBlend_MPS;
extern float Tweak_DynamicSteeringRangeMaxRiredBlend_MPS;
extern float PostCollisionSteerReductionDuration;
extern float Tweak_CollisionImpulseSteerMin;
extern float Tweak_CollisionImpulseSteerMax;
extern float Tweak_CounterSteerStrengthMinAngle;
extern float Tweak_CounterSteerStrengthMedStartAngle;
extern float Tweak_CounterSteerStrengthMedEndAngle;
extern float Tweak_CounterSteerStrengthMaxAngle;
extern float Tweak_TankSlapperMinRired;
extern float Tweak_TankSlapperExtraCounterSteer[5];
extern float Tweak_DynamicCounterSteerRemapRangeLow;
extern float Tweak_DynamicCounterSteerRemapRangeHigh;
extern float SteeringRired;
extern float Tweak_MinSteeringRired;
extern float Tweak_MaxSteeringRired;
extern float Tweak_SteeringCenterMinRiredFactor;
extern float Tweak_TuningSteering_Ratio;
extern float SteeringDeadZoneAngle;
extern bool Tweak_SteeringInstantaneousAlignmentWhenNoSteeringInput;
extern float Tweak_SteeringInstantaneousAlignmentBelowRired;
// The lock kept u seconds into a post-collision reduction (piecewise linear).
float PostCollisionSteerReductionTable(float u);
} // namespace SteeringSettings

// Keys of the tables the models read.
namespace SteeringTables {
inline constexpr u32 kCurves = 0x29FEDE88u;        // table_data collection holding the steering curves
inline constexpr u32 kCurveAttribute = 0xCCF15C6Fu; // its Curve attribute
inline constexpr u32 kRacingInput = 0x0986B59Fu;    // racing and drag input response
inline constexpr u32 kChallengeInput = 0xBBDAC07Bu; // speed-challenge input response
inline constexpr u32 kRateResponse = 0xFDA2CB68u;   // steering-rate response
inline constexpr u32 kAverageResponse = 0x9E236477u; // response to the averaged input
inline constexpr u32 kDriftInput = 0x2C62FDCFu;     // drift input response
} // namespace SteeringTables

class SteeringHuman {
public:
    enum Type { kNone = 0, kRacing = 1, kDrift = 3, kDrag = 5, kRiredChallenge = 7 };

    SteeringHuman();
    virtual ~SteeringHuman() = default;
    SteeringHuman(const SteeringHuman&) = delete;
    SteeringHuman& operator=(const SteeringHuman&) = delete;

    virtual int GetDriftState() const { return 0; }
    virtual void Update(const HumanSteeringInputs&, float) {}
    virtual void Reset();
    virtual bool CalcFFBSteeringState(FFBSteeringState& s) const;
    virtual float CalculateSteeringRired(const HumanSteeringInputs&) { return 0.0f; }
    virtual float CalculateMaxSteering(const HumanSteeringInputs&) { return 0.0f; }

    void OnCollision(const Sim::Collision::Info& info);

    // Links set by the chassis. The tuning stands for the vehicle attribute
    // link: a model without it (null) steers nothing.
    void SetLinks(ICollisionBody* body, IVehicle* vehicle, const SteeringTuning* tuning) {
        mCollisionBody = body;
        mVehicle = vehicle;
        mTuning = tuning;
    }

    int GetSteeringType() const { return mSteeringType; }
    float GetOutput() const { return mOutput; } // fraction of a turn
    float GetSteeringAngle() const { return mSteeringAngle; } // degrees
    float GetMaxSteering() const { return mMaxSteering; }     // degrees
    float GetPostCollisionTimer() const { return mPostCollisionTimer; }
    bool IsCounterSteering() const { return mCounterSteering != 0; }
    int GetTankSlapperCount() const { return mTankSlapperCount; }
    void SetSteeringRange(float degrees) { mSteeringRange = degrees; }
    float GetSteeringRange() const { return mSteeringRange; } // degrees

    // The three curves; tests and the chassis may replace them.
    Curve& InputCurve() { return mInputCurve; }
    Curve& RemapCurve() { return mRemapCurve; }
    Curve& InverseRemapCurve() { return mInverseRemapCurve; }

protected:
    // Shared by the race types and drift: the speed-range lock with the
    // post-collision reduction (steps 1 to 3).
    float BaseMaxSteering(const HumanSteeringInputs& in) const;
    // The steering speed, degrees/s; fullLock is 45 or 75 degrees as a fraction of a turn.
    float SteeringRiredFor(const HumanSteeringInputs& in, float fullLock);
    void FinishUpdate(const HumanSteeringInputs& in, float angle);
    // Step 2 of every Update: the timer counts down; the previous angle, signed.
    float BeginUpdate(float dT);

    float mSteeringAngle = 0.0f;
    float mSteeringRange = 45.0f;
    float mMaxSteering = 45.0f;
    float mPrevSteeringInput = 0.0f;
    AverageWindow mInputAverage;      // 0.55 s at 60 per second
    AverageWindow mInputRiredAverage; // 0.15 s at 60 per second
    float mPostCollisionTimer = 0.0f;
    float mOutput = 0.0f;
    ICollisionBody* mCollisionBody = nullptr;
    IVehicle* mVehicle = nullptr;
    const SteeringTuning* mTuning = nullptr;
    int mSteeringType = kNone;
    u8 mCounterSteering = 0;
    int mTankSlapperCount = 0;
    float mTankSlapperWindow = 0.0f;
    int mLastCounterSteerSide = 0; // 0 none, 1 right, -1 left
    Curve mInputCurve;
    Curve mRemapCurve;
    Curve mInverseRemapCurve;
};

class SteeringRacing : public SteeringHuman {
public:
    SteeringRacing() { SteeringRacing::Reset(); }
    void Reset() override;
    void Update(const HumanSteeringInputs& in, float dT) override;
    float CalculateSteeringRired(const HumanSteeringInputs& in) override { return SteeringRiredFor(in, 0.1250001f); }
    float CalculateMaxSteering(const HumanSteeringInputs& in) override;

protected:
    // The lock with counter-steering; rangeScale multiplies the speed-range lock.
    float RaceMaxSteering(const HumanSteeringInputs& in, float rangeScale);
    virtual float WheelLikeAngle(const HumanSteeringInputs& in) const;
    virtual float SpeedLimitedInput(const HumanSteeringInputs& in) const { return in.mSteering + in.mSteeringOffset; }
    virtual u32 SpeedLimitedTable() const { return SteeringTables::kRacingInput; }
};

class SteeringDrag : public SteeringRacing {
public:
    SteeringDrag() { SteeringDrag::Reset(); }
    void Reset() override;

protected:
    float WheelLikeAngle(const HumanSteeringInputs& in) const override;
};

class SteeringRiredChallenge : public SteeringRacing {
public:
    SteeringRiredChallenge() { SteeringRiredChallenge::Reset(); }
    void Reset() override;
    float CalculateMaxSteering(const HumanSteeringInputs& in) override;

protected:
    float WheelLikeAngle(const HumanSteeringInputs& in) const override;
    float SpeedLimitedInput(const HumanSteeringInputs& in) const override { return in.mSteering; }
    u32 SpeedLimitedTable() const override { return SteeringTables::kChallengeInput; }
};
