// Rigid-body construction and destruction, the state pool and registry, the
// state accessors, forces, and the modes and switches of a body.
#include "foundation/math/bmath.h"
#include "foundation/memory/fast_mem.h"
#include "physics/dynamics/articulation.h"
#include "physics/dynamics/rigid_body_internal.h"
#include "sim/events/event_sequencer.h"
#include "sim/iface/simable.h"
#include "sim/sim/sim_system.h"
#include "world/world_collider.h"

#include <cstring>
#include <new>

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

unsigned RigidBody::mCount = 0;
// Slot table: null marks a free slot, and a body's mSlot is its index here. A body keeps its slot
// while inactive and gives it up only on destruction.
IRigidBody* RigidBody::mMaps[RigidBody::kMaxBodies] = {};
unsigned RigidBody::mCountAwake = 0;
unsigned RigidBody::mCountIntegrating = 0;

namespace {

// Posted to the owner's sequencer when an attached body breaks free.
constexpr u32 kDetachStimulus = 0xC91B90D9;

// Backing store for the bodies' states. sStateUsed runs parallel to it, and an entry's index need
// not match the body's mSlot, since the two are searched separately.
RigidBody::State sStates[RigidBody::kMaxBodies];
bool sStateUsed[RigidBody::kMaxBodies];

// Takes the first unused entry, or returns null when all are in use. The entry still holds what
// its last user left, so the constructor overwrites it with State{}.
RigidBody::State* TakeState() {
    for (unsigned i = 0; i < RigidBody::kMaxBodies; ++i) {
        if (sStateUsed[i]) continue;
        sStateUsed[i] = true;
        return &sStates[i];
    }
    return nullptr;
}

// Recovers the index by pointer subtraction, so the pointer must have come from TakeState and must
// not be null.
void ReleaseState(RigidBody::State* state) { sStateUsed[state - sStates] = false; }

// Picks the specs in three steps: the collection named by the owner's reference attribute, else
// the collection under the owner's own key, else "default" when the key found leads to no valid
// specs.
Attrib::Gen::rigidbodyspecs FindSpecs(const ISimable* owner) {
    Attrib::Key key = 0;
    if (const Attrib::Instance* attributes = owner->GetAttributes()) {
        key = attributes->GetCollection();
        // The attribute is named like the class it refers to.
        if (const void* ref = attributes->GetAttributePointer(Attrib::Gen::kRigidBodySpecsClass, 0))
            key = static_cast<const Attrib::RefSpec*>(ref)->GetCollectionKey();
    }
    Attrib::Gen::rigidbodyspecs specs(key, 0);
    if (!specs.IsValid()) specs = Attrib::Gen::rigidbodyspecs(stringhash32("default"), 0);
    return specs;
}

} // namespace

namespace RigidBodyInternal {

// Dense list of the active bodies: the first gActiveCount entries are in use, in the order they
// were linked. Unlike mMaps it has no gaps and leaves out deactivated bodies.
RigidBody* gActive[RigidBody::kMaxBodies];
unsigned gActiveCount = 0;

// A full list drops the body without notice. Nothing here looks for duplicates, so callers must
// link a body once only; SetActive ensures this by returning early when nothing changes.
void Link(RigidBody* body) {
    if (gActiveCount < RigidBody::kMaxBodies) gActive[gActiveCount++] = body;
}

void Unlink(RigidBody* body) {
    for (unsigned i = 0; i < gActiveCount; ++i) {
        if (gActive[i] != body) continue;
        // Closes the gap and keeps the order of the rest. With 5 bodies and i = 1, the 3 pointers
        // after it move down one place; for the last body the size is 0 and nothing moves.
        std::memmove(&gActive[i], &gActive[i + 1], (gActiveCount - i - 1) * sizeof gActive[0]);
        --gActiveCount;
        return;
    }
}

} // namespace RigidBodyInternal

