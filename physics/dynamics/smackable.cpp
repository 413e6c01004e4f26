// The smackable props: construction through the object factory, the body
// set-up, the tick (age, sinking, simple gravity), the management every tenth
// tick (death, off-world, ranking weight), simplification, impacts and the
// explosion push, and the manager that ranks them.
#include "physics/dynamics/smackable.h"

#include "physics/collision_bounds.h"
#include "physics/damage/damage_zone.h"
#include "physics/dynamics/rigidbodyspecs_format.h"
#include "physics/rigid_body_params.h"
#include "physics/simple_rigid_body.h"
#include "physics/smackable_format.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/iface/cause.h"
#include "sim/iface/scenery_model.h"
#include "sim/iface/triggerable_model.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_spawn.h"
#include "sim/sim/sim_system.h"
#include "world/collision/world_collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Goes up in the RBSmackable constructor and down in its destructor, so it counts live full
// bodies. Construct and Rank compare it with kMaxFullBodies; simple bodies and plain rigid bodies
// do not touch it.
unsigned Smackable_RigidCount = 0;

namespace {

using UMath::Vector3;

const UCOM::Factory<Sim::Param, ISimable, UCrc32>::Prototype sSmackableFactoryEntry(UCrc32(Smackable::kFactoryKey),
                                                                                    &Smackable::Construct);
const BehaviorFactory::Prototype sRBSmackable(UCrc32("RBSmackable"), &RBSmackable::Construct);
const UCrc32 kSmackableBodyKey("SimpleRigidBody");
const UCrc32 kEffectsSmackable("EffectsSmackable");
const Vector3 kSmackableZero{0.0f, 0.0f, 0.0f};

// Layout block offsets of class smackable that the props read.
constexpr unsigned kListenKeyOffset = offsetof(Attrib::Gen::SmackableLayout, CollisionListenKey);
constexpr unsigned kMassOffset = offsetof(Attrib::Gen::SmackableLayout, MASS);
constexpr unsigned kAttachStrengthOffset = offsetof(Attrib::Gen::SmackableLayout, WorldAttachStrength);
// Floor for each half extent, so a box that is flat on one axis still gets a radius above zero.
// CalcSimplificationWeight divides by the body's radius.
constexpr float kMinHalfDimension = 0.025f; // metres
constexpr float kMinMass = 0.000001f;       // kg
constexpr float kSleepSpeed = 1.3f;         // m/s, linear + 0.3 x radius x angular
constexpr unsigned kSleepContacts = 2;
constexpr u16 kSimpleBodyFlags = 0x20B;
constexpr u16 kKilledSimpleFlags = 0x308;

// Reads a field by byte offset from the layout block. Without a layout the result is a zero value,
// so a prop with no layout reads as mass 0 and Construct refuses it.
template <class T>
T LayoutAt(const Attrib::Instance& a, unsigned offset) {
    T v{};
    if (const void* p = a.GetLayoutPointer()) std::memcpy(&v, static_cast<const u8*>(p) + offset, sizeof v);
    return v;
}

// The ranking task: sorts the smackables and simplifies while too many full bodies live.
class SmackableManager : public Sim::Object {
public:
    SmackableManager() : Sim::Object(1) { mTask = AddTask(11, Smackable::kManageRate, 0.0f, Sim::kTaskEveryTick); }
    ~SmackableManager() override { RemoveTask(mTask); }
    bool OnTask(HSIMTASK task, float) override {
        if (task != mTask) return false;
        Smackable::Rank();
        return true;
    }
    HSIMTASK mTask;
};
// Created by the first Construct that passes its checks and deleted by the destructor of the last
// smackable, so the ranking task runs only while there are props to rank.
SmackableManager* sManager = nullptr;

} // namespace

// ---- the full body ----------------------------------------------------------------------------

Behavior* RBSmackable::Construct(const BehaviorParams& params) {
    const RBComplexParams* record = nullptr;
    // BeginConstruct hands back both the state and, through the reference, the record; a null
    // state means there is nothing to build from, and record must not be dereferenced.
    State* state = BeginConstruct(params, record);
    if (state == nullptr) return nullptr;
    RBSmackable* body = new RBSmackable(params, *record, state);
    if (body == nullptr) AbandonConstruct(state);
    return body;
}

