// The pause menu over the sample disc's pause and dialog packages: the root
// each kind of race gets and the options it hides, the pauses refused at
// once, restart through the damaged-car repair, what each way out tells the
// game, writing a value and resetting a list that holds autosave, and the
// demonstration pause's assist question.
#include "fe/ingame/flows/pause_flow.h"

#include "data/dal_career.h"
#include "data/dal_career_commands.h"
#include "data/dal_game_source.h"
#include "data/dal_manager.h"
#include "data/dal_race_test_source.h"
#include "data/dal_vehicle_commands.h"
#include "fe/ingame/flows/loading_screens.h"
#include "fe/ingame/hud.h"
#include "fe/ingame/hud/hud_calls.h"
#include "fe/ingame/pre_race_matchup.h"
#include "fe/ui/flows/boot_flow.h"
#include "save/save_startup.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "messages/handler.h"
#include "messages/message_kinds.h"
#include "messages/message_ports.h"
#include "messages/message_system.h"
#include "sim/events/event_allocator.h"
#include "sim/iface/nis_test_support.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_menu_packages.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using WidgetTest::sNow;

// What the flow told the game.
struct GameLog {
    // Kept static because the hooks that fill it are captureless lambdas and can reach no fixture.
    // Calls stand in the order made, and the tests compare the whole list, so a call too many or
    // out of order fails as well. SetUp clears it, and a test that pauses more than once clears it
    // in between.
    static inline std::vector<std::string> sCalls;
    static inline int sRepairFlows = 0;
    static void Note(const std::string& call) { sCalls.push_back(call); }
};

// A child flow that stays until the test ends it.
class HeldFlow : public FEStateManager {
public:
    using FEStateManager::FEStateManager;
    // Neither pushes a screen nor exits, so the parent stays in its child state until End is
    // called and the test can look at it there.
    void Start() override {}
    // The code is what the parent gets in HandleChildFlowDone. For the repair flow 0 means restart
    // and 1 means stay in the menu.
    void End(int code) { Exit(code, false); }
};
// The flow the repair hook made last. The same pointer goes to the pause flow, so it is only
// borrowed here, and each new repair overwrites it.
HeldFlow* sHeld = nullptr;

// The event queues on the host heap: each test's start gives the previous
// queues back, and the game heap they would come from is reset between tests.
class HostQueues final : public EventSys::IAllocator {
public:
    void* Alloc(u32 size, const char*) override { return std::malloc(size); }
    void Free(void* block, u32, const char*) override { std::free(block); }
};
// Has static lifetime because the queues of one test are given back only when the next test
// starts, after the fixture that set them up is gone.
HostQueues sHostQueues;

