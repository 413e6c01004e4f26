/*
 * Plays small takes, built in memory, through the camera mover and checks what reaches the camera.
 * The fixture gives the mover a fake anchor and a fake camera and registers a fake world; each
 * fake works on a log struct held by the fixture, so a test steers the car through one and reads
 * matrices, field of view and frame times from another. Apart from the recorded-shake test, which
 * hands takes to the mover directly, a test loads a set, lets the manager choose the take and then
 * runs frames. Tests that load repeatedly release the playing take before dropping its set.
 */
#include "camera/ice/ice_camera_mover.h"

#include "camera/ice/ice_test_support.h"
#include "foundation/memory/allocation_counters_test_support.h"
#include "tools/ice/sample_cameras.h"

#include <gtest/gtest.h>

#include <cmath>

using kltools::IceSetSpec;
using kltools::IceSimpleTake;
using kltools::IceTakeSpec;
using kltools::WriteIceTake;
using kltools::kIceGenericChunk;
using kltools::kIceShakeChunk;
using IceTest::Frame;

namespace {

using IceTest::F;
using IceTest::I;
using IceTest::kProtoChunk;

// One mover following a fake anchor into a fake camera, with a fake world.
class IceMover : public ::testing::Test {
protected:
    void SetUp() override {
        IceTest::ResetManager();
        TheICEManager.Register(new IceTest::FakeWorld(&mWorld));
        mMover = new ICECameraMover(0, new IceTest::FakeAnchor(&mAnchor), nullptr, new IceTest::FakeCamera(&mCamera));
        TheICEManager.Register(mMover);
    }
    // The mover goes first, taking the anchor and camera it owns with it, while the set data its
    // takes may refer to still exists.
    void TearDown() override {
        delete mMover;
        mSets.reset();
        IceTest::ResetManager();
    }
    // The new sets are constructed before the assignment destroys the old ones, so a test that
    // loads in a loop resets mSets itself first.
    void Load(std::vector<IceSetSpec> sets) { mSets = std::make_unique<IceTest::LoadedSets>(sets); }
    // A generic take named "G" is loaded and played.
    void PlayGeneric(const IceTakeSpec& take, std::vector<IceSetSpec> more = {}) {
        more.push_back({kIceGenericChunk, {{0x0003B202u, ICE::StringHash("G"), {take}}}});
        Load(more);
        TheICEManager.SetGenericCameraToPlay("G", 0, 13);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
    }
    // One game frame. The manager moves the take first, so the mover places the camera at the new
    // time; a time scale found by UpdateFrameBegin therefore acts on the take from the next step.
    void Step(float dt) {
        TheICEManager.Update(dt);
        mMover->UpdateFrameBegin(dt);
        mMover->UpdateFrameEnd(dt);
    }
    // The logged matrix maps camera space to the world, so its last row is the eye's world
    // position.
    ICE::Vector3 Eye() const { return {mCamera.mMatrix.v[3].x, mCamera.mMatrix.v[3].y, mCamera.mMatrix.v[3].z}; }

    IceTest::WorldLog mWorld;
    IceTest::CameraLog mCamera;
    IceTest::AnchorState mAnchor;
    ICECameraMover* mMover = nullptr;
    std::unique_ptr<IceTest::LoadedSets> mSets;
};

TEST_F(IceMover, TheTimeScaleIsAHundredthOfTimeScaleAtLeastOneHundredth) {
    // Value 50 gives 50 / 100 = 0.5, while 0 is raised to 0.01, so that a take with scale 0 still
    // creeps forward.
    struct Case { int value; float expected; };
    const Case cases[] = {{0, 0.01f}, {100, 1.0f}, {50, 0.5f}};
    for (const Case& c : cases) {
        IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_TIME, 1, 2, 10.0f);
        t.mValues[ICE::TIME_SCALE] = {I(c.value), I(c.value)};
        PlayGeneric(t);
        mMover->UpdateFrameBegin(0.1f);
        EXPECT_FLOAT_EQ(mMover->GetTimeScale(), c.expected) << c.value;
        EXPECT_FLOAT_EQ(mCamera.mMultiplier, c.expected) << c.value;
        // The generic take advances at that scale.
        float before = TheICEManager.GetCameraTake()->GetParameter();
        // The parameter runs from 0 to 1 over the take's 10 s, so one second at scale 0.5 adds 0.5
        // / 10 = 0.05.
        TheICEManager.Update(1.0f);
        EXPECT_NEAR(TheICEManager.GetCameraTake()->GetParameter() - before, c.expected / 10.0f, 1e-6f) << c.value;
        TheICEManager.ReleaseCameraTake();
        mSets.reset();
    }
}

