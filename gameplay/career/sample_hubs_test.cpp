// The sample career's four-discipline race day as the car commands read it:
// a challenge whose preset car for each discipline names a preset of the
// sample car in that discipline's blueprint, so a new career, whose own car
// is its grip car, has a car for every event; and its thresholds against
// what its events bring.
#include "cars/data/preset_ride_format.h"
#include "data/dal_hub_commands.h"
#include "foundation/base/name_hash.h"
#include "gameplay/career/hub.h"
#include "gameplay/opponents/gevent.h"
#include "gameplay/race/race_tuning.h"
#include "save/cardb/vehicle_commands.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/vehicle_writer.h"
#include "tools/gameplay/gameplay_writer.h"

#include <gtest/gtest.h>

#include <cmath>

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

// The four-discipline race day's thresholds against what its events bring:
// ranking points and the undamaged bonus as the event rewards count them,
// and in the drift its shown score on top, on the scale a computer driver's
// made-up score is drawn on. A third place in each event with a drift near a
// computer driver's wins the day; domination needs every event won, the
// drift's against the computer drivers' best made-up score.
TEST(SampleHubs, TheFourDisciplineRaceDaysThresholdsWeighItsRacesAndItsDrift) {
    AttribTest::DestroyDatabase();
    {
        AttribTest::LoadedPack db(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(db.mVault, nullptr) << Attrib::GetVaultLoadFault();
        AttribTest::LoadedPack core(kltools::BuildSampleGameplayPack(), "gpcore");
        ASSERT_NE(core.mVault, nullptr) << Attrib::GetVaultLoadFault();
        const GHub hub(0x25ACC392u);
        ASSERT_TRUE(hub.IsValid());
        const auto event = [](int rank) {
            GEvent::HeatStats stats{};
            stats.mRank = rank;
            stats.mFinishReason = GRacerFinish::kCourseCompleted;
            GEvent::Points points{};
            GEvent::CalculatePoints(nullptr, &points, &stats, nullptr); // undamaged, no target time
            return points.Total();
        };
        ASSERT_EQ(event(1), 1250) << "a win and the undamaged bonus";
        // A computer driver of the stock sample car on the hub's difficulty:
        // its share of 3000 less what the car's rating leaves, give or take the spread.
        const GResolveTuning t = GResolveTuning::Load();
        const int difficulty = hub.GetDifficultyLevel();
        ASSERT_GE(difficulty, 0);
        ASSERT_LE(difficulty, 3);
        const float computer = 3000.0f * t.mDriftFactor[difficulty] -
                               30.0f * float(t.mDriftRatingSpreadPercent) * (1.0f - kltools::kSampleStockClassRating);
        const int typical = int(computer), best = int(std::ceil(computer + 3000.0f * t.mDriftSpread));
        ASSERT_GT(typical, 0);
        ASSERT_LT(best, 3000) << "on the 3,000 scale";
        const struct {
            int race[3]; // the grip, speed and drag races' ranks
            int drift;   // the drift's rank
            int points;  // its shown score
            bool won, dominated;
            const char* what;
        } cases[] = {
            {{3, 3, 3}, 3, typical, true, false, "third in each, a computer driver's drift: won"},
            {{3, 3, 3}, 3, 0, false, false, "third in each, no drift points: not won"},
            {{4, 4, 4}, 4, typical, false, false, "fourth in each: not won"},
            {{1, 1, 1}, 1, best + 1, true, true, "every event won, the drift over the best made-up score: dominated"},
            {{1, 1, 1}, 2, typical, true, false, "the races won, the drift second at a computer's score: not dominated"},
        };
        for (const auto& c : cases) {
            int score = event(c.drift) + c.points; // the drift's event bonus is its points
            for (int rank : c.race) score += event(rank);
            EXPECT_EQ(u32(score) > hub.GetWinThreshold(), c.won) << c.what << ": " << score;
            EXPECT_EQ(u32(score) > hub.GetDominateThreshold(), c.dominated) << c.what << ": " << score;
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
