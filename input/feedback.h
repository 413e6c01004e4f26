// Force feedback: what the driving code reports the car feels, for a
// controller to turn into rumble. The remote renders only collisions, road
// shocks, sliding tyres, drift angles and nitrous; the other reports are there
// for controllers that could show them.
#pragma once

class SimSurface;
class IDrafter;
namespace Sim::Collision {
struct Info;
}
namespace UMath {
struct Vector3;
}
enum ShiftPotential : int; // the gearbox's advice, defined with the powertrain

class IFeedback {
public:
    virtual ~IFeedback() = default;
    virtual void PauseEffects() = 0;
    virtual void ResumeEffects() = 0;
    virtual void ResetEffects() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void UpdateRoadNoise(bool, const SimSurface&, float) = 0;
    virtual void UpdateTireSkid(const SimSurface&, float, float, float, float) = 0;
    // A tyre's sliding value and its threshold.
    virtual void UpdateTireSlip(const SimSurface& surface, float slip, float threshold) = 0;
    virtual void UpdateRPM(float, float, float) = 0;
    virtual void UpdateShiftPotential(ShiftPotential) = 0;
    virtual void UpdateNOS(bool on, float) = 0;
    virtual void UpdateEngineBlown(bool) = 0;
    virtual void UpdateShifting(bool) = 0;
    virtual void UpdateDrafting(const IDrafter&) = 0;
    virtual void UpdateDrifSlip(const SimSurface&, float, float) = 0;
    // The drift angle in radians and two angle parameters (radians).
    virtual void UpdateDrifSkid(const SimSurface& surface, float angle, float b, float c) = 0;
    virtual void UpdateSteering(float) = 0;
    virtual void UpdateShockDigression(int, float shock, const SimSurface& surface) = 0;
    virtual void ReportCollision(const Sim::Collision::Info& info, bool, const UMath::Vector3& impulse) = 0;
};
