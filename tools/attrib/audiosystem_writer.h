// The sample disc's audio settings: the main audiosystem collection with its
// seven per-language references, and the language collections they name.
#pragma once
#include "tools/attrib/vault_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

inline constexpr uint32_t kAudioSystemClassCount = 2; // audiosystem and music
inline constexpr uint32_t kCarAudioClassCount = 6;
inline constexpr uint32_t kAudioImpactClassCount = 1;

// The main collection also names the sample sound data: the nine event
// systems (or the given list) and the common banks; the sample disc's also
// its music (a vault of its own types may leave it out: it needs "int").
void AddSampleAudioSystem(VaultWriter& v, bool withMusic = false);
void AddSampleAudioSystem(VaultWriter& v, const std::vector<std::string>& eventSystems, bool withMusic = false);
// The music class with the two sample songs, the collection whose mapping
// lists them and the main collection's reference to it.
void AddSampleMusic(VaultWriter& v, AttribCollectionSpec& main);

// The sample car's caraudio collection (its vehicle's CARAUDIO names it) with
// its shift pattern and engine audio, its turbo sounds, and each class's
// "default"; the shift pattern, engine audio and turbo hold what the car
// controllers read; with them the nitrous class (its "default" is every
// nitrous car's) and the engine damage's bank lists.
// Also the caraudio collections the higher stages of the sample car's staged
// engine part bring: the sample car's sounds under their own names.
void AddSampleCarAudio(VaultWriter& v);
inline constexpr const char kSampleStage1CarAudio[] = "samplecar_stage1";
inline constexpr const char kSampleStage2CarAudio[] = "samplecar_stage2";

// The sample car's engine recordings (sound\Engine\QNT\), named by its
// engineaudio collection for the synthesised engines' two voices.
inline constexpr const char kSampleQuentaOn[] = "SAMPLECAR_ON.QNT";
inline constexpr const char kSampleQuentaOff[] = "SAMPLECAR_OFF.QNT";
// The engineaudio class's definitions of those names, and the sample car's entries.
void AddEngineSynthesisDefinitions(AttribClassSpec& c);
void AddSampleEngineSynthesis(AttribCollectionSpec& e);

// The sample impacts (class audioimpact): each kind of contact's description
// (its DESCRIPTION keys), its three stitch levels (the collision stitches of
// tools/snd/stitch_bank_writer.h, softest first) and their level volumes.
inline constexpr const char* kSampleImpactNames[5] = {"impact_car_wall", "impact_car_car", "impact_ground",
                                                      "impact_bottomout", "impact_prop"};
void AddSampleAudioImpacts(VaultWriter& v);

} // namespace kltools
