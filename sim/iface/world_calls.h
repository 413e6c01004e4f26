// The calls the simulation core makes into the world: triggers and grid
// elements per tick, world connections and props per frame, and the track
// streamer's position and services. Installed by the world from statics in its
// files; an entry left empty is skipped.
#pragma once
#include "platform/os_types.h"
#include "sim/iface/hook_call.h"

namespace UMath {
struct Vector3;
struct Matrix4;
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
    // WTrigger::MakeMatrix(false, false) of the registered trigger box at a
    // 32-bit address word: its axes without the position. False for 0 or a box
    // no longer registered.
    bool (*mGetTriggerMatrix)(u32 triggerWord, UMath::Matrix4& matrix) = nullptr;
    // The road face below a point (WWorldPos::FindClosestFace with a height
    // tolerance, then HeightAtPoint and UNormal): false when none is found.
    bool (*mFindRoadBelow)(const UMath::Vector3& point, float tolerance, float& height,
                           UMath::Vector3& normal) = nullptr;
    // DynamicSurface::Create with the collection of class "dynamicsurface"
    // named by kindKey (the caller found it exists).
    void (*mCreateDynamicSurface)(const UMath::Vector3& position, const UMath::Vector3& normal, u32 kindKey) = nullptr;
    void (*mRestoreProps)() = nullptr; // World_RestoreProps: every moved prop back in its place
};

// Constant-initialised, so installers may write it from static constructors.
inline constinit WorldCalls gWorldCalls;

} // namespace Sim
