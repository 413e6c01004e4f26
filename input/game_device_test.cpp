// The remote device on scripted samples: the tilt formulas, buttons, the shake
// detector, the Home menu, ports 2 and 3, transient errors; the sampling
// queue's pacing and drain; rumble on the motor log.
#include "input/game_device.h"

#include "input/input_test_support.h"
#include "sim/sim/sim_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class GameDeviceTest : public InputTest::Fixture {
protected:
    GameDevice* Device(int port = 0) { return static_cast<GameDevice*>(IOModule::GetIOModule()->GetDevice(port)); }
    // Looks the scalar up by name, so tests do not depend on the table's order. An unknown name
    // fails the test and returns -1, outside the 0 to 1 range of scalars.
    float Scalar(const char* name, int port = 0) {
        for (int i = 0; GameDevice::ScalarName(i); ++i)
            if (!strcmp(GameDevice::ScalarName(i), name)) return Device(port)->GetScalar(i);
        ADD_FAILURE() << "no scalar " << name;
        return -1.0f;
    }
};

// The cases are consecutive frames on one device, not independent runs: values carry over, and the
// last case relies on the nunchuk values left by the one before it. An x of 0.5 is a 30 degree
// roll, a third of 90; with the nunchuk level, the combined roll is half of that, 1/6.
TEST_F(GameDeviceTest, TiltFormulasTurnAccelerationIntoScalars) {
    struct Case {
        const char* mLine; // the port-0 items of one frame
        std::vector<std::pair<const char*, float>> mExpect;
    } cases[] = {
        {"acc=0,-1,0 ncacc=0,-1,0", {{"RC_ROLL_L", 0.0f}, {"RC_DIVE", 0.0f}, {"NC_ROLL_L", 0.0f}, {"ALWAYS_ONE", 1.0f}}},
        {"acc=0.5,-0.8660254,0", {{"RC_ROLL_L", 1.0f / 3}, {"RC_ROLL_R", 0.0f}, {"RC_SENSOR_LR_L", 1.0f / 3},
                                  {"COMBINED_ROLL_L", 1.0f / 6}}},
        {"acc=0,-0.7071068,0.7071068", {{"RC_DIVE", 0.5f}, {"RC_PITCH", 0.0f}, {"RC_DIVE_REVERSE", 0.5f},
                                        {"RC_PITCH_REVERSE", 1.0f}, {"RC_SENSOR_FB_F", 0.5f}}},
        {"acc=0,0,2", {{"RC_DIVE", 1.0f}, {"RC_SENSOR_UD_U", 0.0f}}},
        // Upside down and tilted back: the flip lock holds a positive dive at full strength.
        {"acc=0.5,0.8,0.2", {{"RC_DIVE_FLIPLOCK", 1.0f}, {"RC_PITCH_FLIPLOCK", 0.0f}, {"RC_DIVE", 0.13303f}}},
        {"acc=0,-1,0 stick=0.5,-0.25 ncacc=0.5,-0.8660254,0",
         {{"NC_R", 0.5f}, {"NC_L", 0.0f}, {"NC_U", 0.0f}, {"NC_D", 0.25f}, {"NC_ROLL_L", 1.0f / 3},
          {"NC_SENSOR_LR_L", 1.0f / 3}, {"COMBINED_ROLL_L", 1.0f / 6}}},
        // Without the nunchuk its scalars keep their last values.
        {"attach=none acc=0.5,-0.8660254,0", {{"NC_R", 0.5f}, {"NC_ROLL_L", 1.0f / 3}, {"RC_ROLL_L", 1.0f / 3}}},
    };
    // Frame 0 only attaches the nunchuk, so case i plays on frame i + 1. Both loops must count
    // frames alike.
    std::string script = "0 0 attach=nunchuk\n";
    int frame = 1;
    for (const Case& c : cases) script += std::to_string(frame++) + " 0 " + c.mLine + "\n";
    Script(script.c_str());
    frame = 1;
    for (const Case& c : cases) {
        RunTo(frame++);
        for (auto& [name, value] : c.mExpect) EXPECT_NEAR(Scalar(name), value, 1e-4f) << c.mLine << ": " << name;
    }
}

