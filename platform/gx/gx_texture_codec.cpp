// Tiled texture layouts: one walker over tiles and texels, and per-format
// texel readers and writers.
#include "platform/gx/gx_texture_codec.h"

#include <cstring>
#include <utility>

#include "platform/gx/gx.h"

namespace {

// Converts between GX tiled texture memory and plain row-major images: RGBA8 pixels, palette
// indices or depth values. Each conversion looks up its format's bit depth and tile shape, checks
// the buffer size that follows from them, then visits the texels tile by tile and packs or unpacks
// each one at its place in the tile. CMPR encoding is the exception: it loops over 4x4 blocks
// itself and tries its choices through the decoder's own texel routine. The size functions and the
// hash work on the tiled bytes without converting them. Nothing is kept between calls, and callers
// own all buffers.
struct Layout {
    u32 bits, tileW, tileH;
};

// Returns false for a format it does not list and leaves l unset, so callers must test the result
// before using l.
bool LayoutOf(u32 f, Layout& l) {
    switch (f) {
    case GX_TF_I4:
    case GX_TF_C4:
    case GX_TF_CMPR: l = {4, 8, 8}; return true;
    case GX_TF_I8:
    case GX_TF_IA4:
    case GX_TF_A8:
    case GX_TF_R8:
    case GX_TF_C8:
    case GX_TF_Z8: l = {8, 8, 4}; return true;
    case GX_TF_IA8:
    case GX_TF_RGB565:
    case GX_TF_RGB5A3:
    case GX_TF_C14X2:
    case GX_TF_Z16: l = {16, 4, 4}; return true;
    case GX_TF_RGBA8:
    case GX_TF_Z24X8: l = {32, 4, 4}; return true;
    default: return false;
    }
}

// 32 bytes for the 4, 8 and 16-bit layouts, 64 for the 32-bit ones (4 * 4 * 32 / 8).
u32 TileBytes(const Layout& l) { return l.tileW * l.tileH * l.bits / 8; }

// X3 to X6 widen a channel of that many bits to 8 by repeating its top bits below, so zero stays 0
// and the largest value becomes 255: X3(7) = 224 | 28 | 3. A plain shift would stop at 224.
u8 X3(u32 v) { return static_cast<u8>(v << 5 | v << 2 | v >> 1); }
u8 X4(u32 v) { return static_cast<u8>(v * 17); }
u8 X5(u32 v) { return static_cast<u8>(v << 3 | v >> 2); }
u8 X6(u32 v) { return static_cast<u8>(v << 2 | v >> 4); }

// Goes through memcpy because p may be unaligned; the word is in the platform's byte order, as
// PutWord writes it.
u16 Word(const u8* p) {
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}
void PutWord(u8* p, u16 v) { std::memcpy(p, &v, 2); }

void Set(u8* o, u32 r, u32 g, u32 b, u32 a) {
    o[0] = static_cast<u8>(r);
    o[1] = static_cast<u8>(g);
    o[2] = static_cast<u8>(b);
    o[3] = static_cast<u8>(a);
}

void Rgb565(u16 v, u8* o) { Set(o, X5(v >> 11), X6((v >> 5) & 63), X5(v & 31), 255); }
void Rgb5a3(u16 v, u8* o) {
    // The top bit picks the layout per texel: set means opaque with 5 bits a channel, clear means
    // 3 bits of alpha and 4 bits a channel.
    if (v & 0x8000) return Set(o, X5((v >> 10) & 31), X5((v >> 5) & 31), X5(v & 31), 255);
    Set(o, X4((v >> 8) & 15), X4((v >> 4) & 15), X4(v & 15), X3((v >> 12) & 7));
}
// A format other than IA8 and RGB565 is read as RGB5A3.
void PaletteEntry(u16 v, u32 fmt, u8* o) {
    switch (fmt) {
    case GX_TL_IA8: return Set(o, v & 255, v & 255, v & 255, v >> 8);
    case GX_TL_RGB565: return Rgb565(v, o);
    default: return Rgb5a3(v, o);
    }
}

// Calls fn(x, y, texelIndexInTile, tileBytes) for every texel inside the image.
template <class Fn>
void ForEachTexel(const Layout& l, u32 w, u32 h, u8* tiles, Fn&& fn) {
    // Rounds up, so a partly covered tile at the right or bottom edge still takes its full bytes:
    // a 10 texel wide image of 8 wide tiles has 2 per row.
    const u32 tilesX = (w + l.tileW - 1) / l.tileW, tilesY = (h + l.tileH - 1) / l.tileH;
    u8* tile = tiles;
    for (u32 ty = 0; ty < tilesY; ++ty) {
        for (u32 tx = 0; tx < tilesX; ++tx, tile += TileBytes(l)) {
            for (u32 i = 0; i < l.tileW * l.tileH; ++i) {
                const u32 x = tx * l.tileW + i % l.tileW, y = ty * l.tileH + i / l.tileW;
                // Padding texels are skipped here, which keeps callers from indexing the linear
                // image out of its bounds.
                if (x < w && y < h) fn(x, y, i, tile);
            }
        }
    }
}

// One 4x4 CMPR block: texel (bx, by) of the 8-byte block at p.
void CmprTexel(const u8* p, u32 bx, u32 by, u8* o) {
    const u16 c0 = Word(p), c1 = Word(p + 2);
    u8 pal[4][4];
    Rgb565(c0, pal[0]);
    Rgb565(c1, pal[1]);
    for (int c = 0; c < 3; ++c) {
        // The order of the raw end point words is the mode switch. With c0 > c1, entries 2 and 3
        // lie a third and two thirds of the way from c0 to c1; otherwise entry 2 is the midpoint
        // and entry 3 is transparent black.
        if (c0 > c1) {
            pal[2][c] = static_cast<u8>((2 * pal[0][c] + pal[1][c] + 1) / 3);
            pal[3][c] = static_cast<u8>((pal[0][c] + 2 * pal[1][c] + 1) / 3);
        } else {
            pal[2][c] = static_cast<u8>((pal[0][c] + pal[1][c]) / 2);
            pal[3][c] = 0;
        }
    }
    pal[2][3] = 255;
    pal[3][3] = c0 > c1 ? 255 : 0;
    // One byte per row, the leftmost texel in the top two bits: 0x1B gives entries 0, 1, 2, 3 from
    // left to right.
    const u32 index = (p[4 + by] >> (6 - 2 * bx)) & 3;
    std::memcpy(o, pal[index], 4);
}

// Where texel i of a CMPR tile lives: block (0-3, in Z order) and place in it.
const u8* CmprBlock(const u8* tile, u32 i, u32& bx, u32& by) {
    const u32 x = i % 8, y = i / 8;
    bx = x % 4;
    by = y % 4;
    return tile + 8 * ((y / 4) * 2 + x / 4);
}

} // namespace

