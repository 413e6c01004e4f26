// The physics-object base, its behaviour bookkeeping and its collector family.
#include "physics/physics_object.h"

#include "platform/os_report.h"
#include "foundation/memory/fast_mem.h"
#include "sim/events/event_sequencer.h"
#include "sim/iface/player.h"
#include "sim/iface/rigid_body.h"
#include "sim/sim/entity.h"
#include "sim/sim/garbage.h"
#include "sim/sim/sim_collision.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_system.h"
#include "sim/sim/sim_world_packets.h"
#include "world/world_collider.h"

#include <new>

namespace {
// Nothing refers to this object by name; its constructor does the work during static
// initialisation, entering physics objects as a collector family of kMaxObjects places.
const Sim::Internal::GarbageFamilyRegistration<PhysicsObject, PhysicsObject::kMaxObjects> sFamily(
    Sim::Internal::kGarbagePhysicsObjects);

// Allocations and frees of one kind pass the same name and size to gFastMem, so change these only
// for both sides at once.
const char kObjectName[] = "PhysicsObject";
const char kObjectNodeName[] = "PhysicsObject::Node";
const char kWPosName[] = "WWorldPos";

using Garbage = UTL::GarbageNode<PhysicsObject, PhysicsObject::kMaxObjects>;
} // namespace

// ---- Allocation -----------------------------------------------------------------

void* PhysicsObject::operator new(std::size_t size) noexcept {
    // The collector's table and the simable table hold 160 objects each: a new
    // object past that would overrun both.
    if (Garbage::_mCollector.Count() >= kMaxObjects || ISimable::Count() >= kMaxObjects) {
        OSReport("PhysicsObject: %u physics objects are alive, the most there can be; a new one is refused\n",
             kMaxObjects);
        // The operator is noexcept, so returning null makes the new expression skip the
        // constructor and yield null. Whoever creates a physics object must check for that.
        return nullptr;
    }
    return gFastMem.Alloc(unsigned(size), kObjectName);
}
void PhysicsObject::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), kObjectName); }

// Nodes of both lists come from the fast pool under a shared name, apart from the objects they
// belong to.
void* PhysicsObject::Mechanics::Node::operator new(std::size_t size) {
    return gFastMem.Alloc(unsigned(size), kObjectNodeName);
}
void PhysicsObject::Mechanics::Node::operator delete(void* p, std::size_t size) {
    gFastMem.Free(p, unsigned(size), kObjectNodeName);
}
void* PhysicsObject::Behaviors::Node::operator new(std::size_t size) {
    return gFastMem.Alloc(unsigned(size), kObjectNodeName);
}
void PhysicsObject::Behaviors::Node::operator delete(void* p, std::size_t size) {
    gFastMem.Free(p, unsigned(size), kObjectNodeName);
}

// ---- The mechanics map and the run order ---------------------------------------------

PhysicsObject::Mechanics::~Mechanics() {}

// Returns the address of the slot, so a caller can swap or clear the behaviour in place. Null
// means the key is absent; a slot that is present may itself hold null once ReleaseBehaviors has
// run.
Behavior** PhysicsObject::Mechanics::Find(u32 key) {
    for (Node* n = mList.GetHead(); n != mList.EndOfList(); n = n->GetNext())
        if (n->mKey == key) return &n->mBehavior;
    return nullptr;
}

// Shares the walk above; casting const away is harmless, as Find changes nothing itself.
Behavior* const* PhysicsObject::Mechanics::Find(u32 key) const { return const_cast<Mechanics*>(this)->Find(key); }

// Keeps one node per key, in ascending key order. Overwriting a slot does not destroy the
// behaviour it held, so the caller must have released that one first.
void PhysicsObject::Mechanics::Set(u32 key, Behavior* behavior) {
    if (Behavior** slot = Find(key)) {
        *slot = behavior;
        return;
    }
    // Stops at the first larger key or at the end of the list. With 10 and 30 present, 20 goes
    // before 30, and 40 goes last.
    Node* n = mList.GetHead();
    while (n != mList.EndOfList() && n->mKey < key) n = n->GetNext();
    (new Node(key, behavior))->AddBefore(n);
}

