// The sample track's sky: the dome the player views draw around the camera,
// its copy for the environment-map faces and the flattened specular sky, each
// textured with a sky-style texture of the track's pack.
#pragma once
#include "tools/render/solid_writer.h"

namespace kltools {

constexpr float kSkyDomeRadius = 5000.0f; // model units: within every view's far plane at its sky scale
constexpr const char* kSkyStyleTexture = "SKY_STYLE1_LAYER1";
constexpr const char* kSkyEnvmapTexture = "SKY_STYLE_01_ENVMAP";
// The dome's colour at its top and at its horizon (RGB).
constexpr uint32_t kSkyZenithColour = 0x2E6CD0u, kSkyHorizonColour = 0xA8CCF0u;

void AppendSkySolids(SolidListDesc* list);

} // namespace kltools
