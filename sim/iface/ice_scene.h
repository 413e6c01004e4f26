// ICEScene: a scene the camera-track engine plays (an animated cinematic, or
// a moment scene played on the camera track alone). The cameras ask it for
// time, placement and whether it holds the camera.
#pragma once
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

class ICEScene {
public:
    virtual ~ICEScene() = default;
    virtual u32 GetSceneHash() const = 0;
    virtual int GetCameraTrackNumber() const = 0;
    virtual void HandleCameraFinished() = 0;
    virtual bool IsControllingCamera() const = 0;
    virtual bool IsCameraFixingElevation() const = 0;
    virtual float GetTimeTotalLength() const = 0; // seconds
    virtual float GetTimeElapsed() const = 0;     // seconds
    virtual void SetTime(float time) = 0;
    virtual bool Pause() = 0;
    virtual bool UnPause() = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsPaused() const = 0;
    virtual bool IsQueueing() const = 0;
    virtual const bMatrix4& GetOrientation() const = 0;
    virtual const bVector4& GetPosition() const = 0; // the placement's translation row
};
