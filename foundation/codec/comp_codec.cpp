// COMP: the older LZ77 with 16-bit flag words (decode only), and RAWW, the
// stored form.
#include "foundation/codec/codec_internal.h"

// Decodes the flag-word LZ77 form, and writes and reads the stored form. OldLZDecompress and
// RAWDecompress check the id, take both limits from the block's own header and turn the bounded
// decoder's LZStatus into a byte count, so their callers must supply the whole stated block and
// room for the stated output. CompDecode takes a compressed size that includes the header, while
// the stored form's compressed size covers the payload alone. Both bounded decoders read the
// header before any length check and rely on 16 readable bytes.
LZStatus LZDetail::CompDecode(const unsigned char* block, unsigned blockSize, unsigned char* dst, unsigned dstSize) {
    LZHeader h = ReadHeader(block);
    if (h.mVersion != kLZVersionComp) return Fault(4, "COMP block of a version other than 1");
    if (h.mCompressedSize > blockSize) return Fault(12, "compressed size runs past the end of the block");
    if (h.mCompressedSize < sizeof(LZHeader)) return Fault(12, "compressed size shorter than the header");
    const size_t end = h.mCompressedSize;
    if (h.mFlags == kLZCompFlagStored) {
        unsigned n = h.mCompressedSize - sizeof(LZHeader);
        if (n > dstSize) return Fault(12, "stored data exceeds the destination");
        std::memcpy(dst, block + sizeof(LZHeader), n);
        return Done(n);
    }
    unsigned flags = 0;
    int flagsLeft = 0;
    size_t pos = sizeof(LZHeader);
    unsigned out = 0;
    while (pos < end) {
        if (flagsLeft == 0) {
            if (end - pos < 2) return Fault(pos, "flag word runs past the end of the block");
            flags = unsigned(block[pos]) | unsigned(block[pos + 1]) << 8;
            flagsLeft = 16;
            pos += 2;
            // A flag word must be followed by at least one item. Flag bits left over after the
            // last item are ignored, because the loop ends when the input does.
            if (pos >= end) return Fault(pos, "flag word without items at the end of the block");
        }
        unsigned isMatch = flags & 1;
        flags >>= 1;
        --flagsLeft;
        if (!isMatch) {
            if (out >= dstSize) return Fault(pos, "literal runs past the destination");
            dst[out++] = block[pos++];
            continue;
        }
        if (end - pos < 2) return Fault(pos, "match runs past the end of the block");
        unsigned b0 = block[pos], b1 = block[pos + 1];
        // The high nibble of the first byte tops a 12-bit distance and the low nibble holds length
        // - 3, so 0x12 0x34 means distance 0x134 = 308 and length 5. Lengths run from 3 to 18.
        unsigned distance = (b0 >> 4) << 8 | b1;
        unsigned length = (b0 & 0x0F) + 3;
        if (distance == 0 || distance > out) return Fault(pos, "match reaches back before the start of the output");
        // out never exceeds dstSize, so the subtraction cannot wrap, as out + length might.
        if (length > dstSize - out) return Fault(pos, "match runs past the destination");
        pos += 2;
        // Copies byte by byte because a match may overlap its own output: after "abc", distance 3
        // and length 6 reread the bytes just written and give "abcabcabc".
        for (unsigned i = 0; i < length; ++i, ++out) dst[out] = dst[out - distance];
    }
    return Done(out);
}

int OldLZDecompress(unsigned char* block, unsigned char* dst) {
    if (!block || !dst) return 0;
    LZHeader h = LZDetail::ReadHeader(block);
    if (h.mID != kLZIdComp) return 0;
    LZStatus s = LZDetail::CompDecode(block, h.mCompressedSize, dst, h.mUncompressedSize);
    return s.Ok() ? static_cast<int>(s.mSize) : 0;
}

int RAWCompress(unsigned char* src, int n, unsigned char* dst) {
    if ((!src && n) || !dst || n < 0) return 0;
    LZDetail::WriteHeader(dst, kLZIdRaw, kLZVersionRaw, static_cast<uint32_t>(n), static_cast<uint32_t>(n));
    if (n > 0) std::memmove(dst + sizeof(LZHeader), src, static_cast<size_t>(n));
    // Empty input still yields a block: the 16-byte header alone.
    return n + static_cast<int>(sizeof(LZHeader));
}

LZStatus LZDetail::RawDecode(const unsigned char* block, unsigned blockSize, unsigned char* dst, unsigned dstSize) {
    LZHeader h = ReadHeader(block);
    if (h.mVersion != kLZVersionRaw) return Fault(4, "RAWW block of a version other than 1");
    if (h.mUncompressedSize > dstSize) return Fault(8, "uncompressed size exceeds the destination");
    // blockSize is at least 16 here, since LZDecompressChecked tests it and StatedBlockSize adds
    // 16 for this id; otherwise the subtraction would wrap.
    if (h.mUncompressedSize > blockSize - sizeof(LZHeader)) return Fault(8, "stored data runs past the end of the block");
    std::memcpy(dst, block + sizeof(LZHeader), h.mUncompressedSize);
    return Done(h.mUncompressedSize);
}

int RAWDecompress(unsigned char* block, unsigned char* dst) {
    if (!block || !dst) return 0;
    LZHeader h = LZDetail::ReadHeader(block);
    if (h.mID != kLZIdRaw || h.mVersion != kLZVersionRaw) return 0;
    LZStatus s = LZDetail::RawDecode(block, LZDetail::StatedBlockSize(h), dst, h.mUncompressedSize);
    return s.Ok() ? static_cast<int>(s.mSize) : 0;
}
