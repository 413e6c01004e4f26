// The sample disc's intro scene through the anim player: its two files load
// one after another into one block through the resource files, the scene
// plays to its end driving both cars of the cinematic activity, hands them
// back and unloads with no skeleton, bank, node, controller or block left.
#include "anim/anim_ctrl.h"
#include "anim/anim_player.h"
#include "anim/anim_startup.h"
#include "anim/lib/anim_bank.h"
#include "anim/lib/anim_pool.h"
#include "anim/lib/dynamic_loader.h"
#include "anim/lib/uqgl4_memory.h"
#include "anim/nis_activity.h"
#include "anim/scenegraph/space_node.h"
#include "anim/skeleton/anim_skeleton.h"
#include "anim/vehicle_test_support.h"
#include "foundation/files/file_layer_test_support.h"
#include "foundation/base/ticker.h"
#include "foundation/files/queued_file.h"
#include "main/flow/resource_file.h"
#include "messages/messages_test_util.h"
#include "sim/sim/body_test_stubs.h"
#include "sim/sim/sim_test_support.h"
#include "tools/anim/anim_directory_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

namespace {

class Body : public SimTest::RigidBodyStub {
public:
    using RigidBodyStub::RigidBodyStub;
    const UMath::Vector3& GetPosition() const override { return mPosition; }
    const UMath::Vector3& GetLinearVelocity() const override { return mVelocity; }
    void SetPosition(const UMath::Vector3& p) override { mPosition = p; }
    void SetLinearVelocity(const UMath::Vector3& v) override { mVelocity = v; }
    void GetForwardVector(UMath::Vector3& f) const override { f = {0, 0, 1}; }
    UMath::Vector3 mPosition{0, 0, 0}, mVelocity{0, 0, 0};
};
class Car : public AnimTest::FakeCar {
public:
    Car() : mBody(this) {}
    IRigidBody* GetRigidBody() override { return &mBody; }
    bool SetVehicleOnGround(const UMath::Vector3&, const UMath::Vector3&, bool) override {
        ++mSetDown;
        return true;
    }
    Body mBody;
    int mSetDown = 0;
};

class IntroScene : public kltest::FileLayerFixture {
protected:
    void SetUp() override {
        FileLayerFixture::SetUp();
        ToviFile::SetSearchPath("test:");
        InitQueuedFiles();
        ResourceLoaderResetForTests();
        InitResourceLoader();
        const std::filesystem::path disc(KL_SAMPLE_DISC);
        for (const auto& e : std::filesystem::directory_iterator(disc / "NIS")) {
            std::ifstream in(e.path(), std::ios::binary);
            mDriver.AddFile("NIS\\" + e.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
        }
        InitAnimCtrls();
        InitSpaceNodes();
        // The directory as the global bundle carries it.
        mDirectory = kltools::WriteAnimDirectoryChunk(kltools::SampleAnimDirectory());
        mDirectoryImage = static_cast<u8*>(::operator new(mDirectory.size(), std::align_val_t(16)));
        std::memcpy(mDirectoryImage, mDirectory.data(), mDirectory.size());
        LoaderAnimDirectoryData(reinterpret_cast<bChunk*>(mDirectoryImage));

        if (Sim::Exists()) Sim::Shutdown();
        // The queues come from the host's heap, not the test heap the file
        // fixture takes away at the end: the next test's start gives them back
        // to the allocator that made them.
        EventSys::InitParameters events = EventSys::DefaultParameters(kEventBufferSizes[0], kEventBufferSizes[1]);
        events.mAllocator = &MessagesTest::Allocator();
        EventSys::Start(events);
        mInstalledCalls = SimTest::InstalledCalls::Take();
        Sim::Init(UCrc32(SimTest::kTopActivityName), false);
    }
    void TearDown() override {
        Sim::Shutdown();
        EventSys::ClearQueues(-1);
        mInstalledCalls.Restore();
        CAnimPlayer::Clear();
        UnloaderAnimDirectoryData(reinterpret_cast<bChunk*>(mDirectoryImage));
        ::operator delete(mDirectoryImage, std::align_val_t(16));
        ResourceLoaderResetForTests();
        // The library's pools live in the heap the fixture takes away.
        UqGL4Anim::MemoryPoolManager::Shutdown();
        UqGL4::DynamicLoader::gConsPool.FreeMemory();
        UqGL4Internal::SetMallocOverride(nullptr);
        UqGL4Internal::SetFreeOverride(nullptr);
        AnimCtrlsResetForTests(); // their pools go with the fixture's heap
        SpaceNodesResetForTests();
        FileLayerFixture::TearDown();
    }
    // The reads finish on the host's file thread: give it the processor between
    // passes, or a busy machine runs out the passes before the files arrive.
    void Service() {
        auto busy = [] { return CAnimPlayer::IsLoaderBusy() || !IsResourceLoadingComplete(); };
        for (int i = 0; i < 3000 && busy(); ++i) {
            bServiceFileSystem();
            ServiceQueuedFiles();
            ServiceResourceLoading();
            if (busy()) THREAD_yield(1);
        }
    }
    std::vector<uint8_t> mDirectory;
    u8* mDirectoryImage = nullptr;
    SimTest::InstalledCalls mInstalledCalls;
};

TEST_F(IntroScene, LoadsPlaysBothCarsAndUnloadsWithNothingLeft) {
    Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    auto* nis = static_cast<NISActivity*>(UTL::Singleton<INIS>::Get());
    ASSERT_NE(nis, nullptr);
    Car car1, car2;
    ASSERT_TRUE(nis->AddCar(stringhash32("car1"), &car1, false));
    ASSERT_TRUE(nis->AddCar(stringhash32("car2"), &car2, false));

    const u32 intro = bStringHash("Intro03");
    ASSERT_TRUE(CAnimPlayer::DoesSceneExist(intro));
    ASSERT_TRUE(CAnimPlayer::Load(intro));
    Service();
    ASSERT_FALSE(CAnimPlayer::IsLoaderBusy());
    ASSERT_TRUE(CAnimPlayer::IsLoaded(intro));
    ASSERT_NE(GetSkeletonFromList(bStringHash("ROOT")), nullptr) << "the shared file";
    ASSERT_NE(FirstLoadedAnimBank(), nullptr) << "the scene's own file";

    const int handle = CAnimPlayer::CreateAndPlayAnim(intro, 0);
    CAnimScene* scene = CAnimPlayer::FindAnimScene(handle);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->CountEntities(), 2) << "the flag girl and the driver";
    EXPECT_TRUE(scene->FlagGirlExists());
    ASSERT_TRUE(scene->mHasAnimatedCars);
    EXPECT_TRUE(car1.mAnimating);
    EXPECT_TRUE(car2.mAnimating);

