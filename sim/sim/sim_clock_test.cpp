// The clock: banking wall-clock time into ticks, the cap of 8 ticks, the frame
// chain with its task and update events, state and speed from the top activity.
#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using Sim::kTickStep;
using SimTest::SimFixture;

// Counts its runs and keeps the times it was handed.
struct Recorder : Sim::ITaskable {
    bool OnTask(HSIMTASK, float time) override {
        mTimes.push_back(time);
        return true;
    }
    std::vector<float> mTimes;
};

class Clock : public SimFixture {};

TEST_F(Clock, BanksTheStepIntoAtMostEightTicks) {
    struct Case {
        std::initializer_list<float> mSteps;
        int mTicks;
        float mBank;
        float mDropped;
    };
    const Case cases[] = {
        {{0.010f}, 0, 0.010f, 0.0f},
        {{0.010f, 0.010f}, 1, 0.0033333f, 0.0f},
        {{0.2f}, 8, 0.0f, 0.0666667f}, // 12 ticks' worth: 8 run, 4 are dropped
        {{kTickStep}, 1, 0.0f, 0.0f},
        {{0.0f}, 0, 0.0f, 0.0f},
        {{-0.5f}, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        StartSim();
        Recorder recorder;
        ASSERT_NE(Sim::AddTask(5, 1.0f, &recorder, 0.0f, Sim::kTaskEveryTick), nullptr);
        float dropped = 0.0f;
        for (float step : c.mSteps) dropped += Frame(step);
        SCOPED_TRACE(testing::Message() << "first step " << *c.mSteps.begin() << ", " << c.mSteps.size() << " steps");
        EXPECT_EQ(int(recorder.mTimes.size()), c.mTicks);
        EXPECT_NEAR(Sim::Internal::mTimeBank, c.mBank, 1e-6f);
        EXPECT_NEAR(dropped, c.mDropped, 1e-6f);
        Sim::Shutdown();
    }
}

TEST_F(Clock, NothingIsQueuedWithoutASimulation) {
    // Whatever an earlier simulation of the process left banked stays as it was.
    const float banked = Sim::Internal::mTimeBank;
    EXPECT_EQ(Sim::QueueEvents(0.5f), 0.0f);
    EXPECT_EQ(EventSys::Flush(1), 0);
    EXPECT_EQ(Sim::Internal::mTimeBank, banked);
}

// One tick in each state: tasks run and the world, sound and render updates are
// queued only while running; camera and crowd updates always are.
TEST_F(Clock, TasksAndSimulatedUpdatesRunOnlyInTheRunningState) {
    struct Case {
        Sim::State mState;
        bool mRuns;
    };
    for (const Case& c : {Case{3, true}, Case{1, false}, Case{4, false}, Case{0, false}}) {
        SCOPED_TRACE(testing::Message() << "state " << c.mState);
        SimTest::gTop.mState = c.mState;
        SimTest::RecordAllCalls();
        SimTest::gCallLog.clear();
        StartSim();
        Recorder recorder;
        Sim::AddTask(7, 1.0f, &recorder, 0.0f, Sim::kTaskEveryTick);
        Sim::QueueEvents(kTickStep);
        // Begin, tick, the end and (only with a step, which needs the running
        // state) 18 task events on queue 1; the updates on queue 0.
        EXPECT_EQ(EventSys::Flush(1), c.mRuns ? 3 + 18 + 5 : 3 + 2);
        EXPECT_EQ(recorder.mTimes.size(), c.mRuns ? 1u : 0u);
        EXPECT_EQ(SimTest::CallsStartingWith("UpdateWorldConns").size(), c.mRuns ? 1u : 0u);
        EXPECT_EQ(SimTest::CallsStartingWith("UpdateSoundConns").size(), c.mRuns ? 1u : 0u);
        EXPECT_EQ(SimTest::CallsStartingWith("UpdateRenderConns").size(), c.mRuns ? 1u : 0u);
        EXPECT_EQ(SimTest::CallsStartingWith("UpdateCameras").size(), 1u);
        EXPECT_EQ(SimTest::CallsStartingWith("UpdateCrowds").size(), 1u);
        EXPECT_EQ(Sim::GetState(), c.mState);
        Sim::Shutdown();
    }
}

std::vector<float> sWorldTimes, sCameraTimes;

TEST_F(Clock, SpeedScalesSimulatedTimeButNotWallClockTime) {
    sWorldTimes.clear();
    sCameraTimes.clear();
    Sim::gWorldCalls.mUpdateWorldConns = [](float t) { sWorldTimes.push_back(t); };
    Sim::gCameraCalls.mUpdateCameras = [](float t) { sCameraTimes.push_back(t); };
    SimTest::gTop.mSpeed = 0.5f;
    StartSim();
    Recorder recorder;
    Sim::AddTask(2, 1.0f, &recorder, 0.0f, Sim::kTaskEveryTick);

    Frame(3 * kTickStep + 0.001f);
    const float half = kTickStep * 0.5f;
    EXPECT_FLOAT_EQ(Sim::GetTime(), 3 * half);
    EXPECT_FLOAT_EQ(Sim::GetTimeStep(), half);
    EXPECT_FLOAT_EQ(Sim::GetRired(), 0.5f);
    ASSERT_EQ(recorder.mTimes.size(), 3u);
    for (float t : recorder.mTimes) EXPECT_FLOAT_EQ(t, half);
    ASSERT_EQ(sWorldTimes.size(), 1u);
    EXPECT_FLOAT_EQ(sWorldTimes[0], 3 * half);
    ASSERT_EQ(sCameraTimes.size(), 1u);
    EXPECT_FLOAT_EQ(sCameraTimes[0], 3 * kTickStep);
    EXPECT_FLOAT_EQ(Sim::Internal::mLastFrameTime, 3 * half);
}

TEST_F(Clock, AStepOfAMillionthOrLessIsAStoppedTick) {
    sWorldTimes.clear();
    sCameraTimes.clear();
    Sim::gWorldCalls.mUpdateWorldConns = [](float t) { sWorldTimes.push_back(t); };
    Sim::gCameraCalls.mUpdateCameras = [](float t) { sCameraTimes.push_back(t); };
    SimTest::gTop.mSpeed = 0.00006f; // a step of 1.0e-6 s
    StartSim();
    Recorder recorder;
    Sim::AddTask(2, 1.0f, &recorder, 0.0f, Sim::kTaskEveryTick);
    Sim::QueueEvents(2 * kTickStep);
    EXPECT_EQ(EventSys::Flush(1), 1 + 2 + 1 + 2); // no task events, no simulated updates
    EXPECT_TRUE(recorder.mTimes.empty());
    EXPECT_EQ(Sim::GetTime(), 0.0f);
    EXPECT_TRUE(sWorldTimes.empty());
    ASSERT_EQ(sCameraTimes.size(), 1u);
    EXPECT_FLOAT_EQ(sCameraTimes[0], 2 * kTickStep);
}

std::vector<float> sTrackTimes, sAnimTimes;

// The previous frame's simulated time goes to the tasks on the first tick of a
// frame only, and to the camera track and world animation at the frame's start.
TEST_F(Clock, TheFirstTickOfAFrameHandsOnThePreviousFrameTime) {
    sTrackTimes.clear();
    sAnimTimes.clear();
    Sim::gCameraCalls.mUpdateCameraTrack = [](float t) { sTrackTimes.push_back(t); };
    Sim::gAnimCalls.mUpdateWorldAnims = [](float t) { sAnimTimes.push_back(t); };
    StartSim();
    Recorder perFrame, perTick;
    Sim::AddTask(3, 1.0f, &perFrame, 0.0f, Sim::kTaskOnceAFrame);
    Sim::AddTask(3, 1.0f, &perTick, 0.0f, Sim::kTaskEveryTick);

    Frame(2 * kTickStep); // no previous frame: nothing for the frame-based work
    EXPECT_TRUE(perFrame.mTimes.empty());
    EXPECT_TRUE(sTrackTimes.empty());
    EXPECT_TRUE(sAnimTimes.empty());

    Frame(3 * kTickStep + 0.001f);
    ASSERT_EQ(perFrame.mTimes.size(), 1u);
    EXPECT_FLOAT_EQ(perFrame.mTimes[0], 2 * kTickStep);
    EXPECT_EQ(perTick.mTimes.size(), 5u);
    EXPECT_EQ(sTrackTimes, std::vector<float>{perFrame.mTimes[0]});
    EXPECT_EQ(sAnimTimes, std::vector<float>{perFrame.mTimes[0]});

    Frame(kTickStep); // once-a-frame tasks add up frames: this one had three ticks
    ASSERT_EQ(perFrame.mTimes.size(), 2u);
    EXPECT_FLOAT_EQ(perFrame.mTimes[1], 3 * kTickStep);
}

TEST_F(Clock, AFrameQueuedBeforeShutdownEndsWithoutEffect) {
    SimTest::RecordAllCalls();
    StartSim();
    Sim::QueueEvents(2 * kTickStep);
    Sim::Shutdown();
    SimTest::gCallLog.clear();
    EXPECT_EQ(EventSys::Flush(1), 3); // begin, the first tick, the end
    EXPECT_TRUE(SimTest::gCallLog.empty());

    StartSim(); // a new simulation starts with an empty bank and runs frames
    Sim::QueueEvents(kTickStep);
    EXPECT_EQ(EventSys::Flush(1), 26);
}

// A queue 1 of 1,024 bytes holds 31 events of 32 bytes: the second tick of a
// frame loses its last task events, the next tick and the frame's end.
TEST_F(Clock, AnEventThatFindsNoRoomEndsTheFrame) {
    static std::vector<int> sRanSlots;
    struct SlotRecorder final : Sim::ITaskable {
        explicit SlotRecorder(int slot) : mSlot(slot) {}
        bool OnTask(HSIMTASK, float) override {
            sRanSlots.push_back(mSlot);
            return true;
        }
        int mSlot;
    };
    sRanSlots.clear();
    SimTest::StartEvents(16384, 1024);
    StartSim();
    std::vector<SlotRecorder> owners;
    for (int slot = 0; slot < Sim::kTaskSlots; ++slot) owners.emplace_back(slot);
    for (SlotRecorder& owner : owners) Sim::AddTask(owner.mSlot, 1.0f, &owner, 0.0f, Sim::kTaskEveryTick);
    sWorldTimes.clear();
    Sim::gWorldCalls.mUpdateWorldConns = [](float t) { sWorldTimes.push_back(t); };

    Frame(2 * kTickStep);
    EXPECT_EQ(sRanSlots.size(), 18u + 10u);
    EXPECT_EQ(sRanSlots.back(), 9);
    EXPECT_TRUE(sWorldTimes.empty());
    EXPECT_EQ(Sim::Internal::mLastFrameTime, 0.0f);

    sRanSlots.clear();
    Frame(kTickStep); // the queue emptied and rewound: a fresh frame runs whole
    EXPECT_EQ(sRanSlots.size(), 18u);
    EXPECT_EQ(sWorldTimes.size(), 1u);
    Sim::Shutdown();
}

} // namespace
