// The drift swing and the corner look-ahead over a straight road written by
// the tools (render +x along it), on the sample vault's camera collections:
// the behaviours alone, and the chase view settling with them.
#include "camera/movers/driving_behaviors.h"
#include "camera/movers/driving_camera_mover.h"

#include "foundation/files/chunk_format.h"
#include "foundation/math/bmath.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "render/engine/view.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/camera_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/track/collision_pack_writer.h"
#include "tools/track/road_network_writer.h"
#include "world/collision/collision_assets.h"
#include "world/collision/world_grid.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Loaded data holds 32-bit addresses: a static block lies low in this program.
alignas(16) unsigned char sRoadMemory[256 * 1024];

constexpr float kRoadStep = 0.05f;
constexpr float kDegToRad = 0.017453292f;

// Four 100 m straights of two lanes north in simulation space: render +x from
// the origin to 400 m.
kltools::RoadNetworkDesc Straight() {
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

bMatrix4 Rows(const bVector3& forward) {
    const bVector3 f = bNormalize(forward);
    const bVector3 left = bNormalize(bCross(bVector3(0.0f, 0.0f, 1.0f), f));
    const bVector3 up = bCross(f, left);
    bMatrix4 m;
    m.v0 = bVector4(f.x, f.y, f.z, 0.0f);
    m.v1 = bVector4(left.x, left.y, left.z, 0.0f);
    m.v2 = bVector4(up.x, up.y, up.z, 0.0f);
    m.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    return m;
}

// The direction yawed by degrees to the left of +x.
bVector3 Heading(float degrees) { return bVector3(std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad), 0.0f); }

