// The vehicle rigid bodies: what a car's body adds to the rigid body in its
// tick, its collision filters and its object, world and ground reactions.
#include "physics/vehicle/rb_vehicle.h"
#include "physics/vehicle/rb_tractor.h"

#include "data/dal_manager.h"
#include "physics/dynamics/rigid_body_math.h"
#include "physics/physics_math.h"
#include "physics/smackable_format.h"
#include "sim/iface/chassis.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_random.h"
#include "sim/sim/sim_system.h"

#include <cmath>

using UMath::Vector3;
using Dynamics::Collision::Moment;
using Dynamics::Collision::Plane;
using UMath::Vector4;

// The three tweaks work as switches: any value other than zero turns the step on. As set here, the
// last one is off, so the plastic restitution in ModifyGroundCollision isn't applied.
float RBVehicle::Tweak_UsePreCollisionCGAdjustment = 1.0f;
float RBVehicle::Tweak_UseVehicleGroundPostCollisionReaction = 1.0f;
float RBVehicle::Tweak_UsePlasticCollisionWithGround = 0.0f;

namespace {

// Guards divisions and square roots below against values that are zero or nearly so.
constexpr float kVehicleTiny = 0.00000000005f;

using RigidBodyMath::operator+;
using RigidBodyMath::operator-;
using RigidBodyMath::operator*;
// Bit in the record's world collision mask that turns off contacts with other vehicles for the
// life of the body.
constexpr u32 kNoVehicleCollisionsMask = 0x20;

IVehicle* FindVehicle(const ISimable* owner) {
    IVehicle* vehicle = nullptr;
    if (owner != nullptr) owner->QueryInterface(&vehicle);
    return vehicle;
}

IChassis* FindChassis(const ISimable* owner) {
    IChassis* chassis = nullptr;
    if (owner != nullptr) owner->QueryInterface(&chassis);
    return chassis;
}

// A draw in [0, x) from the simulation's generator, so that replays repeat it.
float SimDraw(float x) { return x * float(Sim::GetRandom()->Generate()) * (1.0f / 65536.0f); }

} // namespace

// Shared by all the vehicle bodies. The vehicle is looked up first, so an owner without one is
// refused before any state has been taken. Once BeginConstruct has handed out a state, it must end
// up either in a body or back through AbandonConstruct. The record is read only after that state
// is known to be there.
template <class T>
Behavior* RBVehicle::ConstructAs(const BehaviorParams& params) {
    IVehicle* vehicle = FindVehicle(params.mOwner);
    if (vehicle == nullptr) return nullptr;
    const RBComplexParams* record = nullptr;
    State* state = BeginConstruct(params, record);
    if (state == nullptr) return nullptr;
    T* body = new T(params, *record, state, vehicle);
    if (body == nullptr) AbandonConstruct(state);
    return body;
}

Behavior* RBVehicle::Construct(const BehaviorParams& params) { return ConstructAs<RBVehicle>(params); }
Behavior* RBTrailer::Construct(const BehaviorParams& params) { return ConstructAs<RBTrailer>(params); }
Behavior* RBCop::Construct(const BehaviorParams& params) { return ConstructAs<RBCop>(params); }
Behavior* RBGhost::Construct(const BehaviorParams& params) { return ConstructAs<RBGhost>(params); }
Behavior* RBTractor::Construct(const BehaviorParams& params) { return ConstructAs<RBTractor>(params); }

RBVehicle::RBVehicle(const BehaviorParams& params, const RBComplexParams& record, State* state, IVehicle* vehicle)
    : RigidBody(params, record, state), IRBVehicle(params.mOwner->GetCOMObject()), mOwnerVehicle(vehicle),
      mOwnerChassis(FindChassis(params.mOwner)),
      mVehicleCollisions((record.mWorldCollisionMask & kNoVehicleCollisionsMask) == 0) {}

RBVehicle::~RBVehicle() {}

// Only noted here; DoIntegration applies it after its next step. A second call before then
// replaces the first.
void RBVehicle::SetTargetPosition(const Vector3& position) {
    mTargetPosition = position;
    mTargetPending = true;
}

