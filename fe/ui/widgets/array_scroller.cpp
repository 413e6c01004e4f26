// The array scroller: slots showing data by script, texture or text, the
// selection's steps by column and row with their skips, paging and sounds,
// the scroll bar, and the menu screen that is its own scroller.
#include "fe/ui/widgets/array_scroller.h"

#include "fe/career/fe_stats_screen.h"
#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/fe_state_manager.h"

#include <algorithm>
#include <cstring>

namespace {

// Pad messages become index steps through a list of data, of which a window of columns x rows is
// drawn from a top index on. Slots and data are separate lists joined by position: slot i draws
// datum top + i. A scroll asks a helper for the next index, passes over disabled data where it
// can, fits the top index around the result and gives both to SetSelection, which stores them,
// tells the state manager and redraws. A helper returns -1 for a blocked step, and the selection
// then stays. SetInitialPosition or SetSelection has to choose a datum before the pad has one to
// move from.
struct ScrollerMessages {
    u32 mPadUp = FEHashUpper("PAD_UP"), mPadDown = FEHashUpper("PAD_DOWN");
    u32 mPadLeft = FEHashUpper("PAD_LEFT"), mPadRight = FEHashUpper("PAD_RIGHT");
    u32 mButtonPressed = FEHashUpper("BUTTON_PRESSED");
    u32 mCursorPosition = FEHashUpper("CURSOR_POSITION"), mCursorMarker = FEHashUpper("CURSOR_MARKER");
    u32 mShow = FEHashUpper("SHOW"), mHide = FEHashUpper("HIDE");
    // The messages whose sound follows a scroll: the selection-moved flag is spent on them.
    u32 mSoundMessages[12] = {FEHashUpper("PAD_UP"),         FEHashUpper("PAD_DOWN"),
                              FEHashUpper("PAD_LEFT"),       FEHashUpper("PAD_RIGHT"),
                              FEHashUpper("SOUND_UP"),       FEHashUpper("SOUND_DOWN"),
                              FEHashUpper("SOUND_LEFT"),     FEHashUpper("SOUND_RIGHT"),
                              FEHashUpper("SOUND_ARROW_UP"), FEHashUpper("SOUND_ARROW_DOWN"),
                              FEHashUpper("SOUND_ARROW_LEFT"), FEHashUpper("SOUND_ARROW_RIGHT")};
};
// The hashes are computed once, at the first call, and shared by all scrollers.
const ScrollerMessages& ScrollMsg() {
    static const ScrollerMessages sMessages;
    return sMessages;
}

// A vertical move is silent while the event records screen is up.
bool EventRecordsScreenUp() { return FEStatsScreen::sInstance != nullptr; }

} // namespace

ArrayScripts::ArrayScripts()
    : mGrey(FEHashUpper("GREY")), mNormal(FEHashUpper("INIT")), mHighlight(FEHashUpper("HIGHLIGHT")),
      mUnhighlight(FEHashUpper("UNHIGHLIGHT")) {}

// ---- Slots and data ----------------------------------------------------------------------------

void ArraySlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    // The order of the tests is the rule here: no object, then no datum, then locked or disabled,
    // then selected. A locked datum therefore stays grey even when it is the selected one, and the
    // cursor is not moved to it.
    if (mObject == nullptr) return;
    if (datum == nullptr) {
        FE::Object::SetVisibility(mObject, false);
        return;
    }
    FE::Object::SetVisibility(mObject, true);
    // A slot that was not added through AddSlot has no scripts, so it is just shown or hidden.
    if (mScripts == nullptr) return;
    if (datum->mLocked || !datum->mEnabled) {
        FE::Object::SetScript(mObject, mScripts->mGrey, false);
    } else if (selected) {
        if (cursor) {
            // The cursor is moved to the slot's centre and the slot keeps the script it had, so
            // the cursor alone marks the selection.
            float x = 0.0f, y = 0.0f;
            FE::Object::GetCenter(mObject, x, y);
            FE::Object::SetCenter(cursor, x, y);
        } else {
            FE::Object::SetScript(mObject, mScripts->mHighlight, false);
        }
    } else if (FE::Object::IsScriptSet(mObject, mScripts->mHighlight)) {
        // The leaving script runs just for a slot that still has the highlight set; the next
        // update finds it gone and goes on to the normal script.
        FE::Object::SetScript(mObject, mScripts->mUnhighlight, true);
    } else {
        FE::Object::SetScript(mObject, mScripts->mNormal, false);
    }
}

void ImageArraySlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    // The base hides or greys the object first. It reports nothing back, so the null checks are
    // repeated before the texture is set.
    ArraySlot::Update(datum, selected, cursor);
    if (mObject && datum) FE::Image::SetTextureHash(mObject, datum->mTextHash);
}

void StringArraySlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    ArraySlot::Update(datum, selected, cursor);
    if (mObject == nullptr || datum == nullptr) return;
    // A label hash wins over the datum's own text. With hash 0 and a null GetString the string
    // object keeps what it showed before.
    if (datum->mTextHash != 0) {
        FE::String::SetLanguageHash(mObject, datum->mTextHash);
    } else if (const char* text = datum->GetString()) {
        FE::String::Printf(mObject, "{0:s}", {FE::String::LocArg::Text(text)});
    }
}

void ArrayDatum::NotificationMessage(u32 message, FEObject*, u32, u32) {
    // Messages that translate to no pad button end here, so scrolling data can pass on whatever
    // they receive.
    const FEStateManager::ePadButton button = FEStateManager::TranslateFEButtonHash(message);
    if (button == FEStateManager::kNone) return;
    if (FEStateManager* root = FEStateManager::GetRoot()) root->OnOptionSelected(mDescHash, button);
}

StringArrayDatum::StringArrayDatum(const char* text, u32 descHash) : ArrayDatum(0, descHash) {
    // At most 63 characters are copied into a buffer the declaration fills with zeros, so the last
    // byte stays as the terminator. The text hash of 0 given to the base is what makes a string
    // slot ask for this text.
    if (text) std::memcpy(mText, text, strnlen(text, kTextChars - 1));
}

// ---- The scroller ------------------------------------------------------------------------------

ArrayScroller::ArrayScroller(const char* package, int columns, int rows, bool setCurrentButton, bool useCursor,
                             bool wrapRows)
    : mPageSpare(columns), mColumns(std::max(1, columns)), mRows(std::max(1, rows)), mPackage(package),
      mScrollBar(package, "scrollbar", true, true, false), mSetCurrentButton(setCurrentButton),
      mSelectMessage(ScrollMsg().mButtonPressed), mUseCursor(useCursor), mWrapRows(wrapRows) {
    // The cursor is looked up whatever useCursor says: HideCursor and ShowCursor act on it either
    // way, while UpdateSlots passes it to the slots only with mUseCursor set.
    mCursor = FE::Object::FindObject(package, ScrollMsg().mCursorPosition);
    if (mCursor == nullptr) mCursor = FE::Object::FindObject(package, ScrollMsg().mCursorMarker);
}

// The lists delete their data and slots.
ArrayScroller::~ArrayScroller() = default;

void ArrayScroller::AddSlot(ArraySlot* slot) {
    if (slot == nullptr) return;
    // The slot keeps a pointer to this scroller's own scripts, which is valid because the scroller
    // also owns the slot.
    slot->mScripts = &mScripts;
    mSlots.AddTail(slot);
}

void ArrayScroller::AddDatum(ArrayDatum* datum) {
    if (datum) mData.AddTail(datum);
}

void ArrayScroller::ClearData() {
    while (ArrayDatum* d = mData.RemoveHead()) delete d;
    // The current datum was one of those just deleted, so the pointer must go with them. The slots
    // are not redrawn here and keep their last look until the next UpdateSlots.
    mCurrent = nullptr;
    mTopIndex = 0;
    mPageSpare = mColumns;
}

