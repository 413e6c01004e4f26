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

struct WidgetHashes {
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
const WidgetHashes& H() {
    static const WidgetHashes sHashes;
    return sHashes;
}

constexpr int kSoundLeft = 7, kSoundRight = 8, kSoundBlockedLeft = 22, kSoundBlockedRight = 23;

bool IsShown(const FEObject* o) { return !(o->mFlags & FE::kFlagHidden); }
void Show(FEObject* o) {
    if (o && !IsShown(o)) FE::Object::SetVisibility(o, true);
}
void Hide(FEObject* o) {
    if (o && IsShown(o)) FE::Object::SetVisibility(o, false);
}
bool HasScript(FEObject* o, u32 script) { return FE::Object::GetScript(o, script) != nullptr; }

int WideLength(const char16_t* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

} // namespace

// ---- FEWidget ----------------------------------------------------------------------------------

FEWidget::FEWidget(const u32& titleHash, FEObject*, bool enabled, bool spare, u32 id)
    : mTitleHash(titleHash), mEnabled(enabled), mSpareFlag(spare), mID(id) {}

void FEWidget::RunScript(FEObject* object, u32 script, bool reset) {
    if (object) FE::Object::SetScript(object, script, reset);
}

void FEWidget::SetTitle(const u32& hash) {
    if (hash != 0) mTitleHash = hash;
    PrintTitle();
}

void FEWidget::PrintTitle() {
    if (mTitleObject && mTitleHash) FE::String::SetLanguageHash(mTitleObject, mTitleHash);
}

void FEWidget::SetSlider(FEImage* base, FEImage* fill, FEImage* fillEnd, FEObject* amount, const char* name) {
    mSliderBase = base;
    mSliderFill = fill;
    mSliderFillEnd = fillEnd;
    mAmountObject = amount;
    std::memset(mSliderName, 0, sizeof mSliderName);
    if (name) std::memcpy(mSliderName, name, strnlen(name, sizeof mSliderName - 1));
}

void FEWidget::EnableLeftArrow(const bool& active) {
    if (mLeftArrow)
        FE::Object::SetScript(mLeftArrow, active ? H().mNormal : H().mInactive, false);
    else if (mPackageName)
        FE::Object::SetScript(mPackageName, H().mLeftArrow, active ? H().mNormal : H().mInactive, true);
}

void FEWidget::EnableRightArrow(const bool& active) {
    if (mRightArrow)
        FE::Object::SetScript(mRightArrow, active ? H().mNormal : H().mInactive, false);
    else if (mPackageName)
        FE::Object::SetScript(mPackageName, H().mRightArrow, active ? H().mNormal : H().mInactive, true);
}

void FEWidget::SetVisible(const int& groups) {
    if (groups & kGroupTitle) ::Show(mTitleObject);
    if (groups & kGroupText) {
        ::Show(mTextGroup);
        ::Show(mUnderTextImage);
    }
    if (groups & kGroupSpare) {
        ::Show(mSpare[0]);
        ::Show(mSpare[1]);
    }
    if (groups & kGroupSlider)
        for (FEObject* o : {static_cast<FEObject*>(mSliderBase), static_cast<FEObject*>(mSliderFill),
                            static_cast<FEObject*>(mSliderFillEnd), mAmountObject})
            ::Show(o);
    if ((groups & kGroupBlinker) && mBlinker) {
        ::Show(mBlinker);
        FE::Object::SetScript(mBlinker, H().mBlink, false);
    }
}

void FEWidget::SetInVisible(const int& groups) {
    if (groups & kGroupTitle) ::Hide(mTitleObject);
    if (groups & kGroupText) {
        ::Hide(mTextGroup);
        ::Hide(mUnderTextImage);
    }
    if (groups & kGroupSpare) {
        ::Hide(mSpare[0]);
        ::Hide(mSpare[1]);
    }
    if (groups & kGroupSlider)
        for (FEObject* o : {static_cast<FEObject*>(mSliderBase), static_cast<FEObject*>(mSliderFill),
                            static_cast<FEObject*>(mSliderFillEnd), mAmountObject})
            ::Hide(o);
    if (groups & kGroupBlinker) ::Hide(mBlinker);
}

void FEWidget::UpdateForSelectedProperty() {
    if (mEnabled) {
        RunScript(mTitleObject, HasScript(mTitleObject, H().mHighlight) ? H().mHighlight : H().mInit);
        RunScript(mTextGroup, H().mInit);
    } else {
        RunScript(mTitleObject, HasScript(mTitleObject, H().mUnhighlight) ? H().mUnhighlight : H().mGrey);
        RunScript(mTextGroup, HasScript(mTextGroup, H().mUnhighlight) ? H().mUnhighlight : H().mGrey);
    }
    if (!mHasSlider) ::Hide(mAmountObject);
}

void FEWidget::MakeTitleCurrent(const char* package) {
    if (mTitleObject && package) FE::Button::SetCurrentButton(package, mTitleObject->mNameHash, false);
}

void FEWidget::HideArrows() {
    RunScript(mLeftArrow, H().mHide);
    RunScript(mRightArrow, H().mHide);
}

// ---- FEButtonWidget ----------------------------------------------------------------------------

void FEButtonWidget::Draw() {
    if (mTextGroup) FE::String::SetLanguageHash(mTextGroup, mTitleHash);
}
void FEButtonWidget::Show() {
    SetVisible(0x04);
    SetInVisible(0x3A);
}
void FEButtonWidget::Hide() { SetInVisible(0x04); }
void FEButtonWidget::SetFocus(const char* package) {
    MakeTitleCurrent(package);
    RunScript(mTitleObject, H().mHighlight);
}
void FEButtonWidget::UnsetFocus() { RunScript(mTitleObject, H().mUnhighlight); }

void FEButtonWidget::CheckMouse(const char* package, float x, float y) {
    if (mTextGroup && FE::Object::TestForIntersection(x, y, mTextGroup))
        cFEng::Get().QueueMessage(H().mButtonPressed, package, FETarget_Package, 0xFF);
}

void FEButtonWidget::UpdateForSelectedProperty() {
    if (mEnabled)
        RunScript(mDataString, HasScript(mDataString, H().mHighlight) ? H().mHighlight : H().mInit);
    else
        RunScript(mDataString, HasScript(mDataString, H().mGrey) ? H().mGrey : H().mUnhighlight);
    ::Hide(mAmountObject);
    HideArrows();
}

// ---- FEStatWidget ------------------------------------------------------------------------------

void FEStatWidget::Draw() {
    PrintTitle();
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

void FEToggleWidget::SetFocus(const char* package) {
    MakeTitleCurrent(package);
    SetScript(H().mHighlight);
}
void FEToggleWidget::UnsetFocus() { SetScript(H().mUnhighlight); }

void FEToggleWidget::SetScript(u32 hash) {
    for (FEObject* o : {mTitleObject, mTextGroup, mLeftArrow, mRightArrow}) RunScript(o, hash);
}

void FEToggleWidget::UpdateForSelectedProperty() {
    FEWidget::UpdateForSelectedProperty();
    EnableLeftArrow(mEnabled);
    EnableRightArrow(mEnabled);
}

// ---- FEToggleImageWidget -----------------------------------------------------------------------

void FEToggleImageWidget::Show() {
    FEToggleWidget::Show();
    ::Show(mImage);
}
void FEToggleImageWidget::Hide() {
    FEToggleWidget::Hide();
    ::Hide(mImage);
}
void FEToggleImageWidget::SetFocus(const char* package) {
    FEToggleWidget::SetFocus(package);
    RunScript(mImage, H().mHighlight);
}
void FEToggleImageWidget::UnsetFocus() {
    FEToggleWidget::UnsetFocus();
    RunScript(mImage, H().mUnhighlight);
}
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
        ::Show(mAmountObject);
        FE::String::Printf(mAmountObject, Localize::GetLocalizedString(kPercentFormat),
                           {FE::String::LocArg::Int(mSlider.GetPercentage())});
    }
}

