// The racing line: the option and view checks, the alpha and colour of the
// quads, walking spans (wrap, far points, the cache's end) and road heights
// kept on the renderer's side.
#include "render/effects/racing_line.h"

#include "data/dal_manager.h"
#include "render/engine/display.h"
#include "render/engine/render_hooks.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "sim/iface/view_id.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace racing_line_test {

// A straight line up the simulation's z axis, a point every 2 m, one span.
struct Line {
    std::vector<bVector2> mPoints;
    std::vector<float> mHeights;
    std::vector<BestLineSpan> mSpans;
    u32 mKey = 7;
    bool mRoad = false;
    int mRoadQueries = 0;
};
Line* sLine = nullptr;
std::vector<ePoly> sQuads;

bool LineOf(const bVector2** p, const float** h, u32* n, u32* key) {
    *p = sLine->mPoints.data();
    *h = sLine->mHeights.data();
    *n = u32(sLine->mPoints.size());
    *key = sLine->mKey;
    return true;
}
u32 Spans() { return u32(sLine->mSpans.size()); }
bool SpanOf(u32 i, BestLineSpan* s) {
    *s = sLine->mSpans[i];
    return true;
}
bool Road(const UMath::Vector3&, float* h, UMath::Vector3* n) {
    ++sLine->mRoadQueries;
    if (!sLine->mRoad) return false;
    *h = 5.0f;
    *n = UMath::Vector3{0.0f, 1.0f, 0.0f};
    return true;
}
int Racing() { return 6; }

class RacingLine : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 100; ++i) mLine.mPoints.push_back(bVector2{0.0f, 2.0f * float(i)});
        mLine.mHeights.assign(100, 0.0f);
        mLine.mSpans.push_back(BestLineSpan{0, 100, bVector3(0, 0, 0), bVector3(0, 0, 198)});
        sLine = &mLine;
        mSaved = gBestLineSource;
        gBestLineSource = BestLineSource{&LineOf, &Spans, &SpanOf, &Road};
        InitBestLine();
        ResetBestLine();
        sQuads.clear();
        gBestLineQuadObserver = [](const ePoly& q) { sQuads.push_back(q); };
    }
    void TearDown() override {
        gBestLineQuadObserver = nullptr;
        gBestLineSource = mSaved;
        sLine = nullptr;
        normal_size = 0;
    }
    void Draw(float speed = 0.0f, const float* speeds = nullptr) {
        BestLineDriver d{{0.0f, 0.0f, 0.0f}, 0.0f, speeds, speeds ? 100u : 0u, speed};
        DrawBestLine(&View::sViews[EVIEW_PLAYER1], d);
    }
    // Render-space x of the quads' leading corners: 2 m a point along the line.
    std::vector<int> Leads() const {
        std::vector<int> out;
        for (const ePoly& q : sQuads) out.push_back(int(std::lround(q.mCorners[1][0] / 2.0f)));
        return out;
    }
    Line mLine;
    BestLineSource mSaved;
};

TEST(RacingLineArithmetic, AlphaByDistanceAndOffRoadCap) {
    struct Case {
        float mDist;
        int mAlpha;
    } cases[] = {{0.0f, 0}, {37.5f, 255}, {75.0f, 0}, {-3.0f, 0}, {90.0f, 0}};
    for (const Case& c : cases) EXPECT_EQ(BestLineDistanceAlpha(c.mDist), c.mAlpha) << c.mDist;
    // Offsets beyond the first 1.2 m: 1.7 m is 0.5 off, 2.2 m and more is 1.0.
    EXPECT_EQ(BestLineAlphaCap(0.0f), 72);
    EXPECT_EQ(BestLineAlphaCap(0.5f), 36);
    EXPECT_EQ(BestLineAlphaCap(1.0f), 0);
    EXPECT_EQ(BestLineAlphaCap(3.0f), 0);
}

TEST(RacingLineArithmetic, QuadCornersAndSpeedColour) {
    const bVector3 cur(2, 0, 0), prev(0, 0, 0), side(0, 0.4f, 0);
    struct Case {
        float mT;
        u32 mColour;
    } cases[] = {{0.0f, 0x20C0207Fu}, {0.5f, 0x7070207Fu}, {1.0f, 0xC020207Fu}};
    for (const Case& c : cases) {
        ePoly p;
        MakeBestlinePoly(&p, &cur, &prev, &side, 99, 0x7F, c.mT);
        for (u32 colour : p.mColours) EXPECT_EQ(colour, c.mColour) << c.mT;
        EXPECT_FLOAT_EQ(p.mCorners[0][1], 0.4f);
        EXPECT_FLOAT_EQ(p.mCorners[1][0], 2.0f);
        EXPECT_FLOAT_EQ(p.mCorners[2][1], -0.4f);
        EXPECT_FLOAT_EQ(p.mCorners[3][0], 0.0f);
        EXPECT_EQ(p.mUV[2][0], 1.0f);
        EXPECT_EQ(p.mUV[3][1], 1.0f);
    }
    EXPECT_TRUE(IsVisible(bVector3(0, 0, 0), bVector3(0, 0, 0), bVector3(0, 0, 550), 75625.0f));
    EXPECT_FALSE(IsVisible(bVector3(0, 0, 0), bVector3(0, 0, 0), bVector3(0, 0, 551), 75625.0f));
}