// Drops the map entry only; the behaviour belongs to the container and is destroyed through
// Unload.
void PhysicsObject::Mechanics::Erase(u32 key) {
    for (Node* n = mList.GetHead(); n != mList.EndOfList(); n = n->GetNext()) {
        if (n->mKey != key) continue;
        delete mList.Remove(n);
        // The node is gone, so the loop must not step on from it.
        return;
    }
}

// Walks from the head on each call. An index past the end gives 0.
u32 PhysicsObject::Mechanics::KeyAt(unsigned i) const {
    const Node* n = mList.GetHead();
    for (; i > 0 && n != mList.EndOfList(); --i) n = n->GetNext();
    return n != mList.EndOfList() ? n->mKey : 0;
}

PhysicsObject::Behaviors::~Behaviors() {}

// Keeps the run order sorted by ascending priority. The walk also passes equal priorities, so
// equals run in the order they were added: a new 2 among 1, 2, 3 lands between 2 and 3.
void PhysicsObject::Behaviors::Add(Behavior* behavior) {
    // Read once, on entry: a priority that changes later does not move the behaviour.
    const int priority = behavior->GetPriority();
    Node* n = mList.GetHead();
    while (n != mList.EndOfList() && !(n->mBehavior->GetPriority() > priority)) n = n->GetNext();
    (new Node(behavior))->AddBefore(n);
}

// Takes the behaviour out of the run order without destroying it; one that is not listed is
// ignored.
void PhysicsObject::Behaviors::Remove(Behavior* behavior) {
    for (Node* n = mList.GetHead(); n != mList.EndOfList(); n = n->GetNext()) {
        if (n->mBehavior != behavior) continue;
        delete mList.Remove(n);
        return;
    }
}

Behavior* PhysicsObject::Behaviors::At(unsigned i) const {
    const Node* n = mList.GetHead();
    for (; i > 0 && n != mList.EndOfList(); --i) n = n->GetNext();
    return n != mList.EndOfList() ? n->mBehavior : nullptr;
}

// ---- Construction ----------------------------------------------------------------

PhysicsObject::PhysicsObject(const Attrib::Instance& attributes, u32 simableType, u32 worldId,
                             unsigned extraInterfaces)
    : Sim::Object(extraInterfaces + 3), ISimable(this), IBody(this), IAttachable(this), mSimableType(simableType),
      mAttributes(attributes) {
    // The 3 added to the count above covers the simable, body and attachable interfaces; a derived
    // class passes only the number of its own. An object made this way starts without an owner.
    Construct(simableType, nullptr, worldId);
}

// Finds the attributes by class and collection name, hashed to keys, and takes an owner from the
// start. The interface count is fixed here instead of being passed in.
PhysicsObject::PhysicsObject(const char* className, const char* collectionName, u32 simableType, HSIMABLE owner,
                             u32 worldId)
    : Sim::Object(13), ISimable(this), IBody(this), IAttachable(this), mSimableType(simableType),
      mAttributes(Attrib::FindCollectionWithDefault(Attrib::StringToKey(className),
                                                    Attrib::StringToKey(collectionName))) {
    Construct(simableType, owner, worldId);
}

void PhysicsObject::Construct(u32 simableType, HSIMABLE owner, u32 worldId) {
    // Pool memory with the object built in place, so the destructor has to undo it in two steps,
    // with the same size and name.
    mWPos = new (gFastMem.Alloc(sizeof(WWorldPos), kWPosName)) WWorldPos(kGroundTolerance);
    mSimableType = simableType;
    mOwner = owner;
    mWorldId = HandleToWorldKey();
    mAttachments = new Sim::Attachments(this);
    // Zero means that the caller has no world id of its own, and the one made from the handle
    // stays.
    if (worldId != 0) mWorldId = worldId;
    // OnTask recognises its calls by this handle, and the destructor removes the task through it.
    mTask = AddTask(4, 1.0f, 0.0f, Sim::kTaskEveryTick);
    Sim::Collision::AddParticipant(GetInstanceHandle());
}

