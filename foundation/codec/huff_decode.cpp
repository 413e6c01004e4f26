// Huffman stream decoding: code-length counts and the symbol list rebuild the
// canonical code; a 256-entry table resolves codes of up to 8 bits and the
// clue at once, longer codes compare against the per-length ends.
#include "foundation/codec/codec_internal.h"
#include "foundation/codec/huff_codec.h"

namespace {

constexpr int kMaxCodeLength = 16; // the coder writes at most 15
constexpr int kMaxNumberPrefix = 15; // numbers of 262,140 and more are never written

// Reads bits from a bounded byte range; bits past the end read as zero and
// are counted, so that a caller can tell an overrun once per step.
class BitReader {
public:
    BitReader(const unsigned char* data, uint64_t size) : mData(data), mSize(size) { Refill(); }

    unsigned Peek(int n) const { return static_cast<unsigned>(mWindow >> (64 - n)); }
    void Skip(int n) {
        mWindow <<= n;
        mBits -= n;
        mConsumed += static_cast<uint64_t>(n);
        if (mBits <= 32) Refill();
    }
    unsigned Read(int n) {
        unsigned v = Peek(n);
        Skip(n);
        return v;
    }
    // A unary-prefixed number: c zero bits, a 1, then c+2 bits v; v + 2^(c+2) - 4.
    bool ReadNumber(unsigned* value) {
        int c = 0;
        while (Peek(1) == 0) {
            if (++c > kMaxNumberPrefix || Overrun()) return false;
            Skip(1);
        }
        Skip(1);
        unsigned v = Read(c + 2);
        *value = v + (1u << (c + 2)) - 4;
        return true;
    }
    bool Overrun() const { return mConsumed > mSize * 8; }
    uint64_t ByteOffset() const { return mConsumed / 8; }

private:
    void Refill() {
        while (mBits <= 56) {
            uint64_t b = mNext < mSize ? mData[mNext] : 0;
            ++mNext;
            mWindow |= b << (56 - mBits);
            mBits += 8;
        }
    }

    const unsigned char* mData;
    uint64_t mSize;
    uint64_t mNext = 0;
    uint64_t mWindow = 0;
    int mBits = 0;
    uint64_t mConsumed = 0;
};

struct TableEntry {
    unsigned char mSymbol;
    unsigned char mLength; // 0: a longer code begins with this prefix
    bool mClue;
};

LZStatus Fault(const BitReader& r, const char* what) { return LZDetail::Fault(r.ByteOffset(), what); }
// Output full: zeros read past a cut stream decode as symbols too, so name the cut first.
LZStatus PastSize(const BitReader& r) {
    return Fault(r, r.Overrun() ? "Huffman data runs past the end of the stream" : "Huffman data runs past the uncompressed size");
}

} // namespace