// An index for which the array has no data reads as 0 instead of failing.
float Attrib::Gen::rigidbodyspecs::Element(const FrictionPair& pair, unsigned i) {
    const void* p = pair.mHeader.GetData(i);
    return p ? *static_cast<const float*>(p) : 0.0f;
}

// Finds the lowest free slot but does not reserve it: repeated calls give the same answer until
// the constructor writes the body into mMaps.
int RigidBody::AssignSlot() {
    for (unsigned i = 0; i < kMaxBodies; ++i)
        if (mMaps[i] == nullptr) return int(i);
    return -1;
}

// Being noexcept, this may report failure by returning null; the new expression then skips the
// constructor and yields null, which Construct checks for.
void* RigidBody::operator new(std::size_t size) noexcept { return gFastMem.Alloc(unsigned(size), "RigidBody"); }
void RigidBody::operator delete(void* p, std::size_t size) { gFastMem.Free(p, unsigned(size), "RigidBody"); }

RigidBody::State* RigidBody::BeginConstruct(const BehaviorParams& params, const RBComplexParams*& record) {
    // The record must be the one this maker reads, and the body must have a
    // mass to divide by; all 64 bodies at once is the most the pool holds.
    record = nullptr;
    if (params.mParams.mType != RBComplexParams::kType || params.mParams.mSource == nullptr) return nullptr;
    if (params.mOwner == nullptr) return nullptr;
    const RBComplexParams* r = static_cast<const RBComplexParams*>(params.mParams.mSource);
    // Written as a negated comparison so that a NaN mass is refused along with zero and negative
    // ones.
    if (!(r->mMass > 0.0f)) return nullptr;
    // All checks come before TakeState, so a refusal has no state to give back.
    if (AssignSlot() < 0) return nullptr;
    State* state = TakeState();
    if (state != nullptr) record = r;
    return state;
}

// Returns the state of a body that was never constructed. Once the constructor has run, the
// destructor releases the state instead, so a state must not go through both.
void RigidBody::AbandonConstruct(State* state) {
    if (state != nullptr) ReleaseState(state);
}

Behavior* RigidBody::Construct(const BehaviorParams& params) {
    const RBComplexParams* record = nullptr;
    State* state = BeginConstruct(params, record);
    if (state == nullptr) return nullptr;
    RigidBody* body = new RigidBody(params, *record, state);
    if (body == nullptr) AbandonConstruct(state);
    return body;
}

