// The cinematic events: their definitions, and what each asks of the car's
// cinematic interfaces, the running cinematic and the cinematic hook table
// when fired from a stored record and run.
#include "sim/events/catalogue_internal.h"
#include "sim/events/catalogue_test_support.h"
#include "sim/events/nis_events.h"

#include "foundation/base/name_hash.h"
#include "sim/iface/attachment_system.h"
#include "sim/iface/nis.h"
#include "sim/iface/nis_car_control.h"
#include "sim/iface/nis_event_calls.h"
#include "sim/iface/nis_test_support.h"
#include "sim/iface/presentation_calls.h"
#include "sim/sim/sim_service.h"
#include "sim/sim/sim_world_packets.h"
#include "tools/events/event_record_writer.h"

#include <cstring>

#include <gtest/gtest.h>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace nis_events_test {

using namespace CatalogueTest;
using EventSys::kEventFireable;
using EventSys::kEventHasReferences;
using EventSys::kEventScriptable;

// Fires events from records built by hand and compares what they ask for with an expected list of
// texts. A record goes to FireAndRun with a context that names a car or none; the event then calls
// the car's interfaces, the running cinematic or a function of the hook tables, and the test
// doubles behind these append a line to gLog in call order. An empty log shows that an event did
// nothing, so gLog has to be cleared between cases that share a test. Placed effects go to
// gEffects instead. The fixture swaps the hook tables in and out around a test, so a test may
// replace single hooks.
constexpr u32 kData = kEventFireable | kEventScriptable;
// For events with a text field: their record holds the address of a text, not just plain numbers.
// The names given this value below are the ones whose field kinds the definitions test looks up.
constexpr u32 kTexts = kData | kEventHasReferences;

// The setters log their arguments and change nothing, and the getters return fixed values, so no
// case depends on what an earlier one set.
class Control : public INISCarControl {
public:
    explicit Control(UCOM::Object* owner) : INISCarControl(owner) {}
    float GetBurnout() const override { return 0.0f; }
    void SetBurnout(float s) override { Log("SetBurnout " + Num(s)); }
    // The two flags are logged as adjacent digits, so "10" means the first is on and the second
    // off.
    void SetBrakeLock(bool f, bool r) override { Log(std::string("SetBrakeLock ") + (f ? "1" : "0") + (r ? "1" : "0")); }
    void SetConstraintAngle(float a) override { Log("SetConstraintAngle " + Num(a)); }
    void SetSteering(float t, float b) override { Log("SetSteering " + Num(t) + " " + Num(b)); }
    bool SetNISPosition(const UMath::Matrix4&, bool, float) override { return true; }
    void RestoreState() override {}
    void FullAnimationControl(int m) override { Log("FullAnimationControl " + std::to_string(m)); }
    bool IsUnderFullAnimationControl() const override { return false; }
    void SetAnimPitch(float a, float b) override { Log("SetAnimPitch " + Num(a) + " " + Num(b)); }
    void SetAnimRoll(float a, float b) override { Log("SetAnimRoll " + Num(a) + " " + Num(b)); }
    void SetAnimShake(float a, float b, float c, float d) override {
        Log("SetAnimShake " + Num(a) + " " + Num(b) + " " + Num(c) + " " + Num(d));
    }
    float GetAnimPitch() const override { return 0.0f; }
    float GetAnimRoll() const override { return 0.0f; }
    float GetAnimShake() const override { return 0.0f; }
};

// Kept apart from Control because the damage reset is an interface of its own: ENISCarDamageReset
// and ENISReattach reach it without the cinematic control logging anything.
class DamageReset : public IDamageReset {
public:
    explicit DamageReset(UCOM::Object* owner) : IDamageReset(owner) {}
    void ResetDamage() override { Log("ResetDamage"); }
};

