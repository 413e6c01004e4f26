// The vector scroller: adding options and book-ends with their layout,
// selection and scrolling, the per-frame follower and its settling, the
// region's sizing and switching lists.
#include "fe/ui/widgets/vector_scroller.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/ui/fe_state_manager.h"
#include "foundation/base/assert_hook.h"
#include "input/input_calls.h"

#include <cstdio>

namespace {

// Lays options out along one axis, keeps one of them selected and slides the list so that the
// selected one reaches the centre. Book-ends, half before and half after the options, fill the
// space beside the first and last; the head and tail markers separate them from the real options.
// AddOption binds and places an item, Scroll and SetSelection change the choice, and Update moves
// a follower toward the negated position of the selected option. Lists are filled in order:
// initial book-ends, options, final book-ends. Item counts include book-ends, while option indices
// start at 0 after the initial ones.
struct VectorMessages {
    u32 mEndOfScroller = FEHashUpper("END_OF_SCROLLER");
    u32 mCounters[4] = {FEHashUpper("X_OF_TEXT"), FEHashUpper("X_OF_SHADOW"), FEHashUpper("OF_X_TEXT"),
                        FEHashUpper("OF_X_SHADOW")};
};
const VectorMessages& VMsg() {
    // Built on the first call, so the hashes are computed once and then shared by all scrollers.
    static const VectorMessages sMessages;
    return sMessages;
}

bool IsBookEnd(const ScrollOption* o) { return o->mKind == ScrollOption::kBookEnd; }

} // namespace

VectorScroller::VectorScroller(const char* package, const char* colourObject, const char* prefix, const char* region,
                               const eScrollType& type, const int& styleFlags, const int& bookEndCount)
    : mColourObjectHash(colourObject ? FEHashUpper(colourObject) : 0), mPackageName(package), mPrefix(prefix),
      mRegionName(region), mBookEndCount(bookEndCount), mScrollBar(package, "ScrollBar", false, false, true),
      mStyleFlags(styleFlags), mScrollType(type) {
    if (FEObject* colour = FE::Object::FindObject(package, mColourObjectHash)) {
        FEColor c = FE::Object::GetObjectColor(colour);
        // A colour object with zero alpha would give an invisible highlight, so it is taken as
        // fully opaque.
        if (c.a == 0) c.a = 255;
        mHighlightColour = u32(c);
    }
}

// The own list deletes its options.
VectorScroller::~VectorScroller() = default;

// Scales the clock so that 4000 ticks make 1.0; kSettleTime and kMoveWindow are compared in this
// unit.
double VectorScroller::Now() { return double(Input::RealTime()) * 0.00025; }

void VectorScroller::Initialize() {
    mRegion = FE::Object::FindObject(mPackageName, mRegionName ? FEHashUpper(mRegionName) : 0);
    // The centre and size are read before ResetScrollCenter, which adds a shift to the stored
    // centre. Passing the present size makes that shift zero, so this call only lines the
    // dependent objects up.
    FE::Object::GetCenter(mRegion, mRegionCentreX, mRegionCentreY);
    FE::Object::GetSize(mRegion, mRegionSizeX, mRegionSizeY);
    ResetScrollCenter(IsVertical() ? mRegionSizeY : mRegionSizeX);
    mFollower.duration = kSettleTime;
    mFollower.mode = 0;
    for (int i = 0; i < 4; ++i) mCounters[i] = FE::String::FindString(mPackageName, VMsg().mCounters[i]);
    // Adding, finding and scrolling all go through this pointer, so Initialize comes before any
    // AddOption.
    mCurrentList = &mOptions;
}

// ---- Adding ------------------------------------------------------------------------------------

