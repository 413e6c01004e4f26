// The sample disc's light-flare class: one collection per parameter entry,
// under the collection keys the renderer reads, each a 44-byte layout.
#pragma once
#include "render/shading/light_flare_format.h"
#include "tools/attrib/vault_writer.h"

#include <cstdint>

namespace kltools {

inline constexpr uint32_t kLightFlareAttribClassCount = 1;

// The sample's look of entry i (the built-in look, street lamps a little warmer).
LightFlareAttribLayout SampleLightFlareLayout(int entry);
void AddSampleLightFlares(VaultWriter& v);

} // namespace kltools
