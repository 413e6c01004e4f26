// Entities: the players of the simulation. An entity drives at most one
// simulated object (its car), which it holds as an attachment.
#pragma once
#include "foundation/ucom/factory.h"
#include "foundation/utl/garbage_node.h"
#include "foundation/utl/listable.h"
#include "sim/sim/attachable.h"
#include "sim/sim/sim_object.h"

class ISimable;
namespace UMath {
struct Vector3;
}

namespace Sim {

inline constexpr unsigned kEntityListCount = 4;
enum eEntityList : unsigned {
    kEntityListAll = 0, // every entity joins it when built
};

class IEntity : public UCOM::IUnknown, public UTL::ListableSet<IEntity, 6, eEntityList, kEntityListCount> {
public:
    static const char* _IIDName() { return "IEntity"; }
    explicit IEntity(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IEntity() override {}

    virtual void AttachPhysics(ISimable* simable) = 0;
    virtual void DetachPhysics() = 0;
    virtual ISimable* GetSimable() const = 0;
    virtual const UMath::Vector3& GetPosition() const = 0;
    virtual void SetPosition(const UMath::Vector3& position) = 0; // left to the players
    virtual void Kill() = 0;
    virtual bool Attach(UCOM::IUnknown* object) = 0;
    virtual bool Detach(UCOM::IUnknown* object) = 0;
    virtual const IAttachable::List* GetAttachments() const = 0;
};

typedef UCOM::Factory<Param, IEntity, UCrc32> EntityFactory;

class Entity : public Object, public UTL::GarbageNode<Entity, 6>, public IEntity, public IAttachable {
public:
    Entity();
    ~Entity() override;

    // Null detaches the current object.
    void AttachPhysics(ISimable* simable) override;
    void DetachPhysics() override;
    // The simulated object's position, or the zero vector without one.
    const UMath::Vector3& GetPosition() const override;
    using IEntity::SetPosition;
    // Moves the simulated object's rigid body; false without one.
    virtual bool SetPosition(const UMath::Vector3& position) const;
    ISimable* GetSimable() const override { return mSimable; }
    // Released like an activity: deleted at the next garbage pass.
    void Kill() override;
    // An object offering ISimable becomes the simulated object (the previous
    // one detached first); attaching the simulated object again does nothing.
    bool Attach(UCOM::IUnknown* object) override;
    bool Detach(UCOM::IUnknown* object) override;
    bool IsAttached(const UCOM::IUnknown* object) const override;
    void OnAttached(IAttachable* other) override;
    void OnDetached(IAttachable* other) override;
    const IAttachable::List* GetAttachments() const override;

private:
    ISimable* mSimable = nullptr; // not owned; null when the entity drives nothing
    Attachments* mAttachments;    // owned
};

} // namespace Sim
