// A front end for the general flows' tests: a real engine over the sample
// disc's movie, subtitle, unplugged, soundtrack and black-screen packages
// (plus a plain screen that takes input), screens from the factory, a
// front-end manager as the root, and a wall-clock tick counter the tests move.
#pragma once
#include "data/dal_manager.h"
#include "data/dal_pause_states.h"
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_render_object.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/fe_bundle_flow.h"
#include "fe/ui/fe_chyron.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_music_chyron.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "fe/ui/screen_factory.h"
#include "foundation/files/chunk_walk.h"
#include "sim/events/event_allocator.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_frontend_packages.h"
#include "tools/fng/fng_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace FlowsTest {

inline int sNow = 1;      // the wall-clock tick counter, 1/4000 s
inline int sGameFlow = 3; // in the front end
constexpr int kTicksPerSecond = 4000;

// A screen that takes input, pushed under the error packages.
constexpr const char* kMenuPackage = R"(
package "Credits.fng" "Credits.fng"
types auto
object Image "Pic"
  OP 1 hash:"Pic" 0 0
  field Position 0.0 0.0 1.0
package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";

// A flow that stays until told, answering one game mode.
class Holding : public FEStateManager {
public:
    Holding(FEStateManager* parent, int gameMode) : FEStateManager(parent), mGameMode(gameMode) {}
    void Start() override {}
    bool HandleIsGameMode(int mode) const override { return mode == mGameMode; }
    int mGameMode;
};

// "FEAnyMovie.fng" with its movie object standing in an image: nothing ends it.
constexpr const char* kPlayingMoviePackage = R"(
package "FEAnyMovie.fng" "FEAnyMovie.fng"
types auto
object Image "movie"
  OP 1 hash:"movie" 0 0
  field Position 0.0 0.0 1.0
package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
  Mi hash:"LEAVE_ACCEPT"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)";

class Manager : public FEManager {
public:
    // No main menu: a flow that holds.
    FEStateManager* CreateMainMenuStateManager(int) override { return new Holding(this, -1); }
};

// The event queues on the host heap: each test's start gives the previous
// queues back, and the game heap they would come from is reset between tests.
class HostQueues final : public EventSys::IAllocator {
public:
    void* Alloc(u32 size, const char*) override { return std::malloc(size); }
    void Free(void* block, u32, const char*) override { std::free(block); }
};
inline HostQueues sHostQueues;

class Fixture : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        EventSys::InitParameters p = EventSys::DefaultParameters();
        p.mAllocator = &sHostQueues;
        EventSys::Init(&p);
        InitFEngMemoryPool();
        cFEng::Get().ResetForTests();
        cFEng::Init();
        InstallScreenFactory();
        gFEngSystems = cFEngSystems{};
        cFEngRender::mInstance->Clear();
        FERenderObject::sSubmit = [](const ePoly&, TextureInfo*, TextureInfo*) {};
        sNow = 1;
        sGameFlow = 3;
        gFEManagerCalls = FEManagerCalls{};
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        gFEManagerCalls.mGameFlowState = [] { return sGameFlow; };
        gFEBundleLoader = FEBundleLoaderCalls{};
        gFEMovieScreenCalls = FEMovieScreenCalls{};
        DALPauseStates::Reset();
        DALPauseStates::mbOnlinePause = false;
        FeChyron::Initialize();
        FeMusicChyron::Initialize();
        mSaved = FEManager::mInstance;
        mManager = std::make_unique<Manager>();
        FEManager::mInstance = mManager.get();
        FEStateManager::SetRoot(mManager.get());
        for (int player = 0; player < 4; ++player) FEManager::SetPlayersJoystickPort(player, -1);
        for (const char* text : {mMoviePackage, kltools::kFngSubtitler, kltools::kFngControllerUnplugged,
                                 kltools::kFngVibelist, kltools::kFngBlackScreen, mMenuPackage})
            Plain(text);
        for (const char* text : mExtraPackages) Plain(text);
        AddChunks(mWriter);
        mBundle = mWriter.Take();
        LoadChunks(Chunks(), int(mBundle.size()), "FRONTEND\\ROOT.BUN");
    }
    void TearDown() override {
        EventSys::Flush(EventSys::kQueueGeneral); // flows whose deletion was deferred
        FEStateManager::SetRoot(nullptr);
        UnloadChunks(Chunks(), int(mBundle.size()), "FRONTEND\\ROOT.BUN");
        FEPackageManager::Shutdown();
        cFEng::ShutdownForTests();
        cFEng::Get().ResetForTests();
        EventSys::ClearQueues(-1);
        mManager.reset();
        FEManager::mInstance = mSaved;
        if (mSaved) FEStateManager::SetRoot(mSaved);
        gFEScreenFactory = FEScreenFactoryHooks{};
        gFEManagerCalls = FEManagerCalls{};
        gFEBundleLoader = FEBundleLoaderCalls{};
        gFEMovieScreenCalls = FEMovieScreenCalls{};
        gTheDALManager.UnserveAll();
        DALPauseStates::Reset();
        DALPauseStates::mbOnlinePause = false;
        FEAnyMovieScreen::SetMovieName(nullptr);
        FERenderObject::sSubmit = nullptr;
        FECoreTest::TearDown();
    }
    // A test's own chunks (fonts, say) for the bundle, after its packages.
    virtual void AddChunks(kltools::ChunkWriter&) {}
    void Plain(const char* text) {
        std::vector<u8> bytes;
        std::string error;
        ASSERT_TRUE(kltools::WriteFngFromText(text, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
        mWriter.Chunk(FEPackageChunk::kPlain, kltools::FngPlainChunkPayload(bytes));
    }
    bChunk* Chunks() { return reinterpret_cast<bChunk*>(mBundle.data()); }
    // Engine frames with the deferred events run after each.
    void Pump(int frames = 4) {
        for (int i = 0; i < frames; ++i) {
            cFEng::Get().Service(1.0 / 60.0);
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // The clock moved, then one screen tick to every active screen and a frame.
    void Tick(float seconds) {
        sNow += int(seconds * kTicksPerSecond);
        FEPackageManager::mInstance->Tick();
        Pump(1);
    }
    template <class Screen>
    Screen* ScreenOf(const char* package) {
        return static_cast<Screen*>(FEPackageManager::mInstance->FindScreen(package));
    }
    FEManager& M() { return *mManager; }

    // The movie screen's package: the sample disc's, whose movie ends as it
    // loads, or one whose movie plays until it is left.
    const char* mMoviePackage = kltools::kFngAnyMovie;
    // The plain input-taking screen's package; a test may put its own "Credits.fng" here.
    const char* mMenuPackage = kMenuPackage;
    std::vector<const char*> mExtraPackages; // a test's own, set before SetUp

    std::unique_ptr<Manager> mManager;
    FEManager* mSaved = nullptr;
    kltools::ChunkWriter mWriter;
    std::vector<u8> mBundle;
};

} // namespace FlowsTest
