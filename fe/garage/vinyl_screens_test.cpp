// The vinyl commands, the layer list, the vinyl choice, the colour chooser
// and the placement screen over a car of test vinyls and a "customization"
// collection that prices a layer at 100: the layers and price of a command
// list, the order commands act in, the rows and moves of the list, regions,
// groups and the garage framing of the choice, a layer's colour areas, and
// the placement steps by camera quadrant, tools, mirror and the timed fast
// drawing.
#include "fe/garage/vinyl_colour_chooser.h"
#include "fe/garage/vinyl_commands.h"
#include "fe/garage/vinyl_layer_list.h"
#include "fe/garage/vinyl_select.h"
#include "fe/garage/vinyl_transform.h"

#include "cars/data/ride_info.h"
#include "data/dal_manager.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/garage_test_support.h"
#include "fe/garage/vinyl_test_support.h"
#include "fe/ui/fe_manager.h"
#include "fe/ui/fe_sound.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/iface/photo_camera.h"
#include "tools/attrib/fe_cameras_writer.h"
#include "tools/attrib/vault_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using GarageTest::VinylSpec;

// Drives the vinyl screens by sending them pad messages and watching what comes out: messages and
// sounds caught by hooks, the command list, and the parts on the preview stack. The base fixture
// loads a vault, builds a car of test vinyls and activates the global customisation manager,
// through which every screen here reads and changes the car. Each derived fixture has an Open
// helper that puts its screen in a known state and, where sounds matter, clears those made on the
// way. The hooks are plain function pointers, so whatever they record or return lives in static
// members that must be set afresh for each test.
constexpr int kPricePerLayer = 100;
// VinylChoice::Open names region n as 0x5E000000 + n, so the two must stay in step for the vault's
// region cameras to be found.
constexpr u32 kRegionFive = 0x5E000005u; // the name hash the choice's test regions give region 5

// The groups are what the choice screen steps through. Group 1 alone holds two vinyls, so left and
// right have somewhere to go there and nowhere in the others. STICKER and MONO are the only
// decals, and they differ in that MONO has no colour areas.
std::vector<VinylSpec> ScreenVinyls() {
    auto described = [](const char* name, int group, u32 groupText = 0xCAFE0001u) {
        VinylSpec v;
        v.mName = name;
        v.mGroup = group;
        v.mGroupText = groupText;
        v.mColourAreas = 1;
        return v;
    };
    // Apart from its name and group number, KEPT_SHAPE differs from the others in its group text
    // alone; the placement test expects it to be offered fewer tools.
    std::vector<VinylSpec> out = {described("PAIR_A", 1), described("PAIR_B", 1), described("SOLO", 2), described("KEPT_SHAPE", 3, 0xB231A087u)};
    VinylSpec decal = described("STICKER", 4);
    decal.mDecal = true;
    out.push_back(decal);
    VinylSpec mirrored = described("MIRRORED", 5);
    mirrored.mMirror = true;
    out.push_back(mirrored);
    VinylSpec mono = described("MONO", 7);
    mono.mDecal = true;
    mono.mColourAreas = 0;
    out.push_back(mono);
    VinylSpec whole = described("WHOLE_BODY", 6);
    whole.mFullBody = true;
    out.push_back(whole);
    return out;
}

// Layers on the car are compared by this hash, while a highlighted part is compared with
// bStringHash of its name.
u32 NameOf(const char* vinyl) { return FEHashUpper(vinyl); }

// The garage's orbit camera: its heading around the car, and the last glide it was given.
struct HeadingOrbit : IPhotoModeCamera {
    ICameraMover* GetMover() override { return nullptr; }
    void SetVRotateRired(float, bool) override {}
    void SetHRotateRired(float, bool) override {}
    void MoveFocus(float, eFocus) override {}
    void Tilt(float, eTilt) override {}
    void Dutch(float, eDutch) override {}
    void SetCarPosition(const bVector3&) override {}
    void SetCurrentOrientation(const bVector3&, float, float, const bVector3&) override {}
    // Only the heading is kept, as it is enough to show which camera set-up was applied. It starts
    // at -1, so a glide to 33 degrees can't be mistaken for no glide at all.
    void SetDesiredOrientation(const bVector3& angles, float, float, const bVector3&, float, float, int) override {
        mGlideHeading = angles.y;
    }
    float GetOrbitAngle() const override { return sHeading; }
    float mGlideHeading = -1.0f;
    // Static because the scene creates the camera itself: a test can set the heading without
    // reaching the object. The value outlives the camera, so a test that changes it has to put it
    // back.
    static inline float sHeading = 0.0f;
};

// A garage scene whose camera is a HeadingOrbit (owned by the scene).
struct OrbitedGarage {
    OrbitedGarage() {
        // A scene without a package makes no camera of its own: it is given one.
        mScene = std::make_unique<FeGarageMain>();
        // The hook is in place only for the one call that creates the camera and is cleared
        // straight after, so a scene made later doesn't get this camera by accident.
        Sim::gPhotoModeCameraCalls.mCreateSelectCarMover = [](int) -> IPhotoModeCamera* { return new HeadingOrbit; };
        mScene->CreateNewCameraMover();
        Sim::gPhotoModeCameraCalls.mCreateSelectCarMover = nullptr;
    }
    // Drops the game-mode hook a test may have set. The body runs before the members are
    // destroyed, so the scene itself goes away with the default calls back in place.
    ~OrbitedGarage() { FeGarageMain::sCalls = FeGarageMain::Calls{}; }
    // The cast holds only because the constructor's hook is what made the scene's camera.
    HeadingOrbit* Orbit() const { return static_cast<HeadingOrbit*>(mScene->GetCameraMover()); }
    std::unique_ptr<FeGarageMain> mScene;
};

