// The trackside jump camera over a straight road written by the tools
// (render +x along it): where it stands, when it cuts, the slowed
// simulation, the landing, and the score that keeps it from standing still.
#include "camera/movers/track_car_camera_mover.h"

#include "foundation/files/chunk_format.h"
#include "render/engine/view.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/camera_shot_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/road_network_writer.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_grid.h"
#include "world/roads/road_network.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

alignas(16) unsigned char sTrackRoadMemory[256 * 1024]; // loaded data holds 32-bit addresses: keep it low

constexpr float kTrackStep = 1.0f / 30.0f;

// Four 100 m straights of two lanes: render +x from the origin to 400 m.
kltools::RoadNetworkDesc TrackStraight() {
    kltools::RoadNetworkDesc d;
    d.mProfiles = {kltools::RoadProfileDesc{{{1, 3.5f, 1.75f}, {1, 3.5f, 1.75f}}, 1}};
    for (int i = 0; i < 5; ++i) d.mNodes.push_back({0, 0, 100.0f * float(i), 0});
    for (int i = 0; i < 4; ++i) {
        kltools::RoadSegmentDesc s;
        s.mNode0 = i, s.mNode1 = i + 1;
        d.mSegments.push_back(s);
    }
    return d;
}

float Distance3(const bVector3& a, const bVector3& b) {
    const bVector3 d = bSub(a, b);
    return bLength(&d);
}

class JumpCamera : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = View::sViews[EVIEW_PLAYER1].mCamera;
        View::sViews[EVIEW_PLAYER1].mCamera = &mCamera;
        kltools::RoadNetworkRecords r;
        std::string error;
        ASSERT_TRUE(kltools::BuildRoadNetworkRecords(TrackStraight(), &r, &error)) << error;
        kltools::GridMapSpec map;
        map.mOriginX = map.mOriginZ = -500.0f;
        map.mCellSize = 50.0f;
        map.mRows = map.mColumns = 20;
        map.mIslands = {WCollisionPackFormat::GridIsland{0, 0, 0, 20, 20}};
        map.mGroups.push_back(kltools::RoadNetworkGroup(r));
        kltools::GridIslandChunkSpec island;
        kltools::AddRoadSegmentsToGrid(map, r, island.mNodes);
        kltools::ChunkWriter w;
        kltools::WriteWorldMapChunk(w, map);
        kltools::WriteIslandChunk(w, island);
        const std::vector<uint8_t> bytes = w.Take();
        ASSERT_LE(bytes.size(), sizeof sTrackRoadMemory);
        std::memset(sTrackRoadMemory, 0, sizeof sTrackRoadMemory);
        std::memcpy(sTrackRoadMemory, bytes.data(), bytes.size());
        bChunk *mapChunk = nullptr, *islandChunk = nullptr;
        for (size_t p = 0; p < bytes.size();) {
            bChunk* c = reinterpret_cast<bChunk*>(sTrackRoadMemory + p);
            if (c->GetID() == 0x3B800) mapChunk = c;
            if (c->GetID() == 0x3B802) islandChunk = c;
            p += 8 + c->GetSize();
        }
        ASSERT_TRUE(mapChunk && islandChunk);
        const UGroup* root = WCollisionAssets::LoadWorldMap(mapChunk);
        ASSERT_NE(root, nullptr);
        WCollisionAssets::Init(root, nullptr);
        WCollisionAssets::LoadIsland(islandChunk);
        DataFault fault;
        ASSERT_TRUE(WRoadNetwork::Init(root, fault)) << fault.mText;
        Place(bVector3(20.0f, 0.0f, 0.0f), 0.0f);
    }
    void TearDown() override {
        WRoadNetwork::Shutdown();
        WCollisionAssets::Shutdown();
        View::sViews[EVIEW_PLAYER1].mCamera = mSaved;
    }
    // The car along +x at speed (m/s), upright.
    void Place(const bVector3& position, float speed, bool onGround = false) {
        mAnchor.mGeomPos = position;
        mAnchor.mVelocity = bVector3(speed, 0.0f, 0.0f);
        mAnchor.mVelMag = speed;
        mAnchor.mTouchingGround = onGround;
    }
    void Run(TrackCarCameraMover& mover, float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += kTrackStep) mover.Update(kTrackStep);
    }

    Camera mCamera;
    Camera* mSaved = nullptr;
    CameraAnchor mAnchor;
};

