// Drawing one car in view 1, read back from the texture buckets it queued:
// the camera inside the car, the flash's off phase, traffic's LOD table and
// flags, where the exhaust tips go by kit, and the skinned second pass of a
// window on a car with vinyls.
#include "cars/rendering/car_render_info.h"

#include "cars/car_hooks.h"
#include "cars/rendering/front_end_car.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "render/assets/solid.h"
#include "render/assets/texture_pack.h"
#include "render/engine/render_test_support.h"
#include "render/engine/submission.h"
#include "render/engine/frame_memory.h"
#include "render/engine/view.h"
#include "render/engine/view_test_mover.h"
#include "render/shading/light_context.h"
#include "render/shading/light_material.h"
#include "render/shading/sun_and_sky.h"
#include "render/shading/render_maths.h"
#include "sim/sim/car_render_packets.h"
#include "tools/cars/car_info_writer.h"
#include "tools/render/solid_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// These hashes are the attribute keys under which PartBundle stores each part's values: its id and
// upgrade group, its name selector, its name pieces and the index of its model table.
const u32 kSelector = bStringHash("PART_NAME_SELECTOR");
const u32 kPieces = bStringHash("PART_NAME_OFFSETS");
const u32 kPartId = bStringHash("PARTID_UPGRADE_GROUP");
const u32 kModelTable = bStringHash("MODEL_TABLE_OFFSET");

// Two car types, an ordinary one and traffic, with the same parts: a base
// carrying light markers (installed only where a test says so), a body,
// a rear bumper carrying the exhaust markers, a front window and an exhaust. Every part names the one solid "<STEM>" at every LOD.
std::vector<uint8_t> PartBundle() {
    // The chunks go into one buffer in this order: the car types, the slot lists, then the part
    // pack that refers to both types. The fifth value of a type is its usage; the 2 on TRAFFIC is
    // what makes Render take its traffic branch.
    kltools::ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SAMPLE", "samplecar", 0xABCD0001u, 0, 0, 0, 0, false},
                                    {"TRAFFIC", "trafficcar", 0xABCD0002u, 0, 2, 0, 0, false}});
    // One list per slot, empty unless filled below. The rear wheel slot gets none, so the rear
    // tyres in these tests come from Render's fallback to the front wheel model.
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_BASE, CARSLOTID_BODY, CARSLOTID_BUMPER_REAR, CARSLOTID_WINDOW_FRONT, CARSLOTID_EXHAUST,
                  CARSLOTID_SPOILER, CARSLOTID_WHEEL_FRONT})
        lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    kltools::CarPartPackSpec p;
    // Order matters: a part's type byte and the type number given to RideInfo both index this
    // list, 0 for SAMPLE and 1 for TRAFFIC.
    p.mCarTypeNameHashes = {bStringHash("SAMPLE"), bStringHash("TRAFFIC")};
    // Adds one model table and one part that points at it. The table has to be pushed first,
    // because the part stores its index as the table count less one: the first part gets 0, the
    // second 1.
    auto part = [&](u8 type, int id, const char* name, const char* stem) {
        CarPartModelTable t{};
        // Fills the table with all-ones entries, so that what the next line leaves alone is not a
        // zero hash. That line then names the same solid for the five LODs, A to E.
        std::memset(t.mEntries, 0xFF, sizeof t.mEntries);
        for (int l = 0; l < 5; ++l) t.mEntries[0][l][0] = bStringHash(stem);
        p.mModelTables.push_back(t);
        const u16 n = p.mStrings.Add(name);
        p.mParts.push_back({type, 0, 0,
                            {{kPartId, kltools::PartIdUpgradeGroup(id, 0, 0)},
                             {kSelector, 0},
                             {kPieces, kltools::TwoPieces(n)},
                             {kModelTable, u32(p.mModelTables.size() - 1)}}});
    };
    // Both types get the same parts and stems, so a difference between an ordinary car and a
    // traffic car in a test comes from the car type and not from its models.
    for (u8 type : {u8(0), u8(1)}) {
        part(type, CARPARTID_BASE, "BASE", "CAR_BASE");
        part(type, CARPARTID_BODY, "BODY", "CAR_BODY");
        part(type, CARPARTID_BUMPER_REAR, "BUMPER_REAR", "CAR_BUMPER");
        part(type, CARPARTID_WINDOW_FRONT, "WINDOW_FRONT", "CAR_WINDOW");
        part(type, CARPARTID_EXHAUST, "EXHAUST", "CAR_EXHAUST");
        part(type, CARPARTID_SPOILER, "SPOILER", "CAR_SPOILER");
        part(type, CARPARTID_WHEEL, "WHEEL", "CAR_WHEEL");
    }
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

// Builds a one-triangle solid. The triangle lies flat at the top of the box, with corners at (lo
// x, lo y), (hi x, lo y) and (lo x, hi y). The bounds are written separately from lo and hi, so
// the box keeps its full height although the triangle has none.
kltools::SolidDesc Solid(const char* name, const char* texture, float lo[3], float hi[3],
                         std::vector<kltools::SolidMarkerDesc> markers = {}) {
    kltools::SolidDesc s;
    s.mName = name;
    s.mTextures = {texture};
    s.mVertices.resize(3);
    for (int i = 0; i < 3; ++i) {
        s.mVertices[i].mPosition[0] = i == 1 ? hi[0] : lo[0];
        s.mVertices[i].mPosition[1] = i == 2 ? hi[1] : lo[1];
        s.mVertices[i].mPosition[2] = hi[2];
    }
    s.mStrips = {{.mIndices = {0, 1, 2}}};
    for (int i = 0; i < 3; ++i) s.mMin[i] = lo[i], s.mMax[i] = hi[i];
    s.mMarkers = std::move(markers);
    return s;
}

