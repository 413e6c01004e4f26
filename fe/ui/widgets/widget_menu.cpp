// The widget menu: its rows' objects, the data's attachment and their
// messages by kind, moves between rows and text entry through the keyboard.
#include "fe/ui/widgets/widget_menu.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_keyboard_input.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_sound.h"
#include "fe/ui/widgets/dialog_screen.h"
#include "foundation/base/name_hash.h"

#include <cstdio>
#include <cstring>

namespace {

// The message hashes, worked out from their names once and then compared as plain numbers.
struct WidgetMenuMessages {
    u32 mPadUp = FEHashUpper("PAD_UP"), mPadDown = FEHashUpper("PAD_DOWN");
    u32 mPadLeft = FEHashUpper("PAD_LEFT"), mPadRight = FEHashUpper("PAD_RIGHT");
    u32 mPadBack = FEHashUpper("PAD_BACK");
    u32 mButtonPressed = FEHashUpper("BUTTON_PRESSED"), mEnterComplete = FEHashUpper("ENTER_COMPLETE");
    u32 mBeginInput = FEHashUpper("FEMSG_BEGIN_INPUT"), mMouseChanged = FEHashUpper("FEMSG_MOUSE_CHANGED");
    u32 mMouseLeftPressed = FEHashUpper("MOUSE_LEFT_PRESSED");
    u32 mPressed = FEHashUpper("PRESSED");
};
const WidgetMenuMessages& WMsg() {
    // Built on the first call, so no hashing is needed during static initialisation.
    static const WidgetMenuMessages sMessages;
    return sMessages;
}

constexpr u32 kKeyboardAccepted = FEKeyboardInput::kAcceptMessage;
constexpr u32 kKeyboardCancelled = FEKeyboardInput::kCancelMessage;

// The name with the row number formatted in.
const char* RowName(char (&buffer)[WidgetSlot::kNameChars], const char* format, int n) {
    // The array is taken by reference, so sizeof gives its full length. A longer name would be cut
    // and terminated, and would then hash as a different name.
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}
u32 RowHashUpper(const char* format, int n) {
    char name[WidgetSlot::kNameChars];
    return FEHashUpper(RowName(name, format, n));
}
// Unlike RowHashUpper this goes through bStringHash. The two give lookups of their own, so a name
// must keep the helper it is used with.
u32 RowHashExact(const char* format, int n) {
    char name[WidgetSlot::kNameChars];
    return bStringHash(RowName(name, format, n));
}

// An object of the row, else the string of that name.
FEObject* ObjectOrString(const char* package, u32 hash) {
    // A row may use a plain object or a string under the same name; the object wins if both exist.
    if (FEObject* o = FE::Object::FindObject(package, hash)) return o;
    return FE::String::FindString(package, hash);
}

void PressArrow(FEObject* arrow) {
    // A null arrow is ignored, so a row may come without arrows.
    if (arrow) FE::Object::SetScript(arrow, WMsg().mPressed, true);
}

// Left and right press their arrow first.
void ActWithArrows(FEWidget* widget, const char* package, u32 message) {
    // A missing or disabled widget ends it here, before the arrow moves, so a disabled row shows
    // no press.
    if (widget == nullptr || !widget->IsEnabled()) return;
    if (message == WMsg().mPadLeft) PressArrow(widget->mLeftArrow);
    else if (message == WMsg().mPadRight) PressArrow(widget->mRightArrow);
    widget->Act(package, message);
}

} // namespace

// ---- Slots -------------------------------------------------------------------------------------

WidgetSlot::WidgetSlot(const char* package, FEObject* rowObject, int n) : ArraySlot(rowObject), mPackageName(package) {
    char name[kNameChars];
    mTitle = ObjectOrString(package, RowHashUpper("OPTION_NAME_%d", n));
    // Formatted into a member, not the local buffer, because Attach hands this name on after the
    // constructor has ended. `name` is overwritten by each later lookup.
    RowName(mSliderName, "SLIDER_%d", n);
    mTextGroup = ObjectOrString(package, RowHashUpper("TEXT_GROUP_%d", n));
    mDataString = FE::String::FindString(package, RowHashUpper("OPTION_DATA_%d", n));
    mLeftArrow = FE::Image::FindImage(package, RowName(name, "LEFT_ARROW_%d", n));
    mRightArrow = FE::Image::FindImage(package, RowName(name, "RIGHT_ARROW_%d", n));
    mSliderBase = FE::Image::FindImage(package, RowName(name, "BASE_SLIDER_%d", n));
    mSliderFill = FE::Image::FindImage(package, RowName(name, "FILLBAR_SLIDER_%d", n));
    mBlinker = FE::Image::FindImage(package, RowName(name, "BLINKER_%d", n));
    mPercentString = FE::String::FindString(package, RowHashExact("SLIDER_PERCENT_%d", n));
    mBarImage = FE::Image::FindImage(package, RowHashExact("UV_SLIDER_BAR_%d", n));
    mSliderCursor = FE::Object::FindObject(package, RowHashUpper("SLIDER_CURSOR_%d", n));
    mRightLockOut = FE::Object::FindObject(package, RowHashUpper("RIGHT_LOCKOUT_%d", n));
    mLeftLockOut = FE::Object::FindObject(package, RowHashUpper("LEFT_LOCKOUT_%d", n));
    mRightData = FE::String::FindString(package, RowHashExact("SLIDER_RIGHT_DATA_%d", n));
    mLeftData = FE::String::FindString(package, RowHashExact("SLIDER_LEFT_DATA_%d", n));
}

