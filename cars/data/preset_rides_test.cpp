/*
 * Builds a small car info bundle and attribute vault in memory, loads both, and checks how
 * presetride records become customisation records and rides. Each preset in the vault is shaped
 * for one rule, so expected values in the tests come straight from the specs in the builder. The
 * usual path is preset, then VehicleCustomizations::ReadFrom, then WriteTo over a ride that
 * already has its stock car and kit. The last test takes the same path through the function table
 * gVehicleCustomizationCalls.
 */
#include "cars/data/preset_ride_format.h"

#include "cars/data/ride_info.h"
#include "cars/data/vehicle_customizations.h"
#include "cars/data/car_info_test_keys.h"
#include "foundation/base/name_hash.h"
#include "physics/vehicle/pvehicle.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/attrib/preset_ride_writer.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/cars/car_info_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using kltools::CarPartPackSpec;
using kltools::ChunkWriter;

using CarInfoTestKeys::kSelector;
using CarInfoTestKeys::kPieces;
using CarInfoTestKeys::kPartId;
using CarInfoTestKeys::kSampleType;

// Part names, car type hash and part order here have to agree with the vault built below, because
// a preset finds its parts through both.
std::vector<uint8_t> PresetRidesCarInfoBundle() {
    ChunkWriter w;
    // The key is the hash of SAMPLE, the model name of the pvehicle records. The name is in
    // capitals, so PresetCarType finds type 1 by either hash: ReadFrom uses the plain one, Init
    // the upper-case one.
    kltools::WriteCarTypesChunk(w, {{"SHARED", "sharedcar", 0xABCD0002u, 0, 0, 0, 0, false},
                                    {"SAMPLE", "samplecar", bStringHash("SAMPLE"), 1, 0, 0, 0, false}});
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_BODY, CARSLOTID_SPOILER, CARSLOTID_HOOD}) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    CarPartPackSpec p;
    const u16 kit00 = p.mStrings.Add("KIT00");
    p.mCarTypeNameHashes = {bStringHash("SAMPLE")};
    // Appends one part to the pack. Order counts among parts that share an id: SPOILER is index 0
    // and SPOILER_B index 1, which is the index the presets give for spoiler_b.
    auto part = [&](int id, const char* name) {
        const u16 n = p.mStrings.Add(name);
        p.mParts.push_back({0, 0, 0,
                            {{kPartId, kltools::PartIdUpgradeGroup(id, 0, 0)},
                             {kSelector, 0},
                             {kPieces, kltools::TwoPieces(kit00, n)}}});
    };
    part(CARPARTID_BODY, "BODY");
    part(CARPARTID_SPOILER, "SPOILER");
    part(CARPARTID_SPOILER, "SPOILER_B");
    part(CARPARTID_HOOD, "HOOD");
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

