// The garage's statistics bars, blueprint summary, cars-and-blueprints
// screen, repair choice and car screens, each on its sample-disc package
// (pushed through the screen factory) with a few texts of its own.
#include "fe/garage/blueprint_garage.h"
#include "fe/garage/blueprint_summary.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/debug_car_screen.h"
#include "fe/garage/garage_car_screens.h"
#include "fe/garage/garage_main.h"
#include "fe/garage/repair_dialog.h"
#include "fe/garage/stat_widget.h"
#include "fe/garage/garage_test_support.h"
#include "fe/garage/window_tint.h"

#include "data/dal_career.h"
#include "data/dal_manager.h"
#include "data/dal_vehicle_commands.h"
#include "fe/engine/localize.h"
#include "fe/ui/widgets/scroll_option.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "foundation/files/chunk_walk.h"
#include "save/cardb/car_customization_record.h"
#include "save/cardb/player_car_db.h"
#include "tools/fng/fng_garage_screen_packages.h"
#include "tools/loc/loc_samples.h"
#include "tools/loc/loc_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using DALVehicleCommands::CarInfo;
using DALVehicleCommands::RaceMode;

// The texts the pages are read back by: labels by name, formats that show
// their values whole.
const char kGarageTestTexts[] = R"(0x96979837 = TRAP SPEED
0x8F415DB3 = TOP SPEED
0x10193B92 = 70-150 KM/H
0xAA8CAC29 = 70-150 MPH
0x8E6BDEE7 = 0-100-0 KM/H
0x04E0EA23 = 0-100-0 MPH
0x69F82984 = WEIGHT
0x2B3D8945 = {0:f.1} kg{1:d}{2:s}
0x084A1A74 = {0:f.1} lb
0x76D8A40D = RACES
0x30A6B176 = {0:f.3} km/h
0x199F9378 = {0:f.3} mph
0xDEDF6E62 = {0:f.2} s
0xCF4D0EE3 = {0:f.2} Nm @ {1:f.0}
0x62B4B1C0 = {0:f.2} lb-ft @ {1:f.0}
0xB33CC978 = N/A
0xE97F5CFC = ${0:d}
)";

// The bytes are walked in place as bChunk headers, hence the 16-byte alignment. Static storage
// keeps the texts readable after LoadGarageTestTexts returns, and each load writes over the last
// one.
alignas(16) u8 gGarageTexts[1 << 13];

// Builds a language file in memory from kGarageTestTexts: the source is parsed into entries,
// written out as chunks, copied into gGarageTexts and handed to the localizer. A failed ASSERT
// leaves just this function, so SetUp still runs on and the test is marked as failed.
void LoadGarageTestTexts() {
    using Uq::Localizer::LocalizerManager;
    std::vector<kltools::LocText> texts;
    std::vector<u8> file;
    std::string error;
    ASSERT_TRUE(kltools::ParseLocSource(kGarageTestTexts, texts, error)) << error;
    ASSERT_TRUE(kltools::WriteLanguageFile(texts, "FRONTEND", file, error)) << error;
    // The size is checked before the copy because memcpy would run past the 8192-byte buffer
    // without a word. A longer text table above needs a larger buffer.
    ASSERT_LE(file.size(), sizeof gGarageTexts);
    std::memcpy(gGarageTexts, file.data(), file.size());
    LocalizerManager::Initialize(4);
    // The walk ends at the size of the file just written, not at the end of the buffer, so bytes
    // left there by an earlier load are not read as chunks. Chunks with another id are stepped
    // over.
    for (bChunk* c = reinterpret_cast<bChunk*>(gGarageTexts); reinterpret_cast<u8*>(c) < gGarageTexts + file.size();
         c = c->GetNext())
        if (c->GetID() == LocFormat::kStringChunkId) {
            ASSERT_TRUE(LocalizerManager::LoadLanguage(c));
        }
}

std::string ScreenText(const FEObject* o) {
    if (o == nullptr) return "<none>";
    const auto* s = static_cast<const FEString*>(o);
    std::string out;
    for (const char16_t* c = s->mString.GetString(); c && *c; ++c) out += char(*c);
    return out;
}

// Base of the garage fixtures. The texts, served data values, blueprint slots and car database are
// all global, so SetUp loads and TearDown empties them around each case. Tests that loop over a
// table call TearDown and then SetUp at the end of a pass; the pair must stay together, because
// the framework calls TearDown once more when the test ends.
class GarageScreens : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        LoadGarageTestTexts();
        // The data manager is global and TearDown does not shut it down, so it is set up the first
        // time and found ready by later tests.
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
    }
    // Clears the globals a test may have filled: served values, blueprint slots, text hooks, cars
    // and customizations. The base fixture, set up first, is taken down last.
    void TearDown() override {
        gTheDALManager.UnserveAll();
        DALVehicleCommands::UnserveAllBlueprintInfo();
        DALVehicleCommands::gCarTextCalls = DALVehicleCommands::CarTextCalls{};
        CarDB::ActiveDatabase().DeleteAllCars();
        CarDB::ActiveDatabase().DeleteAllCustomizations();
        Uq::Localizer::LocalizerManager::Initialize(4);
        WidgetTest::Fixture::TearDown();
    }
    void Open(const char* package) { Load(kltools::FngGarageScreenDescription(package), package, 10, "FONT_ZQF_BODY"); }
    // Finds the object by name and asks whether the named script is the one set on it, which is
    // how the tests see that something is shown, hidden or filled.
    bool Runs(const char* object, const char* script) const {
        return FE::Object::IsScriptSet(Find(object), FEHashUpper(script));
    }
    bool Runs(u32 object, const char* script) const {
        return FE::Object::IsScriptSet(FE::Object::FindObject(mPackage, object), FEHashUpper(script));
    }
    // The package messages queued since the last call, in order.
    std::vector<u32> TakeQueued() {
        std::vector<u32> all;
        // Reading does not take messages off the queue. The whole queue is listed, and the part
        // after the first mSeen entries is returned: with 5 seen and 8 queued, the last 3.
        for (FEMinNode* n = cFEng::Get().GetEngine()->mMessageQueue.GetHead(); n; n = n->mNext)
            all.push_back(static_cast<FEMessageNode*>(n)->mMsgID);
        // The min keeps the start inside the list when the queue has become shorter than mSeen;
        // the result is then empty instead of a range that starts past its end.
        std::vector<u32> fresh(all.begin() + std::min(all.size(), mSeen), all.end());
        mSeen = all.size();
        return fresh;
    }
    // How many messages the last TakeQueued counted, including those it had returned before.
    size_t mSeen = 0;
};

// ---- Statistics bars ----

