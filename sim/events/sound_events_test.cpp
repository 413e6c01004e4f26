// The sound and speech events: their definitions, the front-barrier probe on
// a fake world, a cinematic's sound trigger and road-noise switch, and the
// nitrous start of a player's car.
#include "sim/events/sound_events.h"

#include "sim/events/catalogue_test_support.h"
#include "sim/events/vehicle_events.h"
#include "sim/iface/engine.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/presentation_calls.h"
#include "sim/iface/sound_event_calls.h"

#include <gtest/gtest.h>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace sound_events_test {

using namespace CatalogueTest;

// The hook tables and the road-noise switch are shared by the whole program. Each test therefore
// starts with empty tables and installs just the hooks it needs, which log to gLog; firing an
// event and flushing the general queue then shows in the log what it asked for.
class SoundEventsTest : public Fixture {
protected:
    void SetUp() override {
        // The base is set up first and torn down last, so its own set-up is in place whenever the
        // tables are changed or put back.
        Fixture::SetUp();
        mSavedSound = Sim::gSoundEventCalls;
        mSavedPresentation = Sim::gPresentationCalls;
        mSavedRoadNoise = Tweak_DisableRoadNoise;
        mSavedMoment = Sim::gMomentEventCalls;
        Sim::gMomentEventCalls = {};
        Sim::gSoundEventCalls = {};
        Sim::gPresentationCalls = {};
        Tweak_DisableRoadNoise = 0;
    }
    void TearDown() override {
        Sim::gSoundEventCalls = mSavedSound;
        Sim::gPresentationCalls = mSavedPresentation;
        Tweak_DisableRoadNoise = mSavedRoadNoise;
        Sim::gMomentEventCalls = mSavedMoment;
        Fixture::TearDown();
    }
    Sim::SoundEventCalls mSavedSound;
    Sim::PresentationCalls mSavedPresentation;
    Sim::MomentEventCalls mSavedMoment;
    int mSavedRoadNoise = 0;
};

TEST_F(SoundEventsTest, DefinitionsTakeOnlyTheCinematicSoundEventsFromData) {
    struct Case {
        const char* mName;
        u32 mFlags;
        bool mFire;
        u32 mRecordSize;
    };
    // An event that data may fire carries both flags and a fire function; one made only by code
    // has neither. The record sizes follow the fields: 4 with none, 8 with one four-byte value.
    constexpr u32 kData = EventSys::kEventFireable | EventSys::kEventScriptable;
    const Case cases[] = {
        {"ECommitAudioAssets", 0, false, 4}, {"ESndGameState", 0, false, 4}, {"EAudioWorldTest", 0, false, 4},
        {"ENISSoundEvent", kData, true, 8},  {"ENISRoadNoise", kData, true, 8},
    };
    for (const Case& c : cases) {
        // Looking the definition up by its hashed name also proves that it was registered at
        // program start. The check after it has to stop the test, since the pointer is read next.
        const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(c.mName));
        ASSERT_NE(d, nullptr) << c.mName;
        EXPECT_STREQ(d->mName, c.mName);
        EXPECT_EQ(d->mFlags, c.mFlags) << c.mName;
        EXPECT_EQ(d->mFire != nullptr, c.mFire) << c.mName;
        EXPECT_EQ(d->mRecordSize, c.mRecordSize) << c.mName;
    }
}

TEST_F(SoundEventsTest, CommitAndGameStateActWhenTheQueueRunsThem) {
    Sim::gSoundEventCalls.mCommitAudioAssets = [] { Log("CommitAssets"); };
    Sim::gPresentationCalls.mSndGameState = [](int state, bool on) {
        Log("game state " + std::to_string(state) + (on ? " on" : " off"));
    };
    ASSERT_TRUE(ECommitAudioAssets::Fire());
    ASSERT_TRUE(ESndGameState::Fire(10, true));
    ASSERT_TRUE(ESndGameState::Fire(4, false));
    EXPECT_TRUE(gLog.empty()) << "deferred to the queue";
    // The flush runs the events in the order they were queued, so the expected log fixes the order
    // as well as the calls.
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(gLog, (std::vector<std::string>{"CommitAssets", "game state 10 on", "game state 4 off"}));

    // A race's commit: the sound data first, then the car models.
    gLog.clear();
    // This hook is how the render half of the commit becomes visible: its entry shows that
    // ECommitRenderAssets ran, and its place in the log that it ran second.
    Sim::gMomentEventCalls.mBeginCarLoading = [] { Log("BeginLoading"); };
    ASSERT_TRUE(FireCommitAssets());
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(gLog, (std::vector<std::string>{"CommitAssets", "BeginLoading"}));

    // Without the game audio nothing is installed: the events do nothing.
    gLog.clear();
    // Both tables are emptied before firing, so the events meet missing hooks when they run. What
    // Fire returns is of no interest here, only that the log stays empty.
    Sim::gSoundEventCalls = {};
    Sim::gPresentationCalls = {};
    ECommitAudioAssets::Fire();
    ESndGameState::Fire(1, true);
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_TRUE(gLog.empty());
}

