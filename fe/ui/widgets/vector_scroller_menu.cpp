// The vector scroller menus: the pad's messages, the header and arrows,
// the scroll sounds' suppression and text entry.
#include "fe/ui/widgets/vector_scroller_menu.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_keyboard_input.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "fe/ui/widgets/fe_widget.h"

namespace {

// Maps the package's messages onto calls of the scroller and its current option, and writes the
// result back to the header objects. Options go in through AddOption, whose first call pads the
// list, and FinishAddingOptions closes it, selects the first option and fills the header. From
// then on NotificationMessage drives everything: the screen tick updates the scroller, pad
// messages scroll or press, and whatever it does not handle itself goes to the current option.
// mEditing links the text entry messages, so a keyboard result counts only between a begin-input
// message and its end. NotifySoundMessage reads the scroller's state to decide whether a sound may
// play.
struct MenuMessages {
    u32 mScreenTick = FEHashUpper("FEMSG_SCREEN_TICK"), mEnterComplete = FEHashUpper("ENTER_COMPLETE");
    u32 mPadBack = FEHashUpper("PAD_BACK"), mPadAccept = FEHashUpper("PAD_ACCEPT");
    u32 mButtonPressed = FEHashUpper("BUTTON_PRESSED");
    u32 mPadUp = FEHashUpper("PAD_UP"), mPadDown = FEHashUpper("PAD_DOWN");
    u32 mPadLeft = FEHashUpper("PAD_LEFT"), mPadRight = FEHashUpper("PAD_RIGHT");
    u32 mMovieFinished = 0xC3960EB9u; // "FEMSG_MOVIE_FINISHED"
    u32 mBeginInput = FEHashUpper("FEMSG_BEGIN_INPUT"), mPadButton1 = FEHashUpper("PAD_BUTTON1");
    u32 mShowGlow = FEHashUpper("SHOW_GLOW"), mEndOfScroller = FEHashUpper("END_OF_SCROLLER");
    u32 mInit = FEHashUpper("INIT"), mNormal = FEHashUpper("NORMAL"), mInactive = FEHashUpper("INACTIVE");
    u32 mShow = FEHashUpper("SHOW"), mHide = FEHashUpper("HIDE");
    u32 mLeftArrow = FEHashUpper("LEFT_ARROW"), mRightArrow = FEHashUpper("RIGHT_ARROW");
    u32 mTopArrow = FEHashUpper("TOP_ARROW"), mBottomArrow = FEHashUpper("BOTTOM_ARROW");
    u32 mIndicator = FEHashUpper("TUTORIAL_GROUP");
    u32 mSoundArrowLeft = FEHashUpper("SOUND_ARROW_LEFT"), mSoundArrowRight = FEHashUpper("SOUND_ARROW_RIGHT");
    // The scroll sounds, quiet unless a scroll moved the selection.
    u32 mScrollSounds[8] = {FEHashUpper("SOUND_UP"),         FEHashUpper("SOUND_DOWN"),
                            FEHashUpper("SOUND_LEFT"),       FEHashUpper("SOUND_RIGHT"),
                            FEHashUpper("SOUND_ARROW_UP"),   FEHashUpper("SOUND_ARROW_DOWN"),
                            FEHashUpper("SOUND_ARROW_LEFT"), FEHashUpper("SOUND_ARROW_RIGHT")};
};
// The table is built on the first call and shared by the menus, so the hashing is done once and
// not for each message.
const MenuMessages& MMsg() {
    static const MenuMessages sMessages;
    return sMessages;
}

constexpr u32 kMenuKeyboardAccepted = FEKeyboardInput::kAcceptMessage;
constexpr u32 kMenuKeyboardCancelled = FEKeyboardInput::kCancelMessage;

// A null option is fine, since dynamic_cast of null gives null. The result is also null when the
// option holds no widget, or one that takes no text.
FEInputWidget* InputWidgetOf(ScrollOption* option) {
    auto* w = dynamic_cast<WidgetOption*>(option);
    return w ? dynamic_cast<FEInputWidget*>(w->mWidget) : nullptr;
}

} // namespace

VectorScrollerMenu::VectorScrollerMenu(ScreenConstructorData* data, const eScrollType& type, const int& styleFlags,
                                       const float& spacing, const int& bookEndCount)
    : MenuScreen(data),
      mScroller(data ? data->mPackageName : nullptr, "OPTION_MASTER", "OPTION_", "ICON_SCROLL_REGION", type, styleFlags,
                bookEndCount) {
    mFlag0 = false;
    mTitle = FE::String::FindString(mPackageName, FEHashUpper("TITLE"));
    mDescription = FE::String::FindString(mPackageName, 0);
    // Replaces the scroller's default spacing of 5 before the first option can be laid out.
    mScroller.SetSpacing(spacing);
    mScroller.Initialize();
}

