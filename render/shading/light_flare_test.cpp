// Light flares: the packs of the sections loaded and refused, the types'
// parameter entries and the attribute data over them, and the quads of one
// flare as the distance, the kind of pass, blinking, reflection and the pool's
// views decide them, seen from view 1 looking along world x.
#include "render/shading/light_flare.h"

#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "platform/os_report.h"
#include "render/assets/texture_pack.h"
#include "render/engine/render_test_support.h"
#include "render/engine/screen_quad.h"
#include "render/engine/view.h"
#include "render/engine/view_test_mover.h"
#include "render/shading/light_material.h"
#include "render/shading/render_maths.h"
#include "render/shading/sun_and_sky.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/camera.h"
#include "tools/attrib/light_flare_attrib_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/render/light_flare_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace light_flare_test {

using kltools::LightFlarePackDesc;
using kltools::MakeLightFlare;

// The report sink is a plain function with no context argument, so the text gathers in a global
// that SetUp empties for each test.
std::string gReports;
void Capture(const char* text) { gReports += text; }

std::vector<uint8_t> PackBytes(const LightFlarePackDesc& desc) {
    kltools::ChunkWriter w;
    kltools::WriteLightFlarePack(w, desc);
    return w.Take();
}

// A bundle in heap memory (below 4 GB, aligned for textures), loaded in place while it lives.
class Bundle {
public:
    // The chunks are loaded where they lie, so loaded data may point into this block. It therefore
    // has to stay in place until the destructor has unloaded it.
    Bundle(const std::vector<uint8_t>& bytes, const char* name) : mName(name), mSize(int(bytes.size())) {
        mMemory = bMalloc(mSize, bMallocAlignFlags(128));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(static_cast<bChunk*>(mMemory), mSize, mName);
    }
    ~Bundle() {
        // Unloading comes before the free because the unloaders still read the chunks.
        UnloadChunks(static_cast<bChunk*>(mMemory), mSize, mName);
        bFree(mMemory);
    }
    bChunk* Chunks() { return static_cast<bChunk*>(mMemory); }

private:
    const char* mName;
    int mSize;
    void* mMemory;
};

// Builds one small texture for each hash in the flare table, filled with 0xFF bytes. The name hash
// is set directly from the table, so lookup by hash does not depend on the made-up name.
std::vector<uint8_t> FlareTextures() {
    kltools::TexturePackDesc p;
    p.mName = "FLARETEST";
    p.mFileName = "FLARETEST.BIN";
    p.mDataKey = 0xF1A2E000u;
    for (u32 hash : LightFlareData::kTextureHashes) {
        kltools::TextureDesc t;
        t.mName = "FLARE" + std::to_string(hash);
        t.mNameHash = hash;
        t.mImage = std::vector<uint8_t>(128, 0xFF);
        p.mTextures.push_back(t);
    }
    return kltools::TexturePackBundle(p);
}

// One observed quad. The polygon is kept by value, so a test can measure it after the draw call
// has returned; the flare is kept by address, so tests can compare it with a pool entry.
struct Quad {
    int mView;
    const eLightFlare* mFlare;
    int mEntry;
    ePoly mPoly;
    TextureInfo* mTexture;
};
std::vector<Quad> gQuads;
void Observe(const View* view, const eLightFlare* flare, int entry, const ePoly& poly, TextureInfo* texture) {
    gQuads.push_back({view->mID, flare, entry, poly, texture});
}

// Distance between two corners of a quad. The tests use 0 to 2 for the diagonal, 0 to 1 for the
// width and 0 to 3 for the height.
float Corner(const Quad& q, int a, int b) {
    float d2 = 0.0f;
    for (int k = 0; k < 3; ++k) d2 += (q.mPoly.mCorners[a][k] - q.mPoly.mCorners[b][k]) * (q.mPoly.mCorners[a][k] - q.mPoly.mCorners[b][k]);
    return std::sqrt(d2);
}
// Alpha is the low byte of the packed colour; the first corner stands for the whole quad.
u32 Alpha(const Quad& q) { return q.mPoly.mColours[0] & 0xFF; }

