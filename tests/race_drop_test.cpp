// A quick race on the sample disc, started as --skip-fe starts it: the
// player's car, made a metre above the grid's first slot, falls onto the
// streamed track collision and comes to rest on the asphalt. The track's
// oriented boxes are in the collision world as static objects.
#include "game/quick_game.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/game_state.h"
#include "sim/iface/rigid_body.h"
#include "sim/iface/simable.h"
#include "sim/iface/vehicle.h"
#include "sim/attrib/attrib.h"
#include "world/collision/collision_assets.h"
#include "world/collision/collision_mgr.h"
#include "world/collision/world_collider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool Racing() {
    QuickGame* game = static_cast<QuickGame*>(UTL::Singleton<IGameState>::Get());
    return game != nullptr && game->GetLoadingStep() > QuickGame::kLastLoadingStep &&
           TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING;
}

const IRigidBody* PlayerBody() {
    for (IVehicle* v : IVehicle::GetList(VEHICLE_PLAYERS))
        if (ISimable* s = v->GetSimable()) return s->GetRigidBody();
    return nullptr;
}

} // namespace

TEST(RaceDrop, ThePlayersCarFallsOntoTheTrackAndComesToRest) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    SkipFE = 1;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    const IRigidBody* body = nullptr;
    for (int frame = 0; frame < 5000 && !(body != nullptr && Racing()); ++frame) {
        MainLoop(16 << 16);
        bThreadYield(1);
        if (body == nullptr) body = PlayerBody();
    }
    ASSERT_TRUE(Racing()) << "the quick race did not run";
    ASSERT_NE(body, nullptr) << "no player car";

    // The eight boxes of the development track, the last made first.
    const WCollisionAssets* assets = WCollisionAssets::sWCollisionAssets;
    ASSERT_NE(assets, nullptr);
    for (unsigned id = 0x8000; id < 0x8008; ++id) {
        const WCollisionObjectRecord* box = assets->Object(id);
        ASSERT_NE(box, nullptr) << std::hex << id;
        EXPECT_EQ(box->mFlags, 0x40u); // static
        EXPECT_GT(box->mHalfExtents[1], 0.0f);
    }

    const UMath::Vector3 start = body->GetPosition();
    float ground = 0.0f;
    UMath::Vector3 normal;
    ASSERT_TRUE(WCollisionMgr(0, 3).GetWorldHeightAtPoint(start, ground, &normal)) << "no road under the grid";

    const float half = body->GetDimension().y;
    float lowest = start.y;
    for (int i = 0; i < 240; ++i) { // about four seconds
        MainLoop(16 << 16);
        lowest = std::fmin(lowest, body->GetPosition().y);
    }
    UMath::Vector3 settled = body->GetPosition();
    float maxDrift = 0.0f;
    for (int i = 0; i < 60; ++i) { // the last second
        MainLoop(16 << 16);
        const UMath::Vector3& p = body->GetPosition();
        maxDrift = std::fmax(maxDrift, std::fabs(p.y - settled.y) + std::hypot(p.x - settled.x, p.z - settled.z));
    }
    const UMath::Vector3 end = body->GetPosition();
    const UMath::Vector3& v = body->GetLinearVelocity();
    EXPECT_LT(end.y, start.y - 0.3f) << "the car did not fall";
    EXPECT_GT(lowest, ground) << "the car fell through the road";
    EXPECT_NEAR(end.y - half, ground, 0.15f) << "the car does not stand on the road";
    EXPECT_LT(maxDrift, 0.05f);
    EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.2f);
    WWorldPos under(0.025f);
    UMath::Vector4 plane;
    under.Update(end, plane, false, nullptr, false);
    EXPECT_EQ(under.GetSurface(), Attrib::StringToKey("asphalt")) << "the car rests off the asphalt";
    std::printf("player car: from y %.3f to %.3f over ground %.3f (half height %.3f), drift %.3f\n", start.y, end.y,
                ground, half, maxDrift);

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
