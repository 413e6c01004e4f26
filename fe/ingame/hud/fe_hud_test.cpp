// The HUD over a real engine and the sample disc's HUD package: the masks
// the game flow, race mode, options and devices give, widescreen changes,
// the HUD's actions, the resources, the element base, the flasher records
// and the countdown's steps on a world clock the test moves.
#include "fe/ingame/hud/fe_hud.h"

#include "data/dal_frontend_source.h"
#include "data/dal_hud_test_source.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_object_render.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_render_object.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ingame/hud/car_gauges.h"
#include "fe/ingame/hud/drag_staging_meter.h"
#include "fe/ingame/hud/drag_stats.h"
#include "fe/ingame/hud/drift_scores.h"
#include "fe/ingame/hud/leaderboards.h"
#include "fe/ingame/hud/minimap.h"
#include "fe/ingame/hud/race_elements.h"
#include "fe/ingame/hud/tachometer.h"
#include "fe/ingame/hud/gameplay_debug.h"
#include "fe/ingame/hud/sector_display.h"
#include "fe/ingame/hud/time_extension.h"
#include "fe/ingame/hud/turn_indicator.h"
#include "fe/ingame/hud/wrong_way.h"
#include "fe/engine/localize.h"
#include "fe/ingame/nis_flasher.h"
#include "fe/ui/fe_bundle_flow.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "foundation/memory/heap.h"
#include "input/action_queue.h"
#include "messages/message_kinds.h"
#include "messages/messages_test_util.h"
#include "sim/events/event_allocator.h"
#include "sim/iface/engine.h"
#include "sim/iface/player_test_support.h"
#include "sim/iface/presentation_calls.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_writer.h"
#include "tools/fng/fng_hud_packages.h"
#include "tools/loc/loc_samples.h"
#include "tools/loc/loc_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The one-player package, which a HUD of type 1 uses (Make's default). The text and object helpers
// further down default to it, so tests on another HUD type have to pass that type's package name
// themselves.
constexpr const char* kPackage = "HUD_SingleRace.fng";
using Hud = FEngHud;
// Constexpr so that the expected masks below are built at compile time from the same Bit function
// that the HUD uses. B(12), for example, is 0x1000, the generic message slot.
constexpr u64 B(int slot) { return Hud::Bit(slot); }
// The 24 slots occupy bits 0 to 23. A mask made from Hud::kAll also carries the 40 bits above
// them, so tests that compare against a written mask cut the HUD's value down to this range first.
constexpr u64 kLow24 = 0xFFFFFF;

// What the hooks report, set by each test.
struct World {
    // Starts at one second rather than 0, because 0 stands for a stopped clock and the elements
    // would then not step. Tests only ever add to it, apart from the one that stops the clock on
    // purpose.
    unsigned mClock = 4000; // 1/4000 s; 0 stopped
    bool mStreamQueued = true;
    int mCinematic = 0; // 0 none, 1 drawing the HUD, 2 not
    bool mLookBack = false;
    bool mFinished = false; // the racer's finish reason 2
    bool mHurryUp = false;
    int mVariant = 3;
    // Indexed by whether the trigger's first integer argument is non-zero, so both halves of a
    // countdown step are counted apart.
    int mTriggers[2] = {}; // world animation triggers with first argument 0 and 1
    int mInstructions = 0;
    std::vector<int> mSounds;
    std::vector<std::string> mPauses;
    std::vector<std::string> mFlashers; // "index text script mode placement priority"
    std::vector<int> mResults;
};
// The hooks are lambdas without captures, so whatever they report or record has to live in static
// storage. SetUp assigns a fresh World before each test; without that the sounds, pauses and
// flashers of one test would be counted in the next.
World sWorld;

// Counts the countdown-done messages seen on the gameplay port. The message handlers are plain
// functions, hence the file-scope counters; SetUp sets both back to 0.
int sCountdownDone = 0;
void OnCountdownDone(const MCountdownDone&) { ++sCountdownDone; }
int sFadeDone = 0;
void OnFadeDone(const MNotifyFadeToBlackDone&) { ++sFadeDone; }

// The player's view has the driving camera.
class Source : public DALFrontEndSource {
public:
    bool GameCameraMoverType(const IPlayer*, int& type) override {
        type = 1;
        return true;
    }
};

// A car with nothing but its simable: whatever asks the car for an interface
// finds none.
class StandInCar : public UCOM::Object, public ISimable {
public:
    StandInCar() : UCOM::Object(1), ISimable(this) {}
    void Kill() override {}
    IRigidBody* GetRigidBody() override { return nullptr; }
    bool IsRigidBodySimple() const override { return false; }
    // The position and both velocities come from the same zero vector, so this car stands still at
    // the origin. Tests that need speed, revs or gears put them into the data fakes instead of
    // into this car.
    const UMath::Vector3& GetPosition() const override { return mAt; }
    void GetLinearVelocity(UMath::Vector3& v) const override { v = mAt; }
    void GetAngularVelocity(UMath::Vector3& v) const override { v = mAt; }
    UMath::Vector3 mAt{};
};

// A driving local player on render port 1 and pad 0, with settings.
class Player : public PlayerTest::LocalPlayer {
public:
    Player() : LocalPlayer(&mStandIn) {}
    int GetRenderPort() const override { return 1; }
    int GetControllerPort() const override { return 0; }
    int GetSettingsIndex() const override { return 0; }
    // The pointer really leads to an int, so code reached by these tests may ask whether settings
    // exist but must not read a field through it.
    PlayerSettings* GetSettings() const override {
        return reinterpret_cast<PlayerSettings*>(const_cast<int*>(&mCarStandIn)); // only tested for null
    }
    int mCarStandIn = 0;
    StandInCar mStandIn;
};

// The loader finishes at once.
void* LoadAtOnce(const char*, int, void (*done)(void*)) {
    // The completion runs before the load function returns. A HUD is therefore fully loaded and
    // set up when its constructor ends, which is why the tests can fetch elements right after Make
    // without running a frame. No resource file is handed back, so there is none for the HUD to
    // own.
    done(nullptr);
    return nullptr;
}

// Owns everything a HUD needs around it: the front-end engine, three HUD packages and the flasher
// package in one chunk buffer, the data values, the hooks and a local player. It makes no HUD
// itself; a test calls Make after serving its values, since a HUD reads several of them while it
// is being made.
class HudTest : public FECoreTest {
protected:
    // The order matters. The memory pool and the engine come first, then the hooks, the loader and
    // the data values, then the packages, and the listening handlers last. A failed ASSERT returns
    // from here at once and leaves the later steps undone.
    void SetUp() override {
        FECoreTest::SetUp();
        // The queues and the message system once, on the host heap: the
        // message system keeps its tables for the process, past every test's heap.
        static const bool sEvents = [] {
            EventSys::InitParameters p = EventSys::DefaultParameters();
            p.mAllocator = &MessagesTest::Allocator();
            p.mStartMessages = true;
            EventSys::Init(&p);
            return true;
        }();
        (void)sEvents;
        InitFEngMemoryPool();
        cFEng::Get().ResetForTests();
        // Has to precede the package writing below, which takes the type library from the running
        // engine. The reset before it drops what an earlier test left in the front end.
        cFEng::Init();
        cFEngRender::mInstance->Clear();
        // Drawing ends here: polygons are accepted and thrown away, so the render objects can run
        // without a graphics device.
        FERenderObject::sSubmit = [](const ePoly&, TextureInfo*, TextureInfo*) {};
        sWorld = World{};
        sCountdownDone = 0;
        sFadeDone = 0;
        mPlayer = std::make_unique<Player>();
        // Comes after the world was reset and before any HUD exists, so the first update already
        // sees the hooked answers.
        InstallHooks();
        gFEBundleLoader = FEBundleLoaderCalls{};
        gFEBundleLoader.mLoad = &LoadAtOnce;
        DALFrontEnd::SetSource(&mSource);
        // Values served by an earlier test would otherwise still answer here. Only the two served
        // next are given by default; a test that needs more serves them itself.
        gTheDALManager.UnserveAll();
        // A grip race of six: the event mode and class size as the data layer gives them.
        Serve(3057, 1);
        Serve(3010, 6);
        kltools::ChunkWriter w;
        std::string error;
        // Written over this engine's type library (the disc writer's own engine would outlive the test's heap).
        for (const char* name : {kPackage, "HUD_Player1.fng", "HUD_Player2.fng"}) {
            // Each description becomes a package in a plain chunk of its own, all collected in one
            // buffer. Writing can fail with a text in error, which the assertion prints.
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(kltools::FngHudDescription(name), cFEng::Get().GetEngine()->mTypeLib,
                                                  bytes, error))
                << error;
            w.Chunk(FEPackageChunk::kPlain, kltools::FngPlainChunkPayload(bytes));
        }
        std::vector<u8> flashers;
        ASSERT_TRUE(kltools::WriteFngFromText(kltools::FngNISFlasherDescription(), cFEng::Get().GetEngine()->mTypeLib,
                                              flashers, error))
            << error;
        w.Chunk(FEPackageChunk::kPlain, kltools::FngPlainChunkPayload(flashers));
        // The buffer must neither be resized nor freed until TearDown, because the same address
        // and size are handed to UnloadChunks there. One test unloads and loads it again in
        // between and leaves it loaded, so that the pair still matches.
        mBundle = w.Take();
        LoadChunks(Chunks(), int(mBundle.size()), "GLOBAL\\HUD_TEST.BUN");
        mDone = Verude::Handler::Create<MCountdownDone>(&OnCountdownDone, Verude::kPortGameplay, 0);
        mFadeDone = Verude::Handler::Create<MNotifyFadeToBlackDone>(&OnFadeDone, Verude::kPortGameplay, 0);
    }
    // Takes things down against the order of their use: the HUD before the player it points to
    // without owning, both before the chunks are unloaded, and the base fixture's heap last.
    // Resetting the two pointers here rather than in their destructors matters because the objects
    // live on that heap.
    void TearDown() override {
        mHud.reset();
        mPlayer.reset();
        Verude::Handler::Destroy(mDone);
        Verude::Handler::Destroy(mFadeDone);
        UnloadChunks(Chunks(), int(mBundle.size()), "GLOBAL\\HUD_TEST.BUN");
        FEPackageManager::Shutdown();
        cFEng::ShutdownForTests();
        cFEng::Get().ResetForTests();
        // Drops messages still waiting, so that a message sent at the end of one test is not
        // delivered to the handlers of the next.
        EventSys::ClearQueues(-1);
        FERenderObject::sSubmit = nullptr;
        // The call tables are globals. Putting default-made ones back keeps another test file from
        // running these lambdas against a world nobody set up.
        gFEBundleLoader = FEBundleLoaderCalls{};
        gHudCalls = HudCalls{};
        Sim::gPresentationCalls.mPlayUISound = nullptr;
        Sim::gPresentationCalls.mPause = nullptr;
        DALFrontEnd::SetSource(nullptr);
        gTheDALManager.UnserveAll();
        FECoreTest::TearDown();
    }
    // Fills the call tables with answers taken from sWorld at the moment of the call, so a test
    // changes the world simply by writing a field. The fixed answers say that a race exists and
    // that the player is a racer in it.
    static void InstallHooks() {
        HudCalls& c = gHudCalls;
        c.mRaceExists = [] { return true; };
        c.mRaceVariant = [] { return sWorld.mVariant; };
        c.mHasRacerInfo = [](const IPlayer*) { return true; };
        // Answers for one reason only: asked about reason 2 it reports mFinished, asked about any
        // other it says no.
        c.mRacerFinishReason = [](const IPlayer*, int reason) { return reason == 2 && sWorld.mFinished; };
        c.mHurryUpRunning = [] { return sWorld.mHurryUp; };
        c.mCinematicExists = [] { return sWorld.mCinematic != 0; };
        c.mCinematicDrawHud = [] { return sWorld.mCinematic == 1; };
        c.mLookingBack = [](const IPlayer*) { return sWorld.mLookBack; };
        c.mWorldTimer = [] { return sWorld.mClock; };
        c.mNISStreamQueued = [] { return sWorld.mStreamQueued; };
        // Any non-zero argument counts as 1. A countdown step that fires the trigger with 0 and
        // with 1 adds one to each counter.
        c.mWorldAnimTrigger = [](const char*, float, int a, int) { ++sWorld.mTriggers[a != 0]; };
        c.mInstructionFlashers = [] { ++sWorld.mInstructions; };
        // Stores the call as one line of text so that a test can compare a whole flasher at once.
        // The icon is left out of it, and the script appears as its hash in decimal, which is why
        // expectations pass their script names through bStringHash and to_string.
        c.mFlasherGeneric = [](int index, const char* text, unsigned, unsigned script, int mode, int placement,
                               int priority) {
            sWorld.mFlashers.push_back(std::to_string(index) + " " + text + " " + std::to_string(script) + " " +
                                       std::to_string(mode) + " " + std::to_string(placement) + " " +
                                       std::to_string(priority));
        };
        c.mShowResults = [](int kind) { sWorld.mResults.push_back(kind); };
        Sim::gPresentationCalls.mPlayUISound = [](int sound) { sWorld.mSounds.push_back(sound); };
        // The flag is kept as a word: mPause(0, false) is stored as "0 off".
        Sim::gPresentationCalls.mPause = [](int index, bool on) {
            sWorld.mPauses.push_back(std::to_string(index) + (on ? " on" : " off"));
        };
    }
    // An ASSERT in a helper ends the helper, not the test that called it. A value that could not
    // be served is reported as a failure, but the test runs on without it.
    static void Serve(int id, int value) { ASSERT_TRUE(gTheDALManager.ServeInt(id, value)); }
    bChunk* Chunks() { return reinterpret_cast<bChunk*>(mBundle.data()); }
    // The package follows from the type: 1 gives the one-player package, 3 and 4 the two
    // split-screen ones. The former HUD is destroyed first, so a reference to it or to one of its
    // elements must not be used after another Make. The packages stay loaded throughout, so
    // scripts and texts set on their objects carry over to the next HUD.
    Hud& Make(int type = 1) {
        mHud.reset(); // the old HUD's resources go first, as a player's HUD is rebuilt
        mHud = std::make_unique<Hud>(type, HudResourceManager::GetHudFengName(type), mPlayer.get(), 0);
        return *mHud;
    }
    // Each round gives the HUD one update of a sixtieth of a second and then flushes the general
    // queue, so messages that the update queued there have arrived when Frame returns. Neither the
    // world clock nor the engine's scripts move here: Advance, Run, Tick and Service do that.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            mHud->Update(mPlayer.get(), 1.0f / 60.0f);
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // The countdown steps as the world clock moves by seconds.
    void Advance(float seconds) {
        // The product is cut to whole ticks: 0.5 s becomes 2000 ticks and 0.1 s becomes 400.
        // Advance(0.0f) is therefore a frame in which no time passes, used to let a changed
        // condition take effect.
        sWorld.mClock += unsigned(seconds * 4000.0f);
        Frame();
    }
    // The cast is unchecked. It relies on the slot enum matching the class made for that slot and
    // on a HUD being present.
    Countdown& TheCountdown() { return *static_cast<Countdown*>(mHud->GetElement(Hud::kCountdown)); }
    GenericMessage& Messages() { return *static_cast<GenericMessage*>(mHud->GetElement(Hud::kGenericMessage)); }

    Source mSource;
    std::unique_ptr<Player> mPlayer; // on the test's heap: made and gone inside the fixture
    std::unique_ptr<Hud> mHud;
    std::vector<u8> mBundle;
    Verude::HHANDLER mDone = nullptr;
    Verude::HHANDLER mFadeDone = nullptr;
};

// The base race-mode mask's lower 24 bits, without the debug element (the device mask drops it).
constexpr u64 kBase = kLow24 & ~(B(2) | B(3) | B(4) | B(7) | B(13) | B(15) | B(18) | B(20) | B(22));

// Runs one HUD per case through one frame and compares the resulting mask with the slots worked
// out by hand. All values are served before the HUD is made, so both its setup and its first
// update see the same race.
TEST_F(HudTest, TheMasksShowExactlyTheSlotsTheGameFlowRaceModeAndDevicesAllow) {
    struct Case {
        const char* mWhat;
        bool mGo;            // ShowGO before the frame
        int mMode;           // event mode (3057)
        int mRacers;         // in the class (3010)
        int mEventType;      // 3013
        int mStaging, mPractice, mHasNos;
        int mCinematic;
        bool mLookBack;
        u64 mMask;           // lower 24 bits after one frame
    };
    // 0x701 is bits 0, 8, 9 and 10. Grip of six comes to 0xAB5F77 and grip of four to 0xAB5F7B:
    // they differ only in which leaderboard is shown. Practice takes the leaderboards and the
    // position away, a car without nitrous loses bit 9, and staging, the cinematics and looking
    // back each replace the mask instead of trimming it.
    const Case cases[] = {
        {"before the go", false, 1, 6, 0, 0, 0, 1, 0, false, 0x701},
        {"before the go in drag mode", false, 3, 6, 0, 0, 0, 1, 0, false, 0x701 | B(20)},
        {"grip of six", true, 1, 6, 0, 0, 0, 1, 0, false, kBase | B(2) | B(4)},
        {"grip of four", true, 1, 4, 0, 0, 0, 1, 0, false, kBase | B(3) | B(4)},
        {"a sector race", true, 1, 6, 21, 0, 0, 1, 0, false, kBase | B(2) | B(7)},
        {"drag staging", true, 1, 6, 0, 1, 0, 1, 0, false, B(12) | B(14) | B(22)},
        {"practice", true, 1, 6, 0, 0, 1, 1, 0, false, (kBase | B(2) | B(4)) & ~(B(2) | B(3) | B(19))},
        {"no nitrous", true, 1, 6, 0, 0, 0, 0, 0, false, (kBase | B(2) | B(4)) & ~B(9)},
        {"cinematic drawing the HUD", true, 1, 6, 0, 0, 0, 1, 1, false, 0},
        {"cinematic without it", true, 1, 6, 0, 0, 0, 1, 2, false, B(8)},
        {"looking back", true, 1, 6, 0, 0, 0, 1, 0, true, B(17)},
    };
    for (const Case& c : cases) {
        // Drops the values of the case before, and with the first case also those given by SetUp,
        // so each row is complete in itself.
        gTheDALManager.UnserveAll();
        Serve(3057, c.mMode);
        Serve(3010, c.mRacers);
        Serve(3013, c.mEventType);
        Serve(2035, c.mStaging);
        Serve(3050, c.mPractice);
        Serve(2013, c.mHasNos);
        sWorld.mCinematic = c.mCinematic;
        sWorld.mLookBack = c.mLookBack;
        Hud& hud = Make();
        ASSERT_TRUE(hud.WasInitialized()) << c.mWhat;
        // Holds for a new HUD in all the cases, since it is ShowGO or a running race timer that
        // ends the pre-race state.
        EXPECT_TRUE(hud.IsPreRace()) << "not yet racing";
        if (c.mGo) hud.ShowGO();
        Frame();
        EXPECT_EQ(hud.GetCurrentFeatures() & kLow24, c.mMask) << c.mWhat;
        // Ties the number to something on screen: the nitrous element must be visible exactly when
        // bit 9 is set. Otherwise a mask could be right while the elements were never toggled.
        EXPECT_EQ(hud.GetElement(9) != nullptr && hud.GetElement(9)->IsVisible(), (c.mMask & B(9)) != 0) << c.mWhat;
    }
}

TEST_F(HudTest, HideHudOfTheOtherPlayerChangesNothingAndKeepMessagesLeavesTheFlashers) {
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    // Kept in full width, bits above the slots included, so the later comparison shows that
    // showing the HUD again restores precisely the mask it had.
    const u64 racing = hud.GetCurrentFeatures();
    ASSERT_NE(racing & kLow24, 0u);
    // The arguments are whether to keep the messages and the settings index addressed. The HUD was
    // made with index 0, so index 1 must pass it by.
    MHideHUD(false, 1).Send(Verude::kPortFrontend);
    Frame();
    EXPECT_EQ(hud.GetCurrentFeatures(), racing) << "another settings index";
    MHideHUD(true, 0).Send(Verude::kPortFrontend);
    Frame();
    // Compared without the 24-bit cut: hiding clears the upper bits as well and leaves the generic
    // message slot alone.
    EXPECT_EQ(hud.GetCurrentFeatures(), B(12)) << "keep-messages";
    MHideHUD(false, 0).Send(Verude::kPortFrontend);
    Frame();
    EXPECT_EQ(hud.GetCurrentFeatures(), 0u);
    EXPECT_FALSE(hud.IsHudVisible());
    MShowHUD().Send(Verude::kPortFrontend);
    Frame();
    EXPECT_EQ(hud.GetCurrentFeatures(), racing);
}

