// Sprite sparks: the spacing of a burst, whole counts only, owners switched
// off before the burst, the queue limit, ageing, the streak ends, and the
// frame's streaks taking their textures as they stand when drawn.
#include "render/effects/sprite_sparks.h"

#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_stream.h"
#include "render/assets/texture_pack.h"
#include "render/effects/effects_test_support.h"
#include "render/engine/display.h"
#include "render/engine/render_test_support.h"
#include "tools/render/texture_pack_writer.h"

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace sprite_sparks_test {

using namespace EffectsTest;

// The sparks' two textures in a bundle of arena memory. Unloading it fills
// its bytes with the heap's freed-memory mark, as a pack given back looks,
// and keeps them until it goes: a record still pointing there reads the mark.
class SparkTextures {
public:
    SparkTextures() {
        kltools::TexturePackDesc p;
        p.mName = "SPARKTEX";
        p.mFileName = "SPARKTEX.BIN";
        p.mDataKey = bStringHash("SPARKTEX");
        for (const char* name : {"PS2_SPARKS", "PS2_CONTRAIL"}) {
            kltools::TextureDesc t;
            t.mName = name;
            t.mImage = std::vector<uint8_t>(128, 7);
            p.mTextures.push_back(t);
        }
        const std::vector<uint8_t> bytes = kltools::TexturePackBundle(p);
        mSize = int(bytes.size());
        mMemory = static_cast<uint8_t*>(bMalloc(mSize, bMallocAlignFlags(128)));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "SPARKTEX.BUN");
    }
    ~SparkTextures() {
        Unload();
        bFree(mMemory);
    }
    void Unload() {
        if (!mLoaded) return;
        UnloadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "SPARKTEX.BUN");
        std::memset(mMemory, 0xEE, size_t(mSize));
        mLoaded = false;
    }

private:
    int mSize;
    uint8_t* mMemory;
    bool mLoaded = true;
};

// Counts the quads drawn and the image each drew from map 0, taking the
// running stream's state over from the engine's recorder.
struct DrawCounter final : GxBackend, GxStreamSink {
    GxState mState{};
    std::vector<const void*> mImages;
    void Reset(u32 w, u32 h) override { GxStateReset(mState, w, h); }
    void Execute(const u8* stream, u32 size) override { GxRunStream(mState, stream, size, *this); }
    u16 DrawSyncToken() const override { return mState.mDrawSync; }
    void OnDraw(const GxState& s, const GxDraw&) override { mImages.push_back(s.mTexMaps[0].mImage); }
    void OnLoadTlut(u32, const GXTlutObj&) override {}
    void OnInvalidateTextures(const void*, u32) override {}
    void OnRefused(const char*) override {}
};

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
    sprites.AddSpark(p, kSparksTexture);
    p.mTrail = 204; // ~0.1 s of flight
    sprites.AddSpark(p, kSparksTexture);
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

// The frame's streaks drawn in the object pass, on a started engine.
class DrawnSparks : public Sparks {
protected:
    void SetUp() override {
        RenderTest::Get();
        Sparks::SetUp();
        GXFlush();
        mCounter.mState = RenderTest::Get().mRecorder.mState;
        GxSetBackend(&mCounter);
    }
    void TearDown() override {
        GXFlush();
        RenderTest::Get().mRecorder.mState = mCounter.mState;
        GxSetBackend(&RenderTest::Get().mRecorder);
        NGSpriteManager.Clear();
        Sparks::TearDown();
    }
    // Particles of both looks, as a contrail and a scrape leave them.
    static void Throw(int count) {
        for (int i = 0; i < count; ++i) {
            NGParticle* p = gParticleList.GetNextParticle();
            ASSERT_NE(p, nullptr);
            *p = NGParticle{};
            p->mStart[0] = float(i);
            p->mVelocity[0] = 4.0f;
            p->mLife = 8191;
            p->mTrail = 100;
            p->mWidth = 100;
            p->mLook = i % 2 ? 127 : 0;
            p->mColour = 0x80808080u;
        }
    }
    // Quads drawn by one object pass.
    std::vector<const void*> Draw() {
        mCounter.mImages.clear();
        NGSpriteManager.RenderAll(&View::sViews[EVIEW_PLAYER1]);
        GXFlush();
        return mCounter.mImages;
    }
    DrawCounter mCounter;
};

// Mend: a record kept the texture it was made with, so a pack unloaded between
// the update and the draw was read after it had gone. The texture is now found
// when drawn: gone, the streak is not drawn; arrived since, it is.
TEST_F(DrawnSparks, AStreakTakesItsTextureAsItStandsWhenDrawn) {
    const struct Case {
        const char* mName;
        bool mAtUpdate, mAtDraw;
    } cases[] = {
        {"loaded throughout", true, true},
        {"unloaded before the draw", true, false},
        {"loaded after the update", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        gParticleList.Clear();
        Throw(2);
        auto pack = c.mAtUpdate ? std::make_unique<SparkTextures>() : nullptr;
        gParticleList.GeneratePolys();
        ASSERT_EQ(NGSpriteManager.Count(), 2);
        EXPECT_EQ(NGSpriteManager.At(0).mTextureKey, kSparksTexture);
        EXPECT_EQ(NGSpriteManager.At(1).mTextureKey, kContrailTexture);
        if (!c.mAtDraw) pack->Unload();
        if (c.mAtDraw && !pack) pack = std::make_unique<SparkTextures>();
        const std::vector<const void*> images = Draw();
        EXPECT_EQ(NGSpriteManager.Count(), 0);
        if (!c.mAtDraw) {
            EXPECT_TRUE(images.empty());
            continue;
        }
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0], GetTextureInfo(kSparksTexture, false, false)->mImageData.Get());
        EXPECT_EQ(images[1], GetTextureInfo(kContrailTexture, false, false)->mImageData.Get());
    }
}

// Frames that draw no objects (the walk's undrawn frames, a loading screen)
// neither pile their streaks up nor leave them for a later frame to draw.
TEST_F(DrawnSparks, TheStreaksAreRebuiltEachUpdateAndDroppedByAFrameWithoutObjects) {
    SparkTextures pack;
    Throw(3);
    for (int frame = 0; frame < 3; ++frame) gParticleList.GeneratePolys();
    EXPECT_EQ(NGSpriteManager.Count(), 3);
    ++eFrameCounter; // a frame went by without an object pass
    EXPECT_TRUE(Draw().empty());
    gParticleList.GeneratePolys();
    EXPECT_EQ(Draw().size(), 3u);
    gParticleList.GeneratePolys();
    gParticleList.Clear(); // the particles died out
    gParticleList.GeneratePolys();
    EXPECT_EQ(NGSpriteManager.Count(), 0);
    EXPECT_TRUE(Draw().empty());
}

} // namespace sprite_sparks_test
