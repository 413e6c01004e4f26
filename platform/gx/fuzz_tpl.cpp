// Fuzz target: a palette file from arbitrary bytes, placed at the end of its
// buffer so an over-read trips the sanitizer; a bound file's every image is
// taken as a texture object and its first texel and palette entry read.
#include "platform/gx/tpl.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    TPLPalette palette;
    char fault[160];
    if (!TPLBind(&palette, bytes.data(), u32(size), "fuzz.tpl", fault, sizeof fault)) return 0;
    unsigned sum = 0;
    for (u32 id = 0; id < palette.mNumImages; ++id) {
        GXTexObj texture;
        GXTlutObj lookup;
        TplImageRecord r{};
        if (!TPLGet(&palette, id, &r)) __builtin_trap();
        if (TPLGetGXTexObjFromPalette(&palette, &texture, id)) {
            sum += static_cast<const uint8_t*>(texture.mImage)[r.mImageSize - 1];
        } else if (TPLGetGXTexObjFromPaletteCI(&palette, &texture, &lookup, 0, id)) {
            sum += static_cast<const uint8_t*>(lookup.mData)[2 * lookup.mEntries - 1];
            sum += static_cast<const uint8_t*>(texture.mImage)[r.mImageSize - 1];
        }
    }
    volatile unsigned sink = sum; // keeps the reads
    (void)sink;
    return 0;
}
