// Race cinematics, moments, cameras, trigger boxes, gameplay jobs and the
// sequencer's stimuli, tags and resets: their definitions, and what each asks
// of the running cinematic, the hook table and the engines it finds again.
#include "sim/events/moment_events.h"

#include "sim/events/catalogue_internal.h"
#include "sim/events/catalogue_test_support.h"
#include "sim/events/event_sequencer.h"
#include "sim/events/seq_test_util.h"
#include "sim/events/sequencer_events.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/iface/nis_test_support.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/presentation_calls.h"
#include "sim/sim/sim_system.h"
#include "tools/events/event_seq_writer.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace moment_events_test {

using namespace CatalogueTest;
using EventCatalogue::Queue;
using EventSys::kEventFireable;
using EventSys::kEventHasReferences;
using EventSys::kEventScriptable;

// The two flag sets an event built from data can carry in the table below. kTexts adds the
// references flag, for records in which at least one word is a text's address; an event made by
// code only carries 0.
constexpr u32 kData = kEventFireable | kEventScriptable;
constexpr u32 kTexts = kData | kEventHasReferences;

// Gives a text's address as the 32-bit word a record holds. Only the address goes into the record,
// so the text must outlive the firing, and for a text used in place also the run.
u32 TextWord(const char* text) {
    Ptr32<const char> p;
    p.SetRaw(0);
    EXPECT_TRUE(p.TrySet(text)) << "test texts live below 4 GB";
    return p.Raw();
}

// A cinematic made by the activity factory, logging how it is started.
class StartedCinematic : public NISTest::Cinematic {
public:
    // Made as not playing. Each override only writes its call to the log, so a test can check the
    // order in which an event sets a cinematic up.
    StartedCinematic() : NISTest::Cinematic(false) {}
    void AddRaceCars(int type, const char* name) override { Log("AddRaceCars " + std::to_string(type) + " " + name); }
    // A null name is logged as "null" and an empty one as nothing, so "pre " in an expected log
    // means that an empty string was passed, not a null.
    void SetPreMovie(const char* n) override { Log(std::string("pre ") + (n ? n : "null")); }
    void SetPostMovie(const char* n) override { Log(std::string("post ") + (n ? n : "null")); }
    void StartLocation(const UMath::Vector3& p, float heading) override { Log("StartLocation " + Vec(p) + " " + Num(heading)); }
    void Load(int type, const char* name, int arg, bool play) override {
        Log("Load " + std::to_string(type) + " " + name + " " + std::to_string(arg) + (play ? " play" : ""));
    }
};

// Players of the all-players list as well as the local one.
class Player : public PlayerTest::LocalPlayer {
public:
    explicit Player(ISimable* car = nullptr) : LocalPlayer(car) { AddToList(PLAYER_ALL); }
};

// A car of the players' list.
class PlayerCar : public Car {
public:
    // With such a car present EPlayRaceNIS starts at the car instead of at the origin; a plain Car
    // does not join this list.
    PlayerCar() { SimTest::VehicleStub::AddToList(VEHICLE_PLAYERS); }
};

