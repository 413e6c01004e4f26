// List boxes: the grid, the current cell and the smooth scroll towards it.
#include "fe/engine/core/fe_list_box.h"

#include <cstring>

namespace {

constexpr float kScrollDone = 0.1f; // a scroll shorter than this completes at once

u32 TextLength(const char16_t* text) {
    u32 n = 0;
    while (text[n]) ++n;
    return n;
}

// Sum of the sizes of entries [from, to) taken cyclically over count.
float CyclicSizes(const FEListEntryData* entries, u32 count, s64 from, s64 to) {
    float sum = 0.0f;
    for (s64 k = from; k < to; ++k) sum += entries[u32(((k % count) + count) % count)].Size;
    return sum;
}

// A cell holds its text as a raw pointer, so each text is freed before the array. The count must
// be the one the array was allocated with, which is why callers change mNumColumns or mNumRows
// only afterwards.
void FreeCells(FEListBoxCell* cells, u32 count) {
    for (u32 i = 0; i < count; ++i) FEFreeCellText(cells[i]);
    FEngDeleteArray(cells);
}

FEListEntryData* Resized(FEListEntryData* old, u32 oldCount, u32 n) {
    FEListEntryData* entries = FEngNewArray<FEListEntryData>(n);
    for (u32 i = 0; i < n && i < oldCount; ++i) entries[i] = old[i];
    FEngDeleteArray(old);
    return entries;
}

} // namespace

char16_t* FECopyCellText(const char16_t* text) {
    if (!text) return nullptr;
    u32 bytes = (TextLength(text) + 1) * u32(sizeof(char16_t));
    char16_t* copy = static_cast<char16_t*>(FEngMalloc(int(bytes)));
    std::memcpy(copy, text, bytes);
    return copy;
}

void FEFreeCellText(FEListBoxCell& cell) {
    FEngFree(cell.Text);
    cell.Text = nullptr;
}

bool FEScrollMessageMove(u32 message, int& columns, int& rows) {
    columns = rows = 0;
    switch (message) {
    case FEMsg_ScrollRight:
        columns = 1;
        return true;
    case FEMsg_ScrollLeft:
        columns = -1;
        return true;
    case FEMsg_ScrollDown:
        rows = 1;
        return true;
    case FEMsg_ScrollUp:
        rows = -1;
        return true;
    default:
        return false;
    }
}

// The part of a step that passes an end is dropped, not reflected: falling from 0.5, 400 time
// units would give about -0.06, so the pulse stops at 0 and the rate turns positive.
void FEAdvancePulse(float& pulse, float& rate, s32 deltaTime) {
    pulse += rate * float(deltaTime);
    if (pulse < 0.0f) {
        pulse = 0.0f;
        rate = -rate;
    } else if (pulse > 1.0f) {
        pulse = 1.0f;
        rate = -rate;
    }
}

// kOwnsArrays is left out of the copied flags because nothing is allocated yet; the resizing calls
// set it. Cells are then copied index for index, and each copied text pointer is replaced, or both
// boxes would free the same text.
FEListBox::FEListBox(const FEListBox& source, bool reference)
    : FEObject(source, reference), mBoxFlags(source.mBoxFlags & ~kOwnsArrays), mViewSize(source.mViewSize),
      mScrollOffset(source.mScrollOffset), mScrollRired(source.mScrollRired), mTargetOffset(source.mTargetOffset),
      mScrollDirection(source.mScrollDirection), mPulse(source.mPulse), mPulseRate(source.mPulseRate) {
    mClass = Class::kListBox;
    // The copy owns its own arrays, whoever owned the source's.
    SetNumColumns(source.mNumColumns);
    SetNumRows(source.mNumRows);
    for (u32 i = 0; i < mNumColumns; ++i) mColumns[i] = source.mColumns[i];
    for (u32 i = 0; i < mNumRows; ++i) mRows[i] = source.mRows[i];
    for (u32 i = 0; i < mNumColumns * mNumRows; ++i) {
        mCells[i] = source.mCells[i];
        mCells[i].Text = FECopyCellText(source.mCells[i].Text);
    }
    mCurrentColumn = source.mCurrentColumn;
    mCurrentRow = source.mCurrentRow;
}

FEListBox::~FEListBox() { Terminate(); }

FEObject* FEListBox::Clone(bool reference) { return new FEListBox(*this, reference); }

// The cells go first, because their number is the product of both counts and count refers to one
// of them. The other axis keeps its entries and its count.
void FEListBox::ClearAxis(FEListEntryData*& entries, u32& count) {
    FreeCells(mCells, mNumColumns * mNumRows);
    mCells = nullptr;
    FEngDeleteArray(entries);
    entries = nullptr;
    count = 0;
}

