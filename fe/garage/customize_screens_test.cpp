// The customisation menu and the part list on their sample-disc packages:
// which row a list opens on and what each row's price shows, the rows an
// empty list hides, the statistics' change on a highlight (and what is left
// when the preview car cannot be made), buying the previewed part, the
// menu's cash, statistics and look-ahead, and the cameras a list frames.
#include "fe/garage/customize_menu.h"
#include "fe/garage/customize_part_list.h"
#include "fe/garage/part_camera.h"

#include "cars/data/car_slots.h"
#include "cars/data/ride_info.h"
#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/localize.h"
#include "fe/garage/garage_test_support.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "foundation/files/chunk_walk.h"
#include "sim/attrib/attrib_test_support.h"
#include "sim/attrib/vault.h"
#include "tools/attrib/fe_cameras_writer.h"
#include "tools/attrib/sample_vaults.h"
#include "tools/fng/fng_garage_screen_packages.h"
#include "tools/loc/loc_samples.h"
#include "tools/loc/loc_writer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using DALVehicleCommands::CarInfo;
using DALVehicleCommands::RaceMode;
using DALVehicleCommands::SliderBar;

// The offered parts all sit in this slot and the stubbed statistics read the part fitted here, so
// previewing or carting one of them is enough to move the bars.
constexpr int kEngineSlot = 124;

// Each line is a text's hash and its wording. The {0:d} texts take a number when shown, so a tier
// of 2 reads "STAGE 2" and cash of 4200 reads "$4,200", grouped by the formatter and not by the
// text.
const char kCustomizeTestTexts[] = R"(0x4BB5B97D = INSTALLED
0xF58D6D7A = OWNED
0x555558D9 = STAGE {0:d}
0xE97F5CFC = ${0:d}
0x663D2A11 = SCULPT IT
0xAC258B54 = BUY IT
)";

// The language is loaded from this buffer in place, so it is static and outlives the helper that
// fills it. It holds 4096 bytes, and the size is checked before the copy.
alignas(16) u8 gCustomizeTexts[1 << 12];

void LoadCustomizeTestTexts() {
    using Uq::Localizer::LocalizerManager;
    std::vector<kltools::LocText> texts;
    std::vector<u8> file;
    std::string error;
    // A failed assertion leaves only this helper, not the SetUp that called it. The test is still
    // marked as failed, with the parser's own message.
    ASSERT_TRUE(kltools::ParseLocSource(kCustomizeTestTexts, texts, error)) << error;
    ASSERT_TRUE(kltools::WriteLanguageFile(texts, "FRONTEND", file, error)) << error;
    ASSERT_LE(file.size(), sizeof gCustomizeTexts);
    std::memcpy(gCustomizeTexts, file.data(), file.size());
    LocalizerManager::Initialize(4);
    // The walk ends at the file's size, not the buffer's, because the bytes past the file are not
    // chunks. Chunks with another id are stepped over.
    for (bChunk* c = reinterpret_cast<bChunk*>(gCustomizeTexts); reinterpret_cast<u8*>(c) < gCustomizeTexts + file.size();
         c = c->GetNext())
        if (c->GetID() == LocFormat::kStringChunkId) {
            ASSERT_TRUE(LocalizerManager::LoadLanguage(c));
        }
}

// A part of the engine slot, offered in every mode, whose place on the
// blueprint and in the inventory the test says.
struct Offer {
    // It comes back as the part's mKit, which is how the tests tell one part from another and what
    // the stubbed bars are worked out from.
    u16 mVariant;
    s32 mPrice;
    u8 mTier;
    bool mInstalled = false, mOwned = false;
};

// A list part that answers "installed" and "in the inventory" from two flags and ignores the
// record and blueprint it is asked about. A test can thus set up any mix of rows without filling
// in a record.
class ListPart : public GarageTest::DataPart {
public:
    // The variant goes into both the handle and the name, so variants must differ within one list.
    // Variant 6 is named 0x506.
    ListPart(u16 variant, s32 price, u8 tier, bool installed = false, bool owned = false)
        : DataPart(GarageTest::Handle(0x77u, variant), kEngineSlot, Offered(price, tier, 0x500u + variant)),
          mInstalled(installed), mOwned(owned) {}
    explicit ListPart(const Offer& o) : ListPart(o.mVariant, o.mPrice, o.mTier, o.mInstalled, o.mOwned) {}
    // The flags are copied along with the base, so a copy gives the same answers as the part it
    // was made from. The source is taken by non-const reference, so a const ListPart cannot be
    // copied.
    ListPart(ListPart& o) : DataPart(o), mInstalled(o.mInstalled), mOwned(o.mOwned) {}
    // It returns a new object of this class. A copy made as a plain DataPart would lose the two
    // flags.
    ISelectablePart* CopyPart() override { return new ListPart(*this); }
    bool GetIsInstalled(FECarCustomizationRecord*, BLUEPRINT_NUMBER) override { return mInstalled; }
    bool GetIsInInventory(FECarCustomizationRecord*) override { return mOwned; }
    bool mInstalled, mOwned;

private:
    static FEPartData Offered(s32 price, u8 tier, u32 name) {
        FEPartData d = GarageTest::Data(price, tier, name);
        d.mOfferedMode0 = d.mOfferedMode1 = d.mOfferedMode2 = d.mOfferedMode3 = 1;
        // The logo is derived from the name so that each variant has its own: variant 6 has name
        // 0x506 and logo 0x1506, the handle the highlight test looks for.
        d.mLogoHash = 0x1000u + name;
        return d;
    }
};