// Replaces both hook tables with fakes that write to the shared log or answer from the static
// members below. The lambdas capture nothing, so whatever a test wants to vary has to be static
// and is set again for each test.
class MomentEventsTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // Saved before the tables are cleared, so that TearDown can put back what was there.
        mSavedCalls = Sim::gMomentEventCalls;
        mSavedPresentation = Sim::gPresentationCalls;
        // Empties the tables first, so a hook not set below stays null. The jump camera, split
        // screen, game mode and game-breaker hooks are left that way: a null one reads as "no",
        // and a test that needs one sets it itself.
        Sim::gMomentEventCalls = {};
        Sim::gPresentationCalls = {};
        Sim::MomentEventCalls& c = Sim::gMomentEventCalls;
        // Stands in for the type lookup. The numbers come back in the "AddRaceCars" and "Load" log
        // lines; a name outside the list gives 0, which EPlayRaceNIS takes as no type and does
        // nothing.
        Sim::gPresentationCalls.mNISTypeFromString = [](const char* t) {
            const struct {
                const char* name;
                int type;
            } types[] = {{"Intro", 1}, {"Moment", 5}, {"FinishCam", 12}, {"Replay", 14}};
            for (const auto& k : types)
                if (std::strcmp(t, k.name) == 0) return k.type;
            return 0;
        };
        Sim::gPresentationCalls.mTriggerPulse = [](float s) { Log("TriggerPulse " + Num(s)); };
        Sim::gPresentationCalls.mSetSoundControlState = [](bool on, int state, const char* why) {
            Log(std::string("SoundControlState ") + (on ? "on " : "off ") + std::to_string(state) + " " + why);
        };
        c.mSetGenericCameraToPlay = [](const char* n, int a, int b) {
            Log(std::string("GenericCamera '") + n + "' " + std::to_string(a) + " " + std::to_string(b));
        };
        // The fixture owns the cinematic and the event only borrows the pointer. A null sMade
        // after a fire therefore shows that the event stopped before asking for one.
        c.mCreateNISActivity = []() -> INIS* {
            sMade = std::make_unique<StartedCinematic>();
            return sMade.get();
        };
        c.mRacerCount = [] { return sRacers; };
        c.mSetRacerFlags = [](int racer, u32 bits) { Log("racer " + std::to_string(racer) + " flags " + std::to_string(bits)); };
        c.mPlayerOverCliff = [] { Log("PlayerOverCliff"); };
        // Knows one marker, 0x3A, at (1,2,3) facing -z. For another key it answers false and
        // leaves both vectors untouched.
        c.mFindMarker = [](u32 key, UMath::Vector3& p, UMath::Vector3& d) {
            if (key != 0x3A) return false;
            p = {1.0f, 2.0f, 3.0f};
            d = {0.0f, 0.0f, -1.0f};
            return true;
        };
        // A place unlike the marker's, the car's and the origin, so the logged start tells which
        // source the event used.
        c.mCrashPlace = [](HSIMABLE, UMath::Vector3& p, UMath::Vector3& d) {
            p = {9.0f, 0.0f, 9.0f};
            d = {-1.0f, 0.0f, 0.0f};
            return true;
        };
        c.mSendGamePlayMoment = [](const UMath::Vector4& p, const UMath::Vector4&, const UMath::Vector4&, u32 world,
                                   u32 key) { Log("moment " + Num(p.x) + " world " + std::to_string(world) + " key " + std::to_string(key)); };
        c.mSetCameraAction = [](int player, const char* a) { Log("SetAction " + std::to_string(player) + " " + a); };
        c.mStopSceneCameraControl = [](CAnimScene*) { Log("StopSceneCameraControl"); };
        // Without a mover it answers false and logs nothing, which is how the curtain test sees
        // that no fade took place.
        c.mSetPlayerViewFade = [](float, float, float, float a) {
            if (!sMover) return false;
            Log("fade " + Num(a));
            return true;
        };
        // Walks the zones as a chain: a null start gives the first, the first gives the second,
        // and the second gives null, which ends the caller's loop. Marking both zones thus needs
        // each found zone handed back as the new start.
        c.mFindZone = [](const UMath::Vector2& point, int type, void* after) -> void* {
            // Two zones of type 10 over the map point (5, -1), after a zone of another type.
            if (type != 10 || point.x != 5.0f || point.y != -1.0f) return nullptr;
            if (after == nullptr) return &sZones[0];
            return after == &sZones[0] ? &sZones[1] : nullptr;
        };
        // A zone is just the address of an int here, so the visited mark can be read straight from
        // sZones.
        c.mSetZoneVisited = [](void* zone, bool v) { *static_cast<int*>(zone) = v ? 1 : 0; };
        c.mFireTriggerEvents = [](u32 trigger, HSIMABLE) { Log("FireEvents " + std::to_string(trigger)); };
        c.mSetTriggerEnabled = [](u32 trigger, bool on) { Log((on ? "enable " : "disable ") + std::to_string(trigger)); };
        c.mBeginCarLoading = [] { Log("BeginLoading"); };
        c.mUpdateSelectionSets = [](bool f) { Log(std::string("UpdateSelectionSets ") + (f ? "1" : "0")); };
        c.mReloadTrack = [] { Log("ReloadTrack"); };
        // Statics outlive a test, so they return to their defaults here, whatever the test before
        // left in them.
        sRacers = 2;
        sMover = true;
        sZones[0] = sZones[1] = 0;
        // The random source is global state too. Starting it from its initial values makes the
        // first draws the same whatever the order of the tests.
        MomentEvents::RRandom::fastRandom = 0xF874AF01u;
        MomentEvents::RRandom::randSeed = 1u;
    }
    void TearDown() override {
        // Queues are emptied while the fakes are still installed: an event of the kRun sort acts
        // in its destructor, so one destroyed after the tables are restored would call the real
        // hooks.
        EventSys::ClearQueues(-1);
        // Being static, the cinematic would otherwise live on into the next test, where an event
        // would find it.
        sMade.reset();
        Sim::gMomentEventCalls = mSavedCalls;
        Sim::gPresentationCalls = mSavedPresentation;
        Fixture::TearDown();
    }
    // Fires and runs the event in one step, with load argument 3 and the movies "pre" and "post",
    // which the expected logs repeat. The flush is needed because the event acts only when the
    // queue runs it. A failed ASSERT leaves this helper, not the test that called it.
    static void FirePlayRaceNIS(const char* scene, const char* type, u32 marker = 0) {
        ASSERT_TRUE(MomentEvents::FirePlayRaceNIS(marker, scene, type, 0, 3, "pre", "post"));
        EventSys::Flush(EventSys::kQueueGeneral);
    }

    Sim::MomentEventCalls mSavedCalls;
    Sim::PresentationCalls mSavedPresentation;
    static inline std::unique_ptr<StartedCinematic> sMade;
    static inline int sRacers = 2;
    static inline bool sMover = true;
    static inline int sZones[2] = {};
};

