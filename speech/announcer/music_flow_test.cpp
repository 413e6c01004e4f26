// The music flow over its channels: starting once, the level report that a
// silent music volume stops, the active time that a cut-scene or a paused
// simulation does not add to, and the post-race screen's forced stop.
#include "speech/announcer/music_flow.h"

#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "sim/iface/nis_test_support.h"
#include "sim/sim/sim_test_support.h"
#include "speech/announcer/speech_world_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Speech::MusicFlow;

// The hooks are plain function pointers and cannot capture, so the lambdas reach their values
// through these variables. SetUp puts them back for each test.
float sVolume = 1.0f;
bool sActive = true;
int sControls = 0, sForces = 0;

class MusicFlowTest : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        Verude::Init();
        // The flow is made last, once the message system, the world it reads and both counting
        // handlers exist.
        mWorld = std::make_unique<speechworldtest::World>();
        sVolume = 1.0f;
        sActive = true;
        sControls = sForces = 0;
        Speech::gMusicFlowCalls.mMusicVolume = [] { return sVolume; };
        Speech::gMusicFlowCalls.mPlayActive = [] { return sActive; };
        mControl = Verude::Handler::Create<MControlWayscore>(+[](const MControlWayscore&) { ++sControls; },
                                                              Verude::kPortControl, 0);
        mForce = Verude::Handler::Create<MControlWayscore>(+[](const MControlWayscore&) { ++sForces; },
                                                            Verude::kPortForce, 0);
        Verude::Handler::SetIDFilter(mControl, false);
        Verude::Handler::SetIDFilter(mForce, false);
        mFlow = std::make_unique<MusicFlow>();
    }
    void TearDown() override {
        // The flow goes first, while the world and the message system are still there. Emptying
        // the hooks keeps these lambdas out of later tests.
        mFlow.reset();
        Verude::Handler::Destroy(mControl);
        Verude::Handler::Destroy(mForce);
        Speech::gMusicFlowCalls = {};
        mWorld.reset();
        SimFixture::TearDown();
    }
    // One frame `seconds` after the last.
    void Frame(float seconds) {
        // The world counts 4000 ticks a second, so 0.125 s is 500 ticks. Adding 0.5 rounds to the
        // nearest tick instead of cutting down.
        mWorld->mTicks += unsigned(seconds * 4000.0f + 0.5f);
        mFlow->Update();
    }
    // The tests look at the flow straight after sending, so they rely on the handlers having run
    // when this returns.
    static void Send(EventSys::Hash32 port, int part, int type = 0) { MNotifyMusicFlow(part, type).Send(port); }

    std::unique_ptr<speechworldtest::World> mWorld;
    std::unique_ptr<MusicFlow> mFlow;
    Verude::HHANDLER mControl = nullptr, mForce = nullptr;
};

TEST_F(MusicFlowTest, ASecondInitWhileRunningChangesNothing) {
    mWorld->mPlayer.mExists = true;
    mWorld->mPlayer.mHasVehicleAI = true;
    mWorld->mPlayer.mTopSpeed = 50.0f;
    Send(Verude::kPortInit, 2, 5);
    ASSERT_EQ(mFlow->GetState(), MusicFlow::kRunning);
    EXPECT_NEAR(mFlow->GetTopSpeed(), 111.85f, 0.01f);
    Frame(1.0f);
    Frame(1.0f);
    const float active = mFlow->GetActiveTime();
    // Speed, part and type all differ from the first init, so whichever of them the second init
    // took over would show.
    mWorld->mPlayer.mTopSpeed = 80.0f;
    Send(Verude::kPortInit, 7, 9);
    // A frame of 0 s runs Update without moving time. The active time must stay at 2 s, while a
    // restarted clock would read 0.
    Frame(0.0f);
    EXPECT_EQ(mFlow->GetState(), MusicFlow::kRunning);
    EXPECT_EQ(mFlow->GetPart(), 2);
    EXPECT_EQ(mFlow->GetMusicType(), 5);
    EXPECT_NEAR(mFlow->GetTopSpeed(), 111.85f, 0.01f);
    EXPECT_EQ(mFlow->GetActiveTime(), active) << "the active-time clock did not restart";
}