void VectorScroller::SetFEngPosition(ScrollOption* option, bool& bound) {
    if (IsBookEnd(option)) {
        bound = option->SetFEngObject(mPackageName, mPrefix, mBookEndsPlaced + 1, 0);
        if (!bound) {
            // The count covers both ends, so a book-end without an object takes its counterpart
            // off too. If one of two initial book-ends fails, the count goes from 4 to 2 and
            // AddFinalBookEnds adds one.
            mBookEndCount -= 2;
            return;
        }
        ++mBookEndsPlaced;
    } else {
        // mItemCount already includes the initial book-ends, so half the book-end count is taken
        // off: with 4 book-ends, 2 of them added, the first option binds to number 2 - 2 + 1 = 1.
        bound = option->SetFEngObject(mPackageName, mPrefix, mItemCount - mBookEndCount / 2 + 1, mStyleFlags);
        if (!bound) return;
    }
    const float h = option->SizeAlong(IsVertical()) * 0.5f;
    // Positions are centres, so the cursor advances by half a size on either side of an item. The
    // first item sits at 0 without the leading half. Three items of size 40 with spacing 10 land
    // at 0, 50 and 100.
    if (!mCurrentList->IsEmpty()) mLayoutCursor += h;
    (IsVertical() ? option->mYPos : option->mXPos) = mLayoutCursor;
    mLayoutCursor += mSpacing + h;
}

// Takes ownership of the option. When no package object can be bound, the option is deleted and
// null comes back, so the caller's pointer must not be used after that.
ScrollOption* VectorScroller::AddOption(ScrollOption* option) {
    if (option == nullptr) return nullptr;
    bool bound = false;
    // Runs before AddTail because the layout tests for an empty list to recognise the first item,
    // and the numbering relies on the count before this one.
    SetFEngPosition(option, bound);
    if (!bound) {
        delete option;
        return nullptr;
    }
    const int already = mCurrentList->CountElements();
    mCurrentList->AddTail(option);
    // Waits until the list held as many items as there are book-ends. With 4 book-ends and a
    // single option, that happens when the second final book-end is added, the fifth item. The
    // choice is still the first item past the head marker, so mCurrentIndex stays 0.
    if (mCurrent == nullptr && already >= mBookEndCount) {
        bNode* first = mHeadMarker ? mHeadMarker->GetNext() : mCurrentList->GetHead();
        if (first != mCurrentList->EndOfList()) {
            mCurrent = static_cast<ScrollOption*>(first);
            if (mCurrent->mObject) FE::Button::SetCurrentButton(mPackageName, mCurrent->mObject->mNameHash, false);
        }
    }
    ++mItemCount;
    return option;
}

void VectorScroller::AddInitialBookEnds(u32 textureHash) {
    // Taken before the loop, since a failed binding lowers mBookEndCount while the book-ends are
    // being added.
    const int half = mBookEndCount / 2;
    for (int n = 1; n <= half; ++n)
        AddOption(new FEScrollyBookEnd(textureHash, mScrollType, kBookendInitial, n));
    // The last initial book-end; the first option is whatever follows it, so this has to run
    // before options are added.
    mHeadMarker = mCurrentList->GetTail();
}

void VectorScroller::AddFinalBookEnds(u32 textureHash) {
    // Remembers the last option for now. After the loop the marker moves one on, to the first
    // final book-end, or to the list's end if none was added.
    mTailMarker = mCurrentList->GetTail();
    const int half = mBookEndCount / 2;
    for (int n = 1; n <= half; ++n) AddOption(new FEScrollyBookEnd(textureHash, mScrollType, kBookendFinal, n));
    mTailMarker = mTailMarker->GetNext();
}

void VectorScroller::RemoveAll() {
    // Objects are hidden while the options still exist to reach them; the next loop deletes the
    // options. This acts on the current list, which may be one passed in by a caller.
    for (ScrollOption* o = mCurrentList->GetHead(); o != mCurrentList->EndOfList(); o = o->GetNext()) o->Hide();
    while (ScrollOption* o = mCurrentList->RemoveHead()) delete o;
    mItemCount = mBookEndsPlaced = mCurrentIndex = 0;
    mLayoutCursor = 0.0f;
    mCurrent = mPrevious = nullptr;
    // The markers pointed at book-ends that are now deleted. With null markers, the lookups fall
    // back to the list's own head and tail.
    mHeadMarker = mTailMarker = nullptr;
}

