// The Huffman stream coder: streams written bit by bit from the format's
// description decode, the type variants (compressed-size field, delta
// passes), the clue rules of the coder, and corrupt streams.
#include "foundation/codec/huff_codec.h"
#include "tools/codec/lz_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using kltools::Bytes;

namespace {

// Most significant bit first, as the stream is read.
class Bits {
public:
    Bits& Put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (mUsed % 8 == 0) mBytes.push_back(0);
            if ((value >> i) & 1) mBytes.back() |= static_cast<uint8_t>(0x80 >> (mUsed % 8));
            ++mUsed;
        }
        return *this;
    }
    Bits& Code(const char* bits) {
        for (; *bits; ++bits) Put(*bits == '1', 1);
        return *this;
    }
    // c zero bits, a one, then c+2 bits of v; the number is v + 2^(c+2) - 4.
    Bits& Number(uint32_t n) {
        int c = 0;
        while (n >= (1u << (c + 3)) - 4) ++c;
        Put(0, c);
        Put(1, 1);
        return Put(n - ((1u << (c + 2)) - 4), c + 2);
    }
    Bytes Take() { return mBytes; }

private:
    Bytes mBytes;
    int mUsed = 0;
};

LZStatus DecodeStream(const Bytes& stream, Bytes& out, unsigned capacity = 64) {
    out.assign(capacity, 0);
    LZStatus s = HuffDecodeChecked(stream.data(), static_cast<unsigned>(stream.size()), out.data(), capacity);
    out.resize(s.Ok() ? s.mSize : 0);
    return s;
}

// "ABBBBB" and a zero byte: codes B = 0, A = 10, clue (0x00) = 11.
Bytes AbStream(unsigned type) {
    Bits b;
    b.Put(type, 16);
    int sizeBits = (type & 0x8000) ? 32 : 24;
    if (type & 0x100) b.Put(0x123456, sizeBits); // compressed size: skipped
    b.Put(7, sizeBits).Put(0x00, 8);
    b.Number(1).Number(2);        // one code of length 1, two of length 2: complete
    b.Number(0x42);               // B: 66 unlisted values from 0 up to it
    b.Number(189 + 65);           // A: from 0x43 upward, wrapping
    b.Number(189);                // the clue 0x00: 0x43..0xFF, then 0x00
    b.Code("10").Code("0");       // A, B
    b.Code("11").Number(4);       // four more of the last byte
    b.Code("11").Number(0).Put(0, 1).Put(0x00, 8); // a literal equal to the clue
    b.Code("11").Number(0).Put(1, 1).Put(0, 8);    // the end
    return b.Take();
}

// 1, 1, 1: codes 1 = 0, clue (0x00) = 1.
Bytes OnesStream(unsigned type) {
    Bits b;
    b.Put(type, 16).Put(3, 24).Put(0x00, 8);
    b.Number(2);              // two codes of length 1
    b.Number(1).Number(254);  // symbols 1, then 0
    b.Code("0").Code("1").Number(2);
    b.Code("1").Number(0).Put(1, 1).Put(0, 8);
    return b.Take();
}

