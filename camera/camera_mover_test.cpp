// The mover stack of a view, the preculler hold, the per-frame update with
// its streaming prediction, and the gap services on a fake world: a ground
// plane, one wall and a tunnel, and a car to climb over.
#include "camera/camera.h"
#include "camera/camera_internal.h"
#include "camera/camera_mover.h"

#include "gameplay/manager/gmanager.h"
#include "gameplay/race_status.h"
#include "render/engine/view.h"
#include "render/shading/render_maths.h"
#include "sim/sim/body_test_stubs.h"
#include "world/track/track_streamer.h"
#include "world/world_collision.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using UMath::Vector3;
using UMath::Vector4;

constexpr float kWallX = -3.0f; // render x of the wall; its face looks along +x

// Ground at simulation height 0 everywhere and a wall across render x = -3
// (simulation z = -3): render x is simulation z.
class FakeWorld : public WCollisionSource {
public:
    void Gather(const Vector3&, float, u32, WCollisionObjectList&, WCollisionBarrierList&,
                WCollisionInstanceList&) override {}
    bool FindGround(const Vector3& point, float tolerance, Vector4& plane, u32& surface) override {
        const float ground = -mSlope * point.z;
        if (std::fabs(point.y - ground) > tolerance) return false;
        const float k = 1.0f / std::sqrt(1.0f + mSlope * mSlope);
        plane = Vector4{0.0f, k, mSlope * k, (ground - point.y) * k};
        surface = 0;
        return true;
    }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionBarrierList&, WCollisionMgr::ICollisionHandler*,
                 void*, bool) override {
        return false;
    }
    bool Collide(const Dynamics::Collision::Geometry&, const WCollisionInstanceList&, WCollisionMgr::ICollisionHandler*,
                 void*) override {
        return false;
    }
    bool CheckHitWorld(const Vector4* s, u32, u32 kinds, WCollisionMgr::WorldCollisionInfo& info) override {
        ++mQueries;
        if (!(kinds & 2)) return false;
        const float a = s[0].z - kWallX, b = s[1].z - kWallX;
        if (a * b >= 0.0f) return false;
        const float t = a / (a - b);
        info.fCollidePt = Vector4{s[0].x + t * (s[1].x - s[0].x), s[0].y + t * (s[1].y - s[0].y), kWallX, 1.0f};
        info.fNormal = Vector4{0.0f, 0.0f, a > 0.0f ? 1.0f : -1.0f, 1.0f};
        info.fType = WCollisionMgr::WorldCollisionInfo::kBarrier;
        return true;
    }
    int mQueries = 0;
    float mSlope = 0.0f; // the ground rises this much a metre towards render -x
};

// A mover that counts its updates and holds its camera still.
struct CountingMover : CameraMover {
    CountingMover(int view, CameraMoverTypes type = CM_DRIVE_CUBIC) : CameraMover(view, type) {}
    void Update(float dt) override {
        ++mUpdates;
        if (GetCamera()) GetCamera()->SetCameraMatrix(mView, dt);
    }
    int mUpdates = 0;
    bMatrix4 mView = [] {
        bMatrix4 m;
        eCreateLookAtMatrix(&m, bVector3(1.0f, 2.0f, 3.0f), bVector3(2.0f, 2.0f, 3.0f), bVector3(0.0f, 0.0f, 1.0f));
        return m;
    }();
};

bMatrix4 LookAt(const bVector3& eye, const bVector3& look) {
    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, look, bVector3(0.0f, 0.0f, 1.0f));
    return m;
}

bVector3 EyeOf(const bMatrix4& view) {
    bMatrix4 inverse;
    eInvertTransformationMatrix(&inverse, &view);
    return bVector3(inverse.v3.x, inverse.v3.y, inverse.v3.z);
}

void ExpectMoverMatrixEq(const bMatrix4& a, const bMatrix4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(a.Rows()[i][j], b.Rows()[i][j]) << i << "," << j;
}