TEST_F(GarageScreens, AChangeIsWrittenSignedAndRoundedUpInHundredthsOfABar) {
    // The changes are measured against a full bar of 0.25: 0.1 / 0.25 is 0.4 of a bar, written
    // +40. A change of 0.001 is 0.4 of a hundredth and still shows as +1, and -0.001 as -1, so
    // rounding goes away from zero and a small change is not shown as none. Zero itself carries a
    // plus.
    const struct {
        float mChange;
        const char* mText;
    } cases[] = {{0.0f, "+0"}, {-0.001f, "-1"}, {0.001f, "+1"}, {0.25f, "+100"}, {-0.25f, "-100"}, {0.1f, "+40"}};
    for (const auto& c : cases) {
        char text[8];
        FECustomizeCarStatsWidget::FormatChange(c.mChange, text, sizeof text);
        EXPECT_STREQ(text, c.mText) << c.mChange;
    }
}

TEST_F(GarageScreens, ALevelShowsOneMoreAndTheBarSpansItsShareOfTheBacking) {
    Open(FEBlueprintSummary::kPackage);
    // Three rows over the range 0.0 to 0.25. Rows are counted from 0 in the calls and from 1 in
    // the object names, so row 0 is STATS_BAR_1, STATS_LEVEL_1 and so on.
    FECustomizeCarStatsWidget widget(mPackage, 3, 0.0f, 0.25f);
    float backingW = 0, backingH = 0, w = 0, h = 0, left = 0, top = 0, barLeft = 0, barTop = 0;
    FE::Object::GetSize(Find("STATS_BACKING_1"), backingW, backingH);
    FE::Object::GetTopLeft(Find("STATS_BACKING_1"), left, top);
    widget.SetValue(0, 0x1234, 0, 0.0f, 0.0f);
    EXPECT_EQ(ScreenText(Find("STATS_LEVEL_1")), "1") << "level 0 reads as 1";
    FE::Object::GetSize(Find("STATS_BAR_1"), w, h);
    EXPECT_EQ(w, 0.0f) << "the minimum: no bar";
    // The value equals the upper end of the range, so the bar must be as wide as the backing
    // measured before and start at the same left edge. Level 3 is written as 4.
    widget.SetValue(0, 0x1234, 3, 0.25f, 0.25f);
    FE::Object::GetSize(Find("STATS_BAR_1"), w, h);
    FE::Object::GetTopLeft(Find("STATS_BAR_1"), barLeft, barTop);
    EXPECT_FLOAT_EQ(w, backingW) << "the maximum fills the backing";
    EXPECT_FLOAT_EQ(barLeft, left);
    EXPECT_EQ(ScreenText(Find("STATS_LEVEL_1")), "4");
    EXPECT_EQ(static_cast<FEString*>(Find("STATS_HEADER_1"))->mLabelHash, 0x1234u);
    widget.SetValue(7, 0x1234, 0, 0.1f, 0.1f); // outside the rows: nothing happens
    // Deleted through the plain form: the car form's own parts go too (LSan).
    FECustomizeStatsWidget* plain = new FECustomizeCarStatsWidget(mPackage, 2, 0.0f, 1.0f);
    // Deleting through the base type runs the derived destructor only if the base destructor is
    // virtual; otherwise the behaviour is undefined.
    delete plain;
}

// ---- Repair choice ----

struct RepairCase {
    // One row of the repair table. The selections are option numbers counted from 0: the repair
    // marker, the total-repair marker, and cash.
    const char* mName;
    int mLevel, mRepairMarkers, mTotalledMarkers, mCash, mCost;
    int mFirst;
    // The left presses go on from where the right presses ended, not from mFirst.
    std::vector<int> mRight, mLeft; // the selections after successive presses
};

TEST_F(GarageScreens, TheRepairChoiceStartsOnTheMarkerItMayUseAndScrollsOnlyOverOpenOptions) {
    // Level 3 is the wreck, for which a plain repair marker does not count. In the third case the
    // damage is level 2 and the total-repair option is closed although a marker for it is held:
    // the choice starts on 0, a right press passes over 1 to 2, and the next wraps to 0. With a
    // single open option, or none, a press leaves the selection where it is.
    const RepairCase cases[] = {
        {"a wreck with repair markers only pays cash", 3, 2, 0, 5000, 1000, 2, {2, 2}, {2}},
        {"a wreck with a total-repair marker", 3, 2, 1, 0, 1000, 1, {1}, {1}},
        {"damage with a marker and cash skips the total repair", 2, 1, 1, 1000, 1000, 0, {2, 0}, {2, 0}},
        {"cash equal to the cost is enough", 1, 0, 0, 700, 700, 2, {2}, {2}},
        {"nothing open stays put", 1, 0, 0, 10, 700, 2, {2, 2}, {2}},
    };
    for (const RepairCase& c : cases) {
        Open(FECustomizeRepairDialog::kPackage);
        FECustomizeRepairDialog* d = FECustomizeRepairDialog::mInstance;
        ASSERT_NE(d, nullptr);
        d->SetRepairCost(c.mCost);
        d->SetCash(c.mCash);
        d->SetNumRepairMarkers(c.mRepairMarkers);
        d->SetNumTotalledMarkers(c.mTotalledMarkers);
        // Init comes after the cost, cash and marker counts, since the option it starts on depends
        // on all of them as well as on the damage level.
        d->Init(c.mLevel);
        EXPECT_EQ(d->GetCurrentOption(), c.mFirst) << c.mName;
        for (int want : c.mRight) {
            d->ScrollRight();
            EXPECT_EQ(d->GetCurrentOption(), want) << c.mName << " right";
        }
        for (int want : c.mLeft) {
            d->ScrollLeft();
            EXPECT_EQ(d->GetCurrentOption(), want) << c.mName << " left";
        }
        // Each case gets a newly opened dialog, so no selection or figure is carried over from the
        // case before.
        TearDown();
        SetUp();
    }
}

TEST_F(GarageScreens, EachRepairSelectionUnhighlightsAllThenHighlightsOneThenGreysTheClosedOptions) {
    Open(FECustomizeRepairDialog::kPackage);
    FECustomizeRepairDialog* d = FECustomizeRepairDialog::mInstance;
    ASSERT_NE(d, nullptr);
    // Cash equals the cost, so the cash option is open, and no total-repair marker is held, so the
    // second option is closed. The choice starts on the first and a right press lands on the
    // third.
    d->SetRepairCost(1000);
    d->SetCash(1000);
    d->SetNumRepairMarkers(3);
    d->SetNumTotalledMarkers(0);
    EXPECT_EQ(ScreenText(Find("REPAIR_MARKER_DATA")), "3");
    EXPECT_EQ(ScreenText(Find("CASH_AVAILABLE_DATA")), "$1,000");
    TakeQueued();
    d->Init(2);
    // Drops what opening and Init sent, so the comparison below sees the messages of the one
    // scroll alone.
    TakeQueued();
    d->ScrollRight();
    const std::vector<u32> want = {FEHashUpper("UNHIGHLIGHT_MARKER_1"), FEHashUpper("UNHIGHLIGHT_MARKER_2"),
                                   FEHashUpper("UNHIGHLIGHT_MARKER_3"), FEHashUpper("HIGHLIGHT_MARKER_3"),
                                   FEHashUpper("DISABLE_2")};
    // The lists are compared whole, so a message too many, one missing or a changed order fails.
    // The marker numbers in the messages count from 1, so option 2 is HIGHLIGHT_MARKER_3.
    EXPECT_EQ(TakeQueued(), want);
}