CarInfo GripCar() {
    CarInfo info;
    info.mMode = RaceMode::Grip;
    return info;
}

// What the string shows: its own text once one is written, else its label's.
std::string CustomizeScreenText(const FEObject* o) {
    // A missing object gives a text that no expectation uses, so a wrong object name shows up as a
    // failed comparison and not as a crash.
    if (o == nullptr) return "<none>";
    const auto* s = static_cast<const FEString*>(o);
    // Without the flag no text has been written to the string, so what it shows comes from its
    // label's hash. A label of 0, or one with no localised text, reads as empty.
    if (!(s->mFlags & FE::kFlagTextSet)) {
        const char* label = s->mLabelHash ? Localize::GetLocalizedString(s->mLabelHash) : nullptr;
        return label ? label : "";
    }
    std::string out;
    // Each character is cut down to one byte, which is enough for the plain ASCII texts these
    // tests compare.
    for (const char16_t* c = s->mString.GetString(); c && *c; ++c) out += char(*c);
    return out;
}

class CustomizeScreens : public WidgetTest::Fixture {
protected:
    // Tests that loop over cases call TearDown and SetUp between them, so every static value has
    // to be set back here and not only where it is defined.
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        LoadCustomizeTestTexts();
        // The data manager is started once and stays up from test to test. TearDown withdraws only
        // the served values.
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        CarCustomizeManager::ResetForTests();
        sOffered.clear();
        sRebuilds = 0;
        sNoRide = false;
        // The mode is chosen before the record is handed to the manager, so the manager starts
        // from a record in a known mode.
        mRecord.SetMode(0);
        gCarCustomizeManager.ActivateForRecord(&mRecord, -1, BLUEPRINT_0);
        // This is the cash a test gets unless it serves another amount. A later ServeInt for the
        // same value replaces it.
        gTheDALManager.ServeInt(DALCareer::kCash, 1000);
        CarCustomizeManager::sCalls.mSceneExists = [] { return true; };
        // Nothing is drawn. Counting the calls lets a test check that an action rebuilt the garage
        // car exactly once.
        CarCustomizeManager::sCalls.mShowRide = [](RideInfo*) { ++sRebuilds; };
        // Every call builds new parts from sOffered, so a test has to fill sOffered before it sets
        // a list up. The slot and the other filters are ignored, so the list gets the same parts
        // whatever it asks for.
        FECustomizePartList::sCalls.mSlotParts = [](int, bTList<ISelectablePart>& list, bool, bool, int) {
            for (const Offer& o : sOffered) list.AddTail(new ListPart(o));
        };
        // Setting sNoRide makes this return null, which is how the tests play the case where the
        // preview car cannot be made.
        FECustomizePartList::sCalls.mNewTemporaryRide = []() -> RideInfo* { return sNoRide ? nullptr : new RideInfo(); };
        // The bars follow the engine fitted: variant v gives level v % 4 and a fill of v / 100.
        FECustomizePartList::sCalls.mSliderStats = [](RideInfo* ride, u32, RaceMode, SliderBar out[3]) {
            // A car with no valid engine counts as variant 0, which gives level 0 and an empty
            // fill on all three bars. That is the bare car the changes are measured from.
            const DBCarPart* engine = ride->GetPart(kEngineSlot);
            const int v = engine && engine->IsValid() ? engine->mKit : 0;
            // All three bars get the same level and fill, so the three changes are expected to
            // read alike. Variant 6 gives level 2 and a fill of 0.06.
            for (int i = 0; i < 3; ++i) out[i] = SliderBar{v % 4, 0.01f * float(v), 0x900u + unsigned(i)};
            return true;
        };
    }
    void TearDown() override {
        FECustomizePartList::sCalls = FECustomizePartList::Calls{};
        CarCustomizeManager::ResetForTests();
        gTheDALManager.UnserveAll();
        Uq::Localizer::LocalizerManager::Initialize(4);
        WidgetTest::Fixture::TearDown();
    }
    // The engine list of a car of the mode over the offered parts.
    FECustomizePartList* OpenList(RaceMode mode = RaceMode::Grip) {
        // Loading the package constructs the screen, which is then found through sInstance. It has
        // no rows until Setup is called.
        Load(kltools::FngGarageScreenDescription(FECustomizePartList::kPackage), FECustomizePartList::kPackage, 10,
             "FONT_ZQF_BODY");
        FECustomizePartList* list = FECustomizePartList::sInstance;
        // The function returns a value, so a fatal assertion cannot be used here. Callers get null
        // back and assert on it themselves.
        EXPECT_NE(list, nullptr);
        CarInfo info;
        info.mMode = mode;
        if (list) list->Setup(kEngineSlot, info, false, false, 165);
        return list;
    }
    // The format must hold exactly one %d, which takes the row or bar number, counted from 1 as in
    // the package's object names.
    std::string Text(const char* format, int n) const {
        char name[48];
        std::snprintf(name, sizeof name, format, n);
        return CustomizeScreenText(Find(name));
    }
    bool Shown(const char* format, int n) const {
        char name[48];
        std::snprintf(name, sizeof name, format, n);
        const FEObject* o = Find(name);
        // Only the object's own flag is looked at, not that of the row it sits in, and a missing
        // object counts as not shown.
        return o && !(o->mFlags & FE::kFlagHidden);
    }
    std::vector<std::string> Deltas() const {
        return {Text("STATS_DELTA_%d", 1), Text("STATS_DELTA_%d", 2), Text("STATS_DELTA_%d", 3)};
    }

    // The manager is handed a pointer to this record, so it belongs to the fixture and outlives
    // each use within a test.
    FECarCustomizationRecord mRecord;
    static inline std::vector<Offer> sOffered;
    static inline int sRebuilds = 0;
    static inline bool sNoRide = false;
};

