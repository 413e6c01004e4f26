// Test fixtures of sim/sim: the event queues over gFastMem (as the game's event
// allocator serves them), a top activity whose state and speed a test sets, a
// recorder of the calls into the neighbouring subsystems, and frame stepping.
#pragma once
#include "foundation/memory/fast_mem.h"
#include "sim/events/event.h"
#include "sim/events/event_allocator.h"
#include "sim/sim/activity.h"
#include "sim/sim/entity.h"
#include "sim/iface/ai_calls.h"
#include "sim/iface/anim_calls.h"
#include "sim/iface/audio_calls.h"
#include "sim/iface/camera_calls.h"
#include "sim/iface/main_calls.h"
#include "sim/iface/physics_calls.h"
#include "sim/iface/render_calls.h"
#include "sim/iface/world_calls.h"
#include "sim/sim/sim_calls.h"
#include "sim/sim/sim_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SimTest {

inline void StartEvents(u32 queue0 = kEventBufferSizes[0], u32 queue1 = kEventBufferSizes[1]) {
    EventSys::Start(EventSys::DefaultParameters(queue0, queue1));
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

// Every hook table the simulation calls through, as the linked subsystems
// installed them. Take() keeps them and empties the tables; Restore() puts
// them back.
struct InstalledCalls {
    Sim::PartCalls mParts;
    Sim::PhysicsCalls mPhysics;
    Sim::AICalls mAI;
    Sim::WorldCalls mWorld;
    Sim::RenderCalls mRender;
    Sim::CameraCalls mCamera;
    Sim::AnimCalls mAnim;
    Sim::AudioCalls mAudio;
    Sim::MainCalls mMain;

    static InstalledCalls Take() {
        InstalledCalls c{Sim::gPartCalls, Sim::gPhysicsCalls, Sim::gAICalls, Sim::gWorldCalls, Sim::gRenderCalls,
                         Sim::gCameraCalls, Sim::gAnimCalls, Sim::gAudioCalls, Sim::gMainCalls};
        Sim::gPartCalls = {};
        Sim::gPhysicsCalls = {};
        Sim::gAICalls = {};
        Sim::gWorldCalls = {};
        Sim::gRenderCalls = {};
        Sim::gCameraCalls = {};
        Sim::gAnimCalls = {};
        Sim::gAudioCalls = {};
        Sim::gMainCalls = {};
        return c;
    }
    void Restore() const {
        Sim::gPartCalls = mParts;
        Sim::gPhysicsCalls = mPhysics;
        Sim::gAICalls = mAI;
        Sim::gWorldCalls = mWorld;
        Sim::gRenderCalls = mRender;
        Sim::gCameraCalls = mCamera;
        Sim::gAnimCalls = mAnim;
        Sim::gAudioCalls = mAudio;
        Sim::gMainCalls = mMain;
    }
};

// Installs a recorder in every entry of the hook tables.
inline void RecordAllCalls() {
    Sim::PartCalls& c = Sim::gPartCalls;
    c.mCreateCollisionDispatcher = [] { Log("CreateCollisionDispatcher"); };
    c.mDestroyCollisionDispatcher = [] { Log("DestroyCollisionDispatcher"); };
    c.mResetRandom = [] { Log("ResetRandom"); };
    c.mResetSequencer = [](float t) { Log("ResetSequencer", t); };
    c.mUpdateSequencer = [](float t) { Log("UpdateSequencer", t); };
    c.mUpdateSurfaces = [] { Log("UpdateSurfaces"); };
    c.mProcessModels = [](float t) { Log("ProcessModels", t); };
    Sim::PhysicsCalls& physics = Sim::gPhysicsCalls;
    physics.mUpdateSimpleRigidBodies = [](float t) { Log("UpdateSimpleRigidBodies", t); };
    physics.mPushRigidBodies = [] { Log("PushRigidBodies"); };
    physics.mUpdateRigidBodies = [](float t) { Log("UpdateRigidBodies", t); };
    physics.mPopRigidBodies = [] { Log("PopRigidBodies"); };
    physics.mUpdateDrafters = [](float t) { Log("UpdateDrafters", t); };
    Sim::AICalls& ai = Sim::gAICalls;
    ai.mTrackAITargets = [] { Log("TrackAITargets"); };
    ai.mFetchPlayerInput = [] { Log("FetchPlayerInput"); };
    Sim::WorldCalls& world = Sim::gWorldCalls;
    world.mUpdateTriggers = [](float t) { Log("UpdateTriggers", t); };
    world.mUpdateGridElems = [] { Log("UpdateGridElems"); };
    world.mUpdateWorldConns = [](float t) { Log("UpdateWorldConns", t); };
    world.mPoseProps = [] { Log("PoseProps"); };
    world.mSetGridStart = [](const UMath::Vector3&) { Log("SetGridStart"); };
    world.mClearStreamingPositions = [] { Log("ClearStreamingPositions"); };
    world.mSetStreamingPosition = [](int, const UMath::Vector3&) { Log("SetStreamingPosition"); };
    world.mServiceGameState = [] { Log("ServiceGameState"); };
    world.mServiceNonGameState = [] { Log("ServiceNonGameState"); };
    world.mBlockUntilLoadingComplete = [] { Log("BlockUntilLoadingComplete"); };
    Sim::RenderCalls& render = Sim::gRenderCalls;
    render.mUpdateRenderConns = [](float t) { Log("UpdateRenderConns", t); };
    render.mGetViewCamera = [](int, UMath::Vector3&, u32&) {
        Log("GetViewCamera");
        return false;
    };
    Sim::CameraCalls& camera = Sim::gCameraCalls;
    camera.mUpdateCameraTrack = [](float t) { Log("UpdateCameraTrack", t); };
    camera.mUpdateCameraAI = [](float t) { Log("UpdateCameraAI", t); };
    camera.mUpdateCameras = [](float t) { Log("UpdateCameras", t); };
    Sim::AnimCalls& anim = Sim::gAnimCalls;
    anim.mUpdateWorldAnims = [](float t) { Log("UpdateWorldAnims", t); };
    anim.mUpdateCrowds = [](float t) { Log("UpdateCrowds", t); };
    Sim::AudioCalls& audio = Sim::gAudioCalls;
    audio.mUpdateSoundConns = [](float t) { Log("UpdateSoundConns", t); };
    audio.mFireAudioWorldTest = [] { Log("FireAudioWorldTest"); };
    Sim::MainCalls& main = Sim::gMainCalls;
    main.mPrepareWorldTimestep = [](float t) { Log("PrepareWorldTimestep", t); };
    main.mCountLocalPlayers = [] { return 0; };
    main.mCountPlayerViews = [] { return 0; };
    main.mPauseFeedback = [] { Log("PauseFeedback"); };
    main.mSwitchActionQueues = [](bool pause) { Log(pause ? "SwitchActionQueues pause" : "SwitchActionQueues resume"); };
    main.mClearPlayerInput = [] { Log("ClearPlayerInput"); };
}

// The calls of the log whose name starts with prefix, in order.
inline std::vector<std::string> CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& s : gCallLog)
        if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
    return out;
}

// Fresh queues, empty hook tables and no simulation before each test; the
// simulation is shut down after it and the calls installed by the linked
// subsystems come back.
class SimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (Sim::Exists()) Sim::Shutdown();
        StartEvents();
        mInstalledCalls = InstalledCalls::Take();
        gCallLog.clear();
        gTop = TopControl{};
    }
    void TearDown() override {
        Sim::Shutdown();
        EventSys::ClearQueues(-1);
        mInstalledCalls.Restore();
    }

    InstalledCalls mInstalledCalls;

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