// A car-sized body 4 m long, 2 m wide and 1.4 m high about the origin.
std::vector<uint8_t> SolidBundle() {
    float bodyLo[3] = {-2.0f, -1.0f, 0.0f}, bodyHi[3] = {2.0f, 1.0f, 1.4f};
    float smallLo[3] = {-0.1f, -0.1f, 0.0f}, smallHi[3] = {0.1f, 0.1f, 0.2f};
    kltools::SolidListDesc list;
    list.mSolids.push_back(Solid("CAR_BODY", "PLAIN", bodyLo, bodyHi));
    // The three exhaust markers share x and z and differ in y, the right one at -0.5, so a test
    // can tell by position which tip was mirrored. REVERSE_LEFT sits at x -2.1 here and at -2.0 on
    // the base, which shows whose copy became the flare.
    list.mSolids.push_back(Solid("CAR_BUMPER", "PLAIN", smallLo, smallHi,
                                 {{"EXHAUST_CENTER", 0, 0.0f, {-2.0f, 0.0f, 0.3f}},
                                  {"EXHAUST_RIGHT", 0, 0.0f, {-2.0f, -0.5f, 0.3f}},
                                  {"EXHAUST_LEFT", 0, 0.0f, {-2.0f, 0.5f, 0.3f}},
                                  {"REVERSE_LEFT", 0, 0.0f, {-2.1f, 0.4f, 0.4f}}}));
    // Mixes markers that become flares with two that must not, NOT_A_LIGHT and SPOILER. SPOILER is
    // the mount that a kit spoiler is placed on.
    list.mSolids.push_back(Solid("CAR_BASE", "PLAIN", smallLo, smallHi,
                                 {{"HEADLIGHT_LEFT", 0, 0.0f, {2.0f, 0.6f, 0.5f}},
                                  {"NOT_A_LIGHT", 0, 0.0f, {0.0f, 0.0f, 0.0f}},
                                  {"COPLIGHTRED", 0, 0.0f, {0.0f, 0.3f, 1.5f}},
                                  {"REVERSE_LEFT", 0, 0.0f, {-2.0f, 0.4f, 0.5f}},
                                  {"SPOILER", 0, 0.0f, {-1.8f, 0.0f, 1.3f}}}));
    list.mSolids.push_back(Solid("CAR_SPOILER", "PLAIN", smallLo, smallHi));
    list.mSolids.push_back(Solid("CAR_WINDOW", "WINDOW_FRONT", smallLo, smallHi));
    list.mSolids.push_back(Solid("CAR_EXHAUST", "PLAIN", smallLo, smallHi));
    list.mSolids.push_back(Solid("CAR_WHEEL", "PLAIN", smallLo, smallHi));
    kltools::ChunkWriter w;
    w.Pad(8);
    kltools::WriteSolidList(w, list);
    return w.Take();
}

// The images are all alike, so tests tell textures apart by their TextureInfo pointers and not by
// their pixels.
std::vector<uint8_t> TextureBundle() {
    kltools::TexturePackDesc p;
    p.mName = "CARDRAWPACK";
    p.mFileName = "CARDRAW.BIN";
    p.mDataKey = bStringHash("CARDRAWPACK");
    // The car's own skin: what a car wears until its vinyls are composed.
    for (const char* n : {"PLAIN", "WINDOW_FRONT", "WINDOW_DAMAGE0", "samplecar_SKIN1"}) {
        kltools::TextureDesc t;
        t.mName = n;
        t.mImage = std::vector<uint8_t>(128, 7);
        p.mTextures.push_back(t);
    }
    return kltools::TexturePackBundle(p);
}

// Arena memory aligned for solids and textures, loaded in place while it lives.
class Bundle {
public:
    // Keeps the name pointer without copying the text, since the destructor needs it again; pass a
    // string literal or something that outlives the object. The bytes are copied, so the caller's
    // vector may be a temporary.
    Bundle(const std::vector<uint8_t>& bytes, const char* name) : mName(name), mSize(int(bytes.size())) {
        mMemory = bMalloc(mSize, bMallocAlignFlags(128));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(static_cast<bChunk*>(mMemory), mSize, mName);
    }
    // Unloading comes before the free, because the chunks were loaded in place and the unload
    // still reads this memory.
    ~Bundle() {
        UnloadChunks(static_cast<bChunk*>(mMemory), mSize, mName);
        bFree(mMemory);
    }

private:
    const char* mName;
    int mSize;
    void* mMemory;
};

// One queued draw as a test sees it. The solid's name is copied, but the matrix, texture and light
// are borrowed pointers. The matrices and light contexts live in frame memory, so read them before
// TearDown frees those buffers.
struct Queued {
    std::string mSolid;
    u32 mFlags;
    const bMatrix4* mMatrix;
    const TextureInfo* mTexture;
    const eLightContext* mLight;
};

