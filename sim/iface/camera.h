// The per-view camera record the movers write and the renderer, HUD and sound
// read (current, previous and velocity keys), the anchor a camera follows,
// and the side of a camera mover that a view and its readers see. The movers
// themselves and their geometry services live with the cameras.
#pragma once
#include "foundation/base/list.h"
#include "foundation/math/bvector.h"
#include "platform/os_types.h"

#include <cmath>

// One key of camera parameters. Render space throughout.
struct CameraParams {
    struct NoiseChannel {
        bVector3 mFrequency{1.0f, 1.0f, 1.0f};
        bVector3 mAmplitude{0.0f, 0.0f, 0.0f};
    };

    bMatrix4 mCameraMatrix; // world to view, row vectors, row 3 the translation
    bVector3 mPosition{0.0f, 0.0f, 0.0f};
    bVector3 mDirection{0.0f, 0.0f, 1.0f}; // unit
    bVector3 mTarget{0.0f, 0.0f, 0.0f};    // mPosition + mDirection x mTargetDistance
    NoiseChannel mNoise1[3];               // translation noise
    NoiseChannel mNoise2[3];               // rotation noise, degrees
    bVector3 mSmoothedNoise1{0.0f, 0.0f, 0.0f}; // low-pass state of channel 2 of each set
    bVector3 mSmoothedNoise2{0.0f, 0.0f, 0.0f};
    float mFocalDistance = 0.0f; // metres; 0 turns depth of field off
    float mDepthOfField = 0.0f;  // metres of sharp range
    float mBlurFalloff = 0.0f;
    float mBlurIntensity = 0.0f;
    float mNearZ = 0.5f;
    float mFarZ = 10000.0f;
    float mLetterBox = 0.0f;
    float mSimTimeMultiplier = 1.0f; // below 1 asks for slow motion
    bVector4 mFadeColor{0.0f, 0.0f, 0.0f, 0.0f}; // rgb and strength (1 opaque)
    float mTargetDistance = 10.0f;
    u16 mFieldOfView = 14017; // full field of view, 65,536 per turn (about 77 degrees)
};

class Camera {
public:
    // Set while a cinematic freezes the cameras: every camera write but the fade is skipped.
    static inline bool StopUpdating = false;
    static void MessageFreezeCamera(bool freeze) { StopUpdating = freeze; }

    // The eye 1,200 units above the origin looking straight down, with equal
    // keys and a zero velocity key.
    Camera() {
        ResetNoise();
        bMatrix4 start;
        float(*m)[4] = start.Rows();
        const float rows[4][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 100}, {0, 0, 1200, 1}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m[i][j] = rows[i][j];
        SetCameraMatrix(start, 1.0f);
        SetCameraMatrix(start, 1.0f);
    }

    // Keeps the previous key, derives position, direction and target, and over
    // dt seconds (> 0) the velocity key. dt 0 leaves the velocity key as it was.
    void SetCameraMatrix(const bMatrix4& matrix, float dt) {
        if (StopUpdating) return;
        mPreviousKey = mCurrentKey;
        mElapsedTime = dt;
        CameraParams& c = mCurrentKey;
        c.mCameraMatrix = matrix;
        // The matrix is translation(-eye) x R: the eye is minus the translation
        // row through R transposed; the view direction is R's third column.
        const float(*m)[4] = matrix.Rows();
        float eye[3];
        for (int j = 0; j < 3; ++j) eye[j] = -(m[3][0] * m[j][0] + m[3][1] * m[j][1] + m[3][2] * m[j][2]);
        c.mPosition = bVector3(eye[0], eye[1], eye[2]);
        c.mDirection = bNormalize(bVector3(m[0][2], m[1][2], m[2][2]));
        c.mTarget = bAdd(c.mPosition, bScale(c.mDirection, c.mTargetDistance));
        if (mClearVelocityPending) {
            mClearVelocityPending = false;
            mPreviousKey = mCurrentKey;
            mElapsedTime = 1.0f;
        }
        if (mElapsedTime > 0.0f) ComputeVelocity(1.0f / mElapsedTime);
    }
    // The next matrix update makes the velocity key zero.
    void ClearVelocity() { mClearVelocityPending = true; }

    const CameraParams& GetCurrentKey() const { return mCurrentKey; }
    const CameraParams& GetPreviousKey() const { return mPreviousKey; }
    const CameraParams& GetVelocityKey() const { return mVelocityKey; }
    float GetElapsedTime() const { return mElapsedTime; }

