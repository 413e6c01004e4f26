// A pink slip given to the marker manager with a rival's preset key makes
// that car in the active profile's car database; one awarded at once does not.
#include "foundation/base/name_hash.h"
#include "save/cardb/car_catalogue_format.h"
#include "save/cardb/cardb_test_vault.h"
#include "save/cardb/player_car_db.h"
#include "save/marker_manager.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/car_catalogue_writer.h"
#include "tools/attrib/preset_ride_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The hash of the preset's name is its key, so this string must stay the same as the mName given
// in RivalVault.
const u32 kRivalPreset = stringhash32("p_rival");

// Builds one vault in which the names have to line up: the preset's car type is the sample vehicle
// "samplecar", and the front-end car "samplecar_fe" is the one that vehicle refers to.
kltools::BuiltVault RivalVault() {
    kltools::VaultWriter v("db");
    CarDBTest::AddSampleCarDatabase(v);
    kltools::PresetRideSpec rival;
    rival.mName = "p_rival";
    rival.mCarType = "samplecar";
    rival.mPresetCategory = 0;
    kltools::AddPresetRideRecords(v, {rival});
    kltools::AddCarCatalogueClasses(v);
    kltools::FrontEndCarSpec fe;
    fe.mName = "samplecar_fe";
    fe.mCarEntry = false;
    fe.mCategory = 1;
    kltools::AddFrontEndCars(v, {fe}, "p_rival");
    return v.Build();
}

class RivalMarkers : public AttribTest::Fixture {};

TEST_F(RivalMarkers, APinkSlipWithAPresetKeyCreatesTheRivalCar) {
    AttribTest::LoadedPack pack(kltools::WriteVaultPack({RivalVault()}), "db");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    // The active database outlives the test, so it is reset here and again at the end to keep the
    // rival's car out of other tests.
    db.Default();
    ASSERT_NE(db.GetPresetCarRecord(kRivalPreset), nullptr);
    // Later counts are compared with this one, so the test does not depend on how many awarded
    // cars a default database holds.
    const int before = db.GetNumCars(CarDB::kFilterAwarded);
    FEMarkerManager markers;
    // With key 0 the slip names no car, so the awarded count must not move.
    markers.AddPlayerMarker(FEMarkerManager::kPinkSlip, 0, 0, 0);
    EXPECT_EQ(db.GetNumCars(CarDB::kFilterAwarded), before) << "no preset key, no car";
    markers.AddPlayerMarker(FEMarkerManager::kPinkSlip, kRivalPreset, 0, 0);
    EXPECT_EQ(db.GetNumCars(CarDB::kFilterAwarded), before + 1);
    EXPECT_EQ(markers.GetNumPlayerMarkers(), 0) << "the car is the award: no marker is kept";
    db.Default();
}

} // namespace
