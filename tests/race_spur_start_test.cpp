// The quick race on the test disc whose development start is on the dead-end
// spur: the player's car is made there, falls onto the spur's own ground and
// stands on it, inside the spur's walls, with its section streamed.
#include "foundation/base/bmutex.h"
#include "foundation/syslib/timer.h"
#include "main/flow/game_flow.h"
#include "main/dev_settings.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "tests/scenes/race/race_session.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "tools/track/road_network_writer.h"
#include "world/collision/collision_mgr.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RaceSpurStart, ThePlayersCarStartsOnTheSpurAndStandsOnItsGround) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_SPUR_START_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames(); // sections stream in by frames, never late because the host is busy
    SkipFE = 1;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    ISimable* car = kltest::RunUntilRacing();
    ASSERT_NE(car, nullptr) << "the quick race did not run";
    const IRigidBody* body = car->GetRigidBody();
    ASSERT_NE(body, nullptr);

    kltest::Centreline line;
    std::string error;
    ASSERT_TRUE(line.Load(&error)) << error;
    const kltools::CircuitPoint& j = line.mPoints[size_t(kltools::kCircuitRoadJunctions.mSpur)];
    const kltools::CircuitSpurShape& spur = kltools::kCircuitSpur;
    // Down the spur, clear of the loop's road, short of the wall and between the side walls.
    auto onTheSpur = [&](const UMath::Vector3& p) {
        return p.x < j.mX - 0.5f * j.mWidth - 3.0f && p.x > j.mX - spur.mBarrierAt && std::fabs(p.z - j.mZ) < spur.mHalfWidth;
    };
    const UMath::Vector3 start = body->GetPosition();
    EXPECT_TRUE(onTheSpur(start)) << "made at " << start.x << ", " << start.z;

    float lowest = start.y;
    for (int i = 0; i < 300; ++i) { // five seconds
        StepFrame(16.0f);
        lowest = std::fmin(lowest, body->GetPosition().y);
    }
    const UMath::Vector3 end = body->GetPosition();
    EXPECT_TRUE(onTheSpur(end)) << "now at " << end.x << ", " << end.z;
    float ground = -1.0f;
    ASSERT_TRUE(WCollisionMgr(0, 3).GetWorldHeightAtPoint(UMath::Vector3{end.x, end.y + 1.0f, end.z}, ground, nullptr))
        << "no ground under the car";
    EXPECT_NEAR(ground, j.mHeight, 0.01f);
    EXPECT_GT(lowest, j.mHeight - 0.5f) << "the car fell through the spur";
    EXPECT_LT(end.y, j.mHeight + 1.0f);
    const ICollisionBody* collision = UCOM::QueryInterface<ICollisionBody>(car);
    ASSERT_NE(collision, nullptr);
    EXPECT_TRUE(collision->IsInGroundContact());
    const IChassis* chassis = UCOM::QueryInterface<IChassis>(car);
    ASSERT_NE(chassis, nullptr);
    EXPECT_EQ(chassis->GetNumWheelsOnGround(), 4u);
    std::printf("player car on the spur: from (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f), lowest y %.3f over ground %.3f\n",
                start.x, start.y, start.z, end.x, end.y, end.z, lowest, ground);

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