RigidBody::RigidBody(const BehaviorParams& params, const RBComplexParams& record, State* state)
    : Behavior(params, 0), IRigidBody(params.mOwner->GetCOMObject()), ICollisionBody(params.mOwner->GetCOMObject()),
      IDynamicsEntity(params.mOwner->GetCOMObject()), CollisionGeometry::IBoundable(params.mOwner->GetCOMObject()),
      mState(state), mSpecs(FindSpecs(params.mOwner)), mInvWorldTensor(Matrix4::kIdentity), mDimension{},
      mCOG{}, mBounds(record.mBounds), mWorldCollisionMask(record.mWorldCollisionMask),
      mSimableType(params.mOwner->GetSimableType()) {
    RigidBodyInternal::Link(this);

    State& s = *mState;
    s = State{};
    // The slot stays free in mMaps until the end of this constructor, so no other body may be
    // constructed in between or both would get the same slot.
    s.mSlot = u8(AssignSlot());
    s.mMass = record.mMass;
    s.mPosition = record.mPosition;
    // A body that starts asleep ignores the record's velocities and keeps the State{} defaults.
    if (record.mStartActive) {
        s.mLinearVelocity = record.mLinearVelocity;
        s.mAngularVelocity = record.mAngularVelocity;
    }
    s.mMatrix = Matrix4::kIdentity;
    s.mOrientation = Vector4::kIdentity;
    s.mInertia = record.mInertia;
    s.mOOMass = 1.0f / record.mMass;
    s.mModelState = kAwake;
    s.mRadius = Length(record.mDimension);

    // Needs mInertia, set above, because it also builds the inverse world tensor from it.
    SetOrientation(record.mOrientation);
    mGridNode = RigidBodyInternal::AddGrid(s.mSlot, this, s.mPosition, s.mRadius);

    const Attrib::Gen::RigidBodySpecsLayout& specs = mSpecs.GetLayout();
    mCOG = specs.CG;
    // Keeps each half extent at 0.001 or more, so a flat box of (1, 0, 2) becomes (1, 0.001, 2).
    // This must precede CreateGeometries; mRadius above was taken from the unclamped record.
    mDimension = Vector3{UMath::fpu::Max(record.mDimension.x, 0.001f), UMath::fpu::Max(record.mDimension.y, 0.001f),
                         UMath::fpu::Max(record.mDimension.z, 0.001f)};
    if (!record.mStartActive) s.mModelState = kAsleep;
    // The squared length is above zero as soon as one drag component is non-zero, so a body
    // without drag coefficients gets no drag flag.
    SetFlag(kLinearDrag, UMath::fpu::LengthSquare(specs.LINEAR_DRAG) > 0.0f);
    SetFlag(kAngularDrag, UMath::fpu::LengthSquare(specs.ANGULAR_DRAG) > 0.0f);
    // Vehicles start disturbed and so may touch the world at once; other bodies gain the flag when
    // a force first reaches them through ApplyForces.
    SetFlag(kDisturbed, mSimableType == kVehicle);

    mCollider = WCollider::Create(params.mOwner->GetWorldID(), 1, 0x1C, mWorldCollisionMask);
    CreateGeometries();

    ++mCount;
    // Takes the slot. The cast selects the IRigidBody base, which FoldStates later casts back to
    // RigidBody.
    mMaps[s.mSlot] = static_cast<IRigidBody*>(this);
    s.mFlags |= kConstructed;
}

RigidBody::~RigidBody() {
    RigidBodyInternal::RemoveGrid(mGridNode);
    --mCount;
    mMaps[mState->mSlot] = nullptr;
    WCollider::Destroy(mCollider);
    FreeGeometries();
    Dynamics::Articulation::Release(static_cast<Dynamics::IEntity*>(this));
    // A body switched off by SetActive has already left the list.
    if (IsActive()) RigidBodyInternal::Unlink(this);
    // Must stay last: the slot number and the active flag used above are read from this state.
    ReleaseState(mState);
}

// Folds 13 floats per body, in slot order, into a running checksum. Passing an earlier result as
// sum chains calls; with no bodies and a sum of 0 the result is 0.
unsigned RigidBody::FoldStates(unsigned sum) {
    for (IRigidBody* entry : mMaps) {
        if (entry == nullptr) continue;
        const State& s = *static_cast<const RigidBody*>(entry)->mState;
        const float* groups[] = {&s.mPosition.x, &s.mOrientation.x, &s.mLinearVelocity.x, &s.mAngularVelocity.x};
        const unsigned sizes[] = {3, 4, 3, 3};
        for (unsigned g = 0; g < 4; ++g) {
            for (unsigned i = 0; i < sizes[g]; ++i) {
                u32 bits;
                // Copies the raw bits, so the smallest change in a float counts and even 0.0 and
                // -0.0 differ.
                std::memcpy(&bits, groups[g] + i, sizeof bits);
                // Rotates left by 5 bits before mixing in the next word, which makes the result
                // depend on order: a sum of 1 becomes 32 before the XOR.
                sum = ((sum << 5) | (sum >> 27)) ^ bits;
            }
        }
    }
    return sum ^ (sum >> 16);
}

void RigidBody::Reset() {
    WCollider::Clear(mCollider);
    UpdateCollider();
}

// ---- State access ------------------------------------------------------------

