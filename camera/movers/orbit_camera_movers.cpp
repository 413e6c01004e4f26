// The orbit and showcase cameras.
#include "camera/movers/orbit_camera_movers.h"

#include "camera/movers/camera_angles.h"
#include "fe/ingame/photo_mode.h"
#include "foundation/math/bmath.h"
#include "render/engine/render_hooks.h"
#include "render/shading/render_maths.h"
#include "sim/iface/photo_camera.h"

#include <algorithm>
#include <cmath>

bVector3 gPhoto_CarPosBias(2.0f, 0.0f, 0.0f);

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kFrontEndFlowState = 3;

// One wrap into [0, 360]: the glides and speeds never move an angle a whole turn in a frame.
float WrapOnce(float degrees) {
    // 360 itself stays 360; 365 becomes 5 and -10 becomes 350.
    if (degrees > 360.0f) return degrees - 360.0f;
    if (degrees < 0.0f) return degrees + 360.0f;
    return degrees;
}

bMatrix4 Identity() {
    bMatrix4 m;
    m.v0 = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
    m.v1 = bVector4(0.0f, 1.0f, 0.0f, 0.0f);
    m.v2 = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    m.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    return m;
}

float Lerp(float a, float b, float w) { return a * (1.0f - w) + b * w; }

bVector3 LerpVector(const bVector3& a, const bVector3& b, float w) { return bAdd(a, bScale(bSub(b, a), w)); }

void SetBlur(Camera* camera, float falloff, float intensity) {
    if (camera) camera->SetBlur(falloff, intensity);
}

} // namespace

// ---- The orbit camera -------------------------------------------------------------

SelectCarCameraMover::SelectCarCameraMover(int view) : CameraMover(view, CM_SELECT_CAR) {
    mCurrent.FieldOfView = 40.0f;
    mStart = mDesired = mCurrent;
}

// Turns off the depth of field and blur that Update may have left on the camera, unless camera
// updates are stopped.
SelectCarCameraMover::~SelectCarCameraMover() {
    if (Camera* camera = GetCamera(); camera && !Camera::StopUpdating) {
        camera->SetDepthOfField(0.0f);
        camera->SetFocalDistance(0.0f);
        SetBlur(camera, 0.0f, 0.0f);
    }
}

void SelectCarCameraMover::SetCurrentOrientation(const bVector3& angles, float dutch, float fieldOfView,
                                                 const bVector3& focus) {
    mCurrent.Angles = angles;
    mCurrent.Dutch = dutch;
    mCurrent.FieldOfView = fieldOfView;
    mCurrent.Focus = focus;
}

// Picks whichever of goal, goal + 360 and goal - 360 lies nearest to current, so a glide takes the
// short way round. From 350 to 10 the distances are 340, 20 and 700, so it returns 370; a tie
// keeps the plain goal.
float SelectCarCameraMover::FindBestAngleGoal(float current, float goal) {
    const float same = std::fabs(goal - current), up = std::fabs(goal + 360.0f - current),
                down = std::fabs(goal - 360.0f - current);
    if (up < same && up < down) return goal + 360.0f;
    if (down < same && down < up) return goal - 360.0f;
    return goal;
}

void SelectCarCameraMover::SetDesiredOrientation(const bVector3& angles, float dutch, float fieldOfView,
                                                 const bVector3& focus, float duration, float damping,
                                                 int oscillations) {
    mMode = kGliding;
    // Copying the whole current pose first lets a call in mid-glide start from where the camera
    // is, and gives the angle choices below their mStart. Angles.z is a distance, so it gets no
    // such choice.
    mStart = mDesired = mCurrent;
    mDesired.Angles = angles;
    mDesired.Dutch = dutch;
    mDesired.FieldOfView = fieldOfView;
    mDesired.Focus = focus;
    mDamping = damping;
    mOscillations = oscillations;
    mDesired.Angles.x = FindBestAngleGoal(mStart.Angles.x, mDesired.Angles.x);
    mDesired.Angles.y = FindBestAngleGoal(mStart.Angles.y, mDesired.Angles.y);
    mDesired.Dutch = FindBestAngleGoal(mStart.Dutch, mDesired.Dutch);
    mTime = 0.0f;
    mDuration = duration;
}

void SelectCarCameraMover::SetDataForUserControl() {
    // Already under user control nothing is reset, so pad calls that repeat takeControl do not
    // clear one another's speeds.
    if (mMode == kUserControl) return;
    // Equal ends make Update's focus blend stand still at the present look point.
    mStart.Focus = mDesired.Focus = mCurrent.Focus;
    mTime = 0.0f;
    mDuration = 0.555f;
    mZoomRired = mVRotateRired = mHRotateRired = mFovRired = mDutchRired = 0.0f;
}