// A cinematic car: the catalogue's car with the spline chassis' control, a
// damage reset and logged lights and animation.
class NISCar : public Car {
public:
    // The light group is logged in decimal, so group 0x7000 appears as 28672 in the expected
    // texts.
    void GlareOn(unsigned l) override { Log("GlareOn " + std::to_string(l)); }
    void GlareOff(unsigned l) override { Log("GlareOff " + std::to_string(l)); }
    void SetAnimating(bool on) override { Log(std::string("SetAnimating ") + (on ? "1" : "0")); }
    // Both members hand this car to their interface base as the owner, which ties them to it. The
    // Car base is built before them and destroyed after them, so the owner outlives its
    // interfaces.
    Control mControl{this};
    DamageReset mReset{this};
};

// A running cinematic with or without an animation scene, logging what the events ask of it.
class Cinematic : public NISTest::Cinematic {
public:
    // Events find this cinematic while the object lives, so a test controls its presence by scope.
    // A null scene stands for a cinematic that runs without an animation scene.
    explicit Cinematic(CAnimScene* scene) : mScene(scene) {}
    void Pause() override { Log("Pause"); }
    void UnPause() override { Log("UnPause"); }
    void SetDrawHud(bool on) override { Log(std::string("SetDrawHud ") + (on ? "1" : "0")); }
    CAnimScene* GetAnimScene() const override { return mScene; }
    void StartRaceCountdown(bool on) override { Log(std::string("StartRaceCountdown ") + (on ? "1" : "0")); }

    // Not owned: it is either null or the marker kScene.
    CAnimScene* mScene;
};

// A made-up address that serves as an identity. The hooks of this test compare it or ignore it; it
// must not be handed to code that reads a scene.
CAnimScene* const kScene = reinterpret_cast<CAnimScene*>(uintptr_t(0x5CE0));

// A text of the loaded data as a record's text field holds it (a 32-bit address).
u32 TextWord(const char* text) {
    Ptr32<const char> p;
    p.SetRaw(0);
    // A record has 32 bits for the address, so the text must lie low in memory. That is why the
    // tests pass static arrays: a local array would sit on the stack, which a 64-bit process
    // usually has far above 4 GB.
    EXPECT_TRUE(p.TrySet(text)) << "test texts live below 4 GB";
    return p.Raw();
}

