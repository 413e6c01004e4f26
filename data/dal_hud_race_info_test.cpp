// The race-information panel, the split and lap flashers and the value
// printing, over scripted races whose status changes between updates.
#include "data/dal_hud_race_info.h"
#include "data/dal_hud_test_source.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace DALRacerCommands;
using HudFakes::HudRaceTest;

// Runs the HUD race commands over a scripted race: each test sets the race type, the served data
// ids and the racer fields, calls Setup once per command, then changes the race between Execute
// calls and checks the texts, hashes and flashes that result. Ids and types that a command depends
// on are set before its Setup. The fakes make hidden choices visible: a timer text reads as T, the
// ticks of 1/4000 s, then /F and the format, so 2 seconds give T8000/F0. Each type constant is the
// lowest code of its variant, from 0 for variant 1 to 23 for variant 8.
constexpr int kGripType = 0, kSpeedTrapType = 3, kGripLapsType = 6, kSectorType = 9, kBestLapType = 12,
              kDragType = 16, kWheelieType = 19, kDriftType = 23;

// The buffer starts as a known word so that a type which writes nothing can be told from one which
// writes empty text. The length must not exceed the 40 bytes of the buffer.
std::string Print(float value, IStatPrintable::ePrintType type, int length = 40) {
    char text[40] = "unchanged";
    IStatPrintable::PrintStat(text, length, value, type);
    return text;
}
// The type of the first argument picks the overload: 5000 comes here and 5.0f goes to the one
// above, while a plain double such as 5.0 would be ambiguous and not compile.
std::string Print(int value, IStatPrintable::ePrintType type) {
    char text[40] = "unchanged";
    IStatPrintable::PrintStat(text, 40, value, type);
    return text;
}

// Shared by the panel tests and, through Splits and Laps, by the flasher tests, so a change to its
// racers shifts the indices that those tests use.
class RaceInfo : public HudRaceTest {
protected:
    // The base SetUp must be called by hand because this override replaces it. The order of the
    // Add calls fixes the indices: the player is 0, the rival 1 and the third racer 2. Each
    // pattern has its own decoration, so an expected text also proves which pattern was used.
    void SetUp() override {
        HudRaceTest::SetUp();
        mRace.Add("Player");
        mRace.Add("Rival");
        mRace.Add("Third");
        mRace.mTexts[IStatPrintable::kNumberPattern] = "{0:d}%";
        mRace.mTexts[IStatPrintable::kOfPattern] = "/{0:d}";
        mRace.mTexts[RaceInformationCmd::kMetresPattern] = "{0:f.0} m";
        mRace.mTexts[RaceInformationCmd::kFractionPattern] = "{0:d}/{1:d}";
        mRace.mTexts[RaceInformationCmd::kMilesPattern] = "{0:s} mi";
    }
};

// The rows sit at the edges of the rules: 3599.99 s still uses format 0 and 3600 s switches to 16,
// 12.6 rounds up to 13 while the two pattern types truncate 47.9 to 47 and 3.9 to 3. Type 6 is
// outside the enum and must leave the buffer alone, unlike kPrintNone, which empties it.
TEST_F(RaceInfo, PrintTypesWriteTimerValuesNumbersAndPatterns) {
    struct Case {
        float mValue;
        IStatPrintable::ePrintType mType;
        const char* mText;
    } cases[] = {
        {59.994f, IStatPrintable::kPrintTime, "T239976/F0"},
        {3599.99f, IStatPrintable::kPrintTime, "T14399960/F0"},
        {3600.0f, IStatPrintable::kPrintTime, "T14400000/F16"},
        {12.6f, IStatPrintable::kPrintWhole, "13"},
        {12.66f, IStatPrintable::kPrintTenths, "12.7"},
        {47.9f, IStatPrintable::kPrintNumber, "47%"},
        {3.9f, IStatPrintable::kPrintOf, "/3"},
        {5.0f, IStatPrintable::kPrintNone, ""},
        {5.0f, IStatPrintable::ePrintType(6), "unchanged"},
    };
    for (const Case& c : cases) EXPECT_EQ(Print(c.mValue, c.mType), c.mText) << c.mValue << " type " << int(c.mType);

    // The integer form: a timer value as it stands, with hours only past an hour of ticks.
    EXPECT_EQ(Print(5000, IStatPrintable::kPrintTime), "T5000/F0");
    // Exactly one hour of ticks, 14400000, already takes the hours format, the same inclusive
    // limit as 3600 s in the float form.
    EXPECT_EQ(Print(3600 * 4000, IStatPrintable::kPrintTime), "T14400000/F16");
    // An integer has no tenths to show, so it prints without a decimal point.
    EXPECT_EQ(Print(7, IStatPrintable::kPrintTenths), "7");
    EXPECT_EQ(Print(61, IStatPrintable::kPrintNumber), "61%");
    // A short field is cut, never overrun.
    EXPECT_EQ(Print(59.994f, IStatPrintable::kPrintTime, 5), "T239");
}

