// Palette locking: every opaque entry survives lock and unlock exactly,
// translucent ones keep 3-bit alpha and 4-bit colour, and a short palette is
// converted only as far as it goes.
#include "render/assets/texture_plat.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace TextureInfoPlatInterface;

TEST(PaletteLock, ConvertsBothFormsAtTheirPrecision) {
    EXPECT_EQ(Convert16To32(0xFFFF), 0xFFF8F8F8u);
    EXPECT_EQ(Convert16To32(0x8000 | (31 << 10)), 0xFF0000F8u); // red in bits 0-7
    EXPECT_EQ(Convert16To32(0x7F00), 0xE00000F0u);             // alpha 7, red 15
    EXPECT_EQ(Convert32To16(0xF0000000u), 0x8000);              // 0xF0 and above is opaque
    EXPECT_EQ(Convert32To16(0xEF0000FFu), 0x7F00);
    for (u32 c = 0; c < 0x10000; ++c) {
        const u16 back = Convert32To16(Convert16To32(u16(c)));
        ASSERT_EQ(back, u16(c)) << c; // both forms round-trip
    }
}

TEST(PaletteLock, UnlockKeepsEntriesAndAShortPaletteIsNotOverrun) {
    struct Case {
        u32 mPaletteSize, mEntries;
    } cases[] = {{512, 256}, {32, 16}, {1024, 256}, {7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mPaletteSize);
        std::vector<u8> bytes(c.mPaletteSize + 16, 0xAB); // a guard after the palette
        for (u32 i = 0; i < c.mEntries; ++i) {
            const u16 e = u16(i % 2 ? 0x8000 | (i * 97) : (i * 131) & 0x7FFF);
            std::memcpy(&bytes[2 * i], &e, 2);
        }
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
        for (u32 i = c.mEntries; i < 256; ++i) ASSERT_EQ(colours[i], 0u) << i;
        UnlockPalette(&info, colours);
        EXPECT_EQ(std::memcmp(store, before.data(), before.size()), 0);
    }
    TextureInfo none;
    std::memset(&none, 0, sizeof(none));
    EXPECT_EQ(LockPalette(&none), nullptr);
}

} // namespace