class VinylScreens : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mExpectNoLeaks = false;
        // The manager is global, so anything an earlier test left in it is cleared before this
        // test's vault and car exist.
        CarCustomizeManager::ResetForTests();
        // The manager is set up once per process: later tests find it ready, and TearDown leaves
        // it alone.
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        kltools::VaultWriter v("db");
        // Declares the types the vault's attributes use with their sizes in bytes. The entry
        // structs take sizeof, so the declared size follows the struct when it changes.
        v.AddDatabase(2, {{"float", 4},
                          {"u8", 1},
                          {VinylCustomizationKeys::kIntTypeName, 4},
                          {PartCameraKeys::kEntryTypeName, sizeof(PartCameraEntry)},
                          {VinylCustomizationKeys::kRegionEntryTypeName, sizeof(VinylRegionCameraEntry)}});
        kltools::AttribClassSpec frontend;
        frontend.mKey = PartCameraKeys::kFrontEndClass;
        v.AddClass(frontend);
        kltools::VinylCustomizationDesc vinyl;
        vinyl.mLayerPrice = kPricePerLayer;
        // Region five is listed twice on purpose: the choice test expects the later entry to be
        // the one used.
        vinyl.mRegionCameras = {{kRegionFive, "cam_region_five"}, {kRegionFive, "cam_region_five_close"}};
        vinyl.mFullBodyCamera = "cam_whole_body";
        kltools::AddCustomizationPartCameras(v, {}, {}, {}, &vinyl);
        // Only the closer of region five's cameras is a set-up the garage can frame with.
        kltools::FECameraSetupDesc close{"cam_region_five_close"};
        close.mHeading = 33.0f;
        kltools::AddFECameras(v, {}, {close}, false);
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        // The vault is loaded and checked first, and the car's type must be valid before the
        // manager is activated for it on the next lines.
        mCar = std::make_unique<GarageTest::VinylCar>(ScreenVinyls());
        ASSERT_GT(mCar->Type(), 0);
        gCarCustomizeManager.ActivateForRecord(&mRecord, mCar->Type(), BLUEPRINT_0);
        // Time stands still unless a test moves sNow, so nothing timed runs out by itself.
        sNow = 0;
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        sSounds.clear();
        sMessages.clear();
        FESound::sRequestedId = [](int id) { sSounds.push_back(id); };
        gVinylScreenCalls.mQueueMessage = [](const char*, u32 m) { sMessages.push_back(m); };
        // Only the region text is kept; other strings are dropped, so a test can read sRegionText
        // without sorting through the rest.
        gVinylScreenCalls.mSetText = [](const char*, u32 string, u32 text) {
            if (string == FeVinylSelection::kRegionString) sRegionText = text;
        };
        gVinylScreenCalls.mSetNumber = [](const char*, u32, int) {};
    }
    // Undoes SetUp from the outside in: first the hooks, then the manager, whose commands and
    // previews were made from the car's parts, then the car, and the vault last.
    void TearDown() override {
        FESound::sRequestedId = nullptr;
        gVinylScreenCalls = VinylScreenCalls{};
        gFEManagerCalls.mRealTimer = nullptr;
        CarCustomizeManager::ResetForTests();
        mCar.reset();
        mVault.reset();
        AttribTest::Fixture::TearDown();
    }
    VinylSelectablePart Vinyl(const char* name, int layer = 0) { return VinylSelectablePart(layer, mCar->Part(name)); }
    // Gives the car its layers through commands, not by writing the record: {"PAIR_A", "PAIR_B"}
    // becomes an edit of layer 0 followed by an edit of layer 1. The commands are allocated here
    // and handed to the invoker.
    void AddLayers(std::initializer_list<const char*> names) {
        int layer = 0;
        for (const char* n : names)
            gCarCustomizeManager.GetVinylCommands().Add(new EditLayerCommand(Vinyl(n, layer++)));
    }
    // The vinyl names of the car as shown, bottom layer first.
    std::vector<u32> ShownLayers() {
        std::vector<u32> out;
        for (int i = 0; i < gCarCustomizeManager.GetNumVinylLayers(false); ++i)
            out.push_back(gCarCustomizeManager.GetVinylLayerNameHash(i, false));
        return out;
    }
    static u32 Message(const char* name) { return FEHashUpper(name); }
    // Looks through everything queued since sMessages was last cleared, so a check means something
    // only if the list was cleared before the step being tested.
    static bool Heard(u32 message) {
        for (u32 m : sMessages)
            if (m == message) return true;
        return false;
    }
    static inline int sNow = 0;
    static inline std::vector<int> sSounds;
    static inline std::vector<u32> sMessages;
    static inline u32 sRegionText = 0;
    FECarCustomizationRecord mRecord;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    std::unique_ptr<GarageTest::VinylCar> mCar;
};

// ---- Commands ----

TEST_F(VinylScreens, AListCountsTheLayersItMakesAndPricesThem) {
    VinylCommandInvoker& commands = gCarCustomizeManager.GetVinylCommands();
    EXPECT_EQ(commands.GetNumLayers(false), 0);
    EXPECT_EQ(commands.GetCost(false), 0);
    // The record has no layers, yet an edit of layer 2 makes layers 0, 1 and 2: three layers,
    // priced 3 * 100 = 300.
    commands.Add(new EditLayerCommand(Vinyl("PAIR_A", 2)));
    EXPECT_EQ(commands.GetNumLayers(false), 3);
    EXPECT_EQ(commands.GetNumLayers(true), 0);
    EXPECT_EQ(commands.GetCost(false), 3 * kPricePerLayer);
    EXPECT_EQ(commands.GetCost(true), 0);
}