// Replaces whatever mode and time were left, even if the new time is shorter.
void RBVehicle::SetInvulnerability(eInvulnerablitiy mode, float time) {
    mInvulnerabilityMode = mode;
    mInvulnerabilityTime = time;
}

void RBVehicle::SetReactions(int driverClass, const Attrib::Collection* reactions) {
    if (driverClass < 0 || driverClass >= kDriverClassCount) return;
    mReactions[driverClass].Change(reactions);
}

const Attrib::Collection* RBVehicle::GetReactions(int driverClass) const {
    if (driverClass < 0 || driverClass >= kDriverClassCount) return nullptr;
    return mReactions[driverClass].GetConstCollection();
}

bool RBVehicle::IsPlayerCar() const { return GetOwner()->IsPlayer(); }

unsigned RBVehicle::WheelsOnGround() const { return mOwnerChassis ? mOwnerChassis->GetNumWheelsOnGround() : 0; }

void RBVehicle::OnTaskSimulate(float dt) {
    ++mTickCount;
    // The countdown waits until more than a second has passed since the last refused contact. With
    // a refusal at time 5.0 it resumes only after 6.0, so protection can't run out while two
    // bodies are still inside each other.
    if (mInvulnerabilityMode != INVULNERABLE_NONE && Sim::GetTime() > mLastPenetrationTime + 1.0f) {
        mInvulnerabilityTime -= dt;
        if (!(mInvulnerabilityTime > 0.0f)) {
            mInvulnerabilityTime = 0.0f;
            mInvulnerabilityMode = INVULNERABLE_NONE;
        }
    }
    // Only a destroyed car that isn't a player's can rest, and only with more than half its wheels
    // down: 3 of 4, since 4 / 2 is 2 and the test is strict. One tick that fails starts the time
    // over.
    const bool resting = mOwnerChassis != nullptr && mOwnerVehicle->IsDestroyed() && !IsPlayerCar() &&
                         mOwnerChassis->GetNumWheelsOnGround() > mOwnerChassis->GetNumWheels() / 2;
    mRestTime = resting ? mRestTime + dt : 0.0f;
}

void RBVehicle::OnBehaviorChange(const UCrc32& mechanic) {
    // The chassis pointer is cached, so it is looked up again when the suspension changes. It may
    // become null, which the wheel counts here treat as no wheel down.
    if (mechanic == BEHAVIOR_MECHANIC_SUSPENSION) mOwnerChassis = FindChassis(GetOwner());
}

u32 RBVehicle::GetTriggerFlags() const {
    const u32 flags = RigidBody::GetTriggerFlags();
    // Zero from the base stays zero; the vehicle bits are only added to a body that already has
    // trigger flags.
    if (flags == 0) return 0;
    return flags | 0x20u | (IsPlayerCar() ? 0x4u : 0x8u) |
           (mOwnerVehicle->GetDriverClass() == kDriverClassPolice ? 0x20000u : 0u);
}

void RBVehicle::PlaceObject(const UMath::Matrix4& orientation, const Vector3& position) {
    RigidBody::PlaceObject(orientation, position);
    mRestTime = 0.0f;
}

// Names the base's count on purpose: this class's own GetNumContactPoints already includes the
// wheels.
bool RBVehicle::IsInGroundContact() const { return WheelsOnGround() != 0 || RigidBody::GetNumContactPoints() != 0; }

unsigned RBVehicle::GetNumContactPoints() const { return WheelsOnGround() + RigidBody::GetNumContactPoints(); }

bool RBVehicle::DoPenetration(const RigidBody&) const {
    if (mInvulnerabilityMode == INVULNERABLE_NONE) return true;
    // The contact is refused on both sides; the stamp holds the countdown.
    const_cast<RBVehicle*>(this)->mLastPenetrationTime = Sim::GetTime();
    return false;
}

bool RBVehicle::ShouldSleep() const {
    if (mOwnerVehicle->IsAnimating()) return false;
    if (HasHadObjectCollision()) return false;
    // Rest time grows only for wrecks that aren't a player's, so any other car with a wheel down
    // stays awake. A wreck has to lie still on its wheels for 2.0 s first, while a car with no
    // wheel down goes straight to the base's test.
    if (WheelsOnGround() != 0 && mRestTime < 2.0f) return false;
    return RigidBody::ShouldSleep();
}

