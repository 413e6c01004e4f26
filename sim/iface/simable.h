// ISimable: the interface of a simulated object (a car, a prop, a fragment),
// carrying its handle. The simulation core and the other subsystems drive and
// read objects only through it; the physics objects implement it. The
// operations keep the order the physics objects answer them in; those past the
// first few answer "nothing here" by default, so that a small test object or a
// body that is no physics object only says what it has.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/instanceable.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"

class IRigidBody;
class IPlayer;
class IModel;
class WWorldPos;
namespace EventSequencer {
class Engine;
}
namespace Attrib {
class Instance;
}
namespace Sim {
class IEntity;
class Attachments;
} // namespace Sim

class ISimable : public UCOM::IUnknown, public UTL::Instanceable<HSIMABLE, ISimable, 160> {
public:
    static const char* _IIDName() { return "ISimable"; }
    explicit ISimable(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~ISimable() override {}

    virtual u32 GetSimableType() const { return 0; } // 1 vehicle, 2 smackable, 3 explosion
    // Releases the object: it is handed to the physics-object collector and
    // deleted at a later garbage pass.
    virtual void Kill() = 0;
    virtual bool Attach(UCOM::IUnknown*) { return false; }
    virtual bool Detach(UCOM::IUnknown*) { return false; }
    virtual const Sim::Attachments* GetAttachments() const { return nullptr; }
    // Null detaches the current entity.
    virtual void AttachEntity(Sim::IEntity*) {}
    virtual void DetachEntity() {}
    virtual IPlayer* GetPlayer() const { return nullptr; }
    virtual bool IsPlayer() const { return false; } // a local player drives it
    virtual bool IsOwnedByPlayer() const { return false; }
    virtual Sim::IEntity* GetEntity() const { return nullptr; }
    virtual void DebugObject() {}
    // The object that owns this one (a tractor for its trailer), or null.
    virtual HSIMABLE GetOwnerHandle() const { return nullptr; }
    virtual ISimable* GetOwner() const { return FindInstance(GetOwnerHandle()); }
    virtual bool IsOwnedBy(ISimable*) const { return false; }
    virtual void SetOwnerObject(ISimable*) {}
    // The object's attributes, or null.
    virtual const Attrib::Instance* GetAttributes() const { return nullptr; }
    // The object's cached ground query, or null.
    virtual WWorldPos* GetWPos() { return nullptr; }
    virtual const WWorldPos* GetWPos() const { return nullptr; }
    // Null for an object without a rigid body.
    virtual IRigidBody* GetRigidBody() = 0;
    virtual const IRigidBody* GetRigidBody() const { return const_cast<ISimable*>(this)->GetRigidBody(); }
    // Whether the object moves as a simple body (props, fragments).
    virtual bool IsRigidBodySimple() const = 0;
    virtual bool IsRigidBodyComplex() const { return !IsRigidBodySimple(); }
    virtual const UMath::Vector3& GetPosition() const = 0;
    // Rows: right, up, forward, position.
    virtual void GetTransform(UMath::Matrix4& out) const { out = UMath::Matrix4::kIdentity; }
    // Simulation axes, metres (radians) per second.
    virtual void GetLinearVelocity(UMath::Vector3& velocity) const = 0;
    virtual void GetAngularVelocity(UMath::Vector3& velocity) const = 0;
    virtual u32 GetWorldID() const { return 0; }
    // The object's event sequencer, or null.
    virtual EventSequencer::Engine* GetEventSequencer() { return nullptr; }
    virtual void ProcessStimulus(unsigned) {}
    // The object's render model, or null.
    virtual IModel* GetModel() { return nullptr; }
    virtual const IModel* GetModel() const { return nullptr; }
    virtual void SetCausality(HCAUSE, float) {}
    // Whoever set the object in motion (an ICause), or null for no one.
    virtual HCAUSE GetCausality() const { return nullptr; }
    virtual float GetCausalityTime() const { return 0.0f; }
};
