// The king's car an event awards goes into the player's car database: a
// customisable car of the preset's record, kept as the last king car.
#include "data/dal_manager.h"
#include "gameplay/opponents/gevent.h"
#include "save/cardb/cardb_test_vault.h"
#include "save/cardb/player_car_db.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_catalogue_writer.h"
#include "tools/attrib/preset_ride_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const u32 kKingPreset = stringhash32("p_king_drag");

class KingCarAward : public AttribTest::Fixture {
public:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::VaultWriter v("db");
        CarDBTest::AddSampleCarDatabase(v);
        kltools::PresetRideSpec king;
        king.mName = "p_king_drag";
        king.mCarType = "samplecar";
        king.mBlueprintType = 2;
        king.mPresetCategory = 0;
        kltools::PresetRideSpec fallback = king;
        fallback.mName = "p_default";
        fallback.mKey = CarDB::kDefaultPresetKey;
        kltools::AddPresetRideRecords(v, {king, fallback});
        kltools::AddCarCatalogueClasses(v);
        kltools::FrontEndCarSpec fe;
        fe.mName = "samplecar_fe";
        fe.mCarEntry = false;
        fe.mCategory = 1;
        fe.mCost = 20000;
        kltools::AddFrontEndCars(v, {fe}, "p_king_drag");
        kltools::AddStockCarList(v, {"samplecar"});
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        CarDB::ActiveDatabase().Default();
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
    }
    void TearDown() override {
        CarDB::ActiveDatabase().Default();
        mVault.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

TEST_F(KingCarAward, TheCarGoesIntoTheCareerAndIsKeptAsTheLastKingCar) {
    ASSERT_NE(gEventRewardCalls.mAwardKingCar, nullptr) << "the game installs the award";
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    ASSERT_NE(db.GetPresetCarRecord(kKingPreset), nullptr);
    const int before = db.GetNumCareerCars();
    EXPECT_FALSE(gEventRewardCalls.mAwardKingCar(stringhash32("p_nobody"), 2)) << "no record, no car";
    ASSERT_TRUE(gEventRewardCalls.mAwardKingCar(kKingPreset, 2));
    EXPECT_EQ(db.GetNumCareerCars(), before + 1);
    const u32 car = db.GetLastAwardedKingCar();
    EXPECT_NE(car, 0u);
    EXPECT_EQ(db.GetLastAwardedKingCarType(), 2);
    EXPECT_NE(db.GetCarRecordByHandle(car), nullptr);
}

} // namespace