// ---- Finding -----------------------------------------------------------------------------------

ScrollOption* VectorScroller::GetOption(int index) {
    if (index < 0) return nullptr;
    ScrollOption* o = mCurrentList->GetNode(index + mBookEndCount / 2);
    return o == mCurrentList->EndOfList() ? nullptr : o;
}

int VectorScroller::GetOptionIndex(const ScrollOption* option) const {
    const int position = option ? mCurrentList->TraversebList(option) : 0;
    // Positions count from 1, with 0 for not found. With 2 initial book-ends, position 3 is option
    // 0, while the book-ends themselves give -2 and -1, so a negative result means "not an
    // option".
    return position == 0 ? -1 : position - 1 - mBookEndCount / 2;
}

int VectorScroller::GetOptionIndex(u32 descHash) const {
    for (ScrollOption* o = mCurrentList->GetHead(); o != mCurrentList->EndOfList(); o = o->GetNext())
        if (!IsBookEnd(o) && o->mDescHash == descHash) return GetOptionIndex(o);
    return -1;
}

namespace {
// The first and last options: past the head marker and before the tail marker.
ScrollOption* FirstOption(bTList<ScrollOption>* list, bNode* head) {
    bNode* n = head ? head->GetNext() : list->GetHead();
    // Reaching the list's end means there is no such option; the end node must not be used as a
    // ScrollOption.
    return n == list->EndOfList() ? nullptr : static_cast<ScrollOption*>(n);
}
ScrollOption* LastOption(bTList<ScrollOption>* list, bNode* tail) {
    bNode* n = tail ? tail->GetPrev() : list->GetTail();
    return n == list->EndOfList() ? nullptr : static_cast<ScrollOption*>(n);
}
} // namespace

bool VectorScroller::AtHead() const { return mCurrent && mCurrent == FirstOption(mCurrentList, mHeadMarker); }
bool VectorScroller::AtTail() const { return mCurrent && mCurrent == LastOption(mCurrentList, mTailMarker); }

// ---- Selection ---------------------------------------------------------------------------------

bool VectorScroller::SetSelection(ScrollOption* option) {
    if (option == nullptr) {
        AssertMessage("VectorScroller: Try to set the NULL option. Check your item addition.");
        return false;
    }
    const int index = GetOptionIndex(option);
    // Refuses options of another list and initial book-ends, whose index is negative, before any
    // button state is touched.
    if (index < 0 || index > mItemCount) return false;
    // Clears the state of every button in the list first, so one button at most stays on whatever
    // was selected before.
    for (ScrollOption* o = mCurrentList->GetHead(); o != mCurrentList->EndOfList(); o = o->GetNext())
        if (o->mObject) FE::Button::SetButtonState(mPackageName, o->mObject->mNameHash, false);
    const u32 button = option->mObject ? option->mObject->mNameHash : 0;
    if (option->mObject) FE::Button::SetButtonState(mPackageName, button, true);
    mCurrent = option;
    mCurrentIndex = index;
    // A disabled option can still be selected, but the state manager is not told about it and its
    // button is made current with the flag off.
    if (option->IsEnabled()) {
        if (option->mObject) FE::Button::SetCurrentButton(mPackageName, button, true);
        if (FEStateManager* root = FEStateManager::GetRoot()) root->OnOptionHighlighted(option->mDescHash);
    } else if (option->mObject) {
        FE::Button::SetCurrentButton(mPackageName, button, false);
    }
    option->SetSelectedProperties();
    // Same order as the counter hashes: the position for text and shadow, then the total for text
    // and shadow. The position is shown counting from 1.
    const int numbers[4] = {index + 1, index + 1, CountOptions(), CountOptions()};
    for (int i = 0; i < 4; ++i)
        if (mCounters[i]) FE::String::Printf(mCounters[i], "{0:d}", {FE::String::LocArg::Int(numbers[i])});
    return true;
}