// ---- Blueprint summary ----

class BlueprintSummary : public GarageScreens {
protected:
    // Prepares a summary up to the point where its screen is open but not yet reported to the
    // flow. Tests write their numbers through Figures() in that gap and then call Construct. The
    // returned pointer belongs to mFlow and is dead after TearDown or another Begin.
    FEBlueprintSummaryStateManager* Begin(RaceMode mode, bool metric) {
        gTheDALManager.ServeInt(Localize::kSpeedometerUnitsOption, metric ? 1 : 0);
        CarInfo info;
        info.mHandle = 0xFFFFFFFFu; // no record: an empty car, and no owner
        info.mMode = mode;
        mFlow = std::make_unique<FEBlueprintSummaryStateManager>(nullptr, info, BLUEPRINT_0);
        // Start is not called here; the state is set by hand to the one in which the flow waits
        // for its pushed screen.
        mFlow->ChangeState(FEBlueprintSummaryStateManager::kStatePushed);
        Open(FEBlueprintSummary::kPackage);
        return mFlow.get();
    }
    // Reports the open screen to the flow, which then shows its first page. Figures the page
    // should show must be set before this call.
    void Construct() { mFlow->HandleScreenConstructed(FEBlueprintSummary::mInstance); }
    // Finds a row by its label's text, so it depends on the labels in kGarageTestTexts. A row that
    // is absent reads as "<no row>", which lets a test tell that from a row with an empty value.
    std::string Value(const char* label) const {
        for (const auto& row : mFlow->GetRows())
            if (std::strcmp(row->mLabel, label) == 0) return row->mValue;
        return "<no row>";
    }
    void TearDown() override {
        // The flow goes before the base takes down the screen, the served values and the car
        // database it was working with.
        mFlow.reset();
        GarageScreens::TearDown();
    }
    std::unique_ptr<FEBlueprintSummaryStateManager> mFlow;
};

TEST_F(BlueprintSummary, ThePhysicsPageComesFirstAndButtonFourTurnsBetweenThePages) {
    FEBlueprintSummaryStateManager* flow = Begin(RaceMode::Speed, false);
    // The race count is set before the physics page, which has no row for it, and must still be
    // there when the player page is turned to.
    flow->Figures().mRaces = 7;
    ASSERT_NE(FEBlueprintSummary::mInstance, nullptr);
    Construct();
    EXPECT_EQ(flow->GetCurrentState(), FEBlueprintSummaryStateManager::kStatePhysics);
    EXPECT_EQ(Value("RACES"), "<no row>");
    EXPECT_NE(Value("WEIGHT"), "<no row>");
    // The recorded sounds are cleared so that the comparison below covers this one press.
    WidgetTest::sSounds.clear();
    flow->HandlePadButton(4);
    EXPECT_EQ(flow->GetCurrentState(), FEBlueprintSummaryStateManager::kStatePlayer);
    EXPECT_EQ(WidgetTest::sSounds, std::vector<int>{1});
    EXPECT_EQ(Value("RACES"), "7");
    EXPECT_EQ(ScreenText(Find("HEADER_DATA_3")), "RACES") << "after the mode and owner rows";
    flow->HandlePadButton(4);
    EXPECT_EQ(flow->GetCurrentState(), FEBlueprintSummaryStateManager::kStatePhysics);
    EXPECT_EQ(Value("RACES"), "<no row>");
    flow->HandlePadButton(3);
    EXPECT_EQ(flow->GetCurrentState(), FEBlueprintSummaryStateManager::kStatePhysics) << "only button 4 turns";
    EXPECT_TRUE(IsQueued(FEHashUpper("STATS_OFF")));
    // Both pages have been shown by now and neither turned the rows scroller on, as fits pages of
    // ten rows or fewer.
    EXPECT_FALSE(IsQueued(FEHashUpper("STATS_ON")));
    EXPECT_EQ(flow->GetTitle(), FEBlueprintSummaryStateManager::kNoTitle) << "a car that cannot be found";
    WidgetTest::sSounds.clear();
    flow->HandlePadBack();
    EXPECT_EQ(WidgetTest::sSounds, std::vector<int>{2});
    EXPECT_NE(flow->GetTransition(), FEStateManager::kIdle) << "back ends the summary";
}

TEST_F(BlueprintSummary, MetricUnitsConvertSpeedsAndTorqueButNotTheEngineSpeed) {
    // The figures are held in mph, lb-ft and pounds, so the imperial texts show them unchanged. In
    // metric 100 becomes 160.931 km/h, 135.58 Nm and 45.4 kg, while 5000 engine revolutions read
    // 5,000 both times. The texts are compared exactly, so a slightly different factor or number
    // of decimals fails.
    const struct {
        bool mMetric;
        const char* mTrap;
        const char* mTorque;
        const char* mWeight;
    } cases[] = {{true, "160.931 km/h", "135.58 Nm @ 5,000", "45.4 kg"},
                 {false, "100.000 mph", "100.00 lb-ft @ 5,000", "100.0 lb"}};
    for (const auto& c : cases) {
        FEBlueprintSummaryStateManager* flow = Begin(RaceMode::Drag, c.mMetric);
        flow->Figures().mTrapSpeed = 100.0f;
        flow->Figures().mTorque = 100.0f;
        flow->Figures().mTorqueRPM = 5000.0f;
        flow->Figures().mWeight = 100.0f;
        Construct();
        EXPECT_EQ(Value("TRAP SPEED"), c.mTrap);
        // The metric weight's format names two arguments more than it is given: they come out empty.
        EXPECT_EQ(Value("WEIGHT"), c.mWeight);
        // Torque is read from an object of its own on the screen, not from the list of rows that
        // Value searches.
        EXPECT_EQ(ScreenText(Find("TORQUE_DATA")), c.mTorque);
        TearDown();
        SetUp();
    }
}

