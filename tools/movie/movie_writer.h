// Movie files from our own parts: MAD video chunks interleaved in playing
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
};

// One file: frames from `frame(i)`; every 25th frame a key frame, the others
// predicted references (or, every other one, disposable frames).
std::vector<uint8_t> WriteMadMovie(const MovieSpec& desc, MadPicture (*frame)(const MovieSpec&, int index));
// The sample pictures: a mid-grey field with a bright square sliding right.
MadPicture SampleMovieFrame(const MovieSpec& desc, int index);
// Frames in a movie so described.
int MovieFrameCount(const MovieSpec& desc);

} // namespace kltools
