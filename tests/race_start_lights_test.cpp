// The grip race as `--skip-fe --set SkipFERaceID=1_1_1 --set SkipFENumAICars=1 --set AIControlPlayerCar=1`
// starts it, watched for the cinematic and world events the sample disc
// carries: the intro is asked for by the race's script (the race cinematic
// event's loading line); at "2" of the countdown the player's racer is ready
// and the start-light gantry beside the start line hears "StartBoth" through
// the area stimulus, steps red, amber and green a second each, fires its
// green action's tag (its lamps go) and goes dark again; the first car to
// cross the box at the pit entry marks the pit entry's dynamic-region zone
// visited; the player's first lap is counted by the race's line. Captured and
// replayed from its input log, the run gives the same state on every frame
// (race_drive_repeat.cmake).
#include "anim/nis_listener.h"
#include "foundation/syslib/timer.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/events/event_sequencer.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/sim/sim_model.h"
#include "sim/sim/sim_system.h"
#include "tests/frame_hash.h"
#include "tests/scenes/race/race_session.h"
#include "tools/track/track_props.h"
#include "world/collision/world_trigger.h"
#include "world/track/track_data.h"
#include "world/track/track_event_boxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr u32 kPitRegionKey = stringhash32("EDynamicRegion");

// The gantry's sequence: the model whose engine has the start-light system.
EventSequencer::Engine* FindGantry() {
    for (IModel* model : UTL::Listable<IModel, 442>::GetList()) {
        EventSequencer::Engine* engine = model->GetEventSequencer();
        if (engine != nullptr && engine->FindSystem(EventSys::Hash32(kltools::kSampleStartLightSystem)) != nullptr)
            return engine;
    }
    return nullptr;
}

struct LightStep {
    u32 mState;
    float mAt; // simulated seconds
};

} // namespace

