// Writes presetride records (ready-made cars) into an attribute vault over
// the runtime's layouts: the fixed block, then the Parts, Paints,
// RemovedParts and Autosculpt arrays.
#pragma once
#include "cars/data/preset_ride_format.h"
#include "tools/attrib/vault_writer.h"

#include <string>
#include <utility>
#include <vector>

namespace kltools {

struct PresetRidePartSpec {
    int mSlot = 0;
    std::string mPart; // car_part collection name
    uint32_t mPartIndex = 0;
    uint32_t mKit = 0;
};

struct PresetRidePaintSpec {
    uint32_t mPaintSlot = 0;
    std::string mGroup, mSwatch; // car_part collection names
    uint32_t mSwatchKit = 0;
    float mSaturation = 0.0f, mValue = 0.0f;
};

struct PresetRideSpec {
    std::string mName;    // collection name
    std::string mCarType; // pvehicle collection name
    uint32_t mKey = 0;    // 0: the name's stringhash32
    float mRideHeight = 0.5f;
    bool mHasLivery = false;
    int32_t mLivery = -1;
    int32_t mKitType = 1, mKitIndex = 0, mBlueprintType = 0;
    std::vector<PresetRidePartSpec> mParts;
    std::vector<PresetRidePaintSpec> mPaints;
    std::vector<int> mRemovedParts;
    std::vector<std::pair<uint32_t, std::vector<float>>> mAutosculpt; // region, up to 10 zone amounts
    int32_t mPresetCategory = -1; // the car database's preset category; -1: none written
    uint32_t mParent = 0;         // the parent collection's key; 0: none
};

// The group whose preset rides the garage scene shows at random behind the
// menus, and the sample disc's one such ride.
inline constexpr uint32_t kFrontEndShowroomPresets = 0x064FDAB6u;
inline constexpr const char kSampleShowroomPresetName[] = "samplecar_showroom";

// The types the records use, for VaultWriter::AddDatabase (with the car records' types).
std::vector<AttribTypeSpec> PresetRideTypes();
inline constexpr uint32_t kPresetRideClassCount = 1;
void AddPresetRideRecords(VaultWriter& v, const std::vector<PresetRideSpec>& rides);

// The striped sample car a start without the front end may name.
inline constexpr const char kSampleStripedPresetName[] = "samplecar_striped";

// The sample car's four preset rides, one per blueprint type 0-3:
// "samplecar_grip", "samplecar_drift", "samplecar_drag", "samplecar_speed";
// the four starter cars a career is given, the same under the starter keys
// ("samplecar_starter_grip" to "samplecar_starter_speed");
// then "samplecar_striped" (the striped car, see tools/cars/sample_cars.h) and
// "samplecar_kit_bumper" (its front bumper among its RemovedParts), and
// "samplecar_gt", named as the sample car's second pvehicle collection; last
// "samplecar_showroom", in the showroom group (which the vault's records
// carry before them, holding no car).
// After them "samplecar_staged_engine" (kSampleStagedEnginePreset): the
// sample car with its staged engine at stage 2, left out of the car
// catalogue (preset category 3), for a start without the front end to name.
inline constexpr const char kSampleStagedEnginePreset[] = "samplecar_staged_engine";
inline constexpr int32_t kPresetCategoryHidden = 3;
std::vector<PresetRideSpec> SamplePresetRides();
void AddSamplePresetRides(VaultWriter& v);

} // namespace kltools
