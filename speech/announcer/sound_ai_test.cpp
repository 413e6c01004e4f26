// The sound AI and the speech observer over a race world of the test's own:
// the activity's life, the idle timer, crash lines, clearing speech under a
// movie, the speaker of a race day, and the observer's race checks and
// message work. The announcer's lines are read from its call log.
#include "speech/announcer/sound_ai.h"

#include "gameplay/opponents/opponents_test_support.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "sim/sim/sim_test_support.h"
#include "audio/system/sound_parts.h"
#include "speech/announcer/announcer.h"
#include "speech/announcer/music_flow.h"
#include "speech/announcer/speech_observer.h"
#include "speech/announcer/speech_world_test_support.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/attrib/speech_attrib_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Speech::AnnouncerCall;
using Speech::AnnouncerCallLog;
using speechworldtest::World;

// Drives the sound AI, observer and announcer through a simulated world whose facts each test sets
// by hand, then checks what was said. The fixture builds the sound AI the way the game does, by
// Construct, and then overwrites its tuning with round numbers on which the expected times and
// distances rest. Early tests read the log of announcer calls; later ones read the log of lines
// with their words. The speech manager's record and the hooks are static, so the fixture resets
// the manager around a test and tests that replace hooks put them back. One separate fixture
// checks the tuning stored in the sample database.
constexpr int kAIGrip = 1, kAIDrag = 3, kAIDrift = 4;

// Makes a handle out of a plain number. Such handles serve as keys into the test world's object
// table and have no object behind them, so they suit code that asks the world and not the real
// object lookup.
HSIMABLE TestHandle(uintptr_t n) { return reinterpret_cast<HSIMABLE>(n); }

struct AICallSeen {
    AnnouncerCall mCall;
    int mArgs[3];
};

// Copies the log in call order with the first three arguments of each record, so the result stays
// usable after the log is cleared.
std::vector<AICallSeen> AICalls() {
    std::vector<AICallSeen> out;
    for (int i = 0; i < AnnouncerCallLog::Count(); ++i) {
        const Speech::AnnouncerCallRecord& r = AnnouncerCallLog::At(i);
        out.push_back({r.mCall, {r.mArgs[0], r.mArgs[1], r.mArgs[2]}});
    }
    return out;
}

// SetUp and TearDown bracket a full life of the activity; TwoCars and Crash supply the two sides
// and the collision record that the crash tests vary.
class SoundAITest : public SimTest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        // The message system and the simulation have to be up before Construct, because the sound
        // AI's constructor creates message handlers and adds tasks.
        Verude::Init();
        StartSim();
        Speech::Manager::ResetForTests();
        // The world comes before the sound AI, whose construction already asks for the camera
        // count and the race day.
        mWorld = std::make_unique<World>();
        mAI = static_cast<SoundAI*>(SoundAI::Construct(Sim::Param()));
        ASSERT_NE(mAI, nullptr);
        ASSERT_NE(mAI->GetAnnouncer(), nullptr);
        // Written straight into the living object's copy, since the constructor has already read
        // its tuning by now. Speeds are in mph, matching mPlayerSpeed; the expected numbers in the
        // tests below are worked out from these values.
        Attrib::Gen::SpeechTuneLayout& t = mAI->mTune;
        t.IdleTime = 10.0f;
        t.IdleRired = 5.0f;
        t.CarCrashRired = 4.0f;
        t.PropCrashRired = 3.0f;
        t.WallCrashRired = 2.0f;
        t.GripProgressMinRemaining = 100.0f;
        t.LaunchLineDistance = 20.0f;
        t.StagingDelayScale = 2.0f;
        t.SpinMinSamples = 2;
        t.SpinHoldTime = 1.0f;
        t.SpinMaxTravel = 15.0f;
        t.OffTrackOffset = 8.0f;
        t.OffTrackTime = 2.0f;
        mAI->mTimeLostOffTrack = 3.0f;
        // Drops whatever construction logged, so that a test counts from zero.
        AnnouncerCallLog::Clear();
    }
    void TearDown() override {
        while (SoundAI::Get() != nullptr) SoundAI::Get()->Release();
        // Releasing alone does not destroy the object. The frame has to run while the world is
        // still there, so the world is taken down afterwards.
        Frame(Sim::kTickStep); // the garbage pass ends the activity
        mWorld.reset();
        Speech::Manager::ResetForTests();
        SimFixture::TearDown();
    }

    // The player's car and a second object, both in view, as collision sides.
    void TwoCars(int otherClass) {
        Speech::ObjectFacts p;
        p.mExists = p.mIsPlayer = p.mReportsPlayer = p.mInView = p.mVehicle = true;
        p.mDriverClass = 0;
        p.mOwnerHandle = kPlayer;
        p.mMass = 1000.0f;
        // The other car starts as a copy of the player's, so both are vehicles of 1000 kg in view
        // and differ just in who drives them and in their handle. Neither is given a car sound,
        // which keeps the totalled lines out unless a test asks for them.
        Speech::ObjectFacts o = p;
        o.mIsPlayer = o.mReportsPlayer = false;
        o.mDriverClass = otherClass;
        o.mOwnerHandle = kOther;
        mWorld->mObjects[kPlayer] = p;
        mWorld->mObjects[kOther] = o;
        mWorld->mPlayer.mExists = true;
        mWorld->mPlayer.mHandle = kPlayer;
    }
    // An impulse of 5 passes the minimum of 1, so whether a line comes depends on the player's
    // impact value alone. That value belongs to side A, where the player stands.
    Sim::Collision::Info Crash(float playerImpact) const {
        Sim::Collision::Info info;
        info.SetType(Sim::Collision::Info::kObject);
        info.mObjA = kPlayer;
        info.mObjB = kOther;
        info.mImpulse = 5.0f;
        info.mObjADVel = playerImpact;
        return info;
    }

    const HSIMABLE kPlayer = TestHandle(0x101);
    const HSIMABLE kOther = TestHandle(0x202);
    std::unique_ptr<World> mWorld;
    SoundAI* mAI = nullptr;
};

