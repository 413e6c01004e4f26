// The VP6 codec over a double of the decoder kit: the header, frame numbers,
// catching up (one dropped picture a call, or a skip to the next key frame),
// the frame pool, and the mends for headers without a size or a rate and for
// pictures before the first successful decode.
#include "movie/av_player.h"
#include "movie/vp6_codec.h"
#include "tools/movie/mad_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Hook memory from one arena, so a frame's image reaches the kit's buffer.
alignas(64) u8 sArena[8 << 20];
// Bytes handed out so far. ArenaFree gives nothing back, so the mark falls again only when SetUp
// clears it.
size_t sArenaUsed = 0;
// Aligns the address offset bytes into the block, not the block itself, to 32. With 100 bytes used
// and an offset of 4, 135 rounds down to 128 and the block starts at 124, so MyAllocator's payload
// lands on 128 behind its 4-byte size. A full arena gives null and leaves the mark unmoved.
void* ArenaAlloc(const char*, unsigned size, unsigned, unsigned offset, int) {
    size_t at = (sArenaUsed + offset + 31) & ~size_t{31};
    at -= offset;
    if (at + size > sizeof sArena) return nullptr;
    sArenaUsed = at + size;
    return sArena + at;
}
void ArenaFree(void*) {}

// The kit double: payload byte 0 is the picture's Y value; 0xEE fails the decode.
struct KitDouble : Vp6::Kit {
    int mStarted = 0, mStopped = 0, mInits = 0, mDeInits = 0;
    // The -1 start values let the first test tell a SetPbParam call with two zeros from no call at
    // all.
    int mStartWidth = 0, mStartHeight = 0, mPbA = -1, mPbB = -1;
    std::vector<int> mDecoded; // first payload byte of every decode asked for
    u8* mBuffer = nullptr;
    u32 mBufferSize = 0;

    int InitLibrary() override { return ++mInits, 0; }
    int DeInitLibrary() override { return ++mDeInits, 0; }
    // The handle is the buffer's address because StartFromHeader takes a null handle for a
    // refusal, even when the return value is 0.
    int StartDecoder(VP6_HANDLE* h, int w, int hgt) override {
        ++mStarted;
        mStartWidth = w, mStartHeight = hgt;
        mBufferSize = Vp6FrameBufferSize(w, hgt);
        mBuffer = static_cast<u8*>(Vp6::KitAlloc(mBufferSize));
        std::memset(mBuffer, 0, mBufferSize);
        *h = reinterpret_cast<VP6_HANDLE>(mBuffer);
        return 0;
    }
    int StopDecoder(VP6_HANDLE* h) override {
        ++mStopped;
        Vp6::KitFree(mBuffer, mBufferSize);
        *h = nullptr;
        return 0;
    }
    int SetPbParam(VP6_HANDLE, int a, int b) override { return mPbA = a, mPbB = b, 0; }
    // The codec has already stepped over the 8-byte chunk head, so data[0] is the first payload
    // byte. A failure returns before the buffer is written, which keeps the previous picture in
    // place as the codec expects; the attempt is still recorded.
    int DecodeFrameToYUV(VP6_HANDLE, const u8* data, u32 size, int, int) override {
        mDecoded.push_back(size ? data[0] : -1);
        if (!size || data[0] == 0xEE) return 1;
        mBuffer[0] = data[0];
        return 0;
    }
    int GetYUVConfig(VP6_HANDLE, VP6_YUV_CONFIG* c) override {
        std::memset(c, 0, sizeof *c);
        c->mBuffer = mBuffer;
        return 0;
    }
};

// The little-endian size field counts the 8-byte head too: a payload of one byte gives 9, stored
// as 9, 0, 0, 0.
std::vector<u8> Chunk(const char* id, std::vector<u8> payload) {
    std::vector<u8> c(id, id + 4);
    const u32 size = u32(payload.size() + 8);
    for (int i = 0; i < 4; ++i) c.push_back(u8(size >> (8 * i)));
    c.insert(c.end(), payload.begin(), payload.end());
    return c;
}
// Fills the fields StartFromHeader reads: width at payload offset 4, height at 6, rate numerator
// at 16 and denominator at 20. The 24 bytes cover the 22 it requires, so a refusal comes from a
// field's value and not from the length.
std::vector<u8> Header(const char* tag, u16 w, u16 h, u32 num, u16 den) {
    std::vector<u8> p(24, 0);
    std::memcpy(p.data(), tag, 4);
    p[4] = u8(w), p[5] = u8(w >> 8), p[6] = u8(h), p[7] = u8(h >> 8);
    for (int i = 0; i < 4; ++i) p[16 + i] = u8(num >> (8 * i));
    p[20] = u8(den), p[21] = u8(den >> 8);
    return Chunk("MVhd", p);
}

