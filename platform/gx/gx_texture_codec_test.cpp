// The tiled texture codec: hand-made tiles decode to the texels worked out
// by hand (tile order, texel order, CMPR blocks, palettes), every encodable
// format survives a round trip, and short or unknown input is refused.
#include "platform/gx/gx_texture_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gx/gx.h"

namespace {

// Checks the codec from two directions: tiles built byte by byte are decoded and compared with
// channel values worked out by hand, and pseudo-random images are encoded, decoded and encoded
// again. The hand-built tiles pin down the layout itself, which a round trip cannot do, because an
// encoder and a decoder that share a mistake still agree. Each test builds its own buffers, so
// they run in any order.
struct Texel {
    int r, g, b, a;
};

// The caller keeps x below width and y inside the image, as nothing is checked here. Channels
// widen from u8 to int so that a failed comparison prints numbers, not characters.
Texel At(const std::vector<u8>& rgba, u32 width, u32 x, u32 y) {
    const u8* p = &rgba[4 * (y * width + x)];
    return Texel{p[0], p[1], p[2], p[3]};
}

// EXPECT rather than ASSERT, so one wrong texel reports all of its bad channels, each labelled
// with what.
void ExpectTexel(const Texel& t, int r, int g, int b, int a, const char* what) {
    EXPECT_EQ(t.r, r) << what;
    EXPECT_EQ(t.g, g) << what;
    EXPECT_EQ(t.b, b) << what;
    EXPECT_EQ(t.a, a) << what;
}

TEST(GxTextureCodec, I8TilesRunAcrossThenDown) {
    // 16 x 8 texels = 2 x 2 tiles of 8 x 4; each byte = tile x 32 + place in tile.
    std::vector<u8> image(128);
    // Byte values 0 to 127 are all different, so a texel fetched from the wrong place cannot match
    // by chance.
    for (u32 i = 0; i < 128; ++i) image[i] = static_cast<u8>(i);
    std::vector<u8> rgba(16 * 8 * 4);
    ASSERT_TRUE(GxDecodeTexture(GX_TF_I8, 16, 8, image.data(), 128, nullptr, 0, 0, rgba.data()));
    for (u32 y = 0; y < 8; ++y) {
        for (u32 x = 0; x < 16; ++x) {
            // Two tiles span the 16 texels, hence the factor 2. Texel (9, 5) lies in tile 1 * 2 +
            // 1 = 3, at row 1 and column 1 of it, so it must read 3 * 32 + 8 + 1 = 105.
            const int tile = (y / 4) * 2 + x / 8;
            const int expect = tile * 32 + (y % 4) * 8 + x % 8;
            ASSERT_EQ(At(rgba, 16, x, y).r, expect) << x << "," << y;
            ASSERT_EQ(At(rgba, 16, x, y).a, expect);
        }
    }
}

// Stores the word in host byte order, the order the codec reads; memcpy needs no alignment of p.
void PutWord(u8* p, u16 v) { std::memcpy(p, &v, 2); }

TEST(GxTextureCodec, CmprFourAndThreeColourBlocks) {
    u8 tile[32] = {};
    // Top-left: red over blue, four colours; row 0 uses indices 0, 1, 2, 3.
    PutWord(tile, 0xF800);
    PutWord(tile + 2, 0x001F);
    // 0x1B is 00 01 10 11 in binary and the leftmost texel takes the top two bits, so one byte
    // exercises all four indices.
    tile[4] = 0x1B;
    // Top-right: blue under red, three colours; row 0 indices 0, 1, 2, 3.
    PutWord(tile + 8, 0x001F);
    // The order of the end points picks the mode: the first word, 0x001F, is not above the second,
    // 0xF800, so index 2 becomes the midpoint and index 3 transparent.
    PutWord(tile + 10, 0xF800);
    tile[12] = 0x1B;
    // Bottom-left green, bottom-right white, all index 0.
    PutWord(tile + 16, 0x07E0);
    PutWord(tile + 18, 0x07E0);
    PutWord(tile + 24, 0xFFFF);
    PutWord(tile + 26, 0x0000);
    std::vector<u8> rgba(8 * 8 * 4);
    ASSERT_TRUE(GxDecodeTexture(GX_TF_CMPR, 8, 8, tile, sizeof(tile), nullptr, 0, 0, rgba.data()));
    ExpectTexel(At(rgba, 8, 0, 0), 255, 0, 0, 255, "4-colour c0");
    ExpectTexel(At(rgba, 8, 1, 0), 0, 0, 255, 255, "4-colour c1");
    ExpectTexel(At(rgba, 8, 2, 0), 170, 0, 85, 255, "4-colour 2/3 c0 + 1/3 c1");
    ExpectTexel(At(rgba, 8, 3, 0), 85, 0, 170, 255, "4-colour 1/3 c0 + 2/3 c1");
    ExpectTexel(At(rgba, 8, 5, 0), 255, 0, 0, 255, "3-colour c1");
    // (255 + 0) / 2 rounds down to 127 in both red and blue.
    ExpectTexel(At(rgba, 8, 6, 0), 127, 0, 127, 255, "3-colour half way");
    ExpectTexel(At(rgba, 8, 7, 0), 0, 0, 0, 0, "3-colour transparent");
    // The index bytes after tile[12] stay zero, so the rows below the first take the first end
    // point, blue.
    ExpectTexel(At(rgba, 8, 4, 1), 0, 0, 255, 255, "row 1 of the top-right block: index 0");
    ExpectTexel(At(rgba, 8, 2, 6), 0, 255, 0, 255, "bottom-left block");
    ExpectTexel(At(rgba, 8, 6, 6), 255, 255, 255, 255, "bottom-right block");
}

TEST(GxTextureCodec, C8WithRgb5a3Palette) {
    u8 tile[32];
    // Every row holds indices 0 to 7, so a texel's x is its palette index whatever its row.
    for (u32 i = 0; i < 32; ++i) tile[i] = static_cast<u8>(i % 8);
    // A set top bit means opaque RGB555. 0x3ABC has it clear: the alpha bits 011 repeat to
    // 01101101 = 109, and the nibbles A, B, C double to 170, 187, 204.
    const u16 palette[5] = {0xFC00, 0x3ABC, 0x83E0, 0x0000, 0x801F}; // red, a=3 (A, B, C), green, clear, blue
    std::vector<u8> rgba(8 * 4 * 4);
    ASSERT_TRUE(GxDecodeTexture(GX_TF_C8, 8, 4, tile, sizeof(tile), palette, 5, GX_TL_RGB5A3, rgba.data()));
    ExpectTexel(At(rgba, 8, 0, 0), 255, 0, 0, 255, "opaque RGB555");
    ExpectTexel(At(rgba, 8, 1, 2), 170, 187, 204, 109, "3-bit alpha with RGB444");
    ExpectTexel(At(rgba, 8, 2, 3), 0, 255, 0, 255, "entry 2");
    ExpectTexel(At(rgba, 8, 4, 1), 0, 0, 255, 255, "entry 4");
    // The palette has 5 entries, so index 5 is the first one outside it.
    ExpectTexel(At(rgba, 8, 5, 0), 0, 0, 0, 0, "index past the palette");
}

TEST(GxTextureCodec, FirstTexelOfEachFormat) {
    struct Case {
        const char* name;
        u32 format;
        // Words are spelled low byte first: {0xC0, 0x80} is the IA8 word 0x80C0, with alpha 0x80 =
        // 128 and intensity 0xC0 = 192.
        std::vector<u8> bytes; // the start of the first tile
        Texel expect;
    } cases[] = {
        {"I4 high nibble first", GX_TF_I4, {0xA5}, {170, 170, 170, 170}},
        {"IA4 alpha high", GX_TF_IA4, {0x3C}, {204, 204, 204, 51}},
        {"IA8 alpha high byte", GX_TF_IA8, {0xC0, 0x80}, {192, 192, 192, 128}},
        {"A8 reads as intensity", GX_TF_A8, {0x7F}, {127, 127, 127, 127}},
        {"R8 reads as intensity", GX_TF_R8, {0x33}, {51, 51, 51, 51}},
        {"RGB565", GX_TF_RGB565, {0x1F, 0xF8}, {255, 0, 255, 255}},
        {"RGB5A3 opaque", GX_TF_RGB5A3, {0x00, 0xFC}, {255, 0, 0, 255}},
        {"RGBA8 halves", GX_TF_RGBA8, [] {
             // 34 bytes reach just past the first 32-byte half, far enough to hold the first
             // texel's pair in each half.
             std::vector<u8> v(34, 0);
             v[0] = 0x40, v[1] = 0x11, v[32] = 0x22, v[33] = 0x33; // A, R ... G, B
             return v;
         }(), {0x11, 0x22, 0x33, 0x40}},
        {"Z8", GX_TF_Z8, {0x9A}, {0, 0, 0x9A, 255}},
        {"Z16", GX_TF_Z16, {0x34, 0x12}, {0, 0x12, 0x34, 255}},
        {"Z24X8", GX_TF_Z24X8, [] {
             std::vector<u8> v(34, 0);
             v[0] = 0xEE, v[1] = 0x12, v[32] = 0x34, v[33] = 0x56;
             return v;
         }(), {0x12, 0x34, 0x56, 255}},
    };
    for (const Case& c : cases) {
        // A 1 x 1 image still takes a whole tile, so the buffer has room for the bytes copied
        // below; the size check stops the test before a memcpy could overrun.
        std::vector<u8> image(GxTexImageSize(c.format, 1, 1), 0);
        ASSERT_GE(image.size(), c.bytes.size()) << c.name;
        std::memcpy(image.data(), c.bytes.data(), c.bytes.size());
        std::vector<u8> rgba(4);
        ASSERT_TRUE(GxDecodeTexture(c.format, 1, 1, image.data(), static_cast<u32>(image.size()), nullptr, 0, 0, rgba.data()))
            << c.name;
        ExpectTexel(At(rgba, 1, 0, 0), c.expect.r, c.expect.g, c.expect.b, c.expect.a, c.name);
    }
    // Indexed: C4 high nibble first; C14X2 ignores the top two bits; IA8 palette entries.
    const u16 palette[4] = {0x0010, 0x2040, 0x3060, 0xFF80};
    // 0x31 has high nibble 3, giving entry 0xFF80 and intensity 0x80. {0x02, 0xC0} is the word
    // 0xC002; without its top two bits it is index 2, entry 0x3060, intensity 0x60.
    const struct {
        u32 format;
        std::vector<u8> bytes;
        int intensity;
    } indexed[] = {{GX_TF_C4, {0x31}, 0x80}, {GX_TF_C14X2, {0x02, 0xC0}, 0x60}};
    for (const auto& c : indexed) {
        std::vector<u8> image(32, 0);
        std::memcpy(image.data(), c.bytes.data(), c.bytes.size());
        std::vector<u8> rgba(4);
        ASSERT_TRUE(GxDecodeTexture(c.format, 1, 1, image.data(), 32, palette, 4, GX_TL_IA8, rgba.data()));
        EXPECT_EQ(rgba[0], c.intensity);
    }
}

TEST(GxTextureCodec, EncodedImagesDecodeBack) {
    // Odd sizes leave part tiles; every format's quantised values survive again.
    constexpr u32 w = 13, h = 7;
    std::vector<u8> rgba(w * h * 4);
    // A fixed seed makes every run see the same image. The byte comes from bits 16 to 23, because
    // the low bits of such a generator repeat after short periods.
    u32 seed = 12345;
    for (u8& b : rgba) {
        seed = seed * 1103515245 + 12345;
        b = static_cast<u8>(seed >> 16);
    }
    for (u32 format : {GX_TF_I4, GX_TF_I8, GX_TF_IA4, GX_TF_IA8, GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_RGBA8, GX_TF_A8, GX_TF_R8,
                       GX_TF_CMPR}) {
        const u32 size = GxTexImageSize(format, w, h);
        std::vector<u8> once(size), twice(size), decoded(rgba.size());
        ASSERT_EQ(GxEncodeTexture(format, w, h, rgba.data(), once.data(), size), size) << format;
        ASSERT_TRUE(GxDecodeTexture(format, w, h, once.data(), size, nullptr, 0, 0, decoded.data()));
        // The only format here that keeps all 8 bits of four channels, so its decoded image must
        // equal the input exactly.
        if (format == GX_TF_RGBA8) {
            EXPECT_EQ(decoded, rgba);
        }
        if (format == GX_TF_CMPR) continue; // lossy end points: decode checked by hand above
        ASSERT_EQ(GxEncodeTexture(format, w, h, decoded.data(), twice.data(), size), size);
        // The first encoding may lose precision, so the encodings are compared instead: once
        // values are quantised, encoding them again must change nothing.
        EXPECT_EQ(once, twice) << "format 0x" << std::hex << format;
    }
    std::vector<u16> indices(w * h);
    // Indices stay below 16 so that they also fit the 4 bits of C4.
    for (u32 i = 0; i < indices.size(); ++i) indices[i] = static_cast<u16>(i % 16);
    std::vector<u16> palette(16);
    // Alpha is 0xFF and intensity is index * 16, so the decoded red identifies the index: 5 gives
    // 80.
    for (u32 i = 0; i < 16; ++i) palette[i] = static_cast<u16>(0xFF00 | i * 16);
    for (u32 format : {GX_TF_C4, GX_TF_C8, GX_TF_C14X2}) {
        const u32 size = GxTexImageSize(format, w, h);
        std::vector<u8> image(size), decoded(w * h * 4);
        ASSERT_EQ(GxEncodeIndexed(format, w, h, indices.data(), image.data(), size), size);
        ASSERT_TRUE(GxDecodeTexture(format, w, h, image.data(), size, palette.data(), 16, GX_TL_IA8, decoded.data()));
        for (u32 i = 0; i < w * h; ++i) ASSERT_EQ(decoded[4 * i], (i % 16) * 16) << "format " << format << " texel " << i;
    }
}

TEST(GxTextureCodec, ShortOrUnknownInputIsRefused) {
    std::vector<u8> image(GxTexImageSize(GX_TF_RGBA8, 8, 8));
    std::vector<u8> rgba(8 * 8 * 4, 0xAA);
    // A single missing byte is enough for a refusal, and the 0xAA fill shows that nothing was
    // written before it.
    EXPECT_FALSE(GxDecodeTexture(GX_TF_RGBA8, 8, 8, image.data(), static_cast<u32>(image.size() - 1), nullptr, 0, 0, rgba.data()));
    EXPECT_EQ(rgba[0], 0xAA) << "left as it was";
    EXPECT_FALSE(GxDecodeTexture(0x3F, 8, 8, image.data(), static_cast<u32>(image.size()), nullptr, 0, 0, rgba.data()));
    EXPECT_EQ(GxTexImageSize(0x3F, 8, 8), 0u);
    // 8 x 8 I8 needs two 32-byte tiles, 64 bytes, but only 16 are offered.
    EXPECT_EQ(GxEncodeTexture(GX_TF_I8, 8, 8, rgba.data(), image.data(), 16), 0u);
    EXPECT_EQ(GxEncodeTexture(GX_TF_C8, 8, 8, rgba.data(), image.data(), static_cast<u32>(image.size())), 0u);
    // Sizes round up to whole tiles; a mip chain adds its halved levels.
    EXPECT_EQ(GxTexImageSize(GX_TF_I8, 9, 5), 4u * 32);
    EXPECT_EQ(GxTexImageSize(GX_TF_CMPR, 8, 8), 32u);
    // 8 x 8 takes four 64-byte tiles, 4 x 4 takes one, and 2 x 2 is still padded to one.
    EXPECT_EQ(GxTexMipChainSize(GX_TF_RGBA8, 8, 8, 3), 4u * 64 + 64 + 64);
}

} // namespace