TEST_F(SoundAITest, ASecondConstructSharesTheObjectWhichEndsAfterTwoReleases) {
    EXPECT_EQ(SoundAI::GetRefCount(), 1);
    // The second Construct returns the same pointer and raises the count, so the first release
    // below must leave the object and its pool alone.
    EXPECT_EQ(SoundAI::Construct(Sim::Param()), static_cast<Sim::IActivity*>(mAI));
    EXPECT_EQ(SoundAI::GetRefCount(), 2);
    mAI->Release();
    EXPECT_EQ(SoundAI::Get(), mAI);
    EXPECT_NE(Speech::VoiceActor::sPool, nullptr);
    mAI->Release();
    // Get is empty at once, although the object itself waits for the garbage pass. That is why the
    // extra release on the next line can still be made on it, while after the frame mAI must not
    // be used.
    EXPECT_EQ(SoundAI::Get(), nullptr);
    mAI->Release(); // a release too many changes nothing
    Frame(Sim::kTickStep);
    EXPECT_EQ(Speech::VoiceActor::sPool, nullptr); // gone with its pool
}

// The music flow runs every audio frame while the sound AI lives; a full reset stops it.
TEST_F(SoundAITest, TheMusicFlowRunsEachFrameUntilAFullReset) {
    Speech::MusicFlow* flow = mAI->GetMusicFlow();
    ASSERT_NE(flow, nullptr);
    ASSERT_NE(Speech::gManagerEntries.mFlowsUpdate, nullptr);
    // Static because the handler is a plain function without captures; it is set to 0 separately
    // so that a repeated run starts afresh.
    static int sControls;
    sControls = 0;
    Speech::gMusicFlowCalls.mMusicVolume = [] { return 1.0f; };
    Speech::gMusicFlowCalls.mPlayActive = [] { return true; };
    const Verude::HHANDLER control = Verude::Handler::Create<MControlWayscore>(
        +[](const MControlWayscore&) { ++sControls; }, Verude::kPortControl, 0);
    Verude::Handler::SetIDFilter(control, false);
    // This message starts the flow. From then on an update sends a control message, which is what
    // the counter sees.
    MNotifyMusicFlow(1, 0).Send(Verude::kPortInit);
    Speech::gManagerEntries.mFlowsUpdate();
    EXPECT_EQ(sControls, 1);
    mAI->ResetPursuit(false);
    EXPECT_EQ(flow->GetState(), Speech::MusicFlow::kRunning) << "a pursuit reset leaves the music alone";
    mAI->ResetPursuit(true);
    EXPECT_EQ(flow->GetState(), Speech::MusicFlow::kIdle);
    // The entry is still installed and still called, but an idle flow sends nothing, so the count
    // stays at 1.
    Speech::gManagerEntries.mFlowsUpdate();
    EXPECT_EQ(sControls, 1);
    Verude::Handler::Destroy(control);
    Speech::gMusicFlowCalls = {};
}

TEST_F(SoundAITest, NoSoundAIInSplitScreenOrWithoutSound) {
    mAI->Release();
    mWorld->mCameras = 2;
    EXPECT_EQ(SoundAI::Construct(Sim::Param()), nullptr);
    // Back to one camera, so the second refusal can come from the sound switch alone.
    mWorld->mCameras = 1;
    const auto saved = Speech::gManagerCalls.mIsSoundEnabled;
    Speech::gManagerCalls.mIsSoundEnabled = [] { return 0; };
    EXPECT_EQ(SoundAI::Construct(Sim::Param()), nullptr);
    // The hook table is shared by the whole test program, so the old entry has to go back.
    Speech::gManagerCalls.mIsSoundEnabled = saved;
}

TEST_F(SoundAITest, AVoiceActorPoolOfTwentySlots) {
    // The loop ends because allocation from a full pool yields null instead of growing it. Twenty
    // slots less the announcer's own leave 19.
    std::vector<Speech::VoiceActor*> actors;
    while (Speech::VoiceActor* a = new Speech::VoiceActor(3, nullptr)) actors.push_back(a);
    EXPECT_EQ(actors.size(), 19u); // the announcer holds one
    // The slots go back before TearDown deletes the pool they belong to.
    for (Speech::VoiceActor* a : actors) delete a;
}

TEST_F(SoundAITest, AVoiceActorFollowsItsCarUntilTheCarGoes) {
    static bool sCarThere;
    const auto saved = Speech::VoiceActor::sReadCar;
    // Replaces the real reader, which would look the made-up handle up among the living objects.
    // The return value stands for whether the car still exists.
    Speech::VoiceActor::sReadCar = [](HSIMABLE, Speech::VoiceActor::CarReading& out) {
        out.mVehicle = true;
        out.mPosition = {3.0f, 0.0f, 4.0f};
        out.mAbsoluteSpeed = 10.0f; // m/s
        return sCarThere;
    };
    sCarThere = true;
    mAI->mPlayerPos = {0.0f, 0.0f, 0.0f};
    Speech::VoiceActor actor(3, kOther);
    actor.Update(); // not active yet: nothing read
    EXPECT_FLOAT_EQ(actor.GetDistance(), 0.0f);
    actor.SetActive(true);
    actor.Update();
    // The car at x = 3, z = 4 is 5 m from the player at the origin, and 10 m/s times 2.23699 is
    // 22.3699 mph.
    EXPECT_FLOAT_EQ(actor.GetDistance(), 5.0f);
    EXPECT_NEAR(actor.GetRired(), 22.3699f, 1e-3f);
    sCarThere = false;
    // A reader that returns false makes the actor switch itself off and forget its handle.
    actor.Update();
    EXPECT_FALSE(actor.IsActive());
    EXPECT_EQ(actor.GetHandle(), nullptr);
    actor.Reset();
    EXPECT_EQ(actor.GetSpeakerID(), 3); // the speaker stays
    EXPECT_FLOAT_EQ(actor.GetHealth(), 0.0f);
    Speech::VoiceActor::sReadCar = saved;
}

