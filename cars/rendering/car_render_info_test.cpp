/*
 * Tests how a car's render state picks a model per slot and LOD, swaps texture names, shows
 * damage, sizes and places wheels, and keeps its pointers valid when its data moves. PartBundle
 * writes model tables that name solids by hash and SolidBundle writes solids under those names;
 * both fixtures load the two before a test builds a RideInfo and a CarRenderInfo on it. The second
 * fixture also loads an attribute vault, which supplies the tyre, kit and front-end numbers. Most
 * expected values are worked out from numbers in these builders, so a change to a builder also
 * changes what the tests must expect.
 */
#include "cars/rendering/car_render_info.h"

#include "cars/rendering/front_end_car.h"

#include "cars/data/car_info_test_keys.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "render/assets/defrag_fixer.h"
#include "render/assets/solid.h"
#include "render/assets/texture_pack_format.h"
#include "render/shading/light_material.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/vault_writer.h"
#include "tools/cars/car_info_writer.h"
#include "tools/render/solid_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using kltools::ChunkWriter;

using CarInfoTestKeys::kSelector;
using CarInfoTestKeys::kPieces;
using CarInfoTestKeys::kPartId;
using CarInfoTestKeys::kModelTable;
// Indexed by LOD number, so 0 gives 'A' and 4 gives 'E'. PartBundle, SolidBundle and Hash all take
// the suffix from here, which keeps the names in the model tables equal to the names of the
// solids.
const char kLods[] = "ABCDE";

// Parts whose model tables name "<STEM>_<LOD>" for every LOD.
std::vector<uint8_t> PartBundle() {
    ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SAMPLE", "samplecar", 0xABCD0001u, 0, 0, 0, 0, false}});
    // One list per slot, empty unless filled below. Only the five slots the tests look parts up in
    // take parts of the car's own type.
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_BODY, CARSLOTID_WHEEL_FRONT, CARSLOTID_BRAKE_CALIPER_FRONT, CARSLOTID_DAMAGE0_FRONT,
                  CARSLOTID_DAMAGE0_REAR})
        lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    kltools::CarPartPackSpec p;
    p.mCarTypeNameHashes = {bStringHash("SAMPLE")};
    auto part = [&](int id, const char* name, const char* stem) {
        CarPartModelTable t{};
        // Everything starts as 0xFF bytes, and only the first entry's first name is then set for
        // each LOD. LODs D and E get names too, although SolidBundle writes no solid for them.
        std::memset(t.mEntries, 0xFF, sizeof t.mEntries);
        for (int l = 0; l < 5; ++l) t.mEntries[0][l][0] = bStringHash((std::string(stem) + "_" + kLods[l]).c_str());
        p.mModelTables.push_back(t);
        const u16 n = p.mStrings.Add(name);
        // The model table is referred to by index. It was pushed just above, so size - 1 is its
        // own index: 0 for the body, 1 for the wheel and so on. Pushing the part before its table
        // would shift every index by one.
        p.mParts.push_back({0, 0, 0,
                            {{kPartId, kltools::PartIdUpgradeGroup(id, 0, 0)},
                             {kSelector, 0},
                             {kPieces, kltools::TwoPieces(n)},
                             {kModelTable, u32(p.mModelTables.size() - 1)}}});
    };
    part(CARPARTID_BODY, "BODY", "CAR_BODY");
    part(CARPARTID_WHEEL, "WHEEL", "CAR_WHEEL");
    part(CARPARTID_BRAKE, "BRAKE", "CAR_CALIPER");
    part(CARPARTID_DAMAGE0_FRONT, "DAMAGE0_FRONT", "CAR_DMG");
    part(CARPARTID_DAMAGE0_REAR, "DAMAGE0_REAR", "CAR_DMG_REAR");
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

// Builds a one-triangle solid with corners (0, 0, 0), (0.5, 0, 0) and (0, 0.5, 0). The box maximum
// is set by hand to 0.5 on each axis, and the wheel tests measure their width of 0.5 and radius of
// 0.25 from it.
kltools::SolidDesc Solid(const std::string& name, std::vector<kltools::SolidMarkerDesc> markers = {}) {
    kltools::SolidDesc s;
    s.mName = name;
    s.mVertices.resize(3);
    s.mVertices[1].mPosition[0] = s.mVertices[2].mPosition[1] = 0.5f;
    s.mStrips = {{.mIndices = {0, 1, 2}, .mTexture0 = kSolidNoTexture}};
    s.mMax[0] = s.mMax[1] = s.mMax[2] = 0.5f;
    s.mMarkers = std::move(markers);
    return s;
}

// Body and wheel at A to C (the wheel with a front brake marker, and from B
// on a rear one too), caliper at A to C, the damage piece at A only; no rear wheel.
std::vector<uint8_t> SolidBundle() {
    kltools::SolidListDesc list;
    for (int l = 0; l < 3; ++l) {
        const std::string lod(1, kLods[l]);
        list.mSolids.push_back(Solid("CAR_BODY_" + lod, {{"EXHAUST_FX", 0, 0.0f, {0.1f, -2.0f, 0.2f}}}));
        // The heights differ on purpose: 0.3 for the front marker and 0.4 for the rear one, so a
        // test can tell from mBrakeMarkerY which marker was read. LOD A gets no rear marker, which
        // forces the fallback to the front's height.
        std::vector<kltools::SolidMarkerDesc> brakes = {{"BRAKE_FRONT", 0, 0.0f, {0.0f, 0.3f, 0.0f}}};
        if (l > 0) brakes.push_back({"BRAKE_REAR", 0, 0.0f, {0.0f, 0.4f, 0.0f}});
        list.mSolids.push_back(Solid("CAR_WHEEL_" + lod, brakes));
        list.mSolids.push_back(Solid("CAR_CALIPER_" + lod));
    }
    list.mSolids.push_back(Solid("CAR_DMG_A"));
    list.mSolids.push_back(Solid("CAR_DMG_REAR_A"));
    ChunkWriter w;
    kltools::WriteSolidList(w, list);
    return w.Take();
}