// The rows' first three floats, in place: callers keep the reference.
const Vector3& RigidBody::GetForwardVector() const { return *reinterpret_cast<const Vector3*>(&mState->mMatrix.v2.x); }
const Vector3& RigidBody::GetRightVector() const { return *reinterpret_cast<const Vector3*>(&mState->mMatrix.v0.x); }
const Vector3& RigidBody::GetUpVector() const { return *reinterpret_cast<const Vector3*>(&mState->mMatrix.v1.x); }
float RigidBody::GetRired() const { return Length(mState->mLinearVelocity); }
// Leaves out vertical motion: a velocity of (3, 10, 4) gives 5.
float RigidBody::GetRiredXZ() const {
    const Vector3& v = mState->mLinearVelocity;
    return Length(Vector3{v.x, 0.0f, v.z});
}

// The condition groups as (not triggering or sleeping), so 0x40 is returned only for a triggering
// body that is not asleep.
u32 RigidBody::GetTriggerFlags() const { return !IsTriggering() || IsSleeping() ? 0u : 0x40u; }

void RigidBody::GetPointVelocity(const Vector3& point, Vector3& out) const {
    const State& s = *mState;
    // The lever arm starts at the centre of gravity, not at mPosition. mCOG is in body space, so
    // it is rotated into the world first. A spin of 2 rad/s adds a speed of 2 at a perpendicular
    // distance of 1.
    const Vector3 arm = point - (s.mPosition + Rotate(mCOG, s.mMatrix));
    out = s.mLinearVelocity + Cross(s.mAngularVelocity, arm);
}

// Points are rotated and then moved by the position; directions, with isPoint false, are only
// rotated.
void RigidBody::ConvertLocalToWorld(Vector3& v, bool isPoint) const {
    v = Rotate(v, mState->mMatrix);
    if (isPoint) v = v + mState->mPosition;
}

// Undoes ConvertLocalToWorld in reverse order, so the position comes off before the rotation. The
// transpose stands in for the inverse, which holds only while mMatrix is a pure rotation.
void RigidBody::ConvertWorldToLocal(Vector3& v, bool isPoint) const {
    if (isPoint) v = v - mState->mPosition;
    Matrix4 inverse;
    UMath::fpu::Transpose(mState->mMatrix, inverse);
    v = Rotate(v, inverse);
}

// With a unit ground normal this is the cosine of the tilt: 1 upright, 0 on its side, -1 upside
// down.
float RigidBody::GetOrientToGround() const {
    return UMath::fpu::Dot(GetUpVector(), Vector3{mGroundPlane.x, mGroundPlane.y, mGroundPlane.z});
}

// Ignores zero, negative and NaN masses. Inertia scales with the mass: going from 1000 to 2000
// doubles each component.
void RigidBody::SetMass(float mass) {
    State& s = *mState;
    if (!(mass > 0.0f) || mass == s.mMass) return;
    const float scale = mass / s.mMass;
    s.mMass = mass;
    s.mOOMass = 1.0f / mass;
    s.mInertia = s.mInertia * scale;
}

void RigidBody::SetOrientation(const Vector4& q) {
    mState->mOrientation = q;
    UMath::fpu::QuaternionToMatrix4(q, mState->mMatrix);
    RebuildInverseInertia();
}

void RigidBody::SetOrientation(const Matrix4& m) {
    UMath::fpu::Matrix4ToQuaternion(m, mState->mOrientation);
    mState->mMatrix = m;
    // Drops any translation in the given matrix; the position is kept in mPosition alone.
    mState->mMatrix.v3 = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    RebuildInverseInertia();
}

void RigidBody::SetRotation(const Matrix4& m) {
    Vector4 q;
    UMath::fpu::Matrix4ToQuaternion(m, q);
    SetOrientation(q);
    // Replaces the matrix just derived from the quaternion with the caller's own, last row
    // included. The inverse tensor keeps the value built from the quaternion.
    mState->mMatrix = m;
}

