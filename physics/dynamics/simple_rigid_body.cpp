// Simple bodies: the state pool and registry, integration with damping, and
// the overlap pass that fills the collision map with the complex and simple
// bodies each one touched.
#include "physics/simple_rigid_body.h"

#include "foundation/math/obb.h"
#include "foundation/memory/fast_mem.h"
#include "physics/dynamics/rigid_body_internal.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_system.h"

#include <cstring>

using Dynamics::Collision::Geometry;
using UMath::Matrix4;
using UMath::Vector3;
using UMath::Vector4;
using RigidBodyMath::operator+;
using RigidBodyMath::operator-;
using RigidBodyMath::operator*;
using RigidBodyMath::Cross;
using RigidBodyMath::Dot;
using RigidBodyMath::InverseComponent;
using RigidBodyMath::Length;
using RigidBodyMath::Mul;
using RigidBodyMath::Rotate;

// Number of live simple bodies, raised in the constructor and lowered in the destructor.
constinit unsigned SimpleRigidBody::mCount = 0;
// The body in each slot, null where the slot is free. This table alone decides which slots
// AssignSlot may hand out.
constinit IRigidBody* SimpleRigidBody::mMaps[SimpleRigidBody::kMaxBodies] = {};
// One row for each slot. In a row, complex bodies are marked by their index and simple ones by
// kRigidBodies plus their slot.
SimCollisionMap SimpleRigidBody::mCollisionMap[SimpleRigidBody::kMaxBodies];

namespace {

// Pool of states, kept apart from the body objects. A state's place here is chosen separately from
// the body's slot, so the two numbers must not be used for each other.
SimpleRigidBody::Volatile sSimpleStates[SimpleRigidBody::kMaxBodies];
bool sSimpleStateUsed[SimpleRigidBody::kMaxBodies];
// Every simple body in order of construction.
SimpleRigidBody* sBodies[SimpleRigidBody::kMaxBodies];
// Entries below this count are filled without gaps; the destructor closes the hole it leaves.
unsigned sBodyCount = 0;

// q += 0.5 (w dt, 0) q, then normalised; a quaternion too short keeps the old one.
void Turn(Vector4& q, const Vector3& w, float dt) {
    // From the identity, a spin of 2 rad/s about y over 0.1 s gives (0, 0.1, 0, 1), normalised to
    // about (0, 0.0995, 0, 0.995). That is a turn of 0.199 rad, so the step is close for small
    // angles only.
    const float ax = w.x * dt, ay = w.y * dt, az = w.z * dt;
    const Vector4 next{q.x + 0.5f * (ax * q.w + ay * q.z - az * q.y), q.y + 0.5f * (ay * q.w + az * q.x - ax * q.z),
                       q.z + 0.5f * (az * q.w + ax * q.y - ay * q.x), q.w - 0.5f * (ax * q.x + ay * q.y + az * q.z)};
    const float inverse = UMath::fpu::InvSqrt(UMath::fpu::LengthSquare(next));
    if (inverse != 0.0f) q = Vector4{next.x * inverse, next.y * inverse, next.z * inverse, next.w * inverse};
}

} // namespace

// Finds the first free slot without reserving it; it is taken once the constructor writes mMaps.
// Returns -1 when all are in use.
int SimpleRigidBody::AssignSlot() {
    for (unsigned i = 0; i < kMaxBodies; ++i)
        if (mMaps[i] == nullptr) return int(i);
    return -1;
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor. Construct relies on this.
void* SimpleRigidBody::operator new(std::size_t size) noexcept { return gFastMem.Alloc(unsigned(size), "SimpleRigidBody"); }
void SimpleRigidBody::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), "SimpleRigidBody"); }

