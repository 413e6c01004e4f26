// Race parameter defaults and the race started from the development settings.
#include "main/flow/race_starter.h"

#include "fe/ui/fe_manager.h"
#include "gameplay/gameplay_startup.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"

#include <gtest/gtest.h>
#include <cstring>

TEST(RaceParameters, DefaultsAfterInitWithDefaults) {
    RaceParameters p;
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
        for (int player = 0; player < 4; ++player)
            EXPECT_EQ(FEManager::GetPlayersJoystickPort(player), c.mPorts[player]) << c.mPlayers << " players";
        EXPECT_EQ(TheRaceParameters.mNumPlayerCars, c.mPlayers);
    }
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
    TheGameFlowManager.SetSingleFunction(nullptr, 0, nullptr);
    TheGameFlowManager.SetState(GAMEFLOW_STATE_NONE);
    SkipFE = 0;
    SkipFENumPlayerCars = 1;
    SkipFENumAICars = 0;
}
