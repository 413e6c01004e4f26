#include "world/scenery/scenery_cull.h"
#include "world/scenery/scenery.h"

#include "foundation/files/loaded_bundle_test_support.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/view.h"
#include "tools/track/scenery_writer.h"
#include "tools/track/visible_section_writer.h"
#include "world/track/track_streamer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kltools;

namespace {

class Cull : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSceneryForTests();
        eAllocateFrameMallocBuffers(eGetDesiredFrameMallocBufferSize(false), 0);
        ScenerySectionDesc d;
        d.mSection = 102;
        d.mInfos.push_back({{0x1111, 0x2222, 0x3333, 0x4444}, 4.0f});
        std::array<u8, kPrecullerBitmapBytes> bits{};
        bits[5 >> 3] = u8(1 << (5 & 7)); // hidden from cell 5
        d.mBitmaps.push_back(bits);
        const u32 flags[] = {0, SceneryFlags::kNoPrecull, 0x02, 0, 0};
        for (int i = 0; i < 5; ++i) {
            SceneryInstanceDesc inst;
            inst.mPosition = {110.0f, 0.0f, 0.0f};
            inst.mFlags = flags[i];
            inst.mBitmap = i < 2 ? 0 : SceneryInstance::kNoBitmap;
            d.mInstances.push_back(inst);
        }
        d.mInstances[3].mPosition = {-120.0f, 0.0f, 0.0f}; // behind the camera
        ChunkWriter w;
        WriteScenerySection(w, d);
        mBundle = new LoadedBundle(w.Take());
        mHeader = GetScenerySectionHeader(102);
        ASSERT_NE(mHeader, nullptr);
        std::memset(&mInfo, 0, sizeof mInfo);
        mInfo.mView = &View::sViews[1];
        mInfo.mFlags = SceneryViewFlags(1);
        mInfo.mDirection = bVector3(1, 0, 0);
        mInfo.mPixelScale = 180.0f;
        mInfo.mPrecullerCell = -1;
        mInfo.mStart = mInfo.mCursor = mTable;
        mInfo.mEnd = mTable + 8;
    }
    void TearDown() override {
        delete mBundle;
        eFreeFrameMallocBuffers();
        ResetSceneryForTests();
        PrecullerMode = 1;
    }
    int Draw(int index) {
        SceneryDrawInfo* before = mInfo.mCursor;
        DrawAScenery(mHeader, index, &mInfo, 2);
        return int(mInfo.mCursor - before);
    }
    LoadedBundle* mBundle = nullptr;
    ScenerySectionHeader* mHeader = nullptr;
    SceneryCullInfo mInfo;
    SceneryDrawInfo mTable[8];
};

TEST_F(Cull, PixelSizeDecidesTheDetailAndBehindTheCameraIsNothing) {
    // Radius 4 + 6 at 110 m: 10 / 100 of the scale.
    const bVector3 ahead(110, 0, 0), behind(-120, 0, 0), near(5, 0, 0), sideways(0, 200, 0);
    EXPECT_EQ(InlinedViewGetPixelSize(&mInfo, &ahead, 10.0f), 18);
    EXPECT_EQ(InlinedViewGetPixelSize(&mInfo, &behind, 10.0f), 0);
    EXPECT_EQ(InlinedViewGetPixelSize(&mInfo, &near, 10.0f), 180); // within the radius: the scale itself
    EXPECT_EQ(InlinedViewGetPixelSize(&mInfo, &sideways, 10.0f), 9);
    ASSERT_EQ(Draw(0), 1);
    EXPECT_EQ(mTable[0].GetModel(), mHeader->mInfos[0].mModel[0].Get());
    EXPECT_EQ(mTable[0].GetState(), 2);
    ASSERT_NE(mTable[0].mMatrix, nullptr);
    EXPECT_FLOAT_EQ(mTable[0].mMatrix->v3.x, 110.0f);
    EXPECT_EQ(Draw(3), 0); // behind
    mInfo.mPixelScale = 179.9f; // 17 pixels: under the main view's limit
    EXPECT_EQ(Draw(0), 0);
}

TEST_F(Cull, PrecullerAndExclusionBitsHideInstances) {
    mInfo.mPrecullerCell = 5;
    EXPECT_EQ(Draw(0), 0);
    ASSERT_EQ(Draw(1), 1); // 0x400 is drawn anyway, without a matrix
    EXPECT_EQ(mTable[0].mMatrix, nullptr);
    mInfo.mPrecullerCell = 6;
    EXPECT_EQ(Draw(0), 1);
    EXPECT_EQ(Draw(2), 0); // flag 0x02: hidden from the player views
    mInfo.mFlags = SceneryViewFlags(3); // 0x40 hides instances without it
    EXPECT_EQ(Draw(4), 0);
}