// Gives a test hook tables that log. SetUp saves the tables, resets them and fills in the hooks
// the events need; a test may then overwrite a hook, as TearDown puts the saved tables back.
class NISEventsTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        mSavedNIS = Sim::gNISEventCalls;
        mSavedPresentation = Sim::gPresentationCalls;
        // Reset after saving, so that a hook left behind by other code cannot answer in a test.
        Sim::gNISEventCalls = {};
        Sim::gPresentationCalls = {};
        Sim::NISEventCalls& c = Sim::gNISEventCalls;
        // Answers for world id 7 and gives -1 for others, so an event that asks with the wrong id
        // sees no loaded car and the hide and show lines fail to appear.
        c.mCarRenderState = [](u32 world) { return world == 7 ? sRenderState : -1; };
        // -1 means no such slot. strcmp cannot take null, so a record without a name also checks
        // that the event stops before it asks for the slot.
        c.mCarSlotFromName = [](const char* name) { return std::strcmp(name, "SPOILER") == 0 ? 44 : -1; };
        c.mCarRenderHidePart = [](u32, int slot, bool hide) { Log((hide ? "HidePart " : "ShowPart ") + std::to_string(slot)); };
        // Logs a different text for an unexpected scene, so the comparison fails visibly when the
        // event passes on something other than the running cinematic's scene.
        c.mEnableAICarControl = [](CAnimScene* scene, IVehicle*) { Log(scene == kScene ? "EnableAICarControl" : "wrong scene"); };
        c.mResetCarAnimState = [](IVehicle*) { Log("ResetCarAnimState"); };
        c.mForceSceneryDetail = [](int level) { Log("detail " + std::to_string(level)); };
        // Logs the first and last of the six values, enough to show that they arrive in order from
        // the record's fourth word on.
        c.mSetShaperLight = [](int rig, int light, const Sim::NISShaperLight& v) {
            Log("rig " + std::to_string(rig) + " light " + std::to_string(light) + (v.mOn ? " on " : " off ") + Num(v.mValues[0]) +
                ".." + Num(v.mValues[5]));
        };
        // Hands out the writable array itself, so the event's changes can be read back from
        // sSilver. Other materials are reported as not found.
        c.mLightMaterialValues = [](u32 key) { return key == bStringHash("METPAINTSILVER") ? sSilver : nullptr; };
        c.mNukeSmackables = [](const UMath::Vector3& centre, float radius) { Log("nuke " + Vec(centre) + " " + Num(radius)); };
        c.mEnableBarrierSceneryGroup = [](const char* name, bool) { Log(std::string("enable ") + name); };
        c.mDisableSceneryGroup = [](u32) { Log("disable"); };
        c.mSetStopMotion = [](CAnimScene*, bool on) { Log(std::string("stop motion ") + (on ? "1" : "0") + ", frame 0"); };
        c.mSetCharacterVisible = [](CAnimScene*, const char* name, bool) { return std::strcmp(name, "FlagGirl") == 0; };
        Sim::gMessageCalls.mCommandRacerStart = [](HSIMABLE, float delay) { Log("MCommandRacerStart " + Num(delay)); };
        sRenderState = 2;
        // The values are 0.5, 1.5 and so on to 7.5, each different, so a write to the wrong index
        // shows. Both statics are set again here because they outlive the fixture object.
        for (int i = 0; i < 8; ++i) sSilver[i] = 0.5f + float(i);
    }
    void TearDown() override {
        Sim::gNISEventCalls = mSavedNIS;
        // Undone in the reverse order of SetUp: this fixture's tables first, then the base
        // fixture.
        Sim::gPresentationCalls = mSavedPresentation;
        Fixture::TearDown();
    }
    Sim::NISEventCalls mSavedNIS;
    Sim::PresentationCalls mSavedPresentation;
    // Static, because the hooks are lambdas without captures and could not reach a member of the
    // fixture object.
    static inline int sRenderState = 2;
    static inline float sSilver[8] = {};
};