TEST_F(SoundAITest, StandingBeforeTheRaceClockRunsIsNotIdle) {
    World& w = *mWorld;
    w.Race(kAIGrip);
    w.mPlayer.mRacer.mRaceTime = 0.0f;
    mAI->SyncPlayers();
    // Thirty seconds is three times the idle time, so a wait counted on the grid would show here.
    w.Seconds(30.0f); // on the grid
    mAI->SyncPlayers();
    EXPECT_EQ(mAI->mFlags & SoundAI::kIdleFlag, 0u);
    // The clock starts: idle time counts from here.
    w.mRace.mTimeElapsed = 0.1f;
    w.mPlayer.mRacer.mRaceTime = 0.2f;
    mAI->SyncPlayers();
    // The flag goes up at once, but the line has to wait for the idle time: the observer's update
    // straight after says nothing.
    EXPECT_NE(mAI->mFlags & SoundAI::kIdleFlag, 0u);
    mAI->GetObserver()->Update();
    EXPECT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::PlayInIdle), 0);
    // Exactly the 10 s of the idle time, which is already enough.
    w.Seconds(10.0f);
    mAI->SyncPlayers();
    mAI->GetObserver()->Update();
    EXPECT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::PlayInIdle), 1);
    // Moving again restarts the idle time.
    w.Seconds(9.0f);
    // 10 m/s is about 22.4 mph, above the threshold of 5, so the flag falls and the time restarts.
    // The 9 s before and the 9 s after would together pass 10 s, yet neither stretch does so
    // alone.
    w.mPlayer.mSpeed = 10.0f;
    mAI->SyncPlayers();
    EXPECT_EQ(mAI->mFlags & SoundAI::kIdleFlag, 0u);
    w.Seconds(9.0f);
    mAI->GetObserver()->Update();
    EXPECT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::PlayInIdle), 1);
}

TEST_F(SoundAITest, CarCrashesOfThePlayerSpeakOnlyOfRacersHitHardEnough) {
    struct Case {
        int otherClass;
        float impact;
        bool line;
    } cases[] = {{1, 10.0f, false}, {2, 10.0f, false}, {3, 3.9f, false}, {3, 4.0f, true}};
    for (const Case& c : cases) {
        AnnouncerCallLog::Clear();
        TwoCars(c.otherClass);
        mAI->OnCollision(Crash(c.impact));
        const auto calls = AICalls();
        ASSERT_EQ(calls.size(), c.line ? 1u : 0u) << c.otherClass << " " << c.impact;
        if (c.line) {
            EXPECT_EQ(calls[0].mArgs[0], 0);
            EXPECT_EQ(calls[0].mArgs[1], 2);
            EXPECT_EQ(calls[0].mArgs[2], 3); // the draw 0 gives contact 3
        }
    }
    // Out of view, or with the player gone, nothing is said.
    AnnouncerCallLog::Clear();
    TwoCars(3);
    // Both sides have to be hidden, because one car in view is enough for a line.
    mWorld->mObjects[kPlayer].mInView = mWorld->mObjects[kOther].mInView = false;
    mAI->OnCollision(Crash(10.0f));
    // Puts both cars back in view, so that the missing player is the sole reason for the second
    // silence.
    TwoCars(3);
    mWorld->mPlayer.mExists = false;
    mAI->OnCollision(Crash(10.0f));
    EXPECT_EQ(AnnouncerCallLog::Count(), 0);
}

TEST_F(SoundAITest, CrashLinesStopNearTheFinishAndForWorldHitsFollowTheDriver) {
    TwoCars(3);
    mWorld->Race(kAIGrip, 1000.0f);
    mWorld->mPlayer.mRacer.mRaceTime = 5.0f;
    mWorld->mPlayer.mRacer.mDistanceDriven = 950.0f; // 50 m left, within the last 100
    mAI->OnCollision(Crash(10.0f));
    EXPECT_EQ(AnnouncerCallLog::Count(), 0);
    // Now 500 m remain, well past the 100 m minimum, so the hits below are judged by the driver
    // and the force.
    mWorld->mPlayer.mRacer.mDistanceDriven = 500.0f;
    Sim::Collision::Info wall = Crash(10.0f);
    wall.SetType(Sim::Collision::Info::kWorld);
    // A world hit has no second object. The player stays on side A, the side such hits are judged
    // by.
    wall.mObjB = nullptr;
    mAI->OnCollision(wall);
    // The same wall is hit under driver classes 0, 3 and 1 in turn. Impact 10 is above the wall
    // threshold of 2 each time, so the two lines, 2 and 7, and the final silence follow from the
    // class.
    mWorld->mObjects[kPlayer].mDriverClass = 3;
    mAI->OnCollision(wall);
    mWorld->mObjects[kPlayer].mDriverClass = 1;
    mAI->OnCollision(wall);
    const auto calls = AICalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].mArgs[0], 2);
    EXPECT_EQ(calls[1].mArgs[0], 7);
}