// Gives each test a working player 1 view, loaded parts, textures and solids, and empty texture
// buckets. A test usually aims the camera with Look, builds a RideInfo and a CarRenderInfo, draws,
// then inspects what Drawn returns. Draws pile up in the buckets until they are flushed, so a test
// that draws several times and counts must flush between draws.
class CarDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::Get();
        mMover = std::make_unique<TestViewMover>(EVIEW_PLAYER1, Player1Camera);
        mMover->Enable();
        elInit();
        eInitModels();
        InitCarRenderPools();
        mParts = std::make_unique<LoadedBundle>(PartBundle(), "GLOBAL\\GLOBALB.BUN");
        mTextures = std::make_unique<Bundle>(TextureBundle(), "CARDRAWT.BUN");
        mSolids = std::make_unique<Bundle>(SolidBundle(), "CARDRAWS.BUN");
        bIdentity(&mIdentity);
        // Render takes its matrices and its light context from frame memory and gives up with 0 if
        // the body matrix cannot be allocated, so the buffers have to exist before the first draw.
        eAllocateFrameMallocBuffers(eGetDesiredFrameMallocBufferSize(false), 0);
        eFlushTextureBucketList();
    }
    void TearDown() override {
        // The queue goes first, since its entries point at solids and at frame-memory matrices
        // that are released below. The bundles are then dropped in the reverse of their loading
        // order.
        eFlushTextureBucketList();
        eFreeFrameMallocBuffers();
        mSolids.reset();
        mTextures.reset();
        mParts.reset();
        mMover->Disable();
    }
    // The camera at eye looking at the car's middle.
    void Look(bVector3 eye, bVector3 at = bVector3(0.0f, 0.0f, 0.7f)) {
        bMatrix4 look;
        eCreateLookAtMatrix(&look, eye, at, bVector3(0.0f, 0.0f, 1.0f));
        Player1Camera->SetCameraMatrix(look, 1.0f);
        Player1Camera->SetCameraMatrix(look, 1.0f);
        // Recomputes the view from the new camera, so that the pixel size and visibility Render
        // asks for belong to this eye point. Call Look before drawing.
        eViewPlatInfo::CalculateViewMatricies(&View::sViews[EVIEW_PLAYER1], 0.0f, 0.0f, 0.0f);
    }
    // Finds a part by the hash of its full name, which carries the type's name in front: type 0
    // with "BODY" looks up "SAMPLE_BODY". A failed lookup is reported but null is still returned,
    // as a function with a result cannot use the ASSERT macros.
    const DBCarPart* Part(int type, int slot, const char* name) {
        const std::string full = std::string(type == 0 ? "SAMPLE_" : "TRAFFIC_") + name;
        const DBCarPart* p = CarPartDB.GetFirstCarPart("test", type, slot, bStringHash(full.c_str()), -1);
        EXPECT_NE(p, nullptr) << full;
        return p;
    }
    // The usual car: body, rear bumper with its markers, front window and exhaust. It has no base,
    // spoiler or wheels; tests that need those add them before building the CarRenderInfo. Exhaust
    // kit 0 counts as stock, while 5 sends the tips to the markers.
    RideInfo Ride(int type = 0, u16 exhaustKit = 0) {
        RideInfo ride(type, 0, 0, 0, nullptr);
        ride.SetCarPart(CARSLOTID_BODY, Part(type, CARSLOTID_BODY, "BODY"));
        ride.SetCarPart(CARSLOTID_BUMPER_REAR, Part(type, CARSLOTID_BUMPER_REAR, "BUMPER_REAR"));
        ride.SetCarPart(CARSLOTID_WINDOW_FRONT, Part(type, CARSLOTID_WINDOW_FRONT, "WINDOW_FRONT"));
        ride.SetCarPart(CARSLOTID_EXHAUST, Part(type, CARSLOTID_EXHAUST, "EXHAUST"));
        ride.GetPart(CARSLOTID_EXHAUST)->mKit = exhaustKit; // as the kit's installation sets it
        // Opens the whole range A to E, so the LOD that Render picks is the count from its size
        // table, not a limit of the car.
        ride.mMinLod = CARPART_LOD_A;
        ride.mMaxLod = CARPART_LOD_E;
        return ride;
    }
    // Draws at the origin with identity matrices, so a queued matrix equals the part's own
    // placement on the car. The wheel matrices are null, which makes Render return after the body
    // parts; tests of tyres call Render themselves.
    int Draw(CarRenderInfo& info) {
        const bVector3 pos(0.0f, 0.0f, 0.0f);
        return info.Render(&View::sViews[EVIEW_PLAYER1], &pos, &mIdentity, &mIdentity, nullptr, nullptr, nullptr, 0, 0,
                           0, 0, 1.0f);
    }
    // What the last draws queued, in the order of the buckets.
    static std::vector<Queued> Drawn() {
        // The buckets are grouped by texture, so this order is not the order of submission. Tests
        // therefore pick entries by solid name or by flag. Reading does not empty the buckets.
        std::vector<Queued> out;
        for (const eTextureBucketList& list : g_TextureBucketList)
            for (const eTextureBucket* b = list.mHead; b; b = b->mNext)
                for (const eDataRender* r = b->mHead; r; r = r->mNext)
                    out.push_back({r->mSolid->GetName(), r->mFlags, r->mMatrix, b->mTexture[0], r->mLightContext});
        return out;
    }
    static std::vector<Queued> Of(const std::vector<Queued>& all, const char* solid) {
        std::vector<Queued> out;
        for (const Queued& q : all)
            if (q.mSolid == solid) out.push_back(q);
        return out;
    }

    std::unique_ptr<TestViewMover> mMover;
    std::unique_ptr<LoadedBundle> mParts;
    std::unique_ptr<Bundle> mTextures, mSolids;
    bMatrix4 mIdentity;
};