// View 1 at the origin looking along world x, 90 degrees, far out to 1,000.
class Flares : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::Get();
        gReports.clear();
        mSink = PlatformSetReportSink(Capture);
        eResetLightFlarePacksForTests();
        // The three cameras are copied before anything below moves them, since they are shared
        // with the tests that run later.
        for (int i = 0; i < 3; ++i) mSaved[i] = *Saved(i);
        mMover = std::make_unique<TestViewMover>(EVIEW_PLAYER1, Player1Camera);
        bMatrix4 look;
        for (int r = 0; r < 4; ++r) look[r] = bVector4(0, 0, 0, r == 3 ? 1.0f : 0.0f);
        // The rows send world x to depth, world y to minus view x and world z to minus view y. The
        // point (50, 0, 5) thus lands at view (0, -5, 50): straight ahead and a little up.
        look.v0.z = 1.0f, look.v1.x = -1.0f, look.v2.y = -1.0f;
        Player1Camera->SetCameraMatrix(look, 0.0f);
        Player1Camera->SetFieldOfView(0x4000);
        mMover->Enable();
        Player1Camera->SetNearZ(1.0f);
        Player1Camera->SetFarZ(1000.0f);
        eDisplayFrame();
        // The textures go in before the pool is initialised, because eInitLightFlarePool begins
        // with eInitLightFlareTextures.
        mTextures = std::make_unique<Bundle>(FlareTextures(), "FLARET.BUN");
        eInitLightFlarePool();
        gQuads.clear();
        // Installed last, so that gQuads holds just what the test itself draws.
        gLightFlareQuadObserver = Observe;
    }
    void TearDown() override {
        gLightFlareQuadObserver = nullptr;
        // Tests install hooks and do not remove them, so they are all dropped here, before the
        // pool and the textures go.
        gLightFlareHooks = LightFlareHooks{};
        eResestLightFlarePool();
        mTextures.reset();
        mMover->Disable();
        // The cameras go back as they were, with the views' matrices, for the tests after.
        for (int i = 0; i < 3; ++i) *Saved(i) = mSaved[i];
        // Putting a camera back does not by itself renew the matrices derived from it, so they are
        // worked out again for the three views.
        for (int id : {int(EVIEW_PLAYER1), int(EVIEW_PLAYER1_RVM), int(EVIEW_ENVMAP0F)})
            eViewPlatInfo::CalculateViewMatricies(V(id), 0.0f, 0.0f, 0.0f);
        PlatformSetReportSink(mSink);
    }
    // Index 0 is view 1's camera, 1 the mirror view's and 2 that of the first environment face.
    // SetUp and TearDown both go through here, so each copy returns to the camera it came from.
    Camera* Saved(int i) { return i == 0 ? Player1Camera : V(i == 1 ? EVIEW_PLAYER1_RVM : EVIEW_ENVMAP0F)->mCamera; }
    Camera mSaved[3];
    View* V(int id) { return &View::sViews[id]; }
    // Draws one flare directly, without the pool's masks, blinking or type rules, at full
    // intensity. The result is the number of quads, which the tests check against what the
    // observer saw.
    int Draw(eLightFlare& f, flareType kind = FLARE_NORMAL, int view = EVIEW_PLAYER1, float sizeScale = 1.0f) {
        return eRenderLightFlare(V(view), &f, &kIdentity, 1.0f, LIGHT_REFLEXION_KEEP, kind, 1.0f, 0.0f, 0, sizeScale);
    }
    bMatrix4 kIdentity = [] {
        bMatrix4 m;
        bIdentity(&m);
        return m;
    }();
    std::unique_ptr<TestViewMover> mMover;
    std::unique_ptr<Bundle> mTextures;
    PlatformReportSink mSink = nullptr;
};