TEST_F(SoundAITest, ATotalledOpponentInViewIsSaidOnceUntilItsFlagClears) {
    TwoCars(3);
    mWorld->mObjects[kOther].mHasCarSound = true;
    // Damage of 1.0 is the lowest that counts as totalled. The first crash has an impact of 0,
    // which shows that this line needs no force.
    mWorld->mObjects[kOther].mDamage = 1.0f;
    mAI->OnCollision(Crash(0.0f));
    // Hard enough for an ordinary car crash line, but the flag left by the first hit silences it.
    mAI->OnCollision(Crash(10.0f));
    auto calls = AICalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mArgs[0], 8);
    EXPECT_EQ(calls[0].mArgs[1], 3);
    EXPECT_EQ(calls[0].mArgs[2], 1);
    EXPECT_TRUE(Speech::Manager::mPersistantSpeechData.mOpponentTotalledSaid);
    // Clearing the flag by hand lets the same wreck be announced again, giving two crash calls in
    // all.
    Speech::Manager::mPersistantSpeechData.mOpponentTotalledSaid = false;
    mAI->OnCollision(Crash(0.0f));
    EXPECT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::PlayCrash), 2);
}

TEST_F(SoundAITest, UnderAMovieEveryTaskRunClearsAllSpeech) {
    // The counter is compared with its earlier value, because construction and set-up may already
    // have added to it.
    const int before = Speech::Manager::GetClears();
    mAI->OnTask(mAI->GetUpdateTask(), 0.1f);
    EXPECT_EQ(Speech::Manager::GetClears(), before);
    mWorld->mMovie = true;
    mAI->OnTask(mAI->GetUpdateTask(), 0.1f);
    mAI->OnTask(mAI->GetUpdateTask(), 0.1f);
    // Two runs under the movie give two clears: the clearing is repeated on each run and not just
    // when the movie starts.
    EXPECT_EQ(Speech::Manager::GetClears(), before + 2);
}

TEST_F(SoundAITest, TheRaceDaysOrganisationChoosesTheVoice) {
    EXPECT_EQ(mAI->GetSpeakerID(), 2); // no race day
    struct Case {
        int org, speaker;
    } cases[] = {{0, 3}, {1, 2}, {2, 4}, {5, 4}, {6, 2}, {7, 0}, {-1, 0}};
    for (const Case& c : cases) {
        mWorld->mHub = {true, true, c.org, 0};
        EXPECT_EQ(mAI->GetSpeakerID(), c.speaker) << c.org;
    }
}

TEST_F(SoundAITest, TheAnnouncerTakesTheVoiceOfTheRaceDayItsRaceIsReadyIn) {
    EXPECT_EQ(mAI->GetAnnouncer()->GetSpeakerID(), 2); // made before any race day
    Speech::ObjectFacts player;
    player.mExists = player.mReportsPlayer = true;
    mWorld->mObjects[kPlayer] = player;
    // Setting the race day does not change the voice by itself; the announcer keeps speaker 2
    // until the player's own racer is ready.
    mWorld->mHub = {true, true, 2, 0};
    mAI->GetObserver()->OnRacerReady(kOther); // another racer's: no change
    EXPECT_EQ(mAI->GetAnnouncer()->GetSpeakerID(), 2);
    mAI->GetObserver()->OnRacerReady(kPlayer);
    // Organisation 2 maps to speaker 4. The start call is counted once, so the other racer's
    // readiness did not trigger it either.
    EXPECT_EQ(mAI->GetAnnouncer()->GetSpeakerID(), 4);
    EXPECT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::NISFlagGirlStart), 1);
}

TEST_F(SoundAITest, TheOnlyComputerRacerHasNoClosestRival) {
    OpponentTest::TestCar only(0, 3), player(0, 0);
    // Just this car joins the list of computer racers. Asked about itself it has to be skipped,
    // which leaves nobody; asked from the player's car, it is the nearest.
    only.IVehicle::AddToList(VEHICLE_AIRACERS);
    EXPECT_EQ(mAI->GetClosestRival(only.GetInstanceHandle()), nullptr);
    EXPECT_EQ(mAI->GetClosestRival(player.GetInstanceHandle()), static_cast<IVehicle*>(&only));
    EXPECT_EQ(mAI->GetClosestRival(nullptr), nullptr);
}

// ---- the observer ----

TEST_F(SoundAITest, DragLaunchAndHalfWayLinesComeOncePerRace) {
    World& w = *mWorld;
    w.Race(kAIDrag);
    Speech::Observer& o = *mAI->GetObserver();
    w.mPlayer.mRacer.mRaceTime = 1.0f;
    // One metre short of the tuned launch distance of 20 m, so the update must stay silent.
    w.mPlayer.mRacer.mDistanceDriven = 19.0f;
    w.mPlayer.mWheelieAngle = 0.1f; // radians
    o.Update();
    EXPECT_EQ(AnnouncerCallLog::Count(), 0);
    w.mPlayer.mRacer.mDistanceDriven = 20.0f;
    o.Update();
    w.mPlayer.mRacer.mPctRaceComplete = 50.0f;
    o.Update();
    o.Update();
    ASSERT_EQ(AnnouncerCallLog::Count(), 2);
    EXPECT_EQ(AnnouncerCallLog::At(0).mCall, AnnouncerCall::OffTheLine);
    // The angle is set in radians and logged in degrees: 0.1 times 180 / pi is 5.729578.
    EXPECT_NEAR(AnnouncerCallLog::At(0).mValue, 5.729578f, 1e-4f);
    EXPECT_EQ(AnnouncerCallLog::At(1).mCall, AnnouncerCall::DragRaceHalfComplete);
    // A racer getting ready starts the next race afresh.
    o.OnRacerReady(nullptr);
    // The car still stands past 20 m and at 50 %, so once the race state is fresh a single update
    // says both lines again, taking the count from 2 to 4.
    o.Update();
    EXPECT_EQ(AnnouncerCallLog::Count(), 4);
}