TEST_F(CarDrawing, ACameraInsideTheCarAtLodZeroSeesNothingOfIt) {
    RideInfo ride = Ride();
    CarRenderInfo info(&ride);
    // From the driver's seat: inside the box once raised by half a metre.
    Look(bVector3(0.3f, 0.3f, 0.6f), bVector3(5.0f, 0.3f, 0.6f));
    // The eye at z 0.6 is raised to 1.1, under the roof at 1.4, and is about 0.73 m from the car's
    // origin, so both the distance and the box test hold. The body LOD is still 0 afterwards
    // because PreRender chose it before the cull.
    EXPECT_EQ(Draw(info), 0);
    EXPECT_EQ(info.mBodyLOD, 0);
    EXPECT_TRUE(Drawn().empty());
    // Just outside the box and still at LOD 0 within 4 m: drawn.
    Look(bVector3(-2.6f, 0.0f, 0.8f));
    // At x -2.6 the eye is beyond the box's end at -2 yet only about 2.7 m away, so it is the box
    // test and not the 4 m limit that lets the car through.
    EXPECT_EQ(Draw(info), 1);
    EXPECT_EQ(info.mBodyLOD, 0);
    EXPECT_EQ(Of(Drawn(), "CAR_BODY").size(), 1u);
}

TEST_F(CarDrawing, TheFlashsOffPhaseDrawsNothingYetCountsAsDrawn) {
    RideInfo ride = Ride();
    CarRenderInfo info(&ride);
    Look(bVector3(-10.0f, 0.0f, 2.0f));
    // Render skips the car while the timer is above zero and does not advance it; UpdateFlashing
    // does that. The return is 1 because the car was in view and the flash hid it.
    info.mFlashing = 1;
    info.mFlashTimer = 0.01f; // off
    EXPECT_EQ(Draw(info), 1);
    EXPECT_TRUE(Drawn().empty());
    // The timer runs on into the on phase and wraps from 0.05 back to -0.07.
    info.UpdateFlashing(0.05f);
    // 0.01 + 0.05 = 0.06 is past the 0.05 limit, so a whole cycle of 0.12 is taken off. The excess
    // is carried over, giving -0.06 and not -0.07.
    EXPECT_NEAR(info.mFlashTimer, -0.06f, 1e-6f);
    EXPECT_EQ(Draw(info), 1);
    EXPECT_EQ(Of(Drawn(), "CAR_BODY").size(), 1u);
}

TEST_F(CarDrawing, TrafficTakesItsOwnTyreLodTableAndExactlyItsFlags) {
    // A mid-distance car: between 20 and 100 pixels across.
    Look(bVector3(-40.0f, 0.0f, 3.0f));
    const bVector3 pos(0.0f, 0.0f, 0.0f);
    // Uses a 3 m radius to check that the camera distance falls in the intended band; the LODs
    // themselves come from the car's own radius.
    const int size = View::sViews[EVIEW_PLAYER1].GetPixelSize(&pos, 3.0f);
    ASSERT_GT(size, 20);
    ASSERT_LE(size, 100);
    struct Case {
        int mType;
        int mBody, mTire;
        u32 mFlags;
    } cases[] = {{0, 2, 2, 0u}, {1, 2, 0, 0x80000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mType);
        RideInfo ride = Ride(c.mType);
        CarRenderInfo info(&ride);
        EXPECT_EQ(Draw(info), 1);
        EXPECT_EQ(info.mBodyLOD, c.mBody);
        EXPECT_EQ(info.mTireLOD, c.mTire);
        const std::vector<Queued> body = Of(Drawn(), "CAR_BODY");
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].mFlags, c.mFlags);
        eFlushTextureBucketList();
    }
}

TEST_F(CarDrawing, AStockExhaustIsDrawnWithTheBodyAndAKitOneAtTheThreeMarkers) {
    Look(bVector3(-10.0f, 0.0f, 2.0f));
    {
        RideInfo ride = Ride(0, 0);
        CarRenderInfo info(&ride);
        ASSERT_EQ(Draw(info), 1);
        const std::vector<Queued> tips = Of(Drawn(), "CAR_EXHAUST");
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_FLOAT_EQ(tips[0].mMatrix->v3.x, 0.0f); // the body's own place
        // Without this flush the stock tip would still be queued and the kit car below would count
        // four.
        eFlushTextureBucketList();
    }
    // Any kit but 0 and 11 leaves the ordinary slot loop and is drawn once per marker found. The
    // markers come from the bumper, and the body must have a shown model at this LOD.
    RideInfo ride = Ride(0, 5);
    CarRenderInfo info(&ride);
    ASSERT_EQ(Draw(info), 1);
    const std::vector<Queued> tips = Of(Drawn(), "CAR_EXHAUST");
    ASSERT_EQ(tips.size(), 3u);
    int mirrored = 0;
    for (const Queued& t : tips) {
        EXPECT_FLOAT_EQ(t.mMatrix->v3.x, -2.0f);
        EXPECT_FLOAT_EQ(t.mMatrix->v3.z, 0.3f);
        // 0x40000 is the mirror flag, which Render sets for the second of its three exhaust
        // markers, the right one.
        if (t.mFlags & 0x40000u) {
            ++mirrored;
            EXPECT_FLOAT_EQ(t.mMatrix->v3.y, -0.5f); // the right-hand tip
        }
    }
    EXPECT_EQ(mirrored, 1);
}

