// The streaming reader: a queue of sources (files from an offset, memory
// blocks) read continuously into one ring buffer in the caller's memory,
// split into chunks that filters route by id to taps; consumers take chunks
// from their tap and release them, and released space is refilled at once.
// Reading runs in file-system completion callbacks; no thread of its own.
#pragma once
#include "platform/os_types.h"

// A chunk: little-endian id and size; the size counts this header and stays
// below 2^24. While a chunk waits in a tap, the size's top byte holds the tap
// number (STREAM_get clears it). Chunks lie wherever the data puts them, so
// the record is packed: its fields may be read at any address.
struct __attribute__((packed)) STREAMCHUNKHDR {
    u32 mId;
    u32 mSize;
};
static_assert(sizeof(STREAMCHUNKHDR) == 8 && alignof(STREAMCHUNKHDR) == 1);

constexpr u32 kStreamWrapMarker = 0xFFFFFFFF;   // written by the reader: continue at the ring start
constexpr u32 kStreamReleasedChunk = 0xFFFFFFFE; // written by the reader: released or dropped
constexpr u32 kStreamMaxChunkSize = 1u << 24;    // sizes at or above are damage
constexpr u32 kStreamMagic = 0x4D525453;
constexpr int kStreamMinBuffer = 6144;
constexpr int kStreamMaxRequests = 256;
constexpr int kStreamMaxFilters = 16;
constexpr int kStreamNameSize = 254;              // characters of a file name, terminator included

// Stream states.
constexpr int STREAM_IDLE = 0;
constexpr int STREAM_READING = 1;
constexpr int STREAM_WAITING = 2; // for space

struct TAPSTRUCTtag;
// A stream is named by the handle of its tap 1; other taps by their own handles.
typedef TAPSTRUCTtag* STREAMHANDLE;

// Bytes the stream needs besides its ring buffer, for a block that starts
// on a 32-byte boundary. Larger than the console's (records hold native
// pointers and the host mutex).
int STREAM_overhead(int requests, int filters, int taps);
// Null unless 2 <= requests <= 256, 1 <= filters <= 16, 1 <= taps <= filters
// and at least 6,144 bytes of ring are left. The block must outlive the stream.
STREAMHANDLE STREAM_create(int requests, int filters, int taps, void* memory, int size);
// Only while idle. index 1..filters; tap 1..taps, or -1 / -2 to drop what
// matches; the last filter keeps mask and value 0 (the catch-all). 1 when set.
int STREAM_setfilter(STREAMHANDLE h, int index, u32 mask, u32 value, int tap);
void STREAM_setpriority(STREAMHANDLE h, int normal, int urgent);
void STREAM_setgreedylevel(STREAMHANDLE h, int level);
void STREAM_setgreedystate(STREAMHANDLE h, int on);
STREAMHANDLE STREAM_taphandle(STREAMHANDLE h, int n); // null outside 1..taps
// A request id (256 or more), or 0 when no request is free (or the name does
// not fit in 253 characters). Read from offset until a chunk with id endId.
int STREAM_queuefile(STREAMHANDLE h, const char* name, int offset, int endId);
// size 0: the chunks from data up to and including the first with id endId;
// a walk that meets a size below 8 or above the ring is refused (0).
int STREAM_queuemem(STREAMHANDLE h, void* data, int size, int endId);
STREAMCHUNKHDR* STREAM_get(STREAMHANDLE tap); // null when none waits
void STREAM_release(STREAMHANDLE tap, STREAMCHUNKHDR* chunk);
int STREAM_gettable(STREAMHANDLE tap); // bytes waiting in the tap
int STREAM_state(STREAMHANDLE h);
int STREAM_isendofstream(STREAMHANDLE tap); // idle and nothing waits in the tap
int STREAM_buffersize(STREAMHANDLE h);
void STREAM_cancelrequest(STREAMHANDLE h, int id);
void STREAM_kill(STREAMHANDLE h);
void STREAM_destroy(STREAMHANDLE h);

namespace Uq::Endian {
// 1 to 4 little-endian bytes; any other count gives 0.
u32 little_get(const void* p, int bytes);
} // namespace Uq::Endian