    const UMath::Vector3 start1 = car1.mBody.mPosition, start2 = car2.mBody.mPosition;
    int frames = 0;
    while (!scene->IsFinished() && frames < 200) {
        scene->UpdateTime(1.0f / 30);
        ++frames;
    }
    EXPECT_TRUE(scene->IsFinished());
    EXPECT_EQ(frames, 91) << "one frame past its 90";
    // The clips move both cars along their own lanes, and the end hands them back.
    auto moved = [](const UMath::Vector3& a, const UMath::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); };
    EXPECT_GT(moved(car1.mBody.mPosition, start1), 1.0f);
    EXPECT_GT(moved(car2.mBody.mPosition, start2), 1.0f);
    EXPECT_GT(moved(car1.mBody.mPosition, car2.mBody.mPosition), 1.0f);
    EXPECT_FALSE(car1.mAnimating);
    EXPECT_FALSE(car2.mAnimating);
    EXPECT_GE(car1.mSetDown, 2) << "set down at the first placement and at the hand-back";
    EXPECT_FALSE(scene->IsPropertyEnabled(kAnimPropertyAnimatesCars));

    EXPECT_TRUE(CAnimPlayer::Stop(handle, true));
    EXPECT_TRUE(CAnimPlayer::Unload(intro));
    ServiceSpaceNodes();
    EXPECT_FALSE(CAnimPlayer::IsLoaded(intro));
    EXPECT_TRUE(CAnimSceneData::LoadedList().IsEmpty());
    EXPECT_EQ(FirstLoadedSkeleton(), nullptr);
    EXPECT_EQ(FirstLoadedAnimBank(), nullptr);
    EXPECT_EQ(CountSpaceNodes(), 0);
    EXPECT_EQ(CountAnimCtrls(), 0);
    EXPECT_TRUE(IsResourceLoadingComplete());
    EXPECT_EQ(FindResourceFile("NIS\\NIS_Intro03_Drag.bun"), nullptr);
}