// The car's nose is +x; it reverses at 15 m/s, drifting along +y.
TEST_F(IceMover, AReversingCarLagsTowardsItsReflectedVelocity) {
    struct Case { ICE::Vector3 v; float x, y; };
    // For (-9, 12) the speed is 15, so the travel direction weighs 7/13, about 0.54, and the nose
    // the rest. The backward part is mirrored, turning (-0.6, 0.8) into (0.6, 0.8), and the blend
    // is about (0.785, 0.431).
    const float w = 7.0f / 13.0f; // (15 − 8) / 13
    const Case cases[] = {{{-9, 12, 0}, w * 0.6f + (1 - w), w * 0.8f},
                          {{9, 12, 0}, w * 0.6f + (1 - w), w * 0.8f},
                          {{0, 5, 0}, 1.0f, 0.0f},   // below 8 m/s: the nose
                          {{0, 30, 0}, 0.0f, 1.0f}}; // above 21 m/s: the travel
    PlayGeneric(IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2, 10.0f));
    for (const Case& c : cases) {
        mAnchor.mVelocity = c.v;
        Step(0.1f);
        // This reads the smoother's target and not its current value, so one step per case is
        // enough and nothing has to settle.
        EXPECT_NEAR(mMover->mForwardSmoother.x.mValDesired, c.x, 1e-5f) << c.v.x << "," << c.v.y;
        EXPECT_NEAR(mMover->mForwardSmoother.y.mValDesired, c.y, 1e-5f) << c.v.x << "," << c.v.y;
    }
}

// Two shots of a 2 s take meeting at its middle: on keys 0 and 2 of four (a cut) or sharing key 1 of three.
TEST_F(IceMover, AHardCutResetsWorldEffectsOnceASharedKeyNothing) {
    for (uint16_t values : {uint16_t(4), uint16_t(3)}) {
        IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_MAIN, 2, values, 2.0f);
        // 32768 of 65536 is half the take, so the second shot starts at 1 s.
        t.mBoundaries[ICE::CHANNEL_MAIN] = {32768};
        PlayGeneric(t);
        // The log outlives each pass of the loop, so the count has to start again from zero.
        mWorld.mResetEffects = 0;
        mAnchor.mPosition = {5, 0, 0};
        Step(0.25f);
        EXPECT_EQ(mWorld.mResetEffects, 1); // the first shot has nothing before it
        // These steps reach 0.5, 0.75 and 1.0 s. Quarter seconds are exact in binary, so the last
        // one lands right on the boundary, which already belongs to the second shot.
        for (int i = 0; i < 3; ++i) Step(0.25f);
        const int expected = values == 4 ? 2 : 1;
        EXPECT_EQ(mWorld.mResetEffects, expected) << values;
        EXPECT_EQ(mMover->mLastMainInterval, 1);
        // Two more frames inside the second shot show that the reset belongs to the cut and is not
        // repeated every frame.
        for (int i = 0; i < 2; ++i) Step(0.25f);
        EXPECT_EQ(mWorld.mResetEffects, expected) << values;
        TheICEManager.ReleaseCameraTake();
        mSets.reset();
    }
}

