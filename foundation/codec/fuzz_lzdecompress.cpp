// Fuzz target: any bytes as a compressed block, decoded into a destination of
// the stated size (capped); decoding must fail cleanly or produce bytes.
#include "foundation/codec/compressed_block.h"

#include <cstring>

namespace {
unsigned char sOut[1 << 20]; // reused: a fresh zeroed buffer per input would dominate the run time
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(LZHeader)) {
        LZStatus s = LZDecompressChecked(data, static_cast<unsigned>(size), nullptr, 0);
        return s.Ok() ? 1 : 0;
    }
    LZHeader h;
    std::memcpy(&h, data, sizeof h);
    unsigned capacity = h.mUncompressedSize < sizeof sOut ? h.mUncompressedSize : sizeof sOut;
    LZStatus s = LZDecompressChecked(data, static_cast<unsigned>(size), sOut, capacity);
    if (s.Ok() && s.mSize > capacity) __builtin_trap();
    return 0;
}