// The fake world of the probe: each player's car, and what a segment meets.
struct ProbeWorld {
    bool mRacing = true, mSound = true;
    int mPlayers = 1;
    // At this speed the look-ahead is 0.4 * 30 = 12 m, which is why most expected segments are 12
    // long.
    float mSpeed = 30.0f;
    bool mHit = true;
    float mNormal[3] = {-1.0f, 0.0f, 0.0f}; // simulation axes: facing a car heading +x
};
// The hooks capture nothing and read this on each call, so a test changes the world by assigning
// to it and need not install them again.
ProbeWorld gProbe;

void InstallProbe() {
    Sim::gSoundEventCalls.mGameFlowRacing = [] { return gProbe.mRacing; };
    Sim::gPresentationCalls.mIsSoundEnabled = [] { return gProbe.mSound; };
    Sim::gSoundEventCalls.mSoundPlayerCount = [] { return gProbe.mPlayers; };
    Sim::gSoundEventCalls.mSoundPlayerCar = [](int p, Sim::SoundPlayerCar& car) {
        // Render axes: the car at (0, -p, 1) facing render y = -1, which is
        // simulation (1, 0, 0); the position becomes (p, 1, 0).
        car = Sim::SoundPlayerCar{{0.0f, -float(p), 1.0f}, {0.0f, -1.0f, 0.0f}, gProbe.mSpeed};
        return true;
    };
    Sim::gSoundEventCalls.mProbeWorld = [](const UMath::Vector3& a, const UMath::Vector3& b, Sim::WorldProbeHit& hit) {
        // Logged before the outcome is decided, so a probe that meets nothing still shows in the
        // log and can be told from a probe that was never made.
        Log("probe " + Vec(a) + " to " + Vec(b));
        if (!gProbe.mHit) return false;
        // The distance is fixed and differs from every look-ahead in the cases, so a 7.5 in the
        // report must have come from the hit.
        hit = Sim::WorldProbeHit{{gProbe.mNormal[0], gProbe.mNormal[1], gProbe.mNormal[2]}, 7.5f};
        return true;
    };
    Sim::gSoundEventCalls.mSendFrontBarrier = [](int p, float d, bool covered) {
        // The event reports the barrier as not covered; a true here would add a word and fail the
        // comparison.
        Log("FRONT_BARRIER " + std::to_string(p) + " " + Num(d) + (covered ? " covered" : ""));
    };
}

