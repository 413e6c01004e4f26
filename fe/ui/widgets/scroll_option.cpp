// Scroll options: binding to the package's objects by kind, the messages they
// react to, text and widget options' states, and book-ends.
#include "fe/ui/widgets/scroll_option.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/ui/fe_state_manager.h"
#include "fe/garage/car_customize.h"
#include "fe/ui/widgets/fe_widget.h"
#include "foundation/base/name_hash.h"

#include <cstring>

namespace {

// Options are tied to numbered objects of a package and turn the messages they hear into calls on
// the flow, their widget or their own images. SetFEngObject comes first: it finds the object,
// reads its size and colour and leaves it hidden until Show. React then compares message hashes
// with this table, which is filled once, on first use. Text options print their label into the
// object, widget options hand their objects to the widget they own, and car part options add lock
// and ownership marks to a text row. Until binding succeeds mObject is null, and the base's
// methods test for that.
struct OptionMessages {
    u32 mButtonPressed = FEHashUpper("BUTTON_PRESSED");
    u32 mPadUp = FEHashUpper("PAD_UP"), mPadDown = FEHashUpper("PAD_DOWN");
    u32 mPadLeft = FEHashUpper("PAD_LEFT"), mPadRight = FEHashUpper("PAD_RIGHT");
    u32 mInit = FEHashUpper("INIT"), mGrey = FEHashUpper("GREY"), mAppear = FEHashUpper("APPEAR");
    u32 mPadAccept = FEHashUpper("PAD_ACCEPT"), mEnterComplete = FEHashUpper("ENTER_COMPLETE");
    u32 mPlayerStat = FEHashUpper("GROUP_TEXT_PLAYER_STAT");
};
const OptionMessages& OptMsg() {
    static const OptionMessages sMessages;
    return sMessages;
}

// Without a root state manager the press is dropped.
void SelectWithGenericButton(u32 descHash) {
    if (FEStateManager* root = FEStateManager::GetRoot()) root->OnOptionSelected(descHash, FEStateManager::kGenericButton);
}

} // namespace

// ---- The base ----------------------------------------------------------------------------------

ScrollOption::ScrollOption(u32 textureHash, u32 labelHash, u32 descHash, const bool& enabled)
    : mTextureHash(textureHash), mLabelHash(labelHash), mDescHash(descHash), mEnabled(enabled) {}

// A null prefix counts as empty. The format fixes where the index goes: prefix "ITEM_" and index 3
// give "ITEM_3_text" with "%s%d_text", but "ITEM_text_3" with "%stext_%d".
u32 ScrollOption::NameHash(const char* format, const char* prefix, int index) {
    char name[kNameChars];
    FE::String::SNPrintf(name, sizeof name, format, prefix ? prefix : "", index);
    return FEHashUpper(name);
}

void ScrollOption::ReadColour() {
    if (mObject) mColour = u32(FE::Object::GetObjectColor(mObject));
}

// The base binds nothing and reports failure, so a kind that is to appear in a list has to
// override this.
bool ScrollOption::SetFEngObject(const char*, const char*, const int&, const int&) { return false; }

void ScrollOption::React(const char*, u32, FEObject*, u32, u32) {}

void ScrollOption::GetSize() {
    if (mObject) FE::Object::GetSize(mObject, mSizeX, mSizeY);
}

const char* ScrollOption::GetTextString() { return Localize::GetLocalizedString(mLabelHash); }

void ScrollOption::Show() {
    if (mObject) FE::Object::SetVisibility(mObject, true);
}

void ScrollOption::Hide() {
    if (mObject) FE::Object::SetVisibility(mObject, false);
}

// An unbound option counts as not visible.
bool ScrollOption::IsVisible() const { return mObject && !(mObject->mFlags & FE::kFlagHidden); }

// ---- Icons -------------------------------------------------------------------------------------

bool IconOption::SetFEngObject(const char* package, const char* prefix, const int& index, const int&) {
    mImage = FE::Image::FindImage(package, NameHash("%s%d", prefix, index));
    if (mImage == nullptr) return false;
    // The image doubles as the option's object, so the base's size, colour and visibility methods
    // work on it.
    mObject = mImage;
    FE::Image::SetTextureHash(mImage, mTextureHash);
    GetSize();
    ReadColour();
    Hide();
    return true;
}

void IconOption::React(const char*, u32 message, FEObject*, u32, u32) {
    if (IsEnabled() && message == OptMsg().mButtonPressed) SelectWithGenericButton(mDescHash);
}