// Builds a body from its parameter record, or returns null for a wrong record type, a missing
// source or owner, a mass that is not positive, a full pool or failed allocation. Every check
// comes before anything is claimed, so only the allocation failure has something to undo.
Behavior* SimpleRigidBody::Construct(const BehaviorParams& params) {
    if (params.mParams.mType != RBSimpleParams::kType || params.mParams.mSource == nullptr) return nullptr;
    if (params.mOwner == nullptr) return nullptr;
    const RBSimpleParams& record = *static_cast<const RBSimpleParams*>(params.mParams.mSource);
    // Forces divide by the mass; the pool holds 96.
    if (!(record.mMass > 0.0f) || AssignSlot() < 0) return nullptr;
    // Each live body holds one slot and one state, so the free slot found above means there is a
    // free state too.
    Volatile* state = nullptr;
    for (unsigned i = 0; i < kMaxBodies && state == nullptr; ++i) {
        if (sSimpleStateUsed[i]) continue;
        sSimpleStateUsed[i] = true;
        state = &sSimpleStates[i];
    }
    SimpleRigidBody* body = new SimpleRigidBody(params, record, state);
    // The constructor did not run, so no destructor will release the state; it is given back here.
    if (body == nullptr) sSimpleStateUsed[state - sSimpleStates] = false;
    return body;
}

SimpleRigidBody::SimpleRigidBody(const BehaviorParams& params, const RBSimpleParams& record, Volatile* state)
    : Behavior(params, 0), IRigidBody(params.mOwner->GetCOMObject()), ISimpleBody(params.mOwner->GetCOMObject()),
      mState(state) {
    sBodies[sBodyCount++] = this;
    Volatile& s = *mState;
    // States are reused, so whatever the last body left is wiped first.
    s = Volatile{};
    // Must come before mMaps is written below. The cast needs a valid slot, which Construct has
    // checked.
    s.mSlot = u8(AssignSlot());
    s.mPosition = record.mPosition;
    s.mLinearVelocity = record.mLinearVelocity;
    s.mAngularVelocity = record.mAngularVelocity;
    s.mRadius = record.mRadius;
    s.mMass = record.mMass;
    // With no flags the body neither moves, turns nor is damped in DoIntegration, even though
    // integrating is on. The velocities from the record wait until the motion flags are set.
    s.mFlags = 0;
    s.mIntegrating = 1;
    mCollisionMap[s.mSlot].Clear();
    ++mCount;
    // This takes the slot; the next AssignSlot passes it by.
    mMaps[s.mSlot] = static_cast<IRigidBody*>(this);
    UMath::fpu::Matrix4ToQuaternion(record.mOrientation, s.mOrientation);
}

SimpleRigidBody::~SimpleRigidBody() {
    for (unsigned i = 0; i < sBodyCount; ++i) {
        if (sBodies[i] != this) continue;
        // Closes the gap and keeps the order of construction, which sets the order of the pairs in
        // Update. Removing entry 1 of 5 moves three pointers down.
        std::memmove(&sBodies[i], &sBodies[i + 1], (sBodyCount - i - 1) * sizeof sBodies[0]);
        --sBodyCount;
        break;
    }
    // The slot number lives in the state, so the row and the map entry are released before the
    // state is marked free.
    mCollisionMap[mState->mSlot].Clear();
    --mCount;
    mMaps[mState->mSlot] = nullptr;
    sSimpleStateUsed[mState - sSimpleStates] = false;
}

u32 SimpleRigidBody::GetSimableType() const { return GetOwner()->GetSimableType(); }
float SimpleRigidBody::GetRired() const { return Length(GetLinearVelocity()); }
float SimpleRigidBody::GetRiredXZ() const {
    const Vector3& v = GetLinearVelocity();
    return Length(Vector3{v.x, 0.0f, v.z});
}
void SimpleRigidBody::GetForwardVector(Vector3& out) const { UMath::fpu::ExtractZAxis(mState->mOrientation, out); }
void SimpleRigidBody::GetRightVector(Vector3& out) const { UMath::fpu::ExtractXAxis(mState->mOrientation, out); }
void SimpleRigidBody::GetUpVector(Vector3& out) const { UMath::fpu::ExtractYAxis(mState->mOrientation, out); }
void SimpleRigidBody::GetMatrix4(Matrix4& out) const { UMath::fpu::QuaternionToMatrix4(mState->mOrientation, out); }

// A simple body has one radius for all three axes. The reference is to a member rewritten on each
// call, so it follows the radius only when asked for again.
const Vector3& SimpleRigidBody::GetDimension() const {
    mDimension = Vector3{mState->mRadius, mState->mRadius, mState->mRadius};
    return mDimension;
}

