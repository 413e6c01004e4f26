// The two-dimensional scroller menu: the sub-lists' entries, their
// remembered positions and the pad's messages for both lists.
#include "fe/ui/widgets/scroller_menu_2d.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"

namespace {

// Runs a second scroller beside the main one, so that the pad moves the main selection along one
// axis and the sub-option along the other. AddSubOptions stores a list for a main option, and
// ResetSubOptions puts the current option's list under the sub-scroller after saving the position
// of the one it replaces. The entry in use is a copy, so positions have to be written back to the
// stored one. Pad moves reach the base menu first, which means the main selection has already
// changed when the sub-list is exchanged.
struct Menu2DMessages {
    u32 mScreenTick = FEHashUpper("FEMSG_SCREEN_TICK"), mEnterComplete = FEHashUpper("ENTER_COMPLETE");
    u32 mPadAccept = FEHashUpper("PAD_ACCEPT"), mButtonPressed = FEHashUpper("BUTTON_PRESSED");
    u32 mPadUp = FEHashUpper("PAD_UP"), mPadDown = FEHashUpper("PAD_DOWN");
    u32 mPadLeft = FEHashUpper("PAD_LEFT"), mPadRight = FEHashUpper("PAD_RIGHT");
    u32 mPadBack = FEHashUpper("PAD_BACK");
    u32 mNormal = FEHashUpper("NORMAL"), mInactive = FEHashUpper("INACTIVE");
    u32 mLeftArrow = FEHashUpper("LEFT_ARROW"), mRightArrow = FEHashUpper("RIGHT_ARROW");
    u32 mTopArrow = FEHashUpper("TOP_ARROW"), mBottomArrow = FEHashUpper("BOTTOM_ARROW");
};
const Menu2DMessages& M2() {
    static const Menu2DMessages sMessages;
    return sMessages;
}

} // namespace

Fe2DScrollerMenu::Fe2DScrollerMenu(ScreenConstructorData* data, const eScrollType& type, const int& styleFlags,
                                   const float& spacing, const int& bookEndCount, const char* subPrefix,
                                   const char* subRegion, const eScrollType& subType, const int& subStyleFlags)
    : VectorScrollerMenu(data, type, styleFlags, spacing, bookEndCount),
      mSubScroller(data ? data->mPackageName : nullptr, "OPTION_MASTER", subPrefix, subRegion, subType, subStyleFlags, 0) {
    mSubScroller.SetSpacing(spacing);
    mSubScroller.Initialize();
}

Fe2DScrollerMenu::~Fe2DScrollerMenu() {
    mSubScroller.SetCurrentScrollList(nullptr, 0, 0); // off the sub-lists before they go
    // RemoveHead's null on an empty list ends both loops. The main options are not deleted here;
    // an entry only points at its own.
    while (SubOptionsList* e = mSubOptions.RemoveHead()) {
        if (e->mList) {
            while (ScrollOption* o = e->mList->RemoveHead()) delete o;
            delete e->mList;
        }
        delete e;
    }
}

// The sub-scroller builds the list: it is pointed at it, fills it and is taken off again.
// mCurrentEntry is not touched, so the list comes up only with a later ResetSubOptions, such as
// the one in FinishAddingOptions. If a main option is given two lists, FindEntry returns the
// first.
void Fe2DScrollerMenu::AddSubOptions(ScrollOption* main, std::initializer_list<ScrollOption*> options, int visibleCount,
                                     int initialIndex) {
    auto* list = new bTList<ScrollOption>;
    mSubScroller.BeginList(list, visibleCount);
    mSubScroller.AddInitialBookEnds(0);
    for (ScrollOption* o : options) mSubScroller.AddOption(o);
    mSubScroller.AddFinalBookEnds(0);
    for (ScrollOption* o = list->GetHead(); o != list->EndOfList(); o = o->GetNext()) o->Hide();
    mSubScroller.SetCurrentScrollList(nullptr, 0, 0);
    mSubOptions.AddTail(new SubOptionsList(main, list, visibleCount, initialIndex));
}

SubOptionsList* Fe2DScrollerMenu::FindEntry(const ScrollOption* main) {
    for (SubOptionsList* e = mSubOptions.GetHead(); e != mSubOptions.EndOfList(); e = e->GetNext())
        if (e->mMain == main) return e;
    return nullptr;
}

bool Fe2DScrollerMenu::HaveSubOptions(const ScrollOption* option) { return option && FindEntry(option); }

// A null option changes nothing. Leaving option A with its sub-list at 2 stores 2 in A's entry;
// coming back copies that entry and hands 2 to SetCurrentScrollList. An option without sub-options
// gets an entry with a null list, which takes the sub-scroller off any list.
void Fe2DScrollerMenu::ResetSubOptions(ScrollOption* option, bool hideOld) {
    if (option == nullptr) return;
    ScrollOption* old = mCurrentEntry.mMain;
    // The live index counts only when the main option changes. For the same option, or with
    // nothing selected in the sub-scroller, the index the list was opened with is kept.
    const int remembered = option == old || mSubScroller.GetCurrentOption() == nullptr ? mCurrentEntry.mInitialIndex
                                                                                       : mSubScroller.GetCurrentIndex();
    if (hideOld && mCurrentEntry.mList) {
        for (ScrollOption* o = mCurrentEntry.mList->GetHead(); o != mCurrentEntry.mList->EndOfList(); o = o->GetNext())
            o->Hide();
        mCurrentEntry.mList = nullptr;
    }
    // This must come before the lookup below, which copies the stored index and may find this same
    // entry.
    if (SubOptionsList* oldEntry = FindEntry(old)) oldEntry->mInitialIndex = remembered;
    const SubOptionsList* entry = FindEntry(option);
    mCurrentEntry = entry ? *entry : SubOptionsList(option, nullptr, 0, 0);
    if (option == old) mCurrentEntry.mInitialIndex = remembered;
    if (mCurrentEntry.mList)
        mSubScroller.SetCurrentScrollList(mCurrentEntry.mList, mCurrentEntry.mVisibleCount, mCurrentEntry.mInitialIndex);
    else
        mSubScroller.SetCurrentScrollList(nullptr, 0, 0);
}

