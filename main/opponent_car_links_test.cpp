// The ratings the opponents read from the physics, over the sample disc's
// database: a computer driver of the sample car is rated by its car model's
// stock and high-end records for the race's performance and blueprint types.
#include "gameplay/opponents/opponents.h"
#include "gameplay/race/race_status.h"
#include "physics/performance/performance_info.h"
#include "physics/vehicle/vehicle_format.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SampleCarRatings : public AttribTest::Fixture {
public:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({kltools::BuildSampleDatabaseVault()}),
                                                         "db");
        ASSERT_NE(mPack->mVault, nullptr) << Attrib::GetVaultLoadFault();
        Physics::Info::Init();
        GOpponentManager::Init();
    }
    void TearDown() override {
        GOpponentManager::Shutdown();
        mPack.reset();
        AttribTest::Fixture::TearDown();
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(SampleCarRatings, AComputerDriverIsRatedByItsCarModelsStockAndHighEndRecords) {
    ASSERT_NE(gCarCalls.mRecordLevels, nullptr) << "the game installs the ratings";
    const u32 key = Attrib::StringToKey(kltools::kSampleCarName);
    const Attrib::Gen::pvehicle car(key, 0);
    ASSERT_TRUE(car.IsValid());
    GRaceStatus status;
    GOpponent* ai = GOpponentManager::Get().CreateAIOpponent("Ace", 1);
    ASSERT_NE(ai, nullptr);
    ai->SetVehicleKey(key);
    // Grip, drift and drag races: each its composite under its blueprint.
    const struct {
        int mRaceType, mPerformance, mBlueprint;
    } races[] = {{6, 36, 0}, {23, 37, 1}, {16, 38, 2}};
    for (const auto& r : races) {
        GRaceFigures figures;
        figures.mType = r.mRaceType;
        status.SetRaceFigures(figures);
        const Physics::Info::BiasedCorrectedPerformance rating(car, r.mBlueprint);
        const float stock = rating.mStockReference.mLevels.mLevels[r.mPerformance];
        const float top = rating.mHighReference.mLevels.mLevels[r.mPerformance];
        ASSERT_GT(stock, 0.0f) << r.mRaceType;
        ASSERT_LT(stock, top) << r.mRaceType << ": the high-end car rates higher";
        ASSERT_LE(top, 1.0f) << r.mRaceType;
        EXPECT_FLOAT_EQ(ai->GetPerformanceLevel(GIOpponent::kPerformanceStock), stock) << r.mRaceType;
        EXPECT_FLOAT_EQ(ai->GetPerformanceLevel(GIOpponent::kPerformanceTop), top) << r.mRaceType;
        EXPECT_EQ(ai->GetPerformanceLevel(GIOpponent::kPerformanceLive), 0.0f) << "no car on the grid";
    }
    // A key that names no car has no records.
    ai->SetVehicleKey(Attrib::StringToKey("nosuchcar"));
    EXPECT_EQ(ai->GetPerformanceLevel(GIOpponent::kPerformanceTop), 0.0f);
}

} // namespace
