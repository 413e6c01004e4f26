// The camera-track manager: which take plays and how it advances (by the
// active cinematic scene's clock, or on its own at the mover's time scale),
// the channel handlers that turn a take into game effects, and the queries
// made about takes without playing them.
#pragma once
#include "camera/ice/ice_context.h"
#include "camera/ice/ice_take.h"
#include "foundation/base/data_fault.h"
#include "sim/iface/ice_interfaces.h"

#include <cstdint>

class ICECameraMover;

// The handlers in registration order; owns them.
class ICEChannelManager : public bHeapObject {
public:
    ICEChannelManager() = default;
    ~ICEChannelManager();
    ICEChannelManager(const ICEChannelManager&) = delete;
    ICEChannelManager& operator=(const ICEChannelManager&) = delete;

    void RegisterChannel(ICEChannelHandler* h); // null ignored; takes ownership
    void Init();
    void OnTakeSetup();
    void OnTakeChange();
    void OnRelease();
    void UpdateFrameBegin(ICETake* take, float dt); // nothing without a take
    void UpdateFrameEnd(ICETake* take, float dt);

    ICEChannelHandler* mHead = nullptr;
    ICEChannelHandler* mTail = nullptr;
    ICEChannelHandler* mCursor = nullptr;
    int mCount = 0;
};

// The engine's own handlers; the game's follow them.
class ICEChannelMain : public ICEChannelHandler {};
class ICEChannelAssembly : public ICEChannelHandler {};
class ICEChannelSim : public ICEChannelHandler {};
class ICEChannelShake : public ICEChannelHandler {};

class ICEManager {
public:
    static constexpr unsigned kNoGenericCamera = 0xFFFFFFFFu; // the name key of ""

    void Init(); // idempotent
    bool IsInitialized() const { return mTake != nullptr; }

    // The manager owns what is registered; a second registration replaces
    // (and deletes) the first. Null clears the slot.
    void Register(ICETimer* t);
    void Register(ICESceneManager* m);
    void Register(ICEWorldManager* m);
    void Register(ICEGenericManager* m); // then makes its camera groups
    void Register(ICECameraMover* m);    // not owned until Purge; null unregisters
    ICETimer* GetTimer() const { return sTimer; }
    ICESceneManager* GetSceneManager() const { return sSceneManager; }
    ICEWorldManager* GetWorldManager() const { return sWorldManager; }
    ICEGenericManager* GetGenericManager() const { return sGenericManager; }
    ICECameraMover* GetCameraMover() const { return mMover; }
    ICEChannelManager* GetChannelManager() const { return mChannels; }
    ICEScene* GetActiveScene() const { return sSceneManager ? sSceneManager->GetActiveScene() : nullptr; }

    void Resolve(); // one group per cinematic scene of the track

    void SetGenericCameraToPlay(const char* name, int track, int context);
    bool IsGenericCameraPlaying() const { return mGenericKey != kNoGenericCamera; }
    // For callers and tests that only mark a generic camera as chosen or not:
    // false clears the choice, true chooses an unnamed one when none is chosen.
    void SetGenericCameraPlaying(bool playing);

    bool ChooseCameraPlaybackTrack();
    bool SetPlaybackCamera(ICEGroup* group, int index);
    ICETake* GetCameraTake() const { return mPlaying ? mTake : nullptr; }
    ICETake* GetPlaybackTake() const { return mTake; }
    bool IsPlaying() const { return mPlaying; }
    void ReleaseCameraTake();
    void Update(float dt);

    // Queries evaluate a scratch take: the playing take is never rebound.
    int GetNumberOfAvailableCameras(int context, unsigned group) const;
    float GetCameraLength(int context, unsigned group, int index);
    bool GetCameraEyeAtTimeZero(int context, unsigned group, int index, ICE::Vector3* eye, int* eyeSpace);
    bool IsNisCameraViolatingTopology(unsigned sceneHash, int index);

    void SetupAnimElevation();
    float GetAnimElevationFixup(const ICE::Vector3* p) const;

    // Releases everything the manager owns; shutdown calls it (the process's
    // end does not, the registered game objects may be gone by then).
    void Purge();

    // A bundle's set chunk payload: loaded in place; unloading first drops
    // every binding into the payload (the playing take, the shake takes).
    bool LoadICECameras(ICEChunk* root, uint32_t size, const char* file, DataFault* fault = nullptr);
    void UnloadICECameras(ICEChunk* root, uint32_t size);

    unsigned mGenericKey = kNoGenericCamera;
    int mGenericTrack = -1;
    int mGenericContext = 0;
    float mAnchorElevation = 0.0f;

private:
    static ICETakeData* FindRecord(ICEGroup* g, int index);
    ICETake* Scratch();

    ICETake* mTake = nullptr;    // owned; the playback take
    ICETake* mScratch = nullptr; // owned; made by the first query
    bool mPlaying = false;
    ICECameraMover* mMover = nullptr;
    ICEChannelManager* mChannels = nullptr; // owned

    static ICETimer* sTimer;
    static ICESceneManager* sSceneManager;
    static ICEWorldManager* sWorldManager;
    static ICEGenericManager* sGenericManager;
};

extern ICEManager TheICEManager;