TEST(JumpCameraCut, AnOldSpotTheCarSideOrTheOldLineOfSightScoreLow) {
    const bVector3 car(0.0f, 0.0f, 0.0f);
    struct Case {
        bVector3 previous, candidate;
        float expected;
    };
    const Case cases[] = {
        {{0.0f, 30.0f, 2.0f}, {0.0f, 30.0f, 2.0f}, 1.0f},     // no previous spot yet (a zero coordinate)
        {{30.0f, 30.0f, 2.0f}, {-30.0f, 30.0f, 2.0f}, 1.0f},  // far from both, across the car
        {{30.0f, 30.0f, 2.0f}, {30.0f, 30.0f, 2.0f}, 0.01f},  // the same spot: 0.1 for the place, 0.1 for the view
        {{-30.0f, 1.0f, 2.0f}, {0.0f, 4.0f, 0.0f}, 0.82f},    // 4 m from the car
        {{-30.0f, 1.0f, 2.0f}, {-30.0f, -30.0f, 2.0f}, 1.0f}, // 31 m from the old spot, a new view
        {{-30.0f, 1.0f, 2.0f}, {-30.0f, -9.0f, 2.0f}, 0.1409f}, // 10 m from it, much the same view
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TrackCarCameraMover::GetCameraCutBoost(c.previous, c.candidate, car), c.expected, 1e-4f)
            << c.candidate.x << ", " << c.candidate.y;
}

TEST_F(JumpCamera, AStillCarIsFilmedFromTheRoadEdge10TimesFAhead) {
    TrackCarCameraMover mover(EVIEW_PLAYER1, &mAnchor, false);
    const float f = Tweak_JumpCamPositionRiredMult[TrackCarCameraMover::kShotType];
    const bVector3& eye = mover.GetEye();
    EXPECT_NEAR(eye.x, 20.0f + 10.0f * f, 0.5f);
    EXPECT_GT(std::fabs(eye.y), 1.0f); // off the centre line, at an edge
    EXPECT_LE(std::fabs(eye.y), 9.0f);
    EXPECT_NEAR(mCamera.GetPosition().x, eye.x, 1e-3f);
    // Looking back at the car.
    EXPECT_LT(mCamera.GetDirection().x, -0.9f);
}

TEST_F(JumpCamera, TheSimulationRunsSlowedWhileActiveAndNormallyAfter) {
    {
        TrackCarCameraMover mover(EVIEW_PLAYER1, &mAnchor, false);
        EXPECT_FLOAT_EQ(mCamera.GetSimTimeMultiplier(), Tweak_JumpCamSimRiredMult[TrackCarCameraMover::kShotType]);
        EXPECT_FLOAT_EQ(mCamera.GetSimTimeMultiplier(), 0.4f);
    }
    EXPECT_EQ(mCamera.GetSimTimeMultiplier(), 1.0f);
}

TEST_F(JumpCamera, After1AndAHalfSecondsATooNearOrTooFarCameraCutsToANewSpot) {
    struct Case {
        float wait;
        bool far;
        bool cuts;
    };
    // The look point blends over a quarter second: the distance it judges by follows within half a second.
    const Case cases[] = {{0.8f, true, false}, {0.8f, false, false}, {1.6f, true, true}, {1.6f, false, true}};
    for (const Case& c : cases) {
        Place(bVector3(20.0f, 0.0f, 0.0f), 0.0f);
        TrackCarCameraMover mover(EVIEW_PLAYER1, &mAnchor, false);
        Run(mover, c.wait);
        ASSERT_EQ(mover.GetCuts(), 0);
        const bVector3 eye = mover.GetEye();
        // 150 m further down the road, or 2 m beside the eye.
        Place(c.far ? bVector3(200.0f, 0.0f, 0.0f) : bVector3(eye.x, eye.y + 2.0f, 0.0f), 0.0f);
        Run(mover, 0.5f);
        EXPECT_EQ(mover.GetCuts(), c.cuts ? 1 : 0) << c.wait << (c.far ? " far" : " near");
        if (c.cuts && c.far) { EXPECT_NEAR(mover.GetEye().x, 250.0f, 0.5f); }
    }
}