ArraySlot* ArrayScroller::GetSlotAt(int i) {
    // A negative index is not passed to the list, and the list's end marker is turned into null so
    // that callers have one value to test.
    ArraySlot* s = i >= 0 ? mSlots.GetNode(i) : nullptr;
    return s == mSlots.EndOfList() ? nullptr : s;
}

ArrayDatum* ArrayScroller::GetDatumAt(int i) {
    ArrayDatum* d = i >= 0 ? mData.GetNode(i) : nullptr;
    return d == mData.EndOfList() ? nullptr : d;
}

// The list's position counts from one, hence the minus one: the head gives 1 and so index 0.
int ArrayScroller::GetCurrentIndex() const { return mCurrent ? mData.TraversebList(mCurrent) - 1 : -1; }

void ArrayScroller::UpdateSlots() {
    FEObject* cursor = mUseCursor ? mCursor : nullptr;
    int i = 0;
    for (ArraySlot* s = mSlots.GetHead(); s != mSlots.EndOfList(); s = s->GetNext(), ++i) {
        // With a top index of 3, slot 2 shows datum 5. Slots past the last datum get null and hide
        // themselves.
        ArrayDatum* d = GetDatumAt(mTopIndex + i);
        // The null test matters when nothing is selected: an empty slot's null datum would
        // otherwise equal the null current one and count as selected.
        s->Update(d, d != nullptr && d == mCurrent, cursor);
    }
}

void ArrayScroller::RefreshHeader() {
    UpdateSlots();
    if (mCurrent && mHeaderStringHash != 0)
        FE::String::SetLanguageHash(mPackage, mHeaderStringHash, mCurrent->mDescHash);
}

void ArrayScroller::SetSelection(ArrayDatum* datum, int top) {
    // The refusal comes before any change, so a disabled datum leaves the top index and the
    // selection as they were.
    if (datum == nullptr || !datum->mEnabled) return;
    mTopIndex = top;
    ArrayDatum* previous = mCurrent;
    mCurrent = datum;
    if (mSetCurrentButton) {
        // mCurrent is already the new datum, so the index minus the new top gives its slot: datum
        // 7 with top 3 is slot 4. This runs even when the datum is unchanged, which sets the
        // button again.
        ArraySlot* slot = GetSlotAt(GetCurrentIndex() - top);
        if (slot && slot->mObject) FE::Button::SetCurrentButton(mPackage, slot->mObject->mNameHash, false);
    }
    // Choosing the same datum again sends no highlight to the flow and does not redraw.
    if (datum == previous) return;
    if (FEStateManager* root = FEStateManager::GetRoot()) root->OnOptionHighlighted(datum->mDescHash);
    // The call is virtual, so a derived screen's own header work runs with each new selection.
    RefreshHeader();
}

int ArrayScroller::ForceSelectionOnScreen(int i, int top) {
    if (mSingleScrolling) {
        // The window moves by the least that shows i. With 5 columns and top 0, index 7 gives top
        // 3, which shows 3 to 7.
        if (i < top && top > 0) top = i;
        if (i >= top + mColumns && i < CountData()) top = i - mColumns + 1;
        return std::max(0, top);
    }
    // In a grid the top is set to the start of a row. With 3 columns and 2 rows, index 4 above a
    // top of 6 gives 3; index 7 below a top of 0 gives 3 * (2 - 2 + 1) = 3, which shows 3 to 8.
    if (i < top) top = mColumns * (i / mColumns);
    if (i >= top + mColumns * mRows) top = mColumns * (i / mColumns - mRows + 1);
    // A top above the data would show empty slots where the list starts.
    return std::max(0, top);
}

