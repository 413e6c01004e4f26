// The results table's printed rows: every row keeps its times, a table ranked
// by a score shows that score beside them, and a racer put out by force reads
// as out.
#include "fe/ingame/results_screen.h"

#include "data/dal_manager.h"
#include "data/dal_race_test_source.h"

#include "foundation/syslib/file_system_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Checks the results table from both ends: the text Print writes for rows handed to Show, and the
// rows ReadRacerRow builds from the data layer. The printing test needs no race, since its rows
// come from this helper with fixed times, which lets the expected text spell them out. The reading
// test puts a race source of its own behind the data manager. Each test undoes the global state it
// set before it ends.
ResultsScreen::Row MakeRow(int rank, const char* name, unsigned reason, float score) {
    ResultsScreen::Row r;
    r.mRank = rank;
    std::snprintf(r.mName, sizeof r.mName, "%s", name);
    r.mFinishReason = reason;
    r.mRaceTime = 250.5f;
    r.mBestLap = 120.25f;
    r.mScore = score;
    return r;
}

TEST(ResultsScreen, RowsPrintTheValueTheirTableIsRankedBy) {
    using ResultsScreen::RankedBy;
    // The two time rules carry a score of 7 with an empty tail, so a score printed under them
    // fails the comparison. Points round to whole numbers, 107.6 to 108, and 40 m/s times 3.6
    // gives 144.0 km/h.
    struct Case {
        RankedBy mBy;
        float mScore;
        const char* mRule;
        const char* mTail; // after the best lap
    } const cases[] = {
        {RankedBy::RaceTime, 7.0f, "race time", ""},
        {RankedBy::BestLap, 7.0f, "best lap", ""},
        {RankedBy::Points, 107.6f, "points", ", points 108"},
        {RankedBy::TrapSpeeds, 40.0f, "trap speeds", ", trap speeds 144.0 km/h"}, // m/s shown as km/h
        {RankedBy::WheelieDistance, 6.5f, "wheelie distance", ", wheelie 6.50 m"},
    };
    for (const Case& c : cases) {
        // One row for each of three readings of the reason bits: 0x6 holds both finished bits,
        // 0x2A holds 0xA but not 0x4 and so reads as out, and 0x2 alone reads as done.
        const ResultsScreen::Row rows[] = {MakeRow(1, "Player", 0x6, c.mScore), MakeRow(2, "Ace", 0x2A, c.mScore),
                                           MakeRow(3, "Blaze", 0x2, c.mScore)};
        ResultsScreen::Show(3, c.mBy, rows, 3);
        EXPECT_EQ(ResultsScreen::GetRankedBy(), c.mBy);
        // Opened after Show, which reports a line of its own that would otherwise end up in the
        // compared text.
        kltest::ReportCapture capture;
        ResultsScreen::Print();
        const std::string tail = std::string(c.mTail) + "\n";
        const std::string want = "results: screen 3\nresults: ranked by " + std::string(c.mRule) +
                                 "\nresults: 1. Player, finished (0x6), race 250.50 s, best lap 120.25 s" + tail +
                                 "results: 2. Ace, out (0x2a), race 250.50 s, best lap 120.25 s" + tail +
                                 "results: 3. Blaze, done (0x2), race 250.50 s, best lap 120.25 s" + tail;
        EXPECT_EQ(capture.Get(), want) << c.mRule;
    }
    ResultsScreen::Clear();
    kltest::ReportCapture capture;
    ResultsScreen::Print();
    EXPECT_EQ(capture.Get(), "") << "a table never shown prints nothing";
}

// A row read through the racer ids, by the selectors of the ranked racers.
TEST(ResultsScreen, RowsReadThroughTheRacerIds) {
    gTheDALManager.Init();
    TestRaceSource race;
    DALRace::SetSource(&race);
    DALRacerView& winner = race.Add("Winner");
    winner.mFinishReason = 0x06;
    winner.mRaceTimer = 181.5f;
    winner.mBestLapTime = 59.25f;
    DALRacerView& jumped = race.Add("Jumped");
    jumped.mFinishReason = 0x40A;
    jumped.mRaceTimer = 12.0f;
    race.Add("Racing").mRaceTimer = 95.0f;
    // Ranks are set against the order of adding: Jumped, added second, is third, and Racing, added
    // third, is second. A lookup by position in the list would fail below.
    race.mRacers[1].mRanking = 3;
    race.mRacers[2].mRanking = 2;

    struct Expect {
        int mSelector;
        const char* mName;
        int mRank;
        unsigned mReason;
        float mRace, mBestLap;
    };
    // The selector is the rank plus one. Racing has no finish and no best lap set, so both read
    // back as 0.
    const Expect rows[] = {{2, "Winner", 1, 0x06, 181.5f, 59.25f},
                           {3, "Racing", 2, 0, 95.0f, 0.0f},
                           {4, "Jumped", 3, 0x40A, 12.0f, 0.0f}};
    for (const Expect& e : rows) {
        SCOPED_TRACE(e.mName);
        ResultsScreen::Row row;
        ASSERT_TRUE(ResultsScreen::ReadRacerRow(e.mSelector, row));
        EXPECT_STREQ(row.mName, e.mName);
        EXPECT_EQ(row.mRank, e.mRank);
        EXPECT_EQ(row.mFinishReason, e.mReason);
        EXPECT_FLOAT_EQ(row.mRaceTime, e.mRace);
        EXPECT_FLOAT_EQ(row.mBestLap, e.mBestLap);
    }
    ResultsScreen::Row none;
    // Selector 5 would be rank 4; the position lookup fails first, so the row is not touched.
    EXPECT_FALSE(ResultsScreen::ReadRacerRow(5, none)) << "three racers: no fourth";
    // The source is a local of this test, so the global pointer to it must be cleared before it
    // goes out of scope.
    DALRace::SetSource(nullptr);
    gTheDALManager.ReleaseInterfaces();
}

} // namespace
