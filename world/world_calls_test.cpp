// The world calls of the simulation: the streaming position reaches the track
// streamer in render space, and the world's subsystems are registered.
#include "world/grid_maker.h"
#include "world/track/track_streamer.h"
#include "world/world_subsystems.h"

#include "sim/sim/sim_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class WorldCalls : public SimTest::SimFixture {};

TEST_F(WorldCalls, TheStreamingPositionReachesTheTrackStreamerInRenderSpace) {
    mInstalledCalls.Restore(); // this library's calls
    WGridMaker grid;
    WGridMaker::fgGridMaker = &grid;
    StartSim();
    TheTrackStreamer.SetStreamingPosition(1, nullptr); // ignored
    Sim::SetStream(UMath::Vector3{1.0f, 2.0f, 3.0f}, true);
    EXPECT_EQ(grid.GetStartPos().y, 2.0f);
    ASSERT_TRUE(TheTrackStreamer.HasStreamingPosition(0));
    EXPECT_FALSE(TheTrackStreamer.HasStreamingPosition(1));
    const bVector3& p = TheTrackStreamer.GetStreamingPositionEntry(0).mPosition;
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, -1.0f);
    EXPECT_EQ(p.z, 2.0f);
    WGridMaker::fgGridMaker = nullptr;
}

TEST(WorldSubSystems, AreRegisteredUnderTheirNames) {
    std::set<u32> keys;
    for (const Sim::SubSystem* s = Sim::SubSystem::mHead; s != nullptr; s = s->mNext) keys.insert(s->mKey);
    for (const char* name : {"World", "WRoadNetwork", "WRaceLine", "SceneryModel"})
        EXPECT_EQ(keys.count(stringhash32(name)), 1u) << name;
}

} // namespace
