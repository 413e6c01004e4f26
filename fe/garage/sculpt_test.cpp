// Body sculpting: the regions a sculptable part offers, which variants a slot
// lists, where a listed part's amounts come from (and where they must not),
// the sculpt screen's first reset, slider steps, region title and zone
// indicators, and the sculpting flow from the menu's wind tunnel and from a
// part list. The screen runs on its sample package; the garage car is a
// rendering car the test owns.
#include "fe/garage/sculpt_flow.h"
#include "fe/garage/sculpt_part.h"
#include "fe/garage/sculpt_screen.h"

#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "cars/rendering/front_end_car.h"
#include "data/dal_manager.h"
#include "fe/engine/localize.h"
#include "fe/garage/garage_test_support.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "sim/attrib/attrib_test_support.h"
#include "tools/attrib/fe_cameras_writer.h"
#include "tools/attrib/vault_writer.h"
#include "tools/fng/fng_garage_screen_packages.h"
#include "tools/loc/loc_samples.h"
#include "tools/loc/loc_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A sculptable part whose name, carbon flag and sculptability the test says.
class SculptPart : public AutosculptSelectablePart {
public:
    // The defaults describe a plain, sculptable part. The cart test changes one of these values at
    // a time, so that exactly one condition for lending amounts fails in each case.
    SculptPart(const DBCarPart& handle, int slot, u32 name = 0x1234u, bool carbon = false, bool sculptable = true)
        : AutosculptSelectablePart(&handle, slot), mData(GarageTest::Data(0, 1, name)), mCarbon(carbon),
          mSculptable(sculptable) {}
    SculptPart(SculptPart& o) : AutosculptSelectablePart(o), mData(o.mData), mCarbon(o.mCarbon), mSculptable(o.mSculptable) {}
    // Without this override a copy would be a plain AutosculptSelectablePart and lose the test's
    // name and flags. The casts back to SculptPart after a preview also depend on it.
    ISelectablePart* CopyPart() override { return new SculptPart(*this); }
    const FEPartData* GetFEPartData() override { return &mData; }
    bool IsCarbon() override { return mCarbon; }
    bool IsReallyAutosculptable() override { return mSculptable; }
    // Sets all 33 amounts, eleven zones in three regions, so a test may read back whichever zone
    // it likes.
    void Fill(float amount) {
        for (int r = 0; r < 3; ++r)
            for (int z = 0; z < kNumZones; ++z) SetSculptZoneAmount(z, amount, r);
    }
    FEPartData mData;
    bool mCarbon, mSculptable;
};

// The third handle value carries the kit type here, in the place a part uses for its carbon flag.
DBCarPart Kit(KIT_TYPE type, u16 number) { return GarageTest::Handle(0x4B17u, number, u16(type)); }

// The zones of a region the garage car can sculpt.
void ActiveZones(int region, int count) {
    // Writes each zone of the region, so a smaller count also switches off zones left on before: a
    // count of 2 leaves zones 0 and 1 on and 2 to 10 off. The flags are global and last until they
    // are reset.
    for (int z = 0; z < AutoSculpt::kNumZones; ++z) AutoSculpt::mFunctionalZones[region][z] = z < count ? 1 : 0;
}

} // namespace

// ---- Parts ----

class SculptParts : public GarageTest::Fixture {
protected:
    void SetUp() override {
        GarageTest::Fixture::SetUp();
        // Makes mRecord the car being customised, on BLUEPRINT_1. The tests below must write their
        // kits and amounts to that same blueprint to have them found.
        gCarCustomizeManager.ActivateForRecord(&mRecord, -1, BLUEPRINT_1);
    }
};

TEST_F(SculptParts, AWidebodyKitOffersTheFrontBumperAloneAndRearWheelsStartOnTheirOwnRegion) {
    const struct {
        const char* mWhat;
        DBCarPart mHandle;
        int mSlot;
        int mRegions;
        // The slot expected for regions 0, 1 and 2; 165 is the answer for a region the part does
        // not offer.
        int mSlots[3];
        // The region the screen should open on; it differs from 0 just for the rear wheel, whose
        // own amounts are in region 1.
        int mDefault;
    } cases[] = {
        {"widebody kit", Kit(KIT_TYPE_WIDEBODY, 2), CARSLOTID_BODY, 1, {CARSLOTID_BUMPER_FRONT, 165, 165}, 0},
        {"sculpt kit", Kit(KIT_TYPE_AUTOSCULPT, 2), CARSLOTID_BODY, 3,
         {CARSLOTID_BUMPER_FRONT, CARSLOTID_BUMPER_REAR, CARSLOTID_SKIRT_LEFT}, 0},
        {"base kit", Kit(KIT_TYPE_STOCK, 0), CARSLOTID_BODY, 3,
         {CARSLOTID_BUMPER_FRONT, CARSLOTID_BUMPER_REAR, CARSLOTID_SKIRT_LEFT}, 0},
        {"front wheel", GarageTest::Handle(0x77u, 1), CARSLOTID_WHEEL_FRONT, 2,
         {CARSLOTID_WHEEL_FRONT, CARSLOTID_WHEEL_REAR, 165}, 0},
        {"rear wheel", GarageTest::Handle(0x77u, 1), CARSLOTID_WHEEL_REAR, 2,
         {CARSLOTID_WHEEL_FRONT, CARSLOTID_WHEEL_REAR, 165}, 1},
        {"hood", GarageTest::Handle(0x77u, 1), CARSLOTID_HOOD, 1, {CARSLOTID_HOOD, 165, 165}, 0},
    };
    for (const auto& c : cases) {
        AutosculptSelectablePart part(&c.mHandle, c.mSlot);
        EXPECT_EQ(part.GetNumRegionsForThisPart(), c.mRegions) << c.mWhat;
        // Asks for all three regions even when the part offers one, so the answer past the count
        // is checked too.
        for (int r = 0; r < 3; ++r) EXPECT_EQ(part.MapSelectableRegionToSlot(r), c.mSlots[r]) << c.mWhat << " region " << r;
        EXPECT_EQ(part.GetDefaultSelectableRegion(), c.mDefault) << c.mWhat;
    }
    // Kit number 0 this time: the single region follows from the kit type, not from the number.
    const DBCarPart wide = Kit(KIT_TYPE_WIDEBODY, 0);
    AutosculptSelectablePart widebody(&wide, CARSLOTID_BODY);
    EXPECT_EQ(widebody.MapSelectableRegionToRegion(0), AutoSculpt::REGION_BUMPER_FRONT);
    EXPECT_EQ(widebody.MapSelectableRegionToRegion(1), AutosculptSelectablePart::kNoRegion);
    // The kit type sits where a part keeps its carbon flag: a kit is never carbon.
    EXPECT_FALSE(widebody.IsCarbon());
    // Regions past 2 are ignored and read as nothing.
    widebody.SetSculptZoneAmount(0, 0.5f, 3);
    // The write to region 3 just above must land nowhere, because the amounts are held for three
    // regions.
    EXPECT_FLOAT_EQ(widebody.GetSculptZoneAmount(0, 3), 0.0f);
}

