// The sample disc's camera-track sets: the "Shake" context's five shake
// groups and one "Generic" camera group, as put into the in-game bundle.
#pragma once
#include "tools/ice/ice_writer.h"

#include <vector>

namespace kltools {

constexpr uint32_t kIceShakeChunk = 0x80000002u;
constexpr uint32_t kIceGenericChunk = 0x80000010u;
constexpr const char* kSampleGenericCamera = "SAMPLE_GENERIC";

std::vector<IceSetSpec> SampleIceSets();

} // namespace kltools
