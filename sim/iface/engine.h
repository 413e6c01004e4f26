// The engine's faces as the chassis and the car read them: IEngine (speed,
// throttle, nitrous), ITransmission (gear and the torques it passes to the
// wheels) and IEngineDamage. The engine behaviour implements them; so far
// only what the chassis base reads, the rest comes with the engine.
#pragma once
#include "foundation/ucom/ucom.h"
#include "platform/os_types.h"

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

class IEngine : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IEngine"; }
    explicit IEngine(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IEngine() override {}

    virtual float GetNOSBoost() const = 0; // nitrous torque multiplier, 1 without
    virtual float GetThrottle() const = 0; // effective throttle 0..1
    virtual float GetRPM() const { return 0.0f; } // engine speed
};

class ITransmission : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "ITransmission"; }
    explicit ITransmission(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ITransmission() override {}

    virtual GearID GetGear() const = 0;
    virtual bool IsClutchEngaged() const = 0;
    virtual float GetDriveTorque() const = 0;         // N m at the wheels
    virtual float GetEngineBrakingTorque() const = 0; // N m at the wheels
    virtual float GetTorqueSplit() const = 0;         // front share 0..1
    virtual float GetPerfectLaunchError() const = 0;
};

class IEngineDamage : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IEngineDamage"; }
    explicit IEngineDamage(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IEngineDamage() override {}

    virtual bool IsBlown() const = 0;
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
