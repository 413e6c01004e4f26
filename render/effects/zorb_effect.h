// A live particle effect and its emitters: placed and moved by a matrix,
// each emitter running its on/off timing and spawning particles into pooled
// clouds while close enough to a camera.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"
#include "render/effects/emitter_data.h"

class ZorbEffect;
class ZorbEmitter;
class ZorbParticleCloud;

// Flags of the effect (creation flags plus the effect's own bits).
enum ZorbEffectFlags : u32 {
    ZFX_SYSTEM_UPDATES = 0x00000001,
    ZFX_KEPT = 0x00000002,
    ZFX_EMITTERS_MADE = 0x00000008,
    ZFX_ENABLED = 0x00000010,
    ZFX_ALWAYS_CLOSE = 0x00020000,
    ZFX_PRIORITY = 0x00040000,
    ZFX_DELETE = 0x00080000,
    ZFX_ONE_SHOT_TAG = 0x00400000,
    ZFX_TRIGGERED = 0x04000000,
    ZFX_WORLD = 0x08000000,
};
// Emitter flag bits.
inline constexpr u32 kEmitterOneShot = 0x1;
inline constexpr u32 kEmitterEnabled = 0x10;

// The timing machine of one emitter.
struct EmitterControl {
    enum State : u32 { IDLE = 0, START = 1, DELAY = 2, ON = 3, OFF = 4, CONTINUOUS = 5, FINISHED = 6 };
    u32 mState = START;
    float mTimer = 0.0f; // s
    // Whether the emitter emits this frame; spawnAdjust gets the part of dt past a transition.
    bool Update(float dt, ZorbEmitter* emitter, float& spawnAdjust);
    static unsigned sSeed; // on and off times, 0xFEED0123 at start
};

class ZorbEmitter : public bNode {
public:
    struct LineSegment {
        bVector3 mStart;     // the effect's current position
        bVector3 mDirection; // unit, towards the previous position; zero when the length is 0
        float mLength;       // m
    };

    ZorbEmitter(EmitterDataAttribWrapper* data, ZorbEffect* owner);
    ~ZorbEmitter();
    void Update(float dt, float& spawnAdjust, bool close, float intensity, const bMatrix4& m, const LineSegment& seg);
    void SpawnParticles(float spawnTime, float intensity, const bMatrix4& m, const LineSegment& seg);
    void Disable();
    void Enable() { mFlags |= kEmitterEnabled; }
    bool IsOneShot() const;
    bool HasOnTime() const;
    EmitterDataAttribWrapper* GetAttributes() const { return mData; }
    ZorbParticleCloud* GetCloud() const { return mCloud; }
    ZorbEffect* GetOwner() const { return mOwner; }
    void GetDiscVelocity(const bMatrix4& m, float& x, float& y, float& z, unsigned& seed) const;
    void GetConeVelocity(const bMatrix4& m, float& x, float& y, float& z, unsigned& seed) const;

    EmitterControl mControl;
    float mAccumulator = 0.0f;
    unsigned mSeed;
    u32 mFlags;
    u16 mNumSpawned = 0;
    bVector3 mInheritVelocity{0, 0, 0};
    float mWindowMin = 0.0f, mWindowMax = 1.0f;
    static unsigned sSeed; // EmitterRandomSeed, 0x23985727 at start

private:
    ZorbParticleCloud* RequestCloud();
    EmitterDataAttribWrapper* mData;
    ZorbEffect* mOwner;
    ZorbParticleCloud* mCloud = nullptr;
};

class ZorbEffect : public bNode {
public:
    using DeletionCallback = void (*)(void* userData, ZorbEffect* effect);

    ZorbEffect(ZorbEffectAttribWrapper* group, u32 flags);
    ~ZorbEffect();
    bool SetEmitters(u32 flags);
    void UnloadEmitters(bool kill);
    int NumEmitters() const { return mGroup ? int(mGroup->mEmitters.size()) : 0; }
    int NumLiveEmitters() const { return mNumLive; }
    void Enable();
    void Disable();
    bool MakeOneShot(bool force);
    void SetLocalWorld(const bMatrix4* m);
    void MoveTo(const bMatrix4* m);
    void SetInheritVelocity(const bVector3* v);
    void SubscribeToDeletion(void* userData, DeletionCallback cb) { mUserData = userData, mCallback = cb; }
    void UnSubscribe() { mUserData = nullptr, mCallback = nullptr; }
    void Update(float dt);
    static void CreateLineSegment(const bMatrix4& m, const bVector3& previous, ZorbEmitter::LineSegment* out);

    bVector3 GetPosition() const { return bVector3(mLocalWorld.v3.x, mLocalWorld.v3.y, mLocalWorld.v3.z); }
    ZorbEffectAttribWrapper* GetGroup() const { return mGroup; }
    bList& Emitters() { return mEmitters; }

    u32 mFlags;
    bMatrix4 mLocalWorld;
    bVector3 mPrevious{0, 0, 0};
    float mRadius = 0.0f;
    float mIntensity = 1.0f;
    unsigned mCreationTime;
    bool mInEffectList = false;

private:
    void DestroyEmitter(ZorbEmitter* e);
    bList mEmitters;
    u16 mNumLive = 0;
    void* mUserData = nullptr;
    DeletionCallback mCallback = nullptr;
    ZorbEffectAttribWrapper* mGroup;
};
