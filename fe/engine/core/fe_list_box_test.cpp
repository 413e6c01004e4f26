// List boxes (wrapping and clamped scrolls, the scroll under way, the pulse,
// the grid's resizing) and code list boxes (stops at the ends, centring,
// wrapping, the window following the selection, filling and the string pool).
#include "fe/engine/core/fe_code_list_box.h"
#include "fe/engine/core/fe_core_test_support.h"
#include "fe/engine/core/fe_package.h"
#include "fe/engine/core/fe_recording_host.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The boxes keep their entries, cells and texts on the engine heap, so the memory pool is set up
// before a test makes its first box.
class FEListBoxTest : public FECoreTest {
protected:
    void SetUp() override {
        FECoreTest::SetUp();
        InitFEngMemoryPool();
    }
};

// Columns of size 10 (and one row); wrapping unless clamp.
FEListBox* MakeBox(u32 columns, bool clamp, float view = 10.0f) {
    FEListBox* box = new FEListBox();
    box->SetNumColumns(columns);
    // Three rows, each of size 10 like the columns, so that row moves can be tested as well.
    box->SetNumRows(3);
    for (u32 c = 0; c < columns; ++c) box->mColumns[c].Size = 10.0f;
    for (u32 r = 0; r < 3; ++r) box->mRows[r].Size = 10.0f;
    // Has to follow the sizes: MoveAxis takes its targets from Start, which would otherwise still
    // be 0 for each column and row.
    box->RecalculateCummulative();
    box->SetAutoWrap(!clamp);
    box->mViewSize = FEPoint{view, 10.0f};
    return box;
}

TEST_F(FEListBoxTest, WrappingBackFromTheFirstColumnScrollsOnSeamlessly) {
    FEListBox* box = MakeBox(3, false);
    int columns = 0;
    int rows = 0;
    ASSERT_TRUE(FEScrollMessageMove(FEMsg_ScrollLeft, columns, rows));
    box->ScrollSelection(columns, rows);
    EXPECT_EQ(box->mCurrentColumn, 2u);
    EXPECT_FLOAT_EQ(box->mTargetOffset.x, 20.0f);
    EXPECT_FLOAT_EQ(box->mScrollOffset.x, 30.0f);
    // The mask leaves out kOwnsArrays, set by the resizing, and takes in kNoAutoWrap, which has to
    // be clear in a wrapping box.
    EXPECT_EQ(box->mBoxFlags & 0x7E, u32(FEListBox::kScrolling | FEListBox::kColumnWrapped | FEListBox::kColumnScroll));
    // The direction is (-1, 0) and the speed 1 per time unit, so four units take the view from 30
    // to 26. Ten more would reach 16, past the target, so it is set to 20.
    box->Update(4);
    EXPECT_FLOAT_EQ(box->mScrollOffset.x, 26.0f);
    box->Update(10); // past the target: done
    EXPECT_FLOAT_EQ(box->mScrollOffset.x, 20.0f);
    // kColumnWrapped is not tested here, because it stays set until a scroll completes on column
    // 0.
    EXPECT_EQ(box->mBoxFlags & (FEListBox::kScrolling | FEListBox::kColumnScroll), 0u);

    // On past the last column: the view runs forward, then lands on 0.
    box->ScrollSelection(1, 0);
    EXPECT_EQ(box->mCurrentColumn, 0u);
    EXPECT_FLOAT_EQ(box->mTargetOffset.x, 30.0f);
    box->CompleteScroll();
    EXPECT_FLOAT_EQ(box->mScrollOffset.x, 0.0f);
    EXPECT_EQ(box->mBoxFlags & FEListBox::kColumnWrapped, 0u);
    delete box;
}

