#include "render/assets/texture_plat.h"

#include "foundation/memory/heap.h"

#include <cstring>

namespace TextureInfoPlatInterface {

namespace {
// A palette smaller than 256 entries is converted only as far as it goes:
// reading or writing a full 512 bytes would run past its end.
u32 Entries(const TextureInfo* info) {
    const u32 n = info->mPaletteSize / 2;
    return n < 256 ? n : 256;
}
} // namespace

u32 Convert16To32(u16 c) {
    u32 r, g, b, a;
    if (c & 0x8000) {
        r = ((c >> 10) & 0x1F) << 3;
        g = ((c >> 5) & 0x1F) << 3;
        b = (c & 0x1F) << 3;
        a = 255;
    } else {
        a = ((c >> 12) & 0x7) << 5;
        r = ((c >> 8) & 0xF) << 4;
        g = ((c >> 4) & 0xF) << 4;
        b = (c & 0xF) << 4;
    }
    return (a << 24) | (b << 16) | (g << 8) | r;
}

u16 Convert32To16(u32 c) {
    const u32 r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF, a = c >> 24;
    if (a >= 0xF0) return u16(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    return u16(((a >> 5) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
}

u8* LockImage(TextureInfo* info) { return info->mImageData.Get(); }
void UnlockImage(TextureInfo*) {}

u32* LockPalette(TextureInfo* info) {
    const u8* palette = info->mPaletteData.Get();
    if (!palette || info->mPaletteSize == 0) return nullptr;
    u32* colours = static_cast<u32*>(bMalloc(256 * 4, 0));
    const u32 n = Entries(info);
    for (u32 i = 0; i < 256; ++i) {
        u16 c = 0;
        if (i < n) std::memcpy(&c, palette + 2 * i, 2);
        colours[i] = i < n ? Convert16To32(c) : 0;
    }
    return colours;
}

void UnlockPalette(TextureInfo* info, u32* colours) {
    if (!colours) return;
    u8* palette = info->mPaletteData.Get();
    const u32 n = palette ? Entries(info) : 0;
    for (u32 i = 0; i < n; ++i) {
        const u16 c = Convert32To16(colours[i]);
        std::memcpy(palette + 2 * i, &c, 2);
    }
    bFree(colours);
}

} // namespace TextureInfoPlatInterface