void FESliderWidget::Show() {
    mSlider.InitObjects(mPackageName, mSliderName[0] ? mSliderName : nullptr);
    SetVisible(0x1A);
    SetInVisible(0x24);
    UpdateForSelectedProperty();
    Draw();
}

void FESliderWidget::Hide() {
    SetInVisible(0x1A);
    mSlider.ToggleVisible(false);
}

void FESliderWidget::SetFocus(const char* package) {
    MakeTitleCurrent(package);
    RunScript(mTitleObject, H().mHighlight);
    mSlider.Highlight();
}

void FESliderWidget::UnsetFocus() {
    RunScript(mTitleObject, H().mUnhighlight);
    mSlider.UnHighlight();
}

void FESliderWidget::UpdateForSelectedProperty() {
    FEWidget::UpdateForSelectedProperty();
    EnableLeftArrow(mEnabled && !mSlider.IsAtMin());
    EnableRightArrow(mEnabled && !mSlider.IsAtMax());
}

void FESliderWidget::UpdateSlider(u32 message) {
    const bool left = message == H().mPadLeft;
    if (!left && message != H().mPadRight) return;
    if (mSlider.IsAtMin() && !left) EnableLeftArrow(true);
    if (mSlider.IsAtMax() && left) EnableRightArrow(true);
    if (mSlider.Update(message)) {
        FESound::Play(left ? kSoundLeft : kSoundRight);
        mValueChanged = true;
        BlinkArrows(message);
    } else {
        FESound::Play(left ? kSoundBlockedLeft : kSoundBlockedRight);
        mValueChanged = false;
    }
    if (mSlider.IsAtMin()) EnableLeftArrow(false);
    if (mSlider.IsAtMax()) EnableRightArrow(false);
}

// ---- FEInputWidget -----------------------------------------------------------------------------

