// The car, AI, spawn, world-object and driver-feedback events: their
// definitions, and what each asks of the car, model, factory and hook tables
// when fired from a stored record and run.
#include "sim/events/ai_events.h"
#include "sim/events/car_events.h"
#include "sim/events/catalogue_test_support.h"
#include "sim/events/spawn_events.h"
#include "sim/events/vehicle_events.h"
#include "sim/events/world_object_events.h"

#include "foundation/math/bmath.h"
#include "foundation/ucom/factory.h"
#include "sim/iface/collision_bounds_format.h"
#include "sim/iface/engine.h"
#include "sim/iface/player_test_support.h"
#include "sim/sim/collision_event.h"
#include "sim/sim/explosion_params.h"
#include "tools/events/event_record_writer.h"

#include <gtest/gtest.h>

// Named, not anonymous: in a unity batch its names stay apart from the other
// files', and GCC takes no fixture of it for a type of internal linkage.
namespace catalogue_events_test {

using namespace CatalogueTest;
using EventSys::kEventFireable;
using EventSys::kEventScriptable;

// Fires events from hand-built records or through their static Fire, runs the queue, and compares
// what the fake objects and hooks wrote to a log with the expected text. Most tests walk a table
// of cases, clearing the shared gLog before each so that one case can't leak into the next.
// Records are put together field by field in stored order, while Context supplies the keys of the
// car, the model and the trigger. Hooks are plain functions without captures, so whatever they
// share with a test is static or at namespace scope. Two tests need no fixture: they check the
// registered definitions and the record writer.
constexpr u32 kData = kEventFireable | kEventScriptable;

TEST(CatalogueEvents, DefinitionsHaveTheirKeysFlagsFireAndRecordSizes) {
    // Rows with flags 0 have no fire function and a record size of 4, the key alone.
    // ESpawnSmackable is the one row that is fireable but not scriptable. The other sizes are the
    // key plus padded fields: EAccelerate is 4 + 5 * 4 = 24.
    struct Case {
        const char* name;
        u32 flags;
        bool fire;
        u32 recordSize;
    } cases[] = {
        {"ECollision", 0, false, 4},           {"EDamageLights", kData, true, 8},
        {"EDestroyVehicle", kData, true, 4},   {"EEngineBlown", 0, false, 4},
        {"EResetPlayerCar", kData, true, 4},   {"EAccelerate", kData, true, 24},
        {"EVehicleDestroyed", 0, false, 4},    {"ESetPlayerCarReset", 0, false, 4},
        {"ETuneVehicle", 0, false, 4},         {"EForceCarStop", kData, true, 8},
        {"EEndCarStop", kData, true, 8},       {"EEnableAIPhysics", 0, false, 4},
        {"EEnableModeling", kData, true, 8},   {"EBecomePursuitCar", kData, true, 4},
        {"EDisablePursuitVehicle", kData, true, 4}, {"ESetAIAvoidable", kData, true, 8},
        {"EDismissAIFromRace", kData, true, 8}, {"ESetAIPlayerOffset", kData, true, 8},
        {"EAIEngineRev", 0, false, 4},         {"EKnockoutRacer", 0, false, 4},
        {"EReportInfraction", 0, false, 4},    {"ESpawnExplosion", kData, true, 28},
        {"ESpawnWorldExplosion", kData, true, 48}, {"ESpawnSmackable", kEventFireable, true, 36},
        {"ESpawnFragment", kData, true, 36},   {"ERandomExplosion", 0, false, 4},
        {"EKillObject", kData, true, 4},       {"EKillJoint", kData, true, 4},
        {"EHideObject", kData, true, 4},       {"EHidePart", kData, true, 8},
        {"EWakeObject", kData, true, 4},       {"EResetProps", kData, true, 4},
        {"EPlayObjectEffect", kData, true, 24}, {"EStopObjectEffect", kData, true, 8},
        {"EStopObjectEffects", kData, true, 4}, {"ESurfaceEffect", kData, true, 8},
        {"EPuddle", kData, true, 20},          {"EPlayerShift", 0, false, 4},
        {"EPlayerAirborne", 0, false, 4},      {"EPerfectLaunch", 0, false, 4},
        {"EPerfectShift", 0, false, 4},        {"EMissShift", 0, false, 4},
    };
    for (const Case& c : cases) {
        const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32(c.name));
        // An assert rather than an expect, because d is dereferenced right after; a missing event
        // ends the test here.
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->mKey, stringhash32(c.name)) << c.name;
        EXPECT_STREQ(d->mName, c.name);
        EXPECT_EQ(d->mFlags, c.flags) << c.name;
        EXPECT_EQ(d->mFire != nullptr, c.fire) << c.name;
        EXPECT_EQ(d->mRecordSize, c.recordSize) << c.name;
    }
}