// Joins a row to the datum it now shows. The base class goes first; a datum that is null or of
// another kind stops at the cast. Selected properties come last, so they are applied over the
// freshly drawn widget.
void WidgetSlot::Update(ArrayDatum* datum, bool selected, FEObject* cursor) {
    ArraySlot::Update(datum, selected, cursor);
    auto* w = dynamic_cast<WidgetDatum*>(datum);
    if (w == nullptr) return;
    w->SetSlot(this);
    if (selected) w->SetSelectedProperties();
}

// ---- Data --------------------------------------------------------------------------------------

void WidgetDatum::Act(const char* package, u32 message) {
    // Passes the message on without redrawing, unlike GenericWidgetDatum.
    if (mWidget && mWidget->IsEnabled()) mWidget->Act(package, message);
}

void WidgetDatum::SetSlot(WidgetSlot* slot) {
    // Attach has to come first, as Show draws into the objects it sets.
    Attach(slot);
    Show();
}

void WidgetDatum::SetSelectedProperties() {
    if (mWidget) mWidget->UpdateForSelectedProperty();
}

void WidgetDatum::Attach(WidgetSlot* slot) {
    // The widget borrows the slot's pointers and does not own them. All are overwritten, nulls
    // included, so nothing from a row shown earlier remains.
    if (mWidget == nullptr || slot == nullptr) return;
    FEWidget& w = *mWidget;
    w.mPackageName = slot->mPackageName;
    w.mTitleObject = slot->mTitle;
    w.mTextGroup = slot->mTextGroup;
    w.mLeftArrow = slot->mLeftArrow;
    w.mRightArrow = slot->mRightArrow;
    w.mDataString = slot->mDataString;
    w.mBlinker = slot->mBlinker;
    w.mBarImage = slot->mBarImage;
    w.mSliderCursor = slot->mSliderCursor;
    w.mRightLockOut = slot->mRightLockOut;
    w.mLeftLockOut = slot->mLeftLockOut;
    w.mRightData = slot->mRightData;
    w.mLeftData = slot->mLeftData;
    w.SetSlider(slot->mSliderBase, slot->mSliderFill, nullptr, slot->mPercentString, slot->mSliderName);
}

void WidgetDatum::Show() {
    if (mWidget == nullptr) return;
    // Disable is called again on a widget that is already disabled, because its objects may have
    // just changed to those of another row.
    if (!mWidget->IsEnabled()) mWidget->Disable();
    mWidget->Show();
    mWidget->Draw();
}

void SliderWidgetDatum::Act(const char* package, u32 message) { ActWithArrows(mWidget, package, message); }
void ToggleWidgetDatum::Act(const char* package, u32 message) { ActWithArrows(mWidget, package, message); }

void InputWidgetDatum::Act(const char* package, u32 message) {
    if (mWidget == nullptr || !mWidget->IsEnabled()) return;
    const WidgetMenuMessages& m = WMsg();
    // An input row lets through only presses, up and down, and completion, without a redraw. The
    // keyboard's two answers also redraw, since they end an entry. Anything else, left and right
    // included, is dropped.
    if (message == m.mButtonPressed || message == m.mPadUp || message == m.mPadDown || message == m.mEnterComplete) {
        mWidget->Act(package, message);
    } else if (message == kKeyboardAccepted || message == kKeyboardCancelled) {
        mWidget->Act(package, message);
        mWidget->Draw();
    }
}

void GenericWidgetDatum::Act(const char* package, u32 message) {
    if (mWidget == nullptr || !mWidget->IsEnabled()) return;
    mWidget->Act(package, message);
    // Redraws after every message, whether or not the value changed.
    mWidget->Draw();
}