TEST_F(RacingLine, PointsWithin75mDrawFadedByDistanceAndCoarseSpeed) {
    std::vector<float> speeds(100, 10.0f);
    Draw(10.0f + 20.0f / 3.6f, speeds.data());
    // The first point only starts the strip; points up to 74 m draw.
    ASSERT_EQ(sQuads.size(), 37u);
    EXPECT_EQ(Leads().front(), 1);
    EXPECT_EQ(Leads().back(), 37);
    for (const ePoly& q : sQuads) {
        EXPECT_EQ(q.mColours[0] >> 8, 0x707020u);
        EXPECT_LE(q.mColours[0] & 0xFF, 72u);
        EXPECT_FLOAT_EQ(q.mCorners[1][2], 0.1f); // floats above the line's height
    }
    EXPECT_EQ(sQuads[18].mColours[0] & 0xFF, 72u) << "38 m: capped on the road";
    EXPECT_LE(sQuads[0].mColours[0] & 0xFF, 2u) << "2 m: nearly invisible";
}

TEST_F(RacingLine, SpansWrapAndFarPointsAreNotBridged) {
    mLine.mSpans = {BestLineSpan{96, 8, bVector3(0, 0, 0), bVector3(0, 0, 0)}};
    // The last points of the line lie near the player too: a closed circuit.
    for (int i = 96; i < 100; ++i) mLine.mPoints[i] = bVector2{0.0f, -2.0f * float(100 - i)};
    mLine.mPoints[1] = bVector2{0.0f, 500.0f};
    Draw();
    // 96 97 98 99 0 [1 far] 2 3: the quad into 1 and the one out of it are gone.
    EXPECT_EQ(Leads(), (std::vector<int>{-3, -2, -1, 0, 3}));
}

TEST_F(RacingLine, RoadHeightsStayOnTheRendererSide) {
    mLine.mRoad = true;
    Draw();
    const int queries = mLine.mRoadQueries;
    EXPECT_EQ(queries, 38) << "one a point within range";
    for (const ePoly& q : sQuads) EXPECT_FLOAT_EQ(q.mCorners[1][2], 5.1f);
    for (float h : mLine.mHeights) EXPECT_EQ(h, 0.0f);
    sQuads.clear();
    Draw();
    EXPECT_EQ(mLine.mRoadQueries, queries) << "cached";
    EXPECT_EQ(sQuads.size(), 37u);
    // Without a road a point is asked again, at two places, each frame.
    ResetBestLine();
    mLine.mRoad = false;
    mLine.mRoadQueries = 0;
    Draw();
    Draw();
    EXPECT_EQ(mLine.mRoadQueries, 2 * 2 * 38);
}

TEST_F(RacingLine, ACountChangedWithoutALoadIsNotDrawn) {
    Draw();
    EXPECT_EQ(normal_size, 100u);
    mLine.mPoints.push_back(bVector2{0.0f, 1.0f});
    mLine.mHeights.push_back(0.0f);
    sQuads.clear();
    Draw();
    EXPECT_TRUE(sQuads.empty());
    mLine.mKey = 8; // loaded again
    Draw();
    EXPECT_EQ(sQuads.size(), 37u);
}

TEST_F(RacingLine, PointsPastTheCacheAreSkipped) {
    mLine.mPoints.assign(2010, bVector2{0.0f, 1000.0f});
    mLine.mHeights.assign(2010, 0.0f);
    for (int i = 1995; i < 2010; ++i) mLine.mPoints[i] = bVector2{0.0f, 2.0f * float(i - 1995)};
    mLine.mSpans = {BestLineSpan{1995, 15, bVector3(0, 0, 0), bVector3(0, 0, 0)}};
    Draw();
    EXPECT_EQ(sQuads.size(), 4u) << "1995..1999 draw; 2000 and on have no record";
}

TEST_F(RacingLine, OptionOffOrSplitScreenDrawNothing) {
    View& v = View::sViews[EVIEW_PLAYER1];
    v.mID = EVIEW_PLAYER1;
    const auto savedState = gRenderHooks.mGameFlowState;
    gRenderHooks.mGameFlowState = &Racing;
    // The options interface lies above this binary: the test answers 5045.
    gTheDALManager.Init();
    gTheDALManager.ServeInt(5045, 0);
    bBestLineOn = 1;
    RenderBestLine(&v);
    EXPECT_EQ(bBestLineOn, 0) << "the display frame stops calling";
    gTheDALManager.SetInt(5045, 1, 0);
    gTheDALManager.ServeInt(3035, 1);
    bBestLineOn = 1;
    RenderBestLine(&v);
    EXPECT_EQ(bBestLineOn, 1) << "split screen returns before the option";
    gTheDALManager.Unserve(3035);
    EXPECT_TRUE(sQuads.empty());
    gTheDALManager.Unserve(5045);
    bBestLineOn = 1;
    RenderBestLine(&v);
    EXPECT_EQ(bBestLineOn, 1) << "unanswered (no profile yet), the switch stays as it is";
    gRenderHooks.mGameFlowState = savedState;
}

} // namespace racing_line_test
