// Wall-clock and world time: quantised steps with the carried remainder, the
// caps at 50 and 60 Hz, zero steps, replayed and recorded steps, world-time
// preparation and advance, and the Timer value type.
#include "main/real_time.h"

#include "foundation/joylog/joylog.h"
#include "platform/host_io.h"

#include <gtest/gtest.h>
#include <vector>

namespace real_time_test {

class RealTimeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetTimeForTests(); }
    void TearDown() override { ResetTimeForTests(); }
};

TEST_F(RealTimeTest, StepsAreQuantisedCappedAndCarryTheirRemainder) {
    struct Case {
        const char* what;
        int videoMode;
        float seconds;
        int q;
        float error;
    } cases[] = {
        {"0.0101 s", 1, 0.0101f, 36, 0.0001f},
        {"50 Hz cap", 0, 0.5f, 288, 0.0f},
        // 4/60 s against Timer resolution: 267 ticks are 0.06675 s.
        {"60 Hz cap", 1, 0.5f, 240, 0.0666667f - 0.06675f},
        {"before the display is set up (60 Hz cap)", 2, 0.5f, 240, 0.0666667f - 0.06675f},
        {"one field at 50 Hz", 0, 0.02f, 72, 0.0f},
        {"zero", 1, 0.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        ResetTimeForTests();
        CurrentVideoMode = c.videoMode;
        PrepareRealTimestep(c.seconds);
        EXPECT_EQ(RealTimeElapsedQuantized, c.q) << c.what;
        EXPECT_FLOAT_EQ(RealTimeElapsed, static_cast<float>(c.q) / 3600.0f) << c.what;
        EXPECT_NEAR(RealTimeElapsedError, c.error, 1e-6f) << c.what;
    }
    // The remainder goes into the next step: 0.0101 + 0.0001 gives 37.
    ResetTimeForTests();
    PrepareRealTimestep(0.0101f);
    PrepareRealTimestep(0.0101f);
    EXPECT_EQ(RealTimeElapsedQuantized, 37);
    // A capped step drops its excess: only the rounding remainder is carried.
    ResetTimeForTests();
    CurrentVideoMode = 0;
    PrepareRealTimestep(3.0f);
    PrepareRealTimestep(0.01f);
    EXPECT_EQ(RealTimeElapsedQuantized, 36);
    // The dropped excess is counted (the game ran 2.92 s slower than the wall
    // clock); a step within the cap and a replayed one count nothing.
    EXPECT_EQ(gRealTimestepCapped.mFrames, 1);
    EXPECT_NEAR(gRealTimestepCapped.mSeconds, 2.92f, 1e-5f);
}

TEST_F(RealTimeTest, AdvanceCountsFramesAndAShortFrameStillCountsOne) {
    PrepareRealTimestep(0.0f);
    AdvanceRealTime();
    EXPECT_EQ(RealTimeFrames, 2);
    EXPECT_EQ(RealTime, 2);
    EXPECT_EQ(RealTimeFramesElapsed, 1);
    EXPECT_EQ(RealLoopCounter, 1);
    EXPECT_EQ(RealTimer.GetPackedTime(), 0);

    CurrentVideoMode = 1;
    PrepareRealTimestep(150.0f / 3600.0f); // 2.5 frames
    AdvanceRealTime();
    EXPECT_EQ(RealTimeFramesElapsed, 2);
    EXPECT_EQ(RealTimeFrames, 4);
    EXPECT_NEAR(RealTimeElapsedFrame, 1.0f / 120.0f, 1e-5f);
    EXPECT_EQ(RealTimer.GetPackedTime(), 167); // (int)(4000 x 0.041667 + 0.5)
    EXPECT_EQ(RealLoopCounter, 2);
    EXPECT_NEAR(GetDebugRealTime(), 167 * 0.00025f, 1e-6f);
}

TEST_F(RealTimeTest, CapturedStepsAndLoopCountersReplayInPlaceOfTheMeasuredOnes) {
    PlatformHostIOUseMemory(true);
    ASSERT_TRUE(Joylog::StartCapturing("t.jlg", "t2.jlg"));
    RealLoopCounter = 0x12345;
    CurrentVideoMode = 1;
    PrepareRealTimestep(0.0101f);
    Joylog::StopCapturing();
    std::vector<u8> bytes(8);
    ASSERT_EQ(PlatformHostIOSize("t.jlg"), 6 + kJoylogTrailerSize);
    ASSERT_EQ(PlatformHostIORead("t.jlg", 0, bytes.data(), 6), 6);
    EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 6), (std::vector<u8>{0x23, 36, 0, 0x25, 0x45, 0x23}));

    // Replayed: the recorded step replaces the measurement, the cap and the remainder.
    ResetTimeForTests();
    RealTimeElapsedError = 0.5f;
    ASSERT_TRUE(Joylog::StartReplaying("t.jlg"));
    PrepareRealTimestep(9.0f);
    EXPECT_EQ(RealTimeElapsedQuantized, 36);
    EXPECT_FLOAT_EQ(RealTimeElapsedError, 0.5f);
    EXPECT_EQ(gRealTimestepCapped.mFrames, 0);
    EXPECT_FALSE(Joylog::IsReplaying()); // its data is used up
    EXPECT_TRUE(Joylog::ReplayRanToEnd());
    PlatformHostIOUseMemory(false);
}

