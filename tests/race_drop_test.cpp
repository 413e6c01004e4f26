// A quick race on the sample disc, started as --skip-fe starts it: the
// player's car, made a metre above the grid's first slot, falls onto the
// streamed track collision and comes to rest on its wheels on the asphalt. The track's
// oriented boxes are in the collision world as static objects.
#include "foundation/base/bmutex.h"
#include "foundation/syslib/timer.h"
#include "game/quick_game.h"
#include "main/dev_settings.h"
#include "main/flow/game_flow.h"
#include "main/flow/race_starter.h"
#include "main/main_loop.h"
#include "tests/scenes/race/race_session.h"
#include "platform/host_disc.h"
#include "platform/os_arena.h"
#include "sim/iface/chassis.h"
#include "sim/iface/collision_body.h"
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

using kltest::Racing;

namespace {

const IRigidBody* PlayerBody() {
    for (IVehicle* v : IVehicle::GetList(VEHICLE_PLAYERS))
        if (ISimable* s = v->GetSimable()) return s->GetRigidBody();
    return nullptr;
}

// The body's box corners against the road beneath each: the lowest one's
// height over it, and how many lie on it (within 2 cm).
struct Corners {
    float mLowest = 1e9f;
    unsigned mOnTheRoad = 0;
};
Corners CornersOverTheRoad(const ICollisionBody& body) {
    struct Walk {
        const ICollisionBody* mBody;
        Corners mCorners;
    } walk{&body, {}};
    body.EnumPrimitiveHandles(
        [](HCOLPRIM handle, void* data) {
            Walk& w = *static_cast<Walk*>(data);
            UMath::Matrix4 local;
            UMath::Vector3 half;
            Sim::Collision::Shape shape;
            if (!w.mBody->GetPrimitive(handle, &local, nullptr, &half, &shape) || shape != Sim::Collision::kBox)
                return true;
            const UMath::Matrix4& m = w.mBody->GetMatrix4();
            const UMath::Vector3& at = w.mBody->GetPosition();
            for (int c = 0; c < 8; ++c) {
                const UMath::Vector3 corner{(c & 1 ? 1 : -1) * half.x, (c & 2 ? 1 : -1) * half.y,
                                            (c & 4 ? 1 : -1) * half.z};
                UMath::Vector3 inBody, inWorld;
                UMath::fpu::RotateTranslate(corner, local, inBody);
                UMath::fpu::Rotate(inBody, m, inWorld);
                const UMath::Vector3 p{at.x + inWorld.x, at.y + inWorld.y, at.z + inWorld.z};
                float road = 0.0f;
                if (!WCollisionMgr(0, 3).GetWorldHeightAtPointRigorous(UMath::Vector3{p.x, p.y + 1.0f, p.z}, road,
                                                                       nullptr))
                    continue;
                w.mCorners.mLowest = std::fmin(w.mCorners.mLowest, p.y - road);
                if (std::fabs(p.y - road) < 0.02f) ++w.mCorners.mOnTheRoad;
            }
            return true;
        },
        &walk);
    return walk.mCorners;
}

} // namespace

TEST(RaceDrop, ThePlayersCarFallsOntoTheTrackAndComesToRest) {
    char err[512];
    ASSERT_TRUE(PlatformDiscSetRoot(KL_RACE_DISC, err, sizeof(err))) << err;
    ASSERT_TRUE(PlatformArenaInit());
    UseVirtualFrames(); // sections stream in by frames, never late because the host is busy
    SkipFE = 1;
    InitializeEverything(0, nullptr);
    RaceStarter::StartSkipFERace();
    const IRigidBody* body = nullptr;
    for (int frame = 0; frame < 5000 && !(body != nullptr && Racing()); ++frame) {
        StepFrame(16.0f);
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

    float lowest = start.y;
    for (int i = 0; i < 240; ++i) { // about four seconds
        StepFrame(16.0f);
        lowest = std::fmin(lowest, body->GetPosition().y);
    }
    const UMath::Vector3 settled = body->GetPosition();
    float drift = 0.0f;
    for (int i = 0; i < 60; ++i) { // the last second
        StepFrame(16.0f);
        const UMath::Vector3& p = body->GetPosition();
        drift = std::fmax(drift, std::fabs(p.y - settled.y) + std::hypot(p.x - settled.x, p.z - settled.z));
    }
    const UMath::Vector3 end = body->GetPosition();
    EXPECT_LT(end.y, start.y - 0.2f) << "the car did not fall";
    EXPECT_LT(drift, 0.05f) << "the car does not come to rest";
    const ICollisionBody* collision = UCOM::QueryInterface<ICollisionBody>(body->GetOwner());
    ASSERT_NE(collision, nullptr);
    EXPECT_TRUE(collision->IsInGroundContact());
    // It stands on its four wheels: the springs hold its boxes clear of the
    // road, and nothing has fallen through.
    const IChassis* chassis = UCOM::QueryInterface<IChassis>(body->GetOwner());
    ASSERT_NE(chassis, nullptr);
    EXPECT_EQ(chassis->GetNumWheelsOnGround(), 4u);
    const Corners corners = CornersOverTheRoad(*collision);
    EXPECT_GT(corners.mLowest, 0.0f);
    EXPECT_LT(corners.mLowest, 0.4f);
    std::printf("player car: from y %.3f to %.3f (lowest %.3f) over the road at %.3f; %u corners on the road, the "
                "lowest %.3f from it; drift %.3f\n", start.y, end.y, lowest, ground, corners.mOnTheRoad,
                corners.mLowest, drift);
    WWorldPos under(0.025f);
    UMath::Vector4 plane;
    under.Update(UMath::Vector3{end.x, ground + 0.1f, end.z}, plane, false, nullptr, false);
    EXPECT_EQ(under.GetSurface(), Attrib::StringToKey("asphalt")) << "the car rests off the asphalt";

    UnloadRegionsForExit();
    SYSTEM_runexits();
}
