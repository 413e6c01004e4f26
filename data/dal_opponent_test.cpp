// The opponent and language-hash ids over a settable event and registry.
#include "data/dal_lang_hash.h"
#include "data/dal_manager.h"
#include "data/dal_opponent.h"
#include "data/dal_race_test_source.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The tests change mRace and then ask for ids through the global manager, so they cover the
// manager's routing as well as the classes behind it.
class EventIds : public ::testing::Test {
protected:
    static constexpr int kKing = 7, kHuman = 8;
    void SetUp() override {
        gTheDALManager.Init();
        DALRace::SetSource(&mRace);
        TestRaceSource::Opponent& king = mRace.mOpponents[kKing];
        king.mName = "The King";
        king.mLocalAI = true;
        // Only heat index 3 gets statistics: position 1, score 5400 and finish reason 0x02.
        // Position and cash read this heat too.
        king.mHeats[3] = {true, 1, 5400.0f, 0x02};
        king.mHasPoints = true;
        king.mPoints[0] = 10, king.mPoints[1] = 3, king.mPoints[2] = 2;
        // The player has no points, no heats and no local AI mark, which the king test uses as the
        // contrast.
        mRace.mOpponents[kHuman].mName = "Player";
    }
    void TearDown() override {
        // The source is a plain pointer to mRace, which dies with the fixture, so it has to be
        // cleared before the next test.
        DALRace::SetSource(nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
    }
    TestRaceSource mRace;
};

TEST_F(EventIds, HeatScoresAndPoints) {
    float score = -1.0f;
    EXPECT_EQ(gTheDALManager.GetFloat(18000, score, kKing, 3, -1), 1);
    EXPECT_FLOAT_EQ(score, 5400.0f);
    // Set back to -1 so that the check after the two failing calls shows that neither wrote to it.
    score = -1.0f;
    // Heat 4 is outside the range 0 to 3, while heat 0 is inside it but has no statistics.
    EXPECT_EQ(gTheDALManager.GetFloat(18000, score, kKing, 4, -1), 0);
    EXPECT_EQ(gTheDALManager.GetFloat(18000, score, kKing, 0, -1), 0) << "no statistics for heat 0";
    EXPECT_EQ(score, -1.0f);
    int v = 0;
    ASSERT_EQ(gTheDALManager.GetInt(18002, v, kKing, -1, -1), 1);
    EXPECT_EQ(v, 15);
    ASSERT_EQ(gTheDALManager.GetInt(18004, v, kKing, -1, -1), 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(gTheDALManager.GetInt(18002, v, 99, -1, -1), 0) << "unknown opponent";
    mRace.mEvent = false;
    EXPECT_EQ(gTheDALManager.GetInt(18001, v, kKing, -1, -1), 0);
    // The event is restored first, so the last failure can only come from mSkipFE.
    mRace.mEvent = true;
    mRace.mSkipFE = true;
    EXPECT_EQ(gTheDALManager.GetFloat(18000, score, kKing, 3, -1), 0);
}

TEST_F(EventIds, CashSplitsByThePlace) {
    mRace.mRaceCash = true;
    mRace.mCash = 1999.9f;
    mRace.mHub = true;
    struct Row {
        int mSplit, mPlace, mServed, mCash;
    };
    // The cash counts as 1999. Split 2 pays 50, 30 and 20 percent, so place 2 gets 599 from 599.7.
    // Split 1 pays 60 percent to place 1, which is 1199, and 10 percent to place 3. Place 4 is
    // served with 0, while splits 0 and 3 are not served at all.
    const Row rows[] = {{2, 1, 1, 999}, {2, 2, 1, 599}, {2, 3, 1, 399}, {2, 4, 1, 0},
                        {1, 1, 1, 1199}, {1, 3, 1, 199}, {0, 1, 0, 0}, {3, 1, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "split " << r.mSplit << " place " << r.mPlace);
        mRace.mHubAttribs[DALOpponent::kCashSplitAttrib] = r.mSplit;
        mRace.mOpponents[kKing].mHeats[3].mPosition = r.mPlace;
        // Starts at a value no row expects, so the zeros below prove that the id wrote its output
        // even when it was not served.
        int cash = -5;
        EXPECT_EQ(gTheDALManager.GetInt(18007, cash, kKing, -1, -1), r.mServed);
        EXPECT_EQ(cash, r.mCash);
    }
    mRace.mRaceCash = false;
    int cash = -5;
    EXPECT_EQ(gTheDALManager.GetInt(18007, cash, kKing, -1, -1), 0);
    EXPECT_EQ(cash, 0);
}

TEST_F(EventIds, KingAndFinishTexts) {
    int v = -1;
    EXPECT_EQ(gTheDALManager.GetInt(18008, v, kHuman, -1, -1), 1) << "no king present";
    EXPECT_EQ(v, 0);
    mRace.mKing = true;
    v = -1;
    // With a king present the player is refused because it is not a local AI, yet the output is
    // still set to 0.
    EXPECT_EQ(gTheDALManager.GetInt(18008, v, kHuman, -1, -1), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(gTheDALManager.GetInt(18008, v, kKing, -1, -1), 1);
    EXPECT_EQ(v, 1);

    char text[32] = "";
    // Reason 0x02 is not one of the reasons with a text, so the call fails and the buffer holds
    // the error word.
    EXPECT_EQ(gTheDALManager.GetString(18010, text, sizeof text, kKing, 3, -1), 0) << "a normal finish";
    EXPECT_STREQ(text, "ERROR");
    mRace.mOpponents[kKing].mHeats[3].mReason = 0x40A;
    EXPECT_EQ(gTheDALManager.GetString(18010, text, sizeof text, kKing, 3, -1), 1);
    EXPECT_STREQ(text, "Did not finish");
    // Five bytes hold four characters and the terminator, so the name is cut after the space.
    char name[5] = "";
    EXPECT_EQ(gTheDALManager.GetString(18009, name, sizeof name, kKing, -1, -1), 1);
    EXPECT_STREQ(name, "The ");
}

TEST_F(EventIds, LanguageHashesAndUnits) {
    int v = 0;
    gTheDALManager.ReleaseInterfaces();
    gTheDALManager.Init();
    ASSERT_EQ(gTheDALManager.GetInt(4000, v), 1);
    EXPECT_EQ(uint32_t(v), 0x61279EDDu) << "no units option: imperial";

    struct Row {
        int mId, mA1, mUnits; // units -1: not served
        int mServed;
        uint32_t mValue;
    };
    // 4011 turns 1000 into 3280 for units 0 and also when the option is not served, and leaves it
    // alone for units 1. 4012 turns 50 into 180 or 111. The rows not served differ in what they
    // leave behind: 4005 still writes a hash, 4013 and 4014 write 0, and 4006 keeps the 12345.
    const Row rows[] = {
        {4000, 0, 1, 1, 0x6127965Bu},   {4011, 1000, 0, 1, 3280},       {4011, 1000, 1, 1, 1000},
        {4011, 1000, -1, 1, 3280},      {4012, 50, 1, 1, 180},          {4012, 50, 0, 1, 111},
        {4005, 0, -1, 0, 0x881F8EFAu},  {4005, 13, -1, 0, 0x881F8EFAu}, {4005, 12, -1, 1, 0x26C88E52u},
        {4013, 9, -1, 0, 0},            {4013, 1, -1, 1, 0xBEDBCA48u},  {4014, 149, -1, 1, 0x7E45ED77u},
        {4014, 9, -1, 0, 0},            {4007, 6, -1, 1, 0x3EB1C0F1u},  {4006, 0, -1, 0, 12345},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mId << " of " << r.mA1);
        // Clears the units of the row before, so a row with -1 really runs without the option.
        gTheDALManager.UnserveAll();
        if (r.mUnits >= 0) gTheDALManager.ServeInt(5052, r.mUnits);
        v = 12345;
        EXPECT_EQ(gTheDALManager.GetInt(r.mId, v, r.mA1, -1, -1), r.mServed);
        EXPECT_EQ(uint32_t(v), r.mValue);
    }

    // Track locations: a known number, one without a mixed-case name, one not in the table.
    mRace.mTrackLocations[0x100] = 6010;
    mRace.mTrackLocations[0x200] = 6022;
    mRace.mTrackLocations[0x300] = 6060;
    v = 5;
    EXPECT_EQ(gTheDALManager.GetInt(4008, v, 0x100, -1, -1), 1);
    EXPECT_EQ(uint32_t(v), 0x420DCA19u);
    v = 5;
    EXPECT_EQ(gTheDALManager.GetInt(4009, v, 0x200, -1, -1), 1);
    // Served, but with the output untouched: a caller has to set a default before it asks. The
    // same holds for a location that is not in the table.
    EXPECT_EQ(v, 5);
    EXPECT_EQ(gTheDALManager.GetInt(4008, v, 0x300, -1, -1), 1);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(gTheDALManager.GetInt(4010, v, 0x400, -1, -1), 0) << "no gameplay collection";

    char text[8] = "full";
    // The old text is cleared although the call reports failure.
    EXPECT_EQ(gTheDALManager.GetString(4015, text, sizeof text, -1, -1, -1), 0);
    EXPECT_STREQ(text, "");
}

} // namespace

namespace {

TEST_F(EventIds, RaceDaySettingsAndEvents) {
    TestRaceSource::RaceDayRecord& day = mRace.mRaceDay;
    int v = -1;
    day.mCars[2] = 0x1234;
    EXPECT_EQ(gTheDALManager.GetInt(17003, v, 7, -1, -1), 1);
    EXPECT_EQ(v, 0) << "a car mode outside 0-4";
    // The set reports success for car mode 7, but the car stored for mode 2 stays 0x1234.
    EXPECT_EQ(gTheDALManager.SetInt(17003, 0x99, 7, -1, -1), 1);
    EXPECT_EQ(gTheDALManager.GetInt(17003, v, 2, -1, -1), 1);
    EXPECT_EQ(v, 0x1234);

    // Collisions, AI opponents and private count only 1 as on; ranked any non-zero.
    struct Row {
        int mId, mValue, mStored;
    };
    // The value 2 shows the difference between the ids: 17015 stores it as 0 and 17014 as 1. 17018
    // keeps its number as given.
    for (const Row& r : {Row{17015, 2, 0}, Row{17015, 1, 1}, Row{17014, 2, 1}, Row{17016, -1, 0}, Row{17019, 1, 1},
                         Row{17018, 9, 9}, Row{17005, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << r.mId << " set " << r.mValue);
        ASSERT_EQ(gTheDALManager.SetInt(r.mId, r.mValue, -1, -1, -1), 1);
        ASSERT_EQ(gTheDALManager.GetInt(r.mId, v, -1, -1, -1), 1);
        EXPECT_EQ(v, r.mStored);
    }

    // Outside a custom hub every race day races its AI opponents.
    day.mAIOpponents = 0;
    EXPECT_EQ(gTheDALManager.GetInt(17017, v, -1, -1, -1), 1);
    EXPECT_EQ(v, 1);
    // With both hub flags set, 17017 answers the stored 0 in place of the fixed 1.
    mRace.mHub = true;
    mRace.mCustomHub = true;
    EXPECT_EQ(gTheDALManager.GetInt(17017, v, -1, -1, -1), 1);
    EXPECT_EQ(v, 0);

    // Event 3 gets race key 0x77 and 2 laps; its type comes from the race.
    ASSERT_EQ(gTheDALManager.SetInt(17013, 3, 0x77, 2, -1), 1);
    EXPECT_EQ(gTheDALManager.GetInt(17011, v, 3, -1, -1), 1);
    EXPECT_EQ(v, 2);
    v = -1;
    EXPECT_EQ(gTheDALManager.GetInt(17009, v, 3, -1, -1), 0) << "no such race";
    EXPECT_EQ(v, -1);
    // Once the race is known the same event answers its type, with no need to set the event again.
    mRace.mRaces[0x77] = 9;
    EXPECT_EQ(gTheDALManager.GetInt(17009, v, 3, -1, -1), 1);
    EXPECT_EQ(v, 9);
    // Increments add up, so 2 and then 1 read back as 3. The decrement further down is not served
    // for this id.
    EXPECT_EQ(gTheDALManager.IncrementInt(17007, 2, -1, -1, -1), 1);
    EXPECT_EQ(gTheDALManager.IncrementInt(17007, 1, -1, -1, -1), 1);
    EXPECT_EQ(gTheDALManager.GetInt(17007, v, -1, -1, -1), 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(gTheDALManager.SetString(17020, "My Day", -1, -1, -1, -1), 1);
    EXPECT_EQ(day.mName, "My Day");
    EXPECT_EQ(gTheDALManager.DecrementInt(17007, 1, -1, -1, -1), 0);

    // Without a profile the race day ids are refused.
    mRace.mProfile = false;
    EXPECT_EQ(gTheDALManager.GetInt(17001, v, -1, -1, -1), 0);
}

} // namespace
