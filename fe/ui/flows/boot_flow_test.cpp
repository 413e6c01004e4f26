// The boot flow over the sample disc's boot packages: its node list, the
// language screen's time-out, the splash's prompt and start rules, the
// bumper's skip delay, the start-up check's skip of node 1, the attract
// entry and the Home menu's release; the splash screen's framing; the main
// menu flow over "FeMainMenu.fng".
#include "data/dal_manager.h"
#include "fe/engine/fe_keyboard_input.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "fe/ui/flows/main_menu_flow.h"
#include "fe/ui/flows/press_start.h"
#include "fe/ui/flows/splash_screen.h"
#include "fe/ui/flows/strap_screen.h"
#include "fe/ui/wii_home_menu.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "save/memcard_savable.h"
#include "save/zqf_memcard.h"
#include "tools/fng/fng_disc_packages.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "fe/engine/localize.h"
#include "sim/events/event_allocator.h"
#include "tools/fng/fng_frontend_packages.h"
#include "tools/fng/fng_menu_packages.h"

namespace {

using WidgetTest::sNow;
using WidgetTest::sSounds;
// sNow counts in these ticks, the same 1/4000 s unit as a node's mTimerStart, so waits given in
// seconds are multiplied by this.
constexpr int kTicksPerSecond = 4000;

// The boot flow as the root's child, over the sample disc's packages.
class BootFlowTest : public WidgetTest::Fixture {
protected:
    // The widget fixture's set-up, with the event system made on the fresh
    // heap first (the flows' deferred deletions are events).
    void SetUp() override {
        // Calls FECoreTest::SetUp directly rather than the widget fixture's SetUp, because the
        // event system has to be made between the core set-up and StartFrontEnd.
        FECoreTest::SetUp();
        const EventSys::InitParameters p = EventSys::DefaultParameters();
        EventSys::Init(&p);
        StartFrontEnd();
        // The wall clock stands still unless a test moves sNow, so the seconds-based rules
        // (prompt, skip delay, time-outs) give the same result on every run.
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        // The hooks are globals. With all of them empty there is no language screen and no strap
        // notice, and the memory-card flow hands back 1 at once. A test installs what it needs
        // before it calls Boot.
        gFEFlowCalls = FEFlowCalls{};
        std::string error;
        kltools::ChunkWriter w;
        // Each text description is compiled to package bytes and wrapped in a chunk of its own.
        // The joined chunks are then loaded as one bundle, so the flows find their screens by file
        // name.
        for (const std::string& d : {std::string(kltools::kFngBlackScreen), kltools::FngSplashDescription(),
                                     kltools::FngAnimMenuDescription("FeMainMenu.fng"),
                                     kltools::FngAnimMenuDescription("LS_LangSelect.fng"),
                                     kltools::FngFeDialogDescription(), kltools::FngPressStartDescription(),
                                     kltools::FngStrapScreenDescription(), std::string(kltools::kFngAnyMovie)}) {
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        // The bytes are kept in a fixture member rather than a local, so the memory handed to
        // LoadChunks outlives SetUp.
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        // Player 0 sits on port 0, which matches the pad mask 1 that the tests send with their
        // messages.
        FEManager::SetPlayersJoystickPort(0, 0);
        mMovies.clear();
        // This only notes the name. The movie then counts as playing until the test calls
        // EndMovie, whereas an empty hook would finish every movie at once and the flow would not
        // stop on one.
        gFEStartMovie = [](const char* movie) { mMovies.push_back(movie); };
    }
    void TearDown() override {
        gFEStartMovie = nullptr;
        gFEFlowCalls = FEFlowCalls{};
        // Runs the deletions still waiting in the general queue while the front end they belong to
        // exists. The queues are cleared only afterwards.
        EventSys::Flush(EventSys::kQueueGeneral);
        gFEManagerCalls.mRealTimer = nullptr;
        EventSys::ClearQueues(-1);
        // Screens go before the flows they report to; each test's flows
        // start from a root of their own.
        FEStateManager::SetRoot(nullptr);
        WidgetTest::Fixture::TearDown();
        delete FEManager::mInstance;
        // Cleared because the pointer is static and would otherwise dangle into the next test.
        FEManager::mInstance = nullptr;
    }
    // Front-end updates of a 60th of a second each, the clock moved by seconds over them.
    void Pump(int frames = 2, float seconds = 0.0f) {
        // Two clocks run here: each update reports 1/60 s of frame time, while the wall clock
        // moves by the seconds asked for. With the default of 0 the frames pass and no timer
        // advances.
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            // The step is taken before the update, so that update already sees the new time.
            // Pump(6, 3.0f) adds 3 * 4000 / 6 = 2000 ticks per frame, 12000 in all. The cast drops
            // any fraction of a tick.
            sNow += int(seconds * kTicksPerSecond / float(frames));
            FEManager::mInstance->Update();
            // Deferred deletions run here, after each update. A flow that has finished can be gone
            // once Pump returns, so its state and exit code must be read before pumping.
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // Creates the flow, hands it to the manager as the boot child and runs two updates. With the
    // default hooks that is enough to pass the black screen and the start-up check and reach the
    // bumper.
    FEBootFlowStateManager* Boot(int entryPoint = 0) {
        mBoot = FEBootFlowStateManager::CreateInstance(FEManager::mInstance, entryPoint);
        FEManager::mInstance->PushChildManager(mBoot, FEManager::kStateBoot);
        Pump();
        return mBoot;
    }
    // Reads through mBoot, so it may be called only while the flow still exists.
    int State() const { return mBoot->GetCurrentState(); }
    // The movie node's end, as the player reports it.
    void EndMovie() {
        // The end is only noted by this call; the flow moves on in the tick of a later update,
        // hence the pump after it.
        FEStateManager::MovieComplete();
        Pump();
    }
    // Needs a node list whose only stops before the splash are the two movies. A failed ASSERT
    // here leaves this helper but not the calling test, which would carry on.
    void ToSplash() {
        Boot();
        EndMovie(); // the bumper
        EndMovie(); // the attract movie
        ASSERT_EQ(State(), FEBootFlowStateManager::kSplashShown);
        ASSERT_NE(SplashScreen::mInstance, nullptr);
    }
    // The flow may finish: it is deleted with the next pump.
    void Press(const char* message, bool pump = true) {
        // Goes to the splash screen as a message from pad mask 1 (port 0). Without a splash the
        // press is silently dropped. Pass pump as false when mBoot is to be inspected afterwards.
        if (SplashScreen::mInstance) SplashScreen::mInstance->NotificationMessage(FEHashUpper(message), nullptr, 1, 0);
        if (pump) Pump();
    }
    FEBootFlowStateManager* mBoot = nullptr;
    // Static because the movie hook is a plain function pointer: its lambda cannot capture the
    // fixture.
    static inline std::vector<std::string> mMovies;
};

TEST_F(BootFlowTest, NodesInOrderAndTheWalkToTheEnd) {
    Boot();
    std::vector<int> nodes;
    for (int i = 0; i < mBoot->CountNodes(); ++i) nodes.push_back(mBoot->NodeState(i));
    // The default list: black screen, start-up check, bumper, Home release, attract, splash, boot
    // check, end. The language and strap notice nodes are absent because their hooks are empty.
    EXPECT_EQ(nodes, (std::vector<int>{2, 3, 5, 7, 0, 10, 1, -1}));
    EXPECT_EQ(State(), FEBootFlowStateManager::kMoviePlaying);
    EXPECT_EQ(mMovies, (std::vector<std::string>{"Uq_Bumper"}));
    EndMovie();
    // One movie end leads straight to the next movie, so the Home release node between them passes
    // without waiting.
    EXPECT_EQ(mMovies.back(), "Attract");
    EndMovie();
    EXPECT_EQ(State(), FEBootFlowStateManager::kSplashShown);
    Pump(); // the package's first update
    const FEPackage* splash = FEPackageManager::mInstance->FindPackage("Splash.fng");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->mInputEnabled, 1) << "the package turns its input on";
}

TEST_F(BootFlowTest, SplashPromptAndStart) {
    // A record of each save file: start on the splash puts both back to their defaults.
    struct Record : Uq::Memcard::IMemcardSavable {
        // SaveData does nothing and LoadData just reports success, so a true mDefaulted can only
        // come from a DefaultData call.
        explicit Record(int file) : IMemcardSavable(file ? "BOOT_TEST_CAREER" : "BOOT_TEST_PROFILE", file) {}
        void SaveData(int) override {}
        bool LoadData(int) override { return true; }
        void DefaultData(int) override { mDefaulted = true; }
        bool mDefaulted = false;
    } profile(0), career(1);
    Uq::Memcard::ZqfMemcardInterface save;
    ToSplash();
    mPackage = "Splash.fng";
    FEObject* prompt = Find("START_CLICK");
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->mFlags & FE::kFlagHidden);
    Pump(6, 3.0f);
    EXPECT_TRUE(prompt->mFlags & FE::kFlagHidden) << "3 s: no prompt yet";
    // Emptied so that the later checks see only the sounds of the start presses, not those made on
    // the way to the splash.
    sSounds.clear();
    Press("PAD_START");
    EXPECT_EQ(State(), FEBootFlowStateManager::kSplashShown) << "start at 3 s is ignored";
    EXPECT_TRUE(sSounds.empty());
    EXPECT_FALSE(profile.mDefaulted || career.mDefaulted);
    // 3 s and 1 s make 16000 ticks, exactly kSplashPromptDelay, so this also checks that the limit
    // itself is enough to show the prompt.
    Pump(2, 1.0f);
    EXPECT_FALSE(prompt->mFlags & FE::kFlagHidden) << "the prompt after 4 s";
    // No pump: an accepted start moves the flow on and may finish it, and the checks below still
    // read mBoot.
    Press("PAD_START", false);
    EXPECT_NE(State(), FEBootFlowStateManager::kSplashShown);
    EXPECT_EQ(sSounds, (std::vector<int>{1}));
    EXPECT_TRUE(profile.mDefaulted && career.mDefaulted) << "the save data back to its defaults";
    EXPECT_TRUE(mBoot->IsUnplugMessageAllowed());
    EXPECT_FALSE(mBoot->IsBlackPolyShown());
    Pump();
}

TEST_F(BootFlowTest, BumperSkipDelayAndTheStartupCheck) {
    static int sCode = 1;
    gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int entry) -> FEStateManager* {
        return new FEExitAtOnceFlow(parent, entry == 4 ? sCode : 1, "memcard");
    };
    // Set on every run, since a static local keeps its value. The lambda can use it without a
    // capture for the same reason. Entry point 4 is the start-up check's, and its code 2 marks the
    // boot check as done.
    sCode = 2;
    Boot();
    ASSERT_EQ(State(), FEBootFlowStateManager::kMoviePlaying);
    EXPECT_TRUE(mBoot->IsBootCheckDone()) << "a start-up check ending with 2";
    Pump(2, 7.9f);
    // Sent through the manager, which passes it to the running flow, because no splash screen
    // exists yet for Press to notify.
    FEManager::mInstance->OnPadAccept();
    EXPECT_EQ(mBoot->GetCurrentNode()->mNodeState, FEBootFlowStateManager::kBumper) << "before 8 s nothing";
    Pump(2, 0.2f);
    FEManager::mInstance->OnPadAccept();
    // The total is now 7.9 + 0.2 = 8.1 s. The node is compared rather than State(), because the
    // bumper and the attract movie both report kMoviePlaying.
    EXPECT_EQ(mBoot->GetCurrentNode()->mNodeState, FEBootFlowStateManager::kAttract) << "after 8 s the bumper goes";
}

