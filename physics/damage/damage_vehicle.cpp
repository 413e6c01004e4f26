// The damage behaviours: collisions to impacts, impacts to zone damage and
// stimuli, tyres, the police upright check and the handling penalty.
#include "physics/damage/damage_vehicle.h"
#include "physics/interface_lookup.h"

#include "data/dal_manager.h"
#include "foundation/memory/fast_mem.h"
#include "messages/message_ports.h"
#include "physics/rigid_body.h"
#include "physics/vehicle/rb_vehicle.h"
#include "physics/vehicle/vehicle_events.h"
#include "sim/events/event_dynamic_data.h"
#include "sim/iface/articulated_vehicle.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/cause.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/nis.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_surface.h"
#include "sim/sim/sim_system.h"

#include <cmath>
#include <new>

namespace {

constexpr const char kDamageName[] = "DamageVehicle";
constexpr const char kAttachmentName[] = "AttachmentSystem";
// A zone's level is stored in three bits, so this value has to stay within 0..7.
constexpr unsigned kVehicleDestroyedLevel = 6;
constexpr u32 kSmackableType = 2, kVehicleType = 1;
constexpr int kPoliceClass = 2;

// The car's damagespecs: the collection its own attribute names, else the one
// keyed like the car's collection, else "default".
const Attrib::Collection* PickSpecs(const ISimable* owner) {
    // A car without valid attributes goes straight to "default".
    const Attrib::Instance* car = owner != nullptr ? owner->GetAttributes() : nullptr;
    if (car != nullptr && car->IsValid()) {
        const auto* ref = static_cast<const Attrib::RefSpec*>(car->GetAttributePointer(Attrib::Gen::kDamageSpecsRefKey, 0));
        if (ref != nullptr) {
            // A reference that names a missing collection falls through to "default". The
            // collection keyed like the car is tried only when the car has no reference at all.
            const Attrib::Collection* named =
                Attrib::FindCollection(Attrib::Gen::kDamageSpecsClass, ref->GetCollectionKey());
            if (named != nullptr) return named;
        } else if (const Attrib::Collection* same =
                       Attrib::FindCollection(Attrib::Gen::kDamageSpecsClass, car->GetCollection())) {
            return same;
        }
    }
    // If this one is missing too, the specs read as zeros: the zero hit-point unit makes OnImpact
    // return early, and the zero recovery time turns shock off.
    return Attrib::FindCollection(Attrib::Gen::kDamageSpecsClass, stringhash32("default"));
}

// A prop's attributes as the damage reads them; zeros for anything else.
Attrib::Gen::smackable PropOf(const ISimable* other) {
    const Attrib::Instance* a = other != nullptr ? other->GetAttributes() : nullptr;
    const Attrib::Collection* c = a != nullptr ? a->GetConstCollection() : nullptr;
    // The class is checked before binding because the accessor reads the collection with the prop
    // layout, which fits no other class. A null collection gives NoVehicleDamage as 0, so such an
    // object can still damage the car.
    return Attrib::Gen::smackable(c != nullptr && a->GetClass() == Attrib::Gen::kSmackableClass ? c : nullptr, 0);
}

// Builds the packed word that mZoneDamage uses, three bits per zone with zone 0 lowest. Level 6
// puts 6 in zone 0 and 48 in zone 1, which makes 54 for those two. Ten zones take 30 of the 32
// bits, so there is no room for an eleventh.
u32 AllZonesAt(unsigned level) {
    u32 word = 0;
    for (unsigned z = 0; z < DamageZone::DZ_MAX; ++z) word |= u32(level) << (3 * z);
    return word;
}

} // namespace

// ---- DamageVehicle -------------------------------------------------------------

DamageVehicle::DamageVehicle(const BehaviorParams& params, unsigned extraInterfaces)
    : VehicleBehavior(params, extraInterfaces), IDamageable(params.mOwner->GetCOMObject()),
      IDamageableVehicle(params.mOwner->GetCOMObject()), mSpecs(PickSpecs(params.mOwner), 0),
      mShock(mSpecs.GetLayout().ShockRecoveryTime, mSpecs.GetLayout().ShockReferenceDV) {
    // The bodies are looked up before any listener is registered, because OnCollision drops every
    // hit while mRigidBody is null.
    FindBodies();
    ISimable* owner = GetOwner();
    if (IAttachmentSystem* attachments = InterfaceLookup::OwnerInterface<IAttachmentSystem>(owner)) {
        // The listener is a separate base of the attachment system, so a cross-cast is needed to
        // reach it. It gives null for a system that does not listen, and then nothing is
        // registered for it.
        mAttachmentListener = dynamic_cast<Sim::Collision::IListener*>(attachments);
        if (mAttachmentListener != nullptr)
            Sim::Collision::AddListener(mAttachmentListener, owner->GetInstanceHandle(), kAttachmentName);
    }
    Sim::Collision::AddListener(this, owner->GetInstanceHandle(), kDamageName);
}

