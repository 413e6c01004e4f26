// The calls the simulation makes into the subsystems built on top of it
// (vehicles and rigid bodies, world, AI, renderer, cameras, animation, sound,
// the main loop) and into simulation parts that start themselves (models,
// surfaces, collision listeners, the event sequencer). Those subsystems link
// against the simulation core, never the other way round, so each installs its
// own function here from a static in its file; an entry left empty is skipped.
#pragma once
#include "platform/os_types.h"

namespace UMath {
struct Vector3;
}

namespace Sim {

struct Calls {
    // Simulation parts.
    void (*mCreateCollisionDispatcher)() = nullptr;  // Sim::Collision's dispatcher singleton
    void (*mDestroyCollisionDispatcher)() = nullptr;
    void (*mResetRandom)() = nullptr;                // Sim::GetRandom()->Reset()
    void (*mResetSequencer)(float time) = nullptr;   // EventSequencer::Reset
    void (*mUpdateSequencer)(float step) = nullptr;  // EventSequencer::UpdateDelta
    void (*mUpdateSurfaces)() = nullptr;             // SimSurface::UpdateSystem
    void (*mProcessModels)(float time) = nullptr;    // IModel::OnProcessFrame on every model

    // Vehicle objects, rigid bodies and chassis.
    void (*mUpdateSimpleRigidBodies)(float step) = nullptr; // SimpleRigidBody::Update
    void (*mPushRigidBodies)() = nullptr;                   // RigidBody::PushSP
    void (*mUpdateRigidBodies)(float step) = nullptr;       // RigidBody::Update
    void (*mPopRigidBodies)() = nullptr;                    // RigidBody::PopSP
    void (*mUpdateDrafters)(float step) = nullptr;          // UpdateDrafters

    // AI drivers.
    void (*mTrackAITargets)() = nullptr;   // AITarget::TrackAll
    void (*mFetchPlayerInput)() = nullptr; // IInputPlayer::FetchInput on every input player

    // World.
    void (*mUpdateTriggers)(float step) = nullptr;   // WTriggerManager::Update on fgTriggerManager
    void (*mUpdateGridElems)() = nullptr;            // WGridManagedDynamicElem::UpdateElems
    void (*mUpdateWorldConns)(float time) = nullptr; // WorldConn::UpdateServices
    void (*mPoseProps)() = nullptr;                  // Props::Pose
    void (*mSetGridStart)(const UMath::Vector3& position) = nullptr; // WGridMaker::SetStartPos on fgGridMaker
    void (*mClearStreamingPositions)() = nullptr; // TrackStreamer::ClearStreamingPositions on TheTrackStreamer
    void (*mSetStreamingPosition)(int index, const UMath::Vector3& renderPosition) = nullptr;
    void (*mServiceGameState)() = nullptr;           // TrackStreamer::ServiceGameState
    void (*mServiceNonGameState)() = nullptr;        // TrackStreamer::ServiceNonGameState
    void (*mBlockUntilLoadingComplete)() = nullptr;  // TrackStreamer::BlockUntilLoadingComplete

    // Renderer.
    void (*mUpdateRenderConns)(float time) = nullptr; // RenderConn::UpdateServices
    // The first camera mover of a view (View::sViews[view]): its camera's
    // render-space position and the first word of its anchor (0 without one).
    // False when the view has no camera mover.
    bool (*mGetViewCamera)(int view, UMath::Vector3& renderPosition, u32& anchor) = nullptr;

    // Cameras.
    // ICEManager::Update on TheICEManager, then ICECameraMover::UpdateFrameBegin on its mover.
    void (*mUpdateCameraTrack)(float time) = nullptr;
    void (*mUpdateCameraAI)(float time) = nullptr; // CameraAI::Update
    void (*mUpdateCameras)(float time) = nullptr;  // Camera::UpdateAll

    // Animation and cinematics.
    void (*mUpdateWorldAnims)(float time) = nullptr; // UpdateWorldAnims
    void (*mUpdateCrowds)(float time) = nullptr;     // CrowdManager::UpdateCamera on TheCrowdManager

    // Game audio.
    void (*mUpdateSoundConns)(float time) = nullptr; // SoundConn::UpdateServices
    void (*mFireAudioWorldTest)() = nullptr;         // fires EAudioWorldTest on queue 0

    // Main loop, players and input.
    void (*mPrepareWorldTimestep)(float time) = nullptr;
    // Local players (list 1 of UTL::ListableSet<IPlayer, 6, ePlayerList, 3>).
    int (*mCountLocalPlayers)() = nullptr;
    int (*mCountPlayerViews)() = nullptr;   // local players whose render port is 1 or 2
    void (*mPauseFeedback)() = nullptr;     // IFeedback::PauseEffects, ResetEffects of every local player's pad
    // ActionQueue::Enable(!pause) on every queue of UTL::Listable<ActionQueue, 32>
    // whose enabled state equals pause and that the simulation's input pause switches.
    void (*mSwitchActionQueues)(bool pause) = nullptr;
    void (*mClearPlayerInput)() = nullptr;  // IInput::ClearInput on the simable of every local player
};

// Constant-initialised, so installers may write it from static constructors.
extern constinit Calls gCalls;

// Calls an entry of the table; nothing when it is empty.
template <class F, class... A>
void Call(F f, A... args) {
    if (f != nullptr) f(args...);
}

} // namespace Sim