// A chunk source over a list of chunks, counting releases.
struct Source {
    std::vector<std::vector<u8>> mChunks;
    size_t mNext = 0;
    RCMP::CHUNK mSlot[2];
    int mIndex = 0, mReleased = 0;
    // Two slots take turns, so a chunk's descriptor survives one further Get and is overwritten by
    // the one after. The data pointers lead into mChunks, which must not change while a decoder
    // reads from it.
    static RCMP::CHUNK* Get(void* s) {
        auto* self = static_cast<Source*>(s);
        if (self->mNext >= self->mChunks.size()) return nullptr;
        self->mIndex ^= 1;
        RCMP::CHUNK& c = self->mSlot[self->mIndex];
        c.mData = self->mChunks[self->mNext].data();
        c.mSize = u32(self->mChunks[self->mNext++].size());
        return &c;
    }
    static void Release(void* s, RCMP::CHUNK*) { ++static_cast<Source*>(s)->mReleased; }
};

class Vp6Codec : public ::testing::Test {
protected:
    // Hooks and kit must be in place before Open, since creating the codec allocates through the
    // hook and its constructor initialises the kit library.
    void SetUp() override {
        sArenaUsed = 0;
        RCMP::rcmp_sys.alloc = ArenaAlloc;
        RCMP::rcmp_sys.free = ArenaFree;
        Vp6::SetKit(&mKit);
    }
    // The decoder goes first: destroying its codec stops the kit and frees blocks through the
    // hooks cleared below. Nulling the pointer lets TearDown run twice, as it does after a test
    // that calls it itself.
    void TearDown() override {
        delete mDecoder;
        mDecoder = nullptr;
        Vp6::SetKit(nullptr);
        RCMP::rcmp_sys = RCMP::RCMP_SYSTEM{};
    }
    // A decoder over the chunks with the VP6 codec chosen at the header.
    RCMP::DECODER& Open(std::vector<std::vector<u8>> chunks) {
        mSource = Source{};
        mSource.mChunks = std::move(chunks);
        RCMP::CODEC_IDATA d;
        d.mSource = &mSource;
        d.mGetChunk = Source::Get;
        d.mReleaseChunk = Source::Release;
        // The codec makes one frame more than this, so three can be out at once.
        d.mMaxFramesOut = 2;
        // A static receives the text because a lambda without captures cannot reach the fixture.
        d.mReportDamage = [](void* s, const RCMP::CHUNK*, u32, const char* fault) {
            static_cast<Source*>(s)->mReleased += 0;
            sLastFault = fault;
        };
        mDecoder = new RCMP::DECODER(d);
        RCMP::CHUNK* first = mDecoder->GetChunk();
        EXPECT_EQ(mDecoder->ChooseCodec(RCMP::VP6_CODEC_create(), first), RCMP::kCodecAccepted);
        return *mDecoder;
    }
    // Gives the picture's first Y byte, or -1 for a frame with nothing to show. Frames point into
    // the one kit buffer, so a frame still held shows the latest decode and not the one it was
    // returned for.
    static int Shown(const RCMP::FRAME* f) {
        return (f->mImage->mFlags & kShapeDataAtOffset) && f->mImage->mWidth ? INLINESHAPE_data(f->mImage)[0] : -1;
    }

    KitDouble mKit;
    Source mSource;
    RCMP::DECODER* mDecoder = nullptr;
    static inline std::string sLastFault;
};

// The picture at index i carries the value 10 + i and becomes frame number i + 2, as the header
// counts as 1. "KFFF" gives the values 10 to 13 and the numbers 2 to 5.
std::vector<std::vector<u8>> Movie(const std::string& kinds) {
    std::vector<std::vector<u8>> c{Header("vp60", 64, 48, 25, 1)};
    for (size_t i = 0; i < kinds.size(); ++i) c.push_back(Chunk(kinds[i] == 'K' ? "MV0K" : "MV0F", {u8(10 + i)}));
    return c;
}

