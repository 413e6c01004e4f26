// The streaming reader: block layout limits, read units, routing to taps,
// switching sources at end chunks, waiting for released space, the ring's
// wraps, cancelling, and damaged or truncated sources.
#include "foundation/syslib/stream.h"

#include "foundation/syslib/file_system_test_support.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <functional>

using namespace kltest;

namespace {

constexpr u32 kEnd = 0x000000EE;
constexpr u32 kVideo = 0x01000000;

void Put32(std::string& s, u32 v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}

// A chunk of size bytes in all (header included); the payload holds seq.
std::string Chunk(u32 id, u32 size, u32 seq = 0) {
    std::string s;
    Put32(s, id);
    Put32(s, size);
    for (u32 i = 8; i < size; ++i) s += static_cast<char>(seq * 31 + i);
    return s;
}

struct Got {
    u32 mId;
    u32 mSize;
    u32 mSeq; // payload check: the seq the payload was made with, or ~0 when it is not a Chunk payload
    bool operator==(const Got& o) const { return mId == o.mId && mSize == o.mSize && mSeq == o.mSeq; }
};
void PrintTo(const Got& g, std::ostream* os) { *os << std::hex << "{0x" << g.mId << ", " << std::dec << g.mSize << ", " << g.mSeq << "}"; }

u32 SeqOf(const STREAMCHUNKHDR* c, u32 size) {
    const u8* p = reinterpret_cast<const u8*>(c);
    if (size <= 8) return 0;
    for (u32 seq = 0; seq < 4096; ++seq) {
        bool ok = true;
        for (u32 i = 8; i < size && ok; ++i) ok = p[i] == static_cast<u8>(seq * 31 + i);
        if (ok) return seq;
    }
    return ~0u;
}

// The caller's block: 32-byte aligned.
class Block {
public:
    explicit Block(size_t size) : mBytes(size + 32) {}
    void* Get() { return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(mBytes.data()) + 31) & ~uintptr_t(31)); }

private:
    std::vector<u8> mBytes;
};

class Stream : public FileSystemFixture {
protected:
    void SetUp() override {
        FileSystemFixture::SetUp();
        ASSERT_EQ(ToviFile::AddDevice(&mDriver, 0), 2);
    }
    void TearDown() override {
        for (STREAMHANDLE h : mStreams) STREAM_destroy(h);
        mStreams.clear();
        FileSystemFixture::TearDown();
    }
    STREAMHANDLE Create(int ring, int requests = 4, int filters = 2, int taps = 2) {
        const int size = STREAM_overhead(requests, filters, taps) + ring;
        mBlocks.emplace_back(std::make_unique<Block>(static_cast<size_t>(size)));
        STREAMHANDLE h = STREAM_create(requests, filters, taps, mBlocks.back()->Get(), size);
        if (h) mStreams.push_back(h);
        return h;
    }
    template <class Pred>
    bool WaitFor(Pred pred) {
        for (int i = 0; i < 5000 && !pred(); ++i) THREAD_yield(1);
        return pred();
    }
    // Takes every chunk of every tap, releasing each, until the stream is
    // idle and the taps are empty. onChunk may stop early by returning false.
    std::vector<std::vector<Got>> Drain(STREAMHANDLE h, int taps,
                                        std::function<bool(int, STREAMCHUNKHDR*)> onChunk = nullptr) {
        std::vector<std::vector<Got>> got(static_cast<size_t>(taps));
        for (int spins = 0; spins < 20000; ++spins) {
            bool any = false;
            for (int t = 1; t <= taps; ++t) {
                STREAMHANDLE tap = STREAM_taphandle(h, t);
                while (STREAMCHUNKHDR* c = STREAM_get(tap)) {
                    any = true;
                    got[static_cast<size_t>(t - 1)].push_back({c->mId, c->mSize, c->mId == kEnd ? 0 : SeqOf(c, c->mSize)});
                    if (onChunk && !onChunk(t, c)) return got;
                    STREAM_release(tap, c);
                }
            }
            bool done = true;
            for (int t = 1; t <= taps; ++t) done = done && STREAM_isendofstream(STREAM_taphandle(h, t));
            if (done) return got;
            if (!any) THREAD_yield(1);
        }
        ADD_FAILURE() << "stream did not end";
        return got;
    }

    TestDriver mDriver{"test:"};
    std::vector<std::unique_ptr<Block>> mBlocks;
    std::vector<STREAMHANDLE> mStreams;
};