TEST_F(VinylScreens, ACommandNamesTheLayerAsItStandsWhenItRuns) {
    AddLayers({"PAIR_A", "PAIR_B", "SOLO"});
    VinylCommandInvoker& commands = gCarCustomizeManager.GetVinylCommands();
    // The starting stack is PAIR_A, PAIR_B, SOLO. Deleting layer 0 leaves PAIR_B, SOLO, and the
    // edit of layer 0 then acts on that shorter stack.
    commands.Add(new DeleteLayerCommand(0, false));
    commands.Add(new EditLayerCommand(Vinyl("MIRRORED", 0)));
    // The delete left PAIR_B at the bottom: the edit replaced it.
    EXPECT_EQ(ShownLayers(), (std::vector<u32>{NameOf("MIRRORED"), NameOf("SOLO")}));
}

TEST_F(VinylScreens, RecordCommandsForNoBlueprintChangeNothing) {
    VehicleCustomizations* bp = mRecord.GetBlueprint(0);
    // The layer goes straight into the record so that the delete, the move and the edit each have
    // something they could change.
    ASSERT_TRUE(bp->InsertVinylLayer(0, mCar->Part("PAIR_A")));
    const VehicleCustomizations before = *bp;
    DeleteLayerCommand remove(0, false);
    MoveLayerCommand move(0, true, false);
    EditLayerCommand edit(Vinyl("SOLO", 1));
    // The commands are run directly and never handed to the invoker, so they can live on the
    // stack. Each is tried with a blueprint number of 3, with no record and with no car.
    for (VinylCommandInvoker::Command* c : std::vector<VinylCommandInvoker::Command*>{&remove, &move, &edit}) {
        c->Execute(&mRecord, BLUEPRINT_NUMBER(3));
        c->Execute(nullptr, BLUEPRINT_0);
        c->Execute(static_cast<RideInfo*>(nullptr));
    }
    // Comparing the bytes of the whole blueprint catches a change in any field, not just in the
    // layer count.
    EXPECT_EQ(std::memcmp(&before, bp, sizeof before), 0);
    // The same edit for a blueprint writes it.
    edit.Execute(&mRecord, BLUEPRINT_0);
    EXPECT_EQ(bp->GetNumVinyls(), 2);
}

// ---- The layer list ----

class LayerList : public VinylScreens {
protected:
    // Messages are cleared between construction and Setup, so Heard reports only what filling the
    // list sent. Sounds are cleared last, which leaves just those of the test's own presses. With
    // n layers, row r above 0 stands for layer n - r: of three layers, row 1 is layer 2 and row 3
    // is layer 0.
    std::unique_ptr<FeLayerManagement> Open(int row = -1) {
        ScreenConstructorData data{FeLayerManagement::kPackage, nullptr, 0};
        auto list = std::make_unique<FeLayerManagement>(&data);
        sMessages.clear();
        list->Setup(false, -1);
        if (row >= 0) list->SetInitialPosition(row, -1);
        sSounds.clear();
        return list;
    }
    static void Press(FeLayerManagement& list, const char* button) {
        list.NotificationMessage(FEHashUpper(button), nullptr, 0, 0);
    }
};

TEST_F(LayerList, RowsShowTheNewestLayerFirstAfterTheNewLayerRow) {
    AddLayers({"PAIR_A", "PAIR_B", "SOLO"});
    auto list = Open();
    std::vector<int> rows;
    // GetRowLayer answers -1 for the new-layer row and -3 for a row past the last one, so -3 ends
    // the walk.
    for (int r = 0; list->GetRowLayer(r) != -3; ++r) rows.push_back(list->GetRowLayer(r));
    // Headers count from 1: new, 3, 2, 1.
    EXPECT_EQ(rows, (std::vector<int>{-1, 2, 1, 0}));
    EXPECT_TRUE(Heard(Message("SET_4")));
    EXPECT_TRUE(Heard(Message("SHOW_ALL_PROMPTS")));
    EXPECT_EQ(list->GetCurrentLayer(), -1);
    EXPECT_FALSE(list->GetHasNoLayers());
}

TEST_F(LayerList, WithoutLayersOnlyTheNewLayerRowShowsAndTheTriggersDoNothing) {
    auto list = Open();
    EXPECT_EQ(list->GetRowLayer(0), -1);
    EXPECT_EQ(list->GetRowLayer(1), -3);
    EXPECT_TRUE(Heard(Message("SHOW_SOME_PROMPTS")));
    EXPECT_TRUE(Heard(FeLayerManagement::kNoLayersMessage));
    EXPECT_TRUE(list->GetHasNoLayers());
    Press(*list, "PAD_LTRIGGER");
    Press(*list, "PAD_RTRIGGER");
    EXPECT_TRUE(sSounds.empty());
    // The presses must leave no command behind, not even one that would change nothing.
    EXPECT_TRUE(gCarCustomizeManager.GetVinylCommands().IsEmpty());
}

// The left trigger moves a layer up the list and the right trigger moves it down. A refused move
// still plays its own sound, and since it leaves the stack alone, the next list opened here starts
// from the same three layers.
TEST_F(LayerList, MovesPastEitherEndAreRefusedAndAMoveInsideSwapsLayers) {
    AddLayers({"PAIR_A", "PAIR_B", "SOLO"});
    const std::vector<u32> start = ShownLayers();
    auto top = Open(1); // the newest layer
    Press(*top, "PAD_LTRIGGER");
    // Comparing the whole list of sounds also proves that the press made exactly one.
    EXPECT_EQ(sSounds, std::vector<int>{FeLayerManagement::kSoundTop});
    EXPECT_EQ(ShownLayers(), start);
    auto bottom = Open(3);
    Press(*bottom, "PAD_RTRIGGER");
    EXPECT_EQ(sSounds, std::vector<int>{FeLayerManagement::kSoundBottom});
    EXPECT_EQ(ShownLayers(), start);
    // Row 2 (layer 1) up: it swaps with the newest and the highlight follows it.
    auto middle = Open(2);
    Press(*middle, "PAD_LTRIGGER");
    EXPECT_EQ(sSounds, std::vector<int>{FeLayerManagement::kSoundUp});
    // Layer 1 (PAIR_B) and layer 2 (SOLO) change places, so the moved vinyl is now layer 2, which
    // is the layer the highlight must report.
    EXPECT_EQ(ShownLayers(), (std::vector<u32>{NameOf("PAIR_A"), NameOf("SOLO"), NameOf("PAIR_B")}));
    EXPECT_EQ(middle->GetCurrentLayer(), 2);
}