// ---- Texts -------------------------------------------------------------------------------------

TextOption::TextOption(u32 labelHash, u32 descHash, const bool& enabled, const bool& showImage)
    : ScrollOption(0, labelHash, descHash, enabled), mShowImage(showImage) {
    mKind = kText;
    // No object is bound yet, so this just stores the flag; SetFEngObject calls Enable again to
    // start the script.
    Enable(enabled);
}

void TextOption::SetText(const char* text) {
    // Clearing the whole buffer supplies the terminator, since at most 63 of its 64 characters are
    // copied. The text must not point into mText itself, as GetTextString's result can, because it
    // would be wiped before the copy.
    std::memset(mText, 0, sizeof mText);
    if (text) std::memcpy(mText, text, strnlen(text, kTextChars - 1));
}

void TextOption::PrintText(const char* text) {
    // The text goes in as an argument, not as the format, so braces in a label are not taken for
    // placeholders.
    if (mObject) FE::String::Printf(mObject, "{0:s}", {FE::String::LocArg::Text(text ? text : "")});
}

const char* TextOption::GetTextString() { return mLabelHash ? Localize::GetLocalizedString(mLabelHash) : mText; }

bool TextOption::SetFEngObject(const char* package, const char* prefix, const int& index, const int& flags) {
    mObject = FE::Object::FindObject(package, NameHash("%s%d", prefix, index));
    if (mObject == nullptr) return false;
    PrintText(GetTextString());
    mScrollerFlags = flags;
    // The text and image objects are optional: each is tried under two names, and binding still
    // succeeds when neither exists.
    mTextObject = FE::String::FindString(package, NameHash("%s%d_text", prefix, index));
    if (mTextObject == nullptr) mTextObject = FE::String::FindString(package, NameHash("%stext_%d", prefix, index));
    mImage = FE::Image::FindImage(package, NameHash("%s%d_image", prefix, index));
    if (mImage == nullptr) mImage = FE::Image::FindImage(package, NameHash("%simage_%d", prefix, index));
    GetSize();
    // The colour is read before Enable starts "INIT" or "GREY", so mColour is the one the object
    // had before that script was set.
    ReadColour();
    Hide();
    Enable(mEnabled);
    return true;
}

void TextOption::React(const char*, u32 message, FEObject*, u32, u32) {
    if (IsEnabled() && message == OptMsg().mButtonPressed) SelectWithGenericButton(mDescHash);
}

// The argument may be a reference to mEnabled itself, as from SetSelectedProperties; the
// assignment then changes nothing and the call serves to set the script again.
void TextOption::Enable(const bool& enabled) {
    mEnabled = enabled;
    if (mObject) FE::Object::SetScript(mObject, enabled ? OptMsg().mInit : OptMsg().mGrey, true);
}

void TextOption::ShowImage() {
    if (mShowImage && mImage) FE::Object::SetScript(mImage, OptMsg().mAppear, true);
}

// The row ends up hidden, so a caller that wants it on screen must call Show afterwards.
void TextOption::ResetFengContents() {
    PrintText(GetTextString());
    Hide();
}

// ---- Widgets -----------------------------------------------------------------------------------

WidgetOption::WidgetOption(FEWidget* widget, u32 descHash, const bool& enabled)
    : ScrollOption(0, widget ? widget->GetTitleHash() : 0, descHash, enabled), mWidget(widget) {
    mKind = kWidget;
}

WidgetOption::~WidgetOption() { delete mWidget; }

bool WidgetOption::SetFEngObject(const char* package, const char* prefix, const int& index, const int&) {
    mObject = FE::Object::FindObject(package, NameHash("%s%d", prefix, index));
    if (mObject == nullptr) return false;
    GetSize();
    ReadColour();
    // The widget gets its objects before Enable passes the state on to it.
    Attach(package, index);
    Enable(mEnabled);
    Hide();
    return true;
}

