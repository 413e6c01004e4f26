// Model submission: texture buckets and the order they are drawn in, the
// visibility test, the shading chosen for every branch, the per-vertex car
// lighting, skinned draws and the biased-depth projection.
#include "render/engine/submission.h"

#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "render/assets/solid.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/engine/render_test_support.h"
#include "render/engine/view.h"
#include "render/engine/view_test_mover.h"
#include "render/shading/light_context.h"
#include "render/shading/light_material.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"
#include "tools/render/solid_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cstring>
#include <memory>
#include "render/engine/frame_memory.h"
#include "render/shading/sky.h"
#include "render/world_effects.h"
#include "sim/iface/view_id.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace submission_test {

using kltools::SolidDesc;

// Keeps each draw with the texture, projection and set-up it ran under.
struct DrawCapture final : GxBackend, GxStreamSink {
    // The values are copied out at the moment of the draw, because mState goes on changing as the
    // rest of the stream runs. mTexture is the image address on map 0, which tests compare with a
    // TextureInfo's mImageData.
    struct Draw {
        const void* mTexture;
        f32 mProjection22;
        u8 mStages;
        u32 mCount;
        std::vector<GxVertex> mVertices;
    };
    GxState mState{};
    std::vector<Draw> mDraws;
    std::vector<f32> mProjections; // [2][2] of each projection loaded
    void Reset(u32 w, u32 h) override { GxStateReset(mState, w, h); }
    // The stream runner gets this object as its sink too, so the On... callbacks below run inside
    // this call, with mState as it stands at that point in the stream.
    void Execute(const u8* stream, u32 size) override { GxRunStream(mState, stream, size, *this); }
    u16 DrawSyncToken() const override { return mState.mDrawSync; }
    void OnDraw(const GxState& s, const GxDraw& d) override {
        mDraws.push_back({s.mTexMaps[0].mImage, s.mProjection[2][2], s.mNumTevStages, d.mCount, {}});
        // Vertices are decoded at once, while the state still has the arrays and formats of this
        // draw. Skinned tests read the blended positions from here.
        for (u32 i = 0; i < d.mCount; ++i) GxDecodeVertex(s, d, i, mDraws.back().mVertices.emplace_back());
    }
    void OnLoadTlut(u32, const GXTlutObj&) override {}
    void OnInvalidateTextures(const void*, u32) override {}
    // A refusal does not stop the test where it happens; TearDown fails the test if one was
    // recorded.
    void OnRefused(const char* what) override { mRefusals.push_back(what); }
    std::vector<std::string> mRefusals;
    // Projection loads are kept in order, so a test can see a redundant or missing restore as well
    // as the projection a draw ended up with. The comparison adds 1 or 0 to the position count,
    // whichever matrix slot is loaded.
    void OnState(GxOp op, const GxState& s) override {
        if (op == GxOp::Projection) mProjections.push_back(s.mProjection[2][2]);
        mPositionLoads += op == GxOp::PosMtx;
    }
    int mPositionLoads = 0;
};

// A bundle in arena memory, loaded in place while it lives.
class Bundle {
public:
    // The bytes are copied into an aligned block because the chunks are used where they lie; the
    // caller's vector may be a temporary, as it is in LoadSolids.
    explicit Bundle(const std::vector<uint8_t>& bytes) : mSize(int(bytes.size())) {
        mMemory = static_cast<uint8_t*>(bMalloc(mSize, bMallocAlignFlags(128)));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(Chunks(), mSize, "SUBMIT.BUN");
    }
    // Unloading comes before the free: it walks the chunks in this block, and what was loaded from
    // them lives there too.
    ~Bundle() {
        UnloadChunks(Chunks(), mSize, "SUBMIT.BUN");
        bFree(mMemory);
    }
    bChunk* Chunks() { return reinterpret_cast<bChunk*>(mMemory); }

private:
    int mSize;
    uint8_t* mMemory;
};

// The position in this table is the index into the fixture's mTex, so mTex[0] is TEXA and mTex[1]
// is TEXB, the two names that Square lists.
const char* const kTextures[] = {"TEXA", "TEXB", "TEXC", "TEXD"};

std::vector<uint8_t> Textures() {
    kltools::TexturePackDesc p;
    p.mName = "SUBMITPACK";
    p.mFileName = "SUBMIT.BIN";
    p.mDataKey = bStringHash("SUBMITPACK");
    for (const char* n : kTextures) {
        kltools::TextureDesc t;
        t.mName = n;
        // 64 texels of 2 bytes make the 128 bytes. All four images have the same content, so tests
        // tell textures apart by image address and not by texels.
        t.mImage = std::vector<uint8_t>(128, 7); // 8 x 8 RGB565
        p.mTextures.push_back(t);
    }
    return kltools::TexturePackBundle(p);
}

