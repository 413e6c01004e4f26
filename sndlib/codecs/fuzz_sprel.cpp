// Fuzz target: any bytes as speech-codec data, with or without a stream
// header and frame markers, decoded in uneven calls.
#include "sndlib/codecs/sprel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    int version = data[0] & 1, header = (data[0] >> 1) & 1;
    int frames = (data[1] << 8 | data[2]) % 3000;
    size_t n = size - 3;
    // At the end of its own block, so a read past the data trips the sanitizer.
    u8* block = static_cast<u8*>(std::malloc(n ? n : 1));
    if (n) std::memcpy(block, data + 3, n);
    Snd::CSprelBLKDecf d;
    d.SetCodecVersion(version);
    Snd::SPRELFSTATE s{0, 0, header};
    d.SetState(&s, 0);
    std::vector<float> out(3000);
    d.Feed(block, static_cast<int>(n), frames);
    int step = 1 + frames % 500;
    for (int got = 1; got > 0;) {
        float* at = out.data();
        got = d.Decode(&at, step);
    }
    std::free(block);
    return 0;
}
