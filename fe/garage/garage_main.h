// The garage scene: the car on the turntable behind the garage and career
// menus, loaded asynchronously by the garage car loader, framed per menu by
// the front-end camera set-ups, orbited and zoomed with the remote.
#pragma once
#include "cars/data/ride_info.h"
#include "fe/ui/menu_screen.h"
#include "platform/os_types.h"
#include "save/cardb/car_records.h"
#include "sim/iface/unplug_error_allowable.h"

class ActionQueue;
class FECarCustomizationRecord;
class FrontEndRenderingCar;
class IPhotoModeCamera;
struct TrackPositionMarker;

// Turns rides into loaded car models one at a time; a request that arrives
// while a car loads waits (the latest wins), and two composite skin slots
// alternate so the skin on show is never overwritten.
class GarageCarLoader {
public:
    // What loading a car is; tests replace it. Empty entries use the car loader.
    struct Calls {
        int (*mLoad)(RideInfo* ride) = nullptr;
        void (*mBeginLoading)() = nullptr;
        bool (*mIsLoaded)(int handle) = nullptr;
        void (*mUnload)(int handle) = nullptr;
        void (*mNotifyLoaded)() = nullptr; // the front-end manager hears of a new car
    };
    static Calls sCalls;

    static GarageCarLoader* GetInstance(); // made on first use
    static void Destroy();
    static GarageCarLoader* Create() { return GetInstance(); }

    void Init();
    void CleanUp();
    void LoadRideInfo(RideInfo* ride);
    void Update();
    void Switch() { mNewCarReady = false; }
    bool IsNewCarReady() const { return mNewCarReady; }
    RideInfo* GetCurrentRideInfo() { return mHasCurrent ? &mCurrentRide : nullptr; }
    RideInfo* GetLoadingRideInfo() { return mLoading ? &mLoadingRide : nullptr; }
    u32 GetCurrentRideInfoVinylCheckSum() const {
        return mHasCurrent ? mCurrentRide.GetRasterizationAllLayersChecksum() : 0;
    }
    bool IsLoading() const { return mLoading; }
    bool IsRequestPending() const { return mRequestPending; }
    bool HasCurrent() const { return mHasCurrent; }
    int GetCompositeSlot() const { return mCompositeSlot; }
    void CancelCarLoad() {}

private:
    int Load(RideInfo* ride);
    bool IsLoaded(int handle) const;
    void Unload(int handle);

    RideInfo mPendingRide;
    RideInfo mLoadingRide;
    RideInfo mCurrentRide;
    bool mCompositing = false;
    bool mRequestPending = false;
    bool mLoading = false;
    bool mHasCurrent = false;
    int mLoadingHandle = 0;
    int mCurrentHandle = 0;
    bool mNewCarReady = false;
    int mCompositeSlot = 1;
    bool mCurrentHasOpenLayer = false;
    u32 mCurrentSkinHash = 0;
};

// The screen of "FeGarageMain.fng", kept below the menus; one at a time.
class FeGarageMain : public MenuScreen, public IUnplugErrorAllowable {
public:
    // Without a package (tests) the scene makes no controller queues.
    explicit FeGarageMain(ScreenConstructorData* data = nullptr);
    ~FeGarageMain() override;
    FeGarageMain(const FeGarageMain&) = delete;
    FeGarageMain& operator=(const FeGarageMain&) = delete;

    // Every frame, from the front-end manager: the loader, the scene, the take.
    void Update();
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    bool IsUnplugMessageAllowed() override { return !mBlackCoverShown; }
    // The controllers' queued camera actions (while free camera is on).
    void HandleJoyEvents();
    void ShowBlackPoly();
    void HideBlackPoly();
    static constexpr u32 kTickMessages[2] = {0xC98356BAu, 0xD0678849u};
    static constexpr int kView = 1;

    static FeGarageMain* spInstance;
    int mReady = 0; // 0 until the scene has finished setting up
    // The orbit camera the garage shows its car with; photo mode steers it
    // and leaves it to the garage. Null until the scene has one.
    IPhotoModeCamera* GetCameraMover() const { return mCameraMover; }
    IPhotoModeCamera* mCameraMover = nullptr; // the garage's
    // Set while the garage's photo mode holds the scene; photo mode clears them as it closes.
    bool mPhotoModeShown = false;
    bool mPhotoModeCamera = false;

