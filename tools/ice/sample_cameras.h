// The sample disc's camera-track sets: the "Shake" context's five shake
// groups, one "Generic" camera group and the intro scene's take, as put into
// the in-game bundle.
#pragma once
#include "tools/ice/ice_writer.h"

#include <vector>

namespace kltools {

constexpr uint32_t kIceShakeChunk = 0x80000002u;
constexpr uint32_t kIceGenericChunk = 0x80000010u;
constexpr const char* kSampleGenericCamera = "SAMPLE_GENERIC";
// The intro scene's camera track 0, in the context its directory record names (0, "NISProto").
constexpr uint32_t kIceIntroChunk = 0x80000003u;
constexpr const char* kSampleIntroSceneName = "Intro03";
IceTakeSpec SampleIntroTake();

std::vector<IceSetSpec> SampleIceSets();

} // namespace kltools
