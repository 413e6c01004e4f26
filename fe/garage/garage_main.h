// The garage front end as the game flow reaches it: the garage scene (null
// when none) and the garage car loader singleton.
#pragma once

class IPhotoModeCamera;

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
};

class GarageCarLoader {
public:
    static GarageCarLoader* GetInstance(); // null when none exists
    static void Destroy();
    static GarageCarLoader* Create();
};
