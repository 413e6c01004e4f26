#include "camera/ice_user/ice_user.h"

#include "camera/ice/ice_test_support.h"
#include "foundation/files/chunk_format.h"
#include "foundation/memory/heap.h"
#include "render/engine/view.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/nis_candidate_writer.h"
#include "tools/ice/sample_cameras.h"
#include "world/collision/collision_mgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using kltools::IceSimpleTake;
using kltools::IceTakeSpec;
using kltools::SampleIceSets;
using kltools::WriteIceSetPayload;

namespace {

using IceTest::F;

class IceUser : public ::testing::Test {
protected:
    void SetUp() override { IceTest::ResetManager(); }
    void TearDown() override {
        Camera::StopUpdating = false;
        IceTest::ResetManager();
    }
};

// A chunk of id `id` holding a set payload, in a low heap block (the records' 4-byte links).
struct ChunkBlock {
    ChunkBlock(uint32_t id, const std::vector<uint8_t>& payload) {
        mBlock = static_cast<unsigned char*>(bMalloc(static_cast<int>(payload.size() + 8), bMallocAlignFlags(16)));
        bChunk head{id, static_cast<uint32_t>(payload.size())};
        std::memcpy(mBlock, &head, 8);
        std::memcpy(mBlock + 8, payload.data(), payload.size());
    }
    ~ChunkBlock() { bFree(mBlock); }
    bChunk* Chunk() { return reinterpret_cast<bChunk*>(mBlock); }
    unsigned char* mBlock;
};

TEST_F(IceUser, TheLoaderTakesOnlyCameraSetChunks) {
    const std::vector<uint8_t> payload =
        WriteIceSetPayload({{0x80000010u, {{0x0003B202u, 77, {IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2)}}}}});
    ChunkBlock other(0x0003B201u, payload);
    EXPECT_EQ(LoaderICECameras(other.Chunk()), 0);
    EXPECT_EQ(TheICEContextManager.GetCameraGroup(13, 77), nullptr);
    EXPECT_EQ(std::memcmp(other.mBlock + 8, payload.data(), payload.size()), 0); // not converted either
    EXPECT_EQ(UnloaderICECameras(other.Chunk()), 0);

    ChunkBlock sets(kICECamerasChunkId, payload);
    EXPECT_EQ(LoaderICECameras(sets.Chunk()), 1);
    ASSERT_NE(TheICEContextManager.GetCameraGroup(13, 77), nullptr);
    EXPECT_EQ(UnloaderICECameras(sets.Chunk()), 1);
    EXPECT_EQ(TheICEContextManager.GetCameraGroup(13, 77), nullptr);
}

TEST_F(IceUser, AnAnchorWrapperAnswersFromItsAnchorOrNull) {
    User_ICECameraAnchor none(nullptr);
    EXPECT_EQ(none.GetOrientation(), nullptr);
    EXPECT_EQ(none.GetPosition(), nullptr);
    EXPECT_EQ(none.GetVelocity(), nullptr);
    EXPECT_EQ(none.GetAcceleration(), nullptr);
    CameraAnchor a;
    a.mGeomPos = bVector3(1, 2, 3);
    a.mVelocity = bVector3(4, 5, 6);
    a.mAccel = bVector3(7, 8, 9);
    User_ICECameraAnchor held(&a);
    EXPECT_EQ(held.GetPosition()->y, 2.0f);
    EXPECT_EQ(held.GetVelocity()->z, 6.0f);
    EXPECT_EQ(held.GetAcceleration()->x, 7.0f);
    EXPECT_EQ(held.GetOrientation()->v[2].z, 1.0f);
}

TEST_F(IceUser, FrozenCamerasKeepTheirLensButTakeTheTimeMultiplier) {
    Camera camera;
    User_ICECamera wrapper(&camera);
    wrapper.SetFieldOfView(9000);
    EXPECT_EQ(wrapper.GetFieldOfView(), 9000);
    Camera::StopUpdating = true;
    wrapper.SetFieldOfView(12000);
    wrapper.SetTargetDistance(42.0f);
    wrapper.SetSimTimeMultiplier(0.25f);
    EXPECT_EQ(camera.GetFieldOfView(), 9000);
    EXPECT_NE(camera.GetTargetDistance(), 42.0f);
    EXPECT_EQ(camera.GetSimTimeMultiplier(), 0.25f);
    Camera::StopUpdating = false;
    User_ICECamera noCamera(nullptr);
    EXPECT_EQ(noCamera.GetPosition(), nullptr);
    noCamera.SetCameraMatrix(IceTest::Frame({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}), 0.1f);
}

