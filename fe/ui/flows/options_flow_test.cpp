// The options flow over the sample disc's main menu, dialog, PC options and
// controller configuration packages, with an options layer of the test's own
// in the data-access manager's slot: saving on the way out, the defaults and
// the autosave, how values are written, the assist dialog, the hub's filter,
// the PC options' keep-or-revert countdown, and the controller screen.
#include "data/dal_manager.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/controller_config.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/flows/main_menu_flow.h"
#include "fe/ui/flows/options_flow.h"
#include "fe/ui/flows/pc_options.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "input/input_test_support.h"
#include "sim/events/event_allocator.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_menu_packages.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using WidgetTest::sNow;
using WidgetTest::sSounds;
// Pump() turns seconds into clock ticks with this. It is the unit of kKeepCountdownTicks, so 40000
// ticks there are 10 s here.
constexpr int kTicksPerSecond = 4000;

// The options slot: the floats and ints the test gives, writes logged as
// "f<id>=<value>@<player>" or "i<id>=<value>@<player>"; an id it does not
// hold (or refuses) is not taken.
class FakeOptions : public DALInterface {
public:
    explicit FakeOptions(int slot) : DALInterface(slot) {}
    int GetFloat(int id, float& out, int, int, int) override {
        // A read counts even when the id is not held, so a test can tell that a row was read again
        // without caring what came back.
        ++mReads[id];
        auto f = mFloats.find(id);
        if (f == mFloats.end()) return 0;
        out = f->second;
        return 1;
    }
    // Takes a write only for an id already in mFloats. The 0 for any other id is what sends the
    // flow on to SetInt(), so the map an id sits in decides its type.
    int SetFloat(int id, float value, int a1, int, int) override {
        auto f = mFloats.find(id);
        if (f == mFloats.end()) return 0;
        f->second = value;
        // std::to_string gives six decimals and four characters of them are kept: 1.0f written for
        // player 0 logs as "f5015=1.00@0" under id 5015.
        mLog.push_back("f" + std::to_string(id) + "=" + std::to_string(value).substr(0, 4) + "@" + std::to_string(a1));
        return 1;
    }
    int GetInt(int id, int& out, int, int, int) override {
        ++mReads[id];
        auto i = mInts.find(id);
        if (i == mInts.end()) return 0;
        out = i->second;
        return 1;
    }
    int SetInt(int id, int value, int a1, int, int) override {
        auto i = mInts.find(id);
        // A refused id fails like one that is not held: value and log stay as they were. GetInt()
        // does not look at mRefused, so the id can still be read.
        if (i == mInts.end() || mRefused.count(id)) return 0;
        i->second = value;
        mLog.push_back("i" + std::to_string(id) + "=" + std::to_string(value) + "@" + std::to_string(a1));
        return 1;
    }
    // Steps the value with no range check, and neither logs the step nor looks at mRefused. A test
    // that steps a value has to read mInts, not mLog.
    int IncrementInt(int id, int step, int, int, int) override {
        auto i = mInts.find(id);
        if (i == mInts.end()) return 0;
        i->second += step;
        return 1;
    }
    // Defaults live in maps of their own, so a test can give an id a current value and a different
    // default, or no default at all.
    int GetDefaultInt(int id, int& out, int, int, int) override {
        auto i = mDefaultInts.find(id);
        if (i == mDefaultInts.end()) return 0;
        out = i->second;
        return 1;
    }
    int GetDefaultFloat(int id, float& out, int, int, int) override {
        auto f = mDefaultFloats.find(id);
        if (f == mDefaultFloats.end()) return 0;
        out = f->second;
        return 1;
    }
    std::map<int, float> mFloats, mDefaultFloats;
    // mReads counts float and int reads of an id together. Looking up an id that was never read
    // adds it with 0, which does no harm to the counts.
    std::map<int, int> mInts, mDefaultInts, mReads;
    // Ids whose SetInt() fails although they are held; this is how a failed write is staged.
    std::set<int> mRefused;
    std::vector<std::string> mLog;
};

// A memory-card flow that stays until the test lets it go.
class HeldMemcard : public FEStateManager {
public:
    // Keeps the flow's parent and entry as a real child flow would, so Exit() reports back to the
    // options flow that started it.
    HeldMemcard(FEStateManager* parent, int entry) : FEStateManager(parent, entry) {}
    const char* GetFlowName() const override { return "FEMemcardStateManager"; }
    // Does nothing, so the flow stays active until the test calls Exit(). The state in between,
    // with the tree's input off, can then be checked.
    void Start() override {}
};

// A tree menu package no factory row names: the hub screen's stand-in is made by hand over it.
constexpr const char* kHubPackage = "TestHubMenu.fng";

// The hub screen as the options see it: its tree menu and its help.
class TestHubScreen : public FEAnimMenu, public FEOptionsHubScreen {
public:
    // Registers itself as the hub the options flow finds through spInstance; it must exist before
    // a flow with the hub entry looks for its menu.
    explicit TestHubScreen(ScreenConstructorData* data) : FEAnimMenu(data) { spInstance = this; }
    ~TestHubScreen() override {
        // Clears the registration only when it is still its own, so a hub registered later would
        // not be lost.
        if (spInstance == this) spInstance = nullptr;
    }
    FEAnimMenu* GetTreeMenu() override { return this; }
    void ShowYHelp(bool show) override { mYHelp = show; }
    void ShowDefaultsButton(bool show) override { mDefaults = show; }
    // The last value the flow asked for; both start false, as if nothing had been offered yet.
    bool mYHelp = false, mDefaults = false;
};

