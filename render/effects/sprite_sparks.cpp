// Sprite sparks: the queued bursts, the ballistic particle list and the
// streaks drawn from it each frame.
#include "render/effects/sprite_sparks.h"

#include "foundation/base/name_hash.h"
#include "foundation/math/bmath.h"
#include "render/assets/texture_pack.h"
#include "render/effects/zorb_effect.h"
#include "render/engine/display.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"

// Turns queued effect bursts into short-lived ballistic particles, and those into textured quads
// for one frame. AddXenonEffect only queues; the next UpdateXenonEmitters ages the live particles,
// spawns the queued bursts into gParticleList and has GeneratePolys refill NGSpriteManager.
// RenderAll then draws and empties that list in the object pass, so it has to follow the update
// within the same eFrameCounter value. Particles persist between updates, while streaks are
// rebuilt from them.
ParticleList gParticleList;
XSpriteManager NGSpriteManager;
unsigned randomSeed = 0xDEADBEEF;

namespace {

constexpr int kMaxPending = 20;
constexpr float kBurstSpan = 1.0f / 30.0f; // s
// Life is held in a u16 at this scale, so it can represent at most 65535 / 8191, about 8 seconds.
constexpr float kLifeUnits = 8191.0f;      // per second

struct XenonEffectList {
    XenonEffectDef mPending[kMaxPending];
    int mNumPending = 0;
};
XenonEffectList gNGEffectList;

} // namespace

// Queues a burst for the next update. A full queue or a null matrix drops the request silently.
// The effect and owner are kept as pointers and read in that update, so both must live until then;
// a null velocity counts as standing still.
void AddXenonEffect(ZorbEffect* owner, const XenonEffectWrapper* effect, const bMatrix4* matrix, const bVector4* velocity,
                    float intensity) {
    if (gNGEffectList.mNumPending >= kMaxPending || !matrix) return;
    XenonEffectDef& d = gNGEffectList.mPending[gNGEffectList.mNumPending++];
    d.mIntensity = intensity;
    d.mVelocity = velocity ? *velocity : bVector4(0, 0, 0, 0);
    // Only the position of the caller's matrix is kept, so the emitter's box and local velocity
    // act along the world axes.
    bIdentity(&d.mMatrix);
    d.mMatrix.v3 = bVector4(matrix->v3.x, matrix->v3.y, matrix->v3.z, 1.0f);
    d.mEffect = effect;
    d.mOwner = owner;
}

int NumPendingXenonEffects() { return gNGEffectList.mNumPending; }
const XenonEffectDef* GetPendingXenonEffect(int i) {
    return i >= 0 && i < gNGEffectList.mNumPending ? &gNGEffectList.mPending[i] : nullptr;
}

// Drops the bursts still waiting; particles already spawned live on.
void ClearXenonEmitters() { gNGEffectList.mNumPending = 0; }