// Counts whole tiles, padding included: 10x10 RGB565 takes 3 * 3 tiles of 32 bytes, 288 in all. An
// unknown format gives 0, which the encoders also return on failure.
u32 GxTexImageSize(u32 format, u32 width, u32 height) {
    Layout l;
    if (!LayoutOf(format, l)) return 0;
    const u32 tilesX = (width + l.tileW - 1) / l.tileW, tilesY = (height + l.tileH - 1) / l.tileH;
    return tilesX * tilesY * TileBytes(l);
}

// Each side halves, rounding down, and stays at 1 once there; further levels still add a tile
// each. Three levels of 16x16 I8 take 256 + 64 + 32 = 352 bytes.
u32 GxTexMipChainSize(u32 format, u32 width, u32 height, u32 levels) {
    u32 size = 0;
    for (u32 i = 0; i < levels; ++i) {
        size += GxTexImageSize(format, width, height);
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return size;
}

bool GxTexIsIndexed(u32 format) { return format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2; }

// 45 bytes go through as one 32-byte step, one 8-byte word and five single bytes. Words are read
// in platform order, so the result depends on the machine's endianness.
u64 GxHashTextureBytes(const void* data, u32 size) {
    // Four lanes of multiply-rotate over 8-byte words, folded at the end: the
    // lanes keep the multiplies independent, so it runs near memory speed.
    constexpr u64 kPrime1 = 0x9E3779B185EBCA87ull, kPrime2 = 0xC2B2AE3D27D4EB4Full;
    auto round = [](u64 acc, u64 word) {
        acc += word * kPrime2;
        acc = (acc << 31) | (acc >> 33);
        return acc * kPrime1;
    };
    const u8* p = static_cast<const u8*>(data);
    u64 lane[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    u32 left = size;
    while (left >= 32) {
        for (int i = 0; i < 4; ++i) {
            u64 word;
            std::memcpy(&word, p + 8 * i, 8);
            lane[i] = round(lane[i], word);
        }
        p += 32;
        left -= 32;
    }
    u64 h = ((lane[0] << 1) | (lane[0] >> 63)) + ((lane[1] << 7) | (lane[1] >> 57)) + ((lane[2] << 12) | (lane[2] >> 52)) +
            ((lane[3] << 18) | (lane[3] >> 46));
    // Mixes in the length, since under 32 bytes the lanes still hold their seeds and say nothing
    // about the input.
    h += size;
    while (left >= 8) {
        u64 word;
        std::memcpy(&word, p, 8);
        h ^= round(0, word);
        h = ((h << 27) | (h >> 37)) * kPrime1 + kPrime2;
        p += 8;
        left -= 8;
    }
    while (left > 0) {
        h ^= u64(*p++) * kPrime1;
        h = ((h << 11) | (h >> 53)) * kPrime2;
        --left;
    }
    // Folds high bits down, because multiplying only carries changes upwards and the low bits
    // would otherwise mix poorly.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    return h;
}

// Fills rgba with width * height * 4 bytes in row order, which the caller must provide. On false
// nothing has been written. The palette is needed only for indexed formats.
bool GxDecodeTexture(u32 format, u32 width, u32 height, const void* src, u32 srcSize, const u16* palette,
                     u32 paletteEntries, u32 paletteFormat, u8* rgba) {
    Layout l;
    if (!LayoutOf(format, l) || !src || srcSize < GxTexImageSize(format, width, height)) return false;
    u8* tiles = const_cast<u8*>(static_cast<const u8*>(src)); // read only below
    auto indexed = [&](u32 index, u8* o) {
        // A missing palette or an index past its end gives transparent black instead of reading
        // beyond the entries.
        if (!palette || index >= paletteEntries) return Set(o, 0, 0, 0, 0);
        PaletteEntry(palette[index], paletteFormat, o);
    };
    ForEachTexel(l, width, height, tiles, [&](u32 x, u32 y, u32 i, const u8* t) {
        u8* o = rgba + 4 * (y * width + x);
        // The even texel is in the high nibble. This is computed for every format, which stays
        // inside the tile since no format has less than 4 bits a texel.
        const u8 nibble = (t[i / 2] >> (i % 2 ? 0 : 4)) & 15;
        switch (format) {
        case GX_TF_I4: return Set(o, X4(nibble), X4(nibble), X4(nibble), X4(nibble));
        case GX_TF_C4: return indexed(nibble, o);
        case GX_TF_CMPR: {
            u32 bx, by;
            const u8* block = CmprBlock(t, i, bx, by);
            return CmprTexel(block, bx, by, o);
        }
        case GX_TF_I8:
        case GX_TF_A8:
        case GX_TF_R8: return Set(o, t[i], t[i], t[i], t[i]);
        case GX_TF_IA4: return Set(o, X4(t[i] & 15), X4(t[i] & 15), X4(t[i] & 15), X4(t[i] >> 4));
        case GX_TF_C8: return indexed(t[i], o);
        // Depth goes in as raw bytes with the lowest in blue, so r << 16 | g << 8 | b gives back
        // the stored value for Z8, Z16 and Z24X8 alike.
        case GX_TF_Z8: return Set(o, 0, 0, t[i], 255);
        case GX_TF_IA8: {
            const u16 v = Word(t + 2 * i);
            return Set(o, v & 255, v & 255, v & 255, v >> 8);
        }
        case GX_TF_RGB565: return Rgb565(Word(t + 2 * i), o);
        case GX_TF_RGB5A3: return Rgb5a3(Word(t + 2 * i), o);
        // Only the low 14 bits are the index; the top two are ignored.
        case GX_TF_C14X2: return indexed(Word(t + 2 * i) & 0x3FFF, o);
        case GX_TF_Z16: {
            const u16 v = Word(t + 2 * i);
            return Set(o, 0, v >> 8, v & 255, 255);
        }
        // A 64-byte tile holds alpha and red pairs in its first half, green and blue in its
        // second: texel 5 has A, R at 10, 11 and G, B at 42, 43.
        case GX_TF_RGBA8: return Set(o, t[2 * i + 1], t[32 + 2 * i], t[32 + 2 * i + 1], t[2 * i]);
        default: return Set(o, t[2 * i + 1], t[32 + 2 * i], t[32 + 2 * i + 1], 255); // Z24X8
        }
    });
    return true;
}

// Returns the bytes written, or 0 when the format is indexed, depth or unknown, the image is
// empty, or dst is too small.
u32 GxEncodeTexture(u32 format, u32 width, u32 height, const u8* rgba, void* dst, u32 dstSize) {
    Layout l;
    const u32 size = GxTexImageSize(format, width, height);
    if (!LayoutOf(format, l) || GxTexIsIndexed(format) || format == GX_TF_Z8 || format == GX_TF_Z16 ||
        format == GX_TF_Z24X8 || size == 0 || dstSize < size)
        return 0;
    u8* tiles = static_cast<u8*>(dst);
    // Needed before the loops: 4-bit texels and CMPR indices are ORed in, and padding texels are
    // never visited.
    std::memset(tiles, 0, size);
    // The weights add up to 256, so white stays 255 after the shift.
    auto lum = [](const u8* p) { return (p[0] * 77u + p[1] * 150u + p[2] * 29u) >> 8; };
    if (format == GX_TF_CMPR) {
        // Per 4x4 block: end points from the darkest and brightest opaque texels.
        const u32 tilesX = (width + 7) / 8, tilesY = (height + 7) / 8;
        for (u32 t = 0; t < tilesX * tilesY; ++t) {
            for (u32 b = 0; b < 4; ++b) {
                u8* block = tiles + 32 * t + 8 * b;
                const u32 x0 = (t % tilesX) * 8 + (b % 2) * 4, y0 = (t / tilesX) * 8 + (b / 2) * 4;
                const u8* lo = nullptr;
                const u8* hi = nullptr;
                bool transparent = false;
                for (u32 i = 0; i < 16; ++i) {
                    const u32 x = x0 + i % 4, y = y0 + i / 4;
                    if (x >= width || y >= height) continue;
                    const u8* p = rgba + 4 * (y * width + x);
                    if (p[3] < 128) {
                        transparent = true;
                        continue;
                    }
                    if (!lo || lum(p) < lum(lo)) lo = p;
                    if (!hi || lum(p) > lum(hi)) hi = p;
                }
                auto pack = [](const u8* p) {
                    // A block with no opaque texel has no end points; both become 0, which selects
                    // the mode with a transparent entry.
                    return p ? static_cast<u16>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3)) : u16(0);
                };
                u16 c0 = pack(hi), c1 = pack(lo);
                // Equal words would select the transparent mode, so a flat opaque block lowers c1
                // by one. Black cannot go lower and stays equal, and its texels still match entry
                // 0.
                if (!transparent && c0 == c1 && c0 != 0) c1 = static_cast<u16>(c0 - 1);
                // Brightness order need not be word order: pure green (0x07E0) is brighter than
                // pure red (0xF800) but smaller. The swaps set the mode the block needs and must
                // come before the indices are chosen, as those refer to the final order.
                if (!transparent && c0 < c1) std::swap(c0, c1);
                if (transparent && c0 > c1) std::swap(c0, c1);
                PutWord(block, c0);
                PutWord(block + 2, c1);
                for (u32 i = 0; i < 16; ++i) {
                    const u32 x = x0 + i % 4, y = y0 + i / 4;
                    if (x >= width || y >= height) continue;
                    const u8* p = rgba + 4 * (y * width + x);
                    u32 best = 0, bestErr = ~0u;
                    for (u32 k = 0; k < 4; ++k) {
                        // Decoding each candidate through CmprTexel keeps the choice in step with
                        // the decoder's rounding and mode rule.
                        u8 probe[8] = {}; // a block whose first texel is entry k
                        std::memcpy(probe, block, 4);
                        probe[4] = static_cast<u8>(k << 6);
                        u8 c[4];
                        CmprTexel(probe, 0, 0, c);
                        u32 err = 0;
                        for (int ch = 0; ch < 3; ++ch) err += static_cast<u32>((c[ch] - p[ch]) * (c[ch] - p[ch]));
                        // An entry of the wrong transparency loses to each one that fits, whose
                        // error is at most 3 * 255 * 255, yet still beats the initial bestErr.
                        if ((p[3] < 128) != (c[3] == 0)) err = ~0u - 1;
                        if (err < bestErr) bestErr = err, best = k;
                    }
                    block[4 + i / 4] |= static_cast<u8>(best << (6 - 2 * (i % 4)));
                }
            }
        }
        return size;
    }
    ForEachTexel(l, width, height, tiles, [&](u32 x, u32 y, u32 i, u8* t) {
        const u8* p = rgba + 4 * (y * width + x);
        switch (format) {
        case GX_TF_I4: t[i / 2] |= static_cast<u8>((lum(p) >> 4) << (i % 2 ? 0 : 4)); return;
        case GX_TF_I8: t[i] = static_cast<u8>(lum(p)); return;
        case GX_TF_A8: t[i] = p[3]; return;
        case GX_TF_R8: t[i] = p[0]; return;
        case GX_TF_IA4: t[i] = static_cast<u8>((p[3] >> 4) << 4 | lum(p) >> 4); return;
        case GX_TF_IA8: PutWord(t + 2 * i, static_cast<u16>(p[3] << 8 | lum(p))); return;
        case GX_TF_RGB565: PutWord(t + 2 * i, static_cast<u16>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3))); return;
        case GX_TF_RGB5A3:
            // From 224 up, the 3-bit alpha would be 7 and decode to 255 anyway, so the opaque
            // layout costs no alpha and gains a bit per channel. Alpha 200 is stored as 6 and
            // decodes to 219.
            if (p[3] >= 224) return PutWord(t + 2 * i, static_cast<u16>(0x8000 | (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)));
            return PutWord(t + 2 * i, static_cast<u16>((p[3] >> 5) << 12 | (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)));
        default: // RGBA8
            t[2 * i] = p[3];
            t[2 * i + 1] = p[0];
            t[32 + 2 * i] = p[1];
            t[32 + 2 * i + 1] = p[2];
            return;
        }
    });
    return size;
}

