// The colour chooser, the paint screen and the paint flow under a front-end
// manager, on the sample disc's paint package. The hues are paints of the
// test's own handles, without colour attributes: every hue reads as red.
#include "fe/garage/paint_screens.h"

#include "cars/data/car_slots.h"
#include "data/dal_manager.h"
#include "fe/garage/car_customize.h"
#include "fe/garage/garage_test_support.h"
#include "fe/garage/paint_flow.h"
#include "fe/ui/flows/flows_test_support.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "save/cardb/player_car_db.h"
#include "tools/fng/fng_disc_packages.h"
#include "tools/fng/fng_garage_screen_packages.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using GarageTest::Data;
using GarageTest::DataPart;
using GarageTest::Handle;
using WidgetTest::sNow;
using WidgetTest::sSounds;
using PaintFlow = FECustomizePaintStateManager;

// How many hues ListTestHues hands to the next chooser that asks. SetUp puts it back to 4, so a
// test may change it freely.
inline int sHues = 4;

// Stands in for the real paint list through FeColourChooser::sListPaints. Hue i has the handle
// 0x300 + i and the index i, so the test that looks for Handle(0x302, 2) expects the bar at 2.
void ListTestHues(int slot, bTList<ISelectablePart>& out) {
    for (int i = 0; i < sHues; ++i) {
        const DBCarPart hue = Handle(0x300u + u32(i), u16(i));
        out.AddTail(new PaintSelectablePart(&hue, slot));
    }
}

// A chooser that counts its previews.
class CountingChooser : public FeColourChooser {
public:
    explicit CountingChooser(ScreenConstructorData* data)
        : FeColourChooser(data, CARSLOTID_BODY_PAINT_SWATCH, CARSLOTID_BODY_PAINT_GROUP, 0) {}
    // Only counts, so a CountingChooser puts nothing on the preview stack by this call and the
    // chooser tests can look at the bar and the grid alone.
    void UpdatePreviewColour() override { ++mPreviews; }
    int mPreviews = 0;
};

// Sits between the manager and the paint flow. A finished child raises mDone, which is how the
// flow tests tell that the paint flow has really left and not just changed its state.
class ParentFlow : public FEStateManager {
public:
    explicit ParentFlow(FEStateManager* parent) : FEStateManager(parent) {}
    void Start() override {}
    void HandleChildFlowDone(int) override { ++mDone; }
    int mDone = 0;
};