TEST_F(BootFlowTest, NodeOneAfterADoneCheckPassesToTheEnd) {
    gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int entry) -> FEStateManager* {
        return new FEExitAtOnceFlow(parent, entry == 4 ? 2 : 1, "memcard");
    };
    WiiHomeMenu home;
    // Must be in place before the walk reaches node 7, and is set back to null further down
    // because it points at a local object.
    WiiHomeMenu::mObj = &home;
    // 3 sets two lock-out bits. Releasing kStartupLockout (1) must leave the other, so 3 becomes 2
    // and not 0.
    home.Lockout(3);
    ToSplash();
    EXPECT_EQ(home.GetLockout(), 2u) << "node 7 released bit 1";
    WiiHomeMenu::mObj = nullptr;
    Pump(2, 4.0f);
    Press("PAD_START", false);
    EXPECT_EQ(mBoot->GetCurrentNode()->mNodeState, FEBootFlowStateManager::kEnd) << "node 1 passed straight to the end";
    // Exit code and node are read before the next pump, which may delete the flow. After that only
    // the manager is asked.
    EXPECT_EQ(mBoot->GetExitCode(), 0);
    Pump(4);
    EXPECT_EQ(FEManager::mInstance->GetCurrentState(), FEManager::kStateMainMenu) << "the main menu follows";
}