TEST(CatalogueEvents, RecordsAreWrittenFromTheFieldDescriptions) {
    kltools::SeqEventRecord r;
    std::string error;
    ASSERT_TRUE(kltools::WriteEventRecord("ESpawnExplosion", {"barrel", 10.0f, 6.0f, 0.5f, 1u, 1u, 0u, 0u, 0u}, &r, &error))
        << error;
    EXPECT_EQ(r.mKey, stringhash32("ESpawnExplosion"));
    // Four 4-byte values fill bytes 0 to 15 and five single bytes fill 16 to 20, which makes 21.
    // Padding brings that to 24, and the 4-byte key is kept apart in mKey.
    ASSERT_EQ(r.mFields.size(), 24u) << "21 bytes of fields padded to the 28-byte record";
    // Byte 16 is the first of the single-byte flags, given as 1; byte 21 below is the first
    // padding byte and must be zero.
    EXPECT_EQ(r.mFields[16], 1u);
    EXPECT_EQ(r.mFields[21], 0u);
    ASSERT_TRUE(kltools::WriteEventRecord("EPlayObjectEffect", {"spark", 0u, 1.0f, 0u, 0u, 1u}, &r, &error)) << error;
    // The 24-byte record less its key: four 4-byte values and two half-words, the second of which
    // starts at byte 18.
    EXPECT_EQ(r.mFields.size(), 20u);
    EXPECT_EQ(r.mFields[18], 1u) << "the when-hidden half-word";

    // Each row fails for a different reason. Field numbers in the message count from 0: two values
    // for EAccelerate leave field 2, its Z, as the first one missing. EKillObject has no fields,
    // so a single value is already too many.
    struct Bad {
        const char* event;
        std::initializer_list<kltools::EventFieldValue> values;
        const char* fault;
    } bad[] = {
        {"ENoSuchEvent", {}, "ENoSuchEvent: not a registered event"},
        {"EAccelerate", {1.0f, 2.0f}, "EAccelerate: too few values for field 2"},
        {"EKillObject", {1u}, "EKillObject: more values than fields"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(kltools::WriteEventRecord(b.event, b.values, &r, &error)) << b.event;
        EXPECT_EQ(error, b.fault);
    }
}

// Adds nothing to Fixture but a suite name of its own; GoogleTest doesn't allow TEST and TEST_F in
// the same suite, so the fixture-free tests above use another.
class CatalogueRun : public Fixture {};

TEST_F(CatalogueRun, ABlownEngineIsReportedAndBlocksTheCar) {
    // Blowing the racer's engine and telling the adaptive difficulty (reason 0) need a race
    // status; the message and the input block happen either way.
    struct Case {
        const char* what;
        bool raceStatus;
        std::vector<std::string> calls;
    } cases[] = {
        {"in a race", true,
         {"BlowEngine", "MNotifyEngineBlown", "BlockInput", "UpdateAdaptiveDifficulty 0"}},
        {"without a race status", false, {"MNotifyEngineBlown", "BlockInput"}},
    };
    for (const Case& c : cases) {
        Car car;
        sRaceStatus = c.raceStatus;
        // Cleared after the car is built, so that only calls made by the event are compared.
        gLog.clear();
        ASSERT_TRUE(EEngineBlown::Fire(car.Handle()));
        // Fire only queues; nothing reaches the log until the queue is flushed.
        EventSys::Flush(0);
        EXPECT_EQ(gLog, c.calls) << c.what;
    }
    gLog.clear();
    // The car dies as the lambda returns, which leaves a handle whose object is gone. The event
    // must find nothing under it at run time.
    const HSIMABLE gone = [] {
        Car car;
        return car.Handle();
    }();
    EEngineBlown::Fire(gone);
    EventSys::Flush(0);
    EXPECT_TRUE(gLog.empty()) << "a car gone by the run is never touched";
}

// A wreck finishes the car's racer and, in a race, tells the adaptive
// difficulty of it (reason 1, which weighs only a player's wreck).
TEST_F(CatalogueRun, AWreckedCarIsReportedFinishedAndWeighedByTheDifficulty) {
    // The lists follow the order of the calls in the destructor. Without a race status the second
    // and fourth calls drop out, and the message and the input block remain.
    struct Case {
        const char* what;
        bool raceStatus;
        std::vector<std::string> calls;
    } cases[] = {
        {"in a race", true, {"MNotifyVehicleDestroyed", "TotalVehicle", "BlockInput", "UpdateAdaptiveDifficulty 1"}},
        {"without a race status", false, {"MNotifyVehicleDestroyed", "BlockInput"}},
    };
    for (const Case& c : cases) {
        Car car;
        sRaceStatus = c.raceStatus;
        gLog.clear();
        ASSERT_TRUE(EVehicleDestroyed::Fire(car.Handle()));
        EventSys::Flush(0);
        // Compares the whole list, so a changed order or an extra call fails as well as a missing
        // one.
        EXPECT_EQ(gLog, c.calls) << c.what;
    }
}

TEST_F(CatalogueRun, DamageLightsBreaksANamedLightOnly) {
    Car car;
    // The record holds the hash of the name, as stored data does; the event maps it to light ID 1,
    // which the fake car logs.
    FireAndRun(Record("EDamageLights").Put(stringhash32("LIGHT_LHEAD")), Context(car.Key()));
    EXPECT_EQ(gLog, (std::vector<std::string>{"DamageLight 1 on"}));
    gLog.clear();
    // This hash maps to light ID 0, so the event returns without calling the car.
    FireAndRun(Record("EDamageLights").Put(stringhash32("WINDSCREEN")), Context(car.Key()));
    EXPECT_TRUE(gLog.empty()) << "a name that is no light";
}

TEST_F(CatalogueRun, AccelerateTurnsItsAccelerationIntoAForceOfMassTimesIt) {
    // The trigger box's axes: a half turn about y.
    Sim::gWorldCalls.mGetTriggerMatrix = [](u32 word, UMath::Matrix4& m) {
        // Only the word 0x1000 is known. Any other gets false, which is how the event learns that
        // a trigger is gone.
        if (word != 0x1000) return false;
        m = UMath::Matrix4::kIdentity;
        // A half turn about y negates x and z and leaves y alone, so (1,2,3) becomes (-1,2,-3).
        m.v0.x = -1.0f;
        m.v2.z = -1.0f;
        return true;
    };
    // The same acceleration (1,2,3) goes in each time, and the expected forces carry the fake
    // body's mass of 2: world axes give (2,4,6). The local row gives (6,4,-2), since the car's own
    // axes turn the vector to (3,2,-1) first. That row also sets the trigger-relative flag, to
    // show that local wins.
    struct Case {
        const char* what;
        s32 local, triggerRelative;
        u32 trigger;
        const char* force;
    } cases[] = {
        {"world axes", 0, 0, 0x1000, "force (2,4,6)"},
        {"local ignores the trigger", 1, 1, 0x1000, "force (6,4,-2)"},
        {"trigger-relative", 0, 1, 0x1000, "force (-2,4,-6)"},
        {"trigger-relative without a trigger: world axes", 0, 1, 0, "force (2,4,6)"},
        {"a trigger no longer registered: world axes", 0, 1, 0x2000, "force (2,4,6)"},
    };
    for (const Case& c : cases) {
        Car car;
        gLog.clear();
        FireAndRun(Record("EAccelerate").Put(1.0f).Put(2.0f).Put(3.0f).Put(c.local).Put(c.triggerRelative),
                   Context(car.Key(), 0, c.trigger));
        EXPECT_EQ(gLog, (std::vector<std::string>{c.force})) << c.what;
    }
}

TEST_F(CatalogueRun, StopModesAndTheAIPhysicsSwitch) {
    // For EForceCarStop 0 gives mode 1 and any other value, negative ones included, gives mode 3.
    // EEndCarStop gives mode 3 whatever its value.
    struct Case {
        const char* event;
        s32 value;
        const char* call;
    } cases[] = {
        {"EForceCarStop", 0, "ForceStopOn 1"},
        {"EForceCarStop", 1, "ForceStopOn 3"},
        {"EForceCarStop", -7, "ForceStopOn 3"},
        {"EEndCarStop", 0, "ForceStopOff 3"},
        {"EEndCarStop", 5, "ForceStopOff 3"},
    };
    for (const Case& c : cases) {
        Car car;
        gLog.clear();
        FireAndRun(Record(c.event).Put(c.value), Context(car.Key()));
        EXPECT_EQ(gLog, (std::vector<std::string>{c.call})) << c.event << " " << c.value;
    }

    Car car;
    // The log holds keys as decimal text, so the expected keys are converted the same way.
    const std::string suspension = std::to_string(0x511ABD7Bu);
    // On comes first and off second, on one and the same car, so the removal follows an override
    // that was really set. Both directions commit the change and then match the speed passed to
    // Fire.
    for (bool on : {true, false}) {
        gLog.clear();
        ASSERT_TRUE(EEnableAIPhysics::Fire(car.Handle(), 12.5f, on));
        EventSys::Flush(0);
        const std::string change = on ? "SetBehaviorOverride " + suspension + " " + std::to_string(stringhash32("ChassisHuman"))
                                      : "RemoveBehaviorOverride " + suspension;
        EXPECT_EQ(gLog, (std::vector<std::string>{change, "CommitBehaviorOverrides", "chassis MatchRired 12.5"})) << on;
    }
}

// What the factory was asked to make as "Explosion": origin, mask, source.
std::vector<std::string> gExplosions;
ISimable* RecordExplosion(Sim::Param param) {
    // The cast holds only because this function is registered under "Explosion", whose source is
    // an ExplosionParams.
    const auto* p = static_cast<const ExplosionParams*>(param.mSource);
    gExplosions.push_back(Vec(p->mOrigin) + " mask " + std::to_string(p->mTargets) +
                          (p->mSource != nullptr ? " sourced" : ""));
    // Null makes no object: the test looks at what was asked for, not at a live explosion.
    return nullptr;
}

TEST_F(CatalogueRun, ExplosionsAreValidatedMaskedAndPlaced) {
    const UCOM::Factory<Sim::Param, ISimable, UCrc32>::Prototype explosion(UCrc32("Explosion"), &RecordExplosion);
    Model model;
    model.mTransform.v3 = UMath::Vector4{10.0f, 0.0f, 5.0f, 1.0f};
    // With an initial radius of 0 the growth time is maximum / speed. 400 / 10 = 40 s is refused
    // and 300 / 10 = 30 s accepted; 10 / 1000 = 0.01 s is under the two ticks of about 0.033 s and
    // refused. The mask starts at 3 (bits 0 and 1): bit 2 on gives 7, bits 1 and 0 off give 0.
    struct Case {
        const char* what;
        float speed, maximum, initial;
        u8 bit2On, bit1Off, bit0Off;
        const char* made; // null: nothing
    } cases[] = {
        {"40 s of growth", 10.0f, 400.0f, 0.0f, 0, 0, 0, nullptr},
        {"30 s of growth", 10.0f, 300.0f, 0.0f, 0, 0, 0, "(10,0,5) mask 3 sourced"},
        {"growth under two ticks", 1000.0f, 10.0f, 0.0f, 0, 0, 0, nullptr},
        {"initial radius at the maximum", 10.0f, 50.0f, 50.0f, 0, 0, 0, nullptr},
        {"no speed", 0.0f, 50.0f, 0.0f, 0, 0, 0, nullptr},
        {"target bit 2 on", 10.0f, 50.0f, 0.0f, 1, 0, 0, "(10,0,5) mask 7 sourced"},
        {"bits 1 and 0 off", 10.0f, 50.0f, 0.0f, 0, 1, 1, "(10,0,5) mask 0 sourced"},
    };
    // A tick of 1/60 s: two ticks are 1/30 s.
    Sim::Init(UCrc32(SimTest::kTopActivityName), false);
    for (const Case& c : cases) {
        gExplosions.clear();
        // The three zero bytes at the end pad the 21 bytes of fields to 24, the same layout the
        // record writer produces.
        FireAndRun(Record("ESpawnExplosion").Put(u32(0)).Put(c.speed).Put(c.maximum).Put(c.initial).Put(u8(1)).Put(u8(1))
                       .Put(c.bit2On).Put(c.bit1Off).Put(c.bit0Off).Put(u8(0)).Put(u8(0)).Put(u8(0)),
                   Context(0, model.Key()));
        EXPECT_EQ(gExplosions, c.made ? std::vector<std::string>{c.made} : std::vector<std::string>{}) << c.what;
    }
    gExplosions.clear();
    // Six floats and five words make 44 bytes, 48 with the key. No model is in the context, so the
    // explosion is expected without a source.
    FireAndRun(Record("ESpawnWorldExplosion").Put(1.0f).Put(2.0f).Put(3.0f).Put(10.0f).Put(50.0f).Put(0.0f)
                   .Put(u32(0)).Put(u32(0)).Put(u32(0)).Put(u32(0)).Put(u32(0)),
               Context(0));
    // Render (x,y,z) becomes (-y,z,x) in the simulation: (1,2,3) turns into (-2,3,1).
    EXPECT_EQ(gExplosions, (std::vector<std::string>{"(-2,3,1) mask 3"})) << "render (1, 2, 3)";
    // Pairs with the Init above. The checks between them are expects, which carry on after a
    // failure, so this line is still reached.
    Sim::Shutdown();
}

TEST_F(CatalogueRun, AFragmentWithoutAllowRepeatBreaksOffOnce) {
    Model parent, child;
    CollisionGeometry::Bounds geometry{};
    geometry.mOrientation.w = 32767;
    child.mGeometry = &geometry;
    parent.mSpawn = &child;
    std::vector<std::string> smackables;
    // A lambda that captures nothing can't reach a local vector, but it can use a static pointer;
    // the pointer is set anew on each run of the test.
    static std::vector<std::string>* sMade;
    sMade = &smackables;
    const UCOM::Factory<Sim::Param, ISimable, UCrc32>::Prototype smackable(UCrc32("Smackable"), [](Sim::Param) -> ISimable* {
        sMade->push_back("smackable");
        return nullptr;
    });
    // The fields must add up to 32 bytes, 36 with the key: the name, four words, a float, six
    // single bytes and a closing half-word.
    const Record fragment = Record("ESpawnFragment").Put(stringhash32("door")).Put(u32(0)).Put(u32(0)).Put(u32(0))
                                .Put(u32(0)).Put(0.0f).Put(u8(0)).Put(u8(1)).Put(u8(0)).Put(u8(1)).Put(u8(0)).Put(u8(0))
                                .Put(u16(0));
    FireAndRun(fragment, Context(0, parent.Key()));
    const std::string door = std::to_string(stringhash32("door"));
    EXPECT_EQ(gLog, (std::vector<std::string>{"SpawnModel " + door, "HidePart " + door}))
        << "world-object only: handed to the world, the part hidden";
    // With a child on the parent the part counts as gone, so firing the same record again must do
    // nothing.
    parent.mChild = &child; // the part has broken off
    gLog.clear();
    FireAndRun(fragment, Context(0, parent.Key()));
    EXPECT_TRUE(gLog.empty()) << "a second time without allow-repeat";
    // Covers both firings: the fragment went to the world through SpawnModel, and the factory was
    // never asked for a smackable.
    EXPECT_TRUE(smackables.empty());
}

TEST_F(CatalogueRun, PuddlesTryTheirCountOfPointsOnFlatRoadOnly) {
    // Attempts are the maximum less the draw: 5 - 4 = 1. A draw at or above the maximum must give
    // 0; a plain unsigned 5 - 9 would wrap to over four billion. The last row shows the upper cap.
    struct Case {
        u32 maximum, draw, attempts;
    } counts[] = {{5, 0, 5}, {5, 4, 1}, {5, 5, 0}, {5, 9, 0}, {100, 0, EPuddle::kMaxAttempts}};
    for (const Case& c : counts) EXPECT_EQ(EPuddle::Attempts(c.maximum, c.draw), c.attempts) << c.maximum << " " << c.draw;

    EffectsVault vault;
    // Static so that the hooks, which can't capture, can read the slope and count the probes.
    static float sNormalY;
    static int sProbes;
    // Finds road at height 1.5 each time and varies only the normal's y, so the slope alone
    // decides whether a puddle is made.
    Sim::gWorldCalls.mFindRoadBelow = [](const UMath::Vector3&, float tolerance, float& height, UMath::Vector3& n) {
        EXPECT_EQ(tolerance, 0.5f);
        ++sProbes;
        height = 1.5f;
        n = UMath::Vector3{0.0f, sNormalY, 0.6f};
        return true;
    };
    Sim::gWorldCalls.mCreateDynamicSurface = [](const UMath::Vector3& p, const UMath::Vector3&, u32 kind) {
        EXPECT_EQ(kind, stringhash32("puddle"));
        Log("puddle at height " + Num(p.y));
    };
    // Ranges 0 and 1 leave only a draw of 0, so all five attempts are made. Range 10 can draw 5 or
    // more, which leaves none, so just the bounds 0 to 5 are checked. A normal y of 0.9 is flat
    // enough, while 0.8 is already too steep.
    struct Run {
        u32 range;
        float normalY;
        int minimum, maximum; // puddles made
    } runs[] = {{0, 0.9f, 5, 5}, {1, 0.9f, 5, 5}, {10, 0.9f, 0, 5}, {0, 0.8f, 0, 0}, {0, 0.5f, 0, 0}};
    for (const Run& r : runs) {
        sNormalY = r.normalY;
        sProbes = 0;
        gLog.clear();
        FireAndRun(Record("EPuddle").Put(stringhash32("puddle")).Put(u32(5)).Put(r.range).Put(4.0f), Context(0));
        EXPECT_GE(int(gLog.size()), r.minimum) << r.range << " " << r.normalY;
        EXPECT_LE(int(gLog.size()), r.maximum) << r.range << " " << r.normalY;
        // Probes are counted rather than puddles, so the steep rows also prove that five points
        // were tried.
        if (r.range <= 1) {
            EXPECT_EQ(sProbes, 5) << "five attempts for range " << r.range;
        }
        for (const std::string& s : gLog) EXPECT_EQ(s, "puddle at height 1.5");
    }
    gLog.clear();
    // Same numbers as the first run, which made five puddles; only the kind differs, so an empty
    // log is due to the kind.
    FireAndRun(Record("EPuddle").Put(stringhash32("no such kind")).Put(u32(5)).Put(u32(0)).Put(4.0f), Context(0));
    EXPECT_TRUE(gLog.empty()) << "a surface kind without a collection";
}

TEST_F(CatalogueRun, ObjectEffectsClampTheirIntensity) {
    EffectsVault vault;
    Model model;
    model.mTransform.v3 = UMath::Vector4{1.0f, 2.0f, 3.0f, 1.0f};
    // The intensity is kept within 0 to 1 and shows up as the y of the second vector: 3 becomes 1,
    // -1 becomes 0, and 0.25 passes unchanged. A hidden model plays nothing unless the when-hidden
    // half-word is set.
    struct Case {
        float intensity;
        u16 whenHidden;
        bool hidden;
        const char* played; // null: nothing
    } cases[] = {
        {3.0f, 0, false, "(1,2,3) (0,1,0)"},
        {-1.0f, 0, false, "(1,2,3) (0,0,0)"},
        {0.25f, 0, true, nullptr},
        {0.25f, 1, true, "(1,2,3) (0,0.25,0)"},
    };
    const std::string glow = std::to_string(stringhash32("glow"));
    for (const Case& c : cases) {
        model.mHidden = c.hidden;
        gLog.clear();
        FireAndRun(Record("EPlayObjectEffect").Put(stringhash32("spark")).Put(u32(0)).Put(c.intensity)
                       .Put(stringhash32("glow")).Put(u16(0)).Put(c.whenHidden),
                   Context(0, model.Key()));
        // The key expected in the log is that of the fourth field, "glow", not that of the first,
        // "spark".
        EXPECT_EQ(gLog, c.played ? std::vector<std::string>{"PlayEffect " + glow + " " + c.played}
                                 : std::vector<std::string>{})
            << c.intensity << " hidden " << c.hidden;
    }
    gLog.clear();
    FireAndRun(Record("EStopObjectEffect").Put(u32(0)), Context(0, model.Key()));
    EXPECT_TRUE(gLog.empty()) << "a null attachment stops nothing";
}

TEST_F(CatalogueRun, ShiftsOfAPlayersCarPlayTheirAnimation) {
    Car car;
    PlayerTest::LocalPlayer player(&car);
    // Third to second plays 4 and second to third plays 3. Shifts into first play nothing, from
    // either side, and neither does a shift of a car without a player.
    struct Case {
        s32 from, to;
        bool player;
        const char* played; // null: nothing
    } cases[] = {
        {G_THIRD, G_SECOND, true, "HandleEvent 4"},
        {G_SECOND, G_THIRD, true, "HandleEvent 3"},
        {G_SECOND, G_FIRST, true, nullptr},
        {G_NEUTRAL, G_FIRST, true, nullptr},
        {G_SECOND, G_THIRD, false, nullptr},
    };
    for (const Case& c : cases) {
        // Set for each case, since the car and the player are shared by the whole table.
        car.mPlayer = c.player ? &player : nullptr;
        gLog.clear();
        ASSERT_TRUE(EPlayerShift::Fire(car.Handle(), SHIFT_STATUS_NORMAL, true, c.from, c.to));
        EventSys::Flush(0);
        EXPECT_EQ(gLog, c.played ? std::vector<std::string>{c.played} : std::vector<std::string>{})
            << c.from << " -> " << c.to << (c.player ? "" : " without a player");
    }
}

using namespace CatalogueTest;

// At namespace scope because the hook below captures nothing; the test moves it from the car to
// the model.
const UCOM::IUnknown* gAvoidableOwner; // the one object of the test with an avoidance interface

TEST_F(CatalogueRun, AvoidanceReachesTheModelsObjectWhenTheModelHasNone) {
    Sim::gAICalls.mMakeAIAvoidable = [](const UCOM::IUnknown* object, bool on) {
        // False says that this object has no avoidance interface, which sends the event on from
        // the model to the model's object.
        if (object != gAvoidableOwner) return false;
        Log(on ? "avoidable" : "not avoidable");
        return true;
    };
    Car car;
    Model model;
    model.mSimable = &car;
    // The hook compares IUnknown addresses, so the cast picks the interface through which the car
    // is expected to arrive.
    gAvoidableOwner = static_cast<ISimable*>(&car);
    // 7 counts as on: any value but 0 makes the object avoidable.
    for (u32 avoidable : {1u, 0u, 7u}) FireAndRun(Record("ESetAIAvoidable").Put(avoidable), Context(0, model.Key()));
    EXPECT_EQ(gLog, (std::vector<std::string>{"avoidable", "not avoidable", "avoidable"}));
    gLog.clear();
    gAvoidableOwner = static_cast<IModel*>(&model);
    FireAndRun(Record("ESetAIAvoidable").Put(1u), Context(0, model.Key()));
    EXPECT_EQ(gLog, (std::vector<std::string>{"avoidable"})) << "the model's own first";
}

} // namespace catalogue_events_test
