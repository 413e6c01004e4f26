// What a car's AI behaviour offers besides its driving input: IVehicleAI (the
// road it follows and its driving style), ICheater (the catch-up help of an AI
// racer) and IHumanAI (the driver behaviour of a local player's car). The
// operations past the first four answer neutral values by default, so that a
// stand-in driver need only give what it drives with.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"

#include <vector>

class ISimable;
class IVehicle;
class AIAvoidable;
namespace Attrib {
class Instance;
}
namespace AI {
struct CollisionInfo;
}
namespace driveline {
template <int N> struct gate_vector;
}

// Bits of an AI car's drive flags: what its think tick asks of its controller.
enum AIDriveFlags : unsigned {
    kAIDriveSteering = 1u << 0,
    kAIDriveGasBrake = 1u << 1,
    kAIDriveReverse = 1u << 2,
};

class IVehicleAI : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IVehicleAI"; }
    explicit IVehicleAI(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IVehicleAI() override {}

    // Signed curvature of the road ahead; 0 when too few road gates are known.
    virtual float GetRoadCurvature() const = 0;
    // Signed lateral offset of the car from its road line, metres.
    virtual float GetRoadOffset() const = 0;
    virtual void SetDriverStyle(int style) = 0; // DriverStyle
    virtual bool GetForceBrakeLightsOn() const = 0;

    virtual ISimable* GetSimable() const { return nullptr; }
    virtual IVehicle* GetVehicle() const { return nullptr; }
    // Drive requests (AIDriveFlags); cleared at the start of every think tick.
    virtual unsigned GetDriveFlags() const { return 0; }
    virtual void ClearDriveFlags() {}
    virtual void DoReverse() {}
    virtual void DoSteering() {}
    virtual void DoGasBrake() {}
    virtual void DoDriving(unsigned) {}
    virtual float GetDriveRired() const { return 0.0f; } // m/s
    virtual void SetDriveRired(float) {}
    virtual float GetMaxThrottle() const { return 1.0f; }
    virtual void SetMaxThrottle(float) {}
    virtual const UMath::Vector3& GetDriveTarget() const { return UMath::Vector3::kZero; }
    virtual void SetDriveTarget(const UMath::Vector3&) {}
    virtual const UMath::Vector3& GetDriveDirection() const { return UMath::Vector3::kZero; }
    // The road direction of the drive-to navigator; null without one.
    virtual const UMath::Vector3* GetDriveToRoadDirection() const { return nullptr; }
    virtual void SetDriveDirection(const UMath::Vector3&) {}
    virtual void Reset() {}
    // Performance figures: m/s and m/s^2; the acceleration is even in the speed.
    virtual float GetTopRired() const { return 0.0f; }
    virtual float GetAcceleration(float) const { return 0.0f; }
    // Spawn life cycle; seconds since the last spawn.
    virtual float GetLastSpawnTime() const { return 0.0f; }
    virtual void SetSpawned() {}
    virtual void UnSpawn() {}
    virtual bool CanRespawn(bool) { return false; }
    // The car's AI attributes; null for a driver without them.
    virtual const Attrib::Instance* GetAttributes() const { return nullptr; }
    virtual float GetStunTime() const { return 0.0f; } // seconds
    virtual void SetStunTime(float) {}
    // The goal slot: names compare as keys; UCrc32::kNull without a goal.
    virtual bool IsCurrentGoal(const UCrc32&) const { return false; }
    virtual const UCrc32& GetGoalName() const { return UCrc32::kNull; }
    virtual void SetGoal(const UCrc32&) {}
    virtual bool IsGoalAccomplished() const { return false; }
    virtual void ResetVehicleCollisionReactions() {}
    virtual bool IsCurrentAction(const UCrc32&) const { return false; }
    virtual UCrc32 GetActionName() const { return UCrc32::kNull; }
    // Skills 0..1 and race completion 0..100.
    virtual float GetSkill() const { return 0.0f; }
    virtual float GetBaseSkill() const { return 0.0f; }
    virtual float GetShortcutSkill() const { return 0.0f; }
    virtual float GetPercentRaceComplete() const { return 0.0f; }
    virtual bool IsCrashed() const { return false; }
    virtual void SetCrashed(bool) {}
    virtual bool IsCopVehicle() const { return false; }
    virtual float GetRiredLevel() const { return 1.0f; }
    virtual void SetRiredLevel(float) {}
    virtual float GetBrakeAggression() const { return 1.0f; }
    virtual float GetCornerAggression() const { return 1.0f; }
    virtual float GetPassingAggression() const { return 0.0f; }
    // Called by the player's chassis after its step; a driver without drift help does nothing.
    virtual void DriftHelp(const Attrib::Instance&, bool, float, float) {}
    virtual void SetReadyToStart(bool) {}
    virtual void SetCanStart(bool) {}
    virtual bool ReadyToStart() const { return false; }
    virtual bool CanStart() const { return false; }
    virtual float GetThrottleModifier() const { return 1.0f; }
    virtual void SetThrottleModifier(float) {}
    virtual void SetForceBrakeLightsOn(bool) {}
    // Aims the car's AI target at a place with a heading (the next goal of a
    // race); a driver without a target ignores it.
    virtual void AquireTarget(const UMath::Vector3&, const UMath::Vector3&, bool) {}
    // The drive-to navigator gives up any path search under way.
    virtual void CancelDriveToPathFinding() {}
    // Where the car would drive to: a point, its heading and a point to its
    // side; false without a road position.
    virtual bool GetDriveToPose(UMath::Vector3&, UMath::Vector3&, UMath::Vector3&) const { return false; }
    // The unit heading along the route the car has recently followed, oldest
    // to newest; false with fewer than two positions.
    virtual bool GetRouteTrailHeading(UMath::Vector3&) const { return false; }
    // The car's ring of road gates, or null for a driver without one.
    virtual driveline::gate_vector<78>* GetGateVector() { return nullptr; }
    // The avoidance record of the car, whose neighbours are the bodies near it; null without one.
    virtual const AIAvoidable* GetAvoidable() const { return nullptr; }
    // Predicted collisions with the cars around: the records kept, one per
    // other car, and the passes that keep them and apply their resolutions.
    virtual AI::CollisionInfo* const* GetCollisionInfos(unsigned& count) const {
        count = 0;
        return nullptr;
    }
    virtual void DetectPossibleCollisions(float, float) {}
    virtual void HandleCollisions(float) {}
    virtual void SmoothCutGates() {}
    virtual void ClearCollisions() {}
};