    const bMatrix4& GetCameraMatrix() const { return mCurrentKey.mCameraMatrix; }
    const bVector3& GetPosition() const { return mCurrentKey.mPosition; }
    const bVector3& GetDirection() const { return mCurrentKey.mDirection; }
    const bVector3& GetTarget() const { return mCurrentKey.mTarget; }
    const bVector3& GetVelocity() const { return mVelocityKey.mPosition; } // eye, units per second
    // The camera's up axis in world space, in one shared vector the next call overwrites.
    const bVector3* GetUpVec() const {
        const float(*m)[4] = mCurrentKey.mCameraMatrix.Rows();
        sUpVec = bNormalize(bVector3(m[0][1], m[1][1], m[2][1]));
        return &sUpVec;
    }

    float GetNearZ() const { return mCurrentKey.mNearZ; }
    void SetNearZ(float nearZ) { mCurrentKey.mNearZ = nearZ; }
    float GetFarZ() const { return mCurrentKey.mFarZ; }
    void SetFarZ(float farZ) { mCurrentKey.mFarZ = farZ; }
    u16 GetFieldOfView() const { return mCurrentKey.mFieldOfView; }
    // Movers and camera-track channels write the field of view only while the cameras are not frozen.
    void SetFieldOfView(u16 fov) {
        if (!StopUpdating) mCurrentKey.mFieldOfView = fov;
    }
    float GetFocalDistance() const { return mCurrentKey.mFocalDistance; }
    void SetFocalDistance(float d) {
        if (!StopUpdating) mCurrentKey.mFocalDistance = d;
    }
    float GetDepthOfField() const { return mCurrentKey.mDepthOfField; }
    void SetDepthOfField(float d) {
        if (!StopUpdating) mCurrentKey.mDepthOfField = d;
    }
    float GetBlurFalloff() const { return mCurrentKey.mBlurFalloff; }
    float GetBlurIntensity() const { return mCurrentKey.mBlurIntensity; }
    void SetBlur(float falloff, float intensity) {
        if (StopUpdating) return;
        mCurrentKey.mBlurFalloff = falloff;
        mCurrentKey.mBlurIntensity = intensity;
    }
    float GetTargetDistance() const { return mCurrentKey.mTargetDistance; }
    void SetTargetDistance(float d) {
        if (!StopUpdating) mCurrentKey.mTargetDistance = d;
    }
    float GetLetterBox() const { return mCurrentKey.mLetterBox; }
    void SetLetterBox(float amount) { mCurrentKey.mLetterBox = amount; }
    // The fade is written even while the cameras are frozen.
    void SetFadeColor(float r, float g, float b, float a) { mCurrentKey.mFadeColor = bVector4(r, g, b, a); }
    const bVector4& GetFadeColor() const { return mCurrentKey.mFadeColor; }
    // The time scale the camera asks the simulation for: 1 normal, below 1 slow motion.
    float GetSimTimeMultiplier() const { return mCurrentKey.mSimTimeMultiplier; }
    void SetSimTimeMultiplier(float m) { mCurrentKey.mSimTimeMultiplier = m; }

    // Owned by whichever mover is enabled on the camera's view.
    s32 GetMoverState() const { return mMoverState; }
    void SetMoverState(s32 state) { mMoverState = state; }
    // The length of the translation noise of the last ApplyNoise (the HUD shake reads it).
    float GetNoiseMagnitude() const { return mNoiseMagnitude; }

    // Noise: channel 0-2; v = (set 1 x, set 1 y, set 2 x, set 2 y), z of each set fixed.
    void SetNoiseFrequency(int channel, const bVector4& v) {
        if (channel < 0 || channel > 2) return;
        mCurrentKey.mNoise1[channel].mFrequency = bVector3(v.x, v.y, 1.0f);
        mCurrentKey.mNoise2[channel].mFrequency = bVector3(v.z, v.w, 1.0f);
    }
    void SetNoiseAmplitude(int channel, const bVector4& v) {
        if (channel < 0 || channel > 2) return;
        mCurrentKey.mNoise1[channel].mAmplitude = bVector3(v.x, v.y, 0.0f);
        mCurrentKey.mNoise2[channel].mAmplitude = bVector3(v.z, v.w, 0.0f);
    }
    // Channel 2 of the translation set and of the rotation set, whole vectors (the driving camera's vibration).
    void SetPositionNoise(const bVector3& frequency, const bVector3& amplitude) {
        mCurrentKey.mNoise1[2].mFrequency = frequency;
        mCurrentKey.mNoise1[2].mAmplitude = amplitude;
    }
    void SetRotationNoise(const bVector3& frequency, const bVector3& amplitude) {
        mCurrentKey.mNoise2[2].mFrequency = frequency;
        mCurrentKey.mNoise2[2].mAmplitude = amplitude;
    }
    void ResetNoise() {
        for (int c = 0; c < 3; ++c) mCurrentKey.mNoise1[c] = mCurrentKey.mNoise2[c] = CameraParams::NoiseChannel();
        mCurrentKey.mSmoothedNoise1 = mCurrentKey.mSmoothedNoise2 = bVector3(0.0f, 0.0f, 0.0f);
    }
    // Multiplies the noise at time (seconds) by scale into a view matrix (the cameras' code).
    void ApplyNoise(bMatrix4* matrix, float time, float scale);
    // A noise angle scaled so that the noise looks the same on screen at every zoom.
    u16 FovRelativeAngle(u16 angle) const;
    // A world point to normalised screen coordinates; (0, 0) in the camera plane (the cameras' code).
    void ProjectNormalized(const bVector3* point, bVector2* out) const;