TEST_F(SoundEventsTest, TheWorldTestProbesAheadOfEachSoundPlayerAndReportsWallsItFaces) {
    struct Case {
        const char* mWhat;
        ProbeWorld mWorld;
        std::vector<std::string> mLog;
    };
    // Against a car heading +x this normal gives |1 * -0.1| = 0.1, below the 0.2 a wall must reach
    // to be reported.
    const float glancing[3] = {-0.1f, 0.0f, 0.995f};
    // Builds a case's world from the defaults and one change, so each row shows only what sets it
    // apart.
    auto World = [](auto change) {
        ProbeWorld w;
        change(w);
        return w;
    };
    // An empty log means that no probe was made, and a lone probe line that the hit was missing or
    // turned down. Player 1 stands at (1, 1, 0), so its segment ends at (13, 1, 0); the count of
    // five must give the same four lines as two.
    const Case cases[] = {
        {"head-on wall at 30 m/s", ProbeWorld{}, {"probe (0,1,0) to (12,1,0)", "FRONT_BARRIER 0 7.5"}},
        {"front end", World([](ProbeWorld& w) { w.mRacing = false; }), {}},
        {"sound disabled", World([](ProbeWorld& w) { w.mSound = false; }), {}},
        {"9 m/s looks 3.6 m ahead: no probe", World([](ProbeWorld& w) { w.mSpeed = 9.0f; }), {}},
        {"10 m/s looks exactly 4 m ahead", World([](ProbeWorld& w) { w.mSpeed = 10.0f; }),
         {"probe (0,1,0) to (4,1,0)", "FRONT_BARRIER 0 7.5"}},
        {"reversing at 60 m/s: capped at 20 m", World([](ProbeWorld& w) { w.mSpeed = -60.0f; }),
         {"probe (0,1,0) to (20,1,0)", "FRONT_BARRIER 0 7.5"}},
        {"nothing met", World([](ProbeWorld& w) { w.mHit = false; }), {"probe (0,1,0) to (12,1,0)"}},
        {"glancing wall", World([&](ProbeWorld& w) { std::copy(glancing, glancing + 3, w.mNormal); }),
         {"probe (0,1,0) to (12,1,0)"}},
        {"two players", World([](ProbeWorld& w) { w.mPlayers = 2; }),
         {"probe (0,1,0) to (12,1,0)", "FRONT_BARRIER 0 7.5", "probe (1,1,0) to (13,1,0)", "FRONT_BARRIER 1 7.5"}},
        {"a count above two visits two", World([](ProbeWorld& w) { w.mPlayers = 5; }),
         {"probe (0,1,0) to (12,1,0)", "FRONT_BARRIER 0 7.5", "probe (1,1,0) to (13,1,0)", "FRONT_BARRIER 1 7.5"}},
    };
    InstallProbe();
    for (const Case& c : cases) {
        gLog.clear();
        // The whole world is replaced for each case, so nothing carries over from the one before.
        gProbe = c.mWorld;
        ASSERT_TRUE(EAudioWorldTest::Fire());
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(gLog, c.mLog) << c.mWhat;
    }
    // The world outlives the test, so it is put back to its defaults.
    gProbe = ProbeWorld{};
}

TEST_F(SoundEventsTest, AWorldTestWithoutTheWorldOrTheSoundCameraDoesNothing) {
    // Racing has to be reported here, or the event would end at its first check and the missing
    // world would not be reached.
    Sim::gSoundEventCalls.mGameFlowRacing = [] { return true; };
    // Installed so that a report made by mistake would show in the log.
    Sim::gSoundEventCalls.mSendFrontBarrier = [](int, float, bool) { Log("FRONT_BARRIER"); };
    Sim::gSoundEventCalls.mSoundPlayerCount = [] { return 2; };
    // Player 0 has no car; player 1 has one but no world is installed.
    Sim::gSoundEventCalls.mSoundPlayerCar = [](int p, Sim::SoundPlayerCar& car) {
        car = Sim::SoundPlayerCar{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 50.0f};
        return p == 1;
    };
    EAudioWorldTest::Fire();
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_TRUE(gLog.empty());
}

// Kept outside the test because the hooks that read them capture nothing.
bool gSoundAI = false, gAnnouncer = false;

TEST_F(SoundEventsTest, ASceneSoundEventStartsTheTriggerAndTheAnnouncerWhenThereIsOne) {
    // The answer stands for whether there is a sound AI. When it is false the event must not go on
    // to the speech hook, which is why an announcer alone logs nothing.
    Sim::gSoundEventCalls.mNISStartTrigger = [] {
        if (gSoundAI) Log("NISStartTrigger");
        return gSoundAI;
    };
    // The event calls this whenever the trigger started; whether there is an announcer is decided
    // on this side of the hook.
    Sim::gSoundEventCalls.mTriggerNISSpeech = [](int id) {
        if (gAnnouncer) Log("TriggerNISSpeech " + std::to_string(id));
    };
    struct Case {
        bool mSoundAI, mAnnouncer;
        std::vector<std::string> mLog;
    };
    const Case cases[] = {
        {false, false, {}},
        {false, true, {}},
        {true, false, {"NISStartTrigger"}},
        {true, true, {"NISStartTrigger", "TriggerNISSpeech 31"}},
    };
    // One record serves every case. Its value 31 must come out again as the speech id in the last
    // row.
    const Record record = std::move(Record("ENISSoundEvent").Put(s32(31)));
    for (const Case& c : cases) {
        gLog.clear();
        gSoundAI = c.mSoundAI;
        gAnnouncer = c.mAnnouncer;
        FireAndRun(record, Context(0));
        EXPECT_EQ(gLog, c.mLog) << c.mSoundAI << c.mAnnouncer;
    }
    gSoundAI = gAnnouncer = false;
}