// Keeps a loaded bundle in a block of its own, so that a test can move it and ask whether a
// pointer lands inside. The object owns the block: the destructor unloads the chunks first and
// frees the memory after, since unloading still needs the chunks.
class AlignedBundle {
public:
    explicit AlignedBundle(const std::vector<uint8_t>& bytes) : mSize(int(bytes.size())) {
        // The chunks are loaded in place from this copy, at a 128-byte alignment. A block handed
        // to MoveTo should be allocated the same way.
        mMemory = bMalloc(mSize, bMallocAlignFlags(128));
        std::memcpy(mMemory, bytes.data(), bytes.size());
        LoadChunks(static_cast<bChunk*>(mMemory), mSize, "CARS.BUN");
    }
    ~AlignedBundle() {
        UnloadChunks(static_cast<bChunk*>(mMemory), mSize, "CARS.BUN");
        bFree(mMemory);
    }

    // Moves the loaded bundle (a relocation) and records the move for the fixer.
    void MoveTo(void* memory) {
        // Clearing the fixer first leaves this move as its only record. The record holds the old
        // start, the size and the distance new minus old: a block going from address 1000 to 5000
        // is recorded with +4000. It has to be taken before mMemory is overwritten below.
        gDefragFixer.Init();
        gDefragFixer.Add(mMemory, uint32_t(mSize), static_cast<uint8_t*>(memory) - static_cast<uint8_t*>(mMemory));
        MoveChunks(static_cast<bChunk*>(memory), static_cast<bChunk*>(mMemory), mSize, "CARS.BUN");
        // The old block is freed here, so pointers into it that others still hold are stale until
        // they are fixed up. The new block now belongs to this object and is freed by the
        // destructor, so it must come from bMalloc.
        bFree(mMemory);
        mMemory = memory;
    }
    bool Holds(const void* p) const {
        // The end is exclusive: the address just past the last byte does not count as inside.
        return p >= mMemory && p < static_cast<const uint8_t*>(mMemory) + mSize;
    }
    int Size() const { return mSize; }

private:
    int mSize;
    void* mMemory;
};

// Loads the parts, then the solids, and drops them in reverse. The CarRenderInfo objects are
// locals of the test bodies, so they are destroyed before TearDown unloads the data they point
// into.
class CarRenderInfos : public ::testing::Test {
protected:
    void SetUp() override {
        elInit();
        eInitModels();
        mParts = std::make_unique<LoadedBundle>(PartBundle(), "GLOBAL\\GLOBALB.BUN");
        mSolids = std::make_unique<AlignedBundle>(SolidBundle());
    }
    void TearDown() override {
        mSolids.reset();
        mParts.reset();
    }
    const DBCarPart* Part(int slot, const char* name) {
        const std::string full = std::string("SAMPLE_") + name;
        const DBCarPart* p = CarPartDB.GetFirstCarPart("test", 0, slot, bStringHash(full.c_str()), -1);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // only work in void functions. On a miss the test is marked failed and goes on with a null
        // part.
        EXPECT_NE(p, nullptr) << name;
        return p;
    }
    // The common car: body, front wheel, front caliper and front dent, at LODs A to C. It leaves
    // the rear wheel and caliper empty so that the copies can be tested, and tests that need the
    // rear dent add it themselves.
    RideInfo Ride() {
        RideInfo ride(0, 0, 0, 0, nullptr);
        ride.SetCarPart(CARSLOTID_BODY, Part(CARSLOTID_BODY, "BODY"));
        ride.SetCarPart(CARSLOTID_WHEEL_FRONT, Part(CARSLOTID_WHEEL_FRONT, "WHEEL"));
        ride.SetCarPart(CARSLOTID_BRAKE_CALIPER_FRONT, Part(CARSLOTID_BRAKE_CALIPER_FRONT, "BRAKE"));
        ride.SetCarPart(CARSLOTID_DAMAGE0_FRONT, Part(CARSLOTID_DAMAGE0_FRONT, "DAMAGE0_FRONT"));
        ride.mMinLod = CARPART_LOD_A;
        ride.mMaxLod = CARPART_LOD_C;
        return ride;
    }
    std::unique_ptr<LoadedBundle> mParts;
    std::unique_ptr<AlignedBundle> mSolids;
};

u32 Hash(const char* stem, int lod) { return bStringHash((std::string(stem) + "_" + kLods[lod]).c_str()); }