// Fixture for the options tests: it replaces the clock, the memory card, the texture loading and
// the options layer with controllable ones, builds the packages in memory, and has helpers that
// walk the real main menu by pad messages. Statics hold what the hooks record, because the lambdas
// installed as hooks capture nothing.
class OptionsTest : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        // Calls the core set-up directly instead of WidgetTest::Fixture::SetUp(), because the
        // allocator and the event queues have to be in place before StartFrontEnd() below.
        FECoreTest::SetUp();
        // The attribute database the front end reaches (sounds, glyphs) is
        // made on this test's heap and gone with it.
        AttribTest::DestroyDatabase();
        // The override points at a member of this fixture, so the previous allocator is kept and
        // put back in TearDown() before the member goes.
        mPrevAlloc = AttribAlloc::OverrideAllocator(&mAlloc);
        // The event queues on the host heap: this test's heap goes with it.
        EventSys::InitParameters p = EventSys::DefaultParameters();
        p.mAllocator = &FlowsTest::sHostQueues;
        EventSys::Init(&p);
        StartFrontEnd();
        // The front end's clock is sNow, which Pump() moves on. Countdowns therefore run in test
        // time and do not depend on the speed of the machine.
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        sGameFlow = 3; // the front end
        gFEManagerCalls.mGameFlowState = [] { return sGameFlow; };
        gFEFlowCalls = FEFlowCalls{};
        // These statics outlive a single test, so what an earlier test recorded is dropped here.
        sMemcardEntries.clear();
        sHeldMemcard = nullptr;
        // Logs which entry the flow asked for and keeps the new child in sHeldMemcard, so the test
        // can end it with Exit() when it wants.
        gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int entry) -> FEStateManager* {
            sMemcardEntries.push_back(entry);
            return sHeldMemcard = new HeldMemcard(parent, entry);
        };
        mSavedTextures = gFEControllerTextureCalls;
        sLoads.clear();
        // Keeps the completion callback instead of calling it, so a picture stays "loading" until
        // the test calls sDone. Only the latest request is kept; a second load replaces the first
        // callback.
        gFEControllerTextureCalls.mLoad = [](u32 hash, void (*done)(void*), void* param) {
            sLoads.push_back(hash);
            sDone = done;
            sDoneParam = param;
        };
        gFEControllerTextureCalls.mUnload = [](u32) {};
        gFEControllerTextureCalls.mWaitForPack = [](const char*) {};

        // Slot 5 is the options layer. The maker must be swapped before Init() below, since Init()
        // makes the interfaces anew and thereby sets sOptions, which O() dereferences right after.
        mSavedMaker = gDALInterfaceMakers[5];
        gDALInterfaceMakers[5] = [](int slot) -> DALInterface* { return sOptions = new FakeOptions(slot); };
        gTheDALManager.ReleaseInterfaces();
        gTheDALManager.Init();
        // Only ids listed here can be read or written. Which map an id is in also fixes its type:
        // 5015 takes floats, while 5068 fails as a float and goes in as an integer.
        O().mFloats = {{5015, 0.5f}, {5019, 0.5f}, {5008, 0.5f}, {5011, 0.5f}, {5013, 0.5f}};
        O().mInts = {{5068, 0}, {5047, 0}, {5135, 0}, {5042, 1}, {5054, 0}, {5102, 0}, {5103, 0}, {5080, 2},
                     {5037, 0}, {5045, 1}, {5046, 1}, {5043, 1}};
        // Autosave (5047) has a stored default of 0, so a test can show that restoring the saving
        // defaults switches it on regardless.
        O().mDefaultInts = {{5047, 0}, {5054, 1}};

        std::string error;
        // The packages are built from text descriptions and packed as chunks of one bundle. The PC
        // options package takes its row count from mPCRows, so that must be set before this set-up
        // runs.
        kltools::ChunkWriter w;
        for (const std::string& d :
             {kltools::FngAnimMenuDescription("FeMainMenu.fng"), kltools::FngFeDialogDescription(),
              kltools::FngPCOptionsDescription(mPCRows), kltools::FngControllerConfigDescription(),
              kltools::FngAnimMenuDescription(kHubPackage)}) {
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        // The bytes go into a member and not a local, because LoadChunks() gets a pointer into
        // them and the packages are used after SetUp() has returned.
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        FEManager::SetPlayersJoystickPort(0, 0);
    }
    void TearDown() override {
        gFEFlowCalls = FEFlowCalls{};
        // Events still queued are handled while the front end exists; the queues are then cleared
        // before the flows and the manager go.
        EventSys::Flush(EventSys::kQueueGeneral);
        gFEManagerCalls.mRealTimer = nullptr;
        gFEManagerCalls.mGameFlowState = nullptr;
        gFEManagerCalls.mIsJoystickTypeWheel = nullptr;
        EventSys::ClearQueues(-1);
        FEStateManager::SetRoot(nullptr);
        AttribTest::DestroyDatabase();
        // Must come before the fixture is destroyed, as the override would otherwise point at a
        // dead member.
        AttribAlloc::OverrideAllocator(mPrevAlloc);
        WidgetTest::Fixture::TearDown();
        delete FEManager::mInstance;
        FEManager::mInstance = nullptr;
        // Takes back the values the hub tests gave with ServeInt(), so the next test does not
        // start on a custom or free style hub.
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
        // The interfaces are released first and the maker restored after, so the next Init() uses
        // the usual options layer again. sOptions is cleared as its object belonged to the
        // released set.
        gDALInterfaceMakers[5] = mSavedMaker;
        sOptions = nullptr;
        gFEControllerTextureCalls = mSavedTextures;
        // A global that the race test sets; left on, it would change the controller screen of the
        // tests that follow.
        gFEShowWiiDragControllerConfig = false;
    }
    static FakeOptions& O() { return *sOptions; }
    // Runs frames of the front end and spreads the given seconds evenly over them: Pump(10, 1.0f)
    // adds 400 ticks a frame. With the default of 0 s the clock stands still, so flows and events
    // advance but no countdown does. The frame time stays 1/60 s whatever is passed.
    void Pump(int frames = 2, float seconds = 0.0f) {
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            // The clock moves before Update(), so the frame already sees the new time; the events
            // it queued are then handled before the next frame starts.
            sNow += int(seconds * kTicksPerSecond / float(frames));
            FEManager::mInstance->Update();
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // The main menu flow at its tree, then a press on the menu and the rows animating.
    void Menu() {
        // mMain also tells the looping tests that the menu is already open. A failed ASSERT in
        // this helper ends the helper, not the test that called it.
        mMain = new FEMainStateManager(FEManager::mInstance, 3);
        FEManager::mInstance->PushChildManager(mMain, FEManager::kStateMainMenu);
        Pump(10, 1.0f);
        ASSERT_NE(FeMainMenu::mInstance, nullptr);
    }
    // Each press is followed by ten frames and a whole second, so the rows have come to rest
    // before the next message. The menu is checked on every turn because a press may have closed
    // it.
    void Press(u32 message, int times = 1) {
        for (int i = 0; i < times; ++i) {
            ASSERT_NE(FeMainMenu::mInstance, nullptr);
            FeMainMenu::mInstance->NotificationMessage(message, nullptr, 1, 0);
            Pump(10, 1.0f);
        }
    }
    // Into the options (row 27 of the root: career, race day, options).
    void OpenOptions() {
        Menu();
        Press(FEAnimMenu::kPadDown, 2);
        ASSERT_EQ(FeMainMenu::mInstance->GetOptionHighlighted(), 27);
        Press(FEAnimMenu::kPadAccept);
        ASSERT_NE(Options(), nullptr);
        ASSERT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateList);
    }
    // Into a category of the options list by its row.
    void OpenCategory(int row) {
        // Rows as the tests use them: 0 audio, 1 saving, 2 gameplay. Row 3 is the controller
        // options, which open a child flow instead of a category.
        OpenOptions();
        Press(FEAnimMenu::kPadDown, row);
        Press(FEAnimMenu::kPadAccept);
        ASSERT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateCategory);
    }
    // Walks from the manager down the chain of active children. Null means no options flow is
    // running, which the tests use as proof that it has ended.
    static FEOptionsStateManager* Options() {
        for (FEStateManager* f = FEManager::mInstance; f; f = f->GetActiveChild())
            if (auto* o = dynamic_cast<FEOptionsStateManager*>(f)) return o;
        return nullptr;
    }
    // Gives -1 when there is no main menu, so a comparison with an id fails instead of crashing.
    int Highlighted() const { return FeMainMenu::mInstance ? FeMainMenu::mInstance->GetOptionHighlighted() : -1; }
    static int Count(int sound) { return int(std::count(sSounds.begin(), sSounds.end(), sound)); }

    int mPCRows = 3; // the PC options package's rows
    FEMainStateManager* mMain = nullptr;
    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPrevAlloc = nullptr;
    DALInterfaceMaker mSavedMaker = nullptr;
    FEControllerTextureCalls mSavedTextures;
    // Set by the maker installed in SetUp(); the data-access manager holds the object, this is
    // just a way to reach it.
    static inline FakeOptions* sOptions = nullptr;
    static inline int sGameFlow = 3;
    static inline std::vector<int> sMemcardEntries;
    static inline HeldMemcard* sHeldMemcard = nullptr;
    static inline std::vector<u32> sLoads;
    static inline void (*sDone)(void*) = nullptr;
    static inline void* sDoneParam = nullptr;
};