// A fireable record is one word for the event and one for each field: EPlayRaceNIS has 7 fields,
// so 4 + 4 * 7 = 32 bytes. Events without a fire function state 4 however many words their class
// stores, as EFireRandomTrigger does with nine.
TEST(MomentEvents, DefinitionsHaveTheirFlagsFireAndRecordSizes) {
    struct Case {
        const char* name;
        u32 flags;
        bool fire;
        u32 record;
    } cases[] = {
        {"EPlayRaceNIS", kTexts, true, 32},        {"EPlayRecordedNIS", kTexts, true, 20},
        {"EPlayEndNIS", kTexts, true, 8},          {"EPlayRaceMovie", kTexts, true, 8},
        {"EPlayDriverNIS", 0, false, 4},           {"ETriggerMomentNIS", kTexts, true, 8},
        {"EMomentStrm", kTexts, true, 12},         {"ETriggerMomentDynamicNIS", kData, true, 4},
        {"ECinematicMoment", kTexts, true, 16},    {"EICECameraPause", kData, true, 4},
        {"EICECameraUnPause", kData, true, 4},     {"EICECarAttach", kData, true, 4},
        {"ECameraKillICE", kData, true, 4},        {"ECameraPhotoFinish", kData, true, 4},
        {"EMagicBlackCurtain", 0, false, 4},       {"EMagicBlackCurtainOff", 0, false, 4},
        {"EDynamicRegion", kData, true, 8},        {"EEnterBin", kData, true, 8},
        {"EWorldMapOnInTrigger", kData, true, 4},  {"EFireRandomTrigger", 0, false, 4},
        {"EFireTriggerRiredCondition", 0, false, 4}, {"EEnableTrigger", 0, false, 4},
        {"EDisableTrigger", 0, false, 4},          {"EProcessStimulus", kData, true, 16},
        {"EProcessAreaStimulus", kData, true, 20}, {"EFireEventTag", kData, true, 16},
        {"EResetSequencer", kData, true, 4},       {"EResetSystem", kData, true, 8},
        {"ECommitRenderAssets", 0, false, 4},      {"EUpdateSelectionSets", kData, true, 8},
        {"EDebugStartNextRace", 0, false, 4},      {"EDebugPrint", kTexts, true, 8},
        {"EDebugScreenMessage", kTexts, true, 20}, {"EExampleEvent", kTexts, true, 56},
        {"EAudioRigidBodyTest", 0, false, 4},      {"EAudioSmackableTest", 0, false, 4},
    };
    for (const Case& c : cases) {
        // Looked up by the hash of the name, as data does it; comparing the name found shows that
        // the hash led to the right definition.
        const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(c.name));
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_STREQ(d->mName, c.name);
        EXPECT_EQ(d->mFlags, c.flags) << c.name;
        EXPECT_EQ(d->mFire != nullptr, c.fire) << c.name;
        EXPECT_EQ(d->mRecordSize, c.record) << c.name;
        if (c.fire) {
            EXPECT_EQ(d->mRecordSize, 4 + 4 * d->mFieldCount) << c.name;
        }
    }
    // Copied texts (kind 3) and texts used in place (kind 2).
    const auto kind = [](const char* name, u32 field) {
        // Reads the definition without a null check, so the name must be a registered one and the
        // field within its count.
        return EventSys::Registry::LookupEvent(EventSys::Hash32(name))->mFields[field].mKind;
    };
    // These are the bits of the class's text mask: 0x66 has bits 1, 2, 5 and 6 set. Field 0, the
    // marker, is a plain word of kind 0.
    for (u32 f : {1u, 2u, 5u, 6u}) EXPECT_EQ(kind("EPlayRaceNIS", f), 3) << f;
    EXPECT_EQ(kind("EPlayRaceNIS", 0), 0);
    EXPECT_EQ(kind("EPlayEndNIS", 0), 3);
    EXPECT_EQ(kind("EMomentStrm", 0), 2);
    // The field's kind and the class's copy mask are separate settings: the definition says 2
    // here, while the constructor still copies the text because bit 0 of its copy mask is set.
    EXPECT_EQ(kind("ECinematicMoment", 0), 2);
    EXPECT_EQ(kind("EDebugPrint", 0), 3);
    // Field 10 is the highest of the three texts in the mask 0x421, which has bits 0, 5 and 10
    // set.
    EXPECT_EQ(kind("EExampleEvent", 10), 2);
}

// Playback and moments.

TEST_F(MomentEventsTest, PlayRaceNISDuringACinematicOrOfNoTypeDoesNothingNotEvenTheCamera) {
    {
        // Lives only to the end of this block, so the cases after it fail for their own reason and
        // not because a cinematic is running.
        NISTest::Cinematic running;
        FirePlayRaceNIS("INTRO01", "Intro");
        EXPECT_TRUE(gLog.empty());
    }
    FirePlayRaceNIS("INTRO01", "NoSuchType");
    // The type is valid here and the scene name empty, which alone is enough to stop the event.
    FirePlayRaceNIS("", "Intro");
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(sMade, nullptr);
}