    // Shows a built car: a car of another type hides the old one at once, and
    // a car with a type starts a load (car state 0 until it is shown).
    void SetRideInfo(RideInfo* ride, FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint);
    // A car of the player's database (or a preset) by handle, built from its
    // blueprint; nothing while a movie plays or without a profile.
    void SetRideInfo(u32 handle, BLUEPRINT_NUMBER blueprint);
    // One of the front end's preset rides, chosen by the game's generator.
    void ShowRandomCar();
    // A brake kit on the front caliper brings its rear caliper and rotors.
    static void HandleSpecialCustomization(RideInfo* ride, FECarCustomizationRecord* record, BLUEPRINT_NUMBER blueprint);
    u32 GetShownHandle() const { return mShownHandle; }
    void CancelCarLoad() {
        mCarState = 1;
        mShownHandle = 0xFFFFFFFFu;
    }
    int GetCarState() const { return mCarState; }

    // The remote's zoom: the larger of the held zoom-in and zoom-out values
    // wins, equal ones keep the speed, both released stop it.
    void ZoomCameraView(float value, bool zoomIn);
    float GetZoomSpeed() const { return mZoomSpeed; }
    // A stick value through the dead zone.
    static float DeadZone(float value);
    // The safehouse type of a position marker name (0 for any other and for none).
    static int GetSafehouseType(const char* markerName);

    // ---- Camera set-ups (fecameras) ----
    static constexpr u32 kFeCamerasClass = 0x38417B1Bu;
    static constexpr u32 kFeIceCamerasClass = 0x68AC8891u;
    static constexpr u32 kSafehouseFallback = 0x1B12CAD8u;
    static constexpr u32 kCameraFallback = 0xF907E767u;
    static constexpr u32 kFreeCameraAttrib = 0x998DD0DBu;
    static constexpr u32 kOrbitSpeedAttrib = 0x428779C3u;
    static constexpr u32 kTurntableSpeedAttrib = 0x9FB9550Au;
    static constexpr u32 kIceEnterTimeAttrib = 0x86938F41u;
    static constexpr const char* kGradientPackage = "FEICEGradient.fng";
    // The screen set-up key of a package ("%s_%d_%s" of the game mode's
    // prefix, 0 and the name without its extension; "_WS" first on a wide
    // screen); a package without one takes the base package's (the one above
    // the gradient overlay when that is the base). 0 for none.
    u32 FindScreenInfo(const char* packageName) const;
    // The camera set-up the current screen set-up references; the fallback without one.
    u32 FindScreenCameraInfo() const;
    u32 FindSafehouseInfo() const;
    u32 mScreenKey = 0;

    // The set-up of the package with control, applied once per set-up and
    // not during a take: free camera, orbit and turntable speeds and a glide
    // of the camera to the set-up's orientation. No package: no set-up, no orbit.
    void ApplyScreenSetUp(const char* packageWithControl);
    // The marker's own set-up (else the fallback) as the camera's start.
    void SetUpSafehouseCamera();
    // One frame of the scene: the rebuilt customised car, a loaded car swapped
    // in, the screen set-up, the automatic orbit, the turntable and the car's placing.
    void HandleTick(const char* packageWithControl, float seconds);
    FrontEndRenderingCar* mRenderingCar = nullptr; // owned when the scene made it
    u32 mCameraKey = 0;
    u32 mAppliedScreenKey = 0;
    float mOrbitSpeed = 0.0f;
    float mTurntableSpeed = 0.0f;
    static inline bool CarGuysCamera = false; // orbit everywhere, never automatically

    // ---- Camera takes (feicecameras) ----
    // Finds the take by its full name ("FEICECAM_" and the take's name; "_WS"
    // first on a wide screen) and starts it; false, nothing changed, when none matches.
    bool PlayICECam(const char* name);
    // Every frame during a take: the car moves at the switch time, the enter
    // message goes at the enter time.
    void HandleICE();
    void ICECamFinished();
    // A fresh orbit mover at the car's position ends the take (and announces its end).
    IPhotoModeCamera* CreateNewCameraMover();
    bool IsTakeActive() const { return mTakeActive; }
    void EndTake() { mTakeActive = false; } // the camera mover was rebuilt