// The names are built with an empty prefix, so the list's own prefix plays no part: index 2 looks
// for "OPTION_NAME_2", "TEXT_GROUP_2" and so on.
void WidgetOption::Attach(const char* package, const int& index) {
    if (mWidget == nullptr) return;
    auto find = [&](const char* format) { return FE::Object::FindObject(package, NameHash(format, "", index)); };
    auto image = [&](const char* format) { return FE::Image::FindImage(package, NameHash(format, "", index)); };
    FEWidget& w = *mWidget;
    w.mPackageName = package;
    w.mTitleObject = find("%sOPTION_NAME_%d");
    mAmountObject = find("%sOPTION_PERCENT_AMOUNT_%d");
    // The fallback name carries no index, so several options of a package can end up sharing one
    // amount object. It is looked up first as a plain object, then as a string.
    if (mAmountObject == nullptr) mAmountObject = FE::Object::FindObject(package, FEHashUpper("ACTIVE_REGION_AMOUNT"));
    if (mAmountObject == nullptr) mAmountObject = FE::String::FindString(package, FEHashUpper("ACTIVE_REGION_AMOUNT"));
    char slider[kNameChars];
    FE::String::SNPrintf(slider, sizeof slider, "SLIDER_%d", index);
    w.SetSlider(image("%sBASE_SLIDER_%d"), image("%sFILLBAR_SLIDER_%d"), image("%sFILLBAREND_SLIDER_%d"), mAmountObject,
                slider);
    w.mTextGroup = find("%sTEXT_GROUP_%d");
    w.mDataString = FE::String::FindString(package, NameHash("%sOPTION_DATA_%d", "", index));
    w.mUnderTextImage = image("%sTEXT_UNDER_%d");
    w.mBlinker = image("%sBLINKER_%d");
    // The arrows are not numbered either: the options of one package share the same pair.
    w.mLeftArrow = FE::Object::FindObject(package, FEHashUpper("LEFT_ARROW"));
    w.mRightArrow = FE::Object::FindObject(package, FEHashUpper("RIGHT_ARROW"));
}

void WidgetOption::React(const char* package, u32 message, FEObject*, u32, u32) {
    if (mWidget == nullptr || !IsEnabled()) return;
    // The widget acts before the flow is told, so a listener that asks the widget finds it after
    // the move. Messages other than the four directions and the press reach the widget but are not
    // reported.
    mWidget->Act(package, message);
    const OptionMessages& m = OptMsg();
    if (message == m.mPadLeft || message == m.mPadRight || message == m.mPadUp || message == m.mPadDown ||
        message == m.mButtonPressed)
        if (FEStateManager* root = FEStateManager::GetRoot()) root->OnWidgetValueChanged(mWidget->GetID(), float(message));
}

// An unbound option returns before its widget is touched. Otherwise the widget is shown and then
// drawn.
void WidgetOption::Show() {
    if (mObject == nullptr) return;
    FE::Object::SetVisibility(mObject, true);
    if (mWidget) {
        mWidget->Show();
        mWidget->Draw();
    }
}

void WidgetOption::SetSelectedProperties() {
    if (mWidget) mWidget->UpdateForSelectedProperty();
}

void WidgetOption::Enable(const bool& enabled) {
    mEnabled = enabled;
    if (mWidget == nullptr) return;
    if (enabled)
        mWidget->Enable(true);
    else
        mWidget->Disable();
}

// The widget's own state wins, and mEnabled counts just when there is no widget. A widget enabled
// or disabled directly is therefore seen here, but mEnabled keeps its old value, and binding
// applies that value to the widget again.
bool WidgetOption::IsEnabled() { return mWidget ? mWidget->IsEnabled() : mEnabled; }

// ---- Book-ends ---------------------------------------------------------------------------------

FEScrollyBookEnd::FEScrollyBookEnd(u32 textureHash, const eScrollType& type, const eBookendPos& end, const int& number)
    : ScrollOption(textureHash, 0, 0xFFFFFFFFu, true), mScrollType(type), mEnd(end), mNumber(number) {
    mKind = kBookEnd;
}

bool FEScrollyBookEnd::SetFEngObject(const char* package, const char* prefix, const int& index, const int&) {
    // The end's own number is used first and the list index second: final book-end number 2 at
    // index 9 looks for "bookend_bottom_2" after the prefix, then for "bookend_9".
    if (mEnd == kBookendInitial)
        mObject = FE::Object::FindObject(package, NameHash("%sbookend_top_%d", prefix, mNumber));
    else if (mEnd == kBookendFinal)
        mObject = FE::Object::FindObject(package, NameHash("%sbookend_bottom_%d", prefix, mNumber));
    if (mObject == nullptr) mObject = FE::Object::FindObject(package, NameHash("%sbookend_%d", prefix, index));
    if (mObject == nullptr) return false;
    if (mTextureHash) FE::Image::SetTextureHash(mObject, mTextureHash);
    GetSize();
    ReadColour();
    Hide();
    return true;
}

// ---- Car parts ---------------------------------------------------------------------------------

