// ISimable: the interface of a simulated object (a car, a prop, a fragment),
// carrying its handle. The simulation core drives and reads objects only
// through it; the physics objects implement it.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/instanceable.h"
#include "sim/iface/sim_handles.h"

class IRigidBody;

class ISimable : public UCOM::IUnknown, public UTL::Instanceable<HSIMABLE, ISimable, 160> {
public:
    static const char* _IIDName() { return "ISimable"; }
    explicit ISimable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ISimable() override {}

    virtual const UMath::Vector3& GetPosition() const = 0;
    // Null for an object without a rigid body.
    virtual IRigidBody* GetRigidBody() = 0;
    // Simulation axes, metres (radians) per second.
    virtual void GetLinearVelocity(UMath::Vector3& velocity) const = 0;
    virtual void GetAngularVelocity(UMath::Vector3& velocity) const = 0;
    // Whether the object moves as a simple body (props, fragments).
    virtual bool IsRigidBodySimple() const = 0;
    // Releases the object: it is handed to the physics-object collector and
    // deleted at a later garbage pass.
    virtual void Kill() = 0;
};
