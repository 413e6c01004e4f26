// Hardware lighting modes through the recording back end: a repeated mode
// sets the device up once, the car mode's channels and key light, and a
// missing light context still records the mode.
#include "render/shading/hw_lighting.h"

#include "render/engine/render_test_support.h"
#include "render/shading/light_context.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace {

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

} // namespace
