// Texture packs as they lie in a bundle and are used in place: the header
// container (pack header, sorted index, variable-length texture records,
// parameter records) and the data container that holds every image and
// palette byte. Shared by the loader and the tools/ writer. Little-endian:
// the byte swaps of the console's order are kept as flags and do nothing.
#pragma once
#include "foundation/base/ptr32.h"
#include "platform/os_types.h"

#include <cstddef>
#include <type_traits>

class TexturePack;

namespace TexturePackData {
constexpr u32 kChunkPack = 0xB3300000;         // container: header container, data container
constexpr u32 kChunkHeaderContainer = 0xB3310000;
constexpr u32 kChunkHeader = 0x33310001;       // TexturePackHeader
constexpr u32 kChunkIndex = 0x33310002;        // TextureIndexEntry[size / 8], sorted by hash
constexpr u32 kChunkStreamEntries = 0x33310003; // stream packs only: 24-byte entries
constexpr u32 kChunkTextures = 0x33310004;     // TextureInfo records stored without their tail
constexpr u32 kChunkPlatInfo = 0x33310005;     // TextureInfoPlatInfo[0 or texture count]
constexpr u32 kChunkAnimations = 0xB3312000;  // container of kChunkAnimation
constexpr u32 kChunkAnimation = 0xB3312004;   // two chunks: the TextureAnim record, then its frame table
constexpr u32 kChunkDataContainer = 0xB3320000;
constexpr u32 kChunkDataHeader = 0x33320001; // the data container's children: only their order counts
constexpr u32 kChunkData = 0x33320002;
constexpr u32 kChunkUnused = 0xB0300100;       // registered with the pack loader; never loaded
constexpr u32 kChunkTexturePage = 0x0003BD00;  // accepted, not used
constexpr u32 kChunkPcaWeights = 0xB0300300;   // container: one texture's PCA data
constexpr u32 kChunkPcaHeader = 0x30300301;    // PcaWeightsHeader, at its payload rounded up to 16
constexpr u32 kChunkPcaData0 = 0x30300302;     // rounded to 16; its address goes in the header's word at 120
constexpr u32 kChunkPcaData1 = 0x30300303;     // likewise, word at 124

constexpr u32 kDataAlignment = 128; // image bytes start at the data chunk's payload rounded up to this
constexpr u32 kNoPalette = 0xFFFFFFFFu;
constexpr u32 kDefaultTextureHash = 0x66994F4A;
constexpr u32 kSoftBiasClassHash = 0xB7D2C910; // textures of this class take a +0.5 bias
constexpr u8 kTwoPaletteMark = 0x8D;
} // namespace TexturePackData

struct TexturePackHeader {
    u32 mVersion; // not interpreted
    char mName[28];
    char mFileName[64];
    u32 mDataKey; // matches the data container's key
    u32 mUnused100, mUnused104;
    u32 mSwapped; // 1 after the first load
    Ptr32<TexturePack> mPack;
    Ptr32<struct TextureIndexEntry> mIndex;
    Ptr32<void> mStreamEntries;
};
static_assert(sizeof(TexturePackHeader) == 124 && offsetof(TexturePackHeader, mDataKey) == 96 &&
              offsetof(TexturePackHeader, mSwapped) == 108 && offsetof(TexturePackHeader, mPack) == 112);

struct TextureIndexEntry {
    u32 mNameHash;
    Ptr32<struct TextureInfo> mInfo; // 0 in the file
};
static_assert(sizeof(TextureIndexEntry) == 8);

// What set-up chose for one palette object and one texture object: the
// device objects themselves are made from these when the texture is selected,
// so that no host pointer lives in data.
struct TexturePaletteSetup {
    u8 mValid;
    u8 mFormat;        // GXTlutFmt
    u16 mEntries;      // 16 or 256
    u32 mDataOffset;   // from the palette bytes: the second of two palettes starts half-way
    u32 mUnused;
};
struct TextureObjectSetup {
    u8 mValid;
    u8 mWrapS, mWrapT; // GXTexWrapMode
    u8 mMipmap;
    u8 mMinFilter, mMagFilter; // GXTexFilter
    u8 mEdgeLod, mBiasClamp;
    u8 mMaxAniso;   // GXAnisotropy
    u8 mPalettised;
    u8 mUnused[2];
    f32 mMinLod, mMaxLod, mLodBias;
    u32 mTlut;      // palette slot
    u32 mUnused2;
};
static_assert(sizeof(TexturePaletteSetup) == 12 && sizeof(TextureObjectSetup) == 32);

// The host's own parameter record, the size and place of the console's: no
// device objects live in data, only what set-up needs to choose them.
struct TextureInfoPlatInfo {
    Ptr32<struct eTextureBucket> mBucket; // runtime: the texture's current bucket, null when none
    u8 mUnused4[4];
    TexturePaletteSetup mPalette[2]; // filled by set-up
    TextureObjectSetup mTexture[2];  // filled by set-up
    u32 mWord96;                     // cleared on set-up
    u32 mFormat;            // bits 0-27 texture format, 28-30 swap modes 3, 2, 1, bit 31 IA8 palette

    static constexpr u32 kFormatMask = 0x0FFFFFFFu;
    static constexpr u32 kPaletteIA8 = 0x80000000u;
    u32 GetTexFormat() const { return mFormat & kFormatMask; }
    bool HasPaletteIA8() const { return (mFormat & kPaletteIA8) != 0; }
    // The highest of bits 28-30 that is set wins: 28 gives 3, 29 gives 2, 30 gives 1.
    int GetSwapMode() const {
        if (mFormat & 0x10000000u) return 3;
        if (mFormat & 0x20000000u) return 2;
        if (mFormat & 0x40000000u) return 1;
        return 0;
    }
};
static_assert(sizeof(TextureInfoPlatInfo) == 104 && offsetof(TextureInfoPlatInfo, mPalette) == 8 &&
              offsetof(TextureInfoPlatInfo, mTexture) == 32 && offsetof(TextureInfoPlatInfo, mFormat) == 100);

