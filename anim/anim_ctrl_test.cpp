// Clip control: the play modes and delays of a controller, the once-a-frame
// pose, the controller pool, and the clip manager's timeline.
#include "anim/anim_ctrl.h"

#include "anim/lib/anim_lib_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AnimCtrl, PlayModesAtTheRangeEnd) {
    struct Case {
        const char* name;
        u32 flags;
        u32 direction;
        float from, dt;
        float to;
        u32 directionAfter;
        bool ended;
    } cases[] = {
        {"play once reaches the end", 0, 0, 59.0f, 1.0f / 15, 60.0f, 0, true},
        {"play once inside", CAnimCtrl::kPlayForward, 0, 10.0f, 1.0f / 15, 12.0f, 0, false},
        {"loop wraps", CAnimCtrl::kLoop, 0, 59.0f, 1.0f / 15, 1.0f, 0, false},
        {"ping-pong reflects", CAnimCtrl::kPingPong, 0, 59.0f, 1.0f / 15, 59.0f, 1, false},
        {"ping-pong back stops at the start", CAnimCtrl::kPingPong, 1, 1.0f, 1.0f / 15, 0.0f, 0, false},
        {"forward wins over ping-pong", CAnimCtrl::kPlayForward | CAnimCtrl::kPingPong, 0, 59.0f, 1.0f / 15, 60.0f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnimCtrl ctrl;
        ctrl.mLength = 60.0f;
        ctrl.mFlags = c.flags;
        ctrl.mPingPongDirection = c.direction;
        ctrl.mCurrentTime = c.from;
        ctrl.mCycleDelayTime = 0.5f;
        EXPECT_EQ(ctrl.AdvanceAnimTime(c.dt), c.ended);
        EXPECT_NEAR(ctrl.mCurrentTime, c.to, 1e-4f);
        EXPECT_EQ(ctrl.mPingPongDirection, c.directionAfter);
    }
    // A loop range works in its own frames, scaled by the rate.
    CAnimCtrl ranged;
    ranged.mLength = 100.0f;
    ranged.SetLoopRange(10, 40);
    EXPECT_EQ(ranged.mFlags, u32(CAnimCtrl::kLoopRange));
    ranged.mCurrentTime = 39.0f;
    EXPECT_TRUE(ranged.AdvanceAnimTime(1.0f / 15));
    EXPECT_FLOAT_EQ(ranged.mCurrentTime, 40.0f);
}

TEST(AnimCtrl, StartDelayHoldsThenAdvancesByTheExcessOnly) {
    CAnimCtrl ctrl;
    ctrl.mLength = 60.0f;
    ctrl.mFlags = CAnimCtrl::kStartDelay;
    ctrl.mStartDelay = 1.0f;
    ctrl.AdvanceAnimTime(0.4f);
    ctrl.AdvanceAnimTime(0.4f);
    EXPECT_EQ(ctrl.mCurrentTime, 0.0f);
    EXPECT_NEAR(ctrl.mStartDelayTime, 0.8f, 1e-5f);
    ctrl.AdvanceAnimTime(0.4f); // 0.2 s beyond the delay
    EXPECT_NEAR(ctrl.mCurrentTime, 6.0f, 1e-3f);
    ctrl.AdvanceAnimTime(0.4f); // the delay is spent: a whole step
    EXPECT_NEAR(ctrl.mCurrentTime, 18.0f, 1e-3f);
}

TEST(AnimCtrl, PosesOncePerFrame) {
    // The counter reads a static (a hook takes no capture): set here, not at
    // its definition, so a repeated run starts from frame 7 again.
    static int sFrame;
    sFrame = 7;
    struct CounterGuard {
        ~CounterGuard() { gAnimFrameCounter = nullptr; }
    } guard;
    gAnimFrameCounter = [] { return sFrame; };
    CAnimCtrl ctrl;
    ctrl.mCurrentTime = 3.0f;
    EXPECT_FALSE(ctrl.UpdateAnimPose(false)) << "the first request poses even on frame 0's value";
    EXPECT_EQ(ctrl.mPosedFrame, 7);
    EXPECT_EQ(ctrl.mPosedTime, 3.0f);
    EXPECT_TRUE(ctrl.UpdateAnimPose(false));
    EXPECT_FALSE(ctrl.UpdateAnimPose(true));
    ++sFrame;
    EXPECT_FALSE(ctrl.UpdateAnimPose(false));
}

TEST(AnimCtrl, PoolHoldsSixtyFour) {
    InitAnimCtrlPool();
    int before = CountAnimCtrls();
    std::vector<CAnimCtrl*> ctrls;
    while (CAnimCtrl* c = CAnimCtrl::Create()) ctrls.push_back(c);
    EXPECT_EQ(int(ctrls.size()) + before, kAnimCtrlSlots);
    for (CAnimCtrl* c : ctrls) delete c;
    EXPECT_EQ(CountAnimCtrls(), before);
}

