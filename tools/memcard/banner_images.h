// Our own images for the console's save banner: a 192 x 64 banner and one
// 48 x 48 icon in the banner's pixel format (16-bit, opaque 5-5-5 colour
// with the top bit set, big-endian, in 4 x 4 tiles), drawn from a few bands
// of the game's colours.
#pragma once
#include <cstdint>
#include <vector>

namespace kltools {

constexpr unsigned kBannerWidth = 192, kBannerHeight = 64;
constexpr unsigned kIconSide = 48;

// One opaque pixel from 8-bit colour.
uint16_t BannerPixel(unsigned r, unsigned g, unsigned b);
// width x height pixels of colour(x, y) as 4 x 4 tiles, two bytes each.
std::vector<uint8_t> TileImage(unsigned width, unsigned height, uint16_t (*colour)(unsigned x, unsigned y));
std::vector<uint8_t> WriteBannerImage();
std::vector<uint8_t> WriteIconImage();

} // namespace kltools