// Each test sets the race through mRace and Serve, opens the menu with Pause, and drives it
// through the manager with Select, Answer and OnPadBack, as input would. Results are read from the
// flow's state, the menu's nodes, GameLog and the HUD flag.
class PauseFlowTest : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        // Calls FECoreTest's SetUp by name and not WidgetTest::Fixture's, although TearDown ends
        // in the latter. The engine, manager and screen factory are therefore brought up by the
        // lines below, in that order.
        FECoreTest::SetUp();
        EventSys::InitParameters p = EventSys::DefaultParameters();
        p.mAllocator = &sHostQueues;
        EventSys::Init(&p);
        InitFEngMemoryPool();
        cFEng::Get().ResetForTests();
        cFEng::Init();
        FEManager::Init();
        gFEngSystems = cFEngSystems{};
        // The front end's real timer reads this value, and Pump does not advance it, so the clock
        // stands at 4000 unless a test moves it.
        sNow = 4000;
        InstallScreenFactory();
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        gFEFlowCalls = FEFlowCalls{};
        gFEFlowCalls.mLoadingScreenOn = [](int r, int d) { GameLog::Note("loading " + std::to_string(r) + " " + std::to_string(d)); };
        // Emptied before the entries are set, so that entries not installed here, such as
        // mSkipFEDemo, start out empty whatever ran before.
        gFEPauseFlowCalls = FEPauseFlowCalls{};
        gFEPauseFlowCalls.mRestartRace = [] { GameLog::Note("restart"); };
        gFEPauseFlowCalls.mUnPause = [] { GameLog::Note("unpause"); };
        gFEPauseFlowCalls.mQuitToFE = [](int e, int l) { GameLog::Note("quit " + std::to_string(e) + " " + std::to_string(l)); };
        // The return type must be written out. The expression is a HeldFlow*, and a lambda
        // returning that would not convert to the hook's function pointer, which returns
        // FEStateManager*.
        gFEPauseFlowCalls.mCreateRepairFlow = [](FEStateManager* parent, DALCareerCommands::CarDamageInfoFromRace*) -> FEStateManager* {
            ++GameLog::sRepairFlows;
            return sHeld = new HeldFlow(parent);
        };
        GameLog::sCalls.clear();
        GameLog::sRepairFlows = 0;
        sHeld = nullptr;
        // Starts false so that a resume, which sets it to true, can be told from a quit, which
        // leaves it alone.
        FEngHud::sShouldCreateHUD = false;
        gTheDALManager.Init();
        DALRace::SetSource(&mRace);
        mRace.Add("Player");
        mRace.mParameters = true;
        // Type 1 is a race in which the best-line option is offered; the filter test changes it
        // row by row.
        mRace.mRaceType = 1;
        // Restart is hidden while the car crashes and also when the question has no answer, so a
        // plain 0 has to be served for option 48 to appear in the root.
        Serve(FEPauseStateManager::kDalIsCrashing, 0);
        std::string error;
        kltools::ChunkWriter w;
        for (const std::string& d : {kltools::FngAnimMenuDescription("FePauseMain.fng"), kltools::FngFeDialogDescription()}) {
            std::vector<u8> bytes;
            // Writing a package needs the engine's type library, which is why this comes after
            // cFEng::Init. A failed ASSERT leaves SetUp here, before the bundle is loaded.
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        // Held in a member and not in a local, since LoadChunks is given a pointer straight into
        // these bytes.
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        FEManager::SetPlayersJoystickPort(0, 0);
    }
    void TearDown() override {
        gFEPauseFlowCalls = FEPauseFlowCalls{};
        gFEFlowCalls = FEFlowCalls{};
        // Delivers what is still queued while the manager exists; it is deleted further down. The
        // hooks were emptied first, so a late event can no longer reach them.
        EventSys::Flush(EventSys::kQueueGeneral);
        gFEManagerCalls.mRealTimer = nullptr;
        EventSys::ClearQueues(-1);
        FEStateManager::SetRoot(nullptr);
        // The source is a member of this fixture and dies with it, so the global pointer to it has
        // to go first.
        DALRace::SetSource(nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces(); // before the heap they may hold goes
        WidgetTest::Fixture::TearDown();
        // The manager goes after the base's teardown, and the static pointer is nulled so that
        // nothing finds the deleted object.
        delete FEManager::mInstance;
        FEManager::mInstance = nullptr;
        FEngHud::sShouldCreateHUD = true;
    }
    // Takes the old value away first, so an id can be served again and again with new values. The
    // ASSERT returns from this helper only: a refusal fails the test, but the caller runs on.
    static void Serve(int id, int value) {
        gTheDALManager.Unserve(id);
        ASSERT_TRUE(gTheDALManager.ServeInt(id, value));
    }
    // Each frame updates the manager and then flushes the general queue, so events raised by one
    // update are handled before the next. The default of three frames is 3/60 = 0.05 s of
    // front-end time, enough here for a pushed screen or dialog to be up.
    void Pump(int frames = 3) {
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            FEManager::mInstance->Update();
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // Goes through CreateInstance, so the demonstration flow comes back when SkipFEDemo is on; it
    // derives from FEPauseStateManager, which keeps the cast valid. The manager holds the flow,
    // and mFlow is not cleared when it ends, so Running() tells whether it is still there.
    FEPauseStateManager* Pause() {
        mFlow = static_cast<FEPauseStateManager*>(FEPauseStateManager::CreateInstance(FEManager::mInstance));
        FEManager::mInstance->PushChildManager(mFlow, FEManager::kStatePause);
        Pump();
        return mFlow;
    }
    // Gives the ids of the level now shown, in list order, or an empty vector when there is no
    // menu. That is the root only while no sublevel has been entered.
    static std::vector<int> RootIds() {
        std::vector<int> ids;
        const FEAnimMenuLevel* root = FePauseMain::spInstance ? FePauseMain::spInstance->GetCurrentLevel() : nullptr;
        if (root == nullptr) return ids;
        bTList<FETreeDataNode>& nodes = const_cast<FEAnimMenuLevel*>(root)->GetNodes();
        // The list ends at EndOfList(), not at a null pointer.
        for (FETreeDataNode* n = nodes.GetHead(); n != nodes.EndOfList(); n = n->GetNext()) ids.push_back(n->mId);
        return ids;
    }
    // The pause flow is the manager's direct child, and a repair flow hangs below the pause flow,
    // so this stays true while a repair is under way.
    bool Running() const { return FEManager::mInstance->GetActiveChild() != nullptr; }
    // Does not pump. The flow changes state within the call, so a test can check the state at
    // once, but it must pump before answering the dialog that follows.
    static void Select(int id) {
        FEManager::mInstance->OnOptionSelected(u32(id), 0);
    }
    // Takes the button's position and turns it into the hash the dialog reports. In the restart
    // and quit questions 0 is no and 1 is yes; the assist question also has a button 2.
    void Answer(int button) {
        FEManager::mInstance->OnButtonPressed(FEDialogScreen::GetButtonHash(button));
        Pump();
    }

public: // the case tables set the race
    TestRaceSource mRace;
    FEPauseStateManager* mFlow = nullptr;
};

TEST_F(PauseFlowTest, EachKindOfRaceGetsItsRoot) {
    struct Case {
        const char* mRace;
        int mDDay, mPractice, mOnline;
        bool mBlueprint;
        std::vector<int> mRoot;
        bool mOnlineTitle;
    };
    // The first row sets all three flags and has a tunable car, yet gets the D-Day root without
    // the tuning entry 51: D-Day comes before practice and online. The two practice rows differ
    // only in the blueprint, which puts 51 between restart and options.
    const Case cases[] = {
        {"D-Day", 1, 1, 1, true, {47, 48, 50}, false},
        {"practice, tunable car", 0, 1, 0, true, {47, 48, 51, 50}, false},
        {"practice", 0, 1, 0, false, {47, 48, 50}, false},
        {"online", 0, 0, 1, false, {47}, true}, // its players' list is empty, restart not asked in the root
        {"race", 0, 0, 0, false, {47, 48, 50}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mRace);
        Serve(FEPauseStateManager::kDalDDayRace, c.mDDay);
        Serve(FEPauseStateManager::kDalPracticeRace, c.mPractice);
        Serve(FEPauseStateManager::kDalOnlineEvent, c.mOnline);
        Serve(DALIds::kCareerCar, 77);
        DALVehicleCommands::UnserveAllBlueprintInfo();
        // The car gets two blueprints. The first is always blank and only the second may carry the
        // active byte, so the tunable row passes only if the search goes on past the first.
        DALBlueprintInfo valid{};
        valid.mBytes[DALBlueprintInfo::kActiveByte] = c.mBlueprint ? 1 : 0;
        DALVehicleCommands::ServeBlueprintInfo(77, {DALBlueprintInfo{}, valid});
        // An empty hook would mean that no car is customizable. Car 77 is one in each row, which
        // leaves the active byte to decide.
        gFEPauseFlowCalls.mIsCustomizableCar = [](unsigned car) { return car == 77; };
        Pause();
        ASSERT_NE(FePauseMain::spInstance, nullptr);
        EXPECT_EQ(RootIds(), c.mRoot);
        // The menu's own title hash is the same in every row, online included. Only the label of
        // the title text object, read below, changes for an online race.
        EXPECT_EQ(FePauseMain::spInstance->GetTitleHash(), FEPauseStateManager::kTitle);
        const FEString* title = FE::String::FindString(FePauseMain::kPackage, FePauseMain::kTitleTextObject);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->mLabelHash, c.mOnlineTitle ? FEPauseStateManager::kOnlineTitle : FEPauseStateManager::kTitle);
        EXPECT_EQ(mFlow->IsOnline(), c.mOnline == 1);
        FEManager::mInstance->OnPadBack(); // resume
        Pump();
        EXPECT_FALSE(Running());
        EXPECT_TRUE(FEngHud::sShouldCreateHUD) << "resuming lets the HUDs come back";
        // Lowered again so that the next row has to raise it by its own resume.
        FEngHud::sShouldCreateHUD = false;
    }
    // The loop drops the blueprints before each row, so those of the last row are still served
    // here.
    DALVehicleCommands::UnserveAllBlueprintInfo();
}

