// The world service: the body server and its references, the body and effect
// connections serviced once a frame, the one-shot handlers and damage zones.
#include "world/conn/world_conn.h"

#include "audio/world_sound.h"
#include "foundation/base/name_hash.h"
#include "foundation/math/coord_sys.h"
#include "render/effects/emitter_system.h"
#include "render/effects/zorb_effect.h"
#include "sim/iface/world_calls.h"
#include "sim/sim/sim_service.h"
#include "sim/sim/sim_world_packets.h"

#include <cmath>
#include <cstring>

namespace WorldConn {

// Null until InitServices and again after RestoreServices. Code that dereferences it tests it
// first, so connections and references may outlive the server.
Server* _Server = nullptr;
bTList<WorldBodyConn> WorldBodyConn::mList;
bTList<WorldEffectConn> WorldEffectConn::mList;

namespace {

// Raised by each Server constructed. A Reference stores the value when it locks, so a body pointer
// taken from an earlier server is recognised as stale even if the new server has the same address.
unsigned sGeneration = 0;
int sReferences = 0;
// Has static storage because GetVelocity and GetAcceleration return it by reference when there is
// no body.
const bVector3 kZero(0.0f, 0.0f, 0.0f);

// Keys of the effects' attributes.
constexpr u32 kEmitterQuadratic = 0xA9402C33u;
constexpr u32 kAudioQuadratic = 0x15E6552Fu;
constexpr u32 kInheritVelocityScale = 0x0099CB26u;
constexpr u32 kEmitterCull = 0x1A2F2B1Bu;
constexpr u32 kSoundCull = 0x98DBA438u;
constexpr u32 kEmitterCollection = 0xABA86E60u;
static_assert(kEmitterQuadratic == stringhash32("EmitterQuadratic") && kAudioQuadratic == stringhash32("AudioQuadratic"));
constexpr float kCameraStateCullLift = 150.0f; // m: sound camera state 3 culls no one-shot sound nearer

constexpr u32 kVehicleClass = stringhash32("pvehicle");
constexpr u32 kSmackableClass = stringhash32("smackable");
constexpr u32 kSurfaceClass = stringhash32("simsurface");

// Yields 0 for a null collection or one without a class, so callers can compare the result with a
// class key without testing for null first.
u32 ClassOf(const Attrib::Collection* c) {
    const Attrib::Class* k = c != nullptr ? Attrib::GetCollectionClass(c) : nullptr;
    return k != nullptr ? k->GetKey() : 0;
}

u32 OwnerFlags(const Attrib::Collection* owner) {
    const u32 cls = ClassOf(owner);
    return cls == kVehicleClass ? WorldEffectConn::kOwnerVehicle : cls == kSmackableClass ? WorldEffectConn::kOwnerSmackable : 0;
}

// The bytes are copied unchecked, so T must match the type stored under the key. An invalid
// instance or a missing attribute gives the fallback.
template <class T>
T Read(const Attrib::Instance& a, u32 key, T fallback) {
    const void* p = a.IsValid() ? a.GetAttributePointer(key, 0) : nullptr;
    if (p == nullptr) return fallback;
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Returns the attribute pointer itself, not a copy, so it must not be used after the attribute
// data goes. It is null when the attribute is missing.
const Attrib::RefSpec* ReadRef(const Attrib::Instance& a, u32 key) {
    return a.IsValid() ? static_cast<const Attrib::RefSpec*>(a.GetAttributePointer(key, 0)) : nullptr;
}

bVector3 ToRender(const UMath::Vector3& v) {
    bVector3 r;
    CoordSys::SimToRender(r, bVector3(v.x, v.y, v.z));
    return r;
}

bMatrix4 ToRender(const UMath::Matrix4& m) {
    bMatrix4 sim, r;
    // The copy below reinterprets the sim matrix byte for byte. This checks the size only; the row
    // order of both types has to agree as well.
    static_assert(sizeof sim == sizeof m);
    std::memcpy(&sim, &m, sizeof sim);
    CoordSys::SimToRender(r, sim);
    return r;
}

// v x m: rotation rows, plus the position row for a point.
bVector3 Transform(const bMatrix4& m, const bVector3& v, bool point) {
    // With an identity rotation and v3 = (10, 0, 0), the vector (1, 2, 3) becomes (11, 2, 3) as a
    // point and stays (1, 2, 3) as a direction.
    return bVector3(v.x * m.v0.x + v.y * m.v1.x + v.z * m.v2.x + (point ? m.v3.x : 0.0f),
                    v.x * m.v0.y + v.y * m.v1.y + v.z * m.v2.y + (point ? m.v3.y : 0.0f),
                    v.x * m.v0.z + v.y * m.v1.z + v.z * m.v2.z + (point ? m.v3.z : 0.0f));
}

float Length(const bVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
bVector3 Scaled(const bVector3& v, float s) { return bVector3(v.x * s, v.y * s, v.z * s); }

// A missing or non-positive scale gives no inherited velocity. With a scale of 0.5, an owner
// moving at (20, 0, 0) passes on (10, 0, 0).
bVector3 Inherited(const Reference& owner, const Attrib::Instance& effect) {
    const float scale = Read<float>(effect, kInheritVelocityScale, 0.0f);
    return owner.GetBody() != nullptr && scale > 0.0f ? Scaled(owner.GetVelocity(), scale) : kZero;
}

// The particles' placement: the rotation taking `up` to the direction, at the position.
bMatrix4 Placement(const UMath::Vector3& up, const UMath::Vector3& direction, const bVector3& position) {
    // Both vectors must be of unit length, as BuildDeltaAxis takes their dot product for a cosine.
    UMath::Vector4 q;
    BuildDeltaAxis(q, up, direction);
    UMath::Matrix4 r;
    UMath::fpu::QuaternionToMatrix4(q, r);
    bMatrix4 m;
    // A plain copy with no change of axes: the result is in whatever space the two vectors were
    // in. WorldEffectConn::Update passes render vectors, while World_OneShotEffect passes sim
    // vectors and converts the matrix afterwards.
    std::memcpy(&m, &r, sizeof m);
    m.v3 = bVector4(position.x, position.y, position.z, 1.0f);
    return m;
}

} // namespace

// ---- Server and references ------------------------------------------------------------------

Server::Body::Body() { bIdentity(&mMatrix); }

Server::Server() { ++sGeneration; }
Server::~Server() = default;
unsigned Server::GetGeneration() { return sGeneration; }

// Creates the body on first use. A new entry is returned without touching mLockCount, so the count
// a Body starts with must stand for this first lock: starting at 1, two locks and two unlocks run
// 1, 2, 1, 0. References keep the pointer between frames, so entries of mBodies must not move when
// others are added.
Server::Body* Server::LockID(u32 id) {
    auto it = mBodies.find(id);
    if (it == mBodies.end()) return &mBodies.emplace(id, Body()).first->second;
    ++it->second.mLockCount;
    return &it->second;
}

// The last unlock erases the body, and pointers to it die with it. An unknown id is ignored.
void Server::UnlockID(u32 id) {
    auto it = mBodies.find(id);
    if (it == mBodies.end()) return;
    if (--it->second.mLockCount == 0) mBodies.erase(it);
}

// Takes no lock, so the pointer is good only while some other holder keeps the body locked.
Server::Body* Server::FindID(u32 id) {
    auto it = mBodies.find(id);
    return it != mBodies.end() ? &it->second : nullptr;
}

Reference::Reference(u32 id) : mWorldID(id) {
    // Counts Reference objects, not locks: one with id 0, or one made while no server runs, is
    // counted too.
    ++sReferences;
    Lock();
}

// Only the id is taken over; this reference then acquires a lock of its own. Assigning an object
// to itself reaches the equal-id path in Set and releases nothing.
Reference& Reference::operator=(const Reference& other) {
    Set(other.mWorldID);
    return *this;
}

Reference::~Reference() {
    Unlock();
    --sReferences;
}

int Reference::Count() { return sReferences; }

bool Reference::Holds() const {
    // The stale pointer is dropped without an unlock, because the table that counted the lock was
    // destroyed with its server.
    if (mBody != nullptr && (mGeneration != sGeneration || _Server == nullptr)) mBody = nullptr; // its server is gone
    return mBody != nullptr;
}

void Reference::Set(u32 id) {
    if (id == mWorldID) {
        // The id may be the same while no body is held, for instance if it was set before the
        // server existed, so the lock is tried again.
        Lock();
        return;
    }
    // Must come before the id changes, since Unlock releases whatever mWorldID names.
    Unlock();
    mWorldID = id;
    Lock();
}

// Does nothing when a live body is already held, so a reference owns at most one lock however
// often this is called. An id of 0 means no body.
void Reference::Lock() const {
    if (mWorldID == 0 || _Server == nullptr || Holds()) return;
    mBody = _Server->LockID(mWorldID);
    mGeneration = sGeneration;
}

void Reference::Unlock() const {
    if (mWorldID == 0 || !Holds()) return;
    mBody = nullptr;
    // Holds has just confirmed that the server exists and is the one that granted the lock. The
    // pointer is cleared first because this call may erase the body.
    _Server->UnlockID(mWorldID);
}

const Server::Body* Reference::GetBody() const {
    // Locking on demand lets a reference made before the server, or left over from an earlier one,
    // attach itself at its next use.
    Lock();
    return Holds() ? mBody : nullptr;
}

const bMatrix4* Reference::GetMatrix() const {
    const Server::Body* b = GetBody();
    // A body can exist merely because something referenced its id, with the identity matrix it was
    // built with. Null tells the caller that no pose has been written yet, so it is not mistaken
    // for one at the origin.
    return b != nullptr && b->mPosed ? &b->mMatrix : nullptr;
}

const bVector3& Reference::GetVelocity() const {
    const Server::Body* b = GetBody();
    return b != nullptr ? b->mVelocity : kZero;
}

const bVector3& Reference::GetAcceleration() const {
    const Server::Body* b = GetBody();
    return b != nullptr ? b->mAcceleration : kZero;
}

// ---- Body connections -----------------------------------------------------------------------

Sim::Connection* WorldBodyConn::Construct(const Sim::ConnectionData& data) {
    // The constructor casts the packet without checking it, so the type has to be settled here.
    if (data.mPacket == nullptr || data.mPacket->Type() != Pkt_Body_Open::kType.GetValue()) return nullptr;
    return new WorldBodyConn(data);
}

// mBody is built from mWorldID, which therefore has to be declared before it in the class.
WorldBodyConn::WorldBodyConn(const Sim::ConnectionData& data)
    : Sim::Connection(data), mWorldID(static_cast<const Pkt_Body_Open*>(data.mPacket)->mWorldID), mBody(mWorldID) {
    mList.AddTail(this);
    if (Server::Body* b = const_cast<Server::Body*>(mBody.GetBody())) {
        b->mMatrix = ToRender(static_cast<const Pkt_Body_Open*>(data.mPacket)->mTransform);
        b->mPosed = true;
    }
}

WorldBodyConn::~WorldBodyConn() { Remove(); }

void WorldBodyConn::FetchData(float dt) {
    for (WorldBodyConn* c = mList.GetHead(); c != mList.EndOfList();) {
        WorldBodyConn* next = c->GetNext(); // a service may close the connection
        c->Update(dt);
        c = next;
    }
}

void WorldBodyConn::Update(float dt) {
    Server::Body* b = const_cast<Server::Body*>(mBody.GetBody());
    // Without a body the connection is not serviced at all this frame.
    if (b == nullptr) return;
    Pkt_Body_Service packet;
    if (!Service(&packet)) {
        // A failed service keeps the last pose and velocity but clears the acceleration. Zeroing
        // mAge makes the next good step count as a first one, so no acceleration is derived across
        // the gap.
        b->mAcceleration = kZero;
        b->mAge = 0.0f;
        return;
    }
    // Saved before the packet overwrites it, for the difference below.
    const bVector3 old = b->mVelocity;
    b->mMatrix = ToRender(packet.mMatrix);
    b->mVelocity = ToRender(packet.mVelocity);
    b->mPosed = true;
    // A step of no time keeps the last acceleration rather than dividing by it.
    if (b->mAge > 0.0f && dt > 0.0f)
        b->mAcceleration = bVector3((b->mVelocity.x - old.x) / dt, (b->mVelocity.y - old.y) / dt, (b->mVelocity.z - old.z) / dt);
    // Added after the test above, so the first good step never derives an acceleration. With dt =
    // 0.5 and x velocities of 10 then 12, the first step only raises mAge to 0.5; the second gives
    // (12 - 10) / 0.5 = 4.
    b->mAge += dt;
}

// ---- Effect connections ---------------------------------------------------------------------

Sim::Connection* WorldEffectConn::Construct(const Sim::ConnectionData& data) {
    if (data.mPacket == nullptr || data.mPacket->Type() != Pkt_Effect_Open::kType.GetValue()) return nullptr;
    return new WorldEffectConn(data);
}

WorldEffectConn::WorldEffectConn(const Sim::ConnectionData& data)
    : Sim::Connection(data), mEffect(static_cast<const Pkt_Effect_Open*>(data.mPacket)->mEffect),
      mSurface(kSurfaceClass, stringhash32("default")),
      mOwner(static_cast<const Pkt_Effect_Open*>(data.mPacket)->mOwnerWorldID),
      mValue(static_cast<const Pkt_Effect_Open*>(data.mPacket)->mValue) {
    const auto* open = static_cast<const Pkt_Effect_Open*>(data.mPacket);
    mList.AddTail(this);
    u32 flags = OwnerFlags(open->mOwnerAttributes);
    if (ClassOf(open->mSecond) == kSurfaceClass) {
        // Replaces the default surface set in the initialiser list. Update later creates the sound
        // from this reference.
        mSurface = Attrib::RefSpec(kSurfaceClass, Attrib::GetCollectionKey(open->mSecond));
        flags |= kSurfaceNamed;
    } else {
        flags |= kSurfaceDefault;
    }
    const Attrib::RefSpec* emitter = ReadRef(mEffect, kEmitterCollection);
    const Attrib::Collection* group = emitter != nullptr ? emitter->GetCollection() : nullptr;
    // Without an emitter group the connection stays alive with null particles and can still play
    // its sound.
    if (group == nullptr) return;
    mParticles = gEmitterSystem.CreateZorbEffect(group, flags | kContinuous);
    if (mParticles == nullptr) return;
    // The emitter system can delete the effect by itself; the callback then clears mParticles,
    // which is why each use of it is preceded by a null test.
    mParticles->SubscribeToDeletion(this, &OnParticlesDeleted);
    // Starts switched off; Update enables it once the intensity and the distance allow.
    mParticles->Disable();
}

WorldEffectConn::~WorldEffectConn() {
    if (mParticles != nullptr) {
        // Unsubscribed before the deletion so that the callback does not come back into a
        // connection being destroyed.
        mParticles->UnSubscribe();
        gEmitterSystem.DeleteZorbEffect(mParticles);
        mParticles = nullptr;
    }
    if (mSound != nullptr) mSound->Release();
    mSound = nullptr;
    Remove();
}

void WorldEffectConn::OnParticlesDeleted(void* self, ZorbEffect*) { static_cast<WorldEffectConn*>(self)->mParticles = nullptr; }

void WorldEffectConn::FetchData(float dt) {
    for (WorldEffectConn* c = mList.GetHead(); c != mList.EndOfList();) {
        WorldEffectConn* next = c->GetNext();
        c->Update(dt);
        c = next;
    }
}

// The particles are disabled but kept, while the sound is released. A later successful service can
// therefore resume the first and create the second anew.
void WorldEffectConn::Stop() {
    if (mSound != nullptr) mSound->Release();
    mSound = nullptr;
    mStopped = true;
    if (mParticles != nullptr) mParticles->Disable();
}

void WorldEffectConn::Update(float dt) {
    Pkt_Effect_Service packet;
    if (!Service(&packet)) {
        // Only the first of a run of failed services has anything to stop.
        if (!mStopped) Stop();
        return;
    }
    mStopped = false;
    // Coefficients for an effect that lacks the attribute. World_OneShotEffect falls back to (0,
    // 1, 0, 0) instead, so the two paths do not treat a missing attribute alike.
    const UMath::Vector4 none{0.0f, 0.0f, 0.0f, 0.0f};
    // The direction's length carries the strength, so it is measured before normalising: (3, 0, 4)
    // gives strength 5 and unit direction (0.6, 0, 0.8). A zero vector is left as it is to avoid
    // dividing by zero.
    const float strength = std::sqrt(packet.mDirection.x * packet.mDirection.x + packet.mDirection.y * packet.mDirection.y +
                                     packet.mDirection.z * packet.mDirection.z);
    const float emitterIntensity = SolveEffectQuadratic(strength, Read(mEffect, kEmitterQuadratic, none));
    const float soundIntensity = SolveEffectQuadratic(strength, Read(mEffect, kAudioQuadratic, none));
    UMath::Vector3 unit = packet.mDirection;
    if (strength > 0.0f) unit = UMath::Vector3{unit.x / strength, unit.y / strength, unit.z / strength};
    bVector3 position = ToRender(packet.mPosition);
    bVector3 direction = ToRender(unit);
    const bVector3 inherit = Inherited(mOwner, mEffect);
    // With the flag set, position and direction are relative to the owner's body. They are
    // converted to render axes first because the body matrix is already in them. If the owner has
    // no pose, they are used unchanged.
    if (packet.mFlag) {
        if (const bMatrix4* body = mOwner.GetMatrix()) {
            position = Transform(*body, position, true);
            direction = Transform(*body, direction, false);
        }
    }
    // Measured after the owner's transform, since a body-relative position would give a
    // meaningless distance to the view.
    const float distance = Sound::DistanceToView(position);

    if (mParticles != nullptr) {
        const bMatrix4 m = Placement(UMath::Vector3{0.0f, 0.0f, 1.0f}, UMath::Vector3{direction.x, direction.y, direction.z}, position);
        // A missing cull distance reads as 0, which no distance is below, so such an effect shows
        // no particles. The sound test further down works the same way.
        if (emitterIntensity > 0.0f && distance < Read<float>(mEffect, kEmitterCull, 0.0f)) {
            // Running particles are moved on from their last placement. Newly enabled ones are
            // placed outright, as their old matrix may date from many frames ago.
            if (mParticles->mFlags & ZFX_ENABLED) {
                mParticles->MoveTo(&m);
            } else {
                mParticles->Enable();
                mParticles->SetLocalWorld(&m);
            }
            mParticles->SetInheritVelocity(&inherit);
            mParticles->mIntensity = emitterIntensity;
            mParticles->Update(dt);
        } else {
            mParticles->Disable();
        }
    }

    const bool audible = soundIntensity > 0.0f && distance < Read<float>(mEffect, kSoundCull, 0.0f);
    if (mSound == nullptr) {
        // Being out of range does not set mSoundFailed, so a culled sound may start when it
        // becomes audible; only a failed creation rules it out for good.
        if (mSoundFailed || !audible) return;
        const Sound::AudioEventParams params{position, direction, inherit, soundIntensity, mSurface, mOwner.GetWorldID(), mValue};
        mSound = Sound::AudioEventFactory::CreateInstance(mSurface.GetClassKey(), params);
        if (mSound == nullptr) mSoundFailed = true; // never tried again for this connection
        // A new sound has just received this frame's values through its parameters and needs no
        // update yet.
        return;
    }
    if (audible) {
        mSound->Update(soundIntensity, position, direction, inherit);
    } else {
        // Leaving range gives the instance up entirely; coming back creates another.
        mSound->Release();
        mSound = nullptr;
    }
}

// ---- Services -------------------------------------------------------------------------------

void InitServices() {
    // A repeated call keeps the running server and the locks held on it.
    if (_Server == nullptr) _Server = new Server();
}

void RestoreServices() {
    // References may still hold pointers into this server; Holds discards them on their next use.
    delete _Server;
    _Server = nullptr;
}

bool AreServicesRunning() { return _Server != nullptr; }

void UpdateServices(float dt) {
    // Bodies go first so that effects attached to them read this frame's pose and velocity, not
    // the previous frame's.
    WorldBodyConn::FetchData(dt);
    WorldEffectConn::FetchData(dt);
    if (_Server != nullptr) _Server->NextFrame();
}

float SolveEffectQuadratic(float x, const UMath::Vector4& c) {
    // The lower clamp turns a negative result into 0, which the callers' tests for an intensity
    // above zero treat as off.
    return UMath::Clamp(UMath::Quadratic(x, c.x, c.y, c.z, c.w), 0.0f, 1.0f);
}

// Writes to q the rotation taking one unit vector to another, with the scalar part in w. Nearly
// equal vectors give the identity.
void BuildDeltaAxis(UMath::Vector4& q, const UMath::Vector3& from, const UMath::Vector3& to) {
    const float d = from.x * to.x + from.y * to.y + from.z * to.z;
    if (d > 0.99999f) {
        q = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    const UMath::Vector3 c{from.y * to.z - from.z * to.y, from.z * to.x - from.x * to.z, from.x * to.y - from.y * to.x};
    if (d < -0.99999f) {
        q = UMath::Vector4{c.x, c.y, c.z, 0.0f};
        UMath::Normalize(q);
        return;
    }
    // For unit vectors s is twice the cosine of half the angle. From (0, 0, 1) to (1, 0, 0), d =
    // 0, c = (0, 1, 0) and s = 1.414, giving (0, 0.707, 0, 0.707), a quarter turn about y. Here d
    // is at least -0.99999, so s stays above about 0.004.
    const float s = std::sqrt(2.0f * (1.0f + d));
    q = UMath::Vector4{c.x / s, c.y / s, c.z / s, s * 0.5f};
}

namespace {
const Sim::ConnectionFactory::Prototype sBodyConn(Pkt_Body_Open::kConnectionClass, &WorldBodyConn::Construct);
const Sim::ConnectionFactory::Prototype sEffectConn(Pkt_Effect_Open::kConnectionClass, &WorldEffectConn::Construct);
// The one-shot factory's product is ignored: the handlers make nothing to keep.
int* OneShotEffect(Sim::Packet* p) {
    World_OneShotEffect(p);
    return nullptr;
}
int* UpdateBody(Sim::Packet* p) {
    World_UpdateBody(p);
    return nullptr;
}
const Sim::OneShotFactory::Prototype sOneShot(Pkt_Effect_Send::kConnectionClass, &OneShotEffect);
const Sim::OneShotFactory::Prototype sUpdateBody(Pkt_Body_Send::kConnectionClass, &UpdateBody);
// The comma expression exists for its assignment, which hooks UpdateServices up during static
// initialisation. It relies on gWorldCalls not being overwritten by a later initialiser of its
// own.
const bool sInstalled = (Sim::gWorldCalls.mUpdateWorldConns = &UpdateServices, true);
} // namespace

} // namespace WorldConn

using namespace WorldConn;

int World_UpdateBody(Sim::Packet* packet) {
    if (packet == nullptr || packet->Type() != Pkt_Body_Send::SType() || _Server == nullptr) return 0;
    const auto* p = static_cast<const Pkt_Body_Send*>(packet);
    // Locked rather than looked up, so the body is created if the id is new and cannot vanish
    // during the writes.
    Server::Body* b = _Server->LockID(p->mWorldID);
    b->mMatrix = ToRender(p->mTransform);
    b->mVelocity = kZero;
    b->mAcceleration = kZero;
    // The jump breaks the run of service steps: with mAge at 0, the next one derives no
    // acceleration from the velocity cleared here.
    b->mAge = 0.0f;
    b->mPosed = true;
    // If nothing else holds the id, this releases the last lock and the pose just written is
    // erased with the body. The update lasts only for bodies that are already referenced.
    _Server->UnlockID(p->mWorldID);
    return 0;
}

int World_OneShotEffect(Sim::Packet* packet) {
    if (packet == nullptr || packet->Type() != Pkt_Effect_Send::kType.GetValue()) return 0;
    const auto* p = static_cast<const Pkt_Effect_Send*>(packet);
    if (p->mEffect == nullptr) return 0;
    const Attrib::Instance effect(p->mEffect);
    u32 flags = OwnerFlags(p->mSecond) | (ClassOf(p->mThird) == kSurfaceClass ? WorldEffectConn::kSurfaceNamed
                                                                                : WorldEffectConn::kSurfaceDefault);
    const bVector3 position = ToRender(p->mPosition);
    // Holds the owner for the length of this call. An id nobody has posed gives zero velocity and
    // a null matrix, which the code below accepts.
    const Reference owner(p->mOwnerWorldID);
    const bVector3 inherit = Inherited(owner, effect);
    const bVector3 direction = ToRender(p->mDirection);
    const float distance = Sound::DistanceToView(position);
    // With a cull distance of 60, a sound at 100 is dropped, except in camera state 3, which keeps
    // it up to 150; at 200 it is dropped either way.
    const bool soundCulled = distance > Read<float>(effect, kSoundCull, 0.0f) &&
                             !(SndCamera::m_CurCamState[0] == 3 && distance <= kCameraStateCullLift);
    const bool emitterCulled = distance > Read<float>(effect, kEmitterCull, 0.0f);
    if (soundCulled && emitterCulled) return 0;
    const UMath::Vector4 identity{0.0f, 1.0f, 0.0f, 0.0f};
    const float strength = std::sqrt(p->mDirection.x * p->mDirection.x + p->mDirection.y * p->mDirection.y +
                                     p->mDirection.z * p->mDirection.z);
    const float emitterIntensity = SolveEffectQuadratic(strength, Read(effect, kEmitterQuadratic, identity));
    const float soundIntensity = SolveEffectQuadratic(strength, Read(effect, kAudioQuadratic, identity));
    if (soundIntensity > 0.0f && !soundCulled) {
        // The direction is passed with its full length, as ChooseAudioAttributes normalises it
        // itself.
        if (const Attrib::RefSpec* sound = ChooseAudioAttributes(effect, owner.GetMatrix(), &direction)) {
            const Sound::AudioEventParams params{position, direction, inherit, soundIntensity, *sound, p->mOwnerWorldID, p->mValue};
            // Released at once: it plays to its end on its own.
            if (Sound::AudioEvent* e = Sound::AudioEventFactory::CreateInstance(sound->GetClassKey(), params)) e->Release();
        }
    }
    // Written as a negation so that a NaN intensity is rejected too. Sound and particles are
    // decided separately, so the sound may already have started.
    if (!(emitterIntensity > 0.0f) || emitterCulled) return 0;
    const Attrib::RefSpec* emitter = ReadRef(effect, kEmitterCollection);
    const Attrib::Collection* group = emitter != nullptr ? emitter->GetCollection() : nullptr;
    ZorbEffect* z = group != nullptr ? gEmitterSystem.CreateZorbEffect(group, flags | WorldEffectConn::kOneShot) : nullptr;
    if (z == nullptr) return 0;
    UMath::Vector3 unit = p->mDirection;
    if (strength > 0.0f) unit = UMath::Vector3{unit.x / strength, unit.y / strength, unit.z / strength};
    // Built in sim axes with no translation, then converted as a whole. The position was converted
    // earlier and is written in afterwards, so it does not go through the conversion twice.
    const bMatrix4 sim = Placement(UMath::Vector3{0.0f, 1.0f, 0.0f}, unit, bVector3(0.0f, 0.0f, 0.0f));
    bMatrix4 m;
    CoordSys::SimToRender(m, sim);
    m.v3 = bVector4(position.x, position.y, position.z, 1.0f);
    z->mIntensity = emitterIntensity;
    z->MakeOneShot(true);
    // No pointer to the effect is kept after this function, so unlike a connection's particles it
    // cannot be stepped by hand each frame.
    z->mFlags |= ZFX_SYSTEM_UPDATES;
    z->SetLocalWorld(&m);
    z->SetInheritVelocity(&inherit);
    return 0;
}

// Picks the sound for the side of the owner that was struck. The result points into the effect's
// attributes and is null if the fallback is missing as well.
const Attrib::RefSpec* ChooseAudioAttributes(const Attrib::Instance& effects, const bMatrix4* owner,
                                             const bVector3* direction) {
    static const u32 kDefault = stringhash32("AudioFX_DEFAULT");
    const Attrib::RefSpec* fallback = ReadRef(effects, kDefault);
    if (owner == nullptr || direction == nullptr) return fallback;
    const float len = Length(*direction);
    if (!(len > 0.0f)) return fallback;
    const bVector3 d = Scaled(*direction, 1.0f / len);
    // With unit matrix rows, a and b are the cosines between the direction and the owner's v0 and
    // v2 axes.
    const float a = d.x * owner->v0.x + d.y * owner->v0.y + d.z * owner->v0.z;
    const float b = d.x * owner->v2.x + d.y * owner->v2.y + d.z * owner->v2.z;
    u32 key;
    // The limit 0.707 is the cosine of 45 degrees. A direction opposite to v0 gives a = -1 and so
    // the front. With a = 0.6, b = 0.8 selects the bottom, while a = 0.6 and b = 0.6 pass no limit
    // and select the side. The v0 axis is tested first and wins a near tie.
    if (a < -0.707f) key = stringhash32("AudioFX_FRONT");
    else if (a > 0.707f) key = stringhash32("AudioFX_REAR");
    else if (b < -0.707f) key = stringhash32("AudioFX_TOP");
    else if (b > 0.707f) key = stringhash32("AudioFX_BOTTOM");
    else key = stringhash32("AudioFX_SIDE");
    const Attrib::RefSpec* chosen = ReadRef(effects, key);
    // A reference can be present but empty; a zero key or class counts as missing.
    if (chosen == nullptr || chosen->GetCollectionKey() == 0 || chosen->GetClassKey() == 0) return fallback;
    return chosen;
}

// ---- Damage zones ---------------------------------------------------------------------------

namespace DamageZone {
namespace {
// Indexed by zone number, so the order must follow the zone numbering.
const char* const kNames[kNumZones] = {"DZ_FRONT", "DZ_REAR", "DZ_LEFT", "DZ_RIGHT", "DZ_LFRONT",
                                       "DZ_RFRONT", "DZ_LREAR", "DZ_RREAR", "DZ_TOP", "DZ_BOTTOM"};
constexpr u32 kDamage[kNumLevels] = {0x5E6906CDu, 0xD26DA825u, 0xC2E881EFu, 0x69F4A3BAu,
                                     0x72F7C774u, 0x79C5AA6Au, 0x95D2A082u};
constexpr u32 kImpact[kNumLevels] = {0x4867478Bu, 0xC6C065C5u, 0x5B5EEF00u, 0xA0021482u,
                                     0x8F96F68Bu, 0x5BD74B1Bu, 0x89B3FB50u};
} // namespace

const Attrib::StringKey& GetSystemName(int zone) {
    // Built on the first call and kept from then on, so the returned references stay valid. The
    // entries are listed by hand: raising kNumZones alone would compile and leave the added ones
    // default-constructed.
    static const Attrib::StringKey sNames[kNumZones] = {
        Attrib::StringKey(kNames[0]), Attrib::StringKey(kNames[1]), Attrib::StringKey(kNames[2]),
        Attrib::StringKey(kNames[3]), Attrib::StringKey(kNames[4]), Attrib::StringKey(kNames[5]),
        Attrib::StringKey(kNames[6]), Attrib::StringKey(kNames[7]), Attrib::StringKey(kNames[8]),
        Attrib::StringKey(kNames[9])};
    static const Attrib::StringKey sNone;
    return zone >= 0 && zone < kNumZones ? sNames[zone] : sNone;
}

// Levels run from 0 to kNumLevels - 1; anything outside, negatives included, gives 0 instead of
// reading past the table.
u32 GetDamageStimulus(int level) { return level >= 0 && level < kNumLevels ? kDamage[level] : 0u; }
u32 GetImpactStimulus(int level) { return level >= 0 && level < kNumLevels ? kImpact[level] : 0u; }
} // namespace DamageZone
