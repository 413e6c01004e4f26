// Set-up caches: a repeated pixel set-up sends nothing unless the front end
// forces it or a texture's channel swap changed; the model vertex
// descriptors by format code and index description; the strip builder
// without a view.
#include "render/shading/shading_setups.h"

#include "foundation/base/name_hash.h"
#include "render/assets/texture_pack_format.h"
#include "render/assets/texture_plat.h"
#include "render/engine/render_test_support.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace shading_setups_test {

class SetUps : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::Get();
        GXFlush();
        Rec().Clear();
        eResetShadingState();
    }
    void TearDown() override {
        ForceFERenderStates = 0;
        eResetChannelSwaps();
        eClearCachedTextureState();
    }
    static RenderTest::Recorder& Rec() { return RenderTest::Get().mRecorder; }
    // TEV configurations sent since the last call.
    static int Builds() {
        GXFlush();
        const int n = int(std::count(Rec().mOps.begin(), Rec().mOps.end(), GxOp::NumTevStages));
        Rec().Clear();
        return n;
    }
    static u8 Desc(GXAttr a) { return Rec().mState.mLayout.mDesc[a - GX_VA_POS]; }
};

TEST_F(SetUps, ARepeatedModulateIsSentOnceUnlessTheFrontEndForcesIt) {
    Builds();
    EXPECT_EQ(psModulate(), 0);
    EXPECT_EQ(psModulate(), -1);
    EXPECT_EQ(Builds(), 1);
    ForceFERenderStates = 1;
    EXPECT_EQ(psModulate(), 0);
    EXPECT_EQ(psModulate(), 0);
    EXPECT_EQ(Builds(), 2);
    ForceFERenderStates = 0;
    // Models compare id, material and context as well.
    ps_Model(PSM_WORLD, nullptr, 0, nullptr);
    ps_Model(PSM_WORLD, nullptr, 0, nullptr);
    ps_Model(PSM_SKY, nullptr, 0, nullptr);
    EXPECT_EQ(Builds(), 2);
    psReset(0);
    ps_Model(PSM_SKY, nullptr, 0, nullptr);
    EXPECT_EQ(Builds(), 1);
}

TEST_F(SetUps, ATextureWithAnotherChannelSwapForcesARebuild) {
    // A texture record of its own: swap mode 1 (bit 30 of the format word).
    static TextureInfoPlatInfo record;
    static TextureInfo texture;
    std::memset(&record, 0, sizeof record);
    std::memset(&texture, 0, sizeof texture);
    texture.mPlatInfo = &record;
    record.mFormat = 0x40000000u | GX_TF_RGB565;
    psAntiAlias();
    Builds();
    psAntiAlias();
    EXPECT_EQ(Builds(), 0);
    eSetTexture(&texture, 0);
    EXPECT_EQ(psAntiAlias(), 0);
    EXPECT_EQ(Builds(), 1);
    EXPECT_EQ(Rec().mState.mTev[0].mTexSwap, 1); // the stage reads map 0 through its swap table
}

TEST_F(SetUps, ModelDescriptorsFollowTheFormatCodeAndIndexDescription) {
    const GXAttr attrs[] = {GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_CLR1, GX_VA_TEX0};
    struct Case {
        int mCode, mDescription, mFormat;
        u8 mDesc[5]; // position, normal, colour 0, colour 1, texture 0
    };
    const u8 N = GX_NONE, D = GX_DIRECT, I8 = GX_INDEX8, I16 = GX_INDEX16;
    const Case cases[] = {
        {22, -1, 2, {I8, I8, I8, I8, I8}},
        {2, 2, 2, {I8, I8, I8, I8, I16}},
        {5, 4, 5, {N, N, N, N, N}},
        {2, -1, 2, {I16, I16, I16, I16, I16}},
        {0, -1, 0, {D, N, D, N, D}},
        {4, 1, 4, {D, D, N, N, D}},
        {32, 16, 3, {I16, N, I8, N, I8}},
        {5, 10, 5, {I8, I16, N, N, I16}},
        {2, 3, 2, {N, N, N, N, N}},   // bit 0 set: not a bit set
        {9, 30, 0, {N, N, N, N, N}},  // unknown code
    };
    for (const Case& c : cases) {
        vsReset(0);
        EXPECT_EQ(vsModel(c.mCode, c.mDescription), c.mFormat) << c.mCode << "/" << c.mDescription;
        GXFlush();
        for (int a = 0; a < 5; ++a) EXPECT_EQ(Desc(attrs[a]), c.mDesc[a]) << c.mCode << "/" << c.mDescription << " attr " << a;
    }
    // A repeat while current sends nothing.
    Builds();
    vsModel(22, -1);
    vsModel(22, -1);
    GXFlush();
    EXPECT_EQ(std::count(Rec().mOps.begin(), Rec().mOps.end(), GxOp::ClearVtxDesc), 1);
}

// This build's solids index every attribute their format stores with 16 bits;
// only the format with normals and RGBA8 colours indexes its colours a second
// time as colour 1, for light channel 1.
TEST_F(SetUps, SolidDescriptorsIndexColourOneOnlyInTheFormatThatLightsThroughIt) {
    const GXAttr attrs[] = {GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_CLR1, GX_VA_TEX0};
    const u8 N = GX_NONE, I16 = GX_INDEX16;
    const u8 expected[7][5] = {
        {I16, N, I16, N, I16},     {I16, N, I16, N, I16}, {I16, I16, I16, I16, I16}, {I16, N, I16, N, I16},
        {I16, I16, I16, N, I16},   {I16, I16, N, N, I16}, {I16, N, I16, N, I16},
    };
    for (int format = 0; format < 7; ++format) {
        vsReset(0);
        EXPECT_EQ(vsModelSolid(format), format);
        GXFlush();
        for (int a = 0; a < 5; ++a) EXPECT_EQ(Desc(attrs[a]), expected[format][a]) << "format " << format << " attr " << a;
    }
}

TEST_F(SetUps, AStripWithoutAViewDrawsNothing) {
    eInitStrip();
    Builds(); // forgets what the set-up sent
    eBeginStrip(nullptr, 0, nullptr);
    eAddVertex(bVector3(0, 0, 0));
    eAddVertex(bVector3(1, 0, 0));
    eAddVertex(bVector3(0, 1, 0));
    EXPECT_EQ(eEndStrip(nullptr), 0);
    GXFlush();
    EXPECT_TRUE(Rec().mOps.empty());
    // Colours arrive alpha-blue-green-red and leave red-green-blue-alpha, halved.
    eBeginStrip(nullptr, 0, nullptr);
    eAddColour(0xFF4080C0u);
    EXPECT_EQ(eStrip->mVertices[0].mColour, 0x6040207Fu);
}

TEST(Particles, RotationZeroGivesTheFourCornersAroundTheCentre) {
    bVector3 out[4];
    PlatParticleCorners(bVector3(10, 20, -5), 0, 2.0f, out);
    const float expected[4][2] = {{12, 22}, {8, 22}, {8, 18}, {12, 18}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[i].x, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(out[i].y, expected[i][1], 1e-4f) << i;
        EXPECT_EQ(out[i].z, -5.0f);
    }
    // A quarter turn counted the other way: (x, x) goes to (x, -x).
    PlatParticleCorners(bVector3(0, 0, 0), 16384, 1.0f, out);
    EXPECT_NEAR(out[0].x, 1.0f, 1e-4f);
    EXPECT_NEAR(out[0].y, -1.0f, 1e-4f);
}

} // namespace shading_setups_test
