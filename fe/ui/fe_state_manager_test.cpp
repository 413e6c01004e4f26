// The flow machine over a real engine: packages written from text whose
// leave messages answer "EXIT_COMPLETE" to the game, screens from the
// factory, flows that record what they hear. Screen changes, exits to the
// parent, the option history, the screens' notification routing and the
// factory's rows.
#include "fe/ui/fe_state_manager.h"

#include "data/dal_manager.h"
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_memory.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/fe_package_manager.h"
#include "fe/engine/fe_render_object.h"
#include "fe/garage/paint_screens.h"
#include "fe/garage/vinyl_colour_chooser.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/screen_factory.h"
#include "foundation/base/name_hash.h"
#include "foundation/files/chunk_walk.h"
#include "sim/events/event_allocator.h"
#include "sim/iface/presentation_calls.h"
#include "tools/chunks/chunk_writer.h"
#include "tools/fng/fng_writer.h"
#include "tools/font/font_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives flow objects through a live engine and checks the order in which their handlers run. The
// fixture writes small packages into one bundle, a test loads it, and Pump alternates engine
// frames with flushes of the general event queue, so pushes, pops and deferred deletions take
// effect. Recording flows append a line to one shared log from their handlers, and tests compare
// that log, the engine's package stack and the flow's state and screen count. The log is shared by
// every flow, so tests clear it just before the step they measure. Teardown undoes the global
// hooks in a fixed order, because the engine, factory and root pointer outlive a single test.
std::vector<std::string> sLog;
void Note(const std::string& s) { sLog.push_back(s); }

// A flow that notes each handler it reaches, with its name.
class Flow : public FEStateManager {
public:
    // A null parent makes the flow the top of its chain; a child gets its parent here and still
    // has to be attached with SetChildManager or PushChildManager.
    Flow(FEStateManager* parent, std::string name) : FEStateManager(parent), mName(std::move(name)) {}
    // Deletion leaves a log line so a test can tell the moment a child is destroyed from the
    // moment it was let go of.
    ~Flow() override { Note(mName + " deleted"); }
    void Start() override { Note(mName + " start"); }
    void HandleChildFlowDone(int code) override { Note(mName + " child done " + std::to_string(code)); }
    void HandleFlowDone() override { Note(mName + " flow done"); }
    void HandleExitComplete() override { Note(mName + " exit complete"); }
    void HandleExitAll() override { Note(mName + " exit all"); }
    void HandlePadStart() override { Note(mName + " start pressed"); }
    void HandlePadQuit() override { Note(mName + " quit pressed"); }
    void HandlePadLeft(u32 hash) override { Note(mName + " left " + std::to_string(hash)); }
    void HandleButtonPressed(u32 hash) override { Note(mName + " pressed " + std::to_string(hash)); }
    void HandleButtonReleased(u32 value) override { Note(mName + " released " + std::to_string(value)); }
    // The state is read when the screen arrives, so the line shows whether the flow had already
    // moved to its new state by then.
    void HandleScreenConstructed(MenuScreen*) override { Note(mName + " screen in state " + std::to_string(GetCurrentState())); }
    // Silence wins over a forced trigger, and a forced trigger wins over the base class. With
    // mSilence set and mForced at 5 the answer is still -1.
    int HandleNotifySound(u32 message, int trigger) override {
        Note(mName + " sound " + std::to_string(trigger));
        if (mSilence) return -1;
        return mForced >= 0 ? mForced : FEStateManager::HandleNotifySound(message, trigger);
    }
    using FEStateManager::ProcessScreenTransition;
    std::string mName;
    // Makes HandleNotifySound answer -1, which the screen takes as no sound at all.
    bool mSilence = false;
    int mForced = -1; // a trigger the flow chooses over the mapping's
};

// The root in the tests: the front-end manager's place in the chain.
class Root : public Flow {
public:
    Root() : Flow(nullptr, "root") {}
};

