// The renderer's views and the camera movers they are seen through. Each view
// keeps a list of camera movers; the first mover's camera holds the view's
// camera position (render space).
#pragma once
#include "foundation/base/list.h"
#include "platform/os_types.h"
#include "sim/iface/view_id.h"

class Camera;

// What a camera follows; its first word identifies it.
struct CameraAnchor {
    u32 mID;
};

// Not owned by its view: the camera code makes and deletes movers.
class CameraMover : public bNode {
public:
    explicit CameraMover(Camera* camera) : mCamera(camera) {}
    virtual ~CameraMover() {}
    CameraMover(const CameraMover&) = delete;
    CameraMover& operator=(const CameraMover&) = delete;

    Camera* GetCamera() const { return mCamera; }
    // Null when the mover follows nothing.
    virtual CameraAnchor* GetAnchor() { return nullptr; }

private:
    Camera* mCamera; // not owned
};

class View {
public:
    // The player views so far; the renderer's other views follow them.
    static constexpr int kNumViews = 3;
    static View sViews[kNumViews];

    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void AttachCameraMover(CameraMover* mover) { mCameraMovers.AddTail(mover); }
    void DetachCameraMover(CameraMover* mover) { mCameraMovers.Remove(mover); }
    // The first mover, or null.
    CameraMover* GetCameraMover() const {
        return mCameraMovers.IsEmpty() ? nullptr : static_cast<CameraMover*>(mCameraMovers.GetHead());
    }
    // The mover of the game camera: the first one.
    CameraMover* GetGameCameraMover() const { return GetCameraMover(); }

private:
    bList mCameraMovers;
};