TEST_F(IceMover, APauseHandsItsTimeToTheNextFrame) {
    PlayGeneric(IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2, 10.0f));
    Step(0.1f);
    EXPECT_EQ(mCamera.mMatrices, 1);
    const float t = TheICEManager.GetCameraTake()->GetParameter();
    mMover->SetPaused(true);
    // The manager is still updated here, so the take stands still only if the pause holds back its
    // clock as well as the camera.
    for (int i = 0; i < 5; ++i) Step(0.1f);
    EXPECT_EQ(mCamera.mMatrices, 1);
    EXPECT_EQ(TheICEManager.GetCameraTake()->GetParameter(), t);
    mMover->SetPaused(false);
    Step(0.1f);
    EXPECT_EQ(mCamera.mMatrices, 2);
    // The five held steps of 0.1 s join the current one: 0.5 + 0.1 = 0.6. The frame after gets 0.1
    // again, which shows that the held time was cleared.
    EXPECT_NEAR(mCamera.mDt, 0.6f, 1e-5f);
    Step(0.1f);
    EXPECT_NEAR(mCamera.mDt, 0.1f, 1e-6f);
}

TEST_F(IceMover, TheLensLengthGivesTheFieldOfView) {
    PlayGeneric(IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2, 10.0f)); // the lens rests at its 24 mm default
    Step(0.1f);
    // The field of view is an angle with 65536 units to the full turn, so 67.25 degrees is about
    // 12242.
    EXPECT_NEAR(mCamera.mFov * 360.0 / 65536.0, 67.3, 0.1); // 2 × atan(15.96 / 24)
}

// Shake type 1 reads four samples at 30 a second; time 0.05 s is sample 1,
// 0.183 s sample 5, which wraps to 1. Type 3 has no shake data and reads
// sample 0 (the defaults); type 5 has no shake at all.
TEST_F(IceMover, RecordedShakesWrapAndTypesPastTheShakeTakesDoNothing) {
    IceTakeSpec shake = IceSimpleTake(ICE::CHANNEL_SHAKE_DATA, 1, 4, 1.0f);
    // The six elements have consecutive indices and share the samples. Sample 0 is zero
    // throughout, which equals their defaults and lets the later checks compare it with an empty
    // shake.
    for (int e = ICE::SHAKE_QUAT_X; e <= ICE::SHAKE_POS_Z; ++e)
        shake.mValues[e] = {F(0.0f), F(0.1f), F(-0.2f), F(0.3f)};
    IceTakeSpec empty = IceSimpleTake(ICE::CHANNEL_SHAKE_DATA, 0, 0, 1.0f);
    Load({{kIceShakeChunk, {{0x0003B202u, 1, {shake}}, {0x0003B202u, 2, {shake}}, {0x0003B202u, 3, {empty}},
                            {0x0003B202u, 4, {empty}}}}});
    // Binding looks the groups up among the loaded sets, so it has to follow Load.
    mMover->RegisterShakeData();

    // Renders one frame at the given time, with a zero frame time so that nothing advances. The
    // take lives on this stack, so the mover must let go of it before the lambda returns.
    auto matrixAt = [&](int type, float time) {
        IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_SHAKE, 1, 2, 10.0f);
        t.mValues[ICE::SHAKE_TYPE] = {I(type)};
        t.mValues[ICE::SHAKE_AMPLITUDE] = {F(1.0f), F(1.0f)};
        t.mValues[ICE::SHAKE_FREQUENCY] = {F(1.0f), F(1.0f)};
        std::vector<uint8_t> bytes = WriteIceTake(t);
        ICETake take;
        take.SetData(reinterpret_cast<ICETakeData*>(bytes.data()), time / 10.0f);
        mMover->SetTake(&take);
        mMover->UpdateFrameEnd(0.0f);
        mMover->SetTake(nullptr);
        take.SetData(nullptr, 0.0f);
        return mCamera.mMatrix;
    };
    // Compares x, y and z of each row and leaves w out.
    auto same = [](const ICE::Matrix4& a, const ICE::Matrix4& b) {
        for (int r = 0; r < 4; ++r)
            if (std::fabs(a.v[r].x - b.v[r].x) > 1e-5f || std::fabs(a.v[r].y - b.v[r].y) > 1e-5f ||
                std::fabs(a.v[r].z - b.v[r].z) > 1e-5f)
                return false;
        return true;
    };
    const ICE::Matrix4 sample1 = matrixAt(1, 0.05f);
    // 5.5 / 30 s is sample 5, and 5 mod 4 = 1. Times halfway between samples keep float rounding
    // from picking a neighbour; 2.5 / 30 s must differ, or the samples would not be read at all.
    EXPECT_TRUE(same(matrixAt(1, 5.5f / 30.0f), sample1));
    EXPECT_FALSE(same(matrixAt(1, 2.5f / 30.0f), sample1));
    const ICE::Matrix4 sample0 = matrixAt(1, 0.01f);
    EXPECT_TRUE(same(matrixAt(3, 0.05f), sample0));
    EXPECT_TRUE(same(matrixAt(3, 5.5f / 30.0f), sample0));
    // Type 5: as still as a recorded shake at its zero sample.
    EXPECT_TRUE(same(matrixAt(5, 0.05f), sample0));
    mMover->UnbindShakeData();
}