TEST(RaceStartLights, TheGantryStepsItsLightsThePitEntryIsMarkedAndLapsCount) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames();
    SkipFE = 1;
    std::snprintf(SkipFERaceID, sizeof SkipFERaceID, "%s", "1_1_1"); // the grip race, with its script
    SkipFENumAICars = 1;
    AIControlPlayerCar = true;
    kltest::DriveLog drive;
    std::string error;
    ASSERT_TRUE(drive.Start(&error)) << error;
    kltest::ConsoleLines::Start();

    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();

    // The pit entry's zone, found where its box stands (render axes: simulation z, -x).
    kltest::FrameHash hash;
    std::vector<LightStep> lights, lamps;
    float goAt = -1.0f, visitedAt = -1.0f, lapAt = -1.0f;
    bool seenZone = false, zoneFound = false, boxFound = false;
    bool gantrySeen = false;
    const WTrigger* pitBox = nullptr;
    const TrackPathZone* zone = nullptr;
    constexpr int kMaxFrames = 6000; // the first lap takes the leader about 70 s
    for (int f = 0; f < kMaxFrames && lapAt < 0.0f; ++f) {
        StepFrame(16.0f);
        hash.FoldCars();
        const float now = Sim::GetTime();
        // Looked for every frame: the gantry goes with its section as the streamer switches.
        if (EventSequencer::Engine* gantry = FindGantry()) {
            gantrySeen = true;
            const EventSequencer::System* s = gantry->FindSystem(EventSys::Hash32(kltools::kSampleStartLightSystem));
            const EventSequencer::System* l = gantry->FindSystem(EventSys::Hash32(kltools::kSampleGantryLampsSystem));
            for (auto [system, steps] : {std::pair{s, &lights}, std::pair{l, &lamps}}) {
                const u32 key = system != nullptr ? system->GetStateKey() : 0u;
                if (steps->empty() || steps->back().mState != key) steps->push_back({key, now});
            }
            hash.Word(s != nullptr ? s->GetStateKey() : 0u);
        }
        // Looked for every frame too, the track's data being what it loads.
        pitBox = nullptr;
        for (int i = 0; i < GetNumTrackEventBoxes(); ++i)
            if (GetTrackEventBox(i) != nullptr && GetTrackEventBox(i)->HasEvent(kPitRegionKey)) pitBox = GetTrackEventBox(i);
        zone = nullptr;
        if (pitBox != nullptr) {
            const UMath::Vector3 c = pitBox->GetCentre();
            const bVector2 at{c.z, -c.x};
            zone = TheTrackPathManager.FindZone(&at, TRACK_PATH_ZONE_DYNAMIC_REGION, nullptr);
            if (zone != nullptr && !zoneFound) {
                zoneFound = true;
                seenZone = zone->mVisitInfo != 0;
            }
        }
        boxFound = boxFound || pitBox != nullptr;
        if (zone != nullptr && zone->mVisitInfo != 0 && visitedAt < 0.0f) visitedAt = now;
        hash.Word(zone != nullptr ? zone->mVisitInfo : 0xFFFFu);
        if (goAt < 0.0f && kltest::ConsoleLines::Heard("race script: go")) goAt = now;
        if (kltest::ConsoleLines::Heard("race script: lap 1 in ")) lapAt = now;
    }

    // The race's own script asked for its intro through the race cinematic event.
    EXPECT_TRUE(kltest::ConsoleLines::Heard("cinematic: Intro03 (kind 1, track 0) at ")) << "no race cinematic";
    EXPECT_TRUE(kltest::ConsoleLines::Heard("cinematic: Intro03 went through states 1 2 3 6 8"));

    ASSERT_TRUE(gantrySeen) << "no start-light gantry with its sequence in the world";
    EXPECT_EQ(NISListenerActivity::GetLightTreeStarts(), 1) << "the player's racer was ready once";
    const auto key = [](const char* name) { return stringhash32(name); };
    for (const LightStep& s : lights) std::printf("start lights: %08x at %.3f s\n", s.mState, s.mAt);
    ASSERT_EQ(lights.size(), 5u) << "off, red, amber, green, off";
    EXPECT_EQ(lights[0].mState, key("off"));
    EXPECT_EQ(lights[1].mState, key("red"));
    EXPECT_EQ(lights[2].mState, key("amber"));
    EXPECT_EQ(lights[3].mState, key("green"));
    EXPECT_EQ(lights[4].mState, key("off")) << "reset after green";
    for (int i = 2; i <= 4; ++i)
        EXPECT_NEAR(lights[size_t(i)].mAt - lights[size_t(i) - 1].mAt, kltools::kSampleStartLightStep, 0.05f) << i;
    // Red comes with "2", so green falls on the go.
    ASSERT_GT(goAt, 0.0f) << "the race never started";
    EXPECT_NEAR(lights[3].mAt, goAt, 0.1f) << "green at the go";
    // The lamps go once, as the green ends (a gantry streamed in again later
    // comes back with its sequence new, dark).
    for (const LightStep& s : lamps) std::printf("gantry lamps: %08x at %.3f s\n", s.mState, s.mAt);
    ASSERT_GE(lamps.size(), 2u) << "the lamps never went";
    EXPECT_EQ(lamps[0].mState, key("dark"));
    EXPECT_EQ(lamps[1].mState, key("go"));
    EXPECT_NEAR(lamps[1].mAt, lights[4].mAt, 0.05f) << "the green's tag fired as it ended";
    for (size_t i = 2; i < lamps.size(); ++i) EXPECT_EQ(lamps[i].mState, key(i % 2 == 0 ? "dark" : "go")) << i;

    ASSERT_TRUE(boxFound) << "no pit-entry box";
    ASSERT_TRUE(zoneFound) << "the pit-entry box stands in no dynamic-region zone";
    EXPECT_FALSE(seenZone) << "visited before any car came";
    EXPECT_GT(visitedAt, goAt) << "no car marked the pit entry's zone";
    std::printf("pit entry: zone visited at %.3f s, the go at %.3f s\n", visitedAt, goAt);

    EXPECT_GT(lapAt, 0.0f) << "the player's first lap was never counted";

    EXPECT_TRUE(drive.Finish(hash.mHash, hash.mVehicleSum, hash.mFrames, &error)) << error;
    for (int i = 0; i < 4; ++i) StepFrame(16.0f);
    UnloadRegionsForExit();
    SYSTEM_runexits();
}
