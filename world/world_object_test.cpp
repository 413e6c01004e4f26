// The world object: the frame's world service and the subsystem's start in
// their order, restoring props, and the debug start location by region, the
// start-up race, the SkipFE marker and the override.
#include "world/world_object.h"

#include "foundation/base/name_hash.h"
#include "foundation/math/coord_sys.h"
#include "render/world_effects.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/track_data_writer.h"
#include "world/region_services.h"
#include "foundation/files/loaded_bundle_test_support.h"
#include "world/track/visible_sections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the world's call sequences and start location by installing small lambdas as hooks and
// looking at what they record or return. The fixture empties the object hooks before each test and
// puts the saved ones back afterwards, so each test sees only the hooks it sets. Hooks are plain
// function pointers and their lambdas cannot capture, which is why the state they share sits in
// statics or at namespace level.
std::vector<std::string> sCalls;

class WorldObject : public ::testing::Test {
protected:
    void SetUp() override {
        sCalls.clear();
        // The visible-section hooks are saved as well but not emptied. The props hooks are not
        // covered here, so a test that changes them must restore them itself.
        mSaved = gWorldObjectHooks;
        mSavedVisible = gVisibleSectionHooks;
        gWorldObjectHooks = {};
        std::memset(&mTrack, 0, sizeof mTrack);
    }
    void TearDown() override {
        gWorldObjectHooks = mSaved;
        gVisibleSectionHooks = mSavedVisible;
        // Must be cleared because it may point at mTrack, which dies with the fixture.
        TrackInfo::LoadedTrackInfo = nullptr;
    }
    void OnRegion(const char* name) {
        // The name must fit mRegionName with its terminator, as strcpy does not check the length.
        std::strcpy(mTrack.mRegionName, name);
        TrackInfo::LoadedTrackInfo = &mTrack;
    }
    WorldObjectHooks mSaved;
    VisibleSectionHooks mSavedVisible;
    TrackInfo mTrack;
};

TEST_F(WorldObject, TheServiceAndTheStartRunInTheirOrder) {
    gWorldObjectHooks.ServiceCinematicLoads = [] { sCalls.push_back("cinematic loads"); };
    gWorldObjectHooks.ServiceSpaceNodes = [] { sCalls.push_back("space nodes"); };
    gWorldObjectHooks.NotifyGameplayWorldService = [] { sCalls.push_back("gameplay"); };
    // The counter runs for the whole process, so the test compares against its value beforehand,
    // not against zero.
    const int services = GetWorldServiceCount();
    World_Service();
    EXPECT_EQ(sCalls, (std::vector<std::string>{"cinematic loads", "space nodes", "gameplay"}));
    EXPECT_EQ(GetWorldServiceCount(), services + 1);

    sCalls.clear();
    gWorldObjectHooks.ResetWorldTime = [] { sCalls.push_back("world time"); };
    gWorldObjectHooks.ResolveCameraTracks = [] { sCalls.push_back("camera tracks"); };
    // The recorded name depends on the state at the time of the call, so the order check below
    // also proves that clans and skids were set up before the cameras were reset.
    gWorldObjectHooks.ResetCameras = [] { sCalls.push_back(AreClansOpen() && SkidSet::GetNumSkidSets() == 128 ? "cameras after skids" : "cameras"); };
    gVisibleSectionHooks.InitVisibleZones = [] { sCalls.push_back("visible zones"); };
    World_Init();
    EXPECT_EQ(sCalls, (std::vector<std::string>{"world time", "camera tracks", "cameras after skids", "visible zones"}));
    static int sLoop = 0;
    gWorldObjectHooks.SetWorldLoopCounter = [](int v) { sLoop = v; };
    World_Shutdown();
    EXPECT_FALSE(AreClansOpen());
    EXPECT_EQ(SkidSet::GetNumSkidSets(), 0);
    EXPECT_EQ(sLoop, 100000);
}

TEST_F(WorldObject, RestoringPropsExcludesGroupFourOnlyInARace) {
    // Starts true so that the first restore adds the exclusion; the second run takes the other
    // branch by removing the hook, not by changing this flag.
    static bool sRace = true;
    gWorldObjectHooks.IsRacePlayMode = [] { return sRace; };
    static unsigned sExclusions = 0;
    static std::vector<std::string> sSteps;
    const WorldPropsHooks saved = gWorldPropsHooks;
    gWorldPropsHooks.RestoreScenery = [] { sSteps.push_back("scenery"); };
    gWorldPropsHooks.AddExclusions = [](unsigned m) { sExclusions |= m; };
    // Clearing only the given bits lets the test see that mask 4 added by the first restore is
    // taken away by the second.
    gWorldPropsHooks.RemoveExclusions = [](unsigned m) { sExclusions &= ~m; };
    gWorldPropsHooks.ResetTimers = [] { sSteps.push_back("timers"); };
    World_RestoreProps();
    EXPECT_TRUE(sExclusions & 4);
    gWorldObjectHooks.IsRacePlayMode = nullptr; // no race status
    World_RestoreProps();
    EXPECT_FALSE(sExclusions & 4);
    // Scenery comes first and timers last in both runs, whether racing or not.
    EXPECT_EQ(sSteps, (std::vector<std::string>{"scenery", "timers", "scenery", "timers"}));
    gWorldPropsHooks = saved;
}