// Needs no fixture, since it reads the registry and fires nothing.
TEST(NISEvents, DefinitionsHaveTheirFlagsFireAndRecordSizes) {
    // An event that does nothing when fired, such as ENISBloomScale, still expects a fire
    // function, because stored data may name it. The last four rows expect flags 0 and no fire
    // function.
    struct Case {
        const char* name;
        u32 flags;
        bool fire;
        u32 fields;
    } cases[] = {
        {"ENISAeroDynamics", kData, true, 1},     {"ENISBrakelock", kData, true, 2},
        {"ENISBurnout", kData, true, 1},          {"ENISCarDamage", kData, true, 0},
        {"ENISCarDamageReset", kData, true, 0},   {"ENISCarFullyAnimated", kData, true, 1},
        {"ENISCarPitch", kData, true, 2},         {"ENISCarRoll", kData, true, 2},
        {"ENISCarShake", kData, true, 4},         {"ENISConstraint", kData, true, 1},
        {"ENISSteering", kData, true, 2},         {"ENISCopCarDoors", kData, true, 4},
        {"ENISLights", kData, true, 2},           {"ENISNeutralRev", kData, true, 3},
        {"ENISNitro", kData, true, 1},            {"ENISCarHidePart", kTexts, true, 2},
        {"ENISCarSmokeOverride", kData, true, 3}, {"ENISDetach", kData, true, 1},
        {"ENISReattach", kData, true, 1},         {"ENISReleaseCarControl", kData, true, 0},
        {"ENISLightMaterial", kData, true, 9},    {"ENISVisualLook", kData, true, 6},
        {"ENISLightRigs", kData, true, 9},        {"ENISCopLights", kData, true, 5},
        {"ENISSpotLight", kData, true, 2},        {"ENISScreenFlash", kData, true, 1},
        {"ENISPixelate", kData, true, 3},         {"ENISRain", kData, true, 1},
        {"ENISDetail", kData, true, 1},           {"ENISWorldGeometry", kTexts, true, 2},
        {"ENISNukeSmack", kData, true, 4},        {"ENISPlayEffect", kTexts, true, 8},
        {"ENISStopEffects", kData, true, 0},      {"EUpdateSunAndSky", kData, true, 0},
        {"ENISBloomScale", kData, true, 1},       {"ENISFakeFar", kData, true, 1},
        {"ENISMotionBlur", kData, true, 1},       {"ENISTimeOfDay", kData, true, 4},
        {"ENISFreeze", kData, true, 1},           {"ENISStopMotion", kData, true, 1},
        {"ENISHideCharacter", kTexts, true, 2},   {"ENISShowHud", kData, true, 1},
        {"ENISStartCountdown", kData, true, 1},   {"ENISUCapBlend", kData, true, 2},
        {"ENISUCapPause", kData, true, 1},        {"ENISUCapSelect", kData, true, 2},
        {"ENISWorldAnimTrigger", kTexts, true, 4}, {"EOnAnimationLoaded", 0, false, 0},
        {"EPipAnimateIn", 0, false, 0},           {"EPipAnimateOut", 0, false, 0},
        {"EPipFuzz", 0, false, 0},
    };
    for (const Case& c : cases) {
        const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(c.name));
        // Stops the test here, since the checks below read through the pointer.
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_STREQ(d->mName, c.name);
        EXPECT_EQ(d->mFlags, c.flags) << c.name;
        EXPECT_EQ(d->mFire != nullptr, c.fire) << c.name;
        EXPECT_EQ(d->mFieldCount, c.fields) << c.name;
        // One leading word and one word for each field: ENISLightMaterial with 9 fields takes 40
        // bytes, an event without fields 4.
        EXPECT_EQ(d->mRecordSize, 4 + 4 * c.fields) << c.name;
    }
    // The text fields: the effect, part and character names are used in place
    // (kind 2), the scenery group's is copied (kind 3).
    const auto kind = [](const char* name, u32 field) {
        // Reads through the lookup result without a check, so it may be given only names that the
        // table above has already confirmed.
        return EventSys::Registry::LookupEvent(EventSys::Hash32(name))->mFields[field].mKind;
    };
    EXPECT_EQ(kind("ENISPlayEffect", 0), 2);
    EXPECT_EQ(kind("ENISCarHidePart", 0), 2);
    EXPECT_EQ(kind("ENISHideCharacter", 0), 2);
    EXPECT_EQ(kind("ENISWorldAnimTrigger", 0), 2);
    EXPECT_EQ(kind("ENISWorldGeometry", 0), 3);
    // The counterexample: a plain number field has kind 0, even in an event that also has a text.
    EXPECT_EQ(kind("ENISPlayEffect", 1), 0);
}

