// Palette locking: every opaque entry survives lock and unlock exactly,
// translucent ones keep 3-bit alpha and 4-bit colour, and a short palette is
// converted only as far as it goes.
#include "render/assets/texture_plat.h"

#include "platform/gx/gx.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace texture_plat_test {

using namespace TextureInfoPlatInterface;

// The expected values trace the bit layouts. With bit 15 set there are 5 bits a channel, shifted
// up by 3 with no replication, so 31 becomes 0xF8 and not 0xFF.
TEST(PaletteLock, ConvertsBothFormsAtTheirPrecision) {
    EXPECT_EQ(Convert16To32(0xFFFF), 0xFFF8F8F8u);
    EXPECT_EQ(Convert16To32(0x8000 | (31 << 10)), 0xFF0000F8u); // red in bits 0-7
    // Bit 15 is clear, so bits 12-14 are alpha and each channel has 4 bits: 7 << 5 gives 0xE0 and
    // 15 << 4 gives 0xF0.
    EXPECT_EQ(Convert16To32(0x7F00), 0xE00000F0u);             // alpha 7, red 15
    EXPECT_EQ(Convert32To16(0xF0000000u), 0x8000);              // 0xF0 and above is opaque
    // One step below the opaque threshold: 0xEF keeps its top 3 bits as alpha 7, and red 0xFF
    // drops to 15.
    EXPECT_EQ(Convert32To16(0xEF0000FFu), 0x7F00);
    // The counter is 32 bits wide because a u16 could never reach 0x10000. The round trip holds
    // since the highest translucent alpha, 0xE0, stays below the 0xF0 at which a colour turns
    // opaque.
    for (u32 c = 0; c < 0x10000; ++c) {
        const u16 back = Convert32To16(Convert16To32(u16(c)));
        ASSERT_EQ(back, u16(c)) << c; // both forms round-trip
    }
}

// The sizes cover a full palette, a short one, one larger than the 256 entries a lock holds, and
// an odd one: 7 bytes hold 3 entries, and the seventh byte must stay untouched.
TEST(PaletteLock, UnlockKeepsEntriesAndAShortPaletteIsNotOverrun) {
    struct Case {
        u32 mPaletteSize, mEntries;
    } cases[] = {{512, 256}, {32, 16}, {1024, 256}, {7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mPaletteSize);
        std::vector<u8> bytes(c.mPaletteSize + 16, 0xAB); // a guard after the palette
        for (u32 i = 0; i < c.mEntries; ++i) {
            // Odd entries are opaque and even ones translucent, so both forms occur in each
            // palette: entry 1 is 0x8061 and entry 2 is 0x0106. The mask keeps bit 15 clear for
            // the largest even entries, whose product passes 0x7FFF.
            const u16 e = u16(i % 2 ? 0x8000 | (i * 97) : (i * 131) & 0x7FFF);
            std::memcpy(&bytes[2 * i], &e, 2);
        }
        // The copy includes the guard and, for the 1024-byte case, the half of the palette beyond
        // entry 255, so the final comparison also catches writes past the converted entries.
        const std::vector<u8> before = bytes;
        static TextureInfo info;
        std::memset(&info, 0, sizeof(info));
        info.mPaletteSize = c.mPaletteSize;
        // The palette address must fit a 4-byte slot: keep it in static storage.
        alignas(4) static u8 store[2048];
        std::memcpy(store, bytes.data(), bytes.size());
        info.mPaletteData.Set(store);
        u32* colours = LockPalette(&info);
        ASSERT_NE(colours, nullptr);
        // The tail has to be checked before unlocking: were these zeros written back, they would
        // replace the 0xAB bytes behind a short palette.
        for (u32 i = c.mEntries; i < 256; ++i) ASSERT_EQ(colours[i], 0u) << i;
        UnlockPalette(&info, colours);
        EXPECT_EQ(std::memcmp(store, before.data(), before.size()), 0);
    }
    TextureInfo none;
    std::memset(&none, 0, sizeof(none));
    EXPECT_EQ(LockPalette(&none), nullptr);
}

