// The command stream without GL, through the recorder: vertex formats decode
// as stated, display lists and FIFO-recorded vertices agree, bad lists and
// indices are refused, and the FIFO flushes itself when full.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/gx/gx_display_list_format.h"
#include "platform/gx/gx_recorder.h"
#include "platform/os_cache.h"

namespace {

alignas(32) u8 gFifo[64 * 1024];

class GxStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GxSetBackend(&mRecorder);
        ASSERT_NE(GXInit(gFifo, sizeof(gFifo)), nullptr);
    }
    void TearDown() override { GxSetBackend(nullptr); }
    GxRecorder mRecorder;
};

TEST_F(GxStreamTest, AttributeFormatsDecodeWithTheirFractionBits) {
    struct Case {
        const char* name;
        GXCompType type;
        u8 frac;
        void (*write)();
        f32 x, y, z;
    } cases[] = {
        {"f32", GX_F32, 0, [] { GXPosition3f32(1.5f, -2.0f, 3.25f); }, 1.5f, -2.0f, 3.25f},
        {"s16 8 bits", GX_S16, 8, [] { GXPosition3s16(384, -512, 64); }, 1.5f, -2.0f, 0.25f},
        {"s16 11 bits", GX_S16, 11, [] { GXPosition3s16(3072, -4096, 1); }, 1.5f, -2.0f, 1.0f / 2048},
        {"s16 12 bits", GX_S16, 12, [] { GXPosition3s16(6144, -8192, -1); }, 1.5f, -2.0f, -1.0f / 4096},
    };
    for (const Case& c : cases) {
        mRecorder.Clear();
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, c.type, c.frac);
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA4, 0);
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX0, GX_TEX_ST, GX_S16, 12);
        GXBegin(GX_TRIANGLES, GX_VTXFMT3, 1);
        c.write();
        GXNormal3s8(64, -32, 0);
        GXColor1u16(0xF08C);
        GXTexCoord2s16(2048, -4096);
        GXEnd();
        GXFlush();
        ASSERT_EQ(mRecorder.Draws().size(), 1u) << c.name;
        const GxVertex& v = mRecorder.Draws()[0].mVertices[0];
        EXPECT_FLOAT_EQ(v.mPos[0], c.x) << c.name;
        EXPECT_FLOAT_EQ(v.mPos[1], c.y) << c.name;
        EXPECT_FLOAT_EQ(v.mPos[2], c.z) << c.name;
        EXPECT_FLOAT_EQ(v.mNrm[0], 1.0f);
        EXPECT_FLOAT_EQ(v.mNrm[1], -0.5f);
        EXPECT_FLOAT_EQ(v.mClr[0][0], 1.0f);                // F
        EXPECT_FLOAT_EQ(v.mClr[0][2], 8 * 17 / 255.0f);     // 8
        EXPECT_FLOAT_EQ(v.mClr[0][3], 12 * 17 / 255.0f);    // C
        EXPECT_FLOAT_EQ(v.mTex[0][0], 0.5f);
        EXPECT_FLOAT_EQ(v.mTex[0][1], -1.0f);
    }
}

