// Camera movers: each places one camera every frame and, while enabled, is
// attached to the view it moves the camera of. The renderer keeps the views;
// the movers reach them through the table below, which it fills.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

class Camera;

// What a camera follows; its first word is the followed object's world id.
struct CameraAnchor {
    u32 mID;
    bool mNosEngaged = false;
};

// Not owned by its view: the camera code makes and deletes movers.
class CameraMover : public bNode {
public:
    CameraMover(int view, Camera* camera) : mView(view), mCamera(camera) {}
    explicit CameraMover(Camera* camera) : CameraMover(-1, camera) {}
    virtual ~CameraMover();
    CameraMover(const CameraMover&) = delete;
    CameraMover& operator=(const CameraMover&) = delete;

    Camera* GetCamera() const { return mCamera; }
    int GetViewID() const { return mView; }
    // Null when the mover follows nothing.
    virtual CameraAnchor* GetAnchor() { return nullptr; }
    // An outside (chase) camera unless a mover says otherwise.
    virtual bool IsOutsidePOV() const { return true; }
    virtual u16 GetPOVType() const { return 0; }
    virtual void Update(float) {}

    // Sets the camera's near clip to 0.5, attaches the mover to its view and
    // recomputes the view mode; Disable detaches it and recomputes the mode.
    void Enable();
    void Disable();
    bool IsEnabled() const { return mEnabled; }

private:
    int mView;       // EVIEW_ID; -1 for none
    Camera* mCamera; // not owned
    bool mEnabled = false;
};

// The renderer's side of the movers; an empty entry is skipped.
struct CameraViewCalls {
    void (*mAttach)(int view, CameraMover* mover) = nullptr; // View::AttachGameCameraMover
    void (*mDetach)(int view, CameraMover* mover) = nullptr; // View::UnattachGameCameraMover
    void (*mUpdateViewMode)() = nullptr;                      // ViewMode::Update
};
// Constant-initialised, so installers may write it from static constructors.
inline constinit CameraViewCalls gCameraViewCalls;

// Until the camera directors exist: holds its camera 6 m behind and 2 m above
// a car, looking along the car's heading. The target is a render-space matrix
// whose first row is the car's forward axis and whose fourth row is its
// position; without one the origin stands in, heading along x.
class FollowCarCameraMover : public CameraMover {
public:
    FollowCarCameraMover(int view, Camera* camera) : CameraMover(view, camera) {}
    void SetTarget(const bMatrix4* target) { mTarget = target; }
    void Update(float time) override;

    static constexpr float kBehind = 6.0f, kAbove = 2.0f;

private:
    const bMatrix4* mTarget = nullptr; // not owned; must outlive the mover's use of it
};