void SelectCarCameraMover::SetVRotateRired(float speed, bool takeControl) {
    if (Gliding()) return;
    // Has to come before the mode is set, since SetDataForUserControl does nothing once the mode
    // is user control.
    if (takeControl) SetDataForUserControl();
    // The speed is kept across updates, so a caller stops the motion by passing 0.
    mVRotateRired = speed;
    mMode = kUserControl;
}

void SelectCarCameraMover::SetHRotateRired(float speed, bool takeControl) {
    if (Gliding()) return;
    if (takeControl) SetDataForUserControl();
    mHRotateRired = speed;
    mMode = kUserControl;
}

void SelectCarCameraMover::SetZoomRired(float speed, bool takeControl) {
    if (Gliding()) return;
    if (takeControl) SetDataForUserControl();
    mZoomRired = speed;
    mMode = kUserControl;
}

// Changes the field of view, not the look point: direction 0 with a positive speed widens it.
// Directions other than 0 and 1 are ignored.
void SelectCarCameraMover::MoveFocus(float speed, eCameraFocus direction) {
    if (Gliding() || (direction != 0 && direction != 1)) return;
    mFovRired = direction == 0 ? speed : -speed;
    mMode = kUserControl;
}

void SelectCarCameraMover::Dutch(float speed, eCameraDutch direction) {
    if (Gliding() || (direction != 0 && direction != 1)) return;
    mDutchRired = direction == 0 ? 0.5f * speed : -0.5f * speed;
    mMode = kUserControl;
}

void SelectCarCameraMover::Tilt(float, eCameraTilt direction) {
    if (Gliding() || (direction != 0 && direction != 1)) return;
    mMode = kUserControl;
}

void SelectCarCameraMover::Update(float dt) {
    // Holding skips the motion, but the matrix below is still rebuilt, so a new car position or
    // pose shows at the next update.
    if (mMode != kHolding) {
        mTime += dt;
        const float t = (mDuration <= 0.0f || mTime >= mDuration) ? 1.0f : mTime / mDuration;
        // The blend is a damped cosine in t squared, so it starts gently. With damping 7 and 1
        // oscillation, t = 0.5 gives t2 = 0.25 and w = 1 - 0.174 * 0.383, about 0.93.
        const float t2 = t * t;
        // At t = 1 the cosine's argument is an odd multiple of a quarter turn: w lands on 1 exactly.
        const float w = t >= 1.0f ? 1.0f
                                  : 1.0f - std::exp(-mDamping * t2) *
                                               std::cos(kPi * (0.5f + float(mOscillations)) * t2);
        // Overshoot past the goal is cut off. With 1 oscillation the cosine turns negative at t2 =
        // 1/3, so the weight stays at 1 from there on.
        mWeight = std::clamp(w, 0.0f, 1.0f);
        if (mMode == kUserControl) {
            // Speeds are per sixtieth of a second, so a frame of 1/30 s moves twice as far as one
            // of 1/60 s.
            const float k = 60.0f * dt;
            bVector3& a = mCurrent.Angles;
            a.y += mHRotateRired * k;
            a.x = std::clamp(a.x + mVRotateRired * k, kMinTilt, kMaxTilt);
            // An eighth of the rate: zoom speed 8 moves 1 metre per sixtieth of a second.
            a.z = std::clamp(a.z + 0.125f * mZoomRired * k, kMinDistance, kMaxDistance);
            mCurrent.FieldOfView = std::clamp(mCurrent.FieldOfView + mFovRired * k, kMinFov, kMaxFov);
            mCurrent.Dutch = WrapOnce(mCurrent.Dutch + mDutchRired * k);
            mCurrent.Focus = LerpVector(mStart.Focus, mDesired.Focus, mWeight);
            a.y = WrapOnce(a.y);
        } else {
            bVector3& a = mCurrent.Angles;
            a.x = Lerp(mStart.Angles.x, mDesired.Angles.x, mWeight);
            a.y = Lerp(mStart.Angles.y, mDesired.Angles.y, mWeight);
            a.z = Lerp(mStart.Angles.z, mDesired.Angles.z, mWeight);
            mCurrent.Dutch = Lerp(mStart.Dutch, mDesired.Dutch, mWeight);
            mCurrent.FieldOfView = Lerp(mStart.FieldOfView, mDesired.FieldOfView, mWeight);
            mCurrent.Focus = LerpVector(mStart.Focus, mDesired.Focus, mWeight);
            // Only the current angles are wrapped. mStart and mDesired keep values such as 370, so
            // the blend runs on without a jump.
            a.y = WrapOnce(a.y);
            mCurrent.Dutch = WrapOnce(mCurrent.Dutch);
            if (t >= 1.0f) mMode = kHolding;
        }
    }
    bMatrix4 matrix;
    CreateCameraMatrix(&matrix, &mCurrent);
    Camera* camera = GetCamera();
    if (!camera) return;
    camera->SetFieldOfView(CameraDegreesToAngle(mCurrent.FieldOfView));
    if (mCurrent.FocalDistance > 0.0f) {
        camera->SetDepthOfField(mCurrent.FocalDistance);
        camera->SetFocalDistance(mCurrent.FocalDistance);
        SetBlur(camera, 1.0f, 3.0f);
    } else {
        camera->SetDepthOfField(0.0f);
        camera->SetFocalDistance(0.0f);
        SetBlur(camera, 0.0f, 0.0f);
    }
    camera->SetCameraMatrix(matrix, dt);
}