    // The per-frame update of every view's mover and the shakers (the cameras' code).
    static void UpdateAll(float dt);

    // A 16-bit angle rate in modular arithmetic, k = 1 / dt: a decrease of 1 at
    // k = 30 is 65,506 (-30). Wide arithmetic and a clamp keep a tiny step from
    // overflowing the conversion.
    static u16 FieldOfViewRate(u16 current, u16 previous, float k) {
        const u16 d = static_cast<u16>(current - previous);
        const double r = std::fmin(std::fmax(std::trunc(double(d) * double(k)), -4.0e18), 4.0e18);
        return static_cast<u16>(static_cast<u64>(static_cast<s64>(r)) & 0xFFFFu);
    }

private:
    static void Rate(bVector3& out, const bVector3& a, const bVector3& b, float k) { out = bScale(bSub(a, b), k); }

    void ComputeVelocity(float k) {
        const CameraParams& c = mCurrentKey;
        const CameraParams& p = mPreviousKey;
        CameraParams& v = mVelocityKey;
        Rate(v.mPosition, c.mPosition, p.mPosition, k);
        Rate(v.mDirection, c.mDirection, p.mDirection, k);
        Rate(v.mTarget, c.mTarget, p.mTarget, k);
        v.mTargetDistance = (c.mTargetDistance - p.mTargetDistance) * k;
        v.mFocalDistance = (c.mFocalDistance - p.mFocalDistance) * k;
        v.mDepthOfField = (c.mDepthOfField - p.mDepthOfField) * k;
        v.mBlurFalloff = (c.mBlurFalloff - p.mBlurFalloff) * k;
        v.mBlurIntensity = (c.mBlurIntensity - p.mBlurIntensity) * k;
        v.mNearZ = (c.mNearZ - p.mNearZ) * k;
        v.mFarZ = (c.mFarZ - p.mFarZ) * k;
        v.mLetterBox = (c.mLetterBox - p.mLetterBox) * k;
        v.mSimTimeMultiplier = (c.mSimTimeMultiplier - p.mSimTimeMultiplier) * k;
        v.mFadeColor = bVector4((c.mFadeColor.x - p.mFadeColor.x) * k, (c.mFadeColor.y - p.mFadeColor.y) * k,
                                (c.mFadeColor.z - p.mFadeColor.z) * k, (c.mFadeColor.w - p.mFadeColor.w) * k);
        for (int i = 0; i < 3; ++i) {
            Rate(v.mNoise1[i].mFrequency, c.mNoise1[i].mFrequency, p.mNoise1[i].mFrequency, k);
            Rate(v.mNoise1[i].mAmplitude, c.mNoise1[i].mAmplitude, p.mNoise1[i].mAmplitude, k);
            Rate(v.mNoise2[i].mFrequency, c.mNoise2[i].mFrequency, p.mNoise2[i].mFrequency, k);
            Rate(v.mNoise2[i].mAmplitude, c.mNoise2[i].mAmplitude, p.mNoise2[i].mAmplitude, k);
        }
        Rate(v.mSmoothedNoise1, c.mSmoothedNoise1, p.mSmoothedNoise1, k);
        Rate(v.mSmoothedNoise2, c.mSmoothedNoise2, p.mSmoothedNoise2, k);
        v.mFieldOfView = FieldOfViewRate(c.mFieldOfView, p.mFieldOfView, k);
    }

    CameraParams mCurrentKey;
    CameraParams mPreviousKey;
    CameraParams mVelocityKey; // per second; its matrix is not computed
    bool mClearVelocityPending = false;
    float mElapsedTime = 1.0f; // seconds of the last matrix update
    s32 mMoverState = 0;
    float mNoiseMagnitude = 0.0f;
    static inline bVector3 sUpVec{0.0f, 0.0f, 1.0f};
};

// The cameras of views 0-3; the renderer makes them at start-up, null before.
inline Camera* FlailerCamera = nullptr;
inline Camera* Player1Camera = nullptr;
inline Camera* Player2Camera = nullptr;
inline Camera* Player1RVMCamera = nullptr;