bool RBVehicle::CanCollideWith(const RigidBody& other) const {
    if (!mObjectCollisions) return false;
    const ISimable* otherOwner = other.GetOwner();
    // Parts of one object (a null handle is no owner, so not a shared one).
    const HSIMABLE mine = GetOwner()->GetOwnerHandle();
    // Parts of the same owner are kept apart only while the other part isn't integrating; once it
    // moves on its own it can be hit.
    if (mine != nullptr && otherOwner != nullptr && mine == otherOwner->GetOwnerHandle() && !other.IsIntegrating())
        return false;
    if (other.GetSimableType() == kVehicle && !mVehicleCollisions) return false;
    return RigidBody::CanCollideWith(other);
}

// Thins out world tests for driver class 1 until the car has hit something. Compared as squares:
// below speed 2 it is tested on one tick in four, below 15 on one in two, and from 15 up on each
// tick. Speed 10 gives 100, so every second tick. The tick count comes from OnTaskSimulate.
bool RBVehicle::CanCollideWithWorld() const {
    if (mOwnerVehicle->GetDriverClass() == 1 && !HasHadCollision()) {
        const float s2 = UMath::fpu::LengthSquare(GetLinearVelocity());
        if (s2 < 4.0f) {
            if (mTickCount % 4 != 0) return false;
        } else if (s2 < 225.0f) {
            if (mTickCount % 2 != 0) return false;
        }
    }
    // A player's car skips the base's filter, but not the thinning above.
    if (IsPlayerCar()) return true;
    return RigidBody::CanCollideWithWorld();
}

// With 4 of 4 wheels down the body itself needs no ground contact; at 3 of 4, or after hitting an
// object, the base decides again.
bool RBVehicle::CanCollideWithGround() const {
    // An AI car its suspension carries on all (more than two) wheels.
    if (!IsPlayerCar() && mOwnerChassis != nullptr && mOwnerChassis->GetNumWheels() > 2 &&
        mOwnerChassis->GetNumWheelsOnGround() == mOwnerChassis->GetNumWheels() && !HasHadObjectCollision())
        return false;
    return RigidBody::CanCollideWithGround();
}

void RBVehicle::DoIntegration(float dt) {
    RigidBody::DoIntegration(dt);
    if (!mTargetPending) return;
    // Done after the base's step, so the body ends exactly on the target with no movement from
    // this step added. Its velocities are left alone.
    SetPosition(mTargetPosition);
    mTargetPending = false;
}

void RBVehicle::OnBeginFrame(float dt) {
    // No car replay plays back in this build, so only the car's own state
    // decides the staging hold.
    if (!mOwnerVehicle->IsStaging() || !IsModeling() || mOwnerVehicle->IsAnimating()) {
        RigidBody::OnBeginFrame(dt);
        return;
    }
    // Taken before the base moves the body, as x and z are put back to these values below.
    const Vector3 p0 = GetPosition();
    RigidBody::OnBeginFrame(dt);
    Vector3 linear = GetLinearVelocity();
    Vector3 angular = GetAngularVelocity();
    // The hold is in the car's own axes: it loses sideways and forward speed and its yaw, but
    // keeps vertical motion, pitch and roll. The car can therefore still settle or rock on its
    // suspension while it stays on its spot.
    ConvertWorldToLocal(linear, false);
    ConvertWorldToLocal(angular, false);
    linear.x = 0.0f;
    linear.z = 0.0f;
    angular.y = 0.0f;
    ConvertLocalToWorld(linear, false);
    ConvertLocalToWorld(angular, false);
    SetPosition(Vector3{p0.x, GetPosition().y, p0.z});
    SetAngularVelocity(angular);
    SetLinearVelocity(linear);
}