LZStatus HuffDecodeChecked(const unsigned char* src, unsigned srcSize, unsigned char* dst, unsigned dstSize) {
    BitReader r(src, srcSize);
    unsigned type = r.Read(16);
    int sizeBits = (type & kHuffTypeWide) ? 32 : 24;
    if (type & kHuffTypeCompressedSize) r.Read(sizeBits);
    unsigned size = r.Read(sizeBits);
    unsigned clue = r.Read(8);
    if (r.Overrun()) return Fault(r, "Huffman stream cut short in its header");
    if (size > dstSize) return LZDetail::Fault(2, "Huffman uncompressed size exceeds the destination");

    // Code-length counts until the code is complete.
    unsigned count[kMaxCodeLength + 1] = {};
    int base[kMaxCodeLength + 1] = {};        // code value minus list index, per length
    uint32_t end[kMaxCodeLength + 1] = {};    // left-justified 16-bit end of each length's codes
    uint32_t counter = 0;
    unsigned numCodes = 0;
    int maxLength = 0;
    for (int length = 1; length <= kMaxCodeLength && !maxLength; ++length) {
        counter <<= 1;
        unsigned n;
        if (!r.ReadNumber(&n) || r.Overrun()) return Fault(r, "Huffman code-length count is damaged");
        if (n > 256 - numCodes || counter + n > (1u << length)) return Fault(r, "Huffman code lengths are over-subscribed");
        count[length] = n;
        base[length] = static_cast<int>(counter) - static_cast<int>(numCodes);
        counter += n;
        numCodes += n;
        end[length] = counter << (16 - length);
        if (n != 0 && counter == (1u << length)) maxLength = length;
    }
    if (!maxLength) return Fault(r, "Huffman code is never complete");

    // The symbol list: each number k picks the (k+1)-th value not yet listed,
    // stepping upward from just after the previous symbol.
    unsigned char symbols[256];
    bool listed[256] = {};
    unsigned previous = 255;
    for (unsigned i = 0; i < numCodes; ++i) {
        unsigned k;
        if (!r.ReadNumber(&k) || r.Overrun()) return Fault(r, "Huffman symbol list is damaged");
        if (k >= 256 - i) return Fault(r, "Huffman symbol list picks past the unlisted values");
        unsigned v = previous;
        for (;;) {
            v = (v + 1) & 0xFF;
            if (listed[v]) continue;
            if (k == 0) break;
            --k;
        }
        listed[v] = true;
        symbols[i] = static_cast<unsigned char>(v);
        previous = v;
    }

    // Codes of at most 8 bits resolve in one lookup of the next 8 bits.
    TableEntry table[256] = {};
    unsigned clueLength = 0;
    {
        unsigned index = 0;
        for (int length = 1; length <= maxLength; ++length) {
            for (unsigned j = 0; j < count[length]; ++j, ++index) {
                unsigned code = static_cast<unsigned>(base[length]) + index;
                bool isClue = symbols[index] == clue;
                if (isClue) clueLength = static_cast<unsigned>(length);
                if (length > 8) continue;
                unsigned first = code << (8 - length);
                for (unsigned p = first; p < first + (1u << (8 - length)); ++p)
                    table[p] = TableEntry{symbols[index], static_cast<unsigned char>(length), isClue};
            }
        }
    }
    if (!clueLength) return LZDetail::Fault(0, "Huffman code has no code for its clue");

    unsigned out = 0;
    int last = -1; // no byte output yet
    for (;;) {
        if (r.Overrun()) return Fault(r, "Huffman data runs past the end of the stream");
        const TableEntry& e = table[r.Peek(8)];
        unsigned symbol;
        if (e.mLength && !e.mClue) {
            r.Skip(e.mLength);
            if (out >= size) return PastSize(r);
            dst[out++] = e.mSymbol;
            last = e.mSymbol;
            continue;
        }
        if (e.mLength) {
            r.Skip(e.mLength);
            symbol = clue;
        } else {
            unsigned window = r.Peek(16);
            int length = 9;
            while (length < maxLength && window >= end[length]) ++length;
            int index = static_cast<int>(window >> (16 - length)) - base[length];
            if (index < 0 || index >= static_cast<int>(numCodes)) return Fault(r, "Huffman code is not in the table");
            r.Skip(length);
            symbol = symbols[index];
        }
        if (symbol != clue) {
            if (out >= size) return PastSize(r);
            dst[out++] = static_cast<unsigned char>(symbol);
            last = static_cast<int>(symbol);
            continue;
        }
        unsigned n;
        if (!r.ReadNumber(&n)) return Fault(r, "Huffman escape number is damaged");
        if (n > 0) {
            if (last < 0) return Fault(r, "Huffman repeat before any byte was output");
            if (n > size - out) return Fault(r, "Huffman repeat runs past the uncompressed size");
            std::memset(dst + out, last, n);
            out += n;
            continue;
        }
        if (r.Read(1) == 0) {
            unsigned byte = r.Read(8);
            if (out >= size) return PastSize(r);
            dst[out++] = static_cast<unsigned char>(byte);
            last = static_cast<int>(byte);
            continue;
        }
        break; // the end code
    }
    if (r.Overrun()) return Fault(r, "Huffman data runs past the end of the stream");
    if (out != size) return Fault(r, "Huffman stream ends before its uncompressed size");

    unsigned passes = 0;
    switch (type & ~kHuffTypeCompressedSize) {
    case 0x32FB:
    case 0xB2FB: passes = 1; break;
    case 0x34FB:
    case 0xB4FB: passes = 2; break;
    default: break;
    }
    for (unsigned pass = 0; pass < passes; ++pass) {
        unsigned char sum = 0;
        for (unsigned i = 0; i < size; ++i) dst[i] = sum = static_cast<unsigned char>(sum + dst[i]);
    }
    return LZDetail::Done(size);
}

int HUFF_decompress(unsigned char* src, unsigned char* dst) {
    if (!src || !dst) return 0;
    // Trusts the stream: bounded only by the sizes it states itself.
    LZStatus s = HuffDecodeChecked(src, 0xFFFFFFFFu, dst, 0xFFFFFFFFu);
    return s.Ok() ? static_cast<int>(s.mSize) : 0;
}

int HUFF_decode(void* dst, void const* src) {
    return HUFF_decompress(static_cast<unsigned char*>(const_cast<void*>(src)), static_cast<unsigned char*>(dst));
}

LZStatus LZDetail::HuffBlockDecode(const unsigned char* block, unsigned blockSize, unsigned char* dst, unsigned dstSize) {
    LZHeader h = ReadHeader(block);
    if (h.mVersion != kLZVersionHuff) return Fault(4, "HUFF block of a version other than 1");
    if (h.mCompressedSize > blockSize - sizeof(LZHeader)) return Fault(12, "Huffman stream runs past the end of the block");
    if (h.mUncompressedSize > dstSize) return Fault(8, "uncompressed size exceeds the destination");
    LZStatus s = HuffDecodeChecked(block + sizeof(LZHeader), h.mCompressedSize, dst, h.mUncompressedSize);
    if (!s.Ok()) {
        s.mFault.mOffset += sizeof(LZHeader);
        return s;
    }
    if (s.mSize != h.mUncompressedSize) return Fault(8, "Huffman stream size differs from the block header");
    return s;
}

int HUFFDecompress(unsigned char* block, unsigned char* dst) {
    if (!block || !dst) return 0;
    LZHeader h = LZDetail::ReadHeader(block);
    if (h.mID != kLZIdHuff || h.mVersion != kLZVersionHuff) return 0;
    LZStatus s = LZDetail::HuffBlockDecode(block, LZDetail::StatedBlockSize(h), dst, h.mUncompressedSize);
    return s.Ok() ? static_cast<int>(s.mSize) : 0;
}
