// Compressed blocks: round trips through the codec choice, hand-made JDLZ and
// COMP streams, the JDLZ coder's edge cases, header checks, in-place areas
// and a table of corrupt blocks that must fail cleanly.
#include "foundation/codec/compressed_block.h"
#include "tools/codec/lz_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using kltools::Bytes;

namespace {

// Feeds generated data through the block writers and checks that the decoders give it back, then
// decodes blocks assembled byte by byte to pin the stream layouts without relying on a coder.
// Block builds those with any header, including one that disagrees with its payload, and Decode
// runs the bounded entry point with the exact destination size. Corrupt blocks are matched by
// fault text, so rewording a message or reordering checks in a decoder can fail a test. The tests
// share no state, and the generators use fixed seeds.
Bytes Random(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& v : b) v = static_cast<uint8_t>(rng());
    return b;
}
// Joins words drawn at random, which gives repeats at varying distances and an uneven spread of
// byte values. The last word is cut to reach exactly n bytes.
Bytes Text(size_t n) {
    const std::string words[] = {"the ", "car ", "kerb ", "line ", "drift ", "grip ", "race ", "night ", "city ", "\n"};
    std::mt19937 rng(7);
    Bytes b;
    while (b.size() < n) {
        // Takes the remainder of the raw generator output, whose sequence the standard fixes; the
        // results of the library's distributions may differ between implementations.
        const std::string& w = words[rng() % 10];
        b.insert(b.end(), w.begin(), w.end());
    }
    b.resize(n);
    return b;
}
// Gives runs of 1 to 300 equal bytes drawn from four values. The last run may pass n and is cut
// back.
Bytes Runs(size_t n) {
    std::mt19937 rng(11);
    Bytes b;
    while (b.size() < n) b.insert(b.end(), 1 + rng() % 300, static_cast<uint8_t>(rng() % 4));
    b.resize(n);
    return b;
}
// Because 7 is odd, v * 7 reaches all 256 byte values once per pass, so each value occurs exactly
// `repeats` times. Adding r shifts each pass: the first starts 0, 7, 14 and the second 1, 8, 15.
Bytes AllValues(size_t repeats) {
    Bytes b;
    for (size_t r = 0; r < repeats; ++r)
        for (int v = 0; v < 256; ++v) b.push_back(static_cast<uint8_t>(v * 7 + r));
    return b;
}

// The block must hold at least 16 bytes; Decode tests that before calling.
LZHeader HeaderOf(const Bytes& block) {
    LZHeader h;
    std::memcpy(&h, block.data(), sizeof h);
    return h;
}

// A failure returns empty Bytes, and so does a valid block of no data; status tells them apart.
Bytes Decode(const Bytes& block, LZStatus* status = nullptr) {
    // The spare byte keeps out.data() usable when the output is empty, since a null destination
    // would be reported as a fault. It is left out of the size given to the decoder. A block too
    // short for a header gets a destination size of 0.
    Bytes out(block.size() >= 16 ? HeaderOf(block).mUncompressedSize + 1u : 1u);
    LZStatus s = LZDecompressChecked(block.data(), static_cast<unsigned>(block.size()), out.data(),
                                     static_cast<unsigned>(out.size() - 1));
    if (status) *status = s;
    if (!s.Ok()) return Bytes();
    out.resize(s.mSize);
    return out;
}

struct Corpus {
    const char* mName;
    Bytes mData;
};

// Parentheses matter in the last two entries: Bytes(30002, 9) is 30002 copies of 9, while braces
// would make a list of elements, as in {42}.
std::vector<Corpus> Corpora() {
    return {
        {"empty", {}},
        {"one byte", {42}},
        {"random", Random(20000, 1)},
        {"text", Text(30000)},
        {"runs", Runs(40000)},
        {"all byte values", AllValues(20)},
        {"one value 30002 times", Bytes(30002, 9)},
        {"one value 70000 times", Bytes(70000, 0)},
    };
}

} // namespace