DamageVehicle::~DamageVehicle() {
    // Both listeners were added under the owner's handle and are removed under the same one. The
    // owner must therefore still exist when this destructor runs.
    const HSIMABLE handle = GetOwner()->GetInstanceHandle();
    if (mAttachmentListener != nullptr) Sim::Collision::RemoveListener(mAttachmentListener, handle);
    Sim::Collision::RemoveListener(this, handle);
}

template <class T>
Behavior* DamageVehicle::ConstructAs(const BehaviorParams& params) {
    // Every rule reads the car through its owner's simable.
    if (params.mOwner == nullptr) return nullptr;
    return new T(params, 0);
}

Behavior* DamageVehicle::Construct(const BehaviorParams& params) { return ConstructAs<DamageVehicle>(params); }

// Either pointer may come out null, so each user tests it first. They are cached, and must be
// looked up again when the body is replaced.
void DamageVehicle::FindBodies() {
    mRigidBody = InterfaceLookup::OwnerInterface<IRigidBody>(GetOwner());
    mCollisionBody = InterfaceLookup::OwnerInterface<ICollisionBody>(GetOwner());
}

void DamageVehicle::OnBehaviorChange(const UCrc32& mechanic) {
    // A new rigid body makes the cached pointers stale. Other mechanics do not affect them.
    if (mechanic == BEHAVIOR_MECHANIC_RIGIDBODY) FindBodies();
}

// The mass turns the impulse into a velocity change: 15000 N s on 1500 kg is 10 m/s, which is half
// shock when ShockReferenceDV is 20.
void DamageVehicle::SetShockForce(float f) {
    if (mRigidBody == nullptr) return;
    mShock.SetShockForce(f, mRigidBody->GetMass());
}

// Turns a collision report into an impact on this car: filters slow contacts, works out the
// impulse, then calls OnImpact with the point, normal and surface of the car's own side.
void DamageVehicle::OnCollision(const Sim::Collision::Info& info) {
    const UMath::Vector3& v = info.mClosingVelocity;
    const float square = v.x * v.x + v.y * v.y + v.z * v.z;
    // A square this close to zero counts as no speed at all.
    const float speed = square > 0.00000000005f ? std::sqrt(square) : 0.0f;
    if (speed < 1.0f || mRigidBody == nullptr) return;
    const float mass = mRigidBody->GetMass();
    const HSIMABLE self = GetOwner()->GetInstanceHandle();
    // Velocity change times mass, starting from object A's change. The object branch below
    // replaces it when the car is B.
    float impulse = info.mObjADVel * mass;
    if (info.Type() == Sim::Collision::Info::kObject) {
        // Shock takes the reported impulse, not the one worked out here. It is applied before
        // OnImpact, so the camera distance and prop filters there do not hold it back.
        SetShockForce(info.mImpulse);
        // A 1200 kg car that is object B and changes by 3 m/s gets 3600, doubled to 7200.
        if (info.mObjB == self) impulse = info.mObjBDVel * mass;
        impulse *= 2.0f;
    }
    if (info.mObjA == self) {
        // Stored before OnImpact because the stimuli sent from there pass this object along, and
        // GetDynamicData answers with this velocity.
        mLastImpactVelocity = info.mObjAVel;
        OnImpact(info.mArmA, info.mNormal, impulse, speed, SimSurface(info.mObjASurface),
                 ISimable::FindInstance(info.mObjB));
    } else if (info.mObjB == self) {
        mLastImpactVelocity = info.mObjBVel;
        // The normal is reversed for object B, so OnImpact sees it in the same sense whichever
        // side the car is on.
        const UMath::Vector3 n{-info.mNormal.x, -info.mNormal.y, -info.mNormal.z};
        OnImpact(info.mArmB, n, impulse, speed, SimSurface(info.mObjBSurface), ISimable::FindInstance(info.mObjA));
    }
}

