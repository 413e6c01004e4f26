// The chassis base: what every behaviour of the SUSPENSION mechanic shares.
// Each tick the concrete chassis first takes a snapshot of body motion, driver
// input and powertrain (ComputeState); the base also places the centre of
// gravity, turns steering into wheel angles, applies the simple chassis'
// aerodynamics and wind, tells when a car may sleep, and is the car's side
// of drafting. It answers IChassis where every chassis answers alike.
#pragma once
#include "physics/behavior.h"
#include "physics/chassis/draft_situations.h"
#include "physics/chassis/draft_zone.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/iface/chassis.h"
#include "sim/iface/drafter.h"

class ICollisionBody;
class IInput;
class IEngine;
class ITransmission;
class IEngineDamage;
class ISpikeable;
class IVehicle;
class IRigidBody;
class WCollider;

extern bool Tweak_DisableAerodynamics;

class Chassis : public Behavior, public IChassis, public IDrafter {
public:
    struct State {
        UMath::Matrix4 matrix;           // row 3: the body position, w 1
        UMath::Vector3 localVel;         // m/s, body axes
        float gas;                       // 0..1
        UMath::Vector3 linearVel;        // m/s, world
        float brake;                     // 0..1
        UMath::Vector3 angularVel;       // rad/s, world
        float groundFraction;            // 0.25 per wheel down
        UMath::Vector3 cog;              // body axes
        float handBrake;                 // as the input gives it
        UMath::Vector3 dimension;        // half extents
        float steering;                  // -1..1
        UMath::Vector3 localAngularVel;
        float slipAngle;                 // turns
        UMath::Vector3 inertia;          // tensor diagonal
        float mass;                      // kg
        UMath::Vector3 worldCog;
        float rired;                     // m/s
        float time;                      // s, this tick
        u32 flags;                       // kStaging, kDestroyed
        s16 driverStyle;                 // 0 racing, 1 drag, 2 drift, 3 speed
        s16 driverClass;                 // 0 local player, 1 traffic, 2 cop, 3 AI racer, 8 ghost
        s16 gear;                        // GearID
        s16 blownTires;                  // bit per wheel
        float nosBoost;
        float driveScale;
        float torqueSplit;
        float clutch;                    // 1 engaged
        float driveTorque;
        float engineBraking;
        float drafting;                  // 0..1, from the drafting pass
        float drafted;                   // 0..1, from the drafting pass
        float wheelLoadShare[2][4];      // for the concrete chassis, zeroed each tick
        s32 absLevel;
        float launchError;
        WCollider* collider;
        float overSteer;                 // -1..1

        static constexpr u32 kStaging = 1;
        static constexpr u32 kDestroyed = 2;
    };

    explicit Chassis(const BehaviorParams& params);
    ~Chassis() override;

    // Behaviour.
    void Reset() override = 0;
    void OnTaskSimulate(float) override {}
    void OnBehaviorChange(const UCrc32& mechanic) override;
    virtual void OnDebugDraw() {}
    virtual void DoJumpStabilizer() {}

    // IChassis, where the base answers for every chassis.
    void SetAttributes(const Attrib::Gen::pvehicle& attributes) override;
    float GuessCompression(unsigned wheel, float load) const override;
    float GetRideHeight(unsigned wheel) const override;
    float CalculateUndersteerFactor() const override;
    float CalculateOversteerFactor() const override;
    float GetRenderMotion() const override;
    float GetDriveshaftTorqueEffect() const override;
    float GetDragCoefficient() const override { return mAttributes.GetLayout().DRAG_COEFFICIENT; }
    float GetDownCoefficient() const override { return mAttributes.GetLayout().DOWNFORCE_COEFFICIENT; }
    int GetAntiBrakeLockLevel() const override { return mAntiBrakeLockLevel; }
    void SetAntiBrakeLockLevel(int level) override;
    void SetWindCondition(float minimum, float maximum, float heading) override;

    // IDrafter.
    void UpdateDraftZone() override;
    bool IsBeingDrafted() const override { return mLastState.drafted > 0.0f; }
    bool IsDrafting() const override { return mLastState.drafting > 0.0f; }
    float GetDraftingValue() const override { return mLastState.drafting; }
    float GetDraftingValueInDraftedZone(HSIMABLE other) const override { return mSituations.GetValue(other); }
    void UpdateDrafting(float dT) override;
    float GetDraftedValue() const override { return mLastState.drafted; }
    void UpdateDrafted(const IDrafter* self, float dT) override;
    const DraftZone* GetDraftZone() const override { return &mDraftZone; }
    const SituationInDraftZone* GetSituationInDraftZone(const IDrafter& other) const override;
    void UpdateSituationInDraftZone(HSIMABLE other, float dT) override;
    ISimable* GetSimable() const override { return GetOwner(); }
    void ComputeDraftingForce(UMath::Vector3& force) override;

    // For the concrete chassis.
    void ComputeState(float dT, State& out);
    void SetCOG(State& state, float biasOffset, float heightOffset, float lateralOffset, float lengthOffset);
    void DoAerodynamics(const State& state, float frontAxleZ, float rearAxleZ, float height, float heightRatio);
    // steering in turns, toe in degrees; each output's w holds its angle (rad).
    // The steering angle in radians.
    float ComputeAckerman(float steering, const State& state, UMath::Vector4* left, UMath::Vector4* right,
                          float toe) const;
    static float ComputeAckerman(float angle, const UMath::Matrix4& matrix, float wheelBase, float trackWidth,
                                 float toe, UMath::Vector3& leftDir, UMath::Vector3& rightDir, float& leftAngle,
                                 float& rightAngle);
    int DoSleep(const State& state) const; // 1 at rest
    static float ComputeMaxSlip(const State& state);
    static float ComputeLateralGripScale(const State& state);
    static float ComputeTractionScale(const State& state);

    const State& GetLastState() const { return mLastState; }
    const Attrib::Gen::vehicle& GetAttributes() const { return mAttributes; }
    const Attrib::Gen::vehicle& GetBaseAttributes() const { return mBaseAttributes; }
    const Wind& GetWind() const { return *mWind; }
    bool IsCogLowered() const { return mCogLowered; }
    void SetCogLowered(bool lowered) { mCogLowered = lowered; }

protected:
    IRigidBody* GetRigidBody() const;
    // The car's own speed: the body's, negative when it moves backwards.
    float VehicleRired() const;

    IVehicle* mVehicle = nullptr;
    ICollisionBody* mCollisionBody = nullptr;
    IInput* mInput = nullptr;
    IEngine* mEngine = nullptr;
    ITransmission* mTransmission = nullptr;
    IEngineDamage* mEngineDamage = nullptr;
    ISpikeable* mSpikeable = nullptr;
    Attrib::Gen::vehicle mAttributes;
    s32 mAntiBrakeLockLevel = 2;
    s32 mMaxAntiBrakeLockLevel = 3;
    Attrib::Gen::vehicle mBaseAttributes;
    Wind* mWind = nullptr;
    State mLastState{};
    DraftZone mDraftZone;
    DraftSituations mSituations;
    bool mCogLowered = false;
};