TEST_F(GameDeviceTest, ButtonsFollowTheirMasksAndTheHomeMenuZeroesEverything) {
    Script("0 0 attach=nunchuk\n1 0 buttons=A+1+Z+UP acc=0.5,-0.8660254,0\n2 0 buttons=B+2+C+HOME+MINUS+PLUS+LEFT\n");
    // The order matters to the index checks below: entries 0 to 3 are held on frame 1, 4 to 10 on
    // frame 2, and 11 and 12 never.
    const char* names[] = {"RC_A", "RC_1", "NC_Z", "RC_U", "RC_B", "RC_2", "NC_C", "RC_HOME", "RC_MINUS", "RC_PLUS", "RC_L",
                           "RC_R", "RC_D"};
    RunTo(1);
    for (const char* n : names) EXPECT_EQ(Scalar(n), !strcmp(n, "RC_A") || !strcmp(n, "RC_1") || !strcmp(n, "NC_Z") || !strcmp(n, "RC_U") ? 1.0f : 0.0f) << n;
    RunTo(2);
    for (int i = 4; i < 11; ++i) EXPECT_EQ(Scalar(names[i]), 1.0f) << names[i];
    for (int i : {0, 1, 2, 3, 11, 12}) EXPECT_EQ(Scalar(names[i]), 0.0f) << names[i];
    // The script releases nothing after frame 2, so the zeros on frame 3 come from the menu and
    // not from released buttons.
    Input::gCalls.mHomeMenuVisible = [] { return true; };
    RunTo(3);
    for (int i = 0; i < Device()->GetNumDeviceScalar(); ++i) EXPECT_EQ(Device()->GetScalar(i), 0.0f) << GameDevice::ScalarName(i);
}

TEST_F(GameDeviceTest, HardMovementAfterMoreThanFiveStrongSamplesAlongY) {
    Script("0 0 acc=0,-1,0\n1 0 acc=0.1,-2,0.1\n8 0 acc=2,-1,0\n9 0 acc=0,-1.5,0\n");
    // Entry i belongs to frame 1 + i. Strong samples start on frame 1, so the sixth arrives on
    // frame 6 and raises the scalar. The jolt on frame 8 resets the count, and frame 9 is only the
    // first strong sample of a new run.
    const float expect[] = {0, 0, 0, 0, 0, 1, 1, /*x jolt*/ 0, /*counting again*/ 0};
    for (int i = 0; i < 9; ++i) {
        RunTo(1 + i);
        EXPECT_EQ(Scalar("RC_HARDMOVEMENT"), expect[i]) << "frame " << 1 + i;
    }
}

TEST_F(GameDeviceTest, RemoteTiltGesturesWorkWithoutANunchuk) {
    Script("0 0 acc=0,-1,0\n1 0 acc=0.8,-0.6,0\n12 0 acc=0,-1,0\n");
    // Three frame steps after the tilt began, about 50 ms, is still too short for the gesture.
    RunTo(4);
    EXPECT_EQ(Scalar("RC_TILT_L"), 0.0f);
    RunTo(8); // 116 ms of tilt
    EXPECT_EQ(Scalar("RC_TILT_L"), 1.0f);
    EXPECT_EQ(Scalar("RC_TILT_R"), 0.0f);
    // Frame 12 is the first level sample, and the gesture has to drop on that same frame.
    RunTo(12);
    EXPECT_EQ(Scalar("RC_TILT_L"), 0.0f);
}

TEST_F(GameDeviceTest, PortsTwoAndThreeStayDisconnectedAndTransientErrorsChangeNothing) {
    // Ports 2 and 3 do get samples, so their staying disconnected is not for lack of input; port 1
    // gets none. The error on frame 2 comes with released buttons, so evaluating that sample would
    // turn RC_A to 0.
    Script("0 0 buttons=none\n0 2 buttons=A\n0 3 buttons=A\n1 0 buttons=A\n2 0 error=-3 buttons=none\n4 0 error=0\n");
    RunTo(1);
    EXPECT_TRUE(Device(0)->IsConnected());
    EXPECT_EQ(Scalar("RC_A"), 1.0f);
    RunTo(3);
    EXPECT_TRUE(Device(0)->IsConnected());
    EXPECT_EQ(Scalar("RC_A"), 1.0f); // the error samples were not evaluated
    RunTo(4);
    EXPECT_EQ(Scalar("RC_A"), 0.0f);
    for (int port : {2, 3}) EXPECT_FALSE(Device(port)->IsConnected()) << port;
    EXPECT_FALSE(Device(1)->IsConnected());
}