// Computes transpose(R) * diag(1/I) * R, which takes a world vector into body space, divides by
// the principal inertia and turns it back. Unrotated, an inertia of (2, 4, 5) gives a diagonal of
// (0.5, 0.25, 0.2).
void RigidBody::RebuildInverseInertia() {
    const Vector3& i = mState->mInertia;
    Matrix4 diag, inverse, tmp;
    UMath::fpu::Init(diag, InverseComponent(i.x), InverseComponent(i.y), InverseComponent(i.z));
    UMath::fpu::Transpose(mState->mMatrix, inverse);
    UMath::fpu::Mult(inverse, diag, tmp);
    UMath::fpu::Mult(tmp, mState->mMatrix, mInvWorldTensor);
}

// ---- Forces ------------------------------------------------------------------

bool RigidBody::ApplyForces() {
    if (mState->mModelState == kNotModelled) return false;
    Wake();
    mState->mFlags |= kDisturbed;
    Detach();
    return true;
}

// Adds to the accumulators, so several calls before a step sum up.
void RigidBody::Resolve(const Vector3& force, const Vector3& torque) {
    if (!ApplyForces()) return;
    mState->mForce = mState->mForce + force;
    mState->mTorque = mState->mTorque + torque;
}

void RigidBody::ResolveForce(const Vector3& force) {
    if (!ApplyForces()) return;
    mState->mForce = mState->mForce + force;
}

void RigidBody::ResolveTorque(const Vector3& torque) {
    if (!ApplyForces()) return;
    mState->mTorque = mState->mTorque + torque;
}

// A force away from the centre of gravity both pushes and turns; one whose line passes through the
// centre gives no torque.
void RigidBody::ResolveForce(const Vector3& force, const Vector3& point) {
    if (!ApplyForces()) return;
    const State& s = *mState;
    const Vector3 arm = point - (s.mPosition + Rotate(mCOG, s.mMatrix));
    mState->mForce = mState->mForce + force;
    mState->mTorque = mState->mTorque + Cross(arm, force);
}

// Applies only the turning part of a force at a point; the linear push is left out.
void RigidBody::ResolveTorque(const Vector3& force, const Vector3& point) {
    if (!ApplyForces()) return;
    const State& s = *mState;
    const Vector3 arm = point - (s.mPosition + Rotate(mCOG, s.mMatrix));
    mState->mTorque = mState->mTorque + Cross(arm, force);
}

// Changes the velocity directly, whatever the mass. Unlike the Resolve methods it neither wakes
// nor detaches the body.
void RigidBody::Accelerate(const Vector3& acceleration, float dt) {
    if (mState->mModelState != kAwake) return;
    mState->mLinearVelocity = mState->mLinearVelocity + acceleration * dt;
}

// Takes away the fraction f: 0.25 keeps three quarters and 1 stops the body. Pending force and
// torque shrink as well as the velocities.
void RigidBody::Damp(float f) {
    const float keep = 1.0f - f;
    State& s = *mState;
    s.mLinearVelocity = s.mLinearVelocity * keep;
    s.mAngularVelocity = s.mAngularVelocity * keep;
    s.mForce = s.mForce * keep;
    s.mTorque = s.mTorque * keep;
}

void RigidBody::PlaceObject(const Matrix4& orientation, const Vector3& position) {
    State& s = *mState;
    Wake();
    SetOrientation(orientation);
    // Clears the flag directly instead of calling Detach, so placing a body posts no break-free
    // stimulus.
    s.mFlags &= ~u32(kAttachedToWorld);
    s.mForce = s.mTorque = s.mLinearVelocity = s.mAngularVelocity = Vector3{0.0f, 0.0f, 0.0f};
    s.mPosition = position;
    s.mContacts = 0;
    if (IsIntegrating()) SetFlag(kDisturbed, mSimableType == kVehicle);
    // Taken after the flag changes above, so the start flags describe the body as placed.
    s.mStartFlags = s.mFlags;
    WCollider::Clear(mCollider);
    UpdateCollider();
}