// A 4 s take of two shots (keys 0-1 and 1-2) played by a scene's clock puts
// the camera on each key at its time, in each of the four spaces.
TEST_F(IceMover, ATakePlayedOnASceneClockPutsTheCameraOnItsKeysInEverySpace) {
    const ICE::Vector3 keys[3] = {{1, 2, 3}, {-4, 5, 6}, {7, -8, 9}};
    mAnchor.mOrientation = Frame({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}); // nose along +y
    mAnchor.mPosition = {100, 200, 10};
    IceTest::FakeScene scene;
    // The same value keys the take's group in the set below, which ties the take to this scene.
    scene.mHash = 0x5CE0u;
    scene.mOrientation.v0 = bVector4(0, 0, 1, 0);
    scene.mOrientation.v1 = bVector4(0, 1, 0, 0);
    scene.mOrientation.v2 = bVector4(-1, 0, 0, 0);
    scene.mOrientation.v3 = bVector4(-50, 0, 20, 1);
    auto* scenes = new IceTest::FakeSceneManager;
    scenes->mActive = &scene;
    TheICEManager.Register(scenes);

    // Key (1, 2, 3) goes to (98, 201, 13) in player space, stays put in world space, goes to (101,
    // 202, 13) in hybrid space, which uses the car's position without its rotation, and to (-53,
    // 2, 21) in scene space.
    auto expected = [&](int space, const ICE::Vector3& k) -> ICE::Vector3 {
        switch (space) {
        case 0: return {100 - k.y, 200 + k.x, 10 + k.z};
        case 1: return k;
        case 2: return {100 + k.x, 200 + k.y, 10 + k.z};
        default: return {-50 - k.z, k.y, 20 + k.x};
        }
    };
    for (int space = 0; space < 4; ++space) {
        IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_MAIN, 2, 3, 4.0f);
        t.mBoundaries[ICE::CHANNEL_MAIN] = {32768};
        t.mValues[ICE::EYE_X] = {F(keys[0].x), F(keys[1].x), F(keys[2].x)};
        t.mValues[ICE::EYE_Y] = {F(keys[0].y), F(keys[1].y), F(keys[2].y)};
        t.mValues[ICE::EYE_Z] = {F(keys[0].z), F(keys[1].z), F(keys[2].z)};
        // The look lies 10 units from the eye. The transforms are rigid, so the target distance
        // must be 10 in every space.
        t.mValues[ICE::LOOK_X] = {F(keys[0].x + 10), F(keys[1].x + 10), F(keys[2].x + 10)};
        t.mValues[ICE::LOOK_Y] = {F(keys[0].y), F(keys[1].y), F(keys[2].y)};
        t.mValues[ICE::LOOK_Z] = {F(keys[0].z), F(keys[1].z), F(keys[2].z)};
        t.mValues[ICE::SPACE_EYE] = {I(space), I(space)};
        t.mValues[ICE::SPACE_LOOK] = {I(space), I(space)};
        Load({{kProtoChunk, {{0x0003B202u, scene.mHash, {t}}}}});
        scene.mTime = 0.0f;
        scene.mFinished = 0;
        ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack()) << space;
        for (int i = 0; i < 3; ++i) {
            // The scene's clock places the take at 0, 2 and 4 s, whatever the step length. The
            // last is the take's end, hence the single finish call expected below.
            scene.mTime = 2.0f * i;
            Step(1.0f / 30.0f);
            ICE::Vector3 e = expected(space, keys[i]), got = Eye();
            EXPECT_NEAR(got.x, e.x, 2e-3f) << "space " << space << " key " << i;
            EXPECT_NEAR(got.y, e.y, 2e-3f) << "space " << space << " key " << i;
            EXPECT_NEAR(got.z, e.z, 2e-3f) << "space " << space << " key " << i;
            EXPECT_NEAR(mCamera.mTargetDistance, 10.0f, 1e-3f);
        }
        EXPECT_EQ(scene.mFinished, 1) << space;
        TheICEManager.ReleaseCameraTake();
        mSets.reset();
    }
    // The scene is a local of this test, while the registered scene manager remains for TearDown.
    scenes->mActive = nullptr;
}