namespace {

// Variants of one base part: each with its model hash and whether its model is streamed in.
struct ListedVariant {
    u32 mModel;
    bool mInPack;
};
// Kept at file level because the variant source is a plain function pointer and the test passes no
// context. Each case replaces the whole list before it is read.
std::vector<ListedVariant> sSculptVariants;

// Every variant gets the same handle with kit 0, so the variant numbers the test later reads from
// mKit must have been written by the listing itself.
bool SculptTestVariant(void*, unsigned v, AutosculptSelectablePart::Variant& out) {
    if (v >= sSculptVariants.size()) return false;
    out.mHandle = GarageTest::Handle(0x88u, 0);
    out.mModelHash = sSculptVariants[v].mModel;
    out.mInPack = sSculptVariants[v].mInPack;
    return true;
}

} // namespace

TEST_F(SculptParts, CarbonListsEachVariantPlainThenCarbonAndVariantZeroIsOfferedUnstreamed) {
    struct Listed {
        u16 mVariant;
        bool mCarbon;
        // Lets EXPECT_EQ compare the two vectors of listed parts.
        bool operator==(const Listed&) const = default;
    };
    // Each row gives the variants and the list they should produce. In the fourth row variant 0 is
    // listed although it is not in the pack, 1 is dropped and 2 is kept. In the fifth the model
    // hash of 0 drops even variant 0, which leaves variant 1.
    const struct {
        const char* mWhat;
        int mSlot;
        bool mCarbon;
        std::vector<ListedVariant> mVariants;
        std::vector<Listed> mListed;
    } cases[] = {
        {"hood with carbon", CARSLOTID_HOOD, true, {{1, true}, {2, true}}, {{0, false}, {0, true}, {1, false}, {1, true}}},
        {"roof scoop with carbon: its variant 0 once", CARSLOTID_ROOFSCOOP, true, {{1, true}, {2, true}},
         {{0, false}, {1, false}, {1, true}}},
        {"hood without carbon", CARSLOTID_HOOD, false, {{1, true}, {2, true}}, {{0, false}, {1, false}}},
        {"unstreamed: variant 0 stays, later ones go", CARSLOTID_SPOILER, false, {{1, false}, {2, false}, {3, true}},
         {{0, false}, {2, false}}},
        {"variant 0 without a model", CARSLOTID_SPOILER, false, {{0, false}, {2, true}}, {{1, false}}},
        {"exhaust variant 0 never", CARSLOTID_EXHAUST, false, {{1, true}, {2, true}}, {{1, false}}},
    };
    for (const auto& c : cases) {
        sSculptVariants = c.mVariants;
        bTList<ISelectablePart> list;
        // The range includes its last index, hence the size less one. Listing for another car
        // keeps the cart and the record out of it, so the result depends on the variants alone.
        AutosculptSelectablePart::AppendVariants(c.mSlot, 0, unsigned(c.mVariants.size() - 1), c.mCarbon, 165, true,
                                                 nullptr, &SculptTestVariant, nullptr, list);
        std::vector<Listed> listed;
        // Taking a part off the list makes the test its owner, so everything is read from it
        // before the delete.
        while (ISelectablePart* p = list.RemoveHead()) {
            listed.push_back({p->GetPart()->mKit, p->IsCarbon()});
            EXPECT_EQ(p->GetSlotId(), c.mSlot) << c.mWhat;
            delete p;
        }
        EXPECT_EQ(listed, c.mListed) << c.mWhat;
    }
}

TEST_F(SculptParts, ACartedPartLendsItsAmountsOnlyWhenItIsTheSamePartAndNeverFallsBackToTheRecord) {
    // The record holds the sculpt kit 1 with its own amounts: no case may read them.
    ASSERT_TRUE(mRecord.SetBodykitInstalled(BLUEPRINT_1, KIT_TYPE_AUTOSCULPT, 1));
    // Fills region 0 of the installed kit with 0.9. A case that wrongly fell back to the record
    // would then read 0.9 there instead of 0.
    for (int z = 0; z < 11; ++z) ASSERT_TRUE(mRecord.SetSculptZoneAmount(BLUEPRINT_1, 0, z, 0.9f));
    const struct {
        const char* mWhat;
        // Name, carbon flag and sculptability are those of the carted part; the listed part keeps
        // the defaults. The first row matches in all three and lends 0.4.
        u32 mName;
        bool mCarbon, mSculptable;
        float mExpected;
    } cases[] = {
        {"same part", 0x1234u, false, true, 0.4f},
        {"another name", 0x9999u, false, true, 0.0f},
        {"another carbon flag", 0x1234u, true, true, 0.0f},
        {"carted part not sculptable", 0x1234u, false, false, 0.0f},
    };
    for (const auto& c : cases) {
        // Empties the cart so that each case finds its own part there and not the one before it.
        ShoppingCart::sCarts[0].DeleteCartElements();
        auto* carted = new SculptPart(Kit(KIT_TYPE_AUTOSCULPT, 1), CARSLOTID_BODY, c.mName, c.mCarbon, c.mSculptable);
        carted->Fill(0.4f);
        ShoppingCart::sCarts[0].AddPartToCart(carted, true);
        SculptPart listed(Kit(KIT_TYPE_AUTOSCULPT, 1), CARSLOTID_BODY);
        AutosculptSelectablePart::GetAutosculptValues(&listed, false);
        // Zone 5 stands for all of them, since Fill gave each zone the same amount.
        for (int r = 0; r < 3; ++r) EXPECT_FLOAT_EQ(listed.GetSculptZoneAmount(5, r), c.mExpected) << c.mWhat << " region " << r;
        // Amounts lent by the cart do not count as the car's own, so a later reset would replace
        // them with defaults.
        EXPECT_FALSE(listed.HasOwnValues(0)) << c.mWhat;
    }
    // Listed for another car, nothing is taken at all.
    SculptPart other(Kit(KIT_TYPE_AUTOSCULPT, 1), CARSLOTID_BODY);
    // The record still holds this very kit at 0.9, so reading 0 shows that the flag stops the
    // lookup altogether.
    AutosculptSelectablePart::GetAutosculptValues(&other, true);
    EXPECT_FLOAT_EQ(other.GetSculptZoneAmount(5, 0), 0.0f);
}

