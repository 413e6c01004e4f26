/*
 * Drives camera-track effect handlers directly and checks what they leave behind. A test describes
 * a take as an IceTakeSpec, Bind turns it into the bytes an ICETake reads at a chosen parameter,
 * and the test then calls the handler's own update instead of going through the manager. Results
 * come back from the fixture's camera, which handlers reach through the mover registered in SetUp,
 * or from logs filled by lambdas placed in the call tables. The manager, gEffectCalls and
 * Camera::StopUpdating are global, so the fixture resets them; the smoke and registration tests
 * undo their further changes themselves.
 */
#include "camera/ice_user/ice_user_channels.h"

#include "camera/ice/ice_test_support.h"
#include "camera/ice_user/ice_user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kltools::IceSimpleTake;
using kltools::IceTakeSpec;
using kltools::WriteIceTake;

namespace {

using IceTest::F;
using IceTest::I;

// The call tables hold plain function pointers, which only captureless lambdas convert to, so the
// recordings need static storage and SetUp has to empty them.
std::vector<unsigned> sTags;
std::vector<std::string> sLog;
std::vector<std::string> sPackages;
int sFrozenFrame = -1;

// One take record bound to a take the test owns, with a camera-track mover
// whose camera wrapper writes `mCamera`.
class IceChannels : public ::testing::Test {
protected:
    void SetUp() override {
        IceTest::ResetManager();
        ICE::User::gEffectCalls = {};
        sTags.clear();
        sLog.clear();
        sPackages.clear();
        sFrozenFrame = -1;
        mMover = new ICECameraMover(0, nullptr, nullptr, new User_ICECamera(&mCamera));
        TheICEManager.Register(mMover);
    }
    void TearDown() override {
        mTake.SetData(nullptr, 0.0f);
        delete mMover;
        ICE::User::gEffectCalls = {};
        Camera::StopUpdating = false;
        IceTest::ResetManager();
    }
    void Bind(const IceTakeSpec& desc, float t) {
        // SetData is given a pointer into mBytes, and the assignment below may free that buffer,
        // so the take lets go of the old record first.
        mTake.SetData(nullptr, 0.0f);
        mBytes = WriteIceTake(desc);
        mTake.SetData(reinterpret_cast<ICETakeData*>(mBytes.data()), t);
    }

    Camera mCamera;
    ICECameraMover* mMover = nullptr;
    // Declared before mTake so that it is destroyed after it.
    std::vector<uint8_t> mBytes;
    ICETake mTake;
};

TEST_F(IceChannels, FadeColoursAndStrength) {
    ICEUserChannelFade fade;
    IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_FADE, 1, 2);
    t.mValues[ICE::FADE] = {I(50), I(50)};
    t.mValues[ICE::FADE_TO_COLOR] = {I(2)};
    Bind(t, 0.5f);
    fade.UpdateFrameEnd(&mTake, 0.1f);
    const bVector4& c = mCamera.GetFadeColor();
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.y, 0.0f);
    EXPECT_FLOAT_EQ(c.z, 0.0f);
    // Strength is the channel value over 100: 50 gives 0.5. Colour 2 is red.
    EXPECT_FLOAT_EQ(c.w, 0.5f);
    t.mValues[ICE::FADE] = {I(100), I(100)};
    t.mValues[ICE::FADE_TO_COLOR] = {I(5)};
    Bind(t, 0.5f);
    fade.UpdateFrameEnd(&mTake, 0.1f);
    EXPECT_FLOAT_EQ(mCamera.GetFadeColor().w, 0.5f); // colour 5 keeps the last fade
    fade.OnRelease();
    EXPECT_FLOAT_EQ(mCamera.GetFadeColor().w, 0.0f);
}

