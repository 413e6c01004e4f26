// The simulation system: start and shutdown, the order of the calls its tasks
// and frame events make, player cameras, input pause, the streaming position,
// the simulation subsystems, and frames that allocate nothing.
#include "sim/sim/sim_test_support.h"

#include "sim/iface/view_id.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Sim::kTickStep;
using SimTest::gCallLog;
using SimTest::SimFixture;
using Log = std::vector<std::string>;

// Each test gets a fresh SimFixture. SimFixture also supplies the Frame and StartSim helpers that
// the tests use to drive the simulation.
class System : public SimFixture {};

// Builds the expected log entry of a call that takes a time. std::to_string keeps six decimals, so
// 1/60 s reads "0.016667", and times that differ by less than that precision compare equal.
std::string At(const char* name, float t) { return std::string(name) + " " + std::to_string(t); }

TEST_F(System, TasksAndFrameEventsCallTheirSubsystemsInOrder) {
    SimTest::RecordAllCalls();
    StartSim();
    EXPECT_EQ(gCallLog, (Log{"CreateCollisionDispatcher", "ResetRandom", At("ResetSequencer", 0.0f)}));
    // The first frame is queued with a previous frame time of 0, and a once-a-frame task returns
    // at once on a time of 0. Its log is therefore thrown away and the second frame is the one
    // compared.
    Frame(kTickStep);
    gCallLog.clear();
    Frame(kTickStep); // the second frame also has a previous frame time
    const float t = kTickStep;
    // The frame is exactly one tick long, so the tick's slots appear once between the frame begin
    // and frame end calls. The comparison covers the whole log: an extra, missing or moved call
    // fails it. GetViewCamera appears twice because the system keeps a camera for each of two
    // players.
    EXPECT_EQ(gCallLog, (Log{
                            At("UpdateCameraTrack", t), At("UpdateWorldAnims", t), "PoseProps", // frame begin
                            At("UpdateTriggers", t), "UpdateGridElems",                          // slot 0
                            "GetViewCamera", "GetViewCamera", At("UpdateSimpleRigidBodies", t),  // slot 1
                            "PushRigidBodies", At("UpdateRigidBodies", t), "PopRigidBodies", "TrackAITargets",
                            At("UpdateDrafters", t),
                            At("UpdateSequencer", t), "FetchPlayerInput", "UpdateSurfaces", // slot 11
                            At("ProcessModels", t),
                            At("PrepareWorldTimestep", t), At("UpdateWorldConns", t), // frame end
                            At("UpdateSoundConns", t), "FireAudioWorldTest", At("UpdateRenderConns", t),
                            At("UpdateCameraAI", t), At("UpdateCameras", t), At("UpdateCrowds", t)}));
    gCallLog.clear();
    Sim::Shutdown();
    // The random state is reset at both ends of a simulation's life, here before the collision
    // dispatcher goes.
    EXPECT_EQ(gCallLog, (Log{"ResetRandom", "DestroyCollisionDispatcher"}));
}

TEST_F(System, WithoutASimulationEverythingAnswersZero) {
    // Recording is switched on although no simulation is started, so that the empty log at the end
    // shows that neither the queries nor Suspend and SetStream reached a recorded call.
    SimTest::RecordAllCalls();
    EXPECT_FALSE(Sim::Exists());
    EXPECT_EQ(Sim::GetState(), 0);
    EXPECT_EQ(Sim::GetTimeStep(), 0.0f);
    EXPECT_EQ(Sim::GetRired(), 0.0f);
    EXPECT_EQ(Sim::DistanceToCamera(UMath::Vector3{1.0f, 2.0f, 3.0f}), 0.0f);
    EXPECT_FALSE(Sim::IsInputEnabled());
    Sim::Suspend();
    Sim::SetStream(UMath::Vector3{1.0f, 2.0f, 3.0f}, true);
    EXPECT_TRUE(gCallLog.empty());
}