// The rows take the ends of the code ranges, the codes that lie apart from their range (33 and 35
// for variant 3, 34 for variant 2) and the gaps at 15, 22, 32 and 36, where a range that is one
// too wide would show.
TEST_F(RaceInfo, RaceTypeCodesMapToTheirVariantsAndNoRaceToNone) {
    const int table[][2] = {{0, 1},   {2, 1},   {3, 2},   {5, 2},   {34, 2},  {6, 3},   {8, 3},
                            {33, 3},  {35, 3},  {9, 4},   {11, 4},  {12, 5},  {14, 5},  {15, -1},
                            {16, 6},  {18, 6},  {19, 7},  {21, 7},  {22, -1}, {23, 8},  {26, 9},
                            {28, 9},  {29, 10}, {31, 10}, {32, -1}, {36, -1}, {-1, -1}};
    for (const auto& row : table) EXPECT_EQ(DALHud::VariantOfRaceType(row[0]), row[1]) << row[0];
    mRace.mRaceType = 19;
    EXPECT_EQ(DALHud::RaceVariant(), 7);
    // Parameters and race status are each taken away alone, and the parameters are restored in
    // between, so both conditions are proved separately.
    mRace.mParameters = false;
    EXPECT_EQ(DALHud::RaceVariant(), -1);
    mRace.mParameters = true;
    mRace.mRaceStatus = false;
    EXPECT_EQ(DALHud::RaceVariant(), -1);
}

TEST_F(RaceInfo, KphReadsInThePlayersUnits) {
    EXPECT_FLOAT_EQ(GetLocalizedRiredFromKPH(100.0f), 100.0f);
    // Serving 5052 as 0 selects miles, and 100 km/h then reads as about 62.14.
    gTheDALManager.ServeInt(5052, 0);
    EXPECT_NEAR(GetLocalizedRiredFromKPH(100.0f), 62.1389f, 1e-3f);
}

// The lap shown is the completed laps plus one, held at the lap count: 2 completed gives 3, and 3
// completed still gives 3. The best lap is the lowest over all racers, so the rival's 60.25 s
// beats 61.5 s until the player drives 59 s. A best of -1 means no lap and must not win as the
// lowest value.
TEST_F(RaceInfo, GripLapsShowsTheLapWithoutPassingTheLastAndTheBestLapOfAll) {
    mRace.mRaceType = kBestLapType;
    mRace.mNumLaps = 3;
    RaceInformationCmd cmd;
    cmd.Setup(&mPlayer, 0);
    EXPECT_FALSE(cmd.mBestLapSet) << "nobody has a lap yet";

    struct Tick {
        int mLaps;
        float mLapTimer, mOwnBest, mRivalBest;
        const char* mLap;
        const char* mBest;
    } ticks[] = {
        {0, 10.0f, -1.0f, -1.0f, "1", "T0/F0"},
        {1, 2.0f, 61.5f, 60.25f, "2", "T241000/F0"},
        {2, 3.0f, 59.0f, 60.25f, "3", "T236000/F0"},
        {3, 0.5f, 59.0f, 60.25f, "3", "T236000/F0"}, // finished: still lap 3 of 3
    };
    for (const Tick& t : ticks) {
        Player().mLapsCompleted = t.mLaps;
        Player().mLapTimer = t.mLapTimer;
        Player().mBestLapTime = t.mOwnBest;
        mRace.mRacers[1].mBestLapTime = t.mRivalBest;
        cmd.Execute();
        EXPECT_STREQ(cmd.GetText(RaceInformationCmd::kLap), t.mLap) << t.mLaps;
        EXPECT_STREQ(cmd.GetText(RaceInformationCmd::kProgress), "/3");
        // Truncating is exact here because the timers in the table are whole numbers of ticks that
        // a float holds exactly. A value such as 59.994 would need rounding instead.
        EXPECT_EQ(std::string(cmd.GetText(RaceInformationCmd::kPrimaryScore)),
                  "T" + std::to_string(int(t.mLapTimer * 4000)) + "/F0");
        EXPECT_STREQ(cmd.GetText(RaceInformationCmd::kSecondaryScore), t.mBest) << t.mLaps;
    }
    EXPECT_TRUE(cmd.mBestLapSet);

    // A practice race shows no lap count; without the player's record nothing changes.
    gTheDALManager.ServeInt(3050, 1);
    RaceInformationCmd practice;
    practice.Setup(&mPlayer, 0);
    practice.Execute();
    EXPECT_STREQ(practice.GetText(RaceInformationCmd::kProgress), "");
    // Without a record for the player an update leaves the old texts standing: the score stays at
    // the last tick's 0.5 s, which is 2000 ticks, although the timer now says 99 s.
    mHud.mRacerOf.clear();
    Player().mLapTimer = 99.0f;
    cmd.Execute();
    EXPECT_STREQ(cmd.GetText(RaceInformationCmd::kPrimaryScore), "T2000/F0");
}