// Picks one of four entries. A contact ahead of the centre counts as front. A normal more than
// about 45 degrees from the forward axis counts as a side hit, whichever way it points, because of
// the absolute value. A contact ahead with a normal square to forward has dot product 0 and gives
// FrontSide. The caller checks that the class is in range and its reactions are valid.
const Attrib::Gen::CollisionReaction& RBVehicle::ChooseReaction(int driverClass, const Plane& plane) const {
    const Vector3 forward = GetForwardVector();
    const Vector3 d = plane.Point - GetPosition();
    const bool front = RigidBodyMath::Dot(d, forward) > 0.0f;
    const bool side = std::fabs(RigidBodyMath::Dot(plane.Normal, forward)) < 0.707f;
    const Attrib::Gen::CollisionReactionsLayout& r = mReactions[driverClass].GetLayout();
    if (front) return side ? r.FrontSide : r.Front;
    return side ? r.RearSide : r.Rear;
}

void RBVehicle::ApplyReaction(const Attrib::Gen::CollisionReaction& r, Moment& moment) {
    // Kept between 0 and 1, so 0.8 with 0.5 added gives 1.0 and a reaction can't add energy.
    moment.Restitution = PhysicsMath::ClampRange(moment.Restitution + r.AddRestitution, 0.0f, 1.0f);
    // Inertia and mass take the same factor, which keeps the body's resistance to turning in step
    // with its weight. A scale of zero or less means no change.
    if (r.MassScale > 0.0f) {
        moment.SetInertia(moment.Inertia * r.MassScale);
        moment.SetMass(moment.Mass * r.MassScale);
    }
    moment.SetCG(Vector3{moment.CG.x, moment.CG.y + r.LiftCG, moment.CG.z + r.ShiftCG});
}

void RBVehicle::ModifyCollision(const RigidBody& other, const Plane& plane, Moment& moment) {
    RigidBody::ModifyCollision(other, plane, moment);
    const ISimable* otherOwner = other.GetOwner();
    // The branches exclude each other, so an animating car is immobile whatever it meets and gets
    // no class reaction.
    if (mOwnerVehicle->IsAnimating()) {
        moment.Immobile = true;
        moment.ReleaseImpulse = 0.0f;
    } else if (other.GetSimableType() == kVehicle) {
        const IVehicle* otherVehicle = FindVehicle(otherOwner);
        const int c = otherVehicle != nullptr ? otherVehicle->GetDriverClass() : -1;
        // The reaction is chosen by the other car's driver class, not this one's. A missing
        // vehicle gives -1, which fails the range test, and a class without reactions leaves the
        // moment as it was.
        if (c >= 0 && c < kDriverClassCount && mReactions[c].IsValid()) ApplyReaction(ChooseReaction(c, plane), moment);
    } else if (other.GetSimableType() == kSmackable && !other.IsImmobile() && otherOwner != nullptr) {
        // A prop that cannot deflect the car takes the whole reaction.
        const Attrib::Instance* attributes = otherOwner->GetAttributes();
        const Attrib::Collection* c = attributes ? attributes->GetConstCollection() : nullptr;
        const Attrib::Gen::smackable props(c != nullptr && attributes->GetClass() == Attrib::Gen::kSmackableClass
                                               ? c
                                               : nullptr,
                                           0);
        if (props.GetLayout().ImmobilizesVehicle != 0) {
            moment.Immobile = true;
            moment.ReleaseImpulse = 0.0f;
        }
    }
    // Replaces the mass, including any scaling from a reaction, and scales the inertia by the same
    // ratio: going from 1500 to 3000 doubles it. An immobile body is left out.
    if (mCollisionMass > 0.000001f && !moment.Immobile) {
        const float k = moment.Mass > 0.0f ? mCollisionMass / moment.Mass : 0.0f;
        moment.SetInertia(moment.Inertia * k);
        moment.SetMass(mCollisionMass);
    }
    int multiplayer = 0;
    if (gTheDALManager.GetInt(kMultiplayerEventKey, multiplayer) && multiplayer != 0 && !IsPlayerCar() &&
        otherOwner != nullptr && otherOwner->IsPlayer()) {
        // An AI car is harder to spin and to tip for a player who hits it.
        moment.SetInertia(Vector3{moment.Inertia.x * 2.625f, moment.Inertia.y * 1.75f, moment.Inertia.z * 2.625f});
        // Moves the centre of gravity down along the car's own up axis by 0.6 of its half height,
        // so 0.9 for a half height of 1.5.
        moment.SetCG(moment.CG - GetUpVector() * (0.6f * GetDimension().y));
    }
    // Applied last and in every case, on top of whatever the branches above did to the centre of
    // gravity.
    moment.SetCG(moment.CG + mCollisionCOG);
}