// ---- Leaving, saving and the defaults ---------------------------------------------------

struct LeaveCase {
    const char* mName;
    // The presses between opening and accepting the slider; they must bring the value back to 0.5,
    // which the test checks for both cases.
    std::vector<u32> mEdit; // pressed with the effects slider open
    bool mSaves;            // the slider is opened and accepted
};
// Makes the test framework print the case's name instead of its raw bytes when a check fails.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.mName; }
class OptionsLeaving : public OptionsTest, public testing::WithParamInterface<LeaveCase> {};

// Leaving saves when a value was edited, even if it ends where it began: the slider goes right,
// then left, stands at 0.5 again, and the card is still written. Moving over the rows alone does
// not count as a change.
TEST_P(OptionsLeaving, AfterBrowsingExitsAndAfterAnyChangeSavesFirst) {
    const LeaveCase& c = GetParam();
    OpenCategory(0);
    ASSERT_EQ(Highlighted(), 131) << "the effects volume";
    Press(FEAnimMenu::kPadDown, 2); // browsing the audio rows
    // Brings the highlight back to the effects row, which is the one whose slider is opened below.
    Press(FEAnimMenu::kPadUp, 2);
    if (c.mSaves) {
        Press(FEAnimMenu::kPadAccept); // the slider opens
        ASSERT_TRUE(Options()->IsEditingValue());
        for (u32 m : c.mEdit) Press(m);
        Press(FEAnimMenu::kPadAccept);
    }
    EXPECT_FLOAT_EQ(O().mFloats[5015], 0.5f) << "back where it was";
    // The first back climbs from the category to the options list; the second leaves the options,
    // directly or through the memory-card flow.
    Press(FEAnimMenu::kPadBack);
    EXPECT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateList);
    Press(FEAnimMenu::kPadBack);
    if (c.mSaves) {
        ASSERT_NE(Options(), nullptr);
        EXPECT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateSaveOnExit);
        EXPECT_EQ(sMemcardEntries, (std::vector<int>{FEOptionsStateManager::kMemcardSaveSettings}));
        EXPECT_FALSE(FeMainMenu::mInstance->IsTreeInputEnabled()) << "while the card is written";
        // Ending the child is what lets the options flow finish; the frames after it let that
        // reach the main menu.
        sHeldMemcard->Exit(1, false);
        Pump(4);
        EXPECT_TRUE(FeMainMenu::mInstance->IsTreeInputEnabled());
    } else {
        EXPECT_TRUE(sMemcardEntries.empty());
    }
    // From here both cases must look the same: the main menu is back in its own state with the
    // options row still highlighted.
    EXPECT_EQ(Options(), nullptr) << "the options are over";
    EXPECT_EQ(mMain->GetCurrentState(), FEMainStateManager::kStateMenu);
    EXPECT_EQ(Highlighted(), 27);
}
INSTANTIATE_TEST_SUITE_P(Changes, OptionsLeaving,
                         testing::Values(LeaveCase{"BrowsingOnly", {}, false},
                                         LeaveCase{"SliderNudgedAndBack", {FEAnimMenu::kPadRight, FEAnimMenu::kPadLeft}, true}),
                         [](const testing::TestParamInfo<LeaveCase>& i) { return std::string(i.param.mName); });

