// A front-end car drawn by the GL back end on a headless context, as the
// garage's object pass draws it: sculpting its front bumper moves the edge
// of the painted shape on screen, and sculpting it back gives the stock
// picture again. The sample car's body drawn so during a race is lit by the
// sun and sky: the development track's collection and "default" shade its
// paint otherwise; drawn in the garage, its paint's specular and environment
// colours show, its glass shows over the black garage by its sheen, and in
// the garage and the race alike its paint mirrors the colours of the room.
#include "cars/rendering/front_end_car.h"

#include "cars/data/auto_sculpt.h"
#include "cars/data/car_part_db.h"
#include "cars/data/car_slots.h"
#include "cars/rendering/car_render_info.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "foundation/memory/heap.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_gl.h"
#include "render/assets/texture_pack.h"
#include "render/assets/texture_plat.h"
#include "render/engine/display.h"
#include "render/engine/frame_memory.h"
#include "render/engine/render_state.h"
#include "render/engine/render_test_support.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/engine/view_test_mover.h"
#include "render/shading/hw_lighting.h"
#include "render/shading/light_material.h"
#include "render/shading/render_maths.h"
#include "render/shading/shading_setups.h"
#include "render/shading/sun_and_sky.h"
#include "render/engine/render_hooks.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/cars/car_info_writer.h"
#include "tools/cars/sample_car_model.h"
#include "tools/cars/sample_car_morphs.h"
#include "tools/cars/sample_car_render.h"
#include "tools/render/solid_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr u32 kWidth = 640, kHeight = 480;
constexpr u32 kFifoSize = 1024 * 1024;
alignas(32) u8 gFifo[kFifoSize];

const std::string kType = kltools::kSampleCarTypeName;
const std::string kBody = kType + "_KIT00_BODY_A";
const std::string kBumper = kType + "_KIT00_BUMPER_FRONT"; // "_A" drawn, "_T<n>_A" its shapes
const std::string kSampleShapeBody = kType + "_KIT01_BODY_A"; // the sample car's body, car-lit

// The car type with a body and a front bumper, each one model at every LOD.
std::vector<uint8_t> PartBundle() {
    kltools::ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{kType.c_str(), "sculptgl", 0x5C0F0001u, 0, 0, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_BODY, CARSLOTID_BUMPER_FRONT}) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    kltools::CarPartPackSpec p;
    p.mCarTypeNameHashes = {bStringHash(kType.c_str())};
    const auto part = [&](int id, const char* name, const std::string& model) {
        CarPartModelTable t{};
        std::memset(t.mEntries, 0xFF, sizeof t.mEntries);
        for (int l = 0; l < 5; ++l) t.mEntries[0][l][0] = bStringHash(model.c_str());
        p.mModelTables.push_back(t);
        const u16 n = p.mStrings.Add(name);
        p.mParts.push_back({0, 0, 0,
                            {{bStringHash("PARTID_UPGRADE_GROUP"), kltools::PartIdUpgradeGroup(id, 0, 0)},
                             {bStringHash("PART_NAME_SELECTOR"), 0},
                             {bStringHash("PART_NAME_OFFSETS"), kltools::TwoPieces(n)},
                             {bStringHash("MODEL_TABLE_OFFSET"), u32(p.mModelTables.size() - 1)}}});
    };
    part(CARPARTID_BODY, "BODY", kBody);
    part(CARPARTID_BUMPER_FRONT, "BUMPER_FRONT", kBumper + "_A");
    part(CARPARTID_BODY, "SHAPED_BODY", kSampleShapeBody);
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

kltools::SolidDesc Shape(const std::string& name, const std::vector<std::array<float, 3>>& corners,
                         std::vector<uint16_t> strip) {
    kltools::SolidDesc s;
    s.mName = name;
    s.mTextures = {"PAINT"};
    for (const auto& c : corners) {
        kltools::SolidVertexDesc v;
        for (int k = 0; k < 3; ++k) v.mPosition[k] = c[size_t(k)];
        v.mNormal[0] = 1.0f, v.mNormal[1] = 0.0f; // towards the camera
        s.mVertices.push_back(v);
    }
    s.mStrips = {{.mIndices = std::move(strip)}};
    for (int k = 0; k < 3; ++k) s.mMin[k] = -2.5f, s.mMax[k] = 2.5f;
    return s;
}

