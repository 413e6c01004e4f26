// The racer ids over a settable race: the selector with its best-round drag
// exception, units, splits, laps, finish words and the unserved gaps.
#include "data/dal_manager.h"
#include "data/dal_race_test_source.h"
#include "data/dal_racer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Fixture that puts mRace behind the global gTheDALManager, so a test edits the race's fields
// directly and reads them back through the manager by id. With one local player, selectors 0 and 1
// both give record 0, while selectors 2, 3 and 4 give records 0, 1 and 2 by ranking until a test
// changes the rankings.
class RacerIds : public ::testing::Test {
protected:
    void SetUp() override {
        gTheDALManager.Init();
        // The source is registered by address, so later edits to mRace, even assigning a whole new
        // race to it, are seen without registering again.
        DALRace::SetSource(&mRace);
        // Three racers, the first the one local player, ranked in list order.
        mRace.Add("Player");
        mRace.Add("Rival");
        mRace.Add("Third");
    }
    void TearDown() override {
        // The source pointer is cleared while mRace still exists, since the fixture's members are
        // destroyed after TearDown. The manager is global too, so values a test served must be
        // dropped or the next test would read them.
        DALRace::SetSource(nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
    }
    TestRaceSource mRace;
};

TEST_F(RacerIds, SelectorNamesLocalPlayersAndRanks) {
    char name[32] = "";
    ASSERT_EQ(gTheDALManager.GetString(1116, name, sizeof name, 0, -1, -1), 1);
    EXPECT_STREQ(name, "Player");
    ASSERT_EQ(gTheDALManager.GetString(1116, name, sizeof name, 1, -1, -1), 1);
    EXPECT_STREQ(name, "Player") << "with one local player 0 and 1 name the same racer";

    // Rankings out of array order: the scan finds the leader wherever it sits.
    mRace.mRacers[0].mRanking = 3;
    // The rankings are now 3, 2, 1 by record, so selector 2, which asks for rank 1, has to land on
    // record 2.
    mRace.mRacers[2].mRanking = 1;
    ASSERT_EQ(gTheDALManager.GetString(1116, name, sizeof name, 2, -1, -1), 1);
    EXPECT_STREQ(name, "Third");
    int v = 77;
    // Selectors 8 and -1 lie just outside 0 to 7. The 77 checked below shows that an unanswered
    // read leaves the caller's variable alone.
    EXPECT_EQ(gTheDALManager.GetInt(1054, v, 8, -1, -1), 0);
    EXPECT_EQ(gTheDALManager.GetInt(1054, v, -1, -1, -1), 0);
    EXPECT_EQ(v, 77);

    // A best-round drag event: 1 is record 1 whatever its ranking, 2 names none.
    mRace.mRaceType = 19;
    mRace.mEventStyle = 0;
    // With ranking 5 no rank lookup for first place could find this record, so the name "Rival"
    // below can come from the record index alone. In the ordinary race above selector 1 gave
    // "Player".
    mRace.mRacers[1].mRanking = 5;
    ASSERT_EQ(gTheDALManager.GetString(1116, name, sizeof name, 1, -1, -1), 1);
    EXPECT_STREQ(name, "Rival");
    // Record 2 still holds ranking 1, so selector 2 would be answered by rank. The 0 therefore
    // comes from the drag exception and not from a rank nobody holds.
    EXPECT_EQ(gTheDALManager.GetInt(1054, v, 2, -1, -1), 0);
    // Another event style keeps the ranking selectors.
    mRace.mEventStyle = 1;
    EXPECT_EQ(gTheDALManager.GetInt(1054, v, 2, -1, -1), 1);

    // Without a race status even selector 0, the local player, has no record to name.
    mRace.mRaceStatus = false;
    EXPECT_EQ(gTheDALManager.GetString(1116, name, sizeof name, 0, -1, -1), 0);
}

// One id per row over the three-racer race, with what a row sets up first.
struct Case {
    const char* mWhat;
    // Runs on a fresh three-racer race just before the read. It may also serve other ids through
    // gTheDALManager, such as the units or the lap count.
    std::function<void(TestRaceSource&)> mSetup;
    // Chooses GetFloat or GetInt for the read, and the type mValue is converted to for the
    // comparison.
    bool mFloat;
    // mA1 is the racer selector. mA2 is a split, a lap or a second racer selector, depending on
    // the id, and -1 where the id takes none.
    int mId, mA1, mA2;
    // The expected return value: 1 answered, 0 unanswered. For 0 the value is not compared.
    int mServed;
    double mValue; // when served
};

// 250 km/h to metres per second and then to miles per hour: 250 * 0.27778 is about 69.4, and times
// 2.23699 about 155.35.
const float kTrapImperial = 250.0f * 0.27778f * 2.23699f;

// Signs and rounding in the rows: a split gap is the other racer's time minus one's own, so the
// leader has 61.5 - 60 = 1.5 and the second 60 - 61.5 = -1.5. A trap total is compared as own
// minus best, 200 - 260 = -60. A sector share is cut to a whole percentage, so 2 of 3 gives 66.
// The lap shown is the completed laps plus one, held at the lap count except in practice: 3 done
// of 3 shows 3, or 4 in practice.
const Case kCases[] = {
    {"finished racer completes 100%", [](TestRaceSource& r) { r.mRacers[0].mFinishReason = 0x02; r.mRacers[0].mHudPercent = 40.0f; },
     true, 1002, 0, -1, 1, 100.0},
    {"racing racer completes its HUD percentage", [](TestRaceSource& r) { r.mRacers[0].mHudPercent = 40.0f; }, true, 1002, 0, -1, 1, 40.0},
    {"leader's split margin over the second",
     [](TestRaceSource& r) { r.mRacers[0].mSplitTimes[0] = 60.0f; r.mRacers[1].mSplitTimes[0] = 61.5f; }, true, 1013, 2, 0, 1, 1.5},
    {"second's split gap to the leader",
     [](TestRaceSource& r) { r.mRacers[0].mSplitTimes[0] = 60.0f; r.mRacers[1].mSplitTimes[0] = 61.5f; }, true, 1013, 3, 0, 1, -1.5},
    {"split without a time", [](TestRaceSource& r) { r.mRacers[0].mSplitTimes[1] = 60.0f; }, true, 1013, 2, 1, 0, 0},
    {"split 4 does not exist", [](TestRaceSource&) {}, true, 1013, 2, 4, 0, 0},
    {"split total 4 is the race timer", [](TestRaceSource& r) { r.mRacers[1].mRaceTimer = 83.25f; }, true, 1014, 3, 4, 1, 83.25},
    {"split total 5 is unanswered", [](TestRaceSource& r) { r.mRacers[1].mRaceTimer = 83.25f; }, true, 1014, 3, 5, 0, 0},
    {"trap total metric", [](TestRaceSource& r) { r.mRaceType = 4; r.mRacers[0].mPoints = 250.0f; }, true, 1023, 0, -1, 1, 250.0},
    {"trap total imperial",
     [](TestRaceSource& r) { r.mRaceType = 4; r.mRacers[0].mPoints = 250.0f; gTheDALManager.ServeInt(5052, 0); }, true, 1023, 0, -1,
     1, kTrapImperial},
    {"trap total outside a trap race", [](TestRaceSource& r) { r.mRacers[0].mPoints = 250.0f; }, true, 1023, 0, -1, 0, 0},
    {"top speed in km/h", [](TestRaceSource& r) { r.mRacers[0].mTopSpeed = 50.0f; gTheDALManager.ServeInt(5052, 1); }, true, 1000, 0,
     -1, 1, 50.0f * 2.23699f * 1.60931f},
    {"top speed in mph", [](TestRaceSource& r) { r.mRacers[0].mTopSpeed = 50.0f; }, true, 1000, 0, -1, 1, 50.0f * 2.23699f},
    {"no best lap yet", [](TestRaceSource& r) { r.mRacers[0].mBestLapTime = -1.0f; }, true, 1016, 0, -1, 0, 0},
    {"lap 3 of 3 after 2 done", [](TestRaceSource& r) { r.mRacers[0].mLapsCompleted = 2; gTheDALManager.ServeInt(3006, 3); }, false,
     1056, 0, -1, 1, 3},
    {"lap stays 3 after 3 done", [](TestRaceSource& r) { r.mRacers[0].mLapsCompleted = 3; gTheDALManager.ServeInt(3006, 3); }, false,
     1056, 0, -1, 1, 3},
    {"practice counts on past the laps",
     [](TestRaceSource& r) { r.mRacers[0].mLapsCompleted = 3; gTheDALManager.ServeInt(3006, 3); gTheDALManager.ServeInt(3050, 1); },
     false, 1056, 0, -1, 1, 4},
    {"a trap race counts traps as laps", [](TestRaceSource& r) { r.mRaceType = 3; r.mRacers[0].mRiredTrapsPassed = 2; r.mRacers[0].mFinishReason = 0x02; },
     false, 1055, 0, -1, 1, 3},
    {"chain score for the first player", [](TestRaceSource& r) { r.mRacers[0].mPoints = 812.7f; }, false, 1074, 0, -1, 1, 812},
    {"chain score for selector 1 is unanswered", [](TestRaceSource& r) { r.mRacers[0].mPoints = 812.7f; }, false, 1074, 1, -1, 0, 0},
    {"false start is the exact word", [](TestRaceSource& r) { r.mRacers[0].mFinishReason = 0x40A; }, false, 1067, 0, -1, 1, 1},
    {"0x40B is not a false start", [](TestRaceSource& r) { r.mRacers[0].mFinishReason = 0x40B; }, false, 1067, 0, -1, 1, 0},
    {"busted needs every bit", [](TestRaceSource& r) { r.mRacers[0].mFinishReason = 0x88; }, false, 1060, 0, -1, 1, 0},
    {"trap average over no laps is unanswered",
     [](TestRaceSource& r) { r.mRaceType = 4; r.mRacers[0].mPoints = 250.0f; gTheDALManager.ServeInt(3006, 0); }, true, 1027, 0, -1, 0, 0},
    {"trap average over 2 laps",
     [](TestRaceSource& r) { r.mRaceType = 4; r.mRacers[0].mPoints = 250.0f; gTheDALManager.ServeInt(3006, 2); }, true, 1027, 0, -1, 1, 125.0},
    {"trap total behind the best", [](TestRaceSource& r) { r.mRaceType = 4; r.mRacers[0].mPoints = 260.0f; r.mRacers[1].mPoints = 200.0f; },
     true, 1028, 3, -1, 1, -60.0},
    {"sector share without sectors is unanswered", [](TestRaceSource& r) { r.mRaceType = 10; r.mRacers[0].mSectorsClaimed = 2; }, false,
     1038, 0, -1, 0, 0},
    {"sector share", [](TestRaceSource& r) { r.mRaceType = 10; r.mSectors = 3; r.mRacers[0].mSectorsClaimed = 2; }, false, 1038, 0, -1, 1, 66},
    {"time ahead at the common percentage",
     [](TestRaceSource& r) {
         // Both times are taken at the lower of the two percentages with its fraction dropped:
         // 42.9 against 60 gives 42. Selectors 2 and 3 are records 0 and 1, so the answer is 50.0
         // - 52.5 = -2.5, negative for the racer who got there first.
         r.mTimeAtPercent[{0, 42}] = 50.0f;
         r.mTimeAtPercent[{1, 42}] = 52.5f;
         r.mRacers[0].mHudPercent = 42.9f;
         r.mRacers[1].mHudPercent = 60.0f;
     },
     true, 1004, 2, 3, 1, -2.5},
    {"last drift lap", [](TestRaceSource& r) { r.mRacers[0].mLapsCompleted = 2; r.mDriftLaps[{0, 1}] = 4100; }, false, 1091, 0, -1, 1, 4100},
    {"best drift lap", [](TestRaceSource& r) { r.mDriftLaps[{0, 0}] = 900; r.mDriftLaps[{0, 1}] = 4100; r.mDriftLaps[{0, 3}] = 9999; },
     false, 1090, 0, -1, 1, 4100},
    {"drift lap past the race's laps", [](TestRaceSource& r) { r.mDriftLaps[{0, 4}] = 1; }, false, 1080, 0, 4, 0, 0},
    {"camera detached", [](TestRaceSource& r) { r.mRacers[0].mFlags = 0x100; }, false, 1108, 0, -1, 1, 0},
};

// Runs every row in one test body. A failed ASSERT_EQ ends the whole loop, so the rows after it
// are not tried, while a wrong value is reported and the loop goes on.
TEST_F(RacerIds, TableOfIds) {
    for (const Case& c : kCases) {
        // Adds the row's text to a failure message, which would otherwise name just the shared
        // line in the loop.
        SCOPED_TRACE(c.mWhat);
        TestRaceSource fresh;
        // Assigning into mRace resets it in place, so the address registered in SetUp stays good.
        mRace = fresh;
        mRace.Add("Player");
        mRace.Add("Rival");
        mRace.Add("Third");
        // This has to come before mSetup, which may serve values of its own. Without it, the lap
        // count or units of one row would carry into the next.
        gTheDALManager.UnserveAll();
        c.mSetup(mRace);
        if (c.mFloat) {
            float v = -77.0f;
            ASSERT_EQ(gTheDALManager.GetFloat(c.mId, v, c.mA1, c.mA2, -1), c.mServed);
            if (c.mServed) {
                // The table holds doubles, so the value goes back to float first. The comparison
                // allows a few units in the last place, which covers a different order of the unit
                // conversions.
                EXPECT_FLOAT_EQ(v, float(c.mValue));
            }
        } else {
            int v = -77;
            ASSERT_EQ(gTheDALManager.GetInt(c.mId, v, c.mA1, c.mA2, -1), c.mServed);
            if (c.mServed) {
                EXPECT_EQ(v, int(c.mValue));
            }
        }
    }
}

TEST_F(RacerIds, CarNameOutsideACareerEventLeavesTheBuffer) {
    char name[16] = "kept";
    // The read counts as answered although nothing is written, so a caller must give the buffer a
    // sensible content beforehand.
    EXPECT_EQ(gTheDALManager.GetString(1117, name, sizeof name, 0, -1, -1), 1);
    EXPECT_STREQ(name, "kept");
    // Six bytes hold five characters and the terminator, so the name is cut after "BLUEP".
    char small[6] = "";
    ASSERT_EQ(gTheDALManager.GetString(1118, small, sizeof small, 0, -1, -1), 1);
    EXPECT_STREQ(small, "BLUEP") << "the length bounds the copy";
    EXPECT_EQ(gTheDALManager.GetString(1119, name, sizeof name, 0, -1, -1), 0);
    // Writing is refused for an id that can be read: DALRacer's setters all return 0.
    EXPECT_EQ(gTheDALManager.SetInt(1054, 1, 0, -1, -1), 0);
}

} // namespace
