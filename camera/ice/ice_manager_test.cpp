/*
 * Exercises the global TheICEManager through choosing, playing, querying and unloading takes,
 * using camera sets built in memory. A test loads its sets through a LoadedSets object, registers
 * fakes or a mover where the case needs them, binds a take, and then steps Update to watch the
 * take's parameter, which runs from 0 to 1. Sets have to be loaded before a take is chosen from
 * them. The manager is shared by the tests, so the fixture resets it around each one.
 */
#include "camera/ice/ice_manager.h"

#include "camera/ice/ice_test_support.h"
#include "tools/ice/sample_cameras.h"

#include <gtest/gtest.h>

using kltools::IceSetSpec;
using kltools::IceSimpleTake;
using kltools::IceTakeSpec;
using kltools::kIceGenericChunk;
using kltools::kIceShakeChunk;

namespace {

using IceTest::F;
using IceTest::I;
using IceTest::kProtoChunk;
using IceTest::kGeneric;

// The two eye keys are eyeX at the start and eyeX + 1 at the end, so a test can tell takes apart
// by their starting EYE_X: Plain(1, 20) starts at 20.
IceTakeSpec Plain(float length, float eyeX = 0.0f) {
    IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2, length);
    t.mValues[ICE::EYE_X] = {F(eyeX), F(eyeX + 1.0f)};
    return t;
}

// An assembly whose first interval holds sub-take `first` and whose last starts at `lastStart`.
IceTakeSpec Assembly(float length, uint16_t lastStart, int first) {
    IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_ASSEMBLY, 2, 0, length);
    // Boundaries are 16-bit fractions of the whole take with 65535 as its end, so 32768 starts the
    // last interval about halfway through `length`.
    t.mBoundaries[ICE::CHANNEL_ASSEMBLY] = {lastStart};
    // The last interval holds no sub-take, which is why the length tests expect the assembly to
    // end where that interval starts.
    t.mValues[ICE::CONTAINS_SUBTAKE] = {I(1), I(0)};
    t.mValues[ICE::TAKE_NUMBER] = {I(first), I(0)};
    return t;
}

class IceManagerTest : public ::testing::Test {
protected:
    // Resetting before as well as after keeps a test independent of whatever ran earlier. A test's
    // locals are destroyed before TearDown, so by then the manager must hold no pointer that it
    // would follow into them.
    void SetUp() override { IceTest::ResetManager(); }
    void TearDown() override { IceTest::ResetManager(); }
};

TEST_F(IceManagerTest, AnIndexSelectsTheAssemblyElseThePlainTake) {
    IceTest::LoadedSets sets({{kProtoChunk,
                               {{0x0003B202u, 5, {Plain(1, 10), Assembly(8, 49152, 0), Plain(1, 20), Assembly(4, 32768, 1), Plain(1, 30)}}}}});
    ASSERT_TRUE(sets.Loaded());
    // Group 5 has three plain takes and two assemblies, and only the assemblies are counted. Group
    // 6 does not exist and counts 0.
    EXPECT_EQ(TheICEManager.GetNumberOfAvailableCameras(0, 5), 2);
    EXPECT_EQ(TheICEManager.GetNumberOfAvailableCameras(0, 6), 0);
    ICEGroup* g = TheICEContextManager.GetCameraGroup(0, 5);
    EXPECT_TRUE(TheICEManager.SetPlaybackCamera(g, 2)); // no assembly 2: plain take 2
    EXPECT_EQ(TheICEManager.GetCameraTake()->GetData(), g->GetTake(2));
    EXPECT_FLOAT_EQ(TheICEManager.GetCameraTake()->GetValueFloat(ICE::EYE_X), 30.0f);
    EXPECT_TRUE(TheICEManager.SetPlaybackCamera(g, 1));
    EXPECT_EQ(TheICEManager.GetCameraTake()->GetData(), g->GetAssembly(1));
    // Index 3 is past both the two assemblies and the three plain takes. The failed call also
    // stops playback, so the take bound just before is no longer handed out.
    EXPECT_FALSE(TheICEManager.SetPlaybackCamera(g, 3));
    EXPECT_EQ(TheICEManager.GetCameraTake(), nullptr);
    EXPECT_FALSE(TheICEManager.SetPlaybackCamera(nullptr, 0));
}

