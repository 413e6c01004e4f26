// Code list boxes: the window over the data table, its string pool and the
// selection moves that scroll it.
#include "fe/engine/core/fe_code_list_box.h"

#include "fe/engine/core/fe_game_interface.h"

#include <algorithm>
#include <cstring>

namespace {

// Brings an index into 0 to total - 1, negative ones too: -1 of 5 gives 4. An empty table gives 0
// and avoids dividing by zero.
u32 Wrap(s64 value, u32 total) { return total ? u32(((value % total) + total) % total) : 0; }

u32 AtMin() {
    static const u32 hash = FEHashUpper("CLB AT MIN");
    return hash;
}
u32 AtMax() {
    static const u32 hash = FEHashUpper("CLB AT MAX");
    return hash;
}

} // namespace

FECodeListBox::SelectCallbackFn FECodeListBox::mpDefaultCallback = &FECodeListBox::DefaultSelectCallback;

// Turns the pulse into the highlight's alpha; a pulse of 0.5 gives 127.
void FECodeListBox::DefaultSelectCallback(FECodeListBox* box) { box->mHighlightColor.a = s32(255.0f * box->mPulse); }

// Copies the settings, then rebuilds cells and strings so that the copy points into its own pool.
// kCellsAllocated is left out of the copied flags because Initialize would otherwise try to carry
// over cells this box does not have yet.
FECodeListBox::FECodeListBox(const FECodeListBox& source, bool reference)
    : FEObject(source, reference), mHost(source.mHost),
      mCodeFlags(source.mCodeFlags & (kStopAtEnds | kSelectionWithWindow | kCentred)), mViewSize(source.mViewSize),
      mPulse(source.mPulse), mPulseRate(source.mPulseRate), mHighlightColor(source.mHighlightColor),
      mSelectCallback(source.mSelectCallback), mFillCallback(source.mFillCallback),
      mFillUserData(source.mFillUserData) {
    mClass = Class::kCodeListBox;
    mTargetColumn = source.mTargetColumn;
    mTargetRow = source.mTargetRow;
    if (source.mCodeFlags & kCellsAllocated) Initialize(source.mNumColumns, source.mNumRows);
    // Initialize has set the totals to the window's size and worked out the first lines from them,
    // so the source's real values go in afterwards.
    mTotalNumColumns = source.mTotalNumColumns;
    mTotalNumRows = source.mTotalNumRows;
    mFirstColumn = source.mFirstColumn;
    mFirstRow = source.mFirstRow;
    // The pool has to exist before the loop below asks it for strings.
    AllocateStrings(source.mNumStrings, source.mStringLength);
    for (u32 i = 0; mCells && i < mNumColumns * mNumRows; ++i) {
        const FEListBoxCell& from = source.mCells[i];
        FEListBoxCell& to = mCells[i];
        // The cell's own string is put aside, since the assignment below overwrites the pointer
        // with one into the source's pool.
        char16_t* text = to.Text;
        to = from;
        to.Text = nullptr;
        if (from.CellType == FEListBoxCell::kTextCell && from.Text) {
            to.Text = text ? text : AllocateString();
            if (to.Text) {
                u32 n = 0;
                for (; from.Text[n] && n + 1 < mStringLength; ++n) to.Text[n] = from.Text[n];
                to.Text[n] = 0;
            }
        } else if (text) {
            DeallocateString(text);
        }
        // The UV rectangle is kept for image cells; other kinds get the default one.
        if (from.CellType != FEListBoxCell::kImageCell) to.UVRect = FEListBoxCell().UVRect;
    }
}

FECodeListBox::~FECodeListBox() {
    FEngDeleteArray(mCells);
    FreeStrings();
}

FEObject* FECodeListBox::Clone(bool reference) { return new FECodeListBox(*this, reference); }

// Resizes the window. Cells in both the old and the new size keep their place and their string,
// strings of dropped cells go back to the pool, and the totals are reset to the window's size, so
// a caller with a larger table sets its totals afterwards.
void FECodeListBox::Initialize(u32 columns, u32 rows) {
    FEListBoxCell* cells = FEngNewArray<FEListBoxCell>(columns * rows);
    if (mCodeFlags & kCellsAllocated) {
        for (u32 r = 0; r < mNumRows; ++r)
            for (u32 c = 0; c < mNumColumns; ++c) {
                FEListBoxCell& from = mCells[c + r * mNumColumns];
                if (r < rows && c < columns)
                    cells[c + r * columns] = from;
                else if (from.Text)
                    DeallocateString(from.Text);
            }
    }
    FEngDeleteArray(mCells);
    mCells = cells;
    mNumColumns = columns;
    mNumRows = rows;
    mCodeFlags |= kCellsAllocated;
    SetTotalNumColumns(columns);
    SetTotalNumRows(rows);
}