TEST_F(HudTest, AWidescreenChangeHidesTheHudOneFrameAndTellsThePackage) {
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    const u64 shown = hud.GetCurrentFeatures();
    // The counter goes up when an element is toggled. If it stands still over ten seconds of
    // updates, the elements are touched only when a bit of the mask changes.
    const int changes = hud.GetVisibilityChanges();
    // A steady HUD makes no visibility change at all.
    Frame(600);
    EXPECT_EQ(hud.GetVisibilityChanges(), changes);
    auto queued = [](const char* message) {
        // Walks the engine's queue and counts the messages with this hash. They stay there until
        // Service runs, so the count also shows that the package was told once and not twice.
        int n = 0;
        for (FEMinNode* node = cFEng::Get().GetEngine()->mMessageQueue.GetHead(); node; node = node->mNext)
            n += static_cast<FEMessageNode*>(node)->mMsgID == FEHashUpper(message);
        return n;
    };
    // No widescreen value was served before, and the HUD starts in normal mode, so 1 is a change
    // and the 0 after it is another.
    for (int wide : {1, 0}) {
        Serve(5065, wide);
        hud.Update(mPlayer.get(), 1.0f / 60.0f);
        EXPECT_EQ(hud.GetCurrentFeatures(), 0u) << "the frame of the change";
        EXPECT_EQ(queued(wide ? "WIDESCREEN_MODE" : "NORMAL_MODE"), 1);
        hud.Update(mPlayer.get(), 1.0f / 60.0f);
        EXPECT_EQ(hud.GetCurrentFeatures(), shown) << "back the frame after";
        cFEng::Get().Service(1.0 / 60.0); // delivers the queued messages
    }
}

// Feeds actions straight into the HUD's own queue and looks at what one frame makes of them: the
// first is carried out, the rest are thrown away rather than kept for the following frame.
TEST_F(HudTest, OnlyTheFirstHudActionOfAFrameActsAndPauseIsRefusedOnlineInHurryUp) {
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    auto act = [&](std::initializer_list<int> ids) {
        for (int id : ids) {
            ActionData a;
            a.mID = id;
            // Port 0 is the pad that the test's player reports from GetControllerPort.
            a.mPort = 0;
            hud.GetActionQueue()->ReceiveAction(a);
        }
        Frame();
    };
    Serve(5043, 0);
    act({HUDACTION_TOGGLE_LEADERBOARD, HUDACTION_PAUSEREQUEST});
    // Preset to a value the option cannot have here, so a failed read would show up as -1 and not
    // pass for a result.
    int value = -1;
    gTheDALManager.GetInt(5043, value, 0);
    EXPECT_EQ(value, 1) << "the leaderboard option inverted";
    EXPECT_TRUE(sWorld.mPauses.empty()) << "the second action is dropped";
    EXPECT_TRUE(hud.GetActionQueue()->IsEmpty());

    struct Case {
        bool mHurryUp;
        int mOnline;
        bool mPaused;
    };
    // Either condition alone lets the pause through; only hurry-up and online together refuse it.
    // A request that goes through is recorded as "0 off", player index 0 with the flag false.
    for (const Case& c : {Case{false, 1, true}, Case{true, 0, true}, Case{true, 1, false}}) {
        sWorld.mPauses.clear();
        sWorld.mHurryUp = c.mHurryUp;
        Serve(3036, c.mOnline);
        act({HUDACTION_PAUSEREQUEST});
        EXPECT_EQ(sWorld.mPauses, c.mPaused ? std::vector<std::string>{"0 off"} : std::vector<std::string>{})
            << c.mHurryUp << " " << c.mOnline;
    }
}

// The pause menu takes the HUDs away as it opens: the HUD asking for it is
// released inside its own update, so the request must be its last act.
TEST_F(HudTest, APauseRequestThatReleasesTheHudIsItsLastAct) {
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    // The pause hook cannot capture, so it reaches the fixture's pointer through this static. The
    // hook is taken out again in TearDown, before the pointer it uses could go stale in another
    // test.
    static std::unique_ptr<Hud>* sOwner = nullptr;
    sOwner = &mHud;
    // Destroys the HUD while its Update is still on the call stack. After the hook returns, that
    // Update may not read a member or call a virtual method any more.
    Sim::gPresentationCalls.mPause = [](int, bool) { sOwner->reset(); };
    ActionData a;
    a.mID = HUDACTION_PAUSEREQUEST;
    a.mPort = 0;
    hud.GetActionQueue()->ReceiveAction(a);
    Serve(3036, 0);
    mHud->Update(mPlayer.get(), 1.0f / 60.0f); // under the sanitizer: nothing touched after the release
    EXPECT_EQ(mHud, nullptr);
}

// Covers three layers in turn: which HUD types share loaded resources, how a bare element collects
// its objects, and how a whole HUD fills its slots and registers itself. They share a test because
// each builds on the one before.
TEST_F(HudTest, ResourcesTheElementBaseAndTheSlots) {
    // Split-screen player 2 shares player 1's pack.
    struct Case {
        int mLoaded;
        bool mFour;
    };
    for (const Case& c : {Case{3, true}, Case{1, false}, Case{5, false}}) {
        // The completion carries no pointer back to the manager that asked, so it reaches the
        // global one. This local manager stays in the loading state although the loader has long
        // finished.
        HudResourceManager m;
        m.LoadRequiredResources(c.mLoaded, nullptr);
        ASSERT_EQ(m.GetState(), HudResourceManager::kLoading) << "the callback goes to the global manager";
        TheHudResourceManager.LoadRequiredResources(c.mLoaded, nullptr);
        // Type 4 counts as loaded after type 3 was, but not after 1 or 5; type 6 depends on 5 in
        // the same way. Unloading is asked for the type that was loaded, not for the one that
        // shares it.
        EXPECT_EQ(TheHudResourceManager.AreResourcesLoaded(4), c.mFour) << c.mLoaded;
        EXPECT_EQ(TheHudResourceManager.AreResourcesLoaded(6), c.mLoaded == 5) << c.mLoaded;
        TheHudResourceManager.UnloadRequiredResources(c.mLoaded);
        EXPECT_FALSE(TheHudResourceManager.AreResourcesLoaded(c.mLoaded));
    }

    // A group holding a group and two images lists the images and the inner leaves.
    Hud& hud = Make();
    // A free-standing element on the same package, so that collecting and toggling can be seen
    // without the HUD's masks working against it.
    HudElement element(kPackage);
    EXPECT_FALSE(element.IsVisible()) << "a new element starts hidden";
    element.RegisterGroup(FEHashUpper("GENERICMESSAGEPRIMARY1"));
    std::vector<std::string> names;
    for (int i = 0; i < element.CountObjects(); ++i) {
        const FEObject* o = element.GetObject(i);
        // Groups are walked through but not listed themselves, because showing and hiding works on
        // the leaves.
        ASSERT_NE(o->mType, u32(FE_Group));
        names.push_back(o->mType == FE_String ? "string" : "image");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"string", "string", "string", "image", "image"}));
    element.RegisterGroup(FEHashUpper("NO_SUCH_GROUP"));
    // An unknown name adds nothing and leaves the five objects already collected in place.
    EXPECT_EQ(element.CountObjects(), 5);
    element.Toggle();
    EXPECT_TRUE(element.IsVisible());
    // Toggling has to reach the objects too: the hidden flag must be gone from the first leaf, not
    // only from the element's own state.
    EXPECT_FALSE(element.GetObject(0)->mFlags & FE::kFlagHidden);
    element.ReleaseObjects();
    EXPECT_EQ(element.CountObjects(), 0);

    // The 23 elements, in their slots with their ids; player 2 has no minimap.
    const char* const ids[Hud::kNumSlots] = {
        "HUD_Tach", "HUD_RaceOver", "HUD_LeaderBoard", "HUD_LeaderBoard4Up", "HUD_SplitTime", "HUD_WrongWay", nullptr,
        "HUD_SectorDisplay", "HUD_Countdown", "HUD_NOS", "HUD_BoostGauge", "HUD_Minimap", "HUD_GenericMsg",
        "HUD_TimeEx", "HUD_RaceInfo", "HUD_DriftScore", "HUD_WiiWheel", "HUD_Fade2Black", "HUD_GPlayDebug",
        "HUD_PositionIndicator", "HUD_DragStats", "HUD_TurnIndicator", "HUD_Staging", "HUD_LapTime"};
    for (int slot = 0; slot < Hud::kNumSlots; ++slot) {
        if (!ids[slot]) {
            EXPECT_EQ(hud.GetElement(slot), nullptr);
            continue;
        }
        ASSERT_NE(hud.GetElement(slot), nullptr) << slot;
        EXPECT_STREQ(hud.GetElement(slot)->GetDebugName(), ids[slot]);
        EXPECT_FALSE(hud.GetElement(slot)->IsVisible()) << ids[slot] << ": toggled on and off once";
    }
    // The HUD pushed its package itself, as a no-control overlay at priority 102. The query
    // answers -1 for a package that is not pushed, which is what the end of this test looks for.
    EXPECT_EQ(cFEng::Get().GetNoControlPriority(kPackage), Hud::kPackagePriority);
    // The message element registered its interface on the HUD's object, so gameplay finds it by
    // asking the HUD and needs neither the slot number nor the element's class.
    EXPECT_TRUE(UCOM::QueryInterface<IGenericMessage>(static_cast<IHud*>(&hud)) != nullptr);
    // From here on the first HUD is gone, and the reference hud must not be touched.
    Hud& second = Make(4);
    EXPECT_EQ(second.GetElement(Hud::kMinimap), nullptr);
    mHud.reset();
    EXPECT_EQ(cFEng::Get().GetNoControlPriority("HUD_Player2.fng"), -1) << "popped with the HUD";
    EXPECT_EQ(IHud::GetCount(), 0);
}

