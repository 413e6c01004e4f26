// The console's mandatory screens: the wrist-strap warning shown at start and
// the Home-button menu. With no display and no pointer they are never shown:
// the strap screen starts hidden and the menu never opens, but both keep the
// state the frame and the disc-error task read.
#pragma once

class WiiStrapScreen {
public:
    static WiiStrapScreen* mObj; // made at start-up, destroyed by its owner when finished

    // Told of controller input: a showing screen closes.
    void ReportInput();

    bool mShowing = false;
    bool mFinished = false;
};

class WiiHomeMenu {
public:
    static WiiHomeMenu* mObj;

    void Update(); // once per frame
    // While open the game stays inside the menu's own loop; it never opens here.
    void MaybeEnterModalLoop();
    // The menu cannot open while any lock-out bit is set; bit 1 is the start-up lock-out.
    void Lockout(unsigned bits) { mLockout |= bits; }
    void CancelLockout(unsigned bits) { mLockout &= ~bits; }
    void SetWallpaper(const char* name, float value);
    void ReportInput();

    unsigned GetLockout() const { return mLockout; }
    const char* GetWallpaper() const { return mWallpaper; }
    float GetWallpaperValue() const { return mWallpaperValue; }
    int GetUpdates() const { return mUpdates; }

    bool mOpen = false;
    bool mReturnToMenu = false; // read by the disc-error task
    bool mReset = false;        // read by the disc-error task

private:
    unsigned mLockout = 0;
    const char* mWallpaper = nullptr; // a constant name
    float mWallpaperValue = 0.0f;
    int mUpdates = 0;
};