// Compresses each corpus with the single coders as well, works out from their sizes which codec
// LZCompress should have picked, and then decodes every block through both entry points.
TEST(CompressedBlock, RoundTripsFollowingTheCodecChoice) {
    for (const Corpus& c : Corpora()) {
        Bytes huff = kltools::HuffBlock(c.mData);
        Bytes jdlz = kltools::JdlzBlock(c.mData);
        Bytes chosen = kltools::LZCompressBytes(c.mData);
        // JDLZ when smaller than the Huffman block; else stored when Huffman is
        // larger than a stored block would be; else Huffman (ties go to Huffman).
        uint32_t h = huff.empty() ? 0xFFFFFFFFu : static_cast<uint32_t>(huff.size());
        uint32_t expect = h > jdlz.size() ? kLZIdJdlz : h > c.mData.size() + 16 ? kLZIdRaw : kLZIdHuff;
        // An assertion that stops the test, because HeaderOf reads 16 bytes next.
        ASSERT_GE(chosen.size(), 16u) << c.mName;
        EXPECT_EQ(HeaderOf(chosen).mID, expect) << c.mName;
        EXPECT_LE(chosen.size(), LZGetMaxCompressedSize(static_cast<unsigned>(c.mData.size()))) << c.mName;
        for (const Bytes* block : {&chosen, &jdlz, &huff}) {
            // HuffBlock may give no block, in which case there is nothing to decode; h was set to
            // the largest value above for the same reason.
            if (block->empty()) continue;
            LZStatus s;
            EXPECT_EQ(Decode(*block, &s), c.mData) << c.mName << ": " << s.mFault.mText;
            // The unbounded entry point agrees.
            Bytes out(c.mData.size() + 1);
            // LZDecompress takes a non-const pointer, so it gets its own copy of the block.
            Bytes copy = *block;
            EXPECT_EQ(LZDecompress(copy.data(), out.data()), static_cast<int>(c.mData.size())) << c.mName;
        }
        EXPECT_EQ(Decode(kltools::RawBlock(c.mData)), c.mData) << c.mName;
        // LZCompress never produces COMP, so its decoder is exercised here with a block from the
        // test writer.
        EXPECT_EQ(Decode(kltools::CompBlock(c.mData)), c.mData) << c.mName;
    }
}

// The limits are 15000 and 4000 bytes. The limit for random data is that of a JDLZ block made of
// literals alone: 20000 bytes, 16 of header, 2500 for one flag bit per literal and 2 more flag
// bytes, 22518 in all. LZCompress may keep such a block when Huffman is larger still.
TEST(CompressedBlock, CompressionPaysOnRedundantData) {
    EXPECT_LT(kltools::LZCompressBytes(Text(30000)).size(), 30000u / 2);
    EXPECT_LT(kltools::LZCompressBytes(Runs(40000)).size(), 40000u / 10);
    // Random data falls back to a stored block (plus its header) at worst.
    EXPECT_LE(kltools::LZCompressBytes(Random(20000, 2)).size(), 20000u + 16u + 20000u / 8 + 2);
}