// Walks the whole LOD range of the common ride and checks which solid each slot ended up with,
// which texture table it draws with, and the wheel measurements taken on the way. Two more rides
// then vary the wheel and the first LOD to pin down where the brake heights come from.
TEST_F(CarRenderInfos, ModelsPerSlotAndLodWithCopiesAndSpecialRanges) {
    RideInfo ride = Ride();
    CarRenderInfo info(&ride);
    EXPECT_EQ(info.mKitArtIndex, 0);
    EXPECT_EQ(info.mMiscTextures.GetNewNameHash(3), 0xA244D489u);
    EXPECT_EQ(ride.GetPart(CARSLOTID_WHEEL_FRONT)->mPaintBits & 7, 3); // no BASEMAT_KIT: silver
    EXPECT_EQ(info.mBodyPaintTextures.GetNewNameHash(1), bStringHash("CARBONFIBRE"));
    for (int l = CARPART_LOD_A; l <= CARPART_LOD_C; ++l) {
        ASSERT_NE(info.GetModel(CARSLOTID_BODY, l), nullptr) << l;
        EXPECT_EQ(info.GetModel(CARSLOTID_BODY, l)->GetNameHash(), Hash("CAR_BODY", l));
        // No rear wheel or caliper: copies of the front ones.
        ASSERT_NE(info.GetModel(CARSLOTID_WHEEL_REAR, l), nullptr);
        EXPECT_EQ(info.GetModel(CARSLOTID_WHEEL_REAR, l)->GetNameHash(), Hash("CAR_WHEEL", l));
        // The copies draw with the misc table; the front wheel is a painted part.
        EXPECT_EQ(info.GetModel(CARSLOTID_WHEEL_REAR, l)->GetReplacementTextureTable(), &info.mMiscTextures);
        EXPECT_EQ(info.GetModel(CARSLOTID_WHEEL_FRONT, l)->GetReplacementTextureTable(), &info.mPaintTextures);
        ASSERT_NE(info.GetModel(CARSLOTID_BRAKE_CALIPER_REAR, l), nullptr);
        EXPECT_EQ(info.GetModel(CARSLOTID_BRAKE_CALIPER_REAR, l)->GetNameHash(), Hash("CAR_CALIPER", l));
        EXPECT_EQ(info.GetModel(CARSLOTID_BRAKE_CALIPER_REAR, l)->GetReplacementTextureTable(), &info.mMiscTextures);
        // The damage piece always takes LOD A.
        ASSERT_NE(info.GetModel(CARSLOTID_DAMAGE0_FRONT, l), nullptr);
        EXPECT_EQ(info.GetModel(CARSLOTID_DAMAGE0_FRONT, l)->GetNameHash(), Hash("CAR_DMG", 0));
        // An undamaged car already has its dent model, only hidden. Showing damage later is
        // therefore a matter of clearing the flag, not of creating a model.
        EXPECT_TRUE(info.IsHidden(CARSLOTID_DAMAGE0_FRONT, l));
    }
    EXPECT_EQ(info.GetModel(CARSLOTID_BODY, CARPART_LOD_D), nullptr); // outside the range
    EXPECT_EQ(info.FindCarPart(CARSLOTID_BODY), Hash("CAR_BODY", 0));
    EXPECT_EQ(info.FindCarPart(113), 0u);
    // Hiding works on the slot as a whole: the hash returned is that of LOD A, yet LOD C is hidden
    // as well. For slot 113 both the search and the hide answer 0.
    EXPECT_EQ(info.HideCarPart(CARSLOTID_BODY, true), Hash("CAR_BODY", 0));
    EXPECT_TRUE(info.IsHidden(CARSLOTID_BODY, CARPART_LOD_C));
    EXPECT_EQ(info.HideCarPart(113, true), 0u);
    // The rear wheel copy has no marker of its own: the front's y.
    EXPECT_FLOAT_EQ(info.mBrakeMarkerY[0], 0.3f);
    EXPECT_FLOAT_EQ(info.mBrakeMarkerY[1], 0.3f);
    // The wheel solid's box reaches 0.5, so the width is 0.5 and the radius half of that, 0.25.
    // The radius is read at index 1, the rear axle, which has no wheel part of its own and takes
    // the front's measurements.
    EXPECT_FLOAT_EQ(info.mWheelWidths[0], 0.5f);
    EXPECT_FLOAT_EQ(info.mWheelRadii[1], 0.25f);

    // Without any wheel both brake markers are 0.
    RideInfo bare(0, 0, 0, 0, nullptr);
    bare.SetCarPart(CARSLOTID_BODY, Part(CARSLOTID_BODY, "BODY"));
    CarRenderInfo bareInfo(&bare);
    EXPECT_FLOAT_EQ(bareInfo.mBrakeMarkerY[0], 0.0f);
    EXPECT_FLOAT_EQ(bareInfo.mBrakeMarkerY[1], 0.0f);

    // From LOD B the wheel has a rear marker of its own: the rear brake takes it.
    RideInfo fromB = Ride();
    // The solids at B and C carry a rear marker in the first ride too, yet that ride got 0.3. The
    // height is thus read from the first LOD of the range only, and moving mMinLod to B is what
    // makes 0.4 appear.
    fromB.mMinLod = CARPART_LOD_B;
    CarRenderInfo infoB(&fromB);
    EXPECT_FLOAT_EQ(infoB.mBrakeMarkerY[0], 0.3f);
    EXPECT_FLOAT_EQ(infoB.mBrakeMarkerY[1], 0.4f);
}