TEST_F(NISEventsTest, CarEventsReachTheCarsCinematicControl) {
    NISCar car;
    const EventSys::DynamicData context = Context(car.Key());
    // Put returns a reference to the temporary record, so std::move is needed to move it into the
    // case. Steering of 90 degrees is expected as 90 / 360 = 0.25, with its second value
    // unchanged. ENISReattach adds ResetDamage only when its word is not 0, and the 9 given to
    // ENISDetach leaves no trace in the log.
    struct Case {
        Record record;
        std::vector<std::string> log;
    } cases[] = {
        {std::move(Record("ENISSteering").Put(90.0f).Put(0.5f)), {"SetSteering 0.25 0.5"}},
        {std::move(Record("ENISBurnout").Put(12.0f)), {"SetBurnout 12"}},
        {std::move(Record("ENISBrakelock").Put(1u).Put(0u)), {"SetBrakeLock 10"}},
        {std::move(Record("ENISLights").Put(0u).Put(1u)), {"GlareOff 28672", "GlareOn 7"}},
        {std::move(Record("ENISLights").Put(1u).Put(0u)), {"GlareOn 28672", "GlareOff 7"}},
        {std::move(Record("ENISCarShake").Put(1.0f).Put(2.0f).Put(3.0f).Put(4.0f)), {"SetAnimShake 1 2 3 4"}},
        {std::move(Record("ENISCarFullyAnimated").Put(2)), {"FullAnimationControl 2"}},
        {std::move(Record("ENISDetach").Put(9.0f)), {"SetAnimating 0"}},
        {std::move(Record("ENISReattach").Put(0u)), {"SetAnimating 1", "ResetCarAnimState"}},
        {std::move(Record("ENISReattach").Put(1u)), {"SetAnimating 1", "ResetCarAnimState", "ResetDamage"}},
        {Record("ENISCarDamageReset"), {"ResetDamage"}},
        // No car offers the cinematic engine.
        {std::move(Record("ENISNitro").Put(1u)), {}},
        {std::move(Record("ENISNeutralRev").Put(1u).Put(3000.0f).Put(1.0f)), {}},
    };
    for (const Case& c : cases) {
        gLog.clear();
        // Firing and running in one step suits both sorts of event: those that act when
        // constructed, like ENISSteering, and those that act when the queue destroys them, like
        // ENISDetach.
        FireAndRun(c.record, context);
        EXPECT_EQ(gLog, c.log) << c.log.size();
        // No car in word 18: nothing.
        gLog.clear();
        // The same record again without a car, which shows that the log above came from the car
        // and not from the record alone.
        FireAndRun(c.record, Context(0));
        EXPECT_TRUE(gLog.empty()) << (gLog.empty() ? "" : gLog[0]);
    }
    // A car without the cinematic control.
    Car plain;
    gLog.clear();
    // The car exists and is found, but offers no INISCarControl, so the event has to test the
    // interface as well as the car.
    FireAndRun(std::move(Record("ENISBurnout").Put(3.0f)), Context(plain.Key()));
    EXPECT_TRUE(gLog.empty());
}

TEST_F(NISEventsTest, HidePartWaitsForTheLoadedModelAndNeverCatchesUp) {
    NISCar car;
    static const char kSpoiler[] = "SPOILER";
    Record hide("ENISCarHidePart");
    hide.Put(TextWord(kSpoiler)).Put(1u);
    // The event asks for the state when it runs, so this must be set before FireAndRun.
    sRenderState = 1; // loading
    FireAndRun(hide, Context(car.Key()));
    sRenderState = 3;
    // A hide that had been put off until the car was loaded would run in this second flush and log
    // a line.
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_TRUE(gLog.empty()) << "a car still loading keeps its part, also once it has loaded";
    // The same record now takes effect, so it was the render state that held it back before.
    FireAndRun(hide, Context(car.Key()));
    Record show("ENISCarHidePart");
    show.Put(TextWord(kSpoiler)).Put(0u);
    FireAndRun(show, Context(car.Key()));
    EXPECT_EQ(gLog, (std::vector<std::string>{"HidePart 44", "ShowPart 44"}));
    gLog.clear();
    static const char kNoSlot[] = "WINGLET";
    FireAndRun(std::move(Record("ENISCarHidePart").Put(TextWord(kNoSlot)).Put(1u)), Context(car.Key()));
    // A null name with a loaded car: neither the slot lookup nor the hide hook may be reached.
    FireAndRun(std::move(Record("ENISCarHidePart").Put(0u).Put(1u)), Context(car.Key()));
    EXPECT_TRUE(gLog.empty()) << "no slot of that name, or no name";
}

