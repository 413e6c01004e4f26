// Exhaustive choice of filter and shift per block, predicting from the
// decoded samples as the decoder will.
#include "tools/snd/xa_adpcm_encode.h"

#include <cmath>

namespace kltools {

namespace {

// Encodes PCM block by block, trying all 52 pairs of 4 filters and 13 shifts and keeping the one
// with the least squared error. Each Trial holds a candidate's bytes, its error and the decoder
// history it ends with. The winner's history seeds the next block, so blocks have to be encoded in
// order.
struct Trial {
    double mError = 0;
    uint8_t mBytes[Snd::kXaCompressedBytes] = {};
    float mPrevious = 0, mBefore = 0;
};

Trial EncodeBlock(const int16_t* x, float previous, float before, int filter, int shift) {
    Trial t;
    t.mBytes[0] = static_cast<uint8_t>(filter << 4 | shift);
    float c0 = Snd::xafilterf[filter][0], c1 = Snd::xafilterf[filter][1];
    float unit = static_cast<float>(1 << (12 - shift));
    for (int i = 0; i < Snd::kXaBlockSamples; ++i) {
        float pred = c0 * previous + c1 * before;
        // With shift 8 the unit is 16: a sample of 150 predicted as 100 gives 50 / 16, rounded to
        // code 3.
        long code = std::lround((x[i] - pred) / unit);
        if (code > 7) code = 7;
        if (code < -8) code = -8;
        int nibble = static_cast<int>(code & 0xF);
        float s = Snd::XaStep(shift, nibble) + pred;
        t.mError += (x[i] - s) * double(x[i] - s);
        before = previous;
        // History takes the decoded value, not the input, so coding errors do not build up unseen.
        previous = s;
        // The earlier sample of each pair goes in the high nibble.
        t.mBytes[1 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? nibble << 4 : nibble);
    }
    t.mPrevious = previous;
    t.mBefore = before;
    return t;
}

void Be16(std::vector<uint8_t>& out, int16_t v) {
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

} // namespace

std::vector<uint8_t> XaAdpcmEncode(const int16_t* pcm, size_t count) {
    float previous = 0, before = 0;
    return XaAdpcmEncodeFrom(pcm, count, previous, before);
}

std::vector<uint8_t> XaAdpcmEncodeFrom(const int16_t* pcm, size_t count, float& previous, float& before) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < count; at += Snd::kXaBlockSamples) {
        // Zeros fill a short last block: 30 samples make two blocks, the second with 26 zeros.
        int16_t block[Snd::kXaBlockSamples] = {};
        for (size_t i = 0; i < Snd::kXaBlockSamples && at + i < count; ++i) block[i] = pcm[at + i];
        Trial best;
        best.mError = -1;
        for (int filter = 0; filter < 4; ++filter) {
            for (int shift = 0; shift <= 12; ++shift) {
                Trial t = EncodeBlock(block, previous, before, filter, shift);
                // The -1 start accepts the first trial; after that a tie keeps the lower filter,
                // then the lower shift.
                if (best.mError < 0 || t.mError < best.mError) best = t;
            }
        }
        out.insert(out.end(), best.mBytes, best.mBytes + Snd::kXaCompressedBytes);
        previous = best.mPrevious;
        before = best.mBefore;
    }
    return out;
}

// Reads a full block from `samples`, with no padding for shorter input.
std::vector<uint8_t> XaRawBlock(int16_t previous, int16_t before, const int16_t* samples) {
    std::vector<uint8_t> out = {Snd::kXaRawMarker};
    Be16(out, previous);
    Be16(out, before);
    for (int i = 0; i < Snd::kXaBlockSamples; ++i) Be16(out, samples[i]);
    return out;
}

} // namespace kltools