TEST_F(RealTimeTest, ImplausibleStepsAreLatchedWithoutChangingTheStep) {
    CurrentVideoMode = 1;
    PrepareRealTimestep(-1.0f);
    EXPECT_TRUE(gRealTimestepProblem.mLatched);
    EXPECT_FLOAT_EQ(gRealTimestepProblem.mSeconds, -1.0f);
    EXPECT_EQ(RealTimeElapsedQuantized, static_cast<int>(3600.0f * -1.0f + 0.5f));
}

TEST_F(RealTimeTest, WorldTimeAdvancesOnlyAfterAPreparedStep) {
    const int frames = WorldTimeFrames;
    AdvanceWorldTime(); // nothing prepared
    EXPECT_EQ(WorldTimeFrames, frames);
    EXPECT_EQ(WorldLoopCounter, 100000);

    PrepareWorldTimestep(0.05f);
    PrepareWorldTimestep(0.1f); // the first call of a frame counts
    EXPECT_FLOAT_EQ(WorldTimeElapsed, 0.05f);
    AdvanceWorldTime();
    EXPECT_EQ(WorldTimeFramesElapsed, 3);
    EXPECT_EQ(WorldTimeFrames, frames + 3);
    EXPECT_EQ(WorldTime, WorldTimeFrames);
    EXPECT_EQ(WorldLoopCounter, 100001);
    EXPECT_FLOAT_EQ(WorldTimeElapsed, 0.0f);

    // A prepared step of 0 only re-arms; a short one may count 0 frames.
    PrepareWorldTimestep(0.0f);
    AdvanceWorldTime();
    EXPECT_EQ(WorldLoopCounter, 100001);
    PrepareWorldTimestep(0.005f);
    AdvanceWorldTime();
    EXPECT_EQ(WorldTimeFramesElapsed, 0);
    EXPECT_EQ(WorldLoopCounter, 100002);

    // A reset restarts from the simulation's time (0 without a simulation).
    ResetWorldTime();
    EXPECT_EQ(WorldTime, 1);
    EXPECT_EQ(WorldLoopCounter, 0);
    EXPECT_EQ(WorldTimer.GetPackedTime(), 0);
    EXPECT_FLOAT_EQ(WorldTimeSeconds, 0.0f);
}

TEST(Timer, CountsDownSplitsAndPrints) {
    Timer t(3000);
    EXPECT_FALSE(t.CountDown(1.0f));
    EXPECT_EQ(t.GetPackedTime(), 0);
    Timer u(5000);
    EXPECT_TRUE(u.CountDown(1.0f));
    EXPECT_EQ(u.GetPackedTime(), 1000);
    Timer unset(Timer::kUnsetHigh);
    EXPECT_FALSE(unset.CountDown(1.0f));
    EXPECT_EQ(unset.GetPackedTime(), Timer::kUnsetHigh);

    struct Split {
        int ticks, h, m, s, ms;
    } splits[] = {
        {6000, 0, 0, 1, 500},
        {14400000 + 4000 * 61 + 1, 1, 1, 1, 0},
        {4000 * 59 + 3999, 0, 0, 59, 999},
    };
    for (const Split& c : splits) {
        int h, m, s, ms;
        Timer(c.ticks).GetHoursMinsSeconds(h, m, s, ms);
        EXPECT_EQ(h, c.h) << c.ticks;
        EXPECT_EQ(m, c.m) << c.ticks;
        EXPECT_EQ(s, c.s) << c.ticks;
        EXPECT_EQ(ms, c.ms) << c.ticks;
    }

    struct Print {
        int ticks, format;
        const char* text;
    } prints[] = {
        // The language's time pattern (the default hh:mm:ss.ff) from the leading field on.
        {-6000, 0, "-1.50"}, // the sign takes the dropped leading zero's place
        {-6000, 2, "+1.50"}, // flag 2 keeps its own sign
        {6000, 0, "1.50"},
        {4000 * 65 + 2000, 0, "1:05.50"},
        {0, 0, "0.00"},
        {Timer::kUnsetHigh, 1, "-0.0"}, // a sign before a kept zero shifts the text and drops its end
        {14400000 + 4000 * 61 + 40, 0, "1:01:01.01"},
    };
    for (const Print& c : prints) {
        char buffer[32];
        Timer(c.ticks).PrintToString(buffer, c.format);
        EXPECT_STREQ(buffer, c.text) << c.ticks;
    }
}

TEST(VideoMode, SetReturnsThePreviousMode) {
    ResetTimeForTests();
    EXPECT_EQ(GetVideoMode(), 2);
    EXPECT_EQ(SetVideoMode(GetBuildRegionVideoMode()), 2);
    EXPECT_EQ(GetVideoMode(), 0);
    ResetTimeForTests();
}

} // namespace real_time_test
