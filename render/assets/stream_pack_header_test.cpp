// Stream pack headers: found in the first read or past it, and every offset
// and size of the header checked against the read and the file, with the
// fault's file offset.
#include "render/assets/stream_pack_header.h"

#include "tools/render/stream_pack_writer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace stream_pack_header_test {

using namespace StreamPackData;

// The entries are given out of hash order on purpose, as the table must come out sorted. Each is
// filled with its hash shifted right by 8, so one byte of data tells whose it is, and the smallest
// loaded size, 240, stays above the 228 that Open asks for.
kltools::StreamPackDesc SamplePack(uint32_t filler = 0) {
    kltools::StreamPackDesc p;
    p.mFillerSize = filler;
    p.mChildren = {{0x33310001, std::vector<uint8_t>(124, 0)}};
    p.mEntries = {{0x300, std::vector<uint8_t>(300, 3)}, {0x100, std::vector<uint8_t>(240, 1)},
                  {0x200, std::vector<uint8_t>(400, 2), 1000, eStreamingEntry::kCompressed}};
    return p;
}

// Result of one Open. mTable points into the buffer Open keeps between calls, so it holds only
// until the next Open; mTable and mCount mean something only when mOk is true.
struct Opened {
    bool mOk;
    DataFault mFault;
    StreamPackHeaderPlace mPlace{};
    const eStreamingEntry* mTable = nullptr;
    uint32_t mCount = 0;
};

// Both phases as the loader runs them: the first read, then the region copied
// from it or read on its own.
Opened Open(const std::vector<uint8_t>& file, uint32_t minLoaded = 228) {
    Opened o;
    const uint32_t size = uint32_t(file.size());
    const uint32_t readSize = std::min(size, kFirstReadSize);
    o.mOk = FindStreamPackHeader(file.data(), readSize, size, &o.mPlace, &o.mFault);
    if (!o.mOk) return o;
    // Static so that the returned mTable still points at live memory after the call.
    static std::vector<uint32_t> region; // 4-byte aligned, as the loader's block is
    // Rounded up to whole words: a region of 30 bytes takes (30 + 3) / 4 = 8 words.
    region.assign((o.mPlace.mRegionSize + 3) / 4, 0);
    // Stays inside the file because the first phase has already compared offset plus region size
    // with it.
    std::memcpy(region.data(), file.data() + o.mPlace.mOffset, o.mPlace.mRegionSize);
    o.mOk = CheckStreamPackHeaderRegion(reinterpret_cast<const u8*>(region.data()), o.mPlace, size, kTextureEntryTable,
                                        minLoaded, &o.mTable, &o.mCount, &o.mFault);
    return o;
}

// With a filler of 32700 the header chunk starts at 32716, so its size can be read from the first
// read but its region cannot, and the region test below must come out false for that case alone.
TEST(StreamPackHeader, IsFoundInsideOrPastTheFirstRead) {
    for (uint32_t filler : {0u, 32700u}) { // the second: only its 8-byte header in the first read
        SCOPED_TRACE(filler);
        const std::vector<uint8_t> file = kltools::StreamPackFile(SamplePack(filler));
        Opened o = Open(file);
        ASSERT_TRUE(o.mOk) << o.mFault.mText;
        EXPECT_EQ(o.mPlace.mOffset, 16 + filler);
        EXPECT_EQ(o.mPlace.mOffset + o.mPlace.mRegionSize <= kFirstReadSize, filler == 0);
        ASSERT_EQ(o.mCount, 3u);
        EXPECT_EQ(o.mTable[0].mNameHash, 0x100u);
        EXPECT_EQ(o.mTable[2].mLoadedSize, 300u);
        EXPECT_EQ(o.mTable[1].mLoadedSize, 1000u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(o.mTable[i].mFileOffset % 128, 0u);
            // The first data byte must be the entry's own fill: 2 for hash 0x200.
            EXPECT_EQ(file[o.mTable[i].mFileOffset], uint8_t(o.mTable[i].mNameHash >> 8));
        }
    }
}

// The pack has no entries, so the zeros added by resize lie behind the header and change nothing
// but the file size. That leaves the minimum file size as the one check that can tell 64 from 65.
TEST(StreamPackHeader, FilesOf64BytesAreRefusedAnd65Accepted) {
    kltools::StreamPackDesc p;
    p.mChildren = {{0x33310001, std::vector<uint8_t>(8, 0)}};
    std::vector<uint8_t> file = kltools::StreamPackFile(p); // 8 + 8 + 8 + 8 + 16 + 8 = 56 bytes
    ASSERT_LT(file.size(), 64u);
    file.resize(64);
    EXPECT_FALSE(Open(file).mOk);
    file.resize(65);
    EXPECT_TRUE(Open(file).mOk) << Open(file).mFault.mText;
}