// The body a flat panel facing forward (+x); the bumper a triangle in front
// of it reaching past its sides, given the sample car's morph targets
// (each moves one corner, the first along y, the second up, the third towards the camera).
std::vector<uint8_t> SolidBundle() {
    kltools::SolidListDesc list;
    list.mSolids.push_back(Shape(kBody, {{2.0f, -0.8f, 0.5f}, {2.0f, 0.8f, 0.5f}, {2.0f, -0.8f, 1.3f}, {2.0f, 0.8f, 1.3f}},
                                 {0, 1, 2, 3}));
    for (int t = -1; t <= 10; ++t) {
        kltools::SolidDesc s = Shape(t < 0 ? kBumper + "_A" : kBumper + "_T" + std::to_string(t) + "_A",
                                     {{2.3f, -1.6f, 0.1f}, {2.3f, 1.6f, 0.1f}, {2.3f, 0.0f, 0.6f}}, {0, 1, 2});
        if (!kltools::AddSampleCarMorphs(s)) return {};
        list.mSolids.push_back(s);
    }
    // The sample car's shape under another name, as a race draws its body.
    kltools::SolidDesc car;
    car.mName = kSampleShapeBody;
    kltools::BuildSampleCarPart(car, "BODY", "sculptgl");
    list.mSolids.push_back(car);
    kltools::ChunkWriter w;
    w.Pad(8);
    kltools::WriteSolidList(w, list);
    return w.Take();
}

constexpr const char kWarmRoom[] = "ENVTEST_WARM", kCoolRoom[] = "ENVTEST_COOL";
constexpr std::array<uint8_t, 3> kWarmRoomRgb{200, 90, 20}, kCoolRoomRgb{20, 90, 200};

// The paint: one flat magenta, for the panels and the car's skin alike.
std::vector<uint8_t> TextureBundle() {
    kltools::TexturePackDesc p;
    p.mName = "SCULPTGLPACK";
    p.mFileName = "SCULPTGL.BIN";
    p.mDataKey = bStringHash("SCULPTGLPACK");
    std::vector<uint8_t> magenta(8 * 8 * 4);
    for (size_t i = 0; i < magenta.size(); i += 4) magenta[i] = magenta[i + 2] = magenta[i + 3] = 0xFF;
    for (const char* n : {"PAINT", "sculptgl_SKIN1"}) p.mTextures.push_back(kltools::EncodedTexture(n, 4, 8, 8, magenta));
    // Two rooms for the car to mirror, as bright as each other: one warm, one cool.
    for (const auto& [name, rgb] : {std::pair{kWarmRoom, kWarmRoomRgb}, std::pair{kCoolRoom, kCoolRoomRgb}}) {
        std::vector<uint8_t> room;
        for (int i = 0; i < 64; ++i) room.insert(room.end(), {rgb[0], rgb[1], rgb[2], 255});
        p.mTextures.push_back(kltools::EncodedTexture(name, 6, 8, 8, room)); // RGBA8: the colours as given
    }
    return kltools::TexturePackBundle(p);
}

// Memory aligned for solids and textures, loaded in place while it lives.
class Bundle {
public:
    Bundle(const std::vector<uint8_t>& bytes, const char* name) : mName(name), mSize(int(bytes.size())) {
        mMemory = bMalloc(mSize, bMallocAlignFlags(128));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(static_cast<bChunk*>(mMemory), mSize, mName);
    }
    ~Bundle() {
        UnloadChunks(static_cast<bChunk*>(mMemory), mSize, mName);
        bFree(mMemory);
    }
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

private:
    const char* mName;
    int mSize;
    void* mMemory;
};

// The process's one headless context and GL back end, kept to its exit: a
// second back end made after the first is gone does not always draw.
GxEglHeadless* HeadlessContext(char* err, size_t size) {
    static std::unique_ptr<GxEglHeadless> context = GxEglHeadless::Create(err, size);
    return context.get();
}
GxGlExecutor* HeadlessExecutor(GxEglHeadless& context, char* err, size_t size) {
    static std::unique_ptr<GxGlExecutor> executor;
    if (!executor) {
        auto made = std::make_unique<GxGlExecutor>(context);
        if (!made->Init(kWidth, 528, err, size)) return nullptr;
        executor = std::move(made);
    }
    return executor.get();
}

// The GL back end takes over from the recording one: whatever earlier draws
// left cached belongs to the recorder, and the frame's light stands at its
// full strength (its darkening follows a sun these draws have not got).
void TakeOverWithGl(GxGlExecutor& executor) {
    GxSetBackend(&executor);
    GXInit(gFifo, kFifoSize);
    eResetRenderStateCache();
    eResetShadingState();
    eClearCachedTextureState();
    eInvalidateMeshSetupCache();
    for (int c = 0; c < 3; ++c) WorldDarkenScale[c] = WorldLightingMaxColor[c] = 255;
}

