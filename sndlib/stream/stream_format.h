// Sound stream files: a run of chunks {id, size, payload} read by the
// foundation's chunk reader. Ids are four ASCII characters (compared as
// big-endian words); the size counts the 8-byte head and is little-endian,
// as the reader reads it. Payload words are big-endian like the rest of the
// sound data. The runtime, the writer and the fuzz target share this file.
#pragma once
#include "platform/os_types.h"

namespace SndStream {

constexpr u32 FourCc(char a, char b, char c, char d) {
    return u32(u8(a)) << 24 | u32(u8(b)) << 16 | u32(u8(c)) << 8 | u32(u8(d));
}
constexpr u32 kHeaderId = FourCc('S', 'C', 'H', 'l'); // payload: a tagged patch ("PT", 2 bytes, tags)
constexpr u32 kDataId = FourCc('S', 'C', 'D', 'l');
constexpr u32 kEndId = FourCc('S', 'C', 'E', 'l');   // ends a request's source
static_assert(kHeaderId == 0x5343486C && kDataId == 0x5343446C && kEndId == 0x5343456C);
// What the chunk reader is told to stop at: the end id as its little-endian read gives it.
constexpr u32 kReaderEndMarker = 0x6C454353;
static_assert(kReaderEndMarker == (kEndId >> 24 | (kEndId >> 8 & 0xFF00) | (kEndId << 8 & 0xFF0000) | kEndId << 24));

constexpr u32 kChunkHead = 8;
constexpr int kMaxChannels = 6;
// Data chunk payload: u32 samples per channel, then one u32 offset per
// channel counted from the end of the offset table, then the coded data.
constexpr u32 kDataCountOffset = kChunkHead;
constexpr u32 kDataTableOffset = kChunkHead + 4;
constexpr u32 DataTableEnd(int channels) { return kDataTableOffset + 4 * u32(channels); }

// XA ADPCM channel data in a data chunk opens with the decoder's history at
// the chunk's first sample (two big-endian 16-bit values, the most recent first).
constexpr u32 kXaHistoryBytes = 4;

inline u32 ReadBe32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }
inline u32 ReadLe32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

// The speech codec (codecs 4 and 22) has no fixed size, but it has a least
// one: every frame of 432 samples carries its 12 coefficient indices (64
// bits) and four subframes of lag, gains and excitation (18 bits each, 2 more
// at reduced bandwidth, and at least one 14-bit zero run for the 54 values
// of a reduced subframe, two for the 108 of a full one), 200 bits at the
// fewest. A packet's data opens with a byte the decoder skips, and a packet
// restarts the decoder on a frame, so a cut frame still costs a whole one.
constexpr u32 kSprelFrameSamples = 432;
constexpr u32 kSprelFewestFrameBytes = 25;
constexpr u32 kSprelPacketLeadBytes = 1;

// The fewest bytes of coded data a channel needs for `samples` (exact for
// PCM and XA), or 0 when the codec has no known size here.
inline u32 ChannelBytes(int codec, u32 samples) {
    if (codec == 7) return 2 * samples;
    if (codec == 10) return kXaHistoryBytes + (samples + 27) / 28 * 15;
    if (codec == 4 || codec == 22)
        return kSprelPacketLeadBytes + (samples + kSprelFrameSamples - 1) / kSprelFrameSamples * kSprelFewestFrameBytes;
    return 0;
}

} // namespace SndStream