TEST_F(MomentEventsTest, PlayRaceNISStartsAtTheOriginOrTheCarAndLoads) {
    FirePlayRaceNIS("INTRO01", "Intro");
    // Without a marker or a car the start is the origin, and its zero direction gives heading 1.
    // The whole order is checked: camera, race cars, both movies and the place come before the
    // load that starts playing.
    EXPECT_EQ(gLog, (std::vector<std::string>{"GenericCamera '' -1 0", "AddRaceCars 1 INTRO01", "pre pre", "post post",
                                              "StartLocation (0,0,0) 1", "Load 1 INTRO01 3 play"}));
    gLog.clear();
    // The cinematic made above must go first, since EPlayRaceNIS does nothing while one is
    // running.
    sMade.reset();
    PlayerCar car; // identity transform: facing (1, 0, 0)
    FirePlayRaceNIS("INTRO01", "Intro");
    // The heading is 1 - atan2(x, z) / (2 * pi). Facing (1,0,0), atan2(1, 0) is a quarter turn, so
    // 1 - 0.25 = 0.75.
    EXPECT_EQ(gLog.at(4), "StartLocation (0,0,0) 0.75");
    gLog.clear();
    sMade.reset();
    FirePlayRaceNIS("INTRO01", "Intro", 0x3A); // the marker's place: facing -z
    // Facing (0,0,-1) is half a turn, so the heading is 0.5. The marker wins over the car, which
    // is still in the list.
    EXPECT_EQ(gLog.at(4), "StartLocation (1,2,3) " + Num(1.0f - std::atan2(0.0f, -1.0f) * 0.15915494f));
}

TEST_F(MomentEventsTest, CliffFinishCameraMarksRacerZeroAndPlaysNothing) {
    PlayerCar car;
    // The marker key is a valid one on purpose: in the second half the start is still the car's
    // (0,0,0) and not the marker's (1,2,3), which shows that the key was dropped.
    FirePlayRaceNIS("FINISHCAMCLIFF", "FinishCam", 0x3A);
    // Bit 8 (256) is set on racer 0 and the cliff hook is called. Not even the generic camera is
    // reset, as the event ends before that step.
    EXPECT_EQ(gLog, (std::vector<std::string>{"racer 0 flags 256", "PlayerOverCliff"}));
    EXPECT_EQ(sMade, nullptr);
    gLog.clear();
    sRacers = 0; // no racer: the finish camera plays, its marker cleared, no race cars
    FirePlayRaceNIS("FINISHCAMCLIFF", "FinishCam", 0x3A);
    EXPECT_EQ(gLog, (std::vector<std::string>{"GenericCamera '' -1 0", "pre pre", "post post",
                                              "StartLocation (0,0,0) 0.75", "Load 12 FINISHCAMCLIFF 3 play"}));
}

TEST_F(MomentEventsTest, ReplayTakesTheCrashPlaceAndMomentsNeedTheJumpCamera) {
    PlayerCar car;
    PlayerTest::LocalPlayer player(&car);
    FirePlayRaceNIS("CRASH", "Replay", 0x3A);
    EXPECT_EQ(gLog.at(3), "StartLocation (9,0,9) " + Num(1.0f - std::atan2(-1.0f, 0.0f) * 0.15915494f));
    gLog.clear();
    sMade.reset();
    FirePlayRaceNIS("JUMP", "Moment"); // jump camera off
    EXPECT_TRUE(gLog.empty());
    Sim::gMomentEventCalls.mJumpCameraOn = [] { return true; };
    Sim::gMomentEventCalls.mSplitScreen = [] { return true; };
    FirePlayRaceNIS("JUMP", "Moment");
    EXPECT_TRUE(gLog.empty());
    // With the hook null again the game counts as not split, so only the jump camera's answer is
    // left and the scene loads.
    Sim::gMomentEventCalls.mSplitScreen = nullptr;
    FirePlayRaceNIS("JUMP", "Moment");
    EXPECT_EQ(gLog.back(), "Load 5 JUMP 3 play");
}

// A moment scene plays under the jump camera only: each of the four gates
// alone keeps it from loading.
TEST_F(MomentEventsTest, AMomentSceneIsHeldBackByEachOfItsGates) {
    PlayerCar car;
    PlayerTest::LocalPlayer player(&car);
    // Static because the lambdas capture nothing; the loop sets all four for each case, so no
    // value carries over from the case before.
    static bool sJump, sSplit, sMode9, sBreaker;
    Sim::gMomentEventCalls.mJumpCameraOn = [] { return sJump; };
    Sim::gMomentEventCalls.mSplitScreen = [] { return sSplit; };
    Sim::gMomentEventCalls.mFEGameMode9 = [] { return sMode9; };
    Sim::gMomentEventCalls.mGameBreakerCameraActive = [] { return sBreaker; };
    // The first row opens all the gates and each later row changes exactly one of them, so a scene
    // that stays unloaded is held back by that gate alone.
    const struct {
        const char* mCase;
        bool mJump, mSplit, mMode9, mBreaker, mPlays;
    } cases[] = {{"every gate open", true, false, false, false, true},
                 {"jump camera off", false, false, false, false, false},
                 {"split screen", true, true, false, false, false},
                 {"front-end game mode 9", true, false, true, false, false},
                 {"game-breaker camera", true, false, false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mCase);
        sJump = c.mJump, sSplit = c.mSplit, sMode9 = c.mMode9, sBreaker = c.mBreaker;
        gLog.clear();
        sMade.reset();
        FirePlayRaceNIS("JUMP", "Moment");
        // The message after the else branch reads gLog.front(), which is evaluated only when the
        // check fails, that is when the log has a line.
        if (c.mPlays) EXPECT_EQ(gLog.back(), "Load 5 JUMP 3 play");
        else EXPECT_TRUE(gLog.empty()) << gLog.front();
    }
}