// With the notice on, the front end's strap notice comes over the black
// screen before the memory-card check; accept in its first second after it
// entered does nothing; once a later accept has made it leave, the flow pops
// it and goes on to the check and the bumper. (Its own 15 s leave is the
// screen's: StrapTest.)
TEST_F(BootFlowTest, TheStrapNoticeShowsOverTheBlackScreenAndTheFlowGoesOnOnceItLeaves) {
    gFEFlowCalls.mShowStrapNotice = [] { return true; };
    Boot();
    std::vector<int> nodes;
    for (int i = 0; i < mBoot->CountNodes(); ++i) nodes.push_back(mBoot->NodeState(i));
    // The notice adds node 6 right after the black screen; the rest of the list is the default
    // one.
    EXPECT_EQ(nodes, (std::vector<int>{2, 6, 3, 5, 7, 0, 10, 1, -1}));
    Pump(2);
    ASSERT_EQ(State(), FEBootFlowStateManager::kStrapNoticeShown);
    ASSERT_NE(FEWiiStrapScreen::sInstance, nullptr);
    EXPECT_TRUE(cFEng::Get().IsPackagePushed("FeBlackScreen.fng")) << "the black screen stays under it";
    const auto accept = [this] {
        // The screen is gone once it has been popped, so the instance is checked before each
        // message.
        if (FEWiiStrapScreen::sInstance)
            FEWiiStrapScreen::sInstance->NotificationMessage(FEHashUpper("PAD_ACCEPT"), nullptr, 1, 0);
        Pump(2);
    };
    // The waits add up: 0 s and 0.8 s fall within the notice's first second, and the 0.4 s after
    // the loop brings the total to 1.2 s, when accept works.
    for (float wait : {0.0f, 0.8f}) {
        Pump(4, wait);
        accept();
        EXPECT_EQ(State(), FEBootFlowStateManager::kStrapNoticeShown) << wait << " s after it entered";
    }
    EXPECT_TRUE(mMovies.empty());
    Pump(4, 0.4f);
    accept();
    Pump(6);
    EXPECT_EQ(FEWiiStrapScreen::sInstance, nullptr) << "the notice is popped";
    EXPECT_EQ(mMovies, (std::vector<std::string>{"Uq_Bumper"})) << "the check ran, the bumper plays";
    EXPECT_EQ(State(), FEBootFlowStateManager::kMoviePlaying);
}

