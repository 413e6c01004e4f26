// The block entry points: dispatch on the codec id, header checks, the codec
// choice of LZCompress, and in-place decompression of CIPHeader areas.
#include "foundation/codec/codec_internal.h"
#include "foundation/codec/huff_codec.h"
#include "platform/os_report.h"

#include <bit>
#include <memory>

namespace {

// File data is little-endian; on a big-endian host these would reverse.
uint32_t FromLittle32(uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) return v;
    else return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
uint16_t FromLittle16(uint16_t v) {
    if constexpr (std::endian::native == std::endian::little) return v;
    else return static_cast<uint16_t>(v >> 8 | v << 8);
}

} // namespace

// JDLZ and COMP count the header in their compressed size; the other codecs do not, so it is added
// here. The sum is made in 64 bits and clamped: a stated 0xFFFFFFF8 plus 16 would wrap to 8 in 32
// bits.
unsigned LZDetail::StatedBlockSize(const LZHeader& h) {
    if (h.mID == kLZIdJdlz || h.mID == kLZIdComp) return h.mCompressedSize;
    uint64_t size = uint64_t(h.mCompressedSize) + sizeof(LZHeader);
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(size);
}

unsigned LZGetMaxCompressedSize(unsigned n) { return 2 * n + 24; }

// Looks at the id and version alone, so a header with impossible sizes still passes. The header
// must already be in host order.
bool LZValidHeader(LZHeader* header) {
    if (!header) return false;
    switch (header->mID) {
    case kLZIdHuff: return header->mVersion == kLZVersionHuff;
    case kLZIdComp: return header->mVersion == kLZVersionComp;
    case kLZIdRaw: return header->mVersion == kLZVersionRaw;
    case kLZIdJdlz: return header->mVersion == kLZVersionJdlz;
    default: return false;
    }
}

// The version and header size are single bytes and have no order to change.
void LZByteSwapHeader(LZHeader* header) {
    header->mID = FromLittle32(header->mID);
    header->mFlags = FromLittle16(header->mFlags);
    header->mUncompressedSize = FromLittle32(header->mUncompressedSize);
    header->mCompressedSize = FromLittle32(header->mCompressedSize);
}

LZStatus LZDecompressChecked(const unsigned char* block, unsigned blockSize, unsigned char* dst, unsigned dstSize) {
    if (!block || !dst) return LZDetail::Fault(0, "no block or no destination");
    // Must come before ReadHeader, which copies 16 bytes whatever the block's length. The decoders
    // depend on this check too.
    if (blockSize < sizeof(LZHeader)) return LZDetail::Fault(0, "block shorter than its 16-byte header");
    switch (LZDetail::ReadHeader(block).mID) {
    case kLZIdHuff: return LZDetail::HuffBlockDecode(block, blockSize, dst, dstSize);
    case kLZIdComp: return LZDetail::CompDecode(block, blockSize, dst, dstSize);
    case kLZIdRaw: return LZDetail::RawDecode(block, blockSize, dst, dstSize);
    case kLZIdJdlz: return LZDetail::JdlzDecode(block, blockSize, dst, dstSize);
    default: return LZDetail::Fault(0, "unknown codec id");
    }
}

// Both limits come from the header, so the caller vouches for them. A valid block of no data also
// returns 0, the same as a failure; LZDecompressChecked tells the two apart.
int LZDecompress(unsigned char* block, unsigned char* dst) {
    if (!block || !dst) return 0;
    LZHeader h = LZDetail::ReadHeader(block);
    LZStatus s = LZDecompressChecked(block, LZDetail::StatedBlockSize(h), dst, h.mUncompressedSize);
    return s.Ok() ? static_cast<int>(s.mSize) : 0;
}

int HUFFCompress(unsigned char* src, int n, unsigned char* dst) {
    if ((!src && n) || !dst || n < 0) return 0;
    // The room after the header is 2n + 8 bytes: for n = 100, 224 - 16 = 208.
    unsigned capacity = LZGetMaxCompressedSize(static_cast<unsigned>(n)) - sizeof(LZHeader);
    unsigned stream = HuffEncodeBounded(dst + sizeof(LZHeader), capacity, src, static_cast<unsigned>(n));
    if (!stream) return 0;
    // Written after the stream because the stream's length is known only then.
    LZDetail::WriteHeader(dst, kLZIdHuff, kLZVersionHuff, static_cast<uint32_t>(n), stream);
    return static_cast<int>(stream + sizeof(LZHeader));
}

// Every trial writes to the same dst, so the block left there is the one made last. JDLZ runs
// second and can be returned as it stands; choosing Huffman means encoding again. src is reread by
// each trial and must not share memory with dst.
unsigned LZCompress(unsigned char* src, unsigned n, unsigned char* dst) {
    if ((!src && n) || !dst) return 0;
    int huff = HUFFCompress(src, static_cast<int>(n), dst);
    // A Huffman stream that did not fit the destination can never be kept.
    unsigned h = huff > 0 ? static_cast<unsigned>(huff) : 0xFFFFFFFFu;
    unsigned j = static_cast<unsigned>(JLZCompress(src, static_cast<int>(n), dst));
    // A JDLZ block that beats Huffman is kept without a look at the stored size. For n = 1000, h =
    // 1100 and j = 1050 return JDLZ at 1050; h = 1100 and j = 1200 store 1016 bytes; h = j = 600
    // goes to Huffman.
    if (h > j) return j;
    if (h > n + sizeof(LZHeader)) return static_cast<unsigned>(RAWCompress(src, static_cast<int>(n), dst));
    return static_cast<unsigned>(HUFFCompress(src, static_cast<int>(n), dst));
}