// Frames across intervals and sub-takes, with lag, bungee and a procedural shake, allocate nothing.
TEST_F(IceMover, PlayingAllocatesNothing) {
    IceTakeSpec shot = IceSimpleTake(ICE::CHANNEL_MAIN, 3, 4, 3.0f);
    shot.mValues[ICE::PLAYER_SPACE_LAG] = {I(1), I(1), I(1)};
    shot.mValues[ICE::PLAYER_SPACE_BUNGEE] = {I(1), I(0), I(1)};
    shot.mCounts[ICE::CHANNEL_SHAKE] = {1, 2};
    shot.mValues[ICE::SHAKE_AMPLITUDE] = {F(0.5f), F(0.5f)};
    shot.mValues[ICE::SHAKE_FREQUENCY] = {F(0.5f), F(0.5f)};
    IceTakeSpec assembly = IceSimpleTake(ICE::CHANNEL_ASSEMBLY, 3, 0, 6.0f);
    assembly.mValues[ICE::CONTAINS_SUBTAKE] = {I(1), I(1), I(1)};
    // The assembly plays takes 0, 1 and 0 of its group, so the frames cross sub-take changes as
    // well as shot changes.
    assembly.mValues[ICE::TAKE_NUMBER] = {I(0), I(1), I(0)};
    Load({{kIceGenericChunk, {{0x0003B202u, ICE::StringHash("G"), {shot, shot, assembly}}}}});
    TheICEManager.SetGenericCameraToPlay("G", 0, 13);
    ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
    mAnchor.mVelocity = {12, 3, 0};
    mAnchor.mAcceleration = {1, 0, 0};
    // One frame runs before the counters are read, so that first-use setup is not counted.
    Step(1.0f / 30.0f);
    const AllocationCounters before = TakeAllocationCounters();
    // With the first step this makes 171 / 30 = 5.7 s, just short of the 6 s take, so it must
    // still be playing at the end.
    for (int i = 0; i < 170; ++i) Step(1.0f / 30.0f);
    EXPECT_TRUE(TakeAllocationCounters() == before);
    EXPECT_TRUE(TheICEManager.IsGenericCameraPlaying());
}

} // namespace