// Two passes give the three parts of a flasher. The first cuts the header off, the second cuts
// what is left into two body lines. A caret counts only in a text that has no newline: "A^B\nC"
// keeps "A^B" whole as its header.
TEST_F(HudTest, FlasherTextsSplitAtTheFirstNewlineOrElseAtACaret) {
    struct Case {
        const char* mText;
        const char* mHeader;
        const char* mBody1;
        const char* mBody2;
    };
    const Case cases[] = {
        {"\nA\nB", "", "A", "B"},
        {"A^B\nC", "A^B", "C", ""},
        {"A^B", "A", "B", ""},
        {"ALONE", "ALONE", "", ""},
    };
    for (const Case& c : cases) {
        char head[96], rest[96], one[96], two[96];
        // The rest of the first pass feeds the second. For "\nA\nB" the first gives an empty
        // header and "A\nB", the second then "A" and "B".
        GenericMessage::GetSeparateStrings(c.mText, head, rest, sizeof head);
        GenericMessage::GetSeparateStrings(rest, one, two, sizeof one);
        EXPECT_STREQ(head, c.mHeader) << c.mText;
        EXPECT_STREQ(one, c.mBody1) << c.mText;
        EXPECT_STREQ(two, c.mBody2) << c.mText;
    }
    // The panel's strings show them once the message starts.
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    // The request only fills a record. The strings of the panel are written when the element's
    // next update starts the message, hence the frame before the checks.
    hud.ShowGenericMessage("\nA\nB", 0, FEHashUpper("SHOW"), 2, 1, 1);
    Frame();
    EXPECT_TRUE(hud.IsGenericMessageVisible(1, "\nA\nB"));
    const FEString* body = FE::String::FindString(kPackage, bStringHash("SUBHEADER_2"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(std::u16string(body->mString.GetString()), u"B");
}

// No frame runs in this test, so the requests stay pending and the choice between records can be
// watched on its own. Each placement has records 0 and 1.
TEST_F(HudTest, FlasherRecordsAreChosenByPriority) {
    Make();
    GenericMessage& g = Messages();
    constexpr auto kOnce = MESSAGE_MODE_ONESHOT;
    constexpr auto kPrimary = MESSAGE_PLACEMENT_PRIMARY;
    // Two pending of higher priority (the second below the first, or it would
    // replace it): a lower third fails.
    EXPECT_TRUE(g.RequestGenericMessage("HIGH1", 0, 1, kOnce, kPrimary, 6));
    // Priority 5 does not replace the pending 6 and so goes into record 1. Both records are then
    // taken by higher priorities, and the request of priority 2 finds no place and reports false.
    EXPECT_TRUE(g.RequestGenericMessage("HIGH2", 0, 1, kOnce, kPrimary, 5));
    EXPECT_STREQ(g.GetRecord(kPrimary, 1).mText, "HIGH2");
    EXPECT_FALSE(g.RequestGenericMessage("LOW", 0, 1, kOnce, kPrimary, 2));
    // Equal priority replaces the first matching record, though the other is free.
    g.FlushGenericMessages(kPrimary);
    EXPECT_TRUE(g.RequestGenericMessage("FIRST", 0, 1, kOnce, kPrimary, 3));
    // Record 0 holds priority 3 already, and an equal priority overwrites it. Record 1 stays free,
    // so repeated messages of one priority do not pile up.
    EXPECT_TRUE(g.RequestGenericMessage("SECOND", 0, 1, kOnce, kPrimary, 3));
    EXPECT_STREQ(g.GetRecord(kPrimary, 0).mText, "SECOND");
    EXPECT_EQ(g.GetRecord(kPrimary, 1).mState, GenericMessageData::kFree);
    // The placements do not compete. Priority 0 is accepted here because this placement's own
    // records are free, whatever waits in the primary one.
    EXPECT_TRUE(g.RequestGenericMessage("SECONDARY", 0, 1, kOnce, MESSAGE_PLACEMENT_SECONDARY, 0));
    EXPECT_EQ(g.GetRecord(MESSAGE_PLACEMENT_SECONDARY, 0).mState, GenericMessageData::kPending);
}

TEST_F(HudTest, ALoopingFlasherRefusesLowerPriorityAndRestartsWhenItsScriptEnds) {
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    GenericMessage& g = Messages();
    const u32 script = FEHashUpper("SHOW"); // a one-key script of the panel's
    // The first update turns the pending record into a looping one. From then on it leaves only by
    // being hidden or replaced, not by its script coming to an end.
    ASSERT_TRUE(g.RequestGenericMessage("LOOP", 0, script, MESSAGE_MODE_LOOPING, MESSAGE_PLACEMENT_PRIMARY, 3));
    Frame();
    ASSERT_EQ(g.GetRecord(MESSAGE_PLACEMENT_PRIMARY, 0).mState, GenericMessageData::kLooping);
    EXPECT_TRUE(g.AreAnyGenericMessagesVisible(MESSAGE_PLACEMENT_PRIMARY));
    // Priority 2 is below the looping 3 and is refused at once, so the caller learns from the
    // result that its text will not appear.
    EXPECT_FALSE(g.RequestGenericMessage("LOWER", 0, script, MESSAGE_MODE_ONESHOT, MESSAGE_PLACEMENT_PRIMARY, 2));
    FEObject* panel = FE::Object::FindObject(kPackage, bStringHash("GENERICMESSAGEPRIMARY1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(FE::Object::IsScriptSet(panel, script)) << "the panel has no SHOW script: nothing runs";
    // A looping message whose script is not running is started again every update.
    Frame(3);
    EXPECT_EQ(g.GetRecord(MESSAGE_PLACEMENT_PRIMARY, 0).mState, GenericMessageData::kLooping);
    // Hiding names placement and priority, not the text. The looping record matches on both and
    // the placement is empty afterwards.
    g.HideLoopingGenericMessage(MESSAGE_PLACEMENT_PRIMARY, 3);
    EXPECT_FALSE(g.AreAnyGenericMessagesVisible(MESSAGE_PLACEMENT_PRIMARY));
}

// The sample panels stay hidden until a message's style shows them, and the
// style's script ends with the panel hidden again: an empty panel never shows
// its unset texts (which read as the missing-label marks).
TEST_F(HudTest, APanelShowsForItsStyleAndIsHiddenAgainWhenTheStyleEnds) {
    Make().ShowGO();
    Frame();
    GenericMessage& g = Messages();
    FEObject* panel = FE::Object::FindObject(kPackage, bStringHash("GENERICMESSAGEPRIMARY1"));
    ASSERT_NE(panel, nullptr);
    // Reads the colour the package's script is animating, so the checks see what would be drawn
    // and not merely which script is set.
    auto alpha = [&] { return panel->GetObjData()->Col.a; };
    EXPECT_EQ(alpha(), 0);
    const u32 zoomInWhite = 0xA2B7D07Cu;
    ASSERT_TRUE(g.RequestGenericMessage("LAP 2", 0, zoomInWhite, MESSAGE_MODE_ONESHOT, MESSAGE_PLACEMENT_PRIMARY, 3));
    Frame();
    ASSERT_TRUE(FE::Object::IsScriptSet(panel, zoomInWhite));
    // One second into the style's script the panel is fully opaque. The further 1.5 s run it past
    // its end, and the frame after them lets the element notice this and free the record.
    cFEng::Get().Service(1.0);
    EXPECT_EQ(alpha(), 255) << "held between its fades";
    cFEng::Get().Service(1.5);
    Frame();
    EXPECT_EQ(alpha(), 0);
    EXPECT_FALSE(g.AreAnyGenericMessagesVisible(MESSAGE_PLACEMENT_PRIMARY)) << "the record is free again";
}

// Follows one count from armed to finished with the clock moved by hand. The count runs 4 (armed),
// 3, 2, 1, 0 (go), then finished; each step needs a full second since the one before.
TEST_F(HudTest, TheCountdownStepsASecondApartOnTheWorldClock) {
    Hud& hud = Make();
    Frame();
    Countdown& c = TheCountdown();
    EXPECT_FALSE(hud.IsActive()) << "idle";
    // While the intro stream is not queued, the countdown is armed but waits. Five seconds then
    // change nothing, and the time before the start still reads 3.0 s.
    sWorld.mStreamQueued = false;
    hud.BeginCountdown(0);
    EXPECT_TRUE(hud.IsActive());
    Advance(5.0f);
    EXPECT_EQ(c.GetCount(), 4) << "armed: never steps on time alone";
    EXPECT_FLOAT_EQ(hud.GetSecondsBeforeRaceStart(), 3.0f);
    sWorld.mStreamQueued = true;
    // No time passes in this frame. The queued stream alone releases the step from 4 to 3, and the
    // seconds are counted from here.
    Advance(0.0f);
    EXPECT_EQ(c.GetCount(), 3);
    const FEString* text = FE::String::FindString(kPackage, FEHashUpper("321_GO"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text->mString.GetString()), u"3");
    Advance(0.5f);
    EXPECT_EQ(c.GetCount(), 3);
    // Half a second into the "3" leaves 2.5 s. The value falls smoothly between the steps and does
    // not jump with the printed number.
    EXPECT_NEAR(hud.GetSecondsBeforeRaceStart(), 2.5f, 1e-3f);
    Advance(0.5f);
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_EQ(std::u16string(text->mString.GetString()), u"2");
    Advance(1.0f);
    EXPECT_EQ(c.GetCount(), 1);
    EXPECT_EQ(sCountdownDone, 0);
    Advance(1.0f);
    EXPECT_EQ(c.GetCount(), 0) << "go";
    EXPECT_FALSE(hud.IsActive()) << "at go";
    EXPECT_EQ(sCountdownDone, 1);
    // One sound for each of 3, 2 and 1 and none at go. The world triggers, in contrast, also fire
    // at go, which makes four for each argument value.
    EXPECT_EQ(sWorld.mSounds, (std::vector<int>{80, 80, 80}));
    EXPECT_EQ(sWorld.mTriggers[1], 4);
    EXPECT_EQ(sWorld.mTriggers[0], 4);
    // The instruction flashers once, 2.5 s after go.
    Advance(2.4f);
    EXPECT_EQ(sWorld.mInstructions, 0);
    Advance(0.1f);
    Advance(1.0f);
    EXPECT_EQ(sWorld.mInstructions, 1);
    Advance(3.0f);
    EXPECT_EQ(c.GetCount(), Countdown::kFinished);

    // A racer already out of the race (finish reason 2) is not counting.
    hud.BeginCountdown(0);
    EXPECT_TRUE(hud.IsActive());
    sWorld.mFinished = true;
    EXPECT_FALSE(hud.IsActive());
}

TEST_F(HudTest, ASilentCountdownStillTellsGameplayAndChangesNoObject) {
    sWorld.mVariant = 7; // drag
    Hud& hud = Make();
    Frame();
    const FEObject* group = FE::Object::FindObject(kPackage, FEHashUpper("321_GO_GROUP"));
    const FEString* text = FE::String::FindString(kPackage, FEHashUpper("321_GO"));
    ASSERT_TRUE(group && text);
    // The script pointer is remembered and not a script name, so any script started on the group
    // would be noticed, whichever it was.
    const FEScript* script = group->mCurrentScript;
    hud.BeginCountdown(1);
    // Five seconds are enough for the steps 3, 2, 1 and go, and the count then rests at 0. Four
    // steps with two triggers each make the eight expected below.
    for (int i = 0; i < 5; ++i) Advance(1.0f);
    EXPECT_EQ(TheCountdown().GetCount(), 0);
    EXPECT_EQ(sCountdownDone, 1);
    EXPECT_EQ(sWorld.mTriggers[0] + sWorld.mTriggers[1], 8);
    // A drag race plays another sound than a grip race for the same three steps, and the silent
    // count plays it as well: silent concerns the drawing only.
    EXPECT_EQ(sWorld.mSounds, (std::vector<int>{92, 92, 92}));
    EXPECT_EQ(group->mCurrentScript, script) << "no script started";
    EXPECT_EQ(std::u16string(text->mString.GetString()), u"") << "nothing printed";

    // With the world clock stopped every update hides the count and nothing moves.
    hud.BeginCountdown(0);
    sWorld.mClock = 0;
    // With the clock at 0 the count stays armed at 4 over three updates, and the group is given
    // its HIDE script so that no stale number is left standing.
    Frame(3);
    EXPECT_EQ(TheCountdown().GetCount(), 4);
    EXPECT_TRUE(FE::Object::IsScriptSet(group, FEHashUpper("HIDE")));
}

// First checks the order in which the verdicts outrank each other, then when the verdict is shown
// and when the results follow it.
TEST_F(HudTest, TheRaceOverVerdictWaitsForTheDrivingCameraAndOpensTheResultsFiveSecondsLater) {
    struct Case {
        const char* mWhat;
        int mDestroyed, mBlown, mKnockedOut, mTimeLimited, mPosition;
        const char* mLabel;
    };
    // Each row sets a condition together with one that ranks below it, and the higher one must
    // win: destroyed over blown, blown over knocked out, knocked out over the time limit, and the
    // limit over the plain position.
    const Case cases[] = {
        {"destroyed and blown", 1, 1, 0, 0, 1, "HUD_TOTALLED"},
        {"blown", 0, 1, 1, 0, 1, "HUD_BLOWN_ENGINE"},
        {"knocked out", 0, 0, 1, 1, 1, "HUD_KNOCKED_OUT"},
        {"race time equal to the limit", 0, 0, 0, 1, 1, "HUD_FINISH_FIRST"},
        {"first", 0, 0, 0, 0, 1, "HUD_FINISH_WINNER"},
        {"second", 0, 0, 0, 0, 2, "HUD_FINISH_YOU_LOST"},
    };
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    IRaceOverMessage* request = UCOM::QueryInterface<IRaceOverMessage>(static_cast<IHud*>(&hud));
    ASSERT_NE(request, nullptr);
    const RaceOverMessage& element = *static_cast<RaceOverMessage*>(hud.GetElement(Hud::kRaceOver));
    for (const Case& c : cases) {
        Serve(2027, c.mDestroyed);
        Serve(2026, c.mBlown);
        Serve(1061, c.mKnockedOut);
        Serve(3019, c.mTimeLimited);
        Serve(1054, c.mPosition);
        EXPECT_STREQ(element.VerdictLabel(nullptr), c.mLabel) << c.mWhat;
    }
    // Away from the driving camera the request waits.
    Serve(2023, 0);
    // Asks while the camera value is 0, so the request is stored. A second later it is still
    // pending and nothing has been flashed; it goes out in the first update that sees the value 1.
    request->RequestRaceOverMessage(nullptr, true);
    Advance(1.0f);
    EXPECT_TRUE(sWorld.mFlashers.empty());
    EXPECT_TRUE(element.IsRequested());
    Serve(2023, 1);
    Advance(0.0f);
    ASSERT_EQ(sWorld.mFlashers.size(), 1u);
    // The recorded line ends in mode, placement and priority, six characters in all with their
    // blanks. Only these are compared, since the text before them depends on the language and the
    // verdict.
    EXPECT_EQ(sWorld.mFlashers[0].substr(sWorld.mFlashers[0].size() - 6), " 1 1 3") << "one-shot, primary, priority 3";
    // 4.9 s after the flasher the results are still closed and the next 0.1 s opens them. Ten more
    // seconds add no second call.
    Advance(4.9f);
    EXPECT_TRUE(sWorld.mResults.empty());
    Advance(0.1f);
    EXPECT_EQ(sWorld.mResults, std::vector<int>{3});
    Advance(10.0f);
    EXPECT_EQ(sWorld.mResults.size(), 1u) << "once";
}

TEST_F(HudTest, TheFadeToBlackTellsGameplayOnceItsScriptEndsAndNeverAfterItsEnd) {
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    IFadeToBlack* fade = hud.QueryFadeToBlack();
    ASSERT_NE(fade, nullptr);
    FeFadeToBlack& element = *static_cast<FeFadeToBlack*>(hud.GetElement(Hud::kFadeToBlack));
    // The engine runs first and the HUD after it, so a script that ends within a tick is noticed
    // in that same tick.
    auto tick = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            cFEng::Get().Service(1.0 / 60.0); // the package's scripts run
            Frame();
        }
    };
    fade->BeginFadeToBlack();
    // The fade counts as running from the call on, before any frame, so that the unplug rule below
    // cannot slip in between.
    EXPECT_TRUE(fade->IsFading());
    EXPECT_FALSE(element.IsUnplugMessageAllowed()) << "no unplug screen while fading";
    // Ten ticks are about 0.17 s of the half-second script, so nothing may be reported yet. With
    // the next forty it is 0.83 s, well past the end, and exactly one message has come.
    tick(10);
    EXPECT_EQ(sFadeDone, 0) << "APPEAR runs half a second";
    tick(40);
    EXPECT_EQ(sFadeDone, 1);
    EXPECT_FALSE(fade->IsFading());
    EXPECT_TRUE(element.IsUnplugMessageAllowed());
    tick(40);
    EXPECT_EQ(sFadeDone, 1) << "once";

    fade->BeginFadeToBlack();
    tick(5);
    // Ends the fade after five ticks. The remaining sixty would have covered the whole script, so
    // a report still tied to it would have shown.
    fade->EndFadeToBlack();
    tick(60);
    EXPECT_EQ(sFadeDone, 1) << "an ended fade says nothing";
}

// The race elements over a scripted grip-laps race: every update runs their
// commands, a completed lap flashes its header and time once, and the
// position, leaderboard and panel follow the race status.
TEST_F(HudTest, TheRaceElementsRunTheirCommandsEveryUpdateAndFlashWhatTheRaceGives) {
    ::HudFakes::HudSpy spy;
    ::HudFakes::HudRace race;
    for (const char* n : {"Player", "Rival"}) race.Add(n);
    race.mRaceType = 6; // grip laps
    race.mRacers[0].mHudRanking = 2;
    race.mOpponentOf[0] = 1;
    spy.mRacerOf[mPlayer.get()] = 0;
    spy.mAhead[{1, 0}] = 1.25f;
    DALRace::SetSource(&race);
    DALHud::SetSource(&spy);
    const DALTextCalls savedText = gDALTextCalls;
    // The fake printers turn a time into "T<ticks>/F<flags>", which makes conversions visible in
    // the text: 1.25 s is T5000.
    gDALTextCalls.mPrintTime = &::HudFakes::PrintTicks;
    gDALTextCalls.mFormat = &::HudFakes::FormatBraces;
    Serve(3006, 3);
    Serve(5052, 1);

    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    auto& position = static_cast<HudPosition*>(hud.GetElement(Hud::kPositionIndicator))->GetCommand();
    auto& board = static_cast<HudLeaderboard*>(hud.GetElement(Hud::kLeaderBoard))->GetCommand();
    auto& info = static_cast<HudRaceInformation*>(hud.GetElement(Hud::kRaceInformation))->GetCommand();
    EXPECT_STREQ(position.GetPosition(), "2");
    // The gap of 1.25 s set for racers 1 and 0 gives 1.25 x 4000 = 5000 ticks, with the plus sign
    // of a positive gap.
    EXPECT_STREQ(board.GetRacerScore(1), "+T5000/F0");
    EXPECT_STREQ(info.GetText(DALRacerCommands::RaceInformationCmd::kLap), "1");
    const int before = hud.GetMessageCount();

    // Changes three facts between two frames, as a lap completed in the race would: laps done, lap
    // time and ranking. The elements notice them by themselves, for no message is sent.
    race.mRacers[0].mLapsCompleted = 1;
    race.mRacers[0].mLastLapTime = 61.25f;
    race.mRacers[0].mHudRanking = 1;
    Frame();
    EXPECT_EQ(hud.GetMessageCount(), before + 1);
    // The newline in front leaves the header empty and moves both parts into the body lines. No
    // language is loaded in this test, so the label prints as a # mark; the lap of 61.25 s is
    // 245000 ticks.
    EXPECT_STREQ(hud.GetLastMessage(), "\n#AC0A3717\nT245000/F4");
    EXPECT_EQ(hud.GetLastStyle(), DALRacerCommands::kZoomInWhite);
    EXPECT_STREQ(position.GetPosition(), "1");
    // The panel prints the lap being driven, one more than the laps completed.
    EXPECT_STREQ(info.GetText(DALRacerCommands::RaceInformationCmd::kLap), "2");
    Frame(3);
    EXPECT_EQ(hud.GetMessageCount(), before + 1) << "a lap flashes once";

    gDALTextCalls = savedText;
    DALHud::SetSource(nullptr);
    DALRace::SetSource(nullptr);
}

// A race started without a countdown (the development race) never shows GO:
// the HUD leaves its pre-race mask once the player's race timer runs, and the
// elements set up again for the racers that the start brought.
TEST_F(HudTest, ARaceWithoutACountdownLeavesThePreRaceMaskWhenTheRaceTimerRuns) {
    ::HudFakes::HudSpy spy;
    ::HudFakes::HudRace race;
    // The race knows this racer, but the spy does not yet say that the player is that racer. The
    // HUD is therefore set up without a record of its player.
    race.Add("Player").mHudRanking = 4;
    race.mRaceType = 6;
    DALRace::SetSource(&race);
    DALHud::SetSource(&spy);
    Hud& hud = Make();
    Frame();
    EXPECT_TRUE(hud.IsPreRace());
    // Compared as a whole: until the start the race mode asks for the pre-race gauges and nothing
    // else.
    EXPECT_EQ(hud.GetRaceModeFeatures(), Hud::kPreRace);
    auto& position = static_cast<HudPosition*>(hud.GetElement(Hud::kPositionIndicator))->GetCommand();

    // The racers arrive with the start: the player's record only now.
    spy.mRacerOf[mPlayer.get()] = 0;
    // Any running time ends the pre-race state in the next update, without ShowGO. That update
    // also changes the mask, so the position slot is on right after it.
    race.mRacers[0].mRaceTimer = 0.25f;
    Frame();
    EXPECT_FALSE(hud.IsPreRace());
    EXPECT_NE(hud.GetRaceModeFeatures() & B(Hud::kLapTime), 0u);
    EXPECT_NE(hud.GetCurrentFeatures() & B(Hud::kPositionIndicator), 0u);
    // One more frame gives the elements that were just set up again an update with the new racer,
    // after which the position prints the ranking of 4.
    Frame();
    EXPECT_STREQ(position.GetPosition(), "4");
    DALHud::SetSource(nullptr);
    DALRace::SetSource(nullptr);
}

// The lists and the drift panel over a race the test scripts: objects of the
// HUD package by name, and their texts.
FEObject* Named(const char* name, const char* package = kPackage) {
    // Returns null for an unknown name; the helpers built on it turn that into "(none)" or false.
    return FE::Object::FindObject(package, bStringHash(name));
}
// A missing object and one that is not a string both read as "(none)", which cannot be confused
// with a string that is merely empty. Characters are cut to one byte, so this suits plain English
// texts only.
std::string TextOf(const char* name, const char* package = kPackage) {
    const FEObject* o = Named(name, package);
    if (!o || o->mType != FE_String) return "(none)";
    std::string out;
    for (const char16_t* c = static_cast<const FEString*>(o)->mString.GetString(); c && *c; ++c) out += char(*c);
    return out;
}
bool Scripted(const char* name, const char* script, const char* package = kPackage) {
    return FE::Object::IsScriptSet(Named(name, package), bStringHash(script));
}
bool Shown(const char* name, const char* package = kPackage) {
    const FEObject* o = Named(name, package);
    // Looks at the object's own flag alone. An object inside a hidden group still counts as shown
    // here.
    return o && (o->mFlags & FE::kFlagHidden) == 0;
}

// Installs a race of named racers (rankings as given, 0: not yet known) whose
// first racer is the player's, and removes it again.
class ListsTest : public HudTest {
protected:
    // Adds the data fakes on top of the base fixture, which must be set up first because the
    // player used as a key is made there. The texts are replaced after saving the real calls, to
    // be put back in TearDown.
    void SetUp() override {
        HudTest::SetUp();
        mSavedText = gDALTextCalls;
        gDALTextCalls.mPrintTime = &::HudFakes::PrintTicks;
        gDALTextCalls.mFormat = &::HudFakes::FormatBraces;
        DALRace::SetSource(&mRace);
        DALHud::SetSource(&mSpy);
        mSpy.mRacerOf[mPlayer.get()] = 0;
        mSpy.mCars[mPlayer.get()].mVehicle = true;
        mRace.mOpponentOf[0] = 1;
        Serve(5052, 1);
    }
    // The sources are taken away before the base TearDown destroys the HUD, so the elements are
    // destroyed with no race or HUD data behind them.
    void TearDown() override {
        gDALTextCalls = mSavedText;
        DALHud::SetSource(nullptr);
        DALRace::SetSource(nullptr);
        HudTest::TearDown();
    }
    // Appends to the race and does not clear it. Fixtures that already call it in their SetUp have
    // their racers in place, and a second call would add more behind them.
    void Racers(std::initializer_list<std::pair<const char*, int>> racers) {
        for (const auto& [name, ranking] : racers) {
            DALRacerView& r = mRace.Add(name);
            r.mRanking = ranking;
            r.mHudRanking = ranking;
        }
    }
    // The world clock moves and the package's scripts run for that long.
    void Run(float seconds) {
        // Moves the clock and the scripts by the same time and only then updates the HUD. The
        // engine is served once with the whole span, not in frames.
        sWorld.mClock += unsigned(seconds * 4000.0f);
        cFEng::Get().Service(double(seconds));
        Frame();
    }

    ::HudFakes::HudSpy mSpy;
    ::HudFakes::HudRace mRace;
    DALTextCalls mSavedText;
};

// The full list: shown as the option says (fading in and out), its rows in
// ranking order, and every 2.1 s the scored rows turn to their scores and back
// while the scores toggle; a racer not yet ranked keeps its name.
TEST_F(ListsTest, TheLeaderboardFollowsItsOptionAndTurnsScoredRowsToTheirScoresEveryTwoSeconds) {
    // Third gets ranking 0 from the helper, and its list ranking is set to 3 afterwards. It thus
    // has a place among the rows while its HUD ranking still says unknown.
    Racers({{"Player", 2}, {"Rival", 1}, {"Third", 0}});
    mRace.mRaceType = 6;
    mRace.mRacers[2].mRanking = 3; // placed in the list, but no ranking to show yet
    mSpy.mAhead[{1, 0}] = 1.25f;
    Serve(5043, 1);
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    auto& board = *static_cast<LeaderBoard*>(hud.GetElement(Hud::kLeaderBoard));
    ASSERT_TRUE(board.IsShown());
    EXPECT_TRUE(Scripted("LEADERBOARDGROUP", "FADEIN"));
    EXPECT_TRUE(Scripted("LBBACKING_BOTTOM", "POS4")) << "three racers and the target line";
    EXPECT_EQ(TextOf("RACER_POSITION_1"), "Rival");
    EXPECT_EQ(TextOf("RACER_POSITION_2"), "Player");
    EXPECT_EQ(TextOf("RACER_POSITION_3"), "Third");
    EXPECT_TRUE(Shown("RACER_4")) << "the target-time row";
    EXPECT_FALSE(Shown("RACER_5"));
    EXPECT_TRUE(Scripted("VOIP_ICON_RACER_4", "VOIP_UNAVAILABLE"));
    EXPECT_EQ(TextOf("RACER_POSITION_14"), "+T0/F0") << "on schedule at the start";

    // One second is short of the 2.1 s interval, and the 1.2 s after it make 2.2 s. The rows then
    // start leaving, but the names are not exchanged until the LEAVE script has run into APPEAR.
    Run(1.0f);
    EXPECT_EQ(board.GetToggleState(), LeaderBoard::kNames);
    Run(1.2f);
    EXPECT_EQ(board.GetToggleState(), LeaderBoard::kToScores);
    EXPECT_TRUE(Scripted("RACER_1", "LEAVE"));
    EXPECT_FALSE(Scripted("RACER_3", "LEAVE")) << "no score to turn to";
    Run(0.2f); // LEAVE ends in APPEAR
    EXPECT_EQ(board.GetToggleState(), LeaderBoard::kScores);
    Run(0.1f);
    // The rival's score is its gap of 5000 ticks. The player's row has turned too but has nothing
    // to print, so it shows the no-score text, while the unranked third row never left its name.
    EXPECT_EQ(TextOf("RACER_POSITION_1"), "+T5000/F0");
    EXPECT_EQ(TextOf("RACER_POSITION_2"), DALRacerCommands::LeaderboardCmd::kNoScore);
    EXPECT_EQ(TextOf("RACER_POSITION_3"), "Third");
    Run(2.1f);
    EXPECT_EQ(board.GetToggleState(), LeaderBoard::kToNames);
    Run(0.2f);
    EXPECT_EQ(board.GetToggleState(), LeaderBoard::kNames);
    EXPECT_EQ(TextOf("RACER_POSITION_1"), "Rival");

    // Without the toggle the scores stay.
    Run(2.2f);
    Run(0.2f);
    ASSERT_EQ(board.GetToggleState(), LeaderBoard::kScores);
    board.SetToggleScores(false);
    Run(5.0f);
    EXPECT_EQ(board.GetToggleState(), LeaderBoard::kScores);

    // The option is changed in the data layer, and the list follows at its next update by a fade,
    // so its shown state and the script of its group are checked together.
    ASSERT_TRUE(gTheDALManager.SetInt(5043, 0, 0));
    Frame();
    EXPECT_FALSE(board.IsShown());
    EXPECT_TRUE(Scripted("LEADERBOARDGROUP", "FADEOUT"));
    ASSERT_TRUE(gTheDALManager.SetInt(5043, 1, 0));
    Frame();
    EXPECT_TRUE(board.IsShown());
    EXPECT_TRUE(Scripted("LEADERBOARDGROUP", "FADEIN"));
}

// The sector shootout scores points, not time: no target-time line or row.
TEST_F(ListsTest, TheSectorShootoutHasNoTargetTimeLine) {
    Racers({{"Player", 1}, {"Rival", 2}});
    mRace.mRaceType = 9;
    // Two racers and no target line make a backing of two rows, POS2, where a timed race adds one.
    // The third row stays hidden, as do the base polygon and the texts that belong to the target.
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    ASSERT_TRUE(static_cast<LeaderBoard*>(hud.GetElement(Hud::kLeaderBoard))->IsShown());
    EXPECT_TRUE(Scripted("LBBACKING_BOTTOM", "POS2"));
    EXPECT_FALSE(Shown("RACER_3"));
    for (const char* name : {"BASEPOLY_6", "RACER_POSITION_13", "RACER_POSITION_14"}) EXPECT_FALSE(Shown(name)) << name;
    EXPECT_EQ(TextOf("RACER_POSITION_2"), "Rival");
}

// The compact list of the split screen: four rows at most (a fifth racer and
// an unranked one get none), refreshed once a second, and its backing sized
// for the player's class.
TEST_F(ListsTest, TheCompactListShowsFourRowsAndRefreshesOnceASecond) {
    Racers({{"Player", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}, {"F", 0}});
    mRace.mRaceType = 6;
    // Four in the class selects the compact list in the mask and also the backing's POS4 script.
    // The class counts here, not the six racers in the race.
    ASSERT_TRUE(gTheDALManager.SetInt(3010, 4, 0));
    const char* p1 = "HUD_Player1.fng";
    Hud& hud = Make(3);
    hud.ShowGO();
    Frame();
    auto& list = *static_cast<LeaderBoard4Up*>(hud.GetElement(Hud::kLeaderBoard4Up));
    ASSERT_TRUE(list.IsShown());
    EXPECT_TRUE(Scripted("LBBACKING_BOTTOM_4UP", "HIDE", p1));
    EXPECT_TRUE(FE::Object::IsScriptSet(FE::Object::FindObject(p1, LeaderBoard4Up::kSecondBacking), bStringHash("POS4")));
    // E ranks fifth and finds no row, F has no ranking, so the four rows are exactly the first
    // four rankings.
    const char* rows[] = {"Player", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(TextOf(("RACER_POSITION_4UP_" + std::to_string(i + 1)).c_str(), p1), rows[i]);
    EXPECT_NE(TextOf("RACER_SCORE_4UP_2", p1), "");

    // The racer keeps a bare pointer to its name. Assigning the string may move its characters, so
    // the pointer has to be taken again.
    mRace.mNames[1] = "Renamed";
    mRace.mRacers[1].mName = mRace.mNames[1].c_str();
    // Half a second keeps the old name; 0.6 s more pass the one-second refresh, and the new name
    // is read from the race.
    Run(0.5f);
    EXPECT_EQ(TextOf("RACER_POSITION_4UP_2", p1), "B") << "not yet a second";
    Run(0.6f);
    EXPECT_EQ(TextOf("RACER_POSITION_4UP_2", p1), "Renamed");
}

// The drift panel: the multiplier appears (with its sound) each time it
// rises past 1, leaves as a win once the combo was awarded; a perfect entry
// zooms the banner in once however often it is reported while it runs; the
// angle and partner texts; and the tandem drift's role message, once.
TEST_F(ListsTest, TheDriftPanelAnimatesTheMultiplierAndTheBannerOnceEach) {
    Racers({{"Player", 1}, {"Partner", 2}});
    mRace.mRaceType = 29; // tandem drift
    Serve(3057, 2);
    Serve(1077, 3);
    Hud& hud = Make();
    hud.ShowGO();
    Frame();
    ASSERT_NE(hud.GetCurrentFeatures() & B(Hud::kDriftScores), 0u);
    // Counts over the whole test, so the expected numbers below are totals and not plays per step.
    auto sounds = [](int id) { return std::count(sWorld.mSounds.begin(), sWorld.mSounds.end(), id); };
    // Repeating 2 adds no sound, since only a rise counts. The total goes 0, 1, 1, 2 for the
    // multipliers 1, 2, 2, 3.
    for (const auto& [multiplier, plays] : std::initializer_list<std::pair<int, int>>{{1, 0}, {2, 1}, {2, 1}, {3, 2}}) {
        mRace.mRacers[0].mDriftMultiplier = multiplier;
        Frame();
        EXPECT_EQ(sounds(DriftScores::kMultiplierSound), plays) << "at multiplier " << multiplier;
    }
    EXPECT_EQ(TextOf("MULTIPLIER1"), "3");
    EXPECT_TRUE(Scripted("X_MULTIPLIER_FLASHER", "APPEAR"));
    EXPECT_TRUE(Scripted("HEADERSECONDARY_DRIFT", "APPEAR"));
    // A multiplier falling back to 0 after a combo of 3 means the combo was awarded, so the
    // flasher leaves with its winning script. The header with it is hidden at once.
    mRace.mRacers[0].mDriftMultiplier = 0;
    Frame();
    EXPECT_TRUE(Scripted("X_MULTIPLIER_FLASHER", "WIN_LEAVE")) << "the combo of 3 was awarded";
    EXPECT_TRUE(Scripted("HEADERSECONDARY_DRIFT", "HIDE"));

    IDriftScores* drift = UCOM::QueryInterface<IDriftScores>(static_cast<IHud*>(&hud));
    ASSERT_NE(drift, nullptr);
    drift->ShowPerfectEntryFlasher();
    Frame();
    EXPECT_TRUE(Scripted("HEADERSECONDARY_DRIFT2", "ZOOMINBLUE"));
    EXPECT_EQ(TextOf("HEADERSECONDARY_DRIFT2"), Localize::GetLocalizedString(bStringHash("HUD_DRIFT_PERFECT_ENTRY")));
    // Reported again while the banner is still zooming. The sound count of 1 shows that the report
    // neither restarts the script nor plays the sound a second time.
    drift->ShowPerfectEntryFlasher();
    Run(0.1f);
    EXPECT_EQ(sounds(DriftScores::kPerfectEntrySound), 1) << "the banner still zooms in";
    Run(0.5f); // ZOOMINBLUE ends in PULSEYELLOW, which leaves at the next update
    Frame();
    EXPECT_TRUE(Scripted("HEADERSECONDARY_DRIFT2", "LEAVE"));

    mSpy.mCars[mPlayer.get()].mSlipAngle = 12.6f;
    Frame();
    // 12.6 degrees are rounded to the nearest whole number, not cut to 12.
    EXPECT_EQ(TextOf("DRIFT_ANGLE"), "13");
    EXPECT_EQ(TextOf("DRIFT_DIST_TO_FRIEND"), "0.0");

    // The role message was sent long before, when the race began. Searching all flashers of the
    // test for its text shows that none of the later updates sent it again.
    std::vector<std::string> role;
    for (const std::string& f : sWorld.mFlashers)
        if (f.find(Localize::GetLocalizedString(bStringHash("HUD_DRIFT_LEADER"))) != std::string::npos) role.push_back(f);
    ASSERT_EQ(role.size(), 1u) << "once";
    EXPECT_EQ(role[0].substr(role[0].size() - 6), " 1 1 2") << "one-shot, first placement, priority 2";
}

// The tandem role follows the racer's index (even leads, odd follows) and is
// not told again to a race restarted midway.
TEST_F(ListsTest, TheTandemRoleFollowsTheRacerIndexAndOnlyAtAFreshStart) {
    // The percentage is how far the racer already is. 0.5 still counts as a fresh start and gets
    // its role, 30 is a race taken up midway and gets none.
    struct Case {
        int mIndex;
        float mPercent;
        const char* mLabel; // null: none
    } const cases[] = {{0, 0.0f, "HUD_DRIFT_LEADER"}, {1, 0.5f, "HUD_DRIFT_FOLLOWER"}, {1, 30.0f, nullptr}};
    Racers({{"A", 1}, {"B", 2}});
    mRace.mRaceType = 29;
    Serve(3057, 2);
    for (const Case& c : cases) {
        sWorld.mFlashers.clear();
        mSpy.mRacerOf[mPlayer.get()] = c.mIndex;
        mRace.mRacers[size_t(c.mIndex)].mHudPercent = c.mPercent;
        // A new HUD per case, because the role is told once per setup. Three frames follow, so a
        // repeated message would be counted.
        Hud& hud = Make();
        hud.ShowGO();
        Frame(3);
        if (!c.mLabel) {
            EXPECT_TRUE(sWorld.mFlashers.empty()) << "index " << c.mIndex;
            continue;
        }
        ASSERT_EQ(sWorld.mFlashers.size(), 1u) << c.mLabel;
        EXPECT_NE(sWorld.mFlashers[0].find(Localize::GetLocalizedString(bStringHash(c.mLabel))), std::string::npos);
        EXPECT_NE(sWorld.mFlashers[0].find(std::to_string(bStringHash("ZOOMINWHITE"))), std::string::npos);
    }
}

// The meter is cut into fifths, and a value on a border belongs to the zone below it: 0.2 is still
// red and 0.21 orange, 0.8 is green and 0.81 blue.
TEST(DriftMeter, EachZoneHoldsItsUpperBound) {
    const struct {
        float mShare;
        const char* mZone;
    } cases[] = {{0.0f, "RED_ZONE"},    {0.2f, "RED_ZONE"},   {0.21f, "ORANGE_ZONE"}, {0.4f, "ORANGE_ZONE"},
                 {0.6f, "YELLOW_ZONE"}, {0.8f, "GREEN_ZONE"}, {0.81f, "BLUE_ZONE"},   {1.0f, "BLUE_ZONE"}};
    for (const auto& c : cases) EXPECT_EQ(DriftScores::MeterZoneScript(c.mShare), bStringHash(c.mZone)) << c.mShare;
}

// The map's world as the hooks give it, set by each minimap test.
struct MapWorld {
    std::string mName = "MINIMAP_7";
    std::map<std::string, std::string> mFiles; // by disc name
    std::vector<u32> mLoads, mUnloads;
    // The load hook keeps the completion here and does not call it, so a test decides when the
    // texture arrives, even after its minimap is gone.
    void (*mDone)(u32) = nullptr;
    bool mHasPlayer = true;
    bVector2 mPlayer{0.0f, 0.0f}, mPlayerDir{0.0f, 1.0f};
    std::vector<MinimapRacer> mRacers;
    std::vector<bVector2> mGhosts, mMarks;
};
MapWorld sMap;

class MinimapTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        sMap = MapWorld{};
        // The default placement moves, turns and scales nothing. Tests about the placement replace
        // this entry before making a HUD, since the map reads the file while it is being set up.
        sMap.mFiles[MinimapFiles::kOffsets] = "MINIMAP_7: 0 0 0 1\n";
        MinimapCalls& c = gMinimapCalls;
        c.mTrackMinimap = [](char* out, int size) {
            std::snprintf(out, size_t(size), "%s", sMap.mName.c_str());
            return true;
        };
        c.mReadFile = [](const char* name, int& size) -> char* {
            auto it = sMap.mFiles.find(name);
            if (it == sMap.mFiles.end()) return nullptr;
            // The buffer is one byte longer than the size reported, and that byte is not written
            // here. The size marks the end of the text, not a terminator.
            size = int(it->second.size());
            char* bytes = static_cast<char*>(bMalloc(size + 1, 0));
            std::memcpy(bytes, it->second.data(), it->second.size());
            return bytes;
        };
        // Only records the request. Until a test runs mDone the map has asked for its texture but
        // does not have it.
        c.mLoadTexture = [](u32 hash, void (*done)(u32)) {
            sMap.mLoads.push_back(hash);
            sMap.mDone = done;
        };
        c.mUnloadTexture = [](u32 hash) { sMap.mUnloads.push_back(hash); };
        c.mPlayerCar = [](const IPlayer*, bVector2& p, bVector2& d) {
            p = sMap.mPlayer;
            d = sMap.mPlayerDir;
            return sMap.mHasPlayer;
        };
        c.mRacer = [](const IPlayer*, int i, MinimapRacer& out) {
            // False for an index past the end is how the list stops, so growing or shrinking
            // mRacers changes the number of icons at the next update. Ghosts and marks work alike.
            if (i >= int(sMap.mRacers.size())) return false;
            out = sMap.mRacers[size_t(i)];
            return true;
        };
        c.mGhost = [](int i, bVector2& p, bVector2& d) {
            if (i >= int(sMap.mGhosts.size())) return false;
            p = sMap.mGhosts[size_t(i)];
            d = bVector2(1.0f, 0.0f);
            return true;
        };
        c.mMark = [](int, int i, bVector2& p, bVector2& d) {
            if (i >= int(sMap.mMarks.size())) return false;
            p = sMap.mMarks[size_t(i)];
            d = bVector2(0.0f, 1.0f);
            return true;
        };
        Racers({{"Player", 1}});
        mRace.mRaceType = 6;
    }
    void TearDown() override {
        // Comes first so that the HUD, with its minimap, is destroyed while the unload hook is
        // still in place. The map's toggle, hash and loaded flag are static and outlive it, so
        // they are set back by hand.
        ListsTest::TearDown();
        gMinimapCalls = MinimapCalls{};
        Minimap::mMinimapVisibleToggle = true;
        Minimap::mMinimapTextureHash = 0;
        Minimap::mMinimapTextureLoaded = false;
    }
    Minimap& Map() { return *static_cast<Minimap*>(mHud->GetElement(Hud::kMinimap)); }
    // A minimap in a running race, one frame after GO. The reference ends with the next Race or
    // Make, which builds a new HUD.
    Minimap& Race() {
        Hud& hud = Make();
        hud.ShowGO();
        Frame();
        return Map();
    }
    static int VisibleCarIcons(const Minimap& map) {
        int n = 0;
        for (int i = 0; i < Minimap::kCarIcons; ++i) n += Shown(map.GetCarIcon(i));
        return n;
    }
    // Inside this fixture the name hides the file's Shown for object names, so the minimap tests
    // pass object pointers.
    static bool Shown(const FEObject* o) { return o && (o->mFlags & FE::kFlagHidden) == 0; }
    static bVector2 CentreOf(const FEObject* o) {
        float x = 0.0f, y = 0.0f;
        FE::Object::GetCenter(o, x, y);
        return {x, y};
    }
};

// The offsets file's line of a map: four numbers, or the map has none (and a
// malformed line is reported with its file and line). Never past the text.
TEST_F(HudTest, TheOffsetsLineOfAMapNeedsFourNumbers) {
    // The longest name that is accepted has 63 characters, and one more is not found even though
    // its line is well formed. Both lengths are tried on the same otherwise valid line.
    const std::string name63(63, 'M'), name64(64, 'M');
    const struct {
        const char* mText;
        int mCut; // bytes read, -1 all
        const char* mMap;
        bool mFound;
        const char* mError; // a part of the error, "" none
    } cases[] = {
        {"MAP_A: 1.5 -2 90 4\n", -1, "MAP_A", true, ""},
        {"map_a: 1.5 -2 90 4", -1, "MAP_A", true, ""}, // commands in any case
        {"OTHER: 1 2 3 4\n", -1, "MAP_A", false, ""},
        {"MAP_A: 1 2 3\n", -1, "MAP_A", false, "line 1 in OFFS"},
        {"OTHER: 1 2 3 4\nMAP_A: 5 6\nNEXT: 1 2 3 4", -1, "MAP_A", false, "line 2 in OFFS"},
        {"MAP_A: 1 x 3 4\n", -1, "MAP_A", false, "malformed"},
        {"MAP_A: 1 2 3 0\n", -1, "MAP_A", false, "scale is 0"},
        {"MAP_A: 1 2 3 nan\n", -1, "MAP_A", false, "malformed"},
        {"MAP_A: 1 2 3 4\n", 12, "MAP_A", false, "four numbers"}, // the text ends inside the line
        {"INCLUDESCRIPT: OTHER.TXT\nMAP_A: 1 2 3 4\n", -1, "MAP_A", false, "included"},
        {"", -1, "MAP_A", false, ""},
    };
    for (const auto& c : cases) {
        MinimapPlacement out;
        char error[MinimapFiles::kErrorSize];
        const int length = c.mCut >= 0 ? c.mCut : int(std::strlen(c.mText));
        EXPECT_EQ(MinimapFiles::ReadOffsets("OFFS", c.mText, length, c.mMap, out, error, sizeof error), c.mFound)
            << c.mText;
        if (*c.mError) {
            // Only a telling part of the message is compared: the file, the position in it or the
            // reason. A map that is simply not listed is no error and must leave an empty text
            // behind.
            EXPECT_NE(std::string(error).find(c.mError), std::string::npos) << c.mText << ": " << error;
        } else {
            EXPECT_STREQ(error, "") << c.mText;
        }
        if (c.mFound) {
            // The two lines that are found carry the same four numbers, so one set of expected
            // values serves both.
            EXPECT_EQ(out.mOffsetX, 1.5f);
            EXPECT_EQ(out.mOffsetY, -2.0f);
            EXPECT_EQ(out.mRotation, 90.0f);
            EXPECT_EQ(out.mScale, 4.0f);
        }
    }
    MinimapPlacement out;
    char error[MinimapFiles::kErrorSize];
    const std::string line63 = name63 + ": 0 0 0 1\n", line64 = name64 + ": 0 0 0 1\n";
    EXPECT_TRUE(MinimapFiles::ReadOffsets("OFFS", line63.c_str(), int(line63.size()), name63.c_str(), out, error, 256));
    EXPECT_FALSE(MinimapFiles::ReadOffsets("OFFS", line64.c_str(), int(line64.size()), name64.c_str(), out, error, 256));
    // The list has 10 characters in all. Cut to 7 it ends in "MAP_", so the name is no longer
    // complete and must not match.
    EXPECT_TRUE(MinimapFiles::ListsMap("FLIP", "A:\nMAP_A:\n", 10, "MAP_A"));
    EXPECT_FALSE(MinimapFiles::ListsMap("FLIP", "A:\nMAP_A:\n", 7, "MAP_A")) << "only what was read";
}

// A map the offsets file places streams its texture; one it does not place
// (or a name too long) hides the map and asks for nothing.
TEST_F(MinimapTest, OnlyAPlacedMapOfAtMost63CharactersStreamsItsTexture) {
    const struct {
        std::string mName;
        std::string mLine;
        bool mMap;
    } cases[] = {
        {std::string(63, 'N'), std::string(63, 'N') + ": 0 0 0 1\n", true},
        {std::string(64, 'N'), std::string(64, 'N') + ": 0 0 0 1\n", false},
        {"MINIMAP_7", "MINIMAP_7: 0 0 0\n", false},
        {"MINIMAP_7", "MINIMAP_8: 0 0 0 1\n", false},
    };
    for (const auto& c : cases) {
        sMap.mName = c.mName;
        sMap.mFiles[MinimapFiles::kOffsets] = c.mLine;
        sMap.mLoads.clear();
        // A map that was hidden leaves this static switch off, and the HUDs after it would inherit
        // that. Each case therefore starts from a visible map.
        Minimap::mMinimapVisibleToggle = true;
        Make();
        // The placement is read before the texture is asked for. When it fails, the request is not
        // made at all, and nothing has to be unloaded later.
        EXPECT_EQ(sMap.mLoads.size(), c.mMap ? 1u : 0u) << c.mLine;
        EXPECT_EQ(Map().IsMapVisible(), c.mMap) << c.mLine;
        if (c.mMap) {
            EXPECT_EQ(sMap.mLoads[0], FE::String::HashString("%s", c.mName.c_str()));
        }
    }
}

// Plane points to package positions: the placement moves, turns and scales
// the simulation's x and z, and the vertical axis points down the map.
TEST_F(MinimapTest, WorldPositionsMapByTheOffsetsRotationAndScale) {
    // Unplaced, (10, 20) becomes (-20, -10). A half turn makes it (20, 10), and the scale divides:
    // by 0.5 this is (40, 20). For the second line the quarter turn gives (-10, 20), the offsets 5
    // and -3 bring that to (-13, 25), and dividing by 2 leaves (-6.5, 12.5).
    const struct {
        const char* mLine;
        float mX, mY; // expected, from the map's origin
    } cases[] = {
        {"MINIMAP_7: 0 0 0 1", -20.0f, -10.0f}, // (px, py) = (10, 20): (-py, -px)
        {"MINIMAP_7: 5 -3 90 2", -6.5f, 12.5f},
        {"MINIMAP_7: 0 0 180 0.5", 40.0f, 20.0f},
        {"MINIMAP_7: 0 0 -90 1", 10.0f, -20.0f},
    };
    for (const auto& c : cases) {
        sMap.mFiles[MinimapFiles::kOffsets] = c.mLine;
        Make();
        // Subtracted from the results so that the expected numbers do not depend on where the
        // package puts the map. The last check then ties the origin's x to the left edge of the
        // map's image.
        const bVector2 origin = Map().GetMapOrigin();
        bVector2 p{10.0f, 20.0f};
        Map().WorldSpaceToMapSpace(p);
        EXPECT_NEAR(p.x - origin.x, c.mX, 0.01f) << c.mLine;
        EXPECT_NEAR(p.y - origin.y, c.mY, 0.01f) << c.mLine;
    }
    EXPECT_FLOAT_EQ(Map().GetMapOrigin().x, kltools::kHudMinimapCentreX - kltools::kHudMinimapSize * 0.5f);
}

// A map the flip file lists turns its image by 180 degrees; the icons are
// placed as on the unturned map.
TEST_F(MinimapTest, TheFlipFileTurnsOnlyTheMapImage) {
    bVector2 plain{10.0f, 20.0f}, flipped{10.0f, 20.0f};
    Make();
    const FEObject* base = Named("MINIMAP_BASE");
    ASSERT_NE(base, nullptr);
    EXPECT_NEAR(base->mData->Rot.z, 0.0f, 1e-4f);
    Map().WorldSpaceToMapSpace(plain);
    sMap.mFiles[MinimapFiles::kFlip] = "MINIMAP_3:\nMINIMAP_7:\n";
    // A second HUD is needed, as the flip list takes effect when the map is set up. The image
    // object is looked up again after it.
    Make();
    base = Named("MINIMAP_BASE");
    // The rotation is a quaternion, whose z part is the sine of half the angle: 1 for 180 degrees
    // and 0 for none. Its sign depends on the direction of the turn, which makes no difference
    // here.
    EXPECT_NEAR(std::fabs(base->mData->Rot.z), 1.0f, 1e-4f) << "half a turn about the screen's axis";
    Map().WorldSpaceToMapSpace(flipped);
    EXPECT_FLOAT_EQ(flipped.x, plain.x);
    EXPECT_FLOAT_EQ(flipped.y, plain.y);
}

// The option hides the map at the next update, and a new race mode keeps the choice.
TEST_F(MinimapTest, TheOptionHidesTheMapAtTheNextUpdateAndANewModeKeepsIt) {
    Serve(5054, 1);
    Minimap& map = Race();
    EXPECT_TRUE(map.IsMapVisible());
    ASSERT_TRUE(gTheDALManager.SetInt(5054, 0, 0));
    // Setting the option does not reach into the element. It is the element's update that reads
    // it, so the old state must still stand before the frame.
    EXPECT_TRUE(map.IsMapVisible()) << "until the update";
    Frame();
    EXPECT_FALSE(map.IsMapVisible());
    map.StartNewMode(mPlayer.get(), 0);
    EXPECT_FALSE(map.IsMapVisible());
    Make(); // the next race's HUD
    // The choice survives the HUD, since the visibility is held in a static. The new map is
    // already hidden before its first update.
    EXPECT_FALSE(Map().IsMapVisible());
    ASSERT_TRUE(gTheDALManager.SetInt(5054, 1, 0));
    mHud->ShowGO();
    Frame();
    EXPECT_TRUE(Map().IsMapVisible());
}

// The texture arrives on the base; one arriving after its minimap went is
// unloaded at once, and a loaded one goes with its minimap.
TEST_F(MinimapTest, TheMapTextureGoesWithItsMinimapEvenWhenItArrivesLate) {
    Make();
    ASSERT_EQ(sMap.mLoads.size(), 1u);
    const u32 hash = sMap.mLoads[0];
    // Delivers the texture by hand while the map is alive: the base image takes the hash as its
    // handle and is shown, and the destructor owes one unload.
    sMap.mDone(hash);
    EXPECT_EQ(Named("MINIMAP_BASE")->mHandle, hash);
    EXPECT_TRUE(Scripted("MINIMAP_BASE", "SHOW"));
    mHud.reset();
    EXPECT_EQ(sMap.mUnloads, std::vector<u32>{hash});

    sMap.mUnloads.clear();
    Make();
    // The HUD goes while the request is still open. There is nothing to unload yet, so the debt
    // passes to the completion, which finds no minimap and unloads at once. Otherwise the texture
    // would stay loaded with no owner.
    mHud.reset(); // before the texture came
    EXPECT_TRUE(sMap.mUnloads.empty());
    sMap.mDone(hash);
    EXPECT_EQ(sMap.mUnloads, std::vector<u32>{hash});
    EXPECT_EQ(Minimap::mMinimapTextureHash, 0u);
}

// The car icons: a pool of 20 for racers then ghosts (the rest get none),
// each racer tinted by its state, placed where the transform puts it, and
// the icons not handed out hidden; no object is made while racing.
TEST_F(MinimapTest, CarIconsComeFromAPoolOf20AndAreTintedByTheRacersState) {
    MinimapRacer finishedHuman, human, sameClass, otherClass;
    // Finished outranks human: this racer has both flags and is expected in the finished colour.
    // The racer left at its defaults is a plain rival of the same class and stays white.
    finishedHuman.mFinished = finishedHuman.mHuman = true;
    human.mHuman = true;
    otherClass.mSameClass = false;
    sMap.mRacers = {finishedHuman, human, sameClass, otherClass};
    for (int i = 0; i < 4; ++i) sMap.mRacers[size_t(i)].mPosition = bVector2(float(i) * 10.0f, -5.0f);
    sMap.mPlayer = bVector2(3.0f, 4.0f);
    Minimap& map = Race();
    FEGroup* master = FE::Object::FindGroup(kPackage, bStringHash("MINIMAP_MASTER_GROUP"));
    ASSERT_NE(master, nullptr);
    // Counts the children of the map's group. Icons are made with the map and then only shown or
    // hidden, so the number must be the same at the end of the test.
    auto children = [master] {
        int n = 0;
        for (FEMinNode* c = master->mChildren.GetHead(); c; c = c->GetNext()) ++n;
        return n;
    };
    const int made = children();

    // The tints are not constants but the colours of swatch objects in the package, read in the
    // same way as the map reads them.
    auto colour = [](u32 swatch) { return u32(FE::Object::GetObjectColor(FE::Object::FindObject(kPackage, swatch))); };
    const u32 expected[] = {colour(Minimap::kFinishedSwatch), colour(Minimap::kHumanSwatch), Minimap::kWhite,
                            colour(Minimap::kOtherClassSwatch)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(u32(FE::Object::GetObjectColor(map.GetCarIcon(i))), expected[i]) << "racer " << i;
        bVector2 at = sMap.mRacers[size_t(i)].mPosition;
        map.WorldSpaceToMapSpace(at);
        const bVector2 shown = CentreOf(map.GetCarIcon(i));
        // The map's own transform gives the expected place, and the icon's centre may differ by
        // half a unit. The transform itself is checked by another test.
        EXPECT_NEAR(shown.x, at.x, 0.5f);
        EXPECT_NEAR(shown.y, at.y, 0.5f);
    }
    EXPECT_NE(expected[0], Minimap::kWhite) << "the package's swatches differ from white";
    bVector2 player = sMap.mPlayer;
    map.WorldSpaceToMapSpace(player);
    const bVector2 arrow = CentreOf(FE::Object::FindObject(kPackage, Minimap::kPlayerArrow));
    EXPECT_NEAR(arrow.x, player.x, 0.5f);
    EXPECT_NEAR(arrow.y, player.y, 0.5f);
    EXPECT_EQ(VisibleCarIcons(map), 4);

    // Fifteen racers take icons 0 to 14 and leave 15 to 19 for ghosts, so five of the ten ghosts
    // get one and the others are not drawn.
    sMap.mRacers.resize(15);
    sMap.mGhosts.assign(10, bVector2(1.0f, 1.0f));
    Frame();
    EXPECT_EQ(VisibleCarIcons(map), Minimap::kCarIcons);
    EXPECT_EQ(map.GetCarIcon(19)->mHandle, Minimap::kGhostTexture) << "the five ghosts that fit";
    EXPECT_NE(map.GetCarIcon(14)->mHandle, Minimap::kGhostTexture);

    // Down to one racer, icon 0 is in use and the other 19 must be hidden again. Its texture must
    // be a racer's, not a ghost's, as the same pool serves both.
    sMap.mRacers.resize(1);
    sMap.mGhosts.clear();
    Frame();
    EXPECT_EQ(VisibleCarIcons(map), 1) << "the icons not handed out are hidden";
    EXPECT_NE(map.GetCarIcon(0)->mHandle, Minimap::kGhostTexture);
    EXPECT_EQ(children(), made) << "no object made while racing";
}

// Checkpoint marks of a speed race, at most 16; a drift event shows the
// ghosts but no racers.
TEST_F(MinimapTest, MarksStopAt16AndDriftEventsDrawGhostsButNoRacers) {
    for (int i = 0; i < 17; ++i) sMap.mMarks.push_back(bVector2(float(i), 0.0f));
    Serve(3014, 2);
    Minimap& map = Race();
    EXPECT_TRUE(map.ShowsCheckpoints());
    EXPECT_EQ(map.GetCheckpointCount(), Minimap::kCheckpointIcons);
    // Adds a mark directly past the 16 already stored. It has to be dropped, because there is no
    // icon for it.
    map.AddCheckpoint(bVector2(1.0f, 1.0f), bVector2(0.0f, 1.0f));
    EXPECT_EQ(map.GetCheckpointCount(), Minimap::kCheckpointIcons) << "a 17th is not stored";
    EXPECT_TRUE(Shown(map.GetCheckpointIcon(15)));

    ASSERT_TRUE(gTheDALManager.SetInt(3014, 8, -1));
    // The three racers are offered by the hook but ignored in a drift event, so the ghosts start
    // at icon 0. The earlier map reference is dead after this Race call.
    sMap.mRacers.resize(3);
    sMap.mGhosts.assign(2, bVector2(0.0f, 0.0f));
    Minimap& drift = Race();
    EXPECT_FALSE(drift.ShowsRacers());
    EXPECT_FALSE(drift.ShowsCheckpoints());
    EXPECT_EQ(VisibleCarIcons(drift), 2);
    EXPECT_EQ(drift.GetCarIcon(0)->mHandle, Minimap::kGhostTexture);
    EXPECT_FALSE(Shown(drift.GetCheckpointIcon(0)));
}

} // namespace