TEST_F(IceManagerTest, GenericCamerasPlayByNameAndEndThemselves) {
    IceTest::LoadedSets sets({{kIceGenericChunk, {{0x0003B202u, ICE::StringHash("TWO"), {Plain(2.0f)}},
                                                  {0x0003B202u, ICE::StringHash("ZERO"), {Plain(0.0f)}}}}});
    // Choosing only records the name, so the camera counts as playing although no group matches;
    // the lookup fails later, in ChooseCameraPlaybackTrack.
    TheICEManager.SetGenericCameraToPlay("NONE", 0, kGeneric);
    EXPECT_TRUE(TheICEManager.IsGenericCameraPlaying());
    EXPECT_FALSE(TheICEManager.ChooseCameraPlaybackTrack());
    EXPECT_EQ(TheICEManager.GetCameraTake(), nullptr);
    // A take of no length is bound but does not play.
    TheICEManager.SetGenericCameraToPlay("ZERO", 0, kGeneric);
    EXPECT_FALSE(TheICEManager.ChooseCameraPlaybackTrack());
    EXPECT_NE(TheICEManager.GetPlaybackTake()->GetData(), nullptr);

    TheICEManager.SetGenericCameraToPlay("TWO", 0, kGeneric);
    ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
    // With no mover or scene registered, time runs at dt: 15 × 0.125 = 1.875 s of a 2 s take is
    // 15/16, and the sixteenth step reaches the end.
    for (int i = 0; i < 15; ++i) TheICEManager.Update(0.125f);
    EXPECT_TRUE(TheICEManager.IsGenericCameraPlaying());
    EXPECT_NEAR(TheICEManager.GetCameraTake()->GetParameter(), 15.0f / 16.0f, 1e-5f);
    TheICEManager.Update(0.125f);
    // Reaching the end clears the generic choice and its track, yet the take stays bound at
    // parameter 1 and is still returned.
    EXPECT_FALSE(TheICEManager.IsGenericCameraPlaying());
    EXPECT_EQ(TheICEManager.mGenericTrack, -1);
    EXPECT_EQ(TheICEManager.GetCameraTake()->GetParameter(), 1.0f);
}

// The queries use their own take: the playing one keeps its record and parameter.
TEST_F(IceManagerTest, LengthsAndStartEyesAreAskedWithoutDisturbingPlayback) {
    IceTakeSpec a = Assembly(8.0f, 49152, 0);
    IceTakeSpec eye = Plain(3.0f, 4.0f);
    eye.mValues[ICE::EYE_Y] = {F(5), F(6)};
    eye.mValues[ICE::EYE_Z] = {F(7), F(8)};
    eye.mValues[ICE::SPACE_EYE] = {I(2)};
    IceTest::LoadedSets sets({{kProtoChunk, {{0x0003B202u, 9, {a}}, {0x0003B202u, 8, {eye}}}},
                              {kIceGenericChunk, {{0x0003B202u, ICE::StringHash("G"), {Plain(10.0f)}}}}});
    TheICEManager.SetGenericCameraToPlay("G", 0, kGeneric);
    ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
    // One second of a 10 s take puts the parameter at 0.1, the value the queries below must leave
    // alone.
    TheICEManager.Update(1.0f);
    ICETake* playing = TheICEManager.GetCameraTake();
    ICETakeData* record = playing->GetData();

    EXPECT_NEAR(TheICEManager.GetCameraLength(0, 9, 0), 8.0f * 49152.0f / 65535.0f, 1e-4f);
    EXPECT_FLOAT_EQ(TheICEManager.GetCameraLength(0, 8, 0), 3.0f);
    // A missing index in an existing group and a missing group both give length 0.
    EXPECT_EQ(TheICEManager.GetCameraLength(0, 9, 2), 0.0f);
    EXPECT_EQ(TheICEManager.GetCameraLength(0, 10, 0), 0.0f);
    ICE::Vector3 p;
    int space = -1;
    ASSERT_TRUE(TheICEManager.GetCameraEyeAtTimeZero(0, 8, 0, &p, &space));
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_FLOAT_EQ(p.y, 5.0f);
    EXPECT_FLOAT_EQ(p.z, 7.0f);
    EXPECT_EQ(space, 2);
    EXPECT_FALSE(TheICEManager.GetCameraEyeAtTimeZero(0, 9, 5, &p, nullptr));

    EXPECT_EQ(TheICEManager.GetCameraTake(), playing);
    EXPECT_EQ(playing->GetData(), record);
    EXPECT_NEAR(playing->GetParameter(), 0.1f, 1e-6f);
}