void RBVehicle::ModifyCollision(const SimSurface& surface, const Plane& plane, Moment& moment) {
    RigidBody::ModifyCollision(surface, plane, moment);
    if (IsPlayerCar()) {
        moment.Restitution = 0.0f;
        moment.SetCG(Vector3{moment.CG.x, moment.CG.y * 0.2f, moment.CG.z});
    } else {
        moment.SetCG(Vector3{moment.CG.x, 0.0f, moment.CG.z});
    }
}

void RBVehicle::ModifyGroundCollision(const SimSurface&, unsigned, const Plane& plane, Moment& moment) {
    // Without a chassis no wheel is on the ground.
    if (WheelsOnGround() == 0 && Tweak_UsePreCollisionCGAdjustment != 0.0f) {
        // The order of the three draws, y, x, z, is part of the result: they share the
        // simulation's generator, so swapping them or adding one would change what a replay
        // repeats. Each factor lies from 0.2 up to 0.4.
        const float ky = 0.2f + SimDraw(0.2f);
        const float kx = 0.2f + SimDraw(0.2f);
        const float kz = 0.2f + SimDraw(0.2f);
        const UMath::Matrix4& m = GetMatrix4();
        const Vector3& half = GetDimension();
        const Vector3& v = GetLinearVelocity();
        // Takes out the part of the velocity along the normal, leaving the slide. For v (3, -4, 0)
        // on flat ground the tangent is (3, 0, 0), which becomes (1, 0, 0) and moves the centre of
        // gravity 0.15 in that direction. A body that isn't sliding gets a zero tangent instead of
        // a division by zero.
        Vector3 tangent = v - plane.Normal * RigidBodyMath::Dot(plane.Normal, v);
        const float square = UMath::fpu::LengthSquare(tangent);
        tangent = square > kVehicleTiny ? tangent * (1.0f / std::sqrt(square)) : Vector3{0, 0, 0};
        // Each half extent counts by how far its axis points up. Upright, only the y term remains,
        // 0.45 for a half height of 1.5 and a factor of 0.3; on its side, the x term takes over.
        const Vector3 cg{half.x * kx * m.v0.y, half.y * ky * m.v1.y, half.z * kz * m.v2.y};
        moment.SetCG(cg + tangent * 0.15f);
    }
    if (Tweak_UsePlasticCollisionWithGround != 0.0f) {
        const float s = -RigidBodyMath::Dot(plane.Normal, GetLinearVelocity());
        // Only for a body moving into the ground. Speed 3 or less gives 0, speed 53 gives -0.5,
        // and the size never exceeds 0.99.
        if (s > 0.0f) moment.Restitution = -PhysicsMath::ClampRange((s - 3.0f) / 100.0f, 0.0f, 0.99f);
    }
}

void RBVehicle::ModifyGroundPostCollision(const SimSurface&, unsigned, const Plane&, Moment& moment) {
    if (Tweak_UseVehicleGroundPostCollisionReaction == 0.0f) return;
    // The body still holds its velocities from before the reaction.
    if (moment.LinearVelocity.y > 4.0f) {
        const Vector3 u = GetLinearVelocity();
        const Vector3 delta = moment.LinearVelocity - u;
        moment.LinearVelocity = u + Vector3{delta.x, UMath::fpu::Max(4.0f - u.y, 0.0f), delta.z};
    }
    Vector3 w0 = GetAngularVelocity();
    Vector3 w1 = moment.AngularVelocity;
    ConvertWorldToLocal(w0, false);
    ConvertWorldToLocal(w1, false);
    Vector3 delta = w1 - w0;
    // A car already spinning about its long axis faster than 7 isn't spun further the same way,
    // but a reaction that slows the spin is kept. Going from 8 to 10 stays at 8, and from 8 to 3
    // is allowed.
    if ((w0.z > 7.0f && delta.z > 0.0f) || (w0.z < -7.0f && delta.z < 0.0f)) delta.z = 0.0f;
    Vector3 w = w0 + delta;
    // Clamped in body axes, where the spin about the long axis has twice the room of the others,
    // and so before the turn back to world axes.
    w = Vector3{PhysicsMath::ClampRange(w.x, -6.0f, 6.0f), PhysicsMath::ClampRange(w.y, -6.0f, 6.0f),
                PhysicsMath::ClampRange(w.z, -12.0f, 12.0f)};
    ConvertLocalToWorld(w, false);
    moment.AngularVelocity = w;
}