// Grades one impact and applies it to the zone it struck. The early returns leave both the zone
// levels and the event systems untouched.
void DamageVehicle::OnImpact(const UMath::Vector3& localPoint, const UMath::Vector3& normal, float impulse, float,
                             const SimSurface&, ISimable* other) {
    const Attrib::Gen::DamageSpecsLayout& specs = mSpecs.GetLayout();
    // Skips zone damage on cars too far from the camera. The overall damage value is kept by the
    // attachment system and does not depend on this test.
    if (specs.CameraDistanceLimit > 0.0f &&
        Sim::DistanceToCamera(GetOwner()->GetPosition()) > specs.CameraDistanceLimit)
        return;
    if (other != nullptr && other->GetSimableType() == kSmackableType && PropOf(other).GetLayout().NoVehicleDamage != 0)
        return;
    // With HitPointScale 2 the unit is 2000, so an impulse of 6000 in a zone of sensitivity 1.5
    // has severity 4.5. The negated test below turns away a zero unit before the division.
    const float unit = 1000.0f * specs.HitPointScale;
    if (!(unit > 0.0f) || mRigidBody == nullptr) return;

    UMath::Vector3 d;
    mRigidBody->GetDimension(d);
    UMath::Vector3 n = normal;
    // The contact point is already in the car's frame but the normal is in world space. Both must
    // share one frame before the zone is classified.
    mRigidBody->ConvertWorldToLocal(n, false);
    const DamageZone::ID zone = DamageZone::Classify(localPoint, n, d);
    const float severity = impulse / unit * specs.Zones[zone].Sensitivity;

    DamageZone::Other who;
    // For props, the ground and anything else that is not a vehicle, who keeps its starting
    // values.
    if (other != nullptr && other->GetSimableType() == kVehicleType) {
        who.mVehicle = true;
        const IVehicle* vehicle = InterfaceLookup::OwnerInterface<IVehicle>(other);
        who.mCop = vehicle != nullptr && vehicle->GetDriverClass() == kPoliceClass;
        who.mPlayer = other->IsPlayer();
    }
    const unsigned current = ZoneLevel(mZoneDamage, zone);
    // The plan holds the stimuli to send and the level to store. It depends on the zone's present
    // level, so that is read before anything changes.
    const DamageZone::Plan plan = DamageZone::PlanImpact(who, DamageZone::Grade(severity), current, CanDamageVisuals());
    const float t = Sim::GetTime();
    // All stimuli of one impact share a single time stamp and go out in the plan's order.
    for (unsigned i = 0; i < plan.mCount; ++i) ProcessZoneStimulus(zone, plan.mKeys[i], t);
    // Clears the zone's three bits, then writes the new level. For zone 2 the shift is 6: the mask
    // removes 0x1C0 and level 4 adds 0x100. Without the clearing, old bits would mix into the new
    // level.
    if (plan.mNewLevel != current)
        mZoneDamage = (mZoneDamage & ~(7u << (3 * zone))) | (u32(plan.mNewLevel) << (3 * zone));
}

// Sends the stimulus only to the event system named after the zone. Returns false when the car has
// no sequencer, the zone has no name or the system is not found.
bool DamageVehicle::ProcessZoneStimulus(DamageZone::ID zone, u32 stimulus, float time) {
    EventSequencer::Engine* engine = GetOwner()->GetEventSequencer();
    const char* name = DamageZone::GetSystemName(zone);
    EventSequencer::System* system = engine != nullptr && name != nullptr ? engine->FindSystem(EventSys::Hash32(name)) : nullptr;
    if (system == nullptr) return false;
    system->ProcessStimulus(EventSys::Hash32(stimulus), time, this, EventSequencer::QUEUE_ALLOW);
    return true;
}

// Sends the stimulus to the car's whole sequencer instead of one zone's system, and does nothing
// when there is none.
void DamageVehicle::ProcessStimulus(u32 stimulus, float time) {
    if (EventSequencer::Engine* engine = GetOwner()->GetEventSequencer())
        engine->ProcessStimulus(EventSys::Hash32(stimulus), time, this, EventSequencer::QUEUE_ALLOW);
}

// The asking system is ignored: each one gets the velocity of the car's latest impact, with 1 in
// the fourth component.
bool DamageVehicle::GetDynamicData(const EventSequencer::System*, EventSys::DynamicData* data) {
    const UMath::Vector3& v = mLastImpactVelocity;
    data->mUser.SetVector4(eventsys_user_dynamicdata::kLinearVelocity, UMath::Vector4{v.x, v.y, v.z, 1.0f});
    return true;
}

// Sets each zone to the destroyed level directly, without sending stimuli. It does nothing while
// visual damage is off.
void DamageVehicle::Destroy() {
    if (CanDamageVisuals()) mZoneDamage = AllZonesAt(kVehicleDestroyedLevel);
}