// One menu stays open throughout and IsFiltered is asked anew for each row, so the answers must
// come from the race as it is now and not from what held when the menu was built.
TEST_F(PauseFlowTest, OptionsHiddenForTheRace) {
    Pause();
    struct Case {
        const char* mWhat;
        int mId;
        void (*mSet)(PauseFlowTest&);
        bool mHidden;
    };
    // The rows run in order and keep what earlier rows set, so they cannot be moved freely. The 90
    // % row needs the online event from the row above it, and the first photo-mode row changes
    // nothing because the HUD row has just set the split screen.
    const Case cases[] = {
        {"restart, car fine", 48, [](PauseFlowTest&) { Serve(FEPauseStateManager::kDalIsCrashing, 0); }, false},
        {"restart, crashing", 48, [](PauseFlowTest&) { Serve(FEPauseStateManager::kDalIsCrashing, 1); }, true},
        {"restart, no answer", 48, [](PauseFlowTest& t) {
             // With the value unserved and no race status to fall back on, the crash question gets
             // no answer, and restart is hidden as if the car were crashing.
             gTheDALManager.Unserve(FEPauseStateManager::kDalIsCrashing);
             t.mRace.mRaceStatus = false; // no racer to read
         }, true},
        {"best line, circuit", 200, [](PauseFlowTest& t) {
             // Puts back the race status the row above took away.
             t.mRace.mRaceStatus = true;
             t.mRace.mRaceType = 1;
         }, false},
        {"best line, type 0", 200, [](PauseFlowTest& t) { t.mRace.mRaceType = 0; }, true},
        {"best line, type 3", 200, [](PauseFlowTest& t) { t.mRace.mRaceType = 3; }, true},
        {"best line, type 16", 200, [](PauseFlowTest& t) { t.mRace.mRaceType = 16; }, true},
        {"best line, type 26", 200, [](PauseFlowTest& t) { t.mRace.mRaceType = 26; }, true},
        {"quit, offline at 95 %", 47, [](PauseFlowTest& t) {
             Serve(FEPauseStateManager::kDalOnlineEvent, 0);
             t.mRace.mRacers[0].mHudPercent = 95.0f;
         }, false},
        {"quit, online at 89.9 %", 47, [](PauseFlowTest& t) {
             Serve(FEPauseStateManager::kDalOnlineEvent, 1);
             t.mRace.mRacers[0].mHudPercent = 89.9f;
         }, false},
        {"quit, online at 90 %", 47, [](PauseFlowTest& t) { t.mRace.mRacers[0].mHudPercent = 90.0f; }, true},
        {"quit, online in hurry-up", 47, [](PauseFlowTest& t) {
             // Back down to 10 %, well under the 90 % limit, so that only the hurry-up can hide
             // the quit option in this row.
             t.mRace.mRacers[0].mHudPercent = 10.0f;
             gHudCalls.mRaceExists = [] { return true; };
             gHudCalls.mHurryUpRunning = [] { return true; };
         }, true},
        {"HUD options, split screen", 119, [](PauseFlowTest&) { Serve(14024, 1); }, true},
        {"photo mode, split screen", 49, [](PauseFlowTest&) {}, true},
        {"photo mode, one screen", 49, [](PauseFlowTest&) { Serve(14024, 0); }, false},
        {"the filter table", 139, [](PauseFlowTest&) {}, true},
        {"a wheel-only option", 116, [](PauseFlowTest&) {}, true},
        {"players, none", 52, [](PauseFlowTest&) {}, true},
    };
    // One row installs HUD hooks, and TearDown does not touch gHudCalls, so the old set is put
    // back at the end.
    const HudCalls savedHud = gHudCalls;
    for (const Case& c : cases) {
        c.mSet(*this);
        EXPECT_EQ(mFlow->IsFiltered(c.mId), c.mHidden) << c.mWhat;
    }
    gHudCalls = savedHud;
}

