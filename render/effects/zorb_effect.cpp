// Effects and emitters: building an effect's emitters from its group, the
// per-frame motion segment, the emitters' timing machine and the spawning of
// particles from the emitter data.
#include "render/effects/zorb_effect.h"

#include "foundation/base/ticker.h"
#include "foundation/math/bmath.h"
#include "foundation/memory/slot_pool.h"
#include "render/effects/emitter_system.h"
#include "render/effects/particle_cloud.h"
#include "render/effects/sprite_sparks.h"
#include "render/shading/render_maths.h"

#include <new>

// Builds an effect's emitters in pool memory, times them, and spawns particles along the path the
// effect has covered since its last update. ZorbEffect::Update makes one segment from the current
// position back to the previous one and passes it to each emitter; EmitterControl decides whether
// and for how much of the frame it emits, and SpawnParticles fills clouds requested from
// gEmitterSystem. The effect owns its emitters through its list, and DestroyEmitter is where they
// leave it. SetLocalWorld places an effect without a path, while MoveTo leaves one to spawn along.
unsigned EmitterControl::sSeed = 0xFEED0123;
unsigned ZorbEmitter::sSeed = 0x23985727;

namespace {

// 90 degrees gives 65536 x 90 / 360 = 16384, a quarter turn. Negative angles wrap through the
// unsigned cast: -90 becomes 49152.
u16 ZorbDegreesToAngle(float degrees) { return u16(unsigned(int(65536.0f * degrees) / 360)); }

// value split into base x (1 - variance) and a random part of base x variance.
void SplitVariance(float value, float variance, float& base, float& randomPart) {
    // The value is the top of the range, not its middle: 10 with variance 0.2 gives base 8 and a
    // random part of 2, so results lie between 8 and 10.
    base = value * (1.0f - variance);
    randomPart = value * variance;
}

// A random factor around 1, from 1 - variance to 1 + variance, stored in 63.75ths so that the
// limit of 4 fits a byte as 255. With no variance the factor 1 is stored as 63.
u8 Factor(float variance, unsigned* seed) {
    const float f = bClamp(1.0f + bRandom(2.0f * variance, seed) - variance, 0.0f, 4.0f);
    return u8(int(63.75f * f));
}

} // namespace

// ---- the effect

ZorbEffect::ZorbEffect(ZorbEffectAttribWrapper* group, u32 flags)
    : mFlags(flags | ZFX_ENABLED), mCreationTime(bGetTicker()), mGroup(group) {
    bIdentity(&mLocalWorld);
    // The flag means that SetEmitters went through the whole group. If the pool runs out part way
    // it stays clear, although the emitters already made remain and run.
    if (group && SetEmitters(flags)) mFlags |= ZFX_EMITTERS_MADE;
    else mFlags &= ~ZFX_EMITTERS_MADE;
}

// The callback runs after the effect has left the emitter system. The second unload clears
// whatever the list holds by then and does nothing when it is empty.
ZorbEffect::~ZorbEffect() {
    UnloadEmitters(true);
    gEmitterSystem.RemoveZorbEffect(this);
    if (mUserData && mCallback) mCallback(mUserData, this);
    UnloadEmitters(true);
}

bool ZorbEffect::SetEmitters(u32 flags) {
    (void)flags;
    if (!mGroup || !mGroup->mValid || mGroup->mEmitters.empty()) return false;
    const size_t n = mGroup->mEmitters.size();
    // Windows are min and max pairs, one pair per emitter, and are used only when the table has
    // exactly that size.
    const bool windows = mGroup->mWindows.size() == 2 * n;
    for (size_t i = 0; i < n; ++i) {
        EmitterDataAttribWrapper* data = mGroup->mEmitters[i];
        // A null entry is skipped but still uses up its index, so later emitters keep their own
        // window pairs.
        if (!data) continue;
        void* slot = gEmitterSystem.mEmitterPool ? gEmitterSystem.mEmitterPool->Malloc() : nullptr;
        if (!slot) return false; // the emitters made so far stay
        // Built in place in a pool slot, so it must end through DestroyEmitter and not through
        // delete.
        ZorbEmitter* e = new (slot) ZorbEmitter(data, this);
        // The window is the intensity range in which the emitter spawns. A pair whose min is not
        // below its max falls back to 0 to 1; a group without a table gets a range that is open in
        // practice.
        if (windows && mGroup->mWindows[2 * i] < mGroup->mWindows[2 * i + 1])
            e->mWindowMin = mGroup->mWindows[2 * i], e->mWindowMax = mGroup->mWindows[2 * i + 1];
        else if (windows)
            e->mWindowMin = 0.0f, e->mWindowMax = 1.0f;
        else
            e->mWindowMin = 0.0f, e->mWindowMax = 999999.0f;
        mEmitters.AddTail(e);
        ++mNumLive;
    }
    mRadius = mGroup->mRadius;
    return true;
}