TEST_F(LayerList, TheRightTriggerOnTheNewLayerRowKeepsNoCommand) {
    AddLayers({"PAIR_A", "PAIR_B"});
    auto list = Open(0);
    Press(*list, "PAD_RTRIGGER");
    EXPECT_TRUE(sSounds.empty());
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    // Only the two edits replay: a third (move) command would have been asked to move layer -1.
    EXPECT_EQ(gCarCustomizeManager.GetVinylCommands().GetNumLayers(false), 2);
    EXPECT_EQ(ShownLayers(), (std::vector<u32>{NameOf("PAIR_A"), NameOf("PAIR_B")}));
}

TEST_F(LayerList, DeletingTheBottomLayerOfThreeLeavesTwoWithTheNewLayerRowHighlighted) {
    AddLayers({"PAIR_A", "PAIR_B", "SOLO"});
    // Row 3 of three layers is layer 0, the bottom one.
    auto list = Open(3);
    ASSERT_EQ(list->GetCurrentLayer(), 0);
    list->DeleteCurrentLayer();
    EXPECT_EQ(ShownLayers(), (std::vector<u32>{NameOf("PAIR_B"), NameOf("SOLO")}));
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    EXPECT_EQ(list->GetCurrentLayer(), -1);
    // Two layers and the new-layer row fill rows 0 to 2, so row 3, which held the deleted layer,
    // is now past the end.
    EXPECT_EQ(list->GetRowLayer(3), -3);
}

// ---- The vinyl choice ----

class VinylChoice : public VinylScreens {
protected:
    // The region hooks go in before the screen is made, because it asks for its regions while
    // being set up. The count sits in a static, as a hook can't capture the argument. Sounds are
    // cleared at the end, so a test counts only its own presses.
    std::unique_ptr<FeVinylSelection> Open(int regions, bool decal = false) {
        sRegions = regions;
        gVinylScreenCalls.mNumRegions = [] { return sRegions; };
        // Every region gets the same quad, since these tests look only at names and counts. An
        // index outside the count returns false.
        gVinylScreenCalls.mRegion = [](int region, u32& name, VinylSystem::Quad& quad) {
            name = 0x5E000000u + u32(region);
            quad = VinylSystem::Quad(bVector2(0.5f, 0.5f), 0.2f, 0.2f, 0.0f);
            return region >= 0 && region < sRegions;
        };
        ScreenConstructorData data{FeVinylSelection::kPackage, nullptr, 0};
        auto select = std::make_unique<FeVinylSelection>(&data);
        select->Setup(0, decal);
        sSounds.clear();
        return select;
    }
    static inline int sRegions = 0;
};

TEST_F(VinylChoice, RegionsStartAtTheFifthAndShowTheirTextsRoundTheCount) {
    auto select = Open(10);
    EXPECT_EQ(select->GetRegion(), 5);
    EXPECT_EQ(sRegionText, FeVinylSelection::kRegionTexts[0]);
    // With ten regions, five steps forward go 6, 7, 8, 9 and round to 0; the step back below then
    // goes from 0 round to 9.
    for (int i = 0; i < 5; ++i) select->ChangeRegion(true);
    ASSERT_EQ(select->GetRegion(), 0);
    select->ChangeRegion(false);
    select->RefreshScreen();
    EXPECT_EQ(select->GetRegion(), 9);
    // Region 5 shows the first text and region 9 the fifth, so the texts are counted from the
    // starting region and not from region 0.
    EXPECT_EQ(sRegionText, FeVinylSelection::kRegionTexts[4]);
    EXPECT_EQ(sSounds.back(), 10);
}

TEST_F(VinylChoice, AGroupOfOneVinylRefusesLeftAndRight) {
    auto select = Open(3);
    // Groups in order: the pair, the solo vinyl, ...; the right trigger steps to the solo one.
    ASSERT_EQ(select->GetHighlighted()->GetUniquePartID(), bStringHash("PAIR_A"));
    // Within the pair, right moves from PAIR_A to PAIR_B; the right trigger then leaves the group
    // for the next one.
    select->NotificationMessage(FEHashUpper("PAD_RIGHT"), nullptr, 0, 0);
    EXPECT_EQ(select->GetHighlighted()->GetUniquePartID(), bStringHash("PAIR_B"));
    select->NotificationMessage(FEHashUpper("PAD_RTRIGGER"), nullptr, 0, 0);
    ASSERT_EQ(select->GetHighlighted()->GetUniquePartID(), bStringHash("SOLO"));
    sSounds.clear();
    select->NotificationMessage(FEHashUpper("PAD_LEFT"), nullptr, 0, 0);
    select->NotificationMessage(FEHashUpper("PAD_RIGHT"), nullptr, 0, 0);
    // Each refusal has its own sound, 22 for left and 23 for right, and the highlight stays put.
    EXPECT_EQ(sSounds, (std::vector<int>{22, 23}));
    EXPECT_EQ(select->GetHighlighted()->GetUniquePartID(), bStringHash("SOLO"));
    // The highlighted vinyl is what the car shows.
    EXPECT_EQ(gCarCustomizeManager.GetTopPart(0)->GetUniquePartID(), bStringHash("SOLO"));
}