RBSmackable::RBSmackable(const BehaviorParams& params, const RBComplexParams& record, State* state)
    : RigidBody(params, record, state) {
    ++Smackable_RigidCount;
}

RBSmackable::~RBSmackable() { --Smackable_RigidCount; }

// A prop that has been hit by an object does not fall asleep through this test, nor does one
// without a valid ground face. Otherwise it must be slow and have at least three contact points.
// With radius 0.5, linear speed 1.0 and spin 1.0 the sum is 1.0 + 0.3 * 0.5 * 1.0 = 1.15, below
// the limit; spin 4.0 gives 1.6 and keeps it awake.
bool RBSmackable::ShouldSleep() const {
    if (HasHadObjectCollision()) return false;
    const WWorldPos* ground = GetOwner() != nullptr ? GetOwner()->GetWPos() : nullptr;
    if (ground == nullptr || !ground->OnValidFace()) return false;
    const float rired = UMath::fpu::Length(GetLinearVelocity()) +
                        0.3f * GetRadius() * UMath::fpu::Length(GetAngularVelocity());
    return rired < kSleepSpeed && GetNumContactPoints() > kSleepContacts;
}

// Both bodies have to be integrating, so a prop held still neither collides nor is collided with
// through this test.
bool RBSmackable::CanCollideWith(const RigidBody& other) const {
    if (!IsIntegrating() || !other.IsIntegrating()) return false;
    return RigidBody::CanCollideWith(other);
}
// While attached to the world the prop ignores world and ground contacts; they begin to count once
// the attachment is gone.
bool RBSmackable::CanCollideWithWorld() const { return !IsAttachedToWorld() && RigidBody::CanCollideWithWorld(); }
bool RBSmackable::CanCollideWithGround() const { return !IsAttachedToWorld() && RigidBody::CanCollideWithGround(); }

// ---- construction ----------------------------------------------------------------------------

ISimable* Smackable::Construct(Sim::Param param) {
    // The type tag is checked before the cast below, since mSource is untyped and the tag is the
    // evidence of what it points to.
    if (param.mType != SmackableParams::kType || param.mSource == nullptr) return nullptr;
    const SmackableParams& p = *static_cast<const SmackableParams*>(param.mSource);
    if (p.mModel == nullptr) return nullptr;
    const Attrib::Instance& attributes = p.mModel->GetAttributes();
    if (!attributes.IsValid()) return nullptr;
    IPlaceableScenery* placeableScenery = nullptr;
    const bool placeable = p.mModel->QueryInterface(&placeableScenery);
    const u8* simpleFlag = static_cast<const u8*>(attributes.GetAttributePointer(kSimpleBodyKey, 0));
    // Either the attribute or the spawn parameters can ask for a simple body. A simple prop skips
    // the full-body limit that follows; for a full one at the limit, another prop must first be
    // simplified or the spawn is refused.
    const bool simple = (simpleFlag != nullptr && *simpleFlag != 0) || p.mSimple != 0;
    // Placeable scenery uses a plain rigid body and never counts among the full smackables.
    if (!simple && !placeable && Smackable_RigidCount >= kMaxFullBodies && !TrySimplify()) return nullptr;
    const CollisionGeometry::Bounds* bounds = p.mModel->GetCollisionGeometry();
    if (bounds == nullptr) return nullptr;
    // Also catches a missing layout, which reads as 0. The mass scales the inertia and the forces,
    // so it has to be positive.
    if (LayoutAt<float>(attributes, kMassOffset) <= kMinMass) return nullptr;
    const Vector3 position{p.mMatrix.v3.x, p.mMatrix.v3.y, p.mMatrix.v3.z};
    if (simple ? !Sim::CanSpawnSimpleRigidBody(position, false) : !Sim::CanSpawnRigidBody(position, false))
        return nullptr;
    // Done after the last refusal, so a rejected spawn does not leave a manager behind with no
    // smackable whose destructor would delete it.
    if (sManager == nullptr) sManager = new SmackableManager();
    Smackable* s = new Smackable(p, attributes, bounds, simple, placeable);
    return s != nullptr ? static_cast<ISimable*>(s) : nullptr;
}