// The added bit makes the key non-zero whatever the handle: a handle key of 0x12 becomes
// 0x01000012. Zero is thus free to mean "none given" in Construct.
u32 PhysicsObject::HandleToWorldKey() const { return UTL::HandleToKey(GetInstanceHandle()) | 0x01000000u; }

PhysicsObject::~PhysicsObject() {
    // Behaviours go first, while the attachments, the world position and the world service they
    // might reach through their owner still exist.
    ReleaseBehaviors();
    RemoveTask(mTask);
    mTask = nullptr;
    // Has to come before mAttachments is deleted, since the entity is detached through it.
    DetachEntity();
    delete mAttachments;
    mAttachments = nullptr;
    // Kill may have closed the service already, in which case the handle is null and is not closed
    // again.
    if (mWorldService != nullptr) CloseService(mWorldService);
    mWorldService = nullptr;
    // Memory from placement new needs its destructor called by hand before the pool takes it back.
    mWPos->~WWorldPos();
    gFastMem.Free(mWPos, sizeof(WWorldPos), kWPosName);
    mWPos = nullptr;
    Sim::Collision::RemoveParticipant(GetInstanceHandle());
}

// ---- Behaviours ------------------------------------------------------------------

Behavior* PhysicsObject::LoadBehavior(const UCrc32& mechanic, const UCrc32& signature, Sim::Param param) {
    // Once released, an object takes on no new behaviours, which would only be torn down again.
    if (IsReleased()) return nullptr;
    if (Behavior* existing = FindBehavior(mechanic)) {
        // Asking again for the behaviour already in place returns it untouched: it is neither
        // rebuilt nor reset, and the new param is not used.
        if (existing->GetSignature() == signature) return existing;
    }
    // The old behaviour goes before the new one is built, so two never serve one mechanic. If the
    // build then fails, the mechanic stays empty; the old one does not come back.
    ReleaseBehavior(mechanic);
    // A null signature is thus the way to unload a mechanic.
    if (signature == UCrc32::kNull) return nullptr;
    const BehaviorParams params(param, this, signature, mechanic);
    Behavior* behavior = mContainer.BuildElement(signature, params);
    if (behavior == nullptr) return nullptr;
    // The behaviour enters both the map and the run order before the change is announced, so the
    // query in OnBehaviorChange can find it and it receives the notice itself.
    mMechanics.Set(mechanic.GetValue(), behavior);
    mBehaviors.Add(behavior);
    OnBehaviorChange(mechanic);
    return behavior;
}

Behavior* PhysicsObject::FindBehavior(const UCrc32& mechanic) const {
    Behavior* const* slot = mMechanics.Find(mechanic.GetValue());
    // Null covers both an unknown mechanic and a slot that has been emptied.
    return slot != nullptr ? *slot : nullptr;
}

// False for a mechanic without a behaviour as well as for a paused one.
bool PhysicsObject::IsBehaviorActive(const UCrc32& mechanic) const {
    const Behavior* behavior = FindBehavior(mechanic);
    return behavior != nullptr && !behavior->IsPaused();
}

void PhysicsObject::PauseBehavior(const UCrc32& mechanic, bool pause) {
    if (Behavior* behavior = FindBehavior(mechanic)) behavior->Pause(pause);
}

// The result tells whether there was a behaviour to reset.
bool PhysicsObject::ResetBehavior(const UCrc32& mechanic) {
    Behavior* behavior = FindBehavior(mechanic);
    if (behavior == nullptr) return false;
    behavior->Reset();
    return true;
}

// Leaves the run order before it is destroyed, so no later pass over the behaviours meets a dead
// pointer. The map is not touched: callers clear or erase the slot themselves.
void PhysicsObject::Unload(Behavior* behavior) {
    mBehaviors.Remove(behavior);
    mContainer.DestroyElement(*behavior);
}

void PhysicsObject::ReleaseBehavior(const UCrc32& mechanic) {
    Behavior* behavior = FindBehavior(mechanic);
    if (behavior == nullptr) return;
    Unload(behavior);
    mMechanics.Erase(mechanic.GetValue());
    // The key is already gone, so the query behind this call finds no behaviour for the mechanic,
    // and a lost rigid body is noticed.
    OnBehaviorChange(mechanic);
}