// The racer-start message as the message system queues it on queue 0.
class QueuedRacerStart : public EventSys::Event {
public:
    explicit QueuedRacerStart(float delay) : Event(sizeof(QueuedRacerStart)), mDelay(delay) {}
    // Logs in the destructor because the queue runs an event by destroying it, so the line marks
    // the moment of running and not of queuing.
    ~QueuedRacerStart() override { Log("MCommandRacerStart " + Num(mDelay)); }
    const char* GetEventName() const override { return "QueuedRacerStart"; }
    float mDelay;
};

TEST_F(NISEventsTest, ReleaseCarControlHandsTheCarToItsAIAndStartsItLaterInTheFlush) {
    NISCar car;
    // Replaces the fixture's hook, which logs at once, by one that queues an event. This lets the
    // test see whether a message queued during a flush still runs in that flush.
    Sim::gMessageCalls.mCommandRacerStart = [](HSIMABLE, float delay) { EventCatalogue::Queue<QueuedRacerStart>(delay); };
    const Record release("ENISReleaseCarControl");
    FireAndRun(release, Context(car.Key()));
    EXPECT_TRUE(gLog.empty()) << "no cinematic: nothing";
    {
        // Lives in its own block, so that it is gone before the cinematic with a scene is created.
        Cinematic sceneless(nullptr);
        FireAndRun(release, Context(car.Key()));
        EXPECT_TRUE(gLog.empty()) << "a cinematic without its animation scene: nothing either";
    }
    Cinematic nis(kScene);
    const EventSys::DynamicData context = Context(car.Key());
    // Fired without FireAndRun, to look at the log between the firing and the flush.
    EventSys::FireEvent(release.Data(), &context, false);
    EXPECT_TRUE(gLog.empty()) << "it acts when the queue runs it";
    // The count includes an event that was added while the flush was under way: one release and
    // one start make 2.
    EXPECT_EQ(EventSys::Flush(EventSys::kQueueGeneral), 2) << "the release and the start it queued, in one flush";
    // The order matters: the AI has control and the animation is off before the start message
    // runs.
    EXPECT_EQ(gLog, (std::vector<std::string>{"EnableAICarControl", "SetAnimating 0", "MCommandRacerStart 0"}));
}

TEST_F(NISEventsTest, LookEventsWriteTheRenderersValues) {
    const EventSys::DynamicData none = Context(0);
    // 7 lies outside -1..3 and is expected as level -1; the next two lines pass values inside the
    // range, which arrive unchanged.
    FireAndRun(std::move(Record("ENISDetail").Put(7)), none);
    FireAndRun(std::move(Record("ENISDetail").Put(2)), none);
    FireAndRun(std::move(Record("ENISDetail").Put(-1)), none);
    // Fills the nine words: rig, light, the on word and the values 1 to 6.
    const auto rig = [&](u32 r, u32 light, s32 on) {
        Record record("ENISLightRigs");
        record.Put(r).Put(light).Put(on);
        for (int i = 0; i < 6; ++i) record.Put(float(i + 1));
        FireAndRun(record, none);
    };
    // Rig 0 reaches the hook as rig 1, and lights are counted from 1 in the record but from 0 in
    // the hook, so light 1 becomes light 0.
    rig(0, 1, 1);
    // Only the word 1 switches a light on: with 2 the call is still made, but as off. Light 4
    // becomes 3, the highest index used here.
    rig(1, 4, 2);
    rig(3, 2, 1);
    // Light 5, and light 0 in the next line, are dropped, so neither has a line in the expected
    // log.
    rig(2, 5, 1);
    rig(1, 0, 1);
    // Render (x, y, z) becomes simulation (-y, z, x), so (1, 2, 3) is expected as (-2, 3, 1). The
    // radius 10 is a length and stays as it is.
    FireAndRun(std::move(Record("ENISNukeSmack").Put(1.0f).Put(2.0f).Put(3.0f).Put(10.0f)), none);
    static const char kEmpty[] = "";
    FireAndRun(std::move(Record("ENISWorldGeometry").Put(TextWord(kEmpty)).Put(1)), none);
    // Without a name neither scenery hook is called, so no "disable" appears in the log.
    FireAndRun(std::move(Record("ENISWorldGeometry").Put(0u).Put(0)), none);
    static const char kGroup[] = "SCENERY_GROUP_DOOR";
    FireAndRun(std::move(Record("ENISWorldGeometry").Put(TextWord(kGroup)).Put(1)), none);
    EXPECT_EQ(gLog, (std::vector<std::string>{"detail -1", "detail 2", "detail -1", "rig 1 light 0 on 1..6",
                                              "rig 1 light 3 off 1..6", "rig 3 light 1 on 1..6", "nuke (-2,3,1) 10",
                                              "enable SCENERY_GROUP_DOOR"}));
}