// The direction points back along world x, so a flare placed ahead of the fixture's camera faces
// it.
eLightFlare At(float x, float y, float z, s8 type, s8 flags = 0) {
    const float p[3] = {x, y, z}, d[3] = {-1.0f, 0.0f, 0.0f};
    return MakeLightFlare(type, p, d, flags);
}

TEST_F(Flares, PacksLoadIntoTheirSectionsAndCorruptOnesAreRefused) {
    // Statics, so that the hooks can be lambdas without captures. The value -1 stands for a hook
    // that has not been called.
    static int attached = -1, detached = -1;
    gLightFlareHooks.mAttach = [](int section, eLightFlarePackHeader*) { attached = section; };
    gLightFlareHooks.mDetach = [](int section) { detached = section; };
    LightFlarePackDesc good;
    good.mSection = 2204;
    const float p[3] = {1, 2, 3}, d[3] = {0, 0, -1};
    // Both flares sit at (1, 2, 3), which is why the top of the bounding box is expected at z 3.
    good.mFlares = {MakeLightFlare(12, p, d, 0, 0x11223344u), MakeLightFlare(31, p, d)};
    {
        Bundle b(PackBytes(good), "TRACKS\\STREAML6.BUN");
        ASSERT_EQ(GetNumLightFlarePacks(), 1);
        const eLightFlarePackHeader* h = GetLightFlarePack(0);
        EXPECT_EQ(attached, 2204);
        EXPECT_EQ(h->mSwapped, 1);
        ASSERT_EQ(h->mNumFlares, 2);
        // The conversion reverses the bytes, so the colour should read 0x44332211. A second
        // conversion would turn it back and fail here.
        EXPECT_EQ(h->mFlares.Get()[0].mColour, PlatConvertColor(0x11223344u)); // converted once, at the first load
        EXPECT_EQ(h->mFlares.Get()[1].mType, 31);
        EXPECT_FLOAT_EQ(h->mBBoxMax[2], 3.0f);
    }
    // The inner scope has closed and the bundle has been unloaded, which must take the pack off
    // the list and call the detach hook with the same section.
    EXPECT_EQ(GetNumLightFlarePacks(), 0);
    EXPECT_EQ(detached, 2204);
    EXPECT_EQ(gReports, "");

    // Each case spoils one thing in the good pack. Its two flares take 96 bytes, 48 each, so a
    // count of 3 would need 144. Types 32 and -1 lie just outside the accepted range at either
    // end.
    const struct {
        const char* mName;
        LightFlarePackDesc mDesc;
        const char* mFault;
    } cases[] = {
        {"count past the array", [&] { LightFlarePackDesc d = good; d.mCountOverride = 3; return d; }(),
         "flare count 3 exceeds the flare array's 96 bytes"},
        {"count without an array", [&] { LightFlarePackDesc d = good; d.mWriteFlares = false; return d; }(),
         "flare count 2 exceeds the flare array's 0 bytes"},
        {"type 32", [&] { LightFlarePackDesc d = good; d.mFlares[1].mType = 32; return d; }(), "flare 1 has type 32, not 0 to 31"},
        {"negative type", [&] { LightFlarePackDesc d = good; d.mFlares[0].mType = -1; return d; }(), "flare 0 has type -1"},
    };
    for (const auto& c : cases) {
        gReports.clear();
        // The bundle lives for one turn of the loop, so unloading a refused pack is exercised as
        // well.
        Bundle b(PackBytes(c.mDesc), "TRACKS\\BAD.BUN");
        EXPECT_EQ(GetNumLightFlarePacks(), 0) << c.mName;
        // The report has to name the bundle and an offset as well as the fault, so that the bad
        // data can be found.
        EXPECT_NE(gReports.find("TRACKS\\BAD.BUN @0x"), std::string::npos) << c.mName << ": " << gReports;
        EXPECT_NE(gReports.find(c.mFault), std::string::npos) << c.mName << ": " << gReports;
    }
    // Another version is no pack, without complaint.
    LightFlarePackDesc old = good;
    // Unlike the faults above, a different version must leave the report text empty.
    old.mVersion = 2;
    gReports.clear();
    {
        Bundle b(PackBytes(old), "TRACKS\\OLD.BUN");
        EXPECT_EQ(GetNumLightFlarePacks(), 0);
    }
    EXPECT_EQ(gReports, "");
}