// A flat square in front of the camera: one strip per entry of strips
// (its flags and vertex count), all on TEXA unless told.
SolidDesc Square(const char* name, std::vector<std::pair<u16, int>> strips, int format = 0) {
    // The four vertices lie in the plane x = 0 with normals along -x, towards the fixture's
    // camera.
    SolidDesc s;
    s.mName = name;
    s.mTextures = {"TEXA", "TEXB"};
    s.mLightMaterials = {"NOSUCHMATERIAL"};
    s.mVertexFormat = uint8_t(format);
    // The box is given by hand and is larger than the square, which spans only -0.5 to 0.5 in y
    // and z. The visibility test works on this box, not on the vertices.
    s.mMin[0] = -1, s.mMin[1] = -1, s.mMin[2] = -1;
    s.mMax[0] = 1, s.mMax[1] = 1, s.mMax[2] = 1;
    for (int i = 0; i < 4; ++i) {
        kltools::SolidVertexDesc v;
        // Bit 0 of i picks the y side and bit 1 the z side: i = 2 gives (0, -0.5, 0.5) and i = 3
        // gives (0, 0.5, 0.5).
        v.mPosition[0] = 0.0f, v.mPosition[1] = float(i & 1) - 0.5f, v.mPosition[2] = float(i >> 1) - 0.5f;
        v.mNormal[0] = -1.0f, v.mNormal[1] = 0.0f, v.mNormal[2] = 0.0f;
        v.mColour = 0x808080FFu;
        s.mVertices.push_back(v);
    }
    for (auto [flags, count] : strips) {
        kltools::SolidStripDesc d;
        // Indices wrap over the four vertices, so a strip can have more vertices than the solid: a
        // count of 6 gives 0, 1, 2, 3, 0, 1.
        for (int i = 0; i < count; ++i) d.mIndices.push_back(u16(i % 4));
        d.mFlags = flags;
        s.mStrips.push_back(d);
    }
    return s;
}

// Loads four textures, aims player 1's view at the origin and puts a capturing back end in place
// of the shared recorder for the length of one test. Whatever a test queues has to be flushed
// while its solids and matrices still exist.
class Submission : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared render set-up has to exist before views, textures or the back end are
        // touched; its recorder is what TearDown puts back.
        RenderTest::Get();
        mMover = std::make_unique<TestViewMover>(EVIEW_PLAYER1, Player1Camera);
        mMover->Enable();
        // At the origin looking along +x, z up.
        bMatrix4 look;
        // The eye is at x = -5 facing the origin, so a Square under the identity matrix is five
        // units ahead, and one moved to x = -50 is behind.
        eCreateLookAtMatrix(&look, bVector3(-5, 0, 0), bVector3(0, 0, 0), bVector3(0, 0, 1));
        Player1Camera->SetCameraMatrix(look, 1.0f);
        Player1Camera->SetCameraMatrix(look, 1.0f);
        eViewPlatInfo::CalculateViewMatricies(&V1(), 0.0f, 0.0f, 0.0f);
        mTextures = std::make_unique<Bundle>(Textures());
        for (int i = 0; i < 4; ++i) mTex[i] = GetTextureInfo(bStringHash(kTextures[i]), false, false);
        ASSERT_NE(mTex[3], nullptr);
        bIdentity(&mIdentity);
        // Buckets left by earlier code are drawn and the stream is pushed out while the old back
        // end is still set. Done after the swap, those draws would land in mCapture and spoil the
        // counts.
        eFlushTextureBucketList();
        GXFlush();
        mCapture.mState = RenderTest::Get().mRecorder.mState; // the formats and arrays set so far
        GxSetBackend(&mCapture);
        // The caches describe what the previous back end saw: forget them.
        eResetShadingState();
        eClearCachedTextureState();
    }
    void TearDown() override {
        // Queued mesh renders hold pointers to solids, so they are flushed before the bundles go,
        // and into mCapture so that their refusals are still seen below.
        eFlushTextureBucketList();
        GXFlush();
        // The message is evaluated only when the expectation fails, so front() is not reached on
        // an empty list.
        EXPECT_TRUE(mCapture.mRefusals.empty()) << mCapture.mRefusals.front();
        // mCapture dies with the fixture, so the recorder must be back before then. The cached
        // shading and texture state describes what mCapture saw and is dropped with it.
        GxSetBackend(&RenderTest::Get().mRecorder);
        eResetShadingState();
        eClearCachedTextureState();
        // Tests change these fields to steer the bucket choice and depth. An entry can be null
        // here, because gtest runs TearDown even after a fatal failure in SetUp.
        for (TextureInfo* t : mTex)
            if (t) t->mDrawOrder = 0, t->mLate = 0, t->mBiasedDepth = 0;
        // Solids go before textures, since their texture tables hold pointers to the TextureInfo
        // records.
        mSolids.reset();
        mTextures.reset();
        mMover->Disable();
    }
    View& V1() { return View::sViews[EVIEW_PLAYER1]; }
    // Meant for one call per test: a second call would load the new bundle before the assignment
    // unloads the old one.
    void LoadSolids(const std::vector<SolidDesc>& solids) {
        kltools::ChunkWriter w;
        w.Pad(8);
        kltools::WriteSolidList(w, {solids});
        mSolids = std::make_unique<Bundle>(w.Take());
    }
    // Walks the list itself rather than trusting g_NumTextureBuckets, which counts over all the
    // lists. An empty list gives 0.
    int Buckets(int list) const {
        int n = 0;
        for (eTextureBucket* b = g_TextureBucketList[list].mHead; b; b = b->mNext) ++n;
        return n;
    }
    // Queues a mesh render with no strip or solid, which is enough to exercise the choice of
    // bucket. The pair is a local array, as the bucket has room for the two pointers itself.
    void Submit(TextureInfo* a, TextureInfo* b) {
        TextureInfo* pair[2] = {a, b};
        eSubmitMesh(nullptr, 1, &V1(), nullptr, 0, pair, &mIdentity, 0, nullptr, nullptr, nullptr, nullptr);
    }

    std::unique_ptr<TestViewMover> mMover;
    std::unique_ptr<Bundle> mTextures, mSolids;
    TextureInfo* mTex[4] = {};
    // A mesh render keeps a pointer to its matrix, so this is a member that outlives the flush in
    // TearDown.
    bMatrix4 mIdentity;
    DrawCapture mCapture;
};

