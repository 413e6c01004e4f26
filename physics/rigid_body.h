// The rigid bodies of the simulated objects: the interface others move them
// through, and the once-a-tick update the simulation's rigid-body task runs.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"

class IRigidBody : public UCOM::IUnknown, public UTL::Listable<IRigidBody, 160> {
public:
    static const char* _IIDName() { return "IRigidBody"; }
    explicit IRigidBody(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IRigidBody() override {}

    virtual void SetPosition(const UMath::Vector3& position) = 0;
};