namespace {

// The car gauges ------------------------------------------------------------

// The sample English in-game texts the gauges print, loaded low (string addresses are 32-bit).
alignas(16) u8 gGaugeTexts[1 << 15];

// Builds the language file in memory from the sample source and copies it into the static buffer.
// It then registers the string chunks found there. The buffer has to stay untouched while texts
// are looked up.
void LoadEnglishGaugeTexts() {
    using Uq::Localizer::LocalizerManager;
    std::vector<kltools::LocText> texts;
    std::vector<u8> file;
    std::string error;
    ASSERT_TRUE(kltools::ParseLocSource(kltools::SampleLanguages()[0].mInGame, texts, error)) << error;
    ASSERT_TRUE(kltools::WriteLanguageFile(texts, "INGAME", file, error)) << error;
    ASSERT_LE(file.size(), sizeof gGaugeTexts);
    std::memcpy(gGaugeTexts, file.data(), file.size());
    LocalizerManager::Initialize(4);
    // Steps from chunk to chunk by their own sizes until the end of the copied data; other chunk
    // kinds are passed over.
    for (bChunk* c = reinterpret_cast<bChunk*>(gGaugeTexts); reinterpret_cast<u8*>(c) < gGaugeTexts + file.size();
         c = c->GetNext())
        if (c->GetID() == LocFormat::kStringChunkId) {
            ASSERT_TRUE(LocalizerManager::LoadLanguage(c));
        }
}

// A car with nitrous, as its engine reports it.
class NosCar : public StandInCar {
public:
    struct Engine : IEngine {
        // Registers the engine interface on the car's own object, so that asking the car for an
        // engine finds it. The values are read through mCar at each call, and a test can change
        // them between updates.
        explicit Engine(NosCar* c) : IEngine(c), mCar(c) {}
        float GetNOSBoost() const override { return 1.0f; }
        float GetThrottle() const override { return 0.0f; }
        bool HasNOS() const override { return true; }
        int GetNOSNumStages() const override { return mCar->mStages; }
        bool IsNOSEngaged() const override { return mCar->mEngaged; }
        float GetNOSCapacity() const override { return mCar->mLevel; }
        float GetNOSPressure() const override { return mCar->mLevel; }
        NosCar* mCar;
    };
    NosCar() : mEngine(this) {}
    int mStages = 2;
    bool mEngaged = false;
    float mLevel = 0.0f;
    // Stands after the fields it reports on and is built with the car's address. It is a part of
    // the car and goes with it.
    Engine mEngine;
};

// A race of the HUD's data fakes, the player's racer 0 (simable handle 100)
// and its rival racer 1 (101), the player's car with every interface the
// gauges read: an 8000 rpm engine with its red zone from 6000.
class GaugesTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        LoadEnglishGaugeTexts();
        Racers({{"Player", 1}, {"Rival", 2}});
        // The handles 100 and 101 stand for the two cars. Nothing looks behind them: the hook
        // below turns them back into racer numbers, and any other key into -1, no racer.
        mRace.mRacers[0].mSimable = Car(0);
        mRace.mRacers[1].mSimable = Car(1);
        DALHudCar& car = Engine();
        car.mVehicle = car.mEngine = car.mChassis = car.mTransmission = car.mRaceEngine = car.mInput = true;
        car.mMaxRPM = 8000.0f;
        car.mRedline = 6000.0f;
        car.mGear = 3;
        car.mTopGear = 6;
        gHudCalls.mRacerIndexOfSimable = [](const void* h) {
            const u32 key = UTL::HandleToKey(static_cast<HSIMABLE>(const_cast<void*>(h)));
            return key >= 100 && key < 102 ? int(key - 100) : -1;
        };
    }
    void TearDown() override {
        // The forced damage level is a global that one test sets. -1 switches it off again for the
        // others.
        HUD_DebugTachDamageLevel = -1;
        Uq::Localizer::LocalizerManager::Initialize(4);
        ListsTest::TearDown();
    }
    static HSIMABLE Car(int racer) { return UTL::KeyToHandle<HSIMABLE>(u32(100 + racer)); }
    DALHudCar& Engine() { return mSpy.mCars[mPlayer.get()]; }
    template <class E>
    E& Element(int slot) {
        return *static_cast<E*>(mHud->GetElement(slot));
    }
    // How many times the HUD's package has been sent the message and not yet served.
    static int Queued(const std::string& message) {
        // The same count as in the widescreen test: entries stay in the engine's queue until
        // Service delivers them. Tests therefore serve the engine between cases, or the messages
        // of two cases would add up.
        int n = 0;
        for (FEMinNode* node = cFEng::Get().GetEngine()->mMessageQueue.GetHead(); node; node = node->mNext)
            n += static_cast<FEMessageNode*>(node)->mMsgID == FEHashUpper(message.c_str());
        return n;
    }
    static std::string Label(const char* name) { return Localize::GetLocalizedString(bStringHash(name)); }
    static std::string Label(u32 hash) { return Localize::GetLocalizedString(hash); }
    static std::string Piece(const char* format, int n) {
        char name[32];
        std::snprintf(name, sizeof name, format, n);
        return name;
    }
    // The script a piece was last given, of the piece scripts the package has.
    static std::string PieceScript(const std::string& name) {
        // An object runs one script at a time, so the first match is the answer. "(none)" means
        // that no gauge has touched the piece since its package was loaded.
        for (const char* s : {"ACTIVE", "INACTIVE", "ACTIVE GREEN", "INACTIVE GREEN", "ACTIVE RED", "INACTIVE RED", "OFF"})
            if (Scripted(name.c_str(), s)) return s;
        return "(none)";
    }
};

