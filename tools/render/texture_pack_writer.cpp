#include "tools/render/texture_pack_writer.h"

#include "foundation/base/name_hash.h"
#include "render/assets/stream_pack_format.h"
#include "tools/codec/lz_writer.h"
#include "tools/render/stream_pack_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kltools {

using namespace TexturePackData;

uint32_t TextureDesc::Hash() const { return mNameHash ? mNameHash : bStringHash(mName.c_str()); }

namespace {

uint32_t Align(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

// Index order, with each texture's image and palette offsets in the data.
struct Placed {
    const TextureDesc* mDesc;
    uint32_t mImageOffset, mPaletteOffset;
};

std::vector<Placed> Place(const TexturePackDesc& pack, uint32_t* dataSize) {
    std::vector<Placed> out;
    for (const TextureDesc& t : pack.mTextures) out.push_back({&t, 0, kNoPalette});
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
    // The name field is padded so that the next record stays 4-byte aligned.
    uint32_t n = uint32_t(d.mName.size()) + 1;
    while ((TextureInfo::kStoredFixedSize + n) % 4 != 0) ++n;
    if (n > sizeof(t.mName)) throw std::runtime_error("texture name too long: " + d.mName);
    t.mNameLength = int8_t(n);
    std::memcpy(t.mName, d.mName.data(), d.mName.size());
    *nameLength = n;
    return t;
}

TextureInfoPlatInfo PlatRecord(const Placed& p) {
    TextureInfoPlatInfo r;
    std::memset(&r, 0, sizeof(r));
    r.mFormat = (p.mDesc->mFormat & TextureInfoPlatInfo::kFormatMask) | p.mDesc->mFormatFlags;
    return r;
}

} // namespace

void WriteTexturePackHeader(ChunkWriter& w, const TexturePackDesc& pack) {
    uint32_t dataSize;
    std::vector<Placed> placed = Place(pack, &dataSize);
    w.Begin(kChunkHeaderContainer);

    TexturePackHeader h;
    std::memset(&h, 0, sizeof(h));
    std::strncpy(h.mName, pack.mName.c_str(), sizeof(h.mName) - 1);
    std::strncpy(h.mFileName, pack.mFileName.c_str(), sizeof(h.mFileName) - 1);
    h.mDataKey = pack.mDataKey;
    w.Chunk(kChunkHeader, &h, sizeof(h));

    w.Begin(kChunkIndex);
    for (const Placed& p : placed) {
        w.Out().U32(p.mDesc->Hash());
        w.Out().U32(0);
    }
    w.End();

    w.Begin(kChunkTextures);
    for (const Placed& p : placed) {
        uint32_t n;
        TextureInfo t = Record(p, &n);
        w.Out().Raw(&t, TextureInfo::StoredSize(n));
    }
    w.End();

    if (pack.mParameterRecords) {
        w.Begin(kChunkPlatInfo);
        for (const Placed& p : placed) {
            TextureInfoPlatInfo r = PlatRecord(p);
            w.Out().Raw(&r, sizeof(r));
        }
        w.End();
    }
    w.End();
}

void WriteTexturePackData(ChunkWriter& w, const TexturePackDesc& pack) {
    uint32_t dataSize;
    std::vector<Placed> placed = Place(pack, &dataSize);
    w.Begin(kChunkDataContainer);
    TextureDataHeader dh;
    std::memset(&dh, 0, sizeof(dh));
    dh.mDataKey = pack.mDataKey;
    w.Chunk(kChunkDataHeader, &dh, sizeof(dh));
    // Always a second child: it pads the data chunk's payload to 128 bytes.
    const size_t payloadIfEmptyPad = w.Size() + 8 + 8;
    w.Pad((kDataAlignment - payloadIfEmptyPad % kDataAlignment) % kDataAlignment);
    w.Begin(kChunkData);
    std::vector<uint8_t> data(dataSize, 0);
    for (const Placed& p : placed) {
        std::copy(p.mDesc->mImage.begin(), p.mDesc->mImage.end(), data.begin() + p.mImageOffset);
        if (p.mPaletteOffset != kNoPalette)
            std::copy(p.mDesc->mPalette.begin(), p.mDesc->mPalette.end(), data.begin() + p.mPaletteOffset);
    }
    w.Out().Raw(data);
    w.End();
    w.End();
}

void WriteTexturePack(ChunkWriter& w, const TexturePackDesc& pack) {
    w.Begin(kChunkPack);
    WriteTexturePackHeader(w, pack);
    WriteTexturePackData(w, pack);
    w.End();
}

std::vector<uint8_t> TexturePackBundle(const TexturePackDesc& pack) {
    ChunkWriter w;
    WriteTexturePack(w, pack);
    return w.Take();
}

std::vector<uint8_t> TextureStreamPackFile(const TexturePackDesc& pack, uint32_t fillerSize) {
    uint32_t dataSize;
    std::vector<Placed> placed = Place(pack, &dataSize);
    StreamPackDesc sp;
    sp.mHeaderId = kChunkHeaderContainer;
    sp.mTableId = StreamPackData::kTextureEntryTable;
    sp.mFillerSize = fillerSize;
    TexturePackHeader h;
    std::memset(&h, 0, sizeof(h));
    std::strncpy(h.mName, pack.mName.c_str(), sizeof(h.mName) - 1);
    std::strncpy(h.mFileName, pack.mFileName.c_str(), sizeof(h.mFileName) - 1);
    h.mDataKey = pack.mDataKey;
    const uint8_t* hb = reinterpret_cast<const uint8_t*>(&h);
    sp.mChildren.push_back({kChunkHeader, std::vector<uint8_t>(hb, hb + sizeof(h))});
    std::vector<uint8_t> index;
    for (const Placed& p : placed) {
        const uint32_t words[2] = {p.mDesc->Hash(), 0};
        const uint8_t* wb = reinterpret_cast<const uint8_t*>(words);
        index.insert(index.end(), wb, wb + 8);
    }
    sp.mChildren.push_back({kChunkIndex, index});
    for (const Placed& p : placed) {
        const TextureDesc& d = *p.mDesc;
        std::vector<uint8_t> bytes(d.mImage);
        if (!d.mPalette.empty()) {
            bytes.resize(p.mPaletteOffset - p.mImageOffset, 0);
            bytes.insert(bytes.end(), d.mPalette.begin(), d.mPalette.end());
        }
        bytes.resize(Align(uint32_t(bytes.size()), 32), 0);
        uint32_t n;
        TextureInfo t = Record(p, &n);
        TextureInfoPlatInfo r = PlatRecord(p);
        const uint8_t* tb = reinterpret_cast<const uint8_t*>(&t);
        const uint8_t* rb = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), tb, tb + sizeof(t));
        bytes.insert(bytes.end(), rb, rb + sizeof(r));
        StreamPackEntryDesc e{d.Hash(), bytes, 0, d.mStreamFlags};
        if (d.mStreamFlags & eStreamingEntry::kCompressedInPlace) {
            e.mStored = BuildInPlaceArea(bytes, 4096);
            if (e.mStored.empty() || e.mStored.size() > bytes.size())
                throw std::runtime_error("texture does not compress in place: " + d.mName);
            e.mLoadedSize = uint32_t(bytes.size());
        } else if (d.mStreamFlags & eStreamingEntry::kCompressed) {
            e.mStored = JdlzBlock(bytes);
            e.mLoadedSize = uint32_t(bytes.size());
        }
        sp.mEntries.push_back(std::move(e));
    }
    return StreamPackFile(sp);
}

} // namespace kltools