TEST_F(Flares, TypesDrawTheirEntries) {
    // Types 0, 8 and 9 draw the pair 0 and 1. Type 1 draws the entry one above its number, 10 and
    // 13 the one below, and 14 and 31 their own. Types outside 0 to 31 draw nothing.
    const struct {
        int mType, mCount, mFirst, mSecond;
    } cases[] = {{0, 2, 0, 1}, {8, 2, 0, 1}, {9, 2, 0, 1}, {1, 1, 2, -1}, {7, 1, 8, -1}, {10, 1, 9, -1},
                 {13, 1, 12, -1}, {14, 1, 14, -1}, {31, 1, 31, -1}, {32, 0, -1, -1}, {-1, 0, -1, -1}};
    for (const auto& c : cases) {
        int e[2] = {-1, -1};
        ASSERT_EQ(GetLightFlareParameterEntries(c.mType, e), c.mCount) << c.mType;
        // Entries are compared only as far as the count goes; the -1 in the table marks a place
        // that is not checked.
        if (c.mCount > 0) { EXPECT_EQ(e[0], c.mFirst) << c.mType; }
        if (c.mCount > 1) { EXPECT_EQ(e[1], c.mSecond) << c.mType; }
    }
    // The query takes an entry number rather than a type, and gives null past the last entry, 31.
    EXPECT_EQ(QueryLightFlareParams(32), nullptr);
    EXPECT_FLOAT_EQ(QueryLightFlareParams(21)->mGreen, 255.5f);
}

TEST_F(Flares, DistanceFadesAndTheEnvironmentMapIsBrighterLargerAndNearer) {
    // Type 12 draws entry 11: sizes 30 to 40, alpha 128, depth scale 0.01 to 0.02.
    const struct {
        // The distance is squared: 35,000 puts the flare about 187 units ahead, well inside the
        // far plane at 1,000.
        float mD2;
        flareType mKind;
        bool mDrawn;
        u32 mAlpha;
    } cases[] = {
        {10000.0f, FLARE_NORMAL, true, 128}, {30000.0f, FLARE_NORMAL, true, 128}, {35000.0f, FLARE_NORMAL, true, 64},
        {39000.0f, FLARE_NORMAL, true, 12},  {40500.0f, FLARE_NORMAL, false, 0},  {2500.0f, FLARE_ENVMAP, true, 192},
        {4500.0f, FLARE_ENVMAP, true, 96},   {6500.0f, FLARE_ENVMAP, false, 0},
    };
    // In the normal pass alpha falls in a straight line from 128 at 30,000 to 0 at 40,000. At
    // 39,000 a tenth is left, 12.8, and the tolerance of 1 allows for the dropped fraction. The
    // environment pass starts 1.5 times as bright, at 192, and has faded out by 6,500.
    for (const auto& c : cases) {
        gQuads.clear();
        eLightFlare f = At(std::sqrt(c.mD2), 0.0f, 0.0f, 12);
        EXPECT_EQ(Draw(f, c.mKind), c.mDrawn ? 1 : 0) << c.mD2;
        ASSERT_EQ(gQuads.size(), c.mDrawn ? 1u : 0u) << c.mD2;
        // Nothing was recorded for an undrawn case, so reading the first quad would run off an
        // empty vector.
        if (!c.mDrawn) continue;
        EXPECT_NEAR(float(Alpha(gQuads[0])), float(c.mAlpha), 1.0f) << c.mD2;
        EXPECT_EQ(gQuads[0].mEntry, 11);
        // Half-size (30 + 10 i) x 0.02 (the depth scale at its bound) x the size scale; the diagonal is 2 sqrt 2 of it.
        const float half = c.mKind == FLARE_ENVMAP ? (30.0f + 15.0f) * 0.02f * 2.5f : 40.0f * 0.02f;
        EXPECT_NEAR(Corner(gQuads[0], 0, 2), half * 2.0f * std::sqrt(2.0f), 1e-3f) << c.mD2;
    }
}

