// The scroll bar, the array scroller and its menu, drop-downs and the widget
// menu over packages from the writer: the handle's length and travel, the
// grid's steps with their wraps, skips, blocks and sounds, paging to an
// initial position, the drop-down's choice and the menu's highlight
// messages, and the widget menu's moves, arrow presses and text entry.
#include "fe/career/fe_stats_screen.h"
#include "fe/ui/widgets/array_scroller.h"
#include "fe/ui/widgets/drop_down.h"
#include "fe/ui/widgets/scroll_bar.h"
#include "fe/ui/widgets/widget_menu.h"
#include "fe/ui/widgets/widgets_test_support.h"
#include "foundation/base/name_hash.h"
#include "tools/fng/fng_scroller_packages.h"

#include <memory>

namespace {

using WidgetTest::Scripts;
using WidgetTest::sSounds;
using kltools::kFngArrayGridPackage;

// Drives the widgets over small packages loaded for each test and reads the outcome back from the
// package's objects: the scripts they run, their hidden flag, their text and their position.
// Sounds arrive in the shared list sSounds, which tests clear after placing the selection and just
// before the step they check. Many tests are tables of cases, each giving a start, a step and the
// expected end. Messages are sent straight to a menu's NotificationMessage, and two tests look
// into the engine's queue for what was posted there.
u32 H(const char* name) { return FEHashUpper(name); }

class Scroller : public WidgetTest::Fixture {
protected:
    // A failed ASSERT here keeps the test body from running. The two checks pin down the hole at
    // slot 5, which later tests rely on to show that a slot without an object does no harm to its
    // neighbours.
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        // A 3 x 2 grid without its fifth slot.
        Load(kltools::FngArrayGridDescription(3, 2, {5}), kFngArrayGridPackage);
        ASSERT_NE(Find("DATA_ROW_1"), nullptr);
        ASSERT_EQ(Find("DATA_ROW_5"), nullptr);
    }
    bool Runs(const char* object, const char* script) const { return FE::Object::IsScriptSet(Find(object), H(script)); }
    // Find's result is dereferenced, so the name must exist in the loaded package; DATA_ROW_5 must
    // not be passed here.
    bool Hidden(const char* object) const { return Find(object)->mFlags & FE::kFlagHidden; }
    // A scroller on the grid's six slots with `count` data, those in `disabled` not enabled.
    std::unique_ptr<ArrayScroller> Grid(int count, bool wrap, bool setCurrentButton = true,
                                        std::initializer_list<int> disabled = {}, int columns = 3, int rows = 2,
                                        bool useCursor = false) {
        // The arguments change order on the way: wrap comes second here and last in the
        // constructor, behind the button and cursor flags.
        auto s = std::make_unique<ArrayScroller>(kFngArrayGridPackage, columns, rows, setCurrentButton, useCursor, wrap);
        // Slots are added in reading order, so slot n shows the datum at the top index plus n - 1.
        // With the default size the fifth one is built on a null object.
        for (int n = 1; n <= columns * rows; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "DATA_ROW_%d", n);
            s->AddSlot(new ArraySlot(Find(name)));
        }
        for (int i = 0; i < count; ++i) {
            auto* d = new ArrayDatum(0, 0x100u + u32(i));
            // A datum is enabled when its index is not in the list, so an empty list enables them
            // all.
            d->mEnabled = std::find(disabled.begin(), disabled.end(), i) == disabled.end();
            s->AddDatum(d);
        }
        return s;
    }
    // The backing's top and length, as the package authors them.
    static float BackingTop() { return kltools::kFngGridScrollBacking.mY - kltools::kFngGridScrollBacking.mH / 2; }
    static float BackingLength() { return kltools::kFngGridScrollBacking.mH; }
    // The bar must have been updated while shown, as the numbers are read from the handle itself.
    // The x position and the width are fetched because the calls return pairs, and are then
    // dropped.
    void HandleTopAndLength(float& top, float& length) const {
        float x, w;
        FE::Object::GetTopLeft(Find("scrollbar_Handle"), x, top);
        FE::Object::GetSize(Find("scrollbar_Handle"), w, length);
    }
};