TEST_F(PauseFlowTest, APauseThatMayNotBeExitsAtOnce) {
    struct Case {
        const char* mWhat;
        void (*mSet)(bool on);
    };
    // Only its address is used, as a pointer that is not null. It is no object of the types it is
    // cast to, so the start of a pause may test these instance pointers but must not read through
    // them. Being static, it can be named in captureless lambdas.
    static int sDummy = 0;
    const Case cases[] = {
        {"matchup", [](bool on) {
             FEPreRaceMatchupStateManager::sInstance = on ? reinterpret_cast<FEPreRaceMatchupStateManager*>(&sDummy) : nullptr;
         }},
        {"memory card", [](bool on) {
             MemcardFlowPresence::sInstance = on ? reinterpret_cast<MemcardFlowPresence*>(&sDummy) : nullptr;
         }},
        {"loading screen", [](bool on) {
             LoadingScreenBase::sLoadingScreen = on ? reinterpret_cast<LoadingScreenBase*>(&sDummy) : nullptr;
         }},
        {"cinematic playing", [](bool on) {
             // Made by the call with true and deleted by the call with false. The pointer has to
             // outlast both calls, which a captureless lambda can manage only with a static.
             static NISTest::Cinematic* sPlaying = nullptr;
             if (on) sPlaying = new NISTest::Cinematic(true);
             else delete sPlaying;
         }},
    };
    for (const Case& c : cases) {
        c.mSet(true);
        Pause();
        // The obstacle is there while the flow starts and pumps, and is removed before the checks,
        // so each row meets its own obstacle alone.
        c.mSet(false);
        EXPECT_FALSE(Running()) << c.mWhat;
        EXPECT_EQ(FePauseMain::spInstance, nullptr) << c.mWhat << ": no menu";
        EXPECT_TRUE(FEngHud::sShouldCreateHUD) << c.mWhat << ": exit 0";
        FEngHud::sShouldCreateHUD = false;
    }
    {
        const NISTest::Cinematic stopped(false); // loaded, not playing: no reason to refuse
        Pause();
    }
    EXPECT_TRUE(Running()) << "nothing in the way";
    EXPECT_TRUE(FEManager::mInstance->IsGameMode(FEPauseStateManager::kGameModePause));
}

