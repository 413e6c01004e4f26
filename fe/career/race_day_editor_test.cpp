// The race-day editor on its sample packages over a fake game: slot choice,
// the settings rows, deleting a saved race day, the event lines and their
// editing, leaving, saving with the memory card's answers, and the race-day
// settings before a custom race day.
#include "data/dal_manager.h"
#include "data/dal_race_day_commands.h"
#include "data/dal_race_day_test_source.h"
#include "fe/career/race_day_editor.h"
#include "fe/career/race_day_events.h"
#include "fe/career/race_day_settings.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_host_interface.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "sim/events/event_allocator.h"
#include "tools/fng/fng_car_select_packages.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_frontend_packages.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using WidgetTest::sNow;
using WidgetTest::sSounds;
using Manage = FERaceDayManageStateManager;
using Editor = FERaceDayEventManageStateManager;
using Options = FERaceDayManageScreenOptions;
using Modes = FERaceDayEventManageModeScreenOptions;
// Runs the editor flows on real front-end packages, with a fake game and fake races as their data.
// The fixture loads the packages, serves the data and replaces the memory-card and car-select
// flows by ones that end at once with a code the test picks. Tests start the editor under a
// recording parent flow, call the pad handlers directly, and compare states, played sounds, object
// scripts and the slot records. Pushed screens and dialogs need Pump before their effects can be
// checked. The file-level variables outlive a test, so SetUp resets them.
constexpr int kTicksPerSecond = 4000;
constexpr uint32_t kTrackA = 0xA000;
constexpr uint32_t kSlotKey = 0xC00; // the hub key of slot 0

// One request for a memory-card flow. The record flags are copied when the flow is created, which
// lets a test check whether a slot was changed before or after the save was asked for.
struct MemcardCall {
    int mEntry;
    bool mSlotInUse; // slot 0's and 1's records as the save found them
    bool mSlot1InUse;
};
std::vector<MemcardCall> sMemcard;
// The code the next fake memory-card flow ends with. 1 is a successful save; tests set others
// before the answer that starts the flow.
int sMemcardCode = 1;
// The code the fake car choice ends with: 1 sends the player back to the event editor, 2 lets the
// race day go ahead.
int sCarSelectCode = 1;
std::vector<int> sCarSelectModes;
// The replacement flow creators capture nothing, so they reach the current fixture's game through
// this pointer. It is valid between SetUp and TearDown.
RaceDayGame* sGame = nullptr;