namespace {

struct InPlaceBlock {
    uint32_t mOffset;
    CIPHeader mHeader;
    LZHeader mLZ;
};

// Returns false in every case, so a caller can report and fail in one statement. The offset counts
// from the start of the area.
bool InPlaceFault(uint64_t offset, const char* what) {
    OSReport("in-place area @0x%llX: %s\n", static_cast<unsigned long long>(offset), what);
    return false;
}

CIPHeader ReadCIP(const unsigned char* at, bool swap) {
    CIPHeader h;
    std::memcpy(&h, at, sizeof h);
    // mLink is not converted, because DecompressInPlace overwrites it with its own value.
    if (swap) {
        h.mWord0 = FromLittle32(h.mWord0);
        h.mAreaSize = FromLittle32(h.mAreaSize);
        h.mNextOffset = FromLittle32(h.mNextOffset);
        h.mDestination = FromLittle32(h.mDestination);
        h.mWord4 = FromLittle32(h.mWord4);
    }
    return h;
}

} // namespace

// Works in two passes. The first walks forward, checks each block's layout, and writes host-order
// headers and back links into the area; the second decodes from the back. The area is changed even
// when the result is false.
bool DecompressInPlace(void* areaStart, int size, int, bool swap) {
    if (size <= 0) return size == 0 ? true : InPlaceFault(0, "negative area size");
    unsigned char* area = static_cast<unsigned char*>(areaStart);
    const uint64_t areaSize = static_cast<uint64_t>(size);
    constexpr uint64_t kHeaders = sizeof(CIPHeader) + sizeof(LZHeader);

    // Walk the blocks, linking each to the one before it.
    uint64_t total = 0, offset = 0;
    // Holds the previous block's offset plus 1, so that 0 can mean none although the first block
    // sits at offset 0. With blocks at 0, 1000 and 1800 the links are 0, 1 and 1001.
    uint32_t link = 0;
    InPlaceBlock last{};
    while (total <= areaSize) {
        if (offset + kHeaders > areaSize) return InPlaceFault(offset, "block headers run past the end of the area");
        InPlaceBlock b;
        b.mOffset = static_cast<uint32_t>(offset);
        b.mHeader = ReadCIP(area + offset, swap);
        std::memcpy(&b.mLZ, area + offset + sizeof(CIPHeader), sizeof(LZHeader));
        if (swap) LZByteSwapHeader(&b.mLZ);
        // Stored back in host order because the decoders read this header again from the area.
        std::memcpy(area + offset + sizeof(CIPHeader), &b.mLZ, sizeof(LZHeader));
        b.mHeader.mLink = link;
        std::memcpy(area + offset, &b.mHeader, sizeof(CIPHeader));
        // The lower limit keeps the walk moving forward and guarantees that mNextOffset -
        // sizeof(CIPHeader) leaves at least a full LZHeader below.
        if (b.mHeader.mNextOffset < kHeaders || offset + b.mHeader.mNextOffset > areaSize)
            return InPlaceFault(offset, "block extent lies outside the area");
        uint64_t destinationEnd = uint64_t(b.mHeader.mDestination) + b.mLZ.mUncompressedSize;
        if (destinationEnd > areaSize) return InPlaceFault(offset, "block destination lies outside the area");
        total += b.mHeader.mAreaSize;
        last = b;
        // Destination 0 marks the final block. The walk also stops once the summed mAreaSize
        // values exceed the area.
        if (b.mHeader.mDestination == 0) break;
        // Every block but the last is decoded from its place: its data must not
        // land on itself or on the blocks before it, which are decoded later.
        if (b.mHeader.mDestination < offset + b.mHeader.mNextOffset)
            return InPlaceFault(offset, "block destination overlaps blocks not yet decompressed");
        link = static_cast<uint32_t>(offset) + 1;
        offset += b.mHeader.mNextOffset;
    }

    // The last block's data lands at the start: decode it from a copy, last.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[last.mHeader.mNextOffset]);
    // The copy must precede the loop, since decoding the other blocks may write over this one.
    std::memcpy(copy.get(), area + last.mOffset, last.mHeader.mNextOffset);
    // Goes from the next-to-last block to the first. Each decode may overwrite the blocks after
    // it, which by then are decoded or held in the copy.
    for (uint32_t at = last.mHeader.mLink; at != 0;) {
        uint32_t blockOffset = at - 1;
        CIPHeader h;
        std::memcpy(&h, area + blockOffset, sizeof h);
        LZStatus s = LZDecompressChecked(area + blockOffset + sizeof(CIPHeader), h.mNextOffset - sizeof(CIPHeader),
                                         area + h.mDestination, static_cast<unsigned>(areaSize - h.mDestination));
        // The codec's offset counts from its LZHeader, so the block's place and its CIPHeader are
        // added to give a position in the area.
        if (!s.Ok()) return InPlaceFault(blockOffset + sizeof(CIPHeader) + s.mFault.mOffset, s.mFault.mText);
        at = h.mLink;
    }
    LZStatus s = LZDecompressChecked(copy.get() + sizeof(CIPHeader), last.mHeader.mNextOffset - sizeof(CIPHeader),
                                     area + last.mHeader.mDestination,
                                     static_cast<unsigned>(areaSize - last.mHeader.mDestination));
    if (!s.Ok()) return InPlaceFault(last.mOffset + sizeof(CIPHeader) + s.mFault.mOffset, s.mFault.mText);
    return true;
}
