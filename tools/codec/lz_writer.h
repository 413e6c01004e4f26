// Compressed blocks for tests, fixtures and the sample disc: the runtime's
// compressors over byte vectors, a COMP encoder (the runtime only decodes
// COMP), and in-place areas of CIPHeader blocks.
#pragma once
#include "foundation/codec/lz_format.h"

#include <cstdint>
#include <vector>

namespace kltools {

typedef std::vector<uint8_t> Bytes;

Bytes LZCompressBytes(const Bytes& data); // the codec choice of LZCompress
Bytes JdlzBlock(const Bytes& data);
Bytes HuffBlock(const Bytes& data);       // empty when the stream would not fit
Bytes RawBlock(const Bytes& data);
// COMP: greedy matches of 3-18 bytes up to 4,095 bytes back; or the stored form.
Bytes CompBlock(const Bytes& data);
Bytes CompStoredBlock(const Bytes& data);

// An in-place area: the data cut into pieces of `pieceSize` bytes, each
// compressed, laid out so that decompressing block by block never overwrites
// a block still to be decoded. The first piece is decoded last, to offset 0.
// Returns an empty vector when no safe layout exists for this data.
Bytes BuildInPlaceArea(const Bytes& data, size_t pieceSize);

} // namespace kltools