bool VectorScroller::SetInitialOption(int index) {
    // A negative index (an option not found) would land on an initial book-end
    // and so on the last option: nothing is chosen.
    if (index < 0) return false;
    ScrollOption* item = mCurrentList->GetNode(index + mBookEndCount / 2);
    // Past the end (on a final book-end, or past the list itself): the last option.
    if (item == mCurrentList->EndOfList() || IsBookEnd(item)) item = LastOption(mCurrentList, mTailMarker);
    if (item == nullptr || IsBookEnd(item)) return false;
    if (!SetSelection(item)) return false;
    // The follower holds the list's offset, so the negated position brings the option to the
    // centre. Snap makes it jump there without a slide, and SetOptionsPosition then places the
    // items by it.
    mFollower.SetValDesired(-mCurrent->PositionAlong(IsVertical()));
    mFollower.Snap();
    SetOptionsPosition();
    return true;
}

// ---- Scrolling ---------------------------------------------------------------------------------

void VectorScroller::Scroll(eScrollDir dir) {
    if (mCurrent == nullptr) return;
    ScrollOption* target = nullptr;
    if (dir == kScrollPrev && !AtHead()) target = mCurrent->GetPrev();
    if (dir == kScrollNext && !AtTail()) target = mCurrent->GetNext();
    if (target && target != mCurrentList->EndOfList() && target != mCurrent) {
        mPrevious = mCurrent;
        SetSelection(target);
        // SetSelection does not move the list; this flag makes the next Update start the slide.
        mRepositionPending = true;
    } else {
        cFEng::Get().QueuePackageMessage(VMsg().mEndOfScroller, mPackageName, nullptr);
    }
    // A quarter of the selected option's size, with the direction's sign. It is measured after the
    // selection changed, so the size is the new option's. Update adds it to the target when a move
    // is pending.
    if (mStyleFlags & kBounceStyle) mOvershoot = float(dir) * 0.25f * mCurrent->SizeAlong(IsVertical());
}

void VectorScroller::ScrollWrapped(eScrollDir dir) {
    if (mCurrent == nullptr) return;
    ScrollOption* first = FirstOption(mCurrentList, mHeadMarker);
    ScrollOption* last = LastOption(mCurrentList, mTailMarker);
    // Covers a single option, and also an empty list, where both are null: there is nothing to
    // wrap to.
    if (first == last) return;
    ScrollOption* target;
    // Wrapping uses the first and last real options, so book-ends are stepped over at either end
    // and no end-of-scroller message is queued.
    if (dir == kScrollPrev) target = AtHead() ? last : mCurrent->GetPrev();
    else target = AtTail() ? first : mCurrent->GetNext();
    if (target == nullptr || target == mCurrentList->EndOfList()) return;
    mPrevious = mCurrent;
    SetSelection(target);
    mRepositionPending = true;
}

void VectorScroller::Act(u32 message, FEObject* sender, u32 param1, u32 param2) {
    if (mCurrent) mCurrent->React(mPackageName, message, sender, param1, param2);
}

// ---- The frame ---------------------------------------------------------------------------------