// The cinematic activity plays the intro from loading to its end: states 1 to
// 8 in order, the scene starting on the 32nd waiting tick, both cars placed by
// the scene and handed back, and the step limit back where it was.
TEST_F(IntroScene, TheActivityPlaysTheIntroFromLoadingToItsEnd) {
    static unsigned sTicker = 0;
    const NISRuntimeHooks saved = gNISRuntimeHooks;
    gNISRuntimeHooks = {};
    static float sStepLimit = 4.0f;
    gNISRuntimeHooks.mTicker = [] { return sTicker; };
    gNISRuntimeHooks.mGetMaxTicksPerTimestep = [] { return sStepLimit; };
    gNISRuntimeHooks.mSetMaxTicksPerTimestep = [](float t) { sStepLimit = t; };

    Sim::ActivityFactory::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    auto* nis = static_cast<NISActivity*>(UTL::Singleton<INIS>::Get());
    ASSERT_NE(nis, nullptr);
    Car car1, car2;
    ASSERT_TRUE(nis->AddCar(stringhash32("car1"), &car1, false));
    ASSERT_TRUE(nis->AddCar(stringhash32("car2"), &car2, false));
    nis->Load(NIS::kIntro, "Intro03", 0, true);
    ASSERT_EQ(nis->GetState(), NISActivity::kStatePreloading);

    std::vector<int> states{nis->GetState()};
    int waiting = 0;
    bool animated = false;
    for (int frame = 0; frame < 2000 && UTL::Singleton<INIS>::Get() != nullptr; ++frame) {
        nis->ServiceLoads();
        Service();
        sTicker += unsigned(kTickerCountsPerMs * 1000.0f / 60.0f);
        if (nis->GetState() == NISActivity::kStateLoaded) ++waiting;
        animated = animated || (car1.mAnimating && car2.mAnimating && nis->IsPlaying());
        if (nis->IsPlaying()) { EXPECT_EQ(sStepLimit, 15.0f); }
        Sim::QueueEvents(Sim::kTickStep);
        EventSys::Flush(1);
        EventSys::Flush(0);
        if (UTL::Singleton<INIS>::Get() == nullptr) break;
        if (states.back() != nis->GetState()) states.push_back(nis->GetState());
    }
    EXPECT_EQ(UTL::Singleton<INIS>::Get(), nullptr) << "released at its end";
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 6, 8})) << "no pre-movie, matchup or post-movie";
    EXPECT_EQ(waiting, 32) << "started on the 32nd tick of waiting";
    EXPECT_TRUE(animated) << "the scene drove both cars";
    EXPECT_FALSE(car1.mAnimating);
    EXPECT_FALSE(car2.mAnimating);
    EXPECT_GE(car1.mSetDown, 2) << "placed by the scene and set down at the hand-back";
    EXPECT_EQ(sStepLimit, 4.0f);
    CAnimPlayer::ResetGlobalAnims();
    gNISRuntimeHooks = saved;
}

} // namespace
