// Sprite sparks: a flat list of up to 300 ballistic particles, started as
// bursts by the console effects of emitters and cars, aged each frame and
// drawn as streaks stretched along their flight.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cstddef>
#include <vector>

class ZorbEffect;
class eView;

// The layout block of an emitter of a spark effect, as stored.
struct NGEmitterData {
    float mBoxSize[3]; u32 mPad0;
    float mBoxCentre[3]; u32 mPad1;
    float mLocalVelocity[3]; u32 mPad2;     // rotated by the effect matrix
    float mOwnerVelocity[3]; u32 mPad3;     // times the owner's velocity, per component
    float mVelocityVariance[3]; u32 mPad4;  // factor 1 - v + 2 random(v)
    float mColour[4];                       // c0..c3, 0..1
    u8 mUVRef[12];                          // emitteruv collection reference
    float mCountReduction;                  // count x (1 - 100 x value)
    float mCount;
    float mLifeReduction;
    float mLife;                            // s
    float mTrailBase, mTrailRange;          // 1/2048 s of flight
    float mWidth;                           // 1/2048 units
    float mGravityBase, mGravityVariance;
};
static_assert(sizeof(NGEmitterData) == 0x90 && offsetof(NGEmitterData, mCount) == 0x70 &&
              offsetof(NGEmitterData, mGravityVariance) == 0x8c);

struct NGEmitterWrapper {
    NGEmitterData mData{};
    float mLook = 0.0f; // the emitteruv value: x 255 gives the look byte
};

// A fuelcell_effect: its emitters in order.
struct XenonEffectWrapper {
    std::vector<NGEmitterWrapper> mEmitters;
};

struct XenonEffectDef {
    float mIntensity;
    bVector4 mVelocity;
    bMatrix4 mMatrix;     // identity rotation, row 3 the start position
    const XenonEffectWrapper* mEffect;
    ZorbEffect* mOwner;   // may be null
};

struct NGParticle {
    float mStart[3];
    u32 mColour;
    float mVelocity[3];
    float mGravity;       // z moves by g x age^2
    u16 mLife;            // 8191 per second
    u8 mTrail;            // 1/2048 s of flight
    u8 mWidth;            // 1/2048 units
    u8 mLook;             // 127 contrail, else sparks
    u8 mPad[3];
    float mAge;           // s
    u32 mUnused44;
};
static_assert(sizeof(NGParticle) == 48);

// The texture is kept by name hash and looked up when the record is drawn: a
// pack can leave between the frame's update and its drawing.
struct SparkRecord {
    u32 mTextureKey;
    u32 mColour;
    float mWidth;
    bVector3 mHead, mTail;
};

class ParticleList {
public:
    static constexpr int kMax = 300;
    NGParticle* GetNextParticle() { return mCount < kMax ? &mParticles[mCount++] : nullptr; }
    void AgeParticles(float dt);
    void GeneratePolys();
    int Count() const { return mCount; }
    const NGParticle& At(int i) const { return mParticles[i]; }
    void Clear() { mCount = 0; }

private:
    NGParticle mParticles[kMax];
    int mCount = 0;
};

// One frame's streaks: rebuilt by each update, drawn (then emptied) by the
// frame's object pass. A list left over from a frame that drew no objects
// (a loading screen, a skipped frame) is dropped, never drawn later.
class XSpriteManager {
public:
    static constexpr int kMax = 300;
    // Starts the frame's list afresh, empty.
    void Clear();
    void AddSpark(const NGParticle& p, u32 textureKey);
    // A record whose texture is not loaded now draws nothing.
    void RenderAll(eView* view);
    int Count() const { return mCount; }
    const SparkRecord& At(int i) const { return mSparks[i]; }

private:
    SparkRecord mSparks[kMax];
    int mCount = 0;
    int mFrame = 0; // eFrameCounter when the list was started
};

extern ParticleList gParticleList;
extern XSpriteManager NGSpriteManager;
extern unsigned randomSeed; // the spark generator, 0xDEADBEEF at start
inline constexpr u32 kContrailTexture = bStringHash("PS2_CONTRAIL"); // look byte 127
inline constexpr u32 kSparksTexture = bStringHash("PS2_SPARKS");     // every other look

void AddXenonEffect(ZorbEffect* owner, const XenonEffectWrapper* effect, const bMatrix4* matrix, const bVector4* velocity,
                    float intensity);
void UpdateXenonEmitters(float dt);
void ClearXenonEmitters();
int NumPendingXenonEffects();
// The i-th effect started this frame and not yet spawned; null past the count.
const XenonEffectDef* GetPendingXenonEffect(int i);
// One emitter's burst over span seconds.
void SpawnSparkBurst(const NGEmitterWrapper& emitter, const XenonEffectDef& def, float span, float intensity);