TEST_F(GaugesTest, TheRevScaleIsTheSmallestOfEightTenAndTwelveThousandThatHoldsTheRevLimit) {
    const struct {
        float mLimit;
        int mScale;
    } cases[] = {{7999.0f, 8000}, {8000.0f, 8000}, {8000.5f, 10000}, {10000.0f, 10000}, {10000.5f, 12000}, {20000.0f, 12000}};
    // Both gauges are checked in each round, because each of them works out the scale. A limit on
    // the border keeps the smaller scale, half a turn above it moves to the next, and beyond 12000
    // the largest scale stays.
    for (const auto& c : cases) {
        Engine().mMaxRPM = c.mLimit;
        Make();
        EXPECT_EQ(Element<DragStagingMeter>(Hud::kStaging).GetScaleMax(), c.mScale) << c.mLimit;
        EXPECT_EQ(Element<DigitalTachometer>(Hud::kTach).GetScaleMax(), c.mScale) << c.mLimit;
        EXPECT_EQ(Queued(Piece("RPM_TEMPLATE_%d", c.mScale)), 1) << c.mLimit;
        cFEng::Get().Service(1.0 / 60.0);
    }
}

// Window 6000 to 6800 rpm on the 8000 scale: pieces 30 to 35; red zone from
// piece 31; revs at 6400: 33 pieces lit.
TEST_F(GaugesTest, TheStagingPiecesShowTheWindowInGreenOverTheRedZoneAndNothingPastTheRevLimit) {
    // Centre and width are shares of the scale: 0.8 x 8000 = 6400 and 0.1 x 8000 = 800, which
    // gives 6000 to 6800.
    mSpy.mWindowCentre = 0.8f;
    mSpy.mWindowWidth = 0.1f;
    Engine().mRPM = 6400.0f;
    const struct {
        float mLimit;
        std::vector<std::pair<int, const char*>> mPieces;
    } cases[] = {
        {8000.0f,
         {{1, "ACTIVE"}, {29, "ACTIVE"}, {30, "ACTIVE GREEN"}, {31, "ACTIVE GREEN"}, {33, "ACTIVE GREEN"},
          {34, "INACTIVE GREEN"}, {35, "INACTIVE GREEN"}, {36, "INACTIVE RED"}, {41, "INACTIVE RED"}}},
        // A 7000 rpm limit ends the red zone at piece 36: the rest are off.
        {7000.0f, {{36, "INACTIVE RED"}, {37, "OFF"}, {41, "OFF"}}},
    };
    for (const auto& c : cases) {
        Engine().mMaxRPM = c.mLimit;
        Make();
        auto& meter = Element<DragStagingMeter>(Hud::kStaging);
        EXPECT_EQ(meter.GetRedStartPiece(), 31);
        meter.Update(mPlayer.get());
        for (const auto& [n, script] : c.mPieces)
            EXPECT_EQ(PieceScript(Piece("STAGING_REVPIECE_%d", n)), script) << c.mLimit << " piece " << n;
    }
}

TEST_F(GaugesTest, RevsHeldInTheRedForOverTwoSecondsWarnOnEveryUpdateUntilTheyDrop) {
    Make();
    auto& meter = Element<DragStagingMeter>(Hud::kStaging);
    const std::string warning = Label(DragStagingMeter::kOverheatingLabel);
    ASSERT_FALSE(warning.empty());
    // Updates the meter alone and not the whole HUD, so a new message can only come from it. Text
    // and style are both compared, since the meter has other messages.
    auto warned = [&](unsigned advance, float rpm) {
        sWorld.mClock += advance;
        Engine().mRPM = rpm;
        const int before = mHud->GetMessageCount();
        meter.Update(mPlayer.get());
        return mHud->GetMessageCount() > before && mHud->GetLastMessage() == warning &&
               mHud->GetLastStyle() == bStringHash("OVERHEATING");
    };
    EXPECT_FALSE(warned(0, 7000.0f)) << "into the red";
    // 8000 ticks after entering the red are exactly two seconds, and that is not yet enough; a
    // single tick more is. The same border is tried a second time after the revs had dropped, to
    // show that the time starts again from zero.
    EXPECT_FALSE(warned(8000, 7000.0f)) << "exactly 2.0 s";
    EXPECT_TRUE(warned(1, 7000.0f)) << "past 2.0 s";
    EXPECT_TRUE(warned(40, 7000.0f)) << "again on the next update";
    EXPECT_FALSE(warned(40, 3000.0f)) << "the revs dropped";
    EXPECT_FALSE(warned(4000, 7000.0f)) << "back in the red: the 2 s start over";
    EXPECT_FALSE(warned(8000, 7000.0f));
    EXPECT_TRUE(warned(1, 7000.0f));
}

TEST_F(GaugesTest, AStagingMessageFlashesInYellowWithItsSound) {
    Make();
    auto& meter = Element<DragStagingMeter>(Hud::kStaging);
    // A boost of 0.3 passes the quarter mark. The second update sees the same value and must stay
    // quiet, so the level reached is remembered and not compared with a threshold each time.
    Engine().mDragBoost = 0.3f;
    meter.Update(mPlayer.get());
    EXPECT_EQ(mHud->GetLastMessage(), Label(DALRacerCommands::StagingTachCmd::kQuarterBoost));
    EXPECT_EQ(mHud->GetLastStyle(), bStringHash("FADEINYELLOW"));
    EXPECT_EQ(std::count(sWorld.mSounds.begin(), sWorld.mSounds.end(), DragStagingMeter::kMessageSound), 1);
    meter.Update(mPlayer.get());
    EXPECT_EQ(std::count(sWorld.mSounds.begin(), sWorld.mSounds.end(), DragStagingMeter::kMessageSound), 1)
        << "each level once";
}

TEST_F(GaugesTest, TheStagingTimeBannerShowsOnceWithoutGripAndTheScoreTurnsRedAtFiveSeconds) {
    // Runs the same falling clock twice, first without any grip and then with grip that was gained
    // once. The second run must show no banner, yet the score has to turn red in both.
    for (const bool grip : {false, true}) {
        Make();
        FE::Object::SetScript(Named("PRIMARY_SCORE_STRING"), bStringHash("INIT"), true); // the package outlives a HUD
        auto& meter = Element<DragStagingMeter>(Hud::kStaging);
        mSpy.mStagingTimer = true;
        mSpy.mStagingLeft = 20.0f;
        Engine().mDragBoost = 0.0f;
        if (grip) {
            // The single update with 0.1 is what counts. The meter remembers that grip was there,
            // and the 0 after it does not bring the banner back.
            Engine().mDragBoost = 0.1f; // gained, then lost again: still gained
            meter.Update(mPlayer.get());
            Engine().mDragBoost = 0.0f;
        }
        std::vector<std::string> banners;
        // The banner comes once, at 8.5, the first value below 9. The score's script changes at
        // 5.0 itself and not at 5.1, so that border belongs to the red side.
        for (const float left : {9.0f, 8.5f, 8.0f, 5.1f, 5.0f, 4.0f}) {
            mSpy.mStagingLeft = left;
            const int before = mHud->GetMessageCount();
            meter.Update(mPlayer.get());
            if (mHud->GetMessageCount() > before && mHud->GetLastStyle() == bStringHash("REDGREEN"))
                banners.push_back(std::to_string(left).substr(0, 3));
            EXPECT_EQ(Scripted("PRIMARY_SCORE_STRING", "RED"), left <= 5.0f) << left;
        }
        if (grip)
            EXPECT_TRUE(banners.empty()) << "no banner once grip was gained";
        else
            EXPECT_EQ(banners, std::vector<std::string>{"8.5"});
        // The banner's text begins with a newline. Without grip it is the last message and the
        // newline stands at position 0; with grip the last message has no newline at all.
        EXPECT_EQ(std::string(mHud->GetLastMessage()).find('\n'), grip ? std::string::npos : 0u);
    }
}

// A statistic is printed when its value first becomes known and is then left alone. The test
// provokes a second printing by changing the value and a second highlight by setting the script
// back.
TEST_F(GaugesTest, ADragStatisticIsPrintedAndHighlightedOnceWhenItBecomesKnown) {
    Make();
    auto& stats = Element<DragStats>(Hud::kDragStats);
    stats.StartNewMode(mPlayer.get(), 0);
    stats.Update(mPlayer.get());
    EXPECT_EQ(stats.GetShownStats(), 0u);
    EXPECT_TRUE(Scripted("DRAG_STAT_1", "HIDE"));
    mRace.mRacers[0].mReactionTime = 0.5f;
    stats.Update(mPlayer.get());
    // The result is a set of bits: 1 is the first statistic. Half a second of reaction time prints
    // as 2000 ticks.
    EXPECT_EQ(stats.GetShownStats(), 1u);
    EXPECT_EQ(TextOf("DRAG_STAT_VALUE_1"), "T2000/F0");
    EXPECT_TRUE(Scripted("DRAG_STAT_1", "HIGHLIGHT"));
    FE::Object::SetScript(Named("DRAG_STAT_1"), bStringHash("HIDE"), true);
    mRace.mRacers[0].mReactionTime = 0.75f;
    stats.Update(mPlayer.get());
    EXPECT_TRUE(Scripted("DRAG_STAT_1", "HIDE")) << "never highlighted again";
    EXPECT_EQ(TextOf("DRAG_STAT_VALUE_1"), "T2000/F0") << "nor printed again";
    EXPECT_TRUE(Scripted("DRAG_STAT_2", "HIDE"));
    const FEString* header = FE::String::FindString(kPackage, FEHashUpper("DRAG_STAT_HEADER_2"));
    ASSERT_NE(header, nullptr);
    // The objects are numbered from 1 and the command's headers from 0, so the second line on
    // screen has header 1.
    EXPECT_EQ(header->mLabelHash, DALRacerCommands::DragRaceExtraStats::GetHeader(1));
}

TEST_F(GaugesTest, TheDragStatisticsShowOnlyWithoutDrivingAssists) {
    for (const int assist : {0, 1, 2}) {
        Make();
        // Served after the HUD was made, so it is the StartNewMode call below that has to read it.
        // The group is hidden before that to give each round the same start.
        Serve(5042, assist);
        auto& stats = Element<DragStats>(Hud::kDragStats);
        FE::Object::SetScript(Named("GROUP_12"), bStringHash("HIDE"), true);
        stats.StartNewMode(mPlayer.get(), 0);
        EXPECT_EQ(Scripted("GROUP_12", "SHOW"), assist == 0) << assist;
    }
}