// One frame of the front-end car pass (and its highlights) in view, over a green clear: its pixels.
std::vector<u8> DrawFrontEndCarFrame(GxGlExecutor& executor, View* view, bool highlights) {
    executor.ClearEfb(GXColor{0, 255, 0, 255}, 0xFFFFFF);
    GXSetViewport(0, 0, float(kWidth), float(kHeight), 0, 1);
    GXSetScissor(0, 0, kWidth, kHeight);
    GXSetProjection(view->mPlatInfo->mProjectionMatrix.Rows(), GX_PERSPECTIVE);
    eLight_NoLighting(true); // as each display frame starts
    RenderFrontEndCars(view, 0, 0);
    if (highlights) RenderFrontEndCarHighlights(view, 0);
    eFlushTextureBucketList();
    eSwapFrameMallocBuffers();
    GXDrawDone();
    std::vector<u8> rgba(size_t(kWidth) * kHeight * 4);
    executor.ReadColor(0, 0, kWidth, kHeight, rgba.data());
    return rgba;
}

// Red and blue well above green: the paint, lit or not.
bool IsPaint(const u8* p) { return p[0] > 60 && p[2] > 60 && p[1] + 40 < p[0] && p[1] + 40 < p[2]; }

TEST(FrontEndCarOnGL, ASculptedFrontBumperCoversOtherPaintedPixels) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    char err[256] = {};
    GxEglHeadless* context = HeadlessContext(err, sizeof(err));
    if (!context) {
        if (std::getenv("CI")) FAIL() << "no headless GL context: " << err;
        GTEST_SKIP() << "SKIPPED: no headless GL context (" << err << ")";
    }
    RenderTest::Get(); // the renderer started on its recording back end; the GL one takes over below
    TestViewMover mover(EVIEW_PLAYER1, Player1Camera);
    mover.Enable();
    elInit();
    eInitModels();
    InitCarRenderPools();
    const std::vector<uint8_t> solids = SolidBundle();
    ASSERT_FALSE(solids.empty()) << "the sample morph writer did not take the bumper's shapes";
    LoadedBundle parts(PartBundle(), "GLOBAL\\GLOBALB.BUN");
    Bundle textures(TextureBundle(), "SCULPTGLT.BUN");
    Bundle models(solids, "SCULPTGLS.BUN");
    eAllocateFrameMallocBuffers(eGetDesiredFrameMallocBufferSize(false), 0);

    // The garage's camera: in front of the car, a little above the bumper.
    bMatrix4 look;
    eCreateLookAtMatrix(&look, bVector3(9.0f, 0.0f, 0.8f), bVector3(0.0f, 0.0f, 0.6f), bVector3(0.0f, 0.0f, 1.0f));
    Player1Camera->SetCameraMatrix(look, 1.0f);
    Player1Camera->SetCameraMatrix(look, 1.0f);
    View* view = &View::sViews[EVIEW_PLAYER1];
    eViewPlatInfo::CalculateViewMatricies(view, 0.0f, 0.0f, 0.0f);

    RideInfo ride(0, 0, 0, 0, nullptr);
    for (const auto& [slot, name] : {std::pair{CARSLOTID_BODY, "BODY"}, std::pair{CARSLOTID_BUMPER_FRONT, "BUMPER_FRONT"}}) {
        const DBCarPart* p = CarPartDB.GetFirstCarPart("test", 0, slot, bStringHash((kType + "_" + name).c_str()), -1);
        ASSERT_NE(p, nullptr) << name;
        ride.SetCarPart(slot, p);
    }
    ride.mMinLod = CARPART_LOD_A;
    ride.mMaxLod = CARPART_LOD_E;
    FrontEndRenderingCar car(&ride, 0);
    ASSERT_NE(car.GetRenderInfo(), nullptr);
    // The shapes bound as the car loader binds a loaded car's: region 0 is the front bumper.
    std::vector<unsigned> hashes(AutoSculpt::kNumPoseHashes, 0);
    hashes[0] = bStringHash((kBumper + "_A").c_str());
    for (int t = 0; t <= 10; ++t) hashes[size_t(1 + t)] = bStringHash((kBumper + "_T" + std::to_string(t) + "_A").c_str());
    AutoSculpt& sculpt = *car.GetAutoSculpt();
    sculpt.Pose(hashes.data(), unsigned(hashes.size()), &car.mRideInfo);
    ASSERT_GT(AutoSculpt::GetActiveZoneNum(AutoSculpt::REGION_BUMPER_FRONT), 0);

    GxGlExecutor* gl = HeadlessExecutor(*context, err, sizeof(err));
    ASSERT_NE(gl, nullptr) << err;
    GxGlExecutor& executor = *gl;
    TakeOverWithGl(executor);

    // One garage frame at the given amount on every bumper zone: the painted pixels.
    const auto Frame = [&](float amount) {
        for (int z = 0; z < AutoSculpt::kNumZones; ++z) sculpt.SetSculptZoneAmount(AutoSculpt::REGION_BUMPER_FRONT, z, amount);
        sculpt.Pose(&car.mRideInfo);
        const std::vector<u8> rgba = DrawFrontEndCarFrame(executor, view, true);
        std::vector<bool> paint(size_t(kWidth) * kHeight);
        for (size_t i = 0; i < paint.size(); ++i) paint[i] = IsPaint(&rgba[4 * i]);
        return paint;
    };
    const std::vector<bool> stock = Frame(0.0f);
    const std::vector<bool> sculpted = Frame(1.0f);
    const std::vector<bool> back = Frame(0.0f);
    const u32 refused = executor.Refusals(); // over the process's frames so far
    GxSetBackend(&RenderTest::Get().mRecorder);
    AutoSculpt().Pose(nullptr, 0, nullptr); // the posing state is program-wide: nothing stays bound to the shapes
    eFreeFrameMallocBuffers();
    mover.Disable();

    EXPECT_EQ(refused, 0u) << "the GL back end refused part of the frame";
    int stockPaint = 0, moved = 0;
    for (size_t i = 0; i < stock.size(); ++i) {
        stockPaint += stock[i];
        moved += stock[i] != sculpted[i];
    }
    std::printf("painted pixels: %d stock; %d changed when sculpted\n", stockPaint, moved);
    ASSERT_GT(stockPaint, 1000) << "the car was not drawn in its paint";
    EXPECT_GT(moved, 100) << "sculpting the bumper left its painted pixels as they were";
    EXPECT_EQ(back, stock) << "sculpted back to 0 the car is not its stock shape";
}


