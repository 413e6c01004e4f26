// IExplosion, an explosion as the objects it reaches see it, and
// IExplodeable, an object's reaction to one.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"
#include "sim/iface/sim_handles.h"

class ISimable;

class IExplosion : public UCOM::IUnknown, public UTL::Listable<IExplosion, 96> {
public:
    static const char* _IIDName() { return "IExplosion"; }
    explicit IExplosion(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IExplosion() override {}

    virtual const UMath::Vector3& GetOrigin() const = 0;
    virtual float GetExpansionRired() const = 0; // m/s
    virtual float GetMaximumRadius() const = 0;  // metres
    virtual float GetRadius() const = 0;         // metres
    virtual HCAUSE GetCausality() const = 0;
    virtual float GetCausalityTime() const = 0;
    virtual bool HasDamage() const = 0;
    virtual unsigned GetTargets() const = 0; // bit mask of the kinds it pushes
    virtual HMODEL GetSource() const = 0; // the model that exploded, or null
};

class IExplodeable : public UCOM::IUnknown {
public:
    static const char* _IIDName() { return "IExplodeable"; }
    explicit IExplodeable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IExplodeable() override {}

    // normal and point in world axes; false when the object takes no push.
    virtual bool OnExplosion(const UMath::Vector3& normal, const UMath::Vector3& point, float dT,
                             IExplosion* explosion) = 0;
};