TEST_F(CarDrawing, AWindowOfACarWithVinylsIsDrawnAgainInTheSkin) {
    Look(bVector3(-10.0f, 0.0f, 2.0f));
    const TextureInfo* glass = GetTextureInfo(bStringHash("WINDOW_FRONT"), false, false);
    const TextureInfo* skin = GetTextureInfo(bStringHash("samplecar_SKIN1"), false, false);
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(skin, nullptr);
    {
        RideInfo plain = Ride();
        CarRenderInfo info(&plain);
        ASSERT_EQ(Draw(info), 1);
        const std::vector<Queued> window = Of(Drawn(), "CAR_WINDOW");
        ASSERT_EQ(window.size(), 1u);
        EXPECT_EQ(window[0].mTexture, glass);
        eFlushTextureBucketList();
    }
    RideInfo ride = Ride();
    // A single vinyl layer is enough for HasVinyls, and that alone turns on the second window
    // pass.
    ride.InsertVinylLayer(0);
    ASSERT_TRUE(ride.HasVinyls());
    CarRenderInfo info(&ride);
    ASSERT_EQ(Draw(info), 1);
    const std::vector<Queued> window = Of(Drawn(), "CAR_WINDOW");
    ASSERT_EQ(window.size(), 2u);
    // The two passes have different textures and so may come out of the buckets in either order.
    // The skinned one is recognised by its flag 0x8000000.
    const Queued& first = window[0].mFlags & 0x8000000u ? window[1] : window[0];
    const Queued& second = window[0].mFlags & 0x8000000u ? window[0] : window[1];
    EXPECT_EQ(first.mTexture, glass);
    EXPECT_EQ(second.mTexture, skin);
    EXPECT_NE(second.mFlags & 0x8000000u, 0u);
    // The skinned pass drops the damageable glass flag 0x400000 that the plain window pass
    // carries.
    EXPECT_EQ(second.mFlags & 0x400000u, 0u);
    // This compares addresses: Render makes a second frame matrix for the biased copy, while the
    // first pass shares the body's.
    EXPECT_NE(second.mMatrix, first.mMatrix); // biased towards the camera
    // The window goes back to its own table for the next draw.
    EXPECT_EQ(info.GetModel(CARSLOTID_WINDOW_FRONT, info.mBodyLOD)->GetReplacementTextureTable(), &info.mWindowTextures);
}

using CarLightFlares = CarDrawing;

TEST_F(CarLightFlares, EachLightMarkerGivesOneFlareAndAReverseLightComesFromOneSlot) {
    RideInfo bare = Ride();
    CarRenderInfo none(&bare);
    EXPECT_EQ(none.GetNumLightFlares(), 0); // no base model: the flares wait for one

    RideInfo ride = Ride();
    ride.SetCarPart(CARSLOTID_BASE, Part(0, CARSLOTID_BASE, "BASE"));
    CarRenderInfo info(&ride);
    // Listed in the order the flares are made: the bumper's slot comes before the base's, and the
    // base's markers keep their own order. The base's REVERSE_LEFT would be at x -2.0.
    struct Want {
        const char* mMarker;
        int mType, mFlags;
        float mX;
    } want[] = {
        {"REVERSE_LEFT", 3, 4, -2.1f}, // the bumper's: slots are walked from the top, the base's copy is left
        {"HEADLIGHT_LEFT", 0, 4, 2.0f},
        {"COPLIGHTRED", 5, 2, 0.0f},
    };
    for (int pass = 0; pass < 2; ++pass) { // made again, not added to
        ASSERT_EQ(info.GetNumLightFlares(), 3);
        for (int i = 0; i < 3; ++i) {
            const eLightFlare* f = info.GetLightFlare(i);
            SCOPED_TRACE(want[i].mMarker);
            EXPECT_EQ(f->mNameHash, bStringHash(want[i].mMarker));
            EXPECT_EQ(f->mType, want[i].mType);
            EXPECT_EQ(f->mFlags, want[i].mFlags);
            EXPECT_FLOAT_EQ(f->mPosition[0], want[i].mX);
            EXPECT_FLOAT_EQ(f->mDirection[2], 1.0f); // the marker's z axis
        }
        info.CreateCarLightFlares();
    }
    // There are three flares, so index 3 is one past the end and gives null.
    EXPECT_EQ(info.GetLightFlare(3), nullptr);
    EXPECT_EQ(info.mNumLightFlaresRefused, 0);
}