// The state of what a camera follows, normally the player's car; the owning
// director action refreshes it every frame and movers only read it.
struct CameraAnchor {
    u32 mWorldID = 0; // 0: none
    int mVehicleClass = 0;
    bVector3 mDimension{0.0f, 0.0f, 0.0f}; // the car's rigid-body dimensions, simulation axes
    bVector3 mGeomPos{0.0f, 0.0f, 0.0f};
    bMatrix4 mGeomRot; // row 0 forward, 1 left, 2 up; no translation
    bVector3 mAccel{0.0f, 0.0f, 0.0f};
    bVector3 mVelocity{0.0f, 0.0f, 0.0f};
    float mVelMag = 0.0f;
    float mTopRired = 0.0f; // the transmission's top speedometer value
    float mRPM = 0.0f;
    int mNumWheels = 0;
    bool mTouchingGround = false;
    u32 mSurface = 0; // simsurface collection key under the car; 0 the null surface
    float mWheelSlip = 0.0f;
    float mSlipAngle = 0.0f; // fraction of a turn
    float mSlipBlend = 0.0f;
    float mDriftBlend = 0.0f;
    float mSteering = 0.0f;
    float mWorldImpact = 0.0f, mGroundImpact = 0.0f, mObjectImpact = 0.0f; // 0..1, decaying 1 per second
    float mNosAmount = 0.0f;
    bool mNosEngaged = false;
    bool mBraking = false;
    bool mHandBrake = false;
    bool mDriftCamera = false;
    bool mNearRedline = false;
    bool mDestroyed = false;
    bool mUpdateWhilePaused = false;
    bool mGearChanged = false;
    int mDamageLevel = 0;
    float mDragBoost = 0.0f;

    CameraAnchor() {
        float(*r)[4] = mGeomRot.Rows();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) r[i][j] = i == j ? 1.0f : 0.0f;
    }
    explicit CameraAnchor(u32 worldId) : CameraAnchor() { mWorldID = worldId; }
    // The two vectors are accepted and not used (the cameras' code).
    void Update(float dt, const bMatrix4& matrix, const bVector3&, const bVector3&);
};

enum CameraMoverTypes {
    CM_NONE_TYPE = 0,
    CM_DRIVE_CUBIC = 1,
    CM_DEBUG_WORLD = 2,
    CM_ROAD_EDITOR = 3,
    CM_ORBIT_CAR = 4,
    CM_REAR_VIEW_MIRROR = 5,
    CM_TRACK_CAR = 6,
    CM_MAX = 7, // no mover uses it
    CM_SELECT_CAR = 8,
    CM_STILL = 9,
    CM_RACE_START = 10,
    CM_ZONE_FREEZE = 11,
    CM_ZONE_PREVIEW = 12,
    CM_AUTO_PILOT = 13,
    CM_ICE = 14,
    CM_ANIMATION_CONTROLLER = 15,
    CM_COP_VIEW = 16,
    CM_ANIMATION_ENTITY = 17,
    CM_SHOWCASE = 18,
    CM_PIP = 19,
};

class eView;

// A view's camera mover as the view and the camera's readers see it: the
// element of the view's mover list (the front one writes the camera), with
// the queries the renderer, HUD and sound make. Not owned by its view.
class ICameraMover : public bNode {
public:
    virtual ~ICameraMover() {}
    ICameraMover(const ICameraMover&) = delete;
    ICameraMover& operator=(const ICameraMover&) = delete;

    CameraMoverTypes GetType() const { return mType; }
    int GetViewID() const { return mViewID; } // -1: tied to no view
    Camera* GetCamera() const { return mCamera; } // null for view -1

    virtual void Update(float) {}
    virtual void Render(eView*) {}
    virtual CameraAnchor* GetAnchor() const { return nullptr; } // null when it follows nothing
    virtual void SetLookBack(bool) {}
    virtual void SetLookbackRired(float) {}
    virtual void SetPovType(int) {}
    virtual int GetPOVType() const { return -1; }
    virtual bool IsHoodPOV() const { return false; }
    virtual bool IsOutsidePOV() const { return true; }
    virtual bool IsRenderCarPOV() const { return true; }
    virtual bool IsLookBackPOV() const { return false; }
    virtual float MinDistToWall() const { return 0.7f; }
    virtual void ResetState() {}
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    // The camera's look-at point; null for a mover without a camera.
    virtual const bVector3* GetTarget() const { return mCamera ? &mCamera->GetTarget() : nullptr; }

    u32 GetAnchorID() const {
        const CameraAnchor* a = GetAnchor();
        return a ? a->mWorldID : 0;
    }

protected:
    ICameraMover(CameraMoverTypes type, int viewID, Camera* camera) : mType(type), mViewID(viewID), mCamera(camera) {}

    CameraMoverTypes mType;
    int mViewID;
    Camera* mCamera; // not owned
};