TEST_F(IceChannels, TheLetterBoxIsAnEighthAtMost) {
    ICEUserChannelLetterBox box;
    // 120 checks the upper clamp, giving the same 0.125 as 100; 50 gives half of it, 0.0625.
    for (int v : {100, 120, 50}) {
        IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_LETTERBOX, 1, 2);
        t.mValues[ICE::LETTERBOX] = {I(v), I(v)};
        Bind(t, 0.5f);
        box.UpdateFrameEnd(&mTake, 0.1f);
        EXPECT_FLOAT_EQ(mCamera.GetLetterBox(), v >= 100 ? 0.125f : 0.0625f) << v;
    }
    box.Init();
    EXPECT_EQ(mCamera.GetLetterBox(), 0.0f);
}

TEST_F(IceChannels, FocusFollowsTheLensOptics) {
    ICEUserChannelFocus focus;
    // Non-zero values go in first, so the zeros expected below must have been written by the
    // update.
    ICEUserChannelFocus::Write(1, 2, 3, 4);
    IceTakeSpec off = IceSimpleTake(ICE::CHANNEL_FOCUS, 1, 2);
    off.mValues[ICE::APERTURE] = {I(37), I(37)};
    Bind(off, 0.5f);
    focus.UpdateFrameEnd(&mTake, 0.1f);
    EXPECT_EQ(mCamera.GetFocalDistance(), 0.0f);
    EXPECT_EQ(mCamera.GetDepthOfField(), 0.0f);
    EXPECT_EQ(mCamera.GetBlurFalloff(), 0.0f);
    EXPECT_EQ(mCamera.GetBlurIntensity(), 0.0f);

    // Focused at 0: the focus distance is the 24 mm lens + 1 mm.
    IceTakeSpec on = IceSimpleTake(ICE::CHANNEL_FOCUS, 1, 2);
    on.mValues[ICE::APERTURE] = {I(12), I(12)};
    on.mValues[ICE::FOCAL_DISTANCE] = {F(0), F(0)};
    Bind(on, 0.5f);
    focus.UpdateFrameEnd(&mTake, 0.1f);
    // The usual depth of field formulas in millimetres, with 0.03 as the circle of confusion: h is
    // the hyperfocal distance, nearD and farD the limits of sharpness around s.
    const float f = 24.0f, s = 25.0f, n = ICE::ConvertApertureNumberToFStop(12.0f);
    const float h = f * f / (n * 0.03f) + f;
    const float nearD = s * (h - f) / (h + s - 2 * f), farD = s * (h - f) / (h - s);
    // The mean of the two limits, (nearD + farD) / 2, over 1000 for metres.
    EXPECT_NEAR(mCamera.GetFocalDistance(), (nearD + farD) / 2000.0f, 1e-6f);
    EXPECT_NEAR(mCamera.GetDepthOfField(), (farD - nearD) / 1000.0f, 1e-6f);
    EXPECT_NEAR(mCamera.GetBlurFalloff(), 1.0f + (f / (s - f)) * (f / n), 1e-4f);
    EXPECT_EQ(mCamera.GetBlurIntensity(), 3.0f);
}

TEST_F(IceChannels, EachTagFiresOnceAsItsIntervalIsReachedAndAgainAfterARestart) {
    ICE::User::gEffectCalls.mFireEventTag = [](unsigned tag) { sTags.push_back(tag); };
    ICEUserChannelEvents events;
    IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_TAG, 3, 0);
    t.mValues[ICE::EVENT_TAG] = {I(7), I(7), I(9)};
    Bind(t, 0.0f);
    events.UpdateFrameBegin(&mTake, 0.1f);
    // Going from 0 to 1 passes the middle interval as well. Its tag repeats 7 and adds nothing to
    // the log, so only 9 follows.
    mTake.SetParameter(1.0f, false, false);
    events.UpdateFrameBegin(&mTake, 0.1f);
    EXPECT_EQ(sTags, (std::vector<unsigned>{7, 9}));
    // A second update at the same parameter must not fire 9 again; the final list would show it.
    events.UpdateFrameBegin(&mTake, 0.1f);
    mTake.SetParameter(0.0f, false, false);
    events.UpdateFrameBegin(&mTake, 0.1f);
    EXPECT_EQ(sTags, (std::vector<unsigned>{7, 9, 7}));
}