Smackable::Smackable(const SmackableParams& p, const Attrib::Instance& attributes,
                     const CollisionGeometry::Bounds* bounds, bool simple, bool placeable)
    : PhysicsObject(attributes, kSimableType, p.mModel->GetWorldID(), 10), IDisposable(this), IRenderable(this),
      IExplodeable(this), mAnchored(p.mAnchored != 0), mPersistent(p.mPersistent != 0), mModel(p.mModel),
      mBounds(bounds), mPlaceable(placeable) {
    // Index 0 is the duration and index 1 the sink speed. Both must be positive to be taken over;
    // a duration without a speed is ignored, and Dropout then declines.
    const float drop = Keyed<float>(kDropoutKey, 0), sink = Keyed<float>(kDropoutKey, 1);
    if (drop > 0.0f && sink > 0.0f) {
        mDropTime = drop;
        mSinkRired = sink;
    }
    // A missing attribute gives 0, which OnTaskSimulate treats as never simplifying by age.
    mSimplifyTime = Keyed<float>(kSimplifyTimeKey);

    Vector3 half;
    bounds->mHalfDimensions.Decompress(half);
    half.x = std::max(half.x, kMinHalfDimension);
    half.y = std::max(half.y, kMinHalfDimension);
    half.z = std::max(half.z, kMinHalfDimension);
    const float radius = UMath::fpu::Length(half);
    const float mass = LayoutAt<float>(attributes, kMassOffset);
    const float sx = 2.0f * half.x, sy = 2.0f * half.y, sz = 2.0f * half.z;
    // Solid box inertia, m * (b * b + c * c) / 12 over full edge lengths, then doubled below. Mass
    // 12 with half extents 0.5, 0.5, 1 has edges 1, 1, 2, giving 5, 5, 2 and after doubling 10,
    // 10, 4.
    Vector3 inertia{mass * (sy * sy + sz * sz) / 12.0f, mass * (sx * sx + sz * sz) / 12.0f,
                    mass * (sx * sx + sy * sy) / 12.0f};
    inertia = Vector3{2.0f * inertia.x, 2.0f * inertia.y, 2.0f * inertia.z};
    // The optional attribute holds a factor per axis, not a replacement. A component of zero or
    // less leaves that axis as computed.
    if (const Vector3* moment = static_cast<const Vector3*>(attributes.GetAttributePointer(kMomentKey, 0))) {
        if (moment->x > 0.0f) inertia.x *= moment->x;
        if (moment->y > 0.0f) inertia.y *= moment->y;
        if (moment->z > 0.0f) inertia.z *= moment->z;
    }
    const Vector3 position{p.mMatrix.v3.x, p.mMatrix.v3.y, p.mMatrix.v3.z};
    if (simple) {
        RBSimpleParams record(position, kSmackableZero, kSmackableZero, p.mMatrix, radius, mass);
        LoadBehavior(BEHAVIOR_MECHANIC_RIGIDBODY, kSmackableBodyKey, record.mHeader);
    } else {
        // False just for an anchored prop that is not placeable scenery; the others start active.
        const bool startActive = !(mAnchored && !mPlaceable);
        RBComplexParams record(position, kSmackableZero, kSmackableZero, p.mMatrix, mass, inertia, half, bounds,
                               startActive, 0);
        LoadBehavior(BEHAVIOR_MECHANIC_RIGIDBODY, UCrc32(mPlaceable ? "RigidBody" : "RBSmackable"), record.mHeader);
        LoadBehavior(BEHAVIOR_MECHANIC_EFFECTS, kEffectsSmackable, Sim::Param());
        // Only a full body listens for collisions, and only when the layout names a listen key.
        // mListening records the registration so that Simplify or the destructor removes it once.
        if (LayoutAt<u32>(attributes, kListenKeyOffset) != 0) {
            Sim::Collision::AddListener(this, GetInstanceHandle(), "Smackable");
            mListening = true;
        }
    }
    // The list ends at the first index with no attribute. A zero key is an empty slot: it is
    // skipped but does not end the list.
    for (unsigned i = 0;; ++i) {
        const u32* key = static_cast<const u32*>(attributes.GetAttributePointer(kBehaviorsKey, i));
        if (key == nullptr) break;
        if (*key != 0) LoadBehavior(UCrc32(*key), UCrc32(*key), Sim::Param());
    }
    Attach(mModel);
    mManageTask = AddTask(4, kManageRate, 0.0f, Sim::kTaskEveryTick);
    // Gives the prop a weight before its first Manage call, because Rank may sort it earlier than
    // that.
    CalcSimplificationWeight();
    ProcessStimulus(kSpawnedStimulus);
}

