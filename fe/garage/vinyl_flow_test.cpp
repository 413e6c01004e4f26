// The garage flow's vinyl states on plain packages of their names, with the
// layer list, vinyl choice and placement screens the factory makes for them:
// the way in without layers, the path a vinyl takes by what it lets the
// player change, deleting from the list, stepping back from the placement
// and the one edit command a whole path leaves for checkout.
#include "fe/garage/customize_flow.h"

#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/garage/blueprint_garage.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_test_support.h"
#include "fe/garage/vinyl_colour_chooser.h"
#include "fe/garage/vinyl_commands.h"
#include "fe/garage/vinyl_layer_list.h"
#include "fe/garage/vinyl_test_support.h"
#include "fe/garage/vinyl_transform.h"
#include "fe/ui/flows/boot_flow.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "save/cardb/player_car_db.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_garage_screen_packages.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Flow = FECustomizeStateManager;
using GarageTest::VinylSpec;
using WidgetTest::sNow;

// Covers the three ways on from the choice: COLOURED has one colour area, PLAIN has none but can
// be placed, and STUCK has no area and a group that rules out placement, so nothing about it can
// be changed.
std::vector<VinylSpec> FlowVinyls() {
    auto described = [](const char* name, int areas, u32 groupText) {
        VinylSpec v;
        v.mName = name;
        v.mColourAreas = areas;
        v.mGroupText = groupText;
        return v;
    };
    return {described("COLOURED", 1, 0xCAFE0001u), described("PLAIN", 0, 0xB231A087u),
            described("STUCK", 0, VinylSelectablePart::kGroupColourOnly)};
}