TEST_F(GxStreamTest, IndexedDisplayListDecodesLikeImmediateVertices) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 3);
    GXPosition3f32(1, 2, 3), GXColor4u8(10, 20, 30, 40);
    GXPosition3f32(-4, 5.5f, 0), GXColor4u8(10, 20, 30, 40);
    GXPosition3f32(0.25f, 0, -1), GXColor4u8(10, 20, 30, 40);
    GXEnd();

    alignas(32) static const s16 positions[] = {1 << 11, 2 << 11, 3 << 11, -4 << 11, 11 << 10, 0, 1 << 9, 0, -1 << 11};
    alignas(32) static const u8 colors[] = {10, 20, 30, 40};
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_S16, 11);
    GXSetArray(GX_VA_POS, positions, 6, sizeof(positions));
    GXSetArray(GX_VA_CLR0, colors, 4, sizeof(colors));
    alignas(32) static u8 list[64];
    GXBeginDisplayList(list, sizeof(list));
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT2, 3);
    for (u16 i = 0; i < 3; ++i) GXPosition1x16(i), GXColor1x8(0);
    GXEnd();
    const u32 size = GXEndDisplayList();
    ASSERT_EQ(size, 32u);
    GXCallDisplayList(list, size);
    GXFlush();

    ASSERT_EQ(mRecorder.Draws().size(), 2u);
    const auto& a = mRecorder.Draws()[0].mVertices;
    const auto& b = mRecorder.Draws()[1].mVertices;
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(a[i].mPos[c], b[i].mPos[c]) << "vertex " << i;
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(a[i].mClr[0][c], b[i].mClr[0][c]);
    }
    EXPECT_TRUE(mRecorder.Refusals().empty());
}

// A list of one block of format 1 (16-bit indexed position, 8-bit indexed colour).
std::vector<u8> Block(u8 prim, u16 count, std::initializer_list<u8> vertexBytes) {
    std::vector<u8> b = {static_cast<u8>(prim | 1), static_cast<u8>(count & 0xFF), static_cast<u8>(count >> 8)};
    b.insert(b.end(), vertexBytes);
    return b;
}

TEST_F(GxStreamTest, BadListsAndIndicesAreRefused) {
    alignas(32) static const f32 positions[2][3] = {{0, 0, 0}, {1, 1, 1}};
    alignas(32) static const u8 colors[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetArray(GX_VA_POS, positions, 12, sizeof(positions));
    GXSetArray(GX_VA_CLR0, colors, 4, sizeof(colors));
    struct Case {
        const char* name;
        std::vector<u8> list;
        const char* fault;
    } cases[] = {
        {"good", Block(GX_TRIANGLES, 2, {0, 0, 0, 1, 0, 1}), nullptr},
        {"more vertices than bytes", Block(GX_TRIANGLES, 3, {0, 0, 0, 1, 0, 1}), "run past the end"},
        {"cut header", {static_cast<u8>(GX_TRIANGLES | 1), 2}, "header"},
        {"position index past its array", Block(GX_TRIANGLES, 2, {0, 0, 0, 2, 0, 1}), "index 2 of attribute 9"},
        {"16-bit index far past", Block(GX_TRIANGLES, 1, {0xFF, 0xFF, 0}), "index 65535 of attribute 9"},
        {"colour index past its array", Block(GX_TRIANGLES, 1, {1, 0, 2}), "index 2 of attribute 11"},
        {"no primitive", {0x42, 0, 0}, "not a vertex block"},
        // The good block first: a bad list draws nothing at all.
        {"good then bad", [] {
             std::vector<u8> v = Block(GX_QUADS, 1, {0, 0, 0});
             const std::vector<u8> bad = Block(GX_QUADS, 9, {0, 0, 0});
             v.insert(v.end(), bad.begin(), bad.end());
             return v;
         }(),
         "run past the end"},
    };
    for (const Case& c : cases) {
        mRecorder.Clear();
        // At the end of a heap block of its exact size, so over-reads trip the sanitizer.
        std::vector<u8> exact(c.list);
        GXCallDisplayList(exact.data(), static_cast<u32>(exact.size()));
        GXFlush();
        if (!c.fault) {
            EXPECT_TRUE(mRecorder.Refusals().empty()) << c.name;
            EXPECT_EQ(mRecorder.Draws().size(), 1u) << c.name;
            continue;
        }
        ASSERT_EQ(mRecorder.Refusals().size(), 1u) << c.name;
        EXPECT_NE(mRecorder.Refusals()[0].find(c.fault), std::string::npos) << c.name << ": " << mRecorder.Refusals()[0];
        EXPECT_TRUE(mRecorder.Draws().empty()) << c.name;
    }
    // Without an array, any index is refused.
    mRecorder.Clear();
    GXSetArray(GX_VA_CLR0, nullptr, 4, 0);
    const std::vector<u8> noArray = Block(GX_TRIANGLES, 1, {0, 0, 0});
    GXCallDisplayList(noArray.data(), static_cast<u32>(noArray.size()));
    GXFlush();
    EXPECT_EQ(mRecorder.Refusals().size(), 1u);
    EXPECT_TRUE(mRecorder.Draws().empty());
}

TEST_F(GxStreamTest, WritersDropWhatDoesNotFit) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    // Too few vertices for the GXBegin count: the primitive is dropped, not drawn from garbage.
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    GXPosition3f32(0, 0, 0);
    GXEnd();
    GXFlush();
    EXPECT_TRUE(mRecorder.Draws().empty());
    EXPECT_TRUE(mRecorder.Refusals().empty());
    // A list overflowing its buffer ends with size 0.
    alignas(32) static u8 list[32];
    GXBeginDisplayList(list, sizeof(list));
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    for (int i = 0; i < 3; ++i) GXPosition3f32(0, 0, 0);
    GXEnd();
    EXPECT_EQ(GXEndDisplayList(), 0u);
    // A list that fits is padded to 32 bytes with no-ops.
    GXBeginDisplayList(list, sizeof(list));
    GXBegin(GX_POINTS, GX_VTXFMT0, 1);
    GXPosition3f32(0, 0, 0);
    GXEnd();
    EXPECT_EQ(GXEndDisplayList(), 32u);
    EXPECT_EQ(list[15], GxDl::kNop);
    EXPECT_EQ(list[31], GxDl::kNop);
}

