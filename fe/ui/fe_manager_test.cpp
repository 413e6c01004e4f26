// The front-end manager, the bundle flow and the chyrons over a real engine:
// the sample disc's gradient and chyron packages from their descriptions,
// screens from the factory, a wall-clock tick counter the tests move.
#include "fe/ui/fe_manager.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_render_object.h"
#include "fe/engine/fe_services.h"
#include "fe/ingame/loading_screen.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/main_menu_flow.h"
#include "fe/ui/fe_bundle_flow.h"
#include "fe/ui/fe_chyron.h"
#include "fe/ui/fe_music_chyron.h"
#include "fe/ui/screen_factory.h"
#include "foundation/files/chunk_walk.h"
#include "sim/events/event_allocator.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_frontend_packages.h"
#include "tools/fng/fng_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Starts at 1 in each test and moves only when a test calls Tick or winds it back by hand, so no
// check here depends on real elapsed time.
int sNow = 1;          // the wall-clock tick counter, 1/4000 s
// The tests set 6 for a race. Sounds, chyron delays and soundtrack announcements behave
// differently for the two values.
int sGameFlow = 3;     // in the front end
bool sSkipBootFlow = false;
// Log of hook calls and flow starts, in order. Tests compare the whole vector, so an extra call
// fails as surely as a missing one. Tests that loop over cases clear it between them.
std::vector<std::string> sCalls;
// Turns the seconds given to Tick into ticks: 0.25 s moves sNow by 1000.
constexpr int kTicksPerSecond = 4000;

// A flow that exits with its code as soon as it starts (a main menu's stand-in).
class ExitAtOnce : public FEStateManager {
public:
    ExitAtOnce(FEStateManager* parent, int code) : FEStateManager(parent), mCode(code) {}
    // The exit happens inside Start, so the parent has handled the code by the time the call that
    // pushed this flow returns. That is why tests can check for a null active child straight after
    // GotoMainMenu, with no Pump between.
    void Start() override { Exit(mCode, false); }
    int mCode;
};

// A flow that notes it started and hears events.
class Wrapped : public FEStateManager {
public:
    using FEStateManager::FEStateManager;
    // The log entry shows when a bundle flow lets its wrapped flow begin. It must not appear while
    // the bundle is still loading.
    void Start() override { sCalls.push_back("wrapped start"); }
};

// Two screens: the lower one's picture hears it is covered by a new screen.
constexpr const char* kCovered = R"(
package "FeBackdrop.fng" "FeBackdrop.fng"
types auto
object Image "Pic"
  OP 1 hash:"Pic" 0 0
  field Position 0.0 0.0 1.0
responses
  Mi 0x1B244EC4
  MC 1
  Ri 0
  Ru hash:"COVERED"
script "COVERED"
  Sh hash:"COVERED" 1 0 1
track Color 0 1
  Kd 0 1 2 3 4
targets
  Tc 1
  Mt 0x1B244EC4 1
)";
// It has no responses or scripts of its own, so the tests also use it wherever they need an
// ordinary package with no movie object in it.
constexpr const char* kCover = R"(
package "Credits.fng" "Credits.fng"
types auto
object Image "Pic"
  OP 1 hash:"Pic" 0 0
  field Position 0.0 0.0 1.0
)";

// A movie object between a backdrop and a caption.
constexpr const char* kCinema = R"(
package "FeCinema.fng" "FeCinema.fng"
types auto
object Image "Back"
  OP 1 hash:"Back" 0 0
  field Position 0.0 0.0 1.0
object Movie "movie"
  OP 2 hash:"movie" 0 0
  field Position 0.0 0.0 0.5
  field Size 640.0 360.0 1.0
object Image "Caption"
  OP 3 hash:"Caption" 0 0
  field Position 0.0 140.0 0.3
)";

// The real manager with only the main menu's creation replaced, so tests choose the menu's exit
// code without running its screens.
class Manager : public FEManager {
public:
    // Read when the menu flow is created, so a test has to set it before the call that enters the
    // main menu.
    int mMenuExit = FEMainStateManager::kExitStay;
    FEStateManager* CreateMainMenuStateManager(int) override { return new ExitAtOnce(this, mMenuExit); }
};

