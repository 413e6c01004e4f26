// The Huffman stream coder behind HUFF blocks: a canonical code over bytes
// whose escape symbol (the clue) codes runs of the last byte, literal bytes
// equal to the clue and the end of the data. Bit streams are read and written
// most significant bit first.
#pragma once
#include "foundation/codec/compressed_block.h"

// Encodes n bytes; returns the stream length, 0 when the work area cannot be
// had or the stream would exceed LZGetMaxCompressedSize(n) - 16 bytes.
int HUFF_encode(void* dst, void const* src, int n);
// Decodes one stream, trusting it to stay within its own stated sizes; returns
// the uncompressed size read from it, 0 for a corrupt stream.
int HUFF_decode(void* dst, void const* src);
int HUFF_decompress(unsigned char* src, unsigned char* dst);

// Bounded forms: the stream is srcSize bytes, the destination dstSize bytes.
LZStatus HuffDecodeChecked(const unsigned char* src, unsigned srcSize, unsigned char* dst, unsigned dstSize);
// Writes at most `capacity` bytes; 0 when the stream would not fit.
unsigned HuffEncodeBounded(unsigned char* dst, unsigned capacity, const unsigned char* src, unsigned n);

// Stream types as written (the coder writes no other).
constexpr unsigned kHuffType24 = 0x30FB; // 24-bit size fields
constexpr unsigned kHuffType32 = 0xB0FB; // 32-bit size fields, for more than 0xFFFFFF bytes
constexpr unsigned kHuffTypeWide = 0x8000;          // size fields are 32 bits wide
constexpr unsigned kHuffTypeCompressedSize = 0x100; // a compressed-size field comes first and is skipped
