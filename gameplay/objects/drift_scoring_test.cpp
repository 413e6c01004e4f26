// Drift scoring over sampled cars: what counts as drifting, chains in and out
// of sections, swings, the report's totals and bests, scaling, and the end.
#include "gameplay/objects/drift_scoring.h"

#include "messages/message_system.h"
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Feeds made-up car samples to a DriftScoring object and checks its running scores and the report
// it leaves. Car builds a sample, UpdateScore takes it in steps of kDriftDt, often through Drive,
// and the getters are read afterwards. A chain reaches the report only when it ends, so tests let
// go, swing, break, leave the track or call Finalize before looking there. Section maximums, the
// use of sections, the HUD calls and the bonus tweak live outside the object, so the fixture
// restores them after each test.
constexpr float kDegree = 0.0027777799f; // of a turn
constexpr float kDriftDt = 0.1f;

class DriftScoringTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimTest::StartEvents();
        Verude::Init();
        // At a maximum of 3000 points scale one to one, so tests can expect bonuses at their plain
        // values, such as 250 and 200.
        DriftScoring::SetMaxScoreForSection(0, 3000);
        // Reset also turns the use of sections back on, so a test that wants none has to switch it
        // off after this call.
        mScoring.Reset();
    }
    void TearDown() override {
        // These are static or global and outlive mScoring; left as they are, they would carry over
        // into the next test.
        DriftScoring::SetMaxScoreForSection(0, 0);
        DriftScoring::UseSectionsInDrift(true);
        gDriftScoringCalls = DriftScoringCalls();
        Tweak_DriftDeactivateBonuses = false;
        EventSys::ClearQueues(-1);
    }
    static DriftCarSample Car(float slipDegrees, float speed) {
        DriftCarSample c;
        // Slip is stored in turns, so 20 degrees becomes about 0.0556. The sign gives the side,
        // and a change of sign is a swing.
        c.mSlip = slipDegrees * kDegree;
        c.mSpeed = speed;
        return c;
    }
    // n updates of the same car, moving 1 m along z each.
    void Drive(int n, float slipDegrees, float speed = 10.0f) {
        for (int i = 0; i < n; ++i) {
            DriftCarSample c = Car(slipDegrees, speed);
            // mZ carries on from one Drive to the next, so the path has no jumps. The step is 1 m
            // whatever the speed, which matches 0.1 s only at the default 10 m/s.
            mZ += 1.0f;
            c.mPosition = {0.0f, 0.0f, mZ};
            mScoring.UpdateScore(kDriftDt, c, false);
        }
    }
    // A drift held for n updates, then let go past the time-out: one chain filed.
    void Chain(int n, float slipDegrees = 20.0f) {
        Drive(n, slipDegrees);
        // 21 updates of 0.1 s make 2.1 s without slip.
        Drive(21, 0.0f);
    }

    DriftScoring mScoring;
    float mZ = 0.0f;
};

TEST_F(DriftScoringTest, FiveDegreesIsNotADriftAndJustOverAtSixMetresPerSecondIs) {
    DriftScoring::UseSectionsInDrift(false);
    // One condition is missed at a time: here the speed is enough and only the angle falls short,
    // as the limit itself does not count. Later the angle passes and the speed sits exactly on its
    // limit.
    Drive(1, 5.0f, 6.0f);
    EXPECT_FALSE(mScoring.IsDriftActive());
    // The limit applies to the size of the slip, so the other side gives the same answer.
    Drive(1, -5.0f, 6.0f);
    EXPECT_FALSE(mScoring.IsDriftActive());
    Drive(1, 5.01f, 5.0f);
    EXPECT_FALSE(mScoring.IsDriftActive()) << "5 m/s is not above 5";
    Drive(1, 5.01f, 6.0f);
    EXPECT_TRUE(mScoring.IsDriftActive());
    EXPECT_GT(mScoring.GetCurrentDriftScore(), 0u);
}