TEST_F(CarDrawing, TheShadowWidensTheBoxAwayFromTheSunAndFadesWithHeight) {
    RideInfo ride = Ride();
    CarRenderInfo info(&ride);
    const bVector3 pos(0.0f, 0.0f, 0.0f);
    // No sun record: the sun stands low behind the car, so the shadow reaches forward.
    const bVector3 toSun = bNormalize(bVector3(-16384.0f, 0.0f, 7000.0f));
    // The sun's x is about -0.92, so the grid's centre moves forward by a third of that, 0.31. The
    // box's half length of 2 grows to 2.28, and x runs from about -1.97 to 2.59.
    const float x0 = -toSun.x / 3.0f - 2.0f * 1.14f, x1 = -toSun.x / 3.0f + 2.0f * 1.14f;
    const struct {
        float mGround;
        // The car stays at z 0 while the ground moves. Ground above or level with it gives the
        // full 0x5A, which is 90. At -0.35 the height is half of the 0.7 m fade, so 45 remains; at
        // 0.7 m and beyond nothing does.
        int mAlpha;
    } heights[] = {{0.2f, 0x5A}, {0.0f, 0x5A}, {-0.35f, 45}, {-0.7f, 0}, {-3.0f, 0}};
    for (const auto& k : heights) {
        // The grid is built directly, not through Render, because Render sets the ground height to
        // the car's own z and would overwrite this value.
        info.mGroundHeight = k.mGround;
        CarRenderInfo::ShadowGrid grid;
        info.BuildAmbientShadow(&pos, &mIdentity, grid);
        SCOPED_TRACE(k.mGround);
        EXPECT_EQ(grid.mAlpha, k.mAlpha);
        EXPECT_FALSE(grid.mCarSpace);
        // Vertices 0 and 15 are opposite corners of the 4 by 4 grid, so together they give its
        // extent. The sun has no y part, which leaves y at plus and minus the half width of 1
        // times 1.12.
        EXPECT_NEAR(grid.mVertices[0].x, x0, 1e-5f);
        EXPECT_NEAR(grid.mVertices[15].x, x1, 1e-5f);
        EXPECT_NEAR(grid.mVertices[0].y, -1.12f, 1e-5f);
        EXPECT_NEAR(grid.mVertices[15].y, 1.12f, 1e-5f);
        EXPECT_FLOAT_EQ(grid.mVertices[5].z, k.mGround); // on the ground, not at the car
        EXPECT_FLOAT_EQ(grid.mUV[15][0], 1.0f);
    }
    // In the front end the grid stays in the car's plane, at its floor.
    int (*flow)() = gCarHooks.mGameFlowState;
    // A game flow state of 3 makes CarInFrontEnd true here. The hook is global, so the saved one
    // is put back as soon as the grid is built, before the checks.
    gCarHooks.mGameFlowState = [] { return 3; };
    info.mGroundHeight = 0.0f;
    info.mShadowFloorOffset = 0.4f;
    CarRenderInfo::ShadowGrid grid;
    info.BuildAmbientShadow(&pos, &mIdentity, grid);
    gCarHooks.mGameFlowState = flow;
    EXPECT_TRUE(grid.mCarSpace);
    EXPECT_FLOAT_EQ(grid.mVertices[5].z, -0.4f);
}

TEST_F(CarDrawing, AKitSpoilerSitsOnTheBasesMountAndAStockOneInPlace) {
    Look(bVector3(-10.0f, 0.0f, 2.0f));
    for (u16 kit : {u16(0), u16(2)}) {
        RideInfo ride = Ride();
        // Both cars get the base, so the mount marker is there in either case and the kit number
        // alone decides where the spoiler goes.
        ride.SetCarPart(CARSLOTID_BASE, Part(0, CARSLOTID_BASE, "BASE"));
        ride.SetCarPart(CARSLOTID_SPOILER, Part(0, CARSLOTID_SPOILER, "SPOILER"));
        ride.GetPart(CARSLOTID_SPOILER)->mKit = kit;
        CarRenderInfo info(&ride);
        ASSERT_EQ(Draw(info), 1);
        const std::vector<Queued> spoiler = Of(Drawn(), "CAR_SPOILER");
        ASSERT_EQ(spoiler.size(), 1u) << kit;
        EXPECT_FLOAT_EQ(spoiler[0].mMatrix->v3.x, kit ? -1.8f : 0.0f);
        EXPECT_FLOAT_EQ(spoiler[0].mMatrix->v3.z, kit ? 1.3f : 0.0f);
        eFlushTextureBucketList();
    }
}

TEST_F(CarDrawing, ADamagedFrontZoneDrawsTheWindscreenCracked) {
    Look(bVector3(-10.0f, 0.0f, 2.0f));
    const TextureInfo* whole = GetTextureInfo(bStringHash("WINDOW_FRONT"), false, false);
    const TextureInfo* cracked = GetTextureInfo(bStringHash("WINDOW_DAMAGE0"), false, false);
    ASSERT_NE(cracked, nullptr);
    RideInfo ride = Ride();
    CarRenderInfo info(&ride);
    const struct {
        unsigned mFrontLevel;
        const TextureInfo* mTexture;
        u32 mCrackedFlag;
    } frames[] = {{0, whole, 0}, {1, cracked, 0x80}, {5, cracked, 0x80}, {0, whole, 0}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.mFrontLevel);
        // The damage state packs three bits per zone, so the level is shifted by three times the
        // zone's number and can be at most 7.
        info.SetDamageInfo(DamageZone::Info(f.mFrontLevel << (3 * DamageZone::DZ_FRONT)));
        ASSERT_EQ(Draw(info), 1);
        const std::vector<Queued> window = Of(Drawn(), "CAR_WINDOW");
        ASSERT_EQ(window.size(), 1u);
        // Levels 1 and 5 show the same glass, because the front window is given one cracked
        // texture for both degrees of damage. The last frame goes back to 0 to show that the
        // damage can be undone.
        EXPECT_EQ(window[0].mTexture, f.mTexture);
        EXPECT_EQ(window[0].mFlags & 0x80u, f.mCrackedFlag);
        eFlushTextureBucketList();
    }
}

