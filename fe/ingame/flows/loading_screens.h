// The loading screens: a plain one, one with a tip and its streamed
// pictures, and the controller layout. Each is built in storage its class
// reserves at start-up, so that putting one up while loading allocates
// nothing; they share the loading-texture bundle, loaded with the first
// screen and released with the last. A tip may hold the screen until the
// player presses a button, at the earliest 5 s after its pictures appear.
#pragma once
#include "fe/ingame/flows/loading_screen_selector.h"
#include "fe/ui/flows/controller_config.h"
#include "fe/ui/menu_screen.h"
#include "sim/iface/unplug_error_allowable.h"

#include <cstddef>

// What the screens ask of the resource loader, installed by the program.
// Empty entries are skipped: with no size the pool is not asked for room.
struct LoadingScreenCalls {
    int (*mBundleSize)(const char* name) = nullptr; // the file's size in bytes
    bool (*mIsLoadingInProgress)() = nullptr;       // resource files still loading
    void (*mServiceResourceLoading)() = nullptr;
};
inline LoadingScreenCalls gLoadingScreenCalls;

class LoadingScreenBase : public MenuScreen, public IUnplugErrorAllowable {
public:
    static constexpr const char* kTextureBundle = "GLOBAL\\LOADINGTEXTURES.BUN";
    static constexpr u32 kMsgScreenTick = 0xC98356BA, kMsgButtonPressed = 0x0C407210, kMsgPadAccept = 0x406415E3;
    static constexpr float kSecondsBeforeContinue = 5.0f;
    static constexpr float kSecondsPerTick = 0.00025f; // the tick counter's 1/4000 s
    static constexpr unsigned kHomeMenuLockout = 2;

    explicit LoadingScreenBase(ScreenConstructorData* data);
    ~LoadingScreenBase() override;

    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    virtual void FinishLoadingSteamedTextureCallback() {}
    bool IsUnplugMessageAllowed() override { return mWaitingForButton; }
    virtual void StartLoadingStreamedTexture() {}
    virtual void UnloadStreamedTexture() {}

    bool IsButtonPressToContinueRequired() const;
    void HandleMaybeAllowInput();
    bool IsWaitingForButton() const { return mWaitingForButton; }
    bool IsInputAllowed() const { return mInputAllowed; }
    const GameTipInfo* GetTip() const { return mTip; }

    static LoadingScreenBase* sLoadingScreen; // the newest standing
    static int sScreensUp;                     // standing now: the bundle goes with the last
    static bool mDoneLoading; // set by the flow when a region has finished loading
    // The screen lets the flow go on; with no loading screen drawn yet it never holds it back.
    static bool mAllowLoadingScreenToExit;
    static void* spBundle; // the texture bundle's resource file; null when not loaded
    static bool sbLoadingBundle;
    static int sBundleLoads; // loads started (tests)

    static void TrackStreamerMakeSpaceCallback();
    static void BundleLoaderCallback(void* param);
    static int Now();

protected:
    bool mWaitingForButton = false;
    int mStartTime = 0;
    const GameTipInfo* mTip = nullptr; // null for the numbers past the table (the controller screen's 66)
    bool mInputAllowed = false;
};

// Each screen class owns one block of storage, reserved by its Init; the
// class's delete gives the block back, it is never freed.
template <class Screen, size_t kBytes>
class LoadingScreenStorage {
public:
    static void Init() { sStorage = sBlock; }
    static bool IsInUse() { return sInUse; }
    // Null before Init or while a screen of the class stands.
    static Screen* Create(ScreenConstructorData* data) {
        static_assert(sizeof(Screen) <= kBytes, "a loading screen outgrew its storage");
        if (sStorage == nullptr || sInUse) return nullptr;
        sInUse = true;
        return new (sStorage) Screen(data);
    }
    static void Release() { sInUse = false; }
    static void* sStorage;

private:
    alignas(16) static inline unsigned char sBlock[kBytes];
    static inline bool sInUse = false;
};
template <class Screen, size_t kBytes>
void* LoadingScreenStorage<Screen, kBytes>::sStorage = nullptr;

class LoadingTips : public LoadingScreenBase {
public:
    static constexpr const char* kPackage = "Loading_Tips.fng";
    static constexpr u32 kTitleText = 0x0D555245, kBodyText = 0xC5FBC710;
    static constexpr u32 kBackgroundImage = 0xC9D77CB6;
    static constexpr u32 kPictureImages[3] = {0xBE087255, 0xBE087256, 0xBE087257};
    static constexpr u32 kRevealObject = 0x3248E720, kRevealScript = 0x5079C8F8;
    static constexpr int kMaxTextures = 4;