TEST_F(SculptParts, AnInstalledSculptKitTwoIsNotTakenAsWidebodyKitTwo) {
    ASSERT_TRUE(mRecord.SetBodykitInstalled(BLUEPRINT_1, KIT_TYPE_AUTOSCULPT, 2));
    // Gives the three regions 0.25, 0.5 and 0.75, so a mix-up of regions would show as well.
    for (int region = 0; region < 3; ++region)
        ASSERT_TRUE(mRecord.SetSculptZoneAmount(BLUEPRINT_1, region, 3, 0.25f + 0.25f * float(region)));
    // Same kit number as the installed one but another type. Matching on the number alone would
    // bring in 0.25 here.
    SculptPart widebody(Kit(KIT_TYPE_WIDEBODY, 2), CARSLOTID_BODY);
    AutosculptSelectablePart::GetAutosculptValues(&widebody, false);
    EXPECT_FLOAT_EQ(widebody.GetSculptZoneAmount(3, 0), 0.0f);
    // The counterpart: with both type and number equal, all three regions are taken over.
    SculptPart sculpt(Kit(KIT_TYPE_AUTOSCULPT, 2), CARSLOTID_BODY);
    AutosculptSelectablePart::GetAutosculptValues(&sculpt, false);
    for (int r = 0; r < 3; ++r) EXPECT_FLOAT_EQ(sculpt.GetSculptZoneAmount(3, r), 0.25f + 0.25f * float(r)) << r;
}

TEST_F(SculptParts, ResettingKeepsTheRegionsTakenFromThePreviewCar) {
    const DBCarPart wheel = GarageTest::Handle(0x77u, 3);
    RideInfo ride;
    ride.SetCarPart(CARSLOTID_WHEEL_FRONT, &wheel); // no rear wheel: that region is not the car's
    ride.GetAutoSculpt().SetSculptZoneAmount(AutoSculpt::REGION_WHEEL_FRONT, 2, 0.6f);
    SculptPart part(wheel, CARSLOTID_WHEEL_FRONT);
    // The ride wears this wheel at the front and none at the rear, so region 0 becomes the car's
    // own and region 1 does not.
    AutosculptSelectablePart::GetWheelAutosculptValues(&part, false, &ride);
    ASSERT_TRUE(part.HasOwnValues(0));
    ASSERT_FALSE(part.HasOwnValues(1));
    // Gives region 1 an amount of its own, so that the reset has something to replace.
    part.SetSculptZoneAmount(2, 0.8f, 1);
    EXPECT_TRUE(part.ResetAutosculptValues());
    EXPECT_FLOAT_EQ(part.GetSculptZoneAmount(2, 0), 0.6f);
    // Region 1 was not taken from the ride, so its 0.8 gives way to the garage default for the
    // rear wheel.
    EXPECT_FLOAT_EQ(part.GetSculptZoneAmount(2, 1), AutoSculpt::GetDefaultSculptAmount(AutoSculpt::REGION_WHEEL_REAR, 2));
    // A copy keeps both the amounts and where they came from.
    std::unique_ptr<ISelectablePart> copy(part.CopyPart());
    auto* sculpted = static_cast<AutosculptSelectablePart*>(copy.get());
    EXPECT_TRUE(sculpted->HasOwnValues(0));
    EXPECT_FLOAT_EQ(sculpted->GetSculptZoneAmount(2, 0), 0.6f);
}

// ---- The screen and the flow ----