TEST_F(BlueprintSummary, ACarBelowOneHundredFiftyHasNoSeventyToOneFiftyTimeAndModeNoneGetsTheSpeedRows) {
    // The limit includes 150 itself: 149.9 gives N/A and 150.0 gives the time. The last case has
    // no race mode and must still get the rows of the speed mode.
    const struct {
        RaceMode mMode;
        bool mMetric;
        float mTop;
        const char* mLabel;
        const char* mTime;
    } cases[] = {
        {RaceMode::Speed, true, 149.9f, "70-150 KM/H", "N/A"},
        {RaceMode::Speed, false, 149.9f, "70-150 MPH", "N/A"},
        {RaceMode::Any, false, 150.0f, "70-150 MPH", "9.50 s"},
    };
    for (const auto& c : cases) {
        FEBlueprintSummaryStateManager* flow = Begin(c.mMode, c.mMetric);
        flow->Figures().mTopSpeed = c.mTop;
        // The time is filled in for every case, so an N/A can come only from the top speed and not
        // from a missing time.
        flow->Figures().mTime70to150 = 9.5f;
        Construct();
        EXPECT_EQ(Value(c.mLabel), c.mTime) << c.mTop;
        EXPECT_NE(Value("TOP SPEED"), "<no row>");
        TearDown();
        SetUp();
    }
}

TEST_F(BlueprintSummary, UpToTenRowsTheRowsScrollerStaysOffFromElevenItIsOn) {
    Open(FEBlueprintSummary::kPackage);
    FEBlueprintSummary* screen = FEBlueprintSummary::mInstance;
    ASSERT_NE(screen, nullptr);
    // The order matters: the empty list comes after the eleven rows, so it also shows that a
    // scroller once turned on is turned off again.
    const struct {
        size_t mRows;
        const char* mSent;
        const char* mNotSent;
    } cases[] = {{10, "STATS_OFF", "STATS_ON"}, {11, "STATS_ON", "STATS_OFF"}, {0, "STATS_OFF", "STATS_ON"}};
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<bpsRow>> rows;
        for (size_t i = 0; i < c.mRows; ++i) rows.push_back(std::make_unique<bpsRow>("LABEL", "VALUE"));
        // Drops the messages of opening or of the previous case, so that both checks below speak
        // of this Refresh alone.
        TakeQueued();
        screen->Refresh(rows);
        const std::vector<u32> sent = TakeQueued();
        EXPECT_NE(std::find(sent.begin(), sent.end(), FEHashUpper(c.mSent)), sent.end()) << c.mRows;
        EXPECT_EQ(std::find(sent.begin(), sent.end(), FEHashUpper(c.mNotSent)), sent.end()) << c.mRows;
    }
    // The last Refresh had no rows, so this text was written by the eleven-row pass and the empty
    // list did not blank it.
    EXPECT_EQ(ScreenText(Find("DATA_11")), "VALUE") << "an eleventh row is shown";
}

// ---- Cars and blueprints ----

DALBlueprintInfo BlueprintSlot(const char* name, bool active, bool used, bool locked) {
    // Zeroing the whole record first gives the name its terminator, as the copy below leaves the
    // last name byte alone, and clears the bytes that are not set here.
    DALBlueprintInfo b{};
    std::strncpy(reinterpret_cast<char*>(b.mBytes), name, DALBlueprintInfo::kNameBytes - 1);
    b.mBytes[DALBlueprintInfo::kActiveByte] = active;
    b.mBytes[DALBlueprintInfo::kUsedByte] = used;
    b.mBytes[DALBlueprintInfo::kLockedByte] = locked;
    return b;
}

// Fixture for screens that list cars from the database. AddCar fills the database and the
// blueprint slots, and Screen then opens the package with a hook that answers name hashes from
// sNames.
class BlueprintGarage : public GarageScreens {
protected:
    // A career car of that mode and name hash, with its three slots.
    u32 AddCar(int mode, u32 name, std::vector<DALBlueprintInfo> slots) {
        FEPlayerCarDB& db = CarDB::ActiveDatabase();
        FECarRecord* car = db.CreateNewCarRecord();
        FECarCustomizationRecord* custom = db.CreateNewCustomizationRecord();
        // The career flag is what makes the car count as the player's own. The hub test below
        // makes a record with the preset flag instead and gets no summary for it.
        car->mFlags = CarDB::kFilterCareer;
        car->mCustomization = custom->GetHandle();
        custom->SetMode(mode);
        // The handle is used directly as an index, so it must be below kNumCarRecords.
        sNames[car->mHandle] = name;
        DALVehicleCommands::ServeBlueprintInfo(car->mHandle, slots);
        return car->mHandle;
    }
    FECarsBlueprints* Screen() {
        // The hook goes in before the screen is opened, so that a name asked for while the screen
        // is being built is answered too. The lambda captures nothing, so it can reach the names
        // only because sNames is static. TearDown removes the hook again.
        DALVehicleCommands::gCarTextCalls.mNameHash = [](const FECarRecord& c) { return sNames[c.mHandle]; };
        Open(FECarsBlueprints::kPackage);
        return FECarsBlueprints::sInstance;
    }
    std::vector<u32> MenuOptions(FECarsBlueprints* s) {
        std::vector<u32> out;
        for (int i = 0; i < s->GetMenuItemCount(); ++i) out.push_back(s->GetMenuItem(i).mOption);
        return out;
    }
    // Not cleared between tests. AddCar writes the entry of each record it creates, so an old name
    // under a reused handle is replaced.
    static inline u32 sNames[CarDB::kNumCarRecords] = {};
};

TEST_F(BlueprintGarage, OneCarHidesTheArrowsAndIgnoresLeftAndRightNoCarStopsTheGarageCar) {
    AddCar(0, 0x11, {BlueprintSlot("A", true, true, false), BlueprintSlot("", false, false, false), BlueprintSlot("", false, false, false)});
    // The garage scene behind the screen, heard through its drawing hook.
    static std::vector<bool> drawn;
    drawn.clear();
    // Puts the garage's hooks back when the test leaves its scope, also when a failed ASSERT
    // returns early. It is declared before the garage, so the garage is destroyed first, while the
    // hooks are still the test's own.
    struct KeepCalls {
        FeGarageMain::Calls mSaved = FeGarageMain::sCalls;
        ~KeepCalls() { FeGarageMain::sCalls = mSaved; }
    } keep;
    // The lambda can use the drawn list without a capture because that list is static; it is
    // cleared above since it outlives the test body.
    FeGarageMain::sCalls.mSetCarRendering = [](bool on) { drawn.push_back(on); };
    FeGarageMain garage;
    FECarsBlueprints* s = Screen();
    ASSERT_NE(s, nullptr);
    s->SetCarFilter(FECarsBlueprints::kAllModes, 0);
    ASSERT_EQ(s->GetNumCars(), 1);
    // Exactly one call, with true: showing the car must turn drawing on once and not switch it
    // back and forth.
    EXPECT_EQ(drawn, std::vector<bool>{true});
    EXPECT_TRUE(Runs("LEFT_ARROW", "HIDE"));
    EXPECT_TRUE(Runs("RIGHT_ARROW", "HIDE"));
    s->ScrollCar(1);
    s->ScrollCar(-1);
    EXPECT_EQ(s->GetCurrentCar(), 0);
    EXPECT_FALSE(IsQueued(FEHashUpper("NO_BLUEPRINT")));
    // The one car has mode 0, so filter 2 leaves the list empty. This is the change that queues
    // NO_BLUEPRINT and turns the drawing off.
    s->SetCarFilter(2, 0); // no drag car
    EXPECT_EQ(s->GetNumCars(), 0);
    EXPECT_TRUE(IsQueued(FEHashUpper("NO_BLUEPRINT")));
    EXPECT_EQ(drawn, (std::vector<bool>{true, false})) << "the garage car is no longer drawn";
}