TEST_F(WorldObject, TheRegionAloneGivesItsBuiltInStart) {
    struct Case {
        const char* region;
        // The expected position. For L6R, which has no table entry, it equals the starting value
        // of p and so shows that the position is left alone. The lower-case l2rb shows that the
        // match ignores case.
        UMath::Vector3 position;
        bool turned;
    } cases[] = {{"L2RB", {0, 21, 0}, false}, {"l2rb", {0, 21, 0}, false}, {"L2RA", {-2510, 151, 1767}, true}, {"L6R", {7, 8, 9}, false}};
    for (const Case& c : cases) {
        OnRegion(c.region);
        // The direction starts at (9, 9, 9), far from unit length, so the checks below fail if it
        // is not written.
        UMath::Vector3 p{7, 8, 9}, d{9, 9, 9};
        World_DEBUGStartLocation(p, d);
        EXPECT_EQ(p.x, c.position.x) << c.region;
        EXPECT_EQ(p.y, c.position.y) << c.region;
        EXPECT_EQ(p.z, c.position.z) << c.region;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-5f) << c.region;
        EXPECT_EQ(d.y, 0.0f) << c.region;
        // L2RA turns by 0.15 of a circle, 54 degrees, so d.z is about 0.59; an unturned region
        // gives exactly 1.
        if (c.turned) EXPECT_LT(d.z, 0.9f) << c.region;
        else EXPECT_EQ(d.z, 1.0f) << c.region;
    }
}

TEST_F(WorldObject, TheSkipFEMarkerBeatsTheStartupRaceAndTheOverrideMovesOnlyThePosition) {
    kltools::ChunkWriter w;
    kltools::MarkerSpec m;
    m.mName = "SkipFEStartPosition";
    m.mPosition = bVector3(10, 20, 3); // render space
    m.mHeading = 0x4000;                // facing render +y
    kltools::WritePositionMarkers(w, {m});
    // A named local, so the bundle lasts through all three start-location calls.
    LoadedBundle markers(w.Take());
    OnRegion("L2RB");

    gWorldObjectHooks.GetStartupRaceStart = [](UMath::Vector3& p, UMath::Vector3& d) {
        p = {100, 0, 100};
        d = {1, 0, 0};
        return true;
    };
    UMath::Vector3 p{}, d{};
    World_DEBUGStartLocation(p, d);
    // The region's own start of (0, 21, 0) was written first and then replaced by the race's.
    EXPECT_EQ(p.x, 100.0f); // without SkipFE the start-up race holds
    EXPECT_EQ(d.x, 1.0f);

    // The hook returns true even while this is all zeros, so the second call shows that a zero
    // override leaves the marker's position in force.
    static UMath::Vector3 sOverride{0, 0, 0};
    gWorldObjectHooks.IsSkipFE = [] { return true; };
    gWorldObjectHooks.GetSkipFEOverrideStartPosition = [](UMath::Vector3& r) {
        r = sOverride;
        return true;
    };
    World_DEBUGStartLocation(p, d);
    bVector3 sim, dir;
    CoordSys::RenderToSim(sim, bVector3(10, 20, 3));
    // The marker's heading of 0x4000 is a quarter turn, 1.5707964 radians.
    CoordSys::RenderToSim(dir, bVector3(std::cos(1.5707964f), std::sin(1.5707964f), 0));
    EXPECT_FLOAT_EQ(p.x, sim.x);
    EXPECT_FLOAT_EQ(p.y, sim.y);
    EXPECT_FLOAT_EQ(p.z, sim.z);
    EXPECT_NEAR(d.x, dir.x, 1e-6f);
    EXPECT_NEAR(d.z, dir.z, 1e-6f);

    // The marker is still loaded, so this call writes its position first and the override then
    // replaces it.
    sOverride = {50, 60, 2};
    const UMath::Vector3 before = d;
    World_DEBUGStartLocation(p, d);
    CoordSys::RenderToSim(sim, bVector3(50, 60, 2));
    EXPECT_FLOAT_EQ(p.x, sim.x);
    EXPECT_FLOAT_EQ(p.z, sim.z);
    // The direction still comes from the marker, since the override carries none.
    EXPECT_EQ(d.x, before.x);
    EXPECT_EQ(d.z, before.z);
}

TEST(WorldObjectLife, TheWorldIsCurrentWhileItLivesAndResetsItsTimeScale) {
    const int made = World::GetWorldsMade();
    World* w = new World();
    EXPECT_EQ(pCurrentWorld, w);
    // The seed is random, so only its sign can be checked.
    EXPECT_GE(w->mRandomSeed, 0);
    w->mTimeScale = 3.0f;
    w->ResetTimeScale();
    EXPECT_EQ(w->mTimeScale, 0.0f);
    EXPECT_EQ(w->mTimeScaleFactor, 1.0f);
    delete w;
    EXPECT_EQ(pCurrentWorld, nullptr);
    // The count stays raised after the delete, as it tells worlds made, not worlds alive.
    EXPECT_EQ(World::GetWorldsMade(), made + 1);
}

} // namespace
