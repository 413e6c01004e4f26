// Builds texture pack chunks (0xB3300000) for tests and the sample disc from
// plain texture descriptions, through the loader's own record layouts.
#pragma once
#include "render/assets/texture_pack_format.h"
#include "tools/chunks/chunk_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kltools {

struct TextureDesc {
    std::string mName; // the hash is bStringHash of it, unless mNameHash is set
    uint32_t mNameHash = 0;
    uint32_t mClassHash = 0;
    uint32_t mFormat = 4;    // GX texture format; bits 28-31 of the format word go in mFormatFlags
    uint32_t mFormatFlags = 0;
    int16_t mWidth = 8, mHeight = 8;
    int8_t mMipLevels = 1;
    uint8_t mWrapBits = 0;
    uint8_t mPaletteKind = 0;
    int8_t mBlendType = 0;   // 0 none, 2 additive, others blended by alpha
    std::vector<uint8_t> mImage{};
    std::vector<uint8_t> mPalette{}; // empty: none
    // In a texture stream pack: how the entry is stored (0 plain,
    // eStreamingEntry::kCompressed a JDLZ block, kCompressedInPlace an in-place area).
    uint8_t mStreamFlags = 0;

    uint32_t Hash() const;
};

// A texture of format (RGB565, RGB5A3, RGBA8, CMPR, I8, ..., or C8 with a
// palette of its distinct colours, at most 256) encoded from RGBA8 texels
// (r, g, b, a; rows top first) by the console's texel codec.
TextureDesc EncodedTexture(const std::string& name, uint32_t format, int16_t width, int16_t height,
                           const std::vector<uint8_t>& rgba);

// A flip-book over textures of the pack, by name.
struct TextureAnimDesc {
    std::vector<std::string> mFrames;
    int8_t mFramesPerSecond = 10;
    int8_t mWallClock = 0;
    int8_t mNumFrames = -1; // -1: the number of frames named
};

struct TexturePackDesc {
    std::string mName = "PACK";
    std::string mFileName = "PACK.BIN";
    uint32_t mDataKey = 0x1234;
    bool mParameterRecords = true;
    std::vector<TextureDesc> mTextures;
    std::vector<TextureAnimDesc> mAnimations; // an animation container in the header when any
};

// The header container alone (0xB3310000) and the data container alone
// (0xB3320000); the pack chunk holds both. Image and palette bytes sit at
// 32-byte steps within the data, which starts 128-byte aligned from the
// start of the bundle being written.
void WriteTexturePackHeader(ChunkWriter& w, const TexturePackDesc& pack);
void WriteTexturePackData(ChunkWriter& w, const TexturePackDesc& pack);
void WriteTexturePack(ChunkWriter& w, const TexturePackDesc& pack);
std::vector<uint8_t> TexturePackBundle(const TexturePackDesc& pack);

// A texture stream pack file: the header container (pack header, index,
// animations when any, entry table) and one entry per texture: its image bytes, its palette at a
// 32-byte step, then its 124-byte record and 104-byte parameter record.
// Image offsets are distinct across the pack, as the loader requires.
std::vector<uint8_t> TextureStreamPackFile(const TexturePackDesc& pack, uint32_t fillerSize = 0);

} // namespace kltools