class SculptScreen : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        AttribTest::DestroyDatabase();
        // The allocator goes in after the old database is destroyed and before the new one is
        // filled, so the attribute memory of a test comes from mAlloc. TearDown undoes this in
        // reverse.
        mPreviousAlloc = AttribAlloc::OverrideAllocator(&mAlloc);
        kltools::VaultWriter v("db");
        v.AddDatabase(2, {{"int16", 2}, {PartCameraKeys::kEntryTypeName, sizeof(PartCameraEntry)}});
        kltools::AttribClassSpec frontend;
        frontend.mKey = PartCameraKeys::kFrontEndClass;
        v.AddClass(frontend);
        // The steps are hundredths, held first: 10 and 5 give the sliders 0.10 and 0.05.
        kltools::AddCustomizationPartCameras(v, {}, {}, kltools::SculptStepsDesc{10, 5});
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "db");
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
        // The manager outlives a single test, so it is started once; TearDown withdraws the served
        // values instead.
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        CarCustomizeManager::ResetForTests();
        gCarCustomizeManager.ActivateForRecord(&mRecord, -1, BLUEPRINT_0);
        // Makes the customiser believe there is a garage scene, so its preview resets reach the
        // hook below.
        CarCustomizeManager::sCalls.mSceneExists = [] { return true; };
        // Only a fast-sculpt rebuild reaches the scene: a full one would load a car.
        CarCustomizeManager::sCalls.mShowRide = [](RideInfo* ride) {
            ++sRebuilds;
            if (AutoSculpt::mFastSculptEnabled && FeGarageMain::spInstance)
                FeGarageMain::spInstance->SetRideInfo(ride, nullptr, BLUEPRINT_0);
        };
        // Puts the sliders on the test's clock: time passes for them just when a test moves sNow.
        gFEManagerCalls.mRealTimer = [] { return WidgetTest::sNow; };
        AutoSculpt::ResetActiveZones();
        sRebuilds = 0;
    }
    void TearDown() override {
        // The flow goes first, while the managers and the screen it works with are still set up.
        mFlow.reset();
        CarCustomizeManager::ResetForTests();
        AutoSculpt::ResetActiveZones();
        // A slider step leaves this global switch on, and the next test must not start with it.
        AutoSculpt::SetFastSculptOnOff(false);
        gFEManagerCalls.mRealTimer = nullptr;
        gTheDALManager.UnserveAll();
        mVault.reset();
        // The database has to go while the allocator it was made with is still installed.
        AttribTest::DestroyDatabase();
        AttribAlloc::OverrideAllocator(mPreviousAlloc);
        WidgetTest::Fixture::TearDown();
    }
    // The package loaded, and pushed unless a flow pushes it; the screen it made.
    FE_Autosculpt* Screen(bool push = true) {
        Load(kltools::FngGarageScreenDescription(FE_Autosculpt::kPackage), FE_Autosculpt::kPackage, 10, "FONT_ZQF_BODY",
             push);
        if (push) {
            EXPECT_NE(FE_Autosculpt::sInstance, nullptr);
        }
        // When nothing was pushed, this is null unless a screen is already up.
        return FE_Autosculpt::sInstance;
    }
    // Previews a copy of the part (taken) and returns the copy on the stack.
    static AutosculptSelectablePart* Preview(AutosculptSelectablePart* part) {
        gCarCustomizeManager.PushPart(part, 0);
        // Work with the pointer returned here and not with the argument: it is the part the screen
        // and the flow will find on top of the stack.
        return static_cast<AutosculptSelectablePart*>(gCarCustomizeManager.GetTopPart(0));
    }
    // Calls the screen directly, without the engine's queue. The first message after a Setup
    // builds the sliders and has no other effect, so tests send a PAD_DOWN for that before the
    // message they are about.
    static void Send(FE_Autosculpt* s, const char* message) { s->NotificationMessage(FEHashUpper(message), nullptr, 0, 0); }
    bool Runs(u32 object, const char* script) const {
        return FE::Object::IsScriptSet(FE::Object::FindObject(mPackage, object), FEHashUpper(script));
    }
    bool Hidden(u32 object) const {
        const FEObject* o = FE::Object::FindObject(mPackage, object);
        // A missing object counts as not hidden, so expecting true also proves that it exists.
        // Just the object's own flag is read, not that of a group around it.
        return o && (o->mFlags & FE::kFlagHidden);
    }
    // The package is loaded once; each flow pushes a screen of its own.
    void StartFlow(bool fromMenu) {
        if (mBundle.empty()) Screen(false);
        // Without a parent a flow leaves its screen up: the one before it is
        // taken down first, as its parent's pop would.
        mFlow.reset();
        if (cFEng::Get().IsPackagePushed(FE_Autosculpt::kPackage)) {
            cFEng::Get().QueuePackagePop();
            cFEng::Get().Service(0);
        }
        mFlow = std::make_unique<FEAutosculptStateManager>(nullptr, &mCar, fromMenu);
        mFlow->Start();
        // Lets the engine carry out the queued push, which constructs the screen. The lines below
        // need it to exist.
        cFEng::Get().Service(0);
        // A failed assert leaves this function alone; the calling test would go on.
        ASSERT_NE(FE_Autosculpt::sInstance, nullptr);
        mFlow->HandleScreenConstructed(FE_Autosculpt::sInstance);
    }

    static inline int sRebuilds = 0;
    AttribTest::CountingAllocator mAlloc;
    IAttribAllocator* mPreviousAlloc = nullptr;
    std::unique_ptr<AttribTest::LoadedPack> mVault;
    FECarCustomizationRecord mRecord;
    DALVehicleCommands::CarInfo mCar;
    std::unique_ptr<FEAutosculptStateManager> mFlow;
};

TEST_F(SculptScreen, ANewPartStartsFromTheCarsShapeOnceAndNotAgainOnComingBackToItsRegion) {
    FE_Autosculpt* screen = Screen();
    ASSERT_NE(screen, nullptr);
    // Both regions need zones, so that each build in this test has sliders to make.
    ActiveZones(0, 2);
    ActiveZones(1, 2);
    auto* part = Preview(new SculptPart(Kit(KIT_TYPE_AUTOSCULPT, 0), CARSLOTID_BODY));
    // Writes to the part on the preview stack, which is the one the reset acts on.
    static_cast<SculptPart*>(part)->Fill(0.7f);
    screen->Setup(part, 0);
    Send(screen, "PAD_DOWN"); // any message builds the sliders
    ASSERT_TRUE(screen->AreSlidersBuilt());
    EXPECT_FLOAT_EQ(part->GetSculptZoneAmount(0, 0), 0.0f) << "neither installed nor carted: reset";
    // Stands for the player's own sculpting. A second reset on a later build would take it back to
    // 0.
    static_cast<SculptPart*>(part)->Fill(0.7f);
    // Moves to region 1 and marks the sliders as unbuilt, which is why a PAD_DOWN follows each
    // trigger.
    Send(screen, "PAD_RTRIGGER");
    EXPECT_EQ(screen->GetCurrentRegion(), 1);
    Send(screen, "PAD_DOWN"); // built on region 1
    Send(screen, "PAD_LTRIGGER");
    Send(screen, "PAD_DOWN"); // and on region 0 again
    EXPECT_TRUE(screen->AreSlidersBuilt());
    EXPECT_EQ(screen->GetCurrentRegion(), 0);
    EXPECT_FLOAT_EQ(part->GetSculptZoneAmount(0, 0), 0.7f) << "the second build keeps the player's sculpt";
}

