// Our MAD encoder: key frames of coded 8x8 blocks (flat blocks as a bare DC,
// AC coefficients by their codes or escapes) and predicted frames that move
// each macroblock's reference by a small motion vector and copy its blocks
// with a brightness offset where that is close enough, coding the rest.
// The reference is the decoder's own output, so encoder and decoder agree.
#pragma once
#include <cstdint>
#include <vector>

namespace kltools {

struct MadPicture {
    int mWidth = 0, mHeight = 0; // multiples of 16
    std::vector<uint8_t> mY, mU, mV;
    static MadPicture Flat(int width, int height, uint8_t y, uint8_t u, uint8_t v);
};

class MadEncoder {
public:
    // fps sets the duration every chunk carries; q is the quantiser scale (1..31).
    MadEncoder(int width, int height, double fps, int q = 2);
    // Whole chunks (head included): "MADk", or "MADm" (reference) / "MADe" (never a reference).
    std::vector<uint8_t> KeyFrame(const MadPicture& picture);
    std::vector<uint8_t> PredictedFrame(const MadPicture& picture, bool reference);
    // The decoder's picture of the last reference frame.
    const MadPicture& Reference() const { return mReference; }
    int mCopyThreshold = 64; // summed absolute error of an 8x8 copy that is still taken

private:
    std::vector<uint8_t> Chunk(uint32_t id, const std::vector<uint8_t>& bits, const MadPicture& picture, bool predicted,
                               bool keep);
    int mWidth, mHeight, mQ;
    int32_t mDuration;
    MadPicture mReference;
};

// The bitstream of one coded 8x8 block of samples (row-major) appended to a
// writer's bit list; exposed for the tests' hand-made blocks.
class MadBitWriter {
public:
    void Put(uint32_t bits, int count);
    void PutCode(const char* bits);
    std::vector<uint8_t> Finish(); // 16-bit little-endian words, most significant bit first
private:
    std::vector<uint8_t> mBits;
};
void MadEncodeBlock(MadBitWriter& w, const uint8_t* samples, int stride);
void MadEncodeDelta(MadBitWriter& w, int value); // -16..16

// A chunk of the movie format: id, little-endian size with the head, payload.
std::vector<uint8_t> MovieChunk(uint32_t id, const std::vector<uint8_t>& payload);

} // namespace kltools