TEST_F(CarDrawing, TyresTheCameraCannotSeeAreLeftOut) {
    const bVector3 pos(0.0f, 0.0f, 0.0f);
    const bMatrix4 wheels[4] = {mIdentity, mIdentity, mIdentity, mIdentity};
    // Flushes first, so the count covers this draw alone. The same matrices serve as steering and
    // spin; the cars here have no brake parts, so no brakes are queued.
    auto tyres = [&](CarRenderInfo& info) {
        eFlushTextureBucketList();
        EXPECT_EQ(info.Render(&View::sViews[EVIEW_PLAYER1], &pos, &mIdentity, &mIdentity, wheels, wheels, wheels, 0, 0,
                              0, 0, 1.0f),
                  1);
        return Of(Drawn(), "CAR_WHEEL").size();
    };
    RideInfo ride = Ride();
    ride.SetCarPart(CARSLOTID_WHEEL_FRONT, Part(0, CARSLOTID_WHEEL_FRONT, "WHEEL"));
    CarRenderInfo info(&ride);
    // With no ecar record every tyre sits at the car's origin. From the side
    // at eye height all four show; from high above the right-hand side the
    // left tyres (well inboard of the camera, below it) are gone.
    Look(bVector3(0.0f, -10.0f, 0.3f));
    EXPECT_EQ(tyres(info), 4u);
    Look(bVector3(0.0f, -3.0f, 10.0f));
    EXPECT_EQ(tyres(info), 2u);
    // Negative y is the car's right, so a camera at y -3 loses the left pair. Render's wheel order
    // is front left, front right, rear right, rear left.
    EXPECT_FALSE(info.mPartCuller.IsVisible(CULLABLE_CAR_PART_TIRE_FL));
    EXPECT_FALSE(info.mPartCuller.IsVisible(CULLABLE_CAR_PART_TIRE_RL));
    // A ghost is drawn whole.
    RideInfo ghost;
    // The camera has not moved from the high position that cost the ordinary car two tyres. The
    // ghost usage is passed to the culler, and all four are kept.
    ghost.Init(0, CARRENDERUSAGE_GHOST, 0, 0, 0, nullptr);
    ghost.SetCarPart(CARSLOTID_BODY, Part(0, CARSLOTID_BODY, "BODY"));
    ghost.SetCarPart(CARSLOTID_WHEEL_FRONT, Part(0, CARSLOTID_WHEEL_FRONT, "WHEEL"));
    ghost.mMinLod = CARPART_LOD_A;
    ghost.mMaxLod = CARPART_LOD_E;
    CarRenderInfo ghostInfo(&ghost);
    EXPECT_EQ(tyres(ghostInfo), 4u);
}

TEST_F(CarDrawing, ALoweredRideTiltsItsTyresInCloseUpOnly) {
    const bVector3 pos(0.0f, 0.0f, 0.0f);
    const bMatrix4 wheels[4] = {mIdentity, mIdentity, mIdentity, mIdentity};
    RideInfo ride = Ride();
    ride.SetCarPart(CARSLOTID_WHEEL_FRONT, Part(0, CARSLOTID_WHEEL_FRONT, "WHEEL"));
    // Ride height 0 lowers by a quarter of the half setting: 0.125, with no
    // ecar camber of its own. 65,536 x 7 x 0.125 / 360 = 159.3, cut to 159.
    const float tilt = std::sin(159.0f * 6.2831853f / 65536.0f), drop = 0.03f * 0.125f;
    // Heights of 0.5 and above give no tilt: raising the ride does not lean the wheels the other
    // way. The three distances give tyre LODs 1, 0 and 2, and camber is applied up to LOD 1.
    const struct {
        float mHeight;
        bVector3 mEye;
        int mTireLOD;
        float mTilt, mDrop;
    } cases[] = {{0.0f, bVector3(0.0f, -10.0f, 0.3f), 1, tilt, drop},
                 {0.5f, bVector3(0.0f, -10.0f, 0.3f), 1, 0.0f, 0.0f},
                 {0.7f, bVector3(0.0f, -10.0f, 0.3f), 1, 0.0f, 0.0f},
                 {0.0f, bVector3(0.0f, -4.0f, 0.3f), 0, tilt, drop},
                 {0.0f, bVector3(-40.0f, 0.0f, 3.0f), 2, 0.0f, 0.0f}}; // far off: upright
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mHeight);
        SCOPED_TRACE(c.mTireLOD);
        ride.SetRideHeight(c.mHeight);
        CarRenderInfo info(&ride);
        Look(c.mEye);
        eFlushTextureBucketList();
        EXPECT_EQ(info.Render(&View::sViews[EVIEW_PLAYER1], &pos, &mIdentity, &mIdentity, wheels, wheels, wheels, 0, 0,
                              0, 0, 1.0f),
                  1);
        EXPECT_EQ(info.mTireLOD, c.mTireLOD);
        const std::vector<Queued> tyres = Of(Drawn(), "CAR_WHEEL");
        // The culler may leave out some tyres, so the number is not fixed, but an empty list would
        // let the loop below pass without checking anything.
        ASSERT_FALSE(tyres.empty());
        for (const Queued& q : tyres) {
            // About the axle's x: the y axis leans into z, and the wheel sits lower.
            EXPECT_NEAR(std::fabs(q.mMatrix->v1.z), c.mTilt, 1e-5f);
            // The drop is 0.03 x 0.125 = 0.00375 m and has the same sign on both sides. The tilt
            // above is compared without its sign, because left wheels are turned about z and that
            // negates their y axis.
            EXPECT_NEAR(q.mMatrix->v3.z, -c.mDrop, 1e-6f);
        }
    }
}