// The handle's length is visible / total of the backing, and positions count from 1. For 4 of 10
// at 7 the length is 0.4 L, which leaves 0.6 L to travel; 7 is the last of the 10 - 4 + 1
// positions, so the handle has gone the whole way and its top lies at 0.6 L.
TEST_F(Scroller, TheScrollBarSizesAndPlacesItsHandleAndDimsItsArrowsAtTheEnds) {
    FEScrollBar bar(kFngArrayGridPackage, "scrollbar", true, true, false);
    ASSERT_NE(bar.GetPiece(FEScrollBar::kHandle), nullptr);
    EXPECT_EQ(bar.GetPiece(FEScrollBar::kBacking2), nullptr) << "a missing piece is skipped";
    const float L = BackingLength(), S = BackingTop();
    // An mArrow of -1 lets the arrows follow mPosition. Arrow 1 is dim at position 1 and arrow 2
    // at the total, so 4 of 10 at 7 leaves arrow 2 normal although the handle is at its end, and
    // an mArrow of 10 dims it.
    struct Case {
        int mVisible, mTotal, mPosition, mArrow;
        bool mShown;
        float mLength, mTop; // of L, from S
        bool mArrow1Dim, mArrow2Dim;
    };
    const Case cases[] = {
        {4, 3, 1, -1, false, 0, 0, false, false},     // the list fits: everything hidden
        {4, 4, 1, -1, false, 0, 0, false, false},
        {4, 0, 1, -1, false, 0, 0, false, false},
        {4, 10, 1, -1, true, 0.4f, 0.0f, true, false}, // at the start
        {4, 10, 7, -1, true, 0.4f, 0.6f, false, false},
        {4, 10, 7, 10, true, 0.4f, 0.6f, false, true},  // the arrows follow their own position
        {4, 5, 1, -1, true, 0.8f, 0.0f, true, false},
        {4, 5, 2, -1, true, 0.8f, 0.2f, false, false},  // one step travels L - the handle's length
    };
    // One bar goes through the cases in order. The first three hide it, so the fourth also proves
    // that an update brings the pieces back.
    for (const Case& c : cases) {
        bar.Update(c.mVisible, c.mTotal, c.mPosition, c.mArrow);
        const std::string at = std::to_string(c.mVisible) + " of " + std::to_string(c.mTotal) + " at " +
                               std::to_string(c.mPosition);
        EXPECT_EQ(bar.IsShown(), c.mShown) << at;
        for (const char* piece : {"scrollbar_Backing", "scrollbar_Handle", "scrollbar_Arrow_1", "scrollbar_Arrow_2"}) {
            EXPECT_EQ(Hidden(piece), !c.mShown) << piece << ", " << at;
            const bool arrow = std::string(piece).find("Arrow") != std::string::npos;
            // A shown arrow runs DIM or NORMAL in place of SHOW, so only its hidden state is
            // checked here; the other two scripts are checked at the end of the loop.
            if (!c.mShown || !arrow) {
                EXPECT_TRUE(Runs(piece, c.mShown ? "SHOW" : "HIDE")) << piece << ", " << at;
            }
        }
        // The handle's place and the arrows' scripts have no expected values while the bar is
        // hidden.
        if (!c.mShown) continue;
        float top, length;
        HandleTopAndLength(top, length);
        EXPECT_FLOAT_EQ(length, c.mLength * L) << at;
        // The top is the result of several float steps, so it gets a tolerance where the length is
        // compared as a float equality.
        EXPECT_NEAR(top, S + c.mTop * L, 0.01f) << at;
        EXPECT_TRUE(Runs("scrollbar_Arrow_1", c.mArrow1Dim ? "DIM" : "NORMAL")) << at;
        EXPECT_TRUE(Runs("scrollbar_Arrow_2", c.mArrow2Dim ? "DIM" : "NORMAL")) << at;
    }
}