TEST_F(MomentEventsTest, PlayEndNISGivesAPlayRaceNISLaterInTheSameFlush) {
    const char* scene = "OUTRO01";
    // EPlayEndNIS plays nothing itself: when it runs it queues an EPlayRaceNIS, which the same
    // flush then reaches. That second event has type Intro, no marker, load argument 0 and empty
    // movie names.
    FireAndRun(std::move(Record("EPlayEndNIS").Put(TextWord(scene))), Context(0));
    EXPECT_EQ(gLog, (std::vector<std::string>{"GenericCamera '' -1 0", "AddRaceCars 1 OUTRO01", "pre ", "post ",
                                              "StartLocation (0,0,0) 1", "Load 1 OUTRO01 0 play"}));
}

TEST_F(MomentEventsTest, MomentStreamSendsTheNamesKeyWhenItsOwnIsZero) {
    // This event uses its text in place, so the name has to stay valid until the queue has run; a
    // static array does.
    static const char kName[] = "BIGJUMP";
    EventSys::DynamicData context = Context(0);
    // User word 0 is the x of the position, the one coordinate that the fake writes to the log.
    context.mUser.SetFloat(0, 4.5f);
    context.mUser.SetWord(eventsys_user_dynamicdata::kWorldId, 77);
    FireAndRun(std::move(Record("EMomentStrm").Put(TextWord(kName)).Put(0u)), context);
    // With neither a name nor a key the moment is still sent, with key 0; a null name is not
    // hashed.
    FireAndRun(std::move(Record("EMomentStrm").Put(0u).Put(0u)), context);
    FireAndRun(std::move(Record("EMomentStrm").Put(TextWord(kName)).Put(12u)), context);
    EXPECT_EQ(gLog, (std::vector<std::string>{"moment 4.5 world 77 key " + std::to_string(Attrib::StringToKey(kName)),
                                              "moment 4.5 world 77 key 0", "moment 4.5 world 77 key 12"}));
}

// Cameras.

TEST_F(MomentEventsTest, CinematicMomentAndPhotoFinishActInASinglePlayerGameOnly) {
    static const char kTrack[] = "JUMPCAM";
    const Record moment = std::move(Record("ECinematicMoment").Put(TextWord(kTrack)).Put(2).Put(3));
    const Record photo("ECameraPhotoFinish");
    {
        // One local player makes this a single-player game; the second one further down turns it
        // into split screen, and both leave at the end of the block.
        Player one;
        FireAndRun(moment, Context(0));
        FireAndRun(photo, Context(0));
        EXPECT_EQ(gLog, (std::vector<std::string>{"GenericCamera 'JUMPCAM' 2 3", "SetAction 1 CDActionIce",
                                                  "TriggerPulse 0", "SoundControlState off 1 ECameraPhotoFinish"}));
        gLog.clear();
        // Three racers stop the photo finish, while the two set by the fixture let it through.
        sRacers = 3;
        FireAndRun(photo, Context(0));
        EXPECT_TRUE(gLog.empty());
        // Back to two, so that the second player is the only reason left for the silence that
        // follows.
        sRacers = 2;
        Player two; // split screen
        FireAndRun(moment, Context(0));
        FireAndRun(photo, Context(0));
        EXPECT_TRUE(gLog.empty());
    }
    FireAndRun(moment, Context(0)); // no local player
    EXPECT_TRUE(gLog.empty());
}

TEST_F(MomentEventsTest, KillICEStopsAPlayingScenesCameraOnly) {
    class Scened : public NISTest::Cinematic {
    public:
        using NISTest::Cinematic::Cinematic;
        // A made-up address that only has to be non-null. It must not be dereferenced; the fake
        // that receives it ignores it.
        CAnimScene* GetAnimScene() const override { return reinterpret_cast<CAnimScene*>(uintptr_t(0x5CE0)); }
    };
    const Record kill("ECameraKillICE");
    {
        // This cinematic has a scene as well but is not playing, so having a scene is not enough
        // for the event to act.
        Scened loaded(false);
        FireAndRun(kill, Context(0));
        EXPECT_TRUE(gLog.empty());
    }
    Scened playing(true);
    FireAndRun(kill, Context(0));
    EXPECT_EQ(gLog, std::vector<std::string>{"StopSceneCameraControl"});
}

TEST_F(MomentEventsTest, BlackCurtainSetsTheFadeAndNothingWithoutAMover) {
    // Code-only events have no record to fire from, so they are queued directly. The extra
    // parentheses keep the commas of the template arguments from splitting the macro's own
    // arguments.
    ASSERT_NE((Queue<EMagicBlackCurtain>(std::array<u32, 0>{}, std::array<const char*, 0>{}, EventSys::DynamicData{})), nullptr);
    ASSERT_NE((Queue<EMagicBlackCurtainOff>(std::array<u32, 0>{}, std::array<const char*, 0>{}, EventSys::DynamicData{})), nullptr);
    // No flush has run yet: a kFired event acts in its constructor.
    EXPECT_EQ(gLog, (std::vector<std::string>{"fade 1", "fade 0"})); // as they are fired
    gLog.clear();
    sMover = false;
    Queue<EMagicBlackCurtain>(std::array<u32, 0>{}, std::array<const char*, 0>{}, EventSys::DynamicData{});
    // The mover is back before the flush, so an event that put its fade off until the run would
    // show up in the log.
    sMover = true;
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_TRUE(gLog.empty()); // not remembered for later
}