// Places the eye at Angles.z from the look point by inverting the heading, tilt and back-off
// transform, then builds a look-at from there. The distance must not be 0, or the view direction
// has no length to normalise. Without a camera the matrix is still built and only the target
// distance is skipped.
void SelectCarCameraMover::CreateCameraMatrix(bMatrix4* matrix, SelectCarCameraData* data) {
    bMatrix4 m = Identity();
    eRotateZ(&m, &m, CameraDegreesToAngle(data->Angles.y));
    eRotateX(&m, &m, CameraDegreesToAngle(data->Angles.x));
    const bVector3 back(0.0f, 0.0f, data->Angles.z);
    eTranslate(&m, &m, &back);
    bMatrix4 inverse;
    eInvertTransformationMatrix(&inverse, &m);
    const bVector3 look = bAdd(data->Focus, data->CarPosition);
    const bVector3 eye = bAdd(bVector3(inverse.v3.x, inverse.v3.y, inverse.v3.z), look);
    const bVector3 toLook = bSub(look, eye);
    if (Camera* camera = GetCamera()) camera->SetTargetDistance(bLength(&toLook));
    bMatrix4 roll;
    eCreateAxisRotationMatrix(&roll, bNormalize(toLook), CameraDegreesToAngle(data->Dutch));
    // World up, turned about the view direction by the roll; at 0 degrees the horizon stays level.
    bVector4 up4(0.0f, 0.0f, 1.0f, 0.0f);
    eMulVector(&up4, &roll, &up4);
    eCreateLookAtMatrix(matrix, eye, look, bVector3(up4.x, up4.y, up4.z));
    const int flow = gRenderHooks.mGameFlowState ? gRenderHooks.mGameFlowState() : 0;
    // Photo mode in a race lets the pad fly the camera: keep it above the ground and out of cars.
    if (FEPhotoModeStateManager::sInstance && flow != kFrontEndFlowState && mMode == kUserControl) {
        MinGapTopology(matrix, &data->CarPosition);
        const bVector3 still(0.0f, 0.0f, 0.0f);
        MinGapCars(matrix, &data->CarPosition, &still);
    }
}

// ---- The showcase camera ----------------------------------------------------------

ShowcaseCameraMover::ShowcaseCameraMover(int view, CameraAnchor* anchor, bool otherSide)
    : CameraMover(view, CM_SHOWCASE), mAnchor(anchor) {
    // Gives mMatrix a defined value, as BuildPhotoCameraMatrix returns early without an anchor.
    mMatrix = Identity();
    if (Camera* camera = GetCamera()) camera->ClearVelocity();
    SetFromTweakables();
    // Has to follow SetFromTweakables, which sets the heading back to 90, and precede the build;
    // -90 frames the car's other side.
    if (otherSide) mHeading = -mHeading;
    BuildPhotoCameraMatrix();
}

void ShowcaseCameraMover::SetFromTweakables() {
    mHeading = 90.0f;
    mElevation = 10.0f;
    mDistance = 5.0f;
    mCarPosBias = gPhoto_CarPosBias;
    mFieldOfView = 90.0f;
    mFocalDistance = 0.0f;
    mDepthOfField = 0.0f;
}

void ShowcaseCameraMover::ResetState() {
    if (Camera* camera = GetCamera()) camera->ClearVelocity();
}