// ---- Modes and switches --------------------------------------------------------

void RigidBody::DisableIntegration() {
    mState->mFlags |= kIntegrationDisabled;
    if (IsSleeping()) Wake();
}

void RigidBody::EnableIntegration() {
    mState->mFlags &= ~u32(kIntegrationDisabled);
    if (IsSleeping()) Wake();
}

void RigidBody::SetActive(bool active) {
    // This early return keeps the body from being linked, or entered in the grid, twice.
    if (active == IsActive()) return;
    SetFlag(kInactive, !active);
    if (active) {
        RigidBodyInternal::Link(this);
        // Enters the grid with the current position, as the body may have been moved while
        // inactive.
        mGridNode = RigidBodyInternal::AddGrid(mState->mSlot, this, mState->mPosition, mState->mRadius);
    } else {
        RigidBodyInternal::Unlink(this);
        RigidBodyInternal::RemoveGrid(mGridNode);
        mGridNode = nullptr;
    }
}

// Does nothing unless the body is in kNotModelled, so a sleeping body is not woken by this call.
void RigidBody::EnableModeling() {
    if (mState->mModelState != kNotModelled) return;
    Wake();
    RefreshWorldPosition();
}

void RigidBody::RefreshWorldPosition() {
    if (WWorldPos* position = GetOwner()->GetWPos()) position->Update(mState->mPosition, mGroundPlane, true, nullptr, false);
}

// The strength is stored even when attached is false.
void RigidBody::AttachedToWorld(bool attached, float strength) {
    SetFlag(kAttachedToWorld, attached);
    mAttachmentStrength = strength;
}

bool RigidBody::IsImmobile() const { return mSpecs.GetLayout().IMMOBILE != 0 || IsAttachedToWorld(); }

void RigidBody::Detach() {
    if (!IsAttachedToWorld()) return;
    // Cleared before the stimulus is posted, so a response that applies a force to this body finds
    // it detached and does not post again.
    mState->mFlags &= ~u32(kAttachedToWorld);
    if (EventSequencer::Engine* sequencer = GetOwner()->GetEventSequencer())
        sequencer->ProcessStimulus(EventSys::Hash32(kDetachStimulus), Sim::GetTime(), nullptr, EventSequencer::QUEUE_ALLOW);
}

void RigidBody::SetWorldCollisionMask(u32 mask) {
    if (mask == mWorldCollisionMask) return;
    // Stored even without a collider. With one, its contents are cleared and updated again under
    // the new mask.
    mWorldCollisionMask = mask;
    if (mCollider == nullptr) return;
    mCollider->SetWorldCollisionMask(mask);
    WCollider::Clear(mCollider);
    UpdateCollider();
}


// Refuses a pair only when both bodies are animating; an animated body still meets an ordinary
// one.
bool RigidBody::CanCollideWith(const RigidBody& other) const {
    return !((mState->mFlags & kAnimating) && (other.mState->mFlags & kAnimating));
}

// Asks for kAwake exactly, whereas the object test below asks for IsModeling and at least one
// primitive.
bool RigidBody::CanCollideWithGround() const {
    return mSpecs.GetLayout().NO_GROUND_COLLISIONS == 0 && mState->mModelState == kAwake;
}

bool RigidBody::CanCollideWithObjects() const {
    return mPrimitives.mCount != 0 && mSpecs.GetLayout().NO_OBJ_COLLISIONS == 0 && IsModeling();
}

// An undisturbed body skips the world entirely, so a prop at rest is left out until a force sets
// kDisturbed.
bool RigidBody::CanCollideWithWorld() const {
    return (mState->mFlags & kDisturbed) && mSpecs.GetLayout().NO_WORLD_COLLISIONS == 0 && !IsSleeping() &&
           mPrimitives.mCount != 0;
}