// Regions and triggers.

TEST_F(MomentEventsTest, DynamicRegionMarksEveryZoneOverThePoint) {
    EventSys::DynamicData context = Context(0);
    // A world position (x, y, z) becomes the map point (z, -x): (1, 0, 5) gives (5, -1), the only
    // point at which the fake has zones.
    context.mUser.SetVector4(eventsys_user_dynamicdata::kPosition, UMath::Vector4{1.0f, 0.0f, 5.0f, 1.0f});
    FireAndRun(std::move(Record("EDynamicRegion").Put(1)), context);
    EXPECT_EQ(sZones[0], 1);
    EXPECT_EQ(sZones[1], 1);
    // A zero field clears the mark of the same zones, so the event works both ways.
    FireAndRun(std::move(Record("EDynamicRegion").Put(0)), context);
    EXPECT_EQ(sZones[0] + sZones[1], 0);
    context.mUser.SetVector4(eventsys_user_dynamicdata::kPosition, UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    FireAndRun(std::move(Record("EDynamicRegion").Put(1)), context); // in no zone
    EXPECT_EQ(sZones[0] + sZones[1], 0);
}

TEST_F(MomentEventsTest, RandomSourceAndRandomTrigger) {
    // The product is 0xF874AF01 * 1. Bits 8 to 23 of it are 0x74AF, the result, and the low 16
    // bits, 0xAF01, stay as the new state. The next draw is therefore 0xAF01 >> 8 = 0xAF.
    EXPECT_EQ(MomentEvents::RRandom::Fixed(), 0x74AFu);
    EXPECT_EQ(MomentEvents::RRandom::fastRandom, 0xAF01u);
    EXPECT_EQ(MomentEvents::RRandom::Fixed(), 0xAFu);
    // x = 60 (a draw of 60% of 65536) with four weights of 25 picks the third.
    const auto fire = [](u32 draw, float w) {
        // Prepares the source so that the next Fixed() returns exactly this draw: shifted up by 8
        // and multiplied by 1, it is what bits 8 to 23 hold. The draw has to fit in 16 bits.
        MomentEvents::RRandom::fastRandom = draw << 8;
        MomentEvents::RRandom::randSeed = 1;
        const float fw = w;
        const u32 wb = std::bit_cast<u32>(fw);
        Queue<EFireRandomTrigger>(std::array<u32, 9>{11, wb, 22, wb, 33, wb, 44, wb, 0}, std::array<const char*, 9>{},
                                  EventSys::DynamicData{});
        EventSys::Flush(EventSys::kQueueGeneral);
    };
    // The weights add up to 25, 50, 75 and 100. A value of 60 is past the second sum and below the
    // third, so trigger 33 fires.
    fire(39322, 25.0f); // 39322 / 65536 = 60.0%
    fire(39322, 10.0f); // the weights sum to 40: none
    EXPECT_EQ(gLog, std::vector<std::string>{"FireEvents 33"});
}

TEST_F(MomentEventsTest, SpeedConditionAtTheThresholdFiresNeitherWay) {
    class Moving : public Body {
    public:
        using Body::Body;
        const UMath::Vector3& GetLinearVelocity() const override { return mV; }
        // The speed is the length of this vector: sqrt(36 + 64) = 10.
        UMath::Vector3 mV{6.0f, 8.0f, 0.0f}; // 10 m/s
    };
    Car car;
    car.mBody = std::make_unique<Moving>(&car);
    const auto fire = [&](float threshold, u32 below) {
        // The car goes in by its handle and is found again when the queue runs, so it has to be
        // alive at the flush just below.
        Queue<EFireTriggerRiredCondition>(std::array<u32, 4>{5, std::bit_cast<u32>(threshold), below, car.Key()},
                                          std::array<const char*, 4>{}, EventSys::DynamicData{});
        EventSys::Flush(EventSys::kQueueGeneral);
    };
    // Both comparisons are strict: a speed of 10 is neither below 10 nor above it.
    fire(10.0f, 1);
    fire(10.0f, 0);
    EXPECT_TRUE(gLog.empty());
    // Of these three the first two fire, since 10 is below 11 and above 9; the last asks for a
    // speed below 9 and stays silent.
    fire(11.0f, 1);
    fire(9.0f, 0);
    fire(9.0f, 1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"FireEvents 5", "FireEvents 5"}));
}

// Gameplay.

TEST_F(MomentEventsTest, GameplayJobsRunWhenTheQueueRuns) {
    Queue<ECommitRenderAssets>(std::array<u32, 0>{}, std::array<const char*, 0>{}, EventSys::DynamicData{});
    Queue<EDebugStartNextRace>(std::array<u32, 0>{}, std::array<const char*, 0>{}, EventSys::DynamicData{});
    // The word is 2 and the log shows 1: a value other than 0 reaches the hook as true.
    EventSys::FireEvent(Record("EUpdateSelectionSets").Put(2u).Data(), nullptr, false);
    EXPECT_TRUE(gLog.empty());
    EventSys::Flush(EventSys::kQueueGeneral);
    // The jobs run in the order in which they were queued, whether made by code or fired from
    // data.
    EXPECT_EQ(gLog, (std::vector<std::string>{"BeginLoading", "ReloadTrack", "UpdateSelectionSets 1"}));
}

