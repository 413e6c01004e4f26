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
// Sound-data file names: arrays of Attrib::StringKey in the main collection.
inline constexpr uint32_t kEvtSys = stringhash32("EvtSys");                  // the nine event systems
inline constexpr uint32_t kAEMSMiscBanks = stringhash32("AEMS_MiscBanks");   // "sound\IG_Global\"
inline constexpr uint32_t kAEMSStitchBanks = stringhash32("AEMS_StitchBanks");
inline constexpr uint32_t kCommonBanks = 0x9849F8DF;   // element 1 in game, 2 for drift: "sound\Global\"
inline constexpr uint32_t kIGGlobalBank = 0x0663AAF3;  // element 0: "sound\IG_Global\"
inline constexpr uint32_t kIGGlobalBank2 = 0x916AA05D; // element 0: "sound\IG_Global\"
inline constexpr uint32_t kSkidBank = 0xBD6F7135;      // element 0: "sound\Skids\"
inline constexpr uint32_t kWSDataFile = 0xBAF7CDCD;    // element 0: "sound\WSData\", raw data
// The music's stream file, beside the music map (a single string key).
inline constexpr uint32_t kMusicStreamFile = stringhash32("MusicStreamFile");
// The language settings' speech and cut-scene files (single string keys):
// the speech index, the speech library's event database, the sound command
// data of the speech functions, the stream file the speech samples are read
// from ("sound\Speech\"), and the cut-scene audio stream file ("sound\NIS\").
inline constexpr uint32_t kSpeechIndexFile = stringhash32("SpeechIndexFile");
inline constexpr uint32_t kSpeechEventFile = stringhash32("SpeechEventFile");
inline constexpr uint32_t kSpeechCsisFile = stringhash32("SpeechCsisFile");
inline constexpr uint32_t kSpeechStreamFile = stringhash32("SpeechStreamFile");
inline constexpr uint32_t kNISStreamFile = stringhash32("NISStreamFile");
// Named as speech banks are (paspeech*.big): the file layer reads them at
// once, outside its queue and the input log (foundation/joylog).
inline constexpr const char* kSampleSpeechIndexFile = "PASPEECH_EN_IDX.big";
inline constexpr const char* kSampleSpeechEventFile = "PASPEECH_EN_EVT.big";
inline constexpr const char* kSampleSpeechCsisFile = "PASPEECH_EN_CSI.big";
inline constexpr const char* kSampleSpeechStreamFile = "SPEECH_EN.str";
inline constexpr const char* kSampleNISStreamFile = "NIS_EN.str";
// The sample disc's per-language collections, by language index: English
// (and every language outside the six), French, German, Italian, Spanish,
// Japanese, Russian.
inline constexpr const char* kSampleLanguageCollections[kLanguageIndices] = {
    "audio_english", "audio_french", "audio_german", "audio_italian", "audio_spanish", "audio_japanese", "audio_russian"};
// The sample disc's sound-data files as its audio settings name them.
inline constexpr int kEventSystems = 9;
inline constexpr const char* kSampleEventSystems[kEventSystems] = {
    "MAIN_AEMS.csi", "ENGINES_AEMS2.csi", "AEMS_AUDIO_CG.csi", "ENVIRO_AEMS.csi", "FE_AEMS.csi",
    "BLOWER.csi",    "DAMAGE.csi",        "STITCH.csi",        "TURBO.csi"};
inline constexpr const char* kSampleCommonBanks[2] = {"FE_GLOBAL.abk", "MAIN_AEMS.abk"};
inline constexpr const char* kSampleMiscBanks[3] = {"FE_AEMS.abk", "ENVIRO_AEMS.abk", "AEMS_AUDIO_CG.abk"};
inline constexpr const char* kSampleIGGlobalBank = "ENGINES_AEMS2.abk";
inline constexpr const char* kSampleStitchBanks[1] = {"STITCH.abk"};
inline constexpr const char* kSampleIGGlobalBank2 = "INDUCTION.abk";
inline constexpr const char* kSampleSkidBank = "FX_SKID.abk";
inline constexpr const char* kSampleWSDataFile = "WSDATA.bin";
inline constexpr const char* kSampleMusicStreamFile = "MUSIC.str";
} // namespace AudioSystemKeys

// The `music` collection of a track id (the jukebox's song key): its fixed
// layout's word 8 is the song's event id (as the jukebox's preview reads
// it); the other fields are attributes.
namespace MusicKeys {
inline constexpr uint32_t kClass = stringhash32("music");
inline constexpr unsigned kEventWord = 8;
inline constexpr unsigned kLayoutSize = 36;
inline constexpr uint32_t kHub = stringhash32("Hub");               // array of organisation ids (int)
inline constexpr uint32_t kAltEventID = stringhash32("AltEventID"); // uint32_t: the event music state 2 plays
inline constexpr uint32_t kNameKey = stringhash32("NameKey");       // uint32_t: the hash the title, artist and album keys extend
// The sample music map's events (as the music object sends them: project
// bits above the map's 24-bit ids): the front end's score, the in-game
// score and the two licensed songs, which the jukebox leaves out at first.
inline constexpr uint32_t kSampleFrontEndScoreEvent = 0x163D4F3;
inline constexpr uint32_t kSampleInGameScoreEvent = 0x1033159;
inline constexpr uint32_t kSampleSongEvents[2] = {0x1000A01, 0x1000A02};
} // namespace MusicKeys

// A car's audio attributes: the caraudio collection a vehicle's CARAUDIO
// names, whose block holds its shift-pattern and engine-audio references.
namespace CarAudioKeys {
inline constexpr uint32_t kCarAudioClass = 0xBD259E63u;
inline constexpr uint32_t kVehicleCarAudio = 0xCDBA5E11u; // the vehicle's reference to it
inline constexpr uint32_t kShiftPatternClass = stringhash32("shiftpattern");
inline constexpr uint32_t kEngineAudioClass = stringhash32("engineaudio");
inline constexpr uint32_t kShiftPattern = stringhash32("ShiftPattern"); // in the block at 0
inline constexpr uint32_t kEngineAudio = stringhash32("EngineAudio");   // in the block at 12
inline constexpr uint32_t kLayoutSize = 24;
} // namespace CarAudioKeys