TEST_F(OptionsTest, SavingDefaultsSwitchAutosaveOnAndRunTheMemoryCardWhateverTheStoredDefault) {
    OpenCategory(1); // saving
    ASSERT_EQ(Highlighted(), 145);
    // The button that asks for the defaults is sent to the menu itself, as a pad press would be,
    // and not to the flow.
    FeMainMenu::mInstance->NotificationMessage(FEHashUpper("PAD_BUTTON5"), nullptr, 1, 0);
    Pump(6);
    ASSERT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateDefaults);
    EXPECT_EQ(Count(FEOptionsStateManager::kSoundDefaults), 1);
    ASSERT_NE(FEDialogScreen::GetInstance(), nullptr);
    // The answer goes straight to the flow by the hash of the dialog's button 1, so the test does
    // not depend on which button the dialog has highlighted.
    Options()->HandleButtonPressed(FEDialogScreen::GetButtonHash(1)); // restore
    Pump(6);
    // The default given in SetUp() is 0, yet 1 is written: on the saving level the flow does not
    // follow the stored default for autosave.
    EXPECT_EQ(O().mInts[5047], 1) << "the stored default is off";
    EXPECT_EQ(sMemcardEntries, (std::vector<int>{FEOptionsStateManager::kMemcardAutosaveOn}));
    EXPECT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateAutosaveOn);
    sHeldMemcard->Exit(1, false);
    Pump(4);
    // Autosave starts its own memory-card run and then returns to the category. It does not leave
    // the options, unlike the save on exit.
    EXPECT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateCategory);
    EXPECT_TRUE(FeMainMenu::mInstance->IsTreeInputEnabled());
    EXPECT_TRUE(Options()->CanSave()) << "restored settings are saved on the way out";
}

struct DefaultsCase {
    const char* mName;
    int mCategoryRow; // -1: the options list itself
    // Presses of down from the first row of the level, before the defaults button is sent.
    int mRowDown;
    // Accepts the row first, so that its slider is open when the button arrives.
    bool mEditing;
    bool mOpens;
};
void PrintTo(const DefaultsCase& c, std::ostream* os) { *os << c.mName; }
class DefaultsButton : public OptionsTest, public testing::WithParamInterface<DefaultsCase> {};

// The defaults button works on rows that hold a value, not on rows that lead elsewhere. Where it
// must do nothing, state, sound and dialog are all checked, so a click without a dialog would fail
// too.
TEST_P(DefaultsButton, OpensTheRestoreDialogOnlyOnASettingsLevel) {
    const DefaultsCase& c = GetParam();
    if (c.mCategoryRow < 0) OpenOptions();
    else OpenCategory(c.mCategoryRow);
    Press(FEAnimMenu::kPadDown, c.mRowDown);
    if (c.mEditing) Press(FEAnimMenu::kPadAccept);
    // Kept because a press without effect must leave this state, which is the list for a category
    // row of -1 and the category otherwise.
    const int state = Options()->GetCurrentState();
    // Drops the sounds of the way here, so the count below covers the defaults button alone.
    sSounds.clear();
    FeMainMenu::mInstance->NotificationMessage(FEHashUpper("PAD_BUTTON5"), nullptr, 1, 0);
    Pump(6);
    EXPECT_EQ(Options()->GetCurrentState(), c.mOpens ? int(FEOptionsStateManager::kStateDefaults) : state);
    EXPECT_EQ(Count(FEOptionsStateManager::kSoundDefaults), c.mOpens ? 1 : 0);
    EXPECT_EQ(FEDialogScreen::GetInstance() != nullptr, c.mOpens);
}
// The last two cases use the same slider row and differ only in whether it is open: closed, the
// dialog opens; open, the button is ignored.
INSTANTIATE_TEST_SUITE_P(Rows, DefaultsButton,
                         testing::Values(DefaultsCase{"TheOptionsListsCategoryRow", -1, 0, false, false},
                                         DefaultsCase{"TheControllerOptionsRow", -1, 3, false, false},
                                         DefaultsCase{"TheUnitsCategoryRow", 2, 0, false, false},
                                         DefaultsCase{"TheRaceModesCategoryRow", 2, 1, false, false},
                                         DefaultsCase{"TheAssistRow", 2, 2, false, false},
                                         DefaultsCase{"ASliderBeingEdited", 0, 0, true, false},
                                         DefaultsCase{"ASlidersRow", 0, 0, false, true}),
                         [](const testing::TestParamInfo<DefaultsCase>& i) { return std::string(i.param.mName); });

// ---- Writing values ----------------------------------------------------------------------------