TEST_F(DriftScoringTest, WithSectionsAChainStartsOnlyInsideOneAndASwingOutsideEndsIt) {
    // SetUp's Reset left sections on, so this slip, which would otherwise start a chain, does
    // nothing yet.
    Drive(5, 20.0f);
    EXPECT_FALSE(mScoring.IsDriftActive()) << "outside any section";
    mScoring.DriftSectionEntered(0, 2.0f);
    EXPECT_EQ(mScoring.GetLapIndex(), 0) << "entering the first section starts a lap";
    EXPECT_EQ(mScoring.GetSectionIndex(), 0);
    Drive(5, 20.0f);
    ASSERT_TRUE(mScoring.IsDriftActive());
    // A swing inside the section banks the segment and opens another accumulator.
    Drive(1, -20.0f);
    EXPECT_TRUE(mScoring.IsDriftActive());
    EXPECT_EQ(mScoring.GetCurrentChain().mAccumulators.size(), 2u);
    EXPECT_GT(mScoring.GetCurrentDriftChainScore(), 0u);
    Drive(3, -20.0f);
    mScoring.DriftSectionExited(1);
    // Slip goes from -20 to 20, the same kind of swing that only opened an accumulator inside the
    // section. The chain ends within this one update, without waiting for the time-out.
    Drive(1, 20.0f);
    EXPECT_FALSE(mScoring.IsDriftActive()) << "the swing outside the section ends the chain";
    const DriftScoreReport& report = mScoring.GetReport();
    EXPECT_EQ(report.mNumChains, 1u);
    // The chain is filed under lap 0, section 0, where it was driven, although the car had left
    // the section before it ended.
    const DriftLapReport* lap = report.GetDriftLapReport(0);
    ASSERT_NE(lap, nullptr);
    const DriftSectionReport* section = lap->GetDriftSectionReport(0);
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->mChains.size(), 1u);
    const DriftChainInfo& chain = section->mChains[0];
    EXPECT_EQ(chain.mEndState, DriftChainInfo::kEnded);
    // The division comes first and drops its remainder: 1004 points would give 2 x 200 = 400, not
    // 401.
    EXPECT_EQ(chain.mAwardedScore, 2u * (chain.mPoints / 5)) << "two accumulators, not begun in a section";
    EXPECT_EQ(report.mTotalScore, chain.mAwardedScore);
    EXPECT_EQ(mScoring.GetNumberOfDriftSections(), 1);
}

TEST_F(DriftScoringTest, AChainThatNeverScoredLeavesTheReportAlone) {
    DriftScoring::UseSectionsInDrift(false);
    // Drifting on the wrong way: the chain starts but scores nothing, then a break ends it.
    DriftCarSample c = Car(20.0f, 10.0f);
    // The last argument says the car faces the wrong way. It stops the points but not the chain,
    // so a chain with nothing in it can be ended below.
    mScoring.UpdateScore(kDriftDt, c, true);
    ASSERT_TRUE(mScoring.IsDriftActive());
    EXPECT_EQ(mScoring.GetCurrentDriftScore(), 0u);
    mScoring.SetChainBreak();
    // The break is only requested by SetChainBreak; this update is what carries it out.
    mScoring.UpdateScore(kDriftDt, c, true);
    EXPECT_FALSE(mScoring.IsDriftActive());
    const DriftScoreReport& report = mScoring.GetReport();
    EXPECT_EQ(report.mNumChains, 0u);
    // Even the count of broken chains stays at 0, because a chain without points is dropped before
    // anything is filed.
    EXPECT_EQ(report.mBrokenChains, 0u);
    EXPECT_EQ(report.mTotalScore, 0u);
    EXPECT_TRUE(report.mLaps.empty());
    EXPECT_EQ(report.mBestScore, nullptr);
}

TEST_F(DriftScoringTest, EqualAwardedScoresMakeTheLaterChainTheBest) {
    DriftScoring::UseSectionsInDrift(false);
    Chain(10);
    Chain(10);
    const DriftScoreReport& report = mScoring.GetReport();
    ASSERT_EQ(report.mNumChains, 2u);
    // With sections off and none entered, chains are filed under lap -1, section 0.
    const DriftSectionReport* section = report.GetDriftLapReport(-1)->GetDriftSectionReport(0);
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->mChains.size(), 2u);
    // The checks on the tie mean something only if the two scores really are equal, so the test
    // stops here otherwise.
    ASSERT_EQ(section->mChains[0].mAwardedScore, section->mChains[1].mAwardedScore);
    // The best is a pointer into the section's own chains. Comparing addresses is what tells the
    // two apart, since their scores are the same.
    EXPECT_EQ(report.mBestScore, &section->mChains[1]);
    EXPECT_EQ(report.mLongestTime, &section->mChains[1]);
    EXPECT_EQ(report.mAverageScore, section->mChains[0].mAwardedScore);
    EXPECT_EQ(report.mTotalScore, 2 * section->mChains[0].mAwardedScore);
    EXPECT_FLOAT_EQ(report.mAverageDistance, section->mChains[0].mDistance);
}