// A body that cannot hit triggers gives 0. Otherwise the flags depend on the owner's type: 0x50
// for type 3, 0x10048 for type 4 and 0x40 for the rest.
u32 SimpleRigidBody::GetTriggerFlags() const {
    if (!CanHitTrigger()) return 0;
    const ISimable* owner = GetOwner();
    const u32 type = owner->GetSimableType();
    u32 flags = 0x40;
    if (type == 3) flags |= 0x10;
    if (type == 4) flags |= 0x10000 | 0x8; // the player exception needs IsPlayer, which owners do not offer yet
    return flags;
}

// Linear velocity plus spin cross arm, for a world point. Spinning at 1 rad/s about y, a point 2
// along z adds 2 along x.
void SimpleRigidBody::GetPointVelocity(const Vector3& point, Vector3& out) const {
    out = mState->mLinearVelocity + Cross(mState->mAngularVelocity, point - mState->mPosition);
}

void SimpleRigidBody::SetOrientation(const Matrix4& m) { UMath::fpu::Matrix4ToQuaternion(m, mState->mOrientation); }

void SimpleRigidBody::Accelerate(const Vector3& acceleration, float dt) {
    if (mState->mFlags & kLinearMotion) mState->mLinearVelocity = mState->mLinearVelocity + acceleration * dt;
}

// Turns the force into a velocity change at once, over the simulation's time step: 300 N on 10 kg
// for 1/60 s adds 0.5 m/s. It acts at the centre, so it causes no spin.
void SimpleRigidBody::ResolveForce(const Vector3& force) {
    if (mState->mFlags & kLinearMotion) Accelerate(force * (1.0f / GetMass()), Sim::GetTimeStep());
}

// A placed body starts at rest: both velocities are dropped, so none carries over from the old
// place.
void SimpleRigidBody::PlaceObject(const Matrix4& orientation, const Vector3& position) {
    SetPosition(position);
    SetOrientation(orientation);
    mState->mLinearVelocity = mState->mAngularVelocity = Vector3{0.0f, 0.0f, 0.0f};
}

// Points are turned and then shifted by the position; directions are only turned.
// ConvertWorldToLocal undoes this in the reverse order.
void SimpleRigidBody::ConvertLocalToWorld(Vector3& v, bool isPoint) const {
    Vector3 out;
    UMath::fpu::Rotate(v, mState->mOrientation, out);
    v = isPoint ? out + mState->mPosition : out;
}

void SimpleRigidBody::ConvertWorldToLocal(Vector3& v, bool isPoint) const {
    const Vector3 in = isPoint ? v - mState->mPosition : v;
    const Vector4& q = mState->mOrientation;
    // The conjugate is the inverse only for a quaternion of unit length, which Turn keeps by
    // normalising.
    UMath::fpu::Rotate(in, Vector4{-q.x, -q.y, -q.z, q.w}, v);
}

void SimpleRigidBody::DoIntegration(float dt) {
    Volatile& s = *mState;
    if (s.mIntegrating == 0) return;
    // The factors apply once per call, whatever dt is: after 60 calls about 55% of the linear and
    // 30% of the angular velocity remain. Damping comes first, so the move below uses the reduced
    // velocity.
    if (s.mFlags & kDamping) {
        s.mLinearVelocity = s.mLinearVelocity * 0.99f;
        s.mAngularVelocity = s.mAngularVelocity * 0.98f;
    }
    if (s.mFlags & kLinearMotion) s.mPosition = s.mPosition + s.mLinearVelocity * dt;
    if (s.mFlags & kRotation) Turn(s.mOrientation, s.mAngularVelocity, dt);
}