TEST_F(System, WithoutATopActivityTheStateIsZero) {
    // The factory makes no activity of this name. Init still leaves a working system behind, with
    // a null top activity.
    Sim::Init(UCrc32("NoSuchActivity"), false);
    EXPECT_TRUE(Sim::Exists());
    EXPECT_EQ(Sim::Internal::mSystem->GetActivity(), nullptr);
    Frame(kTickStep);
    EXPECT_EQ(Sim::GetState(), 0);
    // With no activity to ask, the speed and the tick step keep the values the system was
    // constructed with, 1 and 1/60 s. The simulated time stays at 0 all the same, because a tick
    // adds its step only in the running state.
    EXPECT_EQ(Sim::GetRired(), 1.0f);
    EXPECT_EQ(Sim::GetTimeStep(), kTickStep);
    EXPECT_EQ(Sim::GetTime(), 0.0f);
    EXPECT_TRUE(Sim::IsInputEnabled());
}

TEST_F(System, TheBankAndTheTimeAreResetBetweenSimulations) {
    StartSim();
    // Three whole ticks are taken from the bank and about 0.01 s is left. That is less than a tick
    // of 0.016667 s, so it stays banked and gives the reset below something to clear.
    Frame(3 * kTickStep + 0.01f);
    EXPECT_GT(Sim::GetTime(), 0.0f);
    EXPECT_GT(Sim::Internal::mTimeBank, 0.0f);
    Sim::Shutdown();
    // The clock variables are globals, not members of SimSystem, so deleting the system does not
    // clear them. The time must read 0 already after the shutdown, not only after the next Init.
    EXPECT_EQ(Sim::GetTime(), 0.0f);
    StartSim();
    EXPECT_EQ(Sim::Internal::mTimeBank, 0.0f);
    // A value left over here would become the previous frame time of the new simulation's first
    // frame.
    EXPECT_EQ(Sim::Internal::mLastFrameTime, 0.0f);
}

// What the replacement view hook reports for one view. The position is in render space; the system
// has to convert it.
struct ViewCamera {
    bool mHas;
    UMath::Vector3 mPosition; // render space
    u32 mAnchor;
};
// Indexed directly by view id, so the array must reach past both EVIEW_PLAYER1 and EVIEW_PLAYER2.
ViewCamera sViews[3];

// On a view without a camera it returns false and leaves position and anchor untouched, so the
// caller must supply its own values for that case.
bool GetViewCamera(int view, UMath::Vector3& position, u32& anchor) {
    if (!sViews[view].mHas) return false;
    position = sViews[view].mPosition;
    anchor = sViews[view].mAnchor;
    return true;
}

TEST_F(System, PlayerCamerasComeFromTheViewsInSimulationSpace) {
    Sim::gRenderCalls.mGetViewCamera = &GetViewCamera;
    StartSim();
    const SimSystem& system = *Sim::Internal::mSystem;

    // Simulation space takes x from minus render y, y from render z and z from render x: (1, 2, 3)
    // becomes (-2, 3, 1). The fourth component, 1, says that the view has a camera.
    sViews[EVIEW_PLAYER1] = {true, {1.0f, 2.0f, 3.0f}, 0xAB};
    sViews[EVIEW_PLAYER2] = {false, {}, 0};
    Frame(kTickStep);
    const UMath::Vector4& c0 = system.GetCamera(0);
    EXPECT_EQ((std::vector<float>{c0.x, c0.y, c0.z, c0.w}), (std::vector<float>{-2.0f, 3.0f, 1.0f, 1.0f}));
    EXPECT_EQ(system.GetCameraAnchor(0), 0xABu);
    // Only the position is copied to the second player; the anchor stays 0, as the next check
    // shows.
    EXPECT_EQ(system.GetCamera(1).x, -2.0f); // no second view: a copy of the first
    EXPECT_EQ(system.GetCameraAnchor(1), 0u);
    // The camera stands at (-2, 3, 1) and the point differs in z alone, 5 against 1, hence 4.
    EXPECT_FLOAT_EQ(Sim::DistanceToCamera(UMath::Vector3{-2.0f, 3.0f, 5.0f}), 4.0f);

    sViews[EVIEW_PLAYER2] = {true, {0.0f, 0.0f, 0.0f}, 7};
    Frame(kTickStep);
    EXPECT_EQ(system.GetCameraAnchor(1), 7u);
    // The first camera, at (-2, 3, 1), is 3 away (the root of 4 + 4 + 1); the second, at the
    // origin, is 1 away.
    EXPECT_FLOAT_EQ(Sim::DistanceToCamera(UMath::Vector3{0.0f, 1.0f, 0.0f}), 1.0f); // the nearer camera

    // The second view keeps its camera at the origin, 50 away from the point asked about, yet the
    // answer is 0: the first camera decides whether there is a distance at all.
    sViews[EVIEW_PLAYER1] = {false, {}, 0}; // no first camera: the distance is 0
    Frame(kTickStep);
    EXPECT_EQ(system.GetCamera(0).w, 0.0f);
    EXPECT_EQ(system.GetCameraAnchor(0), 0u);
    EXPECT_EQ(Sim::DistanceToCamera(UMath::Vector3{50.0f, 0.0f, 0.0f}), 0.0f);
}

