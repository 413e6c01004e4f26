// The pre-race matchup rows: their orders, the challenge race day's figure,
// the car names from the language files and the marks of the players.
#include "data/dal_hud_matchup.h"
#include "data/dal_hud_race_info.h"
#include "data/dal_hud_test_source.h"
#include "foundation/base/name_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace DALRacerCommands;
using HudFakes::HudRaceTest;

// Builds races from fake race and HUD sources, runs PreRaceMatchupInfo over them and checks the
// rows it leaves. AddCar gives a racer and its car the same index, which the tests then use to
// change opponents, classes or flags. Sources must be set before Execute for what the rows store,
// such as car names and horsepower, while racer names and marks are asked for when a getter is
// called.
class Matchup : public HudRaceTest {
protected:
    // A racer whose car has the horsepower and the attribute collection of that name.
    void AddCar(const char* racer, float power, const char* collection = "", bool player = false) {
        // Taken before Add, so it is the index the new racer receives and the car record lands
        // beside it.
        const int i = int(mRace.mRacers.size());
        mRace.Add(racer);
        DALHudMatchupCar& car = mHud.mMatchup[i];
        car.mCar = car.mVehicle = car.mAttributes = true;
        car.mHorsePower = power;
        car.mCollectionName = collection;
        car.mIsPlayer = player;
    }
    std::string Names(const PreRaceMatchupInfo& m) {
        std::string out;
        for (int i = 0; i < PreRaceMatchupInfo::kRows; ++i)
            if (const char* n = m.GetRacerName(i)) out += std::string(out.empty() ? "" : " ") + n;
        return out;
    }
};

TEST_F(Matchup, HorsepowerOrderIsStableAndGridOrderFollowsTheOpponents) {
    AddCar("Low", 300.0f);
    AddCar("HighA", 450.0f);
    AddCar("HighB", 450.0f);
    PreRaceMatchupInfo bhp(FEEventMatchup::kByHorsePower);
    bhp.Execute();
    EXPECT_EQ(Names(bhp), "HighA HighB Low");
    EXPECT_FLOAT_EQ(bhp.GetRacerHorsePower(0), 450.0f);
    EXPECT_FLOAT_EQ(bhp.GetRacerHorsePower(2), 300.0f);

    // Grid numbers 0, 1, 2 belong to records 2, 0, 1.
    mRace.mOpponentOf = {{0, 10}, {1, 11}, {2, 12}};
    // The keys are opponent ids, reached through mOpponentOf: record 2 is opponent 12 on grid 0,
    // so HighB comes first.
    mRace.mGrid = {{12, 0}, {10, 1}, {11, 2}};
    PreRaceMatchupInfo grid(FEEventMatchup::kByGrid);
    grid.Execute();
    EXPECT_EQ(Names(grid), "HighB Low HighA");
    // Type 7 matches no case in Execute's switch, so the rows keep the race-status order.
    PreRaceMatchupInfo asIs(FEEventMatchup::eEventTableType(7));
    asIs.Execute();
    EXPECT_EQ(Names(asIs), "Low HighA HighB");
}

TEST_F(Matchup, ClassOrderPutsClassZeroFirstThenEachByHorsepower) {
    AddCar("B300", 300.0f);
    AddCar("Z200", 200.0f);
    AddCar("B500", 500.0f);
    AddCar("Z400", 400.0f);
    AddCar("C350", 350.0f);
    // Classes follow the order of the AddCar calls. C350 is of class 2 yet lands between the two
    // class 1 cars, because non-zero classes are sorted together by horsepower.
    mRace.mClasses = {1, 0, 1, 0, 2};
    PreRaceMatchupInfo m(FEEventMatchup::kByClass);
    m.Execute();
    EXPECT_EQ(Names(m), "Z400 Z200 B500 C350 B300");
}

TEST_F(Matchup, AChallengeRaceDayShowsThePlayersFigureInEveryRow) {
    AddCar("Player", 320.0f, "", true);
    AddCar("Rival", 500.0f);
    mHud.mChallenge = true;
    PreRaceMatchupInfo m(FEEventMatchup::kByHorsePower);
    m.Execute();
    EXPECT_FLOAT_EQ(m.GetRacerHorsePower(0), 320.0f);
    EXPECT_FLOAT_EQ(m.GetRacerHorsePower(1), 320.0f);
    // With no car marked as the player's, the challenge figure stays at its starting 0 and
    // overwrites both 320 and 500.
    mHud.mMatchup[0].mIsPlayer = false;
    PreRaceMatchupInfo none(FEEventMatchup::kByHorsePower);
    none.Execute();
    EXPECT_FLOAT_EQ(none.GetRacerHorsePower(0), 0.0f);
    EXPECT_FLOAT_EQ(none.GetRacerHorsePower(1), 0.0f);
}