// With three columns, index 2 ends the first row and 3 begins the second, and a step never leaves
// its row. Eight data leave 6 and 7 in the last row, so right from 7 wraps to 6. Sounds 8 and 7 go
// with moves to the right and left, 23 and 22 with blocked ones.
TEST_F(Scroller, HorizontalStepsWrapInsideARowOrAreBlockedAndSkipDisabledData) {
    struct Case {
        int mCount;
        bool mWrap;
        std::initializer_list<int> mDisabled;
        int mStart, mDir, mEnd, mSound;
    };
    const Case cases[] = {
        {6, true, {}, 2, 1, 0, 8},     // right on a row's last column: its first
        {6, true, {}, 0, -1, 2, 7},    // left on its first: its last
        {6, true, {}, 5, 1, 3, 8},
        {8, true, {}, 7, 1, 6, 8},     // a short last row wraps to its own start
        {8, true, {}, 6, -1, 7, 7},
        {6, false, {}, 2, 1, 2, 23},   // without wrap the row's end is blocked
        {6, false, {}, 3, -1, 3, 22},
        {6, false, {1}, 0, 1, 2, 8},   // a disabled datum is stepped over
        {6, true, {0, 1}, 2, 1, 2, 23}, // nothing else enabled in the row: blocked
        {6, false, {2}, 1, 1, 1, 23},  // the disabled one is the row's last: blocked
    };
    for (const Case& c : cases) {
        // Each case gets a scroller of its own, so no moved flag or page is carried over from the
        // one before.
        auto s = Grid(c.mCount, c.mWrap, true, c.mDisabled);
        s->SetInitialPosition(c.mStart, -1);
        sSounds.clear();
        c.mDir > 0 ? s->ScrollRight() : s->ScrollLeft();
        EXPECT_EQ(s->GetCurrentIndex(), c.mEnd) << "from " << c.mStart << " dir " << c.mDir;
        EXPECT_EQ(sSounds, std::vector<int>{c.mSound}) << "from " << c.mStart << " dir " << c.mDir;
        // A blocked step must leave the moved flag unset, also when the search went round the row
        // and came back to its start.
        EXPECT_EQ(s->IsSelectionMoved(), c.mEnd != c.mStart);
    }
    // One column: a blocked step is silent.
    auto column = Grid(3, false, true, {}, 1, 3);
    // In a single column each datum is alone in its row, so there is nowhere to go sideways.
    column->SetInitialPosition(0, -1);
    sSounds.clear();
    column->ScrollRight();
    EXPECT_TRUE(sSounds.empty());
}

// A vertical step adds the three columns to the index, and the top index moves by whole rows. Down
// from 1 with 4 disabled tries 4 and lands on 7, in the third row; two rows fit, so the top
// becomes 3. With eight data, down from 5 would need index 8 and is blocked, although the third
// row has data in its other columns.
TEST_F(Scroller, VerticalStepsPageSkipAndBlockWithTheirSounds) {
    struct Case {
        int mCount;
        std::initializer_list<int> mDisabled;
        int mStart, mDir, mEnd, mTop, mSound;
    };
    const Case cases[] = {
        {6, {}, 4, 1, 4, 0, 20},   // down from the last row: blocked
        {6, {}, 1, -1, 1, 0, 21},  // up from the first
        {9, {}, 1, 1, 4, 0, 5},
        {9, {4}, 1, 1, 7, 3, 5},   // over a disabled datum, paging one row
        {9, {}, 7, -1, 4, 3, 6},   // back up inside the page
        {9, {}, 4, -1, 1, 0, 6},   // and above it: the page follows
        {8, {}, 4, 1, 7, 3, 5},    // into a short last row
        {8, {}, 5, 1, 5, 0, 20},   // no datum below: blocked
    };
    for (const Case& c : cases) {
        // Wrap is on in every case, yet the first and the last row still block: the flag does not
        // carry a vertical step round.
        auto s = Grid(c.mCount, true, true, c.mDisabled);
        // The top is given outright, so the starts at 7 begin on the second and third rows and the
        // others on the first two.
        s->SetInitialPosition(c.mStart, c.mStart >= 6 ? 3 : 0);
        sSounds.clear();
        c.mDir > 0 ? s->ScrollDown() : s->ScrollUp();
        EXPECT_EQ(s->GetCurrentIndex(), c.mEnd) << "from " << c.mStart << " dir " << c.mDir;
        EXPECT_EQ(s->GetTopIndex(), c.mTop) << "from " << c.mStart << " dir " << c.mDir;
        EXPECT_EQ(sSounds, std::vector<int>{c.mSound}) << "from " << c.mStart << " dir " << c.mDir;
    }

    // A single row refuses vertical moves, silently.
    auto row = Grid(6, true, true, {}, 3, 1);
    // The call returns true for one row and false for two, as the check on a fresh grid below
    // shows.
    EXPECT_TRUE(row->EnableSingleScrolling());
    row->SetInitialPosition(1, -1);
    sSounds.clear();
    row->ScrollDown();
    row->ScrollUp();
    EXPECT_EQ(row->GetCurrentIndex(), 1);
    EXPECT_TRUE(sSounds.empty());
    EXPECT_FALSE(Grid(6, true)->EnableSingleScrolling()) << "two rows";

    // While the event records screen is up a vertical move is silent; a horizontal one is not.
    auto s = Grid(9, true);
    s->SetInitialPosition(0, -1);
    ScreenConstructorData data{"FeEventRecords.fng", nullptr, 0};
    {
        // The screen lives only inside this block. Its end clears sInstance, and the same step
        // down is then heard again.
        FEStatsScreen records(&data);
        sSounds.clear();
        s->ScrollDown();
        EXPECT_EQ(s->GetCurrentIndex(), 3);
        EXPECT_TRUE(sSounds.empty());
        // The selection goes from 3 to 4 here, which leaves 7 below it for the last step of the
        // test.
        s->ScrollRight();
        EXPECT_EQ(sSounds, std::vector<int>{8});
    }
    EXPECT_EQ(FEStatsScreen::sInstance, nullptr);
    sSounds.clear();
    s->ScrollDown();
    EXPECT_EQ(sSounds, std::vector<int>{5});
}