TEST_F(CustomizeScreens, AnEmptyListHidesAllFourRowsAndPreviewsNothing) {
    FECustomizePartList* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->CountData(), 0);
    // With no rows there is nothing to highlight, and -1 says so. Row 0 would mean the first part.
    EXPECT_EQ(list->GetCurrentIndex(), -1);
    for (int n = 1; n <= 4; ++n) {
        char master[32];
        std::snprintf(master, sizeof master, "LIST_MASTER_%d", n);
        // The row's master is hidden by a script, while the texts within it are hidden by their
        // own flag, so the two are checked in different ways.
        EXPECT_TRUE(FE::Object::IsScriptSet(Find(master), FEHashUpper("HIDE"))) << n;
        for (const char* format : {"LIST_DATA_%d", "LIST_STAGE_DATA_%d", "PART_PRICE_DATA_%d"})
            EXPECT_FALSE(Shown(format, n)) << format << " " << n;
    }
    // The statistics are the basket car's, with no change and nothing previewed.
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
    // A change of nothing is still written out, as "+0" and not as an empty text.
    EXPECT_EQ(Deltas(), (std::vector<std::string>{"+0", "+0", "+0"}));
}

TEST_F(CustomizeScreens, TwoPartsLeaveRowsThreeAndFourHidden) {
    sOffered = {Offer{1, 100, 1}, Offer{2, 200, 2}};
    FECustomizePartList* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->CountData(), 2);
    for (int n = 1; n <= 4; ++n) {
        char master[32];
        std::snprintf(master, sizeof master, "LIST_MASTER_%d", n);
        // The comparison covers both halves: rows 1 and 2 must not have the HIDE script set, and
        // rows 3 and 4 must.
        EXPECT_EQ(FE::Object::IsScriptSet(Find(master), FEHashUpper("HIDE")), n > 2) << n;
        EXPECT_EQ(Shown("PART_PRICE_DATA_%d", n), n <= 2) << n;
    }
    // The stage shown comes from the part's tier, not from its row. Here both happen to be 2.
    EXPECT_EQ(Text("LIST_STAGE_DATA_%d", 2), "STAGE 2");
}

