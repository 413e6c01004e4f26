// The vinyl commands, the layer list, the vinyl choice and the placement
// screen over a car of test vinyls and a "customization" collection that
// prices a layer at 100: the layers and price of a command list, the order
// commands act in, the rows and moves of the list, regions and groups of the
// choice, and the placement steps by camera quadrant, tools, mirror and the
// timed fast drawing.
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
#include "tools/attrib/fe_cameras_writer.h"
#include "tools/attrib/vault_writer.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using GarageTest::VinylSpec;

constexpr int kPricePerLayer = 100;
constexpr u32 kRegionFive = 0x5E000005u; // the name hash the choice's test regions give region 5

std::vector<VinylSpec> ScreenVinyls() {
    auto described = [](const char* name, int group, u32 groupText = 0xCAFE0001u) {
        VinylSpec v;
        v.mName = name;
        v.mGroup = group;
        v.mGroupText = groupText;
        v.mColourAreas = 1;
        return v;
    };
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

u32 NameOf(const char* vinyl) { return FEHashUpper(vinyl); }

class VinylScreens : public AttribTest::Fixture {
protected:
    void SetUp() override {
        AttribTest::Fixture::SetUp();
        mExpectNoLeaks = false;
        CarCustomizeManager::ResetForTests();
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        kltools::VaultWriter v("db");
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
        vinyl.mRegionCameras = {{kRegionFive, "cam_region_five"}, {kRegionFive, "cam_region_five_close"}};
        vinyl.mFullBodyCamera = "cam_whole_body";
        kltools::AddCustomizationPartCameras(v, {}, {}, {}, &vinyl);
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        mCar = std::make_unique<GarageTest::VinylCar>(ScreenVinyls());
        ASSERT_GT(mCar->Type(), 0);
        gCarCustomizeManager.ActivateForRecord(&mRecord, mCar->Type(), BLUEPRINT_0);
        sNow = 0;
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        sSounds.clear();
        sMessages.clear();
        FESound::sRequestedId = [](int id) { sSounds.push_back(id); };
        gVinylScreenCalls.mQueueMessage = [](const char*, u32 m) { sMessages.push_back(m); };
        gVinylScreenCalls.mSetText = [](const char*, u32 string, u32 text) {
            if (string == FeVinylSelection::kRegionString) sRegionText = text;
        };
        gVinylScreenCalls.mSetNumber = [](const char*, u32, int) {};
    }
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
    commands.Add(new EditLayerCommand(Vinyl("PAIR_A", 2)));
    EXPECT_EQ(commands.GetNumLayers(false), 3);
    EXPECT_EQ(commands.GetNumLayers(true), 0);
    EXPECT_EQ(commands.GetCost(false), 3 * kPricePerLayer);
    EXPECT_EQ(commands.GetCost(true), 0);
}

TEST_F(VinylScreens, ACommandNamesTheLayerAsItStandsWhenItRuns) {
    AddLayers({"PAIR_A", "PAIR_B", "SOLO"});
    VinylCommandInvoker& commands = gCarCustomizeManager.GetVinylCommands();
    commands.Add(new DeleteLayerCommand(0, false));
    commands.Add(new EditLayerCommand(Vinyl("MIRRORED", 0)));
    // The delete left PAIR_B at the bottom: the edit replaced it.
    EXPECT_EQ(ShownLayers(), (std::vector<u32>{NameOf("MIRRORED"), NameOf("SOLO")}));
}

TEST_F(VinylScreens, RecordCommandsForNoBlueprintChangeNothing) {
    VehicleCustomizations* bp = mRecord.GetBlueprint(0);
    ASSERT_TRUE(bp->InsertVinylLayer(0, mCar->Part("PAIR_A")));
    const VehicleCustomizations before = *bp;
    DeleteLayerCommand remove(0, false);
    MoveLayerCommand move(0, true, false);
    EditLayerCommand edit(Vinyl("SOLO", 1));
    for (VinylCommandInvoker::Command* c : std::vector<VinylCommandInvoker::Command*>{&remove, &move, &edit}) {
        c->Execute(&mRecord, BLUEPRINT_NUMBER(3));
        c->Execute(nullptr, BLUEPRINT_0);
        c->Execute(static_cast<RideInfo*>(nullptr));
    }
    EXPECT_EQ(std::memcmp(&before, bp, sizeof before), 0);
    // The same edit for a blueprint writes it.
    edit.Execute(&mRecord, BLUEPRINT_0);
    EXPECT_EQ(bp->GetNumVinyls(), 2);
}

// ---- The layer list ----

class LayerList : public VinylScreens {
protected:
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
    EXPECT_TRUE(gCarCustomizeManager.GetVinylCommands().IsEmpty());
}

TEST_F(LayerList, MovesPastEitherEndAreRefusedAndAMoveInsideSwapsLayers) {
    AddLayers({"PAIR_A", "PAIR_B", "SOLO"});
    const std::vector<u32> start = ShownLayers();
    auto top = Open(1); // the newest layer
    Press(*top, "PAD_LTRIGGER");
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
    auto list = Open(3);
    ASSERT_EQ(list->GetCurrentLayer(), 0);
    list->DeleteCurrentLayer();
    EXPECT_EQ(ShownLayers(), (std::vector<u32>{NameOf("PAIR_B"), NameOf("SOLO")}));
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    EXPECT_EQ(list->GetCurrentLayer(), -1);
    EXPECT_EQ(list->GetRowLayer(3), -3);
}

// ---- The vinyl choice ----

class VinylChoice : public VinylScreens {
protected:
    std::unique_ptr<FeVinylSelection> Open(int regions, bool decal = false) {
        sRegions = regions;
        gVinylScreenCalls.mNumRegions = [] { return sRegions; };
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
    for (int i = 0; i < 5; ++i) select->ChangeRegion(true);
    ASSERT_EQ(select->GetRegion(), 0);
    select->ChangeRegion(false);
    select->RefreshScreen();
    EXPECT_EQ(select->GetRegion(), 9);
    EXPECT_EQ(sRegionText, FeVinylSelection::kRegionTexts[4]);
    EXPECT_EQ(sSounds.back(), 10);
}

TEST_F(VinylChoice, AGroupOfOneVinylRefusesLeftAndRight) {
    auto select = Open(3);
    // Groups in order: the pair, the solo vinyl, ...; the right trigger steps to the solo one.
    ASSERT_EQ(select->GetHighlighted()->GetUniquePartID(), bStringHash("PAIR_A"));
    select->NotificationMessage(FEHashUpper("PAD_RIGHT"), nullptr, 0, 0);
    EXPECT_EQ(select->GetHighlighted()->GetUniquePartID(), bStringHash("PAIR_B"));
    select->NotificationMessage(FEHashUpper("PAD_RTRIGGER"), nullptr, 0, 0);
    ASSERT_EQ(select->GetHighlighted()->GetUniquePartID(), bStringHash("SOLO"));
    sSounds.clear();
    select->NotificationMessage(FEHashUpper("PAD_LEFT"), nullptr, 0, 0);
    select->NotificationMessage(FEHashUpper("PAD_RIGHT"), nullptr, 0, 0);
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
    while (select->GetHighlighted()->GetUniquePartID() != bStringHash("WHOLE_BODY")) {
        select->NotificationMessage(FEHashUpper("PAD_RTRIGGER"), nullptr, 0, 0);
        ASSERT_LT(sSounds.size(), 10u) << "the whole-body vinyl's group is never reached";
    }
    EXPECT_EQ(select->GetCameraKey(), Attrib::StringToLowerCaseKey("cam_whole_body"));
    EXPECT_TRUE(Heard(FEHash("FULL_BODY")));
    sSounds.clear();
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
    select->NotificationMessage(FEHashUpper("PAD_BUTTON5"), nullptr, 0, 0);
    EXPECT_TRUE(select->IsBlack()) << "a decal that takes colours is not switched";
    select->NotificationMessage(FEHashUpper("PAD_RTRIGGER"), nullptr, 0, 0);
    VinylSelectablePart* mono = select->GetHighlighted();
    ASSERT_EQ(mono->GetUniquePartID(), bStringHash("MONO"));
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
    select.reset();
    auto again = Open(3, true);
    EXPECT_EQ(again->GetHighlighted()->GetUniquePartID(), bStringHash("MONO"));
    EXPECT_FALSE(again->IsBlack());
}

// ---- The placement screen ----

class Placement : public VinylScreens {
protected:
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
        Packed expected = Top()->GetTransform();
        (expected.*c.mStep)(c.mBy);
        screen->NotificationMessage(FEHashUpper(c.mPad), nullptr, 0, 0);
        EXPECT_EQ(std::memcmp(&Top()->GetTransform(), &expected, sizeof expected), 0) << c.mAngle << " " << c.mPad;
        gCarCustomizeManager.ClearPreviewPartStack(0);
    }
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
    auto press = [&](int ticks) {
        sNow = ticks;
        screen->NotificationMessage(FEHashUpper("PAD_UP"), nullptr, 0, 0);
    };
    auto tick = [&](int ticks) {
        sNow = ticks;
        screen->NotificationMessage(FeVinylTransform::kUpdateMessage, nullptr, 0, 0);
        return screen->IsMoving();
    };
    press(4000);
    press(8000); // one second later
    EXPECT_TRUE(mRecord.IsFastVinyl());
    EXPECT_TRUE(tick(8000 + 3 * 4000 - 400)) << "2.9 s after the second press";
    EXPECT_TRUE(mRecord.IsFastVinyl());
    EXPECT_FALSE(tick(8000 + 3 * 4000 + 400)) << "3.1 s after the second press";
    EXPECT_FALSE(mRecord.IsFastVinyl());
    // Once the flow lets go of the part, nothing moves it.
    screen->ReleasePart();
    const VinylSystem::VinylTransformPacked before = Top()->GetTransform();
    press(40000);
    EXPECT_EQ(std::memcmp(&before, &Top()->GetTransform(), sizeof before), 0);
    EXPECT_FALSE(screen->IsMoving());
}

} // namespace
