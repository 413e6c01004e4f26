// The garage's camera set-ups (`fecameras`): screen set-ups named after a
// menu package, each referencing a camera set-up, and the camera set-ups'
// orbit orientations. For tests and the sample disc's front-end vault.
#pragma once
#include "fe/garage/part_camera_format.h"
#include "tools/attrib/vault_writer.h"

#include <string>
#include <utility>
#include <vector>

namespace kltools {

inline constexpr uint32_t kFECamerasClass = 0x38417B1Bu; // "fecameras"

struct FEScreenCameraDesc {
    std::string mName;   // e.g. "main_0_FeMainMenu" (keyed lower-cased)
    std::string mCamera; // the camera set-up's name
    bool mFreeCamera = false;
    float mOrbitSpeed = 0.0f;     // automatic horizontal orbit
    float mTurntableSpeed = 0.0f; // turns per second
};

// The orbit orientation, as the garage hands it to the camera mover.
struct FECameraSetupDesc {
    std::string mName;
    float mDutch = 0.0f;        // 12
    int mOscillations = 1;      // 16
    float mTilt = 95.0f;        // 20
    float mDistance = 7.0f;     // 24
    float mHeading = 30.0f;     // 28
    float mFocus[3] = {0.0f, 0.0f, 0.5f}; // 40, 36, 32 as x, y, z
    float mFieldOfView = 50.0f; // 44
    float mDamping = 7.0f;      // 48
    float mDuration = 1.0f;     // 56
    float mFocalDistance = 0.0f;
    float mDepthOfField = 0.0f;
};

// The class and the collections; with defaultCollection a "default" one too
// (what the front-end vault always carries).
void AddFECameras(VaultWriter& v, const std::vector<FEScreenCameraDesc>& screens,
                  const std::vector<FECameraSetupDesc>& cameras, bool defaultCollection = false);
// The sample disc's framings of the car's front, rear and side, which the
// part lists and the sculpt screen's zones use (camera set-up names).
inline constexpr const char kSampleFrontCamera[] = "garage_cam_part_front";
inline constexpr const char kSampleRearCamera[] = "garage_cam_part_rear";
inline constexpr const char kSampleSideCamera[] = "garage_cam_part_side";
// The sculpt screen's zone set-ups: the front, the rear and the side, the
// car going on turning on its turntable as under the menus.
inline constexpr const char kSampleFrontZones[] = "sculpt_zone_front";
inline constexpr const char kSampleRearZones[] = "sculpt_zone_rear";
inline constexpr const char kSampleSideZones[] = "sculpt_zone_side";
// The set-ups the sample disc's garage packages use, and those framing the
// slots of the customisation lists.
void AddSampleFECameras(VaultWriter& v);

// An element of the customisation lists' cameras: a car slot's name (or
// "WHEEL_ALL") and the fecameras collection that frames it.
struct PartCameraDesc {
    std::string mSlotName;
    std::string mCamera;
};
// The vinyl figures of "customization": the price of one layer, the hold
// time and the four camera angle limits of the placement screen, each
// region's camera (region name hash, fecameras collection) and the full
// body's.
struct VinylCustomizationDesc {
    int32_t mLayerPrice = 0;
    float mHoldTime = 3.0f;
    float mAngles[4] = {45.0f, 135.0f, 225.0f, 315.0f};
    std::vector<std::pair<uint32_t, std::string>> mRegionCameras;
    std::string mFullBodyCamera;
};
// The sample disc's: 150 a layer, the sample car's three regions and the full body.
VinylCustomizationDesc SampleVinylCustomization();
// The sculpt sliders' steps in hundredths: the held step and the tap step
// (0: the attribute is not written).
struct SculptStepsDesc {
    int16_t mHeld = 0;
    int16_t mTap = 0;
};
inline constexpr SculptStepsDesc kSampleSculptSteps{10, 5};
// The frontend collection "customization" with its "part_camera" array,
// when given the paint screen's "paint_camera" array of the same elements
// (swatch slot names, or "WHEEL_SPOKE_ALL_PAINT_SWATCH"), the sculpt steps
// and the vinyl figures; the caller has added the frontend class (and the
// element types and, for the steps, "int16" to the database).
void AddCustomizationPartCameras(VaultWriter& v, const std::vector<PartCameraDesc>& cameras,
                                 const std::vector<PartCameraDesc>& paintCameras = {}, SculptStepsDesc steps = {},
                                 const VinylCustomizationDesc* vinyl = nullptr);
// The sample disc's: the slots the customisation lists frame, and "WHEEL_ALL";
// the paint screen's areas; the sculpt steps; the vinyl figures.
void AddSampleCustomizationPartCameras(VaultWriter& v);

} // namespace kltools