// The node is unlinked first, while its links are still valid; the destructor then gives up the
// cloud before the slot returns to the pool.
void ZorbEffect::DestroyEmitter(ZorbEmitter* e) {
    e->Remove();
    e->~ZorbEmitter();
    gEmitterSystem.mEmitterPool->Free(e);
    --mNumLive;
    --gEmitterSystem.mEmitterCount;
}

// The loop ends because DestroyEmitter unlinks the head each time.
void ZorbEffect::UnloadEmitters(bool) {
    while (!mEmitters.IsEmpty()) DestroyEmitter(static_cast<ZorbEmitter*>(mEmitters.GetHead()));
}

void ZorbEffect::Enable() {
    for (bNode* n = mEmitters.GetHead(); n != mEmitters.EndOfList(); n = n->GetNext())
        static_cast<ZorbEmitter*>(n)->Enable();
    mFlags |= ZFX_ENABLED;
}

void ZorbEffect::Disable() {
    for (bNode* n = mEmitters.GetHead(); n != mEmitters.EndOfList(); n = n->GetNext())
        static_cast<ZorbEmitter*>(n)->Disable();
    mFlags &= ~ZFX_ENABLED;
}

// Without force only emitters whose data is already one-shot are marked. With force all are, and
// the result is true even when the list is empty.
bool ZorbEffect::MakeOneShot(bool force) {
    bool any = false;
    for (bNode* n = mEmitters.GetHead(); n != mEmitters.EndOfList(); n = n->GetNext()) {
        ZorbEmitter* e = static_cast<ZorbEmitter*>(n);
        if (force || e->GetAttributes()->mData.mOneShot) {
            e->mFlags |= kEmitterOneShot;
            any = true;
        }
    }
    return force || any;
}

// The previous position is set to the new one, so the next segment has length 0 and no particles
// are strung out from the old place.
void ZorbEffect::SetLocalWorld(const bMatrix4* m) {
    mLocalWorld = *m;
    mPrevious = GetPosition();
}

// The old position must be saved before the matrix is replaced. Call this once per Update, since
// each call overwrites the start of the path.
void ZorbEffect::MoveTo(const bMatrix4* m) {
    mPrevious = GetPosition();
    mLocalWorld = *m;
}

void ZorbEffect::SetInheritVelocity(const bVector3* v) {
    for (bNode* n = mEmitters.GetHead(); n != mEmitters.EndOfList(); n = n->GetNext())
        static_cast<ZorbEmitter*>(n)->mInheritVelocity = *v;
}

// The segment starts at the current position and points backwards. Moving from (0, 0, 0) to (3, 4,
// 0) gives length 5 and direction (-0.6, -0.8, 0).
void ZorbEffect::CreateLineSegment(const bMatrix4& m, const bVector3& previous, ZorbEmitter::LineSegment* out) {
    out->mStart = bVector3(m.v3.x, m.v3.y, m.v3.z);
    const bVector3 d = bSub(previous, out->mStart);
    out->mLength = bLength(&d);
    // A zero-length segment gets direction zero rather than whatever was in the record.
    out->mDirection = out->mLength > 0.0f ? bScale(d, 1.0f / out->mLength) : bVector3(0, 0, 0);
}

void ZorbEffect::Update(float dt) {
    if (!EnableParticleSystem || !(mFlags & ZFX_ENABLED)) return;
    const bool close = gEmitterSystem.IsCloseEnough(this, !(mFlags & ZFX_PRIORITY), 0.7f);
    // The motion segment is built once per frame and shared by every emitter;
    // the previous position moves on only after all emitters have spawned along it.
    ZorbEmitter::LineSegment seg;
    CreateLineSegment(mLocalWorld, mPrevious, &seg);
    bNode* n = mEmitters.GetHead();
    while (n != mEmitters.EndOfList()) {
        ZorbEmitter* e = static_cast<ZorbEmitter*>(n);
        // The next node is fetched first because DestroyEmitter below may free this one.
        n = n->GetNext();
        // Reset for each emitter, because the timing machine writes it only when a period ends.
        float adjust = 0.0f;
        e->Update(dt, adjust, close, mIntensity, mLocalWorld, seg);
        // Checked after the emitter's update, so a one-shot still gets its last spawn before it
        // goes.
        if (e->mControl.mState == EmitterControl::FINISHED || (mFlags & ZFX_DELETE)) DestroyEmitter(e);
    }
    mPrevious = GetPosition();
}

