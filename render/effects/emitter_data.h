// What an emitter and an effect read of their attribute collections: the
// fixed 292-byte layout block of an emitter collection, the few values found
// by key beside it, and the emittergroup's references. Each wrapper is made
// once per collection and kept, so per-particle work never touches the
// attribute system.
#pragma once
#include "foundation/base/name_hash.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cstddef>
#include <vector>

namespace Attrib {
class Collection;
}

// Class and attribute keys of the effect collections (printed keys, kept as given).
inline constexpr u32 kEmitterGroupClassKey = 0xABA86E60;  // "emittergroup"
inline constexpr u32 kEmitterDataClassKey = stringhash32("emitterdata"); // the emitter collections
inline constexpr u32 kDefaultCollectionKey = 0xEEC2271A;  // the collection named "default"
inline constexpr u32 kEmitterLinkedKey = 0xA9D5E2BC;      // byte: a linked trail
inline constexpr u32 kEmitterModelKey = 0x2190C29D;       // two u32: model hash, model slot
inline constexpr u32 kEmitterMinDensityKey = 0xA5C02B82;  // f32: particles per metre of motion
inline constexpr u32 kEmitterConsoleFxKey = 0xFE40E637;   // collection references
inline constexpr u32 kGroupIntensityWindowsKey = 0x6D261BDE; // pairs of f32 (min, max)
// The spark effects the console-effect references lead to.
inline constexpr u32 kSparkEffectClassKey = stringhash32("fuelcell_effect");
// The boost trail a car given a contrail amount starts: a collection of that class known by its key alone.
inline constexpr u32 kBoostContrailEffectKey = 0xE3ABCC2Du;
inline constexpr u32 kSparkEmitterClassKey = stringhash32("fuelcell_emitter"); // the NGEmitter collections
inline constexpr u32 kEmitterUVClassKey = stringhash32("emitteruv");
inline constexpr u32 kSparkEffectEmittersKey = 0xB0D98A89; // NGEmitter: collection references
inline constexpr u32 kSparkEmitterLayoutSize = 152;
inline constexpr u32 kSparkEmitterUVRefOffset = 0x60;
inline constexpr u32 kEmitterUVLayoutSize = 16;
inline constexpr u32 kEmitterUVLookOffset = 4;

// Particle pass of an emitter (`EmitterPostProcessingEffect`).
enum EmitterPostProcessingEffect : u32 { EMITTER_PASS_NORMAL = 0, EMITTER_PASS_SMOKE = 1 };

// The layout block of an emitter collection, as stored; variances are fractions of their value.
struct EmitterData {
    float mBoxSize[3]; u32 mPad0;       // spawn box, local axes
    float mBoxCentre[3]; u32 mPad1;
    float mVelocityRange[3]; u32 mPad2;
    float mVelocity[3]; u32 mPad3;
    float mSizeKeys[4];                 // full size; halved when used
    u8 mUnused50[16];
    float mAcceleration[3]; u32 mPad4;
    float mAccelerationRange[3];
    u32 mUnused7c, mUnused80;
    u32 mAnimGrid;                      // n: n x n frames; 0 none (1 also none, see the effect code)
    u8 mAnimFps;
    u8 mAnimRandomStart;
    u8 mPad8a[2];
    u32 mTextureHash;
    u32 mUnused90;
    u8 mRandomDelay; u8 mPad95[3];
    float mDelay;                       // s
    u32 mDiscShape;                     // nonzero disc, 0 cone
    float mSpread;                      // degrees
    float mSpeedVariance;
    float mSpeed;                       // m/s; 0 selects the velocity-vector mode
    float mSizeVariance;
    float mSpinVariance;
    float mRotSpeedEnd;                 // degrees/s; 0 keeps the start speed
    float mRotSpeedStart;
    u32 mRandomSpinDir;
    u32 mPass;                          // EmitterPostProcessingEffect
    float mOnRange, mOnTime;            // s
    float mOffRange, mOffTime;          // s
    float mRateVariance;
    float mRate;                        // particles/s
    u32 mNoInherit;
    float mInheritVariance;
    float mInherit;
    float mLifeVariance;
    float mLife;                        // s
    u8 mOneShot; u8 mPadf1[3];
    float mRotationRange;               // degrees
    float mGravity;                     // m/s^2 along -z
    u32 mUnusedfc;
    u8 mWorldAxes; u8 mPad101[3];
    float mDrag;
    float mBrightnessVariance;
    u32 mColour[4];                     // keys 3, 2, 1, 0 (0xRRGGBBAA; key 0 at birth)
    u32 mUnused11c;
    u32 mConstraint;                    // EffectParticleConstraint
};
static_assert(sizeof(EmitterData) == 292);
static_assert(offsetof(EmitterData, mAnimGrid) == 0x84 && offsetof(EmitterData, mTextureHash) == 0x8c);
static_assert(offsetof(EmitterData, mDelay) == 0x98 && offsetof(EmitterData, mPass) == 0xc0);
static_assert(offsetof(EmitterData, mRate) == 0xd8 && offsetof(EmitterData, mLife) == 0xec);
static_assert(offsetof(EmitterData, mOneShot) == 0xf0 && offsetof(EmitterData, mWorldAxes) == 0x100);
static_assert(offsetof(EmitterData, mColour) == 0x10c && offsetof(EmitterData, mConstraint) == 0x120);
static_assert(offsetof(EmitterData, mAcceleration) == 0x60 && offsetof(EmitterData, mAccelerationRange) == 0x70);

// Bytes from most to least significant, each / 255: red, green, blue, alpha.
bVector4 GetFloatColor(u32 packed);

// One per emitter collection, owned by the emitter system's cache.
struct EmitterDataAttribWrapper {
    u32 mKey = 0;
    EmitterData mData{};            // zero when the collection has no layout block
    bool mLinked = false;
    u32 mModelHash = 0, mModelSlot = 0; // nonzero hash: geometry particles
    float mMinDensity = 0.0f;       // particles per metre; 0 none
    std::vector<const struct XenonEffectWrapper*> mConsoleEffects; // spark bursts started with each spawn
    float mColourCoeffs[4][4]{};    // rows: t^3, t^2, t, 1 terms; columns r, g, b, a
    float mSizeCoeffs[4]{};

    // Precomputes the colour and size curves from the data.
    void CalculateBases();
    bVector4 ColourAt(float t) const;
    float SizeAt(float t) const;
};

// One per emittergroup collection, owned by the emitter system's cache.
struct ZorbEffectAttribWrapper {
    u32 mKey = 0;
    bool mValid = false;            // false: no collection behind it
    float mRadius = 0.0f;           // m, for the closeness test
    // One entry per emitter reference; null for one that does not resolve.
    std::vector<EmitterDataAttribWrapper*> mEmitters;
    std::vector<float> mWindows;    // pairs (min, max); used only with one pair per reference
};