TEST_F(Flares, ColoursClampPerChannelAndTheFacingDims) {
    // Entry 21 (type 21) is green 255.5: kept at 255, not carried into red.
    eLightFlare f = At(50.0f, 0.0f, 0.0f, 21);
    ASSERT_EQ(Draw(f), 1);
    ASSERT_EQ(gQuads.size(), 1u);
    EXPECT_EQ(gQuads[0].mPoly.mColours[0], 0xFFFFFFFFu);
    // The first argument lands in the top byte. 300 and 256 stop at 255, -4 stops at 0, and 255.9
    // loses its fraction instead of rounding up to 256.
    EXPECT_EQ(PackLightFlareColour(300.0f, -4.0f, 255.9f, 256.0f), 0xFF00FFFFu);
    // A directional flare turned away from the camera shrinks to its minimum size; two-sided it stays lit.
    gQuads.clear();
    // The camera is at the origin and the flare at x 50, so a direction of +x points straight away
    // from the viewer.
    const float p[3] = {50, 0, 0}, away[3] = {1, 0, 0};
    eLightFlare back = MakeLightFlare(12, p, away, eLightFlare::kDirectional);
    eLightFlare both = MakeLightFlare(12, p, away, eLightFlare::kDirectional | eLightFlare::kTwoSided);
    // A flare that is fully turned away still returns 1 and yields a quad, with alpha 0. The count
    // alone therefore does not show that something is visible.
    ASSERT_EQ(Draw(back), 1);
    ASSERT_EQ(Draw(both), 1);
    ASSERT_EQ(gQuads.size(), 2u);
    EXPECT_EQ(Alpha(gQuads[0]), 0u);
    EXPECT_NEAR(Corner(gQuads[0], 0, 2), 30.0f * 0.02f * 2.0f * std::sqrt(2.0f), 1e-3f);
    EXPECT_EQ(Alpha(gQuads[1]), 128u);
}

TEST_F(Flares, AReflectionCloseAboveItsMirrorStretchesHalfAsMuch) {
    // Two equal flares at height 5, so the reflection height set below is the one thing that can
    // make their quads differ.
    eLightFlare high = At(50.0f, 0.0f, 5.0f, 12), low = At(50.0f, 0.0f, 5.0f, 12);
    high.mReflectionHeight = -5.0f; // 10 above its mirror image
    low.mReflectionHeight = 2.0f;   // 3 above
    ASSERT_EQ(Draw(high, FLARE_REFLECT), 1);
    ASSERT_EQ(Draw(low, FLARE_REFLECT), 1);
    ASSERT_EQ(gQuads.size(), 2u);
    EXPECT_FLOAT_EQ(reflectionStretch, MINreflectionStretch); // no rain
    const float highUp = Corner(gQuads[0], 0, 3), lowUp = Corner(gQuads[1], 0, 3);
    // The ratio of the two upright edges is tested, so the check holds whatever the stretch itself
    // amounts to.
    EXPECT_NEAR(lowUp / highUp, 0.5f, 1e-4f);
    EXPECT_NEAR(Corner(gQuads[0], 0, 1), Corner(gQuads[1], 0, 1), 1e-4f); // the width is not stretched
    // Without a worked-out height nothing is drawn.
    eLightFlare unknown = At(50.0f, 0.0f, 5.0f, 12);
    EXPECT_EQ(Draw(unknown, FLARE_REFLECT), 0);
}