// ---- The menu ----------------------------------------------------------------------------------

ArrayWidgetMenu::ArrayWidgetMenu(ScreenConstructorData* data, int rows)
    : ArrayScrollerMenu(data, 1, rows, true, false) {
    // Rows are numbered from 1, as in the package. The highlight object is preferred and the group
    // is the fallback. A slot is added even if neither is found, so slot order keeps matching row
    // numbers.
    for (int n = 1; n <= rows; ++n) {
        FEObject* row = FE::Object::FindObject(mPackageName, RowHashExact("WIDGET_HIGHLIGHT_%d", n));
        if (row == nullptr) row = FE::Object::FindObject(mPackageName, RowHashExact("WIDGET_GROUP_%d", n));
        AddSlot(new WidgetSlot(mPackageName, row, n));
    }
}

// Forwards the message to a base class first and then acts on it. Pad messages go directly to
// MenuScreen, past ArrayScrollerMenu, because moves between rows are handled below.
void ArrayWidgetMenu::NotificationMessage(u32 message, FEObject* object, u32 param1, u32 param2) {
    const WidgetMenuMessages& m = WMsg();
    if (message == m.mButtonPressed || message == m.mBeginInput || message == kKeyboardAccepted ||
        message == kKeyboardCancelled || message == m.mMouseChanged || message == m.mMouseLeftPressed)
        ArrayScrollerMenu::NotificationMessage(message, object, param1, param2);
    else
        MenuScreen::NotificationMessage(message, object, param1, param2);

    // Read after the base call, which may have changed the selection. It is null when nothing is
    // selected.
    auto* current = dynamic_cast<WidgetDatum*>(mCurrent);
    if (message == kKeyboardAccepted || message == kKeyboardCancelled) {
        // An answer that arrives after the entry has ended finds mEditing false and is ignored.
        if (mEditing) FinishEditingText(message);
    } else if (message == m.mPadDown || message == m.mPadUp) {
        const bool down = message == m.mPadDown;
        // At either end, or with no rows, the blocked sound plays and the widget hears nothing.
        if (mData.IsEmpty() || mCurrent == (down ? mData.GetTail() : mData.GetHead())) {
            FESound::Play(down ? kSoundBlockedDown : kSoundBlockedUp);
            return;
        }
        down ? ScrollDown() : ScrollUp();
        // The scroll changed mCurrent, so it is fetched again: the pad message goes to the row
        // arrived at, not the one left.
        current = dynamic_cast<WidgetDatum*>(mCurrent);
        if (current && current->mEnabled) current->Act(mPackageName, message);
        RefreshHeader();
    } else if (message == m.mPadLeft || message == m.mPadRight || message == m.mButtonPressed ||
               message == m.mEnterComplete) {
        if (current) current->Act(mPackageName, message);
    } else if (message == m.mPadBack) {
        if (mEditing) {
            // The keyboard stops first, then the row is finished as cancelled. Finishing clears
            // mEditing, so a cancel message arriving afterwards does not finish it twice.
            FEKeyboardInput::GetInterface()->CancelInput();
            FinishEditingText(kKeyboardCancelled);
        }
        FE::Button::SetLastButton(mPackageName, 0);
    } else if (message == m.mBeginInput) {
        auto* input = current ? dynamic_cast<FEInputWidget*>(current->mWidget) : nullptr;
        // Other kinds of row leave here with mEditing still false.
        if (input == nullptr) return;
        // Set before the keyboard opens, because its answer is accepted only while this is true.
        mEditing = true;
        input->SetEditingState(true);
        const u32 title = input->GetTitleHash();
        // Missing parts are passed as 0 for the data string and blinker, and as null for a title
        // whose hash is 0.
        FEDialogScreen::ShowKeyboard(input->mDataString ? input->mDataString->mNameHash : 0, input->GetMode(),
                                     input->GetText(), title ? Localize::GetLocalizedString(title) : nullptr,
                                     u32(input->GetMaxLength()), true, input->mBlinker ? input->mBlinker->mNameHash : 0);
    }
}

void ArrayWidgetMenu::FinishEditingText(u32 message) {
    auto* current = dynamic_cast<WidgetDatum*>(mCurrent);
    if (current && current->IsInputWidget()) {
        // The widget handles the answer while still in its editing state. The state is then
        // cleared and the row drawn again, so the final picture is that of a row at rest.
        current->Act(mPackageName, message);
        if (auto* input = dynamic_cast<FEInputWidget*>(current->mWidget)) {
            input->SetEditingState(false);
            input->Draw();
        }
    }
    // Cleared even if the current row is no input, so the menu cannot remain in editing.
    mEditing = false;
}