CarPartTextOption::CarPartTextOption(u32 labelHash, u32 descHash, ISelectablePart* part, const bool& enabled,
                                     const bool& showImage, bool previewOnMove)
    : TextOption(labelHash, descHash, enabled, showImage), mPart(part), mPreviewOnMove(previewOnMove) {
    // mKind stays kText, so code that tests the kind treats the row as a text; the sub-kind tells
    // it apart.
    mSubKind = kCarPartSubKind;
}

CarPartTextOption::~CarPartTextOption() { delete mPart; }

bool CarPartTextOption::SetFEngObject(const char* package, const char* prefix, const int& index, const int& flags) {
    // "Locked_Fabricator_New_Icon_" alone takes 27 characters, and an int can add 11 more, which
    // 40 holds with the terminator; kNameChars would leave room for just four digits.
    char name[40];
    FE::String::SNPrintf(name, sizeof name, "Locked_Fabricator_New_Icon_%d", index);
    mLockImage = FE::Image::FindImage(package, FEHashUpper(name));
    FE::String::SNPrintf(name, sizeof name, "Check_Mark_%d", index);
    mCheckImage = FE::Image::FindImage(package, FEHashUpper(name));
    return TextOption::SetFEngObject(package, prefix, index, flags);
}

// A row without a part counts as unlocked.
bool CarPartTextOption::IsLocked() { return mPart && !mPart->GetIsUnlocked(); }

void CarPartTextOption::RefreshButtonHint(const char* package) {
    if (mPart) FE::String::SetLanguageHash(package, OptMsg().mPlayerStat, mPart->GetActionLanguageHash());
}

void CarPartTextOption::React(const char* package, u32 message, FEObject* sender, u32 param1, u32 param2) {
    // The base reports an enabled row's press to the flow first, so the marks below are worked out
    // after that call has returned. The redraw itself does not depend on the row being enabled,
    // and "PAD_ACCEPT" redraws without reporting a selection.
    TextOption::React(package, message, sender, param1, param2);
    const OptionMessages& m = OptMsg();
    if (message == m.mButtonPressed || message == m.mPadAccept) {
        ResetFengContents();
        // ResetFengContents has just hidden the row, so it is shown again.
        Show();
        RefreshCost(package);
    } else if (message == m.mPadLeft || message == m.mPadRight || message == m.mPadUp || message == m.mPadDown ||
               message == m.mEnterComplete) {
        // The part is previewed before the cost and the hint are refreshed. RefreshCost is empty
        // in this class and is there for derived ones to override.
        if (mPreviewOnMove && mPart) mPart->Preview(true);
        RefreshCost(package);
        RefreshButtonHint(package);
    }
}

namespace {
// Texture names are hashed with bStringHash, unlike object and script names, which use
// FEHashUpper.
void ShowMark(FEImage* image, const char* texture, u32 colour) {
    FE::Image::SetTextureHash(image, bStringHash(texture));
    FE::Object::SetColor(image, colour);
    if (image->mFlags & FE::kFlagHidden) FE::Object::SetVisibility(image, true);
}
} // namespace

void CarPartTextOption::ResetFengContents() {
    TextOption::ResetFengContents();
    if (mLockImage) {
        // IsLocked is virtual, so a derived row can set its own rule for the lock icon.
        if (!IsLocked()) {
            FE::Object::SetVisibility(mLockImage, false);
        } else {
            mLockColour = kPlainColour;
            ShowMark(mLockImage, "Locked_Icon_Small", mLockColour);
        }
    }
    if (mCheckImage == nullptr) return;
    const ShoppingCart* cart = ShoppingCart::sCarts;
    // The first match wins: installed, then in the cart, then in the inventory. Installed and
    // owned parts share the "Check_Mark" texture and differ in colour, so a part that is both gets
    // kInstalledColour. Without a cart, the cart test is skipped and the inventory is asked.
    if (gCarCustomizeManager.IsPartInstalled(mPart)) {
        mCheckColour = kInstalledColour;
        ShowMark(mCheckImage, "Check_Mark", mCheckColour);
    } else if (cart && cart->IsPartInShoppingCart(mPart)) {
        mCheckColour = kPlainColour;
        ShowMark(mCheckImage, "ShoppingCart_Icon", mCheckColour);
    } else if (gCarCustomizeManager.IsPartInInventory(mPart)) {
        mCheckColour = kPlainColour;
        ShowMark(mCheckImage, "Check_Mark", mCheckColour);
    } else {
        FE::Object::SetVisibility(mCheckImage, false);
    }
}