TEST_F(Flares, PoolTakesThreeHundredAndCountsTheRest) {
    for (int i = 0; i < kLightFlarePoolSize; ++i) ASSERT_NE(eGetNextLightFlareInPool(2), nullptr) << i;
    // The refused request must return null, raise the overflow count and leave the number in use
    // at 300.
    EXPECT_EQ(eGetNextLightFlareInPool(2), nullptr);
    EXPECT_EQ(eGetLightFlarePoolOverflow(), 1);
    EXPECT_EQ(eGetNumLightFlaresInPool(), kLightFlarePoolSize);
    // One reset has to clear both counts, since the pool is filled afresh each frame.
    eResestLightFlarePool();
    EXPECT_EQ(eGetLightFlarePoolOverflow(), 0);
    EXPECT_EQ(eGetNumLightFlaresInPool(), 0);
}

// The scenery culling's way of filling the pool for a view.
void Fill(unsigned view, float x) {
    // Asking also records the view, so Fill may ask just once per view between two resets.
    if (CheckFriendView(view)) return;
    // View 1 gives 0xA2, bits 1, 5 and 7; view 2 gives 0x144, bits 2, 6 and 8. Their flares thus
    // carry the partner's bit as well, while other views mark just themselves.
    const unsigned mask = view == 1 ? 0xA0u | 2u : view == 2 ? 0x140u | 4u : 1u << view;
    eLightFlare* f = eGetNextLightFlareInPool(mask);
    ASSERT_NE(f, nullptr);
    *f = At(x, 0.0f, 0.0f, 12);
}

TEST_F(Flares, PartnerViewsShareThePool) {
    // Each call uses a different x, so the four would-be flares are distinct, yet two entries are
    // expected.
    Fill(1, 40.0f);
    Fill(5, 41.0f); // view 1 came first: nothing added
    Fill(2, 42.0f);
    Fill(6, 43.0f);
    ASSERT_EQ(eGetNumLightFlaresInPool(), 2);
    EXPECT_EQ(eGetLightFlarePoolViewMask(0), 0xA2u);
    EXPECT_EQ(eGetLightFlarePoolViewMask(1), 0x144u);
    // Whichever came first fills: view 5 before view 1 adds its own.
    eResestLightFlarePool();
    Fill(5, 44.0f);
    Fill(1, 45.0f);
    EXPECT_EQ(eGetNumLightFlaresInPool(), 1);
    eResestLightFlarePool();
    // View 1's flare is drawn in view 1 and in its reflection view 5, not in view 2's.
    Fill(1, 40.0f);
    // The ground is put at -1 and the flare is at height 0, so its mirror image belongs at 2 x -1
    // - 0 = -2.
    gLightFlareHooks.mWorldHeight = [](const bVector3&, float* h) {
        *h = -1.0f;
        return true;
    };
    eRenderLightFlarePool(V(EVIEW_PLAYER1));
    eRenderLightFlarePool(V(EVIEW_PLAYER1_REFLECTION));
    // View 2's reflection is bit 6, which 0xA2 lacks, so this pass adds no quad.
    eRenderLightFlarePool(V(EVIEW_PLAYER2_REFLECTION));
    ASSERT_EQ(gQuads.size(), 2u);
    EXPECT_EQ(gQuads[0].mView, EVIEW_PLAYER1);
    EXPECT_EQ(gQuads[1].mView, EVIEW_PLAYER1_REFLECTION);
    // The reflection pass works on the pool entry itself, which is why the height it finds can be
    // read back from the pool below.
    EXPECT_EQ(gQuads[1].mFlare, eGetLightFlareInPool(0));
    EXPECT_FLOAT_EQ(eGetLightFlareInPool(0)->mReflectionHeight, -2.0f); // twice the ground under it, minus its height
}