TEST_F(OptionsTest, ValuesAreWrittenAsFloatsElseAsIntegersAndAFailedWriteLeavesTheRow) {
    // Set before the menu opens, so row 131 carries 1.0. That value is then written for each data
    // id below, hence the 1 in each expected entry.
    O().mFloats[5015] = 1.0f;
    OpenCategory(0);
    ASSERT_EQ(Highlighted(), 131);
    struct Case {
        int mDataId;
        bool mRefused;
        // The exact log expected, in order; empty when the write must not take.
        std::vector<std::string> mWrites;
    };
    // 5102 is in kBothPlayerIds and is written for player 0 and then player 1. Its neighbour 5103
    // is not in that list and is written once, so the rule goes by the list and not by a range.
    const Case cases[] = {
        {5015, false, {"f5015=1.00@0"}},
        {5068, false, {"i5068=1@0"}},
        {5102, false, {"i5102=1@0", "i5102=1@1"}}, // a race mode: the second player's too
        {5103, false, {"i5103=1@0"}},
        {5054, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mDataId);
        // Log and read counts are cleared for each case, since the checks below compare the whole
        // log and look for any new read.
        O().mLog.clear();
        O().mReads.clear();
        if (c.mRefused) O().mRefused.insert(c.mDataId);
        // The node stays 131 while the data id changes, so one row's value is sent to several ids.
        // The id travels as a float, which holds whole numbers of this size exactly.
        Options()->HandleWidgetValueChanged(131, float(c.mDataId));
        EXPECT_EQ(O().mLog, c.mWrites);
        // The row is read afresh after a write that took.
        EXPECT_EQ(O().mReads[5015] > 0, !c.mRefused);
        EXPECT_TRUE(Options()->CanSave());
    }
}

TEST_F(OptionsTest, TheAssistEntryOpensItsDialogAtTheCurrentLevelAndReturnsToTheCategory) {
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        // Has to be set before the entry is accepted, because the dialog picks its highlighted
        // button from it when it opens.
        O().mInts[5042] = level;
        // The menu is opened once; the second level runs on the same flow, which also shows that
        // the dialog can be opened again after an answer.
        if (mMain == nullptr) OpenCategory(2); // gameplay
        Press(FEAnimMenu::kPadDown, 2);
        ASSERT_EQ(Highlighted(), FEOptionsStateManager::kAssist);
        Press(FEAnimMenu::kPadAccept);
        ASSERT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateAssist);
        FEDialogScreen* dialog = FEDialogScreen::GetInstance();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetButtonCount(), 3);
        EXPECT_EQ(dialog->GetRememberedButton(), FEDialogScreen::GetButtonHash(level)) << "the current level";
        // Picks the opposite end: level 0 chooses 2 and level 2 chooses 0, so the write always
        // changes the stored value.
        const int choice = 2 - level;
        Options()->HandleButtonPressed(FEDialogScreen::GetButtonHash(choice));
        Pump(6);
        EXPECT_EQ(O().mInts[5042], choice);
        EXPECT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateCategory);
        EXPECT_EQ(FEDialogScreen::GetInstance(), nullptr);
        // Returns to the category's first row, since the next pass goes down two rows again.
        Press(FEAnimMenu::kPadUp, 2);
    }
}

// Tests the filter on its own: the speech volume leaves the audio level only for the hub entry,
// and then if either kind of hub is served.
TEST_F(OptionsTest, TheHubLeavesOutTheSpeechSliderOnCustomRaceDaysAndFreeStyleHubs) {
    struct Case {
        int mEntry, mCustom, mFreeStyle;
        bool mSpeech;
    };
    // The last case serves both values with the main menu's entry, which must ignore them and keep
    // the slider.
    const Case cases[] = {{2, 0, 0, true}, {2, 1, 0, false}, {2, 0, 1, false}, {0, 1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.mEntry << " custom " << c.mCustom << " free " << c.mFreeStyle);
        ASSERT_TRUE(gTheDALManager.ServeInt(FEOptionsStateManager::kDalCustomHub, c.mCustom));
        ASSERT_TRUE(gTheDALManager.ServeInt(FEOptionsStateManager::kDalFreeStyleHub, c.mFreeStyle));
        // No parent and no Start(): the filter needs only the entry and the two served values, so
        // the flow can live on the stack here.
        FEOptionsStateManager flow(nullptr, c.mEntry);
        bTList<FETreeDataNode> audio;
        FETreeData::GetChildren(FEOptionsStateManager::kAudio, &audio);
        // Works on the list in place; the nodes that fail the filter are gone from it afterwards.
        flow.FilterOptions(&audio);
        std::vector<int> ids;
        for (FETreeDataNode* n = audio.GetHead(); n != audio.EndOfList(); n = n->GetNext()) ids.push_back(n->mId);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), FEOptionsStateManager::kSpeechVolume), c.mSpeech ? 1 : 0);
        EXPECT_EQ(ids.size(), c.mSpeech ? 6u : 5u) << "the other audio rows stay";
        // The PC options entry is left out on the hub whatever the two values are, and kept for
        // the main menu.
        EXPECT_EQ(flow.IsFiltered(FEOptionsStateManager::kPCOptionsEntry), c.mEntry == 2);
    }
}

// ---- The hub's options ---------------------------------------------------------------------------

class HubOptionsTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        // No screen is made for this package by itself, so it is loaded first and TestHubScreen is
        // then built by hand on the loaded package.
        cFEng::Get().QueuePackagePush(kHubPackage, 0);
        Pump(2);
        ScreenConstructorData data{kHubPackage, cFEng::Get().FindLoadedPackage(kHubPackage), 0};
        mHub = new TestHubScreen(&data);
    }
    void TearDown() override {
        // The flow works on the hub's menu, so it goes first; the hub follows while its package is
        // still loaded, and the base tears down the rest.
        FEManager::mInstance->DeleteChildManagers(false);
        delete mHub;
        OptionsTest::TearDown();
    }
    // The options of the hub over its tree: the options entry's children as the level, revealed.
    void Open() {
        mFlow = new FEOptionsStateManager(FEManager::mInstance, FEOptionsStateManager::kEntryHub);
        FEManager::mInstance->PushChildManager(mFlow, 2);
        bTList<FETreeDataNode> options;
        FETreeData::GetChildren(FEOptionsStateManager::kOptionsHub, &options);
        mHub->SetRootLevel(&options);
        // Stands in for the rows' reveal animation: one message per row, counted from 1, so four
        // entries get kRowRevealBase + 1 to + 4.
        for (int row = 1; row <= options.CountElements(); ++row) Send(FEAnimMenu::kRowRevealBase + u32(row));
    }
    // Two frames without any time passing are enough here, unlike Press(), which waits for the
    // main menu's rows to animate.
    void Send(u32 message) {
        mHub->NotificationMessage(message, nullptr, 1, 0);
        Pump(2);
    }
    static std::vector<int> Ids(FEAnimMenuLevel* level) {
        std::vector<int> ids;
        // A missing level gives an empty list, so a comparison reports the difference instead of
        // crashing.
        if (level == nullptr) return ids;
        for (FETreeDataNode* n = level->GetNodes().GetHead(); n != level->GetNodes().EndOfList(); n = n->GetNext())
            ids.push_back(n->mId);
        return ids;
    }
    TestHubScreen* mHub = nullptr;
    FEOptionsStateManager* mFlow = nullptr;
};

TEST_F(HubOptionsTest, TheHubsAudioLookAheadHasNoSpeechSliderOnACustomRaceDay) {
    // Served before the flow starts, because the look-ahead is made as soon as the first row is
    // highlighted.
    ASSERT_TRUE(gTheDALManager.ServeInt(FEOptionsStateManager::kDalCustomHub, 1));
    Open();
    EXPECT_EQ(Ids(mHub->GetCurrentLevel()), (std::vector<int>{114, 117, 118, 119}));
    ASSERT_EQ(mHub->GetOptionHighlighted(), FEOptionsStateManager::kAudio);
    // The full audio level has six rows; 134, the speech volume, is the one missing from the
    // preview. The filter thus applies to the look-ahead and not only to an opened level.
    EXPECT_EQ(Ids(mHub->GetPreview()), (std::vector<int>{131, 132, 133, 137, 138}));
    EXPECT_FALSE(mHub->mYHelp) << "a category row offers no defaults";
}

TEST_F(HubOptionsTest, TheControllerOptionsRunOverTheHubAndGiveItBackItsInput) {
    Open();
    Send(FEAnimMenu::kPadDown);
    Send(FEAnimMenu::kPadDown);
    ASSERT_EQ(mHub->GetOptionHighlighted(), FEOptionsStateManager::kControllerOptions);
    // Selects the entry on the flow directly instead of sending accept to the hub's menu, so the
    // test covers the flow's part only.
    mFlow->HandleOptionSelected(FEOptionsStateManager::kControllerOptions, FEStateManager::kGenericButton);
    Pump(6);
    EXPECT_EQ(mFlow->GetCurrentState(), FEOptionsStateManager::kStateController);
    EXPECT_FALSE(mHub->IsTreeInputEnabled()) << "pushed on top of the hub";
    ASSERT_NE(FeControllerConfigConsoleBase::sInstance, nullptr);
    EXPECT_NE(FEOptionsHubScreen::spInstance, nullptr) << "the hub stays";
    ASSERT_NE(sDone, nullptr);
    // The screen ignores the pad while its picture loads, so without this call the back press
    // below would be lost.
    sDone(sDoneParam); // the picture is in: the screen hears the pad again
    FeControllerConfigConsoleBase::sInstance->NotificationMessage(FEAnimMenu::kPadBack, nullptr, 1, 0);
    Pump(6);
    EXPECT_EQ(mFlow->GetCurrentState(), FEOptionsStateManager::kStateList);
    EXPECT_TRUE(mHub->IsTreeInputEnabled());
    EXPECT_EQ(FeControllerConfigConsoleBase::sInstance, nullptr);
    // The tree was left alone under the controller screen, so the same row is still highlighted.
    EXPECT_EQ(mHub->GetOptionHighlighted(), FEOptionsStateManager::kControllerOptions);
}

// ---- The PC options ----------------------------------------------------------------------------