TEST_F(GxStreamTest, FullFifoFlushesInOrder) {
    // Far more commands than the 64 KiB FIFO holds: every one arrives, in order.
    for (u32 i = 0; i < 20000; ++i) GXSetTevColor(GX_TEVREG0, GXColor{static_cast<u8>(i), 0, 0, 0});
    GXSetCullMode(GX_CULL_BACK);
    GXFlush();
    EXPECT_EQ(mRecorder.Ops().size(), 20001u);
    EXPECT_EQ(mRecorder.Ops().back(), GxOp::CullMode);
    EXPECT_EQ(mRecorder.State().mTevRegs[1][0], static_cast<u8>(19999));
    EXPECT_EQ(mRecorder.State().mCullMode, GX_CULL_BACK);
}

TEST_F(GxStreamTest, CacheStoresAndInvalidationReachTheBackEnd) {
    alignas(32) static u8 image[32];
    DCFlushRange(image, sizeof(image));
    DCStoreRange(image, sizeof(image));
    GXInvalidateTexAll();
    GXFlush();
    EXPECT_EQ(mRecorder.TextureInvalidations(), 3u);
    // A store on another thread never writes the FIFO; it stales every image at the next flush.
    mRecorder.Clear();
    std::thread([] { DCStoreRange(image, sizeof(image)); }).join();
    EXPECT_EQ(mRecorder.TextureInvalidations(), 0u);
    GXFlush();
    EXPECT_EQ(mRecorder.TextureInvalidations(), 1u);
}

// Runs each flushed stream twice, drawn and passed over, each pass into a
// state of its own, counting what each pass tells its sink.
class DrawnAndPassedOver final : public GxBackend {
  public:
    struct Sink final : GxStreamSink {
        u32 mDraws = 0, mStates = 0, mTluts = 0, mInvalidations = 0, mCopies = 0;
        std::vector<std::string> mRefusals;
        void OnDraw(const GxState&, const GxDraw&) override { ++mDraws; }
        void OnLoadTlut(u32, const GXTlutObj&) override { ++mTluts; }
        void OnInvalidateTextures(const void*, u32) override { ++mInvalidations; }
        void OnState(GxOp, const GxState&) override { ++mStates; }
        void OnCopy(const GxState&, const void*, bool, bool) override { ++mCopies; }
        void OnRefused(const char* what) override { mRefusals.emplace_back(what); }
    };
    void Reset(u32 efbWidth, u32 efbHeight) override {
        for (GxState& s : mState) GxStateReset(s, efbWidth, efbHeight);
    }
    void Execute(const u8* stream, u32 size) override {
        for (int p = 0; p < 2; ++p) {
            const bool ran = GxRunStream(mState[p], stream, size, mSink[p], p == 0 ? GxDrawPass::kDraw : GxDrawPass::kPassOver);
            mRan[p].push_back(ran);
        }
    }
    u16 DrawSyncToken() const override { return mState[0].mDrawSync; }
    GxState mState[2];
    Sink mSink[2];
    std::vector<bool> mRan[2];
};