TEST_F(Flares, SunTypeTakesTheSunsIntensityOnlyInMirrorAndEnvMapPasses) {
    static float sun = 0.0f;
    // The override replaces the sun's real visibility, so the expected alphas depend on the number
    // in the static alone.
    gSunIntensityOverride = [](View*) { return sun; };
    // The mirror view (drawn as an environment pass) looks the way view 1 does.
    Camera* mirror = V(EVIEW_PLAYER1_RVM)->mCamera;
    ASSERT_NE(mirror, nullptr);
    mirror->SetCameraMatrix(Player1Camera->GetCameraMatrix(), 0.0f);
    mirror->SetFieldOfView(0x4000);
    mirror->SetNearZ(1.0f);
    mirror->SetFarZ(1000.0f);
    // The matrices are derived from the camera, so the mirror view would still look the old way
    // without this call.
    eViewPlatInfo::CalculateViewMatricies(V(EVIEW_PLAYER1_RVM), 0.0f, 0.0f, 0.0f);
    *eGetNextLightFlareInPool(~0u) = At(40.0f, 0.0f, 0.0f, 21);
    eRenderLightFlarePool(V(EVIEW_PLAYER1));
    // The sun is at 0 here, and the flare still yields a quad, with alpha 0. That is why three
    // quads are expected and not two.
    eRenderLightFlarePool(V(EVIEW_PLAYER1_RVM));
    sun = 0.5f;
    eRenderLightFlarePool(V(EVIEW_PLAYER1_RVM));
    // Environment faces lie past the 32 bits of a pool flare's view mask: the pool draws nothing there.
    eRenderLightFlarePool(V(EVIEW_ENVMAP0F));
    // Taken away ahead of the size check, whose failure would leave the test at once and let the
    // override reach later tests.
    gSunIntensityOverride = nullptr;
    ASSERT_EQ(gQuads.size(), 3u);
    EXPECT_EQ(gQuads[0].mView, EVIEW_PLAYER1);
    EXPECT_EQ(Alpha(gQuads[0]), 255u); // full intensity
    EXPECT_EQ(gQuads[1].mView, EVIEW_PLAYER1_RVM);
    EXPECT_EQ(Alpha(gQuads[1]), 0u);   // the sun's, 0 here
    // 255 x 0.5 x 1.5 is 191.25, cut to 191.
    EXPECT_EQ(Alpha(gQuads[2]), 191u); // 0.5, 1.5 times as intense in an environment pass
    // The same flare handed to an environment face directly takes the intensity given.
    gQuads.clear();
    Camera* face = V(EVIEW_ENVMAP0F)->mCamera;
    ASSERT_NE(face, nullptr);
    face->SetCameraMatrix(Player1Camera->GetCameraMatrix(), 0.0f);
    face->SetFieldOfView(0x4000);
    face->SetNearZ(1.0f);
    face->SetFarZ(1000.0f);
    eViewPlatInfo::CalculateViewMatricies(V(EVIEW_ENVMAP0F), 0.0f, 0.0f, 0.0f);
    eLightFlare f = At(40.0f, 0.0f, 0.0f, 21);
    // The intensity of 0.5 comes from the argument here, and the override is already gone, so the
    // same 191 shows that the sun is not asked on this path.
    EXPECT_EQ(eRenderLightFlare(V(EVIEW_ENVMAP0F), &f, &kIdentity, 0.5f, LIGHT_REFLEXION_KEEP, FLARE_ENVMAP, 1.0f, 0.0f, 0, 1.0f), 1);
    ASSERT_EQ(gQuads.size(), 1u);
    EXPECT_EQ(Alpha(gQuads[0]), 191u);
}

