// The AI driving-state triggers' debouncing, the state machine's sustain
// times over them, and the AI physics controller's made-up revs and gears.
#include "audio/controllers/ai_driving_state.h"
#include "audio/controllers/car_controllers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr float kStep = 0.125f; // s; exact in binary, so timers land on their delays

// Seconds of a constant value before the trigger begins; -1 when it never does within 3 s.
float OnAfter(const SndAITrigger::Tuning& tuning, float value) {
    SndAITrigger t;
    t.Load(tuning);
    // Time is counted after the update, so a trigger that begins on the very first sample returns
    // one step, 0.125, and not 0.
    for (float time = kStep; time <= 3.0f; time += kStep) {
        t.Update(value, kStep);
        if (t.IsTriggered()) return time;
    }
    return -1.0f;
}

// The same mirroring as in SndAIStateManager::Initialize; the two must change together.
SndAITrigger::Tuning NegativeSteering() {
    SndAITrigger::Tuning t = SndAIStateManager::kSteeringMonitor;
    t.mLevel = -t.mLevel;
    t.mInstant = -t.mInstant;
    t.mDirection = -t.mDirection;
    return t;
}

TEST(SndAITriggerTest, BeginsBeyondTheInstantThresholdAtOnceAndBeyondTheLevelOnlyAfterItsDelay) {
    const SndAITrigger::Tuning steer = SndAIStateManager::kSteeringMonitor;
    const SndAITrigger::Tuning throttle = SndAIStateManager::kThrottleMonitor;
    struct Case {
        const char* mWhat;
        SndAITrigger::Tuning mTuning;
        float mValue;
        // Delays end strictly below zero. Steering's 0.5 s is exactly 0 after four steps, so the
        // fifth begins it at 0.625; throttle's 0.2 s goes to 0.075 and then -0.05, so the second
        // begins it at 0.25.
        float mOnAfter; // s; -1 never
    } const cases[] = {
        {"steering 2 degrees: after more than 0.5 s", steer, 2.0f, 0.625f},
        {"steering 3 degrees is not beyond the instant threshold", steer, 3.0f, 0.625f},
        {"steering 3.5 degrees: at once", steer, 3.5f, kStep},
        {"steering 1 degree is not beyond the level", steer, 1.0f, -1.0f},
        {"steering -2 degrees leaves the positive trigger off", steer, -2.0f, -1.0f},
        {"steering -2 degrees: the negative trigger after more than 0.5 s", NegativeSteering(), -2.0f, 0.625f},
        {"steering -4 degrees: the negative trigger at once", NegativeSteering(), -4.0f, kStep},
        {"throttle 20: below 30 at once", throttle, 20.0f, kStep},
        {"throttle 50: after more than 0.2 s below 80", throttle, 50.0f, 0.25f},
        {"throttle 80 is not below 80", throttle, 80.0f, -1.0f},
        {"full throttle", throttle, 100.0f, -1.0f},
    };
    // Exact comparison works because the times are multiples of 0.125. The case at 3.5 degrees
    // also needs the average to count just the samples recorded so far: spread over all 15, one
    // sample would give 0.23.
    for (const Case& c : cases) EXPECT_EQ(OnAfter(c.mTuning, c.mValue), c.mOnAfter) << c.mWhat;
}

TEST(SndAITriggerTest, StaysOnUntilTheAverageHasBeenAtOrBelowTheLevelForMoreThanItsEndDelay) {
    SndAITrigger t;
    t.Load(SndAIStateManager::kSteeringMonitor);
    // The trigger begins on the fifth of these updates, once its 0.5 s delay has run out.
    for (int i = 0; i < 8; ++i) t.Update(2.0f, kStep);
    ASSERT_TRUE(t.IsTriggered());
    // A brief dip of the average is forgiven: the end timer restarts above the level.
    float within = 0.0f; // s the average has been at or below 1 degree
    for (int i = 0; i < 40 && t.IsTriggered(); ++i) {
        // While the 30 is among the last 15 samples, it alone gives an average of 30 / 15 = 2,
        // above the level of 1, so the end delay cannot run out before it has left.
        t.Update(i == 3 ? 30.0f : 0.0f, kStep);
        // The test's own count of the time at or below the level, restarted whenever the average
        // rises above it, to be held against the trigger's end timer.
        within = t.GetLastAverage() <= 1.0f ? within + kStep : 0.0f;
        if (t.IsTriggered()) {
            EXPECT_LE(within, 0.5f) << "update " << i;
        }
    }
    EXPECT_FALSE(t.IsTriggered());
    // Four steps bring the 0.5 s end delay to exactly 0, which does not end the trigger yet; the
    // fifth does.
    EXPECT_EQ(within, 0.625f);
}

// ---- The state machine ----------------------------------------------------------------------