TEST_F(SculptScreen, ASecondStepWithinTheRepeatTimeTakesTheHeldStep) {
    FE_Autosculpt* screen = Screen();
    ASSERT_NE(screen, nullptr);
    ActiveZones(AutoSculpt::REGION_HOOD, 1);
    auto* part = Preview(new SculptPart(GarageTest::Handle(0x77u, 1), CARSLOTID_HOOD));
    ShoppingCart::sCarts[0].AddPartToCart(part->CopyPart(), true); // carted: no reset
    screen->Setup(part, 0);
    // Used up by building the single slider, so no step has been taken when the timing starts.
    Send(screen, "PAD_DOWN");
    ASSERT_TRUE(screen->AreSlidersBuilt());
    // Ticks of 1/4000 s after the previous step; the first comes long after the screen opened.
    const struct {
        // The limit is 0.12 s, or 480 ticks: 440 and 200 fall within it and 520 falls outside.
        int mAfter;
        float mStep;
    } steps[] = {{8000, 0.05f}, {440, 0.10f}, {200, 0.10f}, {520, 0.05f}, {100, 0.10f}};
    // Runs through 0.05, 0.15, 0.25, 0.30 and 0.40, well below the slider's end at 1, so no step
    // is cut short.
    float expected = 0.0f;
    for (const auto& s : steps) {
        // Each wait counts from the step before it, since the clock is moved on and not set.
        WidgetTest::sNow += s.mAfter;
        Send(screen, "PAD_RIGHT");
        expected += s.mStep;
        EXPECT_NEAR(part->GetSculptZoneAmount(0, 0), expected, 1e-5f) << s.mAfter << " ticks after";
    }
    EXPECT_TRUE(AutoSculpt::mFastSculptEnabled) << "a step poses the car in the fast mode";
}

TEST_F(SculptScreen, AWidebodyKitShowsNoRegionTitleUnlessTheWindTunnelNamesTheZone) {
    FE_Autosculpt* screen = Screen();
    ASSERT_NE(screen, nullptr);
    ActiveZones(0, 3);
    const struct {
        const char* mWhat;
        DBCarPart mKit;
        unsigned mZoneText;
        const char* mTitle;
        // The region count stays 0 for a wide-body kit even with its title showing: in the wind
        // tunnel the title comes from the zone text, not from a region list.
        int mRegions;
    } cases[] = {
        {"widebody kit from a list", Kit(KIT_TYPE_WIDEBODY, 0), 0, "HIDE", 0},
        {"widebody kit in the wind tunnel", Kit(KIT_TYPE_WIDEBODY, 0), 0xF7DDE573u, "SHOW", 0},
        {"sculpt kit from a list", Kit(KIT_TYPE_AUTOSCULPT, 0), 0, "SHOW", 3},
    };
    for (const auto& c : cases) {
        // Leaves the new kit alone on the stack. The screen itself is shared by the cases, so just
        // the first one is built with the first-time reset.
        gCarCustomizeManager.ClearPreviewPartStack(0);
        auto* part = Preview(new SculptPart(c.mKit, CARSLOTID_BODY));
        screen->Setup(part, c.mZoneText);
        Send(screen, "PAD_DOWN");
        EXPECT_TRUE(Runs(FE_Autosculpt::kRegionTitle, c.mTitle)) << c.mWhat;
        EXPECT_EQ(screen->GetRegionCount(), c.mRegions) << c.mWhat;
    }
}

TEST_F(SculptScreen, TheZoneCountPicksTheIndicatorsAndTheLayout) {
    FE_Autosculpt* screen = Screen();
    ASSERT_NE(screen, nullptr);
    const struct {
        int mZones;
        // Zero zones look like three as far as indicators and layout go; the hidden panel and the
        // missing rows tell the two apart.
        bool mShown[3];
        u32 mLayout;
        bool mPanel;
    } cases[] = {
        {1, {true, false, false}, 0x03B0111Bu, true},
        {2, {true, true, false}, 0x03B0111Cu, true},
        {3, {true, true, true}, 0x03B0111Du, true},
        {0, {true, true, true}, 0x03B0111Du, false},
    };
    auto* part = Preview(new SculptPart(GarageTest::Handle(0x77u, 1), CARSLOTID_SPOILER));
    for (const auto& c : cases) {
        ActiveZones(AutoSculpt::REGION_SPOILER, c.mZones);
        // Setting up the same part again is enough to have its rows rebuilt with the new zone
        // count.
        screen->Setup(part, 0);
        Send(screen, "PAD_DOWN");
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Runs(FE_Autosculpt::kZoneIndicators[i], c.mShown[i] ? "SHOW" : "HIDE")) << c.mZones << " zones, " << i;
        EXPECT_TRUE(FE::Object::IsScriptSet(FE::Object::FindObject(mPackage, FE_Autosculpt::kZoneLayout), c.mLayout))
            << c.mZones;
        EXPECT_EQ(Hidden(FE_Autosculpt::kSliderPanel), !c.mPanel) << c.mZones;
        // The rows must equal this case's zones, so rows left over from the case before would be
        // caught.
        EXPECT_EQ(screen->CountData(), c.mZones) << c.mZones;
    }
}

TEST_F(SculptScreen, TopSpeedIsShownInKilometresWithTheMetricSpeedometer) {
    const struct {
        int mUnits;
        float mShown;
    } cases[] = {{1, 160.931f}, {0, 100.0f}, {2, 100.0f}};
    for (const auto& c : cases) {
        // Just the value 1 converts: 100 becomes 160.931, while 0 and 2 leave it at 100.
        gTheDALManager.ServeInt(Localize::kSpeedometerUnitsOption, c.mUnits);
        EXPECT_NEAR(FE_Autosculpt::ShownTopSpeed(100.0f), c.mShown, 1e-3f) << c.mUnits;
    }
}

// ---- The flow ----