// Stimuli, tags and resets.

u32 Key(const char* name) { return EventSys::Hash32(name).GetValue(); }
const u32 kMarkKey = stringhash32(SeqTest::kMarkName);

// A world model with an engine of its own at a place.
class SequencedModel : public Model {
public:
    // The model only lends the engine, which the fixture owns and releases. Left null, it is a
    // model without a sequencer.
    EventSequencer::Engine* GetEventSequencer() override { return mEngine; }
    EventSequencer::Engine* mEngine = nullptr;
};

// Adds one engine with two systems of identical layout, so a test can tell a stimulus that reached
// one system from one that reached both. A system starts in "off" and moves to "lit" on "on".
class SequencerEventsTest : public MomentEventsTest {
protected:
    void SetUp() override {
        MomentEventsTest::SetUp();
        // The sequencer must be set up before engines are registered, and they must be registered
        // before one can be created by name.
        EventSequencer::Init(EventSequencer::kDefaultCapacity, false);
        SeqTest::LowMemory::Reset();
        SeqTest::RegisterMark();
        SeqTest::Marks().clear();
        // "Lamp": systems "main" and "aux", each "off" answering "on" with
        // "lit", whose endless action marks 7 on the tag "ping".
        kltools::EventSeqBuilder b;
        const u32 list = b.AddEventList({{kMarkKey, SeqTest::U32Bytes({7})}});
        const u32 glow = b.AddAction(-1.0f, {{Key("ping"), list}}, {});
        const u32 off = b.AddState({{Key("on"), Key("lit"), 0}});
        const u32 lit = b.AddState({}, glow);
        const u32 sys = b.AddSystem(Key("off"), Key("off"), {{Key("off"), off}, {Key("lit"), lit}});
        b.AddEngine("Lamp", {{Key("main"), sys}, {Key("aux"), sys}});
        std::vector<u8> bytes = b.Block();
        // The local vector is gone when SetUp returns, so the engines are registered from a copy
        // that outlives it.
        ASSERT_GT(EventSequencer::RegisterEngines(SeqTest::LowMemory::Copy(bytes), u32(bytes.size())), 0u);
        mEngine = EventSequencer::Create(nullptr, EventSys::Hash32("Lamp"), 0.0f, 1.0f);
        ASSERT_NE(mEngine, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT ended SetUp early, in which case there is no engine to
        // release.
        if (mEngine != nullptr) mEngine->Release();
        MomentEventsTest::TearDown();
    }
    // FindSystem's result is used unchecked, so the name must be "main" or "aux".
    u32 State(const char* system) const { return mEngine->FindSystem(EventSys::Hash32(system))->GetStateKey(); }
    // Builds the context of an event fired from one of the engine's own systems. The handle lets
    // the event find the engine again, and the system key is what "this" stands for.
    EventSys::DynamicData Fired(const char* system) const {
        EventSys::DynamicData d;
        d.mEngineHandle = mEngine->GetHandle();
        d.mSystemKey = Key(system);
        return d;
    }
    // The mode is passed as the hash of its name, not as the enum value; the event translates it
    // when it runs.
    static Record Stimulus(const char* system, u32 mode) {
        return std::move(Record("EProcessStimulus").Put(Key(system)).Put(Key("on")).Put(mode));
    }

    EventSequencer::Engine* mEngine = nullptr;
};

TEST_F(SequencerEventsTest, StimulusForThisReachesTheFiringSystemAndHandleZeroNothing) {
    FireAndRun(Stimulus("this", Key("QUEUE_ALLOW")), EventSys::DynamicData{}); // a trigger box: no engine
    EXPECT_EQ(State("aux"), Key("off"));
    FireAndRun(Stimulus("this", 0), Fired("aux")); // mode key 0: QUEUE_ALLOW
    EXPECT_EQ(State("aux"), Key("lit"));
    EXPECT_EQ(State("main"), Key("off"));
}

TEST_F(SequencerEventsTest, StimulusWithAnUnknownModeIsIgnored) {
    // The context holds a live engine and "main" exists, so the unknown mode is the only reason
    // for nothing to happen.
    FireAndRun(Stimulus("main", Key("QUEUE_SOMETIMES")), Fired("aux"));
    EXPECT_EQ(State("main"), Key("off"));
    EXPECT_EQ(SequencerEvents::QueueModeFromKey(Key("QUEUE_ABORT")), EventSequencer::QUEUE_ABORT);
    EXPECT_EQ(SequencerEvents::QueueModeFromKey(0), EventSequencer::QUEUE_ALLOW);
    FireAndRun(std::move(Record("EProcessStimulus").Put(0u).Put(Key("on")).Put(Key("QUEUE_FLUSH"))), Fired("aux"));
    EXPECT_EQ(State("main"), Key("lit")); // system 0: every system
    EXPECT_EQ(State("aux"), Key("lit"));
}

TEST_F(SequencerEventsTest, AreaStimulusLeavesOutAModelExactlyAtTheRadius) {
    SequencedModel near, edge, none;
    // Both models share one engine, so a hit on either shows in the same state. That is why the
    // model at the radius has to be tried again on its own further down.
    near.mEngine = mEngine;
    near.mTransform.v3 = {3.0f, 0.0f, 0.0f, 1.0f};
    edge.mEngine = mEngine;
    edge.mTransform.v3 = {0.0f, 0.0f, 10.0f, 1.0f};
    none.mTransform.v3 = {1.0f, 0.0f, 0.0f, 1.0f}; // no engine
    const auto area = [](float radius) {
        return std::move(Record("EProcessAreaStimulus").Put(Key("main")).Put(Key("on")).Put(Key("QUEUE_ALLOW")).Put(radius));
    };
    // Fired without a context, the area lies around the origin: the model at distance 3 is
    // reached, and only the system named in the record changes.
    EventSys::FireEvent(area(10.0f).Data(), nullptr, false);
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(State("main"), Key("lit"));
    EXPECT_EQ(State("aux"), Key("off"));
    // Puts the systems back to "off", so that a later "lit" could only come from the second
    // firing.
    mEngine->Reset(0.0f);
    edge.mTransform.v3 = {0.0f, 0.0f, 10.0f, 1.0f};
    // Taking the engine from the near model leaves one candidate at exactly 10. It is not reached,
    // so a model must be strictly nearer than the radius.
    near.mEngine = nullptr;
    FireAndRun(area(10.0f), EventSys::DynamicData{}); // only the model at exactly 10
    EXPECT_EQ(State("main"), Key("off"));
    FireAndRun(area(0.0f), EventSys::DynamicData{});
    EXPECT_EQ(State("main"), Key("off"));
}

TEST_F(SequencerEventsTest, EventTagWhenTwoDoesNothingAndWhenOneUsesTheFiringContext) {
    // Only the action of "lit" carries the "ping" tag, so the system has to be in that state
    // before a tag can produce a mark.
    mEngine->FindSystem(EventSys::Hash32("main"))->ProcessStimulus(EventSys::Hash32("on"), 0.0f, nullptr,
                                                                     EventSequencer::QUEUE_ALLOW);
    ASSERT_EQ(State("main"), Key("lit"));
    EventSys::DynamicData context = Fired("main");
    context.mUser.SetWord(5, 111);
    // The second field says when the tag fires: 0 at once, 1 when the queue runs, and 2 not at
    // all.
    const auto tag = [](s32 when) { return std::move(Record("EFireEventTag").Put(Key("ping")).Put(when).Put(0)); };
    EventSys::FireEvent(tag(2).Data(), &context, false);
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_TRUE(SeqTest::Marks().empty());
    EventSys::FireEvent(tag(0).Data(), &context, false);
    EXPECT_EQ(SeqTest::Marks().size(), 1u); // as it is fired
    EventSys::FireEvent(tag(1).Data(), &context, false);
    // Changed after the firing but before the run. The mark below still shows 111, because the
    // event took its own copy of the context when it was made.
    context.mUser.SetWord(5, 222);
    EXPECT_EQ(SeqTest::Marks().size(), 1u);
    EventSys::Flush(EventSys::kQueueGeneral);
    ASSERT_EQ(SeqTest::Marks().size(), 2u);
    EXPECT_EQ(SeqTest::Marks()[1].mContext.mUser.GetWord(5), 111u);
    // The 7 is the value written into the event list in SetUp, so the mark came through the
    // engine's own data.
    EXPECT_EQ(SeqTest::Marks()[1].mValue, 7u);
}

TEST_F(SequencerEventsTest, ResetsFindTheirEngineAndSystem) {
    // Sent to the engine and not to one system, so both become "lit" and each reset below has
    // something to undo.
    mEngine->ProcessStimulus(EventSys::Hash32("on"), 0.0f, nullptr, EventSequencer::QUEUE_ALLOW);
    FireAndRun(Record("EResetSequencer"), EventSys::DynamicData{}); // a trigger box: nothing
    EXPECT_EQ(State("main"), Key("lit"));
    FireAndRun(std::move(Record("EResetSystem").Put(Key("this"))), Fired("aux"));
    EXPECT_EQ(State("aux"), Key("off"));
    EXPECT_EQ(State("main"), Key("lit"));
    // "aux" is already "off" and is the firing system, yet "main" goes back too: this event resets
    // the whole engine.
    FireAndRun(Record("EResetSequencer"), Fired("aux"));
    EXPECT_EQ(State("main"), Key("off"));
}

TEST_F(SequencerEventsTest, TheStartLightsReachAStartLightSequenceAroundTheOrigin) {
    SequencedModel gantry;
    gantry.mEngine = mEngine;
    // About 303 from the origin (the root of 1600 + 4 + 90000), well inside the radius of 10000
    // used below.
    gantry.mTransform.v3 = {40.0f, 2.0f, -300.0f, 1.0f};
    // The call from code returns true once the event is queued; the stimulus itself waits for the
    // flush, so the state right after it is still "off".
    ASSERT_TRUE(SequencerEvents::FireAreaStimulus(Key("main"), Key("on"), Key("QUEUE_ALLOW"), 10000.0f, UMath::Vector3{}));
    EXPECT_EQ(State("main"), Key("off")); // later in the same flush
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(State("main"), Key("lit"));
}

} // namespace moment_events_test