// A screen package: one image, "TITLE" a string, and its leave messages
// answered with "EXIT_COMPLETE" to the game, as an exit script's end does.
std::string Screen(const std::string& name, const std::string& body = "", const std::string& more = "") {
    // The body lands after the image and before the responses, so it can add objects. The extra
    // text follows the last response, so it can only continue the response list, as the package
    // for kD does.
    return "package \"" + name + "\" \"" + name + R"("
types auto
object Image "Pic"
  OP 1 hash:"Pic" 0 0
  field Position 0.0 0.0 1.0
)" + body + R"(package-responses
  Mi hash:"LEAVE_BACK"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
  Mi hash:"LEAVE_ACCEPT"
  MC 1
  Ri 2
  Ru hash:"EXIT_COMPLETE"
)" + more;
}

// Package names with plain MenuScreen rows in the factory.
constexpr const char* kA = "FeBackdrop.fng";
constexpr const char* kB = "Credits.fng";
constexpr const char* kC = "FePSA.fng";
constexpr const char* kD = "FeComingSoonM2.fng";
// The titled package is written with these hashes as plain numbers, so objects are found by the
// same values that FindObject is given later.
constexpr u32 kTitleData = bStringHash("TITLE_DATA"), kTitleGrower = bStringHash("TITLE_GROWER");

