// Our engine-synthesis data: a synthetic engine's rpm sweep (its harmonics
// chosen per recording), its exact rpm and cycle maps, and the "Qntx2"
// encoder of the sample blocks, over the runtime's layout
// (audio/sfx/synth/quenta_format.h).
#pragma once
#include <cstdint>
#include <vector>

namespace kltools {

// One recording before encoding.
struct QuentaRecording {
    float mLowRPM = 0.0f, mHighRPM = 0.0f;
    int mSampleRate = 32000;
    std::vector<int16_t> mSamples;
    std::vector<int32_t> mRPMMap;      // N1 + 1 entries
    std::vector<int32_t> mCycleStarts; // N2 + 1 entries
};

// A four-stroke, four-cylinder engine swept from low to high rpm, each
// cycle a fixed fraction faster than the last: its cycle frequency is
// rpm x 4 / 120 Hz, and its wave the sum of the given harmonics of that
// frequency (amplitude of the first, second, ... relative to the peak). The
// maps are exact; the sweep passes H mTopMargin seconds before its end.
struct EngineSweep {
    float mLowRPM = 1000.0f, mHighRPM = 7000.0f;
    float mSeconds = 5.4f; // the longest that fits the player's 106,496-byte synthesis slots
    float mTopMargin = 0.1f;
    int mSampleRate = 32000;
    int mRPMIntervals = 60;
    std::vector<float> mHarmonics = {1.0f, 0.5f, 0.33f, 0.25f};
    float mPeak = 12000.0f; // the wave's largest magnitude
    // Firings in one cycle of the maps: 1, each firing a cycle (rpm x 4 /
    // 120 Hz, the sample car's); 4, a cycle of two revolutions (rpm / 120
    // Hz), the harmonics then those of the firing within it.
    int mFiringsPerCycle = 1;
};
QuentaRecording SynthesizeEngineSweep(const EngineSweep& sweep);
// The cycle frequency of a sweep's rpm (Hz).
inline float EngineCycleHz(float rpm) { return rpm * 4.0f / 120.0f; }

// The file: header, both maps and the samples in 19-byte blocks, each block's
// filter and shift the ones whose decode (in the runtime's arithmetic) is
// nearest to the samples.
std::vector<uint8_t> QuentaEncode(const QuentaRecording& recording);

// The sample car's two recordings (on and off throttle).
std::vector<uint8_t> BuildSampleQuentaOn();
std::vector<uint8_t> BuildSampleQuentaOff();

} // namespace kltools