TEST_F(Stream, CreateLimits) {
    struct Case {
        int mRequests, mFilters, mTaps, mRing;
        bool mMade;
    };
    const Case cases[] = {
        {2, 1, 1, 6144, true},     {2, 1, 1, 6143, false}, {1, 1, 1, 6144, false},  {256, 1, 1, 6144, true},
        {257, 1, 1, 6144, false},  {2, 16, 16, 6144, true}, {2, 17, 1, 6144, false}, {2, 2, 3, 6144, false},
        {2, 0, 0, 6144, false},
    };
    for (const Case& c : cases) {
        const int overhead = STREAM_overhead(c.mRequests, c.mFilters, c.mTaps);
        Block block(static_cast<size_t>(overhead + c.mRing + 64));
        STREAMHANDLE h = STREAM_create(c.mRequests, c.mFilters, c.mTaps, block.Get(), overhead + c.mRing);
        EXPECT_EQ(h != nullptr, c.mMade) << c.mRequests << " " << c.mFilters << " " << c.mTaps << " " << c.mRing;
        if (!h) continue;
        EXPECT_EQ(STREAM_buffersize(h), c.mRing);
        EXPECT_EQ(STREAM_taphandle(h, 1), h);
        EXPECT_EQ(STREAM_taphandle(h, c.mTaps + 1), nullptr);
        EXPECT_EQ(STREAM_taphandle(h, 0), nullptr);
        EXPECT_EQ(STREAM_state(h), STREAM_IDLE);
        STREAM_destroy(h);
        EXPECT_EQ(STREAM_state(h), 0);
        EXPECT_EQ(STREAM_get(h), nullptr); // a destroyed stream is no stream
    }
}

// Every file read is one read unit: a quarter of the ring's largest power of two, at least 2,048.
TEST_F(Stream, ReadUnits) {
    struct Case {
        int mRing;
        unsigned long mUnit;
    };
    const Case cases[] = {{65536, 16384}, {6144, 2048}, {100000, 16384}, {131072, 32768}};
    for (const Case& c : cases) {
        const std::string name = "U" + std::to_string(c.mRing) + ".STR";
        mDriver.AddFile(name, Chunk(5, 40) + Chunk(kEnd, 8));
        STREAMHANDLE h = Create(c.mRing);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(STREAM_queuefile(h, ("test:" + name).c_str(), 0, kEnd), 0);
        Drain(h, 2);
        auto reads = mDriver.Reads();
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.back().mFile, name);
        EXPECT_EQ(reads.back().mSize, c.mUnit) << c.mRing;
    }
}

// Video chunks to tap 1, all else to tap 2 through the catch-all; a filter
// with tap -1 drops what it matches.
TEST_F(Stream, RoutesChunksToTapsById) {
    const std::string data = Chunk(kVideo | 1, 100, 1) + Chunk(0x00000007, 64, 2) + Chunk(0x02000003, 48, 3) +
                             Chunk(kVideo | 2, 200, 4) + Chunk(0x00000007, 16, 5) + Chunk(kEnd, 8);
    for (bool fromMemory : {false, true}) {
        STREAMHANDLE h = Create(8192, 4, 3, 2);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(STREAM_setfilter(h, 1, 0xFF000000, kVideo, 1), 1);
        EXPECT_EQ(STREAM_setfilter(h, 2, 0xFFFFFFFF, 0x02000003, -1), 1);
        EXPECT_EQ(STREAM_setfilter(h, 3, 0, 0, 2), 1);
        EXPECT_EQ(STREAM_setfilter(h, 3, 1, 1, 2), 0); // the last filter stays the catch-all
        EXPECT_EQ(STREAM_setfilter(h, 1, 0, 0, 3), 0); // no tap 3
        EXPECT_EQ(STREAM_setfilter(h, 4, 0, 0, 1), 0);
        std::string copy = data;
        if (fromMemory) {
            ASSERT_NE(STREAM_queuemem(h, copy.data(), static_cast<int>(copy.size()), kEnd), 0);
        } else {
            mDriver.AddFile("R.STR", data);
            ASSERT_NE(STREAM_queuefile(h, "test:R.STR", 0, kEnd), 0);
        }
        auto got = Drain(h, 2);
        EXPECT_EQ(got[0], (std::vector<Got>{{kVideo | 1, 100, 1}, {kVideo | 2, 200, 4}})) << fromMemory;
        // The end chunk (at 428) runs to the next 32-byte boundary.
        EXPECT_EQ(got[1], (std::vector<Got>{{7, 64, 2}, {7, 16, 5}, {kEnd, 20, 0}})) << fromMemory;
        EXPECT_EQ(STREAM_state(h), STREAM_IDLE);
    }
}

