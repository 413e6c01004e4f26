// Fuzz target: the stream file walk (chunk heads, header tags, data chunk
// offset tables) on any bytes, placed at the end of their own allocation so
// any read past them trips the sanitizer.
#include "sndlib/stream/snd_stream.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<u8[]> copy(new u8[size ? size : 1]);
    if (size) std::memcpy(copy.get(), data, size);
    char text[128];
    SNDSTRMI_checkfile(copy.get(), u32(size), "fuzz", text, sizeof text);
    return 0;
}