TEST_F(BlueprintGarage, TheFilterTurnsThroughAllModesThenEachModeAndBack) {
    FECarsBlueprints* s = Screen();
    ASSERT_NE(s, nullptr);
    // The filters run from 0 to 4, with 4 for all modes, and turning wraps at both ends: from 4
    // forward to 0, from 0 back to 4.
    const struct {
        int mFrom, mDirection, mTo;
    } cases[] = {{4, -1, 3}, {0, -1, 4}, {4, 1, 0}, {3, 1, 4}, {1, 1, 2}};
    for (const auto& c : cases) {
        s->SetCarFilter(c.mFrom, 0);
        s->ScrollCarFilter(c.mDirection);
        EXPECT_EQ(s->GetCarFilter(), c.mTo) << c.mFrom << " by " << c.mDirection;
    }
    // A filter set directly is brought into range as well: -1 becomes 4 and 5 becomes 0.
    // kKeepFilter is an exception that leaves the filter as it was.
    s->SetCarFilter(-1, 0);
    EXPECT_EQ(s->GetCarFilter(), 4) << "below 0 is all modes";
    s->SetCarFilter(5, 0);
    EXPECT_EQ(s->GetCarFilter(), 0) << "above 4 is grip";
    s->SetCarFilter(FECarsBlueprints::kKeepFilter, 0);
    EXPECT_EQ(s->GetCarFilter(), 0);
}

TEST_F(BlueprintGarage, TheMenuOffersEditOnlyForAnUnlockedSlotOfAnEditableCarAndCopyByTheUsedSlots) {
    using O = FECarsBlueprints::Option;
    const DALBlueprintInfo active = BlueprintSlot("A", true, true, false), used = BlueprintSlot("B", false, true, false),
                           locked = BlueprintSlot("L", true, true, true), unused = BlueprintSlot("", false, false, false);
    // Three things decide the options. Edit needs a slot that is not locked and a car whose name
    // is not in kNoEditCars. One used slot gives kOptionCopyOnly, while two give kOptionCopy.
    // Activate is offered for the used slot that is not the active one, so the second case has it
    // and the first, with its active slot selected, does not.
    const struct {
        const char* mName;
        u32 mCarName;
        std::vector<DALBlueprintInfo> mSlots;
        int mSelect;
        std::vector<u32> mOptions;
    } cases[] = {
        {"one used slot", 0x11, {active, unused, unused}, 0, {O::kOptionEdit, O::kOptionSummary, O::kOptionCopyOnly}},
        {"two used, the inactive one", 0x11, {active, used, unused}, 1,
         {O::kOptionEdit, O::kOptionSummary, O::kOptionCopy, O::kOptionActivate}},
        {"a locked slot", 0x11, {locked, used, unused}, 0, {O::kOptionSummary, O::kOptionCopy}},
        {"a car that may not be edited", FECarsBlueprints::kNoEditCars[0], {active, unused, unused}, 0,
         {O::kOptionSummary, O::kOptionCopyOnly}},
        {"the other such car", FECarsBlueprints::kNoEditCars[1], {active, unused, unused}, 0,
         {O::kOptionSummary, O::kOptionCopyOnly}},
    };
    for (const auto& c : cases) {
        // TearDown empties the database after each case, so this is the only car and the filter
        // for all modes shows it.
        AddCar(0, c.mCarName, c.mSlots);
        FECarsBlueprints* s = Screen();
        ASSERT_NE(s, nullptr);
        s->SetCarFilter(FECarsBlueprints::kAllModes, 0);
        // The slot is selected before the menu is shown, because the options depend on the
        // selected slot.
        s->RefreshBlueprintList(c.mSelect);
        s->SetMenuVisible(true);
        EXPECT_EQ(MenuOptions(s), c.mOptions) << c.mName;
        TearDown();
        SetUp();
    }
}

TEST_F(BlueprintGarage, AcceptOnADisabledItemDoesNothingOnAnEnabledOneChoosesItsOption) {
    AddCar(0, 0x11, {BlueprintSlot("A", true, true, false), BlueprintSlot("", false, false, false), BlueprintSlot("", false, false, false)});
    FECarsBlueprints* s = Screen();
    ASSERT_NE(s, nullptr);
    s->SetCarFilter(FECarsBlueprints::kAllModes, 0);
    s->SetMenuVisible(true);
    // Stands in as the root state manager and notes what it is told. Option and button are packed
    // into one number, option * 100 + button, so a single comparison checks both.
    struct Root : FEStateManager {
        Root() : FEStateManager(nullptr) {}
        void Start() override {}
        void HandleOptionSelected(u32 option, int button) override { mHeard.push_back(int(option) * 100 + button); }
        std::vector<int> mHeard;
    } root;
    FEStateManager* before = FEStateManager::GetRoot();
    FEStateManager::SetRoot(&root);
    // The menu for this car is edit, summary, copy; one step down selects index 1, the item that
    // is disabled and enabled below.
    s->ScrollMenu(1); // the summary
    s->SetMenuItemEnabled(1, false);
    s->NotificationMessage(FEHashUpper("PAD_ACCEPT"), nullptr, 0, 0);
    EXPECT_TRUE(root.mHeard.empty());
    s->SetMenuItemEnabled(1, true);
    s->NotificationMessage(FEHashUpper("PAD_ACCEPT"), nullptr, 0, 0);
    // One entry in the list also proves that the earlier press on the disabled item was not kept
    // and delivered later.
    EXPECT_EQ(root.mHeard, std::vector<int>{int(FECarsBlueprints::kOptionSummary) * 100 + 14});
    FEStateManager::SetRoot(before);
}