TEST_F(NISEventsTest, VisualLookOverridesTheFacingScaleAndGivesItBack) {
    const auto look = [](float facing, float grazing) {
        Record r("ENISVisualLook");
        // The last two of the six words are the facing and grazing scales. In the material's
        // values, facing is at index 4 and grazing at index 0.
        r.Put(0.0f).Put(0.0f).Put(0.0f).Put(0).Put(facing).Put(grazing);
        FireAndRun(r, Context(0));
    };
    // Taken before the first override: 4.5 for facing and 0.5 for grazing.
    const float own = sSilver[4], ownGrazing = sSilver[0];
    look(2.0f, -1.0f);
    EXPECT_EQ(sSilver[4], 2.0f) << "2.0 lies in the range";
    EXPECT_EQ(sSilver[0], ownGrazing);
    // A different value from both the override and the original, to show that the next step writes
    // back the remembered 4.5 and does not depend on what it finds.
    sSilver[4] = 1.25f; // what the override wrote is changed behind its back
    look(-1.0f, -1.0f);
    EXPECT_EQ(sSilver[4], own) << "-1 gives the material its own scale back";
    // The scale was given back once already, so the event no longer has anything to undo and must
    // leave 1.75 alone. The remembered state is static and would otherwise reach into later
    // events.
    sSilver[4] = 1.75f;
    look(-1.0f, -1.0f);
    EXPECT_EQ(sSilver[4], 1.75f) << "a third -1 changes nothing";
    EXPECT_EQ(ENISVisualLook::TweakLightMaterial, sSilver);
}

TEST_F(NISEventsTest, SceneEventsActOnTheRunningCinematicOnly) {
    const EventSys::DynamicData none = Context(0);
    static const char kNobody[] = "Nobody";
    static const char kFlagGirl[] = "FlagGirl";
    const Record freeze = std::move(Record("ENISFreeze").Put(1u));
    const Record thaw = std::move(Record("ENISFreeze").Put(0u));
    const Record stopMotion = std::move(Record("ENISStopMotion").Put(1u));
    // The same three records are fired again below with a cinematic present, so its presence is
    // the one difference.
    FireAndRun(freeze, none);
    FireAndRun(thaw, none);
    FireAndRun(stopMotion, none);
    EXPECT_TRUE(gLog.empty()) << "without a cinematic nothing acts";

    Cinematic nis(kScene);
    FireAndRun(freeze, none);
    FireAndRun(thaw, none);
    FireAndRun(stopMotion, none);
    FireAndRun(std::move(Record("ENISShowHud").Put(1u)), none);
    FireAndRun(std::move(Record("ENISStartCountdown").Put(0u)), none);
    // Takes the place of the fixture's hook, which answers without logging. It logs only for a
    // match, so the unknown name leaves no line. The lambda needs no capture because kFlagGirl is
    // static.
    Sim::gNISEventCalls.mSetCharacterVisible = [](CAnimScene*, const char* name, bool visible) {
        const bool found = std::strcmp(name, kFlagGirl) == 0;
        if (found) Log(std::string(name) + (visible ? " shown" : " hidden"));
        return found;
    };
    FireAndRun(std::move(Record("ENISHideCharacter").Put(TextWord(kNobody)).Put(0u)), none);
    FireAndRun(std::move(Record("ENISHideCharacter").Put(TextWord(kFlagGirl)).Put(0u)), none);
    EXPECT_EQ(gLog, (std::vector<std::string>{"Pause", "UnPause", "stop motion 1, frame 0", "SetDrawHud 1",
                                              "StartRaceCountdown 0", "FlagGirl hidden"}));
}

