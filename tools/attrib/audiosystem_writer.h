// The sample disc's audio settings: the main audiosystem collection with its
// seven per-language references, and the language collections they name.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

inline constexpr uint32_t kAudioSystemClassCount = 1;

// The main collection also names the sample sound data: the nine event
// systems (or the given list) and the common banks.
void AddSampleAudioSystem(VaultWriter& v);
void AddSampleAudioSystem(VaultWriter& v, const std::vector<std::string>& eventSystems);

} // namespace kltools
