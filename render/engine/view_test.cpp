// Views: the layout of one player and split screen, the per-frame field of
// view and aspect, the box and point tests and the pixel sizes, and the
// simulation's camera query.
#include <cmath>

#include "render/engine/render_target.h"
#include "render/engine/render_test_support.h"
#include "render/engine/screen_effects.h"
#include "render/engine/view.h"
#include "render/engine/view_test_mover.h"
#include "render/shading/render_maths.h"
#include "sim/iface/camera.h"
#include "sim/iface/render_calls.h"
#include "foundation/math/umath.h"

#include <memory>

#include <gtest/gtest.h>

namespace view_test {

View& V(int id) { return View::sViews[id]; }

class Views : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::Get();
        mPlayer1Mover = std::make_unique<TestViewMover>(EVIEW_PLAYER1, Player1Camera);
        mPlayer2Mover = std::make_unique<TestViewMover>(EVIEW_PLAYER2, Player2Camera);
        for (int i = 0; i < 2; ++i) {
            const Camera* c = PlayerCamera(i);
            mSaved[i] = {c->GetFieldOfView(), c->GetNearZ(), c->GetFarZ()};
        }
        Player1Camera->SetFieldOfView(0x3000);
        Player2Camera->SetFieldOfView(0x3000);
    }
    void TearDown() override {
        Player1().Disable();
        Player2().Disable();
        // The cameras are the engine's, shared by the process's later tests.
        for (int i = 0; i < 2; ++i) {
            PlayerCamera(i)->SetFieldOfView(mSaved[i].mFieldOfView);
            PlayerCamera(i)->SetNearZ(mSaved[i].mNearZ);
            PlayerCamera(i)->SetFarZ(mSaved[i].mFarZ);
        }
    }
    static Camera* PlayerCamera(int i) { return i == 0 ? Player1Camera : Player2Camera; }
    struct Lens {
        u16 mFieldOfView;
        float mNearZ, mFarZ;
    } mSaved[2] = {};
    // Made once the engine has made the player cameras.
    std::unique_ptr<TestViewMover> mPlayer1Mover, mPlayer2Mover;
    TestViewMover& Player1() { return *mPlayer1Mover; }
    TestViewMover& Player2() { return *mPlayer2Mover; }
};

TEST_F(Views, TheTableHasItsNamesAndTargets) {
    EXPECT_STREQ(V(EVIEW_PLAYER1_SPECULAR).mName, "EVIEW_PLAYER1_SPECULAR");
    EXPECT_EQ(V(46).mID, 46);
    EXPECT_EQ(V(EVIEW_PLAYER1_REFLECTION).mRenderTarget, eGetRenderTarget(4));
    EXPECT_EQ(V(EVIEW_ENVMAP0D).mRenderTarget, eGetRenderTarget(19));
    EXPECT_STREQ(eGetRenderTarget(19)->mName, "TARGET_ENVMAP0D");
    EXPECT_EQ(eGetRenderTarget(14)->mX, 1);
    EXPECT_EQ(eGetRenderTarget(3)->mName, nullptr);
}

// Only player 1's face is pixelated: the pixelation is its view's, and its
// reflection draws the same one; no other view has one.
TEST_F(Views, PlayerOnesViewAndItsReflectionShareTheFacePixelation) {
    FacePixelation* face = V(EVIEW_PLAYER1).mFacePixelation;
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->mView, &V(EVIEW_PLAYER1));
    EXPECT_EQ(V(EVIEW_PLAYER1_REFLECTION).mFacePixelation, face);
    for (int id = 0; id < View::kNumViews; ++id) {
        if (id != EVIEW_PLAYER1 && id != EVIEW_PLAYER1_REFLECTION) {
            EXPECT_EQ(V(id).mFacePixelation, nullptr) << id;
        }
    }
}