TEST_F(DriftScoringTest, AZeroSectionMaximumZeroesScaledValuesAndBonuses) {
    DriftScoring::UseSectionsInDrift(false);
    DriftScoring::SetMaxScoreForSection(0, 0);
    EXPECT_EQ(DriftScoring::GetUnscaledPoints(250.0f), 0u);
    // Scaling divides by the section maximum, so 0 needs its own answer: 0 rather than a division
    // by zero.
    EXPECT_EQ(DriftScoring::GetScaledPoints(1000.0f), 0.0f);
    // The long-drift bonus adds nothing, and nothing reads as scaled.
    Drive(170, 20.0f);
    EXPECT_TRUE(mScoring.GetCurrentChain().mLongDriftBonus);
    const u32 plain = mScoring.GetCurrentDriftScore();
    // Points from the drift itself do not depend on the maximum; only bonuses and scaled readings
    // fall to 0.
    EXPECT_GT(plain, 0u);
    EXPECT_EQ(mScoring.GetCurrentTotalScoreScaled(), 0.0f);
    EXPECT_EQ(mScoring.GetCurrentDriftScoreScaled(), 0.0f);

    DriftScoring::SetMaxScoreForSection(0, 3000);
    EXPECT_EQ(DriftScoring::GetUnscaledPoints(250.0f), 250u);
    EXPECT_FLOAT_EQ(DriftScoring::GetScaledPoints(1500.0f), 1500.0f);
    DriftScoring::SetMaxScoreForSection(0, 6000);
    // Scaled points are points x 3000 / maximum: 1500 x 3000 / 6000 = 750. Unscaling goes the
    // other way: 250 x 6000 / 3000 = 500.
    EXPECT_FLOAT_EQ(DriftScoring::GetScaledPoints(1500.0f), 750.0f);
    EXPECT_EQ(DriftScoring::GetUnscaledPoints(250.0f), 500u);
}

TEST_F(DriftScoringTest, FinalizingTwiceFinalizesOnceAndLaterUpdatesChangeNothing) {
    DriftScoring::UseSectionsInDrift(false);
    Drive(10, 20.0f);
    // The drift is still running here, so Finalize has to end and file it itself; that is where
    // the one chain comes from.
    mScoring.Finalize();
    const u32 total = mScoring.GetReport().mTotalScore;
    EXPECT_GT(total, 0u);
    EXPECT_EQ(mScoring.GetReport().mNumChains, 1u);
    mScoring.Finalize();
    EXPECT_EQ(mScoring.GetReport().mNumChains, 1u);
    // Three seconds of the same drift would score if the object were still open. Only Reset opens
    // it again.
    Drive(30, 20.0f);
    EXPECT_EQ(mScoring.GetReport().mTotalScore, total);
    EXPECT_TRUE(mScoring.IsFinalized());
    mScoring.Reset();
    EXPECT_FALSE(mScoring.IsFinalized());
    EXPECT_EQ(mScoring.GetReport().mTotalScore, 0u);
}

TEST_F(DriftScoringTest, PointsFollowAngleSpeedAndTimeAndTheAccumulatorSaturates) {
    DriftScoring::UseSectionsInDrift(false);
    Drive(1, 20.0f, 10.0f);
    // The first drifting update: 10000 x Ramp(20 deg / 40 deg) x 10^1.65 x dt x (dt + 0).
    const float slip = 20.0f * kDegree;
    const float ramp = slip / 0.11111119f;
    // In numbers: 10000 x 0.5 x 44.67 x 0.1 x 0.1 is about 2233.4, cut to 2233. The displayed
    // score is a fifth of that in whole numbers, 446.
    const u32 expected = u32(10000.0f * ramp * std::pow(10.0f, 1.65f) * kDriftDt * kDriftDt);
    EXPECT_EQ(mScoring.GetCurrentChain().mAccumulators.back(), expected);
    EXPECT_EQ(mScoring.GetCurrentDriftScore(), expected / 5);
    // An enormous speed for a long time holds the accumulator at its top.
    for (int i = 0; i < 40; ++i) Drive(1, 60.0f, 5000.0f);
    // The sum stops at the largest u32 instead of wrapping to a small score. Slip stayed positive
    // throughout, so no swing opened a second accumulator and back() is still the first.
    EXPECT_EQ(mScoring.GetCurrentChain().mAccumulators.back(), 0xFFFFFFFFu);
}

