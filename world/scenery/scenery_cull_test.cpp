#include "world/scenery/scenery_cull.h"
#include "world/scenery/scenery.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/view.h"
#include "render/shading/light_flare.h"
#include "render/shading/render_maths.h"
#include "tools/render/solid_writer.h"
#include "tools/track/scenery_writer.h"
#include "tools/track/visible_section_writer.h"
#include "world/track/track_streamer.h"

#include <gtest/gtest.h>

#include <cmath>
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

// A node drawing instance 0, then holding tree node `child` (-child) `times` times.
SceneryTreeNode TreeNode(int child, int times) {
    SceneryTreeNode n{};
    n.mBBoxMin = {100, -10, -10};
    n.mBBoxMax = {120, 10, 10};
    n.mNumEntries = s16(1 + times);
    for (int e = 1; e <= times; ++e) n.mEntries[e] = s16(-child);
    return n;
}

// A damaged tree cannot trap the walk: a cycle, or more pending nodes than the
// walk's 64-entry stack holds, ends it and is counted; a sound tree is walked whole.
TEST_F(Cull, TreeWalksEndOnACycleOrAFullStack) {
    Camera camera;
    bMatrix4 m;
    eCreateLookAtMatrix(&m, bVector3(0, 0, 0), bVector3(110, 0, 0), bVector3(0, 0, 1));
    camera.SetCameraMatrix(m, 1.0f / 30.0f);
    View& v = View::sViews[1];
    Camera* saved = v.mCamera;
    v.mCamera = &camera;
    eViewPlatInfo::CalculateViewMatricies(&v, 0.0f, 0.0f, 0.0f);

    struct Case {
        const char* mName;
        std::vector<SceneryTreeNode> mTree;
        int mFaults, mDrawn;
    };
    // Node k holds node k + 1 nine times: 8 k + 9 pending after node k, past 64 at node 7.
    std::vector<SceneryTreeNode> fan;
    for (int k = 0; k < 8; ++k) fan.push_back(TreeNode(k + 1, 9));
    fan.push_back(TreeNode(0, 0));
    const Case cases[] = {
        {"cycle 1 -> 2 -> 1", {TreeNode(1, 1), TreeNode(2, 1), TreeNode(1, 1)}, 1, 3},
        {"full stack", fan, 1, 8},
        {"sound", {TreeNode(1, 1), TreeNode(2, 1), TreeNode(0, 0)}, 0, 3},
    };
    for (const Case& c : cases) {
        ScenerySectionDesc d;
        d.mSection = 103;
        d.mInfos.push_back({{0x1111, 0, 0, 0}, 4.0f});
        SceneryInstanceDesc inst;
        inst.mPosition = {110.0f, 0.0f, 0.0f};
        d.mInstances.push_back(inst);
        d.mTree = c.mTree;
        ChunkWriter w;
        WriteScenerySection(w, d);
        LoadedBundle bundle(w.Take());
        ScenerySectionHeader* h = GetScenerySectionHeader(103);
        ASSERT_NE(h, nullptr) << c.mName;
        mInfo.mCursor = mTable;
        const int before = SceneryTreeWalkFaults;
        TreeCull(h, &mInfo);
        EXPECT_EQ(SceneryTreeWalkFaults - before, c.mFaults) << c.mName;
        EXPECT_EQ(mInfo.mCursor - mTable, c.mDrawn) << c.mName << ": what the walk reached before it ended is drawn";
    }
    v.mCamera = saved;
}

