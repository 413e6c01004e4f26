// The engine's faces: IEngine (speed, nitrous, power, traction control),
// ITransmission (gear, clutch and the torques it passes to the wheels),
// ITiptronic (a driver's shift alongside the automatic box), IRaceEngine (the
// drag launch window), IEngineDamage and IInductable (forced induction). The
// engine behaviour implements them all; the chassis, the AI, the race code,
// audio and the HUD read them. Each keeps its operations in the order the
// engine answers them in. Past the few every powertrain must answer, an
// operation answers "nothing here" by default, so that a small stand-in only
// says what it has.
#pragma once
#include "foundation/ucom/ucom.h"
#include "platform/os_types.h"

namespace Attrib::Gen {
class pvehicle;
}

// 0 reverse, 1 neutral, 2 first gear and up; arrays indexed by gear hold
// reverse at 0 and neutral at 1.
enum GearID : s32 {
    G_REVERSE = 0,
    G_NEUTRAL = 1,
    G_FIRST = 2,
    G_SECOND = 3,
    G_THIRD = 4,
    G_FOURTH = 5,
    G_FIFTH = 6,
    G_SIXTH = 7,
    G_SEVENTH = 8,
    G_EIGHTH = 9,
};

// The result of the last gear change.
enum ShiftStatus : s32 {
    SHIFT_STATUS_NONE = 0,
    SHIFT_STATUS_NORMAL = 1, // every change that went through
};

// 1 suspends the automatic box (scripted scenes, the dynamometer).
enum eTransmissionOverride : s32 {
    TRANSMISSION_OVERRIDE_NONE = 0,
    TRANSMISSION_OVERRIDE_HOLD_GEAR = 1,
};

class IEngine : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IEngine"; }
    explicit IEngine(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IEngine() override {}

    virtual float GetRPM() const { return 0.0f; } // smoothed engine speed
    virtual float GetEngineBogRPM() const { return 0.0f; }
    virtual float GetRedline() const { return 0.0f; }
    virtual float GetMaxRPM() const { return 0.0f; }
    virtual float GetMinRPM() const { return 0.0f; } // idle
    virtual float GetPeakTorqueRPM() const { return 0.0f; }
    virtual float GetPerfectShiftMinRPM(GearID) const { return 0.0f; }
    virtual float GetPerfectShiftMaxRPM(GearID) const { return 0.0f; }
    virtual float GetTorqueRatio() const { return 0.0f; } // drive torque / ideal
    // Gear and engine speed for a car placed at a speed (m/s).
    virtual void MatchRired(float) {}
    virtual float GetNOSCapacity() const { return 0.0f; } // left in the current bottle, 0..1
    virtual bool IsNOSEngaged() const { return false; }
    virtual float GetNOSPressure() const { return 0.0f; }
    virtual float GetNOSFlowRate() const { return 0.0f; } // nitrous used per second while engaged
    virtual float GetNOSBoost() const = 0;                // nitrous torque multiplier, 1 without
    virtual bool HasNOS() const { return false; }
    virtual void ChargeNOS() {}
    virtual int GetNOSNumStages() const { return 0; } // bottles not yet opened
    // A new vehicle record (tuning, parts).
    virtual void SetAttributes(const Attrib::Gen::pvehicle&) {}
    virtual float GetMaxHorsePower() const { return 0.0f; }
    virtual float GetMinHorsePower() const { return 0.0f; }
    virtual float GetHorsePower() const { return 0.0f; }
    virtual float GetThrottle() const = 0; // effective throttle 0..1
    virtual bool IsTractionControlOn() const { return false; }
    virtual int GetTractionControlLevel() const { return 0; }
    virtual void SetTractionControlLevel(int) {}
    virtual float GetEngineTemperature() const { return 0.0f; }
};

class ITransmission : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ITransmission"; }
    explicit ITransmission(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ITransmission() override {}

    virtual GearID GetGear() const = 0;
    virtual GearID GetTopGear() const { return G_NEUTRAL; }
    // False when the gearbox refuses the gear.
    virtual bool Shift(GearID) { return false; }
    virtual bool IsClutchEngaged() const = 0;
    virtual bool IsGearChanging() const { return false; }
    virtual bool IsReversing() const { return false; }
    virtual float GetSpeedometer() const { return 0.0f; }    // m/s
    virtual float GetMaxSpeedometer() const { return 0.0f; } // m/s
    virtual float GetDriveTorqueAtEngine() const { return 0.0f; }
    virtual float GetDriveTorque() const = 0;                // N m at the wheels
    virtual float GetEngineBrakingTorque() const { return 0.0f; } // N m at the wheels
    virtual float GetShiftPoint(GearID, GearID) const { return 0.0f; } // rpm
    virtual ShiftStatus GetShiftStatus() const { return SHIFT_STATUS_NONE; }
    virtual int GetShiftPotential() const { return 0; } // 0 none, 1 down, 2 up
    virtual bool DoClutchKick(float) { return false; }
    virtual float GetTorqueSplit() const { return 0.0f; } // front share 0..1
    virtual float GetTotalShiftTime() const { return 0.0f; }
    virtual int GetClutchState() const { return 0; } // 0 engaged, 1 disengaged, 2/3 engaging
    virtual float GetTimeUntilTransition() const { return 0.0f; }
    virtual float GetClutchPosition() const { return 1.0f; }
    virtual float GetClutchGrind() const { return 0.0f; }
    virtual void SetTransmissionOverride(eTransmissionOverride) {}
    virtual eTransmissionOverride GetTransmissionOverride() const { return TRANSMISSION_OVERRIDE_NONE; }
    virtual float GetPerfectLaunchError() const = 0; // -1..1
};

class ITiptronic : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ITiptronic"; }
    explicit ITiptronic(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ITiptronic() override {}

    virtual bool SportShift(GearID) = 0;
};

class IRaceEngine : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IRaceEngine"; }
    explicit IRaceEngine(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IRaceEngine() override {}

    // The low end of the drag launch window (rpm); width gets its width, 0 outside neutral and first.
    virtual float GetPerfectLaunchRange(float& width) const = 0;
};

class IEngineDamage : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IEngineDamage"; }
    explicit IEngineDamage(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IEngineDamage() override {}

    virtual bool IsBlown() const = 0;
    virtual bool Blow() { return false; } // false when already blown
    virtual void Sabotage(float) {}       // blows after that many seconds
    virtual bool IsSabotaged() const { return false; }
    virtual void Repair() {}
};

// The engine's forced induction as the sound, the HUD and the dynometer read it.
class IInductable : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IInductable"; }
    explicit IInductable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IInductable() override {}

    virtual int GetInductionType() const = 0;
    virtual float GetSpool() const = 0;      // 0..1
    virtual float GetCurrentPSI() const = 0;
    virtual float GetMaxPSI() const = 0;
    virtual bool HasBlowoffValve() const = 0;
    virtual bool HasBypassValve() const = 0;
    virtual float GetRelativeTorqueGain() const = 0;
    virtual float GetBypassPosition() const = 0;
    virtual bool IsBlowoffOpened() const = 0;
    virtual bool IsWastegateOpened() const = 0;
};