TEST_F(OptionsTest, PCOptionsKeepDialogCountsDownThenDeclinesUnlessKept) {
    enum Answer { kWaitOut, kRevert, kKeep };
    for (Answer answer : {kWaitOut, kRevert, kKeep}) {
        SCOPED_TRACE(answer);
        // A kept answer would leave 3 behind, so each pass starts again from 2.
        O().mInts[5080] = 2;
        if (mMain == nullptr) OpenCategory(0);
        ASSERT_TRUE(Options()->HandleOption(FEOptionsStateManager::kPCOptionsEntry));
        Pump(6);
        ASSERT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStatePCOptions);
        ASSERT_NE(FePCOptions::mInstance, nullptr);
        EXPECT_EQ(FePCOptions::mInstance->GetCurrentDALID(), FEOptionsStateManager::kDalResolution);
        // Left and right step the option; accept asks to apply.
        for (u32 m : {FEAnimMenu::kPadRight, FEAnimMenu::kPadRight, FEAnimMenu::kPadLeft})
            FePCOptions::mInstance->NotificationMessage(m, nullptr, 1, 0);
        Pump(2);
        EXPECT_EQ(O().mInts[5080], 3);
        FePCOptions::mInstance->NotificationMessage(FEAnimMenu::kPadAccept, nullptr, 1, 0);
        Pump(6);
        ASSERT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStatePCApply);
        // Button 1 agrees to apply, which leads to the second dialog; the countdown starts there
        // and not at the first one.
        Options()->HandleButtonPressed(FEDialogScreen::GetButtonHash(1));
        Pump(6);
        ASSERT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStatePCKeep);
        EXPECT_TRUE(Options()->IsConfirmCountdownRunning());
        // 9.5 s over 20 frames is 1900 ticks a frame, 38000 in all, which is still short of the
        // 40000 of the countdown.
        Pump(20, 9.5f);
        EXPECT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStatePCKeep) << "not yet 10 s";
        // Another 4000 ticks make 42000, past the limit, so the flow declines by itself without a
        // button.
        if (answer == kWaitOut) Pump(10, 1.0f);
        else if (answer == kRevert) Options()->HandleButtonPressed(FEDialogScreen::GetButtonHash(0));
        else Options()->HandleButtonPressed(FEDialogScreen::GetButtonHash(1));
        Pump(6);
        EXPECT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStatePCOptions);
        EXPECT_FALSE(Options()->IsConfirmCountdownRunning());
        EXPECT_EQ(O().mInts[5080], answer == kKeep ? 3 : 2);
        // After keep the fallback moves to 3, so a later revert would return to 3; after the other
        // two answers it is still 2.
        EXPECT_EQ(Options()->GetPreviousPCValue(), answer == kKeep ? 3 : 2);
        // Back leaves the screen for the category the entry was in.
        Options()->HandlePadBack();
        Pump(6);
        EXPECT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateCategory);
        EXPECT_EQ(FePCOptions::mInstance, nullptr);
    }
}

class PCOptionsRows : public OptionsTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // Must come before the base set-up, which writes the PC options package from this count.
        mPCRows = GetParam();
        OptionsTest::SetUp();
    }
};

// The screen is pushed without the options flow, so this covers the screen alone: its slots follow
// the rows the package has.
TEST_P(PCOptionsRows, APackageGetsOnlyTheRowSlotsItHas) {
    cFEng::Get().QueuePackagePush("FePCOptions.fng", 0);
    Pump(2);
    ASSERT_NE(FePCOptions::mInstance, nullptr);
    EXPECT_EQ(FePCOptions::mInstance->CountSlots(), GetParam());
    EXPECT_EQ(FePCOptions::mInstance->GetCurrentDALID(), -1) << "no option yet";
    // The option is added even when the package has no row slots, and the current id still follows
    // it; the slots only limit what can be shown.
    FePCOptions::mInstance->AddOption(5080, 1);
    FePCOptions::mInstance->SetInitialPosition(0, -1);
    EXPECT_EQ(FePCOptions::mInstance->GetCurrentDALID(), 5080);
}
INSTANTIATE_TEST_SUITE_P(Rows, PCOptionsRows, testing::Values(0, 2, 3));

// ---- The controller configuration ----------------------------------------------------------

class ControllerConfigTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        // The HUD's set names the cross's four buttons apart (the up button has no action).
        mPack = std::make_unique<AttribTest::LoadedPack>(
            InputTest::ControllerPack({{"hud",
                                        {{"HUDACTION_PAD_LEFT", "RC_L", 1},
                                         {"HUDACTION_PAD_RIGHT", "RC_R", 1},
                                         {"HUDACTION_PAD_DOWN", "RC_D", 1},
                                         {"HUDACTION_PAUSEREQUEST", "RC_PLUS", 1}}}}),
            "db");
        ASSERT_NE(mPack->mVault, nullptr);
    }
    void TearDown() override {
        // The pack goes before the base tears down the database and the allocator it was loaded
        // with.
        mPack.reset();
        OptionsTest::TearDown();
    }
    // The controller options from the options list (row 3), the first picture still loading.
    FeControllerConfigWii* OpenController() {
        OpenOptions();
        Press(FEAnimMenu::kPadDown, 3);
        EXPECT_EQ(Highlighted(), FEOptionsStateManager::kControllerOptions);
        Press(FEAnimMenu::kPadAccept);
        Pump(6);
        EXPECT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateController);
        return static_cast<FeControllerConfigWii*>(FeControllerConfigConsoleBase::sInstance);
    }
    void FinishLoad() {
        ASSERT_NE(sDone, nullptr);
        // The callback is taken out and sDone cleared before the call, so a load started from
        // inside the callback is kept, and a second FinishLoad() without a new load fails.
        auto done = sDone;
        sDone = nullptr;
        done(sDoneParam);
    }
    void Send(FeControllerConfigWii* screen, u32 message) {
        screen->NotificationMessage(message, nullptr, 1, 0);
        Pump(2);
    }
    // The label hash of the string CButton_n, or 0 when the package has no such string;
    // kNoButtonName, by contrast, is what a button without an action shows.
    u32 Label(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "CButton_%d", n);
        const FEString* s = FE::String::FindString(FeControllerOptionsStateManagerWii::kPackage, FEHashUpper(name));
        return s ? s->mLabelHash : 0;
    }
    std::unique_ptr<AttribTest::LoadedPack> mPack;
};

