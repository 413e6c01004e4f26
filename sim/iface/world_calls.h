// The calls the simulation core makes into the world: triggers and grid
// elements per tick, world connections and props per frame, and the track
// streamer's position and services. Installed by the world from statics in its
// files; an entry left empty is skipped.
#pragma once
#include "platform/os_types.h"
#include "sim/iface/hook_call.h"

namespace UMath {
struct Vector3;
}

namespace Sim {

struct WorldCalls {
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
    // Sets the enabled bit of the registered trigger box at a 32-bit address
    // word (an event's context); nothing for a box no longer registered.
    void (*mEnableTrigger)(u32 triggerWord) = nullptr;
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit WorldCalls gWorldCalls;

} // namespace Sim