TEST_F(BootFlowTest, EntryPointOneStartsWithTheAttractMovie) {
    Boot(1);
    // The list holds only the attract movie, which shows that this entry point plays no bumper
    // before it.
    EXPECT_EQ(mMovies, (std::vector<std::string>{"Attract"}));
    EXPECT_EQ(mBoot->GetCurrentNode()->mNodeState, FEBootFlowStateManager::kAttract);
}

TEST_F(BootFlowTest, LanguageScreenTimesOutWithTheLanguageKept) {
    gFEFlowCalls.mShowLanguageSelect = [] { return true; };
    Boot();
    ASSERT_EQ(State(), FEBootFlowStateManager::kLanguageShown);
    ASSERT_NE(LanguageSelectScreen::sInstance, nullptr);
    const int language = Localize::GetCurrentLanguage();
    Pump(2, 14.0f);
    EXPECT_EQ(State(), FEBootFlowStateManager::kLanguageShown);
    // 14 s lies under the 15 s limit and the further 2 s make 16 s. No pad is pressed, so the
    // screen can only have left through its time-out.
    Pump(4, 2.0f);
    EXPECT_NE(State(), FEBootFlowStateManager::kLanguageShown) << "it leaves by itself after 15 s";
    EXPECT_EQ(Localize::GetCurrentLanguage(), language);
}