TEST_F(SoundAITest, TheStagingLineWaitsTheScaledDelayFromTheFirstUpdateThatSeesIt) {
    World& w = *mWorld;
    w.Race(kAIDrag);
    Speech::ObjectFacts player;
    player.mExists = player.mReportsPlayer = true;
    w.mObjects[kPlayer] = player;
    Speech::Observer& o = *mAI->GetObserver();
    // The staging area is entered whoever's car it is, but the delayed line is armed just for the
    // player's car.
    o.OnEnterStaging(kOther, 1.0f); // someone else's car: only the area
    EXPECT_TRUE(o.InStagingArea());
    EXPECT_FALSE(o.InStaging());
    o.OnEnterStaging(kPlayer, 1.5f); // 3 s with the scale of 2
    // These 5 s are longer than the whole delay of 3 s. They must not count, because no update has
    // seen the staging yet.
    w.Seconds(5.0f);
    o.Update(); // the timer starts here
    w.Seconds(2.9f);
    o.Update();
    EXPECT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::EnterStaging), 0);
    // 2.9 s and 0.1 s make exactly the 3 s. The second update that follows checks that the line is
    // not repeated, and the delay reads 0 once it has been spent.
    w.Seconds(0.1f);
    o.Update();
    o.Update();
    EXPECT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::EnterStaging), 1);
    EXPECT_FLOAT_EQ(o.GetStagingDelay(), 0.0f);
    o.OnExitStaging();
    EXPECT_FALSE(o.InStagingArea());
}

TEST_F(SoundAITest, TheLeadersLastLapLineComesPastFortyPercentAndNotNearTheFinish) {
    World& w = *mWorld;
    w.Race(kAIGrip, 3000.0f);
    w.mRace.mNumLaps = 3;
    w.mRace.mLeader = {true, true, 2, 2500.0f, 60.0f, 80.0f, 40.0f, 0.0f};
    w.mPlayer.mRacer.mDistanceDriven = 2950.0f; // 50 m left of the player's race
    Speech::Observer& o = *mAI->GetObserver();
    o.Update();
    EXPECT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::PlayGripRaceProgress), 0); // 40 % is not past it
    // The leader is now past the mark, but the player has just 50 m to go, inside the 100 m in
    // which progress lines are held back.
    w.mRace.mLeader.mPctLapComplete = 41.0f;
    o.Update();
    EXPECT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::PlayGripRaceProgress), 0); // too near the finish
    // With 1000 m left the line is free to come, and it still does: the earlier refusal did not
    // use it up. The second update adds nothing.
    w.mPlayer.mRacer.mDistanceDriven = 2000.0f;
    o.Update();
    o.Update();
    ASSERT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::PlayGripRaceProgress), 1);
    EXPECT_EQ(AICalls().back().mArgs[0], 2);
}

TEST_F(SoundAITest, DriftSpinsNeedSamplesAHeldTurnAndTheCarStayingPut) {
    World& w = *mWorld;
    w.Race(kAIDrift);
    w.mPlayer.mHasVehicleAI = w.mPlayer.mHasRoad = true;
    w.mPlayer.mRoadDirection = {0.0f, 0.0f, 1.0f};
    Speech::Observer& o = *mAI->GetObserver();
    // Sets both the world's player and the sound AI's copy. The test calls the observer directly
    // and not the update task, so SyncPlayers does not carry the direction across.
    auto facing = [&](float x, float z) {
        w.mPlayer.mForward = {x, 0.0f, z};
        mAI->mPlayerForward = w.mPlayer.mForward;
    };
    // Time passes first and then the observer looks, so the seconds given are those before the
    // update.
    auto step = [&](float seconds) {
        w.Seconds(seconds);
        o.Update();
    };
    facing(0.0f, 1.0f);
    step(0.25f); // the first update after a reset only settles the state
    step(0.25f); // takes the road direction
    // Turning round: 0.5 and 0 (two samples), then beyond -0.7.
    struct Spin {
        float travel;      // m driven meanwhile
        bool straightened; // the car points along the road again before the hold ends
        int lines;
    } spins[] = {{0.0f, false, 1}, {20.0f, false, 0}, {0.0f, true, 0}};
    for (const Spin& s : spins) {
        AnnouncerCallLog::Clear();
        mAI->mPlayerPos = {0.0f, 0.0f, 0.0f};
        // Against a road along +z the dot products are 0.5 here, 0 at the next step and -0.866 at
        // the third, which is beyond the -0.7. The first two are the two samples that the tuning
        // asks for.
        facing(0.866f, 0.5f);
        step(0.25f);
        facing(1.0f, 0.0f);
        step(0.25f);
        // The 20 m of the second case is more than the tuned limit of 15 m, so the turn is not
        // taken for a spin.
        mAI->mPlayerPos = {s.travel, 0.0f, 0.0f};
        facing(0.5f, -0.866f);
        step(0.25f); // confirmed unless it travelled
        if (s.straightened)
            facing(0.0f, 1.0f);
        else
            facing(0.0f, -1.0f);
        // Together with the next step this holds the direction for 1.25 s, longer than the hold
        // time of 1 s.
        step(0.5f);
        step(0.75f); // held past the hold time
        EXPECT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::PlayInSpin), s.lines) << s.travel << s.straightened;
        // Two updates pointing along the road bring the observer back to rest before the next
        // case, so the cases do not affect each other.
        facing(0.0f, 1.0f);
        step(0.25f);
        step(0.25f);
    }
}