    explicit LoadingTips(ScreenConstructorData* data);
    ~LoadingTips() override;
    static void operator delete(void*) { Storage::Release(); }

    void FinishLoadingSteamedTextureCallback() override;
    void StartLoadingStreamedTexture() override;
    void UnloadStreamedTexture() override;
    static bool IsTipAMobileTip(const GameTipInfo* tip);
    u32 GetTexture(int i) const { return i >= 0 && i < mNumTextures ? mTextures[i] : 0; }
    int GetNumTextures() const { return mNumTextures; }

    static void InitLoadingTipsScreen() { Storage::Init(); }
    static MenuScreen* Create(ScreenConstructorData* data) { return Storage::Create(data); }
    static LoadingTips* sLoadingTips;

    // The reserved block; null before the Init.
    static inline void*& sStorage = LoadingScreenStorage<LoadingTips, 2048>::sStorage;

private:
    using Storage = LoadingScreenStorage<LoadingTips, 2048>;
    static void TexturesLoaded(void*);
    u32 mTextures[kMaxTextures] = {};
    int mNumTextures = 0;
};

class LoadingScreen : public LoadingScreenBase {
public:
    static constexpr const char* kPackage = "Loading.fng";
    static constexpr u32 kLoadingText = 0x06D91704;

    explicit LoadingScreen(ScreenConstructorData* data);
    ~LoadingScreen() override;
    static void operator delete(void*) { Storage::Release(); }

    static void InitLoadingScreen() { Storage::Init(); }
    static MenuScreen* Create(ScreenConstructorData* data) { return Storage::Create(data); }
    static LoadingScreen* sLoadingScreen;

    // The reserved block; null before the Init.
    static inline void*& sStorage = LoadingScreenStorage<LoadingScreen, 2048>::sStorage;

private:
    using Storage = LoadingScreenStorage<LoadingScreen, 2048>;
};

// The controller-configuration part of the controller loading screen: the
// Wii controller screen's logic over the same package, whose configuration
// is the layout the selector chose (the nunchuk's for a drag race) rather
// than one the player picks; a loading screen takes no pad input for it.
class LoadingControllerConfig : public FeControllerConfigWii {
public:
    using FeControllerConfigWii::FeControllerConfigWii;
    int GetConfig(int, int) override { return FELoadingScreenSelector::sShowWiiDragControllerConfig ? 1 : 0; }
};

// The controller layout while loading: the picture of the controller and its
// button labels, set up for the first player as the screen goes up.
class LoadingControllerScreen : public LoadingScreenBase {
public:
    static constexpr const char* kPackage = "Loading_Controller_Rev.fng";

    explicit LoadingControllerScreen(ScreenConstructorData* data);
    ~LoadingControllerScreen() override = default;
    static void operator delete(void*) { Storage::Release(); }

    // Whether the drag layout shows (for every port).
    bool GetConfig(int port) const;
    void CreateDropDowns() {}
    const LoadingControllerConfig& GetConfigPart() const { return mConfig; }

    static void InitLoadingControllerScreen() { Storage::Init(); }
    static MenuScreen* Create(ScreenConstructorData* data) { return Storage::Create(data); }

    // The reserved block; null before the Init.
    static inline void*& sStorage = LoadingScreenStorage<LoadingControllerScreen, 4096>::sStorage;

private:
    using Storage = LoadingScreenStorage<LoadingControllerScreen, 4096>;
    LoadingControllerConfig mConfig;
};

// The package a tip number shows: 9 and 4 the plain screen, 3 and 66 the
// controller layout, any other the tips screen.
const char* LoadingPackageForTip(int tip);
// Whether the package holds the controls (the engine's in-control package,
// else the topmost with control); case-insensitive.
bool PackageHoldsControls(const char* name);
// The package of the loading screen last asked for (the plain one before any).
const char* GetLoadingScreenPackageName();
// The loading-screen events' front-end share. The selector's answer for the
// direction makes its package current (and clears the loading-done flag
// unless the answer is the plain no-tip screen); the current package is
// pushed without control at priority 105 with the answer as its argument,
// and popped again. The service runs the engine and ticks the package
// manager once, so that a pushed screen is up in the same frame.
inline constexpr int kLoadingScreenPriority = 105;
int ChooseLoadingScreen(int direction);
bool IsLoadingScreenUp();
void PushLoadingScreen(int tip);
void ServiceLoadingScreen();
void PopLoadingScreen();
// The choice and push at once, and the pop (the request numbers are the
// loading events' business).
void LoadingScreenOn(int request, int direction);
void LoadingScreenOff(int request);