TEST_F(IceChannels, OverlaysPushAndPopTheirPackages) {
    ICE::User::gEffectCalls.mPushOverlay = [](const char* p) {
        sPackages.push_back(p);
        sLog.push_back(std::string("push ") + p);
    };
    ICE::User::gEffectCalls.mPopOverlay = [](const char* p) {
        sPackages.pop_back();
        sLog.push_back(std::string("pop ") + p);
    };
    // The comparison is by text, since the stored package is a std::string.
    ICE::User::gEffectCalls.mIsOverlayPushed = [](const char* p) { return !sPackages.empty() && sPackages.back() == p; };
    ICE::User::gEffectCalls.mLoadingScreenOff = [](int request) { sLog.push_back("loading off " + std::to_string(request)); };
    ICEUserChannelOverlays overlays;
    // 3 shows an overlay, the repeated 3 does nothing, 4 pops the first package before pushing its
    // own, and 0 only pops.
    for (int v : {3, 3, 4, 0}) {
        IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_OVERLAY, 1, 0);
        t.mValues[ICE::OVERLAY] = {I(v)};
        Bind(t, 0.5f);
        overlays.UpdateFrameEnd(&mTake, 0.1f);
    }
    EXPECT_EQ(sLog, (std::vector<std::string>{"loading off 10", "push DUX.fng", "pop DUX.fng", "loading off 10",
                                              "push WINGS.fng", "pop WINGS.fng"}));
    // An id outside the table falls back to index 0.
    EXPECT_EQ(ICEUserChannelOverlays::GetOverlayIndex(9), 0);
}

// A freeze in an interval starting at 0.5 of a 4 s take: frame 60, stored in the take.
TEST_F(IceChannels, AFreezeWithoutAFrameHoldsTheIntervalsStart) {
    ICE::User::gEffectCalls.mHasFreezeScene = [] { return true; };
    // An unlocked call is recorded as -1, so a release can be told from a held frame.
    ICE::User::gEffectCalls.mFreezeScene = [](bool locked, int frame) { sFrozenFrame = locked ? frame : -1; };
    ICEUserChannelFreezeBomb freeze;
    IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_FREEZE, 2, 0, 4.0f);
    // Boundaries are 16-bit fractions of the take: 32768 / 65536 = 0.5, which is 2 s into 4 s, or
    // frame 60 at 30 frames a second.
    t.mBoundaries[ICE::CHANNEL_FREEZE] = {32768};
    t.mValues[ICE::FREEZE_ACTIVE] = {I(0), I(1)};
    t.mValues[ICE::FREEZE_FRAME] = {I(0), I(0)};
    Bind(t, 0.25f);
    freeze.UpdateFrameBegin(&mTake, 0.1f);
    EXPECT_EQ(sFrozenFrame, -1);
    mTake.SetParameter(0.6f, false, false);
    freeze.UpdateFrameBegin(&mTake, 0.1f);
    EXPECT_EQ(sFrozenFrame, 60);
    // The frame was 0 in the record, so this shows that the handler wrote the computed one back
    // into interval 1.
    EXPECT_EQ(mTake.GetValueInt(ICE::FREEZE_FRAME, 1), 60);
    freeze.OnRelease();
    EXPECT_EQ(sFrozenFrame, -1);
}

TEST_F(IceChannels, FlareAnglesWrapToOneTurn) {
    EXPECT_EQ(ICEUserChannelLensFlare::QuantiseDegrees(360.0f), 0.0f);
    // One grid step is 360 / 65536, about 0.0055 degrees, so a tolerance of 0.01 covers the
    // rounding.
    EXPECT_NEAR(ICEUserChannelLensFlare::QuantiseDegrees(90.0f), 90.0f, 0.01f);
    EXPECT_NEAR(ICEUserChannelLensFlare::QuantiseDegrees(720.5f), 0.5f, 0.01f);
}