TEST_F(SoundAITest, OffTheTrackLongEnoughGivesBothLinesInOneUpdate) {
    World& w = *mWorld;
    w.Race(kAIGrip);
    w.mPlayer.mRacer.mRaceTime = 5.0f;
    w.mPlayer.mHasVehicleAI = true;
    // Nine metres to one side, beyond the limit of 8. The closing part uses +9, so either side of
    // the road counts.
    w.mPlayer.mRoadOffset = -9.0f;
    Speech::Observer& o = *mAI->GetObserver();
    o.Update(); // off the track from here
    // Just under the 2 s of the first line.
    w.Seconds(1.9f);
    o.Update();
    EXPECT_EQ(AnnouncerCallLog::Count(), 0);
    // The jump passes the 2 s and the 3 s limits together, so both lines come from one update, the
    // shorter time first.
    w.Seconds(1.2f); // 3.1 s: past both times
    o.Update();
    ASSERT_EQ(AnnouncerCallLog::Count(), 2);
    EXPECT_EQ(AnnouncerCallLog::At(0).mCall, AnnouncerCall::PlayOffTrack);
    EXPECT_EQ(AnnouncerCallLog::At(1).mCall, AnnouncerCall::PlayLostOffTrack);
    // Back on the road the time starts over.
    w.mPlayer.mRoadOffset = 1.0f;
    o.Update();
    // Off the track again, but the clock was restarted by the update on the road, so this update
    // finds no time elapsed and adds no line.
    w.mPlayer.mRoadOffset = 9.0f;
    o.Update();
    EXPECT_EQ(AnnouncerCallLog::Count(), 2);
}

TEST_F(SoundAITest, RacerFinishedReasonsAndTheLastLapMessage) {
    World& w = *mWorld;
    Speech::ObjectFacts player;
    player.mExists = player.mReportsPlayer = true;
    w.mObjects[kPlayer] = player;
    w.mObjects[kOther] = Speech::ObjectFacts{true};
    Speech::Observer& o = *mAI->GetObserver();
    o.OnRacerFinished(kOther, 42);
    o.OnRacerFinished(kOther, 74);
    o.OnRacerFinished(kPlayer, 74);
    const auto calls = AICalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].mCall, AnnouncerCall::RacerTotalled);
    EXPECT_EQ(calls[1].mCall, AnnouncerCall::PlayerDisqualified);
    EXPECT_EQ(mAI->GetAnnouncer()->GetCsisDisqualifier(), 1);

    // "PlayerLastLap": queued in grip races when the player starts the last lap.
    int heard = 0;
    // The handler takes no captures, so a static pointer leads it to the local counter. The
    // handler is destroyed before the counter goes out of scope.
    static int* sHeard;
    sHeard = &heard;
    Verude::HHANDLER handler = Verude::Handler::Create<MControlWayscore>([](const MControlWayscore&) { ++*sHeard; },
                                                                 Verude::kPortPlayerLastLap, 0);
    w.Race(kAIGrip);
    w.mRace.mNumLaps = 3;
    // Two of three laps done means the third and last is starting.
    w.mPlayer.mRacer.mLapsCompleted = 2;
    // Another racer's lap must queue nothing; the flush proves it, since a queued message would be
    // delivered there.
    o.OnLapFinished(kOther);
    EventSys::Flush(0);
    EXPECT_EQ(heard, 0);
    o.OnLapFinished(kPlayer);
    EXPECT_EQ(heard, 0); // delivered later, not at once
    EventSys::Flush(0);
    EXPECT_EQ(heard, 1);
    // The same lap in a drift race sends no message. It also adds no grip lap line, so the count
    // below stays at the one from the player's grip lap.
    w.mRace.mRaceMode = kAIDrift;
    o.OnLapFinished(kPlayer);
    EventSys::Flush(0);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(AnnouncerCallLog::CountOf(AnnouncerCall::GripLapFinished), 1);
    Verude::Handler::Destroy(handler);
}

} // namespace