u32 FECodeListBox::CalculateCurrentFromTarget(u32 target, u32 total, u32 visible) const {
    u32 at = total == 0 ? 0 : std::min(target, total - 1);
    if (mCodeFlags & kCentred) return Wrap(s64(at) - s64(visible / 2), total);
    return at;
}

void FECodeListBox::SetTotalNumColumns(u32 n) {
    mTotalNumColumns = n;
    mFirstColumn = CalculateCurrentFromTarget(mTargetColumn, n, mNumColumns);
}

void FECodeListBox::SetTotalNumRows(u32 n) {
    mTotalNumRows = n;
    mFirstRow = CalculateCurrentFromTarget(mTargetRow, n, mNumRows);
}

// Leaves the cells' Text pointers as they are, so the cells must be gone or no longer use their
// texts by the time this runs.
void FECodeListBox::FreeStrings() {
    FEngDeleteArray(mFreeStrings);
    FEngFree(mStringStore);
    mFreeStrings = nullptr;
    mStringStore = nullptr;
    mNumStrings = mStringLength = mNextString = 0;
}

// Replaces the pool by one of count strings, each with room for length characters including the
// terminator. A zero in either leaves no pool, and the cells lose their texts.
void FECodeListBox::AllocateStrings(u32 count, u32 length) {
    // The old texts are copied out of the old pool into the new one.
    char16_t** oldStack = mFreeStrings;
    char16_t* oldStore = mStringStore;
    // The members are cleared first so that AllocateString serves from the new pool, while the old
    // one stays alive until its texts are copied.
    mFreeStrings = nullptr;
    mStringStore = nullptr;
    mNumStrings = mStringLength = mNextString = 0;
    if (count && length) {
        u32 bytes = count * length * u32(sizeof(char16_t));
        mStringStore = static_cast<char16_t*>(FEngMalloc(int(bytes)));
        std::memset(mStringStore, 0, bytes);
        mFreeStrings = FEngNewArray<char16_t*>(count);
        // The stack starts with a pointer to the start of each string's slot in the one large
        // block.
        for (u32 i = 0; i < count; ++i) mFreeStrings[i] = mStringStore + i * length;
        mNumStrings = count;
        mStringLength = length;
    }
    for (u32 i = 0; mCells && i < mNumColumns * mNumRows; ++i) {
        FEListBoxCell& cell = mCells[i];
        if (cell.CellType != FEListBoxCell::kTextCell || !cell.Text) {
            cell.Text = nullptr;
            continue;
        }
        const char16_t* old = cell.Text;
        cell.Text = AllocateString();
        // The new pool may be smaller than the old; once it runs out, the remaining cells end up
        // without a text.
        if (!cell.Text) continue;
        u32 n = 0;
        // Texts that are too long are cut: a length of 8 keeps 7 characters and the terminator.
        for (; old[n] && n + 1 < mStringLength; ++n) cell.Text[n] = old[n];
        cell.Text[n] = 0;
    }
    FEngDeleteArray(oldStack);
    FEngFree(oldStore);
}

// mNextString divides the stack: entries from it upwards are free, and it equals the number of
// strings handed out. Returns null when none is left, so callers check.
char16_t* FECodeListBox::AllocateString() {
    if (mNextString >= mNumStrings) return nullptr;
    char16_t* text = mFreeStrings[mNextString++];
    text[0] = 0;
    return text;
}

// True for a pointer to the start of a slot, not into its middle: with a length of 32, offset 64
// passes and 65 does not.
bool FECodeListBox::OwnsString(const char16_t* text) const {
    if (!text || !mStringStore) return false;
    if (text < mStringStore || text >= mStringStore + mNumStrings * mStringLength) return false;
    return (text - mStringStore) % mStringLength == 0;
}

// Pointers from elsewhere and null are ignored. The stack does not note which strings are out, so
// each one must be given back just once.
void FECodeListBox::DeallocateString(char16_t* text) {
    if (!OwnsString(text) || mNextString == 0) return;
    mFreeStrings[--mNextString] = text;
}