TEST_F(IceChannels, TheSmokeSwitchesComeBackOnRelease) {
    // The car rendering's switches, read at the save and written at each change.
    static ICE::User::SmokeSwitches sCars;
    // Slip off and a time of 3 differ from the defaults that gSmokeSwitches is reset to below, so
    // finding them after the release proves they came through mRead.
    sCars = {true, false, true, true, 3.0f};
    ICE::User::gSmokeSwitchCalls.mRead = [](ICE::User::SmokeSwitches& out) { out = sCars; };
    ICE::User::gSmokeSwitchCalls.mWrite = [](const ICE::User::SmokeSwitches& in) { sCars = in; };
    ICE::User::gSmokeSwitches = {};
    const ICE::User::SmokeSwitches before = sCars;
    ICEUserChannelSmoke smoke;
    smoke.Init();
    IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_SMOKE, 1, 2);
    t.mValues[ICE::SMOKE_ACTIVE] = {I(1)};
    t.mValues[ICE::SMOKE_EMITTER] = {I(0)};
    Bind(t, 0.5f);
    smoke.UpdateFrameBegin(&mTake, 0.1f);
    EXPECT_FALSE(ICE::User::gSmokeSwitches.mSmoke || ICE::User::gSmokeSwitches.mSlide || ICE::User::gSmokeSwitches.mDrive);
    EXPECT_FALSE(sCars.mSmoke || sCars.mSlide || sCars.mDrive) << "the cars' switches follow";
    smoke.OnRelease();
    EXPECT_EQ(ICE::User::gSmokeSwitches.mSlip, before.mSlip);
    EXPECT_EQ(ICE::User::gSmokeSwitches.mSmoke, before.mSmoke);
    EXPECT_EQ(ICE::User::gSmokeSwitches.mMaxTimeSlippingToEmitSmoke, 3.0f);
    EXPECT_TRUE(sCars.mSmoke && !sCars.mSlip && sCars.mSlide && sCars.mDrive);
    EXPECT_EQ(sCars.mMaxTimeSlippingToEmitSmoke, 3.0f);
    // The fixture clears gEffectCalls but not this table, whose lambdas would otherwise stay
    // installed for later tests.
    ICE::User::gSmokeSwitchCalls = {};
}

// The handlers are registered after the engine's four, in their fixed order.
TEST_F(IceChannels, StartUpRegistersTheThirteenHandlers) {
    const int before = TheICEManager.GetChannelManager()->mCount;
    ICE::User::RegisterChannels();
    ICEChannelManager* m = TheICEManager.GetChannelManager();
    EXPECT_EQ(m->mCount, before + 13);
    ICEChannelHandler* h = m->mHead;
    // Taking as many steps from the head as there were handlers before lands on the first new one.
    for (int i = 0; i < before; ++i) h = h->mNext;
    EXPECT_NE(dynamic_cast<ICEUserChannelLens*>(h), nullptr);
    EXPECT_NE(dynamic_cast<ICEUserChannelSmoke*>(m->mTail), nullptr);
    // Other tests run without them.
    ICEChannelHandler* last = m->mHead;
    // One step fewer stops at the last earlier handler, where the list is cut; this needs at least
    // one handler to have been there.
    for (int i = 1; i < before; ++i) last = last->mNext;
    for (ICEChannelHandler* x = last->mNext; x;) {
        // The link is read before the delete frees the node holding it.
        ICEChannelHandler* next = x->mNext;
        delete x;
        x = next;
    }
    // The end link, tail and count must all go back together, or the manager would still refer to
    // deleted handlers.
    last->mNext = nullptr;
    m->mTail = last;
    m->mCount = before;
}

} // namespace