TEST_F(BootFlowTest, SplashFramingByScreenShape) {
    for (int widescreen : {0, 1}) {
        // Served before the package is pushed, so the option already has its value when the screen
        // comes up. 1 expects the script WS_MOVIE, 0 expects STANDARD_LETTERBOX.
        ASSERT_TRUE(gTheDALManager.ServeInt(MenuScreen::kWidescreenOption, widescreen));
        mPackage = "Splash.fng";
        cFEng::Get().QueuePackagePush("Splash.fng");
        Pump();
        ASSERT_NE(SplashScreen::mInstance, nullptr);
        EXPECT_TRUE(FE::Object::IsScriptSet(Find("movie"), FEHashUpper(widescreen ? "WS_MOVIE" : "STANDARD_LETTERBOX")))
            << widescreen;
        for (const char* hidden : {"HD_GROUP", "XENON_ESRB", "START_CLICK"})
            EXPECT_TRUE(Find(hidden)->mFlags & FE::kFlagHidden) << hidden;
        // "MOVIE" hashes as the backdrop image "movie" does: the movie name
        // the screen gives it must not land in the image's texture handle.
        EXPECT_EQ(Find("MOVIE")->mType, FE_Image);
        EXPECT_EQ(Find("MOVIE")->mHandle, Find("START_BAR")->mHandle) << "both keep the white texture";
        // The screen is pushed here without a boot flow, so the test pops it itself. The pump lets
        // it go before the next pass pushes it again.
        cFEng::Get().QueuePackagePop(1);
        Pump();
        gTheDALManager.Unserve(MenuScreen::kWidescreenOption);
    }
}

// ---- The main menu flow ------------------------------------------------------------------

class MainMenuFlowTest : public BootFlowTest {
protected:
    void SetUp() override {
        BootFlowTest::SetUp();
        // These records are static, for the hooks' sake, and would otherwise carry over from the
        // test before.
        sHubEntries.clear();
        sLoadingOn.clear();
        sExit = 0;
        gFEFlowCalls.mCreateHubMapFlow = [](FEStateManager* parent, int entry) -> FEStateManager* {
            sHubEntries.push_back(entry);
            return new FEExitAtOnceFlow(parent, 2, "hub");
        };
        // Packs both arguments into one number so that a single comparison checks them: request 3
        // with direction 8 is stored as 308.
        gFEFlowCalls.mLoadingScreenOn = [](int request, int direction) { sLoadingOn.push_back(request * 100 + direction); };
        gFEFlowCalls.mExitTheGame = [] { ++sExit; };
        mPackage = "FeMainMenu.fng";
    }
    void TearDown() override {
        // gTheDALManager is shared by all tests, so values served by one must not reach the next.
        gTheDALManager.UnserveAll();
        BootFlowTest::TearDown();
    }
    FEMainStateManager* Menu(int entryPoint) {
        mMenu = new FEMainStateManager(FEManager::mInstance, entryPoint);
        FEManager::mInstance->PushChildManager(mMenu, FEManager::kStateMainMenu);
        Pump(10, 1.0f); // the rows animate in
        return mMenu;
    }
    static std::vector<int> Ids(const FEAnimMenuLevel* level) {
        std::vector<int> ids;
        // A missing level gives an empty list, so a comparison with expected ids fails cleanly
        // instead of reading through null.
        if (!level) return ids;
        auto& nodes = const_cast<FEAnimMenuLevel*>(level)->GetNodes();
        for (FETreeDataNode* n = nodes.GetHead(); n != nodes.EndOfList(); n = n->GetNext()) ids.push_back(n->mId);
        return ids;
    }
    FEMainStateManager* mMenu = nullptr;
    static inline std::vector<int> sHubEntries, sLoadingOn;
    static inline int sExit = 0;
};