FEListBoxCell* FECodeListBox::GetVisibleCell(u32 column, u32 row) const {
    if (!mCells || column >= mNumColumns || row >= mNumRows) return nullptr;
    return &mCells[column + row * mNumColumns];
}

// Finds the cell that shows a line of the table, allowing for a window that runs over the table's
// end: with 10 rows and the first visible one 8, row 1 is at 1 - 8 + 10 = 3. Null when the table
// or the window is empty.
FEListBoxCell* FECodeListBox::GetPCellData(u32 dataColumn, u32 dataRow) const {
    if (mTotalNumColumns == 0 || mTotalNumRows == 0 || mNumColumns == 0 || mNumRows == 0) return nullptr;
    auto visible = [](u32 data, u32 total, u32 first, u32 count) {
        s64 at = s64(data % total) - s64(first);
        if (at < 0) at += total;
        return u32(at % count);
    };
    return GetVisibleCell(visible(dataColumn, mTotalNumColumns, mFirstColumn, mNumColumns),
                          visible(dataRow, mTotalNumRows, mFirstRow, mNumRows));
}

// Runs set on the cells of a block given in table coordinates, not window ones; positions without
// a cell are skipped.
template <class F>
void FECodeListBox::ForBlock(u32 column, u32 row, u32 columns, u32 rows, F&& set) {
    for (u32 r = 0; r < rows; ++r)
        for (u32 c = 0; c < columns; ++c)
            if (FEListBoxCell* cell = GetPCellData(column + c, row + r)) set(*cell);
}

void FECodeListBox::SetCellColor(u32 color, u32 column, u32 row, u32 columns, u32 rows) {
    ForBlock(column, row, columns, rows, [color](FEListBoxCell& cell) { cell.CellColor = color; });
}

void FECodeListBox::SetCellScale(const FEPoint& scale, u32 column, u32 row, u32 columns, u32 rows) {
    ForBlock(column, row, columns, rows, [&scale](FEListBoxCell& cell) { cell.CellScale = scale; });
}

void FECodeListBox::SetCellJustification(u32 justification, u32 column, u32 row, u32 columns, u32 rows) {
    ForBlock(column, row, columns, rows, [justification](FEListBoxCell& cell) { cell.CellJustification = justification; });
}

// The box's own callback takes precedence over the host; with neither, the cell keeps its
// contents.
void FECodeListBox::Fill(u32 dataColumn, u32 dataRow) {
    if (mFillCallback)
        mFillCallback(mFillUserData, this, dataColumn, dataRow);
    else if (mHost)
        mHost->SetCellData(this, dataColumn, dataRow);
}

// A table smaller than the window is filled once, not repeated: 3 rows in a window of 5 give 3
// fills. A window starting at 8 of 10 fills rows 8, 9, 0, 1 and so on.
void FECodeListBox::FillAllCells() {
    if (!mNumColumns || !mNumRows || !mTotalNumColumns || !mTotalNumRows) return;
    const u32 rows = std::min(mTotalNumRows, mNumRows);
    const u32 columns = std::min(mTotalNumColumns, mNumColumns);
    for (u32 r = 0; r < rows; ++r)
        for (u32 c = 0; c < columns; ++c)
            Fill(Wrap(s64(mFirstColumn) + c, mTotalNumColumns), Wrap(s64(mFirstRow) + r, mTotalNumRows));
}

// The axes move one after the other, so one can be refused at its end while the other still
// scrolls.
void FECodeListBox::ScrollSelection(int columns, int rows) {
    MoveAxis(columns, true);
    MoveAxis(rows, false);
}

