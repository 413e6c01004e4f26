// Our XA ADPCM block encoder: for each 28 samples, the filter and shift whose
// decode (with the runtime's own arithmetic) is nearest, and the raw block
// writer. Layout and tables from sndlib/codecs/xa_adpcm.h.
#pragma once
#include "sndlib/codecs/xa_adpcm.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kltools {

// Compressed blocks for `count` samples (the last block padded with silence),
// starting from zero history.
std::vector<uint8_t> XaAdpcmEncode(const int16_t* pcm, size_t count);
// The same from the history (previous, before), which is left as the decoder ends.
std::vector<uint8_t> XaAdpcmEncodeFrom(const int16_t* pcm, size_t count, float& previous, float& before);
// One raw block: the two history values (most recent first) and 28 samples.
std::vector<uint8_t> XaRawBlock(int16_t previous, int16_t before, const int16_t* samples);

} // namespace kltools
