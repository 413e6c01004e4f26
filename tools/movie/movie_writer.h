// Movie files from our own parts: MAD or VP6 video chunks interleaved in playing
// order with a sound stream's chunks (header first, each frame's sound
// ahead of its picture, the sound's end chunk last: the chunk reader stops
// there), and the sample movies of the disc.
#pragma once
#include "tools/movie/mad_encoder.h"

#include <cstdint>
#include <vector>

namespace kltools {

struct MovieSpec {
    int mWidth = 320, mHeight = 240;
    double mFps = 25.0;
    double mSeconds = 3.0;
    double mToneHz = 440.0;   // 0: no sound
    int mToneAmplitude = 8000;
    int mSampleRate = 32000;
    double mSoundLeadMs = 200; // sound this far ahead of the picture in the file
    bool mBarsReversed = false; // colour bars right to left: one movie's pictures told from another's
};

// One file: frames from `frame(i)`; every 25th frame a key frame, the others
// predicted references (or, every other one, disposable frames).
std::vector<uint8_t> WriteMadMovie(const MovieSpec& desc, MadPicture (*frame)(const MovieSpec&, int index));
// The same as VP6: a header chunk after the sound's, then every frame a key frame.
std::vector<uint8_t> WriteVp6Movie(const MovieSpec& desc, MadPicture (*frame)(const MovieSpec&, int index));
// The sample pictures: a mid-grey field with a bright square sliding right.
MadPicture SampleMovieFrame(const MovieSpec& desc, int index);
// The sample disc's pictures: flat colour bars, each a whole number of
// macroblocks wide, under a marked top band, so a picture shown upside down
// or with its border is told at once.
struct SampleBar {
    uint8_t mY, mU, mV;
};
constexpr SampleBar kSampleBars[5] = {{180, 128, 128}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {210, 16, 146}};
constexpr SampleBar kSampleTopBand = {235, 128, 128};
constexpr int kSampleTopBandRows = 16;
MadPicture ColourBarsFrame(const MovieSpec& desc, int index);
// Frames in a movie so described.
int MovieFrameCount(const MovieSpec& desc);

} // namespace kltools
