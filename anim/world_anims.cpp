// The animation calls of the simulation's frame updates: the world prop
// animation trees and the trackside crowd.
#include "anim/world_anims.h"

#include "anim/anim_player.h"
#include "anim/anim_scene.h"
#include "anim/cinematics/anim_scene_format.h"
#include "anim/crowds/crowd_placement.h"
#include "anim/scenegraph/space_node.h"
#include "anim/worldanim/world_anim.h"
#include "data/dal_manager.h"
#include "foundation/base/name_hash.h"
#include "foundation/base/setting_registry.h"
#include "platform/os_report.h"
#include "render/engine/view.h"
#include "sim/iface/anim_calls.h"
#include "sim/iface/camera.h"
#include "world/track/track_data.h"

bool Tweak_Crowds_Load = false, Tweak_Crowds_UpdateLOD = false, Tweak_CrowdAnimActivity = false,
     Tweak_Crowds_DoDebugProfile = false;
bool SkipFECrowds = false;
u32 gCrowdSceneHash = bStringHash("TracksideCharHD");

CrowdManager TheCrowdManager;

namespace {
const SettingRegistration sCrowdSettings[] = {
    {"Tweak_Crowds_Load", Tweak_Crowds_Load},
    {"Tweak_Crowds_UpdateLOD", Tweak_Crowds_UpdateLOD},
    {"Tweak_CrowdAnimActivity", Tweak_CrowdAnimActivity},
    {"Tweak_Crowds_DoDebugProfile", Tweak_Crowds_DoDebugProfile},
    {"Tweak_Crowds_MaxHighPoly", Tweak_Crowds_MaxHighPoly, 0, 80},
    {"Tweak_Crowds_MaxLowPoly", Tweak_Crowds_MaxLowPoly, 0, 80},
    {"Tweak_Crowds_HighLod", Tweak_Crowds_HighLod, 0, 2},
    {"Tweak_Crowds_LowLod", Tweak_Crowds_LowLod, 0, 2},
    {"Tweak_Crowds_MaxCrossQuad", Tweak_Crowds_MaxCrossQuad, 0, 2000},
    {"Tweak_Crowds_ViewDistance", Tweak_Crowds_ViewDistance, 0.0f, 10000.0f},
    {"Tweak_Crowds_Frustrum", Tweak_Crowds_Frustrum, -1.0f, 1.0f},
    {"Tweak_Crowds_MinCloneDistance", Tweak_Crowds_MinCloneDistance, 0.0f, 10000.0f},
};
} // namespace

void UpdateWorldAnims(float dt) { UpdateWorldAnimTrees(dt); }

namespace {
// The lambda runs once during static initialisation and fills the simulation's call table, so the
// simulation reaches this code through pointers.
const bool sInstalled = [] {
    Sim::gAnimCalls.mUpdateWorldAnims = &UpdateWorldAnims;
    Sim::gAnimCalls.mUpdateCrowds = [](float time) { TheCrowdManager.UpdateCamera(time); };
    return true;
}();

// A value that cannot be read counts as not split screen.
bool SplitScreen() {
    int split = 0;
    return gTheDALManager.GetInt(CrowdManager::kSplitScreenId, split) && split != 0;
}
} // namespace

CrowdManager::~CrowdManager() { delete mMap; }

// True also when there is nothing to wait for: in split screen, or with crowd loading switched
// off. Otherwise kLoading and kFailed both answer false.
bool CrowdManager::IsReady() const {
    if (SplitScreen()) return true;
    return !Tweak_Crowds_Load || mState == kReady;
}

void CrowdManager::UpdateLoading() {
    mLoadRequested = true;
    DoLoading();
}

// Dropping the request keeps the next UpdateCamera from loading the crowd again, unless
// SkipFECrowds is set, which renews the request in DoLoading.
void CrowdManager::UnloadAnimations() {
    mLoadRequested = false;
    DoUnloading();
}

// Takes one loading step per call. Turning Tweak_Crowds_Load off tears the crowd down at the next
// call but leaves the request standing, so turning it on again reloads it.
void CrowdManager::UpdateCamera(float) {
    if (Tweak_Crowds_Load) DoLoading();
    else DoUnloading();
    if (mState == kReady && Tweak_Crowds_UpdateLOD) UpdateLODs();
}

void CrowdManager::UpdateAnimations(float) {
    // The crowd scene's clock: no scene of the player runs a clock yet.
}

