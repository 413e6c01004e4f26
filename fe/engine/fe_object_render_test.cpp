// Cached render objects and the object renderer: the slot pools and their
// overflow, colour conversion, quads rebuilt only when the object changed,
// texture padding, layers by depth, coloured corners and rotated masks, and
// the movie drawn in its object's turn.
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_render_object.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "foundation/memory/slot_pool.h"
#include "render/engine/display.h"
#include "tools/render/texture_pack_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// Drives the renderer with hand-made engine objects and checks the quads that come out. The
// fixture puts its own functions in the submit hook and the layer hook, so each submitted quad
// lands in sSubmitted and each ended layer is counted. Tests make objects through Make, hand them
// to AddToRenderList, then compare the record with the renderer's own counters. Pools, hooks and
// the renderer are shared by all tests, so SetUp resets them and TearDown must delete the objects
// before it shuts the pools down.
struct Submitted {
    ePoly mPoly;
    TextureInfo* mTexture;
    TextureInfo* mMask;
};
// The quad is stored by value, so an entry keeps the corners and colours it was submitted with
// even when the object is rebuilt later. The texture pointers are only borrowed.
std::vector<Submitted> sSubmitted;
int sLayers = 0;

class RenderTest : public FECoreTest {
protected:
    // The base fixture and the engine memory pool come first because the tests allocate from them.
    // The hook functions capture nothing and therefore write to the file-level record and counter,
    // which are emptied here so that nothing of an earlier test is counted.
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
        sSubmitted.clear();
        sLayers = 0;
        FERenderObject::sSubmit = [](const ePoly& p, TextureInfo* t, TextureInfo* m) { sSubmitted.push_back({p, t, m}); };
        gFEngSystems = cFEngSystems{};
        gFEngSystems.mFinishedRenderingLayer = [] { ++sLayers; };
        cFEngRender::mInstance->Clear();
        cFEngRender::mInstance->PrepForPackage(nullptr);
    }
    // The order matters: deleting the objects returns their quads, which the slot count then
    // proves, and only after that may the pools be shut down and the texture pack unloaded.
    void TearDown() override {
        for (FEObject* o : mMade) delete o; // their render objects go with them
        // A test that never added a quad may have no quad pool at all, which counts as zero slots
        // in use.
        EXPECT_EQ(FERenderPools::Polys() ? FERenderPools::Polys()->CountAllocatedSlots() : 0, 0);
        FERenderObject::Shutdown();
        mTextures.reset();
        FERenderObject::sSubmit = nullptr;
        gFEngSystems = cFEngSystems{};
        FECoreTest::TearDown();
    }
    // Data must be the data struct that fits T and must have a LowerRight field, which is why
    // groups are made with FEImageData too. The object belongs to mMade and is deleted in
    // TearDown, so a test must not delete it itself.
    template <class T, class Data>
    T* Make(float x, float y, float z, float w, float h) {
        T* o = new T();
        o->SetDataSize(sizeof(Data));
        // Everything starts at zero, and only then are the fields set whose zero would spoil a
        // test: size, white colour, and a lower right texture coordinate of (1, 1) that spans the
        // whole texture.
        std::memset(static_cast<void*>(o->mData), 0, sizeof(Data));
        Data& d = *static_cast<Data*>(o->mData);
        d.Rot = FEQuaternion();
        d.Pos = FEVector3(x, y, z);
        d.Size = FEVector3(w, h, 1);
        d.Col = FEColor(0xFFFFFFFFu);
        d.LowerRight = FEVector2(1, 1);
        mMade.push_back(o);
        return o;
    }
    // Images are 64 x 64, so the corners expected in the tests lie 32 units to each side of the
    // centre.
    FEImage* Image(float x, float y, float z = 1.0f) { return Make<FEImage, FEImageData>(x, y, z, 64, 64); }

    // A loaded pack of one 100 x 50 texture "PAD".
    struct Pack {
        // The bytes are copied to a block with 128-byte alignment that the pack owns, since the
        // chunks are loaded in place and have to stay there until they are unloaded.
        explicit Pack(const std::vector<u8>& bytes) : mSize(int(bytes.size())) {
            mMemory = static_cast<u8*>(bMalloc(mSize, bMallocAlignFlags(128)));
            std::memcpy(mMemory, bytes.data(), bytes.size());
            LoadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "FE.BUN");
        }
        // Unloading walks the chunks inside the block, so it has to come before the block is
        // freed.
        ~Pack() {
            UnloadChunks(reinterpret_cast<bChunk*>(mMemory), mSize, "FE.BUN");
            bFree(mMemory);
        }
        u8* mMemory;
        int mSize;
    };
    void LoadPaddedTexture() {
        kltools::TexturePackDesc pack;
        pack.mName = "FETEST";
        pack.mFileName = "FE.BIN";
        // The size is chosen for its padding: neither 100 nor 50 is a power of two, so the texture
        // takes up only part of a 128 x 64 one. The pixel data is 100 x 50 x 4 = 20000 bytes.
        pack.mTextures.push_back(kltools::EncodedTexture("PAD", 6 /* RGBA8 */, 100, 50, std::vector<u8>(100 * 50 * 4, 0xFF)));
        mTextures = std::make_unique<Pack>(kltools::TexturePackBundle(pack));
    }

    // Owning, though the pointers are raw: TearDown and the run helper of the last test delete
    // what is listed here.
    std::vector<FEObject*> mMade;
    std::unique_ptr<Pack> mTextures;
};