TEST_F(System, InputPauseActsOnlyWhenItChanges) {
    SimTest::RecordAllCalls();
    StartSim();
    SimTest::gTop.mPauseInput = true;
    gCallLog.clear();
    // Two ticks mean two state updates that both ask for the pause. Each call is expected once, so
    // the second update must notice that nothing changed.
    Frame(2 * kTickStep);
    EXPECT_EQ(SimTest::CallsStartingWith("PauseFeedback").size(), 1u);
    EXPECT_EQ(SimTest::CallsStartingWith("SwitchActionQueues"), Log{"SwitchActionQueues pause"});
    EXPECT_EQ(SimTest::CallsStartingWith("ClearPlayerInput").size(), 1u);
    EXPECT_FALSE(Sim::IsInputEnabled());

    gCallLog.clear();
    Sim::Suspend(); // already paused
    EXPECT_TRUE(gCallLog.empty());

    SimTest::gTop.mPauseInput = false;
    Frame(kTickStep);
    EXPECT_TRUE(SimTest::CallsStartingWith("PauseFeedback").empty());
    EXPECT_EQ(SimTest::CallsStartingWith("SwitchActionQueues"), Log{"SwitchActionQueues resume"});
    // The player input is cleared on the way out of the pause as well as on the way in, while
    // PauseFeedback belongs to the pause alone.
    EXPECT_EQ(SimTest::CallsStartingWith("ClearPlayerInput").size(), 1u);
    EXPECT_TRUE(Sim::IsInputEnabled());
}

// At file scope because the hooks below are lambdas without captures and cannot reach a test's
// locals.
UMath::Vector3 sGridStart, sStreamPosition;

TEST_F(System, TheStreamingPositionMovesWithOrWithoutBlocking) {
    SimTest::RecordAllCalls();
    // Set after RecordAllCalls, and logging by hand, so that these two calls keep their place in
    // the log while their arguments are also stored.
    Sim::gWorldCalls.mSetGridStart = [](const UMath::Vector3& p) {
        sGridStart = p;
        SimTest::Log("SetGridStart");
    };
    Sim::gWorldCalls.mSetStreamingPosition = [](int index, const UMath::Vector3& p) {
        EXPECT_EQ(index, 0);
        sStreamPosition = p;
        SimTest::Log("SetStreamingPosition");
    };
    StartSim();
    gCallLog.clear();
    Sim::SetStream(UMath::Vector3{1.0f, 2.0f, 3.0f}, false);
    // Without blocking, the position is set once, both services follow, and input is left alone.
    EXPECT_EQ(gCallLog, (Log{"SetGridStart", "ClearStreamingPositions", "SetStreamingPosition", "ServiceGameState",
                             "ServiceNonGameState"}));
    // The grid start receives the simulation-space position unchanged. The streaming position is
    // converted to render space, the reverse of the camera conversion: (z, -x, y), so (1, 2, 3)
    // becomes (3, -1, 2).
    EXPECT_EQ(sGridStart.x, 1.0f);
    EXPECT_EQ((std::vector<float>{sStreamPosition.x, sStreamPosition.y, sStreamPosition.z}),
              (std::vector<float>{3.0f, -1.0f, 2.0f}));

    gCallLog.clear();
    Sim::SetStream(UMath::Vector3{1.0f, 2.0f, 3.0f}, true);
    // When blocking, input is paused before the wait. The streaming position is set a second time
    // once loading is complete, and the game state is serviced only after that.
    EXPECT_EQ(gCallLog, (Log{"SetGridStart", "ClearStreamingPositions", "SetStreamingPosition", "PauseFeedback",
                             "SwitchActionQueues pause", "ClearPlayerInput", "ServiceNonGameState",
                             "BlockUntilLoadingComplete", "SetStreamingPosition", "ServiceGameState"}));
    EXPECT_FALSE(Sim::IsInputEnabled());
    Frame(kTickStep); // the next tick's state update takes the pause back
    EXPECT_TRUE(Sim::IsInputEnabled());
}