// Index 9 is the first datum of the fourth row. With two rows visible the third has to be on top,
// so the top index is 6, and slot 4 shows 6 + 3 = 9.
TEST_F(Scroller, AnInitialPositionBelowTheFirstPageShowsItInTheLastVisibleRow) {
    auto s = Grid(12, true, true, {7});
    s->SetInitialPosition(9, -1);
    EXPECT_EQ(s->GetTopIndex(), 6) << "rows 2 and 3 shown";
    EXPECT_EQ(s->GetCurrentIndex(), 9);
    // The slots: datum 9 in slot 4 highlighted, disabled datum 7 greyed; the missing fifth slot skipped.
    EXPECT_TRUE(Runs("DATA_ROW_4", "HIGHLIGHT"));
    EXPECT_TRUE(Runs("DATA_ROW_2", "GREY"));
    EXPECT_TRUE(Runs("DATA_ROW_1", "INIT"));
    // The bar: 2 of 4 rows from row 3, the handle half the backing at its lower half.
    float top, length;
    // Rows are what the bar counts: 2 of 4 gives half the backing, and position 3 is the last of
    // three, so the handle has travelled the other half.
    HandleTopAndLength(top, length);
    EXPECT_FLOAT_EQ(length, BackingLength() / 2);
    EXPECT_NEAR(top, BackingTop() + BackingLength() / 2, 0.01f);
    // The arrow goes by the selection's row, 4 of 4, and not by the page's position, 3.
    EXPECT_TRUE(Runs("scrollbar_Arrow_2", "DIM")) << "the selection is in the last row";

    // Past the data (or before it) nothing changes; the data's ends are null.
    s->SetInitialPosition(12, -1);
    // The valid indices are 0 to 11, so 12 is the first one past the end. Both calls must keep the
    // selection on 9, not clamp it.
    s->SetInitialPosition(-1, -1);
    EXPECT_EQ(s->GetCurrentIndex(), 9);
    EXPECT_EQ(s->GetDatumAt(12), nullptr);
    EXPECT_EQ(s->GetDatumAt(-1), nullptr);
    // Moving away un-highlights the slot; a slot past the data is hidden.
    s->ScrollLeft();
    EXPECT_TRUE(Runs("DATA_ROW_4", "UNHIGHLIGHT"));
    // Clearing the data leaves no current datum, so a new initial position has to be set before
    // the grid is used again.
    s->ClearData();
    EXPECT_EQ(s->GetCurrentDatum(), nullptr);
    s->AddDatum(new ArrayDatum(0, 1));
    s->SetInitialPosition(0, -1);
    EXPECT_FALSE(Hidden("DATA_ROW_1"));
    EXPECT_TRUE(Hidden("DATA_ROW_2"));
    EXPECT_TRUE(Hidden("scrollbar_Handle")) << "one row fits";
}

TEST_F(Scroller, WithACursorTheSelectedSlotIsMarkedByTheCursorNotItsHighlight) {
    // The flag for setting the current button is off here and the cursor is on, which is the
    // reverse of the other grids.
    auto s = Grid(6, true, false, {}, 3, 2, true);
    ASSERT_EQ(s->GetCursor(), Find("CURSOR_POSITION"));
    s->SetInitialPosition(1, -1);
    float x, y, cx, cy;
    // The cursor is placed centre on centre, so the two may differ in size and still match.
    FE::Object::GetCenter(Find("DATA_ROW_2"), x, y);
    FE::Object::GetCenter(s->GetCursor(), cx, cy);
    EXPECT_FLOAT_EQ(cx, x);
    EXPECT_FLOAT_EQ(cy, y);
    EXPECT_FALSE(Runs("DATA_ROW_2", "HIGHLIGHT"));
    s->ShowCursor();
    EXPECT_TRUE(Runs("CURSOR_POSITION", "SHOW"));
    s->HideCursor();
    EXPECT_TRUE(Runs("CURSOR_POSITION", "HIDE"));

    // A text datum keeps 63 characters and its end.
    const std::string longText(80, 'x');
    // The 80 characters are cut to 63, which with the terminator makes 64. The text hash stays 0,
    // so the 5 passed along does not end up there.
    StringArrayDatum text(longText.c_str(), 5);
    EXPECT_EQ(std::string(text.GetString()), std::string(63, 'x'));
    EXPECT_EQ(text.mTextHash, 0u);
}

