// Our VP6 key-frame writer: every frame a key frame at one fixed quantiser,
// each 8x8 block its mean as a lone DC coefficient (difference from the
// decoder's DC prediction) through the bool coder with the key frame's
// default probabilities. Enough for flat pictures of whole blocks, such as
// the sample disc's colour bars; anything finer comes out as block means.
#pragma once
#include "tools/movie/mad_encoder.h"

#include <cstdint>
#include <vector>

namespace kltools {

// The VP6 bool coder's writer: a split of the range by an 8-bit probability
// of a zero, bytes most significant first, carries into bytes already written.
class Vp6BoolWriter {
public:
    void Put(bool bit, int probability); // probability of a zero, 1..255
    void PutLiteral(uint32_t value, int bits); // most significant first, at one half
    std::vector<uint8_t> Finish();

private:
    std::vector<uint8_t> mOut;
    uint32_t mRange = 255, mBottom = 0;
    int mBitCount = 24;
};

class Vp6KeyFrameWriter {
public:
    Vp6KeyFrameWriter(int width, int height); // multiples of 16, up to 4,080
    // One frame's payload (what a "MV0K" chunk carries).
    std::vector<uint8_t> KeyFrame(const MadPicture& picture) const;

private:
    int mWidth, mHeight;
};

// The "MVhd" chunk's payload: codec tag, size and frame rate.
std::vector<uint8_t> Vp6HeaderPayload(int width, int height, uint32_t rateNumerator, uint32_t rateDenominator);

} // namespace kltools