TEST_F(BlueprintGarage, DamageFillsThatManyBarsAndLevelZeroOnlyHidesTheMeter) {
    FECarsBlueprints* s = Screen();
    ASSERT_NE(s, nullptr);
    // The three calls build on one another. Level 2 fills two bars and shows the meter, 7 is
    // unknown and leaves the bars alone, and 0 hides the meter while the second bar stays filled
    // from the first call.
    s->SetDamageLevel(2);
    EXPECT_TRUE(Runs("DAMAGE_BAR_1", "FILLED"));
    EXPECT_TRUE(Runs("DAMAGE_BAR_2", "FILLED"));
    EXPECT_TRUE(Runs("DAMAGE_BAR_3", "UNFILLED"));
    EXPECT_TRUE(Runs("DAMAGE_METER_GROUP", "SHOW"));
    s->SetDamageLevel(7);
    EXPECT_TRUE(Runs("DAMAGE_BAR_3", "UNFILLED")) << "an unknown level leaves the bars";
    s->SetDamageLevel(0);
    EXPECT_TRUE(Runs("DAMAGE_METER_GROUP", "HIDE"));
    EXPECT_TRUE(Runs("DAMAGE_BAR_2", "FILLED")) << "level 0 changes nothing else";
    EXPECT_FALSE(s->IsDownloadedBlueprint());
    EXPECT_FALSE(s->IsMaxDLCBlueprints());
}

TEST_F(BlueprintGarage, TheHubsCarActionsOpenTheSummaryOfTheCareerCarsActiveBlueprintOnly) {
    const DALBlueprintInfo active = BlueprintSlot("A", true, true, false), used = BlueprintSlot("B", false, true, false);
    // The active blueprint is put in the middle slot, so the BLUEPRINT_1 expected at the end
    // cannot come from simply taking the first slot. Mode 2 is the Drag checked with it.
    const u32 withActive = AddCar(2, 0x11, {used, active, used});
    const u32 withoutActive = AddCar(0, 0x12, {used, used, used});
    FECarRecord* preset = CarDB::ActiveDatabase().CreateNewCarRecord();
    preset->mFlags = CarDB::kFilterPresets; // not a car the player may customise
    // The preset has an active blueprint, so its flags are the only reason left to refuse it.
    DALVehicleCommands::ServeBlueprintInfo(preset->mHandle, {active, used, used});
    EXPECT_EQ(FEBlueprintSummaryStateManager::CreateForCareerCar(nullptr), nullptr) << "no career car";
    for (u32 handle : {withoutActive, preset->mHandle}) {
        gTheDALManager.ServeInt(DALCareer::kCar, int(handle));
        EXPECT_EQ(FEBlueprintSummaryStateManager::CreateForCareerCar(nullptr), nullptr) << handle;
    }
    gTheDALManager.ServeInt(DALCareer::kCar, int(withActive));
    // The caller owns the flow that is returned; the unique_ptr frees it at the end of the test.
    std::unique_ptr<FEBlueprintSummaryStateManager> flow(FEBlueprintSummaryStateManager::CreateForCareerCar(nullptr));
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->GetBlueprint(), BLUEPRINT_1);
    EXPECT_EQ(flow->GetRaceMode(), RaceMode::Drag);
}

TEST_F(BlueprintGarage, TwoLiveScreensEachClearTheirOwnInstanceWhenTheyGo) {
    Open(FECarsBlueprints::kPackage);
    FECarsBlueprints* first = FECarsBlueprints::sInstance;
    ASSERT_NE(first, nullptr);
    ScreenConstructorData data{FECarsBlueprints::kPackage, nullptr, 0};
    // Built directly and not through the package, so popping the package does not touch it and the
    // test has to delete it. With sInstance already taken, it registers itself as sInstance2.
    auto* second = new FECarsBlueprints(&data);
    EXPECT_EQ(FECarsBlueprints::sInstance2, second);
    // The first goes while the second lives: the first's pointer goes, not the second's.
    cFEng::Get().QueuePackagePop(1);
    // The pop is only queued, and the engine has to be serviced before the first screen is gone.
    cFEng::Get().Service(0);
    cFEng::Get().Service(0);
    EXPECT_EQ(FECarsBlueprints::sInstance, nullptr);
    EXPECT_EQ(FECarsBlueprints::sInstance2, second);
    delete second;
    EXPECT_EQ(FECarsBlueprints::sInstance2, nullptr);
}

// ---- Car screens ----

TEST_F(GarageScreens, MyCarsWithoutACarOffersOnePlaceThatReportsNoCarAndARebuildKeepsThePlace) {
    Open(FeMyCarsManager::kPackage);
    // The factory made it: the package's screen is the my-cars screen.
    auto* s = dynamic_cast<FeMyCarsManager*>(FEPackageManager::mInstance->FindScreen(mPackage));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->CountData(), 1);
    // With no car in the database the list still holds one entry, a placeholder whose handle is
    // kNoCar.
    auto* only = static_cast<CarDatum*>(s->GetDatumAt(0));
    EXPECT_EQ(only->mCarHandle, CarDatum::kNoCar);
    EXPECT_EQ(only->mTextHash, FeMyCarsManager::kPlaceholderLogo);
    struct Root : FEStateManager {
        Root() : FEStateManager(nullptr) {}
        void Start() override {}
        void HandleOptionSelected(u32 option, int) override { mHeard.push_back(option); }
        std::vector<u32> mHeard;
    } root;
    FEStateManager* before = FEStateManager::GetRoot();
    FEStateManager::SetRoot(&root);
    // The press is sent straight to the entry, which passes its choice on to the root manager.
    // That is why the recording root is set around this one line.
    only->NotificationMessage(FEHashUpper("PAD_ACCEPT"), nullptr, 0, 0);
    FEStateManager::SetRoot(before);
    EXPECT_EQ(root.mHeard, std::vector<u32>{0xFFFFFFFFu}) << "picking the placeholder reports no car";

    FEPlayerCarDB& db = CarDB::ActiveDatabase();
    // Three career cars and one preset make a list of 3: the preset is left out, and the
    // placeholder goes as soon as there is a real car.
    for (int i = 0; i < 3; ++i) db.CreateNewCarRecord()->mFlags = CarDB::kFilterCareer;
    db.CreateNewCarRecord()->mFlags = 0x10010; // a preset: not listed
    s->RefreshCarList();
    ASSERT_EQ(s->CountData(), 3);
    s->SetInitialPosition(2, -1);
    // The place is set to the last of the three first, since a rebuild that jumped back to the
    // start would go unnoticed at index 0.
    s->RefreshCarList();
    EXPECT_EQ(s->GetCurrentIndex(), 2);
}