TEST_F(PauseFlowTest, RestartInADamagedCareerRaceRepairsFirst) {
    Serve(FEPauseStateManager::kDalEventHasDamage, 1);
    // 0 here means that the hub is not a challenge hub; the next restart test serves 1 for the
    // other case.
    Serve(14018, 0);
    Pause();
    // The flow creates and owns this record, so the damage can be set only once the pause is open.
    // It is read when the restart is confirmed.
    mFlow->GetDamage()->mDamageLevel = 2;
    Select(48);
    EXPECT_EQ(mFlow->GetCurrentState(), FEPauseStateManager::kStateRestartDialog);
    Pump();
    Answer(1);
    EXPECT_EQ(GameLog::sRepairFlows, 1);
    EXPECT_EQ(mFlow->GetCurrentState(), FEPauseStateManager::kStateRepair);
    EXPECT_TRUE(GameLog::sCalls.empty()) << "the restart waits for the repair";
    ASSERT_NE(sHeld, nullptr);
    sHeld->End(1); // stay in the menu
    Pump();
    EXPECT_EQ(mFlow->GetCurrentState(), FEPauseStateManager::kStateMain);
    EXPECT_TRUE(Running());
    Select(48);
    Pump();
    Answer(1);
    // This is a second repair flow. The first ended with the stay code, and the second yes made
    // the hook run again and overwrite sHeld.
    ASSERT_NE(sHeld, nullptr);
    sHeld->End(0); // repaired: restart
    Pump();
    EXPECT_EQ(GameLog::sCalls, (std::vector<std::string>{"restart"}));
    EXPECT_FALSE(Running());
}