TEST_F(VinylChoice, ARegionHasItsCameraAndAWholeBodyVinylKeepsItsRegion) {
    auto select = Open(10);
    // The last element naming the region wins.
    EXPECT_EQ(select->GetCameraKey(), Attrib::StringToLowerCaseKey("cam_region_five_close"));
    EXPECT_TRUE(Heard(FEHash("NOT_FULL_BODY")));
    // The count of sounds made since Open serves as the limit, so a group that is never reached
    // fails the test instead of looping on.
    while (select->GetHighlighted()->GetUniquePartID() != bStringHash("WHOLE_BODY")) {
        select->NotificationMessage(FEHashUpper("PAD_RTRIGGER"), nullptr, 0, 0);
        ASSERT_LT(sSounds.size(), 10u) << "the whole-body vinyl's group is never reached";
    }
    EXPECT_EQ(select->GetCameraKey(), Attrib::StringToLowerCaseKey("cam_whole_body"));
    EXPECT_TRUE(Heard(FEHash("FULL_BODY")));
    sSounds.clear();
    // With a whole-body vinyl highlighted, neither the left trigger nor a direct region change may
    // move the region or make a sound.
    select->NotificationMessage(FEHashUpper("PAD_LTRIGGER"), nullptr, 0, 0);
    select->ChangeRegion(false);
    EXPECT_EQ(select->GetRegion(), 5);
    EXPECT_TRUE(sSounds.empty());
}

TEST_F(VinylChoice, ADecalWithoutColoursIsBlackOrWhiteAndReopensAsItWasLeft) {
    auto colourOf = [](VinylSelectablePart* v, int area) {
        FeCust::ColourPartData c;
        v->GetColorData(area, &c);
        return c;
    };
    auto select = Open(3, true);
    ASSERT_EQ(select->GetHighlighted()->GetUniquePartID(), bStringHash("STICKER"));
    // STICKER has one colour area, so this button must leave the black setting as it was.
    select->NotificationMessage(FEHashUpper("PAD_BUTTON5"), nullptr, 0, 0);
    EXPECT_TRUE(select->IsBlack()) << "a decal that takes colours is not switched";
    select->NotificationMessage(FEHashUpper("PAD_RTRIGGER"), nullptr, 0, 0);
    VinylSelectablePart* mono = select->GetHighlighted();
    ASSERT_EQ(mono->GetUniquePartID(), bStringHash("MONO"));
    // All four areas carry the colour, although MONO declares none of its own.
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(colourOf(mono, a).mBrightness, FeVinylSelection::kBlackBrightness) << a;
        EXPECT_EQ(colourOf(mono, a).mSaturation, FeVinylSelection::kMonoSaturation) << a;
        EXPECT_EQ(colourOf(mono, a).mPart.GetPartNameHash(), bStringHash(GarageTest::kVinylPaintName)) << a;
    }
    select->NotificationMessage(FEHashUpper("PAD_BUTTON5"), nullptr, 0, 0);
    EXPECT_FALSE(select->IsBlack());
    EXPECT_EQ(colourOf(mono, 3).mBrightness, FeVinylSelection::kWhiteBrightness);
    // The white decal on the car: a new choice screen opens on it, in white.
    ASSERT_EQ(gCarCustomizeManager.GetTopPart(0)->GetUniquePartID(), bStringHash("MONO"));
    // The first screen is destroyed before the next one opens, so the vinyl and its white can only
    // be recovered from the car.
    select.reset();
    auto again = Open(3, true);
    EXPECT_EQ(again->GetHighlighted()->GetUniquePartID(), bStringHash("MONO"));
    EXPECT_FALSE(again->IsBlack());
}

TEST_F(VinylChoice, TheGarageFramesTheRegionTheChoiceHoldsWhileCustomising) {
    // A hook can't capture a local, so the mode is static. It is assigned on its own line because
    // a static initialiser runs only once, which would leave the old value if the test ran again
    // in the same process.
    static int mode;
    mode = 5;
    OrbitedGarage garage;
    FeGarageMain& scene = *garage.mScene;
    FeGarageMain::sCalls.mIsGameMode = [](int m) { return m == mode; };
    ASSERT_NE(garage.Orbit(), nullptr);
    auto select = Open(10);
    const u32 close = Attrib::StringToLowerCaseKey("cam_region_five_close");
    EXPECT_EQ(scene.FindScreenInfo(FeVinylSelection::kPackage), close);
    scene.ApplyScreenSetUp(FeVinylSelection::kPackage);
    EXPECT_EQ(scene.FindScreenCameraInfo(), close) << "the region's camera frames the car itself";
    // 33 is the heading SetUp gave the closer camera, so the glide came from that set-up.
    EXPECT_FLOAT_EQ(garage.Orbit()->mGlideHeading, 33.0f);
    mode = 0;
    EXPECT_EQ(scene.FindScreenInfo(FeVinylSelection::kPackage), 0u) << "outside customisation the package's own: none";
    mode = 5;
    // The whole-body camera has no set-up to frame with: no set-up at all, not the package's.
    while (select->GetHighlighted()->GetUniquePartID() != bStringHash("WHOLE_BODY")) {
        select->NotificationMessage(FEHashUpper("PAD_RTRIGGER"), nullptr, 0, 0);
        ASSERT_LT(sSounds.size(), 10u) << "the whole-body vinyl's group is never reached";
    }
    EXPECT_EQ(scene.FindScreenInfo(FeVinylSelection::kPackage), 0u);
    select.reset();
    EXPECT_EQ(scene.FindScreenInfo(FeVinylSelection::kPackage), 0u) << "the choice gone, nothing is held";
}

