// A car's lights: the light bits by name, the textures the bits choose, and
// the glows at the light markers of one car seen from ahead in view 1 (their
// intensities, the cop lights' flicker and the player's own car from inside),
// read back through the flare drawing's quad observer.
#include "cars/rendering/car_lights.h"

#include "cars/data/car_part_db.h"
#include "cars/rendering/car_render_info.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "render/assets/solid.h"
#include "render/assets/texture_pack.h"
#include "render/engine/frame_memory.h"
#include "render/engine/render_test_support.h"
#include "render/engine/screen_quad.h"
#include "render/engine/submission.h"
#include "render/engine/view.h"
#include "render/engine/view_test_mover.h"
#include "render/shading/light_flare.h"
#include "render/shading/light_material.h"
#include "render/shading/render_maths.h"
#include "sim/iface/vehicle_fx.h"
#include "sim/sim/car_render_packets.h"
#include "tools/cars/car_info_writer.h"
#include "tools/render/solid_writer.h"
#include "tools/render/texture_pack_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Attribute keys, hashed from their names, under which PartBundle files the values of each part it
// writes.
const u32 kSelector = bStringHash("PART_NAME_SELECTOR");
const u32 kPieces = bStringHash("PART_NAME_OFFSETS");
const u32 kPartId = bStringHash("PARTID_UPGRADE_GROUP");
const u32 kModelTable = bStringHash("MODEL_TABLE_OFFSET");

