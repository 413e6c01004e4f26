// The camera-track engine: authored camera tracks played through a camera
// mover, advanced at the start of every simulation frame.
#pragma once
#include "foundation/base/data_fault.h"

#include <cstdint>

struct ICEChunk;

class ICECameraMover {
public:
    virtual ~ICECameraMover() {}
    // The mover's frame-begin update.
    virtual void UpdateFrameBegin(float time);
    // Binds the shake takes again from the "Shake" context after a load.
    virtual void RegisterShakeData() {}
};

class ICEManager {
public:
    void Init() { mInitialized = true; }
    bool IsInitialized() const { return mInitialized; }
    // Advances the track by time unless paused.
    void Update(float time);

    ICECameraMover* GetCameraMover() const { return mCameraMover; }
    void SetCameraMover(ICECameraMover* mover) { mCameraMover = mover; }
    bool IsPaused() const { return mPaused; }
    void SetPaused(bool paused) { mPaused = paused; }
    float GetTrackTime() const { return mTrackTime; }
    // Whether a generic camera take (one the game starts by name) plays; the
    // camera director then shows it through its camera-track action.
    bool IsGenericCameraPlaying() const { return mGenericCameraPlaying; }
    void SetGenericCameraPlaying(bool playing) { mGenericCameraPlaying = playing; }
    // Whether there is a take for the camera-track action to show: until the
    // takes are chosen from the loaded sets, the generic camera's.
    bool ChooseCameraPlaybackTrack() const { return mGenericCameraPlaying; }

    // Loads a set chunk's payload (ICELoadCameraSets), then has the mover bind its shakes again.
    bool LoadICECameras(ICEChunk* root, uint32_t size, const char* file, DataFault* fault = nullptr);
    void UnloadICECameras(ICEChunk* root, uint32_t size);

private:
    ICECameraMover* mCameraMover = nullptr; // not owned; null when no track plays
    bool mPaused = false;
    float mTrackTime = 0.0f; // seconds the track has advanced
    bool mInitialized = false;
    bool mGenericCameraPlaying = false;
};

extern ICEManager TheICEManager;