// Takes one index per texel in row order and keeps only the bits the format holds: 20 becomes 4 in
// C4. Returns 0 for a format without a palette or a dst that is too small.
u32 GxEncodeIndexed(u32 format, u32 width, u32 height, const u16* indices, void* dst, u32 dstSize) {
    Layout l;
    const u32 size = GxTexImageSize(format, width, height);
    if (!GxTexIsIndexed(format) || !LayoutOf(format, l) || dstSize < size) return 0;
    u8* tiles = static_cast<u8*>(dst);
    std::memset(tiles, 0, size);
    ForEachTexel(l, width, height, tiles, [&](u32 x, u32 y, u32 i, u8* t) {
        const u16 v = indices[y * width + x];
        if (format == GX_TF_C4) t[i / 2] |= static_cast<u8>((v & 15) << (i % 2 ? 0 : 4));
        else if (format == GX_TF_C8) t[i] = static_cast<u8>(v);
        else PutWord(t + 2 * i, v & 0x3FFF);
    });
    return size;
}

// Keeps the low bits of each value without scaling, so depth must already be in the format's
// range: 0x123456 is stored as 0x3456 in Z16.
u32 GxEncodeDepth(u32 format, u32 width, u32 height, const u32* depth, void* dst, u32 dstSize) {
    Layout l;
    const u32 size = GxTexImageSize(format, width, height);
    if ((format != GX_TF_Z8 && format != GX_TF_Z16 && format != GX_TF_Z24X8) || !LayoutOf(format, l) || dstSize < size)
        return 0;
    u8* tiles = static_cast<u8*>(dst);
    std::memset(tiles, 0, size);
    ForEachTexel(l, width, height, tiles, [&](u32 x, u32 y, u32 i, u8* t) {
        const u32 v = depth[y * width + x];
        if (format == GX_TF_Z8) {
            t[i] = static_cast<u8>(v);
        } else if (format == GX_TF_Z16) {
            PutWord(t + 2 * i, static_cast<u16>(v));
        } else {
            // Same split halves as RGBA8, with the unused byte zero in alpha's place and the
            // depth's high byte in red's.
            t[2 * i] = 0;
            t[2 * i + 1] = static_cast<u8>(v >> 16);
            t[32 + 2 * i] = static_cast<u8>(v >> 8);
            t[32 + 2 * i + 1] = static_cast<u8>(v);
        }
    });
    return size;
}