TEST_F(CustomizeScreens, TheListOpensOnThePreviewElseTheInstalledPartTheCartAgreesWithElseTheFirst) {
    // The cases run from the weakest claim to the strongest: first row, blueprint's part, cart
    // item, preview. Each claim sits on a row of its own, so the opening row tells which one won.
    const struct {
        const char* mWhat;
        bool mOnBlueprint; // row 1 (variant 2) is fitted on the blueprint
        int mPreviewed;    // variant on the preview stack, 0 for none
        int mCarted;       // variant in the cart, 0 for none
        int mOpening;      // row
    } cases[] = {
        {"nothing installed, previewed or carted", false, 0, 0, 0},
        {"the blueprint's part", true, 0, 0, 1},
        {"the preview over an installed part before it", true, 3, 0, 2},
        {"the cart item, not the blueprint's part", true, 0, 4, 3},
        {"the preview over the cart item", true, 3, 4, 2},
    };
    for (const auto& c : cases) {
        // Variants 1 to 4 are rows 0 to 3, so a preview of variant 3 should open on row 2. Only
        // variant 2 can carry the installed flag.
        sOffered = {Offer{1, 100, 1}, Offer{2, 200, 1, c.mOnBlueprint}, Offer{3, 300, 2}, Offer{4, 400, 3}};
        // The preview and the cart are filled before the list is opened, because the opening row
        // is chosen during Setup. They hold objects of their own, separate from the list's, so the
        // list has to match them by part and not by pointer.
        if (c.mPreviewed) gCarCustomizeManager.PushPart(new ListPart(sOffered[size_t(c.mPreviewed - 1)]), 0);
        if (c.mCarted) ShoppingCart::sCarts[0].AddPartToCart(new ListPart(sOffered[size_t(c.mCarted - 1)]), true);
        FECustomizePartList* list = OpenList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCurrentIndex(), c.mOpening) << c.mWhat;
        // The next case needs an empty preview stack and cart. Ending on SetUp leaves a live
        // fixture for the framework's own TearDown after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(CustomizeScreens, ThePricesReadInstalledOwnedOrThePlainPrice) {
    // Row 1 fitted on the blueprint, row 2 in the cart, row 3 owned, row 4 for sale.
    sOffered = {Offer{1, 100, 1, true}, Offer{2, 2500, 1}, Offer{3, 300, 2, false, true}, Offer{4, 12345, 3}};
    // The cart gets its own object for variant 2. From here the cart, not the blueprint, decides
    // which row reads as installed.
    ShoppingCart::sCarts[0].AddPartToCart(new ListPart(sOffered[1]), true);
    ASSERT_NE(OpenList(), nullptr);
    EXPECT_EQ(Text("PART_PRICE_DATA_%d", 1), "OWNED") << "installed, but the cart holds another of its kind";
    EXPECT_EQ(Text("PART_PRICE_DATA_%d", 2), "INSTALLED") << "the cart's";
    EXPECT_EQ(Text("PART_PRICE_DATA_%d", 3), "OWNED");
    // The whole-number format, grouped as the language groups thousands.
    EXPECT_EQ(Text("PART_PRICE_DATA_%d", 4), "12,345");
    // Without a cart item the blueprint's part is the installed one.
    ShoppingCart::sCarts[0].DeleteCartElements();
    // UpdateSlots writes the rows again from the emptied cart, so row 2 falls back to its price
    // and row 1 becomes the installed part again.
    FECustomizePartList::sInstance->UpdateSlots();
    EXPECT_EQ(Text("PART_PRICE_DATA_%d", 1), "INSTALLED");
    EXPECT_EQ(Text("PART_PRICE_DATA_%d", 2), "2,500");
}

TEST_F(CustomizeScreens, AHighlightShowsTheChangeItsPartMakesExceptForACarOfNoMode) {
    // Variant 6 gives level 2 and a fill of 0.06. Two quarters and 0.06 make 0.56 of a bar, and
    // the expected 224 matches a full bar of 400. The basket car has no engine and so counts as 0.
    const struct {
        RaceMode mMode;
        std::vector<std::string> mAfterDown;
    } cases[] = {
        {RaceMode::Grip, {"+224", "+224", "+224"}}, // two quarters and 0.06 over the basket car's bare bars
        {RaceMode::Any, {"+0", "+0", "+0"}},         // the basket car's, whatever is highlighted
    };
    for (const auto& c : cases) {
        sOffered = {Offer{1, 100, 1}, Offer{6, 600, 2}};
        FECustomizePartList* list = OpenList(c.mMode);
        ASSERT_NE(list, nullptr);
        // The list opens on row 0, since nothing is installed, carted or previewed. One step down
        // therefore lands on variant 6.
        list->ScrollDown();
        EXPECT_EQ(list->GetCurrentIndex(), 1);
        ASSERT_NE(gCarCustomizeManager.GetTopPart(0), nullptr);
        EXPECT_EQ(gCarCustomizeManager.GetTopPart(0)->GetPart()->mKit, 6) << "the highlighted part is previewed";
        // The logo follows the highlight as well: 0x1000 plus the name 0x506.
        EXPECT_EQ(Find("MANUFACTURER_LOGO")->mHandle, 0x1506u);
        EXPECT_EQ(Deltas(), c.mAfterDown) << int(c.mMode);
        TearDown();
        SetUp();
    }
}

TEST_F(CustomizeScreens, WithoutATemporaryCarTheStatisticsStayAndEveryRowStillHasItsPart) {
    sOffered = {Offer{1, 100, 1}, Offer{6, 600, 2}, Offer{7, 700, 2}};
    // This is set before Setup, so neither the opening nor the later scroll can get a temporary
    // car.
    sNoRide = true;
    // The package is loaded by hand and not through OpenList, because the marker texts have to be
    // written after the screen exists but before Setup runs.
    Load(kltools::FngGarageScreenDescription(FECustomizePartList::kPackage), FECustomizePartList::kPackage, 10,
         "FONT_ZQF_BODY");
    FECustomizePartList* list = FECustomizePartList::sInstance;
    ASSERT_NE(list, nullptr);
    // A known text is put in each change field. If it is still there at the end, the statistics
    // were left alone and not rewritten with the same value.
    for (int n = 1; n <= 3; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "STATS_DELTA_%d", n);
        FE::String::Printf(Find(name), "{0:s}", {FE::String::LocArg::Text("before")});
    }
    list->Setup(kEngineSlot, GripCar(), false, false, 165);
    list->ScrollDown();
    EXPECT_EQ(Deltas(), (std::vector<std::string>{"before", "before", "before"}));
    // The screen has four rows whatever the list holds. The three parts are counted separately by
    // CountData.
    EXPECT_EQ(list->CountSlots(), 4);
    ASSERT_EQ(list->CountData(), 3);
    // Each datum must still hold its part, so the missing car may cost the statistics but not the
    // entries the rows are drawn from.
    for (int i = 0; i < 3; ++i) {
        const auto* datum = static_cast<CustomizePartArrayDatum*>(list->GetDatumAt(i));
        ASSERT_NE(datum, nullptr) << i;
        EXPECT_NE(datum->mPart, nullptr) << i;
    }
}