void ArrayScroller::SetInitialPosition(int index, int top) {
    if (mData.IsEmpty()) {
        UpdateScrollbar();
        return;
    }
    ArrayDatum* datum = GetDatumAt(index);
    if (datum == nullptr) return;
    // Starting from top 0 leaves the first page in place if the index fits on it, and otherwise
    // puts the index on the last visible row.
    if (top == -1) top = ForceSelectionOnScreen(index, 0);
    SetSelection(datum, top);
    UpdateScrollbar();
}

void ArrayScroller::UpdateScrollbar() {
    const int count = CountData();
    // Counts here are in rows of data, rounded up: 10 data in 3 columns give 9 / 3 + 1 = 4 rows.
    // Position and arrow are rows counted from one, and -1 stands for no selection.
    const int total = (count - 1) / mColumns + 1;
    const int position = mTopIndex / mColumns + 1;
    const int arrow = mCurrent ? GetCurrentIndex() / mColumns + 1 : -1;
    mScrollBar.Update(mRows, total, position, arrow);
}

bool ArrayScroller::EnableSingleScrolling() {
    // Single scrolling treats the row as a window over the whole list, which has no meaning with
    // several rows.
    if (mRows != 1) return false;
    mSingleScrolling = true;
    return true;
}

void ArrayScroller::HideCursor() {
    if (mCursor) FE::Object::SetScript(mCursor, ScrollMsg().mHide, true);
}

void ArrayScroller::ShowCursor() {
    if (mCursor) FE::Object::SetScript(mCursor, ScrollMsg().mShow, true);
}

int ArrayScroller::ScrollHorHelper(int i, int dir) const {
    const int count = CountData();
    const int column = i % mColumns;
    // One scrolling row is the whole list; a grid's row is its columns.
    if (!mWrapRows && !mSingleScrolling && ((dir < 0 && column == 0) || (dir > 0 && column == mColumns - 1)))
        return -1;
    int j;
    if (dir < 0) {
        j = i - 1;
        // Left from the first column goes to the row's end, or to the last datum in a short row:
        // with 3 columns and 8 data, 6 goes to min(8, 7) = 7.
        if (!mSingleScrolling && column == 0) j = std::min(i + mColumns - 1, count - 1);
    } else {
        j = i + 1;
        if (!mSingleScrolling) {
            // Right past the row's end returns to its first column: with 3 columns and 8 data, 5
            // goes to 6 and back to 3, while 7 would reach 8, past the data, and goes to 6.
            if (j % mColumns == 0) j -= mColumns;
            else if (j >= count) j = mColumns * (i / mColumns);
        }
    }
    // A step that lands on its own start is blocked too, as in a grid of one column, where each
    // row wraps onto itself.
    if (j < 0 || j >= count || j == i) return -1;
    return j;
}

void ArrayScroller::ScrollHor(int dir) {
    const int count = CountData();
    if (count == 0) return;
    const int start = GetCurrentIndex();
    int j = start;
    // Disabled data are stepped over; a row of them leads back to the start,
    // which is blocked (at most one lap of the list).
    for (int guard = 0; guard < count; ++guard) {
        j = ScrollHorHelper(j, dir);
        if (j < 0 || j == start) {
            j = -1;
            break;
        }
        if (GetDatumAt(j)->mEnabled) break;
        if (guard == count - 1) j = -1;
    }
    if (j < 0) {
        // A single column has no sideways moves, so left and right stay silent there.
        if (mColumns >= 2) FESound::Play(dir > 0 ? kSoundBlockedRight : kSoundBlockedLeft);
        return;
    }
    const int top = ForceSelectionOnScreen(j, mTopIndex);
    SetSelection(GetDatumAt(j), top);
    mSelectionMoved = true;
    FESound::Play(dir > 0 ? kSoundRight : kSoundLeft);
}