Bytes Encode(const Bytes& data) {
    Bytes out(LZGetMaxCompressedSize(static_cast<unsigned>(data.size())));
    int n = HUFF_encode(out.data(), data.data(), static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

} // namespace

TEST(HuffCodec, HandMadeStreamsDecode) {
    const Bytes ab = {'A', 'B', 'B', 'B', 'B', 'B', 0x00};
    struct Case {
        const char* mName;
        Bytes mStream;
        Bytes mExpect;
    };
    const Case cases[] = {
        {"0x30FB", AbStream(0x30FB), ab},
        {"0x31FB skips a compressed size", AbStream(0x31FB), ab},
        {"0xB0FB has 32-bit sizes", AbStream(0xB0FB), ab},
        {"0xB1FB", AbStream(0xB1FB), ab},
        {"0x30FB ones", OnesStream(0x30FB), {1, 1, 1}},
        {"0x32FB: one delta pass", OnesStream(0x32FB), {1, 2, 3}},
        {"0x34FB: two delta passes", OnesStream(0x34FB), {1, 3, 6}},
    };
    for (const Case& c : cases) {
        Bytes out;
        LZStatus s = DecodeStream(c.mStream, out);
        EXPECT_TRUE(s.Ok()) << c.mName << ": " << s.mFault.mText;
        EXPECT_EQ(out, c.mExpect) << c.mName;
    }
}

TEST(HuffCodec, CoderChoosesItsClue) {
    // Values 0x40-0x5F never occur: the longest unused stretch starts the clue.
    Bytes gap;
    for (int r = 0; r < 4; ++r)
        for (int v = 0; v < 256; ++v)
            if (v < 0x40 || v > 0x5F) gap.push_back(static_cast<uint8_t>(v));
    Bytes s = Encode(gap);
    ASSERT_GT(s.size(), 6u);
    EXPECT_EQ(s[5], 0x40);
    // Every value occurs: the least frequent one (the lowest on ties) is the clue,
    // and its occurrences are escaped, including a run of it.
    Bytes all;
    for (int r = 0; r < 5; ++r)
        for (int v = 0; v < 256; ++v)
            if (v != 0x33 || r < 1) all.push_back(static_cast<uint8_t>(v));
    all.push_back(0x33);
    all.push_back(0x33);
    all.push_back(0x33); // a run of the clue's own value
    Bytes t = Encode(all);
    ASSERT_GT(t.size(), 6u);
    EXPECT_EQ(t[0], 0x30);
    EXPECT_EQ(t[1], 0xFB);
    EXPECT_EQ(t[5], 0x33);
    Bytes out;
    LZStatus st = DecodeStream(t, out, static_cast<unsigned>(all.size()));
    EXPECT_TRUE(st.Ok()) << st.mFault.mText;
    EXPECT_EQ(out, all);
}

TEST(HuffCodec, RoundTripsEdgeInputs) {
    std::mt19937 rng(5);
    Bytes skewed(50000);
    for (auto& v : skewed) v = static_cast<uint8_t>(rng() % 1000 < 990 ? 'e' : rng()); // deep codes
    Bytes fib; // weights growing like Fibonacci numbers force codes past 15 bits before the limit
    {
        uint64_t a = 1, b = 1;
        for (int v = 0; v < 24; ++v) {
            for (uint64_t i = 0; i < a; ++i) fib.push_back(static_cast<uint8_t>(v * 2 + 1));
            uint64_t c = a + b;
            a = b;
            b = c;
        }
        std::shuffle(fib.begin(), fib.end(), rng); // break runs so counts stay as made
    }
    const Bytes inputs[] = {Bytes(), Bytes{7}, Bytes(30002, 'q'), Bytes(30003, 'q'), Bytes(70000, 0), skewed, fib};
    for (const Bytes& in : inputs) {
        Bytes s = Encode(in);
        ASSERT_FALSE(s.empty()) << in.size();
        Bytes out;
        LZStatus st = DecodeStream(s, out, static_cast<unsigned>(in.size()));
        EXPECT_TRUE(st.Ok()) << in.size() << ": " << st.mFault.mText;
        EXPECT_EQ(out, in) << in.size();
    }
    // 30,002 equal bytes: one plain byte, a run of 30,000 (the clue and a count), one plain byte.
    EXPECT_LT(Encode(Bytes(30002, 'q')).size(), 24u);
}

TEST(HuffCodec, CorruptStreamsFail) {
    Bytes noEnd = AbStream(0x30FB);
    noEnd.resize(noEnd.size() - 2);
    Bits repeatFirst;
    repeatFirst.Put(0x30FB, 16).Put(3, 24).Put(0, 8).Number(2).Number(1).Number(254).Code("1").Number(2);
    Bits overfull;
    overfull.Put(0x30FB, 16).Put(3, 24).Put(0, 8).Number(3);
    Bits neverComplete;
    neverComplete.Put(0x30FB, 16).Put(3, 24).Put(0, 8);
    for (int i = 0; i < 16; ++i) neverComplete.Number(0);
    Bits hugeNumber;
    hugeNumber.Put(0x30FB, 16).Put(3, 24).Put(0, 8).Put(0, 20).Put(1, 1);
    Bits tooLong; // states 9 bytes but the data holds 3 before the end code
    tooLong.Put(0x30FB, 16).Put(9, 24).Put(0, 8).Number(2).Number(1).Number(254);
    tooLong.Code("0").Code("1").Number(2).Code("1").Number(0).Put(1, 1).Put(0, 8);
    struct Case {
        const char* mName;
        Bytes mStream;
        unsigned mCapacity;
        const char* mFault;
    };
    const Case cases[] = {
        {"cut short", noEnd, 64, "Huffman data runs past the end of the stream"},
        {"repeat before any byte", repeatFirst.Take(), 64, "Huffman repeat before any byte was output"},
        {"over-subscribed", overfull.Take(), 64, "Huffman code lengths are over-subscribed"},
        {"never complete", neverComplete.Take(), 64, "Huffman code is never complete"},
        {"number prefix too long", hugeNumber.Take(), 64, "Huffman code-length count is damaged"},
        {"ends early", tooLong.Take(), 64, "Huffman stream ends before its uncompressed size"},
        {"larger than destination", AbStream(0x30FB), 6, "Huffman uncompressed size exceeds the destination"},
        {"empty", Bytes(), 64, "Huffman stream cut short in its header"},
    };
    for (const Case& c : cases) {
        Bytes out;
        LZStatus s = DecodeStream(c.mStream, out, c.mCapacity);
        ASSERT_FALSE(s.Ok()) << c.mName;
        EXPECT_STREQ(s.mFault.mText, c.mFault) << c.mName;
    }
}
