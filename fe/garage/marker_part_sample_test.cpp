// Performance-part rewards over the sample car: the car database's marker
// commands see the parts the garage lists for a slot, and a part awarded by
// an award event joins the car's inventory once the player takes it.
#include "fe/garage/selectable_part.h"

#include "data/dal_game_source.h"
#include "data/dal_rewards.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_test_support.h"
#include "foundation/base/name_hash.h"
#include "save/cardb/player_car_db.h"
#include "save/cardb/vehicle_commands.h"
#include "save/marker_manager.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/cars/car_info_writer.h"
#include "tools/cars/sample_cars.h"
#include "tools/gameplay/gameplay_writer.h"
#include "tools/gameplay/reward_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SampleMarkerParts : public GarageTest::SampleCarFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SampleCarFixture::SetUp());
        mGameplay = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleGameplayPack(), "gpcore");
        ASSERT_NE(mGameplay->mVault, nullptr) << Attrib::GetVaultLoadFault();
        FEMarkerManager::sInstance = &mMarkers;
        DALGame::SetSource(&mSource);
    }
    void TearDown() override {
        DALGame::SetSource(mSourceBefore);
        FEMarkerManager::sInstance = nullptr;
        CarDB::ActiveDatabase().Default();
        CarCustomizeManager::ResetForTests();
        mGameplay.reset();
        SampleCarFixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mGameplay;
    FEMarkerManager mMarkers;
    DALGameSource* mSourceBefore = DALGame::GetSource();
    DALGameSource mSource; // hands the awards to the marker manager
};

TEST_F(SampleMarkerParts, ATakenPerformancePartAwardJoinsTheSampleCarsInventory) {
    using namespace DALVehicleCommands;
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    db.Default();
    const u32 sample = stringhash32(kltools::kSampleCarName);
    const FECarRecord* stock = nullptr;
    for (const FECarRecord& car : db.mCars)
        if (!car.IsFree() && car.mVehicleKey == sample && car.mFlags == 0x10001u && car.mSkinned == 0) stock = &car;
    ASSERT_NE(stock, nullptr);
    FECarRecord* car = db.CreateNewCustomCar(stock->mHandle);
    ASSERT_NE(car, nullptr);
    FECarCustomizationRecord* custom = db.GetCustomizationRec(*car);
    ASSERT_NE(custom, nullptr);
    const u32 handle = car->mHandle;
    const int slot = CARSLOTID_WHEEL_FRONT;

    bTList<ISelectablePart> list;
    StandardSelectablePart::GetPartsList(slot, list, 0, custom->GetCarType());
    ASSERT_FALSE(list.IsEmpty());
    ISelectablePart* wheel = list.GetHead();
    const u32 hash = wheel->GetHALIDHash();
    const int tier = wheel->GetTier();

    // The sample wheel is for sale at tier 1: a reward of tiers up to 4 offers
    // it, and one of tier 0 (stock parts only) offers nothing.
    EXPECT_EQ(tier, 1);
    GetMarkerPartList offered(handle, slot, 4);
    offered.Execute();
    ASSERT_EQ(offered.mParts.size(), 1u);
    EXPECT_EQ(offered.mParts[0].mPartIdHash, hash);
    EXPECT_EQ(offered.mParts[0].mTier, 1);
    GetMarkerPartList none(handle, slot, 0);
    none.Execute();
    EXPECT_TRUE(none.mParts.empty());
    ASSERT_FALSE(custom->IsPartInInventory(wheel->GetPart()));

    // As the rewards draw it: the package facts for the car, then the event.
    mSource.SetPackageMarkerInfo(1, handle, u32(tier), u32(slot), hash);
    EAwardMarker::Fire(1, kltools::kRewardPerformancePartKey, int(hash), int(handle));
    ASSERT_EQ(mMarkers.GetNumMarkersForLaterSelection(1), 1);
    FEMarkerManager::ePossibleMarker kind = FEMarkerManager::kNone;
    u32 first = 0, second = 0;
    ASSERT_TRUE(mMarkers.GetMarkerForLaterSelection(1, 0, kind, first, second));
    EXPECT_EQ(kind, FEMarkerManager::kPerformancePart);
    EXPECT_FALSE(custom->IsPartInInventory(wheel->GetPart())) << "offered, not yet taken";

    // Taken from another basket, whose package facts name no part, it gives nothing.
    mMarkers.AddPlayerMarker(kind, first, second, 2);
    EXPECT_FALSE(custom->IsPartInInventory(wheel->GetPart()));
    mMarkers.AddPlayerMarker(kind, first, second, 1);
    EXPECT_TRUE(custom->IsPartInInventory(wheel->GetPart()));
}

} // namespace