// Restitution against a fixed body that leaves the given energy loss: the root of the share of
// kinetic energy that remains. Energy 18000, mass 1000 and speed 10 give 1 - 0.36 = 0.64, hence
// 0.8. A loss above the available energy, or zero speed, fails the test and gives 0.
float RBVehicle::GetStaticRestitution(float energy, float mass, float speed) const {
    const float radicand = 1.0f - 2.0f * energy / (mass * speed * speed);
    return radicand > kVehicleTiny ? std::sqrt(radicand) : 0.0f;
}

// The same for two moving bodies, using their closing speed and combined mass. Two masses of 1000
// closing at 10 and losing 9000 give 1 - 0.36, hence 0.8. Equal speeds give 0.
float RBVehicle::GetMobileRestitution(float energy, float massA, float massB, float speedA, float speedB) const {
    const float ds = speedA - speedB;
    const float radicand = 1.0f - 2.0f * energy * (massA + massB) / (massA * massB * ds * ds);
    return radicand > kVehicleTiny ? std::sqrt(radicand) : 0.0f;
}

// Estimates the energy taken up when a triangle is deformed. For each edge, the change in squared
// length is set equal to twice the sum of strain times squared component, which gives three
// equations for the strains along x, y and z. Shear is left out. Swapping before and after does
// not give the same answer, since the strains are measured against the first shape.
float RBVehicle::DamageEnergyLoss(const _PrimitivePoints_& before, const _PrimitivePoints_& after, float k1,
                                  float k2) const {
    const Vector3 b[3] = {before.P1 - before.P0, before.P2 - before.P1, before.P0 - before.P2};
    const Vector3 a[3] = {after.P1 - after.P0, after.P2 - after.P1, after.P0 - after.P2};
    float m[3][3], rhs[3];
    for (int i = 0; i < 3; ++i) {
        m[i][0] = 2.0f * b[i].x * b[i].x;
        m[i][1] = 2.0f * b[i].y * b[i].y;
        m[i][2] = 2.0f * b[i].z * b[i].z;
        rhs[i] = UMath::fpu::LengthSquare(a[i]) - UMath::fpu::LengthSquare(b[i]);
    }
    auto det = [](const float (&x)[3][3]) {
        return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) - x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
               x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
    };
    const float d = det(m);
    // A singular system (a triangle along an axis plane) has no strain answer.
    if (std::fabs(d) <= kVehicleTiny) return 0.0f;
    float e[3];
    for (int c = 0; c < 3; ++c) {
        float t[3][3];
        // Cramer's rule: the strain for axis c is the determinant with column c replaced by the
        // right side, divided by the full one.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t[i][j] = j == c ? rhs[i] : m[i][j];
        e[c] = det(t) / d;
    }
    const float mean = (e[0] + e[1] + e[2]) / 3.0f;
    float spread = 0.0f;
    for (float x : e) spread += (x - mean) * (x - mean);
    // One term for the size of the strains and one for how unequal they are; equal strain on all
    // axes leaves the second at zero. Strains (0.1, 0, 0) with k1 2 and k2 3 give 0.01 + 0.02 =
    // 0.03.
    return 0.5f * k1 * (e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) + k2 * spread;
}

void RBTrailer::ModifyCollision(const RigidBody& other, const Plane& plane, Moment& moment) {
    RBVehicle::ModifyCollision(other, plane, moment);
    // Overrides the immobile state an animating trailer gets from the base class, so that against
    // an immobile body the trailer still takes the reaction. Against anything that can move, the
    // base's result stands.
    if (!other.IsImmobile()) return;
    moment.Immobile = false;
    moment.ReleaseImpulse = 0.0f;
}