void Fe2DScrollerMenu::SetInitialOption(int index) {
    // The main scroller moves first, as its new current option decides which sub-list is opened.
    mScroller.SetInitialOption(index);
    mSubScroller.StartFadeInOnLoad();
    if (HaveSubOptions(mScroller.GetCurrentOption())) ResetSubOptions(mScroller.GetCurrentOption(), true);
}

void Fe2DScrollerMenu::FinishAddingOptions() {
    VectorScrollerMenu::FinishAddingOptions();
    mSubScroller.StartFadeInOnLoad();
    if (HaveSubOptions(mScroller.GetCurrentOption())) ResetSubOptions(mScroller.GetCurrentOption(), true);
}

void Fe2DScrollerMenu::RefreshHeader() {
    VectorScrollerMenu::RefreshHeader();
    if (!SubHasOptions()) return;
    const Menu2DMessages& m = M2();
    const bool vertical = mSubScroller.IsVertical();
    // The arrows follow the sub-scroller's axis, and each is inactive while the selection is at
    // its end.
    FE::Object::SetScript(mPackageName, vertical ? m.mTopArrow : m.mLeftArrow,
                          mSubScroller.AtHead() ? m.mInactive : m.mNormal, true);
    FE::Object::SetScript(mPackageName, vertical ? m.mBottomArrow : m.mRightArrow,
                          mSubScroller.AtTail() ? m.mInactive : m.mNormal, true);
}

void Fe2DScrollerMenu::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    const Menu2DMessages& m = M2();
    VectorScroller& main = mScroller;
    VectorScroller& sub = mSubScroller;
    // Read before the base menu sees the message, so the whole call works from one state. With
    // both scrollers on the same axis, or either one's input off, both flags below are false and
    // the pad's directions move no sub-option.
    const bool bothActive = main.IsInputEnabled() && sub.IsInputEnabled();
    const bool horizontalMain = !main.IsVertical() && sub.IsVertical() && bothActive;
    const bool verticalMain = main.IsVertical() && !sub.IsVertical() && bothActive;
    const bool left = message == m.mPadLeft, right = message == m.mPadRight;
    // At the end of a horizontal main list there is no option to move to. Going on would still
    // reset the sub-list's selection in the left and right branch.
    if (horizontalMain && ((left && main.AtHead()) || (right && main.AtTail()))) return;
    const bool press = message == m.mButtonPressed || message == m.mPadAccept;
    // A press belongs to the sub-scroller while it has options and takes input; otherwise the base
    // menu gets it as well.
    if (!(press && SubHasOptions() && sub.IsInputEnabled()))
        VectorScrollerMenu::NotificationMessage(message, object, param1, param2);

    auto lastButton = [&] { FE::Button::SetLastButton(mPackageName, u8(main.GetCurrentIndex())); };
    if (message == m.mScreenTick) {
        if (SubHasOptions()) sub.Update();
    } else if (message == m.mEnterComplete) {
        sub.SetFadeEnabled(true);
        sub.Act(message, object, param1, param2);
    } else if (press) {
        if (!sub.IsInputEnabled()) return;
        ScrollOption* chosen = sub.GetCurrentOption();
        // A button press counts only on the selected sub-option's own object, while PAD_ACCEPT is
        // not tested for it. A rejected press leaves mChosen as it was.
        if (message == m.mButtonPressed && (chosen == nullptr || object != chosen->mObject)) return;
        mChosen = chosen;
        if (mChosen == nullptr) return;
        lastButton();
        sub.Act(m.mButtonPressed, mChosen->mObject, param1, param2);
    } else if (message == m.mPadUp || message == m.mPadDown) {
        const bool up = message == m.mPadUp;
        if (horizontalMain) {
            if (!(up ? sub.AtHead() : sub.AtTail())) {
                up ? sub.ScrollPrev() : sub.ScrollNext();
                sub.Act(message, object, param1, param2);
            }
        } else if (verticalMain) {
            ResetSubOptions(main.GetCurrentOption(), true);
            sub.Act(m.mEnterComplete, object, param1, param2);
        }
        RefreshHeader();
    } else if (left || right) {
        if (horizontalMain) {
            // Unless the selection is to be kept, the old list returns to the index it was opened
            // with before ResetSubOptions reads its position. Opened at 1 and scrolled to 3, it is
            // remembered at 1; with mKeepSubSelection set, at 3.
            if (!mKeepSubSelection && mCurrentEntry.mInitialIndex >= 0)
                if (ScrollOption* o = sub.GetOption(mCurrentEntry.mInitialIndex)) {
                    sub.SetSelection(o);
                    sub.Act(message, object, param1, param2);
                }
            ResetSubOptions(main.GetCurrentOption(), true);
            sub.Act(m.mEnterComplete, object, param1, param2);
        } else if (verticalMain) {
            left ? sub.ScrollPrev() : sub.ScrollNext();
            sub.Act(message, object, param1, param2);
        }
        RefreshHeader();
    } else if (message == m.mPadBack) {
        // From here on presses go to the base menu, since the sub-scroller no longer takes input.
        sub.SetInputEnabled(false);
        lastButton();
    }
}