// One way to damage a good pack, with the text and the file offset its fault must carry.
struct Corruption {
    const char* mWhat;
    std::function<void(std::vector<uint8_t>&, uint32_t header, uint32_t table)> mApply;
    const char* mFault;
    // Absolute offset 12 is kept as -13 and comes back as -1 - (-13) = 12; the extra 1 keeps
    // absolute 0 apart from relative 0.
    int mAt; // file offset relative to the table's first entry (or, below 0, absolute: -1 - offset)
};

// Goes through memcpy because the offset need not be aligned, in the same byte order
// ReadHeaderWord uses.
void Put32(std::vector<uint8_t>& f, uint32_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); }

TEST(StreamPackHeader, CorruptHeadersAreRefusedWithTheirFileOffset) {
    const std::vector<uint8_t> good = kltools::StreamPackFile(SamplePack());
    const uint32_t header = 16;
    // 16 + 8 + 8 + 124 + 8 = 164, so the second entry starts at 188.
    const uint32_t table = header + 8 + 8 + 124 + 8; // header chunk, header record chunk, table chunk header
    // Each case must get past the checks before its own, or another fault would answer. A fault
    // may name the start of a chunk rather than the damaged word: the child's size is at 28 but
    // its chunk, and the fault, at 24.
    const Corruption cases[] = {
        {"filler beyond the first read", [](auto& f, uint32_t, uint32_t) { Put32(f, 12, 0x7FFFFFF0); },
         "beyond the first read", -1 - 12},
        {"header chunk past the file", [](auto& f, uint32_t h, uint32_t) { Put32(f, h + 4, uint32_t(f.size())); },
         "runs past the end of the file", -1 - 20},
        {"header chunk size wraps", [](auto& f, uint32_t h, uint32_t) { Put32(f, h + 4, 0xFFFFFFF8u); },
         "runs past the end of the file", -1 - 20},
        {"header not a container", [](auto& f, uint32_t h, uint32_t) { Put32(f, h, 0x33310000); }, "not a container",
         -1 - 16},
        {"child past the header", [](auto& f, uint32_t h, uint32_t) { Put32(f, h + 12, 5000); }, "runs past the pack header",
         -1 - 24},
        {"table not whole entries", [](auto& f, uint32_t, uint32_t t) { Put32(f, t - 4, 3 * 24 - 4); },
         "not whole 24-byte entries", -1 - 156},
        {"entry past the file", [](auto& f, uint32_t, uint32_t t) { Put32(f, t + 4, uint32_t(f.size()) - 100); },
         "past the end of the file", 4},
        {"entry size wraps", [](auto& f, uint32_t, uint32_t t) { Put32(f, t + 8, 0xFFFFFF00u); }, "past the end of the file",
         4},
        {"runtime flags stored", [](auto& f, uint32_t, uint32_t t) { f[t + 17] = eStreamingEntry::kReading; },
         "runtime state", 17},
        {"reference count stored", [](auto& f, uint32_t, uint32_t t) { f[t + 18] = 1; }, "runtime state", 17},
        {"plain entry changes size", [](auto& f, uint32_t, uint32_t t) { Put32(f, t + 12, 2000); }, "changes size", 12},
        {"entry too short for its records",
         [](auto& f, uint32_t, uint32_t t) {
             // Both sizes shrink together; changing one alone would be refused earlier as a plain
             // entry that changes size.
             Put32(f, t + 8, 100);
             Put32(f, t + 12, 100);
         },
         "shorter than 228", 12},
        {"table unsorted", [](auto& f, uint32_t, uint32_t t) { Put32(f, t + 24, 0x050); }, "not sorted", 24},
    };
    // If the undamaged pack failed to open, the refusals below would prove nothing.
    ASSERT_TRUE(Open(good).mOk);
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.mWhat);
        std::vector<uint8_t> f = good;
        c.mApply(f, header, table);
        Opened o = Open(f);
        ASSERT_FALSE(o.mOk);
        // Text and offset are both compared, so a refusal by the wrong check does not count as a
        // pass.
        EXPECT_NE(std::string(o.mFault.mText).find(c.mFault), std::string::npos) << o.mFault.mText;
        EXPECT_EQ(o.mFault.mOffset, c.mAt < 0 ? uint64_t(-1 - c.mAt) : uint64_t(table + uint32_t(c.mAt)));
    }
}

} // namespace stream_pack_header_test
