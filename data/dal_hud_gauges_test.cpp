// The tachometer's launch and shift windows, the staging meter's boost
// levels, the drag and drift statistics and the input toggle, over scripted
// updates of the player's car.
#include "data/dal_hud_gauges.h"
#include "data/dal_hud_race_info.h"
#include "data/dal_hud_test_source.h"
#include "foundation/base/name_hash.h"
#include "messages/message_kinds.h"
#include "messages/messages_test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace DALRacerCommands;
using HudFakes::HudRaceTest;

// A plain global because the handler is a free function with no access to the fixture. SetUp puts
// it back to 0.
int sLaunches = 0;
void OnLaunch(const MDragLaunch&) { ++sLaunches; }

// Gives the player a drag race and a car with every interface TachCmd asks for, so a test can take
// one away and see what depends on it. The message system is started here too, because the
// tachometer posts its launch as a message.
class Gauges : public HudRaceTest {
protected:
    void SetUp() override {
        HudRaceTest::SetUp();
        EventSys::InitParameters p;
        p.mAllocator = &MessagesTest::Allocator();
        p.mBufferSizes[0] = 16384;
        p.mBufferSizes[1] = 16384;
        p.mStartMessages = true;
        EventSys::Init(&p);
        EventSys::SetQueueDependancy(1, 0);
        sLaunches = 0;
        mListener = Verude::Handler::Create<MDragLaunch>(&OnLaunch, Verude::kPortFrontend, 0);
        // The race record the commands look up through PlayerRacer. TachCmd takes its launched
        // state and race variant only when it finds one.
        mRace.Add("Player");
        mRace.mRaceType = 16; // a drag race
        DALHudCar& car = Car();
        // The input player is not among these; the test of the input toggle sets it itself.
        car.mVehicle = car.mEngine = car.mChassis = car.mTransmission = car.mInput = car.mRaceEngine = true;
        car.mGear = 2;
        car.mTopGear = 6;
        car.mMaxRPM = 8000.0f;
        car.mRedline = 7500.0f;
        // The shift window (6800 to 7200) and the launch window (4000 to 4500) don't overlap, so
        // the low end alone tells which one the tachometer shows.
        car.mShiftMinRPM = 6800.0f;
        car.mShiftMaxRPM = 7200.0f;
        car.mLaunchLow = 4000.0f;
        car.mLaunchWidth = 500.0f;
    }
    void TearDown() override {
        // The listener goes before the queue is flushed, so messages still waiting are not
        // counted.
        Verude::Handler::Destroy(mListener);
        EventSys::Flush(1);
        HudRaceTest::TearDown();
    }
    // Hands out the fake's own record, so a change made between two updates is what the next
    // Execute reads.
    DALHudCar& Car() { return mHud.mCars[&mPlayer]; }
    // A launch is only enqueued by Execute, so the queue has to be delivered before counting. The
    // count runs on through the whole test.
    int Launches() {
        EventSys::Flush(0);
        return sLaunches;
    }
    Verude::HHANDLER mListener = nullptr;
};

TEST_F(Gauges, TheTachShowsTheLaunchRangeUntilTheCarRollsThenPostsTheLaunchOnce) {
    gTheDALManager.ServeInt(5052, 0); // mph
    gTheDALManager.ServeInt(2025, 2);
    TachCmd tach;
    tach.SetupNewRaceMode(&mPlayer, 0);
    ASSERT_TRUE(tach.IsLaunching());
    EXPECT_TRUE(tach.IsDragRace());
    EXPECT_EQ(tach.mTopGear, 6);
    EXPECT_FLOAT_EQ(tach.mShiftLow, 6800.0f) << "set up with the gear's shift window";

    // The rows run in order on one tachometer, so each depends on those before it. The third and
    // fourth have the same speed and differ only in the window, which shows the delay of one
    // update.
    struct Tick {
        float mMps;
        float mLow, mHigh;
        int mLaunches;
    } ticks[] = {
        {0.0f, 4000.0f, 4500.0f, 0},
        {0.9f, 4000.0f, 4500.0f, 0}, // 2.01 mph: still the launch
        {1.5f, 4000.0f, 4500.0f, 1}, // 3.36 mph: launched, the window moves next update
        {1.5f, 6800.0f, 7200.0f, 1},
        {0.2f, 6800.0f, 7200.0f, 1}, // slowing again does not launch again
    };
    for (const Tick& t : ticks) {
        Car().mRired = -t.mMps; // reversing reads as fast as driving
        tach.Execute();
        EXPECT_FLOAT_EQ(tach.mShiftLow, t.mLow) << t.mMps;
        EXPECT_FLOAT_EQ(tach.mShiftHigh, t.mHigh) << t.mMps;
        EXPECT_EQ(Launches(), t.mLaunches) << t.mMps;
    }
    EXPECT_NEAR(tach.mSpeed, 0.2f * 2.23699f, 1e-5f);
    EXPECT_EQ(tach.mDamageLevel, 2);

    // Metric: 0.9 m/s is 3.24 km/h, past the launch at once.
    gTheDALManager.ServeInt(5052, 1);
    // A second tachometer is needed because the units are read at set-up; the first would go on in
    // mph.
    TachCmd metric;
    metric.SetupNewRaceMode(&mPlayer, 0);
    Car().mRired = 0.9f;
    metric.Execute();
    EXPECT_FALSE(metric.IsLaunching());
    // One launch from each tachometer.
    EXPECT_EQ(Launches(), 2);
}