// The engine's forward, left, up rows become the camera's view: an eye at
// (1, 2, 3) looking along +y.
TEST_F(IceUser, TheCameraWrapperWritesTheWorldToViewMatrix) {
    Camera camera;
    User_ICECamera wrapper(&camera);
    wrapper.SetCameraMatrix(IceTest::Frame({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}), 0.5f);
    EXPECT_NEAR(wrapper.GetPosition()->x, 1.0f, 1e-5f);
    EXPECT_NEAR(wrapper.GetPosition()->y, 2.0f, 1e-5f);
    EXPECT_NEAR(wrapper.GetPosition()->z, 3.0f, 1e-5f);
    EXPECT_NEAR(wrapper.GetDirection()->x, 0.0f, 1e-5f);
    EXPECT_NEAR(wrapper.GetDirection()->y, 1.0f, 1e-5f);
    EXPECT_NEAR(wrapper.GetDirection()->z, 0.0f, 1e-5f);
}

TEST_F(IceUser, WithoutACinematicAvatarsAreTheIdentityAtTheOrigin) {
    User_ICESceneManager scenes;
    const ICE::Matrix4& m = *scenes.GetAvatarOrientation(0, false);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(m.v[r].x, r == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(m.v[r].y, r == 1 ? 1.0f : 0.0f);
        EXPECT_EQ(m.v[r].z, r == 2 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(scenes.GetAvatarPosition(0, true)->z, 0.0f);
    EXPECT_EQ(scenes.GetSceneHash(scenes.GetSceneCount()), 0u);
    EXPECT_EQ(scenes.GetActiveScene(), nullptr);
    char name[20];
    scenes.GetNameOfSceneHash(0x1234ABCDu, name);
    EXPECT_STREQ(name, "0x1234abcd");
}

// The view mover of a camera-track take: it registers its engine mover and
// its update puts EVIEW_PLAYER1's camera on the take.
TEST_F(IceUser, TheViewMoverPlaysTheTakeOnPlayerOnesCamera) {
    Camera camera;
    View& view = View::sViews[EVIEW_PLAYER1];
    Camera* const saved = view.mCamera;
    view.mCamera = &camera;
    IceTakeSpec t = IceSimpleTake(ICE::CHANNEL_MAIN, 1, 2, 4.0f);
    t.mValues[ICE::EYE_X] = {F(10), F(20)};
    t.mValues[ICE::EYE_Y] = {F(0), F(0)};
    t.mValues[ICE::EYE_Z] = {F(2), F(2)};
    t.mValues[ICE::LOOK_X] = {F(30), F(40)};
    t.mValues[ICE::LOOK_Z] = {F(2), F(2)};
    t.mValues[ICE::SPACE_EYE] = {ICEValue{.i = 1}};
    t.mValues[ICE::SPACE_LOOK] = {ICEValue{.i = 1}};
    {
        IceTest::LoadedSets sets({{0x80000010u, {{0x0003B202u, ICE::StringHash("G"), {t}}}}});
        TheICEManager.SetGenericCameraToPlay("G", 0, 13);
        ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
        CameraAnchor anchor;
        {
            User_ICECameraMover mover(EVIEW_PLAYER1, &anchor, TheICEManager.GetCameraTake());
            EXPECT_EQ(TheICEManager.GetCameraMover(), mover.GetICEMover());
            EXPECT_EQ(view.GetGameCameraMover(), &mover);
            TheICEManager.Update(2.0f);
            mover.Update(1.0f / 30.0f);
            EXPECT_NEAR(camera.GetPosition().x, 15.0f, 1e-3f);
            EXPECT_NEAR(camera.GetPosition().z, 2.0f, 1e-3f);
            EXPECT_NEAR(camera.GetDirection().x, 1.0f, 1e-4f);
            EXPECT_FALSE(mover.IsLockedToRenderObject());
        }
        EXPECT_EQ(TheICEManager.GetCameraMover(), nullptr);
        EXPECT_EQ(camera.GetSimTimeMultiplier(), 1.0f);
        TheICEManager.ReleaseCameraTake();
    }
    view.mCamera = saved;
}

// The generic camera groups come from the `nis_generic_cameras` collections:
// each gives a group of the "Generic" context keyed by its camera name's hash,
// and the name of a hash is found again (cut to 19 characters), else "Unknown".
TEST_F(IceUser, TheGenericManagerMakesAGroupPerGenericCameraAndNamesThem) {
    AttribTest::DestroyDatabase();
    kltools::VaultWriter v("db");
    v.AddDatabase(2, {{"char*", 4}});
    const std::string longName = "A_GENERIC_CAMERA_NAMED_AT_LENGTH";
    kltools::AddGenericCameras(v, {"CHASE_LOW", longName});
    AttribTest::LoadedPack pack(kltools::WriteVaultPack({v.Build()}), "db");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();

    User_ICEGenericManager generic;
    generic.InitCameraGroups();
    EXPECT_NE(TheICEContextManager.GetCameraGroup(13, ICE::StringHash("CHASE_LOW")), nullptr);
    EXPECT_NE(TheICEContextManager.GetCameraGroup(13, ICE::StringHash(longName.c_str())), nullptr);
    EXPECT_EQ(TheICEContextManager.GetCameraGroup(13, ICE::StringHash("OTHER")), nullptr);

    char name[20];
    std::memset(name, 'x', sizeof name);
    generic.GetNameOfSceneHash(ICE::StringHash("CHASE_LOW"), name);
    EXPECT_STREQ(name, "CHASE_LOW");
    std::memset(name, 'x', sizeof name);
    generic.GetNameOfSceneHash(ICE::StringHash(longName.c_str()), name);
    EXPECT_EQ(std::string(name), longName.substr(0, 19));
    generic.GetNameOfSceneHash(ICE::StringHash("OTHER"), name);
    EXPECT_STREQ(name, "Unknown");
    pack.Unload();
    AttribTest::DestroyDatabase();
}

// Front-end takes are groups of the "FE" context and are named only in the
// front end: their group name is the prefix and the take's name upper-cased,
// hashed whole and then cut to 19.
int sFlowState = 3;
TEST_F(IceUser, FrontEndTakesAreNamedByTheirGroupNameInTheFrontEnd) {
    AttribTest::DestroyDatabase();
    kltools::VaultWriter v("db");
    v.AddDatabase(3, {{"char*", 4}, {"float", 4}, {"u8", 1}});
    kltools::AddGenericCameras(v, {"CHASE_LOW"});
    kltools::AddFEICECameras(v, {{"car_orbit"}, {kltools::kSampleFEICECamera, 1.5f, 2}});
    AttribTest::LoadedPack pack(kltools::WriteVaultPack({v.Build()}), "db");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
    const auto savedFlow = ICE::User::gGameFlowState;
    ICE::User::gGameFlowState = [] { return sFlowState; };

    const struct {
        const char* text; // hashed for the query
        int state;
        const char* name;
    } cases[] = {
        {"FEICECAM_CAR_ORBIT", 3, "FEICECAM_CAR_ORBIT"},
        {"FEICECAM_GARAGE_OPENING_SHOT", 3, "FEICECAM_GARAGE_OPE"},
        {"FEICECAM_car_orbit", 3, "Unknown"}, // the name is upper-cased before hashing
        {"FEICECAM_GARAGE_OPE", 3, "Unknown"}, // the cut name is not the group's
        {"FEICECAM_CAR_ORBIT", 6, "Unknown"},  // racing: front-end takes are not looked at
        {"CHASE_LOW", 3, "CHASE_LOW"},         // a generic camera first
    };
    // The front end's start-up makes a group of each in its context.
    ICE::User::AddFrontEndCameraGroups();
    EXPECT_NE(TheICEContextManager.GetCameraGroup(14, ICE::StringHash("FEICECAM_CAR_ORBIT")), nullptr);
    EXPECT_NE(TheICEContextManager.GetCameraGroup(14, ICE::StringHash("FEICECAM_GARAGE_OPENING_SHOT")), nullptr);
    EXPECT_EQ(TheICEContextManager.GetCameraGroup(14, ICE::StringHash("FEICECAM_car_orbit")), nullptr);

    User_ICEGenericManager generic;
    for (const auto& c : cases) {
        sFlowState = c.state;
        char name[20];
        std::memset(name, 'x', sizeof name);
        generic.GetNameOfSceneHash(ICE::StringHash(c.text), name);
        EXPECT_STREQ(name, c.name) << c.text << " in state " << c.state;
    }
    ICE::User::gGameFlowState = savedFlow;
    pack.Unload();
    AttribTest::DestroyDatabase();
}

// Ground under simulation z < -0.1 only: height 1 where x < 0, 3 where x > 0.
class HalfGround : public WCollisionSource {
public:
    void Gather(const UMath::Vector3&, float, u32, WCollisionObjectList&, WCollisionBarrierList&,
                WCollisionInstanceList&) override {}
    bool FindGround(const UMath::Vector3& p, float, UMath::Vector4& plane, u32& surface) override {
        ++mProbes;
        if (p.z >= -0.1f) return false;
        const float h = p.x < 0.0f ? 1.0f : 3.0f;
        plane = UMath::Vector4{0.0f, 1.0f, 0.0f, h - p.y};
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
    bool CheckHitWorld(const UMath::Vector4*, u32, u32, WCollisionMgr::WorldCollisionInfo&) override { return false; }
    int mProbes = 0;
};

// The ground under a camera-track eye is the mean of the probes that find it
// (two of four here: the triangle's two back corners); away from the ground
// and outside a race the height asked with stands.
int sGroundFlowState = 6;
TEST_F(IceUser, GroundElevationIsTheMeanOfTheProbesThatFindGround) {
    HalfGround ground;
    WCollisionSource::Install(&ground);
    const auto savedFlow = ICE::User::gGameFlowState;
    ICE::User::gGameFlowState = [] { return sGroundFlowState; };
    User_ICEWorldManager world;
    const ICE::Vector3 over(0.0f, 0.0f, 5.0f); // render (x, y, z): simulation (-y, z, x)
    EXPECT_FLOAT_EQ(world.GetGroundElevation(7.0f, &over), 2.0f) << "(1 + 3) / 2";
    EXPECT_EQ(ground.mProbes, 4);
    const ICE::Vector3 away(5.0f, 0.0f, 5.0f); // simulation z 5: no probe finds ground
    EXPECT_EQ(world.GetGroundElevation(7.0f, &away), 7.0f);
    sGroundFlowState = 3;
    ground.mProbes = 0;
    EXPECT_EQ(world.GetGroundElevation(7.0f, &over), 7.0f) << "the front end";
    EXPECT_EQ(ground.mProbes, 0);
    sGroundFlowState = 6;
    ICE::User::gGameFlowState = savedFlow;
    WCollisionSource::Install(nullptr);
}

// The scenes the camera tracks know are the directory's: past the last one,
// and without a directory, a scene's hash is 0 and its name the hash in hex.
TEST_F(IceUser, TheSceneManagerAnswersFromTheSceneDirectory) {
    const ICE::User::SceneDirectoryCalls saved = ICE::User::gSceneDirectoryCalls;
    User_ICESceneManager scenes;
    char name[20];
    EXPECT_EQ(scenes.GetSceneCount(), 0u);
    EXPECT_EQ(scenes.GetSceneHash(0), 0u);
    scenes.GetNameOfSceneHash(0xABCD1234u, name);
    EXPECT_STREQ(name, "0xabcd1234");

    static const unsigned kHashes[] = {11, 22};
    ICE::User::SceneDirectoryCalls& d = ICE::User::gSceneDirectoryCalls;
    d.mSceneCount = [] { return 2u; };
    d.mSceneHash = [](unsigned i) { return kHashes[i]; };
    d.mNameOfSceneHash = [](unsigned hash, char* out) {
        std::snprintf(out, 20, "%s", hash == 22 ? "Intro03" : "");
        return true;
    };
    d.mSceneContext = [](unsigned hash) { return hash == 22 ? 8 : 0; };
    EXPECT_EQ(scenes.GetSceneCount(), 2u);
    EXPECT_EQ(scenes.GetSceneHash(1), 22u);
    EXPECT_EQ(scenes.GetSceneHash(scenes.GetSceneCount()), 0u);
    scenes.GetNameOfSceneHash(22, name);
    EXPECT_STREQ(name, "Intro03");
    EXPECT_EQ(scenes.GetSceneContext(22), 8);
    EXPECT_EQ(scenes.GetSceneContext(33), 0);
    ICE::User::gSceneDirectoryCalls = saved;
}

// The sample disc's generic camera: the database names the group, the
// in-game bundle's sets fill it, and asking for it by name chooses its take.
TEST_F(IceUser, TheGenericCameraTheDatabaseNamesIsChosenForPlayback) {
    AttribTest::DestroyDatabase();
    kltools::VaultWriter v("db");
    v.AddDatabase(2, {{"char*", 4}});
    kltools::AddSampleGenericCameras(v);
    AttribTest::LoadedPack pack(kltools::WriteVaultPack({v.Build()}), "db");
    ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
    TheICEManager.Register(new User_ICEGenericManager);
    const unsigned key = ICE::StringHash(kltools::kSampleGenericCamera);
    ASSERT_NE(TheICEContextManager.GetCameraGroup(13, key), nullptr) << "made from the database";

    ChunkBlock sets(kICECamerasChunkId, WriteIceSetPayload(SampleIceSets()));
    ASSERT_EQ(LoaderICECameras(sets.Chunk()), 1);
    EXPECT_FALSE(TheICEManager.ChooseCameraPlaybackTrack()) << "nothing asked for";
    TheICEManager.SetGenericCameraToPlay(kltools::kSampleGenericCamera, 0, 13);
    EXPECT_TRUE(TheICEManager.IsGenericCameraPlaying());
    ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
    ASSERT_NE(TheICEManager.GetPlaybackTake(), nullptr);
    char name[20];
    TheICEManager.GetGenericManager()->GetNameOfSceneHash(key, name);
    EXPECT_STREQ(name, kltools::kSampleGenericCamera);
    TheICEManager.SetGenericCameraPlaying(false);
    TheICEManager.ReleaseCameraTake();
    EXPECT_EQ(UnloaderICECameras(sets.Chunk()), 1);
    pack.Unload();
    AttribTest::DestroyDatabase();
}

} // namespace