class ClipManager : public AnimLibTest::HookFixture {
protected:
    void SetUp() override {
        HookFixture::SetUp();
        // Clip 0: frames 0-30; clip 1: frames 30-90 (10-byte records as the scene data holds them).
        const u8 records[2][10] = {{1, 0, 0, 0, 0, 0, 0, 0, 30, 0}, {2, 0, 0, 0, 30, 0, 30, 0, 60, 0}};
        for (int i = 0; i < 2; ++i) mClips[i].Init(records[i]);
        ASSERT_TRUE(mManager.AllocateClips(2));
        for (CAnimClipSegment& c : mClips) mManager.AddClipSegment(&c);
        mManager.mCtrl = CAnimCtrl::Create();
        mManager.mCtrl->mLength = 90.0f;
    }
    void TearDown() override {
        mManager.Purge();
        HookFixture::TearDown();
    }
    CAnimClipSegment mClips[2];
    CAnimCtrlManager mManager;
};

TEST_F(ClipManager, RecordsAndWindows) {
    EXPECT_EQ(mClips[1].mId, 2u);
    EXPECT_EQ(mClips[1].mFirstFrame, 30);
    EXPECT_EQ(mClips[1].mFrameCount, 60);
    EXPECT_TRUE(mClips[1].InClipSegment(1.0f));
    EXPECT_TRUE(mClips[1].InClipSegment(3.0f));
    EXPECT_FALSE(mClips[1].InClipSegment(3.01f));
    EXPECT_FLOAT_EQ(mClips[1].GetClipEndIndex(), 3.0f);
    CAnimClipSegment spare{};
    mManager.AddClipSegment(&spare); // beyond the array's room: dropped
    EXPECT_EQ(mManager.mClipCount, 2);
}

TEST_F(ClipManager, TimelineByClipMode) {
    struct Case {
        const char* name;
        int mode;
        float t;
        int active;
        float frames; // the controller's current time
    } cases[] = {
        {"sequential finds clip 1", CAnimCtrlManager::kSequential, 1.5f, 1, 45.0f},
        {"sequential inside clip 0", CAnimCtrlManager::kSequential, 0.5f, 0, 15.0f},
        {"loop the active clip", CAnimCtrlManager::kLoopActive, 2.5f, 0, 15.0f},
        {"intro then loop switches to clip 1", CAnimCtrlManager::kIntroThenLoop, 1.5f, 1, 30.0f},
        {"another mode holds the first frame", 7, 1.5f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mManager.mClipMode = c.mode;
        mManager.mActiveClip = 0;
        mManager.SetEvalTimeInSeconds(c.t);
        EXPECT_EQ(mManager.mActiveClip, c.active);
        EXPECT_NEAR(mManager.mCtrl->mCurrentTime, c.frames, 1e-3f);
    }
    // Beyond every clip: past the end, at the active clip's end.
    mManager.mClipMode = CAnimCtrlManager::kSequential;
    mManager.mActiveClip = 1;
    mManager.SetEvalTimeInSeconds(5.0f);
    EXPECT_TRUE(mManager.mPastTheEnd);
    EXPECT_NEAR(mManager.mCtrl->mCurrentTime, 90.0f, 1e-3f);
}

TEST_F(ClipManager, TriggerClipWrapsAndSkipping) {
    mManager.Init();
    EXPECT_EQ(mManager.mActiveClip, 0);
    mManager.TriggerClip(1);
    EXPECT_EQ(mManager.mActiveClip, 1);
    EXPECT_FLOAT_EQ(mManager.mEvalTime, 1.0f) << "sequential: the clip's start";
    mManager.TriggerClip(2); // the count: back to clip 0
    EXPECT_EQ(mManager.mActiveClip, 0);
    mManager.TriggerClip(-1);
    EXPECT_EQ(mManager.mActiveClip, 0);
    EXPECT_FLOAT_EQ(mManager.HandleSceneSkipped(), 1.0f);

    // Advancing runs the timeline, not the controller's own clock.
    mManager.mActiveClip = 0;
    mManager.mEvalTime = 0.0f;
    mManager.AdvanceAnimTime(0.5f);
    EXPECT_NEAR(mManager.mCtrl->mCurrentTime, 15.0f, 1e-3f);

    // With no active clip left, the controller is sent to its end.
    mManager.mActiveClip = -1;
    mManager.TriggerClip(0);
    EXPECT_EQ(mManager.mActiveClip, -1);
    EXPECT_EQ(mManager.mCtrl->mCurrentTime, 90.0f);
    EXPECT_EQ(mManager.HandleSceneSkipped(), -1.0f);
}

} // namespace