TEST_F(SoundEventsTest, RoadNoiseIsSwitchedAsTheEventIsFiredAndHolds) {
    // Fired without running the queue, so that the next line can see the switch between the two
    // steps. The temporary record lives to the end of the statement, which covers the whole call.
    EventSys::FireEvent(Record("ENISRoadNoise").Put(s32(1)).Data(), nullptr, false);
    EXPECT_EQ(Tweak_DisableRoadNoise, 1) << "acts when fired, before the queue runs";
    // Flushed twice, so that a value put back by destroying the event or by a later run of the
    // queue would be noticed.
    EventSys::Flush(EventSys::kQueueGeneral);
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(Tweak_DisableRoadNoise, 1) << "holds until set again";
    FireAndRun(std::move(Record("ENISRoadNoise").Put(s32(0))), Context(0));
    EXPECT_EQ(Tweak_DisableRoadNoise, 0);
}

// An engine with or without nitrous and what is left in its bottle.
class NitrousEngine : public IEngine {
public:
    // Naming the car as owner is what lets the event reach this engine from the car; the "no
    // engine" case differs only in not building one.
    explicit NitrousEngine(UCOM::Object* owner) : IEngine(owner) {}
    float GetNOSCapacity() const override { return mCapacity; }
    float GetNOSBoost() const override { return 1.0f; }
    bool HasNOS() const override { return mHasNOS; }
    float GetThrottle() const override { return 0.0f; }
    bool mHasNOS = true;
    float mCapacity = 0.5f;
};

TEST_F(SoundEventsTest, ANitrousStartReachesTheAudioStateOfAPlayersCarWithNitrousLeft) {
    Sim::gSoundEventCalls.mSetCarNOSTriggered = [](u32 world) { Log("NOSTriggered " + std::to_string(world)); };
    struct Case {
        const char* mWhat;
        bool mPlayer, mEngine, mHasNOS;
        float mCapacity;
        bool mTriggered;
    };
    // Each row after the first changes a single condition, so each condition is shown to be needed
    // on its own.
    const Case cases[] = {
        {"nitrous left", true, true, true, 0.5f, true},
        {"empty bottle", true, true, true, 0.0f, false},
        {"no nitrous fitted", true, true, false, 0.5f, false},
        {"no engine", true, false, true, 0.5f, false},
        {"no player", false, true, true, 0.5f, false},
    };
    for (const Case& c : cases) {
        gLog.clear();
        Car car(42);
        // Declared after the car, and so destroyed before it, because the engine is built on the
        // car as its owner.
        std::unique_ptr<NitrousEngine> engine;
        if (c.mEngine) {
            engine = std::make_unique<NitrousEngine>(&car);
            engine->mHasNOS = c.mHasNOS;
            engine->mCapacity = c.mCapacity;
        }
        // The player is built in every case, but the car has one only when it is linked on the
        // next line.
        PlayerTest::LocalPlayer player(&car);
        if (c.mPlayer) car.mPlayer = &player;
        ASSERT_TRUE(EPlayerTriggeredNOS::Fire(car.Handle()));
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(gLog, c.mTriggered ? std::vector<std::string>{"NOSTriggered 42"} : std::vector<std::string>{}) << c.mWhat;
    }
    // A car gone before the queue runs.
    gLog.clear();
    {
        Car car(43);
        NitrousEngine engine(&car);
        PlayerTest::LocalPlayer player(&car);
        car.mPlayer = &player;
        // The event is given the handle, not the car. The car, its engine and its player are
        // destroyed at the end of this block, before the flush, so the lookup must fail and
        // nothing may be logged.
        EPlayerTriggeredNOS::Fire(car.Handle());
    }
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_TRUE(gLog.empty());
}

} // namespace sound_events_test