TEST_F(RenderTest, TheQuadPoolOverflowsIntoAPoolThatGoesWithItsLastQuad) {
    FERenderObject* r = new FERenderObject(nullptr, nullptr);
    const u32 white[4] = {0x80808080u, 0x80808080u, 0x80808080u, 0x80808080u};
    // Fills the main pool to its very last slot from a single render object. A full pool alone
    // must not create the overflow pool; only the next quad does.
    for (int i = 0; i < FERenderObject::kPolySlots; ++i) r->AddPoly(white, 0, 0, 1, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(FERenderPools::Overflow(), nullptr);
    EXPECT_TRUE(FERenderPools::Polys()->IsFull());
    r->AddPoly(white, 0, 0, 1, 1, 1, 0, 0, 1, 1);
    ASSERT_NE(FERenderPools::Overflow(), nullptr) << "the 841st quad";
    EXPECT_EQ(FERenderPools::Overflow()->CountAllocatedSlots(), 1);
    EXPECT_EQ(FERenderPools::Polys()->CountTotalSlots(), FERenderObject::kPolySlots) << "the main pool never grows";
    // Clear gives back the quads of both pools. The overflow pool held just one, so it goes at the
    // same moment, while the render object itself lives on until the delete.
    r->Clear();
    EXPECT_EQ(FERenderPools::Overflow(), nullptr) << "deleted with its last quad";
    delete r;
}

TEST_F(RenderTest, ARenderObjectFromTheEngineHeapGoesBackThere) {
    std::vector<FERenderObject*> objects;
    for (int i = 0; i < FERenderObject::kObjectSlots; ++i) objects.push_back(new FERenderObject(nullptr, nullptr));
    EXPECT_EQ(FERenderPools::HeapObjects(), 0);
    // Measured once the object pool is full, so that the extra object is the only thing that can
    // change the free memory of the engine's pool.
    const int engineFree = bCountFreeMemory(FEngMemoryPoolNumber);
    FERenderObject* extra = new FERenderObject(nullptr, nullptr);
    EXPECT_EQ(FERenderPools::HeapObjects(), 1);
    EXPECT_LT(bCountFreeMemory(FEngMemoryPoolNumber), engineFree);
    // Deleted while the pool's own objects are still alive. The free memory has to return to the
    // exact earlier figure, which it would not if the object were handed to the slot pool instead
    // of the heap it came from.
    delete extra;
    EXPECT_EQ(FERenderPools::HeapObjects(), 0);
    EXPECT_EQ(bCountFreeMemory(FEngMemoryPoolNumber), engineFree);
    for (FERenderObject* o : objects) delete o;
    EXPECT_EQ(FERenderPools::Objects()->CountAllocatedSlots(), 0);
}

// The input is packed with alpha in the top byte, the result with red on top and alpha at the
// bottom, each channel halved. So 0x01020304 (a 1, r 2, g 3, b 4) becomes r 1, g 1, b 2, a 0. The
// four-value constructor takes blue, green, red, alpha, so the last row clamps blue -5 to 0 and
// green 300 to 255.
TEST(RenderValues, ColourConversionAndPowersOfTwo) {
    struct Colour {
        FEColor mIn;
        u32 mOut;
    } colours[] = {
        {FEColor(0xFFFFFFFFu), 0x7F7F7F7Fu},
        {FEColor(0x80FF0000u), 0x7F000040u}, // red 255, alpha 128
        {FEColor(0x01020304u), 0x01010200u}, // halves round toward zero
        {FEColor(-5, 300, 0, 255), 0x007F007Fu}, // animated channels past the range are clamped first
    };
    for (const Colour& c : colours) EXPECT_EQ(FEngColorToEpolyColor(c.mIn), c.mOut) << std::hex << c.mOut;
    // Powers of two map to themselves except 1, which gives 2, and zero stays zero.
    const u32 powers[][2] = {{0, 0}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {100, 128}, {129, 256}};
    for (const auto& p : powers) EXPECT_EQ(next_power_of_2(p[0]), p[1]) << p[0];
}

TEST_F(RenderTest, AnUnchangedImageIsBuiltOnceThenResubmittedAndANewTextureRebuildsIt) {
    FEImage* image = Image(-100, 50);
    cFEngRender& r = *cFEngRender::mInstance;
    for (int frame = 0; frame < 3; ++frame) {
        r.AddToRenderList(image);
        // Without this the flags of the first frame would still be set in the second, and the
        // image would be rebuilt instead of resubmitted.
        image->mFlags &= ~FEObject::kAllDirty; // as the engine's update clears them
    }
    EXPECT_EQ(r.GetRebuilt(), 1);
    ASSERT_EQ(sSubmitted.size(), 3u) << "built once, submitted every frame";
    // The centre of a 64 x 64 image at (-100, 50) is (220, 290) of the screen space.
    const ePoly& p = sSubmitted[0].mPoly;
    EXPECT_FLOAT_EQ(p.mCorners[0][0], 220 - 32);
    EXPECT_FLOAT_EQ(p.mCorners[0][1], 290 - 32);
    EXPECT_FLOAT_EQ(p.mCorners[2][0], 220 + 32);
    EXPECT_FLOAT_EQ(p.mCorners[2][1], 290 + 32);
    EXPECT_EQ(p.mColours[3], 0x7F7F7F7Fu);

    // The loop left no dirty flag set, so the rebuild that follows can only come from the new
    // texture hash.
    FE::Image::SetTextureHash(image, bStringHash("OTHER"));
    r.AddToRenderList(image);
    EXPECT_EQ(r.GetRebuilt(), 2) << "a new texture rebuilds it";
    FE::Object::SetColor(image, 0xFF000000u); // marks only the value change: the cache is kept
    image->mFlags &= ~FEObject::kAllDirty;
    r.AddToRenderList(image);
    EXPECT_EQ(r.GetRebuilt(), 2);
}

TEST_F(RenderTest, PaddedTexturesHaveTheirCoordinatesScaledToTheUsedPart) {
    LoadPaddedTexture();
    FEImage* image = Image(0, 0);
    // The handle is the hash of the texture's name, by which the renderer finds it in the loaded
    // pack.
    image->mHandle = bStringHash("PAD");
    cFEngRender::mInstance->AddToRenderList(image);
    ASSERT_EQ(sSubmitted.size(), 1u);
    ASSERT_NE(sSubmitted[0].mTexture, nullptr);
    EXPECT_EQ(sSubmitted[0].mTexture->mWidth, 100);
    // A full-range coordinate of 1 has to stop where the picture ends: 100 / 128 = 0.78125 across
    // and 50 / 64 = 0.78125 down. The upper left corner stays at 0.
    EXPECT_FLOAT_EQ(sSubmitted[0].mPoly.mUV[2][0], 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(sSubmitted[0].mPoly.mUV[2][1], 50.0f / 64.0f);
    EXPECT_FLOAT_EQ(sSubmitted[0].mPoly.mUV[0][0], 0.0f);
    image->mCached->Clear(); // before the pack goes
    delete image->mCached;
    // The image is still in mMade and takes its render object with it when deleted, so a pointer
    // left here would be deleted a second time.
    image->mCached = nullptr;
}

TEST_F(RenderTest, EachNewDepthStartsALayer) {
    FEImage* a = Image(0, 0, 10);
    FEImage* b = Image(5, 0, 10);
    FEImage* c = Image(0, 5, 20);
    for (FEImage* o : {a, b, c}) cFEngRender::mInstance->AddToRenderList(o);
    // The first image already differs from the starting depth and counts one, the second has the
    // same depth 10 and adds nothing, the third at 20 makes it two. The host's hook and the
    // renderer's own counter must agree.
    EXPECT_EQ(sLayers, 2);
    EXPECT_EQ(cFEngRender::mInstance->GetLayers(), 2);
}

// The movie's picture goes down where its object falls in the drawing order:
// what is handed before it lies under the picture, what comes after (the
// subtitles) over it. Each frame's record counts it afresh.
TEST_F(RenderTest, AMovieObjectHasTheMovieDrawnInItsTurn) {
    // Static because the hook function captures nothing and can reach only variables of static
    // storage. It is emptied by hand since it outlives the test body.
    static std::vector<size_t> sDrawnAt;
    sDrawnAt.clear();
    // Notes how many quads had been submitted when the movie was drawn, which gives its place in
    // the drawing order.
    gFEngSystems.mDrawMovie = [] { sDrawnAt.push_back(sSubmitted.size()); };
    FEImage* behind = Image(0, 0, 1.0f);
    FEMovie* movie = Make<FEMovie, FEImageData>(0, 0, 0.5f, 640, 360);
    FEImage* front = Image(0, 140, 0.3f);
    cFEngRender& r = *cFEngRender::mInstance;
    for (int frame = 0; frame < 2; ++frame) {
        r.Clear();
        for (FEObject* o : std::initializer_list<FEObject*>{behind, movie, front}) r.AddToRenderList(o);
        EXPECT_EQ(r.GetMovies(), 1) << frame;
    }
    // In the first frame the backdrop makes one quad, so the movie comes at 1 and the front image
    // makes the second. In the next frame the backdrop makes the third, so the movie comes at 3.
    // Clear does not touch sSubmitted, hence the running count.
    EXPECT_EQ(sDrawnAt, (std::vector<size_t>{1, 3})) << "each frame: after the backdrop's quad, before the front one's";
    EXPECT_EQ(sSubmitted.size(), 4u) << "the movie object itself submits nothing";
    r.Clear();
    r.AddToRenderList(front);
    EXPECT_EQ(r.GetMovies(), 0);
}

TEST_F(RenderTest, ColouredCornersMultiplyWithTheObjectsColourRounded) {
    FEColoredImage* image = Make<FEColoredImage, FEColoredImageData>(0, 0, 1, 8, 8);
    FEColoredImageData& d = *static_cast<FEColoredImageData*>(image->mData);
    d.Col = FEColor(0x80FF4000u); // a 128, r 255, g 64, b 0
    d.VertexColors[0] = FEColor(0xFFFFFFFFu);
    d.VertexColors[1] = FEColor(0x80808080u);
    d.VertexColors[2] = FEColor(0x00000000u);
    d.VertexColors[3] = FEColor(0x01FF0301u);
    cFEngRender::mInstance->AddToRenderList(image);
    ASSERT_EQ(sSubmitted.size(), 1u);
    auto expected = [](u32 corner) {
        const FEColor v(corner), own(0x80FF4000u);
        // Adding 128 before the shift rounds to the nearest value. The last corner's alpha of 1
        // times 128 gives (128 + 128) >> 8 = 1, where a bare shift would give 0.
        auto m = [](s32 a, s32 b) { return (a * b + 128) >> 8; };
        return FEngColorToEpolyColor(FEColor(m(v.b, own.b), m(v.g, own.g), m(v.r, own.r), m(v.a, own.a)));
    };
    const u32 corners[4] = {0xFFFFFFFFu, 0x80808080u, 0x00000000u, 0x01FF0301u};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sSubmitted[0].mPoly.mColours[i], expected(corners[i])) << i;
    // A literal result beside the computed ones, so an error shared by the helper and the
    // conversion would still show. Green is (255 x 64 + 128) >> 8 = 64, halved to 32 (0x20); alpha
    // is 128, halved to 64 (0x40).
    EXPECT_EQ(sSubmitted[0].mPoly.mColours[0], 0x7F200040u) << "(255 x 255 + 128) >> 8 is 254, halved 127";
}

TEST_F(RenderTest, AMultiImageMaskTurnedAQuarterLandsWhereRotateUvsPutsIt) {
    FEMultiImage* image = Make<FEMultiImage, FEMultiImageData>(0, 0, 1, 8, 8); // the 8 x 8 placeholder texture
    FEMultiImageData& d = *static_cast<FEMultiImageData*>(image->mData);
    // The mask rectangle is given as fractions of the texture: 0.5 x 8 = 4 texels wide and 1.0 x 8
    // = 8 high.
    d.TopLeftUV[0] = FEVector2(0.0f, 0.0f);
    d.BottomRightUV[0] = FEVector2(0.5f, 1.0f);
    d.PivotRot = FEVector3(0, 0, 90);
    cFEngRender::mInstance->AddToRenderList(image);
    ASSERT_EQ(sSubmitted.size(), 1u);
    // In texels: the rectangle (0, 0)-(4, 8) about its centre (2, 4); a
    // quarter turn takes corner (0, 0) to (-2, 6), (4, 0) to (-2, 2).
    float corners[4][2] = {{0, 0}, {4, 0}, {4, 8}, {0, 8}};
    // PivotRot holds degrees while rotate_uvs takes radians, hence the factor.
    rotate_uvs(corners, 90.0f * 0.017453292f, 0, 0);
    EXPECT_NEAR(corners[0][0], -2.0f, 1e-3f);
    EXPECT_NEAR(corners[0][1], 6.0f, 1e-3f);
    EXPECT_NEAR(corners[1][0], -2.0f, 1e-3f);
    EXPECT_NEAR(corners[1][1], 2.0f, 1e-3f);
    for (int i = 0; i < 4; ++i) {
        // The quad stores fractions again, so the texels are divided by the texture's size of 8.
        // Corner 0 at (-2, 6) becomes (-0.25, 0.75); values outside 0 to 1 are expected and are
        // not clamped.
        EXPECT_NEAR(sSubmitted[0].mPoly.mUV1[i][0], corners[i][0] / 8.0f, 1e-5f) << i;
        EXPECT_NEAR(sSubmitted[0].mPoly.mUV1[i][1], corners[i][1] / 8.0f, 1e-5f) << i;
    }
}

TEST_F(RenderTest, GroupContextsHandDownTheirTransformAndColourAndHighNumbersMeanNone) {
    FEGroup* group = Make<FEGroup, FEImageData>(10, 20, 0, 1, 1);
    group->mData->Col = FEColor(0x80FFFFFFu);
    cFEngRender& r = *cFEngRender::mInstance;
    // The context has to be generated before the child is handed over, as the child only names it
    // by number.
    r.GenerateRenderContext(1, group);
    FEImage* child = Image(0, 0);
    child->mRenderContext = 1;
    r.AddToRenderList(child);
    ASSERT_EQ(sSubmitted.size(), 1u);
    EXPECT_FLOAT_EQ(sSubmitted[0].mPoly.mCorners[0][0], 10 + 320 - 32);
    // Alpha is the low byte of a converted colour. The child's 255 times the group's 128 gives 128
    // after rounding, and halving leaves 64.
    EXPECT_EQ(sSubmitted[0].mPoly.mColours[0] & 0xFF, u32((255 * 128 + 128) >> 8) / 2) << "half the alpha";

    // 350 is the first number past the end of the context array, so storing it would write outside
    // the array.
    r.GenerateRenderContext(cFEngRender::kContexts, group); // ignored
    FEImage* orphan = Image(0, 0);
    orphan->mRenderContext = cFEngRender::kContexts;
    r.AddToRenderList(orphan);
    EXPECT_FLOAT_EQ(sSubmitted.back().mPoly.mCorners[0][0], 320 - 32) << "no parent context";
    FEMatrix4 m;
    // Asking for the transform of such a number still succeeds and yields a matrix with no shift
    // in x.
    EXPECT_TRUE(cFEngGameInterface::pInstance->GetContextTransform(cFEngRender::kContexts, m));
    EXPECT_EQ(m.m[12], 0.0f);
}

// With no display and nothing recording the quads, the objects are made,
// counted and pooled as in a drawn run, frame by frame, but their quads are
// left unworked: nothing reads their corners, coordinates or colours.
TEST_F(RenderTest, ARunWithNoDisplayBuildsAndCountsWhatADrawnOneDoesButWorksOutNoQuads) {
    // One list per observed quantity, filled frame by frame. The defaulted comparison covers them
    // all, so a difference in a single frame of either run fails the test.
    struct Seen {
        std::vector<u32> mDrawnColours;
        std::vector<int> mRebuilt, mLayers, mPolys, mRenderCounts, mPoolSlots;
        std::vector<bool> mBuilt;
        bool operator==(const Seen&) const = default;
    };
    auto run = [&](bool unseen, Seen& seen) {
        // The objects of the earlier run go first, so that both runs begin with no cached render
        // objects and the pool slot counts can be compared.
        for (FEObject* o : mMade) delete o;
        mMade.clear();
        FEImage* image = Image(-100, 50, 2);
        FEColoredImage* coloured = Make<FEColoredImage, FEColoredImageData>(0, 0, 2, 8, 8);
        FEMultiImage* multi = Make<FEMultiImage, FEMultiImageData>(30, 0, 1, 8, 8);
        static_cast<FEMultiImageData*>(multi->mData)->PivotRot = FEVector3(0, 0, 90);
        FEGroup* group = Make<FEGroup, FEImageData>(10, 20, 0, 1, 1);
        image->mRenderContext = 1;
        // The plus sign turns the lambda into a plain function pointer, which the conditional
        // needs to find a common type with nullptr. The unseen run requires both an empty submit
        // hook and the display switch below.
        FERenderObject::sSubmit = unseen ? nullptr : +[](const ePoly&, TextureInfo*, TextureInfo*) {};
        eSetNoFrameSeen(unseen);
        cFEngRender& r = *cFEngRender::mInstance;
        for (int frame = 0; frame < 3; ++frame) {
            r.Clear();
            r.PrepForPackage(nullptr);
            group->mData->Pos.x = float(frame); // the child's context moves: rebuilt every frame
            // Only the group moves and the image's own data stays the same, so the image has to be
            // marked here to be rebuilt.
            image->mFlags |= FEObject::kNeedsRedraw;
            r.GenerateRenderContext(1, group);
            // A new colour shows in the recorded draw colours from this frame on, yet the rebuilt
            // count stays at 1, as this change does not discard the cached quads.
            if (frame == 1) FE::Object::SetColor(coloured, 0x80FF4000u);
            for (FEObject* o : std::initializer_list<FEObject*>{image, coloured, multi}) r.AddToRenderList(o);
            for (const cFEngRender::Drawn& d : r.GetDrawn()) seen.mDrawnColours.push_back(d.mColour);
            seen.mRebuilt.push_back(r.GetRebuilt());
            seen.mLayers.push_back(r.GetLayers());
            seen.mPoolSlots.push_back(FERenderPools::Polys()->CountAllocatedSlots());
            for (FEObject* o : std::initializer_list<FEObject*>{image, coloured, multi}) {
                ASSERT_NE(o->mCached, nullptr);
                seen.mBuilt.push_back(o->mCached->IsBuilt());
                seen.mPolys.push_back(o->mCached->GetPolyCount());
                seen.mRenderCounts.push_back(o->mCached->GetRenderCount());
                o->mFlags &= ~FEObject::kAllDirty; // as the engine's update clears them
            }
        }
        const FERenderPoly* imageQuad = image->mCached->GetFirstPoly();
        const FERenderPoly* colouredQuad = coloured->mCached->GetFirstPoly();
        if (unseen && imageQuad && colouredQuad) {
            // A freshly made quad serves as the reference: equal values mean that nothing was
            // written to the pooled quads.
            const ePoly untouched;
            EXPECT_EQ(imageQuad->mPoly.mCorners[2][0], untouched.mCorners[2][0]) << "no corners worked out";
            EXPECT_EQ(colouredQuad->mPoly.mColours[0], untouched.mColours[0]);
        }
        // The switch is global and would otherwise carry over into the next run and later tests.
        eSetNoFrameSeen(false);
    };
    Seen drawn, unseen;
    run(false, drawn);
    run(true, unseen);
    // The first frame builds all three objects, the two after it only the image under the moving
    // group.
    EXPECT_EQ(drawn.mRebuilt, (std::vector<int>{3, 1, 1})) << "the moved image is rebuilt every frame";
    EXPECT_EQ(unseen, drawn);
}

} // namespace
