// The boot-time wrist-strap notice: its timing by retraces and its picture.
#include "fe/ui/wii_strap_screen.h"

#include "fe/ui/strap_notice.h"
#include "foundation/joylog/joylog.h"
#include "input/input_calls.h"
#include "platform/gx/vi.h"
#include "platform/pad/kpad.h"

#include <cstdio>

WiiStrapScreen* WiiStrapScreen::mObj = nullptr;

void WiiStrapScreen::ReportInput() {
    if (mShowing) {
        mShowing = false;
        mFinished = true;
    }
}

WiiStrapScreen::Calls WiiStrapScreen::sCalls;

namespace {
StrapNoticePicture sBootNoticePicture; // the program shows one boot notice
} // namespace

bool WiiStrapScreen::StartBootNotice(int consoleLanguage) {
    char fault[160];
    if (!sBootNoticePicture.Load(consoleLanguage, fault, sizeof fault)) {
        if (sCalls.mReport) sCalls.mReport(fault);
        return false;
    }
    mBootNotice = true;
    mShowing = true;
    mFinished = false;
    return true;
}

void WiiStrapScreen::RenderBootNotice() {
    if (!mBootNotice) return;
    const int ms = sCalls.mMilliseconds ? sCalls.mMilliseconds() : 0;
    const bool discError = sCalls.mDiscError && sCalls.mDiscError();
    // The button passes through the input log, once a frame: a replay's
    // devices read no remote, and its notice must end where the capture's did.
    mInputReceived = Joylog::AddOrGetData(unsigned(mInputReceived), 1, JOYLOG_CHANNEL_JOYEVENTS) != 0;
    const int alpha = OnRetrace(VIGetRetraceCount(), ms, discError);
    sBootNoticePicture.Draw(alpha, sCalls.mWide && sCalls.mWide(), sCalls.mLines ? sCalls.mLines() : 448);
}

void WiiStrapScreen::ReportInput(int, const KPADStatus* status) {
    if (status && (status->mHold & ~kButtonsNotCounted) != 0) mInputReceived = true;
}

int WiiStrapScreen::OnRetrace(u32 retrace, int milliseconds, bool discError) {
    if (!mStarted) {
        mStarted = true;
        mFirstRetrace = retrace;
        mFirstTime = milliseconds;
    }
    if (discError) {
        if (!mInDiscError) mDiscErrorStart = milliseconds;
        mInDiscError = true;
        return mAlpha;
    }
    if (mInDiscError) {
        mSkew += milliseconds - mDiscErrorStart;
        mInDiscError = false;
    }
    const int t = milliseconds - mFirstTime - mSkew;
    const u32 frames = retrace - mFirstRetrace;
    switch (mState) {
    case kWaiting:
        mAlpha = 0;
        if (frames >= u32(kRetracesBeforeNotice)) mState = kFadingIn; // this retrace still draws nothing
        break;
    case kFadingIn:
        if (mFadeInStart < 0) mFadeInStart = t;
        mAlpha = (t - mFadeInStart) / 2;
        if (mAlpha >= 255) {
            mAlpha = 255;
            mShownAt = t;
            mState = kShown;
        }
        break;
    case kShown:
        mAlpha = 255;
        if (t - mShownAt > kHoldMilliseconds) mState = kWaitingForButton;
        break;
    case kWaitingForButton:
        mAlpha = 255;
        if (mInputReceived || t - mShownAt > kTimeoutMilliseconds) mState = kFadingOut;
        break;
    case kFadingOut: {
        if (mFadeOutStart < 0) mFadeOutStart = t;
        const int alpha = 255 - 2 * (t - mFadeOutStart);
        mAlpha = alpha > 0 ? alpha : 0;
        if (mBlackFrames >= 3) mState = kDone;
        break;
    }
    default:
        mAlpha = 0;
        mFinished = mBlackFrames > kBlackFramesToFinish;
        break;
    }
    mBlackFrames = mAlpha == 0 ? mBlackFrames + 1 : 0;
    return mAlpha;
}

namespace {
// The strap screen closes on a press of a connected remote, not on every sample.
// The boot notice counts any but HOME and the nunchuk's buttons and ends by its own timing.
const bool sStrapScreenInputInstalled = [] {
    Input::gCalls.mStrapScreenReportInput = [](int channel, const KPADStatus* sample) {
        WiiStrapScreen* screen = WiiStrapScreen::mObj;
        if (!screen || !screen->mShowing || !sample || sample->mError != KPAD_READ_ERR_NONE) return;
        if (screen->IsBootNotice()) return screen->ReportInput(channel, sample);
        if (sample->mTrigger != 0) screen->ReportInput();
    };
    return true;
}();
} // namespace