// An 8 s assembly whose last interval starts at 0.75 (its first holding a sub-take) lasts 6 s.
TEST_F(IceManagerTest, AnAssemblyLastsUntilItsLastInterval) {
    // 49151 / 65535 is a hair under 0.75, so the length comes to 5.99997 s; the tolerance covers
    // that rounding of the boundary.
    IceTest::LoadedSets sets({{kProtoChunk, {{0x0003B202u, 1, {Plain(4.0f), Assembly(8.0f, 49151, 0)}}}}});
    EXPECT_NEAR(TheICEManager.GetCameraLength(0, 1, 0), 6.0f, 2e-4f);
}

// Shots in player space are checked through the scene's anchor matrix; the
// others are skipped.
TEST_F(IceManagerTest, TheTopologyTestChecksOnlyPlayerSpaceShots) {
    IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_MAIN, 4, 5, 4.0f);
    t.mValues[ICE::EYE_X] = {F(1), F(2), F(3), F(4), F(5)};
    t.mValues[ICE::LOOK_X] = {F(11), F(12), F(13), F(14), F(15)};
    // Space 0 is the player's. Intervals 0 and 2 have a different eye space and interval 1 a
    // different look space, and one of the two is enough to skip a shot; only interval 3 has both
    // at 0.
    t.mValues[ICE::SPACE_EYE] = {I(1), I(0), I(2), I(0)};
    t.mValues[ICE::SPACE_LOOK] = {I(0), I(3), I(0), I(0)};
    IceTest::LoadedSets sets({{kProtoChunk, {{0x0003B202u, 0xABCu, {t}}}}});
    auto* scenes = new IceTest::FakeSceneManager;
    // The axes are unrotated and the origin sits at x = 100, so key 3's eye 4 and look 14 reach
    // the world as 104 and 114.
    scenes->mAnchorMatrix = IceTest::Frame({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {100, 0, 0});
    TheICEManager.Register(scenes);
    IceTest::WorldLog world;
    TheICEManager.Register(new IceTest::FakeWorld(&world));
    EXPECT_FALSE(TheICEManager.IsNisCameraViolatingTopology(0xABCu, 0));
    EXPECT_EQ(world.mSegments, 1); // interval 3 only, at its start key 3
    EXPECT_FLOAT_EQ(world.mLastA.x, 104.0f);
    EXPECT_FLOAT_EQ(world.mLastB.x, 114.0f);
    world.mCollide = true;
    EXPECT_TRUE(TheICEManager.IsNisCameraViolatingTopology(0xABCu, 0));
    // The world still reports collisions here, so the false answer comes from the scene having no
    // cameras.
    EXPECT_FALSE(TheICEManager.IsNisCameraViolatingTopology(0xDEFu, 0));
}

TEST_F(IceManagerTest, APausedMoverHoldsTheTake) {
    IceTest::LoadedSets sets({{kIceGenericChunk, {{0x0003B202u, ICE::StringHash("G"), {Plain(10.0f)}}}}});
    // Stays the test's own after Register, unlike the fakes handed to the manager elsewhere, and
    // deleting it must also unregister it.
    auto* mover = new ICECameraMover(0, nullptr, nullptr, nullptr);
    TheICEManager.Register(mover);
    TheICEManager.SetGenericCameraToPlay("G", 0, kGeneric);
    ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
    EXPECT_EQ(mover->GetTake(), TheICEManager.GetCameraTake());
    TheICEManager.Update(1.0f);
    mover->SetPaused(true);
    // This second passes while paused and is not made up later: the parameter holds at 1/10 and
    // goes on to 2/10 after resuming.
    TheICEManager.Update(1.0f);
    EXPECT_NEAR(TheICEManager.GetCameraTake()->GetParameter(), 0.1f, 1e-6f);
    mover->SetPaused(false);
    TheICEManager.Update(1.0f);
    EXPECT_NEAR(TheICEManager.GetCameraTake()->GetParameter(), 0.2f, 1e-6f);
    TheICEManager.ReleaseCameraTake();
    EXPECT_EQ(mover->GetTake(), nullptr);
    delete mover;
    EXPECT_EQ(TheICEManager.GetCameraMover(), nullptr);
}