class SculptFlow : public SculptScreen {
protected:
    void SetUp() override {
        SculptScreen::SetUp();
        // The garage must exist before a flow pushes its screen, because the screen takes its
        // garage pointer once, when it is constructed.
        mScene = std::make_unique<FeGarageMain>();
        mCar3d = std::make_unique<FrontEndRenderingCar>(nullptr, 0);
        // The scene borrows the car; mCar3d stays the owner.
        mScene->mRenderingCar = mCar3d.get();
    }
    void TearDown() override {
        mFlow.reset();
        // The screen a flow left up reads the garage until it goes: it is
        // taken down before the garage is.
        if (cFEng::Get().IsPackagePushed(FE_Autosculpt::kPackage)) {
            cFEng::Get().QueuePackagePop();
            cFEng::Get().Service(0);
        }
        // Takes the borrowed car away before the scene is destroyed, so the car is released once,
        // by mCar3d.
        if (mScene) mScene->mRenderingCar = nullptr;
        mScene.reset();
        mCar3d.reset();
        // The loader is destroyed while a test's hooks are still in place; they are put back to
        // the defaults after that.
        GarageCarLoader::Destroy();
        GarageCarLoader::sCalls = GarageCarLoader::Calls{};
        SculptScreen::TearDown();
    }
    // A carted part of the slot, its zones at amount.
    static void Cart(int slot, float amount) {
        // Adding the slot to the handle gives carted parts of different slots different handles,
        // so none can pass for another.
        auto* p = new SculptPart(GarageTest::Handle(0x90u + u32(slot), 1), slot);
        p->Fill(amount);
        ShoppingCart::sCarts[0].AddPartToCart(p, true);
    }
    static float Carted(int slot) {
        ShoppingCartItem* item = ShoppingCart::sCarts[0].IsPartTypeInCart(slot);
        // An empty slot answers -1, which no amount between 0 and 1 can be mistaken for.
        return item ? item->GetPart()->GetSculptZoneAmount(0, 0) : -1.0f;
    }
    std::unique_ptr<FrontEndRenderingCar> mCar3d;
    std::unique_ptr<FeGarageMain> mScene;
};

TEST_F(SculptFlow, OneSculptableZoneFromTheMenuIgnoresTheTriggersAndHidesTheBumperButtons) {
    Cart(CARSLOTID_SPOILER, 0.3f);
    ActiveZones(AutoSculpt::REGION_SPOILER, 2);
    EXPECT_TRUE(FEAutosculptStateManager::HasAutosculptableParts());
    StartFlow(true);
    // One carted part with active zones gives one zone to visit, so neither trigger has anywhere
    // to go.
    EXPECT_EQ(mFlow->GetZoneCount(), 1);
    EXPECT_EQ(mFlow->GetCurrentState(), 6) << "the spoiler's state";
    ASSERT_NE(FE_Autosculpt::sInstance->GetPart(), nullptr) << "the carted spoiler is sculpted";
    EXPECT_TRUE(Hidden(0x321D4171u));
    EXPECT_TRUE(Hidden(0x321D4172u));
    EXPECT_TRUE(Hidden(0x7ACB4C10u)) << "zone switching is off";
    // Runs the same checks for both directions through pointers to the two handlers.
    for (auto trigger : {&FEAutosculptStateManager::HandleLTrigger, &FEAutosculptStateManager::HandleRTrigger}) {
        ((*mFlow).*trigger)();
        EXPECT_EQ(mFlow->GetCurrentState(), 6);
        EXPECT_EQ(mFlow->GetCurrentZone(), 2);
        // A stack of one shows that the trigger neither took the part off nor put a second one on.
        EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 1) << "the sculpt stays on the car";
    }
}

TEST_F(SculptFlow, WithTheBumperAndTheSpoilerEitherTriggerGoesToTheSpoilerCartingTheBumper) {
    // With two zones the next and the previous one are the same, so left and right must end alike.
    for (bool left : {false, true}) {
        ShoppingCart::sCarts[0].DeleteCartElements();
        gCarCustomizeManager.ClearPreviewPartStack(0);
        Cart(CARSLOTID_BUMPER_FRONT, 0.1f);
        Cart(CARSLOTID_SPOILER, 0.3f);
        ActiveZones(AutoSculpt::REGION_BUMPER_FRONT, 3);
        ActiveZones(AutoSculpt::REGION_SPOILER, 2);
        StartFlow(true);
        ASSERT_EQ(mFlow->GetZoneCount(), 2) << left;
        ASSERT_EQ(mFlow->GetCurrentState(), 0) << left;
        // The player has sculpted the bumper.
        auto* bumper = new SculptPart(GarageTest::Handle(0x90u + CARSLOTID_BUMPER_FRONT, 1), CARSLOTID_BUMPER_FRONT);
        bumper->Fill(0.8f);
        // The cart holds this bumper at 0.1 and the preview now has it at 0.8. Leaving the zone
        // has to carry the previewed amount into the cart.
        gCarCustomizeManager.PushPart(bumper, 0);
        if (left) mFlow->HandleLTrigger();
        else mFlow->HandleRTrigger();
        EXPECT_EQ(mFlow->GetCurrentState(), 6) << left;
        EXPECT_EQ(mFlow->GetCurrentZone(), 2) << left;
        EXPECT_FLOAT_EQ(Carted(CARSLOTID_BUMPER_FRONT), 0.8f) << left;
        ASSERT_NE(gCarCustomizeManager.GetTopPart(0), nullptr) << left;
        // The spoiler has taken the bumper's place on top of the stack, so the sliders now work on
        // it.
        EXPECT_EQ(gCarCustomizeManager.GetTopPart(0)->GetSlotId(), CARSLOTID_SPOILER) << left;
        // Ends the flow before the next round empties the cart and the preview stack.
        mFlow.reset();
    }
}

