// The garage flow under a front-end manager: the tutorial once, the blueprint
// garage on its sample package with career cars of the profile's database,
// the category menu's roots and labels, purchases, checkout and the save on
// leaving. The menu and the part list stand on plain packages of their names.
#include "fe/garage/customize_flow.h"

#include "cars/data/car_slots.h"
#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/garage/blueprint_garage.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_car_screens.h"
#include "fe/garage/colour_chooser.h"
#include "fe/garage/garage_test_support.h"
#include "fe/garage/paint_flow.h"
#include "fe/garage/window_tint.h"
#include "fe/garage/window_tint_flow.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/widgets/anim_menu.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/player_car_db.h"
#include "sim/iface/moment_event_calls.h"
#include "sim/attrib/attrib_test_support.h"
#include "fe/garage/part_camera_format.h"
#include "tools/attrib/car_catalogue_writer.h"
#include "tools/attrib/fe_cameras_writer.h"
#include "tools/attrib/vault_writer.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_garage_screen_packages.h"

#include <string>
#include <vector>

namespace {

using Flow = FECustomizeStateManager;
using DALVehicleCommands::RaceMode;
using WidgetTest::sNow;

// Both logs live at file level because the hooks that fill them are lambdas without captures.
// SetUp empties them, so a test that loops over cases with TearDown and SetUp starts each case
// with nothing recorded.
inline std::vector<int> sMemcardEntries;
inline std::vector<float> sFades;

// A part of the engine slot at that price, previewed.
GarageTest::DataPart* Preview(s32 price, u16 index) {
    // The index goes into the handle, so two previews in slot 124 can be told apart. The slot
    // matters too: the buying test puts a part of the same slot in the cart, which makes the
    // preview its replacement. The part goes on preview stack 0, whose size the tests read, and
    // the pointer is returned so a test can compare it with the cart's item by identity.
    auto* part = new GarageTest::DataPart(GarageTest::Handle(0x50, index), 124, GarageTest::Data(price, 1));
    gCarCustomizeManager.PushPart(part, 0);
    return part;
}

// The parent the flow reports to. It does nothing of its own when started, so mDone turning true
// shows that the child flow has ended and handed control back.
class Recorder : public FEStateManager {
public:
    explicit Recorder(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
    void HandleChildFlowDone(int) override { mDone = true; }
    bool mDone = false;
};

// Brings up the front end, the data layer and the car database for one flow. Several tests run
// TearDown and SetUp themselves between cases, so the pair has to undo and rebuild all shared
// state, not just what a single test needs.
class CustomizeFlow : public WidgetTest::Fixture {
protected:
    // FECoreTest's SetUp is called by name, and the event system, cFEng and FEManager are then
    // brought up here step by step. The packages are loaded only after the engine and the screen
    // factory are in place, since compiling them needs the engine's type library.
    void SetUp() override {
        FECoreTest::SetUp();
        EventSys::InitParameters p = EventSys::DefaultParameters();
        p.mAllocator = &FlowsTest::sHostQueues;
        EventSys::Init(&p);
        InitFEngMemoryPool();
        cFEng::Get().ResetForTests();
        cFEng::Init();
        FEManager::Init();
        gFEngSystems = cFEngSystems{};
        // Input and the front-end manager both read sNow through their hooks, so there is one
        // clock for the whole test and it moves only when Pump moves it.
        sNow = 4000;
        Input::gCalls.mRealTime = [] { return sNow; };
        InstallScreenFactory();
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        gFEFlowCalls = FEFlowCalls{};
        // The data layer is global and survives from test to test, so it is initialised only the
        // first time. What a test serves into it is taken out again by UnserveAll in TearDown.
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        std::string error;
        kltools::ChunkWriter w;
        // Each text description is compiled to a binary package and appended as a chunk of its
        // own, so a single load registers all of them. A description that does not compile stops
        // the setup with the writer's error text.
        for (const std::string& d :
             {std::string(FlowsTest::kPlayingMoviePackage), kltools::FngFeDialogDescription(),
              kltools::FngGarageScreenDescription(FECarsBlueprints::kPackage),
              kltools::FngGarageScreenDescription(FEModeSelectDialog::kPackage),
              kltools::FngGarageScreenDescription("FEGarageRepairDialog.fng"),
              kltools::FngGarageScreenDescription(FeVisualWindowTint::kPackage), GarageTest::PlainPackage(Flow::kMenuPackage),
              GarageTest::PlainPackage(Flow::kListPackage)}) {
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        // LoadChunks gets the address of these bytes, so they are held in a fixture member that
        // outlives SetUp instead of in a local buffer.
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        FEManager::SetPlayersJoystickPort(0, 0);
        sMemcardEntries.clear();
        sFades.clear();
        // Stands in for the memory card flow: it notes which entry was asked for and returns a
        // flow that needs no answers, so a test can see both that a save was requested and that
        // leaving goes on afterwards.
        gFEFlowCalls.mCreateMemcardFlow = [](FEStateManager* parent, int entry) -> FEStateManager* {
            sMemcardEntries.push_back(entry);
            return new FEExitAtOnceFlow(parent, 1, "memcard");
        };
        // Only the alpha of the fade is kept. A lifted curtain therefore reads as one entry of 0.0
        // in the log.
        Sim::gMomentEventCalls.mSetPlayerViewFade = [](float, float, float, float alpha) {
            sFades.push_back(alpha);
            return true;
        };
        CarCustomizeManager::ResetForTests();
        // There is no 3D scene behind these tests, so the customize manager is told that none
        // exists and gets 0 for each performance figure it asks about.
        CarCustomizeManager::sCalls.mSceneExists = [] { return false; };
        CarCustomizeManager::sCalls.mPerformance = [](RideInfo&, u32, int) { return 0.0f; };
        // By default the tutorial counts as seen, so Start goes straight past the movie. The
        // tutorial test serves its own value before it calls Start. The cash of 1000 is the base
        // that the selling test adds the resale value to.
        gTheDALManager.ServeInt(Flow::kMovieSeenId, 1);
        gTheDALManager.ServeInt(DALCareer::kCash, 1000);
    }
    void TearDown() override {
        Sim::gMomentEventCalls.mSetPlayerViewFade = nullptr;
        gFEFlowCalls = FEFlowCalls{};
        // Pending general events are delivered while the flow tree still stands, then the queues
        // are emptied, and only then is the root dropped, so no queued event is left to reach a
        // flow that is gone.
        EventSys::Flush(EventSys::kQueueGeneral);
        EventSys::ClearQueues(-1);
        FEStateManager::SetRoot(nullptr);
        CarCustomizeManager::ResetForTests();
        gTheDALManager.UnserveAll();
        // The car database is global as well. Cars left behind would change the next test's car
        // count and would spoil the case in which the only car cannot be sold.
        CarDB::ActiveDatabase().DeleteAllCars();
        CarDB::ActiveDatabase().DeleteAllCustomizations();
        WidgetTest::Fixture::TearDown();
        delete FEManager::mInstance;
        // The pointer is cleared along with the object, so the next SetUp's FEManager::Init does
        // not meet the address of a deleted manager.
        FEManager::mInstance = nullptr;
    }
    // Runs whole frames. The clock runs at 4000 units a second, so a frame adds 4000 / 60 = 66
    // units in integer arithmetic and the default six frames add 396. Events are flushed after
    // each update, so what one frame posts is handled before the next. A state often changes at
    // once, but package switches and child flows need these frames, which is why most tests pump
    // before they look.
    void Pump(int frames = 6) {
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            sNow += 4000 / 60;
            FEManager::mInstance->Update();
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // Builds the chain manager, recorder, flow, and pumps until the opening is through. The car is
    // a handle, with 0 naming no particular car. With saveNeeded set the flow opens in the
    // blueprint menu instead of browsing. Cars have to be in the database before this call for the
    // garage to open on them.
    Flow* Start(unsigned car = 0, bool saveNeeded = false) {
        mRecorder = new Recorder(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(mRecorder, FEManager::kStateMainMenu);
        mFlow = new Flow(mRecorder, car, saveNeeded, false);
        mRecorder->PushChildManager(mFlow, 0);
        Pump();
        return mFlow;
    }
    // A career car of the mode with the blueprints used (the first given active).
    u32 AddCar(int mode, std::vector<int> used, int active = -1) {
        FEPlayerCarDB& db = CarDB::ActiveDatabase();
        FECarRecord* car = db.CreateNewCarRecord();
        FECarCustomizationRecord* custom = db.CreateNewCustomizationRecord();
        // The garage lists career cars, so a record without this flag would not serve these tests.
        car->mFlags = CarDB::kFilterCareer;
        car->mCustomization = custom->GetHandle();
        // All three flags are cleared first, so the used set is exactly the given list whatever a
        // new record starts with.
        for (int n = 0; n < 3; ++n) custom->SetBlueprintUsed(n, false);
        for (int n : used) custom->SetBlueprintUsed(n, true);
        // An explicit index wins, then the first used blueprint, then 0. For example, used {0, 2}
        // without an index makes 0 active, while used {0, 1} with index 1 makes 1 active.
        custom->SetActiveBlueprint(active >= 0 ? active : (used.empty() ? 0 : used.front()));
        custom->SetMode(mode);
        return car->mHandle;
    }
    // Looks the record up afresh by handle on each call, so a test sees the database as it is now.
    // The result is null once the car has been deleted.
    FECarCustomizationRecord* Custom(u32 handle) {
        const FECarRecord* car = CarDB::ActiveDatabase().GetCarRecordByHandle(handle);
        return car ? car->GetCustomizationRec() : nullptr;
    }
    // Sends the dialog button's message straight to the flow, then lets it settle. What a button
    // means depends on the dialog: in the leave dialog 0 checks out and 1 leaves without, while in
    // the delete, sell, mode and make-active dialogs 1 is the answer that goes ahead.
    void Answer(int button) {
        mFlow->HandleButtonPressed(FEDialogScreen::GetButtonHash(button));
        Pump();
    }
    int State() const { return mFlow->GetCurrentState(); }
    // Prefers the second instance when it is set and falls back to the first. With neither the
    // result is null, so tests assert on it before use.
    FECarsBlueprints* Garage() const {
        return FECarsBlueprints::sInstance2 ? FECarsBlueprints::sInstance2 : FECarsBlueprints::sInstance;
    }

    Recorder* mRecorder = nullptr;
    Flow* mFlow = nullptr;
};

// ---- Start ----

TEST_F(CustomizeFlow, TheTutorialPlaysOnceThenTheCurtainLiftsAndTheGarageOpensInOneOrTwo) {
    // The two inputs act independently: the seen flag alone decides whether the movie plays, and
    // saveNeeded alone decides whether the garage opens browsing or in the blueprint menu. All
    // four combinations are listed.
    const struct {
        int mSeen;
        bool mSaveNeeded;
        bool mMovie;
        int mState;
    } cases[] = {{0, false, true, Flow::kStateBrowse}, {0, true, true, Flow::kStateBlueprintMenu},
                 {1, false, false, Flow::kStateBrowse}, {1, true, false, Flow::kStateBlueprintMenu}};
    for (const auto& c : cases) {
        AddCar(0, {0});
        gTheDALManager.ServeInt(Flow::kMovieSeenId, c.mSeen);
        Start(0, c.mSaveNeeded);
        // The state alone is not enough evidence; a child flow has to be running in it for the
        // movie to count as playing.
        const bool moviePlaying = State() == Flow::kStateTutorial && mFlow->GetActiveChild() != nullptr;
        EXPECT_EQ(moviePlaying, c.mMovie) << c.mSeen;
        if (moviePlaying) {
            // No fade may be asked for while the movie is still on, as that would lift the curtain
            // too early.
            EXPECT_TRUE(sFades.empty());
            FEStateManager::MovieComplete();
            FEManager::mInstance->OnMovieComplete();
            Pump();
            EXPECT_EQ(sFades, std::vector<float>{0.0f}) << "the curtain lifts";
        }
        // The flag must read 1 on both paths. In the cases that start from 0 this shows that the
        // flow recorded the viewing, so the next visit skips the movie.
        int seen = 0;
        gTheDALManager.GetInt(Flow::kMovieSeenId, seen);
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(State(), c.mState) << c.mSeen << c.mSaveNeeded;
        EXPECT_STREQ(mFlow->GetPackageName(), FECarsBlueprints::kPackage);
        ASSERT_NE(Garage(), nullptr);
        EXPECT_EQ(Garage()->IsMenuVisible(), c.mSaveNeeded);
        // Each case gets a fresh fixture. The last SetUp is there for the TearDown that the test
        // framework runs after the body.
        TearDown();
        SetUp();
    }
}

// ---- The category menu ----

TEST(CustomizeMenu, TheRootComesFromTheCarsKeyedListsElseFromItsRoofScoops) {
    // Six car name hashes lead to roots 0x43 to 0x45, two to each root, one with roof scoops and
    // one without, so the scoop flag has no say for them. The unlisted 0x12345678 falls through to
    // the flag: 0x41 with scoops and 0x42 without.
    const struct {
        u32 mName;
        bool mScoops;
        int mRoot;
    } cases[] = {
        {0xD46A9465, true, 0x43}, {0x9EBBFA61, false, 0x43}, {0x575C4760, true, 0x44}, {0xA1CE87FD, false, 0x44},
        {0xF2057387, true, 0x45}, {0x547F6723, false, 0x45}, {0x12345678, false, 0x42}, {0x12345678, true, 0x41},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Flow::MenuRootFor(c.mName, c.mScoops), c.mRoot) << std::hex << c.mName << " " << c.mScoops;
}

TEST(CustomizeMenu, TheHandlingPackageIsLabelledForDriftDragAndSpeedAndKeptForGripAndNone) {
    // Indexed by mode, 0 for grip up to 4 for none. Modes 0 and 4 expect the label the row started
    // with, the three between expect their own.
    const u32 wants[5] = {Flow::kHandlingLabel, 0xE92EEDFC, 0x86D4D5DF, 0xC25C2110, Flow::kHandlingLabel};
    for (int mode = 0; mode < 5; ++mode) {
        bTList<FETreeDataNode> nodes;
        nodes.AddTail(new FETreeDataNode(Flow::kPowerPackages, "power", 0, 0x1111u));
        nodes.AddTail(new FETreeDataNode(Flow::kHandlingPackages, "handling", 0, Flow::kHandlingLabel));
        // The row is found by its id and relabelled in place. The power row ahead of it carries
        // label 0x1111, which must come through unchanged in each mode.
        Flow::ReplaceHandlingPackage(&nodes, mode);
        EXPECT_EQ(nodes.GetHead()->mLabelHash, 0x1111u) << mode;
        EXPECT_EQ(nodes.GetTail()->mLabelHash, wants[mode]) << mode;
        while (!nodes.IsEmpty()) delete nodes.RemoveHead();
    }
}

// ---- The blueprint garage ----

TEST_F(CustomizeFlow, TheRightTriggerCyclesTheFilterFromAllThroughGripDriftDragAndSpeed) {
    AddCar(0, {0});
    Start();
    ASSERT_NE(Garage(), nullptr);
    // The filter starts at 4, which shows all cars, and wraps to 0 on the first press, so five
    // presses lead back to 4. The left trigger then steps the other way, from 4 to 3.
    std::vector<int> filters{Garage()->GetCarFilter()};
    for (int i = 0; i < 5; ++i) {
        mFlow->HandleRTrigger();
        filters.push_back(Garage()->GetCarFilter());
    }
    EXPECT_EQ(filters, (std::vector<int>{4, 0, 1, 2, 3, 4}));
    mFlow->HandleLTrigger();
    EXPECT_EQ(Garage()->GetCarFilter(), 3);
}

TEST_F(CustomizeFlow, AcceptOnAnEmptyBlueprintStocksItAndLeavingWithoutCheckoutClearsItAgain) {
    // Only blueprint 0 is used, so one step down lands on an empty one. Accept there goes directly
    // to the category menu, whereas a used blueprint opens the blueprint menu first.
    const u32 car = AddCar(0, {0});
    Start(car);
    ASSERT_NE(Garage(), nullptr);
    mFlow->HandlePadDown(); // blueprint 1, empty
    ASSERT_EQ(Garage()->GetSelectedBlueprint(), 1);
    mFlow->HandlePadAccept();
    Pump();
    EXPECT_EQ(State(), Flow::kStateMenu);
    EXPECT_STREQ(mFlow->GetPackageName(), Flow::kMenuPackage);
    EXPECT_TRUE(mFlow->IsNewBlueprint());
    EXPECT_TRUE(CarCustomizeManager::IsCustomizeManagerActive());
    EXPECT_EQ(gCarCustomizeManager.GetBlueprint(), BLUEPRINT_1);
    // The blueprint is marked as used on entering the menu, before anything is bought. That is why
    // leaving without checkout has to take the mark back, and why the flow remembers that the
    // blueprint is new.
    EXPECT_TRUE(Custom(car)->IsBlueprintUsed(1)) << "stocked";

    mFlow->HandlePadBack();
    Pump();
    EXPECT_EQ(State(), Flow::kStateLeaveDialog) << "Back in the menu always asks";
    Answer(1); // leave without checking out
    EXPECT_EQ(State(), Flow::kStateBrowse);
    EXPECT_FALSE(Custom(car)->IsBlueprintUsed(1)) << "cleared again";
    EXPECT_FALSE(mFlow->IsNewBlueprint());
    // Undoing the new blueprint must not touch the one that was in use before.
    EXPECT_TRUE(Custom(car)->IsBlueprintUsed(0));
}

TEST_F(CustomizeFlow, DeletingTheActiveBlueprintMakesTheFirstOtherUsedOneActiveAndMarksTheSave) {
    // Blueprint 1 is unused, so the search for a successor has to pass over it. With 0 deleted, 2
    // is the only right answer.
    const u32 car = AddCar(0, {0, 2}, 0);
    Start(car);
    ASSERT_NE(Garage(), nullptr);
    ASSERT_EQ(Garage()->GetSelectedBlueprint(), 0);
    mFlow->HandlePadAccept();
    ASSERT_EQ(State(), Flow::kStateBlueprintMenu);
    mFlow->HandleOptionSelected(Flow::kBpDelete, 0);
    Pump();
    ASSERT_EQ(State(), Flow::kStateDeleteDialog);
    Answer(1);
    EXPECT_FALSE(Custom(car)->IsBlueprintUsed(0));
    EXPECT_EQ(Custom(car)->GetActiveBlueprint(), 2);
    EXPECT_TRUE(mFlow->IsSaveNeeded());
    EXPECT_EQ(State(), Flow::kStateBrowse);
}

TEST_F(CustomizeFlow, ChoosingTheCarsOwnModeChangesNothingButMarksTheSave) {
    // The car is already in mode 2, drag, with blueprint 1 used and active. A reset would clear
    // blueprint 1 and make 0 active, so the last checks would show one that happened by mistake.
    const u32 car = AddCar(2, {0, 1}, 1);
    Start(car);
    // Pad button 4 asks to change the mode and button 5 asks to sell. Both first raise a dialog,
    // so nothing has changed until it is answered.
    mFlow->HandlePadButton(4);
    Pump();
    ASSERT_EQ(State(), Flow::kStateModeDialog);
    Answer(1);
    ASSERT_EQ(State(), Flow::kStateModeSelect);
    mFlow->HandleButtonPressed(FEHashUpper("DRAG_MODE"));
    Pump();
    EXPECT_EQ(State(), Flow::kStateBrowse);
    EXPECT_TRUE(mFlow->IsSaveNeeded());
    EXPECT_EQ(Custom(car)->GetMode(), 2);
    EXPECT_TRUE(Custom(car)->IsBlueprintUsed(1)) << "no reset";
    EXPECT_EQ(Custom(car)->GetActiveBlueprint(), 1);
}

TEST_F(CustomizeFlow, ChoosingAnotherModeResetsTheBlueprintsAndListsTheCarUnderItsNewMode) {
    const u32 car = AddCar(0, {0, 1}, 1);
    Start(car);
    mFlow->HandlePadButton(4);
    Pump();
    Answer(1);
    ASSERT_EQ(State(), Flow::kStateModeSelect);
    // The mode buttons are told apart by the hash of their names, so the string has to match
    // letter for letter. This one selects mode 3.
    mFlow->HandleButtonPressed(FEHashUpper("RIRED_MODE_BUTTON"));
    Pump();
    EXPECT_EQ(Custom(car)->GetMode(), 3);
    // Blueprint 1 was active and used before. The change of mode clears it and falls back to 0,
    // and the garage's filter moves to 3, so the car stays in the list being shown.
    EXPECT_EQ(Custom(car)->GetActiveBlueprint(), 0);
    EXPECT_FALSE(Custom(car)->IsBlueprintUsed(1));
    ASSERT_NE(Garage(), nullptr);
    EXPECT_EQ(Garage()->GetCarFilter(), 3);
    EXPECT_TRUE(mFlow->IsSaveNeeded());
}

TEST_F(CustomizeFlow, OnlyDriveTrainOneLeavesTheDriftButtonOpen) {
    // The dialog is pushed without a flow. The push is only queued here; servicing the engine
    // carries it out, and the screen's instance exists only after that.
    cFEng::Get().QueuePackagePush(FEModeSelectDialog::kPackage);
    cFEng::Get().Service(0);
    FEModeSelectDialog* modes = FEModeSelectDialog::mInstance;
    ASSERT_NE(modes, nullptr);
    const char* package = FEModeSelectDialog::kPackage;
    FEObject* unavailable = FE::Object::FindObject(package, FEHashUpper("UNAVAILABLE_ICON"));
    ASSERT_NE(unavailable, nullptr);
    // One dialog is set up three times, so the icon goes from shown to hidden and back to shown.
    // Each call therefore has to set the icon both ways and may not count on a fresh screen.
    for (int driveTrain : {0, 1, 2}) {
        DALVehicleCommands::CarInfo car;
        car.mDriveTrain = driveTrain;
        car.mMode = RaceMode::Grip;
        Flow::SetUpModeSelect(modes, car);
        const bool open = FE::Object::IsScriptSet(unavailable, FEHashUpper("HIDE"));
        EXPECT_EQ(open, driveTrain == 1) << driveTrain;
        EXPECT_EQ(FE::Object::IsScriptSet(unavailable, FEHashUpper("SHOW")), driveTrain != 1) << driveTrain;
    }
}

TEST_F(CustomizeFlow, SellingAddsTheResaleValueRemovesTheCarAndMarksTheSave) {
    const u32 sold = AddCar(0, {0});
    // A second car is needed, as the flow refuses to sell the only one. It also shows where the
    // selection goes after the sale.
    const u32 kept = AddCar(0, {0});
    Start(sold);
    ASSERT_NE(Garage(), nullptr);
    ASSERT_EQ(Garage()->GetSelectedCar().mHandle, sold);
    // The value is worked out before the sale, because the car's record is gone afterwards.
    DALVehicleCommands::GetResaleValue resale(sold, BLUEPRINT_0);
    resale.Execute();
    mFlow->HandlePadButton(5);
    Pump();
    ASSERT_EQ(State(), Flow::kStateSellDialog);
    Answer(1);
    int cash = 0;
    gTheDALManager.GetInt(DALCareer::kCash, cash);
    EXPECT_EQ(cash, 1000 + int(unsigned(resale.mValue)));
    EXPECT_EQ(CarDB::ActiveDatabase().GetCarRecordByHandle(sold), nullptr);
    EXPECT_EQ(Garage()->GetNumCars(), 1);
    EXPECT_EQ(Garage()->GetSelectedCar().mHandle, kept);
    EXPECT_TRUE(mFlow->IsSaveNeeded());
    EXPECT_EQ(State(), Flow::kStateBrowse);
}

TEST_F(CustomizeFlow, TheOnlyCarCannotBeSold) {
    const u32 car = AddCar(0, {0});
    Start(car);
    mFlow->HandlePadButton(5);
    Pump();
    EXPECT_EQ(State(), Flow::kStateLastCarDialog);
    // This dialog only informs. Answering it leaves the car in place and does not mark the save.
    Answer(0);
    EXPECT_NE(CarDB::ActiveDatabase().GetCarRecordByHandle(car), nullptr);
    EXPECT_FALSE(mFlow->IsSaveNeeded());
}

// ---- Checkout and leaving ----

TEST_F(CustomizeFlow, CheckingOutABlueprintThatIsNotActiveAsksToMakeItActive) {
    // Blueprint 0 is the active one. Checking it out returns to browsing, while blueprint 1, one
    // step down, raises the question first.
    const struct {
        int mBlueprint;
        int mState;
    } cases[] = {{0, Flow::kStateBrowse}, {1, Flow::kStateMakeActiveDialog}};
    for (const auto& c : cases) {
        const u32 car = AddCar(0, {0, 1}, 0);
        Start(car);
        for (int i = 0; i < c.mBlueprint; ++i) mFlow->HandlePadDown();
        mFlow->HandlePadAccept();
        // Both blueprints are in use, so accept opens the blueprint menu and customizing has to be
        // picked there.
        mFlow->HandleOptionSelected(Flow::kBpCustomize, 0);
        Pump();
        ASSERT_EQ(State(), Flow::kStateMenu);
        mFlow->HandlePadBack();
        Pump();
        ASSERT_EQ(State(), Flow::kStateLeaveDialog) << "also with an empty cart";
        Answer(0); // check out
        EXPECT_EQ(State(), c.mState) << c.mBlueprint;
        // Checkout marks the save even with an empty cart, and does so before the question about
        // the active blueprint is answered.
        EXPECT_TRUE(mFlow->IsSaveNeeded());
        if (c.mState == Flow::kStateMakeActiveDialog) {
            Answer(1);
            EXPECT_EQ(Custom(car)->GetActiveBlueprint(), 1);
            EXPECT_EQ(State(), Flow::kStateBrowse);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(CustomizeFlow, LeavingAfterAChangeSavesWithEntryEighteenFirstWithoutOneItLeavesAtOnce) {
    // Without a change no memory card flow may be created at all. With one, exactly one is asked
    // for, with kSaveEntry, and the parent hears that the flow is done in both cases.
    for (bool saveNeeded : {false, true}) {
        AddCar(0, {0});
        Start(0, saveNeeded);
        if (saveNeeded) {
            mFlow->HandlePadBack(); // the blueprint menu closes first
            Pump();
        }
        ASSERT_EQ(State(), Flow::kStateBrowse);
        mFlow->HandlePadBack();
        Pump();
        EXPECT_EQ(sMemcardEntries, saveNeeded ? std::vector<int>{Flow::kSaveEntry} : std::vector<int>{}) << saveNeeded;
        EXPECT_TRUE(mRecorder->mDone) << saveNeeded;
        TearDown();
        SetUp();
    }
}

TEST_F(CustomizeFlow, TheGameModeIsCareerAndCustomiseEverywhereAndPartListOnlyInTheLists) {
    Start();
    // Modes 0 and 5 hold in all nine states, 23 only in the four part lists, and 4 in none of
    // them. The states are entered directly with ChangeState, since the answer is checked per
    // state and not per route.
    const struct {
        int mState;
        bool mList;
    } cases[] = {{Flow::kStateBrowse, false},       {Flow::kStateMenu, false},   {Flow::kStatePowerPackages, true},
                 {Flow::kStateHandlingPackages, true}, {Flow::kStateEngine, true}, {Flow::kStateSeats, true},
                 {Flow::kStateWheelsDialog, false},  {Flow::kStateDyno, false},   {Flow::kStateMenuBody, false}};
    for (const auto& c : cases) {
        mFlow->ChangeState(c.mState);
        EXPECT_TRUE(mFlow->HandleIsGameMode(0)) << c.mState;
        EXPECT_TRUE(mFlow->HandleIsGameMode(5)) << c.mState;
        EXPECT_EQ(mFlow->HandleIsGameMode(23), c.mList) << c.mState;
        EXPECT_FALSE(mFlow->HandleIsGameMode(4)) << c.mState;
    }
}

// The category menu as the tree menu it is built on, its look-ahead heard through the screens' hook.
class CustomizeMenuFlow : public CustomizeFlow {
protected:
    // The base SetUp has to come first: it installs the screen factory that is saved here and then
    // replaced.
    void SetUp() override {
        CustomizeFlow::SetUp();
        sLookAheads.clear();
        sMenuSetups = 0;
        mFactory = gFEScreenFactory;
        gFEScreenFactory.mScreenFactory = [](const void* row, u32 hash, FEPackage* package, int argument) -> FEPackageScreen* {
            // Only the menu package gets a different screen; all other packages go on to the usual
            // factory.
            if (hash != FEHashUpper(Flow::kMenuPackage)) return ScreenFactory(hash, package, argument);
            (void)row;
            ScreenConstructorData data{Flow::kMenuPackage, package, argument};
            auto* menu = new FEAnimMenu(&data);
            menu->InitInstance();
            // The hook has to tell the root flow about the new screen itself, so the flow can set
            // the menu up. A package may also be built while no root is set, hence the check.
            if (FEStateManager* root = FEStateManager::GetRoot()) root->OnScreenConstructed(menu);
            return menu;
        };
        gFECustomizeScreenCalls.mMenuLookAhead = [](MenuScreen*, u32 texture, u32 text) {
            sLookAheads.emplace_back(texture, text);
        };
        gFECustomizeScreenCalls.mMenuSetup = [](MenuScreen*, const DALVehicleCommands::CarInfo&) { ++sMenuSetups; };
    }
    void TearDown() override {
        // The hooks go back before the base tears the front end down, so later tests do not
        // inherit the replaced menu screen.
        gFECustomizeScreenCalls = FECustomizeScreenCalls{};
        gFEScreenFactory = mFactory;
        CustomizeFlow::TearDown();
    }
    // Looks the menu up anew each time. The result is null when the screen is not up or is not the
    // tree menu.
    static FEAnimMenu* Menu() {
        return dynamic_cast<FEAnimMenu*>(FEPackageManager::mInstance->FindScreen(Flow::kMenuPackage));
    }
    // Static for the same reason as the file's other logs: the hooks that write to it capture
    // nothing.
    static inline std::vector<std::pair<u32, u32>> sLookAheads;
    static inline int sMenuSetups = 0;
    FEScreenFactoryHooks mFactory;
};

TEST_F(CustomizeMenuFlow, BackFromAListDiscardsThePreviewAndLandsOnTheSavedLevelWithItsLookAhead) {
    const u32 car = AddCar(0, {0});
    Start(car);
    mFlow->HandlePadAccept();
    mFlow->HandleOptionSelected(Flow::kBpCustomize, 0);
    Pump();
    ASSERT_EQ(State(), Flow::kStateMenu);
    FEAnimMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(sMenuSetups, 1);
    ASSERT_EQ(menu->CountLevels(), 1);
    const FETreeDataNode* first = menu->GetCurrentLevel()->GetNodes().GetHead();
    EXPECT_EQ(first->mId, Flow::kQuickUpgrade) << "the full tree's first row";

    // Highlighting a row does two things at once: it reports the look-ahead texture and text, and
    // it builds the row's children as a preview level that GoForward can then enter.
    mFlow->HandleOptionHighlighted(Flow::kCustomFirst);
    ASSERT_EQ(sLookAheads.size(), 1u);
    EXPECT_EQ(sLookAheads.back(), std::make_pair(FE::String::HashString("LOOKAHEAD_CUSTOM_UPGRADE"), 0x69FE4E66u));
    ASSERT_NE(menu->GetPreview(), nullptr) << "the custom upgrade's children";
    menu->GoForward();
    menu->NotificationMessage(FEAnimMenu::kTransitionComplete, nullptr, 0, 0); // the plain package animates nothing
    mFlow->HandleOptionSelected(Flow::kCustomFirst, 0);
    EXPECT_EQ(State(), Flow::kStateMenuCustom);
    ASSERT_EQ(menu->GetOptionHighlighted(), Flow::kEngine);

    mFlow->HandleOptionSelected(Flow::kEngine, 0);
    Pump();
    ASSERT_EQ(State(), Flow::kStateEngine);
    // The list package takes the menu's place, so the flow keeps the menu's level and highlighted
    // row until it returns.
    EXPECT_TRUE(mFlow->HasSavedMenu());
    Preview(500, 1);
    // Emptied so that the look-ahead checked at the end can only come from the return to the menu.
    sLookAheads.clear();
    mFlow->HandlePadBack();
    Pump();
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
    EXPECT_EQ(State(), Flow::kStateMenuCustom) << "the saved level";
    EXPECT_FALSE(mFlow->HasSavedMenu());
    // The menu was rebuilt on the way back, so the earlier pointer must not be used again. The new
    // screen has to show both levels, the root and the custom upgrades, with the engine row
    // highlighted as before.
    menu = Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->CountLevels(), 2);
    EXPECT_EQ(menu->GetOptionHighlighted(), Flow::kEngine);
    ASSERT_FALSE(sLookAheads.empty());
    EXPECT_EQ(sLookAheads.back(), std::make_pair(FE::String::HashString("LOOKAHEAD_ENGINE"), 0xA16CC35Au));
}

TEST_F(CustomizeMenuFlow, APaintOptionStartsThePaintFlowOnlyWhenTheCarHasHues) {
    // The last two cases repeat body and wheel paint without hues and must end in a dialog, with
    // no paint flow started. The window tint row is run only with a hue, and with no tint list
    // installed it goes to the paint flow.
    const struct {
        u32 mOption;
        bool mHues;
        int mState;
        int mCategory;
    } cases[] = {{Flow::kPaintBody, true, Flow::kStateBodyPaint, FECustomizePaintStateManager::kBodyPaint},
                 {Flow::kPaintWheels, true, Flow::kStateWheelPaint, FECustomizePaintStateManager::kRimPaint},
                 {Flow::kWindowTint, true, Flow::kStateWindowTint, FECustomizePaintStateManager::kWindowTint},
                 {Flow::kPaintBody, false, Flow::kStateNoPaintDialog, -1},
                 {Flow::kPaintWheels, false, Flow::kStateNoPaintDialog, -1}};
    for (const auto& c : cases) {
        const u32 car = AddCar(0, {0});
        Start(car);
        mFlow->HandlePadAccept();
        mFlow->HandleOptionSelected(Flow::kBpCustomize, 0);
        Pump();
        ASSERT_EQ(State(), Flow::kStateMenu);
        mFlow->ChangeState(Flow::kStateMenuVisuals);
        // Appends a single hue for whatever category is asked. One is enough, as the flow only
        // needs to know that the list is not empty; a null hook leaves the car without hues.
        void (*oneHue)(int, bTList<ISelectablePart>&) = [](int, bTList<ISelectablePart>& out) {
            const DBCarPart hue = GarageTest::Handle(0x300, 0);
            out.AddTail(new PaintSelectablePart(&hue, CARSLOTID_BODY_PAINT_SWATCH));
        };
        FeColourChooser::sListPaints = c.mHues ? oneHue : nullptr;
        mFlow->HandleOptionSelected(c.mOption, 0);
        // The state changes as soon as the option is chosen, but the child flow exists only after
        // the frames pumped below, so the two are checked at different points.
        EXPECT_EQ(State(), c.mState) << std::hex << c.mOption << " hues " << c.mHues;
        Pump(); // the menu leaves before the child starts
        auto* paint = dynamic_cast<FECustomizePaintStateManager*>(mFlow->GetChild());
        EXPECT_EQ(paint != nullptr, c.mHues) << std::hex << c.mOption;
        if (paint != nullptr) {
            EXPECT_EQ(paint->GetCategory(), c.mCategory);
        }
        // The hook is static and not part of SetUp's reset, so the test has to clear it itself.
        FeColourChooser::sListPaints = nullptr;
        TearDown();
        SetUp();
    }
}

TEST_F(CustomizeMenuFlow, TheWindowTintRowListsTheCarsOwnTintsAndTheListsEndBringsTheMenuBackOnItsLevel) {
    const u32 car = AddCar(0, {0});
    Start(car);
    mFlow->HandlePadAccept();
    mFlow->HandleOptionSelected(Flow::kBpCustomize, 0);
    Pump();
    ASSERT_EQ(State(), Flow::kStateMenu);
    mFlow->ChangeState(Flow::kStateMenuVisuals);
    // With this hook set, the same menu row leads to the tint list's own flow instead of the paint
    // flow of the test above.
    FeVisualWindowTint::sListTints = [](bTList<ISelectablePart>& out) {
        out.AddTail(new GarageTest::DataPart(GarageTest::Handle(0x7117, 0), CARSLOTID_WINDOW_TINT, GarageTest::Data(100, 1)));
    };
    mFlow->HandleOptionSelected(Flow::kWindowTint, 0);
    EXPECT_EQ(State(), Flow::kStateWindowTint);
    Pump(); // the menu leaves before the child starts
    auto* tints = dynamic_cast<FEWindowTintStateManager*>(mFlow->GetChild());
    ASSERT_NE(tints, nullptr) << "the tint list's flow, not the paint screen's";
    EXPECT_NE(FeVisualWindowTint::sInstance, nullptr);
    // Back goes to the child, not to the outer flow. The child ends, its screen goes with it, and
    // the outer flow returns to the visuals level it had saved instead of the menu's root.
    tints->HandlePadBack();
    Pump();
    EXPECT_EQ(State(), Flow::kStateMenuVisuals) << "the menu's saved level";
    EXPECT_EQ(mFlow->GetChild(), nullptr);
    EXPECT_EQ(FeVisualWindowTint::sInstance, nullptr) << "the list went with its flow";
    FeVisualWindowTint::sListTints = nullptr;
}

TEST_F(CustomizeFlow, BodySculptingFromTheMenuNeedsAZoneTheGarageCarCanSculpt) {
    const u32 car = AddCar(0, {0});
    Start(car);
    mFlow->HandlePadAccept();
    mFlow->HandleOptionSelected(Flow::kBpCustomize, 0);
    Pump();
    ASSERT_EQ(State(), Flow::kStateMenu);
    // The first attempt runs before any garage car exists and has to end in the dialog. The second
    // one differs only in the scene, the cart and the zone set up below.
    mFlow->HandleOptionSelected(Flow::kSculpt, 0);
    Pump();
    EXPECT_EQ(State(), Flow::kStateNoSculptDialog) << "no garage car to sculpt";
    Answer(0);
    ASSERT_EQ(State(), Flow::kStateMenu);
    // A garage car whose spoiler region has zones, and a spoiler in the cart.
    FeGarageMain scene;
    // The part costs nothing, so price plays no role here. Its slot matches the spoiler region
    // that gets a zone on the next line.
    ShoppingCart::sCarts[0].AddPartToCart(
        new GarageTest::DataPart(GarageTest::Handle(0x91u, 1), CARSLOTID_SPOILER, GarageTest::Data(0, 1)), true);
    AutoSculpt::mFunctionalZones[AutoSculpt::REGION_SPOILER][0] = 1;
    mFlow->HandleOptionSelected(Flow::kSculpt, 0);
    Pump();
    // The zone table is static. It is reset before the checks, so a failing assertion below cannot
    // leave it filled for later tests.
    AutoSculpt::ResetActiveZones();
    EXPECT_EQ(State(), Flow::kStateSculptMenu);
    ASSERT_NE(mFlow->GetActiveChild(), nullptr);
    EXPECT_STREQ(mFlow->GetActiveChild()->GetFlowName(), "FEAutosculptStateManager");
    EXPECT_TRUE(mFlow->HasSavedMenu());
}

TEST_F(CustomizeMenuFlow, ThePerformanceOnlyCarsMenuHasNoBodyOrVisualsRows) {
    const u32 car = AddCar(0, {0});
    // Gives the car the name hash 0xD46A9465, which the root test maps to 0x43. The hook applies
    // to any car, so it is taken back as soon as the menu has been built from it.
    DALVehicleCommands::gCarTextCalls.mNameHash = [](const FECarRecord&) { return 0xD46A9465u; };
    Start(car);
    mFlow->HandlePadAccept();
    mFlow->HandleOptionSelected(Flow::kBpCustomize, 0);
    Pump();
    DALVehicleCommands::gCarTextCalls = DALVehicleCommands::CarTextCalls{};
    FEAnimMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    std::vector<int> root;
    for (FETreeDataNode* n = menu->GetCurrentLevel()->GetNodes().GetHead();
         n != menu->GetCurrentLevel()->GetNodes().EndOfList(); n = n->GetNext())
        root.push_back(n->mId);
    // On this root the custom row is kCustomLast, not the kCustomFirst that the full tree uses,
    // and the rows for body and visuals are absent.
    EXPECT_EQ(root, (std::vector<int>{Flow::kQuickUpgrade, Flow::kCustomLast, Flow::kTuning, Flow::kDyno, Flow::kCheckout}));
    mFlow->HandleOptionHighlighted(Flow::kCustomLast);
    ASSERT_NE(menu->GetPreview(), nullptr);
    std::vector<int> custom;
    for (FETreeDataNode* n = menu->GetPreview()->GetNodes().GetHead(); n != menu->GetPreview()->GetNodes().EndOfList();
         n = n->GetNext())
        custom.push_back(n->mId);
    // Highlighting the row fills the preview level with its children, here the seven ids from 0x52
    // to 0x58 in order.
    EXPECT_EQ(custom, (std::vector<int>{0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58}));
}

// ---- Cameras ----

TEST(CustomizeCameras, ASlotTakesItsLastElementsCameraAllWheelsItsOwnAndASlotWithoutOneNone) {
    // The database has to be empty before the allocator is swapped, so that nothing allocated by
    // the old one is freed through the new one. The end of the test keeps the same order: the
    // database goes first, then the previous allocator returns, while the local one is still
    // alive.
    AttribTest::DestroyDatabase();
    AttribTest::CountingAllocator alloc;
    IAttribAllocator* previous = AttribAlloc::OverrideAllocator(&alloc);
    {
        kltools::VaultWriter v("db");
        v.AddDatabase(2, {{PartCameraKeys::kEntryTypeName, sizeof(PartCameraEntry)}});
        kltools::AttribClassSpec frontend;
        frontend.mKey = PartCameraKeys::kFrontEndClass;
        v.AddClass(frontend);
        // WHEEL_FRONT is listed twice on purpose: slot 95 has to give cam_b, the later element,
        // and not cam_a. Slot -1 stands for all wheels. Slots 84 and 96 have no element and give
        // 0, and the name that matches no slot must not disturb the rest.
        kltools::AddCustomizationPartCameras(v, {{"WHEEL_FRONT", "cam_a"}, {"BODY", "cam_body"}, {"WHEEL_FRONT", "cam_b"},
                                                 {PartCameraKeys::kAllWheels, "cam_all"}, {"NOT_A_SLOT", "cam_c"}});
        AttribTest::LoadedPack pack(kltools::WriteVaultPack({v.Build()}), "db");
        ASSERT_NE(pack.mVault, nullptr) << Attrib::GetVaultLoadFault();
        const struct {
            int mSlot;
            u32 mCamera;
        } cases[] = {{95, Attrib::StringToLowerCaseKey("cam_b")}, {8, Attrib::StringToLowerCaseKey("cam_body")},
                     {-1, Attrib::StringToLowerCaseKey("cam_all")}, {84, 0}, {96, 0}};
        for (const auto& c : cases) EXPECT_EQ(Flow::FindPartCamera(c.mSlot), c.mCamera) << c.mSlot;
    }
    AttribTest::DestroyDatabase();
    AttribAlloc::OverrideAllocator(previous);
    EXPECT_EQ(Flow::FindPartCamera(95), 0u) << "no data: no camera";
}

// ---- Buying ----

class CustomizeBuying : public CustomizeFlow {};

TEST_F(CustomizeBuying, APartOfAKindInTheCartNeedsOnlyThePriceDifferenceAndThenStandsAlone) {
    const u32 car = AddCar(0, {0});
    Start(car);
    mFlow->HandlePadAccept();
    mFlow->HandleOptionSelected(Flow::kBpCustomize, 0);
    Pump();
    // The carted part is in slot 124, like the ones previewed later. Its price of 800 therefore
    // counts towards a replacement: with 400 in cash, a part for 1100 needs only 1100 - 800 = 300.
    ShoppingCart::sCarts[0].AddPartToCart(new GarageTest::DataPart(GarageTest::Handle(0x50, 1), 124,
                                                                   GarageTest::Data(800, 1)),
                                          true);
    gTheDALManager.ServeInt(DALCareer::kCash, 400); // as the career less the cart
    // Opens the engine list directly, without going through the menu's rows, and the flow notes
    // the engine state as the one to return to after a dialog.
    mFlow->SwitchForward(Flow::kListPackage, Flow::kStateEngine, 1);
    Pump();
    ASSERT_EQ(State(), Flow::kStateEngine);
    EXPECT_EQ(mFlow->GetReturnState(), Flow::kStateEngine);
    GarageTest::DataPart* dearer = Preview(1100, 2);
    mFlow->HandlePadAccept();
    Pump();
    EXPECT_EQ(State(), Flow::kStateMenu) << "300 more than the carted part: affordable";
    ASSERT_EQ(ShoppingCart::sCarts[0].GetNumItems(), 1);
    // Compared by address: the dearer part has taken the place of the carted one, so the cart
    // still holds one item, and the preview stack is empty because the part has moved to the cart.
    EXPECT_EQ(ShoppingCart::sCarts[0].GetItem(0)->GetPart(), dearer);
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);

    mFlow->SwitchForward(Flow::kListPackage, Flow::kStateEngine, 1);
    Pump();
    // The difference is now taken from the part just carted: 1600 - 1100 = 500, which is more than
    // the 400 available.
    Preview(1600, 3);
    mFlow->HandlePadAccept();
    Pump();
    EXPECT_EQ(State(), Flow::kStateNoCash) << "500 more: too much";
    Answer(0);
    EXPECT_EQ(State(), Flow::kStateEngine) << "back to the list";
    // A refused purchase leaves the preview alone, so the player is back in the list with the same
    // part still showing. Only Back takes it off.
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 1) << "still previewed";

    mFlow->HandlePadBack();
    Pump();
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0) << "Back discards the preview";
    EXPECT_EQ(State(), Flow::kStateMenu);
}

} // namespace