// A move sets the flag and NotifySoundMessage clears it, but only for a scroll sound's message.
// The flag is therefore read between the calls, to show which one of them spent it. In both calls
// the trigger comes back as it went in.
TEST_F(Scroller, TheMenuSpendsTheSelectionMovedFlagOnTheScrollSoundMessages) {
    ScreenConstructorData data{kFngArrayGridPackage, nullptr, 0};
    ArrayScrollerMenu menu(&data, 3, 2, true, false);
    for (int i = 0; i < 6; ++i) menu.AddDatum(new ArrayDatum(0, u32(i)));
    menu.SetInitialPosition(0, -1);
    menu.NotificationMessage(H("PAD_RIGHT"), nullptr, 0, 0);
    EXPECT_EQ(menu.GetCurrentIndex(), 1);
    EXPECT_TRUE(menu.IsSelectionMoved());
    EXPECT_EQ(menu.NotifySoundMessage(H("PAD_ACCEPT"), 4), 4);
    EXPECT_TRUE(menu.IsSelectionMoved()) << "not a scroll sound";
    EXPECT_EQ(menu.NotifySoundMessage(H("SOUND_ARROW_RIGHT"), 9), 9) << "the trigger is kept";
    EXPECT_FALSE(menu.IsSelectionMoved());
}

// ---- Drop-downs --------------------------------------------------------------------------------

std::string DropDownPackage() {
    // The guid runs on across both lists, so no two objects share one: A's rows take 1 to 5 and
    // its value 6, B's rows 7 to 11 and its value 12. The value strings are given no scripts, as
    // only their text is read.
    std::string s = "\npackage \"DropDown.fng\" \"DropDown.fng\"\ntypes auto\n";
    int guid = 1;
    for (const char* list : {"A", "B"}) {
        for (int n = 1; n <= 5; ++n, ++guid) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_ROW_%d", list, n);
            s += std::string("object String \"") + name + "\"\n  OP " + std::to_string(guid) + " hash:\"" + name +
                 "\" 0 0xFFFF\n  St L\"\"\n  Sb 64\n" + Scripts({"INIT", "HIGHLIGHT", "UNHIGHLIGHT", "GREY"});
        }
        s += std::string("object String \"") + list + "_VALUE\"\n  OP " + std::to_string(guid++) + " hash:\"" + list +
             "_VALUE\" 0 0xFFFF\n  St L\"\"\n  Sb 64\n";
    }
    return s;
}

class DropDowns : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        Load(DropDownPackage(), "DropDown.fng");
    }
    // A 1 x 5 drop-down on list A or B.
    FEDropDownWidget* Make(const char* list, bool active) {
        // The caller takes over the widget: one test holds it in a unique_ptr, the other hands it
        // to a menu.
        auto* w = new FEDropDownWidget("DropDown.fng", H((std::string(list) + "_VALUE").c_str()), 1, 5, active);
        // The rows are bound by name, so each must be in the package; list A or B is told apart by
        // the prefix alone.
        for (int n = 1; n <= 5; ++n)
            w->AddSlot(new StringArraySlot(Find((std::string(list) + "_ROW_" + std::to_string(n)).c_str())));
        return w;
    }
    // The options are appended in the order given, so an option's place in the braces is its index
    // in the drop-down. The current id need not match any of them.
    static void Options(FEDropDownData& data, std::initializer_list<std::pair<const char*, u32>> options, u32 current) {
        for (const auto& [name, id] : options) data.mOptions.AddTail(new FEDropDownOption(name, id));
        data.mCurrentId = current;
    }
    std::u16string Text(const char* name) const {
        // The cast is unchecked and holds only for names that the package declares as String
        // objects.
        return static_cast<FEString*>(Find(name))->mString.GetString();
    }
};