class PaintScreens : public WidgetTest::Fixture {
protected:
    // Starts from FECoreTest::SetUp and then brings up the event system and the front end itself,
    // so that the event queues come from FlowsTest::sHostQueues. The packages are loaded after
    // StartFrontEnd, because writing them needs the engine's type library. Some tests run this
    // again in the middle of a loop, after TearDown.
    void SetUp() override {
        FECoreTest::SetUp();
        EventSys::InitParameters p = EventSys::DefaultParameters();
        p.mAllocator = &FlowsTest::sHostQueues;
        EventSys::Init(&p);
        StartFrontEnd();
        // The front end reads its time from sNow, which Pump moves on, so a test does not depend
        // on the real clock.
        gFEManagerCalls.mRealTimer = [] { return sNow; };
        gFEFlowCalls = FEFlowCalls{};
        // SetUp runs many times in one process, so the manager is only initialised when it is not
        // ready yet.
        if (!gTheDALManager.IsReady()) gTheDALManager.Init();
        std::string error;
        kltools::ChunkWriter w;
        // The dialog package and the paint package each become a chunk of one bundle. The dialog
        // is needed by the flow tests that go back with a kept colour.
        for (const std::string& d : {kltools::FngFeDialogDescription(), kltools::FngGarageScreenDescription(FECustomizePaint::kPackage)}) {
            std::vector<u8> bytes;
            ASSERT_TRUE(kltools::WriteFngFromText(d, cFEng::Get().GetEngine()->mTypeLib, bytes, error)) << error;
            w.Chunk(FEPackageChunk::kPlain, bytes);
        }
        // The bytes stay in a member and not in a local, since LoadChunks is given a pointer into
        // them and the tests go on using the packages after SetUp has returned.
        mBundle = w.Take();
        LoadChunks(reinterpret_cast<bChunk*>(mBundle.data()), int(mBundle.size()), "W.BUN");
        FEManager::SetPlayersJoystickPort(0, 0);
        CarCustomizeManager::ResetForTests();
        CarCustomizeManager::sCalls.mSceneExists = [] { return false; };
        sHues = 4;
        FeColourChooser::sListPaints = &ListTestHues;
        // Without a hook the screen would ask the garage scene, and there is none here. The answer
        // "nothing installed" also keeps the spoiler out of the areas.
        FECustomizePaint::sIsInstalled = [](int) { return false; };
        gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_0);
    }
    // Must leave a state from which SetUp can start again, since looping tests call the pair by
    // hand. Queued events are flushed while the flows are still there, then the root flow goes,
    // and the manager is deleted last and its pointer cleared.
    void TearDown() override {
        FeColourChooser::sListPaints = nullptr;
        FECustomizePaint::sIsInstalled = nullptr;
        gFEFlowCalls = FEFlowCalls{};
        EventSys::Flush(EventSys::kQueueGeneral);
        EventSys::ClearQueues(-1);
        FEStateManager::SetRoot(nullptr);
        CarCustomizeManager::ResetForTests();
        GarageCarLoader::Destroy();
        gTheDALManager.UnserveAll();
        WidgetTest::Fixture::TearDown();
        delete FEManager::mInstance;
        FEManager::mInstance = nullptr;
    }
    // Runs the front end for some frames of a sixtieth of a second. The integer division gives 66
    // ticks a frame, so the default six frames move sNow by 396. The events are flushed after each
    // update, so what one frame queues is handled before the next begins.
    void Pump(int frames = 6) {
        gFEngSystems.mFrameElapsed = [] { return 1.0 / 60.0; };
        for (int i = 0; i < frames; ++i) {
            sNow += 4000 / 60;
            FEManager::mInstance->Update();
            EventSys::Flush(EventSys::kQueueGeneral);
        }
    }
    // Pushes a new ParentFlow with the paint flow below it and pumps until the screen is up. mDone
    // therefore starts at 0 for each flow. The sounds of the start are dropped, so a test finds
    // only those it caused itself.
    PaintFlow* StartFlow(int category) {
        mParent = new ParentFlow(FEManager::mInstance);
        FEManager::mInstance->PushChildManager(mParent, FEManager::kStateMainMenu);
        auto* flow = new PaintFlow(mParent, category);
        mParent->PushChildManager(flow, 0);
        Pump();
        sSounds.clear();
        return flow;
    }
    // The paint package pushed with no paint flow, so no screen of its own: messages to it can be seen.
    void PushPlainPaint() {
        cFEng::Get().QueuePackagePush(FECustomizePaint::kPackage);
        Pump(1);
    }
    // Hands the message straight to the screen with no object and no parameters, so no pumping is
    // needed before the result is checked.
    static void Send(MenuScreen* screen, u32 message) { screen->NotificationMessage(message, nullptr, 0, 0); }
    // Null when the top part is not a group, as with the window tint.
    static GroupSelectablePart* TopGroup() { return dynamic_cast<GroupSelectablePart*>(gCarCustomizeManager.GetTopPart(0)); }
    // The slots in the order the group holds them, so comparisons check the order too. A null
    // group gives an empty list, and the comparison then fails instead of crashing.
    static std::vector<int> Slots(const GroupSelectablePart* g) {
        std::vector<int> slots;
        for (int i = 0; g && i < g->GetNumParts(); ++i) slots.push_back(g->GetPartAt(i)->GetSlotId());
        return slots;
    }
    // A part of that slot in cart 0, carbon or not.
    static void Cart(int slot, bool carbon) {
        // The handle is made from 0x90 plus the slot, so parts for different slots differ. Whether
        // the part is carbon goes into the handle's third argument.
        ShoppingCart::sCarts[0].AddPartToCart(new DataPart(Handle(0x90u + u32(slot), 0, carbon ? 1 : 0), slot, Data(1, 1)),
                                              true);
    }

    ScreenConstructorData mData{FECustomizePaint::kPackage, nullptr, 0};
    // The car being customised in tests without a profile car. The manager is given its address,
    // and TearDown resets the manager while the record still exists.
    FECarCustomizationRecord mRecord;
    ParentFlow* mParent = nullptr;
};

// ---- The chooser ----

TEST_F(PaintScreens, TheHueBarWrapsAtItsEndsAndAnEmptyRangeBecomesZeroToOne) {
    // The bar runs from 0 to 89 in steps of 1. With wrapping, right from 89 gives 0 and left from
    // 0 gives 89; without it both ends hold. The row at 40 shows that wrapping changes nothing in
    // the middle.
    const struct {
        float mValue;
        bool mRight, mWrap;
        float mAfter;
    } cases[] = {
        {89, true, true, 0}, {0, false, true, 89}, {40, true, true, 41}, {89, true, false, 89}, {0, false, false, 0},
    };
    for (const auto& c : cases) {
        SelectSlider bar(nullptr, "COLOURBAR", 0, 89, 1, c.mValue, c.mWrap, 40.0f);
        bar.Update(c.mRight ? ChooserMsg().mRight : ChooserMsg().mLeft);
        EXPECT_EQ(bar.GetCurrentValue(), c.mAfter) << c.mValue << (c.mRight ? " right" : " left");
    }
    // Minimum and maximum are both 5, so the range has no width and is replaced by 0 to 1. The
    // start value 5 lies above that and ends at 1.
    SelectSlider flat(nullptr, "COLOURBAR", 5, 5, 1, 5, true, 40.0f);
    EXPECT_EQ(flat.GetMinimum(), 0.0f);
    EXPECT_EQ(flat.GetMaximum(), 1.0f);
    EXPECT_EQ(flat.GetCurrentValue(), 1.0f) << "clamped into the new range";
}

