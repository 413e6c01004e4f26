// The camera-track engine's game-side interfaces: the camera it drives, the
// anchor it follows, the cinematic scene manager, the generic-camera manager,
// the world, the timer and the channel handlers that turn evaluated channels
// into game effects. The game implements them and registers them with the
// engine; the engine only calls them. The active scene is ICEScene.
#pragma once
#include "platform/os_types.h"

namespace ICE {
struct Vector3;
struct Matrix4;
} // namespace ICE

class ICEScene;
class ICETake;

class ICECamera {
public:
    virtual ~ICECamera() = default;
    virtual void Reset() = 0;
    virtual void SetSimTimeMultiplier(float m) = 0; // 0.01 … 1 every frame begin; 1.0 when the mover goes
    virtual void SetFieldOfView(unsigned short fov) = 0; // horizontal, 65,536 per turn
    virtual unsigned short GetFieldOfView() const = 0;
    virtual void SetCameraMatrix(const ICE::Matrix4& m, float dt) = 0; // rows forward, left, up, position
    virtual const ICE::Vector3* GetPosition() const = 0;
    virtual const ICE::Vector3* GetDirection() const = 0;
    virtual void SetTargetDistance(float d) = 0;
};

// What the camera is relative to, normally the player's car. Each answer is
// null while there is nothing to follow; the mover then uses the origin.
class ICECameraAnchor {
public:
    virtual ~ICECameraAnchor() = default;
    virtual const ICE::Matrix4* GetOrientation() const = 0; // rows forward, left, up; row 3 unused
    virtual const ICE::Vector3* GetPosition() const = 0;
    virtual const ICE::Vector3* GetVelocity() const = 0; // metres per second
    virtual const ICE::Vector3* GetAcceleration() const = 0;
};

class ICESceneManager {
public:
    virtual ~ICESceneManager() = default;
    virtual int GetMaxSceneNameLength() = 0;
    virtual int GetAvatarCount() = 0;
    virtual const char* GetAvatarName(int avatar) = 0;
    // Valid until the next call.
    virtual const ICE::Matrix4* GetAvatarOrientation(int avatar, bool render) = 0;
    virtual const ICE::Vector3* GetAvatarPosition(int avatar, bool render) = 0;
    virtual int GetSceneMarkerSlot(unsigned marker) = 0;
    virtual const char* GetNameOfMarker(int slot) = 0;
    virtual int GetMarkerSlotCount(int scene) = 0;
    virtual unsigned GetSceneCount() = 0;
    virtual unsigned GetSceneHash(unsigned i) = 0;
    virtual void GetNameOfSceneHash(unsigned hash, char* name) = 0;
    virtual ICEScene* GetActiveScene() = 0;
    virtual bool LoadScene(unsigned hash, int track) = 0;
    virtual void ReleaseScene() = 0;
    virtual int GetSceneContext(unsigned hash) = 0; // 0-12
    virtual void PeekCameraAnchorMatrix(ICE::Matrix4* m, unsigned hash, int track) = 0;
};

class ICEGenericManager {
public:
    virtual ~ICEGenericManager() = default;
    virtual void InitCameraGroups() = 0; // makes the "Generic" context's groups
    virtual void GetNameOfSceneHash(unsigned hash, char* name) = 0;
};

class ICEWorldManager {
public:
    virtual ~ICEWorldManager() = default;
    virtual void Reset() = 0;
    virtual void ResetEffects() = 0; // at a camera cut
    virtual bool SegmentCollideWithWorld(const ICE::Vector3* a, const ICE::Vector3* b) = 0;
    virtual void ResolveAgainstStaticObjects(ICE::Matrix4* m, const ICE::Vector3* anchorPos) = 0;
    virtual void ResolveAgainstDynamicObjects(ICE::Matrix4* m, const ICE::Vector3* anchorPos,
                                              const ICE::Vector3* anchorVel) = 0;
    virtual float GetGroundElevation(float height, const ICE::Vector3* p) = 0;
};

class ICETimer {
public:
    virtual ~ICETimer() = default;
    virtual float GetTimeElapsed() = 0;
    virtual float GetFrameRate() = 0;
    virtual void Update(float dt) = 0; // first in every manager update
};

// One game effect driven by a take's channels; linked into the manager's list.
class ICEChannelHandler {
public:
    virtual ~ICEChannelHandler() = default;
    virtual void Init() {}
    virtual void OnTakeSetup() {}
    virtual void OnTakeStart() {}
    virtual void OnTakeChange() {}
    virtual void OnRelease() {}
    virtual void UpdateFrameBegin(ICETake*, float) {}
    virtual void UpdateFrameEnd(ICETake*, float) {}

    ICEChannelHandler* mNext = nullptr; // owned by the list
};