// ---- the emitter

ZorbEmitter::ZorbEmitter(EmitterDataAttribWrapper* data, ZorbEffect* owner)
    : mSeed(unsigned(bRandom(int(0x80000000u), &sSeed))), mFlags(owner->mFlags & 0xFFFF0000u), mData(data),
      mOwner(owner) {}

ZorbEmitter::~ZorbEmitter() {
    if (mCloud) gEmitterSystem.ReleaseParticleCloud(mCloud);
    mCloud = nullptr;
}

void ZorbEmitter::Disable() {
    mFlags &= ~kEmitterEnabled;
    if (mCloud) gEmitterSystem.ReleaseParticleCloud(mCloud);
    // Cleared so that the destructor does not release the same cloud again; the next spawn
    // requests a new one.
    mCloud = nullptr;
}

bool ZorbEmitter::IsOneShot() const { return mData->mData.mOneShot || (mFlags & (kEmitterOneShot | ZFX_ONE_SHOT_TAG)); }

// An on time counts only if something ends it: an off time or being one-shot. With 2 s on, no off
// time and no one-shot the emitter runs as CONTINUOUS.
bool ZorbEmitter::HasOnTime() const {
    const EmitterData& d = mData->mData;
    const bool onTime = d.mOnTime != 0.0f || d.mOnRange != 0.0f;
    const bool offTime = d.mOffTime != 0.0f || d.mOffRange != 0.0f;
    return onTime && (IsOneShot() || offTime);
}

// Returns whether the emitter emits in this frame. When a period ends within the frame,
// spawnAdjust receives the overshoot, 0 or below, which the caller adds to dt.
bool EmitterControl::Update(float dt, ZorbEmitter* e, float& spawnAdjust) {
    if (!EnableParticleSystem || !(e->mFlags & kEmitterEnabled)) return false;
    const EmitterData& d = e->GetAttributes()->mData;
    // Drawn anew for each period, so the lengths vary from one cycle to the next.
    auto onTime = [&] { return d.mOnTime + bRandom(d.mOnRange, &sSeed); };
    auto offTime = [&] { return d.mOffTime + bRandom(d.mOffRange, &sSeed); };
    const bool hasOn = e->HasOnTime();
    switch (mState) {
    case START: {
        const float delay = d.mRandomDelay ? bRandom(d.mDelay, &ZorbEmitter::sSeed) : d.mDelay;
        if (delay != 0.0f) {
            mState = DELAY, mTimer = delay - dt;
            return false;
        }
        // A one-shot runs its on period even when it is 0 s long: one burst, then finished.
        if (hasOn || e->IsOneShot()) {
            // For an on time of 0 the timer is held at 0 and this call emits. The next call
            // reaches -dt, so dt + adjust is 0, nothing more spawns and the one-shot finishes.
            mState = ON, mTimer = bMax(onTime() - dt, 0.0f);
            return true;
        }
        mState = CONTINUOUS, mTimer = 0.0f;
        return true;
    }
    case DELAY:
        mTimer -= dt;
        if (mTimer > 0.0f) return false;
        spawnAdjust = mTimer;
        if (hasOn) mState = ON, mTimer += onTime();
        else mState = CONTINUOUS, mTimer = 0.0f;
        return true;
    case ON:
        mTimer -= dt;
        if (mTimer > 0.0f) return true;
        // Only the part of the frame still on spawns (dt + adjust = the time that was left).
        spawnAdjust = mTimer;
        // The overshoot is carried into the off time so that the cycle does not drift: -0.02 + 0.5
        // leaves 0.48 s.
        if (e->IsOneShot()) mState = FINISHED, mTimer = 0.0f;
        else mState = OFF, mTimer += offTime();
        return true;
    case OFF:
        mTimer -= dt;
        if (mTimer > 0.0f) return false;
        spawnAdjust = mTimer;
        mState = ON, mTimer += onTime();
        return true;
    case CONTINUOUS: return true;
    // FINISHED ends up here and emits nothing.
    default: return false;
    }
}