// The bar's maximum is the index of the last kept hue: 95 listed hues keep 90 and give 89, and 3
// give 2. With no hue at all the bar falls back to the range 0 to 1, so it still moves, but the
// selected colour has no valid part.
TEST_F(PaintScreens, TheHueListKeepsNinetyAndTheBarStopsAtTheLastListedHue) {
    const struct {
        int mListed, mKept;
        float mMaximum;
    } cases[] = {{95, 90, 89}, {90, 90, 89}, {3, 3, 2}, {0, 0, 1}};
    for (const auto& c : cases) {
        sHues = c.mListed;
        CountingChooser chooser(&mData);
        EXPECT_EQ(chooser.GetHueCount(), c.mKept) << c.mListed;
        EXPECT_EQ(chooser.GetBar().GetMaximum(), c.mMaximum) << c.mListed;
        EXPECT_EQ(chooser.GetHue(c.mKept), nullptr) << "past the list nothing is read";
        // Stepping right from the last hue comes round to the first.
        chooser.GetBar().SetValue(c.mMaximum);
        Send(&chooser, ChooserMsg().mRight);
        EXPECT_EQ(chooser.GetBar().GetCurrentValue(), 0.0f) << c.mListed;
        EXPECT_EQ(chooser.GetSelectedColour().mPart.IsValid(), c.mKept > 0) << c.mListed;
    }
}

TEST_F(PaintScreens, UpFromTheTopRowGoesToTheBarAndDownFromTheBarToSwatchZero) {
    // The grid is 14 swatches wide, so down from swatch 1 gives 15 and up from 15 gives 1 again.
    // Up from swatch 1, in the top row, moves to the bar and forgets the column: coming down later
    // starts at 0, not at 1.
    CountingChooser chooser(&mData);
    ASSERT_TRUE(chooser.IsOnBar()) << "the chooser starts on the bar";
    const struct {
        u32 mMessage;
        bool mOnBar;
        int mSwatch;
        int mSound; // -1: none of the chooser's own
    } steps[] = {
        {ChooserMsg().mDown, false, 0, 5},
        {ChooserMsg().mRight, false, 1, -1},
        {ChooserMsg().mDown, false, 15, -1},
        {ChooserMsg().mUp, false, 1, -1}, // from row 1 the grid moves
        {ChooserMsg().mUp, true, 0, 6},   // from row 0 to the bar, the grid back at 0
        {ChooserMsg().mUp, true, 0, 21},  // nothing above the bar
        {ChooserMsg().mRight, true, 0, 8},
        {ChooserMsg().mDown, false, 0, 5}, // always swatch 0
    };
    for (const auto& s : steps) {
        // Cleared before each step, so a sound found afterwards belongs to that step and not to an
        // earlier one.
        sSounds.clear();
        Send(&chooser, s.mMessage);
        EXPECT_EQ(chooser.IsOnBar(), s.mOnBar) << std::hex << s.mMessage;
        EXPECT_EQ(chooser.GetCurrentIndex(), s.mSwatch) << std::hex << s.mMessage;
        // Steps marked -1 are not checked for sounds. The others only need their sound to be among
        // those played.
        if (s.mSound >= 0) {
            EXPECT_NE(std::find(sSounds.begin(), sSounds.end(), s.mSound), sSounds.end()) << s.mSound;
        }
    }
    // Only one of the steps presses right while the bar has the focus. The earlier right press
    // went to the grid.
    EXPECT_EQ(chooser.GetBar().GetCurrentValue(), 2.0f) << "right on the bar moved the hue";
}

TEST_F(PaintScreens, AColourSelectsItsSwatchAndOtherwiseTheNearestSaturationAndBrightness) {
    CountingChooser chooser(&mData);
    FeCust::ColourPartData colour;
    // The swatch index is saturation + 14 * brightness, here 3 + 14 * 2 = 31. The picked colour
    // has to give the same two numbers back.
    colour.mSaturation = 3, colour.mBrightness = 2;
    chooser.BuildSVPalette(0, &colour, -1, -1);
    EXPECT_EQ(chooser.GetCurrentIndex(), 31);
    const FeCust::ColourPartData picked = chooser.GetSelectedColour();
    EXPECT_EQ(picked.mSaturation, 3);
    EXPECT_EQ(picked.mBrightness, 2);
    // Without a colour the two fractions are matched to the nearest swatch. Both fall from 1, by
    // 1/14 for each column and by 1/9 for each row, so these targets lie at column 5 of row 4,
    // which is index 61.
    chooser.BuildSVPalette(0, nullptr, 1.0f - 5.0f / 14.0f, 1.0f - 4.0f / 9.0f);
    EXPECT_EQ(chooser.GetCurrentIndex(), 5 + 14 * 4);
    chooser.BuildSVPalette(0, nullptr, -1, -1);
    EXPECT_EQ(chooser.GetCurrentIndex(), 0) << "no target: the first swatch";
    // The colour alone would select swatch 31. With the hue -1 the call leaves the index where the
    // call before had put it.
    chooser.BuildSVPalette(-1, &colour, -1, -1);
    EXPECT_EQ(chooser.GetCurrentIndex(), 0) << "no hue: the grid stays";
    // A colour of a listed hue puts the bar on it and the grid on its swatch.
    colour.mPart = Handle(0x302, 2);
    // The last column of the last row: 13 + 14 * 8 = 125, the highest index of the 126 swatches.
    colour.mSaturation = 13, colour.mBrightness = 8;
    chooser.Setup(&colour, -1, -1, -1);
    EXPECT_FALSE(chooser.IsOnBar());
    EXPECT_EQ(chooser.GetBar().GetCurrentValue(), 2.0f);
    EXPECT_EQ(chooser.GetCurrentIndex(), 125);
}