// Gives each test a fresh event system, engine and root manager, with hooks that write to sCalls
// and a bundle of six packages compiled from text. SetUp builds from the bottom up, and TearDown
// closes the screens before it destroys the manager their flows hang from.
class FEManagerTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        const EventSys::InitParameters p = EventSys::DefaultParameters();
        // Comes first because flows that exit are deleted through this event queue, which Pump,
        // TearDown and several tests flush.
        EventSys::Init(&p);
        InitFEngMemoryPool();
        // The engine is a singleton shared by the tests, so what an earlier one left in it is
        // reset before Init.
        cFEng::Get().ResetForTests();
        cFEng::Init();
        InstallScreenFactory();
        // Assigning a default object drops any hook an earlier test installed. The same is done
        // below for the manager's calls and the bundle loader.
        gFEngSystems = cFEngSystems{};
        cFEngRender::mInstance->Clear();
        // Accepts each polygon and discards it, so Render can run with no graphics device behind
        // it.
        FERenderObject::sSubmit = [](const ePoly&, TextureInfo*, TextureInfo*) {};
        sNow = 1;
        sGameFlow = 3;
        sSkipBootFlow = false;
        sCalls.clear();
        // The reset has to come before the assignments below, or it would wipe the hooks they
        // install.
        gFEManagerCalls = FEManagerCalls{};
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        gFEManagerCalls.mGameFlowState = [] { return sGameFlow; };
        gFEManagerCalls.mLoadingScreenOff = [](int r) { sCalls.push_back("loading screen off " + std::to_string(r)); };
        gFEManagerCalls.mUnloadFrontend = [] { sCalls.push_back("unload front end"); };
        gFESkipBootFlow = [] { return sSkipBootFlow; };
        gFEBundleLoader = FEBundleLoaderCalls{};
        FeChyron::Initialize();
        FeMusicChyron::Initialize();
        // Kept so that TearDown can put back the manager that was there before the test.
        mSaved = FEManager::mInstance;
        // Runs after the hooks are in place, so the new manager never sees an earlier test's
        // calls.
        Make();
        // Compiling needs the engine's type library, so this can only follow cFEng::Init. Each
        // text adds one chunk to the same writer.
        for (const char* text : {kltools::kFngICEGradient, kltools::kFngVibelist, kltools::kFngChyron, kCovered, kCover, kCinema}) Plain(text);
        // The packages are loaded from this buffer, and TearDown passes the same address and size
        // to UnloadChunks, so mBundle must not be resized or reassigned during a test.
        mBundle = mWriter.Take();
        LoadChunks(Chunks(), int(mBundle.size()), "FRONTEND\\ROOT.BUN");
    }
    void TearDown() override {
        // Has to run while the manager and engine still exist, since the waiting deletions act on
        // flows that belong to them.
        EventSys::Flush(EventSys::kQueueGeneral); // flows whose deletion was deferred
        // Screens go before the flows they report to.
        FEStateManager::SetRoot(nullptr);
        UnloadChunks(Chunks(), int(mBundle.size()), "FRONTEND\\ROOT.BUN");
        FEPackageManager::Shutdown();
        cFEng::ShutdownForTests();
        cFEng::Get().ResetForTests();
        EventSys::ClearQueues(-1);
        // Destroyed only after the packages are unloaded and the engine is shut down, because
        // screens report to flows below this manager.
        mManager.reset();
        FEManager::mInstance = mSaved;
        // With no earlier manager the root simply stays null, as set at the top of TearDown.
        if (mSaved) FEStateManager::SetRoot(mSaved);
        // From here the global hooks go back to their defaults, so no lambda or counter of this
        // test is reached by the next one.
        gFEScreenFactory = FEScreenFactoryHooks{};
        gFEManagerCalls = FEManagerCalls{};
        gFEBundleLoader = FEBundleLoaderCalls{};
        gFESkipBootFlow = nullptr;
        gFEMovieUpdate = nullptr;
        gFEMovieDraw = nullptr;
        FERenderObject::sSubmit = nullptr;
        FECoreTest::TearDown();
    }
    // A fresh root in the singleton's place.
    void Make() {
        // The root is cleared first so that it never points at a manager that has been deleted.
        FEStateManager::SetRoot(nullptr);
        // Destroys the old manager before the new one is built. The assignment alone would
        // construct the new one first and run the old destructor after it.
        mManager.reset();
        mManager = std::make_unique<Manager>();
        FEManager::mInstance = mManager.get();
        FEStateManager::SetRoot(mManager.get());
    }
    // Compiles one package description and appends it to the bundle as a plain, uncompressed-style
    // chunk for the loader.
    void Plain(const char* text) {
        std::vector<u8> bytes;
        std::string error;
        // A text that does not compile fails the test with the writer's own message and adds no
        // chunk.
        ASSERT_TRUE(kltools::WriteFngFromText(text, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
        mWriter.Chunk(FEPackageChunk::kPlain, kltools::FngPlainChunkPayload(bytes));
    }
    // Views the bundle's bytes as the chunk list the loader walks. The pointer is valid only once
    // SetUp has filled mBundle.
    bChunk* Chunks() { return reinterpret_cast<bChunk*>(mBundle.data()); }
    // Runs engine frames of 1/60 s and flushes the event queue after each. Package pushes are only
    // requests until a frame serves them, and exited flows are deleted only by the flush, so tests
    // pump before looking for either result. It does not move sNow.
    void Pump(int frames = 4) {
        for (int i = 0; i < frames; ++i) {
            cFEng::Get().Service(1.0 / 60.0);
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // One screen tick to every active screen, after the clock moved.
    void Tick(float seconds = 0.0f) {
        // Tick() with no argument leaves the clock alone but still ticks the screens, which is
        // enough to make a waiting message appear.
        sNow += int(seconds * kTicksPerSecond);
        // Ticks the screens only. The engine's frame and the event queue are left to Pump.
        FEPackageManager::mInstance->Tick();
    }
    FEManager& M() { return *mManager; }

    std::unique_ptr<Manager> mManager;
    FEManager* mSaved = nullptr;
    kltools::ChunkWriter mWriter;
    std::vector<u8> mBundle;
};

// ---- The manager ------------------------------------------------------------------

TEST_F(FEManagerTest, InitBringsTheServicesUpInOrder) {
    // Static so that the recorder lambda can reach it without a capture. It outlives the test,
    // hence the clear on the next line.
    static std::vector<std::string> sSteps;
    sSteps.clear();
    gFEInitRecorder = [](const char* step) { sSteps.push_back(step); };
    // Nulled so that the check after Init proves that Init itself set the storage.
    LoadingScreen::sStorage = nullptr;
    FEManager::Init();
    // Removed at once, so later calls are not added to the list being compared.
    gFEInitRecorder = nullptr;
    // The full sequence is compared, so a step added to, dropped from or moved within Init has to
    // be changed here too.
    const std::vector<std::string> expected = {
        "InitFEngMemoryPool",       "LoadingScreen::InitLoadingScreen", "LoadingTips::InitLoadingTipsScreen",
        "LoadingControllerScreen::InitLoadingControllerScreen", "FeChyron::Initialize", "FeMusicChyron::Initialize",
        "cFEngGameInterface",       "cFEng::Init",                      "FESound::Init",
        "FEStats::CreateInstance",  "cFEngRender",                      "MemcardManager::Init",
        "FEMarkerManager::Init",    "SetGarageType(1)"};
    EXPECT_EQ(sSteps, expected);
    EXPECT_NE(LoadingScreen::sStorage, nullptr);
    EXPECT_NE(FeChyron::ChyronScreenPtr, nullptr);
    EXPECT_EQ(M().GetGarageType(), 1);
    // Setting garage type 1 moved the former type, 0, into the previous slot.
    EXPECT_EQ(M().GetPreviousGarageType(), 0);
    EXPECT_EQ(M().GetEntryPoint(), 1) << "no SkipFE: the boot";
}

TEST_F(FEManagerTest, StartFEPushesTheGradientAndTheSoundtrackAndItsScreenStartsTheBootFlow) {
    M().StartFE();
    // The state changes as soon as StartFE is called, but the packages are only requested. The
    // boot flow starts during the Pump below, when the gradient's screen comes up.
    EXPECT_EQ(M().GetCurrentState(), FEManager::kStateGradient);
    EXPECT_EQ(cFEng::Get().GetNoControlPriority("VIBELIST.fng"), 104);
    EXPECT_EQ(cFEng::Get().GetPackageDataArg("VIBELIST.fng"), 0);
    Pump();
    ASSERT_NE(FeMusicChyron::sInstance, nullptr) << "the soundtrack's screen in its storage";
    const FEPackage* vibelist = FEPackageManager::mInstance->FindPackage("VIBELIST.fng");
    ASSERT_NE(vibelist, nullptr);
    EXPECT_EQ(vibelist->mControlMask, 0u) << "it takes no input";
    EXPECT_EQ(vibelist->mPriority, 104);
    EXPECT_EQ(M().GetCurrentState(), FEManager::kStateBoot);
    ASSERT_NE(M().GetActiveChild(), nullptr);
    EXPECT_STREQ(M().GetActiveChild()->GetFlowName(), "FEBootFlowStateManager");
    EXPECT_EQ(M().GetEntryPoint(), 0) << "the boot's entry point is used once";
    EXPECT_TRUE(sCalls.empty()) << "entry point 1 keeps the loading screen";
    // The gradient answered "SD_GRADIENT": clear until then, shown after.
    FEObject* gradient = FE::Object::FindObject(FEManager::kGradientPackage, FEHashUpper("Gradient"));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(FE::Object::GetObjectColor(gradient).a, 255);

    // With SkipFEBootFlow the main menu follows at once; it hands back with 2.
    M().StopFE();
    Make();
    // Set before StartFE because the flag is read on the way through the boot, during the Pump.
    sSkipBootFlow = true;
    M().StartFE();
    Pump();
    // The state still names the main menu although its flow has already gone: exiting with this
    // code does not move the manager on.
    EXPECT_EQ(M().GetCurrentState(), FEManager::kStateMainMenu);
    EXPECT_EQ(M().GetActiveChild(), nullptr) << "the main menu left with 2, nothing more";
    EXPECT_EQ(M().GetEntryPoint(), 0);
    EXPECT_TRUE(sCalls.empty()) << "2 stays in the front end";
}

TEST_F(FEManagerTest, StartFiresTheLoadingScreenOffExceptForTheListedEntryPoints) {
    // Goes past both ends of the listed ranges. For example 27 falls between two kept entries and
    // must switch the loading screen off, while 28 must keep it.
    for (int entry = 0; entry <= 36; ++entry) {
        sCalls.clear();
        M().SetEntryPoint(entry);
        M().Start();
        const bool kept = entry == 1 || entry == 3 || entry == 25 || entry == 26 || (entry >= 28 && entry <= 34);
        const std::vector<std::string> expected = kept ? std::vector<std::string>{} : std::vector<std::string>{"loading screen off 10"};
        EXPECT_EQ(sCalls, expected) << "entry point " << entry;
        // Start hands out the ports afresh on each pass: 4 stands for all pads, -1 for no port.
        EXPECT_EQ(FEManager::GetPlayersJoystickPort(0), 4) << "player 0 on every pad";
        EXPECT_EQ(FEManager::GetPlayersJoystickPort(1), -1);
        // Deletes what this pass left behind, so the next entry point starts without flows waiting
        // in the queue.
        EventSys::Flush(EventSys::kQueueGeneral);
    }
}

TEST_F(FEManagerTest, UpdateSkipsTheTickMovieAndHubCheckInTheErrorState) {
    // Static for the capture-free hook, and zeroed because it keeps its value between runs of the
    // test.
    static int sMovies;
    sMovies = 0;
    gFEMovieUpdate = [] { ++sMovies; };
    M().StartFE();
    Pump();
    // Puts the manager where its next full Update would look for the hub, so a skipped check can
    // be told from one that had nothing to do.
    M().ChangeState(FEManager::kStateWaitForHub);
    cFEng::Get().PushErrorPackage("FeBlackScreen.fng", 0, 0);
    // The engine's counter is not at zero here, since Pump has already run frames, so the test
    // compares against this value.
    const int services = cFEng::Get().GetServices();
    M().Update();
    EXPECT_EQ(cFEng::Get().GetServices(), services + 1) << "the engine's own frame still runs";
    EXPECT_EQ(sMovies, 0);
    EXPECT_EQ(M().GetCurrentState(), FEManager::kStateWaitForHub) << "no hub while the error screen is up";
    cFEng::Get().PopErrorPackage();
    M().Update();
    // One call and not two: the movie update skipped under the error screen is not made up later.
    EXPECT_EQ(sMovies, 1);
    EXPECT_EQ(M().GetCurrentState(), FEManager::kStateHub) << "no loading screen is up: the hub's bundle flow";
    ASSERT_NE(M().GetChild(), nullptr);
    EXPECT_STREQ(M().GetChild()->GetFlowName(), "FEBundleStateManager");
}

TEST_F(FEManagerTest, UpdateTakesItsStepsInOrder) {
    static std::vector<std::string> sOrder;
    sOrder.clear();
    cFEngJoyInput pads;
    cFEngJoyInput* savedPads = cFEngJoyInput::mInstance;
    cFEngJoyInput::mInstance = &pads;
    // The returned 0.02 s is the frame time Update passes to the engine, which the last check of
    // this test reads back.
    gFEngSystems.mFrameElapsed = [] {
        sOrder.push_back("frame time");
        return 0.02;
    };
    gFEManagerCalls.mCheckUnplugged = [] { sOrder.push_back("unplugged check"); };
    gFEMovieUpdate = [] { sOrder.push_back("movie"); };
    const int services = cFEng::Get().GetServices(), handled = pads.GetHandledFrames();
    M().Update();
    // Restored straight after the call so that the singleton does not keep pointing at a local
    // object.
    cFEngJoyInput::mInstance = savedPads;
    EXPECT_EQ(sOrder, (std::vector<std::string>{"frame time", "unplugged check", "movie"}));
    EXPECT_EQ(pads.GetHandledFrames(), handled + 1);
    EXPECT_EQ(cFEng::Get().GetServices(), services + 1);
    EXPECT_EQ(cFEng::Get().GetLastDelta(), 24) << "the frame's 20 ms in engine units";
}

// The playing movie is drawn once a frame: over the front end when no
// package holds a movie object (the boot's movies), else in the object's turn
// among its package's objects, so what stands in front of it shows.
TEST_F(FEManagerTest, AMovieIsDrawnOnceAFrameOverTheFrontEndOrInItsObjectsTurn) {
    static std::vector<std::string> sDraws;
    sDraws.clear();
    // The two hooks stand for the two places a movie can be drawn from. Each Render must produce
    // exactly one entry, so drawing in both places would fail.
    gFEMovieDraw = [] { sDraws.push_back("over the front end"); };
    gFEngSystems.mDrawMovie = [] { sDraws.push_back("in its turn"); };
    M().Push("Credits.fng", 7);
    Pump();
    M().Render();
    EXPECT_EQ(sDraws, (std::vector<std::string>{"over the front end"}));
    sDraws.clear();
    M().Push("FeCinema.fng", 8);
    // The first package is still open underneath. One movie object in any open package is enough
    // to move the drawing into that object's turn.
    Pump();
    M().Render();
    EXPECT_EQ(sDraws, (std::vector<std::string>{"in its turn"}));
}

TEST_F(FEManagerTest, ANewScreenTellsTheScreenBelowItIsCovered) {
    M().Push("FeBackdrop.fng", 7);
    Pump();
    FEObject* pic = FE::Object::FindObject("FeBackdrop.fng", FEHashUpper("Pic"));
    ASSERT_NE(pic, nullptr);
    EXPECT_FALSE(FE::Object::IsScriptSet(pic, FEHashUpper("COVERED"))) << "nothing above it yet";
    // Opening this screen sends the covered message to the one below. The backdrop lists its
    // picture as a target for that message id, and the picture's response to the same id sets the
    // COVERED script.
    M().Push("Credits.fng", 8);
    Pump();
    EXPECT_TRUE(FE::Object::IsScriptSet(pic, FEHashUpper("COVERED")));
    // Covering does not close: the lower screen still counts.
    EXPECT_EQ(M().GetScreenCount(), 2);
}

TEST_F(FEManagerTest, TheMainMenusExitCodeDecidesWhetherTheFrontEndUnloads) {
    // Codes 0 and 1 leave the front end, 2 and 5 stay in it.
    const struct {
        int mCode;
        bool mUnloads;
    } cases[] = {{0, true}, {1, true}, {2, false}, {5, false}};
    for (const auto& c : cases) {
        sCalls.clear();
        mManager->mMenuExit = c.mCode;
        M().GotoMainMenu(3);
        EXPECT_EQ(M().GetCurrentState(), FEManager::kStateMainMenu) << c.mCode;
        EXPECT_EQ(M().GetActiveChild(), nullptr) << c.mCode;
        // The unload must be logged exactly once to count as true. For codes that stay, the log
        // must not be that single entry.
        EXPECT_EQ(sCalls == std::vector<std::string>{"unload front end"}, c.mUnloads) << c.mCode;
        EventSys::Flush(EventSys::kQueueGeneral);
    }
}

TEST_F(FEManagerTest, ASoundTheFrontEndKeepsQuietIsHeardOutsideIt) {
    // -1 means the sound is dropped. In the other cases the second argument, 5, comes back
    // unchanged.
    EXPECT_EQ(M().OnNotifySound(FEManager::kSoundDroppedInFrontEnd, 5), -1);
    EXPECT_EQ(M().OnNotifySound(FEManager::kSoundDroppedInFrontEnd + 1, 5), 5);
    sGameFlow = 6;
    EXPECT_EQ(M().OnNotifySound(FEManager::kSoundDroppedInFrontEnd, 5), 5);
}

TEST_F(FEManagerTest, TheLastUsedPortIsThePlayersOrEveryPlayersWithNoOneInControl) {
    // 4 stands for every player, so the -1 on the next line clears all four entries and gives the
    // test a known start.
    M().SetControllingPlayer(4);
    FEManager::SetLastUsedFeJoyport(-1);
    // With a single player in control the setter writes that player's entry alone, and the getter
    // without an argument reads the same entry.
    M().SetControllingPlayer(1);
    FEManager::SetLastUsedFeJoyport(3);
    EXPECT_EQ(FEManager::GetLastUsedFeJoyport(), 3);
    EXPECT_EQ(FEManager::GetLastUsedFeJoyport(0), -1) << "only the controlling player's entry";
    M().SetControllingPlayer(4);
    FEManager::SetLastUsedFeJoyport(2);
    for (int player = 0; player < 4; ++player) EXPECT_EQ(FEManager::GetLastUsedFeJoyport(player), 2) << player;
    EXPECT_EQ(FEManager::GetLastUsedFeJoyport(), -1) << "every player in control reads none";
    FEManager::SetPlayersJoystickPort(5, 1); // no such player: ignored
    EXPECT_EQ(FEManager::GetPlayersJoystickPort(5), -1);
    // The ports are static and outlast the fixture. They are cleared while every player is still
    // in control; after control goes back to player 0 the call would clear only that player's
    // entry.
    FEManager::SetLastUsedFeJoyport(-1);
    M().SetControllingPlayer(0);
}

TEST_F(FEManagerTest, StopFEClosesEveryPackageAndDeletesTheChildFlow) {
    M().StartFE();
    Pump();
    ASSERT_NE(FEPackageManager::mInstance->FindPackage(FEManager::kGradientPackage), nullptr);
    ASSERT_NE(M().GetChild(), nullptr);
    // StopFE works at once: the checks below run without a Pump, unlike those after a push.
    M().StopFE();
    EXPECT_EQ(FEPackageManager::mInstance->FindPackage(FEManager::kGradientPackage), nullptr);
    EXPECT_EQ(FEPackageManager::mInstance->FindPackage("VIBELIST.fng"), nullptr);
    EXPECT_EQ(FeMusicChyron::sInstance, nullptr) << "its screen went with it";
    EXPECT_EQ(M().GetChild(), nullptr);
    EXPECT_EQ(cFEng::Get().GetNoControlPriority("VIBELIST.fng"), -1) << "dismissed";
}

// A loading screen put up as the front end is left (here a plain package in
// its place) is closed by the stop, and a load that follows puts it up again.
TEST_F(FEManagerTest, StopFEForgetsTheNoControlPackagesItClosedSoTheyCanGoUpAgain) {
    M().StartFE();
    Pump();
    cFEng::Get().PushNoControlPackage("Credits.fng", 105);
    Pump();
    ASSERT_NE(FEPackageManager::mInstance->FindPackage("Credits.fng"), nullptr);
    // Also takes down a package that was pushed directly on the engine and not by the manager.
    M().StopFE();
    EXPECT_EQ(FEPackageManager::mInstance->FindPackage("Credits.fng"), nullptr);
    EXPECT_FALSE(cFEng::Get().IsPackagePushed("Credits.fng")) << "no longer counted as up";
    cFEng::Get().PushNoControlPackage("Credits.fng", 105);
    Pump();
    EXPECT_NE(FEPackageManager::mInstance->FindPackage("Credits.fng"), nullptr) << "up again";
    EXPECT_EQ(cFEng::Get().GetNoControlPriority("Credits.fng"), 105);
    // If the stop had left the first push counted, a single pop would not be enough to close the
    // package.
    cFEng::Get().PopNoControlPackage("Credits.fng");
    Pump();
    EXPECT_EQ(FEPackageManager::mInstance->FindPackage("Credits.fng"), nullptr) << "and one pop takes it down";
}

// Types 3 and 4 share a prefix. Values outside 1 to 5 give an empty string and never null, which
// EXPECT_STREQ would tell apart.
TEST(FEManagerGarage, PrefixesByGarageType) {
    const struct {
        int mType;
        const char* mPrefix;
    } cases[] = {{0, ""}, {1, "QRACE"}, {2, "CAREER"}, {3, "CSHOP"}, {4, "CSHOP"}, {5, "CARLOT"}, {6, ""}, {-1, ""}};
    for (const auto& c : cases) EXPECT_STREQ(FEManager::GetGaragePrefixFromType(c.mType), c.mPrefix) << c.mType;
}

// ---- The bundle flow ---------------------------------------------------------------

struct LoaderRecord {
    std::vector<int> mSpaces, mTypes;
    int mUnloads = 0;
    // The completion callback is kept and not called, so the test decides when the load finishes.
    void (*mDone)(void*) = nullptr;
};
// Global because the loader hooks are lambdas without captures.
LoaderRecord sLoader;
// Only its address matters: it lets the unload hook recognise the handle that the load returned.
int sFile; // the "resource file" the loader hands out

// Starts a new record and points the bundle loader at it. A test has to call this before it starts
// a bundle flow.
void InstallLoader() {
    sLoader = LoaderRecord{};
    gFEBundleLoader.mMakeSpaceInPool = [](int size) { sLoader.mSpaces.push_back(size); };
    gFEBundleLoader.mLoad = [](const char*, int type, void (*done)(void*)) -> void* {
        sLoader.mTypes.push_back(type);
        sLoader.mDone = done;
        return &sFile;
    };
    gFEBundleLoader.mUnload = [](void* file) {
        // Counts only the handle given out by mLoad, so unloading anything else leaves the count
        // short.
        if (file == &sFile) ++sLoader.mUnloads;
    };
}

TEST_F(FEManagerTest, BundlePoolSpaceMakesRoomFirstOnlyWhenGiven) {
    // A size of 0x600000 asks for that much room and loads with type 4. A size of 0 makes no
    // request and loads with type 3.
    const struct {
        int mSpace;
        std::vector<int> mSpaces;
        int mType;
    } cases[] = {{0x600000, {0x600000}, 4}, {0, {}, 3}};
    for (const auto& c : cases) {
        InstallLoader();
        auto* bundle = new FEBundleStateManager(&M(), "GLOBAL\\InGamePause.bun", c.mSpace);
        // The wrapped flow has the bundle flow as its parent, so its exit code reaches the bundle
        // flow first.
        bundle->SetWrappedFlow(new Wrapped(bundle));
        // Pushing starts the flow, so the space request and the load have both been made when this
        // returns.
        M().PushChildManager(bundle, FEManager::kStatePause);
        EXPECT_EQ(sLoader.mSpaces, c.mSpaces) << c.mSpace;
        EXPECT_EQ(sLoader.mTypes, std::vector<int>{c.mType}) << c.mSpace;
        EXPECT_EQ(bundle->GetCurrentState(), FEBundleStateManager::kStateLoading);
        EXPECT_EQ(bundle->GetBundleName(), nullptr) << "the name is freed once loading has started";
        EXPECT_TRUE(sCalls.empty()) << "the wrapped flow waits for the bundle";
        // Completes the load by hand. The argument is null, so the callback finds the waiting flow
        // without its help.
        sLoader.mDone(nullptr);
        EXPECT_EQ(bundle->GetCurrentState(), FEBundleStateManager::kStateRunning);
        EXPECT_EQ(sCalls, std::vector<std::string>{"wrapped start"});
        sCalls.clear();
        // Removes this case's flow so that the next one is pushed on an empty manager.
        M().DeleteChildManagers(false);
    }
}

TEST_F(FEManagerTest, ACompletionUnderAnErrorScreenWaitsForEventFour) {
    InstallLoader();
    auto* bundle = new FEBundleStateManager(&M(), "GLOBAL\\InGamePostrace.bun", 0);
    bundle->SetWrappedFlow(new Wrapped(bundle));
    M().PushChildManager(bundle, 9);
    // The error screen must be up before the completion arrives. Otherwise the wrapped flow would
    // start straight away.
    cFEng::Get().PushErrorPackage("FeBlackScreen.fng", 0, 0);
    sLoader.mDone(nullptr);
    EXPECT_EQ(bundle->GetCurrentState(), FEBundleStateManager::kStateWaitingForErrorScreens);
    EXPECT_TRUE(sCalls.empty());
    M().OnEvent(4); // still up: waits on
    EXPECT_EQ(bundle->GetCurrentState(), FEBundleStateManager::kStateWaitingForErrorScreens);
    M().OnEvent(7); // not an event it waits for
    EXPECT_EQ(bundle->GetCurrentState(), FEBundleStateManager::kStateWaitingForErrorScreens);
    cFEng::Get().PopErrorPackage(); // the last one resumes the game with flow event 4
    EXPECT_EQ(bundle->GetCurrentState(), FEBundleStateManager::kStateRunning);
    EXPECT_EQ(sCalls, std::vector<std::string>{"wrapped start"});
}

TEST_F(FEManagerTest, ASecondBundleFlowTakesTheFirstOnesCompletion) {
    InstallLoader();
    auto* first = new FEBundleStateManager(&M(), "GLOBAL\\InGameHub.bun", 0);
    first->SetWrappedFlow(new Wrapped(first));
    M().PushChildManager(first, 4);
    // Saved now because the second flow's load overwrites sLoader.mDone.
    void (*firstDone)(void*) = sLoader.mDone;
    // Held here and not pushed, so the manager does not own it and it is deleted when the test
    // body ends, before TearDown.
    auto second = std::make_unique<FEBundleStateManager>(&M(), "GLOBAL\\InGameMovie.bun", 0);
    second->SetWrappedFlow(new Wrapped(second.get()));
    second->Start();
    // The callback carries no flow of its own and goes to the bundle flow registered last, so the
    // first one keeps waiting.
    firstDone(nullptr);
    EXPECT_EQ(second->GetCurrentState(), FEBundleStateManager::kStateRunning) << "the newest bundle flow hears it";
    EXPECT_EQ(first->GetCurrentState(), FEBundleStateManager::kStateLoading);
}

TEST_F(FEManagerTest, ABundleFlowsEndUnloadsItsBundleAndDirtiesThePackages) {
    InstallLoader();
    auto* bundle = new FEBundleStateManager(&M(), "GLOBAL\\PreRaceMatchup.bun", 0);
    auto* wrapped = new Wrapped(bundle);
    bundle->SetWrappedFlow(wrapped);
    M().PushChildManager(bundle, FEManager::kStateMatchup);
    sLoader.mDone(nullptr);
    // Taken after loading, so the later check counts only what the flow's deletion adds.
    const int dirtied = cFEng::Get().GetDirtied();
    // The code passes from the wrapped flow to the bundle flow and on to the manager. The flow
    // leaves the tree at once, but its bundle is unloaded only when the queue deletes it.
    wrapped->Exit(3, false); // the bundle flow hands the code on and goes with the event queue
    EXPECT_EQ(M().GetActiveChild(), nullptr);
    EXPECT_EQ(sLoader.mUnloads, 0) << "deleted by the event queue";
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(sLoader.mUnloads, 1);
    EXPECT_EQ(cFEng::Get().GetDirtied(), dirtied + 1);
    // Cleared on deletion, so a late completion has no deleted flow to land in.
    EXPECT_EQ(FEBundleStateManager::spInstance, nullptr);
}

// ---- The chyrons -------------------------------------------------------------------

class ChyronTest : public FEManagerTest {
protected:
    // Opens both chyron packages on top of the manager's fixture. One frame is enough to create
    // their screens, which fill in the sInstance pointers.
    void SetUp() override {
        FEManagerTest::SetUp();
        cFEng::Get().PushNoControlPackage(FeChyron::kPackage, 104);
        cFEng::Get().PushNoControlPackage(FeMusicChyron::kPackage, 104);
        Pump(1);
        // Fatal because C() and Music() dereference these pointers unchecked; a fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_NE(FeChyron::sInstance, nullptr);
        ASSERT_NE(FeMusicChyron::sInstance, nullptr);
    }
    FeChyron& C() { return *FeChyron::sInstance; }
    FeMusicChyron& Music() { return *FeMusicChyron::sInstance; }
    std::u16string Text(const char* package, u32 hash) {
        FEObject* o = FE::Object::FindObject(package, hash);
        // The cast is unchecked, so the hash must name a string object. An object that is not
        // found reads as "(none)", which shows up plainly in a failed comparison.
        return o ? std::u16string(static_cast<FEString*>(o)->mString.GetString()) : u"(none)";
    }
};

TEST_F(ChyronTest, AMessageStaysForItsCharactersTimesTheTimeScale) {
    const std::string text(40, 'x');
    C().QueueMessage(text.c_str(), kChyronMessage, 3, false);
    Tick();
    ASSERT_TRUE(C().IsShowing());
    // 0.15 s per character times the scale: 40 x 0.15 x 3 = 18.
    EXPECT_FLOAT_EQ(C().GetCurrentDisplayLength(), 18.0f);
    EXPECT_EQ(Text(FeChyron::kPackage, FeChyronBase::kTitleString), std::u16string(40, u'x'));
    Tick(17.9f);
    EXPECT_TRUE(C().IsShowing());
    Tick(0.2f);
    EXPECT_FALSE(C().IsShowing()) << "18 s up: it slides out";
    // A queued message replaces the current one once the head's own time is up.
    C().QueueMessage("first message", kChyronMessage, 1, false); // 1.95 s
    Tick();
    // The waiting message sets the limit for the one on screen: 2 characters x 0.15 x 1 = 0.3 s,
    // so it still waits at 0.25 s and takes over at 0.35 s.
    C().QueueMessage("ab", kChyronMessage, 1, false); // 0.3 s
    Tick(0.25f);
    EXPECT_EQ(C().CountQueued(), 1);
    Tick(0.1f);
    EXPECT_EQ(C().CountQueued(), 0) << "the head's 0.3 s, not the first's 1.95 s";
}

TEST_F(ChyronTest, TheHundredAndFirstMessagePushesOutTheOldest) {
    C().QueueMessage("showing", kChyronMessage, 100, false);
    // Moves this message from the queue to the screen, so all 101 that follow have to wait behind
    // it.
    Tick();
    char text[16];
    for (int i = 0; i < 101; ++i) {
        std::snprintf(text, sizeof text, "m%d", i);
        C().QueueMessage(text, kChyronMessage, 1, false);
    }
    EXPECT_EQ(C().CountQueued(), 100);
    // The queue holds 100, so adding m100 drops m0 and leaves m1 at the head.
    EXPECT_STREQ(C().GetQueueHead()->mText, "m1");
}

TEST_F(ChyronTest, InARaceAMessageWaitsTheFirstMessageDelayAfterItWasQueued) {
    sGameFlow = 6;
    Music().QueueMessage("Track", kChyronGame, 3, true);
    // The clock stands at 4.9 s after queueing here and at 5.1 s after the next step, on either
    // side of the delay.
    Tick(4.9f);
    EXPECT_FALSE(Music().IsShowing());
    Tick(0.2f);
    EXPECT_TRUE(Music().IsShowing()) << "5 s after it was queued";
    // The general chyron's delay is 0: in a race it shows at the next tick.
    C().QueueMessage("now", kChyronMessage, 1, false);
    Tick();
    EXPECT_TRUE(C().IsShowing());
}

TEST_F(ChyronTest, IconsCycleEveryThreeSecondsThroughTheSetInBitOrder) {
    // The three bits are 1, 4 and 64, whatever order they are given in here.
    C().AddCyclingIcon(kChyronConnection | kChyronMessage | kChyronReward);
    std::vector<int> bits;
    for (int i = 0; i < 5; ++i) {
        Tick(i == 0 ? 0.0f : 3.0f);
        bits.push_back(C().GetCurrentIconBit());
        Tick(2.9f); // not yet
        EXPECT_EQ(C().GetCurrentIconBit(), bits.back());
        // Takes back the 2.9 s probe using the same rounding as Tick, so the next 3.0 s step again
        // starts from the moment the icon changed.
        sNow -= int(2.9f * kTicksPerSecond);
    }
    // The first icon is the 4 and not the 1. From there the search goes up to 64 and wraps round
    // to 1.
    EXPECT_EQ(bits, (std::vector<int>{4, 64, 1, 4, 64}));
    EXPECT_EQ(C().GetIconObject(), FE::Object::FindObject(FeChyron::kPackage, FEHashUpper("Chyron_Reward_Icon")));
    // Bits outside the seven icons never stop a cycle's search.
    C().RemoveCyclingIcon(eChyronType(0));
    C().AddCyclingIcon(128);
    Tick(3.0f);
    // 128 lies above the seven icon bits, 1 to 64, so the search finds nothing to show and the
    // last icon stays.
    EXPECT_EQ(C().GetCurrentIconBit(), 64);
}

// ---- The music chyron -------------------------------------------------------------

TEST_F(ChyronTest, AnAnnouncementOutsideTheFrontEndIsDropped) {
    sGameFlow = 6;
    FeMusicChyron::QueueChyronMessage("Song", "Artist", "Album");
    // The announcement is discarded and not held back: returning to the front end does not bring
    // it up.
    EXPECT_FALSE(FeMusicChyron::IsPending());
    sGameFlow = 3;
    FeMusicChyron::QueueChyronMessage("Song", "Artist", "Album");
    // The call only stores the texts. The banner goes up at the next tick, which also clears the
    // pending mark.
    EXPECT_TRUE(FeMusicChyron::IsPending());
    Tick();
    EXPECT_FALSE(FeMusicChyron::IsPending());
    EXPECT_TRUE(FeMusicChyron::IsShowingBanner());
    EXPECT_TRUE(Music().IsShowing());
    EXPECT_EQ(Text(FeMusicChyron::kPackage, FeChyronBase::kTitleString), u"Song");
    EXPECT_EQ(Text(FeMusicChyron::kPackage, FeMusicChyron::kLine1String), u"Artist");
    EXPECT_EQ(Text(FeMusicChyron::kPackage, FeMusicChyron::kLine2String), u"Album");
}

TEST_F(ChyronTest, ABannerWithNoNewsStaysFourSeconds) {
    // The 24-character title does not lengthen the stay. A three-letter title in the next test
    // gets the same 4 s.
    FeMusicChyron::QueueChyronMessage("A rather long song title", "Artist", "Album");
    Tick();
    ASSERT_TRUE(Music().IsShowing());
    Tick(3.9f);
    EXPECT_TRUE(Music().IsShowing());
    Tick(0.2f);
    EXPECT_FALSE(Music().IsShowing());
    EXPECT_FALSE(FeMusicChyron::IsShowingBanner());
}

TEST_F(ChyronTest, ANewTrackEndsTheBannerAtTheNextTickAndShowsAfterIt) {
    FeMusicChyron::QueueChyronMessage("One", "Artist 1", "Album 1");
    Tick();
    ASSERT_TRUE(Music().IsShowing());
    Tick(1.0f);
    FeMusicChyron::QueueChyronMessage("Two", "Artist 2", "Album 2");
    // Queueing while a banner is up only raises this request. The screen acts on it in its own
    // tick, so the announcing side never touches the banner.
    EXPECT_TRUE(FeMusicChyron::IsDismissRequested());
    EXPECT_EQ(Text(FeMusicChyron::kPackage, FeChyronBase::kTitleString), u"One") << "until the next tick";
    Tick();
    EXPECT_TRUE(Music().IsShowing());
    EXPECT_EQ(Text(FeMusicChyron::kPackage, FeChyronBase::kTitleString), u"Two");
    EXPECT_EQ(Text(FeMusicChyron::kPackage, FeMusicChyron::kLine1String), u"Artist 2");
    // The new track went straight from the queue to the screen, leaving nothing to be shown a
    // second time.
    EXPECT_EQ(Music().CountDescriptions(), 0);
    // Left set, it would cut the new banner short at the following tick.
    EXPECT_FALSE(FeMusicChyron::IsDismissRequested()) << "spent on the banner it cut short";
    Tick(3.9f);
    EXPECT_TRUE(Music().IsShowing()) << "the new banner keeps its 4 s";
    Tick(0.2f);
    EXPECT_FALSE(Music().IsShowing());
}

TEST_F(ChyronTest, AnnouncementsFromAnotherThreadHandOverIntact) {
    // Atomic because the test writes it while the announcer reads it. sGameFlow is a plain int
    // that decides whether an announcement is taken, so it must not change while the thread runs.
    std::atomic<bool> stop{false};
    std::thread announcer([&stop] {
        char title[64], one[64], two[64];
        // Wrapping at 1000 keeps the number at three digits, so each title is exactly 9
        // characters, and the same number goes into all three texts.
        for (int n = 0; !stop.load(); n = (n + 1) % 1000) {
            std::snprintf(title, sizeof title, "Title %03d", n);
            std::snprintf(one, sizeof one, "Artist %03d", n);
            std::snprintf(two, sizeof two, "Album %03d", n);
            FeMusicChyron::QueueChyronMessage(title, one, two);
        }
    });
    int shown = 0;
    for (int i = 0; i < 400; ++i) {
        // Give the announcer its turn (it may not have run since the last tick).
        for (int wait = 0; wait < 100000 && !FeMusicChyron::IsPending(); ++wait) std::this_thread::yield();
        Tick(5.0f); // the banner up is cut short: the new one shows at once
        if (!Music().IsShowing()) continue;
        const std::u16string title = Text(FeMusicChyron::kPackage, FeChyronBase::kTitleString);
        const std::u16string one = Text(FeMusicChyron::kPackage, FeMusicChyron::kLine1String);
        const std::u16string two = Text(FeMusicChyron::kPackage, FeMusicChyron::kLine2String);
        ASSERT_EQ(title.size(), 9u);
        // The digits start at index 6, after "Title ". With title "Title 042" the lines must read
        // "Artist 042" and "Album 042".
        EXPECT_EQ(one, u"Artist " + title.substr(6)) << "one announcement's texts, never two mixed";
        EXPECT_EQ(two, u"Album " + title.substr(6));
        ++shown;
    }
    // Must come before the join, since the announcer loops until it sees the flag.
    stop = true;
    announcer.join();
    // A tick that finds no banner is skipped, not failed. This floor of 300 out of 400 keeps the
    // test from passing with hardly any texts compared.
    EXPECT_GT(shown, 300) << "nearly every tick finds an announcement";
}

} // namespace