// One row holds the inputs, then what the first texture object and the first palette must come out
// as. An mPaletteEntries of 0 means that no valid palette is expected.
struct SetImageCase {
    const char* mWhat;
    u32 mFormat;
    s16 mWidth, mHeight;
    u8 mWrapBits;
    s8 mLevels, mLowerLod;
    u32 mClass;
    u8 mFilterBits, mPaletteKind;
    bool mUnfiltered;
    // expected
    u8 mWrapS, mWrapT, mMinFilter, mMagFilter, mAniso;
    f32 mMaxLod, mBias;
    u16 mPaletteEntries;
};

// The highest level is the level count less 1 and less the lowering: 4 levels lowered by 1 give 2.
// For 2 levels lowered by 1 that would be 0, and the result is held at 1. Wrap bit 1 asks for
// repeat in S and bit 2 in T, but a width of 48 is no power of two and clamps.
TEST(SetImage, ChoosesWrapLevelsBiasAndPalettes) {
    const SetImageCase cases[] = {
        {"repeat on 48 wide clamps", 4, 48, 64, 3, 1, 0, 0, 0, 0, false, GX_CLAMP, GX_REPEAT, GX_LINEAR, GX_LINEAR, GX_ANISO_1, 0, 0, 0},
        {"not mipmapped, unfiltered", 4, 64, 64, 0, 1, 0, 0, 0, 0, true, GX_CLAMP, GX_CLAMP, GX_NEAR, GX_NEAR, GX_ANISO_1, 0, 0, 0},
        {"mipmapped, bias -2", 6, 64, 64, 1, 4, 0, 0, 0x10, 0, false, GX_REPEAT, GX_CLAMP, GX_LIN_MIP_LIN, GX_LINEAR, GX_ANISO_2, 3, -2.0f, 0},
        {"soft class, bias +0.5, lowered", 14, 64, 64, 0, 4, 1, TexturePackData::kSoftBiasClassHash, 0, 0, false, GX_CLAMP, GX_CLAMP,
         GX_LIN_MIP_LIN, GX_LINEAR, GX_ANISO_1, 2, 0.5f, 0},
        {"lowering stops at 1", 4, 64, 64, 0, 2, 1, 0, 0, 0, false, GX_CLAMP, GX_CLAMP, GX_LIN_MIP_LIN, GX_LINEAR, GX_ANISO_1, 1, -2.0f, 0},
        {"C8 mipmapped: near mip, no aniso", 9, 32, 32, 0, 3, 0, 0, 0x10, 0, false, GX_CLAMP, GX_CLAMP, GX_LIN_MIP_NEAR, GX_LINEAR, GX_ANISO_1, 2,
         -2.0f, 256},
        {"C4 palette of 16", 8, 32, 32, 0, 1, 0, 0, 0, 0, false, GX_CLAMP, GX_CLAMP, GX_LINEAR, GX_LINEAR, GX_ANISO_1, 0, 0, 16},
    };
    for (const SetImageCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        TextureInfo info;
        std::memset(&info, 0, sizeof(info));
        TextureInfoPlatInfo record;
        // The non-zero fill shows any checked field that SetImage fails to write, such as the
        // second object's valid mark. The format goes in afterwards because SetImage takes it from
        // the record.
        std::memset(&record, 0xCD, sizeof(record));
        record.mFormat = c.mFormat;
        info.mWidth = c.mWidth, info.mHeight = c.mHeight;
        info.mWrapBits = c.mWrapBits;
        info.mNumMipMapLevels = c.mLevels;
        info.mLowerLod = c.mLowerLod;
        info.mClassNameHash = c.mClass;
        info.mFilterBits = c.mFilterBits;
        info.mPaletteKind = c.mPaletteKind;
        ASSERT_TRUE(SetImage(&record, &info, c.mUnfiltered));
        const TextureObjectSetup& t = record.mTexture[0];
        EXPECT_EQ(t.mWrapS, c.mWrapS);
        EXPECT_EQ(t.mWrapT, c.mWrapT);
        EXPECT_EQ(t.mMinFilter, c.mMinFilter);
        EXPECT_EQ(t.mMagFilter, c.mMagFilter);
        EXPECT_EQ(t.mMaxAniso, c.mAniso);
        EXPECT_EQ(t.mMaxLod, c.mMaxLod);
        EXPECT_EQ(t.mLodBias, c.mBias);
        EXPECT_EQ(t.mEdgeLod, c.mLevels > 1);
        EXPECT_EQ(record.mPalette[0].mValid, c.mPaletteEntries != 0);
        EXPECT_EQ(record.mPalette[0].mEntries, c.mPaletteEntries);
        EXPECT_EQ(record.mTexture[1].mValid, 0);
        EXPECT_EQ(record.mWord96, 0u);
    }
    // The info is null as well, so the missing record has to be noticed before the info is read.
    EXPECT_FALSE(SetImage(nullptr, nullptr, false));
}

