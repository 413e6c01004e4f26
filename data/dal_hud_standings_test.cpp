// The leaderboard's rows and target line, the position number and the
// sector display, over scripted races.
#include "data/dal_hud_standings.h"
#include "data/dal_hud_test_source.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace DALRacerCommands;
using HudFakes::HudRaceTest;

// Drives the three commands through SetupNewRaceMode and Execute, then checks what their getters
// answer. Race types are set on the fake race before setup, because the commands store the variant
// there. Times appear as ticks at 4000 to the second, and a localised text without an entry
// appears as its hash, so the expected strings show which value or text was picked.
constexpr int kGripRace = 0, kTrapRace = 3, kSectorRace = 9, kBestLapRace = 12, kDragRace = 16, kDriftRace = 23;

// Four racers at indices 0 to 3 with HUD rankings 1 to 4. Index 0 is the player's, through the
// binding the base fixture makes.
class Standings : public HudRaceTest {
protected:
    void SetUp() override {
        HudRaceTest::SetUp();
        for (const char* n : {"Player", "Ahead", "Behind", "Far"}) mRace.Add(n);
        // Execute returns before scoring when the player has no opponent id; 40 is also the key
        // the target-line test uses for its target time.
        mRace.mOpponentOf[0] = 40;
        // Gives the ranking text a readable form, so ranking 2 becomes "P2".
        mRace.mTexts[LeaderboardCmd::kRankingPattern] = "P{0:d}";
        for (int i = 0; i < 4; ++i) mRace.mRacers[size_t(i)].mHudRanking = i + 1;
    }
};

TEST_F(Standings, GripRowsShowTheGapToThePlayerAndThePlayersOwnRowNone) {
    mRace.mRaceType = kGripRace;
    // The key is the racer first and the player second, in the order ScoreRow passes them.
    mHud.mAhead[{1, 0}] = 1.25f;
    mHud.mAhead[{2, 0}] = -0.5f;
    mHud.mAhead[{0, 0}] = 0.0f; // never asked for the player's own row
    LeaderboardCmd board;
    board.SetupNewRaceMode(&mPlayer, 0);
    // Checked before Execute: setup alone puts the dashes here.
    EXPECT_STREQ(board.GetTargetTime(), "-----");
    EXPECT_EQ(board.GetColorScript(0), LeaderboardCmd::kPlayerScript);
    EXPECT_EQ(board.GetColorScript(1), LeaderboardCmd::kNormalScript);
    board.Execute();
    // Had the estimate of 0.0 been used, this row would read "+T0/F0".
    EXPECT_STREQ(board.GetRacerScore(0), "-----");
    // 1.25 s times 4000 is 5000 ticks.
    EXPECT_STREQ(board.GetRacerScore(1), "+T5000/F0");
    // The minus sign comes from the printed ticks; the command adds a sign only to zero or more.
    EXPECT_STREQ(board.GetRacerScore(2), "T-2000/F0");
    EXPECT_STREQ(board.GetRacerScore(3), "-----") << "no estimate";
    EXPECT_STREQ(board.GetPosition(1), "P2");
    EXPECT_TRUE(board.HasScoreToToggleTo(1));
    EXPECT_EQ(board.GetVoipStatusScript(1), LeaderboardCmd::kHideScript);

    // A racer whose ranking is not known yet shows a blank second text.
    mRace.mRacers[3].mHudRanking = 0;
    // The same board runs again, so the blank must replace the "P4" left by the first run.
    board.Execute();
    EXPECT_STREQ(board.GetPosition(3), " ");
    EXPECT_FALSE(board.HasScoreToToggleTo(3));
}

TEST_F(Standings, TheTargetLineIsTheDeltaToTheScheduleOfTheTargetTime) {
    // With 100 s as the target, each percent of distance is worth one second of schedule.
    mRace.mTargetTimes[40] = 100.0f;
    struct Case {
        int mType;
        float mRaceTimer, mHudPercent, mLapTimer, mLapPercent;
        const char* mText;
        bool mAhead;
    } cases[] = {
        {kGripRace, 48.0f, 50.0f, 0.0f, 0.0f, "-T8000/F0", true},    // 2 s inside 50 s
        {kGripRace, 53.0f, 50.0f, 0.0f, 0.0f, "+T12000/F0", false},  // 3 s outside
        {kBestLapRace, 500.0f, 10.0f, 26.0f, 25.0f, "+T4000/F0", false}, // the lap's schedule
        {kBestLapRace, 0.0f, 0.0f, 24.5f, 25.0f, "-T2000/F0", true},
    };
    // The third case would be 490 s behind if the race timer were used (500 minus 10), so its
    // expected 4000 ticks prove that the lap timer was taken.
    for (const Case& c : cases) {
        mRace.mRaceType = c.mType;
        Player().mRaceTimer = c.mRaceTimer;
        Player().mHudPercent = c.mHudPercent;
        Player().mLapTimer = c.mLapTimer;
        Player().mLapPercent = c.mLapPercent;
        // A new board for each case, because the variant is read at setup.
        LeaderboardCmd board;
        board.SetupNewRaceMode(&mPlayer, 0);
        board.Execute();
        EXPECT_STREQ(board.GetTargetTime(), c.mText) << c.mType << " " << c.mRaceTimer;
        EXPECT_EQ(board.IsAheadOfTarget(), c.mAhead);
    }
}