TEST_F(PaintScreens, AToggleOfOneEntryHidesItselfAndIgnoresTheTriggers) {
    // The toggle's hide and show messages go to the paint package, so it has to be pushed before
    // IsQueued can find them.
    PushPlainPaint();
    const u32 hide = FEHashUpper("HIDE_CATEGORY"), show = FEHashUpper("SHOW_CATEGORY");
    const ColourChooserMessages& m = ChooserMsg();
    FEButtonMultiToggle one(FEButtonMultiToggle::kCategoryToggleId, true, 0);
    one.SetPackage(FECustomizePaint::kPackage);
    one.SetHashArray(nullptr, 0);
    EXPECT_FALSE(IsQueued(hide) || IsQueued(show)) << "an empty array leaves the toggle untouched";
    EXPECT_EQ(one.GetCurrentHash(), 0u);
    const u32 single = 0x111;
    one.SetHashArray(&single, 1);
    EXPECT_TRUE(IsQueued(hide));
    EXPECT_FALSE(IsQueued(show));
    // With a single entry there is nothing to step to, so Act refuses all four messages and the id
    // stays.
    for (u32 trigger : {m.mLTrigger, m.mRTrigger, m.mButton0, m.mButton1}) EXPECT_FALSE(one.Act(nullptr, trigger));
    EXPECT_EQ(one.GetCurrentHash(), single);

    const u32 three[] = {0x1, 0x2, 0x3};
    FEButtonMultiToggle toggle(FEButtonMultiToggle::kCategoryToggleId, true, 0);
    toggle.SetPackage(FECustomizePaint::kPackage);
    toggle.SetHashArray(three, 3);
    EXPECT_TRUE(IsQueued(show));
    const struct {
        u32 mMessage;
        // The toggle starts at 0x1. The left trigger wraps back to 0x3 and the right one wraps on
        // to 0x1; buttons 1 and 0 step forward and back in the same way. Up is not a message of
        // the toggle and leaves it alone.
        u32 mAfter;
    } steps[] = {{m.mLTrigger, 0x3}, {m.mRTrigger, 0x1}, {m.mButton1, 0x2}, {m.mButton0, 0x1}, {m.mUp, 0x1}};
    for (const auto& s : steps) {
        toggle.Act(nullptr, s.mMessage);
        EXPECT_EQ(toggle.GetCurrentHash(), s.mAfter) << std::hex << s.mMessage;
    }
    EXPECT_FALSE(toggle.SetToHash(0x9));
    EXPECT_EQ(toggle.GetCurrentHash(), 0x1u) << "an id not listed leaves it";
    EXPECT_TRUE(toggle.SetToHash(0x3));
    EXPECT_EQ(toggle.GetCurrentHash(), 0x3u);
}

// ---- The paint screen ----

