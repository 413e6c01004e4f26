// Our DSP-ADPCM encoder: 16-bit PCM into 8-byte frames with 8 predictor
// pairs fitted to the sound, plus the decoder's start and loop records. The
// frame layout and the sample formula are the runtime's (platform/ax).
#pragma once
#include "platform/ax/dsp_adpcm_format.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kltools {

struct DspAdpcmSound {
    std::vector<uint8_t> mData; // DspAdpcmBytesFor(count) bytes; the last frame padded with silence
    AXAdpcmInfo mInfo;          // the pairs, gain 0, the first frame's header byte, history 0
    AXAdpcmLoopInfo mLoop;      // all 0 when mHasLoop is false
    bool mHasLoop = false;
};

// `loopStart` is a sample index, or -1 for none; an index outside the sound
// gives no loop record. Deterministic: the same samples give the same bytes.
DspAdpcmSound DspAdpcmEncode(const int16_t* pcm, size_t count, int64_t loopStart = -1);

// The decoder's reference: `count` samples of `data` from the start record,
// as the voice engine plays them without a loop. For tests and tools.
std::vector<int16_t> DspAdpcmDecode(const uint8_t* data, size_t count, const AXAdpcmInfo& info);

} // namespace kltools