// Returns the datum one row away and moves top along with it. With a current button the page turns
// just when the target leaves the slots; without one it moves by a row at each step.
int ArrayScroller::ScrollVerHelper(int i, int dir, int& top) const {
    const int count = CountData();
    const int slots = CountSlots();
    int j;
    if (dir < 0) {
        if (i < mColumns) return -1;
        j = i - mColumns;
        if (!mSetCurrentButton) {
            // Without a current button the first page is crossed in one jump. With 1 column and 5
            // rows, down from 0 makes j 1, then 5, with top 1; up from 5 makes j 4, then 0, with
            // top 0.
            if (j >= mColumns * (mRows - 1) && j < mColumns * mRows) j -= mColumns * (mRows - 1);
            top -= mColumns;
        } else if (j < top) {
            top -= mColumns;
        }
    } else {
        // The datum one row below must exist: with 3 columns and 8 data, 4 can go down to 7, but 5
        // is blocked.
        if (i >= count - mColumns) return -1;
        j = i + mColumns;
        if (mSetCurrentButton) {
            if (j >= slots + top) top += mColumns;
        } else {
            if (j >= mColumns && j < 2 * mColumns) j += mColumns * (mRows - 1);
            top += mColumns;
        }
    }
    top = std::max(0, top);
    if (j < 0 || j >= count || j == i) return -1;
    return j;
}

void ArrayScroller::ScrollVer(int dir) {
    const int count = CountData();
    // One row has nothing above or below it, so the pad does nothing here, not even the blocked
    // sound.
    if (count == 0 || mRows == 1) return;
    int j = GetCurrentIndex();
    int top = mTopIndex;
    for (int guard = 0; guard < count; ++guard) {
        // top is passed by reference and gathers the page moves of each disabled datum stepped
        // over. It is a local copy, so a blocked scroll leaves mTopIndex as it was.
        j = ScrollVerHelper(j, dir, top);
        if (j < 0) break;
        if (GetDatumAt(j)->mEnabled) break;
        // Without a current button to move, a disabled datum is no place to stop at.
        if (!mSetCurrentButton || guard == count - 1) j = -1;
        if (j < 0) break;
    }
    if (j < 0) {
        FESound::Play(dir > 0 ? kSoundBlockedDown : kSoundBlockedUp);
        return;
    }
    top = ForceSelectionOnScreen(j, top);
    SetSelection(GetDatumAt(j), top);
    UpdateScrollbar();
    mSelectionMoved = true;
    if (!EventRecordsScreenUp()) FESound::Play(dir > 0 ? kSoundDown : kSoundUp);
}

void ArrayScroller::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // The current datum hears the message before any scroll, so the one selected when the button
    // was pressed answers it, not the one moved to.
    if (mCurrent) mCurrent->NotificationMessage(message, object, param1, param2);
    const ScrollerMessages& m = ScrollMsg();
    if (message == m.mPadUp) ScrollUp();
    else if (message == m.mPadDown) ScrollDown();
    else if (message == m.mPadLeft) ScrollLeft();
    else if (message == m.mPadRight) ScrollRight();
}

// ---- The menu ----------------------------------------------------------------------------------

ArrayScrollerMenu::ArrayScrollerMenu(ScreenConstructorData* data, int columns, int rows, bool setCurrentButton,
                                     bool useCursor)
    : MenuScreen(data),
      ArrayScroller(data ? data->mPackageName : nullptr, columns, rows, setCurrentButton, useCursor, true) {}

void ArrayScrollerMenu::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    // The scroller goes first, so the base screen handles a pad message with the selection already
    // moved.
    ArrayScroller::NotificationMessage(message, object, param1, param2);
    MenuScreen::NotificationMessage(message, object, param1, param2);
}

int ArrayScrollerMenu::NotifySoundMessage(u32 message, int trigger) {
    for (u32 m : ScrollMsg().mSoundMessages)
        if (message == m) mSelectionMoved = false;
    // The trigger goes back unchanged whether or not the message was in the list.
    return trigger;
}
