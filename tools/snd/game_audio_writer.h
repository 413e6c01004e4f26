// The sample disc's game-audio sound data: the nine event-system files (the
// Csis system blocks that offer every module class of game audio) and the
// common module banks, each class a block graph whose parameters drive a
// bank player's pitch, volume, azimuth and low-pass, playing a tone of its
// sound family's own frequency. Formats: sndlib/csis and sndlib/aems.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kltools {

// Each sound family's tone, listed once, so a WAV probe tells them apart.
enum class SoundFamily : int { kMenuBlips, kEngines, kSkids, kRoll, kImpacts, kScrapes, kWooshes, kSpeech, kMusic, kWind,
                               kStitchImpacts, kStitchWooshes, kRumble, kShifting, kNitrous, kBlower, kDamage, kRadiator,
                               kCount };
constexpr double kFamilyToneHz[int(SoundFamily::kCount)] = {
    1760.0, // menu blips
    100.0,  // engines (the firing tone of the sample engine bank)
    // The tyres sit above the engines' tones, where the engine-tone probes'
    // 16-sample sums leave little of them. Two sides (or wheels) of one
    // tone would cancel each other by chance: the mix sets them apart.
    9000.0,  // skids: wheel n's n x 50 cents higher in the sample mix (9000, 9263, 9535, 9814 Hz)
    11000.0, // roll: surface 0; surface n is kRollSurfaceHz[n]
    // The body noise, the module wooshes, the module speech and the wind
    // sit between the tones above 2 kHz, the body
    // noise beside the rolls (a gear change's one-shot, faded over 2 ms,
    // spreads half a kilohertz about its 2 kHz). The engines sing from the sample
    // cars' idle to their limiter (900 to 7,500 rpm: 30 to 250 Hz) and a
    // voice handed to another car starts up to an octave higher; with the
    // announcer's 700 Hz tone that fills everything below 1 kHz, and a 20 ms
    // window's band is 200 Hz wide on either side, so no family heard alone
    // could lie there.
    10500.0, // impacts (the body noise)
    8000.0, // scrapes
    4500.0, // wooshes
    3500.0, // speech
    // The music's scores and songs: a kilohertz from the stitched wooshes
    // and scrapes, two from the squeals, where the tyres' short windows
    // leave nothing of it.
    7000.0, // music
    // The wind sounds whenever the car moves: three 5 ms windows' bands
    // (200 Hz) below the stitched wooshes, whose echo probes' 160-sample
    // sums null it.
    5400.0, // wind
    // The stitched impacts and wooshes, and the scrapes, sit on multiples of
    // 2 kHz: the engine-tone probes' 16-sample sums (at 32 kHz) null them.
    4000.0, // stitched impacts
    6000.0, // stitched wooshes
    15000.0, // rumble strips
    2000.0,  // gear changes (on the engine-tone probes' null)
    // The nitrous hiss and the blower's whine, a kilohertz from the gear
    // changes and the stitched impacts and wooshes on either side.
    3000.0, // nitrous hiss
    5000.0, // blower whine
    // The damaged engine and the radiator follow any crash, clear of the
    // rolls' and squeals' tones: the radiator on the engine-tone probes'
    // null, the damaged engine half a kilohertz from the first two
    // surfaces' rolls on either side (the next 2 kHz multiple, 12 kHz, lies
    // inside a window's band of the first), where those probes' 16-sample
    // sums leave an 18th of it.
    12650.0, // damaged engine
    14000.0, // failing radiator
};
// Each wheel's squeal, half a semitone above the one before (the mix's
// pitch words pick them; each is a tone of its own, played unpitched).
constexpr double kSkidHz[4] = {9000.0, 9000.0 * 1.0293022366434920, 9000.0 * 1.0594630943592953, 9000.0 * 1.0905077326652577};
// The rolling tyre's tone rises by a tenth (410 / 4096) for each surface
// type, each surface's a tone of its own.
constexpr int kRollSurfaces = 4;
constexpr int kRollSurfacePitchStep = 410;
constexpr double RollSurfaceHz(int surface) { return 11000.0 * (4096 + kRollSurfacePitchStep * surface) / 4096.0; }
constexpr double kRollSurfaceHz[kRollSurfaces] = {RollSurfaceHz(0), RollSurfaceHz(1), RollSurfaceHz(2), RollSurfaceHz(3)};

// The sample music map's events are MusicKeys::kSample*Event(s), which the
// attribute writer's song collections name too.
// The music map and its stream file (the stream's segments at 32 kHz).
std::vector<uint8_t> BuildSampleMusicMap();
std::vector<uint8_t> BuildSampleMusicStream();

// The reverb presets' single echo, ms after its input, by preset file
// (ReverbPresetKeys::kFiles): each file's delay its own, so a run tells the
// preset in force from the echo it hears; 0 for a name that is no preset.
int SampleReverbEchoMs(const std::string& presetFile);

// The event systems in the order the audio settings list them.
std::vector<std::string> GameAudioEventSystemNames();
std::vector<uint8_t> BuildGameAudioEventSystem(int index);

// The module bank of one file of the common list (its name as listed), empty for none.
std::vector<uint8_t> BuildGameAudioBank(const std::string& fileName);
// The class record the sample modules read: the two menu one-shots take
// their own five words (Id, Volume, Pitch, Azimuth, Destroy); every other
// class reads its first four words as pitch (4.12), volume (0..32767),
// azimuth and low-pass cutoff, but for the stitch modules and FX_SCRAPE,
// whose ten-word records drive the same four from their own members.
constexpr int kSampleModuleWords = 5;
constexpr int kWideModuleWords = 10;

// Writes every file above under root (the disc's "sound" folder made).
bool WriteGameAudioSoundData(const std::filesystem::path& root);

} // namespace kltools