// ---- The colour chooser ----

void ListVinylHues(int slot, bTList<ISelectablePart>& out) {
    for (u16 i = 0; i < 3; ++i) {
        const DBCarPart hue = GarageTest::Handle(0x500u + i, i);
        out.AddTail(new PaintSelectablePart(&hue, slot));
    }
}

// One vinyl for each case the area toggle has to handle: a single area, all four, and a decal with
// two.
std::vector<VinylSpec> ColourVinyls() {
    auto described = [](const char* name, int areas, bool decal) {
        VinylSpec v;
        v.mName = name;
        v.mColourAreas = areas;
        v.mDecal = decal;
        return v;
    };
    return {described("ONE_AREA", 1, false), described("FOUR_AREAS", 4, false), described("TWO_AREA_DECAL", 2, true)};
}

class VinylColours : public VinylScreens {
protected:
    void SetUp() override {
        VinylScreens::SetUp();
        // The old car goes first, because make_unique builds the new one before the assignment
        // frees the old, and two test cars would then exist at once. The manager was activated for
        // the old car's type, so it is activated again.
        mCar.reset();
        mCar = std::make_unique<GarageTest::VinylCar>(ColourVinyls());
        gCarCustomizeManager.ActivateForRecord(&mRecord, mCar->Type(), BLUEPRINT_0);
        FeColourChooser::sListPaints = &ListVinylHues;
        sTitle = 0;
        // Replaces the base fixture's text hook, so in these tests titles are recorded and region
        // texts are not.
        gVinylScreenCalls.mSetText = [](const char*, u32 string, u32 text) {
            if (string == FEHashUpper("TITLE_DATA")) sTitle = text;
        };
    }
    void TearDown() override {
        FeColourChooser::sListPaints = nullptr;
        VinylScreens::TearDown();
    }
    // The vinyl is pushed on the preview stack first, since the chooser is set up on whatever part
    // is on top. Messages are not cleared here, so a test that uses Heard clears them before
    // calling this.
    std::unique_ptr<FeVinylColourChooser> Open(const char* vinyl, bool decal) {
        gCarCustomizeManager.PushPart(new VinylSelectablePart(Vinyl(vinyl)), 0);
        ScreenConstructorData data{FeVinylColourChooser::kPackage, nullptr, 0};
        auto screen = std::make_unique<FeVinylColourChooser>(&data);
        screen->SetupForLayer(Top(), decal);
        sSounds.clear();
        return screen;
    }
    // The cast relies on these tests pushing nothing but vinyl parts on slot 0.
    static VinylSelectablePart* Top() { return static_cast<VinylSelectablePart*>(gCarCustomizeManager.GetTopPart(0)); }
    static FeCust::ColourPartData Colour(int area) {
        FeCust::ColourPartData c;
        Top()->GetColorData(area, &c);
        return c;
    }
    static void Press(FeColourChooser& screen, const char* pad) { screen.NotificationMessage(FEHashUpper(pad), nullptr, 0, 0); }
    static inline u32 sTitle = 0;
};

TEST_F(VinylColours, TheToggleHoldsTheVinylsAreasAndASingleAreaIsSaidSo) {
    const struct {
        const char* mVinyl;
        bool mDecal;
        u32 mTitle;
        int mAreas;
    } cases[] = {
        {"ONE_AREA", false, FeVinylColourChooser::kVinylTitle, 1},
        {"FOUR_AREAS", false, FeVinylColourChooser::kVinylTitle, 4},
        {"TWO_AREA_DECAL", true, bStringHash("CUST_DECALS_COLOUR_TITLE"), 2},
    };
    for (const auto& c : cases) {
        sMessages.clear();
        auto screen = Open(c.mVinyl, c.mDecal);
        EXPECT_EQ(sTitle, c.mTitle) << c.mVinyl;
        std::vector<u32> areas;
        for (int a = 0; a < c.mAreas; ++a) areas.push_back(GarageTest::VinylAreaText(a));
        EXPECT_EQ(screen->GetCategoryToggle().GetHashes(), areas) << c.mVinyl;
        EXPECT_EQ(Heard(FeVinylColourChooser::kSingleAreaMessage), c.mAreas < 2) << c.mVinyl;
        EXPECT_TRUE(Heard(Message("VINYL_PAINT"))) << c.mVinyl;
        EXPECT_FALSE(screen->IsOnBar()) << "the chooser opens on the grid";
        // With more than one area the trigger goes from area 0 to area 1 and plays sound 14 once;
        // with a single area it stays on 0 and is silent.
        Press(*screen, "PAD_RTRIGGER");
        EXPECT_EQ(screen->GetCurrentArea(), c.mAreas < 2 ? 0 : 1) << c.mVinyl;
        EXPECT_EQ(std::count(sSounds.begin(), sSounds.end(), 14), c.mAreas < 2 ? 0 : 1) << c.mVinyl;
        screen.reset();
        gCarCustomizeManager.ClearPreviewPartStack(0);
    }
}

