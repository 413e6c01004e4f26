// The compressed-block format: the 16-byte LZHeader that names the codec, and
// the CIPHeader that heads each block of an in-place area. Shared by the
// decoders, the compressors and the tools/ writers.
#pragma once
#include <cstddef>
#include <cstdint>

// A four-character id as a little-endian read of its bytes: first character lowest.
constexpr uint32_t LZFourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}
constexpr uint32_t kLZIdHuff = LZFourCC("HUFF");
constexpr uint32_t kLZIdComp = LZFourCC("COMP");
constexpr uint32_t kLZIdRaw = LZFourCC("RAWW");
constexpr uint32_t kLZIdJdlz = LZFourCC("JDLZ");
static_assert(kLZIdHuff == 0x46465548u && kLZIdComp == 0x504D4F43u && kLZIdRaw == 0x57574152u && kLZIdJdlz == 0x5A4C444Au);

constexpr uint8_t kLZVersionHuff = 1;
constexpr uint8_t kLZVersionComp = 1;
constexpr uint8_t kLZVersionRaw = 1;
constexpr uint8_t kLZVersionJdlz = 2;
constexpr uint16_t kLZCompFlagStored = 1; // COMP only: the payload is the data itself

// In host order in memory; little-endian in files.
struct LZHeader {
    uint32_t mID;
    uint8_t mVersion;
    uint8_t mHeaderSize; // 16 as written; read by no decoder
    uint16_t mFlags;
    uint32_t mUncompressedSize;
    // JDLZ and COMP: the whole block, header included; HUFF: the Huffman stream
    // only; RAWW: the payload only (equal to the uncompressed size).
    uint32_t mCompressedSize;
};
static_assert(sizeof(LZHeader) == 16 && offsetof(LZHeader, mFlags) == 6 && offsetof(LZHeader, mUncompressedSize) == 8 &&
              offsetof(LZHeader, mCompressedSize) == 12);

// Heads each block of an in-place area; an LZHeader and its payload follow.
struct CIPHeader {
    uint32_t mWord0;           // not used by decompression (our writer: the block's uncompressed size)
    uint32_t mAreaSize;        // counts toward the area size; the walk stops once the total exceeds it
    uint32_t mNextOffset;      // bytes from this header to the next
    uint32_t mDestination;     // offset in the area of this block's data; 0 ends the walk
    uint32_t mWord4;           // not used by decompression
    uint32_t mLink;            // filled in while decompressing: offset of the previous block + 1, 0 for none
};
static_assert(sizeof(CIPHeader) == 24 && offsetof(CIPHeader, mDestination) == 12 && offsetof(CIPHeader, mLink) == 20);

// JDLZ limits.
constexpr int kJdlzNearMaxDistance = 16;
constexpr int kJdlzNearMaxLength = 4098;
constexpr int kJdlzFarMaxDistance = 2064;
constexpr int kJdlzFarMaxLength = 34;
constexpr int kJdlzMinLength = 3;
