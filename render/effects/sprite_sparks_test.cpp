// Sprite sparks: the spacing of a burst, whole counts only, owners switched
// off before the burst, the queue limit, ageing and the streak ends.
#include "render/effects/sprite_sparks.h"

#include "render/effects/effects_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace EffectsTest;

class Sparks : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        ClearXenonEmitters();
        gParticleList.Clear();
    }
    void TearDown() override {
        ClearXenonEmitters();
        gParticleList.Clear();
        EffectsFixture::TearDown();
    }
    static NGEmitterWrapper Burst(float count) {
        NGEmitterWrapper e;
        e.mData.mCount = count;
        e.mData.mLife = 1.0f;
        e.mData.mLocalVelocity[0] = 10.0f;
        e.mData.mWidth = 64.0f;
        return e;
    }
    static bMatrix4 Place(float x) {
        bMatrix4 m;
        bIdentity(&m);
        m.v3 = bVector4(x, 0, 0, 1);
        return m;
    }
};

TEST_F(Sparks, BurstSpreadsItsStartsOverAThirtiethOfASecond) {
    XenonEffectWrapper fx{{Burst(10.0f)}};
    const bMatrix4 m = Place(5.0f);
    AddXenonEffect(nullptr, &fx, &m, nullptr, 1.0f);
    EXPECT_EQ(gParticleList.Count(), 0); // the burst comes one frame later
    UpdateXenonEmitters(1.0f / 60);
    ASSERT_EQ(gParticleList.Count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(gParticleList.At(i).mAge, float(i) / 300.0f, 1e-6f) << i;
        EXPECT_NEAR(gParticleList.At(i).mStart[0], 5.0f + 10.0f * float(i) / 300.0f, 1e-4f) << i;
    }
    EXPECT_EQ(NumPendingXenonEffects(), 0);
}

// Mend: a fractional or negative count spawns its whole part, not the whole list.
TEST_F(Sparks, BurstSpawnsTheWholePartOfItsCount) {
    struct Case {
        float mCount;
        int mSpawned;
    };
    const Case cases[] = {{2.5f, 2}, {-3.0f, 0}, {0.4f, 0}, {1000.0f, ParticleList::kMax}};
    for (const Case& c : cases) {
        gParticleList.Clear();
        XenonEffectDef def{1.0f, bVector4(0, 0, 0, 0), Place(0), nullptr, nullptr};
        SpawnSparkBurst(Burst(c.mCount), def, 1.0f / 30, 1.0f);
        EXPECT_EQ(gParticleList.Count(), c.mSpawned) << c.mCount;
    }
}

TEST_F(Sparks, OwnerDisabledBeforeTheBurstSpawnsNothing) {
    gEmitterSystem.DefineZorbEffect(0x10, {}, 1.0f);
    ZorbEffect* owner = gEmitterSystem.CreateZorbEffect(0x10, ZFX_KEPT);
    ASSERT_NE(owner, nullptr);
    XenonEffectWrapper fx{{Burst(10.0f)}};
    const bMatrix4 m = Place(0);
    AddXenonEffect(owner, &fx, &m, nullptr, 1.0f);
    owner->Disable();
    UpdateXenonEmitters(1.0f / 60);
    EXPECT_EQ(gParticleList.Count(), 0);
    for (int i = 0; i < 25; ++i) AddXenonEffect(nullptr, &fx, &m, nullptr, 1.0f);
    EXPECT_EQ(NumPendingXenonEffects(), 20); // further ones dropped
}

TEST_F(Sparks, StreakEndsAndAgeing) {
    NGParticle p{};
    p.mVelocity[0] = 2.0f;
    p.mGravity = -1.0f;
    p.mAge = 0.5f;
    p.mWidth = 128;
    p.mColour = 0x11223344;
    XSpriteManager sprites;
    p.mTrail = 0;
    sprites.AddSpark(p, nullptr);
    p.mTrail = 204; // ~0.1 s of flight
    sprites.AddSpark(p, nullptr);
    ASSERT_EQ(sprites.Count(), 2);
    EXPECT_EQ(sprites.At(0).mHead.x, sprites.At(0).mTail.x);
    EXPECT_EQ(sprites.At(0).mHead.z, sprites.At(0).mTail.z);
    EXPECT_FLOAT_EQ(sprites.At(0).mHead.x, 1.0f);
    EXPECT_FLOAT_EQ(sprites.At(0).mHead.z, -0.25f);
    EXPECT_NEAR(sprites.At(1).mTail.x - sprites.At(1).mHead.x, 2.0f * 204.0f / 2048.0f, 1e-5f);
    EXPECT_EQ(sprites.At(0).mColour, 0x44332211u);
    EXPECT_FLOAT_EQ(sprites.At(0).mWidth, 128.0f / 2048.0f);
    sprites.RenderAll(nullptr);
    EXPECT_EQ(sprites.Count(), 0);

    XenonEffectWrapper fx{{Burst(3.0f)}};
    const bMatrix4 m = Place(0);
    AddXenonEffect(nullptr, &fx, &m, nullptr, 1.0f);
    UpdateXenonEmitters(1.0f / 60);
    ASSERT_EQ(gParticleList.Count(), 3);
    const u16 life = gParticleList.At(0).mLife;
    UpdateXenonEmitters(0.5f);
    EXPECT_EQ(gParticleList.At(0).mLife, u16(int(float(life) - 8191.0f * 0.5f)));
    UpdateXenonEmitters(0.6f);
    EXPECT_EQ(gParticleList.Count(), 0);
}

} // namespace