TEST_F(SculptFlow, AcceptInTheWindTunnelDoesNothingAndBackLeavesKeepingTheSculpt) {
    Cart(CARSLOTID_SPOILER, 0.3f);
    ActiveZones(AutoSculpt::REGION_SPOILER, 2);
    StartFlow(true);
    ASSERT_NE(FE_Autosculpt::sInstance->GetPart(), nullptr);
    // Changes the part on the screen without touching the carted one, so the cart tells whether a
    // sculpt was kept.
    FE_Autosculpt::sInstance->GetPart()->SetSculptZoneAmount(0, 0.65f, 0);
    mFlow->HandlePadAccept();
    EXPECT_EQ(mFlow->GetTransition(), FEStateManager::kIdle);
    // Still the amount from before: accept has carted nothing.
    EXPECT_FLOAT_EQ(Carted(CARSLOTID_SPOILER), 0.3f);
    mFlow->HandlePadBack();
    EXPECT_NE(mFlow->GetTransition(), FEStateManager::kIdle);
    EXPECT_EQ(mFlow->GetExitCode(), 1);
    // In the wind tunnel going back keeps the sculpt; from a part list the same button throws it
    // away.
    EXPECT_FLOAT_EQ(Carted(CARSLOTID_SPOILER), 0.65f);
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
}

namespace {

// Where the object lies under o: on a path where nothing is hidden or runs
// "HIDE" (what the screen leaves in view), or under one that is.
enum class Found { kNo, kShown, kHidden };
// Searches depth first and stops at the first object with the name. The hidden state is handed
// down, so an object inside a hidden group counts as hidden even when its own flag is clear.
Found Look(const FEObject* o, u32 hash, bool hidden) {
    hidden = hidden || (o->mFlags & FE::kFlagHidden) || FE::Object::IsScriptSet(o, FEHashUpper("HIDE"));
    // Compared before the type, so a group can itself be the object looked for.
    if (o->mNameHash == hash) return hidden ? Found::kHidden : Found::kShown;
    // Just a group has children, and the cast below is valid after this test alone.
    if (o->mType != FE_Group) return Found::kNo;
    for (const FEMinNode* n = static_cast<const FEGroup*>(o)->mChildren.GetHead(); n; n = n->mNext)
        if (Found f = Look(static_cast<const FEObject*>(n), hash, hidden); f != Found::kNo) return f;
    return Found::kNo;
}

} // namespace

// Every title line left in view names a text the sample's English tables
// hold: a label they lack draws as the unlocalised "???".
TEST_F(SculptFlow, EveryTitleLineInViewNamesASampleText) {
    std::vector<kltools::LocText> english;
    std::string error;
    const kltools::SampleLanguage sample = kltools::SampleLanguages().front();
    // Both sources are read into one list, because a title may come from the global or from the
    // front-end texts.
    ASSERT_TRUE(kltools::ParseLocSource(sample.mGlobal, english, error)) << error;
    ASSERT_TRUE(kltools::ParseLocSource(sample.mFrontEnd, english, error)) << error;
    const auto held = [&](u32 hash) {
        return std::any_of(english.begin(), english.end(), [&](const kltools::LocText& t) { return t.mHash == hash; });
    };
    // Two markers in place of a label: 0 accepts any text the tables hold, 1 expects the line to
    // be out of view.
    constexpr u32 kAnyText = 0, kOutOfView = 1;
    const struct {
        const char* mWhat;
        bool mFromMenu;
        int mSlot, mRegion;
        DBCarPart mHandle;
        u32 mTitle, mHelp, mRegionTitle;
    } cases[] = {
        {"sculpt kit from its list", false, CARSLOTID_BODY, AutoSculpt::REGION_BUMPER_FRONT, Kit(KIT_TYPE_AUTOSCULPT, 0),
         kAnyText, kAnyText, 0xF7DDE573u},
        {"hood from its list", false, CARSLOTID_HOOD, AutoSculpt::REGION_HOOD, GarageTest::Handle(0x77u, 1), kAnyText,
         kAnyText, kOutOfView},
        {"spoiler in the wind tunnel", true, CARSLOTID_SPOILER, AutoSculpt::REGION_SPOILER, {}, 0x550000E4u,
         0x8CD6BD6Du, 0xA8E69AE0u},
    };
    for (const auto& c : cases) {
        ShoppingCart::sCarts[0].DeleteCartElements();
        gCarCustomizeManager.ClearPreviewPartStack(0);
        // Switches off the zones of the case before, which the flow could otherwise still offer.
        AutoSculpt::ResetActiveZones();
        ActiveZones(c.mRegion, 3);
        // The wind tunnel finds its part in the cart, a list flow finds it on the preview stack,
        // so each case starts where its flow looks.
        if (c.mFromMenu) Cart(c.mSlot, 0.3f);
        else Preview(new SculptPart(c.mHandle, c.mSlot));
        StartFlow(c.mFromMenu);
        FE_Autosculpt* screen = FE_Autosculpt::sInstance;
        ASSERT_NE(screen, nullptr) << c.mWhat;
        ASSERT_NE(screen->GetPart(), nullptr) << c.mWhat;
        // The region title is set while the sliders are built, so the lines cannot be judged
        // earlier.
        Send(screen, "PAD_DOWN");
        ASSERT_TRUE(screen->AreSlidersBuilt()) << c.mWhat;
        const FEPackage* package = cFEng::Get().FindLoadedPackage(mPackage);
        ASSERT_NE(package, nullptr);
        const struct {
            u32 mString, mWanted;
        } lines[] = {{FEHashUpper("TITLE_DATA"), c.mTitle},
                     {0xDC18C4D4u, c.mHelp},
                     {FE_Autosculpt::kRegionTitleText, c.mRegionTitle}};
        for (const auto& line : lines) {
            Found found = Found::kNo;
            for (const FEMinNode* n = package->mObjects.GetHead(); n && found == Found::kNo; n = n->mNext)
                found = Look(static_cast<const FEObject*>(n), line.mString, false);
            // A string that is missing altogether fails here, so it cannot pass as one that is
            // merely hidden.
            ASSERT_NE(found, Found::kNo) << c.mWhat << std::hex << ", string " << line.mString;
            // Checks both ways: a wanted line must be in view, and an unwanted one must be hidden.
            EXPECT_EQ(found == Found::kHidden, line.mWanted == kOutOfView)
                << c.mWhat << std::hex << ", string " << line.mString;
            // The label of a hidden line is not seen and may be one the tables lack.
            if (found == Found::kHidden) continue;
            const u32 label = static_cast<const FEString*>(FE::Object::FindObject(mPackage, line.mString))->mLabelHash;
            EXPECT_TRUE(held(label)) << c.mWhat << std::hex << ", string " << line.mString << " label " << label;
            // A line marked kAnyText has passed by naming a text that exists; just the named
            // labels are compared exactly.
            if (line.mWanted != kAnyText && line.mWanted != kOutOfView) {
                EXPECT_EQ(label, line.mWanted) << c.mWhat << std::hex << ", string " << line.mString;
            }
        }
        mFlow.reset();
    }
}

