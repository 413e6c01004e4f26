// The wrist-strap screen and the Home-button menu.
#include "fe/ui/system_screens.h"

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
