// A list of data shown through a fixed grid of package slots: a page of
// columns x rows slots shows the data from a top index on. The pad moves the
// selection by a column or a row, skipping disabled data, paging the grid,
// optionally wrapping inside a row, with the move and blocked sounds; each
// slot shows its datum by one of four scripts and by a texture or a text.
// ArrayScrollerMenu is a screen that is also its own array scroller.
#pragma once
#include "fe/ui/menu_screen.h"
#include "fe/ui/widgets/scroll_bar.h"
#include "foundation/base/list.h"
#include "platform/os_types.h"

class FEObject;
struct ArrayDatum;

// The four scripts a slot shows its datum by (FEHashUpper).
struct ArrayScripts {
    ArrayScripts();
    u32 mGrey;        // "GREY": locked or disabled
    u32 mNormal;      // "INIT"
    u32 mHighlight;   // "HIGHLIGHT": selected, without a cursor
    u32 mUnhighlight; // "UNHIGHLIGHT": leaving the highlight
};

// One cell of the grid: an object of the package.
class ArraySlot : public bTNode<ArraySlot> {
public:
    explicit ArraySlot(FEObject* object) : mObject(object) {}
    virtual ~ArraySlot() = default;
    // Null datum: the object is hidden. With a cursor, a selected slot has
    // the cursor centred on it in place of its highlight script.
    virtual void Update(ArrayDatum* datum, bool selected, FEObject* cursor);

    FEObject* mObject;                  // may be null: the slot then shows nothing
    const ArrayScripts* mScripts = nullptr; // the scroller's, given when the slot is added
};

// The slot's object is an image: it takes the datum's text hash as its texture.
class ImageArraySlot : public ArraySlot {
public:
    using ArraySlot::ArraySlot;
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;
};

// The slot's object is a string: the datum's label, else its own text.
class StringArraySlot : public ArraySlot {
public:
    using ArraySlot::ArraySlot;
    void Update(ArrayDatum* datum, bool selected, FEObject* cursor) override;
};

struct ArrayDatum : public bTNode<ArrayDatum> {
    ArrayDatum(u32 textHash, u32 descHash) : mTextHash(textHash), mDescHash(descHash) {}
    virtual ~ArrayDatum() = default;
    virtual const char* GetString() { return nullptr; }
    // A pad button (any but none) tells the root flow the option was selected with it.
    virtual void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2);
    virtual void OnHighlighted() {}

    u32 mTextHash; // label hash (string slots) or texture hash (image slots); 0: GetString
    u32 mDescHash; // the datum's identifier for the flow
    bool mEnabled = true;
    bool mLocked = false;
    bool mSpare[2] = {};
};

// A datum with its own text, at most kTextChars - 1 characters (longer texts are cut).
struct StringArrayDatum : public ArrayDatum {
    static constexpr int kTextChars = 64;
    StringArrayDatum(const char* text, u32 descHash);
    const char* GetString() override { return mText; }
    char mText[kTextChars] = {};
};

class ArrayScroller {
public:
    // Sounds of the front end's sound ids.
    static constexpr int kSoundDown = 5, kSoundUp = 6, kSoundLeft = 7, kSoundRight = 8;
    static constexpr int kSoundBlockedDown = 20, kSoundBlockedUp = 21, kSoundBlockedLeft = 22,
                         kSoundBlockedRight = 23;

    // package: the package's name, kept (it must outlive the scroller: a
    // screen's constant name). setCurrentButton: the selected slot's object
    // becomes the package's current button. useCursor: the package's
    // "CURSOR_POSITION" (else "CURSOR_MARKER") marks the selection.
    ArrayScroller(const char* package, int columns, int rows, bool setCurrentButton, bool useCursor, bool wrapRows);
    virtual ~ArrayScroller();
    ArrayScroller(const ArrayScroller&) = delete;
    ArrayScroller& operator=(const ArrayScroller&) = delete;

    // The current datum's, then the pad moves.
    virtual void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2);
    // The slots; the header string takes the current datum's description.
    virtual void RefreshHeader();

    void AddSlot(ArraySlot* slot);   // owned; appended, given the scripts
    void AddDatum(ArrayDatum* datum); // owned; appended
    void ClearData();

    // An index past the data is ignored; top -1 shows the index on the first page it can.
    void SetInitialPosition(int index, int top);
    // A disabled datum is ignored.
    void SetSelection(ArrayDatum* datum, int top);
    ArraySlot* GetSlotAt(int i);
    ArrayDatum* GetDatumAt(int i); // null outside the list
    void UpdateSlots();
    void UpdateScrollbar();
    // The top index that shows index i (from top).
    int ForceSelectionOnScreen(int i, int top);
    // One row only: the page then moves by one datum. False otherwise.
    bool EnableSingleScrolling();
    void HideCursor();
    void ShowCursor();
    void ScrollUp() { ScrollVer(-1); }
    void ScrollDown() { ScrollVer(1); }
    void ScrollLeft() { ScrollHor(-1); }
    void ScrollRight() { ScrollHor(1); }

    ArrayDatum* GetCurrentDatum() const { return mCurrent; }
    int GetCurrentIndex() const; // -1 without a current datum
    int GetTopIndex() const { return mTopIndex; }
    int CountData() const { return mData.CountElements(); }
    int CountSlots() const { return mSlots.CountElements(); }
    int GetColumns() const { return mColumns; }
    int GetRows() const { return mRows; }
    bool IsSelectionMoved() const { return mSelectionMoved; }
    void SetHeaderStringHash(u32 hash) { mHeaderStringHash = hash; }
    const char* GetScrollerPackage() const { return mPackage; }
    FEScrollBar& GetScrollBar() { return mScrollBar; }
    FEObject* GetCursor() const { return mCursor; }
    const ArrayScripts& GetScripts() const { return mScripts; }

protected:
    void ScrollHor(int dir);
    void ScrollVer(int dir);
    // The target index of a step from i, or -1 when it is blocked.
    int ScrollHorHelper(int i, int dir) const;
    int ScrollVerHelper(int i, int dir, int& top) const;

    bool mSelectionMoved = false; // a scroll changed the selection; cleared by the menu's sound hook
    bTList<ArraySlot> mSlots;
    bTList<ArrayDatum> mData;
    ArrayDatum* mCurrent = nullptr;
    int mTopIndex = 0;
    int mPageSpare; // columns at construction and after ClearData; not read
    int mColumns;
    int mRows;
    u32 mHeaderStringHash = 0;
    const char* mPackage;
    FEScrollBar mScrollBar;
    bool mSetCurrentButton;
    ArrayScripts mScripts;
    u32 mSelectMessage; // "BUTTON_PRESSED"; not read
    bool mSpareFlag = true;
    bool mSingleScrolling = false;
    bool mUseCursor;
    bool mWrapRows;
    FEObject* mCursor = nullptr;
};

// A screen holding one array scroller on its package (wrap rows on).
class ArrayScrollerMenu : public MenuScreen, public ArrayScroller {
public:
    ArrayScrollerMenu(ScreenConstructorData* data, int columns, int rows, bool setCurrentButton, bool useCursor);
    // The scroller, then the base screen.
    void NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) override;
    // The scroll and arrow sound messages clear the selection-moved flag; the trigger is kept.
    int NotifySoundMessage(u32 message, int trigger) override;
    void RefreshHeader() override { ArrayScroller::RefreshHeader(); }
};
