// Writes texture palette files (platform/gx/tpl_format.h) from RGBA8 images
// or ready-encoded texels, for tests, fuzz seeds, the sample disc and the
// boot notices.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct TplImageDesc {
    uint32_t mFormat = 0; // a GXTexFmt
    uint16_t mWidth = 0, mHeight = 0;
    std::vector<uint8_t> mTexels;    // one level, encoded in mFormat
    uint16_t mPaletteFormat = 0;     // indexed formats only: a GXTlutFmt
    std::vector<uint16_t> mPalette;  // indexed formats only
};

// An image encoded from RGBA8 (rows top first) in a direct-colour format.
TplImageDesc TplImageFromRgba(uint32_t format, int width, int height, const std::vector<uint8_t>& rgba);
// An indexed image: one index a texel (rows top first) and its palette.
TplImageDesc TplIndexedImage(uint32_t format, int width, int height, const std::vector<uint16_t>& indices,
                             uint16_t paletteFormat, const std::vector<uint16_t>& palette);

// The file: header, records, then each image and palette at a 32-byte offset.
std::vector<uint8_t> WritePalette(const std::vector<TplImageDesc>& images);

} // namespace kltools