// Also runs after Kill, which has already cleared mManageTask and mModel; the null tests here and
// in ReleaseModel keep either from being released twice.
Smackable::~Smackable() {
    DetachAll();
    if (mManageTask != nullptr) RemoveTask(mManageTask);
    ReleaseModel();
    ReleaseBehavior(BEHAVIOR_MECHANIC_EFFECTS);
    ReleaseBehavior(BEHAVIOR_MECHANIC_RIGIDBODY);
    if (mListening) Sim::Collision::RemoveListener(this, GetInstanceHandle());
    // This prop is still in the list while its destructor body runs, so a count of 1 means that no
    // other is left.
    if (UTL::Listable<Smackable, 160>::Count() == 1 && sManager != nullptr) {
        // The last one: the ranking has nothing left to do.
        delete sManager;
        sManager = nullptr;
    }
}

// A missing attribute reads as zero. Callers build on that: zero means no simplification by age,
// no exemption from the off-world check and no response to explosions.
template <class T>
T Smackable::Keyed(u32 key, unsigned index) const {
    const Attrib::Instance* a = GetAttributes();
    const void* p = a != nullptr ? a->GetAttributePointer(key, index) : nullptr;
    T v{};
    if (p != nullptr) std::memcpy(&v, p, sizeof v);
    return v;
}

void Smackable::ReleaseModel() {
    if (mModel == nullptr) return;
    IModel* model = mModel;
    // Cleared before the model is called, so if the release leads back into OnDetached, that finds
    // no model and does not kill the prop. Placeable scenery is let go without releasing its
    // model.
    mModel = nullptr;
    if (!mPlaceable) model->ReleaseModel();
}

// Refreshes the cached body pointers when the rigid body mechanic changes, as it does in the
// constructor and in Simplify. Other mechanics leave them alone.
void Smackable::OnBehaviorChange(const UCrc32& mechanic) {
    PhysicsObject::OnBehaviorChange(mechanic);
    if (!(mechanic == BEHAVIOR_MECHANIC_RIGIDBODY)) return;
    mCollisionBody = nullptr;
    mSimpleBody = nullptr;
    static_cast<const ISimable*>(this)->QueryInterface(&mSimpleBody);
    // Asked for only when there is no simple body, so at most one of the two pointers is set. The
    // rest of the class reads a non-null mCollisionBody as "this is a full body".
    if (mSimpleBody == nullptr) static_cast<const ISimable*>(this)->QueryInterface(&mCollisionBody);
    if (mCollisionBody != nullptr) {
        const float strength = LayoutAt<float>(*GetAttributes(), kAttachStrengthOffset);
        // Strength 0 means no attachment even for an anchored prop. A negative strength does
        // attach, with its value raised to 0.
        if (mAnchored && strength != 0.0f) mCollisionBody->AttachedToWorld(true, std::max(strength, 0.0f));
        // A centre of gravity node among the children of the bounds sets the centre explicitly;
        // without one the body distributes the mass itself.
        const CollisionGeometry::Collection* nodes = mBounds != nullptr ? mBounds->mCollection.Get() : nullptr;
        const CollisionGeometry::Bounds* cg =
            nodes != nullptr ? nodes->GetChild(mBounds, UCrc32(kCentreOfGravityNode)) : nullptr;
        if (cg != nullptr) {
            Vector3 at;
            cg->mPosition.Decompress(at);
            mCollisionBody->SetCenterOfGravity(at);
        } else {
            mCollisionBody->DistributeMass();
        }
    } else if (mSimpleBody != nullptr) {
        mSimpleBody->ModifyFlags(0, kSimpleBodyFlags);
        // Effects belong to full bodies only, so a prop that has become simple gives them up.
        ReleaseBehavior(BEHAVIOR_MECHANIC_EFFECTS);
    }
}

// ---- the tick and the management -------------------------------------------------------------