struct TextureInfo {
    Ptr32<TextureInfoPlatInfo> mPlatInfo;
    u8 mUnused4[8];
    u32 mNameHash;
    u32 mClassNameHash;
    u32 mImageOffset;   // within the pack's data, or within the stream entry
    u32 mPaletteOffset; // kNoPalette: none
    u32 mImageSize;
    u32 mPaletteSize;
    u32 mFlushSize;
    s16 mWidth, mHeight;
    // Bytes 44, 45, 47, 52, 53 and 56 are the drawing properties: alpha test (1: on), blend type,
    // depth write while blending (bit 0), draw-order class (0..7), late lists, biased depth.
    u8 mAlphaTest;
    s8 mBlendType;
    u8 mPaletteKind; // kTwoPaletteMark: two IA8 palettes
    u8 mDepthWrite;
    u16 mUnused48;
    s8 mNumMipMapLevels;
    u8 mWrapBits; // bit 0 repeat S, bit 1 repeat T
    s8 mDrawOrder;
    u8 mLate;
    s8 mScrollKind;
    u8 mUsed;
    u8 mBiasedDepth;
    s8 mLowerLod;
    u8 mUnused58;
    u8 mFilterBits; // bit 4: anisotropic
    u8 mUnused60[2];
    s16 mScrollTimeStep, mScrollSpeedS, mScrollSpeedT, mOffsetS, mOffsetT;
    u16 mUnused72[2];
    Ptr32<TexturePack> mPack;
    Ptr32<u8> mImageData;
    Ptr32<u8> mPaletteData;
    s8 mNameLength; // including the NUL
    char mName[35]; // in a file only mNameLength bytes follow; the record is cut there

    static constexpr u32 kStoredFixedSize = 89; // bytes of a stored record before its name
    static constexpr u32 StoredSize(u32 nameLength) { return kStoredFixedSize + nameLength; }
    bool HasPalette() const { return mPaletteOffset != TexturePackData::kNoPalette && mPaletteSize != 0; }
};
static_assert(std::is_standard_layout_v<TextureInfo> && sizeof(TextureInfo) == 124 &&
              offsetof(TextureInfo, mNameHash) == 12 && offsetof(TextureInfo, mImageOffset) == 20 &&
              offsetof(TextureInfo, mFlushSize) == 36 && offsetof(TextureInfo, mWidth) == 40 &&
              offsetof(TextureInfo, mPaletteKind) == 46 && offsetof(TextureInfo, mNumMipMapLevels) == 50 &&
              offsetof(TextureInfo, mUsed) == 55 && offsetof(TextureInfo, mLowerLod) == 57 &&
              offsetof(TextureInfo, mFilterBits) == 59 && offsetof(TextureInfo, mScrollTimeStep) == 62 &&
              offsetof(TextureInfo, mPack) == 76 && offsetof(TextureInfo, mNameLength) == 88 &&
              offsetof(TextureInfo, mName) == 89);

// A flip-book animation over textures of one pack, used in place.
struct TextureAnimFrame {
    u32 mNameHash;
    Ptr32<TextureInfo> mInfo;  // runtime: the frame's texture
    Ptr32<void> mImageData;    // runtime: a slot {image, palette} captured from it
};
static_assert(sizeof(TextureAnimFrame) == 12);

struct TextureAnim {
    u32 mLinks[2]; // runtime: TextureAnimList
    u8 mUnused8[16];
    u32 mWord24;
    s8 mNumFrames;
    s8 mFramesPerSecond;
    s8 mWallClock; // not 0: wall-clock time, else world time
    u8 mUnused31;
    u8 mSwapped;
    u8 mValid;        // runtime: every frame's texture found
    s8 mCurrentFrame; // runtime
    u8 mUnused35;
    Ptr32<TexturePack> mPack;       // runtime
    Ptr32<TextureAnimFrame> mFrames; // runtime
};
static_assert(sizeof(TextureAnim) == 44 && offsetof(TextureAnim, mNumFrames) == 28 && offsetof(TextureAnim, mSwapped) == 32 &&
              offsetof(TextureAnim, mPack) == 36 && offsetof(TextureAnim, mFrames) == 40);

// The PCA header record: a texture's weights, attached as its palette address.
struct PcaWeightsHeader {
    u32 mTextureHash;
    u16 mWord4, mWord6, mWord8;
    u16 mNumRecords; // 12-byte records from offset 16, each led by a u16
    u8 mUnused12[4];
    u8 mRecords[104];  // the first records; more may follow past the two pointer slots' end
    Ptr32<u8> mData0; // runtime: the 0x30300302 data
    Ptr32<u8> mData1; // runtime: the 0x30300303 data
};
static_assert(sizeof(PcaWeightsHeader) == 128 && offsetof(PcaWeightsHeader, mNumRecords) == 10 &&
              offsetof(PcaWeightsHeader, mData0) == 120 && offsetof(PcaWeightsHeader, mData1) == 124);

// The first child of a data container.
struct TextureDataHeader {
    u32 mLinks[2]; // runtime: the waiting list
    u32 mUnused;
    u32 mDataKey;
    u32 mSwapped;
    Ptr32<u8> mDataChunk; // runtime: the data chunk (third child)
};
static_assert(sizeof(TextureDataHeader) == 24 && offsetof(TextureDataHeader, mDataKey) == 12);