// The sample car's body as the car loader leaves it, with the sample's
// attributes and car light materials loaded, in the sample's stock paint,
// seen from the rear quarter. Made after the renderer started.
class SampleBodyScene {
public:
    SampleBodyScene() : mVault(kltools::BuildSampleAttributePack(), "db"), mMover(EVIEW_PLAYER1, Player1Camera) {
        if (!mVault.mVault) {
            mFault = std::string("the sample attributes did not load: ") + Attrib::GetVaultLoadFault();
            return;
        }
        mMover.Enable();
        elInit();
        eInitModels();
        InitCarRenderPools();
        mParts = std::make_unique<LoadedBundle>(PartBundle(), "GLOBAL\\GLOBALB.BUN");
        mTextures = std::make_unique<Bundle>(TextureBundle(), "SCULPTGLT.BUN");
        mModels = std::make_unique<Bundle>(SolidBundle(), "SCULPTGLS.BUN");
        kltools::ChunkWriter materials;
        kltools::WriteSampleCarLightMaterials(materials);
        mLights = std::make_unique<LoadedBundle>(materials.Take(), "GLOBAL\\LIGHTS.BUN");
        eAllocateFrameMallocBuffers(eGetDesiredFrameMallocBufferSize(false), 0);
        bMatrix4 look;
        eCreateLookAtMatrix(&look, bVector3(-7.0f, 4.0f, 2.5f), bVector3(0.0f, 0.0f, 0.7f), bVector3(0.0f, 0.0f, 1.0f));
        Player1Camera->SetCameraMatrix(look, 1.0f);
        Player1Camera->SetCameraMatrix(look, 1.0f);
        eViewPlatInfo::CalculateViewMatricies(View(), 0.0f, 0.0f, 0.0f);
        const DBCarPart* body =
            CarPartDB.GetFirstCarPart("test", 0, CARSLOTID_BODY, bStringHash((kType + "_SHAPED_BODY").c_str()), -1);
        if (!body) {
            mFault = "no shaped body part";
            return;
        }
        mRide.SetCarPart(CARSLOTID_BODY, body);
        mRide.mMinLod = CARPART_LOD_A;
        mRide.mMaxLod = CARPART_LOD_E;
        mCar = std::make_unique<FrontEndRenderingCar>(&mRide, 0);
        // The body in the sample's stock paint, as a ride wearing it replaces its "CARSKIN".
        mStock = elGetLightMaterial(bStringHash(kltools::kSamplePaintStock), 0);
        if (!mCar->GetRenderInfo() || !mStock) {
            mFault = "the car has no render info or the stock paint is not loaded";
            return;
        }
        for (int l = CARPART_LOD_A; l <= CARPART_LOD_E; ++l)
            if (eModel* m = mCar->GetRenderInfo()->GetModel(CARSLOTID_BODY, l))
                m->ReplaceLightMaterial(bStringHash(kltools::kSampleCarPaintMaterial), mStock);
    }
    ~SampleBodyScene() {
        mCar.reset();
        eFreeFrameMallocBuffers();
        mMover.Disable();
    }
    SampleBodyScene(const SampleBodyScene&) = delete;
    SampleBodyScene& operator=(const SampleBodyScene&) = delete;

