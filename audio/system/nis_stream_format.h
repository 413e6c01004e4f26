// Cut-scene audio: the `nis` attributes a cut-scene's collection holds (keyed
// by the scene's name hash) and the offset tables that place each stream
// index's audio in the language's cut-scene stream file ("sound\NIS\", named
// by the language settings). The runtime and the sample disc's writer share
// these tables: a table belongs with the stream files built for it.
#pragma once
#include "foundation/base/name_hash.h"

#include <cstdint>

namespace NISAudio {

inline constexpr uint32_t kClass = stringhash32("nis");
inline constexpr uint32_t kAudioStreamIndex = stringhash32("AudioStreamIndex");   // 32-bit enumeration
inline constexpr uint32_t kAudioLooping = stringhash32("AudioLooping");           // bool
inline constexpr uint32_t kLetAudioKeepPlaying = stringhash32("LetAudioKeepPlaying"); // bool
inline constexpr uint32_t kVolume = stringhash32("Volume");                       // 32-bit, 0..32767
inline constexpr uint32_t kMutePlayerCar = stringhash32("MutePlayerCar");         // bool
inline constexpr uint32_t kMuteAICars = stringhash32("MuteAICars");               // bool
inline constexpr uint32_t kAllCameraTracksHaveSameAudio = stringhash32("AllCameraTracksHaveSameAudio"); // bool, unused

inline constexpr int kStreamIndices = 60;
inline constexpr int kTables = 7; // English, French, German, Italian, Spanish, Japanese, Russian

// The table of a game language: 1 French, 2 German, 3 Italian, 4 Spanish,
// 14 Japanese, 15 Russian, any other English.
constexpr int TableOf(int language) {
    switch (language) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 14: return 5;
    case 15: return 6;
    default: return 0;
    }
}

// Byte positions (multiples of 128) of stream index i in a table's file:
// every table opens with 0, 512 .. 3072; English goes on 570240, 1151232,
// 1756672, then evenly to 19443712 at index 59; French index 7 is 592256 and
// its later ones keep English's spacing; the other languages lie 16 KB a
// language further on.
constexpr uint32_t Offset(int table, int index) {
    if (index < 0 || index >= kStreamIndices) return 0;
    if (index < 7) return uint32_t(index) * 512u;
    uint32_t english = 0;
    if (index == 7) english = 570240u;
    else if (index == 8) english = 1151232u;
    else if (index == 9) english = 1756672u;
    else if (index == 59) english = 19443712u;
    else english = 1756672u + uint32_t(index - 9) * 353664u;
    if (table == 0) return english;
    if (table == 1) return english - 570240u + 592256u;
    return english + uint32_t(table) * 16384u;
}
static_assert(Offset(0, 6) == 3072 && Offset(0, 7) == 570240 && Offset(0, 59) == 19443712 && Offset(1, 7) == 592256);
static_assert(Offset(0, 58) < Offset(0, 59) && Offset(2, 9) % 128 == 0);

// The sample disc's intro cinematic plays stream index 7 of the English file.
inline constexpr int kSampleIntroStreamIndex = 7;

} // namespace NISAudio