// A car type and a cop type sharing a body and a base that carries the light markers.
std::vector<uint8_t> PartBundle() {
    kltools::ChunkWriter w;
    // The order of the two entries makes LIGHTCAR type 0 and LIGHTCOP type 1. The name hashes
    // below, the type given to each part and Ride all count on that order.
    kltools::WriteCarTypesChunk(w, {{"LIGHTCAR", "lightcar", 0xABCD1001u, 0, 0, 0, 0, false},
                                    {"LIGHTCOP", "lightcop", 0xABCD1002u, 0, 1, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    // Only the base and body slots are given a list, holding the car's own type; the lists of the
    // other slots stay empty.
    for (int s : {CARSLOTID_BASE, CARSLOTID_BODY}) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    kltools::CarPartPackSpec p;
    p.mCarTypeNameHashes = {bStringHash("LIGHTCAR"), bStringHash("LIGHTCOP")};
    // Adds a part together with its own model table. The table goes in first, so size() - 1 is the
    // index of the one just added: 0 for the first part, 3 for the fourth.
    auto part = [&](u8 type, int id, const char* name, const char* stem) {
        CarPartModelTable t{};
        // Each entry starts out as 0xFFFFFFFF. The five l entries filled in next all name the same
        // solid, so it makes no difference which of them is picked.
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
    // Both types name the same two solids, so the car and the cop car carry identical markers.
    for (u8 type : {u8(0), u8(1)}) {
        part(type, CARPARTID_BASE, "BASE", "LIGHT_BASE");
        part(type, CARPARTID_BODY, "BODY", "LIGHT_BODY");
    }
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

// Makes a solid of one flat triangle at height hi[2], with its corners at (lo, lo), (hi, lo) and
// (lo, hi) in x and y.
kltools::SolidDesc Solid(const char* name, float lo[3], float hi[3], std::vector<kltools::SolidMarkerDesc> markers = {}) {
    kltools::SolidDesc s;
    s.mName = name;
    s.mTextures = {"PLAIN"};
    s.mVertices.resize(3);
    for (int i = 0; i < 3; ++i) {
        s.mVertices[i].mPosition[0] = i == 1 ? hi[0] : lo[0];
        s.mVertices[i].mPosition[1] = i == 2 ? hi[1] : lo[1];
        s.mVertices[i].mPosition[2] = hi[2];
    }
    s.mStrips = {{.mIndices = {0, 1, 2}}};
    // The box is taken from lo and hi, not from the vertices: all three lie at hi[2], so a box
    // around them would have no height.
    for (int i = 0; i < 3; ++i) s.mMin[i] = lo[i], s.mMax[i] = hi[i];
    s.mMarkers = std::move(markers);
    return s;
}

// The markers shine along their z axes: up, towards the camera above.
std::vector<uint8_t> SolidBundle() {
    float bodyLo[3] = {-2.0f, -1.0f, 0.0f}, bodyHi[3] = {2.0f, 1.0f, 1.4f};
    float smallLo[3] = {-0.1f, -0.1f, 0.0f}, smallHi[3] = {0.1f, 0.1f, 0.2f};
    kltools::SolidListDesc list;
    list.mSolids.push_back(Solid("LIGHT_BODY", bodyLo, bodyHi));
    std::vector<kltools::SolidMarkerDesc> m;
    // These nine markers share one point, so their position cannot explain a difference between
    // the intensities they are drawn with.
    for (const char* name : {"HEADLIGHT_LEFT", "HEADLIGHT_RIGHT", "BRAKELIGHT_LEFT", "BRAKELIGHT_RIGHT", "BRAKELIGHT_CENTRE",
                             "REVERSE_LEFT", "REVERSE_RIGHT", "COPLIGHTRED", "COPLIGHTBLUE"})
        m.push_back({name, 0, 0.0f, {2.0f, 0.0f, 0.6f}});
    // It shares the name but not the place of the first, so both glows are recorded under one hash
    // and can be compared as entries 0 and 1.
    m.push_back({"COPLIGHTRED", 0, 0.0f, {2.0f, 0.5f, 1.4f}}); // a second red one
    list.mSolids.push_back(Solid("LIGHT_BASE", smallLo, smallHi, m));
    kltools::ChunkWriter w;
    w.Pad(8);
    kltools::WriteSolidList(w, list);
    return w.Take();
}

std::vector<uint8_t> TextureBundle() {
    kltools::TexturePackDesc p;
    p.mName = "CARLIGHTPACK";
    p.mFileName = "CARLIGHT.BIN";
    p.mDataKey = bStringHash("CARLIGHTPACK");
    // PLAIN is the texture that Solid gives its triangles; each car type also gets a skin under
    // its own name.
    for (const char* n : {"PLAIN", "lightcar_SKIN1", "lightcop_SKIN1", "2PLAYERHEADLIGHT1"}) {
        kltools::TextureDesc t;
        t.mName = n;
        t.mImage = std::vector<uint8_t>(128, 7);
        p.mTextures.push_back(t);
    }
    // The flare textures are known here by hash alone, so the hash is set outright and the name
    // built from it is only a label.
    for (u32 hash : LightFlareData::kTextureHashes) {
        kltools::TextureDesc t;
        t.mName = "FLARE" + std::to_string(hash);
        t.mNameHash = hash;
        t.mImage = std::vector<uint8_t>(128, 0xFF);
        p.mTextures.push_back(t);
    }
    return kltools::TexturePackBundle(p);
}

// Keeps a loaded copy of a bundle for as long as the object lives. The name is kept as a bare
// pointer, so it must outlive the object, as the string literals used here do.
class Bundle {
public:
    Bundle(const std::vector<uint8_t>& bytes, const char* name) : mName(name), mSize(int(bytes.size())) {
        mMemory = bMalloc(mSize, bMallocAlignFlags(128));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(static_cast<bChunk*>(mMemory), mSize, mName);
    }
    ~Bundle() {
        // Unloading is handed the same memory that was loaded, so it has to come before the free.
        UnloadChunks(static_cast<bChunk*>(mMemory), mSize, mName);
        bFree(mMemory);
    }

private:
    const char* mName;
    int mSize;
    void* mMemory;
};

// The intensity each marker's glow was drawn with: its quad's alpha over the entry's.
std::map<u32, std::vector<float>> gDrawn;
// Appends in draw order under the marker's name hash. The alpha is a whole byte, so the ratio is
// slightly coarse and the tests compare it within 0.01: with an entry alpha of 200, a drawn 140
// reads as 0.7.
void Observe(const View*, const eLightFlare* flare, int entry, const ePoly& poly, TextureInfo*) {
    const float alpha = float(poly.mColours[0] & 0xFF);
    gDrawn[flare->mNameHash].push_back(alpha / QueryLightFlareParams(entry)->mAlpha);
}

// A view mover whose answer to whether the view is outside the car can be switched by a test; it
// starts outside.
class InsideMover : public TestViewMover {
public:
    using TestViewMover::TestViewMover;
    bool IsOutsidePOV() const override { return mOutside; }
    bool mOutside = true;
};

// Loads the three bundles and sets up view 1 for each test. Textures are loaded before the solids
// that name them, and TearDown unloads in the reverse order. The observer goes in last, on an
// emptied record, so a test sees only the quads of its own passes.
class CarLights : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::Get();
        mMover = std::make_unique<InsideMover>(EVIEW_PLAYER1, Player1Camera);
        mMover->Enable();
        elInit();
        eInitModels();
        InitCarRenderPools();
        mParts = std::make_unique<LoadedBundle>(PartBundle(), "GLOBAL\\GLOBALB.BUN");
        mTextures = std::make_unique<Bundle>(TextureBundle(), "CARLIGHTT.BUN");
        mSolids = std::make_unique<Bundle>(SolidBundle(), "CARLIGHTS.BUN");
        bIdentity(&mIdentity);
        eAllocateFrameMallocBuffers(eGetDesiredFrameMallocBufferSize(false), 0);
        // The camera 10 m above the lights, looking down the way they shine.
        bMatrix4 look;
        // The view runs along z, so z cannot serve as the up vector as well; x takes its place.
        eCreateLookAtMatrix(&look, bVector3(2.0f, 0.0f, 10.0f), bVector3(2.0f, 0.0f, 0.0f), bVector3(1.0f, 0.0f, 0.0f));
        Player1Camera->SetCameraMatrix(look, 1.0f);
        Player1Camera->SetCameraMatrix(look, 1.0f);
        eViewPlatInfo::CalculateViewMatricies(&View::sViews[EVIEW_PLAYER1], 0.0f, 0.0f, 0.0f);
        eInitLightFlarePool();
        gDrawn.clear();
        gLightFlareQuadObserver = Observe;
    }
    void TearDown() override {
        // The observer is a global pointer, so left in place it would go on recording for whatever
        // draws flares after this test.
        gLightFlareQuadObserver = nullptr;
        eFreeFrameMallocBuffers();
        mSolids.reset();
        mTextures.reset();
        mParts.reset();
        mMover->Disable();
    }
    // Makes a ride with its base and body set by hand. Type 0 takes the LIGHTCAR_ names and any
    // other type the LIGHTCOP_ ones. A part that is not found fails the test but does not stop it,
    // and the null is still passed on.
    RideInfo Ride(int type, CarRenderUsage usage = CARRENDERUSAGE_AI_RACER) {
        RideInfo ride(type, 0, 0, 0, nullptr);
        ride.Init(type, usage, 0, 0, 0, nullptr);
        const char* prefix = type == 0 ? "LIGHTCAR_" : "LIGHTCOP_";
        for (auto [slot, name] : {std::pair{int(CARSLOTID_BASE), "BASE"}, std::pair{int(CARSLOTID_BODY), "BODY"}}) {
            // The bundle stores just BASE or BODY, while the lookup goes by the hash of the full
            // name, such as LIGHTCAR_BASE.
            const std::string full = std::string(prefix) + name;
            const DBCarPart* p = CarPartDB.GetFirstCarPart("test", type, slot, bStringHash(full.c_str()), -1);
            EXPECT_NE(p, nullptr) << full;
            ride.SetCarPart(slot, p);
        }
        ride.mMinLod = CARPART_LOD_A;
        ride.mMaxLod = CARPART_LOD_E;
        return ride;
    }
    // Draws one pass of flares for a car at the origin and returns what RenderFlaresOnCar reports.
    // The record is emptied first, so Of reads this pass alone.
    int Flares(CarRenderInfo& info, int filter = 0) {
        gDrawn.clear();
        const bVector3 pos(0.0f, 0.0f, 0.0f);
        return info.RenderFlaresOnCar(&View::sViews[EVIEW_PLAYER1], &pos, &mIdentity, 0, 0, filter, 0);
    }
    // Gives the i-th intensity recorded for a marker name, or -1 when there was no such quad. This
    // keeps a light that was not drawn apart from one drawn at intensity 0.
    static float Of(const char* marker, size_t i = 0) {
        auto it = gDrawn.find(bStringHash(marker));
        return it == gDrawn.end() || it->second.size() <= i ? -1.0f : it->second[i];
    }

    std::unique_ptr<InsideMover> mMover;
    std::unique_ptr<LoadedBundle> mParts;
    std::unique_ptr<Bundle> mTextures, mSolids;
    bMatrix4 mIdentity;
};

TEST(VehicleFXMaps, NamesFindTheirMasks) {
    // One name can stand for several lights: 0x38 is the bits 0x8, 0x10 and 0x20 together.
    EXPECT_EQ(VehicleFX::LookupID(UCrc32("LIGHT_BRAKELIGHTS")), 0x38u);
    EXPECT_EQ(VehicleFX::LookupID(UCrc32("LIGHT_COPWHITE")), 0x4000u);
    EXPECT_EQ(VehicleFX::LookupID(UCrc32("LIGHT_NOSUCHLIGHT")), 0u);
    EXPECT_EQ(VehicleFX::LookupID(UCrc32("")), 0u); // the terminating entry is not a name
}

TEST(CopLightFlicker, RedAndBlueStrobeAlikeForEveryLightWhiteFollowsItsOwn) {
    // The white light's squared sine repeats every pi / 24 s, about 0.131 s, so steps of 0.037 s
    // take three or four samples in each cycle.
    for (float t = 0.0f; t < 2.0f; t += 0.037f) {
        EXPECT_EQ(coplightflicker2(0, 0, t), coplightflicker2(0, 5, t)) << t;
        const float red = coplightflicker2(0, 0, t), blue = coplightflicker2(1, 0, t);
        EXPECT_GE(red, 0.0f);
        EXPECT_LE(blue, 1.0f);
        const float s = std::sin(24.0f * t + 1.5707963f);
        EXPECT_NEAR(coplightflicker2(2, 1, t), s * s * coplightflicker(t, 1), 1e-5f);
    }
    EXPECT_NEAR(coplightflicker(0.0f, 0), 1.0f, 1e-6f);
}

TEST(HeadlightPatch, FadesOutBetweenNinetyAndOneHundredTenMetres) {
    // Between 90 and 110 m the alpha falls by 128 / 20 = 6.4 a metre: 95 m gives 128 - 5 * 6.4 =
    // 96, and 109 m gives 6.4, which ends up as 6.
    const struct {
        float mDistance;
        int mAlpha;
    } cases[] = {{10.0f, 128}, {90.0f, 128}, {95.0f, 96}, {100.0f, 64}, {109.0f, 6}, {110.0f, 0}, {150.0f, 0}};
    // The casts make a failure print a number, since a u8 counts as a character type.
    for (const auto& c : cases) EXPECT_EQ(int(HeadlightPatchAlpha(c.mDistance)), c.mAlpha) << c.mDistance;
}

TEST_F(CarLights, BrakeLightsOnOffAndBroken) {
    RideInfo ride = Ride(0);
    CarRenderInfo info(&ride);
    // Nine markers at the shared point and the second red one, all from the base; the body has
    // none.
    ASSERT_EQ(info.GetNumLightFlares(), 10);
    // An unlit brake light still glows, at 0.7 of the lit one, but a broken one draws nothing
    // whether its bit is on or not. An mLeft of -1 stands for no quad, as in Of.
    const struct {
        u32 mOn, mBroken;
        float mLeft;
    } cases[] = {{0x8, 0, 1.0f}, {0, 0, 0.7f}, {0x8, 0x8, -1.0f}, {0, 0x8, -1.0f}};
    for (const auto& c : cases) {
        info.mLitLights = c.mOn;
        info.mBrokenLights = c.mBroken;
        Flares(info);
        const float drawn = Of("BRAKELIGHT_LEFT");
        if (c.mLeft < 0.0f) EXPECT_EQ(drawn, -1.0f) << c.mOn << " " << c.mBroken;
        else EXPECT_NEAR(drawn, c.mLeft, 0.01f) << c.mOn << " " << c.mBroken;
        EXPECT_NEAR(Of("BRAKELIGHT_RIGHT"), 0.7f, 0.01f); // its own bit is off
    }
}

TEST_F(CarLights, OnlyTheReverseLightWhoseBitIsOnShows) {
    RideInfo ride = Ride(0);
    CarRenderInfo info(&ride);
    // Only the left reverse light's bit is on. Unlike a brake light, a reverse light that is off
    // leaves no quad at all.
    info.mLitLights = 0x40;
    Flares(info);
    EXPECT_GT(Of("REVERSE_LEFT"), 0.9f);
    EXPECT_EQ(Of("REVERSE_RIGHT"), -1.0f);
    // Headlights glow outside cinematics whatever their bits; cop lights only when on.
    EXPECT_NEAR(Of("HEADLIGHT_LEFT"), 1.0f, 0.01f);
    EXPECT_EQ(Of("COPLIGHTRED"), -1.0f);
    // These intensities are not on the scale of the drawn ratios: the left reverse light reads 17
    // here. The argument alters the result too, as the brake values below show for the same lit
    // bits.
    const CarLightIntensities l = info.GetLightIntensities(0);
    EXPECT_FLOAT_EQ(l.mReverse[0], 17.0f);
    EXPECT_FLOAT_EQ(info.GetLightIntensities(0x10).mBrake[2], 0.0f);
    EXPECT_FLOAT_EQ(info.GetLightIntensities(2).mBrake[0], 1.7f);
}

TEST_F(CarLights, TwoRedCopLightsOfOneCarFlickerAlike) {
    RideInfo ride = Ride(1, CARRENDERUSAGE_AI_COP);
    CarRenderInfo info(&ride);
    // Leaves out 0x4000, the bit of the white cop light.
    info.mLitLights = 0x3000;
    info.mFlareTimeOffset = 0.0f;
    int both = 0;
    // The offset stands in for a running clock: 40 frames of 0.013 s reach from 0 to 0.507 s.
    for (int frame = 0; frame < 40; ++frame) {
        info.mFlareTimeOffset = float(frame) * 0.013f; // steps through the strobe as time would
        Flares(info, 1);                             // the cop-light pass
        const float a = Of("COPLIGHTRED", 0), b = Of("COPLIGHTRED", 1);
        EXPECT_EQ(a, b) << frame;
        both += a > 0.0f;
        EXPECT_EQ(Of("HEADLIGHT_LEFT"), -1.0f); // filtered out
    }
    // Two lights that are both dark also compare equal, so at least one frame must have caught
    // them lit for the comparison to mean anything.
    EXPECT_GT(both, 0);
    const int cherry = View::sViews[EVIEW_PLAYER1].mNumCopsCherry;
    EXPECT_GT(cherry, 0); // a cop car with its red light on counts in the view
    // The views are static and outlive the test, so the count is put back to 0 for whatever runs
    // next.
    View::sViews[EVIEW_PLAYER1].mNumCopsCherry = 0;
}

TEST_F(CarLights, ThePlayersOwnCarFromInsideDrawsNoFlares) {
    RideInfo ride = Ride(0, CARRENDERUSAGE_PLAYER);
    CarRenderInfo info(&ride);
    // Lights are switched on, so an empty result must come from the view and not from unlit bits.
    info.mLitLights = 0x3F;
    mMover->mOutside = false; // the bumper view
    EXPECT_EQ(Flares(info), 0);
    EXPECT_TRUE(gDrawn.empty());
    // Only the view changes for the same car, and its flares return.
    mMover->mOutside = true;
    EXPECT_GT(Flares(info), 0);
    // Another car seen from the bumper view keeps its lights.
    RideInfo other = Ride(0);
    CarRenderInfo ai(&other);
    mMover->mOutside = false;
    EXPECT_GT(Flares(ai), 0);
}

TEST_F(CarLights, LightBitsChooseTheLightTextures) {
    RideInfo ride = Ride(0);
    CarRenderInfo info(&ride);
    const UsedCarTextureInfo& t = info.mUsedTextureInfo;
    // The int columns are indices into the texture hashes of mUsedTextureInfo. In 0x29, bit 0x1 is
    // the left headlight, 0x8 the left brake light and 0x20 the centre one. The glass mask 0x9
    // leaves out 0x20, so the centre light keeps index 1 in the second row.
    const struct {
        u32 mOn, mBroken, mGlassOff;
        int mHeadLeft, mHeadGlassLeft, mBrakeLeft, mBrakeGlassLeft, mBrakeCentre;
    } cases[] = {
        {0x29, 0, 0, 1, 1, 1, 1, 1},       // all on
        {0x29, 0, 0x9, 1, 0, 1, 0, 1},     // glass off: the glass goes dark, the light stays
        {0x29, 0x29, 0, 0, 0, 0, 0, 0},    // broken
        {0, 0, 0, 1, 1, 0, 0, 0},          // off: headlights stay lit
    };
    for (const auto& c : cases) {
        // All three masks are set before the update, which chooses the textures from them.
        info.mLitLights = c.mOn, info.mBrokenLights = c.mBroken, info.mGlassOffLights = c.mGlassOff;
        info.UpdateLightStateTextures();
        // Packs the masks into one number to tell the rows apart: 0x29 is 41, so the rows trace as
        // 41000, 41009, 41410 and 0.
        SCOPED_TRACE(c.mOn * 1000 + c.mBroken * 10 + c.mGlassOff);
        EXPECT_EQ(info.mLightTextures.GetNewNameHash(1), t.mHeadlightHashes[c.mHeadLeft]);
        EXPECT_EQ(info.mLightTextures.GetNewNameHash(3), t.mHeadlightGlassHashes[c.mHeadGlassLeft]);
        EXPECT_EQ(info.mLightTextures.GetNewNameHash(5), t.mBrakelightHashes[c.mBrakeLeft]);
        EXPECT_EQ(info.mLightTextures.GetNewNameHash(8), t.mBrakelightGlassHashes[c.mBrakeGlassLeft]);
        EXPECT_EQ(info.mLightTextures.GetNewNameHash(7), t.mBrakelightHashes[c.mBrakeCentre]);
        // Entry 10 takes its hash from the same array as entry 7, not from the glass hashes, so
        // the two change together.
        EXPECT_EQ(info.mLightTextures.GetNewNameHash(10), t.mBrakelightHashes[c.mBrakeCentre]);
    }
}

} // namespace