void SpawnSparkBurst(const NGEmitterWrapper& e, const XenonEffectDef& def, float span, float intensity) {
    if (span <= 0.0f) return;
    const NGEmitterData& d = e.mData;
    unsigned seed = randomSeed;
    // With a count of 10, a reduction of 0.0025 and intensity 1, this gives 10 x 0.75 = 7.5, so 7
    // particles.
    const float exact = intensity * d.mCount * (1.0f - 100.0f * d.mCountReduction);
    // A fractional count would never reach 0 and fill the list: the whole part is spawned.
    const int count = int(bFloor(bMax(exact, 0.0f)));
    // Also keeps the division below from dividing by zero.
    if (count == 0) return;
    const float step = span / float(count);
    // The mask wraps instead of clamping, so components belong in 0..1: 1.0 gives 255, but 2.0
    // gives 510, which becomes 254.
    auto byte = [](float v) { return u32(int(255.0f * v)) & 0xFF; };
    const u32 colour = byte(d.mColour[3]) << 24 | byte(d.mColour[2]) << 16 | byte(d.mColour[1]) << 8 | byte(d.mColour[0]);
    float t = 0.0f;
    for (int i = 0; i < count; ++i) {
        float trail = d.mTrailBase + bRandom(d.mTrailRange, &seed);
        // Tested before a slot is taken, because GetNextParticle already counts the slot it hands
        // out and stopping later would leave a stale particle in the list.
        if (trail < 0.0f) break;
        NGParticle* p = gParticleList.GetNextParticle();
        if (!p) break;
        trail = bMin(trail, 255.0f);
        const bVector3 local(d.mLocalVelocity[0], d.mLocalVelocity[1], d.mLocalVelocity[2]);
        bVector3 rotated;
        bRotateVector(&rotated, &def.mMatrix, &local);
        float v[3] = {d.mOwnerVelocity[0] * def.mVelocity.x + rotated.x, d.mOwnerVelocity[1] * def.mVelocity.y + rotated.y,
                      d.mOwnerVelocity[2] * def.mVelocity.z + rotated.z};
        for (int k = 0; k < 3; ++k) {
            const float var = d.mVelocityVariance[k];
            // Each axis draws its own factor, so direction varies as well as speed: a variance of
            // 0.25 with a draw of 0.1 gives 1 - 0.25 + 0.2 = 0.95.
            v[k] *= 1.0f - var + 2.0f * bRandom(var, &seed);
        }
        const float g = d.mGravityBase - d.mGravityVariance + 2.0f * bRandom(d.mGravityVariance, &seed);
        bVector3 box;
        box.x = d.mBoxCentre[0] + bRandom(d.mBoxSize[0], &seed) - d.mBoxSize[0] * 0.5f;
        box.y = d.mBoxCentre[1] + bRandom(d.mBoxSize[1], &seed) - d.mBoxSize[1] * 0.5f;
        box.z = d.mBoxCentre[2] + bRandom(d.mBoxSize[2], &seed) - d.mBoxSize[2] * 0.5f;
        bVector3 pos;
        bMulMatrix(&pos, &def.mMatrix, &box);
        for (int k = 0; k < 3; ++k) p->mStart[k] = (&pos.x)[k] + v[k] * t, p->mVelocity[k] = v[k];
        p->mStart[2] += t * g * t;
        p->mLife = u16(int(kLifeUnits * d.mLife * (1.0f - d.mLifeReduction)));
        p->mAge = t;
        p->mGravity = g;
        p->mTrail = u8(int(trail));
        // A look of 0.5 gives 127.5, cut to 127, the value GeneratePolys matches for the contrail
        // texture.
        p->mLook = u8(int(255.0f * e.mLook));
        p->mWidth = u8(int(d.mWidth));
        p->mColour = colour;
        t += step;
    }
    randomSeed = seed;
}

// Compacts the list in place, keeping its order; kept never passes i, so no unread particle is
// overwritten. Life is cut to whole units: 8191 aged by 0.5 s leaves 4095, and a further 0.6 s
// needs 4914.6, so the particle goes.
void ParticleList::AgeParticles(float dt) {
    const float units = kLifeUnits * dt;
    int kept = 0;
    for (int i = 0; i < mCount; ++i) {
        NGParticle p = mParticles[i];
        if (float(p.mLife) < units) continue;
        p.mLife = u16(int(float(p.mLife) - units));
        p.mAge += dt;
        mParticles[kept++] = p;
    }
    mCount = kept;
}

void ParticleList::GeneratePolys() {
    // Emptied even with no particles: the last sparks must not outlive them.
    NGSpriteManager.Clear();
    for (int i = 0; i < mCount; ++i)
        NGSpriteManager.AddSpark(mParticles[i], mParticles[i].mLook == 127 ? kContrailTexture : kSparksTexture);
}

void XSpriteManager::Clear() {
    mCount = 0;
    mFrame = eFrameCounter;
}

