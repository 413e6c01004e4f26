// The sample disc's audio settings: the main audiosystem collection with its
// seven per-language references, and the language collections they name.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <cstdint>

namespace kltools {

inline constexpr uint32_t kAudioSystemClassCount = 1;

void AddSampleAudioSystem(VaultWriter& v);

} // namespace kltools