TEST_F(PaintScreens, CarbonPartsAndTheSpoilerDecideTheBodyAreasOffered) {
    using P = FECustomizePaint;
    // Carbon parts cannot be painted, so with a carbon hood, bumpers and skirt in the cart only
    // the body is left. The spoiler depends on sIsInstalled instead and is offered once a part is
    // fitted. The screen works out its areas when it is made, so the cart and the hook must be
    // ready before that.
    const struct {
        const char* mWhat;
        bool mCarbon, mSpoiler;
        std::vector<u32> mAreas;
    } cases[] = {
        {"plain", false, false, {P::kAreaBody, P::kAreaHood, P::kAreaBumperFront, P::kAreaBumperRear, P::kAreaSkirts}},
        {"carbon", true, false, {P::kAreaBody}},
        {"carbon with a spoiler", true, true, {P::kAreaBody, P::kAreaSpoiler}},
    };
    for (const auto& c : cases) {
        CarCustomizeManager::ResetForTests();
        gCarCustomizeManager.ActivateForRecord(&mRecord, 1, BLUEPRINT_0);
        for (int slot : {CARSLOTID_HOOD, CARSLOTID_BUMPER_FRONT, CARSLOTID_BUMPER_REAR, CARSLOTID_SKIRT_LEFT})
            Cart(slot, c.mCarbon);
        // The hook is a plain function pointer, so its lambda may not capture. A static local can
        // be read without a capture and still follows the table.
        static bool sSpoiler;
        sSpoiler = c.mSpoiler;
        FECustomizePaint::sIsInstalled = [](int slot) { return slot == CARSLOTID_SPOILER && sSpoiler; };
        FECustomizePaint screen(&mData, CARSLOTID_BODY_PAINT_SWATCH, CARSLOTID_BODY_PAINT_GROUP);
        EXPECT_EQ(screen.GetAreaToggle().GetHashes(), c.mAreas) << c.mWhat;
        EXPECT_EQ(screen.GetFilterHash(), P::kAreaBody) << c.mWhat;
        EXPECT_EQ(screen.GetSwatchSlot(), CARSLOTID_BODY_PAINT_SWATCH) << c.mWhat;
        EXPECT_EQ(screen.GetCategoryToggle().GetCount(), 7) << c.mWhat;
    }
    // The wheels offer three spoke areas, the tint its one.
    FECustomizePaint wheels(&mData, CARSLOTID_WHEEL_PAINT_SWATCH, CARSLOTID_WHEEL_PAINT_GROUP);
    EXPECT_EQ(wheels.GetAreaToggle().GetHashes(),
              (std::vector<u32>{P::kAreaSpokesFront, P::kAreaSpokesRear, P::kAreaSpokesAll}));
    // The swatch slot comes from the selected area, here the front spokes, and not from the slot
    // the screen was made with.
    EXPECT_EQ(wheels.GetSwatchSlot(), CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH);
}

TEST_F(PaintScreens, TheHoodColouredAfterAKeptBodyJoinsItsGroupAndLeavesWithTheArea) {
    // Making the screen is enough to preview the first area: no message is sent before the group
    // is checked.
    FECustomizePaint screen(&mData, CARSLOTID_BODY_PAINT_SWATCH, CARSLOTID_BODY_PAINT_GROUP);
    EXPECT_EQ(Slots(TopGroup()), (std::vector<int>{CARSLOTID_BODY_PAINT_SWATCH})) << "the body previewed in its group";
    auto* body = dynamic_cast<PaintSelectablePart*>(TopGroup()->GetPartAt(0));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetSecondarySlot(), CARSLOTID_SIDE_MIRROR_PAINT_SWATCH) << "the mirrors take the body's colour";
    EXPECT_EQ(TopGroup()->CartComparisonValue(), CarCustomizeManager::kBodyPaintGroup);
    // Kept (what the flow's button 5 does): the next area adds to the group.
    screen.BackupColour();
    // With the body backed up and this flag set, changing the area keeps the body's part in the
    // group. The hood is then added behind it.
    screen.SetRevertToBackup(true);
    Send(&screen, ChooserMsg().mButton1);
    EXPECT_EQ(screen.GetFilterHash(), FECustomizePaint::kAreaHood);
    EXPECT_EQ(Slots(TopGroup()), (std::vector<int>{CARSLOTID_BODY_PAINT_SWATCH, CARSLOTID_HOOD_PAINT_SWATCH}));
    EXPECT_FALSE(screen.GetRevertToBackup()) << "a new area's colour is undone on leaving";
    auto* hood = dynamic_cast<PaintSelectablePart*>(TopGroup()->GetPart(CARSLOTID_HOOD_PAINT_SWATCH));
    ASSERT_NE(hood, nullptr);
    // Only the body carries a second slot, for the mirrors; the hood's part colours nothing but
    // the hood.
    EXPECT_EQ(hood->GetSecondarySlot(), GarageKeys::kNoSlot);
    // A new swatch for the hood replaces its part, the group keeps two.
    Send(&screen, ChooserMsg().mDown);
    Send(&screen, ChooserMsg().mRight);
    EXPECT_EQ(Slots(TopGroup()), (std::vector<int>{CARSLOTID_BODY_PAINT_SWATCH, CARSLOTID_HOOD_PAINT_SWATCH}));
    // Back to the body: the hood's colour goes again.
    Send(&screen, ChooserMsg().mButton0);
    // The hood was never kept, so stepping back takes its part out again while the kept body
    // stays. The stack still holds one entry, because the body areas share a single group.
    EXPECT_EQ(screen.GetFilterHash(), FECustomizePaint::kAreaBody);
    EXPECT_EQ(Slots(TopGroup()), (std::vector<int>{CARSLOTID_BODY_PAINT_SWATCH}));
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 1);
}