// A second file queued while the first is read is opened only after the
// first file's end chunk; what follows that end chunk in the first file is
// not delivered, and the second file's data lands 32-byte aligned.
TEST_F(Stream, SwitchesFilesAfterTheEndChunk) {
    std::string first = Chunk(1, 3000, 1) + Chunk(1, 3000, 2) + Chunk(kEnd, 12) + Chunk(9, 500, 3);
    first += std::string(8192 - first.size(), '\0') + Chunk(1, 100, 4); // a second read unit
    mDriver.AddFile("A.STR", first);
    mDriver.AddFile("B.STR", std::string(64, 'x') + Chunk(2, 40, 5) + Chunk(kEnd, 8));
    STREAMHANDLE h = Create(65536); // read unit 16,384: all of A in one read
    ASSERT_NE(h, nullptr);
    mDriver.Gate(1); // hold A's first read until B is queued
    ASSERT_NE(STREAM_queuefile(h, "test:A.STR", 0, kEnd), 0);
    mDriver.WaitEntered();
    ASSERT_NE(STREAM_queuefile(h, "test:B.STR", 64, kEnd), 0);
    EXPECT_EQ(mDriver.CountOpens(1), 1); // B waits
    mDriver.Release();

    std::vector<uintptr_t> addresses;
    auto got = Drain(h, 2, [&](int, STREAMCHUNKHDR* c) {
        addresses.push_back(reinterpret_cast<uintptr_t>(c));
        return true;
    });
    EXPECT_EQ(got[0], (std::vector<Got>{{1, 3000, 1}, {1, 3000, 2}, {kEnd, 16, 0}, {2, 40, 5}, {kEnd, 24, 0}}));
    ASSERT_EQ(addresses.size(), 5u);
    EXPECT_EQ(addresses[3] % 32, 0u);
    auto reads = mDriver.Reads();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].mFile, "A.STR");
    EXPECT_EQ(reads[1].mFile, "B.STR");
    EXPECT_EQ(reads[1].mOffset, 64);
}

// A consumer that releases nothing stops the stream in state 2 until it
// releases a chunk; then reading goes on, across wraps of the ring.
TEST_F(Stream, WaitsUntilReleased) {
    std::string data;
    const int kChunks = 120;
    for (int i = 0; i < kChunks; ++i) data += Chunk(3, 200 + (i * 97) % 1300, static_cast<u32>(i));
    data += Chunk(kEnd, 8);
    mDriver.AddFile("LONG.STR", data);
    STREAMHANDLE h = Create(8192);
    ASSERT_NE(STREAM_queuefile(h, "test:LONG.STR", 0, kEnd), 0);
    ASSERT_TRUE(WaitFor([&] { return STREAM_state(h) == STREAM_WAITING; }));
    const size_t reads = mDriver.Reads().size();
    THREAD_yield(20);
    EXPECT_EQ(mDriver.Reads().size(), reads);
    EXPECT_EQ(STREAM_state(h), STREAM_WAITING);
    const int waiting = STREAM_gettable(h);
    EXPECT_GT(waiting, 0);

    STREAMCHUNKHDR* c = STREAM_get(h);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(STREAM_gettable(h), waiting - static_cast<int>(c->mSize));
    EXPECT_EQ(STREAM_state(h), STREAM_WAITING); // taking is not releasing
    EXPECT_EQ(SeqOf(c, c->mSize), 0u);
    STREAM_release(h, c);
    STREAM_release(h, c); // twice is ignored

    // The rest, in order and intact, whatever the wraps did.
    auto got = Drain(h, 1);
    EXPECT_GT(mDriver.Reads().size(), reads);
    ASSERT_EQ(got[0].size(), static_cast<size_t>(kChunks)); // the first was taken above
    for (int i = 1; i < kChunks; ++i) EXPECT_EQ(got[0][static_cast<size_t>(i - 1)].mSeq, static_cast<u32>(i)) << i;
    EXPECT_EQ(got[0].back().mId, kEnd);
}

