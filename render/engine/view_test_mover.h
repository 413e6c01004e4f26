// A camera mover for the renderer's tests: attaches to its view on Enable,
// with the camera's near clip at 0.5, and recomputes the screen layout, as
// the cameras' movers do.
#pragma once
#include "render/engine/view.h"
#include "sim/iface/camera.h"

class TestViewMover : public ICameraMover {
public:
    TestViewMover(int view, Camera* camera) : ICameraMover(CM_NONE_TYPE, view, camera) {}
    ~TestViewMover() override { TestViewMover::Disable(); }
    void Enable() override {
        if (mEnabled) return;
        mEnabled = true;
        if (mCamera) mCamera->SetNearZ(0.5f);
        View::sViews[mViewID].AttachGameCameraMover(this);
        ViewMode::Update();
    }
    void Disable() override {
        if (!mEnabled) return;
        mEnabled = false;
        View::sViews[mViewID].UnattachGameCameraMover(this);
        ViewMode::Update();
    }

private:
    bool mEnabled = false;
};