// A career hub that repairs the player's car when asked.
class PauseRepairGame : public DALGameSource {
public:
    // Returns an address that is not null, so the career counts as having a current hub.
    DALHub_t GetCurrentHub() override { return &mHub; }
    // Only counts the request and reports success. It leaves the cash alone, so any drop in cash
    // seen below was made by the restart code.
    bool RepairPlayerCareerDamage(int) override {
        ++mRepairs;
        return true;
    }
    int mHub = 0;
    int mRepairs = 0;
};

TEST_F(PauseFlowTest, RestartInAChallengeHubOrAnUndamagedCarGoesStraightOn) {
    PauseRepairGame game;
    // The source is a local of this test and is taken out again on the last line, before it goes
    // out of scope.
    DALGame::SetSource(&game);
    // The challenge hub comes first, with a car at damage level 3: it is repaired with no flow and
    // 5000 - 1200 = 3800 is left. The second pass has no damage and keeps its 5000.
    for (int challenge : {1, 0}) {
        Serve(FEPauseStateManager::kDalEventHasDamage, 1);
        Serve(14018, challenge);
        // Served again in each pass because the first one spends from it.
        Serve(DALCareer::kCash, 5000);
        Pause();
        DALCareerCommands::CarDamageInfoFromRace& damage = *mFlow->GetDamage();
        damage.mDamageLevel = challenge ? 3 : 0;
        damage.mCash = 5000;
        damage.mRepairCost = 1200;
        damage.mHasOpponent = true;
        Select(48);
        Pump();
        Answer(1);
        EXPECT_EQ(GameLog::sRepairFlows, 0) << challenge;
        EXPECT_EQ(GameLog::sCalls, (std::vector<std::string>{"restart"})) << challenge;
        EXPECT_FALSE(Running());
        int cash = 0;
        gTheDALManager.GetInt(DALCareer::kCash, cash);
        if (challenge) {
            EXPECT_EQ(game.mRepairs, 1) << "the challenge hub's car is repaired without asking";
            EXPECT_EQ(cash, 5000 - 1200) << "paid in cash";
        } else {
            // The count runs over both passes, so 1 here is the repair of the first pass and none
            // was added.
            EXPECT_EQ(game.mRepairs, 1) << "an undamaged car is not repaired";
            EXPECT_EQ(cash, 5000);
        }
        GameLog::sCalls.clear();
    }
    DALGame::SetSource(nullptr);
}

