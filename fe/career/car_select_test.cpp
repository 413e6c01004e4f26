// The car choice over the sample disc's "Car_Select.fng": the steps and the
// bonus step a hub's lists give, the own/preset filter, the challenge hub
// that needs no choice, the drag warning, the two players' turns, the car
// table and the current car on leaving; and the showdown kings' intro
// (its streamed background, emblem and events) and reward (cash, movie).
#include "data/dal_career.h"
#include "data/dal_hub.h"
#include "data/dal_manager.h"
#include "fe/career/car_select.h"
#include "fe/career/hub_flow_calls.h"
#include "fe/career/king_flow.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/fe_movie_screen.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/flows/press_start.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "foundation/base/name_hash.h"
#include "platform/os_report.h"
#include "save/fe_career.h"
#include "sim/events/event_allocator.h"
#include "tools/fng/fng_car_select_packages.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_frontend_packages.h"
#include "tools/fng/fng_menu_packages.h"

#include <map>
#include <string>
#include <vector>

namespace {

using WidgetTest::sNow;
using WidgetTest::sSounds;
using Flow = FEHubMapCarSelectStateManager;
using FE::Career::FECareer;
constexpr int kCarSelectTicksPerSecond = 4000;

// A car of the test's lists: handle, flags (1 own, 2 preset), drive train.
struct TestCar {
    u32 mHandle;
    u8 mFlags;
    // Defaults to 0 so that most lists can be written as pairs: {11, 1} is car 11 with the own
    // flag. The drag warning test is the one that gives a third value.
    int mDriveTrain = 0;
};

// The hub every key names: its events' vehicle race modes and its flags.
class CarSelectSource : public DALGameSource {
public:
    // Any key answers with this same object, and the key asked for is noted in mKey. The exception
    // is the first challenge hub once mAfterFirstChallenge is set: it gets an address of its own,
    // so HubIsWon can tell it from the current hub by comparing pointers.
    DALHub_t GetHub(uint32_t key) override {
        if (key == DALCareer::kFirstChallengeHub && mAfterFirstChallenge) return &mFirstChallenge;
        return (mKey = key, this);
    }
    DALHub_t GetCurrentHub() override { return this; }
    bool HubIsWon(DALHub_t h) override { return h == &mFirstChallenge; }
    int HubNumAllEvents(DALHub_t) override { return int(mEventModes.size()); }
    int HubEventVehicleMode(DALHub_t, int i) override { return mEventModes[size_t(i)]; }
    bool HubIsChallenge(DALHub_t) override { return mChallenge; }
    bool HubIsCustom(DALHub_t) override { return mCustom; }
    // The comma makes this two steps: the hash is stored, then true is returned. Event 0 gets
    // 0x100, event 1 gets 0x101, so no two events of a hub share a hash.
    bool HubEventRaceHash(DALHub_t, int i, uint32_t& hash) override { return hash = 0x100u + u32(i), true; }
    int HubAttribInt(DALHub_t, uint32_t key) override {
        // Without the flag the style key falls through to the next line and reads as 0, so the
        // other tests don't meet the race weekend tutorial.
        if (key == DALCareer::kHubStyleKey && mAfterFirstChallenge) return DALCareer::kCareerRaceDay;
        return key == DALHub::kAttribCashWon ? mCashWon : 0;
    }
    DALCareerRecord* CareerRecord() override { return FECareer::sInstance; }
    std::vector<int> mEventModes;
    bool mChallenge = false, mCustom = false;
    int mCashWon = 0;
    u32 mKey = 0;
    // A career race day after the first challenge hub was won: the race
    // weekend's tutorial is due once.
    bool mAfterFirstChallenge = false;
    int mFirstChallenge = 0; // only its address: the won first challenge hub
};

// Keyed by vehicle race mode, the same numbers mEventModes holds. It is read with operator[], so a
// mode that a test leaves out yields an empty list instead of a failure.
std::map<int, std::vector<TestCar>> sCarsByMode;
std::vector<int> sSpecialModes; // the race modes whose list has wheelie events
int sListsBuilt = 0;
std::vector<u32> sUnloaded;
// The pending end of a texture load. The hooks in SetUp are lambdas without captures, so whatever
// they record has to live in statics like these, and SetUp must reset them because they outlast a
// test.
void (*sTextureDone)(void*) = nullptr;
void* sTextureParam = nullptr;

// Stands as the parent of the flow under test and keeps the exit code it reports. It reacts in no
// other way, so a test can still read mExitCode after the flow has ended; -1 means that no exit
// was reported yet.
class Recorder : public FEStateManager {
public:
    explicit Recorder(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
    void HandleChildFlowDone(int exitCode) override { mExitCode = exitCode; }
    int mExitCode = -1;
};

class CarSelectTest : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        EventSys::InitParameters p = EventSys::DefaultParameters();
        p.mAllocator = &FlowsTest::sHostQueues;
        EventSys::Init(&p);
        StartFrontEnd();
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        gFEFlowCalls = FEFlowCalls{};
        gTheDALManager.Init();
        std::string error;
        kltools::ChunkWriter w;
        for (const std::string& d :
             {std::string(kltools::kFngBlackScreen), std::string(FlowsTest::kPlayingMoviePackage),
              kltools::FngFeDialogDescription(), kltools::FngPressStartDescription(), kltools::FngCarSelectDescription(),
              kltools::FngKingFlowDescription("FEKingFlow.fng"), kltools::FngKingFlowDescription("FEKingFlowRewards.fng")}) {
            // The packages are written from their text descriptions into one bundle, a chunk each.
            // A description that fails to compile stops SetUp here with the writer's error, and
            // the test body is then not run.
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        FEManager::SetPlayersJoystickPort(0, 0);
        DALGame::SetSource(&mSource);
        // The career is a process-wide pointer, and mCareer dies with the fixture. The earlier
        // value is kept so that TearDown can put it back instead of leaving a dangling pointer.
        mSavedCareer = FECareer::sInstance;
        FECareer::sInstance = &mCareer;
        sCarsByMode.clear();
        sSpecialModes.clear();
        sListsBuilt = 0;
        sUnloaded.clear();
        sTextureDone = nullptr;
        sTextureParam = nullptr;
        // Puts a flow made with exit code 1 in place of the memory card flow, so no test has to
        // drive one.
        gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int) -> FEStateManager* {
            return new FEExitAtOnceFlow(parent, 1, "memcard");
        };
        // Hands out the test's list for the mode and ignores the hub key. Each call counts in
        // sListsBuilt, which is how the two-player test proves that lists are reused. The short
        // name hash is derived from the handle: car 21 (0x15) gets 0xA0000015.
        gFECarSelectCalls.mCarsForHub = [](u32, int mode, bool, CustomizableCarsForRaceMode& out) {
            ++sListsBuilt;
            for (const TestCar& c : sCarsByMode[mode]) {
                DALVehicleCommands::CarInfo info;
                info.mHandle = c.mHandle;
                info.mShortNameHash = 0xA0000000u + c.mHandle;
                info.mDriveTrain = c.mDriveTrain;
                info.mMode = RaceModes::VehicleRaceModeFromInt(mode);
                out.Add(info, c.mFlags);
            }
            for (int special : sSpecialModes)
                if (special == mode) out.mSpecialEvents = true;
        };
        gFECarSelectCalls.mCarStats = [](u32, int, int, int& tier, int levels[3], float fills[3]) {
            tier = 2;
            for (int i = 0; i < 3; ++i) levels[i] = i, fills[i] = 0.5f;
        };
        // Nothing is loaded here; the callback and its parameter are only kept. The load stays
        // pending until a test calls sTextureDone(sTextureParam), so a test can place its end
        // before or after a pad press.
        gFEHubCalls.mLoadTextures = [](const u32*, int, void (*done)(void*), void* param, int, int) {
            sTextureDone = done;
            sTextureParam = param;
        };
        gFEHubCalls.mUnloadTextures = [](const u32* hashes, int count) {
            for (int i = 0; i < count; ++i) sUnloaded.push_back(hashes[i]);
        };
    }
    // The order matters. The hooks go back to their defaults first, then queued events are flushed
    // while the managers, mCareer and mSource are still in place. Only after that is the root
    // dropped and the career and source pointers reset. sDynamicTexture is static and would
    // otherwise carry over into the next test.
    void TearDown() override {
        gFECarSelectCalls = FECarSelectCalls{};
        gFEHubCalls = FEHubCalls{};
        gFEFlowCalls = FEFlowCalls{};
        FEShowdownKingStateManager::sDynamicTexture = 0;
        EventSys::Flush(EventSys::kQueueGeneral);
        gFEManagerCalls.mRealTimer = nullptr;
        EventSys::ClearQueues(-1);
        FEStateManager::SetRoot(nullptr);
        FECareer::sInstance = mSavedCareer;
        DALGame::SetSource(nullptr);
        gTheDALManager.UnserveAll();
        gTheDALManager.ReleaseInterfaces();
        WidgetTest::Fixture::TearDown();
        delete FEManager::mInstance;
        FEManager::mInstance = nullptr;
    }
    // Advances the front end frame by frame, flushing the event queue after each update so that
    // events posted in one frame are handled before the next. The tick step is an integer
    // division, 4000 / 60 = 66, so the default 6 frames move the clock by 396 ticks, just under a
    // tenth of a second.
    void Pump(int frames = 6) {
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            sNow += kCarSelectTicksPerSecond / 60;
            FEManager::mInstance->Update();
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // Builds a new recorder and flow under the front end manager and pumps them to the first
    // resting state. As the recorder is new, mExitCode is -1 again even when a test starts several
    // flows. A flow may end during this pump, as with a challenge hub; such a test should look at
    // mRecorder and not at the returned flow.
    Flow* Start(int mode, bool confirmExit = false) {
        mRecorder = new Recorder(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(mRecorder, FEManager::kStateMainMenu);
        mFlow = static_cast<Flow*>(Flow::Create(mRecorder, mode, 0x4B1Du, confirmExit));
        mRecorder->PushChildManager(mFlow, 0);
        Pump();
        return mFlow;
    }
    // The king flow's counterpart of Start. The tests pass entry 0 for the intro and 2 for the
    // reward. On the intro the pump stops at the background load, which waits for sTextureDone.
    FEShowdownKingStateManager* StartKing(int entry, u32 key) {
        mRecorder = new Recorder(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(mRecorder, FEManager::kStateMainMenu);
        mKing = static_cast<FEShowdownKingStateManager*>(FEShowdownKingStateManager::Create(mRecorder, entry, key));
        mRecorder->PushChildManager(mKing, 0);
        Pump();
        return mKing;
    }
    int State() const { return mFlow->GetCurrentState(); }
    // Gives 0 when no screen is up or nothing is highlighted, so a test can ask at any time
    // without checking the screen first.
    u32 Current() const {
        FEHubMapCarSelect* s = FEHubMapCarSelect::sInstance;
        return s && s->CurrentDatum() ? s->CurrentDatum()->mHandle : 0u;
    }
    void Accept() {
        mFlow->HandlePadAccept();
        Pump();
    }
    // Presses a dialog button by its index. In the drag warning, 0 backs out and 1 goes on.
    void Answer(int button) {
        mFlow->HandleButtonPressed(FEDialogScreen::GetButtonHash(button));
        Pump();
    }
    // Reads the career's car table. The hub type defaults to 1, which fits the flows started with
    // mode 1 or 3; the career challenge test passes 0 instead.
    u32 Slot(int player, int slot, int type = 1) const {
        return mCareer.GetCarHandle(player, FECareer::eHubType(type), slot);
    }
    CarSelectSource mSource;
    FECareer mCareer;
    FECareer* mSavedCareer = nullptr;
    Recorder* mRecorder = nullptr;
    Flow* mFlow = nullptr;
    FEShowdownKingStateManager* mKing = nullptr;
};

// ---- Steps -------------------------------------------------------------------------------

TEST_F(CarSelectTest, TheStepsFollowTheHubsModesAndABonusStepNeedsTwoCarsOutsideTheTwoPlayerModes) {
    // A step for each mode, plus one for a bonus car where there is a second car to pick. Two
    // modes with two grip cars give 2 + 1 = 3 steps, and one mode with a single car gives 1. Flow
    // modes 3 and 5 get no bonus step however many cars there are: the editor case has three and
    // still one step.
    struct Case {
        const char* mName;
        int mFlowMode;
        std::vector<int> mEventModes;
        std::map<int, std::vector<TestCar>> mCars;
        int mSteps;
        bool mBonus;
    } cases[] = {
        {"one mode, one car", 1, {0}, {{0, {{11, 1}}}}, 1, false},
        {"two modes, two grip cars", 1, {0, 2}, {{0, {{11, 1}, {12, 1}}}, {2, {{21, 1}}}}, 3, true},
        {"career, two cars", 0, {0}, {{0, {{11, 1}, {12, 1}}}}, 2, true},
        {"two players' race-day map", 3, {0, 2}, {{0, {{11, 1}, {12, 1}}}, {2, {{21, 1}, {22, 1}}}}, 2, false},
        {"two players' editor", 5, {0}, {{0, {{11, 1}, {12, 1}, {13, 1}}}}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        mSource.mEventModes = c.mEventModes;
        sCarsByMode = c.mCars;
        Start(c.mFlowMode);
        ASSERT_NE(FEHubMapCarSelect::sInstance, nullptr);
        EXPECT_EQ(State(), Flow::kStateStep1);
        EXPECT_EQ(mFlow->HasBonusStep(), c.mBonus);
        EXPECT_EQ(FEHubMapCarSelect::sInstance->GetSteps(), c.mSteps);
        // Ends this case's flow before the next one starts, so that the static screen instance
        // checked above belongs to the new flow.
        mFlow->Exit(0, true);
        Pump();
    }
}

TEST_F(CarSelectTest, OneModeWithOneCarEndsAtItsAcceptWithOneAndTheCarIsCurrent) {
    mSource.mEventModes = {2};
    sCarsByMode = {{2, {{21, 1}}}};
    // Serves a car number that no list contains, so the 21 read back at the end can only have been
    // written by the flow on leaving.
    gTheDALManager.ServeInt(DALCareer::kCar, -1);
    // The first event is a drag event (event mode 3): the drag slot's car.
    gTheDALManager.ServeInt(DALHub::kEventHash, 0x5EE);
    gTheDALManager.ServeInt(3057, 3);
    Start(1);
    ASSERT_EQ(State(), Flow::kStateStep1);
    EXPECT_EQ(Current(), 21u);
    Accept();
    EXPECT_EQ(mRecorder->mExitCode, 1);
    EXPECT_EQ(Slot(0, 2), 21u);
    int car = 0;
    gTheDALManager.GetInt(DALCareer::kCar, car, 0);
    EXPECT_EQ(u32(car), 21u);
    EXPECT_TRUE(mCareer.mHubEntered); // the data layer's forward exit ran
}

TEST_F(CarSelectTest, TheFirstEventsModeChoosesTheCurrentCarsSlot) {
    // Event modes 0 and 1 share slot 0, and 2, 3 and 4 map to the slot one below. Values outside
    // that range, here 5 and -1, fall back to slot 0 so that the car table is never indexed out of
    // bounds by them.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 0}, {-1, 0}};
    for (auto [mode, slot] : cases) EXPECT_EQ(Flow::SlotOfEventMode(mode), slot) << mode;
}

TEST_F(CarSelectTest, EveryConfirmedPickIsInTheCarTableAndTheBonusCarInSlotFour) {
    mSource.mEventModes = {0, 2};
    sCarsByMode = {{0, {{11, 1}, {12, 1}}}, {2, {{21, 1}}}};
    Start(1);
    // A pick from before is cleared when the flow begins.
    EXPECT_EQ(Slot(0, 0), FECareer::kNoCar);
    Accept(); // grip: 11
    Accept(); // drag: 21
    // Two modes and a second grip car make three steps, so the flow goes on to the bonus step
    // after the drag pick instead of ending.
    ASSERT_EQ(State(), Flow::kStateStep1 + 2);
    EXPECT_EQ(Current(), 12u); // the bonus step offers the grip car not picked
    Accept();
    EXPECT_EQ(mRecorder->mExitCode, 1);
    EXPECT_EQ(Slot(0, 0), 11u);
    EXPECT_EQ(Slot(0, 2), 21u);
    EXPECT_EQ(Slot(0, 4), 12u);
    EXPECT_EQ(mCareer.GetBackupCarType(0, FECareer::kHubType1), 0);
}

TEST_F(CarSelectTest, AModeWithoutCarsOffersAPlaceholderAndHoldsThePlayerOnTheLastStep) {
    mSource.mEventModes = {0, 2};
    // Mode 2 is left out on purpose, which gives its step an empty list. One grip car means no
    // bonus step either, so the empty step is the last one. Accepting there must neither end the
    // flow nor write the placeholder into the table.
    sCarsByMode = {{0, {{11, 1}}}};
    Start(1);
    Accept();
    ASSERT_EQ(State(), Flow::kStateStep1 + 1);
    EXPECT_EQ(Current(), CustomizableCarsForRaceMode::kNone);
    Accept();
    EXPECT_EQ(State(), Flow::kStateStep1 + 1);
    EXPECT_EQ(mRecorder->mExitCode, -1);
    EXPECT_EQ(Slot(0, 2), FECareer::kNoCar);
}

TEST_F(CarSelectTest, ACareerChallengeHubEndsWithOneAtItsStartWithoutTheScreen) {
    mSource.mEventModes = {0};
    mSource.mChallenge = true;
    // Two cars would normally call for a choice. The hub being a challenge is what skips the
    // screen and takes 31, the first in the list, under hub type 0.
    sCarsByMode = {{0, {{31, 2}, {32, 2}}}};
    Start(0);
    EXPECT_EQ(mRecorder->mExitCode, 1);
    EXPECT_EQ(FEHubMapCarSelect::sInstance, nullptr);
    EXPECT_EQ(Slot(0, 0, 0), 31u); // the list's first car is taken
}

TEST_F(CarSelectTest, TheRaceWeekendTutorialPlaysOnceBeforeTheFirstStep) {
    mSource.mEventModes = {0};
    mSource.mAfterFirstChallenge = true;
    sCarsByMode = {{0, {{11, 1}}}};
    // The trace names the movie, as the movie screen's own push is not traced.
    static std::string sReported;
    sReported.clear();
    FEStateManager::sTrace = true;
    const PlatformReportSink previous = PlatformSetReportSink([](const char* text) { sReported += text; });
    Start(0);
    // The sink and the trace flag are restored before the first check that can return early. A
    // failure further down then leaves neither switched on for later tests.
    PlatformSetReportSink(previous);
    FEStateManager::sTrace = false;
    EXPECT_NE(sReported.find("fe: movie Tutorial01_RaceWknd\n"), std::string::npos) << sReported;
    ASSERT_EQ(State(), Flow::kStateTutorialMovie);
    EXPECT_EQ(FEHubMapCarSelect::sInstance, nullptr);
    const auto* movie = dynamic_cast<const FEMoviesStateManager*>(mFlow->GetActiveChild());
    ASSERT_NE(movie, nullptr);
    EXPECT_STREQ(movie->GetMovieName(), "Tutorial01_RaceWknd");
    // Stands for the movie reaching its end. Only then does the flow move on from the tutorial
    // state and create the car screen.
    FEStateManager::MovieComplete();
    Pump();
    ASSERT_EQ(State(), Flow::kStateStep1);
    EXPECT_NE(FEHubMapCarSelect::sInstance, nullptr);
    mFlow->Exit(0, true);
    Pump();
    // Marked as seen: the next choice opens on its first step.
    Start(0);
    EXPECT_EQ(State(), Flow::kStateStep1);
}

TEST_F(CarSelectTest, TheGarageShowsTheHighlightedCar) {
    mSource.mEventModes = {0};
    sCarsByMode = {{0, {{11, 1}, {12, 1}}}};
    Start(1);
    ASSERT_EQ(Current(), 11u);
    EXPECT_EQ(mFlow->GetShownCar(), 11u);
    FEHubMapCarSelect::sInstance->NotificationMessage(FEHashUpper("PAD_RIGHT"), nullptr, 0, 0);
    Pump();
    ASSERT_EQ(Current(), 12u);
    EXPECT_EQ(mFlow->GetShownCar(), 12u);
    // Blocked at the last car: the shown car stays.
    FEHubMapCarSelect::sInstance->NotificationMessage(FEHashUpper("PAD_RIGHT"), nullptr, 0, 0);
    Pump();
    EXPECT_EQ(mFlow->GetShownCar(), 12u);
}

// ---- The filter --------------------------------------------------------------------------

TEST_F(CarSelectTest, APresetSelectionReopensItsStepWithThePresetFilterAndTheTriggersToggleIt) {
    // Step one holds both an own car and a preset, so it has two filters; the drag step has only
    // own cars and so a single one. The test walks forward and back to show that the filter
    // follows the car picked: 41 is a preset, so its step reopens on the presets.
    mSource.mEventModes = {0, 2};
    sCarsByMode = {{0, {{11, 1}, {41, 2}}}, {2, {{21, 1}}}};
    Start(1);
    // No selection yet on a race-day map: the presets first.
    EXPECT_EQ(mFlow->GetFilter(), Flow::kFilterPreset);
    EXPECT_EQ(Current(), 41u);
    Accept();
    ASSERT_EQ(State(), Flow::kStateStep1 + 1);
    EXPECT_EQ(mFlow->GetFilter(), Flow::kFilterOwn); // the drag list has only own cars
    sSounds.clear();
    mFlow->HandleRTrigger(); // one filter: nothing to toggle
    EXPECT_TRUE(sSounds.empty());
    mFlow->HandlePadBack();
    Pump();
    ASSERT_EQ(State(), Flow::kStateStep1);
    EXPECT_EQ(mFlow->GetFilter(), Flow::kFilterPreset);
    EXPECT_EQ(Current(), 41u);
    sSounds.clear();
    mFlow->HandleLTrigger();
    EXPECT_EQ(mFlow->GetFilter(), Flow::kFilterOwn);
    EXPECT_EQ(Current(), 11u);
    mFlow->HandleRTrigger();
    EXPECT_EQ(mFlow->GetFilter(), Flow::kFilterPreset);
    // With two filters either trigger reaches the other one, and the direction shows only in the
    // sound. The press on the drag step is not in this list, as it was silent and the record was
    // cleared since.
    EXPECT_EQ(sSounds, (std::vector<int>{Flow::kSoundPrevFilter, Flow::kSoundNextFilter}));
}

TEST_F(CarSelectTest, TheCareerOpensWithTheOwnCarsAndAnOwnSelectionReopensWithThem) {
    mSource.mEventModes = {0};
    // The preset comes first in the list, so opening on 11 shows that the filter decides and not
    // the list order.
    sCarsByMode = {{0, {{41, 2}, {11, 1}}}};
    Start(0);
    EXPECT_EQ(mFlow->GetFilter(), Flow::kFilterOwn);
    EXPECT_EQ(Current(), 11u);
    mFlow->Exit(0, true);
    Pump();
    Start(1);
    // A race-day flow without a selection opens on the presets, so the trigger is needed to reach
    // the own car. After it is picked, going back must not fall back to the presets-first rule.
    mFlow->HandleLTrigger();
    ASSERT_EQ(Current(), 11u);
    Accept(); // the bonus step
    mFlow->HandlePadBack();
    Pump();
    EXPECT_EQ(mFlow->GetFilter(), Flow::kFilterOwn);
    EXPECT_EQ(Current(), 11u);
}

// ---- The drag warning --------------------------------------------------------------------

TEST_F(CarSelectTest, TheDragWarningComesOncePerFlowUntilItIsBackedOutOf) {
    // Wheelie events in the mode's list decide whether there is a warning at all; the drive train
    // then chooses the dialog. Drive train 1 gets the Rwd dialog, 2 the general one, and 1 without
    // wheelies goes straight to the exit.
    struct Case {
        int mDriveTrain;
        bool mWheelies;
        int mDialog; // 0: none
    } cases[] = {{1, true, Flow::kStateDragWarningRwd}, {2, true, Flow::kStateDragWarning}, {1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mDriveTrain);
        mSource.mEventModes = {2};
        sCarsByMode = {{2, {{21, 1, c.mDriveTrain}}}};
        sSpecialModes = c.mWheelies ? std::vector<int>{2} : std::vector<int>{};
        mRecorder = nullptr;
        Start(1);
        Accept();
        if (c.mDialog == 0) {
            EXPECT_EQ(mRecorder->mExitCode, 1);
            continue;
        }
        ASSERT_EQ(State(), c.mDialog);
        Answer(0); // backed out: the step again
        ASSERT_EQ(State(), Flow::kStateStep1);
        // Backing out clears the mark, so the next accept warns again. If the mark stayed set, the
        // second accept would leave the flow without a dialog.
        EXPECT_FALSE(mFlow->IsWarned());
        Accept();
        ASSERT_EQ(State(), c.mDialog);
        Answer(1);
        EXPECT_EQ(mRecorder->mExitCode, 1);
    }
}

// ---- Two players -------------------------------------------------------------------------

TEST_F(CarSelectTest, TheSecondPlayerChoosesAfterPressingStartAndBackReturnsToTheFirstWithTheSameLists) {
    mSource.mEventModes = {0, 2};
    sCarsByMode = {{0, {{11, 1}, {12, 1}}}, {2, {{21, 1}}}};
    Start(3);
    EXPECT_FALSE(mFlow->HasBonusStep());
    Accept();
    Accept();
    ASSERT_EQ(State(), Flow::kStatePressStart);
    FEStateManager* pressStart = mFlow->GetActiveChild();
    ASSERT_NE(dynamic_cast<FEPressStartStateManager*>(pressStart), nullptr);
    EXPECT_TRUE(mFlow->IsUnplugMessageAllowed()); // again once the press-start flow runs
    // Taken once the first player's lists exist. The same count after going to player two and back
    // shows that neither change of player built them again.
    const int built = sListsBuilt;
    pressStart->Exit(1, true);
    Pump();
    ASSERT_EQ(State(), Flow::kStateStep1);
    EXPECT_EQ(mFlow->GetPlayer(), 1);
    mFlow->HandlePadBack();
    Pump();
    ASSERT_EQ(State(), Flow::kStateStep1);
    EXPECT_EQ(mFlow->GetPlayer(), 0);
    EXPECT_EQ(sListsBuilt, built);
    ASSERT_EQ(mFlow->GetLists().size(), 2u);
    EXPECT_EQ(mFlow->GetLists()[0].mCars.size(), 2u);
    EXPECT_EQ(FEManager::GetPlayersJoystickPort(1), -1);
    // Both choose to the end: the ports the race is split between are kept.
    Accept();
    Accept();
    ASSERT_EQ(State(), Flow::kStatePressStart);
    // The ports are assigned while the press-start flow is still up, and its exit with 1 then
    // hands over to player two. The career must hold 2 and 3 at the end, not the port 0 that SetUp
    // gave.
    FEManager::SetPlayersJoystickPort(0, 2);
    FEManager::SetPlayersJoystickPort(1, 3);
    mFlow->GetActiveChild()->Exit(1, true);
    Pump();
    ASSERT_EQ(mFlow->GetPlayer(), 1);
    // Every car here is an own car, so the trigger has no other filter to go to. Player two still
    // picks 11 and 21, the same cars as player one: a car taken by one player stays open to the
    // other.
    mFlow->HandleRTrigger();
    Accept();
    Accept();
    EXPECT_EQ(mRecorder->mExitCode, 1);
    EXPECT_EQ(mCareer.GetSSPlayerPort(0), 2);
    EXPECT_EQ(mCareer.GetSSPlayerPort(1), 3);
    EXPECT_EQ(Slot(1, 0), 11u);
    EXPECT_EQ(Slot(1, 2), 21u);
    // Each player leaves in the car of the first event's mode.
    EXPECT_EQ(mCareer.mCurrentCar[0], 11u);
    EXPECT_EQ(mCareer.mCurrentCar[1], 11u);
}

// ---- Showdown kings ----------------------------------------------------------------------

constexpr u32 kFirstShowdown = 0xD8243C7C, kDragKing = 0x882A5A72, kNoKing = 0x1234;

TEST_F(CarSelectTest, BackBeforeTheKingsBackgroundLoadsPushesNothingAndTheLoadReleasesIt) {
    mSource.mEventModes = {2, 2};
    StartKing(0, kDragKing);
    EXPECT_EQ(mKing->GetCurrentState(), FEShowdownKingStateManager::kStateWaiting);
    ASSERT_NE(sTextureDone, nullptr);
    // Copied because the static is set back to 0 when the texture is released, and the value is
    // still needed to check what was unloaded.
    const u32 texture = FEShowdownKingStateManager::sDynamicTexture;
    EXPECT_EQ(texture, bStringHashUpper("king_flow_drag_bg"));
    mKing->HandlePadBack();
    Pump();
    EXPECT_EQ(mRecorder->mExitCode, 1);
    EXPECT_EQ(FEShowdownKing::sInstance, nullptr);
    EXPECT_TRUE(sUnloaded.empty()); // still loading
    // The pump above let the flow finish leaving, so the load now ends with the intro already
    // gone. The callback has to release the texture once and must not bring up the screen.
    sTextureDone(sTextureParam);
    Pump();
    EXPECT_EQ(FEShowdownKing::sInstance, nullptr);
    EXPECT_EQ(sUnloaded, std::vector<u32>{texture});
    EXPECT_EQ(FEShowdownKingStateManager::sDynamicTexture, 0u);
}

TEST_F(CarSelectTest, ALoadThatEndsWhileTheBackedOutIntroIsStillAliveShowsNothing) {
    StartKing(0, kDragKing);
    ASSERT_NE(sTextureDone, nullptr);
    const u32 texture = FEShowdownKingStateManager::sDynamicTexture;
    mKing->HandlePadBack(); // the flow is left but not yet gone
    // Unlike in the test before, there is no pump between back and the end of the load, so the
    // callback arrives while the flow still exists. Its being alive must not be taken as a reason
    // to show the screen.
    sTextureDone(sTextureParam);
    Pump();
    EXPECT_EQ(FEShowdownKing::sInstance, nullptr);
    EXPECT_EQ(sUnloaded, std::vector<u32>{texture});
    EXPECT_EQ(FEShowdownKingStateManager::sDynamicTexture, 0u);
}

TEST_F(CarSelectTest, TheIntroShowsItsEmblemAndAtMostFiveEventsAndANonKingNeither) {
    // The key picks both the emblem and the block of event objects. The first showdown has 7
    // events but fills 5 names, from object 1 on; the drag king fills 3, from object 11 on. A key
    // that is no king still loads a background but shows no emblem and names no event.
    struct Case {
        u32 mKey;
        int mEvents;
        const char* mShown;   // emblem with "SHOW", null: none
        int mFirstObject;     // the first event object's number
        int mNamed;           // event objects named
    } cases[] = {{kFirstShowdown, 7, "SHOWDOWN_EMBLEM_1", 1, 5}, {kDragKing, 3, "KING_EMBLEM", 11, 3}, {kNoKing, 3, nullptr, 1, 0}};
    // Gives every named event the same label, so counting the texts that carry 0x5151 counts the
    // events filled in.
    gTheDALManager.ServeInt(3047, 0x5151);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mKey);
        mSource.mEventModes.assign(size_t(c.mEvents), 0);
        StartKing(0, c.mKey);
        ASSERT_NE(sTextureDone, nullptr);
        sTextureDone(sTextureParam);
        Pump();
        FEShowdownKing* screen = FEShowdownKing::sInstance;
        ASSERT_NE(screen, nullptr);
        const char* pkg = screen->GetPackageName();
        const u32 show = FEHashUpper("SHOW");
        // All three emblems are checked each time, so a wrong one left showing fails as well as a
        // missing one.
        for (const char* emblem : {"SHOWDOWN_EMBLEM_1", "SHOWDOWN_EMBLEM_2", "KING_EMBLEM"})
            EXPECT_EQ(FE::Object::IsScriptSet(FE::Object::FindObject(pkg, FEHashUpper(emblem)), show),
                      c.mShown != nullptr && std::string(emblem) == c.mShown)
                << emblem;
        int named = 0;
        for (int n = 1; n <= 15; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "EVENT_%02d", n);
            FEString* text = FE::String::FindString(pkg, FEHashUpper(name));
            // Skips numbers without an object and texts that were not filled. Only filled ones are
            // held against the king's first object number.
            if (text == nullptr || text->mLabelHash != 0x5151u) continue;
            ++named;
            EXPECT_GE(n, c.mFirstObject);
        }
        EXPECT_EQ(named, c.mNamed);
        FEObject* background = FE::Object::FindObject(pkg, FEHashUpper("KING_BACKGROUND"));
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->mHandle, FEShowdownKingStateManager::sDynamicTexture);
        mKing->HandlePadBack();
        Pump();
        // Cleared so that the check at the top of the next round proves that the new intro asked
        // for its own load.
        sTextureDone = nullptr;
    }
}