// The tolerance of 0.005 km makes a band of 5 m round each mark. 1003 m enters the band of 1000
// and flashes, 998 m is still inside it and must not flash again, and 700 m and 450 m lie outside
// the bands, between marks.
TEST_F(RaceInfo, SpeedTrapFlashesEachDistanceMarkOnceWhileNearIt) {
    mRace.mRaceType = kSpeedTrapType;
    mHud.mCheckpoints = 5;
    Player().mCheckpointCount = 2;
    Player().mTotalCheckpointSpeed = 187.44f;
    RaceInformationCmd cmd;
    cmd.Setup(&mPlayer, 0);
    struct Tick {
        float mMetres;
        const char* mFlash; // null: no new flasher
    } metric[] = {{1200.0f, nullptr}, {1003.0f, "\n1000 m"}, {998.0f, nullptr}, {700.0f, nullptr},
                  {503.0f, "\n500 m"}, {501.0f, nullptr},   {450.0f, nullptr}, {250.0f, "\n250 m"},
                  {246.0f, nullptr}};
    // Counts the flashes expected so far, so a row with no text proves that nothing was added.
    size_t seen = 0;
    for (const Tick& t : metric) {
        Player().mDistToNextCheck = t.mMetres;
        cmd.Execute();
        if (t.mFlash == nullptr) {
            EXPECT_EQ(mHud.mFlashes.size(), seen) << t.mMetres;
            continue;
        }
        // A missing flash has to end the test here, since back() on an empty list is undefined.
        ASSERT_EQ(mHud.mFlashes.size(), ++seen) << t.mMetres;
        EXPECT_EQ(mHud.mFlashes.back().mText, t.mFlash);
        EXPECT_EQ(mHud.mFlashes.back().mScript, DALRacerCommands::kZoomInWhite);
        EXPECT_EQ(mHud.mFlashes.back().mPriority, 3);
        EXPECT_EQ(mHud.mFlashes.back().mPlayer, &mPlayer);
    }
    EXPECT_STREQ(cmd.GetText(RaceInformationCmd::kCheckpointsPassed), "2");
    EXPECT_STREQ(cmd.GetText(RaceInformationCmd::kCheckpointTotal), "/5");
    EXPECT_STREQ(cmd.GetText(RaceInformationCmd::kSecondaryScore), "187.4");

    // In miles the marks are fractions, and there is no whole-mile mark.
    gTheDALManager.ServeInt(5052, 0);
    RaceInformationCmd miles;
    // A new command is set up after the change of units, and the list is emptied so that the count
    // below covers miles alone.
    miles.Setup(&mPlayer, 0);
    mHud.mFlashes.clear();
    // As miles these are about 1, 0.75, 0.62, 0.5, 0.37 and 0.25. The first would flash if a whole
    // mile were a mark, and 1000 m would flash if the metric marks were still in use.
    for (float metres : {1609.3f, 1206.75f, 1000.0f, 804.5f, 600.0f, 402.25f}) {
        Player().mDistToNextCheck = metres;
        miles.Execute();
    }
    ASSERT_EQ(mHud.mFlashes.size(), 3u);
    EXPECT_EQ(mHud.mFlashes[0].mText, "\n3/4 mi");
    EXPECT_EQ(mHud.mFlashes[1].mText, "\n1/2 mi");
    EXPECT_EQ(mHud.mFlashes[2].mText, "\n1/4 mi");
}

