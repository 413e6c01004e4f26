// Fuzz target: any bytes as XA ADPCM block data, decoded in uneven calls
// with a leftover between them and a second feed.
#include "sndlib/codecs/xa_adpcm.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int frames = (data[0] << 8 | data[1]) % 2000;
    // At the end of its own block, so a read past the data trips the sanitizer.
    u8* block = static_cast<u8*>(std::malloc(size - 2 ? size - 2 : 1));
    if (size > 2) std::memcpy(block, data + 2, size - 2);
    Snd::CUqXABLKDecf d;
    std::vector<float> out(2 + 2000);
    for (int feed = 0; feed < 2; ++feed) {
        d.Feed(block, static_cast<int>(size - 2), frames);
        int step = 1 + (frames % 37);
        for (int got = 1; got > 0;) {
            float* at = out.data() + 2;
            got = d.Decode(&at, step);
        }
    }
    std::free(block);
    return 0;
}
