// The MAD decoder on hand-made bitstreams (flat blocks, the clamp, escapes,
// motion of the chroma reference), the codec's catching up and refusals on
// encoder-made chunks, and the SHAPE image sizes.
#include "movie/mad_decoder.h"
#include "movie/mad_format.h"
#include "movie/rcmp.h"
#include "movie/shape.h"
#include "tools/movie/mad_encoder.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace mad_codec_test {

using namespace kltools;

namespace {

// Blocks 32-byte aligned at `offset` into them, all freed when the test ends.
std::vector<void*> sBlocks;
void* TestAlloc(const char*, unsigned size, unsigned, unsigned offset, int) {
    u8* block = static_cast<u8*>(std::aligned_alloc(32, (size + offset + 64 + 31) & ~31u));
    sBlocks.push_back(block);
    return block + (32 - offset % 32) % 32;
}
void TestFree(void*) {}

class MadDecode : public ::testing::Test {
protected:
    void SetUp() override {
        RCMP::rcmp_sys.alloc = TestAlloc;
        RCMP::rcmp_sys.free = TestFree;
    }
    void TearDown() override {
        RCMP::rcmp_sys = RCMP::RCMP_SYSTEM{};
        for (void* b : sBlocks) std::free(b);
        sBlocks.clear();
    }

    // Decodes one macroblock at (x, y) of a w x h picture from the bitstream.
    MadPicture Decode(const std::vector<u8>& bits, bool predicted, const MadPicture* ref, int w, int h, int x, int y,
                      int q = 2) {
        MadPicture out = MadPicture::Flat(w, h, 0, 0, 0);
        MadPicture refCopy = ref ? *ref : out;
        MadPlanes r{refCopy.mY.data(), refCopy.mU.data(), refCopy.mV.data(), w, h};
        MadPlanes d{out.mY.data(), out.mU.data(), out.mV.data(), w, h};
        MAD_initdecode(bits.data(), bits.data() + bits.size(), predicted, q);
        EXPECT_TRUE(MAD_decodemacroblock(ref ? &r : nullptr, d, x, y)) << MadFaultText(MAD_fault());
        return out;
    }
};

// A key macroblock: block 0 from `first`, the other five flat at DC 0.
std::vector<u8> KeyMacroblock(void (*first)(MadBitWriter&)) {
    MadBitWriter w;
    first(w);
    for (int b = 1; b < 6; ++b) {
        w.Put(0, 8);
        w.PutCode(Mad::kEndOfBlockBits);
    }
    return w.Finish();
}

TEST_F(MadDecode, CodedBlocksFlatClampedAndEscaped) {
    // End of block first: a flat block of its DC; DC 0 is mid-grey.
    MadPicture p = Decode(KeyMacroblock([](MadBitWriter& w) {
                              w.Put(u8(10), 8);
                              w.PutCode(Mad::kEndOfBlockBits);
                          }),
                          false, nullptr, 16, 16, 0, 0);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(p.mY[size_t(r) * 16 + size_t(c)], 138);
            EXPECT_EQ(p.mY[size_t(r) * 16 + size_t(c + 8)], 128);
        }
    EXPECT_EQ(p.mU[0], 128);

    // The write-out's clamp: +255 is 255, -256 is 0, inside the range the value plus 128.
    const struct {
        int mValue, mSample;
    } clamps[] = {{255, 255}, {-256, 0}, {127, 255}, {-128, 0}, {0, 128}, {-1, 127}};
    for (const auto& c : clamps) EXPECT_EQ(MadTables::ClipBias(c.mValue * 65536), c.mSample) << c.mValue;

    // Escape: ten 1 bits (level -1) and run 5 put -madquant[k] five places on.
    p = Decode(KeyMacroblock([](MadBitWriter& w) {
                   w.Put(0, 8);
                   w.PutCode(Mad::kEscapeBits);
                   w.Put(0x3FF, 10);
                   w.Put(5, 6);
                   w.PutCode(Mad::kEndOfBlockBits);
               }),
               false, nullptr, 16, 16, 0, 0);
    s32 in[64] = {}, out[64];
    const int k = Mad::ZigZag(6);
    in[k] = -MadTables::Quant(k);
    MadTables::Idct(in, out);
    bool changed = false;
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(p.mY[size_t(i / 8) * 16 + size_t(i % 8)], MadTables::ClipBias(out[i])) << i;
        changed |= p.mY[size_t(i / 8) * 16 + size_t(i % 8)] != 128;
    }
    EXPECT_TRUE(changed);
}