TEST_F(GaugesTest, OnlyTheLanePartnersFalseStartIsAnnounced) {
    // Lanes are pairs of grid places: 0 with 1, 2 with 3, 4 with 5. Places 1 and 2 are neighbours
    // but no pair, and a partner who finishes for another reason than 1034 is not announced
    // either.
    const struct {
        int mOwnGrid, mTheirGrid, mReason;
        bool mShown;
    } cases[] = {{0, 1, 1034, true}, {1, 0, 1034, true},  {3, 2, 1034, true},  {4, 5, 1034, true},
                 {2, 3, 1034, true}, {2, 1, 1034, false}, {4, 3, 1034, false}, {0, 2, 1034, false},
                 {0, 1, 6, false}};
    const std::string falseStart = "Rival JUMPED THE START";
    for (const auto& c : cases) {
        // The two racers are led through the keys 10 and 11 to their grid places, so the places
        // can be changed per case without touching the racers.
        mRace.mOpponentOf[0] = 10;
        mRace.mOpponentOf[1] = 11;
        mRace.mGrid[10] = c.mOwnGrid;
        mRace.mGrid[11] = c.mTheirGrid;
        Make();
        auto& stats = Element<DragStats>(Hud::kDragStats);
        stats.StartNewMode(mPlayer.get(), 0);
        const int before = mHud->GetMessageCount();
        stats.OnRacerFinished(MNotifyRacerFinished(Car(1), c.mReason));
        EXPECT_EQ(mHud->GetMessageCount() > before, c.mShown) << c.mOwnGrid << " and " << c.mTheirGrid;
        if (c.mShown) {
            EXPECT_EQ(mHud->GetLastMessage(), falseStart);
            EXPECT_EQ(mHud->GetLastStyle(), DALRacerCommands::kZoomInWhite);
        }
    }
    // The player's own false start says nothing offline.
    Make();
    auto& stats = Element<DragStats>(Hud::kDragStats);
    stats.StartNewMode(mPlayer.get(), 0);
    const int before = mHud->GetMessageCount();
    stats.OnRacerFinished(MNotifyRacerFinished(Car(0), 1034));
    EXPECT_EQ(mHud->GetMessageCount(), before);
}

TEST_F(GaugesTest, TheTachometerPrintsTheGearLetterTheSpeedAndItsUnit) {
    const struct {
        // Gear 0 is reverse and 1 neutral, and forward gears print one less than their number: 2
        // is "1", 9 is "8". The value 10 is past the last letter and falls back to N.
        int mGear;
        const char* mLetter;
    } gears[] = {{0, "R"}, {1, "N"}, {2, "1"}, {9, "8"}, {10, "N"}};
    Make();
    auto& tach = Element<DigitalTachometer>(Hud::kTach);
    for (const auto& g : gears) {
        Engine().mGear = g.mGear;
        tach.Update(mPlayer.get());
        EXPECT_EQ(TextOf("GEAR_GROUP"), g.mLetter) << g.mGear;
    }
    // The sign is dropped and the speed converted: 12.5 m/s x 3.6 = 45 km/h. In miles it is 27.96,
    // and the 27 expected further down shows that the number is cut, not rounded.
    Engine().mRired = -12.5f; // 45 km/h backwards
    tach.Update(mPlayer.get());
    EXPECT_EQ(TextOf("RIRED_TEXT"), "45");
    EXPECT_EQ(TextOf("KMH_GROUP"), Label("COMMON_ABBREV_KPH"));
    Serve(5052, 0);
    // The unit is taken over when a mode starts. The option alone would not change a tachometer
    // already running.
    tach.StartNewMode(mPlayer.get(), 0);
    tach.Update(mPlayer.get());
    EXPECT_EQ(TextOf("RIRED_TEXT"), "27"); // 27.96 mph
    EXPECT_EQ(TextOf("KMH_GROUP"), Label("COMMON_ABBREV_MPH"));
}

TEST_F(GaugesTest, TheTachometerTellsThePackageTheGearboxAndTheDamageStates) {
    for (const int manual : {0, 1}) {
        Serve(2034, manual);
        Make();
        EXPECT_EQ(Queued("NO_BIG_SHIFT_INDICATOR"), manual ? 0 : 1);
        EXPECT_EQ(Queued("USE_BIG_SHIFT_INDICATOR"), manual ? 1 : 0);
        cFEng::Get().Service(1.0 / 60.0);
    }
    auto& tach = Element<DigitalTachometer>(Hud::kTach);
    // Only the levels 3 and 4 have messages of their own, and all the others tell the package
    // level 0. Going from 1 to 2 sends the same message once more, as it is the car's level that
    // is compared and not the message.
    const struct {
        int mLevel;
        const char* mMessage;
    } levels[] = {{1, "DAMAGE_LEVEL_0"}, {2, "DAMAGE_LEVEL_0"}, {3, "DAMAGE_LEVEL_2"}, {4, "DAMAGE_LEVEL_3"},
                  {5, "DAMAGE_LEVEL_0"}, {0, "DAMAGE_LEVEL_0"}};
    for (const auto& l : levels) {
        Serve(2025, l.mLevel);
        tach.Update(mPlayer.get());
        EXPECT_EQ(Queued(l.mMessage), 1) << l.mLevel;
        cFEng::Get().Service(1.0 / 60.0);
        tach.Update(mPlayer.get());
        EXPECT_EQ(Queued(l.mMessage), 0) << "a level is told once: " << l.mLevel;
    }
    // A forced debug level makes the car's level news again on every update.
    HUD_DebugTachDamageLevel = 3;
    tach.Update(mPlayer.get());
    EXPECT_EQ(Queued("DAMAGE_LEVEL_0"), 1);
}

// The drag race's launch window, 4000 to 4800 rpm on the 41 pieces of the
// 8000 scale: pieces 20 to 25.
class DragGaugesTest : public GaugesTest {
protected:
    void SetUp() override {
        GaugesTest::SetUp();
        sWorld.mVariant = 6;
        mRace.mRaceType = 16;
        Engine().mGear = 2;
        // Launch and shift share their lower end, and 4000 plus the width of 800 equals the
        // shift's upper end of 4800. Both kinds of verdict can therefore be tested on the same
        // pieces: 4000 / 8000 x 41 = 20.5 and 4800 / 8000 x 41 = 24.6.
        Engine().mLaunchLow = Engine().mShiftMinRPM = 4000.0f;
        Engine().mLaunchWidth = 800.0f;
        Engine().mShiftMaxRPM = 4800.0f;
    }
    // Aims at the middle between two pieces so that rounding cannot tip the result: for 22 it is
    // 22.5 / 41 x 8000, about 4390 rpm.
    static float RpmOfPiece(int lit) { return (float(lit) + 0.5f) / 41.0f * 8000.0f; }
    // The verdict flashed (its label's text), "" for none.
    std::string Verdict(const std::function<void(DigitalTachometer&)>& act) {
        const int before = mHud->GetMessageCount();
        act(Element<DigitalTachometer>(Hud::kTach));
        return mHud->GetMessageCount() > before ? mHud->GetLastMessage() : "";
    }
};

TEST_F(DragGaugesTest, ALaunchWithinTwoPiecesOfTheWindowIsGoodAndInsideItPerfect) {
    // The window covers pieces 20 to 25. Two pieces to either side are still good, so 27 gets a
    // verdict while 28 gets none, and on the lower side 17 is already too far out.
    const struct {
        int mLit;
        const char* mLabel;
    } cases[] = {{20, "HUD_LAUNCHED_PERFECT"}, {25, "HUD_LAUNCHED_PERFECT"}, {26, "HUD_LAUNCHED_GOOD"},
                 {27, "HUD_LAUNCHED_GOOD"},    {19, "HUD_LAUNCHED_GOOD"},    {28, nullptr},
                 {17, nullptr}};
    for (const auto& c : cases) {
        Make();
        Engine().mRPM = RpmOfPiece(c.mLit);
        auto& tach = Element<DigitalTachometer>(Hud::kTach);
        // The update stores the revs that the launch is judged by. The launch message itself
        // carries none, so it has to come after.
        tach.Update(mPlayer.get());
        EXPECT_EQ(Verdict([](DigitalTachometer& t) { t.OnDragLaunch(MDragLaunch()); }), c.mLabel ? Label(c.mLabel) : "")
            << c.mLit;
    }
    // No verdict in neutral or once the racer is out.
    for (const bool neutral : {true, false}) {
        Make();
        Engine().mRPM = RpmOfPiece(22);
        Engine().mGear = neutral ? 1 : 2;
        mRace.mRacers[0].mFinishReason = neutral ? 0 : 0x2;
        Element<DigitalTachometer>(Hud::kTach).Update(mPlayer.get());
        EXPECT_EQ(Verdict([](DigitalTachometer& t) { t.OnDragLaunch(MDragLaunch()); }), "") << neutral;
    }
}

TEST_F(DragGaugesTest, AShiftInsideTheWindowIsPerfectAtItsTopGoodAndFurtherOutMissed) {
    // Narrower than a launch: the window's top piece, 25, is only good, and one piece further on
    // either side is good as well. From 27 on, and far below the window, the shift counts as
    // missed; a missed shift is announced, unlike a poor launch.
    const struct {
        int mLit;
        const char* mLabel;
    } cases[] = {{20, "HUD_SHIFTED_PERFECT"}, {24, "HUD_SHIFTED_PERFECT"}, {25, "HUD_SHIFTED_GOOD"},
                 {26, "HUD_SHIFTED_GOOD"},    {19, "HUD_SHIFTED_GOOD"},    {27, "HUD_SHIFTED_MISSED"},
                 {10, "HUD_SHIFTED_MISSED"}};
    Engine().mRired = 20.0f;
    for (const auto& c : cases) {
        Make();
        Engine().mRPM = RpmOfPiece(c.mLit);
        Element<DigitalTachometer>(Hud::kTach).Update(mPlayer.get());
        EXPECT_EQ(Verdict([](DigitalTachometer& t) { t.OnShiftedUp(MShiftedUp(Car(0))); }), Label(c.mLabel)) << c.mLit;
        // The same message for the rival's car must change nothing, as shift messages reach all
        // tachometers and each has to pick out its own car.
        EXPECT_EQ(Verdict([](DigitalTachometer& t) { t.OnShiftedUp(MShiftedUp(Car(1))); }), "") << "another car's shift";
    }
}

TEST_F(DragGaugesTest, InTheTopGearTheIndicatorSaysLowAndTheShiftZoneHides) {
    Make();
    auto& tach = Element<DigitalTachometer>(Hud::kTach);
    ASSERT_TRUE(tach.HasShiftZone());
    mHud->ShowGO();
    Frame();
    Engine().mRPM = RpmOfPiece(22);
    tach.Update(mPlayer.get());
    EXPECT_EQ(tach.GetIndicator(), DigitalTachometer::kIndicatorGood);
    EXPECT_TRUE(Shown("SHIFT_ZONE"));
    // Piece names count from 1, so revs for 22 also light the piece called 23. It is green because
    // it lies inside the shift window.
    EXPECT_EQ(PieceScript("REVPIECE_23"), "ACTIVE GREEN");
    // There is no gear left to shift to. Revs that were good a moment ago now read as low, the
    // zone is hidden, and the red zone is the only thing that can still raise the indicator.
    Engine().mGear = Engine().mTopGear;
    tach.Update(mPlayer.get());
    EXPECT_EQ(tach.GetIndicator(), DigitalTachometer::kIndicatorLow);
    EXPECT_FALSE(Shown("SHIFT_ZONE"));
    Engine().mRPM = RpmOfPiece(32); // the red zone starts at piece 31
    tach.Update(mPlayer.get());
    EXPECT_EQ(tach.GetIndicator(), DigitalTachometer::kIndicatorHigh);
    EXPECT_EQ(PieceScript("REVPIECE_33"), "ACTIVE RED");
    EXPECT_EQ(PieceScript("REVPIECE_34"), "INACTIVE RED");
}

TEST_F(GaugesTest, TheNitrousBarFollowsTheChargeAndGlowsOnlyWhenFull) {
    NosCar car;
    mPlayer->mCar = &car;
    Make();
    auto& nos = Element<NitrousGauge>(Hud::kNitrous);
    ASSERT_FALSE(nos.HasDial());
    float span = 0.0f, h = 0.0f, left = 0.0f, top = 0.0f;
    // The width and left edge are measured before the first update shrinks the bar, so span is the
    // full length that the expected widths refer to.
    FE::Object::GetSize(Named("NOS_CHARGE_BAR"), span, h);
    FE::Object::GetTopLeft(Named("NOS_CHARGE_BAR"), left, top);
    const struct {
        float mLevel;
        int mStages;
        bool mEngaged;
        const char* mScript;
        float mWidth; // of the span
    } cases[] = {{0.999f, 2, false, "DIM", 0.999f}, {1.0f, 2, false, "GLOW", 1.0f}, {0.5f, 1, false, "DIM", 0.5f},
                 {0.0f, 0, false, "EMPTY", 1.0f},   {0.5f, 0, true, "DIM", 0.5f}};
    for (const auto& c : cases) {
        car.mLevel = c.mLevel;
        car.mStages = c.mStages;
        car.mEngaged = c.mEngaged;
        nos.Update(mPlayer.get());
        EXPECT_TRUE(Scripted("NOS_CHARGE_BAR", c.mScript)) << c.mLevel << " " << c.mStages;
        float w = 0.0f, x = 0.0f;
        FE::Object::GetSize(Named("NOS_CHARGE_BAR"), w, h);
        FE::Object::GetTopLeft(Named("NOS_CHARGE_BAR"), x, top);
        EXPECT_FLOAT_EQ(w, span * c.mWidth) << c.mLevel;
        EXPECT_FLOAT_EQ(x, left) << "the bar keeps its left edge";
        const FEObject* count = FE::Object::FindObject(kPackage, NitrousGauge::kCountText);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(static_cast<const FEString*>(count)->mString.GetString()[0], char16_t('0' + c.mStages));
    }
    mPlayer->mCar = &mPlayer->mStandIn;
}