// ---- Buying the previewed part ----

TEST_F(CustomizeScreens, APartOfAKindInTheCartCostsTheDifferenceAndThenStandsAloneInIt) {
    // The part in the cart costs 300 and the previewed one 450, so buying costs 150. The two cases
    // sit on either side of that limit: 150 just pays for it and 149 falls one short.
    const struct {
        int mCash; // career cash less the cart
        bool mBought;
    } cases[] = {{150, true}, {149, false}};
    for (const auto& c : cases) {
        gTheDALManager.ServeInt(DALCareer::kCash, c.mCash);
        ShoppingCart::sCarts[0].AddPartToCart(new ListPart(2, 300, 1), true);
        // The previewed part shares its slot with the carted one, which is what makes it a swap
        // and not a second purchase.
        gCarCustomizeManager.PushPart(new ListPart(3, 450, 2), 0);
        EXPECT_EQ(FECustomizePartList::PriceToBuy(), 150);
        EXPECT_EQ(FECustomizePartList::BuyPreview(), c.mBought) << c.mCash;
        const ShoppingCart& cart = ShoppingCart::sCarts[0];
        // One item is expected either way. A purchase puts variant 3 in place of variant 2, and a
        // refusal leaves variant 2 where it was.
        ASSERT_EQ(cart.GetNumItems(), 1) << c.mCash;
        EXPECT_EQ(cart.GetItem(0)->GetPart()->GetPart()->mKit, c.mBought ? 3 : 2) << c.mCash;
        // Buying takes the part off the preview stack. A refusal leaves it there, so the screen
        // can come back to it.
        EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), c.mBought ? 0 : 1) << c.mCash;
        TearDown();
        SetUp();
    }
}

TEST_F(CustomizeScreens, RefusedForCashTheListComesBackOnThePreviewedPartAndBackDiscardsIt) {
    // The installed part is on row 0, so the list opens there and two steps down reach variant 3.
    // Its price of 5000 is out of reach of the 1000 in cash.
    sOffered = {Offer{1, 100, 1, true}, Offer{2, 900, 2}, Offer{3, 5000, 3}};
    gTheDALManager.ServeInt(DALCareer::kCash, 1000);
    FECustomizePartList* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->ScrollDown();
    list->ScrollDown();
    EXPECT_FALSE(FECustomizePartList::CanAffordPreview());
    EXPECT_FALSE(FECustomizePartList::BuyPreview());
    // The dialog's OK pushes the list again: a new list, the same preview.
    ScreenConstructorData data{FECustomizePartList::kPackage, list->GetPackage(), 0};
    // The second list is built by hand while the first is still alive, so this test owns it and
    // has to delete it.
    auto* again = new FECustomizePartList(&data);
    again->Setup(kEngineSlot, GripCar(), false, false, 165);
    // Row 2 is found again because the preview is held by the manager and not by the list that
    // made it.
    EXPECT_EQ(again->GetCurrentIndex(), 2);
    delete again;
    EXPECT_EQ(ShoppingCart::sCarts[0].GetNumItems(), 0);
    // Back: the preview goes and the garage car is rebuilt without waiting.
    const int rebuilds = sRebuilds;
    // The count was taken just before this call, so the rebuilds made by scrolling and by the
    // second list do not enter into it.
    FECustomizePartList::DiscardPreview();
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
    EXPECT_EQ(sRebuilds, rebuilds + 1);
    EXPECT_EQ(gCarCustomizeManager.GetPartLoadDelay(), 0);
}

