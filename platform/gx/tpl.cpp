// The palette file's reader: one pass over the header and the records through
// a sticky cursor, each count checked against the bytes it claims before it
// is looped over, and the first fault reported with its offset.
#include "platform/gx/tpl.h"

#include "platform/gx/gx_texture_codec.h"

#include <cstdio>
#include <cstring>

namespace {

// Checks a texture palette file held in memory and hands out its images as texture objects whose
// pointers lead into those same bytes. TPLBind reads the header and each record through TplCursor,
// lets TplCheckRecord judge each record, and fills the caller's palette only once all of them
// pass. The getters build on that: they read a record again by id without repeating the checks, so
// they need a palette that TPLBind filled. Once a fault is set, further reads give 0 and leave the
// position alone, so one look at mFailed after a whole Fields pass is enough.
struct TplCursor {
    const u8* mData;
    u32 mSize;
    u32 mPos;
    bool mFailed = false;
    u32 mFailAt = 0;
    char mFault[128] = {};

    // Copies the text, since callers mostly format it in a local buffer that is gone by the time
    // TPLBind prints it.
    void Fail(u32 at, const char* fault) {
        if (mFailed) return; // the first fault is the one reported
        mFailed = true;
        mFailAt = at;
        std::snprintf(mFault, sizeof mFault, "%s", fault);
    }
    // The field's type picks the overload and with it the bytes consumed, so changing a member's
    // type in a file struct changes the layout read.
    void operator()(u32& v) { v = Take(4); }
    void operator()(u16& v) { v = u16(Take(2)); }
    u32 Take(u32 n) {
        if (mFailed) return 0;
        // Compared with what is left, because mPos + n could wrap. This needs mPos <= mSize, which
        // whoever sets mPos must keep.
        if (n > mSize - mPos) {
            char text[96];
            std::snprintf(text, sizeof text, "cut off: %u bytes needed, %u left", n, mSize - mPos);
            Fail(mPos, text);
            return 0;
        }
        u32 v = 0;
        // Built bytewise, so neither host byte order nor alignment matters: 4B 54 50 4C gives
        // 0x4C50544B.
        for (u32 i = 0; i < n; ++i) v |= u32(mData[mPos + i]) << (8 * i);
        mPos += n;
        return v;
    }
};

// The most entries an indexed format can address.
u32 TplMaxPaletteEntries(u32 format) {
    // Two to the power of the index bits: 4, 8 and 14. The 0 doubles as "not indexed" for
    // TplCheckRecord.
    switch (format) {
    case GX_TF_C4: return 16;
    case GX_TF_C8: return 256;
    case GX_TF_C14X2: return 16384;
    default: return 0;
    }
}

// A block of bytes at offset inside the file, aligned; false says why.
bool TplBlockFits(u32 offset, u64 bytes, u32 size, u32 alignment, const char* what, char* text, size_t textSize) {
    if (offset % alignment != 0) {
        std::snprintf(text, textSize, "%s offset 0x%X is not %u-byte aligned", what, offset, alignment);
        return false;
    }
    // The offset test comes first so that size - offset cannot wrap. In a 256-byte file, 4800
    // bytes at 0x10 fail against the 240 left.
    if (offset > size || bytes > size - offset) {
        std::snprintf(text, textSize, "%s of %llu bytes at 0x%X runs past the file's %u bytes", what,
                      static_cast<unsigned long long>(bytes), offset, size);
        return false;
    }
    return true;
}

// Leaves its verdict in the cursor; at is the record's own file offset, so a fault names the exact
// field. Sides are checked before the size, and the size before the block it claims.
void TplCheckRecord(TplCursor& c, u32 at, const TplImageRecord& r, u32 size) {
    char text[128];
    const u32 expected = GxTexImageSize(r.mFormat, r.mWidth, r.mHeight);
    // Probed with one texel, so that an unknown format is not confused with an image whose side is
    // 0.
    if (GxTexImageSize(r.mFormat, 1, 1) == 0) {
        std::snprintf(text, sizeof text, "image format 0x%X is not a texture format", r.mFormat);
        return c.Fail(at + offsetof(TplImageRecord, mFormat), text);
    }
    // Either side out of range is reported at the width's offset.
    if (r.mWidth == 0 || r.mHeight == 0 || r.mWidth > kTplMaxSide || r.mHeight > kTplMaxSide) {
        std::snprintf(text, sizeof text, "image of %ux%u texels is outside 1..%u a side", r.mWidth, r.mHeight, kTplMaxSide);
        return c.Fail(at + offsetof(TplImageRecord, mWidth), text);
    }
    if (r.mImageSize != expected) {
        std::snprintf(text, sizeof text, "image size %u is not the %u bytes of its format and size", r.mImageSize, expected);
        return c.Fail(at + offsetof(TplImageRecord, mImageSize), text);
    }
    if (!TplBlockFits(r.mImageOffset, r.mImageSize, size, kTplDataAlignment, "image", text, sizeof text))
        return c.Fail(at + offsetof(TplImageRecord, mImageOffset), text);
    const u32 maxEntries = TplMaxPaletteEntries(r.mFormat);
    // All three palette fields must be 0 here; whichever is not, the fault points at the first of
    // them.
    if (maxEntries == 0) {
        if (r.mPaletteFormat != 0 || r.mPaletteEntries != 0 || r.mPaletteOffset != 0)
            c.Fail(at + offsetof(TplImageRecord, mPaletteFormat), "direct-colour image names a palette");
        return;
    }
    if (r.mPaletteFormat > GX_TL_RGB5A3) {
        std::snprintf(text, sizeof text, "palette format %u is not a palette format", r.mPaletteFormat);
        return c.Fail(at + offsetof(TplImageRecord, mPaletteFormat), text);
    }
    if (r.mPaletteEntries == 0 || r.mPaletteEntries > maxEntries) {
        std::snprintf(text, sizeof text, "palette of %u entries is outside 1..%u for its format", r.mPaletteEntries,
                      maxEntries);
        return c.Fail(at + offsetof(TplImageRecord, mPaletteEntries), text);
    }
    if (!TplBlockFits(r.mPaletteOffset, u64(r.mPaletteEntries) * 2, size, kTplDataAlignment, "palette", text, sizeof text))
        c.Fail(at + offsetof(TplImageRecord, mPaletteOffset), text);
}

bool TplReadRecord(const TPLPalette& p, u32 id, TplImageRecord& r) {
    // Record 1 of a table at 0x10 starts at 0x10 + 24 = 0x28. The sum stays inside the file
    // because TPLBind checked the whole table.
    TplCursor c{p.mData, p.mSize, p.mRecordsOffset + id * u32(sizeof(TplImageRecord))};
    Fields(c, r);
    return !c.mFailed;
}

} // namespace