void ZorbEmitter::Update(float dt, float& spawnAdjust, bool close, float intensity, const bMatrix4& m,
                         const LineSegment& seg) {
    if (!EnableParticleSystem || !(mFlags & kEmitterEnabled)) return;
    // The timing advances even when the effect is too far away to spawn, so periods keep their
    // rhythm out of range.
    const bool emit = mControl.Update(dt, this, spawnAdjust);
    if (emit && close && dt + spawnAdjust > 0.0f) SpawnParticles(dt + spawnAdjust, intensity, m, seg);
    // The newest particle of a linked trail is moved to the effect's position each frame, which
    // keeps the trail attached between spawns.
    if (mData->mLinked && mCloud && mCloud->GetCount() > 0) {
        EmitterParticle& last = mCloud->Particle(mCloud->GetCount() - 1);
        last.mPosition[0] = m.v3.x, last.mPosition[1] = m.v3.y, last.mPosition[2] = m.v3.z;
    }
}

// Linked data takes precedence over a model. The result can be null, which SpawnParticles handles.
ZorbParticleCloud* ZorbEmitter::RequestCloud() {
    if (mData->mLinked) return gEmitterSystem.RequestUnusedLinkedParticleCloud(mData);
    if (mData->mModelHash != 0) return gEmitterSystem.RequestUnusedGeometryCloud(mData);
    return gEmitterSystem.RequestUnusedParticleCloud(mData);
}

// Takes a random heading in the effect's local xy plane, tilts it by up to half the spread either
// way and turns it into world axes. A spread of 0 keeps it in that plane. The length stays 1, so
// the caller can multiply by speed.
void ZorbEmitter::GetDiscVelocity(const bMatrix4& m, float& x, float& y, float& z, unsigned& seed) const {
    const float s = mData->mData.mSpread;
    const float a = bRandom(s, &seed) - s * 0.5f;
    const float b = bRandom(360.0f, &seed) - 180.0f;
    const u16 ab = ZorbDegreesToAngle(b), aa = ZorbDegreesToAngle(a);
    const bVector3 flat(bCos(ab), bSin(ab), 0.0f);
    // About local y by a, then by the effect's rotation.
    const float ca = bCos(aa), sa = bSin(aa);
    const bVector3 tilted(flat.x * ca + flat.z * sa, flat.y, -flat.x * sa + flat.z * ca);
    bVector3 out;
    bRotateVector(&out, &m, &tilted);
    x = out.x, y = out.y, z = out.z;
}

// Turns the effect's z axis by three random angles, each up to half the spread either way; a
// spread of 0 gives the axis itself.
void ZorbEmitter::GetConeVelocity(const bMatrix4& m, float& x, float& y, float& z, unsigned& seed) const {
    const float s = mData->mData.mSpread;
    const float a = bRandom(s, &seed) - s * 0.5f;
    const float b = bRandom(s, &seed) - s * 0.5f;
    const float c = bRandom(s, &seed) - s * 0.5f;
    bMatrix4 r;
    bIdentity(&r);
    eRotateX(&r, &r, ZorbDegreesToAngle(a));
    eRotateY(&r, &r, ZorbDegreesToAngle(b));
    eRotateZ(&r, &r, ZorbDegreesToAngle(c));
    const bVector3 axis(m.v2.x, m.v2.y, m.v2.z);
    bVector3 out;
    bRotateVector(&out, &r, &axis);
    x = out.x, y = out.y, z = out.z;
}