TEST_F(Gauges, ATachSetUpMidRaceStartsLaunchedAndNeverPosts) {
    Player().mRaceTimer = 3.0f;
    TachCmd tach;
    tach.SetupNewRaceMode(&mPlayer, 0);
    EXPECT_FALSE(tach.IsLaunching());
    // Starts at a standstill, where a tachometer still waiting for its launch would show the
    // window from 4000.
    for (float mps : {0.0f, 5.0f, 20.0f}) {
        Car().mRired = mps;
        tach.Execute();
    }
    EXPECT_EQ(Launches(), 0);
    EXPECT_FLOAT_EQ(tach.mShiftLow, 6800.0f);

    // A new race mode starts over from the race timer.
    Player().mRaceTimer = 0.0f;
    // The same object is set up again: the launched flag is worked out anew from the timer, so it
    // can go back to false.
    tach.SetupNewRaceMode(&mPlayer, 0);
    EXPECT_TRUE(tach.IsLaunching());
}

TEST_F(Gauges, TheTachReadsTheAidsAndClutchAndSkipsACarMissingAnInterface) {
    Car().mTractionControl = true;
    Car().mAntiBrakeLock = true;
    Car().mManualClutch = true;
    Car().mClutch = 0.5f;
    Car().mAutomaticShift = false;
    TachCmd tach;
    tach.SetupNewRaceMode(&mPlayer, 0);
    EXPECT_TRUE(tach.mManualGearbox);
    Car().mRPM = 3000.0f;
    tach.Execute();
    EXPECT_TRUE(tach.mTraction);
    EXPECT_TRUE(tach.mAntiLock);
    EXPECT_FALSE(tach.mStability);
    EXPECT_TRUE(tach.IsManualClutch());
    EXPECT_TRUE(tach.IsClutchReleased());
    Car().mClutch = 1.0f;
    EXPECT_FALSE(tach.IsClutchReleased());

    Car().mRaceEngine = false;
    // Changed only so that an update would be noticed: 3000 has to remain.
    Car().mRPM = 5000.0f;
    tach.Execute();
    EXPECT_FLOAT_EQ(tach.mRPM, 3000.0f) << "no race engine: the last update stands";
    // The manual clutch flag is still true, so it is the missing input that turns the first answer
    // to false.
    Car().mInput = false;
    EXPECT_FALSE(tach.IsManualClutch());
    EXPECT_FALSE(tach.IsClutchReleased());
    mRace.mRaceType = 0;
    TachCmd grip;
    // A new set-up is what picks up the changed race type, since the variant is not read again by
    // Execute.
    grip.SetupNewRaceMode(&mPlayer, 0);
    EXPECT_FALSE(grip.IsDragRace());
}

TEST_F(Gauges, StagingAnnouncesEachBoostLevelOnceAsTheBoostRisesPastIt) {
    // Above the quarter level before set-up, which is why kQuarterBoost appears in none of the
    // rows.
    Car().mDragBoost = 0.3f;
    Car().mMinRPM = 1000.0f;
    mHud.mWindowWidth = 0.2f;
    mHud.mWindowCentre = 0.5f;
    StagingTachCmd staging;
    staging.SetupNewRaceMode(&mPlayer, 0);
    // The drop to 0.45 neither announces anything nor re-arms the half level. The rise to 0.8 then
    // gives the three-quarter message alone, and a second update at 1.0 is silent.
    struct Tick {
        float mBoost;
        uint32_t mMessage;
    } ticks[] = {{0.3f, 0u}, {0.35f, 0u}, {0.55f, StagingTachCmd::kHalfBoost}, {0.6f, 0u},
                 {0.45f, 0u}, {0.8f, StagingTachCmd::kThreeQuarterBoost}, {1.0f, StagingTachCmd::kFullBoost},
                 {1.0f, 0u}};
    for (const Tick& t : ticks) {
        Car().mDragBoost = t.mBoost;
        staging.Execute();
        EXPECT_EQ(staging.GetStagingMessage(), t.mMessage) << t.mBoost;
    }
    // The window of each update is the one of the boost the last update saw.
    ASSERT_EQ(mHud.mWindowAsked.size(), 8u);
    // The first update asks with the 0.3 taken at set-up. The fourth, with the boost already at
    // 0.6, asks with the 0.55 of the third.
    EXPECT_FLOAT_EQ(mHud.mWindowAsked[0], 0.3f);
    EXPECT_FLOAT_EQ(mHud.mWindowAsked[3], 0.55f);
    // 1000 + 7000 x (0.5 -/+ 0.1)
    EXPECT_FLOAT_EQ(staging.mBoostLow, 3800.0f);
    EXPECT_FLOAT_EQ(staging.mBoostHigh, 5200.0f);

    // Without a transmission the meter keeps its last figures.
    Car().mTransmission = false;
    Car().mDragBoost = 0.1f;
    staging.Execute();
    EXPECT_FLOAT_EQ(staging.mDragBoost, 1.0f);
}

