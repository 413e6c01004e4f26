// The console's Home-button menu: the lock-out icon's flash, the wallpaper's
// fade and the modal run over our overlay (home_menu_overlay.h) follow HOME
// once the menu's files are on the disc.
#pragma once
#include "platform/gx/tpl.h"
#include "platform/hbm/hbm_text.h"
#include "platform/os_types.h"
#include "platform/pad/kpad.h"

// What the Home-button menu asks of the layers above (installed by the
// program). Empty entries are skipped: no file exists, language 0, no sound.
struct WiiHomeMenuCalls {
    int (*mFileSize)(const char* name) = nullptr; // bytes of a disc file, -1 when missing
    // A whole disc file in a new block (null when it cannot be read), and its
    // release: the menu keeps copies. Empty: the files are only looked for.
    void* (*mLoadFile)(const char* name, int* size) = nullptr;
    void (*mFreeFile)(void* block) = nullptr;
    void (*mReport)(const char* text) = nullptr; // a refused file's fault, one line
    int (*mLanguage)() = nullptr;                 // the console's language (SCGetLanguage)
    void (*mSetSoundControlState)(bool on, int state, const char* owner) = nullptr;
    // The overlay's sound work area, of `size` bytes in an arena the voice
    // engine plays from, the same block each call and kept to the program's
    // end (a tone plays on past the menu). Empty or null: the menu is silent.
    void* (*mSoundMemory)(u32 size) = nullptr;
    // The overlay's answer while it is open: -1 open, 0 resume, 1 quit to the
    // system menu, 2 reset. Empty: our overlay's HBMCalc over the remotes' samples.
    int (*mCalc)() = nullptr;
    // One frame of the modal run: the remotes read (a frame of the pad script
    // and the input log) and a frame shown with the wallpaper and the overlay.
    // Empty, with mCalc empty too: the menu resumes at once.
    void (*mModalFrame)() = nullptr;
    // Around the modal run: the remotes' pointers on for it and off after;
    // the game's input queues emptied as it resumes; a playing movie paused
    // and resumed, or shut down (its end told) when a disc error came up
    // meanwhile. Empty entries are skipped (no movie, no disc error).
    void (*mPointers)(bool on) = nullptr;
    void (*mFlushInput)() = nullptr;
    bool (*mMoviePlaying)() = nullptr;
    void (*mPauseMovie)(bool pause) = nullptr;
    void (*mShutDownMovie)() = nullptr;
    bool (*mDiscError)() = nullptr;
    // The display is 16:9: the overlay lays its buttons out narrower, as the
    // wide screen stretches them back. Empty: 4:3.
    bool (*mWide)() = nullptr;
};
inline WiiHomeMenuCalls gWiiHomeMenuCalls;

// The console's Home-button menu: HOME fades a dimmed wallpaper in over the
// game, then the menu runs modally; where a phase forbids it (start-up,
// loading screens, movies) HOME only flashes the lock-out icon. It needs
// its files on the disc: without them it stays uninitialised and inert.
class WiiHomeMenu {
public:
    static WiiHomeMenu* mObj;

    static constexpr unsigned kLockoutStartup = 1, kLockoutLoading = 2, kLockoutMovie = 4;
    static constexpr unsigned kHomeButton = 0x8000;
    static constexpr int kChannels = 4;
    static constexpr float kIconFadeRate = 4.0f;   // per second: 0.25 s in and out
    static constexpr float kIconHoldSeconds = 1.0f;
    static constexpr float kWallpaperFadeIn = 4.0f, kWallpaperFadeOut = -6.0f;
    static constexpr int kSoundStateHomeMenu = 17;
    static constexpr u32 kSoundBufferBytes = 0x1D000; // the library's sound work area
    static constexpr unsigned kWallpaperDim = 0x80; // the wallpaper's brightness, of 255
    static constexpr const char* kMessageFile = "HOMEMENU\\home.csv";
    static constexpr const char* kSpeakerSounds = "HOMEMENU\\SpeakerSe.arc";
    static constexpr const char* kSoundArchive = "HOMEMENU\\HomeButtonSe.brsar";
    static constexpr const char* kIconPalette = "HOMEMENU\\homeBtnIcon.tpl";
    // Drawn over the wallpaper, its texels' alpha shading the picture's edges.
    static constexpr const char* kWallpaperMask = "WII_WALLPAPER_MASK";

    // The layout archive for a console language (unknown ones: English).
    static const char* LayoutArchive(int language);

