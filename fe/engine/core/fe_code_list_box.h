// Code list boxes: a window of visible cells over a larger table the game
// fills on demand (a fill callback, else the host's SetCellData). The box
// keeps a selected data cell in view, scrolls the window with it, wraps or
// stops at the ends (telling the host "CLB AT MIN" / "CLB AT MAX") and
// hands out the text strings of its cells from a pool of its own.
#pragma once
#include "fe/engine/core/fe_list_box.h"

class FEGameInterface;

class FECodeListBox : public FEObject {
public:
    static constexpr u32 kCellsAllocated = 0x1;
    static constexpr u32 kStopAtEnds = 0x2;
    static constexpr u32 kSelectionWithWindow = 0x4; // the selection stays at the window's first place
    static constexpr u32 kCentred = 0x8;             // the window keeps the selection in the middle, wrapping

    using SelectCallbackFn = void (*)(FECodeListBox* box);
    using FillCallbackFn = void (*)(void* userData, FECodeListBox* box, u32 dataColumn, u32 dataRow);

    static void DefaultSelectCallback(FECodeListBox* box);
    static SelectCallbackFn mpDefaultCallback;

    FECodeListBox() {
        mType = FE_CodeList;
        mClass = Class::kCodeListBox;
    }
    FECodeListBox(const FECodeListBox& source, bool reference);
    ~FECodeListBox() override;
    FEObject* Clone(bool reference) override;

    // The visible grid, fresh cells (carrying over the old ones that still
    // fit) and totals of the same size.
    void Initialize(u32 columns, u32 rows);
    // Store the total and recompute the first visible column or row from the target.
    void SetTotalNumColumns(u32 n);
    void SetTotalNumRows(u32 n);
    // The first visible index that shows target: target clamped to the
    // table, and centred (wrapping) with kCentred.
    u32 CalculateCurrentFromTarget(u32 target, u32 total, u32 visible) const;

    // count strings of length characters; text cells keep their text (cut to fit).
    void AllocateStrings(u32 count, u32 length);
    // The next free string, emptied; null when the pool is used up.
    char16_t* AllocateString();
    // Back to the pool; a string not of this pool is ignored.
    void DeallocateString(char16_t* text);

    // On the block of data cells given (those in view).
    void SetCellColor(u32 color, u32 column, u32 row, u32 columns, u32 rows);
    void SetCellScale(const FEPoint& scale, u32 column, u32 row, u32 columns, u32 rows);
    void SetCellJustification(u32 justification, u32 column, u32 row, u32 columns, u32 rows);
    // The visible cell showing that data cell; null for an axis with a total of 0.
    FEListBoxCell* GetPCellData(u32 dataColumn, u32 dataRow) const;
    FEListBoxCell* GetVisibleCell(u32 column, u32 row) const;
    void FillAllCells();

    // The selection by columns, then by rows.
    void ScrollSelection(int columns, int rows);
    void Update(s32 deltaTime);

    FEGameInterface* mHost = nullptr; // set when the reader creates the box
    u32 mNumColumns = 0;              // visible grid
    u32 mNumRows = 0;
    u32 mCodeFlags = kStopAtEnds;
    u32 mTotalNumColumns = 0; // the data table
    u32 mTotalNumRows = 0;
    u32 mFirstColumn = 0; // data column and row shown in visible column and row 0
    u32 mFirstRow = 0;
    u32 mTargetColumn = 0; // the selected data cell
    u32 mTargetRow = 0;
    FEPoint mViewSize;
    FEListBoxCell* mCells = nullptr; // mNumColumns x mNumRows, row-major; texts from the pool
    u32 mNumStrings = 0;
    u32 mStringLength = 0; // characters per string, the terminator included
    u32 mNextString = 0;   // strings handed out
    char16_t** mFreeStrings = nullptr; // the pool's stack; entries below mNextString are handed out
    char16_t* mStringStore = nullptr;  // mNumStrings x mStringLength
    float mPulse = 1.0f;
    float mPulseRate = FEPulseRateAtStart;
    FEColor mHighlightColor{255, 255, 255, 255};
    SelectCallbackFn mSelectCallback = mpDefaultCallback;
    FillCallbackFn mFillCallback = nullptr;
    void* mFillUserData = nullptr;

private:
    void MoveAxis(int delta, bool columns);
    bool OwnsString(const char16_t* text) const;
    void Fill(u32 dataColumn, u32 dataRow);
    void FreeStrings();
    template <class F>
    void ForBlock(u32 column, u32 row, u32 columns, u32 rows, F&& set);
};