TEST_F(CustomizeScreens, ThePackageListsTitleFollowsTheModeAndAnEmptyOneHidesItsStatistics) {
    // The performance packages are tried in one mode and the handling packages in all five. A car
    // of no mode is expected to share the Grip title, 0x75819800.
    const struct {
        int mType;
        RaceMode mMode;
        u32 mTitle;
        const char* mIcon;
    } cases[] = {
        {FECustomizePartList::kPerformancePackages, RaceMode::Drag, 0xD6597228u, "PERFORMANCE_PACKAGE"},
        {FECustomizePartList::kHandlingPackages, RaceMode::Grip, 0x75819800u, "HANDLING_PACKAGE"},
        {FECustomizePartList::kHandlingPackages, RaceMode::Drift, 0xE92EEDFCu, "HANDLING_PACKAGE"},
        {FECustomizePartList::kHandlingPackages, RaceMode::Drag, 0x86D4D5DFu, "HANDLING_PACKAGE"},
        {FECustomizePartList::kHandlingPackages, RaceMode::Speed, 0xC25C2110u, "HANDLING_PACKAGE"},
        {FECustomizePartList::kHandlingPackages, RaceMode::Any, 0x75819800u, "HANDLING_PACKAGE"},
    };
    for (const auto& c : cases) {
        // OpenList sets up the engine slot, so the package lists are loaded and set up here with
        // their own type.
        Load(kltools::FngGarageScreenDescription(FECustomizePartList::kPackage), FECustomizePartList::kPackage, 10,
             "FONT_ZQF_BODY");
        FECustomizePartList* list = FECustomizePartList::sInstance;
        ASSERT_NE(list, nullptr);
        CarInfo info;
        info.mMode = c.mMode;
        list->Setup(c.mType, info);
        // The label's hash is compared and not its wording, as the test texts do not include these
        // titles.
        EXPECT_EQ(static_cast<const FEString*>(Find("TITLE_DATA"))->mLabelHash, c.mTitle) << int(c.mMode);
        EXPECT_EQ(Find("PART_ICON")->mHandle, FEHashUpper(c.mIcon));
        // No parts are offered, so no package is highlighted and all four pairs of heading and
        // value must be hidden.
        for (int n = 1; n <= 4; ++n) {
            EXPECT_FALSE(Shown("PART_STAT_HEADER_%d", n)) << n;
            EXPECT_FALSE(Shown("PART_STAT_DATA_%d", n)) << n;
        }
        TearDown();
        SetUp();
    }
}

// ---- The category menu ----

TEST_F(CustomizeScreens, TheMenuShowsTheCashTheBasketCarsStatisticsAndTheLookAheadItIsGiven) {
    // Variant 5 gives level 5 % 4 = 1 and a fill of 0.05, which the menu is expected to show as
    // level 2.
    ShoppingCart::sCarts[0].AddPartToCart(new ListPart(5, 300, 1), true);
    // The expected "$4,200" is the served amount as it stands; the 300 part in the cart is not
    // taken off again by the menu.
    gTheDALManager.ServeInt(DALCareer::kCash, 4200);
    Load(kltools::FngGarageScreenDescription(FECustomizationMenu::kPackage), FECustomizationMenu::kPackage, 10,
         "FONT_ZQF_BODY");
    FECustomizationMenu* menu = FECustomizationMenu::mInstance;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetTitleHash(), FECustomizationMenu::kTitleText);
    menu->Setup(GripCar());
    EXPECT_EQ(CustomizeScreenText(Find("CASH_DATA")), "$4,200");
    // The cart's engine (variant 5) is on the car the bars measure; no change is shown.
    EXPECT_EQ(CustomizeScreenText(Find("STATS_LEVEL_1")), "2");
    // The part is already in the cart and so belongs to the basket car itself. There is no preview
    // to compare with it.
    EXPECT_EQ(Deltas(), (std::vector<std::string>{"+0", "+0", "+0"}));
    const struct {
        const char* mTexture;
        u32 mText;
    } lookAheads[] = {{"LOOKAHEAD_ENGINE", 0xA16CC35Au}, {"LOOKAHEAD_WHEELS", 0xCAFBE1ACu}};
    // Two look-aheads are set one after the other, so the second has to replace the first one's
    // picture and text.
    for (const auto& l : lookAheads) {
        menu->SetLookAheadHashes(FEHashUpper(l.mTexture), l.mText);
        EXPECT_TRUE(IsQueued(FEHashUpper("SHOW_LOOKAHEAD")));
        EXPECT_EQ(Find("LOOK_AHEAD_GRAPHIC")->mHandle, FEHashUpper(l.mTexture));
        EXPECT_EQ(static_cast<const FEString*>(Find("LOOK_AHEAD_DESC"))->mLabelHash, l.mText);
    }
}

TEST_F(CustomizeScreens, WithoutATemporaryCarTheMenuLeavesItsStatistics) {
    sNoRide = true;
    Load(kltools::FngGarageScreenDescription(FECustomizationMenu::kPackage), FECustomizationMenu::kPackage, 10,
         "FONT_ZQF_BODY");
    FECustomizationMenu* menu = FECustomizationMenu::mInstance;
    ASSERT_NE(menu, nullptr);
    // The marker is written after the load and before Setup, so it survives only if Setup leaves
    // the statistics alone.
    FE::String::Printf(Find("STATS_LEVEL_1"), "{0:s}", {FE::String::LocArg::Text("before")});
    menu->Setup(GripCar());
    EXPECT_EQ(CustomizeScreenText(Find("STATS_LEVEL_1")), "before");
    // The cash does not depend on a temporary car. The amount is the 1000 served in SetUp.
    EXPECT_EQ(CustomizeScreenText(Find("CASH_DATA")), "$1,000") << "the cash still shows";
}

