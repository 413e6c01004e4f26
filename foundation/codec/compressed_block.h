// Compressed blocks: one entry point decodes any block by the codec id in its
// header; one compresses by trying the Huffman and JDLZ coders and keeping the
// better. All sizes are in bytes. Decoders never write past the header's
// uncompressed size and never read past the block; a stream that would is a
// failure (0), not a partial success.
#pragma once
#include "foundation/base/data_fault.h"
#include "foundation/codec/lz_format.h"

// The room a compressor may need: 2n + 24.
unsigned LZGetMaxCompressedSize(unsigned n);
// Compresses n bytes into dst (at least LZGetMaxCompressedSize(n) bytes);
// returns the whole block's size, header included.
unsigned LZCompress(unsigned char* src, unsigned n, unsigned char* dst);
// Decodes a block whose header is in host order into dst, which must hold the
// header's uncompressed size. 0 for null arguments, an unknown id or version,
// or a corrupt stream; otherwise the codec's result.
int LZDecompress(unsigned char* block, unsigned char* dst);
bool LZValidHeader(LZHeader* header);
// Brings a header read from a file (little-endian) into host order: the id
// word, the flags and both sizes. The host is little-endian, so nothing moves.
void LZByteSwapHeader(LZHeader* header);

int JLZCompress(unsigned char* src, int n, unsigned char* dst);
int JLZDecompress(unsigned char* block, unsigned char* dst);
// 0 when the Huffman stream would not fit in LZGetMaxCompressedSize(n).
int HUFFCompress(unsigned char* src, int n, unsigned char* dst);
int HUFFDecompress(unsigned char* block, unsigned char* dst);
int RAWCompress(unsigned char* src, int n, unsigned char* dst);
int RAWDecompress(unsigned char* block, unsigned char* dst);
// The older LZ77 with 16-bit flag words; decode only.
int OldLZDecompress(unsigned char* block, unsigned char* dst);

// Decompresses an in-place area of `size` bytes: blocks headed by CIPHeaders,
// each decoded to its destination offset, the last one to offset 0. Every
// block and every destination must lie within the area. False, after an
// OSReport naming the fault, for a corrupt area.
bool DecompressInPlace(void* area, int size, int unused, bool swap);

// The result of a bounded decode: bytes produced, or where and why it failed.
struct LZStatus {
    unsigned mSize = 0;
    DataFault mFault; // offset: bytes into the block; no fault on success
    bool Ok() const { return !mFault.Failed(); }
};
// Decodes a block of blockSize bytes (header in host order) into dstSize bytes.
LZStatus LZDecompressChecked(const unsigned char* block, unsigned blockSize, unsigned char* dst, unsigned dstSize);
