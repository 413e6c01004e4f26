// The sample career's four-discipline race day as the car commands read it:
// a challenge whose preset car for each discipline names a preset of the
// sample car in that discipline's blueprint, so a new career, whose own car
// is its grip car, has a car for every event.
#include "cars/data/preset_ride_format.h"
#include "data/dal_hub_commands.h"
#include "foundation/base/name_hash.h"
#include "gameplay/career/hub.h"
#include "save/cardb/vehicle_commands.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/gameplay/gameplay_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(SampleHubs, TheFourDisciplineRaceDayIsAChallengeWithAPresetCarOfEachDiscipline) {
    AttribTest::DestroyDatabase();
    {
        AttribTest::LoadedPack db(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(db.mVault, nullptr) << Attrib::GetVaultLoadFault();
        AttribTest::LoadedPack core(kltools::BuildSampleGameplayPack(), "gpcore");
        ASSERT_NE(core.mVault, nullptr) << Attrib::GetVaultLoadFault();
        const GHub hub(0x25ACC392u);
        ASSERT_TRUE(hub.IsValid());
        EXPECT_TRUE(hub.IsChallenge());
        const char* const disciplines[4] = {"grip", "drift", "drag", "speed"}; // the blueprint types' order
        for (int mode = 0; mode < 4; ++mode) {
            const char* name = hub.Text(DALVehicleCommands::kChallengePresetAttrib[mode]);
            ASSERT_NE(name, nullptr) << disciplines[mode];
            const Attrib::Gen::presetride ride(Attrib::Key(stringhash32(name)), 0);
            ASSERT_TRUE(ride.IsValid()) << disciplines[mode] << ": " << name;
            EXPECT_EQ(ride.GetLayout().BlueprintType, mode) << disciplines[mode] << ": " << name;
        }
    }
    AttribTest::DestroyDatabase();
}

// The career's first challenge: the reward car its domination brings is of
// the type its race-mode attribute names, and the hub's car of that type is
// the preset its discipline's attribute names. That preset must be the
// challenge's own car (the one it is raced in), or the choice offers another
// car, or none, when the player has no car of that type but the challenge's.
TEST(SampleHubs, TheFirstChallengeNamesItsOwnCarAsTheCarOfItsRewardCarsDiscipline) {
    AttribTest::DestroyDatabase();
    {
        AttribTest::LoadedPack db(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(db.mVault, nullptr) << Attrib::GetVaultLoadFault();
        AttribTest::LoadedPack core(kltools::BuildSampleGameplayPack(), "gpcore");
        ASSERT_NE(core.mVault, nullptr) << Attrib::GetVaultLoadFault();
        const GHub hub(0x055DB9CAu);
        ASSERT_TRUE(hub.IsValid());
        EXPECT_TRUE(hub.IsChallenge());
        const DALVehicleCommands::RaceMode mode = DALVehicleCommands::GetBlueprintType(DALHubCommands::HubRaceModeToVehicleMode(
            hub.Value<int>(DALVehicleCommands::SetUpCarsForTheFirstChallengeHub::kPresetModeAttrib)));
        ASSERT_EQ(mode, DALVehicleCommands::RaceMode::Grip);
        const char* own = hub.Text(DALVehicleCommands::SetUpCarsForTheFirstChallengeHub::kPresetNameAttrib);
        const char* discipline = hub.Text(DALVehicleCommands::kChallengePresetAttrib[int(mode)]);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(discipline, nullptr) << "no car of the reward car's type";
        EXPECT_STREQ(discipline, own);
        const Attrib::Gen::presetride ride(Attrib::Key(stringhash32(discipline)), 0);
        ASSERT_TRUE(ride.IsValid()) << discipline;
        EXPECT_EQ(ride.GetLayout().BlueprintType, int(mode)) << discipline;
    }
    AttribTest::DestroyDatabase();
}

} // namespace