// A submission is compared only with its first texture's current bucket, not with older ones in
// the list. The pairs (A, B), (A, C), (A, B), (A, B) therefore make three buckets, where a search
// of the whole list would make two.
TEST_F(Submission, ASecondTextureThatDiffersStartsANewBucketInTheSameList) {
    Submit(mTex[0], mTex[1]);
    Submit(mTex[0], mTex[2]); // another second texture: a new bucket
    Submit(mTex[0], mTex[1]); // the texture's current bucket is now (A, C): a third
    Submit(mTex[0], mTex[1]); // and this one joins it
    // The textures have draw order 0 and are not late, so all the buckets are in list 0, in order
    // of submission.
    EXPECT_EQ(Buckets(0), 3);
    EXPECT_EQ(g_NumTextureBuckets, 3);
    const eTextureBucket* b = g_TextureBucketList[0].mHead;
    EXPECT_EQ(b->mTexture[1], mTex[1]);
    EXPECT_EQ(b->mNext->mTexture[1], mTex[2]);
    EXPECT_EQ(b->mNext->mNext->mTexture[1], mTex[1]);
    // The third bucket holds two mesh renders, from the third and fourth calls, which shows that
    // the fourth joined it.
    EXPECT_NE(b->mNext->mNext->mHead->mNext, nullptr);
    eFlushTextureBucketList();
    EXPECT_EQ(g_NumTextureBuckets, 0);
    EXPECT_EQ(g_TextureBucketList[0].mHead, nullptr);
    // The flush has to clear the texture's own link as well. A stale one would let the next
    // submission join a bucket that is no longer in a list.
    EXPECT_EQ(mTex[0]->mPlatInfo->mBucket.Get(), nullptr);
}