TEST_F(MainMenuFlowTest, EntryPointThreeShowsTheTreeWithTheCareerPreview) {
    Menu(3);
    EXPECT_EQ(mMenu->GetCurrentState(), FEMainStateManager::kStateMenu);
    ASSERT_NE(FeMainMenu::mInstance, nullptr) << "no garage screen: the menu without a camera move";
    FeMainMenu* menu = FeMainMenu::mInstance;
    EXPECT_EQ(Ids(menu->GetCurrentLevel()), (std::vector<int>{24, 26, 27, 28}));
    EXPECT_EQ(menu->GetOptionHighlighted(), 24);
    EXPECT_EQ(Ids(menu->GetPreview()), (std::vector<int>{108, 110})) << "nothing loaded: load and new career";
    EXPECT_EQ(menu->GetTitleHash(), bStringHash("MAIN_MENU_TITLE"));
    menu->NotificationMessage(FEAnimMenu::kPadDown, nullptr, 1, 0);
    EXPECT_EQ(menu->GetOptionHighlighted(), 26);
    EXPECT_EQ(menu->GetPreview(), nullptr) << "the race day has no rows under it";
}

TEST_F(MainMenuFlowTest, LoadWithoutAProfileShowsTheDialogAndBackReturns) {
    Menu(3);
    // The option id goes straight to the flow, so the row need not be highlighted or even visible
    // on the current level.
    mMenu->HandleOptionSelected(108, FEStateManager::kGenericButton);
    EXPECT_EQ(mMenu->GetCurrentState(), FEMainStateManager::kStateNoProfile);
    Pump(4);
    EXPECT_NE(FEDialogScreen::GetInstance(), nullptr);
    sSounds.clear();
    mMenu->HandlePadBack();
    Pump(6);
    EXPECT_EQ(mMenu->GetCurrentState(), FEMainStateManager::kStateMenu);
    ASSERT_FALSE(sSounds.empty());
    EXPECT_EQ(sSounds.front(), 2) << "then the dialog's own leave sound";
}

TEST_F(MainMenuFlowTest, QuitDialogOnlyItsFirstButtonQuits) {
    Menu(3);
    // The order matters: button 2 must leave sExit at 0, and only then may button 1 raise it to 1.
    // The other way round, the count would already be 1 when button 2 is tried.
    for (int button : {2, 1}) {
        mMenu->HandleOptionSelected(30, FEStateManager::kGenericButton);
        ASSERT_EQ(mMenu->GetCurrentState(), FEMainStateManager::kStateQuitDialog);
        Pump(4);
        mMenu->HandleButtonPressed(FEDialogScreen::GetButtonHash(button));
        Pump(6);
        EXPECT_EQ(sExit, button == 1 ? 1 : 0) << button;
        EXPECT_EQ(mMenu->GetCurrentState(), FEMainStateManager::kStateMenu) << button;
    }
}

TEST_F(MainMenuFlowTest, ACareerThatCannotResumeStartsWithTheIntroAndExitsWithOne) {
    // Served before the menu flow is created, so 0 is already in place when option 107 is chosen
    // and the intro is played instead of a resume.
    ASSERT_TRUE(gTheDALManager.ServeInt(FEMainStateManager::kDalCanResumeCareer, 0));
    Menu(3);
    mMenu->HandleOptionSelected(107, FEStateManager::kGenericButton);
    EXPECT_EQ(mMenu->GetCurrentState(), FEMainStateManager::kStateIntroMovie);
    ASSERT_NE(mMenu->GetActiveChild(), nullptr);
    EXPECT_STREQ(mMenu->GetActiveChild()->GetFlowName(), "FEMoviesStateManager");
    EXPECT_STREQ(static_cast<FEMoviesStateManager*>(mMenu->GetActiveChild())->GetMovieName(), "fmv01_career_intro");
    // The sample disc's movie package: its movie ends as it loads (no player
    // yet). The menu then exits, its screen still to pop: it is still there.
    for (int frame = 0; frame < 8 && sLoadingOn.empty(); ++frame) Pump(1);
    EXPECT_EQ(mMenu->GetExitCode(), 1);
    EXPECT_EQ(FEManager::mInstance->mLoadingHint, 5);
    EXPECT_EQ(sLoadingOn, (std::vector<int>{308}));
}