TEST_F(Standings, FinishReasonsAndVariantsChooseTheScoreText) {
    mRace.mRacers[1].mFinishReason = 0x20A; // disconnected
    mRace.mRacers[2].mFinishReason = 0x2A;  // crashed out
    mRace.mRacers[3].mFinishReason = 0x8A;  // busted
    // Points and a best lap are set on the crashed racer so that the crash text must win over a
    // real score, such as "870" in the sector race.
    mRace.mRacers[2].mPoints = 870.0f;
    mRace.mRacers[2].mBestLapTime = 61.0f;
    struct Case {
        int mType;
        const char* mDisconnected;
        const char* mCrashed;
        const char* mBusted;
    } cases[] = {
        {kDriftRace, "#E3DC2B39", "#195F04B8", "#3D6C4706"},
        {kSectorRace, "#E3DC2B39", "#195F04B8", "#3D6C4706"},
        {kDragRace, "#E3DC2B39", "#195F04B8", "#3D6C4706"},
        {15, "#E3DC2B39", "#195F04B8", "#3D6C4706"},
    };
    for (const Case& c : cases) {
        mRace.mRaceType = c.mType;
        LeaderboardCmd board;
        board.SetupNewRaceMode(&mPlayer, 0);
        board.Execute();
        EXPECT_STREQ(board.GetRacerScore(1), c.mDisconnected) << c.mType;
        EXPECT_STREQ(board.GetRacerScore(2), c.mCrashed) << c.mType;
        EXPECT_STREQ(board.GetRacerScore(3), c.mBusted) << c.mType;
        // Racer 1 has ranking 2, yet its row returns before the ranking step, so the constructor's
        // space remains.
        EXPECT_STREQ(board.GetPosition(1), " ") << "a finished-out row keeps its second text";
        // The crashed row still goes through the ranking step.
        EXPECT_STREQ(board.GetPosition(2), "P3");
    }
    // The scores of the other variants, read off a racer still in the race.
    mRace.mRacers[2].mFinishReason = 0;
    // Printed to tenths in metric units, 250.04 becomes "250.0".
    mRace.mRacers[2].mTotalCheckpointSpeed = 250.04f;
    struct Score {
        int mType;
        const char* mText;
    } scores[] = {{kSectorRace, "870"},        {kBestLapRace, "T244000/F0"}, {kTrapRace, "250.0"},
                  {kDragRace, "<round time>"}, {19, "<long dist>"},          {kDriftRace, "<round score>"},
                  {15, ""}};
    // The best lap of 61 s gives 244000 ticks, without the sign that gaps carry. Type 15 reaches
    // the default case and leaves the score empty.
    for (const Score& s : scores) {
        mRace.mRaceType = s.mType;
        LeaderboardCmd board;
        board.SetupNewRaceMode(&mPlayer, 0);
        board.Execute();
        EXPECT_STREQ(board.GetRacerScore(2), s.mText) << s.mType;
    }
    mRace.mRaceType = kBestLapRace;
    LeaderboardCmd noLap;
    noLap.SetupNewRaceMode(&mPlayer, 0);
    noLap.Execute();
    EXPECT_STREQ(noLap.GetRacerScore(0), "-----") << "no best lap yet";
}

TEST_F(Standings, OnlyThePlayersClassIsScoredAndShown) {
    // Racer 2 is in class 2 and the player in class 1, so Execute skips that row: the score stays
    // empty and the second text keeps the constructor's space.
    mRace.mClasses = {1, 1, 2, 1};
    mHud.mAhead[{2, 0}] = 3.0f;
    LeaderboardCmd board;
    board.SetupNewRaceMode(&mPlayer, 0);
    board.Execute();
    EXPECT_TRUE(board.ShouldDisplay(0));
    EXPECT_FALSE(board.ShouldDisplay(2));
    EXPECT_STREQ(board.GetRacerScore(2), "");
    EXPECT_STREQ(board.GetPosition(2), " ");
    EXPECT_STREQ(board.GetRacerName(3), "Far");
    // The index comes from the ranking, which counts from 1, not from the row number.
    EXPECT_EQ(board.GetLeaderboardIndex(3), 3);
}