// The gravity of the prop's body specs, found as a full body finds them: the
// referenced collection, else the one named like the prop, else "default".
float Smackable::Gravity() const {
    Attrib::Key key = 0;
    if (const Attrib::Instance* a = GetAttributes()) {
        key = a->GetCollection();
        if (const void* ref = a->GetAttributePointer(Attrib::Gen::kRigidBodySpecsClass, 0))
            key = static_cast<const Attrib::RefSpec*>(ref)->GetCollectionKey();
    }
    Attrib::Gen::rigidbodyspecs specs(key, 0);
    if (!specs.IsValid()) specs = Attrib::Gen::rigidbodyspecs(stringhash32("default"), 0);
    return specs.GetLayout().GRAVITY;
}

// Ages the prop and tries to simplify it once it is older than mSimplifyTime. A refused attempt is
// repeated each tick, since the age stays above the limit; success ends it, as mCollisionBody is
// then null.
void Smackable::OnTaskSimulate(float dT) {
    mAge += dT;
    if (mCollisionBody != nullptr && mSimplifyTime > 0.0f && mSimplifyTime < mAge) Simplify();
    // Stored for ProcessDeath, which must not start its countdown while the prop is sinking.
    mDroppedOut = ProcessDropout(dT);
    if (mSimpleBody != nullptr) {
        IRigidBody* body = GetRigidBody();
        // Gravity is applied here as a force, hence the factor of mass: GRAVITY -10 on 5 kg gives
        // -50 along y. The sign comes from the specs, so a downward pull needs a negative value.
        body->ResolveForce(Vector3{0.0f, Gravity() * body->GetMass(), 0.0f});
    }
}

bool Smackable::OnTask(HSIMTASK task, float dT) {
    if (task == mManageTask) {
        Manage(dT);
        return true;
    }
    return PhysicsObject::OnTask(task, dT);
}

void Smackable::Manage(float dT) {
    // A true result means the prop was killed or has begun to sink, so the off-world check and the
    // weight no longer matter.
    if (ProcessDeath(dT)) return;
    ProcessOffWorld(dT);
    CalcSimplificationWeight();
}

bool Smackable::ProcessDeath(float dT) {
    // Candidates are full bodies that are not persistent or sinking and that either sleep without
    // ever having been hit by an object or are no longer modelled.
    const bool qualifies = !mPersistent && !mDroppedOut && mCollisionBody != nullptr &&
                           ((mCollisionBody->IsSleeping() && !mCollisionBody->HasHadObjectCollision()) ||
                            !mCollisionBody->IsModeling());
    if (!qualifies) {
        // Any call that fails the test restores the full delay, so the condition has to hold
        // without a break until the timer runs out.
        mDeathTimer = kDeathDelay;
        return false;
    }
    mDeathTimer -= dT;
    if (mDeathTimer > 0.0f) return false;
    // Sinking replaces immediate death when the prop supports it; ProcessDropout calls Kill once
    // the sinking is over.
    if (Dropout()) return true;
    const bool canRetrigger = mCollisionBody->IsInGroundContact() && mCollisionBody->IsSleeping();
    if (mModel != nullptr && canRetrigger) {
        ISceneryModel* scenery = nullptr;
        ITriggerableModel* triggerable = nullptr;
        // An anchored prop that never came loose goes back to being scenery. The pointer is
        // dropped without releasing the model, so Kill below does not release it either.
        if (mAnchored && mCollisionBody->IsAttachedToWorld() && mModel->QueryInterface(&scenery)) {
            scenery->RestoreScene();
            mModel = nullptr;
        } else if (mModel->QueryInterface(&triggerable)) {
            // A prop that came to rest elsewhere leaves its model behind as a trigger at the
            // present transform, ready to be hit again.
            UMath::Matrix4 m;
            GetTransform(m);
            triggerable->PlaceTrigger(m, true);
            IModel* model = mModel;
            // Cleared before Detach, because OnDetached kills the prop when the detached object is
            // still its model.
            mModel = nullptr;
            Detach(model);
        } else {
            ReleaseModel();
        }
    } else {
        ReleaseModel();
    }
    Kill();
    return true;
}