TEST_F(RaceInfo, HeadersFollowTheVariantAndStagingShowsOnlyTheStagingHeader) {
    constexpr uint32_t none = DALRacerCommands::kNoText;
    struct Case {
        int mType;
        uint32_t mProgress, mSecondProgress, mScore, mSecondScore;
    } cases[] = {
        {kGripType, 0x59BB1918, none, 0xEE933D71, none},
        {kSpeedTrapType, 0x59BB1918, 0x392A2DA7, none, 0xC0EC87F3},
        {kGripLapsType, 0x8569A51C, none, 0x7A6F9F0A, none},
        {kSectorType, 0x8569A51C, none, 0xD21CE4A7, 0xD76E4E1F},
        {kBestLapType, 0x8569A51C, none, 0x7A6F9F0A, 0xFE28F8A7},
        {kDragType, 0x59BB1918, none, 0x1B06C2CB, 0xA5D46B2B},
        {kWheelieType, 0x59BB1918, none, 0xDABFCFED, 0xDF94EBCF},
        {kDriftType, 0x59BB1918, none, 0x86E726FB, 0xDA5DE198},
        {15, none, none, none, none},
    };
    // Drag and drift need a heat index above 0 for their second score, so 1 is served for the
    // whole table.
    gTheDALManager.ServeInt(3012, 1);
    for (const Case& c : cases) {
        mRace.mRaceType = c.mType;
        RaceInformationCmd cmd;
        cmd.Setup(&mPlayer, 0);
        EXPECT_EQ(cmd.GetPrimaryProgressHeader(), c.mProgress) << c.mType;
        EXPECT_EQ(cmd.GetSecondaryProressHeader(), c.mSecondProgress) << c.mType;
        EXPECT_EQ(cmd.GetPrimaryScoreHeader(), c.mScore) << c.mType;
        EXPECT_EQ(cmd.GetSecondaryScoreHeader(), c.mSecondScore) << c.mType;
        EXPECT_EQ(cmd.GetTertiaryScoreHeader(), none);
        EXPECT_EQ(cmd.UsesSecondaryScore(), c.mSecondScore != none) << c.mType;
        EXPECT_FALSE(cmd.UsesTertiaryScore());

        // Staging overrides the variant: even type 15, which has no headers of its own, gets the
        // staging header as its primary score and nothing else.
        gTheDALManager.ServeInt(2035, 1);
        RaceInformationCmd staging;
        staging.Setup(&mPlayer, 0);
        EXPECT_EQ(staging.GetPrimaryScoreHeader(), RaceInformationCmd::kStagingHeader) << c.mType;
        EXPECT_TRUE(staging.UsesPrimaryScore());
        for (uint32_t h : {staging.GetPrimaryProgressHeader(), staging.GetSecondaryProressHeader(),
                           staging.GetSecondaryScoreHeader(), staging.GetTertiaryScoreHeader()})
            EXPECT_EQ(h, none) << c.mType;
        // The next row sets up its ordinary command first, and that one would come up in staging
        // if the id were still served.
        gTheDALManager.Unserve(2035);
    }
    // Drag and drift show their second score only from the second heat on.
    gTheDALManager.ServeInt(3012, 0);
    mRace.mRaceType = kDragType;
    RaceInformationCmd drag;
    drag.Setup(&mPlayer, 0);
    EXPECT_FALSE(drag.UsesSecondaryScore());
}

// Lengths read in feet when the units are not metric: the event best of 10 m is 32.8 feet and
// prints as 33, and the wheelie of 20 m is 65.6 feet and prints as 66. During staging the timer
// takes the place of the wheelie, with 4.5 s giving 18000 ticks.
TEST_F(RaceInfo, DragShowsTheStagingTimerWhileStagingAndTheWheelieInFeet) {
    mRace.mRaceType = kWheelieType;
    mRace.mEventBest = 10.0f;
    Player().mWheelieDistance = 20.0f;
    gTheDALManager.ServeInt(5052, 0);
    gTheDALManager.ServeInt(2035, 1);
    RaceInformationCmd staging;
    staging.Setup(&mPlayer, 0);
    staging.Execute();
    EXPECT_STREQ(staging.GetText(RaceInformationCmd::kPrimaryScore), "") << "no staging timer: nothing";
    mHud.mStagingTimer = true;
    mHud.mStagingLeft = 4.5f;
    staging.Execute();
    EXPECT_STREQ(staging.GetText(RaceInformationCmd::kPrimaryScore), "T18000/F0");
    EXPECT_STREQ(staging.GetText(RaceInformationCmd::kSecondaryScore), "33");

    gTheDALManager.Unserve(2035);
    RaceInformationCmd rolling;
    rolling.Setup(&mPlayer, 0);
    rolling.Execute();
    EXPECT_STREQ(rolling.GetText(RaceInformationCmd::kPrimaryScore), "66");
}