// An id of 7 matches nothing and falls back to index 0. The id 30 is held by both HIGH and MAX,
// and the later one wins, so index 3 and MAX are expected.
TEST_F(DropDowns, TheOptionWithTheCurrentIdIsChosenElseTheFirst) {
    struct Case {
        u32 mCurrent;
        int mChosen;
        const char16_t* mValue;
    };
    const Case cases[] = {{7, 0, u"LOW"}, {20, 1, u"MID"}, {30, 3, u"MAX"}, {10, 0, u"LOW"}};
    for (const Case& c : cases) {
        std::unique_ptr<FEDropDownWidget> w(Make("A", true));
        FEDropDownData data;
        Options(data, {{"LOW", 10}, {"MID", 20}, {"HIGH", 30}, {"MAX", 30}}, c.mCurrent); // two 30s: the last
        w->InitDropDownData(data);
        EXPECT_EQ(w->GetCurrentIndex(), c.mChosen) << c.mCurrent;
        EXPECT_EQ(Text("A_VALUE"), c.mValue) << c.mCurrent;
        EXPECT_EQ(Text("A_ROW_2"), u"MID") << "the rows show the options";
        EXPECT_TRUE(Find("A_ROW_5")->mFlags & FE::kFlagHidden) << "four options, five rows";
    }
}

// Both widgets get the same options and start on the first, so the pad message alone can make them
// differ. Four data items meet three widget slots, one of them empty, so the update also has to
// pass over a null widget and an item too many.
TEST_F(DropDowns, AnInactiveDropDownIgnoresPadMessagesWhileItsSiblingsGetThem) {
    ScreenConstructorData screen{"DropDown.fng", nullptr, 0};
    FEDropDownMenu menu(&screen, 3);
    menu.SetWidget(0, Make("A", false));
    menu.SetWidget(1, Make("B", true)); // the third slot stays empty
    bTList<FEDropDownData> data;
    for (int i = 0; i < 4; ++i) { // one item more than widgets
        auto* d = new FEDropDownData;
        Options(*d, {{"ONE", 1}, {"TWO", 2}, {"THREE", 3}}, 1);
        data.AddTail(d);
    }
    menu.UpdateDropDowns(data);
    sSounds.clear();
    menu.NotificationMessage(H("PAD_DOWN"), nullptr, 0, 0);
    EXPECT_EQ(menu.GetWidget(0)->GetCurrentIndex(), 0) << "inactive";
    EXPECT_EQ(menu.GetWidget(1)->GetCurrentIndex(), 1);
    // A single sound shows that the inactive drop-down did not answer the message silently in step
    // with the other.
    EXPECT_EQ(sSounds, std::vector<int>{5});
}

TEST_F(DropDowns, HighlightingRowZeroQueuesUnhighlightThenHighlight1) {
    // This must come before the menu is built, or the messages of the package's push would be
    // mixed with the ones under test.
    cFEng::Get().Service(0); // the push's own messages delivered
    ScreenConstructorData screen{"DropDown.fng", nullptr, 0};
    std::vector<u32> queued;
    {
        FEDropDownMenu menu(&screen, 0);
        // The queue is only read, not serviced, and the ids are copied while the menu still
        // exists. Nodes are linked from the oldest to the newest, so the constructor's last two
        // messages are at the back.
        for (FEMinNode* n = cFEng::Get().GetEngine()->mMessageQueue.GetHead(); n; n = n->mNext)
            queued.push_back(static_cast<FEMessageNode*>(n)->mMsgID);
    }
    // The next line subtracts 2 from an unsigned size, so a shorter queue has to end the test
    // here.
    ASSERT_GE(queued.size(), 2u);
    EXPECT_EQ(queued[queued.size() - 2], bStringHash("UNHIGHLIGHT"));
    EXPECT_EQ(queued.back(), bStringHash("HIGHLIGHT1"));
}

// ---- The widget menu ---------------------------------------------------------------------------

std::string WidgetMenuPackage() {
    // Each of the three rows has a group, a name, a data string and two arrows, tied together by
    // the number at the end of their names. The shared lambda numbers the objects through guid, so
    // their order here decides the guids.
    std::string s = "\npackage \"WidgetMenu.fng\" \"WidgetMenu.fng\"\ntypes auto\n";
    int guid = 1;
    auto add = [&](const char* kind, const std::string& name, const std::string& extra) {
        s += std::string("object ") + kind + " \"" + name + "\"\n  OP " + std::to_string(guid++) + " hash:\"" + name +
             "\" 0 0xFFFF\n" + extra;
    };
    for (int n = 1; n <= 3; ++n) {
        const std::string k = std::to_string(n);
        add("Group", "WIDGET_GROUP_" + k, Scripts({"INIT", "HIGHLIGHT", "UNHIGHLIGHT", "GREY"}));
        add("String", "OPTION_NAME_" + k, "  St L\"\"\n  Sb 64\n" + Scripts({"INIT", "HIGHLIGHT", "UNHIGHLIGHT", "GREY"}));
        add("String", "OPTION_DATA_" + k, "  St L\"\"\n  Sb 64\n" + Scripts({"INIT", "HIGHLIGHT"}));
        // PRESSED has to be among the arrows' scripts, as the slider and toggle test looks for it,
        // and NORMAL, as the test sets it first.
        add("Image", "LEFT_ARROW_" + k, Scripts({"NORMAL", "INACTIVE", "HIDE", "PRESSED"}));
        add("Image", "RIGHT_ARROW_" + k, Scripts({"NORMAL", "INACTIVE", "HIDE", "PRESSED"}));
    }
    return s;
}

