// MAD video: chunk ids, the chunk payload's head and the constant tables the
// decoder and our encoder share (coefficient codes, quantiser matrix, scan
// order). A movie file is a chunk stream: {id, little-endian size counting
// the 8-byte head, payload}; MAD chunks start with 'M' and reach the video side.
#pragma once
#include "platform/os_types.h"

#include <cstddef>

namespace Mad {

// Chunk ids as the chunk reader reads them: little-endian, first character lowest.
constexpr u32 ChunkId(char a, char b, char c, char d) {
    return u32(u8(a)) | u32(u8(b)) << 8 | u32(u8(c)) << 16 | u32(u8(d)) << 24;
}
constexpr u32 kKeyId = ChunkId('M', 'A', 'D', 'k');       // key frame, the new reference
constexpr u32 kRefId = ChunkId('M', 'A', 'D', 'm');       // predicted frame, the new reference
constexpr u32 kDisposableId = ChunkId('M', 'A', 'D', 'e'); // predicted frame never used as reference
static_assert(kKeyId == 0x6B44414D && (kKeyId & 0xFF) == 'M');

// Payload head (offsets from the payload, after the chunk's 8-byte head).
constexpr u32 kChunkHead = 8;
constexpr u32 kDurationOffset = 4; // s32: milliseconds x 65,535 (read from the first chunk only)
constexpr u32 kWidthOffset = 8;    // u16, a multiple of 16
constexpr u32 kHeightOffset = 10;  // u16, a multiple of 16
constexpr u32 kQuantOffset = 13;   // s8 quantiser scale, per chunk
constexpr u32 kPayloadHead = 16;   // the bitstream follows
constexpr double kDurationUnit = 65535.0;
constexpr int kMaxSide = 4096;     // larger pictures are refused as damage

// Macroblock modes of predicted frames (leading bits): "00" all coded, "1" all
// copied, "01" then six flags V, U, Y3, Y2, Y1, Y0 (1 copied).
constexpr int kBlocks = 6;

// MPEG-1 video's default intra quantiser matrix, natural order.
constexpr u8 kQuantTable[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34, 34, 38,
    22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
    26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

// MPEG-1's zig-zag scan.
constexpr u8 kStandardScan[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};
// The decoder's scan: rows and columns swapped, so a coefficient's row is its
// horizontal frequency (the first transform pass walks contiguous groups).
constexpr int ZigZag(int j) { return 8 * (kStandardScan[j] % 8) + kStandardScan[j] / 8; }

// The coefficient codes (MPEG-1's codes for the coefficients after the first),
// without their sign bit, which follows each code (0 positive). End of block
// is "10", escape "000001"; an escape carries a 10-bit signed level and a
// 6-bit run in the next 16 bits.
struct CoefficientCode {
    u8 mRun;
    u8 mLevel;
    const char* mBits;
};
constexpr const char* kEndOfBlockBits = "10";
constexpr const char* kEscapeBits = "000001";
constexpr CoefficientCode kCoefficientCodes[] = {
    {0, 1, "11"}, {1, 1, "011"}, {0, 2, "0100"}, {2, 1, "0101"}, {0, 3, "00101"}, {3, 1, "00111"},
    {4, 1, "00110"}, {1, 2, "000110"}, {5, 1, "000111"}, {6, 1, "000101"}, {7, 1, "000100"},
    {0, 4, "0000110"}, {2, 2, "0000100"}, {8, 1, "0000111"}, {9, 1, "0000101"},
    {0, 5, "00100110"}, {0, 6, "00100001"}, {1, 3, "00100101"}, {3, 2, "00100100"}, {10, 1, "00100111"},
    {11, 1, "00100011"}, {12, 1, "00100010"}, {13, 1, "00100000"},
    {0, 7, "0000001010"}, {1, 4, "0000001100"}, {2, 3, "0000001011"}, {4, 2, "0000001111"},
    {5, 2, "0000001001"}, {14, 1, "0000001110"}, {15, 1, "0000001101"}, {16, 1, "0000001000"},
    {0, 8, "000000011101"}, {0, 9, "000000011000"}, {0, 10, "000000010011"}, {0, 11, "000000010000"},
    {1, 5, "000000011011"}, {2, 4, "000000010100"}, {3, 3, "000000011100"}, {4, 3, "000000010010"},
    {6, 2, "000000011110"}, {7, 2, "000000010101"}, {8, 2, "000000010001"}, {17, 1, "000000011111"},
    {18, 1, "000000011010"}, {19, 1, "000000011001"}, {20, 1, "000000010111"}, {21, 1, "000000010110"},
    {0, 12, "0000000011010"}, {0, 13, "0000000011001"}, {0, 14, "0000000011000"}, {0, 15, "0000000010111"},
    {1, 6, "0000000010110"}, {1, 7, "0000000010101"}, {2, 5, "0000000010100"}, {3, 4, "0000000010011"},
    {5, 3, "0000000010010"}, {9, 2, "0000000010001"}, {10, 2, "0000000010000"}, {22, 1, "0000000011111"},
    {23, 1, "0000000011110"}, {24, 1, "0000000011101"}, {25, 1, "0000000011100"}, {26, 1, "0000000011011"},
    {0, 16, "00000000011111"}, {0, 17, "00000000011110"}, {0, 18, "00000000011101"}, {0, 19, "00000000011100"},
    {0, 20, "00000000011011"}, {0, 21, "00000000011010"}, {0, 22, "00000000011001"}, {0, 23, "00000000011000"},
    {0, 24, "00000000010111"}, {0, 25, "00000000010110"}, {0, 26, "00000000010101"}, {0, 27, "00000000010100"},
    {0, 28, "00000000010011"}, {0, 29, "00000000010010"}, {0, 30, "00000000010001"}, {0, 31, "00000000010000"},
    {0, 32, "000000000011000"}, {0, 33, "000000000010111"}, {0, 34, "000000000010110"},
    {0, 35, "000000000010101"}, {0, 36, "000000000010100"}, {0, 37, "000000000010011"},
    {0, 38, "000000000010010"}, {0, 39, "000000000010001"}, {0, 40, "000000000010000"},
    {1, 8, "000000000011111"}, {1, 9, "000000000011110"}, {1, 10, "000000000011101"},
    {1, 11, "000000000011100"}, {1, 12, "000000000011011"}, {1, 13, "000000000011010"},
    {1, 14, "000000000011001"},
    {1, 15, "0000000000010011"}, {1, 16, "0000000000010010"}, {1, 17, "0000000000010001"},
    {1, 18, "0000000000010000"}, {6, 3, "0000000000010100"}, {11, 2, "0000000000011010"},
    {12, 2, "0000000000011001"}, {13, 2, "0000000000011000"}, {14, 2, "0000000000010111"},
    {15, 2, "0000000000010110"}, {16, 2, "0000000000010101"}, {27, 1, "0000000000011111"},
    {28, 1, "0000000000011110"}, {29, 1, "0000000000011101"}, {30, 1, "0000000000011100"},
    {31, 1, "0000000000011011"},
};
constexpr size_t kCoefficientCodeCount = sizeof(kCoefficientCodes) / sizeof(kCoefficientCodes[0]);
static_assert(kCoefficientCodeCount == 111, "47 short codes (up to 13 bits signed) and 64 long ones");

constexpr int CodeLength(const char* bits) {
    int n = 0;
    while (bits[n]) ++n;
    return n;
}
// The code left-aligned in 16 bits.
constexpr u32 CodeWord(const char* bits) {
    u32 w = 0;
    for (int i = 0; bits[i]; ++i) w |= u32(bits[i] == '1') << (15 - i);
    return w;
}

} // namespace Mad