TEST_F(Matchup, ShortNamesComeFromTheLanguageFilesOrReadAsNoText) {
    AddCar("Known", 300.0f, "civic");
    AddCar("Unknown", 200.0f, "prototype");
    AddCar("Bare", 100.0f);
    // Execute leaves the row before copying name and horsepower when attributes are missing,
    // although AddCar gave this car 100.
    mHud.mMatchup[2].mAttributes = false;
    const uint32_t known = bStringHashUpper("CARNAME_civic_SHORT");
    mRace.mExisting.insert(known);
    mRace.mTexts[known] = "Civic";
    mRace.mTexts[DALRacerCommands::kNoText] = "";
    PreRaceMatchupInfo m(FEEventMatchup::kByHorsePower);
    m.Execute();
    EXPECT_STREQ(m.GetRacerCarName(0), "Civic");
    EXPECT_STREQ(m.GetRacerCarName(1), "") << "a key without a string reads as the no-text string";
    // A car without attributes keeps its racer but is not valid and has no name.
    EXPECT_STREQ(m.GetRacerName(2), "Bare");
    EXPECT_FALSE(m.IsValidIndex(2));
    // The row's name is null because it was never written, while asking GetShortCarName directly
    // gives the no-text string.
    EXPECT_EQ(m.GetRacerCarName(2), nullptr);
    EXPECT_FLOAT_EQ(m.GetRacerHorsePower(2), 0.0f);
    EXPECT_STREQ(PreRaceMatchupInfo::GetShortCarName(2), "");
}

TEST_F(Matchup, RowsOutsideTheTableAnswerNothingOnBothSides) {
    AddCar("One", 100.0f);
    PreRaceMatchupInfo m(FEEventMatchup::kByHorsePower);
    m.Execute();
    // Rows 1 and 7 are inside the table but have no racer; -1, 8 and 9 are outside it. Both kinds
    // must give the same empty answers.
    for (int i : {-1, 1, 7, 8, 9}) {
        EXPECT_EQ(m.GetRacerName(i), nullptr) << i;
        EXPECT_EQ(m.GetRacerCarName(i), nullptr) << i;
        EXPECT_FLOAT_EQ(m.GetRacerHorsePower(i), 0.0f) << i;
        EXPECT_FALSE(m.IsValidIndex(i)) << i;
        EXPECT_FALSE(m.IsPlayer(i)) << i;
        EXPECT_EQ(m.GetRacerType(i), 0) << i;
    }
    // Without a race status the rows stay as made.
    mRace.mRaceStatus = false;
    PreRaceMatchupInfo empty(FEEventMatchup::kByHorsePower);
    empty.Execute();
    // The row's default of -1 remains because Execute returns before its fill loop.
    EXPECT_EQ(empty.GetRacerIndex(0), -1);
    EXPECT_FALSE(empty.IsValidIndex(0));
}

TEST_F(Matchup, RacerTypesMarkTheLocalPlayersAndFeaturedRacers) {
    AddCar("Player", 300.0f, "", true);
    AddCar("Featured", 200.0f);
    AddCar("Boss", 150.0f);
    AddCar("Plain", 100.0f);
    // Featured values 3 and 2 both give type 3, while 1 gives 0. The cars were added in falling
    // horsepower, so row and racer index agree here.
    mRace.mFeatured = {{1, 3}, {2, 2}, {3, 1}};
    PreRaceMatchupInfo m(FEEventMatchup::kByHorsePower);
    m.Execute();
    const int types[] = {1, 3, 3, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.GetRacerType(i), types[i]) << i;
    EXPECT_TRUE(m.IsPlayer(0));
    EXPECT_FALSE(m.IsPlayer(1));
    // Two local players: the second one's row is type 2.
    mRace.mLastLocal = 3;
    // No second Execute is needed, since GetRacerType asks the race source at each call.
    EXPECT_EQ(m.GetRacerType(3), 2);
}

} // namespace