TEST_F(Submission, ALateTextureOfClassTwoIsDrawnFromListTenAfterTheFirstTen) {
    LoadSolids({Square("LATE", {{0, 4}}), Square("EARLY", {{0, 4}})});
    // Order 2 alone would mean list 2, drawn before list 7. With mLate set it becomes list 10, so
    // the expected order below can only come from the late flag.
    mTex[0]->mDrawOrder = 2;
    mTex[0]->mLate = 1;
    eSolid* late = eFindSolid(bStringHash("LATE"));
    eSolid* early = eFindSolid(bStringHash("EARLY"));
    // The early solid draws TEXB, in the highest of the first ten lists.
    early->GetTextureTable()[0].mInfo = mTex[1];
    mTex[1]->mDrawOrder = 7;
    // The late solid is queued first, so drawing in order of submission would fail the test.
    ASSERT_EQ(epRenderStrips(&V1(), late, &mIdentity, nullptr, 0, nullptr, nullptr), 1);
    ASSERT_EQ(epRenderStrips(&V1(), early, &mIdentity, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_EQ(Buckets(10), 1);
    EXPECT_EQ(Buckets(7), 1);
    eFlushTextureBucketList();
    GXFlush();
    ASSERT_EQ(mCapture.mDraws.size(), 2u);
    EXPECT_EQ(mCapture.mDraws[0].mTexture, mTex[1]->mImageData.Get());
    EXPECT_EQ(mCapture.mDraws[1].mTexture, mTex[0]->mImageData.Get());
    // The table gets its first texture back, so the solid is unloaded with the entry that Square
    // gave it.
    early->GetTextureTable()[0].mInfo = mTex[0];
}

TEST_F(Submission, OnlyTheNoTestFlagQueuesAModelOutsideTheView) {
    LoadSolids({Square("BEHIND", {{0, 4}})});
    eModel model(bStringHash("BEHIND"));
    bMatrix4 behind;
    bIdentity(&behind);
    // The box then spans x = -51 to -49, wholly behind the eye at x = -5.
    behind.v3 = bVector4(-50.0f, 0.0f, 0.0f, 1.0f);
    eViewPlatInterface::Render(&V1(), &model, &behind, nullptr, 0);
    EXPECT_EQ(g_NumTextureBuckets, 0);
    // The box is tested where the matrix puts it: at the origin it is in view.
    eViewPlatInterface::Render(&V1(), &model, &mIdentity, nullptr, 0);
    EXPECT_EQ(g_NumTextureBuckets, 1);
    eFlushTextureBucketList();
    eViewPlatInterface::Render(&V1(), &model, &behind, nullptr, RenderFlag::kNoVisibilityTest);
    EXPECT_EQ(g_NumTextureBuckets, 1);
    // A missing model or matrix queues nothing even with the visibility test switched off.
    eViewPlatInterface::Render(&V1(), nullptr, &behind, nullptr, RenderFlag::kNoVisibilityTest);
    eViewPlatInterface::Render(&V1(), &model, nullptr, nullptr, RenderFlag::kNoVisibilityTest);
    // The bucket count could not show a mistake here, because another draw of the same texture
    // would join the existing bucket. A single mesh render in that bucket shows that both null
    // calls added nothing.
    EXPECT_EQ(g_TextureBucketList[0].mHead->mHead->mNext, nullptr);
    eFlushTextureBucketList(); // the matrix lives on this stack
}

TEST_F(Submission, EveryShadingBranchPicksItsLightingAndPixelSetUp) {
    using namespace RenderFlag;
    using namespace StripFlag;
    // One row holds the inputs that select a branch, then the lighting and the ps_Model id
    // expected; -1 means that the current set-up stays.
    struct Case {
        u16 mStrip;
        u32 mRender;
        int mView;
        bool mContext, mBlend, mFrontEnd, mCinematic, mSecond, mPca, mSun;
        u32 mClass;
        eModelLighting mLighting;
        int mId;
    };
    const int P1 = EVIEW_PLAYER1, F = EVIEW_ENVMAP0F, D = EVIEW_ENVMAP0D;
    // The first match wins, so several rows also set inputs of a later branch. Row 0 has the car
    // flag as well and still gets smoke; row 4 has the hardware view-angle flag, yet the damaged
    // window keeps CPU lighting and id 11, while row 9, without the window, gets hardware lighting
    // and id 12. Row 21 has the per-vertex colour flag but a solid without such data, and falls
    // back to id 0. A new branch needs a row that also meets the conditions of those after it.
    const Case cases[] = {
        {kSmokeLit | kCarLit, 0, P1, true, false, false, false, false, false, false, 0, MODEL_LIGHTING_SMOKE, 16},
        {kCarLit, 0, P1, true, true, false, false, false, false, false, 0, MODEL_LIGHTING_KEEP, -1},
        {kCarLit, kCarbonFibre, P1, true, false, false, false, false, false, false, 0, MODEL_LIGHTING_CAR_CPU, 9},
        {kCarLit | kTexturedCarBody, kDamagedWindow, P1, true, false, false, false, false, false, false, 0, MODEL_LIGHTING_CAR_CPU, 11},
        {kCarLit | kTexturedCarBody, kDamagedWindow | kHwViewAngle, P1, true, false, false, false, false, false, false, 0, MODEL_LIGHTING_CAR_CPU, 11},
        {kCarLit, kAlphaTestedCarPart, P1, true, false, false, false, false, false, false, 0, MODEL_LIGHTING_CAR_CPU, 10},
        {kCarLit | kTexturedCarBody, 0, P1, true, false, false, false, false, false, false, 0, MODEL_LIGHTING_CAR_CPU, 8},
        {kCarLit, 0, P1, true, false, true, false, false, false, false, 0, MODEL_LIGHTING_CAR_CPU, 11},
        {kCarLit, kHwViewAngleUnlessCinematic, P1, true, false, false, true, false, false, false, 0, MODEL_LIGHTING_CAR_CPU, 11},
        {kCarLit | kTexturedCarBody, kHwViewAngle, P1, true, false, false, false, false, false, false, 0, MODEL_LIGHTING_CAR_HW, 12},
        {kCarLit, 0, P1, true, false, false, false, false, false, false, 0, MODEL_LIGHTING_CAR_HW, 13},
        {kCarLit, kShadowCaster, F, false, false, false, false, false, false, false, 0, MODEL_LIGHTING_NONE, 4},
        {0, kSky, F, false, false, false, false, false, false, false, 0, MODEL_LIGHTING_NONE, 3},
        {kRoadSpecular, 0, D, false, false, false, false, false, false, false, 0, MODEL_LIGHTING_NONE, 2},
        {kRoadSpecular, 0, P1, false, false, false, false, false, false, true, 0, MODEL_LIGHTING_NONE, 6},
        {kRoadSpecular, 0, P1, false, false, false, false, false, false, false, 0, MODEL_LIGHTING_NONE, 7},
        {kRoadSpecular, 0, EVIEW_PLAYER1_REFLECTION, false, false, false, false, true, false, false, 0, MODEL_LIGHTING_NONE, 0},
        {0, kSky, P1, false, false, false, false, false, false, false, kShadowedSkyClassHash, MODEL_LIGHTING_NONE, 17},
        {0, kSky, P1, false, false, false, false, true, false, false, 0, MODEL_LIGHTING_NONE, 14},
        {0, 0, P1, false, false, false, false, true, true, false, 0, MODEL_LIGHTING_NONE, 1},
        {kPcaColours, 0, P1, false, false, false, false, false, true, false, 0, MODEL_LIGHTING_NONE, 5},
        {kPcaColours, 0, P1, false, false, false, false, false, false, false, 0, MODEL_LIGHTING_NONE, 0},
        {0, 0, P1, false, false, false, false, false, false, false, 0, MODEL_LIGHTING_NONE, 0},
    };
    for (const Case& c : cases) {
        // Inputs are cleared for each row, so nothing carries over from the row before.
        eModelShadingInputs in{};
        in.mStripFlags = c.mStrip, in.mRenderFlags = c.mRender, in.mViewId = c.mView, in.mLightContext = c.mContext;
        in.mBlendMatrices = c.mBlend, in.mFrontEnd = c.mFrontEnd, in.mCinematic = c.mCinematic;
        in.mSecondTexture = c.mSecond, in.mSolidHasPca = c.mPca, in.mSunInView = c.mSun, in.mEnableEnvMap = true;
        in.mTextureClassHash = c.mClass;
        const eModelShading s = eSelectModelShading(in);
        // Rows have no names, so failures print the index, counted from 0.
        const int row = int(&c - cases);
        EXPECT_EQ(s.mLighting, c.mLighting) << "row " << row;
        EXPECT_EQ(s.mPixelShader, c.mId) << "row " << row;
    }
    // The environment flag follows strip flag 0x100, off with the switch or render flag 0x1.
    eModelShadingInputs in{};
    // Strip flag, light context and global switch are all on here; the next two checks each take
    // away one permission, with the other put back.
    in.mStripFlags = kCarLit | kEnvMapAllowed, in.mLightContext = true, in.mViewId = P1, in.mEnableEnvMap = true;
    EXPECT_TRUE(eSelectModelShading(in).mEnvironment);
    in.mRenderFlags = kNoEnvMap;
    EXPECT_FALSE(eSelectModelShading(in).mEnvironment);
    in.mRenderFlags = 0, in.mEnableEnvMap = false;
    EXPECT_FALSE(eSelectModelShading(in).mEnvironment);
    // Shadow casters in the last face take another alpha.
    in = {};
    // The inputs were just cleared, so the view is the only difference between the two results:
    // 0x46 in face D, 0x41 in face F.
    in.mRenderFlags = kShadowCaster, in.mViewId = D;
    EXPECT_EQ(eSelectModelShading(in).mEnvShadowAlpha, 0x46);
    in.mViewId = F;
    EXPECT_EQ(eSelectModelShading(in).mEnvShadowAlpha, 0x41);
}

// Two strips sharing vertex 0, with one-byte indices of every attribute (description 0).
TEST(CarLighting, ASharedVertexIsLitOnceAndABackFacingOneGetsTheDimReflection) {
    static eLightMaterial material;
    eLightMaterialPlatInfo* mp = material.GetPlatInfo();
    ASSERT_NE(mp, nullptr);
    // The specular ramp runs downwards, so its last entry reads 0 and its first 255; a lookup at
    // the wrong end is plain to see.
    for (int i = 0; i < 256; ++i) mp->mDiffuseEnvmapRamp[i][0] = u8(i), mp->mDiffuseEnvmapRamp[i][1] = 255, mp->mSpecularRamp[i] = u8(255 - i);
    // Reflection then runs from 0.25 at a ramp value of 0 up to almost 0.75.
    for (int c = 0; c < 3; ++c) mp->mEnvmapLow[c] = 0.25f, mp->mEnvmapDelta[c] = 0.5f;
    static eLightContext ctx;
    std::memset(&ctx, 0, sizeof ctx);
    // Seen from (0, 0, 4), vertex 0 has the view direction (0, 0, 1). Its stored normal 64 / 64 =
    // 1 along z matches it, so N.V is exactly 1.
    ctx.mEye = bVector4(0.0f, 0.0f, 4.0f, 1.0f);
    ctx.mDirections.v2.x = 1.0f; // key light along z
    // Positions (s16, 11 fraction bits): vertex 0 at the origin, 1 and 2 beside it.
    const s16 positions[3][3] = {{0, 0, 0}, {2048, 0, 0}, {0, 2048, 0}};
    // Normals (s8, 6 fraction bits, a pad byte): 0 and 1 face the eye, 2 faces away.
    const s8 normals[3][4] = {{0, 0, 64, 0}, {0, 0, 64, 0}, {-64, 0, 0, 0}};
    u32 c0[4] = {}, c1[4] = {};
    // Each row is one display-list vertex: five one-byte indices, one for each attribute, all
    // naming the same element.
    const u8 first[2][5] = {{0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}};
    epCalculateDirectionalVDOTNPOWPOS16(c0, c1, 4, reinterpret_cast<const u16*>(positions),
                                        reinterpret_cast<const int*>(normals), &first[0][0], 0, 2, &material, &ctx);
    const u8* v0 = reinterpret_cast<const u8*>(&c0[0]);
    const u8* e0 = reinterpret_cast<const u8*>(&c1[0]);
    // The low bit of the first byte is expected to be set on a vertex that has been lit.
    EXPECT_EQ(v0[0] & 1, 1);
    EXPECT_EQ(v0[3], 255); // N.V = 1: the top of the diffuse ramp
    // 0.25 x 256 = 64 and 0.5 x 255 = 127.5 add up to 191.5, which is cut to 191 and not rounded
    // up.
    EXPECT_EQ(e0[0], 191); // (0.25 + 0.5 x 255/256) x 256
    EXPECT_EQ(e0[3], 0);   // R = V, R.L = 1: the specular ramp's last entry
    const u32 vertex0 = c0[0], env0 = c1[0];
    // The second strip sees vertex 0 again with the eye moved: it keeps the first strip's values.
    ctx.mEye = bVector4(4.0f, 0.0f, 0.0f, 1.0f);
    // Vertex 2 has normal (-1, 0, 0), and from (0, 1, 0) the moved eye lies along (4, -1, 0), so
    // N.V is about -0.97 and the vertex faces away.
    const u8 second[2][5] = {{0, 0, 0, 0, 0}, {2, 2, 2, 2, 2}};
    epCalculateDirectionalVDOTNPOWPOS16(c0, c1, 4, reinterpret_cast<const u16*>(positions),
                                        reinterpret_cast<const int*>(normals), &second[0][0], 0, 2, &material, &ctx);
    // With the eye now on the x axis, N.V at vertex 0 would be 0 instead of 1. Unchanged words
    // show that it was not lit again.
    EXPECT_EQ(c0[0], vertex0);
    EXPECT_EQ(c1[0], env0);
    const u8* back = reinterpret_cast<const u8*>(&c1[2]);
    EXPECT_EQ(back[0], 51);
    EXPECT_EQ(back[1], 51);
    EXPECT_EQ(back[2], 51);
    EXPECT_EQ(reinterpret_cast<const u8*>(&c0[2])[3], 0);
    // A disabled context and indices past the arrays light nothing.
    u32 d0[4] = {}, d1[4] = {};
    ctx.mDisabled = 1;
    epCalculateDirectionalVDOTNPOWPOS16(d0, d1, 4, reinterpret_cast<const u16*>(positions),
                                        reinterpret_cast<const int*>(normals), &first[0][0], 0, 2, &material, &ctx);
    // The context is enabled again before the next call, so that call can only be stopped by its
    // index: 9 is past the array length of 4.
    ctx.mDisabled = 0;
    const u8 outside[5] = {9, 9, 9, 9, 9};
    epCalculateDirectionalVDOTNPOWPOS16(d0, d1, 4, reinterpret_cast<const u16*>(positions),
                                        reinterpret_cast<const int*>(normals), outside, 0, 1, &material, &ctx);
    EXPECT_EQ(d0[0] | d0[1] | d0[2] | d0[3], 0u);
}

TEST_F(Submission, ASkinnedDrawDrawsOnlyItsSkinnedStripsAndNeverOneOverTheBuffer) {
    // Three skinned strips, the first of 50 vertices (long unskinned strips give every
    // skinned one room for its blend vertices after its display list).
    const u16 k = StripFlag::kSkinned;
    // 50 is more than kMaxSkinVertices, 48, so with bones the first strip is left out, and the
    // unskinned strips are too. That leaves the draws of 4 and 6 vertices.
    LoadSolids({Square("SKINNED", {{k, 50}, {0, 200}, {k, 4}, {0, 4}, {k, 6}, {0, 200}}, 2)});
    eSolid* solid = eFindSolid(bStringHash("SKINNED"));
    static bMatrix4 bones[2];
    bIdentity(&bones[0]), bIdentity(&bones[1]);
    epRenderStrips(&V1(), solid, &mIdentity, nullptr, 0, bones, nullptr, 2);
    eFlushTextureBucketList();
    GXFlush();
    ASSERT_EQ(mCapture.mDraws.size(), 2u);
    EXPECT_EQ(mCapture.mDraws[0].mCount, 4u);
    EXPECT_EQ(mCapture.mDraws[1].mCount, 6u);
    // Emptied so that the count below covers the unskinned pass alone.
    mCapture.mDraws.clear();
    // Unskinned, every strip's display list is called.
    epRenderStrips(&V1(), solid, &mIdentity, nullptr, 0, nullptr, nullptr);
    eFlushTextureBucketList();
    GXFlush();
    // The 48-vertex limit belongs to blending: without bones the 50-vertex strip is drawn like the
    // other five.
    EXPECT_EQ(mCapture.mDraws.size(), 6u);
}

TEST_F(Submission, SkinnedVerticesBlendTwoBonesAndTheFloorWeightDrawsOnTheFirstAlone) {
    // Bone 0 moves by (1, 2, 3); bone 1 turns a quarter about z (x to y) and lifts by 10.
    static bMatrix4 bones[2];
    bIdentity(&bones[0]), bIdentity(&bones[1]);
    bones[0].v3 = bVector4(1, 2, 3, 1);
    // Vectors are rows here, so a point becomes x v0 + y v1 + z v2 + v3. Bone 1 takes (1, 0, 0) to
    // v0 + v3 = (0, 1, 10), and (0, 1, 0) to v1 + v3 = (-1, 0, 10).
    bones[1].v0 = bVector4(0, 1, 0, 0), bones[1].v1 = bVector4(-1, 0, 0, 0), bones[1].v3 = bVector4(0, 0, 10, 1);
    // About 1.00775, so the expected normals are a little longer than 1. A normal is turned by the
    // bones but takes no translation.
    const float n = 65.0f / 64.5f; // a unit normal as its s8 stores it
    const struct {
        const char* name;
        float position[3];
        u8 bone0, bone1;
        float weight; // of bone 1, as stored (x 255, rounded)
        float expect[3], normal[3];
    } cases[] = {
        {"first bone alone", {1, 0, 0}, 0, 1, 0.0f, {2, 2, 3}, {n, 0, 0}},
        {"second bone alone", {1, 0, 0}, 0, 1, 1.0f, {0, 1, 10}, {0, n, 0}},
        {"63/255 is below the floor", {1, 0, 0}, 0, 1, 63 / 255.0f, {2, 2, 3}, {n, 0, 0}},
        // 64/255 = 0.25098: (1 - w) x (2, 2, 3) + w x (0, 1, 10); then 128/255 with the bones swapped:
        // (1 - w) x (-1, 0, 10) + w x (1, 3, 3)
        {"64/255 blends", {1, 0, 0}, 0, 1, 64 / 255.0f, {1.49804f, 1.74902f, 4.75686f}, {0.75483f, 0.25293f, 0}},
        {"half and half", {0, 1, 0}, 1, 0, 0.5f, {0.00392f, 1.50588f, 6.48627f}, {-0.50190f, 0.50585f, 0}},
        // Bone indices beyond the palette wrap into it rather than read past it.
        {"bone 3 of 2 is bone 1", {1, 0, 0}, 3, 3, 0.0f, {0, 1, 10}, {0, n, 0}},
    };
    // The solid starts without strips and gets one for each case, in order, so captured draw i
    // belongs to cases[i].
    SolidDesc s = Square("SKINMATHS", {});
    for (const auto& c : cases) {
        kltools::SolidStripDesc strip;
        strip.mFlags = StripFlag::kSkinned;
        strip.mIndices = {0, 1, 2};
        for (int i = 0; i < 3; ++i) {
            kltools::SolidSkinVertexDesc v;
            for (int k = 0; k < 3; ++k) v.mPosition[k] = c.position[k];
            // The case positions are unit vectors along an axis, so each can serve as its own
            // normal.
            v.mNormal[0] = c.position[0], v.mNormal[1] = c.position[1], v.mNormal[2] = 0.0f;
            v.mBones[0] = c.bone0, v.mBones[1] = c.bone1;
            v.mWeight = c.weight;
            // The three vertices of a strip differ only in this second coordinate: 0, 0.25 and
            // 0.5.
            v.mUV[0] = 0.5f, v.mUV[1] = 0.25f * float(i);
            strip.mSkin.push_back(v);
        }
        s.mStrips.push_back(strip);
    }
    LoadSolids({s});
    epRenderStrips(&V1(), eFindSolid(bStringHash("SKINMATHS")), &mIdentity, nullptr, 0, bones, nullptr, 2);
    eFlushTextureBucketList();
    GXFlush();
    ASSERT_EQ(mCapture.mDraws.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::vector<GxVertex>& v = mCapture.mDraws[i].mVertices;
        // Fatal, because the checks below index v[0] and v[2].
        ASSERT_EQ(v.size(), 3u) << c.name;
        for (int k = 0; k < 3; ++k) {
            // The bone bytes in x's and y's last mantissa byte move them by under 1e-5 here.
            EXPECT_NEAR(v[0].mPos[k], c.expect[k], 1e-4f) << c.name << " axis " << k;
            EXPECT_NEAR(v[0].mNrm[k], c.normal[k], 1e-4f) << c.name << " normal " << k;
        }
        EXPECT_FLOAT_EQ(v[2].mTex[0][0], 0.5f) << c.name << ": texture coordinates pass through";
        // The third vertex carries 0.25 x 2 = 0.5.
        EXPECT_FLOAT_EQ(v[2].mTex[0][1], 0.5f) << c.name;
    }
}

TEST_F(Submission, ABiasedDepthBucketRestoresTheProjectionAfterEachMeshRender) {
    LoadSolids({Square("BIASED", {{0, 4}}), Square("PLAIN", {{0, 4}})});
    eSolid* biased = eFindSolid(bStringHash("BIASED"));
    eSolid* plain = eFindSolid(bStringHash("PLAIN"));
    // Biased depth belongs to the texture, so the plain solid is moved to TEXB; on TEXA it would
    // share the bucket and the bias.
    plain->GetTextureTable()[0].mInfo = mTex[1];
    mTex[0]->mBiasedDepth = 1;
    epRenderStrips(&V1(), biased, &mIdentity, nullptr, 0, nullptr, nullptr);
    epRenderStrips(&V1(), biased, &mIdentity, nullptr, 0, nullptr, nullptr);
    epRenderStrips(&V1(), plain, &mIdentity, nullptr, 0, nullptr, nullptr);
    eFlushTextureBucketList();
    GXFlush();
    const f32 normal = V1().mPlatInfo->mProjectionMatrix.Rows()[2][2];
    const f32 bias = V1().mPlatInfo->mBiasedProjection.Rows()[2][2];
    // If the two projections had the same entry, the checks below could not tell them apart.
    ASSERT_NE(normal, bias);
    ASSERT_EQ(mCapture.mDraws.size(), 3u);
    EXPECT_EQ(mCapture.mDraws[0].mProjection22, bias);
    EXPECT_EQ(mCapture.mDraws[1].mProjection22, bias);
    EXPECT_EQ(mCapture.mDraws[2].mProjection22, normal);
    // Each of the two biased mesh renders loads the bias and puts the normal projection back, even
    // though they share a bucket. The plain one loads nothing.
    const std::vector<f32> loads = {bias, normal, bias, normal};
    EXPECT_EQ(mCapture.mProjections, loads);
    plain->GetTextureTable()[0].mInfo = mTex[0];
}

TEST_F(Submission, TheSetUpCacheSkipsRepeatsWithinAFlushAndForgetsAtEachFlush) {
    LoadSolids({Square("CACHED", {{0, 4}})});
    eSolid* solid = eFindSolid(bStringHash("CACHED"));
    epRenderStrips(&V1(), solid, &mIdentity, nullptr, 0, nullptr, nullptr);
    epRenderStrips(&V1(), solid, &mIdentity, nullptr, 0, nullptr, nullptr);
    eFlushTextureBucketList();
    GXFlush();
    EXPECT_EQ(mCapture.mDraws.size(), 2u);
    // Same solid, view and matrix twice in one flush: two draws need a single load of the position
    // matrix.
    EXPECT_EQ(mCapture.mPositionLoads, 1);
    // Other drawing between flushes may load position matrix 0: the next flush loads it again.
    epRenderStrips(&V1(), solid, &mIdentity, nullptr, 0, nullptr, nullptr);
    eFlushTextureBucketList();
    GXFlush();
    EXPECT_EQ(mCapture.mPositionLoads, 2);
}

// The sky's layers: each view draws its dome around the camera at its own
// scale, the reflection mirrored and lifted, turned by the event's rotation;
// layers 0 and 2 and switched-off skies queue nothing.
TEST_F(Submission, SkyLayersPlaceTheirDomeAroundTheCameraAtTheViewsScale) {
    SolidDesc dome = Square("SKYDOME", {{0, 4}}), envmap = Square(kSkydomeEnvmapSolidName, {{0, 4}});
    for (SolidDesc* d : {&dome, &envmap})
        for (int c = 0; c < 3; ++c) d->mMin[c] = -5000.0f, d->mMax[c] = 5000.0f; // a dome around the camera
    LoadSolids({dome, envmap});
    // Called once the solids are loaded, so that the two sky models can find them by name.
    NotifySkyLoader();
    ASSERT_NE(SkydomeModel.GetSolid(), nullptr);
    ASSERT_NE(SkydomeEnvmapModel.GetSolid(), nullptr);
    // The global scale is fixed here because the player view rows expect 0.84 in their matrices.
    MainSkyScale = 0.84f;
    eAllocateFrameMallocBuffers(4096, 0); // the placed matrices come from the frame's scratch memory
    const bVector3 eye = Player1Camera->GetPosition();
    // mRow0 and mZ22 are entries of the placed matrix, and mLift is the height of the dome above
    // the camera. In the reflection row the mirroring shows as -0.06 in z, with the dome 130
    // higher.
    struct Case {
        const char* mName;
        int mView, mLayer;
        float mRotation;
        int mDrawSky, mDrawEnvMap;
        bool mDrawn;
        const eModel* mModel;
        float mRow0[3], mZ22, mLift;
    };
    const Case cases[] = {
        {"player view", EVIEW_PLAYER1, 1, 0.0f, 1, 1, true, &SkydomeModel, {0.84f, 0, 0}, 0.84f, 0.0f},
        {"turned a quarter", EVIEW_PLAYER1, 1, 90.0f, 1, 1, true, &SkydomeModel, {0, 0.84f, 0}, 0.84f, 0.0f},
        {"wet-road reflection", EVIEW_PLAYER1_REFLECTION, 4, 0.0f, 1, 1, true, &SkydomeEnvmapModel, {0.06f, 0, 0}, -0.06f, 130.0f},
        {"environment face", EVIEW_ENVMAP0F, 3, 0.0f, 1, 1, true, &SkydomeEnvmapModel, {0.0065f, 0, 0}, 0.0065f, 0.0f},
        {"mirror", EVIEW_PLAYER1_RVM, 3, 0.0f, 1, 1, true, &SkydomeEnvmapModel, {0.015f, 0, 0}, 0.015f, 0.0f},
        {"layer 0", EVIEW_PLAYER1, 0, 0.0f, 1, 1, false, nullptr, {}, 0, 0},
        {"layer 2", EVIEW_PLAYER1, 2, 0.0f, 1, 1, false, nullptr, {}, 0, 0},
        {"sky off", EVIEW_PLAYER1, 1, 0.0f, 0, 1, false, nullptr, {}, 0, 0},
        {"environment sky off", EVIEW_ENVMAP0F, 3, 0.0f, 1, 0, false, nullptr, {}, 0, 0},
    };
    for (const Case& c : cases) {
        View& v = View::sViews[c.mView];
        Camera* had = v.mCamera;
        const s8 wasActive = v.mActive;
        // Each view borrows player 1's camera, so one eye position serves for all the rows; the
        // old camera and active flag are put back at the end of the row.
        v.mCamera = Player1Camera;
        v.mActive = 1; // a face's schedule may have left it off this frame
        // The dome is placed at Player1Camera, not where the view's own camera last culled.
        bVector4 savedPlanes[6];
        for (int k = 0; k < 6; ++k) savedPlanes[k] = v.mPlatInfo->mPlanes[k];
        // A plane of (0, 0, 0, 1) gives 1 for whatever point is put in, so no dome can be culled,
        // wherever the view last looked.
        for (bVector4& p : v.mPlatInfo->mPlanes) p = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
        // The switches are set separately: the two rows with a sky off each leave the other switch
        // on, so they show which switch governs which view.
        DrawSky = c.mDrawSky, DrawSkyEnvMap = c.mDrawEnvMap;
        EventSkyRotation = c.mRotation;
        StuffSkyLayer(&v, c.mLayer);
        const eDataRender* queued = nullptr;
        int count = 0;
        // The search covers all sixteen lists, so the test does not depend on the draw order of
        // the sky's texture, and a layer queued twice is counted twice.
        for (const eTextureBucketList& list : g_TextureBucketList)
            for (eTextureBucket* b = list.mHead; b; b = b->mNext)
                for (eDataRender* r = b->mHead; r; r = r->mNext) queued = r, ++count;
        EXPECT_EQ(count, c.mDrawn ? 1 : 0) << c.mName;
        // Rows that draw nothing have a null mModel, and a failed count may leave queued null, so
        // neither is followed.
        if (queued && c.mDrawn) {
            EXPECT_EQ(queued->mSolid, c.mModel->GetSolid()) << c.mName;
            EXPECT_EQ(queued->mFlags & RenderFlag::kSky, RenderFlag::kSky) << c.mName;
            // Read before the flush, while the mesh render and the scratch memory its matrix
            // points to are still in use.
            const float(*m)[4] = queued->mMatrix->Rows();
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[0][k], c.mRow0[k], 1e-5f) << c.mName << " row 0, " << k;
            EXPECT_NEAR(m[2][2], c.mZ22, 1e-5f) << c.mName;
            EXPECT_NEAR(m[3][0], eye.x, 1e-4f) << c.mName;
            EXPECT_NEAR(m[3][1], eye.y, 1e-4f) << c.mName;
            EXPECT_NEAR(m[3][2], eye.z + c.mLift, 1e-4f) << c.mName;
        }
        // Flushed in each row so that the next count starts from nothing, and before the view gets
        // its own camera back.
        eFlushTextureBucketList();
        GXFlush();
        v.mCamera = had;
        v.mActive = wasActive;
        for (int k = 0; k < 6; ++k) v.mPlatInfo->mPlanes[k] = savedPlanes[k];
    }
    // The last row leaves DrawSkyEnvMap at 0, so these globals are set again for the tests that
    // follow.
    DrawSky = DrawSkyEnvMap = 1;
    EventSkyRotation = 0.0f;
    // The sky models refer to solids that TearDown unloads, so they are let go first. The scratch
    // memory can be freed because every row has already flushed its draw.
    NotifySkyUnloader();
    eFreeFrameMallocBuffers();
}

} // namespace submission_test
