// The mistake lottery and schedule on mistakes with set chances and scores,
// the late-braking limit, and the containers an AI car makes by its style.
#include "ai/ai_test_car.h"
#include "ai/ai_vehicle.h"
#include "ai/tactics/racecraft/ai_mistakes.h"
#include "ai/tactics/racecraft/ai_tactics.h"
#include "ai/tactics/racecraft/racecraft.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/sim/sim_random.h"
#include "sim/sim/sim_test_support.h"
#include "tools/attrib/sample_vaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Chance and score are plain fields that a test may change between updates, and the counters show
// which hooks the schedule called. The car pointer is null, so the schedule can be tested without
// a vehicle.
class FakeMistake : public AIMistake {
public:
    FakeMistake(AIMistakeSchedule* schedule, float probability, float score)
        : AIMistake(AIMistakeParams{nullptr, schedule}), mProbability(probability), mScore(score) {}
    float GetProbability() override { return mProbability; }
    float GetScore(float) override {
        ++mScored;
        return mScore;
    }
    void BeginMistake() override { ++mBegun; }
    void FinishMistake() override { ++mFinished; }
    void Update(float) override { ++mUpdated; }
    float mProbability, mScore;
    int mScored = 0, mBegun = 0, mFinished = 0, mUpdated = 0;
};

// Replaces the clock and the permission check by fields, so a test moves time by setting mNow. The
// base constructor still takes the first lottery time from Sim::GetTime(), not from mNow.
class Schedule : public AIMistakeSchedule {
public:
    Schedule() : AIMistakeSchedule(nullptr) {}
    bool ShouldCheckForMistakes() override { return mAllowed; }
    float Now() const override { return mNow; }
    bool mAllowed = true;
    float mNow = 0.0f;
};

class Mistakes : public ::testing::Test {
protected:
    // Resets the simulation's random generator, so the lottery draws do not depend on which tests
    // ran before.
    void SetUp() override { Sim::GetRandom()->Reset(); }
    FakeMistake* Add(float probability, float score) {
        auto* m = new FakeMistake(&mSchedule, probability, score);
        // From here the schedule owns the mistake. The returned pointer stays good as long as
        // mSchedule lives and must not be deleted by the test.
        EXPECT_TRUE(mSchedule.Adopt(m));
        return m;
    }
    Schedule mSchedule;
};

TEST(MistakeLottery, ProbabilityZeroIsEnabledOnlyByADrawOfExactlyZero) {
    EXPECT_TRUE(racecraft::LotteryEnables(false, 0.0f, 0.0f));
    // Even a draw this small is above a chance of 0, while the last case shows that a running
    // mistake ignores both numbers.
    EXPECT_FALSE(racecraft::LotteryEnables(false, 1.0f / 65536.0f, 0.0f));
    EXPECT_TRUE(racecraft::LotteryEnables(false, 0.999f, 1.0f));
    EXPECT_TRUE(racecraft::LotteryEnables(true, 0.999f, 0.0f));
}

TEST_F(Mistakes, TheLotteryRunsEveryFiveToSevenSecondsAndTheRunningMistakeStaysEnabled) {
    FakeMistake* a = Add(1.0f, 1.0f);
    // Its score of 2 would beat the other mistake if it were enabled, so the lottery alone keeps
    // it from running.
    FakeMistake* never = Add(0.0f, 2.0f);
    mSchedule.Update(0.1f);
    EXPECT_EQ(mSchedule.GetCurrentMistake(), a);
    EXPECT_FALSE(never->IsEnabled());
    EXPECT_EQ(never->mScored, 0);
    const float next = mSchedule.GetNextLotteryTime();
    // The lottery was held at time 0, so the next falls 5 s later plus a draw of up to 2 s.
    EXPECT_GE(next, 5.0f);
    EXPECT_LT(next, 7.0f);
    // Its chance falls to 0, yet as the running mistake it keeps its place.
    a->mProbability = 0.0f;
    for (int i = 0; i < 5; ++i) {
        // No lottery is set more than 7 s ahead, so steps of 7 s make one due in every pass.
        mSchedule.mNow = next + 7.0f * float(i);
        mSchedule.Update(0.1f);
        EXPECT_TRUE(a->IsEnabled());
        EXPECT_EQ(mSchedule.GetCurrentMistake(), a);
    }
    EXPECT_EQ(a->mBegun, 1);
    EXPECT_EQ(a->mFinished, 0);
    // One update before the loop and five inside it.
    EXPECT_EQ(a->mUpdated, 6);
}

