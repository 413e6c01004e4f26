// The mirror camera's switch and the debug cameras' stick response, pitch
// limit, orbit distance floor and the car drop without a car.
#include "camera/movers/debug_camera_movers.h"

#include "data/dal_manager.h"
#include "foundation/math/coord_sys.h"
#include "input/action_queue.h"
#include "render/engine/view.h"
#include "save/player_settings.h"
#include "sim/iface/player.h"
#include "sim/iface/vehicle.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Drives each mover by hand, with no game loop: a test puts an action into the mover's own queue,
// calls Update with a chosen dt, then reads the result from the getters, the static Eye and Look,
// or the camera itself. The fixture puts two cameras of its own into the static View table, which
// is how the movers reach them. That table, the served mirror option and the static mVehicle
// outlive a test, so TearDown puts back or clears all three. StillCar and NoCarPlayer fill in just
// enough of their interfaces to reach the branches for a car without a body and a player without a
// car.
constexpr int kPort = 0;

class DebugCameras : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is static while mCamera and mMirror die with the fixture, so the old pointers
        // are kept for TearDown to put back.
        for (int v : {int(EVIEW_PLAYER1), int(EVIEW_PLAYER1_RVM)}) mSaved[v] = View::sViews[v].mCamera;
        View::sViews[EVIEW_PLAYER1].mCamera = &mCamera;
        View::sViews[EVIEW_PLAYER1_RVM].mCamera = &mMirror;
    }
    void TearDown() override {
        for (int v : {int(EVIEW_PLAYER1), int(EVIEW_PLAYER1_RVM)}) View::sViews[v].mCamera = mSaved[v];
        gTheDALManager.Unserve(RearViewMirrorCameraMover::kMirrorOptionID);
        // The car a test stores here is a local of that test and is already gone by now.
        DebugCarCameraMover::mVehicle = nullptr;
    }
    // The action carries the port the movers are built with. A failed ASSERT leaves only this
    // helper, and the test body runs on after it.
    static void Send(ActionQueue* queue, int id, float value) {
        ActionData a;
        a.mID = id;
        a.mPort = kPort;
        a.mData = value;
        ASSERT_TRUE(queue->ReceiveAction(a));
    }
    Camera mCamera, mMirror;
    // Indexed by view number, hence the size; the entries for other views stay null and are not
    // used.
    Camera* mSaved[EVIEW_PLAYER1_RVM + 1] = {};
};

TEST_F(DebugCameras, TheMirrorStaysUntouchedWhileItsOptionIsOff) {
    CameraAnchor anchor;
    anchor.mGeomPos = bVector3(5.0f, 6.0f, 0.0f);
    RearViewMirrorCameraMover mirror(EVIEW_PLAYER1_RVM, &anchor);
    // A copy, not a reference: it has to keep the matrix as it was before Update.
    const bMatrix4 before = mMirror.GetCameraMatrix();
    const u16 fov = mMirror.GetFieldOfView();
    const float nearZ = mMirror.GetNearZ(), farZ = mMirror.GetFarZ();
    gTheDALManager.ServeInt(RearViewMirrorCameraMover::kMirrorOptionID, 0);
    mirror.Update(1.0f / 60.0f);
    // Compared byte by byte, so even a rewrite with nearly equal values would show.
    EXPECT_EQ(0, std::memcmp(&before, &mMirror.GetCameraMatrix(), sizeof before));
    EXPECT_EQ(mMirror.GetFieldOfView(), fov);
    EXPECT_EQ(mMirror.GetNearZ(), nearZ);
    EXPECT_EQ(mMirror.GetFarZ(), farZ);

    // The same mover, now with the option on: it has to read the option at each Update, not once
    // in its constructor.
    gTheDALManager.ServeInt(RearViewMirrorCameraMover::kMirrorOptionID, 1);
    mirror.Update(1.0f / 60.0f);
    // In 16-bit angle units, 65536 to a full turn: 20000 is about 109.9 degrees.
    EXPECT_EQ(mMirror.GetFieldOfView(), 20000);
    EXPECT_EQ(mMirror.GetNearZ(), RVMnearz);
    EXPECT_EQ(mMirror.GetFarZ(), RVMfarz);
    // The mirror's eye sits in the car.
    const bVector3& eye = mMirror.GetPosition();
    // Only the horizontal distance from the anchor at (5, 6) is checked; the eye's height is left
    // out.
    EXPECT_LT(std::hypot(eye.x - 5.0f, eye.y - 6.0f), 1.0f);
}

