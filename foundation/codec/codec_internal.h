// Shared pieces of the codecs (inside foundation/codec only): bounded decoders
// per codec, and helpers for reading and writing headers.
#pragma once
#include "foundation/codec/compressed_block.h"

#include <cstring>

namespace LZDetail {

inline LZStatus Fault(size_t offset, const char* what) {
    LZStatus s;
    s.mFault.Set(offset, "%s", what);
    return s;
}
inline LZStatus Done(unsigned size) {
    LZStatus s;
    s.mSize = size;
    return s;
}

inline LZHeader ReadHeader(const unsigned char* block) {
    LZHeader h;
    std::memcpy(&h, block, sizeof h);
    return h;
}
inline void WriteHeader(unsigned char* dst, uint32_t id, uint8_t version, uint32_t uncompressed, uint32_t compressed) {
    LZHeader h;
    h.mID = id;
    h.mVersion = version;
    h.mHeaderSize = sizeof(LZHeader);
    h.mFlags = 0;
    h.mUncompressedSize = uncompressed;
    h.mCompressedSize = compressed;
    std::memcpy(dst, &h, sizeof h);
}

// Each takes a block whose header has been read and whose id matches; the
// block is blockSize bytes and dst holds dstSize bytes.
LZStatus JdlzDecode(const unsigned char* block, unsigned blockSize, unsigned char* dst, unsigned dstSize);
LZStatus CompDecode(const unsigned char* block, unsigned blockSize, unsigned char* dst, unsigned dstSize);
LZStatus HuffBlockDecode(const unsigned char* block, unsigned blockSize, unsigned char* dst, unsigned dstSize);
LZStatus RawDecode(const unsigned char* block, unsigned blockSize, unsigned char* dst, unsigned dstSize);

// The extent of a block as its header states it (used when no size is given).
unsigned StatedBlockSize(const LZHeader& h);

} // namespace LZDetail
