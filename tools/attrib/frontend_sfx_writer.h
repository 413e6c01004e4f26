// The sample disc's front-end sound data: the frontend_sfx collection that
// carries the movie volumes (each movie's name hash and volume 0..127) and the
// mapping of sound names to menu sound triggers, and the base, "dialog" and
// "paint" sound templates.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kltools {

inline constexpr uint32_t kFrontendSfxClassCount = 1;
inline constexpr const char* kMovieVolumeTypeName = "MovieVolume";
inline constexpr const char* kSoundMappingTypeName = "SoundMapping";
inline constexpr const char* kSoundNameTypeName = "uint32";
inline constexpr int kBootMovieVolume = 100; // the boot movie's volume on the sample disc

// Movie names (as packages name them) and volumes.
std::vector<std::pair<const char*, int>> SampleMovieVolumes();
// Sound names and the menu sound triggers they map to ("SOUND_ERROR" has none).
std::vector<std::pair<const char*, int>> SampleMenuSoundTriggers();
void AddSampleFrontendSfx(VaultWriter& v);

} // namespace kltools
