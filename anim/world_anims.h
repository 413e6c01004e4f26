// World animation and crowds, advanced by the simulation's frame updates.
#pragma once
#include "platform/os_types.h"

class CAnimScene;
namespace Crowd {
class DistanceMap;
}

extern bool Tweak_Crowds_Load, Tweak_Crowds_UpdateLOD, Tweak_CrowdAnimActivity, Tweak_Crowds_DoDebugProfile;
extern bool SkipFECrowds; // a run started without the front end asks for its crowd
extern u32 gCrowdSceneHash; // "TracksideCharHD"

// Advances every world animation tree.
void UpdateWorldAnims(float time);

// The trackside crowd: the characters of one scene, placed each camera update
// by the distance map.
class CrowdManager {
public:
    enum State : int { kNotLoaded = 0, kLoading = 1, kReady = 2, kFailed = 3 };
    static constexpr int kSplitScreenId = 3035; // the event is split screen

    ~CrowdManager();
    // Loads and unloads crowds and chooses their detail levels for the camera.
    void UpdateCamera(float time);
    void UpdateLoading();
    bool IsReady() const;
    void UnloadAnimations();
    void UpdateAnimations(float dt);
    void Pause() { mPaused = true; }
    void Unpause() { mPaused = false; }
    bool IsPaused() const { return mPaused; }
    void RequestMarkerRefresh() { mRefreshMarkers = true; } // a scenery group changed
    State GetState() const { return State(mState); }
    Crowd::DistanceMap* GetDistanceMap() const { return mMap; }
    // Placement over markers and members already in the map (the camera of view 1).
    void UpdateLODs();

private:
    void DoLoading();
    void DoUnloading();
    void RefreshMarkers();

    int mState = kNotLoaded;
    int mSceneHandle = 0;
    CAnimScene* mScene = nullptr;
    Crowd::DistanceMap* mMap = nullptr; // owned
    [[maybe_unused]] bool mUnread = true;
    bool mLoadRequested = false, mRefreshMarkers = false, mPaused = false;
    u32 mSeed = 0x5EED;
    int mReportedStanding = 0; // members last reported at markers
};

extern CrowdManager TheCrowdManager;