TEST_F(CarDrawing, TheFrontEndPassDrawsOnlyCarsWithARenderStateThatAreSwitchedOn) {
    Look(bVector3(-10.0f, 0.0f, 2.0f));
    RideInfo ride = Ride();
    // A car made without a RideInfo has no render state. It exists during every pass below, which
    // must step over it.
    FrontEndRenderingCar empty(nullptr, 0);
    FrontEndRenderingCar shown(&ride, 1);
    shown.mFloorOffset = 0.25f;
    View* view = &View::sViews[EVIEW_PLAYER1];
    const struct {
        bool mRendering;
        int mDrawCars;
        size_t mBodies;
    } cases[] = {{true, 1, 1}, {false, 1, 0}, {true, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mRendering << " " << c.mDrawCars);
        eFlushTextureBucketList();
        if (c.mRendering) shown.EnableCarRendering();
        else shown.DisableCarRendering();
        // DrawCars is a global switch, so it is set back to 1 straight after the two passes,
        // before the check. At 0, Render returns before it queues any model.
        DrawCars = c.mDrawCars;
        RenderFrontEndCars(view, 0, 0);
        RenderFrontEndCarHighlights(view, 0);
        DrawCars = 1;
        EXPECT_EQ(Of(Drawn(), "CAR_BODY").size(), c.mBodies);
    }
    // The floor offset was set after the car was constructed, so a later call has carried it into
    // the render state, where the shadow grid reads it.
    EXPECT_FLOAT_EQ(shown.GetRenderInfo()->mShadowFloorOffset, 0.25f);
    EXPECT_EQ(empty.GetRenderInfo(), nullptr);
}

// A car is lit by the car rig in the sun and sky's car colours: every part it
// queues carries the one light context, whose key light is the car sun colour
// and follows it when the track's collection changes it.
TEST_F(CarDrawing, EveryPartIsLitByTheSunAndSkysCarColours) {
    Look(bVector3(-10.0f, 0.0f, 2.0f));
    RideInfo ride = Ride();
    ride.SetCarPart(CARSLOTID_WHEEL_FRONT, Part(0, CARSLOTID_WHEEL_FRONT, "WHEEL"));
    CarRenderInfo info(&ride);
    const bVector3 pos(0.0f, 0.0f, 0.0f);
    const bMatrix4 wheels[4] = {mIdentity, mIdentity, mIdentity, mIdentity};
    SunAndSky& sky = SunAndSky::Get();
    // The sky is a shared singleton, so the test copies it and restores it at the end. The checks
    // in between are EXPECTs, which do not leave the test early and skip that restore.
    const SunAndSky before = sky;
    sky.SetAngles(225.0f, 40.0f, 35.0f);
    auto key = [&](const bVector4& sun) {
        sky.SetColours(sun, 1.0f, bVector4(0.3f, 0.3f, 0.3f, 1.0f), 1.0f, 1.0f);
        eFlushTextureBucketList();
        EXPECT_EQ(info.Render(&View::sViews[EVIEW_PLAYER1], &pos, &mIdentity, &mIdentity, wheels, wheels, wheels, 0, 0,
                              0, 0, 1.0f),
                  1);
        const std::vector<Queued> drawn = Drawn();
        EXPECT_EQ(Of(drawn, "CAR_WHEEL").size(), 4u);
        // The first queued draw's light is the reference. Entries whose solid name does not begin
        // with CAR_ are left out of the comparison.
        const eLightContext* light = drawn.empty() ? nullptr : drawn[0].mLight;
        for (const Queued& q : drawn) {
            if (q.mSolid.rfind("CAR_", 0) == 0) {
                EXPECT_EQ(q.mLight, light) << q.mSolid;
            }
        }
        // With no light to read, the negative colour makes the comparisons below fail instead of
        // dereferencing null.
        if (light == nullptr) return bVector4(-1.0f, -1.0f, -1.0f, 0.0f);
        const float(*rows)[4] = light->mColours.Rows();
        return bVector4(rows[0][0], rows[0][1], rows[0][2], 0.0f);
    };
    // The rig's key light is the sun at 0.9.
    const bVector4 noon = key(bVector4(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_NEAR(noon.x, 0.9f, 1e-4f);
    EXPECT_NEAR(noon.z, 0.9f, 1e-4f);
    // Render builds a fresh light context for each draw, so the new sun colour shows at once: 0.9
    // x 0.6 = 0.54 and 0.9 x 0.3 = 0.27.
    const bVector4 dusk = key(bVector4(1.0f, 0.6f, 0.3f, 1.0f));
    EXPECT_NEAR(dusk.x, 0.9f, 1e-4f);
    EXPECT_NEAR(dusk.y, 0.54f, 1e-4f);
    EXPECT_NEAR(dusk.z, 0.27f, 1e-4f);
    sky = before;
}

} // namespace