void ShowcaseCameraMover::BuildPhotoCameraMatrix() {
    if (!mAnchor) return;
    // The car's frame flattened to its heading, so a tilted car is framed level.
    bMatrix4 r = mAnchor->mGeomRot;
    r.v2 = bVector4(0.0f, 0.0f, 1.0f, 0.0f);
    r.v0.z = r.v1.z = 0.0f;
    const bVector3 up(0.0f, 0.0f, 1.0f);
    const bVector3 row1(r.v1.x, r.v1.y, r.v1.z);
    // Rebuilds two level unit axes from the flattened second row: (0, 0.8, 0.6) loses its z, row0
    // becomes (1, 0, 0) and row1b (0, 1, 0). The car's second axis must not point straight up, as
    // nothing would be left to normalise.
    const bVector3 row0 = bNormalize(bCross(row1, up));
    const bVector3 row1b = bNormalize(bCross(up, row0));
    r.v0 = bVector4(row0.x, row0.y, row0.z, 0.0f);
    r.v1 = bVector4(row1b.x, row1b.y, row1b.z, 0.0f);
    r.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    auto apply = [&r](const bVector3& v) {
        bVector4 in(v.x, v.y, v.z, 0.0f), out;
        eMulVector(&out, &r, &in);
        return bVector3(out.x, out.y, out.z);
    };
    const bVector3 centre = bAdd(mAnchor->mGeomPos, apply(mCarPosBias));
    float sh, ch, se, ce;
    bSinCos(&sh, &ch, CameraDegreesToAngle(mHeading));
    // Written back to the member, so GetElevation reports the raised value.
    if (mElevation < 3.0f) mElevation = 3.0f;
    bSinCos(&se, &ce, CameraDegreesToAngle(mElevation));
    // The start values, heading 90, elevation 10 and distance 5, give about (0, 5, 0.87) in the
    // car's flattened frame.
    const bVector3 offset(mDistance * ch, mDistance * sh, mDistance * se);
    const bVector3 eye = bAdd(centre, apply(offset));
    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, centre, up);
    MinGapTopology(&m, &mAnchor->mGeomPos);
    mMatrix = m;
}

void ShowcaseCameraMover::Update(float dt) {
    BuildPhotoCameraMatrix();
    Camera* camera = GetCamera();
    if (!camera) return;
    camera->SetFieldOfView(CameraDegreesToAngle(mFieldOfView));
    camera->SetDepthOfField(mDepthOfField);
    camera->SetFocalDistance(mFocalDistance);
    camera->SetCameraMatrix(mMatrix, dt);
}

// ---- Photo mode's orbit camera ----

namespace {

// A select-car mover on a view, steered by photo mode and the garage through
// its interface. The mover is an allocation of its own: a view deletes the
// movers still attached to it when it goes (the garage's stays up to the end).
class PhotoModeSelectCarCamera : public IPhotoModeCamera {
public:
    explicit PhotoModeSelectCarCamera(int view) : mOwned(new SelectCarCameraMover(view)), mMover(*mOwned) {}
    ~PhotoModeSelectCarCamera() override { delete mOwned; }
    // A copy would delete the same mover twice.
    PhotoModeSelectCarCamera(const PhotoModeSelectCarCamera&) = delete;
    PhotoModeSelectCarCamera& operator=(const PhotoModeSelectCarCamera&) = delete;
    ICameraMover* GetMover() override { return &mMover; }
    void SetVRotateRired(float speed, bool takeControl) override { mMover.SetVRotateRired(speed, takeControl); }
    void SetHRotateRired(float speed, bool takeControl) override { mMover.SetHRotateRired(speed, takeControl); }
    // The direction passes by number, so both enums must keep the same values; the mover ignores
    // any but 0 and 1.
    void MoveFocus(float speed, eFocus direction) override { mMover.MoveFocus(speed, eCameraFocus(int(direction))); }
    void Tilt(float speed, eTilt direction) override { mMover.Tilt(speed, eCameraTilt(int(direction))); }
    void Dutch(float speed, eDutch direction) override { mMover.Dutch(speed, eCameraDutch(int(direction))); }
    void SetCarPosition(const bVector3& position) override { mMover.SetCarPosition(position); }
    void SetCurrentOrientation(const bVector3& angles, float dutch, float fieldOfView, const bVector3& focus) override {
        mMover.SetCurrentOrientation(angles, dutch, fieldOfView, focus);
    }
    void SetDesiredOrientation(const bVector3& angles, float dutch, float fieldOfView, const bVector3& focus,
                               float duration, float damping, int oscillations) override {
        mMover.SetDesiredOrientation(angles, dutch, fieldOfView, focus, duration, damping, oscillations);
    }
    void SetZoomRired(float speed, bool takeControl) override { mMover.SetZoomRired(speed, takeControl); }
    float GetOrbitAngle() const override { return mMover.GetCurrent().Angles.y; }

private:
    // Declared before mMover because members are initialised in this order and the reference binds
    // to *mOwned.
    SelectCarCameraMover* mOwned;
    SelectCarCameraMover& mMover;
};

// The variable exists to run the lambda during static initialisation, which puts the factory in
// place. Nothing here keeps the new object, so its caller has to delete it.
const bool sPhotoModeCameraInstalled = [] {
    Sim::gPhotoModeCameraCalls.mCreateSelectCarMover = [](int view) -> IPhotoModeCamera* {
        return new PhotoModeSelectCarCamera(view);
    };
    return true;
}();

} // namespace
