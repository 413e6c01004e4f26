// Test fixtures of sim/sim: the event queues over gFastMem (as the game's event
// allocator serves them), a top activity whose state and speed a test sets, a
// recorder of the calls into the neighbouring subsystems, and frame stepping.
#pragma once
#include "foundation/memory/fast_mem.h"
#include "sim/events/event.h"
#include "sim/sim/activity.h"
#include "sim/sim/entity.h"
#include "sim/sim/sim_calls.h"
#include "sim/sim/sim_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SimTest {

class FastMemEventAllocator : public EventSys::IAllocator {
public:
    void* Alloc(u32 size, const char* name) override { return size == 0 ? nullptr : gFastMem.Alloc(size, name); }
    void Free(void* block, u32 size, const char* name) override {
        if (block != nullptr) gFastMem.Free(block, size, name);
    }
};

inline void StartEvents(u32 queue0 = 16384, u32 queue1 = 16384) {
    static FastMemEventAllocator sAllocator; // outlives every start: the next one frees through it
    EventSys::InitParameters p;
    p.mAllocator = &sAllocator;
    p.mBufferSizes[0] = queue0;
    p.mBufferSizes[1] = queue1;
    EventSys::Init(&p);
    EventSys::SetQueueDependancy(1, 0);
}

// What the top activity reports; tests set these before a tick runs.
struct TopControl {
    Sim::State mState = Sim::kStateRunning;
    float mSpeed = 1.0f;
    bool mPauseInput = false;
    int mTimeCalls = 0;
    int mStateCalls = 0;
    int mDestroyed = 0;
};
inline TopControl gTop;

// A top activity offering the time and state managers.
class TopActivity : public Sim::Activity, public Sim::ITimeManager, public Sim::IStateManager {
public:
    TopActivity() : Sim::Activity(2), Sim::ITimeManager(this), Sim::IStateManager(this) {}
    ~TopActivity() override { ++gTop.mDestroyed; }

    float OnManageTime(float tickStep, float) override {
        EXPECT_EQ(tickStep, Sim::kTickStep);
        ++gTop.mTimeCalls;
        return gTop.mSpeed;
    }
    Sim::State OnManageState(Sim::State) override {
        ++gTop.mStateCalls;
        return gTop.mState;
    }
    bool ShouldPauseInput() override { return gTop.mPauseInput; }

    static Sim::IActivity* Construct(Sim::Param) { return new TopActivity(); }
};

inline constexpr const char* kTopActivityName = "SimTestTopActivity";
inline const Sim::ActivityFactory::Prototype sTopPrototype(UCrc32(kTopActivityName), &TopActivity::Construct);

// Every call into a neighbouring subsystem, by name and argument.
inline std::vector<std::string> gCallLog;
inline void Log(const char* name) { gCallLog.emplace_back(name); }
inline void Log(const char* name, float value) { gCallLog.emplace_back(std::string(name) + " " + std::to_string(value)); }

// Installs a recorder in every entry of the call table.
inline void RecordAllCalls() {
    Sim::Calls& c = Sim::gCalls;
    c.mCreateCollisionDispatcher = [] { Log("CreateCollisionDispatcher"); };
    c.mDestroyCollisionDispatcher = [] { Log("DestroyCollisionDispatcher"); };
    c.mResetRandom = [] { Log("ResetRandom"); };
    c.mResetSequencer = [](float t) { Log("ResetSequencer", t); };
    c.mUpdateSequencer = [](float t) { Log("UpdateSequencer", t); };
    c.mUpdateSurfaces = [] { Log("UpdateSurfaces"); };
    c.mProcessModels = [](float t) { Log("ProcessModels", t); };
    c.mUpdateSimpleRigidBodies = [](float t) { Log("UpdateSimpleRigidBodies", t); };
    c.mPushRigidBodies = [] { Log("PushRigidBodies"); };
    c.mUpdateRigidBodies = [](float t) { Log("UpdateRigidBodies", t); };
    c.mPopRigidBodies = [] { Log("PopRigidBodies"); };
    c.mUpdateDrafters = [](float t) { Log("UpdateDrafters", t); };
    c.mTrackAITargets = [] { Log("TrackAITargets"); };
    c.mFetchPlayerInput = [] { Log("FetchPlayerInput"); };
    c.mUpdateTriggers = [](float t) { Log("UpdateTriggers", t); };
    c.mUpdateGridElems = [] { Log("UpdateGridElems"); };
    c.mUpdateWorldConns = [](float t) { Log("UpdateWorldConns", t); };
    c.mPoseProps = [] { Log("PoseProps"); };
    c.mSetGridStart = [](const UMath::Vector3&) { Log("SetGridStart"); };
    c.mClearStreamingPositions = [] { Log("ClearStreamingPositions"); };
    c.mSetStreamingPosition = [](int, const UMath::Vector3&) { Log("SetStreamingPosition"); };
    c.mServiceGameState = [] { Log("ServiceGameState"); };
    c.mServiceNonGameState = [] { Log("ServiceNonGameState"); };
    c.mBlockUntilLoadingComplete = [] { Log("BlockUntilLoadingComplete"); };
    c.mUpdateRenderConns = [](float t) { Log("UpdateRenderConns", t); };
    c.mGetViewCamera = [](int, UMath::Vector3&, u32&) {
        Log("GetViewCamera");
        return false;
    };
    c.mUpdateCameraTrack = [](float t) { Log("UpdateCameraTrack", t); };
    c.mUpdateCameraAI = [](float t) { Log("UpdateCameraAI", t); };
    c.mUpdateCameras = [](float t) { Log("UpdateCameras", t); };
    c.mUpdateWorldAnims = [](float t) { Log("UpdateWorldAnims", t); };
    c.mUpdateCrowds = [](float t) { Log("UpdateCrowds", t); };
    c.mUpdateSoundConns = [](float t) { Log("UpdateSoundConns", t); };
    c.mFireAudioWorldTest = [] { Log("FireAudioWorldTest"); };
    c.mPrepareWorldTimestep = [](float t) { Log("PrepareWorldTimestep", t); };
    c.mCountLocalPlayers = [] { return 0; };
    c.mCountPlayerViews = [] { return 0; };
    c.mPauseFeedback = [] { Log("PauseFeedback"); };
    c.mSwitchActionQueues = [](bool pause) { Log(pause ? "SwitchActionQueues pause" : "SwitchActionQueues resume"); };
    c.mClearPlayerInput = [] { Log("ClearPlayerInput"); };
}

// The calls of the log whose name starts with prefix, in order.
inline std::vector<std::string> CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& s : gCallLog)
        if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
    return out;
}

// Fresh queues, an empty call table and no simulation before each test; the
// simulation is shut down after it and the calls installed by the linked
// subsystems come back.
class SimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (Sim::Exists()) Sim::Shutdown();
        StartEvents();
        mInstalledCalls = Sim::gCalls;
        Sim::gCalls = Sim::Calls{};
        gCallLog.clear();
        gTop = TopControl{};
    }
    void TearDown() override {
        Sim::Shutdown();
        EventSys::ClearQueues(-1);
        Sim::gCalls = mInstalledCalls;
    }

    Sim::Calls mInstalledCalls;

    // Starts a simulation whose top activity is the test's.
    static void StartSim() { Sim::Init(UCrc32(kTopActivityName), false); }
    // One main-loop frame: bank the step, run the simulation frame, then the general queue.
    static float Frame(float step) {
        const float dropped = Sim::QueueEvents(step);
        EventSys::Flush(1);
        EventSys::Flush(0);
        return dropped;
    }
};

} // namespace SimTest