void VectorScroller::Update() {
    // Without a selected option nothing below runs, so a fade does not advance either.
    if (mCurrentList->IsEmpty() || mCurrent == nullptr) return;
    if (mFadingIn) {
        // Fades count calls of Update, not elapsed time: the counter moves by 1 per call, up to
        // mFadeLength or down to 0.
        mFadeCounter += 1.0f;
        if (mFadeCounter >= mFadeLength) {
            mFadeCounter = mFadeLength;
            mFadingIn = false;
        }
    } else if (mFadingOut) {
        mFadeCounter -= 1.0f;
        if (mFadeCounter < 0.0f) mFadeCounter = 0.0f;
    }
    const float now = float(Now());
    const float position = mCurrent->PositionAlong(IsVertical());
    const bool bounce = mStyleFlags & kBounceStyle;
    if (mRepositionPending) {
        mMoveStartTime = now;
        mRepositionPending = false;
        mScrollBar.Update(1, CountOptions(), mCurrentIndex + 1);
        // With the bounce style the first target lies past the option: at position 50 with an
        // overshoot of 10 the follower heads for -60, and once that leg has settled, for -50.
        mFollower.SetValDesired(-(position + (bounce ? mOvershoot : 0.0f)));
        mSettled = false;
    }
    // Runs once per move, as mSettled stays true until the next reposition. For a bounce it
    // restarts the clock, so the way back gets its own full move window.
    if (!mSettled && now - mMoveStartTime >= kSettleTime) {
        mSettled = true;
        if (bounce) {
            mMoveStartTime = now;
            mFollower.duration = kBounceSettleTime;
            mFollower.mode = 0;
            mFollower.SetValDesired(-position);
        }
    }
    // Items are placed and the follower is stepped only inside this window after the last start;
    // later frames leave the list where it is.
    if (now - mMoveStartTime <= kMoveWindow) {
        // Places the items by the follower's value before this frame's step, so what SplineSeek
        // works out here shows on the next frame.
        SetOptionsPosition();
        const double step = gFEngSystems.mFrameElapsed ? gFEngSystems.mFrameElapsed() : 0.0;
        cPoint::SplineSeek(&mFollower, float(step), 0.0f, 0.0f);
    }
}

// ---- The region --------------------------------------------------------------------------------

void VectorScroller::SetVisibleItemsCount(const int& n) {
    mVisibleCount = n;
    // One less than the visible items lets the first and last options reach the centre: 5 visible
    // gives 4 book-ends, 2 on each side.
    mBookEndCount = n - 1;
}

void VectorScroller::ResetScrollRegion() {
    ScrollOption* first = FirstOption(mCurrentList, mHeadMarker);
    if (mVisibleCount <= 0 || first == nullptr || IsBookEnd(first)) return;
    const float n = float(mVisibleCount);
    // The length of the visible items and the gaps between them: 5 items of size 40 with spacing
    // 10 make 200 + 40 = 240. The first option's size stands for all, so lists with mixed sizes
    // get a region based on that one.
    ResetScrollCenter(first->SizeAlong(IsVertical()) * n + mSpacing * (n - 1.0f));
}

void VectorScroller::MoveObjectToCentre(u32 hash, bool vertical, float centre) {
    FEObject* o = FE::Object::FindObject(mPackageName, hash);
    if (o == nullptr) return;
    if (vertical)
        FE::Object::SetCenterY(o, centre);
    else
        FE::Object::SetCenterX(o, centre);
}

void VectorScroller::ResetScrollCenter(const float& size) {
    if (mRegion == nullptr) return;
    const bool vertical = IsVertical();
    float left = 0.0f, top = 0.0f, w = 0.0f, h = 0.0f;
    FE::Object::GetTopLeft(mRegion, left, top);
    FE::Object::GetSize(mRegion, w, h);
    // Edge and old size are read before the resize; the shifts further down are worked out from
    // them.
    const float edge = vertical ? top : left;
    const float oldSize = vertical ? h : w;
    FE::Object::SetSize(mRegion, vertical ? w : size, vertical ? size : h);
    // The leading edge is put back after the resize, so the region grows or shrinks at its far
    // end.
    FE::Object::SetTopLeft(mRegion, left, top);
    const float centre = edge + size * 0.5f;
    float& stored = vertical ? mRegionCentreY : mRegionCentreX;
    const float oldCentre = edge + oldSize * 0.5f;
    // The centre moves by half the change: with the edge at 100, going from 200 to 240 moves it
    // from 200 to 220. Adding the shift keeps any offset the stored centre had from the region's
    // geometry.
    stored += centre - oldCentre;
    (vertical ? mRegionSizeY : mRegionSizeX) = size;
    if (vertical) {
        MoveObjectToCentre(FEHashUpper("SCROLLER_BACKGROUND"), true, stored);
        for (const char* name : {"BOTTOM_ARROW", "X_OF_X_MASTER"}) {
            FEObject* o = FE::Object::FindObject(mPackageName, FEHashUpper(name));
            if (o == nullptr) continue;
            float cx = 0.0f, cy = 0.0f;
            FE::Object::GetCenter(o, cx, cy);
            // These objects follow the far edge, so they move by the whole change, 40 in that
            // case, and not by half. The move is relative, so setting the same size again leaves
            // them in place.
            FE::Object::SetCenter(o, cx, cy + (size - oldSize));
        }
        if (mScrollType == kScrollType1)
            for (const char* name : {"CURSOR_MASTER", "TYPEGroup"}) MoveObjectToCentre(FEHashUpper(name), true, stored);
        if (mScrollType == kScrollType3)
            for (const char* name : {"LEFT_ARROW", "RIGHT_ARROW", "ACTIVE_REGION_AMOUNT"})
                MoveObjectToCentre(FEHashUpper(name), true, stored);
    } else if (mScrollType == kScrollType1) {
        for (const char* name : {"CURSOR_MASTER", "TYPEGroup"}) MoveObjectToCentre(FEHashUpper(name), false, stored);
    }
}

