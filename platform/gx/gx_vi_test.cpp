// The video interface's frame-buffer switching and blanking, and the draw-done
// and draw-sync notifications under the test control. No GL needed.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/gx/gx_window.h"
#include "platform/gx/vi.h"

namespace {

struct Shown {
    const void* mXfb;
    u32 mWidth, mLines, mCount;
};
struct RecordingPresenter final : ViPresenter {
    std::vector<Shown> mShown;
    void Present(const void* xfb, u32 width, u32 lines, u32 count) override { mShown.push_back({xfb, width, lines, count}); }
};

class ViTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VIInit();
        VIConfigure(&GXNtsc480IntDf);
        ViSetPresenter(&mPresenter);
    }
    void TearDown() override { ViSetPresenter(nullptr); }
    RecordingPresenter mPresenter;
};

alignas(32) u8 gXfbA[32], gXfbB[32];

TEST_F(ViTest, RetraceShowsTheLastBufferFlushedBeforeIt) {
    VISetBlack(false);
    VISetNextFrameBuffer(gXfbA);
    VIFlush();
    VISetNextFrameBuffer(gXfbB);
    VIFlush();
    EXPECT_EQ(VIGetCurrentFrameBuffer(), nullptr); // nothing switches before the retrace
    VIWaitForRetrace();
    EXPECT_EQ(VIGetCurrentFrameBuffer(), gXfbB);
    // Set but not flushed: the retrace keeps showing B.
    VISetNextFrameBuffer(gXfbA);
    VIWaitForRetrace();
    EXPECT_EQ(VIGetCurrentFrameBuffer(), gXfbB);
    VIFlush();
    VIWaitForRetrace();
    EXPECT_EQ(VIGetCurrentFrameBuffer(), gXfbA);
    ASSERT_EQ(mPresenter.mShown.size(), 3u);
    EXPECT_EQ(mPresenter.mShown[0].mXfb, gXfbB);
    EXPECT_EQ(mPresenter.mShown[1].mXfb, gXfbB);
    EXPECT_EQ(mPresenter.mShown[2].mXfb, gXfbA);
    EXPECT_EQ(mPresenter.mShown[2].mWidth, 640u);
    EXPECT_EQ(mPresenter.mShown[2].mLines, 480u);
    EXPECT_EQ(mPresenter.mShown[2].mCount, 3u);
    EXPECT_EQ(VIGetRetraceCount(), 3u);
}

TEST_F(ViTest, BlankedOutputPresentsBlackUntilUnblankIsFlushed) {
    VISetNextFrameBuffer(gXfbA);
    VIFlush();
    VIWaitForRetrace(); // VIInit leaves the video black
    VISetBlack(false);
    VIWaitForRetrace(); // not flushed yet
    VIFlush();
    VIWaitForRetrace();
    VISetBlack(true);
    VIFlush();
    VIWaitForRetrace();
    ASSERT_EQ(mPresenter.mShown.size(), 4u);
    EXPECT_EQ(mPresenter.mShown[0].mXfb, nullptr);
    EXPECT_EQ(mPresenter.mShown[1].mXfb, nullptr);
    EXPECT_EQ(mPresenter.mShown[2].mXfb, gXfbA);
    EXPECT_EQ(mPresenter.mShown[3].mXfb, nullptr);
    EXPECT_EQ(VIGetCurrentFrameBuffer(), gXfbA); // blanking hides it, never drops it
}

u32 gPre = 0, gPost = 0;
TEST_F(ViTest, RetraceCallbacksHearEachRetraceInOrder) {
    VISetPreRetraceCallback([](u32 n) { gPre = n * 10 + (gPost == n - 1 ? 1 : 0); });
    VISetPostRetraceCallback([](u32 n) { gPost = n; });
    VIWaitForRetrace();
    VIWaitForRetrace();
    VISetPreRetraceCallback(nullptr);
    VISetPostRetraceCallback(nullptr);
    EXPECT_EQ(gPre, 21u); // pre of retrace 2 came after post of retrace 1
    EXPECT_EQ(gPost, 2u);
}

