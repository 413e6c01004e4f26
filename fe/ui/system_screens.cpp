// The wrist-strap screen and the Home-button menu.
#include "fe/ui/system_screens.h"

#include "input/input_calls.h"
#include "platform/pad/kpad.h"

WiiStrapScreen* WiiStrapScreen::mObj = nullptr;
WiiHomeMenu* WiiHomeMenu::mObj = nullptr;

void WiiStrapScreen::ReportInput() {
    if (mShowing) {
        mShowing = false;
        mFinished = true;
    }
}

void WiiHomeMenu::Update() { ++mUpdates; }

void WiiHomeMenu::MaybeEnterModalLoop() {
    // The menu opens only from the pointer's Home button, which no device delivers yet.
    mOpen = false;
}

void WiiHomeMenu::SetWallpaper(const char* name, float value) {
    mWallpaper = name;
    mWallpaperValue = value;
}

void WiiHomeMenu::ReportInput() {}

namespace {
// The remote device asks whether the menu shows and tells both screens of input.
const bool sInstalled = [] {
    Input::gCalls.mHomeMenuVisible = [] { return WiiHomeMenu::mObj != nullptr && WiiHomeMenu::mObj->mOpen; };
    Input::gCalls.mHomeMenuReportInput = [](int, const KPADStatus*) {
        if (WiiHomeMenu::mObj) WiiHomeMenu::mObj->ReportInput();
    };
    // The strap screen closes on a press of a connected remote, not on every sample.
    Input::gCalls.mStrapScreenReportInput = [](int, const KPADStatus* sample) {
        if (!sample || sample->mError != KPAD_READ_ERR_NONE || sample->mTrigger == 0) return;
        if (WiiStrapScreen::mObj && WiiStrapScreen::mObj->mShowing) WiiStrapScreen::mObj->ReportInput();
    };
    return true;
}();
} // namespace
