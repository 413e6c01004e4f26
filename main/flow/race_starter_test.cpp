// Race parameter defaults and the race started from the development settings.
#include "main/flow/race_starter.h"

#include "fe/ui/fe_manager.h"
#include "gameplay/gameplay_startup.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "foundation/base/setting_registry.h"
#include "save/profile_test_support.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>

// Checks the values a race starts from and how the SkipFE settings reach them. The first test
// looks at a local RaceParameters alone; the others write global settings, call RaceStarter and
// read the results back from the race parameters, the joystick ports, the profile and the car
// lookups. The next step of the game flow is read by name and not run here, so no region is
// loaded. The settings are shared globals and are put back afterwards, by the last lines of the
// second test and by the fixture's TearDown for the third.
TEST(RaceParameters, DefaultsAfterInitWithDefaults) {
    RaceParameters p;
    // The fill makes a field that InitWithDefaults leaves out show up: an int would read
    // 0x5A5A5A5A, where fresh memory might happen to hold the expected 0.
    std::memset(&p, 0x5A, sizeof p);
    p.InitWithDefaults();
    EXPECT_EQ(p.mTrackNumber, 7000);
    EXPECT_EQ(p.mNumLaps, 2);
    EXPECT_EQ(p.mNumPlayerCars, 1);
    EXPECT_EQ(p.mNumAICars, 7);
    EXPECT_EQ(p.mTrackDirection, 0);
    EXPECT_EQ(p.mUnnamedInt1, 3);
    EXPECT_FLOAT_EQ(p.mTrafficOncoming, 0.5f);
    EXPECT_EQ(p.mCounts[0], 7);
    EXPECT_EQ(p.mCounts[1], 8);
    EXPECT_EQ(p.mDamageEnabled, 1);
    EXPECT_EQ(p.mUnnamedFlag1, 1);
    EXPECT_FLOAT_EQ(p.mUnnamedScale, 1.0f);
    EXPECT_FLOAT_EQ(p.mScales[1], 1.0f);
    EXPECT_EQ(p.mIndices[0], -1);
    EXPECT_EQ(p.mIndices[1], -1);
    EXPECT_EQ(p.mNoEasterEggClear[0] | p.mNoEasterEggClear[1] | p.mPracticeMode | p.mUnnamedFlag2, 0);
    EXPECT_EQ(p.mMaxCops, 0);
}

TEST(RaceStarter, SkipFEAssignsPortsToThePlayersItRacesAndCopiesTheSettings) {
    struct Case {
        int mPlayers;
        int mPorts[4];
    } cases[] = {
        {1, {0, -1, -1, -1}},
        {2, {0, 1, -1, -1}},
        {4, {0, 1, 2, 3}},
    };
    SkipFE = 1;
    SkipFENumAICars = 3;
    for (const Case& c : cases) {
        SkipFENumPlayerCars = c.mPlayers;
        TheGameFlowManager.SetState(GAMEFLOW_STATE_NONE);
        RaceStarter::StartSkipFERace();
        // All four slots are read even with one player, so that a port given to a player who is
        // not racing shows up against the -1.
        for (int player = 0; player < 4; ++player)
            EXPECT_EQ(FEManager::GetPlayersJoystickPort(player), c.mPorts[player]) << c.mPlayers << " players";
        EXPECT_EQ(TheRaceParameters.mNumPlayerCars, c.mPlayers);
    }
    // From here on the checks see what the last case left, four players and three AI cars.
    EXPECT_EQ(GIMessageAdapter::Get(), 1); // offline
    EXPECT_EQ(TheRaceParameters.mTrackNumber, SkipFETrackNumber);
    EXPECT_EQ(TheRaceParameters.mNumAICars, 3);
    EXPECT_EQ(TheRaceParameters.mCounts[0], 4);
    EXPECT_EQ(TheRaceParameters.mCounts[1], 5);
    EXPECT_EQ(TheRaceParameters.mDifficulty2, SkipFEDifficulty);
    EXPECT_STREQ(TheGameFlowManager.GetPendingName(), "LoadingRegion"); // no front end running: straight to the track

    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    RaceStarter::StartCareerFreeRoam(2);
    EXPECT_STREQ(TheGameFlowManager.GetPendingName(), "UnloadingFrontEnd");
    // The pending step was only wanted for its name; it is dropped so that no later service of the
    // flow manager runs it.
    TheGameFlowManager.SetSingleFunction(nullptr, 0, nullptr);
    TheGameFlowManager.SetState(GAMEFLOW_STATE_NONE);
    SkipFE = 0;
    SkipFENumPlayerCars = 1;
    SkipFENumAICars = 0;
}