// Clears the car's own state first and then sends the reset stimulus, so whatever reacts to it
// finds the zones and lights already repaired. The racer and police versions call this before
// clearing what they add.
void DamageVehicle::ResetDamagePrivate() {
    mLightsDamaged = mLightsCracked = mWindowsDamaged = mWindowsCracked = 0;
    mZoneDamage = 0;
    mShock.Reset();
    ProcessStimulus(DamageZone::kStimulusResetDamage, Sim::GetTime());
    // The engine's repair is not yet reachable through IEngineDamage.
    if (IArticulatedVehicle* tractor = InterfaceLookup::OwnerInterface<IArticulatedVehicle>(GetOwner())) {
        // A tractor passes the reset on to its trailer. Going through the trailer's IDamageReset
        // clears its overall damage value as well as its zones.
        const IVehicle* trailer = tractor->GetTrailer();
        if (trailer != nullptr)
            if (IDamageReset* reset = InterfaceLookup::OwnerInterface<IDamageReset>(trailer->GetSimable()))
                reset->ResetDamage();
    }
}

// ---- DamageRacer ---------------------------------------------------------------

DamageRacer::DamageRacer(const BehaviorParams& params, unsigned extraInterfaces)
    : DamageVehicle(params, extraInterfaces), ISpikeable(params.mOwner->GetCOMObject()),
      IWheelDamage(params.mOwner->GetCOMObject()) {
    // May be null; OnTaskSimulate then leaves the tyres alone until a suspension change finds a
    // chassis.
    mChassis = InterfaceLookup::OwnerInterface<IChassis>(GetOwner());
}

Behavior* DamageRacer::Construct(const BehaviorParams& params) { return ConstructAs<DamageRacer>(params); }

// Visual damage follows the player's option. An option that cannot be read counts as off.
bool DamageRacer::CanDamageVisuals() const {
    int on = 0;
    return gTheDALManager.GetInt(kDamageOptionKey, on) && on != 0;
}

void DamageRacer::Puncture(unsigned w) {
    // No car's tyres are run-flat.
    if (mTires.Puncture(w, false)) ETirePunctured::Queue(GetOwner()->GetInstanceHandle(), w);
}

void DamageRacer::OnTaskSimulate(float dT) {
    if (mChassis != nullptr) {
        // Deflate returns one bit per wheel that has just blown: 5 means wheels 0 and 2, and each
        // gets its own event.
        const unsigned blown = mTires.Deflate(dT);
        for (unsigned w = 0; w < TireDamage::kWheels; ++w)
            if ((blown & (1u << w)) != 0) ETireBlown::Queue(GetOwner()->GetInstanceHandle(), w);
    }
    DamageVehicle::OnTaskSimulate(dT);
}

void DamageRacer::OnBehaviorChange(const UCrc32& mechanic) {
    if (mechanic == BEHAVIOR_MECHANIC_SUSPENSION) mChassis = InterfaceLookup::OwnerInterface<IChassis>(GetOwner());
    // The base must still see the change, since it refreshes the body pointers when the rigid body
    // is the one replaced.
    DamageVehicle::OnBehaviorChange(mechanic);
}

void DamageRacer::ResetDamagePrivate() {
    DamageVehicle::ResetDamagePrivate();
    mTires.Reset();
}

// ---- DamageCopCar --------------------------------------------------------------

DamageCopCar::DamageCopCar(const BehaviorParams& params, unsigned extraInterfaces)
    : DamageVehicle(params, extraInterfaces) {
    // The handle is kept so that OnTask can recognise the task and the destructor can remove it.
    mUprightTask = AddTask(4, 0.1f, 0.0f, Sim::kTaskOnceAFrame);
}

DamageCopCar::~DamageCopCar() {
    if (mUprightTask != nullptr) RemoveTask(mUprightTask);
}

Behavior* DamageCopCar::Construct(const BehaviorParams& params) { return ConstructAs<DamageCopCar>(params); }

// Returns true for the upright task even when the check is skipped, and false for tasks that are
// not its own.
bool DamageCopCar::OnTask(HSIMTASK task, float dT) {
    if (task != mUprightTask || task == nullptr) return false;
    const IVehicle* vehicle = GetVehicle();
    // While the car is animated, a scripted scene exists or the behaviour is paused, the
    // not-upright time stands still: it neither grows nor clears. A missing vehicle interface
    // counts as not animating.
    if ((vehicle == nullptr || !vehicle->IsAnimating()) && !INIS::Exists() && !IsPaused()) CheckUpright(dT);
    return true;
}