// Empties the slots but keeps their keys. Erasing nodes during the loop would shift the positions
// that KeyAt counts by, and the loop would skip mechanics.
void PhysicsObject::ReleaseBehaviors() {
    for (unsigned i = 0; i < mMechanics.Count(); ++i) {
        const UCrc32 mechanic(mMechanics.KeyAt(i));
        Behavior** slot = mMechanics.Find(mechanic.GetValue());
        // Slots emptied earlier are passed over, so running this twice does no harm.
        if (slot == nullptr || *slot == nullptr) continue;
        Behavior* behavior = *slot;
        *slot = nullptr;
        // The slot was cleared first, so a lookup made while the behaviour is being destroyed gets
        // null instead of a half-dead object.
        Unload(behavior);
        OnBehaviorChange(mechanic);
    }
}

// Counts keys, including those whose slot was emptied, so it can exceed CountBehaviors.
unsigned PhysicsObject::CountMechanics() const { return mMechanics.Count(); }
UCrc32 PhysicsObject::GetMechanic(unsigned i) const { return UCrc32(mMechanics.KeyAt(i)); }
unsigned PhysicsObject::CountBehaviors() const { return mBehaviors.Count(); }
Behavior* PhysicsObject::GetBehavior(unsigned i) const { return mBehaviors.At(i); }

void PhysicsObject::OnBehaviorChange(const UCrc32& mechanic) {
    // The query writes null for the rigid-body mechanic when no body is left,
    // and nothing for the others.
    IRigidBody* body = mRigidBody;
    // The local starts as the current body, so a change to an unrelated mechanic leaves mRigidBody
    // as it is.
    const bool found = QueryBehavior<IRigidBody>(mechanic, &body);
    mRigidBody = body;
    // The world service opens once, with the first rigid body, because its opening packet needs a
    // pose. Later body changes keep the service already open.
    if (found && mWorldService == nullptr && body != nullptr) {
        UMath::Matrix4 transform;
        body->GetMatrix4(transform);
        const UMath::Vector3& p = body->GetPosition();
        // The translation row is set from the body's position with w at 1, whatever GetMatrix4 put
        // there.
        transform.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
        WorldConn::Pkt_Body_Open packet(transform, mWorldId);
        mWorldService = OpenService(WorldConn::Pkt_Body_Open::kServiceKey, &packet);
    }
    // Behaviours hear of the change only after mRigidBody has been updated, so one that asks its
    // owner for the pose gets that of the new body.
    mBehaviors.ForEach([&](Behavior* b) { b->OnBehaviorChange(mechanic); });
}

void PhysicsObject::Reset() {
    mBehaviors.ForEach([](Behavior* b) { b->Reset(); });
}

// ---- Tick and world service ------------------------------------------------------------

bool PhysicsObject::OnTask(HSIMTASK task, float dT) {
    if (task != mTask) return false;
    // The task is this object's own, so the answer is true, but a released object no longer
    // simulates while it waits to be destroyed.
    if (IsReleased()) return true;
    // The object's own step comes before its behaviours, which then run from the lowest priority
    // value to the highest.
    OnTaskSimulate(dT);
    mBehaviors.ForEach([dT](Behavior* b) { b->DoSimulate(dT); });
    return true;
}

bool PhysicsObject::OnService(HSIMSERVICE service, Sim::Packet* packet) {
    // Without the null test, a null handle would match mWorldService when no service is open.
    if (service == nullptr || service != mWorldService) return false;
    // The cast relies on the handle check above: this service was opened with the body key and so
    // carries body packets.
    WorldConn::Pkt_Body_Service* body = static_cast<WorldConn::Pkt_Body_Service*>(packet);
    // With no rigid body the packet keeps its contents, yet the request still counts as handled.
    if (mRigidBody != nullptr) {
        mRigidBody->GetMatrix4(body->mMatrix);
        const UMath::Vector3& p = mRigidBody->GetPosition();
        body->mMatrix.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
        body->mVelocity = mRigidBody->GetLinearVelocity();
    }
    return true;
}

