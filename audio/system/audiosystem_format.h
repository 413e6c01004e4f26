// The audio settings' keys, shared by the audio system and the sample disc's
// writer: the main audiosystem collection and its array of references to the
// per-language collections, indexed by the audio system's language index.
#pragma once
#include "foundation/base/name_hash.h"

#include <cstdint>

namespace AudioSystemKeys {
inline constexpr uint32_t kClass = stringhash32("audiosystem");
inline constexpr uint32_t kMainCollection = 0x8BAA8566;
inline constexpr uint32_t kLanguageSettings = 0xC243117C; // Attrib::RefSpec array, one per language index
inline constexpr int kLanguageIndices = 7;
// The sample disc's per-language collections, by language index: English
// (and every language outside the six), French, German, Italian, Spanish,
// Japanese, Russian.
inline constexpr const char* kSampleLanguageCollections[kLanguageIndices] = {
    "audio_english", "audio_french", "audio_german", "audio_italian", "audio_spanish", "audio_japanese", "audio_russian"};
} // namespace AudioSystemKeys
