// Fuzz target: any bytes as a memory source of a stream with two taps and a
// dropping filter, taken and released until the stream ends; the first four
// bytes name the end chunk. Memory sources need no file system.
#include "foundation/syslib/stream.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
alignas(32) unsigned char sBlock[1 << 15];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int ring = 6144 + static_cast<int>(data[0]) * 64;
    const int need = STREAM_overhead(4, 3, 2) + ring;
    if (need > static_cast<int>(sizeof sBlock)) return 0;
    STREAMHANDLE h = STREAM_create(4, 3, 2, sBlock, need);
    if (!h) __builtin_trap();
    STREAM_setfilter(h, 1, 0xFF000000, 0x01000000, 1);
    STREAM_setfilter(h, 2, 0x000000FF, 0x00000077, -1);
    STREAM_setfilter(h, 3, 0, 0, 2);
    u32 endId;
    std::memcpy(&endId, data, 4);
    std::vector<uint8_t> source(data + 4, data + size);
    if (!source.empty()) STREAM_queuemem(h, source.data(), static_cast<int>(source.size()), static_cast<int>(endId));
    std::vector<uint8_t> again(data, data + size);
    STREAM_queuemem(h, again.data(), static_cast<int>(again.size()), static_cast<int>(endId));
    for (int round = 0; round < 100000; ++round) {
        bool any = false;
        for (int t = 1; t <= 2; ++t) {
            STREAMHANDLE tap = STREAM_taphandle(h, t);
            while (STREAMCHUNKHDR* c = STREAM_get(tap)) {
                any = true;
                if ((c->mSize >> 24) != 0 || c->mSize < 8) __builtin_trap();
                STREAM_release(tap, c);
            }
        }
        if (!any) break;
    }
    if (STREAM_state(h) != STREAM_IDLE) __builtin_trap(); // memory sources never wait once all is released
    STREAM_destroy(h);
    return 0;
}