TEST_F(Standings, LeaderboardRowsPastTheRacersAnswerEmptyFalseOrMinusOne) {
    LeaderboardCmd board;
    board.SetupNewRaceMode(&mPlayer, 0);
    board.Execute();
    // -1 lies below the rows, 4 and 5 are rows with no racer behind them, and 6 is past the last
    // row.
    for (int i : {-1, 4, 5, 6}) {
        EXPECT_STREQ(board.GetRacerName(i), "") << i;
        EXPECT_STREQ(board.GetRacerScore(i), "") << i;
        EXPECT_STREQ(board.GetPosition(i), "") << i;
        EXPECT_FALSE(board.ShouldDisplay(i)) << i;
        EXPECT_FALSE(board.HasScoreToToggleTo(i)) << i;
        EXPECT_EQ(board.GetLeaderboardIndex(i), -1) << i;
    }
    // Without the player's opponent record nothing is scored.
    mRace.mOpponentOf.clear();
    LeaderboardCmd bare;
    bare.SetupNewRaceMode(&mPlayer, 0);
    bare.Execute();
    // Empty rather than dashes, since no row was scored at all; the target line's dashes come from
    // setup.
    EXPECT_STREQ(bare.GetRacerScore(0), "");
    EXPECT_STREQ(bare.GetTargetTime(), "-----");
    // A player without a record is never stored.
    mHud.mRacerOf.clear();
    LeaderboardCmd unbound;
    unbound.SetupNewRaceMode(&mPlayer, 0);
    EXPECT_EQ(unbound.mPlayer, nullptr);
    EXPECT_FALSE(unbound.ShouldDisplay(0));
}

TEST_F(Standings, PositionReadsADashUntilTheRankingIsKnownAndHidesInDragAndDrift) {
    // Served before setup, which is where the command reads the racer count.
    gTheDALManager.ServeInt(3010, 4);
    mRace.mRaceType = kGripRace;
    Player().mHudRanking = 0;
    PositionCmd position;
    position.SetupNewRaceMode(&mPlayer, 0);
    EXPECT_EQ(position.GetNumRacers(), 4);
    position.Execute();
    EXPECT_STREQ(position.GetPosition(), "-");
    EXPECT_FALSE(position.GetShowPosition());
    // The racer is read again at each Execute, so the new ranking appears without another setup.
    Player().mHudRanking = 3;
    position.Execute();
    EXPECT_STREQ(position.GetPosition(), "3");
    EXPECT_TRUE(position.GetShowPosition());
    for (int type : {kDragRace, 19, kDriftRace, 29}) {
        mRace.mRaceType = type;
        PositionCmd drag;
        drag.SetupNewRaceMode(&mPlayer, 0);
        drag.Execute();
        // The number is still filled in; the variant alone hides it.
        EXPECT_STREQ(drag.GetPosition(), "3");
        EXPECT_FALSE(drag.GetShowPosition()) << type;
    }
    // Losing the race must bring back the dash in place of the old "3".
    mRace.mRaceStatus = false;
    position.Execute();
    EXPECT_STREQ(position.GetPosition(), "-");
}

TEST_F(Standings, SectorsNameTheirOwnersAndAnUnownedSectorReadsDashes) {
    mRace.mRaceType = kSectorRace;
    mHud.mOwners[0] = 0;
    mHud.mOwners[1] = 2;
    mHud.mOwners[2] = -1;
    // Setup counted four racers, so owner 9 fails the bound and reads as unowned.
    mHud.mOwners[3] = 9; // past the racers
    // Printed as a whole number, 412.6 rounds to 413.
    mHud.mBestPoints[1] = 412.6f;
    Player().mSectorPercent = 62.5f;
    SectorDisplayCmd sectors;
    sectors.SetupNewRaceMode(&mPlayer, 0);
    sectors.Execute();
    EXPECT_STREQ(sectors.GetSectorOwner(0), "Player");
    EXPECT_STREQ(sectors.GetSectorOwner(1), "Behind");
    EXPECT_STREQ(sectors.GetSectorOwner(2), "---");
    EXPECT_STREQ(sectors.GetSectorOwner(3), "---");
    EXPECT_TRUE(sectors.IsSectorOwned(1));
    EXPECT_FALSE(sectors.IsSectorOwned(2));
    EXPECT_STREQ(sectors.GetSectorBestTime(1), "413");
    // Owner 0 equals the player's racer index; sector 1 belongs to racer 2 and gets the other
    // script.
    EXPECT_EQ(sectors.GetSectorColorScript(0), SectorDisplayCmd::kOwnScript);
    EXPECT_EQ(sectors.GetSectorColorScript(1), SectorDisplayCmd::kOtherScript);
    EXPECT_FLOAT_EQ(sectors.GetPerectComplete(), 62.5f);
    // One sector below the range and one just past it.
    for (int s : {-1, 4}) {
        EXPECT_EQ(sectors.GetSectorOwner(s), nullptr) << s;
        EXPECT_FALSE(sectors.IsSectorOwned(s)) << s;
        EXPECT_STREQ(sectors.GetSectorBestTime(s), "") << s;
        EXPECT_EQ(sectors.GetSectorColorScript(s), 0u) << s;
    }
    mRace.mRaceStatus = false;
    // Null instead of dashes, so a caller can tell a missing race from an unowned sector.
    EXPECT_EQ(sectors.GetSectorOwner(0), nullptr);
    EXPECT_EQ(sectors.GetSectorColorScript(0), 0u);
}

} // namespace
