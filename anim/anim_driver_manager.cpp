// The driver-scene state machine and its completion messages.
#include "anim/anim_driver_manager.h"

#include "anim/anim_player.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "render/assets/world_model.h"
#include "world/track/track_streamer.h"

namespace {
// Moves a single driver scene through its load, make and destroy states, doing the work of one
// state per Service call. mSceneHash names the scene's data and mAnimHandle its live instance;
// zero in either means there is none. A trigger that cannot be served queues the completion
// message at once, while an accepted one leaves that to EndCameraCut.
void Complete() { MDriverNISComplete(nullptr).Enqueue(Verude::kPortGameplay, 0); }
} // namespace

void CAnimDriverManager::Service(float) {
    if (!mEnable) return;
    switch (mAnimDriverDataStatus) {
    case kNoData:
        if (!TheTrackStreamer.IsLoadingInProgress()) Load();
        break;
    case kLoading:
        if (!CAnimPlayer::IsLoaderBusy()) mAnimDriverDataStatus = kLoaded;
        break;
    case kLoaded: ProcessLoadedDriverAnimations(); break;
    case kMade: DestroyDriverAnimations(); break;
    default: break;
    }
}

void CAnimDriverManager::ProcessLoadedDriverAnimations() {
    InitWorldModels();
    // Both early returns leave the status at kLoaded, so the next Service call tries again.
    if (!CAnimPlayer::IsLoaded(mSceneHash)) return;
    mAnimHandle = CAnimPlayer::CreateAnimInstance(mSceneHash, 0);
    CAnimScene* scene = CAnimPlayer::FindAnimScene(mAnimHandle);
    if (!scene) return;
    // The player's scenes carry no character entities yet: no driver is made.
    mDriverCount = 0;
    mAnimDriverDataStatus = kMade;
}

void CAnimDriverManager::DestroyDriverAnimations() {
    mDriverCount = 0;
    // The instance goes before its data, since it plays from what Unload frees. Zeroing the handle
    // and hash makes a second call do nothing more than reset the state.
    if (mAnimHandle != 0) {
        CAnimPlayer::Stop(mAnimHandle, true);
        mAnimHandle = 0;
    }
    if (mSceneHash != 0) {
        CAnimPlayer::Unload(mSceneHash);
        mSceneHash = 0;
    }
    mAnimDriverDataStatus = kNoData;
}

void CAnimDriverManager::Disable() {
    DestroyDriverAnimations();
    mEnable = false;
}

CAnimScene* CAnimDriverManager::GetInGameScene() { return CAnimPlayer::FindAnimScene(mAnimHandle); }

void CAnimDriverManager::TriggerAnim(const char* sceneName, int cameraTrack, unsigned long) {
    // The zero test keeps a name from matching when no scene is set.
    if (!sceneName || bStringHash(sceneName) != mSceneHash || mSceneHash == 0 || !CAnimPlayer::IsLoaded(mSceneHash)) {
        Complete();
        return;
    }
    CAnimScene* scene = CAnimPlayer::FindAnimScene(mAnimHandle);
    if (!scene) {
        Complete();
        return;
    }
    scene->mControllingCamera = false;
    scene->mCameraTrack = cameraTrack;
    // No completion is sent on this path; whoever waits for it depends on EndCameraCut being
    // called.
    mEnableCameraCut = true;
}

void CAnimDriverManager::EndCameraCut() {
    mEnableCameraCut = false;
    Complete();
}
