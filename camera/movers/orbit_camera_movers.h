// The cameras that orbit one standing car: the garage and photo-mode orbit
// (a damped glide to a goal orientation, or pad speeds under fixed limits)
// and the race-time showcase framing beside the followed car.
#pragma once
#include "camera/camera_mover.h"

// One orientation of the orbit camera.
struct SelectCarCameraData {
    bVector3 Angles{0.0f, 0.0f, 0.0f}; // tilt (90 level, more looks down), heading, distance; degrees and metres
    float Dutch = 0.0f;                 // roll about the view direction, degrees
    float FieldOfView = 0.0f;           // full field of view, degrees
    float FocalDistance = 0.0f;         // 0 or less: depth of field off
    bVector3 Focus{0.0f, 0.0f, 0.0f};   // look point relative to CarPosition
    bVector3 CarPosition{0.0f, 0.0f, 0.0f};
};

enum eCameraFocus : int { eCameraFocus_In = 0, eCameraFocus_Out = 1 };
enum eCameraTilt : int { eCameraTilt_Up = 0, eCameraTilt_Down = 1 };
enum eCameraDutch : int { eCameraDutch_Left = 0, eCameraDutch_Right = 1 };

class SelectCarCameraMover : public CameraMover {
public:
    enum Mode { kGliding = 0, kUserControl = 1, kHolding = 2 };

    explicit SelectCarCameraMover(int view);
    ~SelectCarCameraMover() override;

    void SetCarPosition(const bVector3& position) { mCurrent.CarPosition = position; }
    void SetCurrentOrientation(const bVector3& angles, float dutch, float fieldOfView, const bVector3& focus);
    void SetDesiredOrientation(const bVector3& angles, float dutch, float fieldOfView, const bVector3& focus,
                               float duration, float damping, int oscillations);
    void SetVRotateRired(float speed, bool takeControl);
    void SetHRotateRired(float speed, bool takeControl);
    void SetZoomRired(float speed, bool takeControl);
    void MoveFocus(float speed, eCameraFocus direction);
    void Dutch(float speed, eCameraDutch direction);
    void Tilt(float speed, eCameraTilt direction);
    void SetDataForUserControl();
    static float FindBestAngleGoal(float current, float goal);

    void Update(float dt) override;
    void CreateCameraMatrix(bMatrix4* matrix, SelectCarCameraData* data);

    int GetMode() const { return mMode; }
    float GetWeight() const { return mWeight; }
    const SelectCarCameraData& GetCurrent() const { return mCurrent; }
    const SelectCarCameraData& GetDesired() const { return mDesired; }
    void SetFocalDistance(float d) { mCurrent.FocalDistance = d; }

    static constexpr float kMinTilt = 90.0f, kMaxTilt = 125.0f;
    static constexpr float kMinDistance = 4.65f, kMaxDistance = 10.25f;
    static constexpr float kMinFov = 20.0f, kMaxFov = 90.0f;

private:
    bool Gliding() const { return mMode == kGliding; }

    int mMode = kUserControl;
    SelectCarCameraData mCurrent, mStart, mDesired;
    float mZoomRired = 0.0f, mVRotateRired = 0.0f, mHRotateRired = 0.0f, mFovRired = 0.0f, mDutchRired = 0.0f;
    float mDamping = 7.0f;
    int mOscillations = 1;
    float mTime = 0.0f;
    float mDuration = 1.0f;
    float mWeight = 0.0f; // the last blend weight, 0..1
};

class ShowcaseCameraMover : public CameraMover {
public:
    ShowcaseCameraMover(int view, CameraAnchor* anchor, bool otherSide);

    void SetFromTweakables();
    void ResetState() override;
    void BuildPhotoCameraMatrix();
    void Update(float dt) override;
    CameraAnchor* GetAnchor() const override { return mAnchor; }

    float GetHeading() const { return mHeading; }
    float GetElevation() const { return mElevation; }
    const bMatrix4& GetMatrix() const { return mMatrix; }

private:
    CameraAnchor* mAnchor; // not owned
    float mHeading = 0.0f;   // degrees around the car
    float mElevation = 0.0f; // degrees, never below 3
    float mDistance = 0.0f;
    bVector3 mCarPosBias{0.0f, 0.0f, 0.0f};
    float mFieldOfView = 0.0f;
    float mFocalDistance = 0.0f;
    float mDepthOfField = 0.0f;
    bMatrix4 mMatrix;
};

// The showcase orbit centre's offset in the car's flattened frame.
extern bVector3 gPhoto_CarPosBias;