TEST_F(MainMenuFlowTest, SpeedKingEntryWithoutAStartupHub) {
    // Only the resume value is 1. 6036 starts at 0, so the 1 read back below must have been
    // written by the flow.
    for (int id : {FEMainStateManager::kDalCanResumeCareer, FEMainStateManager::kDalHasStartupHub, 6036})
        ASSERT_TRUE(gTheDALManager.ServeInt(id, id == FEMainStateManager::kDalCanResumeCareer ? 1 : 0));
    // Does not use Menu, which would run ten updates. Everything checked below has to be true as
    // soon as the flow is pushed.
    mMenu = new FEMainStateManager(FEManager::mInstance, 31);
    FEManager::mInstance->PushChildManager(mMenu, FEManager::kStateMainMenu);
    int flag = 0;
    gTheDALManager.GetInt(6036, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(mMenu->GetEntryPoint(), 0);
    EXPECT_EQ(sHubEntries, (std::vector<int>{3}));
}

// ---- Press start ----------------------------------------------------------------------

TEST_F(BootFlowTest, PressStartClaimsTheSecondPad) {
    struct Step {
        const char* mMessage;
        int mPort;
        bool mActive;   // the flow still runs after it
        int mSecondPort; // player 1's port after it
    };
    // The steps run in order on one flow, so the port recorded by the second pad's start is still
    // 1 in the later steps. -1 means that player 1 has no port.
    const std::vector<Step> joined = {
        {"PAD_BUTTON5", 0, true, -1}, // the first player's button 5 changes nothing
        {"PAD_START", 1, true, 1},    // the second pad's start records its port only
        {"PAD_BACK", 1, true, 1},     // back from the second pad is ignored
        {"PAD_BUTTON5", 1, false, 1}, // its button 5 ends the flow with 1
    };
    // This run follows the joined one, which left player 1 on port 1, so the -1 expected here also
    // shows that the old port does not survive.
    const std::vector<Step> backed = {{"PAD_BACK", 0, false, -1}};
    for (const auto* steps : {&joined, &backed}) {
        auto* flow = new FEPressStartStateManager(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(flow, 30);
        Pump();
        ASSERT_NE(FePressStart::sInstance, nullptr);
        EXPECT_EQ(FEManager::mInstance->GetControllingPlayer(), 1);
        for (const Step& s : *steps) {
            // The pad is passed as a bit mask, not a port number: port 0 gives 1 and port 1 gives
            // 2.
            FePressStart::sInstance->NotificationMessage(FEHashUpper(s.mMessage), nullptr, 1u << s.mPort, 0);
            // A flow that is leaving may still count as active until its transition ends, so
            // kExiting is tested as well. Nothing is pumped between steps, which keeps the flow
            // pointer usable.
            EXPECT_EQ(flow->IsActive() && flow->GetTransition() != FEStateManager::kExiting, s.mActive) << s.mMessage << s.mPort;
            EXPECT_EQ(FEManager::GetPlayersJoystickPort(1), s.mSecondPort) << s.mMessage << s.mPort;
        }
        // Read before the pump below, which may delete the finished flow.
        EXPECT_EQ(flow->GetExitCode(), steps == &joined ? 1 : 0);
        if (steps == &backed) {
            EXPECT_EQ(FEManager::mInstance->GetControllingPlayer(), 0) << "back hands control to player 0";
        }
        Pump(4);
        EXPECT_EQ(FePressStart::sInstance, nullptr) << "its screen left with it";
    }
}

} // namespace
