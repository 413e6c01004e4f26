// The sample disc's audio settings: the main audiosystem collection with its
// seven per-language references, and the language collections they name.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

inline constexpr uint32_t kAudioSystemClassCount = 1;
inline constexpr uint32_t kCarAudioClassCount = 4;

// The main collection also names the sample sound data: the nine event
// systems (or the given list) and the common banks.
void AddSampleAudioSystem(VaultWriter& v);
void AddSampleAudioSystem(VaultWriter& v, const std::vector<std::string>& eventSystems);

// The sample car's caraudio collection (its vehicle's CARAUDIO names it) with
// its shift pattern and engine audio, its turbo sounds, and each class's
// "default"; the shift pattern, engine audio and turbo hold what the car
// controllers read.
void AddSampleCarAudio(VaultWriter& v);

// The sample car's engine recordings (sound\Engine\QNT\), named by its
// engineaudio collection for the synthesised engines' two voices.
inline constexpr const char kSampleQuentaOn[] = "SAMPLECAR_ON.QNT";
inline constexpr const char kSampleQuentaOff[] = "SAMPLECAR_OFF.QNT";
// The engineaudio class's definitions of those names, and the sample car's entries.
void AddEngineSynthesisDefinitions(AttribClassSpec& c);
void AddSampleEngineSynthesis(AttribCollectionSpec& e);

} // namespace kltools