TEST_F(MusicFlowTest, WithoutAVehicleAITheTopSpeedIs160) {
    // The player is left as World makes it, without a vehicle AI.
    Send(Verude::kPortInit, 1);
    EXPECT_EQ(mFlow->GetTopSpeed(), MusicFlow::kDefaultTopSpeedMPH);
}

TEST_F(MusicFlowTest, ARunningFlowReportsItsLevelEveryFrameUnlessTheMusicIsSilent) {
    Frame(0.1f);
    EXPECT_EQ(sControls, 0) << "idle";
    Send(Verude::kPortInit, 1);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(sControls, 2);
    sVolume = 0.0f;
    Frame(0.1f);
    EXPECT_EQ(sControls, 2);
    EXPECT_EQ(mFlow->GetState(), MusicFlow::kIdle) << "silent music finishes the flow";
    // An init is accepted even while the music is silent, but the next frame finishes the flow
    // before it can report, so the count stays at 2.
    Send(Verude::kPortInit, 1);
    Frame(0.1f);
    EXPECT_EQ(sControls, 2);
}

TEST_F(MusicFlowTest, TimeWhilePlayIsInactiveIsNotActiveTime) {
    Send(Verude::kPortInit, 1);
    // The two half-second pauses in a row must act as one: the second finds play already inactive
    // and must not move the moment the pause began. The active spans add up to 4.5 s out of 8.5 s.
    struct Span {
        bool mActive;
        float mSeconds;
    } const spans[] = {{true, 2.0f}, {false, 3.0f}, {true, 1.0f}, {false, 0.5f}, {false, 0.5f}, {true, 1.5f}};
    // Frames of one length: play is seen to stop and start a frame late alike, so the spans measure whole.
    constexpr float kFrame = 0.125f;
    float expected = 0.0f;
    for (const Span& s : spans) {
        sActive = s.mActive;
        for (float t = 0.0f; t < s.mSeconds; t += kFrame) Frame(kFrame);
        if (s.mActive) expected += s.mSeconds;
    }
    EXPECT_EQ(mFlow->GetActiveTime(), expected);
}

// The game's own answer: a cinematic playing or a paused simulation stops
// the clock; a cinematic that is only loaded, or no simulation at all, does not.
TEST_F(MusicFlowTest, ACutSceneOrAPausedSimulationIsNotActiveTime) {
    // With this hook empty the flow works out its own answer from the simulation and the
    // cinematic. The music object is declared ready, so it cannot stop the clock.
    Speech::gMusicFlowCalls.mPlayActive = nullptr;
    Speech::gMusicFlowCalls.mMusicReady = [] { return true; };
    StartSim();
    Send(Verude::kPortInit, 1);
    enum What { kPlaying, kCutScene, kLoadedCinematic, kPaused };
    struct Span {
        What mWhat;
        float mSeconds;
        bool mActive;
    } const spans[] = {{kPlaying, 2.0f, true},      {kCutScene, 3.0f, false}, {kPlaying, 1.0f, true},
                       {kLoadedCinematic, 1.5f, true}, {kPaused, 2.5f, false},  {kPlaying, 0.5f, true}};
    constexpr float kFrame = 0.125f;
    float expected = 0.0f;
    for (const Span& s : spans) {
        // The cinematic lives for one span. It is destroyed at the end of the loop body, so the
        // next span starts without one.
        std::unique_ptr<NISTest::Cinematic> cinematic;
        if (s.mWhat == kCutScene || s.mWhat == kLoadedCinematic)
            cinematic = std::make_unique<NISTest::Cinematic>(s.mWhat == kCutScene);
        SimTest::gTop.mState = s.mWhat == kPaused ? Sim::kStatePaused : Sim::kStateRunning;
        for (float t = 0.0f; t < s.mSeconds; t += kFrame) {
            // The base fixture's Frame is hidden by the one above and needs its full name. It
            // advances the simulation before the flow reads its state.
            SimTest::SimFixture::Frame(kFrame);
            Frame(kFrame);
        }
        if (s.mActive) expected += s.mSeconds;
    }
    EXPECT_EQ(Sim::GetState(), Sim::kStateRunning);
    // Active are 2, 1, 1.5 and 0.5 s, so 5 s out of 10.5 s.
    EXPECT_EQ(mFlow->GetActiveTime(), expected);
    Sim::Shutdown();
    // Without a simulation play counts as active.
    const float before = mFlow->GetActiveTime();
    // Eight frames of 0.125 s make the 1 s that must be added in full.
    for (int i = 0; i < 8; ++i) Frame(kFrame);
    EXPECT_FLOAT_EQ(mFlow->GetActiveTime(), before + 1.0f);
}

