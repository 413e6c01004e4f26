// The driving camera's attribute classes in the sample vault: "camera" with a
// default and the sample car's points of view (bumper, hood, near and far
// chase, the drag staging view), and "ecar" with a default and the sample
// car's references to them.
#pragma once
#include "camera/movers/camera_format.h"
#include "tools/attrib/vault_writer.h"

namespace kltools {

inline constexpr const char kSampleECarName[] = "samplecar"; // ecar
inline constexpr const char kSampleBumperCamera[] = "samplecar_bumper";
inline constexpr const char kSampleHoodCamera[] = "samplecar_hood";
inline constexpr const char kSampleCloseCamera[] = "samplecar_close";
inline constexpr const char kSampleFarCamera[] = "samplecar_far";
inline constexpr const char kSampleDragStagingCamera[] = "samplecar_dragstaging";
// The drag staging view: low behind a rear corner of the car, turned in to
// look along the car at the strip ahead. The director mirrors it to the clear
// side, so the yaw that aims it back at the car's centre line follows from the
// offsets: tan(LookYaw) = LateralOffset / Position.
struct SampleDragStagingCamera {
    float mDistance = 4.5f; // metres behind the car (Position)
    float mLateral = 1.6f;  // metres to the side (LateralOffset)
    float mHeight = 1.1f;   // metres up (Height)
    float mPitch = 7.0f;    // degrees down to the look point (Pitch)
    float mFov = 62.0f;     // degrees (Fov)
};
inline constexpr SampleDragStagingCamera kSampleDragStagingFigures{};
// The chase views' behaviour collections (cameranos, camerabraking); their defaults are switched off.
inline constexpr const char kSampleNos[] = "samplecar_nos";
inline constexpr const char kSampleBraking[] = "samplecar_braking";
inline constexpr const char kSampleGearChange[] = "samplecar_gear"; // cameragearchange
inline constexpr const char kSampleImpact[] = "samplecar_impact";   // cameraimpact
inline constexpr const char kSampleVibration[] = "samplecar_vibration"; // cameravibration, of the far view only

// The near chase view's figures, which tests compare against.
struct SampleCameraNos {
    float mRampOut = 1.0f, mRampIn = 0.5f; // seconds
    float mMinSpeed = 20.0f;               // mph
    float mPullBack = 1.5f;                // metres
    float mFovAdd = 10.0f;                 // degrees
};
inline constexpr SampleCameraNos kSampleNosFigures{};
struct SampleBraking {
    float mMinSpeed = 15.0f; // mph
    float mLookDrop = 0.3f, mEyeRise = 0.4f; // metres
    float mThreshold = 10.0f; // percent
};
inline constexpr SampleBraking kSampleBrakingFigures{};

// The gear change: the eye pushed forward along a tent over 0.4 s, up to
// 0.6 m half way, faded out towards 100 mph.
struct SampleGearChange {
    float mDuration = 0.4f, mPeak = 0.6f, mFadeOutSpeed = 100.0f;
};
inline constexpr SampleGearChange kSampleGearChangeFigures{};

// The impact: tents of 0.5 s up to 1 m sideways and 0.3 s up to 0.5 m up,
// for hits of at least 0.3 (a tenth of 30 m/s^2 is 0.1) above 10 mph.
struct SampleImpact {
    float mSideDuration = 0.5f, mSidePeak = 1.0f, mUpDuration = 0.3f, mUpPeak = 0.5f;
    float mMinSpeed = 10.0f, mThreshold = 0.3f;
};
inline constexpr SampleImpact kSampleImpactFigures{};

// The far view's vibration: every curve flat.
struct SampleVibration {
    float mTerrainAmplitude = 1.0f, mTerrainFrequency = 1.0f, mSpeedAmplitude = 1.0f, mSpeedFrequency = 1.0f;
    float mNoiseAmplitude = 0.5f, mNoiseFrequency = 1.0f;
    float mDamage[2] = {0.5f, 1.0f};
    float mAmplitudeScale = 1.0f, mRevLimitAmplitude = 0.5f, mRevLimitFrequency = 1.5f;
    float mNosAmplitude = 2.0f, mNosFrequency = 3.0f, mBrakingAmplitude = 0.2f, mBrakingFrequency = 0.5f;
    float mAccelAmplitude = 0.3f, mAccelFrequency = 2.0f;
};
inline constexpr SampleVibration kSampleVibrationFigures{};

// The dodge behaviour's "default" (the only collection it reads).
struct SampleDodge {
    float mClosingStart = 10.0f, mClosingFull = 40.0f; // mph
    float mMinDistance = 2.0f, mMaxDistance = 30.0f, mFullDistance = 8.0f; // metres
};
inline constexpr SampleDodge kSampleDodgeFigures{};

// The drift swing's "default": from 20 mph, full at 60 mph, looking a second
// of the car's speed (at least 25 m) down the road, half way, not by the slip.
struct SampleDrift {
    float mStart = 20.0f, mFull = 60.0f; // mph
    float mTimeAhead = 1.0f;             // seconds
    float mMinAhead = 25.0f;             // metres
    float mBlend = 0.5f, mComponent = 0.0f;
    float mHeight = 0.3f;                // metres
};
inline constexpr SampleDrift kSampleDriftFigures{};

// The corner look-ahead's "default": 20-50 m ahead over 0-60 m/s; a corner
// of 5 degrees starts the yaw, 35 gives the full 12 degrees above 15 m/s.
struct SampleCorner {
    float mDistances[4] = {20.0f, 30.0f, 40.0f, 50.0f};
    float mSpeedMin = 0.0f, mSpeedMax = 60.0f;      // m/s
    float mAngleStart = 5.0f, mAngleFull = 35.0f;   // degrees
    float mYawSpeedStart = 5.0f, mYawSpeedFull = 15.0f; // m/s
    float mMaxYaw = 12.0f;      // degrees
    float mStiffness = 0.2f;
    float mMaxYawRate = 90.0f;  // degrees per second
};
inline constexpr SampleCorner kSampleCornerFigures{};

// The vibration factors (terrain amplitude, terrain frequency) of the sample
// surfaces, in the order of kSampleSurfaceNames: the kerb shakes most.
inline constexpr float kSampleSurfaceVibration[3][2] = {{1.0f, 1.0f}, {3.0f, 1.5f}, {1.5f, 0.8f}};

struct SampleChaseCamera {
    float mDistance = 5.0f;  // metres behind the car (Position)
    float mHeight = 1.8f;    // metres up (Height)
    float mPitch = 8.0f;     // degrees down to the look point (Pitch)
    float mFov = 75.0f;      // degrees (Fov)
    float mEyeBlend = 0.25f; // seconds
    float mLookBlend = 0.2f;
    float mUpBlend = 0.3f;
    float mFovBlend = 0.5f;
    float mDirectionBlend = 0.3f; // seconds (DirectionDuration)
    float mLockSpeed = 40.0f;     // mph at which the direction lock reaches 100%
    // Accelerating, the eye falls back: up to this many metres at a mapped
    // longitudinal acceleration of mAccelInput hundredths (about 33 m/s^2).
    float mAccelPullBack = 1.0f;
    float mAccelInput = 20.0f;
    s8 mVerticalDamping = 50;     // percent
};
inline constexpr SampleChaseCamera kSampleChaseCamera{};

// The two record types the classes use, as the database lists them.
inline constexpr uint32_t kCameraRecordTypeSizes[2] = {sizeof(CameraReactionRecord), sizeof(CameraRiredReactionRecord)};
inline constexpr uint32_t kCameraAttribClassCount = 10; // camera, ecar, seven behaviour classes, cameravibration

void AddSampleCameras(VaultWriter& v);

class ByteWriter;
// Appends a 44-byte curve rising from 0 to peak half way through duration and
// back to 0, its three tables' pointer slots recorded at base + 16, 24 and 32.
void AppendTentCurve(VaultWriter& v, ByteWriter& w, std::vector<std::pair<uint32_t, uint32_t>>& pointers,
                     uint32_t base, float duration, float peak);

} // namespace kltools