// Moves the selection along one axis in three steps: refuse a move past the end, update the
// selection and the window's first line, then, if the window moved, shift the cells and fill the
// line that came in.
void FECodeListBox::MoveAxis(int d, bool columnAxis) {
    if (d == 0) return;
    u32& first = columnAxis ? mFirstColumn : mFirstRow;
    u32& target = columnAxis ? mTargetColumn : mTargetRow;
    const u32 n = columnAxis ? mTotalNumColumns : mTotalNumRows;
    const u32 v = columnAxis ? mNumColumns : mNumRows;
    if (n == 0) return;
    // Tells the host which end was hit; the callers return at once, before selection or window has
    // changed.
    auto refuse = [this](s64 at) {
        if (mHost) mHost->NotificationMessage(at < 0 ? AtMin() : AtMax(), this, 255, 0);
    };
    // When the window moves with the selection and the whole table is visible there is nowhere to
    // go, so both ends are reported.
    if ((mCodeFlags & kSelectionWithWindow) && v >= n) {
        if (mHost) {
            mHost->NotificationMessage(AtMin(), this, 255, 0);
            mHost->NotificationMessage(AtMax(), this, 255, 0);
        }
        return;
    }
    if (mCodeFlags & kStopAtEnds) {
        if (mCodeFlags & kSelectionWithWindow) {
            // The window may go as far as its last full position.
            s64 at = s64(first) + d;
            // With 10 lines and 4 visible, the first line may go up to 6; a step to 7 is refused.
            if (at < 0 || at > s64(n) - s64(v)) return refuse(at);
        } else {
            s64 at = s64(target) + d;
            if (at < 0 || at >= s64(n)) return refuse(at);
        }
    }

    bool scrolled = false;
    const u32 oldTarget = target;
    // Selection and window move by the same amount, which keeps their distance and so the
    // selection in the middle.
    if (mCodeFlags & kCentred) {
        first = Wrap(s64(first) + d, n);
        target = Wrap(s64(target) + d, n);
        scrolled = true;
    } else if ((mCodeFlags & kSelectionWithWindow) && (mCodeFlags & kStopAtEnds)) {
        first = Wrap(s64(first) + d, n);
        // In this mode the selected line is the window's first one.
        target = first;
        scrolled = true;
    } else {
        target = Wrap(s64(target) + d, n);
        if (d < 0) {
            // Going back, the window needs to follow just when the selection stood on its first
            // line.
            if (oldTarget == first) {
                first = target;
                scrolled = true;
            }
        } else {
            // With a single visible row the window follows the selection
            // forward too (the first-place rule would leave it behind).
            const u32 ahead = Wrap(s64(target) - s64(first), n);
            // The window stays while the selection is still inside it. With 4 visible lines from
            // 2, going from 5 to 6 makes ahead 4, so the window moves on to 3.
            if (!((v > 1 && oldTarget == first) || ahead < v)) {
                first = Wrap(s64(first) + d, n);
                scrolled = true;
            }
        }
    }
    // Without cells the new position is still kept, and a later FillAllCells would start from it.
    if (!scrolled || !mCells || v == 0) return;

    // One place along the move: the line leaving the window is reused for
    // the line entering it (its string included), then filled.
    const u32 otherCount = columnAxis ? mNumRows : mNumColumns;
    for (u32 k = 0; k < otherCount; ++k) {
        // Addresses place i along the moving axis in the k-th line across it, so one loop serves
        // both columns and rows.
        auto at = [&](u32 i) -> FEListBoxCell& { return columnAxis ? mCells[i + k * mNumColumns] : mCells[k + i * mNumColumns]; };
        if (d > 0) {
            FEListBoxCell leaving = at(0);
            for (u32 i = 0; i + 1 < v; ++i) at(i) = at(i + 1);
            at(v - 1) = leaving;
        } else {
            FEListBoxCell leaving = at(v - 1);
            // Runs from the far end down, so that each cell is copied before it is overwritten.
            for (u32 i = v - 1; i > 0; --i) at(i) = at(i - 1);
            at(0) = leaving;
        }
    }
    // Going forward the new line is the window's last: first 8 with 4 visible of 10 gives 11,
    // wrapped to 1. Going back it is the first.
    const u32 entering = d > 0 ? Wrap(s64(first) + v - 1, n) : first;
    const u32 otherTotal = columnAxis ? mTotalNumRows : mTotalNumColumns;
    const u32 otherFirst = columnAxis ? mFirstRow : mFirstColumn;
    if (otherTotal == 0) return;
    // Keeps a table narrower than the window from having the same cell filled twice.
    const u32 fills = std::min(otherCount, otherTotal);
    for (u32 k = 0; k < fills; ++k) {
        u32 other = Wrap(s64(otherFirst) + k, otherTotal);
        if (columnAxis)
            Fill(entering, other);
        else
            Fill(other, entering);
    }
}

// The callback runs before the pulse advances, so it works with the value left by the previous
// update.
void FECodeListBox::Update(s32 deltaTime) {
    if (mSelectCallback) mSelectCallback(this);
    FEAdvancePulse(mPulse, mPulseRate, deltaTime);
}