// Marks two simple bodies as touching, with no push or impulse. Cheap tests come first: types,
// then distance, then oriented boxes if both bodies ask for them. One body with kNoSameType is
// enough to rule out a pair of equal type.
void SimpleRigidBody::DoSRBCollisions(SimpleRigidBody& a, SimpleRigidBody& b) {
    if (((a.mState->mFlags | b.mState->mFlags) & kNoSameType) && a.GetSimableType() == b.GetSimableType()) return;
    // Small bodies count as radius 0.25. Two of radius 0.1 therefore touch below a distance of
    // 0.5, and at exactly 0.5 they do not.
    const float ra = UMath::fpu::Max(0.25f, a.mState->mRadius), rb = UMath::fpu::Max(0.25f, b.mState->mRadius);
    if (UMath::fpu::DistanceSquare(a.mState->mPosition, b.mState->mPosition) >= (ra + rb) * (ra + rb)) return;
    if ((a.mState->mFlags & kSRBBox) && (b.mState->mFlags & kSRBBox)) {
        OBB boxes[2];
        SimpleRigidBody* sides[2] = {&a, &b};
        for (unsigned i = 0; i < 2; ++i) {
            const Volatile& s = *sides[i]->mState;
            Matrix4 m;
            sides[i]->GetMatrix4(m);
            const float r = s.mRadius;
            boxes[i].Reset(m, s.mPosition, Vector3{r, r, r * sides[i]->GetRired()});
        }
        if (!boxes[0].CheckOBBOverlap(&boxes[1])) return;
    }
    // Both rows are marked, since Update visits each pair once.
    mCollisionMap[a.mState->mSlot].Set(SimCollisionMap::kRigidBodies + b.mState->mSlot);
    mCollisionMap[b.mState->mSlot].Set(SimCollisionMap::kRigidBodies + a.mState->mSlot);
}

// Marks the active complex bodies this one touches, in its own row only. Without a shape flag the
// distance test decides; with one, a swept geometry test follows. If both shape flags are set the
// sphere is used.
void SimpleRigidBody::DoRBCollisions(float dt) {
    const Volatile& s = *mState;
    const float r = UMath::fpu::Max(0.25f, s.mRadius);
    const bool shaped = (s.mFlags & (kRBSphere | kRBBox)) != 0;
    Geometry mine;
    if (s.mFlags & kRBSphere) {
        mine.Set(Matrix4::kIdentity, s.mPosition, Vector3{r, r, r}, Sim::Collision::kSphere, s.mLinearVelocity * dt);
    } else if (s.mFlags & kRBBox) {
        Matrix4 m;
        GetMatrix4(m);
        mine.Set(m, s.mPosition, Vector3{r, r, r}, Sim::Collision::kBox, s.mLinearVelocity * dt);
    }
    for (unsigned i = 0; i < RigidBodyInternal::gActiveCount; ++i) {
        const RigidBody& body = *RigidBodyInternal::gActive[i];
        if (!body.IsModeling()) continue;
        // Lengthens the reach by the relative travel in the step, 0.5 m at 30 m/s and 1/60 s, so
        // the distance test does not drop a pair that the swept test should see.
        const float extension = shaped ? dt * Length(body.GetLinearVelocity() - s.mLinearVelocity) : 0.0f;
        const float reach = r + body.GetRadius() + extension;
        if (UMath::fpu::DistanceSquare(s.mPosition, body.GetPosition()) >= reach * reach) continue;
        if (shaped) {
            Geometry theirs(body.GetMatrix4(), body.GetPosition(), body.GetDimension(), Sim::Collision::kBox,
                            body.GetLinearVelocity() * dt);
            if (!Geometry::FindIntersection(&theirs, &mine, &theirs)) continue;
        }
        mCollisionMap[s.mSlot].Set(body.GetIndex());
    }
}

// Moves every simple body before testing any, so all tests see positions of the same step. The map
// is rebuilt each time, and its contacts hold until the next call.
void SimpleRigidBody::Update(float dt) {
    for (unsigned i = 0; i < sBodyCount; ++i) sBodies[i]->DoIntegration(dt);
    for (SimCollisionMap& row : mCollisionMap) row.Clear();
    for (unsigned i = 0; i < sBodyCount; ++i) {
        SimpleRigidBody& a = *sBodies[i];
        if (a.CanCollideWithRB()) a.DoRBCollisions(dt);
        if (!a.CanCollideWithSRB()) continue;
        // Starting past i gives each pair once and never pairs a body with itself.
        for (unsigned j = i + 1; j < sBodyCount; ++j)
            if (sBodies[j]->CanCollideWithSRB()) DoSRBCollisions(a, *sBodies[j]);
    }
}