// A lamp whose detail-2 solid carries four lights, turned a quarter about z at (110, 0, 0).
class Lights : public Cull {
protected:
    void SetUp() override {
        Cull::SetUp();
        ChunkWriter w;
        SolidDesc lamp;
        lamp.mName = "LAMP";
        lamp.mPlatform = false;
        lamp.mPivot[2] = 1.0f;
        auto marker = [](int type, float value, float x, float y, float z) {
            SolidMarkerDesc m;
            m.mName = "LIGHT";
            m.mIntParam = type;
            m.mFloatParam = value;
            m.mPosition[0] = x, m.mPosition[1] = y, m.mPosition[2] = z;
            return m;
        };
        lamp.mMarkers = {marker(0, 0.0f, 1, 0, 6), marker(6, 0.0f, 0, 0, 6), marker(4, 0.0f, 0, 2, 6), marker(1, 2.5f, 0, 0, 6)};
        WriteSolidList(w, {{lamp}});
        ScenerySectionDesc d;
        d.mSection = 103;
        d.mInfos.push_back({{0x1111, 0, bStringHash("LAMP"), 0}, 3.0f});
        SceneryInstanceDesc inst;
        inst.mPosition = {110.0f, 0.0f, 0.0f};
        inst.mRows[0] = {0, 1, 0};
        inst.mRows[1] = {-1, 0, 0};
        d.mInstances.push_back(inst);
        inst.mPosition = {700.0f, 0.0f, 0.0f}; // beyond the player view's 500 m
        d.mInstances.push_back(inst);
        WriteScenerySection(w, d);
        const std::vector<uint8_t> bytes = w.Take();
        mBytes = int(bytes.size());
        mMemory = static_cast<uint8_t*>(bMalloc(mBytes, bMallocAlignFlags(32)));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(reinterpret_cast<bChunk*>(mMemory), mBytes, "TRACKS\\LAMP.BUN");
        mLamp = GetScenerySectionHeader(103);
        ASSERT_NE(mLamp, nullptr);
        eInitLightFlarePool();
    }
    void TearDown() override {
        UnloadChunks(reinterpret_cast<bChunk*>(mMemory), mBytes, "TRACKS\\LAMP.BUN");
        bFree(mMemory);
        eResestLightFlarePool();
        Cull::TearDown();
    }
    uint8_t* mMemory = nullptr;
    int mBytes = 0;
    ScenerySectionHeader* mLamp = nullptr;
};

TEST_F(Lights, LampMarkersBecomePoolFlaresForTheirViews) {
    mInfo.mPixelScale = 100.0f; // 8 pixels: too small to draw, the lights come all the same
    DrawAScenery(mLamp, 0, &mInfo, 2);
    EXPECT_EQ(mInfo.mCursor, mInfo.mStart);
    ASSERT_EQ(eGetNumLightFlaresInPool(), 4);
    struct Expected {
        float mX, mY, mZ;
        int mType, mFlags;
    } expected[] = {
        {110, 1, 5, 14, 2}, // (marker - pivot) turned and placed
        {110, 0, 5, 13, 2}, // type 6
        {108, 0, 5, 18, 4}, // type 4: directional, away from the post
        {110, 0, 5, 23, 2}, // a positive value: 21 + 2
    };
    for (int i = 0; i < 4; ++i) {
        const eLightFlare* f = eGetLightFlareInPool(i);
        EXPECT_EQ(eGetLightFlarePoolViewMask(i), 0xA2u) << i; // view 1 with its reflection and glow
        EXPECT_FLOAT_EQ(f->mPosition[0], expected[i].mX) << i;
        EXPECT_FLOAT_EQ(f->mPosition[1], expected[i].mY) << i;
        EXPECT_FLOAT_EQ(f->mPosition[2], expected[i].mZ) << i;
        EXPECT_EQ(f->mType, expected[i].mType) << i;
        EXPECT_EQ(f->mFlags, expected[i].mFlags) << i;
    }
    EXPECT_FLOAT_EQ(eGetLightFlareInPool(2)->mDirection[0], -1.0f);
    EXPECT_FLOAT_EQ(eGetLightFlareInPool(2)->mDirection[1], 0.0f);
    // Beyond the range every flare taken is given back.
    mInfo.mPixelScale = 1000.0f;
    DrawAScenery(mLamp, 1, &mInfo, 2);
    EXPECT_EQ(eGetNumLightFlaresInPool(), 4);
    // The reflection view shares what view 1 put in this frame; a view without flares adds none.
    mInfo.mView = &View::sViews[5];
    DrawAScenery(mLamp, 0, &mInfo, 2);
    mInfo.mView = &View::sViews[27];
    DrawAScenery(mLamp, 0, &mInfo, 2);
    EXPECT_EQ(eGetNumLightFlaresInPool(), 4);
    eResestLightFlarePool();
    DrawAScenery(mLamp, 0, &mInfo, 2);
    EXPECT_EQ(eGetNumLightFlaresInPool(), 0);
}