std::vector<std::string> gEffects;
// The cast relies on being registered for the class of Pkt_Effect_Send alone. Position and
// direction are turned into text at once, so the packet is not kept beyond the call.
int* SentEffect(Sim::Packet* packet) {
    const auto* p = static_cast<const WorldConn::Pkt_Effect_Send*>(packet);
    gEffects.push_back(Vec(p->mPosition) + " " + Vec(p->mDirection));
    return nullptr;
}

TEST_F(NISEventsTest, PlayEffectPlacesItInWorldOrSceneAxes) {
    EffectsVault vault;
    // Sends packets of this connection class to SentEffect; it has to stay in scope while the
    // effects are played.
    const Sim::OneShotFactory::Prototype oneShot{WorldConn::Pkt_Effect_Send::kConnectionClass, &SentEffect};
    gEffects.clear();
    // The scene's placement: a quarter turn about the render up axis, then 10 m along x.
    Sim::gNISEventCalls.mInitialAnimMatrices = [](bMatrix4* first, bMatrix4* second) {
        bIdentity(first);
        // With row vectors x turns into y and y into -x: (1, 2, 3) becomes (-2, 1, 3), and the
        // second matrix then adds 10 to x. The order matters, as moving first would give (-2, 11,
        // 3).
        first->v0 = bVector4(0, 1, 0, 0);
        first->v1 = bVector4(-1, 0, 0, 0);
        bIdentity(second);
        second->v3 = bVector4(10, 0, 0, 1);
        return true;
    };
    static const char kSpark[] = "spark";
    static const char kNone[] = "nothing";
    // Always the same position and the direction (0, 0, 1), so that only the name and the relative
    // word differ between calls.
    const auto play = [](const char* name, u32 relative) {
        Record r("ENISPlayEffect");
        r.Put(name ? TextWord(name) : 0u).Put(1.0f).Put(2.0f).Put(3.0f).Put(0.0f).Put(0.0f).Put(1.0f).Put(relative);
        FireAndRun(r, Context(0));
    };
    play(kSpark, 0);
    play(kSpark, 1);
    // A name the effects data does not hold, and then no name: neither sends a packet, so two
    // results are expected from four calls.
    play(kNone, 0);
    play(nullptr, 0);
    // World: render (1, 2, 3) is simulation (-2, 3, 1). Scene: turned to (-2, 1, 3), moved to (8, 1, 3).
    EXPECT_EQ(gEffects, (std::vector<std::string>{"(-2,3,1) (-0,1,0)", "(-1,3,8) (-0,1,0)"}));
}

TEST_F(NISEventsTest, RecordsWithTextsAreWrittenFromTheFieldDescriptions) {
    kltools::SeqEventRecord r;
    std::string error;
    ASSERT_TRUE(kltools::WriteEventRecord("ENISPlayEffect", {5u, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 1.0f, 1u}, &r, &error)) << error;
    // Eight words of 4 bytes, without the leading word that the full record size counts.
    EXPECT_EQ(r.mFields.size(), 32u);
    // One value for eight fields is refused, not filled up with zeros.
    EXPECT_FALSE(kltools::WriteEventRecord("ENISPlayEffect", {5u}, &r, &error));
}

} // namespace nis_events_test
