// The tractor's hitch: making the trailer, joining and posing it, and letting
// it go.
#include "physics/vehicle/rb_tractor.h"
#include "physics/physics_math.h"

#include "physics/collision_bounds.h"
#include "physics/dynamics/articulation.h"
#include "physics/vehicle/pvehicle.h"
#include "physics/vehicle/vehicle_events.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/input.h"
#include "sim/iface/simable.h"
#include "sim/sim/attachable.h"

namespace {

// A null object gives a null interface, so callers test one result instead of each step of the
// lookup.
template <class I>
I* FindOn(const UCOM::Object* object) {
    return object != nullptr ? static_cast<I*>(object->_FindInterface(&I::_IIDName)) : nullptr;
}
template <class I>
I* FindOn(const IVehicle* vehicle) {
    return vehicle != nullptr ? FindOn<I>(vehicle->GetCOMObject()) : nullptr;
}


} // namespace

// The base body is built first, so CreateTrailer can already read the tractor's position and
// heading and join the new trailer to it.
RBTractor::RBTractor(const BehaviorParams& params, const RBComplexParams& record, State* state, IVehicle* vehicle)
    : RBVehicle(params, record, state, vehicle), IArticulatedVehicle(params.mOwner->GetCOMObject()) {
    mInput = FindOn<IInput>(params.mOwner->GetCOMObject());
    CreateTrailer();
}

// Lets go of the joint directly rather than through SetHitch(false), so destroying a tractor
// queues no detach events and leaves the trailer's brakes as they are. The joint is released while
// both bodies are still held, and only then is the trailer killed.
RBTractor::~RBTractor() {
    if (mHitched) {
        Dynamics::Articulation::Release(static_cast<IDynamicsEntity*>(this));
        mHitched = false;
    }
    KillTrailer();
    if (mTrailerTask != nullptr) RemoveTask(mTrailerTask);
    mTrailerTask = nullptr;
}

void RBTractor::CreateTrailer() {
    const Attrib::Instance* attributes = GetOwner()->GetAttributes();
    // A vehicle with no valid attributes, or with no "Trailer" reference in them, is simply left
    // without a trailer; AdoptTrailer can still give it one later.
    if (attributes == nullptr || !attributes->IsValid()) return;
    const auto* ref = static_cast<const Attrib::RefSpec*>(
        attributes->GetAttributePointer(Attrib::Gen::PVehicleKeys::Trailer, 0));
    const Attrib::Collection* collection = ref != nullptr ? ref->GetCollection() : nullptr;
    if (collection == nullptr) return;
    const Attrib::Gen::pvehicle trailerAttributes(collection, 0);
    const UMath::Vector3 heading = GetForwardVector();
    const UMath::Vector3 position = GetPosition();
    VehicleParams vp(kDriverClassTrailer, trailerAttributes, heading, position, nullptr, this, nullptr, 0);
    // What the object factory's "PVehicle" entry makes.
    ISimable* made = PVehicle::Construct(vp.mHeader);
    if (made == nullptr) return;
    IVehicle* trailer = FindOn<IVehicle>(made->GetCOMObject());
    // An object that is no vehicle can't be hitched, so it is killed here instead of being left in
    // the simulation without a holder.
    if (trailer == nullptr) {
        made->Kill();
        return;
    }
    AdoptTrailer(trailer);
}

void RBTractor::AdoptTrailer(IVehicle* trailer) {
    if (trailer == nullptr) return;
    // Has to be set before SetHitch, which looks up the bounds of mTrailer and then poses it.
    mTrailer = trailer;
    GetOwner()->Attach(trailer->GetSimable());
    SetHitch(true);
}

void RBTractor::KillTrailer() {
    if (mTrailer == nullptr) return;
    if (ISimable* simable = mTrailer->GetSimable()) simable->Kill();
    mTrailer = nullptr;
}

void RBTractor::SetHitch(bool hitched) {
    if (hitched) {
        CollisionGeometry::IBoundable* trailerBounds = FindOn<CollisionGeometry::IBoundable>(mTrailer);
        // Asking again while hitched makes no second joint, and a null trailer yields null bounds.
        // CreateJoint fills both hitch offsets, which is why Pose may only follow a successful
        // join.
        if (mTrailer != nullptr && !mHitched && trailerBounds != nullptr) {
            mHitched = CollisionGeometry::CreateJoint(static_cast<CollisionGeometry::IBoundable*>(this), kHitchNode,
                                                      trailerBounds, kHitchNode, &mTractorHitch, &mTrailerHitch, 0);
            if (mHitched) Pose();
        }
        // Started even when no joint was made: the task then keeps an unhitched trailer's brakes
        // at zero.
        if (mTrailerTask == nullptr) mTrailerTask = AddTask(4, 0.1f, 0.0f, Sim::kTaskEveryTick);
        return;
    }
    // Brakes, joint and events are handled once per unhitching; a second SetHitch(false) finds
    // mHitched clear and queues nothing. UpdateTrailer depends on that, since several of its
    // checks can fail in one call.
    if (mHitched && mTrailer != nullptr) {
        if (IInput* input = FindOn<IInput>(mTrailer)) {
            input->SetControlBrake(0.0f);
            input->SetControlHandBrake(0.0f);
        }
        Dynamics::Articulation::Release(static_cast<IDynamicsEntity*>(this));
        mHitched = false;
        // Each dropped when the queue is full; the unhitching stands.
        EJointDetached::Queue(GetOwner()->GetInstanceHandle());
        if (const ISimable* simable = mTrailer->GetSimable()) EJointDetached::Queue(simable->GetInstanceHandle());
    }
    if (mTrailerTask != nullptr) RemoveTask(mTrailerTask);
    mTrailerTask = nullptr;
}

