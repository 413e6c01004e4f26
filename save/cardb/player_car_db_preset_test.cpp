// The database over attribute data: preset records, cars made from them and
// the rides built of both, against what the preset code builds.
#include "save/cardb/player_car_db.h"

#include "cars/data/ride_info.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_attrib_writer.h"
#include "tools/attrib/preset_ride_writer.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/cars/car_info_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace CarDB;
using kltools::CarPartPackSpec;
using kltools::ChunkWriter;

// Car info chunks are keyed by bStringHash, while the attribute records and car keys below are
// looked up with stringhash32. The two hashes are not interchangeable, so a name has to go through
// the one its table uses.
const u32 kSelector = bStringHash("PART_NAME_SELECTOR");
const u32 kPieces = bStringHash("PART_NAME_OFFSETS");
const u32 kPartId = bStringHash("PARTID_UPGRADE_GROUP");
// Has to match SAMPLE's place in the car types chunk below: SHARED is entry 0 and SAMPLE is entry
// 1.
constexpr int kSampleType = 1;

std::vector<uint8_t> CarInfoBundle() {
    ChunkWriter w;
    kltools::WriteCarTypesChunk(w, {{"SHARED", "sharedcar", 0xABCD0002u, 0, 0, 0, 0, false},
                                    {"SAMPLE", "samplecar", bStringHash("SAMPLE"), 1, 0, 0, 0, false}});
    // Only the body and spoiler slots accept parts of the car's own type. The other slots keep
    // empty lists.
    std::vector<std::vector<uint32_t>> lists(CarInfo::kNumSlots);
    for (int s : {CARSLOTID_BODY, CARSLOTID_SPOILER}) lists[s] = {CarInfo::kOwnType};
    kltools::WriteSlotTypesChunk(w, lists, {});
    CarPartPackSpec p;
    const u16 kit00 = p.mStrings.Add("KIT00");
    p.mCarTypeNameHashes = {bStringHash("SAMPLE")};
    // Each part name is two string-table pieces, the shared "KIT00" and its own name. The lambda
    // appends to the pack by reference, so its calls have to come before the pack is written.
    auto part = [&](int id, const char* name) {
        const u16 n = p.mStrings.Add(name);
        p.mParts.push_back({0, 0, 0,
                            {{kPartId, kltools::PartIdUpgradeGroup(id, 0, 0)},
                             {kSelector, 0},
                             {kPieces, kltools::TwoPieces(kit00, n)}}});
    };
    part(CARPARTID_BODY, "BODY");
    part(CARPARTID_SPOILER, "SPOILER");
    // Shares the part id and slot of the spoiler before it and differs only in name, which gives
    // the preset a spoiler other than the kit's to choose.
    part(CARPARTID_SPOILER, "SPOILER_B");
    kltools::WritePartPackChunk(w, p);
    return w.Take();
}

// The order counts: the drive train test pairs entry i with expected value i. Each name is also
// used for a vehicle record, and with a "p" in front for the pvehicle that refers to it, as in
// "front" and "pfront".
const std::pair<const char*, float> kSplits[] = {{"front", 1.0f}, {"rear", 0.0f}, {"split", 0.5f}};

