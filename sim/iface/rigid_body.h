// IRigidBody: the interface others move a rigid body through. The bodies and
// their tables belong to physics; the simulation core reaches the tables
// through the physics hook table (sim/iface/physics_calls.h).
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"

class IRigidBody : public UCOM::IUnknown, public UTL::Listable<IRigidBody, 160> {
public:
    static const char* _IIDName() { return "IRigidBody"; }
    explicit IRigidBody(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IRigidBody() override {}

    virtual const UMath::Vector3& GetPosition() const = 0;
    virtual void SetPosition(const UMath::Vector3& position) = 0;
};