TEST_F(Cull, PrecullerModeTwoIsOffFifteenFramesInSixtyOne) {
    Camera camera;
    View& v = View::sViews[1];
    Camera* saved = v.mCamera;
    v.mCamera = &camera;
    PrecullerMode = 2;
    const int savedFrame = eFrameCounter;
    struct Case {
        int mFrame;
        bool mOn;
    } cases[] = {{0, false}, {14, false}, {15, true}, {60, true}, {61, false}, {75, false}, {76, true}};
    for (const Case& c : cases) {
        eFrameCounter = c.mFrame;
        TheGrandSceneryCullInfo.SetupSceneryCullInfo(&v, 0);
        TheGrandSceneryCullInfo.DoCulling();
        EXPECT_EQ(TheGrandSceneryCullInfo.mCullInfos[0].mPrecullerCell >= 0, c.mOn) << c.mFrame;
    }
    // Twelve views a frame; a thirteenth is refused.
    for (int i = 0; i < GrandSceneryCullInfo::kMaxCullInfos; ++i) EXPECT_TRUE(TheGrandSceneryCullInfo.SetupSceneryCullInfo(&v, 0));
    EXPECT_FALSE(TheGrandSceneryCullInfo.SetupSceneryCullInfo(&v, 0));
    eFrameCounter = savedFrame;
    v.mCamera = saved;
}

TEST(SectionNumbers, TwoPlayerLayout) {
    EXPECT_EQ(Get2PlayerSectionNumber(2512), 2312);
    EXPECT_EQ(Get2PlayerSectionNumber(2450), 2150);
    EXPECT_EQ(Get2PlayerSectionNumber(1234), 1234);
    EXPECT_EQ(Get2PlayerSectionNumber(2512, "PC"), 2512);
    EXPECT_EQ(Get1PlayerSectionNumber(2312, "REVOLUTION"), 2512);
    EXPECT_EQ(Get1PlayerSectionNumber(1234, "REVOLUTION"), 1234);
}

TEST(SectionNumbers, TableToggles) {
    short t[4] = {3, 5};
    int n = ToggleIsInTable(t, 2, 4, 7);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(IsInTable(t, n, 7), 2);
    n = ToggleIsInTable(t, n, 4, 3);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(IsInTable(t, n, 3), -1);
    EXPECT_EQ(t[0], 5);
}

} // namespace

namespace {

void PlaceCamera(Camera* c, float x, float y) {
    bMatrix4 m;
    m.v0 = bVector4(1, 0, 0, 0);
    m.v1 = bVector4(0, 1, 0, 0);
    m.v2 = bVector4(0, 0, 1, 0);
    m.v3 = bVector4(-x, -y, -5, 1);
    c->SetCameraMatrix(m, 1.0f);
}

// The shadow-map views choose their sections from their player's camera.
TEST(CullSections, ShadowViewsUseTheirPlayersCamera) {
    ResetSceneryForTests();
    ChunkWriter w;
    VisibleSectionsSpec vis;
    vis.mBoundaries.push_back({101, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}});
    vis.mBoundaries.push_back({201, {{1000, 1000}, {1100, 1000}, {1100, 1100}, {1000, 1100}}});
    vis.mDrivable.push_back({101, {102}});
    vis.mDrivable.push_back({201, {203}});
    WriteVisibleSections(w, vis);
    for (int s : {102, 203}) {
        ScenerySectionDesc d;
        d.mSection = s;
        d.mInfos.push_back({{0x1111, 0, 0, 0}, 1.0f});
        d.mInstances.push_back({});
        WriteScenerySection(w, d);
    }
    LoadedBundle bundle(w.Take());
    Camera p1, p2, shadow;
    PlaceCamera(&p1, 50, 50);
    PlaceCamera(&p2, 1050, 1050);
    PlaceCamera(&shadow, 500, 500);
    Camera* saved[3] = {View::sViews[1].mCamera, View::sViews[2].mCamera, View::sViews[28].mCamera};
    View::sViews[1].mCamera = &p1;
    View::sViews[2].mCamera = &p2;
    View::sViews[28].mCamera = &shadow;
    SceneryCullInfo info{};
    info.mView = &View::sViews[28];
    short out[8];
    ASSERT_EQ(TheGrandSceneryCullInfo.WhatSectionsShouldWeDraw(out, 8, &info), 1);
    EXPECT_EQ(out[0], 203);
    info.mView = &View::sViews[1];
    ASSERT_EQ(TheGrandSceneryCullInfo.WhatSectionsShouldWeDraw(out, 8, &info), 1);
    EXPECT_EQ(out[0], 102);
    EXPECT_EQ(CurrentZoneNumber, 101);
    View::sViews[1].mCamera = saved[0];
    View::sViews[2].mCamera = saved[1];
    View::sViews[28].mCamera = saved[2];
    ResetSceneryForTests();
}

} // namespace