TEST_F(CarRenderInfos, EmitterPositionsComeFromMarkersOnceAndUsageNamesAreBounded) {
    RideInfo ride = Ride();
    CarRenderInfo info(&ride);
    const CarEmitterPosition* exhaust = info.GetEmitterPositionList(10);
    ASSERT_NE(exhaust, nullptr);
    EXPECT_FLOAT_EQ(exhaust->mPosition.y, -2.0f);
    // The body carries the exhaust marker at A, B and C, but the list holds a single entry. The
    // same check after the second InitEmitterPositions shows that the call did not add it again.
    EXPECT_EQ(exhaust->mNext, nullptr);
    const bVector4 wheels[4] = {{1, 1, 0, 1}, {1, -1, 0, 1}, {-1, -1, 0, 1}, {-1, 1, 0, 1}};
    info.InitEmitterPositions(wheels); // already done at construction
    EXPECT_EQ(info.GetEmitterPositionList(1), nullptr);
    EXPECT_EQ(info.GetEmitterPositionList(10)->mNext, nullptr);
    // Starts at -1 so that a 0 written by the function can be told from a count it never touched.
    int count = -1;
    EXPECT_EQ(GetNumCarEffectMarkerHashes(3, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GetNumCarEffectMarkerHashes(13, count), 1);
    EXPECT_EQ(count, 1);
    // Index 8 is the last one with a name in the table; 9 and -1 fall outside and must give the
    // fallback text instead of reading past either end.
    EXPECT_STREQ(GetCarRenderUsageString(8), "Invalid");
    EXPECT_STREQ(GetCarRenderUsageString(9), "Error!");
    EXPECT_STREQ(GetCarRenderUsageString(-1), "Error!");
}

TEST_F(CarRenderInfos, AFullModelPoolLeavesPartsUndrawnAndCounted) {
    RideInfo ride = Ride();
    std::vector<std::unique_ptr<CarRenderInfo>> cars;
    // The refusal count is compared with its value at the start, so refusals from earlier tests in
    // the same process don't matter. The loop stops at the first car that was refused a model,
    // which makes cars.back() that car.
    const int before = GetNumCarPartModelsRefused();
    // Twelve models a car: the pool's 1,024 handles run out within 90 cars.
    for (int i = 0; i < 90 && GetNumCarPartModelsRefused() == before; ++i)
        cars.push_back(std::make_unique<CarRenderInfo>(&ride));
    ASSERT_GT(GetNumCarPartModelsRefused(), before);
    const CarRenderInfo& last = *cars.back();
    int drawn = 0;
    for (int s : {CARSLOTID_BODY, CARSLOTID_WHEEL_FRONT, CARSLOTID_WHEEL_REAR, CARSLOTID_BRAKE_CALIPER_FRONT,
                  CARSLOTID_BRAKE_CALIPER_REAR, CARSLOTID_DAMAGE0_FRONT})
        for (int l = 0; l < 3; ++l)
            if (const eModel* m = last.GetModel(s, l)) drawn += m->GetSolid() != nullptr;
    // Six slots at three LODs make 18 for a complete car. The last car must fall short of that,
    // while still having been built without a crash.
    EXPECT_LT(drawn, 18);
    // Only the incomplete car is destroyed; all the others keep their models. The next car can
    // therefore get its body model only from what this one gives back.
    cars.pop_back();
    CarRenderInfo again(&ride); // the freed handles serve the next car
    EXPECT_NE(again.GetModel(CARSLOTID_BODY, 0), nullptr);
}

// ---- Damage display

DamageZone::Info Zone(DamageZone::ID zone, unsigned level) { return DamageZone::Info(level << (3 * zone)); }

// What a damage state shows: which dent pieces are hidden at LOD A and the
// window table's new names.
struct Shown {
    bool mFrontDent, mRearDent;
    u32 mWindows[8];
    // Compares both dents and all eight window names at once, so a case also fails when something
    // changes that should have stayed as it was.
    bool operator==(const Shown&) const = default;
};

Shown WhatIsShown(const CarRenderInfo& info) {
    Shown s{};
    // True needs both a model and a cleared hidden flag, so a car without the dent piece reads as
    // showing no dent.
    s.mFrontDent = info.GetModel(CARSLOTID_DAMAGE0_FRONT, 0) && !info.IsHidden(CARSLOTID_DAMAGE0_FRONT, 0);
    s.mRearDent = info.GetModel(CARSLOTID_DAMAGE0_REAR, 0) && !info.IsHidden(CARSLOTID_DAMAGE0_REAR, 0);
    for (int i = 0; i < 8; ++i) s.mWindows[i] = info.mWindowTextures.GetNewNameHash(i);
    return s;
}

// Window entry 3 has a whole name of its own, the defroster, but cracks to the same texture name
// as the others. Repairing it must therefore bring back a different name than for its neighbours.
const u32 kWhole = bStringHash("WINDOW_FRONT"), kDefroster = bStringHash("REAR_DEFROSTER"),
          kCracked = bStringHash("WINDOW_DAMAGE0");

TEST_F(CarRenderInfos, EachDamagedZoneShowsItsDentAndCracksItsWindowsAndTopOrBottomShowNothing) {
    RideInfo ride = Ride();
    ride.SetCarPart(CARSLOTID_DAMAGE0_REAR, Part(CARSLOTID_DAMAGE0_REAR, "DAMAGE0_REAR"));
    CarRenderInfo info(&ride);
    // Entry 0 is read from the car instead of being spelled out, because only its staying the same
    // matters: none of the cases below cracks it.
    const u32 skin = info.mWindowTextures.GetNewNameHash(0);
    const Shown whole = {false, false, {skin, kWhole, kWhole, kDefroster, kWhole, kWhole, kWhole, kWhole}};
    EXPECT_EQ(WhatIsShown(info), whole);
    // Levels vary between cases while the outcome depends only on the zone: front level 1 and
    // level 4 expect the same. States of several zones can be joined with a bitwise or, since each
    // zone has its own three bits.
    const struct {
        DamageZone::Info mState;
        bool mFrontDent, mRearDent;
        std::vector<int> mCracked;
    } cases[] = {
        {Zone(DamageZone::DZ_TOP, 7), false, false, {}},
        {Zone(DamageZone::DZ_BOTTOM, 1), false, false, {}},
        {Zone(DamageZone::DZ_FRONT, 1), true, false, {1}},
        {Zone(DamageZone::DZ_FRONT, 4), true, false, {1}},
        {Zone(DamageZone::DZ_REAR, 3), false, true, {2, 3}},
        {Zone(DamageZone::DZ_LEFT, 2), false, false, {4, 5}},
        {Zone(DamageZone::DZ_RIGHT, 1), false, false, {6, 7}},
        {DamageZone::Info(Zone(DamageZone::DZ_FRONT, 1).mValue | Zone(DamageZone::DZ_REAR, 6).mValue), true, true,
         {1, 2, 3}},
        {DamageZone::Info(), false, false, {}}, // repaired
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mState.mValue);
        // The states are applied one after another to the same car. Going from rear to left
        // damage, for example, must hide the rear dent and make windows 2 and 3 whole again, so
        // each case also tests the undoing of the one before it.
        info.SetDamageInfo(c.mState);
        Shown want = whole;
        want.mFrontDent = c.mFrontDent;
        want.mRearDent = c.mRearDent;
        for (int w : c.mCracked) want.mWindows[w] = kCracked;
        EXPECT_EQ(WhatIsShown(info), want);
        // The dent shows at every LOD of the car's range.
        for (int l = CARPART_LOD_A; l <= CARPART_LOD_C; ++l)
            EXPECT_EQ(!info.IsHidden(CARSLOTID_DAMAGE0_REAR, l), c.mRearDent) << l;
        EXPECT_EQ(info.mDamageInfo, c.mState);
    }
}