TEST_F(Flares, BlinkingTypesFollowTheirWords) {
    // Type 17 picks its word from its x: 5.9 and -5.9 word 1, 2 word 2.
    // Ahead of a camera turned to look along y.
    for (float x : {5.9f, -5.9f, 2.0f}) *eGetNextLightFlareInPool(2) = At(x, 40.0f, 0.0f, 17);
    // The flares lie 40 along world y, outside the fixture's view along x, so the camera is turned
    // and view 1's matrices are renewed before the loop.
    bMatrix4 look;
    eCreateLookAtMatrix(&look, bVector3(0, 0, 0), bVector3(0, 40, 0), bVector3(0, 0, 1));
    Player1Camera->SetCameraMatrix(look, 0.0f);
    eViewPlatInfo::CalculateViewMatricies(V(EVIEW_PLAYER1), 0.0f, 0.0f, 0.0f);
    int seen = 0;
    // Eighty steps of 0.05 cover about 4 seconds. With periods of 0.4 and 0.45 the two words drift
    // apart within that time.
    for (int step = 0; step < 80; ++step) {
        gQuads.clear();
        eRenderLightFlarePool(V(EVIEW_PLAYER1));
        // The words are read and not assumed, because they keep their state from earlier tests; a
        // pool reset does not clear them.
        const bool one = GetLightFlareBlink(1) != 0, two = GetLightFlareBlink(2) != 0;
        ASSERT_EQ(gQuads.size(), size_t((one ? 2 : 0) + (two ? 1 : 0))) << step;
        for (const Quad& q : gQuads) EXPECT_TRUE(q.mFlare == eGetLightFlareInPool(2) ? two : one) << step;
        // Bit 1 records word 1 on, bit 2 word 2 on and bit 4 the two differing. All three together
        // make the 7 expected at the end, so the loop cannot pass with lights that stay dark or
        // blink in step.
        seen |= (one ? 1 : 0) | (two ? 2 : 0) | (one != two ? 4 : 0);
        eAdvanceLightFlareBlink(0.05f);
    }
    EXPECT_EQ(seen, 7); // both words on at some time, and apart
}

// The sample's collections replace the built-in table once.
class FlareAttributes : public AttribTest::Fixture {
protected:
    void TearDown() override {
        // The parameter table is program-wide, so the built-in values return before the pack goes
        // and later tests do not see the sample's numbers.
        eResetLightFlareParameters();
        mPack.reset();
        Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(FlareAttributes, TheSampleCollectionsReplaceTheTableOnce) {
    mExpectNoLeaks = false;
    eResetLightFlareParameters();
    UpdateLightFlareParameters(); // no database yet: the built-in table stays, and is read again later
    // The flag stays 1 while the table still waits for its data, so a later call tries again; it
    // drops to 0 once the collections have been read.
    EXPECT_EQ(LightFlareParametersVoveUpdating, 1);
    EXPECT_FLOAT_EQ(QueryLightFlareParams(11)->mMaxSize, 40.0f);
    mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
    UpdateLightFlareParameters();
    EXPECT_EQ(LightFlareParametersVoveUpdating, 0);
    // Colours are stored as fractions and scaled by 255 on the way in; the other fields are taken
    // as they are.
    for (int i = 0; i < LightFlareData::kNumTypes; ++i) {
        const LightFlareAttribLayout l = kltools::SampleLightFlareLayout(i);
        const LightFlareParams* e = QueryLightFlareParams(i);
        EXPECT_FLOAT_EQ(e->mRed, l.mColour[0] * 255.0f) << i;
        EXPECT_FLOAT_EQ(e->mAlpha, l.mColour[3] * 255.0f) << i;
        EXPECT_FLOAT_EQ(e->mCameraOffset, l.mCameraOffset) << i;
        EXPECT_FLOAT_EQ(e->mFacingPower, l.mFacingPower) << i;
        EXPECT_FLOAT_EQ(e->mMinSize, l.mMinSize) << i;
        EXPECT_FLOAT_EQ(e->mMaxSize, l.mMaxSize) << i;
        EXPECT_FLOAT_EQ(e->mMinDepthScale, l.mMinDepthScale) << i;
        EXPECT_FLOAT_EQ(e->mMaxDepthScale, l.mMaxDepthScale) << i;
        EXPECT_EQ(e->mTexture, l.mTexture) << i;
    }
    // Entry 11 went from the built-in 40 to the sample's 44, which shows that the loop did not
    // just compare equal tables.
    EXPECT_FLOAT_EQ(QueryLightFlareParams(11)->mMaxSize, 44.0f);
    // A value found in neither source: if the next update read the collections again, it would
    // overwrite this 1.
    QueryLightFlareParams(11)->mMaxSize = 1.0f;
    UpdateLightFlareParameters(); // once only
    EXPECT_FLOAT_EQ(QueryLightFlareParams(11)->mMaxSize, 1.0f);
}

} // namespace light_flare_test