    const std::string& Fault() const { return mFault; } // empty when the scene stands
    ::View* View() const { return &View::sViews[EVIEW_PLAYER1]; }
    eLightMaterialRecord* Stock() const { return mStock; }

private:
    AttribTest::LoadedPack mVault;
    TestViewMover mMover;
    std::unique_ptr<LoadedBundle> mParts, mLights;
    std::unique_ptr<Bundle> mTextures, mModels;
    RideInfo mRide{0, 0, 0, 0, nullptr};
    std::unique_ptr<FrontEndRenderingCar> mCar;
    eLightMaterialRecord* mStock = nullptr;
    std::string mFault;
};

// Sets the game flow state the renderer sees while it lives.
class FlowState {
public:
    explicit FlowState(int (*state)()) : mWas(gRenderHooks.mGameFlowState) { gRenderHooks.mGameFlowState = state; }
    ~FlowState() { gRenderHooks.mGameFlowState = mWas; }
    FlowState(const FlowState&) = delete;
    FlowState& operator=(const FlowState&) = delete;

private:
    int (*mWas)();
};

// The pixels other than the clear colour in both frames, and those of them
// whose colours differ by more than 8 in sum.
struct FrameDifference {
    int mDrawn = 0, mOtherwise = 0;
    double mMean[2][3] = {}; // per frame, red, green, blue over the drawn pixels
};
FrameDifference Compare(const std::vector<u8>& a, const std::vector<u8>& b) {
    const auto clear = [](const u8* p) { return p[0] == 0 && p[1] == 255 && p[2] == 0; };
    FrameDifference f;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        if (clear(&a[i]) || clear(&b[i])) continue;
        ++f.mDrawn;
        int d = 0;
        for (int c = 0; c < 3; ++c) {
            d += std::abs(a[i + c] - b[i + c]);
            f.mMean[0][c] += a[i + c], f.mMean[1][c] += b[i + c];
        }
        f.mOtherwise += d > 8;
    }
    for (auto& m : f.mMean)
        for (double& c : m) c /= std::max(f.mDrawn, 1);
    return f;
}

// The sample body's GL tests: a headless software context, or the test
// skipped where there is none (failed under CI, which always has one).
class SampleBodyOnGL : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mExpectNoLeaks = false; // the attribute database keeps the collections' caches
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 0);
        mContext = HeadlessContext(mErr, sizeof(mErr));
        if (mContext) return;
        if (std::getenv("CI")) FAIL() << "no headless GL context: " << mErr;
        GTEST_SKIP() << "SKIPPED: no headless GL context (" << mErr << ")";
    }
    char mErr[256] = {};
    GxEglHeadless* mContext = nullptr;
};
class RaceCarOnGL : public SampleBodyOnGL {};
class GarageCarOnGL : public SampleBodyOnGL {};

