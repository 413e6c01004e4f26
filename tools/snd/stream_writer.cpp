// Stream files from sample data: the header as a tagged patch, the data
// chunks with their offset tables, XA blocks encoded across chunk bounds.
#include "tools/snd/stream_writer.h"

#include "sndlib/bank/bank_format.h"
#include "sndlib/stream/stream_format.h"
#include "tools/snd/sound_bank_writer.h"
#include "tools/snd/xa_adpcm_encode.h"

#include <algorithm>
#include <cmath>

namespace kltools {

namespace {

void Be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void Be16(std::vector<uint8_t>& out, int16_t v) {
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

size_t Length(const SoundStreamSpec& s) { return s.mChannels.empty() ? 0 : s.mChannels[0].size(); }

int16_t Round16(float v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

size_t ChunkStep(const SoundStreamSpec& s) {
    size_t step = static_cast<size_t>(s.mChunkSamples > 0 ? s.mChunkSamples : 1024);
    if (s.mCodec == kCodecXaAdpcm) step = (step + Snd::kXaBlockSamples - 1) / Snd::kXaBlockSamples * Snd::kXaBlockSamples;
    return step;
}

// Where the XA encoding of one channel has got to: the first sample not yet
// encoded (a chunk start) and the decoder history there, before rounding.
struct XaCursor {
    size_t mAt = 0;
    float mPrevious = 0, mBefore = 0;
};

// The coded bytes of samples [first, first + count) of one channel, `first`
// a chunk start at or after the cursor, which is left after the chunk. A
// stream written chunk by chunk carries its cursor along, so each block is
// encoded once: started over for every chunk, the tools' largest streams
// spent most of the sample disc's build re-encoding the chunks before.
std::vector<uint8_t> Coded(const SoundStreamSpec& s, const std::vector<int16_t>& pcm, size_t first, size_t count,
                           XaCursor& cursor) {
    std::vector<uint8_t> out;
    if (s.mCodec != kCodecXaAdpcm) {
        for (size_t i = first; i < first + count; ++i) Be16(out, pcm[i]);
        return out;
    }
    // Each chunk opens with the history the decoder has there, rounded to 16
    // bits as the chunk stores it, and is encoded from that rounded history
    // so the decoder follows the encoder exactly.
    const size_t step = ChunkStep(s);
    std::vector<uint8_t> blocks;
    for (; cursor.mAt < first + count; cursor.mAt += step) {
        cursor.mPrevious = static_cast<float>(Round16(cursor.mPrevious));
        cursor.mBefore = static_cast<float>(Round16(cursor.mBefore));
        size_t n = std::min(step, first + count - cursor.mAt);
        if (cursor.mAt == first) {
            Be16(out, static_cast<int16_t>(cursor.mPrevious));
            Be16(out, static_cast<int16_t>(cursor.mBefore));
        }
        blocks = XaAdpcmEncodeFrom(pcm.data() + cursor.mAt, n, cursor.mPrevious, cursor.mBefore);
    }
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

std::vector<uint8_t> DataChunk(const SoundStreamSpec& s, size_t first, size_t count, std::vector<XaCursor>& cursors) {
    std::vector<std::vector<uint8_t>> coded;
    for (size_t c = 0; c < s.mChannels.size(); ++c) coded.push_back(Coded(s, s.mChannels[c], first, count, cursors[c]));
    std::vector<uint8_t> payload;
    Be32(payload, static_cast<uint32_t>(count));
    uint32_t at = 0;
    for (const std::vector<uint8_t>& c : coded) {
        Be32(payload, at);
        at += static_cast<uint32_t>((c.size() + 3) & ~size_t{3});
    }
    for (std::vector<uint8_t>& c : coded) {
        while (c.size() % 4) c.push_back(0);
        payload.insert(payload.end(), c.begin(), c.end());
    }
    std::vector<uint8_t> out;
    AppendStreamChunk(out, SndStream::kDataId, payload);
    return out;
}

} // namespace

void AppendStreamChunk(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& payload) {
    Be32(out, id);
    uint32_t size = static_cast<uint32_t>(payload.size() + SndStream::kChunkHead);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> StreamHeaderChunk(const SoundStreamSpec& s) {
    std::vector<uint8_t> patch = {kPatchMagic[0], kPatchMagic[1], 0, 0};
    if (s.mWriteCodecTag) AppendValueTag(patch, kTagCodec, s.mCodec, 1);
    AppendValueTag(patch, kTagChannels, static_cast<int64_t>(s.mChannels.size()), 1);
    AppendValueTag(patch, kTagSampleRate, s.mSampleRate, 2);
    AppendValueTag(patch, kTagSampleCount, static_cast<int64_t>(Length(s)), 4);
    AppendValueTag(patch, kTagRenderMask, s.mRenderMask, 2);
    for (const auto& [tag, data] : s.mExtraTags) AppendTag(patch, tag, data);
    patch.push_back(kTagEnd);
    while (patch.size() % 4) patch.push_back(0);
    std::vector<uint8_t> out;
    AppendStreamChunk(out, SndStream::kHeaderId, patch);
    return out;
}

std::vector<uint8_t> StreamDataChunk(const SoundStreamSpec& s, size_t first, size_t count) {
    std::vector<XaCursor> fromStart(s.mChannels.size());
    return DataChunk(s, first, count, fromStart);
}

std::vector<uint8_t> WriteStream(const std::vector<SoundStreamSpec>& sections, bool endChunk) {
    std::vector<uint8_t> out;
    for (const SoundStreamSpec& s : sections) {
        std::vector<uint8_t> h = StreamHeaderChunk(s);
        out.insert(out.end(), h.begin(), h.end());
        const size_t step = ChunkStep(s);
        std::vector<XaCursor> cursors(s.mChannels.size());
        for (size_t at = 0; at < Length(s); at += step) {
            std::vector<uint8_t> d = DataChunk(s, at, std::min(step, Length(s) - at), cursors);
            out.insert(out.end(), d.begin(), d.end());
        }
    }
    if (endChunk) AppendStreamChunk(out, SndStream::kEndId, {});
    return out;
}

void PadStream(std::vector<uint8_t>& out, size_t align) {
    while (align && out.size() % align) out.push_back(0);
}

std::vector<int16_t> ToneSamples(double hz, int rate, size_t count, int amplitude) {
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate)));
    return out;
}

} // namespace kltools
