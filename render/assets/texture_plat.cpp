/*
 * Prepares textures for the GX hardware and lets callers edit palettes as 32-bit colours. Init
 * flushes a texture's data and has SetImage work out wrap, filter and palette settings, which stay
 * in the platform record. eSetTexture later builds short-lived GX objects from those settings and
 * loads them into a texture map. The last texture and map are remembered, so repeating that pair
 * loads nothing until eClearCachedTextureState is called.
 */
#include "render/assets/texture_plat.h"

#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/os_cache.h"

#include <cstring>

namespace TextureInfoPlatInterface {

namespace {
// A palette smaller than 256 entries is converted only as far as it goes:
// reading or writing a full 512 bytes would run past its end.
u32 Entries(const TextureInfo* info) {
    // An entry takes two bytes, so 32 bytes give 16 entries. 1024 bytes give 512, cut to 256,
    // which means LockPalette reaches only the first half of such a palette.
    const u32 n = info->mPaletteSize / 2;
    return n < 256 ? n : 256;
}
} // namespace

// The top bit picks the layout: set means opaque with 5 bits per channel, clear means 3 bits of
// alpha and 4 per channel. Red lands in the lowest byte and the freed low bits stay zero, so
// 0xFFFF becomes 0xFFF8F8F8 and 0x7FFF becomes 0xE0F0F0F0.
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
    // The translucent layout decodes to an alpha of at most 0xE0, so a threshold of 0xF0 sends
    // every unedited colour back to the layout it came from.
    if (a >= 0xF0) return u16(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    return u16(((a >> 5) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
}

u8* LockImage(TextureInfo* info) { return info->mImageData.Get(); }
void UnlockImage(TextureInfo*) {}

// Returns a heap copy that the caller must hand to UnlockPalette, which writes it back and frees
// it. The copy has 256 colours whatever the palette's size, with zeros past the real entries.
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
    // If the palette has gone since the lock, nothing is written but the buffer is still freed.
    const u32 n = palette ? Entries(info) : 0;
    for (u32 i = 0; i < n; ++i) {
        const u16 c = Convert32To16(colours[i]);
        std::memcpy(palette + 2 * i, &c, 2);
    }
    bFree(colours);
}

} // namespace TextureInfoPlatInterface

namespace {
u8 gTexMapSwapMode[8];
const TextureInfo* sPrevTex = nullptr;
int sPrevMap = -1;

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, while 96 & 95 is
// 64.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
bool IsPalettisedFormat(u32 f) { return f == GX_TF_C4 || f == GX_TF_C8 || f == GX_TF_C14X2; }

void SetLod(TextureObjectSetup& t, const TextureInfo* info, bool mipmapped, bool palettised, bool unfiltered) {
    if (mipmapped) {
        int maxLod = info->mNumMipMapLevels - 1;
        // With five levels the limit drops from 4 to 3; with two it stays at 1, so mipmapping is
        // kept.
        if (info->mLowerLod != 0 && maxLod > 1) --maxLod;
        t.mMinLod = 0.0f;
        t.mMaxLod = f32(maxLod);
        t.mLodBias = info->mClassNameHash == TexturePackData::kSoftBiasClassHash ? 0.5f : -2.0f;
        t.mBiasClamp = t.mEdgeLod = 1;
        t.mMaxAniso = (info->mFilterBits & 0x10) && !palettised ? GX_ANISO_2 : GX_ANISO_1;
        // Palettised textures sample one mip level at a time, others blend two. The unfiltered
        // flag has no effect on mipmapped textures.
        t.mMinFilter = palettised ? GX_LIN_MIP_NEAR : GX_LIN_MIP_LIN;
        t.mMagFilter = GX_LINEAR;
    } else {
        t.mMinLod = t.mMaxLod = t.mLodBias = 0.0f;
        t.mBiasClamp = t.mEdgeLod = 0;
        t.mMaxAniso = GX_ANISO_1;
        t.mMinFilter = t.mMagFilter = unfiltered ? GX_NEAR : GX_LINEAR;
    }
}

void MakeTexObj(GXTexObj* obj, const TextureInfo* info, const TextureObjectSetup& t) {
    const GXTexFmt format = GXTexFmt(info->mPlatInfo->GetTexFormat());
    if (t.mPalettised)
        GXInitTexObjCI(obj, info->mImageData.Get(), u16(info->mWidth), u16(info->mHeight), format, GXTexWrapMode(t.mWrapS),
                       GXTexWrapMode(t.mWrapT), t.mMipmap, t.mTlut);
    else
        GXInitTexObj(obj, info->mImageData.Get(), u16(info->mWidth), u16(info->mHeight), format, GXTexWrapMode(t.mWrapS),
                     GXTexWrapMode(t.mWrapT), t.mMipmap);
    // This has to follow the init call, which puts default filter and LOD values in the object.
    GXInitTexObjLOD(obj, GXTexFilter(t.mMinFilter), GXTexFilter(t.mMagFilter), t.mMinLod, t.mMaxLod, t.mLodBias,
                    t.mBiasClamp, t.mEdgeLod, GXAnisotropy(t.mMaxAniso));
}

void LoadTlut(const TextureInfo* info, const TexturePaletteSetup& p, u32 slot) {
    GXTlutObj tlut;
    GXInitTlutObj(&tlut, info->mPaletteData.Get() + p.mDataOffset, GXTlutFmt(p.mFormat), p.mEntries);
    GXLoadTlut(&tlut, slot);
}
} // namespace

namespace TextureInfoPlatInterface {

void SetPlatInfo(TextureInfo* info, TextureInfoPlatInfo* record) {
    info->mPlatInfo.Set(record);
    if (record) record->mBucket.SetRaw(0);
}

void Init(TextureInfo* info) {
    TextureInfoPlatInfo* record = info->mPlatInfo.Get();
    // The record's first 8 bytes survive the wipe.
    if (record) std::memset(reinterpret_cast<u8*>(record) + 8, 0, 92);
    GXInvalidateTexAll();
    // The graphics processor reads main memory, not the CPU's data cache, so pending writes must
    // be pushed out before drawing.
    if (info->mImageData) DCFlushRange(info->mImageData.Get(), info->mFlushSize);
    if (info->mPaletteData && info->mPaletteSize) DCFlushRange(info->mPaletteData.Get(), info->mPaletteSize);
    SetImage(record, info, false);
}

} // namespace TextureInfoPlatInterface

bool HasClut(const TextureInfoPlatInfo* record) { return IsPalettisedFormat(record->GetTexFormat()); }

bool SetImage(TextureInfoPlatInfo* record, const TextureInfo* info, bool unfiltered) {
    if (!record) return false;
    // GX can repeat only power-of-two sizes, so a width of 96 is clamped even when the wrap bit is
    // set.
    const u8 wrapS = (info->mWrapBits & 1) && IsPowerOfTwo(info->mWidth) ? GX_REPEAT : GX_CLAMP;
    const u8 wrapT = (info->mWrapBits & 2) && IsPowerOfTwo(info->mHeight) ? GX_REPEAT : GX_CLAMP;
    const bool mipmapped = info->mNumMipMapLevels > 1;
    // eSetTexture chooses its path by the valid flags, so a second setup left from an earlier
    // image must not survive.
    std::memset(record->mPalette, 0, sizeof(record->mPalette));
    std::memset(record->mTexture, 0, sizeof(record->mTexture));
    record->mWord96 = 0;
    TextureObjectSetup& t0 = record->mTexture[0];
    t0.mValid = 1;
    t0.mWrapS = wrapS, t0.mWrapT = wrapT;
    t0.mMipmap = mipmapped;
    if (info->mPaletteKind == TexturePackData::kTwoPaletteMark) {
        for (int i = 0; i < 2; ++i) {
            // The offset is in bytes: with a 1024-byte palette block the second table starts at
            // 512, just after 256 two-byte entries.
            record->mPalette[i] = {1, GX_TL_IA8, 256, i == 0 ? 0u : info->mPaletteSize / 2, 0};
        }
        t0.mPalettised = 1;
        t0.mTlut = GX_TLUT0;
        SetLod(t0, info, mipmapped, true, unfiltered);
        TextureObjectSetup& t1 = record->mTexture[1];
        // Copied once t0 is complete, so the valid and palettised flags and the wrap modes carry
        // over; the lines below then turn mipmapping off for this setup.
        t1 = t0;
        t1.mTlut = GX_TLUT0 + 1;
        t1.mMipmap = 0;
        t1.mMinFilter = t1.mMagFilter = GX_LINEAR;
        t1.mMinLod = t1.mMaxLod = t1.mLodBias = 0.0f;
        t1.mBiasClamp = t1.mEdgeLod = 0;
        t1.mMaxAniso = GX_ANISO_1;
        return true;
    }
    const bool palettised = HasClut(record);
    if (palettised) {
        record->mPalette[0] = {1, u8(record->HasPaletteIA8() ? GX_TL_IA8 : GX_TL_RGB5A3),
                               u16(record->GetTexFormat() == GX_TF_C4 ? 16 : 256), 0, 0};
        t0.mPalettised = 1;
        t0.mTlut = GX_TLUT0;
    }
    SetLod(t0, info, mipmapped, palettised, unfiltered);
    return true;
}

// Returns true only when something was loaded; false covers both a refused request and a pair that
// is already current.
bool eSetTexture(TextureInfo* info, int map) {
    TextureInfoPlatInfo* record = info->mPlatInfo.Get();
    if (map < 0 || map >= 8 || !record) return false;
    // Stored before the early return, so a repeated bind still restores a code cleared by
    // eResetChannelSwaps.
    gTexMapSwapMode[map] = u8(record->GetSwapMode());
    if (info == sPrevTex && map == sPrevMap) return false;
    GXTexObj obj;
    if (record->mTexture[1].mValid && record->mPalette[1].mValid) {
        // A two-palette texture always takes maps 0 and 1, whatever was asked.
        for (u32 i = 0; i < 2; ++i) {
            LoadTlut(info, record->mPalette[i], GX_TLUT0 + i);
            MakeTexObj(&obj, info, record->mTexture[i]);
            GXLoadTexObj(&obj, GXTexMapID(GX_TEXMAP0 + i));
        }
    } else if (record->mTexture[0].mPalettised && record->mPalette[0].mValid) {
        // Works on a copy, leaving the stored setup pointing at the first palette slot.
        TextureObjectSetup t = record->mTexture[0];
        if (map > 0) {
            // Remade to read the palette slot numbered like the map.
            t.mWrapS = info->mWrapBits & 1 ? GX_REPEAT : GX_CLAMP;
            t.mWrapT = info->mWrapBits & 2 ? GX_REPEAT : GX_CLAMP;
            t.mTlut = GX_TLUT0 + u32(map);
            t.mMinLod = 0.0f;
            t.mMaxLod = f32(info->mNumMipMapLevels > 0 ? info->mNumMipMapLevels - 1 : 0);
            t.mMinFilter = GX_LIN_MIP_NEAR;
            t.mLodBias = 0.0f;
        }
        // The slot must match the one named in the setup: map 3 loads and reads slot 3, leaving
        // the palettes of other maps in place.
        LoadTlut(info, record->mPalette[0], GX_TLUT0 + u32(map));
        MakeTexObj(&obj, info, t);
        GXLoadTexObj(&obj, GXTexMapID(map));
    } else {
        MakeTexObj(&obj, info, record->mTexture[0]);
        GXLoadTexObj(&obj, GXTexMapID(map));
    }
    sPrevTex = info;
    sPrevMap = map;
    return true;
}

const u8* eGetTexMapSwapCode() { return gTexMapSwapMode; }
void eResetChannelSwaps() { std::memset(gTexMapSwapMode, 0, sizeof(gTexMapSwapMode)); }
void eClearCachedTextureState() {
    // The cache compares addresses, not contents. After this reset no accepted map equals -1, so
    // the next valid bind loads.
    sPrevTex = nullptr;
    sPrevMap = -1;
}