void XSpriteManager::AddSpark(const NGParticle& p, u32 textureKey) {
    if (mCount >= kMax) return;
    // Restamps a list that is filled again after RenderAll emptied it without a Clear.
    if (mCount == 0) mFrame = eFrameCounter;
    SparkRecord& s = mSparks[mCount++];
    // Position comes from the start and the age, not step by step. Gravity has no factor of one
    // half, so mGravity is half the acceleration: velocity 2, gravity -1 and age 0.5 give x + 1
    // and z - 0.25.
    auto at = [&p](float time) {
        bVector3 r(p.mStart[0] + p.mVelocity[0] * time, p.mStart[1] + p.mVelocity[1] * time,
                   p.mStart[2] + p.mVelocity[2] * time);
        r.z += time * p.mGravity * time;
        return r;
    };
    s.mTextureKey = textureKey;
    // Stored byte-reversed so that memory holds c0, c1, c2, c3.
    s.mColour = (p.mColour & 0xFF) << 24 | ((p.mColour >> 8) & 0xFF) << 16 | ((p.mColour >> 16) & 0xFF) << 8 | p.mColour >> 24;
    s.mWidth = float(p.mWidth) / 2048.0f;
    s.mHead = at(p.mAge);
    // The tail lies ahead in flight, where the particle will be after its trail time: 204 / 2048
    // is about 0.1 s.
    s.mTail = at(p.mAge + float(p.mTrail) / 2048.0f);
}

void XSpriteManager::RenderAll(eView* view) {
    if (mFrame != eFrameCounter) mCount = 0; // built for a frame that drew no objects
    if (mCount == 0) return;
    bMatrix4 identity;
    bIdentity(&identity);
    // The records name the contrail's or the sparks' texture: each is looked up once a draw.
    struct Resolved {
        u32 mKey;
        TextureInfo* mInfo;
    } resolved[2] = {{kContrailTexture, GetTextureInfo(kContrailTexture, false, false)},
                     {kSparksTexture, GetTextureInfo(kSparksTexture, false, false)}};
    for (int i = 0; i < mCount; ++i) {
        const SparkRecord& s = mSparks[i];
        TextureInfo* texture = s.mTextureKey == resolved[0].mKey   ? resolved[0].mInfo
                               : s.mTextureKey == resolved[1].mKey ? resolved[1].mInfo
                                                                   : GetTextureInfo(s.mTextureKey, false, false);
        if (texture == nullptr) continue;
        ePoly poly;
        // The corners run round the quad's edge: head, raised head, raised tail, tail.
        const bVector3 corners[4] = {s.mHead, bVector3(s.mHead.x, s.mHead.y, s.mHead.z + s.mWidth),
                                     bVector3(s.mTail.x, s.mTail.y, s.mTail.z + s.mWidth), s.mTail};
        for (int c = 0; c < 4; ++c) {
            poly.mCorners[c][0] = corners[c].x, poly.mCorners[c][1] = corners[c].y;
            poly.mCorners[c][2] = corners[c].z, poly.mCorners[c][3] = 0.0f;
            poly.mColours[c] = s.mColour;
        }
        eViewPlatInterface::Render(static_cast<View*>(view), &poly, texture, &identity, 0, 0.0f);
    }
    mCount = 0; // rebuilt every frame
}

void UpdateXenonEmitters(float dt) {
    // Ageing comes before spawning, so new particles keep the staggered ages their burst gave
    // them.
    gParticleList.AgeParticles(dt);
    XenonEffectDef inProgress[kMaxPending];
    const int n = gNGEffectList.mNumPending;
    for (int i = 0; i < n; ++i) inProgress[i] = gNGEffectList.mPending[i];
    gNGEffectList.mNumPending = 0;
    for (int i = 0; i < n; ++i) {
        const XenonEffectDef& def = inProgress[i];
        // The owner is checked now, not when queued, so disabling it in between cancels the burst.
        // The queue is already emptied, so a skipped entry is not retried.
        if (def.mOwner && !(def.mOwner->mFlags & ZFX_ENABLED)) continue;
        if (!def.mEffect) continue;
        // The span is fixed whatever dt is: 10 particles start 1/300 s apart.
        for (const NGEmitterWrapper& e : def.mEffect->mEmitters) SpawnSparkBurst(e, def, kBurstSpan, 1.0f);
    }
    // Runs last so that this update's new particles are drawn in the same frame.
    gParticleList.GeneratePolys();
}