TEST_F(ControllerConfigTest, PadInputIsIgnoredWhileThePictureLoadsAndTheNunchukTwiceIsRefused) {
    FeControllerConfigWii* screen = OpenController();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(sLoads, (std::vector<u32>{FeControllerConfigWii::kTextureRemote}));
    EXPECT_TRUE(screen->IsLoading());
    sSounds.clear();
    // Sent during the load, this press must change nothing and make no sound; the same press after
    // FinishLoad() moves to configuration 1.
    Send(screen, FEAnimMenu::kPadRight);
    EXPECT_EQ(screen->GetConfiguration(), 0) << "still loading";
    EXPECT_TRUE(sSounds.empty());
    FinishLoad();
    EXPECT_FALSE(screen->IsLoading());
    const FEObject* controller =
        FE::Object::FindObject(FeControllerOptionsStateManagerWii::kPackage, FeControllerConfigConsoleBase::kController);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mFlags & FE::kFlagHidden, 0u) << "shown once loaded";
    Send(screen, FEAnimMenu::kPadRight);
    EXPECT_EQ(screen->GetConfiguration(), 1);
    EXPECT_EQ(O().mInts[5037], 1) << "written at once";
    EXPECT_EQ(sLoads.back(), FeControllerConfigWii::kTextureNunchuk);
    FinishLoad();
    const size_t loads = sLoads.size();
    sSounds.clear();
    // The nunchuk layout is already shown, so choosing it again is answered with the blocked sound
    // and no new load.
    Send(screen, FEAnimMenu::kPadUp);
    EXPECT_EQ(sSounds, (std::vector<int>{FeControllerConfigWii::kSoundBlockedRight}));
    EXPECT_EQ(sLoads.size(), loads) << "nothing reloaded";
    // Back leaves for the options list, the menu rebuilt as it was.
    Send(screen, FEAnimMenu::kPadBack);
    // A full second, because the main menu is built again and its rows must settle before the
    // highlight is read.
    Pump(10, 1.0f);
    ASSERT_NE(Options(), nullptr);
    EXPECT_EQ(Options()->GetCurrentState(), FEOptionsStateManager::kStateList);
    ASSERT_NE(FeMainMenu::mInstance, nullptr);
    EXPECT_EQ(Highlighted(), FEOptionsStateManager::kControllerOptions);
    EXPECT_TRUE(FeMainMenu::mInstance->IsTreeInputEnabled());
}

TEST_F(ControllerConfigTest, OnAWheelTheConsoleBaseReadsConfigurationZeroAndTheWiiScreenItsOwn) {
    FeControllerConfigWii* screen = OpenController();
    ASSERT_NE(screen, nullptr);
    FinishLoad();
    Send(screen, FEAnimMenu::kPadRight);
    FinishLoad();
    ASSERT_EQ(screen->GetConfiguration(), 1);
    for (bool wheel : {false, true}) {
        SCOPED_TRACE(wheel);
        // The plus turns the lambda into a plain function pointer, so both branches of the
        // conditional have a common type with nullptr.
        gFEManagerCalls.mIsJoystickTypeWheel = wheel ? +[](int) { return true; } : nullptr;
        // The qualified call skips the override, so the base's rule is tested on the same object
        // as the Wii screen's: on a wheel the base gives 0 where the stored configuration is 1.
        EXPECT_EQ(screen->FeControllerConfigConsoleBase::GetConfig(0, 0), wheel ? 0 : 1);
        EXPECT_EQ(screen->GetConfig(0, 0), 1);
    }
}

TEST_F(ControllerConfigTest, TheRemoteAloneShowsTheCrossLabelsTurnedAQuarter) {
    FeControllerConfigWii* screen = OpenController();
    ASSERT_NE(screen, nullptr);
    FinishLoad();
    // The nunchuk layout shows the labels as the buttons are named.
    Send(screen, FEAnimMenu::kPadRight);
    FinishLoad();
    const u32 up = Label(8), left = Label(9), right = Label(10), down = Label(11);
    EXPECT_EQ(left, bStringHash("CTRL_HUDACTION_PAD_LEFT"));
    EXPECT_EQ(up, FeControllerConfigConsoleBase::kNoButtonName);
    Send(screen, FEAnimMenu::kPadLeft);
    FinishLoad();
    ASSERT_EQ(screen->GetConfiguration(), 0);
    // Each place takes its neighbour's label: up shows right's, right shows down's, down shows
    // left's, and left shows up's, which here is kNoButtonName.
    EXPECT_EQ(Label(8), right);
    EXPECT_EQ(Label(10), down);
    EXPECT_EQ(Label(11), left);
    EXPECT_EQ(Label(9), up);
    EXPECT_EQ(Label(1), bStringHash("CTRL_HUDACTION_PAUSEREQUEST")) << "the other labels stay";
}

TEST_F(ControllerConfigTest, InARaceTheRaceGroupShowsAndTheDragLayoutTakesTheNunchuksPicture) {
    // Set before the flow is pushed, because the screen picks its group and picture when it is
    // built.
    sGameFlow = 6; // racing
    gFEShowWiiDragControllerConfig = true;
    O().mInts[5037] = 0;
    // Pushed straight under the manager, with no options flow or main menu, as the screen must
    // also work from a race.
    FEManager::mInstance->PushChildManager(FeControllerOptionsStateManagerWii::CreateInstance(FEManager::mInstance), 2);
    Pump(6);
    auto* screen = static_cast<FeControllerConfigWii*>(FeControllerConfigConsoleBase::sInstance);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(sLoads, (std::vector<u32>{FeControllerConfigWii::kTextureNunchuk}));
    EXPECT_EQ(O().mInts[5037], 1) << "the drag layout is the nunchuk's";
    const char* package = FeControllerOptionsStateManagerWii::kPackage;
    // An object that is not in the package counts as hidden, so the check for a shown group also
    // proves that the group exists.
    const auto hidden = [package](const char* name) {
        const FEObject* o = FE::Object::FindObject(package, bStringHash(name));
        return o == nullptr || (o->mFlags & FE::kFlagHidden) != 0;
    };
    EXPECT_FALSE(hidden("INGAME_SHOW_GROUP"));
    EXPECT_TRUE(hidden("FE_SHOW_GROUP"));
    const FEString* title = FE::String::FindString(package, FeControllerConfigWii::kTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->mLabelHash, FeControllerConfigWii::kTitleNunchuk);
    // Closes the screen while the game flow and the hooks it was opened with are still in place.
    FEManager::mInstance->DeleteChildManagers(false);
}

} // namespace