TEST_F(GameDeviceTest, BatteryLifeOnlyAfterAQuery) {
    Script("0 0 buttons=none\n");
    // Starts at a value that is no battery level, so the 1 checked below must have been written by
    // the call.
    float level = -1;
    EXPECT_FALSE(Device()->GetBatteryLife(&level));
    RunTo(1);
    EXPECT_TRUE(Device()->GetBatteryLife(&level));
    EXPECT_EQ(level, 1.0f);
}

// ---- Sampling ------------------------------------------------------------------

TEST_F(GameDeviceTest, SamplingReadsOnEveryThirdCallAndForcesTheSixth) {
    Script("0 0 buttons=A\n");
    // The counter is static, so reads are compared with this starting value.
    const int reads = KPADStatusQueue::sReads;
    for (int i = 0; i < 2; ++i) KPADStatusQueue::AlarmHandler(nullptr, nullptr);
    EXPECT_EQ(KPADStatusQueue::sReads, reads);
    KPADStatusQueue::AlarmHandler(nullptr, nullptr);
    EXPECT_EQ(KPADStatusQueue::sReads, reads + 1);
    // With the library held, the first two calls are too early to try and the third to fifth each
    // count a skip, which makes 3. The sixth reads in spite of the hold and restarts the count of
    // calls.
    PlatformPadHoldLibrary(true);
    for (int i = 0; i < 5; ++i) KPADStatusQueue::AlarmHandler(nullptr, nullptr);
    EXPECT_EQ(KPADStatusQueue::sReads, reads + 1);
    EXPECT_EQ(KPADStatusQueue::sSkippedReads, 3);
    KPADStatusQueue::AlarmHandler(nullptr, nullptr);
    PlatformPadHoldLibrary(false);
    EXPECT_EQ(KPADStatusQueue::sReads, reads + 2);
    EXPECT_EQ(KPADStatusQueue::sForcedReads, 1);
    EXPECT_EQ(KPADStatusQueue::sCallsSinceRead, 0);
}

// Kept outside the test so that the hook needs no capture.
int sHookCalls = 0;

TEST_F(GameDeviceTest, DrainGoesInTimeOrderAndRetriesAnOverwrittenSlot) {
    // Frame f puts f/100 into the remote's x acceleration; nothing drains while the ring fills.
    std::string script;
    // More frames than the ring has slots, because the hook plays one beyond the fill.
    for (int f = 0; f < 40; ++f) script += std::to_string(f) + " 0 acc=" + std::to_string(f / 100.0) + ",-1,0\n";
    Script(script.c_str());
    for (int f = 0; f < KPADStatusQueue::kRingSize; ++f) PlatformPadFrame();
    KPADStatusQueue* q = KPADStatusQueue::Get();
    KPADStatus s;
    // The oldest slot is the next one written: the hook lets the alarm overwrite it during the copy.
    sHookCalls = 0;
    KPADStatusQueue::sAfterCopyHook = [](int, int) {
        // Only the first copy is disturbed; the retry must find its slot at rest. Two hook calls
        // therefore mean one spoiled copy and one good one.
        if (sHookCalls++ == 0) PlatformPadFrame();
    };
    ASSERT_TRUE(q->GetNextStatus(0, &s));
    // Removed before the remaining reads, which would otherwise add to the count.
    KPADStatusQueue::sAfterCopyHook = nullptr;
    EXPECT_EQ(sHookCalls, 2);
    EXPECT_NEAR(s.mAcc.x, 0.01f, 1e-6f); // frame 0's sample was lost, frame 1's comes first
    // Starts at 2: sample 0 was overwritten and sample 1 has just been taken.
    for (int f = 2; f < KPADStatusQueue::kRingSize; ++f) {
        ASSERT_TRUE(q->GetNextStatus(0, &s));
        EXPECT_NEAR(s.mAcc.x, f / 100.0f, 1e-6f);
    }
    ASSERT_TRUE(q->GetNextStatus(0, &s)); // the one written during the copy, now in the past
    EXPECT_NEAR(s.mAcc.x, 0.32f, 1e-6f);
    EXPECT_FALSE(q->GetNextStatus(0, &s));
}

// ---- Rumble -----------------------------------------------------------------------