TEST_F(Mistakes, ACollisionHoldsTheMistakeOffUntilTheNextLotteryASecondLater) {
    FakeMistake* a = Add(1.0f, 1.0f);
    FakeMistake* b = Add(1.0f, 0.5f);
    mSchedule.mNow = 2.0f;
    mSchedule.Update(0.1f);
    ASSERT_EQ(mSchedule.GetCurrentMistake(), a);
    // The update at 2 s had set the next lottery to 7 s or later; recovering pulls it forward to 2
    // + 1 = 3 s.
    mSchedule.RecoverFromMistake();
    EXPECT_EQ(a->mFinished, 1);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_EQ(mSchedule.GetCurrentMistake(), nullptr);
    EXPECT_FLOAT_EQ(mSchedule.GetNextLotteryTime(), 3.0f);
    // Another enabled mistake may run meanwhile.
    mSchedule.mNow = 2.9f;
    // At 2.9 s no lottery is due, so the first mistake is still disabled and not even scored, and
    // the second wins with 0.5.
    mSchedule.Update(0.1f);
    EXPECT_EQ(mSchedule.GetCurrentMistake(), b);
    EXPECT_EQ(a->mScored, 1);
    // Exactly at the due time the lottery is held. The first mistake has a chance of 1, is enabled
    // again and displaces the second by 1 to 0.5.
    mSchedule.mNow = 3.0f;
    mSchedule.Update(0.1f);
    EXPECT_EQ(mSchedule.GetCurrentMistake(), a);
    EXPECT_EQ(b->mFinished, 1);
}

TEST_F(Mistakes, NothingIsScoredOrUpdatedWhileMistakesMayNotRun) {
    FakeMistake* a = Add(1.0f, 1.0f);
    mSchedule.Update(0.1f);
    const float next = mSchedule.GetNextLotteryTime();
    mSchedule.mAllowed = false;
    // The time is past the due lottery, so only the permission check can keep it from being held.
    mSchedule.mNow = next + 1.0f;
    a->mProbability = 0.0f;
    mSchedule.Update(0.1f);
    EXPECT_EQ(a->mScored, 1);
    EXPECT_EQ(a->mUpdated, 1);
    EXPECT_EQ(mSchedule.GetNextLotteryTime(), next); // no lottery either
    // The mistake is paused rather than ended: it stays current without being updated.
    EXPECT_EQ(mSchedule.GetCurrentMistake(), a);
}

TEST(LateBraking, StopsAfterFifteenSecondsAndOnlyBeforeBendsOnTheRoad) {
    // The cases straddle the 15 s limit, show that 30 s does not stop a mistake that is not
    // running, and place a curvature of exactly 0.02 on the zero side.
    struct Case {
        bool current;
        float running;
        bool gates, road;
        float curvature, score;
    } cases[] = {
        {true, 14.9f, true, true, 0.05f, 0.5f}, {true, 15.1f, true, true, 0.05f, 0.0f},
        {false, 30.0f, true, true, 0.05f, 0.5f}, {false, 0.0f, true, true, 0.02f, 0.0f},
        {false, 0.0f, true, false, 0.05f, 0.0f}, {false, 0.0f, false, true, 0.05f, 0.0f},
    };
    for (const Case& k : cases)
        EXPECT_EQ(AILateBrakeMistake::Score(k.current, k.running, k.gates, k.road, k.curvature), k.score)
            << k.current << " " << k.running;
    // At 5 m the allowed offset is 1 + 5/10 = 1.5 m, so 1.4 passes and 1.6 fails. At 10.5 m even a
    // car dead ahead is out of range.
    EXPECT_EQ(AIBackBumpingMistake::Bumpable(1.4f, 5.0f), 1.0f);
    EXPECT_EQ(AIBackBumpingMistake::Bumpable(1.6f, 5.0f), 0.0f);
    EXPECT_EQ(AIBackBumpingMistake::Bumpable(0.0f, 10.5f), 0.0f);
}

// With an AI car on a test car.
class AICarMistakes : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        StartSim();
    }
    // The cars are killed first and one tick is run before the base fixture is torn down.
    void TearDown() override {
        for (AITest::Car* car : mCars) car->Kill();
        Frame(Sim::kTickStep);
        SimFixture::TearDown();
    }
    // The style decides which strategy and mistake container the car gets; the test below uses 0
    // for grip and 1 for drag.
    AIVehicle* NewAI(int style) {
        mCars.push_back(new AITest::Car(3, style));
        return static_cast<AIVehicle*>(mCars.back()->LoadBehavior(BEHAVIOR_MECHANIC_AI, UCrc32("AIVehicle"), Sim::Param()));
    }
    std::vector<AITest::Car*> mCars;
};