TEST_F(MusicFlowTest, APostRaceScreenWhileIdleForcesTheMusicOnceAndWhileRunningTerminates) {
    struct Case {
        const char* mWhat;
        bool mRunning;
        int mPart;
        int mForces;
        int mState;
    } const cases[] = {
        {"idle, the screen shows", false, 1, 1, MusicFlow::kIdle},
        {"idle, the screen goes", false, 0, 0, MusicFlow::kIdle},
        {"idle, another part", false, 2, 0, MusicFlow::kIdle},
        {"running, the screen shows", true, 1, 0, MusicFlow::kTerminating},
        {"running, the screen goes", true, 0, 0, MusicFlow::kTerminating},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // A new flow for each case keeps state and flags from carrying over. The old one is
        // destroyed only after the new one is made, but no message is sent while both exist.
        mFlow = std::make_unique<MusicFlow>();
        sForces = 0;
        if (c.mRunning) Send(Verude::kPortInit, 1);
        Send(Verude::kPortPostRaceFlow, c.mPart);
        EXPECT_EQ(sForces, c.mForces);
        EXPECT_EQ(mFlow->GetState(), c.mState);
        // The stop flag marks a flow that was cut off, so the idle cases must leave it clear even
        // when the screen shows.
        EXPECT_EQ((mFlow->GetFlags() & MusicFlow::kPostRaceStop) != 0, c.mRunning);
    }
}

TEST_F(MusicFlowTest, TheChannelsMoveTheFlowThroughItsStates) {
    // The flow is still idle here: announced parts and the soundtrack switch are taken in without
    // an init.
    Send(Verude::kPortPartUpdate, 4, 3);
    EXPECT_EQ(mFlow->GetAnnouncedPart(), 4);
    EXPECT_EQ(mFlow->GetMusicType(), 3);
    Send(Verude::kPortUserSoundtrack, 1);
    EXPECT_TRUE(mFlow->GetFlags() & MusicFlow::kUserSoundtrack);
    Send(Verude::kPortUserSoundtrack, 0);
    EXPECT_FALSE(mFlow->GetFlags() & MusicFlow::kUserSoundtrack);
    Send(Verude::kPortInit, 1);
    Send(Verude::kPortTerminate, 0);
    EXPECT_EQ(mFlow->GetState(), MusicFlow::kTerminating);
    // A transition leads to idle even from the terminating state, so the next init can start the
    // flow again.
    Send(Verude::kPortTransition, 0);
    EXPECT_EQ(mFlow->GetState(), MusicFlow::kIdle);
    Send(Verude::kPortInit, 1);
    Send(Verude::kPortInteractiveDone, 0);
    EXPECT_EQ(mFlow->GetState(), MusicFlow::kIdle);
    EXPECT_FALSE(mFlow->IsTransitionable());
}

} // namespace