namespace race_starter_test {
class SkipFEPlayerSetup : public ProfileTest::Fixture {
protected:
    void TearDown() override {
        SkipFE = 0;
        SkipFETransmissionSetup = SkipFEAssistLevel = -1;
        // The list holds pointers to the global buffers themselves, so a terminator in the first
        // byte empties each name in place.
        for (char* car : {SkipFEPlayer2Car, SkipFEPlayer3Car, SkipFEPlayer4Car}) car[0] = '\0';
        ProfileTest::Fixture::TearDown();
    }
    static int Get(int id, int player) {
        // If GetInt leaves v alone, the -99 matches no expected setting, as those are all 0 to 2.
        int v = -99;
        gTheDALManager.GetInt(id, v, player);
        return v;
    }
};

// Each player's car, and what a development start writes over the players'
// own options: the profile holds manual shifting (1) and assist level 1
// before each start, so a setting left at -1 shows as that 1 kept.
TEST_F(SkipFEPlayerSetup, PlayersCarsTransmissionAndAssistLevelOfADevelopmentStart) {
    struct Case {
        const char* mWhat;
        int mSkipFE;
        // Index 0 here is player 2, while the expected arrays start at player 1: in the second
        // case mCars[0], samplecar_gt, is expected at mExpectCars[1], and the empty mCars[1] sends
        // the third player back to SkipFEPlayerCar.
        const char* mCars[3]; // players 2 to 4
        int mTransmission, mAssist;
        const char* mExpectCars[4];
        const char* mExpectSettings[4];
        int mExpectTransmission, mExpectAssist;
    } cases[] = {
        {"defaults", 1, {"", "", ""}, -1, -1,
         {"SAMPLECAR", "SAMPLECAR", "SAMPLECAR", "SAMPLECAR"},
         {"SkipFEPlayerCar", "SkipFEPlayerCar", "SkipFEPlayerCar", "SkipFEPlayerCar"}, 1, 1},
        {"own cars, clutch, no assists", 1, {"samplecar_gt", "", "samplecar_striped"}, 2, 0,
         {"SAMPLECAR", "samplecar_gt", "SAMPLECAR", "samplecar_striped"},
         {"SkipFEPlayerCar", "SkipFEPlayer2Car", "SkipFEPlayerCar", "SkipFEPlayer4Car"}, 2, 0},
        {"automatic, top assists", 1, {"", "samplecar_gt", ""}, 0, 2,
         {"SAMPLECAR", "SAMPLECAR", "samplecar_gt", "SAMPLECAR"},
         {"SkipFEPlayerCar", "SkipFEPlayerCar", "SkipFEPlayer3Car", "SkipFEPlayerCar"}, 0, 2},
        {"not a development start", 0, {"", "", ""}, 0, 2,
         {"SAMPLECAR", "SAMPLECAR", "SAMPLECAR", "SAMPLECAR"},
         {"SkipFEPlayerCar", "SkipFEPlayerCar", "SkipFEPlayerCar", "SkipFEPlayerCar"}, 1, 1},
    };
    char* const cars[] = {SkipFEPlayer2Car, SkipFEPlayer3Car, SkipFEPlayer4Car};
    for (const Case& c : cases) {
        // Written again for each case, or the last one would find the 0 and 2 left by the case
        // before it instead of the 1 and 1 it expects.
        for (int player = 0; player < 4; ++player) gTheDALManager.SetInt(5040, 1, player);
        gTheDALManager.SetInt(5042, 1, 0);
        SkipFE = c.mSkipFE;
        for (int i = 0; i < 3; ++i) std::snprintf(cars[i], kSkipFEPlayerCarSize, "%s", c.mCars[i]);
        SkipFETransmissionSetup = c.mTransmission;
        SkipFEAssistLevel = c.mAssist;
        EXPECT_EQ(RaceStarter::HandleSkipFEOptions(), nullptr) << c.mWhat << ": no race id, no race";
        for (int player = 0; player < 4; ++player) {
            RaceStarter::SetupSkipFEPlayer(player);
            EXPECT_STREQ(SkipFECarOfPlayer(player), c.mExpectCars[player]) << c.mWhat << ", player " << player;
            EXPECT_STREQ(SkipFECarSettingOfPlayer(player), c.mExpectSettings[player]) << c.mWhat << ", player " << player;
            EXPECT_EQ(Get(5040, player), c.mExpectTransmission) << c.mWhat << ", player " << player;
        }
        EXPECT_EQ(Get(5042, 0), c.mExpectAssist) << c.mWhat;
    }
    // What the options take, and -1 for leaving them.
    char error[160];
    // The refused values lie just past the ends: 3 is above the highest level, 2, and -2 is below
    // the -1 that leaves the option alone.
    for (const char* refused : {"SkipFETransmissionSetup=3", "SkipFEAssistLevel=-2", "SkipFEAssistLevel=3"})
        EXPECT_FALSE(SetSettingByAssignment(refused, error, sizeof error)) << refused;
    for (const char* taken : {"SkipFETransmissionSetup=-1", "SkipFEAssistLevel=2"})
        EXPECT_TRUE(SetSettingByAssignment(taken, error, sizeof error)) << taken << ": " << error;
}

} // namespace race_starter_test