TEST_F(FEListBoxTest, ScrollMessagesMapToMoves) {
    const struct {
        u32 message;
        int columns, rows;
        bool scroll;
    } cases[] = {{FEMsg_ScrollRight, 1, 0, true}, {FEMsg_ScrollLeft, -1, 0, true}, {FEMsg_ScrollDown, 0, 1, true},
                 {FEMsg_ScrollUp, 0, -1, true},    {FEHashUpper("PAD_DOWN"), 0, 0, false}};
    for (const auto& c : cases) {
        // Starting from 9 shows that both results are written, with zeros for a message that is no
        // scroll message.
        int columns = 9;
        int rows = 9;
        EXPECT_EQ(FEScrollMessageMove(c.message, columns, rows), c.scroll) << std::hex << c.message;
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(FEListBoxTest, ClampedScrollsKeepTheLastPageFull) {
    struct Case {
        u32 from;
        int move;
        u32 current;
        float target;
    };
    // Three columns of 10 in a view of 20: the last page starts at 10.
    const Case cases[] = {{2, 1, 2, 10.0f}, {1, 1, 2, 10.0f}, {0, 1, 1, 10.0f}, {1, -1, 0, 0.0f}, {0, -1, 0, 0.0f}};
    // A move on from column 2 stays there: it starts at 20 with only 10 left for a view of 20, so
    // the target goes back by 10. From 0 to 1 exactly 20 are left, and the target stays at the
    // column's start.
    for (const Case& c : cases) {
        FEListBox* box = MakeBox(3, true, 20.0f);
        box->mCurrentColumn = c.from;
        box->ScrollSelection(c.move, 0);
        EXPECT_EQ(box->mCurrentColumn, c.current) << c.from << " by " << c.move;
        EXPECT_FLOAT_EQ(box->mTargetOffset.x, c.target) << c.from << " by " << c.move;
        EXPECT_EQ(box->mBoxFlags & FEListBox::kColumnWrapped, 0u);
        delete box;
    }
}

TEST_F(FEListBoxTest, MoveOnAnAxisAlreadyScrollingIsIgnored) {
    FEListBox* box = MakeBox(3, true);
    box->ScrollSelection(0, 1); // "Scroll Down"
    EXPECT_EQ(box->mCurrentRow, 1u);
    box->ScrollSelection(0, 1); // during the row scroll
    EXPECT_EQ(box->mCurrentRow, 1u);
    // kRowScroll is set, so the row part is zeroed and only the column moves; the direction is
    // then worked out again towards (10, 10).
    box->ScrollSelection(1, 1); // the column part still moves
    EXPECT_EQ(box->mCurrentColumn, 1u);
    EXPECT_EQ(box->mCurrentRow, 1u);
    box->ScrollSelection(1, 1); // both under way: nothing
    EXPECT_EQ(box->mCurrentColumn, 1u);
    // Far more than the distance of about 14, so the scroll completes, which clears the bits of
    // both axes and lets the row move again.
    box->Update(100);
    EXPECT_FLOAT_EQ(box->mScrollOffset.y, 10.0f);
    EXPECT_EQ(box->mBoxFlags & FEListBox::kScrolling, 0u);
    box->ScrollSelection(0, 1);
    EXPECT_EQ(box->mCurrentRow, 2u);
    delete box;
}

TEST_F(FEListBoxTest, PulseBouncesBetweenZeroAndOne) {
    FEListBox* box = MakeBox(1, true);
    // The pulse starts at 1 and falls by 1/720 per time unit. 400 units from 0.5 would pass 0, so
    // it stops there and turns; 720 units up from 0.5 are cut at 1 in the same way, and 180 down
    // give 0.75.
    const std::pair<s32, float> steps[] = {{360, 0.5f}, {400, 0.0f}, {360, 0.5f}, {720, 1.0f}, {180, 0.75f}};
    const bool rising[] = {false, true, true, false, false};
    for (u32 i = 0; i < 5; ++i) {
        box->Update(steps[i].first);
        EXPECT_NEAR(box->mPulse, steps[i].second, 1e-4f) << i;
        EXPECT_EQ(box->mPulseRate > 0.0f, rising[i]) << i;
    }
    delete box;
}

TEST_F(FEListBoxTest, GridResizesKeepingCellsThatFit) {
    FEListBox* box = MakeBox(3, true);
    // Writes the colours 0 to 8 in row-major order, so a colour tells the cell's old index: (1, 2)
    // in three columns is 1 + 2 x 3 = 7.
    for (u32 i = 0; i < 9; ++i) {
        box->GetPCellData(box->mCurrentColumn, box->mCurrentRow)->CellColor = i;
        box->IncrementCellByColumn();
    }
    EXPECT_EQ(box->mCurrentColumn, 0u); // past the last cell: back to the first
    EXPECT_EQ(box->mCurrentRow, 0u);
    box->SetCurrentColumn(1);
    box->SetCurrentRow(2);
    box->SetCellType(FEListBoxCell::kTextCell);
    box->SetCellString(u"seven");
    // The row length changes, so the cells have to move: colour 7 goes from index 7 to 5 and
    // colour 3 from 3 to 2, each still at its own column and row.
    box->SetNumColumns(2);
    EXPECT_EQ(box->GetPCellData(1, 2)->CellColor, 7u);
    EXPECT_EQ(box->GetPCellData(0, 1)->CellColor, 3u);
    EXPECT_EQ(box->GetPCellData(2, 0), nullptr);
    EXPECT_EQ(std::u16string(box->GetPCellData(1, 2)->Text), u"seven");
    box->SetNumRows(4);
    EXPECT_EQ(box->GetPCellData(1, 2)->CellColor, 7u);
    EXPECT_EQ(box->GetPCellData(1, 3)->CellColor, 0xFFFFFFFFu); // a fresh cell
    EXPECT_FLOAT_EQ(box->GetPCellData(1, 3)->UVRect.right, 1.0f);

    FEListBox* copy = static_cast<FEListBox*>(box->Clone(false));
    EXPECT_NE(copy->GetPCellData(1, 2)->Text, box->GetPCellData(1, 2)->Text);
    EXPECT_EQ(std::u16string(copy->GetPCellData(1, 2)->Text), u"seven");
    EXPECT_EQ(copy->mType, u32(FE_List));
    delete copy;

    box->SetCellType(1); // away from text: the text goes
    EXPECT_EQ(box->GetPCellData(1, 2)->Text, nullptr);
    box->SetCurrentColumn(9);
    EXPECT_EQ(box->mCurrentColumn, 1u);
    box->SetNumColumns(0);
    EXPECT_EQ(box->mCells, nullptr);
    box->SetCurrentColumn(3);
    EXPECT_EQ(box->mCurrentColumn, 0u);
    delete box;
}

TEST_F(FEListBoxTest, ObjectUpdateDrivesBothKindsOfBox) {
    FEPackage* package = new FEPackage();
    package->mExecuting = 1;
    FEListBox* box = MakeBox(3, false);
    FECodeListBox* code = new FECodeListBox();
    for (FEObject* object : {static_cast<FEObject*>(box), static_cast<FEObject*>(code)}) {
        object->SetDataSize(sizeof(FEObjData));
        object->mData->Col = FEColor(0xFFFFFFFFu);
        FEScript* init = new FEScript();
        init->SetName("Init");
        init->mLength = 1000;
        object->mScripts.AddTail(init);
        object->SetScript(init, true);
        package->mObjects.AddTail(object);
    }
    // One column of 10 at speed 1 takes 10 time units, so the update of 360 completes the scroll
    // while the pulse goes from 1 to 0.5.
    box->ScrollSelection(1, 0);
    package->Update(nullptr, 360);
    EXPECT_NEAR(box->mPulse, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(box->mScrollOffset.x, 10.0f);
    EXPECT_NEAR(code->mPulse, 0.5f, 1e-4f);
    EXPECT_EQ(code->mHighlightColor.a, 255); // the select callback runs before the pulse moves
    package->Update(nullptr, 1);
    // This update still sees the 0.5 that the first one left, which gives about half of 255.
    EXPECT_EQ(code->mHighlightColor.a, 127);
    delete package;
}

class FECodeListBoxTest : public FEListBoxTest {
protected:
    // visible x total rows (one column), flags, first and target row.
    FECodeListBox* MakeCode(u32 visible, u32 total, u32 flags, u32 first, u32 target) {
        FECodeListBox* box = new FECodeListBox();
        box->mHost = &mHost;
        box->mCodeFlags = flags;
        box->Initialize(1, visible);
        box->SetTotalNumRows(total);
        // Set after SetTotalNumRows, which can work out a first row of its own from the target.
        box->mFirstRow = first;
        box->mTargetRow = target;
        mBoxes.push_back(box);
        return box;
    }
    void TearDown() override {
        // The boxes point at mHost, which as a member of the fixture is still alive here.
        for (FECodeListBox* box : mBoxes) delete box;
        FEListBoxTest::TearDown();
    }
    // The data rows the host was asked to fill, then forgets the calls.
    std::vector<u32> Filled() {
        std::vector<u32> rows;
        for (const FERecordingHost::Call& call : mHost.CallsOf(20)) rows.push_back(call.mParam2);
        // Drops the notifications along with the fills, so a test has to read those before it
        // calls Filled.
        mHost.mCalls.clear();
        return rows;
    }

    FERecordingHost mHost;
    std::vector<FECodeListBox*> mBoxes;
};

TEST_F(FECodeListBoxTest, SelectionMovesOverTheTable) {
    const u32 stop = FECodeListBox::kStopAtEnds;
    const u32 window = FECodeListBox::kSelectionWithWindow;
    const u32 centred = FECodeListBox::kCentred;
    const u32 kMin = FEHashUpper("CLB AT MIN");
    const u32 kMax = FEHashUpper("CLB AT MAX");
    struct Case {
        const char* what;
        u32 visible, total, flags, first, target;
        int move;
        u32 wantFirst, wantTarget;
        std::vector<u32> told;   // notifications, in order
        std::vector<u32> filled; // data rows filled
    };
    // The filled rows are those that enter the window. With five of ten visible, first row 6 shows
    // 6, 7, 8, 9, 0, so the wrap down fills row 0; centred, first row 9 shows 9, 0, 1, 2, 3, and
    // row 3 is new. With kSelectionWithWindow the last full place is 10 - 5 = 5. Four rows fit
    // into five, so that table is at both ends and both messages are expected.
    const Case cases[] = {
        {"stop at the last row", 5, 10, stop, 5, 9, 1, 5, 9, {kMax}, {}},
        {"stop at the first row", 5, 10, stop, 0, 0, -1, 0, 0, {kMin}, {}},
        {"wrap up from row 0", 5, 10, 0, 0, 0, -1, 9, 9, {}, {9}},
        {"wrap down from the last row", 5, 10, 0, 5, 9, 1, 6, 0, {}, {0}},
        {"selection inside the window", 5, 10, stop, 0, 2, 1, 0, 3, {}, {}},
        {"selection leaves the window", 5, 10, stop, 0, 4, 1, 1, 5, {}, {5}},
        {"back onto the first row", 5, 10, stop, 3, 3, -1, 2, 2, {}, {2}},
        {"one row follows forward", 1, 10, stop, 0, 0, 1, 1, 1, {}, {1}},
        {"one row follows back", 1, 10, stop, 1, 1, -1, 0, 0, {}, {0}},
        {"centred moves both", 5, 10, centred, 8, 0, 1, 9, 1, {}, {3}},
        {"window to its last full place", 5, 10, stop | window, 4, 4, 1, 5, 5, {}, {9}},
        {"window past its last full place", 5, 10, stop | window, 5, 5, 1, 5, 5, {kMax}, {}},
        {"window over a short table", 5, 4, stop | window, 0, 0, 1, 0, 0, {kMin, kMax}, {}},
    };
    for (const Case& c : cases) {
        FECodeListBox* box = MakeCode(c.visible, c.total, c.flags, c.first, c.target);
        mHost.mCalls.clear();
        box->ScrollSelection(0, c.move);
        std::vector<u32> told;
        for (const FERecordingHost::Call& call : mHost.CallsOf(7)) {
            told.push_back(call.mMessage);
            EXPECT_EQ(call.mObject, box);
            EXPECT_EQ(call.mParam1, 255u);
        }
        EXPECT_EQ(told, c.told) << c.what;
        EXPECT_EQ(Filled(), c.filled) << c.what;
        EXPECT_EQ(box->mFirstRow, c.wantFirst) << c.what;
        EXPECT_EQ(box->mTargetRow, c.wantTarget) << c.what;
    }
}

TEST_F(FECodeListBoxTest, FirstRowFromTheTargetAndCellsOfTheWindow) {
    FECodeListBox* box = MakeCode(5, 1, FECodeListBox::kCentred, 0, 0);
    box->SetTotalNumRows(10); // target 0, centred: two rows before it, wrapped
    EXPECT_EQ(box->mFirstRow, 8u);
    box->mTargetRow = 30; // clamped to the table
    box->SetTotalNumRows(10);
    // Row 30 becomes 9, the last one, and two rows before it is 7. The window then shows 7, 8, 9,
    // 0, 1, which is why data row 1 is found in visible row 4.
    EXPECT_EQ(box->mFirstRow, 7u);
    EXPECT_EQ(box->GetPCellData(0, 7), box->GetVisibleCell(0, 0));
    EXPECT_EQ(box->GetPCellData(0, 1), box->GetVisibleCell(0, 4));
    EXPECT_EQ(box->GetPCellData(0, 17), box->GetVisibleCell(0, 0)); // data wraps in the total

    box->SetTotalNumRows(0);
    EXPECT_EQ(box->GetPCellData(0, 0), nullptr);
    box->SetTotalNumRows(10);
    box->SetTotalNumColumns(0);
    EXPECT_EQ(box->GetPCellData(0, 0), nullptr);
    box->ScrollSelection(1, 0); // nothing to move over
    // The log is not cleared in this test, so this also shows that resizing the table asks the
    // host for nothing.
    EXPECT_TRUE(mHost.mCalls.empty());
}

TEST_F(FECodeListBoxTest, FillingAndTheStringPool) {
    FECodeListBox* box = MakeCode(3, 4, 0, 3, 3);
    box->Initialize(2, 3);
    box->SetTotalNumColumns(2);
    box->SetTotalNumRows(4);
    // With four rows in total and three visible, the window shows rows 3, 0 and 1. The expected
    // order below goes row by row, with both columns of a row together.
    box->mFirstRow = 3;
    std::vector<std::pair<u32, u32>> calls;
    // The lambda captures nothing, so the list it records into reaches it through mFillUserData.
    box->mFillUserData = &calls;
    box->mFillCallback = [](void* user, FECodeListBox*, u32 c, u32 r) {
        static_cast<std::vector<std::pair<u32, u32>>*>(user)->push_back({c, r});
    };
    box->FillAllCells();
    const std::vector<std::pair<u32, u32>> order = {{0, 3}, {1, 3}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(calls, order);
    EXPECT_TRUE(Filled().empty()); // the callback stands in for the host

    // Seven strings for six cells leave one spare. The texts become "a" to "f", two to a row.
    box->AllocateStrings(7, 4);
    char16_t* texts[6];
    for (u32 i = 0; i < 6; ++i) {
        FEListBoxCell* cell = box->GetVisibleCell(i % 2, i / 2);
        cell->CellType = FEListBoxCell::kTextCell;
        cell->Text = texts[i] = box->AllocateString();
        ASSERT_NE(cell->Text, nullptr);
        cell->Text[0] = char16_t(u'a' + i);
        cell->Text[1] = 0;
    }
    // Scrolling down: the top line leaves, its strings come back at the bottom.
    box->mFillCallback = nullptr;
    // Puts the target on the last visible row, so moving on to row 2 makes the window follow to 0,
    // 1, 2. The second line moves up, which brings texts[3] to (1, 0), and texts[0] is used again
    // in the new bottom line.
    box->mTargetRow = 1;
    box->ScrollSelection(0, 1);
    EXPECT_EQ(box->mFirstRow, 0u);
    EXPECT_EQ(box->GetVisibleCell(0, 2)->Text, texts[0]);
    EXPECT_EQ(box->GetVisibleCell(1, 0)->Text, texts[3]);
    EXPECT_EQ(Filled(), (std::vector<u32>{2, 2})); // the entering row, each column

    // A new pool keeps the texts, cut to fit.
    FEListBoxCell* first = box->GetVisibleCell(0, 0);
    // Since the scroll the top line starts with "c". The new pool has exactly one string per cell,
    // so none can be allocated until one is given back.
    box->AllocateStrings(6, 3);
    EXPECT_EQ(std::u16string(first->Text), u"c");
    EXPECT_EQ(box->AllocateString(), nullptr); // six cells, six strings
    char16_t foreign[4] = {u'x', 0, 0, 0};
    box->DeallocateString(foreign); // not the pool's: ignored
    EXPECT_EQ(box->AllocateString(), nullptr);
    box->DeallocateString(first->Text);
    EXPECT_EQ(box->AllocateString(), first->Text);

    FECodeListBox* copy = static_cast<FECodeListBox*>(box->Clone(false));
    mBoxes.push_back(copy);
    EXPECT_EQ(copy->mNumRows, 3u);
    EXPECT_EQ(copy->mFirstRow, 0u);
    EXPECT_NE(copy->GetVisibleCell(0, 1)->Text, box->GetVisibleCell(0, 1)->Text);
    EXPECT_EQ(std::u16string(copy->GetVisibleCell(0, 1)->Text), std::u16string(box->GetVisibleCell(0, 1)->Text));
    EXPECT_EQ(copy->mHost, &mHost);
}

} // namespace
