// What the race cinematic, moment, camera, trigger and gameplay events ask of
// the subsystems above the core: installed from statics there; an empty entry
// is skipped or gives the fallback its comment names, so the events run
// headless and in tests.
#pragma once
#include "platform/os_types.h"
#include "sim/iface/hook_call.h"
#include "sim/iface/sim_handles.h"

class INIS;
class CAnimScene;
namespace UMath {
struct Vector2;
struct Vector3;
struct Vector4;
}

namespace Sim {

struct MomentEventCalls {
    // Whether a jump-camera moment may play: the option is on (5063); empty: off.
    bool (*mJumpCameraOn)() = nullptr;
    // A split-screen event (3035); empty: not.
    bool (*mSplitScreen)() = nullptr;
    // FEStateManager::IsGameMode(9) on the front-end root; empty: not.
    bool (*mFEGameMode9)() = nullptr;
    // gGameBreakerCamera is active; empty: not.
    bool (*mGameBreakerCameraActive)() = nullptr;
    // GRaceStatus's racer count; empty: no race status (0).
    int (*mRacerCount)() = nullptr;
    // Sets bits of a racer record's flags (GRaceStatus::GetRacerInfo(racer)).
    void (*mSetRacerFlags)(int racer, u32 bits) = nullptr;
    // UqXSound::PlayerOverCliff.
    void (*mPlayerOverCliff)() = nullptr;
    // ICEManager::SetGenericCameraToPlay on TheICEManager.
    void (*mSetGenericCameraToPlay)(const char* name, int first, int second) = nullptr;
    // The cinematics activity made by its factory ("NISActivity") and its
    // INIS; empty or failed: null.
    INIS* (*mCreateNISActivity)() = nullptr;
    // Told once a race cinematic loads, where it stands and how it faces.
    void (*mRaceNISLoading)(INIS* nis, int type, const char* scene, int loadArgument, const UMath::Vector3& position,
                            float heading) = nullptr;
    // The gameplay marker of the key: its position and direction (simulation axes).
    bool (*mFindMarker)(u32 key, UMath::Vector3& position, UMath::Vector3& direction) = nullptr;
    // The first player's view camera: position and direction in render axes.
    bool (*mPlayerViewCamera)(UMath::Vector3& position, UMath::Vector3& direction) = nullptr;
    // The crash place saved in the racer record of a car, simulation axes.
    bool (*mCrashPlace)(HSIMABLE car, UMath::Vector3& position, UMath::Vector3& direction) = nullptr;
    // FEAnyMovieScreen::SetMovieName, then FEManager::OnPauseRequest(10, true, 0).
    void (*mPlayRaceMovie)(const char* name) = nullptr;
    // The race breakers count of the car's racer record, plus one.
    void (*mCountRaceBreaker)(HSIMABLE car) = nullptr;
    // MGamePlayMoment sent at once to "MomentStrm".
    void (*mSendGamePlayMoment)(const UMath::Vector4& position, const UMath::Vector4& forward,
                                const UMath::Vector4& velocity, u32 worldId, u32 key) = nullptr;
    // Driver animations: MDriverNISComplete(null) to "Gameplay"; the
    // manager's camera cut (ended when going: true); the first player's
    // camera follows a car; CAnimDriverManager::TriggerAnim.
    void (*mDriverNISComplete)() = nullptr;
    bool (*mEndDriverCameraCut)() = nullptr;
    void (*mCarHandleOverride)(HSIMABLE car) = nullptr;
    void (*mTriggerDriverAnim)(const char* name, int value, u32 flags) = nullptr;

    // Cameras: CameraAI::SetAction(player, action); the paused flag of the
    // camera-track mover (false: there is none); MICECarAttach sent at once
    // to "CameraMessagePort"; a scene's camera-control flag cleared; the
    // fade of the first player's view mover's camera (false: no mover or no camera).
    void (*mSetCameraAction)(int player, const char* action) = nullptr;
    bool (*mSetCameraTrackPaused)(bool paused) = nullptr;
    void (*mICECarAttach)(HSIMABLE car) = nullptr;
    void (*mStopSceneCameraControl)(CAnimScene* scene) = nullptr;
    bool (*mSetPlayerViewFade)(float r, float g, float b, float alpha) = nullptr;

    // Triggers: the next track-path zone of a type containing a map point
    // after `after` (null: the first), and its visit flag; a trigger box's
    // event list fired for a car; its enabled bit. Trigger boxes come as the
    // 32-bit address word of a context and are found again among the
    // registered ones.
    void* (*mFindZone)(const UMath::Vector2& point, int type, void* after) = nullptr;
    void (*mSetZoneVisited)(void* zone, bool visited) = nullptr;
    void (*mFireTriggerEvents)(u32 trigger, HSIMABLE car) = nullptr;
    void (*mSetTriggerEnabled)(u32 trigger, bool enabled) = nullptr;

    // Gameplay: CarLoader::BeginLoading on TheCarLoader without a callback;
    // GPresentationController::UpdateSelectionSets; GameFlowManager::ReloadTrack.
    void (*mBeginCarLoading)() = nullptr;
    void (*mUpdateSelectionSets)(bool flag) = nullptr;
    void (*mReloadTrack)() = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit MomentEventCalls gMomentEventCalls;

} // namespace Sim