TEST_F(AICarMistakes, TheCarsStyleChoosesItsStrategyAndMistakesAndStagingReturnsToOne) {
    AIVehicle* grip = NewAI(0);
    ASSERT_NE(grip, nullptr);
    EXPECT_NE(dynamic_cast<AIGripStrategy*>(grip->GetStrategy()), nullptr);
    EXPECT_NE(dynamic_cast<AIGripMistakeContainer*>(grip->GetMistakeContainer()), nullptr);

    AIVehicle* drag = NewAI(1);
    ASSERT_NE(drag, nullptr);
    EXPECT_NE(dynamic_cast<AIDragStrategy*>(drag->GetStrategy()), nullptr);
    auto* mistakes = dynamic_cast<AIDragMistakeContainer*>(drag->GetMistakeContainer());
    ASSERT_NE(mistakes, nullptr);
    // The drag car was made last, so back() is that car. The flag has to be set before Update, as
    // the staging mistake scores 0 without it.
    mCars.back()->mDragStaging = true;
    // One update is enough because the container's constructor already held a lottery, and this
    // mistake keeps the default chance of 1.
    mistakes->Update(0.1f);
    auto* staging = dynamic_cast<AIDragStagingMistake*>(mistakes->GetCurrentMistake());
    ASSERT_NE(staging, nullptr);
    EXPECT_EQ(drag->GetDragStagingValue(), staging->GetFactor());
    // Recovery finishes the staging mistake, and that sets the value back to 1.
    drag->RecoverFromMistake();
    EXPECT_EQ(drag->GetDragStagingValue(), 1.0f);
    EXPECT_EQ(mistakes->GetCurrentMistake(), nullptr);

    // Choosing and running tactics and mistakes takes nothing from the allocators.
    const AllocationCounters before = TakeAllocationCounters();
    // The mistakes were allocated when their containers were built, before the counters were read,
    // so scoring and switching must leave the counters equal.
    for (int i = 0; i < 20; ++i) {
        grip->DoStrategy(0.1f);
        grip->DoMistakes(0.1f);
        drag->DoStrategy(0.1f);
        drag->DoMistakes(0.1f);
    }
    EXPECT_TRUE(TakeAllocationCounters() == before);
    EXPECT_NE(dynamic_cast<AIRaceTactic*>(static_cast<AITacticStrategy*>(grip->GetStrategy())->GetCurrentTactic()),
              nullptr);
}

// The sample disc's tuning carries the drag racer's keyed values and the mistake chances.
class SampleTuning : public AttribTest::Fixture {};

TEST_F(SampleTuning, TheAggressionRecordsCarryTheKeyedDragValues) {
    mExpectNoLeaks = false;
    AttribTest::LoadedPack pack(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
    // Checks the default record and one of the keyed aggression records against the same rules.
    for (Attrib::Key key : {Attrib::kDefaultCollectionKey, Attrib::Gen::kAggressionKeys[2][2]}) {
        const Attrib::Gen::aggression a(key, 0);
        ASSERT_TRUE(a.IsValid());
        EXPECT_GT(a.Keyed(Attrib::Gen::kDragNosThreshold), 0.0f);
        // The Low entry is the larger one here, the reverse of the staging factors below.
        EXPECT_GT(a.Keyed(Attrib::Gen::kWeaveRateLow), a.Keyed(Attrib::Gen::kWeaveRateHigh));
        // With High at 1 and Low under it, the factor drawn in AIDragStagingMistake::BeginMistake
        // does not exceed 1.
        EXPECT_EQ(a.Keyed(Attrib::Gen::kStagingFactorHigh), 1.0f);
        EXPECT_LT(a.Keyed(Attrib::Gen::kStagingFactorLow), 1.0f);
        EXPECT_GT(a.GetLayout().BlockChance, 0.0f);
    }
    // A record bound to no collection reads as 0 instead of failing.
    const Attrib::Gen::aggression none;
    EXPECT_EQ(none.Keyed(Attrib::Gen::kDragNosThreshold), 0.0f);
    const Attrib::Gen::mistakes m(Attrib::kDefaultCollectionKey, 0);
    ASSERT_TRUE(m.IsValid());
    // With a chance of 0, late braking is enabled only by a draw of exactly zero under this
    // tuning.
    EXPECT_EQ(m.GetLayout().LateBrakeChance, 0.0f);
    EXPECT_GT(m.GetLayout().BrakeTooMuchChance, 0.0f);
}

} // namespace