TEST_F(RaceInfo, SectorTextsRefreshEveryTwoSecondsAndThePointsAtStakeEveryUpdate) {
    mRace.mRaceType = kSectorType;
    Player().mPoints = 120.0f;
    Player().mSectorPointsAtStake = 40.0f;
    RaceInformationCmd cmd;
    cmd.Setup(&mPlayer, 0);
    // Later than 8000 ticks, or two seconds, after a last refresh of 0, so the first update
    // already fills the sector texts.
    mHud.mClock = 9000; // 2.25 s
    cmd.Execute();
    EXPECT_STREQ(cmd.GetText(RaceInformationCmd::kSecondaryScore), "120");
    Player().mPoints = 150.0f;
    Player().mSectorPointsAtStake = 35.0f;
    mHud.mClock = 16000; // 1.75 s later
    cmd.Execute();
    EXPECT_STREQ(cmd.GetText(RaceInformationCmd::kSecondaryScore), "120");
    EXPECT_STREQ(cmd.GetText(RaceInformationCmd::kPrimaryScore), "35");
    // 9004 ticks after the refresh at 9000, whereas the update at 16000 was only 7000 ticks after
    // it.
    mHud.mClock = 18004;
    cmd.Execute();
    EXPECT_STREQ(cmd.GetText(RaceInformationCmd::kSecondaryScore), "150");
}

// Splits -------------------------------------------------------------------

class Splits : public RaceInfo {};

// Marks lie every 20 percent for the grip laps type and every 10 percent for the grip type. The
// next mark is strictly ahead, so 50 gives 60, and 100 is no mark: from 85 or 95 the next one is
// the first of the following lap, 20 or 10.
TEST_F(Splits, TheFirstMarkIsTheNextSplitOfTheLap) {
    struct Case {
        int mType;
        float mPercent, mMark;
    } cases[] = {{kGripLapsType, 45.0f, 60.0f}, {kGripLapsType, 85.0f, 20.0f}, {kGripLapsType, 10.0f, 20.0f},
                 {kGripLapsType, 61.0f, 80.0f}, {kGripType, 45.0f, 50.0f},     {kGripType, 50.0f, 60.0f},
                 {kGripType, 95.0f, 10.0f},     {kGripType, 0.0f, 10.0f}};
    for (const Case& c : cases) {
        mRace.mRaceType = c.mType;
        Player().mLapPercent = c.mPercent;
        SplitTimeCmd cmd;
        cmd.Setup(&mPlayer, 0);
        EXPECT_FLOAT_EQ(cmd.mNextSplit, c.mMark) << c.mType << " at " << c.mPercent;
    }
}