TEST_F(VinylColours, AnAreaShowsItsOwnColourAndTheFirstMoveAfterAChangeLeavesItAlone) {
    const DBCarPart hue0 = GarageTest::Handle(0x500u, 0), hue2 = GarageTest::Handle(0x502u, 2);
    FeCust::ColourPartData stored;
    stored.mPart = hue2;
    stored.mSaturation = 3;
    stored.mBrightness = 2;
    VinylSelectablePart v = Vinyl("FOUR_AREAS");
    v.SetColorData(1, stored);
    // The stack gets a heap copy, because v is a local of this test.
    gCarCustomizeManager.PushPart(v.CopyPart(), 0);
    ScreenConstructorData data{FeVinylColourChooser::kPackage, nullptr, 0};
    FeVinylColourChooser screen(&data);
    screen.SetupForLayer(Top(), false);
    // Area 0 has no colour yet: up to the bar and right takes its first hue, its first swatch.
    Press(screen, "PAD_UP");
    Press(screen, "PAD_RIGHT");
    EXPECT_EQ(Colour(0).mPart, hue0);
    EXPECT_EQ(Colour(0).mSaturation, 0);
    // Area 1 opens on its own colour: the third hue, column 3 of row 2.
    Press(screen, "PAD_RTRIGGER");
    ASSERT_EQ(screen.GetCurrentArea(), 1);
    // The bar stands on 2, the index of the stored hue.
    EXPECT_EQ(screen.GetBar().GetCurrentValue(), 2.0f);
    // The grid index is row * 14 + column: row 2 and column 3 give 2 * 14 + 3 = 31. Brightness
    // picks the row and saturation the column.
    EXPECT_EQ(screen.GetCurrentIndex(), 31);
    EXPECT_EQ(Colour(1).mSaturation, 3) << "the trigger's own preview only notes the new area";
    // The second move does take effect: the column goes from 3 to 4, while the row and the hue
    // stay as they were.
    Press(screen, "PAD_RIGHT");
    EXPECT_EQ(Colour(1).mPart, hue2);
    EXPECT_EQ(Colour(1).mSaturation, 4);
    EXPECT_EQ(Colour(1).mBrightness, 2);
    EXPECT_EQ(Colour(0).mPart, hue0) << "area 0 keeps its colour";
    // The triggers go round all four areas, both ways.
    const struct {
        const char* mPad;
        int mArea;
    } steps[] = {{"PAD_RTRIGGER", 2}, {"PAD_RTRIGGER", 3}, {"PAD_RTRIGGER", 0}, {"PAD_LTRIGGER", 3}};
    for (const auto& step : steps) {
        Press(screen, step.mPad);
        EXPECT_EQ(screen.GetCurrentArea(), step.mArea) << step.mPad;
    }
}

TEST_F(VinylColours, TheChooserFreesTheGarageCameraUnlessThePlacementHasItAlready) {
    OrbitedGarage garage;
    FeGarageMain& scene = *garage.mScene;
    for (bool placementUp : {false, true}) {
        // Each pass starts from a camera that isn't free and may zoom, whatever the pass before
        // left.
        scene.mFreeCamera = false, scene.mZoomAllowed = true;
        auto screen = Open("ONE_AREA", false);
        EXPECT_TRUE(scene.mFreeCamera);
        EXPECT_FALSE(scene.mZoomAllowed);
        std::unique_ptr<FeVinylTransform> placement;
        ScreenConstructorData data{FeVinylTransform::kPackage, nullptr, 0};
        // The placement screen is made while the chooser is still up, so the two overlap. The
        // chooser must then leave the camera free when it closes, and it is the placement's own
        // end that takes that back.
        if (placementUp) placement = std::make_unique<FeVinylTransform>(&data);
        screen.reset();
        EXPECT_EQ(scene.mFreeCamera, placementUp) << placementUp;
        EXPECT_EQ(scene.mZoomAllowed, !placementUp) << placementUp;
        placement.reset();
        EXPECT_FALSE(scene.mFreeCamera);
        gCarCustomizeManager.ClearPreviewPartStack(0);
    }
}

// ---- The placement screen ----

class Placement : public VinylScreens {
protected:
    // The angle hook is set before the screen is made and reads a static, so each case can look at
    // the car from another side. A new vinyl is pushed each time, and callers clear the stack
    // between cases.
    std::unique_ptr<FeVinylTransform> Open(const char* vinyl, bool decal, float angle) {
        sAngle = angle;
        gVinylScreenCalls.mCameraAngle = [] { return sAngle; };
        gCarCustomizeManager.PushPart(new VinylSelectablePart(Vinyl(vinyl)), 0);
        ScreenConstructorData data{FeVinylTransform::kPackage, nullptr, 0};
        auto screen = std::make_unique<FeVinylTransform>(&data);
        screen->SetupForLayer(Top(), decal);
        return screen;
    }
    static VinylSelectablePart* Top() { return static_cast<VinylSelectablePart*>(gCarCustomizeManager.GetTopPart(0)); }
    static inline float sAngle = 0.0f;
};

TEST_F(Placement, DirectionsFollowTheCameraQuadrant) {
    using Packed = VinylSystem::VinylTransformPacked;
    // Each row names the single packed step a press must make at that angle. Up means X + 1 at 180
    // degrees but Y - 1 at 90, and 330 acts like 90 for up. At 270 it is down that gives Y - 1.
    const struct {
        float mAngle;
        const char* mPad;
        void (Packed::*mStep)(int);
        int mBy;
    } cases[] = {
        {180.0f, "PAD_UP", &Packed::StepTranslationX, 1},  {180.0f, "PAD_LEFT", &Packed::StepTranslationY, -1},
        {90.0f, "PAD_UP", &Packed::StepTranslationY, -1},  {90.0f, "PAD_RIGHT", &Packed::StepTranslationX, 1},
        {270.0f, "PAD_DOWN", &Packed::StepTranslationY, -1}, {330.0f, "PAD_UP", &Packed::StepTranslationY, -1},
    };
    for (const auto& c : cases) {
        auto screen = Open("PAIR_A", false, c.mAngle);
        // The expected result is the vinyl's own transform, copied before the press and moved by
        // the one step. Comparing all its bytes then also proves that the press changed nothing
        // else.
        Packed expected = Top()->GetTransform();
        (expected.*c.mStep)(c.mBy);
        screen->NotificationMessage(FEHashUpper(c.mPad), nullptr, 0, 0);
        EXPECT_EQ(std::memcmp(&Top()->GetTransform(), &expected, sizeof expected), 0) << c.mAngle << " " << c.mPad;
        gCarCustomizeManager.ClearPreviewPartStack(0);
    }
    // 180 lies between the bounds 135 and 225, and that span is quadrant 0.
    EXPECT_EQ(FeVinylTransform::QuadrantOf(180.0f, std::array<float, 4>{45, 135, 225, 315}.data()), 0);
}

