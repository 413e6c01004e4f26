// The wrist-strap screen and the Home-button menu.
#include "fe/ui/system_screens.h"

#include "fe/ui/fe_manager.h"
#include "input/input_calls.h"
#include "platform/pad/kpad.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// Null means no such screen exists; the input hooks at the end of this file test both pointers
// before using them.
WiiStrapScreen* WiiStrapScreen::mObj = nullptr;
WiiHomeMenu* WiiHomeMenu::mObj = nullptr;

// Ends the screen at once, without the fade out; a second press finds mShowing false and changes
// nothing.
void WiiStrapScreen::ReportInput() {
    if (mShowing) {
        mShowing = false;
        mFinished = true;
    }
}

// Only latches the press. OnRetrace looks at it in kWaitingForButton, so a press during the fade
// in or the hold shortens neither, but starts the fade out as soon as that state is reached.
void WiiStrapScreen::ReportInput(int, const KPADStatus* status) {
    if (status && (status->mHold & ~kButtonsNotCounted) != 0) mInputReceived = true;
}

// Steps the notice once per call and returns the alpha to draw. Fades and holds run on
// milliseconds since the first call, while the opening wait and the black tail count calls or
// retraces.
int WiiStrapScreen::OnRetrace(u32 retrace, int milliseconds, bool discError) {
    if (!mStarted) {
        mStarted = true;
        mFirstRetrace = retrace;
        mFirstTime = milliseconds;
    }
    // A disc error freezes state, alpha and black-frame count; only its start time is noted.
    if (discError) {
        if (!mInDiscError) mDiscErrorStart = milliseconds;
        mInDiscError = true;
        return mAlpha;
    }
    if (mInDiscError) {
        // Takes the error's length out of the clock: one lasting from 5000 to 8000 adds 3000, so t
        // resumes where it stood at 5000.
        mSkew += milliseconds - mDiscErrorStart;
        mInDiscError = false;
    }
    const int t = milliseconds - mFirstTime - mSkew;
    // Unsigned subtraction keeps this right when the retrace counter wraps.
    const u32 frames = retrace - mFirstRetrace;
    switch (mState) {
    case kWaiting:
        mAlpha = 0;
        if (frames >= u32(kRetracesBeforeNotice)) mState = kFadingIn; // this retrace still draws nothing
        break;
    case kFadingIn:
        if (mFadeInStart < 0) mFadeInStart = t;
        // Half a step per millisecond: 100 ms gives 50, and full brightness comes at 510 ms.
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
        // The timeout runs from mShownAt, so it includes the hold already spent in kShown.
        if (mInputReceived || t - mShownAt > kTimeoutMilliseconds) mState = kFadingOut;
        break;
    case kFadingOut: {
        if (mFadeOutStart < 0) mFadeOutStart = t;
        // Four times as fast as the fade in: 100 ms leaves 55, and 128 ms gives -1, which becomes
        // 0.
        const int alpha = 255 - 2 * (t - mFadeOutStart);
        mAlpha = alpha > 0 ? alpha : 0;
        // mBlackFrames is updated after the switch, so this sees the count from earlier calls: the
        // fourth black call moves on to kDone.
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
const char* const kLayoutArchives[] = {"HOMEMENU\\homeBtn.arc",     "HOMEMENU\\homeBtn_ENG.arc", "HOMEMENU\\homeBtn_GER.arc",
                                       "HOMEMENU\\homeBtn_FRA.arc", "HOMEMENU\\homeBtn_SPA.arc", "HOMEMENU\\homeBtn_ITA.arc",
                                       "HOMEMENU\\homeBtn_NED.arc"};
constexpr const char* kHomeMenuFade = "Home menu fade";
constexpr const char* kHomeMenuModal = "Home menu";

void HomeMenuSound(bool on, const char* owner) {
    if (gWiiHomeMenuCalls.mSetSoundControlState)
        gWiiHomeMenuCalls.mSetSoundControlState(on, WiiHomeMenu::kSoundStateHomeMenu, owner);
}

// Without a timer hook time stands at 0, so elapsed time is 0 and the fades do not move.
int HomeMenuNow() { return gFEManagerCalls.mRealTimer ? gFEManagerCalls.mRealTimer() : 0; }

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
} // namespace

// Language 0 is a valid index and gives the plain archive; a number outside the table, such as 9
// or -1, gives the English one.
const char* WiiHomeMenu::LayoutArchive(int language) {
    return language >= 0 && language < int(std::size(kLayoutArchives)) ? kLayoutArchives[language] : kLayoutArchives[1];
}

// mInitialized becomes true only after all five files report a size and loading succeeds; until
// then Update merely counts and the modal loop is not entered.
void WiiHomeMenu::Initialize() {
    ReleaseFiles();
    mLanguage = gWiiHomeMenuCalls.mLanguage ? gWiiHomeMenuCalls.mLanguage() : 0;
    mLayout = LayoutArchive(mLanguage);
    mInitialized = false;
    for (const char* file : {mLayout, kSpeakerSounds, kMessageFile, kSoundArchive, kIconPalette})
        if (!gWiiHomeMenuCalls.mFileSize || gWiiHomeMenuCalls.mFileSize(file) <= 0) return;
    // The messages may already be filled when the icon fails, so a failure clears both.
    if (!LoadFiles()) return ReleaseFiles();
    mInitialized = true;
    mLastTime = HomeMenuNow();
}

// Succeeds with nothing loaded when there is no load hook. Otherwise each loaded block is handed
// back through mFreeFile, on the failing paths too.
bool WiiHomeMenu::LoadFiles() {
    const WiiHomeMenuCalls& c = gWiiHomeMenuCalls;
    if (!c.mLoadFile) return true;
    char fault[192];
    // Expects fault to be written already; returning false lets a caller report and leave in one
    // statement.
    auto refuse = [&] {
        if (c.mReport) c.mReport(fault);
        return false;
    };
    auto load = [&](const char* name, int& size) {
        void* block = c.mLoadFile(name, &size);
        if (!block) std::snprintf(fault, sizeof fault, "%s: cannot be read", name);
        return block;
    };
    int size = 0;
    void* labels = load(kMessageFile, size);
    if (!labels) return refuse();
    const bool read = Hbm::ReadMessages(labels, size_t(size), kMessageFile, &mMessages, fault, sizeof fault);
    if (c.mFreeFile) c.mFreeFile(labels);
    if (!read) return refuse();
    void* icon = load(kIconPalette, size);
    if (!icon) return refuse();
    const u32 bytes = u32(size);
    // The size is checked before the copy into the fixed buffer; the refusal waits until the block
    // is freed.
    if (bytes > kMaxIconFile) std::snprintf(fault, sizeof fault, "%s @0x0: file of %u bytes exceeds %u", kIconPalette, bytes, kMaxIconFile);
    else std::memcpy(mIconFile, icon, bytes);
    if (c.mFreeFile) c.mFreeFile(icon);
    if (bytes > kMaxIconFile) return refuse();
    // Binds to the member copy, since the loaded block is gone by now and the palette needs its
    // bytes to stay.
    return TPLBind(&mIconPalette, mIconFile, bytes, kIconPalette, fault, sizeof fault) || refuse();
}

void WiiHomeMenu::ReleaseFiles() {
    mIconPalette = TPLPalette{};
    mMessages = Hbm::Messages{};
}

void WiiHomeMenu::Update() {
    const int now = HomeMenuNow();
    // A tick is 1/4000 second, so 400 ticks give 0.1; a negative mLastTime means no earlier
    // update, hence no elapsed time.
    const float seconds = mLastTime < 0 ? 0.0f : float(now - mLastTime) * 0.00025f;
    mLastTime = now;
    Update(seconds);
}

void WiiHomeMenu::Update(float seconds) {
    ++mUpdates;
    if (!mInitialized) return;
    // Input goes first, so a press starts its fade in the same update.
    HandleInput();
    AnimateLockoutIcon(seconds);
    AnimateWallpaper(seconds);
}

// Clears every channel's report, then lets Home start either the lockout icon or the wallpaper
// fade. Presses made while the chosen one is already showing do not restart it.
void WiiHomeMenu::HandleInput() {
    bool home = false;
    for (unsigned& held : mHeld) {
        home = home || (held & kHomeButton) != 0;
        held = 0; // a report counts once
    }
    if (!home) return;
    if (mLockout != 0) {
        if (mIconAlpha <= 0.0f) mIconPhase = 1;
        return;
    }
    if (mIconPhase == 0 && mWallpaperFade <= 0.0f) {
        HomeMenuSound(true, kHomeMenuFade);
        mWallpaperFadeRate = kWallpaperFadeIn;
    }
}

// Phase 1 fades in, 2 holds, 3 fades out and 0 is idle; the final clamp removes the overshoot of a
// long step, such as 0.9 + 0.3.
void WiiHomeMenu::AnimateLockoutIcon(float seconds) {
    switch (mIconPhase) {
    case 1:
        mIconAlpha += kIconFadeRate * seconds;
        if (mIconAlpha >= 1.0f) {
            mIconHold = kIconHoldSeconds;
            mIconPhase = 2;
        }
        break;
    case 2:
        mIconAlpha = 1.0f;
        mIconHold -= seconds;
        if (mIconHold <= 0.0f) mIconPhase = 3;
        break;
    case 3:
        mIconAlpha -= kIconFadeRate * seconds;
        if (mIconAlpha <= 0.0f) mIconPhase = 0;
        break;
    default:
        mIconAlpha = 0.0f;
        break;
    }
    mIconAlpha = Clamp01(mIconAlpha);
}

void WiiHomeMenu::AnimateWallpaper(float seconds) { mWallpaperFade = Clamp01(mWallpaperFade + mWallpaperFadeRate * seconds); }

void WiiHomeMenu::MaybeEnterModalLoop() {
    // The fade is still 1 just after the menu closes; the negative rate is what stops it opening
    // again at once.
    if (!mInitialized || mWallpaperFade < 1.0f || mWallpaperFadeRate < 0.0f) return;
    ShowModal();
    // Restarts the clock, so the time spent in the menu does not become one huge step that skips
    // the fade out.
    mLastTime = HomeMenuNow();
    mWallpaperFadeRate = kWallpaperFadeOut;
}

// Blocks until the calc hook gives a selection of 0 or more; with no hook it is 0 at once.
// Selection 1 returns true, while 2 returns false and shows only in mReset.
bool WiiHomeMenu::ShowModal() {
    // The overlay's own frames are not built: its answer is taken as it comes.
    mOpen = true;
    HomeMenuSound(true, kHomeMenuModal);
    int selection = -1;
    while (selection < 0) selection = gWiiHomeMenuCalls.mCalc ? gWiiHomeMenuCalls.mCalc() : 0;
    mLastSelection = selection;
    HomeMenuSound(false, kHomeMenuModal);
    mOpen = false;
    mReturnToMenu = selection == 1;
    mReset = selection == 2;
    return mReturnToMenu;
}

void WiiHomeMenu::SetWallpaper(const char* name, float tiling) {
    mWallpaper = name;
    mWallpaperTiling = tiling;
}

void WiiHomeMenu::ReportInput(int channel, const KPADStatus* status) {
    if (channel < 0 || channel >= kChannels) return;
    // Overwrites the channel's earlier report, so the last one before an update counts; a null
    // status clears it.
    mHeld[channel] = status ? status->mHold : 0;
}

namespace {
// The remote device asks whether the menu shows and tells both screens of input.
const bool sInstalled = [] {
    Input::gCalls.mHomeMenuVisible = [] { return WiiHomeMenu::mObj != nullptr && WiiHomeMenu::mObj->mOpen; };
    Input::gCalls.mHomeMenuReportInput = [](int channel, const KPADStatus* status) {
        if (WiiHomeMenu::mObj) WiiHomeMenu::mObj->ReportInput(channel, status);
    };
    // The strap screen closes on a press of a connected remote, not on every sample.
    Input::gCalls.mStrapScreenReportInput = [](int, const KPADStatus* sample) {
        // mTrigger holds newly pressed buttons, so one held since before does not close the
        // screen.
        if (!sample || sample->mError != KPAD_READ_ERR_NONE || sample->mTrigger == 0) return;
        if (WiiStrapScreen::mObj && WiiStrapScreen::mObj->mShowing) WiiStrapScreen::mObj->ReportInput();
    };
    return true;
}();
} // namespace