// ---- Pose -------------------------------------------------------------------------

void PhysicsObject::GetTransform(UMath::Matrix4& out) const {
    // An object without a body reports the identity pose, and the getters below report zero, so
    // callers need not test for a body first.
    if (mRigidBody == nullptr) {
        out = UMath::Matrix4::kIdentity;
        return;
    }
    mRigidBody->GetMatrix4(out);
    const UMath::Vector3& p = mRigidBody->GetPosition();
    out.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
}

void PhysicsObject::GetLinearVelocity(UMath::Vector3& out) const {
    out = mRigidBody != nullptr ? mRigidBody->GetLinearVelocity() : UMath::Vector3::kZero;
}

void PhysicsObject::GetAngularVelocity(UMath::Vector3& out) const {
    out = mRigidBody != nullptr ? mRigidBody->GetAngularVelocity() : UMath::Vector3::kZero;
}

void PhysicsObject::GetDimension(UMath::Vector3& out) const {
    if (mRigidBody != nullptr) mRigidBody->GetDimension(out);
    else out = UMath::Vector3::kZero;
}

const UMath::Vector3& PhysicsObject::GetPosition() const {
    // Returns a reference, so the fallback has to be the lasting zero constant and not a
    // temporary.
    return mRigidBody != nullptr ? mRigidBody->GetPosition() : UMath::Vector3::kZero;
}

bool PhysicsObject::IsRigidBodySimple() const { return mRigidBody != nullptr && mRigidBody->IsSimple(); }

void PhysicsObject::DebugObject() {
    if (mRigidBody != nullptr) mRigidBody->Debug();
}

void PhysicsObject::ProcessStimulus(unsigned stimulus) {
    // Stimuli go to the event sequencer with the current simulation time; an object without one
    // drops them.
    if (EventSequencer::Engine* sequencer = GetEventSequencer())
        sequencer->ProcessStimulus(EventSys::Hash32(stimulus), Sim::GetTime(), nullptr, EventSequencer::QUEUE_ALLOW);
}

void PhysicsObject::SetCausality(HCAUSE cause, float time) {
    // Causality is stored on the model. Without a model the value is dropped, and the getters
    // answer null and 0.
    if (IModel* model = GetModel()) model->SetCausality(cause, time);
}

HCAUSE PhysicsObject::GetCausality() const {
    const IModel* model = GetModel();
    return model != nullptr ? model->GetCausality() : nullptr;
}

float PhysicsObject::GetCausalityTime() const {
    const IModel* model = GetModel();
    return model != nullptr ? model->GetCausalityTime() : 0.0f;
}

void PhysicsObject::SetAttributes(const Attrib::Instance& attributes) {
    // An instance without a collection is ignored, and the present attributes stay.
    if (const Attrib::Collection* collection = attributes.GetConstCollection()) mAttributes.Change(collection);
}

// ---- Life -------------------------------------------------------------------------

void PhysicsObject::Kill() {
    // Closes the world service at once instead of leaving it to the destructor. Clearing the
    // handle keeps the destructor from closing it a second time; behaviours and attachments stay
    // until then.
    ReleaseGC();
    if (mWorldService != nullptr) {
        CloseService(mWorldService);
        mWorldService = nullptr;
    }
}

// ---- Owners -----------------------------------------------------------------------

void PhysicsObject::SetOwnerObject(ISimable* owner) { mOwner = owner != nullptr ? owner->GetInstanceHandle() : nullptr; }

// Both walks stop where the chain leads back to an object already seen at its
// start, ends, or runs past the step bound: an owner loop of any length (a
// car owning its own owner) would otherwise never end.
bool PhysicsObject::IsOwnedByPlayer() const {
    const HSIMABLE self = GetInstanceHandle();
    // Owners are kept as handles and looked up at each step, so one that no longer exists gives
    // null and ends the walk.
    const ISimable* owner = ISimable::FindInstance(mOwner);
    for (int step = 0; owner != nullptr && step < kMaxOwnerSteps; ++step) {
        // The test covers owners only, starting with the nearest; whether this object is itself a
        // player does not count.
        if (owner->IsPlayer()) return true;
        const HSIMABLE next = owner->GetOwnerHandle();
        // If A is owned by B and B by A, asking A tests B and stops on seeing A again. A loop that
        // does not pass through A, such as B and C owning each other, runs until the step bound.
        if (next == nullptr || next == self || next == owner->GetInstanceHandle()) break;
        owner = ISimable::FindInstance(next);
    }
    return false;
}