// The hidden flag serves as a probe. The test hides the dent by hand, which leaves the remembered
// damage state alone, and then looks whether SetDamageInfo cleared the flag; it can only do so if
// it really did its work.
TEST_F(CarRenderInfos, TheSameDamageStateTwiceIsShownOnce) {
    RideInfo ride = Ride();
    ride.SetCarPart(CARSLOTID_DAMAGE0_REAR, Part(CARSLOTID_DAMAGE0_REAR, "DAMAGE0_REAR"));
    CarRenderInfo info(&ride);
    info.SetDamageInfo(Zone(DamageZone::DZ_REAR, 3));
    ASSERT_FALSE(info.IsHidden(CARSLOTID_DAMAGE0_REAR, 0));
    // Hidden behind the display's back: the same state again does no work, so it stays hidden.
    info.HideCarPart(CARSLOTID_DAMAGE0_REAR, true);
    info.SetDamageInfo(Zone(DamageZone::DZ_REAR, 3));
    EXPECT_TRUE(info.IsHidden(CARSLOTID_DAMAGE0_REAR, 0));
    // A new state is shown again.
    info.SetDamageInfo(Zone(DamageZone::DZ_REAR, 4));
    EXPECT_FALSE(info.IsHidden(CARSLOTID_DAMAGE0_REAR, 0));
    // After loading the last state shown is forgotten: the same state is shown anew.
    info.HideCarPart(CARSLOTID_DAMAGE0_REAR, true);
    info.Init();
    info.SetDamageInfo(Zone(DamageZone::DZ_REAR, 4));
    EXPECT_FALSE(info.IsHidden(CARSLOTID_DAMAGE0_REAR, 0));
}

TEST_F(CarRenderInfos, AZoneBreaksItsGlassOnlyTheFrameItFirstTakesDamage) {
    const DamageZone::Info none, rear3 = Zone(DamageZone::DZ_REAR, 3), rear5 = Zone(DamageZone::DZ_REAR, 5);
    const struct {
        DamageZone::Info mBefore, mNow;
        DamageZone::ID mZone;
        bool mBreaks;
    } cases[] = {
        {none, rear3, DamageZone::DZ_REAR, true},   // 0 to 3: this frame
        {rear3, rear3, DamageZone::DZ_REAR, false}, // the next frame
        {rear3, rear5, DamageZone::DZ_REAR, false}, // worse, already broken
        {none, rear3, DamageZone::DZ_FRONT, false}, // another zone
        {rear3, none, DamageZone::DZ_REAR, false},  // repaired
        {none, rear3, DamageZone::DZ_MAX, false},   // no zone
    };
    // WillGlassBreak takes the new state first and the old one second, the reverse of the order in
    // the case table. Swapped arguments would turn the "0 to 3" case into a repair and fail it.
    for (const auto& c : cases)
        EXPECT_EQ(CarRenderInfo::WillGlassBreak(c.mNow, c.mBefore, c.mZone), c.mBreaks)
            << c.mBefore.mValue << " to " << c.mNow.mValue << " zone " << c.mZone;
}

// Dents and windows are handled independently: a missing dent model must not stop the texture
// names from being swapped. The front window is checked too, to show that only the struck zone
// changes.
TEST_F(CarRenderInfos, ACarWithoutDentPiecesStillCracksItsWindows) {
    RideInfo ride(0, 0, 0, 0, nullptr);
    ride.SetCarPart(CARSLOTID_BODY, Part(CARSLOTID_BODY, "BODY"));
    CarRenderInfo info(&ride);
    info.SetDamageInfo(Zone(DamageZone::DZ_REAR, 3));
    EXPECT_EQ(info.GetModel(CARSLOTID_DAMAGE0_REAR, 0), nullptr);
    EXPECT_EQ(info.mWindowTextures.GetNewNameHash(CarRenderInfo::REPLACETEX_WINDOW_REAR), kCracked);
    EXPECT_EQ(info.mWindowTextures.GetNewNameHash(CarRenderInfo::REPLACETEX_WINDOW_REAR_DEFROST), kCracked);
    EXPECT_EQ(info.mWindowTextures.GetNewNameHash(CarRenderInfo::REPLACETEX_WINDOW_FRONT), kWhole);
}