// A positive gap is a car ahead of the player and a negative one a car behind. Racers 3, 4 and 5
// have the smallest gaps on purpose: if finish reason or class were ignored, 0.05 and -0.1 would
// be reported in place of 1.5 and -0.75.
TEST_F(Splits, CrossingAMarkGivesTheNearestGapsOfTheClassAndANewLapStartsOver) {
    mRace.mRaceType = kGripLapsType;
    mRace.Add("Crashed");
    mRace.Add("Gone");
    mRace.Add("Other class");
    mRace.mRacers[3].mFinishReason = 0x2A;
    mRace.mRacers[4].mFinishReason = 0x20A;
    mRace.mClasses = {0, 0, 0, 0, 0, 7};
    mHud.mAhead[{1, 0}] = 1.5f;
    mHud.mAhead[{2, 0}] = -0.75f;
    mHud.mAhead[{3, 0}] = 0.25f;  // crashed out
    mHud.mAhead[{4, 0}] = -0.1f;  // disconnected
    mHud.mAhead[{5, 0}] = 0.05f;  // another class
    SplitTimeCmd cmd;
    cmd.Setup(&mPlayer, 0);
    ASSERT_FLOAT_EQ(cmd.mNextSplit, 20.0f);

    Player().mLapPercent = 15.0f;
    cmd.Execute();
    EXPECT_EQ(cmd.GetSplitString(), 0u);
    Player().mLapPercent = 21.0f;
    cmd.Execute();
    EXPECT_EQ(cmd.GetSplitString(), SplitTimeCmd::kSplitMessage);
    EXPECT_FLOAT_EQ(cmd.GetCarAheadTime(), 1.5f);
    EXPECT_FLOAT_EQ(cmd.GetCarBehindTime(), -0.75f);
    EXPECT_FLOAT_EQ(cmd.mNextSplit, 40.0f);
    cmd.ResetSplitString();
    EXPECT_EQ(cmd.GetSplitString(), 0u);
    EXPECT_FLOAT_EQ(cmd.GetCarAheadTime(), 0.0f);

    // A closer car ahead wins; the one behind nearest 0 wins.
    mRace.Add("Close");
    // The classes run parallel to the racers, so racer 6 needs its own entry, equal to the
    // player's, to be counted.
    mRace.mClasses.push_back(0);
    mHud.mAhead[{6, 0}] = 0.5f;
    // Racer 2 is the one car behind that counts, so the next crossing has to report its new gap.
    mHud.mAhead[{2, 0}] = -2.0f;
    Player().mLapPercent = 41.0f;
    cmd.Execute();
    EXPECT_FLOAT_EQ(cmd.GetCarAheadTime(), 0.5f);
    EXPECT_FLOAT_EQ(cmd.GetCarBehindTime(), -2.0f);

    // The lap completes: the marks start at the first split again.
    Player().mLapsCompleted = 1;
    Player().mLapPercent = 1.0f;
    // The message from the 41 percent crossing is cleared first, so that the check for 0 below
    // shows that the new lap itself raises none.
    cmd.ResetSplitString();
    cmd.Execute();
    EXPECT_FLOAT_EQ(cmd.mNextSplit, 20.0f);
    EXPECT_EQ(cmd.mLapsSeen, 1);
    EXPECT_EQ(cmd.GetSplitString(), 0u);

    // Nobody to measure against: no message.
    mHud.mAhead.clear();
    Player().mLapPercent = 30.0f;
    cmd.Execute();
    EXPECT_EQ(cmd.GetSplitString(), 0u);
}

// A rival with a valid gap is present throughout, so a missing message can come only from the
// variant or from practice.
TEST_F(Splits, PracticeAndOtherVariantsShowNoSplits) {
    mHud.mAhead[{1, 0}] = 1.0f;
    for (int type : {kSpeedTrapType, kDragType, kDriftType}) {
        mRace.mRaceType = type;
        SplitTimeCmd cmd;
        cmd.Setup(&mPlayer, 0);
        Player().mLapPercent = 99.0f;
        cmd.Execute();
        EXPECT_EQ(cmd.GetSplitString(), 0u) << type;
    }
    mRace.mRaceType = kGripType;
    gTheDALManager.ServeInt(3050, 1);
    // The loop left the lap at 99 percent. From 0 the first mark would be 10, which 50 then
    // passes, leaving practice as the one reason for silence.
    Player().mLapPercent = 0.0f;
    SplitTimeCmd practice;
    practice.Setup(&mPlayer, 0);
    Player().mLapPercent = 50.0f;
    practice.Execute();
    EXPECT_EQ(practice.GetSplitString(), 0u);
}

// Laps -------------------------------------------------------------------

class Laps : public RaceInfo {};

