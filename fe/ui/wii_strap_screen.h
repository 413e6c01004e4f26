// The console's wrist-strap warning, shown at start as a boot notice timed by
// the video interface's retraces: it starts hidden, waits, fades in, holds
// until a button or its time is up, then fades out to black.
#pragma once
#include "platform/os_types.h"
#include "platform/pad/kpad.h"

class WiiStrapScreen {
public:
    static WiiStrapScreen* mObj; // made at start-up, destroyed by its owner when finished

    // Told of controller input: a showing screen closes (the boot notice
    // instead follows its own timing, below).
    void ReportInput();

    // The boot notice: shown from now, in the console language's picture
    // (English where there is none), until its timing ends it. False, with
    // the fault reported, when its picture cannot be unpacked.
    bool StartBootNotice(int consoleLanguage);
    bool IsBootNotice() const { return mBootNotice; }
    // The frame while it shows: one retrace of its timing, the console's
    // clock and the disc's state from the calls below, then the picture at
    // that retrace's alpha.
    void RenderBootNotice();

    bool mShowing = false;
    bool mFinished = false;

    // ---- The boot notice's timing, as the video retrace drives it ----
    static constexpr int kRetracesBeforeNotice = 60;
    static constexpr int kHoldMilliseconds = 700;      // shown before a button may end it
    static constexpr int kTimeoutMilliseconds = 20000; // ends by itself this long after it was shown
    static constexpr unsigned kButtonsNotCounted = 0xE000; // HOME and the nunchuk's two buttons
    static constexpr int kBlackFramesToFinish = 4;     // finished after more than this many
    enum DisplayState : int { kWaiting = 0, kFadingIn = 1, kShown = 2, kWaitingForButton = 3, kFadingOut = 4, kDone = 5 };

    // A remote's status during the boot notice: any button but HOME and the
    // nunchuk's counts (remembered until the notice may end).
    void ReportInput(int channel, const KPADStatus* status);
    // One retrace: its number, the console's milliseconds, and whether a
    // disc error is up (its time is not counted). The notice's alpha
    // (0 black .. 255 full) for this retrace.
    int OnRetrace(u32 retrace, int milliseconds, bool discError);
    int GetDisplayState() const { return mState; }
    bool IsInputReceived() const { return mInputReceived; }

    // What the boot notice asks of the layers above: the console's
    // milliseconds, whether a disc error is up, the screen's shape. Empty
    // entries: 0, false, 4:3 at 448 lines.
    struct Calls {
        int (*mMilliseconds)() = nullptr;
        bool (*mDiscError)() = nullptr;
        bool (*mWide)() = nullptr;
        int (*mLines)() = nullptr;
        void (*mReport)(const char* text) = nullptr;
    };
    static Calls sCalls;

private:
    bool mBootNotice = false; // its picture is the one boot notice's, kept apart: the screen stays a plain record
    bool mInputReceived = false;
    bool mStarted = false;
    u32 mFirstRetrace = 0;
    int mFirstTime = 0;
    bool mInDiscError = false;
    int mDiscErrorStart = 0;
    int mSkew = 0; // milliseconds lost to disc errors
    int mState = kWaiting;
    int mFadeInStart = -1, mFadeOutStart = -1, mShownAt = 0;
    int mAlpha = 0;
    int mBlackFrames = 0;
};