namespace {

// The sample disc's attribute database carries the speech tuning the sound
// AI reads at construction.
class SampleSpeechTuning : public AttribTest::Fixture {};

TEST_F(SampleSpeechTuning, TheDefaultCollectionHoldsTheWrittenValues) {
    mExpectNoLeaks = false;
    AttribTest::LoadedPack pack(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
    // The same collection key and arguments as in the sound AI's constructor, so this reads what
    // the game would read.
    const Attrib::Gen::speechtune tune(Attrib::kDefaultCollectionKey, 0);
    ASSERT_TRUE(tune.IsValid());
    // A default description holds the values to compare with. The fields checked are spread over
    // the layout, so a member that moved would show up as a wrong number.
    const kltools::SpeechTuneDesc written;
    EXPECT_FLOAT_EQ(tune.GetLayout().IdleTime, written.mIdleTime);
    EXPECT_EQ(tune.GetLayout().SpinMinSamples, written.mSpinMinSamples);
    EXPECT_FLOAT_EQ(tune.GetLayout().CarCrashRired, written.mCarCrashRired);
    EXPECT_FLOAT_EQ(tune.GetLayout().LaunchLineDistance, written.mLaunchLineDistance);
    EXPECT_FLOAT_EQ(tune.GetLayout().DriftAngleMid, written.mDriftAngle[1]);
    EXPECT_FLOAT_EQ(tune.TimeLostOffTrack(), written.mTimeLostOffTrack);
    // The grip finishes' close margin the post-race lines read: 10 s on the sample disc.
    EXPECT_FLOAT_EQ(tune.GetLayout().GripCloseMargin, 10.0f);
    EXPECT_FLOAT_EQ(tune.GetLayout().GripCloseMargin, written.mGripCloseMargin);
}


// ---- announcer lines that read the sound AI ----------------------------------------------

std::vector<std::string> LinesSaid() { return World::Lines(); }

TEST_F(SoundAITest, DriftCornerLinesFollowTheTriggerKind) {
    World& w = *mWorld;
    Speech::PAAnnouncer& a = *mAI->GetAnnouncer();
    w.Race(kAIDrift);
    w.mRace.mVisibleRacers = 3;
    Speech::ObjectFacts car;
    car.mExists = car.mReportsPlayer = car.mVehicle = true;
    w.mObjects[kPlayer] = car;
    Speech::RacerEntry racer;
    racer.mHuman = true;
    racer.mHandle = kPlayer;
    racer.mRacer.mExists = true;
    w.mRacers = {racer};
    w.mPlayer.mHasVehicleAI = true;
    // 44.7 mph over the corner's 40 is about 1.12, between the middle mark 0.9 and the high mark
    // 1.2.
    w.mPlayer.mSpeed = 20.0f;          // 44.7 mph
    w.mPlayer.mDriftCornerRired = 40.0f;
    // The slip angle is given in turns: 25 / 360 is 25 degrees. Over the base of 30 that is 0.83,
    // between the marks 0.75 and 1.0.
    w.mPlayer.mSlipAngle = 25.0f / 360.0f;
    // Differs from the car's own speed on purpose to the result: 60 over 40 is 1.5, past the high
    // mark, while the clip line is expected in the middle band and so must use the 44.7.
    mAI->mPlayerSpeed = 60.0f;
    Attrib::Gen::SpeechTuneLayout& t = mAI->mTune;
    t.DriftRiredLow = 0.5f, t.DriftRiredMid = 0.9f, t.DriftRiredHigh = 1.2f;
    t.DriftAngleBase = 30.0f, t.DriftAngleLow = 0.5f, t.DriftAngleMid = 0.75f, t.DriftAngleHigh = 1.0f;
    w.mTriggers[1] = {1, 2}; // entry of a corner of type 2
    w.mTriggers[2] = {2, 2}; // clipping point
    w.mTriggers[3] = {3, 2}; // exit
    w.mTriggers[4] = {0, 2}; // a box of no kind
    a.CornerTriggerEnter(kPlayer, 1);
    a.CornerTriggerEnter(kPlayer, 2);
    a.CornerTriggerEnter(kPlayer, 3);
    a.CornerTriggerEnter(kPlayer, 4);
    a.CornerTriggerEnter(kPlayer, 99); // no gameplay collection
    // Five triggers give three lines: the box of kind 0 and the unknown key 99 are passed over.
    EXPECT_EQ(LinesSaid(), (std::vector<std::string>{"Df_Crnr", "Dfs_Clip", "Df_Done"}));
    EXPECT_EQ(World::Words(Speech::AnnouncerLine::Df_Crnr), (std::vector<int>{a.GetSpeakerID(), 2, 1, 2}));
    // 44.7 mph against a 40 mph corner: at least 0.9 x; 25 degrees: at least 0.75 x 30.
    EXPECT_EQ(World::Words(Speech::AnnouncerLine::Dfs_Clip), (std::vector<int>{a.GetSpeakerID(), 2, 2}));
    // No event: no score to compare, and the line is refused.
    EXPECT_EQ(World::Words(Speech::AnnouncerLine::Df_Done), (std::vector<int>{a.GetSpeakerID(), 1, 0}));
    EXPECT_EQ(Speech::AnnouncerLineLog::At(2).mResult, Speech::kZeroWord);
    EXPECT_EQ(Speech::Manager::mPersistantSpeechData.mCorner, 4) << "only an entry names the corner";

    w.mPlayer.mWrongWay = true;
    w.mPlayer.mHasHumanAI = true;
    Speech::AnnouncerLineLog::Clear();
    a.CornerTriggerEnter(kPlayer, 1);
    // The same entry driven the wrong way records corner 2, where the right way recorded 4.
    EXPECT_EQ(Speech::Manager::mPersistantSpeechData.mCorner, 2);
}

// A grip finish is close while the gap to the other racer is at most the
// tuned margin; a close finish names the winner and the margin.
TEST_F(SoundAITest, GripFinishesAreJudgedByTheGapToTheOtherRacer) {
    struct Case {
        const char* what;
        bool won;
        // The player's time, the winner's and the runner-up's, in seconds. A won race is measured
        // against the second time and a lost one against the winner's; 0 stands for no such time.
        float mine, winner, second;
        std::vector<std::string> lines;
        int marginCode; // of Pst_WG; 0: none said
    };
    const Case cases[] = {
        {"won by 3 s", true, 100.0f, 0.0f, 103.0f, {"Pst_Woohoo", "Pst_Winner", "Pst_WG", "Pst_Ext"}, 2},
        {"won by a nose", true, 100.0f, 0.0f, 100.5f, {"Pst_Woohoo", "Pst_Winner", "Pst_WG", "Pst_Ext"}, 1},
        {"won by 12 s", true, 100.0f, 0.0f, 112.0f, {"Pst_Woohoo", "Pst_Ext"}, 0},
        {"won alone", true, 100.0f, 0.0f, 0.0f, {"Pst_Woohoo", "Pst_Ext"}, 0},
        {"lost by 7 s", false, 107.0f, 100.0f, 0.0f, {"Pst_Winner", "Pst_WG", "Pst_Ext"}, 4},
        {"lost by 20 s", false, 120.0f, 100.0f, 0.0f, {"Pst_Ext"}, 0},
        // The margin itself is still close; a gap of nothing is no finish to compare.
        {"lost by the margin", false, 110.0f, 100.0f, 0.0f, {"Pst_Winner", "Pst_WG", "Pst_Ext"}, 4},
        {"won by just past the margin", true, 100.0f, 0.0f, 110.5f, {"Pst_Woohoo", "Pst_Ext"}, 0},
        {"lost on the same time", false, 100.0f, 100.0f, 0.0f, {"Pst_Ext"}, 0},
    };
    // Won with 100 against 103 the gap is 3 s and close; lost with 110 against 100 it is exactly
    // 10 s and still close; won against 110.5 it is 10.5 s and no longer so.
    mAI->mTune.GripCloseMargin = 10.0f;
    for (const Case& c : cases) {
        World& w = *mWorld;
        w.Race(kAIGrip);
        w.mHub = {true, true, 2, 6150};
        w.mPlayer.mRacer.mFinishReason = 2;
        w.mPlayer.mRacer.mRaceTime = c.mine;
        w.mRace.mPlayerWon = c.won;
        w.mRace.mWinnerRaceTime = c.winner;
        w.mRace.mSecondRaceTime = c.second;
        // Cleared for each case, since the comparison below takes the whole log.
        Speech::AnnouncerLineLog::Clear();
        mAI->GetAnnouncer()->PostRaceSpeechFlow();
        EXPECT_EQ(LinesSaid(), c.lines) << c.what;
        const std::vector<int> wg = World::Words(Speech::AnnouncerLine::Pst_WG);
        // The margin is the third word of the line. When the line was not said there are no words,
        // and the case expects 0.
        EXPECT_EQ(wg.empty() ? 0 : wg[2], c.marginCode) << c.what;
        if (c.won) {
            const std::vector<int> woohoo = World::Words(Speech::AnnouncerLine::Pst_Woohoo);
            ASSERT_EQ(woohoo.size(), 2u);
            EXPECT_NE(woohoo[1], 0) << c.what << ": a won grip race is cheered";
        }
    }
}


// Back at a showdown race day: standing 8 is said every time, another
// standing once and then not again until it changes.
TEST_F(SoundAITest, TheShowdownStandingIsSaidAtEightAndOnceForAnyOther) {
    World& w = *mWorld;
    Speech::PAAnnouncer& a = *mAI->GetAnnouncer();
    constexpr u32 kShowdownHub = 0xEAF49F10u;
    w.Race(kAIGrip);
    w.mHub = {true, true, 3, 6150};
    w.mHub.mKey = kShowdownHub;
    // The score is judged as a share of this: 700 gives 0.7, above the good share of 0.6, and 950
    // gives 0.95, above the best share of 0.9.
    w.mHub.mDominateThreshold = 1000;
    w.mCareer.mExists = true;
    w.mHubEvents[1] = {{0x11u, 0x21u, false, 1}, {0x12u, 0x22u, false, 3}}; // one first place
    // Makes the visit a return to the hub entered last.
    Speech::Manager::mPersistantSpeechData.mLastHubEntered = int(kShowdownHub);
    mAI->mTune.ShowdownBestShare = 0.9f;
    mAI->mTune.ShowdownGoodShare = 0.6f;
    const struct {
        unsigned score;
        const char* first; // the topical line
        int standing;      // of Hub_SDH_
    } visits[] = {{0, "Hub_SDH_", 8}, {0, "Hub_SDH_", 8}, {700, "Hub_SDH_", 4}, {700, "Hub_Prog_", 0}, {950, "Hub_SDH_", 2}};
    // The visits depend on their order, because the standing said last is carried in the speech
    // manager's record. The second visit at 700 finds 4 already said and falls back to the
    // progress line; at 950 the standing changes to 2 and is said again.
    for (const auto& v : visits) {
        w.mHub.mScore = v.score;
        // Just the log is emptied; the record of what was said has to survive into the next visit.
        Speech::AnnouncerLineLog::Clear();
        a.EnterHub();
        const std::vector<std::string> lines = LinesSaid();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], v.first) << "score " << v.score;
        if (v.standing != 0) {
            EXPECT_EQ(World::Words(Speech::AnnouncerLine::Hub_SDH_), (std::vector<int>{a.GetSpeakerID(), 2, 1, v.standing}));
            EXPECT_EQ(Speech::Manager::mPersistantSpeechData.mTracksOwnedSaid, v.standing);
        }
    }
}