kltools::BuiltVault PresetVault() {
    kltools::VaultWriter v("db");
    std::vector<kltools::AttribTypeSpec> types = kltools::CarAttribTypes();
    for (const auto& t : kltools::PresetRideTypes()) types.push_back(t);
    types.push_back({"Attrib::StringKey", 8});
    types.push_back({"UCrc32", 4});
    types.push_back({"float", 4});
    v.AddDatabase(kltools::kCarAttribClassCount + 2 + kltools::kPresetRideClassCount, types);
    kltools::CarAttribSpec car;
    car.mCarTypeName = "SAMPLE";
    car.mSlots = {{"BODY", {"sample_body"}}, {"SPOILER", {"spoiler_a", "spoiler_b"}}};
    car.mKits[KIT_TYPE_BASE] = {"base0"};
    // The third column repeats the names given to part() in CarInfoBundle, so a part renamed in
    // one place must be renamed in the other. The base kit fits spoiler_a and leaves spoiler_b to
    // the preset.
    kltools::AddCarAttribRecords(v,
                                 {{"sample_body", "", "BODY", 0, 0, 0, true},
                                  {"spoiler_a", "", "SPOILER", 0, 0, 0, true},
                                  {"spoiler_b", "", "SPOILER_B", 0, 0, 0, true}},
                                 {{"base0", {{"BODY", "sample_body"}, {"SPOILER", "spoiler_a"}}}}, {car}, {});
    kltools::AddVehicleClasses(v);
    kltools::PVehicleSpec pv;
    pv.mName = "samplecar";
    pv.mModel = "SAMPLE";
    v.AddCollection(kltools::PVehicleCollectionSpec(pv));
    // A car whose front-end entry is its parent's.
    kltools::PVehicleSpec parent;
    parent.mName = "parentcar";
    parent.mRefs = {{stringhash32("frontend"), {stringhash32("frontend"), "parent_fe"}}};
    v.AddCollection(kltools::PVehicleCollectionSpec(parent));
    kltools::PVehicleSpec child;
    child.mName = "childcar";
    kltools::AttribCollectionSpec childSpec = kltools::PVehicleCollectionSpec(child);
    // The child gets no front-end reference of its own, so its entry can be found only through
    // this parent link.
    childSpec.mParent = stringhash32("parentcar");
    v.AddCollection(childSpec);
    // One car of each torque split.
    for (const auto& [name, split] : kSplits) {
        kltools::VehicleSpec vehicle;
        vehicle.mName = name;
        Attrib::Gen::VehicleLayout layout{};
        layout.FRONT_DRIVE_FRACTION = split;
        // The record takes the layout as raw bytes, from its start to one past its end. Fields
        // other than the split are zero from the value initialisation above.
        vehicle.mLayout.assign(reinterpret_cast<const u8*>(&layout), reinterpret_cast<const u8*>(&layout + 1));
        v.AddCollection(kltools::VehicleCollectionSpec(vehicle));
        kltools::PVehicleSpec driven;
        driven.mName = std::string("p") + name;
        driven.mVehicle = name;
        v.AddCollection(kltools::PVehicleCollectionSpec(driven));
    }
    kltools::PresetRideSpec spoiler;
    spoiler.mName = "preset_spoiler";
    spoiler.mCarType = "samplecar";
    spoiler.mKitType = KIT_TYPE_BASE;
    spoiler.mParts = {{CARSLOTID_SPOILER, "spoiler_b", 1, 0}};
    // Names a car that has no vehicle record here, for the case where a preset exists but no car
    // can be made from it.
    kltools::PresetRideSpec orphan;
    orphan.mName = "preset_orphan";
    orphan.mCarType = "nosuchcar";
    // Copied once the spoiler preset is filled in, so it has the same car, kit and part and
    // differs only in name.
    kltools::PresetRideSpec fallback = spoiler;
    fallback.mName = kFallbackPreset;
    kltools::AddPresetRideRecords(v, {spoiler, orphan, fallback});
    return v.Build();
}