TEST_F(Views, ASecondMoverGivesSplitScreenWithHalfTheFieldOfView) {
    Player1().Enable();
    EXPECT_EQ(ViewMode::GetCurrent(), 1);
    eDisplayFrame();
    const float fullFov = V(EVIEW_PLAYER1).mFieldOfView;
    EXPECT_FLOAT_EQ(fullFov, 0x3000 * 360.0f / 65536.0f * sImageAdj[1]);
    Player2().Enable();
    EXPECT_EQ(ViewMode::GetCurrent(), 3);
    eDisplayFrame();
    for (int id : {int(EVIEW_PLAYER1), int(EVIEW_PLAYER2)}) {
        EXPECT_FLOAT_EQ(V(id).mFieldOfView, fullFov / 2.0f) << id;
        EXPECT_FLOAT_EQ(V(id).mPlatInfo->mAspectRatio, 640.0f * sImageAdj[0] / 240.0f) << id;
        EXPECT_TRUE(V(id).IsActive());
    }
    EXPECT_TRUE(V(EVIEW_PLAYER2_SPECULAR).IsActive());
    // Back to one player: the player-2 specular view stays active, player 2 does not.
    Player2().Disable();
    EXPECT_EQ(ViewMode::GetCurrent(), 1);
    eDisplayFrame();
    EXPECT_FALSE(V(EVIEW_PLAYER2).IsActive());
    EXPECT_TRUE(V(EVIEW_PLAYER2_SPECULAR).IsActive());
    EXPECT_EQ(eGetRenderTarget(1)->mHeight, 480);
}

TEST_F(Views, AFieldOfViewOutsideTheRangeIsDrawnAtNinety) {
    Player1().Enable();
    for (u16 fov : {u16(0), u16(0xFFFF)}) {
        Player1Camera->SetFieldOfView(fov);
        eDisplayFrame();
        bMatrix4 expected;
        C_MTXPerspective(expected.Rows(), 90.0f, V(EVIEW_PLAYER1).mPlatInfo->mAspectRatio, V(1).mNearZ, V(1).mFarZ);
        EXPECT_EQ(V(EVIEW_PLAYER1).mPlatInfo->mProjectionMatrix.v0.x, expected.v0.x) << fov;
        EXPECT_EQ(V(EVIEW_PLAYER1).mPlatInfo->mProjectionMatrix.v1.y, expected.v1.y) << fov;
        if (fov == 0) { EXPECT_EQ(V(EVIEW_PLAYER1).mH, 10.0f); } // a zero tangent
    }
}

// A camera at the origin looking along x with a 90 degree square frustum.
class Frustum : public Views {
protected:
    void SetUp() override {
        Views::SetUp();
        bMatrix4 look;
        for (int r = 0; r < 4; ++r) look[r] = bVector4(0, 0, 0, r == 3 ? 1.0f : 0.0f);
        look.v0.z = 1.0f;  // world x is forward
        look.v1.x = -1.0f; // world y (left) is camera -x
        look.v2.y = -1.0f; // world z (up) is camera -y
        Player1Camera->SetCameraMatrix(look, 0.0f);
        Player1Camera->SetFieldOfView(0x4000);
        Player1().Enable(); // sets the near clip to 0.5
        Player1Camera->SetNearZ(1.0f);
        Player1Camera->SetFarZ(100.0f);
        eDisplayFrame();
    }
};

TEST_F(Frustum, BoxesAndPoints) {
    const eView& v = V(EVIEW_PLAYER1);
    struct Case {
        bVector3 min, max;
        EVISIBLESTATE want;
    } cases[] = {
        {{10, -1, -1}, {12, 1, 1}, EVISIBLESTATE_COMPLETELY},
        {{10, -1, -1}, {12, 30, 1}, EVISIBLESTATE_PARTIAL},     // straddles the left plane
        {{-5, -1, -1}, {-2, 1, 1}, EVISIBLESTATE_NOT_VISIBLE},  // wholly behind the near plane
        {{50, 80, -1}, {60, 90, 1}, EVISIBLESTATE_NOT_VISIBLE}, // behind the left plane, crossing none
        {{-5, -500, -1}, {0.5f, 500, 1}, EVISIBLESTATE_NOT_VISIBLE}, // straddles left and right, behind near
    };
    for (const Case& c : cases) EXPECT_EQ(v.GetVisibleState(&c.min, &c.max, nullptr), c.want) << c.min.x << " " << c.min.y;
    EXPECT_EQ(v.GetVisibleState(nullptr, &cases[0].max, nullptr), EVISIBLESTATE_NOT_VISIBLE);
    // Moved by a matrix: the box at the origin translated 20 ahead.
    bMatrix4 m;
    for (int r = 0; r < 4; ++r) m[r] = bVector4(r == 0, r == 1, r == 2, r == 3);
    m.v3 = bVector4(20, 0, 0, 1);
    const bVector3 lo(-1, -1, -1), hi(1, 1, 1);
    EXPECT_EQ(v.GetVisibleState(&lo, &hi, &m), EVISIBLESTATE_COMPLETELY);
    EXPECT_EQ(v.GetVisibleState(&lo, &hi, nullptr), EVISIBLESTATE_PARTIAL); // touches the near plane

    // Points: strictly inside every plane. One on the near plane is outside.
    const bVector3 inside(10, 0, 0), onNear(1, 0, 0), behind(-1, 0, 0);
    EXPECT_EQ(eViewPlatInterface::GetVisibleStateSB(&V(1), &inside, nullptr), EVISIBLESTATE_COMPLETELY);
    EXPECT_EQ(eViewPlatInterface::GetVisibleStateSB(&V(1), &onNear, nullptr), EVISIBLESTATE_NOT_VISIBLE);
    EXPECT_EQ(eViewPlatInterface::GetVisibleStateSB(&V(1), &behind, nullptr), EVISIBLESTATE_NOT_VISIBLE);
}