// The sample car's body in a race frame (the in-game car rig, whose sun and
// counter-light take the sun and sky's car colours and direction), under the
// development track's sun-and-sky collection and under "default": its paint
// is shaded otherwise.
TEST_F(RaceCarOnGL, TheTracksSunAndSkyShadesTheCarOtherThanTheDefault) {
    RenderTest::Get(); // the renderer started on its recording back end before anything else is loaded
    SampleBodyScene scene;
    ASSERT_EQ(scene.Fault(), "");
    FlowState racing([] { return 6; }); // the in-game rig and the track's collection

    GxGlExecutor* gl = HeadlessExecutor(*mContext, mErr, sizeof(mErr));
    ASSERT_NE(gl, nullptr) << mErr;
    GxGlExecutor& executor = *gl;
    TakeOverWithGl(executor);
    const auto Frame = [&](const char* collection) {
        SunAndSky::Set(collection);
        SunAndSky::Update();
        return DrawFrontEndCarFrame(executor, scene.View(), false);
    };
    const std::vector<u8> track = Frame("sdtrack6000");
    const std::vector<u8> fallback = Frame("default");
    const u32 refused = executor.Refusals(); // over the process's frames so far
    GxSetBackend(&RenderTest::Get().mRecorder);
    SunAndSky::Init();

    EXPECT_EQ(refused, 0u) << "the GL back end refused part of the frame";
    const FrameDifference f = Compare(track, fallback);
    std::printf("car: %d pixels, %d shaded otherwise; mean %.1f %.1f %.1f under the track's, %.1f %.1f %.1f under default\n",
                f.mDrawn, f.mOtherwise, f.mMean[0][0], f.mMean[0][1], f.mMean[0][2], f.mMean[1][0], f.mMean[1][1],
                f.mMean[1][2]);
    ASSERT_GT(f.mDrawn, 2000) << "the car was not drawn";
    // The lit faces (the glass and the unlit sides keep theirs) and the car's mean colour move.
    EXPECT_GT(f.mOtherwise, f.mDrawn / 10) << "the collection left the car's shading as it was";
    double moved = 0.0;
    for (int c = 0; c < 3; ++c) moved += std::abs(f.mMean[0][c] - f.mMean[1][c]);
    EXPECT_GT(moved, 6.0);
}

// The same body in the garage, lit per vertex: what the lighting writes to
// light channel 1 reaches the pixels. Each case draws the paint with one of
// its channel-1 inputs full and then empty (whatever the sample's paint has
// of its own); the full one is brighter.
TEST_F(GarageCarOnGL, TheGarageCarShowsTheSpecularAndEnvironmentColoursOfItsPaint) {
    RenderTest::Get();
    SampleBodyScene scene;
    ASSERT_EQ(scene.Fault(), "");
    FlowState frontEnd([] { return 3; });
    eLightMaterialPlatInfo* paint = scene.Stock()->mPlatInfo.Get();
    ASSERT_NE(paint, nullptr);
    // The environment texture the garage binds: the magenta paint, so a reflection shows in red and blue.
    TextureInfo* envMap = pTextureInfoCarSelectEnvMap;
    pTextureInfoCarSelectEnvMap = GetTextureInfo(bStringHash("PAINT"), false, false);
    ASSERT_NE(pTextureInfoCarSelectEnvMap, nullptr);

    GxGlExecutor* gl = HeadlessExecutor(*mContext, mErr, sizeof(mErr));
    ASSERT_NE(gl, nullptr) << mErr;
    GxGlExecutor& executor = *gl;
    TakeOverWithGl(executor);
    const eLightMaterialPlatInfo kept = *paint;
    struct Case {
        const char* mName;
        void (*mSet)(eLightMaterialPlatInfo&, float); // the input at the given strength, 0 to 1
    };
    const Case cases[] = {
        {"specular value",
         [](eLightMaterialPlatInfo& m, float k) { std::memset(m.mSpecularRamp, int(255 * k), sizeof m.mSpecularRamp); }},
        {"environment colour",
         [](eLightMaterialPlatInfo& m, float k) {
             for (int c = 0; c < 3; ++c) m.mEnvmapLow[c] = 0.5f * k, m.mEnvmapDelta[c] = 0.0f;
         }},
    };
    std::vector<FrameDifference> differences;
    for (const Case& c : cases) {
        c.mSet(*paint, 1.0f);
        const std::vector<u8> full = DrawFrontEndCarFrame(executor, scene.View(), false);
        c.mSet(*paint, 0.0f);
        differences.push_back(Compare(full, DrawFrontEndCarFrame(executor, scene.View(), false)));
        *paint = kept;
    }
    const u32 refused = executor.Refusals();
    GxSetBackend(&RenderTest::Get().mRecorder);
    pTextureInfoCarSelectEnvMap = envMap;

    EXPECT_EQ(refused, 0u) << "the GL back end refused part of the frame";
    for (size_t i = 0; i < differences.size(); ++i) {
        const FrameDifference& f = differences[i];
        double brighter = 0.0;
        for (int c = 0; c < 3; ++c) brighter += f.mMean[0][c] - f.mMean[1][c];
        std::printf("garage car, %s full and empty: %d pixels, %d otherwise; mean %.1f %.1f %.1f and %.1f %.1f %.1f\n",
                    cases[i].mName, f.mDrawn, f.mOtherwise, f.mMean[0][0], f.mMean[0][1], f.mMean[0][2], f.mMean[1][0],
                    f.mMean[1][1], f.mMean[1][2]);
        ASSERT_GT(f.mDrawn, 2000) << "the car was not drawn";
        EXPECT_GT(f.mOtherwise, f.mDrawn / 3) << cases[i].mName; // the painted panels; the glass wears its own material
        EXPECT_GT(brighter, 30.0) << cases[i].mName;
    }
}