bool RBTractor::Pose() {
    if (mTrailer == nullptr || !mHitched) return false;
    // A freshly posed trailer gets the full off-ground allowance again.
    mOffGroundTime = 0.0f;
    // The trailer takes the tractor's heading, so both offsets can be subtracted in one set of
    // axes and turned by the tractor's matrix. With hitches at z -1.5 and 2.0, d.z is -3.5: the
    // trailer's centre goes 3.5 behind the tractor's.
    const UMath::Vector3 d{mTractorHitch.x - mTrailerHitch.x, mTractorHitch.y - mTrailerHitch.y,
                           mTractorHitch.z - mTrailerHitch.z};
    const UMath::Matrix4& m = GetMatrix4();
    const UMath::Vector3& p = GetPosition();
    const UMath::Vector3 at{p.x + d.x * m.v0.x + d.y * m.v1.x + d.z * m.v2.x,
                            p.y + d.x * m.v0.y + d.y * m.v1.y + d.z * m.v2.y,
                            p.z + d.x * m.v0.z + d.y * m.v1.z + d.z * m.v2.z};
    return mTrailer->SetVehicleOnGround(at, GetForwardVector(), true);
}

bool RBTractor::OnTask(HSIMTASK task, float dt) {
    // Tasks other than the trailer's belong to the base class. The null test matters because
    // mTrailerTask is null while no trailer task runs.
    if (task == nullptr || task != mTrailerTask) return RBVehicle::OnTask(task, dt);
    if (mTrailer != nullptr && mTrailer->IsActive()) UpdateTrailer(dt);
    return true;
}

void RBTractor::UpdateTrailer(float dt) {
    IInput* trailerInput = FindOn<IInput>(mTrailer);
    if (mInput != nullptr && trailerInput != nullptr) {
        // An unhitched trailer gets zero rather than its last value, so it isn't left standing on
        // its brakes.
        trailerInput->SetControlBrake(mHitched ? mInput->GetControlBrake() : 0.0f);
        trailerInput->SetControlHandBrake(mHitched ? mInput->GetControlHandBrake() : 0.0f);
    }
    if (!mHitched) return;
    // Every check runs, whatever an earlier one did.
    const UMath::Vector3& up = GetUpVector();
    if (up.y < kTipLimit) SetHitch(false);
    if (const ICollisionBody* trailerBody = FindOn<ICollisionBody>(mTrailer)) {
        const UMath::Vector3& trailerUp = trailerBody->GetUpVector();
        if (trailerUp.y < kTipLimit) SetHitch(false);
        // Catches a jackknife in roll or pitch that neither tip limit sees: up axes leaning 20
        // degrees to opposite sides each have y 0.94, but their dot product is cos 40, about 0.77,
        // below 0.8.
        if (PhysicsMath::Dot(up, trailerUp) < kTwistLimit) SetHitch(false);
    }
    const IChassis* trailerChassis = FindOn<IChassis>(mTrailer);
    const IChassis* chassis = GetOwnerChassis();
    if (trailerChassis != nullptr && chassis != nullptr) {
        // Either vehicle with fewer than two wheels down runs the shared timer, and one check with
        // both down clears it, so only an unbroken stretch counts.
        if (trailerChassis->GetNumWheelsOnGround() < 2 || chassis->GetNumWheelsOnGround() < 2) mOffGroundTime += dt;
        else mOffGroundTime = 0.0f;
        if (mOffGroundTime > kOffGroundLimit) SetHitch(false);
    }
}

void RBTractor::PlaceObject(const UMath::Matrix4& orientation, const UMath::Vector3& position) {
    RBVehicle::PlaceObject(orientation, position);
    if (mTrailer == nullptr) return;
    SetHitch(true);
    // SetHitch poses only when it makes a new joint, so a trailer that was already hitched needs
    // this call to follow the tractor.
    Pose();
}

void RBTractor::ModifyCollision(const RigidBody& other, const Dynamics::Collision::Plane& plane,
                                Dynamics::Collision::Moment& moment) {
    RBVehicle::ModifyCollision(other, plane, moment);
    // Runs after the base class, which makes an animating car immobile; against an immobile body
    // the tractor must still take the reaction itself.
    if (!other.IsImmobile()) return;
    moment.Immobile = false;
    moment.ReleaseImpulse = 0.0f;
}

bool RBTractor::CanCollideWith(const RigidBody& other) const {
    // Compares the underlying objects, because the two owners are reached through different
    // interfaces whose pointers can't be compared directly.
    if (mTrailer != nullptr && mHitched && other.GetOwner() != nullptr &&
        other.GetOwner()->GetCOMObject() == mTrailer->GetCOMObject())
        return false;
    return RBVehicle::CanCollideWith(other);
}

void RBTractor::SetInvulnerability(eInvulnerablitiy mode, float time) {
    if (mTrailer != nullptr && mHitched)
        if (IRBVehicle* body = FindOn<IRBVehicle>(mTrailer)) body->SetInvulnerability(mode, time);
    RBVehicle::SetInvulnerability(mode, time);
}

void RBTractor::OnBehaviorChange(const UCrc32& mechanic) {
    // Looks the input up again when this mechanic changes, so that UpdateTrailer doesn't go on
    // reading the brakes through an old pointer.
    if (mechanic == BEHAVIOR_MECHANIC_AI) mInput = FindOn<IInput>(GetOwner()->GetCOMObject());
    RBVehicle::OnBehaviorChange(mechanic);
}

void RBTractor::OnOwnerDetached(IAttachable* object) {
    // Other attachments may come off without touching the trailer.
    if (mTrailer == nullptr || object == nullptr || object->GetCOMObject() != mTrailer->GetCOMObject()) return;
    KillTrailer();
}