class RumbleTest : public GameDeviceTest {
protected:
    // Effects start disabled and reports need a connected remote, hence the frame and
    // ResumeEffects. Clearing the log last makes entry 0 the first command of the test itself.
    void SetUp() override {
        GameDeviceTest::SetUp();
        Script("0 0 buttons=none\n");
        RunTo(1);
        Device()->ResumeEffects();
        PlatformPadClearMotorLog();
    }
    std::vector<PadMotorCommand> Log() {
        const PadMotorCommand* c;
        int n = PlatformPadMotorLog(&c);
        return std::vector<PadMotorCommand>(c, c + n);
    }
};

TEST_F(RumbleTest, FullStrengthIsOnForAPeriodOffForOnePollAndOnAgain) {
    Device()->StartVibration(1.0f, 1000.0f);
    // 69 polls of 16.7 ms are about 1150 ms, enough for the 1000 ms vibration to end and its stop
    // to be logged.
    RunTo(70);
    std::vector<PadMotorCommand> log = Log();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0].mCommand, WPAD_MOTOR_RUMBLE);
    EXPECT_EQ(log[1].mCommand, WPAD_MOTOR_STOP);
    EXPECT_EQ(log[2].mCommand, WPAD_MOTOR_RUMBLE);
    // 200 ms is almost exactly 12 polls, so rounding in the timer decides between 12 and 13.
    const int on = log[1].mFrame - log[0].mFrame;
    EXPECT_TRUE(on == 12 || on == 13) << on << " polls of 16.7 ms";
    EXPECT_EQ(log[2].mFrame - log[1].mFrame, 1);
    EXPECT_EQ(log.back().mCommand, WPAD_MOTOR_STOP); // after 1 s
    EXPECT_FALSE(Device()->IsVibrating());
}

TEST_F(RumbleTest, AWeakerRequestChangesNothingAndAStrongerOneRestarts) {
    Device()->StartVibration(0.5f, 1000.0f);
    RunTo(4);
    const float left = Device()->GetVibrationTimeLeft();
    // 0.25 means 50 ms on, not more than the running 100, so its longer duration is dropped too.
    Device()->StartVibration(0.25f, 3000.0f);
    EXPECT_EQ(Device()->GetVibrationTimeLeft(), left);
    EXPECT_EQ(Device()->GetVibrationOnPeriod(), 100.0f);
    // 150 ms on beats 100, and the request cuts the remaining time to 200 ms.
    Device()->StartVibration(0.75f, 10.0f); // the duration is at least 200 ms
    EXPECT_EQ(Device()->GetVibrationTimeLeft(), 200.0f);
    EXPECT_EQ(Device()->GetVibrationOnPeriod(), 150.0f);
    Device()->StartVibration(0.75f, 400.0f, false); // not forced while one runs
    EXPECT_EQ(Device()->GetVibrationTimeLeft(), 200.0f);
}

TEST_F(RumbleTest, NothingVibratesDuringANitrousPulse) {
    Device()->UpdateNOS(true, 0.0f);
    EXPECT_TRUE(Device()->IsPulsing());
    Device()->StartVibration(1.0f, 1000.0f);
    EXPECT_FALSE(Device()->IsVibrating());
    RunTo(5);
    Device()->PauseEffects(); // a pause leaves the pulse to run out
    // The pulse lasts 190 ms, about 12 polls, and its final stop follows a poll later, well before
    // frame 20.
    RunTo(20);
    EXPECT_FALSE(Device()->IsPulsing());
    std::vector<PadMotorCommand> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().mCommand, WPAD_MOTOR_STOP);
}

TEST_F(RumbleTest, DriftAnglesFoldTheSameWayInBothDirections) {
    SimSurface road;
    struct Case {
        float mAngle;
        bool mPulse;
    } cases[] = {{0.45f, true}, {-0.45f, true}, {3.14159265f - 0.3f, false}, {-(3.14159265f - 0.3f), false}, {0.05f, false}};
    for (const Case& c : cases) {
        // 20 frames are about 330 ms, while a drift pulse lasts at most 160 ms. A leftover pulse
        // would make the next case read as pulsing.
        RunTo(PlatformPadFrameNumber() + 20); // any pulse runs out
        ASSERT_FALSE(Device()->IsPulsing());
        Device()->UpdateDrifSkid(road, c.mAngle, 0.2f, 0.5f);
        EXPECT_EQ(Device()->IsPulsing(), c.mPulse) << c.mAngle;
    }
}

} // namespace