// The sample body in its stock paint as the sample lights it, mirroring a
// warm room and then a cool one as bright (bound as the front end's
// environment texture, which the car pass prefers to the race's sphere map),
// in the garage (lit per vertex) and in a race (the view angle in hardware).
// Each painted pixel moves towards the room's colour by no less than the
// paint mirrors face on and no more than at a grazing view; the rooms' green
// is the same, and so is the pixels'; under the warm room the paint still
// reads as its own blue. The painted pixels are those the paint's mirror
// reaches: the same frame with it emptied differs there.
TEST_F(GarageCarOnGL, TheSamplePaintMirrorsTheColoursOfItsEnvironment) {
    RenderTest::Get();
    SampleBodyScene scene;
    ASSERT_EQ(scene.Fault(), "");
    eLightMaterialPlatInfo* paint = scene.Stock()->mPlatInfo.Get();
    ASSERT_NE(paint, nullptr);
    // The mirror's strength, alike in every channel (the paint mirrors in the room's own colours).
    const float grazing = paint->mEnvmapLow[0], faceOn = paint->mEnvmapLow[0] + paint->mEnvmapDelta[0];
    ASSERT_GT(faceOn, 0.0f) << "the sample paint mirrors nothing face on";
    ASSERT_GT(grazing, faceOn) << "the sample paint mirrors no more at its edges than face on";
    TextureInfo* warm = GetTextureInfo(bStringHash(kWarmRoom), false, false);
    TextureInfo* cool = GetTextureInfo(bStringHash(kCoolRoom), false, false);
    ASSERT_NE(warm, nullptr);
    ASSERT_NE(cool, nullptr);
    TextureInfo* const envMap = pTextureInfoCarSelectEnvMap;

    GxGlExecutor* gl = HeadlessExecutor(*mContext, mErr, sizeof(mErr));
    ASSERT_NE(gl, nullptr) << mErr;
    GxGlExecutor& executor = *gl;
    TakeOverWithGl(executor);
    const eLightMaterialPlatInfo kept = *paint;
    struct Case {
        const char* mName;
        int (*mState)();
    };
    const Case cases[] = {{"garage", [] { return 3; }}, {"race", [] { return 6; }}};
    struct Frames {
        std::vector<u8> mWarm, mCool, mUnmirrored;
    };
    std::vector<Frames> frames;
    for (const Case& c : cases) {
        FlowState flow(c.mState);
        Frames f;
        pTextureInfoCarSelectEnvMap = warm;
        f.mWarm = DrawFrontEndCarFrame(executor, scene.View(), false);
        pTextureInfoCarSelectEnvMap = cool;
        f.mCool = DrawFrontEndCarFrame(executor, scene.View(), false);
        pTextureInfoCarSelectEnvMap = warm;
        for (int k = 0; k < 3; ++k) paint->mEnvmapLow[k] = paint->mEnvmapDelta[k] = 0.0f;
        paint->mEnvmapLowRGBA = paint->mEnvmapHighRGBA = 0;
        f.mUnmirrored = DrawFrontEndCarFrame(executor, scene.View(), false);
        *paint = kept;
        frames.push_back(std::move(f));
    }
    const u32 refused = executor.Refusals();
    GxSetBackend(&RenderTest::Get().mRecorder);
    pTextureInfoCarSelectEnvMap = envMap;

    EXPECT_EQ(refused, 0u) << "the GL back end refused part of the frame";
    // The rooms' difference, red and blue, as far as the paint mirrors it; a
    // byte either way for the arithmetic's rounding.
    const float reach = float(kWarmRoomRgb[0] - kCoolRoomRgb[0]);
    const float least = faceOn * reach - 2.0f, most = grazing * reach + 2.0f;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frames& f = frames[i];
        int painted = 0, within = 0;
        double shift[3] = {}, warmMean[3] = {};
        for (size_t p = 0; p + 3 < f.mWarm.size(); p += 4) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(f.mWarm[p + c] - f.mUnmirrored[p + c]);
            if (d <= 8) continue;
            ++painted;
            // A channel the brighter room drives to full shows less of it: only its upper bound holds.
            const auto moved = [&](int by, u8 brighter) { return (by >= least || brighter == 255) && by <= most; };
            within += moved(f.mWarm[p] - f.mCool[p], f.mWarm[p]) &&
                      moved(f.mCool[p + 2] - f.mWarm[p + 2], f.mCool[p + 2]);
            for (int c = 0; c < 3; ++c) shift[c] += f.mWarm[p + c] - f.mCool[p + c], warmMean[c] += f.mWarm[p + c];
        }
        for (int c = 0; c < 3; ++c) shift[c] /= std::max(painted, 1), warmMean[c] /= std::max(painted, 1);
        std::printf("%s: %d painted pixels, %d moved by %.0f to %.0f; warm minus cool %.1f %.1f %.1f; under the warm "
                    "room %.1f %.1f %.1f\n",
                    cases[i].mName, painted, within, least, most, shift[0], shift[1], shift[2], warmMean[0], warmMean[1],
                    warmMean[2]);
        ASSERT_GT(painted, 2000) << cases[i].mName << ": the paint mirrors nothing";
        EXPECT_GE(within, painted * 98 / 100) << cases[i].mName << ": the paint mirrors otherwise than it says";
        EXPECT_LT(std::abs(shift[1]), 2.0) << cases[i].mName << ": the rooms' green is the same";
        EXPECT_GT(warmMean[2], warmMean[0] + 20.0) << cases[i].mName << ": the warm room outshines the blue paint";
    }
}