class SndAIStates : public ::testing::Test {
protected:
    void SetUp() override {
        // The running time is a static shared with other audio code, so it is saved here and put
        // back in TearDown.
        mSavedTime = SndBase::m_fRunningTime;
        SndBase::m_fRunningTime = 10.0f;
        // Without an owner Update does nothing, so the tests hand their signals to Feed.
        mManager.Initialize(nullptr);
    }
    void TearDown() override { SndBase::m_fRunningTime = mSavedTime; }
    void Feed(const SndAIStateManager::Signals& s) {
        // Sustain times are measured on this clock and trigger delays on the dt passed in, so both
        // must advance by the same step.
        SndBase::m_fRunningTime += kStep;
        mManager.Feed(s, kStep);
    }
    SndAIStateManager mManager;
    float mSavedTime = 0.0f;
};

TEST_F(SndAIStates, AcceleratingHoldsForItsSustainTimeThenFollowsTheTriggers) {
    struct Case {
        const char* mWhat;
        SndAIStateManager::Signals mSignals;
        int mThen;         // the state after leaving 3; 3 when it stays
        // The braking signals pass their instant thresholds on the first update: -2 is beyond -1
        // and 5 beyond 3. The 1 s is therefore the sustain time alone.
        float mLeavesAfter; // s after entering 3
    } const cases[] = {
        {"braking straight", {0.0f, -2.0f, 0.0f, 40.0f}, SndAIStateManager::kDecelerating, 1.0f},
        {"braking into a right turn", {5.0f, -2.0f, 0.0f, 40.0f}, SndAIStateManager::kBrakingRight, 1.0f},
        {"braking into a left turn", {-5.0f, -2.0f, 0.0f, 40.0f}, SndAIStateManager::kBrakingLeft, 1.0f},
        {"rolling below 5 mph", {0.0f, 0.0f, 0.0f, 4.0f}, SndAIStateManager::kStanding, 1.0f},
        {"speeding up", {0.0f, 2.0f, 100.0f, 40.0f}, SndAIStateManager::kAccelerating, 0.0f},
        {"cruising", {0.0f, 0.0f, 100.0f, 40.0f}, SndAIStateManager::kAccelerating, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Initialize reloads the thresholds but leaves the state, the switch time and the
        // triggers' on flags as they are, so each case rebuilds the manager in place.
        mManager.~SndAIStateManager();
        new (&mManager) SndAIStateManager();
        mManager.Initialize(nullptr);
        // The initial state goes to accelerating whatever the signals are, even when braking. This
        // also stamps the switch time from which the sustain time counts.
        Feed(c.mSignals);
        ASSERT_EQ(mManager.GetState(), SndAIStateManager::kAccelerating) << "the first update accelerates";
        float left = 0.0f;
        for (float time = kStep; time <= 3.0f && mManager.GetState() == SndAIStateManager::kAccelerating; time += kStep) {
            Feed(c.mSignals);
            left = time;
        }
        EXPECT_EQ(mManager.GetState(), c.mThen);
        if (c.mThen == SndAIStateManager::kAccelerating) continue;
        // The sustain check is >=, so the state leaves on the eighth update, at exactly 1.0 s,
        // unlike the triggers, which need one step more than their delay.
        EXPECT_EQ(left, c.mLeavesAfter);
        EXPECT_EQ(mManager.GetPrevState(), SndAIStateManager::kAccelerating);
        EXPECT_TRUE(mManager.HasChanged());
        Feed(c.mSignals);
        EXPECT_FALSE(mManager.HasChanged()) << "the new state holds for its own sustain time";
    }
}

TEST_F(SndAIStates, OutOfABrakingTurnEachStateHoldsForItsSustainTimeOnTheWayBackToAccelerating) {
    float entered = 0.0f;
    // The first update enters accelerating and the ninth, 1 s later, braking right. The tenth only
    // holds it.
    for (int i = 0; i < 10; ++i) {
        Feed({5.0f, -2.0f, 0.0f, 40.0f});
        if (mManager.HasChanged()) entered = SndBase::m_fRunningTime;
    }
    ASSERT_EQ(mManager.GetState(), SndAIStateManager::kBrakingRight);
    // The brakes come off before the steering trigger does: the decelerating state comes between.
    std::vector<int> path{mManager.GetState()};
    for (int i = 0; i < 40; ++i) {
        // The 3-sample average of speed change is -0.67 after the first of these updates and 0.67
        // after the second. The decel trigger's 0.5 s end delay then lasts until the sixth, but
        // the braking state may leave on the third, so it goes to decelerating first.
        Feed({0.0f, 2.0f, 100.0f, 40.0f});
        if (!mManager.HasChanged()) continue;
        // path.back() is still the state being left, whose sustain time applies; the new one is
        // added afterwards.
        EXPECT_GE(SndBase::m_fRunningTime - entered, SndAIStateManager::kMinStateSustainTime[path.back()]);
        path.push_back(mManager.GetState());
        entered = SndBase::m_fRunningTime;
    }
    EXPECT_EQ(path, (std::vector<int>{SndAIStateManager::kBrakingRight, SndAIStateManager::kDecelerating,
                                      SndAIStateManager::kAccelerating}));
}

TEST(SndAIStatesSteering, TheCarsSixteenBitSteeringReadsAsSignedDegrees) {
    struct Case {
        int mSteering;
        float mDegrees;
    } const cases[] = {{0, 0.0f}, {16384, 90.0f}, {-16384, -90.0f}, {32767, 180.0f}, {-32768, -180.0f}};
    // The divisor is 65535, not 65536, so the results are slightly off the round angles: 16384
    // gives 90.0014. The tolerance covers this.
    for (const Case& c : cases) EXPECT_NEAR(SndAIStateManager::SteeringDegrees(c.mSteering), c.mDegrees, 0.01f) << c.mSteering;
}

// ---- The AI physics controller's revs ----------------------------------------------------------

SFXCTL_AIPhysics::Readings At(float speed, int drivingState, float gain = 0.0f) {
    SFXCTL_AIPhysics::Readings r;
    r.mFrameTime = 1.0f / 60.0f;
    r.mSpeed = speed;
    r.mSpeedGain = gain;
    r.mDrivingState = drivingState;
    return r;
}

// Controllers live in the audio pool.
struct FreeController {
    void operator()(SFXCTL_AIPhysics* c) const { delete c; }
};
using AIPhysicsPtr = std::unique_ptr<SFXCTL_AIPhysics, FreeController>;
AIPhysicsPtr NewAIPhysics() {
    AIPhysicsPtr c(new ("test") SFXCTL_AIPhysics);
    // Both gears start at 2, the gear from which the shift test counts.
    c->mGear = c->mPrevGear = 2;
    return c;
}

// One update by hand in a fixed order: the rev step, the accelerating flag, then the revs. The
// step is kept in mRPMStep so that the test can predict the new revs from it.
void Rev(SFXCTL_AIPhysics& c, const SFXCTL_AIPhysics::Readings& r) {
    c.mRPMStep = c.GenDeltaRPM(r.mFrameTime);
    c.UpdateAccel(r);
    c.UpdateRPM(r);
}

TEST(SFXCTL_AIPhysicsTest, AStandingCarRevsTowards9000AtItsStepAndIdlesAt1000) {
    AIPhysicsPtr c = NewAIPhysics();
    const SFXCTL_AIPhysics::Readings standing = At(0.0f, SndAIStateManager::kAccelerating);
    float before = c->mScaledRPM;
    // The count bounds the loop should the revs never arrive; the check for 9000 after it then
    // fails instead of hanging.
    for (int i = 0; i < 2000 && c->mScaledRPM < 9000.0f; ++i) {
        Rev(*c, standing);
        ASSERT_TRUE(c->mAccelerating);
        ASSERT_GT(c->mRPMStep, 0.0f);
        EXPECT_NEAR(c->mScaledRPM, std::min(9000.0f, before + c->mRPMStep), 1e-3f);
        before = c->mScaledRPM;
    }
    EXPECT_EQ(c->mScaledRPM, 9000.0f);
    Rev(*c, standing);
    EXPECT_EQ(c->mScaledRPM, 9000.0f) << "revving on the spot stops short of the top";

    // kMPH turns m/s into mph, so dividing by it gives the speed for 2 mph, below the 5 mph at
    // which a car counts as standing.
    const SFXCTL_AIPhysics::Readings idling = At(2.0f / SndCtl::kMPH, SndAIStateManager::kStanding);
    // From 9000 to 1000 in steps of 50 is 160 updates, so the revs must fall by at least 50 an
    // update on average to pass, and then stop at 1000 exactly.
    const int most = int((c->mScaledRPM - 1000.0f) / 50.0f);
    for (int i = 0; i < most; ++i) Rev(*c, idling);
    EXPECT_FALSE(c->mAccelerating);
    EXPECT_EQ(c->mScaledRPM, 1000.0f);
}

TEST(SFXCTL_AIPhysicsTest, PastTheShiftPointEachUpdateShiftsToTheSuggestedGearWithinThirdToSeventh) {
    struct Case {
        float mSpeed; // m/s, top speed 150 mph, top gear 8
        int mGear;
    } const cases[] = {{10.0f, 3}, {50.0f, 3}, {80.0f, 5}, {110.0f, 7}, {150.0f, 7}};
    for (const Case& c : cases) {
        AIPhysicsPtr ctl = NewAIPhysics();
        ctl->mScaledRPM = 9300.5f;
        // One call may jump several gears, such as from 2 straight to 7 at 110 m/s.
        ctl->UpdateGear(At(c.mSpeed, SndAIStateManager::kAccelerating));
        EXPECT_EQ(ctl->mGear, c.mGear) << c.mSpeed;
        // The previous gear is one below the new one, not the gear the car was in: a jump from 2
        // to 5 records 4.
        EXPECT_EQ(ctl->mPrevGear, c.mGear - 1) << c.mSpeed;
    }
}

} // namespace
