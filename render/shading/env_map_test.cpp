// The environment map's face cameras: the schedule by view mode, faces
// without a camera, frozen cameras, the heading rotation and the camera
// matrix car lighting takes; and the depth look-up values.
#include <cstring>

#include "render/engine/display.h"
#include "render/engine/render_target.h"
#include "render/assets/texture_pack.h"
#include "render/engine/render_test_support.h"
#include "render/engine/view.h"
#include "render/shading/env_map.h"
#include "render/shading/render_maths.h"
#include "sim/iface/camera.h"

#include <gtest/gtest.h>

namespace env_map_test {

// Every test works on the one map that eGetEnvMap returns, so whatever a test changes in the
// views, the mode or the frame counter has to be put back in TearDown.
class EnvMap : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is brought up first, because the map's face views are used as soon as a test
        // runs.
        RenderTest::Get();
        mMap = eGetEnvMap();
        mSavedMode = CurrentViewMode;
        mSavedFrame = eFrameCounter;
    }
    void TearDown() override {
        CurrentViewMode = mSavedMode;
        eFrameCounter = mSavedFrame;
        Camera::StopUpdating = false;
        // Reactivates and rebinds every face, since tests leave single faces inactive or clear a
        // face's camera pointer.
        for (int e = 0; e < 6; ++e) {
            mMap->mFaceViews[e]->mActive = 1;
            mMap->mFaceViews[e]->mCamera = &mMap->mFaceCameras[e];
        }
    }
    // Packs the faces' active flags into one number with face e at bit e, so all six give 0x3F and
    // face 4 alone gives 0x10.
    int Active() const {
        int mask = 0;
        for (int e = 0; e < 6; ++e) mask |= mMap->mFaceViews[e]->IsActive() << e;
        return mask;
    }
    static void ExpectMatrix(const bMatrix4& a, const bMatrix4& b) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.Rows()[i][j], b.Rows()[i][j], 1e-5f) << i << "," << j;
    }

    eEnvMap* mMap = nullptr;
    int mSavedMode = 0, mSavedFrame = 0;
    // The default heading runs along +x, which is already face 2's direction.
    const bVector3 mFrom{0.0f, 0.0f, 0.0f}, mCentre{10.0f, 0.0f, 0.0f};
};

TEST_F(EnvMap, TheStartUpBindsTheFaceViewsToTheirCamerasAndTargets) {
    for (int e = 0; e < 6; ++e) {
        ASSERT_EQ(mMap->mFaceViews[e], &View::sViews[EVIEW_ENVMAP0F + e]);
        EXPECT_EQ(mMap->mFaceViews[e]->mCamera, &mMap->mFaceCameras[e]);
        EXPECT_EQ(mMap->mFaceViews[e]->mRenderTarget, eGetRenderTarget(14 + e));
    }
}

TEST_F(EnvMap, OnePlayerDrawsEveryFaceEachFrameSplitScreenOneFaceByTheFrameCounter) {
    for (int mode : {1, 2}) {
        CurrentViewMode = mode;
        // Eight frames run past one cycle of six, so a schedule that depended on the counter would
        // show up here.
        for (int frame = 0; frame < 8; ++frame) {
            eFrameCounter = frame;
            mMap->UpdateCameras(&mFrom, &mCentre);
            EXPECT_EQ(Active(), 0x3F) << mode << " " << frame;
        }
    }
    for (int mode : {0, 3}) {
        CurrentViewMode = mode;
        // Thirteen frames from 100 start in the middle of a cycle, as 100 % 6 is 4, and wrap to
        // face 0 at frame 102. Each face comes up at least twice.
        for (int frame = 100; frame < 113; ++frame) {
            eFrameCounter = frame;
            mMap->UpdateCameras(&mFrom, &mCentre);
            EXPECT_EQ(Active(), 1 << (frame % 6)) << mode << " " << frame;
        }
    }
}

TEST_F(EnvMap, AFaceWithoutACameraOnlyGetsItsActiveFlag) {
    CurrentViewMode = 1;
    Camera& c = mMap->mFaceCameras[1];
    // 7 is a marker the update never writes itself; finding it afterwards proves that the camera
    // without a view was left alone.
    c.SetNearZ(7.0f);
    mMap->mFaceViews[1]->mCamera = nullptr;
    mMap->mFaceViews[1]->mActive = 0;
    mMap->UpdateCameras(&mFrom, &mCentre);
    EXPECT_TRUE(mMap->mFaceViews[1]->IsActive());
    EXPECT_FLOAT_EQ(c.GetNearZ(), 7.0f);
    // Face 0 still has its camera, so its near plane of 0.5 shows that the update did run.
    EXPECT_FLOAT_EQ(mMap->mFaceCameras[0].GetNearZ(), 0.5f);
}

TEST_F(EnvMap, FrozenCamerasKeepFieldOfViewAndFocalDistance) {
    CurrentViewMode = 1;
    Camera& c = mMap->mFaceCameras[3];
    mMap->UpdateCameras(&mFrom, &mCentre);
    EXPECT_EQ(c.GetFieldOfView(), 0x4000);
    EXPECT_FLOAT_EQ(c.GetFocalDistance(), 0.0f);
    // Marker values after a normal update: the frozen update must keep the first two, while the
    // near and far planes must be written again.
    c.SetFieldOfView(1234);
    c.SetFocalDistance(9.0f);
    c.SetNearZ(3.0f);
    c.SetFarZ(3.0f);
    Camera::StopUpdating = true;
    mMap->UpdateCameras(&mFrom, &mCentre);
    EXPECT_EQ(c.GetFieldOfView(), 1234);
    EXPECT_FLOAT_EQ(c.GetFocalDistance(), 9.0f);
    EXPECT_FLOAT_EQ(c.GetNearZ(), 0.5f);
    EXPECT_FLOAT_EQ(c.GetFarZ(), 1000.0f);
}

