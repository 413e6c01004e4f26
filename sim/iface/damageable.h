// A car's damage as others read it: IDamageable (shock, health, destruction)
// from the damage behaviour, IDamagePhysics (aerodynamics scaled by damage)
// from the damage-physics behaviour, and the lights, windows and wheels the
// damage behaviours keep.
#pragma once
#include "foundation/ucom/ucom.h"

class IDamageable : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IDamageable"; }
    explicit IDamageable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IDamageable() override {}

    virtual void SetInShock(float seconds) = 0;
    virtual void SetShockForce(float force) = 0;
    virtual float InShock() const = 0; // above 0 while in shock
    virtual void ResetDamagePrivate() = 0;
    virtual float GetHealth() const = 0;
    virtual bool IsDestroyed() const = 0;
    virtual void Destroy() = 0;
    virtual unsigned GetZoneDamage() const = 0;
};

class IDamagePhysics : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IDamagePhysics"; }
    explicit IDamagePhysics(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IDamagePhysics() override {}

    virtual float CalcDamagedDownforceCoef(float coefficient) const = 0;
    virtual float CalcDamagedDragCoef(float coefficient) const = 0;
    virtual void SetDamageLevel(int level) = 0;
};

// The lights and windows a car's damage has broken or cracked (VehicleFX
// masks; a call may name several bits).
class IDamageableVehicle : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IDamageableVehicle"; }
    explicit IDamageableVehicle(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IDamageableVehicle() override {}

    virtual bool IsLightDamaged(unsigned lights) const = 0;
    virtual void DamageLight(unsigned lights, bool on) = 0;
    virtual bool IsLightCracked(unsigned lights) const = 0;
    virtual void CrackLight(unsigned lights, bool on) = 0;
    virtual bool IsWindowDamaged(unsigned windows) const = 0;
    virtual void DamageWindow(unsigned windows, bool on) = 0;
    virtual bool IsWindowCracked(unsigned windows) const = 0;
    virtual void CrackWindow(unsigned windows, bool on) = 0;
    virtual void SetHitPointsOverride(float hitPoints) = 0;
};

// A racing car's bent wheels.
class IWheelDamage : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IWheelDamage"; }
    explicit IWheelDamage(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IWheelDamage() override {}

    virtual int GetWheelDamage(unsigned wheel) const = 0; // 1: damaged
    virtual unsigned GetNumDamagedWheels() const = 0;
    virtual void DamageWheel(unsigned wheel) = 0;
};