TEST_F(GarageScreens, TheCarLotShowsMetricTorqueWithTheSameEngineSpeedAndTheDriveTrainTexts) {
    for (int units : {1, 0}) {
        gTheDALManager.ServeInt(FECarLot::kUnitsOption, units);
        Open(FECarLot::kPackage);
        ASSERT_NE(FECarLot::mInstance, nullptr);
        DALVehicleCommands::GetCarStats stats(0);
        stats.mTorque = 100.0f;
        stats.mTorqueRPM = 4000.0f;
        const unsigned price = 20000, name = 1, logo = 2;
        const int cash = 5;
        const char drive = 3;
        // Marks the drive train string with a label of the test's own. RefreshCarInfo with drive
        // train 3 must leave it, and any write to the string would replace 0x77.
        FE::String::SetLanguageHash(mPackage, 0x8ACE2709, 0x77);
        FECarLot::mInstance->RefreshCarInfo(price, cash, name, logo, drive, stats);
        // The same torque conversion as on the blueprint summary: 100 becomes 135.58 in metric,
        // and the engine speed stays 4,000 in both units.
        EXPECT_EQ(ScreenText(FE::Object::FindObject(mPackage, 0x8ACE270B)), units ? "135.58 Nm @ 4,000" : "100.00 lb-ft @ 4,000");
        EXPECT_EQ(static_cast<FEString*>(FE::Object::FindObject(mPackage, 0x8ACE2709))->mLabelHash, 0x77u)
            << "drive train 3 leaves the car's string";
        // SetDriveTrain writes to a different string from the one marked above, and here the value
        // 3 does have a label.
        FECarLot::mInstance->SetDriveTrain(3);
        EXPECT_EQ(static_cast<FEString*>(FE::Object::FindObject(mPackage, 0x7D7FFAD9))->mLabelHash, 0xDC92EF3Du);
        TearDown();
        SetUp();
    }
}

// The sample package stands each figure in its caption's row: the drive
// train's text beside the fourth caption, the two times beside the last two.
TEST_F(GarageScreens, TheCarLotsFiguresStandInTheirCaptionsRows) {
    Open(FECarLot::kPackage);
    // The captions have consecutive hashes, the figures do not follow their order: the fourth row
    // belongs to 0x8ACE2709, the lowest of the six. The table gives the figures in row order.
    const u32 figures[6] = {0x8ACE270A, 0x8ACE270B, 0x8ACE270C, 0x8ACE2709, 0x8ACE270D, 0x8ACE270E};
    // Starts far above any real position, so the first row passes the check. Y grows downwards, so
    // each later row must have a larger value.
    float lastY = -1e9f;
    for (u32 i = 0; i < 6; ++i) {
        const FEObject* caption = FE::Object::FindObject(mPackage, 0x7767EBC4 + i);
        const FEObject* figure = FE::Object::FindObject(mPackage, figures[i]);
        ASSERT_NE(caption, nullptr) << i;
        ASSERT_NE(figure, nullptr) << i;
        float cx = 0, cy = 0, fx = 0, fy = 0;
        FE::Object::GetCenter(caption, cx, cy);
        FE::Object::GetCenter(figure, fx, fy);
        EXPECT_FLOAT_EQ(fy, cy) << "row " << i;
        EXPECT_LT(cx, fx) << "row " << i << ": the caption on the left";
        EXPECT_GT(cy, lastY) << "row " << i << " below the one before";
        lastY = cy;
    }
}

// The help line carries its own text, which the sample language has.
TEST_F(GarageScreens, TheCarLotsHelpLineReadsInTheSampleEnglish) {
    Open(FECarLot::kPackage);
    const auto* help = static_cast<const FEString*>(FE::Object::FindObject(mPackage, FEHashUpper("HELP_SELECT_TEXT")));
    ASSERT_NE(help, nullptr);
    std::vector<kltools::LocText> english;
    std::string error;
    // The label is looked up in the sample source itself, because the language loaded by SetUp
    // holds just the few texts at the top. The first sample language is taken to be the English
    // one.
    ASSERT_TRUE(kltools::ParseLocSource(kltools::SampleLanguages().front().mGlobal, english, error)) << error;
    const bool found = std::any_of(english.begin(), english.end(), [&](const kltools::LocText& t) {
        return t.mHash == help->mLabelHash && !t.mText.empty();
    });
    EXPECT_TRUE(found) << std::hex << help->mLabelHash;
}

TEST_F(GarageScreens, TheModeChoiceHighlightsTheCarsModeAndGripForNone) {
    Open(FEModeSelectDialog::kPackage);
    FEModeSelectDialog* d = FEModeSelectDialog::mInstance;
    ASSERT_NE(d, nullptr);
    // RaceMode::Any has no button of its own and falls on the grip button.
    const struct {
        RaceMode mMode;
        u32 mButton;
    } cases[] = {{RaceMode::Any, FEModeSelectDialog::kGripButton},
                 {RaceMode::Drag, FEModeSelectDialog::kDragButton},
                 {RaceMode::Drift, FEModeSelectDialog::kDriftButton},
                 {RaceMode::Speed, FEModeSelectDialog::kSpeedButton}};
    for (const auto& c : cases) {
        d->SetCurrentButton(c.mMode);
        EXPECT_EQ(FE::Button::GetCurrentButton(mPackage), FE::Object::FindObject(mPackage, c.mButton)) << int(c.mMode);
    }
}

// ---- Window tints ----

// The tints the list is given: names by part, the seen one pushed for preview.
struct TintCase {
    const char* mName;
    std::vector<u32> mNames; // each part's name text, in list order
    u32 mSeen;               // 0: nothing previewed
    int mInitial;
};

// ListTestTints reads its names from here because it is installed as a plain function and has no
// other way to receive them. It must be filled before the screen is opened.
std::vector<u32> sTintNames;
const DBCarPart kTintHandle = GarageTest::Handle(0x7117, 0);

// Takes the place of the real tint listing. Each part is named after its position, "0", "1" and so
// on, so that two tints with the same name text can still be told apart. The parts are allocated
// here and handed over with the list.
void ListTestTints(bTList<ISelectablePart>& out) {
    for (size_t i = 0; i < sTintNames.size(); ++i) {
        auto* part = new GarageTest::DataPart(kTintHandle, CARSLOTID_WINDOW_TINT, GarageTest::Data(100, 1, sTintNames[i]));
        part->mName = std::to_string(i);
        out.AddTail(part);
    }
}