// The callbacks run inside the wait, on the waiting thread: the strap screen
// and the Home-button menu they drive are never touched by two threads at once.
std::thread::id gPreThread, gPostThread;
TEST_F(ViTest, RetraceCallbacksRunOnTheThreadThatWaitsForTheRetrace) {
    VISetPreRetraceCallback([](u32) { gPreThread = std::this_thread::get_id(); });
    VISetPostRetraceCallback([](u32) { gPostThread = std::this_thread::get_id(); });
    std::thread::id waiter;
    std::thread t([&] {
        waiter = std::this_thread::get_id();
        VIWaitForRetrace();
    });
    t.join();
    VISetPreRetraceCallback(nullptr);
    VISetPostRetraceCallback(nullptr);
    EXPECT_EQ(gPreThread, waiter);
    EXPECT_EQ(gPostThread, waiter);
    EXPECT_NE(gPostThread, std::this_thread::get_id());
}

alignas(32) u8 gViFifo[64 * 1024];
u32 gDone = 0;
std::vector<u16> gTokens;

TEST(GxSyncTest, HeldDrawDoneAndTokensStayUnreachedUntilReleased) {
    gDone = 0; // the callbacks' counts start afresh on a repeated run
    gTokens.clear();
    ASSERT_NE(GXInit(gViFifo, sizeof(gViFifo)), nullptr);
    GXSetDrawDoneCallback([] { ++gDone; });
    GXSetDrawSyncCallback([](u16 t) { gTokens.push_back(t); });
    GXSetDrawSync(1);
    EXPECT_EQ(GXReadDrawSync(), 1);

    GxTestHoldDrawDone(true);
    GxTestHoldDrawSync(true);
    GXSetDrawSync(7);
    GXSetDrawSync(8);
    GXSetDrawDone();
    EXPECT_FALSE(GxDrawDoneReached());
    EXPECT_EQ(gDone, 0u);
    EXPECT_EQ(GXReadDrawSync(), 1);
    EXPECT_EQ(gTokens, std::vector<u16>{1});

    GxTestHoldDrawSync(false);
    EXPECT_EQ(GXReadDrawSync(), 8);
    EXPECT_EQ(gTokens, (std::vector<u16>{1, 7, 8}));
    EXPECT_FALSE(GxDrawDoneReached()); // tokens and draw done are held apart
    GxTestHoldDrawDone(false);
    EXPECT_TRUE(GxDrawDoneReached());
    EXPECT_EQ(gDone, 1u);

    GXDrawDone(); // not held: reached at once, never blocks
    EXPECT_EQ(gDone, 2u);
    GXSetDrawDoneCallback(nullptr);
    GXSetDrawSyncCallback(nullptr);
}

TEST(GxWindowTest, TheShownFrameKeepsItsAspectInAnyWindow) {
    struct Case {
        int w, h;
        u8 aspect;
        GxWindow::Rect r;
    } cases[] = {
        {640, 480, SC_ASPECT_RATIO_4x3, {0, 0, 640, 480}},
        {1920, 1080, SC_ASPECT_RATIO_4x3, {240, 0, 1440, 1080}},  // bars left and right
        {1920, 1080, SC_ASPECT_RATIO_16x9, {0, 0, 1920, 1080}},
        {640, 480, SC_ASPECT_RATIO_16x9, {0, 60, 640, 360}},      // bars above and below
        {800, 1000, SC_ASPECT_RATIO_4x3, {0, 200, 800, 600}},
        {0, 480, SC_ASPECT_RATIO_4x3, {0, 0, 0, 0}},              // minimised
    };
    for (const Case& c : cases) {
        const GxWindow::Rect r = GxWindow::Letterbox(c.w, c.h, c.aspect);
        EXPECT_EQ(r.mX, c.r.mX) << c.w << "x" << c.h;
        EXPECT_EQ(r.mY, c.r.mY) << c.w << "x" << c.h;
        EXPECT_EQ(r.mWidth, c.r.mWidth) << c.w << "x" << c.h;
        EXPECT_EQ(r.mHeight, c.r.mHeight) << c.w << "x" << c.h;
    }
}

} // namespace