// Only the first call pads the list and resets the scroll region; later ones go straight to the
// scroller. The result can be null, and the option passed in is then already deleted, so callers
// must go on with the returned pointer.
ScrollOption* VectorScrollerMenu::AddOption(ScrollOption* option) {
    if (HasOptions() || mInitialBookEndsAdded) return mScroller.AddOption(option);
    // Once: a first option that fails to bind does not pad the list again.
    mInitialBookEndsAdded = true;
    // The option's type is read before mScroller.AddOption, which may delete it. A widget as first
    // option gives the book-ends texture hash 0, any other kind the end-of-scroller texture.
    mScroller.AddInitialBookEnds(dynamic_cast<WidgetOption*>(option) ? 0 : MMsg().mEndOfScroller);
    ScrollOption* added = mScroller.AddOption(option);
    mScroller.ResetScrollRegion();
    return added;
}

// Call it once, after the last AddOption, because the final book-ends must follow the options.
void VectorScrollerMenu::FinishAddingOptions() {
    mScroller.StartFadeInOnLoad();
    mScroller.AddFinalBookEnds(mScroller.GetScrollType() == kScrollType3 ? 0 : MMsg().mEndOfScroller);
    // Book-ends do not count as options here: a list of 4 items that are all book-ends selects
    // nothing, and RefreshHeader then only turns the arrows off.
    if (HasOptions()) mScroller.SetInitialOption(0);
    RefreshHeader();
}

void VectorScrollerMenu::SetInitialOption(int index) {
    mScroller.SetInitialOption(index);
    RefreshHeader();
}

// Goes through SetInitialOption and not straight to the scroller, so that the header follows the
// new selection.
void VectorScrollerMenu::SetInitialOptionUsingDescHash(int hash) {
    SetInitialOption(mScroller.GetOptionIndex(u32(hash)));
}

// Must run after each change of selection, since nothing here watches the scroller. It can be
// repeated freely: it derives the whole header from the current state.
void VectorScrollerMenu::RefreshHeader() {
    const MenuMessages& m = MMsg();
    if (!HasOptions()) {
        for (u32 arrow : {m.mLeftArrow, m.mRightArrow, m.mTopArrow, m.mBottomArrow})
            FE::Object::SetScript(mPackageName, arrow, m.mInactive, true);
        return;
    }
    ScrollOption* current = mScroller.GetCurrentOption();
    // Only scroll type 1 shows the option's texts in the header. Without a current option the
    // strings get hash 0, so no text of an earlier option stays behind.
    if (mScroller.GetScrollType() == kScrollType1) {
        const u32 label = current ? current->mLabelHash : 0, desc = current ? current->mDescHash : 0;
        if (mTitle) FE::String::SetLanguageHash(mTitle, label);
        if (mSecondTitle) FE::String::SetLanguageHash(mSecondTitle, label);
        if (mDescription) FE::String::SetLanguageHash(mDescription, desc);
    }
    const bool vertical = mScroller.IsVertical();
    const u32 first = vertical ? m.mTopArrow : m.mLeftArrow, second = vertical ? m.mBottomArrow : m.mRightArrow;
    // The arrow on the side where the list ends goes inactive. With the first of several options
    // current, the top or left arrow is inactive and the other one normal.
    FE::Object::SetScript(mPackageName, first, mScroller.AtHead() ? m.mInactive : m.mNormal, true);
    FE::Object::SetScript(mPackageName, second, mScroller.AtTail() ? m.mInactive : m.mNormal, true);
    if (current) current->SetSelectedProperties();
    FE::Object::SetScript(mPackageName, m.mIndicator, current && current->mIndicator ? m.mShow : m.mHide, true);
}

// The option hears the message first, while its widget is still in the editing state; only then is
// the state cleared and the widget redrawn. mEditing is cleared even when the current option has
// no input widget.
void VectorScrollerMenu::FinishEditingText(u32 message, FEObject* sender, u32 param1, u32 param2) {
    mScroller.Act(message, sender, param1, param2);
    if (FEInputWidget* input = InputWidgetOf(mScroller.GetCurrentOption())) {
        input->SetEditingState(false);
        input->Draw();
    }
    mEditing = false;
}