Bytes Block(uint32_t id, uint8_t version, uint16_t flags, uint32_t uncompressed, Bytes payload, int compressedAdjust = 0) {
    LZHeader h{id, version, 16, flags, uncompressed, 0};
    bool countsHeader = id == kLZIdJdlz || id == kLZIdComp;
    // Follows each codec's own way of counting: "hello" gives 21 for COMP but 5 for RAWW.
    // compressedAdjust makes the header misstate the payload; 3 bytes with an adjustment of 6
    // claim 9.
    h.mCompressedSize = static_cast<uint32_t>(payload.size() + (countsHeader ? 16 : 0) + compressedAdjust);
    Bytes b(16);
    std::memcpy(b.data(), &h, 16);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
// Leaves out the terminating zero, and would stop at a zero inside the text.
Bytes Str(const char* s) { return Bytes(s, s + std::strlen(s)); }

TEST(CompressedBlock, HandMadeStreamsDecode) {
    // Twenty different letters make a wrong distance visible in the output. A match reaching back
    // over all of them is beyond the 16 bytes a near match can cover, so it has to be a far one.
    Bytes twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(static_cast<uint8_t>('A' + i));
    Bytes farPayload = {0x00, 0xFE}; // eight literals; the only match is far
    farPayload.insert(farPayload.end(), twenty.begin(), twenty.begin() + 8);
    farPayload.push_back(0x00); // command flags of items 9-16, read right after item 8
    farPayload.insert(farPayload.end(), twenty.begin() + 8, twenty.begin() + 16);
    // Flags are used from the low bit up: in 0xF0 bits 0 to 3 are clear for four literals, and bit
    // 4 is set for the match.
    farPayload.push_back(0xF0); // items 17-20 literals, item 21 a match, unused flags 1
    farPayload.insert(farPayload.end(), twenty.begin() + 16, twenty.end());
    // Distance 20 after 20 bytes of output points at the very first one, so the match appends
    // "ABCDE" and brings the total to the 25 bytes stated in the header.
    farPayload.push_back(0x02); // far: length 2 + 3, distance 3 + 17
    farPayload.push_back(0x03);
    Bytes farExpect = twenty;
    farExpect.insert(farExpect.end(), twenty.begin(), twenty.begin() + 5);

    // Bit 3 of 0x0008 marks the fourth item as the match. Its bytes 0x03 0x03 give distance 3 and
    // length 3 + 3 = 6, so the output has 3 + 6 + 1 = 10 bytes.
    Bytes comp = {0x08, 0x00, 'a', 'b', 'c', 0x03, 0x03, 'X'}; // flags: 3 literals, a match, a literal
    struct Case {
        const char* mName;
        Bytes mBlock;
        Bytes mExpect;
    };
    // A JDLZ near match keeps distance - 1 in the low nibble of its first byte and length - 3 in
    // the other 12 bits, so 0x02 0x03 is distance 3 and length 6. The same match in COMP form is
    // 0x03 0x03.
    const Case cases[] = {
        // Literals a b c, a near match (distance 3, length 6) overlapping its own output, then X.
        {"JDLZ near", Block(kLZIdJdlz, 2, 0, 10, {0xE8, 0xFF, 'a', 'b', 'c', 0x02, 0x03, 'X'}), Str("abcabcabcX")},
        {"JDLZ far", Block(kLZIdJdlz, 2, 0, 25, farPayload), farExpect},
        {"COMP", Block(kLZIdComp, 1, 0, 10, comp), Str("abcabcabcX")},
        {"COMP stored", Block(kLZIdComp, 1, kLZCompFlagStored, 5, Str("hello")), Str("hello")},
        {"RAWW", Block(kLZIdRaw, 1, 0, 3, Str("raw")), Str("raw")},
    };
    for (const Case& c : cases) {
        LZStatus s;
        EXPECT_EQ(Decode(c.mBlock, &s), c.mExpect) << c.mName << ": " << s.mFault.mText;
        Bytes copy = c.mBlock, out(c.mExpect.size());
        EXPECT_EQ(LZDecompress(copy.data(), out.data()), static_cast<int>(c.mExpect.size())) << c.mName;
    }
}

TEST(CompressedBlock, CorruptBlocksFailCleanly) {
    struct Case {
        const char* mName;
        Bytes mBlock;
        // Given separately from the header's uncompressed size, so that a block can claim more
        // than the destination holds.
        unsigned mDstSize;
        const char* mFault;
    };
    Bytes jdlzTruncated = kltools::JdlzBlock(Text(500));
    // The header still states the full length, so the size check catches this block before any
    // item is decoded.
    jdlzTruncated.resize(jdlzTruncated.size() - 5);
    Bytes huffTruncated = kltools::HuffBlock(Text(500));
    // This block fails on its stated size. The later "HUFF stream cut short" case puts the same
    // payload under a fresh header that matches it, so the size check passes and the fault arises
    // while decoding.
    huffTruncated.resize(huffTruncated.size() - 5);
    // The matches are chosen to break one limit each. In "JDLZ match past size", 0x10 0x00 means
    // 256 + 3 = 259 bytes at distance 1 with 3 bytes of room left; in "COMP match past
    // destination", 0x0F 0x01 means 18 bytes with the same room.
    const Case cases[] = {
        {"JDLZ match first", Block(kLZIdJdlz, 2, 0, 4, {0x01, 0xFF, 0x00, 0x01}), 4,
         "match reaches back before the start of the output"},
        {"JDLZ far match beyond output", Block(kLZIdJdlz, 2, 0, 10, {0x02, 0xFE, 'a', 0x02, 0x03}), 10,
         "match reaches back before the start of the output"},
        {"JDLZ match past size", Block(kLZIdJdlz, 2, 0, 4, {0x02, 0xFF, 'a', 0x10, 0x00}), 4,
         "match runs past the uncompressed size"},
        {"JDLZ block cut short", jdlzTruncated, 500, "compressed size runs past the end of the block"},
        {"JDLZ items cut short", Block(kLZIdJdlz, 2, 0, 5, {0x00, 0xFF, 'a', 'b'}), 5, "literal runs past the end of the block"},
        {"JDLZ version 1", Block(kLZIdJdlz, 1, 0, 1, {0x00, 0xFF, 'a'}), 1, "JDLZ block of a version other than 2"},
        {"JDLZ larger than destination", Block(kLZIdJdlz, 2, 0, 100, {0x00, 0xFF, 'a'}), 10,
         "uncompressed size exceeds the destination"},
        {"COMP distance 0", Block(kLZIdComp, 1, 0, 8, {0x02, 0x00, 'a', 0x00, 0x00}), 8,
         "match reaches back before the start of the output"},
        {"COMP match past destination", Block(kLZIdComp, 1, 0, 4, {0x02, 0x00, 'a', 0x0F, 0x01}), 4,
         "match runs past the destination"},
        {"COMP stored past destination", Block(kLZIdComp, 1, kLZCompFlagStored, 2, Str("hello")), 2,
         "stored data exceeds the destination"},
        {"HUFF cut short", huffTruncated, 500, "Huffman stream runs past the end of the block"},
        {"HUFF stream cut short", Block(kLZIdHuff, 1, 0, 500, Bytes(huffTruncated.begin() + 16, huffTruncated.end())), 500,
         "Huffman data runs past the end of the stream"},
        {"RAWW cut short", Block(kLZIdRaw, 1, 0, 9, Str("raw"), 6), 9, "stored data runs past the end of the block"},
        {"unknown id", Block(LZFourCC("ZZZZ"), 1, 0, 1, Str("x")), 1, "unknown codec id"},
        {"header only in part", Bytes(10, 0), 1, "block shorter than its 16-byte header"},
    };
    for (const Case& c : cases) {
        // The 64 bytes after the destination are guards. The decoder is not told of them, and any
        // that no longer hold 0xEE reveal a write past the limit.
        Bytes out(c.mDstSize + 64, 0xEE);
        LZStatus s = LZDecompressChecked(c.mBlock.data(), static_cast<unsigned>(c.mBlock.size()), out.data(), c.mDstSize);
        ASSERT_FALSE(s.Ok()) << c.mName;
        // Comparing the text proves that the intended check refused the block and not some other
        // one.
        EXPECT_STREQ(s.mFault.mText, c.mFault) << c.mName;
        for (size_t i = c.mDstSize; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << c.mName << ": wrote past the destination";
    }
}

TEST(CompressedBlock, JdlzCoderEdgeCases) {
    // 5,000 equal bytes: a literal, a near match of distance 1 and length 4,098, then one for the rest.
    Bytes run = kltools::JdlzBlock(Bytes(5000, 'z'));
    // The 5000 bytes split as 1 + 4098 + 901. The total is 16 of header, 2 flag bytes, 1 literal
    // and two matches of 2 bytes each, 23 in all; the assertion also keeps the indexes below in
    // range.
    ASSERT_EQ(run.size(), 16u + 2u + 1u + 2u + 2u);
    EXPECT_EQ(run[16] & 0x07, 0x06); // literal, match, match
    EXPECT_EQ(run[17] & 0x03, 0x03); // both near
    EXPECT_EQ(run[18], 'z');
    EXPECT_EQ(run[19], 0xF0); // length 4,098: (4095 >> 8) << 4, distance 1
    EXPECT_EQ(run[20], 0xFF);
    // 901 - 3 = 898 = 0x382, so the two bytes are 0x30 and 0x82; the zero low nibble again means
    // distance 1.
    EXPECT_EQ(run[21], ((901 - 3) >> 8) << 4);
    EXPECT_EQ(run[22], (901 - 3) & 0xFF);

    // A repeat exactly 16 back is near; 17 back is far, at most 34 long.
    for (int back : {16, 17}) {
        Bytes data = Random(back, 3);
        // A separate copy is needed because inserting a vector's own range into itself is not
        // allowed, and growth would invalidate the iterators.
        Bytes tail(data.begin(), data.end());
        // Leaves three further copies after the first. For 17 that is 51 repeated bytes, more than
        // one far match can take, so the coder must reach its length limit.
        for (int i = 0; i < 3; ++i) data.insert(data.end(), tail.begin(), tail.end());
        Bytes b = kltools::JdlzBlock(data);
        EXPECT_EQ(Decode(b), data);
        // The first match item follows `back` literals and the flag bytes read on the way.
        size_t at = 18 + static_cast<size_t>(back) + static_cast<size_t>(back / 8);
        // Bit 0 of the second flag byte belongs to the first match: set for near, clear for far.
        bool near = (b[17] & 1) != 0;
        EXPECT_EQ(near, back == 16) << back;
        // A far length has five bits, so the longest match stores 31. For 17 its first byte is at
        // 18 + 17 + 2 = 37.
        if (!near) {
            EXPECT_EQ(b[at] & 0x1F, 34 - 3) << back;
        }
    }

    // Eight literals fill the command-flag byte: a following one is still reserved, written as 0xFF.
    Bytes eight = kltools::JdlzBlock(Str("01234567"));
    ASSERT_EQ(eight.size(), 16u + 2u + 8u + 1u);
    EXPECT_EQ(eight[16], 0x00);
    EXPECT_EQ(eight.back(), 0xFF);
    EXPECT_EQ(Decode(eight), Str("01234567"));
}

TEST(CompressedBlock, HeaderChecks) {
    struct Case {
        uint32_t mID;
        uint8_t mVersion;
        bool mValid;
    };
    const Case cases[] = {
        {kLZIdJdlz, 2, true}, {kLZIdJdlz, 1, false}, {kLZIdHuff, 1, true}, {kLZIdHuff, 2, false},
        {kLZIdRaw, 1, true},  {kLZIdComp, 1, true},  {kLZIdComp, 2, false}, {LZFourCC("LZC "), 1, false},
    };
    for (const Case& c : cases) {
        // Both sizes are 0, which does not affect the answer, as only the id and version are
        // examined.
        LZHeader h{c.mID, c.mVersion, 16, 0, 0, 0};
        EXPECT_EQ(LZValidHeader(&h), c.mValid) << std::hex << c.mID << " v" << int(c.mVersion);
    }
    EXPECT_FALSE(LZValidHeader(nullptr));
    // Files hold headers little-endian, which is this host's order already.
    Bytes file = kltools::JdlzBlock(Str("abc"));
    LZHeader h = HeaderOf(file);
    LZByteSwapHeader(&h);
    EXPECT_TRUE(LZValidHeader(&h));
    EXPECT_EQ(h.mUncompressedSize, 3u);
    // Wrong ids and versions give 0 from every decoder.
    Bytes out(16);
    Bytes huff = kltools::HuffBlock(Str("abc"));
    // Each codec's own entry point must refuse another codec's block by its id before decoding
    // anything.
    EXPECT_EQ(JLZDecompress(huff.data(), out.data()), 0);
    EXPECT_EQ(RAWDecompress(huff.data(), out.data()), 0);
    EXPECT_EQ(OldLZDecompress(huff.data(), out.data()), 0);
    EXPECT_EQ(HUFFDecompress(file.data(), out.data()), 0);
    EXPECT_EQ(LZDecompress(nullptr, out.data()), 0);
    EXPECT_EQ(LZDecompress(file.data(), nullptr), 0);
}

TEST(CompressedBlock, DecompressInPlace) {
    Bytes data = Text(9000);
    Bytes runs = Runs(3000);
    data.insert(data.end(), runs.begin(), runs.end());
    // The data is 12000 bytes long, so the first two piece sizes are smaller than it and the last
    // is larger than all of it.
    for (size_t piece : {size_t(1000), size_t(4096), size_t(20000)}) {
        Bytes area = kltools::BuildInPlaceArea(data, piece);
        ASSERT_FALSE(area.empty()) << piece;
        ASSERT_TRUE(DecompressInPlace(area.data(), static_cast<int>(area.size()), 0, true)) << piece;
        // Compares just the first data.size() bytes, because the area may be longer than the
        // result and what follows is not part of it.
        EXPECT_EQ(Bytes(area.begin(), area.begin() + static_cast<long>(data.size())), data) << piece;
    }
    // A size of 0 succeeds before the pointer is used, so null is accepted.
    EXPECT_TRUE(DecompressInPlace(nullptr, 0, 0, false));
}

TEST(CompressedBlock, DecompressInPlaceRefusesBadLayouts) {
    Bytes data = Text(5000);
    struct Case {
        const char* mName;
        size_t mPatchAt;
        uint32_t mValue;
    };
    // The patches hit the first block. Next offset 0 is below the size of the two headers,
    // 0x7FFFFFF0 puts the end of the output past the area, and 8 is not the final block's 0 yet
    // lies inside the block itself.
    const Case cases[] = {
        {"next offset 0 would never advance", offsetof(CIPHeader, mNextOffset), 0},
        {"destination past the area", offsetof(CIPHeader, mDestination), 0x7FFFFFF0},
        {"destination onto a block not yet decoded", offsetof(CIPHeader, mDestination), 8},
    };
    for (const Case& c : cases) {
        Bytes area = kltools::BuildInPlaceArea(data, 1000);
        ASSERT_FALSE(area.empty());
        // The value is copied in host order and the area is then read with swap off, so it arrives
        // unchanged.
        std::memcpy(area.data() + c.mPatchAt, &c.mValue, 4);
        EXPECT_FALSE(DecompressInPlace(area.data(), static_cast<int>(area.size()), 0, false)) << c.mName;
    }
}