// A scene's clock drives its take; at the end the scene hears of it. An
// assembly entering another sub-take re-seeks the scene and resets effects.
TEST_F(IceManagerTest, TheActiveScenesClockDrivesItsTake) {
    IceTakeSpec a = IceSimpleTake(ICE::CHANNEL_ASSEMBLY, 2, 0, 8.0f);
    a.mBoundaries[ICE::CHANNEL_ASSEMBLY] = {32768};
    a.mValues[ICE::CONTAINS_SUBTAKE] = {I(1), I(1)};
    a.mValues[ICE::TAKE_NUMBER] = {I(0), I(1)};
    IceTest::LoadedSets sets({{kProtoChunk, {{0x0003B202u, 0x51u, {Plain(4.0f), Plain(4.0f), a}}, {0x0003B202u, 0x52u, {Plain(2.0f)}}}}});
    auto* scenes = new IceTest::FakeSceneManager;
    // No cameras are loaded for 0x53, so the group found after Resolve is one that Resolve made.
    scenes->mHashes = {0x51u, 0x52u, 0x53u};
    IceTest::FakeScene scene;
    scene.mHash = 0x52u;
    scenes->mActive = &scene;
    TheICEManager.Register(scenes);
    IceTest::WorldLog world;
    TheICEManager.Register(new IceTest::FakeWorld(&world));
    TheICEManager.Resolve();
    EXPECT_NE(TheICEContextManager.GetCameraGroup(0, 0x53u), nullptr);

    ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
    // The scene's time sets the parameter, not the dt passed to Update: 1 s into the 2 s take is
    // 0.5.
    scene.mTime = 1.0f;
    TheICEManager.Update(0.1f);
    EXPECT_FLOAT_EQ(TheICEManager.GetCameraTake()->GetParameter(), 0.5f);
    EXPECT_EQ(scene.mFinished, 0);
    scene.mTime = 2.0f;
    TheICEManager.Update(0.1f);
    EXPECT_EQ(scene.mFinished, 1);

    scene.mHash = 0x51u;
    ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
    EXPECT_EQ(scene.mTime, 0.0f); // seeked to the first sub-take's start
    scene.mTime = 3.0f;
    TheICEManager.Update(0.1f);
    EXPECT_NEAR(TheICEManager.GetCameraTake()->GetParameter(), 3.0f / 8.0f, 1e-5f);
    EXPECT_EQ(world.mResetEffects, 0);
    // The boundary lies at half of 8 s, so 3 s was still in the first sub-take and 4.1 s is in the
    // second.
    scene.mTime = 4.1f;
    TheICEManager.Update(0.1f);
    EXPECT_EQ(world.mResetEffects, 1);
    EXPECT_EQ(TheICEManager.GetCameraTake()->GetSubTake(), TheICEContextManager.GetCameraGroup(0, 0x51u)->GetTake(1));
    // The scene is a local and dies before TearDown, while the manager still owns the scene
    // manager that points to it.
    scenes->mActive = nullptr;
}

// Unloading the sets under a playing take and a mover's shakes drops both bindings first.
TEST_F(IceManagerTest, UnloadingDropsEveryBindingIntoTheSets) {
    IceTakeSpec shake = IceSimpleTake(ICE::CHANNEL_SHAKE_DATA, 1, 4, 1.0f);
    // Held by pointer so the sets can be unloaded in mid-test, with the manager and mover still
    // alive.
    auto sets = std::make_unique<IceTest::LoadedSets>(std::vector<IceSetSpec>{
        {kIceShakeChunk, {{0x0003B202u, 1, {shake}}, {0x0003B202u, 2, {shake}}}},
        {kIceGenericChunk, {{0x0003B202u, ICE::StringHash("G"), {Plain(10.0f)}}}}});
    auto* mover = new ICECameraMover(0, nullptr, nullptr, nullptr);
    TheICEManager.Register(mover);
    // Two shake groups are loaded, so slots 0 and 1 are bound and slot 2 has no record.
    EXPECT_NE(mover->GetShakeTake(1)->GetData(), nullptr);
    EXPECT_EQ(mover->GetShakeTake(2)->GetData(), nullptr);
    TheICEManager.SetGenericCameraToPlay("G", 0, kGeneric);
    ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
    sets.reset();
    EXPECT_EQ(mover->GetShakeTake(0)->GetData(), nullptr);
    EXPECT_EQ(mover->GetShakeTake(1)->GetData(), nullptr);
    EXPECT_EQ(TheICEManager.GetCameraTake(), nullptr);
    EXPECT_EQ(TheICEManager.GetPlaybackTake()->GetData(), nullptr);
    EXPECT_EQ(mover->GetTake(), nullptr);
    // Update has to cope with a playback take that no longer has a record.
    TheICEManager.Update(0.1f);
    delete mover;
}

} // namespace