// A reference whose every chroma sample says where it is.
MadPicture Gradient(int w, int h) {
    MadPicture p = MadPicture::Flat(w, h, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.mY[size_t(y * w + x)] = u8(x * 4 + y);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) p.mU[size_t(y * w / 2 + x)] = u8(8 * y + x), p.mV[size_t(y * w / 2 + x)] = u8(200 - x);
    return p;
}

TEST_F(MadDecode, MotionMovesTheChromaReferenceByHalfTheVectorRoundedDown) {
    const MadPicture ref = Gradient(48, 48);
    const struct {
        int mX, mY, mChromaX, mChromaY;
    } cases[] = {{-1, -1, -1, -1}, {1, 1, 0, 0}, {2, -2, 1, -1}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        MadBitWriter w;
        w.Put(1, 1); // every block copied
        MadEncodeDelta(w, c.mX);
        MadEncodeDelta(w, c.mY);
        for (int b = 0; b < 6; ++b) MadEncodeDelta(w, b == 4 ? 3 : 0); // U brighter by 2 x 3
        const MadPicture p = Decode(w.Finish(), true, &ref, 48, 48, 16, 16);
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col) {
                const size_t at = size_t((8 + r) * 24 + 8 + col);
                const size_t from = size_t((8 + r + c.mChromaY) * 24 + 8 + col + c.mChromaX);
                EXPECT_EQ(p.mU[at], ref.mU[from] + 6) << c.mX << "," << c.mY;
                EXPECT_EQ(p.mV[at], ref.mV[from]) << c.mX << "," << c.mY;
            }
        const size_t y0 = size_t(16 * 48 + 16), yFrom = size_t((16 + c.mY) * 48 + 16 + c.mX);
        EXPECT_EQ(p.mY[y0], ref.mY[yFrom]);
    }
    // A vector out of the picture reads its edge samples (a damaged stream's, clamped).
    MadBitWriter w;
    w.Put(1, 1);
    MadEncodeDelta(w, -16);
    MadEncodeDelta(w, -16);
    for (int b = 0; b < 6; ++b) MadEncodeDelta(w, 0);
    const MadPicture p = Decode(w.Finish(), true, &ref, 48, 48, 0, 0);
    for (int r = 0; r < 16; ++r)
        for (int col = 0; col < 16; ++col) EXPECT_EQ(p.mY[size_t(r * 48 + col)], ref.mY[0]) << r << "," << col;
}

TEST_F(MadDecode, DamagedBitstreamsStopWithTheirFault) {
    const struct {
        const char* mWhat;
        std::vector<u8> mBits;
        MadFault mFault;
    } cases[] = {
        {"runs past the end", {0x00, 0x00}, MadFault::kPastEnd},
        {"a run past position 63", [] {
             MadBitWriter w;
             w.Put(0, 8);
             w.PutCode(Mad::kEscapeBits);
             w.Put(1, 10);
             w.Put(63, 6);
             return w.Finish();
         }(), MadFault::kPastBlockEnd},
        {"no such code", [] {
             MadBitWriter w;
             w.Put(0, 8);
             w.Put(0, 16); // sixteen 0 bits begin no code
             return w.Finish();
         }(), MadFault::kBadCode},
    };
    for (const auto& c : cases) {
        MadPicture out = MadPicture::Flat(16, 16, 0, 0, 0);
        MadPlanes d{out.mY.data(), out.mU.data(), out.mV.data(), 16, 16};
        MAD_initdecode(c.mBits.data(), c.mBits.data() + c.mBits.size(), false, 2);
        EXPECT_FALSE(MAD_decodemacroblock(nullptr, d, 0, 0)) << c.mWhat;
        EXPECT_EQ(MAD_fault(), c.mFault) << c.mWhat;
    }
}

