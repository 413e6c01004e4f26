// Widgets: the base's groups, arrows and highlight, and the kinds' drawing,
// focus, slider steps, text-entry requests and the marquee.
#include "fe/ui/widgets/fe_widget.h"

#include "fe/engine/core/fe_list.h"
#include "fe/engine/core/fe_object.h"
#include "fe/engine/core/fengine.h"
#include "fe/engine/fe_engine.h"
#include "fe/engine/fe_object_api.h"
#include "fe/engine/localize.h"
#include "fe/engine/localizer.h"
#include "fe/ui/fe_sound.h"
#include "input/input_calls.h"

#include <cstring>

namespace {

// The hashes cover three sorts of names: scripts run on objects, messages compared or queued, and
// objects looked up in a package. Each is computed by its member initialiser when the struct is
// built, so drawing and input code compares plain numbers.
struct WidgetScriptHashes {
    u32 mHighlight = FEHashUpper("HIGHLIGHT"), mUnhighlight = FEHashUpper("UNHIGHLIGHT");
    u32 mInit = FEHashUpper("INIT"), mGrey = FEHashUpper("GREY"), mHide = FEHashUpper("HIDE");
    u32 mNormal = FEHashUpper("NORMAL"), mInactive = FEHashUpper("INACTIVE"), mBlink = FEHashUpper("BLINK");
    u32 mDisable = FEHashUpper("DISABLE");
    u32 mLeftArrow = FEHashUpper("LEFT_ARROW"), mRightArrow = FEHashUpper("RIGHT_ARROW");
    u32 mButtonPressed = FEHashUpper("BUTTON_PRESSED"), mEnterComplete = FEHashUpper("ENTER_COMPLETE");
    u32 mPadUp = FEHashUpper("PAD_UP"), mPadDown = FEHashUpper("PAD_DOWN");
    u32 mPadLeft = FEHashUpper("PAD_LEFT"), mPadRight = FEHashUpper("PAD_RIGHT");
    u32 mBeginInput = FEHashUpper("FEMSG_BEGIN_INPUT");
    u32 mTextData = FEHashUpper("ANIMATED_TEXT_DATA"), mTextRegion = FEHashUpper("ANIMATED_TEXT_SCROLL_REGION");
    u32 mTextMain = FEHashUpper("ANIMATED_TEXT_DATA_MAIN");
};
// Built on the first call and shared from then on. A local static avoids depending on the order in
// which global objects of different source files are constructed.
const WidgetScriptHashes& WidgetH() {
    static const WidgetScriptHashes sHashes;
    return sHashes;
}

// UpdateSlider plays the first pair when a step changed the slider and the blocked pair when it
// did not.
constexpr int kWidgetSoundLeft = 7, kWidgetSoundRight = 8, kWidgetSoundBlockedLeft = 22, kWidgetSoundBlockedRight = 23;

bool IsWidgetObjectShown(const FEObject* o) { return !(o->mFlags & FE::kFlagHidden); }
// Null objects are accepted, since a widget need not have every part. An object that is already
// shown is left alone, so SetVisibility runs just on a real change.
void ShowWidgetObject(FEObject* o) {
    if (o && !IsWidgetObjectShown(o)) FE::Object::SetVisibility(o, true);
}
void HideWidgetObject(FEObject* o) {
    if (o && IsWidgetObjectShown(o)) FE::Object::SetVisibility(o, false);
}
// Lets callers choose a fallback when an object was authored without the script they would prefer.
bool WidgetHasScript(FEObject* o, u32 script) { return FE::Object::GetScript(o, script) != nullptr; }

// Counts 16-bit units up to the terminator, which must be there; the pointer must not be null.
int WidgetTextLength(const char16_t* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

} // namespace

// ---- FEWidget ----------------------------------------------------------------------------------

FEWidget::FEWidget(const u32& titleHash, FEObject*, bool enabled, bool spare, u32 id)
    : mTitleHash(titleHash), mEnabled(enabled), mSpareFlag(spare), mID(id) {}

// Ignores a missing object, which lets the widget kinds run scripts on optional parts without
// testing each one.
void FEWidget::RunScript(FEObject* object, u32 script, bool reset) {
    if (object) FE::Object::SetScript(object, script, reset);
}

// A hash of 0 means "keep the present title"; the title is still printed again.
void FEWidget::SetTitle(const u32& hash) {
    if (hash != 0) mTitleHash = hash;
    PrintTitle();
}

void FEWidget::PrintTitle() {
    if (mTitleObject && mTitleHash) FE::String::SetLanguageHash(mTitleObject, mTitleHash);
}

// The name buffer is cleared first and at most its size less one is copied, so it stays terminated
// even when a long name is cut. A null name leaves it empty, which FESliderWidget::Show passes on
// as null.
void FEWidget::SetSlider(FEImage* base, FEImage* fill, FEImage* fillEnd, FEObject* amount, const char* name) {
    mSliderBase = base;
    mSliderFill = fill;
    mSliderFillEnd = fillEnd;
    mAmountObject = amount;
    std::memset(mSliderName, 0, sizeof mSliderName);
    if (name) std::memcpy(mSliderName, name, strnlen(name, sizeof mSliderName - 1));
}

// A bound arrow object is preferred. Without one, the arrow is addressed by its name hash inside
// the package, and with neither the call does nothing. Note the differing last argument: false for
// the object, true for the lookup by name.
void FEWidget::EnableLeftArrow(const bool& active) {
    if (mLeftArrow)
        FE::Object::SetScript(mLeftArrow, active ? WidgetH().mNormal : WidgetH().mInactive, false);
    else if (mPackageName)
        FE::Object::SetScript(mPackageName, WidgetH().mLeftArrow, active ? WidgetH().mNormal : WidgetH().mInactive, true);
}

void FEWidget::EnableRightArrow(const bool& active) {
    if (mRightArrow)
        FE::Object::SetScript(mRightArrow, active ? WidgetH().mNormal : WidgetH().mInactive, false);
    else if (mPackageName)
        FE::Object::SetScript(mPackageName, WidgetH().mRightArrow, active ? WidgetH().mNormal : WidgetH().mInactive, true);
}

// groups is a bit mask, so one call can switch several parts together, and bits that are not set
// leave their parts untouched. The show or hide function is picked once and accepts null parts.
void FEWidget::SetGroupsShown(int groups, bool shown) {
    void (*apply)(FEObject*) = shown ? &ShowWidgetObject : &HideWidgetObject;
    if (groups & kGroupTitle) apply(mTitleObject);
    if (groups & kGroupText) {
        apply(mTextGroup);
        apply(mUnderTextImage);
    }
    if (groups & kGroupSpare) {
        apply(mSpare[0]);
        apply(mSpare[1]);
    }
    if (groups & kGroupSlider)
        for (FEObject* o : {static_cast<FEObject*>(mSliderBase), static_cast<FEObject*>(mSliderFill),
                            static_cast<FEObject*>(mSliderFillEnd), mAmountObject})
            apply(o);
    if (groups & kGroupBlinker) {
        apply(mBlinker);
        // The blink script is set on each show, even if the blinker was already visible; hiding
        // runs no script.
        if (shown && mBlinker) FE::Object::SetScript(mBlinker, WidgetH().mBlink, false);
    }
}

void FEWidget::SetVisible(const int& groups) { SetGroupsShown(groups, true); }
void FEWidget::SetInVisible(const int& groups) { SetGroupsShown(groups, false); }

// Enabled titles prefer HIGHLIGHT and fall back to INIT; disabled parts prefer UNHIGHLIGHT and
// fall back to GREY. The enabled text group gets INIT without a check. Arrows are not handled
// here, so the derived kinds set or hide them after calling this.
void FEWidget::UpdateForSelectedProperty() {
    if (mEnabled) {
        RunScript(mTitleObject, WidgetHasScript(mTitleObject, WidgetH().mHighlight) ? WidgetH().mHighlight : WidgetH().mInit);
        RunScript(mTextGroup, WidgetH().mInit);
    } else {
        RunScript(mTitleObject, WidgetHasScript(mTitleObject, WidgetH().mUnhighlight) ? WidgetH().mUnhighlight : WidgetH().mGrey);
        RunScript(mTextGroup, WidgetHasScript(mTextGroup, WidgetH().mUnhighlight) ? WidgetH().mUnhighlight : WidgetH().mGrey);
    }
    // Just a widget with a slider has an amount to show. FESliderWidget sets mHasSlider in its
    // constructor to keep this line from hiding its percentage.
    if (!mHasSlider) HideWidgetObject(mAmountObject);
}

void FEWidget::MakeTitleCurrent(const char* package) {
    if (mTitleObject && package) FE::Button::SetCurrentButton(package, mTitleObject->mNameHash, false);
}

void FEWidget::HideArrows() {
    RunScript(mLeftArrow, WidgetH().mHide);
    RunScript(mRightArrow, WidgetH().mHide);
}

// ---- FEButtonWidget ----------------------------------------------------------------------------

void FEButtonWidget::Draw() {
    // A button prints its title hash into the text group, not into the title object as PrintTitle
    // does.
    if (mTextGroup) FE::String::SetLanguageHash(mTextGroup, mTitleHash);
}
void FEButtonWidget::Show() {
    // The two masks share no bit and together make 0x3E, so each of those groups is set one way or
    // the other and nothing is left over from an earlier state. The stat, toggle and slider kinds
    // split the same 0x3E differently.
    SetVisible(0x04);
    SetInVisible(0x3A);
}
void FEButtonWidget::Hide() { SetInVisible(0x04); }
void FEButtonWidget::SetFocus(const char* package) {
    MakeTitleCurrent(package);
    RunScript(mTitleObject, WidgetH().mHighlight);
}
void FEButtonWidget::UnsetFocus() { RunScript(mTitleObject, WidgetH().mUnhighlight); }

// A hit does not run the button's action directly. It queues the same BUTTON_PRESSED message to
// the package that a press would give, so both kinds of input end in one handler.
void FEButtonWidget::CheckMouse(const char* package, float x, float y) {
    if (mTextGroup && FE::Object::TestForIntersection(x, y, mTextGroup))
        cFEng::Get().QueueMessage(WidgetH().mButtonPressed, package, FETarget_Package, 0xFF);
}

// Replaces the base version and works on mDataString. The disabled fallback runs the other way
// round from the base: GREY first, UNHIGHLIGHT if there is no GREY.
void FEButtonWidget::UpdateForSelectedProperty() {
    if (mEnabled)
        RunScript(mDataString, WidgetHasScript(mDataString, WidgetH().mHighlight) ? WidgetH().mHighlight : WidgetH().mInit);
    else
        RunScript(mDataString, WidgetHasScript(mDataString, WidgetH().mGrey) ? WidgetH().mGrey : WidgetH().mUnhighlight);
    HideWidgetObject(mAmountObject);
    HideArrows();
}

// ---- FEStatWidget ------------------------------------------------------------------------------

void FEStatWidget::Draw() {
    PrintTitle();
    // The title goes to the title object and the second hash to the text group, so a stat shows
    // two language strings side by side.
    if (mTextGroup) FE::String::SetLanguageHash(mTextGroup, mStatHash);
}
void FEStatWidget::Show() {
    SetVisible(0x06);
    SetInVisible(0x38);
}
void FEStatWidget::Hide() { SetInVisible(0x06); }
void FEStatWidget::UpdateForSelectedProperty() {
    FEWidget::UpdateForSelectedProperty();
    HideArrows();
}

// ---- FEToggleWidget ----------------------------------------------------------------------------

FEToggleWidget::FEToggleWidget(const u32& titleHash, bool enabled, u32 id)
    : FEWidget(titleHash, nullptr, enabled, false, id), mUnhighlightScript(FEHashUpper("UNHIGHLIGHT")),
      mDisableScript(FEHashUpper("DISABLE")) {}

void FEToggleWidget::Show() {
    SetVisible(0x0E);
    SetInVisible(0x30);
    PrintTitle();
}
void FEToggleWidget::Hide() { SetInVisible(0x0E); }

// Becoming the package's current button and looking highlighted are separate steps; the script
// alone would not make the title current.
void FEToggleWidget::SetFocus(const char* package) {
    MakeTitleCurrent(package);
    SetScript(WidgetH().mHighlight);
}
void FEToggleWidget::UnsetFocus() { SetScript(WidgetH().mUnhighlight); }

void FEToggleWidget::SetScript(u32 hash) {
    // Title, text and both arrows get the same script, so the toggle lights up and dims as one;
    // parts that are null are skipped.
    for (FEObject* o : {mTitleObject, mTextGroup, mLeftArrow, mRightArrow}) RunScript(o, hash);
}

void FEToggleWidget::UpdateForSelectedProperty() {
    // The base sets title and text but no arrows. Both arrows then follow mEnabled alone, as no
    // end of range is considered here.
    FEWidget::UpdateForSelectedProperty();
    EnableLeftArrow(mEnabled);
    EnableRightArrow(mEnabled);
}

// ---- FEToggleImageWidget -----------------------------------------------------------------------

void FEToggleImageWidget::Show() {
    FEToggleWidget::Show();
    // The image belongs to none of the groups SetGroupsShown handles, so Show, Hide and the focus
    // calls each have to treat it separately after the toggle's own version.
    ShowWidgetObject(mImage);
}
void FEToggleImageWidget::Hide() {
    FEToggleWidget::Hide();
    HideWidgetObject(mImage);
}
void FEToggleImageWidget::SetFocus(const char* package) {
    FEToggleWidget::SetFocus(package);
    RunScript(mImage, WidgetH().mHighlight);
}
void FEToggleImageWidget::UnsetFocus() {
    FEToggleWidget::UnsetFocus();
    RunScript(mImage, WidgetH().mUnhighlight);
}
// Changes the flag and the image's script. Title, text and arrows take on the new state when
// UpdateForSelectedProperty next runs.
void FEToggleImageWidget::Enable() {
    mEnabled = true;
    RunScript(mImage, mUnhighlightScript);
}
void FEToggleImageWidget::Disable() {
    mEnabled = false;
    RunScript(mImage, mDisableScript);
}

// ---- FESliderWidget ----------------------------------------------------------------------------

FESliderWidget::FESliderWidget(const u32& titleHash, bool enabled, u32 id) : FEToggleWidget(titleHash, enabled, id) {
    mHasSlider = true;
    mSlider.InitValues(0.0f, 1.0f, 0.1f, 0.0f);
}

void FESliderWidget::Draw() {
    mSlider.Draw();
    PrintTitle();
    if (mAmountObject) {
        ShowWidgetObject(mAmountObject);
        // The percentage is put into a localised format string, so each language can place the
        // number and sign its own way.
        FE::String::Printf(mAmountObject, Localize::GetLocalizedString(kPercentFormat),
                           {FE::String::LocArg::Int(mSlider.GetPercentage())});
    }
}

void FESliderWidget::Show() {
    // The slider receives its package and name before UpdateForSelectedProperty and Draw use it
    // below. An empty name is passed as null.
    mSlider.InitObjects(mPackageName, mSliderName[0] ? mSliderName : nullptr);
    SetVisible(0x1A);
    SetInVisible(0x24);
    UpdateForSelectedProperty();
    Draw();
}

void FESliderWidget::Hide() {
    SetInVisible(0x1A);
    // The slider object is hidden separately, in addition to the widget's own groups.
    mSlider.ToggleVisible(false);
}

// Unlike FEToggleWidget::SetFocus, this leaves the arrows alone. Their scripts tell whether the
// slider can still move that way, and HIGHLIGHT would overwrite that.
void FESliderWidget::SetFocus(const char* package) {
    MakeTitleCurrent(package);
    RunScript(mTitleObject, WidgetH().mHighlight);
    mSlider.Highlight();
}

void FESliderWidget::UnsetFocus() {
    RunScript(mTitleObject, WidgetH().mUnhighlight);
    mSlider.UnHighlight();
}

// Calls the FEWidget version and skips the toggle's, which would set both arrows from mEnabled. An
// enabled slider at its minimum gets an inactive left arrow and a normal right one; a disabled
// slider gets two inactive arrows.
void FESliderWidget::UpdateForSelectedProperty() {
    FEWidget::UpdateForSelectedProperty();
    EnableLeftArrow(mEnabled && !mSlider.IsAtMin());
    EnableRightArrow(mEnabled && !mSlider.IsAtMax());
}

// Messages other than PAD_LEFT and PAD_RIGHT are ignored and leave mValueChanged as it was.
void FESliderWidget::UpdateSlider(u32 message) {
    const bool left = message == WidgetH().mPadLeft;
    if (!left && message != WidgetH().mPadRight) return;
    // Tested before the step, while the slider still stands at its end: moving right off the
    // minimum wakes the left arrow, and moving left off the maximum wakes the right one. After
    // Update the slider may have left the end, and the test would miss it.
    if (mSlider.IsAtMin() && !left) EnableLeftArrow(true);
    if (mSlider.IsAtMax() && left) EnableRightArrow(true);
    if (mSlider.Update(message)) {
        FESound::Play(left ? kWidgetSoundLeft : kWidgetSoundRight);
        mValueChanged = true;
        BlinkArrows(message);
    } else {
        FESound::Play(left ? kWidgetSoundBlockedLeft : kWidgetSoundBlockedRight);
        mValueChanged = false;
    }
    // Checked again after the step. An arrow woken above goes back to inactive if the slider did
    // not leave its end, and a step that just reached an end turns off the arrow pointing past it.
    if (mSlider.IsAtMin()) EnableLeftArrow(false);
    if (mSlider.IsAtMax()) EnableRightArrow(false);
}

// ---- FEInputWidget -----------------------------------------------------------------------------

void FEInputWidget::Show() {
    // The two states differ in bit 0x20, which is shown while editing and hidden otherwise. Hide
    // uses 0x26, which covers both states.
    if (mEditing) {
        SetVisible(0x26);
        SetInVisible(0x10);
    } else {
        SetVisible(0x06);
        SetInVisible(0x30);
    }
}
void FEInputWidget::Hide() { SetInVisible(0x26); }

void FEInputWidget::SetFocus(const char* package) {
    MakeTitleCurrent(package);
    RunScript(mTitleObject, WidgetH().mHighlight);
    RunScript(mTextGroup, WidgetH().mHighlight);
}
void FEInputWidget::UnsetFocus() {
    RunScript(mTitleObject, WidgetH().mUnhighlight);
    RunScript(mTextGroup, WidgetH().mUnhighlight);
}

void FEInputWidget::Enable() {
    mEnabled = true;
    // The same look as an input field without focus, so an enabled field is not highlighted until
    // SetFocus is called.
    RunScript(mTitleObject, WidgetH().mUnhighlight);
    RunScript(mTextGroup, WidgetH().mUnhighlight);
}
void FEInputWidget::Disable() {
    mEnabled = false;
    RunScript(mTitleObject, WidgetH().mDisable);
    RunScript(mTextGroup, WidgetH().mDisable);
}

void FEInputWidget::SetEditingState(const bool& editing) {
    // The flag must be set before Show, which picks the visible groups from it.
    mEditing = editing;
    RunScript(mDataString, editing ? WidgetH().mHighlight : WidgetH().mInit);
    Show();
}

void FEInputWidget::SetText(const char* packed) {
    // Clearing the whole buffer first makes null mean an empty text and leaves a terminator behind
    // any shorter copy. It also means packed must not point into mText.
    std::memset(mText, 0, sizeof mText);
    if (!packed) return;
    const size_t n = strnlen(packed, kTextChars - 1);
    std::memcpy(mText, packed, n);
}

void FEInputWidget::Act(const char* package, u32 message) {
    // Up and down count as a request just while no edit is running. The widget does not start the
    // edit; it asks the package to, with FEMSG_BEGIN_INPUT.
    const bool request = message == WidgetH().mButtonPressed || message == WidgetH().mEnterComplete ||
                         (!mEditing && (message == WidgetH().mPadUp || message == WidgetH().mPadDown));
    if (request) {
        cFEng::Get().QueueMessage(WidgetH().mBeginInput, package, FETarget_Package, 0xFF);
        return;
    }
    if (message == FEKeyboardInput::kAcceptMessage) {
        char packed[kTextChars] = {};
        Uq::Localizer::LocalizerManager::UCS2ToPacked(packed, kTextChars, FEKeyboardInput::GetInterface()->GetText());
        // Forces an end to the text even if the conversion filled the whole buffer.
        packed[kTextChars - 1] = 0;
        SetText(packed); // at most 319 characters
    }
    // The cancel message keeps the text as it was.
}

void FEInputWidget::UpdateForSelectedProperty() {
    FEWidget::UpdateForSelectedProperty();
    HideArrows();
}

// ---- FEAnimatedTextWidget ----------------------------------------------------------------------

FEAnimatedTextWidget::FEAnimatedTextWidget(float speed, float delay)
    : FEWidget(0, nullptr, true, false, 0), mSpeed(speed), mDelay(delay) {}

// Scales the clock so that 4000 of its units make 1.0, the unit in which mSpeed and mDelay count.
// The result is a double because Draw subtracts two large, close values; just the small difference
// is narrowed to float.
double FEAnimatedTextWidget::Now() { return double(Input::RealTime()) * 0.00025; }

void FEAnimatedTextWidget::Show() {
    SetVisible(0x06);
    SetInVisible(0x30);
}
void FEAnimatedTextWidget::Hide() { SetInVisible(0x06); }
void FEAnimatedTextWidget::UpdateForSelectedProperty() {
    FEWidget::UpdateForSelectedProperty();
    HideArrows();
}

void FEAnimatedTextWidget::SetTextMembers(const char* package, const char16_t* text, const u32& title) {
    mPackageName = package;
    mTextObject = FE::String::FindString(package, WidgetH().mTextData);
    mClipRegion = FE::Object::FindObject(package, WidgetH().mTextRegion);
    mMeasure = FE::String::FindString(package, WidgetH().mTextMain);
    // The group calls act on mTextGroup, so pointing it at the scrolling string lets Show and Hide
    // work on that string.
    mTextGroup = mTextObject;
    SetTitle(title);
    // The scroll limits have to be known before SetText, which places the text relative to
    // mRightLimit. Without a region object the limits keep their former values. The y results are
    // not used.
    if (mClipRegion) {
        float y;
        FE::Object::GetTopLeft(mClipRegion, mLeftLimit, y);
        FE::Object::GetBottomRight(mClipRegion, mRightLimit, y);
    }
    SetText(text);
    Show();
}

// What the text object shows; the measuring string shows the same, so its width is the shown text's.
void FEAnimatedTextWidget::PrintText(const char16_t* text) {
    if (mTextObject) FE::String::SetString(mTextObject, text);
    if (mMeasure && mMeasure != mTextObject) FE::String::SetString(mMeasure, text);
}

// Asks the object itself, so the answer reflects the text last printed into it. Without a text
// object it is 0.
float FEAnimatedTextWidget::RightEdge() const {
    float x = 0.0f, y = 0.0f;
    if (mTextObject) FE::Object::GetBottomRight(mTextObject, x, y);
    return x;
}

void FEAnimatedTextWidget::SetText(const char16_t* text) {
    std::memset(mText, 0, sizeof mText);
    mLength = 0;
    // Longer texts are cut to kTextChars - 1 characters; the cleared buffer supplies the
    // terminator. A null text leaves an empty line of length 0.
    if (text)
        while (text[mLength] && mLength < kTextChars - 1) {
            mText[mLength] = text[mLength];
            ++mLength;
        }
    PrintText(mText);
    float w = 0.0f, h = 0.0f;
    // The width is taken from the measuring string, so the text must have been printed before
    // this. The scroll later relies on this full width, even when part of the text is cut off on
    // screen.
    if (mMeasure) FE::Object::GetSize(mMeasure, w, h);
    mTextWidth = w;
    // The start lies beyond the right limit by the distance covered during the delay. With a limit
    // of 400, speed 50 and delay 2 the text starts at 500 and takes 2 time units to reach 400.
    mPosition = mRightLimit + mSpeed * mDelay;
    if (mTextObject) FE::Object::SetTopLeftX(mTextObject, mPosition);
    mLastUpdate = Now();
}

// Starts the same text over without measuring it again, since width and length have not changed.
// The object is hidden before the full text is printed, so the untrimmed line is not seen.
void FEAnimatedTextWidget::Restart() {
    mDropped = 0;
    HideWidgetObject(mTextObject);
    PrintText(mText);
    mPosition = mRightLimit + mSpeed * mDelay;
    if (mTextObject) FE::Object::SetTopLeftX(mTextObject, mPosition);
    mTrimmed = false;
}

void FEAnimatedTextWidget::Draw() {
    PrintTitle();
    const double now = Now();
    const float u = float(now - mLastUpdate) * mSpeed;
    mLastUpdate = now;
    // A step this long means Draw was not called for a while; starting over avoids a visible jump.
    // mLastUpdate has already been moved on, so the next step is measured from now.
    if (u > kRestartStep) {
        Restart();
        return;
    }
    // mPosition follows the left edge of the full text, as if nothing were cut, and p to e is its
    // whole span. The object on screen is moved separately by its centre, because its text may be
    // shorter than the full one.
    mPosition -= u;
    const float p = mPosition, e = p + mTextWidth;
    float cx = 0.0f, cy = 0.0f;
    if (mTextObject) FE::Object::GetCenter(mTextObject, cx, cy);
    float c = cx - u;
    auto place = [&](float x) {
        if (mTextObject) FE::Object::SetCenterX(mTextObject, x);
    };
    // Still entirely to the right of the region: keep it hidden but moving, so that it arrives on
    // time.
    if (mRightLimit <= p) {
        mDropped = 0;
        HideWidgetObject(mTextObject);
        place(c);
        return;
    }
    // The whole text fits. With limits 100 and 400, p = 200 and width 120 give e = 320, so the
    // full text is shown. A text wider than the region never gets here.
    if (mLeftLimit <= p && e <= mRightLimit) {
        mDropped = 0;
        PrintText(mText);
        ShowWidgetObject(mTextObject);
        place(c);
        mTrimmed = false;
        return;
    }
    if (e <= mLeftLimit) {
        Restart();
        return;
    }
    // Builds the longest run of letters that fits, from the first one not yet dropped. With
    // "MARQUEE", two letters dropped and U crossing the limit, "RQ" is shown. mTrimmed forces a
    // rebuild on the next frame too, which brings in the last letters once e has passed inside the
    // right limit.
    if (mTrimmed || (p < mRightLimit && mRightLimit < e)) {
        int n = 0;
        mTrimmed = false;
        for (int i = mDropped; i < mLength; ++i) {
            mDisplay[n++] = mText[i];
            mDisplay[n] = 0;
            PrintText(mDisplay);
            // Each attempt is printed and then measured on the object, since letter widths depend
            // on the font. The letter that crosses the limit is taken off again and the shorter
            // text reprinted.
            if (RightEdge() > mRightLimit) {
                mDisplay[--n] = 0;
                PrintText(mDisplay);
                mTrimmed = true;
                break;
            }
        }
    }
    // Drops at most one leading letter per frame, once the text reaches past the left limit and
    // the object's centre has crossed it too.
    if (p < mLeftLimit && mLeftLimit < e && c < mLeftLimit) {
        float w1 = 0.0f, w2 = 0.0f, h;
        if (mMeasure) FE::Object::GetSize(mMeasure, w1, h);
        // When the right side is trimmed, the visible text is mDisplay, so the letter comes off
        // that. Otherwise the rest of mText is printed: with two letters dropped it continues from
        // index 3. After the last letter an empty text is printed.
        if (mTrimmed)
            PrintText(WidgetTextLength(mDisplay) > 0 ? mDisplay + 1 : mDisplay);
        else
            PrintText(mDropped + 1 < mLength ? mText + mDropped + 1 : u"");
        if (mMeasure) FE::Object::GetSize(mMeasure, w2, h);
        // Keeps the count in step with what was just printed, so the next rebuild starts behind
        // the dropped letter.
        ++mDropped;
        // Moves the object right by the width the text lost at the front: measured widths of 150
        // before and 138 after add 12.
        c += w1 - w2;
    }
    // Placed last, when the trimming and dropping above have settled both the text and c. The
    // object is shown here as well, because it may still be hidden from waiting beyond the right
    // limit.
    place(c);
    ShowWidgetObject(mTextObject);
}