TEST_F(DriftScoringTest, OffTrackEndsTheChainAndWarnsOnceEntrySpeedAndCompletionBonusesPayOnce) {
    DriftScoring::UseSectionsInDrift(false);
    static int sFlashes[8];
    static u32 sKeys[8];
    static int sCount;
    // The lambda captures nothing and records into statics, which keep their values if the test
    // runs again in the same process; hence the explicit zero.
    sCount = 0;
    gDriftScoringCalls.mFlash = [](u32 key, int amount, int) {
        // Only the first 8 calls are stored, but all are counted, so extra calls still show up in
        // sCount without writing past the arrays.
        if (sCount < 8) {
            sKeys[sCount] = key;
            sFlashes[sCount] = amount;
        }
        ++sCount;
    };
    // 40 m/s is 89 mph: the entry-speed bonus of 250 with the first drifting update.
    Drive(1, 20.0f, 40.0f);
    ASSERT_EQ(sCount, 1);
    EXPECT_EQ(sKeys[0], 0xAB835807u);
    EXPECT_EQ(sFlashes[0], 250);
    EXPECT_GE(mScoring.GetCurrentDriftScore(), 250u);
    DriftCarSample c = Car(20.0f, 40.0f);
    c.mHasChassis = true;
    // Two wheels on the band with one allowed is one too many.
    c.mWheelsOnBand = 2;
    c.mWheelsAllowedOffTrack = 1;
    mScoring.UpdateScore(kDriftDt, c, false);
    EXPECT_FALSE(mScoring.IsDriftActive());
    EXPECT_EQ(sKeys[1], 0xA54C1386u) << "the off-track warning";
    ASSERT_EQ(mScoring.GetReport().mNumChains, 1u);
    EXPECT_EQ(mScoring.GetReport().GetDriftLapReport(-1)->GetDriftSectionReport(0)->mChains[0].mEndState,
              DriftChainInfo::kOffTrack);
    mScoring.UpdateScore(kDriftDt, c, false);
    EXPECT_EQ(sCount, 2) << "warned once";
    // Past 90 % of the race: no completion bonus once the warning was shown.
    DriftCarSample late = Car(0.0f, 10.0f);
    late.mAIPctComplete = 95.0f;
    mScoring.UpdateScore(kDriftDt, late, false);
    EXPECT_EQ(mScoring.GetReport().mBonusPoints, 0u);
    // Reset forgets the warning, so the same late sample now earns the bonus; the second update
    // shows that it is paid once.
    mScoring.Reset();
    mScoring.UpdateScore(kDriftDt, late, false);
    mScoring.UpdateScore(kDriftDt, late, false);
    EXPECT_EQ(mScoring.GetReport().mBonusPoints, 200u);
    EXPECT_EQ(mScoring.GetReport().mTotalScore, 200u);
    EXPECT_EQ(mScoring.GetCurrentTotalScoreScaled(), 200.0f);
}

// The perfect entry goes to the HUD of the car that drifted, with the
// entry-speed bonus: a drift begun above 75 mph, once a race, never while
// the bonuses are off.
TEST_F(DriftScoringTest, APerfectEntryIsTheEntrySpeedBonusAndReachesTheDriftingCarsHud) {
    static int sEntries;
    static const ISimable* sCar;
    gDriftScoringCalls.mPerfectEntry = [](const ISimable* car) {
        ++sEntries;
        sCar = car;
    };
    static const int kStandIn = 0; // the scorer only passes the car on
    // Only the address is used, to check that the same pointer comes out again. It must never be
    // dereferenced, as no ISimable lies behind it.
    const ISimable* car = reinterpret_cast<const ISimable*>(&kStandIn);
    struct Case {
        const char* mName;
        float mFirstSpeed, mSecondSpeed; // m/s of two drifts in one race
        bool mBonusesOff;
        int mEntries;
    };
    // 75 mph is about 33.53 m/s, so 33.4 (74.7 mph) stays just below it, while 30 is 67 mph and 40
    // is 89 mph.
    const Case cases[] = {
        {"89 mph, then 89 mph again: once a race", 40.0f, 40.0f, false, 1},
        {"67 mph, then 89 mph: the faster one", 30.0f, 40.0f, false, 1},
        {"just under 75 mph twice: none", 33.4f, 33.4f, false, 0},
        {"the bonuses off: none", 40.0f, 40.0f, true, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.mName);
        mScoring.Reset();
        DriftScoring::UseSectionsInDrift(false); // every reset turns sections back on
        sEntries = 0;
        sCar = nullptr;
        Tweak_DriftDeactivateBonuses = t.mBonusesOff;
        for (float speed : {t.mFirstSpeed, t.mSecondSpeed}) {
            DriftCarSample c = Car(20.0f, speed);
            c.mCar = car;
            // Three updates of one drift also show that the entry is reported at its start and not
            // on each update.
            for (int i = 0; i < 3; ++i) mScoring.UpdateScore(kDriftDt, c, false);
            Drive(21, 0.0f); // the chain ends before the next one
        }
        Tweak_DriftDeactivateBonuses = false;
        EXPECT_EQ(sEntries, t.mEntries);
        if (t.mEntries > 0) {
            EXPECT_EQ(sCar, car);
        }
    }
}