TEST_F(CustomizeScreens, TwoLiveMenusEachClearOnlyTheirOwnInstance) {
    Load(kltools::FngGarageScreenDescription(FECustomizationMenu::kPackage), FECustomizationMenu::kPackage, 10,
         "FONT_ZQF_BODY");
    FECustomizationMenu* first = FECustomizationMenu::mInstance;
    ASSERT_NE(first, nullptr);
    ScreenConstructorData data{FECustomizationMenu::kPackage, first->GetPackage(), 0};
    // The constructor takes over mInstance even though the first menu is still alive.
    auto* second = new FECustomizationMenu(&data);
    EXPECT_EQ(FECustomizationMenu::mInstance, second);
    delete second;
    // Deleting the second menu clears the pointer and does not hand it back to the first. When the
    // first goes later, mInstance no longer points to it.
    EXPECT_EQ(FECustomizationMenu::mInstance, nullptr);
}

// ---- Part cameras ----

class PartCameras : public AttribTest::Fixture {
protected:
    // Builds and loads a vault with the given part cameras. Leaving the paint list out gives a
    // vault without a paint array, which is a case the tests rely on.
    void Build(const std::vector<kltools::PartCameraDesc>& cameras, const std::vector<kltools::PartCameraDesc>& paint = {}) {
        kltools::VaultWriter v("db");
        // The database names each element type and its size. The entry's size comes from the
        // struct itself, so the arrays in the vault match what the camera lookup reads.
        v.AddDatabase(2, {{"float", 4}, {"u8", 1}, {PartCameraKeys::kEntryTypeName, sizeof(PartCameraEntry)}});
        kltools::AttribClassSpec frontend;
        frontend.mKey = PartCameraKeys::kFrontEndClass;
        v.AddClass(frontend);
        kltools::AddCustomizationPartCameras(v, cameras, paint);
        mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "db");
        // Should loading fail, the vault's own fault text is shown. The assertion leaves only this
        // helper.
        ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    }
    void TearDown() override {
        // The pack is released before the base fixture is torn down, the reverse of the order in
        // which they were set up.
        mVault.reset();
        AttribTest::Fixture::TearDown();
    }
    // Camera names are hashed in lower case, so the expected keys are made in the same way.
    static u32 Key(const char* name) { return Attrib::StringToLowerCaseKey(name); }
    std::unique_ptr<AttribTest::LoadedPack> mVault;
};

TEST_F(PartCameras, AListFramesItsSlotsLastElementAllWheelsTheirOwnAndASlotWithoutOneGetsNone) {
    // ENGINE_PACKAGE appears twice and the later camera is expected to win. NOT_A_SLOT names no
    // slot and must do no harm to the entries around it.
    Build({{"ENGINE_PACKAGE", "cam_engine"},
           {"WHEEL_FRONT", "cam_front_wheel"},
           {"ENGINE_PACKAGE", "cam_engine_close"},
           {"WHEEL_ALL", "cam_all_wheels"},
           {"NOT_A_SLOT", "cam_nothing"}});
    // Slot 96 gets no camera although 95 and the all-wheels entry have one: a slot without an
    // element of its own does not borrow another's. A key of 0 stands for no camera.
    const struct {
        int mSlot;
        u32 mCamera;
    } cases[] = {{124, Key("cam_engine_close")}, {95, Key("cam_front_wheel")}, {96, 0u}, {147, 0u}, {165, 0u}};
    for (const auto& c : cases) EXPECT_EQ(FECustomizePartCameraKey(c.mSlot), c.mCamera) << c.mSlot;
    EXPECT_EQ(FECustomizeAllWheelsCameraKey(), Key("cam_all_wheels"));
}

TEST_F(PartCameras, ThePaintScreenTakesItsAreasCamerasFromItsOwnArray) {
    // Both arrays hold a body entry with different cameras, so a lookup in the wrong array would
    // return a key that fails the test. The body appears twice in the paint array, and the later
    // entry wins there too.
    Build({{"BODY_PAINT_SWATCH", "cam_list_body"}, {"WHEEL_ALL", "cam_list_wheels"}},
          {{"BODY_PAINT_SWATCH", "cam_body"},
           {"WHEEL_SPOKE_FRONT_PAINT_SWATCH", "cam_spokes"},
           {"BODY_PAINT_SWATCH", "cam_body_close"},
           {"WHEEL_SPOKE_ALL_PAINT_SWATCH", "cam_all_spokes"}});
    // The hood has no paint entry and is expected to give 0, not the body's camera.
    const struct {
        int mSlot; // -1: the all-spokes area
        u32 mCamera;
    } cases[] = {{CARSLOTID_BODY_PAINT_SWATCH, Key("cam_body_close")},
                 {CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH, Key("cam_spokes")},
                 {CARSLOTID_HOOD_PAINT_SWATCH, 0u},
                 {-1, Key("cam_all_spokes")}};
    for (const auto& c : cases) EXPECT_EQ(FECustomizePaintCameraKey(c.mSlot), c.mCamera) << c.mSlot;
    EXPECT_EQ(FECustomizePartCameraKey(CARSLOTID_BODY_PAINT_SWATCH), Key("cam_list_body")) << "the lists keep theirs";
}

