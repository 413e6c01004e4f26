// ISimable: the interface of a simulated object (a car, a prop, a fragment),
// carrying its handle. The simulation core drives and reads objects only
// through it; the physics objects implement it.
#pragma once
#include "foundation/math/umath.h"
#include "foundation/ucom/ucom.h"
#include "foundation/utl/instanceable.h"
#include "platform/os_types.h"
#include "sim/iface/sim_handles.h"

class IRigidBody;
class WWorldPos;
namespace EventSequencer {
class Engine;
}
namespace Attrib {
class Instance;
}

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

    // What the rigid bodies ask of their owner; an object that is none of
    // these kinds keeps the answers below.
    virtual u32 GetSimableType() const { return 0; } // 1 vehicle, 2 smackable, 3 explosion
    virtual u32 GetWorldID() const { return 0; }
    virtual bool IsPlayer() const { return false; } // a local player drives it
    // The object that owns this one (a tractor for its trailer), or null.
    virtual HSIMABLE GetOwnerHandle() const { return nullptr; }
    // The object's attributes, or null.
    virtual const Attrib::Instance* GetAttributes() const { return nullptr; }
    // The object's cached ground query, or null.
    virtual WWorldPos* GetWPos() { return nullptr; }
    // The object's event sequencer, or null.
    virtual EventSequencer::Engine* GetEventSequencer() { return nullptr; }
    // Whoever set the object in motion (an ICause), or null for no one.
    virtual HCAUSE GetCausality() const { return nullptr; }
};