TEST_F(DriftScoringTest, DrivingAgainstTheRoadEndsTheChainWrongWayAndPausesDriftingForASecond) {
    DriftScoring::UseSectionsInDrift(false);
    Drive(5, 20.0f);
    ASSERT_TRUE(mScoring.IsDriftActive());
    DriftCarSample c = Car(20.0f, 10.0f);
    c.mRoadDirectionValid = true;
    c.mRoadDirection = {0.0f, 0.0f, -1.0f}; // the car faces +z
    mScoring.UpdateScore(kDriftDt, c, false);
    EXPECT_FALSE(mScoring.IsDriftActive());
    EXPECT_EQ(mScoring.GetReport().mWrongWayChains, 1u);
    // For a second no drift starts, even along the road.
    c.mRoadDirection = {0.0f, 0.0f, 1.0f};
    // Nine updates are 0.9 s, still inside the pause. The two after them reach 1.1 s, past it
    // however the sum of 0.1 steps rounds.
    for (int i = 0; i < 9; ++i) mScoring.UpdateScore(kDriftDt, c, false);
    EXPECT_FALSE(mScoring.IsDriftActive());
    mScoring.UpdateScore(kDriftDt, c, false);
    mScoring.UpdateScore(kDriftDt, c, false);
    EXPECT_TRUE(mScoring.IsDriftActive());
    // Facing the wrong way turns the test around: along the road reads as against it.
    DriftCarSample turned = c;
    // The road still points along +z, as it did while the drift was running; only the wrong-way
    // argument has changed.
    mScoring.UpdateScore(kDriftDt, turned, true);
    EXPECT_FALSE(mScoring.IsDriftActive());
}

TEST_F(DriftScoringTest, FeedbackLevelsAgainstTheShareOfTheMaximum) {
    DriftScoring::UseSectionsInDrift(false);
    // The second argument is a percentage of the section maximum: 50 of 3000 makes a target of
    // 1500.
    EXPECT_EQ(mScoring.DriftFeedbackTriggerEntered(1, 50, false), 0) << "no race: no feedback";
    EXPECT_EQ(mScoring.DriftFeedbackTriggerEntered(1, 50, true), 4) << "nothing scored";
    EXPECT_EQ(mScoring.DriftFeedbackTriggerEntered(1, 0, true), 1) << "0 >= 1.1 x 0";
    DriftCarSample late = Car(0.0f, 10.0f);
    late.mAIPctComplete = 95.0f;
    // No drift is needed: the completion bonus alone gives a known score of 200 to hold against
    // the targets.
    mScoring.UpdateScore(kDriftDt, late, false); // 200 bonus points
    EXPECT_EQ(mScoring.DriftFeedbackTriggerEntered(1, 10, true), 3) << "200 of a 300 target";
    EXPECT_EQ(mScoring.DriftFeedbackTriggerEntered(1, 8, true), 2) << "200 of 240";
    // The top level needs 1.1 times the target: 1.1 x 180 = 198, which 200 just reaches. Against
    // 240 the share is 0.83, against 300 it is 0.67.
    EXPECT_EQ(mScoring.DriftFeedbackTriggerEntered(1, 6, true), 1) << "200 of 180";
}

} // namespace