TEST_F(PaintScreens, TheAllSpokesAreaPushesOneGroupWithTheRearEquivalent) {
    FECustomizePaint screen(&mData, CARSLOTID_WHEEL_PAINT_SWATCH, CARSLOTID_WHEEL_PAINT_GROUP);
    // The screen has already previewed its first area, so the stack is compared with this count
    // and not with a fixed number.
    const int before = gCarCustomizeManager.GetPreviewStackSize(0);
    Send(&screen, ChooserMsg().mButton1);
    Send(&screen, ChooserMsg().mButton1);
    // Two steps forward lead from the front spokes over the rear ones to all spokes.
    ASSERT_EQ(screen.GetFilterHash(), FECustomizePaint::kAreaSpokesAll);
    EXPECT_TRUE(screen.GetGroupPushed());
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), before + 1) << "its own group on top";
    EXPECT_EQ(TopGroup()->CartComparisonValue(), CarCustomizeManager::kRimPaintGroup);
    EXPECT_EQ(Slots(TopGroup()),
              (std::vector<int>{CARSLOTID_WHEEL_SPOKE_REAR_PAINT_SWATCH, CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH}));
    // Another swatch keeps the one group, both spokes recoloured.
    Send(&screen, ChooserMsg().mDown);
    Send(&screen, ChooserMsg().mRight);
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), before + 1);
    EXPECT_EQ(TopGroup()->GetNumParts(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* p = static_cast<PaintSelectablePart*>(TopGroup()->GetPartAt(i));
        // Down goes from the bar to swatch 0 and right to swatch 1, which is saturation 1 in the
        // top row. Both parts must show it, so neither spoke may keep the former colour.
        EXPECT_EQ(p->GetSaturation(), 1) << i;
    }
    // Leaving the area takes the pushed group off again.
    Send(&screen, ChooserMsg().mButton1);
    EXPECT_FALSE(screen.GetGroupPushed());
    // The third step wraps round to the front spokes, and the flag has to drop together with the
    // group it stands for.
    EXPECT_EQ(screen.GetFilterHash(), FECustomizePaint::kAreaSpokesFront);
}

TEST_F(PaintScreens, TheWindowTintHasOneAreaAndItsTriggersChangeNothing) {
    PushPlainPaint();
    // The group slot makes this the tint screen, although the swatch slot passed in is the body's.
    FECustomizePaint tint(&mData, CARSLOTID_BODY_PAINT_SWATCH, CARSLOTID_WINDOW_TINT);
    EXPECT_TRUE(IsQueued(FEHashUpper("HIDE_CATEGORY")));
    EXPECT_EQ(tint.GetAreaToggle().GetHashes(), (std::vector<u32>{FECustomizePaint::kAreaWindowTint}));
    EXPECT_EQ(tint.GetSwatchSlot(), CARSLOTID_WINDOW_TINT_SWATCH);
    ISelectablePart* top = gCarCustomizeManager.GetTopPart(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetSlotId(), CARSLOTID_WINDOW_TINT_SWATCH) << "the tint previews alone, in no group";
    Send(&tint, ChooserMsg().mButton1);
    Send(&tint, ChooserMsg().mRTrigger);
    EXPECT_EQ(tint.GetFilterHash(), FECustomizePaint::kAreaWindowTint);
}

TEST_F(PaintScreens, AnAreaMissingFromTheTableHasNoSlotAndShowsNothing) {
    const FECustomizePaint::AreaSlots missing = FECustomizePaint::LookUpArea(0x1234);
    EXPECT_EQ(missing.mSwatchSlot, GarageKeys::kNoSlot);
    EXPECT_EQ(missing.mGroupSlot, GarageKeys::kNoSlot);
    EXPECT_EQ(FECustomizePaint::LookUpArea(0).mSwatchSlot, GarageKeys::kNoSlot) << "nor does the id 0";
    FECustomizePaint screen(&mData, CARSLOTID_BODY_PAINT_SWATCH, CARSLOTID_BODY_PAINT_GROUP);
    // The constructor has already previewed the body. With the stack emptied, a count of 0 after
    // RefreshSlot proves that the unknown area added nothing.
    gCarCustomizeManager.ClearPreviewPartStack(0);
    const u32 unknown = 0x1234;
    // This only changes the toggle's list. RefreshSlot must follow, since it looks the slots up
    // for the new area.
    screen.SetFilterHashes(&unknown, 1);
    screen.RefreshSlot();
    EXPECT_EQ(screen.GetSwatchSlot(), GarageKeys::kNoSlot);
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0) << "nothing previewed";
    const DBCarPart hue = Handle(0x300, 0);
    PaintSelectablePart nowhere(&hue, missing.mSwatchSlot);
    EXPECT_FALSE(nowhere.Install(&mRecord, BLUEPRINT_0)) << "nor installed";
}

// ---- The paint flow ----