TEST_F(DebugCameras, SmallStickInputsMoveSlowlyAndFullInputAtFullSpeed) {
    struct Case {
        float input, response;
    };
    // At 0.15 and 0.3 the response is a tenth of the input, at 0.75 it is still only 0.275, and
    // full input gives 1. A negative input gives 0, not a reversed motion.
    const Case cases[] = {{0.0f, 0.0f}, {0.15f, 0.015f}, {0.3f, 0.03f}, {0.75f, 0.275f}, {1.0f, 1.0f}, {-0.5f, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(DebugCameraInput(c.input), c.response, 1e-6f) << c.input;

    // Eye and look share one height and differ only in x, so forward flight shows up in x alone.
    const bVector3 eye(0.0f, 0.0f, 10.0f), look(20.0f, 0.0f, 10.0f);
    for (const Case& c : {Case{0.3f, 0.03f}, Case{1.0f, 1.0f}}) {
        // A new mover for each case: both expect x counted from 0, so the second must not carry on
        // from where the first left the static Eye.
        DebugWorldCameraMover mover(EVIEW_PLAYER1, &eye, &look, kPort);
        mover.Update(0.0f); // aims the camera along +x
        Send(mover.GetActionQueue(), DEBUGACTION_MOVE_FORWARD, c.input);
        // A step of one second makes the distance equal the speed: input 0.3 gives 20 * 0.03 = 0.6
        // m, full input 20 m.
        mover.Update(1.0f);
        EXPECT_NEAR(mover.GetFlyRired(), 20.0f * c.response, 1e-5f);
        EXPECT_NEAR(DebugWorldCameraMover::Eye.x, 20.0f * c.response, 1e-4f);
        EXPECT_NEAR(mCamera.GetPosition().x, 20.0f * c.response, 1e-4f);
    }
}

TEST_F(DebugCameras, HoldingLookUpStopsJustShortOfTheVertical) {
    const bVector3 eye(0.0f, 0.0f, 10.0f), look(20.0f, 0.0f, 10.0f);
    for (int id : {DEBUGACTION_LOOK_UP, DEBUGACTION_LOOK_DOWN}) {
        DebugWorldCameraMover mover(EVIEW_PLAYER1, &eye, &look, kPort);
        // Sent once: the rate must hold until another action changes it, here through 120 updates,
        // or 4 seconds.
        Send(mover.GetActionQueue(), id, 1.0f);
        for (int i = 0; i < 120; ++i) {
            mover.Update(1.0f / 30.0f);
            const bVector3 d = bSub(DebugWorldCameraMover::Look, DebugWorldCameraMover::Eye);
            // Still ahead along +x: never over the top.
            EXPECT_GT(d.x, 0.0f) << i;
        }
        const bVector3 d = bNormalize(bSub(DebugWorldCameraMover::Look, DebugWorldCameraMover::Eye));
        // A unit vector with |z| above 0.999 is within about 2.6 degrees of the vertical; fabs
        // lets one check serve both up and down.
        EXPECT_GT(std::fabs(d.z), 0.999f);
    }
}

// A car standing at one place: no simulation object, no body.
class StillCar : public UCOM::Object, public IVehicle {
public:
    explicit StillCar(const UMath::Vector3& at) : UCOM::Object(2), IVehicle(this), mAt(at) {}
    ISimable* GetSimable() const override { return nullptr; }
    const UMath::Vector3& GetPosition() const override { return mAt; }
    void CommitBehaviorOverrides() override {}
    bool IsStaging() const override { return false; }
    int GetDriverStyle() const override { return 0; }
    void SetDriverClass(int) override {}
    int GetDriverClass() const override { return 0; }
    bool IsLoading() const override { return false; }
    bool IsDestroyed() const override { return false; }
    void Deactivate() override {}
    float GetSpeedometer() const override { return 0.0f; }
    void SetRired(float) override {}
    void GlareOn(unsigned) override {}
    bool IsAnimating() const override { return false; }
    void SetAnimating(bool) override {}

    // In simulation space. GetPosition returns a reference to it, so it must live as long as the
    // car.
    UMath::Vector3 mAt;
};

TEST_F(DebugCameras, TheCarCameraKeepsItsDistanceFloorAndHasNoCeiling) {
    const bVector3 eye(0.0f, 0.0f, 10.0f), look(20.0f, 0.0f, 10.0f);
    DebugCarCameraMover mover(EVIEW_PLAYER1, &eye, &look, kPort);
    // Without a car it does nothing at all, not even drain its queue.
    Send(mover.GetActionQueue(), DEBUGACTION_MOVE_FORWARD, 1.0f);
    mover.Update(1.0f);
    // The forward action is still waiting; it is taken once a car is set and then moves the eye in
    // during the loop below.
    EXPECT_EQ(mover.GetActionQueue()->Count(), 1);
    EXPECT_EQ(mover.GetOrbitDistance(), 10.0f);

    StillCar car(UMath::Vector3{4.0f, 1.0f, 7.0f});
    DebugCarCameraMover::mVehicle = &car;
    bVector3 carAt;
    // The mover places the camera in render space: simulation (4, 1, 7) becomes render (7, -4, 1).
    CoordSys::SimToRender(carAt, bVector3(4.0f, 1.0f, 7.0f));
    for (int i = 0; i < 60; ++i) {
        mover.Update(1.0f / 30.0f);
        EXPECT_GE(mover.GetOrbitDistance(), DebugCarCameraMover::kMinOrbitDistance);
        const bVector3 e = bSub(mCamera.GetPosition(), carAt);
        EXPECT_GE(bLength(&e), DebugCarCameraMover::kMinOrbitDistance - 1e-4f);
    }
    // Exact, because the distance is set to the floor and does not creep towards it. At 20 m/s the
    // way from 10 to 2.7 takes about 0.37 s of the loop's 2 s.
    EXPECT_EQ(mover.GetOrbitDistance(), DebugCarCameraMover::kMinOrbitDistance);
    // Forward was never released, so the back action has to take its place.
    Send(mover.GetActionQueue(), DEBUGACTION_MOVE_BACK, 1.0f);
    for (int i = 0; i < 300; ++i) mover.Update(1.0f / 30.0f);
    // 300 updates of 1/30 s are 10 s, at 20 m/s 200 m out from the floor. The wide tolerance
    // allows for rounding summed over 300 steps.
    EXPECT_NEAR(mover.GetOrbitDistance(), 2.7f + 200.0f, 1e-2f);
}

class NoCarPlayer : public UCOM::Object, public IPlayer {
public:
    // Joins the local player list on construction and leaves it on destruction, so the block a
    // player is declared in decides how long IPlayer::First can find it.
    NoCarPlayer() : UCOM::Object(2), IPlayer(this) { AddToList(PLAYER_LOCAL); }
    ~NoCarPlayer() override { UnList(); }
    ISimable* GetSimable() const override { return nullptr; }
    bool IsLocal() const override { return true; }
    const UMath::Vector3& GetPosition() const override { return UMath::Vector3::kZero; }
    void SetPosition(const UMath::Vector3&) override {}
    PlayerSettings* GetSettings() const override { return nullptr; }
    void SetSettings(int) override {}
    int GetSettingsIndex() const override { return 0; }
    FEngHud* GetHud() const override { return nullptr; }
    void ResetHudType() override {}
    void ReleaseHud() override {}
    void SetRenderPort(int) override {}
    int GetRenderPort() const override { return EVIEW_PLAYER1; }
    void SetControllerPort(int) override {}
    int GetControllerPort() const override { return 0; }
    IFeedback* GetFFB() override { return nullptr; }
    ISteeringWheel* GetSteeringDevice() override { return nullptr; }
    bool InGameBreaker() const override { return false; }
    bool CanRechargeNOS() const override { return false; }
    void ResetGameBreaker(bool) override {}
    void ChargeGameBreaker(float) override {}
    float GetGameBreakerCharge() const override { return 0.0f; }
    bool ToggleGameBreaker() override { return false; }
    float GetNOSModifier() const override { return 1.0f; }
    void SetNOSModifier(float) override {}
    void SetGameBreakerModifier(float) override {}
    void SetEncounterMessage(int) override {}
};

TEST_F(DebugCameras, DroppingTheCarWithoutACarDoesNothing) {
    const bVector3 eye(0.0f, 0.0f, 10.0f), look(20.0f, 0.0f, 10.0f);
    DebugWorldCameraMover mover(EVIEW_PLAYER1, &eye, &look, kPort);
    // The first half needs an empty list; a player left over from elsewhere would send it down the
    // second half's path.
    ASSERT_EQ(IPlayer::First(PLAYER_LOCAL), nullptr);
    Send(mover.GetActionQueue(), DEBUGACTION_DROPCAR, 1.0f);
    mover.Update(0.1f);
    {
        // The second case: there is a player, but its GetSimable returns null.
        NoCarPlayer player;
        Send(mover.GetActionQueue(), DEBUGACTION_DROPCAR, 1.0f);
        mover.Update(0.1f);
    }
    // Both drop actions were taken from the queue, even though neither had a car to move.
    EXPECT_TRUE(mover.GetActionQueue()->IsEmpty());
    EXPECT_EQ(DebugWorldCameraMover::Eye.z, 10.0f);
}

} // namespace
