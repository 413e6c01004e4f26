// Writes effect presets (big-endian) for the FX buses: per channel
// configuration its module records and connection records. Layout from
// sndlib/mixer/snd_fx.h.
#pragma once
#include "sndlib/mixer/snd_fx.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kltools {

struct FxModuleSpec {
    uint8_t mType = kFxSource;
    uint8_t mOutput = 0;                 // preset output 1..6; a splitter's two in its nibbles
    std::array<int16_t, 3> mFields = {}; // at +2, +4, +6 (as many as the record holds)
};

struct FxConnectionSpec {
    uint32_t mSource = 0, mDestination = 0;
    uint8_t mSourceOutput = 1, mDestinationInput = 1;
};

struct FxConfigSpec {
    std::vector<FxModuleSpec> mModules;
    std::vector<FxConnectionSpec> mConnections;
};

// configs[k] is configuration k + 1 (the variant for k + 1 channels).
std::vector<uint8_t> WriteFxPreset(const std::array<FxConfigSpec, kFxConfigs>& configs);

// The largest preset we make: a four-output reverb of all-pass delays,
// filters, splitters and mixers in configuration 4, a stereo one in 2.
std::vector<uint8_t> BuildLargestFxPreset();

// A single echo `delayMs` after its input and nothing else: an all-pass
// delay with no feedback at a quarter of its input's level (kEchoFxLevel,
// 256 = 1.0: an echo as loud as its tone would cancel it at some delays), to
// one output in mono and both in stereo (and on more channels, which take the
// stereo configuration).
constexpr int16_t kEchoFxLevel = 64;
std::vector<uint8_t> BuildEchoFxPreset(int delayMs);

} // namespace kltools