// Records what reaches it.
class RecordingWidget : public FEWidget {
public:
    explicit RecordingWidget(bool enabled) : FEWidget(0, nullptr, enabled, false, 0) {}
    // Nothing is passed on to FEWidget, so a recorded message has no other effect and the order of
    // arrival is kept.
    void Act(const char*, u32 message) override { mActs.push_back(message); }
    std::vector<u32> mActs;
};

class WidgetMenu : public WidgetTest::Fixture {
protected:
    void SetUp() override {
        WidgetTest::Fixture::SetUp();
        // Player 0 is given port 0 before the menu is built and any message is sent.
        FEManager::SetPlayersJoystickPort(0, 0);
        Load(WidgetMenuPackage(), "WidgetMenu.fng");
        mMenu = std::make_unique<ArrayWidgetMenu>(&mData, 3);
    }
    void TearDown() override {
        // The menu goes while the package is still loaded; left to the member's own destructor it
        // would outlive the fixture's teardown.
        mMenu.reset();
        WidgetTest::Fixture::TearDown();
    }
    // The pointer returned is for looking only, since the widget now sits in a datum that the menu
    // holds. It is good until the menu's data are cleared or the menu is reset.
    RecordingWidget* AddRecorder(bool enabled) {
        auto* w = new RecordingWidget(enabled);
        mMenu->AddDatum(new GenericWidgetDatum(w));
        return w;
    }
    void Send(const char* message) { mMenu->NotificationMessage(H(message), nullptr, 0, 0); }
    bool Runs(const char* object, const char* script) const { return FE::Object::IsScriptSet(Find(object), H(script)); }
    // Declared before the menu, which is built from its address, so it is also destroyed after it.
    ScreenConstructorData mData{"WidgetMenu.fng", nullptr, 0};
    std::unique_ptr<ArrayWidgetMenu> mMenu;
};

// Unlike the grid, this menu does not step over a disabled entry: down from 0 lands on 1, the
// disabled widget, and the next one on 2. The move is told to the widget that is arrived at, and a
// blocked one to none.
TEST_F(WidgetMenu, MovesStopAtTheEndsAndDisabledWidgetsHearNoMove) {
    RecordingWidget* first = AddRecorder(true);
    RecordingWidget* disabled = AddRecorder(false);
    RecordingWidget* last = AddRecorder(true);
    mMenu->SetInitialPosition(0, -1);
    // Datum 0 goes to the first row and datum 2 to the third, so the objects' numbers are one
    // above the index.
    EXPECT_EQ(first->mTitleObject, Find("OPTION_NAME_1")) << "attached to its row";
    EXPECT_EQ(last->mLeftArrow, Find("LEFT_ARROW_3"));

    sSounds.clear();
    Send("PAD_UP");
    EXPECT_EQ(sSounds, std::vector<int>{21});
    EXPECT_TRUE(first->mActs.empty()) << "blocked at the first";
    Send("PAD_DOWN");
    EXPECT_EQ(mMenu->GetCurrentIndex(), 1);
    EXPECT_TRUE(disabled->mActs.empty()) << "a disabled widget hears no move";
    Send("PAD_DOWN");
    EXPECT_EQ(last->mActs, std::vector<u32>{H("PAD_DOWN")}) << "an enabled one does";
    // Emptied so that the check after the blocked move sees only what that move sent.
    last->mActs.clear();
    sSounds.clear();
    Send("PAD_DOWN");
    EXPECT_EQ(sSounds, std::vector<int>{20});
    EXPECT_TRUE(last->mActs.empty()) << "blocked at the last: the widget hears nothing";
    Send("PAD_LEFT");
    EXPECT_EQ(last->mActs, std::vector<u32>{H("PAD_LEFT")}) << "left goes to the current widget";
}