TEST_F(Vp6Codec, HeaderStartsTheKitAndTheFirstPictureIsFrameTwo) {
    RCMP::DECODER& d = Open(Movie("KFFF"));
    // The rate is 0 until the first GetFrame, which is where the header gets parsed.
    EXPECT_EQ(d.GetFrameRate(), 0.0f);
    RCMP::FRAME* f = d.GetFrame(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(d.GetCurrentFrameNumber(), 2u);
    EXPECT_EQ(d.GetFrameRate(), 25.0f);
    EXPECT_EQ(mKit.mStarted, 1);
    EXPECT_EQ(mKit.mStartWidth, 64);
    EXPECT_EQ(mKit.mStartHeight, 48);
    EXPECT_EQ(mKit.mPbA, 0);
    EXPECT_EQ(mKit.mPbB, 0);
    EXPECT_EQ(f->mKind, RCMP::kFrameVp6);
    EXPECT_EQ(SHAPE_gettype(f->mImage), kShapeTypeMovieVp6);
    EXPECT_EQ(f->mImage->mWidth, 64);
    EXPECT_EQ(f->mImage->mHeight, 48);
    EXPECT_EQ(INLINESHAPE_data(f->mImage), mKit.mBuffer); // no pixels of its own
    EXPECT_EQ(Shown(f), 10);
    EXPECT_EQ(mSource.mReleased, 2); // the header and the first frame chunk
    d.ReleaseFrame(f);
    // Deleted here so that the kit's counters can be read after the codec's destructor has run.
    delete mDecoder;
    mDecoder = nullptr;
    EXPECT_EQ(mKit.mStopped, 1);
    EXPECT_EQ(mKit.mDeInits, mKit.mInits);
    EXPECT_EQ(RCMP::gMyAllocator.BytesInUse(), 0u);
}

TEST_F(Vp6Codec, FarBehindResumesAtTheNextKeyFrameReleasingTheChunksBefore) {
    RCMP::DECODER& d = Open(Movie("KFFFFFFKFF"));
    RCMP::FRAME* f = d.GetFrame(0);
    d.ReleaseFrame(f);
    mKit.mDecoded.clear();
    const int released = mSource.mReleased;
    // GetFrame counts the chunk it takes before it compares, so the distance tested is 22 - 3 =
    // 19, above kFarBehind. Chunks 11 to 16 are then dropped undecoded and 17 is taken as number
    // 9.
    f = d.GetFrame(22); // 20 behind
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Shown(f), 17); // the key frame, the eighth chunk after the header
    EXPECT_EQ(mKit.mDecoded, std::vector<int>{17}); // the six before it never reached the kit
    EXPECT_EQ(mSource.mReleased - released, 7);
    EXPECT_EQ(d.GetCurrentFrameNumber(), 9u);
    d.ReleaseFrame(f);
}

TEST_F(Vp6Codec, ALittleBehindDecodesTwoPicturesACallUntilCaughtUp) {
    RCMP::DECODER& d = Open(Movie("KFFFFFFF"));
    RCMP::FRAME* f = d.GetFrame(0);
    d.ReleaseFrame(f);
    mKit.mDecoded.clear();
    // Taking 11 makes the number 3, still 2 short of 5, so 11 is decoded and dropped and 12 is
    // returned as number 4. The next call does the same with 13 and 14, the distance being 6 - 5 =
    // 1.
    f = d.GetFrame(5); // 3 behind
    EXPECT_EQ(mKit.mDecoded, (std::vector<int>{11, 12}));
    EXPECT_EQ(d.GetCurrentFrameNumber(), 4u);
    d.ReleaseFrame(f);
    f = d.GetFrame(6);
    EXPECT_EQ(mKit.mDecoded, (std::vector<int>{11, 12, 13, 14}));
    EXPECT_EQ(d.GetCurrentFrameNumber(), 6u);
    d.ReleaseFrame(f);
    // Taking 15 brings the number to 7, a distance of 0, so nothing is dropped.
    f = d.GetFrame(7); // caught up: one picture
    EXPECT_EQ(mKit.mDecoded.size(), 5u);
    EXPECT_EQ(Shown(f), 15);
    d.ReleaseFrame(f);
}

TEST_F(Vp6Codec, HeaderFollowedByTheEndGivesNoFirstFrame) {
    RCMP::DECODER& d = Open(Movie(""));
    EXPECT_EQ(d.GetFrame(0), nullptr);
    EXPECT_EQ(mSource.mReleased, 1);
}

TEST_F(Vp6Codec, HeaderWithoutSizeOrRateEndsTheMovie) {
    struct Case {
        const char* name;
        u16 w, h;
        u16 den;
    } cases[] = {{"zero width", 0, 48, 1}, {"zero height", 64, 0, 1}, {"zero denominator", 64, 48, 0}};
    for (const Case& c : cases) {
        // Each case gets a fresh arena and hooks; the fixture's own SetUp and TearDown still run
        // around the whole loop.
        SetUp();
        mKit.mStarted = 0;
        RCMP::DECODER& d = Open({Header("vp60", c.w, c.h, 25, c.den), Chunk("MV0K", {1})});
        EXPECT_EQ(d.GetFrame(0), nullptr) << c.name;
        // The key frame chunk is still waiting in the source, but the refused header has ended the
        // movie for good.
        EXPECT_EQ(d.GetFrame(3), nullptr) << c.name;
        EXPECT_EQ(mKit.mStarted, 0) << c.name;
        EXPECT_FALSE(sLastFault.empty()) << c.name;
        // The text is static and would otherwise let the next case pass on this one's report.
        sLastFault.clear();
        TearDown();
    }
}