// The sample glass in the garage, black as the garage behind it but for the
// garage light's sheen on it: its specular ramp emptied, its pixels go dark.
// A race lights glass in hardware, where the ramp is not read: its picture
// stays the same to the byte.
TEST_F(GarageCarOnGL, TheSampleGlassShowsOverTheBlackGarageByItsSheenAndTheRaceGlassAsItWas) {
    RenderTest::Get();
    SampleBodyScene scene;
    ASSERT_EQ(scene.Fault(), "");
    eLightMaterialRecord* glass = elGetLightMaterial(bStringHash(kltools::kSampleGlassMaterial), 0);
    ASSERT_NE(glass, nullptr);
    eLightMaterialPlatInfo* sheen = glass->mPlatInfo.Get();
    ASSERT_NE(sheen, nullptr);

    GxGlExecutor* gl = HeadlessExecutor(*mContext, mErr, sizeof(mErr));
    ASSERT_NE(gl, nullptr) << mErr;
    GxGlExecutor& executor = *gl;
    TakeOverWithGl(executor);
    const eLightMaterialPlatInfo kept = *sheen;
    // The frame as the sample lights it, then with the glass's ramp empty.
    const auto Frames = [&](int (*state)()) {
        FlowState flow(state);
        std::vector<std::vector<u8>> out;
        out.push_back(DrawFrontEndCarFrame(executor, scene.View(), false));
        std::memset(sheen->mSpecularRamp, 0, sizeof sheen->mSpecularRamp);
        out.push_back(DrawFrontEndCarFrame(executor, scene.View(), false));
        *sheen = kept;
        return out;
    };
    const std::vector<std::vector<u8>> garage = Frames([] { return 3; });
    const std::vector<std::vector<u8>> race = Frames([] { return 6; });
    const u32 refused = executor.Refusals();
    GxSetBackend(&RenderTest::Get().mRecorder);

    EXPECT_EQ(refused, 0u) << "the GL back end refused part of the frame";
    // Lit: brighter than 24 in some channel, as the garage's pictures are read over its black.
    const auto lit = [](const u8* p) { return p[0] > 24 || p[1] > 24 || p[2] > 24; };
    const auto clear = [](const u8* p) { return p[0] == 0 && p[1] == 255 && p[2] == 0; };
    int drawn = 0, sheened = 0;
    for (size_t i = 0; i + 3 < garage[0].size(); i += 4) {
        if (clear(&garage[0][i])) continue;
        ++drawn;
        sheened += lit(&garage[0][i]) && !lit(&garage[1][i]);
    }
    std::printf("garage car: %d pixels, %d lit only by the glass's sheen\n", drawn, sheened);
    ASSERT_GT(drawn, 2000) << "the car was not drawn";
    EXPECT_GT(sheened, drawn / 20) << "the glass is as dark as the garage without its sheen";
    int raced = 0;
    for (size_t i = 0; i + 3 < race[0].size(); i += 4) raced += !clear(&race[0][i]);
    ASSERT_GT(raced, 2000) << "the race did not draw the car";
    EXPECT_TRUE(race[0] == race[1]) << "the race's glass read the specular ramp";
}

} // namespace