TEST_F(PartCameras, WithoutTheCollectionOrAnAllWheelsElementEveryCameraIsNone) {
    // Nothing has been built yet, so these lookups run without the collection and must answer 0
    // instead of failing.
    EXPECT_EQ(FECustomizePartCameraKey(124), 0u);
    EXPECT_EQ(FECustomizeAllWheelsCameraKey(), 0u);
    EXPECT_EQ(FECustomizePaintCameraKey(-1), 0u);
    // With one list entry loaded, only that slot has a camera. The two missing pieces, the paint
    // array and the all-wheels element, still give 0.
    Build({{"WHEEL_FRONT", "cam_front_wheel"}});
    EXPECT_EQ(FECustomizePaintCameraKey(-1), 0u) << "no paint array: no paint cameras";
    EXPECT_EQ(FECustomizeAllWheelsCameraKey(), 0u);
    EXPECT_EQ(FECustomizePartCameraKey(95), Key("cam_front_wheel"));
}

// The sample disc's front-end vault over its attribute database (which
// names the element type): every slot the customisation lists frame, and the
// all wheels, has a camera set-up that the vault holds.
TEST_F(PartCameras, TheSampleDiscFramesEverySlotAListShowsAndTheAllWheels) {
    // The database is loaded first because the front-end vault, loaded below, relies on it for the
    // element type.
    auto database = std::make_unique<AttribTest::LoadedPack>(kltools::BuildSampleAttributePack(), "db");
    ASSERT_NE(database->mVault, nullptr) << Attrib::GetVaultLoadFault();
    kltools::VaultWriter v("frontend");
    kltools::AttribClassSpec frontend;
    frontend.mKey = PartCameraKeys::kFrontEndClass;
    v.AddClass(frontend);
    kltools::AddSampleFECameras(v);
    kltools::AddSampleCustomizationPartCameras(v);
    mVault = std::make_unique<AttribTest::LoadedPack>(kltools::WriteVaultPack({v.Build()}), "frontend");
    ASSERT_NE(mVault->mVault, nullptr) << Attrib::GetVaultLoadFault();
    for (int slot : {124, 123, 125, 147, 12, 149, 131, 8, 79, 91, 84, 95, 96, 72, 81, 85}) {
        const u32 camera = FECustomizePartCameraKey(slot);
        // The key is looked up among the cameras and not just compared with 0, so an entry that
        // names a camera the vault does not hold fails as well.
        EXPECT_NE(Attrib::FindCollection(kltools::kFECamerasClass, camera), nullptr) << slot;
    }
    EXPECT_NE(Attrib::FindCollection(kltools::kFECamerasClass, FECustomizeAllWheelsCameraKey()), nullptr);
    EXPECT_EQ(FECustomizePartCameraKey(10), 0u) << "the brake list frames the rotor, not the caliper";
    // The packs go in the reverse of their loading order. Without this line the local database
    // would be released at the end of the test, while the front-end vault would wait for TearDown.
    mVault.reset();
    database.reset();
}

// The texts the menu and the lists show are in the sample disc's English.
TEST(CustomizeSampleTexts, TheEnglishTablesHoldEveryTextTheScreensShow) {
    std::vector<kltools::LocText> texts;
    std::string error;
    // The first sample language is the one checked, and only its global table is parsed.
    const kltools::SampleLanguage english = kltools::SampleLanguages()[0];
    ASSERT_TRUE(kltools::ParseLocSource(english.mGlobal, texts, error)) << error;
    // The ids come from the screens' own constants where there is one, so a changed constant is
    // checked without touching this list.
    const u32 shown[] = {FECustomizationMenu::kTitleText, FECustomizationMenu::kCashFormatText,
                         FECustomizePartList::kInstalledText, FECustomizePartList::kOwnedText,
                         FECustomizePartList::kStageFormat, FECustomizePartList::kSculptHelpText,
                         FECustomizePartList::kSelectHelpText, FECustomizePartList::kPerformancePackagesText,
                         FECustomizePartList::kHandlingPackagesText[0], FECustomizePartList::kHandlingPackagesText[1],
                         FECustomizePartList::kHandlingPackagesText[2], FECustomizePartList::kHandlingPackagesText[3],
                         // the look-ahead lines of the engine and wheels, the engine and wheels lists' titles
                         0xA16CC35Au, 0xCAFBE1ACu, 0x2D8C4D34u, 0x8A55C4E6u};
    // Each missing text is reported by its id in hexadecimal, and the loop goes on, so one run
    // names them all.
    for (u32 id : shown) {
        bool found = false;
        for (const kltools::LocText& t : texts) found = found || t.mHash == id;
        EXPECT_TRUE(found) << std::hex << id;
    }
}

} // namespace