void Smackable::ProcessOffWorld(float dT) {
    const IRigidBody* body = GetRigidBody();
    // Inactive or non-integrating bodies are not checked. The time collected so far is kept, not
    // reset.
    if (body == nullptr || !body->IsActive() || !body->IsIntegrating()) return;
    if (Keyed<u8>(kNoOffWorldCheckKey) != 0) return;
    WWorldPos* ground = GetWPos();
    const Vector3& p = body->GetPosition();
    // On the world means that a face is found and the ground is not above the top of the body. At
    // height 3 with radius 0.5, ground at 3.2 still counts as on the world, while ground at 4
    // means the prop has fallen through.
    const bool onWorld = ground != nullptr && ground->FindClosestFace(p, true) &&
                         !(ground->HeightAtPoint(p) > p.y + body->GetRadius());
    if (onWorld) {
        mOffWorldTime = 0.0f;
        return;
    }
    // Adds up only over consecutive failures, because one good check resets it; a brief gap in the
    // ground does not kill the prop.
    mOffWorldTime += dT;
    if (mOffWorldTime >= kOffWorldTime) {
        ReleaseModel();
        Kill();
    }
}

// A higher weight is simplified sooner: far, small and unseen props go first. Distance 40, bias 10
// and radius 0.5 give 100 in view; out of view the bias doubles and the weight is 120. The value
// -1 marks props that Simplify would refuse anyway.
void Smackable::CalcSimplificationWeight() {
    const IRigidBody* body = GetRigidBody();
    if (mCollisionBody == nullptr || mPlaceable || body == nullptr) {
        mWeight = -1.0f;
        return;
    }
    float bias = float(Keyed<s32>(kSimplifyBiasKey));
    if (!InView()) bias *= 2.0f;
    mWeight = (DistanceToView() + bias) / body->GetRadius();
}

// Starts the sinking. Modeling and triggering are turned off first, and a prop still attached to
// the world is refused because it must not sink.
bool Smackable::Dropout() {
    if (mCollisionBody == nullptr || mDropTime <= 0.0f || mCollisionBody->IsAttachedToWorld()) return false;
    mCollisionBody->DisableModeling();
    mCollisionBody->DisableTriggering();
    mDropoutTimeLeft = mDropTime;
    return true;
}

// Lowers the body by speed times step, so 0.5 m/s over 0.02 s is 0.01 m. The tick that ends the
// sinking kills the prop and still returns true, which keeps mDroppedOut set.
bool Smackable::ProcessDropout(float dT) {
    if (mDropTime <= 0.0f || mDropoutTimeLeft <= 0.0f) return false;
    if (IRigidBody* body = GetRigidBody()) body->ModifyYPos(-mSinkRired * dT);
    mDropoutTimeLeft -= dT;
    if (mDropoutTimeLeft <= 0.0f) {
        mDropoutTimeLeft = 0.0f;
        Kill();
    }
    return true;
}

// ---- simplification --------------------------------------------------------------------------

bool Smackable::Simplify() {
    IRigidBody* body = GetRigidBody();
    if (mCollisionBody == nullptr || mPlaceable || body == nullptr) return false;
    // Position, velocities, matrix, radius and mass are all taken from the full body before it is
    // released below, as body must not be used after that. The simple body then carries on with
    // the same motion.
    const Vector3 position = body->GetPosition();
    if (!Sim::CanSpawnSimpleRigidBody(position, true)) return false;
    const Vector3 velocity = body->GetLinearVelocity(), spin = body->GetAngularVelocity();
    UMath::Matrix4 m;
    body->GetMatrix4(m);
    RBSimpleParams record(position, velocity, spin, m, body->GetRadius(), body->GetMass());
    ReleaseBehavior(BEHAVIOR_MECHANIC_RIGIDBODY);
    LoadBehavior(BEHAVIOR_MECHANIC_RIGIDBODY, kSmackableBodyKey, record.mHeader);
    ReleaseBehavior(BEHAVIOR_MECHANIC_EFFECTS);
    // Collision reports were for the full body only. Clearing the flag keeps the destructor from
    // removing the listener a second time.
    if (mListening) {
        Sim::Collision::RemoveListener(this, GetInstanceHandle());
        mListening = false;
    }
    CalcSimplificationWeight();
    return true;
}

// Walks the list in the order Rank left it, highest weight first, and stops at the first prop that
// agrees. False means that none could be simplified.
bool Smackable::TrySimplify() {
    for (Smackable* s : UTL::Listable<Smackable, 160>::GetList())
        if (s->Simplify()) return true;
    return false;
}