void FEInputWidget::Show() {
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
    RunScript(mTitleObject, H().mHighlight);
    RunScript(mTextGroup, H().mHighlight);
}
void FEInputWidget::UnsetFocus() {
    RunScript(mTitleObject, H().mUnhighlight);
    RunScript(mTextGroup, H().mUnhighlight);
}

void FEInputWidget::Enable() {
    mEnabled = true;
    RunScript(mTitleObject, H().mUnhighlight);
    RunScript(mTextGroup, H().mUnhighlight);
}
void FEInputWidget::Disable() {
    mEnabled = false;
    RunScript(mTitleObject, H().mDisable);
    RunScript(mTextGroup, H().mDisable);
}

void FEInputWidget::SetEditingState(const bool& editing) {
    mEditing = editing;
    RunScript(mDataString, editing ? H().mHighlight : H().mInit);
    Show();
}

void FEInputWidget::SetText(const char* packed) {
    std::memset(mText, 0, sizeof mText);
    if (!packed) return;
    const size_t n = strnlen(packed, kTextChars - 1);
    std::memcpy(mText, packed, n);
}

void FEInputWidget::Act(const char* package, u32 message) {
    const bool request = message == H().mButtonPressed || message == H().mEnterComplete ||
                         (!mEditing && (message == H().mPadUp || message == H().mPadDown));
    if (request) {
        cFEng::Get().QueueMessage(H().mBeginInput, package, FETarget_Package, 0xFF);
        return;
    }
    if (message == FEKeyboardInput::kAcceptMessage) {
        char packed[kTextChars] = {};
        Uq::Localizer::LocalizerManager::UCS2ToPacked(packed, kTextChars, FEKeyboardInput::GetInterface()->GetText());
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
    mTextObject = FE::String::FindString(package, H().mTextData);
    mClipRegion = FE::Object::FindObject(package, H().mTextRegion);
    mMeasure = FE::String::FindString(package, H().mTextMain);
    mTextGroup = mTextObject;
    SetTitle(title);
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

float FEAnimatedTextWidget::RightEdge() const {
    float x = 0.0f, y = 0.0f;
    if (mTextObject) FE::Object::GetBottomRight(mTextObject, x, y);
    return x;
}

void FEAnimatedTextWidget::SetText(const char16_t* text) {
    std::memset(mText, 0, sizeof mText);
    mLength = 0;
    if (text)
        while (text[mLength] && mLength < kTextChars - 1) {
            mText[mLength] = text[mLength];
            ++mLength;
        }
    PrintText(mText);
    float w = 0.0f, h = 0.0f;
    if (mMeasure) FE::Object::GetSize(mMeasure, w, h);
    mTextWidth = w;
    mPosition = mRightLimit + mSpeed * mDelay;
    if (mTextObject) FE::Object::SetTopLeftX(mTextObject, mPosition);
    mLastUpdate = Now();
}

void FEAnimatedTextWidget::Restart() {
    mDropped = 0;
    ::Hide(mTextObject);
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
    if (u > kRestartStep) {
        Restart();
        return;
    }
    mPosition -= u;
    const float p = mPosition, e = p + mTextWidth;
    float cx = 0.0f, cy = 0.0f;
    if (mTextObject) FE::Object::GetCenter(mTextObject, cx, cy);
    float c = cx - u;
    auto place = [&](float x) {
        if (mTextObject) FE::Object::SetCenterX(mTextObject, x);
    };
    if (mRightLimit <= p) {
        mDropped = 0;
        ::Hide(mTextObject);
        place(c);
        return;
    }
    if (mLeftLimit <= p && e <= mRightLimit) {
        mDropped = 0;
        PrintText(mText);
        ::Show(mTextObject);
        place(c);
        mTrimmed = false;
        return;
    }
    if (e <= mLeftLimit) {
        Restart();
        return;
    }
    if (mTrimmed || (p < mRightLimit && mRightLimit < e)) {
        int n = 0;
        mTrimmed = false;
        for (int i = mDropped; i < mLength; ++i) {
            mDisplay[n++] = mText[i];
            mDisplay[n] = 0;
            PrintText(mDisplay);
            if (RightEdge() > mRightLimit) {
                mDisplay[--n] = 0;
                PrintText(mDisplay);
                mTrimmed = true;
                break;
            }
        }
    }
    if (p < mLeftLimit && mLeftLimit < e && c < mLeftLimit) {
        float w1 = 0.0f, w2 = 0.0f, h;
        if (mMeasure) FE::Object::GetSize(mMeasure, w1, h);
        if (mTrimmed)
            PrintText(WideLength(mDisplay) > 0 ? mDisplay + 1 : mDisplay);
        else
            PrintText(mDropped + 1 < mLength ? mText + mDropped + 1 : u"");
        if (mMeasure) FE::Object::GetSize(mMeasure, w2, h);
        ++mDropped;
        c += w1 - w2;
    }
    place(c);
    ::Show(mTextObject);
}