// With pictures unread the stream is read as far as a decode reads it, its
// damage found as before, and the planes are left as they were.
TEST_F(MadDecode, UnreadPicturesReadTheWholeStreamAndWriteNothing) {
    const MadPicture ref = Gradient(32, 16);
    // A predicted stream of two macroblocks: the first copies three blocks
    // moved and codes three, the second copies all six; then its end.
    MadBitWriter w;
    w.Put(0x40 | 0x15, 8); // flags follow: Y0, Y2 and U copied
    MadEncodeDelta(w, 2);
    MadEncodeDelta(w, -1);
    for (int b = 0; b < 6; ++b) {
        if (b == 0 || b == 2 || b == 4) {
            MadEncodeDelta(w, b);
        } else {
            w.Put(u8(b * 7), 8);
            w.PutCode(Mad::kEndOfBlockBits);
        }
    }
    w.Put(1, 1);
    MadEncodeDelta(w, -3);
    MadEncodeDelta(w, 1);
    for (int b = 0; b < 6; ++b) MadEncodeDelta(w, 1);
    const std::vector<u8> bits = w.Finish();
    MadFault after[2] = {};
    u32 at[2] = {};
    for (const bool unread : {false, true}) {
        MAD_setpicturesunread(unread);
        MadPicture refCopy = ref, out = MadPicture::Flat(32, 16, 1, 2, 3);
        const MadPicture before = out;
        MadPlanes r{refCopy.mY.data(), refCopy.mU.data(), refCopy.mV.data(), 32, 16};
        MadPlanes d{out.mY.data(), out.mU.data(), out.mV.data(), 32, 16};
        MAD_initdecode(bits.data(), bits.data() + bits.size(), true, 2);
        EXPECT_TRUE(MAD_decodemacroblock(&r, d, 0, 0)) << unread;
        EXPECT_TRUE(MAD_decodemacroblock(&r, d, 16, 0)) << unread;
        // The stream is spent: a third macroblock reads its padding, at the same place either way.
        EXPECT_FALSE(MAD_decodemacroblock(&r, d, 0, 0)) << unread;
        after[unread] = MAD_fault();
        at[unread] = MAD_faultbyte();
        EXPECT_EQ(out.mY == before.mY && out.mU == before.mU && out.mV == before.mV, unread);
    }
    EXPECT_NE(after[0], MadFault::kNone);
    EXPECT_EQ(after[1], after[0]);
    EXPECT_EQ(at[1], at[0]);
    // A damaged block is found where it lies.
    MadBitWriter bad;
    bad.Put(0, 8);
    bad.Put(0, 16);
    const std::vector<u8> damaged = bad.Finish();
    MadPicture out = MadPicture::Flat(16, 16, 0, 0, 0);
    MadPlanes d{out.mY.data(), out.mU.data(), out.mV.data(), 16, 16};
    MAD_initdecode(damaged.data(), damaged.data() + damaged.size(), false, 2);
    EXPECT_FALSE(MAD_decodemacroblock(nullptr, d, 0, 0));
    EXPECT_EQ(MAD_fault(), MadFault::kBadCode);
    MAD_setpicturesunread(false);
}

// A chunk source over a list, remembering which chunks it handed out.
struct ListSource {
    std::vector<std::vector<u8>> mChunks;
    size_t mNext = 0;
    RCMP::CHUNK mSlot[2];
    int mSlotIndex = 0;
    std::vector<size_t> mTaken;
    int mDamage = 0;
    static RCMP::CHUNK* Get(void* s) {
        auto* self = static_cast<ListSource*>(s);
        if (self->mNext >= self->mChunks.size()) return nullptr;
        self->mSlotIndex ^= 1;
        RCMP::CHUNK& c = self->mSlot[self->mSlotIndex];
        c.mData = self->mChunks[self->mNext].data();
        c.mSize = u32(self->mChunks[self->mNext].size());
        self->mTaken.push_back(self->mNext++);
        return &c;
    }
    static void Release(void*, RCMP::CHUNK*) {}
    static void Damage(void* s, const RCMP::CHUNK*, u32, const char*) { ++static_cast<ListSource*>(s)->mDamage; }
    RCMP::CODEC_IDATA Data() {
        RCMP::CODEC_IDATA d;
        d.mSource = this;
        d.mGetChunk = Get;
        d.mReleaseChunk = Release;
        d.mReportDamage = Damage;
        return d;
    }
};