// Takes the career map's place as the parent of the flow under test. It starts nothing by itself
// and just notes that its child ended and with which code, so mDone staying false shows that the
// editor is still running.
class RaceDayRecorder : public FEStateManager {
public:
    explicit RaceDayRecorder(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
    void HandleChildFlowDone(int exitCode) override {
        mDone = true;
        mCode = exitCode;
    }
    bool mDone = false;
    int mCode = -1;
};

class RaceDayEditorTest : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        EventSys::InitParameters p = EventSys::DefaultParameters();
        // The event queues take their memory from the allocator the flow tests share.
        p.mAllocator = &FlowsTest::sHostQueues;
        EventSys::Init(&p);
        StartFrontEnd();
        // Front-end time is read from sNow, which Pump moves on, so timing does not depend on how
        // fast the test runs.
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        gFEFlowCalls = FEFlowCalls{};
        gTheDALManager.Init();
        std::string error;
        kltools::ChunkWriter w;
        // Each package is built from its text description and appended to one chunk bundle: the
        // black screen, the dialog and the editor's two screens.
        for (const std::string& d : {std::string(kltools::kFngBlackScreen), kltools::FngFeDialogDescription(),
                                     kltools::FngRaceDayCreationDescription(), kltools::FngRaceDayDefineEventsDescription()}) {
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        mBundle = w.Take();
        // The loader gets a pointer into mBundle, which is a fixture member and so outlives this
        // function.
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        FEManager::SetPlayersJoystickPort(0, 0);

        // Career hub 0x100 (unlocked) races on track A: a lap race, a single
        // run and a race of heats among the grip races, a drag race and a
        // hard one, a speed race; no drift. Then the five slots and the hub
        // a saved race day is played in.
        DALGame::SetSource(&mGame);
        DALRace::SetSource(&mRaces);
        sGame = &mGame;
        mGame.AddHub(0x100).mUnlocked = true;
        // Six hubs, 0xC00 to 0xC05: the first five are the slots that Slot(i) reaches, the sixth
        // is the one for playing.
        for (uint32_t i = 0; i < 6; ++i) mGame.AddHub(kSlotKey + i).mCustom = true;
        mGame.mCustomHubs = {1, 2, 3, 4, 5};
        // The order decides the indices tests pass to Define: 0x11 stands before 0x13, so within
        // type 10 the lap race is race 0 and the single run race 1.
        mGame.mEventKeys[0x100] = {0x11, 0x13, 0x17, 0x14, 0x15, 0x16};
        DALEventRace& lap = mRaces.Race(0x11, kTrackA, 10, 1);
        lap.mLooping = true, lap.mNumLaps = 3;
        mRaces.Race(0x13, kTrackA, 10, 2);
        mRaces.Race(0x17, kTrackA, 8, 5).mNumHeats = 3;
        mRaces.Race(0x14, kTrackA, 17, 3);
        mRaces.Race(0x15, kTrackA, 20, 3);
        mRaces.Race(0x16, kTrackA, 2, 4).mLooping = true;
        mGame.mCareer = true;
        // The base of the save name; saving slot 0 turns it into "Race Day 1".
        mGame.mStrings[DALRaceDayCommands::kSaveNameText] = "Race Day";

        sMemcard.clear();
        sMemcardCode = 1;
        sCarSelectCode = 1;
        sCarSelectModes.clear();
        gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int entry) -> FEStateManager* {
            // Recorded at creation, before the fake flow ends, so the flags show the records as a
            // real save would have met them.
            sMemcard.push_back({entry, sGame->mRecords[kSlotKey].mInUse, sGame->mRecords[kSlotKey + 1].mInUse});
            return new FEExitAtOnceFlow(parent, sMemcardCode, "memcard");
        };
        // Keeps the requested mode for the test to check, then ends with the chosen code without
        // showing a screen.
        gFERaceDayEventCalls.mCreateCarSelect = [](FEStateManager* parent, int mode, u32, int) -> FEStateManager* {
            sCarSelectModes.push_back(mode);
            return new FEExitAtOnceFlow(parent, sCarSelectCode, "car select");
        };
    }
    void TearDown() override {
        // The replaced creators refer to file-level state and to sGame, so the defaults are
        // restored before the game goes away.
        gFERaceDayEventCalls = FERaceDayEventCalls{};
        gFEFlowCalls = FEFlowCalls{};
        EventSys::Flush(EventSys::kQueueGeneral);
        gFEManagerCalls.mRealTimer = nullptr;
        EventSys::ClearQueues(-1);
        // The flows are dropped while the front end and the data sources still exist; the sources
        // are detached further down and the manager is deleted last.
        FEStateManager::SetRoot(nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
        // mGame and mRaces are members of the fixture, so the global sources must let go of them
        // before it is destroyed.
        DALGame::SetSource(nullptr);
        DALRace::SetSource(nullptr);
        sGame = nullptr;
        WidgetTest::Fixture::TearDown();
        delete FEManager::mInstance;
        FEManager::mInstance = nullptr;
    }
    // Runs whole front-end frames. Each adds 4000 / 60 = 66 ticks in integer arithmetic, updates
    // the manager and then delivers the queued events, so six frames move time on by 396 ticks.
    void Pump(int frames = 6) {
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            sNow += kTicksPerSecond / 60;
            FEManager::mInstance->Update();
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // The editor as the career map starts it, its screen built.
    void Start(int entry, int slot) {
        // Builds the chain manager, recorder, wrapper; the wrapper then pushes the managing flow
        // itself. The pump lets the screen be constructed, which takes that flow out of
        // kStateStarting.
        mRecorder = new RaceDayRecorder(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(mRecorder, FEManager::kStateMainMenu);
        mRecorder->PushChildManager(FERaceDayStateManager::Create(mRecorder, entry, slot), 0);
        Pump();
        // Sounds from opening are dropped, so a test's expected list holds just what its own
        // presses caused.
        sSounds.clear();
    }
    static Manage* M() { return Manage::sInstance; }
    static Editor* E() { return Editor::sInstance; }
    static int MState() { return M()->GetCurrentState(); }
    static int EState() { return E()->GetCurrentState(); }
    static FEObject* Object(const char* package, const char* name) { return FE::Object::FindObject(package, FEHashUpper(name)); }
    static FEObject* Creation(const char* name) { return Object(Manage::kPackage, name); }
    static FEObject* Events(const char* name) { return Object(Editor::kPackage, name); }
    static bool Set(FEObject* object, const char* script) { return FE::Object::IsScriptSet(object, FEHashUpper(script)); }
    // A missing object gives 0, so a wrong name fails the comparison with a text hash. The cast
    // requires that the object is a string.
    static u32 LabelOf(FEObject* object) { return object ? static_cast<FEString*>(object)->mLabelHash : 0; }
    // Button 0 is No and button 1 is Yes. The flow gets the hash directly, and the pump carries
    // out the pushes and pops that follow.
    void Answer(FEStateManager* flow, int button) {
        flow->HandleButtonPressed(FEDialogScreen::GetButtonHash(button));
        Pump();
    }
    // From slot choice on an empty slot: the settings with the difficulty, then the event editor.
    void OpenEventEditor(int difficulty = 1) {
        M()->HandlePadAccept(); // settings, row 0
        M()->HandlePadDown();
        M()->HandlePadDown(); // row 2: difficulty
        // Difficulties count from 1 and list entries from 0, so difficulty 3 takes two presses and
        // ends on entry 2.
        for (int d = 1; d < difficulty; ++d) M()->HandlePadRight(0);
        // Accept leaves the settings from any row, so row 3 need not be visited.
        M()->HandlePadAccept(); // the define-events button
        M()->HandlePadAccept();
        Pump();
        // A failed ASSERT inside a helper returns from the helper alone; the calling test carries
        // on.
        ASSERT_NE(E(), nullptr);
        sSounds.clear();
    }
    // Edits the current line to these indices and confirms it.
    static void Define(int mode, int type, int race, int length) {
        // Accept opens the line for editing and the last Accept confirms it. The presses count
        // from the values the line already holds, so the arguments equal indices on a new add
        // line, which starts at 0. Afterwards the cursor stands on the next add line, or on the
        // finish button after the eighth event.
        E()->HandlePadAccept();
        for (int i = 0; i < mode; ++i) E()->HandlePadRight(0);
        E()->HandlePadDown();
        for (int i = 0; i < type; ++i) E()->HandlePadRight(0);
        E()->HandlePadDown();
        for (int i = 0; i < race; ++i) E()->HandlePadRight(0);
        E()->HandlePadDown();
        for (int i = 0; i < length; ++i) E()->HandlePadRight(0);
        E()->HandlePadAccept();
    }
    DALHubRecord& Slot(int i) { return mGame.mRecords[kSlotKey + uint32_t(i)]; }
    // Writes the record directly, without going through the editor. Call it before Start, because
    // the managing flow reads all slots in its constructor.
    void SaveSlot(int i) {
        DALHubRecord& r = Slot(i);
        r.mInUse = true;
        r.mTrack = kTrackA, r.mDifficulty = 3, r.mRepairMarkers = 2, r.mChallenge = true;
        r.mEventCount = 2;
        r.mEvents[0] = {0x11, 4, 1};
        r.mEvents[1] = {0x14, 1, 1};
        std::strcpy(r.mSaveName, "Race Day 1");
    }

    RaceDayGame mGame;
    RaceDayRaces mRaces;
    RaceDayRecorder* mRecorder = nullptr;
};

// ---- Slots ---------------------------------------------------------------------------

TEST_F(RaceDayEditorTest, WithoutASlotTheEditorChoosesSlotsFromTheFirstAndWithOneItShowsItsSettings) {
    // Slot 7 lies outside the five slots and is treated as -1, so it opens slot choice on slot 0
    // just as no slot does.
    const struct {
        int mSlot, mState, mShown;
    } cases[] = {{-1, Manage::kStateSlots, 0}, {3, Manage::kStateSettings, 3}, {7, Manage::kStateSlots, 0}};
    for (const auto& c : cases) {
        Start(0, c.mSlot);
        ASSERT_NE(M(), nullptr);
        EXPECT_EQ(MState(), c.mState) << c.mSlot;
        EXPECT_EQ(M()->GetCurrentSlot(), c.mShown) << c.mSlot;
        // A new screen has row -1 until EnableSetting runs, which happens on entering the settings
        // but not in slot choice.
        EXPECT_EQ(FERaceDayManageScreen::spInstance->GetCurrentRow(), c.mState == Manage::kStateSettings ? 0 : -1);
        M()->HandlePadBack();
        // From the settings the first Back returns to slot choice and a second one is needed to
        // end the flow.
        if (c.mState == Manage::kStateSettings) M()->HandlePadBack();
        Pump();
        EXPECT_TRUE(mRecorder->mDone) << c.mSlot;
        EXPECT_EQ(mRecorder->mCode, 1) << "backing out of slot choice ends the editor with 1";
    }
}

TEST_F(RaceDayEditorTest, SlotChoiceRefusesLeftOfTheFirstSlotAndRightOfTheLast) {
    Start(0, -1);
    M()->HandlePadLeft(0);
    EXPECT_EQ(sSounds, std::vector<int>{22});
    EXPECT_EQ(M()->GetCurrentSlot(), 0);
    EXPECT_TRUE(Set(Creation("SLOT_ARROW_LEFT"), "UNHIGHLIGHT"));
    // Four presses go from slot 0 to slot 4; the fifth, on the next line, is refused with 23 and
    // leaves the slot alone.
    for (int i = 0; i < 4; ++i) M()->HandlePadRight(0);
    M()->HandlePadRight(0);
    EXPECT_EQ(sSounds, (std::vector<int>{22, 8, 8, 8, 8, 23}));
    EXPECT_EQ(M()->GetCurrentSlot(), 4);
    EXPECT_EQ(MState(), Manage::kStateSlots);
    EXPECT_TRUE(Set(Creation("SLOT_ARROW_RIGHT"), "UNHIGHLIGHT"));
    EXPECT_TRUE(Set(Creation("SLOT_ARROW_LEFT"), "HIGHLIGHT"));
}

TEST_F(RaceDayEditorTest, UpOnTheFirstSettingReturnsToSlotsAndDownOnTheLastReachesTheDefineEventsButton) {
    Start(0, -1);
    M()->HandlePadAccept();
    ASSERT_EQ(MState(), Manage::kStateSettings);
    M()->HandlePadUp();
    EXPECT_EQ(MState(), Manage::kStateSlots);
    M()->HandlePadDown(); // an empty slot: Down opens its settings too
    ASSERT_EQ(MState(), Manage::kStateSettings);
    for (int row = 1; row <= 3; ++row) {
        M()->HandlePadDown();
        EXPECT_EQ(FERaceDayManageScreen::spInstance->GetCurrentRow(), row);
        // After moving down to row index 1, the row left behind is index 0, whose object is
        // UNDER_SCROLL_1, so the loop counter names the previous row.
        EXPECT_TRUE(Set(Creation(row == 1 ? "UNDER_SCROLL_1" : row == 2 ? "UNDER_SCROLL_2" : "UNDER_SCROLL_3"), "UNHIGHLIGHT"));
    }
    EXPECT_EQ(MState(), Manage::kStateSettings);
    M()->HandlePadDown();
    EXPECT_EQ(MState(), Manage::kStateEventsButton);
    EXPECT_TRUE(Set(Creation("DEFINE_EVENTS_BUTTON"), "HIGHLIGHT"));
    M()->HandlePadDown();
    // Accept 1, Up 6, Down into the settings 5, three row moves 5, Down to the button 5, and the
    // refused Down 20.
    EXPECT_EQ(sSounds, (std::vector<int>{1, 6, 5, 5, 5, 5, 5, 20}));
    M()->HandlePadUp();
    EXPECT_EQ(MState(), Manage::kStateSettings) << "Up from the button of an empty slot: its settings";
}

TEST_F(RaceDayEditorTest, OnlyARowOfSeveralEntriesLightsAnArrowAndPlayMode2OffersOneRepairMarkerValue) {
    Start(2, -1); // play mode 2
    M()->HandlePadAccept();
    // Row 0: the one track; row 1: two kinds; row 3: one repair-marker value.
    EXPECT_FALSE(Set(Creation("SCROLL_ARROW_LEFT_1"), "ACTIVE"));
    EXPECT_FALSE(Set(Creation("SCROLL_ARROW_RIGHT_1"), "ACTIVE"));
    // The single track cannot be changed, so this press is refused and gives the first 23 in the
    // list at the end.
    M()->HandlePadRight(0);
    M()->HandlePadDown();
    EXPECT_TRUE(Set(Creation("SCROLL_ARROW_RIGHT_2"), "ACTIVE"));
    EXPECT_FALSE(Set(Creation("SCROLL_ARROW_LEFT_2"), "ACTIVE"));
    // With two kinds, one step reaches the last entry: the left arrow lights and the right one
    // goes out.
    M()->HandlePadRight(0);
    EXPECT_TRUE(Set(Creation("SCROLL_ARROW_LEFT_2"), "ACTIVE"));
    EXPECT_TRUE(Set(Creation("SCROLL_ARROW_RIGHT_2"), "INACTIVE"));
    M()->HandlePadDown();
    M()->HandlePadDown();
    const Options& slot = M()->Current();
    // Play mode 2 leaves one value on the repair-marker row, which is why the row also has a
    // description of its own.
    ASSERT_EQ(slot.mLists[Options::kRepairMarkers].mCount, 1);
    EXPECT_EQ(slot.mLists[Options::kRepairMarkers].mOptions[0].mLabelHash, DALRaceDayCommands::kNoRepairMarkersText);
    EXPECT_FALSE(Set(Creation("SCROLL_ARROW_LEFT_4"), "ACTIVE"));
    EXPECT_FALSE(Set(Creation("SCROLL_ARROW_RIGHT_4"), "ACTIVE"));
    EXPECT_EQ(LabelOf(Creation("DESCRIPTION_TEXT")), FERaceDayManageScreen::kTextOneMarkerDescription);
    M()->HandlePadRight(0);
    M()->HandlePadLeft(0);
    // Accept 1, refused Right 23, Down 5, Right 8, two Downs 5, then Right and Left on the
    // one-value row refused with 23 and 22.
    EXPECT_EQ(sSounds, (std::vector<int>{1, 23, 5, 8, 5, 5, 23, 22}));
}

TEST_F(RaceDayEditorTest, AFilledSlotShowsItsSavedValuesAcceptAsksToDeleteItAndButton5DoesNothing) {
    SaveSlot(1);
    Start(0, -1);
    M()->HandlePadRight(0);
    const Options& slot = M()->Current();
    ASSERT_EQ(slot.mInUse, 1);
    for (int r = 0; r < Options::kNumLists; ++r) {
        // A filled slot's lists hold just the saved value, so there is nothing to choose between.
        ASSERT_EQ(slot.mLists[r].mCount, 1) << "row " << r;
        const std::string name = "SCROLL_DATA_" + std::to_string(r + 1);
        EXPECT_EQ(LabelOf(Creation(name.c_str())), slot.mLists[r].mOptions[0].mLabelHash) << "row " << r;
    }
    EXPECT_TRUE(Set(Creation("SLOT_2_SUB"), "FILLED"));
    EXPECT_TRUE(Set(Creation("SLOT_1_SUB"), "AVAILABLE"));
    // The saved race day has two events, so group 2 is the last one shown and group 3 the first
    // one hidden.
    EXPECT_TRUE(Set(Creation("EVENT_GROUP_2"), "SHOW"));
    EXPECT_TRUE(Set(Creation("EVENT_GROUP_3"), "HIDE"));
    sSounds.clear();
    M()->HandlePadButton(5);
    M()->HandlePadDown();
    Pump();
    EXPECT_EQ(E(), nullptr) << "no event editor for a filled slot";
    EXPECT_EQ(MState(), Manage::kStateSlots);
    // Two presses but one sound: 20 is the refused Down, which shows that button 5 stayed silent.
    EXPECT_EQ(sSounds, std::vector<int>{20});
    M()->HandlePadAccept();
    Pump();
    EXPECT_EQ(MState(), Manage::kStateDeleteDialog);
}

// ---- Deleting ------------------------------------------------------------------------

TEST_F(RaceDayEditorTest, NoKeepsTheSlotAndYesEmptiesItBeforeTheSaveWhateverTheMemoryCardAnswers) {
    {
        // Answering No must leave both the record and the memory card alone. The block ends by
        // backing out so that the loop below starts a new editor.
        SaveSlot(1);
        Start(0, -1);
        M()->HandlePadRight(0);
        M()->HandlePadAccept();
        Pump();
        Answer(M(), 0);
        EXPECT_EQ(MState(), Manage::kStateSlots);
        EXPECT_TRUE(Slot(1).mInUse) << "No leaves the record";
        EXPECT_TRUE(sMemcard.empty());
        M()->HandlePadBack();
        Pump();
    }
    // Mend: codes other than 1 and 2 (the save's failures) come back to slot choice as they do.
    for (int code : {1, 2, 3, 4, 6, 7}) {
        // The round before emptied the slot, so it is filled again for each code.
        SaveSlot(1);
        sMemcard.clear();
        sMemcardCode = code;
        Start(0, -1);
        M()->HandlePadRight(0);
        M()->HandlePadAccept();
        Pump();
        Answer(M(), 1);
        ASSERT_EQ(sMemcard.size(), 1u) << code;
        EXPECT_EQ(sMemcard[0].mEntry, Manage::kMemcardSave);
        // The flag was taken when the save flow was created, so false here proves the order and
        // not just the final result.
        EXPECT_FALSE(sMemcard[0].mSlot1InUse) << "the record is emptied before the save, code " << code;
        ASSERT_NE(M(), nullptr);
        EXPECT_EQ(MState(), Manage::kStateSlots) << code;
        EXPECT_EQ(M()->Current().mInUse, 0) << code;
        // The slot marker and the events button show that the screen was redrawn from the record
        // read again, not from the old options.
        EXPECT_TRUE(Set(Creation("SLOT_2_SUB"), "AVAILABLE")) << code;
        EXPECT_TRUE(Set(Creation("DEFINE_EVENTS_BUTTON"), "SHOW")) << code;
        M()->HandlePadBack();
        Pump();
    }
}

// ---- Event lines ---------------------------------------------------------------------

TEST_F(RaceDayEditorTest, TheEventEditorOpensWithTheAddLineAloneHighlightedAndNoFinishButton) {
    Start(0, -1);
    OpenEventEditor();
    EXPECT_EQ(EState(), Editor::kStateLines);
    EXPECT_EQ(E()->Count(), 0);
    EXPECT_EQ(E()->Index(), 0);
    EXPECT_TRUE(Set(Events("EVENT_LIST_DATA_1"), "HIGHLIGHT"));
    EXPECT_EQ(LabelOf(Events("EVENT_LIST_DATA_1")), FERaceDayEventManageScreen::kTextAddEvent);
    EXPECT_FALSE(Set(Events("EVENT_GROUP_2"), "SHOW"));
    EXPECT_FALSE(Set(Events("SAVE_RACE_DAY_GROUP"), "SHOW"));
    // With no events there is no finish button to go down to, and no line above the first.
    E()->HandlePadDown();
    E()->HandlePadUp();
    EXPECT_EQ(sSounds, (std::vector<int>{20, 21})) << "nothing below the add line without an event";
}

TEST_F(RaceDayEditorTest, EightEventsLeaveNoAddLineAndTheFinishButtonFollowsTheLastEvent) {
    Start(0, -1);
    OpenEventEditor();
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(EState(), Editor::kStateLines) << i;
        // Type index 1 is type 10 and race index 0 its lap race, so the same event is added eight
        // times; repeats are accepted.
        Define(0, 1, 0, 0);
    }
    EXPECT_EQ(E()->Count(), 8);
    EXPECT_EQ(EState(), Editor::kStateFinishStandard) << "confirming the eighth goes straight to the finish button";
    EXPECT_TRUE(Set(Events("SAVE_RACE_DAY_TEXT"), "HIGHLIGHT"));
    EXPECT_FALSE(Set(Events("EVENT_GROUP_9"), "SHOW")) << "no add line";
    E()->HandlePadUp();
    ASSERT_EQ(EState(), Editor::kStateLines);
    // With the list full there is no add line in between, so Up from the finish button lands on
    // the eighth event, index 7.
    EXPECT_EQ(E()->Index(), 7);
    sSounds.clear();
    E()->HandlePadDown();
    EXPECT_EQ(EState(), Editor::kStateFinishStandard);
    EXPECT_EQ(sSounds, (std::vector<int>{5, 5}));
}

TEST_F(RaceDayEditorTest, DeletingTheOnlyEventHidesTheFinishGroupAndLeavesTheAddLineCurrent) {
    Start(0, -1);
    OpenEventEditor();
    Define(0, 1, 0, 0);
    ASSERT_EQ(E()->Count(), 1);
    EXPECT_TRUE(Set(Events("SAVE_RACE_DAY_GROUP"), "SHOW"));
    // After Define the cursor is on the add line, index 1, which holds no event to delete.
    E()->HandlePadButton(5);
    EXPECT_EQ(E()->Count(), 1) << "button 5 on the add line deletes nothing";
    // Moves from the add line to the defined event, so the same button now has something to
    // delete.
    E()->HandlePadUp();
    sSounds.clear();
    E()->HandlePadButton(5);
    EXPECT_EQ(sSounds, std::vector<int>{12});
    EXPECT_EQ(E()->Count(), 0);
    EXPECT_EQ(E()->Index(), 0);
    EXPECT_TRUE(Set(Events("SAVE_RACE_DAY_GROUP"), "HIDE"));
    EXPECT_EQ(LabelOf(Events("EVENT_LIST_DATA_1")), FERaceDayEventManageScreen::kTextAddEvent);
    EXPECT_TRUE(Set(Events("BUTTON5_HELP"), "HIDE"));
}

TEST_F(RaceDayEditorTest, ALapRaceOffersFiveLapsAHeatRaceItsHeatsAndOtherRacesOne) {
    // Grip's types in play mode 0: 8 (the heats) and 10 (the lap race, then the single run).
    const struct {
        // mRights is the number of presses on the length setting, mChoices how many lengths the
        // race offers, and mStored the count written to the saved event. Nine presses on the lap
        // race stop at the fifth choice and store 5; the race of heats offers one choice and
        // stores its 3 heats.
        const char* mWhat;
        int mMode, mType, mRace, mRights;
        int mChoices, mStored;
    } cases[] = {
        {"a lap race", 0, 1, 0, 9, 5, 5},
        {"a lap race, two laps", 0, 1, 0, 1, 5, 2},
        {"a race of heats", 0, 0, 0, 3, 1, 3},
        {"a single run", 0, 1, 1, 2, 1, 1},
        {"a drag race", 2, 0, 0, 2, 1, 1},
    };
    for (const auto& c : cases) {
        Start(0, -1);
        OpenEventEditor(3);
        Define(c.mMode, c.mType, c.mRace, c.mRights);
        const FERaceDayEventEventBuffer& b = E()->GetBuffer(0);
        // The index counts from 0: two laps is index 1. A race with one choice stays at index 0
        // however many laps or heats it stores.
        EXPECT_EQ(b.mLengthIndex + 1, c.mChoices == 1 ? 1 : c.mStored) << c.mWhat;
        const FERaceDayEventData& race = E()->GetModes().mModes[c.mMode].mTypes[c.mType].mRaces[c.mRace];
        EXPECT_EQ(race.mCountLimit, c.mChoices) << c.mWhat;
        E()->HandlePadDown(); // the finish button
        E()->HandlePadAccept();
        Pump();
        Answer(E(), 1);
        EXPECT_EQ(Slot(0).mEventCount, 1) << c.mWhat;
        EXPECT_EQ(Slot(0).mEvents[0].mLaps, c.mStored) << c.mWhat;
        // The save filled slot 0. Without emptying it the next case would open on a filled slot,
        // where the event editor cannot be reached.
        Slot(0) = DALHubRecord();
        ASSERT_TRUE(mRecorder->mDone) << c.mWhat;
    }
}

TEST_F(RaceDayEditorTest, TheRaceTypesOnOfferFollowTheDifficultyAndThePlayMode) {
    // Grip: 8 and 10; drag: 17 and the hard 20; speed: 2; drift: none.
    const struct {
        // Entry doubles as the play mode. Play mode 0 has both grip types, the other two have one;
        // the second drag type joins at difficulties 3 and 4.
        int mEntry, mDifficulty;
        int mGrip, mDrag;
    } cases[] = {{0, 1, 2, 1}, {0, 2, 2, 1}, {0, 3, 2, 2}, {0, 4, 2, 2}, {1, 3, 1, 2}, {2, 4, 1, 2}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        Start(c.mEntry, -1);
        OpenEventEditor(c.mDifficulty);
        const Modes& modes = E()->GetModes();
        EXPECT_EQ(modes.mModes[Modes::kGrip].mCount, c.mGrip) << c.mEntry << "/" << c.mDifficulty;
        EXPECT_EQ(modes.mModes[Modes::kDrag].mCount, c.mDrag) << c.mEntry << "/" << c.mDifficulty;
        EXPECT_EQ(modes.mModes[Modes::kSpeed].mCount, 1);
        EXPECT_EQ(modes.mModes[Modes::kDrift].mCount, 0);
        // A mode without races goes no further and refuses the accept.
        E()->HandlePadAccept();
        // Modes run grip, speed, drag, drift, so three presses from grip reach drift, which has no
        // races here.
        for (int i = 0; i < 3; ++i) E()->HandlePadRight(0);
        sSounds.clear();
        E()->HandlePadDown();
        E()->HandlePadAccept();
        EXPECT_EQ(EState(), Editor::kStateMode);
        // The single 18 comes from the refused Accept; the Down before it makes no sound.
        EXPECT_EQ(sSounds, std::vector<int>{18});
        // The first Back leaves the line being edited, the second asks whether to stop. After Yes,
        // three more lead from the events button through settings and slot choice out of the
        // editor.
        E()->HandlePadBack();
        E()->HandlePadBack();
        Pump();
        Answer(E(), 1);
        M()->HandlePadBack();
        M()->HandlePadBack();
        M()->HandlePadBack();
        Pump();
    }
}

// ---- Editing, leaving and saving -----------------------------------------------------

TEST_F(RaceDayEditorTest, BackPutsADefinedLineBackAndKeepsTheAddLinesEdits) {
    Start(0, -1);
    OpenEventEditor();
    // Length index 2, three laps, so that each restored index can be told from a line that was
    // merely reset.
    Define(0, 1, 0, 2);
    E()->HandlePadUp();
    E()->HandlePadAccept();
    E()->HandlePadRight(0); // speed
    E()->HandlePadDown();
    // Back in the middle of an edit drops the change to speed; the checks below expect all four
    // indices as they were defined.
    E()->HandlePadBack();
    const FERaceDayEventEventBuffer& defined = E()->GetBuffer(0);
    EXPECT_EQ(EState(), Editor::kStateLines);
    EXPECT_EQ(defined.mMode, 0);
    EXPECT_EQ(defined.mTypeIndex, 1);
    EXPECT_EQ(defined.mRaceIndex, 0);
    EXPECT_EQ(defined.mLengthIndex, 2);
    E()->HandlePadDown(); // the add line
    E()->HandlePadAccept();
    E()->HandlePadRight(0);
    E()->HandlePadRight(0); // drag
    E()->HandlePadBack();
    // Mode 2 is drag, chosen but not confirmed: the add line's buffer remembers it while the count
    // stays at 1.
    EXPECT_EQ(E()->GetBuffer(1).mMode, 2) << "the add line keeps its edits";
    EXPECT_EQ(E()->Count(), 1);
}

TEST_F(RaceDayEditorTest, StoppingLeavesTheRecordAndBringsTheEditorBackOnItsDefineEventsButton) {
    Start(0, -1);
    OpenEventEditor(3);
    Define(0, 1, 0, 0);
    // Copied before leaving, because the comparison further down is against the record in the game
    // and not the editor's own options.
    const DALHubRecord before = Slot(0);
    E()->HandlePadBack();
    Pump();
    ASSERT_EQ(EState(), Editor::kStateStopDialog);
    Answer(E(), 0);
    EXPECT_EQ(EState(), Editor::kStateLines) << "No goes back to the line";
    E()->HandlePadBack();
    Pump();
    // Yes ends the event editor with 1, on which the managing flow pushes its screen again in
    // kStateRebuilt and goes on to the events button.
    Answer(E(), 1);
    EXPECT_EQ(E(), nullptr);
    ASSERT_NE(M(), nullptr);
    EXPECT_EQ(MState(), Manage::kStateEventsButton);
    EXPECT_FALSE(mRecorder->mDone);
    EXPECT_EQ(std::memcmp(&before, &Slot(0), sizeof before), 0) << "the slot's record is untouched";
    EXPECT_FALSE(Slot(0).mInUse);
    // Difficulty 3 is entry 2. It survives because the event editor worked on the managing flow's
    // own options, which are not read again on this path.
    EXPECT_EQ(M()->Current().mLists[Options::kDifficulty].mSelected, 2) << "the chosen settings stay";
    EXPECT_EQ(M()->Current().mEventCount, 0);
    EXPECT_TRUE(sMemcard.empty());
}

TEST_F(RaceDayEditorTest, SavingCreatesAndNamesTheRaceDaySavesItAndEndsBothFlows) {
    Start(0, -1);
    OpenEventEditor(2);
    Define(0, 1, 0, 1); // the lap race, two laps
    Define(2, 0, 0, 0); // drag
    Define(1, 0, 0, 0); // speed
    // The cursor is on the add line after the third event, so one Down reaches the finish button.
    E()->HandlePadDown();
    ASSERT_EQ(EState(), Editor::kStateFinishStandard);
    E()->HandlePadAccept();
    Pump();
    ASSERT_EQ(EState(), Editor::kStateSaveDialog);
    Answer(E(), 0);
    EXPECT_EQ(EState(), Editor::kStateFinishStandard) << "No goes back to the finish button";
    EXPECT_FALSE(Slot(0).mInUse);
    E()->HandlePadAccept();
    Pump();
    Answer(E(), 1);
    ASSERT_EQ(sMemcard.size(), 1u);
    EXPECT_EQ(sMemcard[0].mEntry, Editor::kMemcardSave);
    // The opposite order to deleting: here the record must already be filled when the save flow is
    // created, so that the save contains it.
    EXPECT_TRUE(sMemcard[0].mSlotInUse) << "created and saved before the memory card";
    const DALHubRecord& r = Slot(0);
    EXPECT_EQ(r.mTrack, kTrackA);
    EXPECT_EQ(r.mDifficulty, 2);
    EXPECT_EQ(r.mPlayMode, 0);
    ASSERT_EQ(r.mEventCount, 3);
    EXPECT_EQ(r.mEvents[0].mRace, 0x11u);
    // Length index 1 was chosen for the lap race, which is stored as 2 laps.
    EXPECT_EQ(r.mEvents[0].mLaps, 2);
    EXPECT_EQ(r.mEvents[1].mRace, 0x14u);
    EXPECT_EQ(r.mEvents[2].mRace, 0x16u);
    EXPECT_STREQ(r.mSaveName, "Race Day 1");
    EXPECT_EQ(E(), nullptr);
    EXPECT_EQ(M(), nullptr);
    EXPECT_TRUE(mRecorder->mDone);
    // The event editor ends with 0, the managing flow turns that into 1, and the wrapper passes it
    // on to the recorder.
    EXPECT_EQ(mRecorder->mCode, 1) << "the editor ends with 1 once the race day is saved";
}

TEST_F(RaceDayEditorTest, AMemoryCardThatDoesNotSaveDropsTheRaceDayAndLeavesTheFinishButton) {
    // Mend: the save's failures 3, 4, 6 and 7 are handled as 2.
    for (int code : {2, 3, 4, 6, 7}) {
        sMemcardCode = code;
        sMemcard.clear();
        Start(0, -1);
        OpenEventEditor();
        Define(0, 1, 0, 0);
        E()->HandlePadDown();
        E()->HandlePadAccept();
        Pump();
        Answer(E(), 1);
        ASSERT_EQ(sMemcard.size(), 1u) << code;
        ASSERT_NE(E(), nullptr) << code;
        EXPECT_EQ(EState(), Editor::kStateFinishStandard) << code;
        // The race day was created before the save was tried, so a failed save has to take it out
        // of the slot again.
        EXPECT_FALSE(Slot(0).mInUse) << code;
        EXPECT_EQ(Slot(0).mEventCount, 0) << "the record is cleared again, code " << code;
        EXPECT_FALSE(mRecorder->mDone);
        E()->HandlePadBack();
        Pump();
        Answer(E(), 1);
        // Back out to the map, a screen at a time, before the next code's editor.
        for (int backs = 0; backs < 4 && M() != nullptr && !mRecorder->mDone; ++backs) {
            // Three presses suffice from the events button: settings, slot choice, out. The limit
            // of four keeps a flow that will not close from looping for ever, and M() is tested
            // first because it becomes null when the flow ends.
            M()->HandlePadBack();
            Pump();
        }
        EXPECT_TRUE(mRecorder->mDone) << code;
    }
}

TEST_F(RaceDayEditorTest, AChallengeRaceDayIsRacedThroughTheCarChoiceAndComesBackToItsFinishButton) {
    Start(1, -1); // play mode 1
    M()->HandlePadAccept();
    M()->HandlePadDown();
    // Row 1 offers two kinds; its second entry makes this a challenge, which leads to a finish
    // button that races the day and does not save it.
    M()->HandlePadRight(0); // the challenge kind
    M()->HandlePadAccept();
    M()->HandlePadAccept();
    Pump();
    // Play mode 1 offers one grip type, so type index 0 is the only one that can be picked.
    Define(0, 0, 0, 0);
    E()->HandlePadDown();
    ASSERT_EQ(EState(), Editor::kStateFinishChallenge);
    E()->HandlePadAccept();
    Pump();
    EXPECT_EQ(sCarSelectModes, std::vector<int>{5});
    ASSERT_NE(E(), nullptr);
    EXPECT_EQ(EState(), Editor::kStateFinishChallenge) << "the car choice's refusal rebuilds the screen on the finish";
    // One event at index 0 and the add line at 1 put the finish button at 2.
    EXPECT_EQ(E()->Index(), 2) << "one past the add line, where the finish button stands";
    EXPECT_FALSE(Slot(0).mChallenge) << "the created race day is dropped again";
    // The same finish button is pressed again, this time with a car choice that goes ahead, so the
    // created race day stays and the editor ends with 1.
    sCarSelectCode = 2;
    E()->HandlePadAccept();
    Pump();
    EXPECT_TRUE(Slot(0).mChallenge);
    EXPECT_TRUE(mRecorder->mDone);
    EXPECT_EQ(mRecorder->mCode, 1);
}

// ---- The race-day settings -----------------------------------------------------------

TEST_F(RaceDayEditorTest, TheRaceDaySettingsAreThePlayModesDefaultsEveryTime) {
    // Play mode 1 comes first and last, so values left over from modes 0 and 2 would show up in
    // the final case.
    const struct {
        int mPlayMode, mOn; // ranked and AI opponents
    } cases[] = {{1, 0}, {0, 1}, {2, 1}, {1, 0}};
    for (const auto& c : cases) {
        // Running each mode twice checks that opening the settings again gives the same defaults.
        for (int run = 0; run < 2; ++run) {
            mRecorder = new RaceDayRecorder(FEManager::mInstance);
            FEManager::mInstance->PushChildManager(mRecorder, FEManager::kStateMainMenu);
            // The settings flow is pushed directly under the recorder; the slot and event flows
            // take no part in this test.
            mRecorder->PushChildManager(FERaceDaySettingsStateManager::Create(mRecorder, c.mPlayMode), 0);
            Pump();
            EXPECT_TRUE(mRecorder->mDone);
            EXPECT_EQ(mRecorder->mCode, 1) << "the settings hand back at once";
            DALRaceDayCommands::FERaceDaySettingsScreenData data;
            // Reads the stored settings back with the command itself, since the flow has already
            // ended and has no screen left to look at.
            DALRaceDayCommands::GetRaceDaySettingsScreenData(&data).Execute();
            EXPECT_EQ(data.mValues[0], c.mOn) << "ranked, play mode " << c.mPlayMode << " run " << run;
            EXPECT_EQ(data.mValues[1], c.mOn) << "AI opponents, play mode " << c.mPlayMode;
            EXPECT_EQ(data.mValues[2], 1) << "collisions";
            EXPECT_EQ(data.mValues[3], 2) << "at least two players";
            EXPECT_EQ(data.mValues[4], 0) << "public";
        }
    }
}

} // namespace