// The heading's look-ats take up (0, 0, 1): R turns the cube with the
// camera's heading, so the camera-to-car direction is face 2's (+x) turned.
TEST_F(EnvMap, TheCubeTurnsWithTheHeadingAndHackManHoldsFace2) {
    CurrentViewMode = 1;
    const bVector3 centre(5.0f, 20.0f, 3.0f), from(5.0f, 10.0f, 3.0f); // looking along +y
    mMap->UpdateCameras(&from, &centre);
    struct Case {
        // The turned direction and up vector. A quarter turn takes (x, y, z) to (-y, x, z), so -x
        // becomes -y and -y becomes +x. The two vertical faces keep their direction, and only
        // their up vector turns.
        int mFace;
        bVector3 mDir, mUp;
    };
    // +x turned onto +y: a quarter turn about z.
    for (const Case& c : {Case{2, {0, 1, 0}, {0, 0, 1}}, Case{0, {0, -1, 0}, {0, 0, 1}}, Case{1, {1, 0, 0}, {0, 0, 1}},
                          Case{4, {0, 0, 1}, {0, 1, 0}}, Case{5, {0, 0, -1}, {0, -1, 0}}}) {
        bMatrix4 expected;
        // The look-at target lies one unit from the centre along the expected direction.
        const bVector3 target(centre.x + c.mDir.x, centre.y + c.mDir.y, centre.z + c.mDir.z);
        eCreateLookAtMatrix(&expected, centre, target, c.mUp);
        SCOPED_TRACE(c.mFace);
        ExpectMatrix(mMap->mFaceCameras[c.mFace].GetCameraMatrix(), expected);
        if (c.mFace == 2) ExpectMatrix(hack_man_matrix, expected);
    }
}

TEST(DepthLookup, OnlyTheLastFourThousandthsOfTheRangeGetTheCurve) {
    // A falling curve makes FogCurve[0] 255, so a result of 0 below the threshold can't be
    // mistaken for the curve's first entry.
    for (int i = 0; i < 256; ++i) FogCurve[i] = u8(255 - i);
    // The bytes give 65279, and 65279 / 65535 is about 0.99609. That is 2.3 percent of the way
    // from 0.996 to 1, and 0.0234 x 255 is 5.97, cut to index 5.
    EXPECT_EQ(CalcDepthLookup2D(254, 255), FogCurve[5]);
    EXPECT_EQ(CalcDepthLookup2D(255, 255), FogCurve[255]);
    EXPECT_EQ(CalcDepthLookup2D(254, 0), 0); // d = 0.99219
    EXPECT_EQ(CalcDepthLookup2D(128, 0), 0);
    EXPECT_EQ(CalcDepthLookup2D(0, 0), 0);
    // The first depth at or over 0.996 reaches index 0.
    int first = -1;
    // The search stops at 65273, bytes 254 and 249; the depth one below it must still give 0.
    for (int v = 0; v < 65536 && first < 0; ++v)
        if (float(v) / 65535.0f >= 0.996f) first = v;
    EXPECT_EQ(CalcDepthLookup2D(u8(first >> 8), u8(first & 255)), FogCurve[0]);
    EXPECT_EQ(CalcDepthLookup2D(u8((first - 1) >> 8), u8((first - 1) & 255)), 0);
    std::memset(FogCurve, 0, sizeof(FogCurve));
}

TEST(DepthLookup, TheTextureHoldsTheValuesInEightByFourTiles) {
    RenderTest::Get();
    // Setting the lowest bit makes every curve entry non-zero, so a zero texel can only come from
    // a depth below the threshold.
    for (int i = 0; i < 256; ++i) FogCurve[i] = u8(i | 1);
    InitDepthLookup2DTexture();
    ASSERT_NE(mDepthLookup2DTextureInfo, nullptr);
    EXPECT_STREQ(mDepthLookup2DTextureInfo->mName, "GLIMMOR Depth Look up Buffer");
    EXPECT_EQ(mDepthLookup2DTextureInfo->mWidth, 256);
    EXPECT_EQ(mDepthLookup2DTextureInfo->mPlatInfo->GetTexFormat(), u32(GX_TF_I8));
    // The high byte picks the row and the low byte the column. An I8 tile is 8 by 4 texels in 32
    // bytes, and 256 texels make 32 tiles a row. Texel (255, 255) is in tile 63 x 32 + 31 = 2047,
    // at byte 2047 x 32 + 31 = 65535, the last one.
    auto texel = [](int h, int l) {
        const int tile = (h / 4) * 32 + l / 8;
        return DepthLookup2DTextureBuffer[tile * 32 + (h % 4) * 8 + l % 8];
    };
    EXPECT_EQ(texel(255, 255), FogCurve[255]);
    EXPECT_EQ(texel(254, 255), FogCurve[5]);
    EXPECT_EQ(texel(254, 254), CalcDepthLookup2D(254, 254));
    EXPECT_EQ(texel(100, 7), 0);
    std::memset(FogCurve, 0, sizeof(FogCurve));
}

} // namespace env_map_test
