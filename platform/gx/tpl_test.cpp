// Palette files: the writer's file binds and hands out texture objects whose
// texels decode to what was drawn, direct and indexed; each damaged field is
// refused naming the file, its offset and the fault; no cut of a file binds.
#include "platform/gx/tpl.h"

#include "platform/gx/gx_texture_codec.h"
#include "tools/homemenu/home_menu_writer.h"
#include "tools/homemenu/tpl_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using kltools::TplImageDesc;

// Builds palette files with the writer from tools/, binds them with TPLBind and checks both the
// good and the refused outcomes. TplTwoImageFile supplies the shared sample, one direct and one
// indexed image, which the tests decode, damage field by field, or cut short. Expected offsets and
// sizes in the damage table follow from that sample's layout, so a change to its images means
// working them out again. Refused files are bound from a TplAtEnd copy, where the data ends
// exactly with the buffer.
std::vector<uint8_t> TplGradient(int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int i = 0; i < width * height; ++i) {
        rgba[4 * i + 0] = uint8_t(i * 8);
        rgba[4 * i + 1] = uint8_t(255 - i);
        rgba[4 * i + 2] = 0x80;
        rgba[4 * i + 3] = 0xFF;
    }
    return rgba;
}

// For the direct image's 32 texels the gradient's red runs 0, 8, up to 248 without wrapping, so
// each texel has its own colour and a misplaced one shows up.
std::vector<uint8_t> TplTwoImageFile() {
    const TplImageDesc direct = kltools::TplImageFromRgba(GX_TF_RGBA8, 8, 4, TplGradient(8, 4));
    std::vector<uint16_t> indices(8 * 8);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint16_t(i % 16);
    std::vector<uint16_t> palette(16);
    // 0x0421 has the lowest bit of each 5-bit channel set, so entry i is the grey (i, i, i). The
    // largest, 15 * 0x0421 = 0x3DEF, stays clear of the top bit that 0x8000 sets.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint16_t(0x8000 | i * 0x0421);
    return kltools::WritePalette({direct, kltools::TplIndexedImage(GX_TF_C4, 8, 8, indices, GX_TL_RGB5A3, palette)});
}

// The bytes at the very end of their own buffer, so that a read past them trips the sanitizer.
struct TplAtEnd {
    // The pad goes in front rather than behind, which keeps the last data byte the last byte of
    // the vector. An empty input leaves Data() one past the end, valid to pass with size 0 but not
    // to read.
    explicit TplAtEnd(const std::vector<uint8_t>& bytes) : mStore(bytes.size() + 64) {
        if (!bytes.empty()) std::memcpy(mStore.data() + 64, bytes.data(), bytes.size());
    }
    // Aligned as a file read from disc is: the leading pad is a multiple of 32.
    const uint8_t* Data() const { return mStore.data() + 64; }
    std::vector<uint8_t> mStore;
};

// Writes in the host's byte order, which matches the file only on a little-endian host. The caller
// must keep at + 4 within the buffer.
void TplPut32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void TplPut16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }

TEST(TplTest, TheWritersFileBindsAndItsImagesDecodeToWhatWasDrawn) {
    const std::vector<uint8_t> file = TplTwoImageFile();
    TPLPalette palette;
    char fault[160] = "";
    ASSERT_TRUE(TPLBind(&palette, file.data(), u32(file.size()), "two.tpl", fault, sizeof fault)) << fault;
    ASSERT_EQ(palette.mNumImages, 2u);

    GXTexObj texture{};
    GXTlutObj lookup{};
    ASSERT_TRUE(TPLGetGXTexObjFromPalette(&palette, &texture, 0));
    // The refusal comes before either object is initialised, so texture still describes image 0
    // for the checks below.
    EXPECT_FALSE(TPLGetGXTexObjFromPaletteCI(&palette, &texture, &lookup, 0, 0)) << "a direct image has no CI form";
    EXPECT_EQ(texture.mWidth, 8);
    EXPECT_EQ(texture.mHeight, 4);
    std::vector<uint8_t> rgba(8 * 4 * 4);
    // Decoding from texture.mImage, not from the file's bytes, also proves that the object points
    // at the right place.
    ASSERT_TRUE(GxDecodeTexture(texture.mFormat, 8, 4, texture.mImage, GxTexImageSize(GX_TF_RGBA8, 8, 4), nullptr, 0, 0,
                                rgba.data()));
    EXPECT_EQ(rgba, TplGradient(8, 4));

    EXPECT_FALSE(TPLGetGXTexObjFromPalette(&palette, &texture, 1)) << "an indexed image needs its palette";
    // Slot 3 rather than 0, so that a slot number lost on the way would be noticed.
    ASSERT_TRUE(TPLGetGXTexObjFromPaletteCI(&palette, &texture, &lookup, 3, 1));
    EXPECT_EQ(texture.mFormat, GX_TF_C4);
    EXPECT_EQ(texture.mTlut, 3u);
    EXPECT_EQ(lookup.mEntries, 16);
    EXPECT_EQ(lookup.mFormat, GX_TL_RGB5A3);
    std::vector<uint8_t> decoded(8 * 8 * 4);
    ASSERT_TRUE(GxDecodeTexture(GX_TF_C4, 8, 8, texture.mImage, GxTexImageSize(GX_TF_C4, 8, 8),
                                static_cast<const u16*>(lookup.mData), 16, GX_TL_RGB5A3, decoded.data()));
    // Texel 5 uses entry 5: 0x8000 | 5 * 0x0421, opaque RGB555 (5, 5, 5) widened to 8 bits.
    EXPECT_EQ(decoded[4 * 5 + 0], (5 << 3) | (5 >> 2));
    EXPECT_EQ(decoded[4 * 5 + 3], 255);

    // Two images make 2 the first id out of range, the edge where an off-by-one would show.
    EXPECT_FALSE(TPLGetGXTexObjFromPalette(&palette, &texture, 2)) << "past the last image";
    TplImageRecord record{};
    EXPECT_FALSE(TPLGet(&palette, 2, &record));
}

TEST(TplTest, TheLockoutIconIsAnIndexedImageWithAClearCornerAndAnOpaqueCentre) {
    const std::vector<uint8_t> file = kltools::LockoutIconPalette();
    TPLPalette palette;
    char fault[160] = "";
    ASSERT_TRUE(TPLBind(&palette, file.data(), u32(file.size()), "HOMEMENU\\homeBtnIcon.tpl", fault, sizeof fault))
        << fault;
    GXTexObj texture{};
    GXTlutObj lookup{};
    ASSERT_TRUE(TPLGetGXTexObjFromPaletteCI(&palette, &texture, &lookup, 0, 0));
    std::vector<uint8_t> rgba(32 * 32 * 4);
    // Format and palette come from the bound objects, so the test does not depend on which indexed
    // format the writer picks; only the 32x32 size is fixed.
    ASSERT_TRUE(GxDecodeTexture(texture.mFormat, 32, 32, texture.mImage, GxTexImageSize(texture.mFormat, 32, 32),
                                static_cast<const u16*>(lookup.mData), lookup.mEntries, lookup.mFormat, rgba.data()));
    // Byte 3 is the alpha of texel 0, the top left corner.
    EXPECT_EQ(rgba[3], 0) << "corner clear";
    // Row 16, column 16 at four bytes a texel: 4 * 528 = 2112.
    const size_t centre = 4 * (16 * 32 + 16);
    EXPECT_EQ(rgba[centre + 3], 255);
    EXPECT_GT(rgba[centre + 0], 200) << "the red bar crosses the centre";
    EXPECT_LT(rgba[centre + 1], 64);
}