// The first lap gets its own header even at 70 s against a best of 65 s. Later laps compare the
// last time with the best: 64 against 64 is a best lap. The lap that ends the race moves mLapsSeen
// but leaves header, count and stored time as they were.
TEST_F(Laps, EachCompletedLapChoosesItsHeaderAndTheLastLapOfTheRaceNone) {
    mRace.mRaceType = kGripLapsType;
    gTheDALManager.ServeInt(3006, 3);
    LapTimeCmd cmd;
    cmd.Setup(&mPlayer, 0);
    ASSERT_EQ(cmd.mLapCount, 3);
    struct Tick {
        int mLaps;
        float mLast, mBest;
        uint32_t mHeader;
        int mChosen;
    } ticks[] = {
        {0, -1.0f, -1.0f, 0u, 0},
        {1, 70.0f, 65.0f, LapTimeCmd::kFirstLapHeader, 1}, // the first lap whatever the time
        {1, 70.0f, 65.0f, LapTimeCmd::kFirstLapHeader, 1}, // no new lap
        {2, 64.0f, 64.0f, LapTimeCmd::kBestLapHeader, 2},
        {3, 66.0f, 64.0f, LapTimeCmd::kBestLapHeader, 2}, // race over: no header
    };
    for (const Tick& t : ticks) {
        Player().mLapsCompleted = t.mLaps;
        Player().mLastLapTime = t.mLast;
        Player().mBestLapTime = t.mBest;
        cmd.Execute();
        EXPECT_EQ(cmd.mHeaderHash, t.mHeader) << t.mLaps;
        EXPECT_EQ(cmd.mHeadersChosen, t.mChosen) << t.mLaps;
        EXPECT_EQ(cmd.mLapsSeen, t.mLaps);
    }
    EXPECT_FLOAT_EQ(cmd.mLastLapTime, 64.0f) << "the race-ending lap is not stored";

    // A slower lap in a longer race.
    gTheDALManager.ServeInt(3006, 5);
    LapTimeCmd longer;
    // Set before Setup so that two laps count as already seen and only the third is new. Its 66 s
    // is slower than the best of 64 s left by the table, which gives the plain lap header.
    Player().mLapsCompleted = 2;
    longer.Setup(&mPlayer, 0);
    Player().mLapsCompleted = 3;
    Player().mLastLapTime = 66.0f;
    longer.Execute();
    EXPECT_EQ(longer.mHeaderHash, LapTimeCmd::kLapHeader);
}

// With 3 laps, the final lap is announced once 2 are complete. The message then opens with the
// final-lap text and puts header and time together on the next line, while an ordinary lap has
// them on separate lines. Times use format 4, so 61.25 s shows as T245000/F4.
TEST_F(Laps, TheMessageNamesTheFinalLapWhenOneLapRemains) {
    mRace.mRaceType = kBestLapType;
    gTheDALManager.ServeInt(3006, 3);
    LapTimeCmd cmd;
    cmd.Setup(&mPlayer, 0);
    Player().mLapsCompleted = 1;
    Player().mLastLapTime = 61.25f;
    cmd.Execute();
    EXPECT_FALSE(cmd.IsFinalLap());
    EXPECT_STREQ(cmd.GetMessageStr(), "\n#AC0A3717\nT245000/F4");
    EXPECT_EQ(cmd.mFlasherScript, DALRacerCommands::kZoomInWhite);
    Player().mLapsCompleted = 2;
    Player().mLastLapTime = 60.0f;
    Player().mBestLapTime = 60.0f;
    cmd.Execute();
    EXPECT_TRUE(cmd.IsFinalLap());
    EXPECT_STREQ(cmd.GetMessageStr(), "\n#8F138CC5\n#DC6CCFE0 T240000/F4");
    // A practice race never has a final lap.
    gTheDALManager.ServeInt(3050, 1);
    // The same command is set up again with 2 of 3 laps still complete, so practice alone turns
    // the answer to false.
    cmd.Setup(&mPlayer, 0);
    EXPECT_FALSE(cmd.IsFinalLap());
}

TEST_F(Laps, OtherVariantsAndAMissingRaceStatusChangeNothing) {
    gTheDALManager.ServeInt(3006, 3);
    mRace.mRaceType = kGripType;
    LapTimeCmd grip;
    grip.Setup(&mPlayer, 0);
    Player().mLapsCompleted = 1;
    grip.Execute();
    EXPECT_EQ(grip.mHeadersChosen, 0);
    mRace.mRaceType = kGripLapsType;
    // Back to 0 before Setup, so that the step to 1 below would count as a new lap if the race
    // status were still there.
    Player().mLapsCompleted = 0;
    LapTimeCmd laps;
    laps.Setup(&mPlayer, 0);
    // The status goes away after Setup, which makes Execute itself cope with a race that ends
    // between updates.
    mRace.mRaceStatus = false;
    Player().mLapsCompleted = 1;
    laps.Execute();
    EXPECT_EQ(laps.mHeadersChosen, 0);
}

} // namespace
