// The race-start shot's class in the sample vault: "cameraracestart" with its
// "default" collection, laid out for the sample track's grid (the race-start
// position at the origin, heading 0: the grid runs along +x from there).
#pragma once
#include "camera/movers/camera_shot_format.h"
#include "tools/attrib/vault_writer.h"

namespace kltools {

// Standing ahead of the grid's front row, a little to its left and above,
// looking back down the grid at the race-start position.
struct SampleRaceStartShot {
    float mRoll = 0.0f;    // degrees
    float mAlong = 60.0f;  // metres
    float mPitch = 3.0f;   // degrees
    float mAcross = 8.0f;  // metres
    float mHeight = 4.0f;  // metres
    float mFov = 50.0f;    // degrees
    float mYaw = 7.5946f;  // degrees: atan(8 / 60), the look point on the grid's centre line
};
inline constexpr SampleRaceStartShot kSampleRaceStartShot{};

// The jump camera's sway: the look point lifts and swings across the line of
// sight once over the first seconds of a shot, and both noise channels shake.
struct SampleTrackCarShake {
    float mLiftSeconds = 3.0f, mLift = 0.25f;  // metres at the peak
    float mSwaySeconds = 4.0f, mSway = 0.5f;
    float mFrequency[2] = {1.0f, 0.75f};
    float mAmplitude[2] = {0.5f, 0.25f};
};
inline constexpr SampleTrackCarShake kSampleTrackCarShake{};

inline constexpr uint32_t kCameraShotAttribClassCount = 2;

void AddSampleCameraShots(VaultWriter& v);

} // namespace kltools
