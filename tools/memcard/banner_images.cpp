/*
 * Draws the banner and the icon by asking a colour function for each pixel and storing the answers
 * tile by tile. The two image functions differ only in size and colour function; TileImage sets
 * the order of pixels and bytes, and BannerPixel packs the colours.
 */
#include "tools/memcard/banner_images.h"

#include <cstddef>

namespace kltools {

uint16_t BannerPixel(unsigned r, unsigned g, unsigned b) {
    // Components must stay within 0 to 255, or they spill into the next field. (200, 30, 30)
    // becomes 25, 3, 3 and packs to 0xE463.
    return uint16_t(0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

std::vector<uint8_t> TileImage(unsigned width, unsigned height, uint16_t (*colour)(unsigned x, unsigned y)) {
    std::vector<uint8_t> out;
    out.reserve(size_t(width) * height * 2);
    // Both sides must be multiples of 4; otherwise the last tiles ask for pixels beyond the edge.
    for (unsigned ty = 0; ty < height; ty += 4)
        for (unsigned tx = 0; tx < width; tx += 4)
            for (unsigned y = ty; y < ty + 4; ++y)
                for (unsigned x = tx; x < tx + 4; ++x) {
                    const uint16_t p = colour(x, y);
                    out.push_back(uint8_t(p >> 8));
                    out.push_back(uint8_t(p));
                }
    return out;
}

std::vector<uint8_t> WriteBannerImage() {
    // A night sky over a kerb of red and white blocks.
    return TileImage(kBannerWidth, kBannerHeight, [](unsigned x, unsigned y) {
        if (y >= 52) return ((x / 16) % 2) ? BannerPixel(230, 230, 230) : BannerPixel(200, 30, 30);
        if (y >= 44) return BannerPixel(60, 60, 70);
        // Here y is at most 43, so green ends at 63 and blue at 146.
        return BannerPixel(10, 20 + y, 60 + 2 * y);
    });
}

std::vector<uint8_t> WriteIconImage() {
    // A kerb corner: red and white quarters on asphalt.
    return TileImage(kIconSide, kIconSide, [](unsigned x, unsigned y) {
        if (x < 8 || y >= 40) return (((x + y) / 8) % 2) ? BannerPixel(230, 230, 230) : BannerPixel(200, 30, 30);
        return BannerPixel(50, 50, 60);
    });
}

} // namespace kltools