TEST_F(CarRenderInfos, AfterAMoveEveryModelAndMarkerPointsIntoTheNewPlace) {
    RideInfo ride = Ride();
    CarRenderInfo info(&ride);
    const CarEmitterPosition* exhaust = info.GetEmitterPositionList(10);
    ASSERT_NE(exhaust, nullptr);
    ASSERT_TRUE(mSolids->Holds(exhaust->mMarker));
    // MoveTo frees the old block, so from here until Refresh the models and markers in info still
    // point at freed memory. Nothing may be read through them in between.
    mSolids->MoveTo(bMalloc(mSolids->Size(), bMallocAlignFlags(128)));
    info.Refresh();
    // The record of the move is cleared only now, after Refresh has had it. Left in place, it
    // could be applied to later fixups as well.
    gDefragFixer.Init();
    EXPECT_TRUE(mSolids->Holds(exhaust->mMarker));
    // Element 13 is the y of the matrix's translation row, the -2.0 that SolidBundle gave the
    // exhaust marker. Reading it through the pointer shows that it lands on the marker itself and
    // not merely somewhere in the block.
    EXPECT_FLOAT_EQ(exhaust->mMarker->mMatrix[13], -2.0f);
    for (int s : {CARSLOTID_BODY, CARSLOTID_WHEEL_FRONT, CARSLOTID_WHEEL_REAR, CARSLOTID_DAMAGE0_FRONT})
        for (int l = 0; l < 3; ++l) {
            const eModel* m = info.GetModel(s, l);
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(mSolids->Holds(m->GetSolid())) << s << " " << l;
        }
    // Markers the solids don't supply are null and are skipped.
    for (int i = 0; i < CarRenderInfo::kNumMarkers; ++i)
        if (info.GetMarker(i)) { EXPECT_TRUE(mSolids->Holds(info.GetMarker(i))); }

    // The replacement tables' textures follow the move the pool mover reports:
    // no texture is loaded here, so every entry in use holds the stand-in.
    eReplacementTextures* tables[] = {&info.mMiscTextures,   &info.mPaintTextures, &info.mBodyPaintTextures,
                                      &info.mWindowTextures, &info.mLightTextures, &info.mSkinnedWindowTextures};
    TextureInfo* standIn = nullptr;
    for (eReplacementTextures* t : tables) {
        t->Update();
        for (int i = 0; i < t->GetNumEntries(); ++i)
            if (t->GetTexture(i)) standIn = t->GetTexture(i);
    }
    ASSERT_NE(standIn, nullptr);
    constexpr intptr_t kDelta = 4096;
    gDefragFixer.Init();
    // Only a record is made here; the texture itself stays where it is. The tables' pointers then
    // lead 4096 bytes past it, where no such texture lives, so they are compared as integers below
    // and never followed.
    gDefragFixer.Add(standIn, sizeof(TextureInfo), kDelta);
    eFixupReplacementTextureTables();
    gDefragFixer.Init();
    int moved = 0;
    for (eReplacementTextures* t : tables)
        for (int i = 0; i < t->GetNumEntries(); ++i) {
            // A new name of 0 marks an unused entry, which has no texture to follow.
            if (t->GetNewNameHash(i) == 0) continue;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(t->GetTexture(i)), reinterpret_cast<uintptr_t>(standIn) + kDelta) << i;
            ++moved;
        }
    EXPECT_GE(moved, 6); // an entry of every table is in use
}

// Copies the values' memory as it stands, so T must be a plain type without pointers or
// constructors that matter. Four floats become 16 bytes in the machine's own byte order.
template <typename T> std::vector<uint8_t> Bytes(const std::vector<T>& v) {
    std::vector<uint8_t> out(v.size() * sizeof(T));
    std::memcpy(out.data(), v.data(), out.size());
    return out;
}

constexpr u32 kExtraFEPitch = 0x1CB076C8u, kFrontEndWheelRaise = 0x8D5BEB72u;

// The sample type's ecar record: tyre offsets, kit wheel offsets and sizes,
// the front-end pitch and wheel raise, and the ride-height range.
std::vector<uint8_t> ECarVault() {
    using kltools::AttribEntrySpec;
    kltools::VaultWriter v("db");
    v.AddDatabase(1, {{"vec4", 16}, {"s8", 1}, {"float", 4}, {"pair", 8}});
    kltools::AttribClassSpec ecar;
    ecar.mKey = stringhash32("ecar");
    const struct {
        u32 mKey;
        const char* mType;
        u16 mSize;
    } defs[] = {{stringhash32("TireOffsets"), "vec4", 16},     {stringhash32("KitWheelOffsetFront"), "s8", 1},
                {stringhash32("KitWheelOffsetRear"), "s8", 1}, {0x8F952090u, "float", 4},
                {0x7CE83504u, "pair", 8},                      {kExtraFEPitch, "float", 4},
                {kFrontEndWheelRaise, "float", 4}};
    // Each definition is marked as an array, even those with one value, to match the ArrayOf
    // entries added below. The type names must be among those given to AddDatabase, with the same
    // sizes.
    for (const auto& d : defs) {
        Attrib::Definition def{};
        def.mKey = d.mKey;
        def.mType = stringhash32(d.mType);
        def.mSize = d.mSize;
        def.mFlags = Attrib::kDefArray;
        ecar.mDefinitions.push_back(def);
    }
    // The class's layout size and the block assigned to the collection below must agree. Both
    // floats written into it lie inside: the last ends at 0x4C + 4 = 0x50, under 0x60.
    ecar.mLayoutSize = 0x60;
    v.AddClass(ecar);
    kltools::AttribCollectionSpec car;
    // The fixed block's ride-height range: 2 to 6 inches.
    car.mLayout.assign(0x60, 0);
    const float low = 2.0f, high = 6.0f;
    std::memcpy(&car.mLayout[0x44], &low, 4);
    std::memcpy(&car.mLayout[0x4C], &high, 4);
    // The same name PartBundle gives as the second name of the SAMPLE type; this is what joins the
    // car type to its record.
    car.mKey = stringhash32("samplecar");
    car.mClass = ecar.mKey;
    // Four tyres of x, y, z and radius: two at the front at x = 1.2 with radius 0.35, two at the
    // rear at x = -1.3 with radius 0.4. The order is front left side (y = 0.8), front other side,
    // then rear in the opposite order, so tyres 0 and 2 lie on different sides.
    const std::vector<float> tyres = {1.2f, 0.8f, 0, 0.35f, 1.2f, -0.8f, 0, 0.35f, -1.3f, -0.8f, 0, 0.4f, -1.3f, 0.8f, 0, 0.4f};
    car.mEntries.push_back(AttribEntrySpec::ArrayOf(defs[0].mKey, stringhash32("vec4"), 16, 4, Bytes(tyres)));
    // The second values, 50 here and 60 for the rear, stand well apart from the first, so picking
    // the wrong kit entry shows at once in the expected offsets.
    car.mEntries.push_back(AttribEntrySpec::ArrayOf(defs[1].mKey, stringhash32("s8"), 1, 2, {10, 50}));
    car.mEntries.push_back(AttribEntrySpec::ArrayOf(defs[2].mKey, stringhash32("s8"), 1, 2, {20, 60}));
    car.mEntries.push_back(
        AttribEntrySpec::ArrayOf(0x8F952090u, stringhash32("float"), 4, 4, Bytes(std::vector<float>{0.5f, 0.5f, 0.75f, 0.75f})));
    car.mEntries.push_back(
        AttribEntrySpec::ArrayOf(0x7CE83504u, stringhash32("pair"), 8, 2, Bytes(std::vector<float>{2.0f, 2.0f, 3.0f, 3.0f})));
    car.mEntries.push_back(AttribEntrySpec::ArrayOf(kExtraFEPitch, stringhash32("float"), 4, 1, Bytes(std::vector<float>{2.0f})));
    car.mEntries.push_back(
        AttribEntrySpec::ArrayOf(kFrontEndWheelRaise, stringhash32("float"), 4, 2, Bytes(std::vector<float>{0.05f, 0.02f})));
    v.AddCollection(car);
    return kltools::WriteVaultPack({v.Build()});
}