// A pass over hands on no draw and tells of no state change, but leaves the
// state as the drawn pass does and refuses the same blocks: here a block
// whose index is past its array drops the rest of its stream (the cull mode
// after it) either way, while a bad display list drops only itself.
TEST(GxDrawPass, APassOverLeavesTheStateAndRefusalsOfADrawnOne) {
    DrawnAndPassedOver both;
    GxSetBackend(&both);
    ASSERT_NE(GXInit(gFifo, sizeof(gFifo)), nullptr);
    alignas(32) static const f32 positions[2][3] = {{0, 0, 0}, {1, 1, 1}};
    alignas(32) static const u8 colours[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    alignas(32) static u8 list[64];
    alignas(32) static u8 copy[64];
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    for (int i = 0; i < 3; ++i) GXPosition3f32(0, 0, 0);
    GXEnd();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetArray(GX_VA_POS, positions, 12, sizeof(positions));
    GXSetArray(GX_VA_CLR0, colours, 4, sizeof(colours));
    GXBeginDisplayList(list, sizeof(list));
    GXBegin(GX_LINES, GX_VTXFMT0, 2);
    GXPosition1x16(0), GXColor1x8(1);
    GXPosition1x16(1), GXColor1x8(0);
    GXEnd();
    const u32 listSize = GXEndDisplayList();
    GXCallDisplayList(list, listSize);
    const std::vector<u8> badList = Block(GX_TRIANGLES, 1, {0, 0, 2});
    GXCallDisplayList(badList.data(), static_cast<u32>(badList.size()));
    GXSetTevColor(GX_TEVREG1, GXColor{9, 8, 7, 6});
    GXInvalidateTexAll();
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(8, 8, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(copy, GX_TRUE);
    GXFlush();
    GXBegin(GX_POINTS, GX_VTXFMT0, 1);
    GXPosition1x16(2), GXColor1x8(0);
    GXEnd();
    GXSetCullMode(GX_CULL_BACK);
    GXFlush();
    GxSetBackend(nullptr);

    const auto& drawn = both.mSink[0];
    const auto& passed = both.mSink[1];
    EXPECT_EQ(drawn.mDraws, 2u) << "the direct triangle and the list's lines";
    EXPECT_GT(drawn.mStates, 0u);
    EXPECT_EQ(passed.mDraws, 0u);
    EXPECT_EQ(passed.mStates, 0u);
    EXPECT_EQ(passed.mInvalidations, drawn.mInvalidations);
    EXPECT_EQ(passed.mCopies, 1u);
    EXPECT_EQ(drawn.mCopies, 1u);
    ASSERT_EQ(drawn.mRefusals.size(), 2u);
    EXPECT_NE(drawn.mRefusals[0].find("index 2 of attribute 11"), std::string::npos) << drawn.mRefusals[0];
    EXPECT_NE(drawn.mRefusals[1].find("index 2 of attribute 9"), std::string::npos) << drawn.mRefusals[1];
    EXPECT_EQ(passed.mRefusals, drawn.mRefusals);
    EXPECT_EQ(both.mRan[1], both.mRan[0]);
    EXPECT_EQ(both.mRan[0], (std::vector<bool>{true, false}));
    for (const GxState& s : both.mState) {
        EXPECT_EQ(s.mCullMode, GX_CULL_NONE) << "set after the refused block";
        EXPECT_EQ(s.mTevRegs[2][0], 9);
        EXPECT_EQ(s.mTexCopySrc[2], 8u);
    }
    const GxState& a = both.mState[0];
    const GxState& b = both.mState[1];
    EXPECT_EQ(std::memcmp(&a.mLayout, &b.mLayout, sizeof(a.mLayout)), 0);
    for (u32 i = 0; i < kGxAttrCount; ++i) {
        EXPECT_EQ(a.mArrays[i].mBase, b.mArrays[i].mBase) << i;
        EXPECT_EQ(a.mArrays[i].mSize, b.mArrays[i].mSize) << i;
        EXPECT_EQ(a.mArrays[i].mStride, b.mArrays[i].mStride) << i;
    }
    EXPECT_EQ(std::memcmp(a.mTevRegs, b.mTevRegs, sizeof(a.mTevRegs)), 0);
}

// A run that draws nothing has no back end: its commands are kept nowhere,
// not even in the FIFO, while its draw syncs still pass their tokens and
// its vertices still go where the primitive asked; a back end attached with
// GXInit afterwards gets every command from then on.
TEST(GxNoBackEnd, CommandsLeaveTheFifoUnwrittenAndTokensStillPass) {
    GxSetBackend(nullptr);
    std::memset(gFifo, 0xAB, sizeof(gFifo));
    GXFifoObj* fifo = GXInit(gFifo, sizeof(gFifo));
    ASSERT_NE(fifo, nullptr);
    // Far more than the FIFO holds, of several command kinds.
    for (u32 i = 0; i < 20000; ++i) GXSetTevColor(GX_TEVREG0, GXColor{static_cast<u8>(i), 0, 0, 0});
    const Mtx m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(m, GX_PNMTX0);
    GXSetTevDirect(GX_TEVSTAGE0);
    GXInvalidateTexAll();
    EXPECT_EQ(fifo->mWrite, 0u);
    GXSetDrawSync(7);
    EXPECT_EQ(GXReadDrawSync(), 7u);
    EXPECT_EQ(fifo->mWrite, 0u);
    bool untouched = true;
    for (u8 b : gFifo) untouched = untouched && b == 0xAB;
    EXPECT_TRUE(untouched);
    alignas(32) static u8 list[32];
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXBeginDisplayList(list, sizeof(list));
    GXBegin(GX_POINTS, GX_VTXFMT0, 1);
    GXPosition3f32(0, 0, 0);
    GXEnd();
    EXPECT_EQ(GXEndDisplayList(), 32u);

    GxRecorder recorder;
    GxSetBackend(&recorder);
    ASSERT_NE(GXInit(gFifo, sizeof(gFifo)), nullptr);
    GXSetCullMode(GX_CULL_BACK);
    GXFlush();
    EXPECT_EQ(recorder.Ops(), std::vector<GxOp>{GxOp::CullMode});
    GxSetBackend(nullptr);
}

TEST(GxSetUp, RenderModesAndScale) {
    EXPECT_EQ(GXNtsc480IntDf.efbHeight, 480);
    EXPECT_EQ(GXPal528IntDf.efbHeight, 528);
    EXPECT_EQ(GXNtsc480Prog.xFBmode, VI_XFBMODE_SF);
    EXPECT_EQ(GXEurgb60Hz480IntDf.viTVmode, VI_TVMODE_EURGB60_INT);
    EXPECT_FLOAT_EQ(GXGetYScaleFactor(480, 480), 1.0f);
    EXPECT_FLOAT_EQ(GXGetYScaleFactor(264, 528), 2.0f);
    // A FIFO below the least size is refused.
    static u8 small[1024];
    EXPECT_EQ(GXInit(small, sizeof(small)), nullptr);
}

} // namespace