TEST(TplTest, EachDamagedFieldIsRefusedNamingTheFileItsOffsetAndTheFault) {
    // Record 0 at 0x10, record 1 at 0x28; both images and the palette at 32-byte offsets.
    const std::vector<uint8_t> good = TplTwoImageFile();
    // The header and two records take 16 + 2 * 24 = 64 bytes, already a multiple of 32, so the
    // first image follows at 0x40. Its 32 texels of 4 bytes make 128.
    const uint32_t image0 = 0x40, sizeOf0 = GxTexImageSize(GX_TF_RGBA8, 8, 4);
    // Each row overwrites one field of an otherwise good file. The value must pass the checks that
    // run earlier: 200 images stay within the 256 allowed, so the fault comes from the table's 200
    // * 24 = 4800 bytes and is reported at the records offset, 0xC, not at the count. Likewise
    // 0xFFFFFFE0 is a multiple of 32, so it gets past the alignment check and fails on range.
    const struct {
        const char* mWhat;
        size_t mAt;
        int mWidth; // 4 or 2 bytes
        uint32_t mValue;
        const char* mFault;
    } rows[] = {
        {"magic", 0x0, 4, 0x4C50544A, "t.tpl @0x0: tag 0x4C50544A is not a palette file's"},
        {"version", 0x4, 4, 2, "t.tpl @0x4: version 2 is not 1"},
        {"no images", 0x8, 4, 0, "t.tpl @0x8: image count 0 is outside 1..256"},
        {"a huge count", 0x8, 4, 0x10000000, "t.tpl @0x8: image count 268435456 is outside 1..256"},
        {"records past the end", 0x8, 4, 200, "t.tpl @0xC: image records of 4800 bytes at 0x10 runs past the file's"},
        {"records over the header", 0xC, 4, 8, "t.tpl @0xC: image records at 0x8 overlap the header"},
        {"records misaligned", 0xC, 4, 0x11, "t.tpl @0xC: image records offset 0x11 is not 4-byte aligned"},
        {"format", 0x10, 4, 0x7, "t.tpl @0x10: image format 0x7 is not a texture format"},
        {"zero width", 0x14, 2, 0, "t.tpl @0x14: image of 0x4 texels is outside 1..1024 a side"},
        {"too tall", 0x16, 2, 2048, "t.tpl @0x14: image of 8x2048 texels is outside 1..1024 a side"},
        {"image misaligned", 0x18, 4, image0 + 4, "t.tpl @0x18: image offset 0x44 is not 32-byte aligned"},
        {"image past the end", 0x18, 4, 0xFFFFFFE0u, "t.tpl @0x18: image of 128 bytes at 0xFFFFFFE0 runs past the file's"},
        {"image size", 0x1C, 4, sizeOf0 + 32, "t.tpl @0x1C: image size 160 is not the 128 bytes of its format and size"},
        {"a direct image's palette", 0x20, 2, 1, "t.tpl @0x20: direct-colour image names a palette"},
        {"palette format", 0x38, 2, 3, "t.tpl @0x38: palette format 3 is not a palette format"},
        {"no entries", 0x3A, 2, 0, "t.tpl @0x3A: palette of 0 entries is outside 1..16 for its format"},
        {"too many entries", 0x3A, 2, 17, "t.tpl @0x3A: palette of 17 entries is outside 1..16 for its format"},
        {"palette misaligned", 0x3C, 4, 2, "t.tpl @0x3C: palette offset 0x2 is not 32-byte aligned"},
        {"palette past the end", 0x3C, 4, 0x1000, "t.tpl @0x3C: palette of 32 bytes at 0x1000 runs past the file's"},
    };
    for (const auto& r : rows) {
        // A fresh copy for each row, so damage does not add up.
        std::vector<uint8_t> bad = good;
        if (r.mWidth == 4) TplPut32(bad, r.mAt, r.mValue);
        else TplPut16(bad, r.mAt, uint16_t(r.mValue));
        const TplAtEnd placed(bad);
        TPLPalette palette;
        char fault[160] = "";
        EXPECT_FALSE(TPLBind(&palette, placed.Data(), u32(bad.size()), "t.tpl", fault, sizeof fault)) << r.mWhat;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The rows can therefore leave out the file's total size, which ends the "runs past"
        // messages.
        EXPECT_EQ(std::string(fault).rfind(r.mFault, 0), 0u) << r.mWhat << ": " << fault;
        // A refused file must leave the palette unbound, which is what makes the getters turn it
        // down.
        EXPECT_EQ(palette.mData, nullptr) << r.mWhat;
    }
}

TEST(TplTest, NoCutOfAFileBinds) {
    const std::vector<uint8_t> good = TplTwoImageFile();
    // The file's last 32 bytes hold the palette (16 entries of 2 bytes): any shorter cut loses part of it.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Cut 0 is the empty file; the loop stops one byte short of the whole, which would bind.
        const std::vector<uint8_t> part(good.begin(), good.begin() + long(cut));
        const TplAtEnd placed(part);
        TPLPalette palette;
        char fault[160] = "";
        EXPECT_FALSE(TPLBind(&palette, placed.Data(), u32(cut), "cut.tpl", fault, sizeof fault)) << cut;
        // Only the name and the offset's prefix are compared, because the fault changes with the
        // cut: first the header read, then the record table, then an image or the palette.
        EXPECT_EQ(std::string(fault).rfind("cut.tpl @0x", 0), 0u) << cut << ": " << fault;
    }
    TPLPalette palette;
    char fault[160] = "";
    // The size of 64 is a false claim on purpose: null data must count as 0 bytes. The null name
    // brings up the default "palette file".
    EXPECT_FALSE(TPLBind(&palette, nullptr, 64, nullptr, fault, sizeof fault));
    EXPECT_STREQ(fault, "palette file @0x0: cut off: 4 bytes needed, 0 left");
}

} // namespace