// Heaviest first. Equal weights, such as the many at -1, are ordered by handle, so the result does
// not depend on the previous order of the list.
bool Smackable::SimplifySort(const Smackable* a, const Smackable* b) {
    if (a->mWeight != b->mWeight) return a->mWeight > b->mWeight;
    return UTL::HandleToKey(a->GetInstanceHandle()) < UTL::HandleToKey(b->GetInstanceHandle());
}

void Smackable::Rank() {
    auto& list = UTL::Listable<Smackable, 160>::_mTable;
    std::sort(list.begin(), list.end(), &SimplifySort);
    // Only above the limit, and one prop per run, so an excess of three takes at least three runs.
    // Construct already acts at the limit because it is about to add a body.
    if (Smackable_RigidCount > kMaxFullBodies) TrySimplify();
}

// ---- what it shows and what reaches it ----------------------------------------------------------

void Smackable::Kill() {
    // Removing the task and clearing the handle means a second Kill, or the destructor after it,
    // finds nothing to remove.
    if (mManageTask != nullptr) {
        RemoveTask(mManageTask);
        mManageTask = nullptr;
    }
    ReleaseModel();
    if (mCollisionBody != nullptr) {
        mCollisionBody->DisableModeling();
        mCollisionBody->DisableTriggering();
    }
    if (mSimpleBody != nullptr) mSimpleBody->ModifyFlags(kKilledSimpleFlags, 0);
    PhysicsObject::Kill();
}

void Smackable::OnDetached(IAttachable* other) {
    IAttachable* model = nullptr;
    // The model is asked for its IAttachable interface because other is a pointer of that type;
    // only then do the two addresses compare correctly. Losing the model kills the prop unless it
    // is already released.
    if (mModel != nullptr && mModel->QueryInterface(&model) && model == other) {
        mModel = nullptr;
        if (!IsReleased()) Kill();
    }
    PhysicsObject::OnDetached(other);
}

bool Smackable::InView() const {
    const IRigidBody* body = GetRigidBody();
    // A body that is active but not integrating counts as visible whatever the model says, which
    // keeps its simplification bias from being doubled.
    if (body != nullptr && body->IsActive() && !body->IsIntegrating()) return true;
    return mModel != nullptr && mModel->InView();
}

HMODEL__* Smackable::GetModelHandle() const { return mModel != nullptr ? mModel->GetInstanceHandle() : nullptr; }

float Smackable::DistanceToView() const { return mModel != nullptr ? mModel->DistanceToView() : 0.0f; }

EventSequencer::Engine* Smackable::GetEventSequencer() {
    return mModel != nullptr ? mModel->GetEventSequencer() : nullptr;
}

bool Smackable::GetContextDebugName(char*, unsigned long) { return false; }

bool Smackable::GetDynamicData(const EventSequencer::System*, EventSys::DynamicData* data) {
    // The point stored by the latest OnCollision, with w = 1. OnCollision writes it before sending
    // any stimulus, so a sequencer that asks during the impact gets the current point.
    data->mUser.SetVector4(eventsys_user_dynamicdata::kPosition, mImpactData);
    return true;
}

void Smackable::OnCollision(const Sim::Collision::Info& info) {
    if (GetEventSequencer() == nullptr) return;
    const float relative = UMath::fpu::Length(info.mClosingVelocity);
    if (relative < kMinImpactSpeed) return;
    mImpactData = UMath::Vector4{info.mPosition.x, info.mPosition.y, info.mPosition.z, 1.0f};
    const HSIMABLE self = GetInstanceHandle();
    // The prop may be on either side of the report. Its own velocity is passed as the speed, and
    // the other side is looked up as the partner.
    if (info.mObjA == self) {
        mImpactVector = info.mObjAVel;
        OnImpact(UMath::fpu::Length(info.mObjAVel), relative, info.Type(), ISimable::FindInstance(info.mObjB));
    } else if (info.mObjB == self) {
        mImpactVector = info.mObjBVel;
        OnImpact(UMath::fpu::Length(info.mObjBVel), relative, info.Type(), ISimable::FindInstance(info.mObjA));
    }
}

float Smackable::ImpactValue(Sim::Collision::Info::Kind type, float speed) {
    constexpr float kMph100 = 44.703f; // m/s
    switch (type) {
    case Sim::Collision::Info::kObject:
    case Sim::Collision::Info::kWorld: return speed / kMph100;
    case Sim::Collision::Info::kGround: return speed / 10.0f;
    default: return 0.0f;
    }
}

