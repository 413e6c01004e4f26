// Writes preset rides (the presetride class and its collections): each a
// car type reference and the blueprint type it is set up for.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <string>
#include <vector>

namespace kltools {

inline constexpr uint32_t kPresetRideAttribClassCount = 1;

struct PresetRideSpec {
    std::string mName;    // the collection's name (its key is stringhash32 of it)
    std::string mCarType; // the pvehicle collection's name
    int mBluePrint = 0;
};

void AddPresetRides(VaultWriter& v, const std::vector<PresetRideSpec>& rides);

// The sample car's four preset rides, one per blueprint type 0-3:
// "samplecar_grip", "samplecar_drift", "samplecar_drag", "samplecar_speed".
std::vector<PresetRideSpec> SamplePresetRides();
void AddSamplePresetRides(VaultWriter& v);

} // namespace kltools