kltools::BuiltVault PresetRidesVault() {
    kltools::VaultWriter v("db");
    std::vector<kltools::AttribTypeSpec> types = kltools::CarAttribTypes();
    for (const auto& t : kltools::PresetRideTypes()) types.push_back(t);
    types.push_back({"Attrib::StringKey", 8});
    types.push_back({"UCrc32", 4});
    types.push_back({"float", 4});
    v.AddDatabase(kltools::kCarAttribClassCount + 2 + kltools::kPresetRideClassCount, types);
    kltools::CarAttribSpec car;
    car.mCarTypeName = "SAMPLE";
    car.mSlots = {{"BODY", {"sample_body"}}, {"SPOILER", {"spoiler_a", "spoiler_b"}}, {"HOOD", {"sample_hood"}}};
    car.mKits[KIT_TYPE_BASE] = {"base0"};
    // The base kit fits spoiler_a and no preset asks for it. A ride that ends up with spoiler_b
    // therefore got it from its preset, and one with spoiler_a kept the kit's.
    kltools::AddCarAttribRecords(v,
                                 {{"sample_body", "", "BODY", 0, 0, 0, true},
                                  {"spoiler_a", "", "SPOILER", 0, 0, 0, true},
                                  {"spoiler_b", "", "SPOILER_B", 0, 0, 0, true},
                                  {"sample_hood", "", "HOOD", 0, 0, 2, true}},
                                 {{"base0", {{"BODY", "sample_body"}, {"SPOILER", "spoiler_a"}}}}, {car}, {});
    kltools::AddVehicleClasses(v);
    kltools::PVehicleSpec pv;
    pv.mName = "samplecar";
    pv.mModel = "SAMPLE";
    v.AddCollection(kltools::PVehicleCollectionSpec(pv));
    // A second pvehicle record of the car, with a preset of its own name.
    kltools::PVehicleSpec named = pv;
    named.mName = "samplecar_spoiler";
    // Apart from the name, this is the one difference from samplecar. The last test relies on it:
    // mWrite succeeds on this record and refuses samplecar.
    named.mVehicle = "default";
    v.AddCollection(kltools::PVehicleCollectionSpec(named));

    kltools::PresetRideSpec removed;
    removed.mName = "preset_removed";
    removed.mCarType = "samplecar";
    removed.mKitType = KIT_TYPE_BASE;
    // The same slot is both filled and removed, so the result shows which of the two loops in
    // ReadFrom runs last.
    removed.mParts = {{CARSLOTID_SPOILER, "spoiler_b", 1, 0}};
    removed.mRemovedParts = {CARSLOTID_SPOILER};
    kltools::PresetRideSpec hood;
    hood.mName = "preset_hood";
    hood.mCarType = "samplecar";
    hood.mKitType = KIT_TYPE_BASE;
    hood.mRideHeight = 0.75f;
    // Kit 2 on the hood slot is the case ReadFrom rewrites to part 0, kit 0. The spoiler beside it
    // goes through unchanged.
    hood.mParts = {{CARSLOTID_HOOD, "sample_hood", 0, 2}, {CARSLOTID_SPOILER, "spoiler_b", 1, 0}};
    // Ten different values for region 3, so a zone that landed one place off would show.
    hood.mAutosculpt = {{3, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.55f}}};
    kltools::PresetRideSpec orphan;
    orphan.mName = "preset_orphan";
    // No pvehicle record has this name, so ModelName fails and both ReadFrom and Init give up
    // early.
    orphan.mCarType = "nosuchcar";
    kltools::PresetRideSpec own;
    own.mName = "samplecar_spoiler";
    own.mCarType = "samplecar_spoiler";
    own.mKitType = KIT_TYPE_BASE;
    own.mBlueprintType = 2;
    own.mParts = {{CARSLOTID_SPOILER, "spoiler_b", 1, 0}};
    kltools::AddPresetRideRecords(v, {removed, hood, orphan, own});
    return v.Build();
}

} // namespace