TEST_F(Gauges, DragStatisticsCopyTheRecordsTimesAndWarnOfTheEngineTemperature) {
    Player().mReactionTime = 0.25f;
    Player().mZeroTo60Time = 4.5f;
    Player().mQuarterMileTime = 12.125f;
    Car().mEngineTemperature = 249.9f;
    DragRaceExtraStats stats;
    // Set directly, as this command has no set-up method of its own.
    stats.mPlayer = &mPlayer;
    stats.Execute();
    EXPECT_FALSE(stats.mOverheating);
    // Ticks are 1/4000 s: 0.25 s gives 1000, and 12.125 s gives 48500.
    EXPECT_EQ(stats.mTimers[DragRaceExtraStats::kReaction], 1000);
    EXPECT_EQ(stats.mTimers[DragRaceExtraStats::kQuarterMile], 48500);
    EXPECT_FLOAT_EQ(stats.GetIsTimerSet(DragRaceExtraStats::kZeroTo60), 1.0f);
    // The test gave this time no value, so its timer reads as unset.
    EXPECT_FLOAT_EQ(stats.GetIsTimerSet(DragRaceExtraStats::kZeroTo100), 0.0f);
    EXPECT_FLOAT_EQ(stats.GetIsTimerSet(9), 0.0f);
    char text[32];
    stats.GetTimeString(text, DragRaceExtraStats::kZeroTo60);
    // 4.5 s is 18000 ticks, and F0 shows the flags passed on as 0.
    EXPECT_STREQ(text, "T18000/F0");
    // Only a tenth above the first reading, which pins the limit as inclusive.
    Car().mEngineTemperature = 250.0f;
    stats.Execute();
    EXPECT_TRUE(stats.mOverheating);

    // Written out a second time so that two swapped entries in the table would be noticed.
    const uint32_t headers[] = {0x82D53EDF, 0x50BD8833, 0x686E797E, 0xB1BA30C5, 0x1E2A787B, 0xDFDD8346};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(DragRaceExtraStats::GetHeader(i), headers[i]);
    EXPECT_EQ(DragRaceExtraStats::GetHeader(6), 0x881F8EFAu);
    EXPECT_EQ(DragRaceExtraStats::GetHeader(-1), 0x881F8EFAu);
}

TEST_F(Gauges, DriftScoresFollowTheRecordAndTheCarsSlip) {
    // Type 23 reads back as variant 8, outside the two variants that count as a drag race.
    mRace.mRaceType = 23;
    Player().mDriftMultiplier = 3;
    Player().mDriftScore = 1250;
    Car().mSlipAngle = 0.4f;
    DriftRaceScores drift;
    drift.SetupNewRaceMode(&mPlayer, 0);
    EXPECT_EQ(drift.mRaceVariant, 8);
    drift.Execute();
    EXPECT_EQ(drift.mMultiplier, 3);
    EXPECT_EQ(drift.mDriftScore, 1250);
    EXPECT_FLOAT_EQ(drift.mSlipAngle, 0.4f);
    Car().mVehicle = false;
    // A new score that must not show up: without a vehicle the command keeps the 1250 it had.
    Player().mDriftScore = 9;
    drift.Execute();
    EXPECT_EQ(drift.mDriftScore, 1250);
}

TEST_F(Gauges, BlockingTheInputZeroesThePedalsFirstAndReleasingOnlyReleases) {
    Car().mInputPlayer = true;
    TogglePlayerCarInput block;
    block.mBlock = true;
    block.Execute();
    // mBlock is false by default, so this object releases without being told to.
    TogglePlayerCarInput release;
    release.Execute();
    // Blocking leaves two entries, the pedals first. Releasing leaves one and does not touch the
    // pedals.
    EXPECT_EQ(mHud.mControls, (std::vector<std::string>{"zero", "block", "release"}));

    // Without the car's input the pedals are left; without an input player nothing happens.
    mHud.mControls.clear();
    Car().mInput = false;
    block.Execute();
    Car().mInputPlayer = false;
    block.Execute();
    mHud.mCars.clear();
    block.Execute();
    // Three calls, one entry: the second stops at the missing input player and the third finds no
    // car at all.
    EXPECT_EQ(mHud.mControls, (std::vector<std::string>{"block"}));
}

TEST_F(Gauges, TheFlasherScriptsAreTheNamesHashes) {
    TweakableFlashers flashers;
    // Ties the position in the name table to a constant defined elsewhere, so moving the entry
    // would be caught.
    EXPECT_EQ(flashers.GetScript(3), DALRacerCommands::kZoomInWhite);
    EXPECT_EQ(flashers.GetScript(0), bStringHash("DAMAGE_HEAVY"));
    EXPECT_EQ(flashers.GetScript(17), bStringHash("NEWSCRIPT10"));
    // 18 is the first index past the table, and it gives 0 instead of reading beyond the end.
    EXPECT_EQ(flashers.GetScript(18), 0u);
}

} // namespace