TEST_F(WidgetMenu, ASliderOrToggleDatumPressesItsArrowOnlyWhileItsWidgetIsEnabled) {
    struct Case {
        bool mSlider, mEnabled;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        // The single new datum then takes the first row each time, so the same two arrows serve
        // all four cases.
        mMenu->ClearData();
        if (c.mSlider) {
            mMenu->AddSliderOption(new FESliderWidget(0, c.mEnabled, 1));
        } else {
            mMenu->AddDatum(new ToggleWidgetDatum(new FEToggleWidget(0, c.mEnabled, 1)));
        }
        mMenu->SetInitialPosition(0, -1);
        // The arrows keep their scripts from one case to the next. Without this reset a PRESSED
        // left by an enabled case would show up in the disabled one that follows.
        FE::Object::SetScript(Find("LEFT_ARROW_1"), H("NORMAL"), true);
        FE::Object::SetScript(Find("RIGHT_ARROW_1"), H("NORMAL"), true);
        Send("PAD_LEFT");
        EXPECT_EQ(Runs("LEFT_ARROW_1", "PRESSED"), c.mEnabled) << c.mSlider << c.mEnabled;
        Send("PAD_RIGHT");
        EXPECT_EQ(Runs("RIGHT_ARROW_1", "PRESSED"), c.mEnabled) << c.mSlider << c.mEnabled;
    }
}

// Goes through text entry twice, first cancelled and then accepted, on the same widget. The menu,
// the widget and the keyboard each have their own editing state, so all three are checked after
// the cancel.
TEST_F(WidgetMenu, BackWhileEditingCancelsTheEntryAndFinishesEditing) {
    auto* input = new FEInputWidget(0, true, 4, 16, KEYBOARD_MODE_PLAIN);
    input->SetText("kerb");
    mMenu->AddDatum(new InputWidgetDatum(input));
    mMenu->SetInitialPosition(0, -1);
    // Accept on the row asks for text entry; the menu opens the keyboard.
    const int screens = cFEng::Get().GetNumScreensCounted();
    Send("BUTTON_PRESSED");
    // The press only posts the request. The test does not service the queue but delivers the
    // message by hand in the next step.
    EXPECT_TRUE(IsQueued(H("FEMSG_BEGIN_INPUT")));
    Send("FEMSG_BEGIN_INPUT");
    EXPECT_TRUE(mMenu->IsEditing());
    EXPECT_TRUE(input->IsEditing());
    EXPECT_EQ(cFEng::Get().GetNumScreensCounted(), screens + 1) << "the keyboard pushed";
    FEKeyboardInput* keyboard = FEKeyboardInput::GetInterface();
    // The capture holds a text other than the widget's, so finding "kerb" afterwards proves that
    // the entry was dropped; with equal texts a wrong accept would go unnoticed.
    keyboard->BeginInputCapturing(16, KEYBOARD_MODE_PLAIN, nullptr, 0, 0, "changed"); // the keyboard's capture

    Send("PAD_BACK");
    EXPECT_FALSE(keyboard->IsCapturing()) << "the entry is cancelled";
    EXPECT_FALSE(mMenu->IsEditing());
    EXPECT_FALSE(input->IsEditing());
    EXPECT_STREQ(input->GetText(), "kerb") << "finished with the cancelled message";
    // The table holds records of other packages too, which are skipped. The flag makes sure that
    // at least one record matched, as the index check would otherwise pass without having run.
    bool recorded = false;
    for (const FE::Button::ScreenButtonRecord* r = FE::Button::GetScreenButtonData();
         r != FE::Button::GetScreenButtonData() + FE::Button::kScreenButtonRecords; ++r) {
        if (r->mPackageHash != H("WidgetMenu.fng")) continue;
        recorded = true;
        EXPECT_EQ(r->mIndex, 0) << "the last button reset";
    }
    EXPECT_TRUE(recorded);

    // Accepting an edit takes the keyboard's text.
    Send("FEMSG_BEGIN_INPUT");
    // Editing begins a second time on the same widget, which also shows that the cancel left
    // nothing behind that blocks it.
    keyboard->BeginInputCapturing(16, KEYBOARD_MODE_PLAIN, nullptr, 0, 0, "race");
    keyboard->AcceptInput();
    // The accept message is also delivered by hand, after AcceptInput, as the menu reads the
    // keyboard's text when it gets it.
    mMenu->NotificationMessage(FEKeyboardInput::kAcceptMessage, nullptr, 0, 0);
    EXPECT_FALSE(mMenu->IsEditing());
    EXPECT_STREQ(input->GetText(), "race");
}

} // namespace
