// The links that reach the player's car database: the king's car an event
// awards goes into it, a customisable car of the preset's record kept as the
// last king car; the hub reads the career car's detuning from it.
#include "data/dal_manager.h"
#include "data/dal_test_game.h"
#include "fe/career/fe_hub_state.h"
#include "gameplay/opponents/gevent.h"
#include "save/cardb/cardb_test_vault.h"
#include "save/cardb/player_car_db.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_catalogue_writer.h"
#include "tools/attrib/preset_ride_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives two hooks that the game fills in, the king car award and the hub's detuning look-up,
// against the active player car database. The fixture builds a small vault, loads it and resets
// the database before each test, so that preset and stock look-ups have records to find. Both
// tests assert that their hook is installed before calling through it, and the detuning test
// reuses the fixture under another name.
const u32 kKingPreset = stringhash32("p_king_drag");

class KingCarAward : public AttribTest::Fixture {
public:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        kltools::VaultWriter v("db");
        CarDBTest::AddSampleCarDatabase(v);
        kltools::PresetRideSpec king;
        // Must be the text that kKingPreset hashes, because the award looks the preset up by key.
        king.mName = "p_king_drag";
        king.mCarType = "samplecar";
        king.mBlueprintType = 2;
        king.mPresetCategory = 0;
        // Copies the king fields set so far; a field set on king after this line would not reach
        // the fallback.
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
        // TearDown leaves the manager running, so a later test in the same process finds it ready
        // and skips Init.
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
    }
    // Undoes SetUp backwards: the database is reset while the pack is still loaded, and the pack
    // goes before the base fixture.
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
    // Taken before the refused award, so the later before + 1 also proves that the refusal added
    // no car.
    const int before = db.GetNumCareerCars();
    EXPECT_FALSE(gEventRewardCalls.mAwardKingCar(stringhash32("p_nobody"), 2)) << "no record, no car";
    ASSERT_TRUE(gEventRewardCalls.mAwardKingCar(kKingPreset, 2));
    EXPECT_EQ(db.GetNumCareerCars(), before + 1);
    const u32 car = db.GetLastAwardedKingCar();
    EXPECT_NE(car, 0u);
    EXPECT_EQ(db.GetLastAwardedKingCarType(), 2);
    EXPECT_NE(db.GetCarRecordByHandle(car), nullptr);
}

// The hub's detuning comes from the career's current car (6002) and that
// car's active blueprint in the database, whatever the hub may have been told.
using CareerCarDetuning = KingCarAward;

TEST_F(CareerCarDetuning, TheHubReadsTheCareerCarsActiveBlueprint) {
    ASSERT_NE(gFEHubStateCalls.mGetCurrentCarDetuning, nullptr) << "the game installs the look-up";
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    FECarRecord* car = db.CreateNewCustomCar(db.GetStockCarRecord(stringhash32("samplecar"))->mHandle);
    ASSERT_NE(car, nullptr);
    FECarCustomizationRecord* custom = db.GetCustomizationRec(*car);
    custom->mPerformanceDelta[0] = 0.4f;  // a decoy: not the active blueprint
    custom->mPerformanceDelta[1] = 0.25f; // 25% tuned up: detuned by 25
    custom->mPerformanceDelta[2] = -0.1f;
    // mAnswers is the expected return value. The expected percent is the active blueprint's delta
    // times -100: 0.25 gives -25 and -0.1 gives 10.
    const struct {
        const char* mName;
        u32 mCurrent;
        int mActive;
        bool mRecord, mAnswers;
        int mBlueprint, mPercent;
    } cases[] = {
        {"blueprint 1", car->mHandle, 1, true, true, 1, -25},
        {"blueprint 2, tuned down", car->mHandle, 2, true, true, 2, 10},
        {"a car the database does not hold has blueprint 3, no detuning", 0xDEAD0001, 1, true, true, 3, 99},
        {"no current car", 0xFFFFFFFFu, 1, true, false, 99, 99},
        {"no career", car->mHandle, 1, false, false, 99, 99},
    };
    for (const auto& c : cases) {
        ScopedGame game;
        game.mGame.mRecord.mCurrentCar[0] = c.mCurrent;
        game.mGame.mRecord.mCurrentCar[1] = car->mHandle; // the other player's is never read
        game.mGame.mHasRecord = c.mRecord;
        // The same customisation record serves all cases, so the active blueprint is set each time
        // rather than inherited from the case before.
        ASSERT_TRUE(custom->SetActiveBlueprint(c.mActive));
        // 99 marks an output the look-up left alone: the unknown car sets the blueprint but not
        // the percent, and the two refusals set neither.
        int blueprint = 99, percent = 99;
        EXPECT_EQ(gFEHubStateCalls.mGetCurrentCarDetuning(blueprint, percent), c.mAnswers) << c.mName;
        EXPECT_EQ(blueprint, c.mBlueprint) << c.mName;
        EXPECT_EQ(percent, c.mPercent) << c.mName;
    }
}

} // namespace
