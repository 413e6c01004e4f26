// IRigidBody: the interface others move a rigid body through, offered alike by
// the complex bodies (cars, large props) and the simple ones (fragments). The
// bodies and their tables belong to physics; the simulation core reaches the
// tables through the physics hook table (sim/iface/physics_calls.h).
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"
#include "platform/os_types.h"

class ISimable;
class WCollider;


class IRigidBody : public UCOM::IUnknown, public UTL::Listable<IRigidBody, 160> {
public:
    static const char* _IIDName() { return "IRigidBody"; }
    explicit IRigidBody(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IRigidBody() override {}

    virtual ISimable* GetOwner() const = 0;
    virtual bool IsSimple() const = 0;
    virtual unsigned GetIndex() const = 0; // registry slot
    virtual u32 GetSimableType() const = 0; // the owner's, copied at construction
    virtual float GetRadius() const = 0;    // metres
    virtual float GetMass() const = 0;      // kg
    virtual float GetOOMass() const = 0;    // 1 / kg
    virtual const UMath::Vector3& GetPosition() const = 0;
    virtual const UMath::Vector3& GetLinearVelocity() const = 0;  // world, m/s
    virtual const UMath::Vector3& GetAngularVelocity() const = 0; // world, rad/s
    virtual float GetRired() const = 0;   // speed, m/s
    virtual float GetRiredXZ() const = 0; // speed over the ground plane, m/s
    virtual void GetForwardVector(UMath::Vector3& out) const = 0;
    virtual void GetRightVector(UMath::Vector3& out) const = 0;
    virtual void GetUpVector(UMath::Vector3& out) const = 0;
    virtual void GetMatrix4(UMath::Matrix4& out) const = 0; // rows: right, up, forward
    virtual const UMath::Vector4& GetOrientation() const = 0; // quaternion
    virtual void GetDimension(UMath::Vector3& out) const = 0;
    virtual const UMath::Vector3& GetDimension() const = 0;   // half extents, metres
    virtual u32 GetTriggerFlags() const = 0;
    virtual WCollider* GetWCollider() const = 0; // null for a body without one
    virtual void GetPointVelocity(const UMath::Vector3& point, UMath::Vector3& out) const = 0;
    virtual void SetPosition(const UMath::Vector3& position) = 0;
    virtual void SetLinearVelocity(const UMath::Vector3& velocity) = 0;
    virtual void SetAngularVelocity(const UMath::Vector3& velocity) = 0;
    virtual void SetRadius(float radius) = 0;
    virtual void SetMass(float mass) = 0;
    virtual void SetOrientation(const UMath::Vector4& orientation) = 0;
    virtual void SetOrientation(const UMath::Matrix4& orientation) = 0;
    virtual void ModifyXPos(float delta) = 0;
    virtual void ModifyYPos(float delta) = 0;
    virtual void ModifyZPos(float delta) = 0;
    virtual bool IsIntegrating() const = 0;
    virtual void DisableIntegration() = 0;
    virtual void EnableIntegration() = 0;
    virtual bool IsActive() const = 0;
    virtual void SetActive(bool active) = 0;
    // Forces and torques in world axes (N, N m); points in world coordinates.
    virtual void Resolve(const UMath::Vector3& force, const UMath::Vector3& torque) = 0;
    virtual void ResolveForce(const UMath::Vector3& force) = 0;
    virtual void ResolveTorque(const UMath::Vector3& torque) = 0;
    virtual void ResolveTorque(const UMath::Vector3& force, const UMath::Vector3& point) = 0;
    virtual void ResolveForce(const UMath::Vector3& force, const UMath::Vector3& point) = 0;
    virtual void PlaceObject(const UMath::Matrix4& orientation, const UMath::Vector3& position) = 0;
    virtual void Accelerate(const UMath::Vector3& acceleration, float dt) = 0;
    virtual void ConvertLocalToWorld(UMath::Vector3& v, bool isPoint) const = 0;
    virtual void ConvertWorldToLocal(UMath::Vector3& v, bool isPoint) const = 0;
    virtual void Debug() {}
    virtual bool IsTumbling() const = 0;
};
