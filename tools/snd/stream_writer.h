// Our writer of sound stream files: per section a header chunk (a tagged
// patch with codec, channels, rate and sample count), data chunks of 16-bit
// PCM or XA ADPCM, and an end chunk. Layout from sndlib/stream/stream_format.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kltools {

// Named apart from the track streamer's section description: two classes of one name in
// one namespace break the link (their inline members merge).
struct SoundStreamSpec {
    uint8_t mCodec = 7;             // 7 16-bit PCM, 10 XA ADPCM
    uint16_t mSampleRate = 32000;
    std::vector<std::vector<int16_t>> mChannels; // the samples of each channel, all the same length
    int mChunkSamples = 1024;       // per data chunk (XA: rounded up to whole blocks)
    uint16_t mRenderMask = 0x4;     // software voices
    bool mWriteCodecTag = true;     // false: the header leaves the codec to its default
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> mExtraTags;
};

// One chunk: the id's four characters, the little-endian size (head included), the payload.
void AppendStreamChunk(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& payload);
// The header chunk of a section.
std::vector<uint8_t> StreamHeaderChunk(const SoundStreamSpec& s);
// Data chunks of samples [first, first + count) of every channel; XA data
// continues from the decoder history at `first`.
std::vector<uint8_t> StreamDataChunk(const SoundStreamSpec& s, size_t first, size_t count);
// Sections back to back, each header followed by its data chunks; the end chunk last.
std::vector<uint8_t> WriteStream(const std::vector<SoundStreamSpec>& sections, bool endChunk = true);
// Zero bytes up to the next multiple of `align`.
void PadStream(std::vector<uint8_t>& out, size_t align);

// A sine tone of `hz` at `rate`, `count` samples, peak `amplitude`.
std::vector<int16_t> ToneSamples(double hz, int rate, size_t count, int amplitude);

} // namespace kltools