// Loads the car info and the attribute pack, then builds a fresh database over them for each test.
class PresetCars : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mBundle = std::make_unique<LoadedBundle>(CarInfoBundle(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({PresetVault()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        // Comes last because the constructor already makes the fallback car from its preset, which
        // needs both data sets loaded.
        mDB = std::make_unique<FEPlayerCarDB>();
    }
    void TearDown() override {
        // Released in reverse order of loading, and explicitly, because the members would
        // otherwise outlive the base fixture's teardown.
        mDB.reset();
        mVault.reset();
        mBundle.reset();
        AttribTest::Fixture::TearDown();
    }
    // The part names of the ride's body and spoiler slots.
    static std::vector<u32> Parts(RideInfo& ride) {
        // Index 0 is the body and index 1 the spoiler; an empty slot gives 0.
        std::vector<u32> out;
        for (int slot : {CARSLOTID_BODY, CARSLOTID_SPOILER}) {
            const DBCarPart* part = ride.GetPart(slot);
            out.push_back(part != nullptr ? part->GetPartNameHash() : 0);
        }
        return out;
    }
    std::unique_ptr<LoadedBundle> mBundle;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    std::unique_ptr<FEPlayerCarDB> mDB;
};

TEST_F(PresetCars, APresetRecordAndTheCarAwardedFromItBuildThePresetsRide) {
    const u32 key = stringhash32("preset_spoiler");
    // The fallback car, made as a preset, is kept as an "other" car.
    EXPECT_EQ(mDB->GetNumCars(0xFFFFFFFF), 1);
    const FECarRecord* fallback = mDB->GetCarRecordByHandle(kFallbackHandle);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->mFlags, kFallbackFlags);
    EXPECT_EQ(fallback->mPresetKey, stringhash32(kFallbackPreset));
    EXPECT_EQ(mDB->GetPresetCarRecord(stringhash32(kFallbackPreset)), nullptr); // not a preset any more
    EXPECT_EQ(mDB->CreateNewPresetCar(stringhash32("preset_orphan")), nullptr); // its car is missing
    EXPECT_EQ(mDB->CreateNewPresetCar(stringhash32("nosuchpreset")), nullptr);
    FECarRecord* record = mDB->CreateNewPresetCar(key);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mHandle, key);
    EXPECT_EQ(record->mPresetKey, key);
    EXPECT_EQ(record->mVehicleKey, stringhash32("samplecar"));
    EXPECT_EQ(record->mFlags, 0xF0010u);
    EXPECT_EQ(record->GetType(), kSampleType);
    EXPECT_EQ(mDB->GetPresetCarRecord(key), record);

    // The reference ride is filled straight from the preset, without the database, so a match
    // shows that the record leads to the same parts.
    RideInfo expected;
    expected.Init(kSampleType, 0, 0, 0, 0, nullptr);
    expected.FillWithPreset(key);
    ASSERT_EQ(expected.Type(), kSampleType);
    RideInfo built;
    mDB->BuildRideForPlayer(key, 0, &built, BLUEPRINT_ACTIVE);
    EXPECT_EQ(built.Type(), kSampleType);
    EXPECT_EQ(Parts(built), Parts(expected));

    // The award is a separate car with its own handle and customization record. Its flags keep the
    // preset's 0xF0000 and have 0x42 in place of 0x10.
    FECarRecord* awarded = mDB->AwardRivalCar(key);
    ASSERT_NE(awarded, nullptr);
    EXPECT_EQ(awarded->mFlags, 0xF0042u); // owned, awarded rather than bought
    EXPECT_EQ(mDB->GetNumPurchasedCars(), 0);
    const FECarCustomizationRecord* custom = mDB->GetCustomizationRec(*awarded);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->GetCarType(), kSampleType);
    EXPECT_TRUE(custom->GetBlueprintLocked(0));
    EXPECT_FALSE(custom->IsBlueprintUsed(1));
    RideInfo owned;
    mDB->BuildRideForPlayer(awarded->mHandle, 0, &owned, BLUEPRINT_0);
    EXPECT_EQ(Parts(owned), Parts(expected));
    // Blueprints 1 and 2 are the stock car.
    RideInfo stock;
    stock.Init(kSampleType, 0, 0, 0, 0, nullptr);
    stock.SetStockParts();
    mDB->BuildRideForPlayer(awarded->mHandle, 0, &owned, BLUEPRINT_1);
    EXPECT_EQ(Parts(owned), Parts(stock));
    EXPECT_NE(Parts(stock)[1], Parts(expected)[1]); // the preset's spoiler is not the kit's
    // Without this check, a stock ride with an empty spoiler slot would also satisfy the
    // inequality above.
    EXPECT_NE(Parts(stock)[1], 0u);
}