// A parent for the flow whose Start does nothing, so the screens and states that appear come from
// the flow under test.
class VinylRecorder : public FEStateManager {
public:
    explicit VinylRecorder(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
};

class VinylFlow : public WidgetTest::Fixture {
protected:
    // Builds a front end with one plain package for each vinyl screen and the menu. The event
    // system has to be initialised with the host allocator before StartFrontEnd, and the flow
    // hooks are cleared so that none set by an earlier test stays active.
    void SetUp() override {
        FECoreTest::SetUp();
        EventSys::InitParameters p = EventSys::DefaultParameters();
        p.mAllocator = &FlowsTest::sHostQueues;
        EventSys::Init(&p);
        StartFrontEnd();
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        gFEFlowCalls = FEFlowCalls{};
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        std::string error;
        kltools::ChunkWriter w;
        for (const std::string& d :
             {kltools::FngFeDialogDescription(), kltools::FngGarageScreenDescription(FECarsBlueprints::kPackage),
              GarageTest::PlainPackage(Flow::kMenuPackage), GarageTest::PlainPackage(Flow::kVinylListPackage),
              GarageTest::PlainPackage(Flow::kVinylSelectPackage), GarageTest::PlainPackage(Flow::kVinylColourPackage),
              GarageTest::PlainPackage(Flow::kVinylModifyPackage)}) {
            // The assertion returns from SetUp on a description that fails to convert, so no
            // half-built bundle is loaded.
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        // The bundle is kept in a member, so the bytes handed to LoadChunks outlive SetUp.
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        FEManager::SetPlayersJoystickPort(0, 0);
        CarCustomizeManager::ResetForTests();
        // With no scene reported, the customize manager works on its parts and commands alone.
        CarCustomizeManager::sCalls.mSceneExists = [] { return false; };
        // Served values stand in for the player's profile; TearDown withdraws them with
        // UnserveAll.
        gTheDALManager.ServeInt(Flow::kMovieSeenId, 1);
        gTheDALManager.ServeInt(DALCareer::kCash, 1000);
        mCar = std::make_unique<GarageTest::VinylCar>(FlowVinyls());
        ASSERT_GT(mCar->Type(), 0);
    }
    // Undoes the global state a test may leave: the paint hook, queued events, managers, served
    // values and the car database. Pending events are flushed while the managers they may address
    // still exist.
    void TearDown() override {
        FeColourChooser::sListPaints = nullptr;
        gFEFlowCalls = FEFlowCalls{};
        EventSys::Flush(EventSys::kQueueGeneral);
        EventSys::ClearQueues(-1);
        FEStateManager::SetRoot(nullptr);
        CarCustomizeManager::ResetForTests();
        gTheDALManager.UnserveAll();
        CarDB::ActiveDatabase().DeleteAllCars();
        CarDB::ActiveDatabase().DeleteAllCustomizations();
        // The car's bundle is on the front end's heap, which the fixture's tear-down resets.
        mCar.reset();
        WidgetTest::Fixture::TearDown();
        // The pointer is cleared after the delete, so the next SetUp does not find a dead manager.
        delete FEManager::mInstance;
        FEManager::mInstance = nullptr;
    }
    // Runs frames on the fake clock. The division is an integer one, so a frame adds 66 ticks and
    // the default six add 396. The queue is flushed after each update so that messages sent in one
    // frame are delivered before the next; a change of screen needs several such rounds.
    void Pump(int frames = 6) {
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            sNow += 4000 / 60;
            FEManager::mInstance->Update();
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // The flow on the visuals level of the category menu for a blueprint of
    // the vinyl car, the layers given already edited; then vinyls (or decals).
    void EnterVinyls(std::initializer_list<const char*> layers = {}, bool decal = false) {
        // The car record is tied to its customization by handle, and its three blueprints are
        // marked unused so that the first accept leads into the menu and not to a choice among
        // them.
        FEPlayerCarDB& db = CarDB::ActiveDatabase();
        FECarRecord* car = db.CreateNewCarRecord();
        FECarCustomizationRecord* custom = db.CreateNewCustomizationRecord();
        car->mFlags = CarDB::kFilterCareer;
        car->mCustomization = custom->GetHandle();
        for (int n = 0; n < 3; ++n) custom->SetBlueprintUsed(n, false);
        auto* recorder = new VinylRecorder(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(recorder, FEManager::kStateMainMenu);
        mFlow = new Flow(recorder, car->mHandle, false, false);
        recorder->PushChildManager(mFlow, 0);
        Pump();
        mFlow->HandlePadAccept(); // an empty blueprint: straight into the menu
        Pump();
        ASSERT_EQ(State(), Flow::kStateMenu);
        // The manager is given the fixture's own mRecord and the vinyl car's type, not the
        // database record made above, so the commands under test work on the test's vinyls.
        gCarCustomizeManager.ActivateForRecord(&mRecord, mCar->Type(), BLUEPRINT_0);
        // Names become layers in the order given: COLOURED, PLAIN gives layers 0 and 1, so the
        // last name is the newest layer. They are added as edit commands and therefore count in
        // GetNumCommands.
        int layer = 0;
        for (const char* name : layers)
            gCarCustomizeManager.GetVinylCommands().Add(new EditLayerCommand(VinylSelectablePart(layer++, mCar->Part(name))));
        mFlow->HandleOptionSelected(Flow::kCustomFirst, 12);
        mFlow->HandleOptionSelected(Flow::kVisuals, 12);
        // A failed assertion here leaves the helper but not the test that called it, which is why
        // the tests check the state again after entering.
        ASSERT_EQ(State(), Flow::kStateMenuVisuals);
        mFlow->HandleOptionSelected(decal ? Flow::kDecals : Flow::kVinyls, 12);
        Pump();
    }
    // The vinyl the choice screen shows becomes this one.
    void Choose(const char* name) {
        // Stands in for picking a row on the choice screen. The new part takes the layer index the
        // flow has open, and the manager takes over the part.
        gCarCustomizeManager.ReplaceTopPart(new VinylSelectablePart(mFlow->GetVinylLayer(), mCar->Part(name)), 0);
    }
    // The pump lets the next screen be built, so the state and the screen instances can be checked
    // right after the call.
    void Accept() {
        mFlow->HandlePadAccept();
        Pump();
    }
    void Back() {
        mFlow->HandlePadBack();
        Pump();
    }
    int State() const { return mFlow->GetCurrentState(); }
    // Null when the stack is empty or its top is not a vinyl. The pointer is good until the next
    // step pops or replaces the part, so the tests ask again after each one.
    VinylSelectablePart* Top() const { return dynamic_cast<VinylSelectablePart*>(gCarCustomizeManager.GetTopPart(0)); }

    Flow* mFlow = nullptr;
    FECarCustomizationRecord mRecord;
    std::unique_ptr<GarageTest::VinylCar> mCar;
};

// Runs once for vinyls and once for decals, since both share the states and differ only in the
// mode flag.
TEST_F(VinylFlow, WithoutLayersTheChoiceOpensForTheFirstLayerAndBackReturnsToTheMenu) {
    for (bool decal : {false, true}) {
        EnterVinyls({}, decal);
        EXPECT_EQ(State(), Flow::kStateVinylSelect) << decal;
        EXPECT_STREQ(mFlow->GetPackageName(), Flow::kVinylSelectPackage);
        EXPECT_EQ(mFlow->GetVinylLayer(), 0);
        EXPECT_EQ(mFlow->IsDecalMode(), decal);
        EXPECT_EQ(gCarCustomizeManager.mOpenLayer, 0);
        EXPECT_TRUE(mFlow->HandleIsGameMode(18));
        Back();
        EXPECT_EQ(State(), Flow::kStateMenuVisuals) << "the menu's saved level, " << decal;
        EXPECT_STREQ(mFlow->GetPackageName(), Flow::kMenuPackage);
        // Leaving must drop the chosen part and close the layer, or the menu would keep showing an
        // edit that was given up.
        EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
        EXPECT_EQ(gCarCustomizeManager.mOpenLayer, -1);
        // The fixture is rebuilt by hand between passes so that the second starts with no
        // commands; the framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
    }
}

// The layer count tells a commit from a step forward: COLOURED and PLAIN are still being edited
// and leave 0 layers, while STUCK is committed by the same accept and leaves 1.
TEST_F(VinylFlow, AVinylGoesOnByWhatItLetsThePlayerChange) {
    const struct {
        const char* mVinyl;
        int mState;
        int mLayers; // on the car as shown afterwards
    } cases[] = {
        {"COLOURED", Flow::kStateVinylColourNew, 0},
        {"PLAIN", Flow::kStateVinylMoveNew, 0},   // no colours: straight to positioning
        {"STUCK", Flow::kStateVinyls, 1},         // neither: committed at once
    };
    for (const auto& c : cases) {
        EnterVinyls();
        ASSERT_EQ(State(), Flow::kStateVinylSelect);
        Choose(c.mVinyl);
        Accept();
        EXPECT_EQ(State(), c.mState) << c.mVinyl;
        EXPECT_EQ(gCarCustomizeManager.GetVinylCommands().GetNumLayers(false), c.mLayers) << c.mVinyl;
        TearDown();
        SetUp();
    }
}

TEST_F(VinylFlow, ButtonFiveDeletesTheHighlightedLayerWithoutAsking) {
    EnterVinyls({"COLOURED", "PLAIN"});
    ASSERT_EQ(State(), Flow::kStateVinyls);
    FeLayerManagement* list = FeLayerManagement::sInstance;
    ASSERT_NE(list, nullptr);
    // On the new-layer row nothing happens.
    mFlow->HandlePadButton(5);
    EXPECT_EQ(gCarCustomizeManager.GetNumVinylLayers(false), 2);
    // Row 0 is the new-layer row and the layers follow from newest to oldest, so row 1 is layer 1,
    // PLAIN, and row 2 is layer 0, COLOURED.
    list->SetInitialPosition(1, -1); // the newest layer
    // Cleared so that the first sound recorded afterwards is the one the deletion plays.
    WidgetTest::sSounds.clear();
    mFlow->HandlePadButton(5);
    Pump();
    EXPECT_EQ(State(), Flow::kStateVinyls) << "no dialog";
    EXPECT_EQ(gCarCustomizeManager.GetNumVinylLayers(false), 1);
    // PLAIN was deleted from index 1, so COLOURED keeps index 0.
    EXPECT_EQ(gCarCustomizeManager.GetVinylLayerNameHash(0, false), FEHashUpper("COLOURED"));
    EXPECT_EQ(WidgetTest::sSounds.front(), 12);
}

TEST_F(VinylFlow, BackFromPositioningReturnsToTheColoursChosen) {
    EnterVinyls();
    Choose("COLOURED");
    Accept();
    ASSERT_EQ(State(), Flow::kStateVinylColourNew);
    FeCust::ColourPartData red;
    // PLAIN's part serves here as a colour handle; the test needs a valid handle it can recognise
    // again, not a real paint.
    red.mPart = *mCar->Part("PLAIN");
    red.mSaturation = 7;
    red.mBrightness = 3;
    Top()->SetColorData(0, red);
    Accept();
    ASSERT_EQ(State(), Flow::kStateVinylMoveColouredNew);
    ASSERT_NE(FeVinylTransform::sInstance, nullptr);
    EXPECT_EQ(FeVinylTransform::sInstance->GetPart(), Top());
    // Taken before the shift, so it holds the position that stepping back has to bring back. The
    // shift itself changes the clone that Back pops.
    const VinylSystem::VinylTransformPacked placed = Top()->GetTransform();
    Top()->SetTransformData(0, 9);
    Back();
    EXPECT_EQ(State(), Flow::kStateVinylColourNew);
    FeCust::ColourPartData kept;
    Top()->GetColorData(0, &kept);
    EXPECT_EQ(kept.mPart, red.mPart);
    EXPECT_EQ(kept.mSaturation, 7);
    EXPECT_EQ(kept.mBrightness, 3);
    EXPECT_EQ(Top()->GetTransform().mTranslationX, placed.mTranslationX) << "the move is dropped with its screen";
    // Back again: the colours go too, the choice shows the vinyl as it was picked.
    Back();
    EXPECT_EQ(State(), Flow::kStateVinylSelect);
    // The second pop uncovers the part as it was chosen, from before the colour was set on its
    // clone, so its colour handle is invalid again.
    Top()->GetColorData(0, &kept);
    EXPECT_FALSE(kept.mPart.IsValid());
}

// Follows the longest path, from choice through colours to placement, and checks that the three
// parts stacked on the way end as a single command carrying both the colour and the move.
TEST_F(VinylFlow, AWholePathLeavesOneEditCommandAndReturnsToTheList) {
    EnterVinyls();
    Choose("COLOURED");
    Accept();
    FeCust::ColourPartData red;
    red.mPart = *mCar->Part("PLAIN");
    red.mSaturation = 7;
    Top()->SetColorData(0, red);
    Accept();
    Top()->SetTransformData(1, 4);
    // Read after the shift, so the command must carry the moved position and not the one the vinyl
    // started with.
    const VinylSystem::VinylTransformPacked placed = Top()->GetTransform();
    Accept();
    EXPECT_EQ(State(), Flow::kStateVinyls);
    EXPECT_STREQ(mFlow->GetPackageName(), Flow::kVinylListPackage);
    // The commit pops the placed clone and clears the two parts beneath it.
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
    const VinylCommandInvoker& commands = gCarCustomizeManager.GetVinylCommands();
    ASSERT_EQ(commands.GetNumCommands(), 1);
    const auto* edit = dynamic_cast<const EditLayerCommand*>(commands.GetCommand(0));
    ASSERT_NE(edit, nullptr);
    VinylSelectablePart part = edit->GetPart();
    EXPECT_EQ(part.GetUniquePartID(), bStringHash("COLOURED"));
    EXPECT_EQ(part.GetLayer(), 0);
    EXPECT_EQ(part.GetTransform().mTranslationY, placed.mTranslationY);
    FeCust::ColourPartData got;
    part.GetColorData(0, &got);
    EXPECT_EQ(got.mSaturation, 7);
    EXPECT_EQ(FeVinylTransform::sInstance, nullptr);
}

TEST_F(VinylFlow, TheColourScreenColoursTheChosenVinylAndTheCommitKeepsIt) {
    // Offers a single paint whatever the slot, so the hue reached by the pad is known in advance.
    // TearDown removes the hook.
    FeColourChooser::sListPaints = [](int slot, bTList<ISelectablePart>& out) {
        const DBCarPart hue = GarageTest::Handle(0x700u, 0);
        out.AddTail(new PaintSelectablePart(&hue, slot));
    };
    EnterVinyls();
    Choose("COLOURED");
    Accept();
    ASSERT_EQ(State(), Flow::kStateVinylColourNew);
    FeVinylColourChooser* colours = FeVinylColourChooser::sInstance;
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetPart(), Top()) << "the screen colours the vinyl the car shows";
    // COLOURED has one colour area, so the toggle lists exactly one text.
    EXPECT_EQ(colours->GetCategoryToggle().GetHashes(), std::vector<u32>{GarageTest::VinylAreaText(0)});
    // Up to the hue bar, right onto its hue, down into the grid and right twice.
    for (const char* pad : {"PAD_UP", "PAD_RIGHT", "PAD_DOWN", "PAD_RIGHT", "PAD_RIGHT"})
        colours->NotificationMessage(FEHashUpper(pad), nullptr, 0, 0);
    Accept();
    ASSERT_EQ(State(), Flow::kStateVinylMoveColouredNew);
    EXPECT_EQ(FeVinylColourChooser::sInstance, nullptr);
    Accept();
    ASSERT_EQ(State(), Flow::kStateVinyls);
    const VinylCommandInvoker& commands = gCarCustomizeManager.GetVinylCommands();
    ASSERT_EQ(commands.GetNumCommands(), 1);
    FeCust::ColourPartData got;
    dynamic_cast<const EditLayerCommand*>(commands.GetCommand(0))->GetPart().GetColorData(0, &got);
    EXPECT_EQ(got.mPart, GarageTest::Handle(0x700u, 0));
    // The first right picks the hue on the bar. Down enters the grid at its first cell, so the two
    // rights after it give saturation 2 while brightness stays 0.
    EXPECT_EQ(got.mSaturation, 2);
    EXPECT_EQ(got.mBrightness, 0);
}

TEST_F(VinylFlow, ALayerThatCannotBeEditedIsRefusedWithADialogBackToTheList) {
    EnterVinyls({"STUCK"});
    ASSERT_EQ(State(), Flow::kStateVinyls);
    // With one layer present, row 1 is layer 0, the STUCK one.
    FeLayerManagement::sInstance->SetInitialPosition(1, -1);
    mFlow->HandleOptionSelected(0, 12);
    Pump();
    EXPECT_EQ(State(), Flow::kStateVinylNotEditable);
    // The refused part is deleted before it reaches the stack, so the dialog leaves nothing to
    // clear.
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
    mFlow->HandleButtonPressed(FEDialogScreen::GetButtonHash(0));
    Pump();
    EXPECT_EQ(State(), Flow::kStateVinyls);
}

} // namespace