    // ---- Where the car stands ----
    // The marker of that name, else "CarPosition_Main".
    void SetTrackPositionMarker(const char* name);
    const char* GetMarkerName() const { return mMarkerName; }
    int GetSafehouseType() const { return GetSafehouseType(mMarker ? mMarkerName : nullptr); }

    // ---- The drawn car ----
    void EnableCarRendering();
    bool IsCarRendering() const;
    bool GetTrackPosition(bVector3& out) const;
    AutoSculpt* GetAutosculpt() const;

    // ---- Placing the car ----
    // Stands the car on the marker, lifted by its ride height, its front
    // wheels steered; hidden while there is no loaded car or a package hid it.
    void UpdateRenderingCarParameters(FrontEndRenderingCar* car);
    // The turntable: turns per second of wall-clock time onto the marker's heading.
    void TurnTable(float turnsPerSecond, float seconds);
    // Package messages hide (0x0AD4BBDC) and show (0x18883F75) the car.
    bool IsHiddenByMessage() const { return mHiddenByMessage != 0; }
    static constexpr float kRideHeightBias = 0.275f;
    static inline float CarSelectTireSteerAngle = 340.0f; // degrees

    // ---- The remote ----
    // One controller action with its value (already through the dead zone);
    // false when it was dropped unhandled.
    bool HandleCameraAction(int action, float value);
    bool mFreeCamera = false;
    // Set by the sculpting flow around one rebuild: a fast-sculpt rebuild then
    // puts the sculpt screen's part's regions back to their defaults.
    bool mSculptReset = false;

    // The scene's hooks to what draws, films and hears it; tests see what it asks for.
    struct Calls {
        void (*mSetZoom)(float speed) = nullptr;
        void (*mSetHRotate)(float speed) = nullptr;
        void (*mSetVRotate)(float speed) = nullptr;
        void (*mSetCarRendering)(bool on) = nullptr;
        void (*mSetCarPosition)(const float* xyz) = nullptr;
        // A message to one package (null: to every package).
        void (*mQueueMessage)(u32 message, const char* package) = nullptr;
        void (*mQueuePackageMessage)(u32 message) = nullptr;
        bool (*mIsGameMode)(int mode) = nullptr;
        bool (*mWidescreen)() = nullptr;
        // The package at the base of the front-end stack and the one above it (null: none).
        void (*mBasePackages)(const char** base, const char** above) = nullptr;
        // The current take's time, negative while no take plays.
        float (*mTakeTime)() = nullptr;
        void (*mCinematicMoment)(const char* takeName) = nullptr;
        void (*mPlaySound)(const char* name) = nullptr;
        void (*mLoadingScreenOff)(int request) = nullptr;
        const char* (*mPackageWithControl)() = nullptr;
        bool (*mMoviePlaying)() = nullptr;
        bool (*mProfileExists)() = nullptr;
    };
    static Calls sCalls;

    bool mZoomAllowed = true;
    float mZoomIn = 0.0f, mZoomOut = 0.0f;
    float mVerticalSpeed = 0.0f, mHorizontalSpeed = 0.0f, mZoomSpeed = 0.0f;
    bool mCameraMoved = false;

    void DisableCarRendering();

private:
    bool IsGameMode(int mode) const;
    bool Widescreen() const;
    void Queue(u32 message, const char* package) const;
    int mCarState = 1;
    TrackPositionMarker* mMarker = nullptr; // in the loaded track data; null until one is found
    u32 mHiddenByMessage = 0;
    ActionQueue* mActionQueues[2] = {nullptr, nullptr};
    bool mOwnsRenderingCar = false;
    bool mOwnsMover = false;
    bool mBlackCoverShown = false;
    int mLastTick = 0;
    char mMarkerName[32] = "";
    u8 mTakePosition = 0;
    float mTakeSwitchTime = 0.0f;
    float mTakeEnterTime = 0.0f;
    bool mTakeActive = false;
    u32 mShownHandle = 0xFFFFFFFFu;
};
