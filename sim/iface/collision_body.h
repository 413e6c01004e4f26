// ICollisionBody: the collision side of a complex rigid body (its contacts,
// modes and primitives), registered in its owner's interface list.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/listable.h"
#include "platform/os_types.h"
#include "sim/iface/collision_shape.h"

// Lets code that holds only this interface read and change a body's motion, contact state, mass
// properties and collision primitives without knowing the class that simulates it. It declares no
// data members, so the implementer holds all the state. Primitives are reached by handle:
// EnumPrimitiveHandles gives out the handles, GetPrimitive reads one, and ModifyPrimitive changes
// one between the begin and end calls.
class ICollisionBody : public UCOM::IUnknown, public UTL::Listable<ICollisionBody, 160> {
public:
    static const char* _IIDName() { return "ICollisionBody"; }
    // The base receives the address of _IIDName, not the string it returns.
    explicit ICollisionBody(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ICollisionBody() override {}

    // Returned by reference, unlike IBody's copies into an out argument: the implementer must
    // return storage that outlives the call, and a caller comparing before and after a change must
    // take a copy.
    virtual const UMath::Vector3& GetPosition() const = 0;
    virtual const UMath::Vector3& GetLinearVelocity() const = 0;
    virtual const UMath::Vector3& GetAngularVelocity() const = 0;
    virtual const UMath::Vector3& GetDimension() const = 0;
    // With f 0.25 a speed of 20 becomes 15; 0 changes nothing, 1 stops the body, and above 1
    // reverses it.
    virtual void Damp(float f) = 0; // velocities and accumulators times (1 - f)
    virtual void SetAnimating(bool animating) = 0;
    // To switch modelling off for a while, read this first and restore what it said; the switches
    // return nothing.
    virtual bool IsModeling() const = 0;
    virtual void DisableModeling() = 0;
    virtual void EnableModeling() = 0;
    virtual bool IsTriggering() const = 0;
    virtual void DisableTriggering() = 0;
    virtual void EnableTriggering() = 0;
    // Whether the body is at rest.
    virtual bool IsSleeping() const = 0;
    virtual void SetCenterOfGravity(const UMath::Vector3& cg) = 0;
    virtual const UMath::Vector3& GetCenterOfGravity() const = 0;
    virtual bool HasHadCollision() const = 0; // in the last step
    virtual bool HasHadWorldCollision() const = 0;
    virtual bool HasHadObjectCollision() const = 0;
    virtual bool HasHadGroundCollision() const = 0;
    virtual void EnableCollisionGeometries(UCrc32 name, bool enable) = 0;
    virtual bool DistributeMass() = 0;
    virtual const UMath::Vector3& GetWorldMomentScale() const = 0;
    virtual const UMath::Vector3& GetGroundMomentScale() const = 0;
    virtual bool IsAttachedToWorld() const = 0;
    // The setter, despite its name; strength cannot be read back through this interface.
    virtual void AttachedToWorld(bool attached, float strength) = 0;
    virtual bool IsAnchored() const = 0;
    virtual void SetAnchored(bool anchored) = 0;
    // Three values hold only the tensor's diagonal, so products of inertia cannot be expressed.
    virtual void SetInertiaTensor(const UMath::Vector3& inertia) = 0;
    virtual const UMath::Vector3& GetInertiaTensor() const = 0;
    virtual float GetOrientToGround() const = 0;
    virtual bool IsInGroundContact() const = 0;
    virtual unsigned GetNumContactPoints() const = 0;
    virtual const UMath::Vector4& GetGroundNormal() const = 0;
    virtual void SetForce(const UMath::Vector3& force) = 0;
    virtual void SetTorque(const UMath::Vector3& torque) = 0;
    virtual const UMath::Vector3& GetForce() const = 0;
    virtual const UMath::Vector3& GetTorque() const = 0;
    virtual float GetGravity() const = 0;
    virtual const UMath::Vector3& GetForwardVector() const = 0;
    virtual const UMath::Vector3& GetRightVector() const = 0;
    virtual const UMath::Vector3& GetUpVector() const = 0;
    virtual const UMath::Matrix4& GetMatrix4() const = 0;
    // There is no matching getter: a caller that must restore the mask keeps its own copy.
    virtual void SetWorldCollisionMask(u32 mask) = 0;
    // Calls callback for each primitive in list order until it returns false;
    // the number of calls made.
    virtual unsigned EnumPrimitiveHandles(bool (*callback)(HCOLPRIM, void*), void* userData) const = 0;
    // False for a handle the body does not hold; each out argument may be null.
    virtual bool GetPrimitive(HCOLPRIM handle, UMath::Matrix4* orientation, UCrc32* name,
                              UMath::Vector3* halfExtents, Sim::Collision::Shape* shape) const = 0;
    virtual void BeginModifyPrimitives() = 0;
    // Only this call of the three reports a result.
    virtual bool ModifyPrimitive(HCOLPRIM handle, const UMath::Matrix4* orientation,
                                 const UMath::Vector3* halfExtents) = 0;
    virtual void EndModifyPrimitives() = 0;
};