// Static records, as the subsystems register them. The later record of a key
// is met first; a record without the function asked for is passed over.
Log sSubSystemLog;
const Sim::SubSystem sAlpha("SimTestAlpha", [] { sSubSystemLog.push_back("start alpha"); },
                            [] { sSubSystemLog.push_back("stop alpha"); });
const Sim::SubSystem sBeta("SimTestBeta", [] { sSubSystemLog.push_back("start beta"); },
                           [] { sSubSystemLog.push_back("stop beta"); });
// Registered after sBeta, so it is found first under the shared key. A start request passes over
// it and reaches sBeta; a stop request ends here, and sBeta's own stop function does not run.
const Sim::SubSystem sBetaStopOnly("SimTestBeta", nullptr, [] { sSubSystemLog.push_back("stop beta again"); });
const Sim::SubSystem sGamma("SimTestGamma", [] { sSubSystemLog.push_back("start gamma"); }, nullptr);

// A plain TEST, since the list of subsystems needs no simulation.
TEST(SimSubSystems, StartInKeyOrderAndStopInReverse) {
    const std::vector<u32> keys = {stringhash32("SimTestBeta"), stringhash32("NotASubSystem"),
                                   stringhash32("SimTestAlpha"), stringhash32("SimTestGamma")};
    sSubSystemLog.clear();
    Sim::SubSystem::StartAll(keys);
    EXPECT_EQ(sSubSystemLog, (Log{"start beta", "start alpha", "start gamma"}));
    sSubSystemLog.clear();
    Sim::SubSystem::StopAll(keys);
    // In reverse, gamma has no stop function and is skipped, alpha stops, the unknown key finds
    // nothing, and beta resolves to the stop-only record.
    EXPECT_EQ(sSubSystemLog, (Log{"stop alpha", "stop beta again"}));
}

// Frames, ticks and tasks are events in the queues' fixed buffers: once warm,
// a run of frames leaves the small-block allocator exactly as it was.
TEST_F(System, FramesAllocateNothing) {
    // Its OnTask only counts, so the owner itself adds no allocation to the measurement.
    struct Busy : Sim::ITaskable {
        bool OnTask(HSIMTASK, float) override { return ++mRuns != 0; }
        unsigned mRuns = 0;
    } busy;
    StartSim();
    // The 300 tasks cover every slot, rates from 0.25 to 1, phases of 0, 0.5 and 1, and both
    // modes, and stay well below the limit of live tasks.
    for (int i = 0; i < 300; ++i)
        Sim::AddTask(i % Sim::kTaskSlots, (i % 4 + 1) * 0.25f, &busy, (i % 3) * 0.5f,
                     i % 5 == 0 ? Sim::kTaskOnceAFrame : Sim::kTaskEveryTick);
    Frame(kTickStep);
    // The allocator's state as far as it can be read: the free count of every size class, the
    // carved amount and the current block. A block still held at the end would change at least one
    // of them.
    struct Snapshot {
        int mFree[FastMem::kNumClasses];
        unsigned mCarved;
        const u8* mBlock;
        bool operator==(const Snapshot&) const = default;
    };
    auto take = [] {
        Snapshot s{};
        for (int k = 0; k < FastMem::kNumClasses; ++k) s.mFree[k] = gFastMem.CountFree(k);
        s.mCarved = gFastMem.GetCarved();
        s.mBlock = gFastMem.GetCurrentBlock();
        return s;
    };
    const Snapshot before = take();
    // The steps mix less than a tick, none at all, and 0.2 s, which is about 12 ticks and so runs
    // into the cap of 8.
    const float steps[] = {0.005f, 0.016f, 0.2f, 0.033f, 0.0f, 0.05f};
    for (int frame = 0; frame < 120; ++frame) Frame(steps[frame % 6]);
    EXPECT_TRUE(take() == before);
    // Shows that the tasks really ran; with idle frames the comparison above would pass without
    // proving anything.
    EXPECT_GT(busy.mRuns, 1000u);
}

} // namespace