// With both multipliers 0 the sway is 0.75 degrees x sin(60 x position x), in views with bit 15 only.
TEST_F(Cull, WindSwaysInstancesOutOfStepInThePlayerViews) {
    struct Case {
        float mX;       // 60 x: 6,840 is a whole number of turns, 6,930 a quarter more, -90 a quarter back
        int mView;
        float mDegrees; // about the instance's x axis, then z
    } cases[] = {{114.0f, 1, 0.0f}, {115.5f, 1, 0.75f}, {-1.5f, 1, -0.75f}, {115.5f, 0, 0.0f}};
    mInfo.mPixelScale = 1000.0f;
    mInfo.mPosition = bVector3(-200, 0, 0);
    for (const Case& c : cases) {
        mHeader->mInstances[0].mFlags = SceneryFlags::kWind;
        mHeader->mInstances[0].mPosition = {c.mX, 0.0f, 0.0f};
        mInfo.mView = &View::sViews[c.mView];
        mInfo.mFlags = SceneryViewFlags(c.mView);
        mInfo.mCursor = mInfo.mStart;
        ASSERT_EQ(Draw(0), 1) << c.mX;
        const bMatrix4* m = mTable[0].mMatrix;
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(m->v3.x, c.mX); // the sway turns; it does not move the instance
        // The sway tips the up axis by the angle (the turn about z keeps the tip).
        const float tip = std::asin(std::sqrt(m->v2.x * m->v2.x + m->v2.y * m->v2.y)) * 180.0f / 3.14159265f;
        EXPECT_NEAR(tip, std::fabs(c.mDegrees), 0.01f) << c.mX << " view " << c.mView;
    }
}

// A billboard faces the camera in the x-y plane when a pass submits it, keeping its rows' lengths.
TEST_F(Cull, BillboardsTurnToTheCamera) {
    mHeader->mInstances[0].mFlags = SceneryFlags::kBillboard;
    mHeader->mInstances[0].mRow0 = {2, 0, 0};
    mHeader->mInstances[0].mRow1 = {0, 2, 0};
    mHeader->mInstances[0].mRow2 = {0, 0, 3};
    ASSERT_EQ(Draw(0), 1);
    // The frame's culling is done: view 1's list is this one, its camera 110 m short of the board in x.
    GrandSceneryCullInfo& g = TheGrandSceneryCullInfo;
    g.mNumCullInfos = 1;
    g.mCullInfos[0] = mInfo;
    g.mCulled = true;
    ASSERT_EQ(g.StuffScenery(&View::sViews[1], 0), 1);
    const bMatrix4* m = mTable[0].mMatrix;
    // d = (-1, 0): row 0 = d x z = (0, 1, 0), row 1 = d, row 2 = z.
    const float rows[3][3] = {{0, 2, 0}, {-2, 0, 0}, {0, 0, 3}};
    const bVector4* got[3] = {&m->v0, &m->v1, &m->v2};
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(got[r]->x, rows[r][0], 1e-5f) << r;
        EXPECT_NEAR(got[r]->y, rows[r][1], 1e-5f) << r;
        EXPECT_NEAR(got[r]->z, rows[r][2], 1e-5f) << r;
    }
    ClearSceneryPassRecords();
    g.mNumCullInfos = 0;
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
