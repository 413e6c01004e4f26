// The garage scene: the car on the turntable behind the garage and career
// menus, loaded asynchronously by the garage car loader, framed per menu by
// the front-end camera set-ups, orbited and zoomed with the remote.
#pragma once
#include "cars/data/ride_info.h"
#include "platform/os_types.h"
#include "save/cardb/car_records.h"

class FECarCustomizationRecord;
class IPhotoModeCamera;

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

class FeGarageMain {
public:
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

    // The scene's hooks to what draws and films it; tests see what it asks for.
    struct Calls {
        void (*mSetZoom)(float speed) = nullptr;
        void (*mSetCarRendering)(bool on) = nullptr;
        void (*mQueuePackageMessage)(u32 message) = nullptr;
    };
    static Calls sCalls;

    bool mZoomAllowed = true;
    float mZoomIn = 0.0f, mZoomOut = 0.0f;
    float mVerticalSpeed = 0.0f, mHorizontalSpeed = 0.0f, mZoomSpeed = 0.0f;
    bool mCameraMoved = false;

private:
    void DisableCarRendering();
    int mCarState = 1;
    u32 mShownHandle = 0xFFFFFFFFu;
};
