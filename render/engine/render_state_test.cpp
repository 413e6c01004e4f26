// Render-state helpers and screen quads: the state each quad mode leaves,
// blending by a texture's blend type and depth-write bit, the front-end pass
// without depth test, the forced colour update, and the two tiling converters.
#include "render/engine/render_state.h"

#include "render/assets/texture_pack_format.h"
#include "render/assets/texture_plat.h"
#include "render/engine/display.h"
#include "render/engine/render_test_support.h"
#include "render/engine/screen_quad.h"
#include "render/shading/shading_setups.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace render_state_test {

// A texture of its own with a valid RGB565 image, so that binding it sends a
// texture object. Records hold 32-bit addresses: these live in static memory.
struct TestTexture {
    TextureInfoPlatInfo mRecord;
    TextureInfo mInfo;
    alignas(32) u8 mImage[128];
    void Set(s8 blendType = 0, u8 depthWrite = 0, u8 alphaTest = 0) {
        std::memset(&mRecord, 0, sizeof mRecord);
        std::memset(&mInfo, 0, sizeof mInfo);
        std::memset(mImage, 0x55, sizeof mImage);
        mInfo.mPlatInfo = &mRecord;
        mInfo.mWidth = mInfo.mHeight = 8;
        mInfo.mImageData = mImage;
        mInfo.mBlendType = blendType;
        mInfo.mDepthWrite = depthWrite;
        mInfo.mAlphaTest = alphaTest;
        mRecord.mFormat = GX_TF_RGB565;
        mRecord.mTexture[0].mValid = 1;
    }
};
TestTexture& Texture(int slot, s8 blendType = 0, u8 depthWrite = 0, u8 alphaTest = 0) {
    static TestTexture sTextures[4];
    sTextures[slot].Set(blendType, depthWrite, alphaTest);
    return sTextures[slot];
}

class RenderState : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::Get();
        eResetShadingState();
        eClearCachedTextureState();
        GXFlush();
        Rec().Clear();
    }
    void TearDown() override {
        CurrentlyRenderingFENG = 0;
        eResetShadingState();
        GXFlush();
    }
    static RenderTest::Recorder& Rec() { return RenderTest::Get().mRecorder; }
    static const GxState& State() {
        GXFlush();
        return Rec().mState;
    }
};

TEST_F(RenderState, EachQuadModeLeavesItsBlendingDepthAndSetUp) {
    TestTexture& texture = Texture(0, 1); // blend type 1: the texture's own blending is source alpha over
    struct Case {
        int mMode;
        u8 mBlend, mSrc, mDst;
        u8 mZTest, mZWrite;
        u8 mStages;
    };
    const u8 NONE = GX_BM_NONE, BLEND = GX_BM_BLEND, SA = GX_BL_SRCALPHA, ISA = GX_BL_INVSRCALPHA, ONE = GX_BL_ONE;
    const Case cases[] = {
        {100, BLEND, SA, ISA, 0, 0, 1}, // motion blur
        {101, NONE, SA, ISA, 0, 0, 2},  // copy
        {102, NONE, SA, ISA, 1, 1, 1},  // depth restore
        {103, NONE, SA, ISA, 1, 1, 4},  // visual treatment: depth reset afterwards
        {104, BLEND, SA, ISA, 1, 0, 2}, // modulate: the texture's blending
        {105, BLEND, SA, ISA, 0, 0, 2}, // front-end multi-texture
        {106, BLEND, SA, ISA, 1, 0, 1}, // vertex colour only
        {107, BLEND, SA, ONE, 0, 0, 2}, // additive
        {108, BLEND, ONE, ISA, 0, 0, 3}, // smoke
        {109, NONE, SA, ISA, 0, 0, 1},  // depth intensity
        {110, NONE, SA, ISA, 0, 0, 3},  // intensity clip
        {111, BLEND, SA, ISA, 0, 0, 1}, // anti-alias
        {5, BLEND, SA, ISA, 1, 0, 2},   // unknown: as modulate
    };
    for (const Case& c : cases) {
        ePoly quad;
        eViewPlatInterface::Render(nullptr, &quad, &texture.mInfo, c.mMode);
        const GxState& s = State();
        EXPECT_EQ(s.mBlendMode, c.mBlend) << c.mMode;
        EXPECT_EQ(s.mBlendSrc, c.mSrc) << c.mMode;
        EXPECT_EQ(s.mBlendDst, c.mDst) << c.mMode;
        EXPECT_EQ(s.mZEnable, c.mZTest) << c.mMode;
        EXPECT_EQ(s.mZUpdate, c.mZWrite) << c.mMode;
        EXPECT_EQ(s.mNumTevStages, c.mStages) << c.mMode;
        EXPECT_EQ(s.mZTexOp, GX_ZT_DISABLE) << c.mMode; // the depth restore switches its Z texture off again
    }
    // Nothing without a quad or a texture.
    Rec().Clear();
    ePoly quad;
    eViewPlatInterface::Render(nullptr, nullptr, &texture.mInfo, 104);
    eViewPlatInterface::Render(nullptr, &quad, nullptr, 104);
    GXFlush();
    EXPECT_TRUE(Rec().mOps.empty());
}

