// The entity base, its simulated object and its collector family.
#include "sim/sim/entity.h"

#include "foundation/math/umath.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/sim/garbage.h"

namespace Sim {
namespace {
const Internal::GarbageFamilyRegistration<Entity, 6> sEntityFamily(Internal::kGarbageEntities);
}

Entity::Entity()
    : Object(4), IEntity(this), IAttachable(this), mAttachments(new Attachments(static_cast<IAttachable*>(this))) {
    AddToList(kEntityListAll);
}

Entity::~Entity() {
    // Must run while mAttachments still exists, since Detach goes through it.
    DetachPhysics();
    delete mAttachments;
    // Nulled so that an Attach, Detach or IsAttached call arriving during the rest of the teardown
    // returns false instead of reaching the deleted list.
    mAttachments = nullptr;
    UnList();
}

void Entity::Kill() { ReleaseGC(); }

void Entity::AttachPhysics(ISimable* simable) {
    if (simable == nullptr) DetachPhysics();
    else Attach(simable);
}

void Entity::DetachPhysics() {
    if (mSimable == nullptr) return;
    Detach(mSimable);
    // Detach has normally cleared this already through its own comparison; the entity ends up
    // without an object whatever Detach returned.
    mSimable = nullptr;
}

const UMath::Vector3& Entity::GetPosition() const {
    return mSimable != nullptr ? mSimable->GetPosition() : UMath::Vector3::kZero;
}

bool Entity::SetPosition(const UMath::Vector3& position) const {
    IRigidBody* body = mSimable != nullptr ? mSimable->GetRigidBody() : nullptr;
    if (body == nullptr) return false;
    body->SetPosition(position);
    return true;
}

bool Entity::Attach(UCOM::IUnknown* object) {
    if (UCOM::ComparePtr(object, mSimable)) return false;
    if (ISimable* simable = UCOM::QueryInterface<ISimable>(object)) {
        // The old object goes first, while mSimable still names it: Detach compares against
        // mSimable and clears it, so storing the new pointer earlier would lose the old one.
        if (mSimable != nullptr) Detach(mSimable);
        mSimable = simable;
    }
    return mAttachments != nullptr && mAttachments->Attach(object);
}

bool Entity::Detach(UCOM::IUnknown* object) {
    // Every detach passes here, so removing the car through the general call also empties
    // mSimable.
    if (mSimable != nullptr && UCOM::ComparePtr(object, mSimable)) mSimable = nullptr;
    return mAttachments != nullptr && mAttachments->Detach(object);
}

bool Entity::IsAttached(const UCOM::IUnknown* object) const {
    return mAttachments != nullptr && mAttachments->IsAttached(object);
}

void Entity::OnAttached(IAttachable*) {}

void Entity::OnDetached(IAttachable* other) {
    // The pointer is not owned, so it is dropped when the other side ends the attachment;
    // otherwise GetPosition could follow it to a dead object.
    if (mSimable != nullptr && UCOM::ComparePtr(other, mSimable)) mSimable = nullptr;
}

const IAttachable::List* Entity::GetAttachments() const { return mAttachments; }

} // namespace Sim