TEST_F(Frustum, PixelSizes) {
    eView& v = V(EVIEW_PLAYER1);
    const float H = v.mH;
    EXPECT_NEAR(H, 256.0f, 0.01f);
    EXPECT_EQ(v.GetPixelSize(2.0f, 10.0f), int(2.0f * H / 10.0f));
    EXPECT_EQ(v.GetPixelSize(2.0f, 1.0f), int(2.0f * H)); // at or inside half its size
    const bVector3 ahead(20, 0, 0), behind(-20, 0, 0), around(0.5f, 0, 0);
    EXPECT_EQ(v.GetPixelSize(&ahead, 2.0f), int(2.0f * H / 18.0f));
    EXPECT_EQ(v.GetPixelSize(&behind, 2.0f), 0);
    EXPECT_EQ(v.GetPixelSize(&around, 2.0f), int(2.0f * H)); // the camera is inside it
    const bVector3 a(19, 0, 0), b(21, 0, 0), c(-21, 0, 0), d(-19, 0, 0), e(-1, 0, 0), f(1, 0, 0);
    EXPECT_EQ(v.GetPixelSize(&a, &b), int(1.0f * H / 19.0f));
    EXPECT_EQ(v.GetPixelSize(&c, &d), 0);
    EXPECT_EQ(v.GetPixelSize(&e, &f), int(H));
}

TEST_F(Frustum, ZSortBiasKeepsThePictureAndMovesTheDepth) {
    const eView& v = V(EVIEW_PLAYER1);
    bMatrix4 m;
    for (int r = 0; r < 4; ++r) m[r] = bVector4(r == 0, r == 1, r == 2, r == 3);
    m.v3 = bVector4(20, 4, 2, 1);
    v.BiasMatrixForZSorting(&m, 0.5f);
    EXPECT_FLOAT_EQ(m.v0.x, 0.5f);
    EXPECT_FLOAT_EQ(m.v3.x, 10.0f);
    EXPECT_FLOAT_EQ(m.v3.y, 2.0f);
}

TEST_F(Views, TheSimulationFindsEachPlayerViewsFirstMover) {
    Camera near, far;
    bMatrix4 at;
    eCreateTranslationMatrix(&at, bVector3(-1.0f, -2.0f, -3.0f)); // the eye at (1, 2, 3)
    near.SetCameraMatrix(at, 1.0f);
    eCreateTranslationMatrix(&at, bVector3(-100.0f, 0.0f, 0.0f));
    far.SetCameraMatrix(at, 1.0f);
    struct Anchored : TestViewMover {
        Anchored(Camera* c, CameraAnchor* a) : TestViewMover(EVIEW_PLAYER1, c), mAnchor(a) {}
        CameraAnchor* GetAnchor() const override { return mAnchor; }
        CameraAnchor* mAnchor;
    };
    CameraAnchor anchor{0x1234};
    Anchored older(&far, nullptr), newer(&near, &anchor);
    older.Enable();
    newer.Enable(); // the newest is first
    UMath::Vector3 p;
    u32 id = 0;
    ASSERT_TRUE(Sim::gRenderCalls.mGetViewCamera(EVIEW_PLAYER1, p, id));
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(id, 0x1234u);
    EXPECT_FALSE(Sim::gRenderCalls.mGetViewCamera(EVIEW_PLAYER2, p, id));
    EXPECT_FALSE(Sim::gRenderCalls.mGetViewCamera(99, p, id));
}

} // namespace view_test