class RoadBehaviors : public ::testing::Test {
protected:
    void SetUp() override {
        mPack = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
        ASSERT_NE(mPack->mVault, nullptr);
        mClose = std::make_unique<Attrib::Gen::camera>(stringhash32(kltools::kSampleCloseCamera), 0);
        mHood = std::make_unique<Attrib::Gen::camera>(stringhash32(kltools::kSampleHoodCamera), 0);
        OpenRoad();
    }
    void TearDown() override {
        WRoadNetwork::Shutdown();
        WCollisionAssets::Shutdown();
        mClose.reset();
        mHood.reset();
        mPack.reset();
    }
    void OpenRoad() {
        kltools::RoadNetworkRecords r;
        std::string error;
        ASSERT_TRUE(kltools::BuildRoadNetworkRecords(Straight(), &r, &error)) << error;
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
        ASSERT_LE(bytes.size(), sizeof sRoadMemory);
        std::memset(sRoadMemory, 0, sizeof sRoadMemory);
        std::memcpy(sRoadMemory, bytes.data(), bytes.size());
        bChunk *mapChunk = nullptr, *islandChunk = nullptr;
        for (size_t p = 0; p < bytes.size();) {
            bChunk* c = reinterpret_cast<bChunk*>(sRoadMemory + p);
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
    }
    // The car at position heading along forward at speed (m/s).
    void Place(const bVector3& position, const bVector3& forward, float speed) {
        mAnchor.mGeomPos = position;
        mAnchor.mGeomRot = Rows(forward);
        mAnchor.mVelocity = bScale(bNormalize(forward), speed);
        mAnchor.mVelMag = speed;
    }
    // One update from the base view: eye (-5, 0, 2), look (0, 0, 1).
    void Run(DCBehavior& b, const Attrib::Gen::camera* camera, bool outside = true) {
        mEye = bVector3(-5.0f, 0.0f, 2.0f);
        mLook = bVector3(0.0f, 0.0f, 1.0f);
        bVector3 up(0.0f, 0.0f, 1.0f);
        unsigned short fov = 0x3000;
        float extra = 0.0f;
        const bVector3 accel(0.0f, 0.0f, 0.0f);
        b.Update(kRoadStep, outside, false, camera, &mAnchor, &accel, &fov, &up, &mEye, &mLook, &extra);
        EXPECT_EQ(fov, 0x3000);
        EXPECT_EQ(extra, 0.0f);
    }

    std::unique_ptr<AttribTest::LoadedPack> mPack;
    std::unique_ptr<Attrib::Gen::camera> mClose, mHood;
    CameraAnchor mAnchor;
    bVector3 mEye, mLook;
};

TEST_F(RoadBehaviors, DriftSwingsTheViewDownTheRoadAheadKeepingItsDistance) {
    const kltools::SampleDrift& want = kltools::kSampleDriftFigures;
    DCDrift drift;
    // Sliding at 30 m/s (past the full-blend speed) with the nose 30 degrees
    // right of the road: the road ahead lies 30 degrees to the car's left.
    Place(bVector3(100.0f, 0.0f, 0.0f), Heading(-30.0f), 30.0f);
    mAnchor.mDriftCamera = true;
    Run(drift, mClose.get());
    const float k = want.mBlend, behind = 5.0f;
    // Eye and look swing by the same amount in opposite ways: their sum keeps the unblended part.
    EXPECT_NEAR(mEye.x + mLook.x, (1.0f - k) * -5.0f, 1e-4f);
    EXPECT_NEAR(mEye.y + mLook.y, 0.0f, 1e-4f);
    // The look point moved by k times the distance behind, towards the road ahead.
    const float swing = std::atan2(mLook.y, mLook.x) / kDegToRad;
    EXPECT_NEAR(std::hypot(mLook.x, mLook.y), k * behind, 1e-3f);
    EXPECT_NEAR(swing, 30.0f, 5.0f); // the navigator keeps the car's lane
    EXPECT_NEAR(mEye.z, 2.0f + want.mHeight, 1e-5f);
    EXPECT_EQ(mLook.z, 1.0f);

    // Nothing without the drift flag, for an inside camera, or with no road near.
    const struct {
        const char* mName;
        bool mDrift, mOutside;
        bVector3 mPosition;
    } idle[] = {
        {"not drifting", false, true, bVector3(100.0f, 0.0f, 0.0f)},
        {"inside", true, false, bVector3(100.0f, 0.0f, 0.0f)},
        {"no road near", true, true, bVector3(100.0f, 400.0f, 0.0f)},
    };
    for (const auto& c : idle) {
        Place(c.mPosition, Heading(-30.0f), 30.0f);
        mAnchor.mDriftCamera = c.mDrift;
        Run(drift, mClose.get(), c.mOutside);
        EXPECT_EQ(mEye.x, -5.0f) << c.mName;
        EXPECT_EQ(mEye.y, 0.0f) << c.mName;
        EXPECT_EQ(mEye.z, 2.0f) << c.mName;
        EXPECT_EQ(mLook.x, 0.0f) << c.mName;
    }

    // Below the start speed the swing is zero; only the height offset applies.
    Place(bVector3(100.0f, 0.0f, 0.0f), Heading(-30.0f), want.mStart * kBehaviorMphToMps - 1.0f);
    mAnchor.mDriftCamera = true;
    Run(drift, mClose.get());
    EXPECT_EQ(mEye.x, -5.0f);
    EXPECT_EQ(mLook.y, 0.0f);
    EXPECT_NEAR(mEye.z, 2.0f + want.mHeight, 1e-5f);
}

TEST_F(RoadBehaviors, LookAheadYawsTowardsTheRoadAheadAtItsRate) {
    const kltools::SampleCorner& want = kltools::kSampleCornerFigures;
    // On the road along it at 20 m/s: the navigator goes out to the table's
    // distance (20 + 10 * 20/60 * 3 = 30 m) and the view looks straight on, 1 m further.
    DCLookAhead ahead;
    Place(bVector3(100.0f, 0.0f, 0.0f), Heading(0.0f), 20.0f);
    for (int i = 0; i < 3; ++i) Run(ahead, mClose.get());
    ASSERT_TRUE(ahead.IsNavValid());
    bVector3 nav;
    ahead.GetNavPosition(&nav);
    EXPECT_NEAR(std::hypot(nav.x - 100.0f, nav.y), 30.0f, 0.1f);
    EXPECT_GT(nav.x, 100.0f);
    EXPECT_NEAR(ahead.GetYaw(), 0.0f, 1e-3f);
    EXPECT_NEAR(mLook.x, 1.0f, 1e-3f);
    EXPECT_NEAR(mLook.y, 0.0f, 1e-3f);

    // Nose 20 degrees right of the road: the corner is 20 degrees left, half
    // way from start to full, so the yaw heads for half the maximum to the
    // left, first at the stiffness's rate.
    DCLookAhead corner;
    Place(bVector3(100.0f, 0.0f, 0.0f), Heading(-20.0f), 20.0f);
    Run(corner, mClose.get());
    bVector3 at;
    corner.GetNavPosition(&at);
    const float seen = std::acos(bDot(bNormalize(bVector3(at.x - 100.0f, at.y, 0.0f)), Heading(-20.0f))) / kDegToRad;
    const float target = -(seen - want.mAngleStart) / (want.mAngleFull - want.mAngleStart) * want.mMaxYaw * kDegToRad;
    EXPECT_NEAR(seen, 20.0f, 5.0f);
    EXPECT_NEAR(corner.GetYaw(), 30.0f * target * want.mStiffness * kRoadStep, 1e-4f);
    EXPECT_GT(mLook.y, 0.0f); // towards the left
    for (int i = 0; i < 100; ++i) Run(corner, mClose.get());
    EXPECT_NEAR(corner.GetYaw(), target, 2e-3f);
    EXPECT_NEAR(mLook.x, std::cos(target), 1e-3f);
    EXPECT_NEAR(mLook.y, -std::sin(target), 1e-3f);
    corner.Reset();
    EXPECT_EQ(corner.GetYaw(), 0.0f);

    // Slower than the yaw's start speed: no yaw. A camera without the look-ahead
    // flag and a car with no road near change nothing.
    DCLookAhead slow;
    Place(bVector3(100.0f, 0.0f, 0.0f), Heading(-20.0f), want.mYawSpeedStart - 0.5f);
    for (int i = 0; i < 5; ++i) Run(slow, mClose.get());
    EXPECT_EQ(slow.GetYaw(), 0.0f);
    DCLookAhead hood, away;
    Place(bVector3(100.0f, 0.0f, 0.0f), Heading(0.0f), 20.0f);
    Run(hood, mHood.get());
    EXPECT_FALSE(hood.IsNavValid());
    EXPECT_EQ(mLook.x, 0.0f);
    Place(bVector3(100.0f, 400.0f, 0.0f), Heading(0.0f), 20.0f);
    Run(away, mClose.get());
    EXPECT_FALSE(away.IsNavValid());
    EXPECT_EQ(mLook.x, 0.0f);
    EXPECT_EQ(mLook.y, 0.0f);
}

// The chase view along the road: the look-ahead puts the look point 1 m
// further on; a drift swings the eye out to the side the road leaves.
TEST_F(RoadBehaviors, TheChaseViewOnTheRoadSettlesWithItsBehaviours) {
    Camera camera;
    Camera* saved = View::sViews[EVIEW_PLAYER1].mCamera;
    View::sViews[EVIEW_PLAYER1].mCamera = &camera;
    const kltools::SampleChaseCamera& chase = kltools::kSampleChaseCamera;
    float x = 10.0f;
    auto Drive = [&](DrivingCameraMover& mover, float seconds, const bVector3& heading) {
        for (float t = 0.0f; t < seconds; t += kRoadStep) {
            x += 20.0f * kRoadStep;
            bMatrix4 m = Rows(heading);
            m.v3 = bVector4(x, 0.0f, 0.0f, 1.0f);
            mAnchor.Update(kRoadStep, m, bVector3(x, 0.0f, 0.0f), bVector3(x, 0.0f, 0.0f));
            mAnchor.mVelocity = bVector3(20.0f, 0.0f, 0.0f);
            mAnchor.mVelMag = 20.0f;
            mAnchor.mTouchingGround = true;
            mover.Update(kRoadStep);
        }
    };
    Place(bVector3(x, 0.0f, 0.0f), Heading(0.0f), 20.0f);
    auto mover = std::make_unique<DrivingCameraMover>(EVIEW_PLAYER1, &mAnchor, stringhash32(kltools::kSampleECarName),
                                                      POV_OUTSIDE_CLOSE, false);
    Drive(*mover, 3.0f, Heading(0.0f));
    EXPECT_NEAR(camera.GetPosition().x, x - chase.mDistance, 2e-2f);
    EXPECT_NEAR(camera.GetPosition().y, 0.0f, 1e-2f);
    const bVector3& d = camera.GetDirection();
    const float drop = chase.mDistance * std::tan(chase.mPitch * kDegToRad);
    EXPECT_NEAR(d.z / d.x, -drop / (chase.mDistance + 1.0f), 1e-3f);

    // Drifting with the nose 30 degrees right of the road, the eye swings out
    // to the car's right and rises by the drift's height offset.
    mAnchor.mDriftCamera = true;
    const AllocationCounters before = TakeAllocationCounters();
    Drive(*mover, 2.0f, Heading(-30.0f));
    EXPECT_TRUE(TakeAllocationCounters() == before) << "the frames on the road allocate nothing";
    EXPECT_NEAR(camera.GetPosition().z, chase.mHeight + kltools::kSampleDriftFigures.mHeight, 3e-2f);
    const bVector3 fromCar = bSub(camera.GetPosition(), bVector3(x, 0.0f, 0.0f));
    const bVector3 right = bScale(Heading(-30.0f + 90.0f), -1.0f);
    EXPECT_GT(bDot(fromCar, right), 1.0f);
    mover.reset();
    View::sViews[EVIEW_PLAYER1].mCamera = saved;
}

} // namespace