TEST_F(CarSelectTest, TheIntrosAcceptLeadsToTheCarChoiceWhoseForwardExitEndsTheIntroWithNought) {
    mSource.mEventModes = {0};
    sCarsByMode = {{0, {{11, 1}}}};
    StartKing(0, kDragKing);
    sTextureDone(sTextureParam);
    Pump();
    mKing->HandlePadAccept();
    Pump();
    ASSERT_EQ(mKing->GetCurrentState(), FEShowdownKingStateManager::kStateCarSelect);
    // This choice was created by the king flow and not by Start, so mFlow has to be fetched before
    // Accept can use it.
    mFlow = Flow::sInstance;
    ASSERT_NE(mFlow, nullptr);
    EXPECT_EQ(mFlow->GetHubType(), 0);
    Accept();
    // The intro reports 0 for going on to the race and 1 for being backed out of, although the car
    // choice itself ends forward with 1.
    EXPECT_EQ(mRecorder->mExitCode, 0);
}

TEST_F(CarSelectTest, TheRewardPaysItsCashOnceAndTheLastKingPlaysTheClosingMovie) {
    for (int allDefeated = 0; allDefeated <= 1; ++allDefeated) {
        SCOPED_TRACE(allDefeated);
        // Drops the cash paid in the round before. Both rounds begin at 100 and must read 100 +
        // 5000 = 5100; a second payment would show as 10100.
        gTheDALManager.UnserveAll();
        gTheDALManager.ServeInt(DALCareer::kCash, 100);
        gTheDALManager.ServeInt(DALCareer::kAllKingsDefeated, allDefeated);
        mSource.mCashWon = 5000;
        StartKing(2, kDragKing);
        ASSERT_NE(FEShowdownKingReward::sInstance, nullptr);
        // Runs 20 more frames, 1320 ticks or about a third of a second, so that a payment repeated
        // per frame would show and the prompt has time to appear.
        Pump(20);
        int cash = 0;
        gTheDALManager.GetInt(DALCareer::kCash, cash);
        EXPECT_EQ(cash, 5100);
        const char* pkg = FEShowdownKingReward::sInstance->GetPackageName();
        FEObject* prompt = FE::Object::FindObject(pkg, FEShowdownKingStateManager::kRewardPrompt);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->mFlags & FE::kFlagHidden, 0u);
        mKing->HandlePadAccept();
        Pump();
        if (!allDefeated) {
            EXPECT_EQ(mRecorder->mExitCode, 1);
            continue;
        }
        // With all kings defeated, accept hides the prompt and starts the movie instead of
        // leaving. The exit comes when the movie completes, with 2 in place of 1, and the cash is
        // read again to show that this longer way out pays nothing more.
        EXPECT_EQ(mRecorder->mExitCode, -1);
        EXPECT_NE(prompt->mFlags & FE::kFlagHidden, 0u);
        const auto* movie = dynamic_cast<const FEMoviesStateManager*>(mKing->GetActiveChild());
        ASSERT_NE(movie, nullptr);
        EXPECT_STREQ(movie->GetMovieName(), "FMV18_All_Kings_Defeat");
        FEStateManager::MovieComplete();
        Pump();
        EXPECT_EQ(mRecorder->mExitCode, 2);
        gTheDALManager.GetInt(DALCareer::kCash, cash);
        EXPECT_EQ(cash, 5100);
    }
}

} // namespace
