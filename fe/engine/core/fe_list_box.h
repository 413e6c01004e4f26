// List boxes: a grid of authored cells (image or text each, with colour,
// scale and texture rectangle) with a current cell the box scrolls towards
// smoothly, wrapping or clamping at the ends, and a pulse for the host's
// highlight. The host draws the cells.
#pragma once
#include "fe/engine/core/fe_object.h"

// The scroll messages list boxes and code list boxes answer themselves.
inline constexpr u32 FEMsg_ScrollRight = 0x030471AC; // "Scroll Right": one column on
inline constexpr u32 FEMsg_ScrollDown = 0xE10814A6;  // "Scroll Down": one row on
inline constexpr u32 FEMsg_ScrollLeft = 0xE10C4AF9;  // "Scroll Left": one column back
inline constexpr u32 FEMsg_ScrollUp = 0xFB814F13;    // "Scroll Up": one row back
// The move a scroll message asks of a box; false for any other message.
bool FEScrollMessageMove(u32 message, int& columns, int& rows);

// One column or row.
struct FEListEntryData {
    float Size = 0.0f;
    float Start = 0.0f; // the sum of the sizes before it
    u32 EntryValue = 0; // from the file
};

struct ListBoxResource {
    u32 Handle = 0;
    u32 UserParam = 0;
    u32 ResourceIndex = 0;
};

// A cell's look. Copied by value between cells; the text is owned by the
// box that holds the cell and freed through it.
struct FEListBoxCell {
    static constexpr u32 kTextCell = 2;
    static constexpr u32 kImageCell = 1;

    u32 CellColor = 0xFFFFFFFFu; // packed colour
    FEPoint CellScale{1.0f, 1.0f};
    ListBoxResource Resource;
    u32 CellType = 0;
    u32 CellJustification = 0;
    FERect UVRect{0.0f, 0.0f, 1.0f, 1.0f}; // image cells
    // Text cells. On the console the text pointer shares the rectangle's
    // first word; a 64-bit pointer gets its own member here.
    char16_t* Text = nullptr;
};

// The pulse both kinds of box keep: it swings between 1 and 0, turning at
// each end (a full swing is 720 engine time units).
inline constexpr float FEPulseRateAtStart = -0.0013888889f;
void FEAdvancePulse(float& pulse, float& rate, s32 deltaTime);

class FEListBox : public FEObject {
public:
    static constexpr u32 kOwnsArrays = 0x01;
    static constexpr u32 kScrolling = 0x02;
    static constexpr u32 kNoAutoWrap = 0x04;
    static constexpr u32 kColumnWrapped = 0x08; // wrapped, or the columns do not fill the view
    static constexpr u32 kRowWrapped = 0x10;
    static constexpr u32 kColumnScroll = 0x20;
    static constexpr u32 kRowScroll = 0x40;

    FEListBox() {
        mType = FE_List;
        mClass = Class::kListBox;
    }
    FEListBox(const FEListBox& source, bool reference);
    ~FEListBox() override;
    FEObject* Clone(bool reference) override;

    // 0 frees that axis and every cell; otherwise the entries and cells that
    // still fit are kept and the new ones initialised.
    void SetNumColumns(u32 n);
    void SetNumRows(u32 n);
    // On the current cell: a type other than text frees its text; a new text
    // replaces (and frees) the old.
    void SetCellType(u32 type);
    void SetCellString(const char16_t* text);
    // The next column; past the last, column 0 of the next row; past the last row, row 0.
    void IncrementCellByColumn();
    // Clamped to the last index (0 for an empty axis).
    void SetCurrentColumn(u32 column);
    void SetCurrentRow(u32 row);
    // Null outside the grid.
    FEListBoxCell* GetPCellData(u32 column, u32 row) const;
    void SetAutoWrap(bool on);
    // Each column's and row's Start from the sizes (after loading).
    void RecalculateCummulative();

    // Moves the current cell (the scroll messages give +-1) and starts the scroll towards it.
    void ScrollSelection(int columns, int rows);
    void Update(s32 deltaTime);
    void CompleteScroll();
    // Frees the arrays when the box owns them.
    void Terminate();

    u32 mBoxFlags = kNoAutoWrap;
    u32 mNumColumns = 0;
    u32 mNumRows = 0;
    FEPoint mViewSize;
    FEPoint mScrollOffset;
    FEListEntryData* mColumns = nullptr; // engine heap when kOwnsArrays
    FEListEntryData* mRows = nullptr;
    FEPoint mScrollRired{1.0f, 1.0f}; // scroll speed per axis, units per engine time unit
    u32 mCurrentColumn = 0;
    u32 mCurrentRow = 0;
    FEListBoxCell* mCells = nullptr; // row-major: (c, r) is c + r x mNumColumns
    FEPoint mTargetOffset;
    FEVector2 mScrollDirection; // unit direction of the running scroll
    float mPulse = 1.0f;
    float mPulseRate = FEPulseRateAtStart;

private:
    // Frees one axis and, with it, every cell.
    void ClearAxis(FEListEntryData*& entries, u32& count);
    void MoveAxis(int delta, u32 count, const FEListEntryData* entries, u32& current, float& target, float& scroll,
                  float view, u32 wrappedBit, u32 scrollBit);
};

// Cell texts on the engine heap: a copy (null for null), and freeing one.
char16_t* FECopyCellText(const char16_t* text);
void FEFreeCellText(FEListBoxCell& cell);