void FEListBox::SetNumColumns(u32 n) {
    const u32 old = mNumColumns;
    if (n == 0) return ClearAxis(mColumns, mNumColumns);
    mColumns = Resized(mColumns, old, n);
    FEListBoxCell* cells = FEngNewArray<FEListBoxCell>(n * mNumRows);
    // The width is part of a cell's index, so cells are moved one by one: from three columns to
    // two, cell (1, 2) goes from 1 + 2 x 3 = 7 to 1 + 2 x 2 = 5.
    for (u32 r = 0; r < mNumRows; ++r)
        for (u32 c = 0; c < old; ++c) {
            FEListBoxCell& from = mCells[c + r * old];
            if (c < n) {
                cells[c + r * n] = from;
                // The text now belongs to the new cell, so FreeCells below frees only the texts of
                // the columns that were dropped.
                from.Text = nullptr;
            }
        }
    FreeCells(mCells, old * mNumRows);
    mCells = cells;
    mNumColumns = n;
    mBoxFlags |= kOwnsArrays;
}

void FEListBox::SetNumRows(u32 n) {
    const u32 old = mNumRows;
    if (n == 0) return ClearAxis(mRows, mNumRows);
    mRows = Resized(mRows, old, n);
    FEListBoxCell* cells = FEngNewArray<FEListBoxCell>(mNumColumns * n);
    // The row count does not enter a cell's index, so the cells that stay keep their place and a
    // straight copy is enough.
    for (u32 i = 0; i < mNumColumns * old && i < mNumColumns * n; ++i) {
        cells[i] = mCells[i];
        mCells[i].Text = nullptr;
    }
    FreeCells(mCells, mNumColumns * old);
    mCells = cells;
    mNumRows = n;
    mBoxFlags |= kOwnsArrays;
}

FEListBoxCell* FEListBox::GetPCellData(u32 column, u32 row) const {
    // Terminate leaves the counts as they were, so the bounds alone do not prove that there are
    // cells.
    if (!mCells || column >= mNumColumns || row >= mNumRows) return nullptr;
    return &mCells[column + row * mNumColumns];
}

void FEListBox::SetCellType(u32 type) {
    FEListBoxCell* cell = GetPCellData(mCurrentColumn, mCurrentRow);
    if (!cell) return;
    if (type != FEListBoxCell::kTextCell) FEFreeCellText(*cell);
    cell->CellType = type;
}

void FEListBox::SetCellString(const char16_t* text) {
    FEListBoxCell* cell = GetPCellData(mCurrentColumn, mCurrentRow);
    if (!cell) return;
    FEFreeCellText(*cell);
    cell->Text = FECopyCellText(text);
}

void FEListBox::IncrementCellByColumn() {
    if (++mCurrentColumn < mNumColumns) return;
    mCurrentColumn = 0;
    if (++mCurrentRow >= mNumRows) mCurrentRow = 0;
}

void FEListBox::SetCurrentColumn(u32 column) { mCurrentColumn = mNumColumns == 0 ? 0 : (column < mNumColumns ? column : mNumColumns - 1); }
void FEListBox::SetCurrentRow(u32 row) { mCurrentRow = mNumRows == 0 ? 0 : (row < mNumRows ? row : mNumRows - 1); }

void FEListBox::SetAutoWrap(bool on) {
    if (on)
        mBoxFlags &= ~kNoAutoWrap;
    else
        mBoxFlags |= kNoAutoWrap;
}

void FEListBox::RecalculateCummulative() {
    float start = 0.0f;
    for (u32 i = 0; i < mNumColumns; ++i) {
        mColumns[i].Start = start;
        start += mColumns[i].Size;
    }
    start = 0.0f;
    for (u32 i = 0; i < mNumRows; ++i) {
        mRows[i].Start = start;
        start += mRows[i].Size;
    }
}