// The palette is reset first, so a refused file leaves it unbound even if it held another one
// before. The fault text is written only on failure.
bool TPLBind(TPLPalette* palette, const void* data, u32 size, const char* name, char* fault, size_t faultSize) {
    *palette = TPLPalette{};
    // Null data counts as an empty file whatever size says, so the first read fails and nothing is
    // dereferenced.
    TplCursor c{static_cast<const u8*>(data), data ? size : 0, 0};
    TplFileHeader h{};
    Fields(c, h);
    char text[128];
    if (!c.mFailed && h.mMagic != kTplMagic) {
        std::snprintf(text, sizeof text, "tag 0x%08X is not a palette file's", h.mMagic);
        c.Fail(offsetof(TplFileHeader, mMagic), text);
    }
    if (!c.mFailed && h.mVersion != kTplVersion) {
        std::snprintf(text, sizeof text, "version %u is not %u", h.mVersion, kTplVersion);
        c.Fail(offsetof(TplFileHeader, mVersion), text);
    }
    if (!c.mFailed && (h.mNumImages == 0 || h.mNumImages > kTplMaxImages)) {
        std::snprintf(text, sizeof text, "image count %u is outside 1..%u", h.mNumImages, kTplMaxImages);
        c.Fail(offsetof(TplFileHeader, mNumImages), text);
    }
    if (!c.mFailed && (h.mRecordsOffset < sizeof h ||
                       !TplBlockFits(h.mRecordsOffset, u64(h.mNumImages) * sizeof(TplImageRecord), size, 4,
                                  "image records", text, sizeof text))) {
        // TplBlockFits was skipped in this case, so the text is still unwritten; otherwise it
        // already holds that function's reason.
        if (h.mRecordsOffset < sizeof h) std::snprintf(text, sizeof text, "image records at 0x%X overlap the header", h.mRecordsOffset);
        c.Fail(offsetof(TplFileHeader, mRecordsOffset), text);
    }
    // A header fault keeps the loop from starting, so an unchecked count is never used.
    for (u32 i = 0; i < h.mNumImages && !c.mFailed; ++i) {
        const u32 at = h.mRecordsOffset + i * u32(sizeof(TplImageRecord));
        c.mPos = at;
        TplImageRecord r{};
        Fields(c, r);
        TplCheckRecord(c, at, r, size);
    }
    if (c.mFailed) {
        std::snprintf(fault, faultSize, "%s @0x%X: %s", name ? name : "palette file", c.mFailAt, c.mFault);
        return false;
    }
    *palette = TPLPalette{static_cast<const u8*>(data), size, h.mNumImages, h.mRecordsOffset};
    return true;
}

bool TPLGet(const TPLPalette* palette, u32 id, TplImageRecord* record) {
    if (!palette || !palette->mData || id >= palette->mNumImages) return false;
    return TplReadRecord(*palette, id, *record);
}

bool TPLGetGXTexObjFromPalette(const TPLPalette* palette, GXTexObj* texture, u32 id) {
    TplImageRecord r{};
    // The format is looked at only after the record was read; a refusal leaves the texture
    // untouched.
    if (!TPLGet(palette, id, &r) || GxTexIsIndexed(r.mFormat)) return false;
    GXInitTexObj(texture, palette->mData + r.mImageOffset, r.mWidth, r.mHeight, GXTexFmt(r.mFormat), GX_CLAMP, GX_CLAMP,
                 GX_FALSE);
    return true;
}

bool TPLGetGXTexObjFromPaletteCI(const TPLPalette* palette, GXTexObj* texture, GXTlutObj* lookup, u32 tlut, u32 id) {
    TplImageRecord r{};
    if (!TPLGet(palette, id, &r) || !GxTexIsIndexed(r.mFormat)) return false;
    GXInitTexObjCI(texture, palette->mData + r.mImageOffset, r.mWidth, r.mHeight, GXTexFmt(r.mFormat), GX_CLAMP,
                   GX_CLAMP, GX_FALSE, tlut);
    // The lookup object is not told the slot: the caller has to load it at the same tlut the
    // texture was given.
    GXInitTlutObj(lookup, palette->mData + r.mPaletteOffset, GXTlutFmt(r.mPaletteFormat), r.mPaletteEntries);
    return true;
}