TEST_F(PauseFlowTest, QuitAndItsAnswers) {
    Verude::Init();
    // Listens on the gameplay port and notes the reason in the same log as the hooks, so the order
    // between the message and the calls is checked too.
    const Verude::HHANDLER escaped = Verude::Handler::Create<MNotifyEscaped>(
        [](const MNotifyEscaped& m) { GameLog::Note("escaped " + std::to_string(m.GetReason())); }, Verude::kPortGameplay, 0);
    Pause();
    Select(47);
    EXPECT_EQ(mFlow->GetCurrentState(), FEPauseStateManager::kStateQuitDialog);
    Pump();
    Answer(0);
    EXPECT_EQ(mFlow->GetCurrentState(), FEPauseStateManager::kStateMain) << "no: back to the menu";
    EXPECT_TRUE(Running());
    Select(47);
    Pump();
    Answer(1);
    EXPECT_FALSE(Running());
    // Gameplay is told of the escape, and the menu leaves for the front end's entry point 3.
    EXPECT_EQ(GameLog::sCalls, (std::vector<std::string>{"loading 4 5", "unpause", "quit 3 0", "escaped 2"}));
    // Quitting leaves the flag down, whereas a resume raises it.
    EXPECT_FALSE(FEngHud::sShouldCreateHUD);

    GameLog::sCalls.clear();
    // In a D-Day race the quit shows no loading screen through the hook and sends no escape
    // message. It sets the manager's loading hint to 2.
    Serve(FEPauseStateManager::kDalDDayRace, 1);
    Pause();
    Select(47);
    Pump();
    Answer(1);
    EXPECT_EQ(GameLog::sCalls, (std::vector<std::string>{"unpause", "quit 3 0"})) << "a D-Day quit escapes nothing";
    EXPECT_EQ(FEManager::mInstance->mLoadingHint, 2);
    // Destroyed by hand so that it does not go on noting escapes after this test.
    Verude::Handler::Destroy(escaped);
}

TEST_F(PauseFlowTest, AValueIsWrittenAsAFloatElseAsAnInteger) {
    Pause();
    ASSERT_NE(FePauseMain::spInstance, nullptr);
    constexpr int kIntOnly = 14029; // an id that takes no float
    // Served as an integer only, so the attempt to write a float is refused and the flow falls
    // back to an integer. The DAL id travels as a float, which holds whole numbers of this size
    // exactly.
    Serve(kIntOnly, 7);
    mFlow->HandleWidgetValueChanged(500, float(kIntOnly));
    int v = -1;
    gTheDALManager.GetInt(kIntOnly, v);
    EXPECT_EQ(v, int(FePauseMain::spInstance->GetCurOptionValue())) << "refused as a float: written as an integer";
    constexpr int kBoth = 14031; // an id that takes a float and an integer alike
    Serve(kBoth, 7);
    ASSERT_TRUE(gTheDALManager.ServeFloat(kBoth, 7.5f));
    mFlow->HandleWidgetValueChanged(500, float(kBoth));
    float f = -1.0f;
    gTheDALManager.GetFloat(kBoth, f);
    gTheDALManager.GetInt(kBoth, v);
    EXPECT_EQ(f, FePauseMain::spInstance->GetCurOptionValue()) << "taken as a float";
    EXPECT_EQ(v, 7) << "and so not written again as an integer";
    for (int mute : {53, 64}) {
        // Serves 7 again because the first write changed this value; finding 7 afterwards then
        // shows that nothing was written.
        Serve(kIntOnly, 7);
        mFlow->HandleWidgetValueChanged(u32(mute), float(kIntOnly));
        gTheDALManager.GetInt(kIntOnly, v);
        EXPECT_EQ(v, 7) << "the mute entries write nothing";
    }
}

