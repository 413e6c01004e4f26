/*
 * Encodes textures and writes them either as a pack chunk, with a header container and a data
 * container, or as a stream pack with one self-contained entry per texture. Both forms take their
 * order and offsets from one placement step, sorted by hash, and build their records with the same
 * helpers. The header and data writers each run that step again, so they must be given the same
 * unchanged description for the offsets in the records to match the bytes.
 */
#include "tools/render/texture_pack_writer.h"

#include "foundation/base/name_hash.h"
#include "platform/gx/gx_texture_codec.h"
#include "render/assets/stream_pack_format.h"
#include "tools/codec/lz_writer.h"
#include "tools/render/stream_pack_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kltools {

// Zero stands for "not set", so a texture cannot be given an explicit hash of 0.
uint32_t TextureDesc::Hash() const { return mNameHash ? mNameHash : bStringHash(mName.c_str()); }

TextureDesc EncodedTexture(const std::string& name, uint32_t format, int16_t width, int16_t height,
                           const std::vector<uint8_t>& rgba) {
    TextureDesc d;
    d.mName = name;
    d.mFormat = format;
    d.mWidth = width;
    d.mHeight = height;
    // Checked before encoding, since the code below reads four bytes for each texel of width times
    // height.
    if (rgba.size() != size_t(width) * size_t(height) * 4) throw std::runtime_error("texel count mismatch: " + name);
    d.mImage.resize(GxTexImageSize(format, uint32_t(width), uint32_t(height)));
    if (d.mImage.empty()) throw std::runtime_error("format not in the codec: " + name);
    uint32_t written;
    if (format == 9) {
        // Palette entries in RGB5A3, the record's palette format.
        std::vector<uint32_t> colours;
        std::vector<uint16_t> indices;
        // Indices are handed out in order of first appearance. All four bytes are compared, so
        // texels that differ only in alpha take separate entries.
        for (size_t i = 0; i < rgba.size(); i += 4) {
            uint32_t c;
            std::memcpy(&c, &rgba[i], 4);
            auto it = std::find(colours.begin(), colours.end(), c);
            if (it == colours.end()) {
                if (colours.size() == 256) throw std::runtime_error("more than 256 colours: " + name);
                colours.push_back(c);
                // The push may have moved the vector's storage, so the iterator is taken afresh.
                it = colours.end() - 1;
            }
            indices.push_back(uint16_t(it - colours.begin()));
        }
        // The palette has all 256 two-byte entries however few colours there are; the unused ones
        // stay 0.
        d.mPalette.assign(512, 0);
        for (size_t i = 0; i < colours.size(); ++i) {
            const uint8_t* c = reinterpret_cast<const uint8_t*>(&colours[i]);
            // The top bit selects the opaque form with five bits per channel, so alpha is not
            // stored: (255, 128, 0) becomes 0x8000 | 31 << 10 | 16 << 5 = 0xFE00.
            const uint16_t e = uint16_t(0x8000 | (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
            std::memcpy(&d.mPalette[2 * i], &e, 2);
        }
        written = GxEncodeIndexed(format, uint32_t(width), uint32_t(height), indices.data(), d.mImage.data(),
                                  uint32_t(d.mImage.size()));
    } else {
        written = GxEncodeTexture(format, uint32_t(width), uint32_t(height), rgba.data(), d.mImage.data(),
                                  uint32_t(d.mImage.size()));
    }
    if (written == 0) throw std::runtime_error("texture not encodable: " + name);
    return d;
}

namespace {

uint32_t Align(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

// Index order, with each texture's image and palette offsets in the data.
struct Placed {
    const TextureDesc* mDesc;
    uint32_t mImageOffset, mPaletteOffset;
};

// Gives each texture its place in the data: the image, then its palette if it has one, both
// rounded up to 32 bytes. A 100-byte image with a 512-byte palette puts the image at 0, the
// palette at 128 and the next image at 640. The results point into the pack, which must outlive
// them, and the same pack gives the same layout each time.
std::vector<Placed> Place(const TexturePackDesc& pack, uint32_t* dataSize) {
    std::vector<Placed> out;
    for (const TextureDesc& t : pack.mTextures) out.push_back({&t, 0, TexturePackData::kNoPalette});
    std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.mDesc->Hash() < b.mDesc->Hash(); });
    uint32_t at = 0;
    for (Placed& p : out) {
        p.mImageOffset = at;
        at = Align(at + uint32_t(p.mDesc->mImage.size()), 32);
        if (!p.mDesc->mPalette.empty()) {
            p.mPaletteOffset = at;
            at = Align(at + uint32_t(p.mDesc->mPalette.size()), 32);
        }
    }
    *dataSize = at;
    return out;
}

// Builds the full record and returns through nameLength how much of the name field counts: the
// name, its terminator and the padding. The pack header cuts the record to that length, while a
// stream entry stores it whole.
TextureInfo Record(const Placed& p, uint32_t* nameLength) {
    const TextureDesc& d = *p.mDesc;
    TextureInfo t;
    std::memset(&t, 0, sizeof(t));
    t.mNameHash = d.Hash();
    t.mClassNameHash = d.mClassHash;
    t.mImageOffset = p.mImageOffset;
    t.mPaletteOffset = p.mPaletteOffset;
    t.mImageSize = t.mFlushSize = uint32_t(d.mImage.size());
    t.mPaletteSize = uint32_t(d.mPalette.size());
    t.mWidth = d.mWidth;
    t.mHeight = d.mHeight;
    t.mPaletteKind = d.mPaletteKind;
    t.mNumMipMapLevels = d.mMipLevels;
    t.mWrapBits = d.mWrapBits;
    t.mBlendType = d.mBlendType;
    // The name field is padded so that the next record stays 4-byte aligned.
    uint32_t n = uint32_t(d.mName.size()) + 1;
    while ((TextureInfo::kStoredFixedSize + n) % 4 != 0) ++n;
    // The length includes the terminator, so a name that passes still ends in a zero from the
    // memset.
    if (n > sizeof(t.mName)) throw std::runtime_error("texture name too long: " + d.mName);
    t.mNameLength = int8_t(n);
    std::memcpy(t.mName, d.mName.data(), d.mName.size());
    *nameLength = n;
    return t;
}

TextureInfoPlatInfo PlatRecord(const Placed& p) {
    TextureInfoPlatInfo r;
    std::memset(&r, 0, sizeof(r));
    // The mask keeps stray high bits of the format from mixing with the flags, which are added
    // unmasked.
    r.mFormat = (p.mDesc->mFormat & TextureInfoPlatInfo::kFormatMask) | p.mDesc->mFormatFlags;
    return r;
}

// The children of the animation container: one chunk per flip-book, its
// record and its frame table.
void WriteAnimations(ChunkWriter& w, const TexturePackDesc& pack) {
    for (const TextureAnimDesc& a : pack.mAnimations) {
        w.Begin(TexturePackData::kChunkAnimation);
        TextureAnim r;
        std::memset(&r, 0, sizeof(r));
        // A count given explicitly is written as it is, even when it differs from the number of
        // frames in the table.
        r.mNumFrames = a.mNumFrames >= 0 ? a.mNumFrames : int8_t(a.mFrames.size());
        r.mFramesPerSecond = a.mFramesPerSecond;
        r.mWallClock = a.mWallClock;
        w.Chunk(0x33312001, &r, sizeof(r));
        w.Begin(0x33312002);
        for (const std::string& f : a.mFrames) {
            // Frames refer to textures by the hash of the name, so a texture with its own
            // mNameHash is matched only if the two hashes agree.
            w.Out().U32(bStringHash(f.c_str()));
            w.Out().U32(0);
            w.Out().U32(0);
        }
        w.End();
        w.End();
    }
}

} // namespace

void WriteTexturePackHeader(ChunkWriter& w, const TexturePackDesc& pack) {
    uint32_t dataSize;
    std::vector<Placed> placed = Place(pack, &dataSize);
    w.Begin(TexturePackData::kChunkHeaderContainer);

    TexturePackHeader h;
    std::memset(&h, 0, sizeof(h));
    // One byte less than the field is copied into a zeroed record, so a long name is cut short but
    // stays terminated.
    std::strncpy(h.mName, pack.mName.c_str(), sizeof(h.mName) - 1);
    std::strncpy(h.mFileName, pack.mFileName.c_str(), sizeof(h.mFileName) - 1);
    h.mDataKey = pack.mDataKey;
    w.Chunk(TexturePackData::kChunkHeader, &h, sizeof(h));

    w.Begin(TexturePackData::kChunkIndex);
    // The index, the texture records and the parameter records all follow the placed order, so the
    // same position in each means the same texture.
    for (const Placed& p : placed) {
        w.Out().U32(p.mDesc->Hash());
        w.Out().U32(0);
    }
    w.End();

    w.Begin(TexturePackData::kChunkTextures);
    for (const Placed& p : placed) {
        uint32_t n;
        TextureInfo t = Record(p, &n);
        // Records vary in length with their names, so a reader must step by the stored name length
        // and not by the size of the struct.
        w.Out().Raw(&t, TextureInfo::StoredSize(n));
    }
    w.End();

    if (pack.mParameterRecords) {
        w.Begin(TexturePackData::kChunkPlatInfo);
        for (const Placed& p : placed) {
            TextureInfoPlatInfo r = PlatRecord(p);
            w.Out().Raw(&r, sizeof(r));
        }
        w.End();
    }
    if (!pack.mAnimations.empty()) {
        w.Begin(TexturePackData::kChunkAnimations);
        WriteAnimations(w, pack);
        w.End();
    }
    w.End();
}

void WriteTexturePackData(ChunkWriter& w, const TexturePackDesc& pack) {
    uint32_t dataSize;
    std::vector<Placed> placed = Place(pack, &dataSize);
    w.Begin(TexturePackData::kChunkDataContainer);
    TextureDataHeader dh;
    std::memset(&dh, 0, sizeof(dh));
    dh.mDataKey = pack.mDataKey;
    w.Chunk(TexturePackData::kChunkDataHeader, &dh, sizeof(dh));
    // Always a second child: it pads the data chunk's payload to 128 bytes.
    const size_t payloadIfEmptyPad = w.Size() + 8 + 8;
    // The two eights are the headers of the pad chunk and of the data chunk. At size 40 the sum is
    // 56, so the pad is 72 and the payload starts at 40 + 8 + 72 + 8 = 128. The outer remainder
    // turns a full 128 into 0 when the payload is already aligned.
    w.Pad((TexturePackData::kDataAlignment - payloadIfEmptyPad % TexturePackData::kDataAlignment) % TexturePackData::kDataAlignment);
    w.Begin(TexturePackData::kChunkData);
    // Zeroed at full size first, so the gaps left by the 32-byte rounding need no writing.
    std::vector<uint8_t> data(dataSize, 0);
    for (const Placed& p : placed) {
        std::copy(p.mDesc->mImage.begin(), p.mDesc->mImage.end(), data.begin() + p.mImageOffset);
        if (p.mPaletteOffset != TexturePackData::kNoPalette)
            std::copy(p.mDesc->mPalette.begin(), p.mDesc->mPalette.end(), data.begin() + p.mPaletteOffset);
    }
    w.Out().Raw(data);
    w.End();
    w.End();
}

void WriteTexturePack(ChunkWriter& w, const TexturePackDesc& pack) {
    w.Begin(TexturePackData::kChunkPack);
    WriteTexturePackHeader(w, pack);
    WriteTexturePackData(w, pack);
    w.End();
}

// The pack starts at offset 0 of its own writer, so the data's alignment holds from the start of
// the returned bytes.
std::vector<uint8_t> TexturePackBundle(const TexturePackDesc& pack) {
    ChunkWriter w;
    WriteTexturePack(w, pack);
    return w.Take();
}

// Puts only the pack header, the index and the animations in the header container; each texture's
// records travel in its entry behind the pixels. The parameter records are written here whatever
// mParameterRecords says. The image offsets in the records are still those of the placement step,
// not positions in this file.
std::vector<uint8_t> TextureStreamPackFile(const TexturePackDesc& pack, uint32_t fillerSize) {
    uint32_t dataSize;
    std::vector<Placed> placed = Place(pack, &dataSize);
    StreamPackDesc sp;
    sp.mHeaderId = TexturePackData::kChunkHeaderContainer;
    sp.mTableId = StreamPackData::kTextureEntryTable;
    sp.mFillerSize = fillerSize;
    TexturePackHeader h;
    std::memset(&h, 0, sizeof(h));
    std::strncpy(h.mName, pack.mName.c_str(), sizeof(h.mName) - 1);
    std::strncpy(h.mFileName, pack.mFileName.c_str(), sizeof(h.mFileName) - 1);
    h.mDataKey = pack.mDataKey;
    const uint8_t* hb = reinterpret_cast<const uint8_t*>(&h);
    sp.mChildren.push_back({TexturePackData::kChunkHeader, std::vector<uint8_t>(hb, hb + sizeof(h))});
    std::vector<uint8_t> index;
    for (const Placed& p : placed) {
        const uint32_t words[2] = {p.mDesc->Hash(), 0};
        const uint8_t* wb = reinterpret_cast<const uint8_t*>(words);
        index.insert(index.end(), wb, wb + 8);
    }
    sp.mChildren.push_back({TexturePackData::kChunkIndex, index});
    if (!pack.mAnimations.empty()) {
        ChunkWriter anims;
        WriteAnimations(anims, pack);
        sp.mChildren.push_back({TexturePackData::kChunkAnimations, anims.Take()});
    }
    for (const Placed& p : placed) {
        const TextureDesc& d = *p.mDesc;
        std::vector<uint8_t> bytes(d.mImage);
        if (!d.mPalette.empty()) {
            // The difference is the image size rounded up to 32, so the palette sits as far from
            // its image as the record's two offsets say.
            bytes.resize(p.mPaletteOffset - p.mImageOffset, 0);
            bytes.insert(bytes.end(), d.mPalette.begin(), d.mPalette.end());
        }
        bytes.resize(Align(uint32_t(bytes.size()), 32), 0);
        uint32_t n;
        TextureInfo t = Record(p, &n);
        TextureInfoPlatInfo r = PlatRecord(p);
        const uint8_t* tb = reinterpret_cast<const uint8_t*>(&t);
        const uint8_t* rb = reinterpret_cast<const uint8_t*>(&r);
        // Both records go in at full struct size, so they lie at a fixed distance from the end of
        // the loaded bytes, whatever the image size or name length.
        bytes.insert(bytes.end(), tb, tb + sizeof(t));
        bytes.insert(bytes.end(), rb, rb + sizeof(r));
        // A loaded size of 0 makes the pack writer use the stored size, which is right for a plain
        // entry.
        StreamPackEntryDesc e{d.Hash(), bytes, 0, d.mStreamFlags};
        // Tested first, so the in-place form wins when both flags are set. An area larger than the
        // loaded bytes is refused, as is an empty result.
        if (d.mStreamFlags & eStreamingEntry::kCompressedInPlace) {
            e.mStored = BuildInPlaceArea(bytes, 4096);
            if (e.mStored.empty() || e.mStored.size() > bytes.size())
                throw std::runtime_error("texture does not compress in place: " + d.mName);
            e.mLoadedSize = uint32_t(bytes.size());
        } else if (d.mStreamFlags & eStreamingEntry::kCompressed) {
            // Kept whatever its size; the loaded size is that of the bytes before compression,
            // records included.
            e.mStored = JdlzBlock(bytes);
            e.mLoadedSize = uint32_t(bytes.size());
        }
        sp.mEntries.push_back(std::move(e));
    }
    return StreamPackFile(sp);
}

} // namespace kltools
