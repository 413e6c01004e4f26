// Hardware lighting modes through the recording back end: a repeated mode
// sets the device up once, the car mode's channels and key light, a
// missing light context still records the mode, and both car modes pass
// colour 1 and alpha 1 from the vertex unlit.
#include "render/shading/hw_lighting.h"

#include "render/engine/render_test_support.h"
#include "render/shading/light_context.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace hw_lighting_test {

int Count(const std::vector<GxOp>& ops, GxOp op) { return int(std::count(ops.begin(), ops.end(), op)); }

TEST(HWLighting, AModeCalledTwiceConfiguresTheDeviceOnce) {
    RenderTest::Engine& e = RenderTest::Get();
    static eLightContext ctx;
    std::memset(&ctx, 0, sizeof(ctx));
    ctx.mColours[0] = bVector4(1.0f, 0.5f, 2.0f, 0.0f); // key light
    ctx.mColours[1] = bVector4(0.25f, 0.25f, 0.25f, 0.0f);
    ctx.mDirections[0].x = 1.0f;
    bMatrix4 model;
    bIdentity(&model);

    eLight_NoLighting(true);
    GXFlush();
    e.mRecorder.Clear();
    eLight_CarLighting_CPU_VDotN(nullptr, &ctx, nullptr, &model);
    eLight_CarLighting_CPU_VDotN(nullptr, &ctx, nullptr, &model);
    GXFlush();
    EXPECT_EQ(Count(e.mRecorder.mOps, GxOp::NumChans), 1);
    EXPECT_EQ(Count(e.mRecorder.mOps, GxOp::Light), 1);
    EXPECT_EQ(CurrentHWLightingMode, HWLIGHTING_CAR_CPU_VDOTN);
    const GxState& s = e.mRecorder.mState;
    EXPECT_EQ(s.mNumChans, 2);
    EXPECT_EQ(s.mChan[0].mEnable, 1);
    EXPECT_EQ(s.mChan[0].mLightMask, u8(GX_LIGHT0));
    EXPECT_EQ(s.mChan[0].mDiffFn, u8(GX_DF_CLAMP));
    EXPECT_EQ(s.mChan[2].mEnable, 0); // alpha from the vertex
    EXPECT_EQ(s.mChan[2].mMatSrc, u8(GX_SRC_VTX));
    EXPECT_EQ(s.mChanAmb[0][0], 32); // 0.25 x 128
    // The key light's colour in 1/128 steps, clamped.
    EXPECT_EQ(ShaperLight0Color[0], 128);
    EXPECT_EQ(ShaperLight0Color[1], 64);
    EXPECT_EQ(ShaperLight0Color[2], 255);

    // Another mode, then unlit: each configures once; unlit again is skipped unless forced.
    e.mRecorder.Clear();
    eLight_CarLighting_HW_VDotN(nullptr, &ctx, nullptr, &model);
    eLight_NoLighting(false);
    eLight_NoLighting(false);
    GXFlush();
    EXPECT_EQ(Count(e.mRecorder.mOps, GxOp::NumChans), 2);
    EXPECT_EQ(Count(e.mRecorder.mOps, GxOp::Light), 2); // key light and view-angle light
    e.mRecorder.Clear();
    eLight_NoLighting(true);
    GXFlush();
    EXPECT_EQ(Count(e.mRecorder.mOps, GxOp::NumChans), 1);

    // No context: the mode is recorded, the device left alone.
    e.mRecorder.Clear();
    eLight_CarLighting_CPU_VDotN(nullptr, nullptr, nullptr, &model);
    GXFlush();
    EXPECT_EQ(CurrentHWLightingMode, HWLIGHTING_CAR_CPU_VDOTN);
    EXPECT_EQ(Count(e.mRecorder.mOps, GxOp::NumChans), 0);
    eLight_NoLighting(true);
}

// Channel 1 carries the per-vertex specular and environment terms in both car
// modes: colour and alpha unlit, from the vertex; channel 0's alpha is the
// vertex's ramp value in one mode and the view-angle light in the other.
TEST(HWLighting, BothCarModesTakeChannelOneFromTheVertexUnlit) {
    RenderTest::Engine& e = RenderTest::Get();
    static eLightContext ctx;
    std::memset(&ctx, 0, sizeof(ctx));
    ctx.mColours[0] = bVector4(1.0f, 1.0f, 1.0f, 0.0f);
    ctx.mDirections[0].x = 1.0f;
    bMatrix4 model;
    bIdentity(&model);
    using Mode = void (*)(View*, eLightContext*, eLightMaterialRecord*, const bMatrix4*);
    struct Case {
        const char* mName;
        Mode mMode;
        u8 mAlpha0Enable, mAlpha0MatSrc, mAlpha0Lights;
    };
    const Case cases[] = {
        {"per-vertex view angle", eLight_CarLighting_CPU_VDotN, 0, GX_SRC_VTX, 0},
        {"hardware view angle", eLight_CarLighting_HW_VDotN, 1, GX_SRC_REG, GX_LIGHT4},
    };
    for (const Case& c : cases) {
        eLight_NoLighting(true);
        GXFlush();
        e.mRecorder.Clear();
        c.mMode(nullptr, &ctx, nullptr, &model);
        GXFlush();
        const GxState& s = e.mRecorder.mState;
        EXPECT_EQ(s.mNumChans, 2) << c.mName;
        for (int ch : {1, 3}) { // colour 1, alpha 1
            EXPECT_EQ(s.mChan[ch].mEnable, 0) << c.mName << " channel " << ch;
            EXPECT_EQ(s.mChan[ch].mMatSrc, u8(GX_SRC_VTX)) << c.mName << " channel " << ch;
            EXPECT_EQ(s.mChan[ch].mLightMask, 0) << c.mName << " channel " << ch;
        }
        EXPECT_EQ(s.mChan[2].mEnable, c.mAlpha0Enable) << c.mName;
        EXPECT_EQ(s.mChan[2].mMatSrc, c.mAlpha0MatSrc) << c.mName;
        EXPECT_EQ(s.mChan[2].mLightMask, c.mAlpha0Lights) << c.mName;
    }
    eLight_NoLighting(true);
}

} // namespace hw_lighting_test