class ICheater : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ICheater"; }
    explicit ICheater(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ICheater() override {}

    // 0 for the player's car and pursuit cars.
    virtual float GetCatchupCheat() const = 0;
    // A value the race may impose in place of the car's own; -1 for none.
    virtual void SetCatchupCheatOverride(float) {}
};

class IHumanAI : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IHumanAI"; }
    explicit IHumanAI(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IHumanAI() override {}

    // True while a local player steers the car.
    virtual bool IsPlayerSteering() const = 0;
    // True while the AI drives the player's car for it.
    virtual bool GetAiControl() const { return false; }
    // Hands the car to the AI (true) or back to the player's pad.
    virtual void SetAiControl(bool) {}
    // A point and radius kept for others; a radius of 0 is none.
    virtual void SetWorldMoment(const UMath::Vector3&, float) {}
    virtual const UMath::Vector3& GetWorldMomentPosition() const { return UMath::Vector3::kZero; }
    virtual float GetWorldMomentRadius() const { return 0.0f; }
    virtual void ClearWorldMoment() {}
    virtual bool IsFacingWrongWay() const { return false; }
    // Puts the car back on the road as the player's reset does.
    virtual void ResetVehicle() {}
    // One planned speed (m/s) per point of the track's race line.
    virtual void CalculateBestLineSpeeds() {}
    virtual const std::vector<float>& GetBestLineSpeeds() const {
        static const std::vector<float> sNone;
        return sNone;
    }
};