bool PhysicsObject::IsOwnedBy(ISimable* simable) const {
    if (simable == nullptr || mOwner == nullptr) return false;
    const HSIMABLE wanted = simable->GetInstanceHandle();
    const HSIMABLE self = GetInstanceHandle();
    const ISimable* owner = ISimable::FindInstance(mOwner);
    for (int step = 0; owner != nullptr && step < kMaxOwnerSteps; ++step) {
        // Compared before the loop checks, so a wanted owner is recognised even where the chain
        // ends with it.
        if (owner->GetInstanceHandle() == wanted) return true;
        const HSIMABLE next = owner->GetOwnerHandle();
        if (next == nullptr || next == self || next == owner->GetInstanceHandle()) break;
        owner = ISimable::FindInstance(next);
    }
    return false;
}

// ---- Attachments ------------------------------------------------------------------

void PhysicsObject::AttachEntity(Sim::IEntity* entity) {
    // Passing null is the way to ask for no entity at all.
    if (entity == nullptr) DetachEntity();
    else Attach(entity);
}

void PhysicsObject::DetachEntity() {
    if (mEntity == nullptr) return;
    Detach(mEntity);
    // Detach normally clears both members, but it returns early when there are no attachments, so
    // they are cleared here as well.
    mEntity = nullptr;
    mPlayer = nullptr;
}

bool PhysicsObject::Attach(UCOM::IUnknown* object) {
    if (mAttachments == nullptr || object == nullptr) return false;
    // Attaching the current entity again is refused, which keeps it from being detached and
    // attached anew below.
    if (mEntity != nullptr && UCOM::ComparePtr(object, mEntity)) return false;
    if (Sim::IEntity* entity = UCOM::QueryInterface<Sim::IEntity>(object)) {
        // An object has at most one entity, so a new one first puts out the old. Other kinds of
        // attachment skip this block.
        if (mEntity != nullptr) {
            Detach(mEntity);
            mEntity = nullptr;
            mPlayer = nullptr;
        }
        mEntity = entity;
        // Null when the entity is not a player; mEntity and mPlayer are set and cleared together.
        mPlayer = UCOM::QueryInterface<IPlayer>(object);
    }
    return mAttachments->Attach(object);
}

bool PhysicsObject::Detach(UCOM::IUnknown* object) {
    if (mAttachments == nullptr) return false;
    // Detaching the entity through the general path must also drop the two shortcuts to it, or
    // they would outlive the attachment.
    if (mEntity != nullptr && UCOM::ComparePtr(object, mEntity)) {
        mEntity = nullptr;
        mPlayer = nullptr;
    }
    return mAttachments->Detach(object);
}

bool PhysicsObject::IsAttached(const UCOM::IUnknown* object) const {
    // After DetachAll there is no attachment list, and nothing counts as attached.
    return mAttachments != nullptr && mAttachments->IsAttached(object);
}

void PhysicsObject::OnAttached(IAttachable* other) {
    // Passed on to the behaviours in run order, so they can react to what their owner gains or,
    // below, loses.
    mBehaviors.ForEach([other](Behavior* b) { b->OnOwnerAttached(other); });
}

void PhysicsObject::OnDetached(IAttachable* other) {
    mBehaviors.ForEach([other](Behavior* b) { b->OnOwnerDetached(other); });
}

void PhysicsObject::DetachAll() {
    // The entity goes while the attachment list still exists. Once the list is deleted and null,
    // Attach and Detach return false, so this cannot be undone by attaching again.
    DetachEntity();
    delete mAttachments;
    mAttachments = nullptr;
}
