// The camera record, the movers' enable and disable, and the least mover that
// follows a car until the camera directors exist.
#include "camera/camera.h"
#include "camera/camera_mover.h"

#include "platform/mtx.h"

Camera* FlailerCamera = nullptr;
Camera* Player1Camera = nullptr;
Camera* Player2Camera = nullptr;
Camera* Player1RVMCamera = nullptr;

Camera::Camera() {
    PSMTX44Identity(mMatrix.Rows());
}

void Camera::SetCameraMatrix(const bMatrix4& matrix, float dt) {
    mMatrix = matrix;
    // The matrix is translation(-eye) x R: the eye is minus the fourth row
    // times R transposed, and the view direction is R's third column.
    const float(*m)[4] = matrix.Rows();
    bVector3 eye;
    for (int j = 0; j < 3; ++j) (&eye.x)[j] = -(m[3][0] * m[j][0] + m[3][1] * m[j][1] + m[3][2] * m[j][2]);
    if (dt > 0.0f) mVelocity = bScale(bSub(eye, mPosition), 1.0f / dt);
    mPosition = eye;
    mDirection = bVector3(m[0][2], m[1][2], m[2][2]);
}

CameraMover::~CameraMover() {
    if (mEnabled) Disable();
}

void CameraMover::Enable() {
    if (mEnabled) return;
    mEnabled = true;
    if (mCamera) mCamera->SetNearZ(0.5f);
    if (gCameraViewCalls.mAttach && mView >= 0) gCameraViewCalls.mAttach(mView, this);
    if (gCameraViewCalls.mUpdateViewMode) gCameraViewCalls.mUpdateViewMode();
}

void CameraMover::Disable() {
    if (!mEnabled) return;
    mEnabled = false;
    if (gCameraViewCalls.mDetach && mView >= 0) gCameraViewCalls.mDetach(mView, this);
    if (gCameraViewCalls.mUpdateViewMode) gCameraViewCalls.mUpdateViewMode();
}

void FollowCarCameraMover::Update(float time) {
    Camera* camera = GetCamera();
    if (!camera) return;
    bVector3 position(0.0f, 0.0f, 0.0f), heading(1.0f, 0.0f, 0.0f);
    if (mTarget) {
        position = bVector3(mTarget->v3.x, mTarget->v3.y, mTarget->v3.z);
        // Level: the camera looks along the heading, not up or down the slope.
        heading = bNormalize(bVector3(mTarget->v0.x, mTarget->v0.y, 0.0f));
    }
    const Vec eye{position.x - kBehind * heading.x, position.y - kBehind * heading.y, position.z + kAbove};
    const Vec target{eye.x + heading.x, eye.y + heading.y, eye.z};
    const Vec up{0.0f, 0.0f, 1.0f};
    Mtx look;
    C_MTXLookAt(look, &eye, &up, &target);
    // The platform's camera looks along -z with y up; the camera's own axes
    // are x right, y down, z forward, as row vectors.
    bMatrix4 m;
    float(*r)[4] = m.Rows();
    for (int i = 0; i < 4; ++i) {
        r[i][0] = look[0][i];
        r[i][1] = -look[1][i];
        r[i][2] = -look[2][i];
        r[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    camera->SetCameraMatrix(m, time);
}