TEST_F(PresetCars, ThePlaceholderFEKeyGivesTheParentVehiclesEntry) {
    // The record stands alone, outside any database: GetFEKey needs only its two keys and the
    // loaded attributes. Here childcar leads to parentcar, whose reference names parent_fe.
    FECarRecord car;
    car.mVehicleKey = stringhash32("childcar");
    car.mFEKey = kPlaceholderFEKey;
    EXPECT_EQ(car.GetFEKey(), stringhash32("parent_fe"));
    car.mFEKey = 0x1234;
    EXPECT_EQ(car.GetFEKey(), 0x1234u);
    // Without a parent, or without the vehicle, the placeholder stays.
    car.mFEKey = kPlaceholderFEKey;
    // This vehicle has a front-end reference of its own, yet the placeholder is returned: the
    // lookup uses the parent's entry, not the vehicle's.
    car.mVehicleKey = stringhash32("parentcar");
    EXPECT_EQ(car.GetFEKey(), kPlaceholderFEKey);
    car.mVehicleKey = stringhash32("nosuchcar");
    EXPECT_EQ(car.GetFEKey(), kPlaceholderFEKey);
}

TEST_F(PresetCars, TheDriveTrainComesFromTheVehiclesTorqueSplit) {
    // A front fraction of 1.0 gives 0, 0.0 gives 1 and the even 0.5 gives 2.
    const int expect[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        FECarRecord car;
        // For the first entry this is "pfront", which refers to the vehicle "front" and so to its
        // split of 1.0.
        car.mVehicleKey = stringhash32((std::string("p") + kSplits[i].first).c_str());
        EXPECT_EQ(car.GetDriveTrain(), expect[i]) << kSplits[i].first;
    }
}

TEST_F(PresetCars, AStockCarsOwnedPartsAreFoundByThePartDatabasesIndex) {
    FEPlayerCarDB& db = ActiveDatabase();
    // This test uses the shared active database instead of the fixture's, and the fixture does not
    // clear that one. It is reset here and again at the end, so that cars do not carry over
    // between tests.
    db.Default();
    // The stock template is filled in by hand. CreateNewCustomCar then finds it by handle and
    // makes the owned car from it.
    FECarRecord* templ = db.CreateNewCarRecord();
    templ->mVehicleKey = stringhash32("samplecar");
    templ->mFlags = 0xF0001;
    FECarRecord* car = db.CreateNewCustomCar(templ->mHandle);
    ASSERT_NE(car, nullptr);
    FECarCustomizationRecord* custom = db.GetCustomizationRec(*car);
    ASSERT_EQ(custom->GetCarType(), kSampleType);
    EXPECT_TRUE(custom->IsBlueprintUsed(0));
    EXPECT_FALSE(custom->GetBlueprintLocked(0)); // bought, not awarded
    RideInfo ride;
    db.BuildRideForPlayer(car->mHandle, 0, &ride, BLUEPRINT_ACTIVE);
    const DBCarPart* spoiler = ride.GetPart(CARSLOTID_SPOILER);
    ASSERT_NE(spoiler, nullptr);
    // Being fitted to the car does not make a part owned; it counts as inventory only once it has
    // been added.
    EXPECT_FALSE(custom->IsPartInInventory(spoiler));
    EXPECT_TRUE(custom->AddPartToInventory(CARSLOTID_SPOILER, spoiler));
    EXPECT_TRUE(custom->IsPartInInventory(spoiler));
    EXPECT_NE(custom->mPartList, FEPartPool::kEnd);
    // A default-built part is not an entry of the part database, so it has no index to store and
    // is refused, as null is.
    const DBCarPart none;
    EXPECT_FALSE(custom->AddPartToInventory(CARSLOTID_SPOILER, &none));
    EXPECT_FALSE(custom->AddPartToInventory(CARSLOTID_SPOILER, nullptr));
    db.Default();
}

} // namespace
