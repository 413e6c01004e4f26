// The world service "WORLD": a render-space record per referenced body,
// shared by everyone who holds a reference to its world id (cameras, render
// and sound connections), kept up to date by the body connections the
// physics objects open; the continuous world effects (particles and a looping
// sound following an object); the one-shot effects and body teleports; and
// the names and stimulus keys of a car's damage zones.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "foundation/math/umath.h"
#include "platform/os_types.h"
#include "sim/attrib/attrib.h"
#include "sim/sim/sim_connection.h"

#include <map>

class ZorbEffect;
namespace Sound {
class AudioEvent;
}

namespace WorldConn {

class Server {
public:
    // Render space (Z up). Made by a first lock, deleted at the last unlock.
    struct Body {
        bMatrix4 mMatrix;
        bVector3 mVelocity{0.0f, 0.0f, 0.0f};
        bVector3 mAcceleration{0.0f, 0.0f, 0.0f};
        float mAge = 0.0f;   // s of continuous updates
        u32 mLockCount = 1;
        bool mPosed = false; // given a pose by its connection or a teleport
        Body();
    };
    using BodyMap = std::map<u32, Body>; // node addresses stay put while the body lives

    Server();
    virtual ~Server();
    virtual unsigned GetFrame() const { return mFrame; }

    Body* LockID(u32 id);
    void UnlockID(u32 id); // nothing for an id without a body
    Body* FindID(u32 id);
    unsigned CountBodies() const { return unsigned(mBodies.size()); }
    void NextFrame() { ++mFrame; }
    // Bumped by every server made: a reference that locked under an older one holds nothing.
    static unsigned GetGeneration();

private:
    BodyMap mBodies;
    unsigned mFrame = 0;
};
extern Server* _Server; // from InitServices to RestoreServices

// Held by value. Locks its id on the first read after a server exists.
class Reference {
public:
    explicit Reference(u32 id = 0);
    Reference(const Reference& other) : Reference(other.mWorldID) {}
    Reference& operator=(const Reference& other);
    ~Reference();

    // A new id unlocks the old one and locks the new.
    void Set(u32 id);
    void Lock() const;   // nothing for id 0, without a server or while a body is held
    void Unlock() const;
    u32 GetWorldID() const { return mWorldID; }
    const Server::Body* GetBody() const;
    // The body's pose (rows forward, left, up, position); null until its owner gave one.
    const bMatrix4* GetMatrix() const;
    const bVector3& GetVelocity() const;     // m/s, zero without a body
    const bVector3& GetAcceleration() const; // m/s^2
    static int Count();

private:
    bool Holds() const;
    u32 mWorldID;
    mutable Server::Body* mBody = nullptr;
    mutable unsigned mGeneration = 0;
};

// Keeps one body's record from its simulation object.
class WorldBodyConn : public Sim::Connection, public bTNode<WorldBodyConn> {
public:
    static Sim::Connection* Construct(const Sim::ConnectionData& data);
    explicit WorldBodyConn(const Sim::ConnectionData& data);
    ~WorldBodyConn() override;
    static void FetchData(float dt);
    void Update(float dt);
    u32 GetWorldID() const { return mWorldID; }
    static bTList<WorldBodyConn> mList;

private:
    void OnClose() override { delete this; }
    int OnStatusCheck() override { return 1; }
    u32 mWorldID;
    Reference mBody;
};

// A particle emitter and a looping sound following a simulation object.
class WorldEffectConn : public Sim::Connection, public bTNode<WorldEffectConn> {
public:
    // Emitter flags by the owner's and the surface's attribute classes.
    static constexpr u32 kOwnerVehicle = 0x10000000u, kOwnerSmackable = 0x20000000u;
    static constexpr u32 kSurfaceNamed = 0x01000000u, kSurfaceDefault = 0x02000000u;
    static constexpr u32 kContinuous = 0x00800000u, kOneShot = 0x00400000u;

    static Sim::Connection* Construct(const Sim::ConnectionData& data);
    explicit WorldEffectConn(const Sim::ConnectionData& data);
    ~WorldEffectConn() override;
    static void FetchData(float dt);
    void Update(float dt);
    ZorbEffect* GetParticles() const { return mParticles; }
    Sound::AudioEvent* GetSound() const { return mSound; }
    bool IsStopped() const { return mStopped; }
    bool HasSoundFailed() const { return mSoundFailed; }
    static bTList<WorldEffectConn> mList;

private:
    void OnClose() override { delete this; }
    int OnStatusCheck() override { return 1; }
    static void OnParticlesDeleted(void* self, ZorbEffect* effect);
    void Stop();

    Attrib::Instance mEffect;
    Attrib::RefSpec mSurface;
    Reference mOwner;
    ZorbEffect* mParticles = nullptr; // the renderer's; its deletion clears this
    bool mStopped = false;
    bool mSoundFailed = false;
    Sound::AudioEvent* mSound = nullptr; // owned until released
    u32 mValue;
};

void InitServices();
void RestoreServices();
bool AreServicesRunning();
// Once a frame from the world update: every body, then every effect.
void UpdateServices(float dt);

// c0 + c1 x + c2 x^2 + c3 x^3, clamped to [0, 1].
float SolveEffectQuadratic(float x, const UMath::Vector4& c);
// The rotation taking unit vector from to unit vector to, as a quaternion.
void BuildDeltaAxis(UMath::Vector4& q, const UMath::Vector3& from, const UMath::Vector3& to);

} // namespace WorldConn

// The one-shot packets' handlers (0: nothing more to do with the packet).
int World_OneShotEffect(Sim::Packet* packet);
int World_UpdateBody(Sim::Packet* packet);

// The sound attributes of an effect by the side of its owner it faces:
// AudioFX_DEFAULT without an owner matrix or direction.
const Attrib::RefSpec* ChooseAudioAttributes(const Attrib::Instance& effects, const bMatrix4* owner,
                                             const bVector3* direction);

namespace DamageZone {
constexpr int kNumZones = 10, kNumLevels = 7;
const Attrib::StringKey& GetSystemName(int zone); // DZ_FRONT .. DZ_BOTTOM; empty beyond
u32 GetDamageStimulus(int level);                  // DAMAGE_1 .. DAMAGE_7; 0 beyond
u32 GetImpactStimulus(int level);                  // IMPACT_1 .. IMPACT_7; 0 beyond
} // namespace DamageZone