class PresetRidesTest : public AttribTest::Fixture {
protected:
    // The bundle is loaded before the vault, and TearDown drops them in the opposite order before
    // the base fixture closes down.
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mBundle = std::make_unique<LoadedBundle>(PresetRidesCarInfoBundle(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({PresetRidesVault()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        mVault.reset();
        mBundle.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<LoadedBundle> mBundle;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

TEST_F(PresetRidesTest, RemovedPartsWinOverParts) {
    const Attrib::Gen::presetride preset(stringhash32("preset_removed"), 0);
    ASSERT_TRUE(preset.IsValid());
    VehicleCustomizations c;
    c.ReadFrom(preset);
    EXPECT_EQ(c.GetCarType(), kSampleType);
    // The parts loop packs spoiler_b first, then the removed-parts loop overwrites the slot with
    // the empty value 0xFFFF. With the loops swapped the spoiler would survive.
    EXPECT_EQ(c.GetInstalledPart(CARSLOTID_SPOILER), 0xFFFF);
    // The record has no livery attribute, and ReadFrom turns that into -1 instead of using the
    // layout's LiveryID.
    EXPECT_EQ(c.GetLiveryID(), -1);
    // The rebuilt ride carries the kit's spoiler.
    RideInfo ride;
    // An empty slot in the packed record does not strip the ride: WriteTo leaves what the kit put
    // there, hence spoiler_a below and not a null part.
    ride.FillWithPreset(stringhash32("preset_removed"));
    EXPECT_EQ(ride.Type(), kSampleType);
    ASSERT_NE(ride.GetPart(CARSLOTID_SPOILER), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOTID_SPOILER)->mCollection, stringhash32("spoiler_a"));
}

TEST_F(PresetRidesTest, HoodKitTwoAndSculptZones) {
    const Attrib::Gen::presetride preset(stringhash32("preset_hood"), 0);
    VehicleCustomizations c;
    c.ReadFrom(preset);
    const int hoodEntry = CarPartDB.GetSlotIndex(kSampleType, CARSLOTID_HOOD);
    // A packed part keeps its slot entry in the high byte. If the hood's entry were 3, the
    // expected word would be 0x0300; a kit 2 left as stored would not give this value.
    EXPECT_EQ(c.GetInstalledPart(CARSLOTID_HOOD), u16(hoodEntry << 8)); // index 0, kit 0
    EXPECT_NE(c.GetInstalledPart(CARSLOTID_SPOILER), 0xFFFF);
    // Zones are held as whole hundredths, so 0.55 becomes 55 and 0.1 becomes 10. The row is longer
    // than the ten stored values; entry 10 stays 0 from the memset in ReadFrom.
    EXPECT_EQ(c.mSculpt[3][9], 55); // the tenth value lands in zone 9
    EXPECT_EQ(c.mSculpt[3][10], 0);
    EXPECT_EQ(c.mSculpt[3][0], 10);
    EXPECT_EQ(c.GetRideHeight(), 0.75f);

    RideInfo ride;
    ride.Init(preset, 0, 0, 0, 0, nullptr);
    ASSERT_NE(ride.GetPart(CARSLOTID_HOOD), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOTID_HOOD)->mKit, 0);
    ASSERT_NE(ride.GetPart(CARSLOTID_SPOILER), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOTID_SPOILER)->mCollection, stringhash32("spoiler_b"));
    EXPECT_EQ(ride.RideHeight(), 0.75f);
    // This amount comes back from the stored integer 55, so it is compared with a tolerance. The
    // ride height of 0.75 is exact in binary and was only copied, so it can be compared exactly.
    EXPECT_FLOAT_EQ(ride.GetAutoSculpt().GetSculptZoneAmount(3, 9), 0.55f);

    // A preset whose car type record is missing leaves the ride as it was.
    RideInfo kept(kSampleType, 0, 0, 0, nullptr);
    kept.SetStockParts();
    // Init returns once the model lookup fails, before it rebuilds the car, so type and stock
    // parts survive. EmptyTuning has already run by then; these checks do not cover the tuning.
    kept.Init(Attrib::Gen::presetride(stringhash32("preset_orphan"), 0), 0, 0, 0, 0, nullptr);
    EXPECT_EQ(kept.Type(), kSampleType);
    EXPECT_NE(kept.GetPart(CARSLOTID_BODY), nullptr);
}

// What a stock car is built through when a preset carries its name.
TEST_F(PresetRidesTest, TheCarCodesCallsReadAPresetAndWriteItIntoACar) {
    // The table is filled by a static initialiser in preset_rides.cpp, so its entries are set
    // before any test runs.
    const VehicleCustomizationCalls& calls = gVehicleCustomizationCalls;
    ASSERT_NE(calls.mCreate, nullptr);
    // A null source gives a default record. The caller owns it and hands it back through mRelease,
    // as is done at the end of the test.
    VehicleCustomizations* c = calls.mCreate(nullptr);
    ASSERT_TRUE(calls.mReadPreset(stringhash32("samplecar_spoiler"), *c));
    EXPECT_EQ(calls.mBlueprintType(*c), 2);
    EXPECT_NE(c->GetInstalledPart(CARSLOTID_SPOILER), 0xFFFF);
    RideInfo ride(kSampleType, 0, 0, 0, nullptr);
    c->WriteTo(&ride);
    ASSERT_NE(ride.GetPart(CARSLOTID_SPOILER), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOTID_SPOILER)->mCollection, stringhash32("spoiler_b"));

    // The car keeps a copy of what it was built from.
    VehicleCustomizations* kept = calls.mCreate(c);
    EXPECT_EQ(std::memcmp(kept->Bytes(), c->Bytes(), sizeof *c), 0);
    calls.mRelease(kept);

    Attrib::Gen::pvehicle named(stringhash32("samplecar_spoiler"), 0);
    ASSERT_TRUE(calls.mWrite(*c, named));
    // A successful write turns the instance into a dynamic one, and Unmodify undoes that before
    // the next car is tried.
    EXPECT_TRUE(named.IsDynamic());
    named.Unmodify();
    // A car without the vehicle records to write into refuses.
    Attrib::Gen::pvehicle plain(stringhash32("samplecar"), 0);
    EXPECT_FALSE(calls.mWrite(*c, plain));
    // A refused write may still have made the instance dynamic, so the clean-up depends on its
    // state and not on the result.
    if (plain.IsDynamic()) plain.Unmodify();

    // No preset of that name: false, the record at its defaults.
    EXPECT_FALSE(calls.mReadPreset(stringhash32("samplecar"), *c));
    const VehicleCustomizations defaults;
    EXPECT_EQ(std::memcmp(c->Bytes(), defaults.Bytes(), sizeof defaults), 0);
    calls.mRelease(c);
}
