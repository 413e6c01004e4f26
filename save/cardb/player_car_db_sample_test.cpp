// The car database over the sample disc's data: its start-up catalogue and
// the rides built from its records.
#include "save/cardb/player_car_db.h"

#include "cars/data/preset_ride_format.h"
#include "cars/data/preset_skins.h"
#include "cars/data/ride_info.h"
#include "cars/data/vehicle_customizations.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/preset_ride_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/cars/car_info_writer.h"
#include "tools/cars/sample_cars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace CarDB;

// The packed form of a ride: what a car is built and drawn from.
std::vector<u8> Packed(RideInfo& ride) {
    auto packed = std::make_unique<VehicleCustomizations>();
    std::memset(static_cast<void*>(packed.get()), 0, sizeof *packed);
    packed->ReadFrom(&ride);
    const u8* b = reinterpret_cast<const u8*>(packed.get());
    return std::vector<u8>(b, b + sizeof *packed);
}

// The sample disc's car data and attribute pack, loaded as the start-up does.
class SampleDiscCarDB : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::ChunkWriter w;
        kltools::WriteSampleCarInfoChunks(w);
        kltools::WriteSampleVinylGlobalChunks(w);
        kltools::WriteSamplePresetChunks(w);
        mBundle = std::make_unique<LoadedBundle>(w.Take(), "GLOBAL\\GLOBALB.BUN");
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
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

TEST_F(SampleDiscCarDB, StartUpCatalogueHoldsTheSampleCarAndItsPresetsAndBuildsTheirRides) {
    auto db = std::make_unique<FEPlayerCarDB>();

    // The stock record: the sample car's own front-end entry, category 0, a stock car.
    const u32 sample = stringhash32(kltools::kSampleCarName);
    int stocks = 0;
    for (const FECarRecord& car : db->mCars)
        if (!car.IsFree() && car.mVehicleKey == sample && car.mFlags == 0x10001u && car.mSkinned == 0) {
            ++stocks;
            EXPECT_EQ(car.mFEKey, sample);
            EXPECT_EQ(car.GetType(), 1);
        }
    EXPECT_EQ(stocks, 1);
    EXPECT_EQ(FEPlayerCarDB::GetDefaultCar(), stringhash32("samplecar_grip"));

    for (const kltools::PresetRideSpec& ridePlan : kltools::SamplePresetRides()) {
        SCOPED_TRACE(ridePlan.mName);
        const u32 key = stringhash32(ridePlan.mName.c_str());
        const FECarRecord* car = db->GetPresetCarRecord(key);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->mHandle, key);
        EXPECT_EQ(car->mFlags, 0xF0010u);
        const Attrib::Gen::presetride preset(key, 0);
        RideInfo expected;
        expected.FillWithPreset(preset);
        RideInfo built;
        db->BuildRideForPlayer(key, 0, &built, BLUEPRINT_ACTIVE);
        EXPECT_EQ(built.Type(), expected.Type());
        EXPECT_EQ(Packed(built), Packed(expected));
    }

    // The front-end entry showing the car as its striped skin.
    const u32 skin = bStringHashUpper(kltools::kSampleStripedPresetName);
    const FECarRecord* skinned = db->GetCarRecordByHandle(skin);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->mSkinned, 1);
    EXPECT_EQ(skinned->mVehicleKey, sample);
    RideInfo expected(1, 0, 0, 0, nullptr);
    expected.SetStockParts();
    expected.FillWithPreset(FindFEPresetSkin(skin));
    RideInfo built;
    db->BuildRideForPlayer(skin, 0, &built, BLUEPRINT_ACTIVE);
    EXPECT_EQ(Packed(built), Packed(expected));
    db.reset();
}

// A new career car rates its blueprints as built: blueprint 0 as the
// performance code rates the car it builds, blueprint 2 taking blueprint 1's.
TEST_F(SampleDiscCarDB, NewCareerCarsRateTheirBlueprints) {
    Physics::Info::Init();
    auto db = std::make_unique<FEPlayerCarDB>();
    for (const char* preset : {"samplecar_speed", "samplecar_drift"}) {
        SCOPED_TRACE(preset);
        const FECarRecord* templ = db->GetPresetCarRecord(stringhash32(preset));
        ASSERT_NE(templ, nullptr);
        FECarRecord* car = db->CreateNewCustomCar(templ->mHandle);
        ASSERT_NE(car, nullptr);
        const FECarCustomizationRecord* custom = db->GetCustomizationRec(*car);
        ASSERT_NE(custom, nullptr);
        RideInfo ride(custom->GetCarType(), 0, 0, 0, nullptr);
        custom->WriteRecordIntoRide(0, &ride);
        Attrib::Gen::pvehicle vehicle(Attrib::Key(car->mVehicleKey), 0);
        ASSERT_TRUE(ride.WriteTo(vehicle, true));
        const int mode = custom->GetMode();
        const int tier = Physics::Info::GetTier(
            vehicle, Physics::Info::GetPerformanceTypeAssociatedWithBluePrintType(mode), mode);
        EXPECT_EQ(custom->GetBlueprintTier(0), tier + 1);
        EXPECT_EQ(custom->GetBlueprintTier(2), custom->GetBlueprintTier(1));
        EXPECT_GE(custom->GetBlueprintTier(1), 1);
        EXPECT_LE(custom->GetBlueprintTier(1), 4);
    }
    db.reset();
}

} // namespace
