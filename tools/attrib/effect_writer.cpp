// Sample particle effects: each effect a group of emitter collections.
#include "tools/attrib/effect_writer.h"

#include "foundation/base/name_hash.h"
#include "render/effects/emitter_data.h"
#include "render/effects/sprite_sparks.h"
#include "tools/common/byte_writer.h"

#include <cstring>
#include <string>
#include <vector>

namespace kltools {

namespace {

constexpr uint16_t kGroupLayoutSize = 88;
constexpr uint16_t kGroupRadiusOffset = 0x54;
constexpr uint16_t kGroupCapacity = 6;

EmitterData Smoke() {
    EmitterData d{};
    d.mRate = 30.0f, d.mLife = 2.0f, d.mLifeVariance = 0.2f;
    d.mVelocity[2] = 1.0f, d.mVelocityRange[0] = d.mVelocityRange[1] = 0.5f;
    for (float& k : d.mSizeKeys) k = 1.5f;
    d.mSizeVariance = 0.3f, d.mDrag = 0.5f;
    // Stored from key 3 (end of life) to key 0 (birth): fades in, then slowly out.
    d.mColour[0] = 0xC0C0C0A0, d.mColour[1] = 0xB0B0B080, d.mColour[2] = 0xA0A0A040, d.mColour[3] = 0x90909000;
    d.mTextureHash = bStringHash("SMOKE");
    return d;
}

EmitterData Dust() {
    EmitterData d = Smoke();
    d.mRate = 10.0f, d.mLife = 1.0f, d.mGravity = 2.0f;
    d.mTextureHash = bStringHash("DUST");
    return d;
}

// A puff of dust thrown up at once: an eighth of a second at 150 a second, then nothing.
EmitterData DustBurst() {
    EmitterData d = Dust();
    d.mRate = 150.0f, d.mOneShot = 1, d.mOnTime = 0.125f;
    return d;
}

EmitterData Sparks() {
    EmitterData d{};
    d.mRate = 200.0f, d.mLife = 0.3f, d.mSpeed = 8.0f, d.mSpread = 60.0f, d.mGravity = 9.8f;
    d.mOneShot = 1, d.mOnTime = 0.1f;
    for (float& k : d.mSizeKeys) k = 0.1f;
    for (u32& c : d.mColour) c = 0xFFD080FF;
    d.mTextureHash = bStringHash("SPARK");
    return d;
}

// A window's worth of shards at once: 24 in a twentieth of a second, thrown
// up and out at 7 m/s over a wide cone (over the roof of a car), falling and
// tumbling; they keep their pale blue to the end of the second they live and
// only then fade. Chunky, a fifth of a metre: seen from the chase camera.
EmitterData Glass() {
    EmitterData d{};
    d.mRate = 480.0f, d.mOneShot = 1, d.mOnTime = 0.05f;
    d.mLife = 1.0f, d.mLifeVariance = 0.2f;
    d.mSpeed = 7.0f, d.mSpeedVariance = 0.3f, d.mSpread = 80.0f, d.mGravity = 9.8f; // variances are fractions of the value
    d.mBoxSize[0] = d.mBoxSize[1] = d.mBoxSize[2] = 0.3f;
    for (float& k : d.mSizeKeys) k = 0.5f;
    d.mSizeVariance = 0.3f, d.mRotSpeedStart = d.mRotSpeedEnd = 360.0f, d.mRandomSpinDir = 1;
    const u32 shard = kSampleGlassShardRgb << 8;
    d.mColour[0] = shard | 0x00u, d.mColour[1] = shard | 0xFFu, d.mColour[2] = shard | 0xFFu, d.mColour[3] = shard | 0xFFu;
    d.mTextureHash = bStringHash(kSampleGlassTexture);
    return d;
}

// Twelve sparks thrown up and back, falling, white-hot to orange.
NGEmitterData SparkBurst() {
    NGEmitterData d{};
    d.mBoxSize[0] = d.mBoxSize[1] = d.mBoxSize[2] = 0.2f;
    d.mLocalVelocity[2] = 3.0f;
    d.mOwnerVelocity[0] = d.mOwnerVelocity[1] = d.mOwnerVelocity[2] = 0.5f;
    d.mVelocityVariance[0] = d.mVelocityVariance[1] = d.mVelocityVariance[2] = 0.3f;
    d.mColour[0] = 1.0f, d.mColour[1] = 0.8f, d.mColour[2] = 0.4f, d.mColour[3] = 1.0f;
    d.mCount = 12.0f;
    d.mLife = 0.4f;
    d.mTrailBase = 60.0f, d.mTrailRange = 40.0f;
    d.mWidth = 24.0f;
    d.mGravityBase = -4.9f, d.mGravityVariance = 1.0f;
    return d;
}

// A fast car's trail: pale streaks thrown off the body at three tenths of its
// velocity, so that the car draws away from them and they trail behind it
// for the quarter second they live.
NGEmitterData Contrail() {
    NGEmitterData d{};
    d.mBoxSize[0] = 1.2f, d.mBoxSize[1] = 0.8f, d.mBoxSize[2] = 0.2f;
    d.mBoxCentre[2] = 0.5f;
    d.mOwnerVelocity[0] = d.mOwnerVelocity[1] = d.mOwnerVelocity[2] = 0.3f;
    d.mVelocityVariance[0] = d.mVelocityVariance[1] = d.mVelocityVariance[2] = 0.05f;
    d.mColour[0] = 0.85f, d.mColour[1] = 0.9f, d.mColour[2] = 1.0f, d.mColour[3] = 0.5f;
    d.mCount = 4.0f; // a burst each frame: about sixty live streaks of the list's 300
    d.mLife = 0.25f;
    d.mTrailBase = 80.0f, d.mTrailRange = 40.0f;
    d.mWidth = 16.0f;
    return d;
}

// The boost trail: fuller, bluer streaks than the plain trail's, thrown off
// the body at three tenths of the (already boosted) velocity it is given.
NGEmitterData BoostContrail() {
    NGEmitterData d = Contrail();
    d.mBoxSize[1] = 1.2f;
    d.mColour[0] = 0.6f, d.mColour[1] = 0.75f, d.mColour[2] = 1.0f, d.mColour[3] = 0.7f;
    d.mCount = 6.0f;
    d.mLife = 0.3f;
    d.mWidth = 24.0f;
    return d;
}

std::vector<uint8_t> Ref(uint32_t classKey, uint32_t collectionKey) {
    ByteWriter b;
    b.U32(classKey);
    b.U32(collectionKey);
    b.U32(0);
    return b.Take();
}

std::vector<uint8_t> GroupLayout(uint32_t emitterClass, const std::vector<uint32_t>& emitters, float radius) {
    ByteWriter refs;
    for (uint32_t key : emitters) {
        refs.U32(emitterClass);
        refs.U32(key);
        refs.U32(0);
    }
    std::vector<uint8_t> block = ArrayBytes(kRefSpecTypeIndex, 12, kGroupCapacity, refs.Take());
    block.resize(kGroupLayoutSize, 0);
    std::memcpy(block.data() + kGroupRadiusOffset, &radius, 4);
    return block;
}

} // namespace

void AddSampleParticleEffects(VaultWriter& v) {
    const uint32_t emitterClass = kEmitterDataClassKey;
    AttribClassSpec group;
    group.mKey = kEmitterGroupClassKey;
    group.mCollectionSlots = 8;
    group.mDefinitions.push_back(DefinitionOf(stringhash32("emitters"), stringhash32("Attrib::RefSpec"), 0, 12,
                                              Attrib::kDefInLayout | Attrib::kDefArray, kGroupCapacity));
    group.mDefinitions.push_back(
        DefinitionOf(stringhash32("radius"), stringhash32("float"), kGroupRadiusOffset, 4, Attrib::kDefInLayout));
    group.mLayoutSize = kGroupLayoutSize;
    v.AddClass(group);

    AttribClassSpec emitter;
    emitter.mKey = emitterClass;
    emitter.mCollectionSlots = 8;
    emitter.mDefinitions.push_back(DefinitionOf(stringhash32("rate"), stringhash32("float"),
                                                uint16_t(offsetof(EmitterData, mRate)), 4, Attrib::kDefInLayout));
    emitter.mDefinitions.push_back(DefinitionOf(stringhash32("life"), stringhash32("float"),
                                                uint16_t(offsetof(EmitterData, mLife)), 4, Attrib::kDefInLayout));
    emitter.mDefinitions.push_back(DefinitionOf(kEmitterConsoleFxKey, stringhash32("Attrib::RefSpec"), 0, 12,
                                                Attrib::kDefArray, 2));
    emitter.mLayoutSize = sizeof(EmitterData);
    v.AddClass(emitter);

    AttribClassSpec sparkEffect;
    sparkEffect.mKey = kSparkEffectClassKey;
    sparkEffect.mDefinitions.push_back(DefinitionOf(kSparkEffectEmittersKey, stringhash32("Attrib::RefSpec"), 0, 12,
                                                    Attrib::kDefArray, 4));
    v.AddClass(sparkEffect);
    AttribClassSpec sparkEmitter;
    sparkEmitter.mKey = kSparkEmitterClassKey;
    sparkEmitter.mDefinitions.push_back(DefinitionOf(stringhash32("count"), stringhash32("float"),
                                                     uint16_t(offsetof(NGEmitterData, mCount)), 4, Attrib::kDefInLayout));
    sparkEmitter.mLayoutSize = kSparkEmitterLayoutSize;
    v.AddClass(sparkEmitter);
    AttribClassSpec uvClass;
    uvClass.mKey = kEmitterUVClassKey;
    uvClass.mDefinitions.push_back(DefinitionOf(stringhash32("look"), stringhash32("float"), kEmitterUVLookOffset, 4,
                                                Attrib::kDefInLayout));
    uvClass.mLayoutSize = kEmitterUVLayoutSize;
    v.AddClass(uvClass);

    // The spark burst: its emitter's look is 0.2 x 255 = 51, the sparks
    // texture; the contrails' are 0.5 x 255 = 127, the contrail texture. The
    // boost trail's collection is known by its key alone.
    const struct {
        const char* mEffect;
        const char* mUV;
        float mLook;
        NGEmitterData mData;
        uint32_t mKey; // 0: the name's
    } bursts[] = {{kSampleSparkBurst, "spark_uv", 0.2f, SparkBurst(), 0},
                  {kSampleContrail, "contrail_uv", 0.5f, Contrail(), 0},
                  {"boost_contrail", "boost_contrail_uv", 0.5f, BoostContrail(), kBoostContrailEffectKey}};
    for (const auto& b : bursts) {
        const uint32_t uvKey = stringhash32(b.mUV);
        const uint32_t emitterKey = stringhash32((std::string(b.mEffect) + "_emitter").c_str());
        AttribCollectionSpec uv;
        uv.mKey = uvKey;
        uv.mClass = kEmitterUVClassKey;
        uv.mLayout.assign(kEmitterUVLayoutSize, 0);
        std::memcpy(uv.mLayout.data() + kEmitterUVLookOffset, &b.mLook, 4);
        v.AddCollection(uv);
        AttribCollectionSpec emitterSpec;
        emitterSpec.mKey = emitterKey;
        emitterSpec.mClass = kSparkEmitterClassKey;
        emitterSpec.mLayout.assign(kSparkEmitterLayoutSize, 0);
        std::memcpy(emitterSpec.mLayout.data(), &b.mData, sizeof(b.mData));
        const std::vector<uint8_t> uvRef = Ref(kEmitterUVClassKey, uvKey);
        std::memcpy(emitterSpec.mLayout.data() + kSparkEmitterUVRefOffset, uvRef.data(), uvRef.size());
        v.AddCollection(emitterSpec);
        AttribCollectionSpec effect;
        effect.mKey = b.mKey != 0 ? b.mKey : stringhash32(b.mEffect);
        effect.mClass = kSparkEffectClassKey;
        effect.mEntries.push_back(AttribEntrySpec::ArrayOf(kSparkEffectEmittersKey, stringhash32("Attrib::RefSpec"), 12,
                                                           4, Ref(kSparkEmitterClassKey, emitterKey)));
        v.AddCollection(effect);
    }

    const struct {
        const char* mName;
        EmitterData mData;
        float mRadius;
    } effects[] = {{kSampleSmokeEffect, Smoke(), 60.0f}, {kSampleDustEffect, Dust(), 40.0f}, {kSampleSparkEffect, Sparks(), 30.0f},
                   {kSampleDustBurstEffect, DustBurst(), 40.0f}, {kSampleGlassEffect, Glass(), 20.0f}};
    for (const auto& e : effects) {
        const uint32_t emitterKey = stringhash32((std::string(e.mName) + "_emitter").c_str());
        AttribCollectionSpec c;
        c.mKey = emitterKey;
        c.mClass = emitterClass;
        c.mLayout.resize(sizeof(EmitterData));
        std::memcpy(c.mLayout.data(), &e.mData, sizeof(EmitterData));
        if (std::string(e.mName) == kSampleSparkEffect)
            c.mEntries.push_back(AttribEntrySpec::ArrayOf(kEmitterConsoleFxKey, stringhash32("Attrib::RefSpec"), 12, 2,
                                                          Ref(kSparkEffectClassKey, stringhash32(kSampleSparkBurst))));
        v.AddCollection(c);
        AttribCollectionSpec g;
        g.mKey = stringhash32(e.mName);
        g.mClass = kEmitterGroupClassKey;
        g.mLayout = GroupLayout(emitterClass, {emitterKey}, e.mRadius);
        v.AddCollection(g);
    }
}

} // namespace kltools