TEST_F(GaugesTest, TheBoostPiecesLightInSixteenthsOfTheMaximumAndNoCarWithoutBoostTouchesThem) {
    const struct {
        float mMax, mBoost;
        // The untouched case has to be the first. The pieces belong to the package, which outlives
        // the HUDs of this loop, so after any other case they would already carry a script.
        int mLit; // -1: untouched
    } cases[] = {{0.0f, 5.0f, -1}, {10.0f, 0.0f, 0}, {10.0f, 5.0f, 8}, {10.0f, 9.99f, 15}, {10.0f, 25.0f, 16},
                 {10.0f, -3.0f, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(gTheDALManager.ServeFloat(2012, c.mMax));
        ASSERT_TRUE(gTheDALManager.ServeFloat(2011, c.mBoost));
        Make();
        auto& boost = Element<BoostGauge>(Hud::kBoost);
        boost.Update(mPlayer.get());
        for (int n = 1; n <= 16; ++n) {
            const std::string piece = Piece("BOOSTPIECE_%d", n);
            // Sixteen times the share, cut down: 9.99 of 10 is 15.98 and lights 15. Above the
            // maximum all 16 are lit, and below 0 none.
            const char* want = c.mLit < 0 ? "(none)" : n <= c.mLit ? "ACTIVE" : "INACTIVE";
            EXPECT_EQ(PieceScript(piece), want) << c.mMax << " " << c.mBoost << " " << piece;
        }
    }
}

TEST_F(GaugesTest, TheWheelTurnsWithTheAttachmentAndKeepsItsTurnOutOfRange) {
    Make();
    auto& wheel = Element<RevolutionWheel>(Hud::kRevolutionWheel);
    const FEObject* group = Named("STEERING_WHEEL_GROUP");
    ASSERT_NE(group, nullptr);
    auto turn = [&] { return group->mData->Rot.z; };
    ASSERT_TRUE(gTheDALManager.ServeFloat(2008, 0.5f));
    Serve(2033, 1);
    wheel.Update(mPlayer.get());
    // The actual angle is not checked, only that there is one. The value is kept to compare with
    // after the wheel has gone out of range.
    const float turned = turn();
    EXPECT_NE(turned, 0.0f);
    EXPECT_TRUE(Scripted("HUD_WII_STEERING_WHEEL", "INIT"));
    EXPECT_TRUE(Scripted("HIGHLIGHT_BAR_ARROWHEAD", "OFF"));
    // The new angle comes together with the out-of-range state and must not be used. The wheel
    // stays as it was, and both objects switch to their out-of-range scripts.
    ASSERT_TRUE(gTheDALManager.ServeFloat(2008, -0.25f));
    Serve(2033, 0);
    wheel.Update(mPlayer.get());
    EXPECT_EQ(turn(), turned) << "out of range keeps the last turn";
    EXPECT_TRUE(Scripted("HUD_WII_STEERING_WHEEL", "OUT_OF_RANGE"));
    EXPECT_TRUE(Scripted("HIGHLIGHT_BAR_ARROWHEAD", "OUT_OF_RANGE"));
    ASSERT_TRUE(gTheDALManager.ServeFloat(2008, 0.0f));
    Serve(2033, 1);
    wheel.Update(mPlayer.get());
    EXPECT_TRUE(Scripted("HIGHLIGHT_BAR_ARROWHEAD", "ON")) << "centred";
}

// The sample English in-game texts, loaded low (string addresses are 32-bit).
alignas(16) u8 gInGameTexts[16384];

// Does the same as the gauges' loader but into its own, smaller buffer, so the two sets of
// fixtures do not overwrite each other's texts.
void LoadEnglishInGameTexts() {
    using Uq::Localizer::LocalizerManager;
    std::vector<kltools::LocText> texts;
    std::vector<u8> file;
    std::string error;
    ASSERT_TRUE(kltools::ParseLocSource(kltools::SampleLanguages()[0].mInGame, texts, error)) << error;
    ASSERT_TRUE(kltools::WriteLanguageFile(texts, "INGAME", file, error)) << error;
    ASSERT_LE(file.size(), sizeof gInGameTexts);
    std::memcpy(gInGameTexts, file.data(), file.size());
    LocalizerManager::Initialize(4);
    for (bChunk* c = reinterpret_cast<bChunk*>(gInGameTexts); reinterpret_cast<u8*>(c) < gInGameTexts + file.size();
         c = c->GetNext())
        if (c->GetID() == LocFormat::kStringChunkId) {
            ASSERT_TRUE(LocalizerManager::LoadLanguage(c));
        }
}

// Keeps the 16-bit characters, unlike TextOf, and looks the object up by the upper-case hash.
std::u16string RaceTextOf(const char* name) {
    const FEString* s = FE::String::FindString(kPackage, FEHashUpper(name));
    return s ? std::u16string(s->mString.GetString()) : u"(none)";
}

bool RaceShown(const char* name) {
    const FEObject* o = FE::Object::FindObject(kPackage, FEHashUpper(name));
    return o && !(o->mFlags & FE::kFlagHidden);
}

u32 LabelOf(const char* name) {
    const FEString* s = FE::String::FindString(kPackage, FEHashUpper(name));
    // 0 stands for a missing string, so a wrong object name does not match a label that a test
    // expects.
    return s ? s->mLabelHash : 0;
}

// A race of the HUD's data fakes, the player racer 0 and its rival racer 1,
// their cars' simable handles 100 and 101; timer texts "T<ticks>/F<flags>".
class HudRaceTexts : public HudTest {
protected:
    // Like the lists' fixture, but with a rival in the race from the start and the HUD's own time
    // printer replaced as well, so times from the commands and from the elements look alike.
    void SetUp() override {
        HudTest::SetUp();
        for (const char* n : {"Player", "Rival"}) mRace.Add(n);
        mRace.mRaceType = 6; // grip laps
        mRace.mRacers[0].mHudRanking = 2;
        mSpy.mRacerOf[mPlayer.get()] = 0;
        DALRace::SetSource(&mRace);
        DALHud::SetSource(&mSpy);
        mSavedText = gDALTextCalls;
        gDALTextCalls.mPrintTime = &::HudFakes::PrintTicks;
        gDALTextCalls.mFormat = &::HudFakes::FormatBraces;
        gHudCalls.mPrintTime = [](int ticks, int flags, char* out) { ::HudFakes::PrintTicks(ticks, flags, out); };
        gHudCalls.mRacerIndexOfSimable = [](const void* h) {
            const u32 key = UTL::HandleToKey(static_cast<HSIMABLE>(const_cast<void*>(h)));
            return key >= 100 && key < 102 ? int(key - 100) : -1;
        };
    }
    void TearDown() override {
        gDALTextCalls = mSavedText;
        DALHud::SetSource(nullptr);
        DALRace::SetSource(nullptr);
        Uq::Localizer::LocalizerManager::Initialize(4);
        HudTest::TearDown();
    }
    static HSIMABLE Car(int racer) { return UTL::KeyToHandle<HSIMABLE>(u32(100 + racer)); }
    // Returns a HUD that has had one frame after GO. Messages sent by that frame are already
    // counted, so tests take the message count after this call.
    Hud& Race() {
        Hud& hud = Make();
        hud.ShowGO();
        Frame();
        return hud;
    }
    HudRaceInformation& Info() { return *static_cast<HudRaceInformation*>(mHud->GetElement(Hud::kRaceInformation)); }

    ::HudFakes::HudSpy mSpy;
    ::HudFakes::HudRace mRace;
    DALTextCalls mSavedText;
};

TEST_F(HudRaceTexts, TheRaceInformationAndThePositionDrawTheirTextsAndShowOnlyTheLinesOfTheRace) {
    Race();
    EXPECT_EQ(RaceTextOf("PRIMARY_PROGRESS_LEFT_STRING"), u"1");
    EXPECT_TRUE(RaceShown("PRIMARY_PROGRESS"));
    EXPECT_TRUE(RaceShown("PRIMARY_SCORE"));
    EXPECT_FALSE(RaceShown("SECONDARY_PROGRESS")) << "a grip race has no checkpoint line";
    EXPECT_FALSE(RaceShown("SECONDARY_SCORE"));
    EXPECT_FALSE(RaceShown("TERTIARY_SCORE"));
    EXPECT_EQ(LabelOf("PRIMARY_PROGRESS_HEADER"), 0x8569A51Cu) << "the lap header";
    // A line the race does not use gets the default label, so no header from another race can
    // remain on it.
    EXPECT_EQ(LabelOf("TERTIARY_SCORE_HEADER"), bStringHash("DEFAULT_STRING"));
    EXPECT_EQ(RaceTextOf("CURRENT_POSITION"), u"2");
    // The total comes from the event's class size and not from the two racers the fake race holds.
    EXPECT_EQ(RaceTextOf("TOTAL_POSITION"), u"6") << "the class of six the event gives";

    mRace.mRacers[0].mLapsCompleted = 1;
    mRace.mRacers[0].mHudRanking = 1;
    Frame();
    EXPECT_EQ(RaceTextOf("PRIMARY_PROGRESS_LEFT_STRING"), u"2");
    EXPECT_EQ(RaceTextOf("CURRENT_POSITION"), u"1");
}

TEST_F(HudRaceTexts, ThePositionGroupFollowsWhetherTheRankingIsKnownOneUpdateLate) {
    Race();
    ASSERT_TRUE(RaceShown("POSITIONGROUP"));
    const struct {
        // The ranking decides about the group in the update after the one that prints it. For 0
        // the dash is seen for one frame before the group goes, and for 3 the text is ready one
        // frame before the group returns.
        int mRanking;
        bool mNext, mAfter; // shown after the next update and the one after
        const char16_t* mText;
    } steps[] = {{0, true, false, u"-"}, {3, false, true, u"3"}};
    for (const auto& s : steps) {
        mRace.mRacers[0].mHudRanking = s.mRanking;
        Frame();
        EXPECT_EQ(RaceShown("POSITIONGROUP"), s.mNext) << s.mRanking;
        EXPECT_EQ(RaceTextOf("CURRENT_POSITION"), s.mText) << "the text itself is current";
        Frame();
        EXPECT_EQ(RaceShown("POSITIONGROUP"), s.mAfter) << s.mRanking;
    }
}

TEST_F(HudRaceTexts, TheSplitScreenNameBannerShowsOnceAndOnlyAtTheVeryStart) {
    const struct {
        // A race time of 1.0 s still counts as the start and 1.01 s does not. Without a split
        // screen there is no banner even at 0.
        int mSplitScreen;
        float mRaceTimer;
        int mBanners;
    } cases[] = {{1, 1.0f, 1}, {1, 1.01f, 0}, {0, 0.0f, 0}};
    for (const auto& c : cases) {
        Serve(3035, c.mSplitScreen);
        mRace.mRacers[0].mRaceTimer = c.mRaceTimer;
        Hud& hud = Race();
        // The banner was sent by the frame inside Race, so it is already the last message here.
        // The three frames after it may add nothing.
        int banners = std::string(hud.GetLastMessage()) == "\nPlayer";
        const int count = hud.GetMessageCount();
        Frame(3);
        EXPECT_EQ(hud.GetMessageCount(), count) << "at most once";
        EXPECT_EQ(banners, c.mBanners) << c.mRaceTimer;
        if (c.mBanners) {
            EXPECT_EQ(hud.GetLastStyle(), DALRacerCommands::kZoomInWhite);
        }
    }
}

// Sends the lap messages directly to the race information, as the race would, and keeps the
// racers' records in step by hand. The cases build on each other: the best lap falls from 60 to 50
// and then to 45.
TEST_F(HudRaceTexts, TimedLapsFlashTheBestLapOfAnyRacerAndTheOwnLapTimeOfThePlayerOnly) {
    LoadEnglishInGameTexts();
    mRace.mRaceType = 12; // laps timed each lap
    mRace.mNumLaps = 3;
    mRace.mRacers[0].mBestLapTime = 60.0f;
    // Negative means that the racer has no lap yet. It must not be taken for a very fast lap, so
    // the race's best is the player's 60 s.
    mRace.mRacers[1].mBestLapTime = -1.0f;
    Hud& hud = Race();
    EXPECT_FLOAT_EQ(Info().GetBestLap(), 60.0f);
    // The lap-time element leaves these laps to the race information.
    mRace.mRacers[0].mLapsCompleted = 1;
    mRace.mRacers[0].mLastLapTime = 62.0f;
    const int before = hud.GetMessageCount();
    Frame(2);
    EXPECT_EQ(hud.GetMessageCount(), before);
    const struct {
        int mRacer;
        float mLap;
        int mLapsCompleted;
        int mPractice;
        const char* mText; // null: nothing flashed
    } cases[] = {
        {1, 70.0f, 1, 0, nullptr},                                             // a slower rival
        {0, 65.0f, 1, 0, "\nLAP TIME\nT260000/F0"},                            // the own slower lap
        {0, 65.0f, 2, 0, "\nFINAL LAP\nLAP TIME : T260000/F0"},                // one lap left
        {0, 65.0f, 2, 1, "\nLAP TIME\nT260000/F0"},                            // practice: no final lap
        {1, 50.0f, 1, 0, "RIVAL SETS THE BEST LAP T200000/F0"},                // a rival's best of the race
        {0, 45.0f, 1, 0, "NEW BEST LAP T180000/F0"},                           // the own best
    };
    for (const auto& c : cases) {
        Serve(3050, c.mPractice);
        DALRacerView& r = mRace.mRacers[size_t(c.mRacer)];
        r.mLastLapTime = c.mLap;
        r.mLapsCompleted = c.mLapsCompleted;
        // The race would have updated the record before telling anyone, so the fake does the same.
        // The element therefore cannot rely on the racer's own best and compares with the best it
        // remembers.
        if (r.mBestLapTime < 0.0f || c.mLap < r.mBestLapTime) r.mBestLapTime = c.mLap;
        const int count = hud.GetMessageCount();
        Info().OnLapCompleted(MNotifyLapFinished(Car(c.mRacer), c.mLapsCompleted, c.mLap));
        if (!c.mText) {
            EXPECT_EQ(hud.GetMessageCount(), count) << c.mLap;
            continue;
        }
        EXPECT_EQ(hud.GetMessageCount(), count + 1) << c.mText;
        EXPECT_STREQ(hud.GetLastMessage(), c.mText);
    }
    EXPECT_FLOAT_EQ(Info().GetBestLap(), 45.0f);
}

// The handler is a plain function and counts here. The indicator fixture has a member of the same
// name, which is the one its tests see.
int sHides = 0;
void OnHide(const MHideHUD&) { ++sHides; }

TEST_F(HudRaceTexts, OnlyThePlayersOwnFinishInAMultiplayerRaceHidesItsHud) {
    LoadEnglishInGameTexts();
    Verude::HHANDLER h = Verude::Handler::Create<MHideHUD>(&OnHide, Verude::kPortFrontend, 0);
    const struct {
        int mMultiplayer, mRacer, mReason, mHides;
        bool mFinishedFlasher;
    } cases[] = {{1, 0, 6, 1, true}, {1, 0, 1, 1, false}, {1, 1, 6, 0, false}, {0, 0, 6, 0, false}};
    for (const auto& c : cases) {
        Serve(3037, c.mMultiplayer);
        Hud& hud = Race();
        // Set back after Race, so that only what this finish causes is counted. The hide message
        // is queued and arrives with the flush below.
        sHides = 0;
        const int count = hud.GetMessageCount();
        Info().OnRacerFinished(MNotifyRacerFinished(Car(c.mRacer), c.mReason));
        EventSys::Flush(EventSys::kQueueGeneral);
        EXPECT_EQ(sHides, c.mHides) << c.mRacer << " " << c.mReason;
        EXPECT_EQ(hud.GetMessageCount(), count + (c.mFinishedFlasher ? 1 : 0));
        if (c.mFinishedFlasher) {
            EXPECT_STREQ(hud.GetLastMessage(), "FINISHED");
        }
    }
    Verude::Handler::Destroy(h);
}

TEST_F(HudRaceTexts, ASplitNamesTheGapsThereAreAndSplitScreenRacesShowNone) {
    LoadEnglishInGameTexts();
    const struct {
        int mSplitScreen;
        float mAhead, mBehind;
        const char* mText; // null: nothing
        const char* mScript;
    } cases[] = {
        {0, 0.0f, -1.5f, "\nBEHIND -T6000/F4\n", "GREENRED"},
        {0, 2.0f, 0.0f, "\nAHEAD +T8000/F4\n", "REDGREEN"},
        {0, -2.0f, 1.25f, "\nAHEAD +T8000/F4\nBEHIND -T5000/F4", "REDGREEN"},
        {1, 2.0f, 1.25f, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        Serve(3035, c.mSplitScreen);
        Hud& hud = Race();
        auto& split = static_cast<HudSplitTime*>(hud.GetElement(Hud::kSplitTime))->GetCommand();
        split.mRaceVariant = -1; // the command finds no split of its own: the test gives it
        // Any split waiting in the command is sent by the next update and then cleared to 0, which
        // is why the frame sends one message and a later one would send none.
        split.mSplitHash = DALRacerCommands::SplitTimeCmd::kSplitMessage;
        split.mCarAhead = c.mAhead;
        split.mCarBehind = c.mBehind;
        const int count = hud.GetMessageCount();
        Frame();
        if (!c.mText) {
            EXPECT_EQ(hud.GetMessageCount(), count);
            continue;
        }
        EXPECT_EQ(hud.GetMessageCount(), count + 1) << c.mText;
        EXPECT_STREQ(hud.GetLastMessage(), c.mText);
        EXPECT_EQ(hud.GetLastStyle(), bStringHash(c.mScript));
        EXPECT_EQ(split.GetSplitString(), 0u) << "shown once";
    }
}

// A player whose HUD lives on another machine.
class RemotePlayer : public PlayerTest::LocalPlayer {
public:
    RemotePlayer() : LocalPlayer(nullptr) {}
    bool IsLocal() const override { return false; }
};

TEST_F(HudRaceTexts, AFlasherForNoPlayerOrARemotePlayerShowsNothing) {
    Hud& hud = Race();
    RemotePlayer remote;
    const int count = hud.GetMessageCount();
    // Without a player, or with one on another machine, there is no HUD here to show the text on,
    // so neither call may count as a message. The local player's call afterwards shows that the
    // HUD does take flashers.
    hud.ShowFlasher("\nA", DALRacerCommands::kZoomInWhite, 2, nullptr, false);
    hud.ShowFlasher("\nB", DALRacerCommands::kZoomInWhite, 2, &remote, false);
    EXPECT_EQ(hud.GetMessageCount(), count);
    hud.ShowFlasher("\nC", DALRacerCommands::kZoomInWhite, 2, mPlayer.get(), false);
    EXPECT_EQ(hud.GetMessageCount(), count + 1);
}

TEST_F(HudRaceTexts, TheStagingFlasherPrintsTheLaunchRatingIntoItsPackage) {
    LoadEnglishInGameTexts();
    Race();
    // One below the HUD's own 102, so the HUD stays above the flasher. The package has to be
    // pushed before the screen is made, because the screen writes into its strings.
    cFEng::Get().PushNoControlPackage(FENISFlasher::kPackageName, 101);
    DALHudCar car;
    car.mChassis = true;
    car.mDragBoost = 0.5f;
    mSpy.mCars[mPlayer.get()] = car;
    // The state is a static that the screen reads as it is made, so it is set before the
    // constructor runs. It is put back to 0 at the end for the tests that follow.
    FENISFlasher::mCurrentState = FENISFlasher::kPostStaging;
    ScreenConstructorData data;
    data.mPackageName = FENISFlasher::kPackageName;
    {
        // The inner block destroys the screen before its package is popped.
        FENISFlasher screen(&data);
        const FEString* caption = FE::String::FindString(FENISFlasher::kPackageName, FEHashUpper("POST_STAGING"));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(std::u16string(caption->mString.GetString()), u"GOOD START");
        // The rating is taken anew at each setup: 0.5 was good and 0.96 is perfect. No second
        // screen is made for it.
        mSpy.mCars[mPlayer.get()].mDragBoost = 0.96f;
        FENISFlasher::Request(FENISFlasher::kPostStaging); // the live screen sets up again at once
        EXPECT_EQ(std::u16string(caption->mString.GetString()), u"PERFECT START");
    }
    FENISFlasher::mCurrentState = 0;
    cFEng::Get().PopNoControlPackage(FENISFlasher::kPackageName);
}

TEST_F(HudRaceTexts, TheIntroFlasherNamesTheTargetTheCarAndItsHorsepower) {
    LoadEnglishInGameTexts();
    Race();
    cFEng::Get().PushNoControlPackage(FENISFlasher::kPackageName, 101);
    // The target is reached in two steps, from racer 0 to the key 10 and from there to a time of
    // 60 s, which prints as 240000 ticks.
    mRace.mOpponentOf[0] = 10;
    mRace.mTargetTimes[10] = 60.0f;
    DALHudMatchupCar car;
    car.mCar = car.mVehicle = car.mAttributes = true;
    // Not a whole number, to show the rounding: 299.6 is printed as 300.
    car.mHorsePower = 299.6f;
    mSpy.mMatchup[0] = car;
    FENISFlasher::mCurrentState = FENISFlasher::kIntro;
    ScreenConstructorData data;
    data.mPackageName = FENISFlasher::kPackageName;
    {
        FENISFlasher screen(&data);
        EXPECT_EQ(screen.GetShown(), FENISFlasher::kShownIntro);
        auto text = [](const char* name) {
            const FEString* s = FE::String::FindString(FENISFlasher::kPackageName, FEHashUpper(name));
            return s ? std::u16string(s->mString.GetString()) : u"(none)";
        };
        EXPECT_EQ(text("INTRO_TARGET_CAPTION"), u"TIME TO BEAT");
        EXPECT_EQ(text("INTRO_TARGET"), u"T240000/F0");
        EXPECT_EQ(text("HORSEPOWER"), u"#881F8EFA 300 HP") << "no short name for the car: the no-text string";
        EXPECT_EQ(text("INTRO_RACER_NAME"), u"Player");
    }
    FENISFlasher::mCurrentState = 0;
    cFEng::Get().PopNoControlPackage(FENISFlasher::kPackageName);
}

// A HUD made again after a movie loads its bundle, and with it the flashers'
// package, over the next frames. A flasher request of those frames is held,
// not pushed (the engine would refuse it while the stack counted it), and
// goes when the bundle arrives; a cinematic over before then leaves nothing.
TEST_F(HudTest, AFlasherRequestBeforeTheHudBundleArrivesIsPushedWhenItDoes) {
    struct Case {
        const char* mWhat;
        bool mOverFirst;
    } cases[] = {{"the bundle arrives", false}, {"the cinematic is over first", true}};
    for (const Case& c : cases) {
        mHud.reset();
        // Taking the chunks away is what makes the package missing. The static pointer and the
        // loading flag are cleared too, as an earlier case could have left them set.
        UnloadChunks(Chunks(), int(mBundle.size()), "GLOBAL\\HUD_TEST.BUN");
        FENISFlasher::sInstance = nullptr;
        FENISFlasher::mPackageIsLoading = false;
        const int screens = cFEng::Get().CountScreens();
        // Two requests, so that it can be seen which of them survives the wait. The later one
        // replaces the state, and still only one package is pushed.
        FENISFlasher::Request(FENISFlasher::kIntro);
        FENISFlasher::Request(FENISFlasher::kCrash);
        cFEng::Get().Service(0.0);
        EXPECT_EQ(cFEng::Get().CountScreens(), screens) << c.mWhat << ": nothing pushed before the package is there";
        // The host's screen list and the engine are checked separately. The trouble to be ruled
        // out is one of them counting a package that the other never got.
        EXPECT_FALSE(cFEng::Get().IsPackagePushed(FENISFlasher::kPackageName)) << c.mWhat;
        EXPECT_TRUE(FENISFlasher::mPackageIsLoading) << c.mWhat << ": the pause rules still see the load";
        if (c.mOverFirst) {
            FENISFlasher::Dismiss();
            EXPECT_FALSE(FENISFlasher::mPackageIsLoading) << c.mWhat;
        }
        // Loads the same buffer again, which also restores the pairing with the unload in
        // TearDown. Making the HUD then completes a bundle load at once, and that completion is
        // what releases the held request.
        LoadChunks(Chunks(), int(mBundle.size()), "GLOBAL\\HUD_TEST.BUN");
        Make(); // its bundle loads at once
        cFEng::Get().Service(0.0);
        const bool hostUp = cFEng::Get().IsPackagePushed(FENISFlasher::kPackageName);
        const bool engineUp = FEPackageManager::mInstance->FindPackage(FENISFlasher::kPackageName) != nullptr;
        EXPECT_EQ(hostUp, !c.mOverFirst) << c.mWhat;
        EXPECT_EQ(engineUp, hostUp) << c.mWhat << ": the engine and the screen stack agree";
        // Holds in both cases: dismissing cancels the push but leaves the last requested state as
        // it was.
        EXPECT_EQ(FENISFlasher::mCurrentState, FENISFlasher::kCrash) << c.mWhat << ": the last request stands";
        if (hostUp) {
            // No screen object exists in this test to clear the flag, so it is done by hand before
            // the dismissal, which can then pop the package.
            FENISFlasher::mPackageIsLoading = false; // as the screen's Init would
            FENISFlasher::Dismiss();
            cFEng::Get().Service(0.0);
            EXPECT_FALSE(cFEng::Get().IsPackagePushed(FENISFlasher::kPackageName)) << c.mWhat;
            EXPECT_EQ(FEPackageManager::mInstance->FindPackage(FENISFlasher::kPackageName), nullptr) << c.mWhat;
        }
        EXPECT_EQ(cFEng::Get().CountScreens(), screens) << c.mWhat;
    }
    FENISFlasher::sInstance = nullptr;
    FENISFlasher::mPackageIsLoading = false;
    FENISFlasher::mCurrentState = 0;
}

// The turn arrow, time extension, sector bar, wrong-way warning and debug lines.
class HudIndicators : public HudRaceTexts {
protected:
    // The data interfaces answer the racer ids (the race time); the player
    // drives no car the vehicle ids could look into, so those are served.
    struct NoCarPlayer : Player {
        ISimable* GetSimable() const override { return nullptr; }
    };
    // Replaces the player made by the base fixture. The spy's table is keyed by the player's
    // address, so the old entry is removed first and the new player is entered afterwards. No HUD
    // exists yet that could hold the old pointer.
    void SetUp() override {
        HudRaceTexts::SetUp();
        mSpy.mRacerOf.clear();
        mPlayer = std::make_unique<NoCarPlayer>();
        mSpy.mRacerOf[mPlayer.get()] = 0;
        gTheDALManager.Init();
    }
    void TearDown() override {
        HudRaceTexts::TearDown();
        // Released after the base fixture has taken the HUD down, so the elements have their data
        // interfaces up to their end.
        gTheDALManager.ReleaseInterfaces();
    }
    static bool ScriptIs(const FEObject* o, const char* script) { return FE::Object::IsScriptSet(o, FEHashUpper(script)); }
    static FEObject* Find(const char* name) { return FE::Object::FindObject(kPackage, FEHashUpper(name)); }
    // Moves the clock by single ticks without running a frame. Limits such as 2.75 s can then be
    // met exactly and passed by one tick, which Advance with its seconds could not promise.
    static void Tick(unsigned ticks) { sWorld.mClock += ticks; }
    TurnIndicator& Arrow() { return *static_cast<TurnIndicator*>(mHud->GetElement(Hud::kTurnIndicator)); }
    SectorDisplay& Sectors() { return *static_cast<SectorDisplay*>(mHud->GetElement(Hud::kSectorDisplay)); }
    static std::vector<std::string> sHides;
};
std::vector<std::string> HudIndicators::sHides;

TEST_F(HudIndicators, TheArrowFollowsItsOptionTheSideOfItsLastShowAndTheTurnLevel) {
    Race();
    ITurnIndicator* arrow = UCOM::QueryInterface<ITurnIndicator>(static_cast<const IHud*>(mHud.get()));
    ASSERT_EQ(arrow, &Arrow()) << "gameplay finds the arrow on the HUD";
    EXPECT_EQ(TurnIndicator::mInstance, &Arrow());
    FEObject* group = FE::Object::FindObject(kPackage, kltools::kHudTurnArrowObject);
    FEObject* inner = Find("TURN_INDICATOR_INNER");
    FEObject* outer = Find("TURN_INDICATOR_OUTER");
    ASSERT_TRUE(group && inner && outer);
    EXPECT_TRUE(ScriptIs(group, "HIDE"));

    // The option off: nothing shows.
    Serve(5046, 0);
    // The option is read at the moment of the call, so nothing is shown and the group keeps the
    // script it had.
    arrow->ShowIndicator(TURN_INDICATOR_SHARP, true);
    EXPECT_FALSE(Arrow().IsShown());
    EXPECT_TRUE(ScriptIs(group, "HIDE"));

    Serve(5046, 1);
    // Some arrows have a texture with a name and the sharper one has plain hashes for its two
    // layers. A null name selects the hashes, and only then is the outer layer compared.
    const struct {
        eTURN_INDICATORS mKind;
        const char* mInner;
        u32 mInnerHash, mOuterHash;
    } kinds[] = {{TURN_INDICATOR_GENTLE, "ARROW_GENTLE_INNER", 0, 0},
                 {TURN_INDICATOR_SHARPER, nullptr, TurnIndicator::kSharperInner, TurnIndicator::kSharperOuter},
                 {TURN_INDICATOR_CHICANE, "ARROW_CHICANE_INNER", 0, 0}};
    for (const auto& k : kinds) {
        arrow->ShowIndicator(k.mKind, false);
        EXPECT_EQ(inner->mHandle, k.mInner ? bStringHash(k.mInner) : k.mInnerHash) << k.mKind;
        if (!k.mInner) {
            EXPECT_EQ(outer->mHandle, k.mOuterHash);
        }
        EXPECT_TRUE(ScriptIs(group, "RIGHT_FADEIN")) << k.mKind;
    }
    // A kind outside 0-6 sets no texture and shows nothing more, but its side counts.
    for (int bad : {-1, 7}) {
        // Hidden first, so that IsShown can only be true if the bad kind showed something. Both
        // values lie just outside the valid range of 0 to 6.
        arrow->HideIndicator();
        const u32 before = inner->mHandle;
        arrow->ShowIndicator(eTURN_INDICATORS(bad), true);
        EXPECT_EQ(inner->mHandle, before) << bad;
        EXPECT_FALSE(Arrow().IsShown()) << bad;
    }

    // How a shown arrow goes at the next update: the fade-out of its side.
    const struct {
        const char* mWhat;
        bool mLeft;
        int mOption, mWrongWay;
        const char* mFadeOut;
    } hides[] = {{"option turned off", true, 0, 0, "LEFT_FADEOUT"},
                 {"option turned off", false, 0, 0, "RIGHT_FADEOUT"},
                 {"facing the wrong way", true, 1, 1, "LEFT_FADEOUT"},
                 {"facing the wrong way", false, 1, 1, "RIGHT_FADEOUT"}};
    for (const auto& h : hides) {
        Serve(5046, 1);
        Serve(2021, 0);
        // Shown on the other side first and then on the wanted one. The fade-out must follow the
        // later call; a side fixed by the first would pick the opposite script.
        arrow->ShowIndicator(TURN_INDICATOR_EASY, !h.mLeft); // the last show's side wins
        arrow->ShowIndicator(TURN_INDICATOR_EASY, h.mLeft);
        Frame();
        ASSERT_TRUE(Arrow().IsShown()) << h.mWhat;
        Serve(5046, h.mOption);
        Serve(2021, h.mWrongWay);
        Frame();
        EXPECT_FALSE(Arrow().IsShown()) << h.mWhat;
        EXPECT_TRUE(ScriptIs(group, h.mFadeOut)) << h.mWhat << " " << h.mLeft;
    }

    // The tint: levels 0-2 pick it, any other level keeps the last one.
    Serve(5046, 1);
    Serve(2021, 0);
    arrow->ShowIndicator(TURN_INDICATOR_HAIRPIN, true);
    // The levels 3 and 7 come right after 1 and 2 and expect the same tint again. They would fail
    // if an unknown level reset the colour.
    const struct {
        int mLevel;
        const char* mTint;
    } levels[] = {{1, "YELLOW"}, {3, "YELLOW"}, {2, "RED"}, {7, "RED"}, {0, "GREEN"}};
    for (const auto& l : levels) {
        Serve(1095, l.mLevel);
        Frame();
        EXPECT_TRUE(ScriptIs(inner, l.mTint)) << l.mLevel;
        EXPECT_EQ(Arrow().GetTint(), FEHashUpper(l.mTint)) << l.mLevel;
    }
}

TEST_F(HudIndicators, TheHurryMessageLoopsThroughTheLastTenSecondsAndGoesWhenTimeIsAdded) {
    LoadEnglishInGameTexts();
    sHides.clear();
    gHudCalls.mHideLoopingFlasher = [](int index, int placement, int priority) {
        sHides.push_back(std::to_string(index) + " " + std::to_string(placement) + " " + std::to_string(priority));
    };
    mRace.mTimeLimit = 60.0f;
    Race();
    ASSERT_NE(UCOM::QueryInterface<ITimeExtension>(static_cast<const IHud*>(mHud.get())), nullptr);
    // Ten seconds belong to the hurry and 10.01 do not; five are red and 5.01 still blue. The
    // ticks are the time left x 4000, so 5.01 s reads T20040. At 0 the message stops.
    const struct {
        float mLeft;
        const char* mFlasher; // "" none
    } cases[] = {
        {10.01f, ""},
        {10.0f, "0 HURRY\nT40000/F4 PULSEBLUE 2 1 2"},
        {5.01f, "0 HURRY\nT20040/F4 PULSEBLUE 2 1 2"},
        {5.0f, "0 HURRY\nT20000/F4 PULSERED 2 1 2"},
        {0.0f, ""},
    };
    for (const auto& c : cases) {
        mRace.mRemaining = c.mLeft;
        sWorld.mFlashers.clear();
        Frame();
        std::string want = c.mFlasher;
        // The table names the scripts so that it can be read, while the record holds their decimal
        // hashes. The name is exchanged before the comparison.
        for (const char* script : {"PULSEBLUE", "PULSERED"})
            if (size_t at = want.find(script); at != std::string::npos) {
                want.replace(at, std::strlen(script), std::to_string(bStringHash(script)));
            }
        EXPECT_EQ(sWorld.mFlashers.empty() ? std::string() : sWorld.mFlashers.back(), want) << c.mLeft;
    }
    EXPECT_EQ(sHides, std::vector<std::string>{"0 1 2"}) << "hidden once when 0.0 left stopped the hurry";

    // A time bonus takes the time back above 10 s: the loop goes at the next update, once.
    sHides.clear();
    mRace.mRemaining = 8.0f;
    Frame();
    // 18 s are above the limit again. The loop has to be told to go, as a looping message does not
    // end by itself, but one call is enough for the three frames.
    mRace.mRemaining = 18.0f;
    Frame(3);
    EXPECT_EQ(sHides, std::vector<std::string>{"0 1 2"});
}

TEST_F(HudIndicators, TheHurryMessageSentEveryUpdateKeepsOneRecordAndItsScriptRunning) {
    mRace.mTimeLimit = 60.0f;
    Race();
    static Hud* sHud;
    sHud = mHud.get();
    // Sends the flasher on to the real HUD and does not record it, so that the message element's
    // handling of repeated requests is tested too. The static stands in for a capture.
    gHudCalls.mFlasherGeneric = [](int, const char* text, unsigned icon, unsigned script, int mode, int placement,
                                   int priority) { sHud->ShowGenericMessage(text, icon, script, mode, placement, priority); };
    mRace.mRemaining = 9.5f;
    Frame(2); // the message element shows the request at its next update
    const FEObject* panel = Find("GENERICMESSAGEPRIMARY1");
    ASSERT_TRUE(ScriptIs(panel, "PULSEBLUE"));
    // Twenty steps of 0.05 s take the time from 9.5 to 8.5, so the text changes all the while but
    // the script stays the blue one. A priority equal to the running one replaces the record in
    // place.
    for (int i = 0; i < 20; ++i) {
        mRace.mRemaining -= 0.05f;
        cFEng::Get().Service(1.0 / 60.0);
        Frame();
    }
    EXPECT_TRUE(ScriptIs(panel, "PULSEBLUE"));
    // Each round serves the engine and then runs the frame. A restart in the last frame would have
    // left the script at time 0.
    EXPECT_GT(panel->mCurrentScript->mCurrentTime, 0) << "the pulse was never restarted";
    const GenericMessageData& first = Messages().GetRecord(MESSAGE_PLACEMENT_PRIMARY, 0);
    // Shown again at each update of the message element and asked again after it.
    EXPECT_EQ(first.mState, GenericMessageData::kPending);
    EXPECT_EQ(first.mMode, MESSAGE_MODE_LOOPING);
    EXPECT_EQ(Messages().GetRecord(MESSAGE_PLACEMENT_PRIMARY, 1).mState, GenericMessageData::kFree);
    sHud = nullptr;
}

TEST_F(HudIndicators, ATimeBonusFlashesTheBonusAndTheTimeLeftForTheFirstLocalPlayer) {
    LoadEnglishInGameTexts();
    mRace.mTimeLimit = 60.0f;
    mRace.mRemaining = 31.0f;
    Race();
    sWorld.mFlashers.clear();
    mHud->ShowTimeExtension(5.0f);
    // No player given: the first local player's HUD still gets both.
    static_cast<TimeExtension*>(mHud->GetElement(Hud::kTimeExtension))->RequestTimeExtensionMessage(nullptr, 2.5f);
    const std::string zoom = std::to_string(bStringHash("ZOOMIN"));
    EXPECT_EQ(sWorld.mFlashers, (std::vector<std::string>{
                                    "0 TIME BONUS\n+T20000/F4 " + zoom + " 1 1 3",
                                    "0 TIME LEFT\nT124000/F4 " + zoom + " 1 1 2",
                                    "0 TIME BONUS\n+T10000/F4 " + zoom + " 1 1 3",
                                    "0 TIME LEFT\nT0/F4 " + zoom + " 1 1 2",
                                }));
}

TEST_F(HudIndicators, TheSectorBarShowsOwnersHighlightsTheCurrentSectorAndMovesTheMarker) {
    Serve(3013, 21); // a sector shootout event
    mRace.mRaceType = 9;
    const struct {
        // Quarters of the lap, with the border belonging to the sector before it: 25.0 is still
        // sector 1 and 25.5 is sector 2. 0 counts as sector 1 as well.
        float mPercent;
        int mSector;
    } cases[] = {{0.0f, 1}, {25.0f, 1}, {25.5f, 2}, {50.0f, 2}, {75.0f, 3}, {80.0f, 4}, {100.0f, 4}};
    Race();
    ASSERT_TRUE(mHud->GetElement(Hud::kSectorDisplay)->IsVisible());
    FEObject* marker = Find("POSITION_MARKER");
    for (const auto& c : cases) {
        mRace.mRacers[0].mSectorPercent = c.mPercent;
        // 6000 ticks are the 1.5 s refresh, without which the highlight could still be the one of
        // the case before.
        Tick(1500 * 4);
        Frame();
        for (int s = 1; s <= 4; ++s) {
            const FEObject* text = FE::Object::FindObject(kPackage, FE::String::HashString("SECTORTEXT%d", s));
            EXPECT_EQ(ScriptIs(text, "CURRENT_POSITION"), s == c.mSector) << c.mPercent << " sector " << s;
        }
        float x = 0.0f, y = 0.0f;
        FE::Object::GetCenter(marker, x, y);
        // The bar is centred on 0, so the marker runs from minus half the width at 0 percent to
        // plus half at 100 and stands in the middle at 50.
        EXPECT_NEAR(x, -kltools::kHudSectorBarWidth / 2 + kltools::kHudSectorBarWidth * c.mPercent / 100.0f, 0.01f)
            << c.mPercent;
    }
    // No sector owned: owners all along, however long it runs.
    for (int i = 0; i < 300; ++i) {
        Tick(100);
        Frame();
        ASSERT_EQ(Sectors().GetToggleState(), SectorDisplay::kOwners);
    }
    EXPECT_EQ(RaceTextOf("SECTORTEXT3"), u"---");
    // An owned sector: its owner's name and tint.
    mSpy.mOwners[1] = 1;
    mSpy.mOwners[2] = 0;
    Tick(1500 * 4);
    Frame();
    EXPECT_EQ(RaceTextOf("SECTORTEXT2"), u"Rival");
    EXPECT_TRUE(FE::Object::IsScriptSet(Find("SECTOR2"), kltools::kHudSectorOtherScript));
    EXPECT_TRUE(FE::Object::IsScriptSet(Find("SECTOR3"), kltools::kHudSectorOwnScript));
    // The sample package writes the tint scripts as numbers of its own. If they drifted from the
    // command's, the checks above would look at scripts that the bar never sets.
    static_assert(kltools::kHudSectorOwnScript == DALRacerCommands::SectorDisplayCmd::kOwnScript);
    static_assert(kltools::kHudSectorOtherScript == DALRacerCommands::SectorDisplayCmd::kOtherScript);
}

TEST_F(HudIndicators, ABrokenRecordHidesTheScorePastTwoSecondsThreeQuartersAndDominationIsAnnouncedOnce) {
    LoadEnglishInGameTexts();
    Serve(3013, 21);
    mRace.mRaceType = 9;
    mRace.mDominationPoints = 500.0f;
    mRace.mRacers[0].mRacing = true;
    Race();
    const FEObject* score = Find("PRIMARY_SCORE");
    const std::string points = "0 SECTORS DOMINATED +500 " + std::to_string(bStringHash("SECTORPOINTS")) + " 1 1 1";
    auto announced = [] {
        return std::count_if(sWorld.mFlashers.begin(), sWorld.mFlashers.end(),
                             [](const std::string& f) { return f.find("DOMINATED") != std::string::npos; });
    };
    // Another racer's record changes nothing.
    Sectors().OnSectorRecordBroken(MNotifySectorRecordBroken(Car(1)));
    EXPECT_TRUE(RaceShown("PRIMARY_SCORE"));
    // The record takes the score away at once, without waiting for an update. The 2.75 s run from
    // this moment.
    Sectors().OnSectorRecordBroken(MNotifySectorRecordBroken(Car(0)));
    EXPECT_FALSE(RaceShown("PRIMARY_SCORE"));
    mRace.mRacers[0].mSectorDominated = true;
    // 2.75 x 4000 = 11000 ticks. At the limit itself the score is still hidden, and one more tick
    // brings it back together with the domination points.
    Tick(11000); // 2.75 s exactly
    Frame();
    EXPECT_FALSE(RaceShown("PRIMARY_SCORE")) << "not yet past 2.75 s";
    Tick(1);
    Frame();
    EXPECT_TRUE(RaceShown("PRIMARY_SCORE"));
    EXPECT_EQ(announced(), 1);
    EXPECT_EQ(sWorld.mFlashers.back(), points);
    // Another record: the score pauses again, but the points are not announced twice.
    Sectors().OnSectorRecordBroken(MNotifySectorRecordBroken(Car(0)));
    Tick(12000);
    Frame();
    EXPECT_TRUE(RaceShown("PRIMARY_SCORE"));
    EXPECT_EQ(announced(), 1);
    (void)score;

    // A racer that dominated when the mode started never hears them.
    sWorld.mFlashers.clear();
    // The racer already dominates when the mode begins, so the points count as shown from the
    // outset and no pause brings them.
    mHud->StartNewMode(mPlayer.get());
    EXPECT_TRUE(Sectors().PointsShown());
    Sectors().OnSectorRecordBroken(MNotifySectorRecordBroken(Car(0)));
    Tick(12000);
    Frame();
    EXPECT_EQ(announced(), 0);
    // A finished racer's score stays hidden after the pause.
    mRace.mRacers[0].mRacing = false;
    Sectors().OnSectorRecordBroken(MNotifySectorRecordBroken(Car(0)));
    Tick(12000);
    Frame();
    EXPECT_FALSE(RaceShown("PRIMARY_SCORE"));
}

TEST_F(HudIndicators, TheWrongWayWarningShowsAfterTwoSecondsDimsThreeLaterAndHidesOneSecondAfterTurningBack) {
    Race();
    const FEObject* group = Find("WRONGWAY_CONTROLLER");
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(ScriptIs(group, "HIDE"));
    // Steps: the car's state from now on, the ticks that pass, the group's script after the update.
    struct Step {
        int mWrong;
        unsigned mTicks;
        const char* mScript;
    };
    // 8000 ticks wrong show the warning and 12000 more dim it. The way back is counted from the
    // first update that sees the car turned: in the third case the 4000 ticks before that update
    // do not count, and hiding takes the 3999 and the 1 after it.
    const struct {
        const char* mWhat;
        std::vector<Step> mSteps;
    } cases[] = {
        {"1.9 s wrong, then back", {{1, 0, "HIDE"}, {1, 7600, "HIDE"}, {0, 0, "HIDE"}, {0, 4000, "HIDE"}, {0, 40000, "HIDE"}}},
        {"staying wrong", {{1, 0, "HIDE"}, {1, 7999, "HIDE"}, {1, 1, "SHOW"}, {1, 11999, "SHOW"}, {1, 1, "DIM"}, {1, 40000, "DIM"}}},
        {"back while shown", {{1, 0, "HIDE"}, {1, 8000, "SHOW"}, {0, 4000, "SHOW"}, {0, 3999, "SHOW"}, {0, 1, "HIDE"}}},
        {"back while dimmed", {{1, 0, "HIDE"}, {1, 8000, "SHOW"}, {1, 12000, "DIM"}, {0, 0, "DIM"}, {0, 3999, "DIM"}, {0, 1, "HIDE"}}},
    };
    for (const auto& c : cases) {
        Serve(2021, 0);
        // Starts each sequence without leftovers. Otherwise a warning still shown or a running
        // time would carry over from the case before.
        mHud->StartNewMode(mPlayer.get());
        ASSERT_TRUE(ScriptIs(group, "HIDE")) << c.mWhat;
        int i = 0;
        for (const Step& s : c.mSteps) {
            Serve(2021, s.mWrong);
            Tick(s.mTicks);
            Frame();
            EXPECT_TRUE(ScriptIs(group, s.mScript)) << c.mWhat << ", step " << i;
            ++i;
        }
    }
}

TEST_F(HudIndicators, DebugLinesShowTheirTextAsItStandsAndOtherLinesChangeNothing) {
    Race();
    auto lines = [] {
        std::vector<std::u16string> out;
        for (int i = 1; i <= 10; ++i) {
            const FEString* s = FE::String::FindString(kPackage, FE::String::HashString("DEBUG_TEXT_%d", i));
            out.push_back(s ? std::u16string(s->mString.GetString()) : u"(none)");
        }
        return out;
    };
    EXPECT_EQ(lines(), std::vector<std::u16string>(10, u""));
    std::vector<std::u16string> want(10, u"");
    for (int line = 0; line < 10; ++line) {
        // Percent signs and braces are there on purpose: the text must not be taken for a format,
        // as there are no arguments to fill it.
        mHud->SetDebugText(line, line % 2 ? "%d laps {0:s}" : "speed 100%");
        want[line] = line % 2 ? u"%d laps {0:s}" : u"speed 100%";
    }
    EXPECT_EQ(lines(), want);
    // Values just outside on both sides and one far off are ignored. All ten lines are compared
    // afterwards, so a write to a neighbouring line would show.
    for (int line : {-1, 10, 1000}) mHud->SetDebugText(line, "out of range");
    EXPECT_EQ(lines(), want);
    // Null empties the line, and the other nine keep their text.
    mHud->SetDebugText(3, nullptr);
    want[3] = u"";
    EXPECT_EQ(lines(), want);
}

TEST_F(HudIndicators, AnOwnedFirstSectorTurnsTheBarToBestTimesAndBackEachTimeItsAnimationAppears) {
    Serve(3013, 21);
    mRace.mRaceType = 9;
    // One owned sector is enough to start the turning. The best points of 412.6 are printed
    // rounded, as 413.
    mSpy.mOwners[0] = 1;
    mSpy.mBestPoints[0] = 412.6f;
    Race();
    const FEObject* anim = Find("SS_ANIM_GROUP_1");
    ASSERT_NE(anim, nullptr);
    // The refresh (every 1.5 s on the world clock) starts the sectors' LEAVE;
    // the engine runs it into APPEAR, and the next update turns the bar.
    auto refresh = [this] {
        Tick(6000);
        Frame();
    };
    auto leaveToAppear = [&] {
        // Stops as soon as the script changes, and after half a second at the latest, so a script
        // that never gets there fails the check instead of looping forever.
        for (int i = 0; i < 30 && !ScriptIs(anim, "APPEAR"); ++i) cFEng::Get().Service(1.0 / 60.0);
        ASSERT_TRUE(ScriptIs(anim, "APPEAR"));
    };
    const struct {
        int mLeaving, mArrived;
        const char16_t* mText; // the first sector's text once arrived
    } turns[] = {{SectorDisplay::kToTimes, SectorDisplay::kTimes, u"413"},
                 {SectorDisplay::kToOwners, SectorDisplay::kOwners, u"Rival"}};
    for (const auto& t : turns) {
        // 120 updates are 2.0 s and too short, and eight more make 2.13 s. The turn begins between
        // the two, in names only: the texts change after the animation has left.
        Frame(120); // 2.0 s of updates: not yet
        EXPECT_NE(Sectors().GetToggleState(), t.mLeaving);
        Frame(8);
        ASSERT_EQ(Sectors().GetToggleState(), t.mLeaving);
        refresh();
        EXPECT_TRUE(ScriptIs(anim, "LEAVE"));
        leaveToAppear();
        Frame();
        EXPECT_EQ(Sectors().GetToggleState(), t.mArrived);
        // Once the state has turned, the texts are rewritten by the following refresh. Sector 2
        // has no owner and shows its dashes on either side of the turn.
        refresh();
        EXPECT_EQ(RaceTextOf("SECTORTEXT1"), t.mText);
        EXPECT_EQ(RaceTextOf("SECTORTEXT2"), u"---") << "an unowned sector shows its owner text";
    }
}

} // namespace