TEST_F(GarageScreens, TheTintListStartsOnTheFirstTintNamedAsTheOneSeen) {
    // In the last case positions 1 and 2 share the name 0xA3 and the first of them must be chosen.
    // In the second case 0xB7 matches nothing and the list starts at 0.
    const TintCase cases[] = {
        {"the seen tint is the second", {0xA1, 0xA2, 0xA3}, 0xA2, 1},
        {"no listed tint is seen", {0xA1, 0xA2}, 0xB7, 0},
        {"two tints share the seen name", {0xA1, 0xA3, 0xA3}, 0xA3, 1},
    };
    for (const TintCase& c : cases) {
        CarCustomizeManager::ResetForTests();
        sTintNames = c.mNames;
        // The hook and the previewed part are in place before Open, since the screen picks its
        // starting tint while it is being set up.
        FeVisualWindowTint::sListTints = &ListTestTints;
        if (c.mSeen != 0)
            gCarCustomizeManager.PushPart(
                new GarageTest::DataPart(kTintHandle, CARSLOTID_WINDOW_TINT, GarageTest::Data(100, 1, c.mSeen)), 0);
        Open(FeVisualWindowTint::kPackage);
        FeVisualWindowTint* s = FeVisualWindowTint::sInstance;
        ASSERT_NE(s, nullptr) << c.mName;
        auto* current = dynamic_cast<CarPartTextOption*>(s->GetScroller().GetCurrentOption());
        ASSERT_NE(current, nullptr) << c.mName;
        // Compares the position stored in mName and not the tint's name text, which would be the
        // same for both tints in the shared-name case.
        EXPECT_EQ(static_cast<GarageTest::DataPart*>(current->mPart)->mName, std::to_string(c.mInitial)) << c.mName;
        FeVisualWindowTint::sListTints = nullptr;
        CarCustomizeManager::ResetForTests();
        TearDown();
        SetUp();
    }
}

TEST_F(GarageScreens, TheCareerOnlyObjectIsHiddenOutsideACareer) {
    for (const bool career : {false, true}) {
        // Neither lambda captures anything, so the two branches can meet in one function pointer
        // type. The career answer is yes for mode 0 alone, the other is no for every mode.
        CarCustomizeManager::sCalls.mIsGameMode = career ? [](int mode) { return mode == 0; } : [](int) { return false; };
        sTintNames = {0xA1};
        FeVisualWindowTint::sListTints = &ListTestTints;
        Open(FeVisualWindowTint::kPackage);
        const FEObject* careerOnly = FE::Object::FindObject(mPackage, FeVisualWindowTint::kCareerOnlyObject);
        ASSERT_NE(careerOnly, nullptr);
        EXPECT_EQ((careerOnly->mFlags & FE::kFlagHidden) != 0, !career) << career;
        FeVisualWindowTint::sListTints = nullptr;
        // Puts the default hooks back, so the made-up game mode does not reach the next pass or
        // another test.
        CarCustomizeManager::sCalls = CarCustomizeManager::Calls{};
        TearDown();
        SetUp();
    }
}

// ---- The debug car browser's panel ----

TEST_F(GarageScreens, TheDebugPanelStartsWithItsHelpHiddenAndOneToggleListsTheSixCommands) {
    Open(FeDebugCarCustomizeScreen::kPackage);
    FeDebugCarCustomizeScreen* s = FeDebugCarCustomizeScreen::sInstance;
    ASSERT_NE(s, nullptr);
    // The pointer is kept across the toggles, and its flags are read anew at each check.
    const FEObject* panel = FE::Object::FindObject(mPackage, FeDebugCarCustomizeScreen::kHelpPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(s->IsHelpShown());
    EXPECT_TRUE(panel->mFlags & FE::kFlagHidden);
    EXPECT_EQ(ScreenText(FE::Object::FindObject(mPackage, FeDebugCarCustomizeScreen::kHelpToggle)), "Help");
    // The text the package itself brings, seen before any part or ride data has been set.
    EXPECT_EQ(ScreenText(FE::Object::FindObject(mPackage, 0x036DB742)), "CarName");
    s->ToggleHelp();
    EXPECT_FALSE(panel->mFlags & FE::kFlagHidden);
    std::vector<std::string> help;
    // The six help lines have consecutive hashes, so they are read in order from the first.
    for (u32 i = 0; i < 6; ++i) help.push_back(ScreenText(FE::Object::FindObject(mPackage, 0x243F4B37 + i)));
    EXPECT_EQ(help, (std::vector<std::string>{"Hide", "Install Part", "Uninstall Part in Slot", "Free Roam",
                                              "Save to Memcard", "Dump Preset Data"}));
    s->ToggleHelp();
    EXPECT_EQ(ScreenText(FE::Object::FindObject(mPackage, FeDebugCarCustomizeScreen::kHelpToggle)), "Help");
}

TEST_F(GarageScreens, TheDebugPanelShowsPartPlacesAndBadDataForANullText) {
    Open(FeDebugCarCustomizeScreen::kPackage);
    FeDebugCarCustomizeScreen* s = FeDebugCarCustomizeScreen::sInstance;
    ASSERT_NE(s, nullptr);
    // The first two pairs are a place and its total, for the part and for the kit. The null stands
    // where the material name goes and is shown as BAD DATA!, while the preset name is not touched
    // by this call.
    s->RefreshPartData(3, 12, 1, 2, "SPOILER 1", "SPOILER", "SAMPLE", nullptr);
    const auto text = [&](u32 hash) { return ScreenText(FE::Object::FindObject(mPackage, hash)); };
    EXPECT_EQ(text(FeDebugCarCustomizeScreen::kPartPlace), "(3 / 12)");
    EXPECT_EQ(text(FeDebugCarCustomizeScreen::kKitPlace), "(1 / 2)");
    EXPECT_EQ(text(FeDebugCarCustomizeScreen::kPartText), "SPOILER 1");
    EXPECT_EQ(text(FeDebugCarCustomizeScreen::kPartName), "SPOILER");
    EXPECT_EQ(text(FeDebugCarCustomizeScreen::kCarTypeName), "SAMPLE");
    EXPECT_EQ(text(FeDebugCarCustomizeScreen::kMaterialName), "BAD DATA!");
    EXPECT_EQ(text(FeDebugCarCustomizeScreen::kPresetName), "None");
    // Here a null means "leave as it is", unlike in RefreshPartData. The two names are handled
    // apart: the first call changes only the vehicle, the second only the preset.
    s->RefreshPresetRideData("samplecar", nullptr);
    EXPECT_EQ(text(FeDebugCarCustomizeScreen::kVehicleName), "samplecar");
    EXPECT_EQ(text(FeDebugCarCustomizeScreen::kPresetName), "None") << "a null preset name leaves it";
    s->RefreshPresetRideData(nullptr, "p_grip");
    EXPECT_EQ(text(FeDebugCarCustomizeScreen::kVehicleName), "samplecar");
    EXPECT_EQ(text(FeDebugCarCustomizeScreen::kPresetName), "p_grip");
}

} // namespace