TEST_F(Placement, AVinylThatKeepsItsShapeNeverReachesTheSkewTool) {
    const struct {
        const char* mVinyl;
        std::vector<int> mTools;
    } cases[] = {{"KEPT_SHAPE", {1, 2, 0, 1}}, {"PAIR_A", {1, 2, 3, 0}}};
    for (const auto& c : cases) {
        auto screen = Open(c.mVinyl, false, 180.0f);
        std::vector<int> tools;
        for (size_t i = 0; i < c.mTools.size(); ++i) {
            screen->NotificationMessage(FEHashUpper("PAD_RTRIGGER"), nullptr, 0, 0);
            tools.push_back(screen->GetTool());
        }
        EXPECT_EQ(tools, c.mTools) << c.mVinyl;
        gCarCustomizeManager.ClearPreviewPartStack(0);
    }
}

TEST_F(Placement, OnlyADecalOrAMirroredVinylOffersTheMirror) {
    const struct {
        const char* mVinyl;
        bool mDecal, mShown, mMirrorAfterToggle;
    } cases[] = {
        {"PAIR_A", false, false, false}, {"MIRRORED", false, true, false}, {"STICKER", true, true, true}};
    for (const auto& c : cases) {
        // A vinyl that is mirrored by default opens mirrored; the toggle turns it off.
        VinylSelectablePart v = Vinyl(c.mVinyl);
        v.SetMirror(v.GetDefaultMirror());
        gCarCustomizeManager.PushPart(v.CopyPart(), 0);
        ScreenConstructorData data{FeVinylTransform::kPackage, nullptr, 0};
        FeVinylTransform screen(&data);
        screen.SetupForLayer(Top(), c.mDecal);
        EXPECT_EQ(screen.IsMirrorToggleShown(), c.mShown) << c.mVinyl;
        screen.ToggleMirror();
        EXPECT_EQ(Top()->GetMirror(), c.mMirrorAfterToggle) << c.mVinyl;
        gCarCustomizeManager.ClearPreviewPartStack(0);
    }
}

TEST_F(Placement, FastDrawingLastsTheHoldTimeAfterTheLastMove) {
    auto screen = Open("PAIR_A", false, 180.0f);
    ASSERT_FLOAT_EQ(screen->GetHoldTime(), 3.0f);
    // Sets the clock before the press, so the screen sees the move happen at that tick.
    auto press = [&](int ticks) {
        sNow = ticks;
        screen->NotificationMessage(FEHashUpper("PAD_UP"), nullptr, 0, 0);
    };
    // Sends the screen's regular update at the given tick and reports whether it still counts the
    // vinyl as moving.
    auto tick = [&](int ticks) {
        sNow = ticks;
        screen->NotificationMessage(FeVinylTransform::kUpdateMessage, nullptr, 0, 0);
        return screen->IsMoving();
    };
    press(4000);
    // There are 4000 ticks to a second, so the hold from the first press alone would end at 4000 +
    // 12000 = 16000. The update at 19600 still finds the vinyl moving, which shows that the second
    // press started the time again, to end at 20000.
    press(8000); // one second later
    // The fast-drawing flag is read from the record the manager was activated for, not from the
    // screen.
    EXPECT_TRUE(mRecord.IsFastVinyl());
    EXPECT_TRUE(tick(8000 + 3 * 4000 - 400)) << "2.9 s after the second press";
    EXPECT_TRUE(mRecord.IsFastVinyl());
    EXPECT_FALSE(tick(8000 + 3 * 4000 + 400)) << "3.1 s after the second press";
    EXPECT_FALSE(mRecord.IsFastVinyl());
    // Once the flow lets go of the part, nothing moves it.
    screen->ReleasePart();
    const VinylSystem::VinylTransformPacked before = Top()->GetTransform();
    // The press comes long after the hold ended, so a vinyl found moving here could only have been
    // started by this press.
    press(40000);
    EXPECT_EQ(std::memcmp(&before, &Top()->GetTransform(), sizeof before), 0);
    EXPECT_FALSE(screen->IsMoving());
}


// No angle hook is set here, so the screen has to ask the garage scene's camera. The quadrants
// don't simply go round with the heading: 90 and 350 both give 3, while 300 gives 4.
TEST_F(Placement, WithoutAnAngleGivenTheQuadrantFollowsTheGarageCamerasOrbit) {
    const struct {
        float mHeading;
        int mQuadrant;
    } cases[] = {{90.0f, 3}, {180.0f, 0}, {300.0f, 4}, {350.0f, 3}};
    OrbitedGarage garage;
    for (const auto& c : cases) {
        // The heading must be in place before the screen is made, as the quadrant is read straight
        // after construction with no update in between.
        HeadingOrbit::sHeading = c.mHeading;
        gCarCustomizeManager.PushPart(new VinylSelectablePart(Vinyl("PAIR_A")), 0);
        ScreenConstructorData data{FeVinylTransform::kPackage, nullptr, 0};
        FeVinylTransform screen(&data);
        EXPECT_EQ(screen.GetQuadrant(), c.mQuadrant) << c.mHeading;
        gCarCustomizeManager.ClearPreviewPartStack(0);
    }
    // The heading is static, so it is put back for the tests that run after this one.
    HeadingOrbit::sHeading = 0.0f;
}

} // namespace
