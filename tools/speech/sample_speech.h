// The sample disc's speech and cut-scene audio, from our own English lines:
// each line's phrase spoken by espeak-ng when asked for and present, else a
// speech-band tone as long as its words, written as stream records into the
// speech stream file; the speech index with a bank header per line, the
// speech library's event database, the command data of the speech functions
// and the speech collections; and the cut-scene stream file with the intro's
// tone at its stream index.
#pragma once
#include "tools/attrib/speech_attrib_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

inline constexpr int kSampleSpeechRate = 22050;
inline constexpr double kSampleToneSecondsPerWord = 0.4;
inline constexpr double kSampleSpeechWordFadeSeconds = 0.005; // each word's tone sets in and stops over it
inline constexpr double kSampleSpeechToneHz = 700.0; // within the voice band
inline constexpr int kSampleIntroToneRate = 32000;
inline constexpr double kSampleIntroToneHz = 330.0;

struct SampleSpeechFiles {
    std::vector<uint8_t> mIndex, mEvents, mCsis, mStream;
    std::vector<uint32_t> mLineOffsets; // each line's record in the stream file
    std::vector<double> mLineSeconds;
};

// The phrase's samples at kSampleSpeechRate: espeak-ng's voice (when
// `voice` and the program runs), else the tone. Tone mode is what tests use.
std::vector<int16_t> SamplePhrase(const char* text, bool voice);
SampleSpeechFiles BuildSampleSpeech(bool voice);
// Each line's length in seconds, as BuildSampleSpeech gives them, without
// encoding the lines (which takes far longer than making their samples).
std::vector<double> SampleSpeechLineSeconds(bool voice);
// The English cut-scene stream file: zeros up to the intro's stream index, then its tone.
std::vector<uint8_t> BuildSampleNISStream(double seconds);

} // namespace kltools