void DamageCopCar::CheckUpright(float dT) {
    const IChassis* chassis = InterfaceLookup::OwnerInterface<IChassis>(GetOwner());
    const ICollisionBody* body = GetCollisionBody();
    // Leaves the timer unchanged when there is no chassis or body, or the body is not being
    // modelled.
    if (chassis == nullptr || body == nullptr || !body->IsModeling()) return;
    const UMath::Vector3& up = body->GetUpVector();
    const UMath::Vector4& ground = body->GetGroundNormal();
    // For unit vectors this is the cosine of the angle between the car's up axis and the ground
    // normal, so 0.5 is a tilt of 60 degrees. A car on a steep slope can pass by this test even
    // when its up.y is below 0.5.
    const float onGround = up.x * ground.x + up.y * ground.y + up.z * ground.z;
    const bool upright =
        chassis->GetNumWheelsOnGround() == chassis->GetNumWheels() || onGround >= 0.5f || up.y >= 0.5f;
    // One upright check clears the time, so only an unbroken spell off the wheels reaches the
    // limit.
    mNotUprightTime = upright ? 0.0f : mNotUprightTime + dT;
    if (mNotUprightTime > kUprightLimit) Destroy();
    if (upright) return;
    // Rolled by the first player's car: wrecked at once.
    const IModel* model = GetOwner()->GetModel();
    const ICause* cause = model != nullptr ? ICause::FindInstance(model->GetCausality()) : nullptr;
    const IVehicle* player = IVehicle::First(VEHICLE_PLAYERS);
    // The cause and the vehicle are different interfaces, so their pointers cannot be compared
    // directly. The COM object behind both tells whether they are the same car.
    if (cause != nullptr && player != nullptr && cause->GetCOMObject() == player->GetCOMObject()) Destroy();
}

void DamageCopCar::OnImpact(const UMath::Vector3& localPoint, const UMath::Vector3& normal, float impulse,
                            float speed, const SimSurface& surface, ISimable* other) {
    if (other != nullptr && other->GetSimableType() == kSmackableType) {
        // Only an immovable or a heavy prop hurts a police car.
        const IRigidBody* prop = other->GetRigidBody();
        // Simple bodies must be turned away here, before the cast below, which takes the prop for
        // a full RigidBody.
        if (prop == nullptr || prop->IsSimple()) return;
        const RigidBody* body = static_cast<const RigidBody*>(prop);
        // An immovable prop counts at any mass, while a movable one has to weigh more than
        // kHeavySmackable. Shock is not filtered here, as OnCollision has already applied it.
        if (!body->IsImmobile() && !(prop->GetMass() > kHeavySmackable)) return;
    }
    DamageVehicle::OnImpact(localPoint, normal, impulse, speed, surface, other);
}

void DamageCopCar::ResetDamagePrivate() {
    DamageVehicle::ResetDamagePrivate();
    // Without this, a car reset while lying over would carry its old time into the next check.
    mNotUprightTime = 0.0f;
}

// ---- DamagePhysics -------------------------------------------------------------

DamagePhysics::DamagePhysics(const BehaviorParams& params, const DamagePhysicsParams* record)
    : Behavior(params, 0), IDamagePhysics(params.mOwner->GetCOMObject()) {
    // Without a record, mParams keeps its starting values.
    if (record != nullptr) mParams = *record;
    // Listens on the port that AttachSystemInPhysicsSD::Notify sends to. The handler holds this
    // pointer, so the destructor has to destroy it.
    mHandler = Verude::Handler::Create<MNotifyCarDamage, DamagePhysics, DamagePhysics>(
        this, &DamagePhysics::OnCarDamage, Verude::kPortOverallDamage, 0);
}

DamagePhysics::~DamagePhysics() { Verude::Handler::Destroy(mHandler); }

Behavior* DamagePhysics::Construct(const BehaviorParams& params) {
    if (params.mOwner == nullptr) return nullptr;
    // The source pointer is untyped, so its type tag is checked before the cast. Parameters of
    // another type count as no record.
    const DamagePhysicsParams* record = params.mParams.mType == DamagePhysicsParams::kType
                                            ? static_cast<const DamagePhysicsParams*>(params.mParams.mSource)
                                            : nullptr;
    return new DamagePhysics(params, record);
}

void DamagePhysics::OnCarDamage(const MNotifyCarDamage& message) {
    // The announcements of all cars arrive on the same port, so those about other cars are dropped
    // here.
    if (ISimable::FindInstance(message.GetObject()) != GetOwner()) return;
    const IAttachmentSystem* attachments = InterfaceLookup::OwnerInterface<IAttachmentSystem>(GetOwner());
    if (attachments == nullptr) return;
    // The value is read when the message is delivered, so after several queued hits the first
    // message already sees the latest total. The cast drops the fraction: 1.9 gives level 1, and
    // anything from 0 to below 1 gives level 0.
    SetDamageLevel(int(attachments->GetCarDamageValue()));
}