class Movers : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            mSavedCameras[i] = View::sViews[i].mCamera;
            mSavedActive[i] = View::sViews[i].mActive;
            View::sViews[i].mCamera = &mCameras[i];
            View::sViews[i].mActive = 1;
        }
        WCollisionSource::Install(&mWorld);
        mSavedTunnel = CameraInternal::gInTunnel;
        CameraInternal::gInTunnel = [](const View*) { return sInTunnel; };
        sInTunnel = false;
        TheTrackStreamer.ClearStreamingPositions();
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) {
            View::sViews[i].mCamera = mSavedCameras[i];
            View::sViews[i].mActive = mSavedActive[i];
        }
        WCollisionSource::Install(nullptr);
        CameraInternal::gInTunnel = mSavedTunnel;
        TheTrackStreamer.ClearStreamingPositions();
    }

    static inline bool sInTunnel = false;
    Camera mCameras[3];
    Camera* mSavedCameras[3];
    s8 mSavedActive[3];
    FakeWorld mWorld;
    bool (*mSavedTunnel)(const View*);
};

// ---- The stack -------------------------------------------------------------------

TEST_F(Movers, ASecondMoverTakesOverAndItsDestructionGivesTheViewBack) {
    View& view = View::sViews[EVIEW_PLAYER1];
    Camera& camera = mCameras[EVIEW_PLAYER1];
    camera.SetFarZ(50.0f);
    camera.SetNearZ(3.0f);
    CameraMover first(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
    EXPECT_EQ(view.GetGameCameraMover(), &first);
    EXPECT_EQ(first.GetCamera(), &camera);
    EXPECT_EQ(camera.GetFarZ(), 10000.0f);
    EXPECT_EQ(camera.GetNearZ(), 0.5f);
    EXPECT_EQ(CurrentViewMode, 1);
    camera.SetMoverState(5); // the first mover's own state
    {
        CameraMover second(EVIEW_PLAYER1, CM_ORBIT_CAR);
        EXPECT_EQ(view.GetGameCameraMover(), &second);
        second.Enable(); // twice: no second attachment
        camera.SetMoverState(9);
    }
    EXPECT_EQ(view.GetGameCameraMover(), &first);
    // Disabled, the first keeps its state; enabled again, it puts it back, unless frozen.
    first.Disable();
    first.Disable();
    EXPECT_EQ(view.GetGameCameraMover(), nullptr);
    EXPECT_EQ(CurrentViewMode, 0);
    first.Enable();
    EXPECT_EQ(camera.GetMoverState(), 9);
    camera.SetMoverState(1);
    first.Disable();
    camera.SetMoverState(2);
    Camera::StopUpdating = true;
    first.Enable();
    Camera::StopUpdating = false;
    EXPECT_EQ(camera.GetMoverState(), 2);
    EXPECT_EQ(view.GetGameCameraMover(), &first);
}

TEST_F(Movers, AMoverOfNoViewIsNeverAttachedAndHasNoTarget) {
    CameraMover loose(-1, CM_SELECT_CAR);
    loose.Enable();
    for (int id = 0; id < NUM_RENDER_VIEWS; ++id) EXPECT_FALSE(View::sViews[id].HasMover()) << id;
    EXPECT_EQ(loose.GetCamera(), nullptr);
    EXPECT_EQ(loose.GetTarget(), nullptr);
    EXPECT_EQ(loose.GetAnchorID(), 0u);
    CameraMover outOfRange(NUM_RENDER_VIEWS, CM_SELECT_CAR); // taken as no view
    EXPECT_EQ(outOfRange.GetViewID(), -1);
    CameraMover bound(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
    EXPECT_EQ(bound.GetTarget(), &mCameras[EVIEW_PLAYER1].GetTarget());
}

TEST_F(Movers, TheDebugAndTrackCarCamerasHoldThePrecullerOff) {
    const int start = DisablePrecullerCounter;
    const struct {
        CameraMoverTypes mType;
        int mHold;
    } cases[] = {{CM_DEBUG_WORLD, 1}, {CM_TRACK_CAR, 1}, {CM_DRIVE_CUBIC, 0}, {CM_ICE, 0}};
    for (const auto& c : cases) {
        {
            CameraMover mover(-1, c.mType);
            EXPECT_EQ(DisablePrecullerCounter, start + c.mHold) << c.mType;
        }
        EXPECT_EQ(DisablePrecullerCounter, start) << c.mType;
    }
}

// ---- The per-frame update --------------------------------------------------------

TEST_F(Movers, EveryFrontMoverUpdatesThenThePlayerCamerasPredictStreaming) {
    CountingMover flailer(EVIEW_FLAILER), under(EVIEW_PLAYER1), player1(EVIEW_PLAYER1),
        player2(EVIEW_PLAYER2, CM_ORBIT_CAR);
    UpdateCameraMovers(0.5f);
    EXPECT_EQ(flailer.mUpdates, 1);
    EXPECT_EQ(under.mUpdates, 0); // not the front one
    EXPECT_EQ(player1.mUpdates, 1);
    EXPECT_EQ(player2.mUpdates, 1);
    ASSERT_TRUE(TheTrackStreamer.HasStreamingPosition(0));
    ASSERT_TRUE(TheTrackStreamer.HasStreamingPosition(1));
    const auto& slot0 = TheTrackStreamer.GetStreamingPositionEntry(0);
    EXPECT_NEAR(slot0.mPosition.x, 1.0f, 1e-5f);
    EXPECT_NEAR(slot0.mPosition.z, 3.0f, 1e-5f);
    EXPECT_NEAR(slot0.mDirection.x, 1.0f, 1e-5f);
    EXPECT_EQ(slot0.mVelocity.x, mCameras[EVIEW_PLAYER1].GetVelocity().x);

    // Player 2's view switched off: only slot 0 is predicted.
    View::sViews[EVIEW_PLAYER2].mActive = 0;
    UpdateCameraMovers(0.5f);
    EXPECT_TRUE(TheTrackStreamer.HasStreamingPosition(0));
    EXPECT_FALSE(TheTrackStreamer.HasStreamingPosition(1));
    EXPECT_EQ(player2.mUpdates, 2); // its mover still runs
}

TEST_F(Movers, NoPredictionWhileAWarpOrTheLoadingNoticeIsPending) {
    CountingMover player1(EVIEW_PLAYER1);
    GManager manager;
    GManager* const savedManager = GManager::mObj;
    GManager::mObj = &manager;
    manager.mWarpPending = true;
    UpdateCameraMovers(0.1f);
    EXPECT_EQ(player1.mUpdates, 1);
    EXPECT_FALSE(TheTrackStreamer.HasStreamingPosition(0));
    manager.mWarpPending = false;
    GManager::mObj = savedManager;
    {
        GRaceStatus race;
        race.mNotifyLoadingFinishedPending = true;
        UpdateCameraMovers(0.1f);
        EXPECT_FALSE(TheTrackStreamer.HasStreamingPosition(0));
        race.mNotifyLoadingFinishedPending = false;
        UpdateCameraMovers(0.1f);
        EXPECT_TRUE(TheTrackStreamer.HasStreamingPosition(0));
    }
    EXPECT_EQ(player1.mUpdates, 3);
}

// ---- Walls and ground ------------------------------------------------------------

// Eye 4 behind the look point, both 1 up, the wall 1 behind the eye. With the
// start field of view (77 degrees, f = 1.1) the whiskers spread 1.936 to each
// side; each ends 0.45 behind the eye at x = -4.405, y = -/+0.196, is cut by
// the wall at 0.681 of its length and leaves 1.406 beyond it; the wall faces
// the look point, so the whole of it counts.
TEST_F(Movers, TheWallPushFollowsTheWhiskers) {
    CameraMover mover(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
    const bVector3 look(0.0f, 0.0f, 1.0f), eye(-4.0f, 0.0f, 1.0f);
    bVector4 push(9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_TRUE(mover.EnforceMinGapToWalls(nullptr, &look, &eye, &push));
    const float p = 1.4064f;
    EXPECT_NEAR(push.x, p / 2.0f, 1e-3f); // smoothed: half of the first push
    EXPECT_EQ(push.y, 0.0f);
    EXPECT_EQ(push.w, 0.0f);
    EXPECT_TRUE(mover.EnforceMinGapToWalls(nullptr, &look, &eye, &push));
    EXPECT_NEAR(push.x, 0.75f * p, 1e-3f);

    // Clear of the wall the gap decays by half a frame.
    const bVector3 clear(-1.0f, 0.0f, 1.0f);
    EXPECT_FALSE(mover.EnforceMinGapToWalls(nullptr, &look, &clear, &push));
    EXPECT_NEAR(push.x, 0.375f * p, 1e-3f);

    // Eye and look less than 0.001 apart: no answer, push untouched, no query.
    const int queries = mWorld.mQueries;
    const bVector3 near(0.0005f, 0.0f, 1.0f);
    push = bVector4(9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(mover.EnforceMinGapToWalls(nullptr, &look, &near, &push));
    EXPECT_EQ(push.x, 9.0f);
    EXPECT_EQ(push.w, 9.0f);
    EXPECT_EQ(mWorld.mQueries, queries);
}

TEST_F(Movers, TheEyeStaysAboveTheRoadAndUnderATunnelRoof) {
    CameraMover mover(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
    const bVector3 look(5.0f, 0.0f, 0.5f);
    const struct {
        const char* mName;
        float mEyeZ;
        bool mTunnel;
        float mWantZ;
        bool mMoved;
    } cases[] = {
        {"below the road", -1.0f, false, 0.25f, true},
        {"just above it", 0.3f, false, 0.3f, false},
        {"high in the open", 8.0f, false, 8.0f, false},
        {"high in a tunnel", 8.0f, true, 4.5f, true},
        {"below the road in a tunnel", -0.2f, true, 0.25f, true},
    };
    for (const auto& c : cases) {
        sInTunnel = c.mTunnel;
        bVector3 eye(-1.0f, 0.0f, c.mEyeZ);
        EXPECT_EQ(mover.AdjustHeightAroundTopology(&eye, &look), c.mMoved) << c.mName;
        EXPECT_NEAR(eye.z, c.mWantZ, 1e-5f) << c.mName;
        EXPECT_EQ(eye.x, -1.0f) << c.mName;
    }

    // A bank three in one rising behind the eye, its face 3 above the road
    // there: an eye 1 under the face comes out 0.25 over it, however steep.
    sInTunnel = false;
    mWorld.mSlope = 3.0f;
    bVector3 eye(-1.0f, 0.0f, 2.0f);
    EXPECT_TRUE(mover.AdjustHeightAroundTopology(&eye, &look));
    EXPECT_NEAR(eye.z, 3.25f, 1e-5f);
    mWorld.mSlope = 0.0f;
}

TEST_F(Movers, MinGapTopologyLiftsTheViewAndKeepsTheLookPointOnScreen) {
    CameraMover mover(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
    const bVector3 look(5.0f, 0.0f, 0.5f);
    bMatrix4 view = LookAt(bVector3(-1.0f, 0.0f, -1.0f), look);
    EXPECT_TRUE(mover.MinGapTopology(&view, &look));
    EXPECT_NEAR(EyeOf(view).z, 0.25f, 1e-4f);
    bVector3 v;
    eMulVector(&v, &view, &look);
    EXPECT_NEAR(v.x / v.z, 0.0f, 1e-5f);
    EXPECT_NEAR(v.y / v.z, 0.0f, 1e-5f);

    // The look point behind the camera: the matrix stays.
    const bMatrix4 away = LookAt(bVector3(-1.0f, 0.0f, -1.0f), bVector3(-9.0f, 0.0f, -1.0f));
    view = away;
    EXPECT_FALSE(mover.MinGapTopology(&view, &look));
    ExpectMoverMatrixEq(view, away);
}

// ---- Cars ------------------------------------------------------------------------

// A car at the origin, level, 2.2 long, 1.0 wide and 0.7 high (half sizes):
// grown by the 0.8 gap its super-ellipsoid reaches 1.5 up.
class Car : public UCOM::Object, public SimTest::RigidBodyStub {
public:
    Car() : UCOM::Object(1), SimTest::RigidBodyStub(this) {}
    const Vector3& GetPosition() const override { return mPosition; }
    void GetMatrix4(UMath::Matrix4& out) const override { out = UMath::Matrix4::kIdentity; }
    const Vector3& GetDimension() const override { return mDimension; }
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Vector3 mDimension{1.0f, 0.7f, 2.2f};
};

TEST_F(Movers, MinGapCarsLiftsTheEyeOverACar) {
    CameraMover mover(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
    const bVector3 look(10.0f, 0.0f, 0.5f), still(0.0f, 0.0f, 0.0f);
    const bVector3 eye(0.0f, 0.0f, 0.5f);
    EXPECT_EQ(mover.AdjustHeightAroundCar(&eye), 0.0f); // no avoidables
    Car car;
    CameraAI::AddAvoidable(&car);
    EXPECT_NEAR(mover.AdjustHeightAroundCar(&eye), 1.0f, 1e-5f);
    // Beyond the grown length, or over the top: nothing.
    const bVector3 ahead(3.1f, 0.0f, 0.5f), over(0.0f, 0.0f, 1.6f);
    EXPECT_EQ(mover.AdjustHeightAroundCar(&ahead), 0.0f);
    EXPECT_EQ(mover.AdjustHeightAroundCar(&over), 0.0f);

    bMatrix4 view = LookAt(eye, look);
    EXPECT_TRUE(mover.MinGapCars(&view, &look, &still));
    EXPECT_NEAR(EyeOf(view).z, 1.0f, 1e-4f); // half the lift of 1
    EXPECT_NEAR(mover.GetCarLift(), 0.5f, 1e-5f);
    bVector3 v;
    eMulVector(&v, &view, &look);
    EXPECT_NEAR(v.x / v.z, 0.0f, 1e-5f);
    EXPECT_NEAR(v.y / v.z, 0.0f, 1e-5f);
    view = LookAt(eye, look);
    mover.MinGapCars(&view, &look, &still);
    EXPECT_NEAR(EyeOf(view).z, 1.25f, 1e-4f);

    // The look point behind: the matrix stays.
    const bMatrix4 away = LookAt(eye, bVector3(-10.0f, 0.0f, 0.5f));
    view = away;
    EXPECT_FALSE(mover.MinGapCars(&view, &look, &still));
    ExpectMoverMatrixEq(view, away);
    CameraAI::RemoveAvoidable(&car);
    EXPECT_EQ(CameraAI::GetNumAvoidables(), 0);
}

TEST(CameraMoverGeometry, BankedUpVectorTurnsAboutTheLineOfSight) {
    bVector3 up;
    const bVector3 from(0.0f, 0.0f, 0.0f), to(5.0f, 0.0f, 0.0f);
    CameraMover::ComputeBankedUpVector(&up, &from, &to, 0);
    EXPECT_NEAR(up.z, 1.0f, 1e-5f);
    CameraMover::ComputeBankedUpVector(&up, &from, &to, 0x4000); // a quarter turn about x
    EXPECT_NEAR(up.z, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(up.y), 1.0f, 1e-5f);
    EXPECT_NEAR(up.x, 0.0f, 1e-5f);
}

} // namespace