    WiiHomeMenu() { Initialize(); }
    // Looks for its files: only when every one is there, and its label file
    // and icon palette read whole, does it initialise.
    void Initialize();
    WiiHomeMenu(const WiiHomeMenu&) = delete; // the icon palette points into the menu itself
    WiiHomeMenu& operator=(const WiiHomeMenu&) = delete;
    static constexpr u32 kMaxIconFile = 8192; // a bigger icon palette is refused
    bool IsInitialized() const { return mInitialized; }
    bool IsVisible() const { return mInitialized && mVisible; }

    // Once per frame (the main loop, the boot retrace): HOME, the icon, the wallpaper.
    void Update();
    void Update(float seconds);
    // When the wallpaper is fully up: the menu's modal run, then the fade out.
    void MaybeEnterModalLoop();
    // The modal run; true when the player chose the system menu.
    bool ShowModal();
    // The wallpaper, dimmed and faded by the wallpaper's fade, and over it the
    // overlay while the modal run is on (the display frame's last drawing).
    void Render();
    // The wallpaper's two full-screen quads at the fade's alpha (none while it is out).
    void RenderWallpaper();
    // The lock-out icon at its flash's alpha, bottom right (nothing while it is hidden).
    void RenderLockoutIcon();
    static constexpr float kIconLeft = 560.0f, kIconTop = 376.0f; // of the 640 x 448 screen
    // The cannot-open phases' bits.
    void Lockout(unsigned bits) { mLockout |= bits; }
    void CancelLockout(unsigned bits) { mLockout &= ~bits; }
    void SetWallpaper(const char* name, float tiling);
    // A channel's latest remote status (null: none this frame).
    void ReportInput(int channel, const KPADStatus* status);

    unsigned GetLockout() const { return mLockout; }
    const char* GetWallpaper() const { return mWallpaper; }
    const char* GetWallpaperMask() const { return mWallpaperMask; }
    float GetWallpaperValue() const { return mWallpaperTiling; }
    int GetUpdates() const { return mUpdates; }
    int GetIconPhase() const { return mIconPhase; }
    float GetIconAlpha() const { return mIconAlpha; }
    float GetWallpaperFade() const { return mWallpaperFade; }
    float GetWallpaperFadeRate() const { return mWallpaperFadeRate; }
    int GetLastSelection() const { return mLastSelection; }
    const char* GetLayoutArchive() const { return mLayout; }
    // A label in the console's language ("" before the label file is read).
    const char* GetLabel(Hbm::MessageId id) const { return mMessages.Get(id, mLanguage); }
    const TPLPalette& GetIconPalette() const { return mIconPalette; }

    bool mOpen = false;
    bool mReturnToMenu = false; // the last modal run chose the system menu; read by the disc-error task
    bool mReset = false;        // the last modal run chose reset; read by the disc-error task

private:
    void HandleInput();
    void AnimateLockoutIcon(float seconds);
    void AnimateWallpaper(float seconds);

    bool mInitialized = false;
    bool mVisible = false; // nothing sets it: IsVisible answers false
    unsigned mLockout = 0;
    int mIconPhase = 0; // 0 hidden, 1 fading in, 2 holding, 3 fading out
    float mIconAlpha = 0.0f;
    float mIconHold = 0.0f;
    const char* mWallpaper = nullptr; // a constant name
    const char* mWallpaperMask = nullptr; // set with the wallpaper
    float mWallpaperTiling = 1.0f;
    float mWallpaperFade = 0.0f;
    float mWallpaperFadeRate = 0.0f;
    int mLastTime = -1; // wall-clock ticks of the last update
    int mLastSelection = -1;
    unsigned mHeld[kChannels] = {}; // each channel's buttons as last reported
    KPADStatus mSamples[kChannels] = {}; // the modal run's latest sample a channel
    bool mHasSample[kChannels] = {};     // since the overlay last read them
    bool LoadFiles();
    void ReleaseFiles();

    const char* mLayout = nullptr;
    int mLanguage = 0;
    int mUpdates = 0;
    Hbm::Messages mMessages;
    Hbm::Layout mButtons; // the language's layout file: where the overlay puts its items
    Hbm::Tones mTones;    // the sound archive's tones, read with the other files
    // The icon palette's bytes, copied: the menu lives to the program's end,
    // past the heap its file was read into.
    alignas(32) u8 mIconFile[kMaxIconFile] = {};
    TPLPalette mIconPalette; // points into mIconFile
};
