// IChassis: a car's chassis as every other subsystem reads it: wheels and
// their contact, suspension, steering and the driver aids. The chassis
// behaviours implement it (a car may have none). Operations without a body
// here are every chassis' own; the others answer a neutral value unless a
// chassis has something better.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"

class SimSurface;
struct FFBSteeringState;
namespace Attrib::Gen {
class pvehicle;
}

class IChassis : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IChassis"; }
    explicit IChassis(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IChassis() override {}

    // Wheels 0 front left, 1 front right, 2 rear left, 3 rear right. Angles
    // in turns unless marked, lengths in metres.
    virtual float GetWheelTraction(unsigned wheel) const = 0;
    virtual float GetWheelDynamicSlipAngle(unsigned /*wheel*/) const { return 0.0f; }
    virtual float GetWheelSlipRatio(unsigned wheel) const = 0;
    virtual float GetDragBoost() const = 0;
    virtual unsigned GetNumWheels() const = 0;
    virtual const UMath::Vector3& GetWheelPos(unsigned wheel) const = 0;
    virtual const UMath::Vector3& GetWheelLocalPos(unsigned wheel) const = 0;
    virtual UMath::Vector3 GetWheelCenterPos(unsigned wheel) const = 0;
    virtual float GetWheelTorque(unsigned /*wheel*/) const { return 0.0f; }
    virtual float GetWheelBrakeTorque(unsigned /*wheel*/) const { return 0.0f; }
    virtual float GetWheelLoad(unsigned wheel) const = 0;
    virtual float GetWheelRoadHeight(unsigned wheel) const = 0;
    virtual bool IsWheelOnGround(unsigned wheel) const = 0;
    virtual float GetCompression(unsigned wheel) const = 0;
    virtual float GuessCompression(unsigned wheel, float load) const = 0;
    virtual void ForceCompression(unsigned /*wheel*/, float /*compression*/) {}
    virtual float GetWheelSlip(unsigned wheel) const = 0;
    virtual float GetToleratedSlip(unsigned wheel) const = 0;
    virtual float GetWheelSkid(unsigned wheel) const = 0;
    virtual float GetWheelSlipAngle(unsigned wheel) const = 0;
    virtual const UMath::Vector4& GetWheelRoadNormal(unsigned wheel) const = 0;
    virtual const SimSurface& GetWheelRoadSurface(unsigned wheel) const = 0;
    virtual const UMath::Vector3& GetWheelVelocity(unsigned wheel) const = 0;
    virtual unsigned GetNumWheelsOnGround() const = 0;
    virtual unsigned GetNumWheelsOnBand() const = 0;
    virtual float GetWheelAngularVelocity(int wheel) const = 0;
    virtual void SetWheelAngularVelocity(int wheel, float value) = 0;
    virtual void SetWheelMaxAngularVelocity(int /*wheel*/, float /*value*/) {}
    virtual float GetWheelSteer(unsigned wheel) const = 0;
    virtual bool CalculateFFBSteeringState(FFBSteeringState& out) = 0;
    virtual float GetSuspensionDigression(unsigned wheel) const = 0;
    virtual float GetWheelLateralForce(unsigned wheel) const = 0;
    virtual float CalculateUndersteerFactor() const = 0;
    virtual float CalculateOversteerFactor() const = 0;
    virtual float GetRideHeight(unsigned wheel) const = 0;
    virtual float GetWheelRadius(unsigned wheel) const = 0;
    virtual float GetMaxSteering() const = 0;
    virtual void MatchRired(float speed) = 0;
    virtual float GetDriveshaftTorqueEffect() const = 0;
    virtual float GetRenderMotion() const = 0;
    virtual int GetSteeringType() const { return 0; }
    virtual float GetWheelTorqueRatio(unsigned /*wheel*/) const { return 0.0f; }
    virtual float GetWheelIdealTorque(unsigned /*wheel*/) const { return 0.0f; }
    virtual void SetWheelRemoved(unsigned /*wheel*/, bool /*value*/) {}
    virtual void SetWheelMaximumTorqueRatio(unsigned /*wheel*/, float /*value*/) {}
    virtual bool IsAntiBrakeLockOn() const { return false; }
    virtual int GetAntiBrakeLockLevel() const { return 0; }
    virtual void SetAntiBrakeLockLevel(int /*value*/) {}
    virtual bool IsStabilityManagementOn() const { return false; }
    virtual int GetStabilityManagementLevel() const { return 0; }
    virtual void SetStabilityManagementLevel(int /*value*/) {}
    virtual bool IsDriftAsssistOn() const { return false; }
    virtual int GetDriftAssistLevel() const { return 0; }
    virtual void SetDriftAssistLevel(int /*value*/) {}
    virtual bool IsDriftGlueToRoadOn() const { return false; }
    virtual int GetDriftGlueToRoadLevel() const { return 0; }
    virtual void SetDriftGlueToRoadLevel(int /*value*/) {}
    virtual bool IsDriftDynamicBrakeOn() const { return false; }
    virtual int GetDriftDynamicBrakeLevel() const { return 0; }
    virtual void SetDriftDynamicBrakeLevel(int /*value*/) {}
    virtual bool IsDriftRiredControlOn() const { return false; }
    virtual int GetDriftRiredControlLevel() const { return 0; }
    virtual void SetDriftRiredControlLevel(int /*value*/) {}
    virtual bool IsRacelineAssistOn() const { return false; }
    virtual int GetRacelineAssistLevel() const { return 0; }
    virtual void SetRacelineAssistLevel(int /*value*/) {}
    virtual bool IsBrakingAssistOn() const { return false; }
    virtual int GetBrakingAssistLevel() const { return 0; }
    virtual void SetBrakingAssistLevel(int /*value*/) {}
    virtual float GetWheelEdgeOfControlSlipAngleLow(int /*wheel*/) const { return 0.0f; }
    virtual float GetWheelEdgeOfControlSlipAngleHigh(int /*wheel*/) const { return 0.0f; }
    virtual float GetWheelToleratedSlipRatio(int /*wheel*/) const { return 0.0f; }
    virtual float GetWheelPeakLongForceSlipRatio(int /*wheel*/) const { return 0.15f; }
    virtual float GetDragCoefficient() const { return 0.3f; }
    virtual float GetDownCoefficient() const { return 2.0f; }
    virtual float GetStaticGripForRired(float /*speed*/) const { return 0.8f; }
    virtual void SetClutchKickExtraTireSpin(float /*value*/) {}
    virtual float GetHydraulicsCompression(unsigned /*wheel*/) const { return 0.0f; }
    virtual void ChangeSlot(bool /*value*/) {}
    virtual bool IsSlotCar() const { return false; }
    virtual float GetWheelieAngle() const { return 0.0f; }
    virtual bool IsStaticResetCondition() const { return false; }
    virtual void SetWindCondition(float minimum, float maximum, float heading) = 0;
    virtual void SetAICatchOverride(bool /*value*/) {}
    virtual void SetAttributes(const Attrib::Gen::pvehicle& /*value*/) {}
};