TEST_F(SculptFlow, BackFromAListedPartPutsTheGarageCarBackAndCartsNothing) {
    auto* hood = Preview(new SculptPart(GarageTest::Handle(0x77u, 1), CARSLOTID_HOOD));
    hood->SetSculptZoneAmount(0, 0.9f, 0);
    StartFlow(false);
    EXPECT_EQ(mFlow->GetCurrentState(), 4);
    // The flow sculpts the very part on top of the stack, not a copy of it.
    EXPECT_EQ(FE_Autosculpt::sInstance->GetPart(), hood);
    // The player's sculpt is on the car on show.
    mCar3d->mRideInfo.GetAutoSculpt().SetSculptZoneAmount(AutoSculpt::REGION_HOOD, 0, 0.9f);
    mFlow->HandlePadBack();
    // The 0.9 written to the car's ride must be gone: leaving a list without accepting takes the
    // car back to its own shape, here the default.
    EXPECT_FLOAT_EQ(mCar3d->mRideInfo.GetAutoSculpt().GetSculptZoneAmount(AutoSculpt::REGION_HOOD, 0),
                    AutoSculpt::GetDefaultSculptAmount(AutoSculpt::REGION_HOOD, 0));
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
    EXPECT_EQ(ShoppingCart::sCarts[0].GetNumItems(), 0);
    // The same code as for going back from the wind tunnel, although nothing was carted here;
    // accept gives 0.
    EXPECT_EQ(mFlow->GetExitCode(), 1);
    EXPECT_FALSE(AutoSculpt::mFastSculptEnabled);
    EXPECT_FALSE(mScene->mSculptReset);
}

TEST_F(SculptFlow, AcceptFromAListCartsTheSculptAndAPartOutsideTheTableOpensInStateMinusOne) {
    auto* hood = Preview(new SculptPart(GarageTest::Handle(0x77u, 1), CARSLOTID_HOOD));
    hood->SetSculptZoneAmount(0, 0.9f, 0);
    StartFlow(false);
    // From a list, accept carts the part on top with its amounts and empties the preview stack.
    mFlow->HandlePadAccept();
    EXPECT_FLOAT_EQ(Carted(CARSLOTID_HOOD), 0.9f);
    EXPECT_EQ(mFlow->GetExitCode(), 0);
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
    mFlow.reset();
    // Lets the engine work off what the ended flow has queued before another one starts.
    cFEng::Get().Service(0);

    // The seat has no state in the flow, so the screen opens without a part even though one is on
    // the preview stack.
    Preview(new SculptPart(GarageTest::Handle(0x77u, 1), CARSLOTID_SEAT_LEFT));
    StartFlow(false);
    EXPECT_EQ(mFlow->GetCurrentState(), -1);
    EXPECT_EQ(FE_Autosculpt::sInstance->GetPart(), nullptr) << "no set-up";
}

// The cars the garage builds while the sculpting flow runs are marked as
// being sculpted, so the car loader keeps their shapes for the sliders to
// pose; a ride marked before is shown unmarked once the flow has ended.
TEST_F(SculptFlow, OnlyCarsShownWhileSculptingAreBuiltKeepingTheirShapes) {
    // Static because the load hook cannot capture anything. It is cleared by hand, since it would
    // otherwise keep its contents if the test were run again.
    static std::vector<bool> sLoadedSculpting;
    sLoadedSculpting.clear();
    // Notes the mark at the moment of loading. With the other hooks reporting the car as loaded,
    // one Update is enough to finish.
    GarageCarLoader::sCalls.mLoad = [](RideInfo* ride) {
        sLoadedSculpting.push_back(ride->IsBeingSculpted());
        return 1;
    };
    GarageCarLoader::sCalls.mBeginLoading = [] {};
    GarageCarLoader::sCalls.mIsLoaded = [](int) { return true; };
    GarageCarLoader::sCalls.mUnload = [](int) {};
    RideInfo ride(1, 0, 0, 0, nullptr);
    // Whether the car the scene last sent to the loader was marked.
    const auto Shown = [&] {
        // Cleared first, so the single entry expected below belongs to this showing of the ride.
        sLoadedSculpting.clear();
        mScene->SetRideInfo(&ride, nullptr, BLUEPRINT_0);
        GarageCarLoader::GetInstance()->Update(); // the load completes at once
        EXPECT_EQ(sLoadedSculpting.size(), 1u);
        // The size check above does not stop the lambda, so an empty list must be ruled out before
        // its last entry is read.
        return !sLoadedSculpting.empty() && sLoadedSculpting.back();
    };
    EXPECT_FALSE(Shown()) << "before sculpting";
    Preview(new SculptPart(GarageTest::Handle(0x77u, 1), CARSLOTID_HOOD));
    StartFlow(false);
    // In the fast mode the car is posed and not loaded, so the hook would have nothing to note.
    AutoSculpt::SetFastSculptOnOff(false); // a full rebuild, as on entering the screen
    EXPECT_TRUE(Shown()) << "while sculpting";
    mFlow.reset();
    // Ending the flow does not touch the ride: its mark is still set here and is taken off when
    // the ride is next shown.
    EXPECT_TRUE(ride.IsBeingSculpted());
    EXPECT_FALSE(Shown()) << "after sculpting";
}