// The decoder front as the stream player makes it: the first chunk chooses the codec.
struct CodecRig {
    ListSource mSource;
    RCMP::DECODER* mDecoder = nullptr;
    explicit CodecRig(std::vector<std::vector<u8>> chunks) {
        mSource.mChunks = std::move(chunks);
        mDecoder = new RCMP::DECODER(mSource.Data());
        if (RCMP::CHUNK* first = mDecoder->GetChunk())
            if (mDecoder->ChooseCodec(RCMP::MAD_CODEC_create(), first) != RCMP::kCodecAccepted) mDecoder->FreeChosenCodec();
    }
    ~CodecRig() { delete mDecoder; }
};

TEST_F(MadDecode, TheEncodersFlatKeyFrameDecodesToExactlyItsPlanes) {
    MadEncoder enc(32, 48, 25.0);
    const MadPicture flat = MadPicture::Flat(32, 48, 40, 200, 90);
    CodecRig rig({enc.KeyFrame(flat)});
    RCMP::FRAME* f = rig.mDecoder->GetFrame(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(SHAPE_gettype(f->mImage), kShapeTypeMovieMad);
    EXPECT_EQ(f->mImage->mWidth, 32);
    EXPECT_EQ(f->mImage->mHeight, 48);
    const u8* y = INLINESHAPE_data(f->mImage);
    EXPECT_EQ(y, reinterpret_cast<const u8*>(f->mImage) + 16);
    EXPECT_EQ(std::memcmp(y, flat.mY.data(), flat.mY.size()), 0);
    EXPECT_EQ(std::memcmp(y + flat.mY.size(), flat.mU.data(), flat.mU.size()), 0);
    EXPECT_EQ(std::memcmp(y + flat.mY.size() + flat.mU.size(), flat.mV.data(), flat.mV.size()), 0);
    EXPECT_FLOAT_EQ(rig.mDecoder->GetFrameRate(), 25.0f);
    rig.mDecoder->ReleaseFrame(f);
    EXPECT_EQ(rig.mDecoder->GetFrame(1), nullptr) << "end of the video";
}

TEST_F(MadDecode, CatchingUpSkipsOnlyDisposableFramesUnlessFarBehind) {
    MadEncoder enc(16, 16, 25.0);
    std::vector<std::vector<u8>> chunks;
    const char kinds[] = "keemekeme";
    for (int i = 0; kinds[i]; ++i) {
        const MadPicture p = MadPicture::Flat(16, 16, u8(20 * i + 10), 128, 128);
        chunks.push_back(kinds[i] == 'k' ? enc.KeyFrame(p) : enc.PredictedFrame(p, kinds[i] == 'm'));
    }
    CodecRig rig(chunks);
    RCMP::FRAME* f = rig.mDecoder->GetFrame(0);
    ASSERT_NE(f, nullptr);
    rig.mDecoder->ReleaseFrame(f);
    // 2 behind: the two "MADe" go, the "MADm" after them is decoded.
    f = rig.mDecoder->GetFrame(4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(rig.mSource.mTaken.back(), 3u);
    EXPECT_EQ(rig.mDecoder->GetCurrentFrameNumber(), 4u);
    rig.mDecoder->ReleaseFrame(f);
    // 3 behind: on to the next key frame.
    f = rig.mDecoder->GetFrame(8);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(rig.mSource.mTaken.back(), 5u);
    EXPECT_EQ(INLINESHAPE_data(f->mImage)[0], 110);
    rig.mDecoder->ReleaseFrame(f);
    // Not behind: the next chunk, disposable or not.
    f = rig.mDecoder->GetFrame(6);
    EXPECT_EQ(rig.mSource.mTaken.back(), 6u);
    rig.mDecoder->ReleaseFrame(f);
}

// Heads the codec refuses (zero duration, sizes that are no positive multiple
// of 16) and a predicted chunk with no reference before it, which is skipped.
TEST_F(MadDecode, RefusedHeadsAndPredictedFramesWithoutReference) {
    MadEncoder enc(16, 16, 25.0);
    const std::vector<u8> key = enc.KeyFrame(MadPicture::Flat(16, 16, 50, 128, 128));
    auto with = [&](u32 offset, std::vector<u8> bytes) {
        std::vector<u8> c = key;
        std::memcpy(&c[Mad::kChunkHead + offset], bytes.data(), bytes.size());
        return c;
    };
    const struct {
        const char* mWhat;
        std::vector<u8> mChunk;
    } refused[] = {
        {"zero duration", with(Mad::kDurationOffset, {0, 0, 0, 0})},
        {"negative duration", with(Mad::kDurationOffset, {0, 0, 0, 0x80})},
        {"width 20", with(Mad::kWidthOffset, {20, 0})},
        {"height 0", with(Mad::kHeightOffset, {0, 0})},
        {"no head", std::vector<u8>(key.begin(), key.begin() + 12)},
    };
    for (const auto& c : refused) {
        CodecRig rig({c.mChunk});
        EXPECT_FALSE(rig.mDecoder->HasCodec()) << c.mWhat;
        EXPECT_EQ(rig.mDecoder->GetFrame(0), nullptr) << c.mWhat;
    }
    MadEncoder other(16, 16, 25.0);
    other.KeyFrame(MadPicture::Flat(16, 16, 90, 128, 128));
    CodecRig rig({other.PredictedFrame(MadPicture::Flat(16, 16, 90, 128, 128), true), key});
    RCMP::FRAME* f = rig.mDecoder->GetFrame(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(rig.mSource.mTaken.back(), 1u);
    EXPECT_EQ(INLINESHAPE_data(f->mImage)[0], 50);
    rig.mDecoder->ReleaseFrame(f);
    // A chunk cut inside its bitstream ends the video with a report.
    std::vector<u8> cut = key;
    cut.resize(Mad::kChunkHead + Mad::kPayloadHead + 2);
    cut[4] = u8(cut.size());
    CodecRig damaged({cut});
    EXPECT_EQ(damaged.mDecoder->GetFrame(0), nullptr);
    EXPECT_EQ(damaged.mSource.mDamage, 1);
}

TEST(ShapeImages, SizesAndChains) {
    const struct {
        int mWidth, mHeight, mKind, mMips, mSize;
    } cases[] = {
        {4, 1, 32, 0, 16},        {640, 480, 8, 0, 307200}, {8, 8, 32, 3, 356}, {0, 8, 32, 0, 0},
        {65537, 1, 32, 0, 0},     {65536, 1, 8, 0, 65536},  {4, 4, 7, 0, 0},    {3, 1, 4, 0, 2},
        {8, 8, 0, 0, 256},        {40000, 40000, 8, 0, 0},  {2, 2, 565, 0, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SHAPE_imagesize(c.mWidth, c.mHeight, c.mKind, c.mMips), c.mSize)
            << c.mWidth << "x" << c.mHeight << " kind " << c.mKind << " mips " << c.mMips;
    // An 8-bit image with a 32-bit table, a comment and an extra block, linked in that order.
    const int size = SHAPE_createsize(4, 4, 8, 32, 0, 5, 64);
    EXPECT_EQ(size, 16 + 16 + 1024 + 16 + 5 + 8 + 64 + 16);
    std::vector<u8> memory(size_t(size), 0xAB);
    SHAPE* s = SHAPE_createat(memory.data(), 4, 4, 8, 32, 0, 5, 64);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SHAPE_gettype(s), 0x19);
    const u8* clut = memory.data() + (s->mTypeAndNext & 0xFFFFFF);
    EXPECT_EQ(clut - memory.data(), 32);
    EXPECT_EQ(clut[3], 0x33);
    EXPECT_EQ(clut[16 + 4 * 7 + 1], 7) << "a grey ramp";
    u32 word;
    std::memcpy(&word, clut, 4);
    const u8* comment = clut + (word & 0xFFFFFF);
    EXPECT_EQ(comment[3], kShapeTypeComment);
    std::memcpy(&word, comment, 4);
    const u8* extra = comment + (word & 0xFFFFFF);
    EXPECT_EQ(extra[3], kShapeTypeExtra);
    EXPECT_EQ(extra[6], 16);
    EXPECT_EQ(extra + 16 + 64, memory.data() + size);
}

} // namespace

} // namespace mad_codec_test