// Like the fixture above, with the attribute vault loaded last and dropped first. The vault has to
// be there before a CarRenderInfo is built, as the tests expect its attributes to be found at
// construction.
class CarRenderAttributes : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        elInit();
        eInitModels();
        mParts = std::make_unique<LoadedBundle>(PartBundle(), "GLOBAL\\GLOBALB.BUN");
        mSolids = std::make_unique<AlignedBundle>(SolidBundle());
        mVault = std::make_unique<AttribTest::LoadedPack>(ECarVault(), "db");
    }
    void TearDown() override {
        mVault.reset();
        mSolids.reset();
        mParts.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<LoadedBundle> mParts;
    std::unique_ptr<AlignedBundle> mSolids;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

TEST_F(CarRenderAttributes, WithoutAWideBodyKitTheWheelsTakeKitEntryZero) {
    // Stops here with the loader's own reason. Without the vault, every number below would fail
    // and hide the real cause.
    ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    RideInfo ride(0, 0, 0, 0, nullptr);
    ride.SetCarPart(CARSLOTID_WHEEL_FRONT,
                    CarPartDB.GetFirstCarPart("test", 0, CARSLOTID_WHEEL_FRONT, bStringHash("SAMPLE_WHEEL"), -1));
    CarRenderInfo info(&ride);
    ASSERT_NE(info.mAttributes, nullptr);
    EXPECT_EQ(info.mKitArtIndex, 0);
    // Outwards by entry 0: 10 mm at the front, 20 mm at the rear.
    const float want[4] = {-0.81f, 0.81f, 0.82f, -0.82f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(info.mWheelYRenderOffsets[i], want[i], 1e-6f) << i;
    // Width: the attribute times entry 0's pair over the measured 0.5; radius: the tyre's over 0.25.
    EXPECT_FLOAT_EQ(info.mWheelWidthScales[0], 0.5f * 2.0f / 0.5f);
    EXPECT_FLOAT_EQ(info.mWheelWidthScales[2], 0.75f * 2.0f / 0.5f);
    EXPECT_FLOAT_EQ(info.mWheelRadiusScales[0], 0.35f / 0.25f);
    EXPECT_FLOAT_EQ(info.mWheelRadiusScales[3], 0.4f / 0.25f);

    // The culler's parts sit at the tyres, the side areas at tyres 0 and 2,
    // the underside in the middle of the four.
    EXPECT_FLOAT_EQ(info.mPartCuller.GetPosition(CULLABLE_CAR_PART_BRAKE_RR).x, -1.3f);
    EXPECT_FLOAT_EQ(info.mPartCuller.GetPosition(CULLABLE_CAR_PART_SIDE_REAR).y, -0.8f);
    // The mean of the tyres' x: (1.2 + 1.2 - 1.3 - 1.3) / 4 = -0.05. Their y values cancel out to
    // 0.
    EXPECT_NEAR(info.mPartCuller.GetPosition(CULLABLE_CAR_PART_UNDERNEATH).x, -0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(info.mPartCuller.GetPosition(CULLABLE_CAR_PART_UNDERNEATH).y, 0.0f);

    // The light pack holds the head and tail light, named after the car type.
    EXPECT_STREQ(info.mDynamicLightPack.mName, "Car Lights");
    ASSERT_EQ(info.mDynamicLightPack.mLights.CountElements(), 2);
    // The headlight is added first, so it is at the list's head and the taillight at its tail.
    const eLight& head = info.mDynamicLightPack.mLights.GetHead()->mLight;
    const eLight& tail = info.mDynamicLightPack.mLights.GetTail()->mLight;
    EXPECT_STREQ(head.mName, "SAMPLE:HEADLIGHT");
    EXPECT_STREQ(tail.mName, "SAMPLE:TAILLIGHT");
    EXPECT_EQ(head.mType, 5);
    EXPECT_EQ(tail.mType, 3);
    EXPECT_EQ(head.mColour, 0x80605050u);
    EXPECT_EQ(tail.mColour, 0x90u);
    EXPECT_FLOAT_EQ(head.mOuterRadius, 90.0f);
    info.InitCarDynamicLights(); // again: the same two lights, not four
    EXPECT_EQ(info.mDynamicLightPack.mLights.CountElements(), 2);
    info.CloseCarDynamicLights();
    EXPECT_TRUE(info.mDynamicLightPack.mLights.IsEmpty());
}

} // namespace

namespace {

// First checks that a front-end car without a ride refuses each lookup and leaves its matrix
// alone, then gives one a ride and checks wheels, body tilt and re-initialisation. The expected
// wheel heights combine ride height, wheel raise and pitch from the vault.
TEST_F(CarRenderAttributes, AFrontEndCarWithoutARideAnswersNothingAndOneWithARideFindsItsWheels) {
    ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    FrontEndRenderingCar empty(nullptr, 7);
    EXPECT_EQ(empty.GetRenderInfo(), nullptr);
    EXPECT_EQ(FrontEndRenderingCarList.GetTail(), &empty);
    // Filled with 9 so that a lookup that fails but still writes to its output is noticed.
    bVector4 at(9.0f, 9.0f, 9.0f, 9.0f);
    float radius = 9.0f;
    EXPECT_FALSE(empty.LookupWheelPosition(0, &at));
    EXPECT_FALSE(empty.LookupWheelRadius(0, radius));
    EXPECT_FLOAT_EQ(at.x, 9.0f);
    empty.mBodyMatrix.v3 = bVector4(1.0f, 2.0f, 3.0f, 1.0f);
    empty.UpdateRenderMatrix();
    EXPECT_FLOAT_EQ(empty.mBodyMatrix.v3.z, 3.0f);

    RideInfo ride(0, 0, 0, 0, nullptr);
    ride.SetCarPart(CARSLOTID_BODY, CarPartDB.GetFirstCarPart("test", 0, CARSLOTID_BODY, bStringHash("SAMPLE_BODY"), -1));
    // Has to be set before the car is built, because the car keeps its own copy of the ride. The
    // value is a fraction of the range, so 0.5 of 2 to 6 inches is 4 inches.
    ride.SetRideHeight(0.5f);
    FrontEndRenderingCar car(&ride, 1);
    ASSERT_NE(car.GetRenderInfo(), nullptr);
    EXPECT_EQ(car.GetRenderInfo()->mRideInfo, &car.mRideInfo); // drawn from its own copy
    EXPECT_EQ(car.GetAutoSculpt(), &car.mRideInfo.GetAutoSculpt());
    // Down by the ride height (2 + 0.5 x (6 - 2) inches), up by the axle's
    // raise, the front also by the wheelbase of 2.5 m tilted 2 degrees.
    const float rideDrop = 0.0254f * 4.0f;
    // The pitch goes through a whole-number angle of 65,536 steps a turn: 2 degrees is 131072 /
    // 360 = 364 steps after rounding down, slightly under 2 degrees. Over the 2.5 m wheelbase that
    // lifts the front by about 0.0873 m, so the front wheels sit at 0.05 - 0.1016 + 0.0873, about
    // 0.036, and the rear ones at -0.0816.
    const float tilt = 2.5f * std::tan(float(int(65536.0f * 2.0f) / 360) * 6.2831853f / 65536.0f);
    const struct {
        unsigned mWheel;
        float mX, mY, mZ, mRadius;
    } wheels[] = {{0, 1.2f, 0.8f, 0.05f - rideDrop + tilt, 0.35f},
                  {1, 1.2f, -0.8f, 0.05f - rideDrop + tilt, 0.35f},
                  {2, -1.3f, -0.8f, 0.02f - rideDrop, 0.4f},
                  {3, -1.3f, 0.8f, 0.02f - rideDrop, 0.4f}};
    for (const auto& w : wheels) {
        SCOPED_TRACE(w.mWheel);
        ASSERT_TRUE(car.LookupWheelPosition(w.mWheel, &at));
        EXPECT_FLOAT_EQ(at.x, w.mX);
        EXPECT_FLOAT_EQ(at.y, w.mY);
        EXPECT_NEAR(at.z, w.mZ, 1e-4f);
        EXPECT_FLOAT_EQ(at.w, 1.0f);
        ASSERT_TRUE(car.LookupWheelRadius(w.mWheel, radius));
        EXPECT_FLOAT_EQ(radius, w.mRadius);
    }
    // Wheels run from 0 to 3, so 4 is refused, and so is a valid wheel with no place to write the
    // answer.
    EXPECT_FALSE(car.LookupWheelPosition(4, &at));
    EXPECT_FALSE(car.LookupWheelPosition(0, nullptr));

    // The body tilts nose up by the pitch and stands on its new up axis.
    car.mBodyMatrix.v3 = bVector4(1.0f, 2.0f, 3.0f, 1.0f);
    car.UpdateRenderMatrix();
    const bVector4& up = car.mBodyMatrix.v2;
    EXPECT_NEAR(up.z, std::cos(2.0f * 3.14159265f / 180.0f), 1e-4f);
    // Only the size of the tilt is checked here, not its sign. The tolerance of 1e-4 also covers
    // the small loss from rounding the angle to whole steps.
    EXPECT_NEAR(std::fabs(up.x), std::sin(2.0f * 3.14159265f / 180.0f), 1e-4f);
    // The position moves by one full length of the tilted up axis, so z goes from 3 to about
    // 3.9994 and x shifts by about 0.035 in the direction of up.x.
    EXPECT_NEAR(car.mBodyMatrix.v3.x, 1.0f + up.x, 1e-6f);
    EXPECT_NEAR(car.mBodyMatrix.v3.z, 3.0f + up.z, 1e-6f);

    // A ride shown again replaces the render state; no ride drops it.
    EXPECT_NE(car.ReInit(&ride), nullptr);
    EXPECT_EQ(car.ReInit(nullptr), nullptr);
    EXPECT_EQ(car.GetRenderInfo(), nullptr);
}

} // namespace