TEST_F(PaintScreens, TheFlowReportsItsPaintModeOnlyWhileItsScreenIsUp) {
    const struct {
        int mCategory;
        int mMode;
    } cases[] = {{PaintFlow::kBodyPaint, 19}, {PaintFlow::kRimPaint, 20}, {PaintFlow::kWindowTint, 21}};
    for (const auto& c : cases) {
        // A flow that was never started still has the state of its category, so the mode can be
        // asked without a screen. Modes 17 to 22 include a neighbour or more on both sides, to
        // show that each category answers to exactly one.
        PaintFlow flow(nullptr, c.mCategory);
        for (int mode = 17; mode <= 22; ++mode) EXPECT_EQ(flow.HandleIsGameMode(mode), mode == c.mMode) << mode;
    }
    PaintFlow* flow = StartFlow(PaintFlow::kBodyPaint);
    ASSERT_NE(FECustomizePaint::sInstance, nullptr) << "the factory made the body screen";
    EXPECT_EQ(FECustomizePaint::sInstance->mSlots[1], CARSLOTID_BODY_PAINT_GROUP);
    EXPECT_TRUE(flow->IsGameMode(19));
    // Keeping the colour first is what makes back open the dialog; without it the flow would leave
    // at once.
    flow->HandlePadButton(5);
    flow->HandlePadBack();
    Pump();
    ASSERT_EQ(flow->GetCurrentState(), PaintFlow::kStateDropDialog);
    for (int mode : {19, 20, 21}) EXPECT_FALSE(flow->IsGameMode(mode)) << "the dialog is up, " << mode;
}

TEST_F(PaintScreens, BackWithoutAKeptColourLeavesAtOnceAndDropsThePreview) {
    // Button 5 is not pressed, so the previewed colour counts as not kept: back asks nothing,
    // empties the stack and puts nothing in the cart.
    PaintFlow* flow = StartFlow(PaintFlow::kBodyPaint);
    ASSERT_GT(gCarCustomizeManager.GetPreviewStackSize(0), 0);
    flow->HandlePadBack();
    Pump();
    EXPECT_EQ(mParent->mDone, 1) << "no dialog";
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
    EXPECT_EQ(ShoppingCart::sCarts[0].GetNumItems(), 0);
    EXPECT_NE(std::find(sSounds.begin(), sSounds.end(), PaintFlow::kSoundBack), sSounds.end());
}

TEST_F(PaintScreens, AKeptColourIsAskedAboutOnBackAndNoReturnsToTheScreen) {
    // Dialog button 0 is the no, which returns to the paint screen, and button 1 leaves the flow.
    const struct {
        int mButton;
        bool mLeft;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        PaintFlow* flow = StartFlow(PaintFlow::kBodyPaint);
        flow->HandlePadButton(5);
        EXPECT_TRUE(flow->AreColoursKept());
        EXPECT_TRUE(FECustomizePaint::sInstance->GetRevertToBackup());
        EXPECT_NE(std::find(sSounds.begin(), sSounds.end(), PaintFlow::kSoundKeep), sSounds.end());
        flow->HandlePadBack();
        Pump();
        ASSERT_EQ(flow->GetCurrentState(), PaintFlow::kStateDropDialog) << c.mButton;
        flow->HandleButtonPressed(FEDialogScreen::GetButtonHash(c.mButton));
        Pump();
        EXPECT_EQ(mParent->mDone, c.mLeft ? 1 : 0) << c.mButton;
        if (!c.mLeft) {
            EXPECT_EQ(flow->GetCurrentState(), PaintFlow::kStateBody);
        }
        // Gives the next row a new front end and parent. The SetUp at the end of the last row is
        // needed too, because the test framework still runs its own TearDown afterwards.
        TearDown();
        SetUp();
    }
}

TEST_F(PaintScreens, AcceptCartsTheGroupAndWithAnEmptyStackJustLeaves) {
    // The whole group goes into the cart as one item, however many areas it holds, and costs
    // nothing. With nothing on the stack accept adds no item but still ends the flow.
    const struct {
        bool mEmpty;
        int mItems;
    } cases[] = {{false, 1}, {true, 0}};
    for (const auto& c : cases) {
        PaintFlow* flow = StartFlow(PaintFlow::kBodyPaint);
        if (c.mEmpty) gCarCustomizeManager.ClearPreviewPartStack(0);
        flow->HandlePadAccept();
        Pump();
        EXPECT_EQ(mParent->mDone, 1) << c.mEmpty;
        ASSERT_EQ(ShoppingCart::sCarts[0].GetNumItems(), c.mItems) << c.mEmpty;
        if (c.mItems) {
            ShoppingCartItem* item = ShoppingCart::sCarts[0].GetItem(0);
            EXPECT_EQ(item->GetPart()->CartComparisonValue(), CarCustomizeManager::kBodyPaintGroup);
            EXPECT_EQ(item->GetPart()->GetPrice(), 0);
        }
        EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 0);
        TearDown();
        SetUp();
    }
}