// Shows a list that is already filled, recovering counts and markers by walking it; null selects
// the scroller's own list. BeginList is the counterpart for a list still to be filled.
void VectorScroller::SetCurrentScrollList(bTList<ScrollOption>* list, const int& visibleCount, const int& initialIndex) {
    mCurrentList = list ? list : &mOptions;
    mItemCount = mBookEndsPlaced = mCurrentIndex = 0;
    // A current option of the list shown before would outlive its list.
    mCurrent = mPrevious = nullptr;
    // The list itself serves as the marker when a side has no book-end: its next node is the head
    // and its previous one the tail.
    mHeadMarker = mTailMarker = mCurrentList;
    // Book-ends are counted from 0 during the walk. With 5 visible, number 1 is the last initial
    // one and number 2 the first final one; with 1 visible, the markers stay on the list.
    const int headAt = (visibleCount - 1) / 2 - 1, tailAt = (visibleCount - 1) / 2;
    for (ScrollOption* o = mCurrentList->GetHead(); o != mCurrentList->EndOfList(); o = o->GetNext()) {
        ++mItemCount;
        if (IsBookEnd(o)) {
            if (mBookEndsPlaced == headAt) mHeadMarker = o;
            if (mBookEndsPlaced == tailAt) mTailMarker = o;
            ++mBookEndsPlaced;
        } else {
            o->ResetFengContents();
        }
    }
    // A list holding nothing but book-ends counts as having no items.
    if (mItemCount == mBookEndsPlaced) mItemCount = mBookEndsPlaced = 0;
    mBookEndCount = mBookEndsPlaced;
    if (visibleCount > 0 && !mCurrentList->IsEmpty()) {
        // The visible count comes first: the region's length is computed from it, and
        // SetInitialOption needs the book-end count it sets to find the option.
        SetVisibleItemsCount(visibleCount);
        ResetScrollRegion();
        SetInitialOption(initialIndex);
    }
}

void VectorScroller::BeginList(bTList<ScrollOption>* list, int visibleCount) {
    mCurrentList = list ? list : &mOptions;
    mItemCount = mBookEndsPlaced = mCurrentIndex = 0;
    mCurrent = mPrevious = nullptr;
    mHeadMarker = mTailMarker = nullptr;
    // Layout starts again at 0 for the options added next. The list shown before is not emptied,
    // so its options stay with their owner.
    mLayoutCursor = 0.0f;
    SetVisibleItemsCount(visibleCount);
}

void VectorScroller::ResetOptions() {
    for (ScrollOption* o = mCurrentList->GetHead(); o != mCurrentList->EndOfList(); o = o->GetNext()) {
        // Contents are refreshed before the option is positioned; selection and scroll offset are
        // left alone.
        o->ResetFengContents();
        PositionOption(o);
    }
}

void VectorScroller::StartFadeInOnLoad() {
    // Update then counts up from 0 and clears this flag at mFadeLength. A fade-out in progress is
    // cancelled.
    mFadingIn = true;
    mFadingOut = false;
    mFadeCounter = 0.0f;
}