void FEListBox::MoveAxis(int delta, u32 count, const FEListEntryData* entries, u32& current, float& target,
                         float& scroll, float view, u32 wrappedBit, u32 scrollBit) {
    if (delta == 0 || count == 0 || !entries) return;
    const s64 old = current;
    const s64 t = old + delta;
    const s64 n = count;
    if (mBoxFlags & kNoAutoWrap) {
        current = u32(t < 0 ? 0 : (t >= n ? n - 1 : t));
        target = entries[current].Start;
    } else if (t < 0) {
        // Wrapping back: jump the view forward by the columns in between, so
        // that it scrolls back seamlessly onto the new current one.
        u32 i = u32(((t % n) + n) % n);
        target = entries[i].Start;
        // From column 0 by -1 with three columns of 10: i = 2, target = 20 and scroll = 20 + 10 =
        // 30, so the view moves back from 30 to 20. When i is past old, the sum has to run over
        // the end, hence old + n.
        scroll = entries[i].Start + CyclicSizes(entries, count, i, i <= old ? old : old + n);
        mBoxFlags |= wrappedBit;
        current = i;
    } else if (t >= n) {
        // From column 2 at offset 20 by +1, target is 20 + 10 = 30, although column 0 starts at 0.
        // This keeps the view moving forward; CompleteScroll then sets the offset to 0.
        target = scroll + CyclicSizes(entries, count, old, t);
        mBoxFlags |= wrappedBit;
        current = u32(t % n);
    } else {
        current = u32(t);
        target = entries[current].Start;
    }
    // The space from the current entry to the end. Clamped, with three entries of 10, a view of 20
    // and current 2, rest is 10 and target goes from 20 back to 10.
    float rest = 0.0f;
    for (u32 k = current; k < count; ++k) rest += entries[k].Size;
    if (rest < view) {
        if (mBoxFlags & kNoAutoWrap)
            target -= view - rest; // the last page stays full
        else
            mBoxFlags |= wrappedBit;
    }
    mBoxFlags |= scrollBit;
}

void FEListBox::ScrollSelection(int columns, int rows) {
    if ((mBoxFlags & kColumnScroll) && (mBoxFlags & kRowScroll)) return;
    if (mBoxFlags & kColumnScroll) columns = 0;
    if (mBoxFlags & kRowScroll) rows = 0;
    if (columns == 0 && rows == 0) return;
    MoveAxis(columns, mNumColumns, mColumns, mCurrentColumn, mTargetOffset.x, mScrollOffset.x, mViewSize.x,
             kColumnWrapped, kColumnScroll);
    MoveAxis(rows, mNumRows, mRows, mCurrentRow, mTargetOffset.y, mScrollOffset.y, mViewSize.y, kRowWrapped,
             kRowScroll);
    mBoxFlags |= kScrolling;
    // Measured from where the view is now, so a move that joins a scroll on the other axis turns
    // it towards the combined target.
    mScrollDirection = FEVector2(mTargetOffset.x - mScrollOffset.x, mTargetOffset.y - mScrollOffset.y);
    // Testing the length first keeps a zero vector away from Normalize, as when a clamped box is
    // already at its end.
    if (FEngSqrt(mScrollDirection.Dot(mScrollDirection)) < kScrollDone)
        CompleteScroll();
    else
        mScrollDirection.Normalize();
}

void FEListBox::Update(s32 deltaTime) {
    FEAdvancePulse(mPulse, mPulseRate, deltaTime);
    if (!(mBoxFlags & kScrolling)) return;
    const FEVector2 speed(mScrollRired.x, mScrollRired.y);
    // Scrolling left or up, the direction has a negative part. The absolute value keeps step from
    // being negative, so the sign comes from mScrollDirection alone.
    const float step = FEngAbs(mScrollDirection.Dot(speed)) * float(deltaTime);
    mScrollOffset.x += mScrollDirection.x * step;
    mScrollOffset.y += mScrollDirection.y * step;
    const FEVector2 target(mTargetOffset.x, mTargetOffset.y);
    const FEVector2 scroll(mScrollOffset.x, mScrollOffset.y);
    // Compares target and view along the direction; a negative result means the view has passed
    // the target. From 26 towards 20, ten units lead to 16, and -20 - (-16) = -4. Landing exactly
    // on the target gives 0 and leaves completion to a later update.
    if (mScrollDirection.Dot(target) - mScrollDirection.Dot(scroll) < 0.0f) CompleteScroll();
}

void FEListBox::CompleteScroll() {
    mScrollOffset = mTargetOffset;
    mBoxFlags &= ~(kScrolling | kColumnScroll | kRowScroll);
    // The first column starts at 0, so the offset a forward wrap ran up to, such as 30, is
    // exchanged for 0 and the wrapped bit is dropped.
    if (mCurrentColumn == 0) {
        mBoxFlags &= ~kColumnWrapped;
        mScrollOffset.x = 0.0f;
    }
    if (mCurrentRow == 0) {
        mBoxFlags &= ~kRowWrapped;
        mScrollOffset.y = 0.0f;
    }
}

void FEListBox::Terminate() {
    if (!(mBoxFlags & kOwnsArrays)) return;
    // Cleared so that a second call, such as the destructor's after an explicit Terminate, returns
    // at once.
    mBoxFlags &= ~kOwnsArrays;
    FreeCells(mCells, mNumColumns * mNumRows);
    FEngDeleteArray(mColumns);
    FEngDeleteArray(mRows);
    mCells = nullptr;
    mColumns = nullptr;
    mRows = nullptr;
}