TEST_F(PauseFlowTest, ResettingAListWithAutosaveTurnsItOnAndSaves) {
    Pause();
    Serve(FEPauseStateManager::kDalAutosave, 0);
    // The nodes are made here and deleted at the end of the test. The flow changes their values
    // but does not take them over.
    bTList<FETreeDataNode> list;
    list.AddTail(new FETreeDataNode(145, "AUTOSAVE", FEPauseStateManager::kDalAutosave, FETreeDataNode::kNoLabelHash));
    mFlow->SetOptionsToDefaultValue(&list);
    int autosave = 0;
    gTheDALManager.GetInt(FEPauseStateManager::kDalAutosave, autosave);
    EXPECT_EQ(autosave, 1);
    EXPECT_EQ(list.GetHead()->mValue, 1.0f);
    EXPECT_TRUE(mFlow->IsSavePending());
    static int sSaves = 0;
    sSaves = 0;
    const FEFlowCalls before = gFEFlowCalls;
    // This memory-card flow ends as soon as it starts, so the save and the return to state 2 both
    // happen inside ChangeState, with no pumping. The counter is static because the hook can
    // capture nothing.
    gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int) -> FEStateManager* {
        ++sSaves;
        return new FEExitAtOnceFlow(parent, 0, "FEMemcardStateManager");
    };
    mFlow->ChangeState(2);
    EXPECT_FALSE(mFlow->IsSavePending());
    EXPECT_EQ(sSaves, 1) << "the next state change saves";
    EXPECT_EQ(mFlow->GetCurrentState(), 2) << "and comes back to the state it left";
    gFEFlowCalls = before;
    while (FETreeDataNode* n = list.RemoveHead()) delete n;
}

class DemoPauseTest : public PauseFlowTest {
protected:
    void SetUp() override {
        // Must run first: it empties gFEPauseFlowCalls, and a SkipFEDemo hook set before it would
        // be lost.
        PauseFlowTest::SetUp();
        gFEPauseFlowCalls.mSkipFEDemo = [] { return true; };
    }
};

TEST_F(DemoPauseTest, RestartAlwaysAsksTheAssistLevel) {
    Pause();
    // Pause() casts without checking, so the real type of the flow is confirmed here.
    ASSERT_NE(dynamic_cast<FEWiiDemoPauseStateManager*>(mFlow), nullptr);
    EXPECT_EQ(RootIds(), (std::vector<int>{48, 0}));
    Select(48);
    EXPECT_EQ(mFlow->GetCurrentState(), FEPauseStateManager::kStateRestartDialog);
    // Read before pumping, while the question is still waiting for its dialog screen to be built.
    const FEDialogConfig* asked = FEDialogScreen::GetWaitingConfig();
    ASSERT_NE(asked, nullptr) << "the assist question, not the plain restart question";
    Pump();
    EXPECT_TRUE(GameLog::sCalls.empty());
    // The third of the assist answers. Any plain yes or no dialog has no such position, and
    // choosing it leads on to the restart.
    Answer(2);
    EXPECT_EQ(GameLog::sCalls, (std::vector<std::string>{"restart"}));
    EXPECT_FALSE(Running());
}

// The assist question is reached in two ways, from its own entry in state 26 and from restart in
// the restart-dialog state. Back must return to the main state from both.
TEST_F(DemoPauseTest, BackFromTheAssistQuestionReturnsToTheTwoEntries) {
    Pause();
    Select(0);
    EXPECT_EQ(mFlow->GetCurrentState(), FEWiiDemoPauseStateManager::kStateAssistDialog);
    Pump();
    FEManager::mInstance->OnPadBack();
    Pump();
    EXPECT_EQ(mFlow->GetCurrentState(), FEPauseStateManager::kStateMain);
    EXPECT_TRUE(Running());
    EXPECT_EQ(RootIds(), (std::vector<int>{48, 0}));
    Select(48);
    Pump();
    FEManager::mInstance->OnPadBack();
    Pump();
    EXPECT_EQ(mFlow->GetCurrentState(), FEPauseStateManager::kStateMain);
    EXPECT_TRUE(GameLog::sCalls.empty()) << "backing out restarts nothing";
}

} // namespace
