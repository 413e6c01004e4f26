// The palette-file writer, laid out by the reader's own field lists.
#include "tools/homemenu/tpl_writer.h"

#include "platform/gx/gx_texture_codec.h"
#include "platform/gx/tpl_format.h"
#include "tools/common/byte_writer.h"

namespace kltools {

namespace {

// Handed to Fields, which calls it with a record's fields, so the overload for a field's type sets
// how many bytes are written. The parameters are non-const references, so the records passed must
// be modifiable.
struct TplPut {
    ByteWriter& mW;
    void operator()(uint32_t& v) { mW.U32(v); }
    void operator()(uint16_t& v) { mW.U16(v); }
};

// Rounds up to the next multiple and leaves an exact one alone: with 32, 33 becomes 64 and 32
// stays 32.
uint32_t Aligned(uint32_t offset) { return (offset + kTplDataAlignment - 1) / kTplDataAlignment * kTplDataAlignment; }

} // namespace

// Width and height are stored in 16 bits. The texel buffer must be sized before encoding, since
// the encoder writes into it.
TplImageDesc TplImageFromRgba(uint32_t format, int width, int height, const std::vector<uint8_t>& rgba) {
    TplImageDesc d;
    d.mFormat = format;
    d.mWidth = uint16_t(width);
    d.mHeight = uint16_t(height);
    d.mTexels.resize(GxTexImageSize(format, u32(width), u32(height)));
    GxEncodeTexture(format, u32(width), u32(height), rgba.data(), d.mTexels.data(), u32(d.mTexels.size()));
    return d;
}

TplImageDesc TplIndexedImage(uint32_t format, int width, int height, const std::vector<uint16_t>& indices,
                             uint16_t paletteFormat, const std::vector<uint16_t>& palette) {
    TplImageDesc d;
    d.mFormat = format;
    d.mWidth = uint16_t(width);
    d.mHeight = uint16_t(height);
    d.mTexels.resize(GxTexImageSize(format, u32(width), u32(height)));
    GxEncodeIndexed(format, u32(width), u32(height), indices.data(), d.mTexels.data(), u32(d.mTexels.size()));
    d.mPaletteFormat = paletteFormat;
    d.mPalette = palette;
    return d;
}

// Works in two passes: the first settles every offset, because the records come before the data
// they point to, and the second writes the bytes.
std::vector<uint8_t> WritePalette(const std::vector<TplImageDesc>& images) {
    std::vector<TplImageRecord> records(images.size());
    uint32_t at = Aligned(uint32_t(sizeof(TplFileHeader) + images.size() * sizeof(TplImageRecord)));
    for (size_t i = 0; i < images.size(); ++i) {
        const TplImageDesc& d = images[i];
        TplImageRecord& r = records[i];
        r = TplImageRecord{d.mFormat, d.mWidth, d.mHeight, at, uint32_t(d.mTexels.size()), 0, 0, 0};
        at = Aligned(at + r.mImageSize);
        // Without a palette, the record's three palette fields stay zero and no space is set
        // aside.
        if (d.mPalette.empty()) continue;
        r.mPaletteFormat = d.mPaletteFormat;
        r.mPaletteEntries = uint16_t(d.mPalette.size());
        r.mPaletteOffset = at;
        at = Aligned(at + uint32_t(2 * d.mPalette.size()));
    }
    ByteWriter w;
    TplPut put{w};
    TplFileHeader h{kTplMagic, kTplVersion, uint32_t(images.size()), uint32_t(sizeof(TplFileHeader))};
    Fields(put, h);
    for (TplImageRecord& r : records) Fields(put, r);
    for (size_t i = 0; i < images.size(); ++i) {
        // This pass must visit images and palettes in the order of the first one. The padding is
        // an unsigned difference, so the writer must not already be past the recorded offset.
        w.Fill(0, records[i].mImageOffset - w.Size());
        w.Raw(images[i].mTexels);
        if (images[i].mPalette.empty()) continue;
        w.Fill(0, records[i].mPaletteOffset - w.Size());
        for (uint16_t e : images[i].mPalette) w.U16(e);
    }
    // Pads the end too, so the file's size is a multiple of the alignment.
    w.Fill(0, Aligned(uint32_t(w.Size())) - w.Size());
    return w.Take();
}

} // namespace kltools
