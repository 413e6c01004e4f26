// Activities: the game modes and managers of the simulation (race and
// front-end activities, gameplay, cinematics). Made by name through the
// activity factory, released by their users and deleted by the next garbage pass.
#pragma once
#include "foundation/ucom/factory.h"
#include "foundation/utl/garbage_node.h"
#include "foundation/utl/instanceable.h"
#include "sim/sim/attachable.h"
#include "sim/sim/sim_object.h"

namespace Sim {

class IActivity : public UCOM::IUnknown, public UTL::Instanceable<HACTIVITY, IActivity, 40> {
public:
    static const char* _IIDName() { return "IActivity"; }
    explicit IActivity(UCOM::Object* owner) : UCOM::IUnknown(owner, &_IIDName) {}
    ~IActivity() override {}

    virtual void Release() = 0;
    virtual bool Attach(UCOM::IUnknown* object) = 0;
    virtual bool Detach(UCOM::IUnknown* object) = 0;
    virtual const IAttachable::List* GetAttachments() const = 0;
};

// The family made by name: CreateInstance(stringhash32(name), param).
typedef UCOM::Factory<Param, IActivity, UCrc32> ActivityFactory;

class Activity : public Object, public UTL::GarbageNode<Activity, 40>, public IActivity, public IAttachable {
public:
    // interfaces: those of the derived class; three more are reserved for these bases.
    explicit Activity(unsigned interfaces);
    ~Activity() override;

    // The activity stays fully alive until the next garbage pass; a second
    // release does nothing.
    void Release() override;
    bool Attach(UCOM::IUnknown* object) override;
    bool Detach(UCOM::IUnknown* object) override;
    bool IsAttached(const UCOM::IUnknown* object) const override;
    void OnAttached(IAttachable* other) override;
    void OnDetached(IAttachable* other) override;
    const IAttachable::List* GetAttachments() const override;

private:
    Attachments* mAttachments; // owned; made in the constructor
};

} // namespace Sim