TEST_F(Vp6Codec, NoPictureIsShownUntilADecodeSucceeds) {
    std::vector<std::vector<u8>> chunks{Header("vp60", 64, 48, 25, 1), Chunk("MV0K", {0xEE}), Chunk("MV0F", {33}),
                                        Chunk("MV0F", {0xEE})};
    RCMP::DECODER& d = Open(chunks);
    RCMP::FRAME* f = d.GetFrame(0);
    ASSERT_NE(f, nullptr); // the movie goes on
    EXPECT_EQ(Shown(f), -1);
    d.ReleaseFrame(f);
    // Asking for 3 and then 4 matches the number after each take, so each call decodes exactly one
    // chunk.
    f = d.GetFrame(3);
    EXPECT_EQ(Shown(f), 33);
    d.ReleaseFrame(f);
    f = d.GetFrame(4); // a failed decode: the kit's previous picture
    EXPECT_EQ(Shown(f), 33);
    d.ReleaseFrame(f);
}

TEST_F(Vp6Codec, MpegTagTakesNoCodec) {
    EXPECT_FALSE(RCMP::VP6_CODEC_is_head_chunk_for_codec(RCMP::kVp6HeaderId, RCMP::kVp6MpegTag));
    EXPECT_TRUE(RCMP::VP6_CODEC_is_head_chunk_for_codec(RCMP::kVp6HeaderId, RCMP::Fourcc("vp60")));
    // A key frame chunk cannot select the codec; that takes the header id.
    EXPECT_FALSE(RCMP::VP6_CODEC_is_head_chunk_for_codec(RCMP::kVp6KeyId, 0));
    EXPECT_TRUE(RCMP::VP6_CODEC_is_chunk_for_codec(RCMP::kVp6KeyId));
    EXPECT_TRUE(RCMP::VP6_CODEC_is_chunk_for_codec(RCMP::kVp6FrameId));
    EXPECT_FALSE(RCMP::VP6_CODEC_is_chunk_for_codec(RCMP::kVp6HeaderId));
    // Through the stream player: the movie has no codec and gives no frame.
    std::vector<u8> file;
    for (const auto& c : {Header("mpeg", 64, 48, 25, 1), Chunk("MV0K", {1})}) file.insert(file.end(), c.begin(), c.end());
    RCMP::AV_PLAYER player("mpeg", file.data(), int(file.size()), 64 * 1024, true);
    ASSERT_TRUE(player.IsValid());
    EXPECT_EQ(player.GetFirstFrame(2, 40), nullptr);
    EXPECT_EQ(mKit.mStarted, 0);
}

TEST_F(Vp6Codec, VideoChunksOfTheOtherCodecArePassedOver) {
    // A MAD movie with VP6 chunks among its frames: the MAD codec passes them over.
    kltools::MadEncoder enc(32, 32, 25.0);
    std::vector<u8> file;
    auto add = [&](const std::vector<u8>& c) { file.insert(file.end(), c.begin(), c.end()); };
    add(enc.KeyFrame(kltools::MadPicture::Flat(32, 32, 60, 128, 128)));
    add(Chunk("MV0K", {1, 2, 3}));
    add(enc.PredictedFrame(kltools::MadPicture::Flat(32, 32, 70, 128, 128), true));
    add(Header("vp60", 32, 32, 25, 1));
    add(enc.PredictedFrame(kltools::MadPicture::Flat(32, 32, 80, 128, 128), false));
    RCMP::AV_PLAYER player("mixed", file.data(), int(file.size()), 64 * 1024, true);
    RCMP::FRAME* f = player.GetFirstFrame(2, 40);
    int frames = 0;
    // The count reaches 3 when the three MAD chunks each give a frame and the VP6 ones give none.
    // The bound on n ends the loop even if frames keep coming.
    for (unsigned n = 3; f && n < 10; ++n, ++frames) {
        EXPECT_EQ(f->mKind, RCMP::kFrameMad);
        player.ReleaseFrame(f);
        f = player.GetFrame(float(n));
    }
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(player.IsDamaged());
    EXPECT_EQ(mKit.mStarted, 0);
}

// The movie needs four pictures: with three, the fourth call would run out of chunks and return
// null before looking for a free frame. The death runs in a child process, so this fixture never
// holds the decoder.
TEST_F(Vp6Codec, ACallerHoldingAFourthFrameStopsTheProgram) {
    EXPECT_DEATH(
        {
            RCMP::DECODER& d = Open(Movie("KFFF"));
            for (int i = 0; i < 4; ++i) d.GetFrame(unsigned(2 + i)); // none handed back
        },
        "VP6_CODEC_INTERNAL::GetFrameFromList\\(\\) out of frames did you call CODEC::ReleaseFrame\\( FRAME \\*Frame \\)");
}

} // namespace