TEST_F(SoundAITest, TheKingStandingFollowsTheKingsRaces) {
    World& w = *mWorld;
    Speech::PAAnnouncer& a = *mAI->GetAnnouncer();
    w.Race(kAIGrip);
    w.mHub = {true, true, 3, 6150};
    w.mCareer.mExists = true;
    struct Case {
        const char* what;
        u32 hub;
        std::vector<Speech::HubEventFacts> events;
        int standing;
    };
    // The rows also fix which race outranks which. With A and B both won the first king gives 2,
    // the answer for A, and B alone gives 8. For the fifth king an unplaced last race gives 2 by
    // itself, but 0 when the third race is unplaced as well.
    const Case cases[] = {
        {"first king, race A won", 0x882A5A72u, {{0x312D46CCu, 1, true, 1}, {0xA9368E4Cu, 2, true, 1}}, 2},
        {"first king, race B won", 0x882A5A72u, {{0x312D46CCu, 1, false, 3}, {0xA9368E4Cu, 2, true, 1}}, 8},
        {"first king, none won", 0x882A5A72u, {{0x312D46CCu, 1, false, 3}}, 0},
        {"fifth king, second race unplaced", 0xD8243C7Cu, {{0x6EBC055Bu, 1, true, 1}, {0xFAF5F352u, 2, false, 0}}, 4},
        {"fifth king, first race lost", 0xD8243C7Cu, {{0x6EBC055Bu, 1, false, 4}}, 8},
        {"fifth king, third race unplaced", 0xD8243C7Cu, {{0x785138BAu, 3, false, 0}, {0x2F06D22Du, 5, false, 0}}, 0},
        {"fifth king, last race unplaced", 0xD8243C7Cu, {{0x2F06D22Du, 5, false, 0}}, 2},
        {"not a king race day", 0x1234u, {{0x312D46CCu, 1, true, 1}}, 0},
    };
    for (const Case& c : cases) {
        w.mHub.mKey = c.hub;
        // Replaces the whole event list, so that no result of the case before is left over.
        w.mHubEvents[0] = c.events;
        EXPECT_EQ(a.GetTracksOwned(456), c.standing) << c.what;
    }
}

} // namespace
