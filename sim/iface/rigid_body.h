// IRigidBody: the interface others move a rigid body through. The bodies and
// their tables belong to physics; the simulation core reaches the tables
// through the physics hook table (sim/iface/physics_calls.h).
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"

class WCollider;

class IRigidBody : public UCOM::IUnknown, public UTL::Listable<IRigidBody, 160> {
public:
    static const char* _IIDName() { return "IRigidBody"; }
    explicit IRigidBody(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IRigidBody() override {}

    virtual const UMath::Vector3& GetPosition() const = 0;
    virtual void SetPosition(const UMath::Vector3& position) = 0;
    virtual const UMath::Vector3& GetLinearVelocity() const = 0;  // world, m/s
    virtual const UMath::Vector3& GetAngularVelocity() const = 0; // world, rad/s
    // The orientation; the translation row is left as it is.
    virtual void GetMatrix4(UMath::Matrix4& matrix) const = 0;
    virtual const UMath::Vector3& GetDimension() const = 0; // half extents of the body box, m
    virtual WCollider* GetWCollider() const = 0;            // null when the body has none
};