// Memory sources wrap too, each chunk moved whole to the ring start.
TEST_F(Stream, MemorySourcesAcrossWraps) {
    std::string data;
    for (int i = 0; i < 60; ++i) data += Chunk(4, 100 + (i * 331) % 2000, static_cast<u32>(i));
    data += Chunk(kEnd, 8);
    STREAMHANDLE h = Create(6144);
    ASSERT_NE(STREAM_queuemem(h, data.data(), 0, kEnd), 0); // walked to the end chunk
    auto got = Drain(h, 1);
    ASSERT_EQ(got[0].size(), 61u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(got[0][static_cast<size_t>(i)].mSeq, static_cast<u32>(i)) << i;
}

TEST_F(Stream, QueuedMemoryWalksAreBounded) {
    struct Case {
        std::string mData;
        const char* mReport;
    };
    const Case cases[] = {
        {Chunk(1, 16) + Chunk(2, 0) + Chunk(kEnd, 8), "@0x10: chunk size 0 before the end chunk 0x000000EE"},
        {Chunk(1, 16) + Chunk(2, 4) + Chunk(kEnd, 8), "@0x10: chunk size 4 before the end chunk"},
        {Chunk(1, 16) + Chunk(2, 9000) + std::string(9000, 'x'), "@0x10: chunk size 9000 before the end chunk"},
    };
    STREAMHANDLE h = Create(6144);
    for (const Case& c : cases) {
        ReportCapture report;
        std::string copy = c.mData;
        EXPECT_EQ(STREAM_queuemem(h, copy.data(), 0, kEnd), 0);
        EXPECT_NE(report.Get().find(c.mReport), std::string::npos) << report.Get();
    }
    EXPECT_EQ(STREAM_state(h), STREAM_IDLE);
}

// A chunk smaller than its header, of 2^24 bytes or more, or larger than the
// ring ends its request as an 8-byte end chunk, with a report, instead of
// spinning or waiting for ever; the next request is read as usual.
TEST_F(Stream, DamagedChunksEndTheRequest) {
    struct Case {
        std::string mBad;
        const char* mReport;
    };
    const Case cases[] = {
        {Chunk(1, 0), "@0x28: damaged stream, chunk size 0 is below its 8-byte header"},
        {Chunk(1, 4), "@0x28: damaged stream, chunk size 4 is below its 8-byte header"},
        {Chunk(1, 0) .substr(0, 4) + std::string("\x00\x00\x00\x01", 4), "chunk size 16777216 is 2^24 or more"},
        {Chunk(1, 7000).substr(0, 8), "chunk size 7000 is larger than the ring buffer"},
    };
    for (bool fromMemory : {true, false}) {
        for (const Case& c : cases) {
            std::string data = Chunk(1, 40, 1) + c.mBad + std::string(64, 'z') + Chunk(kEnd, 8);
            STREAMHANDLE h = Create(6144);
            ReportCapture report;
            if (fromMemory) {
                ASSERT_NE(STREAM_queuemem(h, data.data(), static_cast<int>(data.size()), kEnd), 0);
            } else {
                mDriver.AddFile("D.STR", data);
                ASSERT_NE(STREAM_queuefile(h, "test:D.STR", 0, kEnd), 0);
            }
            std::string next = Chunk(6, 24, 7) + Chunk(kEnd, 8);
            ASSERT_NE(STREAM_queuemem(h, next.data(), static_cast<int>(next.size()), kEnd), 0);
            auto got = Drain(h, 1);
            EXPECT_EQ(got[0], (std::vector<Got>{{1, 40, 1}, {kEnd, 24, 0}, {6, 24, 7}, {kEnd, 8, 0}}))
                << c.mReport << " " << fromMemory;
            EXPECT_NE(report.Get().find(c.mReport), std::string::npos) << report.Get();
        }
    }
}

// A chunk of nearly the whole ring arrives whole once everything before it
// is released (moved onto the ring start, over its own bytes, with a
// shorter last read); one that cannot fit even so is reported, not waited for.
TEST_F(Stream, LargeChunksFitOnceTheRingIsFree) {
    std::string data = Chunk(1, 1000, 1) + Chunk(2, 6000, 2) + Chunk(kEnd, 8);
    STREAMHANDLE h = Create(6144);
    ASSERT_NE(STREAM_queuemem(h, data.data(), static_cast<int>(data.size()), kEnd), 0);
    EXPECT_EQ(STREAM_state(h), STREAM_WAITING); // the first chunk holds the ring
    auto got = Drain(h, 1);
    EXPECT_EQ(got[0], (std::vector<Got>{{1, 1000, 1}, {2, 6000, 2}, {kEnd, 16, 0}}));

    // A file lands 32-byte aligned: after 4,056 bytes of the chunk the ring
    // start moves 8 bytes on, and 6,105 bytes no longer fit before the end.
    mDriver.AddFile("W.STR", Chunk(1, 40, 1) + Chunk(2, 6105, 2) + Chunk(kEnd, 8));
    STREAMHANDLE f = Create(6144);
    ReportCapture report;
    ASSERT_NE(STREAM_queuefile(f, "test:W.STR", 0, kEnd), 0);
    got = Drain(f, 1);
    ASSERT_EQ(got[0].size(), 2u);
    EXPECT_EQ(got[0][0], (Got{1, 40, 1}));
    EXPECT_EQ(got[0][1].mId, kEnd);
    EXPECT_EQ(got[0][1].mSize, 24u); // at ring offset 8
    EXPECT_NE(report.Get().find("W.STR @0x28: damaged stream, chunk size 6105 does not fit in the ring buffer"),
              std::string::npos)
        << report.Get();
}

TEST_F(Stream, TruncatedFileIsReported) {
    std::string data = Chunk(1, 40, 1) + Chunk(1, 400, 2).substr(0, 100);
    mDriver.AddFile("T.STR", data);
    STREAMHANDLE h = Create(6144);
    ReportCapture report;
    ASSERT_NE(STREAM_queuefile(h, "test:T.STR", 0, kEnd), 0);
    auto got = Drain(h, 1);
    EXPECT_EQ(got[0], (std::vector<Got>{{1, 40, 1}}));
    EXPECT_NE(report.Get().find("T.STR @0x28: stream source ends inside a chunk (100 bytes of it)"), std::string::npos)
        << report.Get();

    int missing = STREAM_queuefile(h, "test:NONE.STR", 0, kEnd);
    ASSERT_NE(missing, 0);
    std::string next = Chunk(6, 24, 7) + Chunk(kEnd, 8);
    ASSERT_NE(STREAM_queuemem(h, next.data(), static_cast<int>(next.size()), kEnd), 0);
    got = Drain(h, 1);
    EXPECT_EQ(got[0], (std::vector<Got>{{6, 24, 7}, {kEnd, 32, 0}}));
    EXPECT_NE(report.Get().find("test:NONE.STR: stream file not found"), std::string::npos) << report.Get();
}

// A file that ends at a chunk's edge without its end chunk (an empty one
// too) hands on what it had and is named with where it ended; a file that
// closes with its end chunk is not.
TEST_F(Stream, AFileEndingBeforeItsEndChunkIsReported) {
    const struct {
        const char* mFile;
        std::string mData;
        std::vector<Got> mGot;
        const char* mReport; // null: nothing said of the file
    } cases[] = {
        {"CUT.STR", Chunk(1, 40, 1) + Chunk(1, 64, 2), {{1, 40, 1}, {1, 64, 2}},
         "test:CUT.STR @0x68: stream source ends before its end chunk"},
        {"EMPTY.STR", "", {}, "test:EMPTY.STR @0x0: stream source ends before its end chunk"},
        // (Its end chunk, at 40, runs to the next 32-byte boundary.)
        {"WHOLE.STR", Chunk(1, 40, 1) + Chunk(kEnd, 8), {{1, 40, 1}, {kEnd, 24, 0}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mFile);
        mDriver.AddFile(c.mFile, c.mData);
        STREAMHANDLE h = Create(6144);
        ReportCapture report;
        ASSERT_NE(STREAM_queuefile(h, (std::string("test:") + c.mFile).c_str(), 0, kEnd), 0);
        EXPECT_EQ(Drain(h, 1)[0], c.mGot);
        if (c.mReport) EXPECT_NE(report.Get().find(c.mReport), std::string::npos) << report.Get();
        else EXPECT_EQ(report.Get().find(c.mFile), std::string::npos) << report.Get();
    }
}

// Ids the reader writes itself are not taken from data.
TEST_F(Stream, ReaderMarksInDataAreDropped) {
    std::string data = Chunk(kStreamWrapMarker, 16, 1) + Chunk(kStreamReleasedChunk, 24, 2) + Chunk(3, 16, 3) +
                       Chunk(kEnd, 8);
    STREAMHANDLE h = Create(6144);
    ASSERT_NE(STREAM_queuemem(h, data.data(), static_cast<int>(data.size()), kEnd), 0);
    auto got = Drain(h, 1);
    EXPECT_EQ(got[0], (std::vector<Got>{{3, 16, 3}, {kEnd, 8, 0}}));
}

TEST_F(Stream, CancellingAndKilling) {
    std::string big;
    for (int i = 0; i < 40; ++i) big += Chunk(5, 1000, static_cast<u32>(i));
    big += Chunk(kEnd, 8);
    std::string b = Chunk(2, 100, 3) + Chunk(kEnd, 8);
    std::string c = Chunk(3, 100, 4) + Chunk(kEnd, 8);
    auto ids = [](const std::vector<Got>& got) {
        std::vector<std::pair<u32, u32>> out;
        for (const Got& g : got) out.push_back({g.mId, g.mSeq});
        return out;
    };
    STREAMHANDLE h = Create(6144);
    int iBig = STREAM_queuemem(h, big.data(), static_cast<int>(big.size()), kEnd);
    int iB = STREAM_queuemem(h, b.data(), static_cast<int>(b.size()), kEnd);
    int iC = STREAM_queuemem(h, c.data(), static_cast<int>(c.size()), kEnd);
    ASSERT_TRUE(iBig && iB && iC);
    EXPECT_EQ(STREAM_state(h), STREAM_WAITING);
    STREAM_cancelrequest(h, iC); // queued: freed, never read
    STREAM_cancelrequest(h, 0x7777);
    STREAMCHUNKHDR* held = STREAM_get(h);
    ASSERT_NE(held, nullptr);
    EXPECT_GT(STREAM_gettable(h), 0);
    // Being read: what waits in the tap goes, the held chunk stays the
    // consumer's, and the stream moves on to the next source.
    STREAM_cancelrequest(h, iBig);
    EXPECT_EQ(STREAM_gettable(h), 0);
    EXPECT_EQ(held->mId, 5u);
    EXPECT_EQ(SeqOf(held, held->mSize), 0u);
    STREAM_release(h, held); // it held the ring's tail
    auto got = Drain(h, 1);
    EXPECT_EQ(ids(got[0]), (std::vector<std::pair<u32, u32>>{{2, 3}, {kEnd, 0}}));

    // Killing a stream that waits for space empties the taps and leaves it idle.
    ASSERT_NE(STREAM_queuemem(h, big.data(), static_cast<int>(big.size()), kEnd), 0);
    ASSERT_NE(STREAM_queuemem(h, b.data(), static_cast<int>(b.size()), kEnd), 0);
    EXPECT_EQ(STREAM_state(h), STREAM_WAITING);
    STREAM_kill(h);
    EXPECT_EQ(STREAM_state(h), STREAM_IDLE);
    EXPECT_EQ(STREAM_gettable(h), 0);
    EXPECT_EQ(STREAM_get(h), nullptr);
    EXPECT_TRUE(STREAM_isendofstream(h));
    // And it reads again.
    ASSERT_NE(STREAM_queuemem(h, c.data(), static_cast<int>(c.size()), kEnd), 0);
    got = Drain(h, 1);
    EXPECT_EQ(ids(got[0]), (std::vector<std::pair<u32, u32>>{{3, 4}, {kEnd, 0}}));
}

// Requests run out while their data is in the ring, and come back as the
// consumer releases it, also while the stream is idle.
TEST_F(Stream, RequestsComeBackAsDataIsReleased) {
    STREAMHANDLE h = Create(6144, 2, 1, 1);
    std::string a = Chunk(1, 64, 1) + Chunk(kEnd, 8);
    ASSERT_NE(STREAM_queuemem(h, a.data(), static_cast<int>(a.size()), kEnd), 0);
    ASSERT_NE(STREAM_queuemem(h, a.data(), static_cast<int>(a.size()), kEnd), 0);
    EXPECT_EQ(STREAM_queuemem(h, a.data(), static_cast<int>(a.size()), kEnd), 0); // both hold data
    EXPECT_EQ(Drain(h, 1)[0].size(), 4u);
    for (int round = 0; round < 3; ++round) {
        ASSERT_NE(STREAM_queuemem(h, a.data(), static_cast<int>(a.size()), kEnd), 0) << round;
        EXPECT_EQ(Drain(h, 1)[0].size(), 2u);
    }
}

} // namespace