void ZorbEmitter::SpawnParticles(float spawnTime, float intensity, const bMatrix4& m, const LineSegment& seg) {
    // Both window ends are inclusive. Returning here leaves the accumulator and the seed as they
    // were.
    if (spawnTime <= 0.0f || intensity < mWindowMin || intensity > mWindowMax) return;
    const EmitterData& d = mData->mData;
    unsigned seed = mSeed;
    float rateBase, rateRand, lifeBase, lifeRand, speedBase, speedRand, inheritBase, inheritRand;
    SplitVariance(intensity * d.mRate, d.mRateVariance, rateBase, rateRand);
    SplitVariance(d.mLife, d.mLifeVariance, lifeBase, lifeRand);
    SplitVariance(d.mSpeed, d.mSpeedVariance, speedBase, speedRand);
    SplitVariance(d.mInherit, d.mInheritVariance, inheritBase, inheritRand);
    // A burst with no on time spawns one base lifetime's worth of particles at once: a rate of 50
    // and a life of 2 s give 100.
    if (IsOneShot() && d.mOnTime == 0.0f && d.mOnRange == 0.0f) spawnTime = lifeBase; // a single burst

    float count = spawnTime * rateBase;
    // Raises the count on fast moves so that the path has no gaps: 2 particles over 10 units is
    // 0.2 per unit, and a minimum of 0.5 makes it 5. The small addend avoids dividing by 0 when
    // the effect stands still.
    if (mData->mMinDensity > 0.0f && count / (seg.mLength + 0.0001f) < mData->mMinDensity)
        count = mData->mMinDensity * seg.mLength;
    int n = int(count);
    // Rates below one particle per frame are saved up: 0.4 a frame gives 0.4, 0.8, then 1.2, which
    // spawns one and leaves 0.2.
    if (n == 0) {
        mAccumulator += count;
        if (mAccumulator > 1.0f) {
            n = 1;
            mAccumulator -= 1.0f;
        }
    }
    bMatrix4 place = m;
    bVector3 point(m.v3.x, m.v3.y, m.v3.z);
    // The point advances before each particle, so a path of 6 units with 3 particles puts them 2,
    // 4 and 6 units behind the current position.
    const bVector3 step = n > 0 ? bScale(seg.mDirection, seg.mLength / float(n)) : bVector3(0, 0, 0);
    const u32 grid = d.mAnimGrid > 1 ? d.mAnimGrid : 0; // a grid of 1 has a single frame: no animation

    for (int i = 0; i < n; ++i) {
        point = bAdd(point, step);
        if (!mCloud || mCloud->IsFull()) {
            ZorbParticleCloud* old = mCloud;
            if (old) gEmitterSystem.ReleaseParticleCloud(old);
            mCloud = RequestCloud();
            // Without a cloud the rest of this frame's particles are dropped, but the code after
            // the loop still runs.
            if (!mCloud) break;
            if (old && mData->mLinked && old->GetCount() > 0 && mCloud != old) {
                // The new cloud picks the trail up where the full one ends.
                EmitterParticle last, prev;
                old->GetParticle(old->GetCount() - 1, &last);
                prev = old->GetCount() > 1 ? old->Particle(old->GetCount() - 2) : last;
                mCloud->AddParticle(last, mData);
                bVector3 dir(last.mPosition[0] - prev.mPosition[0], last.mPosition[1] - prev.mPosition[1],
                             last.mPosition[2] - prev.mPosition[2]);
                // A full cloud with a single particle has prev equal to last, and a zero vector
                // cannot be normalised. Otherwise the second copy lies 0.001 further along the
                // trail, so the two do not coincide.
                dir = bLength(&dir) > 0.0f ? bNormalize(dir) : bVector3(0, 0, 0);
                for (int k = 0; k < 3; ++k) last.mPosition[k] += 0.001f * (&dir.x)[k];
                mCloud->AddParticle(last, mData);
            }
        }
        EmitterParticle p{};
        p.mAcceleration = bVector3(0, 0, 0);
        // A non-zero speed takes its direction from the disc or cone and ignores the velocity and
        // acceleration data; the branches below use those instead.
        if (speedBase != 0.0f) {
            float x, y, z;
            if (d.mDiscShape) GetDiscVelocity(m, x, y, z, seed);
            else GetConeVelocity(m, x, y, z, seed);
            const float speed = speedBase + bRandom(speedRand, &seed);
            p.mVelocity = bVector3(x * speed, y * speed, z * speed);
        } else if (d.mWorldAxes) {
            float v[3], a[3];
            // Here the range is added on one side only: velocity 5 with range 2 gives 5 to 7. The
            // branch for the effect's own axes spreads it both ways, 3 to 7.
            for (int k = 0; k < 3; ++k) v[k] = d.mVelocity[k] + bRandom(d.mVelocityRange[k], &seed);
            for (int k = 0; k < 3; ++k) a[k] = d.mAcceleration[k] + bRandom(d.mAccelerationRange[k], &seed);
            p.mVelocity = bVector3(v[0], v[1], v[2]);
            p.mAcceleration = bVector3(a[0], a[1], a[2]);
        } else {
            float v[3];
            for (int k = 2; k >= 0; --k)
                v[k] = d.mVelocity[k] - d.mVelocityRange[k] + 2.0f * bRandom(d.mVelocityRange[k], &seed);
            p.mVelocity = bVector3(m.v0.x * v[0] + m.v1.x * v[1] + m.v2.x * v[2],
                                   m.v0.y * v[0] + m.v1.y * v[1] + m.v2.y * v[2],
                                   m.v0.z * v[0] + m.v1.z * v[1] + m.v2.z * v[2]);
            float a[3];
            for (int k = 0; k < 3; ++k)
                a[k] = d.mAcceleration[k] - d.mAccelerationRange[k] + 2.0f * bRandom(d.mAccelerationRange[k], &seed);
            p.mAcceleration = bVector3(a[0], a[1], a[2]);
        }
        bVector3 local;
        local.x = d.mBoxCentre[0] + bRandom(d.mBoxSize[0], &seed) - d.mBoxSize[0] * 0.5f;
        local.y = d.mBoxCentre[1] + bRandom(d.mBoxSize[1], &seed) - d.mBoxSize[1] * 0.5f;
        local.z = d.mBoxCentre[2] + bRandom(d.mBoxSize[2], &seed) - d.mBoxSize[2] * 0.5f;
        // Only the position follows the path; the axes stay the effect's, so the spawn box turns
        // with it.
        place.v3 = bVector4(point.x, point.y, point.z, 1.0f);
        bVector3 world;
        bMulMatrix(&world, &place, &local);
        // The cap keeps the stored life within 16 bits: 60 x 1024 = 61440, below 65535.
        const float life = bMin(lifeBase + bRandom(lifeRand, &seed), 60.0f);
        const float rot = bRandom(d.mRotationRange, &seed) - d.mRotationRange * 0.5f;
        p.mRotation = u16(ZorbDegreesToAngle(rot) & ~1u);
        if (inheritBase != 0.0f && d.mNoInherit == 0) {
            const float f = bClamp(inheritBase + bRandom(inheritRand, &seed), 0.0f, 1.0f);
            p.mVelocity = bAdd(p.mVelocity, bScale(mInheritVelocity, f));
        }
        // The limit on live particles is lifted while IsInNIS is set. Skipped particles have
        // already used their random draws.
        if (!IsInNIS && gEmitterSystem.GetNumParticles() >= EmitterSystem::kMaxParticles) continue;
        p.mPosition[0] = world.x, p.mPosition[1] = world.y, p.mPosition[2] = world.z;
        p.mLife = u16(int(life * 1024.0f));
        p.mForceFieldState = -1;
        // From the top: bit 31 the random spin direction, bits 28 to 30 a random 0 to 7, then one
        // byte each for the size, brightness and spin factors. The low four bits stay 0.
        u32 packed = 0;
        if (d.mRandomSpinDir) packed |= (seed & 1u) << 31;
        packed |= u32(bRandom(8, &seed) & 7) << 28;
        packed |= u32(Factor(d.mSizeVariance, &seed)) << 20;
        packed |= u32(Factor(d.mBrightnessVariance, &seed)) << 12;
        packed |= u32(Factor(d.mSpinVariance, &seed)) << 4;
        p.mPacked = packed;
        ++mNumSpawned;
        p.mUV0 = 0, p.mUV1 = 0xFFFFFFFF;
        if (grid) {
            const unsigned frames = grid * grid;
            const unsigned frame = d.mAnimRandomStart ? unsigned(bRandom(int(frames - 1), &seed)) : 0u;
            // Scales the frame to the full 16 bits: a grid of 4 has 16 frames, so frame 5 gives
            // 65535 x 5 / 15 = 21845. The grid is at least 2 here, so the divisor is never 0.
            p.mAnimPhase = u16(65535u * frame / (frames - 1));
            GetAnimatedUVs(grid, int(frame), &p.mUV0, &p.mUV1);
        }
        mCloud->AddParticle(p, mData);
    }
    const bVector4 inherit(mInheritVelocity.x, mInheritVelocity.y, mInheritVelocity.z, 0.0f);
    // Added once per call that passes the window test, even when no particle was due.
    for (const XenonEffectWrapper* fx : mData->mConsoleEffects) AddXenonEffect(mOwner, fx, &m, &inherit, 1.0f);
    // Stored back so that the next call continues the random sequence instead of repeating it.
    mSeed = seed;
}
