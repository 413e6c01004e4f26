// A car's damage as others read it: IDamageable (shock, health, destruction)
// from the damage behaviour, IDamagePhysics (aerodynamics scaled by damage)
// from the damage-physics behaviour.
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