// A state machine that moves at most one state per call: kNotLoaded starts the load, and a later
// call in kLoading makes the instance and ends in kReady or kFailed. kFailed matches neither
// branch, so there is no retry until DoUnloading resets the state.
void CrowdManager::DoLoading() {
    // The busy test is what makes kLoading wait: no instance is asked for until the loader is
    // idle.
    if (mScene || CAnimPlayer::IsLoaderBusy()) return;
    if (SkipFECrowds) mLoadRequested = true;
    if (!mLoadRequested || !Tweak_Crowds_Load || SplitScreen()) return;
    if (mState == kNotLoaded) {
        // The load runs on; a scene the player cannot load shows as no instance at the next step.
        CAnimPlayer::Load(gCrowdSceneHash, 0, CAnimPlayer::kMemTrackStreaming, false);
        mState = kLoading;
        return;
    }
    if (mState != kLoading) return;
    mSceneHandle = CAnimPlayer::CreateAnimInstance(gCrowdSceneHash, 0);
    mScene = CAnimPlayer::FindAnimScene(mSceneHandle);
    if (!mScene) {
        mState = kFailed;
        return;
    }
    // Set before Play, so the crowd scene does not start out animating cars or controlling the
    // camera.
    mScene->SetPropertyEnabled(kAnimPropertyAnimatesCars, false);
    mScene->mControllingCamera = false;
    CAnimPlayer::Play(mSceneHandle);
    if (!mMap) mMap = new Crowd::DistanceMap();
    // The scene's characters are the crowd's members, standing where the
    // scene put them until placement moves them onto markers.
    const int most = Tweak_Crowds_MaxHighPoly + Tweak_Crowds_MaxLowPoly;
    // The limit is on entities looked at, not characters: with 20 high and 60 low, entities 0 to
    // 79 are considered, and those of other types use up places too.
    for (int i = 0; i < mScene->CountEntities() && i < most; ++i) {
        IAnimEntity* entity = mScene->Entity(i);
        if (entity->GetTypeID() == int(AnimSceneFormat::kCharacter)) {
            auto* character = static_cast<CBasicCharacterAnimEntity*>(entity);
            if (character->mManager) character->mManager->SetRandomTime();
        }
        // Continues rather than breaks, so characters beyond a full map still get their random
        // time.
        if (mMap->MemberCount() >= Crowd::DistanceMap::kMaxMembers) continue;
        const SpaceNode* node = entity->GetSpaceNode();
        mMap->AddMember(node ? node->mLocalMatrix.v3.x : 0.0f, node ? node->mLocalMatrix.v3.y : 0.0f, entity);
    }
    mRefreshMarkers = true;
    mState = kReady;
    OSReport("crowd: scene \"TracksideCharHD\" ready with %d members\n", mMap->MemberCount());
}

// Can be called repeatedly, as UpdateCamera does while loading is off. The instance is stopped
// before its scene is unloaded, and the map goes too because its members were added with that
// scene's entities.
void CrowdManager::DoUnloading() {
    if (mScene) {
        CAnimPlayer::Stop(mSceneHandle, true);
        CAnimPlayer::Unload(gCrowdSceneHash);
        mScene = nullptr;
        mSceneHandle = 0;
    }
    delete mMap;
    mMap = nullptr;
    mState = kNotLoaded;
}

void CrowdManager::RefreshMarkers() {
    mMap->ClearMarkers();
    const u32 type = bStringHash("CrowdCharacter");
    // Ends at the first index without a marker or when the map is full, whichever comes first.
    for (int i = 0; mMap->MarkerCount() < Crowd::DistanceMap::kMaxMarkers; ++i) {
        const TrackPositionMarker* m = GetTrackPositionMarker(type, i);
        if (!m) break;
        mMap->AddMarker(m->mPosition, m->mHeading, &mSeed);
    }
}

void CrowdManager::UpdateLODs() {
    if (!mMap) return;
    // Several requests between two updates cost one rebuild. A new map gets its first markers
    // here, as DoLoading sets the flag.
    if (mRefreshMarkers) {
        RefreshMarkers();
        mRefreshMarkers = false;
    }
    // Without a camera in view 1 the crowd is placed as seen from the origin, looking along +X.
    bVector3 eye(0, 0, 0), dir(1, 0, 0);
    if (Camera* c = View::sViews[EVIEW_PLAYER1].GetCamera()) eye = c->GetPosition(), dir = c->GetDirection();
    mMap->FindBuckets(eye, dir);
    mMap->FindExisting();
    mMap->PlaceRemaining();
    int standing = 0;
    for (int i = 0; i < mMap->MemberCount(); ++i) standing += mMap->GetMember(i).mFound ? 1 : 0;
    // Reports on a change of the count, not on every camera update.
    if (standing != mReportedStanding) {
        OSReport("crowd: %d of %d members stand at markers in view 1\n", standing, mMap->MemberCount());
        mReportedStanding = standing;
    }
}