// Each palette takes half of the 1024 bytes, 256 entries of 2 bytes, which puts the second at
// offset 512. Both objects show the same image through their own palette, and just the first one
// uses the 3 levels.
TEST(SetImage, ATwoPaletteTextureHasTwoIA8PalettesAndAPlainSecondObject) {
    TextureInfo info;
    std::memset(&info, 0, sizeof(info));
    TextureInfoPlatInfo record;
    std::memset(&record, 0, sizeof(record));
    record.mFormat = 9;
    info.mWidth = info.mHeight = 64;
    info.mNumMipMapLevels = 3;
    info.mPaletteKind = TexturePackData::kTwoPaletteMark;
    info.mPaletteSize = 1024;
    ASSERT_TRUE(SetImage(&record, &info, false));
    EXPECT_EQ(record.mPalette[0].mFormat, GX_TL_IA8);
    EXPECT_EQ(record.mPalette[1].mFormat, GX_TL_IA8);
    EXPECT_EQ(record.mPalette[1].mDataOffset, 512u);
    EXPECT_EQ(record.mTexture[0].mTlut, 0u);
    EXPECT_EQ(record.mTexture[1].mTlut, 1u);
    EXPECT_EQ(record.mTexture[0].mMipmap, 1);
    EXPECT_EQ(record.mTexture[1].mMipmap, 0);
    EXPECT_EQ(record.mTexture[1].mMinFilter, GX_LINEAR);
    EXPECT_EQ(record.mTexture[1].mLodBias, 0.0f);
}

TEST(SetTexture, RepeatsAreSkippedAndTheSwapModeIsKeptPerMap) {
    static TextureInfo info;
    static TextureInfoPlatInfo record;
    std::memset(&info, 0, sizeof(info));
    std::memset(&record, 0, sizeof(record));
    record.mFormat = 4 | 0x20000000u | 0x40000000u; // modes 2 and 1: 2 wins
    info.mPlatInfo.Set(&record);
    info.mWidth = info.mHeight = 8;
    info.mNumMipMapLevels = 1;
    ASSERT_TRUE(SetImage(&record, &info, false));
    // The cache outlives a test, so it is emptied first; otherwise the first selection could count
    // as a repeat.
    eClearCachedTextureState();
    eResetChannelSwaps();
    EXPECT_TRUE(eSetTexture(&info, 2));
    EXPECT_FALSE(eSetTexture(&info, 2));
    EXPECT_EQ(eGetTexMapSwapCode()[2], 2);
    // What is selected is remembered per map, so the same texture on another map is a new
    // selection.
    EXPECT_TRUE(eSetTexture(&info, 3));
    eClearCachedTextureState();
    EXPECT_TRUE(eSetTexture(&info, 3));
}

} // namespace texture_plat_test