TEST_F(RenderState, BlendTypesChooseFactorsAndBlendingTurnsDepthWriteOffUnlessItsBitIsSet) {
    struct Case {
        s8 mType;
        u8 mDepthWrite;
        u8 mBlend, mSrc, mDst, mZWrite;
    };
    const Case cases[] = {
        {0, 0, GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 1},
        {1, 0, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0},
        {2, 0, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, 0},
        {2, 1, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, 1},
        {8, 0, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0},
        {9, 0, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1},
        {-1, 0, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1},
    };
    for (const Case& c : cases) {
        TestTexture& t = Texture(0, c.mType, c.mDepthWrite);
        eSetBlendMode(&t.mInfo);
        const GxState& s = State();
        EXPECT_EQ(s.mBlendMode, c.mBlend) << int(c.mType);
        EXPECT_EQ(s.mBlendSrc, c.mSrc) << int(c.mType);
        EXPECT_EQ(s.mBlendDst, c.mDst) << int(c.mType);
        EXPECT_EQ(s.mZUpdate, c.mZWrite) << int(c.mType) << "/" << int(c.mDepthWrite);
        EXPECT_EQ(s.mZEnable, 1);
    }
    // During the front-end pass every texture turns the depth test off.
    CurrentlyRenderingFENG = 1;
    TestTexture& opaque = Texture(1);
    eSetBlendMode(&opaque.mInfo);
    EXPECT_EQ(State().mZEnable, 0);
    // Alpha-tested textures compare after texturing, above 40.
    CurrentlyRenderingFENG = 0;
    TestTexture& tested = Texture(2, 0, 0, 1);
    eSetBlendMode(&tested.mInfo);
    EXPECT_EQ(State().mAlphaComp0, GX_GREATER);
    EXPECT_EQ(State().mAlphaRef0, 40);
    EXPECT_EQ(State().mZBeforeTex, 0);
}

TEST_F(RenderState, TheForcedColourUpdateSendsBothEvenWhenCached) {
    eSetColourUpdate(true, true, false);
    GXFlush();
    EXPECT_TRUE(Rec().mOps.empty());
    eSetColourUpdate(true, true, true);
    GXFlush();
    EXPECT_EQ(std::count(Rec().mOps.begin(), Rec().mOps.end(), GxOp::ColorUpdate), 1);
    EXPECT_EQ(std::count(Rec().mOps.begin(), Rec().mOps.end(), GxOp::AlphaUpdate), 1);
}

TEST_F(RenderState, TheMultiTextureQuadKeepsMapOneWithoutAMask) {
    TestTexture &base = Texture(0), &mask = Texture(1), &other = Texture(2);
    ePoly quad;
    eViewPlatInterface::Render(nullptr, &quad, &base.mInfo, &mask.mInfo, 0);
    EXPECT_EQ(State().mTexMaps[1].mImage, mask.mImage);
    eViewPlatInterface::Render(nullptr, &quad, &other.mInfo, nullptr, 104); // mode 105 whatever is asked
    EXPECT_EQ(State().mTexMaps[1].mImage, mask.mImage);
    EXPECT_EQ(State().mTexMaps[0].mImage, other.mImage);
    EXPECT_EQ(State().mNumTexGens, 2);
}

TEST(Tiling, EightBitImagesBecomeEightByFourTiles) {
    // 16 x 4: two tiles; texel (x, y) = 16 y + x.
    u8 linear[64];
    for (int i = 0; i < 64; ++i) linear[i] = u8(i);
    u32 tiled[16];
    eSwizzle8bitTexture(16, 4, linear, tiled);
    const u8* t = reinterpret_cast<const u8*>(tiled);
    const u8 expectFirstRows[16] = {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23};
    EXPECT_EQ(std::memcmp(t, expectFirstRows, 16), 0);
    EXPECT_EQ(t[32], 8);     // the second tile starts at column 8
    EXPECT_EQ(t[63], 63);
}

TEST(Tiling, ThirtyTwoBitImagesSplitIntoTwoHalvesAndInPlaceMatchesAtTheWidestBand) {
    // 4 x 4 hand-built: pixel i has bytes (i, 100 + i, 200 - i, 50 + i).
    u32 linear[16];
    for (int i = 0; i < 16; ++i) {
        const u8 b[4] = {u8(i), u8(100 + i), u8(200 - i), u8(50 + i)};
        std::memcpy(&linear[i], b, 4);
    }
    u32 tiled[16];
    eSwizzle32Bit(tiled, linear, 4, 4);
    const u8* t = reinterpret_cast<const u8*>(tiled);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(t[2 * i], i);
        EXPECT_EQ(t[2 * i + 1], 100 + i);
        EXPECT_EQ(t[32 + 2 * i], 200 - i);
        EXPECT_EQ(t[32 + 2 * i + 1], 50 + i);
    }
    // 1024 x 8 in place equals the same image converted into another buffer.
    std::vector<u32> image(1024 * 8), out(1024 * 8);
    for (size_t i = 0; i < image.size(); ++i) image[i] = u32(i * 2654435761u);
    eSwizzle32Bit(out.data(), image.data(), 1024, 8);
    eSwizzle32Bit(image.data(), image.data(), 1024, 8);
    EXPECT_EQ(image, out);
}

} // namespace render_state_test