TEST_F(JumpCamera, TheSampleSwayLiftsAndSwingsTheLookPointAcrossTheLineOfSightAndShakesBothChannels) {
    {
        // Without the sway's class the look point is the car's.
        TrackCarCameraMover plain(EVIEW_PLAYER1, &mAnchor, false);
        Run(plain, 1.0f);
        EXPECT_EQ(plain.GetShakeTime(), 0.0f);
        EXPECT_EQ(Distance3(plain.GetLookGoal(), mAnchor.mGeomPos), 0.0f);
    }
    AttribTest::LoadedPack pack(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(pack.mVault, nullptr);
    const kltools::SampleTrackCarShake& k = kltools::kSampleTrackCarShake;
    TrackCarCameraMover mover(EVIEW_PLAYER1, &mAnchor, false);
    // Half way through the sway's tent (its peak), two thirds through the lift's.
    Run(mover, k.mSwaySeconds / 2.0f);
    mover.Update(kTrackStep);
    const bVector3 car = mAnchor.mGeomPos, goal = mover.GetLookGoal(), eye = mover.GetEye();
    EXPECT_NEAR(goal.z - car.z, k.mLift * (1.0f - (k.mSwaySeconds / 2.0f - k.mLiftSeconds / 2.0f) / (k.mLiftSeconds / 2.0f)), 1e-3f);
    const float dx = goal.x - car.x, dy = goal.y - car.y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), k.mSway, 1e-3f);
    EXPECT_NEAR(dx * (car.x - eye.x) + dy * (car.y - eye.y), 0.0f, 1e-2f); // across the line of sight
    // Both channels: the tables times the class's factors; the end of the shot fades them.
    const CameraParams& c = mCamera.GetCurrentKey();
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(c.mNoise1[i].mFrequency.x, TrackCarCameraNoiseFrequency[0] * k.mFrequency[i], 1e-5f) << i;
        EXPECT_NEAR(c.mNoise2[i].mFrequency.y, TrackCarCameraNoiseFrequency[3] * k.mFrequency[i], 1e-5f) << i;
    }
    ASSERT_GT(mover.GetEndTime(), 0.0f); // a still car: the end is set after 1.5 s
    const float fade = std::clamp((mover.GetEndTime() - k.mSwaySeconds / 2.0f - kTrackStep) * 0.5f, 0.0f, 1.0f);
    EXPECT_NEAR(c.mNoise1[0].mAmplitude.x, TrackCarCameraNoiseAmplitude[0] * k.mAmplitude[0] * fade * fade, 1e-4f);
    EXPECT_NEAR(c.mNoise2[1].mAmplitude.x, TrackCarCameraNoiseAmplitude[2] * k.mAmplitude[1] * fade * fade, 1e-4f);
}

TEST_F(JumpCamera, TheShotEndsTwoSecondsAfterTheCarIsDownAndStill) {
    Place(bVector3(20.0f, 0.0f, 0.0f), 10.0f, false);
    TrackCarCameraMover mover(EVIEW_PLAYER1, &mAnchor, false);
    Run(mover, 1.0f);
    EXPECT_EQ(mover.GetEndTime(), 0.0f); // still in the air
    Place(bVector3(20.0f, 0.0f, 0.0f), 10.0f, true);
    Run(mover, 0.5f);
    EXPECT_EQ(mover.GetEndTime(), 0.0f); // down, but not for a second yet and moving
    Run(mover, 0.6f);
    // Down since 1 s, so a second on the ground at 2 s: the end two seconds later.
    EXPECT_GT(mover.GetEndTime(), 3.99f);
    EXPECT_LT(mover.GetEndTime(), 4.1f);
}

} // namespace