// Gives 0 to 6. A value of 0.5 is level 3, and level 6 is reached only at 1 or more, since the
// value is clamped first.
unsigned Smackable::ImpactLevel(float value) { return unsigned(std::floor(6.0f * std::clamp(value, 0.0f, 1.0f))); }

// Object hits are graded by the prop's own speed, world and ground hits by the closing speed. One
// object hit can reach three systems: the object one, then the player and vehicle ones if the
// partner qualifies.
void Smackable::OnImpact(float speed, float relativeSpeed, Sim::Collision::Info::Kind type, ISimable* other) {
    using Kind = Sim::Collision::Info::Kind;
    switch (type) {
    case Sim::Collision::Info::kObject: {
        if (other == nullptr) return;
        const float value = ImpactValue(type, speed);
        DoImpactStimulus(kObjectImpactSystem, value);
        if (other->IsPlayer()) DoImpactStimulus(kPlayerImpactSystem, value);
        if (other->GetSimableType() == 1) DoImpactStimulus(kVehicleImpactSystem, value);
        return;
    }
    case Sim::Collision::Info::kWorld: DoImpactStimulus(kWorldImpactSystem, ImpactValue(Kind::kWorld, relativeSpeed)); return;
    case Sim::Collision::Info::kGround: DoImpactStimulus(kGroundImpactSystem, ImpactValue(Kind::kGround, relativeSpeed)); return;
    default: return;
    }
}

void Smackable::DoImpactStimulus(u32 system, float value) {
    EventSequencer::Engine* sequencer = GetEventSequencer();
    EventSequencer::System* s = sequencer != nullptr ? sequencer->FindSystem(EventSys::Hash32(system)) : nullptr;
    if (s == nullptr) return;
    const unsigned level = ImpactLevel(value);
    // Sends each level up to the reached one, so a strong hit also sets off the reactions to
    // weaker ones. Level 3 sends four stimuli, and even a value of 0 sends the first.
    for (unsigned i = 0; i <= level; ++i)
        s->ProcessStimulus(EventSys::Hash32(DamageZone::GetImpactStimulus(i)), Sim::GetTime(), this,
                           EventSequencer::QueueMode(2));
}

// Reacts only if bit 0 of the explosion's targets is set and the prop has a positive response
// factor. True means it reacted, even if no push was needed.
bool Smackable::OnExplosion(const Vector3& normal, const Vector3& point, float dT, IExplosion* explosion) {
    if (explosion == nullptr || (explosion->GetTargets() & 0x1u) == 0) return false;
    const float k = Keyed<float>(kExplosionResponseKey);
    if (k <= 0.0f) return false;
    IRigidBody* body = GetRigidBody();
    if (body != nullptr && dT > 0.0f) {
        const float target = k * explosion->GetExpansionRired();
        Vector3 v;
        body->GetPointVelocity(point, v);
        const float u = v.x * normal.x + v.y * normal.y + v.z * normal.z;
        // The push only makes up the missing speed along the normal and never slows a prop that is
        // already faster. With target 10, present speed 4, 5 kg and a step of 0.02 s the force is
        // 6 * 5 / 0.02 = 1500. The division is why dT has to be positive.
        if (u < target) {
            const float f = (target - u) * body->GetMass() / dT;
            body->ResolveForce(Vector3{normal.x * f, normal.y * f, normal.z * f}, point);
        }
    }
    if (EventSequencer::Engine* sequencer = GetEventSequencer()) {
        sequencer->ProcessStimulus(EventSys::Hash32(kExplodedStimulus), Sim::GetTime(), this, EventSequencer::QueueMode(2));
        if (explosion->HasDamage())
            sequencer->ProcessStimulus(EventSys::Hash32(kExplosionDamageStimulus), Sim::GetTime(), this,
                                       EventSequencer::QueueMode(2));
    }
    // The explosion's cause is told only when the prop has no cause of its own yet, so an earlier
    // one keeps the credit.
    if (GetCausality() == nullptr && explosion->GetCausality() != nullptr)
        if (ICause* cause = ICause::FindInstance(explosion->GetCausality())) cause->OnCausedExplosion(explosion, this);
    return true;
}