// Builds the engine, event system and factory afresh for each test. Packages are only collected in
// mWriter during set-up; nothing reaches the engine until a test calls Load, and tests of pure
// flow logic leave that out.
class FlowTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        const EventSys::InitParameters p = EventSys::DefaultParameters();
        EventSys::Init(&p);
        InitFEngMemoryPool();
        // The engine is a singleton, so what an earlier test left in it is dropped before it is
        // initialised again.
        cFEng::Get().ResetForTests();
        cFEng::Init();
        InstallScreenFactory();
        // Screens find their flow through the root, so it has to be in place before any package is
        // pushed.
        FEStateManager::SetRoot(&mRoot);
        gFEngSystems = cFEngSystems{};
        cFEngRender::mInstance->Clear();
        // Rendering still runs during Service; an empty submit hook lets it run without a graphics
        // device behind it.
        FERenderObject::sSubmit = [](const ePoly&, TextureInfo*, TextureInfo*) {};
        // Cleared last, so nothing noted during set-up or by an earlier test's flows shows up in
        // this one.
        sLog.clear();
        for (const char* name : {kA, kB, kC}) Plain(Screen(name));
        // The shape messages come back to the game as start and quit.
        Plain(Screen(kD, "", R"(  Mi hash:"SET_WIDESCREEN"
  MC 1
  Ri 2
  Ru hash:"PAD_START"
  Mi hash:"SET_STANDARD"
  MC 1
  Ri 2
  Ru hash:"PAD_QUIT"
)"));
        Plain(Screen("FeBlackScreen.fng"));
        char titled[512];
        // Object names and hashes are both written as hexadecimal numbers, so one value appears
        // twice for each object. 0xFFFF stands where the image in Screen has a parent or index of
        // 0.
        std::snprintf(titled, sizeof titled, R"(package "TITLED.fng" "TITLED.fng"
types auto
object String #0x%X
  OP 2 0x%X 0 0xFFFF
object Image #0x%X
  OP 1 0x%X 0 0xFFFF
)",
                      kTitleData, kTitleData, kTitleGrower, kTitleGrower);
        Plain(titled);
        // A font for the title: four glyphs of 8 advancing 9.
        kltools::FontDesc font;
        // The name is what the title test hashes into the string's handle to pick this font.
        font.mName = "FONT_FLOWTEST";
        font.mTextureName = "FONT_FLOWTEST_PAGE";
        font.mLineHeight = 12;
        for (char16_t c : std::u16string(u"ABCD")) {
            kltools::FontGlyphDesc g;
            g.mCode = c, g.mWidth = 8, g.mHeight = 10, g.mAdvance = 9;
            font.mGlyphs.push_back(g);
        }
        // The font shares the bundle with the packages, so one Load brings in both.
        kltools::WriteFontChunk(mWriter, font);
    }
    void TearDown() override {
        // Screens go before the flows they report to.
        FEStateManager::SetRoot(nullptr);
        // A test that never called Load has an empty bundle and nothing to unload. The unload gets
        // the same address, size and name as the load did.
        if (!mBundle.empty()) UnloadChunks(Chunks(), int(mBundle.size()), "FRONTEND\\FLOWS.BUN");
        FEPackageManager::Shutdown();
        cFEng::ShutdownForTests();
        cFEng::Get().ResetForTests();
        // Events still queued could point at flows that are about to go, so they are dropped
        // rather than run.
        EventSys::ClearQueues(-1);
        gFEScreenFactory = FEScreenFactoryHooks{};
        FERenderObject::sSubmit = nullptr;
        // If a front-end manager exists, it gets its place as root back for whatever runs after
        // this test.
        if (FEManager::mInstance) FEStateManager::SetRoot(FEManager::mInstance);
        FECoreTest::TearDown();
    }
    // Compiles package text and appends it to the bundle being written. The engine's type library
    // is needed for this, so the engine must be initialised first. A failed assertion leaves only
    // this helper, with the parser's message in the test output.
    void Plain(const std::string& text) {
        std::vector<u8> bytes;
        std::string error;
        ASSERT_TRUE(kltools::WriteFngFromText(text, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
        mWriter.Chunk(FEPackageChunk::kPlain, kltools::FngPlainChunkPayload(bytes));
    }
    void Load() {
        // The bytes move into the fixture because the loaded chunks are addressed there; mBundle
        // must not be resized or freed until TearDown has unloaded it.
        mBundle = mWriter.Take();
        LoadChunks(Chunks(), int(mBundle.size()), "FRONTEND\\FLOWS.BUN");
    }
    bChunk* Chunks() { return reinterpret_cast<bChunk*>(mBundle.data()); }
    // Frames of the engine host and the event queue until nothing changes.
    void Pump(int frames = 12) {
        // The count is fixed: by default 12 frames of 1/60 second, or 0.2 seconds of engine time.
        // Pump(1) lets a test look at the stack between frames. The flush follows the frame, so
        // events posted during a frame are handled before the next.
        for (int i = 0; i < frames; ++i) {
            cFEng::Get().Service(1.0 / 60.0);
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // The screens on the engine's stack, bottom first.
    std::vector<std::string> Stack() {
        std::vector<std::string> names;
        // Nodes are linked through their base type, so each is cast back to the package it belongs
        // to.
        for (FEMinNode* n = cFEng::Get().GetEngine()->mPackages.GetHead(); n; n = n->mNext)
            names.push_back(static_cast<FEPackage*>(n)->GetName());
        return names;
    }
    // Lets a test check one kind of line without fixing the rest of the log around it.
    size_t Count(const std::string& s) const { return size_t(std::count(sLog.begin(), sLog.end(), s)); }

    // Declared first and so destroyed last, after the bundle; by then TearDown has already taken
    // it out of the root's place.
    Root mRoot;
    kltools::ChunkWriter mWriter;
    std::vector<u8> mBundle;
};

// A child flow let go of while it may still be on the call stack is deleted
// by the general queue, not when the deletion is asked for.
TEST_F(FlowTest, AChildLetGoOfLaterIsDeletedWhenTheQueueRunsNotWhenAsked) {
    Flow parent(nullptr, "parent");
    parent.SetChildManager(new Flow(&parent, "child"));
    sLog.clear();
    // With true the parent drops its pointer now and leaves the deletion to an event. A handler of
    // the child that is still running can therefore return into a live object.
    parent.DeleteChildManagers(true);
    EXPECT_EQ(parent.GetActiveChild(), nullptr) << "forgotten at once";
    EXPECT_TRUE(sLog.empty()) << sLog.front();
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(sLog, (std::vector<std::string>{"child deleted"}));
    // The event is registered, but it has no fire function, so it can be posted from code and not
    // built from data.
    const EventSys::EventDefinition* d = EventSys::Registry::LookupEvent(EventSys::Hash32("EDeleteChildManager"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mFire, nullptr) << "data cannot name a flow";
}

TEST_F(FlowTest, SwitchForwardLeavesOneScreenWithPopCountZeroOrOne) {
    Load();
    // Both counts must give the same result: the top screen kB is replaced by kC, and kA below it
    // stays.
    for (int popCount : {0, 1}) {
        mRoot.Push(kA, 1);
        Pump();
        mRoot.Push(kB, 2);
        Pump();
        ASSERT_EQ(Stack(), (std::vector<std::string>{kA, kB}));
        mRoot.SwitchForward(kC, 7, popCount);
        Pump();
        EXPECT_EQ(Stack(), (std::vector<std::string>{kA, kC})) << popCount;
        EXPECT_EQ(mRoot.GetCurrentState(), 7);
        EXPECT_STREQ(mRoot.GetPackageName(), kC);
        // The state is set before the screen is constructed; a handler that looks at the current
        // state while the screen arrives would otherwise act for the old one.
        EXPECT_EQ(sLog.back(), "root screen in state 7") << "the new screen arrives in the new state";
        cFEng::Get().QueuePackagePop(0);
        Pump();
    }
}

TEST_F(FlowTest, SwitchBackWithPopCountThreeLeavesThreeScreensOneAtATime) {
    Load();
    for (const char* p : {kA, kB, kC}) {
        mRoot.Push(p, 1);
        Pump();
    }
    ASSERT_EQ(mRoot.GetScreenCount(), 3);
    // The arguments are the new package, the new state and the number of screens to leave: three
    // go, then kD arrives in state 4.
    mRoot.SwitchBack(kD, 4, 3);
    // One leave at a time: each frame shows one screen fewer until the push.
    std::vector<size_t> depths;
    // One frame at a time, because a normal Pump would only show the final stack.
    for (int i = 0; i < 12; ++i) {
        Pump(1);
        depths.push_back(Stack().size());
    }
    EXPECT_EQ(Stack(), (std::vector<std::string>{kD}));
    EXPECT_EQ(mRoot.GetCurrentState(), 4);
    EXPECT_EQ(mRoot.GetScreenCount(), 1) << "three destroyed, one made";
    // A depth of 2 is recorded only if one screen left while the other two were still up; dropping
    // all three in one frame would skip it.
    EXPECT_NE(std::find(depths.begin(), depths.end(), 2u), depths.end()) << "the screens went one by one";
    EXPECT_NE(std::find(depths.begin(), depths.end(), 1u), depths.end());
}

TEST_F(FlowTest, ALeaveWithNothingToLeaveCompletesAtOnce) {
    Load();
    // With no package on the stack, no screen is destroyed and the state keeps its starting value
    // of 0.
    mRoot.PopBack(3);
    EXPECT_EQ(mRoot.GetCurrentState(), 0) << "the next state waits for a destroyed screen";
    // An error package is on the engine's stack without belonging to a flow, so it must not count
    // as a screen to leave.
    cFEng::Get().PushErrorPackage("FeBlackScreen.fng", 0, 0);
    Pump();
    sLog.clear();
    mRoot.PopBack(3); // only an error package is up: nothing below it to leave
    EXPECT_EQ(sLog, std::vector<std::string>{"root exit complete"}) << "the leave completes at once";
    EXPECT_EQ(Stack(), (std::vector<std::string>{"FeBlackScreen.fng"})) << "the error package stays";
}

TEST_F(FlowTest, ExitRemovesItsScreensThenTellsTheParentThenItself) {
    Load();
    mRoot.Push(kA, 1);
    Pump();
    Flow* child = new Flow(&mRoot, "child");
    // The second argument is the state the parent is in while the child runs.
    mRoot.PushChildManager(child, 5);
    child->Push(kB, 1);
    Pump();
    child->Push(kC, 2);
    Pump();
    ASSERT_EQ(child->GetScreenCount(), 2);
    // Screens of a child are counted by its ancestors too: one of the root's own plus two of the
    // child's makes 3.
    ASSERT_EQ(mRoot.GetScreenCount(), 3);
    sLog.clear();
    // The code 9 is handed to the parent's HandleChildFlowDone and appears in the log as "root
    // child done 9".
    child->Exit(9, true);
    Pump();
    EXPECT_EQ(Stack(), (std::vector<std::string>{kA})) << "both of the child's screens are gone";
    // Two completions for two screens, then the parent, then the child itself. The child can still
    // log its own line after the parent has been told, because its deletion waits for the queue.
    const std::vector<std::string> expected = {"child exit complete", "child exit complete", "root child done 9",
                                               "child flow done", "child deleted"};
    EXPECT_EQ(sLog, expected) << "one leave a screen; then the parent hears first; the event queue deletes the child";
    EXPECT_EQ(mRoot.GetChild(), nullptr);
    EXPECT_EQ(mRoot.GetScreenCount(), 1);
}

TEST_F(FlowTest, ExitAllTellsItselfThenTheParentsExitAllChain) {
    Load();
    Flow* child = new Flow(&mRoot, "child");
    mRoot.PushChildManager(child, 5);
    sLog.clear();
    child->ExitAll();
    // The order is the reverse of Exit: the child hears first, and the parent gets HandleExitAll
    // rather than HandleChildFlowDone, so no exit code is passed.
    EXPECT_EQ(sLog, (std::vector<std::string>{"child flow done", "root exit all"}));
    // Reading the child here is valid only because its deletion is still waiting in the queue;
    // after the flush below the pointer is dead.
    EXPECT_FALSE(child->IsActive());
    EventSys::Flush(EventSys::kQueueGeneral);
    EXPECT_EQ(sLog.back(), "child deleted") << "deleted only when the event queue runs";
}

TEST_F(FlowTest, AChildExitingWhileItsParentIsInStateNoneRestoresTheParentsState) {
    Load();
    mRoot.ChangeState(6);
    Flow* child = new Flow(&mRoot, "child");
    // State -1 stands for none: the root goes from 6 to -1 and keeps 6 as its previous state.
    mRoot.PushChildManager(child, -1);
    child->Exit(0, false);
    // The exit swaps the two back, so 6 is current again and -1 becomes the previous state.
    EXPECT_EQ(mRoot.GetCurrentState(), 6);
    EXPECT_EQ(mRoot.GetPreviousState(), -1);
    // Runs the pending deletion; TearDown clears the queue without running it, which would leak
    // the child.
    EventSys::Flush(EventSys::kQueueGeneral);
}

TEST_F(FlowTest, OptionHistoryRehighlightsTheStatesLastChoiceAndForgetsDeeperOnes) {
    struct Screen : MenuScreen {
        using MenuScreen::MenuScreen;
        // Records the hash instead of highlighting an option, so the screen needs no package and
        // no options.
        void SetInitialOptionUsingDescHash(int hash) override { mHashes.push_back(hash); }
        std::vector<int> mHashes;
    };
    ScreenConstructorData data{kA, nullptr, 0};
    Screen screen(&data);
    mRoot.ChangeState(1);
    // Each selection is stored with the state it was made in: 0x11 in state 1, 0x22 in state 2 and
    // 0x33 in state 3.
    mRoot.OnOptionSelected(0x11, 12);
    mRoot.ChangeState(2);
    mRoot.OnOptionSelected(0x22, 12);
    mRoot.ChangeState(3);
    mRoot.OnOptionSelected(0x33, 12);
    mRoot.ChangeState(4);
    mRoot.SetInitialOption(&screen);
    EXPECT_TRUE(screen.mHashes.empty()) << "nothing recorded for state 4: the screen keeps its own";
    EXPECT_EQ(mRoot.CountOptionHistory(), 3);
    // Going back to state 2 finds the second of three entries, uses it and drops it with
    // everything recorded after it, leaving only state 1's.
    mRoot.ChangeState(2);
    mRoot.SetInitialOption(&screen);
    EXPECT_EQ(screen.mHashes, std::vector<int>{0x22});
    EXPECT_EQ(mRoot.CountOptionHistory(), 1) << "state 3's choice and state 2's own are gone";
    mRoot.ChangeState(3);
    mRoot.SetInitialOption(&screen);
    // The choice made in state 3 went when state 2 was restored, so this second visit adds no
    // hash.
    EXPECT_EQ(screen.mHashes.size(), 1u);
}

TEST_F(FlowTest, PadButtonsAndReleasesReachTheirHandlers) {
    mRoot.OnPadButton(FEStateManager::kAccept);
    EXPECT_TRUE(sLog.empty()) << "button 12 pressed does nothing";
    mRoot.OnPadButtonRelease(FEStateManager::kAccept);
    // Accept acts on release, so holding the button down does not trigger it; the value passed on
    // is the button's number, 12.
    EXPECT_EQ(sLog, std::vector<std::string>{"root released 12"});
    // The number is taken from the button's name, the trigger and the generic release have values
    // of their own, and an unknown name gives kNone.
    EXPECT_EQ(FEStateManager::TranslateFEButtonHash(FEHashUpper("PAD_BUTTON7_RELEASED")), 7);
    EXPECT_EQ(FEStateManager::TranslateFEButtonHash(FEHashUpper("PAD_RTRIGGER")), FEStateManager::kRTrigger);
    EXPECT_EQ(FEStateManager::TranslateFEButtonHash(FEHashUpper("BUTTON_RELEASED")), FEStateManager::kGenericButton);
    EXPECT_EQ(FEStateManager::TranslateFEButtonHash(FEHashUpper("PAD_WHATEVER")), FEStateManager::kNone);
}

TEST_F(FlowTest, ScreensRouteNotificationsPortsAndSoundsToTheDeepestFlow) {
    Load();
    Flow* child = new Flow(&mRoot, "child");
    mRoot.PushChildManager(child, 1);
    // The child pushes the screen, but notifications start at the root and are passed down to the
    // deepest active flow, which is the child.
    child->Push(kA, 1);
    Pump();
    FEPackage* package = FEPackageManager::mInstance->FindPackage(kA);
    ASSERT_NE(package, nullptr);
    FEPackageScreen* screen = FEPackageManager::mInstance->FindScreen(kA);
    ASSERT_NE(screen, nullptr);
    sLog.clear();
    // Without an object the hash handed on is 0, hence "child left 0".
    screen->BaseNotify(FEHashUpper("PAD_LEFT"), nullptr, 0, 0, package);
    screen->BaseNotify(FEHashUpper("BUTTON_PRESSED"), nullptr, 0, 0, package);
    EXPECT_EQ(sLog, std::vector<std::string>{"child left 0"}) << "a button press without an object is ignored";

    // Port 3 is a marker: it survives only if the following notifications leave the port alone.
    FEManager::SetLastUsedFeJoyport(3);
    for (u32 mask : {0u, 0xFFu}) screen->BaseNotify(FEHashUpper("PAD_UP"), nullptr, mask, 0, package);
    EXPECT_EQ(FEManager::GetLastUsedFeJoyport(), 3) << "masks 0 and 0xFF name no port";
    // The mask holds one bit per port, so 0x02, bit 1, means port 1.
    screen->BaseNotify(FEHashUpper("PAD_UP"), nullptr, 0x02, 0, package);
    EXPECT_EQ(FEManager::GetLastUsedFeJoyport(), 1);

    // Static because the hook is a plain function pointer, so the lambda cannot capture a local;
    // it is cleared in case the test runs more than once.
    static std::vector<int> sPlayed;
    sPlayed.clear();
    Sim::gPresentationCalls.mPlayUISound = [](int trigger) { sPlayed.push_back(trigger); };
    screen->BaseNotifySound(FEHashUpper("PAD_ACCEPT"));
    EXPECT_EQ(sPlayed, std::vector<int>{}) << "no mapping: the trigger is -1 and the flow passes it on";
    child->mForced = 5;
    screen->BaseNotifySound(FEHashUpper("PAD_ACCEPT"));
    EXPECT_EQ(sPlayed, std::vector<int>{5}) << "the deepest flow decides the trigger";
    // mForced is still 5 here, so this also shows that silence is decided first.
    child->mSilence = true;
    screen->BaseNotifySound(FEHashUpper("PAD_ACCEPT"));
    EXPECT_EQ(sPlayed, std::vector<int>{5}) << "-1 from the flow plays nothing";
    // The hook is global and would otherwise go on collecting sounds from later tests.
    Sim::gPresentationCalls.mPlayUISound = nullptr;
}

TEST_F(FlowTest, TheWidescreenOptionSendsTheScreenShape) {
    Load();
    gTheDALManager.Init();
    for (int widescreen : {1, 0}) {
        // The option has to be served before the push, since the screen reads it as it comes up.
        ASSERT_TRUE(gTheDALManager.ServeInt(MenuScreen::kWidescreenOption, widescreen));
        sLog.clear();
        mRoot.Push(kD, 1);
        Pump();
        // The package answers SET_WIDESCREEN with PAD_START and SET_STANDARD with PAD_QUIT, so the
        // root's handler tells which message arrived. Counting one line ignores the others, such
        // as the screen's arrival.
        EXPECT_EQ(Count(widescreen ? "root start pressed" : "root quit pressed"), 1u) << widescreen;
        EXPECT_EQ(Count(widescreen ? "root quit pressed" : "root start pressed"), 0u) << widescreen;
        cFEng::Get().QueuePackagePop(0);
        Pump();
    }
    // The served value is global, so it is withdrawn before another test can read it.
    gTheDALManager.Unserve(MenuScreen::kWidescreenOption);
}

TEST_F(FlowTest, ATitleWithoutAFontLeavesTheGrower) {
    Load();
    cFEng::Get().QueuePackagePush("TITLED.fng");
    Pump();
    FEPackage* package = FEPackageManager::mInstance->FindPackage("TITLED.fng");
    FEObject* grower = FE::Object::FindObject("TITLED.fng", kTitleGrower);
    ASSERT_TRUE(package && grower);
    ScreenConstructorData data{"TITLED.fng", package, 0};
    // Built by hand over the pushed package, so RefreshTitleBar can be called directly at a chosen
    // moment.
    MenuScreen screen(&data);
    screen.RefreshTitleBar();
    EXPECT_EQ(grower->mFlags & FE::kFlagHidden, 0u) << "the title cannot be measured: the grower stays shown";
}

TEST_F(FlowTest, TheTitleGrowerEndsTenUnitsPastTheTitle) {
    Load();
    cFEng::Get().QueuePackagePush("TITLED.fng");
    Pump();
    FEPackage* package = FEPackageManager::mInstance->FindPackage("TITLED.fng");
    FEObject* title = FE::Object::FindObject("TITLED.fng", kTitleData);
    FEObject* grower = FE::Object::FindObject("TITLED.fng", kTitleGrower);
    ASSERT_TRUE(package && title && grower);
    // A string finds its font by the hash in its handle; without this the title cannot be
    // measured, which is the case the previous test covers.
    title->mHandle = FEHashUpper("FONT_FLOWTEST");
    FE::String::SetString(title, u"ABCD");
    // Starts far to the left so that a title which was not measured can be told from one whose
    // right edge is merely negative.
    float textRight = -1.0e30f, y = 0.0f;
    FE::Object::GetBottomRight(title, textRight, y);
    ASSERT_GT(textRight, -1.0e29f) << "the title is measured with its font";
    // The grower's left edge against the text's right edge: exactly 10 past
    // it, further (a shorter title) and nearer (a longer one).
    struct Case {
        float mGap;
        bool mShown;
        float mRight; // the grower's right edge after the refresh, from the text's
    } cases[] = {{10.0f, true, 10.0f + 50.0f}, {25.0f, false, 25.0f + 50.0f}, {4.0f, true, 10.0f}};
    // The grower is 50 wide. At gap 10 it already starts at the limit and keeps its right edge at
    // 60; at gap 25 it is hidden and left at 75; at gap 4 its right edge is pulled in to 10, so
    // its width becomes 6.
    for (const Case& c : cases) {
        // Visibility, size and position are set again for each case, because the refresh before
        // may have hidden or shrunk the grower.
        FE::Object::SetVisibility(grower, true);
        FE::Object::SetSize(grower, 50.0f, 20.0f);
        FE::Object::SetTopLeft(grower, textRight + c.mGap, 0.0f);
        ScreenConstructorData data{"TITLED.fng", package, 0};
        MenuScreen screen(&data);
        screen.RefreshTitleBar();
        float left = 0.0f, right = 0.0f;
        FE::Object::GetTopLeft(grower, left, y);
        FE::Object::GetBottomRight(grower, right, y);
        EXPECT_EQ((grower->mFlags & FE::kFlagHidden) == 0, c.mShown) << c.mGap;
        EXPECT_NEAR(left, textRight + c.mGap, 0.01f) << "the left edge stays";
        EXPECT_NEAR(right, textRight + c.mRight, 0.01f) << c.mGap;
    }
}

TEST_F(FlowTest, FactoryRowsAndWhoCountsTheirScreens) {
    EXPECT_EQ(ScreenFactoryTable::RowOf(FindScreenCreateData(FEHashUpper("FePostRaceMultiClass.fng"))), 98);
    // The name is hashed in upper case, so the spelling here finds the same row as
    // "FeBlackScreen.fng".
    EXPECT_EQ(ScreenFactoryTable::RowOf(FindScreenCreateData(FEHashUpper("feblackscreen.fng"))), 72);
    // A null result is a normal answer: the factory makes no menu screen for this package, just as
    // for a name it does not know.
    EXPECT_EQ(ScreenFactory(FEHashUpper("HUD_SingleRace.fng"), nullptr, 0), nullptr);
    EXPECT_EQ(ScreenFactory(FEHashUpper("NoSuchPackage.fng"), nullptr, 0), nullptr);
    EXPECT_EQ(FindScreenCreateData(FEHashUpper("NoSuchPackage.fng")), nullptr);

    Load();
    mRoot.Push(kA, 1);
    Pump();
    EXPECT_EQ(mRoot.GetScreenCount(), 1);
    // The last argument reaches the screen as its construction value; 1 makes the black screen
    // refuse the unplugged-controller message.
    cFEng::Get().PushErrorPackage("FeBlackScreen.fng", 0, 1);
    Pump();
    EXPECT_EQ(mRoot.GetScreenCount(), 1) << "an error package's screen is not a flow's";
    EXPECT_FALSE(IsUnplugErrorAllowedByAll()) << "the black screen made with 1 refuses the unplugged message";
    cFEng::Get().PopErrorPackage();
    Pump();
    EXPECT_EQ(mRoot.GetScreenCount(), 1);
    // One refusing screen is enough to block the message, so it is allowed again only once that
    // screen is destroyed and off the list.
    EXPECT_TRUE(IsUnplugErrorAllowedByAll());
}

TEST_F(FlowTest, PaintScreensFollowTheGameMode) {
    // Answers yes to a single chosen mode. It starts at -1, which matches none of the modes tried
    // below.
    struct Modes : Root {
        bool HandleIsGameMode(int mode) const override { return mode == mMode; }
        int mMode = -1;
    };
    Modes modes;
    FEStateManager::SetRoot(&modes);
    const u32 paint = FEHashUpper("FePaint.fng");
    EXPECT_EQ(ScreenFactory(paint, nullptr, 0), nullptr) << "no game mode 18-21";
    struct Case {
        int mMode, mA, mB;
    } cases[] = {{19, 115, 114}, {20, 155, 154}, {21, 115, 162}};
    // One package gives the same screen class with different slots: mode 19 uses 115 and 114, mode
    // 20 uses 155 and 154, mode 21 uses 115 and 162.
    for (const Case& c : cases) {
        modes.mMode = c.mMode;
        MenuScreen* screen = ScreenFactory(paint, nullptr, 0);
        auto* p = dynamic_cast<FECustomizePaint*>(screen);
        ASSERT_NE(p, nullptr) << c.mMode;
        EXPECT_EQ(p->mSlots[0], c.mA);
        EXPECT_EQ(p->mSlots[1], c.mB);
        // Called directly, the factory hands the screen to its caller, with no engine package to
        // destroy it.
        delete screen;
    }
    // Mode 18 uses the same package name but gets another screen class.
    modes.mMode = 18;
    MenuScreen* chooser = ScreenFactory(paint, nullptr, 0);
    EXPECT_NE(dynamic_cast<FeVinylColourChooser*>(chooser), nullptr);
    delete chooser;
    // Modes is a local object, so the root must point elsewhere before it goes out of scope.
    FEStateManager::SetRoot(&mRoot);
}

} // namespace