void VectorScrollerMenu::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    MenuScreen::NotificationMessage(message, object, param1, param2);
    const MenuMessages& m = MMsg();
    VectorScroller& s = mScroller;
    // Read before any scrolling, so after ScrollPrev or ScrollNext it still points to the option
    // that was left. The forward lambda asks the scroller again and reaches the new one.
    ScrollOption* current = s.GetCurrentOption();
    const bool active = s.IsInputEnabled(), vertical = s.IsVertical();
    auto lastButton = [&] { FE::Button::SetLastButton(mPackageName, u8(s.GetCurrentIndex())); };
    auto forward = [&] { s.Act(message, object, param1, param2); };
    if (message == m.mScreenTick) {
        s.Update();
    } else if (message == m.mEnterComplete) {
        // Fading is switched on even while input is disabled; only the forwarding depends on
        // input.
        s.SetFadeEnabled(true);
        if (active) forward();
    } else if (message == m.mPadBack) {
        // Back during text entry ends the entry as a cancel. FinishEditingText clears mEditing, so
        // a keyboard result that arrives later is ignored.
        if (mEditing) {
            FEKeyboardInput::GetInterface()->CancelInput();
            FinishEditingText(kMenuKeyboardCancelled, object, param1, param2);
        }
        FE::Button::SetLastButton(mPackageName, 0);
    } else if (message == m.mPadAccept) {
        if (active && current) {
            // The index is stored before Act, so it names the pressed option even if Act changes
            // the selection.
            lastButton();
            s.Act(m.mButtonPressed, current->mObject, param1, param2);
        }
    } else if (message == m.mButtonPressed) {
        // A press reported by an object other than the current option's is dropped.
        if (active && current && object == current->mObject) {
            lastButton();
            forward();
        }
    } else if (message == m.mPadLeft || message == m.mPadRight) {
        if (!HasOptions()) return;
        const bool left = message == m.mPadLeft;
        // At the end of a horizontal list the message stops here: no glow, no header refresh, and
        // the option does not hear it.
        if (!vertical && (left ? s.AtHead() : s.AtTail())) return;
        if (!vertical && !mEditing && active) {
            cFEng::Get().QueuePackageMessage(m.mShowGlow, mPackageName, nullptr);
            left ? s.ScrollPrev() : s.ScrollNext();
            RefreshHeader();
            // This runs after the scroll, so the message reaches the newly selected option.
            forward();
        } else if (dynamic_cast<WidgetOption*>(current)) {
            forward();
        }
    } else if (message == m.mPadUp || message == m.mPadDown) {
        const bool up = message == m.mPadUp;
        if (!HasOptions() || !vertical || !active || (up ? s.AtHead() : s.AtTail())) return;
        up ? s.ScrollPrev() : s.ScrollNext();
        // The option acts before the header is refreshed, so the header shows what Act may have
        // changed.
        forward();
        RefreshHeader();
    } else if (message == m.mMovieFinished) {
        FE::Object::SetScript(mPackageName, kMovieObject, m.mInit, true);
    } else if (message == m.mBeginInput) {
        FEInputWidget* input = InputWidgetOf(current);
        if (input == nullptr) return;
        // Set before the keyboard opens, because accept and cancel messages are ignored while it
        // is false.
        mEditing = true;
        input->SetEditingState(true);
        const u32 title = input->GetTitleHash();
        // Missing parts are passed as nothing: hash 0 without a data string or blinker, and a null
        // title when the title hash is 0.
        FEDialogScreen::ShowKeyboard(input->mDataString ? input->mDataString->mNameHash : 0, input->GetMode(),
                                     input->GetText(), title ? Localize::GetLocalizedString(title) : nullptr,
                                     u32(input->GetMaxLength()), true, input->mBlinker ? input->mBlinker->mNameHash : 0);
    } else if (message == kMenuKeyboardAccepted || message == kMenuKeyboardCancelled) {
        if (mEditing) FinishEditingText(message, object, param1, param2);
    } else if (message == m.mPadButton1) {
        lastButton();
    } else {
        // Forwarded even while input is disabled, unlike the pad messages that scroll or press.
        forward();
    }
}

// Returns the trigger unchanged to let a sound through, or -1 to hold it back. A scroll sound
// passes only while the scroller has a reposition pending; sounds not in the table always pass.
int VectorScrollerMenu::NotifySoundMessage(u32 message, int trigger) {
    for (u32 sound : MMsg().mScrollSounds)
        if (message == sound) return mScroller.IsRepositionPending() ? trigger : -1;
    return trigger;
}

int WidgetScrollerMenu::NotifySoundMessage(u32 message, int trigger) {
    const MenuMessages& m = MMsg();
    if (message == m.mSoundArrowRight || message == m.mSoundArrowLeft) {
        auto* option = dynamic_cast<WidgetOption*>(mScroller.GetCurrentOption());
        // An unchanged value silences the arrow sound at once. A changed one is not enough by
        // itself, since the base rule below still applies.
        if (option && option->mWidget && !option->mWidget->DidWidgetValueChange()) return -1;
    }
    return VectorScrollerMenu::NotifySoundMessage(message, trigger);
}
