// The texture palette file: our own layout for a file of textures the
// console's palette calls bind (TPLBind) and hand out as texture objects.
// One definition for the reader (tpl.cpp), the tools/ writer, the size
// checks and the fuzz target. Little-endian; images and palettes at 32-byte
// offsets, since the graphics layer reads them in place.
//
//   header (16 bytes) | image records (24 bytes each) | images and palettes
#pragma once
#include "platform/os_types.h"

#include <cstddef>

// A tag: four characters, the first in the lowest byte (it reads as text in a dump).
constexpr u32 TplTag(const char (&s)[5]) {
    return u32(u8(s[0])) | u32(u8(s[1])) << 8 | u32(u8(s[2])) << 16 | u32(u8(s[3])) << 24;
}
inline constexpr u32 kTplMagic = TplTag("KTPL");
static_assert(kTplMagic == 0x4C50544Bu);
inline constexpr u32 kTplVersion = 1;
inline constexpr u32 kTplDataAlignment = 32;
// Bounds a damaged file cannot push past: the console's largest texture side,
// and far more images than any palette of ours holds.
inline constexpr u32 kTplMaxSide = 1024;
inline constexpr u32 kTplMaxImages = 256;

struct TplFileHeader {
    u32 mMagic;
    u32 mVersion;
    u32 mNumImages;
    u32 mRecordsOffset; // from the start of the file; 4-byte aligned
};
static_assert(sizeof(TplFileHeader) == 16 && offsetof(TplFileHeader, mRecordsOffset) == 12);

template <class V>
void Fields(V& v, TplFileHeader& h) {
    v(h.mMagic); v(h.mVersion); v(h.mNumImages); v(h.mRecordsOffset);
}

struct TplImageRecord {
    u32 mFormat; // a GXTexFmt the texture codec knows
    u16 mWidth, mHeight;
    u32 mImageOffset; // from the start of the file
    u32 mImageSize;   // exactly one level of mFormat at mWidth x mHeight
    u16 mPaletteFormat;  // a GXTlutFmt; 0 for a direct-colour image
    u16 mPaletteEntries; // 16-bit entries; 0 for a direct-colour image
    u32 mPaletteOffset;  // from the start of the file; 0 for a direct-colour image
};
static_assert(sizeof(TplImageRecord) == 24 && offsetof(TplImageRecord, mImageOffset) == 8 &&
              offsetof(TplImageRecord, mPaletteFormat) == 16 && offsetof(TplImageRecord, mPaletteOffset) == 20);

template <class V>
void Fields(V& v, TplImageRecord& r) {
    v(r.mFormat); v(r.mWidth); v(r.mHeight); v(r.mImageOffset); v(r.mImageSize);
    v(r.mPaletteFormat); v(r.mPaletteEntries); v(r.mPaletteOffset);
}