TEST_F(PaintScreens, ButtonFiveDoesNothingInTheWindowTint) {
    // Back is pressed after button 5 to show that the press left no trace: a kept colour would
    // have opened the dialog.
    PaintFlow* flow = StartFlow(PaintFlow::kWindowTint);
    flow->HandlePadButton(5);
    EXPECT_FALSE(flow->AreColoursKept());
    flow->HandlePadBack();
    Pump();
    EXPECT_EQ(mParent->mDone, 1) << "nothing kept: no dialog";
}

TEST_F(PaintScreens, ButtonFiveOnAllSpokesLeavesTheKeptGroupAloneOnTheStack) {
    PaintFlow* flow = StartFlow(PaintFlow::kRimPaint);
    FECustomizePaint* screen = FECustomizePaint::sInstance;
    ASSERT_NE(screen, nullptr);
    Send(screen, ChooserMsg().mButton1);
    Send(screen, ChooserMsg().mButton1);
    ASSERT_EQ(screen->GetFilterHash(), FECustomizePaint::kAreaSpokesAll);
    // The all-spokes group lies on top of the one the screen began with, so there is more than one
    // entry before the colour is kept.
    ASSERT_GT(gCarCustomizeManager.GetPreviewStackSize(0), 1);
    flow->HandlePadButton(5);
    EXPECT_EQ(gCarCustomizeManager.GetPreviewStackSize(0), 1);
    // The kept group is now the only entry and no longer counts as pushed on top of another.
    EXPECT_FALSE(screen->GetGroupPushed());
    EXPECT_EQ(Slots(TopGroup()),
              (std::vector<int>{CARSLOTID_WHEEL_SPOKE_REAR_PAINT_SWATCH, CARSLOTID_WHEEL_SPOKE_FRONT_PAINT_SWATCH}));
}

TEST_F(PaintScreens, AfterPhotoModeTheAreaGroupAndColourComeBack) {
    // Photo mode needs a car of the profile's.
    FECarRecord* car = CarDB::ActiveDatabase().CreateNewCarRecord();
    ASSERT_NE(car, nullptr);
    // The fixture's manager works on a loose record. It is reset and activated again by the handle
    // of the new profile car, before the flow starts.
    CarCustomizeManager::ResetForTests();
    gCarCustomizeManager.Activate(car->mHandle, BLUEPRINT_0);
    PaintFlow* flow = StartFlow(PaintFlow::kBodyPaint);
    FECustomizePaint* screen = FECustomizePaint::sInstance;
    ASSERT_NE(screen, nullptr);
    Send(screen, ChooserMsg().mButton1);  // the hood
    Send(screen, ChooserMsg().mLTrigger); // the last finish
    Send(screen, ChooserMsg().mDown);     // onto the grid
    for (int i = 0; i < 16; ++i) Send(screen, ChooserMsg().mRight);
    // The area, finish and swatch are copied now, to be compared with the screen that is up after
    // photo mode. All three were moved off their first values, so a screen that merely started
    // afresh would fail.
    const u32 area = screen->GetFilterHash(), group = screen->GetGroupHash();
    const int swatch = screen->GetCurrentIndex();
    ASSERT_EQ(area, FECustomizePaint::kAreaHood);
    ASSERT_EQ(group, 0x23D2F913u);
    // Index 16 is column 2 of row 1, since 16 = 14 + 2.
    ASSERT_EQ(swatch, 16) << "right runs on into the next row";
    flow->HandlePadButton(4);
    Pump();
    EXPECT_TRUE(flow->IsRestorePending());
    EXPECT_EQ(flow->GetCurrentState(), PaintFlow::kStatePhotoMode);
    EXPECT_FALSE(flow->IsGameMode(19)) << "no paint mode in photo mode";
    FEStateManager* photo = flow->GetActiveChild();
    ASSERT_NE(photo, nullptr);
    EXPECT_STREQ(photo->GetFlowName(), "FEPhotoModeStateManager");
    photo->Exit(true);
    Pump();
    // Read again and not reused, as the pointer from before photo mode need not be the screen that
    // is up now.
    screen = FECustomizePaint::sInstance;
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(flow->IsRestorePending());
    EXPECT_TRUE(flow->IsGameMode(19));
    EXPECT_EQ(screen->GetFilterHash(), area);
    EXPECT_EQ(screen->GetGroupHash(), group);
    EXPECT_EQ(screen->GetCurrentIndex(), swatch);
}

TEST_F(PaintScreens, PhotoModeNeedsACarOfTheProfiles) {
    // The fixture activates the manager with its own record, which is not a car of the profile, so
    // button 4 starts no child flow and the paint screen stays.
    PaintFlow* flow = StartFlow(PaintFlow::kBodyPaint);
    flow->HandlePadButton(4);
    Pump();
    EXPECT_EQ(flow->GetActiveChild(), nullptr);
    EXPECT_FALSE(flow->IsRestorePending());
    EXPECT_EQ(flow->GetCurrentState(), PaintFlow::kStateBody);
}

} // namespace
